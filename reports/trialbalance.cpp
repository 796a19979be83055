/*
 * Builds a trial balance or an opening balances report in a temporary table and shows it through a
 * dataset. Both builders read the chart, keep the accounts the options choose, split each signed
 * balance into a debit or a credit column and hand their rows to one writer, which replaces the
 * table's contents and reopens the dataset. The zero-row removals then delete from that table,
 * while the totals and the export statement read it back, so a build has to come first. The
 * options and the report type kept from the last build decide whether the totals count group rows.
 */
#include "trialbalance.h"

#include "chartbalances.h"
#include "reportscratch.h"

#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace Reports {

namespace {

// The literals hold Arabic text, so they are decoded as UTF-8 explicitly.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// An unset variant and a database NULL both count as null, so callers need not tell them apart.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString groupName(const QString &name)
{
    return s("+++ ") + name.trimmed() + s(" +++");
}

} // namespace

// One output line held in memory until write() stores it. A variant left unset means the row has
// no figure in that column, which differs from a figure of 0.
struct TrialBalance::Row
{
    // Points into the chart vector of the running build, so a row must not outlive that vector;
    // write() is called while it still exists.
    const ChartAccount *account = nullptr;
    int kind = 0;
    QString name;
    QVariant openingDebit, openingCredit, debit, credit, finalDebit, finalCredit;
    QVariant appropriation, percent, difference;
};

// Opens nothing yet; the rows stay closed until the first build. The hook captures this, which
// holds because the class cannot be copied.
TrialBalance::TrialBalance(TDataModule1 &dataModule, const QString &suffix)
    : m_dataModule(dataModule)
    , m_table(scratchTableName(dataModule, suffix))
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("AcFinalBalTbl"));
    // The formats are set from a hook because write() and removeWhere() close and reopen the rows.
    m_rows.beforeOpen = [this](Platform::Dataset &rows) {
        m_dataModule.showMoney(rows, {s("BDbBal"), s("BCrBal"), s("DbtTot"), s("CrdTot"),
                                      s("DbtBal"), s("CrdBal"), s("MS_DBAMNT"), s("MS_DBAMNT2"),
                                      s("FarikAm")});
        if (Platform::Field *field = rows.findField(s("PCent")))
            field->setDisplayFormat(s("#0.00"));
    };
}

// Closes the dataset only; the temporary table is not dropped here.
TrialBalance::~TrialBalance()
{
    m_rows.close();
}

// Tests run in order and the first that fails gives the message. run() repeats this check, so a
// caller may ask beforehand just to show the text.
std::optional<QString> TrialBalance::refusal(const Options &options)
{
    // Written as a negation so that a rate that is not a number is refused along with 0 and
    // negative rates.
    if (options.foreign && !(options.rate > 0))
        return s("أدخل سعر العملة أكبر من صفر");
    // Past this test both bounds are set or both are missing, which lets the next test and the
    // filter in run() look at the first bound only and still read the second.
    if (options.rangeFrom.has_value() != options.rangeTo.has_value())
        return s("أدخل رقمي الحسابات من وإلى");
    if (options.rangeFrom && *options.rangeFrom > *options.rangeTo)
        return s("رقم الحساب الأول أكبر من الثاني");
    if ((options.tag == 3 || options.tag == 32) && !options.group)
        return s("أدخل رقم ح/المشروع");
    // Only the period mode compares the dates, and only when both are valid; equal dates pass as a
    // one-day period.
    if (options.mode == 2 && options.from.isValid() && options.to.isValid()
        && options.from > options.to)
        return s("تاريخ البداية بعد تاريخ النهاية");
    return std::nullopt;
}

