#pragma once

#include "tacntkaed.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Core {

// The postings of documents into the journal: each routine turns the current document of
// DataModule1->fbills (with its lines in fborder, its extra account lines in BlAcNext and its
// cheques in Checks) into its one journal entry through the journal writer (journalwriter.h),
// and SaveDocument is the whole save of a document as the document windows run it.
//
// Every posting runs in one journal transaction and refuses, with a RuleError naming what is
// missing and nothing written, an entry it cannot build whole: an account that is not in the
// chart, a fixed account that is not set, a discount with no discount account, an amount below 0
// that a line is made of, cheques that do not add up to the voucher's cheque amount, a document
// type it does not know, or lines whose debits and credits differ in local currency.

// Adds the partner line of the current bill on `side`: Bl_acno (or the cash box Bl_CashAc of a
// cash bill under the automatic-voucher option) with Bl_pay2; for a fuel-station sale its cash
// box Bl_acno with the cash part of FuelSaleLocalParts (Bl_CashAm in the bill's currency). An account kept in the bill's currency takes the bill-currency amount;
// one kept in the currency of the bill's account takes the local amount over the bill's account
// rate Bl_AcCurPr, so that the line agrees with the rest of the bill. Nothing when the amount is
// 0; one below 0 is refused.
void AddPartnerLine(int side, TAcntKaed &kaed);
// The local amounts of the current fuel-station sale (type 1, class 1): each credit sale of its
// BlAcNext rows (Be_Amnt1 at the bill's rate Bl_CurPrice, 1 for a local bill, rounded to the
// local decimals; rows without an account count nothing), the price difference Bl_redam in the
// same way, and the cash part: what those parts leave of Bl_pay2, so that cash + credit sales +
// price difference = Bl_pay2 to the last unit. Reads the datasets' rows, held ones included.
struct FuelSaleParts
{
    std::vector<double> credits;   // per BlAcNext row, in row order (0 for a row without account)
    double discount = 0;           // the price difference, below 0 when customers paid more
    double cash = 0;               // may be below 0 when credit sales exceed the payable
};
FuelSaleParts FuelSaleLocalParts();

// Adds the item lines of the current bill on `side`: one line per item account of the type
// (lines of one account share a line), less the bill's discount percent; what the item lines
// leave of Bl_ntotal2 goes to fixed account `role`, a shortfall (a discount by amount) to the
// discount account (fixed account 20 as debit for types 1, 4, 11 and 20, else 21 as credit).
void AddBillItemLines(int side, int role, TAcntKaed &kaed);
// Adds the VAT line (fixed account 7, Bl_vatam2) on `side`.
void AddBillVatLine(int side, TAcntKaed &kaed);
// Adds the restaurant service line (fixed account 19, Bl_expnc3) on `side`.
void AddBillExpenseLine(int side, TAcntKaed &kaed);
// Adds the counter line of a note or discount voucher (Bl_AcNext, Bl_ntotal2) on `side`.
void AddNoteCounterLine(int side, TAcntKaed &kaed);

// The commission of the current sales bill: in local currency (what Bl_SMSAmnt holds) and the
// same in the bill's currency, for accounts kept in that currency.
struct SalesmanCommission
{
    double local = 0;
    double document = 0;
};
// Computes the salesman's commission of the current sales bill (fbills, its lines in Fborder)
// and stores it: Bl_SMSAmnt and each line's Or_SmPCent and Or_SmAmnt; lines that earn nothing
// get 0. The rate is the bill's percent of the whole bill (Bl_expnc4), else the class of the
// bill (Bl_SMNsbhType) or of the salesman's account (Facmast.SMNesbah: 1 to 5 the item percents
// SMNesbah1 to SMNesbah5 of items not excluded by SMNoNesbah, 6 the salesman's percent SMPerCent
// of the whole bill). A salesman marked SMNoKaed earns nothing. Posts the bill.
SalesmanCommission CalcSalesmanCommission();

// Checks the built entry before it is written: every account is in the chart and the debits
// equal the credits in local amounts (rounded to the local decimals). Throws RuleError.
void CheckKaedBalanced(const TAcntKaed &kaed);

