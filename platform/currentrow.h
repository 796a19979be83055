#pragma once

#include "platform/dataset.h"

namespace Platform {

// True when the dataset is open on a row: a stored one, or one being added or edited.
inline bool hasCurrentRow(Dataset &dataset)
{
    return dataset.isActive() && (!dataset.isEmpty() || dataset.isEditing());
}

} // namespace Platform
