#pragma once
// Our own reader of Autodesk Animator CEL and PIC pictures: a 32-byte header (0x9119, width,
// height), a palette of 256 colours in 6 bits per channel, then one byte per pixel, top row
// first. The sizes are checked against the file and kMaxPicturePixels before memory is taken.
// Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

constexpr int kCelHeaderBytes = 32;
constexpr int kCelPaletteBytes = 768;

// Reads the CEL or PIC file Data.
ReaderOutcome ReadCel(const QByteArray& data);
