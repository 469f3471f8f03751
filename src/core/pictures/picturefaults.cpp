/*
 * Sorts failures into PictureFault values and turns those values into German text. Faults come
 * from errno values, from libjpeg message codes or from a check of the path before anything is
 * opened. The short reason for a fault is the building block: library words may be added to it in
 * brackets, and the full message sets the result into a sentence naming the file. The functions
 * keep no state between calls, so they can be called in any order.
 */
#include "core/pictures/picturefaults.h"

#include "core/base/filenames.h"
#include "core/pictures/imagefiles.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <sys/stat.h>

// Each text is a fragment without a full stop, because callers place it after a colon or inside
// brackets.
QString PictureFaultText(PictureFault fault)
{
    switch (fault) {
    case PictureFault::None:
        return {};
    case PictureFault::NotFound:
        return QStringLiteral("Datei nicht gefunden");
    case PictureFault::NoPermission:
        return QStringLiteral("keine Leseberechtigung");
    case PictureFault::Folder:
        return QStringLiteral("ein Ordner, keine Datei");
    case PictureFault::LinkLoop:
        return QStringLiteral("symbolische Verknüpfungen zeigen im Kreis");
    case PictureFault::NotRegularFile:
        return QStringLiteral("keine gewöhnliche Datei (ein Gerät oder eine Pipe)");
    case PictureFault::Empty:
        return QStringLiteral("Datei ist leer");
    case PictureFault::UnknownFormat:
        return QStringLiteral("kein bekanntes Bildformat");
    case PictureFault::TooLarge:
        return QStringLiteral("Bild zu groß");
    case PictureFault::OutOfMemory:
        return QStringLiteral("zu wenig Arbeitsspeicher");
    case PictureFault::Truncated:
        return QStringLiteral("Datei endet vorzeitig");
    case PictureFault::NoPicture:
        return QStringLiteral("kein Bild in der Datei");
    case PictureFault::DataDamaged:
        return QStringLiteral("Bilddaten beschädigt");
    case PictureFault::TooManyScans:
        return QStringLiteral("ungewöhnlich viele Bilddurchläufe");
    case PictureFault::ReadError:
        return QStringLiteral("Lesefehler");
    case PictureFault::Unsupported:
        return QStringLiteral("Bildart wird nicht unterstützt");
    }
    // Reached only by a value that is none of the enumerators, since each case above returns.
    return {};
}

// Library text of nothing but spaces counts as none, so no empty brackets appear: ReadError with "
// abc " gives "Lesefehler (abc)", with "  " just "Lesefehler".
QString PictureFaultReason(PictureFault fault, const QString& libraryText)
{
    const QString text = PictureFaultText(fault);
    const QString library = libraryText.trimmed();
    return library.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, library);
}

PictureFault FaultOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    // A parent in the path is not a folder, so the named file cannot exist either.
    case ENOTDIR:
        return PictureFault::NotFound;
    case EACCES:
    case EPERM:
        return PictureFault::NoPermission;
    case EISDIR:
        return PictureFault::Folder;
    case ELOOP:
        return PictureFault::LinkLoop;
    case ENOMEM:
        return PictureFault::OutOfMemory;
    default:
        // Any other value, EIO for example, ends here; ThrowOpenError adds the system's own text
        // for this fault alone.
        return PictureFault::ReadError;
    }
}

// Takes fatal error codes as well as the first warning code of a picture that still decoded, so
// the result may end up in a refusal or only in a warning.
PictureFault FaultOfJpegMessage(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF: // "Premature end of JPEG file"
    case JERR_INPUT_EOF:
        return PictureFault::Truncated;
    case JERR_INPUT_EMPTY:
        return PictureFault::Empty;
    case JERR_NO_IMAGE: // "JPEG datastream contains no image"
    case JERR_NO_SOI: // "Not a JPEG file"
        return PictureFault::NoPicture;
    case JERR_OUT_OF_MEMORY:
        return PictureFault::OutOfMemory;
    case JERR_FILE_READ:
        return PictureFault::ReadError;
    // The codes mapped to Unsupported are the ones JpegUnsupportedDetail has words for; one added
    // only here would give a message without the detail in brackets.
    case JERR_BAD_PRECISION: // "Unsupported JPEG data precision 12": a valid 12-bit JPEG
    case JERR_NOT_COMPILED:
        return PictureFault::Unsupported;
    default:
        return PictureFault::DataDamaged;
    }
}

