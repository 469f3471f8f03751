// The colour dialog's rules without a window: scripts of user actions against the model, with
// the bars, tonal ranges, edits, markers, saturation table, curves and labels they must leave.
#include "core/colour/colordialogmodel.h"
#include "core/colour/colorengine.h"
#include "support/qstringprinter.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// googletest finds a PrintTo through the type of its argument. Inside the unnamed namespace below,
// that lookup would miss it.
void PrintTo(const CastLabels& l, std::ostream* os)
{
    for (const QString* s : { &l.LCoffHigh, &l.LCoffLow, &l.LBRgamma, &l.LBGgamma, &l.LBBgamma,
             &l.LBRKontrast, &l.LBGKontrast, &l.LBBKontrast })
        *os << s->toStdString() << " | ";
}

namespace
{

using Step = std::function<void(ColorDialogModel&, ColorCorrection&)>;

// The factories capture by value because a step runs long after the factory has returned.
// Positions beyond a bar's range are cut to its ends: 250 on a saturation bar becomes 200, and -60
// on SBlowOff becomes -50.
Step BarTo(Bar bar, int position)
{
    return [=](ColorDialogModel& m, ColorCorrection&) { m.SetPosition(bar, position); };
}

// The checked range decides which rows of the saturation table a later bar move writes: RBTiefen
// rows 0 and 1, RBHoehen rows 3 and 4, RBall rows 0 to 4. Row 5 stays at 1 throughout. Choosing
// RBall also leaves a question pending, which the script has to answer before its next step.
Step RadioOn(Radio radio)
{
    return [=](ColorDialogModel& m, ColorCorrection&) { m.SetChecked(radio, true); };
}

// This reaches the state with no range checked. A bar move then writes row 3 alone, where RBHoehen
// would have written row 4 as well.
Step RadioOff(Radio radio)
{
    return [=](ColorDialogModel& m, ColorCorrection&) { m.SetChecked(radio, false); };
}

// Ticking a box moves no bar by itself; it changes what later moves do. With CBKoppel1 ticked,
// setting SBYSat to 120 puts all six saturation bars at 120 and their factors at 1.20.
Step Tick(Check check)
{
    return [=](ColorDialogModel& m, ColorCorrection&) { m.SetChecked(check, true); };
}

// UpDown1 (1 x) or UpDown2 (10 x), Times clicks on the right (next) or left arrow.
Step Arrows(int upDown, bool next, int times)
{
    // Any upDown other than 1 counts as the tenfold arrows, so Arrows(2, true, 1) steps by +10 and
    // Arrows(1, false, 3) by -1 three times.
    const int step = (upDown == 1 ? 1 : 10) * (next ? 1 : -1);
    return [=](ColorDialogModel& m, ColorCorrection&) {
        // The clicks are sent one by one because the limit of 200 applies to each click. Red at
        // 200 stays there on +10, then three clicks of -1 give 197, while a bar that started at
        // 100 ends at 107.
        for (int i = 0; i < times; ++i)
            m.StepSaturation(step);
    };
}

// The text goes in as typed, so the model has to parse, limit and rewrite it. "0.125" becomes
// "0.13" with the bar at 13, "7" ends as "2.00" at 200, and text that is no number, such as "abc"
// or "1.5 " with its trailing space, counts as 0.
Step Edit(SatEdit edit, const char* typed)
{
    const QString text = QString::fromUtf8(typed);
    return [=](ColorDialogModel& m, ColorCorrection&) { m.EnterFactor(edit, text); };
}

// The left button pressed and moved on the wheels.
Step Drag(int x, int y)
{
    return [=](ColorDialogModel& m, ColorCorrection&) {
        // The second call repeats the same point, so placing a marker must not depend on where it
        // stood before. The marker is stored by its top left corner, 5 pixels up and left of the
        // pointer: (250, 41) gives (245, 36). A point outside both wheels changes nothing.
        m.PlaceMarkerAt(x, y);
        m.PlaceMarkerAt(x, y);
    };
}

// The handler is a member function without arguments, such as Invert or one of the resets, so one
// factory serves all of the dialog's buttons.
Step Press(void (ColorDialogModel::*handler)())
{
    return [=](ColorDialogModel& m, ColorCorrection&) { (m.*handler)(); };
}

// A factor as a colour file would load it.
Step Factor(int row, int column, double value)
{
    // The value goes past the model straight into the table, so the bars do not follow yet. A
    // script has to choose another range and come back before the row shows on them; 1e300 then
    // appears as 200, and -5 or NaN as 0.
    return [=](ColorDialogModel&, ColorCorrection& c) { c.SatFactors[row][column] = value; };
}

// The saturation graph drawn.
Step Graph()
{
    // The size is checked, not the picture. The main use is to run the drawing while the table
    // holds NaN, infinity or 1e300.
    return [](ColorDialogModel& m, ColorCorrection&) {
        EXPECT_EQ(m.DrawSaturationGraph().size(), QSize(300, 200));
    };
}

Step PlaceMarker(Marker marker, std::int32_t left, std::int32_t top)
{
    // Unlike Drag, this sets the corner directly and accepts places outside the wheels, even the
    // ends of the 32-bit range, as a file could hold them.
    return [=](ColorDialogModel& m, ColorCorrection&) { m.SetPosition(marker, { left, top }); };
}

using TableRow = std::array<double, kSatColumns>;
// A table row as the six sliders write it: red also closes the circle in column 6.
TableRow Row6(double r, double y, double g, double c, double b, double m)
{
    return { r, y, g, c, b, m, r };
}
const TableRow kOnes = Row6(1, 1, 1, 1, 1, 1);

// A script names just the results it cares about: an empty list or optional is skipped by
// ExpectScriptResult. A control that is left out is therefore not known to be unchanged.
struct Expected {
    std::vector<std::pair<Bar, int>> bars = {};
    std::optional<std::array<bool, kRadioCount>> radios = {}; // Tiefen, Mitten, Hoehen, Alle
    std::vector<std::pair<SatEdit, QString>> edits = {};
    std::optional<MarkerPos> white = {};
    std::optional<MarkerPos> black = {};
    // Each pair is a row index and its seven factors. Rows that a step must leave alone are listed
    // too, mostly as kOnes, to catch writes that reach too far.
    std::vector<std::pair<int, TableRow>> rows = {};
    std::optional<QString> whiteLabel = {};
    std::optional<QString> blackLabel = {};
    // Gamma of red, green, blue, then contrast of red, green, blue.
    std::optional<std::array<QString, 6>> curveLabels = {};
    std::optional<bool> koppeln = {};
    // This one has no "not checked" state. The default of 0 asserts that the script raised no
    // question.
    int questions = 0;
};

std::array<QString, 6> CurveLabels(
    const char* rg, const char* gg, const char* bg, const char* rk, const char* gk, const char* bk)
{
    return { rg, gg, bg, rk, gk, bk };
}

// One case: the steps run in order on a fresh model, and the answers are used up in the order the
// questions come. An answer too few stops the test; one too many shows only through the expected
// count of questions.
struct Script {
    const char* name;
    std::vector<bool> answers;
    std::vector<Step> steps;
    Expected expected;
};

std::vector<std::pair<Bar, int>> AllSat(int position)
{
    std::vector<std::pair<Bar, int>> bars;
    for (Bar bar : { Bar::SBRSat, Bar::SBYSat, Bar::SBGSat, Bar::SBCSat, Bar::SBBSat, Bar::SBMSat })
        bars.emplace_back(bar, position);
    return bars;
}

// The flags follow the order of Radio, so the third is RBHoehen. It is the range a new model
// starts with, and the one a "no" to the question falls back to.
constexpr std::array<bool, 4> kLichter { false, false, true, false };
constexpr std::array<bool, 4> kAlle { false, false, false, true };

// Drag (250, 41) on the white wheel: red white point 27 lower, green 11 and blue 16 higher.
// Drag (114, 31) on the black wheel: red black point 32 lower, green 3 and blue 29 higher.
const std::vector<Script> kScripts = {
    { "Defaults", {}, {},
        { .bars = AllSat(100),
            .radios = kLichter,
            .edits = { { SatEdit::RER, "1.00" }, { SatEdit::REM, "1.00" } },
            .white = kWhiteMarkerHome,
            .black = kBlackMarkerHome,
            .rows = { { 0, kOnes }, { 1, kOnes }, { 2, kOnes }, { 3, kOnes }, { 4, kOnes },
                { 5, kOnes } },
            .whiteLabel = "Weiß: (255,255,255)",
            .blackLabel = "Schwarz: (0,0,0)",
            .curveLabels = CurveLabels("Rot (1.00)", "Gruen (1.00)", "Blau (1.00)", "Rot (0.00)",
                "Gruen (0.00)", "Blau (0.00)") } },
    { "OneSliderWritesTheHighlightRows", {}, { BarTo(Bar::SBRSat, 94), BarTo(Bar::SBMSat, 250) },
        { .bars = { { Bar::SBRSat, 94 }, { Bar::SBMSat, 200 }, { Bar::SBYSat, 100 } },
            .radios = kLichter,
            .edits = { { SatEdit::RER, "0.94" }, { SatEdit::REM, "2.00" } },
            .rows = { { 2, kOnes }, { 3, Row6(0.94, 1, 1, 1, 1, 2) },
                { 4, Row6(0.94, 1, 1, 1, 1, 2) }, { 5, kOnes } } } },
    { "AlleConfirmedThenOneSliderWritesRowsZeroToFour", { true },
        { BarTo(Bar::SBRSat, 50), RadioOn(Radio::RBall), BarTo(Bar::SBGSat, 150) },
        { .bars = { { Bar::SBRSat, 50 }, { Bar::SBGSat, 150 } },
            .radios = kAlle,
            .rows = { { 0, Row6(0.5, 1, 1.5, 1, 1, 1) }, { 2, Row6(0.5, 1, 1.5, 1, 1, 1) },
                { 4, Row6(0.5, 1, 1.5, 1, 1, 1) }, { 5, kOnes } },
            .questions = 1 } },
    { "AlleThenLichterShowsRowThree", { true },
        { RadioOn(Radio::RBall), BarTo(Bar::SBGSat, 150), RadioOn(Radio::RBTiefen),
            BarTo(Bar::SBGSat, 30), RadioOn(Radio::RBHoehen) },
        { .bars = { { Bar::SBGSat, 150 }, { Bar::SBRSat, 100 } },
            .radios = kLichter,
            .edits = { { SatEdit::REG, "1.50" } },
            .rows = { { 0, Row6(1, 1, 0.3, 1, 1, 1) }, { 1, Row6(1, 1, 0.3, 1, 1, 1) },
                { 3, Row6(1, 1, 1.5, 1, 1, 1) } },
            .questions = 1 } },
    { "NoToTheQuestionSelectsLichterAndKeepsTheTable", { false },
        { BarTo(Bar::SBRSat, 50), RadioOn(Radio::RBTiefen), BarTo(Bar::SBRSat, 70),
            RadioOn(Radio::RBall) },
        { .bars = { { Bar::SBRSat, 50 } },
            .radios = kLichter,
            .edits = { { SatEdit::RER, "0.50" } },
            .rows = { { 0, Row6(0.7, 1, 1, 1, 1, 1) }, { 1, Row6(0.7, 1, 1, 1, 1, 1) },
                { 2, kOnes }, { 3, Row6(0.5, 1, 1, 1, 1, 1) }, { 4, Row6(0.5, 1, 1, 1, 1, 1) } },
            .questions = 1 } },
    { "NoRangeCheckedWritesRowThreeOnly", {}, { RadioOff(Radio::RBHoehen), BarTo(Bar::SBRSat, 60) },
        { .bars = { { Bar::SBRSat, 60 } },
            .radios = std::array<bool, 4> { false, false, false, false },
            .rows = { { 3, Row6(0.6, 1, 1, 1, 1, 1) }, { 4, kOnes } } } },
    { "CouplingMovesAllSix", {}, { Tick(Check::CBKoppel1), BarTo(Bar::SBYSat, 120) },
        { .bars = AllSat(120),
            .radios = kLichter,
            .edits = { { SatEdit::RER, "1.20" }, { SatEdit::REM, "1.20" } },
            .rows = { { 3, Row6(1.2, 1.2, 1.2, 1.2, 1.2, 1.2) },
                { 4, Row6(1.2, 1.2, 1.2, 1.2, 1.2, 1.2) }, { 2, kOnes } } } },
    // Kept as the dialog always did it: showing a row with "koppeln" checked couples each bar
    // as it is set, so the last one, magenta, wins; the table itself is left alone.
    { "CoupledRangeChangeShowsMagentaOnAllSix", {},
        { BarTo(Bar::SBMSat, 80), BarTo(Bar::SBRSat, 130), RadioOn(Radio::RBMitten),
            Tick(Check::CBKoppel1), RadioOn(Radio::RBHoehen) },
        { .bars = AllSat(80),
            .radios = kLichter,
            .rows = { { 3, Row6(1.3, 1, 1, 1, 1, 0.8) }, { 4, Row6(1.3, 1, 1, 1, 1, 0.8) },
                { 2, kOnes } } } },
    { "ArrowsStepEachSliderDespiteCouplingAndStopAt200", {},
        { BarTo(Bar::SBRSat, 200), Tick(Check::CBKoppel1), Arrows(2, true, 1),
            Arrows(1, false, 3) },
        { .bars = { { Bar::SBRSat, 197 }, { Bar::SBYSat, 107 }, { Bar::SBGSat, 107 },
              { Bar::SBMSat, 107 } },
            .radios = kLichter,
            .edits = { { SatEdit::RER, "1.97" }, { SatEdit::REY, "1.07" } },
            .rows = { { 3, Row6(1.97, 1.07, 1.07, 1.07, 1.07, 1.07) } },
            .koppeln = true } },
    { "ArrowsAtTheTop", {}, { Arrows(2, true, 15) },
        { .bars = AllSat(200), .rows = { { 4, Row6(2, 2, 2, 2, 2, 2) } }, .koppeln = false } },
    { "EditsRewriteWithTwoDecimalsThenSetTheBar", {},
        { Edit(SatEdit::REG, "0.125"), Edit(SatEdit::REY, "7"), Edit(SatEdit::REB, "abc"),
            Edit(SatEdit::REC, "1e300"), Edit(SatEdit::REM, "-5"), Edit(SatEdit::RER, "1.5 ") },
        { .bars = { { Bar::SBGSat, 13 }, { Bar::SBYSat, 200 }, { Bar::SBBSat, 0 },
              { Bar::SBCSat, 200 }, { Bar::SBMSat, 0 }, { Bar::SBRSat, 0 } },
            .edits = { { SatEdit::REG, "0.13" }, { SatEdit::REY, "2.00" }, { SatEdit::REB, "0.00" },
                { SatEdit::REC, "2.00" }, { SatEdit::REM, "0.00" }, { SatEdit::RER, "0.00" } },
            .rows = { { 3, Row6(0, 2, 0.13, 2, 0, 0) } } } },
    // The bar does not move, so nothing rewrites the edit from it.
    { "EditBeyondABarAlreadyAtItsEnd", {}, { Edit(SatEdit::REY, "7"), Edit(SatEdit::REY, "9") },
        { .bars = { { Bar::SBYSat, 200 } }, .edits = { { SatEdit::REY, "9.00" } } } },
    { "DragOnBothWheels", {}, { Drag(250, 41), Drag(114, 31) },
        { .white = MarkerPos { 245, 36 },
            .black = MarkerPos { 109, 26 },
            .whiteLabel = "Weiß: (228,266,271)",
            .blackLabel = "Schwarz: (-32,3,29)" } },
    { "DragOutsideTheWheelsIsIgnored", {},
        { Drag(165, 95), Drag(245, 170), Drag(INT_MIN, INT_MAX) },
        { .white = kWhiteMarkerHome,
            .black = kBlackMarkerHome,
            .whiteLabel = "Weiß: (255,255,255)",
            .blackLabel = "Schwarz: (0,0,0)" } },
    { "OffsetsGammaAndContrastWithFarblos", {},
        { Tick(Check::CBGammaAll), Tick(Check::CBKontrastAll), BarTo(Bar::SBGgamma, 40),
            BarTo(Bar::SBBKontrast, -50), BarTo(Bar::SBhighOff, 12), BarTo(Bar::SBlowOff, -60) },
        { .bars = { { Bar::SBRgamma, 40 }, { Bar::SBBgamma, 40 }, { Bar::SBRKontrast, -50 },
              { Bar::SBlowOff, -50 } },
            .whiteLabel = "Weiß: (267,267,267)",
            .blackLabel = "Schwarz: (-50,-50,-50)",
            .curveLabels = CurveLabels("Rot (1.40)", "Gruen (1.40)", "Blau (1.40)", "Rot (-0.50)",
                "Gruen (-0.50)", "Blau (-0.50)") } },
    { "InvertReflectsTheCast", {},
        { BarTo(Bar::SBRgamma, 30), BarTo(Bar::SBGgamma, -20), BarTo(Bar::SBBKontrast, 50),
            BarTo(Bar::SBhighOff, 10), BarTo(Bar::SBlowOff, -7), Drag(250, 41), Drag(114, 31),
            Press(&ColorDialogModel::Invert) },
        { .bars = { { Bar::SBRgamma, -30 }, { Bar::SBGgamma, 20 }, { Bar::SBBKontrast, -50 },
              { Bar::SBhighOff, -10 }, { Bar::SBlowOff, 7 } },
            .white = MarkerPos { 235, 144 },
            .black = MarkerPos { 51, 154 },
            .whiteLabel = "Weiß: (272,234,229)",
            .blackLabel = "Schwarz: (39,4,-22)",
            .curveLabels = CurveLabels("Rot (0.70)", "Gruen (1.20)", "Blau (1.00)", "Rot (0.00)",
                "Gruen (0.00)", "Blau (-0.50)") } },
    // The saturation reset leaves the cast controls as they are, and the curves follow them.
    { "SaturationResetKeepsTheCastInForce", {},
        { BarTo(Bar::SBRSat, 50), RadioOn(Radio::RBMitten), BarTo(Bar::SBYSat, 20),
            BarTo(Bar::SBRgamma, 30), Drag(114, 31), Press(&ColorDialogModel::ResetSaturation) },
        { .bars = AllSat(100),
            .radios = std::array<bool, 4> { false, true, false, false },
            .edits = { { SatEdit::REY, "1.00" } },
            .black = MarkerPos { 109, 26 },
            .rows = { { 2, kOnes }, { 3, kOnes } },
            .whiteLabel = "Weiß: (255,255,255)",
            .blackLabel = "Schwarz: (-32,3,29)",
            .curveLabels = CurveLabels("Rot (1.30)", "Gruen (1.00)", "Blau (1.00)", "Rot (0.00)",
                "Gruen (0.00)", "Blau (0.00)") } },
    { "CastResetButtons", {},
        { BarTo(Bar::SBRgamma, 30), BarTo(Bar::SBRKontrast, 20), BarTo(Bar::SBhighOff, 5),
            Drag(250, 41), Drag(114, 31), Press(&ColorDialogModel::ResetWhiteAndBlack) },
        { .bars = { { Bar::SBhighOff, 0 }, { Bar::SBRgamma, 30 } },
            .white = kWhiteMarkerHome,
            .black = kBlackMarkerHome,
            .whiteLabel = "Weiß: (255,255,255)",
            .blackLabel = "Schwarz: (0,0,0)",
            .curveLabels = CurveLabels("Rot (1.30)", "Gruen (1.00)", "Blau (1.00)", "Rot (0.20)",
                "Gruen (0.00)", "Blau (0.00)") } },
    { "CastSheetReset", {},
        { BarTo(Bar::SBRgamma, 30), BarTo(Bar::SBRKontrast, 20), BarTo(Bar::SBlowOff, 5),
            Drag(250, 41), Press(&ColorDialogModel::ResetCast) },
        { .bars = { { Bar::SBRgamma, 0 }, { Bar::SBRKontrast, 0 }, { Bar::SBlowOff, 0 } },
            .white = kWhiteMarkerHome,
            .black = kBlackMarkerHome,
            .whiteLabel = "Weiß: (255,255,255)",
            .blackLabel = "Schwarz: (0,0,0)",
            .curveLabels = CurveLabels("Rot (1.00)", "Gruen (1.00)", "Blau (1.00)", "Rot (0.00)",
                "Gruen (0.00)", "Blau (0.00)") } },
    // Kept as designed: a marker outside its wheel (only from a file) leaves its points alone,
    // even when the offset beside it moves.
    { "MarkerOutsideItsWheelKeepsItsPoints", {},
        { Drag(250, 41), PlaceMarker(Marker::OPCenter1, 400, 90), BarTo(Bar::SBhighOff, 20),
            BarTo(Bar::SBlowOff, 20) },
        { .white = MarkerPos { 400, 90 },
            .whiteLabel = "Weiß: (228,266,271)",
            .blackLabel = "Schwarz: (20,20,20)" } },
    { "AbsurdFactorsAndMarkersFromAFile", {},
        { Factor(3, 0, 1e300), Factor(3, 1, -5), Factor(3, 2, std::nan("")),
            Factor(3, 3, std::numeric_limits<double>::infinity()), Factor(3, 4, 1.005),
            PlaceMarker(Marker::OPCenter1, INT_MAX, INT_MIN),
            PlaceMarker(Marker::OPCenter2, INT_MIN, INT_MAX), RadioOn(Radio::RBMitten),
            RadioOn(Radio::RBHoehen), Graph(), Press(&ColorDialogModel::Invert),
            BarTo(Bar::SBhighOff, 50), Graph() },
        { .bars = { { Bar::SBRSat, 200 }, { Bar::SBYSat, 0 }, { Bar::SBGSat, 0 },
              { Bar::SBCSat, 200 }, { Bar::SBBSat, 100 } },
            .radios = kLichter,
            .edits = { { SatEdit::RER, "2.00" } },
            // Reflected through the centre, wrapping around 32 bits.
            .white = MarkerPos { 480 - INT_MAX, INT_MIN + 180 },
            .black = MarkerPos { INT_MIN + 160, 180 - INT_MAX },
            .whiteLabel = "Weiß: (255,255,255)",
            .blackLabel = "Schwarz: (0,0,0)" } },
};

// Reads the model after the last step and compares what the script named. Failures are reported
// without stopping, so one run shows every difference of a script.
void ExpectScriptResult(ColorDialogModel& model, const Expected& e, const QStringList& questions)
{
    for (const auto& [bar, position] : e.bars)
        EXPECT_EQ(model.Position(bar), position) << BarInfo(bar).name;
    // The test of e.radios is part of the loop condition, so an unset optional is never
    // dereferenced. If it is set, all four buttons are compared, which also proves that the others
    // went off.
    for (int i = 0; e.radios && i < kRadioCount; ++i)
        EXPECT_EQ(model.IsChecked(Radio(i)), (*e.radios)[i]) << ControlName(Radio(i));
    for (const auto& [edit, text] : e.edits)
        EXPECT_EQ(model.Text(edit), text) << ControlName(edit);
    if (e.white) {
        EXPECT_EQ(model.Position(Marker::OPCenter1), *e.white);
    }
    if (e.black) {
        EXPECT_EQ(model.Position(Marker::OPCenter2), *e.black);
    }
    if (e.koppeln) {
        EXPECT_EQ(model.IsChecked(Check::CBKoppel1), *e.koppeln);
    }
    // The factors come from bar positions divided by 100, so they are compared with a tolerance of
    // a few units in the last place and not bit by bit. Column 6 is included and must follow red.
    for (const auto& [row, values] : e.rows)
        for (int c = 0; c < kSatColumns; ++c)
            EXPECT_DOUBLE_EQ(model.Correction().SatFactors[row][c], values[c])
                << "row " << row << " column " << c;
    // The labels come out of drawing the curves, so the curves are drawn for every script,
    // including those that name no label. Extreme markers and offsets have to survive this too.
    const CastLabels labels = model.DrawCurves().labels;
    if (e.whiteLabel) {
        EXPECT_EQ(labels.LCoffHigh, *e.whiteLabel);
    }
    if (e.blackLabel) {
        EXPECT_EQ(labels.LCoffLow, *e.blackLabel);
    }
    if (e.curveLabels) {
        // The order must match CurveLabels: three gammas, then three contrasts. Comparing whole
        // arrays prints all six texts when one differs.
        const std::array<QString, 6> actual { labels.LBRgamma, labels.LBGgamma, labels.LBBgamma,
            labels.LBRKontrast, labels.LBGKontrast, labels.LBBKontrast };
        EXPECT_EQ(actual, *e.curveLabels);
    }
    // The count is checked apart from the texts, because the loop below would pass on an empty
    // list.
    EXPECT_EQ(questions.size(), e.questions);
    for (const QString& q : questions)
        EXPECT_EQ(q, "Wollen Sie alle Werte mit der aktuellen Einstellung synchronisieren?");
}

} // namespace

