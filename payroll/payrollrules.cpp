/*
 * Passes one personnel data module to each payroll rule binder in turn, so that a single call puts
 * the rules on its datasets.
 */
#include "payrollrules.h"

#include "endofservice.h"
#include "loans.h"
#include "payrollprices.h"
#include "payrollsettings.h"
#include "salaryrow.h"

namespace Payroll {

void bindPayrollRules(TDM_WORKERS &workers)
{
    bindSalaryRowRules(workers);
    bindSettingsRules(workers);
    bindLoanRules(workers);
    bindAdvanceRules(workers);
    bindPriceRules(workers);
    bindEndOfServiceRules(workers);
}

} // namespace Payroll
