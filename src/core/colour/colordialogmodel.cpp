/*
 * Turns moves of the dialog's controls into new saturation factors or tone curves in the
 * correction the model refers to. A bar that really moves goes through SetPosition and BarChanged:
 * a saturation bar stores the bars into table rows, the others derive the curves from all cast
 * controls together. Coupled bars follow through SetPosition again. Choosing a single tonal range
 * runs the other way, from the table to the bars, with m_satBarsShowingRow holding back the store.
 * m_changes collects what was touched until the caller takes it.
 */
#include "core/colour/colordialogmodel.h"

#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace
{

constexpr std::array<BarRange, kBarCount> kBars { {
    { "SBRSat", 0, 200, 100 },
    { "SBYSat", 0, 200, 100 },
    { "SBGSat", 0, 200, 100 },
    { "SBCSat", 0, 200, 100 },
    { "SBBSat", 0, 200, 100 },
    { "SBMSat", 0, 200, 100 },
    { "SBhighOff", -50, 50, 0 },
    { "SBlowOff", -50, 50, 0 },
    { "SBRgamma", -100, 100, 0 },
    { "SBGgamma", -100, 100, 0 },
    { "SBBgamma", -100, 100, 0 },
    { "SBRKontrast", -100, 100, 0 },
    { "SBGKontrast", -100, 100, 0 },
    { "SBBKontrast", -100, 100, 0 },
} };
constexpr const char* kRadioNames[kRadioCount] = { "RBTiefen", "RBMitten", "RBHoehen", "RBall" };
constexpr const char* kCheckNames[kCheckCount] = { "CBKoppel1", "CBGammaAll", "CBKontrastAll" };
constexpr const char* kEditNames[kSatEditCount] = { "RER", "REY", "REG", "REC", "REB", "REM" };
constexpr const char* kMarkerNames[2] = { "OPCenter1", "OPCenter2" };

constexpr Bar kSatBars[6]
    = { Bar::SBRSat, Bar::SBYSat, Bar::SBGSat, Bar::SBCSat, Bar::SBBSat, Bar::SBMSat };
constexpr Bar kGammaBars[3] = { Bar::SBRgamma, Bar::SBGgamma, Bar::SBBgamma };
constexpr Bar kContrastBars[3] = { Bar::SBRKontrast, Bar::SBGKontrast, Bar::SBBKontrast };
// The order in which coupling and the arrows move the saturation bars.
constexpr Bar kCoupleOrder[6]
    = { Bar::SBRSat, Bar::SBGSat, Bar::SBBSat, Bar::SBCSat, Bar::SBYSat, Bar::SBMSat };

// Phases of the cast per channel: red points up on the wheels, green and blue 120 degrees on.
constexpr double kPi = std::numbers::pi;
// The phases lie 120 degrees apart, so their cosines add up to zero: a cast raises some channels
// by as much as it lowers others, apart from rounding.
constexpr double kCastPhase[3] = { kPi / 2.0, 11.0 * kPi / 6.0, 7.0 * kPi / 6.0 };

bool IsSatBar(Bar bar)
{
    // Holds only while the six saturation bars come first in Bar; BarChanged also uses their
    // number as the index of the edit beside them.
    return int(bar) <= int(Bar::SBMSat);
}

bool IsGammaBar(Bar bar)
{
    return bar == Bar::SBRgamma || bar == Bar::SBGgamma || bar == Bar::SBBgamma;
}

bool IsContrastBar(Bar bar)
{
    return bar == Bar::SBRKontrast || bar == Bar::SBGKontrast || bar == Bar::SBBKontrast;
}

// Value x 100 as a bar position in Min..Max, rounded half to even; clamped first, so factors
// from files such as 1e300 or not-a-number give a position instead of an overflow.
int PositionFor(double hundredths, int min, int max)
{
    if (!(hundredths >= min))
        return min;
    if (hundredths > max)
        return max;
    // Both limits were tested before, so the conversion to int cannot overflow. With the default
    // rounding mode 62.5 gives 62 and 63.5 gives 64.
    return int(std::nearbyint(hundredths));
}

// The index of the match becomes the enumerator, so each name table must keep the order of its
// enumeration.
template <typename Enum, std::size_t N>
std::optional<Enum> FindName(const char* const (&names)[N], const QString& name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return Enum(i);
    return std::nullopt;
}

// Cast term of one channel: up to r/2 levels, largest for the hue the marker points at.
int CastTerm(const WheelPoint& p, int channel)
{
    // A marker at r = 40 in the exact direction of one channel gives that channel 20 and the other
    // two -10 each.
    return int(std::nearbyint(std::cos(p.theta + kCastPhase[channel]) * p.r / 2.0));
}

} // namespace

