/*
 * Checks one attendance day against what the database holds about its employee, then fills in the
 * hours and the money of that day. The three applyRule overloads lead into one template,
 * applyRuleTo, which reads the employee, runs the refusals, measures the hours and has
 * AttendanceDay compute the amounts. Rows read on the way are kept in a Cache that is tied to the
 * current transaction and to the change stamps of the tables. A run over many days calls daysOf
 * and leavesOf first, and dayWritten right after each row it stores, so that the later checks need
 * no query.
 */
#include "attendancerules.h"

#include "keptstatement.h"
#include "leaverules.h"
#include "runrow.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/datasetrow.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"
#include "platform/tablechanges.h"

#include <QHash>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Gives an invalid QTime when the stored value reads as neither a date-time nor a time;
// scheduleStart and scheduleEnd test for that to fall back on the settings.
QTime timeFrom(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    return {};
}

// A value that does not read as a date gives an invalid QDate. daysOf and the hire-date check
// depend on this to notice an unreadable or empty column.
QDate dateFrom(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

// Falls back to 2 decimals while the global data module does not exist, so the rule can run
// without it.
int localDecimals()
{
    return DataModule1 ? DataModule1->LocalDecimals : 2;
}

} // namespace

// What the rules read, kept for the transaction they were read in. Each part is kept while the
// table it was read from keeps its change stamp.
struct AttendanceRules::Cache
{
    template<typename T>
    struct Part
    {
        Platform::Connection::ChangeStamp stamp;
        T values{};
    };
    // Serial of the transaction the kept values belong to; 0 stands for no transaction, and then
    // nothing may be kept.
    quint64 transaction = 0;
    // The optional lets an unknown number be kept as well, so that asking for it again costs no
    // second query.
    Part<QHash<qint64, std::optional<Employee>>> employees;
    Part<std::optional<Settings>> settings;
    Part<std::optional<int>> taxCurrency;
    Part<QHash<qint64, double>> prices;   // by currency and day
    // The days of one employee in a period (daysOf), while WDAWAM keeps `stamp`.
    struct Days
    {
        qint64 number = 0;
        QDate first;
        QDate last;
        QSet<QDate> dates;
        Platform::Connection::ChangeStamp stamp;
    };
    // One period at a time: a new call of daysOf replaces it, even for another employee.
    std::optional<Days> days;
    // A period of one employee that no leave of his touches (leavesOf), while WHOLDAY keeps
    // `stamp`.
    struct LeaveFree
    {
        qint64 number = 0;
        QDate first;
        QDate last;
        Platform::Connection::ChangeStamp stamp;
    };
    // Holds only the answer "no leave here". A period that some leave touches is not kept, and
    // leaveOn then asks for each date.
    std::optional<LeaveFree> leaveFree;
    AttendanceDay::LastMoney money;   // depends on nothing read: kept for the object's life

    // Whether anything may be kept: inside a transaction, everything emptied first when the
    // transaction is another than the one it was kept in.
    bool keepsAny(Platform::Connection &connection)
    {
        // Leaving a transaction counts as a change too: the serial becomes 0, everything is
        // emptied, and the answer is false. Values read in a transaction that was rolled back
        // therefore cannot be used afterwards.
        const quint64 now = Platform::transactionSerial(connection);
        if (now != transaction) {
            employees = {};
            settings = {};
            taxCurrency = {};
            prices = {};
            days.reset();
            leaveFree.reset();
            transaction = now;
        }
        return now != 0;
    }

    // Whether `part` (of `table`) may be kept and read from: inside a transaction, emptied
    // first when the transaction or the table changed since it was filled.
    template<typename T>
    bool keeps(Platform::Connection &connection, Part<T> &part, const QString &table)
    {
        if (!keepsAny(connection))
            return false;
        // The stamp is compared on each use, so a write to the table between two rows of a run
        // makes the next lookup read again instead of answering from old values.
        const auto stamp = Platform::tableChangeStamp(connection, table);
        if (!(stamp == part.stamp)) {
            part.values = T{};
            part.stamp = stamp;
        }
        return true;
    }
};

// The connection is held by reference and must outlive the object. The cache is held by a shared
// pointer, so copies of the object work on the same cache.
AttendanceRules::AttendanceRules(Platform::Connection &connection)
    : m_connection(connection)
    , m_cache(std::make_shared<Cache>())
{
}

