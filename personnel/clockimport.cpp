#include "clockimport.h"

#include "attendanceday.h"
#include "attendancerules.h"
#include "personnelrights.h"
#include "recordrules.h"
#include "runrow.h"
#include "tdm_workers.h"

#include "core/tdm1f.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"

#include <QByteArrayView>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Personnel {

namespace {

using Function = ClockImport::Function;
using Skip = ClockImport::Skip;

constexpr qint64 SecondsPerDay = 24 * 60 * 60;
constexpr int MinutesOfEarlyStart = 12 * 60;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A moment of the clock: wall-clock time, free of any time zone's gaps.
QDateTime at(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

QTime toMinute(const QTime &time)
{
    return time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0);
}

QTime timeFrom(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    return {};
}

QDateTime momentFrom(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        return at(moment.date(), moment.time());
    }
    if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        return at(value.toDate(), QTime(0, 0));
    return {};
}

QDate dateFrom(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

// An employee number written by a clock: a whole number above 0, else 0.
qint64 wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()
        || !std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); }))
        return 0;
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    return ok && number > 0 ? number : 0;
}

// The stored text of a punch's moment (as a bound date-time is stored: the date alone at
// midnight) written into `text`; its length, or 0 for a moment that is not of the years 1 to
// 9999, which is bound as a date-time.
int storedMoment(const QDateTime &when, char (&text)[20])
{
    if (!when.isValid())
        return 0;
    const QDate date = when.date();
    const QTime time = when.time();
    if (date.year() < 1 || date.year() > 9999)
        return 0;
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    if (time == QTime(0, 0))
        return 10;
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    return 19;
}

// A loaded punch that passed the checks of the row itself.
struct Punch
{
    int line = 0;
    QDateTime when;   // cut to the minute
    Function function = Function::None;
};

// Out and back of an exit permission or an assignment on one day.
struct OutAndBack
{
    qint64 serial = 0;   // 0: a new row
    QTime out;
    QTime back;
    bool changed = false;
};

// A day of the employee as the walk sees it.
struct DayState
{
    qint64 key = 0;                   // WD_SerNo; 0: a new day
    QDate date;
    QTime start;                      // WD_BGTMH
    QDateTime begun;                  // its punch-in, or its stored start
    std::optional<QDateTime> end;     // nothing while the day is open
    QTime rest;                       // WD_RESTHR
    bool changed = false;

    QDateTime startAt() const { return at(date, start); }
};

// The punches of one employee walked in time order into his days, permissions and assignments.
class EmployeeWalk
{
public:
    EmployeeWalk(Platform::Connection &connection, const AttendanceRules &rules,
                 const AttendanceRules::Employee &employee, ClockImport::Summary &summary)
        : m_connection(connection)
        , m_rules(rules)
        , m_employee(employee)
        , m_summary(summary)
    {
        Platform::Statement flags(connection, s("SELECT W_BegTabt, W_EndTabt, DoDiscOutHrs "
                                                "FROM WORKER WHERE W_NUM = :n"));
        flags.bind({{s("n"), employee.number}});
        if (flags.next()) {
            m_fixedStart = flags.value(0).toBool();
            m_fixedEnd = flags.value(1).toBool();
            m_keepOutHours = flags.value(2).toBool();
        }
    }

