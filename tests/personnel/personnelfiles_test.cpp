/*
 * Runs the personnel code against a real company database and its menu tables: saving and deleting
 * projects, jobs and banks, the employee search list, menu rights, and the opening of a company
 * file that lacks tables. The database tests on PersonnelTest start with the company open and the
 * administrator logged in. They write employees directly by SQL, then go through the module's
 * datasets, so that a post or delete meets the rules under test. The two menu tests need no
 * database. The last test builds its own incomplete file before the company is opened, so it
 * stands on the plainer CompanyTest.
 */
#include "personnelfixture.h"

#include "personnel/codefilerules.h"
#include "personnel/personnelmenu.h"
#include "personnel/personnelrights.h"
#include "personnel/workersearch.h"

#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "platform/errors.h"

#include <QFile>

using Personnel::CodeFileRules;

namespace {

// Serves the plain TESTs; tests built on PersonnelTest find that class's own member of the same
// name first. The Arabic literals are read as UTF-8, so this source must stay saved in that
// encoding.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// ---------------------------------------------------------------- projects, jobs and banks

class CodeFiles : public PersonnelTest
{
protected:
    // Returns the module's own dataset rather than a fresh one on the same table, because the
    // checks below expect its post and delete to be refused by rules attached to it.
    Platform::Dataset &file(CodeFileRules::Kind kind)
    {
        switch (kind) {
        case CodeFileRules::Kind::Project:
            return workers->TWPROJ;
        case CodeFileRules::Kind::Job:
            return workers->TWJOB;
        case CodeFileRules::Kind::Bank:
            return workers->TWBANK;
        }
        return workers->TWJOB;
    }

    // Opens the dataset only on first use, so a second call appends to the same open rows. The row
    // goes through post(), so the code must be filled in and not yet taken, or the post throws.
    void addRow(CodeFileRules::Kind kind, int code)
    {
        Platform::Dataset &rows = file(kind);
        if (!rows.isActive())
            rows.open();
        rows.append();
        rows.field(s("code")).setValue(code);
        rows.post();
    }
};

// Each pass puts one table through the same sequence with codes 5 and 6: 5 becomes the number that
// is taken and referred to, 6 the one that may be edited and finally deleted.
TEST_F(CodeFiles, SaveAndDeleteGuards)
{
    using Kind = CodeFileRules::Kind;
    const struct {
        Kind kind;
        const char *table;
        const char *employeeColumn;
        const char *refusal;
    } files[] = {
        {Kind::Project, "WPROJ", "W_WRKPL", "لا يمكن حذف هذا لمشروع لأن هناك موظفين مسجلين  فيه"},
        {Kind::Job, "WJOB", "W_JOB", "لا يمكن حذف هذالوظيفة لأن هناك موظفين مسجلين  فيه"},
        {Kind::Bank, "WBANK", "W_BANKNO", "لا يمكن حذف هذالبنك لأن هناك موظفين مسجلين  فيه"},
    };
    // The later UPDATE of WORKER has no WHERE and needs a row to change; without this employee
    // nothing would refer to code 5 and the delete would not be refused.
    addEmployee(1, "عامل");
    for (const auto &f : files) {
        SCOPED_TRACE(f.table);
        Platform::Dataset &rows = file(f.kind);
        const CodeFileRules rules(f.kind, db());
        addRow(f.kind, 5);
        addRow(f.kind, 6);
        // count() returns the first value of the query as a number, so this reads the USER_NO
        // stored in the row and does not count rows. addRow sets only the code, so the 1 is not
        // written by the test.
        EXPECT_EQ(count(s("SELECT USER_NO FROM ") + s(f.table) + s(" WHERE code = 5")), 1);

        // A number that is taken, empty or changed is refused at the save.
        rows.append();
        rows.field(s("code")).setValue(5);
        EXPECT_EQ(rules.saveRefusal(rows), s("تكرار .. الرقم مسجل"));
        EXPECT_THROW(rows.post(), Platform::RuleError);
        // The refused post leaves the new row in editing, so the same row can go on to the
        // empty-number case before cancel() drops it.
        rows.field(s("code")).clear();
        EXPECT_EQ(rules.saveRefusal(rows), s("يجب تسجيل الرقم"));
        rows.cancel();
        ASSERT_TRUE(rows.locate(s("code"), 6));
        rows.edit();
        EXPECT_FALSE(rules.saveRefusal(rows).has_value());   // its own number
        // Number 7 is free, so this refusal comes from changing the number of a stored row and not
        // from a duplicate.
        rows.field(s("code")).setValue(7);
        EXPECT_THROW(rows.post(), Platform::RuleError);
        rows.cancel();

        // A row an employee refers to stays.
        db().execute(s("UPDATE WORKER SET ") + s(f.employeeColumn) + s(" = 5"));
        EXPECT_EQ(rules.deleteRefusal(5), s(f.refusal));
        ASSERT_TRUE(rows.locate(s("code"), 5));
        EXPECT_THROW(rows.deleteRecord(), Platform::RuleError);
        // The delete check reports "allowed" as an empty text, whereas saveRefusal reports it as
        // an optional without a value.
        EXPECT_TRUE(rules.deleteRefusal(6).isEmpty());
        ASSERT_TRUE(rows.locate(s("code"), 6));
        rows.deleteRecord();
        // Of 5 and 6 only 5 is left, which also shows that none of the refused posts reached the
        // table.
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM ") + s(f.table)), 1);
    }
}

TEST_F(CodeFiles, AttendanceDaysKeepAWorkPlace)
{
    // No employee is added here, so the refusal has to come from the attendance day, and its text
    // differs from the one about employees.
    addRow(CodeFileRules::Kind::Project, 3);
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_WRKPL) VALUES (1, '2024-01-01', 3)"));
    EXPECT_EQ(CodeFileRules(CodeFileRules::Kind::Project, db()).deleteRefusal(3),
              s("لا يمكن حذف هذا لمشروع لأن هناك دوام مسجل فيه"));
}

