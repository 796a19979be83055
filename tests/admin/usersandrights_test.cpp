#include "admin/menusecurity.h"
#include "admin/personnelrights.h"
#include "admin/userrights.h"
#include "admin/usersfile.h"

#include "core/passwordhash.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "tests/support/companytest.h"

#include <gtest/gtest.h>

#include <optional>

using Admin::PersonnelRights::Section;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The first-run data root with company 1 open and two more users: 2 (not an administrator)
// and 3 (not an administrator either), both paired with company 1.
class UsersAndRightsTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(open());
        users().executeScript(s(
            "INSERT INTO Users (Code, Name, Admin, Accnt) VALUES ('2', 'محاسب', 0, 1);"
            "INSERT INTO Users (Code, Name, Admin, Accnt) VALUES ('3', 'أمين مخزن', 0, 1);"
            "INSERT INTO GroupsUsers (GCode, UCode) VALUES ('1', '2');"
            "INSERT INTO GroupsUsers (GCode, UCode) VALUES ('1', '3');"));
        dm1f->TUsers.close();
        dm1f->TUsers.open();
        dm1f->TGroups.open();
        dm1f->TGroupsUsers.open();
        file.emplace(*dm1f);
    }
    Platform::Connection &users() { return dm1f->ADOGroupsUsers; }
    int count(const char *sql) { return users().scalar(s(sql)).toInt(); }
    bool toUser(const char *code) { return dm1f->TUsers.locate(s("Code"), s(code)); }

    std::optional<Admin::UsersFile> file;
};

