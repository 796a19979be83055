#pragma once

#include <optional>

namespace Platform {

class Statement;

// The number column `column` of the current row of `statement` holds, as its value() read as a
// number gives it, taken straight from SQLite when the file stores a number there; nothing
// when the column is empty. For routines that add up the figures of many rows.
std::optional<double> numberAt(const Statement &statement, int column);

} // namespace Platform
