#include "core/controls/unitentries.h"

#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"
#include "core/text/tokenizer.h"

#include <algorithm>
#include <cmath>

namespace
{

// Blanks and control characters off both ends, as the entries' fields have always been trimmed.
QString TrimBlanks(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] <= u' ')
        ++from;
    while (to > from && s[to - 1] <= u' ')
        --to;
    return s.mid(from, to - from);
}

double FactorOf(const QString& text)
{
    if (text.isEmpty())
        return 1;
    double factor = 0;
    if (text.startsWith(u'/')) {
        const QString rest = text.mid(1);
        if (rest.isEmpty())
            return 1;
        const double divisor = StrToFloatOrZero(rest);
        factor = divisor == 0 ? 0 : 1 / divisor;
    } else {
        factor = StrToFloatOrZero(text);
    }
    // "/1e-310" would give infinity, which shows as "INF" and turns every typed number into 0.
    return std::isfinite(factor) ? factor : 0;
}

} // namespace

bool ParseUnitEntry(const QString& entry, UnitEntry& unit)
{
    // Split as the unit box has always split its list: runs of '|' count as one and a leading
    // '|' is passed over, so "m||3" is factor 3 and "|cm|/0.01|1" is the unit "cm". Stored unit
    // lists were written against this.
    const QString bar = QStringLiteral("|");
    Tokenizer tokens(entry);
    const QString name = TrimBlanks(tokens.NextToken(bar));
    if (name.isEmpty())
        return false;
    const QString factorText = TrimBlanks(tokens.NextToken(bar));
    const QString decimalsText = tokens.RestOfText();
    UnitEntry result;
    result.name = name;
    result.factor = FactorOf(factorText);
    result.decimals = decimalsText.isEmpty() ? -1 : StrToIntRound(decimalsText);
    unit = result;
    return true;
}

std::vector<UnitEntry> ParseUnitList(const QStringList& entries)
{
    std::vector<UnitEntry> units;
    for (const QString& entry : entries) {
        UnitEntry unit;
        if (ParseUnitEntry(entry, unit))
            units.push_back(unit);
    }
    return units;
}

QString UnitEditShownText(
    double value, bool valid, double minValue, double maxValue, double factor, int decimals)
{
    // A unit entry may ask for any 32-bit number of decimals; beyond the digits a Double holds
    // only zeros follow, and two billion of them would exhaust the memory.
    decimals = std::min(decimals, kMaxShownDecimals);
    if (!valid)
        return QStringLiteral(" - ");
    if (value < minValue)
        return u'<' + RealEditText(minValue * factor, decimals);
    if (value > maxValue)
        return u'>' + RealEditText(maxValue * factor, decimals);
    return RealEditText(value * factor, decimals);
}

double UnitSpinStep(double value, double increment, bool up)
{
    const double s = std::fabs(increment);
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(value))
        return value;
    const double e = s * std::nearbyint(value / s);
    const double onePercent = std::fabs(value) / 100;
    double result;
    // e == value is a value on the grid: it moves a whole step even at 0, where 1 % is nothing.
    if (up)
        result = (e - value >= onePercent && e != value) ? e : e + s;
    else
        result = (value - e >= onePercent && e != value) ? e : e - s;
    return std::isfinite(result) ? result + 0.0 : value; // + 0.0 turns -0 into 0
}

UnitEditLayout LayOutUnitEdit(const UnitEditLayoutInput& in)
{
    const int b = in.borderWidth;
    const int a = in.singleBorder ? 3 : 0;
    const int w = in.width;
    const int u = in.unitWidth;
    const int p = in.upDownVisible ? in.upDownWidth : 0;
    const int hidden = w + 10;
    UnitEditLayout out;

    const int editHeight = std::max(0, in.height - 2 * b);
    const int editTop = b - a;
    const int editLeft = w + b + a - u - p - in.editWidth;
    out.edit = QRect(editLeft, editTop, in.editWidth, editHeight);

    const int unitLeft = w - u + 1;
    out.unitList = QRect(unitLeft, editTop, std::max(0, w - a - 1 - unitLeft), editHeight);
    out.unitItemHeight = std::max(0, editHeight - 6);

    const int captionTop = b + a + 3;
    const int labelLeft = w - u + 4;
    out.unitLabel = QRect(labelLeft, captionTop, std::max(0, w - a - 1 - labelLeft), editHeight);

    const int upDownLeft = in.upDownVisible ? editLeft + in.editWidth + a - 1 : hidden;
    out.upDown = QRect(upDownLeft, editTop + 1, in.upDownWidth, std::max(0, editHeight - 2));

    int captionLeft;
    if (in.checkBoxVisible) {
        out.checkBox = QRect(a + b + 1, editTop + std::max(0, (editHeight - in.checkBoxWidth) / 2),
            in.checkBoxWidth, in.checkBoxWidth);
        captionLeft = a + b + in.checkBoxWidth + 1;
    } else {
        out.checkBox = QRect(hidden, editTop, in.checkBoxWidth, in.checkBoxWidth);
        captionLeft = b + a + 3;
    }
    out.caption = QRect(captionLeft, captionTop, std::max(0, editLeft - captionLeft), editHeight);
    return out;
}
