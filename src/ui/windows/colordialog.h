#pragma once
// ColorDialog, "Farbkorrektur": the editor of the program's color correction, a non-modal
// window with the sheets "Farbsättigung" (saturation per hue band and tonal range, with the
// saturation graph) and "Farbstich" (color-cast wheels, offsets, gamma and S-contrast, with the
// tone-curve strip). A thin view of ColorDialogModel: every user event runs the model's handler,
// then every control is set from the model with its signals blocked. Pixels of the sheets.
#include "core/colour/colordialoghistory.h"
#include "core/colour/colordialogmodel.h"
#include "ui/windows/colorprobe.h"

#include <QDialog>
#include <QElapsedTimer>

#include <array>
#include <functional>
#include <memory>

class CastWheelsView;
class SettingsStore;
class ColorTestWindow;
class CircleShape;
class GrayWedgeDialog;
class PrinterDevice;
class PictureView;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolButton;
class RealEdit;
class SaturationGraphView;

class ColorDialog : public QDialog, public ColorProbeTarget
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 471;
    static constexpr int ClientHeight = 449;
    static constexpr int GraphTimerMs = 500; // saturation graph
    static constexpr int CurveTimerMs = 100; // tone-curve strip and labels
    static constexpr const char* HelpTopic = "T08Farbeinstellungen1";

    // Edits Correction, which its creation resets; without one, a correction of its own.
    explicit ColorDialog(QWidget* parent = nullptr);
    ColorDialog(ColorCorrection& correction, QWidget* parent);
    ~ColorDialog() override;

    ColorDialogModel& Model() { return m_model; }
    // Redraws the saturation graph now (the splash does, so it is ready at the first show).
    void UpdateSaturationGraph();
    // Sets every control from the model, e.g. after settings were read into it.
    void ShowModel();
    // The test window's side (see ColorProbeTarget): the probe on the saturation graph, in
    // graph pixels (none: no marker).
    bool ShowsProbe() const override { return isVisible(); }
    void SetColorMarker(std::optional<QPoint> marker) override;
    void TestWindowShown(bool shown) override { m_model.SetTestWindowVisible(shown); }
    // Colour definition files (".kvc"), "Laden" and "Speichern" on both sheets. The dialogs
    // return the chosen name, empty when cancelled (tests replace them). Saving asks before it
    // replaces a file; both name the file and the reason when it fails, and change nothing then.
    void BTCloadClick();
    void BTCSaveClick();
    bool LoadColorFile(const QString& file);
    bool SaveColorFile(const QString& file);
    std::function<QString()> ColorOpenDialog;
    std::function<QString()> ColorSaveDialog;
    // "Testbild": the test window it shows and keeps up to date (none: the button stays off).
    void SetTestWindow(ColorTestWindow* window);
    void BTTestbildClick();

    // Ctrl+Z and Ctrl+Shift+Z.
    void Undo();
    void Redo();
    // "Graukeil drucken": the position dialog, the printer and the output resolution of
    // "Druck-Optionen" (dots per inch) the wedge is printed with; enables the button.
    void SetGrayWedgePrint(
        GrayWedgeDialog* dialog, PrinterDevice* printer, std::function<int()> outputDpi);
    // Asks for the position, prints one wedge through the current tone curves and, once it is
    // printed, moves the position 10 mm down; a wedge not printed is explained and moves nothing.
    void BTPrintGkrilClick();

    QTabWidget* PageControl;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    std::array<QScrollBar*, kBarCount> Bars;
    std::array<RealEdit*, kSatEditCount> Edits;
    std::array<QRadioButton*, kRadioCount> Radios;
    std::array<QCheckBox*, kCheckCount> Checks;
    QToolButton* StepBy1Down; // "1 x" arrows
    QToolButton* StepBy1Up;
    QToolButton* StepBy10Down; // "10 x" arrows
    QToolButton* StepBy10Up;
    SaturationGraphView* SaturationGraph;
    CastWheelsView* CastWheels;
    PictureView* CurveStrip;
    CircleShape* OPCenter1; // white point marker
    CircleShape* OPCenter2; // black point marker
    QLabel* LCoffHigh;
    QLabel* LCoffLow;
    std::array<QLabel*, 3> LBgamma; // red, green, blue
    std::array<QLabel*, 3> LBKontrast;
    QPushButton* BTSatReset; // "Reset (Sättigung)"
    QPushButton* BTSatLoad; // "Laden"
    QPushButton* BTSatSave; // "Speichern"
    QPushButton* BTHelp;
    QPushButton* BTTestbild;
    QPushButton* BTCOReset;
    QPushButton* BtGammaReset;
    QPushButton* BTKontrReset;
    QPushButton* BTCastReset; // "Reset (Farbstich)"
    QPushButton* BTCload;
    QPushButton* BTCSave;
    QPushButton* BTInvert;
    QPushButton* BTPrintGkril;
    QTimer* GraphTimer;
    QTimer* CurveTimer;
    // Coalesces changes of the correction for the main window's sheet preview.
    QTimer* PreviewTimer;

signals:
    // Each tick that redrew the graph (GraphTimer) or the strip and labels (CurveTimer).
    void GraphTicked();
    void CurvesTicked();
    // The test window's preview must be corrected again.
    void TestTimerRequested();
    // The correction changed (at most once per CurveTimerMs): corrected previews are out of date.
    void CorrectionChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColorDialog(std::unique_ptr<ColorCorrection> own, QWidget* parent);
    QWidget* CreateSaturationSheet();
    void CreateSaturationBars(QWidget* sheet);
    void CreateRangeControls(QWidget* sheet);
    QWidget* CreateCastSheet();
    void CreateCastWheels(QWidget* sheet);
    QWidget* CreateCurveGroup(QWidget* sheet, int top, bool gamma);
    void CreateSheetButtons(QWidget* sheet, bool cast);
    void Connect();
    void ConnectCast();
    // Runs Handler on the model, records the step for undo and shows the outcome.
    template <typename Handler> void Handle(Handler&& handler);
    void ReadSettingsAsStep(SettingsStore& store);
    void SyncControls();
    void SyncTimers();
    void StartPreviewTimer();
    void Timer1Timer();
    void Timer2Timer();

    ColorTestWindow* m_testWindow = nullptr;
    std::unique_ptr<ColorCorrection> m_ownCorrection; // when no correction was given
    ColorDialogModel m_model;
    ColorDialogHistory m_history;
    QElapsedTimer m_clock;
    GrayWedgeDialog* m_grayWedge = nullptr;
    PrinterDevice* m_printer = nullptr;
    std::function<int()> m_outputDpi;
};
