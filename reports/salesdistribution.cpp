/*
 * Spreads a period's sales, or a quantity, over customer accounts in one of four ways and leaves
 * the result in a temporary table. run() resets the shared state and calls one mode function,
 * which rebuilds the table in a transaction, fills it and opens m_rows on it. The store and export
 * methods read that same table later and choose their columns by m_mode, so they depend on a run
 * that finished. The group and period filters travel as values paired with a switch, which keeps
 * the SQL text the same whether they are set or not.
 */
#include "salesdistribution.h"

#include "reportscratch.h"

#include "core/docrights.h"
#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QHash>

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The right to edit accounts, which storing into Facmast needs.
constexpr int AccountsRights = 240;

// A switch of 9 lifts the filter and 0 applies it. Group 12 sends pflw = 12 and pflw9 = 0, so only
// accounts with MS_FLW 12 pass; no group sends pflw9 = 9 and every account passes.
const char *const GroupFilter = " AND ((Facmast.MS_FLW = :pflw) OR (:pflw9 = 9))";
// The upper bound is the day after the last date and is exclusive, so a bill stamped 18:00 on the
// last day still counts. A plain <= on the date would lose it.
const char *const PeriodFilter =
    " AND ((Fbills.Bl_date >= :pdt1 AND Fbills.Bl_date < date(:pdt2, '+1 day')) OR (:pdt9 = 9))";

// Binds every name that GroupFilter and PeriodFilter use; a new placeholder in either text needs
// its value here, since all four modes start from this set.
Platform::Params common(const SalesDistribution::Options &options)
{
    Platform::Params params;
    params.set(s("type"), options.docType);
    params.set(s("pflw"), options.group.value_or(0));
    params.set(s("pflw9"), options.group ? 0 : 9);
    params.set(s("pdt1"), options.period ? Platform::SqlValue::dateText(options.period->first)
                                         : QString());
    params.set(s("pdt2"), options.period ? Platform::SqlValue::dateText(options.period->second)
                                         : QString());
    params.set(s("pdt9"), options.period ? 0 : 9);
    return params;
}

double whole(double value)
{
    return Platform::roundTo(value, 0);
}

} // namespace

// The data module is held by reference and the dataset works on its connection, so the module must
// outlive this object. The afterOpen hook captures this, which is one more reason the class cannot
// be copied.
SalesDistribution::SalesDistribution(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_table(scratchTableName(dataModule, s("SalesDbt")))
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("QSalesDbt"));
    m_rows.afterOpen = [this](Platform::Dataset &rows) {
        m_dataModule.showMoney(rows, {s("SalesAm"), s("LBal"), s("Ms_LBal"), s("MS_LBAL")});
        // Each mode builds different columns, so a name that the current table lacks is skipped.
        for (const char *name : {"Ms_SalesPC", "Qnt", "QntW", "PCent"})
            if (Platform::Field *field = rows.findField(s(name)))
                field->setDisplayFormat(s("###,###,##0.00"));
    };
}

SalesDistribution::~SalesDistribution()
{
    // Only the dataset is closed. The temporary table stays on the connection until the next
    // rebuild() with the same name drops it or the connection ends.
    m_rows.close();
}

// Replaces the table, because each mode needs its own columns. The dataset is closed first since
// SQLite will not drop a table that a statement is still reading. The temp. prefix keeps the drop
// away from a permanent table of the same name, and the quoting is needed because a user code may
// hold spaces or other special characters. Callers open their transaction before this call so that
// the rebuild and the fill belong together.
void SalesDistribution::rebuild(const QString &columns)
{
    Platform::Connection &company = m_dataModule.connection();
    m_rows.close();
    company.execute(s("DROP TABLE IF EXISTS temp.") + Platform::quoteName(m_table));
    company.execute(s("CREATE TEMP TABLE ") + Platform::quoteName(m_table) + s(" (") + columns
                    + s(")"));
    // The same name may have had other columns a moment ago, under the previous mode, so the
    // connection is told that the schema changed.
    company.schemaChanged();
}

// The order must name a column of the table just built: MS_NUM in modes 0 to 2, Bl_AcNo in mode 3.
void SalesDistribution::openRows(const QString &order)
{
    m_rows.setTableName(m_table);
    m_rows.setIndexFieldNames(order);
    m_rows.open();
    m_rows.first();
}