    // The stored days of the employee from `first` to `last`.
    void loadDays(const QDate &first, const QDate &last)
    {
        Platform::Statement days(m_connection,
                                 s("SELECT WD_SerNo, WD_DATE, WD_BGTMH, WD_UPTMH, WD_RESTHR "
                                   "FROM WDAWAM WHERE WD_NUM = :n AND WD_DATE >= :first "
                                   "AND WD_DATE < :after ORDER BY WD_DATE, WD_SerNo"));
        days.bind({{s("n"), m_employee.number},
                   {s("first"), Platform::SqlValue::dateText(first)},
                   {s("after"), Platform::SqlValue::dateText(last.addDays(1))}});
        while (days.next()) {
            DayState day;
            day.key = days.value(0).toLongLong();
            day.date = dateFrom(days.value(1));
            if (!day.date.isValid() || m_days.count(day.date))
                continue;
            day.start = toMinute(timeFrom(days.value(2)));
            day.begun = day.startAt();
            if (!days.value(3).isNull()) {
                const QTime end = toMinute(timeFrom(days.value(3)));
                QDateTime endAt = at(day.date, end);
                if (end < day.start)
                    endAt = endAt.addDays(1);
                day.end = endAt;
            }
            day.rest = toMinute(timeFrom(days.value(4)));
            m_days.emplace(day.date, day);
        }
    }

    // Walks one punch; says whether it produced a permission or an assignment.
    bool walk(const Punch &punch)
    {
        const QDate date = punch.when.date();
        const QTime time = punch.when.time();
        switch (punch.function) {
        case Function::In:
            count(startDay(punch));
            return false;
        case Function::Out:
            count(endDay(punch));
            return false;
        case Function::PermissionOut:
            setTime(record(RecordRules::Kind::Permission, date), &OutAndBack::out, time);
            m_permissionDays.insert(date);
            endDay(punch);
            return true;
        case Function::PermissionBack:
            setTime(record(RecordRules::Kind::Permission, date), &OutAndBack::back, time);
            m_permissionDays.insert(date);
            return true;
        case Function::AssignmentOut:
            setTime(record(RecordRules::Kind::Assignment, date), &OutAndBack::out, time);
            return true;
        case Function::AssignmentBack:
            setTime(record(RecordRules::Kind::Assignment, date), &OutAndBack::back, time);
            return true;
        case Function::None:
            break;
        }
        return false;
    }

    // Each exit permission of the walk with both times, taken inside a day that ends after its
    // return, becomes the day's break, unless the employee's out hours are not deducted.
    void applyPermissionBreaks()
    {
        if (m_keepOutHours)
            return;
        for (const QDate &date : m_permissionDays) {
            const OutAndBack &permission = m_records[RecordRules::Kind::Permission][date];
            const auto found = m_days.find(date);
            if (!permission.out.isValid() || !permission.back.isValid() || found == m_days.end())
                continue;
            DayState &day = found->second;
            const QDateTime out = at(date, permission.out);
            const QDateTime back = at(date, permission.back);
            if (!day.end || back >= *day.end || out < day.startAt() || back <= out)
                continue;
            const QTime rest = RecordRules::duration(permission.out, permission.back);
            if (rest != day.rest) {
                day.rest = rest;
                day.changed = true;
            }
        }
    }

    // Writes the permissions and assignments of the walk with their durations.
    void writeRecords(int userNo)
    {
        for (const auto &[kind, records] : m_records) {
            const QString table = RecordRules::tableName(kind);
            const QString dateColumn = RecordRules::dateColumn(kind);
            for (const auto &[date, record] : records) {
                if (!record.changed)
                    continue;
                Platform::Params params{
                    {s("out"), record.out.isValid() ? QVariant(record.out) : QVariant()},
                    {s("back"), record.back.isValid() ? QVariant(record.back) : QVariant()},
                    {s("total"), RecordRules::duration(record.out, record.back)},
                    {s("user"), userNo}};
                if (record.serial > 0) {
                    params.set(s("serial"), record.serial);
                    m_connection.execute(s("UPDATE ") + table
                                             + s(" SET bgntime = :out, endtime = :back, "
                                                 "total_time = :total, user_no = :user "
                                                 "WHERE SerNo = :serial"),
                                         params);
                } else {
                    params.set(s("n"), m_employee.number);
                    params.set(s("day"), date);
                    m_connection.execute(s("INSERT INTO ") + table + s(" (num, ") + dateColumn
                                             + s(", bgntime, endtime, total_time, user_no) "
                                                 "VALUES (:n, :day, :out, :back, :total, :user)"),
                                         params);
                }
                if (kind == RecordRules::Kind::Permission)
                    ++m_summary.permissions;
                else
                    ++m_summary.assignments;
            }
        }
    }

