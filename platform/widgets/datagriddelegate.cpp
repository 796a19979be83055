/*
 * Paints the cells of a DataGrid and edits them in place, taking its choices from the field behind
 * each column. createEditor opens a combo for a lookup field and a line edit for other fields
 * except booleans, setEditorData fills it, and setModelData writes back only what changed. Enter
 * in an editor runs commit, close and move in that order, and a failure flag left by the commit
 * stops the other two. Boolean cells have no editor: paint draws their box and editorEvent toggles
 * it. initStyleOption prepares text direction, alignment and the grid's own cell colours before
 * painting.
 */
#include "datagriddelegate.h"

#include "datagrid.h"
#include "datagridmodel.h"
#include "datetimekeys.h"
#include "gridcell.h"
#include "inputfilter.h"
#include "lookupkey.h"
#include "pathtext.h"
#include "reporterrors.h"
#include "textlimit.h"

#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/field.h"
#include "platform/typeddates.h"
#include "platform/typeddigits.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace Platform {

namespace {

// Dates count as numbers here because they too read left to right; createEditor and
// initStyleOption both rely on this.
bool showsNumbers(const Field &field)
{
    return field.type() == FieldType::Integer || field.type() == FieldType::Float
        || field.type() == FieldType::DateTime;
}

// Whether a date-and-time cell holds a time of day: its column shows times (its display format
// has hours and no day) or the cell holds one.
bool isTimeCell(const Field &field, const QVariant &value)
{
    if (field.type() != FieldType::DateTime)
        return false;
    const QString format = field.displayFormat();
    // A format such as "hh:mm" passes, while "dd/mm/yyyy hh:mm" fails on its "d". A column with an
    // empty format is judged by the value alone.
    const bool showsTimes = format.contains(QLatin1Char('h'), Qt::CaseInsensitive)
        && !format.contains(QLatin1Char('d'), Qt::CaseInsensitive);
    return showsTimes || value.typeId() == QMetaType::QTime;
}

// The keys a date or time cell takes: a time's in a time cell, a date's when it holds a date or
// nothing (see datetimekeys.h); in a cell holding a date and a time, digits of any script as
// Latin ones.
InputFilter dateTimeCellKeys(const Field &field, const QVariant &value)
{
    // Tested before isTimeCell: a full date and time in a column that displays only hours would
    // otherwise get the time keys, which are meant for a time alone.
    if (value.typeId() == QMetaType::QDateTime)
        return [](QChar typed, const QString &, int) { return latinDigit(typed); };
    if (isTimeCell(field, value))
        return [](QChar typed, const QString &, int) { return timeKey(typed); };
    return [](QChar typed, const QString &, int) { return dateKey(typed); };
}

} // namespace