// Computes everything in memory and touches the table only in write(), so a refusal or a failed
// read leaves the shown rows alone.
void TrialBalance::run(const Options &options)
{
    if (const auto refused = refusal(options))
        throw Platform::RuleError(*refused);
    Platform::Connection &company = m_dataModule.connection();
    const std::vector<ChartAccount> chart = readChart(company);
    const ChartChildren children = childrenOf(chart);

    // Each account's own figures by mode, from one grouped pass over the lines.
    const std::vector<AccountFigures> own =
        ownFigures(chart, options.mode, options.from, options.to);

    const double rate = options.foreign ? options.rate : 1;
    const int decimals = m_dataModule.LocalDecimals;
    // Converts and rounds after any roll-up, so a group is rounded once. With rate 3 and two
    // decimals, two accounts of 1 show 0.33 each, while their group shows 2 / 3 = 0.67, not 0.66.
    auto shown = [&](double value) { return Platform::roundTo(value / rate, decimals); };

    std::vector<Row> rows;
    rows.reserve(chart.size());
    for (size_t i = 0; i < chart.size(); ++i) {
        const ChartAccount &account = chart[i];
        // Both bounds are inclusive. The filter decides only which rows are listed: a group in the
        // range still adds accounts of its sub-tree that lie outside it.
        if (options.rangeFrom
            && (account.number < *options.rangeFrom || account.number > *options.rangeTo))
            continue;
        // Which rows the choice keeps: a group's direct children, a project's accounts, or the
        // top-level accounts.
        if (options.tag == 32) {
            // Tag 32 matches the chosen number against the account's project; tag 3 goes to the
            // next branch and matches it against the parent.
            if (isNull(account.project) || account.project.toDouble() != *options.group)
                continue;
        } else if (options.group) {
            if (isNull(account.parent) || account.parent.toDouble() != *options.group)
                continue;
        } else if (options.accounts == Accounts::MainOnly) {
            // A parent of 0 counts as no parent here, just like a null one.
            if (!isNull(account.parent) && account.parent.toDouble() > 0)
                continue;
        }

        Row row;
        row.account = &account;
        row.name = account.name;
        // A copy, because own[i] must keep the account's own figures for the groups above it. The
        // entries of own stand in the order of the chart, so one index serves both.
        AccountFigures figures = own[i];
        if (children.contains(account.number)) {
            row.kind = 1;
            row.name = groupName(account.name);
            // Adds the own figures of the accounts below, not their rolled-up ones, so a group
            // inside a group is not counted twice.
            if (options.rollUp)
                for (int below : subTree(account.number, chart, children))
                    figures += own[size_t(below)];
        } else {
            // Only a null parent gives kind 2; a childless account whose parent is stored as 0
            // gets kind 0.
            row.kind = isNull(account.parent) ? 2 : 0;
        }
        const double opening = shown(figures.opening);
        const double final = shown(figures.final);
        row.debit = shown(figures.debit);
        row.credit = shown(figures.credit);
        // Balances are signed, debit positive. A balance of -250 fills only the credit side with
        // 250, and a zero balance puts 0 on the debit side and leaves credit unset.
        if (opening >= 0)
            row.openingDebit = opening;
        else
            row.openingCredit = -opening;
        if (final >= 0)
            row.finalDebit = final;
        else
            row.finalCredit = -final;

        const double appropriation = std::abs(account.appropriation.toDouble());
        // A null appropriation stays empty in the report, while a stored 0 is shown as 0.
        row.appropriation = isNull(account.appropriation) ? QVariant() : QVariant(appropriation);
        // At most one side is above 0 and an unset one reads as 0, so this is the size of the
        // final balance whichever side it is on.
        const double balance = row.finalDebit.toDouble() > 0 ? row.finalDebit.toDouble()
                                                               : row.finalCredit.toDouble();
        // Without an appropriation there is nothing to divide by, so both columns stay empty. A
        // balance of 1200 against 1000 gives 120 percent and a difference of -200.
        if (balance > 0 && appropriation > 0) {
            row.percent = Platform::roundTo(balance * 100 / appropriation, 2);
            row.difference = appropriation - balance;
        }

        if (options.excludeZero) {
            // Tests the rounded figures, so an amount that rounds to 0 counts as none. The opening
            // is not tested: an account whose opening was cleared by its movements stays because
            // of those movements.
            const bool moved = row.finalDebit.toDouble() != 0 || row.finalCredit.toDouble() != 0
                || row.debit.toDouble() != 0 || row.credit.toDouble() != 0;
            // A group without figures stays as a heading for its accounts, except when only detail
            // accounts are wanted.
            if (!moved && (row.kind != 1 || options.accounts == Accounts::DetailOnly))
                continue;
        }
        if (options.excludeZeroFinal && row.kind != 1 && row.finalDebit.toDouble() == 0
            && row.finalCredit.toDouble() == 0)
            continue;
        rows.push_back(std::move(row));
    }
    m_options = options;
    m_openings = false;
    write(rows);
}

