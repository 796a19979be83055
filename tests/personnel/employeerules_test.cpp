/*
 * Checks the rules that guard an employee record, from plain date and wage arithmetic up to saves
 * and deletes in a database. Rules are called directly on EmployeeRules and again through the
 * TWORKER dataset, whose post and deleteRecord throw Platform::RuleError when a rule refuses.
 * Messages and questions go to m_messages, so looping tests clear it before each check and queue
 * an answer before the call that asks. Cases of a loop share one database, so each has to delete,
 * cancel or replace the rows of the case before it.
 */
#include "personnelfixture.h"

#include "personnel/employeerules.h"
#include "personnel/personnelrights.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QTime>

#include <optional>

using Personnel::EmployeeRules;

// ---------------------------------------------------------------- pure rules

TEST(EmployeeSchedule, WorkingTimeOfTheDay)
{
    // An end before the start means the shift runs past midnight: 22:00 to 06:00 is 8 hours, and
    // 23:30 to 00:15 is 45 minutes, or 0.75. Equal start and end count as a full day. A QTime
    // cannot hold 24:00, so workTime stops at 23:59 there while hours still says 24.0.
    const struct { QTime start; QTime end; QTime time; double hours; } cases[] = {
        {QTime(8, 0), QTime(16, 30), QTime(8, 30), 8.5},
        {QTime(22, 0), QTime(6, 0), QTime(8, 0), 8.0},
        {QTime(9, 0), QTime(9, 0), QTime(23, 59), 24.0},
        {QTime(7, 45), QTime(15, 15), QTime(7, 30), 7.5},
        {QTime(23, 30), QTime(0, 15), QTime(0, 45), 0.75},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.start.toString() + QStringLiteral("-") + c.end.toString()).toStdString());
        const auto schedule = EmployeeRules::scheduleOf(c.start, c.end);
        EXPECT_EQ(schedule.workTime, c.time);
        EXPECT_DOUBLE_EQ(schedule.hours, c.hours);
    }
}

TEST(EmployeeSchedule, DailyWageAndAge)
{
    // The proposal is the monthly salary divided by the working days of the month, unrounded. With
    // zero days there is nothing to divide by, so the result is an empty optional and a caller
    // must test it before dereferencing.
    EXPECT_DOUBLE_EQ(*EmployeeRules::proposedDailyWage(3000, 30), 100.0);
    EXPECT_DOUBLE_EQ(*EmployeeRules::proposedDailyWage(1000, 26), 1000.0 / 26);
    EXPECT_FALSE(EmployeeRules::proposedDailyWage(3000, 0).has_value());

    // Age is the difference of the calendar years, not of completed birthdays. Someone born on
    // 31/12/2023 is 1 a day later, and 1990 to June 2024 gives 34 although the birthday in
    // December is still ahead. A null birth date gives 0.
    EXPECT_EQ(EmployeeRules::ageOn(QDate(), QDate(2024, 1, 1)), 0);
    EXPECT_EQ(EmployeeRules::ageOn(QDate(2023, 12, 31), QDate(2024, 1, 1)), 1);
    EXPECT_EQ(EmployeeRules::ageOn(QDate(1990, 12, 31), QDate(2024, 6, 1)), 34);
}

// ---------------------------------------------------------------- the two checks

class PersonnelChecks : public PersonnelTest
{
};

