#pragma once
// The colour dialog "Farbkorrektur" without its window: the state of every control as values,
// and the rules by which the sliders, tonal ranges, arrows, wheel markers and buttons edit the
// colour correction. The window shows this state, turns the user's events into these rules and
// redraws what a change reports as due; the colour files read and write the controls by their
// object names.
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
#include <utility>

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

// Every control's value, as one value (for undo and the colour files).
struct ColorDialogState {
    std::array<int, kBarCount> bars;
    std::array<bool, kRadioCount> radios;
    std::array<bool, kCheckCount> checks;
    std::array<QString, kSatEditCount> edits;
    MarkerPos white; // OPCenter1
    MarkerPos black; // OPCenter2
    bool operator==(const ColorDialogState&) const = default;
};

// What the changes since the last ColorDialogModel::TakeChanges touched, so that whatever shows
// it can be drawn again.
struct CorrectionChanges {
    bool saturation = false; // the saturation table (its graph, the corrected pictures)
    bool curves = false; // the tone curves (their strip and labels, the corrected pictures)
    bool operator==(const CorrectionChanges&) const = default;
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

// The pictures of the tone curves: the strip under the wheels and the labels' texts.
struct CurvePictures {
    QImage strip;
    CastLabels labels;
};

class ColorDialogModel
{
public:
    // What the dialog's creation does: resets Correction, all controls to their initial state,
    // markers home; everything is reported as changed.
    explicit ColorDialogModel(ColorCorrection& correction);

    int Position(Bar bar) const { return m_state.bars[std::size_t(bar)]; }
    bool IsChecked(Radio radio) const { return m_state.radios[std::size_t(radio)]; }
    bool IsChecked(Check check) const { return m_state.checks[std::size_t(check)]; }
    const QString& Text(SatEdit edit) const { return m_state.edits[std::size_t(edit)]; }
    MarkerPos Position(Marker marker) const;
    const ColorDialogState& State() const { return m_state; }
    const ColorCorrection& Correction() const { return m_correction; }

    // As the controls behave: a bar clamps to its range and applies its rule only when its
    // position changes (a saturation bar stores the checked tonal range's rows and moves the
    // coupled bars, an offset, gamma or contrast bar derives the curves, "Farblos" moving the
    // other two of its group); a radio button becoming checked unchecks the others and shows its
    // range's row on the bars ("Alle" leaves a question first), unchecking does nothing else
    // (only settings files do that); check boxes, edit texts and markers are just set.
    void SetPosition(Bar bar, int position);
    void SetChecked(Radio radio, bool checked);
    void SetChecked(Check check, bool checked);
    void SetText(SatEdit edit, const QString& text);
    void SetPosition(Marker marker, MarkerPos position);
    // The question the last change left; the change goes on with Answer (yes or no).
    ColorDialogQuestion PendingQuestion() const { return m_question; }
    void Answer(bool yes);
    // What changed since the last call; the report starts empty again.
    CorrectionChanges TakeChanges() { return std::exchange(m_changes, CorrectionChanges {}); }

    // A factor typed into a real edit: Typed is rewritten with two decimals, then the bar beside
    // it is set to the rewritten value x 100, clamped to 0..200 and rounded half to even.
    void EnterFactor(SatEdit edit, const QString& typed);

    // Saturation sheet.
    // "Reset (Sättigung)": every factor 1 and the bars showing it; the curves are derived from
    // the cast sheet again, so its cast stays in force.
    void ResetSaturation();
    // The arrows "1 x" and "10 x": each saturation bar moves by Step on its own, whether the bars
    // are coupled or not.
    void StepSaturation(int step);
    // The saturation graph of the current table.
    QImage DrawSaturationGraph() const;

    // Cast sheet.
    // The left button at (X, Y) on the wheels: the marker of the wheel under it moves there;
    // outside both wheels nothing happens.
    void PlaceMarkerAt(int x, int y);
    // The "reset" buttons: gamma, S-contrast, and the markers with both offsets.
    void ResetGamma();
    void ResetContrast();
    void ResetWhiteAndBlack();
    // "Reset (Farbstich)": everything on the cast sheet.
    void ResetCast();
    // "Umkehren": every cast control reflected, so that the curves undo what they did.
    void Invert();
    // Derives the three curves from the cast controls again.
    void DeriveCurves();
    // The strip and labels of the current curves.
    CurvePictures DrawCurves() const;

    // Colour definition files and the saved settings (colorsettings.cpp). Section "ColorDLG"
    // holds the controls under their object names in the dialog's order, the top level the
    // marker corners ("CP1X" .. "CP2Y") and the 42 factors ("sf00" .. "sf56", as " 1.00").
    // Writing does not flush: the caller runs UpdateFile. Reading sets every control as the
    // user would (rules apply, "Alle" leaves no question), then the markers and factors, then puts
    // the six saturation bars back at their stored positions without touching the table, and
    // derives the curves. A key that is absent keeps the current value. Throws SettingsError
    // from the store; everything is then as it was before.
    void WriteSettings(SettingsStore& store) const;
    void ReadSettings(SettingsStore& store);

    ColorDialogSnapshot Snapshot() const;
    // Puts every control and the correction back as they were, applying no rule; whoever shows
    // them draws everything again.
    void Restore(const ColorDialogSnapshot& snapshot);

private:
    void BarChanged(Bar bar);
    void SatBarMoved(Bar sender);
    void StoreSatBars();
    void ShowRangeOnSatBars();
    void ReadControls(SettingsStore& store, std::array<int, kSatEditCount>& satBars);
    void ReadTable(SettingsStore& store);
    void ShowStoredSatBars(const std::array<int, kSatEditCount>& satBars);
    void FollowGroup(Bar sender, const Bar (&group)[3], Check colourless);

    ColorCorrection& m_correction;
    ColorDialogState m_state;
    ColorDialogQuestion m_question = ColorDialogQuestion::None;
    CorrectionChanges m_changes { true, true };
    // Set while the bars show a row, so that they do not store it back.
    bool m_satBarsShowingRow = false;
    // Set while a settings file is read: its "Alle" asks nothing.
    bool m_loadingSettings = false;
    QImage m_satMap; // the hue/lightness map under the saturation graph, made once
};
