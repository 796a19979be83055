/*
 * Checks the storing, editing, deleting and recounting of employee leaves through LeaveEntry,
 * LeaveRules and the leave type dataset. Three tables have to agree after each step: WHOLDAY with
 * the leaves, worker_holday with the days used per employee and type, and WDAWAM with the
 * attendance days. A test prepares rows by plain SQL, which bypasses LeaveEntry, and then acts
 * through save(), which turns a refusal into its message. Results are mostly read back by SQL, so
 * the stored rows are compared rather than a dataset's pending ones.
 */
#include "personnelfixture.h"

#include "personnel/leaveentry.h"
#include "personnel/leaverules.h"
#include "platform/errors.h"

#include <QTime>

using Personnel::LeaveEntry;
using Personnel::LeaveRules;

namespace {

QDate jan(int day)
{
    return QDate(2024, 1, day);
}

} // namespace

class LeaveTest : public PersonnelTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the employees and types are inserted before the
        // datasets open, so the opened rows include them.
        PersonnelTest::SetUp();
        addEmployee(1, "أحمد");
        addEmployee(2, "سالم");
        addLeaveType(1, "سنوية");
        addLeaveType(3, "مرضية");
        workers->TWORKER.open();
        workers->Twhol_type.open();
        workers->TWHOLDAY.open();
    }

    void addStoredLeave(qint64 number, const QDate &from, const QDate &to, int type = 1)
    {
        // Both ends count, hence the + 1: the 10th to the 15th is 5 days apart and stored as 6.
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                       "VALUES (:n, :t, :f, :u, :d)"),
                     {{s("n"), number}, {s("t"), type}, {s("f"), from}, {s("u"), to},
                      {s("d"), from.daysTo(to) + 1}});
    }

    // Equal times, 00:00 to 00:00 in these tests, make a day without work; 08:00 to 16:00 makes a
    // worked one.
    void addDay(qint64 number, const QDate &date, const QTime &start, const QTime &end)
    {
        db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH) "
                       "VALUES (:n, :d, :b, :e)"),
                     {{s("n"), number}, {s("d"), date}, {s("b"), start}, {s("e"), end}});
    }

    // Saves a new leave (or, with `serial`, that leave changed) through the entry; answers the
    // refusal's message, empty when saved.
    QString save(qint64 number, const QDate &from, const QDate &to, int type = 1,
                 bool intoAttendance = false, qint64 serial = 0)
    {
        Platform::Dataset &leave = workers->TWHOLDAY;
        // Tests insert and delete leaves by SQL behind the dataset, so it is read again before a
        // row is located or appended.
        leave.requery();
        if (serial) {
            EXPECT_TRUE(leave.locate(s("WH_SerNo"), serial));
            leave.edit();
        } else {
            leave.append();
        }
        leave.field(s("WH_NUM")).setValue(number);
        leave.field(s("WH_TYPE")).setValue(type);
        leave.field(s("WH_BGDT")).setValue(from);
        leave.field(s("WH_UPDT")).setValue(to);
        try {
            // saveLeave() takes the leave from the dataset's pending row, so the fields must be
            // set before the call. An exception other than RuleError passes through and fails the
            // test.
            LeaveEntry(*workers).saveLeave(intoAttendance);
            return {};
        } catch (const Platform::RuleError &error) {
            // Drops the refused row, so that the next save() does not start on a dataset still
            // being edited.
            leave.cancel();
            return error.userMessage();
        }
    }

    qint64 lastLeave()
    {
        return db().scalar(s("SELECT MAX(WH_SerNo) FROM WHOLDAY")).toLongLong();
    }

    int used(qint64 number, int type)
    {
        // wt_rem holds the days used, not those left: the tests get the remainder as wt_count -
        // wt_rem.
        return count(s("SELECT wt_rem FROM worker_holday WHERE wt_wnum = :n AND wt_num = :t"),
                     {{s("n"), number}, {s("t"), type}});
    }

    // The attendance days of the employee as "day:start-end:type".
    QStringList days(qint64 number)
    {
        QStringList shown;
        Platform::Statement rows(db(), s("SELECT WD_DATE, WD_BGTMH, WD_UPTMH, WD_HolNum FROM WDAWAM "
                                         "WHERE WD_NUM = :n ORDER BY WD_DATE"));
        rows.bind({{s("n"), number}});
        // The day is cut out of the date text: 2024-01-02 gives "02", and with 00:00:00 twice and
        // type 3 the entry reads "02:00:00-00:00:3".
        while (rows.next())
            shown.append(rows.value(0).toString().left(10).mid(8) + s(":")
                         + rows.value(1).toString().left(5) + s("-")
                         + rows.value(2).toString().left(5) + s(":") + rows.value(3).toString());
        return shown;
    }
};

