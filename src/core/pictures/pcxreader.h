#pragma once
// Our own reader of PCX pictures, for the kinds of the format painting programs, scanners and
// converters write: black and white (1 bit), 16 colours (1 bit in 4 planes, or 4 bits), 256
// colours or grey (8 bits), RGB and RGBA (8 bits in 3 or 4 planes), run-length encoded or not.
// MagickCore reads the rest; ours is faster and holds no second copy of the picture in 16 bits
// per channel. Sizes are checked against the file and kMaxPicturePixels before memory is taken.
// Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

#include <optional>

// Reads the PCX file Data; nothing when it is a kind of PCX this reader leaves to MagickCore
// (2 bits per pixel, other plane counts, rows shorter than the width, no ZSoft mark). A file
// cut off after at least one row loads with the missing rows black and a reason.
std::optional<ReaderOutcome> ReadPcx(const QByteArray& data);
