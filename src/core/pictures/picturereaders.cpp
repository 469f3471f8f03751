#include "core/pictures/picturereaders.h"

#include "core/base/filenames.h"
#include "core/base/systemerror.h"
#include "core/pictures/areascaling.h"
#include "core/pictures/bmpreader.h"
#include "core/pictures/celreader.h"
#include "core/pictures/epsreader.h"
#include "core/pictures/formatrouting.h"
#include "core/pictures/heifreader.h"
#include "core/pictures/hugepages.h"
#include "core/pictures/iconfile.h"
#include "core/pictures/jpegreader.h"
#include "core/pictures/magickreader.h"
#include "core/pictures/pbmreader.h"
#include "core/pictures/pcxreader.h"
#include "core/pictures/pngreader.h"
#include "core/pictures/rawreader.h"
#include "core/pictures/rlareader.h"
#include "core/pictures/sgireader.h"
#include "core/pictures/tgareader.h"
#include "core/pictures/tiffkind.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

PictureError::PictureError(const QString& message, PictureFault fault)
    : std::runtime_error(message.toStdString())
    , m_fault(fault)
{
}

namespace
{

// Who decodes a format: Qt's image readers, libjpeg, MagickCore, or one of our own readers.
// Drawings are Windows metafiles: WMF drawn by MagickCore, EMF, which no library here reads.
enum class Coder { Qt, LibJpeg, Magick, Bmp, Rla, Cel, Eps, Heif, Avif, Raw, Drawing };

struct Reader {
    PictureReaderInfo info;
    // Qt's or MagickCore's name of the format, or its key in ContentFormat's terms
    QByteArray qtFormat;
    Coder coder = Coder::Qt;
};

QStringList Extensions(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* e : list)
        result << QString::fromLatin1(e);
    return result;
}

// Registration order; a reader whose plugin, library coder or program is missing is left out.
std::vector<Reader> AllReaders()
{
    return {
        { { QStringLiteral("Windows-Bitmap"), Extensions({ "bmp", "rle", "dib" }) }, "bmp",
            Coder::Bmp },
        { { QStringLiteral("Windows-Symbol"), { QStringLiteral("ico") } }, "ico" },
        { { QStringLiteral("Windows-Metafile"), { QStringLiteral("wmf") }, true }, "WMF",
            Coder::Drawing },
        { { QStringLiteral("Enhanced Metafile"), { QStringLiteral("emf") }, true }, "EMF",
            Coder::Drawing },
        { { QStringLiteral("JPEGDatei"),
              { QStringLiteral("jfif"), QStringLiteral("jpg"), QStringLiteral("jpe"),
                  QStringLiteral("jpeg") } },
            "jpeg", Coder::LibJpeg },
        { { QStringLiteral("Targa-Bild"), Extensions({ "win", "vst", "vda", "tga", "icb" }) },
            "TGA", Coder::Magick },
        { { QStringLiteral("TIFF-Bild"), Extensions({ "tiff", "tif", "fax" }) }, "tiff" },
        { { QStringLiteral("EPS-Grafik"), { QStringLiteral("eps") } }, "eps", Coder::Eps },
        { { QStringLiteral("PCX-Bild"), Extensions({ "pcx", "pcc", "scr" }) }, "PCX",
            Coder::Magick },
        { { QStringLiteral("Alias/Wavefront-Bild"), Extensions({ "rpf", "rla" }) }, "rla",
            Coder::Rla },
        { { QStringLiteral("SGI-Bild"), Extensions({ "sgi", "rgba", "rgb", "bw" }) }, "SGI",
            Coder::Magick },
        { { QStringLiteral("Photoshop-Bild"), Extensions({ "psd", "pdd" }) }, "PSD",
            Coder::Magick },
        { { QStringLiteral("Portable Pixmap"),
              { QStringLiteral("ppm"), QStringLiteral("pgm"), QStringLiteral("pbm") } },
            "ppm" },
        { { QStringLiteral("Autodesk-Bild"), Extensions({ "cel", "pic" }) }, "cel", Coder::Cel },
        { { QStringLiteral("GIF-Bild"), { QStringLiteral("gif") } }, "gif" },
        { { QStringLiteral("Dr.-Halo-Bild"), { QStringLiteral("cut") } }, "CUT", Coder::Magick },
        { { QStringLiteral("PNG-Bild"), { QStringLiteral("png") } }, "png" },
        { { QStringLiteral("WebP-Bild"), { QStringLiteral("webp") } }, "webp" },
        { { QStringLiteral("HEIF-Bild"), Extensions({ "heic", "heif" }) }, "heif", Coder::Heif },
        { { QStringLiteral("AVIF-Bild"), { QStringLiteral("avif") } }, "heif", Coder::Avif },
        { { QStringLiteral("Kamera-Rohdaten"),
              Extensions({ "dng", "cr2", "cr3", "nef", "arw", "orf", "rw2", "raf", "pef" }) },
            "raw", Coder::Raw },
    };
}

