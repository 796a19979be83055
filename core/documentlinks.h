#pragma once

#include <QList>

namespace Core {

// Erasure of documents with the documents linked to them. Cancelling and restoring are
// TDataModule1::BillMarkDeleted and AcKaedMarkDeleted; the automatic cash voucher of a bill is
// TDataModule1::MakeSanad.

// Erases the current document of DataModule1->fbills in one transaction: its entries (also the
// entries of operations on its cheques), lines, serial numbers of lines, extra account lines
// and cheques; its automatic cash voucher, the automatic manufacturing documents of a sale and
// the twin of a transfer, each with the same rows; the links other documents hold to the erased
// ones are released (BL_bill, Or_bill). The accounts and items they touched are re-balanced.
// fbills is read again and left on the row that followed.
void EraseDocument();

// The serials of the documents that go with document `serial` when it is cancelled or erased:
// its cash voucher, its automatic manufacturing documents and its twin transfer.
QList<qint64> linkedDocuments(qint64 serial);

} // namespace Core
