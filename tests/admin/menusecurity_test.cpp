/*
 * Checks which menu items and buttons a user's rights open, in two layers. The table test hands
 * built MenuSecurityInput values straight to MenuSecurity, with no company opened, and compares
 * the returned MenuRights item by item. The fixture tests work on a company instead:
 * readMenuSecurityInput gathers the same kind of input from the rows of the user in CurUserCode
 * and from the settings in the data module, and applyMenuSecurity also writes the outcome into
 * that module. Those fields outlive the call, so the fixture tests preset them to the opposite
 * value before checking what was written.
 */
#include "admin/menusecurity.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "tests/support/companytest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using Admin::MenuSecurity;
using Admin::MenuSecurityInput;
using Admin::RightsRow;

namespace {

// The four flags are positional: all, add, edit, preview. Each constant sets one flag alone, so a
// case shows what that flag opens by itself: code 140 with All leaves N106 closed, because that
// item looks at Preview.
constexpr RightsRow All{true, false, false, false};
constexpr RightsRow Add{false, true, false, false};
constexpr RightsRow Edit{false, false, true, false};
constexpr RightsRow Preview{false, false, false, true};
// A row that exists but grants nothing, as opposed to a code with no row. The cases expect the
// same result from both: N8 stays closed with {1, None} and with no rows.
constexpr RightsRow None{};

// Leaves the rights rows empty, so whatever a case finds open comes from the administrator flag,
// the work type and the sub-store option.
MenuSecurityInput administrator(int workType, bool subStores)
{
    MenuSecurityInput input;
    input.workType = workType;
    input.useSubStores = subStores;
    input.userFound = true;
    input.admin = true;
    return input;
}

// The pair type has a const key so that the list can be assigned to the rights map in one step.
// The administrator flag is left at its default, and the cases built here expect isAdmin to be
// false.
MenuSecurityInput user(int workType, std::initializer_list<std::pair<const int, RightsRow>> rows,
                       bool subStores = false, bool payroll = false)
{
    MenuSecurityInput input;
    input.workType = workType;
    input.useSubStores = subStores;
    input.userFound = true;
    input.payroll = payroll;
    input.rights = rows;
    return input;
}

// Every rights code of the menu with the same row.
MenuSecurityInput userWithEveryCode(const RightsRow &row, int workType = 0)
{
    // Sub-stores and payroll stay off here, which is why N17 is expected closed even when each
    // listed code has All.
    MenuSecurityInput input = user(workType, {});
    // The codes have gaps, so they are listed rather than counted through. A code missing from
    // this list gets no row, and an item that depends on it would look forbidden.
    for (int code : {1, 2, 3, 4, 11, 13, 20, 21, 22, 23, 30, 31, 32, 40, 41, 42, 45, 50, 51, 52,
                     53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 65, 66, 67, 68, 110, 111, 130,
                     140, 141, 142, 143, 144, 160, 161, 162, 170, 175, 190, 191, 192, 193, 199,
                     200, 201, 202, 203, 210, 211, 219, 220, 221, 222, 223, 224, 225, 226, 227,
                     240, 249, 250, 253, 254})
        input.rights[code] = row;
    return input;
}

// Only the items a case lists are checked; one left out may be open or closed without failing the
// test.
struct Expectation
{
    const char *item;
    bool enabled;
};

struct Case
{
    const char *name;
    MenuSecurityInput input;
    std::vector<Expectation> expected;
    // The defaults suit an ordinary user without the purchase right, so a case states these two
    // fields only when it expects something else or wants to be explicit.
    bool isAdmin = false;
    std::optional<bool> purchaseAllRight = std::nullopt;
};

} // namespace

