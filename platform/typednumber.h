#pragma once

#include <QChar>
#include <QString>

namespace Platform {

// Numbers as a person types them into an amount, quantity or number box, a grid cell or a
// filter box. Every place that reads a number from typed text reads it here, and every number
// box decides here about each key typed into it.
//
// A typed number is an optional leading minus, digits (Latin, Arabic-Indic or Persian), commas
// that group the whole part by thousands as a shown amount does ("1,200", "1,234,567.25",
// "١٬٢٠٠": the Latin comma or the Arabic thousands separator, each standing between groups of
// three digits) and at most one decimal mark ("." or the Arabic decimal separator). A comma
// anywhere else ("12,5", "1,2345") is refused: the fraction is typed after the point. The
// Arabic comma, which some Arabic keyboards give for the decimal key, groups thousands where it
// stands as a grouping comma may ("1،200" is 1200); otherwise, alone in a text without a
// point, it is the decimal mark ("12،5" is twelve and a half). Anything else (letters,
// exponents, a second mark, a sign elsewhere) makes the text no number.
//
// The books hold a number to the last unit when it has at most 15 significant digits (what a
// REAL column stores exactly): 99999999999999999 is too long. Whole numbers (INTEGER columns)
// hold up to the 64-bit range.

// Which keys a number box takes.
enum class NumberKeys {
    Whole,           // digits (account and item numbers, codes, counts)
    SignedWhole,     // digits and a leading minus
    Decimal,         // digits and one decimal mark (amounts, quantities, rates)
    SignedDecimal,   // digits, one decimal mark and a leading minus
};

// Decides about one key typed into a number box. `text` is the box's text without the
// selection being typed over and `position` is where the key goes in it. Returns what the box
// takes: a Latin digit for any digit, "." for the first decimal mark of a decimal box, "," for
// a grouping comma (Latin or Arabic thousands separator) typed into the whole part of a
// decimal box, the Arabic comma as it is (its reading waits for the whole text), "-" at the
// start of a signed box's text that has none; Backspace (8) and Enter (13) as they are.
// Returns a null QChar for a key the box refuses: a letter or sign that cannot be part of the
// number, a second decimal mark, a comma after the decimal mark, a mark in a whole-number box,
// anything typed in front of a leading minus.
QChar numberKey(QChar typed, const QString &text, int position, NumberKeys keys);

// How a typed text reads as a number.
enum class NumberReading {
    Number,       // the value was read
    Empty,        // nothing but spaces
    NotANumber,   // characters or marks that are no number
    TooLong,      // more digits than the books hold to the last unit
    NotWhole,     // a fraction where a whole number is read
    MisplacedComma,   // a comma that groups no thousands ("12,5"): the fraction goes after "."
    TooManyDecimals,  // more decimals than the box shows and keeps
};

// Reads a typed text as a number (see the top of this file); `value` gets it when the reading
// is Number and is left alone otherwise. With `decimals` of 0 or more, a text with more
// decimals than that (trailing zeros not counted) reads as TooManyDecimals, or NotWhole for 0.
NumberReading readTypedNumber(const QString &typed, double &value, int decimals = -1);
// Reads a typed text as a whole number in the 64-bit range ("12.0" is 12, "12.5" NotWhole).
NumberReading readTypedWholeNumber(const QString &typed, qlonglong &value);

// The number a typed text stands for, or 0 with *ok false when it is none (as
// QString::toDouble and toInt answer): for the boxes a window reads itself.
double typedNumber(const QString &typed, bool *ok = nullptr);
qlonglong typedWholeNumber(const QString &typed, bool *ok = nullptr);
int typedInt(const QString &typed, bool *ok = nullptr);

// The Arabic message that refuses a typed text read as `reading` (not Number): names the text
// and, for TooManyDecimals, the `decimals` the box takes.
QString numberRefusal(NumberReading reading, const QString &typed, int decimals = -1);

// A number written as plain figures, never in exponent form: a whole number below 10^17 with
// every digit, any other with its first 15 significant digits and no trailing zeros
// ("-12.5", "0.0000001", "123456789012345000000").
QString plainFigure(double value);

} // namespace Platform
