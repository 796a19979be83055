/*
 * Copies one month's salary rows into an empty month and re-prices a month's amounts at a new
 * exchange rate. A transfer checks the right and both months, copies in a single INSERT, cuts loan
 * instalments against what is still owed, re-prices if a rate is stored, and re-balances the
 * loans, committing at the end. Re-pricing alone shares the same UPDATE statements. Both finish by
 * re-reading the open datasets, since the SQL changes the tables without going through them.
 */
#include "salarytransfer.h"

#include "incometax.h"
#include "loans.h"
#include "payrollprices.h"

#include "core/datasettransaction.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QDate>
#include <QStringList>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The columns a copy takes over, in order (the year and month are computed).
const char *const CopiedColumns[] = {
    "wr_name", "WR_DAYS", "WR_OVTHR", "WR_BASAM", "WR_OVTAM", "WR_LATAM", "WR_BADAM",
    "WR_MAKAM", "WR_ADDTOT", "WR_JAZAM", "WR_GARAM", "WR_SALAM", "WR_TAXAM", "WR_ABSAM",
    "WR_MINTOT", "WR_PAYAM", "WR_FLAG1", "WR_FLAG2", "USER_NO", "wr_holdaycount",
    "wr_healthpay", "WR_RATBTYP", "WR_RATBDAY", "WR_RATBDAY2", "WR_BASAM2", "WR_OVTAM2",
    "WR_LATAM2", "WR_BADAM2", "WR_MAKAM2", "WR_ADDTOT2", "WR_JAZAM2", "WR_GARAM2",
    "WR_SALAM2", "WR_TAXAM2", "WR_ABSAM2", "WR_MINTOT2", "WR_PAYAM2", "wr_healthpay2",
    "wr_curcode", "WR_QardNo"};

// The amounts re-priced, each with its twin ending in 2.
const char *const PricedPairs[] = {"WR_BASAM", "WR_OVTAM", "WR_LATAM", "WR_BADAM", "WR_MAKAM",
                                   "WR_ADDTOT", "WR_JAZAM", "WR_GARAM", "WR_SALAM", "WR_TAXAM",
                                   "WR_ABSAM", "WR_MINTOT", "WR_PAYAM", "wr_healthpay",
                                   "WR_RATBDAY"};

void requireSalaryRight(TDM_WORKERS &workers)
{
    Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("Rates"));
}

bool monthHasRows(Platform::Connection &db, const SalaryMonth &month)
{
    // One matching row is enough, so the query stops at the first; an invalid value means the
    // month has none.
    return db.scalar(s("SELECT 1 FROM WRATB WHERE WR_YEAR = :y AND WR_MON = :m LIMIT 1"),
                     {{s("y"), month.year}, {s("m"), month.month}})
        .isValid();
}

// Rows paid in local currency keep their local amounts and get new twins; other rows keep the
// twins and get new local amounts. At a price of 4, local 1000 gives 250.00, and a twin of 250
// gives 1000. The price must be above 0, as it is a divisor.
int reprice(Platform::Connection &db, const SalaryMonth &month, double price)
{
    QStringList toTwin;
    QStringList toLocal;
    for (const char *name : PricedPairs) {
        const QString local = s(name);
        const QString twin = local + QLatin1Char('2');
        // Totals are converted like any other amount, not added up again, so they can differ from
        // their parts by hundredths: at a price of 3, three amounts of 10 give 3.33 each, but
        // their total of 30 gives 10.00.
        toTwin << twin + s(" = ROUND(COALESCE(") + local + s(", 0) / :p, 2)");
        // Local net pay is kept in whole units, as in the salary calculation; the other amounts
        // keep 2 decimals.
        toLocal << local + s(" = ROUND(COALESCE(") + twin + s(", 0) * :p, ")
                + (local == s("WR_PAYAM") ? s("0") : s("2")) + s(")");
    }
    // Rows with a nonzero WR_RCRD1 or WR_RCRD2 are left untouched; null counts as 0.
    const QString where =
        s(" WHERE WR_YEAR = :y AND WR_MON = :m AND COALESCE(WR_RCRD1, 0) = 0 "
          "AND COALESCE(WR_RCRD2, 0) = 0 AND ");
    const Platform::Params params{{s("p"), price}, {s("y"), month.year}, {s("m"), month.month}};
    // The two updates split the rows by currency, with a missing one counted as local. No row
    // matches both, so the sum counts each row once.
    int rows = db.execute(s("UPDATE WRATB SET wr_CurPrice = :p, ") + toTwin.join(s(", ")) + where
                              + s("COALESCE(wr_curcode, 1) <= 1"),
                          params);
    rows += db.execute(s("UPDATE WRATB SET wr_CurPrice = :p, ") + toLocal.join(s(", ")) + where
                           + s("COALESCE(wr_curcode, 1) > 1"),
                       params);
    return rows;
}

