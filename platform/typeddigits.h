#pragma once

#include <QChar>
#include <QString>

namespace Platform {

// Digits as a person types them on an Arabic keyboard: the Arabic-Indic digits (U+0660..U+0669),
// the extended (Persian) Arabic-Indic digits (U+06F0..U+06F9) and the Arabic decimal separator
// (U+066B) stand for the Latin digits 0 to 9 and the decimal point. Every box and grid cell that
// reads a typed number, date or time passes the text through here first.

// The Latin character a typed one stands for: '0'..'9' for any of the digits above, '.' for the
// Arabic decimal separator; any other character is returned as it is.
QChar latinDigit(QChar typed);

// The text with every character read through latinDigit.
QString latinDigits(const QString &typed);

} // namespace Platform
