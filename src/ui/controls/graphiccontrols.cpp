/*
 * Keeps the items' state and repaints them on demand: a change to a visible item marks its bounds
 * for update on the panel, and the panel's paintEvent later calls Paint on the visible items that
 * touch the area to redraw. Changes to a hidden item are stored without a repaint. Items start
 * hidden, so they need both bounds and SetVisible(true) before they appear.
 */
#include "ui/controls/graphiccontrols.h"

#include "core/print/decorations.h"
#include "core/print/paintercanvas.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

GraphicItem::GraphicItem(GraphicPanel* parent)
    : m_parent(parent)
{
}

void GraphicItem::SetBounds(int left, int top, int width, int height)
{
    SetBoundsRect(QRect(left, top, width, height));
}

void GraphicItem::SetBoundsRect(const QRect& rect)
{
    if (rect == m_bounds)
        return;
    // Called on both sides of the assignment: first to erase the item at its old place, then to
    // draw it at the new one.
    Invalidate();
    m_bounds = rect;
    Invalidate();
}

void GraphicItem::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Updates the panel directly, because Invalidate does nothing once m_visible is false and a
    // hidden item would stay on the screen.
    m_parent->update(m_bounds);
}

void GraphicItem::Invalidate() const
{
    if (m_visible)
        m_parent->update(m_bounds);
}

void ShapeItem::SetPen(const QColor& color, Qt::PenStyle style)
{
    m_pen = color;
    m_penStyle = style;
    Invalidate();
}

void ShapeItem::SetBrush(const QColor& color, bool clear)
{
    m_brush = color;
    m_brushClear = clear;
    Invalidate();
}

void ShapeItem::Paint(QPainter& painter) const
{
    const QRect r = BoundsRect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (!m_brushClear)
        painter.fillRect(r, m_brush);
    // The outline runs along the inside of the bounds, one pixel wide.
    painter.setPen(QPen(m_pen, 0, m_penStyle));
    painter.setBrush(Qt::NoBrush);
    // Qt draws a one-pixel outline one pixel beyond the rectangle's width and height; a 10 x 10
    // rectangle at 0,0 would reach pixel 10 and leave a trace outside the updated area.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void ImageItem::Paint(QPainter& painter) const
{
    if (!m_picture.isNull() && Width() > 0 && Height() > 0)
        painter.drawImage(BoundsRect(), m_picture);
}

LabelItem::LabelItem(GraphicPanel* parent)
    : GraphicItem(parent)
{
    SetFontSize(8);
}

void LabelItem::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    AutoSize();
}

void LabelItem::SetFontSize(int points)
{
    m_font.setPointSize(points);
    AutoSize();
}

void LabelItem::AutoSize()
{
    QFontMetrics fm(m_font);
    SetBounds(Left(), Top(), fm.horizontalAdvance(m_caption), fm.height());
    // SetBoundsRect returns early when the rectangle is unchanged, so a new caption of the same
    // width needs this call to be redrawn.
    Invalidate();
}

void LabelItem::Paint(QPainter& painter) const
{
    painter.fillRect(BoundsRect(), Qt::white);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.drawText(BoundsRect(), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

void DecorationItem::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    UpdateBounds();
}

void DecorationItem::SetPlace(
    const EdgeRect& picture, const EdgeRect& frame, double dotsPerMM, const PrintSettings& s)
{
    m_picture = picture;
    m_frame = frame;
    m_dotsPerMM = dotsPerMM;
    m_settings = s;
    UpdateBounds();
}

int DecorationItem::FontHeightPx() const
{
    // The name at its size on the paper, but never too small to read on the screen.
    return std::max(9, int(std::nearbyint(m_settings.NameSizeMM * m_dotsPerMM)));
}

void DecorationItem::UpdateBounds()
{
    // The frame with its marks, and the name's line inside or below the picture.
    QRect r = m_frame.ToQRect().adjusted(0, 0, 1, 1);
    if (m_settings.Names) {
        const QFontMetrics& metrics = Panel().FontMetricsForPixelSize(FontHeightPx());
        // Starts one text height above the picture's bottom and reaches past it: with a text
        // height of 12, a scale of 3.8 and the bottom at 200 it covers 12 + 12 + 3 + 2 = 29 pixels
        // from 188 on.
        r |= QRect(m_picture.Left, m_picture.Bottom - metrics.height(),
            metrics.horizontalAdvance(m_caption) + 2, 2 * metrics.height() + int(m_dotsPerMM) + 2);
    }
    // Caption, scale or settings may change while the rectangle stays equal, and SetBoundsRect
    // would then repaint nothing.
    Invalidate();
    SetBoundsRect(r);
}

void DecorationItem::Paint(QPainter& painter) const
{
    PainterCanvas canvas(&painter);
    if (m_settings.CutMarks) // a mark of 1 mm would be under a pixel on the preview
        DrawCutMarks(canvas, m_frame, std::max(4, int(m_dotsPerMM)));
    if (m_settings.Names)
        DrawName(canvas, m_dotsPerMM, FontHeightPx(), m_settings, m_picture, m_caption);
}

const QFontMetrics& GraphicPanel::FontMetricsForPixelSize(int pixelSize)
{
    if (!m_metrics || m_metricsSize != pixelSize) {
        QFont font;
        font.setPixelSize(pixelSize);
        // Only the last size is kept, so a reference returned earlier must not be used after a
        // call with another size.
        m_metrics.emplace(font);
        m_metricsSize = pixelSize;
    }
    return *m_metrics;
}

GraphicPanel::GraphicPanel(QWidget* parent)
    : QFrame(parent)
{
}

GraphicPanel::~GraphicPanel() = default;

void GraphicPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The items share one painter whose state is not reset in between, so a Paint must set the
    // pen, brush and font it relies on.
    for (const auto& control : m_controls)
        if (control->Visible() && control->BoundsRect().intersects(dirty))
            control->Paint(painter);
}
