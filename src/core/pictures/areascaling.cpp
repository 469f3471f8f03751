#include "core/pictures/areascaling.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace
{

// How much of each source pixel along one side falls into each new pixel, in units of
// 1/Wanted source pixel: new pixel D covers [D * Given, (D + 1) * Given), source pixel S covers
// [S * Wanted, (S + 1) * Wanted). Every new pixel's weights add up to Given.
struct Span {
    int first; // first source pixel covered
    std::vector<std::uint32_t> weights; // of First, First + 1, ...
};

std::vector<Span> Spans(int given, int wanted)
{
    std::vector<Span> spans(static_cast<std::size_t>(wanted));
    for (int d = 0; d < wanted; ++d) {
        const std::int64_t from = std::int64_t(d) * given, to = from + given;
        Span& span = spans[std::size_t(d)];
        span.first = int(from / wanted);
        for (std::int64_t s = span.first; s * wanted < to; ++s) {
            const std::int64_t start = std::max(from, s * wanted);
            const std::int64_t end = std::min(to, (s + 1) * wanted);
            span.weights.push_back(std::uint32_t(end - start));
        }
    }
    return spans;
}

} // namespace

QImage ShrinkByArea(const QImage& source, int width, int height)
{
    if (source.format() != QImage::Format_BGR888 || width < 1 || height < 1
        || source.width() < width || source.height() < height)
        return {};
    const int sw = source.width(), sh = source.height();
    QImage dest(width, height, QImage::Format_BGR888);
    if (dest.isNull())
        throw std::bad_alloc();
    const std::vector<Span> columns = Spans(sw, width), rows = Spans(sh, height);
    // Weighted sums of the columns within a new row: at most 255 * SourceHeight each, which
    // 32 bits hold for any height the readers admit.
    std::vector<std::uint32_t> columnSums(std::size_t(sw) * 3);
    const std::uint64_t area = std::uint64_t(sw) * std::uint64_t(sh);
    for (int y = 0; y < height; ++y) {
        const Span& row = rows[std::size_t(y)];
        std::fill(columnSums.begin(), columnSums.end(), 0);
        for (std::size_t j = 0; j < row.weights.size(); ++j) {
            const uchar* in = source.constScanLine(row.first + int(j));
            const std::uint32_t w = row.weights[j];
            for (std::size_t i = 0; i < columnSums.size(); ++i)
                columnSums[i] += w * in[i];
        }
        uchar* out = dest.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const Span& column = columns[std::size_t(x)];
            std::uint64_t sum[3] = { area / 2, area / 2, area / 2 }; // rounds to nearest
            for (std::size_t i = 0; i < column.weights.size(); ++i) {
                const std::uint32_t* c = &columnSums[3 * (std::size_t(column.first) + i)];
                const std::uint64_t w = column.weights[i];
                sum[0] += w * c[0];
                sum[1] += w * c[1];
                sum[2] += w * c[2];
            }
            for (int k = 0; k < 3; ++k)
                out[3 * x + k] = uchar(sum[k] / area);
        }
    }
    return dest;
}
