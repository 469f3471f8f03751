#pragma once
// The painted parts of the colour dialog: a picture shown at its natural size (the tone-curve
// strip), the saturation graph with the test window's colour marker, the colour wheels that
// report the mouse, and the circles of the legends, rims and wheel markers. Pixels of the
// widget; a picture is never scaled.
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <optional>

class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// The graph with one white pixel at the colour the test window probes, when there is one. It is
// painted over the graph at each paint, so moving it never needs the pixel it covered.
class SaturationGraphView : public PictureView
{
    Q_OBJECT
public:
    using PictureView::PictureView;
    void SetColorMarker(std::optional<QPoint> marker);
    std::optional<QPoint> ColorMarker() const { return m_marker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QPoint> m_marker;
};

// The wheels' background; presses, releases and moves are handed on in widget pixels.
class CastWheelsView : public PictureView
{
    Q_OBJECT
public:
    using PictureView::PictureView;

signals:
    // Press and release: Left tells whether it was the left button.
    void MouseDownOrUp(bool left, QPoint at);
    void MouseMoved(bool leftHeld, QPoint at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// A circle filling the widget: outlined in Pen, filled with Fill unless that is invalid. It lets
// the mouse through, so a press on a wheel marker reaches the wheel under it.
class CircleShape : public QWidget
{
    Q_OBJECT
public:
    CircleShape(const QColor& pen, const QColor& fill, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_pen;
    QColor m_fill;
};