bool Available(const Reader& r, const QList<QByteArray>& qt)
{
    switch (r.coder) {
    case Coder::Qt:
        return qt.contains(r.qtFormat);
    case Coder::Magick:
        return MagickCoderAvailable(r.qtFormat.constData());
    case Coder::Drawing: // EMF is listed all the same, to be refused with its reason
        return r.qtFormat != "WMF" || MagickCoderAvailable("WMF");
    case Coder::Eps:
        return EpsReaderAvailable();
    case Coder::Heif:
        return HeifDecoderAvailable(HeifKind::Hevc);
    case Coder::Avif:
        return HeifDecoderAvailable(HeifKind::Av1);
    case Coder::LibJpeg:
    case Coder::Bmp:
    case Coder::Rla:
    case Coder::Cel:
    case Coder::Raw:
        break;
    }
    return true;
}

const std::vector<Reader>& AvailableReaders()
{
    static const std::vector<Reader> readers = [] {
        const QList<QByteArray> qt = QImageReader::supportedImageFormats();
        std::vector<Reader> result;
        for (Reader& r : AllReaders())
            if (Available(r, qt))
                result.push_back(std::move(r));
        return result;
    }();
    return readers;
}

QString Named(const QString& path)
{
    return QuotedFileName(path);
}

[[noreturn]] void ThrowFault(const QString& path, PictureFault fault,
    const QString& libraryText = QString(), QSize size = QSize())
{
    throw PictureError(PictureErrorMessage(path, fault, libraryText, size), fault);
}

[[noreturn]] void ThrowOpenError(const QString& path, int error)
{
    ThrowFault(path, FaultOfErrno(error),
        FaultOfErrno(error) == PictureFault::ReadError ? SystemErrorText(error) : QString());
}

[[noreturn]] void ThrowNotRegular(const QString& path, mode_t mode)
{
    ThrowFault(path, S_ISDIR(mode) ? PictureFault::Folder : PictureFault::NotRegularFile);
}

// PixelLimit and SideLimit: a reader's lower limits in force, when it has any.
[[noreturn]] void ThrowTooLarge(
    const QString& path, QSize size, qint64 pixelLimit = 0, int sideLimit = 0)
{
    QString limit = QStringLiteral("%1 Megapixel")
                        .arg((pixelLimit > 0 ? pixelLimit : kMaxPicturePixels) / 1'000'000);
    if (sideLimit > 0)
        limit += QStringLiteral(" und %1 Pixel je Seite").arg(sideLimit);
    throw PictureError(
        QStringLiteral("Das Bild %1 ist mit %2 x %3 Pixeln zu groß; geladen werden Bilder bis "
                       "%4.")
            .arg(Named(path))
            .arg(size.width())
            .arg(size.height())
            .arg(limit),
        PictureFault::TooLarge);
}

[[noreturn]] void ThrowDamaged(const QString& path, PictureFault fault, const QString& library)
{
    ThrowFault(path, fault, library);
}

[[noreturn]] void ThrowOutOfMemory(const QString& path, QSize size)
{
    ThrowFault(path, PictureFault::OutOfMemory, QString(), size);
}

// The text of a picture that decoded only in part.
void SetWarning(
    DecodedPicture& picture, const QString& path, PictureFault fault, const QString& libraryText)
{
    picture.warningFault = fault;
    picture.warningReason = PictureFaultReason(fault, libraryText);
    picture.warning = QStringLiteral("Das Bild %1 ist beschädigt oder unvollständig (%2); es "
                                     "wird gezeigt, so weit es lesbar ist.")
                          .arg(Named(path), picture.warningReason);
}

bool TooLarge(QSize size)
{
    return qint64(size.width()) * size.height() > kMaxPicturePixels;
}

// Owns an open file descriptor until a reader takes it over.
class FileHandle
{
public:
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Opens only regular files: opening a named pipe would block until someone writes to it, and a
// device may never deliver an end. The check is repeated on the open descriptor, so a file
// swapped for a pipe in between is refused as well.
int OpenRegularFile(const QString& path, qint64* size)
{
    const QByteArray name = FileNameToBytes(path);
    struct stat st {
    };
    if (::stat(name.constData(), &st) != 0)
        ThrowOpenError(path, errno);
    if (!S_ISREG(st.st_mode))
        ThrowNotRegular(path, st.st_mode);
    FileHandle fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        ThrowOpenError(path, errno);
    if (::fstat(fd.get(), &st) != 0)
        ThrowOpenError(path, errno);
    if (!S_ISREG(st.st_mode))
        ThrowNotRegular(path, st.st_mode);
    if (st.st_size == 0)
        ThrowFault(path, PictureFault::Empty);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    *size = st.st_size;
    return fd.release();
}

// The reader of the format the file's first bytes declare; null for formats without a signature.
const Reader* ReaderByContent(const QByteArray& head)
{
    const QByteArray format = ContentFormat(head);
    if (format.isEmpty())
        return nullptr;
    const bool avif = format == "heif" && (head.mid(8, 4) == "avif" || head.mid(8, 4) == "avis");
    for (const Reader& r : AvailableReaders())
        if (r.qtFormat == format && (format != "heif" || avif == (r.coder == Coder::Avif)))
            return &r;
    return nullptr;
}

const Reader* ReaderByExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const Reader* found = nullptr;
    for (const Reader& r : AvailableReaders()) // the last registration of an extension wins
        if (r.info.extensions.contains(suffix))
            found = &r;
    return found;
}

