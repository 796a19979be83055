#pragma once

#include <QString>

namespace Core {

// The refusal of an item line or card without a sub-store while the company uses sub-stores:
// where the item's stores are recorded, and where the use of sub-stores is switched (a change
// there taking effect when the company is opened again).
QString ItemWithoutStoresMessage();

} // namespace Core
