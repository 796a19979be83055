#pragma once

#include <QDate>

#include <optional>

class TDM_WORKERS;

namespace Platform {
class Connection;
}

namespace Payroll {

// The price stored for `currency` on `day` (local units for one unit; the latest by time when
// the day has several), never a neighbouring day's. Prices not above 0 do not count. 1 for the
// local currency.
std::optional<double> storedPrice(Platform::Connection &connection, int currency,
                                  const QDate &day);

// How the price prompt stores a typed price.
enum class PriceSpan { OneDay, WholeMonth };

// Stores `price` (above 0) for `currency` on `day` at 12:00, or with WholeMonth on every day of
// the calendar month of `day` that has no price of the currency yet; days that have one keep
// it. One transaction. Returns the number of days stored. A price not above 0 is refused
// (RuleError "يجب أن يكون السعر أكبر من صفر").
int storePayrollPrice(Platform::Connection &connection, int currency, const QDate &day,
                      double price, PriceSpan span);

// The rules of the payroll price dataset TCurPrices (with the currency name CurDesc): a post needs a currency, a day and a price
// above 0, and sets the time of the price to 12:00.
void bindPriceRules(TDM_WORKERS &workers);

} // namespace Payroll
