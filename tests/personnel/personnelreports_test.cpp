#include "personnelfixture.h"

#include "personnel/attendancerules.h"
#include "personnel/leaverules.h"
#include "personnel/personnelreports.h"
#include "personnel/reportactions.h"
#include "platform/errors.h"
#include "platform/field.h"

#include <QSet>
#include <QTime>

using Personnel::PersonnelReports;
using Personnel::ReportActions;
using Personnel::ReportFilter;

namespace {

// Two employees who differ in every filter, a third without project or currency on file, and
// days of March 2026 for them.
class PersonnelReportsTest : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        addLeaveType(1, "غياب");
        addLeaveType(2, "سنوية");
        db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (1, 'الإدارة'), (2, 'المصنع')"));
        db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'محاسب'), (2, 'عامل')"));
        db().execute(s("DELETE FROM CurTypes"));
        db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short) "
                       "VALUES (1, 'شيكل', 'ش'), (2, 'دولار', '$')"));
        addEmployee(1, "أحمد");
        addEmployee(2, "سعيد", 2);
        addEmployee(3, "خالد");
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1, W_JOB = 1, W_Certif = 1, W_Special = 1, "
                       "W_SOC = 'متزوج/ة', W_INTAX = 1, W_RATBTP = 1, w_curcode = 1, "
                       "w_bg_hr = '08:00:00', w_up_hr = '16:00:00' WHERE W_NUM = 1"));
        db().execute(s("UPDATE WORKER SET W_WRKPL = 2, W_JOB = 2, W_Certif = 2, W_Special = 2, "
                       "W_SOC = 'أعزب', W_INTAX = 0, W_RATBTP = 2, w_curcode = 2, "
                       "w_bg_hr = '09:00:00', w_up_hr = '17:00:00' WHERE W_NUM = 2"));
        db().execute(s("UPDATE WORKER SET W_WRKPL = 9, W_JOB = 9, w_curcode = 9, W_RATBTP = 1, "
                       "w_bg_hr = '08:00:00', w_up_hr = '16:00:00' WHERE W_NUM = 3"));
    }

    // A stored day, written directly: times as "HH:mm:ss".
    qint64 addDay(qint64 number, const QDate &date, const char *start, const char *end,
                  const char *worked, int project, double total = 100)
    {
        db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, "
                       "WD_OVTMHR, WD_ABSHR, WD_HrMinPerDay, WD_WRKPL, WD_BASAM, WD_TOTAM) "
                       "VALUES (:n, :d, :b, :e, :w, '00:00:00', '00:00:00', '08:00:00', :p, "
                       ":t, :t)"),
                     {{s("n"), number}, {s("d"), date},
                      {s("b"), start ? QVariant(s(start)) : QVariant()},
                      {s("e"), end ? QVariant(s(end)) : QVariant()},
                      {s("w"), s(worked)}, {s("p"), project}, {s("t"), total}});
        return db().lastInsertId();
    }

    qint64 addLeave(qint64 number, const QDate &first, const QDate &last, int type = 1)
    {
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                       "VALUES (:n, :t, :f, :l, :d)"),
                     {{s("n"), number}, {s("t"), type}, {s("f"), first}, {s("l"), last},
                      {s("d"), first.daysTo(last) + 1}});
        return db().lastInsertId();
    }

    // The values of `column` over the rows of a report query.
    QStringList column(const PersonnelReports::Query &query, const char *name)
    {
        Platform::Dataset rows(&db());
        query.applyTo(rows);
        PersonnelReports::prepare(rows);
        rows.open();
        QStringList values;
        for (rows.first(); !rows.eof(); rows.next()) {
            const Platform::Field &field = rows.field(s(name));
            values.append(field.value().typeId() == QMetaType::QDate
                              ? field.asDate().toString(Qt::ISODate)
                              : field.asString());
        }
        return values;
    }

    // The rows of a report query, and what its count text says they are.
    std::pair<int, int> rowsAndCount(const PersonnelReports::Query &query)
    {
        Platform::Dataset rows(&db());
        query.applyTo(rows);
        rows.open();
        return {rows.recordCount(), db().scalar(query.countSql(), query.params).toInt()};
    }

    QString first(const PersonnelReports::Query &query, const char *name)
    {
        const QStringList values = column(query, name);
        return values.isEmpty() ? QString() : values.first();
    }

    static QDate march(int day) { return QDate(2026, 3, day); }
};

} // namespace

