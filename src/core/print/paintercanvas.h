#pragma once
// The drawing half of a printer on any QPainter: pen, brush, font, lines, rectangles, text and
// bitmaps in device pixels, as PrinterDevice defines them. The Qt printer draws its pages
// through it, and the preview draws a picture's decorations through it at the preview's scale,
// so both put marks and names where the same routine says. A canvas has no document: its
// capabilities are 0 and BeginDoc fails.
#include "core/print/printerdevice.h"

#include <QFont>
#include <QPoint>

class QPainter;
class QPaintDevice;

class PainterCanvas : public PrinterDevice
{
public:
    // Painter: where to draw (may be inactive: nothing is drawn); Metrics: the device whose
    // resolution the text is measured at (null: the screen's).
    explicit PainterCanvas(QPainter* painter = nullptr, QPaintDevice* metrics = nullptr);

    int DeviceCaps(DeviceCap cap) const override;
    bool BeginDoc(QString* error) override;
    void NewPage() override { }
    bool EndDoc(QString* = nullptr) override { return true; }
    void SetPen(const QColor& color) override;
    void SetBrush(const QColor& color, bool solid) override;
    void SetFontHeight(int heightPx, const QColor& color) override;
    void SetFontPointSize(int points) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const QString& text) override;
    QSize TextExtent(const QString& text) override;
    void StretchDIBits(const QRect& dest, const QImage& bitmap) override;

protected:
    bool Drawing() const;
    // Puts the canvas's pen and font on the painter (after it began a page).
    void ApplyState();
    void SetMetricsDevice(QPaintDevice* metrics) { m_metrics = metrics; }
    void ResetPosition() { m_position = QPoint(); }

private:
    void ApplyFont();

    QPainter* m_painter;
    QPaintDevice* m_metrics;
    QColor m_penColor = Qt::black;
    QColor m_brushColor = Qt::white;
    bool m_brushSolid = true;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    QPoint m_position;
};