TEST_F(UsersAndRightsTest, TheLastAdministratorStaysWhateverTheWindow)
{
    // Deleting him: refused by the users file and by the table itself.
    EXPECT_FALSE(file->mayDelete(s("1")));
    ASSERT_TRUE(toUser("1"));
    EXPECT_THROW(file->deleteUser(dm1f->TUsers), Platform::RuleError);
    EXPECT_THROW(dm1f->TUsers.deleteRecord(), Platform::RuleError);
    // Un-ticking his flag: refused when saved; the table keeps him an administrator.
    dm1f->TUsers.edit();
    dm1f->TUsers.field(s("Admin")).setValue(false);
    EXPECT_THROW(dm1f->TUsers.post(), Platform::RuleError);
    dm1f->TUsers.cancel();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE Admin <> 0"), 1);

    // Other users go; once 2 is an administrator too, 1 may lose the flag and then go.
    ASSERT_TRUE(toUser("3"));
    file->deleteUser(dm1f->TUsers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE Code = '3'"), 0);
    ASSERT_TRUE(toUser("2"));
    dm1f->TUsers.edit();
    dm1f->TUsers.field(s("Admin")).setValue(true);
    dm1f->TUsers.post();
    ASSERT_TRUE(toUser("1"));
    dm1f->TUsers.edit();
    dm1f->TUsers.field(s("Admin")).setValue(false);
    dm1f->TUsers.post();
    EXPECT_TRUE(file->mayDelete(s("1")));
    EXPECT_FALSE(file->mayDelete(s("2")));
}

TEST_F(UsersAndRightsTest, ADeletedUserLeavesNothingForTheNextHolderOfHisNumber)
{
    Admin::UserRights rights(*dm1f);
    rights.createRightsRows(s("2"));
    users().executeScript(s("INSERT INTO Employees (userno, EmplFile) VALUES ('2', 1);"
                            "INSERT INTO UserFinance (Code, Bills) VALUES ('2', 1);"));
    ASSERT_TRUE(toUser("2"));
    file->deleteUser(dm1f->TUsers);
    for (const char *sql : {"SELECT COUNT(*) FROM GroupsUsers WHERE UCode = '2'",
                            "SELECT COUNT(*) FROM UserFinDetail WHERE UCode = '2'",
                            "SELECT COUNT(*) FROM Employees WHERE userno = '2'",
                            "SELECT COUNT(*) FROM UserFinance WHERE Code = '2'"})
        EXPECT_EQ(count(sql), 0) << sql;
}

TEST_F(UsersAndRightsTest, APasswordIsKeptAsAHash)
{
    EXPECT_TRUE(file->codeTaken(s("2")));
    EXPECT_FALSE(file->codeTaken(s("4")));
    ASSERT_TRUE(toUser("2"));
    dm1f->TUsers.edit();
    Admin::UsersFile::setPassword(dm1f->TUsers, s("سر-2"));
    dm1f->TUsers.post();
    const QString stored = users().scalar(s("SELECT PassW FROM Users WHERE Code = '2'")).toString();
    EXPECT_FALSE(stored.contains(s("سر-2")));
    EXPECT_TRUE(Core::PasswordHash::verify(stored, s("سر-2")));
    // An empty box keeps the stored password.
    dm1f->TUsers.edit();
    Admin::UsersFile::setPassword(dm1f->TUsers, QString());
    dm1f->TUsers.post();
    EXPECT_EQ(users().scalar(s("SELECT PassW FROM Users WHERE Code = '2'")).toString(), stored);
}

TEST_F(UsersAndRightsTest, CompaniesAreAssignedOnceAndTakenBack)
{
    users().executeScript(s("INSERT INTO Groups (GCode, GDesc) VALUES ('2', 'ب');"
                            "INSERT INTO Groups (GCode, GDesc) VALUES ('3', 'ج');"));
    auto companiesOf = [this](const char *user) {
        return users()
            .scalar(s("SELECT group_concat(GCode, ',') FROM "
                      "(SELECT GCode FROM GroupsUsers WHERE UCode = :u ORDER BY GCode)"),
                    {{s("u"), s(user)}})
            .toString();
    };
    file->include(s("3"), s("2"));
    file->include(s("3"), s("2"));
    EXPECT_EQ(companiesOf("3"), s("1,2"));
    file->includeAll(s("3"));
    EXPECT_EQ(companiesOf("3"), s("1,2,3"));
    file->exclude(s("3"), s("1"));
    EXPECT_EQ(companiesOf("3"), s("2,3"));
    file->excludeAll(s("3"));
    EXPECT_EQ(companiesOf("3"), QString());
    EXPECT_EQ(companiesOf("2"), s("1"));   // the other users keep theirs
}

TEST_F(UsersAndRightsTest, RightsRowsComeOncePerListedType)
{
    Admin::UserRights rights(*dm1f);
    rights.open();
    ASSERT_TRUE(toUser("2"));
    const int listed = dm1f->ADOAccnt.scalar(s("SELECT COUNT(*) FROM Counters WHERE Dupl <> 4"))
                           .toInt();
    EXPECT_EQ(rights.createRightsRows(s("2")), listed);
    EXPECT_EQ(rights.createRightsRows(s("2")), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinDetail WHERE UCode = '2'"), listed);
    // Types of listing group 4 never get a row; each row carries its type's group, no right.
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinDetail WHERE BCode IN (47, 48, 228, 251, 252)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinDetail WHERE UCode = '2' AND "
                    "(\"All\" OR \"Add\" OR \"Edit\" OR Preview OR ReNum OR UpdPrices)"),
              0);
    EXPECT_EQ(count("SELECT Code FROM UserFinDetail WHERE UCode = '2' AND BCode = 140"), 5);
    // The two lists show the current user's rows, with the types' names.
    EXPECT_EQ(rights.documentRights.recordCount() + rights.reportRights.recordCount(), listed);
    ASSERT_TRUE(rights.reportRights.locate(s("BCode"), 140));
    EXPECT_EQ(rights.reportRights.field(s("RDesc")).asString(), s("كشف حساب"));
    // A new type gets its row at the next press.
    dm1f->ADOAccnt.execute(s("INSERT INTO Counters (Counter_No, Desc, Dupl) VALUES (99, 'جديد', 1)"));
    EXPECT_EQ(rights.createRightsRows(s("2")), 1);
    rights.close();
}

