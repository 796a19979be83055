#pragma once

// Helpers shared by the business routines and the data module's rules (not for windows).

#include "tdatamodule1.h"

#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QString>
#include <QVariant>

#include <array>
#include <utility>

namespace Core::Rules {

// The sections of the final accounts an account may belong to (facmast MS_TYPE); any other
// section is cleared when the account is saved.
inline constexpr std::array FinalAccountSections{1, 2, 3, 11, 12, 21, 22};

// The item columns (finmast) an item's save turns from empty to 0.
inline constexpr std::array ItemColumnsZeroWhenEmpty{
    "M_DefPurPrice", "M_DefPurPrice2", "M_BBAL", "M_type", "M_lprpr", "M_slpr1", "M_slpr2",
    "M_slpr3", "M_slpr4", "M_slpr5", "M_slpr6", "M_slpr11", "M_slpr22", "M_slpr33", "M_slpr44",
    "M_slpr55", "M_slpr66", "SMNesbah1", "SMNesbah2", "SMNesbah3", "SMNesbah4", "SMNesbah5",
    "M_BCNTR", "M_LCNTR", "M_INCNTR", "M_OUTCNTR"};

// The item columns (finmast) computed from its others, as (column, value): the final quantity and
// the final count, each to 3 decimals. `value(name)` gives a column's number.
template <typename Value>
std::array<std::pair<const char *, double>, 2> itemCalculatedColumns(const Value &value)
{
    return {{{"M_LBAL", Platform::roundTo(value("M_BBAL") + value("M_wtot") - value("M_stot"), 3)},
             {"M_LCNTR",
              Platform::roundTo(value("M_BCNTR") + value("M_INCNTR") - value("M_OUTCNTR"), 3)}}};
}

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

inline void ensureOpen(Platform::Dataset &dataset)
{
    if (!dataset.isActive())
        dataset.open();
}

// True when the value is null or an empty text.
inline bool isEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.isNull()
        || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// An empty column becomes 0.
inline void zeroIfEmpty(Platform::Dataset &dataset, const char *name)
{
    Platform::Field &field = dataset.field(text(name));
    if (isEmptyValue(field.value()))
        field.setValue(0);
}

// Writes `value` only when it differs from what the column holds, so that an unchanged row is
// not written back; returns true when it wrote.
inline bool setIfDifferent(Platform::Field &field, const QVariant &value)
{
    const QVariant now = field.value();
    const bool nowNull = !now.isValid() || now.isNull();
    const bool newNull = !value.isValid() || value.isNull();
    if (nowNull && newNull)
        return false;
    if (!nowNull && !newNull && Platform::Field::convert(value, field.type()) == now)
        return false;
    field.setValue(value);
    return true;
}

// Makes `dataset` current on the row whose `keyField` is `key` (one keyed read). A row that
// another user added after the dataset was opened is found by reading its keys again.
inline bool locateRow(Platform::Dataset &dataset, const char *keyField, const QVariant &key)
{
    ensureOpen(dataset);
    if (dataset.locate(text(keyField), key))
        return true;
    if (dataset.isEditing())
        return false;
    dataset.requery();
    return dataset.locate(text(keyField), key);
}

// Like locateRow, but does not move when the dataset is already on that row.
inline bool positionOn(Platform::Dataset &dataset, const char *keyField, const QVariant &key)
{
    ensureOpen(dataset);
    if (!dataset.isEmpty() && dataset.state() != Platform::DatasetState::Insert
        && dataset.field(text(keyField)).value() == key)
        return true;
    return locateRow(dataset, keyField, key);
}

// Drops a row a before-post rule refuses to keep: a new row disappears, an edited one returns
// to what it was; the post then stops silently.
[[noreturn]] inline void discardRow(Platform::Dataset &dataset)
{
    dataset.cancel();
    throw Platform::Abort();
}

} // namespace Core::Rules