TEST_F(PersonnelChecks, HireDateCheck)
{
    addEmployee(5, "سالم", 1, QDate(2024, 3, 10));
    // A date is accepted from the hire date onwards. Of the three refusals only the early date
    // shows a message; an unknown number and text that is no number are refused silently, so a
    // caller cannot count on the user having been told.
    const struct { const char *number; QDate date; bool accepted; bool message; } cases[] = {
        {"5", QDate(2024, 3, 10), true, false},    // the hire date itself
        {"5", QDate(2024, 3, 11), true, false},
        {"5", QDate(2024, 3, 9), false, true},     // the day before
        {"6", QDate(2024, 3, 11), false, false},   // unknown employee
        {"x", QDate(2024, 3, 11), false, false},   // no number at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(QString::fromLatin1(c.number) + QLatin1Char(' ') + c.date.toString()).toStdString());
        m_messages.clear();
        EXPECT_EQ(workers->check_taeen(QString::fromLatin1(c.number), c.date), c.accepted);
        ASSERT_EQ(m_messages.shown().size(), c.message ? 1 : 0);
        if (c.message) {
            // The whole text is compared, including the double space in the first line and the
            // missing separator between the date and the words after it. The date is written day
            // first, so 2024-03-10 appears as 10/03/2024.
            EXPECT_EQ(m_messages.lastText(), s("التاريخ المسجل أقل من تاريخ  تعيين الموظف ")
                                                 + QLatin1Char('\n') + s(" تاريخ التعيين  = ")
                                                 + s("10/03/2024رقم الموظف 5"));
        }
    }
}

TEST_F(PersonnelChecks, ReactivationWithItsPeriods)
{
    const QDate today = Platform::Clock::today();
    const QDate hired(2021, 5, 1);
    const QDate stopped(2022, 6, 30);
    // Six passes: no stored period, one, or two, each answered with Yes and with No. Every pass
    // starts from an employee with status 2, which is what makes the check ask its question.
    for (const int existing : {0, 1, 2}) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 periods, %2").arg(existing).arg(yes ? s("Yes") : s("No")).toStdString());
            db().execute(s("DELETE FROM WORKER"));
            db().execute(s("DELETE FROM wsotpdt"));
            addEmployee(9, "منى", 2, hired);
            QStringList before;
            // The older period goes in first because the lists are compared in order. With two
            // periods and a Yes, the expected list is 2019-01-01..2020-01-01, then
            // 2021-05-01..2022-06-30, then today with an open end.
            if (existing >= 2) {
                addPeriod(9, QDate(2019, 1, 1), QDate(2020, 1, 1));
                before.append(s("2019-01-01..2020-01-01"));
            }
            if (existing >= 1) {
                addPeriod(9, hired, stopped);
                before.append(day(hired) + s("..") + day(stopped));
            }
            // The rows have just been replaced behind the datasets, so these are closed to keep
            // the check from working on records of the previous pass.
            workers->closeAll();
            m_messages.clear();
            // The question is asked inside isactive_worker, so its answer has to be waiting before
            // the call.
            m_messages.queueAnswer(yes ? Platform::MessageService::Answer::Yes
                                       : Platform::MessageService::Answer::No);

            // The result tells whether the employee may be treated as active after the question,
            // so it equals the answer given.
            EXPECT_EQ(workers->isactive_worker(s("9")), yes);

            EXPECT_EQ(m_messages.shown().size(), 1);
            EXPECT_EQ(m_messages.lastText(), s("هذا الموظف موقف عن العمل هل تريد تفعيله ؟"));
            // A Yes sets the status to 1 and moves the hire date to today. A No must leave both
            // the status 2 and the old hire date as they were.
            EXPECT_EQ(count(s("SELECT W_FLAG FROM WORKER WHERE W_NUM = 9")), yes ? 1 : 2);
            EXPECT_EQ(db().scalar(s("SELECT W_BGWRK FROM WORKER WHERE W_NUM = 9")).toString(),
                      day(yes ? today : hired));
            // The stopped periods keep their dates; re-activation adds an open one from today.
            QStringList expected = before;
            if (yes)
                expected.append(day(today) + s(".."));
            EXPECT_EQ(periods(9), expected);
        }
    }
}

