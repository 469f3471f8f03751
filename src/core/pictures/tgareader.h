#pragma once
// Our own reader of Targa pictures, for the kinds of the format that cameras, scanners and
// painting programs write: colour-mapped (8-bit indices into 15/16/24/32-bit entries), grey
// (8 bits) and true colour (15/16, 24, 32 bits), plain or run-length compressed, rows stored
// from the top or the bottom and from either end. MagickCore reads the rest (interleaved rows,
// other depths); ours is faster and holds no second copy of the picture in 16 bits per channel.
// Sizes are checked against the file and kMaxPicturePixels before memory is taken. Opaque
// pictures come back as Format_BGR888, those with alpha as Format_ARGB32. Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

#include <optional>

// Reads the Targa file Data; nothing when it is a kind of Targa this reader leaves to
// MagickCore.
std::optional<ReaderOutcome> ReadTga(const QByteArray& data);
