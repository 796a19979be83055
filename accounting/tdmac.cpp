/*
 * Computes account balances and asset depreciation from the company database, and sorts grids by
 * their column titles. Inputs and results pass through the module's own fields: a caller sets
 * BalMode, the dates and, for groups, GroupParentMode, calls a balance routine and then reads the
 * Bal or Sum fields. Those routines mainly choose a set of accounts, while figuresOf does the
 * arithmetic for them. DeprctnAmnt walks an asset's dated movements through QAssKaed and leaves
 * the rate and the asset's balances in fields beside its result. The group routines add to their
 * totals, so earlier values carry over.
 */
#include "tdmac.h"

#include "core/balances.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <algorithm>
#include <cmath>

TDmAc *DmAc = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Whole numbers are written without decimals and others with six: 1200 gives "1200" and 12.5 gives
// "12.500000".
QString numberText(double number)
{
    return QString::number(number, 'f', number == std::floor(number) ? 0 : 6);
}

// The column that names an account's parent in the group routines (GroupParentMode 2: MS_BLNG,
// otherwise MS_FLW).
QString parentColumn(int groupParentMode)
{
    return groupParentMode == 2 ? s("MS_BLNG") : s("MS_FLW");
}

// One account's or one set of accounts' figures as the balance modes give them.
struct Figures
{
    // Debits count as positive. In modes 1 and 2 the final figure is the opening plus debits minus
    // credits up to the end date, even when debit and credit themselves cover only a period.
    double opening = 0, final = 0, debit = 0, credit = 0;
};

int localDecimals()
{
    // Two decimals are assumed while there is no DataModule1.
    return DataModule1 ? DataModule1->LocalDecimals : 2;
}

} // namespace

double TDmAc::depreciationRate(const QVariant &stored)
{
    if (stored.isNull())
        return 0;
    // Digits only: the stored whole number as it is written ("10.0" from a real is 10).
    bool whole = false;
    const double number = stored.toDouble(&whole);
    // -1 marks a stored value that cannot be a rate: text, a negative or a fraction. DeprctnAmnt
    // turns it into an error. The upper limit keeps the conversion to qint64 within range.
    if (!whole || number < 0 || number != std::floor(number) || number > 1e15)
        return -1;
    const QString digits = QString::number(qint64(number));
    // The digits become the decimals of the rate, and a single digit gets a leading zero: 5
    // becomes "0.05" and 25 becomes "0.25".
    const QString fraction = (digits.size() == 1 ? s("0.0") : s("0.")) + digits;
    return fraction.toDouble();
}

// The module keeps a reference to dm1f and its dataset uses dm1f's connection, so dm1f must
// outlive this module.
TDmAc::TDmAc(TDm1F &dm1f, QObject *parent)
    : Platform::DataModule(parent)
    , QAssKaed(*new Platform::Dataset(&dm1f.ADOAccnt, this))
    , m_dm1f(dm1f)
{
    registerDataset(QAssKaed, s("QAssKaed"));
    QAssKaed.setSql(s("SELECT AcTran.Tr_Num, AcTran.Tr_type, AcTran.Tr_Amnt1, AcTran.Tr_Amnt2, "
                      "AcDaly.Dl_Date, AcDaly.Dl_rcrd, AcDaly.Dl_SerNo FROM AcTran "
                      "INNER JOIN AcDaly ON AcDaly.Dl_SerNo = AcTran.Tr_DlSerNo "
                      "WHERE AcTran.Tr_Num = :p0 AND AcDaly.Deleted = 0 "
                      "AND AcDaly.Dl_Date >= :p1 AND AcDaly.Dl_Date < :p2 "
                      "ORDER BY AcDaly.Dl_Date, AcTran.Tr_SerNo"));
    QAssKaed.addCalculatedField(s("DebitAm"), Platform::FieldType::Float)
        .setDisplayLabel(s("مبلغ مدين"));
    QAssKaed.addCalculatedField(s("CreditAm"), Platform::FieldType::Float)
        .setDisplayLabel(s("مبلغ دائن"));
    QAssKaed.addCalculatedField(s("DepAmPer"), Platform::FieldType::Float)
        .setDisplayLabel(s("مبلغ الاهلاك للأصل"));
    QAssKaed.onCalcFields = [this](Platform::Dataset &d) { QAssKaedCalcFields(d); };
    // The grids of the folders below accounting sort through the program's module too.
    Core::SetTitleSorter([](Platform::Dataset &dataset,
                            const QString &fieldName) -> std::optional<Qt::SortOrder> {
        // The sorter looks up the global DmAc at each call instead of capturing this module. The
        // destructor clears that pointer, so a sort requested afterwards gets no order instead of
        // reaching a destroyed object.
        if (!DmAc)
            return std::nullopt;
        DmAc->WwDbgridSort(dataset, fieldName);
        return DmAc->WwDbgridTitImg(fieldName);
    });
}