void SalesDistribution::run(int mode, const Options &options)
{
    m_totals = {};
    m_itemNames.clear();
    // The mode stays -1 until the mode function returns. A run that throws, or an unknown mode,
    // therefore leaves storeShares() and storeQuantities() with nothing to do instead of storing
    // rows from an earlier run.
    m_mode = -1;
    switch (mode) {
    case 0: runAmounts(options); break;
    case 1: runCarriedShares(options); break;
    case 2: runReportItems(options); break;
    case 3: runWeights(options); break;
    default: return;
    }
    m_mode = mode;
}

// The total is read first because each row's share divides by it. It covers all accounts with
// matching bills, while the rows are limited to the group, so the listed shares can add up to less
// than 100. With a total of 1000, an account that bought 250 gets LBal 25, and a quantity of 40
// gives it a Qnt of 10.
void SalesDistribution::runAmounts(const Options &options)
{
    Platform::Connection &company = m_dataModule.connection();
    Platform::Params params = common(options);
    params.set(s("item"), options.item.value_or(0));
    // The period's total and each account's sales: amounts, or one item's quantities.
    const QString sales = options.item
        ? s("SELECT Fbills.Bl_acno AS acno, sum(Fborder.Or_qnt) AS am FROM Fbills"
            " INNER JOIN Fborder ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo"
            " WHERE Fbills.Bl_type = :type AND Fborder.Or_InvNum = :item")
            + s(PeriodFilter)
        : s("SELECT Fbills.Bl_acno AS acno, sum(Fbills.Bl_ntotal2) AS am FROM Fbills"
            " WHERE Fbills.Bl_type = :type")
            + s(PeriodFilter);
    // SQLite's total() gives 0 instead of null when no bill matches, so periodTotal is always a
    // usable number.
    m_totals.periodTotal =
        company.scalar(s("SELECT total(am) FROM (") + sales + s(" GROUP BY Fbills.Bl_acno)"),
                       params)
            .toDouble();
    params.set(s("total"), m_totals.periodTotal);
    // Separates no quantity from a quantity of 0: without one the Qnt column stays null, with 0 it
    // is worked out as 0.
    params.set(s("hasq"), options.quantity ? 1 : 0);
    params.set(s("q"), double(options.quantity.value_or(0)));
    Platform::TransactionGuard transaction(company);
    rebuild(s("MS_NUM REAL, MS_DESC TEXT, MS_MOBILE TEXT, MS_TEL TEXT, SalesAm DOUBLE, "
              "LBal DOUBLE, Qnt DOUBLE"));
    // The left join keeps accounts that bought nothing in the period. Their sales and share are 0,
    // and the test on :total prevents a division by zero.
    company.execute(
        s("INSERT INTO ") + Platform::quoteName(m_table)
            + s(" SELECT MS_NUM, MS_DESC, MS_MOBILE, MS_TEL, SalesAm, LBal,"
                " CASE WHEN :hasq = 1 THEN RoundTo(:q / 100.0 * LBal, 0) END FROM"
                " (SELECT Facmast.MS_NUM, Facmast.MS_DESC, Facmast.MS_MOBILE, Facmast.MS_TEL,"
                " ifnull(S.am, 0) AS SalesAm,"
                " CASE WHEN ifnull(S.am, 0) > 0 AND :total > 0 THEN S.am / :total * 100"
                " ELSE 0 END AS LBal"
                " FROM Facmast LEFT JOIN (")
            + sales + s(" GROUP BY Fbills.Bl_acno) S ON S.acno = Facmast.MS_NUM"
                        " WHERE 1") + s(GroupFilter) + s(")"),
        params);
    transaction.commit();
    // Summed from the finished table, so these two figures match the listed rows, whereas
    // periodTotal also counts accounts outside the group.
    Platform::Statement sums(company, s("SELECT total(SalesAm), total(LBal) FROM ")
                                          + Platform::quoteName(m_table));
    if (sums.next()) {
        m_totals.sales = sums.value(0).toDouble();
        m_totals.percent = sums.value(1).toDouble();
    }
    openRows(s("MS_NUM"));
}

