/*
 * Works out what an employee is owed when his service ends and guards how that settlement is
 * saved. takeSettlementEmployee copies his data into the row of TWLAWRD, recalculateSettlement
 * fills the row's sources from readServiceRecord, and settlementTotals turns them into days and
 * amounts. These steps share nothing but the row being edited, so the employee number and date
 * must be in it before recalculating. The handlers set by bindEndOfServiceRules then derive the
 * displayed totals and check the row before it is posted. servicesEndedBefore reads the stored
 * settlements back, to tell whose service has ended.
 */
#include "endofservice.h"

#include "payrollprices.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Days are rounded before they are multiplied by the wage, so an amount can be reproduced from the
// day figures stored beside it.
double r2(double value)
{
    return Platform::roundTo(value, 2);
}

// A value that holds no date comes out as an invalid QDate, which callers test with isValid(); an
// open service period is recognised that way.
QDate dateOf(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

// Hours of a stored time of day ("08:00:00"), or of a number of hours.
double hoursOf(const QVariant &stored)
{
    // A time of 08:30 gives 8.5, seconds being dropped. What is neither a time nor a date with
    // time is read as a number from the stored value itself, so 8 stays 8.
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().hour() + value.toTime().minute() / 60.0;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time().hour() + value.toDateTime().time().minute() / 60.0;
    return stored.toDouble();
}

double daysPerYear(Platform::Connection &db)
{
    // A missing row or a NULL reads as 0 and so becomes 365 too. The result is at least 1, which
    // the divisions by it depend on.
    const double days = db.scalar(s("SELECT dayofyear FROM ratbconst LIMIT 1")).toDouble();
    return days < 1 ? 365 : days;
}

int employeeCurrency(Platform::Connection &db, qint64 employee)
{
    // A NULL currency counts as 1 and an unknown employee gives 0. Callers test for more than 1,
    // so both are treated as paid in local currency.
    return db.scalar(s("SELECT COALESCE(w_curcode, 1) FROM WORKER WHERE W_NUM = :n"),
                     {{s("n"), employee}})
        .toInt();
}

// The columns a save stores as 0 when empty.
const char *const Amounts[] = {
    "WA_Discnt", "WA_Discnt2", "WA_Qard",  "WA_Qard2",   "WA_Solf",     "WA_Solf2",
    "WA_Other1", "WA_Other12", "wa_LDawm", "WA_HOLAMNT2", "WA_MKAAMNT2", "WA_OTHER",
    "WA_OTHER2", "Wa_CHDays",  "WA_latam", "WA_latam2",   "Wa_CMDays",  "WA_HOLAMNT",
    "WA_MKAAMNT", "Wa_BHDays", "Wa_BMDays"};

} // namespace

double earnedLeaveDays(double days, double daysPerYear)
{
    if (days < 180)
        return 0;
    if (days <= 5 * daysPerYear)
        return r2(days * 14 / daysPerYear);
    // The 70 is the five full years at 14 days. With a year of 365 days, 2190 days are 365 beyond
    // the first 1825, giving 21 + 70 = 91; at exactly 1825 days the branch above gives 70, so the
    // two rates meet without a jump.
    return r2((days - 5 * daysPerYear) * 21 / daysPerYear) + 70;
}

double earnedRewardDays(double days, double daysPerYear, SeparationReason reason)
{
    // Tested first, so end of work before a full year earns nothing either.
    if (days < daysPerYear || reason == SeparationReason::Dismissal)
        return 0;
    if (reason == SeparationReason::EndOfWork || days > 10 * daysPerYear)
        return r2(days * 30 / daysPerYear);
    // The share applies to the whole service, not just to the part beyond a limit, so the result
    // jumps there. On resignation with a 365-day year, 1825 days give 150 / 3 = 50 and 1826 days
    // give 100.05; 3650 days give 200 and 3651 give 300.08.
    if (days <= 5 * daysPerYear)
        return r2(days * 30 / daysPerYear / 3);
    return r2(days * 30 / daysPerYear / 3 * 2);
}