// libpng walks a chunk that claims gigabytes byte by byte for seconds before it gives up; a
// chunk that reaches beyond the end of the file marks a damaged file at once.
void CheckPngChunks(int fd, qint64 fileSize, const QString& path)
{
    qint64 pos = 8;
    for (int chunks = 0; chunks < 100000 && pos + 8 <= fileSize; ++chunks) {
        uchar h[8];
        if (::pread(fd, h, 8, pos) != 8)
            return;
        const quint32 length
            = quint32(h[0]) << 24 | quint32(h[1]) << 16 | quint32(h[2]) << 8 | h[3];
        if (length > 0x7fffffffu || pos + 12 + qint64(length) > fileSize)
            ThrowDamaged(path, PictureFault::Truncated,
                QStringLiteral("ein Datenblock reicht über das Dateiende hinaus"));
        if (std::memcmp(h + 4, "IEND", 4) == 0)
            return;
        pos += 12 + qint64(length);
    }
}

// The first picture of a GIF file and the logical screen it is shown on.
struct GifFrame {
    qint64 descriptor = -1; // where its descriptor begins; -1 when the file ends before it
    QSize screen;
    QRect place; // on the screen
    // The LZW code size its data start with. Valid files have 2 to 8 (up to 11 is read by
    // some): Qt decodes a larger one into a picture of noise without a word.
    int codeSize = 0;
};

// The first picture of the open GIF file Fd.
GifFrame GifFirstFrame(int fd, qint64 size)
{
    const auto byteAt = [&](qint64 at) {
        uchar b = 0;
        return at < size && ::pread(fd, &b, 1, at) == 1 ? int(b) : -1;
    };
    const auto le16
        = [&](qint64 at) { return std::max(0, byteAt(at)) | std::max(0, byteAt(at + 1)) << 8; };
    const auto tableBytes = [](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    GifFrame frame;
    frame.screen = QSize(le16(6), le16(8));
    qint64 pos = 13 + tableBytes(std::max(0, byteAt(10)));
    for (int blocks = 0; blocks < 10000; ++blocks) {
        const int kind = byteAt(pos);
        if (kind == 0x2c) { // the picture: its descriptor, its colour table, then the code size
            const int flags = byteAt(pos + 9);
            if (flags < 0)
                return frame;
            frame.descriptor = pos;
            frame.place = QRect(le16(pos + 1), le16(pos + 3), le16(pos + 5), le16(pos + 7));
            frame.codeSize = std::max(0, byteAt(pos + 10 + tableBytes(flags)));
            return frame;
        }
        if (kind != 0x21)
            return frame;
        pos += 2; // an extension: its label, then sub-blocks up to an empty one
        for (int length = byteAt(pos); length > 0; length = byteAt(pos))
            pos += 1 + length;
        if (byteAt(pos) < 0)
            return frame;
        ++pos;
    }
    return frame;
}

// A TIFF by its content (a ".fax" file may be plain fax data).
bool IsTiffFile(int fd)
{
    QByteArray head(4, '\0');
    return ::pread(fd, head.data(), 4, 0) == 4 && ContentFormat(head) == "tiff";
}

// Transparent parts become white, as on the paper they are printed on.
QImage ToBgr888OnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_BGR888);
    QImage canvas(image.size(), QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    painter.end();
    return canvas.convertToFormat(QImage::Format_BGR888);
}

// What decoding Size pixels takes through Qt: the reader's own format, the copy on white for
// pictures with transparency and the 24-bit result.
qint64 QtDecodeBytes(QSize size, QImage::Format format)
{
    const int depth = format == QImage::Format_Invalid
        ? 8
        : std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    const bool alpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    return qint64(size.width()) * size.height() * (depth + 3 + (alpha ? 4 : 0));
}

