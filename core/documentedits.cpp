/*
 * Writes, drops or reports the unsaved edits of the document that is current in the shared fbills
 * dataset. Saving goes through ApplyDocumentEdits, which first writes the held rows and then works
 * from the stored lines to add missing expiry dates. The ways out without saving,
 * GiveUpNewDocument and ReloadDocument, drop the edits and turn NewRecordMode off.
 */
#include "documentedits.h"

#include "businessrules_p.h"
#include "datasettransaction.h"

#include "platform/currentrow.h"
#include "platform/sqlvalue.h"

namespace Core {

using namespace Rules;

namespace {

// The expiry-date rows (INVExpDate) that the incoming lines of stored document `serial` need
// and the items do not have yet, when the document's type records expiry dates. Their
// quantities are the line's as a first figure; the save's re-balance sets them.
void addExpiryDates(qint64 serial)
{
    TDataModule1 &dm = module();
    if (!dm.ExpDate)
        return;
    Platform::Statement lines(dm.connection(),
                              text("SELECT Or_InvNum, Or_ExpDate, Or_qnt FROM Fborder "
                                   "WHERE Or_BlSerNo = :s AND Or_Flag = 1 "
                                   "AND Or_ExpDate IS NOT NULL ORDER BY Or_SerNo"));
    lines.bind({{text("s"), serial}});
    struct Needed
    {
        double item;
        QDate date;
        double quantity;
    };
    // Filled completely before the first insert, so no row is written while the line query is
    // still being read.
    QList<Needed> needed;
    while (lines.next()) {
        const QVariant date = Platform::SqlValue::dateFromStorage(lines.value(1));
        // The stored value may come back with a time of day; only the day is kept, since
        // INVExpDate is matched on it.
        const QDate day = date.typeId() == QMetaType::QDateTime ? date.toDateTime().date()
                                                                : date.toDate();
        if (day.isValid())
            needed.append({lines.value(0).toDouble(), day, lines.value(2).toDouble()});
    }
    for (const Needed &line : std::as_const(needed)) {
        const bool itemKnown = dm.connection()
                                   .scalar(text("SELECT 1 FROM Finmast WHERE M_NUM = :i"),
                                           {{text("i"), line.item}})
                                   .isValid();
        // Asked again for each line, so an earlier line's insert counts. Two lines of one item and
        // date with quantities 10 and 5 give one row holding 10 until the re-balance.
        const bool known = dm.connection()
                               .scalar(text("SELECT 1 FROM INVExpDate WHERE INV_NUM = :i "
                                            "AND ExpDate = :d"),
                                       {{text("i"), line.item}, {text("d"), line.date}})
                               .isValid();
        if (!itemKnown || known)
            continue;
        dm.connection().execute(text("INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt, WardQnt, "
                                     "SadrQnt, LBalQnt) VALUES (:i, :d, 0, :q, 0, :q)"),
                                {{text("i"), line.item}, {text("d"), line.date},
                                 {text("q"), line.quantity}});
    }
    // The insert went past the dataset, which must read again to show the new rows; one being
    // edited is left alone.
    if (dm.INVExpDate.isActive() && !dm.INVExpDate.isEditing())
        dm.INVExpDate.requery();
}

} // namespace

void ApplyDocumentEdits()
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive())
        return;
    // Must come before Bl_SerNo is read: a new document has just a provisional key until now, and
    // its lines are looked up by the real one.
    document.applyHeldEdits();
    if (!document.isEmpty())
        addExpiryDates(document.field(text("Bl_SerNo")).asLongLong());
}

void DropDocumentEdits()
{
    module().fbills.dropHeldEdits();
}

bool HasDocumentEdits()
{
    return module().fbills.hasHeldEdits();
}

bool DocumentNeverSaved()
{
    Platform::Dataset &document = module().fbills;
    if (!Platform::hasCurrentRow(document))
        return false;
    // The row leaves the Insert state once it is posted into the held edits; from then on its
    // provisional key is what marks it.
    return document.state() == Platform::DatasetState::Insert
        || Platform::Dataset::isProvisionalKey(document.currentKey());
}

bool GiveUpNewDocument()
{
    // Tested before the drop, because afterwards the current row is a stored document or none.
    if (!DocumentNeverSaved())
        return false;
    TDataModule1 &dm = module();
    DropDocumentEdits();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
    return true;
}

int DocumentLineCount()
{
    Platform::Dataset &lines = module().fborder;
    if (!lines.isActive())
        return 0;
    // With three filled lines and the empty row at the end, recordCount() is 4 and the result 3.
    const bool emptyNewRow = lines.state() == Platform::DatasetState::Insert
        && lines.field(text("Or_InvNum")).asFloat() == 0;
    return lines.recordCount() - (emptyNewRow ? 1 : 0);
}

void ReloadDocument()
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive())
        return;
    // Taken before the edits are dropped and the rows read again, as both can move the current
    // row.
    const qint64 serial = document.isEmpty() ? 0 : document.field(text("Bl_SerNo")).asLongLong();
    document.dropHeldEdits();
    document.requery();
    // A provisional key names no stored row, so there is nothing to go back to.
    if (serial > 0 && !Platform::Dataset::isProvisionalKey(serial))
        locateRow(document, "Bl_SerNo", serial);
    dm.NewRecordMode = false;
}

} // namespace Core
