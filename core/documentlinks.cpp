/*
 * Keeps a document in step with its cash voucher, manufacturing documents, transfer twin, journal
 * entries and balances when it is erased, cancelled, restored or given a counterpart. Erasing,
 * cancelling and twin making share one path: find the linked documents, note the accounts and
 * items concerned, change the rows, then re-balance accounts and items before the commit. Much of
 * this works on the current row, filter and DocType of the shared data module, so routines that
 * move them remember the old values and set them back at the end.
 */
#include "documentlinks.h"

#include "balances.h"
#include "businessrules_p.h"
#include "datasettransaction.h"
#include "docnumbering.h"
#include "docrights.h"
#include "documentedits.h"
#include "journalwriter.h"
#include "postings.h"

#include "platform/clock.h"
#include "platform/currentrow.h"
#include "platform/messageservice.h"

#include <QSet>
#include <QTime>

#include <algorithm>

namespace Core {

using namespace Rules;

namespace {

// The types whose BL_bill may name a cash voucher. eraseRows spells out the same list in its SQL,
// so a type added here belongs there too.
bool isCashBillType(int type)
{
    return (type >= 1 && type <= 4) || type == 11 || type == 13 || type == 50;
}

// Reads the whole first column into memory, so callers can delete or change the rows while they
// loop over the result.
QList<QVariant> column(const QString &sql, const Platform::Params &params)
{
    QList<QVariant> values;
    Platform::Statement statement(module().connection(), sql);
    statement.bind(params);
    while (statement.next())
        values.append(statement.value(0));
    return values;
}

// Cancelled entries are included, as erasing has to remove them and restoring has to find them.
QList<qint64> entriesOf(qint64 document)
{
    QList<qint64> entries;
    for (const QVariant &value : column(text("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = :s "
                                             "ORDER BY Dl_SerNo"), {{text("s"), document}}))
        entries.append(value.toLongLong());
    return entries;
}

// Reads the stored lines, so for documents about to be erased it must run first. An item on
// several lines or documents appears once.
QSet<double> itemsOf(const QList<qint64> &documents)
{
    QSet<double> items;
    for (qint64 document : documents)
        for (const QVariant &value : column(text("SELECT DISTINCT Or_InvNum FROM Fborder "
                                                 "WHERE Or_BlSerNo = :s AND Or_InvNum > 0"),
                                            {{text("s"), document}}))
            items.insert(value.toDouble());
    return items;
}

// RecalcAccountBalance takes no account and works on the current facmast row, so each account is
// located first; one that is not found is skipped.
void rebalanceAccounts(const std::vector<double> &accounts)
{
    for (double account : accounts)
        if (locateRow(module().facmast, "MS_NUM", account))
            RecalcAccountBalance();
}

// A QSet has no fixed order; sorting makes the items go through the re-balance in ascending order
// each time.
void rebalanceItems(const QSet<double> &items)
{
    std::vector<double> list(items.cbegin(), items.cend());
    std::sort(list.begin(), list.end());
    RebalanceListedItems(list);
}

// Needed after rows were changed by SQL, which an open dataset does not notice. A dataset in the
// middle of an edit is left as it is.
void refresh(Platform::Dataset &dataset)
{
    if (dataset.isActive() && !dataset.isEditing())
        dataset.requery();
}

// Makes fbills current on `serial` again after its rows were read anew.
void returnTo(qint64 serial)
{
    Platform::Dataset &bills = module().fbills;
    refresh(bills);
    locateRow(bills, "Bl_SerNo", serial);
}

// Removes document `serial` with its entries and child rows, and releases the links to it. The
// accounts of the entries' lines, and the account of a sales or purchase bill (whose last bill
// it may be), are left to `change`, applied once every row that goes is gone.
void eraseRows(qint64 serial, JournalChange &change)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Platform::Statement document(db, text("SELECT Bl_type, Bl_acno FROM Fbills "
                                          "WHERE Bl_SerNo = :s"));
    document.bind({{text("s"), serial}});
    QVariant type;
    if (document.next()) {
        type = document.value(0);
        if ((type.toInt() == 1 || type.toInt() == 3) && !isEmptyValue(document.value(1)))
            change.watch(document.value(1).toDouble());
    }
    // The entries go while the document is still there, and each DeleteKaed adds its accounts to
    // `change`, so that balances are worked out once for all documents erased together.
    for (qint64 entry : entriesOf(serial))
        DeleteKaed(entry, change);
    // The update that follows depends on the order: it recognises a manufacturing document by its
    // own Fbills row and the sale line by its Fborder row, so both must still exist.
    const Platform::Params params{{text("s"), serial}};
    // A manufacturing document made for a sale line: the line no longer points to it.
    db.execute(text("UPDATE Fborder SET Or_dlvry = NULL WHERE Or_dlvry = :s AND EXISTS "
                    "(SELECT 1 FROM Fbills b WHERE b.Bl_SerNo = :s AND b.Bl_type = 200 "
                    "AND b.Bl_expnc4 = Fborder.Or_BlSerNo AND b.Bl_dlvry = Fborder.Or_SerNo)"),
               params);
    // Serials are tied to the document solely through its lines, so they must go before the lines
    // do.
    db.execute(text("DELETE FROM FBordSNo WHERE Ord_SerNo IN "
                    "(SELECT Or_SerNo FROM Fborder WHERE Or_BlSerNo = :s)"), params);
    db.execute(text("DELETE FROM Fborder WHERE Or_BlSerNo = :s"), params);
    db.execute(text("DELETE FROM FbExAcNext WHERE Be_BlSerNo = :s"), params);
    db.execute(text("DELETE FROM Checks WHERE Ch_BlSerNo = :s"), params);
    db.execute(text("DELETE FROM Fbills WHERE Bl_SerNo = :s"), params);
    // BL_bill and Or_bill are links only in some documents (a bill's cash voucher and the
    // voucher's bill, the document a dispatch, order or quotation went into); elsewhere they
    // hold other things (a manufacturing document's flakes item, a material issue line's typed
    // reference), which stay.
    const Platform::Params linkParams{{text("s"), serial}, {text("t"), type}};
    const QString sourceTypes = text("(20, 21, 22, 23, 60, 61, 62, 63)");
    // The type that documents of the erased type are made from, according to Counters. Without a
    // Counters row for the type the list is empty and this part matches nothing.
    const QString madeFrom = text("(SELECT PrevType FROM Counters WHERE Counter_No = :t)");
    // Erasing voucher 900 of type 57 clears BL_bill in the type 1 bill that holds 900; erasing the
    // bill clears it in the voucher in the same way.
    db.execute(text("UPDATE Fbills SET BL_bill = NULL WHERE BL_bill = :s AND ("
                    "(Bl_type IN (57, 58) AND :t IN (1, 2, 3, 4, 11, 13, 50)) "
                    "OR (Bl_type IN (1, 2, 3, 4, 11, 13, 50) AND :t IN (57, 58)) "
                    "OR Bl_type IN ") + sourceTypes + text(" OR Bl_type IN ") + madeFrom
                   + text(")"), linkParams);
    // Limited to transfers because Bl_dlvry holds another kind of serial elsewhere: in a type 200
    // document it is the serial of a sale line.
    db.execute(text("UPDATE Fbills SET Bl_dlvry = NULL WHERE Bl_type IN (30, 31) "
                    "AND Bl_dlvry = :s"), params);
    // Lines carry the same link as their header, so they are released under the same source types.
    db.execute(text("UPDATE Fborder SET Or_bill = NULL WHERE Or_bill = :s AND Or_BlSerNo IN "
                    "(SELECT Bl_SerNo FROM Fbills WHERE Bl_type IN ") + sourceTypes
                   + text(" OR Bl_type IN ") + madeFrom + text(")"), linkParams);
}

// The transfers of the other direction that are twins of transfer `serial` of `type`.
QList<qint64> twinsOf(qint64 serial, int type)
{
    // The link is read from the other side: for transfer 120 of type 30 these are the type 31
    // documents whose Bl_dlvry is 120. A list is returned because nothing in the query limits it
    // to one.
    QList<qint64> twins;
    for (const QVariant &value : column(text("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = :t "
                                             "AND Bl_dlvry = :s ORDER BY Bl_SerNo"),
                                        {{text("t"), type == 30 ? 31 : 30}, {text("s"), serial}}))
        twins.append(value.toLongLong());
    return twins;
}

// Refuses to erase instalment document `serial` (67, 68) while an instalment of it has been
// paid: the payment's voucher and entry would name a cheque that no longer exists.
void refuseErasingPaidInstalments(qint64 serial)
{
    Platform::Connection &db = module().connection();
    const int type = db.scalar(text("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :s"),
                               {{text("s"), serial}}).toInt();
    if (type != 67 && type != 68)
        return;
    // A payment is an entry that names one of the document's cheques but belongs to another
    // document or to none. For document 500, an entry on its cheque with Dl_BlSerNo 640 or null
    // blocks the erase, while one with 500 does not.
    const bool paid = db.scalar(text("SELECT 1 FROM AcDaly d INNER JOIN Checks c "
                                     "ON c.Ch_SerNo = d.Dl_ChckNo WHERE c.Ch_BlSerNo = :s "
                                     "AND ifnull(d.Dl_BlSerNo, 0) <> :s LIMIT 1"),
                                {{text("s"), serial}}).isValid();
    if (paid)
        throw Platform::RuleError(text("لا يمكن حذف السند قبل حذف سندات تسديد الأقساط التي تمت عليه"),
                                  QStringLiteral("instalments of %1 were paid").arg(serial));
}

// The entries that are document `serial`'s own and come back when it is restored: its entry
// (Bl_rcrd), the entries of the operations on its cheques and the entries of its lines
// (a multiple entry). The extra entries a re-posting cancelled stay cancelled. A document that
// names none of its entries gets all of them back.
QString ownEntriesCondition(qint64 serial)
{
    // The text returned from here still contains :s, so the statement it is put into must bind the
    // document's serial under that name.
    const QString named = text("(Dl_SerNo = (SELECT Bl_rcrd FROM Fbills WHERE Bl_SerNo = :s) "
                               "OR Dl_SerNo IN (SELECT Be_DlSerNo FROM FbExAcNext "
                               "WHERE Be_BlSerNo = :s))");
    const bool namesSome = module().connection().scalar(
        text("SELECT 1 FROM AcDaly WHERE Dl_BlSerNo = :s AND ") + named + text(" LIMIT 1"),
        {{text("s"), serial}}).isValid();
    if (!namesSome)
        return text("1 = 1");
    // The outer parentheses keep the OR inside the caller's AND; without them the cheque part
    // would reach entries of other documents.
    return text("(") + named + text(" OR (ifnull(Dl_ChckNo, 0) > 0 "
                                    "AND ifnull(Dl_note2, 0) IN (112, 113, 114)))");
}

// The caller's scope holds the returned transaction, so an exception thrown before commit() leaves
// the work uncommitted.
DatasetTransaction documentTransaction()
{
    TDataModule1 &dm = module();
    return DatasetTransaction(dm.connection(),
                              {&dm.fbills, &dm.fborder, &dm.BlAcNext, &dm.Checks, &dm.AcDaly,
                               &dm.facmast, &dm.Actran, &dm.KaedLines, &dm.finmast, &dm.INVMAST,
                               &dm.INVExpDate});
}

} // namespace