// Refuses bad options before the old table is touched, collects the raw gas and each account's
// kilos, and only then builds the table row by row. Every amount in cylinders comes from dividing
// kilos by cylinderWeight.
void SalesDistribution::runCarriedShares(const Options &options)
{
    // The carried-share choice counts only together with a quantity. Without one the run takes the
    // plain path and asks for neither a raw gas item nor a period.
    const bool byShare = options.byCarriedShare && options.quantity;
    if (byShare && !options.rawGasItem)
        throw Platform::RuleError(s("يجب ادخال رقم الغاز الخام"));
    if (byShare && !options.period)
        throw Platform::RuleError(s("يجب تحديد الفترة للتوزيع حسب النسبة المرحلة والكمية"));
    // The weight is a divisor further down. Testing for "not greater than 0" also refuses NaN,
    // which a test for <= 0 would let through.
    if (!(options.cylinderWeight > 0))
        throw Platform::RuleError(s("يجب أن يكون وزن الجرة أكبر من صفر"));
    Platform::Connection &company = m_dataModule.connection();
    const Platform::Params params = common(options);

    // The raw gas bought in the period (purchase dispatches), in kilos and in cylinders.
    double rawGas = 0;
    if (options.rawGasItem && options.period) {
        Platform::Params gas = params;
        gas.set(s("gas"), *options.rawGasItem);
        rawGas = company
                     .scalar(s("SELECT total(Fborder.Or_qnt) FROM Fbills INNER JOIN Fborder"
                               " ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo"
                               " WHERE Fborder.Or_InvNum = :gas AND Fbills.Bl_type = 21")
                                 + s(PeriodFilter),
                             gas)
                     .toDouble();
        m_totals.periodTotal = rawGas;
        // 1000 kilos at 12.5 a cylinder give 80. The value stays unset when there is no raw gas
        // item or no period, and counts as 0 in the received quantity below.
        m_totals.cylinders = qint64(whole(rawGas / options.cylinderWeight));
    }
    // The kilos each account bought in the period: the sold items' formula-1 shares.
    QHash<double, double> kilos;
    if (options.period) {
        // Ten pieces of an item whose MK_SHARE is 12.5 add 125 kilos. An item without a MK_TYPE 1
        // line drops out of the inner join and adds nothing.
        Platform::Statement rows(company,
                                 s("SELECT Fbills.Bl_acno, total(Fborder.Or_qnt * MakerDetail.MK_SHARE)"
                                   " FROM Fbills INNER JOIN Fborder"
                                   " ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo"
                                   " INNER JOIN MakerDetail ON MakerDetail.MK_SANF = Fborder.Or_InvNum"
                                   " AND MakerDetail.MK_TYPE = 1"
                                   " WHERE Fbills.Bl_type = :type")
                                     + s(PeriodFilter) + s(" GROUP BY Fbills.Bl_acno"));
        rows.bind(params);
        while (rows.next())
            kilos.insert(rows.value(0).toDouble(), rows.value(1).toDouble());
    }

    Platform::TransactionGuard transaction(company);
    rebuild(s("MS_NUM REAL, MS_DESC TEXT, MS_TEL TEXT, MS_MOBILE TEXT, Ms_SalesPC DOUBLE, "
              "Ms_Qnt DOUBLE, MS_LBAL DOUBLE, Bl_acno REAL, SalesAm DOUBLE, Qnt DOUBLE, "
              "JarSales DOUBLE, SalesPc DOUBLE, SalesAm2 DOUBLE, SalesPc2 DOUBLE, "
              "InQntPc DOUBLE, InQnt DOUBLE, Jars DOUBLE"));
    // The inner query has no period filter, so an account that bought an item with a weight at any
    // time is listed, even if it bought nothing in the chosen period.
    Platform::Statement accounts(
        company, s("SELECT Facmast.MS_NUM, Facmast.MS_DESC, Facmast.MS_TEL, Facmast.MS_MOBILE,"
                   " Facmast.Ms_SalesPC, Facmast.Ms_Qnt, Facmast.MS_LBAL FROM Facmast"
                   " WHERE Facmast.MS_NUM IN (SELECT Fbills.Bl_acno FROM Fbills"
                   " INNER JOIN Fborder ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo"
                   " INNER JOIN Finmast ON Finmast.M_NUM = Fborder.Or_InvNum"
                   " WHERE Finmast.M_Weight > 0 AND Fbills.Bl_type = :type)")
                     + s(GroupFilter) + s(" ORDER BY Facmast.MS_NUM"));
    Platform::Params listed = params;
    accounts.bind(listed);
    const QString insert = s("INSERT INTO ") + Platform::quoteName(m_table)
        + s(" (MS_NUM, MS_DESC, MS_TEL, MS_MOBILE, Ms_SalesPC, Ms_Qnt, MS_LBAL, Bl_acno, SalesAm,"
            " Qnt, JarSales, SalesPc, InQntPc, InQnt) VALUES (:n, :d, :t, :m, :pc, :mq, :lb, :n,"
            " :sa, :q, :jar, :spc, :inpc, :inq)");
    const double quantity = double(options.quantity.value_or(0));
    // Raw gas in cylinders plus the entered quantity, for example 80 + 20 = 100; only the byShare
    // branch uses it.
    const double received = double(m_totals.cylinders.value_or(0)) + quantity;
    while (accounts.next()) {
        const double number = accounts.value(0).toDouble();
        const double share = accounts.value(4).toDouble();
        // These stay null for a figure that was not worked out. With no period both are null; with
        // a period but no purchases, sold is 0 and jars is still null.
        QVariant sold, jars;
        double jarCount = 0;
        if (options.period) {
            const double bought = kilos.value(number, 0);
            sold = bought;
            if (bought > 0) {
                jarCount = whole(bought / options.cylinderWeight);
                jars = jarCount;
            }
        }
        double byPercent = 0, net = 0, balance = 0;
        QVariant receivedShare;
        // With a share of 25 and a quantity of 20, byPercent is 5. If the account bought 10
        // cylinders, net is -10 and balance is -5.
        if (options.quantity) {
            byPercent = whole(share * quantity / 100);
            net = whole(0 - jarCount);
            balance = byPercent + net;
        }
        // Replaces net but leaves byPercent and balance as computed above. With 100 received, a
        // share of 25 and 10 cylinders bought, receivedShare is 25 and net is 15.
        if (byShare) {
            receivedShare = whole(received / 100 * share);
            net = whole(received / 100 * share - jarCount);
        }
        // Accounts that took more than their share have a negative net; they are left out so that
        // they do not hide what is due to the others.
        if (net > 0)
            m_totals.netQuantity += net;
        // The column names differ from the variables: SalesAm takes byPercent, SalesPc takes
        // balance, InQntPc takes receivedShare and InQnt takes net. storeQuantities() and
        // exportSql() depend on this pairing. The value n fills both MS_NUM and Bl_acno.
        company.execute(insert, {{s("n"), number}, {s("d"), accounts.value(1)},
                                 {s("t"), accounts.value(2)}, {s("m"), accounts.value(3)},
                                 {s("pc"), accounts.value(4)}, {s("mq"), accounts.value(5)},
                                 {s("lb"), accounts.value(6)}, {s("sa"), byPercent},
                                 {s("q"), sold}, {s("jar"), jars}, {s("spc"), balance},
                                 {s("inpc"), receivedShare}, {s("inq"), net}});
    }
    transaction.commit();
    openRows(s("MS_NUM"));
}

