#include "datagrid.h"

#include "columnfit.h"
#include "datagriddelegate.h"
#include "datagridmodel.h"
#include "readonlylook.h"
#include "reporterrors.h"
#include "windowroom.h"

#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/messageservice.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QMetaMethod>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolTip>

namespace Platform {

namespace {

const QAbstractItemView::EditTriggers editingTriggers = QAbstractItemView::DoubleClicked
    | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
    | QAbstractItemView::AnyKeyPressed;

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier);
}

// The least width of a column showing `field`, whatever width a window asks for: a date column
// shows its whole date, never "01/01/20..."; a column shown as a time of day only ("HH:mm", no
// day, month or year in its format) its whole time.
int leastWidth(const Field *field, const QFontMetrics &metrics)
{
    if (!field || field->type() != FieldType::DateTime)
        return 0;
    QString shown = field->displayFormat();
    const bool timeOnly = !shown.isEmpty() && !shown.contains(QLatin1Char('d'), Qt::CaseInsensitive)
        && !shown.contains(QLatin1Char('y'), Qt::CaseInsensitive)
        && !shown.contains(QLatin1Char('M'));
    if (!timeOnly)
        shown = QStringLiteral("00/00/0000");
    for (QChar &c : shown)
        if (c.isLetter())
            c = QLatin1Char('0');
    return metrics.horizontalAdvance(shown) + 16;
}

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    // Made once every member is set: the delegate's parenting sends the grid its first event.
    m_delegate = new DataGridDelegate(this);
    setLayoutDirection(Qt::RightToLeft);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(false);
    setWordWrap(false);

    QHeaderView *titles = horizontalHeader();
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    // The header's own minimum follows the widest glyph of the font (over 100 px with Arabic
    // fonts) and would widen every narrower column a window asks for. A column no window sized
    // gets room for its title from defaultWidth(); the floor only keeps a column from vanishing.
    titles->setMinimumSectionSize(fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // A title click may sort; it must not select the column (and move the row).
    disconnect(titles, SIGNAL(sectionPressed(int)), this, nullptr);
    disconnect(titles, SIGNAL(sectionEntered(int)), this, nullptr);
    connect(titles, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(titles, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_applyingSettings && column < (m_model ? m_model->columnCount() : 0))
            m_widths.insert(key(fieldOfColumn(column)), width);
        if (m_keepsColumnsWhole)
            updateGeometry();
    });

    QHeaderView *rowTitles = verticalHeader();
    disconnect(rowTitles, SIGNAL(sectionPressed(int)), this, nullptr);
    disconnect(rowTitles, SIGNAL(sectionEntered(int)), this, nullptr);
    connect(rowTitles, &QHeaderView::sectionPressed, this, &DataGrid::onRowTitlePressed);
    rowTitles->setDefaultSectionSize(fontMetrics().height() + 4);

    m_clickEdit = new QTimer(this);
    m_clickEdit->setSingleShot(true);
    connect(m_clickEdit, &QTimer::timeout, this, [this] {
        if (m_clickedCell.isValid() && m_clickedCell == currentIndex() && hasFocus()
            && (editTriggers() & QAbstractItemView::SelectedClicked))
            QTableView::edit(m_clickedCell, QAbstractItemView::AllEditTriggers, nullptr);
    });

    applyReadOnly();
}

DataGrid::~DataGrid() = default;

void DataGrid::setLeastVisibleRows(int rows)
{
    if (m_leastRows == 0 && rows > 0)
        // Titles of two lines come with the columns: the least height follows them.
        connect(horizontalHeader(), &QHeaderView::geometriesChanged, this,
                &QWidget::updateGeometry);
    m_leastRows = std::max(0, rows);
    updateGeometry();
}

