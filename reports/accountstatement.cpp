/*
 * Builds account statements and ledgers from the lines in AcTran and their entries in AcDaly, into
 * temporary tables that datasets then show. buildStatement reads the account and its previous
 * balance, then takes one of two ways: buildPlain lets SQL copy the lines part by part, with the
 * state of an unfinished copy in m_fill, while buildLedger gathers its rows in memory and writes
 * them in one go. After buildFirstScreen the caller goes on with fillSome or fillAll until the
 * copy is whole. Cheques and unbilled dispatches are separate queries on the same connection.
 */
#include "accountstatement.h"

#include "reportscratch.h"

#include "core/balances.h"
#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Decides which columns a statement uses: true stands for Tr_Amnt1 and MS_BBAL, false for Tr_Amnt2
// and MS_BBAL2. LocalOnly differs from Local in the filter that currencyCondition adds.
bool isLocalChoice(AccountStatement::Currency currency)
{
    return currency == AccountStatement::Currency::Local
        || currency == AccountStatement::Currency::LocalOnly;
}

// The accounts whose lines a statement lists, as a condition on AcTran t.
QString accountCondition(bool group)
{
    return group ? s("t.Tr_Num IN (SELECT MS_NUM FROM Facmast WHERE MS_FLW = :acc)")
                 : s("t.Tr_Num = :acc");
}

// The currency filter on the entry AcDaly d: its document's currency (Dl_Cur).
QString currencyCondition(AccountStatement::Currency currency, int accountCurrency,
                          Platform::Params &params)
{
    // The parameter is set only together with the text that names it. The fragment starts with AND
    // and speaks of d, so the query it joins needs a WHERE and AcDaly as d.
    if (currency == AccountStatement::Currency::LocalOnly) {
        params.set(s("entryCur"), 1);
        return s(" AND d.Dl_Cur = :entryCur");
    }
    if (currency == AccountStatement::Currency::ForeignOnly) {
        params.set(s("entryCur"), accountCurrency);
        return s(" AND d.Dl_Cur = :entryCur");
    }
    return QString();
}

// The lines of a statement: its accounts, entries not cancelled, the period and the currency.
QString linesWhere(const AccountStatement::Options &options, int accountCurrency,
                   Platform::Params &params)
{
    QString where = s(" WHERE ") + accountCondition(options.group) + s(" AND t.Tr_Deleted = 0");
    params.set(s("acc"), options.account);
    if (options.period) {
        where += s(" AND t.Tr_Date >= :fromDate AND t.Tr_Date < :afterDate");
        // The upper bound is the day after the last one, compared with <, so lines with a time of
        // day on the last day still count: a period up to 31 January binds 1 February.
        params.set(s("fromDate"), options.from);
        params.set(s("afterDate"), options.to.addDays(1));
    }
    return where + currencyCondition(options.currency, accountCurrency, params);
}

QDate dateOf(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

// The weekday names bound as :w0 (Sunday) .. :w6 and the expression naming a date's day.
QString dayNameExpression(const TDataModule1 &dm, const QString &date, Platform::Params &params)
{
    // strftime gives 0 for Sunday up to 6, while the names are read from index 1: Wednesday is 3,
    // uses :w3 and takes WeekDayNames[4]. A date SQLite cannot read gives NULL, matches no WHEN
    // and ends in the last ELSE.
    QString expression = s("CASE WHEN ") + date + s(" IS NULL THEN '*****' ELSE CASE CAST("
                                                   "strftime('%w', ") + date + s(") AS INTEGER)");
    for (int day = 0; day < 7; ++day) {
        params.set(s("w") + QString::number(day), dm.WeekDayNames[size_t(day + 1)]);
        expression += s(" WHEN %1 THEN :w%1").arg(day);
    }
    return expression + s(" ELSE '*****' END END");
}

QString noteExpression()
{
    // The line's own note wins over the entry's; an empty one or a single space counts as none.
    // The query must name AcTran t and AcDaly d.
    return s("CASE WHEN t.Tr_Note IS NOT NULL AND t.Tr_Note <> '' AND t.Tr_Note <> ' ' "
             "THEN t.Tr_Note ELSE d.Dl_note1 END");
}

// The columns of the ledger table in order.
enum LedgerColumn {
    Debit, Credit, Balance, Bill, MDate, Rcrd, DbBal, CrBal, Btype, Qnt, Qnt2, Prc, Tot,
    OrLenght, OrWidth, OrHeight, OrCntr, Notes, DayName, Rcrd2, Btype2, Bill2, CurPrice, BlSerNo,
    DlSerNo, InvMastUnit, LedgerColumnCount
};
// The order must be that of LedgerColumn, because buildLedger pairs value i of a row with name i.
// The names also serve as column and parameter names, so a new column belongs in both lists and in
// the CREATE TABLE text.
const char *const LedgerColumnNames[] = {
    "Debit", "Credit", "Balance", "Bill", "MDate", "Rcrd", "DbBal", "CrBal", "Btype", "Qnt",
    "Qnt2", "Prc", "Tot", "OrLenght", "OrWidth", "OrHeight", "OrCntr", "Notes", "DayName",
    "Rcrd2", "Btype2", "Bill2", "CurPrice", "BlSerNo", "DlSerNo", "InvMastUnit"};
using LedgerRow = std::array<QVariant, LedgerColumnCount>;

// Money the company's way (amounts in the local decimals, a goods line's price in the price
// decimals), quantities and sizes in three decimals.
void setAmountFormats(Platform::Dataset &rows, const TDataModule1 &dm)
{
    const auto format = [&rows](std::initializer_list<const char *> names, const QString &shown) {
        for (const char *name : names)
            if (Platform::Field *field = rows.findField(s(name)))
                field->setDisplayFormat(shown);
    };
    format({"Debit", "Credit", "Balance", "Tot"}, dm.localAmountFormat());
    format({"Prc"}, dm.priceFormat());
    format({"CurPrice"}, s("##0.00000"));
    format({"Qnt", "Qnt2"}, s("########0.000"));
    format({"OrLenght", "OrWidth", "OrHeight", "OrCntr"}, s("####0.000"));
}

} // namespace

