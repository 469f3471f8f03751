#pragma once
// Which reader a picture file goes to. The file's first bytes decide wherever the format has a
// signature, so that a PNG named ".tga" is still read as a PNG and no library ever guesses from
// the name; the extension decides only for formats without one (TGA, RLA, Dr. Halo CUT, ICO).
// Camera raw files are TIFF or ISO containers whose first picture is a small preview, so their
// extensions win over those two signatures.
#include <QByteArray>
#include <QString>

// Bytes of a file's start that ContentFormat looks at.
constexpr int kSignatureBytes = 32;

// The format Head (the file's first bytes) declares, as the key of its reader: "jpeg", "png",
// "gif", "tiff", "webp", "bmp", "ppm", "PSD", "SGI", "PCX", "cel", "heif", "eps"; empty for none.
QByteArray ContentFormat(const QByteArray& head);

// True when Suffix (lower case, no dot) names a camera raw file.
bool IsRawExtension(const QString& suffix);

// True when a file with the content format Format and extension Suffix goes to the raw reader:
// a raw extension on a TIFF or ISO container (or on no known signature at all).
bool GoesToRawReader(const QByteArray& format, const QString& suffix);