TEST_F(LeaveTest, DaysCountBothEnds)
{
    // 2024 is a leap year, so 27 February to 1 March covers the 27th, 28th, 29th and 1st: 4 days.
    const struct { QDate from, to; int days; } cases[] = {
        {jan(1), jan(1), 1}, {jan(1), jan(31), 31}, {QDate(2024, 2, 27), QDate(2024, 3, 1), 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.from.toString() + s(" ") + c.to.toString()));
        // Without this the second period would overlap the first. It also shows that the days used
        // are recounted from the stored leaves: after 1 day and then 31, the expected figure is
        // 31, not 32.
        db().execute(s("DELETE FROM WHOLDAY"));
        ASSERT_EQ(save(1, c.from, c.to), QString());
        EXPECT_EQ(count(s("SELECT WH_DAYS FROM WHOLDAY")), c.days);
        EXPECT_EQ(used(1, 1), c.days);
    }
}

// Another leave of the employee from the 10th to the 15th; the other employee's leaves never
// count.
TEST_F(LeaveTest, PeriodRefusals)
{
    addStoredLeave(1, jan(10), jan(15));
    // This leave covers the whole month, so an overlap check that ignored the employee number
    // would refuse the allowed cases too.
    addStoredLeave(2, jan(1), jan(31));
    const struct { const char *name; QDate from, to; QString refusal; } cases[] = {
        {"starts on its last day", jan(15), jan(18), LeaveRules::overlapMessage()},
        {"starts the day after", jan(16), jan(18), QString()},
        {"ends the day before", jan(5), jan(9), QString()},
        {"inside", jan(11), jan(12), LeaveRules::overlapMessage()},
        {"containing", jan(5), jan(20), LeaveRules::overlapMessage()},
        {"last before first", jan(25), jan(24), LeaveRules::reversedPeriodMessage()},
        {"no last day", jan(25), QDate(), LeaveRules::emptyPeriodMessage()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The two prepared leaves have serials 1 and 2, so this removes just what the previous
        // case saved. A case then ends with 3 rows when saved and 2 when refused.
        db().execute(s("DELETE FROM WHOLDAY WHERE WH_SerNo > 2"));
        EXPECT_EQ(save(1, c.from, c.to), c.refusal);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), c.refusal.isEmpty() ? 3 : 2);
    }
    // An unknown employee.
    EXPECT_EQ(save(9, jan(1), jan(2)), s("رقم الموظف غير مسجل"));
}

TEST_F(LeaveTest, EditedLeaveIsCheckedWithoutItself)
{
    addStoredLeave(1, jan(10), jan(15));
    ASSERT_EQ(save(1, jan(20), jan(22)), QString());
    const qint64 serial = lastLeave();
    // Moved within its own days: not an overlap with itself.
    EXPECT_EQ(save(1, jan(21), jan(25), 1, false, serial), QString());
    // Moved into the other leave: refused, stored as it was.
    EXPECT_EQ(save(1, jan(14), jan(25), 1, false, serial), LeaveRules::overlapMessage());
    // The 21st to the 25th is 5 days; had the refused change been stored, the 14th to the 25th
    // would give 12.
    EXPECT_EQ(count(s("SELECT WH_DAYS FROM WHOLDAY WHERE WH_SerNo = :k"), {{s("k"), serial}}), 5);
    // The 6 days of the leave inserted by SQL count as well, beside the 5 of the edited one.
    EXPECT_EQ(used(1, 1), 6 + 5);
}