bool AccountStatement::isBillType(int documentType)
{
    return QList<int>{1, 2, 3, 4, 11, 13}.contains(documentType);
}

// Bills choose the window by class, other documents by type alone: type 1 with class 3 gives
// TRestSaleBilF, type 20 gives TIrsFrm whatever the class. A type that no branch knows gives an
// empty SourceWindow.
AccountStatement::SourceWindow AccountStatement::sourceWindow(int documentType, int billClass)
{
    if (isBillType(documentType)) {
        switch (billClass) {
        case 1: return {s("TPetrSaleBilF"), s("فاتورة بيع محروقات")};
        case 3: return {s("TRestSaleBilF"), s("فاتورة بيع مطعم")};
        case 4: return {s("TSaleBilF"), s("فاتورة نقطة بيع")};
        default: return {s("Tbillform"), QString()};
        }
    }
    if (documentType == 20 || documentType == 21)
        return {s("TIrsFrm"), QString()};
    if (documentType == 50)
        return {s("TExpBillFrm"), QString()};
    if (documentType >= 51 && documentType <= 56)
        return {s("TIsharF"), QString()};
    if (QList<int>{57, 58, 65, 66}.contains(documentType))
        return {s("TSndfrm"), QString()};
    if (documentType == 249)
        return {s("TAcBankKaedF"), QString()};
    if (documentType == 59)
        return {s("TSarfItemsF"), QString()};
    if (QList<int>{111, 112, 113, 250, 251, 252}.contains(documentType))
        return {s("TAcKaedF"), QString()};
    if (documentType == 130)
        return {s("TBayanF"), QString()};
    return {};
}