void refresh(TDM_WORKERS &workers)
{
    // A dataset being edited is skipped, because re-reading it would disturb the unsaved row.
    for (Platform::Dataset *dataset : {&workers.TWRATB, &workers.WQard})
        if (dataset->isActive() && !dataset->isEditing())
            dataset->requery();
}

} // namespace

MonthShift monthShift(const SalaryMonth &from, const SalaryMonth &to)
{
    // The two differences are applied separately, so months may be negative: December 2023 to
    // January 2024 gives 1 year and -11 months, and 12 - 11 is month 1.
    return {to.year - from.year, to.month - from.month};
}

// The text starts with "and", so it must follow an existing WHERE condition. An empty list adds no
// condition and thus selects every employee; 5 alone gives an equality, 5 and 7 give "in (5,7)".
QString employeesCondition(const std::vector<qint64> &employees)
{
    if (employees.empty())
        return QString();
    if (employees.size() == 1)
        return s(" and (wr_num = ") + QString::number(employees.front()) + s(" )");
    QStringList numbers;
    for (qint64 number : employees)
        numbers << QString::number(number);
    return s(" and (wr_num in (") + numbers.join(QLatin1Char(',')) + s(") )");
}

MonthTransfer transferSalaryMonth(TDM_WORKERS &workers, const SalaryMonth &from,
                                  const SalaryMonth &to, const std::vector<qint64> &employees)
{
    requireSalaryRight(workers);
    Platform::Connection &db = workers.connection();
    if (from.month < 1 || from.month > 12 || to.month < 1 || to.month > 12)
        throw Platform::RuleError(s("الرجاء إدخال قيمة صحيحة"));
    MonthTransfer result;
    {
        // Both month checks run inside the transaction, together with the writes that rely on
        // them.
        Core::DatasetTransaction tx(db, {&workers.TWRATB, &workers.WQard});
        if (!monthHasRows(db, from))
            throw Platform::RuleError(
                s("التاريخ المدخل لنقل البيانات منه غير مسجل أصلاً الرجاء تعديله قبل التطبيق"));
        if (monthHasRows(db, to))
            throw Platform::RuleError(s("هذا التاريخ مسجلا مسبقاً في ملف الرواتب"));

        // Columns and values are matched by position, so an entry added to one list needs its
        // partner at the same place in the other.
        QStringList columns{s("WR_NUM"), s("WR_YEAR"), s("WR_MON")};
        QStringList values{s("WRATB.WR_NUM"), s("WRATB.WR_YEAR+ :mm"), s("[WR_MON]+ :rr")};
        for (const char *name : CopiedColumns) {
            columns << s(name);
            values << s("WRATB.") + s(name);
        }
        // The copies start with both marks at 0 whatever the source row had, which also lets the
        // re-pricing below accept them.
        columns << s("WR_RCRD1") << s("WR_RCRD2");
        values << s("0") << s("0");
        const MonthShift shift = monthShift(from, to);
        result.copied = db.execute(
            s("INSERT INTO wratb (") + columns.join(s(", ")) + s(") SELECT ") + values.join(s(", "))
                + s(" FROM WRATB WHERE (((WRATB.WR_YEAR)= :yy) AND (WRATB.WR_MON)= :xx)")
                + employeesCondition(employees),
            {{s("mm"), shift.years}, {s("rr"), shift.months}, {s("yy"), from.year},
             {s("xx"), from.month}});

        // The instalments of the copies: at most what each loan still owes after the rows
        // already repaying it; the deductions and net pay follow.
        std::vector<std::tuple<qint64, qint64, double, double>> cuts;
        {
            // The target month is left out of the repaid sum, since it holds just the new copies.
            // The amount owed is never below 0, and a loan number with no loan behind it owes 0.
            // The rows are collected first so that this query is finished before the updates to
            // the same table begin.
            Platform::Statement loans(
                db, s("SELECT R.WR_SERNO, R.WR_QardNo, COALESCE(R.WR_GARAM, 0), "
                      "MAX(0, COALESCE(Q.QAmnt, 0) - COALESCE((SELECT SUM(COALESCE(O.WR_GARAM, 0)) "
                      "FROM WRATB O WHERE O.WR_QardNo = R.WR_QardNo "
                      "AND NOT (O.WR_YEAR = :y AND O.WR_MON = :m)), 0)) "
                      "FROM WRATB R LEFT JOIN WQard Q ON Q.QNum = R.WR_QardNo "
                      "WHERE R.WR_YEAR = :y AND R.WR_MON = :m AND COALESCE(R.WR_QardNo, 0) > 0 "
                      "ORDER BY R.WR_SERNO"));
            loans.bind({{s("y"), to.year}, {s("m"), to.month}});
            while (loans.next())
                cuts.emplace_back(loans.value(0).toLongLong(), loans.value(1).toLongLong(),
                                  loans.value(2).toDouble(), loans.value(3).toDouble());
        }
        // Each copy was read with the same amount owed, so copies naming one loan must share it.
        // With 150 owed and two instalments of 100, the first keeps 100 and leaves 50; the second
        // is cut to 50, which lowers its deductions and raises its net pay by 50.
        QHash<qint64, double> owedLeft;
        for (const auto &[key, loan, instalment, owed] : cuts) {
            const double left = owedLeft.contains(loan) ? owedLeft.value(loan) : owed;
            const double cut = std::min(instalment, left);
            owedLeft.insert(loan, left - cut);
            if (cut == instalment)
                continue;
            const double less = instalment - cut;
            // In an UPDATE the right-hand sides read the row as it was before the statement, so
            // WR_GARAM2 in the twin totals is still the old instalment and the difference is the
            // amount cut. Without a rate the twin instalment and its totals keep their values.
            db.execute(s("UPDATE WRATB SET WR_GARAM = :g, "
                         "WR_GARAM2 = CASE WHEN COALESCE(wr_CurPrice, 0) > 0 "
                         "THEN ROUND(:g / wr_CurPrice, 2) ELSE WR_GARAM2 END, "
                         "WR_MINTOT = COALESCE(WR_MINTOT, 0) - :d, "
                         "WR_PAYAM = ROUND(COALESCE(WR_PAYAM, 0) + :d, 0), "
                         "WR_MINTOT2 = COALESCE(WR_MINTOT2, 0) - (COALESCE(WR_GARAM2, 0) - "
                         "CASE WHEN COALESCE(wr_CurPrice, 0) > 0 THEN ROUND(:g / wr_CurPrice, 2) "
                         "ELSE WR_GARAM2 END), "
                         "WR_PAYAM2 = ROUND(COALESCE(WR_PAYAM2, 0) + (COALESCE(WR_GARAM2, 0) - "
                         "CASE WHEN COALESCE(wr_CurPrice, 0) > 0 THEN ROUND(:g / wr_CurPrice, 2) "
                         "ELSE WR_GARAM2 END), 2) "
                         "WHERE WR_SERNO = :k"),
                       {{s("g"), cut}, {s("d"), less}, {s("k"), key}});
        }
        const int currency = TaxSettings::read(db).currency;
        // Going to the next month and back one day finds the last day for any month length, such
        // as 29 February 2024.
        const QDate lastDay = QDate(to.year, to.month, 1).addMonths(1).addDays(-1);
        result.price = storedPrice(db, currency, lastDay);
        // Without a stored price the copies keep the amounts they were copied with, and the
        // result's empty price tells the caller so.
        if (result.price)
            result.repriced = reprice(db, to, *result.price);
        // The loans follow the instalments as re-priced.
        for (const auto &[key, loan, instalment, owed] : cuts) {
            Q_UNUSED(key);
            Q_UNUSED(instalment);
            Q_UNUSED(owed);
            rebalanceLoan(db, loan);
        }
        tx.commit();
    }
    // Runs after the transaction's block has ended, so the datasets read the committed rows.
    refresh(workers);
    return result;
}

int repriceMonth(TDM_WORKERS &workers, const SalaryMonth &month, double price)
{
    requireSalaryRight(workers);
    // Written as a negation so that a NaN, for which every comparison is false, is refused too.
    if (!(price > 0))
        throw Platform::RuleError(s("يجب أن يكون السعر أكبر من صفر"));
    Platform::Connection &db = workers.connection();
    int rows = 0;
    {
        Core::DatasetTransaction tx(db, {&workers.TWRATB});
        rows = reprice(db, month, price);
        tx.commit();
    }
    refresh(workers);
    return rows;
}

} // namespace Payroll
