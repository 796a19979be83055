#pragma once

#include "gridcell.h"
#include "inputfilter.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QTableView>

#include <functional>
#include <optional>

class QTimer;

namespace Platform {

class Dataset;
class DataGridDelegate;
class DataGridModel;

// The verdict of a column-exit rule: let the user leave the column, or keep the cursor in the
// row, show a message and put the cursor on a chosen column (the one being left by default).
struct ColumnExit
{
    bool allowed = true;
    QString message;
    QString focusField;

    static ColumnExit allow() { return {}; }
    static ColumnExit refuse(const QString &message = QString(),
                             const QString &focusField = QString())
    {
        return {false, message, focusField};
    }
};

// A data grid over a dataset (a QTableView over a DatasetModel), right to left.
//
// One row per record, one column per visible field (or those named with setColumns), titles from
// the fields' display labels ("~" splits a title over two lines), text through the fields'
// display formats, check boxes for boolean fields, and for lookup fields the looked-up text with
// a drop-down of the lookup rows that writes the key field. The grid follows the dataset's
// current row and moves it when the user moves; a move the dataset refuses (a rule stopping the
// post of the row being left) is shown and the cursor stays.
//
// Columns are named by field at run time: read-only, hidden, retitled, title colour, width, input
// filter. A colour callback paints rows and cells. Enter writes the cell and moves to the next
// editable cell of the row, then to the first editable cell of the next row (on the last row it
// stays and emits pastLastRow; in a grid without rows it emits pastLastRow and, while still
// without a row, hands the keyboard on to the next control); the column-exit rule of the cell being left runs first, so that
// the cells it makes read-only or editable decide where Enter goes. A column-exit rule runs
// whenever the user leaves a column (Tab, Enter, arrows, a click) and may refuse. A click on a title emits titleClicked and runs the sort
// handler the window installed (the shared sort rule, or sortByField); a grid without one keeps
// its rows in their order.
//
// A grid of lines may name its entry field (the item number of a document's lines): while the
// grid can be edited, the user bringing the focus into the grid from another control by the
// keyboard (Tab, Enter, or a window's own move) puts the cursor on that field's column of the
// current row, and every move to a row whose entry field is empty (or 0) lands on that column,
// whichever column the cursor was in before: what is typed next is the row's item.
//
// A grid may take new rows from the keyboard (setAddsRows: the detail rows of a card, such as
// a hall's tables or an item's sub-stores): while it can be edited, Insert, Down on the last
// row, Enter past the last editable cell and a key typed into a grid without rows add a row
// at the end, the cursor on its entry column (or its first editable one); the key typed goes
// into the new row. The row being left is stored first, as a move to another row stores it. A
// new row nobody typed into takes no second one, and leaving it for another row drops it. A
// click adds nothing. Windows that add their lines by their own rules (pastLastRow) leave it
// off.
//
// The grid is read-only (no editing, tooltip-background colour) when set so, when the window
// says so (browsing), or over a query; single columns may also be read-only.
//
// A text its cell cuts short (a long name in a column the window keeps narrow) shows whole as
// the cell's tooltip.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    using QTableView::edit;

    using CellStyler = std::function<void(const GridCell &cell, CellStyle &style)>;
    using ColumnExitRule = std::function<ColumnExit(const QString &fieldName)>;
    using SortHandler = std::function<void(DataGrid &grid, const QString &fieldName)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataset(Dataset *dataset);
    Dataset *dataset() const;
    DataGridModel *gridModel() const { return m_model; }
    // Shows only these fields, in this order; an empty list shows every visible field.
    void setColumns(const QStringList &fieldNames);

    // --- columns by field name (case-insensitive); settings survive re-reading the rows
    int columnOfField(const QString &fieldName) const;
    QString fieldOfColumn(int column) const;
    void setColumnReadOnly(const QString &fieldName, bool readOnly = true);
    bool isColumnReadOnly(const QString &fieldName) const;
    void setColumnVisible(const QString &fieldName, bool visible);
    bool isColumnVisible(const QString &fieldName) const;
    // A title for the column instead of the field's display label; "~" splits it in two lines.
    void setColumnTitle(const QString &fieldName, const QString &title);
    void setTitleColor(const QString &fieldName, const QColor &color);
    using QTableView::setColumnWidth;
    void setColumnWidth(const QString &fieldName, int width);
    void setColumnInputFilter(const QString &fieldName, InputFilter filter);
    InputFilter columnInputFilter(const QString &fieldName) const;

