#include "core/text/texthelpers.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

RangeError::RangeError()
    : std::runtime_error("Fehler bei Bereichsprüfung")
{
}

namespace
{

// A non-negative number as decimal digits: Int without leading zeros ("0" for none), Frac the
// digits after the point (implied zeros beyond its end).
struct Decimal {
    std::string Int;
    std::string Frac;
};

// The exact expansion of a finite, non-negative double. Every double has one with at most 1074
// digits after the point; to_chars writes it exactly and, unlike printf, ignores the locale.
Decimal ExactDecimal(double magnitude)
{
    std::string buf(330 + 1074 + 8, '\0');
    std::to_chars_result r = std::to_chars(
        buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, 1074);
    buf.resize(size_t(r.ptr - buf.data()));
    size_t point = buf.find('.');
    Decimal d { buf.substr(0, point), point == std::string::npos ? "" : buf.substr(point + 1) };
    while (!d.Frac.empty() && d.Frac.back() == '0')
        d.Frac.pop_back();
    return d;
}

// Adds one unit in the last place of Digits (decimal digits, possibly growing a leading '1').
void IncrementDigits(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Keeps Keep digits after the point; a first dropped digit of 5 or more rounds up (half away
// from zero, which needs no look beyond that digit).
void CutFraction(Decimal& d, size_t keep)
{
    bool up = d.Frac.size() > keep && d.Frac[keep] >= '5';
    d.Frac.resize(keep, '0');
    if (!up)
        return;
    std::string all = d.Int + d.Frac;
    IncrementDigits(all);
    d.Int = all.substr(0, all.size() - keep);
    d.Frac = all.substr(all.size() - keep);
}

// The first rounding stage: 17 places after the point below 10, 18 significant digits above.
void RoundToPrintPrecision(Decimal& d)
{
    const size_t significant = 18;
    if (d.Int.size() < 2) {
        CutFraction(d, 17);
    } else if (d.Int.size() < significant) {
        CutFraction(d, significant - d.Int.size());
    } else {
        bool up = d.Int.size() > significant && d.Int[significant] >= '5';
        std::string head = d.Int.substr(0, significant);
        size_t zeros = d.Int.size() - significant;
        if (up)
            IncrementDigits(head);
        d.Int = head + std::string(zeros, '0');
        d.Frac.clear();
    }
}

QString PadLeft(const QString& text, int width, QChar fill)
{
    return text.size() >= width ? text : QString(width - text.size(), fill) + text;
}

// The parts of a number text by the grammar of IsNumber, as positions into S.
struct NumberParts {
    bool Valid = false;
    bool Negative = false;
    bool HasDigits = false; // a mantissa digit exists; without one the value is zero
    qsizetype Begin = 0; // first character after blanks and sign
};

NumberParts ScanNumber(const QString& s)
{
    NumberParts p;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto isDigit = [&](qsizetype k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    while (i < n && s[i] == u' ')
        ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        p.Negative = s[i] == u'-';
        ++i;
    }
    p.Begin = i;
    if (i == n)
        return p; // empty, blanks only or a sign alone
    for (; isDigit(i); ++i)
        p.HasDigits = true;
    if (i < n && s[i] == u'.')
        for (++i; isDigit(i); ++i)
            p.HasDigits = true;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (!isDigit(i))
            return p;
        while (isDigit(i))
            ++i;
    }
    p.Valid = i == n;
    return p;
}

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// Converts a text that passed ScanNumber. False when the value is too large for a Double.
bool ConvertNumber(const QString& s, const NumberParts& p, double& value)
{
    const double zero = p.Negative ? -0.0 : 0.0;
    if (!p.HasDigits) {
        value = zero; // ".", "-." or ".e5": digits may be missing on both sides of the point
        return true;
    }
    // The grammar admits ASCII only, and the C locale makes '.' the point whatever the
    // program's locale is.
    const std::string text = s.mid(p.Begin).toLatin1().toStdString();
    long double extended = strtold_l(text.c_str(), nullptr, CLocale());
    double rounded = double(extended);
    if (std::isinf(rounded))
        return false;
    value = p.Negative ? -rounded : rounded;
    return true;
}

} // namespace

QString FloatToFixed(double value, int width, int decimals)
{
    const bool negative = std::signbit(value);
    QString text;
    if (std::isnan(value)) {
        text = QStringLiteral("NAN");
    } else if (std::isinf(value)) {
        text = negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    } else {
        Decimal d = ExactDecimal(std::fabs(value));
        RoundToPrintPrecision(d);
        const size_t keep = decimals > 0 ? size_t(decimals) : 0;
        CutFraction(d, keep);
        std::string digits = (negative ? "-" : "") + d.Int;
        if (keep > 0)
            digits += "." + d.Frac;
        text = QString::fromLatin1(digits);
    }
    return PadLeft(text, width, u' ');
}

QString FloatToFixedZeroPad(double value, int width, int decimals)
{
    return FloatToFixed(value, width, decimals).replace(u' ', u'0');
}

bool IsNumber(const QString& s)
{
    NumberParts p = ScanNumber(s);
    double value = 0;
    return p.Valid && ConvertNumber(s, p, value);
}

double StrToFloatOrZero(const QString& s)
{
    NumberParts p = ScanNumber(s);
    double value = 0;
    if (!p.Valid || !ConvertNumber(s, p, value))
        return 0.0;
    return value;
}

int StrToIntRound(const QString& s)
{
    // Halves go to the even neighbour; worked out here instead of trusting the floating-point
    // rounding mode. Below 2^52 the difference to the floor is exact.
    const double x = StrToFloatOrZero(s);
    double rounded = std::floor(x);
    const double rest = x - rounded;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        throw RangeError();
    return int(rounded);
}

bool BeginsWithText(const QString& prefix, const QString& s)
{
    if (s.size() < prefix.size())
        return false;
    auto upper = [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; };
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (upper(prefix[i]) != upper(s[i]))
            return false;
    return true;
}

int PosFrom(const QString& subStr, const QString& s, int start)
{
    if (subStr.isEmpty() || s.isEmpty() || start > s.size())
        return 0;
    const qsizetype from = start < 1 ? 0 : start - 1;
    return int(s.indexOf(subStr, from, Qt::CaseSensitive) + 1);
}

int IntMax(int a, int b)
{
    return a > b ? a : b;
}

QString ProgramDir()
{
    QString dir = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir.endsWith(u'/') ? dir : dir + u'/';
}
