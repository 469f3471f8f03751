#pragma once
// Number text and small string helpers shared by every window. Numbers are written and read with
// '.' as the decimal point whatever the locale, so settings files and typed values mean the same
// on every machine. Positions in PosFrom are 1-based, as the callers count characters.
#include <QString>

#include <stdexcept>

// Raised when a number does not fit the integer it is converted to. what() is the German text
// the user sees: "Fehler bei Bereichsprüfung" (UTF-8).
class RangeError : public std::runtime_error
{
public:
    RangeError();
};

// Value in fixed-point notation: exactly Decimals digits after a '.', no '.' when Decimals is 0
// (a negative Decimals counts as 0), a '-' whenever the sign bit is set (so -0.04 with one
// decimal gives "-0.0"), right-aligned in Width characters by leading blanks and never cut.
// The magnitude is first rounded to 17 decimal places (18 significant digits from 10 on), then
// that expansion is cut at Decimals, a first dropped digit of 5 or more rounding up: 0.125 gives
// "0.13", but 2.675 (held as 2.67499999...) gives "2.67". Infinities and NaN give "INF", "-INF"
// and "NAN", padded the same way.
QString FloatToFixed(double value, int width, int decimals);

// FloatToFixed with every blank turned into '0': (7, 2, 0) gives "07".
QString FloatToFixedZeroPad(double value, int width, int decimals);

// True when S as a whole is a number: blanks (' ' only), an optional sign, then at least one
// character made of digits, an optional '.' with more digits and an optional exponent (E or e,
// optional sign, at least one digit). ".", "5." and ".5" are numbers; "1,5", "1.5 ", "" and a
// sign alone are not. A number too large for a Double ("1e400") is not a number either.
bool IsNumber(const QString& s);

// S read as a number by the rules of IsNumber; anything that is not a number reads as 0.0. The
// digits are converted in extended precision and then rounded to Double.
double StrToFloatOrZero(const QString& s);

// StrToFloatOrZero(S) rounded to the nearest integer, an exact half going to the even one
// (2.5 -> 2, -2.5 -> -2, 3.5 -> 4). Throws RangeError outside the 32-bit signed range.
int StrToIntRound(const QString& s);

// True when S begins with Prefix, ignoring the case of A-Z only. An empty prefix always matches.
bool BeginsWithText(const QString& prefix, const QString& s);

// 1-based position of the first SubStr in S at or after position Start (1-based), compared
// exactly; 0 when not found, when either text is empty or Start lies beyond the end of S.
// A Start below 1 searches from the beginning.
int PosFrom(const QString& subStr, const QString& s, int start);

int IntMax(int a, int b);

// Directory of the running program file, with a trailing '/'.
QString ProgramDir();