TEST_F(PersonnelReportsTest, EachAttendanceFilterOnAndOff)
{
    addDay(1, march(2), "08:00:00", "16:00:00", "08:00:00", 1);
    addDay(2, march(3), "09:00:00", "17:00:00", "08:00:00", 2);
    addDay(1, march(4), "08:00:00", "16:00:00", "08:00:00", 2);   // worked elsewhere that day
    struct Case
    {
        const char *name;
        std::function<void(ReportFilter &)> set;
        QStringList numbers;   // WD_NUM of the listed days, by date
    };
    const Case cases[] = {
        {"all off", [](ReportFilter &) {}, {s("1"), s("2"), s("1")}},
        {"employee", [](ReportFilter &f) { f.worker = 2; }, {s("2")}},
        {"the day's own project", [](ReportFilter &f) { f.project = 2; }, {s("2"), s("1")}},
        {"salary type", [](ReportFilter &f) { f.salaryType = 2; }, {s("2")}},
        {"currency", [](ReportFilter &f) { f.currency = 1; }, {s("1"), s("1")}},
        {"period, both ends", [](ReportFilter &f) { f.period = {march(3), march(4)}; },
         {s("2"), s("1")}},
        {"taxed only", [](ReportFilter &f) { f.taxed = true; }, {s("1"), s("1")}},
        {"not taxed only", [](ReportFilter &f) { f.taxed = false; }, {s("2")}},
        {"at work only", [](ReportFilter &f) { f.status = 1; }, {s("1"), s("1")}},
        {"stopped only", [](ReportFilter &f) { f.status = 2; }, {s("2")}},
        {"marital text", [](ReportFilter &f) { f.marital = s("متزوج/ة"); }, {s("1"), s("1")}},
        {"job", [](ReportFilter &f) { f.job = 2; }, {s("2")}},
        {"qualification", [](ReportFilter &f) { f.certificate = 1; }, {s("1"), s("1")}},
        {"speciality", [](ReportFilter &f) { f.speciality = 2; }, {s("2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportFilter filter;
        c.set(filter);
        EXPECT_EQ(column(PersonnelReports::attendanceDays(filter, true), "WD_NUM"), c.numbers);
        EXPECT_EQ(first(PersonnelReports::attendanceTotals(filter, true), "Cntr").toInt(),
                  c.numbers.size());
        // Each list counts the very rows it lists, a line per employee (the few lines by
        // department and currency are read uncounted).
        for (const PersonnelReports::Query &list :
             {PersonnelReports::attendanceDays(filter, true),
              PersonnelReports::attendanceByEmployee(filter),
              PersonnelReports::attendanceHours(filter)}) {
            const auto [rows, counted] = rowsAndCount(list);
            EXPECT_EQ(counted, rows) << qPrintable(list.sql);
        }
        EXPECT_EQ(rowsAndCount(PersonnelReports::attendanceByEmployee(filter)).first,
                  QSet<QString>(c.numbers.begin(), c.numbers.end()).size());
    }
    // By department, a line for each department and salary currency, with their names.
    const PersonnelReports::Query places = PersonnelReports::attendanceByPlace({});
    EXPECT_EQ(column(places, "code"), (QStringList{s("1"), s("2"), s("2")}));
    EXPECT_EQ(column(places, "desc11"), (QStringList{s("الإدارة"), s("المصنع"), s("المصنع")}));
    EXPECT_EQ(column(places, "Cur_Short"), (QStringList{s("ش"), s("ش"), s("$")}));
    EXPECT_EQ(column(places, "Cntr"), (QStringList{s("1"), s("1"), s("1")}));
}

TEST_F(PersonnelReportsTest, SigningFilter)
{
    addDay(1, march(2), "08:00:00", "16:00:00", "08:00:00", 1);   // both signed
    addDay(1, march(3), "00:00:00", "00:00:00", "00:00:00", 1);   // absent
    addDay(1, march(4), "08:00:00", nullptr, "00:00:00", 1);      // start only
    addDay(1, march(5), nullptr, "16:00:00", "00:00:00", 1);      // end only
    using Signing = ReportFilter::Signing;
    const struct { Signing signing; QStringList dates; } cases[] = {
        {Signing::Any, {s("2"), s("3"), s("4"), s("5")}},
        {Signing::AbsenceOnly, {s("3"), s("4"), s("5")}},
        {Signing::StartAndEnd, {s("2")}},
        {Signing::StartOnly, {s("4")}},
        {Signing::EndOnly, {s("5")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.signing));
        ReportFilter filter;
        filter.signing = c.signing;
        QStringList days;
        for (const QString &date : column(PersonnelReports::attendanceHours(filter), "WD_DATE"))
            days.append(QString::number(QDate::fromString(date, Qt::ISODate).day()));
        EXPECT_EQ(days, c.dates);
    }
}

TEST_F(PersonnelReportsTest, TimeTotalsPastADayAndDaysOutsideTheKnownProjects)
{
    // 25:30 over four days of a known project, 04:45 on a day of a project the file lacks and
    // 02:00 on a day of no project.
    addDay(1, march(2), "08:00:00", "16:00:00", "08:00:00", 1);
    addDay(1, march(3), "08:00:00", "16:00:00", "08:00:00", 1);
    addDay(1, march(4), "08:00:00", "16:00:00", "08:00:00", 1);
    addDay(1, march(5), "08:00:00", "09:30:00", "01:30:00", 1);
    addDay(1, march(6), "08:00:00", "12:45:00", "04:45:00", 7);
    const qint64 noProject = addDay(1, march(7), "08:00:00", "10:00:00", "02:00:00", 0, 40);
    db().execute(s("UPDATE WDAWAM SET WD_WRKPL = NULL WHERE WD_SerNo = :k"),
                 {{s("k"), noProject}});
    ReportFilter filter;
    // The totals line counts what the detail and the hourly detail list, whatever the day's
    // project: 32:15:00 over six days, 540 in all.
    EXPECT_EQ(column(PersonnelReports::attendanceDays(filter, true), "WD_NUM").size(), 6);
    EXPECT_EQ(column(PersonnelReports::attendanceHours(filter), "WD_NUM").size(), 6);
    EXPECT_EQ(first(PersonnelReports::attendanceTotals(filter, true), "TotalTime"), s("32:15:00"));
    EXPECT_EQ(first(PersonnelReports::attendanceTotals(filter, true), "Cntr"), s("6"));
    double money = 0;
    for (const QString &total : column(PersonnelReports::attendanceMoney(filter, true), "TotAm"))
        money += total.toDouble();
    EXPECT_DOUBLE_EQ(money, 540);
    // The employee totals count every day of the employee.
    EXPECT_EQ(column(PersonnelReports::attendanceByEmployee(filter), "TotalTime"),
              QStringList{s("32:15:00")});
    // The project totals list the known project only, and their totals line counts just that.
    EXPECT_EQ(column(PersonnelReports::attendanceByPlace(filter), "TotalTime"),
              QStringList{s("25:30:00")});
    EXPECT_EQ(first(PersonnelReports::attendanceTotals(filter, false, true), "TotalTime"),
              s("25:30:00"));
    EXPECT_EQ(column(PersonnelReports::attendanceMoney(filter, false, true), "TotAm"),
              QStringList{s("400")});
}

TEST_F(PersonnelReportsTest, HourlyDetailIsOrderedOnlyByItsOwnColumns)
{
    addDay(2, march(2), "09:00:00", "17:00:00", "08:00:00", 1);
    addDay(1, march(3), "08:00:00", "16:00:00", "08:00:00", 1);
    ReportFilter filter;
    EXPECT_EQ(column(PersonnelReports::attendanceHours(filter, s("W_NAME")), "WD_NUM"),
              (QStringList{s("1"), s("2")}));
    EXPECT_EQ(column(PersonnelReports::attendanceHours(filter, s("WD_NUM"), true), "WD_NUM"),
              (QStringList{s("2"), s("1")}));
    // A column of another grid, a calculated one or text that is no column: date order.
    for (const char *other : {"Bl_num", "DayName", "WD_DATE; DROP TABLE WDAWAM"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(column(PersonnelReports::attendanceHours(filter, s(other)), "WD_NUM"),
                  (QStringList{s("2"), s("1")}));
    }
}

TEST_F(PersonnelReportsTest, LeaveDeleteTakesExactlyTheListedRows)
{
    addLeave(1, march(2), march(3));
    addLeave(2, march(2), march(2));          // stopped employee
    addLeave(1, march(20), march(21), 2);
    addLeave(3, march(5), march(5));           // job not on file
    ReportFilter filter;
    filter.status = 1;
    filter.job = 1;
    const QStringList listed = column(PersonnelReports::leaveDetail(filter), "WH_SerNo");
    ASSERT_EQ(listed.size(), 2);
    ReportActions actions(*workers);
    EXPECT_EQ(actions.deleteListedLeave(filter), 2);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), 2);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = 1")), 0);
    // Days used follow what is left.
    EXPECT_EQ(count(s("SELECT COALESCE(SUM(wt_rem), 0) FROM worker_holday WHERE wt_wnum = 1")), 0);
}

TEST_F(PersonnelReportsTest, LeaveTotalsLeaveOutRowsWithoutTheirCodes)
{
    addLeave(1, march(2), march(3));
    addLeave(3, march(5), march(5));   // work place and job not on file
    ReportFilter filter;
    EXPECT_EQ(column(PersonnelReports::leaveDetail(filter), "WH_NUM").size(), 2);
    EXPECT_EQ(first(PersonnelReports::leaveTotal(filter), "SDays"), s("2"));
    EXPECT_EQ(column(PersonnelReports::leaveByEmployee(filter), "WH_NUM"), QStringList{s("1")});
    filter.leaveType = 2;
    EXPECT_TRUE(column(PersonnelReports::leaveByType(filter), "wht_num").isEmpty());
}

TEST_F(PersonnelReportsTest, BulkAttendanceDeleteEqualsTheList)
{
    addDay(1, march(2), "00:00:00", "00:00:00", "00:00:00", 1);
    addDay(1, march(3), "08:00:00", "16:00:00", "08:00:00", 1);
    addDay(2, march(2), "00:00:00", "00:00:00", "00:00:00", 2);
    addLeave(1, march(2), march(2));            // absence leave of a listed day
    addLeave(2, march(2), march(2));            // of a day not listed
    addLeave(1, march(10), march(10));          // of no day at all
    ReportFilter filter;
    filter.signing = ReportFilter::Signing::AbsenceOnly;
    filter.worker = 1;
    ASSERT_EQ(column(PersonnelReports::attendanceHours(filter), "WD_SerNo").size(), 1);
    ReportActions actions(*workers);
    const auto deleted = actions.deleteListedAttendance(filter);
    EXPECT_EQ(deleted.days, 1);
    EXPECT_EQ(deleted.leaves, 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 2);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), 2);
    // Only administrators.
    logInAsClerk(QStringList{s("Dawam"), s("DawmRep2")});
    EXPECT_THROW(actions.deleteListedAttendance(ReportFilter{}), Platform::RuleError);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 2);
}

