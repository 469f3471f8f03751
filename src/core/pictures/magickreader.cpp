#include "core/pictures/magickreader.h"

#include "core/pictures/hugepages.h"
#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdio_ext.h>
#include <unistd.h>
// MagickCore's inline helpers carry a cast that warns in builds with assertions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#include <magick/MagickCore.h>
#pragma GCC diagnostic pop
#include <memory>
#include <mutex>
#include <vector>

namespace
{

constexpr MagickSizeType kMaxSide = 65535;

// Once per process: no signal handlers of MagickCore's own (the program has its own), and the
// limits. The system policy is a ceiling these can only lower. No time limit: exceeding it ends
// the whole process in this MagickCore, not only the read.
void StartMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray self = QCoreApplication::instance()
            ? QCoreApplication::applicationFilePath().toLocal8Bit()
            : QByteArray("kelvora");
        MagickCoreGenesis(self.constData(), MagickFalse);
        SetMagickResourceLimit(WidthResource, kMaxSide);
        SetMagickResourceLimit(HeightResource, kMaxSide);
        SetMagickResourceLimit(AreaResource, MagickSizeType(kMaxPicturePixels));
        SetMagickResourceLimit(MemoryResource, MagickSizeType(1) << 30);
        SetMagickResourceLimit(MapResource, MagickSizeType(2) << 30);
        SetMagickResourceLimit(DiskResource, MagickSizeType(4) << 30);
    });
}

struct ExceptionDeleter {
    void operator()(ExceptionInfo* e) const { DestroyExceptionInfo(e); }
};
struct ImageInfoDeleter {
    void operator()(ImageInfo* i) const { DestroyImageInfo(i); }
};
struct ImageDeleter {
    void operator()(Image* i) const { DestroyImageList(i); }
};
using ExceptionPtr = std::unique_ptr<ExceptionInfo, ExceptionDeleter>;
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

constexpr char kStandInName[] = "/dev/null/kelvora";

// MagickCore's text without what it appends for its own developers: the name it was given in
// place of the file's and the place in its source ("improper image header `/dev/null/kelvora' @
// error/pcx.c/ReadPCXImage/329"). The message names the user's file already.
QString ForUser(const char* magickText)
{
    QString text = QString::fromLocal8Bit(magickText ? magickText : "");
    if (const qsizetype at = text.lastIndexOf(QLatin1String(" @ ")); at >= 0)
        text.truncate(at);
    // A file error names the file and adds the system's words on the last call that failed
    // anywhere ("`name': Not a directory"), which say nothing about the user's file.
    text.remove(QRegularExpression(
        QStringLiteral("`%1':.*$").arg(QRegularExpression::escape(QLatin1String(kStandInName)))));
    text.remove(QStringLiteral("`%1'").arg(QLatin1String(kStandInName)));
    return text.simplified();
}

QString Reason(const ExceptionInfo* e)
{
    QString text = ForUser(e->reason);
    if (const QString description = ForUser(e->description); !description.isEmpty())
        text += QStringLiteral(" (%1)").arg(description);
    return text.isEmpty() ? QStringLiteral("unbekannter Fehler") : text;
}

bool IsDamage(const ExceptionInfo* e)
{
    return e->severity >= ErrorException || e->severity == CorruptImageWarning;
}

// The limits in force: ours, or the system policy's where it is lower.
ReaderOutcome CheckSize(QSize size)
{
    const MagickSizeType area = GetMagickResourceLimit(AreaResource);
    const MagickSizeType width = GetMagickResourceLimit(WidthResource);
    const MagickSizeType height = GetMagickResourceLimit(HeightResource);
    const MagickSizeType pixels = MagickSizeType(size.width()) * MagickSizeType(size.height());
    ReaderOutcome r;
    r.status = ReaderOutcome::Status::Ok;
    if (pixels > MagickSizeType(kMaxPicturePixels) || pixels > area
        || MagickSizeType(size.width()) > width || MagickSizeType(size.height()) > height) {
        r = TooLargeOutcome(size);
        r.pixelLimit = qint64(std::min<MagickSizeType>(area, MagickSizeType(kMaxPicturePixels)));
        r.sideLimit = int(std::min(width, height));
    }
    return r;
}

quint32 Le16(const QByteArray& d, int at)
{
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8;
}

quint32 Be(const QByteArray& d, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | uchar(d[at + i]);
    return v;
}