// Goes one step only: links of the linked documents are not followed, and `serial` itself is not
// in the list, so callers put it in front. An unknown serial gives an empty list.
QList<qint64> linkedDocuments(qint64 serial)
{
    QList<qint64> linked;
    Platform::Statement statement(module().connection(),
                                  text("SELECT Bl_type, BL_bill FROM Fbills "
                                       "WHERE Bl_SerNo = :s"));
    statement.bind({{text("s"), serial}});
    if (!statement.next())
        return linked;
    const int type = statement.value(0).toInt();
    const qint64 voucher = qint64(statement.value(1).toDouble());
    // The link must hold in both directions. Bill 100 with BL_bill 205 brings in 205 only if that
    // is a type 57 or 58 document whose own BL_bill is 100; BL_bill alone may hold something else.
    if (isCashBillType(type) && voucher > 0)
        for (const QVariant &value : column(text("SELECT Bl_SerNo FROM Fbills WHERE Bl_SerNo = :v "
                                                 "AND Bl_type IN (57, 58) AND BL_bill = :s"),
                                            {{text("v"), voucher}, {text("s"), serial}}))
            linked.append(value.toLongLong());
    // There can be several of these, since each one belongs to a line of the sale or order rather
    // than to the whole document.
    if (type == 1 || type == 20)
        for (const QVariant &value : column(text("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 200 "
                                                 "AND Bl_expnc4 = :s"), {{text("s"), serial}}))
            linked.append(value.toLongLong());
    if (type == 30 || type == 31)
        linked.append(twinsOf(serial, type));
    return linked;
}