TEST_F(PersonnelReportsTest, TimeKeysFillFromTheCard)
{
    const qint64 startOnly = addDay(1, march(2), "08:10:00", nullptr, "00:00:00", 1);
    const qint64 oneDay = addDay(1, march(3), "00:00:00", "00:00:00", "00:00:00", 1);
    const qint64 longer = addDay(1, march(4), "00:00:00", "00:00:00", "00:00:00", 1);
    addLeave(1, march(3), march(3));
    addLeave(1, march(4), march(13));
    ReportActions actions(*workers);
    using Key = ReportActions::TimeKey;
    using Page = ReportActions::Page;
    // Space with a start: only the end is filled; the rule computes the hours.
    EXPECT_TRUE(actions.fillTimes(startOnly, Key::Space, Page::HourlyDetail).written);
    EXPECT_EQ(db().scalar(s("SELECT WD_BGTMH FROM WDAWAM WHERE WD_SerNo = :k"),
                          {{s("k"), startOnly}}).toString(), s("08:10:00"));
    EXPECT_EQ(db().scalar(s("SELECT WD_UPTMH FROM WDAWAM WHERE WD_SerNo = :k"),
                          {{s("k"), startOnly}}).toString(), s("16:00:00"));
    // F2 overwrites the start.
    actions.fillTimes(startOnly, Key::Start, Page::HourlyDetail);
    EXPECT_EQ(db().scalar(s("SELECT WD_BGTMH FROM WDAWAM WHERE WD_SerNo = :k"),
                          {{s("k"), startOnly}}).toString(), s("08:00:00"));
    // A day under its one-day leave loses the leave.
    const auto outcome = actions.fillTimes(oneDay, Key::Space, Page::HourlyDetail);
    EXPECT_TRUE(outcome.leaveRemoved);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_BGDT = :d"), {{s("d"), march(3)}}), 0);
    EXPECT_NE(db().scalar(s("SELECT WD_DWMHR FROM WDAWAM WHERE WD_SerNo = :k"),
                          {{s("k"), oneDay}}).toString(), s("00:00:00"));
    // Under a ten-day leave starting there: the leave stays, the day is not filled, the user
    // is told.
    try {
        actions.fillTimes(longer, Key::Space, Page::HourlyDetail);
        ADD_FAILURE() << "a day inside a longer leave was filled";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), ReportActions::longerLeaveMessage());
    }
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_DAYS = 10")), 1);
    EXPECT_EQ(db().scalar(s("SELECT WD_BGTMH FROM WDAWAM WHERE WD_SerNo = :k"),
                          {{s("k"), longer}}).toString(), s("00:00:00"));
    // Without the page's right nothing is written.
    logInAsClerk(QStringList{s("Dawam")});
    EXPECT_THROW(actions.fillTimes(startOnly, Key::End, Page::Review), Platform::RuleError);
}

