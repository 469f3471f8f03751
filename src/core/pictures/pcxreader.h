#pragma once
// Our own reader of PCX pictures, for the kinds of the format that cameras, scanners and
// painting programs write. MagickCore reads the rest; ours is faster and holds no second copy of
// the picture in 16 bits per channel. Sizes are checked against the file and kMaxPicturePixels
// before memory is taken. Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

#include <optional>

// Reads the PCX file Data; nothing when it is a kind of PCX this reader leaves to
// MagickCore.
std::optional<ReaderOutcome> ReadPcx(const QByteArray& data);
