#pragma once
// Why a picture file could not be read, or read only in part: the kinds the readers tell apart
// and the one German text for each, used by every message that gives a reader's reason. The
// libraries' own words (English) may follow in brackets; the user reads the German reason first.
#include <QSize>
#include <QString>

enum class PictureFault {
    None,
    NotFound,
    NoPermission,
    Folder,
    LinkLoop,
    NotRegularFile, // a device, a pipe or a socket
    Empty,
    UnknownFormat,
    TooLarge, // more pixels than a photo has
    OutOfMemory,
    Truncated, // the file ends before the picture does
    NoPicture, // the file holds no picture of its format
    DataDamaged, // the picture data are wrong
    TooManyScans, // a progressive JPEG with far more scans than an encoder writes
    ReadError, // the system could not read the file
    Unsupported, // a valid picture of a kind the libraries here do not decode
};

// The German reason, e.g. "Datei endet vorzeitig".
QString PictureFaultText(PictureFault fault);
// The reason with the library's text in brackets when there is one.
QString PictureFaultReason(PictureFault fault, const QString& libraryText);
// The fault of a failed open(), stat() or read() (errno).
PictureFault FaultOfErrno(int error);
// The fault a libjpeg message stands for (its msg_code).
PictureFault FaultOfJpegMessage(int messageCode);
// For a JPEG libjpeg cannot read although it is valid, which kind it is, in the program's
// words ("JPEG mit mehr als 8 Bit je Farbwert"); empty for every other message.
QString JpegUnsupportedDetail(int messageCode);
// Whether Path can be offered to the readers: an existing file (links followed) whose extension
// is a picture extension. None when it can.
PictureFault PictureFileFault(const QString& path);
// The file name in quotes as messages show it: readable even when it is not UTF-8.
QString QuotedFileName(const QString& path);
// The German message naming Path for a file that could not be read at all. Size is the
// picture's size where it is known (too large, out of memory).
QString PictureErrorMessage(
    const QString& path, PictureFault fault, const QString& libraryText, QSize size = QSize());