DataGridDelegate::DataGridDelegate(DataGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

// False also when there is no model or no field behind the column, so paint and editorEvent then
// fall back to the base class.
bool DataGridDelegate::isBooleanColumn(const QModelIndex &index) const
{
    const Field *field = m_grid->gridModel() ? m_grid->gridModel()->fieldOfColumn(index.column())
                                             : nullptr;
    return field && field->type() == FieldType::Boolean;
}

QWidget *DataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    DataGridModel *model = m_grid->gridModel();
    Field *field = model ? model->fieldOfColumn(index.column()) : nullptr;
    // Without an editor, a boolean cell can change only through editorEvent.
    if (!field || field->type() == FieldType::Boolean)
        return nullptr;
    if (model->lookupKeyField(*field)) {
        auto *combo = new QComboBox(parent);
        Dataset *rows = field->lookupDataset;
        // The fields are looked up only while the lookup dataset is active. If it is closed or
        // either field is missing, the combo stays empty, setEditorData selects nothing and
        // setModelData then writes nothing.
        const Field *key = rows->isActive() ? rows->findField(field->lookupKeyFields) : nullptr;
        const Field *name = rows->isActive() ? rows->findField(field->lookupResultField) : nullptr;
        if (key && name) {
            // Each item shows the result field and carries the key as its data; that key is what
            // setModelData hands to the model.
            for (int row = 0; row < rows->recordCount(); ++row)
                combo->addItem(Field::displayTextOf(rows->valueAt(row, name->index()),
                                                    name->type(), name->displayFormat()),
                               rows->valueAt(row, key->index()));
        }
        m_editor = combo;
        return combo;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (showsNumbers(*field))
        edit->setAlignment(QStyle::visualAlignment(m_grid->layoutDirection(),
                                                   Qt::AlignLeft | Qt::AlignVCenter));
    // The filter set for the column wins, then the date and time keys, then the default for the
    // field type. The date and time choice looks at the value the cell holds as the editor opens
    // and isn't made again while it stays open.
    InputFilter filter = m_grid->columnInputFilter(field->name());
    if (!filter && field->type() == FieldType::DateTime)
        filter = dateTimeCellKeys(*field, index.data(Qt::EditRole));
    if (!filter)
        filter = fieldNumberFilter(field->type());
    InputFilterHook::install(edit, std::move(filter));
    // A text column takes no more than it holds, refused by the column's title as it is typed.
    if (const int width = TextLimit::widthOf(field); width > 0) {
        QString title = model->headerData(index.column(), Qt::Horizontal).toString();
        // A title split over two lines comes with a line break, which is flattened so that the
        // title reads as one line of text.
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        TextLimit::install(edit, [width] { return width; },
                           [title = title.simplified()] { return title; });
    }
    if (field->type() == FieldType::DateTime)
        edit->setLayoutDirection(Qt::LeftToRight);   // typed as read, day or hour first
    // Typing puts the dataset in edit state at once, as in the data controls.
    auto *self = const_cast<DataGridDelegate *>(this);   // createEditor is const in Qt
    // textEdited fires for the user's changes but not for setText, so filling the editor in
    // setEditorData doesn't put the dataset in edit state.
    connect(edit, &QLineEdit::textEdited, self, [self, edit] {
        Dataset *rows = self->m_grid->dataset();
        // Once the first change has started the edit, later keystrokes stop here.
        if (!rows || rows->isEditing())
            return;
        // When the dataset refuses to edit, the editor closes without a commit, so the typed text
        // is dropped.
        if (!runReportingErrors([rows] { rows->edit(); }))
            emit self->closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
    });
    m_editor = edit;
    return edit;
}

void DataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    DataGridModel *model = m_grid->gridModel();
    Field *field = model ? model->fieldOfColumn(index.column()) : nullptr;
    if (!field)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const Field *key = model->lookupKeyField(*field);
        const QVariant value = key ? model->dataset()->valueAt(index.row(), key->index())
                                   : QVariant();
        // The first item with a matching key wins; -1, no selection, stands for a key that isn't
        // among the rows.
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (sameLookupKey(combo->itemData(i), value))
                found = i;
        combo->setCurrentIndex(found);
        // Remembered so that setModelData can tell a real choice from a combo merely opened and
        // left.
        combo->setProperty("originalIndex", found);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        if (edit->isModified())
            return;   // the row changed elsewhere: keep what is being typed
        // setText also clears the modified flag, so from here on a set flag means the user has
        // typed.
        edit->setText(Field::editTextOf(index.data(Qt::EditRole), field->type(),
                                        field->displayFormat()));
    }
}

void DataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    // Reset on every commit, because eventFilter reads it right after emitting commitData. A
    // commit with nothing to write therefore counts as a success.
    m_commitFailed = false;
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Opened at item 2 and moved to item 4, the combo writes item 4's key and remembers 4, so
        // a second commit writes nothing. With no selection nothing is written, and the old key
        // stays.
        if (combo->currentIndex() >= 0
            && combo->currentIndex() != combo->property("originalIndex").toInt()) {
            m_commitFailed = !model->setData(index, combo->currentData());
            if (!m_commitFailed)
                combo->setProperty("originalIndex", combo->currentIndex());
        }
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        if (!edit->isModified())
            return;
        QVariant typed = edit->text();
        const Field *field = m_grid->gridModel()
            ? m_grid->gridModel()->fieldOfColumn(index.column()) : nullptr;
        // The test uses the value stored in the cell, not the typed text. Text that gives no valid
        // time goes to the model as it was typed.
        if (field && isTimeCell(*field, index.data(Qt::EditRole))) {
            // A time typed as its digits alone ("0900") is read as the time boxes read it.
            if (const std::optional<QTime> time = readTypedTime(edit->text());
                time && time->isValid())
                typed = *time;
        }
        m_commitFailed = !model->setData(index, typed);
        // Cleared only after a successful write: a refused text stays marked as typed, so
        // setEditorData won't overwrite it and the next commit tries it again.
        if (!m_commitFailed)
            edit->setModified(false);
    }
}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem *option,
                                       const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    DataGridModel *model = m_grid->gridModel();
    const Field *field = model ? model->fieldOfColumn(index.column()) : nullptr;
    if (!field)
        return;
    if (field->type() == FieldType::Boolean) {
        // Keeps the base painting from drawing its own check box; paint draws a centred one
        // instead.
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        option->text.clear();
    }
    if (showsNumbers(*field) || readsAsFigure(option->text) || readsAsPath(option->text)) {
        // Numbers, dates and paths read left to right (a minus sign stays in front, a path's
        // slashes stay at their ends) where the column's alignment puts them.
        option->displayAlignment = QStyle::visualAlignment(option->direction,
                                                           option->displayAlignment);
        // Must follow the alignment step. In a right-to-left cell, AlignLeft is first resolved to
        // the right edge; with the direction switched earlier, it would resolve to the left edge
        // and the figures would change sides.
        option->direction = Qt::LeftToRight;
    }
    const DataGrid::CellStyler &styler = m_grid->cellStyler();
    if (!styler)
        return;
    GridCell cell;
    cell.dataset = model->dataset();
    cell.row = index.row();
    cell.fieldName = field->name();
    cell.selected = option->state & QStyle::State_Selected;
    CellStyle style;
    // The styler starts from the cell's current font, so it can change one property, such as bold,
    // and keep the rest.
    style.font = option->font;
    styler(cell, style);
    option->font = style.font;
    // The metrics have to match the new font, since text is measured and cut short by them.
    option->fontMetrics = QFontMetrics(style.font);
    if (style.background.isValid())
        option->backgroundBrush = style.background;
    if (style.foreground.isValid()) {
        // Set for both plain and highlighted text, so the colour also holds on a selected row.
        option->palette.setColor(QPalette::Text, style.foreground);
        option->palette.setColor(QPalette::HighlightedText, style.foreground);
    }
}

void DataGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    if (!isBooleanColumn(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    // The base paint calls this itself, but this branch bypasses it, so the option has to be
    // filled here.
    initStyleOption(&item, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The panel, with background and selection, goes first because the check box is drawn over it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

    QStyleOptionViewItem check = item;
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &item, widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &item, widget));
    check.rect = QStyle::alignedRect(item.direction, Qt::AlignCenter, box, item.rect);
    check.state &= ~(QStyle::State_On | QStyle::State_Off);
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                        : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

bool DataGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!isBooleanColumn(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const bool checkable = index.flags() & Qt::ItemIsUserCheckable;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The cell must already be the current one when the button is released. If the cursor was
        // kept elsewhere, for instance by a column-exit rule that refused the move, the click
        // doesn't toggle this cell.
        toggle = mouse->button() == Qt::LeftButton
            && option.rect.contains(mouse->position().toPoint())
            && index == m_grid->currentIndex();
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true;   // no editor for check boxes
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        return false;
    }
    if (!toggle || !checkable)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, int(checked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
    return true;
}

bool DataGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            emit commitData(editor);
            if (m_commitFailed)
                return true;   // the message has been shown; the text stays to be corrected
            // NoHint keeps the view from choosing a next cell itself; the grid's own move, which
            // follows, decides that.
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_grid->moveToNextEditableCell();
            // Consuming the key keeps the base class from handling the same Enter a second time.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace Platform