TEST_F(CodeFiles, SavesNeedTheSupportFilesRight)
{
    // The clerk's Employees row holds EmplFile alone. Code 1 is filled in and free, so the number
    // rules have nothing against it and the refusal comes from the missing right.
    logInAsClerk(QStringList{s("EmplFile")});
    Platform::Dataset &jobs = workers->TWJOB;
    jobs.open();
    jobs.append();
    jobs.field(s("code")).setValue(1);
    EXPECT_THROW(jobs.post(), Platform::RuleError);
    jobs.cancel();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WJOB")), 0);
}

// ---------------------------------------------------------------- the employee search list

class WorkerSearchList : public PersonnelTest
{
protected:
    // Gives the numbers in list order, so comparisons check the sorting as well as the filter. The
    // list stays open afterwards, and callers go on to read or search it.
    QList<int> listed(const Personnel::WorkerSearch::Filter &filter)
    {
        Personnel::WorkerSearch::prepare(list, filter);
        list.open();
        QList<int> numbers;
        for (list.first(); !list.eof(); list.next())
            numbers.append(list.field(s("W_NUM")).asInt());
        return numbers;
    }

    // The base SetUp has to run first, since db() is the connection of the company it opens.
    void SetUp() override
    {
        PersonnelTest::SetUp();
        list.setConnection(&db());
        Personnel::WorkerSearch::setUp(list);
        // By name the order is 120, 7, 30, 12, and by number 7, 12, 30, 120, so the two sortings
        // cannot be confused. Employee 120 is the only stopped one; 12 and 120 share work place 3,
        // and 7 and 30 have none.
        addEmployee(12, "سمير خالد");
        addEmployee(120, "أحمد سامي", 2);
        addEmployee(7, "خالد علي");
        addEmployee(30, "زياد", 1);
        db().execute(s("UPDATE WORKER SET W_WRKPL = 3 WHERE W_NUM IN (12, 120)"));
        db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (3, 'المستودع')"));
    }

    Platform::Dataset list;
};

