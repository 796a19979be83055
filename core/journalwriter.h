#pragma once

#include "datasettransaction.h"
#include "tacntkaed.h"

#include <QDate>
#include <QVariant>

#include <memory>
#include <vector>

namespace Core {

class JournalChange;

// Builds journal entries in a TAcntKaed buffer and writes them to AcDaly (header) and AcTran
// (lines) through the main data module (DataModule1), re-balancing every account they touch.
// A document has one entry: AcDaly.Dl_BlSerNo = Fbills.Bl_SerNo and Fbills.Bl_rcrd =
// AcDaly.Dl_SerNo; re-posting keeps the header (its serial and entry number) and replaces the
// lines.
//
// Each writing routine is all or nothing by itself; a posting wraps its whole work (header,
// lines built, lines written) in one journalTransaction(), so that a refusal or a failure on
// the way leaves the books as they were:
//
//     Core::ClearKaed(kaed, true);
//     auto tx = Core::journalTransaction();
//     Core::WriteKaedHeader(kaed);
//     const int line = Core::FindKaedLine(account, 1, false, kaed);
//     Core::AddKaedAmount(1, line, kaed, documentAmount, localAmount, account);
//     ...
//     Core::WriteKaedLines(kaed);
//     tx.commit();

// The current line: set by FindKaedLine, read by the routines that add amounts after it.
extern int KaedLineIdx;

// A transaction over the journal: rolled back, it also re-reads fbills, AcDaly, facmast,
// Actran and the writer's line view, so no dataset keeps a row the rollback undid.
DatasetTransaction journalTransaction();

// Empties every line (account 0, amounts 0, side 0, currency 0, no text); with `withHeader`
// also the header's numbers and texts (KdDate is kept).
void ClearKaed(TAcntKaed &kaed, bool withHeader);

// The line for `account`: the one that already holds it unless `alwaysNew`, else the first
// free line; sets KaedLineIdx and returns it. Throws RuleError ("خطأ محاسبي : لا يتسع القيد
// لأكثر من 100 طرف") when every line is taken.
int FindKaedLine(double account, int side, bool alwaysNew, TAcntKaed &kaed);

// Adds an amount on `side` to line `index`, netting it against what the line holds on the
// other side: a debit of 100 and a credit of 30 leave a debit of 70. The line's side follows
// the net local amount (the account-currency amount when the local one nets to 0), and both
// amounts are kept relative to that side. Posting routines that fill a line directly use it
// too.
void AddKaedLineAmounts(TAcntKaed &kaed, int index, int side, double localAmount,
                        double accountAmount);

// Adds one amount of the current document (DataModule1->fbills) to line `index` for
// `account`: the line takes the account, the side and the account's currency (facmast is moved
// to the account); the local amount is added, and the account-currency amount is the document
// amount when the account is in the document's currency, else the local amount divided by the
// document's account rate Bl_AcCurPr (account in the main account's currency) or by the rate of
// the document's date (GetCurrencyRate), rounded to 2 decimals. A missing or zero rate refuses
// the posting (RuleError "يجب أدخال سعر العملة" with the currency's name) instead of dividing.
void AddKaedAmount(int side, int index, TAcntKaed &kaed, double documentAmount,
                   double localAmount, double account);

// Creates or reuses the entry of the current fbills row (posted first when it is being edited):
// the entries of operations on its cheques (a Dl_ChckNo, Dl_note2 112 to 114) are left alone;
// its first entry (lowest serial) is kept with its lines removed, later ones are marked deleted
// and keep their lines (the accounts of both are re-balanced by the WriteKaedLines that follows,
// together with the new lines' accounts; restoring the document leaves the later ones
// cancelled, MarkDocumentDeleted); the header takes the document's date, time, type, number, currency and
// text (the notes with Notes2AcKaed, else the type's name; "خطأ 00: لم استطيع قراءة العداد"
// when the type has no Counters row) and fbills takes Bl_rcrd. Leaves AcDaly on the entry.
void WriteKaedHeader(TAcntKaed &kaed);

// Appends the buffer's lines with an amount above 0 to AcTran under the current AcDaly row
// (local amounts rounded to the local decimals, texts cut to 50 characters; an amount the books
// cannot hold, storableamount.h, refuses the whole entry) and re-balances each
// account of the buffer and of the lines the header removed once; an account missing from facmast shows "خطأ 10: لم استطيع قراءة
// الحساب" with its number after the lines are written. Sets DataModule1->OpenKaedSerNo.
void WriteKaedLines(TAcntKaed &kaed);

// Inside one transaction that writes many entries: while a DeferredRebalance exists,
// WriteKaedLines leaves the re-balance of the accounts it touched to finish(), which re-balances
// each of them once (and shows the accounts missing from facmast once). Destroyed without
// finish(), it re-balances nothing (the transaction is being rolled back).
class DeferredRebalance
{
public:
    DeferredRebalance();
    ~DeferredRebalance();
    DeferredRebalance(const DeferredRebalance &) = delete;
    DeferredRebalance &operator=(const DeferredRebalance &) = delete;
    void finish();
    // The number of accounts waiting.
    int pending() const;
};

// Writes many entries inside the caller's transaction without the journal datasets: each
// header is a new AcDaly row with the values the AcDaly dataset gives a new entry and its post
// adds (TDataModule1::AcDalyNewRecord, AcDalyBeforePost: creation and update times, the user,
// the next entry number, the date without its time), and its lines are written as
// WriteKaedLines writes them; finish() re-balances every account the entries touched once
// (RebalanceListedAccounts), shows those facmast lacks once and leaves the journal's line view
// on the last entry as WriteKaedLines does (AcDaly, when open, reads its rows again).
// Destroyed without finish(), it re-balances nothing (the transaction is being rolled back).
//
//     Core::EntryBatch batch;
//     for (...) batch.write(kaed, date, billNumber);
//     batch.finish();
//     tx.commit();
class EntryBatch
{
public:
    EntryBatch();
    ~EntryBatch();
    EntryBatch(const EntryBatch &) = delete;
    EntryBatch &operator=(const EntryBatch &) = delete;

