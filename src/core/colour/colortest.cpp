#include "core/colour/colortest.h"

#include "core/colour/colordialogdraw.h"
#include "core/colour/colorengine.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

int StepTestIndex(int index, bool next, int count)
{
    if (count < 1)
        return -1;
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
    const QRect inside = source.intersected(full.rect());
    if (inside.isEmpty())
        return crop;
    const QImage part = full.copy(inside).convertToFormat(QImage::Format_BGR888);
    QPainter painter(&crop);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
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
    if (marker.x() < 0 || marker.x() >= kSatMapWidth || marker.y() < 0
        || marker.y() >= kSatMapHeight)
        return std::nullopt;
    return marker;
}
