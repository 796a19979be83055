#pragma once

#include <QList>
#include <QString>

namespace Core {

// Erasure of documents with the documents linked to them, and the twin of an internal transfer.
// Cancelling and restoring are TDataModule1::BillMarkDeleted and AcKaedMarkDeleted; the
// automatic cash voucher of a bill is TDataModule1::MakeSanad; the twin of a transfer is
// TDataModule1::DoInOutIrsliah.

// Erases the current document of DataModule1->fbills in one transaction by deleting its row
// through the dataset, so that the erase rule (TDataModule1::fbillsBeforeDelete, that is
// EraseDocumentCascade) removes what goes with it. fbills keeps the filter it had and is left on
// the row that followed. Only a logged-in administrator erases (RuleError otherwise, nothing
// erased). A document never saved (the one New started) is given up instead
// (GiveUpNewDocument): nothing stored is erased. Returns whether a stored document was erased.
bool EraseDocument();
// The same without the administrator's check, for the routines that remove a document they
// made themselves (the cash voucher of a bill whose cash part went). A document never saved is
// left as it is: nothing is erased and the result is false.
bool EraseCurrentDocument();

// What goes when document `serial` is erased, in one transaction: its entries (also the entries
// of operations on its cheques), lines, serial numbers of lines, extra account lines and
// cheques; its automatic cash voucher, the automatic manufacturing documents of a sale and the
// twin of a transfer, each with the same rows; the document rows themselves. The links other
// documents hold to the erased ones are released (BL_bill, Or_bill, a transfer's Bl_dlvry, the
// Or_dlvry of the sale line an erased manufacturing document was made for); the accounts and
// items they touched are re-balanced. The datasets of lines, cheques and entries are read
// again; fbills is not moved, so the rule can run while fbills deletes its row. An instalment
// document (67, 68) of which an instalment was paid is refused ("لا يمكن حذف السند قبل حذف
// سندات تسديد الأقساط التي تمت عليه"), nothing erased.
void EraseDocumentCascade(qint64 serial);

// Cancels (`mark` true) or restores document `serial` in one transaction, with what goes with
// it (linkedDocuments) and their entries, and re-balances the accounts and items they touch.
// Restoring brings back only a document's own entries: its entry (Bl_rcrd), the entries of
// operations on its cheques and of its lines; the extra entries a re-posting cancelled stay
// cancelled. Checks no right: TDataModule1::BillMarkDeleted is the user's cancel and restore.
void MarkDocumentDeleted(qint64 serial, bool mark);

// The serials of the documents that go with document `serial` when it is cancelled or erased:
// its cash voucher, its automatic manufacturing documents and its twin transfer (a transfer of
// the other direction that points back to it).
QList<qint64> linkedDocuments(qint64 serial);

// Makes the twin of saved transfer `serial` (type 30 or 31) again, inside the caller's
// transaction: the twins it had are erased; a document of the other type with the transfer's
// number, date, time, total and cancel mark, the two stores swapped and Bl_dlvry = `serial` gets
// a copy of every line (in the transfer's source store, the direction turned round) and the
// transfer points to it (Bl_dlvry); the stock of their items is re-balanced. Leaves
// DataModule1->LinkSerNo on the twin, DocType on the transfer's type and fbills, with the filter
// it had, on the transfer. Returns the number of the transfer's lines. A transfer that cannot be
// read again refuses with "خطأ قراءة" with its type and number; nothing is written then.
int MakeTransferTwin(qint64 serial);

// The entries of one document (parameter :BlSerNo) that are not cancelled, with their debit
// and credit sums dbt and crd, as the journal report lists them.
QString DocumentEntriesSql();

} // namespace Core
