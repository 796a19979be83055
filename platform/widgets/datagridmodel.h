#pragma once

#include "platform/dataset.h"
#include "platform/datasetmodel.h"

#include <QColor>
#include <QHash>
#include <QSet>

namespace Platform {

class Field;

// The model of a DataGrid: a DatasetModel with what the grid changes at run time by field
// name: column titles, title colours, read-only columns, the grid's read-only state, and
// editable lookup columns (a lookup column's edit writes the key field). Writes refused by the
// dataset are shown through messages() instead of being thrown into Qt.
class DataGridModel : public DatasetModel
{
    Q_OBJECT

public:
    explicit DataGridModel(Dataset *dataset, QObject *parent = nullptr);

    // The field of a column, nullptr when none.
    Field *fieldOfColumn(int column) const;
    // The data field a lookup column writes (its single key field), nullptr otherwise.
    Field *lookupKeyField(const Field &lookupField) const;

    void setColumnTitle(const QString &fieldName, const QString &title);
    void setTitleColor(const QString &fieldName, const QColor &color);
    void setColumnReadOnly(const QString &fieldName, bool readOnly);
    bool isColumnReadOnly(const QString &fieldName) const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value,
                 int role = Qt::EditRole) override;

private:
    void headerChanged();

    QHash<QString, QString> m_titles;        // lower-case field name -> title
    QHash<QString, QColor> m_titleColors;
    QSet<QString> m_readOnlyColumns;
    bool m_readOnly = false;
};

} // namespace Platform
