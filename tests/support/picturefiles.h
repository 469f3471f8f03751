#pragma once
// Picture files made in the test, byte by byte or through Qt's writers: one of each readable
// kind, and damaged or hostile variants (cut off, garbled, absurd sizes, thousands of scans).
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

// Encodes Image in the format of the file extension Ext (every extension the readers know);
// formats Qt cannot write (TGA, GIF) are built by hand. A GIF is always 1 x 1 white.
QByteArray EncodePicture(const QImage& image, const QString& ext);
// A baseline (or progressive) JPEG of Image.
QByteArray JpegBytes(const QImage& image, int quality = 90, bool progressive = false);
// Uncompressed 24-bit TGA, top row first; WithFooter adds the TGA 2.0 footer.
QByteArray TgaBytes(const QImage& image, bool withFooter = true);
// Jpeg with an EXIF APP1 segment holding Orientation (1..8) right after SOI.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);
// Jpeg whose last scan is repeated until the file has Scans scans.
QByteArray WithRepeatedScans(const QByteArray& jpeg, int scans);
// Jpeg whose frame header claims Width x Height.
QByteArray WithJpegSize(const QByteArray& jpeg, int width, int height);
// A PNG chunk with correct length and CRC.
QByteArray PngChunk(const char type[4], const QByteArray& data);
// A PNG signature and IHDR claiming Width x Height (8-bit RGB).
QByteArray PngHeader(quint32 width, quint32 height);
// Image with four coloured quarters: red top-left, green top-right, blue bottom-left, white.
QImage Quarters(int width, int height);
