#pragma once

#include <QChar>
#include <QString>

namespace Platform {

// Numbers as a person types them into an amount, quantity or number box, a grid cell or a
// filter box. Every place that reads a number from typed text reads it here, and every number
// box decides here about each key typed into it.
//
// A typed number is an optional leading minus, digits (Latin, Arabic-Indic or Persian) and at
// most one decimal mark. The decimal mark is ".", the Arabic decimal separator, or a comma (","
// or the Arabic comma) when the text holds no other mark: "12,5" is twelve and a half. Commas
// beside a "." (or several commas) group thousands, as a shown amount does ("1,250.50"), and
// must then stand every three digits; the Arabic thousands separator always groups. Anything
// else (letters, exponents, a second mark, a sign elsewhere) makes the text no number.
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
// takes: a Latin digit for any digit, "." for the first decimal mark of a decimal box, "-" at
// the start of a signed box's text that has none; Backspace (8) and Enter (13) as they are.
// Returns a null QChar for a key the box refuses: a letter or sign that cannot be part of the
// number, a second decimal mark, a mark in a whole-number box, anything typed in front of a
// leading minus.
QChar numberKey(QChar typed, const QString &text, int position, NumberKeys keys);

// How a typed text reads as a number.
enum class NumberReading {
    Number,       // the value was read
    Empty,        // nothing but spaces
    NotANumber,   // characters or marks that are no number
    TooLong,      // more digits than the books hold to the last unit
    NotWhole,     // a fraction where a whole number is read
};

// Reads a typed text as a number (see the top of this file); `value` gets it when the reading
// is Number and is left alone otherwise.
NumberReading readTypedNumber(const QString &typed, double &value);
// Reads a typed text as a whole number in the 64-bit range ("12.0" is 12, "12.5" NotWhole).
NumberReading readTypedWholeNumber(const QString &typed, qlonglong &value);

// The number a typed text stands for, or 0 with *ok false when it is none (as
// QString::toDouble and toInt answer): for the boxes a window reads itself.
double typedNumber(const QString &typed, bool *ok = nullptr);
qlonglong typedWholeNumber(const QString &typed, bool *ok = nullptr);
int typedInt(const QString &typed, bool *ok = nullptr);

// The Arabic message that refuses a typed text read as `reading` (not Number): names the text.
QString numberRefusal(NumberReading reading, const QString &typed);

// A number written as plain figures, never in exponent form: a whole number below 10^17 with
// every digit, any other with its first 15 significant digits and no trailing zeros
// ("-12.5", "0.0000001", "123456789012345000000").
QString plainFigure(double value);

} // namespace Platform
