#include "itemmovements.h"

#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/sqlvalue.h"

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The conditions of a card's period and store over lines o of documents b, with their values.
QString periodAndStore(const MovementCardOptions &options, Platform::Params &params)
{
    QString where;
    if (options.period) {
        where += s(" AND b.Bl_date >= :from AND b.Bl_date < :untilNext");
        params.set(s("from"), Platform::SqlValue::dateText(options.from));
        params.set(s("untilNext"), Platform::SqlValue::dateText(options.to.addDays(1)));
    }
    if (options.oneStore) {
        where += s(" AND o.Or_InvNo = :store");
        params.set(s("store"), options.store);
    }
    return where;
}

} // namespace

ItemMovementCard::ItemMovementCard(Platform::Connection &connection, const QString &userCode)
    : m_connection(connection)
    , m_table(tableName(userCode))
    , m_rows(&connection)
{
    m_rows.setSql(s("SELECT * FROM temp.") + Platform::quoteName(m_table) + s(" ORDER BY Ord"));
}

ItemMovementCard::~ItemMovementCard()
{
    m_rows.close();
}

QString ItemMovementCard::tableName(const QString &userCode)
{
    return userCode + s("InvTran");
}

void ItemMovementCard::createTable()
{
    m_rows.close();
    Platform::TransactionGuard tx(m_connection);
    m_connection.execute(s("DROP TABLE IF EXISTS temp.") + Platform::quoteName(m_table));
    m_connection.execute(s("CREATE TEMP TABLE ") + Platform::quoteName(m_table)
                         + s(" (Ord INTEGER PRIMARY KEY, Or_qnt REAL, Or_prc11 REAL, "
                             "Or_Dlvry REAL, Or_Offer REAL, Or_bill REAL, Or_Flag INTEGER, "
                             "Or_Cntr REAL, Or_SerNo INTEGER, Or_BlSerNo INTEGER, Bl_num REAL, "
                             "Bl_date DATETIME, Bl_acno REAL, Bl_Type INTEGER, "
                             "Bl_name TEXT(50), \"Desc\" TEXT(30))"));
    tx.commit();
    m_connection.schemaChanged();
}

MovementCardTotals ItemMovementCard::build(const MovementCardOptions &options)
{
    m_options = options;
    m_totals = {};
    createTable();
    const QString moved = options.countReport ? s("ifnull(o.Or_Cntr, 0)")
                                              : s("ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0)");
    const QString signedMove = s("CASE o.Or_Flag WHEN 1 THEN ") + moved + s(" ELSE -(") + moved
        + s(") END");

    // The opening balance of the item or of its store, and what moved before the period.
    Platform::Params item{{s("item"), options.item}};
    if (options.oneStore) {
        item.set(s("store"), options.store);
        m_totals.previous = m_connection
                                .scalar(s("SELECT INV_BBAL FROM INVMAST WHERE INV_NUM = :item "
                                          "AND INV_NO = :store"), item)
                                .toDouble();
    } else {
        m_totals.previous = m_connection
                                .scalar(options.countReport
                                            ? s("SELECT M_BCNTR FROM Finmast WHERE M_NUM = :item")
                                            : s("SELECT M_BBAL FROM Finmast WHERE M_NUM = :item"),
                                        item)
                                .toDouble();
    }
    if (options.period) {
        Platform::Params before{{s("item"), options.item},
                                {s("from"), Platform::SqlValue::dateText(options.from)}};
        QString where = s("o.Or_InvNum = :item AND o.Or_Flag IN (1, 2) AND b.Deleted = 0 "
                          "AND b.Bl_date < :from");
        if (options.oneStore) {
            where += s(" AND o.Or_InvNo = :store");
            before.set(s("store"), options.store);
        }
        m_totals.previous += m_connection
                                 .scalar(s("SELECT total(") + signedMove
                                             + s(") FROM Fborder o JOIN Fbills b "
                                                 "ON b.Bl_SerNo = o.Or_BlSerNo WHERE ")
                                             + where,
                                         before)
                                 .toDouble();
    }

    // The movements with their running balance, in the card's order, in one statement.
    Platform::Params params{{s("item"), options.item}, {s("previous"), m_totals.previous}};
    QString where = s("o.Or_InvNum = :item AND o.Or_Flag IN (1, 2) AND b.Deleted = 0")
        + periodAndStore(options, params);
    if (options.excludeTransfers)
        where += s(" AND b.Bl_type NOT IN (30, 31)");
    const QString order = s("b.Bl_date, o.Or_Flag, b.Bl_num, o.Or_SerNo");
    Platform::TransactionGuard tx(m_connection);
    m_connection.execute(
        s("INSERT INTO temp.") + Platform::quoteName(m_table)
            + s(" (Ord, Or_qnt, Or_prc11, Or_Dlvry, Or_Offer, Or_bill, Or_Flag, Or_Cntr, "
                "Or_SerNo, Or_BlSerNo, Bl_num, Bl_date, Bl_acno, Bl_Type, Bl_name, \"Desc\") "
                "SELECT row_number() OVER w, ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0), "
                "o.Or_prc11, CASE o.Or_Flag WHEN 1 THEN ")
            + moved + s(" END, CASE o.Or_Flag WHEN 2 THEN ") + moved
            + s(" END, :previous + sum(") + signedMove
            + s(") OVER w, o.Or_Flag, o.Or_Cntr, o.Or_SerNo, o.Or_BlSerNo, b.Bl_num, "
                "b.Bl_date, b.Bl_acno, b.Bl_type, b.Bl_name, c.\"Desc\" "
                "FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
                "LEFT JOIN Counters c ON c.Counter_No = b.Bl_type WHERE ")
            + where + s(" WINDOW w AS (ORDER BY ") + order
            + s(" ROWS UNBOUNDED PRECEDING) ORDER BY ") + order,
        params);
    Platform::Statement sums(m_connection, s("SELECT total(Or_Dlvry), total(Or_Offer), count(*) "
                                             "FROM temp.") + Platform::quoteName(m_table));
    if (sums.next()) {
        m_totals.in = sums.value(0).toDouble();
        m_totals.out = sums.value(1).toDouble();
        m_totals.rows = sums.value(2).toInt();
    }
    tx.commit();
    m_totals.final = m_totals.previous + m_totals.in - m_totals.out;
    // Counted by the totals' count: a long card is read a page at a time from the first.
    m_rows.setPageLongResults(true);
    m_rows.setCountSql(s("SELECT :cardRows"));
    m_rows.setParam(s("cardRows"), m_totals.rows);
    m_rows.open();
    m_rows.first();
    return m_totals;
}