// The size the file's header claims, read before MagickCore sees the file: the system policy
// refuses a size beyond its limits before the ping could tell it. Invalid when not known.
QSize ClaimedSize(const QByteArray& d, const QByteArray& coder)
{
    auto size = [](quint32 w, quint32 h) {
        return QSize(int(std::min<quint32>(w, INT_MAX)), int(std::min<quint32>(h, INT_MAX)));
    };
    if (coder == "PSD" && d.size() >= 22)
        return size(Be(d, 18, 4), Be(d, 14, 4));
    if (coder == "SGI" && d.size() >= 10)
        return size(Be(d, 6, 2), Be(d, 8, 2));
    if (coder == "PCX" && d.size() >= 12 && Le16(d, 8) >= Le16(d, 4) && Le16(d, 10) >= Le16(d, 6))
        return size(Le16(d, 8) - Le16(d, 4) + 1, Le16(d, 10) - Le16(d, 6) + 1);
    if (coder == "TGA" && d.size() >= 16)
        return size(Le16(d, 12), Le16(d, 14));
    if (coder == "CUT" && d.size() >= 4)
        return size(Le16(d, 0), Le16(d, 2));
    return {};
}

// Rows exported straight into the 24-bit result the program works with; a picture stored bottom
// row first (most Targa files) is turned upright on the way, so no second copy of it is made.
QImage ExportPixels(const Image* image, bool bottomUp, ExceptionInfo* e)
{
    const bool alpha = image->matte != MagickFalse;
    QImage out(int(image->columns), int(image->rows),
        alpha ? QImage::Format_RGBA8888 : QImage::Format_BGR888);
    if (out.isNull())
        return out;
    AdviseHugePages(out.bits(), out.sizeInBytes());
    const char* map = alpha ? "RGBA" : "BGR";
    const int last = out.height() - 1;
    for (int y = 0; y <= last; ++y)
        if (!ExportImagePixels(image, 0, y, image->columns, 1, map, CharPixel,
                out.scanLine(bottomUp ? last - y : y), e))
            return {};
    return out;
}

// The largest block side that still leaves the picture at least MinSize; 1 for none.
int BlockSide(QSize full, QSize minSize)
{
    int side = 1;
    if (minSize.isValid() && minSize.width() > 0 && minSize.height() > 0)
        while (full.width() / (side + 1) >= minSize.width()
            && full.height() / (side + 1) >= minSize.height())
            ++side;
    return side;
}

// For a thumbnail: the picture reduced by the mean of each Side x Side block while its rows are
// exported (blocks at the right and bottom edge may be smaller), so that the full picture is
// never held a second time. Opaque pictures only.
QImage ExportReduced(const Image* image, bool bottomUp, int side, ExceptionInfo* e)
{
    const int width = int(image->columns), height = int(image->rows);
    QImage out((width + side - 1) / side, (height + side - 1) / side, QImage::Format_BGR888);
    if (out.isNull())
        return out;
    std::vector<uchar> row(size_t(width) * 3);
    std::vector<quint32> sums(size_t(out.width()) * 3);
    for (int y0 = 0; y0 < height; y0 += side) {
        const int rows = std::min(side, height - y0);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = y0; y < y0 + rows; ++y) {
            if (!ExportImagePixels(image, 0, y, image->columns, 1, "BGR", CharPixel, row.data(), e))
                return {};
            const uchar* p = row.data();
            for (int bx = 0, x = 0; bx < out.width(); ++bx) {
                quint32* sum = &sums[size_t(bx) * 3];
                for (const int end = std::min(x + side, width); x < end; ++x, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
        }
        const int outY = bottomUp ? out.height() - 1 - y0 / side : y0 / side;
        uchar* target = out.scanLine(outY);
        for (int bx = 0; bx < out.width(); ++bx) {
            const quint32 count = quint32(rows) * quint32(std::min(side, width - bx * side));
            for (int c = 0; c < 3; ++c)
                target[bx * 3 + c] = uchar((sums[size_t(bx) * 3 + size_t(c)] + count / 2) / count);
        }
    }
    return out;
}

// The open file as a stream of its own, read from its start. Some coders read byte by byte;
// only this thread uses the stream, so it goes without a lock.
std::FILE* OwnStream(int fd)
{
    const int own = ::dup(fd);
    if (own < 0)
        return nullptr;
    // The copy shares the position with Fd, which a read before has moved.
    std::FILE* file = ::lseek(own, 0, SEEK_SET) == 0 ? ::fdopen(own, "rb") : nullptr;
    if (!file) {
        ::close(own);
        return nullptr;
    }
    ::__fsetlocking(file, FSETLOCKING_BYCALLER);
    // A buffer of 1 MiB instead of the system's 4 KiB: a 24 MP picture is read in about 70 calls
    // to the system rather than 18000.
    std::setvbuf(file, nullptr, _IOFBF, std::size_t(1) << 20);
    return file;
}

// Reads the picture from the open file Fd with the coder forced, through a stream of its own
// each time; with Ping only its size, no pixels.
Image* ReadFromFile(ImageInfo* info, int fd, bool ping, ExceptionInfo* e)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OwnStream(fd), &std::fclose);
    if (!file) {
        ThrowMagickException(
            e, GetMagickModule(), FileOpenError, "UnableToOpenFile", "%s", std::strerror(errno));
        return nullptr;
    }
    info->file = file.get();
    Image* image = ping ? PingImage(info, e) : ReadImage(info, e);
    info->file = nullptr;
    return image;
}

} // namespace

