/*
 * Fills 24-bit pictures by formula or from a seeded generator, and compares two pictures byte by
 * byte. HueWheel sets colours pixel by pixel; the other generators write whole rows through
 * scanLine, blue byte first. SameImage brings both pictures to one layout before it compares them.
 */
#include "support/testpictures.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

QImage GreyRamp(int width, int height)
{
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Width 5 gives 0, 63, 127, 191, 255. A single column is black, which also avoids
            // dividing by zero.
            uchar v = width > 1 ? uchar(x * 255 / (width - 1)) : 0;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return img;
}

QImage HueWheel(int width, int height)
{
    // Hue ends at 359, the highest value fromHsl takes. Lightness stays below 255, so the last row
    // is not plain white: height 4 gives 51, 102, 153, 204.
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixelColor(x, y,
                QColor::fromHsl(
                    x * 359 / std::max(1, width - 1), 255, (y + 1) * 255 / (height + 1)));
    return img;
}

QImage PhotoLike(int width, int height, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            double fx = double(x) / width, fy = double(y) / height;
            int r = int(120 + 100 * std::sin(6.3 * fx) * fy) + noise(rng);
            int g = int(90 + 80 * fy + 40 * std::cos(9.0 * fx * fy)) + noise(rng);
            int b = int(60 + 150 * (1 - fy) * fx) + noise(rng);
            row[3 * x] = uchar(std::clamp(b, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(g, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(r, 0, 255));
        }
    }
    return img;
}

QImage RandomPicture(int width, int height, std::uint32_t seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every
    // platform.
    std::mt19937 rng(seed);
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = uchar(rng() & 0xff);
    }
    return img;
}

bool SameImage(const QImage& actual, const QImage& expected, int tolerance, const QString& name)
{
    bool same = actual.size() == expected.size();
    if (same) {
        QImage a = actual.convertToFormat(QImage::Format_BGR888);
        QImage e = expected.convertToFormat(QImage::Format_BGR888);
        // The break below leaves just the inner loop; testing same here ends the outer one.
        // Padding behind 3 * width bytes is not compared.
        for (int y = 0; same && y < a.height(); ++y) {
            const uchar* ra = a.constScanLine(y);
            const uchar* re = e.constScanLine(y);
            for (int i = 0; i < 3 * a.width(); ++i)
                if (std::abs(int(ra[i]) - int(re[i])) > tolerance) {
                    same = false;
                    break;
                }
        }
    }
    if (!same) {
        actual.save(name + QStringLiteral("-actual.png"));
        expected.save(name + QStringLiteral("-expected.png"));
    }
    return same;
}
