#pragma once

#include "platform/dataset.h"
#include "platform/params.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class TDataModule1;

namespace Reports {

// The trial balance and account balances ("أرصدة الحسابات", "ميزان المراجعة") and the opening
// balances report, built into the logged-in user's scratch table and shown through rows().
//
// A run reads the chart once and the journal in one grouped pass (Core::accountsTotals and
// Core::accountsPeriodTotals, the balance engine's queries), rolls groups up in memory and
// writes the listed rows in one transaction:
//
//     Reports::TrialBalance balances(*DataModule1);
//     TrialBalance::Options options;
//     options.mode = 2; options.from = ...; options.to = ...; options.rollUp = true;
//     if (const auto refused = TrialBalance::refusal(options)) { show *refused; return; }
//     balances.run(options);                    // rows() is open on the result
//     const TrialBalance::Totals totals = balances.totals();
//
// Rows carry the chart's MS_NUM, MS_DESC, MS_FLW, MS_BLNG, MS_PROJ, MS_Bbal, MS_Lbal, MS_DBBAL,
// MS_CRBAL, MS_DBAMNT, MS_DBAMNT2, the row kind in MS_PRICE (1 an account with children, shown
// as "+++ name +++"; 2 a childless account without parent; 0 any other), the opening balance
// split into BDbBal / BCrBal, the movements DbtTot / CrdTot, the final balance DbtBal / CrdBal,
// the appropriation's share PCent and difference FarikAm, and SerNo. A run that fails throws and
// leaves the previous rows as they were.
class TrialBalance
{
public:
    enum class Accounts { All = 0, MainOnly = 1, DetailOnly = 2 };

    struct Options
    {
        int tag = 1;                 // 1 balances, 2 with appropriations, 3 / 32 a project, 4
        int mode = 9;                // 9 stored figures, 1 up to `to`, 2 the period from..to
        QDate from;
        QDate to;
        std::optional<double> group; // the group (or project) account chosen
        std::optional<double> rangeFrom;
        std::optional<double> rangeTo;
        Accounts accounts = Accounts::All;
        bool rollUp = false;         // groups carry the figures of their whole sub-tree
        bool foreign = false;        // amounts divided by `rate`
        double rate = 1;
        bool excludeZero = false;        // no balance, debit or credit
        bool excludeZeroFinal = false;   // no final balance
    };

    struct Totals
    {
        int rows = 0;    // every row of the table, groups included
        int counted = 0; // the rows the sums count
        double openingDebit = 0, openingCredit = 0;
        double debit = 0, credit = 0;
        double finalDebit = 0, finalCredit = 0;
    };

    explicit TrialBalance(TDataModule1 &dataModule, const QString &suffix = QStringLiteral("FinBal"));
    ~TrialBalance();
    TrialBalance(const TrialBalance &) = delete;
    TrialBalance &operator=(const TrialBalance &) = delete;

    // Why `options` cannot run, as the message to show: a foreign currency without a rate above
    // 0, an account range with one bound only or the wrong way round, a project report without
    // its account. Nothing when it can run.
    static std::optional<QString> refusal(const Options &options);

    // Builds the report for `options` and opens rows() on it. Throws RuleError for a refused
    // choice (see refusal) and DatabaseError for a failing statement; either leaves the
    // previous rows.
    void run(const Options &options);

    // The opening balances report: the stored openings (MS_BBAL) of every account, of the
    // top-level accounts (`options.accounts` MainOnly) or of the accounts directly under
    // `options.group`; a group adds its sub-tree's openings when main only or a group is chosen
    // or `options.rollUp` is set. Only the kind, the name and BDbBal / BCrBal are filled.
    // `options.excludeZero` drops rows without an opening, groups kept.
    void runOpenings(const Options &options);

    // Deletes from the current rows those without balance, debit and credit (a group stays
    // unless `detailOnly`).
    void removeZeroRows(bool detailOnly);
    // Deletes the rows without a final balance, groups kept.
    void removeZeroFinal();
    // Deletes the rows without an opening balance, groups kept (the opening balances report).
    void removeZeroOpenings();

    // The sums of the current rows. The trial balance leaves group rows out when all accounts
    // and no group are listed with the roll-up (they then repeat their sub-tree); the opening
    // balances report leaves them out for all accounts and sums every listed row otherwise.
    Totals totals() const;

    // The statement that exports the rows as the window shows them: the `columns` (field and
    // title) in the grid's order, the rows in `order` (the rows' sort, "Field [DESC];..."), and,
    // when `withTotals`, a last row "المجموع" with the sums of totals() under their columns
    // (in the local decimals). Its values are put into `params`.
    QString exportSql(const QList<std::pair<QString, QString>> &columns, const QString &order,
                      bool withTotals, Platform::Params &params) const;

    Platform::Dataset &rows() { return m_rows; }
    const QString &tableName() const { return m_table; }
    const Options &lastOptions() const { return m_options; }

private:
    struct Row;
    void write(const std::vector<Row> &rows);
    void removeWhere(const QString &condition);

    TDataModule1 &m_dataModule;
    QString m_table;
    Platform::Dataset m_rows;
    Options m_options;
    bool m_openings = false;
};

} // namespace Reports
