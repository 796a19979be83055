#pragma once

#include <QString>

namespace Platform {

// Formats a number with a display format of the kind the windows use: "##,###,###,##0.00",
// "0.000", "#,##0", "#". A comma anywhere before the point groups thousands; the digits after
// the point give the decimals ('0' always shown, '#' only when not zero); a '0' before the
// point keeps a leading zero. Rounding follows the program's rounding (ties to even).
// A format with ';' takes its first section for positive and zero numbers and its second for
// negative ones (written without the sign). Text around the digits is kept. An empty format
// writes the plain figure (plainFigure). No format writes an exponent.
QString formatNumber(double value, const QString &format);

} // namespace Platform