TEST_F(PersonnelChecks, ActiveAndUnknownEmployees)
{
    addEmployee(3, "علي");
    // An active employee passes without a question. Unknown numbers and text that is no number
    // give false, also without a message, which the empty message list at the end confirms for all
    // three calls.
    EXPECT_TRUE(workers->isactive_worker(s("3")));
    EXPECT_FALSE(workers->isactive_worker(s("4")));
    EXPECT_FALSE(workers->isactive_worker(s("abc")));
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(PersonnelChecks, GridSortAlternates)
{
    addEmployee(1, "ب");
    addEmployee(2, "أ");
    Platform::Dataset &list = workers->TWORKER;
    list.open();
    // Each call flips the direction, and the first one sorts descending, so employee 2 comes
    // first. The second call sorts ascending and brings employee 1 to the front.
    workers->WwDbgridSort(list, s("W_NUM"));
    EXPECT_TRUE(workers->SortDescending);
    list.first();
    EXPECT_EQ(list.field(s("W_NUM")).asInt(), 2);
    workers->WwDbgridSort(list, s("W_NUM"));
    list.first();
    EXPECT_EQ(list.field(s("W_NUM")).asInt(), 1);
    // A lookup column flips the direction and the order-by text but does not sort.
    workers->WwDbgridSort(list, s("w_job_name"));
    // The direction is descending again after this third call, yet employee 1 stays first. A real
    // descending sort would have shown employee 2, as the first call did.
    EXPECT_TRUE(workers->SortDescending);
    EXPECT_EQ(workers->SortOrderBy, s(" order by w_job_name"));
    list.first();
    EXPECT_EQ(list.field(s("W_NUM")).asInt(), 1);
}

// ---------------------------------------------------------------- saving an employee

class EmployeeSave : public PersonnelTest
{
protected:
    Platform::Dataset &employees() { return workers->TWORKER; }

    // A new employee with what a save needs, not posted.
    void fillNew(qint64 number, const char *name = "  خالد  ")
    {
        // Leaves the dataset in insert state, so the caller has to post or cancel before filling
        // another row. The working hours are not set here; they come from the settings defaults
        // that append fills in. The default name carries spaces on both sides so that a save can
        // be seen to trim it.
        Platform::Dataset &d = employees();
        if (!d.isActive())
            d.open();
        d.append();
        d.field(s("W_NUM")).setValue(number);
        d.field(s("W_NAME")).setValue(s(name));
        d.field(s("W_BGWRK")).setValue(QDate(2024, 2, 1));
        d.field(s("w_salary")).setValue(3000);
        d.field(s("W_RATBDY")).setValue(100);
        d.field(s("W_INTAX")).setValue(false);
    }
};

TEST_F(EmployeeSave, NewEmployeeTakesTheSettingsDefaults)
{
    // The defaults are in the row as soon as it is appended, before any post. The daily working
    // time is held twice, as a time of 8:00 and as the number 8.0.
    employees().open();
    employees().append();
    EXPECT_EQ(employees().field(s("w_wrkdays_mon")).asInt(), 30);
    EXPECT_EQ(employees().field(s("w_wrkdays_year")).asInt(), 365);
    EXPECT_EQ(employees().field(s("W_HRDAY")).asTime(), QTime(8, 0));
    EXPECT_DOUBLE_EQ(employees().field(s("W_HRDAY2")).asFloat(), 8.0);
    EXPECT_EQ(employees().field(s("W_FLAG")).asInt(), 1);
    employees().cancel();

    // Without a settings row, append still works and leaves the fields null rather than zero.
    db().execute(s("DELETE FROM ratbconst"));
    employees().append();
    EXPECT_TRUE(employees().field(s("w_wrkdays_mon")).isNull());
    EXPECT_TRUE(employees().field(s("W_HRDAY")).isNull());
    employees().cancel();
}

TEST_F(EmployeeSave, OneTransactionWithPeriodAndBalances)
{
    // Three leave types exist before the save, so three balance rows are expected from it, one for
    // each type.
    addLeaveType(1, "سنوية");
    addLeaveType(2, "مرضية");
    addLeaveType(3, "طارئة");
    fillNew(11);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 0);   // nothing before the save
    employees().post();

    // One post writes the employee with the trimmed name, an open service period starting at his
    // hire date, and the leave balances.
    EXPECT_EQ(db().scalar(s("SELECT W_NAME FROM WORKER WHERE W_NUM = 11")).toString(), s("خالد"));
    EXPECT_EQ(count(s("SELECT W_USER FROM WORKER WHERE W_NUM = 11")), 1);
    EXPECT_EQ(count(s("SELECT W_OvTimeCalc FROM WORKER WHERE W_NUM = 11")), 1);
    EXPECT_EQ(periods(11), QStringList{s("2024-02-01..")});
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday WHERE wt_wnum = 11")), 3);

    // Saving again writes no second period nor balance; a type added later gets its balance.
    addLeaveType(4, "مدفوعة");
    // No field is changed between edit and post, yet the post still fills in what is lacking: the
    // balances go from 3 to 4 for the new type, while the open period is found and not repeated.
    employees().edit();
    employees().post();
    EXPECT_EQ(periods(11).size(), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday WHERE wt_wnum = 11")), 4);
}

TEST_F(EmployeeSave, CancelDropsTheNewEmployee)
{
    // With a leave type present, a save would have written a balance too, so the three zero counts
    // show that cancel leaves nothing in any of the tables.
    addLeaveType(1, "سنوية");
    fillNew(12);
    employees().cancel();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM wsotpdt")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday")), 0);
}

