#pragma once
// Light-weight controls drawn by their parent panel instead of being windows of their own: the
// preview draws 2,000 of them (four per catalogue slot), so they must cost next to nothing while
// hidden. Later-created controls are drawn above earlier ones. Coordinates are panel pixels.
#include "core/print/printjob.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class GraphicPanel;

class GraphicItem
{
public:
    explicit GraphicItem(GraphicPanel* parent);
    virtual ~GraphicItem() = default;
    GraphicItem(const GraphicItem&) = delete;
    GraphicItem& operator=(const GraphicItem&) = delete;

    void SetBounds(int left, int top, int width, int height);
    void SetBoundsRect(const QRect& rect);
    QRect BoundsRect() const { return m_bounds; }
    int Left() const { return m_bounds.left(); }
    int Top() const { return m_bounds.top(); }
    int Width() const { return m_bounds.width(); }
    int Height() const { return m_bounds.height(); }
    void SetVisible(bool visible);
    bool Visible() const { return m_visible; }

    virtual void Paint(class QPainter& painter) const = 0;

protected:
    void Invalidate() const;
    GraphicPanel& Panel() const { return *m_parent; }

private:
    GraphicPanel* m_parent;
    QRect m_bounds;
    bool m_visible = false;
};

// An outline rectangle, as the preview's paper, printable area, margins, cells and frames.
class ShapeItem : public GraphicItem
{
public:
    using GraphicItem::GraphicItem;
    void SetPen(const QColor& color, Qt::PenStyle style = Qt::SolidLine);
    void SetBrush(const QColor& color, bool clear);
    QColor PenColor() const { return m_pen; }
    Qt::PenStyle PenStyle() const { return m_penStyle; }
    void Paint(QPainter& painter) const override;

private:
    QColor m_pen = Qt::black;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    QColor m_brush = Qt::white;
    bool m_brushClear = false;
};

// A picture stretched over its bounds.
class ImageItem : public GraphicItem
{
public:
    using GraphicItem::GraphicItem;
    QImage& Picture() { return m_picture; } // call Changed() after drawing into it
    const QImage& Picture() const { return m_picture; }
    void Changed() const { Invalidate(); }
    void ReleasePicture() { m_picture = QImage(); }
    void Paint(QPainter& painter) const override;

private:
    QImage m_picture;
};

// One line of text on white, sized to its text.
class LabelItem : public GraphicItem
{
public:
    explicit LabelItem(GraphicPanel* parent);
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    void SetFontSize(int points);
    void Paint(QPainter& painter) const override;

private:
    void AutoSize();
    QString m_caption;
    QFont m_font;
};

// A picture's cut marks and name on the preview, drawn by the print's own routine at the
// preview's scale, so they lie where the paper has them. Rectangles in panel pixels.
class DecorationItem : public GraphicItem
{
public:
    using GraphicItem::GraphicItem;
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    // Picture and Frame as the preview shows them; DotsPerMM the preview's scale.
    void SetPlace(const EdgeRect& picture, const EdgeRect& frame, double dotsPerMM,
        const PrintSettings& settings);
    bool ShowsName() const { return m_settings.Names; }
    bool ShowsCutMarks() const { return m_settings.CutMarks; }
    void Paint(QPainter& painter) const override;

private:
    int FontHeightPx() const;
    void UpdateBounds();

    QString m_caption;
    EdgeRect m_picture, m_frame;
    double m_dotsPerMM = 0;
    PrintSettings m_settings;
};

// A panel that owns and draws graphic controls in creation order.
class GraphicPanel : public QFrame
{
    Q_OBJECT
public:
    explicit GraphicPanel(QWidget* parent = nullptr);
    ~GraphicPanel() override;

    template <typename T> T* Create()
    {
        m_controls.push_back(std::make_unique<T>(this));
        return static_cast<T*>(m_controls.back().get());
    }
    // Metrics of the default font at PixelSize: every item of a refresh asks for the same size,
    // so they are made once per size.
    const QFontMetrics& FontMetricsForPixelSize(int pixelSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::unique_ptr<GraphicItem>> m_controls;
    int m_metricsSize = 0;
    std::optional<QFontMetrics> m_metrics;
};