TEST_F(WorkerSearchList, FiltersOfTheTags)
{
    using Mode = Personnel::WorkerSearch::Mode;
    // For tag 1, work place 3 leaves 12 and 120, and the status then drops the stopped 120. In the
    // last case a "%" taken as an SQL wildcard would list all four employees, so the empty result
    // shows it is matched literally.
    const struct {
        const char *trace;
        Personnel::WorkerSearch::Filter filter;
        QList<int> expected;
    } cases[] = {
        // Tag 0: every place and status, ordered by name.
        {"tag 0", {Mode::NamePart, {}, 0, 9, 1, 9}, {120, 7, 30, 12}},
        // Tag 1 from a day of work place 3: employees at work there.
        {"tag 1", {Mode::NamePart, {}, 3, 0, 1, 0}, {12}},
        // Tag 2: at work, every place, ordered by name.
        {"tag 2", {Mode::NamePart, {}, 0, 9, 1, 0}, {7, 30, 12}},
        {"stopped only", {Mode::NamePart, {}, 0, 9, 2, 0}, {120}},
        {"part of the name", {Mode::NamePart, s("خالد"), 0, 9, 1, 9}, {7, 12}},
        {"by number ignores the text", {Mode::Number, s("خالد"), 0, 9, 1, 9}, {7, 12, 30, 120}},
        {"a text with wildcards is plain text", {Mode::NamePart, s("%"), 0, 9, 1, 9}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(listed(c.filter), c.expected);
    }
    // Loaded by number so that the first row is 7, without a work place, and the last is 120,
    // stopped and in place 3. A missing project gives an empty WorkPlace but does not drop the
    // employee from the list.
    listed({Mode::Number, {}, 0, 9, 1, 9});
    list.first();
    EXPECT_EQ(list.field(s("CaseDesc")).asString(), s("على رأس العمل"));
    EXPECT_EQ(list.field(s("WorkPlace")).asString(), QString());
    list.last();
    EXPECT_EQ(list.field(s("CaseDesc")).asString(), s("موقوف"));
    EXPECT_EQ(list.field(s("WorkPlace")).asString(), s("المستودع"));
}

TEST_F(WorkerSearchList, TypingMovesToANumberOrAName)
{
    using Mode = Personnel::WorkerSearch::Mode;
    listed({Mode::Number, {}, 0, 9, 1, 9});
    EXPECT_TRUE(Personnel::WorkerSearch::moveTo(list, Mode::Number, s("12")));
    EXPECT_EQ(list.field(s("W_NUM")).asInt(), 12);
    // No listed number is or starts with 9; a failed search must leave the current row where it
    // was, here on 12.
    EXPECT_FALSE(Personnel::WorkerSearch::moveTo(list, Mode::Number, s("9")));
    EXPECT_EQ(list.field(s("W_NUM")).asInt(), 12);
    listed({Mode::NameStart, {}, 0, 9, 1, 9});
    EXPECT_TRUE(Personnel::WorkerSearch::moveTo(list, Mode::NameStart, s("ز")));
    EXPECT_EQ(list.field(s("W_NUM")).asInt(), 30);
}

// ---------------------------------------------------------------- rights of the main menu

TEST(PersonnelMenuRights, GovernedEntriesFollowTheEmployeesRow)
{
    using Personnel::PersonnelRights;
    // Puts in every listed column as false before switching on the named ones, so a right that is
    // off is present and false. That is a different case from having no Employees row, which is
    // passed as nullopt.
    const auto row = [](std::initializer_list<const char *> on) {
        QHash<QString, bool> columns;
        for (const char *column : {"EmplFile", "mangfiles", "Dawam", "DawmRep1", "Holidays",
                                   "Rates", "RatbRep6", "SupportFiles"})
            columns.insert(s(column), false);
        for (const char *column : on)
            columns.insert(s(column), true);
        return columns;
    };
    // One right does not open everything near it: with Holidays set and Rates unset, LeaveMenu and
    // LeaveEntry are on while LeaveBalances is off. Without an Employees row, entries that no
    // right governs, such as AdvancesMenu, stay on.
    const struct {
        const char *trace;
        PersonnelRights rights;
        QStringList enabled;
        QStringList disabled;
    } cases[] = {
        {"administrator", PersonnelRights::administrator(),
         {s("FileMenu"), s("WorkerFile"), s("SalaryBanks"), s("ConstantsMenu"), s("LedgerButton")},
         {}},
        {"no Employees row", PersonnelRights::user(std::nullopt, std::nullopt),
         {s("AdvancesMenu"), s("AdvanceEntry"), s("StatisticsMenu"), s("ToolsMenu")},
         {s("FileMenu"), s("WorkerFile"), s("AttendanceMenu"), s("SalaryBanks"),
          s("ConstantsMenu"), s("LedgerButton")}},
        {"EmplFile off", PersonnelRights::user(row({"Dawam", "RatbRep6"}), true),
         {s("AttendanceMenu"), s("DailyAttendance"), s("SalaryBanks"), s("LedgerButton")},
         {s("FileMenu"), s("WorkerFile"), s("PersonalReport"), s("AttendanceDetail")}},
        {"RatbRep6 off", PersonnelRights::user(row({"EmplFile", "Holidays"}), false),
         {s("FileMenu"), s("WorkerFile"), s("PersonalReport"), s("LeaveMenu"), s("LeaveEntry")},
         {s("SalaryBanks"), s("LeaveBalances"), s("LedgerButton"), s("DailyAttendance")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trace);
        const Personnel::PersonnelMenuRights menu(c.rights);
        for (const QString &name : c.enabled)
            EXPECT_TRUE(menu.isEnabled(name)) << qPrintable(name);
        for (const QString &name : c.disabled)
            EXPECT_FALSE(menu.isEnabled(name)) << qPrintable(name);
    }
}

TEST(PersonnelMenu, EveryEntryNamedOnceAndGovernedMenusAsTheTableSays)
{
    QSet<QString> names;
    for (const Admin::MenuEntry &entry : Personnel::personnelMenuEntries()) {
        EXPECT_FALSE(names.contains(entry.name)) << qPrintable(entry.name);
        names.insert(entry.name);
        // Only items must name an existing parent; entries of other kinds are not checked for one.
        if (entry.kind == Admin::MenuEntry::Kind::Item) {
            EXPECT_NE(Personnel::findPersonnelMenuEntry(entry.parent), nullptr);
        }
    }
    // An empty right means that the entry is not governed. Several entries may share one, as
    // LateArrivals and ShortAttendance do.
    const struct { const char *entry; const char *right; } governed[] = {
        {"FileMenu", "EmplFile"}, {"AdminMenu", "mangfiles"}, {"AttendanceMenu", "Dawam"},
        {"LateArrivals", "DawmRep7"}, {"ShortAttendance", "DawmRep7"}, {"LeaveMenu", "Holidays"},
        {"LeaveBalances", "Rates"}, {"SalaryEntries", "Esthkak"}, {"SalaryAllowances", "RatbRep7"},
        {"EndOfServiceReport", "Mostahkat"}, {"SalaryChange", "ratbchange"},
        {"ConstantsMenu", "SupportFiles"}, {"AdvancesMenu", ""}, {"StatisticsMenu", ""}};
    for (const auto &g : governed)
        EXPECT_EQ(Personnel::governingRight(s(g.entry)), s(g.right)) << g.entry;
    const Admin::MenuEntry *statistics = Personnel::findPersonnelMenuEntry(s("Statistics10"));
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->parent, s("StatisticsLeave"));
    // Stops the test here if the size differs, because controls[1] is read next.
    ASSERT_EQ(statistics->controls.size(), 2);
    EXPECT_EQ(statistics->controls[1].index, 10);
}

// ---------------------------------------------------------------- existing company files

class ExistingCompanyFile : public TestSupport::CompanyTest
{
};

// PersonnelTest would not do here: its SetUp already opens the company, and the tables must be
// gone before that happens.
TEST_F(ExistingCompanyFile, OpeningAddsTheMissingTablesWithTheirReferenceRows)
{
    const QString file = Core::CompanyOpening::companyFilePath(root, s("1"));
    {
        // The inner block ends this connection's life before open() works on the same file.
        Platform::Connection old(s("old company"));
        old.open(file);
        // Dropping tables from a complete file makes it look like an older one. The rows added to
        // Facmast and WJOB, which are kept, later show that existing data is untouched.
        for (const char *table : {"WORKER", "wsotpdt", "WeekDays", "WTAX2", "ratbconst"})
            old.execute(s("DROP TABLE ") + s(table));
        old.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (5, 'قديم')"));
        old.execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'محاسب')"));
    }
    ASSERT_TRUE(open());
    Platform::Connection &company = dm1f->ADOAccnt;
    for (const char *table : {"WORKER", "wsotpdt", "WeekDays", "WTAX2", "ratbconst"})
        EXPECT_TRUE(company.hasTable(s(table))) << table;
    // The dropped tables come back filled and not just created: seven week days, one WTAX2 row and
    // the 30 in ratbconst.
    EXPECT_EQ(company.scalar(s("SELECT COUNT(*) FROM WeekDays")).toInt(), 7);
    EXPECT_EQ(company.scalar(s("SELECT COUNT(*) FROM WTAX2")).toInt(), 1);
    EXPECT_EQ(company.scalar(s("SELECT dayofmonth FROM ratbconst")).toInt(), 30);
    // What the file had stays as it was.
    EXPECT_EQ(company.scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = 5")).toString(),
              s("قديم"));
    EXPECT_EQ(company.scalar(s("SELECT COUNT(*) FROM WJOB")).toInt(), 1);
    // The indexes came with the tables, and a second opening adds nothing.
    EXPECT_TRUE(company.scalar(s("SELECT 1 FROM sqlite_master WHERE name = 'WORKER_W_NAME'"))
                    .isValid());
    // An empty result means no table was missing any more. The week days still number 7, so the
    // reference rows were not inserted a second time.
    EXPECT_TRUE(Core::DatabaseFiles::addMissingTables(company).isEmpty());
    EXPECT_EQ(company.scalar(s("SELECT COUNT(*) FROM WeekDays")).toInt(), 7);
}
