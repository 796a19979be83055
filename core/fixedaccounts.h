#pragma once

#include <QString>

namespace Platform {
class Connection;
}

namespace Core {

// The account that fills fixed role `role` (Accnts.no, for example 1 cash box, 10 cheques
// received, 23 bills of exchange receivable), or 0 when the role is missing or unset.
double FixedAccount(int role);

// The cash account of the current document (DataModule1->fbills): fixed account 1 when set,
// else the CashAccnts row of the document's currency Bl_cur, else 0.
double GetCashAccount();

// The cheques account of the current voucher: for a receipt voucher (57) fixed account 10 when
// set, else the ChecksInAc row of Bl_cur; for a payment voucher (58) fixed account 11, else the
// ChecksOutAc row of Bl_cur; 0 otherwise. New cheques take it as their booked account.
double GetChequeAccount();

// Where the account of fixed role `role` is set, as the line that ends a message refusing its
// missing account: "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «" with the role's
// caption there (Accnts.desc; the role's number when the company has no row for it) and "»".
// Read on `company`; the second form on the main data module's connection.
QString FixedAccountPlace(Platform::Connection &company, int role);
QString FixedAccountPlace(int role);

} // namespace Core