const BarRange& BarInfo(Bar bar)
{
    return kBars[std::size_t(bar)];
}

const char* ControlName(Radio radio)
{
    return kRadioNames[int(radio)];
}

const char* ControlName(Check check)
{
    return kCheckNames[int(check)];
}

const char* ControlName(SatEdit edit)
{
    return kEditNames[int(edit)];
}

const char* ControlName(Marker marker)
{
    return kMarkerNames[int(marker)];
}

std::optional<Bar> FindBar(const QString& name)
{
    for (std::size_t i = 0; i < kBars.size(); ++i)
        if (name.compare(QLatin1String(kBars[i].name), Qt::CaseInsensitive) == 0)
            return Bar(i);
    return std::nullopt;
}

std::optional<Radio> FindRadio(const QString& name)
{
    return FindName<Radio>(kRadioNames, name);
}

std::optional<Check> FindCheck(const QString& name)
{
    return FindName<Check>(kCheckNames, name);
}

std::optional<SatEdit> FindSatEdit(const QString& name)
{
    return FindName<SatEdit>(kEditNames, name);
}

std::optional<Marker> FindMarker(const QString& name)
{
    return FindName<Marker>(kMarkerNames, name);
}

void DeriveCurves(const CastControls& controls, ChannelCurve (&curves)[3])
{
    // Marker centres in doubles: positions from files may lie anywhere in 32 bits.
    const WheelPoint white = WheelPolar(double(controls.white.Left) + 5.0,
        double(controls.white.Top) + 5.0, kWhiteWheelX, kWhiteWheelY);
    // Outside the wheel the white points stay as they are, and highOff has no effect either.
    // Inside, an offset of 0 and a cast term of 20 give a white point of 235, which brightens that
    // channel.
    if (white.r < kWheelRadius)
        for (int k = 0; k < 3; ++k)
            curves[k].WhitePoint = controls.highOff - CastTerm(white, k) + 255;
    const WheelPoint black = WheelPolar(double(controls.black.Left) + 5.0,
        double(controls.black.Top) + 5.0, kBlackWheelX, kBlackWheelY);
    if (black.r < kWheelRadius)
        for (int k = 0; k < 3; ++k)
            curves[k].BlackPoint = controls.lowOff - CastTerm(black, k);
    for (int k = 0; k < 3; ++k) {
        curves[k].Gamma = controls.gamma[k] / 100.0;
        curves[k].Contrast = controls.contrast[k] / 100.0;
    }
}

ColorDialogModel::ColorDialogModel(ColorCorrection& correction)
    : m_correction(correction)
{
    ResetColorCorrection(m_correction);
    for (std::size_t i = 0; i < kBars.size(); ++i)
        m_state.bars[i] = kBars[i].initial;
    m_state.radios.fill(false);
    m_state.radios[std::size_t(Radio::RBHoehen)] = true;
    m_state.checks.fill(false);
    m_state.edits.fill(QStringLiteral("1.00"));
    m_state.white = kWhiteMarkerHome;
    m_state.black = kBlackMarkerHome;
    m_satMap = SatMapImage();
}

