#pragma once

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QString;
class QWidget;

namespace Platform {

// Room for a window's lists on an 800-pixel screen (the data grid keeps its own rows with
// DataGrid::setLeastVisibleRows).

// Tightens the margins and the spacing of every layout in `window` (its own, its group boxes'
// and its panels'), so that a list or report window with several option panels leaves its main
// grid the height for a list's rows. A layout without margins keeps none; layouts made later (a
// page built when the window shows) are left as they are.
void compactLayouts(QWidget *window);

// The margin compactLayouts leaves at each side of a layout.
inline constexpr int CompactMargin = 4;

// The width the frame of `window` (its borders, drawn by the window manager) takes on the
// screen beside the window: measured once the window is shown, estimated before.
int windowFrameWidth(const QWidget &window);

// Gives `view` (a list or table of another kind than the data grid) the least height that shows
// `rows` rows of its present font under its titles, with room for a horizontal scroll bar.
void keepRowsInSight(QAbstractItemView *view, int rows);

// Makes the drop-down `list` as wide as its longest entry from now on, also when its entries
// are read after its window showed or change later: the window's layout never gives it less,
// and the window's least size takes it in. Given `widestWhole`, the list grows no wider than
// it needs to show that text whole (for lists of names typed by the user, which may be long): a
// longer entry is cut short with "…" and shows whole in the drop-down and as the list's tip.
void fitListToEntries(QComboBox *list, const QString &widestWhole);
void fitListToEntries(QComboBox *list);

// Keeps the room of `part` (a note, a panel or a grid the window shows on demand) in its
// window's layout while it is hidden: showing or hiding it moves, grows or shrinks nothing.
void keepRoomWhenHidden(QWidget *part);

// Makes the text box `edit` at least as wide as it needs to show `widest` (a figure, a code)
// whole in its present font, within its frame and margins: the window's layout never gives it
// less, and a narrower least width set before grows to it.
void keepTextWhole(QLineEdit *edit, const QString &widest);

} // namespace Platform
