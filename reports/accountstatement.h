#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QString>

class TDataModule1;

namespace Reports {

// The account statement ("كشف الحساب/الاستاذ"): the journal lines of one account, or of every
// direct child of a group, after a previous balance, with a running balance and totals; the
// ledger, which adds under each amount the accounts on the other side of its entry; and both
// with the goods of each line's source document. Cancelled entries count nowhere.
//
//     Reports::AccountStatement statement(*DataModule1);
//     AccountStatement::Options options;
//     options.account = 2101; options.period = true; options.from = ...; options.to = ...;
//     const AccountStatement::Result result = statement.build(options);
//     // plain statement: lines(); the other kinds: ledger()
//
// The plain statement's count and sums come from one grouped query over the account's lines;
// its lines are written into the user's scratch table by INSERT ... SELECT a few dates at a
// time (the first screen first, the rest when asked), the running balance a window sum in
// statement order (entry date, time, entry number, line serial) carried from part to part. Its
// columns: Tr_Num, Tr_Type, Tr_Amnt1, Tr_Amnt2, Tr_Note, Tr_Cur, MS_DESC, Dl_Rcrd, Dl_Date,
// Dl_BType, Dl_Bill, Dl_User, DayNO (1 = Sunday), Dl_note1 (the line's own text when it has one
// other than a single blank), Dl_SerNo (the entry serial), Dl_BlSerNo, Debit, Credit, Balance,
// CurPrice (Tr_Amnt1 / Tr_Amnt2 to 5 decimals, foreign accounts only), the size columns
// OrLenght, OrWidth, OrHeight, OrCntr (empty here), DayName ("*****" without a date) and SerNo.
//
// The ledger rows (ledger()) have Debit, Credit, Balance, Bill, MDate, Rcrd, DbBal (a goods
// row's item), CrBal, Btype (only on the row that carries the entry's date), Qnt, Qnt2, Prc,
// Tot, the size columns, Notes, DayName, CurPrice, a goods row's unit InvMastUnit and on every
// row the links Rcrd2, Btype2, Bill2, BlSerNo, DlSerNo to the line's entry and document.
class AccountStatement
{
public:
    enum class Currency { Local, Foreign, LocalOnly, ForeignOnly };
    enum class Kind { Statement, Ledger, StatementGoods, LedgerGoods };

    struct Options
    {
        double account = 0;
        bool group = false;        // the lines of the account's direct children
        bool period = false;       // only lines dated from..to; earlier ones make the previous balance
        QDate from;
        QDate to;
        Currency currency = Currency::Local;
        Kind kind = Kind::Statement;
        int workType = 0;          // 1 fuel station, 7 poultry: their own goods rows
    };

    struct Result
    {
        bool found = false;        // the account is in the chart
        QString accountName;
        int accountCurrency = 1;
        double previous = 0;
        double debit = 0;
        double credit = 0;
        double final = 0;          // previous + debit - credit
        int lines = 0;             // entry lines read
        QDate firstDate;           // of the first and last line (invalid without lines)
        QDate lastDate;
    };

    // The window that opens a line's source document: its registered class (empty: none) and
    // the caption it gets (empty: its own).
    struct SourceWindow
    {
        QString windowClass;
        QString caption;
    };
    // By document type and, for sales and purchase bills (isBillType), the bill's class: 1 the
    // fuel station, 3 the restaurant, 4 the point of sale, any other the bill window.
    static SourceWindow sourceWindow(int documentType, int billClass);
    static bool isBillType(int documentType);

    explicit AccountStatement(TDataModule1 &dataModule);
    ~AccountStatement();
    AccountStatement(const AccountStatement &) = delete;
    AccountStatement &operator=(const AccountStatement &) = delete;

    // Builds the statement of `options` and opens lines() (plain statement) or ledger() (the
    // other kinds) on it, every line written. An account the chart lacks builds nothing
    // (Result::found false). A failing statement throws DatabaseError and leaves the previous
    // rows.
    Result build(const Options &options);
    // The same, except that the plain statement's lines() holds at first only its first lines
    // (at least FirstScreenLines, with every line of the last of their dates): the result (the
    // count, the sums, the final balance) is that of every line, and fillSome() or fillAll()
    // writes the others after them, in order, with their running balance. The ledger kinds are
    // built whole.
    Result buildFirstScreen(const Options &options);
    static constexpr int FirstScreenLines = 60;
    static constexpr int FillPartLines = 1000;

    // Whether lines of the last build are still to be written into lines().
    bool filling() const { return m_fill.active; }
    // Writes the next lines, a few dates at a time, for about `milliseconds` (at least once);
    // lines() gains them at its end and keeps its current row. Returns whether lines remain.
    bool fillSome(int milliseconds);
    // Writes every line still to be written.
    void fillAll();
    // Writes no more lines of the last build (the statement is left); lines() keeps the others.
    void stopFill() { m_fill.active = false; }

    // The previous balance of `options`: the stored opening (MS_BBAL for the local choices,
    // MS_BBAL2 otherwise), for a group also its children's openings in the same currency, and
    // for a period the lines before `from` that pass the currency filter.
    double previousBalance(const Options &options, int accountCurrency) const;

    // The account's open cheques, bills of exchange and instalments (states 0 and 2) of
    // vouchers not cancelled whose main account it is, with their sum; and its sales, purchase
    // and return dispatches not cancelled and not yet billed, with their sum. Both datasets are
    // opened here.
    double openCheques(double account);
    double unbilledDispatches(double account);

    Platform::Dataset &lines() { return m_lines; }
    Platform::Dataset &ledger() { return m_ledger; }
    Platform::Dataset &cheques() { return m_cheques; }
    Platform::Dataset &dispatches() { return m_dispatches; }
    const QString &linesTable() const { return m_linesTable; }
    const QString &ledgerTable() const { return m_ledgerTable; }

    // The statement of the export of the plain statement and of the other kinds, with the
    // Arabic column titles.
    QString exportSql(Kind kind) const;

    // The accounts between `from` and `to` that have entry lines in the period (all dates when
    // `period` is false), cancelled entries left out, in account order.
    QList<double> accountsWithLines(double from, double to, bool period, const QDate &periodFrom,
                                    const QDate &periodTo) const;

private:
    // The lines of the plain statement still to be written: the dates after those written.
    struct Fill
    {
        enum class From { Start, AfterUndated, After };
        bool active = false;
        QString insert;          // INSERT ... SELECT of the lines up to its conditions
        QString order;           // its ORDER BY
        QString dates;           // FROM ... WHERE of the lines' dates, for the parts' limits
        Platform::Params params;
        From from = From::Start;
        QVariant after;          // the stored date of the last line written (From::After)
        double carried = 0;      // the signed amounts written so far
        qint64 written = 0;      // the lines written so far
        qint64 lines = 0;        // the lines counted
        QString amount;          // the scratch table's column of the chosen amount
    };

    Result buildStatement(const Options &options, bool whole);
    void buildPlain(const Options &options, Result &result);
    // Writes the lines of the next dates, at least `lines` of them; ends the fill after the last.
    void writePart(int lines);
    void buildLedger(const Options &options, Result &result);

    TDataModule1 &m_dataModule;
    QString m_linesTable;
    QString m_ledgerTable;
    Platform::Dataset m_lines;
    Platform::Dataset m_ledger;
    Platform::Dataset m_cheques;
    Platform::Dataset m_dispatches;
    Fill m_fill;
};

} // namespace Reports
