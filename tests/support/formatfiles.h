#pragma once
// Picture files of the formats beyond Qt's, made in the test: own few-line writers for Targa
// (both row orders, run-length compressed or not, with or without footer), PCX, SGI, RLA, Dr. Halo
// CUT, Autodesk CEL, Photoshop and EPS, libheif for HEIC and AVIF, libtiff for a DNG.
#include <QByteArray>
#include <QImage>
#include <QString>

struct TgaOptions {
    bool bottomUp = false;
    bool runLength = false;
    bool footer = true;
    bool rightToLeft = false; // each row stored from its right end
};
QByteArray TgaBytesWith(const QImage& image, TgaOptions options);
QByteArray PcxBytes(const QImage& image);
QByteArray SgiBytes(const QImage& image);
// RLA with the active window Width x Height claimed in the header (the image's own size when 0).
QByteArray RlaBytes(const QImage& image, int claimWidth = 0, int claimHeight = 0);
// Dr. Halo CUT of the image's grey values (a CUT without its palette file is grey).
QByteArray CutBytes(const QImage& image);
// Autodesk CEL of an image of at most 256 colours; the header may claim another size.
QByteArray CelBytes(const QImage& image, int claimWidth = 0, int claimHeight = 0);
QByteArray PsdBytes(const QImage& image, int claimWidth = 0, int claimHeight = 0);
// EPS filling its four quarters in Quarters' colours; its box is Width x Height points.
QByteArray EpsQuarters(double widthPt, double heightPt);
QByteArray HeifBytes(const QImage& image, bool av1);
// A HEIF file with Thumbnail stored as the thumbnail of Image, reduced to fit ThumbnailSide
// pixels (a different picture from Image, so that a test sees which of the two was read);
// ThumbnailSide 0: no thumbnail. Keep the pictures small: HEVC encoding through libheif 1.15
// crashed in the test for a 600 x 400 picture with a 240 x 160 thumbnail.
QByteArray HeifBytesWithThumbnail(
    const QImage& image, bool av1, const QImage& thumbnail, int thumbnailSide);
// A lossless HEVC HEIF of Image with the ICC profile Icc (none when empty). (libheif 1.15 writes
// no colour information of primaries and curve, so the tests cannot make such a file.)
QByteArray HeifBytesWithColours(const QImage& image, const QByteArray& icc);
// A linear (already demosaiced) DNG, 8 bits per sample.
QByteArray DngBytes(const QImage& image);

// A BMP of at most 256 colours, run-length compressed (RLE8).
QByteArray BmpRle8Bytes(const QImage& image);
// A black-and-white TIFF in fax (CCITT G3) compression.
QByteArray FaxTiffBytes(const QImage& image);

// The file of extension Ext for the formats above; empty for any other extension.
QByteArray EncodeOtherFormat(const QImage& image, const QString& ext);
