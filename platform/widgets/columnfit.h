#pragma once

#include <QStringList>

class QTableView;

namespace Platform {

class DataGrid;

// The widest a column grows to show its rows' texts by default: a very long text is cut
// short rather than pushing the columns after it out of sight.
constexpr int WidestFittedColumn = 420;

// Widens each shown column of `grid` narrower than the texts of its rows (as its cells paint
// them, with their margins and the grid line) to the widest of them, up to `widest`, so that
// figures in the millions and long names show whole. Columns are never narrowed. The first
// rows are measured one by one; beyond them only a text longer than those before is.
void widenColumnsToRows(QTableView &grid, int widest = WidestFittedColumn);

// Keeps the column of field `fieldName` of `grid` as wide as the texts of its rows (as
// widenColumnsToRows measures them, up to `widest`) each time its rows are read again, grow or
// change, so that a name as long as its field holds shows whole; the column is never narrowed
// below the width it has. Only the first 500 rows are measured, so that a long list read a page
// at a time is not read whole: a longer text further down shows whole as its cell's tip.
// Call once the grid's dataset is set (a later one is not followed).
void keepColumnWideForTexts(DataGrid &grid, const QString &fieldName,
                            int widest = WidestFittedColumn);

// Widens the column of field `fieldName` of `grid` to show each of `texts` whole as its cells
// paint them, up to `widest`; never narrows it. For a list whose rows are not all at hand (read
// a page at a time), given the texts its rows take their names from.
void widenColumnToTexts(DataGrid &grid, const QString &fieldName, const QStringList &texts,
                        int widest = WidestFittedColumn);

// Makes each shown column of `grid` as wide as the texts of its rows (those up to `widest`, as
// widenColumnsToRows measures them) and its title, and no wider; a last column that fills the
// grid's width gets only its title's width, from which it stretches. When the columns then
// need more than `room` pixels (none given: never), each title of several words wider than its
// column's texts takes two lines, broken at the space that leaves the shorter lines, so that a
// column of short figures (a month, a user's number) stays narrow; when they still need more,
// the title bar takes a smaller type, a step at a time down to three quarters of its own, until
// they fit, every title whole. Narrows columns as well as widens them; a fit that needs neither
// gives the titles back their own type.
void fitColumnsToRowsAndTitles(DataGrid &grid, int widest = WidestFittedColumn, int room = 0);

// The least width that shows the title of column `column` of `grid` whole: its widest line
// with the margins the title bar keeps on each side.
int leastTitleWidth(const QTableView &grid, int column);

// The width column `column` of `grid` needs for its title: its widest line (a title may hold
// two) with the margins the title bar keeps on each side.
int titleWidthNeeded(const QTableView &grid, int column);

} // namespace Platform