bool MagickCoderAvailable(const char* coder)
{
    StartMagick();
    ExceptionPtr e(AcquireExceptionInfo());
    const MagickInfo* info = GetMagickInfo(coder, e.get());
    return info && GetMagickBlobSupport(info) && info->decoder;
}

ReaderOutcome ReadWithMagick(int fd, const char* coder, QSize minSize, int dpi)
{
    StartMagick();
    // One picture at a time: MagickCore already spreads one picture's work over the cores
    // itself, and its older coders are not all known to be safe beside each other. Only the rare
    // formats come here: a batch of photos never waits for it.
    static std::mutex oneAtATime;
    std::lock_guard lock(oneAtATime);

    QByteArray head(32, '\0');
    const ssize_t got = ::pread(fd, head.data(), size_t(head.size()), 0);
    head.truncate(got > 0 ? int(got) : 0);
    if (const QSize header = ClaimedSize(head, coder); header.isValid())
        if (ReaderOutcome size = CheckSize(header); size.status != ReaderOutcome::Status::Ok)
            return size;

    // MagickCore reads the file already open, not by a name of its own finding: a name means
    // something to it ("[1]", "*", "msl:"), and so the file need not be copied into memory
    // first. The name it is given cannot exist and the coder is forced: the CUT coder looks for
    // a palette file beside the picture's name, which must not be one of the working folder's.
    ExceptionPtr e(AcquireExceptionInfo());
    std::unique_ptr<ImageInfo, ImageInfoDeleter> info(AcquireImageInfo());
    CopyMagickString(info->magick, coder, MaxTextExtent);
    CopyMagickString(
        info->filename, (QByteArray(coder) + ":" + kStandInName).constData(), MaxTextExtent);
    info->affirm = MagickTrue;
    info->number_scenes = 1;
    info->scene = 0;
    if (dpi > 0)
        CloneString(&info->density, QByteArray::number(dpi).constData());

    ImagePtr ping(ReadFromFile(info.get(), fd, true, e.get()));
    if (!ping)
        return FailedOutcome(QStringLiteral("%1: %2").arg(QLatin1String(coder), Reason(e.get())));
    const QSize claimed(
        int(std::min<size_t>(ping->columns, INT_MAX)), int(std::min<size_t>(ping->rows, INT_MAX)));
    ping.reset();
    if (ReaderOutcome size = CheckSize(claimed); size.status != ReaderOutcome::Status::Ok)
        return size;

    ClearMagickException(e.get());
    ImagePtr image(ReadFromFile(info.get(), fd, false, e.get()));
    if (!image)
        return FailedOutcome(QStringLiteral("%1: %2").arg(QLatin1String(coder), Reason(e.get())));
    const QString damage = IsDamage(e.get()) ? Reason(e.get()) : QString();
    ClearMagickException(e.get());
    // Upright and bottom-up pictures (nearly all) are turned while their rows are exported, with
    // no second copy of the picture; only the mirrored orientations Targa also allows are turned
    // by MagickCore.
    const OrientationType orientation = image->orientation;
    const bool bottomUp = orientation == BottomLeftOrientation;
    if (orientation != UndefinedOrientation && orientation != TopLeftOrientation && !bottomUp)
        if (ImagePtr upright(AutoOrientImage(image.get(), orientation, e.get())); upright)
            image = std::move(upright);
    ReaderOutcome r;
    r.status = ReaderOutcome::Status::Ok;
    r.fullSize = QSize(int(image->columns), int(image->rows));
    const int side = BlockSide(r.fullSize, minSize);
    r.image = side > 1 && image->matte == MagickFalse
        ? ExportReduced(image.get(), bottomUp, side, e.get())
        : ExportPixels(image.get(), bottomUp, e.get());
    if (r.image.isNull())
        r.status = ReaderOutcome::Status::OutOfMemory;
    r.reason = damage;
    // The colours: a Photoshop picture's ICC resource, a TIFF's ICC tag.
    r.colours.model = image->colorspace == CMYKColorspace ? ColourModel::Cmyk
        : image->colorspace == GRAYColorspace             ? ColourModel::Gray
                                                          : ColourModel::Rgb;
    if (const StringInfo* icc = GetImageProfile(image.get(), "icc")) {
        const size_t length = GetStringInfoLength(icc);
        if (length > size_t(kMaxProfileBytes))
            r.colours.oversizedIcc = qint64(length);
        else if (length > 0)
            r.colours.icc = QByteArray(
                reinterpret_cast<const char*>(GetStringInfoDatum(icc)), qsizetype(length));
    }
    return r;
}
