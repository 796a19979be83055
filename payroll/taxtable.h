#pragma once

#include <functional>

namespace Platform {
class Connection;
}

namespace Payroll {

// The most lines the income-tax table holds: a range of salaries that would need more (a last
// salary of eleven digits by a step of 5 would need billions) is refused before anything is
// deleted.
inline constexpr int maxTaxTableLines = 20000;

// The printable income-tax table (tax_calc): one line per monthly salary from `first` to `last`
// by `step` (the number of steps (last - first) / step rounded, halves to even), each with the
// unrounded monthly tax of an unmarried employee without children ("single"), of a married one
// without children ("mar") and with 1 to 10 children ("mar1".."mar10"), from the current
// brackets and general exemptions. The previous table is replaced in one transaction;
// `progress`, when given, is called with each line's salary once the line is written.
//
// Refuses (RuleError, the stored table unchanged) a step below 1, a last salary below the first
// ("يجب أن يكون  المبلغ أكبر من مبلغ البداية") and a range of more than maxTaxTableLines lines.
// Returns the number of lines written.
int generateTaxTable(Platform::Connection &connection, double first, double last, int step,
                     const std::function<void(double salary)> &progress = {});

} // namespace Payroll
