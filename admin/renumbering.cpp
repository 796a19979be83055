/*
 * Changes numbers that other rows refer to. An account or item number is carried through a fixed
 * table of UPDATE statements, run by changeNumber once the old number is found to exist and the
 * new one to be free. Documents of one type and journal entries are numbered in sequence from a
 * start: documents in the order of the serials handed in, entries in an order read here. The
 * sequences finish by recomputing the balances that keep last numbers. The routines check for an
 * administrator first and commit last, so an exception or a cancelled progress leaves before the
 * commit.
 */
#include "renumbering.h"

#include "core/balances.h"
#include "core/datasettransaction.h"
#include "core/journalwriter.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/params.h"

#include <QSet>

#include <algorithm>

#include <vector>

namespace Admin {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

// No row gives nullopt, while a row without a name gives an empty string. That difference lets
// changeNumber use the lookup as a test of existence, so an unnamed account still counts as found.
std::optional<QString> nameOf(const char *sql, double number)
{
    Platform::Statement statement(module().connection(), s(sql));
    statement.bind({{s("n"), number}});
    if (!statement.next())
        return std::nullopt;
    return statement.value(0).toString();
}

// One statement of a number change: :p0 is the new number, :p1 the old one.
struct Carry
{
    // Points to a string literal in the tables below, so nothing has to free it. The same two
    // parameters are bound for every statement.
    const char *sql;
};

// Runs each statement with the new and the old number, a step of progress each; returns the
// rows changed.
int carryNumber(const std::vector<Carry> &statements, double oldNumber, double newNumber,
                const MaintenanceProgress &progress)
{
    Platform::Connection &db = module().connection();
    const Platform::Params params{{s("p0"), newNumber}, {s("p1"), oldNumber}};
    int rows = 0;
    const int total = int(statements.size());
    for (int i = 0; i < total; ++i) {
        ReportProgress(progress, i, total);
        // Rows are added up per statement, so one row can count more than once: a bill with the
        // old number in both Bl_acno and Bl_CashAc adds 2.
        rows += db.execute(s(statements[size_t(i)].sql), params);
    }
    ReportProgress(progress, total, total);
    return rows;
}

// The first failing check decides the message. Equality is tested before newFound because an
// unchanged number is also found in the table: 1200 to 1200 is reported as an incorrect number,
// not as one already taken.
void requireNumbers(double oldNumber, double newNumber, bool oldFound, bool newFound,
                    const char *unknownOld, const char *takenNew)
{
    if (!oldFound)
        throw Platform::RuleError(s(unknownOld));
    if (newNumber <= 0 || newNumber == oldNumber)
        throw Platform::RuleError(s("رقم غير صحيح"));
    if (newFound)
        throw Platform::RuleError(s(takenNew));
}

Core::DatasetTransaction toolTransaction(TDataModule1 &dm)
{
    return Core::DatasetTransaction(dm.connection(),
                                    {&dm.fbills, &dm.fborder, &dm.facmast, &dm.finmast,
                                     &dm.AcDaly, &dm.Actran, &dm.Counters});
}

} // namespace

std::optional<QString> AccountName(double number)
{
    return nameOf("SELECT ifnull(MS_DESC, '') FROM Facmast WHERE MS_NUM = :n", number);
}

std::optional<QString> ItemName(double number)
{
    return nameOf("SELECT ifnull(M_name, '') FROM Finmast WHERE M_NUM = :n", number);
}