AccountStatement::AccountStatement(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_linesTable(scratchTableName(dataModule, s("Ledger")))
    , m_ledgerTable(scratchTableName(dataModule, s("LedgerTemp")))
    , m_lines(&dataModule.connection())
    , m_ledger(&dataModule.connection())
    , m_cheques(&dataModule.connection())
    , m_dispatches(&dataModule.connection())
{
    m_lines.setObjectName(s("AcLedgerTbl"));
    m_ledger.setObjectName(s("Temp"));
    m_cheques.setObjectName(s("QAcLChecks"));
    m_dispatches.setObjectName(s("QAcLDlvry"));
    const auto formats = [this](Platform::Dataset &rows) {
        setAmountFormats(rows, m_dataModule);
    };
    m_lines.beforeOpen = formats;
    m_ledger.beforeOpen = formats;
    // The join and conditions are repeated in the sum of openCheques; a change to one belongs in
    // the other too, or the total stops matching the rows. The CASE names the same six types that
    // the WHERE lets through.
    m_cheques.setSql(
        s("SELECT Fbills.Bl_type, Fbills.Bl_num, Fbills.Bl_num AS Ch_Bill, Checks.*, "
          "CASE Fbills.Bl_type WHEN 57 THEN 'شيك قبض' WHEN 58 THEN 'شيك صرف' "
          "WHEN 65 THEN 'كمبيالة واردة' WHEN 66 THEN 'كمبيالة صادرة' WHEN 67 THEN 'قسط وارد' "
          "WHEN 68 THEN 'قسط صادر' ELSE '*********' END AS ChName "
          "FROM Fbills INNER JOIN Checks ON Fbills.Bl_SerNo = Checks.Ch_BlSerNo "
          "WHERE Checks.Ch_Flag IN (0, 2) AND Fbills.Bl_type IN (57, 58, 65, 66, 67, 68) "
          "AND Fbills.Deleted = 0 AND Fbills.Bl_acno = :p ORDER BY Checks.Ch_EsDate"));
    m_cheques.beforeOpen = [](Platform::Dataset &rows) {
        if (Platform::Field *field = rows.findField(s("Ch_Amnt1")))
            field->setDisplayFormat(s("#########0.00"));
    };
    // A dispatch counts as unbilled when bl_bill is 0 or NULL. unbilledDispatches repeats these
    // conditions on fbills, so both texts have to change together.
    m_dispatches.setSql(
        s("SELECT fbills.bl_serno, fbills.bl_type, fbills.bl_num, Counters.Desc AS BDesc, "
          "fbills.bl_date, fbills.bl_total, fbills.bl_acno "
          "FROM Counters INNER JOIN fbills ON Counters.Counter_No = fbills.Bl_type "
          "WHERE fbills.bl_type IN (20, 21, 22, 23) "
          "AND (fbills.bl_bill = 0 OR fbills.bl_bill IS NULL) AND fbills.Deleted = 0 "
          "AND fbills.bl_acno = :p0 ORDER BY fbills.bl_date, fbills.bl_num"));
    m_dispatches.beforeOpen = [](Platform::Dataset &rows) {
        if (Platform::Field *field = rows.findField(s("bl_total")))
            field->setDisplayFormat(s("########0.00"));
    };
}

AccountStatement::~AccountStatement()
{
    m_lines.close();
    m_ledger.close();
    m_cheques.close();
    m_dispatches.close();
}

// Gives the balance before the first listed line: the opening balance kept in Facmast and, for a
// period, the debits less the credits dated before it. An opening of 100 with 70 debit and 20
// credit before the period gives 150.
double AccountStatement::previousBalance(const Options &options, int accountCurrency) const
{
    Platform::Connection &company = m_dataModule.connection();
    const bool local = isLocalChoice(options.currency);
    const QString opening = local ? s("MS_BBAL") : s("MS_BBAL2");
    // total() gives 0.0 where sum() would give NULL, so an empty opening balance needs no case of
    // its own.
    double previous = company.scalar(s("SELECT total(") + opening + s(") FROM Facmast "
                                                                    "WHERE MS_NUM = :acc"),
                                     {{s("acc"), options.account}}).toDouble();
    if (options.group)
        previous += company.scalar(s("SELECT total(") + opening + s(") FROM Facmast "
                                                                  "WHERE MS_FLW = :acc"),
                                   {{s("acc"), options.account}}).toDouble();
    // Without a period every line is listed in the statement itself; adding earlier ones here
    // would count them twice.
    if (!options.period)
        return previous;
    const bool filtered = options.currency == Currency::LocalOnly
        || options.currency == Currency::ForeignOnly;
    if (!filtered) {
        // The balance engine's sums of the lines before the period.
        const QString accounts = options.group
            ? s("SELECT MS_NUM FROM Facmast WHERE MS_FLW = :acc") : s("SELECT :acc");
        const Core::AccountTotals before = Core::accountsTotals(
            accounts, {{s("acc"), options.account}}, {QDate(), options.from.addDays(-1)});
        return previous + (local ? before.debit - before.credit : before.debit2 - before.credit2);
    }
    // The call above is given no entry currency, so the filtered choices sum the lines here, with
    // the join to AcDaly that the filter needs. A CASE without ELSE gives NULL for the other side,
    // which total() skips.
    Platform::Params params{{s("acc"), options.account}, {s("fromDate"), options.from}};
    const QString amount = local ? s("t.Tr_Amnt1") : s("t.Tr_Amnt2");
    const QString sql = s("SELECT total(CASE WHEN t.Tr_type = 1 THEN ") + amount
        + s(" END) - total(CASE WHEN t.Tr_type = 2 THEN ") + amount
        + s(" END) FROM AcTran t INNER JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo WHERE ")
        + accountCondition(options.group) + s(" AND t.Tr_Deleted = 0 AND t.Tr_Date < :fromDate")
        + currencyCondition(options.currency, accountCurrency, params);
    return previous + company.scalar(sql, params).toDouble();
}

AccountStatement::Result AccountStatement::build(const Options &options)
{
    return buildStatement(options, true);
}

// Returns once the first lines can be shown. The count, totals and dates in the Result already
// cover the whole statement; if lines remain, m_fill stays active and fillSome or fillAll has to
// write them.
AccountStatement::Result AccountStatement::buildFirstScreen(const Options &options)
{
    return buildStatement(options, false);
}

AccountStatement::Result AccountStatement::buildStatement(const Options &options, bool whole)
{
    // An unfinished copy of the previous statement ends first, so that even the early return for
    // an unknown account leaves fillSome nothing to go on with.
    m_fill.active = false;
    Result result;
    Platform::Statement account(m_dataModule.connection(),
                                s("SELECT MS_DESC, MS_CUR FROM Facmast WHERE MS_NUM = :acc"));
    account.bind({{s("acc"), options.account}});
    if (!account.next())
        return result;
    result.found = true;
    result.accountName = account.value(0).toString();
    result.accountCurrency = account.value(1).isNull() ? 1 : account.value(1).toInt();
    result.previous = previousBalance(options, result.accountCurrency);
    // A group goes the plain way whatever its kind, so buildLedger meets single accounts only.
    // `whole` matters just here, since a ledger is never written in parts.
    if (options.kind == Kind::Statement || options.group) {
        buildPlain(options, result);
        if (whole)
            fillAll();
    } else {
        buildLedger(options, result);
    }
    result.final = result.previous + result.debit - result.credit;
    return result;
}

// Copies the lines with one INSERT text that writePart runs for each part. The text, its
// parameters and the totals query are prepared first; then a single transaction empties the table,
// counts the lines and writes the first screen. The dataset opens on the table after the commit,
// and `result` changes only on success.
void AccountStatement::buildPlain(const Options &options, Result &result)
{
    Platform::Connection &company = m_dataModule.connection();
    const QString table = Platform::quoteName(m_linesTable);
    const bool local = isLocalChoice(options.currency);
    const QString amount = local ? s("t.Tr_Amnt1") : s("t.Tr_Amnt2");
    Fill fill;
    fill.params = {{s("previous"), result.previous}, {s("foreign"), result.accountCurrency > 1}};
    const QString where = linesWhere(options, result.accountCurrency, fill.params);
    const bool byEntryCurrency = options.currency == Currency::LocalOnly
        || options.currency == Currency::ForeignOnly;
    // The lines in statement order (entry date, time, entry number, line serial). The running
    // balance is the previous balance plus the debit lines' amounts less any other's (an empty
    // amount counts 0), added up in that order: within a part by the window sum, before it the
    // sum of the parts written (:carried).
    fill.order = s(" ORDER BY d.Dl_Date, d.Dl_Time, d.Dl_rcrd, t.Tr_SerNo");
    // The text ends in its WHERE clause, so writePart can add AND conditions and then the order.
    // With :previous 100 and :carried 20, a debit of 50 gives a balance of 170 and a credit of 30
    // after it 140. ROWS steps line by line, where the default RANGE frame would give lines that
    // tie in the order the same balance. The rate is set only when both amounts are positive,
    // which also rules out a division by zero.
    fill.insert =
        s("INSERT INTO ") + table
        + s(" (Tr_Num, Tr_Type, Tr_Amnt1, Tr_Amnt2, Tr_Note, Tr_Cur, MS_DESC, Dl_Rcrd, Dl_Date, "
            "Dl_BType, Dl_Bill, Dl_User, DayNO, Dl_note1, Dl_SerNo, Dl_BlSerNo, Debit, Credit, "
            "Balance, CurPrice, DayName) "
            "SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1, t.Tr_Amnt2, t.Tr_Note, t.Tr_Cur, f.MS_DESC, "
            "d.Dl_rcrd, d.Dl_Date, d.Dl_BType, d.Dl_Bill, d.Dl_User, "
            "CAST(strftime('%w', d.Dl_Date) AS INTEGER) + 1, ")
        + noteExpression() + s(", t.Tr_DlSerNo, d.Dl_BlSerNo, "
                               "CASE WHEN t.Tr_type = 1 THEN ") + amount + s(" END, "
                               "CASE WHEN t.Tr_type <> 1 THEN ") + amount + s(" END, "
                               ":previous + (:carried + sum(CASE WHEN t.Tr_type = 1 THEN ifnull(")
        + amount + s(", 0) ELSE -ifnull(") + amount + s(", 0) END) OVER (")
        + fill.order.trimmed() + s(" ROWS UNBOUNDED PRECEDING)), "
                                   "CASE WHEN :foreign AND t.Tr_Amnt1 > 0 AND t.Tr_Amnt2 > 0 "
                                   "THEN round(t.Tr_Amnt1 / t.Tr_Amnt2, 5) END, ")
        + dayNameExpression(m_dataModule, s("d.Dl_Date"), fill.params)
        + s(" FROM AcTran t INNER JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
            "INNER JOIN Facmast f ON f.MS_NUM = t.Tr_Num")
        + where;
    // Without the alias t, because writePart uses this name on the scratch table.
    fill.amount = local ? s("Tr_Amnt1") : s("Tr_Amnt2");
    // The parts are cut by the lines' dates (each line carries its entry's date), read from the
    // account's index; the currency filter is left to the lines themselves.
    fill.dates = s(" FROM AcTran t WHERE ") + accountCondition(options.group)
        + s(" AND t.Tr_Deleted = 0");
    // The names are those linesWhere has bound, and the limits must stay the same as there, or the
    // parts would be cut by lines that the INSERT does not copy.
    if (options.period)
        fill.dates += s(" AND t.Tr_Date >= :fromDate AND t.Tr_Date < :afterDate");
    // The count and the sums of every line in one grouped query (from the index alone unless
    // the entries' currency filters them).
    const QString sums = s("SELECT count(*), total(CASE WHEN t.Tr_type = 1 THEN ") + amount
        + s(" END), total(CASE WHEN t.Tr_type <> 1 THEN ") + amount
        + s(" END), max(t.Tr_Date) FROM AcTran t")
        + (byEntryCurrency ? s(" INNER JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo") : QString())
        + where;

    const bool wasOpen = m_lines.isActive();
    m_lines.close();
    Result counted = result;
    try {
        Platform::TransactionGuard transaction(company);
        // SerNo numbers the lines in statement order from 1: a plain row key, so that the copy
        // keeps no sequence table up to date.
        company.execute(s("CREATE TEMP TABLE IF NOT EXISTS ") + table
                        + s(" (Tr_Num REAL, Tr_Type INTEGER, Tr_Amnt1 REAL, Tr_Amnt2 REAL, "
                            "Tr_Note TEXT(50), Tr_Cur INTEGER, MS_DESC TEXT(50), Dl_Rcrd INTEGER, "
                            "Dl_Date DATETIME, Dl_BType INTEGER, Dl_Bill REAL, Dl_User TEXT(10), "
                            "DayNO INTEGER, Dl_note1 TEXT(50), Dl_SerNo INTEGER, "
                            "Dl_BlSerNo INTEGER, Debit DOUBLE, Credit DOUBLE, Balance DOUBLE, "
                            "CurPrice DOUBLE, OrLenght DOUBLE, OrWidth DOUBLE, OrHeight DOUBLE, "
                            "OrCntr DOUBLE, DayName TEXT(8), SerNo INTEGER PRIMARY KEY)"));
        // A table left by an earlier build is used again. Once empty, its INTEGER PRIMARY KEY
        // starts at 1 again, and writePart relies on that.
        company.execute(s("DELETE FROM ") + table);
        Platform::Statement totals(company, sums);
        totals.bind(fill.params);
        if (totals.next() && totals.value(0).toInt() > 0) {
            counted.lines = totals.value(0).toInt();
            counted.debit += totals.value(1).toDouble();
            counted.credit += totals.value(2).toDouble();
            counted.lastDate = dateOf(totals.value(3));
            fill.lines = counted.lines;
            fill.active = true;
        }
        // writePart works on the member, so it is set before the loop. A part may hold few lines
        // or none, as when no line is undated, hence the repetition.
        m_fill = fill;
        while (m_fill.active && m_fill.written < FirstScreenLines)
            writePart(FirstScreenLines);
        // The first line is in the table by now but the last may not be, which is why lastDate
        // comes from the max() of the totals query.
        if (counted.lines > 0)
            counted.firstDate = dateOf(company.scalar(s("SELECT Dl_Date FROM ") + table
                                                      + s(" ORDER BY SerNo LIMIT 1")));
        transaction.commit();
    } catch (...) {
        m_fill.active = false;
        if (wasOpen && company.hasTable(m_linesTable))
            m_lines.open();
        throw;
    }
    company.schemaChanged();
    result = counted;
    m_lines.setTableName(m_linesTable);
    m_lines.setIndexFieldNames(s("SerNo"));
    m_lines.open();
}

// Writes the next part, in stages kept in m_fill.from: Start takes the undated lines, AfterUndated
// the first dated part, After each later one. The order matters, because SerNo and the carried
// balance go on from the part before. `lines` is a target, not a limit, since a date is never
// split.
void AccountStatement::writePart(int lines)
{
    Platform::Connection &company = m_dataModule.connection();
    Platform::Params params = m_fill.params;
    // The lines without a date come first, as in statement order; then each part holds the
    // lines dated after those written, up to the date of the `lines`-th of them (every line of
    // that date). Each is a range of the account's index.
    QString part;
    bool last = false;
    QVariant until;
    if (m_fill.from == Fill::From::Start) {
        part = s(" AND t.Tr_Date IS NULL");
    } else {
        part = m_fill.from == Fill::From::After ? s(" AND t.Tr_Date > :partAfter")
                                                : s(" AND t.Tr_Date IS NOT NULL");
        params.set(s("partAfter"), m_fill.after);
        // Finds the date of the `lines`-th line still to come. With 3 asked and lines dated 1, 1,
        // 2, 2 and 3 January, a skip of 2 finds 2 January and the part takes four lines. The next
        // part finds no third line, so it gets no upper date and is the last.
        params.set(s("partSkip"), std::max(lines, 1) - 1);
        Platform::Statement limit(company, s("SELECT t.Tr_Date") + m_fill.dates + part
                                               + s(" ORDER BY t.Tr_Date LIMIT 1 OFFSET :partSkip"));
        limit.bind(params);
        last = !limit.next();
        if (!last) {
            until = limit.value(0);
            part += s(" AND t.Tr_Date <= :partUntil");
            params.set(s("partUntil"), until);
        }
    }
    params.set(s("carried"), m_fill.carried);
    company.execute(m_fill.insert + part + m_fill.order, params);
    // Reads back what the INSERT wrote: SerNo runs without gaps, so after 6 lines the new ones
    // start at 7. The signs must follow the same rule as the Balance expression, or the next part
    // would start from another sum.
    Platform::Statement written(company, s("SELECT count(*), total(CASE WHEN Tr_Type = 1 "
                                           "THEN ifnull(") + m_fill.amount
                                             + s(", 0) ELSE -ifnull(") + m_fill.amount
                                             + s(", 0) END) FROM ")
                                             + Platform::quoteName(m_linesTable)
                                             + s(" WHERE SerNo > :written"));
    written.bind({{s("written"), m_fill.written}});
    if (written.next()) {
        m_fill.written += written.value(0).toLongLong();
        m_fill.carried += written.value(1).toDouble();
    }
    // `last` ends the fill even if fewer lines were written than counted, so the loops that call
    // this cannot run forever.
    if (last || m_fill.written >= m_fill.lines) {
        m_fill.active = false;
    } else if (m_fill.from == Fill::From::Start) {
        m_fill.from = Fill::From::AfterUndated;
    } else {
        m_fill.from = Fill::From::After;
        m_fill.after = until;
    }
}

// Goes on with the copy in one transaction and returns true while lines remain, so it can be
// called repeatedly between other work. Without an active fill it returns false at once.
bool AccountStatement::fillSome(int milliseconds)
{
    if (!m_fill.active)
        return false;
    QElapsedTimer clock;
    clock.start();
    try {
        Platform::TransactionGuard transaction(m_dataModule.connection());
        // One part is written however short the time, so repeated calls come to an end. The clock
        // is read only between parts, and a call can overrun by most of one.
        do
            writePart(FillPartLines);
        while (m_fill.active && clock.elapsed() < milliseconds);
        transaction.commit();
    } catch (...) {
        // After a failure the counts in m_fill may no longer fit the table, so the copy is given
        // up, and fillSome returns false until a new build.
        m_fill.active = false;
        m_lines.readAppendedRows();
        throw;
    }
    m_lines.readAppendedRows();
    return m_fill.active;
}

void AccountStatement::fillAll()
{
    // The limit is about 24 days, so in practice one call writes all that remains.
    if (m_fill.active)
        fillSome(std::numeric_limits<int>::max());
}

// Lists a single account's lines, with rows for counter accounts, goods or both as the kind asks.
// All queries are read into `rows` first, so a failure among them leaves the earlier ledger table
// untouched.
void AccountStatement::buildLedger(const Options &options, Result &result)
{
    Platform::Connection &company = m_dataModule.connection();
    const bool local = isLocalChoice(options.currency);
    const bool counterAccounts = options.kind == Kind::Ledger || options.kind == Kind::LedgerGoods;
    const bool goods = options.kind == Kind::StatementGoods || options.kind == Kind::LedgerGoods;
    Platform::Params params;
    const QString where = linesWhere(options, result.accountCurrency, params);
    // The columns are read by position below: 0 the side, 1 and 2 the amounts, 3 the note, 4 the
    // date, 5 to 9 the values kept in `links`, 10 the day name. A column added in between shifts
    // them.
    Platform::Statement lines(
        company, s("SELECT t.Tr_type, t.Tr_Amnt1, t.Tr_Amnt2, ") + noteExpression()
                     + s(", d.Dl_Date, d.Dl_rcrd, d.Dl_BType, d.Dl_Bill, d.Dl_BlSerNo, "
                         "d.Dl_SerNo, ")
                     + dayNameExpression(m_dataModule, s("d.Dl_Date"), params)
                     + s(" FROM AcTran t INNER JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                         "INNER JOIN Facmast f ON f.MS_NUM = t.Tr_Num")
                     + where
                     + s(" ORDER BY d.Dl_Date, d.Dl_Time, d.Dl_SerNo, t.Tr_SerNo"));
    lines.bind(params);

    const QString countersSql = s("SELECT Facmast.MS_DESC FROM AcTran INNER JOIN Facmast "
                                  "ON AcTran.Tr_Num = Facmast.MS_NUM WHERE AcTran.Tr_DlSerNo = "
                                  ":entry AND AcTran.Tr_type = :side ORDER BY AcTran.Tr_SerNo");
    std::vector<LedgerRow> rows;
    double balance = result.previous;
    qint64 lastDocument = 0;
    while (lines.next()) {
        ++result.lines;
        const int side = lines.value(0).toInt();
        const QVariant amount = lines.value(local ? 1 : 2);
        // Copied into every row made for this line, so a counter or goods row still leads to its
        // entry and document.
        const QVariant links[] = {lines.value(5), lines.value(6), lines.value(7), lines.value(8),
                                  lines.value(9)};
        // Returns an index, not a reference, because a later push_back may move the rows.
        auto append = [&] {
            LedgerRow row;
            row[Rcrd2] = links[0];
            row[Btype2] = links[1];
            row[Bill2] = links[2];
            row[BlSerNo] = links[3];
            row[DlSerNo] = links[4];
            rows.push_back(row);
            return rows.size() - 1;
        };
        size_t current = append();
        if (side == 1) {
            rows[current][Debit] = amount;
            result.debit += amount.toDouble();
            balance += amount.toDouble();
        } else {
            rows[current][Credit] = amount;
            result.credit += amount.toDouble();
            balance -= amount.toDouble();
        }
        if (counterAccounts) {
            Platform::Statement counters(company, countersSql);
            counters.bind({{s("entry"), links[4]}, {s("side"), side == 1 ? 2 : 1}});
            while (counters.next()) {
                // Each counter account's name goes into the current row and opens a new one. A
                // debit against A and B gives a row with the amount and A, a row with B, and a
                // third with the balance, the date and the line's note; without counter accounts
                // one row holds all.
                rows[current][Notes] = counters.value(0);
                current = append();
            }
        }
        // Taken after the last append above. The goods loop appends again, so the reference must
        // not be used from there on.
        LedgerRow &dated = rows[current];
        dated[DayName] = lines.value(10);
        dated[Balance] = balance;
        dated[Rcrd] = links[0];
        dated[Btype] = links[1];
        dated[MDate] = lines.value(4);
        dated[Bill] = links[2];
        dated[Notes] = lines.value(3);
        if (result.accountCurrency > 1 && lines.value(1).toDouble() > 0
            && lines.value(2).toDouble() > 0)
            dated[CurPrice] = Platform::roundTo(lines.value(1).toDouble()
                                                    / lines.value(2).toDouble(), 5);
        const QDate date = dateOf(lines.value(4));
        if (result.lines == 1)
            result.firstDate = date;
        result.lastDate = date;

        const qint64 document = links[3].toLongLong();
        // The goods follow only the first of consecutive lines of one document. An entry without a
        // document has 0 here, as a NULL is read, and lists none.
        if (!goods || document <= 0 || document == lastDocument)
            continue;
        lastDocument = document;
        const int billClass = company.scalar(s("SELECT Bl_Class FROM Fbills WHERE Bl_SerNo = :p0"),
                                             {{s("p0"), document}}).toInt();
        // The three queries give the same twelve columns in the same order, since the loop below
        // reads them by position; the first puts NULL where it has no value.
        QString goodsSql;
        Platform::Params goodsParams{{s("doc"), document}};
        if (options.workType == 1 && links[1].toInt() == 1 && billClass == 1) {
            goodsSql = s("SELECT FbExAcNext.InVNum AS Or_InvNum, M_name AS Or_Desc, "
                         "Be_Amnt2 AS Or_qnt, NULL AS Or_qnt2, Be_Amnt22 AS Or_prc2, "
                         "round(Be_Amnt1, 2) AS total2, NULL AS Or_Lenght, NULL AS Or_Width, "
                         "NULL AS Or_Height, NULL AS Or_Cntr, M_UseSize AS Or_SnfSize, M_unit "
                         "FROM FbExAcNext LEFT JOIN Finmast ON Finmast.M_NUM = FbExAcNext.InVNum "
                         "WHERE FbExAcNext.Be_BlSerNo = :doc AND FbExAcNext.Be_Next = :acc");
            goodsParams.set(s("acc"), options.account);
        } else if (options.workType == 7) {
            // Merges rows of equal item, description, price and Or_SnfSize: quantities 2 and 3 at
            // a price of 10 become one row of 5 with a total of 50, in the place of the first.
            goodsSql = s("SELECT Or_InvNum, Or_Desc, sum(Or_qnt) AS Or_qnt, "
                         "sum(Or_qnt2) AS Or_qnt2, Or_prc2, sum(Or_qnt * Or_prc2) AS total2, "
                         "sum(Or_Lenght) AS Or_Lenght, sum(Or_Width) AS Or_Width, "
                         "sum(Or_Height * Or_Cntr) AS Or_Height, sum(Or_Cntr) AS Or_Cntr, "
                         "Or_SnfSize, (SELECT M_unit FROM Finmast WHERE M_NUM = Or_InvNum) "
                         "FROM Fborder WHERE Or_BlSerNo = :doc "
                         "GROUP BY Or_InvNum, Or_Desc, Or_prc2, Or_SnfSize "
                         "ORDER BY min(Or_SerNo)");
        } else {
            goodsSql = s("SELECT Or_InvNum, Or_Desc, Or_qnt, Or_qnt2, Or_prc2, "
                         "Or_qnt * Or_prc2 AS total2, Or_Lenght, Or_Width, Or_Height, Or_Cntr, "
                         "Or_SnfSize, (SELECT M_unit FROM Finmast WHERE M_NUM = Or_InvNum) "
                         "FROM Fborder WHERE Or_BlSerNo = :doc ORDER BY Or_SerNo");
        }
        Platform::Statement items(company, goodsSql);
        items.bind(goodsParams);
        while (items.next()) {
            LedgerRow &row = rows[append()];
            row[Notes] = items.value(1);
            row[Qnt] = items.value(2);
            row[Qnt2] = items.value(3);
            row[Prc] = items.value(4);
            row[Tot] = items.value(5);
            // In a goods row this column carries the item number, not a balance.
            row[DbBal] = items.value(0);
            row[InvMastUnit] = items.value(11);
            if (items.value(10).toBool()) {
                row[OrLenght] = items.value(6);
                row[OrWidth] = items.value(7);
                row[OrHeight] = items.value(8);
                row[OrCntr] = items.value(9);
            }
        }
    }

    const QString table = Platform::quoteName(m_ledgerTable);
    const bool wasOpen = m_ledger.isActive();
    m_ledger.close();
    try {
        Platform::TransactionGuard transaction(company);
        company.execute(s("CREATE TEMP TABLE IF NOT EXISTS ") + table
                        + s(" (Debit DOUBLE, Credit DOUBLE, Balance DOUBLE, Bill DOUBLE, "
                            "MDate DATE, Rcrd DOUBLE, DbBal DOUBLE, CrBal DOUBLE, Btype DOUBLE, "
                            "Qnt DOUBLE, Qnt2 DOUBLE, Prc DOUBLE, Tot DOUBLE, OrLenght DOUBLE, "
                            "OrWidth DOUBLE, OrHeight DOUBLE, OrCntr DOUBLE, Notes TEXT(50), "
                            "DayName TEXT(8), Rcrd2 DOUBLE, Btype2 DOUBLE, Bill2 DOUBLE, "
                            "CurPrice DOUBLE, BlSerNo DOUBLE, DlSerNo DOUBLE, InvMastUnit TEXT(15), "
                            "SerNo INTEGER PRIMARY KEY AUTOINCREMENT)"));
        // AUTOINCREMENT goes on counting after the DELETE, so SerNo in a rebuilt ledger need not
        // start at 1; only its order counts.
        company.execute(s("DELETE FROM ") + table);
        QStringList names, marks;
        for (const char *name : LedgerColumnNames) {
            names.append(s(name));
            marks.append(s(":") + s(name));
        }
        const QString insert = s("INSERT INTO ") + table + s(" (") + names.join(s(", "))
            + s(") VALUES (") + marks.join(s(", ")) + s(")");
        for (const LedgerRow &row : rows) {
            Platform::Params values;
            for (int i = 0; i < LedgerColumnCount; ++i)
                values.set(names.at(i), row[size_t(i)]);
            company.execute(insert, values);
        }
        transaction.commit();
    } catch (...) {
        if (wasOpen)
            m_ledger.open();
        throw;
    }
    company.schemaChanged();
    m_ledger.setTableName(m_ledgerTable);
    m_ledger.setIndexFieldNames(s("SerNo"));
    m_ledger.open();
}

// Leaves m_cheques open on the account's cheques and returns their sum. The dataset is closed
// first so that it opens with the new account; without cheques the sum is 0.
double AccountStatement::openCheques(double account)
{
    m_cheques.close();
    m_cheques.setParam(s("p"), account);
    m_cheques.open();
    return m_dataModule.connection()
        .scalar(s("SELECT total(Checks.Ch_Amnt1) FROM Fbills INNER JOIN Checks "
                  "ON Fbills.Bl_SerNo = Checks.Ch_BlSerNo WHERE Checks.Ch_Flag IN (0, 2) "
                  "AND Fbills.Bl_type IN (57, 58, 65, 66, 67, 68) AND Fbills.Deleted = 0 "
                  "AND Fbills.Bl_acno = :p"),
                {{s("p"), account}})
        .toDouble();
}

// Works as openCheques does: m_dispatches stays open on this account, and the total comes from a
// query of its own over fbills.
double AccountStatement::unbilledDispatches(double account)
{
    m_dispatches.close();
    m_dispatches.setParam(s("p0"), account);
    m_dispatches.open();
    return m_dataModule.connection()
        .scalar(s("SELECT total(bl_total) FROM fbills WHERE bl_type IN (20, 21, 22, 23) "
                  "AND (bl_bill = 0 OR bl_bill IS NULL) AND Deleted = 0 AND bl_acno = :p0"),
                {{s("p0"), account}})
        .toDouble();
}

// Returns only the text, which reads the table a build has filled; the kind alone picks the table.
// Lines that a copy in progress has not written yet would be missing from the export, so fillAll
// comes first.
QString AccountStatement::exportSql(Kind kind) const
{
    if (kind == Kind::Statement)
        return s("SELECT Debit AS \"مدين\", Credit AS \"دائن\", Balance AS \"الرصيد\", "
                 "Dl_note1 AS \"البيان\", Dl_Bill AS \"مستند\", Dl_Date AS \"التاريخ\", "
                 "Dl_Rcrd AS \"رقم القيد\" FROM ") + Platform::quoteName(m_linesTable)
            + s(" ORDER BY SerNo");
    QString sql = s("SELECT Debit AS \"مدين\", Credit AS \"دائن\", Balance AS \"الرصيد\", "
                    "Notes AS \"البيان\", Bill AS \"مستند\", MDate AS \"التاريخ\", "
                    "Rcrd AS \"رقم القيد\"");
    if (kind == Kind::StatementGoods || kind == Kind::LedgerGoods)
        sql += s(", Qnt AS \"الكمية\", Prc AS \"السعر\", Tot AS \"المجموع\"");
    return sql + s(" FROM ") + Platform::quoteName(m_ledgerTable) + s(" ORDER BY SerNo");
}

// Gives each account number once, in rising order. Both ends of the range belong to it, and `from`
// above `to` finds none. The join leaves out accounts missing from Facmast, which buildStatement
// would not find either.
QList<double> AccountStatement::accountsWithLines(double from, double to, bool period,
                                                  const QDate &periodFrom,
                                                  const QDate &periodTo) const
{
    Platform::Params params{{s("fromAcc"), from}, {s("toAcc"), to}};
    QString sql = s("SELECT DISTINCT t.Tr_Num FROM AcTran t INNER JOIN Facmast f "
                    "ON f.MS_NUM = t.Tr_Num WHERE t.Tr_Num BETWEEN :fromAcc AND :toAcc "
                    "AND t.Tr_Deleted = 0");
    if (period) {
        sql += s(" AND t.Tr_Date >= :fromDate AND t.Tr_Date < :afterDate");
        params.set(s("fromDate"), periodFrom);
        params.set(s("afterDate"), periodTo.addDays(1));
    }
    Platform::Statement accounts(m_dataModule.connection(), sql + s(" ORDER BY t.Tr_Num"));
    accounts.bind(params);
    QList<double> numbers;
    while (accounts.next())
        numbers.append(accounts.value(0).toDouble());
    return numbers;
}

} // namespace Reports