QString AttendanceRules::unknownEmployeeMessage()
{
    return s("رقم الموظف غير مسجل");
}

QString AttendanceRules::duplicateDayMessage()
{
    return s("تكرار .. الرقم مسجل");
}

QString AttendanceRules::salaryCalculatedMessage()
{
    return s(" هذا الموظف مسجل له احتساب راتب اذا كنت تريد تسجيل دوام الرجاء حذف احتساب الراتب");
}

QString AttendanceRules::longBreakMessage()
{
    return s("خطأ : مدة الاستراحة أطول من مدة الدوام");
}

QString AttendanceRules::leaveDayMessage()
{
    return s("التاريخ المدخل للدوام مسجل سابقاً في الاجازات و لايمكن حفظه الآن");
}

QString AttendanceRules::hireDateMessage(const QDate &hired, qint64 number)
{
    return s("التاريخ المسجل أقل من تاريخ  تعيين الموظف ") + QLatin1Char('\n')
        + s(" تاريخ التعيين  = ") + hired.toString(QStringLiteral("dd/MM/yyyy")) + s("رقم الموظف ")
        + QString::number(number);
}

std::optional<AttendanceRules::Employee> AttendanceRules::employee(qint64 number) const
{
    // The kept entry depends on the stamp of WORKER as a whole: a change to one employee drops the
    // others as well.
    const bool keep = m_cache->keeps(m_connection, m_cache->employees, QStringLiteral("WORKER"));
    if (keep) {
        const auto kept = m_cache->employees.values.constFind(number);
        if (kept != m_cache->employees.values.cend())
            return kept.value();
    }
    std::optional<Employee> found = readEmployee(number);
    if (keep)
        m_cache->employees.values.insert(number, found);
    return found;
}

std::optional<AttendanceRules::Employee> AttendanceRules::readEmployee(qint64 number) const
{
    // The values below are taken by position, so a column added to the SELECT anywhere but at its
    // end shifts the numbers used after it.
    Platform::Statement row(m_connection,
                            s("SELECT W_NAME, w_curcode, W_WRKPL, W_OvTimeCalc, W_HRDAY, W_BGWRK, "
                              "W_FLAG, W_RATBTP, w_salary, W_RATBDY, W_HRDAY2, w_bg_hr, w_up_hr "
                              "FROM WORKER WHERE W_NUM = :n"));
    row.bind({{s("n"), number}});
    if (!row.next())
        return std::nullopt;
    Employee employee;
    employee.number = number;
    employee.name = row.value(0).toString();
    // An empty currency counts as 1, the local one; dayPrice and localSalary treat codes below 2
    // as local.
    employee.salaryCurrency = row.value(1).isNull() ? 1 : row.value(1).toInt();
    employee.workPlace = row.value(2).toInt();
    const QVariant factor = row.value(3);
    // A stored factor of 0 is taken as not set and becomes 1, as an empty one does, so overtime is
    // not paid at nothing by default.
    employee.overtimeFactor = factor.isNull() || factor.toDouble() == 0 ? 1.0 : factor.toDouble();
    // W_HRDAY is a time of day used to count scheduled minutes, while W_HRDAY2 further down is a
    // plain number handed to the pay calculation. The two are separate columns and are not
    // reconciled here.
    employee.hoursPerDayTime = timeFrom(row.value(4));
    employee.hired = dateFrom(row.value(5));
    employee.active = row.value(6).toInt() == 1;
    employee.pay.salaryType = row.value(7).toInt();
    employee.pay.localSalary = employee.salaryCurrency < 2;
    employee.pay.salary = row.value(8).toDouble();
    employee.pay.dailyWage = row.value(9).toDouble();
    employee.pay.hoursPerDay = row.value(10).toDouble();
    employee.pay.scheduleStart = timeFrom(row.value(11));
    employee.pay.scheduleEnd = timeFrom(row.value(12));
    return employee;
}