// Erases the document together with its linked documents. No right is checked here; EraseDocument
// does that before it starts.
void EraseDocumentCascade(qint64 serial)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bills = dm.fbills;
    // Asked before the transaction opens, so a refusal has nothing to undo.
    refuseErasingPaidInstalments(serial);
    DatasetTransaction tx = documentTransaction();
    // Links and items must be collected now: eraseRows clears the first and deletes the lines that
    // the second are read from.
    QList<qint64> documents = linkedDocuments(serial);
    documents.prepend(serial);
    const QSet<double> items = itemsOf(documents);
    JournalChange change;
    for (qint64 document : std::as_const(documents))
        eraseRows(document, change);
    // Runs once all the documents are gone, so an account used by both a bill and its voucher is
    // worked out from the final rows.
    rebalanceAccounts(change.apply());
    rebalanceItems(items);
    dm.BrowseMode = true;
    // Details that follow fbills are left out here; EraseCurrentDocument reads them again after
    // its row is gone.
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.Checks, &dm.AcDaly})
        if (detail->master() != &bills)
            refresh(*detail);
    tx.commit();
}

// False means that no stored document was erased, which includes the case where a new, never saved
// one was given up. Giving up needs no erase right, as nothing stored is touched.
bool EraseDocument()
{
    Platform::Dataset &bills = module().fbills;
    if (!Platform::hasCurrentRow(bills) || GiveUpNewDocument())
        return false;
    // The right is asked for the type in the row itself, whatever DocType says at the moment.
    RequireDocAction(bills.field(text("Bl_type")).asInt(), DocAction::Erase);
    return EraseCurrentDocument();
}

