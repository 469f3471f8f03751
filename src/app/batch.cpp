#include "app/batch.h"

#include "app/batchcolour.h"
#include "core/base/filenames.h"
#include "core/base/messages.h"
#include "core/catalogue/catalogue.h"
#include "core/colour/colorcorrection.h"
#include "core/colour/colordialogmodel.h"
#include "core/layout/formatpresets.h"
#include "core/layout/formattemplate.h"
#include "core/layout/pagelayout.h"
#include "core/layout/sheetinsight.h"
#include "core/pictures/imagefiles.h"
#include "core/print/graywedgeprint.h"
#include "core/print/outputfile.h"
#include "core/print/printcommand.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "core/settings/settingsstore.h"
#include "ui/printer/cupsprinter.h"
#include "ui/printer/currentprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace
{
void Say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Messages of the code the batch shares with the window (none are questions now) go to
// standard error; the hook is restored on every way out of the batch.
struct MessageHookScope {
    MessageHookScope()
        : previous(SetMessageHook([](MessageKind, const QString& msg) {
            Say(QStringLiteral("Kelvora: ") + msg);
            return false;
        }))
    {
    }
    ~MessageHookScope() { SetMessageHook(previous); }
    MessageHookScope(const MessageHookScope&) = delete;
    MessageHookScope& operator=(const MessageHookScope&) = delete;
    MessageHook previous;
};

// The file --output names, resolved once (links and ".." as the system follows them): 0 when it
// may be written, else the exit status: 2 when it names an input picture or anything but a
// regular file or a new name (a device, a folder) or an existing file that is no PDF, 1 when its
// folder is missing or read-only.
int CheckOutput(const BatchOptions& o, QByteArray& resolved)
{
    OutputFile out;
    QString reason;
    const QByteArray given = o.OutputBytes.isEmpty() ? FileNameToBytes(o.Output) : o.OutputBytes;
    const OutputRefusal refusal = out.Resolve(given, &reason);
    if (refusal != OutputRefusal::None) {
        Say(QStringLiteral("Kelvora: ") + reason);
        return refusal == OutputRefusal::NotAFile ? 2 : 1;
    }
    QList<QByteArray> inputs;
    for (const QString& file : o.Files)
        inputs << FileNameToBytes(file);
    const QByteArray same = out.SameFileAmong(inputs);
    if (!same.isEmpty()) {
        Say(QStringLiteral("Kelvora: --output %1 ist das Bild %2 und würde überschrieben; Abbruch")
                .arg(ReadableFileName(FileNameFromBytes(given)),
                    ReadableFileName(FileNameFromBytes(same))));
        return 2;
    }
    // "--output *.jpg" with the PDF name forgotten makes the first photo the output, and it is
    // no input then: a file is replaced only when it is a PDF already.
    if (HoldsOtherThanPdf(out.Path())) {
        Say(QStringLiteral("Kelvora: --output %1 ist keine PDF-Datei und würde überschrieben; "
                           "Abbruch")
                .arg(ReadableFileName(FileNameFromBytes(given))));
        return 2;
    }
    resolved = out.Path();
    return 0;
}

// The folder a document is written to first: beside the PDF asked for, or the temporary folder
// for a queue.
QString SpoolFolder(const QByteArray& output)
{
    return output.isEmpty() ? QDir::tempPath()
                            : QFileInfo(QFile::decodeName(output)).absolutePath();
}

bool ChoosePrinter(QtPrinterDevice& device, const QString& name)
{
    if (!QPrinterInfo::availablePrinterNames().contains(name)) {
        Say(QStringLiteral("Kelvora: Drucker \"%1\" gibt es nicht").arg(name));
        return false;
    }
    device.Printer().setOutputFormat(QPrinter::NativeFormat);
    device.Printer().setPrinterName(name);
    // Qt quietly turns a queue it cannot reach into plain PDF output without a file.
    if (!device.IsSystemPrinter() || device.Printer().printerName() != name) {
        Say(QStringLiteral("Kelvora: Drucker \"%1\" ist nicht erreichbar").arg(name));
        return false;
    }
    device.PrinterChanged();
    return true;
}

bool ChooseDestination(QtPrinterDevice& device, const BatchOptions& o, const QByteArray& output)
{
    if (!output.isEmpty())
        device.SelectPdfFile(output);
    else if (!o.Printer.isEmpty()) {
        if (!ChoosePrinter(device, o.Printer))
            return false;
    } else
        device.SelectDefaultPrinter();
    if (!o.Paper.isEmpty()
        && !device.Printer().setPageSize(QPageSize(QPageSize::PageSizeId(PaperSizeId(o.Paper))))) {
        Say(QStringLiteral("Kelvora: Papierformat \"%1\" geht auf diesem Drucker nicht")
                .arg(o.Paper));
        return false;
    }
    if (o.Landscape)
        device.Printer().setPageOrientation(QPageLayout::Landscape);
    device.PrinterChanged();
    Say(QStringLiteral("Drucke auf: %1")
            .arg(output.isEmpty() ? device.Description()
                                  : QStringLiteral("PDF-Datei %1").arg(QFile::decodeName(output))));
    return true;
}

// The picture format the options ask for, set up as a user would at the window: the window's
// start values or the template's, then the preset, the format, the frame, centring and the
// margins in this order.
FormatSettings FormatFromOptions(const BatchOptions& o, const PageGeometry& g, FormatSettings f)
{
    if (!o.PresetText.isEmpty())
        for (const FormatPreset& p : FormatPresets())
            if (o.PresetText == QString::fromUtf8(p.MenuText))
                f = ApplyFormatPreset(f, p, g);
    if (o.WidthMM) {
        f.WidthMM = RoundToEditDecimal(*o.WidthMM);
        f.HeightMM = RoundToEditDecimal(*o.HeightMM);
    }
    if (o.FrameMM) {
        f.FrameOn = true;
        f.FrameWidthMM = RoundToEditDecimal(*o.FrameMM);
    }
    if (o.Center) // otherwise what the preset chose
        f.Centre = true;
    if (o.MarginsMM)
        f = SetPageMargins(f, *o.MarginsMM, g);
    if (o.AutoMargins)
        f = SetPageMargins(f, -1, g);
    return f;
}

} // namespace