    // Writes every day the walk started or changed through the attendance-day rule; a day the
    // rule refuses is skipped and counted. The new days go through one run of rows (`newDays`,
    // shared by the walks of an import), the stored ones changed through a dataset over the
    // employee's days. Returns the last date written.
    QDate writeDays(int userNo, RunRow &newDays)
    {
        QDate first, last, lastWritten;
        bool edits = false;
        for (const auto &[date, day] : m_days) {
            if (!day.changed)
                continue;
            if (!first.isValid())
                first = date;
            last = date;
            edits = edits || day.key > 0;
        }
        if (!first.isValid())
            return {};
        auto written = [&](const QDate &date, const DayState &day) {
            ++m_summary.daysWritten;
            if (!day.end)
                ++m_summary.daysOpen;
            if (!lastWritten.isValid() || date > lastWritten)
                lastWritten = date;
        };
        if (edits)
            editDays(userNo, first, last, written);
        // Read once: the rule's duplicate-day check of the new days reads them from the rules.
        m_rules.daysOf(m_employee.number, first, last);
        for (const auto &[date, day] : m_days) {
            if (!day.changed || day.key > 0)
                continue;
            try {
                newDays.setValue(QStringLiteral("WD_NUM"), m_employee.number);
                newDays.setValue(QStringLiteral("WD_DATE"), date);
                newDays.setValue(QStringLiteral("WD_AllDayOvTm"), false);
                newDays.setValue(QStringLiteral("WD_BGTMH"), day.start);
                newDays.setValue(QStringLiteral("WD_UPTMH"),
                                 day.end ? QVariant(day.end->time()) : QVariant());
                newDays.setValue(QStringLiteral("WD_RESTHR"), day.rest);
                m_rules.applyRule(newDays, AttendanceRules::Measure::Day);
                newDays.setValue(QStringLiteral("WD_USER"), userNo);
            } catch (const Platform::RuleError &) {
                newDays.reset();
                ++m_summary.skips[Skip::Refused];
                continue;
            }
            newDays.insert();
            m_rules.dayWritten(m_employee.number, date);
            written(date, day);
        }
        return lastWritten;
    }

private:
    // Writes the stored days of the walk it changed, through a dataset over the employee's
    // days from `first` to `last` posting each through the rule.
    template<typename Written>
    void editDays(int userNo, const QDate &first, const QDate &last, const Written &written)
    {
        Platform::Dataset days(&m_connection);
        days.setTableName(s("WDAWAM"));
        days.setFilter(s("WD_NUM = :n AND WD_DATE >= :first AND WD_DATE < :after"));
        days.setParam(s("n"), m_employee.number);
        days.setParam(s("first"), Platform::SqlValue::dateText(first));
        days.setParam(s("after"), Platform::SqlValue::dateText(last.addDays(1)));
        days.beforePost = [this, userNo](Platform::Dataset &d) {
            m_rules.applyRule(d, AttendanceRules::Measure::Day);
            d.field(s("WD_USER")).setValue(userNo);
        };
        days.open();
        for (const auto &[date, day] : m_days) {
            if (!day.changed || day.key <= 0)
                continue;
            try {
                if (!days.locate(s("WD_SerNo"), day.key))
                    continue;
                days.edit();
                days.field(s("WD_BGTMH")).setValue(day.start);
                days.field(s("WD_UPTMH"))
                    .setValue(day.end ? QVariant(day.end->time()) : QVariant());
                days.field(s("WD_RESTHR")).setValue(day.rest);
                days.post();
            } catch (const Platform::RuleError &) {
                days.cancel();
                ++m_summary.skips[Skip::Refused];
                continue;
            }
            written(date, day);
        }
        days.close();
    }

