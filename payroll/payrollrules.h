#pragma once

class TDM_WORKERS;

namespace Payroll {

// Installs every payroll rule on the personnel data module's payroll datasets: the salary row
// (bindSalaryRowRules), the settings (bindSettingsRules), loans and advances (bindLoanRules,
// bindAdvanceRules), currency prices (bindPriceRules) and end-of-service settlements
// (bindEndOfServiceRules). Called once, right after the module
// is created.
void bindPayrollRules(TDM_WORKERS &workers);

} // namespace Payroll
