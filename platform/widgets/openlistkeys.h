#pragma once

class QComboBox;

namespace Platform {

// Makes the keys that reach the open drop-down of `list` as a whole (its popup window, rather
// than the rows in it that have the keyboard) act on its rows as the keys typed there do: Enter
// chooses the row under the cursor and closes the drop-down, the arrows move the cursor, Esc
// closes it. A key is never lost in the open list whichever part of it receives it.
void giveOpenListKeysToItsRows(QComboBox *list);

} // namespace Platform