TEST_F(PersonnelReportsTest, AbsenceRecording)
{
    db().execute(s("UPDATE ratbconst SET WeekEnd1 = 6, WeekEnd2 = 7"));   // Friday, Saturday
    if (count(s("SELECT COUNT(*) FROM ratbconst")) == 0)
        db().execute(s("INSERT INTO ratbconst (WeekEnd1, WeekEnd2) VALUES (6, 7)"));
    db().execute(s("UPDATE WORKER SET W_BGWRK = :d WHERE W_NUM = 3"), {{s("d"), march(4)}});
    addDay(1, march(2), "08:00:00", "16:00:00", "08:00:00", 1);   // Monday, worked
    addLeave(1, march(3), march(4), 2);                            // Tuesday and Wednesday
    ReportFilter filter;
    filter.period = ReportFilter::Period{march(1), march(7)};     // Sunday to Saturday
    ReportActions actions(*workers);
    // Employee 1: Sunday and Thursday; employee 3 (hired Wednesday): Wednesday and Thursday;
    // employee 2 is stopped; Friday and Saturday are days off.
    EXPECT_EQ(actions.recordAbsences(filter), 4);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_HolNum = 1 AND WD_DWMHR = '00:00:00'")),
              4);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_TYPE = 1 AND WH_NOTE = :note"),
                    {{s("note"), ReportActions::absenceNote()}}),
              4);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = 3 AND WD_DATE < :d"),
                    {{s("d"), march(4)}}),
              0);
    // Twice: nothing more.
    EXPECT_EQ(actions.recordAbsences(filter), 0);
    // No period: refused.
    EXPECT_THROW(actions.recordAbsences(ReportFilter{}), Platform::RuleError);
}

