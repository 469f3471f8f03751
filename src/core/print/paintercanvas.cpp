/*
 * Keeps pen, brush, font and position in its own members and draws with them on a QPainter that
 * may be inactive. The setters store their values even then, and ApplyState later hands pen and
 * font to the painter once it is active. Text is measured with the metrics device rather than the
 * painter, so TextExtent works without an open page and agrees with the box TextOut fills.
 */
#include "core/print/paintercanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
QFontMetrics Metrics(const QFont& font, QPaintDevice* device)
{
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}
} // namespace

PainterCanvas::PainterCanvas(QPainter* painter, QPaintDevice* metrics)
    : m_painter(painter)
    , m_metrics(metrics)
{
}

int PainterCanvas::DeviceCaps(DeviceCap) const
{
    return 0;
}

bool PainterCanvas::BeginDoc(QString* error)
{
    if (error)
        *error = QStringLiteral("Keine Druckausgabe gewählt.");
    return false;
}

bool PainterCanvas::Drawing() const
{
    return m_painter && m_painter->isActive();
}

void PainterCanvas::ApplyState()
{
    // QPainter starts with its default pen and font on every begin, so what was set earlier must
    // be put on it again.
    if (!Drawing())
        return;
    m_painter->setPen(QPen(m_penColor, 1));
    ApplyFont();
}

void PainterCanvas::ApplyFont()
{
    if (Drawing())
        m_painter->setFont(m_font);
}

void PainterCanvas::SetPen(const QColor& color)
{
    m_penColor = color;
    if (Drawing())
        m_painter->setPen(QPen(color, 1));
}

void PainterCanvas::SetBrush(const QColor& color, bool solid)
{
    // Nothing goes to the painter here: Rectangle and TextOut fill with this colour themselves,
    // and only while it is solid.
    m_brushColor = color;
    m_brushSolid = solid;
}

void PainterCanvas::SetFontHeight(int heightPx, const QColor& color)
{
    m_fontColor = color;
    if (heightPx <= 0)
        return;
    // The height names the whole text cell; Qt's pixel size is the em, a little smaller.
    m_font.setPixelSize(heightPx);
    // Measured at the first guess, then scaled: for a height of 100 whose cell measures 117, the
    // em becomes 100 * 100 / 117, rounded to 85.
    const int cell = Metrics(m_font, m_metrics).height();
    if (cell > 0 && cell != heightPx)
        m_font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(double(heightPx) * heightPx / cell))));
    ApplyFont();
}

void PainterCanvas::SetFontPointSize(int points)
{
    if (points <= 0)
        return;
    m_font.setPointSize(points);
    ApplyFont();
}

void PainterCanvas::MoveTo(int x, int y)
{
    m_position = QPoint(x, y);
}

void PainterCanvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    if (Drawing())
        m_painter->drawLine(m_position, to);
    // The position moves on even when nothing is drawn, so a following line starts at the right
    // point.
    m_position = to;
}

void PainterCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!Drawing())
        return;
    // Right and bottom are exclusive: 0, 0, 10, 10 covers pixels 0 to 9.
    const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    if (r.isEmpty())
        return;
    if (m_brushSolid)
        m_painter->fillRect(r, m_brushColor);
    // A 1-pixel pen on QRect(x, y, w, h) covers w + 1 columns: the outline stays inside r.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(r.adjusted(0, 0, -1, -1));
}

QSize PainterCanvas::TextExtent(const QString& text)
{
    const QFontMetrics fm = Metrics(m_font, m_metrics);
    return QSize(fm.horizontalAdvance(text), fm.height());
}

void PainterCanvas::TextOut(int x, int y, const QString& text)
{
    if (!Drawing() || text.isEmpty())
        return;
    const QFontMetrics fm = Metrics(m_font, m_metrics);
    if (m_brushSolid)
        m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), m_brushColor);
    m_painter->setPen(m_fontColor);
    // y is the top of the text cell, while drawText expects the baseline.
    m_painter->drawText(QPoint(x, y + fm.ascent()), text);
    // Text is drawn with the painter's pen, so the line pen has to come back for the next LineTo
    // or Rectangle.
    m_painter->setPen(QPen(m_penColor, 1));
}

void PainterCanvas::StretchDIBits(const QRect& dest, const QImage& bitmap)
{
    if (!Drawing() || bitmap.isNull() || dest.width() <= 0 || dest.height() <= 0)
        return;
    // The whole bitmap goes to the canvas at its own pixel size; the canvas scales it.
    m_painter->drawImage(QRectF(dest), bitmap);
}
