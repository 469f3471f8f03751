// The colour dialog's state in colour definition files (".kvc") and in the saved settings: one
// layout for both, written and read through a settings store.
#include "core/colour/colordialogmodel.h"
#include "core/settings/settingsstore.h"
#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// The persisted controls in the dialog's order, which is the order of the keys in the files.
struct PersistedControl {
    // The kind tells which enum index is cast back to: Bar, Radio, SatEdit or Check. The same
    // number names a different control under each kind, so the two fields must be changed
    // together.
    enum Kind { BarKind, RadioKind, EditKind, CheckKind } kind;
    int index;
};
// Reading walks this table as well as writing, so the order is also the order in which the setters
// run. The four radios stand after five of the saturation bars and before the sixth, so a radio's
// reaction can still move bars that were already set; ReadControls therefore keeps the stored bar
// values aside.
constexpr PersistedControl kFormOrder[] = {
    { PersistedControl::BarKind, int(Bar::SBYSat) },
    { PersistedControl::BarKind, int(Bar::SBGSat) },
    { PersistedControl::BarKind, int(Bar::SBCSat) },
    { PersistedControl::BarKind, int(Bar::SBBSat) },
    { PersistedControl::BarKind, int(Bar::SBMSat) },
    { PersistedControl::RadioKind, int(Radio::RBTiefen) },
    { PersistedControl::RadioKind, int(Radio::RBMitten) },
    { PersistedControl::RadioKind, int(Radio::RBHoehen) },
    { PersistedControl::RadioKind, int(Radio::RBall) },
    { PersistedControl::BarKind, int(Bar::SBRSat) },
    { PersistedControl::EditKind, int(SatEdit::RER) },
    { PersistedControl::EditKind, int(SatEdit::REY) },
    { PersistedControl::EditKind, int(SatEdit::REG) },
    { PersistedControl::EditKind, int(SatEdit::REC) },
    { PersistedControl::EditKind, int(SatEdit::REB) },
    { PersistedControl::EditKind, int(SatEdit::REM) },
    { PersistedControl::CheckKind, int(Check::CBKoppel1) },
    { PersistedControl::BarKind, int(Bar::SBhighOff) },
    { PersistedControl::BarKind, int(Bar::SBlowOff) },
    { PersistedControl::BarKind, int(Bar::SBRgamma) },
    { PersistedControl::BarKind, int(Bar::SBGgamma) },
    { PersistedControl::BarKind, int(Bar::SBBgamma) },
    { PersistedControl::CheckKind, int(Check::CBGammaAll) },
    { PersistedControl::BarKind, int(Bar::SBRKontrast) },
    { PersistedControl::BarKind, int(Bar::SBGKontrast) },
    { PersistedControl::BarKind, int(Bar::SBBKontrast) },
    { PersistedControl::CheckKind, int(Check::CBKontrastAll) },
};

QString Section()
{
    return QString::fromLatin1(kColorDialogSection);
}

QString Key(const char* name)
{
    return QString::fromLatin1(name);
}

// "sf" + row + column, one digit each.
QString FactorKey(int row, int column)
{
    // Row 1, column 4 gives "sf14". The keys are distinct only while both numbers stay below 10:
    // row 1, column 11 and row 11, column 1 would both give "sf111".
    return QStringLiteral("sf%1%2").arg(row).arg(column);
}

} // namespace

// The section alone is enough, and no key inside it is looked at. Without it, a single marker or
// factor key at the top level suffices, so a partly filled file is accepted too.
bool IsColorDefinition(SettingsStore& store)
{
    if (store.SectionExists(Section()))
        return true;
    // A top level alone counts only with the markers or factors in it: a template has a top
    // level too, with the window's bounds.
    const QString top;
    for (const char* key : { "CP1X", "CP1Y", "CP2X", "CP2Y" })
        if (store.ValueExists(top, QString::fromLatin1(key)))
            return true;
    for (int row = 0; row < kSatRows; ++row)
        for (int column = 0; column < kSatColumns; ++column)
            if (store.ValueExists(top, FactorKey(row, column)))
                return true;
    return false;
}

QString ColorFileName(const QString& chosen)
{
    // An empty choice or a bare folder has no file name to extend and goes back unchanged.
    if (chosen.isEmpty() || chosen.endsWith('/'))
        return chosen;
    // Only the part after the last slash is searched for a dot, so "/a.b/warm" becomes
    // "/a.b/warm.kvc" while "/a/warm.txt" stays. Without a slash lastIndexOf gives -1, and the + 1
    // makes the name start at 0.
    const QString name = chosen.mid(chosen.lastIndexOf('/') + 1);
    return name.contains('.') ? chosen : chosen + QStringLiteral(".kvc");
}

// Controls go into the dialog's section, markers and factors to the top level; ReadControls and
// ReadTable must use the same places and keys. Factors are written with two decimals, so finer
// digits are lost on the way through a file.
void ColorDialogModel::WriteSettings(SettingsStore& store) const
{
    const QString section = Section();
    for (const PersistedControl& c : kFormOrder) {
        switch (c.kind) {
        case PersistedControl::BarKind:
            store.WriteInteger(section, Key(BarInfo(Bar(c.index)).name), Position(Bar(c.index)));
            break;
        case PersistedControl::RadioKind:
            store.WriteBool(section, Key(ControlName(Radio(c.index))), IsChecked(Radio(c.index)));
            break;
        // The edit's text is stored as it stands; it is turned into a number only on reading.
        case PersistedControl::EditKind:
            store.WriteString(section, Key(ControlName(SatEdit(c.index))), Text(SatEdit(c.index)));
            break;
        case PersistedControl::CheckKind:
            store.WriteBool(section, Key(ControlName(Check(c.index))), IsChecked(Check(c.index)));
            break;
        }
    }
    const QString top;
    store.WriteInteger(top, QStringLiteral("CP1X"), m_state.white.Left);
    store.WriteInteger(top, QStringLiteral("CP1Y"), m_state.white.Top);
    store.WriteInteger(top, QStringLiteral("CP2X"), m_state.black.Left);
    store.WriteInteger(top, QStringLiteral("CP2Y"), m_state.black.Top);
    for (int row = 0; row < kSatRows; ++row)
        for (int column = 0; column < kSatColumns; ++column)
            store.WriteString(top, FactorKey(row, column),
                FloatToFixed(m_correction.SatFactors[row][column], 5, 2));
}

