#pragma once

class QTabWidget;

namespace Platform {

// Ctrl+PageDown and Ctrl+PageUp turn `pages` from any control of its window, and Ctrl+Tab and
// Ctrl+Shift+Tab from any outside a grid being typed into (which they leave), as they do in a
// FormWindow, for a window that is not one (a plain dialog).
void addPageKeys(QTabWidget *pages);

// Hides the tabs of `pages`, whose page the window turns itself: the hidden tabs are then no
// stop of Tab or Enter, which would otherwise stay put on the control before them trying to
// give them the keyboard (the page control hands its focus on to its tabs).
void hidePageTabs(QTabWidget *pages);

} // namespace Platform
