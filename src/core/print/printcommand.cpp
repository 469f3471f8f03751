/*
 * Takes a print order from its checks to the texts shown afterwards. Check puts the findings to
 * the answers object and may change the stored settings, so it belongs before Print, which uses
 * those settings and does not check again. Print runs the job on the given device and returns a
 * report, which PrintProblems and PdfWrittenText turn into German messages without touching the
 * device.
 */
#include "core/print/printcommand.h"

#include "core/print/printerdevice.h"

#include <QDir>
#include <QScopeGuard>

#include <utility>

PrintCommand::PrintCommand(PrintOrder order, PrintJobSettings settings)
    : m_order(std::move(order))
    , m_settings(std::move(settings))
{
}

qint64 PrintCommand::TemporaryBytesNeeded() const
{
    return TemporarySpaceEstimate(m_order.Layout.PageCount, m_settings.Dpi, m_order.Geometry);
}

bool PrintCommand::Check(PrintAnswers& answers)
{
    PrintCheckInput check;
    // An order without a picture list counts as zero pictures, and Print likewise passes on an
    // empty list.
    check.PictureCount = m_order.Pictures ? m_order.Pictures->Count() : 0;
    check.Geometry = m_order.Geometry;
    check.FirstPictureShown = m_order.FirstPictureShown;
    check.Layout = m_order.Layout;
    check.Dpi = m_settings.Dpi;
    check.Names = m_settings.Sheet.Names;
    check.TemporaryFreeBytes = m_order.TemporaryFreeBytes;
    // Findings are handled in the order CheckPrint returns them, and the first refusal or declined
    // question that ends the job leaves the later ones unasked.
    for (const PrintFinding finding : CheckPrint(check)) {
        switch (finding) {
        case PrintFinding::NoPictures:
        case PrintFinding::PicturesInBorder:
        case PrintFinding::FormatWithoutSize:
        case PrintFinding::FormatLargerThanSheet:
            answers.Refused(finding);
            return false;
        case PrintFinding::TemporarySpaceShort:
            if (!answers.Answer(finding))
                return false;
            break;
        case PrintFinding::AskNames:
            // A no here does not stop the job: it switches the names off in the stored settings,
            // so the Print that follows leaves them out.
            if (!answers.Answer(finding))
                m_settings.Sheet.Names = false;
            break;
        }
    }
    return true;
}

PrintReport PrintCommand::Print(PrinterDevice& device, const PrintHooks& hooks) const
{
    // A queue's document is sent when the job ends: while the print system is waited for, a
    // window keeps repainting, and Escape or closing it give the job up as during the drawing.
    const bool interactive = bool(hooks.LetEventsRun) || bool(hooks.CancelRequested);
    // The callback holds a reference to hooks, which is only sure to live as long as this call.
    // Its result tells the device whether to give up waiting: true once cancelling is requested,
    // false when there is no such hook.
    if (interactive)
        device.SetDeliveryWait([&hooks](const QString& waitingFor) {
            if (hooks.Progress)
                hooks.Progress(waitingFor);
            if (hooks.LetEventsRun)
                hooks.LetEventsRun();
            return hooks.CancelRequested && hooks.CancelRequested();
        });
    // Takes the callback off the device on every way out, exceptions included, so that no dangling
    // reference to hooks stays behind.
    const auto noWait = qScopeGuard([&device, interactive] {
        if (interactive)
            device.SetDeliveryWait({});
    });
    const std::vector<PrintPicture> pictures = m_order.Pictures
        ? PrintPicturesFor(*m_order.Pictures, m_order.Layout)
        : std::vector<PrintPicture>();
    return PrintPictures(device, m_order.Geometry, pictures, m_order.Layout.PerPage,
        m_settings.Sheet, m_settings.Correction, hooks);
}

QStringList PrintProblems(const PrintReport& report)
{
    QStringList problems;
    // A job cancelled before anything was printed is no problem to report. One cancelled after
    // some output goes on to the checks below, so a failed delivery is still told.
    if (report.Cancelled && (!report.Opened || report.NothingPrinted))
        return problems;
    if (!report.Opened) {
        problems << QStringLiteral("Der Druck konnte nicht begonnen werden: ") + report.OpenError;
        return problems;
    }
    if (report.NothingPrinted) {
        const QString none = QStringLiteral("Kein Bild konnte gedruckt werden");
        // The reason for stopping takes precedence over the list of single failures, here and at
        // the end.
        if (report.Stopped)
            problems << none + QStringLiteral(": ") + report.StopReason;
        else if (!report.Failures.isEmpty())
            problems << none + QStringLiteral(":\n") + report.Failures.join('\n');
        else
            problems << none + u'.';
        return problems;
    }
    // No return here: a delivery error can be followed by a second entry about the stop or the
    // pictures left out.
    if (!report.DeliveryError.isEmpty())
        problems << QStringLiteral("Druck fehlgeschlagen: ") + report.DeliveryError;
    if (report.Stopped)
        problems << report.StopReason;
    else if (!report.Failures.isEmpty())
        problems << QStringLiteral("Nicht alle Bilder wurden gedruckt:\n")
                + report.Failures.join('\n');
    return problems;
}

QString PrintedCountText(int pictures, int pages)
{
    // 1 and 1 give "1 Bild auf 1 Seite gedruckt", 3 and 2 give "3 Bilder auf 2 Seiten gedruckt".
    return QStringLiteral("%1 %2 auf %3 %4 gedruckt")
        .arg(pictures)
        .arg(pictures == 1 ? QStringLiteral("Bild") : QStringLiteral("Bilder"))
        .arg(pages)
        .arg(pages == 1 ? QStringLiteral("Seite") : QStringLiteral("Seiten"));
}

QString PdfWrittenText(const PrintReport& report)
{
    const bool delivered
        = report.Opened && !report.NothingPrinted && report.DeliveryError.isEmpty();
    // The PDF that stands in for a missing printer is announced with its own question.
    if (!delivered || report.WrittenPdf.isEmpty() || !report.SavedDocument.isEmpty())
        return {};
    // Both texts go into one arg call, which replaces the markers in a single pass, so a "%1" or
    // "%2" in the file's path stays as it is.
    return QStringLiteral("%1 in die PDF-Datei\n%2")
        .arg(PrintedCountText(report.PicturesPrinted, report.PagesStarted),
            QDir::toNativeSeparators(report.WrittenPdf));
}