// Loads in a fixed order: controls, then the table, then the saturation bars once more, and the
// curves last, when all their inputs are in place. Any exception brings back the snapshot and goes
// on to the caller.
void ColorDialogModel::ReadSettings(SettingsStore& store)
{
    // Taken outside the try block, before anything is changed: if this throws, there is nothing to
    // undo.
    const ColorDialogSnapshot before = Snapshot();
    try {
        // Filled by bar index, not by reading order; a slot that no bar in kFormOrder fills would
        // be shown as 0.
        std::array<int, kSatEditCount> satBars {};
        m_loadingSettings = true;
        ReadControls(store, satBars);
        ReadTable(store);
        ShowStoredSatBars(satBars);
        m_loadingSettings = false;
        // ReadTable assigns the factors directly, without a setter that could note the change, so
        // it is noted here.
        m_changes.saturation = true;
        DeriveCurves();
    } catch (...) {
        // A store that fails half-way leaves the dialog and the correction as they were.
        Restore(before);
        m_loadingSettings = false;
        // ShowStoredSatBars may have thrown with this flag still raised, so it is lowered here as
        // well.
        m_satBarsShowingRow = false;
        throw;
    }
}

// Each read passes the control's present value as the default, so a file that names only some
// controls can be loaded over the current dialog.
void ColorDialogModel::ReadControls(SettingsStore& store, std::array<int, kSatEditCount>& satBars)
{
    const QString section = Section();
    for (const PersistedControl& c : kFormOrder) {
        switch (c.kind) {
        case PersistedControl::BarKind: {
            const Bar bar = Bar(c.index);
            const BarRange& range = BarInfo(bar);
            // The store may hold any integer; one outside the bar's range is moved to the nearer
            // end before it reaches the bar or satBars.
            const int stored = std::clamp(
                store.ReadInteger(section, Key(range.name), Position(bar)), range.min, range.max);
            // The saturation bars have the indices below kSatEditCount. Their values are kept
            // because the position set below may not last until the end of the loop.
            if (c.index < kSatEditCount)
                satBars[std::size_t(c.index)] = stored;
            SetPosition(bar, stored);
            break;
        }
        case PersistedControl::RadioKind: {
            const Radio radio = Radio(c.index);
            SetChecked(radio, store.ReadBool(section, Key(ControlName(radio)), IsChecked(radio)));
            break;
        }
        case PersistedControl::EditKind: {
            // The edit takes the text, then shows its value in its own format.
            const SatEdit edit = SatEdit(c.index);
            const QString text = store.ReadString(section, Key(ControlName(edit)), Text(edit));
            SetText(edit, RealEditText(StrToFloatOrZero(text), 2));
            break;
        }
        case PersistedControl::CheckKind: {
            const Check check = Check(c.index);
            SetChecked(check, store.ReadBool(section, Key(ControlName(check)), IsChecked(check)));
            break;
        }
        }
    }
}

void ColorDialogModel::ReadTable(SettingsStore& store)
{
    const QString top;
    // Changed as a copy, so that both coordinates reach the marker in one SetPosition call and an
    // absent one keeps its old value.
    MarkerPos white = m_state.white;
    white.Left = store.ReadInteger(top, QStringLiteral("CP1X"), white.Left);
    white.Top = store.ReadInteger(top, QStringLiteral("CP1Y"), white.Top);
    SetPosition(Marker::OPCenter1, white);
    MarkerPos black = m_state.black;
    black.Left = store.ReadInteger(top, QStringLiteral("CP2X"), black.Left);
    black.Top = store.ReadInteger(top, QStringLiteral("CP2Y"), black.Top);
    SetPosition(Marker::OPCenter2, black);
    for (int row = 0; row < kSatRows; ++row)
        for (int column = 0; column < kSatColumns; ++column) {
            // A reference into the live table: the present factor is the default, and the result
            // replaces it at once. Running after ReadControls, this has the last word over
            // anything the setters did to the table.
            double& factor = m_correction.SatFactors[row][column];
            // + 0.0: a stored "-0" is the factor 0, saved again as " 0.00", not "-0.00".
            factor = store.ReadFloat(top, FactorKey(row, column), factor) + 0.0;
        }
}

void ColorDialogModel::ShowStoredSatBars(const std::array<int, kSatEditCount>& satBars)
{
    // The tonal-range click while reading showed the old table's row on the bars; put them back
    // where the file has them, so the next move does not write that row over the loaded one.
    const bool coupled = IsChecked(Check::CBKoppel1);
    // Written past SetChecked, so that setter's reactions do not run; the bars below are set with
    // the coupling off, and the loaded state returns the same way afterwards.
    m_state.checks[std::size_t(Check::CBKoppel1)] = false;
    m_satBarsShowingRow = true;
    // Bar numbers below kSatEditCount double as table columns, so renumbering the Bar enum would
    // put values on the wrong bars.
    for (int column = 0; column < kSatEditCount; ++column)
        SetPosition(Bar(column), satBars[std::size_t(column)]);
    m_satBarsShowingRow = false;
    m_state.checks[std::size_t(Check::CBKoppel1)] = coupled;
}
