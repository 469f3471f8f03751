#pragma once
// Reading and writing the texts of the numeric edit controls: decimal numbers with an optional
// unit after them, 32-bit integers in decimal or hexadecimal, hexadecimal and binary patterns,
// and times of day. Decimal points are always '.', whatever the locale. Times are in days
// (TDateTime style: the whole part counts days, the fraction is the time of day).
#include <QString>

#include <cstdint>
#include <stdexcept>

// A text that should name an integer does not. what() is a German message for the user (UTF-8).
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString& message);
};

// The number text of an edit showing Unit after its number: with an empty Unit the text as it
// is (not trimmed); otherwise text and unit trimmed, everything from the unit's first occurrence
// on cut off, and the rest trimmed again. Trimming removes blanks and control characters.
QString CutUnit(const QString& text, const QString& unit);

// The value of a number the user typed: the rule of StrToFloatOrZero, except that a single ','
// in a text without '.' is read as the decimal separator, as Germans write it ("89,5" is 89.5).
// Texts from files and stored settings are read with StrToFloatOrZero alone.
double TypedNumberValue(const QString& numberText);

// Text with such a decimal comma written with '.' ("89,5" becomes "89.5"); other texts as they are.
QString DecimalCommaToPoint(const QString& text);

// The text of a real-number edit: fixed point with Decimals digits (FloatToFixed without
// padding), followed directly by Unit. Magnitudes of 1e35 and more are shown as a mantissa with
// Decimals digits and an exponent ("1.5E+40"); a negative Decimals shows the shortest text that
// reads back as the same Double, in exponent form ("7E+01"). Both read back with the edit's rules.
QString RealEditText(double value, int decimals, const QString& unit = QString());

// The value after a click on a spin arrow: the value snapped to the nearest multiple of
// Increment (halves to the even multiple), then one Increment up or down. A value so large that
// it leaves the range of a Double on the way stays as it is.
double SpinStep(double value, double increment, bool up);

// The increment a spin edit stores: values below 1e-20 (zero and negatives too) become 1.
double ValidSpinIncrement(double increment);

// Reads a 32-bit signed integer: optional blanks, an optional sign, then decimal digits, or a
// hexadecimal pattern after '$', 'x', 'X', '0x' or '0X' of at most 32 bits taken as two's
// complement ("$FFFFFFFF" is -1); nothing may follow. False (Value untouched) otherwise, or when
// a decimal number lies outside -2147483648 ... 2147483647.
bool ParseInt32Text(const QString& text, int32_t& value);

// The value of an integer edit's number text: ParseInt32Text widened to 64 bits, 0 when unreadable.
int64_t IntEditValue(const QString& numberText);
QString IntEditText(int64_t value, const QString& unit = QString());

// The run of hexadecimal digits at the end of the text, of which the last 8 count ("0x1F" is 31,
// "12 " is 0); written in upper case without leading zeros.
uint32_t HexEditValue(const QString& text);
QString HexEditText(uint32_t value);

// The run of '0' and '1' at the end of the text, of which the last 32 count ("b101" is 5);
// written without leading zeros.
uint32_t BinEditValue(const QString& text);
QString BinEditText(uint32_t value);

// Reads a time from a number text. The first ':' (or, without one, the first '.') separates the
// hours from the minutes, of which at most p + 3 characters are read when the separator is the
// p-th character; hours are clamped to 0 ... 24 and minutes to 0 ... 59, so "25:70" is 24 h 59 min.
// Without a separator the whole text is the hours. An empty text is 0. Returns days; throws
// ConversionError when a part is not an integer.
double TimeEditValue(const QString& numberText);

// The time of day of Days as "hh:mm" (seconds dropped) followed by Unit. The time of day is taken
// to the millisecond first, so that a fraction such as 24 h 59 min held as 1.0409722... days
// still shows 00:59. Negative days count their time of day from midnight too, as
// date-time values do; infinities and NaN show 00:00.
QString TimeEditText(double days, const QString& unit = QString());

// Fractional part of Days times 24.
double TimeOfDayHours(double days);
