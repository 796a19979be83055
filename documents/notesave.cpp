/*
 * Saves the debit or credit note, or discount voucher, on the current row of fbills. SaveNote does
 * the work, and the other two routes hand it on as a callback: ResaveNote for a stored serial,
 * CloseNote when the window closes. The same checks therefore run whichever way a note is saved.
 */
#include "notesave.h"

#include "amounttotals.h"
#include "documentrules_p.h"
#include "documentsave.h"

#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Documents {

using namespace Rules;

bool isNoteType(int type)
{
    return type >= 51 && type <= 56;
}

bool isDiscountVoucher(int type)
{
    return type == 55 || type == 56;
}

void SaveNote(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &note = dm.fbills;
    if (!note.isActive() || note.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("SaveNote needs a note"));
    dm.DocType = note.field(text("Bl_type")).asInt();
    if (!DocumentNeedsSave())
        return;
    RequireDocumentMayChange();
    if (!dm.BrowseMode)
        ApplyAmountTotals(AmountTyped::Save);
    Core::SaveDocument(kaed);
    // Changed only once SaveDocument has returned: when it throws, the note still counts as being
    // edited, or as new, and can be saved again.
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

std::optional<QString> ResaveNote(qint64 serial)
{
    return Core::ResaveDocument(serial, {51, 52, 53, 54, 55, 56}, SaveNote);
}

BillCloseResult CloseNote(Core::TAcntKaed &kaed)
{
    return CloseDocument(
        kaed,
        [] {
            Platform::Dataset &note = module().fbills;
            if (note.field(text("Bl_acno")).asFloat() == 0)
                return text("رقم الحساب غير مسجل");
            if (note.field(text("Bl_pay")).asFloat() == 0)
                return text("مبلغ الفاتورة صفر لا يمكن تسجيلها");
            return QString();
        },
        SaveNote);
}

} // namespace Documents
