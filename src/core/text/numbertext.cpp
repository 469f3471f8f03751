/*
 * Turns the text of edit fields into numbers and numbers back into text, for reals, 32-bit
 * integers, hexadecimal and binary patterns and times of day. The parsers don't remove a unit
 * themselves, so CutUnit has to run first: an integer or time with anything after its digits is
 * refused. Malformed integers then read as 0, while a malformed time throws ConversionError. Times
 * are held as fractions of a day, so 0.5 is noon. Nothing here keeps state between calls.
 */
#include "core/text/numbertext.h"

#include "core/text/texthelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

ConversionError::ConversionError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace
{

// Trimming as the edits have always done it: blanks and control characters at both ends.
QString TrimBlanks(const QString& s)
{
    // The comparison takes every code unit up to U+0020, so tabs and line breaks go too, but a
    // no-break space (U+00A0) stays.
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin] <= u' ')
        ++begin;
    while (end > begin && s[end - 1] <= u' ')
        --end;
    return s.mid(begin, end - begin);
}

int HexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Digits of Text from Pos on in Base, at least one and nothing after them. False when a digit
// is missing, something follows, or the value passes Limit.
bool ReadDigits(const QString& text, qsizetype pos, int base, uint64_t limit, uint64_t& value)
{
    // Catches a lone sign or prefix such as "-" or "$", which leaves no digits to read.
    if (pos >= text.size())
        return false;
    value = 0;
    for (; pos < text.size(); ++pos) {
        int digit = HexDigitValue(text[pos]);
        if (digit < 0 || digit >= base)
            return false;
        // Cannot overflow: value is at most Limit here, and the callers' limits fit 32 bits.
        value = value * uint64_t(base) + uint64_t(digit);
        if (value > limit)
            return false; // stops early, so a pasted wall of digits is not read to its end
    }
    return true;
}

QString ShortForMessage(const QString& text)
{
    const qsizetype shown = 40;
    return text.size() <= shown ? text : text.left(shown) + QStringLiteral("…");
}

// One part of a time: an integer by the rules of ParseInt32Text, else a conversion error that
// names the whole text, which is what the user typed.
int TimePart(const QString& part, const QString& whole)
{
    int32_t value = 0;
    if (!ParseInt32Text(part, value))
        throw ConversionError(QStringLiteral("'%1' ist keine gültige Uhrzeit (Stunden:Minuten)")
                                  .arg(ShortForMessage(whole)));
    return value;
}

} // namespace

QString CutUnit(const QString& text, const QString& unit)
{
    if (unit.isEmpty())
        return text;
    // Cuts at the first, case-sensitive match and drops all that follows: "12 mm x" with unit "
    // mm" gives "12". Trimming the unit lets "12mm" match as well.
    QString number = TrimBlanks(text);
    const QString trimmedUnit = TrimBlanks(unit);
    if (!trimmedUnit.isEmpty()) {
        qsizetype at = number.indexOf(trimmedUnit);
        if (at >= 0)
            number.truncate(at);
    }
    return TrimBlanks(number);
}

QString DecimalCommaToPoint(const QString& text)
{
    // Only a lone comma can be a decimal comma: "1,5" becomes "1.5", while "1.234,5" and "1,2,3"
    // stay as typed.
    if (text.count(u',') != 1 || text.contains(u'.'))
        return text;
    QString pointed = text;
    pointed.replace(u',', u'.');
    return pointed;
}

double TypedNumberValue(const QString& numberText)
{
    return StrToFloatOrZero(DecimalCommaToPoint(numberText));
}

QString RealEditText(double value, int decimals, const QString& unit)
{
    if (std::isfinite(value) && (decimals < 0 || std::fabs(value) >= 1e35)) {
        // The 32 spare characters hold sign, point and exponent, and the shortest form when
        // decimals is negative, where 1500 gives "1.5E+03".
        std::string buf(size_t(decimals < 0 ? 0 : decimals) + 32, '\0');
        char* const first = buf.data();
        char* const last = first + buf.size();
        std::to_chars_result r = decimals < 0
            ? std::to_chars(first, last, value, std::chars_format::scientific)
            : std::to_chars(first, last, value, std::chars_format::scientific, decimals);
        // Upper case is applied before the unit is added, so the unit keeps its own letters.
        return QString::fromLatin1(first, r.ptr - first).toUpper() + unit;
    }
    return FloatToFixed(value, 0, decimals) + unit;
}

double ValidSpinIncrement(double increment)
{
    // Written so that NaN fails the test too and, like zero and negative steps, becomes 1.0.
    return increment >= 1e-20 ? increment : 1.0;
}

