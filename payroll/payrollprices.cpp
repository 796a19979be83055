/*
 * Reads, stores and checks the daily currency prices used by payroll. storedPrice finds the price
 * of one day, storePayrollPrice fills one day or the gaps of a month, and bindPriceRules holds
 * rows typed into TCurPrices to the same limits. Both queries match a day as the range from its
 * start up to, but not including, the next day, so a Cur_Date that carries a time still belongs to
 * its day.
 */
#include "payrollprices.h"

#include "core/currencyrates.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QTime>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString priceRefusal()
{
    return s("يجب أن يكون السعر أكبر من صفر");
}

} // namespace

std::optional<double> storedPrice(Platform::Connection &connection, int currency,
                                  const QDate &day)
{
    if (currency < 2)
        return 1.0;
    // rowid decides between rows with the same Cur_time: the one with the higher rowid wins.
    const QVariant price = connection.scalar(
        s("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = :c AND Cur_Date >= :d "
          "AND Cur_Date < :n AND Cur_Price > 0 ORDER BY Cur_time DESC, rowid DESC LIMIT 1"),
        {{s("c"), currency}, {s("d"), day}, {s("n"), day.addDays(1)}});
    if (!price.isValid() || price.isNull())
        return std::nullopt;
    return price.toDouble();
}

int storePayrollPrice(Platform::Connection &connection, int currency, const QDate &day,
                      double price, PriceSpan span)
{
    // The negated comparison also refuses a value that is not a number.
    if (!(price > 0))
        throw Platform::RuleError(priceRefusal());
    if (!day.isValid() || currency < 1)
        throw Platform::RuleError(s("يجب تحديد العملة والتاريخ"));
    const QDate from = span == PriceSpan::WholeMonth ? QDate(day.year(), day.month(), 1) : day;
    // One month on and one day back finds the last day whatever the month's length: from 1
    // February 2024 to 1 March, then to 29 February.
    const QDate to = span == PriceSpan::WholeMonth ? from.addMonths(1).addDays(-1) : day;
    Platform::TransactionGuard tx(connection);
    int stored = 0;
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        const bool had = connection.scalar(
            s("SELECT 1 FROM CurPrice WHERE Cur_Code = :c AND Cur_Date >= :d AND Cur_Date < :n"),
            {{s("c"), currency}, {s("d"), date}, {s("n"), date.addDays(1)}}).isValid();
        if (had)
            continue;
        Core::StoreCurrencyRate(currency, price, date);
        // Skipped days are not counted, so a result of 0 means that nothing was written.
        ++stored;
    }
    tx.commit();
    return stored;
}

void bindPriceRules(TDM_WORKERS &workers)
{
    if (!workers.TCurPrices.findField(s("CurDesc")))
        workers.TCurPrices.addLookupField(s("CurDesc"), s("Cur_Code"), &workers.TCurType,
                                          s("Cur_Code"), s("Cur_Desc"));
    workers.TCurPrices.beforePost = [](Platform::Dataset &d) {
        if (d.field(s("Cur_Code")).asInt() < 1 || !d.field(s("Cur_Date")).asDate().isValid())
            throw Platform::RuleError(s("يجب تحديد العملة والتاريخ"));
        if (!(d.field(s("Cur_Price")).asFloat() > 0))
            throw Platform::RuleError(priceRefusal());
        // Replaces a time that was typed.
        d.field(s("Cur_time")).setValue(QTime(12, 0));
    };
}

} // namespace Payroll