// Absence recording writes, over a period across two months of different lengths, exactly
// what posting each of its days through a dataset with the attendance-day rule writes, with the
// one-day leave of each and the days used rebuilt: every column of every row (days, leaves,
// balances). Employees paid monthly in local currency (second currency the income-tax dollar,
// priced on some days only), daily in dollars, and monthly in an unknown currency hired in the
// period; a worked day, a leave and days off are skipped.
TEST_F(PersonnelReportsTest, AbsenceRecordingWritesWhatPostedDaysWrite)
{
    db().execute(s("UPDATE ratbconst SET WeekEnd1 = 6, WeekEnd2 = 7"));
    if (count(s("SELECT COUNT(*) FROM ratbconst")) == 0)
        db().execute(s("INSERT INTO ratbconst (WeekEnd1, WeekEnd2) VALUES (6, 7)"));
    db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
    db().execute(s("UPDATE WORKER SET W_FLAG = 1, w_salary = 3100, W_RATBDY = 80, "
                   "W_HRDAY2 = 8, W_OvTimeCalc = 1.5"));
    db().execute(s("UPDATE WORKER SET W_BGWRK = '2026-02-26' WHERE W_NUM = 3"));
    for (const QDate &day : {QDate(2026, 2, 24), QDate(2026, 3, 3), QDate(2026, 3, 4)})
        db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                       "VALUES (2, :d, '12:00:00', :p)"),
                     {{s("d"), day}, {s("p"), day.day() == 3 ? 3.7 : 3.65}});
    addDay(1, march(2), "08:00:00", "16:00:00", "08:00:00", 1);
    addLeave(2, QDate(2026, 2, 25), QDate(2026, 2, 26), 2);
    ReportFilter filter;
    filter.period = ReportFilter::Period{QDate(2026, 2, 22), march(6)};

    // Every row of the three tables written to, every column but the key, with SQLite's type.
    auto rows = [this](const char *table, const char *key) {
        QStringList all;
        Platform::Statement read(db(), s("SELECT * FROM %1 ORDER BY %2").arg(s(table), s(key)));
        while (read.next()) {
            QString row;
            for (int column = 0; column < read.columnCount(); ++column)
                if (read.columnName(column) != s(key))
                    row += read.columnName(column) + QLatin1Char('=')
                        + QString::number(read.value(column).typeId()) + QLatin1Char(':')
                        + read.value(column).toString() + QLatin1Char(' ');
            all.append(row);
        }
        return all;
    };
    auto snapshot = [&rows]() {
        return rows("WDAWAM", "WD_SerNo") + rows("WHOLDAY", "WH_SerNo")
            + rows("worker_holday", "SerNo");
    };

    QStringList recorded;
    QList<std::pair<qint64, QDate>> days;
    {
        Platform::TransactionGuard undone(db());
        EXPECT_EQ(ReportActions(*workers).recordAbsences(filter), 23);
        recorded = snapshot();
        Platform::Statement written(db(), s("SELECT WD_NUM, WD_DATE FROM WDAWAM "
                                            "WHERE WD_USER IS NOT NULL ORDER BY WD_SerNo"));
        while (written.next())
            days.append({written.value(0).toLongLong(),
                         Platform::Field::convert(written.value(1),
                                                  Platform::FieldType::DateTime).toDate()});
    }   // rolled back

    const int user = dm1f->CurUserCode.toInt();
    Platform::TransactionGuard transaction(db());
    Platform::Dataset posted(&db());
    posted.setTableName(s("WDAWAM"));
    posted.setFilter(s("WD_SerNo = 0"));
    posted.beforePost = [this, user](Platform::Dataset &d) {
        Personnel::AttendanceRules(db()).applyRule(d, Personnel::AttendanceRules::Measure::Day);
        d.field(s("WD_USER")).setValue(user);
    };
    posted.open();
    QList<qint64> employees;
    for (const auto &[number, date] : days) {
        posted.append();
        posted.field(s("WD_NUM")).setValue(number);
        posted.field(s("WD_DATE")).setValue(date);
        posted.field(s("WD_WRKPL")).setValue(
            db().scalar(s("SELECT W_WRKPL FROM WORKER WHERE W_NUM = :n"), {{s("n"), number}}));
        for (const char *time : {"WD_BGTMH", "WD_UPTMH", "WD_DWMHR", "WD_RESTHR"})
            posted.field(s(time)).setValue(QTime(0, 0));
        posted.field(s("WD_AllDayOvTm")).setValue(false);
        posted.field(s("WD_HolNum")).setValue(1);
        posted.post();
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS, WH_NOTE, "
                       "USER_NO) VALUES (:n, 1, :d, :d, 1, :note, :u)"),
                     {{s("n"), number}, {s("d"), date}, {s("note"), ReportActions::absenceNote()},
                      {s("u"), user}});
        if (!employees.contains(number))
            employees.append(number);
    }
    for (const qint64 number : employees)
        Personnel::LeaveRules(db()).CalcWorkerHolidays(number);
    EXPECT_EQ(snapshot(), recorded);
}