// The EXIF orientation (1..8) of the open WebP file Fd of Size bytes: from its "EXIF" chunk,
// whose TIFF block some writers begin with "Exif\0\0" as JPEG has it. 1 when it has none.
int WebpExifOrientation(int fd, qint64 size)
{
    qint64 pos = 12; // "RIFF", its size, "WEBP"
    for (int chunks = 0; chunks < 1000 && pos + 8 <= size; ++chunks) {
        uchar h[8];
        if (::pread(fd, h, 8, pos) != 8)
            return 1;
        const qint64 length
            = qint64(h[4]) | qint64(h[5]) << 8 | qint64(h[6]) << 16 | qint64(h[7]) << 24;
        if (std::memcmp(h, "EXIF", 4) == 0) {
            if (length > (qint64(1) << 20) || pos + 8 + length > size)
                return 1;
            QByteArray exif(length, '\0');
            if (::pread(fd, exif.data(), size_t(length), pos + 8) != length)
                return 1;
            if (!exif.startsWith(QByteArrayLiteral("Exif\0\0")))
                exif.prepend(QByteArrayLiteral("Exif\0\0"));
            return ExifOrientationOf(exif);
        }
        pos += 8 + length + (length & 1);
    }
    return 1;
}

// The ICC profile of the open WebP file Fd of Size bytes: its "ICCP" chunk.
DeclaredColours WebpColours(int fd, qint64 size)
{
    DeclaredColours c;
    qint64 pos = 12; // "RIFF", its size, "WEBP"
    for (int chunks = 0; chunks < 1000 && pos + 8 <= size; ++chunks) {
        uchar h[8];
        if (::pread(fd, h, 8, pos) != 8)
            return c;
        const qint64 length
            = qint64(h[4]) | qint64(h[5]) << 8 | qint64(h[6]) << 16 | qint64(h[7]) << 24;
        if (std::memcmp(h, "ICCP", 4) == 0) {
            if (pos + 8 + length > size) {
                c.iccDamaged = true;
            } else if (length > kMaxProfileBytes) {
                c.oversizedIcc = length;
            } else {
                c.icc.resize(qsizetype(length));
                if (::pread(fd, c.icc.data(), size_t(length), pos + 8) != length)
                    c.icc.clear(), c.iccDamaged = true;
            }
            return c;
        }
        pos += 8 + length + (length & 1);
    }
    return c;
}

// The ICC profile of the open TIFF file Fd of Size bytes: tag 34675 of its first directory.
DeclaredColours TiffColours(int fd, qint64 size)
{
    DeclaredColours c;
    uchar head[8];
    if (size < 8 || ::pread(fd, head, 8, 0) != 8)
        return c;
    const bool big = head[0] == 'M';
    const auto number = [big](const uchar* p, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint32(p[big ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
        return v;
    };
    if (number(head + 2, 2) != 42) // BigTIFF (43) and others: no profile read
        return c;
    const qint64 ifd = number(head + 4, 4);
    uchar countBytes[2];
    if (ifd + 2 > size || ::pread(fd, countBytes, 2, ifd) != 2)
        return c;
    const int count = int(number(countBytes, 2));
    for (int i = 0; i < count && i < 1000; ++i) {
        uchar e[12];
        if (::pread(fd, e, 12, ifd + 2 + 12 * qint64(i)) != 12)
            return c;
        if (number(e, 2) != 34675)
            continue;
        const qint64 length = number(e + 4, 4);
        const qint64 offset = number(e + 8, 4);
        if (length <= 4 || offset + length > size) {
            c.iccDamaged = true;
        } else if (length > kMaxProfileBytes) {
            c.oversizedIcc = length;
        } else {
            c.icc.resize(qsizetype(length));
            if (::pread(fd, c.icc.data(), size_t(length), offset) != length)
                c.icc.clear(), c.iccDamaged = true;
        }
        return c;
    }
    return c;
}

// The picture Qt's reader of Format reads from Device, as the reader gives it. Turned: whether
// the reader turned it upright itself.
QImage DecodeWithQt(QIODevice* device, const QByteArray& format, const QString& path, bool* turned)
{
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QSize claimed = reader.size();
    if (claimed.isValid() && TooLarge(claimed))
        ThrowTooLarge(path, claimed);
    // Qt's readers decode the whole picture at the file's depth before anything is reduced: a
    // picture beyond what that may take is too large for this kind, and the message says up to
    // which size pictures of it are read.
    if (claimed.isValid() && QtDecodeBytes(claimed, reader.imageFormat()) > kMaxPictureWorkBytes)
        ThrowTooLarge(
            path, claimed, kMaxPictureWorkBytes / QtDecodeBytes(QSize(1, 1), reader.imageFormat()));
    QImage image;
    if (!reader.read(&image)) {
        // Qt says no more than that it could not read; an allocation that fails is the one
        // case told apart, since it is no fault of the file.
        if (claimed.isValid() && QImage(claimed, QImage::Format_RGB32).isNull())
            ThrowOutOfMemory(path, claimed);
        const PictureFault fault = reader.error() == QImageReader::UnsupportedFormatError
            ? PictureFault::NoPicture
            : PictureFault::DataDamaged;
        // Qt's own words add nothing a user could act on to the reason.
        ThrowDamaged(path, fault, QString());
    }
    if (TooLarge(image.size()))
        ThrowTooLarge(path, image.size());
    *turned = reader.transformation() != QImageIOHandler::TransformationNone;
    return image;
}

// The picture Qt read, reduced for MinSize, on white, and turned by Orientation, the EXIF
// orientation (1..8) of a format whose Qt reader does not apply it itself; Colours is what the
// file declares of its colour space.
DecodedPicture FromQtImage(
    QImage image, const QString& path, QSize minSize, int orientation, DeclaredColours colours = {})
{
    const bool swaps = OrientationSwapsSides(orientation);
    if (swaps)
        minSize.transpose();
    DecodedPicture result;
    result.declared = std::move(colours);
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16)
        result.declared.model = ColourModel::Gray;
    result.fullSize = swaps ? image.size().transposed() : image.size();
    // Reduced before the conversion, so that a large picture is not copied at full size again.
    if (minSize.isValid() && image.width() > minSize.width() && image.height() > minSize.height())
        image = image.scaled(image.size().scaled(minSize, Qt::KeepAspectRatioByExpanding),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.image = ToBgr888OnWhite(image);
    if (orientation != 1 && !result.image.isNull())
        result.image = ApplyExifOrientation(result.image, orientation);
    if (result.image.isNull())
        ThrowOutOfMemory(path, result.fullSize);
    return result;
}

DecodedPicture ReadWithQt(int fd, const QByteArray& format, const QString& path, QSize minSize,
    int orientation = 1, DeclaredColours colours = {})
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ThrowOpenError(path, EIO);
    }
    bool turned = false;
    QImage image = DecodeWithQt(&file, format, path, &turned);
    // A reader that turns the picture itself says so; then it is upright already.
    return FromQtImage(
        std::move(image), path, minSize, turned ? 1 : orientation, std::move(colours));
}