// Posts the current bill or note (types 1, 2, 3, 4, 11, 13, 20, 51 to 56, 130): the lines of
// its type, its cash part, the salesman's commission of a sales bill (" عمولة تسويق": the
// commission account DataModule1->CommissionAccount debited, the salesman Bl_SaleMan credited,
// while ShowSalesMan is on) and, under the automatic-voucher option, its cash voucher
// (TDataModule1::MakeSanad). Leaves Bl_rcrd and Bl_SMSAmnt set. An amount below 0 that a line
// is made of is refused with a message naming it.
// A fuel-station sale (type 1, class 1) posts, in this order, its cash part debited to its cash
// box Bl_acno, each credit sale debited to its customer Be_Next (text Be_note), the price
// difference debited (credited when below 0) to the discount account (fixed account 20, text
// "خصم فاتورة محروقات " and the bill's number), its items and VAT credited; no cash voucher,
// commission or service line. Refused, nothing written: credit sales above the payable ("خطأ:
// المبيعات الآجلة أكبر من مجموع المبيعات"), a credit customer not in the chart, a price
// difference without a discount account.
void PostBillEntry(TAcntKaed &kaed);
// Posts the current expense bill (type 50): its expense lines, VAT, supplier and cash payment.
void PostExpenseBillEntry(TAcntKaed &kaed);
// Posts the current voucher (57, 58, 65, 66): cash, discount and cheques against Bl_acno.
// Re-posting keeps the entries of the operations made on its cheques. The voucher of an
// instalment payment (TDataModule1::MakeKistSanad) has no entry of its own, its entry being the
// payment's: posting it again writes nothing.
void PostVoucherEntry(TAcntKaed &kaed);

// Posts the current material issue (59): for each line, in line order, its account Or_offer
// debited and the item's sales account M_SALEAC (fixed account 2 for an item without one)
// credited with the line's local total Or_total2, both lines under the line's note, else "("
// quantity ") " and the item's name. An account kept in a foreign currency takes the local
// amount over the rate of the voucher's date. The entry is whole or refused, nothing written:
// an unknown account or item, a total below 0 or more lines than the entry holds (50 voucher
// lines) is refused with a message naming the line.
void PostMaterialIssueEntry(TAcntKaed &kaed);

// The cheque operations and their entry codes (AcDaly.Dl_note2 = 111 + operation).
enum ChequeOperation { ChequeCash = 1, ChequeReturn = 2, ChequeEndorse = 3, ChequeSettle = 4 };
// Operates on cheque `chequeSerial` (Checks.Ch_SerNo): cash, return and endorse post an entry of
// two lines between `account` and the cheque's holder under the owning voucher; every operation
// sets the cheque's state, holder (`account`) and date. Instalments (67, 68) post only their
// payment (operation 1). Throws RuleError for a missing cheque or account; nothing is written.
void PostChequeEntry(qint64 chequeSerial, int operation, double account, const QDate &date);

// Saves the current document of fbills as a document window's save button does, in one
// transaction: the logged-in user's right to add (a new document) or edit documents of its type
// (docrights.h), the header rules (account, cash box, the rates of a foreign bill and of a foreign
// account, a positive total), the number (TakeDocNumber for a new document), the header and its
// pending lines, the entry of its type (a sales dispatch only while the company posts dispatches
// to retail sales or the type's Counters.Accnt asks for an entry: its lines' total, without VAT,
// in local currency the sum of the lines' local totals;
// a material issue: PostMaterialIssueEntry;
// under the retail option an account and a total are required, "بيانات الإرسالية غير كاملة"),
// the twin of an internal transfer (30, 31), the balances
// of its items (those it had when it became the current document, or when a window last opened
// QBillItems on it, and those it holds now), the type's counter, the automatic manufacturing of a
// sale (automanufacturing.h); a cancelled document keeps all it makes cancelled with it
// (MarkDocumentDeleted). A transfer's line count ("عدد الأصناف ") is shown after the commit.
// Any refusal or failure leaves the company file and the datasets as they were and is thrown
// (RuleError with the message to show).
void SaveDocument(TAcntKaed &kaed);

// Saves stored document `serial` again as the maintenance tools do (Tag 5), without a window
// and without showing anything: fbills is moved to it (its filter removed), its detail datasets
// are opened, and `save` runs on it as on a document being edited. Returns the refusal's
// message (nothing written for that document, its edits dropped), or nothing when it was saved.
// A serial that is no document of `types` gives " خطأ : لم أجد السجل" and the serial.
std::optional<QString> ResaveDocument(qint64 serial, const QList<int> &types,
                                      const std::function<void(TAcntKaed &)> &save);

} // namespace Core
