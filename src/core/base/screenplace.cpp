#include "core/base/screenplace.h"

#include <algorithm>
#include <optional>

namespace
{
// Between a window and its neighbours: enough that the borders do not touch.
constexpr int kGap = 8;

qint64 OverlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// Start moved into [low, high - length], the low end winning where the range is too short.
int Clamped(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

// The first top at or below Top where a frame of Size at Left overlaps none of Taken and ends
// on Area; none when it would run off the area's bottom.
std::optional<int> FreeTop(
    int left, int top, QSize size, const QRect& area, std::span<const QRect> taken)
{
    for (;;) {
        if (top + size.height() > area.bottom() + 1)
            return std::nullopt;
        const QRect candidate(QPoint(left, top), size);
        int below = top;
        for (const QRect& t : taken)
            if (t.intersects(candidate))
                below = std::max(below, t.bottom() + 1 + kGap);
        if (below == top)
            return top;
        top = below;
    }
}
} // namespace

QRect FrameOnScreen(const QRect& frame, QSize minSize, std::span<const QRect> areas)
{
    if (areas.empty())
        return frame;
    const QRect* best = &areas.front();
    qint64 bestOverlap = 0;
    for (const QRect& area : areas)
        if (const qint64 overlap = OverlapArea(frame, area); overlap > bestOverlap) {
            best = &area;
            bestOverlap = overlap;
        }
    const QRect& area = *best;
    const int width = std::max(std::min(frame.width(), area.width()), minSize.width());
    const int height = std::max(std::min(frame.height(), area.height()), minSize.height());
    const int left = Clamped(frame.left(), width, area.left(), area.right() + 1);
    const int top = Clamped(frame.top(), height, area.top(), area.bottom() + 1);
    return { left, top, width, height };
}

QPoint PlaceBeside(const QRect& main, QSize size, const QRect& area, std::span<const QRect> taken)
{
    const int top = Clamped(main.top(), size.height(), area.top(), area.bottom() + 1);
    const int right = main.right() + 1 + kGap;
    const int left = main.left() - kGap - size.width();
    for (const int x : { right, left }) {
        if (x < area.left() || x + size.width() > area.right() + 1)
            continue;
        if (const std::optional<int> y = FreeTop(x, top, size, area, taken))
            return { x, *y };
    }
    // No room beside: the side with more of it, at the area's edge.
    const int roomRight = area.right() - main.right();
    const int roomLeft = main.left() - area.left();
    const int x = roomRight >= roomLeft
        ? Clamped(area.right() + 1 - size.width(), size.width(), area.left(), area.right() + 1)
        : area.left();
    return { x, FreeTop(x, top, size, area, taken).value_or(top) };
}
