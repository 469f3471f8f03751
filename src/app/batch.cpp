#include "app/batch.h"

#include "core/base/filenames.h"
#include "core/base/messages.h"
#include "core/catalogue/catalogue.h"
#include "core/colour/colorcorrection.h"
#include "core/layout/formatpresets.h"
#include "core/layout/formattemplate.h"
#include "core/layout/pagelayout.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "core/print/printorder.h"
#include "core/settings/settingsstore.h"
#include "ui/printer/currentprinter.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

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

// The folder of Output must take a new file; Output itself must not be a folder.
bool OutputWritable(const QString& output)
{
    const QFileInfo info(output);
    const QFileInfo folder(info.absolutePath());
    if (info.isDir() || !folder.isDir() || !folder.isWritable()) {
        Say(QStringLiteral("Kelvora: %1 kann nicht geschrieben werden: der Ordner fehlt, ist "
                           "schreibgeschützt, oder der Name ist ein Ordner")
                .arg(output));
        return false;
    }
    return true;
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

bool ChooseDestination(QtPrinterDevice& device, const BatchOptions& o, const QString& partFile)
{
    if (!o.Output.isEmpty())
        device.SelectPdfFile(partFile);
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
            .arg(o.Output.isEmpty()
                    ? device.Description()
                    : QStringLiteral("PDF-Datei %1").arg(QFileInfo(o.Output).absoluteFilePath())));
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

// Qt's PDF writer does not report failed writes (a full disk): a complete PDF ends with its
// end-of-file mark.
bool PdfComplete(const QString& file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || f.size() < 16 || !f.open(QIODevice::ReadOnly)
        || !f.seek(f.size() - qMin<qint64>(f.size(), 1024)))
        return false;
    return f.readAll().contains("%%EOF");
}

// Puts the finished PDF in place of Output in one step: the old file stays whole until then.
bool ReplaceOutput(const QString& partFile, const QString& output)
{
    if (!PdfComplete(partFile)) {
        Say(QStringLiteral(
            "Kelvora: %1 konnte nicht vollständig geschrieben werden (Speicher voll?)")
                .arg(partFile));
        QFile::remove(partFile);
        return false;
    }
    if (std::rename(QFile::encodeName(partFile).constData(), QFile::encodeName(output).constData())
        == 0)
        return true;
    Say(QStringLiteral("Kelvora: %1 kann nicht geschrieben werden").arg(output));
    QFile::remove(partFile);
    return false;
}
// The unfinished PDF is removed when the job is ended from outside (Ctrl+C, kill).
char g_partFile[4096];

extern "C" void RemovePartAndEnd(int signal)
{
    if (g_partFile[0])
        ::unlink(g_partFile);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

struct PartFileGuard {
    explicit PartFileGuard(const QString& partFile)
    {
        const QByteArray name = QFile::encodeName(partFile);
        if (name.isEmpty() || name.size() >= qsizetype(sizeof g_partFile))
            return;
        std::memcpy(g_partFile, name.constData(), name.size() + 1);
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        for (int k = 0; k < 3; ++k) {
            previous[k] = std::signal(kSignals[k], RemovePartAndEnd);
            if (previous[k] == SIG_IGN)
                std::signal(kSignals[k], SIG_IGN);
        }
    }
    ~PartFileGuard()
    {
        for (int k = 0; k < 3; ++k)
            if (previous[k] != SIG_ERR)
                std::signal(kSignals[k], previous[k]);
        g_partFile[0] = 0;
    }
    static constexpr int kSignals[3] = { SIGINT, SIGTERM, SIGHUP };
    void (*previous[3])(int) = { SIG_ERR, SIG_ERR, SIG_ERR };
    PartFileGuard(const PartFileGuard&) = delete;
    PartFileGuard& operator=(const PartFileGuard&) = delete;
};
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
bool AnswerFindings(const std::vector<PrintFinding>& findings)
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
            Say(QStringLiteral("Kelvora: ") + PrintFindingText(finding));
            break; // printed anyway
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
} // namespace

int RunBatchPrint(const BatchOptions& o)
{
    MessageHookScope messages;
    // A PDF is written beside its final name and put in place only when the job succeeded, so
    // a failed job never leaves a broken file where a good one was.
    QString partFile;
    if (!o.Output.isEmpty()) {
        if (!OutputWritable(o.Output))
            return 1;
        partFile = QFileInfo(o.Output).absoluteFilePath() + QStringLiteral(".part");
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
    const PartFileGuard guard(partFile);
    QtPrinterDevice& device = CurrentPrinter();
    if (!ChooseDestination(device, o, partFile))
        return 1;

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
    check.TemporaryFreeBytes = FreeTemporaryBytes();

    PrintSettings settings;
    settings.FrameMM = layout.FrameMM;
    // A setting no option names keeps the template's (an option can only tick a box).
    settings.ColourCorrect = o.ColourCorrection || base.ColourCorrect;
    settings.CutMarks = o.CutMarks || base.CutMarks;
    settings.Names = names;
    settings.NameSizeMM = o.NameSizeMM ? RoundToEditDecimal(*o.NameSizeMM) : base.NameSizeMM;
    if (!AnswerFindings(CheckPrint(check))) {
        if (!partFile.isEmpty())
            QFile::remove(partFile);
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        return 1;
    }
    const std::vector<PrintPicture> pictures = PrintPicturesFor(catalogue, layout);
    const PrintReport report = PrintPictures(device, geometry, pictures, layout.PerPage, settings,
        CurrentColorCorrection, BatchHooks(pictures, dpi));
    if (!report.Opened)
        Say(QStringLiteral("Kelvora: Der Druck konnte nicht begonnen werden: ") + report.OpenError);
    else if (report.Stopped)
        Say(QStringLiteral("Kelvora: ") + report.StopReason);
    else if (!report.Failures.isEmpty())
        Say(QStringLiteral("Kelvora: Nicht alle Bilder wurden gedruckt:\n")
            + report.Failures.join('\n'));

    const bool printed = report.Opened && !report.Cancelled && !report.Stopped;
    if (report.Opened)
        Say(QStringLiteral("%1 Bilder auf %2 Seiten gedruckt")
                .arg(report.PicturesPrinted)
                .arg(report.PagesStarted));
    if (!partFile.isEmpty()) {
        if (printed && report.PicturesPrinted > 0) {
            if (!ReplaceOutput(partFile, o.Output))
                return 1;
            Say(QStringLiteral("PDF geschrieben: %1").arg(QFileInfo(o.Output).absoluteFilePath()));
        } else {
            QFile::remove(partFile);
            if (QFileInfo::exists(o.Output))
                Say(QStringLiteral("Kelvora: %1 bleibt unverändert").arg(o.Output));
        }
    }
    const bool complete
        = printed && refused == 0 && report.Failures.isEmpty() && report.PicturesPrinted == loaded;
    if (!complete)
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
    return complete ? 0 : 1;
}
