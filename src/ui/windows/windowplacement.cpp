#include "ui/windows/windowplacement.h"

#include "core/base/screenplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace
{
// A window not shown yet has no decoration: the title bar and borders the window manager will
// add are counted, so that the window does not end beyond the screen by that much.
constexpr int kTitleBarPx = 24;
constexpr int kBorderPx = 4;

// The screens' available areas, the primary screen's first.
std::vector<QRect> ScreenAreas()
{
    std::vector<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas.push_back(s->availableGeometry());
    return areas;
}
} // namespace

QRect WindowFrame(const QWidget& window)
{
    QRect frame = window.frameGeometry();
    if (frame.size() == window.size())
        frame.setSize(window.size() + QSize(2 * kBorderPx, kTitleBarPx + kBorderPx));
    return frame;
}

void KeepOnScreen(QWidget& window)
{
    const QRect frame = WindowFrame(window);
    const QSize extra = frame.size() - window.size();
    const QRect placed = FrameOnScreen(frame, window.minimumSize() + extra, ScreenAreas());
    if (placed.size() != frame.size())
        window.resize(placed.size() - extra);
    if (placed.topLeft() != frame.topLeft())
        window.move(placed.topLeft());
}

bool OnAnyScreen(const QWidget& window)
{
    const QRect frame = WindowFrame(window);
    for (const QRect& area : ScreenAreas())
        if (area.intersects(frame))
            return true;
    return false;
}

void PlaceBesideMain(QWidget& window, const QWidget& main, std::vector<QRect>& taken)
{
    const QRect mainFrame = WindowFrame(main);
    const std::vector<QRect> areas = ScreenAreas();
    if (areas.empty())
        return;
    // The screen the main window is mostly on.
    QRect area = areas.front();
    qint64 most = 0;
    for (const QRect& a : areas) {
        const QRect common = a.intersected(mainFrame);
        if (const qint64 overlap = qint64(common.width()) * common.height(); overlap > most) {
            area = a;
            most = overlap;
        }
    }
    const QRect frame = WindowFrame(window);
    window.move(PlaceBeside(mainFrame, frame.size(), area, taken));
    taken.push_back(WindowFrame(window));
}