// Reads TabtInvnt afresh and does not depend on run(), whereas itemNames() holds what the last
// mode 2 run found.
QList<double> SalesDistribution::reportItems() const
{
    QList<double> items;
    Platform::Statement rows(m_dataModule.connection(),
                             s("SELECT InNum FROM TabtInvnt WHERE InNum > 0 ORDER BY No"));
    while (rows.next())
        items.append(rows.value(0).toDouble());
    return items;
}

void SalesDistribution::runReportItems(const Options &options)
{
    Platform::Connection &company = m_dataModule.connection();
    Platform::Params params = common(options);
    // The report items by their place No 1 to 5; a place without an item keeps its column at 0.
    QHash<int, double> byPlace;
    {
        // The inner block ends this statement before the transaction starts. An item missing from
        // Finmast still adds an empty name, so the later names keep their order.
        Platform::Statement rows(company, s("SELECT TabtInvnt.No, TabtInvnt.InNum,"
                                            " Finmast.M_name FROM TabtInvnt LEFT JOIN Finmast"
                                            " ON Finmast.M_NUM = TabtInvnt.InNum"
                                            " WHERE TabtInvnt.InNum > 0 ORDER BY TabtInvnt.No"));
        while (rows.next()) {
            byPlace.insert(rows.value(0).toInt(), rows.value(1).toDouble());
            // The names are packed without gaps: with items at places 1 and 3 only, the second
            // name belongs to the column Item3.
            m_itemNames.append(rows.value(2).toString());
        }
    }
    QString pivot;
    for (int place = 1; place <= 5; ++place) {
        // An empty place binds null. A comparison with null is not true in SQL, so no line matches
        // and total() returns 0 for that column.
        params.set(s("i%1").arg(place), byPlace.contains(place) ? QVariant(byPlace[place])
                                                                : QVariant());
        // Each line is rounded before it is added: two lines of 1.4 count as 1 + 1 = 2, not 3.
        pivot += s(", total(CASE WHEN Fborder.Or_InvNum = :i%1 THEN RoundTo(Fborder.Or_qnt, 0)"
                   " END)").arg(place);
    }
    Platform::TransactionGuard transaction(company);
    rebuild(s("MS_NUM REAL, MS_DESC TEXT, MS_Mobile TEXT, MS_Adrs TEXT, Item1 DOUBLE, "
              "Item2 DOUBLE, Item3 DOUBLE, Item4 DOUBLE, Item5 DOUBLE"));
    // The inner joins and the item list leave out accounts that bought none of the report items in
    // the period.
    company.execute(s("INSERT INTO ") + Platform::quoteName(m_table)
                        + s(" SELECT Facmast.MS_NUM, Facmast.MS_DESC, Facmast.MS_Mobile,"
                            " Facmast.MS_Adrs")
                        + pivot
                        + s(" FROM (Facmast INNER JOIN Fbills ON Facmast.MS_NUM = Fbills.Bl_acno)"
                            " INNER JOIN Fborder ON Fbills.Bl_SerNo = Fborder.Or_BlSerNo"
                            " WHERE Fbills.Bl_type = :type AND Fborder.Or_InvNum IN"
                            " (SELECT TabtInvnt.InNum FROM TabtInvnt WHERE InNum > 0)")
                        + s(GroupFilter) + s(PeriodFilter)
                        + s(" GROUP BY Facmast.MS_NUM, Facmast.MS_DESC, Facmast.MS_Mobile,"
                            " Facmast.MS_Adrs ORDER BY Facmast.MS_NUM"),
                    params);
    transaction.commit();
    openRows(s("MS_NUM"));
}