    // --- room
    // The rows the grid keeps in sight however its window is laid out: its least height holds
    // them with its titles and scroll bar (the main grid of a list, report or document window
    // keeps LeastListRows). 0, the default, leaves the least height to the view.
    static constexpr int LeastListRows = 8;
    void setLeastVisibleRows(int rows);
    int leastVisibleRows() const { return m_leastRows; }
    // Whether the grid's least width holds its shown columns whole, with its row titles, frame
    // and a vertical scroll bar: no column needs the grid scrolled sideways (it has no
    // horizontal scroll bar), and the window's least size takes them in. Off (the view's own
    // least width) by default.
    void setKeepsColumnsWhole(bool keep);
    // The same up to the screen: the least width holds the shown columns whole as far as the
    // screen's width (less what the window keeps beside the grid) allows, and a grid of more
    // columns than that scrolls sideways rather than push its window past the screen.
    void setKeepsColumnsWholeUpToScreen(bool keep);
    // The width the columns have when the grid is as wide as its window, as wide as the screen,
    // lets it be (0 when the grid has no window of its own). The least width of a grid whose
    // last column fills its width (its title bar's stretchLastSection) counts that column as
    // wide as its title, so that the column never makes the grid scroll sideways.
    int columnsRoomOnScreen() const;
    QSize minimumSizeHint() const override;

    // --- the cursor
    QString currentFieldName() const;
    // Puts the cursor on the column of `fieldName` in the current row; false when not shown.
    bool setCurrentField(const QString &fieldName);
    // The entry field of the rows (see the class comment); an empty name (the default): none.
    // Its column, or the first shown column while it is hidden, is the entry column.
    void setEntryField(const QString &fieldName);
    const QString &entryField() const { return m_entryField; }
    // What Enter does: moves to the next editable cell (see the class comment).
    void moveToNextEditableCell();
    // Writes what is typed in the open cell editor and closes it; false when the dataset
    // refused it (the message has been shown and the editor stays open).
    bool commitEditor();
    // The same, then the column's exit rule on what was typed, as leaving the cell runs it,
    // without moving on: for a key that leaves the lines from a cell being typed. False when
    // the value or the rule refused it (the message shown, the cursor on the cell the rule
    // names). With no cell being typed there is nothing to write or check: true.
    bool commitTypedCell();

    // --- new rows (see the class comment); off by default
    void setAddsRows(bool adds) { m_addsRows = adds; }
    bool addsRows() const { return m_addsRows; }

    // Whether Enter on a row of the grid, while it is only read, chooses it (rowChosen is
    // heard): a grid that only shows rows otherwise passes Enter on (FormWindow).
    bool choosesRows() const;

    // --- read-only
    void setReadOnly(bool readOnly);
    bool readOnlySetting() const { return m_readOnly; }
    void setWindowReadOnly(bool readOnly);
    bool isWindowReadOnly() const { return m_windowReadOnly; }
    bool isReadOnly() const;

    // --- rules and colours
    void setCellStyler(CellStyler styler);
    const CellStyler &cellStyler() const { return m_styler; }
    void setColumnExitRule(ColumnExitRule rule);
    // The rule set last (empty when none), for a window that runs more after its base's rule.
    const ColumnExitRule &columnExitRule() const { return m_exitRule; }
    // What a title click does; an empty handler (the default): nothing, the rows keep their order.
    void setSortHandler(SortHandler handler);
    // A plain sort handler: sorts the dataset by that data field (setIndexFieldNames), ascending
    // first and reversed by a second click, and shows the sort arrow on the title. Does nothing
    // for lookup and calculated fields.
    static void sortByField(DataGrid &grid, const QString &fieldName);

