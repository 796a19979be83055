#pragma once

#include <QChar>
#include <QString>

// Key filters of the number fields, and the keyboard locks. Each filter takes the character
// being typed and returns what the field takes for it, or a null QChar when it is refused.
// Digits may be typed in Latin, Arabic-Indic or Persian form and are taken as Latin digits
// (Platform::numberKey). Windows install the filters on their edits and grid columns through
// setNumberInput / numberInputFilter (formhelpers.h).
namespace Core {

// Whole numbers (account numbers, ranges): Backspace (8), Enter (13) and the digits "0" to "9".
QChar DigitKeyFilter(QChar typed);

// Amounts: Backspace, Enter, the digits and one decimal mark: ".", the Arabic decimal separator
// or a comma, each taken as ".". The mark is refused when `text`, the field's current text,
// already holds one.
QChar DecimalKeyFilter(QChar typed, const QString &text);

// Amounts that may be negative (credit opening balances): as DecimalKeyFilter, and a leading
// minus. `text` is what stays of the field's text (a selection being typed over is not part of
// it) and `position` is where the character goes in it. A "-" is kept only at position 0 of a
// text without one, and nothing may be typed in front of a leading "-".
QChar SignedDecimalKeyFilter(QChar typed, const QString &text, int position);

// The keyboard locks, numbered as the callers pass them.
enum class LockKey { CapsLock = 0, NumLock = 1, ScrollLock = 2 };

// Turns a keyboard lock on or off through the keyboard service (Platform::keyboard()). Latin-text
// fields turn Caps Lock on when entered and off when left. The service sets Caps Lock only; Num
// Lock and Scroll Lock, which no field of the program sets, are left as they are.
void SetKeyLockState(LockKey key, bool on);

} // namespace Core
