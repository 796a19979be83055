/*
 * Lays a grid's run-time settings over DatasetModel. Titles, title colours and read-only columns
 * are kept under the lower-case field name, so a setting made for "Cur_No" is found for "cur_no"
 * as well. headerData and flags go from column to field through fieldOfColumn and fall back on the
 * base class where nothing was set. setData asks flags first, so a read-only column refuses the
 * write itself and not just the editor, and then writes through the base class or, in a lookup
 * column, into the key field.
 */
#include "datagridmodel.h"

#include "reporterrors.h"

#include "platform/dataset.h"
#include "platform/field.h"

namespace Platform {

DataGridModel::DataGridModel(Dataset *dataset, QObject *parent)
    : DatasetModel(dataset, parent)
{
}

Field *DataGridModel::fieldOfColumn(int column) const
{
    const int fieldIndex = fieldIndexOfColumn(column);
    if (fieldIndex < 0 || !dataset())
        return nullptr;
    // The pointer is to the dataset's own field; the caller does not own it.
    return &dataset()->fieldAt(fieldIndex);
}

Field *DataGridModel::lookupKeyField(const Field &lookupField) const
{
    // A list of keys such as "A;B" gives nullptr, because the one value picked in a cell cannot
    // fill two fields.
    if (lookupField.kind() != FieldKind::Lookup || !lookupField.lookupDataset
        || lookupField.keyFields.contains(QLatin1Char(';'))
        || lookupField.lookupKeyFields.contains(QLatin1Char(';')))
        return nullptr;
    Field *key = dataset()->findField(lookupField.keyFields);
    return key && key->kind() == FieldKind::Data ? key : nullptr;
}

void DataGridModel::setColumnTitle(const QString &fieldName, const QString &title)
{
    m_titles.insert(fieldName.toLower(), title);
    headerChanged();
}

void DataGridModel::setTitleColor(const QString &fieldName, const QColor &color)
{
    m_titleColors.insert(fieldName.toLower(), color);
    headerChanged();
}

void DataGridModel::setColumnReadOnly(const QString &fieldName, bool readOnly)
{
    if (readOnly)
        m_readOnlyColumns.insert(fieldName.toLower());
    else
        m_readOnlyColumns.remove(fieldName.toLower());
}

bool DataGridModel::isColumnReadOnly(const QString &fieldName) const
{
    return m_readOnlyColumns.contains(fieldName.toLower());
}

void DataGridModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void DataGridModel::headerChanged()
{
    // With no columns the last section would be -1, so nothing is emitted.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *field = fieldOfColumn(section);
        if (!field)
            return {};
        const QString key = field->name().toLower();
        switch (role) {
        case Qt::DisplayRole:
            if (m_titles.contains(key)) {
                QString title = m_titles.value(key);
                title.replace(QLatin1Char('~'), QLatin1Char('\n'));   // titles on two lines
                return title;
            }
            break;
        case Qt::ForegroundRole:
            if (m_titleColors.contains(key))
                return m_titleColors.value(key);
            break;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            break;
        }
    }
    return DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = DatasetModel::flags(index);
    const Field *field = fieldOfColumn(index.column());
    if (!field)
        return result;
    // A lookup column is made editable when its key field can be written. This comes before the
    // read-only test below, which takes the flag away again, so read-only wins over both this and
    // the base class.
    if (const Field *key = lookupKeyField(*field); key && !key->isReadOnly()
                                                    && !dataset()->isQuery())
        result |= Qt::ItemIsEditable;
    if (m_readOnly || m_readOnlyColumns.contains(field->name().toLower()))
        result &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return result;
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    Field *field = fieldOfColumn(index.column());
    if (!field)
        return false;
    Field *key = lookupKeyField(*field);
    return runReportingErrors([&] {
        if (!key) {
            DatasetModel::setData(index, value, role);
            return;
        }
        // A lookup column: the editor hands over the chosen row's key.
        Dataset *rows = dataset();
        // The key is set on the dataset's current row, so the dataset is first moved to the edited
        // cell's row. Record numbers count from 1: index row 3 is record 4.
        if (rows->currentRow() != index.row())
            rows->setRecNo(index.row() + 1);
        // Done after the move, so that the target row is the one put in edit state; a dataset
        // already editing is not asked again.
        if (!rows->isEditing())
            rows->edit();
        key->setValue(value);
    });
}

} // namespace Platform
