/*
 * Checks an employee's row before it is saved or deleted and keeps the rows that hang on it:
 * service periods, leave balances and leaves. keepServicePeriods compares the state before a save
 * with the state after it, so storedService has to be read before the row is written. Several
 * rules rest on one link: an employee's number is also the number of his account in Facmast. No
 * method here opens a transaction, so grouping the writes is up to the caller.
 */
#include "employeerules.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/typednumber.h"

#include <QStringList>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The tables whose rows keep an employee from being deleted, in the order the refusal lists
// them: table, employee column, label (which begins with a blank).
struct Dependent
{
    const char *table;
    const char *column;
    const char *label;
};

// The order matters beyond the message: deleteRefusal builds one count per entry and reads result
// column i as entry i. The brackets around [science degree] are needed for the blank in the name.
// Names go into the SQL as they stand, so they must stay constants.
const Dependent Dependents[] = {
    {"WRATB", "WR_NUM", " راتب"},
    {"WDAWAM", "WD_NUM", " دوام"},
    {"WHOLDAY", "WH_NUM", " إجازة"},
    {"WLAWRD", "WA_NUM", " نهاية خدمة"},
    {"[science degree]", "num", " الدرجة العلمية"},
    {"assigments", "num", " المهام"},
    {"permission", "num", " أذونات"},
    {"training", "num", " تدريب"},
    {"punsh", "num", " جزاءات"},
    {"MKAFAT", "num", " مكافآت"},
    {"experince", "num", " خبرات"},
    {"WSOLAF", "Ws_NUM", " سلف"},
    {"WQard", "WNum", " قروض"},
};

// Midnight, null and a value that cannot be read as a time all count as not entered. The date part
// of a date-time is ignored.
bool isZeroTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    const QTime time = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time()
                                                              : value.toTime();
    return !time.isValid() || time == QTime(0, 0);
}

// Text must have the form 08:30:00; without the seconds the result is an invalid time, which
// scheduleOf takes as midnight.
QTime timeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    if (value.typeId() == QMetaType::QString)
        return QTime::fromString(value.toString(), QStringLiteral("HH:mm:ss"));
    return value.toTime();
}

} // namespace

EmployeeRules::EmployeeRules(Platform::Connection &connection)
    : m_connection(connection)
{
}

// Works in whole minutes and lets a shift cross midnight: 22:00 to 06:00 is 1320 to 360, so 1440 -
// 960 = 480 minutes, giving 08:00 and 8.0 hours. Seconds are dropped, and an invalid time counts
// as 00:00.
EmployeeRules::Schedule EmployeeRules::scheduleOf(const QTime &start, const QTime &end)
{
    const int from = start.isValid() ? start.hour() * 60 + start.minute() : 0;
    const int to = end.isValid() ? end.hour() * 60 + end.minute() : 0;
    // Equal times mean a full day. QTime cannot hold 24:00, so the time is 23:59 while the hours
    // are exactly 24; two invalid times end here too.
    if (from == to)
        return {QTime(23, 59), 24.0};
    const int minutes = to > from ? to - from : 24 * 60 - (from - to);
    return {QTime(minutes / 60, minutes % 60), minutes / 60.0};
}

// The wage is not rounded: 3000 over 26 days gives 115.38 and further decimals. Without a positive
// number of days there is no proposal, which also avoids dividing by zero.
std::optional<double> EmployeeRules::proposedDailyWage(double salary, int workDaysPerMonth)
{
    if (workDaysPerMonth <= 0)
        return std::nullopt;
    return salary / workDaysPerMonth;
}

int EmployeeRules::ageOn(const QDate &birth, const QDate &today)
{
    return birth.isValid() ? today.year() - birth.year() : 0;
}

qint64 EmployeeRules::numberFromText(const QString &text)
{
    return Platform::typedWholeNumber(text);
}

