/*
 * Shapes, images and labels drawn without being widgets: a panel paints them in its own paint
 * event. A change to a control's look or place asks the panel to repaint the control's rectangle,
 * given in panel coordinates; the panel then calls Paint on the visible controls that touch the
 * dirty area. Controls hold a plain pointer to the panel, so it must exist whenever one of them is
 * changed.
 */
#include "platform/graphiccontrols.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

TGraphicControl::TGraphicControl(TGraphicPanel* parent)
    : m_parent(parent)
{
}

void TGraphicControl::SetBounds(int left, int top, int width, int height)
{
    SetBoundsRect(QRect(left, top, width, height));
}

void TGraphicControl::SetBoundsRect(const QRect& rect)
{
    if (rect == m_bounds)
        return;
    // Marks the old rectangle before m_bounds changes; without this a moved control would leave
    // its former image behind.
    Invalidate();
    m_bounds = rect;
    Invalidate();
}

void TGraphicControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Asks the panel directly, since Invalidate does nothing once m_visible is false and a control
    // just hidden would stay on screen.
    m_parent->update(m_bounds);
}

void TGraphicControl::Invalidate() const
{
    if (m_visible)
        m_parent->update(m_bounds);
}

void TShape::SetPen(const QColor& colour, Qt::PenStyle style)
{
    m_pen = colour;
    m_penStyle = style;
    Invalidate();
}

void TShape::SetBrush(const QColor& colour, bool clear)
{
    m_brush = colour;
    m_brushClear = clear;
    Invalidate();
}

void TShape::Paint(QPainter& painter) const
{
    const QRect r = BoundsRect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (!m_brushClear)
        painter.fillRect(r, m_brush);
    // The outline runs along the inside of the bounds, one pixel wide.
    painter.setPen(QPen(m_pen, 0, m_penStyle));
    painter.setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pixel beyond width and height, so a 10 x 10 shape passes 9 x
    // 9.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void TImage::Paint(QPainter& painter) const
{
    if (!m_picture.isNull() && Width() > 0 && Height() > 0)
        painter.drawImage(BoundsRect(), m_picture);
}

TLabel::TLabel(TGraphicPanel* parent)
    : TGraphicControl(parent)
{
    SetFontSize(8);
}

void TLabel::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    AutoSize();
}

void TLabel::SetFontSize(int points)
{
    m_font.setPointSize(points);
    AutoSize();
}

void TLabel::AutoSize()
{
    QFontMetrics fm(m_font);
    SetBounds(Left(), Top(), fm.horizontalAdvance(m_caption), fm.height());
    // SetBounds returns early when the size is unchanged, yet a new caption of equal width must
    // still be repainted.
    Invalidate();
}

void TLabel::Paint(QPainter& painter) const
{
    painter.fillRect(BoundsRect(), Qt::white);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.drawText(BoundsRect(), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

TGraphicPanel::TGraphicPanel(QWidget* parent)
    : QFrame(parent)
{
}

TGraphicPanel::~TGraphicPanel() = default;

void TGraphicPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect dirty = event->rect();
    // List order is paint order: where controls overlap, the later one covers the earlier.
    for (const auto& control : m_controls)
        if (control->Visible() && control->BoundsRect().intersects(dirty))
            control->Paint(painter);
}
