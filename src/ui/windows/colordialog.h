#pragma once
// ColorDialog, "Farbkorrektur": the editor of the program's color correction, a non-modal
// window with the sheets "Farbsättigung" (saturation per hue band and tonal range, with the
// saturation graph) and "Farbstich" (color-cast wheels, offsets, gamma and S-contrast, with the
// tone-curve strip). A thin view of ColorDialogModel: every user event applies the model's rule,
// then every control is set from the model with its signals blocked, and the pictures the change
// touched are drawn again by the timers below. Pixels of the sheets.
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
    // The saturation graph ("Timer1") and the tone-curve strip with its labels ("Timer2") are
    // drawn at most once per period, so that a drag redraws steadily instead of at its end.
    static constexpr int GraphTimerMs = 500;
    static constexpr int CurveTimerMs = 100;
    static constexpr const char* HelpTopic = "T08Farbeinstellungen1";

    // Edits Correction, which its creation resets; without one, a correction of its own.
    explicit ColorDialog(QWidget* parent = nullptr);
    ColorDialog(ColorCorrection& correction, QWidget* parent);
    ~ColorDialog() override;

    // The controls' values and the correction, to read.
    const ColorDialogModel& Model() const { return m_model; }
    // Redraws the saturation graph now (the splash does, so it is ready at the first show).
    void UpdateSaturationGraph();
    // The saved settings: read at the start (not a step to undo), written at the end.
    void ReadSettings(SettingsStore& store);
    void WriteSettings(SettingsStore& store) const;
    // Colour definition files (".kvc") as "Laden" and "Speichern" on both sheets read and write
    // them: a load is one step to undo. Both name the file and the reason when they fail, and
    // change nothing then.
    bool LoadColorFile(const QString& file);
    bool SaveColorFile(const QString& file);
    // Replaces the file dialogs of "Laden" and "Speichern" (tests): each returns the chosen name,
    // empty when cancelled. Saving still asks before it replaces a file.
    void SetColorFileDialogs(std::function<QString()> open, std::function<QString()> save);
    // "Testbild": the test window it shows and keeps up to date (none: the button stays off).
    void SetTestWindow(ColorTestView* window);
    // "Graukeil drucken": the position dialog, the printer and the output resolution of
    // "Druck-Optionen" (dots per inch) the wedge is printed with; enables the button.
    void SetGrayWedgePrint(
        GrayWedgeDialog* dialog, PrinterDevice* printer, std::function<int()> outputDpi);
    // The button's handler: asks for the position, prints one wedge through the current tone
    // curves and, once it is printed, moves the position 10 mm down; a wedge not printed is
    // explained and moves nothing. An error of the printer passes to the caller; called here
    // rather than through the button, it does not pass through Qt's button code, which is not
    // built for exceptions (tests).
    void BTPrintGkrilClick();

    // The test window's side (see ColorProbeTarget).
    bool ShowsProbe() const override { return isVisible(); }
    void SetColorMarker(std::optional<QPoint> marker) override;
    void TestWindowShown(bool shown) override { m_testWindowShown = shown; }

signals:
    // Each tick that redrew the graph ("Timer1") or the strip and labels ("Timer2").
    void GraphTicked();
    void CurvesTicked();
    // The correction changed (at most once per CurveTimerMs): corrected previews are out of date.
    void CorrectionChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColorDialog(std::unique_ptr<ColorCorrection> own, QWidget* parent);
    void CreateHistoryButtons();
    QWidget* CreateSaturationSheet();
    void CreateSaturationBars(QWidget* sheet);
    void CreateRangeControls(QWidget* sheet);
    QWidget* CreateCastSheet();
    void CreateCastWheels(QWidget* sheet);
    void CreateCurveGroup(QWidget* sheet, int top, bool gamma);
    void CreateSheetButtons(QWidget* sheet, bool cast);
    void Connect();
    void ConnectCast();
    // Applies Rule to the model, asks the questions it leaves, records the step for undo and
    // shows the outcome.
    template <typename Rule> void Handle(Rule&& rule);
    void ReadSettingsAsStep(SettingsStore& store);
    // Sets every control from the model and starts the redraws of what it reports as changed.
    void ShowModel();
    void SyncControls();
    void ScheduleRedraw(CorrectionChanges changes);
    void StartPreviewTimer();
    void Undo();
    void Redo();
    void Restored();
    // "Rückgängig" and "Wiederholen" enabled while there is a step to go.
    void ShowHistory();
    // Handlers of the timers and buttons.
    void Timer1Timer();
    void Timer2Timer();
    void BTCloadClick();
    void BTCSaveClick();
    void BTTestbildClick();

    std::unique_ptr<ColorCorrection> m_ownCorrection; // when no correction was given
    ColorDialogModel m_model;
    ColorDialogHistory m_history;
    QElapsedTimer m_clock;

    // The controls the model's state is shown on.
    QTabWidget* m_sheets = nullptr;
    std::array<QScrollBar*, kBarCount> m_bars {};
    std::array<RealEdit*, kSatEditCount> m_edits {};
    std::array<QRadioButton*, kRadioCount> m_radios {};
    std::array<QCheckBox*, kCheckCount> m_checks {};
    QToolButton* m_stepBy1Down = nullptr; // the "1 x" arrows
    QToolButton* m_stepBy1Up = nullptr;
    QToolButton* m_stepBy10Down = nullptr; // the "10 x" arrows
    QToolButton* m_stepBy10Up = nullptr;
    SaturationGraphView* m_saturationGraph = nullptr;
    CastWheelsView* m_castWheels = nullptr;
    PictureView* m_curveStrip = nullptr;
    CircleShape* m_whiteMarker = nullptr; // OPCenter1
    CircleShape* m_blackMarker = nullptr; // OPCenter2
    QLabel* m_whiteLabel = nullptr; // LCoffHigh
    QLabel* m_blackLabel = nullptr; // LCoffLow
    std::array<QLabel*, 3> m_gammaLabels {}; // red, green, blue
    std::array<QLabel*, 3> m_contrastLabels {};
    QPushButton* m_satReset = nullptr; // "Reset (Sättigung)"
    QPushButton* m_satLoad = nullptr;
    QPushButton* m_satSave = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_testPicture = nullptr; // "Testbild"
    QPushButton* m_whiteAndBlackReset = nullptr;
    QPushButton* m_gammaReset = nullptr;
    QPushButton* m_contrastReset = nullptr;
    QPushButton* m_castReset = nullptr; // "Reset (Farbstich)"
    QPushButton* m_castLoad = nullptr;
    QPushButton* m_castSave = nullptr;
    QPushButton* m_invert = nullptr;
    QPushButton* m_printGrayWedge = nullptr;
    QToolButton* m_undo = nullptr; // "Rückgängig", beside the sheets' tabs
    QToolButton* m_redo = nullptr; // "Wiederholen"

    // The window's state beside the model: the pictures due are the running timers.
    QTimer* m_graphTimer = nullptr;
    QTimer* m_curveTimer = nullptr;
    // Coalesces changes of the correction for the main window's sheet preview.
    QTimer* m_previewTimer = nullptr;
    bool m_testWindowShown = false;

    ColorTestView* m_testWindow = nullptr;
    std::function<QString()> m_openDialog;
    std::function<QString()> m_saveDialog;
    GrayWedgeDialog* m_grayWedge = nullptr;
    PrinterDevice* m_printer = nullptr;
    std::function<int()> m_outputDpi;
};