TEST_F(EmployeeSave, RefusedSavesWriteNothing)
{
    addEmployee(20, "قائم");
    db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (2, 'دولار'), (3, 'يورو')"));
    // Sets the tax currency to 2 and the rent ceiling to 500. The cases below depend on both:
    // currency 3 is neither local nor the tax currency, and a rent of 600 is above the ceiling.
    db().execute(s("UPDATE WTAX2 SET cur_code = 2, rent = 500, house_buy = 1000"));
    // Each case spoils one thing in an otherwise valid new employee. The refusal must carry the
    // exact message and the name of the field at fault, which for a missing working time is the
    // start hour w_bg_hr and not W_HRDAY.
    const struct {
        const char *trace;
        std::function<void(Platform::Dataset &)> change;
        const char *message;
        const char *field;
    } cases[] = {
        {"empty number", [](Platform::Dataset &d) { d.field(s("W_NUM")).clear(); },
         "يجب تسجيل الرقم", "W_NUM"},
        {"number taken", [](Platform::Dataset &d) { d.field(s("W_NUM")).setValue(20); },
         "تكرار .. الرقم مسجل", "W_NUM"},
        {"no salary", [](Platform::Dataset &d) { d.field(s("w_salary")).setValue(0); },
         "يجب تسجيل الراتب الشهري للموظف", "w_salary"},
        {"no daily wage", [](Platform::Dataset &d) { d.field(s("W_RATBDY")).clear(); },
         "يجب تسجيل قيمة الأجر اليومي للموظف / العامل", "W_RATBDY"},
        {"daily 3500 for 3000 a month",
         [](Platform::Dataset &d) { d.field(s("W_RATBDY")).setValue(3500); },
         "لا يجوز أن يكون الراتب اليومي أكبر من الراتب الشهري", "W_RATBDY"},
        {"no working time", [](Platform::Dataset &d) { d.field(s("W_HRDAY")).clear(); },
         "يجب تسجيل عدد ساعات العمل في اليوم ", "w_bg_hr"},
        {"a third currency", [](Platform::Dataset &d) { d.field(s("w_curcode")).setValue(3); },
         "عملة الراتب يجب أن تكون العملة المحلية أو عملة ضريبة الدخل\n"
         "عملة ضريبة الدخل الآن «دولار»، وتحدد في شؤون الموظفين ← أدوات ← خيارات عامة ← "
         "شرائح ضريبة الدخل ← «نوع عملة ضريبة الدخل»",
         "w_curcode"},
        {"rent above the ceiling",
         [](Platform::Dataset &d) {
             d.field(s("w_rent_house")).setValue(true);
             d.field(s("w_rent_pay")).setValue(600);
         },
         "مبلغ الإعفاء أكبر من مبلغ الإعفاء في قانون الضريبة", "w_rent_pay"},
        {"paid in dollars while the tax currency is local",
         [this](Platform::Dataset &d) {
             // The rules object was built before this update, so the tax currency has to be read
             // when the check runs and not kept from construction. The change outlasts the case,
             // which is why the currency is set back to 2 after the loop.
             db().execute(s("UPDATE WTAX2 SET cur_code = 1"));
             d.field(s("w_curcode")).setValue(2);
         },
         "عملة الراتب يجب أن تكون العملة المحلية أو عملة ضريبة الدخل\n"
         "عملة ضريبة الدخل الآن «عملة محلية»، وتحدد في شؤون الموظفين ← أدوات ← خيارات عامة ← "
         "شرائح ضريبة الدخل ← «نوع عملة ضريبة الدخل»",
         "w_curcode"},
    };
    EmployeeRules rules(db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        fillNew(21);
        c.change(employees());
        const auto refusal = rules.saveRefusal(employees());
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, s(c.message));
        EXPECT_EQ(refusal->field, s(c.field));
        EXPECT_THROW(employees().post(), Platform::RuleError);
        // A refused post keeps the row in insert state with its values, so it can be corrected and
        // posted again; here it is cancelled to make room for the next case.
        EXPECT_EQ(employees().state(), Platform::DatasetState::Insert);
        employees().cancel();
        // The one employee counted is number 20, stored at the start. A refused save may add
        // neither an employee nor a service period.
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 1);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM wsotpdt")), 0);
    }
    // The tax currency and a daily employee's wage above a month are accepted.
    db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
    fillNew(22);
    employees().field(s("w_curcode")).setValue(2);
    // Type 2 is the daily employee. The same 3500 against a salary of 3000 was refused above for
    // an employee without this type.
    employees().field(s("W_RATBTP")).setValue(2);
    employees().field(s("W_RATBDY")).setValue(3500);
    EXPECT_FALSE(rules.saveRefusal(employees()).has_value());
    employees().post();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 2);
}

