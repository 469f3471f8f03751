#pragma once
// HEIC/HEIF pictures of phones and AVIF pictures through libheif. libheif turns the picture as
// its container says (rotation, mirroring, crop), so no EXIF orientation is applied on top. The
// size the header claims is checked before decoding, the decoded size again afterwards (the two
// may differ). Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>
#include <QSize>

enum class HeifKind { Hevc, Av1 };

// True when libheif on this system decodes that kind.
bool HeifDecoderAvailable(HeifKind kind);

// Reads the primary picture of the HEIF or AVIF file Data. With MinSize (a thumbnail's), the
// smallest thumbnail stored in the file that covers MinSize is read instead when there is one;
// the full size is still the primary picture's.
ReaderOutcome ReadHeif(const QByteArray& data, QSize minSize = QSize());
