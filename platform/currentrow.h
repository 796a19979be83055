#pragma once

#include "platform/dataset.h"
#include "platform/errors.h"

namespace Platform {

// True when the dataset is open on a row: a stored one, or one being added or edited.
inline bool hasCurrentRow(Dataset &dataset)
{
    return dataset.isActive() && (!dataset.isEmpty() || dataset.isEditing());
}

// Leaving a list of lines: the current row is stored when `keep` holds for it (its changes
// posted) and dropped otherwise; nothing happens without a current row.
inline void keepOrDropCurrentRow(Dataset &dataset, bool (*keep)(Dataset &))
{
    if (!hasCurrentRow(dataset))
        return;
    if (!keep(dataset))
        dataset.deleteRecord();
    else if (dataset.isEditing())
        dataset.post();
}

// Stores the row being typed before the rows are read together (totals, a save): a new row
// nobody typed into is left out, and a row its own rules discard as empty (they abort its post)
// is gone without stopping the caller. Any other refusal is thrown.
inline void storeTypedRow(Dataset &dataset)
{
    if (!dataset.isActive() || !dataset.isEditing())
        return;
    try {
        dataset.checkBrowseMode();
    } catch (const Abort &) {
        if (dataset.isEditing())
            throw;
    }
}

} // namespace Platform