AttendanceRules::Settings AttendanceRules::settings() const
{
    const bool keep = m_cache->keeps(m_connection, m_cache->settings, QStringLiteral("ratbconst"));
    if (keep && m_cache->settings.values)
        return *m_cache->settings.values;
    // Without a row in ratbconst the three times stay invalid, and that empty result is kept for
    // the transaction like any other.
    Settings settings;
    Platform::Statement row(m_connection, s("SELECT bgnhr, endhr, workhr FROM ratbconst LIMIT 1"));
    if (row.next()) {
        settings.start = timeFrom(row.value(0));
        settings.end = timeFrom(row.value(1));
        settings.hours = timeFrom(row.value(2));
    }
    if (keep)
        m_cache->settings.values = settings;
    return settings;
}

int AttendanceRules::taxCurrency() const
{
    const bool keep = m_cache->keeps(m_connection, m_cache->taxCurrency, QStringLiteral("WTAX2"));
    if (keep && m_cache->taxCurrency.values)
        return *m_cache->taxCurrency.values;
    const QVariant code = m_connection.scalar(s("SELECT cur_code FROM WTAX2 LIMIT 1"));
    // No row, an empty code and a code below 1 all end as 1, which makes the second currency the
    // local one with a price of 1.
    const int currency = code.isNull() || code.toInt() < 1 ? 1 : code.toInt();
    if (keep)
        m_cache->taxCurrency.values = currency;
    return currency;
}

int AttendanceRules::secondCurrency(const Employee &employee) const
{
    return employee.salaryCurrency > 1 ? employee.salaryCurrency : taxCurrency();
}

double AttendanceRules::dayPrice(int currency, const QDate &date) const
{
    // Codes below 2 need no price row, and answering 1 here keeps the query away from the local
    // currency.
    if (currency < 2)
        return 1;
    const bool keep = m_cache->keeps(m_connection, m_cache->prices, QStringLiteral("CurPrice"));
    // The currency fills the upper 32 bits and the Julian day the lower ones, so present-day dates
    // of different currencies cannot share a key. Currency 2 on 1 January 2000 (day 2451545) gives
    // 8589934592 + 2451545 = 8592386137.
    const qint64 key = (qint64(currency) << 32) ^ date.toJulianDay();
    if (keep) {
        const auto kept = m_cache->prices.values.constFind(key);
        if (kept != m_cache->prices.values.cend())
            return kept.value();
    }
    // The day's own price sorts first, then the month's earlier days latest first, then its
    // later days earliest first.
    const QDate month(date.year(), date.month(), 1);
    // With prices on 3, 8, 15 and 20 March, a day of 10 March takes the one of the 8th; if only
    // the 15th and 20th had prices it would take the 15th. The bound `next` is the following day,
    // so a price stored on the date with a time still counts as the day's own. Several prices with
    // the same date are settled by the latest time, then the latest row.
    const QVariant stored = m_connection.scalar(
        s("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = :n AND Cur_Date >= :month "
          "AND Cur_Date < :nextMonth AND Cur_Price > 0 "
          "ORDER BY Cur_Date >= :next, CASE WHEN Cur_Date < :next THEN Cur_Date END DESC, "
          "Cur_Date, Cur_time DESC, rowid DESC LIMIT 1"),
        {{s("n"), currency},
         {s("month"), Platform::SqlValue::dateText(month)},
         {s("nextMonth"), Platform::SqlValue::dateText(month.addMonths(1))},
         {s("next"), Platform::SqlValue::dateText(date.addDays(1))}});
    // A month without a price gives 0, and that 0 is kept too; storing a price later changes the
    // stamp of CurPrice and so drops it.
    const double price = stored.isValid() ? stored.toDouble() : 0;
    if (keep)
        m_cache->prices.values.insert(key, price);
    return price;
}

QTime AttendanceRules::scheduleStart(const Employee &employee) const
{
    // Midnight is a valid QTime, so an employee whose start is stored as 00:00 keeps it; only an
    // empty or unreadable start takes the settings' one.
    return employee.pay.scheduleStart.isValid() ? employee.pay.scheduleStart : settings().start;
}

QTime AttendanceRules::scheduleEnd(const Employee &employee) const
{
    return employee.pay.scheduleEnd.isValid() ? employee.pay.scheduleEnd : settings().end;
}

