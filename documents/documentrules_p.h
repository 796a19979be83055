#pragma once

// Helpers shared by the routines of documents/ (not for windows).

#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/errors.h"

#include <QString>
#include <QVariant>

namespace Documents::Rules {

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The main data module the routines work on; throws when the program has not created it.
inline TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

// Sets a column of the current row, putting the dataset into edit first; nothing when the column
// already holds the value, so a row only read is not marked changed.
inline void setColumn(Platform::Dataset &dataset, const char *column, const QVariant &value)
{
    Platform::Field &field = dataset.field(text(column));
    if (!field.isNull() && field.value() == value)
        return;
    if (!dataset.isEditing())
        dataset.edit();
    field.setValue(value);
}

} // namespace Documents::Rules