MarkerPos ColorDialogModel::Position(Marker marker) const
{
    return marker == Marker::OPCenter1 ? m_state.white : m_state.black;
}

void ColorDialogModel::SetPosition(Bar bar, int position)
{
    const BarRange& range = BarInfo(bar);
    position = std::clamp(position, range.min, range.max);
    int& current = m_state.bars[std::size_t(bar)];
    if (position == current)
        return;
    // The new position is stored before the rules run. Coupled bars call back here for this one,
    // find it already in place and return, which ends the recursion.
    current = position;
    BarChanged(bar);
}

void ColorDialogModel::BarChanged(Bar bar)
{
    if (IsSatBar(bar)) {
        m_state.edits[std::size_t(bar)] = RealEditText(Position(bar) / 100.0, 2);
        SatBarMoved(bar);
    } else if (IsGammaBar(bar)) {
        FollowGroup(bar, kGammaBars, Check::CBGammaAll);
        DeriveCurves();
    } else if (IsContrastBar(bar)) {
        FollowGroup(bar, kContrastBars, Check::CBKontrastAll);
        DeriveCurves();
    } else {
        DeriveCurves();
    }
}

// Each follower goes through SetPosition and so calls this again as the sender. Moving red to 30
// takes green there, green takes blue, and nothing is left to move on the way back.
void ColorDialogModel::FollowGroup(Bar sender, const Bar (&group)[3], Check colourless)
{
    // "Farblos": the three channels move as one, so the curve changes no hue.
    if (IsChecked(colourless))
        for (Bar bar : group)
            if (bar != sender)
                SetPosition(bar, Position(sender));
}

void ColorDialogModel::SetChecked(Radio radio, bool checked)
{
    bool& current = m_state.radios[std::size_t(radio)];
    if (current == checked)
        return;
    current = checked;
    if (!checked)
        return;
    for (std::size_t i = 0; i < m_state.radios.size(); ++i)
        if (i != std::size_t(radio))
            m_state.radios[i] = false;
    // The other buttons are already unchecked here, since ShowRangeOnSatBars takes its row from
    // the checked one. "Alle" by itself touches neither the bars nor the table.
    if (radio != Radio::RBall)
        ShowRangeOnSatBars();
    else if (!m_loadingSettings)
        m_question = ColorDialogQuestion::SyncAllRanges;
}

void ColorDialogModel::SetChecked(Check check, bool checked)
{
    m_state.checks[std::size_t(check)] = checked;
}

void ColorDialogModel::SetText(SatEdit edit, const QString& text)
{
    m_state.edits[std::size_t(edit)] = text;
}

void ColorDialogModel::SetPosition(Marker marker, MarkerPos position)
{
    (marker == Marker::OPCenter1 ? m_state.white : m_state.black) = position;
}

void ColorDialogModel::EnterFactor(SatEdit edit, const QString& typed)
{
    QString& text = m_state.edits[std::size_t(edit)];
    // The bar is set from the rewritten text, not from the typed one, so digits beyond the second
    // decimal cannot reach it. A factor of 1.5 becomes position 150.
    text = RealEditText(TypedNumberValue(typed), 2);
    const Bar bar = kSatBars[std::size_t(edit)];
    const BarRange& range = BarInfo(bar);
    SetPosition(bar, PositionFor(StrToFloatOrZero(text) * 100.0, range.min, range.max));
}

void ColorDialogModel::SatBarMoved(Bar sender)
{
    // Stored before the others follow, with their old values still in the row; each follower
    // stores again when it moves, so the last one leaves six equal factors.
    StoreSatBars();
    // "koppeln": the other five follow.
    if (!IsChecked(Check::CBKoppel1))
        return;
    for (Bar bar : kCoupleOrder)
        if (bar != sender)
            SetPosition(bar, Position(sender));
}

