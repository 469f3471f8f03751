#pragma once
// Camera raw files (DNG, CR2, CR3, NEF, ARW, ORF, RW2, RAF, PEF) through libraw. A thumbnail
// comes from the preview the camera embedded (a JPEG, read in a few milliseconds); the print from
// the camera's full-size JPEG when there is one, else from the full raw decode. The raw size is
// checked before anything is unpacked. Sizes are in pixels, upright.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>
#include <QSize>

// Reads the raw file Data. With MinSize valid the picture may come back smaller, but at least
// MinSize on both sides where the file allows.
ReaderOutcome ReadRaw(const QByteArray& data, QSize minSize);