namespace {

// The columns that hold an account number; a new column of that kind needs a line here or it keeps
// the old number. Bills of type 200 are left out because itemStatements treats their Bl_acno as an
// item: changing account 500 must not touch an operation for item 500. Or_offer is changed just on
// the lines of type 59 documents.
const std::vector<Carry> &accountStatements()
{
    // The TabtAccnts statement handles its columns in one pass, with ELSE keeping those that hold
    // another number. A column added to its CASE list must also go into the IN list, or a row
    // holding the number there alone is missed.
    static const std::vector<Carry> statements = {
        {"UPDATE Facmast SET MS_NUM = :p0 WHERE MS_NUM = :p1"},
        {"UPDATE Facmast SET MS_FLW = :p0 WHERE MS_FLW = :p1"},
        {"UPDATE Facmast SET MS_BLNG = :p0 WHERE MS_BLNG = :p1"},
        {"UPDATE Facmast SET MS_MASAC = :p0 WHERE MS_MASAC = :p1"},
        {"UPDATE Facmast SET MS_PROJ = :p0 WHERE MS_PROJ = :p1"},
        {"UPDATE Facmast SET SalesMan = :p0 WHERE SalesMan = :p1"},
        {"UPDATE AcTran SET Tr_Num = :p0 WHERE Tr_Num = :p1"},
        {"UPDATE Fbills SET Bl_acno = :p0 WHERE Bl_acno = :p1 AND Bl_type <> 200"},
        {"UPDATE Fbills SET Bl_AcNext = :p0 WHERE Bl_AcNext = :p1 AND Bl_type <> 200"},
        {"UPDATE Fbills SET Bl_CashAc = :p0 WHERE Bl_CashAc = :p1 AND Bl_type <> 200"},
        {"UPDATE Fbills SET Bl_SaleMan = :p0 WHERE Bl_SaleMan = :p1 AND Bl_type <> 200"},
        {"UPDATE Fborder SET Or_offer = :p0 WHERE Or_offer = :p1 AND Or_BlSerNo IN "
         "(SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 59)"},
        {"UPDATE FbExAcNext SET Be_Next = :p0 WHERE Be_Next = :p1"},
        {"UPDATE FbExAcNext SET Be_acno = :p0 WHERE Be_acno = :p1"},
        {"UPDATE Accnts SET Acno = :p0 WHERE Acno = :p1"},
        {"UPDATE Checks SET Ch_AcNum = :p0 WHERE Ch_AcNum = :p1"},
        {"UPDATE Checks SET Ch_Bank = :p0 WHERE Ch_Bank = :p1"},
        {"UPDATE Checks SET Ch_Bank2 = :p0 WHERE Ch_Bank2 = :p1"},
        {"UPDATE SalePrice SET AcNum = :p0 WHERE AcNum = :p1"},
        {"UPDATE AcMCon SET AcNum = :p0 WHERE AcNum = :p1"},
        {"UPDATE CashAccnts SET AccNum = :p0 WHERE AccNum = :p1"},
        {"UPDATE BanksAc SET AccNum = :p0 WHERE AccNum = :p1"},
        {"UPDATE ChecksBnkIn SET AccNum = :p0 WHERE AccNum = :p1"},
        {"UPDATE ChecksInAc SET AccNum = :p0 WHERE AccNum = :p1"},
        {"UPDATE ChecksOutAc SET AccNum = :p0 WHERE AccNum = :p1"},
        {"UPDATE Finmast SET M_SALEAC = :p0 WHERE M_SALEAC = :p1"},
        {"UPDATE Finmast SET M_PUREAC = :p0 WHERE M_PUREAC = :p1"},
        {"UPDATE Finmast SET M_SARTAC = :p0 WHERE M_SARTAC = :p1"},
        {"UPDATE Finmast SET M_PURTAC = :p0 WHERE M_PURTAC = :p1"},
        {"UPDATE TabtAccnts SET Cash = CASE WHEN Cash = :p1 THEN :p0 ELSE Cash END, "
         "Sales = CASE WHEN Sales = :p1 THEN :p0 ELSE Sales END, "
         "SalRt = CASE WHEN SalRt = :p1 THEN :p0 ELSE SalRt END, "
         "Purch = CASE WHEN Purch = :p1 THEN :p0 ELSE Purch END, "
         "PurchRt = CASE WHEN PurchRt = :p1 THEN :p0 ELSE PurchRt END, "
         "Mtfrkat = CASE WHEN Mtfrkat = :p1 THEN :p0 ELSE Mtfrkat END, "
         "Vat = CASE WHEN Vat = :p1 THEN :p0 ELSE Vat END, "
         "InChecks = CASE WHEN InChecks = :p1 THEN :p0 ELSE InChecks END, "
         "OutChecks = CASE WHEN OutChecks = :p1 THEN :p0 ELSE OutChecks END, "
         "Bedah = CASE WHEN Bedah = :p1 THEN :p0 ELSE Bedah END, "
         "Jard = CASE WHEN Jard = :p1 THEN :p0 ELSE Jard END, "
         "IncmTax = CASE WHEN IncmTax = :p1 THEN :p0 ELSE IncmTax END, "
         "FreeSanf = CASE WHEN FreeSanf = :p1 THEN :p0 ELSE FreeSanf END "
         "WHERE :p1 IN (Cash, Sales, SalRt, Purch, PurchRt, Mtfrkat, Vat, InChecks, OutChecks, "
         "Bedah, Jard, IncmTax, FreeSanf)"},
    };
    return statements;
}

} // namespace

