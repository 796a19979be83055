/*
 * Tests the rules for employees' punishments, rewards, permissions, training and qualifications,
 * from the typed field through to the stored row. Most cases open the dataset of a record kind,
 * fill in a new record, then post it directly or send it through the save that first checks the
 * month's salary, and finally read the tables back with SQL. The fixture supplies the database,
 * the datasets and a message service whose answers are queued beforehand. The datasets are shared
 * within a test, so a record left in editing has to be posted, saved or cancelled before the next
 * one starts.
 */
#include "personnelfixture.h"

#include "personnel/recordrules.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QTime>

using Personnel::RecordRules;
using Kind = Personnel::RecordRules::Kind;
using Answer = Platform::MessageService::Answer;

class RecordsTest : public PersonnelTest
{
protected:
    // Leaves employee 1 in the currency addEmployee gives and moves employee 2 to currency 2, so
    // both directions of conversion can be tested against one price of 3.75. TWORKER is opened
    // last, after the SQL has changed the currency codes.
    void SetUp() override
    {
        PersonnelTest::SetUp();
        addEmployee(1, "محلي");
        addEmployee(2, "بالدولار");
        db().execute(s("UPDATE WORKER SET w_curcode = 2 WHERE W_NUM = 2"));
        db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
        db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short) VALUES (2, 'دولار', '$')"));
        // The price of the last day of January 2024.
        db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                       "VALUES (2, '2024-01-31', '12:00:00', 3.75)"));
        workers->TWORKER.open();
    }

    // Returns the shared dataset of the kind, opened on first use. Calling it twice gives the same
    // object, so a pending record is still there on the second call. The lookup is dereferenced
    // unchecked, so the kind must have a dataset.
    Platform::Dataset &open(Kind kind)
    {
        Platform::Dataset &d = *workers->findDataset(RecordRules::datasetName(kind));
        if (!d.isActive())
            d.open();
        return d;
    }

    // A new punishment or reward of January 2024 being typed.
    Platform::Dataset &newMonthRecord(Kind kind, qint64 number)
    {
        // The record is left unposted. The caller adds the remaining fields and then decides
        // whether to post, save or cancel it.
        Platform::Dataset &d = open(kind);
        d.append();
        d.field(s("num")).setValue(number);
        d.field(s("pyear")).setValue(2024);
        d.field(s("pmonth")).setValue(1);
        return d;
    }

    // The entry number decides how the save treats January 2024: with 17 it refuses the record,
    // with 0 it asks whether to delete the salary.
    void addSalaryRow(qint64 number, qint64 accrualEntry)
    {
        db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_RCRD1) VALUES (:n, 2024, 1, :e)"),
                     {{s("n"), number}, {s("e"), accrualEntry}});
    }

    // Returns the user message of a refused rule, or an empty string if none was thrown. The
    // save's own true or false is not passed on, so tests of the salary check call the save
    // directly.
    QString trySave(Kind kind)
    {
        try {
            Personnel::saveRecordWithSalaryCheck(*workers, kind);
            return {};
        } catch (const Platform::RuleError &error) {
            // Drops the refused record, so the next case can append to the same dataset.
            open(kind).cancel();
            return error.userMessage();
        }
    }

    // The name is put in double quotes, so it must be spelled as the table is.
    int rows(const char *table)
    {
        return count(s("SELECT COUNT(*) FROM \"") + s(table) + s("\""));
    }
};

