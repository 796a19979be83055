/*
 * Finds, asks for and keeps the daily exchange rates, and looks up currency names. A lookup goes
 * to the stored rates first and turns to the user only when the day has none; the answer is then
 * stored, so that later lookups for that day can find it. Lookup and storing share one condition
 * for what belongs to a day.
 */
#include "currencyrates.h"

#include "businessrules_p.h"
#include "rateprompt.h"

#include "platform/sqlvalue.h"

#include <QTime>

namespace Core {

using namespace Rules;

namespace {

// A rate's day is matched as a range, so that a stored date with a time of day still counts.
Platform::Params dayParams(int currency, const QDate &date)
{
    // For 10 May the range runs from 10 May up to but not including 11 May, so a row stamped 10
    // May 15:30 is found. The three names must match the placeholders in DayCondition.
    return {{text("cur"), currency},
            {text("day"), Platform::SqlValue::dateText(date)},
            {text("next"), Platform::SqlValue::dateText(date.addDays(1))}};
}

const char *const DayCondition = "(Cur_Code = :cur) and (Cur_Date >= :day) and (Cur_Date < :next)";

} // namespace

double GetCurrencyRate(int currency, const QDate &date)
{
    if (currency < 2)
        return 1;
    TDataModule1 &dm = module();
    // Rows without a positive price are passed over. Among equal times the row added last wins,
    // through rowid.
    const QVariant stored = dm.connection().scalar(
        text("SELECT Cur_Price FROM CurPrice WHERE (Cur_Price > 0) and ") + text(DayCondition)
            + text(" ORDER BY Cur_time DESC, rowid DESC LIMIT 1"),
        dayParams(currency, date));
    if (stored.isValid() && !stored.isNull())
        return stored.toDouble();
    const std::optional<double> typed = ratePrompt().askRate(currency, date);
    // Giving no answer and typing 0 or less end alike: nothing is stored, and the next call asks
    // again.
    if (!typed || *typed <= 0)
        return 0;
    StoreCurrencyRate(currency, *typed, date);
    return *typed;
}

void StoreCurrencyRate(int currency, double rate, const QDate &date)
{
    if (rate <= 0 || !date.isValid())
        return;
    TDataModule1 &dm = module();
    const QVariant found = dm.connection().scalar(
        text("SELECT 1 FROM CurPrice WHERE ") + text(DayCondition) + text(" LIMIT 1"),
        dayParams(currency, date));
    // The first entry stands: storing 3.7 and then 3.8 for one day keeps 3.7.
    if (found.isValid())
        return;
    Platform::Dataset &prices = dm.TCurPrices;
    ensureOpen(prices);
    prices.append();
    prices.field(text("Cur_Code")).setValue(currency);
    prices.field(text("Cur_Date")).setValue(date);
    // The lookup sorts by this time, so a rate entered for the same day with a later hour takes
    // precedence over this one.
    prices.field(text("Cur_time")).setValue(QTime(12, 0));
    prices.field(text("Cur_Price")).setValue(rate);
    prices.post();
}

QString LocalCurrencyName()
{
    const QVariant name = module().connection().scalar(
        text("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = 1"));
    return name.isValid() ? name.toString() : text("عملة محلية");
}

QString CurrencyName(int currency)
{
    // An unknown code gives an invalid value, which toString() turns into an empty text.
    return module().connection().scalar(text("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :cur"),
                                        {{text("cur"), currency}}).toString();
}

} // namespace Core