void DataGrid::setKeepsColumnsWhole(bool keep)
{
    m_keepsColumnsWhole = keep;
    // Never scrolled sideways, the grid needs no room for a scroll bar under its rows.
    setHorizontalScrollBarPolicy(keep ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    updateGeometry();
}

void DataGrid::setKeepsColumnsWholeUpToScreen(bool keep)
{
    m_keepsColumnsWhole = keep;
    m_upToScreen = keep;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    updateGeometry();
}

int DataGrid::besideColumns() const
{
    const QHeaderView *rowTitles = verticalHeader();
    // The row numbers' room is kept for up to three digits from the start, so that a grid's
    // least width (and its window's) does not grow as its first rows come.
    const int rowNumbers = rowTitles->isHidden()
        ? 0
        : std::max(rowTitles->sizeHint().width(),
                   rowTitles->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 8);
    return rowNumbers + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

int DataGrid::columnsRoomOnScreen() const
{
    const QScreen *place = screen();
    const QWidget *frame = window();
    if (!place || frame == this)
        return 0;
    // What the window keeps beside the grid (its frame, margins, side panels) is known once it
    // is shown; before, its frame and compact margins at the least.
    const int beside = windowFrameWidth(*frame)
        + (frame->isVisible() ? std::max(0, frame->width() - width()) : 2 * CompactMargin);
    return place->availableGeometry().width() - beside - besideColumns();
}

QSize DataGrid::minimumSizeHint() const
{
    QSize least = QTableView::minimumSizeHint();
    // Whether the least width shows every column whole, so that no sideways scroll bar shows.
    bool whole = false;
    if (m_keepsColumnsWhole) {
        const QHeaderView *titles = horizontalHeader();
        int columnsLength = titles->length();
        if (titles->stretchLastSection()) {
            // The filling column as wide as its title: what it has beyond is the room left.
            for (int visual = titles->count() - 1; visual >= 0; --visual) {
                const int column = titles->logicalIndex(visual);
                if (titles->isSectionHidden(column))
                    continue;
                columnsLength += std::max(leastTitleWidth(*this, column),
                                          titles->minimumSectionSize())
                    - titles->sectionSize(column);
                break;
            }
        }
        const int needed = columnsLength + besideColumns();
        int columns = needed;
        if (const int room = columnsRoomOnScreen(); m_upToScreen && room > 0)
            columns = std::min(columns, room + besideColumns());
        least.setWidth(std::max(least.width(), columns));
        whole = columns == needed;
    }
    if (m_leastRows <= 0)
        return least;
    int height = 2 * frameWidth() + m_leastRows * verticalHeader()->defaultSectionSize();
    if (!horizontalHeader()->isHidden())
        height += std::max(horizontalHeader()->sizeHint().height(),
                           horizontalHeader()->minimumHeight());
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !whole)
        height += horizontalScrollBar()->sizeHint().height();
    least.setHeight(std::max(least.height(), height));
    return least;
}

void DataGrid::setDataset(Dataset *dataset)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_datasetConnections))
        disconnect(connection);
    m_datasetConnections.clear();

    DataGridModel *old = m_model;
    m_dataset = dataset;
    m_model = dataset ? new DataGridModel(dataset, this) : nullptr;
    if (m_model) {
        for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it)
            m_model->setColumnTitle(it.key(), it.value());
        for (auto it = m_titleColors.cbegin(); it != m_titleColors.cend(); ++it)
            m_model->setTitleColor(it.key(), it.value());
        for (const QString &name : std::as_const(m_readOnlyColumns))
            m_model->setColumnReadOnly(name, true);
        if (!m_columns.isEmpty())
            m_model->setColumns(m_columns);
    }
    setModel(m_model);
    delete old;
    if (m_model) {
        // After the view's own handling of a reset, which forgets hidden columns and widths.
        connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { m_applyingSettings = true; });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            applyColumnSettings();
            followDataset();
        });
        m_datasetConnections = {
            connect(dataset, &Dataset::currentRowChanged, this, [this] { followDataset(); }),
            connect(dataset, &Dataset::rowsReset, this, [this] { applyReadOnly(); }),
        };
    }
    applyColumnSettings();
    applyReadOnly();
    followDataset();
}