TEST_F(LeaveTest, WorkedDayRefusesTheLeaveADayWithoutWorkDoesNot)
{
    // The worked 3rd lies inside the first leave, the empty 10th inside the second.
    addDay(1, jan(3), QTime(8, 0), QTime(16, 0));
    addDay(1, jan(10), QTime(0, 0), QTime(0, 0));
    EXPECT_EQ(save(1, jan(1), jan(5)), LeaveRules::attendanceClashMessage());
    EXPECT_EQ(save(1, jan(9), jan(11)), QString());
}

TEST_F(LeaveTest, BalanceBelowTheDaysStillSaves)
{
    db().execute(s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) VALUES (1, 1, 7, 0)"));
    EXPECT_EQ(save(1, jan(1), jan(10)), QString());
    EXPECT_EQ(used(1, 1), 10);
    // 7 days allowed less 10 used: the balance goes below zero and is not held at it.
    EXPECT_EQ(count(s("SELECT wt_count - wt_rem FROM worker_holday WHERE wt_wnum = 1 AND wt_num = 1")), -3);
}

TEST_F(LeaveTest, LeaveDaysGoIntoAttendanceAndLeaveWithTheLeave)
{
    // An existing day without work on the 2nd, marked with nothing.
    addDay(1, jan(2), QTime(0, 0), QTime(0, 0));
    ASSERT_EQ(save(1, jan(1), jan(3), 3, true), QString());
    // Three entries, not four: the row already there for the 2nd is marked with the type instead
    // of being doubled.
    EXPECT_EQ(days(1), (QStringList{s("01:00:00-00:00:3"), s("02:00:00-00:00:3"),
                                    s("03:00:00-00:00:3")}));
    EXPECT_EQ(count(s("SELECT SUM(COALESCE(WD_TOTAM, 0)) FROM WDAWAM")), 0);
    // Without the option nothing is written.
    ASSERT_EQ(save(2, jan(1), jan(3), 1, false), QString());
    EXPECT_TRUE(days(2).isEmpty());

    // Shortened to the 2nd..3rd with another type: the 1st goes, the others take the new type.
    const qint64 serial = count(s("SELECT WH_SerNo FROM WHOLDAY WHERE WH_NUM = 1"));
    // The option is off here, yet the days already written follow the changed leave.
    ASSERT_EQ(save(1, jan(2), jan(3), 1, false, serial), QString());
    EXPECT_EQ(days(1), (QStringList{s("02:00:00-00:00:1"), s("03:00:00-00:00:1")}));
    EXPECT_EQ(used(1, 1), 2);
    // The type the leave had before is recounted too, from 3 days down to 0.
    EXPECT_EQ(used(1, 3), 0);

    // Deleted: its days go too, and the days used with them.
    workers->TWHOLDAY.requery();
    // deleteLeave() acts on the current row, so a failed locate has to stop the test before
    // another leave is deleted.
    ASSERT_TRUE(workers->TWHOLDAY.locate(s("WH_SerNo"), serial));
    LeaveEntry(*workers).deleteLeave();
    // The row of the 2nd goes as well, although it was there before the leave.
    EXPECT_TRUE(days(1).isEmpty());
    EXPECT_EQ(used(1, 1), 0);
}