// Gives the texts in the order they are run, with :p0 and :p1 still in place.
QStringList AccountNumberStatements()
{
    QStringList texts;
    for (const Carry &statement : accountStatements())
        texts << s(statement.sql);
    return texts;
}

namespace {

// The item counterpart of accountStatements. Bl_acno is changed here for type 200 and there for
// the other types, so the two conditions must stay complementary. Bl_MNum is taken as an item for
// types 200 and 203.
const std::vector<Carry> &itemStatements()
{
    static const std::vector<Carry> statements = {
        {"UPDATE Finmast SET M_NUM = :p0 WHERE M_NUM = :p1"},
        {"UPDATE Finmast SET M_FLW = :p0 WHERE M_FLW = :p1"},
        {"UPDATE Fborder SET Or_InvNum = :p0 WHERE Or_InvNum = :p1"},
        {"UPDATE INVMAST SET INV_NUM = :p0 WHERE INV_NUM = :p1"},
        {"UPDATE INVExpDate SET INV_NUM = :p0 WHERE INV_NUM = :p1"},
        {"UPDATE SalePrice SET InNum = :p0 WHERE InNum = :p1"},
        {"UPDATE MakerMast SET MK_SANF = :p0 WHERE MK_SANF = :p1"},
        {"UPDATE MakerDetail SET MK_SANF = :p0 WHERE MK_SANF = :p1"},
        {"UPDATE MakerDetail SET MK_KHAM = :p0 WHERE MK_KHAM = :p1"},
        {"UPDATE Fbills SET Bl_acno = :p0 WHERE Bl_type = 200 AND Bl_acno = :p1"},
        {"UPDATE Fbills SET Bl_MNum = :p0 WHERE Bl_type IN (200, 203) AND Bl_MNum = :p1"},
        {"UPDATE FbExAcNext SET InVNum = :p0 WHERE InVNum = :p1"},
        {"UPDATE TabtInvnt SET InNum = :p0 WHERE InNum = :p1"},
    };
    return statements;
}

// A number change of an account or an item: the numbers checked (again inside the transaction:
// another user may have added the new number meanwhile), then every statement run.
int changeNumber(const std::vector<Carry> &statements, std::optional<QString> (*nameOf)(double),
                 double oldNumber, double newNumber, const char *unknownOld,
                 const char *takenNew, const MaintenanceProgress &progress)
{
    RequireAdministrator();
    // The transaction is opened before the numbers are looked up, so the checks and the updates
    // see the same state.
    Core::DatasetTransaction tx = toolTransaction(module());
    // Here nameOf is the function passed in, AccountName or ItemName, and not the helper of that
    // name above.
    requireNumbers(oldNumber, newNumber, nameOf(oldNumber).has_value(),
                   nameOf(newNumber).has_value(), unknownOld, takenNew);
    const int rows = carryNumber(statements, oldNumber, newNumber, progress);
    tx.commit();
    return rows;
}

} // namespace

int ChangeAccountNumber(double oldNumber, double newNumber, const MaintenanceProgress &progress)
{
    // Accounts and items differ in the statement table, the lookup and the two messages; the rest
    // is shared in changeNumber.
    return changeNumber(accountStatements(), AccountName, oldNumber, newNumber,
                        "رقم الحساب غير مسجل .. نقر مزدوج للبحث", "رقم الحساب الجديد مسجل",
                        progress);
}

int ChangeItemNumber(double oldNumber, double newNumber, const MaintenanceProgress &progress)
{
    return changeNumber(itemStatements(), ItemName, oldNumber, newNumber,
                        "رقم الصنف غير مسجل .. نقر مزدوج للبحث", "رقم الصنف الجديد مسجل",
                        progress);
}

// RenumberDocuments does not check its type against this list, so keeping to it is up to the
// caller. The reference stays valid for the life of the program.
const QList<RenumberedType> &RenumberedTypes()
{
    static const QList<RenumberedType> types = {
        {1, "فواتير المبيعات"},      {2, "مردودات المبيعات"}, {11, "فاتورة بيع أصول"},
        {20, "إرسالية مبيعات"},      {51, "إشعار مدين صادر"}, {52, "إشعار دائن صادر"},
        {55, "سند خصم مسموح به"},   {56, "سند خصم مكتسب"},   {57, "سند القبض"},
        {58, "سند الصرف"},
    };
    return types;
}