// The row's key is W_SerNo, while W_NUM is the number users see; own key 0 is for a row not yet
// stored.
bool EmployeeRules::numberTaken(qint64 number, qint64 ownKey) const
{
    return m_connection
        .scalar(s("SELECT 1 FROM WORKER WHERE W_NUM = :n AND W_SerNo <> :own"),
                {{s("n"), number}, {s("own"), ownKey}})
        .isValid();
}

std::optional<EmployeeRules::Service> EmployeeRules::storedService(qint64 key) const
{
    if (key <= 0)
        return std::nullopt;
    Platform::Statement row(m_connection,
                            s("SELECT W_FLAG, W_BGWRK FROM WORKER WHERE W_SerNo = :key"));
    row.bind({{s("key"), key}});
    if (!row.next())
        return std::nullopt;
    Service service;
    service.status = row.value(0).toInt();
    // Only the first ten characters are read, so a stored "2024-03-01 00:00:00" gives 2024-03-01.
    // A missing or unreadable date stays invalid, and keepServicePeriods tests for that.
    service.hireDate = QDate::fromString(row.value(1).toString().left(10), Qt::ISODate);
    return service;
}

// Tests run from the number through pay, hours and currency to the tax exemptions and stop at the
// first failure. Each refusal names a field along with its message. The row is only read, never
// changed.
std::optional<EmployeeRules::Refusal> EmployeeRules::saveRefusal(Platform::Dataset &employee) const
{
    auto value = [&employee](const char *name) { return employee.field(s(name)).value(); };
    auto number = [&employee](const char *name) { return employee.field(s(name)).asFloat(); };
    auto refuse = [](const char *message, const char *field) {
        return std::optional<Refusal>(Refusal{s(message), s(field)});
    };

    const QVariant typed = value("W_NUM");
    if (!typed.isValid() || typed.isNull() || typed.toString().trimmed().isEmpty())
        return refuse("يجب تسجيل الرقم", "W_NUM");
    const qint64 own = employee.state() == Platform::DatasetState::Insert ? 0
                                                                          : employee.currentKey();
    if (numberTaken(typed.toLongLong(), own))
        return refuse("تكرار .. الرقم مسجل", "W_NUM");
    // A stored row must keep its number. Only a new row is tested against the main accounts, so an
    // existing employee can still be saved if accounts were later opened under his number.
    if (own > 0) {
        const QVariant stored = m_connection.scalar(s("SELECT W_NUM FROM WORKER WHERE W_SerNo = :k"),
                                                    {{s("k"), own}});
        if (stored.isValid() && stored.toLongLong() != typed.toLongLong())
            return refuse("لا يمكن تغيير رقم موظف مسجل", "W_NUM");
    } else if (const auto mainAccount = mainAccountRefusal(typed.toLongLong())) {
        return Refusal{*mainAccount, s("W_NUM")};
    }

    // Only pay type 1 needs a monthly salary, but the daily wage is required for each type. For
    // monthly pay it may equal the salary and not exceed it.
    const bool monthly = employee.field(s("W_RATBTP")).asInt() == 1;
    if (monthly && number("w_salary") == 0)
        return refuse("يجب تسجيل الراتب الشهري للموظف", "w_salary");
    if (number("W_RATBDY") == 0)
        return refuse("يجب تسجيل قيمة الأجر اليومي للموظف / العامل", "W_RATBDY");
    if (monthly && number("W_RATBDY") > number("w_salary"))
        return refuse("لا يجوز أن يكون الراتب اليومي أكبر من الراتب الشهري", "W_RATBDY");
    if (isZeroTime(value("W_HRDAY")))
        return refuse("يجب تسجيل عدد ساعات العمل في اليوم ", "w_bg_hr");

    // An empty currency counts as 1, the local one, and passes. Any other code must be the one
    // taxCurrency returns.
    const QVariant currency = value("w_curcode");
    const int code = (currency.isValid() && !currency.isNull()) ? currency.toInt() : 1;
    if (code != 1 && code != taxCurrency())
        return Refusal{s("عملة الراتب يجب أن تكون العملة المحلية أو عملة ضريبة الدخل\n")
                           + taxCurrencyPlace(),
                       s("w_curcode")};

    // Without a row in WTAX2 there are no ceilings to apply. An amount is compared only when its
    // exemption is ticked, and one equal to the ceiling passes.
    Platform::Statement ceilings(m_connection, s("SELECT rent, house_buy FROM WTAX2"));
    if (ceilings.next()) {
        const double rent = ceilings.value(0).toDouble();
        const double house = ceilings.value(1).toDouble();
        const char *tooHigh = "مبلغ الإعفاء أكبر من مبلغ الإعفاء في قانون الضريبة";
        if (employee.field(s("w_rent_house")).asBool() && number("w_rent_pay") > rent)
            return refuse(tooHigh, "w_rent_pay");
        if (employee.field(s("w_buy_house")).asBool() && number("w_house_pay") > house)
            return refuse(tooHigh, "w_house_pay");
    }
    return std::nullopt;
}

