#pragma once
// DescribedPanel: a panel whose derived classes build their parts in code once the derived
// object exists (BuildParts), after which the panel raises OnCreate; OnDestroy comes first when
// it is destroyed. A bare DescribedPanel stays empty, 320 x 240 pixels. HoverLabel: a text label
// that reports the mouse entering, leaving and pressing it.
#include <QFrame>
#include <QLabel>

class DescribedPanel : public QFrame
{
    Q_OBJECT
public:
    explicit DescribedPanel(QWidget* parent = nullptr);
    ~DescribedPanel() override;

signals:
    // Raised after the parts are built, once control returns to the event loop, so that a handler
    // connected right after construction receives it. An error inside a handler is reported to
    // the user; the panel stays.
    void OnCreate();
    void OnDestroy();

protected:
    // Derived classes call this at the end of their constructor.
    void FinishCreation();
    // Builds the parts; empty for a bare panel.
    virtual void BuildParts() { }
    // Derived classes call this first in their destructor, while their parts still exist.
    void BeginDestruction();

private:
    bool m_destroying = false;
};

class HoverLabel : public QLabel
{
    Q_OBJECT
public:
    explicit HoverLabel(QWidget* parent = nullptr);

signals:
    void MouseEnter();
    void MouseLeave();
    void MouseDown();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