int AttendanceRules::scheduledMinutes(const Employee &employee) const
{
    // Three sources in order: the span of the working day, the employee's own hours per day, the
    // settings' hours. A schedule from 08:00 to 16:00 gives 480 minutes and the other two are not
    // looked at. Start and end may each come from a different source, one from the employee and
    // one from the settings.
    const int span = AttendanceDay::span(scheduleStart(employee), scheduleEnd(employee));
    if (span > 0)
        return span;
    if (AttendanceDay::minutesOf(employee.hoursPerDayTime) > 0)
        return AttendanceDay::minutesOf(employee.hoursPerDayTime);
    return AttendanceDay::minutesOf(settings().hours);
}

bool AttendanceRules::dayTaken(qint64 number, const QDate &date, qint64 ownKey) const
{
    // The kept set holds dates without row keys, so it can answer only for a new row (ownKey 0).
    // An existing row would find its own date in the set and be refused as its own duplicate.
    if (ownKey == 0 && m_cache->keepsAny(m_connection) && m_cache->days
        && m_cache->days->number == number && m_cache->days->first <= date
        && date <= m_cache->days->last) {
        // A write to WDAWAM that was not announced through dayWritten shows as another stamp; the
        // kept days are then dropped and the query below decides.
        if (Platform::tableChangeStamp(m_connection, QStringLiteral("WDAWAM"))
            == m_cache->days->stamp)
            return m_cache->days->dates.contains(date);
        m_cache->days.reset();
    }
    // The range from the date to the day after also finds rows whose stored date carries a time.
    KeptStatement taken(m_connection, QStringLiteral("SELECT 1 FROM WDAWAM WHERE WD_NUM = ?1 "
                                                     "AND WD_DATE >= ?2 AND WD_DATE < ?3 "
                                                     "AND WD_SerNo <> ?4 LIMIT 1"));
    taken.bindInteger(1, number);
    taken.bindDate(2, date);
    taken.bindDate(3, date.addDays(1));
    taken.bindInteger(4, ownKey);
    return taken.next();
}

QSet<QDate> AttendanceRules::daysOf(qint64 number, const QDate &first, const QDate &last) const
{
    const bool keep = m_cache->keepsAny(m_connection);
    // Dropped before reading, so that a result which may not be kept does not leave the previous
    // period in place.
    m_cache->days.reset();
    QSet<QDate> dates;
    bool readable = true;
    Platform::Statement rows(m_connection, QStringLiteral("SELECT WD_DATE FROM WDAWAM "
                                                          "WHERE WD_NUM = ?1 AND WD_DATE >= ?2 "
                                                          "AND WD_DATE < ?3"));
    rows.bindAt(1, number);
    rows.bindAt(2, first);
    rows.bindAt(3, last.addDays(1));
    while (rows.next()) {
        const QDate date = dateFrom(rows.value(0));
        // One unreadable date is enough to keep nothing: the set would lack that day, and dayTaken
        // would then call it free.
        readable = readable && date.isValid();
        dates.insert(date);
    }
    // A stored date that does not read as one is left to the lookup of each day.
    if (keep && readable && first.isValid() && last.isValid())
        m_cache->days = Cache::Days{number, first, last, dates,
                                    Platform::tableChangeStamp(m_connection,
                                                               QStringLiteral("WDAWAM"))};
    return dates;
}

void AttendanceRules::dayWritten(qint64 number, const QDate &date) const
{
    if (!m_cache->keepsAny(m_connection) || !m_cache->days)
        return;
    Cache::Days &days = *m_cache->days;
    // The stamp must have moved by exactly one change within the same generation. With 41 changes
    // kept, 42 means only the announced row was written; 43 means something else was written too,
    // and the set can no longer be relied on. The call therefore has to follow each write
    // directly, before the next one.
    const auto now = Platform::tableChangeStamp(m_connection, QStringLiteral("WDAWAM"));
    if (days.number != number || now.generation != days.stamp.generation
        || now.changes != days.stamp.changes + 1) {
        m_cache->days.reset();
        return;
    }
    // The stamp moves on even when the date lies outside the period, because that row does not
    // alter the kept days.
    days.stamp = now;
    if (days.first <= date && date <= days.last)
        days.dates.insert(date);
}

