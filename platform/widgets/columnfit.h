#pragma once

class QTableView;

namespace Platform {

// The widest a column grows to show its rows' texts by default: a very long text is cut
// short rather than pushing the columns after it out of sight.
constexpr int WidestFittedColumn = 420;

// Widens each shown column of `grid` narrower than the texts of its rows (as its cells paint
// them, with their margins and the grid line) to the widest of them, up to `widest`, so that
// figures in the millions and long names show whole. Columns are never narrowed. The first
// rows are measured one by one; beyond them only a text longer than those before is.
void widenColumnsToRows(QTableView &grid, int widest = WidestFittedColumn);

// The width column `column` of `grid` needs for its title: its widest line (a title may hold
// two) with the margins the title bar keeps on each side.
int titleWidthNeeded(const QTableView &grid, int column);

} // namespace Platform