// Works from the chart's stored openings alone: mode, dates, account range and rate are not
// consulted, and the amounts are neither converted nor rounded.
void TrialBalance::runOpenings(const Options &options)
{
    Platform::Connection &company = m_dataModule.connection();
    const std::vector<ChartAccount> chart = readChart(company);
    const ChartChildren children = childrenOf(chart);
    // When only main accounts or one group's children are listed, the accounts below are not on
    // the list, so a group has to carry their openings itself. In the full list it does so only on
    // request.
    const bool addSubTree = options.rollUp || options.group
        || options.accounts == Accounts::MainOnly;

    std::vector<Row> rows;
    for (const ChartAccount &account : chart) {
        if (options.group) {
            if (isNull(account.parent) || account.parent.toDouble() != *options.group)
                continue;
        } else if (options.accounts == Accounts::MainOnly) {
            if (!isNull(account.parent) && account.parent.toDouble() != 0)
                continue;
        }
        Row row;
        row.account = &account;
        row.name = account.name;
        // A null opening reads as 0.
        double opening = account.opening.toDouble();
        if (children.contains(account.number)) {
            row.kind = 1;
            row.name = groupName(account.name);
            if (addSubTree)
                for (int below : subTree(account.number, chart, children))
                    opening += chart[size_t(below)].opening.toDouble();
        } else {
            row.kind = isNull(account.parent) ? 2 : 0;
        }
        if (opening >= 0)
            row.openingDebit = opening;
        else
            row.openingCredit = -opening;
        if (options.excludeZero && row.kind != 1 && opening == 0)
            continue;
        rows.push_back(std::move(row));
    }
    m_options = options;
    m_openings = true;
    write(rows);
}

// Replaces the table's contents in one transaction. The rows must come from a chart that is still
// alive, since their account pointers are read here.
void TrialBalance::write(const std::vector<Row> &rows)
{
    Platform::Connection &company = m_dataModule.connection();
    const QString table = Platform::quoteName(m_table);
    // Noted before closing, so that the error path reopens only rows that were open before.
    const bool wasOpen = m_rows.isActive();
    m_rows.close();
    try {
        Platform::TransactionGuard transaction(company);
        // The table is created once and reused. Deleting its rows does not restart SerNo, so after
        // a first build of 40 rows the next may begin at 41; rely on its order, not on its values.
        company.execute(s("CREATE TEMP TABLE IF NOT EXISTS ") + table
                        + s(" (MS_NUM REAL, MS_DESC TEXT(60), MS_FLW REAL, MS_BLNG REAL, "
                            "MS_PROJ REAL, MS_Bbal REAL, MS_Lbal REAL, MS_DBBAL REAL, "
                            "MS_CRBAL REAL, MS_PRICE INTEGER, MS_DBAMNT REAL, MS_DBAMNT2 REAL, "
                            "DbtTot DOUBLE, CrdTot DOUBLE, DbtBal DOUBLE, CrdBal DOUBLE, "
                            "BDbBal DOUBLE, BCrBal DOUBLE, PCent DOUBLE, FarikAm DOUBLE, "
                            "SerNo INTEGER PRIMARY KEY AUTOINCREMENT)"));
        company.execute(s("DELETE FROM ") + table);
        // One statement for every row, its values bound by place.
        QStringList marks;
        // Gives ?1 to ?20. This count, the column list and the values array below have to change
        // together.
        for (int i = 1; i <= 20; ++i)
            marks.append(s("?") + QString::number(i));
        Platform::Statement insert(
            company, s("INSERT INTO ") + table
                         + s(" (MS_NUM, MS_DESC, MS_FLW, MS_BLNG, MS_PROJ, MS_Bbal, MS_Lbal, "
                             "MS_DBBAL, MS_CRBAL, MS_PRICE, MS_DBAMNT, MS_DBAMNT2, DbtTot, CrdTot, "
                             "DbtBal, CrdBal, BDbBal, BCrBal, PCent, FarikAm) VALUES (")
                         + marks.join(s(", ")) + s(")"));
        for (const Row &row : rows) {
            const ChartAccount &account = *row.account;
            // The order is that of the column list above. The account's fields are stored as the
            // chart has them, while the row's fields are the computed ones; MS_PRICE receives the
            // row kind.
            const QVariant values[] = {account.number, row.name, account.parent, account.linked,
                                       account.project, account.opening, account.final,
                                       account.debit, account.credit, row.kind,
                                       row.appropriation, account.appropriation2, row.debit,
                                       row.credit, row.finalDebit, row.finalCredit,
                                       row.openingDebit, row.openingCredit, row.percent,
                                       row.difference};
            // Parameters count from 1, the array from 0.
            for (int i = 0; i < int(std::size(values)); ++i)
                insert.bindAt(i + 1, values[i]);
            insert.execute();
            insert.reset();
        }
        transaction.commit();
    } catch (...) {
        // The guard has already left scope here, so the rows reopen on the contents from before.
        // The table may not exist if its creation was part of the failed transaction.
        if (wasOpen && company.hasTable(m_table))
            m_rows.open();
        throw;
    }
    company.schemaChanged();
    m_rows.setTableName(m_table);
    // SerNo follows the order of insertion, so the rows appear in chart order.
    m_rows.setIndexFieldNames(s("SerNo"));
    m_rows.open();
}