TEST_F(EmployeeSave, SavedNumberNeverChangesAndItsOwnNumberIsNoDuplicate)
{
    addEmployee(30, "ثابت");
    employees().open();
    ASSERT_TRUE(employees().locate(s("W_NUM"), 30));
    employees().edit();
    const EmployeeRules rules(db());
    EXPECT_FALSE(rules.saveRefusal(employees()).has_value());   // its own number
    // Number 31 is free, so this refusal is about changing a saved number and not about a
    // duplicate.
    employees().field(s("W_NUM")).setValue(31);
    ASSERT_TRUE(rules.saveRefusal(employees()).has_value());
    EXPECT_THROW(employees().post(), Platform::RuleError);
    employees().cancel();
    EXPECT_EQ(count(s("SELECT W_NUM FROM WORKER")), 30);
}

// Employee numbers in the company the first run makes: a number that is a main account of the
// ready chart is refused for a new employee with where his number belongs and new numbers that
// are free there; a leaf account or a number the chart lacks is taken as before.
class ReadyChartEmployeeSave : public EmployeeSave
{
protected:
    // A constructor runs before SetUp, so the choice of company is already made when the fixture
    // is set up.
    ReadyChartEmployeeSave() { firstCompany = Core::FirstCompany::ReadyChart; }
};