ServiceRecord readServiceRecord(Platform::Connection &db, qint64 employee, const QDate &date)
{
    ServiceRecord record;
    // The statements below use the same two names, :n and :d, so one parameter set serves them.
    const Platform::Params at = {{s("n"), employee}, {s("d"), date}};

    // Service periods by their start: the closed ones, and the last one while still open.
    {
        Platform::Statement periods(db, s("SELECT ws_rehiredt, ws_sotpdt FROM wsotpdt "
                                          "WHERE ws_num = :n AND (ws_sotpdt <= :d "
                                          "OR ws_sotpdt IS NULL) ORDER BY ws_rehiredt"));
        periods.bind(at);
        // Declared outside the loop because the last pair read is needed after it; the ORDER BY is
        // what makes that pair the latest period.
        QDate lastStart, lastStop;
        while (periods.next()) {
            lastStart = dateOf(periods.value(0));
            lastStop = dateOf(periods.value(1));
            if (lastStart.isValid() && lastStop.isValid())
                record.serviceDays += int(lastStart.daysTo(lastStop));
        }
        // A closed period was already added in the loop; here an open one runs up to the
        // settlement date. daysTo leaves out one end: from 1 January to 31 January is 30 days.
        if (lastStart.isValid() && !lastStop.isValid())
            record.serviceDays += int(lastStart.daysTo(date));
    }

    // Leave by kind: paid (wht_type 1) and the others, absence included.
    {
        // The two sums split the same rows, so a leave lands in one of them. A kind whose wht_type
        // is NULL takes the ELSE of both CASEs and counts as unpaid. With no leave at all the sums
        // are NULL and read as 0.
        Platform::Statement leave(db, s("SELECT SUM(CASE WHEN T.wht_type = 1 THEN H.WH_DAYS "
                                        "ELSE 0 END), SUM(CASE WHEN T.wht_type = 1 THEN 0 "
                                        "ELSE H.WH_DAYS END) FROM WHOLDAY H "
                                        "JOIN whol_type T ON T.wht_num = H.WH_TYPE "
                                        "WHERE H.WH_NUM = :n AND H.WH_BGDT <= :d"));
        leave.bind(at);
        if (leave.next()) {
            record.paidLeaveDays = leave.value(0).toInt();
            record.unpaidDays = leave.value(1).toInt();
        }
    }

    // Attendance: its span and the whole hours attended over the daily hours.
    {
        // Without attendance MIN and MAX are NULL and both dates stay invalid, which
        // recalculateSettlement reports as a warning.
        Platform::Statement span(db, s("SELECT MIN(WD_DATE), MAX(WD_DATE) FROM WDAWAM "
                                       "WHERE WD_NUM = :n AND WD_DATE <= :d"));
        span.bind(at);
        if (span.next()) {
            record.firstAttendance = dateOf(span.value(0));
            record.lastAttendance = dateOf(span.value(1));
        }
        const double daily =
            hoursOf(db.scalar(s("SELECT W_HRDAY FROM WORKER WHERE W_NUM = :n"),
                              {{s("n"), employee}}));
        Platform::Statement hours(db, s("SELECT WD_DWMHR FROM WDAWAM "
                                        "WHERE WD_NUM = :n AND WD_DATE <= :d"));
        hours.bind(at);
        int wholeHours = 0;
        // Minutes are cut from each record before adding, and the division is cut to whole days.
        // With 8 daily hours, records of 7:45 and 8:30 count 7 + 8 = 15 hours, which is 1 day.
        while (hours.next())
            wholeHours += int(hoursOf(hours.value(0)));
        // Daily hours that are empty or 0 give no attended days instead of a division by zero.
        record.attendedDays = daily > 0 ? int(wholeHours / daily) : 0;
    }

    record.daysPerYear = daysPerYear(db);
    {
        // Leaving out the settlement date keeps a stored settlement from deducting its own days
        // when it is recalculated under that date.
        Platform::Statement settled(db, s("SELECT SUM(WA_HOL), SUM(WA_MKA) FROM WLAWRD "
                                          "WHERE WA_NUM = :n AND WA_DATE <> :d"));
        settled.bind(at);
        if (settled.next()) {
            record.settledLeave = settled.value(0).toDouble();
            record.settledReward = settled.value(1).toDouble();
        }
    }

    // The employee's own account: in debit his advances, in credit his arrears; his loan
    // account's balance.
    {
        // The employee's account carries his own number. The sign of MS_LBAL picks the side for
        // both balances: -250 becomes arrears of 250 and leaves advances at 0. The second balance
        // is taken just for an account whose currency is 2 or higher.
        Platform::Statement own(db, s("SELECT MS_LBAL, MS_LBAL2, MS_CUR FROM Facmast "
                                      "WHERE MS_NUM = :n"));
        own.bind({{s("n"), employee}});
        if (own.next()) {
            const double balance = own.value(0).toDouble();
            const double balance2 = own.value(1).toDouble();
            const bool foreign = own.value(2).toInt() >= 2;
            if (balance >= 0) {
                record.advances = balance;
                record.advances2 = foreign ? balance2 : 0;
            } else {
                record.arrears = -balance;
                record.arrears2 = foreign ? -balance2 : 0;
            }
        }
        bool number = false;
        const double loanAccount =
            db.scalar(s("SELECT W_SOLAC FROM WORKER WHERE W_NUM = :n"), {{s("n"), employee}})
                .toString()
                .trimmed()
                .toDouble(&number);
        // The loan account number is converted from text, so an empty, non-numeric or zero value
        // means no loan account and loans stays 0.
        if (number && loanAccount != 0)
            record.loans = db.scalar(s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = :a"),
                                     {{s("a"), loanAccount}})
                               .toDouble();
    }
    return record;
}

