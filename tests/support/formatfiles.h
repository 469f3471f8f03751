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
// A linear (already demosaiced) DNG, 8 bits per sample.
QByteArray DngBytes(const QImage& image);

// A BMP of at most 256 colours, run-length compressed (RLE8).
QByteArray BmpRle8Bytes(const QImage& image);
// A black-and-white TIFF in fax (CCITT G3) compression.
QByteArray FaxTiffBytes(const QImage& image);

// The file of extension Ext for the formats above; empty for any other extension.
QByteArray EncodeOtherFormat(const QImage& image, const QString& ext);