// Data read by Qt's reader of Format from memory: a file prepared for it.
QImage DecodeWithQt(const QByteArray& data, const QByteArray& format, const QString& path)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    bool turned = false;
    return DecodeWithQt(&buffer, format, path, &turned);
}

// The whole file, for the readers that take it from memory. Files beyond 1 GiB are no pictures
// this program can hold.
QByteArray ReadWholeFile(int fd, qint64 size, const QString& path)
{
    constexpr qint64 kMaxFileBytes = qint64(1) << 30;
    if (size > kMaxFileBytes)
        ThrowFault(path, PictureFault::TooLarge, QStringLiteral("größer als 1 GiB"));
    QByteArray data;
    data.resize(size);
    AdviseHugePages(data.data(), size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data.data() + done, size_t(size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowOpenError(path, errno);
        if (got == 0)
            break;
        done += got;
    }
    data.truncate(done);
    return data;
}

// Turns a reader's outcome into the picture or the message of its kind.
DecodedPicture FromOutcome(ReaderOutcome r, const QString& path, QSize minSize)
{
    using Status = ReaderOutcome::Status;
    switch (r.status) {
    case Status::Ok:
        break;
    case Status::TooLarge:
        ThrowTooLarge(path, r.fullSize, r.pixelLimit, r.sideLimit);
    case Status::OutOfMemory:
        ThrowOutOfMemory(path, r.fullSize);
    case Status::Failed:
        ThrowDamaged(path, PictureFault::DataDamaged, r.reason);
    case Status::Unsupported:
        ThrowFault(path, PictureFault::Unsupported, r.reason);
    }
    if (TooLarge(r.image.size()))
        ThrowTooLarge(path, r.image.size());
    DecodedPicture result;
    result.fullSize = r.fullSize;
    result.declared = std::move(r.colours);
    QImage image = std::move(r.image);
    if (minSize.isValid() && image.width() > minSize.width() && image.height() > minSize.height()) {
        const QSize thumb = image.size().scaled(minSize, Qt::KeepAspectRatioByExpanding);
        // Opaque pictures in one pass, the way the catalogue's thumbnails are made elsewhere.
        QImage shrunk = ShrinkByArea(image, thumb.width(), thumb.height());
        image = !shrunk.isNull()
            ? std::move(shrunk)
            : image.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    result.image = ToBgr888OnWhite(image);
    if (result.image.isNull())
        ThrowOutOfMemory(path, result.fullSize);
    if (!r.reason.isEmpty())
        SetWarning(result, path, PictureFault::DataDamaged, r.reason);
    return result;
}

ReaderOutcome ReadFromMemory(Coder coder, const QByteArray& data, QSize minSize)
{
    switch (coder) {
    case Coder::Rla:
        return ReadRla(data);
    case Coder::Cel:
        return ReadCel(data);
    case Coder::Eps:
        return ReadEps(data, minSize);
    case Coder::Heif:
    case Coder::Avif:
        return ReadHeif(data, minSize);
    case Coder::Raw:
        return ReadRaw(data, minSize);
    case Coder::Magick: // reads the open file
    case Coder::Drawing:
    case Coder::Bmp:
    case Coder::Qt:
    case Coder::LibJpeg:
        break;
    }
    return FailedOutcome(QStringLiteral("kein Leser"));
}

// Our own readers of the simple formats MagickCore also reads, tried first: they read a photo
// several times faster and hold no copy of it in MagickCore's 16 bits per channel. Nothing when
// the format has none, or the file is a kind of it that they leave to MagickCore.
std::optional<ReaderOutcome> ReadOwnFirst(
    const QByteArray& format, int fd, qint64 size, const QString& path)
{
    using Read = std::optional<ReaderOutcome> (*)(const QByteArray&);
    const Read read = format == "TGA" ? &ReadTga
        : format == "PCX"             ? &ReadPcx
        : format == "SGI"             ? &ReadSgi
                                      : nullptr;
    if (!read)
        return std::nullopt;
    return read(ReadWholeFile(fd, size, path));
}

std::FILE* OpenStream(int fd, const QString& path)
{
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        ThrowOpenError(path, error);
    }
    return f;
}

// The largest block size that still leaves the picture at least MinSize (1 for none), raised
// until the 24-bit result fits the memory bound.
int ReductionFactor(QSize full, QSize minSize)
{
    int factor = 1;
    if (minSize.isValid())
        while (full.width() / (factor + 1) >= minSize.width()
            && full.height() / (factor + 1) >= minSize.height())
            ++factor;
    const auto bytes = [&](int f) {
        return qint64((full.width() + f - 1) / f) * ((full.height() + f - 1) / f) * 3;
    };
    while (bytes(factor) > kMaxPictureBytes)
        ++factor;
    return factor;
}

DecodedPicture ReadWithLibPng(int fd, const QString& path, QSize minSize)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenStream(fd, path), &std::fclose);
    const QSize stored = PngSizeOf(file.get());
    const int factor = stored.isValid() ? ReductionFactor(stored, minSize) : 1;
    PngDecodeResult r = DecodePng(file.get(), factor, kMaxPicturePixels);
    if (r.fault == PictureFault::TooLarge)
        ThrowTooLarge(path, r.fullSize);
    if (r.fault == PictureFault::OutOfMemory)
        ThrowOutOfMemory(path, r.fullSize);
    // libpng's words (English, about chunks and CRCs) add nothing a user could act on to the
    // reason, which the fault already gives.
    if (r.fault != PictureFault::None)
        ThrowDamaged(path, r.fault, QString());
    DecodedPicture result;
    result.fullSize = r.fullSize;
    result.declared = std::move(r.colours);
    result.image = std::move(r.image);
    if (r.warningFault != PictureFault::None)
        SetWarning(result, path, r.warningFault, QString());
    return result;
}