    void count(std::optional<Skip> skip)
    {
        if (skip)
            ++m_summary.skips[*skip];
    }

    // Why no day of the employee may be started or ended on `date`.
    std::optional<Skip> dayRefusal(const QDate &date, bool starting)
    {
        if (starting && m_employee.hired.isValid() && date < m_employee.hired)
            return Skip::BeforeHire;
        const int month = date.year() * 12 + date.month();
        auto salary = m_salaryMonths.find(month);
        if (salary == m_salaryMonths.end()) {
            const bool calculated = m_rules.salaryCalculated(m_employee.number, date);
            salary = m_salaryMonths.emplace(month, calculated).first;
        }
        if (salary->second)
            return Skip::SalaryMonth;
        if (m_rules.leaveOn(m_employee.number, date))
            return Skip::LeaveDay;
        return std::nullopt;
    }

    std::optional<Skip> startDay(const Punch &punch)
    {
        const QDate date = punch.when.date();
        if (const auto refusal = dayRefusal(date, true))
            return refusal;
        if (m_days.count(date))
            return Skip::Repeated;
        DayState day;
        day.date = date;
        day.start = punch.when.time();
        const QTime scheduled = toMinute(m_employee.pay.scheduleStart);
        if (m_fixedStart && m_employee.pay.scheduleStart.isValid()) {
            const int early = AttendanceDay::minutesOf(scheduled)
                - AttendanceDay::minutesOf(day.start);
            if (early > 0 && early <= MinutesOfEarlyStart)
                day.start = scheduled;
        }
        day.begun = punch.when;
        day.rest = QTime(0, 0);
        day.changed = true;
        m_days.emplace(date, day);
        return std::nullopt;
    }

    std::optional<Skip> endDay(const Punch &punch)
    {
        const QDate date = punch.when.date();
        DayState *target = nullptr;
        bool sameDate = false;
        if (const auto found = m_days.find(date);
            found != m_days.end() && found->second.begun <= punch.when) {
            target = &found->second;
            sameDate = true;
        } else {
            const auto previous = m_days.find(date.addDays(-1));
            if (previous == m_days.end()
                || previous->second.begun.secsTo(punch.when) >= SecondsPerDay)
                return Skip::NoDay;
            if (previous->second.end && previous->second.end->date() == previous->second.date)
                return Skip::ForgottenPunchIn;
            target = &previous->second;
        }
        if (const auto refusal = dayRefusal(target->date, false))
            return refusal;
        if (!target->end && sameDate && punch.when == target->begun)
            return Skip::Repeated;
        if (target->end && punch.when <= *target->end)
            return Skip::Repeated;
        QDateTime end = punch.when;
        if (m_fixedEnd && m_employee.pay.scheduleEnd.isValid()) {
            const QDateTime scheduled = at(end.date(), toMinute(m_employee.pay.scheduleEnd));
            if (scheduled < end && scheduled > target->startAt())
                end = scheduled;
        }
        if (end < target->startAt())
            end = target->startAt();
        if (target->end && end == *target->end)
            return Skip::Repeated;
        target->end = end;
        target->changed = true;
        return std::nullopt;
    }

    static void setTime(OutAndBack &record, QTime OutAndBack::*slot, const QTime &time)
    {
        if (record.*slot != time) {
            record.*slot = time;
            record.changed = true;
        }
    }

