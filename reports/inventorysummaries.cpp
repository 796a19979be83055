/*
 * Runs the stock, sales, subscription, expiry and project summaries and leaves each result open in
 * a dataset of its own. A run turns its filter into WHERE text and bound parameters through
 * Conditions, then opens the query directly (openQuery) or copies it into a scratch table
 * (openScratch). Totals are read from the filled table or the open rows, so they come after the
 * opening. Display formats are set by afterOpen handlers, so a reopened dataset gets them again.
 * inOutExportSql() needs runInOut() first, which gives its dataset the table name.
 */
#include "inventorysummaries.h"

#include "reportscratch.h"

#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The conditions every report shares, each appended with its values bound.
class Conditions
{
public:
    // Keeps a reference to `params`, which must outlive this object. Several Conditions may share
    // one Params while each keeps its own text, so that their conditions can go into different
    // subqueries of one statement.
    explicit Conditions(Platform::Params &params)
        : m_params(params)
    {
    }

    // Every condition starts with AND, so text() must follow an existing condition; statements
    // without one of their own use WHERE 1 = 1.
    void add(const QString &condition) { m_text += s(" AND ") + condition; }

    // `column` within the period (dates stored as text, a time after the date included).
    void period(const SummaryFilter &filter, const char *column)
    {
        if (!filter.hasPeriod())
            return;
        add(s(column) + s(" >= :dtFrom AND ") + s(column) + s(" < :dtAfter"));
        m_params.set(s("dtFrom"), *filter.from);
        // The upper bound is the day after, excluded: a period ending 31 March binds 1 April, so a
        // document stored with a time on 31 March still counts. The parameter names are fixed, so
        // one statement can hold only one period, though it may refer to it in several places.
        m_params.set(s("dtAfter"), filter.to->addDays(1));
    }

    void items(const SummaryFilter &filter, const char *column)
    {
        if (!filter.hasItems())
            return;
        // Both ends are included, so an equal first and last item selects just that one.
        add(s(column) + s(" BETWEEN :item1 AND :item2"));
        m_params.set(s("item1"), *filter.fromItem);
        m_params.set(s("item2"), *filter.toItem);
    }

    // An empty `value` adds nothing, which means no restriction. `name` becomes the bound
    // parameter, so it has to differ from the other parameter names of the same statement.
    template <class T>
    void equals(const std::optional<T> &value, const char *column, const char *name)
    {
        if (!value)
            return;
        add(s(column) + s(" = :") + s(name));
        m_params.set(s(name), *value);
    }

    const QString &text() const { return m_text; }

private:
    Platform::Params &m_params;
    QString m_text;
};

void setFormats(Platform::Dataset &rows, std::initializer_list<const char *> fields,
                const QString &format)
{
    // Fields the dataset lacks are skipped, which lets one list of names serve datasets with
    // different columns.
    for (const char *name : fields)
        if (Platform::Field *field = rows.findField(s(name)))
            field->setDisplayFormat(format);
}

// Opens `rows` on a query with `params`.
void openQuery(Platform::Dataset &rows, const QString &sql, const Platform::Params &params)
{
    rows.close();
    rows.setSql(sql);
    // Cleared first, so that a value bound for an earlier filter does not stay behind when the new
    // statement no longer has that parameter.
    rows.params().clear();
    rows.params().merge(params);
    rows.open();
}

double number(Platform::Dataset &rows, int row, int field)
{
    return rows.valueAt(row, field).toDouble();
}

const char *const QuantityFormat = "###,###,##0.000";

} // namespace

