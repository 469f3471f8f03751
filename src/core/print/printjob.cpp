#include "core/print/printjob.h"

#include "core/pictures/picturefaults.h"
#include "core/print/decorations.h"
#include "core/print/picturesupply.h"
#include "core/print/printerdevice.h"
#include "core/print/stretchpicture.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
int Trunc(double v)
{
    return int(v); // toward zero, as positions on the printer page are cut
}

int RoundEven(double v)
{
    return int(std::nearbyint(v));
}

// The output resolution, read anew for every picture; one below 10 dpi is raised to 10.
int OutputDpi(const PrintHooks& hooks)
{
    const int dpi = hooks.OutputResolution ? hooks.OutputResolution() : 300;
    if (dpi >= 10)
        return dpi;
    if (hooks.SetOutputResolution)
        hooks.SetOutputResolution(10);
    return 10;
}

// The picture at its place with its cut marks and name.
void DrawPrepared(PrinterDevice& device, const PageGeometry& g, const PrintSettings& s,
    const PrintPicture& pic, const QImage& bitmap, const PrintHooks& hooks)
{
    const PrintRects rects = DeviceRectsFor(g, pic.Place, s.FrameMM);
    StretchPicture(device, rects.Picture.ToQRect(), bitmap);
    if (s.CutMarks)
        DrawCutMarks(device, rects.Frame, Trunc(g.DotsPerMMX));
    if (hooks.LetEventsRun)
        hooks.LetEventsRun();
    if (s.Names)
        DrawName(device, g.DotsPerMMY, RoundEven(s.NameSizeMM * g.DotsPerMMY), s, rects.Picture,
            pic.FileName);
}

} // namespace

PrintRects DeviceRectsFor(const PageGeometry& g, const RectMM& p, double f)
{
    const double dx = g.DotsPerMMX, dy = g.DotsPerMMY;
    const int x0 = Trunc(p.Left * dx), y0 = Trunc(p.Top * dy);
    const int ox = std::min(g.OffsetXPx, x0), oy = std::min(g.OffsetYPx, y0);
    PrintRects r;
    r.Picture = { x0 - ox, y0 - oy, Trunc((p.Left + p.Width) * dx) - ox,
        Trunc((p.Top + p.Height) * dy) - oy };
    r.Frame = { Trunc((p.Left - f) * dx) - ox, Trunc((p.Top - f) * dy) - oy,
        Trunc((p.Left + p.Width + f) * dx) - ox, Trunc((p.Top + p.Height + f) * dy) - oy };
    return r;
}

QSize OutputPixels(double widthMM, double heightMM, int dpi, bool rotated)
{
    const double m = dpi / 25.4;
    const int tw = RoundEven(widthMM * m), th = RoundEven(heightMM * m);
    return rotated ? QSize(th, tw) : QSize(tw, th);
}

void ReduceNearest(const QImage& source, int width, int height, QImage& dest)
{
    if (dest.width() != width || dest.height() != height || dest.format() != QImage::Format_BGR888)
        dest = QImage(width, height, QImage::Format_BGR888);
    const QImage src = source.format() == QImage::Format_BGR888
        ? source
        : source.convertToFormat(QImage::Format_BGR888);
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x)
        columns[x] = int(qint64(x) * src.width() / width) * 3;
    for (int y = 0; y < height; ++y) {
        const uchar* in = src.constScanLine(int(qint64(y) * src.height() / height));
        uchar* out = dest.scanLine(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(out + 3 * x, in + columns[x], 3);
    }
}

void PrepareWorkBitmap(const QImage& loaded, QSize output, QImage& work)
{
    // Reduced only when more than 10 % wider than the output needs; never enlarged here.
    if (output.width() > 0 && output.height() > 0
        && RoundEven(output.width() * 1.1) < loaded.width())
        ReduceNearest(loaded, output.width(), output.height(), work);
    else
        work = loaded.format() == QImage::Format_BGR888
            ? loaded
            : loaded.convertToFormat(QImage::Format_BGR888);
}