TEST_F(PersonnelReportsTest, LateReports)
{
    addDay(1, march(2), "08:03:00", "16:00:00", "07:57:00", 1);
    addDay(1, march(3), "08:05:59", "15:50:00", "07:44:00", 1);
    addDay(2, march(3), "09:00:00", "17:00:00", "08:00:00", 1);
    using Lateness = PersonnelReports::Lateness;
    ReportFilter filter;
    PersonnelReports::LateOptions late;
    late.graceMinutes = 5;
    late.excuseGrace = false;
    EXPECT_EQ(column(PersonnelReports::lateDays(filter, late), "LMinutes"),
              (QStringList{s("3"), s("5")}));
    late.excuseGrace = true;   // 3 minutes and 5 minutes are within a grace of 5
    EXPECT_TRUE(column(PersonnelReports::lateDays(filter, late), "LMinutes").isEmpty());
    late.graceMinutes = 4;
    EXPECT_EQ(column(PersonnelReports::lateDays(filter, late), "LMinutes"), QStringList{s("5")});
    EXPECT_EQ(first(PersonnelReports::lateTotals(filter, late), "LMinutes"), s("5"));
    // Early leaving: 10 minutes.
    late = {};
    late.variant = Lateness::EarlyLeave;
    late.excuseGrace = false;
    EXPECT_EQ(column(PersonnelReports::lateDays(filter, late), "BMinutes"), QStringList{s("10")});
    // Worked time below the required time, totals over the listed rows only.
    late.variant = Lateness::ShortDay;
    EXPECT_EQ(column(PersonnelReports::lateDays(filter, late), "WD_DATE").size(), 2);
    EXPECT_EQ(first(PersonnelReports::lateTotals(filter, late), "Cntr"), s("2"));
    // A list counted by its totals line counts its very rows, whatever the options (an early
    // leave is listed with an end of 00:00, which its totals leave out).
    addDay(3, march(4), "08:30:00", "00:00:00", "00:00:00", 1);
    for (const Lateness variant : {Lateness::LateStart, Lateness::EarlyLeave, Lateness::ShortDay})
        for (const bool signedOnly : {false, true})
            for (const bool excuseGrace : {false, true}) {
                SCOPED_TRACE(int(variant) * 100 + signedOnly * 10 + excuseGrace);
                late = {};
                late.variant = variant;
                late.signedOnly = signedOnly;
                late.excuseGrace = excuseGrace;
                late.graceMinutes = 4;
                Platform::Dataset totals(&db());
                PersonnelReports::lateTotals(filter, late).applyTo(totals);
                totals.open();
                const auto [rows, counted] = rowsAndCount(
                    PersonnelReports::countedBy(PersonnelReports::lateDays(filter, late), totals));
                EXPECT_EQ(counted, rows);
            }
    // A scheduled start chosen.
    filter.scheduleStart = QTime(9, 0);
    late.variant = Lateness::LateStart;
    late.excuseGrace = false;
    EXPECT_TRUE(column(PersonnelReports::lateDays(filter, late), "W_NUM").isEmpty());
}