    // The permission or assignment of the employee on `date`, read from its table the first
    // time.
    OutAndBack &record(RecordRules::Kind kind, const QDate &date)
    {
        auto &records = m_records[kind];
        auto found = records.find(date);
        if (found == records.end()) {
            OutAndBack record;
            Platform::Statement stored(
                m_connection, s("SELECT SerNo, bgntime, endtime FROM ")
                                  + RecordRules::tableName(kind) + s(" WHERE num = :n AND ")
                                  + RecordRules::dateColumn(kind) + s(" >= :day AND ")
                                  + RecordRules::dateColumn(kind)
                                  + s(" < :next ORDER BY SerNo LIMIT 1"));
            stored.bind({{s("n"), m_employee.number},
                         {s("day"), Platform::SqlValue::dateText(date)},
                         {s("next"), Platform::SqlValue::dateText(date.addDays(1))}});
            if (stored.next()) {
                record.serial = stored.value(0).toLongLong();
                record.out = timeFrom(stored.value(1));
                record.back = timeFrom(stored.value(2));
                if (record.out.isValid())
                    record.out = toMinute(record.out);
                if (record.back.isValid())
                    record.back = toMinute(record.back);
            }
            found = records.emplace(date, record).first;
        }
        return found->second;
    }

    Platform::Connection &m_connection;
    const AttendanceRules &m_rules;
    const AttendanceRules::Employee &m_employee;
    ClockImport::Summary &m_summary;
    bool m_fixedStart = false;
    bool m_fixedEnd = false;
    bool m_keepOutHours = false;
    std::map<QDate, DayState> m_days;
    std::map<RecordRules::Kind, std::map<QDate, OutAndBack>> m_records;
    std::set<QDate> m_permissionDays;
    std::map<int, bool> m_salaryMonths;
};

// The functions of the clock's codes in a text export, from WInOutCodes (the first function
// of a code that two share; a function without a code has none).
QHash<int, Function> textCodes(Platform::Connection &connection)
{
    QHash<int, Function> codes;
    Platform::Statement rows(connection, s("SELECT Numb, Code FROM WInOutCodes WHERE Numb >= 1 "
                                           "AND Numb <= 6 AND Code IS NOT NULL ORDER BY Numb"));
    while (rows.next()) {
        const int code = rows.value(1).toInt();
        if (!codes.contains(code))
            codes.insert(code, Function(rows.value(0).toInt()));
    }
    return codes;
}

Function functionOf(PunchSource::Kind kind, const QHash<int, Function> &codes,
                    const QString &written)
{
    const QString code = written.trimmed();
    if (kind == PunchSource::Kind::Access) {
        if (code.compare(s("I"), Qt::CaseInsensitive) == 0)
            return Function::In;
        if (code.compare(s("O"), Qt::CaseInsensitive) == 0)
            return Function::Out;
        return Function::None;
    }
    bool ok = false;
    const int number = code.toInt(&ok);
    return ok ? codes.value(number, Function::None) : Function::None;
}

// The text of a column as stored, when it is plain ASCII text (what clocks write); nothing
// for any other value, which is read through a QString.
std::optional<QByteArrayView> asciiColumn(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    const int length = sqlite3_column_bytes(row, column);
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return std::nullopt;
    return QByteArrayView(text, length);
}

