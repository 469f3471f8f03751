#pragma once
// The colour dialog "Farbkorrektur" without its window: the state of every control as values,
// and the rules by which the sliders, tonal ranges, arrows, wheel markers and buttons edit the
// colour correction. The window shows this state and hands its events to the handlers named
// after control and event; the colour files read and write the controls by their object names.
//
// Units: saturation bars are factor x 100 (0..200); offset bars are channel levels (-50..50);
// gamma and contrast bars are weight x 100 (-100..100); markers are the Left/Top pixel corners
// of the 11 x 11 markers on the "Farbstich" sheet (see colordialogdraw.h).
#include "core/colour/colorcorrection.h"
#include "core/colour/colordialogdraw.h"

#include <QImage>
#include <QString>

#include <array>
#include <optional>

class SettingsStore;

// The scroll bars. The first six are the saturation bars in the order of the table's columns.
enum class Bar {
    SBRSat,
    SBYSat,
    SBGSat,
    SBCSat,
    SBBSat,
    SBMSat,
    SBhighOff,
    SBlowOff,
    SBRgamma,
    SBGgamma,
    SBBgamma,
    SBRKontrast,
    SBGKontrast,
    SBBKontrast,
};
constexpr int kBarCount = 14;
// Tonal ranges; exactly one is checked except after a settings file unchecked them all.
enum class Radio { RBTiefen, RBMitten, RBHoehen, RBall };
constexpr int kRadioCount = 4;
// Check boxes: "koppeln" and the two "Farblos"; none has a handler of its own.
enum class Check { CBKoppel1, CBGammaAll, CBKontrastAll };
constexpr int kCheckCount = 3;
// The real edits beside the six saturation bars, in the same order.
enum class SatEdit { RER, REY, REG, REC, REB, REM };
constexpr int kSatEditCount = 6;
// OPCenter1 marks the white point, OPCenter2 the black point.
enum class Marker { OPCenter1, OPCenter2 };

struct BarRange {
    const char* name; // object name, the key in settings files
    int min;
    int max;
    int initial; // position at creation
};
const BarRange& BarInfo(Bar bar);
const char* ControlName(Radio radio);
const char* ControlName(Check check);
const char* ControlName(SatEdit edit);
const char* ControlName(Marker marker);
// The control of that object name, compared without regard to case as settings keys are.
std::optional<Bar> FindBar(const QString& name);
std::optional<Radio> FindRadio(const QString& name);
std::optional<Check> FindCheck(const QString& name);
std::optional<SatEdit> FindSatEdit(const QString& name);
std::optional<Marker> FindMarker(const QString& name);

// Every control's value and the dialog's flags, as one value (for undo).
struct ColorDialogState {
    std::array<int, kBarCount> bars;
    std::array<bool, kRadioCount> radios;
    std::array<bool, kCheckCount> checks;
    std::array<QString, kSatEditCount> edits;
    MarkerPos white; // OPCenter1
    MarkerPos black; // OPCenter2
    bool satSlidersLocked; // set while the sliders show a row, so they do not store it back
    bool loadingSettings; // set while a settings file is read: "Alle" asks nothing then
    bool timer1Enabled; // saturation graph due
    bool timer2Enabled; // curve strip and labels due
    bool testTimerEnabled; // the test window's re-correction due
    bool testWindowVisible;
    bool operator==(const ColorDialogState&) const = default;
};

// The state together with the correction it edited: all an undo step needs.
struct ColorDialogSnapshot {
    ColorDialogState state;
    ColorCorrection correction;
};

// The cast controls the three curves are derived from.
struct CastControls {
    MarkerPos white;
    MarkerPos black;
    int highOff;
    int lowOff;
    int gamma[3]; // bar positions, red, green, blue
    int contrast[3];
};
// Writes the curves the controls give: white and black points from the offsets and the cast of
// each marker (a marker outside its wheel leaves that set of points as it was), gamma and
// contrast from their bars.
void DeriveCurves(const CastControls& controls, ChannelCurve (&curves)[3]);

// The section of the controls in colour definition files and the saved settings.
inline constexpr const char* kColorDialogSection = "ColorDLG";
// True when Store holds the section "ColorDLG", or markers or factors in the top level: anything
// else (an empty file, a template, a picture renamed to ".kvc") is no color definition.
bool IsColorDefinition(SettingsStore& store);
// The file a colour definition is saved as: Chosen, with ".kvc" appended when its name has no
// extension. Case is kept: on Linux ".kvc" and ".KVC" are different names.
QString ColorFileName(const QString& chosen);

// A question a change leaves for the dialog to ask before it goes on; the model itself never
// asks the user.
enum class ColorDialogQuestion {
    None,
    // "Alle" was chosen: are all tonal ranges to take the values the bars show?
    SyncAllRanges,
};
// The German text of a question.
QString QuestionText(ColorDialogQuestion question);