TEST(MenuSecurityTest, EnablesTheItemsTheRulesAllow)
{
    // Many cases work in pairs that differ in one input: {40, Preview} leaves N62 closed and {40,
    // All} opens it, while {111, Add} opens N69 and {111, Preview} does not. Work type 0 is
    // general trade, 1 the fuel station and 3 the restaurant.
    const Case cases[] = {
        {"administrator, general trade, no sub-stores", administrator(0, false),
         {{"N8", true}, {"N62", true}, {"N167", true}, {"N311", true}, {"SpeedButton7", true},
          {"SpeedButton5", true}, {"N229", false}, {"N231", false}, {"N232", false},
          {"N234", false}, {"N273", false}, {"N242", false}, {"N17", false}, {"N18", false},
          {"N104", false}, {"N105", false}, {"N21", false}, {"N176", false}},
         true, std::nullopt},
        {"administrator, restaurant, sub-stores", administrator(3, true),
         {{"N229", true}, {"N231", true}, {"N232", true}, {"N273", true}, {"N242", false},
          {"N17", true}, {"N21", true}, {"N176", true}},
         true, std::nullopt},
        {"administrator, fuel station", administrator(1, false),
         {{"N242", true}, {"N229", false}, {"N273", false}},
         true, std::nullopt},
        {"E: edit or add opens entry items only", user(0, {{1, Edit}, {2, Add}}),
         {{"N8", true}, {"N230", true}, {"N57", false}, {"N94", true}, {"N10", true},
          {"N80", false}, {"N242", false}, {"N229", false}}},
        {"E with the fuel-station work type", user(1, {{1, Add}}),
         {{"N242", true}, {"N229", false}}},
        {"E with the restaurant work type", user(3, {{1, Add}}),
         {{"N229", true}, {"N242", false}}},
        {"R: preview opens lists, not entries", user(0, {{1, Preview}, {240, Preview}}),
         {{"N8", false}, {"N57", true}, {"N94", true}, {"N25", false}, {"N271", true},
          {"N93", true}, {"SpeedButton1", true}}},
        {"E/P: preview opens stock documents, code lists, currencies",
         user(0, {{41, Preview}, {42, Preview}, {219, Preview}, {227, Preview}, {253, Preview},
                  {254, Preview}}),
         {{"N136", true}, {"N137", true}, {"N113", true}, {"N275", true}, {"N278", true},
          {"N13", true}, {"N149", true}}},
        {"P: a report code looks at Preview alone",
         user(0, {{140, All}, {141, Preview}, {175, All}, {190, Preview}}),
         {{"N106", false}, {"N64", false}, {"SpeedButton3", false}, {"N107", true},
          {"SpeedButton11", true}, {"N79", false}, {"N187", false}, {"N60", true}}},
        {"A: the two item lists need All", user(0, {{40, Preview}}),
         {{"N62", false}, {"N254", false}, {"N178", true}, {"SpeedButton2", true},
          {"N28", false}}},
        {"A: All opens the item lists", user(0, {{40, All}}),
         {{"N62", true}, {"N254", true}, {"N28", true}}},
        {"A/Ad: deposits accept All or Add", user(0, {{111, Add}}),
         {{"N69", true}, {"N282", true}}},
        {"A/Ad: preview opens no deposit item", user(0, {{111, Preview}}),
         {{"N69", false}, {"N282", false}}},
        {"manufacturing for sales follows the entry flags of 200",
         user(0, {{200, Preview}, {162, Preview}}),
         {{"N84", true}, {"N92", false}, {"N83", false}, {"N283", true}}},
        {"a user with Preview everywhere", userWithEveryCode(Preview),
         {{"N57", true}, {"N106", true}, {"N136", true}, {"N21", false}, {"N275", true},
          {"SpeedButton2", true}, {"N62", false}, {"N254", false}, {"N69", false},
          {"N282", false}, {"N92", false}, {"N8", false}, {"N19", false}, {"N167", false}}},
        {"sub-store items need the option for every user", userWithEveryCode(All),
         {{"N17", false}, {"N18", false}, {"N104", false}, {"N105", false}, {"N21", false},
          {"N176", false}, {"N124", false}, {"N8", true}},
         false, true},
        {"with sub-stores the rows decide", user(0, {{30, All}, {31, None}, {170, Preview}}, true),
         {{"N17", true}, {"N18", true}, {"N104", false}, {"N105", false}, {"N176", true},
          {"N21", false}}},
        {"a missing row means no right", user(0, {}),
         {{"N8", false}, {"N57", false}, {"N106", false}, {"SpeedButton3", false},
          {"N62", false}, {"N45", false}, {"N37", false}, {"N187", false}, {"N312", true},
          {"N98", true}, {"EXIT2", true}, {"SpeedButton6", true}, {"SpeedButton5", false},
          {"SpeedButton7", false}}},
        {"code 1 reads its own row, not the user's first", user(0, {{0, All}, {1, None}, {2, All}}),
         {{"N8", false}, {"N57", false}, {"N10", true}}},
        {"restaurant orders follow the work type alone", user(3, {}),
         {{"N232", true}, {"N234", true}, {"N273", true}, {"N229", false}, {"N231", false},
          {"N237", false}}},
        {"restaurant codes are skipped outside restaurants", user(0, {{211, All}, {202, All}}),
         {{"N273", false}, {"N231", false}}},
        {"the tools are for administrators", userWithEveryCode(All, 3),
         {{"N167", false}, {"N168", false}, {"N251", false}, {"N261", false}, {"N263", false},
          {"N277", false}, {"N311", false}, {"N237", true}, {"N231", true}},
         false, true},
        {"payroll flag opens options and personnel buttons", user(0, {}, false, true),
         {{"SpeedButton7", true}, {"SpeedButton5", true}}},
        {"purchase bills with All", user(0, {{3, All}}),
         {{"N9", true}, {"N73", true}}, false, true},
        {"purchase bills without All", user(0, {{3, Edit}}),
         {{"N9", true}, {"N73", false}}, false, false},
        {"a user without a users row", MenuSecurityInput{},
         {{"N8", false}, {"N167", false}, {"SpeedButton5", true}, {"SpeedButton7", true}},
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Admin::MenuRights rights = MenuSecurity(c.input);
        for (const Expectation &e : c.expected) {
            // With the case name traced above it, a failure names both the case and the item, and
            // the remaining items are still checked.
            SCOPED_TRACE(e.item);
            EXPECT_EQ(rights.isEnabled(QString::fromLatin1(e.item)), e.enabled);
        }
        EXPECT_EQ(rights.isAdmin, c.isAdmin);
        // Only the rules of a user who is not an administrator set the purchase right.
        EXPECT_EQ(rights.purchaseAllRight.has_value(), !c.isAdmin);
        // Both sides fall back to false, so a case that omits the purchase right still expects it
        // to be off; it is not left unchecked.
        EXPECT_EQ(rights.purchaseAllRight.value_or(false), c.purchaseAllRight.value_or(false));
    }
}

// The inputs come from the logged-in user's rows only, and applying them sets the program
// state the menu leaves behind.
class MenuSecurityStateTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // User 2 is an ordinary user with payroll and two rights rows. The row for code 141
        // belongs to user 1 and is there to show up if the reading ever mixes users. "All" is
        // quoted because it is an SQL keyword.
        dm1f->ADOGroupsUsers.executeScript(QStringLiteral(
            "INSERT INTO Users (Code, Name, Admin, Payroll) VALUES ('2', 'b', 0, 1);"
            "INSERT INTO UserFinDetail (UCode, BCode, \"All\", Preview) VALUES ('2', 3, 1, 0);"
            "INSERT INTO UserFinDetail (UCode, BCode, \"All\", Preview) VALUES ('2', 140, 0, 1);"
            "INSERT INTO UserFinDetail (UCode, BCode, \"All\", Preview) VALUES ('1', 141, 0, 1);"));
    }
};

