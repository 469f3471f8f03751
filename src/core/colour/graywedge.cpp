#include "core/colour/graywedge.h"

#include "core/colour/colorengine.h"
#include "core/pictures/picturereaders.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double kMarginMM = 5; // left and right of the wedge
constexpr double kStepMM = 10; // one step of the position
constexpr double kHeightMM = 9;

// Nearest integer, halves to even (the default rounding mode, which nothing changes); values
// beyond the 64-bit range (or not a number) give the smallest 64-bit value, which every check
// below refuses.
qint64 Round(double x)
{
    const double r = std::nearbyint(x);
    if (!(std::fabs(r) < 9.0e18))
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

} // namespace

GrayWedgeGeometry ComputeGrayWedgeGeometry(const PageGeometry& page, int dpi, int n)
{
    // In the order written: each product and sum as the formulas give it, then rounded.
    GrayWedgeGeometry w;
    w.Left = Round(page.DotsPerMMX * kMarginMM);
    w.Top = Round(n * page.DotsPerMMY * kStepMM);
    w.Width = Round(dpi / 25.4 * page.PrintWidthMM - 5);
    w.Height = Round(dpi / 25.4 * kHeightMM);
    w.Right = page.PageWidthPx - Round(page.DotsPerMMX * kMarginMM);
    w.Bottom = Round(page.DotsPerMMY * kHeightMM) + w.Top;
    return w;
}

QImage GrayWedgeBitmap(const ColorCorrection& correction, int width, int height)
{
    if (width < 1 || height < 1)
        return QImage();
    QImage bitmap(width, height, QImage::Format_BGR888);
    if (bitmap.isNull())
        return bitmap;
    std::vector<Pixel24> row(static_cast<std::size_t>(width), Pixel24 { 0, 0, 0 });
    // Columns 0 and Width - 1 stay black; between them the input level runs up to (W - 2) / W.
    for (int x = 1; x < width - 1; ++x) {
        const double level = double(x) / width;
        Pixel24& p = row[static_cast<std::size_t>(x)];
        p.Red = ClampToByte(EvaluateCurve(correction.Curves[0], level) * 255);
        p.Green = ClampToByte(EvaluateCurve(correction.Curves[1], level) * 255);
        p.Blue = ClampToByte(EvaluateCurve(correction.Curves[2], level) * 255);
    }
    const std::size_t rowBytes = sizeof(Pixel24) * row.size();
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.scanLine(y), row.data(), rowBytes);
    return bitmap;
}

QString GrayWedgeRefusal(const PageGeometry& page, int dpi, int n)
{
    if (page.DotsPerMMX <= 0 || page.DotsPerMMY <= 0)
        return QStringLiteral("Der Drucker meldet keine gültige Auflösung oder Papiergröße, "
                              "Abbruch");
    const GrayWedgeGeometry w = ComputeGrayWedgeGeometry(page, dpi, n);
    if (w.Width < 1 || w.Height < 1 || w.Width > kMaxPicturePixels / w.Height)
        return QStringLiteral("Graukeil mit %1 dpi nicht möglich, Abbruch").arg(dpi);
    // A wedge outside the printable area would leave the sheet empty and still count as printed.
    if (n < 0 || w.Top < 0 || w.Bottom > page.PageHeightPx || w.Right <= w.Left)
        return QStringLiteral("Graukeil passt bei %1 x 10 mm nicht mehr auf die Seite, Abbruch")
            .arg(n);
    return QString();
}