QHash<qint64, QDate> servicesEndedBefore(Platform::Connection &db, const QDate &day,
                                         qint64 employee)
{
    QHash<qint64, QDate> ended;
    Platform::Statement settlements(
        db, s("SELECT a.WA_NUM, max(a.WA_DATE), w.W_BGWRK FROM WLAWRD a "
              "JOIN WORKER w ON w.W_NUM = a.WA_NUM WHERE a.WA_DATE < :day "
              "AND (a.WA_NUM = :n OR :n = 0) GROUP BY a.WA_NUM, w.W_BGWRK"));
    settlements.bind({{s("day"), day}, {s("n"), employee}});
    while (settlements.next()) {
        const QDate settled = dateOf(settlements.value(1));
        const QDate hired = dateOf(settlements.value(2));
        // A hire date equal to the settlement date does not count as a new hire, nor does a
        // missing one. Settled on 31 May and hired on 1 June, the employee is left out of the
        // result.
        if (settled.isValid() && !(hired.isValid() && hired > settled))
            ended.insert(settlements.value(0).toLongLong(), settled);
    }
    return ended;
}

QString serviceEndedReason(const QDate &settled)
{
    return s("انتهت خدمته بمكافأة نهاية الخدمة بتاريخ ") + settled.toString(s("dd/MM/yyyy"))
        + s("، فلا يحتسب له راتب بعد هذا التاريخ");
}

QString serviceEndedRemedy()
{
    return s("إذا عاد الموظف إلى العمل فسجل «تاريخ التعيين» الجديد في «ملف الموظفين»");
}

// The same date counts as later. `except` is the Wa_SerNo of a settlement to ignore, so that a
// stored row does not stand in its own way; scalar gives a valid value just when a row was found.
bool hasLaterSettlement(Platform::Connection &db, qint64 employee, const QDate &date,
                        qint64 except)
{
    return db.scalar(s("SELECT 1 FROM WLAWRD WHERE WA_NUM = :n AND WA_DATE >= :d "
                       "AND Wa_SerNo <> :k LIMIT 1"),
                     {{s("n"), employee}, {s("d"), date}, {s("k"), except}})
        .isValid();
}