// Keeps wsotpdt, one row per period of service, in step with a saved employee. A corrected hire
// date moves its period: changing 2020-01-01 to 2020-02-01 rewrites that row, and the insertion
// below then finds it and adds nothing. Without a valid hire date nothing is written, since the
// date identifies the period.
void EmployeeRules::keepServicePeriods(qint64 number, const std::optional<Service> &before,
                                       const Service &after, const QDate &today)
{
    if (!after.hireDate.isValid())
        return;
    auto hasPeriodOn = [this, number](const QDate &date) {
        return m_connection
            .scalar(s("SELECT 1 FROM wsotpdt WHERE ws_num = :n AND ws_rehiredt = :d"),
                    {{s("n"), number}, {s("d"), date}})
            .isValid();
    };

    // Going from status 2 to 1 starts a new period. Its new hire date must not overwrite the old
    // row, which records the service already ended; the insertion below adds a second row instead.
    const bool backAtWork = before && before->status == 2 && after.status == 1;
    if (before && before->hireDate.isValid() && before->hireDate != after.hireDate && !backAtWork
        && !hasPeriodOn(after.hireDate)) {
        m_connection.execute(s("UPDATE wsotpdt SET ws_rehiredt = :new "
                               "WHERE ws_num = :n AND ws_rehiredt = :old"),
                             {{s("n"), number}, {s("old"), before->hireDate},
                              {s("new"), after.hireDate}});
    }

    // True only on the change to status 2, or for an employee first saved with it, so saving a
    // stopped employee again neither adds a period nor sets a date. The insertion comes before the
    // closing update because that update needs a row to close.
    const bool becomesStopped = after.status == 2 && (!before || before->status != 2);
    if ((after.status == 1 || becomesStopped) && !hasPeriodOn(after.hireDate))
        m_connection.execute(s("INSERT INTO wsotpdt (ws_num, ws_rehiredt) VALUES (:n, :d)"),
                             {{s("n"), number}, {s("d"), after.hireDate}});
    // The null test keeps a stop date already recorded for the period.
    if (becomesStopped)
        m_connection.execute(s("UPDATE wsotpdt SET ws_sotpdt = :today "
                               "WHERE ws_num = :n AND ws_rehiredt = :d AND ws_sotpdt IS NULL"),
                             {{s("n"), number}, {s("d"), after.hireDate}, {s("today"), today}});
}

// Adds a zero balance for each leave type the employee lacks. Existing balances are left alone, so
// it can be run again, for example after a type was added.
int EmployeeRules::addMissingLeaveBalances(qint64 number)
{
    return m_connection.execute(
        s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) "
          "SELECT :n, wht_num, 0, 0 FROM whol_type WHERE NOT EXISTS "
          "(SELECT 1 FROM worker_holday WHERE wt_wnum = :n AND wt_num = whol_type.wht_num) "
          "ORDER BY wht_num"),
        {{s("n"), number}});
}

