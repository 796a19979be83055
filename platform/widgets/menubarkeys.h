#pragma once

class QMainWindow;
class QMenuBar;

namespace Platform {

// The main menu of a main window (the launcher, the accounting menu, the personnel main window)
// worked by keys, as a person without a mouse expects:
// - every title carries its Alt letter, "&" in its caption before an Arabic letter of the title:
//   the first letter after the article "ال" that no other title of the same bar has, an alef
//   passed over ("ال&فواتير", "الا&رساليات", "الم&خازن" beside "ال&محاسبة", "أ&دوات");
// - Alt pressed and released alone (Qt's menu-bar navigation, which the program's style keeps
//   and shows) or F10 gives the menu bar the keyboard with its first title, the right-hand one,
//   highlighted; the arrows move among the titles, Down or Enter opens one, Esc gives the
//   keyboard back to the control that had it.
//
// giveMenuBarKeys adds F10 to a main window; a window with an F10 of its own (print) keeps it
// and does not call it.
void giveMenuBarKeys(QMainWindow &window);

// Gives `bar` the keyboard as Alt pressed and released alone does: its first title highlighted,
// ready for the arrows; a bar that has the keyboard that way already gives it back. Nothing
// when the bar is hidden.
void activateMenuBar(QMenuBar *bar);

} // namespace Platform