namespace
{
// The template --template names, read as "Format Laden" reads it; none (and a message naming
// the file) when it is missing, unreadable or no template.
std::optional<FormatTemplate> ReadTemplateOption(const QString& chosen)
{
    const QString file = TemplateFileToLoad(chosen);
    if (file.isEmpty()) {
        Say(QStringLiteral("Kelvora: Datei %1 nicht gefunden").arg(TemplateFileName(chosen)));
        return std::nullopt;
    }
    // "x.2024" that is not there finds "x.FMT", as "Format Laden" does; said, since the name
    // given was another.
    const QString given = QFileInfo(chosen).fileName();
    if (file != chosen && given.contains(u'.')
        && !given.endsWith(QStringLiteral(".fmt"), Qt::CaseInsensitive))
        Say(QStringLiteral("Kelvora: Datei %1 nicht gefunden; gelesen wird die Vorlage %2")
                .arg(chosen, file));
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        if (!IsFormatTemplate(store)) {
            Say(QStringLiteral("Kelvora: Datei %1 ist keine Bildformatvorlage%2")
                    .arg(file,
                        IsColorDefinition(store) ? QStringLiteral(", sondern eine Farbdefinition "
                                                                  "(--colour)")
                                                 : QString()));
            return std::nullopt;
        }
        return ReadFormatTemplate(store, FormatTemplate());
    } catch (const SettingsError& e) {
        Say(QStringLiteral("Kelvora: ") + e.Message());
        return std::nullopt;
    }
}

// Reads the pictures into a catalogue without thumbnails, naming each file left out (not a
// picture, unreadable, beyond the limit) and each one that cannot be read. Returns the number
// of files offered that are not in the catalogue.
int LoadPictures(Catalogue& catalogue, const QStringList& files)
{
    QStringList absolute;
    for (const QString& file : files)
        absolute << AbsoluteFileName(file);
    const AddCandidates candidates = catalogue.Candidates(absolute);
    const CatalogueLoadResult result = catalogue.Load(candidates.Files);
    const QString message = LoadingMessage(candidates, result, int(files.size()));
    if (!message.isEmpty())
        Say(QStringLiteral("Kelvora: ") + message);
    return int(files.size()) - result.Added;
}

