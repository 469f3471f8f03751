#include "app/batch.h"

#include "app/batchcolour.h"
#include "core/base/filenames.h"
#include "core/base/messages.h"
#include "core/catalogue/catalogue.h"
#include "core/colour/colorcorrection.h"
#include "core/layout/formatpresets.h"
#include "core/layout/formattemplate.h"
#include "core/layout/pagelayout.h"
#include "core/pictures/imagefiles.h"
#include "core/print/graywedgeprint.h"
#include "core/print/outputfile.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "core/print/printorder.h"
#include "core/settings/settingsstore.h"
#include "ui/printer/cupsprinter.h"
#include "ui/printer/currentprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>
#include <QStorageInfo>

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
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        if (!IsFormatTemplate(store)) {
            Say(QStringLiteral("Kelvora: Datei %1 ist keine Bildformatvorlage").arg(file));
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

// Answers the checks before printing from the options; false when the print must not start.
// Space: the folder the document is written to, and how much it needs.
bool AnswerFindings(const std::vector<PrintFinding>& findings, const QString& spoolFolder,
    qint64 neededBytes, qint64 freeBytes)
{
    for (const PrintFinding finding : findings) {
        switch (finding) {
        case PrintFinding::NoPictures:
        case PrintFinding::FormatLargerThanSheet:
            Say(QStringLiteral("Kelvora: ") + PrintFindingText(finding));
            return false;
        case PrintFinding::PicturesInBorder:
            // "Rand anpassen?" would adjust the margins and print nothing; say how to print.
            Say(QStringLiteral("Kelvora: ") + PrintFindingText(finding));
            Say(QStringLiteral("Kelvora: Druck abgebrochen; --margins auto passt die "
                               "Seitenränder an den Drucker an"));
            return false;
        case PrintFinding::TemporarySpaceShort:
            // Printed anyway, the queue would get a document cut short.
            Say(QStringLiteral("Kelvora: Im Ordner %1 sind %2 MB frei, der Druck braucht etwa "
                               "%3 MB; Abbruch")
                    .arg(spoolFolder)
                    .arg(std::max<qint64>(freeBytes, 0) / 1000000)
                    .arg((neededBytes + 999999) / 1000000));
            return false;
        case PrintFinding::AskNames:
            break; // names only when --names or the template asked for them
        }
    }
    return true;
}

// Progress lines on standard error, one per step of the print.
PrintHooks BatchHooks(const std::vector<PrintPicture>& pictures, int& dpi)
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
            = QStringLiteral(" (%1)").arg(ReadableBaseName(pictures[picture - 1].FileName));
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

int RunBatchPrint(const BatchOptions& o)
{
    MessageHookScope messages;
    // A PDF is written beside its final name and put in place only when it is whole, so a
    // failed job never leaves a broken file where a good one was. Its name is checked before
    // anything is loaded.
    QByteArray output;
    if (!o.Output.isEmpty() || !o.OutputBytes.isEmpty()) {
        if (const int status = CheckOutput(o, output))
            return status;
    }
    FormatTemplate base; // the window's start values
    if (!o.Template.isEmpty()) {
        const std::optional<FormatTemplate> t = ReadTemplateOption(o.Template);
        if (!t) {
            Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
            return 1;
        }
        base = *t;
    }
    // A template that ticks "Farbkorrektur aktiv" asks for the saved correction, as the option.
    BatchOptions colourOptions = o;
    // The gray wedge always shows the saved correction's curves (or those of --colour): that is
    // what it is printed for.
    colourOptions.ColourCorrection = o.ColourCorrection || base.ColourCorrect || o.GrayWedge;
    ColorCorrection correction;
    QString colourError;
    if (!BatchColourCorrection(colourOptions, correction, &colourError)) {
        Say(QStringLiteral("Kelvora: ") + colourError);
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        return 1;
    }
    // Making the printer asks the print system about its queues; a scheduler that never
    // answers must not hold the job for ever. The call still waiting cannot be stopped, so the
    // process ends here (nothing has been written yet).
    QtPrinterDevice* printer = nullptr;
    bool chosen = false;
    if (!RunWithinTimeLimit([&] {
            printer = &CurrentPrinter();
            chosen = ChooseDestination(*printer, o, output);
        })) {
        Say(QStringLiteral("Kelvora: ") + PrintSystemSilentText());
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (!chosen)
        return 1;
    QtPrinterDevice& device = *printer;
    if (o.GrayWedge)
        return RunGrayWedge(device, o, correction, output);

    Catalogue catalogue(false);
    const int refused = LoadPictures(catalogue, o.Files);
    const int loaded = catalogue.Count();
    Say(QStringLiteral("%1 von %2 Bildern geladen").arg(loaded).arg(o.Files.size()));

    PageGeometry geometry;
    ReadPrinterGeometry(device, geometry);
    const FormatSettings format = FormatFromOptions(o, geometry, base.Format);
    const std::vector<double> ratios = catalogue.Ratios();
    const LayoutResult layout = LayoutPictures({ geometry, format, ratios });

    int dpi = o.Dpi.value_or(300);
    PrintCheckInput check;
    check.PictureCount = loaded;
    check.Geometry = geometry;
    if (!layout.Pictures.empty())
        check.FirstPictureShown = layout.Pictures.front().Picture;
    check.Layout = layout;
    check.Dpi = dpi;
    const bool names = o.Names || base.Names;
    check.Names = names;
    // The document is written beside the PDF asked for, or to the temporary folder for a queue.
    const QString spoolFolder = output.isEmpty()
        ? QDir::toNativeSeparators(QDir::tempPath())
        : QFileInfo(QFile::decodeName(output)).absolutePath();
    const QStorageInfo volume(output.isEmpty() ? QDir::tempPath() : spoolFolder);
    check.TemporaryFreeBytes = volume.isValid() ? volume.bytesAvailable() : -1;

    PrintSettings settings;
    settings.FrameMM = layout.FrameMM;
    // A setting no option names keeps the template's (an option can only tick a box).
    settings.ColourCorrect = colourOptions.ColourCorrection;
    settings.CutMarks = o.CutMarks || base.CutMarks;
    settings.Names = names;
    settings.NameSizeMM = o.NameSizeMM ? RoundToEditDecimal(*o.NameSizeMM) : base.NameSizeMM;
    if (!AnswerFindings(CheckPrint(check), spoolFolder,
            TemporarySpaceEstimate(layout.PageCount, dpi, geometry), check.TemporaryFreeBytes)) {
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        return 1;
    }
    const std::vector<PrintPicture> pictures = PrintPicturesFor(catalogue, layout);
    const PrintReport report = PrintPictures(device, geometry, pictures, layout.PerPage, settings,
        correction, BatchHooks(pictures, dpi));
    if (!report.Opened)
        Say(QStringLiteral("Kelvora: Der Druck konnte nicht begonnen werden: ") + report.OpenError);
    else if (report.Stopped)
        Say(QStringLiteral("Kelvora: ") + report.StopReason);
    else if (!report.Failures.isEmpty())
        Say(QStringLiteral("Kelvora: Nicht alle Bilder wurden gedruckt:\n")
            + report.Failures.join('\n'));

    const bool delivered = report.Opened && report.DeliveryError.isEmpty();
    if (report.Opened && !delivered)
        Say(QStringLiteral("Kelvora: Druck fehlgeschlagen: ") + report.DeliveryError);
    if (delivered)
        Say(QStringLiteral("%1 Bilder auf %2 Seiten gedruckt")
                .arg(report.PicturesPrinted)
                .arg(report.PagesStarted));
    if (!output.isEmpty()) {
        if (delivered)
            Say(QStringLiteral("PDF geschrieben: %1").arg(QFile::decodeName(output)));
        else if (QFileInfo::exists(QFile::decodeName(output)))
            Say(QStringLiteral("Kelvora: %1 bleibt unverändert").arg(QFile::decodeName(output)));
    }
    if (delivered && !report.SavedDocument.isEmpty())
        Say(QStringLiteral("Kein Drucker erreichbar: PDF gespeichert unter %1")
                .arg(report.SavedDocument));
    const bool printed = delivered && !report.Cancelled && !report.Stopped;
    const bool complete
        = printed && refused == 0 && report.Failures.isEmpty() && report.PicturesPrinted == loaded;
    if (!complete)
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
    return complete ? 0 : 1;
}
