#pragma once
// What each of the picture readers besides libjpeg and Qt hands back to ReadPicture: the picture,
// or why there is none. ReadPicture turns it into the one German message of its kind, so every
// reader is reported the same way. Sizes are in pixels, upright.
#include "core/colourspace/iccprofiles.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <utility>

struct ReaderOutcome {
    // Unsupported: a valid picture of a kind the library cannot decode here (Reason says which).
    enum class Status { Ok, Failed, TooLarge, OutOfMemory, Unsupported };
    Status status = Status::Failed;
    QImage image; // any format; ReadPicture makes it 24-bit on white
    QSize fullSize; // the picture's full size; for TooLarge the size the file claims
    QString reason; // Failed: why (the reader's words); Ok: not empty when the file is damaged
    qint64 pixelLimit = 0; // TooLarge: the limit in force when lower than kMaxPicturePixels
    int sideLimit = 0; // TooLarge: the largest side admitted, when the reader has such a limit
    DeclaredColours colours; // Ok: what the file says about its colours
};

// The picture read, at its full size; Reason not empty when the file is damaged.
inline ReaderOutcome LoadedOutcome(QImage image, const QString& reason = {})
{
    ReaderOutcome r;
    r.status = ReaderOutcome::Status::Ok;
    r.fullSize = image.size();
    r.image = std::move(image);
    r.reason = reason;
    return r;
}

inline ReaderOutcome FailedOutcome(const QString& reason)
{
    ReaderOutcome r;
    r.reason = reason;
    return r;
}

inline ReaderOutcome TooLargeOutcome(QSize claimed)
{
    ReaderOutcome r;
    r.status = ReaderOutcome::Status::TooLarge;
    r.fullSize = claimed;
    return r;
}

// A valid picture of a kind that cannot be decoded here; Reason names it.
inline ReaderOutcome UnsupportedOutcome(const QString& reason)
{
    ReaderOutcome r;
    r.status = ReaderOutcome::Status::Unsupported;
    r.reason = reason;
    return r;
}

// The picture of Size could not be given its memory.
inline ReaderOutcome OutOfMemoryOutcome(QSize size)
{
    ReaderOutcome r;
    r.status = ReaderOutcome::Status::OutOfMemory;
    r.fullSize = size;
    return r;
}

// The warning of a picture that loads with rows missing or damaged, of the reader Format ("TGA").
inline QString MissingRowsReason(const char* format, int missing, int total)
{
    return QStringLiteral("%1: %2 von %3 Zeilen fehlen oder sind beschädigt")
        .arg(QLatin1String(format))
        .arg(missing)
        .arg(total);
}
