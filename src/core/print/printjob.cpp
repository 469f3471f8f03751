#include "core/print/printjob.h"

#include "core/base/filenames.h"
#include "core/colour/colorengine.h"
#include "core/pictures/pictureloading.h"
#include "core/pictures/picturereaders.h"
#include "core/pictures/rotation.h"
#include "core/print/decorations.h"
#include "core/print/printerdevice.h"
#include "core/print/stretchpicture.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <future>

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

// Why a picture read for the print is not printed, or an empty text when it may be. What was
// read must be the picture the catalogue measured: its place and turn on the sheet were laid
// out from that size, and a file cut off or damaged since would print partly grey.
QString ReasonToLeaveOut(const PrintPicture& pic, const DecodedPicture& read)
{
    const QString named = QuotedFileName(pic.FileName);
    if (pic.LoadedSize.isValid() && read.fullSize != pic.LoadedSize)
        return QStringLiteral("Das Bild %1 hat sich seit dem Laden geändert (jetzt %2 x %3 statt "
                              "%4 x %5 Pixel) und wurde nicht gedruckt.")
            .arg(named)
            .arg(read.fullSize.width())
            .arg(read.fullSize.height())
            .arg(pic.LoadedSize.width())
            .arg(pic.LoadedSize.height());
    if (!read.warning.isEmpty())
        return QStringLiteral("Das Bild %1 ist beschädigt (%2) und wurde nicht gedruckt.")
            .arg(named, read.warningReason);
    return {};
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

PrintReport PrintPictures(PrinterDevice& device, const PageGeometry& g,
    std::span<const PrintPicture> pictures, int perPage, const PrintSettings& s,
    const ColorCorrection& colourNow, const PrintHooks& hooks)
{
    const ColorCorrection colour = colourNow; // the job's own copy
    PrintReport report;
    auto progress = [&](const QString& text) {
        if (hooks.Progress)
            hooks.Progress(text);
        if (hooks.LetEventsRun)
            hooks.LetEventsRun();
    };
    if (!device.BeginDoc(&report.OpenError))
        return report;
    report.Opened = true;
    report.PagesStarted = 1;
    device.SetPen(Qt::black);
    device.SetBrush(Qt::white, false);

    const int n = int(pictures.size());
    const int pages = perPage > 0 ? (n + perPage - 1) / perPage : 0;
    QImage loaded, work, corrected; // reused for every picture
    // With the program's own reader, the next file is decoded on a second thread while the
    // current picture goes to the device (which compresses it): the two take about as long. It
    // starts only once the current decoded picture has been dropped, so still only one is held.
    // A JPEG is decoded at the smallest of libjpeg's DCT scales that still covers the output
    // size: several times faster than a full decode, and the reduction it does averages where
    // the nearest-neighbour step after it only drops pixels.
    const bool readAhead = !hooks.LoadPicture;
    struct ReadAhead {
        std::future<DecodedPicture> picture;
        QSize minSize; // the output size it was decoded for
    } next;
    auto read = [&hooks](const QString& file, QSize minSize) {
        if (!hooks.LoadPicture)
            return ReadPicture(file, minSize);
        DecodedPicture picture;
        picture.image = hooks.LoadPicture(file);
        picture.fullSize = picture.image.size();
        return picture;
    };
    DecodedPicture decoded;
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
        // A sheet is started only for a picture that goes on it: a job cancelled or stopped
        // right after a full sheet ends without an empty one.
        if (perPage > 0 && i > 0 && i % perPage == 0) {
            device.NewPage();
            ++report.PagesStarted;
        }
        const PrintRects rects = DeviceRectsFor(g, pic.Place, s.FrameMM);
        int dpi = hooks.OutputResolution ? hooks.OutputResolution() : 300;
        if (dpi < 10) {
            dpi = 10;
            if (hooks.SetOutputResolution)
                hooks.SetOutputResolution(dpi);
        }
        const QSize output = OutputPixels(pic.Place.Width, pic.Place.Height, dpi, pic.Rotated);
        const QString number = QString::number(i + 1);
        progress(QStringLiteral("lade Bild ") + number);
        bool drawn = false;
        try {
            if (next.picture.valid()) {
                decoded = next.picture.get();
                // The resolution may have been raised since: read again at the new size.
                if (output.width() > next.minSize.width()
                    || output.height() > next.minSize.height())
                    decoded = read(pic.FileName, output);
            } else {
                decoded = read(pic.FileName, output);
            }
            loaded = std::move(decoded.image);
            decoded.image = QImage();
            const QString leftOut = ReasonToLeaveOut(pic, decoded);
            if (!leftOut.isEmpty()) {
                loaded = QImage();
                ++report.PicturesLeftOut;
                throw std::runtime_error(leftOut.toStdString());
            }
            PrepareWorkBitmap(loaded, output, work);
            loaded = QImage(); // only one decoded picture is held at a time
            if (pic.Rotated)
                RotateBitmap90(work);
            drawn = true;
        } catch (const std::bad_alloc&) {
            loaded = QImage();
            work = QImage();
            report.Failures << QStringLiteral("Zu wenig Arbeitsspeicher für das Bild %1; es wurde "
                                              "nicht gedruckt.")
                                   .arg(QuotedFileName(pic.FileName));
        } catch (const std::exception& e) {
            report.Failures << QString::fromUtf8(e.what());
        }
        if (readAhead && i + 1 < n) {
            const PrintPicture& following = pictures[i + 1];
            next.minSize = OutputPixels(
                following.Place.Width, following.Place.Height, dpi, following.Rotated);
            next.picture = std::async(std::launch::async, read, following.FileName, next.minSize);
        }
        if (drawn && (work.width() < 1 || work.height() < 1)) {
            report.StopReason = QStringLiteral("Bitmap Größe 0 in Druckroutine, Abbruch");
            report.Stopped = true;
            break;
        }
        if (drawn) {
            const QImage* out = &work;
            if (s.ColourCorrect) {
                progress(QStringLiteral("korrigiere Bild ") + number);
                ApplyColorCorrection(work, corrected, colour);
                out = &corrected;
            }
            progress(QStringLiteral("drucke Bild ") + number);
            StretchPicture(device, rects.Picture.ToQRect(), *out);
            if (s.CutMarks)
                DrawCutMarks(device, rects.Frame, Trunc(g.DotsPerMMX));
            if (hooks.LetEventsRun)
                hooks.LetEventsRun();
            if (s.Names)
                DrawName(device, g.DotsPerMMY, RoundEven(s.NameSizeMM * g.DotsPerMMY), s,
                    rects.Picture, pic.FileName);
            ++report.PicturesPrinted;
        }
    }
    if (!device.EndDoc(&report.DeliveryError)) {
        if (report.DeliveryError.isEmpty())
            report.DeliveryError = QStringLiteral("Der Drucker hat das Dokument nicht angenommen.");
    } else {
        report.DeliveryError.clear();
        report.SavedDocument = device.SavedDocument();
    }
    return report;
}