TEST(PersonnelReportTexts, HoursAndMinutes)
{
    EXPECT_EQ(PersonnelReports::hoursText(25 * 3600 + 30 * 60), QStringLiteral("25:30:00"));
    EXPECT_EQ(PersonnelReports::hoursText(0), QStringLiteral("0:00:00"));
    EXPECT_EQ(PersonnelReports::minutesText(125), QStringLiteral("2:5"));
    EXPECT_EQ(PersonnelReports::weekdayNumber(QDate(2026, 3, 1)), 1);   // a Sunday
    EXPECT_EQ(PersonnelReports::weekdayNumber(QDate(2026, 3, 7)), 7);   // a Saturday
}

TEST_F(PersonnelReportsTest, LastMonthOfTheSalaryPages)
{
    EXPECT_FALSE(PersonnelReports::lastSalaryPeriod(db()).has_value());
    // Only weekly salary rows: both ends on the latest weekly calculation date.
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_MON, WR_YEAR, WR_Class, WR_UpDate) VALUES "
                   "(1, 3, 2026, 1, '2026-03-14'), (2, 3, 2026, 1, '2026-03-21')"));
    auto period = PersonnelReports::lastSalaryPeriod(db());
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(period->first, march(21));
    EXPECT_EQ(period->last, march(21));
    // With a monthly row: from its month's first day to the weekly date.
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_MON, WR_YEAR, WR_Class) VALUES (3, 2, 2026, 0)"));
    period = PersonnelReports::lastSalaryPeriod(db());
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(period->first, QDate(2026, 2, 1));
    EXPECT_EQ(period->last, march(21));
}