void bindEndOfServiceRules(TDM_WORKERS &workers)
{
    Platform::Dataset &rows = workers.TWLAWRD;
    // The fields are added once, however often the rules are bound; the handlers below are simply
    // assigned again.
    if (!rows.findField(s("total"))) {
        rows.addLookupField(s("worker_name"), s("WA_NUM"), &workers.TWORKER, s("W_NUM"),
                            s("W_NAME"));
        for (const char *name : {"dis_total", "dis_total2", "total", "total2"})
            rows.addCalculatedField(s(name), Platform::FieldType::Float);
    }
    // The totals are derived, not stored. Leave 1000 and reward 500 with deductions of 200 give a
    // total of 1300; the 2-columns go through the same sum separately.
    rows.onCalcFields = [](Platform::Dataset &d) {
        const auto v = [&d](const char *name) { return d.field(s(name)).asFloat(); };
        const double deductions = r2(v("WA_Discnt") + v("WA_Qard") + v("WA_Solf") + v("WA_Other1"));
        const double deductions2 =
            r2(v("WA_Discnt2") + v("WA_Qard2") + v("WA_Solf2") + v("WA_Other12"));
        d.field(s("dis_total")).setValue(deductions);
        d.field(s("dis_total2")).setValue(deductions2);
        d.field(s("total")).setValue(
            r2(v("WA_HOLAMNT") + v("WA_MKAAMNT") + v("WA_OTHER") + v("WA_latam") - deductions));
        d.field(s("total2")).setValue(r2(v("WA_HOLAMNT2") + v("WA_MKAAMNT2") + v("WA_OTHER2")
                                         + v("WA_latam2") - deductions2));
    };
    rows.onNewRecord = [](Platform::Dataset &d) {
        d.field(s("Wa_CrDate")).setValue(Platform::Clock::now());
        d.field(s("WA_DATE")).setValue(Platform::Clock::today());
        d.field(s("Wa_Type")).setValue(int(SeparationReason::Resignation));
    };
    // The checks come before the first setValue, so a refused save leaves the row as the user
    // entered it.
    rows.beforePost = [&workers](Platform::Dataset &d) {
        Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("Mostahkat"));
        Platform::Connection &db = workers.connection();
        const qint64 employee = d.field(s("WA_NUM")).asLongLong();
        const QDate date = d.field(s("WA_DATE")).asDate();
        if (employee <= 0 || !date.isValid())
            throw Platform::RuleError(s("الرجاء إدخال رقم الموظف وتاريخ الإحتساب"));
        if (hasLaterSettlement(db, employee, date, d.currentKey()))
            throw Platform::RuleError(s("سبق إحتساب راتب بنفس أو بعد التاريخ"));
        const int currency = employeeCurrency(db, employee);
        // Without this check a missing price would go unnoticed, since settlementTotals replaces
        // it with 0 and the local leave and reward amounts become 0.
        if (currency > 1 && !storedPrice(db, currency, date))
            throw Platform::RuleError(s("لا يوجد سعر لعملة راتب الموظف بتاريخ الإحتساب، "
                                        "لا يمكن الحفظ"));
        for (const char *name : Amounts)
            if (d.field(s(name)).isNull())
                d.field(s(name)).setValue(0);
        d.field(s("USER_NO")).setValue(workers.dm1f().CurUserCode.toInt());
        d.field(s("Wa_UpDate")).setValue(Platform::Clock::now());
    };
}

bool takeSettlementEmployee(TDM_WORKERS &workers, qint64 employee)
{
    Platform::Connection &db = workers.connection();
    Platform::Statement worker(db, s("SELECT W_RATBTP, W_JOB, w_salary, W_RATBDY, "
                                     "(SELECT MIN(ws_rehiredt) FROM wsotpdt WHERE ws_num = :n) "
                                     "FROM WORKER WHERE W_NUM = :n"));
    worker.bind({{s("n"), employee}});
    // The employee is looked up before the row is touched, so an unknown number does not even put
    // it into editing.
    if (!worker.next())
        return false;
    Platform::Dataset &row = workers.TWLAWRD;
    if (!row.isEditing())
        row.edit();
    row.field(s("WA_NUM")).setValue(employee);
    // On a stored settlement just the number changes; its job, wage and dates stay as they were
    // saved.
    if (row.state() == Platform::DatasetState::Insert) {
        row.field(s("Wa_RATBTP")).setValue(worker.value(0));
        row.field(s("Wa_Job")).setValue(worker.value(1));
        row.field(s("Wa_RATBMN")).setValue(worker.value(2));
        row.field(s("Wa_RATBDY")).setValue(worker.value(3));
        row.field(s("Wa_date_taean")).setValue(dateOf(worker.value(4)));
        row.field(s("WA_DATE")).setValue(Platform::Clock::today());
    }
    return true;
}