QString JpegUnsupportedDetail(int code)
{
    switch (code) {
    case JERR_BAD_PRECISION:
        return QStringLiteral("JPEG mit mehr als 8 Bit je Farbwert");
    case JERR_NOT_COMPILED:
        return QStringLiteral("eine JPEG-Art, die diese Programmversion nicht liest");
    default:
        return QString();
    }
}

// Looks only at the path and its file status. Size and content are not examined, so an empty file
// with a picture extension still gives None and is refused later, when it is opened.
PictureFault PictureFileFault(const QString& path)
{
    struct stat st {
    };
    // stat() follows links: a link to a missing target fails with ENOENT and becomes NotFound, a
    // circle of links fails with ELOOP.
    if (::stat(FileNameToBytes(path).constData(), &st) != 0)
        return FaultOfErrno(errno);
    // Comes before the extension test, so that a folder is reported as a folder whatever its name
    // ends in.
    if (S_ISDIR(st.st_mode))
        return PictureFault::Folder;
    if (!IsImageFile(path))
        return PictureFault::UnknownFormat;
    if (!S_ISREG(st.st_mode))
        return PictureFault::NotRegularFile;
    return PictureFault::None;
}

QString QuotedFileName(const QString& path)
{
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(ReadableFileName(path)));
}

QString PictureErrorMessage(
    const QString& path, PictureFault fault, const QString& libraryText, QSize size)
{
    const QString named = QuotedFileName(path);
    switch (fault) {
    case PictureFault::NotFound:
        return QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(named);
    case PictureFault::NoPermission:
    case PictureFault::Folder:
    case PictureFault::LinkLoop:
    case PictureFault::NotRegularFile:
    case PictureFault::Empty:
    case PictureFault::ReadError:
        return QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2.")
            .arg(named, PictureFaultReason(fault, libraryText));
    case PictureFault::UnknownFormat:
        return QStringLiteral("Das Format der Datei %1 ist unbekannt.").arg(named);
    case PictureFault::Unsupported:
        // The sentence already says that the picture is not supported, so only the detail is
        // added, not the text of the fault.
        return libraryText.trimmed().isEmpty()
            ? QStringLiteral("Das Bild %1 wird nicht unterstützt.").arg(named)
            : QStringLiteral("Das Bild %1 wird nicht unterstützt (%2).")
                  .arg(named, libraryText.trimmed());
    case PictureFault::TooLarge:
        return QStringLiteral("Das Bild %1 ist mit %2 x %3 Pixeln zu groß.")
            .arg(named)
            .arg(size.width())
            .arg(size.height());
    case PictureFault::OutOfMemory:
        // The default QSize() is -1 x -1 and not valid, which selects the sentence without pixel
        // numbers.
        return size.isValid()
            ? QStringLiteral("Zu wenig Arbeitsspeicher für das Bild %1 (%2 x "
                             "%3 Pixel).")
                  .arg(named)
                  .arg(size.width())
                  .arg(size.height())
            : QStringLiteral("Zu wenig Arbeitsspeicher für das Bild %1.").arg(named);
    // These share the closing sentence about a damaged file; Truncated without library text makes
    // it end in ": Datei endet vorzeitig."
    case PictureFault::None:
    case PictureFault::Truncated:
    case PictureFault::NoPicture:
    case PictureFault::DataDamaged:
    case PictureFault::TooManyScans:
        break;
    }
    return QStringLiteral("Die Datei %1 ist beschädigt oder kein lesbares Bild: %2.")
        .arg(named, PictureFaultReason(fault, libraryText));
}
