#include "ui/windows/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{
// Height of the strip along a window's top that must lie on a screen to grab it by.
constexpr int kTitleBarPx = 24;
} // namespace

void KeepOnScreen(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect titleBar(frame.left(), frame.top(), frame.width(), kTitleBarPx);
    QScreen* screen = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(titleBar))
            screen = s;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect area = (screen ? screen : primary)->availableGeometry();
    // The decoration's share of the frame, so that the whole frame fits the area.
    const int extraW = frame.width() - window.width();
    const int extraH = frame.height() - window.height();
    const int w = std::min(window.width(), area.width() - extraW);
    const int h = std::min(window.height(), area.height() - extraH);
    if (w != window.width() || h != window.height())
        window.resize(std::max(w, 1), std::max(h, 1));
    if (!screen)
        window.move(area.topLeft());
}