void ColorDialogModel::StoreSatBars()
{
    if (m_satBarsShowingRow)
        return;
    // Later matches win; with no range checked the bars belong to row 3.
    int first = 3;
    int last = 3;
    if (IsChecked(Radio::RBHoehen))
        first = 3, last = 4;
    if (IsChecked(Radio::RBMitten))
        first = 2, last = 2;
    if (IsChecked(Radio::RBTiefen))
        first = 0, last = 1;
    if (IsChecked(Radio::RBall))
        first = 0, last = 4;
    // LookupSatFactor spreads luminance 0 to 1 over rows 0 to 4, so RBTiefen owns the two darkest
    // rows, RBMitten the middle one and RBHoehen the two brightest.
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < 6; ++column)
            m_correction.SatFactors[row][column] = Position(kSatBars[column]) / 100.0;
        // Column 6 repeats red because hue is a circle: LookupSatFactor blends from column 5 into
        // it just before the hue returns to column 0.
        m_correction.SatFactors[row][6] = Position(Bar::SBRSat) / 100.0;
    }
    m_changes.saturation = true;
}

void ColorDialogModel::ShowRangeOnSatBars()
{
    // Without this flag the first bar set would store all six, and the five still showing the old
    // range would overwrite the factors about to be read.
    m_satBarsShowingRow = true;
    int row = 3;
    if (IsChecked(Radio::RBHoehen))
        row = 3;
    else if (IsChecked(Radio::RBMitten))
        row = 2;
    else if (IsChecked(Radio::RBTiefen))
        row = 1;
    else if (IsChecked(Radio::RBall))
        row = 2;
    // Coupling still acts while the bars are set, so with "koppeln" all end at one value.
    for (int column = 0; column < 6; ++column) {
        const BarRange& range = BarInfo(kSatBars[column]);
        SetPosition(kSatBars[column],
            PositionFor(m_correction.SatFactors[row][column] * 100.0, range.min, range.max));
    }
    m_satBarsShowingRow = false;
}

QString QuestionText(ColorDialogQuestion question)
{
    switch (question) {
    case ColorDialogQuestion::SyncAllRanges:
        return QStringLiteral(
            "Wollen Sie alle Werte mit der aktuellen Einstellung synchronisieren?");
    case ColorDialogQuestion::None:
        break;
    }
    return {};
}

void ColorDialogModel::Answer(bool yes)
{
    // The question is cleared before it is acted on, so a second call does nothing. Yes, with
    // RBall checked, writes the bars into rows 0 to 4; no shows the row of RBHoehen on the bars
    // instead.
    const ColorDialogQuestion question = std::exchange(m_question, ColorDialogQuestion::None);
    if (question != ColorDialogQuestion::SyncAllRanges)
        return;
    if (yes)
        StoreSatBars();
    else
        SetChecked(Radio::RBHoehen, true);
}

void ColorDialogModel::ResetSaturation()
{
    ResetColorCorrection(m_correction);
    ShowRangeOnSatBars();
    // Reported here, since StoreSatBars, which otherwise does it, is held back while the bars show
    // the row.
    m_changes.saturation = true;
    // The reset cleared the curves too; derive them again so that the cast the "Farbstich"
    // sheet still shows stays in force for the print, the test window and the wedge.
    DeriveCurves();
}

void ColorDialogModel::StepSaturation(int step)
{
    // Every bar steps by itself: coupling would move the others along with the first.
    const bool coupled = IsChecked(Check::CBKoppel1);
    SetChecked(Check::CBKoppel1, false);
    // SetPosition clamps each bar alone: a step of 10 takes 195 to 200 and 120 to 130, so a
    // difference lost at the limit does not come back with the opposite step.
    for (Bar bar : kCoupleOrder)
        SetPosition(bar, Position(bar) + step);
    SetChecked(Check::CBKoppel1, coupled);
}