TDmAc::~TDmAc()
{
    // Another instance may have become the global one; only its own entry is cleared.
    if (DmAc == this)
        DmAc = nullptr;
}

void TDmAc::WwDbgridSort(Platform::Dataset &dataset, const QString &fieldName)
{
    // The direction flips at each call, whichever column is named; 1 stands for descending.
    SortDesc = 1 - SortDesc;
    SortField = fieldName;
    Platform::Field *field = dataset.isActive() ? dataset.findField(fieldName) : nullptr;
    // Only a field of kind Data can be sorted on. For a closed dataset, an unknown field or a
    // calculated one, the row order and SortOrderSql stay as they were.
    if (!field || field->kind() != Platform::FieldKind::Data)
        return;
    const QString direction = SortDesc == 1 ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    dataset.setIndexFieldNames(field->name() + direction);
    SortOrderSql = QStringLiteral(" Order by ") + Platform::quoteName(field->name()) + direction;
}

std::optional<Qt::SortOrder> TDmAc::WwDbgridTitImg(const QString &fieldName) const
{
    // Only the column sorted last gets an arrow; the comparison ignores letter case.
    if (SortField.isEmpty() || fieldName.compare(SortField, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return SortDesc == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void TDmAc::RemoveAcFinalTemp(const QString &tableName)
{
    Platform::Connection &company = m_dm1f.ADOAccnt;
    // The name must match exactly, including letter case. A table that does not exist is no error.
    if (!company.tables().contains(tableName, Qt::CaseSensitive))
        return;
    Platform::TransactionGuard transaction(company);
    company.execute(QStringLiteral("Drop Table ") + Platform::quoteName(tableName));
    transaction.commit();
    // Announced only after the commit, once the table is really gone.
    company.schemaChanged();
}

// ---------------------------------------------------------------- balance engine

namespace {

// The figures of the accounts `accountsSql` selects (one column of numbers, parameters in
// `params`) by `mode`, from one grouped query over their lines and one over their chart rows.
std::optional<Figures> figuresOf(Platform::Connection &company, int mode, const QDate &from,
                                 const QDate &to, const QString &accountsSql,
                                 const Platform::Params &params)
{
    // accountsSql is placed inside IN (...), so it must give exactly one column, and its
    // parameters must be bound in each query built from it.
    const QString chart = s(" FROM Facmast WHERE MS_NUM IN (") + accountsSql + s(")");
    Figures figures;
    // Mode 9 takes the four figures as stored in the chart and reads no entry lines, so the dates
    // play no part.
    if (mode == 9) {
        Platform::Statement stored(company, s("SELECT total(ms_bbal), total(ms_lbal), "
                                              "total(ms_dbbal), total(ms_crbal)") + chart);
        stored.bind(params);
        // A sum without grouping gives one row even when no account matches, and total() then
        // yields 0 rather than null.
        stored.next();
        figures.opening = stored.value(0).toDouble();
        figures.final = stored.value(1).toDouble();
        figures.debit = stored.value(2).toDouble();
        figures.credit = stored.value(3).toDouble();
        return figures;
    }
    // An unknown mode gives no figures at all, and the callers then leave their fields untouched.
    if (mode != 1 && mode != 2)
        return std::nullopt;
    figures.opening = company.scalar(s("SELECT total(MS_BBAL)") + chart, params).toDouble();
    // An empty start date means from the beginning. With an opening of 100, debits of 50 and
    // credits of 30 up to the end date, the final figure is 120.
    const Core::AccountTotals upTo = Core::accountsTotals(accountsSql, params, {QDate(), to});
    figures.final = figures.opening + upTo.debit - upTo.credit;
    if (mode == 1) {
        figures.debit = upTo.debit;
        figures.credit = upTo.credit;
    } else {
        // Mode 2 narrows only debit and credit to the period; the opening and the final figure are
        // the same as in mode 1.
        const Core::AccountTotals period = Core::accountsTotals(accountsSql, params, {from, to});
        figures.debit = period.debit;
        figures.credit = period.credit;
    }
    return figures;
}

} // namespace

void TDmAc::AcFinalBal2Ac(double account)
{
    // A single account is passed as a one-row selection, so it follows the same path as a group.
    // The results replace the Bal fields instead of adding to them.
    const auto figures = figuresOf(m_dm1f.ADOAccnt, BalMode, BalFrom, BalTo, s("SELECT :p0"),
                                   {{s("p0"), account}});
    if (!figures)
        return;
    BalOpening = figures->opening;
    BalFinal = figures->final;
    BalDebit = figures->debit;
    BalCredit = figures->credit;
}

void TDmAc::AcFinalBal2Grp(double group)
{
    Platform::Connection &company = m_dm1f.ADOAccnt;
    // Mode 0 only adds the opening balances of the direct children by MS_FLW to BalFinal, whatever
    // GroupParentMode says, and leaves the Sum fields alone.
    if (BalMode == 0) {
        BalFinal += company.scalar(s("SELECT total(MS_BBAL) FROM Facmast WHERE MS_FLW = :p0"),
                                   {{s("p0"), group}}).toDouble();
        return;
    }
    if (GroupParentMode != 1 && GroupParentMode != 2)
        return;
    const auto figures = figuresOf(company, BalMode, BalFrom, BalTo,
                                   s("SELECT MS_NUM FROM Facmast WHERE ")
                                       + parentColumn(GroupParentMode) + s(" = :p0"),
                                   {{s("p0"), group}});
    if (!figures)
        return;
    if (BalMode == 9)
        BalOpening += figures->opening;
    // Added to what is already there, so several groups can be summed by calling this in turn. A
    // fresh total needs the Sum fields cleared beforehand.
    SumOpening += figures->opening;
    SumBalance += figures->final;
    SumDebit += figures->debit;
    SumCredit += figures->credit;
}

void TDmAc::AcGrpBal100(double group)
{
    if (GroupParentMode != 1 && GroupParentMode != 2)
        return;
    // The accounts below the group down to eight levels, each once even when the chart loops.
    const QString parent = parentColumn(GroupParentMode);
    // UNION drops only rows equal in both number and depth, so in a loop the depth limit is what
    // ends the recursion. If A holds B and B holds A, B returns at depths 1, 3, 5 and 7; DISTINCT
    // counts it once, and the last condition leaves out A itself.
    const QString subTree =
        s("WITH RECURSIVE Tree(Num, Depth) AS ("
          "SELECT MS_NUM, 1 FROM Facmast WHERE ") + parent + s(" = :p0 "
          "UNION SELECT Child.MS_NUM, Tree.Depth + 1 FROM Facmast Child "
          "INNER JOIN Tree ON Child.") + parent + s(" = Tree.Num WHERE Tree.Depth < 8) "
          "SELECT DISTINCT Num FROM Tree WHERE Num <> :p0");
    const auto figures = figuresOf(m_dm1f.ADOAccnt, BalMode, BalFrom, BalTo, subTree,
                                   {{s("p0"), group}});
    if (!figures)
        return;
    SumOpening += figures->opening;
    SumBalance += figures->final;
    SumDebit += figures->debit;
    SumCredit += figures->credit;
}

double TDmAc::DeprctnAmnt(const QDate &end, const QDate &movementsUntil, const QDate &start,
                          double account)
{
    Platform::Connection &company = m_dm1f.ADOAccnt;
    const int decimals = localDecimals();
    // DeprMode chooses how the account leads to its asset: 2 matches ms_masac and 1 matches
    // ms_blng. Only the first matching row is used.
    Platform::Statement asset(company, s("SELECT MS_NUM, MS_BBAL, MS_LBAL, MS_DEPR, MS_BLNG "
                                         "FROM Facmast where ((ms_masac =:p0) and (:p1 = 2)) "
                                         "or ((ms_blng =:p0) and (:p1 = 1))"));
    asset.bind({{s("p0"), account}, {s("p1"), DeprMode}});
    // The explanation is shown here and Abort ends the calculation, so a missing asset is not
    // mistaken for a depreciation of 0.
    if (!asset.next()) {
        Platform::messages().showMessage(
            s("لم أجد رقم ح/الأصل ") + numberText(account) + QLatin1Char('\n') + s("DAcNum ")
            + numberText(account) + QLatin1Char('\n') + s("FAsset ") + QString::number(DeprMode));
        throw Platform::Abort();
    }
    const double assetNumber = asset.value(0).toDouble();
    const QVariant storedRate = asset.value(3);
    const QVariant linked = asset.value(4);
    AssetOpening = Platform::roundTo(asset.value(1).toDouble(), decimals);

    DeprRate = depreciationRate(storedRate);
    if (DeprRate < 0)
        throw Platform::RuleError(s("نسبة الإهلاك غير صحيحة للحساب ") + numberText(assetNumber),
                                  QStringLiteral("MS_DEPR %1").arg(storedRate.toString()));

    // Adds AssetOpening to the movements, so that field must be set before the first call.
    auto balanceUpTo = [&](const QDate &date) {
        const Core::AccountTotals totals = Core::accountTotals(assetNumber, {QDate(), date});
        return totals.debit + AssetOpening - totals.credit;
    };
    AssetBalance = Platform::roundTo(balanceUpTo(start), decimals);

    // Each stretch between movements is depreciated on the balance it ran at, a day being
    // 1/365 of the yearly rate whatever the year; the last stretch up to the end day counts
    // one whole year past 360 days.
    double depreciation = 0;
    double balance = AssetOpening;
    QDate from = start;
    bool moved = false;
    OpenQAssKaed(assetNumber, start, movementsUntil);
    // With a rate of 0.10, an opening of 36500 and a debit of 7300 ten days after the start, the
    // first stretch gives 36500 * 0.10 / 365 * 10 = 100. The balance is then 43800, and twenty
    // more days up to the end add 240, 340 in all.
    for (QAssKaed.first(); !QAssKaed.eof(); QAssKaed.next()) {
        moved = true;
        const QDate date = QAssKaed.field(s("Dl_Date")).asDate();
        // A stretch at zero or in credit adds nothing, but its movement still changes the balance
        // for the next one.
        if (balance > 0)
            depreciation += balance * DeprRate / 365 * from.daysTo(date);
        const double amount = QAssKaed.field(s("Tr_Amnt1")).asFloat();
        balance += QAssKaed.field(s("Tr_type")).asInt() == 1 ? amount : -amount;
        from = std::max(from, date);
    }
    QAssKaed.close();
    if (moved) {
        const qint64 days = from.daysTo(end);
        // Past 360 days the stretch counts as one year however long it is: 361 and 500 days give
        // the same amount.
        if (balance > 0 && days >= 0)
            depreciation += days > 360 ? balance * DeprRate : balance * DeprRate / 365 * days;
    } else {
        // Without movements the opening balance runs the whole period, by 364 days a year;
        // an asset in credit is not depreciated.
        const qint64 days = start.daysTo(movementsUntil);
        // An opening of 36400 at 0.10 over 182 days gives 36400 * 0.10 / 364 * 182 = 1820; from
        // 361 days on it is the full 3640.
        if (AssetOpening > 0 && days >= 0)
            depreciation = days > 360 ? AssetOpening * DeprRate
                                      : AssetOpening * DeprRate / 364 * days;
    }

    // The closing balance is taken at the date that the branch above depreciated up to.
    AssetBalance = balanceUpTo(moved ? end : movementsUntil);
    if (!linked.isNull() && linked.toDouble() != 0) {
        const QVariant linkedBalance =
            company.scalar(s("SELECT ifnull(MS_LBAL, 0) FROM Facmast WHERE MS_NUM = :p0"),
                           {{s("p0"), linked}});
        // Depreciation may not exceed what is left of the asset after the linked account's stored
        // balance. With an asset balance of 10000 and a linked balance of -9500, at most 500 is
        // returned.
        if (linkedBalance.isValid() && linkedBalance.toDouble() + AssetBalance < depreciation)
            depreciation = linkedBalance.toDouble() + AssetBalance;
    }
    return Platform::roundTo(depreciation, decimals);
}

void TDmAc::OpenQAssKaed(double account, const QDate &from, const QDate &to)
{
    QAssKaed.close();
    QAssKaed.setParam(s("p0"), account);
    QAssKaed.setParam(s("p1"), from);
    // The query excludes its upper bound, so the bound is the following day. For 31 March it is 1
    // April, which keeps entries carrying a time on 31 March.
    QAssKaed.setParam(s("p2"), to.addDays(1));
    QAssKaed.open();
}

void TDmAc::QAssKaedCalcFields(Platform::Dataset &dataset)
{
    const int type = dataset.field(s("Tr_type")).asInt();
    const QVariant amount = dataset.field(s("Tr_Amnt1")).value();
    // The amount appears in one column only, debit for type 1 and credit for type 2; the other
    // stays empty rather than showing 0.
    dataset.field(s("DebitAm")).setValue(type == 1 ? amount : QVariant());
    dataset.field(s("CreditAm")).setValue(type == 2 ? amount : QVariant());
    // DeprAmount is a field of the module, not of the row, so the rows calculated while it holds
    // one value all show the same amount.
    dataset.field(s("DepAmPer")).setValue(DeprAmount);
}