// Leaves rights to the caller: EraseDocument checks them first, and MakeSanad uses this to remove
// a voucher whose bill no longer has cash.
bool EraseCurrentDocument()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bills = dm.fbills;
    if (!Platform::hasCurrentRow(bills) || DocumentNeverSaved())
        return false;
    bills.checkBrowseMode();
    const int row = bills.recNo();
    const QString filter = bills.filter();
    DatasetTransaction tx = documentTransaction();
    bills.deleteRecord();   // its erase rule removes the document with what goes with it
    bills.setFilter(filter);
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.Checks, &dm.AcDaly})
        refresh(*detail);
    tx.commit();
    // Stays at the same position, now taken by the next document. After erasing row 5 of 5, min(5,
    // 4) goes to the new last row; after row 2 of 5 it stays on 2.
    if (!bills.isEmpty())
        bills.setRecNo(std::min(row, bills.recordCount()));
    return true;
}

// Rebuilds the opposite transfer from scratch: reads the lines of `serial`, erases its old twins,
// appends a document of the other type with the stores swapped, copies the lines and links both
// documents to each other. Returns the number of lines copied.
int MakeTransferTwin(qint64 serial)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Platform::Dataset &bills = dm.fbills;
    Platform::Dataset &lines = dm.fborder;

    struct TransferLine
    {
        QVariantList values;   // in the order of lineColumns
        int flag = 0;
    };
    // Must match the SELECT below in order: entry i here is result column i + 1, because Or_Flag
    // comes first. A new column has to be added at the same place in both.
    static const char *const lineColumns[] = {"Or_InvNum", "Or_qnt", "Or_qnt2", "Or_desc",
                                              "Or_unit", "Or_prc", "Or_descnt", "Or_prc2",
                                              "Or_total", "Or_OrigNo", "Or_Notes", "Or_ExpDate"};
    DatasetTransaction tx = documentTransaction();
    bills.checkBrowseMode();
    if (lines.isActive())
        lines.checkBrowseMode();
    // The lines are held in memory because the datasets are about to move to another document.
    std::vector<TransferLine> transferLines;
    {
        // The transfer with its lines (QIntrIrsliah).
        Platform::Statement read(
            db, text("SELECT Fborder.Or_Flag, Fborder.Or_InvNum, Fborder.Or_qnt, Fborder.Or_qnt2, "
                     "Fborder.Or_desc, Fborder.Or_unit, Fborder.Or_prc, Fborder.Or_descnt, "
                     "Fborder.Or_prc2, Fborder.Or_total, Fborder.Or_OrigNo, Fborder.Or_Notes, "
                     "Fborder.Or_ExpDate FROM Fbills INNER JOIN Fborder "
                     "ON Fbills.Bl_SerNo = Fborder.Or_BlSerNo WHERE Fbills.Bl_SerNo = :p0 "
                     "ORDER BY Fborder.Or_SerNo"));
        read.bind({{text("p0"), serial}});
        while (read.next()) {
            TransferLine line;
            line.flag = read.value(0).toInt();
            for (int i = 0; i < int(std::size(lineColumns)); ++i)
                line.values.append(read.value(i + 1));
            transferLines.push_back(line);
        }
    }

    // A filter could hide the transfer or a twin of the other type, so it is lifted while both are
    // located and written.
    const QString filter = bills.filter();
    bills.setFilter(QString());
    if (!locateRow(bills, "Bl_SerNo", serial))
        throw Platform::DatabaseError(QString(),
                                      QStringLiteral("transfer %1 is missing").arg(serial));
    const int type = bills.field(text("Bl_type")).asInt();
    if (type != 30 && type != 31)
        throw Platform::DatabaseError(QString(), QStringLiteral("document %1 is not a transfer")
                                                     .arg(serial));
    // Copied to variables now, since append() moves fbills away from the transfer.
    const QVariant number = bills.field(text("Bl_num")).value();
    const QVariant date = bills.field(text("Bl_date")).value();
    const QVariant time = bills.field(text("Bl_Time")).value();
    const QVariant store = bills.field(text("Bl_InvNo")).value();
    const QVariant store2 = bills.field(text("Bl_InvNo2")).value();
    const QVariant total = bills.field(text("Bl_total")).value();
    const QVariant cancelled = bills.field(text("Deleted")).value();

    dm.LinkSerNo = 0;
    // Turned to the opposite type before append(), as no line below gives the new row a type of
    // its own.
    dm.DocType = type == 30 ? 31 : 30;
    QSet<double> items;
    for (const TransferLine &line : transferLines)
        if (!isEmptyValue(line.values.first()))
            items.insert(line.values.first().toDouble());
    const QList<qint64> oldTwins = twinsOf(serial, type);
    // Items of the old twins are added because the transfer may have dropped some. If the old twin
    // held items 5 and 8 and the transfer now has just 5, item 8 still needs its balance
    // corrected.
    items.unite(itemsOf(oldTwins));
    JournalChange change;
    for (qint64 twin : oldTwins)
        eraseRows(twin, change);
    rebalanceAccounts(change.apply());
    // The twins were deleted by SQL, so fbills must read again before a row is added to it.
    refresh(bills);

    // The twin takes the transfer's own number instead of the next one of its type.
    bills.append();
    bills.field(text("Bl_num")).setValue(number);
    bills.post();
    bills.edit();
    bills.field(text("Bl_date")).setValue(date);
    bills.field(text("Bl_Time")).setValue(time);
    bills.field(text("Bl_dlvry")).setValue(serial);
    // The stores change places: a transfer with Bl_InvNo 1 and Bl_InvNo2 2 gets a twin with 2 and
    // 1.
    bills.field(text("Bl_InvNo")).setValue(store2);
    bills.field(text("Bl_InvNo2")).setValue(store);
    bills.field(text("Bl_total")).setValue(total);
    // The twin of a cancelled transfer is made cancelled as well, so the two agree from the start.
    bills.field(text("Deleted")).setValue(cancelled);
    bills.post();
    const qint64 twin = bills.field(text("Bl_SerNo")).asLongLong();
    dm.LinkSerNo = twin;

    ensureOpen(lines);
    // Every line is copied in its stored order with the direction reversed: Or_Flag 1 becomes 2
    // and 2 becomes 1, so what comes in on one document goes out on the other.
    for (const TransferLine &line : transferLines) {
        lines.append();
        for (int i = 0; i < int(std::size(lineColumns)); ++i)
            lines.field(text(lineColumns[i])).setValue(line.values[i]);
        lines.field(text("Or_InvNo")).setValue(store);
        // Lines that move no stock (services) stay so in the twin.
        lines.field(text("Or_Flag")).setValue(line.flag == 1 ? 2 : line.flag == 0 ? 0 : 1);
        lines.post();
    }

    // Back to the transfer's type before its row is edited again.
    dm.DocType = type;
    if (!locateRow(bills, "Bl_SerNo", serial))
        throw Platform::RuleError(text("خطأ قراءة") + QString::number(type) + text("-->")
                                  + number.toString());
    // Completes the link: the twin already names the transfer in Bl_dlvry, and now the transfer
    // names the twin.
    bills.edit();
    bills.field(text("Bl_dlvry")).setValue(twin);
    bills.post();
    rebalanceItems(items);
    // Setting the filter can move the current row, so the transfer is located once more
    // afterwards.
    bills.setFilter(filter);
    locateRow(bills, "Bl_SerNo", serial);
    tx.commit();
    return int(transferLines.size());
}