QImage ColorDialogModel::DrawSaturationGraph() const
{
    return SaturationGraphImage(m_satMap, m_correction);
}

void ColorDialogModel::PlaceMarkerAt(int x, int y)
{
    // The state holds a marker's top left corner, so 5 is taken off to put its centre on the point
    // clicked.
    if (InsideWheel(x, y, kWhiteWheelX, kWhiteWheelY)) {
        m_state.white = { x - 5, y - 5 };
        DeriveCurves();
    } else if (InsideWheel(x, y, kBlackWheelX, kBlackWheelY)) {
        m_state.black = { x - 5, y - 5 };
        DeriveCurves();
    }
}

void ColorDialogModel::ResetGamma()
{
    for (Bar bar : kGammaBars)
        SetPosition(bar, 0);
    // SetPosition derives nothing for a bar already at 0; this call has the curves derived and
    // reported in any case.
    DeriveCurves();
}

void ColorDialogModel::ResetContrast()
{
    for (Bar bar : kContrastBars)
        SetPosition(bar, 0);
    DeriveCurves();
}

void ColorDialogModel::ResetWhiteAndBlack()
{
    m_state.white = kWhiteMarkerHome;
    m_state.black = kBlackMarkerHome;
    SetPosition(Bar::SBhighOff, 0);
    SetPosition(Bar::SBlowOff, 0);
    // Needed for the markers, which were written straight into the state; the offsets derive the
    // curves only if they move.
    DeriveCurves();
}

void ColorDialogModel::ResetCast()
{
    for (Bar bar : kContrastBars)
        SetPosition(bar, 0);
    for (Bar bar : kGammaBars)
        SetPosition(bar, 0);
    SetPosition(Bar::SBhighOff, 0);
    SetPosition(Bar::SBlowOff, 0);
    m_state.white = kWhiteMarkerHome;
    m_state.black = kBlackMarkerHome;
    DeriveCurves();
}

void ColorDialogModel::Invert()
{
    const Bar order[8] = { Bar::SBRKontrast, Bar::SBGKontrast, Bar::SBBKontrast, Bar::SBRgamma,
        Bar::SBGgamma, Bar::SBBgamma, Bar::SBhighOff, Bar::SBlowOff };
    // The ranges of these bars are symmetric, so a negated position is never clamped. With
    // "Farblos" checked each bar takes its group along: a group at 30 goes to -30, back to 30 and
    // to -30 again. It ends negated because a group has three bars, an odd number.
    for (Bar bar : order)
        SetPosition(bar, -Position(bar));
    InvertMarkers(m_state.white, m_state.black);
    DeriveCurves();
}

// Gathers the controls from the state and leaves the work to the free function, which needs the
// leading :: because this method hides it. The change is reported even if the curves come out the
// same.
void ColorDialogModel::DeriveCurves()
{
    CastControls controls;
    controls.white = m_state.white;
    controls.black = m_state.black;
    controls.highOff = Position(Bar::SBhighOff);
    controls.lowOff = Position(Bar::SBlowOff);
    for (int k = 0; k < 3; ++k) {
        controls.gamma[k] = Position(kGammaBars[k]);
        controls.contrast[k] = Position(kContrastBars[k]);
    }
    ::DeriveCurves(controls, m_correction.Curves);
    m_changes.curves = true;
}

CurvePictures ColorDialogModel::DrawCurves() const
{
    return { CurveStripImage(m_correction), CurveLabelTexts(m_correction) };
}

ColorDialogSnapshot ColorDialogModel::Snapshot() const
{
    return { m_state, m_correction };
}

void ColorDialogModel::Restore(const ColorDialogSnapshot& snapshot)
{
    // SetPosition is avoided because its rules would store the bars into the table, which can hold
    // more than the bars show. m_correction is a reference, so its assignment writes into the
    // object given to the constructor.
    m_state = snapshot.state;
    m_correction = snapshot.correction;
}