// Serials handed to RenumberDocuments in this order get numbers that rise with date and time; the
// old number and Bl_rcrd settle ties. There is no condition on Deleted, so cancelled documents are
// listed too.
QString DocumentsToRenumberSql()
{
    return s("SELECT  Bl_num, Bl_date, Bl_name, Bl_rcrd, Bl_SerNo FROM Fbills "
             "where bl_type = :BTp Order by Bl_date, Bl_time, Bl_num, Bl_rcrd");
}

// Gives start, start + 1 and so on to the serials in the order received. A document in the way is
// first moved to a spare number above the type's highest, and gets its final number when its own
// turn comes.
DocumentRenumbering RenumberDocuments(int type, qint64 start, const QList<qint64> &serials,
                                      const MaintenanceProgress &progress)
{
    RequireAdministrator();
    if (start < 1)
        throw Platform::RuleError(s("يحب تحديد رقم لبدء الترقيم الجديد"));
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Core::DatasetTransaction tx = toolTransaction(dm);
    const Platform::Params typeParam{{s("t"), type}};
    // The highest number of the type before anything moves; spare numbers are counted up from it.
    // A type without documents gives 0.
    double spare = db.scalar(s("SELECT ifnull(max(Bl_num), 0) FROM Fbills WHERE Bl_type = :t"),
                             typeParam).toDouble();
    DocumentRenumbering result;
    // A set, because a document can move twice, aside and then to its final number, and must be
    // counted and rebalanced once.
    QSet<qint64> moved;

    // Document `serial` takes `number`, with its entries and those of its cheques' operations.
    auto renumber = [&](qint64 serial, double oldNumber, double number) {
        const Platform::Params params{{s("s"), serial}, {s("n"), number},
                                      {s("o"), oldNumber}, {s("t"), type}};
        db.execute(s("UPDATE Fbills SET Bl_num = :n WHERE Bl_SerNo = :s"), params);
        // Entries are found in two ways: by the document's serial, or, for operations on its
        // cheques, by type, old number and cheque. The second way needs the number held just
        // before this move. The count is of updates, so the entries of a document moved twice
        // count twice.
        result.entries += db.execute(
            s("UPDATE AcDaly SET Dl_Bill = :n WHERE Dl_BlSerNo = :s OR (Dl_BType = :t "
              "AND Dl_Bill = :o AND Dl_ChckNo IN (SELECT Ch_SerNo FROM Checks "
              "WHERE Ch_BlSerNo = :s))"),
            params);
        moved.insert(serial);
    };

    qint64 number = start;
    const int total = int(serials.size());
    // The number advances with the position even when a serial is skipped. With start 10 and the
    // second of three serials not found, the first gets 10 and the third 12.
    for (int i = 0; i < total; ++i, ++number) {
        ReportProgress(progress, i, total);
        const qint64 serial = serials[i];
        // Read again at its turn, because an earlier step may have moved this document to a spare
        // number. The type is part of the condition, so a serial of another type is reported as
        // not found.
        const QVariant current = db.scalar(
            s("SELECT Bl_num FROM Fbills WHERE Bl_SerNo = :s AND Bl_type = :t"),
            {{s("s"), serial}, {s("t"), type}});
        if (!current.isValid()) {
            result.errors << s("خطأ : لم أجد الرقم ") + QString::number(serial);
            continue;
        }
        if (current.toDouble() == double(number))
            continue;
        // Another document of the type holding the number goes out of the way first.
        const QVariant holder = db.scalar(
            s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = :t AND Bl_num = :n "
              "AND Bl_SerNo <> :s LIMIT 1"),
            {{s("t"), type}, {s("n"), double(number)}, {s("s"), serial}});
        // For A 5, B 6, C 7 and start 6: A needs 6, so B goes to 8 and A takes 6. B needs 7, so C
        // goes to 9 and B moves from 8 to 7. C then finds 8 free. A holder that is not among the
        // serials keeps its spare number.
        if (holder.isValid()) {
            spare += 1;
            renumber(holder.toLongLong(), double(number), spare);
        }
        renumber(serial, current.toDouble(), double(number));
    }
    ReportProgress(progress, total, total);

    if (!moved.isEmpty()) {
        // Taken after the moves, so a document left on a spare number raises the type's last
        // number as well.
        db.execute(s("UPDATE Counters SET LNo = (SELECT max(Bl_num) FROM Fbills "
                     "WHERE Bl_type = :t) WHERE Counter_No = :t"),
                   typeParam);
        // The last sales and purchase bill numbers kept with the accounts and the items.
        std::vector<double> accounts;
        QSet<double> items;
        for (qint64 serial : std::as_const(moved)) {
            const Platform::Params params{{s("s"), serial}};
            const QVariant account =
                db.scalar(s("SELECT Bl_acno FROM Fbills WHERE Bl_SerNo = :s"), params);
            // A missing account reads as 0 and is passed over. Duplicates are kept out by hand
            // because RebalanceAccounts is given a vector.
            if (account.toDouble() > 0 && !std::count(accounts.begin(), accounts.end(),
                                                      account.toDouble()))
                accounts.push_back(account.toDouble());
            Platform::Statement lines(db, s("SELECT DISTINCT Or_InvNum FROM Fborder "
                                            "WHERE Or_BlSerNo = :s AND Or_InvNum > 0"));
            lines.bind(params);
            while (lines.next())
                items.insert(lines.value(0).toDouble());
        }
        // The account and item datasets may still be closed here, and the rebalancing works
        // through them.
        if (!dm.facmast.isActive())
            dm.facmast.open();
        Core::RebalanceAccounts(accounts);
        if (!dm.finmast.isActive())
            dm.finmast.open();
        // The recalculation applies to the row finmast stands on, hence the locate before it;
        // items without a master row are skipped.
        for (double item : std::as_const(items))
            if (dm.finmast.locate(s("M_NUM"), item))
                Core::RecalcItemBalance();
    }
    result.documents = int(moved.size());
    tx.commit();
    return result;
}