// Cancels (`mark` true) or restores the document and its linked documents together. Rows are only
// flagged, so restoring needs nothing but the flag turned back.
void MarkDocumentDeleted(qint64 serial, bool mark)
{
    TDataModule1 &dm = module();
    DatasetTransaction tx = documentTransaction();
    QList<qint64> documents = linkedDocuments(serial);
    documents.prepend(serial);
    // The figures of the accounts of the entries' lines move by the lines cancelled or restored.
    JournalChange change;
    // All entries are noted before any flag changes, including those that a restore then leaves
    // cancelled.
    for (qint64 document : std::as_const(documents))
        for (qint64 entry : entriesOf(document))
            change.addEntry(entry);
    for (qint64 document : std::as_const(documents)) {
        const Platform::Params params{{text("m"), mark}, {text("s"), document}};
        dm.connection().execute(text("UPDATE Fbills SET Deleted = :m WHERE Bl_SerNo = :s"),
                                params);
        // Cancelling takes every entry of the document, while restoring is narrowed to its own
        // entries. Both forms use the same two parameters.
        dm.connection().execute(text("UPDATE AcDaly SET Deleted = :m WHERE Dl_BlSerNo = :s AND ")
                                    + (mark ? text("1 = 1") : ownEntriesCondition(document)),
                                params);
    }
    rebalanceAccounts(change.apply());
    // The lines are still stored after a cancel, so the items can be read here, after the update.
    rebalanceItems(itemsOf(documents));
    tx.commit();
}