// The batch's answers to the checks before printing: from the options, never asking.
class BatchAnswers : public PrintAnswers
{
public:
    // Spool: the folder the document is written to first.
    BatchAnswers(const PrintCommand& command, QString spool)
        : m_command(command)
        , m_spool(std::move(spool))
    {
    }
    void Refused(PrintFinding finding) override
    {
        Say(QStringLiteral("Kelvora: ") + PrintFindingText(finding));
        // "Rand anpassen?" would adjust the margins and print nothing; say how to print.
        if (finding == PrintFinding::PicturesInBorder)
            Say(QStringLiteral("Kelvora: Druck abgebrochen; --margins auto passt die "
                               "Seitenränder an den Drucker an"));
    }
    bool Answer(PrintFinding finding) override
    {
        if (finding == PrintFinding::AskNames)
            return true; // names only when --names or the template asked for them
        // Printed anyway, the queue would get a document cut short.
        Say(QStringLiteral("Kelvora: Im Ordner %1 sind %2 MB frei, der Druck braucht etwa "
                           "%3 MB; Abbruch")
                .arg(m_spool)
                .arg(std::max<qint64>(m_command.Order().TemporaryFreeBytes, 0) / 1000000)
                .arg((m_command.TemporaryBytesNeeded() + 999999) / 1000000));
        return false;
    }

private:
    const PrintCommand& m_command;
    QString m_spool;
};

// Progress lines on standard error, one per step of the print.
PrintHooks BatchHooks(const Catalogue& pictures, int& dpi)
{
    struct Where {
        QString before, after;
    };
    auto where = std::make_shared<Where>();
    PrintHooks hooks;
    hooks.Progress = [where](const QString& text) { Say(where->before + text + where->after); };
    hooks.Step = [where, &pictures](int picture, int count, int page, int pageCount) {
        where->before = QStringLiteral("Seite %1 von %2, Bild %3 von %4: ")
                            .arg(page)
                            .arg(pageCount)
                            .arg(picture)
                            .arg(count);
        where->after
            = QStringLiteral(" (%1)").arg(ReadableBaseName(pictures.At(picture - 1).FileName));
    };
    hooks.OutputResolution = [&dpi] { return dpi; };
    hooks.SetOutputResolution = [&dpi](int value) { dpi = value; };
    return hooks;
}

// --gray-wedge: one wedge on the destination already chosen; a PDF goes in place only when the
// wedge was printed and the file is whole.
int RunGrayWedge(QtPrinterDevice& device, const BatchOptions& o, const ColorCorrection& correction,
    const QByteArray& output)
{
    PageGeometry geometry;
    ReadPrinterGeometry(device, geometry);
    const int n = *o.GrayWedge;
    const GrayWedgeResult result
        = PrintGrayWedge(device, geometry, o.Dpi.value_or(300), n, correction);
    if (!result.Printed) {
        Say(QStringLiteral("Kelvora: ") + result.Reason);
        if (!output.isEmpty() && QFileInfo::exists(QFile::decodeName(output)))
            Say(QStringLiteral("Kelvora: %1 bleibt unverändert").arg(QFile::decodeName(output)));
        return 1;
    }
    Say(QStringLiteral("Graukeil %1 gedruckt").arg(n));
    if (!output.isEmpty())
        Say(QStringLiteral("PDF geschrieben: %1").arg(QFile::decodeName(output)));
    if (!device.SavedDocument().isEmpty())
        Say(QStringLiteral("Kein Drucker erreichbar: PDF gespeichert unter %1")
                .arg(device.SavedDocument()));
    return 0;
}
} // namespace