void AttendanceRules::leavesOf(qint64 number, const QDate &first, const QDate &last) const
{
    // Emptied first, so outside a transaction or with an invalid date leaveOn goes back to asking
    // for each date.
    m_cache->leaveFree.reset();
    if (!m_cache->keepsAny(m_connection) || !first.isValid() || !last.isValid())
        return;
    // A leave covering a date of the period starts before the day after its last date and
    // ends on or after its first: none such, none covers any of its dates.
    KeptStatement touching(m_connection, QStringLiteral("SELECT 1 FROM WHOLDAY WHERE WH_NUM = ?1 "
                                                        "AND WH_BGDT < ?2 AND WH_UPDT >= ?3 "
                                                        "LIMIT 1"));
    // For 1 to 31 March the bounds are 1 April and 1 March. A leave from 27 February to 2 March
    // begins before the one and ends after the other, so it touches the period and nothing is
    // kept.
    touching.bindInteger(1, number);
    touching.bindDate(2, last.addDays(1));
    touching.bindDate(3, first);
    if (!touching.next())
        m_cache->leaveFree = Cache::LeaveFree{
            number, first, last,
            Platform::tableChangeStamp(m_connection, QStringLiteral("WHOLDAY"))};
}

bool AttendanceRules::leaveOn(qint64 number, const QDate &date) const
{
    // The shortcut can only answer false. A date outside the kept period, another employee or a
    // changed WHOLDAY goes to LeaveRules.
    if (m_cache->keepsAny(m_connection) && m_cache->leaveFree
        && m_cache->leaveFree->number == number && m_cache->leaveFree->first <= date
        && date <= m_cache->leaveFree->last) {
        if (Platform::tableChangeStamp(m_connection, QStringLiteral("WHOLDAY"))
            == m_cache->leaveFree->stamp)
            return false;
        m_cache->leaveFree.reset();
    }
    return LeaveRules(m_connection).leaveCovering(number, date).has_value();
}

bool AttendanceRules::salaryCalculated(qint64 number, const QDate &date) const
{
    // The query selects a constant, so a valid result means that a row exists and an invalid one
    // that the month has none.
    return m_connection
        .scalar(s("SELECT 1 FROM WRATB WHERE WR_NUM = :n AND WR_YEAR = :y AND WR_MON = :m LIMIT 1"),
                {{s("n"), number}, {s("y"), date.year()}, {s("m"), date.month()}})
        .isValid();
}

// Overwrites the six fields whatever they held, unlike applyRuleTo, which fills only empty ones.
// It belongs right after the number is typed, before the user enters times of his own.
void AttendanceRules::applyEmployeeDefaults(Platform::Dataset &day) const
{
    const auto found = employee(day.field(s("WD_NUM")).asLongLong());
    if (!found)
        return;
    day.field(s("WD_BGTMH")).setValue(scheduleStart(*found));
    day.field(s("WD_UPTMH")).setValue(scheduleEnd(*found));
    day.field(s("WD_HrMinPerDay")).setValue(AttendanceDay::timeOf(scheduledMinutes(*found)));
    day.field(s("WD_WRKPL")).setValue(found->workPlace);
    day.field(s("WD_OTCAL")).setValue(found->overtimeFactor);
    day.field(s("WD_ABSCAL")).setValue(1.0);
}

namespace {

// A column of a day held as plain values (Platform::DatasetRow or RunRow), read and written as
// a dataset's field.
template<typename Row>
class PlainField
{
public:
    // The column is found once, by name, for every read and write of the field.
    PlainField(Row &row, const QString &column)
        : m_row(row)
        , m_index(row.columnIndex(column))
    {
    }
    bool isNull() const { return m_row.isNullAt(m_index); }
    qlonglong asLongLong() const { return m_row.asLongLongAt(m_index); }
    double asFloat() const { return m_row.asFloatAt(m_index); }
    bool asBool() const { return m_row.asBoolAt(m_index); }
    QDate asDate() const { return m_row.asDateAt(m_index); }
    QTime asTime() const { return m_row.asTimeAt(m_index); }
    void setValue(const QVariant &value) { m_row.setValueAt(m_index, value); }
    void clear() { m_row.setValueAt(m_index, QVariant()); }

private:
    Row &m_row;
    int m_index;
};

template<typename Row>
struct PlainDay
{
    Row &row;
    // Returns the field by value. Setting it still changes the row, since the field only refers to
    // it.
    PlainField<Row> field(const QString &column) { return {row, column}; }
};

} // namespace