TEST(ColorDialogModel, Scripts)
{
    // Correction, model and answers are made anew for each script, so the scripts do not depend on
    // one another or on their order.
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        // The model works on this object by reference, so it has to be created before the model
        // and outlive it.
        ColorCorrection correction;
        ColorDialogModel model(correction);
        // Each question a step leaves is answered from the script, as the dialog asks the user.
        QStringList questions;
        std::size_t answered = 0;
        for (const Step& step : script.steps) {
            // The step gets both objects because a few steps, such as Factor, act on the
            // correction behind the model's back.
            step(model, correction);
            // The question is settled before the next step runs, as a dialog would hold the user
            // until it is answered. Answer must clear the pending question; if it did not, the
            // loop would end at the assertion below when the answers run out.
            while (model.PendingQuestion() != ColorDialogQuestion::None) {
                questions << QuestionText(model.PendingQuestion());
                // This has to be an ASSERT: going on would read past the end of the answers. It
                // leaves the whole test, so the scripts after this one do not run.
                ASSERT_LT(answered, script.answers.size()) << "unexpected question";
                model.Answer(script.answers[answered++]);
            }
        }
        ExpectScriptResult(model, script.expected, questions);
        // The model edits the correction it was given, not a copy.
        EXPECT_EQ(&model.Correction(), &correction);
    }
}