DecodedPicture ReadWithLibJpeg(int fd, const QString& path, QSize minSize)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(OpenStream(fd, path), &std::fclose);
    JpegDecodeResult r
        = DecodeJpeg(closer.get(), minSize, kMaxPicturePixels, kMaxJpegScans, kMaxPictureBytes);
    const QSize full
        = OrientationSwapsSides(r.orientation) ? r.storedSize.transposed() : r.storedSize;
    using Status = JpegDecodeResult::Status;
    switch (r.status) {
    case Status::Ok:
        break;
    case Status::TooLarge:
        ThrowTooLarge(path, full);
    case Status::OutOfMemory:
        ThrowOutOfMemory(path, full);
    case Status::Failed:
        // As with libpng: the fault is the reason, libjpeg's English words are left out; a valid
        // kind it cannot read is named in the program's words.
        ThrowDamaged(path, FaultOfJpegMessage(r.errorCode), JpegUnsupportedDetail(r.errorCode));
    }
    DecodedPicture result;
    result.fullSize = full;
    result.declared = std::move(r.colours);
    result.image = ApplyExifOrientation(r.image, r.orientation);
    if (result.image.isNull())
        ThrowOutOfMemory(path, full);
    if (r.warnings > 0 || r.scansSkipped) {
        PictureFault fault = FaultOfJpegMessage(r.firstWarningCode);
        QString detail;
        if (r.scansSkipped) {
            fault = PictureFault::TooManyScans;
            detail = QStringLiteral("nur %1 gelesen").arg(r.lastScan);
        }
        SetWarning(result, path, fault, detail);
    }
    return result;
}

