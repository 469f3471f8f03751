#include "app/batch.h"

#include "core/base/messages.h"
#include "core/layout/formatpresets.h"
#include "core/pictures/imagefiles.h"
#include "core/print/printjob.h"
#include "ui/controls/realedit.h"
#include "ui/printer/currentprinter.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
void Say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

const char BorderQuestion[] = "Bilder liegen im nicht bedruckbaren Rand";

// The answers a user at the window would give, as the options say.
MessageHook BatchAnswers(const BatchOptions& o)
{
    return [names = o.Names](MessageKind kind, const QString& msg) {
        Say(QStringLiteral("Kelvora: ") + msg);
        if (kind == MessageKind::Info)
            return true;
        if (msg.startsWith(QLatin1String(BorderQuestion))) {
            // "Rand anpassen?" would adjust the margins and print nothing; say how to print.
            Say(QStringLiteral("Kelvora: Druck abgebrochen; --margins auto passt die "
                               "Seitenränder an den Drucker an"));
            return false;
        }
        if (msg.startsWith(QLatin1String("Bildnamen")))
            return names;
        return true; // the temporary space warning: print anyway
    };
}

// Restores the message hook on every way out of the batch.
struct MessageHookScope {
    explicit MessageHookScope(MessageHook hook)
        : previous(SetMessageHook(std::move(hook)))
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

void SetFormat(MainWindow& form, const BatchOptions& o)
{
    if (!o.PresetText.isEmpty())
        for (const FormatPreset& p : FormatPresets())
            if (o.PresetText == QString::fromUtf8(p.MenuText))
                form.ApplyPreset(p);
    if (o.WidthMM) {
        form.EDBreite->SetWert(*o.WidthMM);
        form.EDHoehe->SetWert(*o.HeightMM);
    }
    if (o.FrameMM) {
        form.CBFrame->setChecked(true);
        form.EDFrame->SetWert(*o.FrameMM);
    }
    if (o.Center) // otherwise what the preset chose
        form.CBCenter->setChecked(true);
    if (o.MarginsMM)
        form.SetPageMargins(*o.MarginsMM);
    if (o.AutoMargins)
        form.SetPageMargins(-1);
    form.CBPrintCutMarks->setChecked(o.CutMarks);
    form.CBPrintNames->setChecked(o.Names);
    if (o.NameSizeMM)
        form.NameSize->SetWert(*o.NameSizeMM);
    form.CBColourCorrect->setChecked(o.ColourCorrection);
}

// The readable pictures among Files, as absolute paths; the others are named and counted.
QStringList PicturesToLoad(const QStringList& files, int& refused)
{
    QStringList pictures;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.exists())
            Say(QStringLiteral("Kelvora: %1: Datei nicht gefunden").arg(file));
        else if (info.isDir() || !IsImageFile(file))
            Say(QStringLiteral("Kelvora: %1: kein bekanntes Bildformat").arg(file));
        else {
            pictures << info.absoluteFilePath();
            continue;
        }
        ++refused;
    }
    return pictures;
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

int RunBatchPrint(const BatchOptions& o)
{
    MessageHookScope answers(BatchAnswers(o));
    // A PDF is written beside its final name and put in place only when the job succeeded, so
    // a failed job never leaves a broken file where a good one was.
    QString partFile;
    if (!o.Output.isEmpty()) {
        if (!OutputWritable(o.Output))
            return 1;
        partFile = QFileInfo(o.Output).absoluteFilePath() + QStringLiteral(".part");
    }
    const PartFileGuard guard(partFile);
    QtPrinterDevice& device = CurrentPrinter();
    if (!ChooseDestination(device, o, partFile))
        return 1;

    int refused = 0;
    const QStringList files = PicturesToLoad(o.Files, refused);

    SplashPending = false;
    MainWindow form(&device);
    PrintOptionsWindow options;
    form.SetPrintWindows(nullptr, &options);
    if (o.Dpi)
        options.EDOutputRes->SetWert(*o.Dpi);
    form.ProgressLine = [](const QString& line) { Say(line); };
    SetFormat(form, o);
    form.DropTargetDrop(files);
    const int loaded = form.PictureCount();
    Say(QStringLiteral("%1 von %2 Bildern geladen").arg(loaded).arg(o.Files.size()));

    // The print asks about the unprintable border before it looks at the layout, so a format
    // larger than the sheet would be reported as pictures in the border. Loading has just laid
    // the pictures out.
    if (loaded > 0 && form.FPerPage < 1) {
        Say(QStringLiteral("Kelvora: Fehler: Bildformat größer als Druckseite, Abbruch"));
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
        return 1;
    }
    form.BTPrintClick();
    const PrintReport* report = form.LastPrintReport();
    const bool printed = report && report->Opened && !report->Cancelled && !report->Stopped;
    if (report && report->Opened)
        Say(QStringLiteral("%1 Bilder auf %2 Seiten gedruckt")
                .arg(report->PicturesPrinted)
                .arg(report->PagesStarted));
    if (!partFile.isEmpty()) {
        if (printed && report->PicturesPrinted > 0) {
            if (!ReplaceOutput(partFile, o.Output))
                return 1;
            Say(QStringLiteral("PDF geschrieben: %1").arg(QFileInfo(o.Output).absoluteFilePath()));
        } else {
            QFile::remove(partFile);
            if (QFileInfo::exists(o.Output))
                Say(QStringLiteral("Kelvora: %1 bleibt unverändert").arg(o.Output));
        }
    }
    const bool complete = printed && refused == 0 && loaded == files.size()
        && report->Failures.isEmpty() && report->PicturesPrinted == loaded;
    if (!complete)
        Say(QStringLiteral("Kelvora: nicht alles wurde gedruckt"));
    return complete ? 0 : 1;
}