TEST(RecordDuration, TimeBackAfterTimeOut)
{
    // A return before the departure gives zero and does not wrap past midnight: 12:15 to 10:30 is
    // 0:00. A missing time also gives QTime(0, 0), which is a valid time and not equal to a null
    // QTime().
    const struct { QTime out, back; QTime total; } cases[] = {
        {QTime(10, 30), QTime(12, 15), QTime(1, 45)},
        {QTime(8, 0), QTime(9, 30), QTime(1, 30)},
        {QTime(12, 15), QTime(10, 30), QTime(0, 0)},
        {QTime(9, 0), QTime(9, 0), QTime(0, 0)},
        {QTime(), QTime(9, 0), QTime(0, 0)},
        {QTime(9, 0), QTime(), QTime(0, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordRules::duration(c.out, c.back), c.total) << c.out.toString().toStdString();
}

TEST_F(RecordsTest, PermissionStoresItsDuration)
{
    Platform::Dataset &d = open(Kind::Permission);
    d.append();
    EXPECT_EQ(d.field(s("pdate")).asDate(), Platform::Clock::today());
    d.field(s("num")).setValue(1);
    d.field(s("bgntime")).setValue(QTime(10, 30));
    d.field(s("endtime")).setValue(QTime(12, 15));
    d.post();
    // The test never sets total_time; it is derived from the two times, 10:30 to 12:15.
    EXPECT_EQ(db().scalar(s("SELECT total_time FROM permission")).toString(), s("01:45:00"));
}

TEST_F(RecordsTest, AmountsConvertAtTheMonthEndPrice)
{
    Platform::Dataset &punishment = newMonthRecord(Kind::Punishment, 1);
    punishment.field(s("type")).setValue(RecordRules::deduction());
    punishment.field(s("detail")).setValue(s("150"));
    // Employee 1 is paid in local currency, so the local amount drives the foreign one: 150 / 3.75
    // = 40. The text comparison also fixes the three decimals.
    EXPECT_EQ(punishment.field(s("detail2")).asString(), s("40.000"));
    punishment.post();

    Platform::Dataset &reward = newMonthRecord(Kind::Reward, 2);
    reward.field(s("AMNT2")).setValue(100);
    // For employee 2 the foreign amount leads: 100 * 3.75 = 375.
    EXPECT_DOUBLE_EQ(reward.field(s("aMNT")).asFloat(), 375);
    // The local field of a foreign-currency employee converts nothing.
    reward.field(s("aMNT")).setValue(10);
    EXPECT_DOUBLE_EQ(reward.field(s("AMNT2")).asFloat(), 100);
    reward.cancel();

    // No price that month: nothing converts, nothing is divided.
    Platform::Dataset &other = newMonthRecord(Kind::Reward, 1);
    other.field(s("pmonth")).setValue(2);
    workers->TWORKER.close();
    other.field(s("aMNT")).setValue(100);
    other.cancel();
}

TEST_F(RecordsTest, PostChecks)
{
    // A null type or detail leaves the field untouched, while "" writes an empty text. An empty
    // refusal means the save must go through.
    const struct { const char *name; Kind kind; qint64 number; int month; const char *type; const char *detail; QString refusal; } cases[] = {
        {"unknown employee", Kind::Reward, 9, 1, nullptr, nullptr, s("رقم الموظف غير مسجل")},
        {"month 13", Kind::Reward, 1, 13, nullptr, nullptr, RecordRules::invalidValueMessage()},
        {"deduction without amount", Kind::Punishment, 1, 1, "خصم", "", s("يجب إدخال مبلغ الخصم أكبر من صفر")},
        {"deduction of 0", Kind::Punishment, 1, 1, "خصم", "0", s("يجب إدخال مبلغ الخصم أكبر من صفر")},
        {"warning without amount", Kind::Punishment, 1, 1, "لفت نظر", "", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::Dataset &d = newMonthRecord(c.kind, c.number);
        // Replaces the month 1 set by newMonthRecord, which is how month 13 gets in.
        d.field(s("pmonth")).setValue(c.month);
        if (c.type)
            d.field(s("type")).setValue(s(c.type));
        if (c.detail)
            d.field(s("detail")).setValue(s(c.detail));
        EXPECT_EQ(trySave(c.kind), c.refusal);
    }
}

// A second punishment or reward of an employee's month is only reported while it is typed: the
// save stores it beside the first.
TEST_F(RecordsTest, SecondRecordOfTheMonthIsSaved)
{
    const struct { Kind kind; const char *table; const char *field; QVariant value; } cases[] = {
        {Kind::Punishment, "punsh", "type", s("لفت نظر")},
        {Kind::Reward, "MKAFAT", "aMNT", 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        for (int record = 1; record <= 2; ++record) {
            newMonthRecord(c.kind, 1).field(s(c.field)).setValue(c.value);
            EXPECT_EQ(trySave(c.kind), QString());
        }
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM ") + s(c.table)
                        + s(" WHERE num = 1 AND pyear = 2024 AND pmonth = 1")),
                  2);
        // The duplicate is still reported although both saves succeeded. Month records are matched
        // by year and month, so the date stays null, and 0 excludes no record.
        EXPECT_TRUE(RecordRules(db()).duplicate(c.kind, 1, QDate(), 0, 2024, 1));
    }
}

TEST_F(RecordsTest, PostedMonthRefusesSaveEditAndDelete)
{
    Platform::Dataset &reward = newMonthRecord(Kind::Reward, 1);
    reward.field(s("aMNT")).setValue(50);
    // Has to be saved before the salary row exists, since afterwards the month refuses it.
    ASSERT_EQ(trySave(Kind::Reward), QString());
    addSalaryRow(1, 17);

    // A new deduction of the month: message, dropped.
    Platform::Dataset &punishment = newMonthRecord(Kind::Punishment, 1);
    punishment.field(s("type")).setValue(RecordRules::deduction());
    punishment.field(s("detail")).setValue(s("10"));
    // This refusal comes back as false plus a message, not as an exception, and the pending record
    // is already dropped.
    EXPECT_FALSE(Personnel::saveRecordWithSalaryCheck(*workers, Kind::Punishment));
    EXPECT_EQ(m_messages.lastText(), RecordRules::postedMessage());
    EXPECT_EQ(rows("punsh"), 0);
    // A warning is no salary matter.
    punishment.append();
    punishment.field(s("num")).setValue(1);
    punishment.field(s("pyear")).setValue(2024);
    punishment.field(s("pmonth")).setValue(1);
    punishment.field(s("type")).setValue(s("لفت نظر"));
    EXPECT_TRUE(Personnel::saveRecordWithSalaryCheck(*workers, Kind::Punishment));

    // The saved reward moved to another month: refused, kept as it was.
    reward.edit();
    // February has no salary row, so the refusal comes from January, the month the reward is
    // stored under. Checking only the new month would let it slip out of a posted one.
    reward.field(s("pmonth")).setValue(2);
    EXPECT_FALSE(Personnel::saveRecordWithSalaryCheck(*workers, Kind::Reward));
    EXPECT_EQ(count(s("SELECT pmonth FROM MKAFAT")), 1);
    // Through a plain post the engine refuses it as well.
    reward.edit();
    reward.field(s("aMNT")).setValue(70);
    EXPECT_THROW(reward.post(), Platform::RuleError);
    // Ends the edit that the failed post left open, so the delete is tried on the stored reward.
    reward.cancel();
    EXPECT_THROW(reward.deleteRecord(), Platform::RuleError);
    EXPECT_EQ(rows("MKAFAT"), 1);
}

// Yes deletes the salary row and stores the reward. No and Cancel both keep the salary and drop
// the reward, so exactly one of the two tables holds a row after each case.
TEST_F(RecordsTest, CalculatedMonthAsksWhetherToDeleteTheSalary)
{
    const struct { Answer answer; bool saved; } cases[] = {
        {Answer::Yes, true}, {Answer::No, false}, {Answer::Cancel, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The Yes case leaves a reward behind, which would upset the row counts of the next one.
        db().execute(s("DELETE FROM MKAFAT"));
        db().execute(s("DELETE FROM WRATB"));
        addSalaryRow(1, 0);
        Platform::Dataset &reward = newMonthRecord(Kind::Reward, 1);
        reward.field(s("aMNT")).setValue(50);
        m_messages.clear();
        // Queued before the save, because the question is asked while the save runs.
        m_messages.queueAnswer(c.answer);
        EXPECT_EQ(Personnel::saveRecordWithSalaryCheck(*workers, Kind::Reward), c.saved);
        EXPECT_EQ(rows("MKAFAT"), c.saved ? 1 : 0);
        EXPECT_EQ(rows("WRATB"), c.saved ? 0 : 1);
        // The first message is the question; when the salary is kept, a later one says so.
        EXPECT_EQ(m_messages.shown().first().title, s("تحذير"));
        if (!c.saved) {
            EXPECT_EQ(m_messages.lastText(), RecordRules::keptSalaryMessage());
        }
    }
}

TEST_F(RecordsTest, TrainingLeavesExperienceAndQualificationReachesTheEmployee)
{
    db().execute(s("INSERT INTO experince (num, edate, experience, desc11) VALUES (1, '2024-03-01', 4, 'قديم')"));
    Platform::Dataset &training = open(Kind::Training);
    for (const QDate date : {QDate(2024, 3, 1), QDate(2024, 4, 2)}) {
        training.append();
        training.field(s("num")).setValue(1);
        training.field(s("tdate")).setValue(date);
        training.field(s("subject")).setValue(s("محاسبة"));
        training.post();
    }
    // The row of 1 March began with another text, so a count of 2 means its desc11 was replaced
    // and 2 April gained a row. The 4 stored in experience must survive that.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM experince WHERE desc11 = 'محاسبة'")), 2);
    EXPECT_EQ(count(s("SELECT experience FROM experince WHERE edate = '2024-03-01'")), 4);

    Platform::Dataset &science = open(Kind::Qualification);
    science.append();
    science.field(s("num")).setValue(1);
    science.field(s("degree")).setValue(s("بكالوريوس"));
    science.field(s("date_gra")).setValue(QDate(2010, 6, 30));
    science.post();
    // Posting the qualification copies degree and date_gra into the employee's own row.
    EXPECT_EQ(db().scalar(s("SELECT w_scdgree FROM WORKER WHERE W_NUM = 1")).toString(), s("بكالوريوس"));
    EXPECT_EQ(db().scalar(s("SELECT w_wscddate FROM WORKER WHERE W_NUM = 1")).toString(), s("2010-06-30"));
}

TEST_F(RecordsTest, DuplicatesAreFoundButNeverTheRecordItself)
{
    db().execute(s("INSERT INTO training (num, tdate) VALUES (1, '2024-03-01')"));
    const qint64 own = db().scalar(s("SELECT SerNo FROM training")).toLongLong();
    const RecordRules rules(db());
    EXPECT_TRUE(rules.duplicate(Kind::Training, 1, QDate(2024, 3, 1), 0));
    // Passing the record's own serial number leaves it out of the search, so a saved record being
    // edited does not count as its own duplicate.
    EXPECT_FALSE(rules.duplicate(Kind::Training, 1, QDate(2024, 3, 1), own));
    EXPECT_FALSE(rules.duplicate(Kind::Training, 2, QDate(2024, 3, 1), 0));
    db().execute(s("INSERT INTO \"science degree\" (num, sdate) VALUES (1, '2024-03-01')"));
    // Qualifications are matched on sdate, not on the graduation date.
    EXPECT_TRUE(rules.duplicate(Kind::Qualification, 1, QDate(2024, 3, 1), 0));
}