TEST_F(PersonnelReportsTest, FebruaryOfACommonYearHasTwentyEightDays)
{
    if (count(s("SELECT COUNT(*) FROM ratbconst")) == 0)
        db().execute(s("INSERT INTO ratbconst (WeekEnd1) VALUES (NULL)"));
    db().execute(s("UPDATE ratbconst SET WeekEnd1 = 6, WeekEnd2 = 7"));
    addDay(1, QDate(2026, 2, 10), "08:00:00", "16:00:00", "08:00:00", 1);
    addDay(1, QDate(2026, 2, 11), "00:00:00", "00:00:00", "00:00:00", 1);
    addDay(1, QDate(2026, 2, 13), "00:00:00", "00:00:00", "00:00:00", 1);   // a Friday
    db().execute(s("UPDATE WDAWAM SET WD_HolNum = 1 WHERE WD_DATE = '2026-02-11'"));
    db().execute(s("UPDATE whol_type SET wht_Code = 'غ' WHERE wht_num = 1"));
    ReportFilter filter;
    filter.period = ReportFilter::Period{QDate(2026, 2, 1), QDate(2026, 2, 28)};
    EXPECT_EQ(PersonnelReports::buildMonthSheet(db(), filter, s("7")), 1);
    const QString table = s("\"") + PersonnelReports::monthSheetTable(s("7")) + s("\"");
    Platform::Statement line(db(), s("SELECT D10, D11, D13, D06, D09, D29 FROM ") + table);
    line.bind({});
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.value(0).toString(), s("+"));
    EXPECT_EQ(line.value(1).toString(), s("غ"));   // the absence day's leave code
    EXPECT_EQ(line.value(2).toString(), s("ع"));   // a day off with a row and no times
    EXPECT_EQ(line.value(3).toString(), s("F"));   // a day off without a row
    EXPECT_TRUE(line.value(4).isNull());           // a working day without a row
    EXPECT_TRUE(line.value(5).isNull());           // no 29th
}
