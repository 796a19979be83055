#pragma once

#include "platform/datamodule.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class TDm1F;

namespace Platform {
class Dataset;
}

// The accounting data module: services the accounting windows share (grid sorting, scratch
// tables of the balance reports) and the balance engine of the trial balance and the final
// accounts. Created at start after the main data module.
//
// The balance engine reads the lines of entries that are not cancelled and never writes. Its
// callers set the mode, the dates and the parent mode, call a routine and read the results:
//
//     DmAc->BalMode = 2; DmAc->BalFrom = from; DmAc->BalTo = to; DmAc->GroupParentMode = 1;
//     DmAc->AcFinalBal2Ac(account);                 // BalOpening, BalFinal, BalDebit, BalCredit
//     DmAc->SumOpening = DmAc->SumBalance = DmAc->SumDebit = DmAc->SumCredit = 0;
//     DmAc->AcGrpBal100(group);                     // adds the group's sub-tree to the sums
//
// Amounts are in local currency, a balance above 0 a debit balance.
//
// Grid sorting keeps one sort state for every grid of the program: a grid hands its title
// clicks to WwDbgridSort and takes its arrow from WwDbgridTitImg.
//
//     grid->setSortHandler([](Platform::DataGrid &grid, const QString &field) {
//         DmAc->WwDbgridSort(*grid.dataset(), field);
//         if (const auto order = DmAc->WwDbgridTitImg(field))
//             grid.setSortIndicator(field, *order);
//     });
//
// List windows opened with Tag 0 copy their query's text without its order clause into
// ListBaseSql and their default order into SortOrderSql when shown, and rebuild the query's
// text as ListBaseSql + SortOrderSql whenever the query closes, so that a chosen order also
// holds for later refreshes.
class TDmAc : public Platform::DataModule
{
    Q_OBJECT

public:
    explicit TDmAc(TDm1F &dm1f, QObject *parent = nullptr);
    ~TDmAc() override;

    // A click on the title of `fieldName` in a grid over `dataset`. The direction flips first
    // (SortDesc, whatever grid or column was clicked before; the first click after start sorts
    // descending) and SortField takes the name. When the name is a data field of the dataset,
    // the open dataset is sorted by it in that direction and SortOrderSql becomes " Order by "
    // + the field's quoted name + " DESC" or " ASC". A lookup or calculated column, or a name
    // the dataset does not have, sorts nothing and leaves SortOrderSql as it was: the clause is
    // only ever made of the dataset's own column names.
    void WwDbgridSort(Platform::Dataset &dataset, const QString &fieldName);

    // The arrow of a grid title: descending or ascending for the field last clicked (any letter
    // case), nothing for the other titles, which keep what they show.
    std::optional<Qt::SortOrder> WwDbgridTitImg(const QString &fieldName) const;

    // Drops the table `tableName` of the company connection (a scratch table or a temporary
    // one) when a table of exactly that name, letter case included, exists; nothing otherwise.
    // Throws DatabaseError when the drop fails.
    void RemoveAcFinalTemp(const QString &tableName);

    // The balance of `account` by BalMode into BalOpening, BalFinal, BalDebit and BalCredit:
    // 1 the stored opening balance, the movements up to and including BalTo, the final balance
    // opening + debit - credit; 2 the same final balance, with the debit and credit of the
    // period BalFrom..BalTo only; 9 the stored figures of the chart (opening, final, debit,
    // credit). Any other mode leaves the four as they were. An account the chart lacks counts
    // an opening balance of 0.
    void AcFinalBal2Ac(double account);

    // Adds the figures of the children of `group` (by GroupParentMode: 1 the accounts whose
    // MS_FLW is the group, 2 those whose MS_BLNG is) to SumOpening, SumBalance, SumDebit and
    // SumCredit, computed as AcFinalBal2Ac computes one account's. Mode 9 also adds the
    // children's openings to BalOpening; mode 0 adds the openings of the children by MS_FLW to
    // BalFinal whatever the parent mode; other modes add nothing.
    void AcFinalBal2Grp(double group);

    // Adds the figures of every account of the sub-tree of `group` (its children down to eight
    // levels below it, by GroupParentMode), each account once, to the four sums. BalOpening and
    // the other results of AcFinalBal2Ac are left as they were. Nothing for a group without
    // children or a mode other than 1, 2 and 9.
    void AcGrpBal100(double group);

    // The depreciation of the fixed asset found from `account` (by DeprMode: 1 the asset whose
    // MS_BLNG is the account, 2 the one whose MS_MASAC is) from `start` to `end`, with its
    // movements up to `movementsUntil`, rounded to the local decimals; sets AssetOpening,
    // AssetBalance and DeprRate (depreciationRate of MS_DEPR). Without movements in the period
    // the opening balance is depreciated for the whole days from `start` to `movementsUntil` at
    // the rate / 364 a day (1,000 at 10 for 1 January to 30 June: 49.45), one whole year past 360
    // days. With movements each stretch of days between them is depreciated on the balance it
    // ran at (when above 0) at the rate / 365 a day, leap year or not, and the last stretch up
    // to `end` likewise, one whole year past 360 days. The result never passes the asset's
    // balance plus the balance of its linked account (MS_BLNG). Without an asset: the message
    // naming the account, then Platform::Abort. A rate that is not a whole number of 0 or more
    // throws RuleError.
    double DeprctnAmnt(const QDate &end, const QDate &movementsUntil, const QDate &start,
                       double account);
    // The yearly rate a stored MS_DEPR stands for: its digits read as a decimal fraction, one
    // digit as hundredths (5 is 0.05, 15 is 0.15, 100 is 0.10, 125 is 0.125); 0 when empty and
    // -1 when it is not a whole number of 0 or more.
    static double depreciationRate(const QVariant &stored);

    // The lines of `account` in entries not cancelled dated from `from` to `to`, in date order,
    // with DebitAm, CreditAm and DepAmPer (DeprAmount) calculated (the asset movements of the
    // final-accounts window).
    void OpenQAssKaed(double account, const QDate &from, const QDate &to);
    void QAssKaedCalcFields(Platform::Dataset &dataset);

    // The balance engine's state (all 0 at start; nothing resets it between callers).
    int BalMode = 0;
    QDate BalFrom, BalTo;
    int GroupParentMode = 0;
    int DeprMode = 0;
    double BalOpening = 0, BalFinal = 0, BalDebit = 0, BalCredit = 0;
    double SumOpening = 0, SumBalance = 0, SumDebit = 0, SumCredit = 0;
    double AssetOpening = 0, AssetBalance = 0, DeprRate = 0, DeprAmount = 0;

    // The asset movements of the final-accounts window.
    Platform::Dataset &QAssKaed;

    // The shared sort state (never reset while the program runs).
    int SortDesc = 0;
    QString SortField;
    QString SortOrderSql;
    QString ListBaseSql;

private:
    TDm1F &m_dm1f;
};

// The single instance, created at start.
extern TDmAc *DmAc;