void AttendanceRules::applyRule(Platform::Dataset &day, Measure measure) const
{
    // The key of the current row is passed along so that editing a stored day does not collide
    // with itself in the duplicate check.
    applyRuleTo(day, day.currentKey(), measure);
}

void AttendanceRules::applyRule(Platform::DatasetRow &day, Measure measure) const
{
    // Plain rows are new days, hence key 0, which also lets dayTaken answer from the days kept by
    // daysOf.
    PlainDay<Platform::DatasetRow> plain{day};
    applyRuleTo(plain, 0, measure);
}

void AttendanceRules::applyRule(RunRow &day, Measure measure) const
{
    PlainDay<RunRow> plain{day};
    applyRuleTo(plain, 0, measure);
}

// The refusals for employee, date, duplicate, salary, hire date and leave come before any field is
// set. The one for a too long break comes later, when the empty scheduled hours, factors and work
// place have already been filled in. Callers should expect a RuleError at either point and not
// store the row.
template<typename Day>
void AttendanceRules::applyRuleTo(Day &day, qint64 ownKey, Measure measure) const
{
    const qint64 number = day.field(QStringLiteral("WD_NUM")).asLongLong();
    const auto found = employee(number);
    if (!found)
        throw Platform::RuleError(unknownEmployeeMessage());
    const QDate date = day.field(QStringLiteral("WD_DATE")).asDate();
    if (!date.isValid())
        throw Platform::RuleError(s("يجب تسجيل التاريخ"));
    if (dayTaken(number, date, ownKey))
        throw Platform::RuleError(duplicateDayMessage());
    // Only the month grid's measure checks the salary row here; under Measure::Day a month with a
    // calculated salary is not refused by this rule.
    if (measure == Measure::Schedule && salaryCalculated(number, date))
        throw Platform::RuleError(salaryCalculatedMessage());

    // An employee without a readable hire date is not checked, and the hire date itself is allowed
    // as a working day.
    if (found->hired.isValid() && date < found->hired)
        throw Platform::RuleError(hireDateMessage(found->hired, number));

    const QTime start = day.field(QStringLiteral("WD_BGTMH")).asTime();
    const QTime end = day.field(QStringLiteral("WD_UPTMH")).asTime();
    const QTime rest = day.field(QStringLiteral("WD_RESTHR")).asTime();
    // A day from 00:00 to 00:00 is a day without work. It may lie inside a leave, so the leave
    // check is skipped for it.
    const bool noWork = AttendanceDay::minutesOf(start) == 0 && AttendanceDay::minutesOf(end) == 0;
    if (!noWork && leaveOn(number, date))
        throw Platform::RuleError(leaveDayMessage());
    // The reference binds both to a temporary PlainField, whose life it extends, and to whatever a
    // dataset's field returns. Hours already in the row win over the schedule.
    auto &&scheduledField = day.field(QStringLiteral("WD_HrMinPerDay"));
    if (scheduledField.isNull())
        scheduledField.setValue(AttendanceDay::timeOf(scheduledMinutes(*found)));
    // Read back after the default was set, so a row that came in empty is measured against the
    // employee's schedule.
    const int scheduled = AttendanceDay::minutesOf(scheduledField.asTime());

    // Only an empty factor is replaced; a 0 in the row stays 0 and goes into the calculation as
    // such.
    if (day.field(QStringLiteral("WD_OTCAL")).isNull())
        day.field(QStringLiteral("WD_OTCAL")).setValue(found->overtimeFactor);
    if (day.field(QStringLiteral("WD_ABSCAL")).isNull())
        day.field(QStringLiteral("WD_ABSCAL")).setValue(1.0);
    if (day.field(QStringLiteral("WD_WRKPL")).isNull())
        day.field(QStringLiteral("WD_WRKPL")).setValue(found->workPlace);

    // A day begun and not ended yet (a time clock's punch-in without its punch-out) has no
    // hours and no amounts until its end is known.
    if (day.field(QStringLiteral("WD_UPTMH")).isNull() && !day.field(QStringLiteral("WD_BGTMH")).isNull()) {
        // Cleared rather than left alone, so a day whose end was removed again does not keep the
        // figures of its earlier end. The allowance in both currencies goes too.
        for (const char *column : {"WD_DWMHR", "WD_OVTMHR", "WD_ABSHR", "WD_RATBDY", "WD_BASAM",
                                   "WD_OTAM", "WD_ABSAM", "WD_Badlat", "WD_TOTAM", "WD_RATBDY2",
                                   "WD_BASAM2", "WD_OTAM2", "WD_ABSAM2", "WD_Badlat2", "WD_TOTAM2"})
            day.field(s(column)).clear();
        return;
    }

    std::optional<AttendanceDay::Hours> hours;
    if (measure == Measure::Day) {
        // The daily measure works against the scheduled minutes of the row itself, which may
        // differ from the employee's present schedule.
        hours = AttendanceDay::dayHours(start, end, rest, scheduled);
    } else {
        // The month grid's measure prefers the employee's own hours per day: with W_HRDAY at 07:30
        // it uses 450 minutes even if the row says 08:00. The row's value serves only when W_HRDAY
        // is empty or zero.
        const int minutes = AttendanceDay::minutesOf(found->hoursPerDayTime) > 0
            ? AttendanceDay::minutesOf(found->hoursPerDayTime)
            : scheduled;
        hours = AttendanceDay::scheduleHours(start, end, rest, scheduleStart(*found), minutes);
    }
    // No value from either measure is taken as a break longer than the span.
    if (!hours)
        throw Platform::RuleError(longBreakMessage());

    AttendanceDay::Day input;
    input.date = date;
    input.noWork = noWork;
    input.allDayOvertime = day.field(QStringLiteral("WD_AllDayOvTm")).asBool();
    input.overtimeFactor = day.field(QStringLiteral("WD_OTCAL")).asFloat();
    input.absenceFactor = day.field(QStringLiteral("WD_ABSCAL")).asFloat();
    // The allowance is an input in the currency of the salary only; what the other column held is
    // ignored and replaced by the computed amount further down.
    input.allowance = day.field(found->pay.localSalary ? QStringLiteral("WD_Badlat") : QStringLiteral("WD_Badlat2")).asFloat();
    // For an employee paid in the local currency this is the price of the income-tax currency. It
    // is 1 when that is local too, and 0 when the month has no price.
    input.price = dayPrice(secondCurrency(*found), date);
    input.localDecimals = localDecimals();
    const AttendanceDay::Money &money = m_cache->money.money(found->pay, input, *hours);

    // With equal start and end there is no span to take a break from, so the stored break becomes
    // 00:00. This comes after the hours were measured with the break as entered.
    if (AttendanceDay::minutesOf(start) == AttendanceDay::minutesOf(end))
        day.field(QStringLiteral("WD_RESTHR")).setValue(QTime(0, 0));
    day.field(QStringLiteral("WD_DWMHR")).setValue(AttendanceDay::timeOf(hours->worked));
    day.field(QStringLiteral("WD_OVTMHR")).setValue(AttendanceDay::timeOf(hours->overtime));
    day.field(QStringLiteral("WD_ABSHR")).setValue(AttendanceDay::timeOf(hours->absence));
    // The entries refer to the amounts inside `money` instead of copying them, so the table is
    // meant for the loop right below. Each pair names the local column first, then the one of the
    // second currency.
    const struct { QString local, second; const AttendanceDay::Amount &amount; } amounts[] = {
        {QStringLiteral("WD_RATBDY"), QStringLiteral("WD_RATBDY2"), money.wage},
        {QStringLiteral("WD_BASAM"), QStringLiteral("WD_BASAM2"), money.basic},
        {QStringLiteral("WD_OTAM"), QStringLiteral("WD_OTAM2"), money.overtime},
        {QStringLiteral("WD_ABSAM"), QStringLiteral("WD_ABSAM2"), money.absence},
        {QStringLiteral("WD_Badlat"), QStringLiteral("WD_Badlat2"), money.allowance},
        {QStringLiteral("WD_TOTAM"), QStringLiteral("WD_TOTAM2"), money.total},
    };
    for (const auto &amount : amounts) {
        day.field(amount.local).setValue(amount.amount.local);
        day.field(amount.second).setValue(amount.amount.second);
    }
}

} // namespace Personnel