// Checks the numbers stored in the correction, where the scripts see the cast only through rounded
// label texts.
TEST(ColorDialogModel, CurvesFollowTheCastControls)
{
    ColorCorrection correction;
    ColorDialogModel model(correction);
    // A position is stored as a hundredth, -25 as -0.25 and 75 as 0.75. Both are exact in binary,
    // which is why plain equality works below.
    model.SetPosition(Bar::SBBgamma, -25);
    model.SetPosition(Bar::SBGKontrast, 75);
    model.PlaceMarkerAt(250, 41);
    // The curves are ordered red, green, blue, so SBGKontrast must reach index 1 and SBBgamma
    // index 2.
    const ChannelCurve* c = correction.Curves;
    EXPECT_EQ(c[0].WhitePoint, 228);
    // White points may pass 255: the marker adds 11 to green and 16 to blue, and neither sum is
    // cut to a byte.
    EXPECT_EQ(c[1].WhitePoint, 266);
    EXPECT_EQ(c[2].WhitePoint, 271);
    // The point lies on the white wheel, so the black points keep their 0.
    EXPECT_EQ(c[0].BlackPoint, 0);
    EXPECT_EQ(c[2].Gamma, -0.25);
    EXPECT_EQ(c[0].Gamma, 0.0);
    EXPECT_EQ(c[1].Contrast, 0.75);
}