Dataset *DataGrid::dataset() const
{
    return m_dataset;
}

void DataGrid::setColumns(const QStringList &fieldNames)
{
    m_columns = fieldNames;
    if (m_model)
        m_model->setColumns(fieldNames);
}

int DataGrid::columnOfField(const QString &fieldName) const
{
    return m_model ? m_model->columnOfField(fieldName) : -1;
}

QString DataGrid::fieldOfColumn(int column) const
{
    const Field *field = m_model ? m_model->fieldOfColumn(column) : nullptr;
    return field ? field->name() : QString();
}

void DataGrid::setColumnReadOnly(const QString &fieldName, bool readOnly)
{
    if (readOnly)
        m_readOnlyColumns.insert(key(fieldName));
    else
        m_readOnlyColumns.remove(key(fieldName));
    if (m_model)
        m_model->setColumnReadOnly(fieldName, readOnly);
}

bool DataGrid::isColumnReadOnly(const QString &fieldName) const
{
    return m_readOnlyColumns.contains(key(fieldName));
}

void DataGrid::setColumnVisible(const QString &fieldName, bool visible)
{
    m_visible.insert(key(fieldName), visible);
    const int column = columnOfField(fieldName);
    if (column >= 0)
        setColumnHidden(column, !visible);
}

bool DataGrid::isColumnVisible(const QString &fieldName) const
{
    const int column = columnOfField(fieldName);
    return column >= 0 && !isColumnHidden(column);
}

void DataGrid::setColumnTitle(const QString &fieldName, const QString &title)
{
    m_titles.insert(key(fieldName), title);
    if (m_model)
        m_model->setColumnTitle(fieldName, title);
}

void DataGrid::setTitleColor(const QString &fieldName, const QColor &color)
{
    m_titleColors.insert(key(fieldName), color);
    if (m_model)
        m_model->setTitleColor(fieldName, color);
}

void DataGrid::setColumnWidth(const QString &fieldName, int width)
{
    m_widths.insert(key(fieldName), width);
    const int column = columnOfField(fieldName);
    if (column >= 0) {
        m_applyingSettings = true;
        QTableView::setColumnWidth(
            column, std::max(width, leastWidth(m_model->fieldOfColumn(column), fontMetrics())));
        m_applyingSettings = false;
    }
}

void DataGrid::setColumnInputFilter(const QString &fieldName, InputFilter filter)
{
    m_inputFilters.insert(key(fieldName), std::move(filter));
}

InputFilter DataGrid::columnInputFilter(const QString &fieldName) const
{
    return m_inputFilters.value(key(fieldName));
}

QString DataGrid::currentFieldName() const
{
    return fieldOfColumn(currentIndex().column());
}

bool DataGrid::setCurrentField(const QString &fieldName)
{
    const int column = columnOfField(fieldName);
    if (!m_model || column < 0 || isColumnHidden(column))
        return false;
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row < 0 && m_dataset)
        row = m_dataset->currentRow();
    if (row < 0)
        return false;
    setCurrentIndex(m_model->index(row, column));
    return true;
}

void DataGrid::setEntryField(const QString &fieldName)
{
    m_entryField = fieldName;
}

QModelIndex DataGrid::entryCell(int row, const QModelIndex &cell) const
{
    if (m_entryField.isEmpty() || !m_model || row < 0 || row >= m_model->rowCount())
        return cell;
    int column = columnOfField(m_entryField);
    if (column < 0 || isColumnHidden(column)) {
        const QHeaderView *titles = horizontalHeader();
        column = -1;
        for (int visual = 0; visual < titles->count() && column < 0; ++visual)
            if (!isColumnHidden(titles->logicalIndex(visual)))
                column = titles->logicalIndex(visual);
    }
    return column < 0 ? cell : m_model->index(row, column);
}