// One statement fetches the counts as thirteen columns of a single row. Tables without rows are
// left out of the message: three attendance days and one advance give two lines under the heading,
// and no rows at all give an empty string.
QString EmployeeRules::deleteRefusal(qint64 number) const
{
    QStringList counts;
    for (const Dependent &dependent : Dependents)
        counts.append(s("(SELECT COUNT(*) FROM %1 WHERE %2 = :n)")
                          .arg(s(dependent.table), s(dependent.column)));
    Platform::Statement query(m_connection, s("SELECT ") + counts.join(s(", ")));
    query.bind({{s("n"), number}});
    if (!query.next())
        return {};
    QString message;
    for (int i = 0; i < int(std::size(Dependents)); ++i) {
        const qint64 count = query.value(i).toLongLong();
        if (count > 0)
            message += QString::number(count) + s(Dependents[i].label) + QLatin1Char('\n');
    }
    return message.isEmpty() ? QString() : s("لا يمكن الحذف") + QLatin1Char('\n') + message;
}

// Leave balances and service periods are not among the Dependents, so they do not block a deletion
// and have to be removed here. WHOLDAY rows do block it, so call this only after deleteRefusal
// came back empty.
void EmployeeRules::removeDependentRows(qint64 number)
{
    const Platform::Params employee{{s("n"), number}};
    m_connection.execute(s("DELETE FROM worker_holday WHERE wt_wnum = :n"), employee);
    m_connection.execute(s("DELETE FROM WHOLDAY WHERE WH_NUM = :n"), employee);
    m_connection.execute(s("DELETE FROM wsotpdt WHERE ws_num = :n"), employee);
}

std::optional<QString> EmployeeRules::accountName(qint64 number) const
{
    const QVariant name = m_connection.scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
                                              {{s("n"), double(number)}});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

// An empty Facmast means no accounts are kept, so no employee is reported as lacking one.
bool EmployeeRules::accountMissing(qint64 number) const
{
    if (!m_connection.scalar(s("SELECT 1 FROM Facmast LIMIT 1")).isValid())
        return false;
    return !accountName(number).has_value();
}

QString EmployeeRules::accountMissingWarning(qint64 number) const
{
    QString where = s("يفتح حسابه في برنامج الدفاتر: «المحاسبة» ← «تسجيل الحسابات»، برقمه ")
        + QString::number(number);
    // The group is named only when employeesGroup finds one; the rest of the warning stands
    // without it.
    if (const std::optional<qint64> group = employeesGroup())
        where += s(" تحت ") + QString::number(*group) + s(" «")
            + accountName(*group).value_or(QString()) + s("»");
    return s("لم يسجل هذا الموظف في سجل الحسابات بعد") + QLatin1Char('\n') + where
        + s("، قبل قيود رواتبه");
}

// Takes the account that most employees' accounts stand under: with 40 under 1203 and 2 under 1101
// it is 1203, and a tie goes to the lower number. Accounts without a parent are not counted. If no
// employee has such an account, the account with the fixed name below is used.
std::optional<qint64> EmployeeRules::employeesGroup() const
{
    const QVariant usual = m_connection.scalar(
        s("SELECT f.MS_FLW FROM WORKER w JOIN Facmast f ON f.MS_NUM = w.W_NUM "
          "WHERE ifnull(f.MS_FLW, 0) > 0 GROUP BY f.MS_FLW ORDER BY count(*) DESC, f.MS_FLW "
          "LIMIT 1"));
    if (usual.isValid() && !usual.isNull())
        return qint64(usual.toDouble());
    const QVariant ready = m_connection.scalar(
        s("SELECT MS_NUM FROM Facmast WHERE MS_DESC = :name ORDER BY MS_NUM LIMIT 1"),
        {{s("name"), s("ذمم الموظفين")}});
    if (ready.isValid() && !ready.isNull())
        return qint64(ready.toDouble());
    return std::nullopt;
}