InventorySummaries::InventorySummaries(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_inOut(&dataModule.connection())
    , m_accountItems(&dataModule.connection())
    , m_fuelSales(&dataModule.connection())
    , m_salesPayments(&dataModule.connection())
    , m_lastDocuments(&dataModule.connection())
    , m_subscriptions(&dataModule.connection())
    , m_members(&dataModule.connection())
    , m_expiry(&dataModule.connection())
    , m_negative(&dataModule.connection())
    , m_projectTotals(&dataModule.connection())
    , m_projectDocuments(&dataModule.connection())
{
    m_inOut.setObjectName(s("TInvInOut"));
    m_accountItems.setObjectName(s("QInvAcStatic"));
    m_fuelSales.setObjectName(s("QPetSaleSum"));
    m_salesPayments.setObjectName(s("QSalPurPay"));
    m_lastDocuments.setObjectName(s("QMaxSalPur"));
    m_subscriptions.setObjectName(s("QEshtrakat"));
    m_members.setObjectName(s("QMembers"));
    m_expiry.setObjectName(s("QExpDate"));
    m_negative.setObjectName(s("InvMinusPeriod"));
    m_projectTotals.setObjectName(s("QProjTotals"));
    m_projectDocuments.setObjectName(s("QProjDocs"));
    // Quantities in three decimals; money (the amounts of the in-and-out and account-item
    // summaries among them) the company's way.
    const auto quantities = [this](Platform::Dataset &rows) {
        setFormats(rows, {"WQnt", "WCntr", "SQnt", "SCntr", "BQnt", "MBal", "BBalQnt",
                          "WardQnt", "SadrQnt", "LBalQnt"},
                   s(QuantityFormat));
        setFormats(rows, {"WTot", "STot"}, m_dataModule.localAmountFormat());
    };
    const auto amounts = [this](Platform::Dataset &rows) {
        setFormats(rows, {"BlSum", "SAmnt", "BBal", "LBal", "BlProf", "Pay", "Pay2", "AcBBal",
                          "AcLBal", "NDebit", "NCredit", "NTotal", "VatAm"},
                   m_dataModule.localAmountFormat());
    };
    // The handlers run after each opening, when the fields can be looked up. m_members is in
    // neither list, as its query returns no quantities or amounts.
    for (Platform::Dataset *rows : {&m_inOut, &m_accountItems, &m_fuelSales, &m_expiry,
                                    &m_negative})
        rows->afterOpen = quantities;
    for (Platform::Dataset *rows : {&m_salesPayments, &m_lastDocuments, &m_subscriptions,
                                    &m_projectTotals, &m_projectDocuments})
        rows->afterOpen = amounts;
}

InventorySummaries::~InventorySummaries()
{
    for (Platform::Dataset *rows : {&m_inOut, &m_accountItems, &m_fuelSales, &m_salesPayments,
                                    &m_lastDocuments, &m_subscriptions, &m_members, &m_expiry,
                                    &m_negative, &m_projectTotals, &m_projectDocuments})
        rows->close();
}

// Fills the scratch table `table` (made when missing, emptied first) with `insert` and opens
// `rows` on it in `key` order.
void InventorySummaries::openScratch(Platform::Dataset &rows, const QString &table,
                                     const QString &columns, const QString &insert,
                                     const Platform::Params &params, const QString &key)
{
    Platform::Connection &company = m_dataModule.connection();
    const QString name = Platform::quoteName(table);
    // Closed before its table is emptied, so the dataset is not reading rows while they are
    // replaced.
    rows.close();
    {
        // Creating, emptying and filling share one transaction, so a failing insert does not leave
        // the table emptied without its new rows.
        Platform::TransactionGuard transaction(company);
        company.execute(s("CREATE TEMP TABLE IF NOT EXISTS ") + name + s(" (") + columns
                        + s(")"));
        company.execute(s("DELETE FROM ") + name);
        // `insert` is the column list followed by a SELECT in the same order. An empty one just
        // leaves an empty table, which runNegative() then fills itself.
        if (!insert.isEmpty())
            company.execute(s("INSERT INTO ") + name + s(" ") + insert, params);
        transaction.commit();
    }
    company.schemaChanged();
    rows.setTableName(table);
    rows.setIndexFieldNames(key);
    rows.open();
}

// ---- in and out totals

QString InventorySummaries::inOutSql(const SummaryFilter &filter, Platform::Params &params)
{
    QString in, out;
    // With kind 2 the direction comes from the line's own flag; otherwise it comes from the
    // document type.
    if (filter.kind == 2) {
        in = s("o.Or_Flag = 1");
        out = s("o.Or_Flag = 2");
    } else {
        // Kind 1 takes type 21 in and 20 out, other kinds 3 in and 1 out; transfers add 31 and 30.
        // So kind 0 with transfers reads types 3 and 31 as in, 1 and 30 as out.
        const bool dispatches = filter.kind == 1;
        in = s("b.Bl_type IN (") + s(dispatches ? "21" : "3")
            + s(filter.withTransfers ? ", 31)" : ")");
        out = s("b.Bl_type IN (") + s(dispatches ? "20" : "1")
            + s(filter.withTransfers ? ", 30)" : ")");
    }
    Conditions where(params);
    where.items(filter, "m.M_NUM");
    where.period(filter, "b.Bl_date");
    where.equals(filter.account, "b.Bl_acno", "acno");
    where.equals(filter.store, "o.Or_InvNo", "store");
    where.equals(filter.salesAccount, "m.M_SALEAC", "saleac");
    where.equals(filter.purchasesAccount, "m.M_PUREAC", "pureac");
    const auto sum = [](const QString &condition, const char *value) -> QString {
        // There is no ELSE, so lines of the other direction give NULL and are ignored; an item
        // that only came in gets NULL, not 0, in its out columns. Two lines in of 10 at 2.5 and 4
        // at 3 give a quantity of 14 and an amount of 25 + 12 = 37.
        return s("sum(CASE WHEN ") + condition + s(" THEN ") + s(value) + s(" END)");
    };
    // The columns are matched by position to the insert list in runInOut(), so both must change
    // together. Grouping by item gives the one row per item that the primary key Num3 requires.
    // count() skips NULL, so HAVING drops an item whose lines have neither a quantity nor a price,
    // while a line with a stored 0 keeps it.
    return s("SELECT m.M_NUM, m.M_name, m.M_unit, ") + sum(in, "o.Or_qnt") + s(", ")
        + sum(in, "o.Or_qnt * o.Or_prc11") + s(", ") + sum(in, "o.Or_Cntr") + s(", ")
        + sum(out, "o.Or_qnt") + s(", ") + sum(out, "o.Or_qnt * o.Or_prc11") + s(", ")
        + sum(out, "o.Or_Cntr")
        + s(" FROM Fbills b JOIN Fborder o ON o.Or_BlSerNo = b.Bl_SerNo "
            "JOIN Finmast m ON m.M_NUM = o.Or_InvNum "
            "WHERE b.Deleted = 0 AND m.M_NUM > 0 AND ((")
        + in + s(") OR (") + out + s("))") + where.text()
        + s(" GROUP BY m.M_NUM HAVING count(o.Or_qnt) + count(o.Or_prc11) > 0");
}

InventorySummaries::InOutTotals InventorySummaries::runInOut(const SummaryFilter &filter)
{
    Platform::Params params;
    const QString select = inOutSql(filter, params);
    openScratch(m_inOut, scratchTableName(m_dataModule, s("InvInOut")),
                s("Num3 REAL PRIMARY KEY, Name TEXT(50), Unit TEXT(15), WQnt DOUBLE, "
                  "WTot DOUBLE, WCntr DOUBLE, SQnt DOUBLE, STot DOUBLE, SCntr DOUBLE"),
                s("(Num3, Name, Unit, WQnt, WTot, WCntr, SQnt, STot, SCntr) ") + select, params,
                s("Num3"));
    InOutTotals totals;
    // Summed in SQL over the filled table; total() turns the NULL columns of one-way items, or an
    // empty table, into 0.
    Platform::Statement sums(m_dataModule.connection(),
                             s("SELECT total(WQnt), total(WTot), total(WCntr), total(SQnt), "
                               "total(STot), total(SCntr), count(*) FROM ")
                                 + Platform::quoteName(m_inOut.tableName()));
    if (sums.next())
        totals = {sums.value(0).toDouble(), sums.value(1).toDouble(), sums.value(2).toDouble(),
                  sums.value(3).toDouble(), sums.value(4).toDouble(), sums.value(5).toDouble(),
                  sums.value(6).toInt()};
    return totals;
}

QString InventorySummaries::inOutExportSql() const
{
    // The name comes from the dataset, where openScratch() puts it, so the text is usable only
    // after runInOut().
    return s("SELECT Num3 AS \"رقم الصنف\", Name AS \"اسم الصنف\", Unit AS \"الوحدة\", "
             "WQnt AS \"كمية واردة\", WTot AS \"مجموع وارد\", WCntr AS \"مجموع العدد وارد\", "
             "SQnt AS \"كمية صادرة\", STot AS \"مجموع صادر\", SCntr AS \"مجموع العدد صادر\" FROM ")
        + Platform::quoteName(m_inOut.tableName()) + s(" ORDER BY Num3");
}

// ---- accounts and items, bonus

QString InventorySummaries::accountItemsSql(const SummaryFilter &filter, Platform::Params &params)
{
    Conditions where(params);
    // Bound without a test, because the statement has Or_Flag = :dir whatever the filter holds.
    params.set(s("dir"), filter.direction);
    where.items(filter, "o.Or_InvNum");
    where.period(filter, "b.Bl_date");
    where.equals(filter.account, "b.Bl_acno", "acno");
    if (filter.ignoreTransfers)
        where.add(s("b.Bl_type NOT IN (30, 31)"));
    where.equals(filter.parent, "a.MS_FLW", "parent");
    where.equals(filter.project, "b.Bl_Project", "project");
    // ifnull() is needed because a NULL in either quantity would make the whole sum of the line
    // NULL. SQnt includes the second quantity but STot does not price it: 10 plus 2 at a price of
    // 5 gives SQnt 12, BQnt 2 and STot 50.
    return s("SELECT a.MS_NUM, a.MS_DESC, o.Or_InvNum, m.M_name, m.M_unit, "
             "sum(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0)) AS SQnt, "
             "sum(o.Or_qnt * o.Or_prc11) AS STot, sum(o.Or_qnt2) AS BQnt, "
             "sum(o.Or_Cntr) AS SCntr "
             "FROM Fbills b JOIN Fborder o ON o.Or_BlSerNo = b.Bl_SerNo "
             "JOIN Facmast a ON a.MS_NUM = b.Bl_acno JOIN Finmast m ON m.M_NUM = o.Or_InvNum "
             "WHERE b.Deleted = 0 AND o.Or_Flag = :dir")
        + where.text()
        + s(" GROUP BY a.MS_NUM, o.Or_InvNum ORDER BY a.MS_NUM, o.Or_InvNum");
}

InventorySummaries::LineTotals InventorySummaries::runAccountItems(const SummaryFilter &filter)
{
    // Into a scratch table in one pass: a long result is then neither counted nor read twice.
    Platform::Params params;
    const QString select = accountItemsSql(filter, params);
    // SerNo is not in the insert list, so SQLite numbers the rows as they arrive. Opening by SerNo
    // therefore keeps the account and item order of the SELECT's ORDER BY; without that clause the
    // numbering would carry no order.
    openScratch(m_accountItems, scratchTableName(m_dataModule, s("InvAcStatic")),
                s("SerNo INTEGER PRIMARY KEY, MS_NUM REAL, MS_DESC TEXT(50), Or_InvNum REAL, "
                  "M_name TEXT(50), M_unit TEXT(15), SQnt DOUBLE, STot DOUBLE, BQnt DOUBLE, "
                  "SCntr DOUBLE"),
                s("(MS_NUM, MS_DESC, Or_InvNum, M_name, M_unit, SQnt, STot, BQnt, SCntr) ")
                    + select,
                params, s("SerNo"));
    LineTotals totals;
    Platform::Statement sums(m_dataModule.connection(),
                             s("SELECT total(SQnt), total(STot), total(SCntr), count(*) FROM ")
                                 + Platform::quoteName(m_accountItems.tableName()));
    if (sums.next())
        totals = {sums.value(0).toDouble(), sums.value(1).toDouble(), sums.value(2).toDouble(),
                  sums.value(3).toInt()};
    return totals;
}

// ---- fuel credit sales

InventorySummaries::LineTotals InventorySummaries::runFuelSales(const SummaryFilter &filter)
{
    Platform::Params params;
    // The account filter is on the entry's Be_Next, which is also what the query groups by, not on
    // the account of the bill.
    Conditions where(params);
    where.items(filter, "e.InVNum");
    where.period(filter, "b.Bl_date");
    where.equals(filter.account, "e.Be_Next", "acno");
    // RoundTo is applied to each entry before the sum, not to the sum, so the totals agree with
    // entries rounded one by one. The LEFT JOIN keeps entries whose Be_Next is not in the chart;
    // their account number and name are then NULL.
    openQuery(m_fuelSales,
              s("SELECT a.MS_NUM, a.MS_DESC, m.M_NUM, m.M_name, m.M_unit, "
                "sum(RoundTo(e.Be_Amnt2, 3)) AS SQnt, sum(RoundTo(e.Be_Amnt1, 2)) AS STot "
                "FROM Fbills b JOIN FbExAcNext e ON e.Be_BlSerNo = b.Bl_SerNo "
                "JOIN Finmast m ON m.M_NUM = e.InVNum LEFT JOIN Facmast a ON a.MS_NUM = e.Be_Next "
                "WHERE b.Bl_type = 1 AND b.Bl_Class = 1 AND b.Deleted = 0")
                  + where.text()
                  + s(" GROUP BY e.Be_Next, m.M_NUM ORDER BY a.MS_NUM, m.M_NUM"),
              params);
    LineTotals totals;
    Platform::Dataset &rows = m_fuelSales;
    const int quantity = rows.field(s("SQnt")).index();
    const int amount = rows.field(s("STot")).index();
    totals.rows = rows.recordCount();
    // Added up from the open rows, which avoids running the grouped query a second time; the field
    // indexes are looked up once, before the loop.
    for (int row = 0; row < totals.rows; ++row) {
        totals.quantity += number(rows, row, quantity);
        totals.amount += number(rows, row, amount);
    }
    return totals;
}

// ---- sales and payments, last documents, subscriptions

InventorySummaries::AccountTotals
InventorySummaries::accountTotals(Platform::Dataset &rows, const char *bills, const char *payments,
                                  const char *profit, const char *balance, bool zeroIsDebit,
                                  bool reverseCredit)
{
    // A null column name leaves that total at 0, with -1 marking the column as absent; `balance`
    // is required. Balances of 50 and -20 give debit 50 and credit -20, or credit 20 with
    // `reverseCredit`.
    AccountTotals totals;
    const int billsField = bills ? rows.field(s(bills)).index() : -1;
    const int paymentsField = payments ? rows.field(s(payments)).index() : -1;
    const int profitField = profit ? rows.field(s(profit)).index() : -1;
    const int balanceField = rows.field(s(balance)).index();
    totals.accounts = rows.recordCount();
    for (int row = 0; row < totals.accounts; ++row) {
        if (billsField >= 0)
            totals.bills += number(rows, row, billsField);
        if (paymentsField >= 0)
            totals.payments += number(rows, row, paymentsField);
        if (profitField >= 0)
            totals.profit += number(rows, row, profitField);
        const double final = number(rows, row, balanceField);
        if (final > 0 || (zeroIsDebit && final == 0))
            totals.debit += final;
        else
            totals.credit += reverseCredit ? -final : final;
    }
    return totals;
}

InventorySummaries::AccountTotals
InventorySummaries::runSalesPayments(const SummaryFilter &filter)
{
    Platform::Params params{{s("type"), filter.firstType}, {s("side"), filter.secondType}};
    Conditions bills(params);
    // Bl_date goes without a prefix because this text lands inside the subquery, where Fbills is
    // the only table.
    bills.period(filter, "Bl_date");
    QString payments = s("t.Tr_Num = a.MS_NUM AND t.Tr_Deleted = 0");
    // Uses the parameters that bills.period() has bound above, under the same test, so that they
    // are never named without a value.
    if (filter.hasPeriod())
        payments += s(" AND t.Tr_Date >= :dtFrom AND t.Tr_Date < :dtAfter");
    payments += s(" AND t.Tr_type = :side");
    Conditions accounts(params);
    accounts.equals(filter.parent, "a.MS_FLW", "parent");
    // Documents are grouped per account before the join, and payments are read by subqueries of
    // their own. Joining both sets directly would repeat each payment for every document: with 3
    // documents and 2 payments of 100, the payments would come to 600 instead of 200. An account
    // with no matching document has no row in `d` and is not listed, even if it has payments.
    const QString select =
        s("SELECT a.MS_NUM, a.MS_DESC, d.BlSum, d.MxDate, "
          "(SELECT sum(t.Tr_Amnt1) FROM AcTran t WHERE ") + payments + s("), "
          "(SELECT max(t.Tr_Date) FROM AcTran t WHERE ") + payments + s("), "
          "a.MS_BBAL, a.MS_LBAL, d.BlProf "
          "FROM (SELECT Bl_acno, sum(Bl_pay2) AS BlSum, max(Bl_date) AS MxDate, "
          "sum(Bl_offer) AS BlProf FROM Fbills WHERE Bl_type = :type AND Deleted = 0")
        + bills.text()
        + s(" GROUP BY Bl_acno) d JOIN Facmast a ON a.MS_NUM = d.Bl_acno WHERE 1 = 1")
        + accounts.text();
    openScratch(m_salesPayments, scratchTableName(m_dataModule, s("SalPurPay")),
                s("AcNum REAL PRIMARY KEY, AcDesc TEXT(50), BlSum DOUBLE, MxDate DATETIME, "
                  "SAmnt DOUBLE, MxDlDate DATETIME, BBal DOUBLE, LBal DOUBLE, BlProf DOUBLE"),
                s("(AcNum, AcDesc, BlSum, MxDate, SAmnt, MxDlDate, BBal, LBal, BlProf) ") + select,
                params, s("AcNum"));
    // The credit total keeps its negative sign here, unlike in runLastDocuments().
    return accountTotals(m_salesPayments, "BlSum", "SAmnt", "BlProf", "LBal", false, false);
}

InventorySummaries::AccountTotals
InventorySummaries::runLastDocuments(const SummaryFilter &filter)
{
    Platform::Params params{{s("type"), filter.firstType}, {s("type2"), filter.secondType}};
    Conditions accounts(params);
    accounts.equals(filter.parent, "a.MS_FLW", "parent");
    // The period chooses which accounts are listed, not which documents are shown. With a period
    // of March, an account with documents of the first type in March and May is listed, and shows
    // the one of May. The second type plays no part in this choice.
    if (filter.hasPeriod()) {
        Conditions period(params);
        period.period(filter, "Bl_date");
        accounts.add(s("a.MS_NUM IN (SELECT Bl_acno FROM Fbills WHERE Bl_type = :type "
                       "AND Deleted = 0") + period.text() + s(")"));
    }
    // The latest date wins and, on the same date, the higher Bl_num. LIMIT 1 makes the subquery a
    // single serial number, so the date and the amount joined on it come from the same document.
    const auto last = [](const char *type) -> QString {
        return s("(SELECT Bl_SerNo FROM Fbills WHERE Bl_acno = a.MS_NUM AND Bl_type = :")
            + s(type) + s(" AND Deleted = 0 ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1)");
    };
    // The LEFT JOINs keep an account that lacks a document of either type, with NULL in its date
    // and amount. Without a period this lists every account the parent filter allows, documents or
    // not.
    const QString select =
        s("SELECT a.MS_NUM, a.MS_DESC, l1.Bl_date, l1.Bl_pay2, l2.Bl_date, l2.Bl_pay2, "
          "a.MS_BBAL, a.MS_LBAL FROM Facmast a "
          "LEFT JOIN Fbills l1 ON l1.Bl_SerNo = ") + last("type")
        + s(" LEFT JOIN Fbills l2 ON l2.Bl_SerNo = ") + last("type2") + s(" WHERE 1 = 1")
        + accounts.text();
    openScratch(m_lastDocuments, scratchTableName(m_dataModule, s("MaxSalPur")),
                s("AcNum REAL PRIMARY KEY, AcDesc TEXT(50), maxdate DATETIME, Pay DOUBLE, "
                  "maxdate2 DATETIME, Pay2 DOUBLE, AcBBal DOUBLE, AcLBal DOUBLE"),
                s("(AcNum, AcDesc, maxdate, Pay, maxdate2, Pay2, AcBBal, AcLBal) ") + select,
                params, s("AcNum"));
    return accountTotals(m_lastDocuments, "Pay", "Pay2", nullptr, "AcLBal", true, true);
}

InventorySummaries::AccountTotals
InventorySummaries::runSubscriptions(const SummaryFilter &filter)
{
    Platform::Params params;
    // The period is tested on Bl_EstDate and only decides which accounts appear; the latest dates
    // in `d` are taken over all their type 1 documents. Without a period, every account with such
    // a document qualifies.
    Conditions due(params);
    due.period(filter, "Bl_EstDate");
    Conditions accounts(params);
    accounts.equals(filter.parent, "a.MS_FLW", "parent");
    // Carries no period either, so the last date and the sum cover all the account's entries of
    // type 2 that are not deleted.
    const QString credit = s("t.Tr_Num = a.MS_NUM AND t.Tr_Deleted = 0 AND t.Tr_type = 2");
    const QString select =
        s("SELECT a.MS_NUM, a.MS_DESC, a.MS_LBAL, d.MxBDate, d.MxEstDate, "
          "(SELECT max(t.Tr_Date) FROM AcTran t WHERE ") + credit + s("), "
          "(SELECT sum(t.Tr_Amnt1) FROM AcTran t WHERE ") + credit + s("), a.MS_MOBILE "
          "FROM (SELECT Bl_acno, max(Bl_date) AS MxBDate, max(Bl_EstDate) AS MxEstDate "
          "FROM Fbills WHERE Bl_type = 1 AND Deleted = 0 GROUP BY Bl_acno) d "
          "JOIN Facmast a ON a.MS_NUM = d.Bl_acno "
          "WHERE d.Bl_acno IN (SELECT Bl_acno FROM Fbills WHERE Bl_type = 1 AND Deleted = 0")
        + due.text() + s(")") + accounts.text();
    openScratch(m_subscriptions, scratchTableName(m_dataModule, s("Eshtrakat")),
                s("AcNum REAL PRIMARY KEY, AcDesc TEXT(50), LBal DOUBLE, MxBDate DATETIME, "
                  "MxEstDate DATETIME, MxDlDate DATETIME, SAmnt DOUBLE, MS_MOBILE TEXT(20)"),
                s("(AcNum, AcDesc, LBal, MxBDate, MxEstDate, MxDlDate, SAmnt, MS_MOBILE) ")
                    + select,
                params, s("AcNum"));
    return accountTotals(m_subscriptions, nullptr, "SAmnt", nullptr, "LBal", false, false);
}

// ---- members, expiry dates

void InventorySummaries::runMembers(const SummaryFilter &filter)
{
    // Returns before touching the dataset, so a call without a period leaves the earlier result as
    // it was.
    if (!filter.hasPeriod())
        return;
    // Month and day as one "MMDD" text (from the stored "yyyy-MM-dd"), so that a span reads
    // as one range of the year.
    const QString low = filter.from->toString(s("MMdd"));
    const QString high = filter.to->toString(s("MMdd"));
    QString where;
    for (const char *column : {"MBirDate", "MLoveDate", "MMarBrDate"}) {
        // Positions 6 and 9 are the month and the day of the stored text: "1990-03-15" gives
        // "0315". A NULL date gives NULL and matches no span.
        const QString day = s("substr(") + s(column) + s(", 6, 2) || substr(") + s(column)
            + s(", 9, 2)");
        // The year is not compared, so a span over the new year has its low end above its high
        // end. From 20 December to 10 January gives "1220" and "0110": BETWEEN would match
        // nothing, while the OR form accepts "1225" and "0105".
        const QString inSpan = low <= high
            ? QString(day + s(" BETWEEN :low AND :high"))
            : QString(s("(") + day + s(" >= :low OR ") + day + s(" <= :high)"));
        where += (where.isEmpty() ? s("") : s(" OR ")) + inSpan;
    }
    // The same two parameters serve all three date columns. One matching date is enough, and an
    // account with several still appears once.
    openQuery(m_members,
              s("SELECT MS_NUM, MS_DESC, MS_TEL, MS_MOBILE, MBirDate, MLoveDate, MMarBrDate "
                "FROM Facmast WHERE ") + where + s(" ORDER BY MS_NUM"),
              {{s("low"), low}, {s("high"), high}});
}

void InventorySummaries::runExpiry(const SummaryFilter &filter)
{
    Platform::Params params;
    Conditions where(params);
    where.period(filter, "e.ExpDate");
    where.items(filter, "m.M_NUM");
    // One row for each expiry record with a balance left, so an item appears as often as it has
    // such dates, earliest first.
    openQuery(m_expiry,
              s("SELECT m.M_NUM, m.M_name, m.M_unit, e.ExpDate, e.BBalQnt, e.WardQnt, "
                "e.SadrQnt, e.LBalQnt FROM Finmast m JOIN INVExpDate e ON e.INV_NUM = m.M_NUM "
                "WHERE e.LBalQnt > 0") + where.text() + s(" ORDER BY m.M_NUM, e.ExpDate"),
              params);
}

// ---- negative balances

QString InventorySummaries::negativeLinesSql()
{
    // The order is part of the calculation, since runNegative() keeps a running balance. Items
    // must come together, as the balance restarts when the number changes. On equal dates flag 1,
    // which adds, comes before flag 2, which subtracts, whatever their times: with nothing in
    // stock, 5 out and 5 in on the same date never go below zero.
    return s("SELECT m.M_NUM, m.M_name, m.M_BBAL, b.Bl_date, "
             "ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0), o.Or_Flag "
             "FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
             "JOIN Finmast m ON m.M_NUM = o.Or_InvNum "
             "WHERE o.Or_Flag IN (1, 2) AND b.Deleted = 0 "
             "ORDER BY m.M_NUM, b.Bl_date, o.Or_Flag, b.Bl_Time, b.Bl_SerNo, o.Or_SerNo");
}

int InventorySummaries::runNegative()
{
    Platform::Connection &company = m_dataModule.connection();
    const QString table = scratchTableName(m_dataModule, s("InvMinus"));
    // Called with no insert, only to create or empty the table and set up the dataset; the rows
    // are written below.
    openScratch(m_negative, table,
                s("SerNo INTEGER PRIMARY KEY, MNum DOUBLE, MDate DATETIME, MName TEXT(50), "
                  "MBal DOUBLE"),
                QString(), {}, s("SerNo"));
    // openScratch() leaves the dataset open, and it must not be reading the table while the loop
    // fills it.
    m_negative.close();
    int rows = 0;
    {
        Platform::TransactionGuard transaction(company);
        const QString insert = s("INSERT INTO ") + Platform::quoteName(table)
            + s(" (MNum, MDate, MName, MBal) VALUES (:n, :d, :name, :bal)");
        Platform::Statement lines(company, negativeLinesSql());
        // Starts invalid, so the first line already counts as a new item and loads its opening
        // balance.
        QVariant item;
        double balance = 0;
        while (lines.next()) {
            const QVariant number = lines.value(0);
            if (number != item) {
                item = number;
                // The balance restarts from the item's own opening balance, with a NULL read as 0,
                // so nothing carries over from the item before.
                balance = lines.value(2).toDouble();
            }
            const double quantity = lines.value(4).toDouble();
            balance += lines.value(5).toInt() == 1 ? quantity : -quantity;
            // Every line that leaves the balance below zero gets a row, not just the one that
            // crossed it. From an opening 5, 8 out gives -3 and a row, 2 in gives -1 and a second
            // row, 4 in gives 3 and none.
            if (balance < 0) {
                company.execute(insert, {{s("n"), number}, {s("d"), lines.value(3)},
                                         {s("name"), lines.value(1)}, {s("bal"), balance}});
                ++rows;
            }
        }
        transaction.commit();
    }
    // Opened after the commit, so the dataset reads the finished list.
    m_negative.open();
    return rows;
}

// ---- project documents

void InventorySummaries::runProjectTotals(const SummaryFilter &filter)
{
    Platform::Params params;
    Conditions where(params);
    where.equals(filter.project, "b.Bl_Project", "project");
    where.period(filter, "b.Bl_date");
    // Types 1 and 3 put their net in NCredit, the others in NDebit: a net of 500 for type 1 gives
    // 0 and 500, for type 2 it gives 500 and 0. NTotal adds both kinds without a sign. The inner
    // join to Projects leaves out documents without a known project even when no project is
    // chosen.
    openQuery(m_projectTotals,
              s("SELECT b.Bl_type, c.\"Desc\" AS BName, "
                "CASE WHEN b.Bl_type IN (1, 3) THEN 0 ELSE total(b.Bl_ntotal2) END AS NDebit, "
                "CASE WHEN b.Bl_type IN (1, 3) THEN total(b.Bl_ntotal2) ELSE 0 END AS NCredit, "
                "total(b.Bl_ntotal2) AS NTotal, total(b.Bl_vatam2) AS VatAm, "
                "total(b.Bl_pay2) AS Pay "
                "FROM Fbills b JOIN Projects p ON p.Num = b.Bl_Project "
                "JOIN Counters c ON c.Counter_No = b.Bl_type "
                "WHERE b.Bl_type IN (1, 2, 3, 4, 11, 13, 50) AND b.Deleted = 0")
                  + where.text() + s(" GROUP BY b.Bl_type, c.\"Desc\" ORDER BY b.Bl_type"),
              params);
}

InventorySummaries::LineTotals InventorySummaries::runProjectDocuments(const SummaryFilter &filter)
{
    Platform::Params params;
    Conditions where(params);
    where.equals(filter.project, "b.Bl_Project", "project");
    where.period(filter, "b.Bl_date");
    // Selects the same types and joins as runProjectTotals(), so for one filter the documents add
    // up to its rows. Facmast is joined with LEFT JOIN, so a document whose account is not in the
    // chart is still listed, without a name.
    openQuery(m_projectDocuments,
              s("SELECT b.Bl_SerNo, b.Bl_type, c.\"Desc\" AS BName, b.Bl_num, b.Bl_date, "
                "b.Bl_acno, a.MS_DESC, b.Bl_ntotal2 AS NTotal, b.Bl_vatam2 AS VatAm, "
                "b.Bl_pay2 AS Pay, p.Name AS PrjName "
                "FROM Fbills b JOIN Projects p ON p.Num = b.Bl_Project "
                "JOIN Counters c ON c.Counter_No = b.Bl_type "
                "LEFT JOIN Facmast a ON a.MS_NUM = b.Bl_acno "
                "WHERE b.Bl_type IN (1, 2, 3, 4, 11, 13, 50) AND b.Deleted = 0")
                  + where.text() + s(" ORDER BY b.Bl_date, b.Bl_type, b.Bl_num, b.Bl_SerNo"),
              params);
    LineTotals totals;
    Platform::Dataset &rows = m_projectDocuments;
    const int net = rows.field(s("NTotal")).index();
    const int vat = rows.field(s("VatAm")).index();
    const int pay = rows.field(s("Pay")).index();
    totals.rows = rows.recordCount();
    for (int row = 0; row < totals.rows; ++row) {
        // LineTotals is reused with other meanings here: `quantity` holds the net total, `count`
        // the VAT and `amount` the paid total. A caller must read them that way.
        totals.quantity += number(rows, row, net);
        totals.count += number(rows, row, vat);
        totals.amount += number(rows, row, pay);
    }
    return totals;
}

} // namespace Reports
