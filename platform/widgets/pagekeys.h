#pragma once

class QTabWidget;

namespace Platform {

// Ctrl+PageDown and Ctrl+PageUp turn `pages` from any control of its window, as they do in a
// FormWindow, for a window that is not one (a plain dialog).
void addPageKeys(QTabWidget *pages);

} // namespace Platform