std::vector<ItemStoreRow> ItemMovementCard::itemStores(double item)
{
    std::vector<ItemStoreRow> stores;
    Platform::Statement rows(m_connection,
                             s("SELECT m.INV_NO, i.INVN_DESC, m.INV_BBAL, m.INV_LBAL "
                               "FROM INVMAST m LEFT JOIN INVENTORY i ON i.INVN_NO = m.INV_NO "
                               "WHERE m.INV_NUM = :item ORDER BY m.INV_NO"));
    rows.bind({{s("item"), item}});
    while (rows.next())
        stores.push_back({rows.value(0).toInt(), rows.value(1).toString(),
                          rows.value(2).toDouble(), rows.value(3).toDouble()});
    return stores;
}

std::pair<QDate, QDate> ItemMovementCard::itemDates(double item)
{
    Platform::Statement dates(m_connection,
                              s("SELECT min(b.Bl_date), max(b.Bl_date) FROM Fborder o "
                                "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
                                "WHERE o.Or_InvNum = :item"));
    dates.bind({{s("item"), item}});
    if (!dates.next() || dates.value(0).isNull())
        return {};
    return {Platform::SqlValue::dateFromStorage(dates.value(0)).toDate(),
            Platform::SqlValue::dateFromStorage(dates.value(1)).toDate()};
}

QList<double> ItemMovementCard::itemsWithMovements(double fromItem, double toItem,
                                                   const MovementCardOptions &options)
{
    Platform::Params params{{s("fromItem"), fromItem}, {s("toItem"), toItem}};
    const QString where = s("o.Or_InvNum BETWEEN :fromItem AND :toItem AND o.Or_Flag IN (1, 2)")
        + periodAndStore(options, params);
    Platform::Statement items(m_connection,
                              s("SELECT DISTINCT o.Or_InvNum FROM Fborder o JOIN Fbills b "
                                "ON b.Bl_SerNo = o.Or_BlSerNo WHERE ") + where
                                  + s(" ORDER BY o.Or_InvNum"));
    items.bind(params);
    QList<double> found;
    while (items.next())
        found.append(items.value(0).toDouble());
    return found;
}

} // namespace Stock
