#pragma once

#include <functional>

class QEvent;
class QObject;

namespace Platform {
class DataGrid;
}

namespace Core {

// Esc in the lines `grid`, or in a cell being typed in it, while the window's document is
// edited (`editing`) and the grid writable: what is typed is written into the line and checked
// as leaving its cell checks it (DataGrid::commitTypedCell), then the window's own `step` leaves
// the lines. A value or a column rule that refuses shows its message and keeps the keyboard in
// the lines, on the cell the rule names; `step` is not run then. An error is reported. True
// when `event`, seen by the window's event filter for `watched`, was that Esc, which the window
// then takes; false for any other event (and for Esc while browsing).
bool LinesEscaped(Platform::DataGrid *grid, bool editing, QObject *watched, QEvent *event,
                  const std::function<void()> &step);

} // namespace Core
