#pragma once

#include <QString>

#include <optional>

class TDataModule1;

namespace Documents {

// What the bill window shows beside the bill, read by the engine: the names beside the codes,
// the notice about the fixed account a bill type posts to, and the account's balance.

// Adds to DataModule1.fbills the names the bill window shows beside codes (each once):
// BlCurDesc and BlAcCurDesc (currencies, CurTypes), CashAcDesc (Bl_CashAc) and SalesManName
// (Bl_SaleMan) from the chart of accounts, SmNsbhTypeName (Bl_SMNsbhType, SMNesbah), GrsnName
// (the waiter Bl_AcNext, Nadel) and ProjectName (Bl_Project, Projects). The names show while
// their tables are open.
void AddBillLookupFields(TDataModule1 &dataModule);

// The fixed role whose account receives bills of `type` in the journal: 2 (sales) for 1 and
// 11, 3 (sales returns) for 2, 4 (purchases) for 3 and 13, 5 (purchase returns) for 4; 0 for
// other types.
int BillFixedRole(int type);

// The notice shown when the bill window opens on `type`, nullopt when there is nothing to say
// (no role row, or the role's account exists and the type already has documents): the role's
// account is empty (with where the role is set, Core::FixedAccountPlace); it is missing from the
// chart; or, while the type has no document yet, the account that will be posted to. A notice
// never stops the window from opening.
std::optional<QString> BillFixedAccountNotice(int type);

// The balance of account `account` as displayed: MS_LBAL for local-currency account currency
// `accountCurrency` (1), MS_LBAL2 otherwise; empty when the chart has no such account.
QString AccountBalanceText(double account, int accountCurrency);

} // namespace Documents