bool DataGrid::needsEntry(int row) const
{
    if (m_entryField.isEmpty() || !m_dataset || !m_dataset->isActive() || row < 0
        || row >= m_dataset->recordCount() || isReadOnly())
        return false;
    const Field *field = m_dataset->findField(m_entryField);
    if (!field)
        return false;
    const QVariant value = m_dataset->valueAt(row, field->index());
    return value.isNull() || value.toString().trimmed().isEmpty()
        || (field->type() != FieldType::Text && value.toDouble() == 0);
}

void DataGrid::moveToNextEditableCell()
{
    const QModelIndex from = currentIndex();
    if (!m_model || !from.isValid())
        return;
    // Leaving the cell may change which cells of the row are to be filled (a debit makes the
    // credit read-only): its rule runs before the next cell is chosen.
    const QModelIndex left = leaveColumn(from);
    if (left != from) {
        if (left.isValid() && left != currentIndex())
            setCurrentIndex(left);
        return;
    }
    const QHeaderView *titles = horizontalHeader();
    auto editableIn = [&](int row, int fromVisual) {
        for (int visual = fromVisual; visual < titles->count(); ++visual) {
            const int column = titles->logicalIndex(visual);
            const QModelIndex cell = m_model->index(row, column);
            if (!isColumnHidden(column) && (cell.flags() & Qt::ItemIsEditable))
                return cell;
        }
        return QModelIndex();
    };
    QModelIndex target = editableIn(from.row(), titles->visualIndex(from.column()) + 1);
    if (!target.isValid()) {
        if (from.row() + 1 >= m_model->rowCount()) {
            if (m_addsRows)
                addRow(false);
            emit pastLastRow();
            return;
        }
        target = editableIn(from.row() + 1, 0);
        if (!target.isValid())
            return;
    }
    const QModelIndex approved = approveMove(from, target, false);
    if (approved != currentIndex())
        setCurrentIndex(approved);
}

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly();
}

void DataGrid::setWindowReadOnly(bool readOnly)
{
    m_windowReadOnly = readOnly;
    applyReadOnly();
}

bool DataGrid::isReadOnly() const
{
    return m_readOnly || m_windowReadOnly || !m_dataset || !m_dataset->isActive()
        || m_dataset->isQuery();
}

void DataGrid::applyReadOnly()
{
    const bool readOnly = isReadOnly();
    if (m_model)
        m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : editingTriggers);
    // Query results cannot be edited but are not painted as browsing: the colour is the window's.
    applyReadOnlyLook(this, m_readOnly || m_windowReadOnly);
    viewport()->update();
}

void DataGrid::setCellStyler(CellStyler styler)
{
    m_styler = std::move(styler);
    viewport()->update();
}

void DataGrid::setColumnExitRule(ColumnExitRule rule)
{
    m_exitRule = std::move(rule);
}

void DataGrid::setSortHandler(SortHandler handler)
{
    m_sortHandler = std::move(handler);
}