TEST_F(ReadyChartEmployeeSave, AMainAccountIsNoEmployeeNumber)
{
    const QString group = s("رقم الموظف هو رقم حسابه في ملف الحسابات، ويكون حساباً تحت حساب "
                            "الموظفين الرئيسي 2205 «ذمم الموظفين»");
    // An empty refusal means the number is accepted. Numbers 1 and 2205 get the same three offers
    // because these come from the employees' group and not from the number refused.
    const struct { qint64 number; std::optional<QString> refusal; } cases[] = {
        {1, s("الرقم 1 حساب رئيسي في ملف الحسابات «الأصول» ولا يكون رقماً لموظف\n") + group
                + s("\nأرقام جديدة متاحة: 220502، 220503، 220504")},
        {2205, s("الرقم 2205 حساب رئيسي في ملف الحسابات «ذمم الموظفين» ولا يكون رقماً لموظف\n")
                   + group + s("\nأرقام جديدة متاحة: 220502، 220503، 220504")},
        {120101, std::nullopt},   // a leaf account: his own account, as the chart holds it
        {220502, std::nullopt},   // no account yet: saving warns, as before
    };
    const EmployeeRules rules(db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(rules.mainAccountRefusal(c.number), c.refusal);
        fillNew(c.number);
        const auto refusal = rules.saveRefusal(employees());
        EXPECT_EQ(refusal.has_value(), c.refusal.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->message, *c.refusal);
            EXPECT_EQ(refusal->field, s("W_NUM"));
            EXPECT_THROW(employees().post(), Platform::RuleError);
        }
        // Accepted numbers are cancelled as well, so no case posts a row and the table must still
        // be empty after the loop.
        employees().cancel();
    }
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 0);

    // The numbers an employee or an account already has are not offered; the group of the
    // employees' own accounts is the one proposed once they have accounts.
    addEmployee(220502, "أحمد");
    // Number 220502 now belongs to an employee and 220503 to an account. Either one is enough to
    // take a number, so the offers move on to 220504.
    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW) VALUES (220503, 'حساب', 2205)"));
    EXPECT_TRUE(rules.mainAccountRefusal(1)->endsWith(s("220504، 220505، 220506")));
    // An employee saved before his account is opened is told where it is opened, and under which
    // group.
    EXPECT_EQ(rules.accountMissingWarning(220502),
              s("لم يسجل هذا الموظف في سجل الحسابات بعد\nيفتح حسابه في برنامج الدفاتر: «المحاسبة» ← "
                "«تسجيل الحسابات»، برقمه 220502 تحت 2205 «ذمم الموظفين»، قبل قيود رواتبه"));
    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW) VALUES (36, 'موظفون', 3), "
                   "(3601, 'سالم', 36), (3602, 'خالد', 36)"));
    // These numbers match the two accounts under 36, so that group now holds employees' own
    // accounts and replaces 2205. Since 3601 and 3602 are taken, the offers start at 3603.
    addEmployee(3601, "سالم");
    addEmployee(3602, "خالد");
    EXPECT_EQ(rules.employeesGroup(), 36);
    EXPECT_TRUE(rules.mainAccountRefusal(1)->endsWith(s("3603، 3604، 3605")));

    // An employee stored under a main account before keeps being saved.
    addEmployee(2, "قديم");
    // The dataset has been open since the loop above, before employee 2 was stored, so it is
    // reopened to find him.
    employees().close();
    employees().open();
    ASSERT_TRUE(employees().locate(s("W_NUM"), 2));
    employees().edit();
    EXPECT_FALSE(rules.saveRefusal(employees()).has_value());
    employees().cancel();
}