// An account is a main one as soon as another account names it in MS_FLW. The refusal explains the
// rule and, when the employees' group is known, offers up to three numbers to use instead.
std::optional<QString> EmployeeRules::mainAccountRefusal(qint64 number) const
{
    if (!m_connection.scalar(s("SELECT 1 FROM Facmast WHERE MS_FLW = :n LIMIT 1"),
                             {{s("n"), double(number)}})
             .isValid())
        return std::nullopt;
    const QChar lineBreak = QLatin1Char('\n');
    QString message = s("الرقم ") + QString::number(number) + s(" حساب رئيسي في ملف الحسابات «")
        + accountName(number).value_or(QString()) + s("» ولا يكون رقماً لموظف") + lineBreak
        + s("رقم الموظف هو رقم حسابه في ملف الحسابات، ويكون حساباً تحت حساب الموظفين الرئيسي");
    const std::optional<qint64> group = employeesGroup();
    if (!group)
        return message + lineBreak
            + s("افتح في ملف الحسابات حساباً رئيسياً للموظفين وأعط كل موظف رقم حساب تحته");
    message += s(" ") + QString::number(*group) + s(" «") + accountName(*group).value_or(QString())
        + s("»");
    // The next numbers after the group's last account that no account and no employee has.
    const QVariant last =
        m_connection.scalar(s("SELECT max(MS_NUM) FROM Facmast WHERE MS_FLW = :g"),
                            {{s("g"), double(*group)}});
    // If the group's highest account is 120345, the search starts at 120346; gaps below it are not
    // offered. A group 1203 without accounts starts at 1203 * 100 + 1 = 120301.
    qint64 candidate = (last.isValid() && !last.isNull()) ? qint64(last.toDouble()) + 1
                                                          : *group * 100 + 1;
    constexpr qint64 LargestEmployeeNumber = 999999999;
    QStringList free;
    // A number must be free both as an account and as an employee: if 120347 is taken, the offer
    // is 120346, 120348 and 120349. The upper limit ends the search even when few numbers are
    // free, and the list may then be short or empty.
    for (; free.size() < 3 && candidate <= LargestEmployeeNumber; ++candidate) {
        const bool taken =
            m_connection
                .scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :n UNION ALL "
                          "SELECT 1 FROM WORKER WHERE W_NUM = :n LIMIT 1"),
                        {{s("n"), double(candidate)}})
                .isValid();
        if (!taken)
            free.append(QString::number(candidate));
    }
    if (!free.isEmpty())
        message += lineBreak + s("أرقام جديدة متاحة: ") + free.join(s("، "));
    return message;
}

// A row whose days per month are not positive counts as no settings at all. The times may still be
// invalid, which scheduleOf reads as midnight.
std::optional<EmployeeRules::Settings> EmployeeRules::payrollSettings() const
{
    Platform::Statement row(m_connection, s("SELECT dayofmonth, dayofyear, workhr, bgnhr, endhr "
                                            "FROM ratbconst LIMIT 1"));
    if (!row.next() || row.value(0).toInt() <= 0)
        return std::nullopt;
    Settings settings;
    settings.daysPerMonth = row.value(0).toInt();
    settings.daysPerYear = row.value(1).toInt();
    settings.workTime = timeOf(row.value(2));
    settings.dayStart = timeOf(row.value(3));
    settings.dayEnd = timeOf(row.value(4));
    return settings;
}

// A missing row or a code not above 0 falls back to 1, so saveRefusal then accepts only the local
// currency.
int EmployeeRules::taxCurrency() const
{
    const QVariant code = m_connection.scalar(s("SELECT cur_code FROM WTAX2 LIMIT 1"));
    return (code.isValid() && code.toInt() > 0) ? code.toInt() : 1;
}

QString EmployeeRules::taxCurrencyPlace() const
{
    const QString name = m_connection
                             .scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                                     {{s("c"), taxCurrency()}})
                             .toString();
    return s("عملة ضريبة الدخل الآن «") + name
        + s("»، وتحدد في شؤون الموظفين ← أدوات ← خيارات عامة ← شرائح ضريبة الدخل ← "
            "«نوع عملة ضريبة الدخل»");
}

} // namespace Personnel
