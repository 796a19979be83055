#pragma once

class QAbstractItemView;
class QWidget;

namespace Platform {

// Room for a window's lists on an 800-pixel screen (the data grid keeps its own rows with
// DataGrid::setLeastVisibleRows).

// Tightens the margins and the spacing of every layout in `window` (its own, its group boxes'
// and its panels'), so that a list or report window with several option panels leaves its main
// grid the height for a list's rows. A layout without margins keeps none; layouts made later (a
// page built when the window shows) are left as they are.
void compactLayouts(QWidget *window);

// Gives `view` (a list or table of another kind than the data grid) the least height that shows
// `rows` rows of its present font under its titles, with room for a horizontal scroll bar.
void keepRowsInSight(QAbstractItemView *view, int rows);

} // namespace Platform