// The condition goes into the statement as SQL text; the callers build it from fixed strings. Does
// nothing while the rows are closed, as before the first build.
void TrialBalance::removeWhere(const QString &condition)
{
    if (!m_rows.isActive())
        return;
    Platform::Connection &company = m_dataModule.connection();
    m_rows.close();
    {
        // The inner block ends the transaction before the rows are opened again.
        Platform::TransactionGuard transaction(company);
        company.execute(s("DELETE FROM ") + Platform::quoteName(m_table) + s(" WHERE ")
                        + condition);
        transaction.commit();
    }
    m_rows.open();
}

void TrialBalance::removeZeroRows(bool detailOnly)
{
    // The unused side of a balance may be NULL, which would never equal 0, hence ifnull. For
    // detail only, the clause that protects groups is left off and empty groups go too.
    removeWhere(s("ifnull(CrdBal, 0) = 0 AND ifnull(DbtBal, 0) = 0 AND ifnull(CrdTot, 0) = 0 "
                  "AND ifnull(DbtTot, 0) = 0")
                + (detailOnly ? QString() : s(" AND ifnull(MS_PRICE, 0) <> 1")));
}

void TrialBalance::removeZeroFinal()
{
    // Looks at the final balance alone, so an account with 80 debit and 80 credit and no opening
    // is deleted although it moved.
    removeWhere(s("ifnull(CrdBal, 0) = 0 AND ifnull(DbtBal, 0) = 0 AND ifnull(MS_PRICE, 0) <> 1"));
}

void TrialBalance::removeZeroOpenings()
{
    removeWhere(s("ifnull(BCrBal, 0) = 0 AND ifnull(BDbBal, 0) = 0 AND ifnull(MS_PRICE, 0) <> 1"));
}

// Reads the table afresh, so rows deleted since the build are no longer counted. Without a table
// every figure is 0.
TrialBalance::Totals TrialBalance::totals() const
{
    Totals totals;
    Platform::Connection &company = m_dataModule.connection();
    if (!company.hasTable(m_table))
        return totals;
    const QString table = Platform::quoteName(m_table);
    totals.rows = company.scalar(s("SELECT count(*) FROM ") + table).toInt();
    QString where = s(" WHERE (MS_NUM > 0)");
    const bool allListed = m_options.accounts == Accounts::All && !m_options.group;
    // A group that carries its sub-tree repeats rows listed beside it: accounts of 60 and 40 under
    // a group of 100 would add up to 200. The openings report leaves groups out of a full list
    // even without the roll-up.
    const bool repeated = m_openings ? allListed : allListed && m_options.rollUp;
    if (repeated && m_options.tag != 3)
        where += s(" AND (ifnull(MS_PRICE, 0) <> 1)");
    // total() gives 0 over no rows, where sum() would give NULL.
    Platform::Statement sums(company,
                             s("SELECT count(MS_NUM), total(BDbBal), total(BCrBal), total(DbtTot), "
                               "total(CrdTot), total(DbtBal), total(CrdBal) FROM ")
                                 + table + where);
    if (sums.next()) {
        totals.counted = sums.value(0).toInt();
        totals.openingDebit = sums.value(1).toDouble();
        totals.openingCredit = sums.value(2).toDouble();
        totals.debit = sums.value(3).toDouble();
        totals.credit = sums.value(4).toDouble();
        totals.finalDebit = sums.value(5).toDouble();
        totals.finalCredit = sums.value(6).toDouble();
    }
    return totals;
}