// A GIF whose first picture does not cover its logical screen exactly. Qt puts such a picture on
// a screen it fills with black, or moves it inside when it sticks out. It is read alone here
// and put in its place on a white screen, as the paper shows what it does not cover; what lies
// beyond the screen is cut off. A screen of no size is as large as the picture's place needs.
DecodedPicture ReadGifOnScreen(
    QByteArray data, const GifFrame& frame, const QString& path, QSize minSize)
{
    const QSize screen(frame.screen.width() > 0 ? frame.screen.width() : frame.place.right() + 1,
        frame.screen.height() > 0 ? frame.screen.height() : frame.place.bottom() + 1);
    if (TooLarge(screen))
        ThrowTooLarge(path, screen);
    constexpr int kScreenBytes = 4 + 3; // the screen, then its 24-bit copy
    if (qint64(screen.width()) * screen.height() * kScreenBytes > kMaxPictureWorkBytes)
        ThrowTooLarge(path, screen, kMaxPictureWorkBytes / kScreenBytes);
    if (data.size() < frame.descriptor + 10) // changed since it was looked at
        ThrowFault(path, PictureFault::Truncated);
    const auto putLe16 = [&](qint64 at, int value) {
        data[at] = char(value & 0xff);
        data[at + 1] = char(value >> 8);
    };
    putLe16(6, frame.place.width()); // the screen is the picture's place alone
    putLe16(8, frame.place.height());
    putLe16(frame.descriptor + 1, 0);
    putLe16(frame.descriptor + 3, 0);
    const QImage picture = DecodeWithQt(data, "gif", path);
    QImage canvas(screen, QImage::Format_RGB32);
    if (canvas.isNull())
        ThrowOutOfMemory(path, screen);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(frame.place.topLeft(), picture);
    painter.end();
    return FromQtImage(std::move(canvas), path, minSize, 1);
}

// An icon file: its largest picture, read by Qt from a directory made fit for it; a directory
// that names pictures the file does not hold is a damage.
DecodedPicture ReadIcon(const QByteArray& data, const QString& path, QSize minSize)
{
    const IconChoice icon = ChooseIcon(data);
    if (icon.file.isEmpty())
        ThrowDamaged(path, PictureFault::DataDamaged, icon.problem);
    DecodedPicture result = FromQtImage(DecodeWithQt(icon.file, "ico", path), path, minSize, 1);
    if (!icon.problem.isEmpty())
        SetWarning(result, path, PictureFault::DataDamaged, icon.problem);
    return result;
}

// A Windows metafile. WMF is drawn by MagickCore at the resolution EPS drawings are, lower when
// that would be too large; EMF needs Windows' own drawing functions, which no library here has.
DecodedPicture ReadDrawing(const Reader& reader, int fd, const QString& path, QSize minSize)
{
    if (reader.qtFormat != "WMF")
        ThrowFault(path, PictureFault::Unsupported,
            QStringLiteral("Zeichnung im Format EMF, das unter Linux nicht gelesen werden kann"));
    ReaderOutcome r = ReadWithMagick(fd, "WMF", minSize, kEpsFullDpi);
    if (r.status == ReaderOutcome::Status::TooLarge && !r.fullSize.isEmpty()) {
        const double pixels = double(r.fullSize.width()) * r.fullSize.height();
        const double limit = double(r.pixelLimit > 0 ? r.pixelLimit : kMaxPicturePixels);
        const double side = r.sideLimit > 0 ? r.sideLimit : 65535.0;
        const double scale = std::min(
            { std::sqrt(limit / pixels), side / r.fullSize.width(), side / r.fullSize.height() });
        if (const int dpi = int(kEpsFullDpi * scale * 0.99); dpi >= 1)
            r = ReadWithMagick(fd, "WMF", minSize, dpi);
    }
    return FromOutcome(std::move(r), path, minSize);
}

} // namespace

const std::vector<PictureReaderInfo>& PictureReaders()
{
    static const std::vector<PictureReaderInfo> infos = [] {
        std::vector<PictureReaderInfo> result;
        for (const Reader& r : AvailableReaders())
            result.push_back(r.info);
        return result;
    }();
    return infos;
}

namespace
{

// The reader of the open file Fd: by its content, else by the extension of Path. Throws
// PictureError when there is none.
const Reader& RouteOf(int fd, const QString& path)
{
    QByteArray head(kSignatureBytes, '\0');
    const ssize_t got = ::pread(fd, head.data(), size_t(head.size()), 0);
    head.truncate(got > 0 ? int(got) : 0);
    const Reader* reader = ReaderByContent(head);
    if (!reader || GoesToRawReader(ContentFormat(head), QFileInfo(path).suffix().toLower()))
        reader = ReaderByExtension(path);
    if (!reader)
        ThrowFault(path, PictureFault::UnknownFormat);
    return *reader;
}

} // namespace

DecodedPicture ReadPictureSize(const QString& path)
{
    {
        qint64 size = 0;
        FileHandle fd(OpenRegularFile(path, &size));
        if (RouteOf(fd.get(), path).coder == Coder::Eps && EpsReaderAvailable()) {
            DecodedPicture picture;
            picture.fullSize = EpsFullSize(EpsBoundingBox(ReadWholeFile(fd.get(), size, path)));
            if (picture.fullSize.isValid() && !TooLarge(picture.fullSize))
                return picture;
        }
    }
    return ReadPicture(path, QSize(1, 1));
}

