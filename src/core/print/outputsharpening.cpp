#include "core/print/outputsharpening.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

SharpenParameters SharpenFor(Sharpening strength, PaperSurface paper, double pixelsPerInch)
{
    SharpenParameters p;
    if (strength == Sharpening::Off || !(pixelsPerInch > 0))
        return p;
    p.Amount
        = kSharpenAmount[int(strength) - 1] * (paper == PaperSurface::Matte ? kMatteFactor : 1);
    // Beyond four pixels the picture is enlarged so much that its own pixels are what shows.
    p.SigmaPx = std::min(kSharpenSigmaMM * pixelsPerInch / 25.4, 4.0);
    return p;
}

namespace
{

constexpr int kKernelBits = 12;

// A Gaussian of Sigma in whole-number weights adding up to 1 << kKernelBits, from the middle out.
std::vector<int> Kernel(double sigma)
{
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> w(std::size_t(radius) + 1);
    double sum = 0;
    for (int i = 0; i <= radius; ++i) {
        w[std::size_t(i)] = std::exp(-0.5 * i * i / (sigma * sigma));
        sum += i == 0 ? w[0] : 2 * w[std::size_t(i)];
    }
    std::vector<int> k(w.size());
    int total = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        k[i] = int(std::lround(w[i] / sum * (1 << kKernelBits)));
        total += i == 0 ? k[i] : 2 * k[i];
    }
    k[0] += (1 << kKernelBits) - total; // a flat area stays exactly as it is
    return k;
}

// Blurs Values (Width x Height, one value per pixel) along rows or columns into Out; the edge
// pixel stands in for what lies beyond.
void Blur(const std::vector<std::uint16_t>& values, int width, int height,
    const std::vector<int>& kernel, bool alongRows, std::vector<std::uint16_t>& out)
{
    const int radius = int(kernel.size()) - 1;
    const int length = alongRows ? width : height, lines = alongRows ? height : width;
    const std::size_t step = alongRows ? 1 : std::size_t(width);
    for (int line = 0; line < lines; ++line) {
        const std::size_t base
            = alongRows ? std::size_t(line) * std::size_t(width) : std::size_t(line);
        for (int i = 0; i < length; ++i) {
            std::int64_t sum = std::int64_t(kernel[0]) * values[base + std::size_t(i) * step];
            for (int d = 1; d <= radius; ++d) {
                const int a = std::max(i - d, 0), b = std::min(i + d, length - 1);
                sum += std::int64_t(kernel[std::size_t(d)])
                    * (values[base + std::size_t(a) * step] + values[base + std::size_t(b) * step]);
            }
            out[base + std::size_t(i) * step]
                = std::uint16_t((sum + (1 << (kKernelBits - 1))) >> kKernelBits);
        }
    }
}

} // namespace

void SharpenBitmap(QImage& bitmap, const SharpenParameters& parameters)
{
    if (!(parameters.Amount > 0) || parameters.SigmaPx < 0.25
        || bitmap.format() != QImage::Format_BGR888 || bitmap.isNull())
        return;
    const int w = bitmap.width(), h = bitmap.height();
    const std::size_t n = std::size_t(w) * std::size_t(h);
    // Brightness with 4 bits below the level, so the blur does not round small differences away.
    std::vector<std::uint16_t> light(n), across(n), blurred(n);
    for (int y = 0; y < h; ++y) {
        const uchar* p = bitmap.constScanLine(y);
        std::uint16_t* l = &light[std::size_t(y) * std::size_t(w)];
        for (int x = 0; x < w; ++x, p += 3)
            l[x] = std::uint16_t((29 * p[0] + 150 * p[1] + 77 * p[2] + 8) >> 4); // B, G, R
    }
    const std::vector<int> kernel = Kernel(parameters.SigmaPx);
    Blur(light, w, h, kernel, true, across);
    Blur(across, w, h, kernel, false, blurred);
    const int amount = int(std::lround(parameters.Amount * 256));
    constexpr int threshold = kSharpenThreshold << 4;
    for (int y = 0; y < h; ++y) {
        uchar* p = bitmap.scanLine(y);
        const std::size_t row = std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x, p += 3) {
            const int difference
                = int(light[row + std::size_t(x)]) - int(blurred[row + std::size_t(x)]);
            if (std::abs(difference) <= threshold)
                continue;
            // Levels to add, rounded to nearest: difference has 4 bits, amount 8 bits below 1.
            const int add = (difference * amount + (difference < 0 ? -2048 : 2048)) / 4096;
            for (int c = 0; c < 3; ++c)
                p[c] = uchar(std::clamp(p[c] + add, 0, 255));
        }
    }
}
