#pragma once

namespace Platform {

class DataGrid;

// Hands Esc and Tab to the window in a grid that takes edits, for a window whose Esc closes it
// whatever has the keyboard (the monthly attendance grid, the attendance review): Esc on the
// grid closes its window (in a cell being typed the first Esc drops what was typed there, as
// in any grid), and Tab and Shift+Tab go on to the window's other controls instead of walking
// the cells. Enter and the arrows stay the grid's. A grid that only shows rows needs none of
// this: FormWindow gives it Esc and Tab already.
void giveWindowKeys(DataGrid &grid);

} // namespace Platform