namespace
{
// Every picture drawn in list order until the last, Escape or an empty bitmap. The pictures
// still being prepared when it returns are dropped or waited for here, before the document ends.
void DrawPictures(PrinterDevice& device, const PageGeometry& g,
    std::span<const PrintPicture> pictures, int perPage, const PrintSettings& s,
    const ColorCorrection& color, const PrintHooks& hooks, PrintReport& report)
{
    const auto progress = [&](const QString& text) {
        if (hooks.Progress)
            hooks.Progress(text);
        if (hooks.LetEventsRun)
            hooks.LetEventsRun();
    };
    const int n = int(pictures.size());
    const int pages = perPage > 0 ? (n + perPage - 1) / perPage : 0;
    // Pictures are read and prepared ahead on worker threads while this thread draws: the device
    // (which compresses every picture) and the decoding take about as long, so both cores work.
    PictureSupply supply(pictures, s.ColorCorrect, color, hooks,
        hooks.Threads > 0 ? hooks.Threads : WorkerThreadCount(), s.Printer);
    int sheetPage = -1; // the layout page on the sheet begun last; -1 while nothing is drawn
    for (int i = 0; i < n; ++i) {
        const PrintPicture& pic = pictures[i];
        if (hooks.LetEventsRun)
            hooks.LetEventsRun();
        if (hooks.Step)
            hooks.Step(i + 1, n, perPage > 0 ? i / perPage + 1 : 1, pages);
        if (hooks.CancelRequested && hooks.CancelRequested()) {
            report.Cancelled = true;
            break;
        }
        const int dpi = OutputDpi(hooks);
        const QString number = QString::number(i + 1);
        progress(QStringLiteral("lade Bild ") + number);
        const std::function<void()> correcting
            = [&] { progress(QStringLiteral("korrigiere Bild ") + number); };
        PreparedPicture prepared;
        bool drawn = false;
        try {
            prepared = supply.Take(i, dpi, correcting);
            drawn = true;
        } catch (const PictureLeftOut& e) {
            ++report.PicturesLeftOut;
            report.Failures << QString::fromUtf8(e.what());
        } catch (const std::bad_alloc&) {
            report.Failures << QStringLiteral("Zu wenig Arbeitsspeicher für das Bild %1; es wurde "
                                              "nicht gedruckt.")
                                   .arg(QuotedFileName(pic.FileName));
        } catch (const std::exception& e) {
            report.Failures << QString::fromUtf8(e.what());
        }
        if (!drawn)
            continue;
        if (prepared.bitmap.width() < 1 || prepared.bitmap.height() < 1) {
            report.StopReason = QStringLiteral("Bitmap Größe 0 in Druckroutine, Abbruch");
            report.Stopped = true;
            break;
        }
        // A sheet is begun only for a picture that is drawn on it: a page whose pictures were
        // all left out, or a job cancelled or stopped right after a full sheet, gives no empty
        // sheet. The first sheet is the one the document opened with.
        const int page = perPage > 0 ? i / perPage : 0;
        if (sheetPage >= 0 && page != sheetPage) {
            device.NewPage();
            ++report.PagesStarted;
        }
        sheetPage = page;
        progress(QStringLiteral("drucke Bild ") + number);
        DrawPrepared(device, g, s, pic, prepared.bitmap, hooks);
        ++report.PicturesPrinted;
    }
}
} // namespace

PrintReport PrintPictures(PrinterDevice& device, const PageGeometry& g,
    std::span<const PrintPicture> pictures, int perPage, const PrintSettings& s,
    const ColorCorrection& colorNow, const PrintHooks& hooks)
{
    const ColorCorrection color = colorNow; // the job's own copy
    PrintReport report;
    if (!device.BeginDoc(&report.OpenError)) {
        // Declined by the user when asked (a PDF file that would be replaced): nothing to say.
        report.Cancelled = report.OpenError.isEmpty();
        return report;
    }
    report.Opened = true;
    report.PagesStarted = 1;
    device.SetPen(Qt::black);
    device.SetBrush(Qt::white, false);
    DrawPictures(device, g, pictures, perPage, s, color, hooks, report);
    if (report.PicturesPrinted == 0) {
        // An empty sheet helps nobody: no job for the queue, and a PDF file stays as it was.
        device.AbandonDoc();
        report.NothingPrinted = true;
        report.PagesStarted = 0;
        return report;
    }
    if (!device.EndDoc(&report.DeliveryError)) {
        if (report.DeliveryError.isEmpty())
            report.DeliveryError = QStringLiteral("Der Drucker hat das Dokument nicht angenommen.");
    } else {
        report.DeliveryError.clear();
        report.SavedDocument = device.SavedDocument();
        report.WrittenPdf = device.WrittenPdf();
    }
    return report;
}