// The service periods a save keeps, from the stored service to the saved one.
TEST_F(EmployeeSave, ServicePeriodsFollowStatusAndHireDate)
{
    const QDate today = Platform::Clock::today();
    const QDate hired(2022, 1, 10);
    const QDate moved(2022, 2, 1);
    // A stop closes the period with today's date, creating it first if none was stored. A moved
    // hire date shifts the start of the open period instead of adding a second one. Someone who
    // was stopped and stays so gets no invented period. A return to work keeps the closed period,
    // 2022-01-10..2022-01-31, and adds an open one from 2022-02-01.
    const struct {
        const char *trace;
        int status;              // stored
        bool periodOnHire;       // stored period from the hire date
        int newStatus;
        QDate newHire;
        QStringList expected;
    } cases[] = {
        {"unchanged at work without period", 1, false, 1, hired, {day(hired) + s("..")}},
        {"unchanged at work with period", 1, true, 1, hired, {day(hired) + s("..")}},
        {"stopped today", 1, true, 2, hired, {day(hired) + s("..") + day(today)}},
        {"stopped without period", 1, false, 2, hired, {day(hired) + s("..") + day(today)}},
        {"hire date moved", 1, true, 1, moved, {day(moved) + s("..")}},
        {"hire date moved without period", 1, false, 1, moved, {day(moved) + s("..")}},
        {"stopped stays stopped", 2, false, 2, hired, {}},
        {"back at work from a new date", 2, true, 1, moved,
         {day(hired) + s("..") + day(QDate(2022, 1, 31)), day(moved) + s("..")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        workers->closeAll();
        db().execute(s("DELETE FROM WORKER"));
        db().execute(s("DELETE FROM wsotpdt"));
        addEmployee(40, "فترة", c.status, hired);
        // A stored period ends on 2022-01-31 for a stopped employee; for one at work the null date
        // leaves it open.
        if (c.periodOnHire)
            addPeriod(40, hired, c.status == 2 ? QDate(2022, 1, 31) : QDate());
        employees().open();
        ASSERT_TRUE(employees().locate(s("W_NUM"), 40));
        employees().edit();
        // Status and hire date are both set before the single post, because the periods follow
        // from comparing the stored service with the saved one as a whole.
        employees().field(s("W_FLAG")).setValue(c.newStatus);
        employees().field(s("W_BGWRK")).setValue(c.newHire);
        employees().post();
        EXPECT_EQ(periods(40), c.expected);
    }
}

// ---------------------------------------------------------------- deleting an employee

class EmployeeDelete : public PersonnelTest
{
};

TEST_F(EmployeeDelete, EachDependentTableAloneBlocksWithItsCount)
{
    // The marker %1 becomes 1 and then 2, giving two differing rows for employee 50 in each table.
    // In WQard it fills the loan number, since the employee stands in the second column.
    const struct { const char *table; const char *values; const char *line; } tables[] = {
        {"WRATB", "(WR_NUM, WR_YEAR, WR_MON) VALUES (50, 2024, %1)", " راتب"},
        {"WDAWAM", "(WD_NUM, WD_DATE) VALUES (50, '2024-01-0%1')", " دوام"},
        {"WHOLDAY", "(WH_NUM, WH_DAYS) VALUES (50, %1)", " إجازة"},
        {"WLAWRD", "(WA_NUM, WA_DATE) VALUES (50, '2024-02-0%1')", " نهاية خدمة"},
        {"[science degree]", "(num, degree) VALUES (50, '%1')", " الدرجة العلمية"},
        {"assigments", "(num, job) VALUES (50, '%1')", " المهام"},
        {"permission", "(num, detail) VALUES (50, '%1')", " أذونات"},
        {"training", "(num, subject) VALUES (50, '%1')", " تدريب"},
        {"punsh", "(num, pmonth) VALUES (50, %1)", " جزاءات"},
        {"MKAFAT", "(num, pmonth) VALUES (50, %1)", " مكافآت"},
        {"experince", "(num, experience) VALUES (50, %1)", " خبرات"},
        {"WSOLAF", "(Ws_NUM, Ws_Amnt) VALUES (50, %1)", " سلف"},
        {"WQard", "(QNum, WNum) VALUES (%1, 50)", " قروض"},
    };
    addLeaveType(1, "سنوية");
    addEmployee(50, "محجوز");
    // A service period alone does not block a delete, so it must not show up in the refusal text
    // that each case compares in full.
    addPeriod(50, QDate(2020, 1, 1));
    for (const auto &table : tables) {
        SCOPED_TRACE(table.line);
        const QString tableName = s(table.table);
        for (int i = 1; i <= 2; ++i)
            db().execute(s("INSERT INTO ") + tableName + QLatin1Char(' ') + s(table.values).arg(i));
        const QString expected = s("لا يمكن الحذف") + QLatin1Char('\n') + s("2") + s(table.line)
            + QLatin1Char('\n');
        EXPECT_EQ(EmployeeRules(db()).deleteRefusal(50), expected);

        workers->TWORKER.open();
        ASSERT_TRUE(workers->TWORKER.locate(s("W_NUM"), 50));
        // The delete is refused as a whole: both the employee and his service period must still be
        // there afterwards.
        EXPECT_THROW(workers->TWORKER.deleteRecord(), Platform::RuleError);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 1);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM wsotpdt")), 1);
        // Emptying the table lets the next case prove that its own table blocks alone.
        db().execute(s("DELETE FROM ") + tableName);
    }
}

TEST_F(EmployeeDelete, CountsOfSeveralTablesInOneMessage)
{
    addEmployee(51, "كثير");
    for (int month = 1; month <= 3; ++month)
        db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON) VALUES (51, 2024, :m)"),
                     {{s("m"), month}});
    for (int d = 1; d <= 12; ++d)
        db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE) VALUES (51, :d)"),
                     {{s("d"), QDate(2024, 1, d)}});
    // Each blocking table adds one line with its count, salaries before attendance, and every line
    // ends with a line break. Tables without rows for the employee are left out.
    EXPECT_EQ(EmployeeRules(db()).deleteRefusal(51),
              s("لا يمكن الحذف\n3 راتب\n12 دوام\n"));
}

