#pragma once

#include "documents/billsave.h"

#include "core/tacntkaed.h"

#include <QString>

#include <optional>

namespace Documents {

// The save of debit and credit notes (51 outgoing debit, 52 outgoing credit, 53 incoming debit,
// 54 incoming credit) and discount vouchers (55 allowed, 56 earned) as their window and the
// maintenance tools run it, on the current row of DataModule1->fbills. A note is one amount
// before VAT, its VAT and its total, posted between the note's account and its counter account
// Bl_AcNext (Core::PostBillEntry); a discount voucher is one amount without VAT.

// Whether `type` is a note or discount voucher (51 to 56), and a discount voucher (55, 56).
bool isNoteType(int type);
bool isDiscountVoucher(int type);

// Saves the current note. While it is being added or edited (DataModule1->BrowseMode false):
// its amounts and local copies are recomputed (ApplyAmountTotals, Save); then
// Core::SaveDocument checks the user's right, the account, the rates of a foreign note or
// account and a total above 0, numbers a new note, posts its entry (the counter account must be
// in the chart, "يجب تسجيل الحساب المقابل" when there is none) and writes the counter of a new
// note, all in one transaction. A stored note that may not change is refused ("المستند مقفل ولا
// يمكن تعديله"). Leaves the note browsing. A refusal is thrown as a RuleError with the message
// to show; nothing is written and the typed note stays as it was.
void SaveNote(Core::TAcntKaed &kaed);

// Saves stored note `serial` again as the maintenance tools do (Core::ResaveDocument): the local
// copies from the stored rate, the entry rewritten, nothing shown, the counter not written.
// Returns the refusal's message, or nothing when it was saved.
std::optional<QString> ResaveNote(qint64 serial);

// The note window's closing rules (CloseDocument): a note without account ("رقم الحساب غير
// مسجل") or without total ("مبلغ الفاتورة صفر لا يمكن تسجيلها") is discarded when being added,
// kept as stored otherwise; a note being added or edited is saved.
BillCloseResult CloseNote(Core::TAcntKaed &kaed);

} // namespace Documents
