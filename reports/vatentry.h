#pragma once

#include "documents/billsave.h"
#include "core/tacntkaed.h"
#include "platform/dataset.h"

#include <QDate>

#include <optional>

class TDataModule1;

namespace Reports {

// Tax-only documents ("القيود الضريبية"): sales bills, sales returns, purchase bills and purchase
// returns (1 to 4) made of a header with an account, an amount and its VAT and no item lines,
// held in local currency. They are ordinary documents of their type, posted like a bill of the
// type (the whole net on the type's fixed account, the VAT on the VAT account), so they count in
// statements, balances and the VAT return like any other.
//
// The amounts, in the local decimals (ties to even): a net typed excluding VAT gives VAT =
// net × percent / 100 and total = net + VAT; a typed amount including VAT stays the total
// (net = total / (1 + percent / 100), VAT = total − net), as does a typed total. The gross
// (Bl_total) is the net, the discount 0, and each local copy its document column.
namespace VatEntry {

enum class Typed { Net, Total };

// The amounts of the current fbills row from its typed net (`inclusive`: the typed amount
// includes VAT) or total, written into the row (left in edit). A document with item lines keeps
// the amounts its lines give (nothing changed). Refuses a VAT percent outside 0 to 100.
void ApplyAmounts(Typed typed, bool inclusive);

// Whether the current document has item lines (a bill entered in the bill window).
bool HasItemLines();

// Saves the current document: no account ("يجب تسجيل رقم الحساب"), no total ("الفاتورة بدون مبالغ
// لا يمكن حفطها") and a foreign account without its rate ("يجب ادخال سعر عملة الحساب" and the
// currency's name on a second line) are refused, as is a stored document that may not change;
// a bill with item lines is saved as the bill window saves it (Documents::SaveBill); otherwise
// Core::SaveDocument checks the user's right, numbers a new document, posts its entry and writes
// the counter, all in one transaction. A refusal is a RuleError; nothing is written.
void Save(Core::TAcntKaed &kaed);

// Erases the current document as the bill window does: administrators only, a document that may
// still change (not locked, not in a closed period): "المستند مقفل ولا يمكن تعديله" otherwise.
void Erase();

// The window's closing: a new document without account or total is discarded, one being added
// or edited is saved (Documents::CloseDocument).
Documents::BillCloseResult Close(Core::TAcntKaed &kaed);

} // namespace VatEntry

// Purchase bills and expense bills of an earlier year (types 3 and 50) whose input VAT is still
// to be claimed: header-only documents marked "Old" in Bl_Car, without journal entry, declared in
// the monthly VAT return like any purchase-side document (undeclared when entered). Their
// amounts are those of the tax-only documents (VatEntry::ApplyAmounts), rounded in the local
// decimals as bills round theirs.
namespace PreviousYear {

// The text of Bl_Car that marks them.
QString mark();

// Whether the current document, while new, has the type, number and account of another
// document ("تكرار .. رقم الفاتورة ورقم الحساب" when leaving the account field and on saving).
bool DuplicatesAnother();

// Saves the current document in one transaction, without journal entry: no account ("يجب
// تسجيل رقم الحساب"), an account not in the chart ("رقم الحساب غير مسجل"), a new document with
// the number and account of another of its type ("تكرار .. رقم الفاتورة ورقم الحساب"), a
// foreign account without rate, no total and a stored document that may not change are
// refused, as is a user without the right to add (edit) documents of the type. A new
// document's number and date go to the type's counter only when the number is above the
// counter's (an old bill's number never moves the counter back).
void Save();

// The window's closing (Documents::CloseDocument with these checks and Save).
Documents::BillCloseResult Close();

} // namespace PreviousYear

// The list of a type's documents, tax-only and ordinary alike, cancelled ones too, optionally of
// a period, in date and number order, with the sums of the taxed (Bl_vatam > 0) and zero-rated
// ones.
class VatEntryList
{
public:
    struct Sums
    {
        double net = 0;
        double vat = 0;
        double pay = 0;
    };

    explicit VatEntryList(TDataModule1 &dataModule);
    ~VatEntryList();

    // Opens rows() on the documents of `type` (of the period when given; with `previousYear`
    // only those marked PreviousYear::mark()). Returns the count.
    int open(int type, std::optional<std::pair<QDate, QDate>> period, bool previousYear = false);
    Sums taxed() const { return m_taxed; }
    Sums zeroRated() const { return m_zeroRated; }
    Platform::Dataset &rows() { return m_rows; }

private:
    TDataModule1 &m_dataModule;
    Platform::Dataset m_rows;
    Sums m_taxed;
    Sums m_zeroRated;
};

} // namespace Reports
