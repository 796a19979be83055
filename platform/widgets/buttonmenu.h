#pragma once

#include <QPoint>

class QMenu;
class QWidget;

namespace Platform {

// Where a menu opened from a button (a print button's list of layouts, a label menu) comes up:
// beside the button, whether it was clicked or pressed by its key, and wholly on the button's
// screen. Pass the result to the menu's popup() or exec():
//
//     menu.exec(Platform::menuPlaceBeside(&menu, BPrint));
//
// The menu hangs below the button, or above it when the screen has no room below, its reading
// edge (the right one in a right-to-left window) lined up with the button's; a menu that would
// cross a side of the screen is moved in. Without a button the menu comes up at the mouse.
QPoint menuPlaceBeside(QMenu *menu, const QWidget *button);

} // namespace Platform