void DataGrid::sortByField(DataGrid &grid, const QString &fieldName)
{
    Dataset *rows = grid.dataset();
    Field *field = rows && rows->isActive() ? rows->findField(fieldName) : nullptr;
    if (!field || field->kind() != FieldKind::Data)
        return;
    const bool sameField =
        grid.sortIndicatorField().compare(field->name(), Qt::CaseInsensitive) == 0;
    const bool descending = sameField && grid.sortIndicatorOrder() == Qt::AscendingOrder;
    rows->setIndexFieldNames(descending ? QString(field->name() + QStringLiteral(" DESC"))
                                        : field->name());
    grid.setSortIndicator(field->name(), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::setSortIndicator(const QString &fieldName, Qt::SortOrder order)
{
    m_sortField = fieldName;
    m_sortOrder = order;
    const int column = columnOfField(fieldName);
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column, order);
}

void DataGrid::clearSortIndicator()
{
    m_sortField.clear();
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void DataGrid::onTitleClicked(int column)
{
    const QString fieldName = fieldOfColumn(column);
    if (fieldName.isEmpty())
        return;
    emit titleClicked(fieldName);
    // Only a window that asked for sorting gets it: the rows of other grids keep their order.
    if (!m_sortHandler || !commitEditor())
        return;
    runReportingErrors([&] { m_sortHandler(*this, fieldName); });
}

void DataGrid::onRowTitlePressed(int row)
{
    if (!m_model)
        return;
    const QModelIndex from = currentIndex();
    const int column = from.isValid() ? from.column() : m_lastColumn;
    const QModelIndex target = m_model->index(row, column);
    if (!commitEditor())
        return;
    const QModelIndex approved = from.isValid() ? approveMove(from, target) : target;
    if (approved != currentIndex())
        setCurrentIndex(approved);
}

// ---------------------------------------------------------------- moving

QModelIndex DataGrid::leaveColumn(const QModelIndex &from)
{
    if (!m_exitRule)
        return from;
    const QString leaving = fieldOfColumn(from.column());
    ColumnExit verdict;
    if (!runReportingErrors([&] { verdict = m_exitRule(leaving); }))
        verdict = ColumnExit::refuse();   // the rule's own error has been shown
    if (verdict.allowed)
        return from;
    if (!verdict.message.isEmpty())
        messages().showMessage(verdict.message);
    int column = verdict.focusField.isEmpty() ? -1 : columnOfField(verdict.focusField);
    if (column < 0 || isColumnHidden(column))
        column = from.column();
    const QModelIndex stay = m_model->index(from.row(), column);
    // A refusal that keeps the cursor where it is still answers "do not move".
    return stay == from ? QModelIndex() : stay;
}

QModelIndex DataGrid::approveMove(const QModelIndex &from, const QModelIndex &to, bool runRule)
{
    if (!from.isValid() || !to.isValid() || from == to)
        return to;
    // A new row nobody typed into is dropped as it is left for another row: its column's rule
    // is not asked (it would refuse the row's empty entry, or open a search for it).
    const bool droppingNewRow = from.row() != to.row() && m_dataset
        && m_dataset->state() == DatasetState::Insert && !m_dataset->isModified()
        && m_dataset->currentRow() == from.row();
    if (runRule && from.column() != to.column() && !droppingNewRow) {
        const QModelIndex left = leaveColumn(from);
        if (left != from)
            return left.isValid() ? left : from;
    }
    if (from.row() == to.row())
        return to;
    if (!moveDatasetTo(to.row()))
        return from;
    // Leaving a new row the user did not touch drops it, and the rows below move up: the cell
    // to go to is the one on the dataset's row now. A row without its entry is started there.
    const int row = m_dataset && m_dataset->isActive() ? m_dataset->currentRow() : to.row();
    const QModelIndex target = row == to.row() || row < 0 ? to : m_model->index(row, to.column());
    return needsEntry(target.row()) ? entryCell(target.row(), target) : target;
}

bool DataGrid::asksForNewRow(const QKeyEvent *event) const
{
    if (!m_addsRows || !m_model || isReadOnly())
        return false;
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (event->key() == Qt::Key_Insert && plain)
        return true;
    const int rows = m_model->rowCount();
    if (event->key() == Qt::Key_Down && plain)
        return rows == 0 || currentIndex().row() == rows - 1;
    if (rows > 0)
        return false;
    const QString typed = event->text();
    return isEnter(event) || (!typed.isEmpty() && typed.at(0).isPrint());
}

bool DataGrid::addRow(bool runRule)
{
    if (!m_dataset || !m_dataset->isActive() || !m_model)
        return false;
    const QModelIndex from = currentIndex();
    // A new row nobody typed into is where the next row is typed already.
    const bool untouched =
        m_dataset->state() == DatasetState::Insert && !m_dataset->isModified();
    if (!untouched) {
        if (runRule && from.isValid()) {
            const QModelIndex left = leaveColumn(from);
            if (left != from) {
                if (left.isValid() && left != currentIndex())
                    setCurrentIndex(left);
                return false;
            }
        }
        if (!runReportingErrors([&] { m_dataset->append(); }))
            return false;
    }
    const int row = m_dataset->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return false;
    QModelIndex target = entryCell(row, QModelIndex());
    const QHeaderView *titles = horizontalHeader();
    for (int visual = 0; !target.isValid() && visual < titles->count(); ++visual) {
        const QModelIndex cell = m_model->index(row, titles->logicalIndex(visual));
        if (!isColumnHidden(cell.column()) && (cell.flags() & Qt::ItemIsEditable))
            target = cell;
    }
    if (!target.isValid())
        return false;
    m_following = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_following = false;
    scrollTo(target);
    return true;
}

bool DataGrid::moveDatasetTo(int row)
{
    if (!m_dataset || !m_dataset->isActive() || row == m_dataset->currentRow())
        return true;
    return runReportingErrors([&] { m_dataset->setRecNo(row + 1); });
}

bool DataGrid::commitEditor()
{
    QWidget *editor = m_delegate->openEditor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return true;
    commitData(editor);
    if (m_delegate->lastCommitFailed())
        return false;
    m_closingEditor = true;
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_closingEditor = false;
    return true;
}

bool DataGrid::commitTypedCell()
{
    const QModelIndex cell = currentIndex();
    const bool typing = m_delegate->openEditor() && state() == QAbstractItemView::EditingState;
    if (!commitEditor())
        return false;
    if (!typing || !cell.isValid())
        return true;
    const QModelIndex left = leaveColumn(cell);
    if (left == cell)
        return true;
    if (left.isValid())
        setCurrentIndex(left);
    return false;
}

void DataGrid::followDataset()
{
    if (!m_model || !m_dataset || !m_dataset->isActive())
        return;
    const int row = m_dataset->currentRow();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : m_lastColumn;
    if (column < 0 || column >= m_model->columnCount() || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    QModelIndex target = m_model->index(row, column);
    if (needsEntry(row))
        target = entryCell(row, target);
    if (target == currentIndex())
        return;
    m_following = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_following = false;
}

void DataGrid::applyColumnSettings()
{
    if (!m_model) {
        m_applyingSettings = false;
        return;
    }
    m_applyingSettings = true;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString name = key(fieldOfColumn(column));
        setColumnHidden(column, !m_visible.value(name, true));
        QTableView::setColumnWidth(
            column, std::max(m_widths.value(name, defaultWidth(column)),
                             leastWidth(m_model->fieldOfColumn(column), fontMetrics())));
    }
    const int sorted = m_sortField.isEmpty() ? -1 : columnOfField(m_sortField);
    horizontalHeader()->setSortIndicatorShown(sorted >= 0);
    horizontalHeader()->setSortIndicator(sorted, m_sortOrder);
    m_applyingSettings = false;
}

int DataGrid::defaultWidth(int column) const
{
    const Field *field = m_model->fieldOfColumn(column);
    if (!field)
        return horizontalHeader()->defaultSectionSize();
    int characters = 12;
    switch (field->type()) {
    case FieldType::Text:
        characters = field->width() > 0 ? std::clamp(field->width(), 4, 30) : 20;
        break;
    case FieldType::Integer: characters = 8; break;
    case FieldType::Float: characters = 12; break;
    case FieldType::DateTime: characters = 10; break;
    case FieldType::Boolean: characters = 3; break;
    default: break;
    }
    const int content = fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 12;
    const QString title = m_model->headerData(column, Qt::Horizontal).toString();
    const int titleWidth = horizontalHeader()->fontMetrics().size(0, title).width() + 24;
    return std::max(content, titleWidth);
}

// ---------------------------------------------------------------- events

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
    if (!from.isValid() || !to.isValid() || to == from)
        return to;
    // What is being typed belongs to the row being left: write it before the row is left
    // (an arrow key leaves the editor open until the view has moved).
    if (!commitEditor())
        return from;
    return approveMove(from, to);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused write keeps the cursor on its cell.
    if (m_delegate->lastCommitFailed() && (hint == QAbstractItemDelegate::EditNextItem
                                           || hint == QAbstractItemDelegate::EditPreviousItem))
        hint = QAbstractItemDelegate::NoHint;
    // The focus comes back from the editor: no entry into the grid.
    m_closingEditor = true;
    QTableView::closeEditor(editor, hint);
    m_closingEditor = false;
}

bool DataGrid::focusNextPrevChild(bool next)
{
    const bool noRow = !m_model || m_model->rowCount() == 0;
    if (isReadOnly() || noRow || !isVisible() || !isEnabled() || !tabKeyNavigation())
        return QWidget::focusNextPrevChild(next);
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
    keyPressEvent(&tab);
    return true;
}

void DataGrid::focusOutEvent(QFocusEvent *event)
{
    m_focusArrived = false;
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    viewport()->update();
    m_focusArrived = true;
    QTableView::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (m_closingEditor || reason == Qt::PopupFocusReason)
        return;
    if (reason == Qt::ActiveWindowFocusReason) {
        // The window activated again gives the keyboard back to the grid that had it.
        if (m_heldKeyboard.value_or(true))
            return;
        // A grid that did not have it was chosen meanwhile (clicked while another window had
        // the keyboard), or was being given it as the window lost it (a search a box's exit
        // opened as the keyboard went on here): it is entered once what the window is doing
        // has run (the row picked in the search written), unless entered by then.
        const int entries = m_entries;
        QMetaObject::invokeMethod(
            this,
            [this, entries] {
                if (m_entries == entries && hasFocus())
                    enter(Qt::ActiveWindowFocusReason);
            },
            Qt::QueuedConnection);
        return;
    }
    enter(reason);
}

void DataGrid::enter(Qt::FocusReason reason)
{
    ++m_entries;
    emit entered();
    // Brought in by the keyboard, the cursor starts the row at its entry; a click goes on to
    // the cell clicked.
    if (reason != Qt::MouseFocusReason && !isReadOnly() && hasFocus() && m_model
        && state() != QAbstractItemView::EditingState) {
        int row = currentIndex().isValid() ? currentIndex().row()
            : m_dataset && m_dataset->isActive() ? m_dataset->currentRow() : -1;
        // A row the window hides (a document's own top line) is never typed into: the cursor
        // goes on to the next shown row, or past the last one (the window adds a row there).
        if (row >= 0 && row < m_model->rowCount() && isRowHidden(row)) {
            int next = row + 1;
            while (next < m_model->rowCount() && isRowHidden(next))
                ++next;
            if (next < m_model->rowCount())
                moveDatasetTo(next);
            else
                emit pastLastRow();
            row = m_dataset && m_dataset->isActive() ? m_dataset->currentRow() : next;
            if (row < 0 || row >= m_model->rowCount() || isRowHidden(row))
                return;
        }
        const QModelIndex here = currentIndex();
        const QModelIndex start = entryCell(
            row, !here.isValid() || here.row() == row ? here
                                                      : m_model->index(row, here.column()));
        if (start.isValid() && start != currentIndex()) {
            m_following = true;
            selectionModel()->setCurrentIndex(start, QItemSelectionModel::ClearAndSelect);
            m_following = false;
        }
    }
}

bool DataGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex cell = indexAt(help->pos());
        if (cell.isValid() && cellWidthNeeded(*this, cell) > columnWidth(cell.column())) {
            QToolTip::showText(help->globalPos(), cell.data().toString(), viewport(),
                               visualRect(cell));
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

bool DataGrid::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // The grid holds the keyboard once its focus-in has come: the window may lose the
        // keyboard while the grid, already the focus widget, waits for it (the control left
        // opened another window as it heard it was left).
        const QWidget *focus = window()->focusWidget();
        m_heldKeyboard = focus == this ? m_focusArrived : isAncestorOf(focus);
    }
    const bool handled = QTableView::event(event);
    // Up to the screen, the least width goes by what the window keeps beside the grid, known
    // once the window is shown and as it is laid out: the window's least size is told when it
    // changes, so that it follows (and no width needed before the window showed stays).
    if (m_upToScreen && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        static const char *const told = "leastWidthTold";
        const int least = minimumSizeHint().width();
        if (property(told).toInt() != least) {
            setProperty(told, least);
            updateGeometry();
        }
    }
    return handled;
}

