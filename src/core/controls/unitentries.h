#pragma once
// The arithmetic of the unit edit box: its unit entries, the text it shows for a value, its spin
// step and the place of its parts. The value is held in one base unit; a unit's factor turns it
// into the number shown (shown = value x factor), and each unit has its own decimals.
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

// One unit offered: an entry "name|factor|decimals" such as "mm|1000|0" or "cm|/0.01|1".
struct UnitEntry {
    QString name;
    double factor = 1; // 0 when the factor text reads as 0: taking a number then fails
    int decimals = -1; // -1 (any negative): keep the box's decimals
};

// Reads one entry. The name and the factor are the first two runs of characters between '|'
// (runs of '|' count as one, a leading '|' is passed over: "m||3" is factor 3), each trimmed;
// the rest of the entry after the factor is the decimals text. An empty factor is 1; "/x" is 1 / x
// ("/" alone 1, a number x that reads as 0 gives 0); numbers read as StrToFloatOrZero does, and a
// factor that is no finite number is 0. An empty decimals text is -1, any other is read by
// StrToIntRound, whose RangeError for numbers beyond 32 bits goes to the caller. False for an
// entry whose name is empty.
bool ParseUnitEntry(const QString& entry, UnitEntry& unit);

// The units of a unit list, entries with an empty name left out.
std::vector<UnitEntry> ParseUnitList(const QStringList& entries);

// The most decimals the box shows; more would only add zeros.
constexpr int kMaxShownDecimals = 100;

// What the edit shows: " - " when not Valid; "<" and Min x Factor below Min, ">" and
// Max x Factor above Max, else Value x Factor; with Decimals digits (at most kMaxShownDecimals),
// no blanks.
QString UnitEditShownText(
    double value, bool valid, double minValue, double maxValue, double factor, int decimals);

// The value after a click on a spin button of the box (Value v, Increment s, both in the base
// unit). e = s x Round(v / s), halves to even. A value off the grid lands on the grid in the
// direction of the click (up: e when e lies above v by at least |v| / 100; down likewise); a
// value on the grid, within 1 %, moves by a whole step. An increment of 0 or no number leaves the
// value; a negative increment steps by its magnitude. Never returns -0.
double UnitSpinStep(double value, double increment, bool up);

// The sizes the box's layout depends on, in pixels.
struct UnitEditLayoutInput {
    int width = 0; // of the box
    int height = 0;
    int borderWidth = 1;
    bool singleBorder = false; // a single-line border round the box shifts its parts by 3
    int unitWidth = 55;
    int editWidth = 40;
    bool upDownVisible = false;
    int upDownWidth = 12;
    bool checkBoxVisible = false;
    int checkBoxWidth = 17;
};

struct UnitEditLayout {
    QRect edit;
    QRect unitList; // the drop-down list of units, shown over the unit label
    int unitItemHeight = 0;
    QRect unitLabel; // its width is the most the label may take
    QRect upDown;
    QRect checkBox;
    QRect caption; // its width is the most the caption may take
};

// Places the parts: the edit right of the caption and left of the unit, the spin buttons after
// the edit, the check box before the caption. Hidden parts are moved out of sight (x = W + 10).
UnitEditLayout LayOutUnitEdit(const UnitEditLayoutInput& in);
