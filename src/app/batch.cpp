#include "app/batch.h"

#include "catalogue/imgtools.h"
#include "catalogue/tform1.h"
#include "controls/realedit.h"
#include "layout/formatpresets.h"
#include "platform/messages.h"
#include "print/currentprinter.h"
#include "print/form4.h"
#include "print/printjob.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>
#include <cstdio>

namespace {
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
        if (msg.startsWith(QLatin1String(BorderQuestion)))
            return false; // stop with the message; --margins auto avoids it
        if (msg.startsWith(QLatin1String("Bildnamen")))
            return names;
        return true; // the temporary space warning: print anyway
    };
}

bool ChooseDestination(QtPrinterDevice& device, const BatchOptions& o, const QString& partFile)
{
    if (!o.Output.isEmpty()) {
        device.SelectPdfFile(partFile);
    } else if (!o.Printer.isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().contains(o.Printer)) {
            Say(QStringLiteral("Kelvora: Drucker \"%1\" gibt es nicht").arg(o.Printer));
            return false;
        }
        device.Printer().setOutputFormat(QPrinter::NativeFormat);
        device.Printer().setPrinterName(o.Printer);
        device.PrinterChanged();
    } else {
        device.SelectDefaultPrinter();
    }
    if (!o.Paper.isEmpty())
        device.Printer().setPageSize(QPageSize(QPageSize::PageSizeId(PaperSizeId(o.Paper))));
    if (o.Landscape)
        device.Printer().setPageOrientation(QPageLayout::Landscape);
    device.PrinterChanged();
    return true;
}

void SetFormat(TForm1& form, const BatchOptions& o)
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
    form.CBCenter->setChecked(o.Center);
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
} // namespace

int RunBatchPrint(const BatchOptions& o)
{
    const MessageHook previous = SetMessageHook(BatchAnswers(o));
    // A PDF is written beside its final name and put in place only when the job succeeded, so
    // a failed job never leaves a broken file where a good one was.
    const QString partFile = o.Output.isEmpty()
        ? QString()
        : QFileInfo(o.Output).absoluteFilePath() + QStringLiteral(".part");
    QtPrinterDevice& device = CurrentPrinter();
    if (!ChooseDestination(device, o, partFile)) {
        SetMessageHook(previous);
        return 1;
    }

    QStringList files;
    int missing = 0;
    for (const QString& file : o.Files) {
        const QFileInfo info(file);
        if (!info.exists()) {
            Say(QStringLiteral("Kelvora: %1: Datei nicht gefunden").arg(file));
            ++missing;
        } else if (!IsImageFile(file)) {
            Say(QStringLiteral("Kelvora: %1: kein bekanntes Bildformat").arg(file));
            ++missing;
        } else {
            files << info.absoluteFilePath();
        }
    }

    SplashPending = false;
    TForm1 form(&device);
    TForm4 options;
    form.SetPrintWindows(nullptr, &options);
    if (o.Dpi)
        options.EDOutputRes->SetWert(*o.Dpi);
    form.ProgressLine = [](const QString& line) { Say(line); };
    SetFormat(form, o);
    const int given = files.size();
    form.DropTargetDrop(files);
    const int loaded = form.PictureCount();
    Say(QStringLiteral("%1 von %2 Bildern geladen").arg(loaded).arg(given + missing));

    form.BTPrintClick();
    const PrintReport* report = form.LastPrintReport();
    const bool printed = report && report->Opened && !report->Cancelled && !report->Stopped;
    if (report && report->Opened)
        Say(QStringLiteral("%1 Bilder auf %2 Seiten gedruckt")
                .arg(report->PicturesPrinted)
                .arg(report->PagesStarted));
    if (!partFile.isEmpty()) {
        if (printed && report->PicturesPrinted > 0) {
            QFile::remove(o.Output);
            if (!QFile::rename(partFile, o.Output)) {
                Say(QStringLiteral("Kelvora: %1 kann nicht geschrieben werden").arg(o.Output));
                QFile::remove(partFile);
                SetMessageHook(previous);
                return 1;
            }
            Say(QStringLiteral("PDF geschrieben: %1").arg(QFileInfo(o.Output).absoluteFilePath()));
        } else {
            QFile::remove(partFile);
        }
    }
    SetMessageHook(previous);
    const bool complete = printed && missing == 0 && loaded == given && report->Failures.isEmpty();
    return complete ? 0 : 1;
}