// The caller binds :BlSerNo. The two sums come before the columns of AcDaly, so the first column
// is dbt and not the serial; a sum is null when the entry has no lines of that side.
QString DocumentEntriesSql()
{
    return text("SELECT (Select sum(tr_amnt1) from actran where (tr_type = 1) and "
                "(acdaly.Dl_SerNo = actran.Tr_DlSerNo)) AS dbt, (Select sum(tr_amnt1) from actran "
                "where (tr_type = 2) and (acdaly.Dl_SerNo = actran.Tr_DlSerNo)) AS crd, * "
                "FROM AcDaly WHERE not (AcDaly.Deleted) and (Dl_BlSerNo = :BlSerNo) "
                "ORDER BY Dl_SerNo");
}

} // namespace Core

using namespace Core;
using namespace Core::Rules;

void TDataModule1::BillMarkDeleted(bool mark)
{
    if (!fbills.isActive() || fbills.isEmpty())
        return;
    // Restoring asks for the same right as cancelling, and both are refused before anything is
    // written.
    RequireDocAction(fbills.field(text("Bl_type")).asInt(), DocAction::Edit);
    fbills.checkBrowseMode();
    const qint64 serial = fbills.field(text("Bl_SerNo")).asLongLong();
    DatasetTransaction tx = documentTransaction();
    MarkDocumentDeleted(serial, mark);
    // MarkDocumentDeleted writes by SQL, so AcDaly and fbills are read again and fbills is put
    // back on the document.
    refresh(AcDaly);
    returnTo(serial);
    tx.commit();
}

void TDataModule1::AcKaedMarkDeleted(qint64 serial, bool mark)
{
    // The entries of a multiple entry are changed under its type's right, every other entry
    // under the journal entries' right.
    const int type = connection().scalar(text("SELECT Dl_BType FROM AcDaly WHERE Dl_SerNo = :s"),
                                         {{text("s"), serial}}).toInt();
    // An entry without a Dl_BType, or a serial that is not found, reads as 0 and therefore falls
    // under 250.
    RequireDocAction(type == 249 ? 249 : 250, DocAction::Edit);
    DatasetTransaction tx = documentTransaction();
    JournalChange change;
    change.addEntry(serial);
    MarkKaedDeleted(serial, mark);
    rebalanceAccounts(change.apply());
    tx.commit();
}

// Removes only the journal entries of the current document; the document and its lines stay. The
// serials are listed first, so deleting does not disturb the loop.
void TDataModule1::DeleteAllBillKaeds()
{
    if (!fbills.isActive() || fbills.isEmpty())
        return;
    DatasetTransaction tx = documentTransaction();
    for (qint64 entry : entriesOf(fbills.field(text("Bl_SerNo")).asLongLong()))
        DeleteKaed(entry);
    tx.commit();
}

