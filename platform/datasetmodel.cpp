/*
 * Presents a dataset's records to Qt's table views. m_columns is the one map between the two
 * sides: each entry is the field index shown in that column, and every cell, header and flag
 * request goes through it. Values are not copied here, so row counts and cells are asked of the
 * dataset each time. Dataset signals become the matching model notifications, and a reset rebuilds
 * the map. Writes go the other way, through the dataset's current row and edit state.
 */
#include "datasetmodel.h"

#include "dataset.h"

namespace Platform {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    // A grid shows a screen at a time: a long query result is read in pages.
    if (dataset)
        dataset->setPageLongResults(true);
    // The map is rebuilt inside the reset, since field indexes kept from the earlier result may no
    // longer fit the new one.
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    // The signal names only a row, so its whole width is refreshed: with 4 columns, from column 0
    // to 3. Without columns there is no valid last index to send.
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(dataset, &Dataset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    // Qt takes an inclusive last row: first 200 with count 50 announces rows 200 to 249.
    connect(dataset, &Dataset::rowsAppended, this, [this](int first, int count) {
        beginInsertRows({}, first, first + count - 1);
        endInsertRows();
    });
    connect(dataset, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    // A dataset that is already open gets its columns now, without waiting for the next reset.
    rebuildColumns();
}

// An empty list brings back the visible fields.
void DatasetModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    m_requestedColumns = fieldNames;
    rebuildColumns();
    endResetModel();
}

void DatasetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_dataset || !m_dataset->isActive())
        return;
    // Requested names win over visibility, so a hidden field can be shown by naming it; names the
    // dataset doesn't have are skipped.
    if (!m_requestedColumns.isEmpty()) {
        for (const QString &name : std::as_const(m_requestedColumns))
            if (Field *field = m_dataset->findField(name))
                m_columns.append(field->index());
        return;
    }
    for (int i = 0; i < m_dataset->fieldCount(); ++i)
        if (m_dataset->fieldAt(i).isVisible())
            m_columns.append(i);
}

int DatasetModel::fieldIndexOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

// Gives -1 both for an unknown field and for one that has no column here.
int DatasetModel::columnOfField(const QString &fieldName) const
{
    if (!m_dataset)
        return -1;
    Field *field = m_dataset->findField(fieldName);
    return field ? int(m_columns.indexOf(field->index())) : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataset || !m_dataset->isActive())
        return {};
    const int fieldIndex = fieldIndexOfColumn(index.column());
    if (fieldIndex < 0)
        return {};
    Field &field = m_dataset->fieldAt(fieldIndex);
    const QVariant value = m_dataset->valueAt(index.row(), fieldIndex);
    switch (role) {
    case Qt::DisplayRole:
        // A Boolean has no text, only the check box given under CheckStateRole.
        if (field.type() == FieldType::Boolean)
            return {};
        return Field::displayTextOf(value, field.type(), field.displayFormat());
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (field.type() == FieldType::Boolean)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (field.type() == FieldType::Integer || field.type() == FieldType::Float)
            return int(Qt::AlignVCenter | Qt::AlignLeft);
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const int fieldIndex = fieldIndexOfColumn(section);
    if (fieldIndex < 0)
        return {};
    QString label = m_dataset->fieldAt(fieldIndex).displayLabel();
    label.replace(QLatin1Char('~'), QLatin1Char('\n'));   // titles on two lines
    return label;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const int fieldIndex = fieldIndexOfColumn(index.column());
    if (fieldIndex < 0 || !m_dataset)
        return result;
    Field &field = m_dataset->fieldAt(fieldIndex);
    // Rows of a query are shown but never offered for editing.
    if (!field.isReadOnly() && !m_dataset->isQuery()) {
        result |= Qt::ItemIsEditable;
        if (field.type() == FieldType::Boolean)
            result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_dataset)
        return false;
    const int fieldIndex = fieldIndexOfColumn(index.column());
    if (fieldIndex < 0)
        return false;
    // Rows count from 0 and record numbers from 1, so row 4 is record 5. When the row is already
    // current and in edit, both steps are skipped and the edit under way goes on.
    if (m_dataset->currentRow() != index.row())
        m_dataset->setRecNo(index.row() + 1);
    if (!m_dataset->isEditing())
        m_dataset->edit();
    Field &field = m_dataset->fieldAt(fieldIndex);
    // Check states arrive as numbers: Qt::Checked (2) stores true, anything else false.
    if (role == Qt::CheckStateRole)
        field.setValue(value.toInt() == Qt::Checked);
    else
        field.setValue(value);
    return true;
}

} // namespace Platform
