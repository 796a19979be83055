#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TDataModule1;

namespace Accounting {

// What the journal entry index lists. Every value reaches the database as a bound parameter;
// a range or amount bound that is not a number leaves its condition out.
struct EntryIndexFilter
{
    enum class Balance { All, UnbalancedOnly, BalancedOnly };
    enum class Cancellation { All, ValidOnly, CancelledOnly };
    enum class Range { None, EntryNumbers, DocumentNumbers, EntrySerials, DocumentSerials };

    bool multipleOnly = false;     // the index of multiple entries (type 249)
    bool byDate = true;            // DataModule1.DateFilter 0: between `from` and `to`
    QDate from;
    QDate to;
    int type = 0;                  // a document type (Counters.Counter_No)
    int typeSwitch = 9;            // 9 no type filter, 0 on Dl_BType, 1 on Dl_note2 (111 to 115)
    Balance balance = Balance::All;
    Cancellation cancellation = Cancellation::All;
    Range range = Range::None;
    QString rangeFrom;
    QString rangeTo;
    bool byAmount = false;         // the debit total between the two amounts
    QString amountFrom;
    QString amountTo;
    QString text;                  // the entry text contains it (empty: no condition)
};

// The journal entry index: the entries chosen by an EntryIndexFilter with their debit and
// credit totals, written into the logged-in user's scratch table (his user code followed by
// "AcKaedL", a temporary table of the company connection) and shown through rows(). Besides
// the entry's own columns (Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_note2, Dl_User,
// Dl_Cur, Dl_SerNo, Dl_BlSerNo, Deleted, Dl_Locked) a row holds DbtAm and CrdAm (the sums of
// its debit and credit lines rounded to 2 decimals, empty when it has none), the currency's
// short name CurShort, the type's name BillName and the source document's number BillNum and
// class BillClass. Every column is a column of the table, so the list can be sorted by any of
// them and the order (rows().indexFieldNames(), "Dl_Date;Dl_rcrd" at first) holds for later
// refreshes.
//
//     Accounting::EntryIndex index(*DataModule1);
//     index.create();
//     index.filter.from = index.filter.to = index.latestDate();
//     index.refresh();
class EntryIndex
{
public:
    struct Sums
    {
        int count = 0;
        double debit = 0;
        double credit = 0;
    };

    explicit EntryIndex(TDataModule1 &dataModule);
    ~EntryIndex();
    EntryIndex(const EntryIndex &) = delete;
    EntryIndex &operator=(const EntryIndex &) = delete;

    static QString tableName(const QString &userCode);

    // Drops the user's scratch table when it exists and creates it empty; rows() is opened on
    // it. Throws DatabaseError.
    void create();
    // Fills the table anew from `filter` and reopens rows() in its order. With
    // DataModule1.RelocateList set, the list then stands on the row after the entry
    // DataModule1.OpenKaedSerNo (or on it when it is the last) and the flag is cleared.
    void refresh();

    Platform::Dataset &rows() { return m_rows; }
    // The number of listed entries and the sums of their debit and credit totals.
    Sums sums();

    // The latest entry date of the journal, of the type when the switch is not 9; null when
    // there is none.
    QDate latestDate(int type = 0, int typeSwitch = 9) const;
    // The earliest and the latest entry date of the whole journal.
    QDate firstJournalDate() const;
    QDate lastJournalDate() const;

    // The types an entry may have, for the type box: Counter_No and Desc of the Counters rows
    // marked Accnt, in Counters order.
    QList<QPair<int, QString>> entryTypes() const;

    // Locks (true) or unlocks the current row's entry and its source document, then refreshes
    // the list standing on the row after it, so that repeated clicks walk down the list. Only
    // an administrator may: anyone else gets RuleError ("ليس لديك صلاحيات التعامل مع المستند")
    // and nothing changes.
    void setLocked(bool locked);

    EntryIndexFilter filter;

private:
    QString conditions(Platform::Params &params) const;

    TDataModule1 &m_dataModule;
    QString m_table;
    Platform::Dataset m_rows;
};

} // namespace Accounting