// Makes the voucher for the payment of one instalment cheque: type 57 for a type 67 document,
// otherwise 58. AcDaly must be on the payment's entry when this is called, because the voucher is
// tied to that row.
void TDataModule1::MakeKistSanad(int type, qint64 chequeSerial, double cashAccount,
                                 const QDate &date)
{
    Platform::Statement read(connection(),
                             text("SELECT b.Bl_acno, b.Bl_name, b.Bl_num, c.Ch_Num, c.Ch_Amnt1, "
                                  "c.Ch_Amnt2 FROM Checks c INNER JOIN Fbills b "
                                  "ON b.Bl_SerNo = c.Ch_BlSerNo WHERE c.Ch_SerNo = :c"));
    read.bind({{text("c"), chequeSerial}});
    if (!read.next())
        throw Platform::RuleError(text("خطأ : لم أجد الشيك ") + QString::number(chequeSerial));
    // Read before the voucher is made, so that later moves of the datasets cannot change which
    // entry is meant.
    const qint64 entry = AcDaly.field(text("Dl_SerNo")).asLongLong();
    DatasetTransaction tx = documentTransaction();
    DocType = type == 67 ? 57 : 58;
    ensureOpen(fbills);
    fbills.append();
    // Needs the row just appended, as it fills the fields of an fbills row in insert mode. It also
    // sets Bl_date, which is why the payment's date is written after it.
    SetNewDocNumber(DocType);
    fbills.field(text("Bl_date")).setValue(date);
    fbills.field(text("Bl_Time")).setValue(Platform::Clock::timeNow());
    fbills.post();
    fbills.edit();
    fbills.field(text("Bl_acno")).setValue(read.value(0));
    fbills.field(text("Bl_AcNext")).setValue(cashAccount);
    fbills.field(text("Bl_name")).setValue(read.value(1));
    for (const char *name : {"Bl_vatam", "Bl_pay"})
        fbills.field(text(name)).setValue(read.value(4));
    for (const char *name : {"Bl_vatam2", "Bl_pay2"})
        fbills.field(text(name)).setValue(read.value(5));
    // Format 'f' with 0 decimals keeps long numbers whole: 1234567 stays "1234567", where the
    // default format for a double would give "1.23457e+06".
    fbills.field(text("Bl_note")).setValue(QString(text("تسديد قسط ") + read.value(3).toString()
                                                   + text(" سند ")
                                                   + QString::number(read.value(2).toDouble(),
                                                                     'f', 0)));
    fbills.field(text("Bl_rcrd")).setValue(entry);
    fbills.post();
    OpenBillSerNo = fbills.field(text("Bl_SerNo")).asLongLong();
    // The caller's document type comes back once the voucher is written.
    DocType = type;
    tx.commit();
}

