#pragma once

#include "dataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace Platform {

class Dataset;

// A table model over a dataset for grids: one column per visible field (or the fields named
// with setColumns), one row per record. Rows are read from the dataset as they are shown;
// the model follows the dataset's changes through its signals. Editing a cell moves the
// dataset to that row, puts it in edit state and writes the field.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    // Shows only these fields, in this order (names as in the dataset).
    void setColumns(const QStringList &fieldNames);
    int fieldIndexOfColumn(int column) const;
    int columnOfField(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void rebuildColumns();

    QPointer<Dataset> m_dataset;
    QStringList m_requestedColumns;
    QList<int> m_columns;   // field indexes
};

} // namespace Platform