// Invert negates the cast bars and reflects both markers through their wheel's centre, so two
// calls must cancel out. The white marker at (245, 36) goes to (480 - 245, 180 - 36) = (235, 144),
// and from there back to (245, 36).
TEST(ColorDialogModel, InvertTwiceRestoresEverything)
{
    // The first setup uses bars at the ends of their ranges, -100 and -50, whose negatives must
    // still fit. The last reflects markers at the ends of the 32-bit range, where the subtraction
    // wraps around; wrapping twice gives the start value again.
    const std::vector<std::vector<Step>> setups = {
        { BarTo(Bar::SBRgamma, 30), BarTo(Bar::SBGgamma, -20), BarTo(Bar::SBBKontrast, 50),
            BarTo(Bar::SBRKontrast, -100), BarTo(Bar::SBhighOff, 10), BarTo(Bar::SBlowOff, -50),
            Drag(250, 41), Drag(114, 31) },
        { Drag(300, 95), Drag(20, 100) }, // near the rims
        { PlaceMarker(Marker::OPCenter1, INT_MAX, INT_MIN),
            PlaceMarker(Marker::OPCenter2, INT_MIN, INT_MAX), Factor(2, 2, 1e300) },
    };
    for (std::size_t i = 0; i < setups.size(); ++i) {
        SCOPED_TRACE(i);
        ColorCorrection correction;
        ColorDialogModel model(correction);
        for (const Step& step : setups[i])
            step(model, correction);
        // Both are copies. The controls and the curves derived from them are kept apart because
        // each could drift without the other.
        const ColorDialogState before = model.State();
        const ColorCorrection curves = correction;
        model.Invert();
        // Without this check an Invert that did nothing would pass the test, since doing nothing
        // twice restores everything as well.
        EXPECT_FALSE(model.State() == before);
        model.Invert();
        EXPECT_EQ(model.State(), before);
        // Comparing bytes is stricter than ==. It would tell -0.0 from 0.0, and a gamma that came
        // back off by its last bit.
        EXPECT_EQ(std::memcmp(&correction.Curves, &curves.Curves, sizeof curves.Curves), 0);
    }
}

