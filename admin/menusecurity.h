#pragma once

#include <QHash>
#include <QString>

#include <map>
#include <optional>

class TDataModule1;
class TDm1F;

namespace Admin {

// The four flags of one of the user's rights rows (UserFinDetail), one row per rights code.
struct RightsRow
{
    bool all = false;
    bool add = false;
    bool edit = false;
    bool preview = false;
};

// Everything the menu rights rules look at: the company's work type and sub-store option, the
// logged-in user's Users row (Admin, Payroll) and his rights rows by code (BCode).
struct MenuSecurityInput
{
    int workType = 0;
    bool useSubStores = false;
    bool userFound = false;
    bool admin = false;
    bool payroll = false;
    std::map<int, RightsRow> rights;
};

// The outcome of the rules: the enabled state of the menu's items and speed buttons, by
// component name ("N8", "SpeedButton3"), and the rights the program keeps for later windows.
// An item no rule touched keeps its designed state, which is enabled.
class MenuRights
{
public:
    bool isEnabled(const QString &item) const { return m_states.value(item, true); }
    // Whether a rule set the item's state (for tests and diagnostics).
    bool isTouched(const QString &item) const { return m_states.contains(item); }
    void setEnabled(const QString &item, bool enabled) { m_states.insert(item, enabled); }

    bool isAdmin = false;
    // Set for a user who is not an administrator: All of his purchase-bills row (code 3).
    std::optional<bool> purchaseAllRight;

private:
    QHash<QString, bool> m_states;
};

// The menu rights rules, as a function of their inputs only. In this order: the sub-store rule
// and the work-type rule for every user; an administrator stops there; for any other user the
// tools are disabled, every rights code in the fixed code order sets its items from its own
// row, and the company-options and personnel buttons follow the payroll flag. A user without
// a row of a code has no right of that code. Never fails.
MenuRights MenuSecurity(const MenuSecurityInput &input);

// Reads the inputs from the program state: work type and sub-stores from `dataModule`, the
// user's Users row (Dm1F.CurUserCode) and his UserFinDetail rows from the users database.
// Throws DatabaseError when the users database cannot be read.
MenuSecurityInput readMenuSecurityInput(TDm1F &dm1f, const TDataModule1 &dataModule);

// Runs the rules for the menu being shown: sets DataModule1.DocType to 0, then IsAdmin and
// PurchaseAllRight (off for an administrator, who needs it not) from the outcome, which it
// returns. Both are off from the start: when the users database cannot be read they stay off
// and DatabaseError is thrown.
MenuRights applyMenuSecurity(TDm1F &dm1f, TDataModule1 &dataModule);

} // namespace Admin