TEST_F(EmployeeDelete, BalancesAndPeriodsGoWithTheEmployee)
{
    addLeaveType(1, "سنوية");
    addEmployee(52, "مغادر");
    addEmployee(53, "باق");
    addPeriod(52, QDate(2020, 1, 1));
    // Employee 53 gets the same period and balance as 52 and is not deleted, so the counts at the
    // end show that the delete is limited to one employee's number.
    addPeriod(53, QDate(2020, 1, 1));
    // Only one leave type exists, so each employee receives exactly one balance row.
    EmployeeRules(db()).addMissingLeaveBalances(52);
    EmployeeRules(db()).addMissingLeaveBalances(53);
    workers->TWORKER.open();
    ASSERT_TRUE(workers->TWORKER.locate(s("W_NUM"), 52));
    workers->TWORKER.deleteRecord();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM wsotpdt WHERE ws_num = 52")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday WHERE wt_wnum = 52")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM wsotpdt WHERE ws_num = 53")), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday WHERE wt_wnum = 53")), 1);
}

// ---------------------------------------------------------------- rights in the engine

TEST_F(EmployeeSave, SavesAndDeletesCheckTheRights)
{
    const struct { const char *trace; std::optional<QStringList> rights; bool allowed; } cases[] = {
        {"no Employees row", std::nullopt, false},
        {"EmplFile off", QStringList{s("Dawam")}, false},
        {"EmplFile on", QStringList{s("EmplFile")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        // Every case logs in as user 7 with other rights, so his user and rights rows from the
        // case before are removed first.
        users().execute(s("DELETE FROM Users WHERE Code = '7'"));
        users().execute(s("DELETE FROM Employees WHERE userno = '7'"));
        logInAsClerk(c.rights);
        fillNew(60);
        if (c.allowed) {
            employees().post();
            // The saved employee is still the current record, so he can be deleted at once. This
            // tests the delete right too and leaves the table empty for the shared count below.
            employees().deleteRecord();
        } else {
            // The exception is caught by hand because its text matters: it must be the rights
            // refusal and not one of the rules about the employee's data.
            try {
                employees().post();
                ADD_FAILURE() << "saved without the right";
            } catch (const Platform::RuleError &error) {
                EXPECT_EQ(error.userMessage(), Personnel::PersonnelRights::refusalMessage());
            }
            employees().cancel();
        }
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 0);
    }
}
