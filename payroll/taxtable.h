#pragma once

namespace Platform {
class Connection;
}

namespace Payroll {

// The printable income-tax table (tax_calc): one line per monthly salary from `first` to `last`
// by `step` (the number of steps (last - first) / step rounded, halves to even), each with the
// unrounded monthly tax of an unmarried employee without children ("single"), of a married one
// without children ("mar") and with 1 to 10 children ("mar1".."mar10"), from the current
// brackets and general exemptions. The previous table is replaced in one transaction.
//
// Refuses (RuleError, the stored table unchanged) a step below 1 and a last salary below the
// first ("يجب أن يكون  المبلغ أكبر من مبلغ البداية"). Returns the number of lines written.
int generateTaxTable(Platform::Connection &connection, double first, double last, int step);

} // namespace Payroll
