#pragma once
// Which reader a TIFF file goes to. Qt's TIFF reader reads the common kinds (8-bit grey, colour
// table and RGB, black and white) but reads others wrongly without saying so: planar 16-bit RGB
// comes out as garbage that differs from run to run, alpha is dropped, and 12- or 32-bit grey,
// some compressions and tiled planar files are refused. Those go to MagickCore, which reads every
// kind libtiff reads. The first directory's tags decide, read from the open file.
#include <QByteArray>
#include <QtGlobal>

// True when the TIFF file Data (its first directory at least; a whole file works too) is a kind
// Qt reads whole: 1 or 8 bits per sample, grey, colour table or RGB without extra samples, in
// strips, unsigned, stored without JPEG compression. False for any other kind and for a file
// whose first directory cannot be read.
bool TiffIsPlainKind(const QByteArray& data);

// The same for the open file Fd of Size bytes, reading no more than the first directory.
bool TiffFileIsPlainKind(int fd, qint64 size);