double SpinStep(double value, double increment, bool up)
{
    // nearbyint rounds halves to even in the default rounding mode, which nothing changes.
    const double n = std::nearbyint(value / increment);
    // Snaps to the nearest multiple before stepping: 1.26 with increment 0.5 snaps to 1.5, then
    // goes to 2.0 or 1.0.
    const double stepped = n * increment + (up ? increment : -increment);
    return std::isfinite(stepped) ? stepped : value;
}

bool ParseInt32Text(const QString& text, int32_t& value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == u'0'
        && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    uint64_t magnitude = 0;
    if (hex) {
        if (!ReadDigits(text, i, 16, 0xFFFFFFFFu, magnitude))
            return false;
        // A pattern of 32 bits: "$FFFFFFFF" is -1, and a sign negates the pattern.
        uint32_t bits = uint32_t(magnitude);
        if (negative)
            bits = 0u - bits;
        value = int32_t(bits);
        return true;
    }
    // The negative limit is one larger so that "-2147483648" is accepted. The caller's value is
    // written only on success.
    if (!ReadDigits(text, i, 10, negative ? 2147483648u : 2147483647u, magnitude))
        return false;
    // Negated in 64 bits because 2147483648 does not fit an int32_t.
    value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return true;
}

int64_t IntEditValue(const QString& numberText)
{
    int32_t value = 0;
    return ParseInt32Text(numberText, value) ? value : 0;
}

QString IntEditText(int64_t value, const QString& unit)
{
    return QString::number(qlonglong(value)) + unit;
}

uint32_t HexEditValue(const QString& text)
{
    uint32_t value = 0;
    int shift = 0;
    // Reads from the right and stops at the first other character, so "0x1F" gives 31, but "1F "
    // with its trailing blank gives 0.
    for (qsizetype i = text.size(); i-- > 0 && HexDigitValue(text[i]) >= 0;) {
        // Shifting by 32 or more is undefined, so digits beyond the last eight are ignored:
        // "123456789" gives 0x23456789.
        if (shift < 32)
            value |= uint32_t(HexDigitValue(text[i])) << shift;
        shift += 4;
    }
    return value;
}

QString HexEditText(uint32_t value)
{
    return QString::number(value, 16).toUpper();
}

uint32_t BinEditValue(const QString& text)
{
    uint32_t value = 0;
    int shift = 0;
    // Same right-to-left reading as HexEditValue: "2101" gives 5.
    for (qsizetype i = text.size(); i-- > 0 && (text[i] == u'0' || text[i] == u'1');) {
        if (shift < 32 && text[i] == u'1')
            value |= 1u << shift;
        ++shift;
    }
    return value;
}

QString BinEditText(uint32_t value)
{
    return QString::number(value, 2);
}

double TimeEditValue(const QString& numberText)
{
    if (TrimBlanks(numberText).isEmpty())
        return 0.0;
    qsizetype sep = numberText.indexOf(u':');
    if (sep < 0)
        sep = numberText.indexOf(u'.');
    if (sep < 0)
        return std::clamp(TimePart(numberText, numberText), 0, 24) / 24.0;
    // Out-of-range parts are clamped, not refused: "30:75" becomes 24:59, slightly more than one
    // day. An empty part, as in ":30", throws.
    const int hours = std::clamp(TimePart(numberText.left(sep), numberText), 0, 24);
    // The separator is character p = sep + 1; the minutes are at most p + 3 characters after it.
    const int minutes = std::clamp(TimePart(numberText.mid(sep + 1, sep + 4), numberText), 0, 59);
    return (hours + minutes / 60.0) / 24.0;
}

QString TimeEditText(double days, const QString& unit)
{
    const int64_t msPerDay = 24 * 60 * 60 * 1000;
    int64_t ms = 0;
    if (std::isfinite(days)) {
        double whole = 0;
        const double fraction = std::fabs(std::modf(days, &whole));
        // Rounding to milliseconds keeps 6.5 / 24 from slipping to 06:29; the remainder turns a
        // fraction that rounds up to a full day into 00:00.
        ms = std::llround(fraction * double(msPerDay)) % msPerDay;
    }
    const int64_t hours = ms / 3600000;
    const int64_t minutes = ms / 60000 % 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QChar(u'0')).arg(minutes, 2, 10, QChar(u'0'))
        + unit;
}

double TimeOfDayHours(double days)
{
    double whole = 0;
    // Whole days drop out, so 1.25 gives 6.0. The sign stays, unlike in TimeEditText: -0.25 gives
    // -6.0.
    return std::modf(days, &whole) * 24.0;
}