// The order is the same as the one RenumberEntries reads for itself, so a list shown from this
// query matches the numbers given. Change both together.
QString EntriesToRenumberSql()
{
    return s("SELECT    Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_SerNo, Dl_note2, "
             "Dl_ChckNo FROM      AcDaly Order by  Dl_Date, Dl_Bill, Dl_SerNo");
}

// Numbers the whole of AcDaly from start, cancelled entries included, since the query has no
// condition on Deleted. Returns how many entries got a different number.
int RenumberEntries(qint64 start, const MaintenanceProgress &progress)
{
    RequireAdministrator();
    if (start < 1)
        throw Platform::RuleError(s("يحب تحديد رقم لبدء الترقيم الجديد"));
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Core::DatasetTransaction tx = toolTransaction(dm);
    // The list read afresh, whatever order a grid showed it in.
    std::vector<std::pair<qint64, QVariant>> entries;
    {
        // Read to the end and closed before the first update, so the changes cannot affect the
        // rows still to be read. The old number is kept with the serial for the comparison below.
        Platform::Statement list(db, s("SELECT Dl_SerNo, Dl_rcrd FROM AcDaly "
                                       "ORDER BY Dl_Date, Dl_Bill, Dl_SerNo"));
        while (list.next())
            entries.emplace_back(list.value(0).toLongLong(), list.value(1));
    }
    if (entries.empty())
        throw Platform::RuleError(s("لا توجد قيود لإعادة الترقيم"));
    const int total = int(entries.size());
    int changed = 0;
    // Rows are found by Dl_SerNo, so two entries that share a Dl_rcrd for a while are still told
    // apart, and nothing has to be moved aside as with documents.
    const QString update = s("UPDATE AcDaly SET Dl_rcrd = :n WHERE Dl_SerNo = :s");
    for (int i = 0; i < total; ++i) {
        // Progress is reported once in 1024 entries, so a cancellation is also noticed at those
        // points: 3000 entries report at 0, 1024 and 2048, then at the end.
        if (i % 1024 == 0)
            ReportProgress(progress, i, total);
        const qint64 number = start + i;
        const QVariant &old = entries[size_t(i)].second;
        // An entry that already has its number is not written but still uses up its place. A
        // second run with the same start and unchanged entries returns 0 and skips the
        // rebalancing.
        if (!old.isNull() && old.toLongLong() == number)
            continue;
        db.execute(update, {{s("n"), number}, {s("s"), entries[size_t(i)].first}});
        ++changed;
    }
    ReportProgress(progress, total, total);
    // The accounts' last entry numbers follow, with their other figures, in one grouped pass.
    if (changed > 0)
        Core::RebalanceAllAccounts();
    tx.commit();
    return changed;
}

} // namespace Admin