TEST_F(MenuSecurityStateTest, ReadsTheLoggedInUsersRowsAndSetsTheProgramState)
{
    dm1f->CurUserCode = QStringLiteral("2");
    dm->WorkType = 3;
    dm->UseSubStores = true;
    // DocType and IsAdmin start at values the call must change, so the checks below cannot pass on
    // leftovers.
    dm->DocType = 57;
    dm->IsAdmin = true;
    const MenuSecurityInput input = Admin::readMenuSecurityInput(*dm1f, *dm);
    EXPECT_EQ(input.workType, 3);
    EXPECT_TRUE(input.useSubStores);
    EXPECT_TRUE(input.userFound);
    EXPECT_FALSE(input.admin);
    EXPECT_TRUE(input.payroll);
    // Two rows, not three, proves that user 1's row was left out. This is an ASSERT because the
    // at() calls below throw when a code is missing.
    ASSERT_EQ(input.rights.size(), 2u);
    EXPECT_TRUE(input.rights.at(3).all);
    EXPECT_TRUE(input.rights.at(140).preview);

    // Takes the modules rather than the input read above, so this also covers its own reading of
    // the rows. The purchase right comes from All on code 3, and N106 from Preview on code 140.
    const Admin::MenuRights rights = Admin::applyMenuSecurity(*dm1f, *dm);
    EXPECT_EQ(dm->DocType, 0);
    EXPECT_FALSE(dm->IsAdmin);
    EXPECT_TRUE(dm->PurchaseAllRight);
    EXPECT_TRUE(rights.isEnabled(QStringLiteral("N106")));
    EXPECT_FALSE(rights.isEnabled(QStringLiteral("N107")));   // user 1's row
}

// A users database that cannot be read grants nothing: neither the administrator's nor the
// purchase right stays from what was set before.
TEST_F(MenuSecurityStateTest, AUsersDatabaseThatCannotBeReadLeavesEveryRightOff)
{
    // One table is unreadable at a time, so a failure in either read is covered while the other
    // table is intact.
    for (const char *table : {"Users", "UserFinDetail"}) {
        SCOPED_TRACE(table);
        dm1f->CurUserCode = QStringLiteral("2");
        // Set again in each round, because the round before is expected to have cleared both
        // flags.
        dm->IsAdmin = true;
        dm->PurchaseAllRight = true;
        Platform::Connection &users = dm1f->ADOGroupsUsers;
        // Renaming makes the query fail but keeps the rows, so the table can be put back
        // unchanged.
        users.execute(QStringLiteral("ALTER TABLE %1 RENAME TO Unreadable").arg(QLatin1String(table)));
        // EXPECT rather than ASSERT, so that the table gets its name back even when this check
        // fails.
        EXPECT_THROW(Admin::applyMenuSecurity(*dm1f, *dm), Platform::DatabaseError);
        users.execute(QStringLiteral("ALTER TABLE Unreadable RENAME TO %1").arg(QLatin1String(table)));
        EXPECT_FALSE(dm->IsAdmin);
        EXPECT_FALSE(dm->PurchaseAllRight);
    }
    // The administrator, read, needs no purchase right of his own.
    dm1f->CurUserCode = QStringLiteral("1");
    // An administrator's MenuRights carries no purchase value, so this stale true shows that the
    // stored field is cleared in that case too.
    dm->PurchaseAllRight = true;
    Admin::applyMenuSecurity(*dm1f, *dm);
    EXPECT_TRUE(dm->IsAdmin);
    EXPECT_FALSE(dm->PurchaseAllRight);
}
