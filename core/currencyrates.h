#pragma once

#include <QDate>
#include <QString>

namespace Core {

// The rate of `currency` on `date` (local units for one unit): 1 for the local currency (codes
// below 2); otherwise the rate stored for exactly that day (never an earlier or later day's),
// the latest by time when the day has several. A missing rate is asked for through
// ratePrompt() and stored. Returns 0 when there is none and the user gave none: callers never
// divide by it unchecked.
double GetCurrencyRate(int currency, const QDate &date);

// Keeps `rate` for `currency` on `date` (at 12:00) unless that day already has a rate. Rates of 0
// or less are not kept.
void StoreCurrencyRate(int currency, double rate, const QDate &date);

// The name of the local currency (CurTypes row 1), or "عملة محلية" when there is no such row.
QString LocalCurrencyName();

// The name of a currency, or an empty text when it is not in CurTypes.
QString CurrencyName(int currency);

} // namespace Core