// What a tick of Timer2 brings up to date.
struct CurveStripTick {
    QImage strip;
    CastLabels labels;
};

class ColorDialogModel
{
public:
    // What the dialog's creation does: resets Correction, all controls to their initial state,
    // markers home, both timers (and the test window's) enabled.
    explicit ColorDialogModel(ColorCorrection& correction);

    int Position(Bar bar) const { return m_state.bars[std::size_t(bar)]; }
    bool IsChecked(Radio radio) const { return m_state.radios[std::size_t(radio)]; }
    bool IsChecked(Check check) const { return m_state.checks[std::size_t(check)]; }
    const QString& Text(SatEdit edit) const { return m_state.edits[std::size_t(edit)]; }
    MarkerPos Position(Marker marker) const;
    const ColorDialogState& State() const { return m_state; }
    const ColorCorrection& Correction() const { return m_correction; }
    // The hue/lightness map under the saturation graph, made once at creation.
    const QImage& SatMap() const { return m_satMap; }

    // As the controls behave: a bar clamps to its range and runs its change handler only when
    // its position changes; a radio button becoming checked unchecks the others and runs its
    // click, unchecking runs nothing (only settings files do that); check boxes, edit texts and
    // markers are just set.
    void SetPosition(Bar bar, int position);
    void SetChecked(Radio radio, bool checked);
    void SetChecked(Check check, bool checked);
    void SetText(SatEdit edit, const QString& text);
    void SetPosition(Marker marker, MarkerPos position);
    void SetLoadingSettings(bool loading) { m_state.loadingSettings = loading; }
    // The question the last change left; the change goes on with Answer (yes or no).
    ColorDialogQuestion PendingQuestion() const { return m_question; }
    void Answer(bool yes);
    void SetTestWindowVisible(bool visible) { m_state.testWindowVisible = visible; }
    void SetTestTimerEnabled(bool on) { m_state.testTimerEnabled = on; }

    // Leaving a real edit: Typed is rewritten with two decimals, then the bar beside it is set
    // to the rewritten value x 100, clamped to 0..200 and rounded half to even.
    void EditExit(SatEdit edit, const QString& typed);

    // Saturation sheet.
    void CBKoppel(Bar sender);
    void StoreSatSliders();
    void RBRangeClick();
    void RBallClick();
    void BTResetClick();
    // Next = the right arrow (step up); UpDown1 steps by 1, UpDown2 by 10.
    void UpDown1Click(bool next);
    void UpDown2Click(bool next);
    // Nothing when Timer1 must wait for the first sheet; otherwise the graph, Timer1 off.
    std::optional<QImage> Timer1Timer(bool firstSheetShown);
    QImage UpdateSaturationGraph() const;

    // Cast sheet.
    void Image2MouseMove(bool leftButtonHeld, int x, int y);
    void Image2MouseDown(bool leftButton, int x, int y);
    void SBOffChange();
    void SBgammaChange(Bar sender);
    void SBKontrastChange(Bar sender);
    void BtGammaResetClick();
    void BTKontrResetClick();
    void BTCOResetClick();
    void BTOfReset();
    void BTInvertClick();
    void DeriveCurves();
    // The strip and labels of the current curves; Timer2 off, the test window's timer on.
    CurveStripTick Timer2Timer();

    void FormShow() { DeriveCurves(); }

    // Colour definition files and the saved settings (colorsettings.cpp). Section "ColorDLG"
    // holds the controls under their object names in the dialog's order, the top level the
    // marker corners ("CP1X" .. "CP2Y") and the 42 factors ("sf00" .. "sf56", as " 1.00").
    // Writing does not flush: the caller runs UpdateFile. Reading sets every control as the
    // user would (handlers run, "Alle" leaves no question), then the markers and factors, then puts
    // the six saturation bars back at their stored positions without touching the table, and
    // derives the curves. A key that is absent keeps the current value. Throws SettingsError
    // from the store; everything is then as it was before.
    void WriteSettings(SettingsStore& store) const;
    void ReadSettings(SettingsStore& store);

    ColorDialogSnapshot Snapshot() const;
    // Puts every control and the correction back as they were, without running any handler,
    // then enables the timers so that every preview shows the restored correction.
    void Restore(const ColorDialogSnapshot& snapshot);

private:
    void BarChanged(Bar bar);
    void ReadControls(SettingsStore& store, std::array<int, kSatEditCount>& satBars);
    void ReadTable(SettingsStore& store);
    void ShowStoredSatBars(const std::array<int, kSatEditCount>& satBars);
    void SetTimersForSaturation();
    void StepSatSliders(int step);

    ColorCorrection& m_correction;
    ColorDialogState m_state;
    ColorDialogQuestion m_question = ColorDialogQuestion::None;
    QImage m_satMap;
};
