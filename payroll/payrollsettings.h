#pragma once

#include <QString>

#include <optional>

class TDM_WORKERS;

namespace Platform {
class Connection;
}

namespace Payroll {

// The rules of the payroll settings datasets, edited in the payroll options window:
// - TWTAX (brackets): a new bracket is numbered after the last; a post needs a serial no other
//   bracket has, a bound of 0 or more that rises with the serial (above the bound of the bracket
//   before, below the one after) and a rate from 0 to 100; it fills the display columns of the
//   bracket: T_PAY = the rate rounded to a whole number / 100 × the bound (when the bound is not
//   0), T_PAY2 = T_PAY + T_PAY2 of the bracket before (0 for the first). The tax reads neither.
//   T_PAY also follows the bound and the rate as they are typed, so that the bracket shows the
//   tax it will keep.
// - TWTAX2 (exemptions) and Tratbconst (constants) keep their one row: a second row and a delete
//   are refused; amounts and counts may not be negative, the general exemption percentage is 0 to
//   100, the tax currency must be a known currency, the working days per month 0 to 31 and per year
//   0 to 366.
// Every refusal is a RuleError with the sentence to show; nothing is written.
void bindSettingsRules(TDM_WORKERS &workers);

// The question to ask before the income-tax currency of the brackets and exemptions is changed
// from `from` to `to`: their amounts stay the numbers typed, read in the new currency from then
// on. Nothing when the currency stays or no bracket bound and no exemption amount is stored.
std::optional<QString> taxCurrencyChangeQuestion(Platform::Connection &connection, int from,
                                                 int to);

} // namespace Payroll