// TakeChanges reports what changed since it was last called, saturation table and curves
// separately, so the caller can redraw just the part concerned.
TEST(ColorDialogModel, ChangesTellWhatIsToBeDrawnAgain)
{
    ColorCorrection correction;
    ColorDialogModel model(correction);
    // A new model: everything is drawn once.
    EXPECT_EQ(model.TakeChanges(), (CorrectionChanges { .saturation = true, .curves = true }));
    // Taking the changes also clears them; a second call with nothing in between reports none.
    EXPECT_EQ(model.TakeChanges(), CorrectionChanges {});

    const CorrectionChanges table { .saturation = true };
    const CorrectionChanges curves { .curves = true };
    // The rows run in this order on one model and build on each other. The second sets the bar to
    // the 90 the first left, and the arrows act on the range chosen just before them.
    const struct {
        const char* what;
        Step step;
        CorrectionChanges expected;
    } cases[] = {
        { "a saturation bar", BarTo(Bar::SBRSat, 90), table },
        { "the same bar where it is", BarTo(Bar::SBRSat, 90), {} },
        // The bars move to show the row, the table stays.
        { "a tonal range shown", RadioOn(Radio::RBMitten), {} },
        { "the arrows", Arrows(1, true, 1), table },
        { "a check box", Tick(Check::CBGammaAll), {} },
        { "an offset", BarTo(Bar::SBlowOff, 3), curves },
        { "a gamma bar", BarTo(Bar::SBGgamma, 3), curves },
        { "a marker", Drag(250, 41), curves },
        { "a press outside the wheels", Drag(400, 300), {} },
        { "Reset (Sättigung), which derives the curves again",
            Press(&ColorDialogModel::ResetSaturation), { .saturation = true, .curves = true } },
        { "Umkehren", Press(&ColorDialogModel::Invert), curves },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.step(model, correction);
        // This also empties the record for the next row, so a change cannot leak from one case
        // into the following one.
        EXPECT_EQ(model.TakeChanges(), c.expected);
    }
    // Restoring applies no rule: whoever restores draws everything again.
    const ColorDialogSnapshot snapshot = model.Snapshot();
    // The bar is moved away first, so that Restore has a real difference to put back.
    model.SetPosition(Bar::SBRSat, 20);
    // Drops the change made by the bar move; otherwise it would be counted as one that Restore
    // reported.
    model.TakeChanges();
    model.Restore(snapshot);
    EXPECT_EQ(model.TakeChanges(), CorrectionChanges {});
}