TEST_F(LeaveTest, LeaveForAllSkipsTheRefusedAndListsThemOnce)
{
    // Employee 3 carries the date 20 January, after the leave's last day, and is refused. Employee
    // 2 has an overlapping leave and employee 4 a worked day, which leaves employee 1 to be saved.
    addEmployee(3, "جديد", 1, jan(20));
    addStoredLeave(2, jan(5), jan(6));
    addEmployee(4, "عامل");
    addDay(4, jan(6), QTime(8, 0), QTime(16, 0));
    LeaveEntry::ForAll request;
    request.numbers = {1, 2, 3, 4};
    request.type = 3;
    request.first = jan(5);
    request.last = jan(7);
    request.note = s("عيد");
    request.intoAttendance = true;
    int saved = 0;
    const auto refused = LeaveEntry(*workers).saveForAll(request, &saved);
    EXPECT_EQ(saved, 1);
    ASSERT_EQ(refused.size(), 3);
    EXPECT_EQ(refused[0].number, 2);
    EXPECT_EQ(refused[0].message, LeaveRules::overlapMessage());
    EXPECT_EQ(refused[1].number, 3);
    EXPECT_EQ(refused[2].message, LeaveRules::attendanceClashMessage());
    EXPECT_EQ(used(1, 3), 3);
    EXPECT_EQ(days(1).size(), 3);

    // An invalid period is refused before any row.
    request.last = jan(1);
    // Emptied first, so that a count of 0 at the end proves the two refused requests wrote
    // nothing.
    db().execute(s("DELETE FROM WHOLDAY"));
    EXPECT_THROW(LeaveEntry(*workers).saveForAll(request), Platform::RuleError);
    request.last = QDate();
    EXPECT_THROW(LeaveEntry(*workers).saveForAll(request), Platform::RuleError);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), 0);
}

TEST_F(LeaveTest, RebuildsOfTheDaysUsed)
{
    LeaveRules rules(db());
    EXPECT_EQ(rules.addMissingBalances(), 4);   // two employees, two types
    EXPECT_EQ(rules.addMissingBalances(), 0);
    addStoredLeave(1, jan(1), jan(2), 1);
    addStoredLeave(1, jan(10), jan(14), 3);
    addStoredLeave(1, jan(20), jan(20), 3);
    addStoredLeave(2, jan(1), jan(3), 1);
    addStoredLeave(2, jan(5), jan(5), 7);   // a type without a balance row
    // 99 marks the rows a rebuild has not touched.
    db().execute(s("UPDATE worker_holday SET wt_rem = 99"));

    // One employee: his rows only.
    rules.CalcWorkerHolidays(1);
    EXPECT_EQ(used(1, 1), 2);
    // The 10th to the 14th is 5 days and the 20th is 1, together 6.
    EXPECT_EQ(used(1, 3), 6);
    EXPECT_EQ(used(2, 1), 99);

    // The whole company: every row, no row added for type 7.
    rules.WRebalHoliday();
    EXPECT_EQ(used(2, 1), 3);
    // A row with no leave behind it is set back to 0, not left at 99.
    EXPECT_EQ(used(2, 3), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday")), 4);
}

TEST_F(LeaveTest, LeaveTypesKeepTheirNumberAndTheirUse)
{
    Platform::Dataset &types = workers->Twhol_type;
    auto tryPost = [&types]() -> QString {
        try {
            types.post();
            return {};
        } catch (const Platform::RuleError &error) {
            types.cancel();
            return error.userMessage();
        }
    };
    types.append();
    types.field(s("wht_num")).setValue(3);
    types.field(s("wht_desc")).setValue(s("مكررة"));
    EXPECT_EQ(tryPost(), LeaveRules::duplicateMessage());
    // Neither number nor description is filled in, so the post is refused for the missing value.
    types.append();
    EXPECT_EQ(tryPost(), s("الرجاء إدخال قيمة صحيحة"));

    LeaveRules(db()).addMissingBalances();
    addStoredLeave(1, jan(1), jan(1), 1);
    addDay(2, jan(4), QTime(0, 0), QTime(0, 0));
    // Type 1 is now held by a stored leave and type 3 by an attendance day alone; either use is
    // enough to refuse the deletion.
    db().execute(s("UPDATE WDAWAM SET WD_HolNum = 3"));
    for (int type : {1, 3}) {
        ASSERT_TRUE(types.locate(s("wht_num"), type));
        EXPECT_THROW(types.deleteRecord(), Platform::RuleError);
    }
    db().execute(s("DELETE FROM WDAWAM"));
    ASSERT_TRUE(types.locate(s("wht_num"), 3));
    types.deleteRecord();
    // Balance rows do not hold a type back: they are deleted with it, while type 1 keeps one row
    // for each of the two employees.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday WHERE wt_num = 3")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday WHERE wt_num = 1")), 2);
}
