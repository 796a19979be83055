#pragma once

#include "platform/dataset.h"
#include "platform/report/report.h"

#include <QString>
#include <QVariant>

#include <vector>

class TDataModule1;

namespace Accounting {

// The lines of the journal entry shown in the manual entry window. They are typed, corrected
// and checked in the logged-in user's scratch table (his user code followed by "KdTmp", a
// temporary table of the company connection, so that two users never share it) and reach
// AcTran only when the entry is saved (ManualEntry::save). rows() is the dataset the line grid
// shows: the scratch columns AcNum, AcLDbtAm, AcLCrdAm, AcCur, AcCurPrc, AcFDbtAm, AcFCrdAm,
// TrNote and SerNo, with the account's name AcDesc and the currency's short name CurDesc as
// lookups. An empty cell (null) means the line has no amount on that side.
//
//     Accounting::KaedTemp lines(*DataModule1);
//     lines.create();
//     lines.build(DataModule1->AcDaly.field("Dl_SerNo").asLongLong());
//     const Accounting::KaedTemp::Totals totals = lines.totals();
//
// The voucher window uses the same table to print a voucher's entry: create(), then build().
class KaedTemp
{
public:
    // One row as it will be written, the current row's unsaved values included.
    struct Line
    {
        qint64 serial = 0;   // SerNo, 0 for a row not stored yet
        QVariant account;
        QVariant debit;
        QVariant credit;
        QVariant currency;
        QVariant rate;
        QVariant foreignDebit;
        QVariant foreignCredit;
        QString note;

        bool hasAccount() const;
    };

    struct Totals
    {
        double debit = 0;
        double credit = 0;
        int rows = 0;
    };

    explicit KaedTemp(TDataModule1 &dataModule);
    ~KaedTemp();
    KaedTemp(const KaedTemp &) = delete;
    KaedTemp &operator=(const KaedTemp &) = delete;

    // The scratch table's name for a user.
    static QString tableName(const QString &userCode);
    const QString &tableName() const { return m_table; }

    // Drops the user's scratch table when it exists, creates it empty and opens rows() on it.
    // Throws DatabaseError.
    void create();
    // Empties the table and fills it with the lines of entry `serial` (none for 0): debit lines
    // first, each side in line order; the local and foreign amounts go to their side's columns
    // (a foreign amount of 0, as local-currency lines hold, is left empty), the rate is local /
    // foreign when neither amount rounds to the whole number 0. rows() is left on the first
    // row.
    void build(qint64 serial);
    // Empties the table.
    void clear();

    Platform::Dataset &rows() { return m_rows; }

    // Every row in table order, the current row with the values typed and not yet posted.
    std::vector<Line> lines();
    // The local debit and credit sums of every row and the number of rows.
    Totals totals();
    // True when the rows that will be written (those with an account) balance in the local
    // currency: each amount rounded to DataModule1.LocalDecimals as it will be stored, the two
    // sums equal at those decimals.
    bool balanced();
    // The number of rows that will be written (rows with an account).
    int linesToSave();

    // The print of the entry on AcDaly's current row with these lines (dataset KaedTmp):
    // KaedPrintA5 under the type's A5 option (DataModule1.A5Paper), else KaedPrint, the
    // variables dbbal and crbal holding the texts of the two totals. Throws ReportError when
    // the template cannot be read.
    Platform::Report printReport(const QString &debitTotal, const QString &creditTotal);

    // Ends the list of lines before the entry is saved: rows without an account are deleted
    // (they could not be written), and the last row when it has neither local amount.
    void closeLineList();

private:
    // Before a row is posted: a foreign credit with a rate in a foreign-currency line and no
    // local credit gives the local credit (foreign x rate); an amount the books cannot hold
    // (Core::RequireStorableAmounts) refuses the row.
    void beforePost(Platform::Dataset &rows);
    void setDisplayFormats();

    TDataModule1 &m_dataModule;
    QString m_table;
    Platform::Dataset m_rows;
};

} // namespace Accounting