QStringList recalculateSettlement(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWLAWRD;
    if (!row.isEditing())
        row.edit();
    const qint64 employee = row.field(s("WA_NUM")).asLongLong();
    const QDate date = row.field(s("WA_DATE")).asDate();
    const ServiceRecord record = readServiceRecord(workers.connection(), employee, date);
    QStringList warnings;
    // Missing attendance is a warning, not a stop: the two attendance dates keep their old values
    // and the calculation goes on.
    if (!record.firstAttendance.isValid() || !record.lastAttendance.isValid()) {
        warnings << s("غير مسجل دوام للموظف");
    } else {
        row.field(s("Wa_FirstDwm")).setValue(record.firstAttendance);
        // With EndServiceLastAttendance set, the settlement date stands in for the last
        // attendance, both in the row and in the hire date check below.
        const QDate last = DataModule1 && DataModule1->EndServiceLastAttendance
            ? date
            : record.lastAttendance;
        row.field(s("Wa_LastDwm")).setValue(last);
        const QDate hired = row.field(s("Wa_date_taean")).asDate();
        if (!hired.isValid() || hired > last)
            warnings << s("تاريخ التعيين أكبر من تاريخ آخر دوام");
    }
    // From here on the sources overwrite what the row held, manual changes to advances, arrears
    // and loans included. WA_Discnt, WA_Other1, WA_OTHER and wa_LDawm are left alone. Calling
    // settlementTotals by itself recalculates without losing such changes.
    row.field(s("wa_wrk_days")).setValue(record.serviceDays);
    row.field(s("Wa_UnPayHolDays")).setValue(record.unpaidDays);
    row.field(s("wa_RealDwmDays")).setValue(record.attendedDays);
    row.field(s("Wa_BHDays")).setValue(record.settledLeave);
    row.field(s("Wa_BMDays")).setValue(record.settledReward);
    row.field(s("Wa_PayedHolDays")).setValue(record.paidLeaveDays);
    row.field(s("WA_Solf")).setValue(record.advances);
    row.field(s("WA_Solf2")).setValue(record.advances2);
    row.field(s("WA_latam")).setValue(record.arrears);
    row.field(s("WA_latam2")).setValue(record.arrears2);
    row.field(s("WA_Qard")).setValue(record.loans);
    row.field(s("WA_Qard2")).setValue(0);
    // Comes last because it reads the day counts just written to the row.
    settlementTotals(workers);
    return warnings;
}

void settlementTotals(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWLAWRD;
    if (!row.isEditing())
        row.edit();
    for (const char *name : Amounts)
        if (row.field(s(name)).isNull())
            row.field(s(name)).setValue(0);
    // Reads the row at the moment of the call, so the lines below see the values set above them;
    // moving a setValue below its use would bring in the old figure.
    const auto v = [&row](const char *name) { return row.field(s(name)).asFloat(); };
    Platform::Connection &db = workers.connection();
    const double perYear = daysPerYear(db);
    // Salary type 1 counts service days less unpaid days, other types the days attended; wa_LDawm
    // is added to both. For type 1, 800 service days with 70 unpaid and nothing added give 730.
    const double days = row.field(s("Wa_RATBTP")).asInt() == 1
        ? v("wa_wrk_days") + v("wa_LDawm") - v("Wa_UnPayHolDays")
        : v("wa_RealDwmDays") + v("wa_LDawm");
    row.field(s("all_ser_days")).setValue(days);
    const int reason = row.field(s("Wa_Type")).asInt();
    row.field(s("Wa_CHDays")).setValue(earnedLeaveDays(days, perYear));
    // Values other than 1 and 2 are treated as resignation.
    row.field(s("Wa_CMDays"))
        .setValue(earnedRewardDays(days, perYear,
                                   reason == 1   ? SeparationReason::Dismissal
                                   : reason == 2 ? SeparationReason::EndOfWork
                                                 : SeparationReason::Resignation));
    // Earned days less those already taken or settled: 28 earned, 10 taken as paid leave and 4
    // settled before leave 14. The result is not held at 0, so more days taken than earned give a
    // negative amount that lowers the total.
    const double leave = r2(v("Wa_CHDays") - (v("Wa_PayedHolDays") + v("Wa_BHDays")));
    const double reward = r2(v("Wa_CMDays") - v("Wa_BMDays"));
    row.field(s("WA_HOL")).setValue(leave);
    row.field(s("WA_MKA")).setValue(reward);
    const double wage = v("Wa_RATBDY");
    const qint64 employee = row.field(s("WA_NUM")).asLongLong();
    const int currency = employeeCurrency(db, employee);
    if (currency > 1) {
        // The wage is in his salary currency: the 2-columns, and the local amounts at the price
        // of the settlement date (none: 0, and the save refuses).
        const double leave2 = r2(leave * wage);
        // The foreign amount is rounded before the price is applied, so the local one follows from
        // the stored figure: 14 days at 20 are 280, and at a price of 3.75 that makes 1050.
        const double reward2 = r2(reward * wage);
        row.field(s("WA_HOLAMNT2")).setValue(leave2);
        row.field(s("WA_MKAAMNT2")).setValue(reward2);
        const double price =
            storedPrice(db, currency, row.field(s("WA_DATE")).asDate()).value_or(0);
        row.field(s("WA_HOLAMNT")).setValue(r2(leave2 * price));
        row.field(s("WA_MKAAMNT")).setValue(r2(reward2 * price));
    } else {
        row.field(s("WA_HOLAMNT")).setValue(r2(leave * wage));
        row.field(s("WA_MKAAMNT")).setValue(r2(reward * wage));
    }
}

} // namespace Payroll
