#pragma once
// Looks into PDF files the way a reader of them would, through poppler-utils: the page size, the
// pictures embedded (pixel size, encoding) and the page rendered at a known resolution.
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

struct PdfImageInfo {
    int page = 0;
    int width = 0;
    int height = 0;
    QString color; // "rgb", "gray", ...
    int bitsPerComponent = 0;
    QString encoding; // "image" (lossless Flate), "jpeg", ...
};

// Runs Program with Args (at most 60 s); its standard output, or a null string on failure.
QString RunTool(const QString& program, const QStringList& args);
int PdfPageCount(const QString& pdf);
QSizeF PdfPageSizePt(const QString& pdf); // of the first page
QList<PdfImageInfo> PdfImages(const QString& pdf);
// The first embedded picture, decoded losslessly (pdfimages -png).
QImage ExtractFirstPdfImage(const QString& pdf, const QString& workDir);
// The part Crop (in pixels at Dpi) of page 1, rendered at Dpi.
QImage RenderPdfPage(const QString& pdf, int dpi, const QRect& crop, const QString& workDir);
// Bounding box of the pixels of Image within Tolerance of Colour in every channel; empty if none.
QRect BoundsOfColor(const QImage& image, const QColor& color, int tolerance);