// Brings the cash voucher of bill `serial` in line with its cash amount: cash without a voucher
// makes one, cash with a voucher rewrites it, and a voucher without cash is erased. With neither,
// it returns before the transaction starts.
void TDataModule1::MakeSanad(int type, qint64 serial)
{
    fbills.checkBrowseMode();
    if (!positionOn(fbills, "Bl_SerNo", serial))
        throw Platform::DatabaseError(QString(), QStringLiteral("bill %1 is missing").arg(serial));
    qint64 voucher = qint64(fbills.field(text("BL_bill")).asFloat());
    const double cash = fbills.field(text("Bl_CashAm")).asFloat();
    if (voucher > 0 && !linkedDocuments(serial).contains(voucher))
        voucher = 0;   // a link to a row that is not this bill's voucher is not followed
    if (voucher <= 0 && cash <= 0)
        return;

    DatasetTransaction tx = documentTransaction();
    const QStringList copied{text("Bl_date"), text("Bl_Time"), text("Bl_cur"),
                             text("Bl_CurPrice"), text("Bl_AcCurPr"),
                             text("Bl_acno"), text("Bl_name"), text("Bl_adrs"),
                             text("Bl_taxno")};
    // Taken from the bill while it is the current row; below, fbills stands on the voucher.
    QVariantList values;
    for (const QString &name : copied)
        values.append(fbills.field(name).value());
    const QString &accountCurrency = accountCurrencyColumn();
    const QVariant accountCurrencyValue = fbills.field(accountCurrency).value();
    const int currency = fbills.field(text("Bl_cur")).asInt();
    const double cash2 = fbills.field(text("Bl_CashAm2")).asFloat();
    const QVariant cashAccount = fbills.field(text("Bl_CashAc")).value();
    // The voucher has another type than the bill, so a filter on the bills could hide it.
    const QString filter = fbills.filter();
    fbills.setFilter(QString());
    // Bills of types 1, 4 and 11 get a voucher of type 57, the others 58.
    const int voucherType = (type == 1 || type == 4 || type == 11) ? 57 : 58;
    DocType = voucherType;

    qint64 made = 0;
    if (cash > 0) {
        if (voucher <= 0) {
            fbills.append();
            fbills.field(text("Bl_type")).setValue(voucherType);
            SetNextBillNumber(voucherType);
            fbills.post();
        } else {
            // An existing voucher keeps its serial and number; the fields below are simply written
            // over.
            locateRow(fbills, "Bl_SerNo", voucher);
        }
        fbills.edit();
        for (int i = 0; i < copied.size(); ++i)
            fbills.field(copied[i]).setValue(values[i]);
        fbills.field(accountCurrency).setValue(accountCurrencyValue);
        // With currency 1 the amount is already local. Otherwise Bl_CashAm2 is used: cash 100 with
        // Bl_CashAm2 3000 gives 3000 in Bl_vatam and Bl_pay, and 100 in Bl_vatam2 and Bl_pay2.
        const double local = currency == 1 ? cash : cash2;
        fbills.field(text("Bl_vatam")).setValue(local);
        fbills.field(text("Bl_pay")).setValue(local);
        fbills.field(text("Bl_vatam2")).setValue(cash);
        fbills.field(text("Bl_pay2")).setValue(cash);
        for (const char *name : {"Bl_total", "Bl_total2", "Bl_redam", "Bl_redam2"})
            fbills.field(text(name)).setValue(0);
        fbills.field(text("Bl_AcNext")).setValue(cashAccount);
        // This back link is what linkedDocuments requires before it accepts the voucher as the
        // bill's own.
        fbills.field(text("BL_bill")).setValue(serial);
        fbills.post();
        made = fbills.field(text("Bl_SerNo")).asLongLong();
        TAcntKaed second;
        // Takes no serial, so the voucher must still be the current row, already posted.
        PostVoucherEntry(second);
    } else {
        locateRow(fbills, "Bl_SerNo", voucher);
        // The bill survives this, because linkedDocuments returns nothing for a voucher; the
        // voucher goes with its own entries.
        EraseCurrentDocument();
    }

    DocType = type;
    fbills.setFilter(filter);
    // The current row is the voucher or whatever followed it, so the bill has to be found again
    // before its link is written.
    if (!locateRow(fbills, "Bl_SerNo", serial))
        throw Platform::DatabaseError(QString(), QStringLiteral("bill %1 is missing").arg(serial));
    RefreshCountersOptions();   // the voucher's type loaded its own options
    fbills.edit();
    // Null when the voucher was erased, so the bill does not keep the serial of a document that is
    // gone.
    fbills.field(text("BL_bill")).setValue(made > 0 ? QVariant(made) : QVariant());
    fbills.post();
    tx.commit();
}

// Shows the number of lines first and then makes the twin, so the message appears before any
// change.
void TDataModule1::DoInOutIrsliah(qint64 serial)
{
    const int count = connection().scalar(text("SELECT count(*) FROM Fborder "
                                               "WHERE Or_BlSerNo = :s"),
                                          {{text("s"), serial}}).toInt();
    Platform::messages().showMessage(text("عدد الأصناف ") + QString::number(count));
    MakeTransferTwin(serial);
}

// Lists the entries of the current document that are not cancelled and moves AcDaly to the first
// one. OpenKaedSerNo becomes that entry's serial, or 0 when there is none.
QList<qint64> TDataModule1::BillShowKaed()
{
    QList<qint64> entries;
    if (!fbills.isActive() || fbills.isEmpty())
        return entries;
    // Wrapped in an outer SELECT because column() reads the first column, which would otherwise be
    // the debit sum.
    const QString sql = text("SELECT e.Dl_SerNo FROM (") + DocumentEntriesSql() + text(") e");
    const Platform::Params params{{text("BlSerNo"), fbills.field(text("Bl_SerNo")).value()}};
    for (const QVariant &value : column(sql, params))
        entries.append(value.toLongLong());
    OpenKaedSerNo = entries.isEmpty() ? 0 : entries.first();
    if (!entries.isEmpty())
        locateRow(AcDaly, "Dl_SerNo", entries.first());
    return entries;
}