// Wraps the rows and the optional totals row in an inner union whose columns get neutral names,
// c0, c1 and so on; the outer select gives them their titles and sorts.
QString TrialBalance::exportSql(const QList<std::pair<QString, QString>> &columns,
                                const QString &order, bool withTotals,
                                Platform::Params &params) const
{
    const Totals sums = totals();
    const int decimals = m_dataModule.LocalDecimals;
    // The keys are in lower case because each lookup lowers the field name first.
    const QHash<QString, double> summed = {
        {s("bdbbal"), sums.openingDebit}, {s("bcrbal"), sums.openingCredit},
        {s("dbttot"), sums.debit},        {s("crdtot"), sums.credit},
        {s("dbtbal"), sums.finalDebit},   {s("crdbal"), sums.finalCredit}};
    // The caption of the totals row goes under the name, else under the first column without
    // a sum.
    QString captionField;
    for (const auto &[field, title] : columns)
        if (field.compare(s("MS_DESC"), Qt::CaseInsensitive) == 0)
            captionField = field;
    for (const auto &[field, title] : columns)
        if (captionField.isEmpty() && !summed.contains(field.toLower()))
            captionField = field;
    QStringList shown, rows, totalsRow;
    int index = 0;
    for (const auto &[field, title] : columns) {
        const QString alias = s("c") + QString::number(index++);
        // The title is put between single quotes, so any apostrophe in it is removed.
        shown << alias + s(" AS '") + QString(title).remove(QLatin1Char('\'')) + QLatin1Char('\'');
        rows << Platform::quoteName(field) + s(" AS ") + alias;
        if (summed.contains(field.toLower())) {
            params.set(alias, Platform::roundTo(summed.value(field.toLower()), decimals));
            // The parameter bears the same name as the column it fills, such as :c1.
            totalsRow << QLatin1Char(':') + alias;
        } else if (field == captionField) {
            params.set(alias, s("المجموع"));
            totalsRow << QLatin1Char(':') + alias;
        } else {
            totalsRow << s("NULL");
        }
    }
    // The sort's fields, left empty on the totals row, which comes last.
    QStringList sorted;
    index = 0;
    for (const QString &part : order.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString alias = s("o") + QString::number(index++);
        // Sort fields travel as extra inner columns, so the rows can be sorted by a field that is
        // not exported; the outer select does not list them.
        rows << Platform::quoteName(words.first()) + s(" AS ") + alias;
        // Both halves of the union need the same number of columns.
        totalsRow << s("NULL");
        const bool descending =
            words.size() > 1 && words.at(1).compare(s("DESC"), Qt::CaseInsensitive) == 0;
        sorted << alias + (descending ? s(" DESC") : QString());
    }
    // ExportPart is 0 for rows and 1 for the totals and is sorted first, which keeps the totals
    // last in any order. For "MS_NUM DESC" the statement ends with ORDER BY ExportPart, o0 DESC.
    return s("SELECT ") + shown.join(s(", ")) + s(" FROM (SELECT 0 AS ExportPart, ")
        + rows.join(s(", ")) + s(" FROM ") + Platform::quoteName(m_table)
        + (withTotals ? s(" UNION ALL SELECT 1, ") + totalsRow.join(s(", ")) : QString())
        + s(") ORDER BY ExportPart")
        + (sorted.isEmpty() ? QString() : s(", ") + sorted.join(s(", ")));
}

} // namespace Reports