namespace
{

// The picture as its file stores it, with what the file says about its colours.
DecodedPicture ReadAsStored(const QString& path, QSize minSize)
{
    // Qt refuses pictures above 128 MB by default, which a 40-megapixel photo already exceeds;
    // our own pixel limit guards against absurd sizes. 8 bytes per pixel: 16-bit RGBA.
    static const bool limitSet = [] {
        QImageReader::setAllocationLimit(int(kMaxPicturePixels * 8 / (1024 * 1024) + 1));
        return true;
    }();
    Q_UNUSED(limitSet);

    qint64 size = 0;
    FileHandle fd(OpenRegularFile(path, &size));
    const Reader* reader = &RouteOf(fd.get(), path);
    if (reader->coder == Coder::LibJpeg)
        return ReadWithLibJpeg(fd.release(), path, minSize);
    if (reader->coder == Coder::Magick) {
        if (std::optional<ReaderOutcome> own = ReadOwnFirst(reader->qtFormat, fd.get(), size, path))
            return FromOutcome(std::move(*own), path, minSize);
        return FromOutcome(
            ReadWithMagick(fd.get(), reader->qtFormat.constData(), minSize), path, minSize);
    }
    if (reader->coder == Coder::Bmp) {
        // Our own reader, so that every pixel of a damaged bitmap is defined; MagickCore reads
        // the rare kinds it leaves.
        if (std::optional<ReaderOutcome> own = ReadBmp(ReadWholeFile(fd.get(), size, path)))
            return FromOutcome(std::move(*own), path, minSize);
        return FromOutcome(ReadWithMagick(fd.get(), "BMP", minSize), path, minSize);
    }
    if (reader->coder == Coder::Drawing)
        return ReadDrawing(*reader, fd.get(), path, minSize);
    if (reader->coder != Coder::Qt)
        return FromOutcome(
            ReadFromMemory(reader->coder, ReadWholeFile(fd.get(), size, path), minSize), path,
            minSize);
    // Qt's reader takes the digits of a plain PBM for numbers and refuses "0110".
    if (QByteArray head(2, '\0');
        reader->qtFormat == "ppm" && ::pread(fd.get(), head.data(), 2, 0) == 2 && head == "P1")
        if (std::optional<ReaderOutcome> pbm = ReadPlainPbm(ReadWholeFile(fd.get(), size, path)))
            return FromOutcome(std::move(*pbm), path, minSize);
    if (reader->qtFormat == "gif") {
        const GifFrame frame = GifFirstFrame(fd.get(), size);
        if (frame.codeSize > 11)
            ThrowDamaged(path, PictureFault::DataDamaged,
                QStringLiteral("GIF: LZW-Codegröße %1, höchstens 11 ist möglich")
                    .arg(frame.codeSize));
        if (frame.descriptor >= 0 && !frame.place.isEmpty()
            && frame.place != QRect(QPoint(0, 0), frame.screen))
            return ReadGifOnScreen(ReadWholeFile(fd.get(), size, path), frame, path, minSize);
    }
    if (reader->qtFormat == "ico")
        return ReadIcon(ReadWholeFile(fd.get(), size, path), path, minSize);
    if (reader->qtFormat == "tiff" && IsTiffFile(fd.get()) && !TiffFileIsPlainKind(fd.get(), size)
        && MagickCoderAvailable("TIFF"))
        return FromOutcome(ReadWithMagick(fd.get(), "TIFF", minSize), path, minSize);
    if (reader->qtFormat == "png") {
        CheckPngChunks(fd.get(), size, path);
        return ReadWithLibPng(fd.release(), path, minSize);
    }
    // Qt's WebP reader leaves the EXIF orientation to its caller.
    const bool webp = reader->qtFormat == "webp";
    const int orientation = webp ? WebpExifOrientation(fd.get(), size) : 1;
    DeclaredColours colours = webp                           ? WebpColours(fd.get(), size)
        : reader->qtFormat == "tiff" && IsTiffFile(fd.get()) ? TiffColours(fd.get(), size)
                                                             : DeclaredColours();
    return ReadWithQt(
        fd.release(), reader->qtFormat, path, minSize, orientation, std::move(colours));
}

} // namespace

DecodedPicture ReadPicture(const QString& path, QSize minSize, ColourHandling handling)
{
    DecodedPicture picture = ReadAsStored(path, minSize);
    const PictureColours colours = ResolvePictureColours(picture.declared);
    picture.colourProfile = colours.profile;
    picture.colourSpace = colours.name;
    if (!colours.ignored.isEmpty())
        picture.colourNote = QStringLiteral("Das Farbprofil des Bildes %1 wurde nicht beachtet "
                                            "(%2); das Bild gilt als sRGB.")
                                 .arg(Named(path), colours.ignored);
    picture.inSrgb
        = picture.colourProfile.IsSrgb() || picture.colourProfile.Model() == ColourModel::Cmyk;
    if (!picture.inSrgb && handling == ColourHandling::ToSrgb) {
        ConvertToSrgb(picture.image, picture.colourProfile);
        picture.inSrgb = true;
    }
    return picture;
}
