#pragma once
// Our own reader of SGI (Iris RGB) pictures: verbatim and run-length, 8 or 16 bits per channel
// (16 come out in 8), grey, grey with alpha, RGB and RGBA. Other kinds (the obsolete colour-map
// kinds, other sample sizes, more channels) go to MagickCore as before. Ours is faster and holds
// no second copy of the picture in 16 bits per channel. Sizes, tables and runs are checked
// against the file and kMaxPicturePixels before memory is taken or data read. Sizes are in
// pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

#include <optional>

// Reads the SGI file Data; nothing when it is a kind of SGI this reader leaves to
// MagickCore.
std::optional<ReaderOutcome> ReadSgi(const QByteArray& data);