    // Writes the entry of `kaed` dated `date`: its header from KdType, KdNote1 (cut to 50
    // characters) and KdCur with bill number `bill`, its creation and update times and its
    // Dl_Time the batch's (taken when the batch was made), then its lines with an amount
    // above 0. Sets KdDlSerNo and returns the serial. Throws DatabaseError.
    qint64 write(TAcntKaed &kaed, const QDate &date, const QVariant &bill);
    // Tells the batch, before its first write, of an entry it is to write: the accounts of
    // every entry told are read (whether each is in step, its latest date) together, a part of
    // many accounts a statement, instead of each entry's as it is written.
    void expect(const TAcntKaed &kaed);
    void finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Re-balances each of `accounts` found in facmast once; returns those facmast lacks.
std::vector<double> RebalanceAccounts(const std::vector<double> &accounts);

// Removes the lines of entry `serial` and re-balances their accounts; the header stays and
// AcDaly is left on it. A missing entry shows "Error : Ackaed UnUpdated " with the serial and
// changes nothing.
void RewriteKaedLines(qint64 serial);

// Removes entry `serial` with its lines and re-balances their accounts. A missing entry shows
// "Ackaed UnDeleted " with the serial and changes nothing.
void DeleteKaed(qint64 serial);
// The same for a caller that removes more rows the accounts' figures follow from (a document
// with its entries): the entry's lines are told to `change` before they go, and their accounts
// are re-balanced when the caller applies it, once the rest is gone.
void DeleteKaed(qint64 serial, JournalChange &change);

// Sets (or clears) the cancel mark of entry `serial`; its lines carry the mark with it. A
// missing entry shows "AcKaedMarkDeleted Error Locate AcDaly SerNo " with the serial.
void MarkKaedDeleted(qint64 serial, bool mark);

} // namespace Core