void SalesDistribution::runWeights(const Options &options)
{
    Platform::Connection &company = m_dataModule.connection();
    Platform::Params params = common(options);
    // The total and the rows share this text, group filter included. Unlike mode 0, the total
    // therefore covers just the listed accounts and their shares add up to about 100.
    const QString from =
        s(" FROM ((Fbills INNER JOIN Fborder ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo)"
          " INNER JOIN Finmast ON Finmast.M_NUM = Fborder.Or_InvNum)"
          " INNER JOIN Facmast ON Facmast.MS_NUM = Fbills.Bl_acno"
          " WHERE Finmast.M_Weight > 0 AND Fbills.Bl_type = :type")
        + s(GroupFilter) + s(PeriodFilter);
    m_totals.periodTotal =
        company.scalar(s("SELECT total(Fborder.Or_qnt * Finmast.M_Weight)") + from, params)
            .toDouble();
    params.set(s("total"), m_totals.periodTotal);
    Platform::TransactionGuard transaction(company);
    rebuild(s("Bl_AcNo REAL, MS_DESC TEXT, QntW DOUBLE, PCent DOUBLE"));
    // An account with 300 of a total of 1200 gets 25. Rounding to 5 decimals means the sum may
    // miss 100 slightly: three equal accounts get 33.33333 each, 99.99999 together.
    company.execute(s("INSERT INTO ") + Platform::quoteName(m_table)
                        + s(" SELECT Bl_AcNo, MS_DESC, QntW, CASE WHEN QntW > 0 AND :total > 0"
                            " THEN RoundTo(QntW / :total * 100, 5) ELSE 0 END FROM"
                            " (SELECT Fbills.Bl_acno AS Bl_AcNo, Facmast.MS_DESC AS MS_DESC,"
                            " total(Fborder.Or_qnt * Finmast.M_Weight) AS QntW")
                        + from + s(" GROUP BY Fbills.Bl_acno, Facmast.MS_DESC)"),
                    params);
    transaction.commit();
    m_totals.percent = company.scalar(s("SELECT total(PCent) FROM ")
                                      + Platform::quoteName(m_table))
                           .toDouble();
    openRows(s("Bl_AcNo"));
}

