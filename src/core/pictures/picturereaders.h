#pragma once
// The picture readers: which picture files Kelvora can read, and reading one file into a 24-bit
// bitmap (QImage::Format_BGR888) as the camera meant it (EXIF orientation applied). JPEG is read
// by libjpeg, every other format by Qt's image readers. A file is read by the reader that
// recognises its content; the extension decides only for formats without a signature (TGA, ICO).
// Sizes are in pixels.
#include "core/colourspace/iccprofiles.h"
#include "core/pictures/picturefaults.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// A picture file that cannot be read; the German message names the file and the reason.
class PictureError : public std::runtime_error
{
public:
    explicit PictureError(const QString& message, PictureFault fault = PictureFault::DataDamaged);
    QString Message() const { return QString::fromUtf8(what()); }
    PictureFault Fault() const { return m_fault; }

private:
    PictureFault m_fault;
};

struct PictureReaderInfo {
    QString description; // the reader's entry in the open dialog's filter
    QStringList extensions; // lower case, without the dot
    // A drawing (Windows metafiles) rather than a raster picture: its extensions count as
    // pictures, but the open dialog's filter leaves them out.
    bool drawing = false;
};

// The readers available on this system, in registration order.
const std::vector<PictureReaderInfo>& PictureReaders();

// The largest picture admitted: real photos and panoramas, but no file that merely claims
// absurd dimensions to exhaust the memory (a decompression bomb).
constexpr qint64 kMaxPicturePixels = 300'000'000;
// Real progressive JPEG files have about ten scans; reading stops after this many.
constexpr int kMaxJpegScans = 64;
// A picture is decoded at reduced size when its 24-bit bitmap would take more than this, so
// that printing one picture, with its work copies, stays within about 1 GB whatever the file.
constexpr qint64 kMaxPictureBytes = qint64(512) << 20;
// What a reader that cannot reduce while decoding may take for one picture; beyond it the
// picture is refused for lack of memory.
constexpr qint64 kMaxPictureWorkBytes = qint64(1) << 30;

struct DecodedPicture {
    QImage image; // Format_BGR888, upright; smaller than FullSize after a reduced decode
    QSize fullSize; // the picture's full size, upright
    QString warning; // German; not empty when the file decoded only with warnings
    PictureFault warningFault = PictureFault::None; // why, when it did
    QString warningReason; // the German reason alone, the library's words in brackets
    DeclaredColours declared; // what the file says about its colours
    ColourProfile colourProfile; // the picture's colour space (null: sRGB)
    QString colourSpace; // its name, shown in the list
    // German, naming the file: the file's profile is not used, and why. The picture is sRGB.
    QString colourNote;
    bool inSrgb = true; // Image is in sRGB (else in ColourProfile)
};

// What ReadPicture does with the colours of a picture that is not sRGB.
enum class ColourHandling {
    ToSrgb, // converted to sRGB, the working space everything but a printer profile sees
    AsStored, // left in the picture's own colour space (ColourProfile), for one direct conversion
};

// Reads the picture file Path. With MinSize valid the picture may come back reduced, keeping its
// proportions and still at least MinSize on both sides: JPEG through libjpeg's DCT scaling,
// which is much faster than a full decode when only a small picture is wanted, PNG by averaging
// while reading. A picture whose bitmap would exceed kMaxPictureBytes comes back reduced as
// well. A picture in another colour space than sRGB comes back converted to sRGB unless Colours
// says otherwise. Throws PictureError.
DecodedPicture ReadPicture(
    const QString& path, QSize minSize = QSize(), ColourHandling colours = ColourHandling::ToSrgb);

// The full size of the picture file Path for a caller that needs no pixels (the batch's first
// pass), with the warning a read gives: an EPS from its bounding box, without running
// Ghostscript only to learn it; any other file as ReadPicture(Path, 1 x 1) reads it, so that a
// file that cannot be read is known at once. The image may be null. Throws PictureError.
DecodedPicture ReadPictureSize(const QString& path);
