#pragma once

#include <QString>

namespace Core {

// The program's version as the build gives it (the project's version): the one text the splash
// window, the menu's status bar and the application object show.
QString programVersion();

} // namespace Core
