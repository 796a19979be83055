#pragma once

#include "platform/dataset.h"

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

} // namespace Platform