    // --- the sort arrow
    void setSortIndicator(const QString &fieldName, Qt::SortOrder order);
    void clearSortIndicator();
    const QString &sortIndicatorField() const { return m_sortField; }
    Qt::SortOrder sortIndicatorOrder() const { return m_sortOrder; }

signals:
    void titleClicked(const QString &fieldName);
    // Enter on the last editable cell of the last row.
    void pastLastRow();
    // The user brought the focus into the grid from another control. The focus coming back
    // from the grid's own cell editor, a message box or a popup is no entry; the window coming
    // back is one when the grid did not have the keyboard as the window lost it (the grid was
    // clicked meanwhile, while another window had the keyboard, or its focus-in had not come
    // yet), told once the events then waiting have run.
    void entered();
    // Enter on a row of a read-only grid (a list): the keyboard's double click on the row. The
    // key goes on as before (a dialog's default button still takes it).
    void rowChosen();

protected:
    // A click on the cell the cursor is on opens its editor once the double-click time has
    // passed (a double click opens it at once); a key typed meanwhile opens it at once and goes
    // into it, as do the keys after it, however fast they come (a scanner's code and Enter).
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A grid with the keyboard is framed in the highlight colour: the style marks only a
    // current cell reached by Tab, and a grid without rows (or read, by Enter or a click) would
    // show no mark at all.
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // Tab and Shift+Tab walk the cells of a grid being typed into, and keep the keyboard in it
    // also when the rules of the cell being left refuse the move (the cursor stays on the cell
    // they name, and a window opened meanwhile, a search, gives it back there); the window's
    // keys leave the grid. A grid that is only read, or has no row to type into, leaves Tab to
    // the window.
    bool focusNextPrevChild(bool next) override;

private:
    // The grid entered (brought in by `reason`): entered() told, the cursor on the row's entry.
    void enter(Qt::FocusReason reason);
    // What the grid takes across beside its columns: row titles, scroll bar, frame.
    int besideColumns() const;
    // Where the cursor may go from `from` to `to`: `to` or, when the column-exit rule (run when
    // `runRule` and the column changes, unless an untouched new row is left for another row)
    // refuses, the cell it names (`from` to stay).
    QModelIndex approveMove(const QModelIndex &from, const QModelIndex &to, bool runRule = true);
    // Runs the column-exit rule for leaving the column of `from`: `from` when allowed, the cell
    // the refusal names otherwise (an invalid index when it keeps the cursor on `from`).
    QModelIndex leaveColumn(const QModelIndex &from);
    bool moveDatasetTo(int row);
    // Whether `event` asks a grid that takes new rows for one (see the class comment).
    bool asksForNewRow(const QKeyEvent *event) const;
    // Adds a row at the end and puts the cursor on its entry cell; the column-exit rule of the
    // cell being left runs first when `runRule`. False when the rule or the dataset refused
    // (the message has been shown) or nothing could be added.
    bool addRow(bool runRule);
    // The entry column's cell of `row`; `cell` itself when the grid has no entry field.
    QModelIndex entryCell(int row, const QModelIndex &cell) const;
    // Whether the row has no value in its entry field (a row to start by its item).
    bool needsEntry(int row) const;
    void followDataset();
    void applyColumnSettings();
    void applyReadOnly();
    void onTitleClicked(int column);
    void onRowTitlePressed(int row);
    int defaultWidth(int column) const;
    QString key(const QString &fieldName) const { return fieldName.toLower(); }

    QPointer<Dataset> m_dataset;
    // The cell a click on the current cell opens once the double-click time has passed.
    QTimer *m_clickEdit = nullptr;
    QPersistentModelIndex m_clickedCell;
    DataGridModel *m_model = nullptr;
    DataGridDelegate *m_delegate = nullptr;
    QList<QMetaObject::Connection> m_datasetConnections;

    QStringList m_columns;
    QHash<QString, bool> m_visible;
    QHash<QString, int> m_widths;
    QHash<QString, InputFilter> m_inputFilters;
    QSet<QString> m_readOnlyColumns;
    QHash<QString, QString> m_titles;
    QHash<QString, QColor> m_titleColors;

    CellStyler m_styler;
    ColumnExitRule m_exitRule;
    SortHandler m_sortHandler;
    QString m_sortField;
    QString m_entryField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    bool m_readOnly = false;
    bool m_windowReadOnly = false;
    bool m_addsRows = false;
    bool m_keepsColumnsWhole = false;
    bool m_upToScreen = false;
    bool m_following = false;
    bool m_pressRefused = false;
    bool m_applyingSettings = false;
    bool m_closingEditor = false;
    // Whether the grid (or its cell editor) had the keyboard when its window last lost it;
    // nothing before the window first lost it.
    std::optional<bool> m_heldKeyboard;
    // Whether the grid's focus-in has come since it last lost the focus.
    bool m_focusArrived = false;
    // Entries so far: a later entry makes one waiting to run needless.
    int m_entries = 0;
    int m_lastColumn = 0;
    int m_leastRows = 0;
};

// The width `cell` of `grid` needs to show its text whole, as the grid's own cell painter
// paints it (the cell's font and the margin a cell keeps on each side), with the grid line.
int cellWidthNeeded(const QTableView &grid, const QModelIndex &cell);

} // namespace Platform
