/*
 * Decides which menu items and speed buttons a user may use. The work type, the sub-store option
 * and the user's database rows are gathered into one input value, the rules turn that into a set
 * of states without touching the database, and the last step stores the resulting rights in the
 * data module. The rules per rights code are rows of a constant table that one loop interprets.
 * Rules run in a fixed sequence and a later state replaces an earlier one for the same item, so a
 * condition that must survive has to be repeated in the later rule.
 */
#include "menusecurity.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"

#include "platform/connection.h"

#include <QStringList>

#include <initializer_list>

namespace Admin {

namespace {

// Which flags of a rights row enable an item (any one of them).
enum class Need {
    Entry,            // All, Edit, Add
    Review,           // All, Preview
    EntryOrPreview,   // All, Edit, Add, Preview
    Preview,          // Preview alone
    All,              // All alone
    AllOrAdd,         // All, Add
};

// A condition that holds for every user and comes on top of the flags.
enum class Also { Nothing, WorkType3, WorkType1, SubStores };

// The item is enabled only when the flags satisfy `need` and `also` holds too. `item` has to match
// the component name used when the state is looked up: a misspelt name raises no error, it just
// records a state under that name.
struct ItemRule
{
    const char *item;
    Need need;
    Also also = Also::Nothing;
};

// `items` is an initializer_list, which only points at its elements. This works because the
// elements are written in the braces of a table with static lifetime; a CodeRule built in a
// function and returned from it would point at a dead array.
struct CodeRule
{
    int code;
    std::initializer_list<ItemRule> items;
    bool restaurantOnly = false;   // looked at only when the work type is 3
};

// With these, {"N8", E} reads: N8 is enabled when All, Edit or Add is set.
constexpr Need E = Need::Entry;
constexpr Need R = Need::Review;
constexpr Need EP = Need::EntryOrPreview;
constexpr Need P = Need::Preview;
constexpr Need A = Need::All;
constexpr Need AAd = Need::AllOrAdd;

// The rights codes in the order the rules go through them, with the items and speed buttons
// each governs.
const CodeRule codeRules[] = {
    {1, {{"N8", E}, {"N230", E}, {"N229", E, Also::WorkType3}, {"N242", E, Also::WorkType1},
         {"N57", R}, {"N94", EP}}},
    {2, {{"N10", E}, {"N309", E}, {"N80", R}, {"N96", EP}}},
    {3, {{"N9", E}, {"N308", E}, {"N73", R}, {"N95", EP}}},
    {4, {{"N11", E}, {"N82", R}, {"N97", EP}, {"N310", E}}},
    {130, {{"N128", E}, {"N130", R}}},
    {11, {{"N116", E}, {"N117", R}}},
    {13, {{"N122", E}, {"N123", R}}},
    {20, {{"N14", E}, {"N53", R}}},
    {21, {{"N15", E}, {"N55", R}}},
    {22, {{"N169", E}, {"N170", R}}},
    {23, {{"N172", E}, {"N173", R}}},
    {30, {{"N17", E, Also::SubStores}, {"N18", R, Also::SubStores}}},
    {31, {{"N104", E, Also::SubStores}, {"N105", R, Also::SubStores}}},
    {32, {{"N16", E}, {"N56", R}}},
    {40, {{"N28", E}, {"N62", A}, {"N178", R}, {"N254", A}, {"SpeedButton2", R}}},
    {41, {{"N136", EP}, {"N113", R}}},
    {42, {{"N137", EP}, {"N125", R}}},
    {45, {{"N21", EP, Also::SubStores}}},
    {50, {{"N12", E}, {"N78", R}}},
    {51, {{"N142", E}, {"N143", R}}},
    {52, {{"N145", E}, {"N146", R}}},
    {53, {{"N150", E}, {"N151", R}}},
    {54, {{"N153", E}, {"N154", R}}},
    {55, {{"N256", E}, {"N257", R}}},
    {56, {{"N259", E}, {"N260", R}}},
    {57, {{"N19", E}, {"N100", R}}},
    {58, {{"N20", E}, {"N102", R}}},
    {59, {{"N126", E}, {"N175", R}}},
    {60, {{"N30", E}, {"N44", R}}},
    {61, {{"N49", E}, {"N50", R}}},
    {62, {{"N161", E}, {"N162", R}}},
    {63, {{"N267", E}, {"N268", R}}},
    {65, {{"N296", E}, {"N297", R}, {"N303", R}}},
    {66, {{"N299", E}, {"N300", R}, {"N304", R}}},
    {67, {{"N288", E}, {"N289", R}, {"N293", R}}},
    {68, {{"N291", E}, {"N292", R}, {"N294", R}}},
    {175, {{"N79", P}, {"N112", P}, {"N135", P}, {"N140", P}, {"N156", P}, {"N157", P},
           {"N210", P}, {"N187", P}, {"N199", P}, {"N200", P}, {"N201", P}, {"N202", P},
           {"N223", P}}},
    {110, {{"N48", R}, {"N52", R}, {"N59", R}, {"SpeedButton9", R}}},
    {111, {{"N69", AAd}, {"N282", AAd}}},
    {140, {{"N64", P}, {"N106", P}, {"N280", P}, {"SpeedButton3", P}}},
    {141, {{"N107", P}, {"SpeedButton11", P}}},
    {142, {{"N37", P}, {"SpeedButton10", P}, {"SpeedButton12", P}}},
    {143, {{"N108", P}, {"SpeedButton17", P}}},
    {144, {{"N38", P}}},
    {160, {{"SpeedButton13", P}, {"N42", P}}},
    {161, {{"N121", P}, {"N185", P}}},
    {162, {{"N90", P}, {"N91", P}, {"N179", P}, {"N180", P}, {"N243", P}, {"N247", P},
           {"N248", P}, {"N174", P}, {"N238", P}, {"N249", P}, {"N265", P}, {"N283", P}}},
    {170, {{"N124", P}, {"N176", P, Also::SubStores}, {"SpeedButton15", P}}},
    {190, {{"N60", P}}},
    {191, {{"N66", P}}},
    {192, {{"N164", P}}},
    {193, {{"N165", P}}},
    {199, {{"N45", E}, {"N88", R}}},
    {200, {{"N83", E}, {"N84", R}, {"N92", E}}},
    {203, {{"N305", E}, {"N307", R}}},
    {201, {{"N231", E, Also::WorkType3}}, true},
    {202, {{"N236", E}}, true},
    {210, {{"N235", E}}, true},
    {211, {{"N237", E}}, true},
    {219, {{"N275", EP}}},
    {220, {{"N245", EP}}},
    {221, {{"N286", EP}}},
    {222, {{"N148", EP}}},
    {223, {{"N270", EP}}},
    {224, {{"N274", EP}}},
    {225, {{"N253", EP}}},
    {226, {{"N269", EP}}},
    {227, {{"N278", EP}}},
    {240, {{"N25", E}, {"N93", R}, {"N110", R}, {"N271", R}, {"SpeedButton1", R}}},
    {249, {{"N181", E}, {"N226", R}}},
    {250, {{"N26", E}, {"N27", R}}},
    {253, {{"N13", EP}}},
    {254, {{"N149", EP}}},
};

// These items carry Also::SubStores in the code table as well, because for a user who is not an
// administrator the table's result replaces the state set from this list.
const char *const subStoreItems[] = {"N17", "N18", "N104", "N105", "N21", "N176"};
// N229 and N231 are set again by codes 1 and 201, which repeat the work type condition. The other
// three occur in no code rule.
const char *const restaurantItems[] = {"N229", "N231", "N232", "N234", "N273"};
// No rights code governs these, so nothing enables them again once they are disabled.
const char *const toolItems[] = {"N167", "N168", "N251", "N261", "N263", "N277", "N311"};

// A row with only Preview set passes Review, EntryOrPreview and Preview but fails Entry, All and
// AllOrAdd. All does not stand in for Preview: under Need::Preview a row with All but no Preview
// is refused.
bool grants(const RightsRow &row, Need need)
{
    switch (need) {
    case Need::Entry:
        return row.all || row.edit || row.add;
    case Need::Review:
        return row.all || row.preview;
    case Need::EntryOrPreview:
        return row.all || row.edit || row.add || row.preview;
    case Need::Preview:
        return row.preview;
    case Need::All:
        return row.all;
    case Need::AllOrAdd:
        return row.all || row.add;
    }
    // Reached only by a value that has no case above, which is then refused.
    return false;
}

bool holds(Also also, const MenuSecurityInput &input)
{
    switch (also) {
    case Also::Nothing:
        return true;
    case Also::WorkType3:
        return input.workType == 3;
    case Also::WorkType1:
        return input.workType == 1;
    case Also::SubStores:
        return input.useSubStores;
    }
    return false;
}

QString name(const char *item)
{
    return QString::fromLatin1(item);
}

} // namespace

MenuRights MenuSecurity(const MenuSecurityInput &input)
{
    MenuRights rights;
    rights.isAdmin = input.userFound && input.admin;

    for (const char *item : subStoreItems)
        rights.setEnabled(name(item), input.useSubStores);
    // Only disables: with work type 3 the items stay untouched here and so keep their default,
    // enabled.
    if (input.workType != 3)
        for (const char *item : restaurantItems)
            rights.setEnabled(name(item), false);
    if (input.workType != 1)
        rights.setEnabled(name("N242"), false);

    // An administrator leaves with only the company-wide states set and purchaseAllRight still
    // empty.
    if (rights.isAdmin)
        return rights;

    for (const char *item : toolItems)
        rights.setEnabled(name(item), false);

    // Each code reads its own row; a code the user has no row of grants nothing.
    const RightsRow noRights;
    // Example: a row for code 1 with only Edit set enables N8, N230 and N94 and disables N57; N229
    // needs work type 3 on top, N242 work type 1.
    for (const CodeRule &rule : codeRules) {
        // A skipped code sets nothing, so its items keep the state they had before the loop.
        if (rule.restaurantOnly && input.workType != 3)
            continue;
        const auto found = input.rights.find(rule.code);
        const RightsRow &row = found != input.rights.end() ? found->second : noRights;
        for (const ItemRule &item : rule.items)
            rights.setEnabled(name(item.item), grants(row, item.need) && holds(item.also, input));
        // Without a row for code 3 this stores false, not an empty value; empty is left to mean an
        // administrator.
        if (rule.code == 3)
            rights.purchaseAllRight = row.all;
    }

    if (input.userFound) {
        rights.setEnabled(name("SpeedButton7"), input.payroll);
        rights.setEnabled(name("SpeedButton5"), input.payroll);
    }
    return rights;
}

MenuSecurityInput readMenuSecurityInput(TDm1F &dm1f, const TDataModule1 &dataModule)
{
    MenuSecurityInput input;
    input.workType = dataModule.WorkType;
    input.useSubStores = dataModule.UseSubStores;

    Platform::Connection &users = dm1f.ADOGroupsUsers;
    const Platform::Params user{{QStringLiteral("user"), dm1f.CurUserCode}};
    Platform::Statement userRow(users, QStringLiteral(
        "SELECT Admin, Payroll FROM Users WHERE Code = :user"));
    userRow.bind(user);
    // Without a Users row the admin and payroll flags stay false, and the rights rows are still
    // read.
    if (userRow.next()) {
        input.userFound = true;
        input.admin = userRow.value(0).toBool();
        input.payroll = userRow.value(1).toBool();
    }

    // ALL and ADD are SQL keywords, so the quotes are needed to make them column names. The value
    // indexes below follow the order of this column list.
    Platform::Statement rows(users, QStringLiteral(
        "SELECT BCode, \"All\", \"Add\", \"Edit\", Preview FROM UserFinDetail "
        "WHERE UCode = :user ORDER BY BCode"));
    rows.bind(user);
    while (rows.next()) {
        RightsRow row;
        row.all = rows.value(1).toBool();
        row.add = rows.value(2).toBool();
        row.edit = rows.value(3).toBool();
        row.preview = rows.value(4).toBool();
        // emplace keeps the first row of a code; a second row with the same code is ignored.
        input.rights.emplace(rows.value(0).toInt(), row);
    }
    return input;
}

MenuRights applyMenuSecurity(TDm1F &dm1f, TDataModule1 &dataModule)
{
    dataModule.DocType = 0;
    // Refused until the users file has been read: a read that fails leaves them so.
    dataModule.IsAdmin = false;
    dataModule.PurchaseAllRight = false;
    // The work type and the sub-store option are taken from the data module here, so both must be
    // set before this call.
    const MenuRights rights = MenuSecurity(readMenuSecurityInput(dm1f, dataModule));
    dataModule.IsAdmin = rights.isAdmin;
    dataModule.PurchaseAllRight = rights.purchaseAllRight.value_or(false);
    return rights;
}

} // namespace Admin
