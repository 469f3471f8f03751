#include "ui/controls/graphiccontrols.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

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
    Invalidate();
    m_bounds = rect;
    Invalidate();
}

void GraphicItem::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_parent->update(m_bounds);
}

void GraphicItem::Invalidate() const
{
    if (m_visible)
        m_parent->update(m_bounds);
}

void ShapeItem::SetPen(const QColor& colour, Qt::PenStyle style)
{
    m_pen = colour;
    m_penStyle = style;
    Invalidate();
}

void ShapeItem::SetBrush(const QColor& colour, bool clear)
{
    m_brush = colour;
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
    Invalidate();
}

void LabelItem::Paint(QPainter& painter) const
{
    painter.fillRect(BoundsRect(), Qt::white);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.drawText(BoundsRect(), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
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
    for (const auto& control : m_controls)
        if (control->Visible() && control->BoundsRect().intersects(dirty))
            control->Paint(painter);
}
