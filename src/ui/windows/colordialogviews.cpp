/*
 * Shows ready-made images and small circles, and passes mouse input on as signals in widget
 * coordinates. Setters only store state and call update(); the drawing follows in paintEvent.
 */
#include "ui/windows/colordialogviews.h"

#include <QMouseEvent>
#include <QPainter>

PictureView::PictureView(QWidget* parent)
    : QWidget(parent)
{
    // Qt skips clearing the background, so the picture must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void SaturationGraphView::SetColorMarker(std::optional<QPoint> marker)
{
    m_marker = marker;
    update();
}

void SaturationGraphView::paintEvent(QPaintEvent* event)
{
    PictureView::paintEvent(event);
    // Drawn over the picture at paint time, so moving the marker leaves m_picture intact.
    if (m_marker && rect().contains(*m_marker)) {
        QPainter painter(this);
        painter.setPen(Qt::white);
        painter.drawPoint(*m_marker);
    }
}

void CastWheelsView::mousePressEvent(QMouseEvent* event)
{
    emit MouseDownOrUp(event->button() == Qt::LeftButton, event->position().toPoint());
}

void CastWheelsView::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseDownOrUp(event->button() == Qt::LeftButton, event->position().toPoint());
}

void CastWheelsView::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is always NoButton; buttons() holds those still pressed.
    emit MouseMoved(event->buttons().testFlag(Qt::LeftButton), event->position().toPoint());
}

CircleShape::CircleShape(const QColor& pen, const QColor& fill, QWidget* parent)
    : QWidget(parent)
    , m_pen(pen)
    , m_fill(fill)
{
    // Clicks on the circle reach the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircleShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_pen);
    painter.setBrush(m_fill.isValid() ? QBrush(m_fill) : QBrush(Qt::NoBrush));
    // The outline extends one pixel past the rectangle: width 10 becomes 9, covering columns 0 to
    // 9.
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}
