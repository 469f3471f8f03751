#pragma once
// Holding our own picture readers against MagickCore in the tests: what MagickCore makes of a
// file, and where two pictures differ.
#include "core/pictures/readeroutcome.h"

#include <QImage>
#include <QString>

#include <string>

// The file at Path read through MagickCore with the coder Coder forced ("TGA").
ReaderOutcome ReadFileWithMagick(const QString& path, const char* coder);

// Where the two pictures first differ in 8-bit RGBA (their formats may differ), as "(x, y): ours
// AARRGGBB, MagickCore's AARRGGBB"; empty when they are the same.
std::string FirstPixelDifference(const QImage& ours, const QImage& theirs);
