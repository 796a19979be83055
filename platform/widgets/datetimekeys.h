#pragma once

#include <QChar>

namespace Platform {

// The characters the date and time boxes and the grids' date and time cells take as they are
// typed. Digits of any script are taken as Latin digits; the keys that separate the parts of a
// date or a time are taken as its one separator, also where an Arabic keyboard layout types a
// letter on them; every other character is not taken (a null QChar).

// Digits, and "/" for "/", "-", ".", "\", the Arabic decimal separator and the letters the
// Arabic layout types on the "/" and "." keys (ظ and ز).
QChar dateKey(QChar typed);

// Digits, and ":" for ":", ".", the Arabic decimal separator and the letter the Arabic layout
// types on the "." key (ز).
QChar timeKey(QChar typed);

} // namespace Platform
