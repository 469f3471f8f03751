#include "core/pictures/lanczos.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

namespace
{

constexpr int kLobes = 3;
constexpr int kWeightBits = 14; // the weights of one new pixel add up to 1 << 14
// Horizontally filtered values keep 6 bits below the level: 255 * 64 with the filter's
// overshoot (at most about 1.3) stays within 16 bits.
constexpr int kMiddleBits = 6;

double Lanczos(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1;
    if (x >= kLobes)
        return 0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The source pixels that make up each new pixel along one side, and their weights.
struct Taps {
    int count = 0; // weights per new pixel (the widest; unused ones are 0)
    std::vector<int> first; // first source pixel of each new pixel
    std::vector<std::int16_t> weights; // count per new pixel
};

Taps TapsFor(int given, int wanted)
{
    const double scale = double(given) / wanted;
    // Shrinking widens the filter to the new pixel's footprint; growing keeps it at one pixel.
    const double width = std::max(scale, 1.0);
    const double reach = kLobes * width;
    Taps taps;
    taps.count = std::min(given, int(std::ceil(2 * reach)) + 1);
    taps.first.resize(std::size_t(wanted));
    taps.weights.assign(std::size_t(wanted) * std::size_t(taps.count), 0);
    std::vector<double> w(std::size_t(taps.count));
    for (int d = 0; d < wanted; ++d) {
        const double centre = (d + 0.5) * scale - 0.5; // in source pixels
        int first = int(std::ceil(centre - reach));
        int last = int(std::floor(centre + reach));
        first = std::max(first, 0);
        last = std::min(last, given - 1);
        if (last - first + 1 > taps.count)
            last = first + taps.count - 1;
        // Near the edges the filter is cut and what is left weighs the whole.
        double sum = 0;
        for (int s = first; s <= last; ++s)
            sum += w[std::size_t(s - first)] = Lanczos((s - centre) / width);
        if (!(sum > 1e-6)) { // only a zero of the filter left: the nearest pixel alone
            std::fill(w.begin(), w.end(), 0.0);
            const int nearest = std::clamp(int(std::lround(centre)), first, last);
            sum = w[std::size_t(nearest - first)] = 1;
        }
        std::int16_t* out = &taps.weights[std::size_t(d) * std::size_t(taps.count)];
        int total = 0, biggest = 0;
        for (int s = first; s <= last; ++s) {
            const int i = s - first;
            out[i] = std::int16_t(std::lround(w[std::size_t(i)] / sum * (1 << kWeightBits)));
            total += out[i];
            if (out[i] > out[biggest])
                biggest = i;
        }
        // Rounding must not make a flat area brighter or darker: the weights add up exactly.
        out[biggest] = std::int16_t(out[biggest] + (1 << kWeightBits) - total);
        taps.first[std::size_t(d)] = first;
    }
    return taps;
}

// One source row filtered across into Out (Width * 3 values with kMiddleBits below the level).
void FilterRow(const uchar* in, int given, const Taps& columns, int width, std::int16_t* out)
{
    constexpr int shift = kWeightBits - kMiddleBits;
    for (int x = 0; x < width; ++x) {
        const int first = columns.first[std::size_t(x)];
        const uchar* p = in + 3 * first;
        const std::int16_t* w = &columns.weights[std::size_t(x) * std::size_t(columns.count)];
        const int count = std::min(columns.count, given - first); // the filter cut at the edge
        std::int32_t b = 0, g = 0, r = 0;
        for (int t = 0; t < count; ++t, p += 3) {
            b += w[t] * p[0];
            g += w[t] * p[1];
            r += w[t] * p[2];
        }
        const std::int32_t half = 1 << (shift - 1);
        out[3 * x] = std::int16_t((b + half) >> shift);
        out[3 * x + 1] = std::int16_t((g + half) >> shift);
        out[3 * x + 2] = std::int16_t((r + half) >> shift);
    }
}

} // namespace

QImage ResizeLanczos(const QImage& source, int width, int height)
{
    if (source.format() != QImage::Format_BGR888 || source.isNull() || width < 1 || height < 1)
        return {};
    QImage dest(width, height, QImage::Format_BGR888);
    if (dest.isNull())
        throw std::bad_alloc();
    const Taps columns = TapsFor(source.width(), width);
    const Taps rows = TapsFor(source.height(), height);
    const std::size_t values = std::size_t(width) * 3;
    // A ring of filtered source rows: each new row needs Rows.count consecutive ones, and the
    // first of them never moves up, so every source row is filtered once.
    const int ring = rows.count;
    std::vector<std::int16_t> filtered(values * std::size_t(ring));
    std::vector<int> held(std::size_t(ring), -1); // the source row each slot holds
    std::vector<std::int32_t> sums(values);
    constexpr int shift = kWeightBits + kMiddleBits;
    for (int y = 0; y < height; ++y) {
        const int first = rows.first[std::size_t(y)];
        const std::int16_t* w = &rows.weights[std::size_t(y) * std::size_t(rows.count)];
        std::fill(sums.begin(), sums.end(), std::int32_t(1) << (shift - 1));
        for (int t = 0; t < rows.count; ++t) {
            if (w[t] == 0)
                continue;
            const int s = first + t;
            const std::size_t slot = std::size_t(s % ring);
            std::int16_t* row = &filtered[slot * values];
            if (held[slot] != s) {
                FilterRow(source.constScanLine(s), source.width(), columns, width, row);
                held[slot] = s;
            }
            const std::int32_t wt = w[t];
            for (std::size_t i = 0; i < values; ++i)
                sums[i] += wt * row[i];
        }
        uchar* out = dest.scanLine(y);
        for (std::size_t i = 0; i < values; ++i)
            out[i] = uchar(std::clamp(sums[i] >> shift, 0, 255));
    }
    return dest;
}