namespace
{
// What the options set up before any picture is read: the PDF file, the template, the colour
// correction and the printer.
struct BatchSetup {
    QByteArray Output; // the PDF file, resolved; empty for a queue
    FormatTemplate Base; // the window's start values or the template's
    bool ColorOn = false;
    ColorCorrection Correction = NeutralColorCorrection();
    PrinterColour Printer; // --printer-profile
    QtPrinterDevice* Device = nullptr;
};

// Sets up the job from the options; an exit status when it cannot be printed.
std::optional<int> SetUpBatch(const BatchOptions& o, BatchSetup& job)
{
    // A PDF is written beside its final name and put in place only when it is whole, so a
    // failed job never leaves a broken file where a good one was. Its name is checked before
    // anything is loaded.
    if (!o.Output.isEmpty() || !o.OutputBytes.isEmpty()) {
        if (const int status = CheckOutput(o, job.Output))
            return status;
    }
    if (!o.Template.isEmpty()) {
        const std::optional<FormatTemplate> t = ReadTemplateOption(o.Template);
        if (!t) {
            Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
            return 1;
        }
        job.Base = *t;
    }
    // A template that ticks "Farbkorrektur aktiv" asks for the saved correction, as the option.
    BatchOptions colorOptions = o;
    // The gray wedge always shows the saved correction's curves (or those of --colour): that is
    // what it is printed for.
    colorOptions.UseColorCorrection = o.UseColorCorrection || job.Base.ColorCorrect || o.GrayWedge;
    job.ColorOn = colorOptions.UseColorCorrection;
    QString colorError;
    if (!BatchColorCorrection(colorOptions, job.Correction, &colorError)) {
        Say(QStringLiteral("Kelvora: ") + colorError);
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        return 1;
    }
    // A printer profile that cannot be used ends the job: printing without it would spend
    // paper on colours nobody asked for.
    if (!o.PrinterProfile.isEmpty()) {
        const ProfileCheck printer = ReadPrinterProfile(o.PrinterProfile);
        if (printer.profile.IsNull()) {
            Say(QStringLiteral("Kelvora: ") + printer.reason);
            Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
            return 1;
        }
        job.Printer.profile = printer.profile;
        job.Printer.intent
            = o.PerceptualIntent ? ColourIntent::Perceptual : ColourIntent::RelativeColorimetric;
        job.Printer.blackPointCompensation = o.BlackPointCompensation;
    }
    // A PDF file needs no print system: nothing need wait for a scheduler that does not answer.
    if (!job.Output.isEmpty())
        DoWithoutPrintSystem();
    // Making the printer asks the print system about its queues; a scheduler that never
    // answers must not hold the job for ever. The call still waiting cannot be stopped, so the
    // process ends here (nothing has been written yet).
    bool chosen = false;
    if (!RunWithinTimeLimit([&] {
            job.Device = &CurrentPrinter();
            chosen = ChooseDestination(*job.Device, o, job.Output);
        })) {
        Say(QStringLiteral("Kelvora: ") + PrintSystemSilentText());
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (!chosen)
        return 1;
    return std::nullopt;
}

// The print command for the loaded pictures, laid out on the chosen printer's paper in Format.
PrintCommand BatchCommand(
    const BatchOptions& o, const BatchSetup& job, const Catalogue& pictures, FormatSettings& format)
{
    PrintOrder order;
    order.Pictures = &pictures;
    ReadPrinterGeometry(*job.Device, order.Geometry);
    format = FormatFromOptions(o, order.Geometry, job.Base.Format);
    order.Layout = LayoutPictures({ order.Geometry, format, pictures.Ratios() });
    if (!order.Layout.Pictures.empty())
        order.FirstPictureShown = order.Layout.Pictures.front().Picture;
    order.TemporaryFreeBytes = FreeBytesIn(SpoolFolder(job.Output));

    PrintJobSettings settings;
    settings.Dpi = o.Dpi.value_or(300);
    settings.Sheet.FrameMM = order.Layout.FrameMM;
    // A setting no option names keeps the template's (an option can only tick a box).
    settings.Sheet.ColorCorrect = job.ColorOn;
    settings.Sheet.CutMarks = o.CutMarks || job.Base.CutMarks;
    settings.Sheet.Names = o.Names || job.Base.Names;
    settings.Sheet.NameSizeMM
        = o.NameSizeMM ? RoundToEditDecimal(*o.NameSizeMM) : job.Base.NameSizeMM;
    settings.Sheet.Scaling = o.Scaling.value_or(PrintScaling::Fine);
    settings.Sheet.Sharpen = o.Sharpen.value_or(Sharpening::Off);
    settings.Sheet.Paper = o.Surface.value_or(PaperSurface::Glossy);
    settings.Sheet.LosslessPictures = o.Lossless;
    settings.Correction = job.Correction;
    settings.Sheet.Printer = job.Printer;
    return PrintCommand(std::move(order), std::move(settings));
}

// What the sheets will look like, before paper is spent: the summary, each picture printed below
// a good resolution, and an arrangement that would need fewer sheets (a hint; it is not applied).
void SayInsight(const PrintOrder& order, const FormatSettings& format, bool paperCanTurn)
{
    const Catalogue& pictures = *order.Pictures;
    const std::vector<std::optional<double>> ppis
        = EffectivePpis(order.Layout, pictures.PixelSizes());
    const std::optional<SheetSummary> summary = SummariseSheets(order.Layout, order.Geometry, ppis);
    if (!summary)
        return;
    auto name = [&](int i) { return ReadableBaseName(pictures.At(i).FileName); };
    Say(SummaryText(
        *summary, summary->SmallestIndex >= 0 ? name(summary->SmallestIndex) : QString()));
    for (std::size_t i = 0; i < ppis.size(); ++i)
        if (ppis[i] && *ppis[i] < kLowPpi)
            Say(QStringLiteral("Kelvora: %1: %2")
                    .arg(name(int(i)),
                        LowResolutionText(*ppis[i], order.Layout.Pictures[i].Picture)));
    if (const auto better
        = FindBetterArrangement({ order.Geometry, format, {} }, pictures.Count(), paperCanTurn))
        Say(QStringLiteral("Tipp: ") + ArrangementText(*better));
}

// Says how the job went; the exit status: 0 only when every picture offered was printed.
int ReportBatch(const PrintReport& report, const QByteArray& output, bool allLoaded, int loaded)
{
    for (const QString& problem : PrintProblems(report))
        Say(QStringLiteral("Kelvora: ") + problem);
    const bool delivered
        = report.Opened && !report.NothingPrinted && report.DeliveryError.isEmpty();
    if (delivered)
        Say(PrintedCountText(report.PicturesPrinted, report.PagesStarted));
    const QString pdf = QFile::decodeName(output);
    if (!output.isEmpty()) {
        if (delivered)
            Say(QStringLiteral("PDF geschrieben: %1").arg(pdf));
        else if (QFileInfo::exists(pdf))
            Say(QStringLiteral("Kelvora: %1 bleibt unverändert").arg(pdf));
    }
    if (delivered && !report.SavedDocument.isEmpty())
        Say(QStringLiteral("Kein Drucker erreichbar: PDF gespeichert unter %1")
                .arg(report.SavedDocument));
    const bool complete = delivered && !report.Cancelled && !report.Stopped && allLoaded
        && report.Failures.isEmpty() && report.PicturesPrinted == loaded;
    if (!complete)
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
    return complete ? 0 : 1;
}
} // namespace

int RunBatchPrint(const BatchOptions& o)
{
    MessageHookScope messages;
    BatchSetup job;
    if (const std::optional<int> status = SetUpBatch(o, job))
        return *status;
    if (o.GrayWedge)
        return RunGrayWedge(*job.Device, o, job.Correction, job.Output);

    Catalogue catalogue(false);
    const int refused = LoadPictures(catalogue, o.Files);
    Say(QStringLiteral("%1 von %2 Bildern geladen").arg(catalogue.Count()).arg(o.Files.size()));
    FormatSettings format;
    PrintCommand command = BatchCommand(o, job, catalogue, format);
    BatchAnswers answers(command, QDir::toNativeSeparators(SpoolFolder(job.Output)));
    if (!command.Check(answers)) {
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        return 1;
    }
    SayInsight(command.Order(), format, job.Device->CanTurnPaper());
    int dpi = command.Settings().Dpi;
    const PrintReport report = command.Print(*job.Device, BatchHooks(catalogue, dpi));
    return ReportBatch(report, job.Output, refused == 0, catalogue.Count());
}
