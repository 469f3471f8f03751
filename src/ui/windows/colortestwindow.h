#pragma once
// ColorTestWindow, "Farbtest": one catalogue picture twice, unchanged ("Original") and through
// the current colour correction ("Korrigiert"), stepped through the catalogue with two arrows.
// A click on the left picture shows the part under it at full resolution in both panels; while
// the colour dialog is visible, the colour under the mouse shows in a swatch and as a white dot
// on the dialog's saturation graph. Non-modal, kept for the program's run. Pixels of the window.
#include "core/colour/colorcorrection.h"

#include <QColor>
#include <QDialog>
#include <QImage>

#include <functional>

class ColorDialog;
class QGroupBox;
class QLabel;
class QTimer;
class QToolButton;
class TestPanelView;
class SelectionView;
class SwatchView;

class ColorTestWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 654;
    static constexpr int ClientHeight = 388;
    static constexpr int TimerMs = 100;

    // Probes onto Dialog's graph while it is visible (none: no probe). Corrects through
    // Correction, the one the dialog edits.
    ColorTestWindow(ColorDialog* dialog, const ColorCorrection& correction, QWidget* parent);
    ~ColorTestWindow() override;

    // The catalogue: the number of entries, the full path of entry i, and "Bild zufügen".
    std::function<int()> CatalogueCount;
    std::function<QString(int)> CataloguePath;
    std::function<void()> AddPictures;

    // Next = the upper arrow. With an empty catalogue first offers to add pictures.
    void UpDownClick(bool next);
    // Reads File at full size and fits it into the left panel; false (panels empty) when it
    // cannot be read.
    bool LoadTestPicture(const QString& file);
    // The dialog's hand-over: the right panel is due for a new correction.
    void StartTimer();
    void TimerTimer();
    // The mouse over the left picture, in its pixels; LeftAlone: the left button and nothing
    // else (no other button, no modifier key).
    void Image1MouseDown(bool leftAlone, QPoint at);
    void Image1MouseMove(bool leftAlone, QPoint at);
    void Image1MouseUp();
    void FormMouseMove();

    int Index() const { return m_index; }
    const QImage& Image1Bitmap() const { return m_image1; }
    const QImage& Image2Bitmap() const { return m_image2; }
    const QImage& FullPicture() const { return m_fullPicture; }
    double CurrentDisplayRatio() const { return m_displayRatio; }
    // The selection frame in the left panel's pixels, null when none is drawn.
    QRect SelectionFrame() const;

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QWidget* Image1;
    QWidget* PaintBox1; // over Image1: the selection frame, and the mouse
    QWidget* Image2;
    QLabel* Label1;
    QWidget* Shape1; // the probed colour's swatch
    QColor SwatchColour() const;
    QToolButton* UpDownNext; // the upper arrow of "UpDown1"
    QToolButton* UpDownPrev;
    QTimer* Timer;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void CreateControls();
    void ShowPictures();
    void ClearPictures();
    void CorrectRight();

    TestPanelView* m_leftView;
    TestPanelView* m_rightView;
    SelectionView* m_selectionView;
    SwatchView* m_swatch;
    ColorDialog* m_dialog;
    const ColorCorrection& m_correction;
    int m_index = -1;
    QImage m_fullPicture;
    QImage m_fitPicture;
    QImage m_image1;
    QImage m_image2;
    double m_displayRatio = 1.0;
    QPoint m_selection; // top-left corner of the frame
    bool m_selecting = false;
};
