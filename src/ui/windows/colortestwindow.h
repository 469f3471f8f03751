#pragma once
// ColorTestWindow, "Farbtest": one catalogue picture twice, unchanged ("Original") and through
// the current colour correction ("Korrigiert"), stepped through the catalogue with two arrows.
// A click on the left picture shows the part under it at full resolution in both panels; while
// the colour dialog is visible, the colour under the mouse shows in a swatch and as a white dot
// on the dialog's saturation graph. Non-modal, kept for the program's run. Pixels of the window.
#include "core/colour/colorcorrection.h"
#include "core/colourspace/iccprofiles.h"
#include "ui/windows/colorprobe.h"

#include <QColor>
#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QLabel;
class QTimer;
class TestPanelView;
class SelectionView;
class SwatchView;

class ColorTestWindow : public QDialog, public ColorTestView
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 654;
    static constexpr int ClientHeight = 388;
    static constexpr int TimerMs = 100;

    // Probes onto Dialog's graph while it shows (none: no probe). Corrects through Correction,
    // the one the dialog edits.
    ColorTestWindow(ColorProbeTarget* dialog, const ColorCorrection& correction, QWidget* parent);
    ~ColorTestWindow() override;

    // The catalogue: the number of entries, the full path of entry i, and "Bild zufügen" (none:
    // nothing is offered).
    void SetCatalogue(std::function<int()> count, std::function<QString(int)> path,
        std::function<void()> addPictures = {});

    // "Testbild": shows the window in front; without a picture yet, steps to the first.
    void Present() override;
    // The dialog's hand-over: the right panel is due for a new correction, drawn when the timer
    // runs out.
    void RefreshCorrected() override;
    // The soft proof: "Korrigiert" shows the corrected picture through Proof (null: as it is).
    void ShowProof(std::shared_ptr<const ColourTransform> proof);

    // What the window shows, to read: the catalogue entry (-1: none), the panels' bitmaps, the
    // picture at full size, the ratio of the fitted picture to it, the selection frame in the
    // left panel's pixels (null when none is drawn) and the probed colour's swatch ("Shape1").
    int Index() const { return m_index; }
    const QImage& OriginalBitmap() const { return m_original; }
    const QImage& CorrectedBitmap() const { return m_corrected; }
    const QImage& FullPicture() const { return m_fullPicture; }
    double CurrentDisplayRatio() const { return m_displayRatio; }
    QRect SelectionFrame() const;
    QColor SwatchColor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The surface over the left picture hands its mouse events on.
    friend class SelectionView;

    void CreateControls();
    // The arrows "UpDown1"; Next = the upper arrow. With an empty catalogue first offers to add
    // pictures.
    void UpDownClick(bool next);
    // Reads File at full size and fits it into the left panel; false (panels empty) when it
    // cannot be read.
    bool LoadTestPicture(const QString& file);
    void TimerTimer();
    // The mouse over the left picture, in its pixels; LeftAlone: the left button and nothing
    // else (no other button, no modifier key).
    void OriginalMouseDown(bool leftAlone, QPoint at);
    void OriginalMouseMove(bool leftAlone, QPoint at);
    void OriginalMouseUp();
    void FormMouseMove();
    void ShowPictures();
    void ClearPictures();
    void CorrectRight();

    QLabel* m_pictureName; // "Label1": the entry's name and number
    QTimer* m_timer;
    TestPanelView* m_leftView;
    TestPanelView* m_rightView;
    SelectionView* m_selectionView;
    SwatchView* m_swatch;
    ColorProbeTarget* m_dialog;
    const ColorCorrection& m_correction;
    std::shared_ptr<const ColourTransform> m_proof;
    std::function<int()> m_catalogueCount;
    std::function<QString(int)> m_cataloguePath;
    std::function<void()> m_addPictures;
    int m_index = -1;
    QImage m_fullPicture;
    QImage m_fitPicture;
    QImage m_original;
    QImage m_corrected;
    double m_displayRatio = 1.0;
    QPoint m_selection; // top-left corner of the frame
    bool m_selecting = false;
};