// Takes a snapshot in the middle of a session, changes controls of several kinds, and expects
// Restore to bring back both the controls and the correction.
TEST(ColorDialogModel, SnapshotRestoresControlsAndTable)
{
    ColorCorrection correction;
    ColorDialogModel model(correction);
    model.SetPosition(Bar::SBGSat, 40);
    model.PlaceMarkerAt(114, 31);
    const ColorDialogSnapshot snapshot = model.Snapshot();

    // Coupling is ticked before the red bar moves, so the move to 170 carries all six saturation
    // bars with it. Restore must put back the bars and the box, and must not let coupling act on
    // the bars while it sets them.
    model.SetChecked(Check::CBKoppel1, true);
    model.SetPosition(Bar::SBRSat, 170);
    // Moves the black marker off (109, 26) and changes the curves, so that the checks on both have
    // something to find.
    model.Invert();
    model.EnterFactor(SatEdit::REB, "0.3");
    model.Restore(snapshot);

    EXPECT_EQ(model.State().bars, snapshot.state.bars);
    EXPECT_EQ(model.State().edits, snapshot.state.edits);
    EXPECT_FALSE(model.IsChecked(Check::CBKoppel1));
    EXPECT_EQ(model.Position(Marker::OPCenter2), (MarkerPos { 109, 26 }));
    // The whole record is compared, table and curves. Restore applies no rules, so the curves have
    // to come from the snapshot and not from being derived again.
    EXPECT_EQ(std::memcmp(&correction, &snapshot.correction, sizeof correction), 0);
    EXPECT_EQ(model.PendingQuestion(), ColorDialogQuestion::None);
}

TEST(ColorDialogModel, ControlNamesFindTheirControls)
{
    // Looks up each bar by its name in lower case, which shows that case is ignored and that
    // BarInfo's table stands in the order of the enum. A bar inserted in one of them alone would
    // fail here.
    for (int i = 0; i < kBarCount; ++i)
        EXPECT_EQ(FindBar(QString::fromLatin1(BarInfo(Bar(i)).name).toLower()), Bar(i));
    EXPECT_EQ(FindBar("SBhighOff"), Bar::SBhighOff);
    EXPECT_EQ(BarInfo(Bar::SBlowOff).min, -50);
    EXPECT_EQ(BarInfo(Bar::SBBKontrast).max, 100);
    EXPECT_EQ(FindRadio("RBHoehen"), Radio::RBHoehen);
    EXPECT_EQ(FindCheck("cbkoppel1"), Check::CBKoppel1);
    EXPECT_EQ(FindSatEdit("REM"), SatEdit::REM);
    EXPECT_EQ(FindMarker("OPCenter2"), Marker::OPCenter2);
    // An unknown name gives an empty optional, not some default control, so callers have to test
    // the result.
    EXPECT_FALSE(FindBar("SBXSat").has_value());
    EXPECT_FALSE(FindRadio("").has_value());
}
