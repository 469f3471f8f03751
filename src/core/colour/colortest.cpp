/*
 * Scales, crops and measures pictures for two panels of fixed size; every function works from its
 * arguments and keeps no state. FitTestPicture makes the small view, and DisplayRatio turns its
 * width and the full width into the scale that SelectionSize and TestCrop both take, so frame and
 * crop agree only when given the same ratio. GraphMarkerFor works on a colour alone and needs no
 * picture.
 */
#include "core/colour/colortest.h"

#include "core/colour/colordialogdraw.h"
#include "core/colour/colorengine.h"
#include "core/pictures/fitting.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Every Factor x Factor block of a 24-bit picture averaged into one pixel (rounded); the last
// columns and rows that make no whole block are left out.
QImage BoxReduce(const QImage& source, int factor)
{
    const int width = source.width() / factor;
    const int height = source.height() / factor;
    QImage out(width, height, QImage::Format_BGR888);
    if (out.isNull())
        throw std::bad_alloc();
    // One row of blocks is summed at a time, three channels per output pixel. With the rounding
    // term added below, 32 bits are enough for factors up to 4100.
    std::vector<quint32> sums(std::size_t(width) * 3);
    const quint32 count = quint32(factor) * quint32(factor);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy) {
            // Fetched anew for each row because scan lines can end in padding bytes.
            const uchar* p = source.constScanLine(y * factor + dy);
            for (int x = 0; x < width; ++x) {
                quint32* sum = &sums[std::size_t(3) * x];
                for (int dx = 0; dx < factor; ++dx, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
        }
        uchar* line = out.scanLine(y);
        // Adding half the count rounds to nearest: the values 10, 10, 11 and 11 sum to 42, and (42
        // + 2) / 4 gives 11.
        for (std::size_t i = 0; i < sums.size(); ++i)
            line[i] = uchar((sums[i] + count / 2) / count);
    }
    return out;
}
} // namespace

QImage FitTestPicture(const QImage& full)
{
    QImage fit;
    int width = kTestPanelWidth;
    int height = kTestPanelHeight;
    QRect fitted;
    if (full.isNull()
        || !FitRect(fitted, width, height, full.width(), full.height(), kFitShrinkBox))
        return fit;
    // The smaller quotient keeps both sides at least twice the fitted size. A 6000 x 4000 photo
    // fitted to 290 x 193 gives min(10, 10) = 10 and is reduced to 600 x 400 first.
    const int factor = std::min(full.width() / (2 * width), full.height() / (2 * height));
    // Stretched to the size the whole photo fits to: the blocks may drop a few edge pixels.
    if (factor >= 2 && full.format() == QImage::Format_BGR888)
        ScalePicture(BoxReduce(full, factor), fit, width, height, kFitStretch);
    else
        ScalePicture(full, fit, kTestPanelWidth, kTestPanelHeight, kFitShrinkBox);
    return fit;
}

int StepTestIndex(int index, bool next, int count)
{
    if (count < 1)
        return -1;
    // Widened so that stepping past the largest int cannot overflow before the clamp.
    const long long stepped = static_cast<long long>(index) + (next ? 1 : -1);
    return int(std::clamp<long long>(stepped, 0, count - 1));
}

QString TestPictureLabel(const QString& path, int index)
{
    return QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName()).arg(index + 1);
}

double DisplayRatio(int fitWidth, int fullWidth)
{
    if (fitWidth <= 0 || fullWidth <= 0)
        return 1.0;
    return double(fitWidth) / double(fullWidth);
}

QSize SelectionSize(double displayRatio)
{
    if (!(displayRatio > 0))
        displayRatio = 1.0;
    // A ratio of 0.25 gives 72 x 80, as 72.5 rounds to the even 72.
    return { int(std::nearbyint(kTestPanelWidth * displayRatio)),
        int(std::nearbyint(kTestPanelHeight * displayRatio)) };
}

QImage TestCrop(const QImage& full, QPoint at, double displayRatio)
{
    if (!(displayRatio > 0))
        displayRatio = 1.0;
    QImage crop(kTestPanelWidth, kTestPanelHeight, QImage::Format_BGR888);
    crop.fill(Qt::black);
    // Far-off points (a ratio near 0) would overflow the integer corner.
    const double left = std::clamp(std::nearbyint(at.x() / displayRatio), -1e9, 1e9);
    const double top = std::clamp(std::nearbyint(at.y() / displayRatio), -1e9, 1e9);
    const QRect source(int(left), int(top), kTestPanelWidth, kTestPanelHeight);
    // Only this overlap is copied and converted, never the whole photo; for a null picture it is
    // empty and the crop stays black.
    const QRect inside = source.intersected(full.rect());
    if (inside.isEmpty())
        return crop;
    const QImage part = full.copy(inside).convertToFormat(QImage::Format_BGR888);
    QPainter painter(&crop);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The offset is not zero only when the corner lies left of or above the picture: a corner at x
    // -20 draws the part 20 pixels in.
    painter.drawImage(inside.topLeft() - source.topLeft(), part);
    return crop;
}

bool ProbeInside(const QImage& picture, QPoint at)
{
    return !picture.isNull() && picture.rect().contains(at);
}

std::optional<QPoint> GraphMarkerFor(quint32 rgb)
{
    Hsl hsl;
    RgbToHsl(rgb & 0xFFFFFFu, hsl);
    const QPoint marker(int(std::nearbyint(hsl.H * kSatMapWidth)),
        int(std::nearbyint((1.0 - hsl.L) * kSatMapHeight)));
    // Black has lightness 0 and lands on y 200, one past the last row, so it gets no marker.
    if (marker.x() < 0 || marker.x() >= kSatMapWidth || marker.y() < 0
        || marker.y() >= kSatMapHeight)
        return std::nullopt;
    return marker;
}