TEST_F(UsersAndRightsTest, TheSpaceBarTurnsAReportsPreviewOverAndBack)
{
    Admin::UserRights rights(*dm1f);
    rights.open();
    ASSERT_TRUE(toUser("2"));
    rights.createRightsRows(s("2"));
    ASSERT_TRUE(rights.reportRights.locate(s("BCode"), 143));
    rights.togglePreview();
    EXPECT_EQ(count("SELECT Preview FROM UserFinDetail WHERE UCode = '2' AND BCode = 143"), 1);
    rights.togglePreview();
    EXPECT_EQ(count("SELECT Preview FROM UserFinDetail WHERE UCode = '2' AND BCode = 143"), 0);
    rights.close();
}

// What the rights window writes is what the menu's rights rules read: a right given lets the
// user into the entry, the same right taken away shuts him out again.
TEST_F(UsersAndRightsTest, ARightRemovedInTheRightsWindowIsRefusedByTheMenu)
{
    Admin::UserRights rights(*dm1f);
    rights.open();
    ASSERT_TRUE(toUser("2"));
    rights.createRightsRows(s("2"));
    dm1f->CurUserCode = s("2");
    auto menu = [this] { return Admin::MenuSecurity(Admin::readMenuSecurityInput(*dm1f, *dm)); };
    auto setRight = [&rights](int type, const char *flag, bool on) {
        ASSERT_TRUE(rights.documentRights.locate(s("BCode"), type));
        rights.documentRights.edit();
        rights.documentRights.field(s(flag)).setValue(on);
        rights.documentRights.post();
    };

    EXPECT_FALSE(menu().isEnabled(s("N19")));   // receipt vouchers: no right yet
    setRight(57, "Add", true);
    setRight(58, "All", true);
    const Admin::MenuRights granted = menu();
    EXPECT_TRUE(granted.isEnabled(s("N19")));
    EXPECT_FALSE(granted.isEnabled(s("N100")));  // the list needs All or Preview
    EXPECT_TRUE(granted.isEnabled(s("N20")));
    EXPECT_TRUE(granted.isEnabled(s("N102")));
    EXPECT_FALSE(granted.isEnabled(s("N8")));

    setRight(57, "Add", false);
    setRight(58, "All", false);
    const Admin::MenuRights removed = menu();
    EXPECT_FALSE(removed.isEnabled(s("N19")));
    EXPECT_FALSE(removed.isEnabled(s("N20")));
    EXPECT_FALSE(removed.isEnabled(s("N102")));
    rights.close();
}

TEST_F(UsersAndRightsTest, PersonnelRightsGoBySection)
{
    Admin::PersonnelRights::openUserRow(*dm1f, s("2"));
    Platform::Dataset &employees = dm1f->TEmployees;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Employees WHERE userno = '2'"), 1);
    const QStringList all = Admin::PersonnelRights::columnsOf(Section::All, employees);
    EXPECT_EQ(all.size(), 63);   // every yes/no column of the row
    for (const QString &column : all)
        EXPECT_FALSE(employees.field(column).asBool()) << qPrintable(column);

    // The salaries switch grants and removes the whole section, nothing else.
    Admin::PersonnelRights::toggleSection(employees, Section::Salaries);
    const QStringList salaries = Admin::PersonnelRights::columnsOf(Section::Salaries, employees);
    EXPECT_EQ(salaries.size(), 23);
    for (const QString &column : all)
        EXPECT_EQ(employees.field(column).asBool(), salaries.contains(column))
            << qPrintable(column);
    Admin::PersonnelRights::toggleSection(employees, Section::Salaries);
    EXPECT_EQ(count("SELECT Rates + RatesCalc + RatbRep7 + Tasded FROM Employees "
                    "WHERE userno = '2'"),
              0);

    // Give all on the first page sets the rights no section page covers too.
    Admin::PersonnelRights::setSection(employees, Section::All, true);
    EXPECT_EQ(count("SELECT mangfiles + ratbchange + EmplStop FROM Employees WHERE userno = '2'"),
              3);
    // A second opening finds the row.
    Admin::PersonnelRights::openUserRow(*dm1f, s("2"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Employees WHERE userno = '2'"), 1);
}
