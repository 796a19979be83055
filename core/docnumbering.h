#pragma once

#include <QDate>
#include <QString>

namespace Core {

// Numbering and date checks of documents (DataModule1->fbills, the current row being the
// document; its type's options are those RefreshCountersOptions loaded).
//
// A new document is numbered by its type's policy: typed by the user (DocSide not 1 and the
// type does not give numbers: only the date of the type's last document is filled), the
// highest number of the type + 1 (SerNoMaxNext; sales bills and asset sales share one pool),
// or the type's counter + 1. Asset sales (11) are numbered from the sales bills' row (1) and
// the counter they advance is that row too, so that the two types form one sequence.
//
// Numbers and counters are final only inside the save's transaction: the save handler calls
// TakeDocNumber first (another user may have saved the proposed number since New) and
// SaveDocCounter before it commits, so two users saving at once never get the same number.

// Fills Bl_num, Bl_date and Bl_cur (1) of the new fbills row (fbills in insert or edit mode).
// A type without a Counters row shows "خطأ قراءة العداد " and the type and changes nothing.
void SetNewDocNumber(int docType);

// Bl_num of the current (editing) row := the highest number of the type + 1, or 1.
void SetNextBillNumber(int docType);

// For a new document (DataModule1->NewRecordMode) whose number is still the one
// SetNewDocNumber proposed: when that number has meanwhile been given to another document
// (the counter passed it, or another saved document of the pool holds it), takes the next
// free one and writes it into the row. A document being typed is held (documentedits.h) and
// holds no number until it is saved, so two documents started together get one proposal and
// the first saved keeps it. Must run inside the save's transaction; throws DatabaseError
// otherwise. Returns true when the number changed.
bool TakeDocNumber(int docType);

// After a new document is saved (NewRecordMode): the numbering row of the type (1 for asset
// sales) takes the document's number and date. Nothing when the type has no Counters row.
void SaveDocCounter(int docType);

// What CheckDocNumber found.
enum class DocNumberCheck { Free = 0, Accepted = 1, Refused = 2 };

// Checks a typed number of the current document against the other documents of the type
// (DataModule1->DocType; cancelled documents count). Empty (or not a number): "خطأ : يجب تسجيل
// الرقم", Refused. Duplicates by DataModule1->DuplPolicy: 1 refused ("خطأ : الرقم مكرر"); 2
// refused when editing a saved document and the other one has the same account, only warned
// about while the document is new ("تحذير : الرقم مكرر", Accepted); others accepted silently.
DocNumberCheck CheckDocNumber(const QString &numberText);

// Warns, each independently, about a date after today, before the fiscal year's first day and
// after its last day. Never refuses.
void CheckDocDate(const QDate &date);

// "M/d/yyyy" without leading zeros, for date literals in SQL texts.
QString DateToMdyText(const QDate &date);

// Today as "yyyyMMdd".
QString TodayStamp();

} // namespace Core
