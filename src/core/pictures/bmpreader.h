#pragma once
// Our own reader of Windows bitmaps, for the kinds painting programs, scanners and Windows itself
// write: 1, 2, 4 and 8 bits through a colour table, 8 and 4 bits run-length encoded (with their
// delta and end codes), 16 and 32 bits through bit fields (5-5-5 and 5-6-5, 8-8-8-8, 10-10-10,
// 11-11-10, with or without alpha) and 24 bits, rows stored from the bottom or the top, under the
// headers of OS/2 1.x and Windows 3 to 5. MagickCore reads the rest (OS/2 2.x headers, embedded
// JPEG or PNG, 64 bits). Every pixel of the result is defined: pixels the run-length data skips
// or never reaches take the table's first colour, as MagickCore gives them, and rows the file
// does not hold are white; both are reported. Sizes are checked against the file and
// kMaxPicturePixels before memory is taken. Opaque pictures come back as Format_BGR888, those
// with alpha as Format_ARGB32. Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

#include <optional>

// Reads the bitmap file Data: "BM" and its file header, or (a DIB as the clipboard keeps it) the
// information header alone with the colour table and pixels right behind it. Nothing when it is
// a kind of bitmap this reader leaves to MagickCore.
std::optional<ReaderOutcome> ReadBmp(const QByteArray& data);
