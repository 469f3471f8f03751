#pragma once
// Pictures read through ImageMagick's MagickCore: Targa, PCX, SGI, Photoshop, Dr. Halo CUT, the
// TIFF kinds Qt does not read, the rare bitmaps, and WMF drawings.
// The coder is always named by the caller (chosen by signature or extension) and the file is
// handed over open, so MagickCore never guesses a format or opens a file name of its own
// ("[1]", "*", "msl:" mean something to it). Only the first frame is read (the composite of a
// Photoshop file). Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

// True when this MagickCore has a coder of that name ("PSD", "TGA", "PCX", "SGI", "CUT").
bool MagickCoderAvailable(const char* coder);

// Reads the open file Fd (from its start; left open) with Coder. The size is checked against the
// limits (kMaxPicturePixels and 65535 pixels a side, lower where the system's ImageMagick policy
// says so) before any pixel is decoded. A picture MagickCore returns together with an error (a
// cut-off file) comes back Ok with a reason. With MinSize (a thumbnail's) the picture comes back
// reduced by a whole factor, still covering MinSize; the full size is the picture's. Dpi: the
// resolution a drawing (WMF) is drawn at; 0 for the coder's own.
ReaderOutcome ReadWithMagick(int fd, const char* coder, QSize minSize = QSize(), int dpi = 0);
