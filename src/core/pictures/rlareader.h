#pragma once
// Our own reader of Wavefront/Alias RLA (and RPF) pictures, run-length compressed, 8 bits per
// channel: grey or RGB, with an optional matte that becomes transparency. Every size, offset and
// run is checked against the file and against kMaxPicturePixels before memory is taken, so a
// header claiming a huge picture is refused at once. Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

// The fixed header in front of the row offset table.
constexpr int kRlaHeaderBytes = 740;

// Reads the RLA file Data. Rows that are missing or damaged stay black and make the outcome
// carry a reason.
ReaderOutcome ReadRla(const QByteArray& data);
