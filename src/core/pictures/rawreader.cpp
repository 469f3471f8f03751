#include "core/pictures/rawreader.h"

#include "core/pictures/hugepages.h"
#include "core/pictures/jpegreader.h"
#include "core/pictures/picturereaders.h" // kMaxPicturePixels, kMaxJpegScans

#include <QTransform>

#include <algorithm>
#include <cstdio>
#include <libraw/libraw.h>
#include <memory>
#include <utility>

namespace
{

// libraw refuses to take more than this for the raw data of one file.
constexpr unsigned kMaxRawMemoryMb = 1024;

ReaderOutcome Failed(int code)
{
    const QString library = QString::fromUtf8(libraw_strerror(code));
    // A read beyond the file's end, or a call libraw finds out of order because it found no raw
    // data to develop: the raw data are missing.
    if (code == LIBRAW_IO_ERROR || code == LIBRAW_OUT_OF_ORDER_CALL)
        return FailedOutcome(
            QStringLiteral("RAW: die Rohdaten fehlen oder sind unvollständig (%1)").arg(library));
    return FailedOutcome(QStringLiteral("RAW: %1").arg(library));
}

// libraw reports raw data it could not read (the file ends early, its raw data were stripped)
// here instead of on standard error; the file is then refused rather than developed from
// whatever the missing data left.
struct DataErrors {
    int count = 0;
};

void OnDataError(void* data, const char*, const int)
{
    ++static_cast<DataErrors*>(data)->count;
}

// libraw's orientation: 3 = half a turn, 5 = a quarter turn counter-clockwise, 6 = clockwise.
QImage Turned(const QImage& image, int flip)
{
    int degrees = 0;
    if (flip == 3)
        degrees = 180;
    else if (flip == 5)
        degrees = 270;
    else if (flip == 6)
        degrees = 90;
    return degrees ? image.transformed(QTransform().rotate(degrees)) : image;
}

QImage FromProcessed(const libraw_processed_image_t* p)
{
    if (!p || p->type != LIBRAW_IMAGE_BITMAP || p->bits != 8 || (p->colors != 3 && p->colors != 1))
        return {};
    const int width = p->width, height = p->height, colors = p->colors;
    if (qint64(width) * height * colors > qint64(p->data_size))
        return {};
    QImage image(width, height, colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y)
        std::copy_n(p->data + qint64(y) * width * colors, width * colors, image.scanLine(y));
    return image;
}

// The embedded preview, upright; null when there is none that can be read.
QImage EmbeddedPreview(LibRaw& raw, QSize minSize)
{
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    const libraw_thumbnail_t& t = raw.imgdata.thumbnail;
    QImage image;
    if (t.tformat == LIBRAW_THUMBNAIL_JPEG && t.thumb && t.tlength > 0) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
            ::fmemopen(t.thumb, t.tlength, "rb"), &std::fclose);
        if (!f)
            return {};
        const QSize wanted = (raw.imgdata.sizes.flip & 4) ? minSize.transposed() : minSize;
        JpegDecodeResult r = DecodeJpeg(f.get(), wanted, kMaxPicturePixels, kMaxJpegScans);
        if (r.status != JpegDecodeResult::Status::Ok || r.warnings > 0)
            return {};
        image = r.image;
    } else if (t.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        int error = 0;
        libraw_processed_image_t* p = raw.dcraw_make_mem_thumb(&error);
        image = FromProcessed(p);
        LibRaw::dcraw_clear_mem(p);
    }
    return image.isNull() ? image : Turned(image, raw.imgdata.sizes.flip);
}

} // namespace

ReaderOutcome ReadRaw(const QByteArray& data, QSize minSize)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->imgdata.params.max_raw_memory_mb = kMaxRawMemoryMb;
    DataErrors dataErrors;
    raw->set_dataerror_handler(&OnDataError, &dataErrors);
    if (const int code = raw->open_buffer(const_cast<char*>(data.constData()), size_t(data.size()));
        code != LIBRAW_SUCCESS)
        return Failed(code);
    const libraw_image_sizes_t& s = raw->imgdata.sizes;
    const QSize stored(s.width, s.height);
    const QSize full = (s.flip & 4) ? stored.transposed() : stored;
    if (s.width < 1 || s.height < 1)
        return FailedOutcome(QStringLiteral("RAW: ungültige Bildgröße"));
    if (qint64(s.raw_width) * s.raw_height > kMaxPicturePixels
        || qint64(s.width) * s.height > kMaxPicturePixels)
        return TooLargeOutcome(full);

    ReaderOutcome r;
    r.status = ReaderOutcome::Status::Ok;
    r.fullSize = full;
    // The camera's preview: enough for a thumbnail, and for the print when it has the full size.
    QImage preview = EmbeddedPreview(*raw, minSize);
    const bool wantsFull = !minSize.isValid();
    const QSize enough = wantsFull ? full : minSize;
    if (!preview.isNull()
        && ((wantsFull && preview.width() >= full.width() * 9 / 10
                && preview.height() >= full.height() * 9 / 10)
            || (!wantsFull && preview.width() >= enough.width()
                && preview.height() >= enough.height()))) {
        r.image = preview;
        return r;
    }
    // Half size is plenty for a thumbnail and four times faster.
    raw->imgdata.params.half_size
        = !wantsFull && full.width() / 2 >= enough.width() && full.height() / 2 >= enough.height();
    raw->imgdata.params.output_bps = 8;
    raw->imgdata.params.use_camera_wb = 1;
    if (const int code = raw->unpack(); code != LIBRAW_SUCCESS)
        return Failed(code);
    if (dataErrors.count > 0)
        return FailedOutcome(QStringLiteral("RAW: die Rohdaten fehlen oder sind unvollständig"));
    if (const int code = raw->dcraw_process(); code != LIBRAW_SUCCESS)
        return code == LIBRAW_UNSUFFICIENT_MEMORY ? OutOfMemoryOutcome(full) : Failed(code);
    // libraw writes the developed picture, already turned upright, straight into ours in the
    // byte order the program works with: no copy of its own and no conversion afterwards.
    int width = 0, height = 0, colors = 0, bits = 0;
    raw->get_mem_image_format(&width, &height, &colors, &bits);
    if (width < 1 || height < 1 || bits != 8 || (colors != 3 && colors != 1))
        return FailedOutcome(QStringLiteral("RAW: kein Bild"));
    QImage image(width, height, colors == 3 ? QImage::Format_BGR888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return OutOfMemoryOutcome(full);
    AdviseHugePages(image.bits(), image.sizeInBytes());
    if (const int code = raw->copy_mem_image(image.bits(), int(image.bytesPerLine()), 1);
        code != LIBRAW_SUCCESS)
        return Failed(code);
    r.image = std::move(image);
    return r;
}