QString columnText(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

// `text` without the ASCII spaces and controls QString::trimmed takes from its ends.
QByteArrayView trimmedAscii(QByteArrayView text)
{
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.isEmpty() && space(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && space(text.back()))
        text.chop(1);
    return text;
}

// The employee number of a stored row, as wholeNumber reads its text.
qint64 wholeNumber(sqlite3_stmt *row, int column)
{
    const std::optional<QByteArrayView> ascii = asciiColumn(row, column);
    if (!ascii)
        return wholeNumber(columnText(row, column));
    const QByteArrayView digits = trimmedAscii(*ascii);
    // More digits than a qint64 holds are read (and refused) as text.
    if (digits.isEmpty() || digits.size() > 18)
        return wholeNumber(columnText(row, column));
    qint64 number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The function of a stored row's code, as functionOf reads its text.
Function functionOf(PunchSource::Kind kind, const QHash<int, Function> &codes, sqlite3_stmt *row,
                    int column)
{
    const std::optional<QByteArrayView> ascii = asciiColumn(row, column);
    if (!ascii || kind != PunchSource::Kind::Text)
        return functionOf(kind, codes, columnText(row, column));
    const QByteArrayView code = trimmedAscii(*ascii);
    // A plain number of a few digits; any other text is read as QString::toInt reads it.
    if (code.isEmpty() || code.size() > 9
        || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return functionOf(kind, codes, columnText(row, column));
    int number = 0;
    for (const char c : code)
        number = number * 10 + (c - '0');
    return codes.value(number, Function::None);
}

// The moment of a stored row: its text as the load writes it ("yyyy-MM-dd HH:mm:ss", or the
// date alone at midnight) read by hand; any other value as a stored date is read.
QDateTime momentFrom(const Platform::Statement &rows, int column)
{
    const std::optional<QByteArrayView> ascii = asciiColumn(rows.handle(), column);
    if (ascii && (ascii->size() == 19 || ascii->size() == 10)) {
        const char *text = ascii->data();
        auto digits = [text](int at, int count) {
            int value = 0;
            for (int i = at; i < at + count; ++i) {
                if (text[i] < '0' || text[i] > '9')
                    return -1;
                value = value * 10 + (text[i] - '0');
            }
            return value;
        };
        const bool full = ascii->size() == 19;
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        const int hour = full ? digits(11, 2) : 0, minute = full ? digits(14, 2) : 0,
                  second = full ? digits(17, 2) : 0;
        const bool shaped = text[4] == '-' && text[7] == '-'
            && (!full || (text[10] == ' ' && text[13] == ':' && text[16] == ':'));
        if (shaped && year >= 1 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0
            && second >= 0) {
            const QDate date(year, month, day);
            const QTime time(hour, minute, second);
            if (date.isValid() && time.isValid())
                return at(date, time);
        }
    }
    return momentFrom(rows.value(column));
}

} // namespace

int ClockImport::Summary::skipped() const
{
    int total = 0;
    for (const int count : skips)
        total += count;
    return total;
}

QString ClockImport::Summary::text() const
{
    QStringList lines;
    lines << s("عدد الحركات المقروءة : ") + QString::number(punches);
    QString days = s("أيام الدوام المسجلة : ") + QString::number(daysWritten);
    if (daysOpen > 0)
        days += s(" (منها ") + QString::number(daysOpen) + s(" بلا خروج بعد)");
    lines << days;
    if (permissions > 0)
        lines << s("أذونات الخروج المسجلة : ") + QString::number(permissions);
    if (assignments > 0)
        lines << s("المهمات المسجلة : ") + QString::number(assignments);
    lines << s("الحركات المتجاوزة : ") + QString::number(skipped());
    for (auto skip = skips.cbegin(); skip != skips.cend(); ++skip) {
        if (skip.value() > 0)
            lines << s("    ") + skipCaption(skip.key()) + s(" : ") + QString::number(skip.value());
    }
    return lines.join(QLatin1Char('\n'));
}

ClockImport::ClockImport(TDM_WORKERS &workers)
    : m_workers(workers)
    , m_connection(workers.connection())
    , m_table(tableName(workers.dm1f().CurUserCode))
{
}

QString ClockImport::tableName(const QString &userCode)
{
    return userCode + s("ClockPunches");
}

QString ClockImport::skipCaption(Skip skip)
{
    switch (skip) {
    case Skip::UnknownCode:
        return s("رمز حركة غير معروف");
    case Skip::UnknownEmployee:
        return s("رقم موظف غير مسجل");
    case Skip::Unreadable:
        return s("تاريخ أو وقت غير مقروء");
    case Skip::OutsidePeriod:
        return s("خارج الفترة المحددة");
    case Skip::BeforeHire:
        return s("قبل تاريخ تعيين الموظف");
    case Skip::LeaveDay:
        return s("في يوم إجازة");
    case Skip::SalaryMonth:
        return s("في شهر محتسب راتبه");
    case Skip::Repeated:
        return s("حركة مكررة أو لا تغير شيئاً");
    case Skip::NoDay:
        return s("خروج بلا دخول");
    case Skip::ForgottenPunchIn:
        return s("خروج بعد يوم منتهٍ (دخول منسي)");
    case Skip::Refused:
        return s("يوم رفضته قواعد الدوام");
    }
    return {};
}

std::optional<QString> ClockImport::load(PunchSource &source)
{
    // Each punch goes into the table as the source reads it: the file is never held whole.
    // A source that fails rolls the transaction back, leaving the table as it was.
    const QString table = s("temp.") + Platform::quoteName(m_table);
    Platform::TransactionGuard transaction(m_connection);
    m_connection.execute(s("CREATE TEMP TABLE IF NOT EXISTS ") + Platform::quoteName(m_table)
                         + s(" (Line INTEGER, Employee TEXT, DateText TEXT, TimeText TEXT, "
                             "Code TEXT, PunchAt DATETIME, Flag INTEGER NOT NULL DEFAULT 0)"));
    m_connection.execute(s("DELETE FROM ") + table);
    Platform::Statement insert(m_connection,
                               s("INSERT INTO ") + table
                                   + s(" (Line, Employee, DateText, TimeText, Code, PunchAt, "
                                       "Flag) VALUES (?, ?, ?, ?, ?, ?, 0)"));
    // Each value bound without a QVariant: the texts in the file's own encoding (UTF-8; what
    // a clock writes is ASCII, copied a byte a character into a buffer of the punch), the
    // moment written by hand as a bound date-time is stored.
    sqlite3_stmt *const handle = insert.handle();
    char texts[4][128];
    QByteArray wide[4];
    const auto bindText = [&](int index, const QString &text) {
        const int slot = index - 2;
        const qsizetype size = text.size();
        const auto *const from = text.utf16();
        bool ascii = size <= qsizetype(sizeof texts[slot]);
        for (qsizetype i = 0; ascii && i < size; ++i) {
            ascii = from[i] < 0x80;
            texts[slot][i] = char(from[i]);
        }
        const char *bytes = texts[slot];
        int length = int(size);
        if (!ascii) {
            wide[slot] = text.toUtf8();
            bytes = wide[slot].constData();
            length = int(wide[slot].size());
        }
        if (sqlite3_bind_text(handle, index, bytes, length, SQLITE_STATIC) != SQLITE_OK)
            insert.bindAt(index, text);   // reports why
    };
    const bool read = source.read([&](const ClockPunch &punch) {
        insert.reset();
        if (sqlite3_bind_int64(handle, 1, punch.line) != SQLITE_OK)
            insert.bindAt(1, punch.line);
        bindText(2, punch.employee);
        bindText(3, punch.dateText);
        bindText(4, punch.timeText);
        bindText(5, punch.code);
        char moment[20];
        if (const int length = storedMoment(punch.when, moment); length > 0) {
            if (sqlite3_bind_text(handle, 6, moment, length, SQLITE_STATIC) != SQLITE_OK)
                insert.bindAt(6, Platform::SqlValue::dateTimeText(punch.when));
        } else {
            insert.bindAt(6, punch.when.isValid()
                                 ? QVariant(Platform::SqlValue::dateTimeText(punch.when))
                                 : QVariant());
        }
        insert.execute();
    });
    if (!read)
        return source.error();
    transaction.commit();
    m_connection.schemaChanged();
    return std::nullopt;
}

int ClockImport::loadedRows() const
{
    if (!m_connection.hasTable(m_table))
        return 0;
    return m_connection.scalar(s("SELECT count(*) FROM temp.") + Platform::quoteName(m_table))
        .toInt();
}

ClockImport::Summary ClockImport::import(PunchSource::Kind kind,
                                         const std::optional<Period> &period)
{
    PersonnelRights::read(m_workers.dm1f()).requireRight(s("Dawam"));
    Summary summary;
    if (!m_connection.hasTable(m_table))
        return summary;
    const QString table = s("temp.") + Platform::quoteName(m_table);
    const bool limited = period && period->first.isValid() && period->last.isValid();
    const int userNo = m_workers.dm1f().CurUserCode.toInt();

    Platform::TransactionGuard transaction(m_connection);
    const AttendanceRules rules(m_connection);
    const QHash<int, Function> codes = kind == PunchSource::Kind::Text ? textCodes(m_connection)
                                                                        : QHash<int, Function>();

    // The punches that pass the checks of the row itself, by employee.
    std::map<qint64, std::vector<Punch>> byEmployee;
    std::map<qint64, AttendanceRules::Employee> employees;
    std::set<qint64> unknown;
    {
        // Read in the table's order, which is the lines' as loaded; each employee's punches
        // are put in the order of their moments and lines below.
        Platform::Statement rows(m_connection, s("SELECT Line, Employee, Code, PunchAt FROM ")
                                                   + table);
        sqlite3_stmt *const row = rows.handle();
        while (rows.next()) {
            ++summary.punches;
            const Function function = functionOf(kind, codes, row, 2);
            if (function == Function::None) {
                ++summary.skips[Skip::UnknownCode];
                continue;
            }
            const qint64 number = wholeNumber(row, 1);
            if (number > 0 && !employees.count(number) && !unknown.count(number)) {
                if (auto employee = rules.employee(number))
                    employees.emplace(number, *employee);
                else
                    unknown.insert(number);
            }
            if (number <= 0 || unknown.count(number)) {
                ++summary.skips[Skip::UnknownEmployee];
                continue;
            }
            const QDateTime when = momentFrom(rows, 3);
            if (!when.isValid()) {
                ++summary.skips[Skip::Unreadable];
                continue;
            }
            if (limited && (when.date() < period->first || when.date() > period->last)) {
                ++summary.skips[Skip::OutsidePeriod];
                continue;
            }
            const QVariant line = sqlite3_column_type(row, 0) == SQLITE_INTEGER
                ? QVariant(sqlite3_column_int64(row, 0))
                : rows.value(0);
            byEmployee[number].push_back(
                {line.toInt(), at(when.date(), toMinute(when.time())), function});
        }
    }

    std::vector<int> flagged;
    QDate lastWritten;
    // The new days of every employee, written as a dataset would post them with one kept
    // statement that binds only what differs from the last day.
    RunRow newDays(m_connection, s("WDAWAM"));
    for (auto &[number, punches] : byEmployee) {
        // By moment, punches of one moment by line.
        std::stable_sort(punches.begin(), punches.end(), [](const Punch &a, const Punch &b) {
            if (a.when != b.when)
                return a.when < b.when;
            return a.line < b.line;
        });
        EmployeeWalk walk(m_connection, rules, employees.at(number), summary);
        // A punch-out may end the day before its date.
        const QDate firstDay = punches.front().when.date().addDays(-1);
        walk.loadDays(firstDay, punches.back().when.date());
        rules.leavesOf(number, firstDay, punches.back().when.date());
        for (const Punch &punch : punches) {
            if (walk.walk(punch))
                flagged.push_back(punch.line);
        }
        walk.applyPermissionBreaks();
        walk.writeRecords(userNo);
        const QDate written = walk.writeDays(userNo, newDays);
        if (written.isValid() && (!lastWritten.isValid() || written > lastWritten))
            lastWritten = written;
    }
    const QString flagSql = s("UPDATE ") + table + s(" SET Flag = 1 WHERE Line = ?");
    for (const int line : flagged) {
        Platform::Statement flag(m_connection, flagSql);
        flag.bindAt(1, line);
        flag.execute();
    }
    transaction.commit();
    if (lastWritten.isValid())
        m_workers.LastAttendanceDate = lastWritten;
    return summary;
}

} // namespace Personnel