void SalesDistribution::storeShares()
{
    if (m_mode != 0 && m_mode != 3)
        return;
    Core::RequireDocAction(AccountsRights, Core::DocAction::Edit);
    // Without this check mode 0 would divide by zero, which SQLite turns into null, and mode 3
    // would write 0, in both cases over the shares already stored.
    if (!(m_totals.periodTotal > 0))
        throw Platform::RuleError(
            s("لا يمكن حفظ النسب: مجموع المبيعات في الفترة صفر أو أقل، لم يحفظ شيء"));
    Platform::Connection &company = m_dataModule.connection();
    const QString table = Platform::quoteName(m_table);
    const QString key = m_mode == 0 ? s("MS_NUM") : s("Bl_AcNo");
    // Mode 0 works the share out again from SalesAm with 2 decimals, so 250 of 1200 is stored as
    // 20.83; mode 3 takes its column as it stands.
    const QString share = m_mode == 0 ? s("RoundTo(T.SalesAm / :total * 100, 2)") : s("T.PCent");
    Platform::TransactionGuard transaction(company);
    // The IN condition limits the update to listed accounts. Without it the inner SELECT would
    // find no row for the others and set their share to null.
    company.execute(s("UPDATE Facmast SET Ms_SalesPC = (SELECT ") + share + s(" FROM ") + table
                        + s(" T WHERE T.") + key + s(" = Facmast.MS_NUM) WHERE MS_NUM IN (SELECT ")
                        + key + s(" FROM ") + table + s(")"),
                    {{s("total"), m_totals.periodTotal}});
    transaction.commit();
}

void SalesDistribution::storeQuantities()
{
    if (m_mode != 1)
        return;
    Core::RequireDocAction(AccountsRights, Core::DocAction::Edit);
    Platform::Connection &company = m_dataModule.connection();
    const QString table = Platform::quoteName(m_table);
    Platform::TransactionGuard transaction(company);
    // Negative net quantities are stored as well, although totals().netQuantity leaves them out.
    // The IN condition again protects accounts that are not listed.
    company.execute(s("UPDATE Facmast SET Ms_Qnt = (SELECT T.InQnt FROM ") + table
                    + s(" T WHERE T.MS_NUM = Facmast.MS_NUM) WHERE MS_NUM IN (SELECT MS_NUM FROM ")
                    + table + s(")"));
    transaction.commit();
}

// The text must run on the same connection, because no other one can see the temporary table. It
// also needs a finished run: the default branch serves mode 0 but is reached with -1 too, when the
// table may not exist or may have other columns.
QString SalesDistribution::exportSql() const
{
    const QString table = Platform::quoteName(m_table);
    switch (m_mode) {
    case 1:
        return s("SELECT ms_num AS 'رقم الحساب', ms_desc AS 'اسم الحساب', Ms_SalesPC AS 'النسبة',"
                 " SalesAm AS 'كمية-النسبة', JarSales AS 'مبيعات-انبوبة', InQntPc AS 'كمية-الوارد',"
                 " InQnt AS 'صافي الكمية', SalesPc AS 'كمية رصيد', Ms_Lbal AS 'رصيد الحساب',"
                 " Ms_Mobile AS 'جوال' FROM ") + table + s(" ORDER BY MS_NUM");
    case 2:
        return s("SELECT * FROM ") + table;
    case 3:
        return s("SELECT Bl_AcNo AS 'رقم الحساب', MS_DESC AS 'اسم الحساب', PCent AS 'النسبة',"
                 " QntW AS 'كمية' FROM ") + table + s(" ORDER BY Bl_AcNo");
    default:
        return s("SELECT ms_num AS 'رقم الحساب', ms_desc AS 'اسم الحساب', SalesAm AS 'رصيد المبيعات',"
                 " LBal AS '% الرصيد / المبيعات', Qnt AS 'كمية', ms_mobile AS 'جوال',"
                 " ms_tel AS 'تلفون' FROM ") + table + s(" ORDER BY MS_NUM");
    }
}

} // namespace Reports
