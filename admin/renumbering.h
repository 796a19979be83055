#pragma once

#include "admin/maintenancerun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Admin {

// The renumbering tools of the maintenance window: a new number for an account or an item,
// carried to every row that names it, the documents of one type numbered again from a start
// number, and every journal entry numbered again in date order. Each routine checks that the
// user is an administrator, writes in one transaction (a savepoint inside the maintenance
// frame's, maintenancerun.h) and stops with MaintenanceCancelled when its progress says so.

// The account's name, or nothing when the chart has no account of that number.
std::optional<QString> AccountName(double number);
// The item's name, or nothing when the item file has no item of that number.
std::optional<QString> ItemName(double number);

// Gives account `oldNumber` the number `newNumber` and carries it to every row that names the
// account: the chart (MS_NUM, and the parent, group, main-account, project and salesman columns
// MS_FLW, MS_BLNG, MS_MASAC, MS_PROJ, SalesMan), the entry lines (AcTran.Tr_Num), the
// documents (Bl_acno, Bl_AcNext, Bl_CashAc, Bl_SaleMan; manufacturing operations, type 200,
// keep an item in Bl_acno and are left alone), the material issue lines (Or_offer), the extra
// account lines (Be_next, Be_acno), the fixed accounts (Accnts), the cheques (Ch_AcNum,
// Ch_Bank, Ch_Bank2), the customer prices (SalePrice), the contact persons (AcMCon), the
// per-currency default accounts (CashAccnts, BanksAc, ChecksBnkIn, ChecksInAc, ChecksOutAc),
// the item accounts (M_SALEAC, M_PUREAC, M_SARTAC, M_PURTAC) and the ready chart's roles
// (TabtAccnts). Balances stay with the account. Refuses (RuleError) an old number the chart
// lacks ("رقم الحساب غير مسجل .. نقر مزدوج للبحث"), a new number it has, checked inside the
// transaction ("رقم الحساب الجديد مسجل"), and a new number that is not above 0. Returns the
// number of rows changed.
int ChangeAccountNumber(double oldNumber, double newNumber,
                        const MaintenanceProgress &progress = {});

// The statements ChangeAccountNumber runs, in order, each with :p0 the new number and :p1 the
// old one.
QStringList AccountNumberStatements();

// Gives item `oldNumber` the number `newNumber` and carries it to every row that names it: the
// item file (M_NUM, M_FLW), the document lines (Or_InvNum), the stock per store and per expiry
// date (INVMAST, INVExpDate), the customer prices (SalePrice.InNum), the formulas (MakerMast
// and MakerDetail MK_SANF, MakerDetail.MK_KHAM), the manufacturing operations (Bl_acno and the
// product Bl_MNum of types 200 and 203), the extra lines (FbExAcNext.InVNum) and the fixed
// items (TabtInvnt). Refuses like ChangeAccountNumber ("رقم الصنف غير مسجل .. نقر مزدوج
// للبحث", "رقم الصنف الجديد مسجل"). Returns the number of rows changed.
int ChangeItemNumber(double oldNumber, double newNumber,
                     const MaintenanceProgress &progress = {});

// The document types offered for renumbering, in the order of the window's list.
struct RenumberedType
{
    int type;
    const char *caption;
};
const QList<RenumberedType> &RenumberedTypes();

// The documents of a type as the renumbering page lists them (parameter :BTp): Bl_num,
// Bl_date, Bl_name, Bl_rcrd, Bl_SerNo, by date, time, number and entry.
QString DocumentsToRenumberSql();

// What renumbering the documents of a type came to.
struct DocumentRenumbering
{
    int documents = 0;   // documents that took a new number
    int entries = 0;     // entries that followed them
    QStringList errors;  // "خطأ : لم أجد الرقم " with the serial of a document no longer found
};

// Numbers the documents `serials` of `type` (as the list shows them, in that order) `start`,
// start + 1, ...: a document that already has its number is left alone; a document of the type
// that holds the number wanted is first moved out of the way to the largest number of the type
// + 1. The entries of a document follow it: those written for it (Dl_BlSerNo = its serial) and
// those of the operations on its own cheques. The type's counter (Counters.LNo) follows the
// largest number, and the last sales and purchase bills of the documents' accounts and items are
// re-balanced. Refuses a start below 1 ("يحب تحديد رقم لبدء الترقيم الجديد").
DocumentRenumbering RenumberDocuments(int type, qint64 start, const QList<qint64> &serials,
                                      const MaintenanceProgress &progress = {});

// Every journal entry as the entry renumbering lists it: Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill,
// Dl_note1, Dl_SerNo, Dl_note2, Dl_ChckNo, by date, document number and entry serial.
QString EntriesToRenumberSql();

// Numbers every journal entry start, start + 1, ... in the order of EntriesToRenumberSql, read
// afresh inside the transaction. Documents keep pointing to their entries by serial; the entry
// counter (the largest number + 1) follows, and the accounts' last entry numbers (MS_LRCRD)
// are rebuilt with the accounts' figures in one grouped pass. Refuses a start below 1
// ("يحب تحديد رقم لبدء الترقيم الجديد") and a journal without entries ("لا توجد قيود لإعادة
// الترقيم"). Returns the number of entries that took a new number.
int RenumberEntries(qint64 start, const MaintenanceProgress &progress = {});

} // namespace Admin