bool DataGrid::choosesRows() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowChosen));
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (asksForNewRow(event)) {
        const bool typed = !isEnter(event) && event->key() != Qt::Key_Insert
            && event->key() != Qt::Key_Down;
        if (commitEditor() && addRow(true) && typed) {
            QTableView::keyPressEvent(event);   // the key typed starts the new row's cell
            return;
        }
        event->accept();
        return;
    }
    if (isEnter(event) && !isReadOnly() && state() != QAbstractItemView::EditingState) {
        // A grid without rows offers the window its row (pastLastRow); one that still has none
        // to type into hands the keyboard on, as Tab does.
        if (!m_model || m_model->rowCount() == 0) {
            emit pastLastRow();
            if ((!m_model || m_model->rowCount() == 0) && hasFocus())
                QWidget::focusNextPrevChild(true);
            event->accept();
            return;
        }
        moveToNextEditableCell();
        event->accept();
        return;
    }
    if (isEnter(event) && isReadOnly() && currentIndex().isValid())
        emit rowChosen();
    QTableView::keyPressEvent(event);
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    m_pressRefused = false;
    const QModelIndex target = indexAt(event->position().toPoint());
    const QModelIndex from = currentIndex();
    if (target.isValid() && from.isValid() && target != from) {
        const QModelIndex approved = commitEditor() ? approveMove(from, target) : from;
        if (approved != target) {
            m_pressRefused = true;
            if (approved != currentIndex())
                setCurrentIndex(approved);
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressRefused) {
        m_pressRefused = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (indexAt(event->position().toPoint()) != currentIndex()) {
        event->accept();   // the press that moved (or failed to move) the cursor handled it
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (trigger != QAbstractItemView::SelectedClicked) {
        m_clickEdit->stop();
        return QTableView::edit(index, trigger, event);
    }
    // Qt's own wait for a double click refuses the keys typed while it lasts: they were lost.
    // The click still reaches the cell's painter first (a check box toggles by it).
    if (QTableView::edit(index, QAbstractItemView::NoEditTriggers, event))
        return true;
    if (!(editTriggers() & trigger) || !(model()->flags(index) & Qt::ItemIsEditable)
        || state() == QAbstractItemView::EditingState)
        return false;
    m_clickedCell = index;
    m_clickEdit->start(QApplication::doubleClickInterval());
    return true;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    m_clickEdit->stop();
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_lastColumn = current.column();
    if (m_following || !current.isValid() || !m_dataset || !m_dataset->isActive())
        return;
    // The dataset may stay on its row, or end on another one when the new row being left was
    // dropped: the cursor follows it.
    if (!moveDatasetTo(current.row()) || m_dataset->currentRow() != current.row())
        QMetaObject::invokeMethod(this, [this] { followDataset(); }, Qt::QueuedConnection);
}

int cellWidthNeeded(const QTableView &grid, const QModelIndex &cell)
{
    QAbstractItemDelegate *painter = grid.itemDelegateForIndex(cell);
    if (!painter)
        return 0;
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.font = grid.font();
    option.fontMetrics = grid.fontMetrics();
    option.widget = &grid;
    option.textElideMode = grid.textElideMode();
    // The grid lines take a pixel of each cell.
    const int line = grid.showGrid() ? 1 : 0;
    option.rect = QRect(0, 0, grid.columnWidth(cell.column()) - line, grid.rowHeight(cell.row()));
    return painter->sizeHint(option, cell).width() + line;
}

} // namespace Platform
