#pragma once
// What must hold for any unit list of the unit edit box: each line of the input is one entry
// "name|factor|decimals". The fuzz target stops on the first broken rule; the seed replay test
// runs the same check on every file of fuzz/seeds/unitentries and fuzz/regressions/unitentries.
// Returns an empty text when all is well, else what went wrong.
#include "core/controls/unitentries.h"
#include "core/text/texthelpers.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <string>

namespace fuzzcheck
{

inline std::string CheckUnitEntry(const QString& entry)
{
    UnitEntry unit;
    bool parsed = false;
    try {
        parsed = ParseUnitEntry(entry, unit);
    } catch (const RangeError&) {
        // Only a decimals text beyond 32 bits may throw, and that needs a second '|'.
        if (entry.count(u'|') < 2)
            return "range error without a decimals field";
        return {};
    }
    // The name is the first field that is not empty; '|' before it is passed over.
    const QString firstField = entry.section(u'|', 0, 0, QString::SectionSkipEmpty);
    bool blankName = true;
    for (QChar c : firstField)
        blankName = blankName && c <= u' ';
    if (parsed == blankName)
        return "an entry with a name skipped, or one without a name kept";
    if (!parsed)
        return {};
    if (unit.name.isEmpty() || unit.name.contains(u'|') || unit.name.front() <= u' '
        || unit.name.back() <= u' ')
        return "name not trimmed or holding a '|'";
    if (!std::isfinite(unit.factor))
        return "factor not finite";
    if (entry.count(u'|') < 2 && unit.decimals != -1)
        return "decimals without a decimals field";
    if (entry.count(u'|') < 1 && unit.factor != 1)
        return "factor other than 1 without a factor field";

    // Whatever the unit, showing a value stays bounded and stepping it ends on a number.
    const int decimals = unit.decimals < 0 ? 1 : unit.decimals;
    for (double value : { 0.0, -1.5, 0.0125, 1e300, -1e-300 }) {
        const QString shown
            = UnitEditShownText(value, true, -3.4e38, 3.4e38, unit.factor, decimals);
        if (shown.isEmpty() || shown.size() > kMaxShownDecimals + 400)
            return "shown text empty or unbounded";
        if (shown.contains(u' '))
            return "shown text holds a blank";
        const double up = UnitSpinStep(value, 1, true);
        if (!std::isfinite(up) || up < value)
            return "a step up went down or off the numbers";
    }
    return {};
}

inline std::string CheckUnitEntriesBytes(const QByteArray& bytes)
{
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        std::string problem = CheckUnitEntry(line);
        if (!problem.empty())
            return problem + " in \"" + line.toStdString() + "\"";
    }
    return {};
}

} // namespace fuzzcheck
