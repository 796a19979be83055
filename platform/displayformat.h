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

// The most decimals a display format shows: the digits after the point of its first section
// ("##,###,##0.00" 2, "0.##" 2, "#,##0" 0); -1 for an empty format (every digit shows) or one
// without digits.
int formatDecimals(const QString &format);

// The most decimals a person may type into a box of a display format: the decimals it always
// shows ('0') when it has any, so that "##0.00####" shows a figure kept with more digits whole
// but takes two typed decimals; else every decimal it may show ("#####.##" 2). -1 for an
// empty format or one without digits, as formatDecimals.
int typedDecimals(const QString &format);

// Whether a text is a figure (a number or a date): digits with signs and separators, no letter
// of either direction.
bool readsAsFigure(const QString &text);

// A figure set inside a right-to-left text (a report's variable, a line of a message): held in
// left-to-right isolates, so that its minus stays in front of its digits ("-2,561.28") and
// its separators keep their places among the Arabic words around it.
QString isolatedFigure(const QString &figure);

// The format a box being typed into shows a number in: the decimals of `format` without its
// grouping, its negative section and the text around its digits ("##,###,##0.00" is "0.00",
// "###.###" is "0.###"), so that the figure being edited reads to the field's decimals and
// every typed digit stays where the person puts it; empty for a format without digits.
QString editingFormat(const QString &format);

} // namespace Platform
