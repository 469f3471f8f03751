#pragma once
// Photo-like content for the benchmarks: smooth light and colour with grain, so that the
// entropy-coded data is about as dense as a camera's (a few MB per file at quality 90). The
// load, sharp-preview and colour benchmarks share it, and with it their files.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <cmath>

inline QImage BenchPhoto(int width, int height, quint32 seed)
{
    QImage img(width, height, QImage::Format_BGR888);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 27) - 16;
            const double wave = std::sin(12 * fx + 7 * fy + seed) * 40;
            row[3 * x] = uchar(std::clamp(int(70 + 120 * (1 - fy) * fx + wave) + grain, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(int(100 + 80 * fy - wave / 2) + grain, 0, 255));
            row[3 * x + 2]
                = uchar(std::clamp(int(140 + 90 * std::cos(5 * fx * fy)) + grain, 0, 255));
        }
    }
    return img;
}

// Photo Index of the shared set in Folder ("fotoNN.jpg", 4000 x 3000, quality 90), written only
// when it is not there yet; its path.
inline QString BenchPhotoFile(const QString& folder, int index)
{
    const QString path
        = QDir(folder).filePath(QStringLiteral("foto%1.jpg").arg(index, 2, 10, QLatin1Char('0')));
    if (!QFileInfo::exists(path)) {
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        if (!writer.write(BenchPhoto(4000, 3000, quint32(index))))
            qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}
