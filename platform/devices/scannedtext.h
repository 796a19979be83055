#pragma once

#include <QString>

namespace Platform::Devices {

// The code a scanner sent, as the program looks it up: Arabic-Indic digits (U+0660..U+0669) and
// extended Arabic-Indic digits (U+06F0..U+06F9) read as the digits 0 to 9, letters typed by a
// keyboard scanner while the Arabic layout was active read as the Latin letters of the same keys
// (upper case, as the barcode column works with Caps Lock), and the end of line, spaces and
// control characters around it are dropped. Text already in Latin letters and digits is kept.
QString scannedText(const QString &raw);

// One character as scannedText reads it (a character it does not translate is returned as is).
QChar scannedCharacter(QChar character);

} // namespace Platform::Devices
