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

// The card's order, over the lines o and documents b, and over its rows' columns.
const char *const CardOrder = "b.Bl_date, o.Or_Flag, b.Bl_num, o.Or_SerNo";
const char *const RowOrder = "Bl_date;Or_Flag;Bl_num;Or_SerNo";

} // namespace

ItemMovementCard::ItemMovementCard(Platform::Connection &connection, const QString &)
    : m_connection(connection)
    , m_rows(&connection)
{
    for (const char *column : {"Or_qnt", "Or_Dlvry", "Or_Offer", "Or_bill"})
        m_rows.setColumnType(s(column), Platform::FieldType::Float);
    m_rows.setColumnType(s("Ord"), Platform::FieldType::Integer);
    m_rows.setColumnType(s("Desc"), Platform::FieldType::Text);
    // Counted by the totals' count: a long card is read a page at a time, each page from the
    // lines themselves, its balances carried on from the row beside it.
    m_rows.setPageLongResults(true);
    m_rows.setCountSql(s("SELECT :cardRows"));
    m_rows.setTextOrder(s(RowOrder));
    m_rows.setUniqueKeyFields(s("Or_SerNo"));
    m_rows.setCarriedPageText([this](const Platform::Dataset::PageRead &read,
                                Platform::Params &bound) { return pageText(read, bound); });
}

ItemMovementCard::~ItemMovementCard()
{
    m_rows.close();
}

MovementCardTotals ItemMovementCard::build(const MovementCardOptions &options)
{
    m_rows.close();
    m_options = options;
    m_totals = {};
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

    // The movements: their totals and count from one aggregate over the item's lines.
    Platform::Params params{{s("item"), options.item}};
    // A period's movements are reached from its documents (their date index, then each one's
    // lines of the item) when it has fewer documents than the item has lines; else, and for
    // all dates, from the item's lines.
    bool fromDocuments = false;
    if (options.period) {
        const Platform::Params period{
            {s("from"), Platform::SqlValue::dateText(options.from)},
            {s("untilNext"), Platform::SqlValue::dateText(options.to.addDays(1))}};
        const qint64 documents =
            m_connection.scalar(s("SELECT count(*) FROM Fbills WHERE Bl_date >= :from "
                                  "AND Bl_date < :untilNext"), period).toLongLong();
        fromDocuments = m_connection
                            .scalar(s("SELECT count(*) FROM (SELECT 1 FROM Fborder WHERE "
                                      "Or_InvNum = :item LIMIT :documents + 1)"),
                                    {{s("item"), options.item}, {s("documents"), documents}})
                            .toLongLong()
            > documents;
    }
    m_lines = (fromDocuments ? s(" FROM Fbills b CROSS JOIN Fborder o WHERE b.Bl_SerNo = "
                                 "o.Or_BlSerNo AND ")
                             : s(" FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
                                 "WHERE "))
        + s("o.Or_InvNum = :item AND o.Or_Flag IN (1, 2) AND b.Deleted = 0")
        + periodAndStore(options, params);
    if (options.excludeTransfers)
        m_lines += s(" AND b.Bl_type NOT IN (30, 31)");
    m_moved = moved;
    m_signedMove = signedMove;
    Platform::Statement sums(m_connection, s("SELECT total(") + moved
                                               + s(") FILTER (WHERE o.Or_Flag = 1), total(")
                                               + moved
                                               + s(") FILTER (WHERE o.Or_Flag = 2), count(*)")
                                               + m_lines);
    sums.bind(params);
    if (sums.next()) {
        m_totals.in = sums.value(0).toDouble();
        m_totals.out = sums.value(1).toDouble();
        m_totals.rows = sums.value(2).toInt();
    }
    m_totals.final = m_totals.previous + m_totals.in - m_totals.out;

    // Every movement with its running balance, in the card's order: a short card is read so
    // whole, and so is each page of a card sorted by a title.
    m_everyRow = s("SELECT row_number() OVER w AS Ord, ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0) "
                   "AS Or_qnt, o.Or_prc11 AS Or_prc11, CASE o.Or_Flag WHEN 1 THEN ")
        + moved + s(" END AS Or_Dlvry, CASE o.Or_Flag WHEN 2 THEN ") + moved
        + s(" END AS Or_Offer, :previous + total(") + signedMove
        + s(") OVER w AS Or_bill, o.Or_Flag AS Or_Flag, o.Or_Cntr AS Or_Cntr, o.Or_SerNo AS "
            "Or_SerNo, o.Or_BlSerNo AS Or_BlSerNo, b.Bl_num AS Bl_num, b.Bl_date AS Bl_date, "
            "b.Bl_acno AS Bl_acno, b.Bl_type AS Bl_Type, b.Bl_name AS Bl_name, (SELECT "
            "c.\"Desc\" FROM Counters c WHERE c.Counter_No = b.Bl_type) AS \"Desc\"")
        + m_lines + s(" WINDOW w AS (ORDER BY ") + s(CardOrder) + s(" ROWS UNBOUNDED PRECEDING)");
    m_rows.setSql(m_everyRow + s(" ORDER BY ") + s(CardOrder));
    params.set(s("previous"), m_totals.previous);
    params.set(s("final"), m_totals.final);
    params.set(s("cardRows"), m_totals.rows);
    m_rows.params() = params;
    m_rows.open();
    m_rows.first();
    return m_totals;
}

// A page of the card: sorted by a title, from every movement with its balance; else the
// page's own lines in the card's order (forwards from the row beside it or the start,
// backwards from the row beside it or the end), their balances and numbers carried on from
// that row's: after a row its balance plus the moves up to each line, before a row its
// balance less its own move and less the moves after each line.
QString ItemMovementCard::pageText(const Platform::Dataset::PageRead &read,
                                   Platform::Params &bound)
{
    if (!m_rows.indexFieldNames().isEmpty())
        return s("SELECT * FROM (") + m_everyRow + s(") WHERE ") + read.condition;
    const bool reversed = read.reversed;
    double balance = reversed ? m_totals.final : m_totals.previous;
    qint64 number = reversed ? m_totals.rows + 1 : 0;
    if (!read.boundary.isEmpty()) {
        auto column = [&](const char *name) {
            return read.boundary.value(m_rows.field(s(name)).index());
        };
        balance = column("Or_bill").toDouble();
        number = column("Ord").toLongLong();
        if (reversed)
            balance -= column("Or_Flag").toInt() == 1 ? column("Or_Dlvry").toDouble()
                                                      : -column("Or_Offer").toDouble();
    }
    bound.set(s("cardBalance"), balance);
    bound.set(s("cardNumber"), number);
    QString order = s(CardOrder);
    if (reversed)
        order = s("b.Bl_date DESC, o.Or_Flag DESC, b.Bl_num DESC, o.Or_SerNo DESC");
    const QString window = reversed ? s(" OVER (ORDER BY Bl_date DESC, Or_Flag DESC, Bl_num DESC, "
                                        "Or_SerNo DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 "
                                        "PRECEDING)")
                                    : s(" OVER (ORDER BY Bl_date, Or_Flag, Bl_num, Or_SerNo ROWS "
                                        "UNBOUNDED PRECEDING)");
    const QString numbers = reversed ? s(" OVER (ORDER BY Bl_date DESC, Or_Flag DESC, Bl_num "
                                         "DESC, Or_SerNo DESC)")
                                     : s(" OVER (ORDER BY Bl_date, Or_Flag, Bl_num, Or_SerNo)");
    return s("SELECT :cardNumber ") + (reversed ? s("-") : s("+")) + s(" row_number()") + numbers
        + s(" AS Ord, Or_qnt, Or_prc11, Or_Dlvry, Or_Offer, :cardBalance ")
        + (reversed ? s("-") : s("+")) + s(" total(Move)") + window
        + s(" AS Or_bill, Or_Flag, Or_Cntr, Or_SerNo, Or_BlSerNo, Bl_num, Bl_date, Bl_acno, "
            "Bl_Type, Bl_name, (SELECT c.\"Desc\" FROM Counters c WHERE c.Counter_No = Bl_Type) "
            "AS \"Desc\" FROM (SELECT ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0) AS Or_qnt, "
            "o.Or_prc11 AS Or_prc11, CASE o.Or_Flag WHEN 1 THEN ")
        + m_moved + s(" END AS Or_Dlvry, CASE o.Or_Flag WHEN 2 THEN ") + m_moved
        + s(" END AS Or_Offer, ") + m_signedMove
        + s(" AS Move, o.Or_Flag AS Or_Flag, o.Or_Cntr AS Or_Cntr, o.Or_SerNo AS Or_SerNo, "
            "o.Or_BlSerNo AS Or_BlSerNo, b.Bl_num AS Bl_num, b.Bl_date AS Bl_date, b.Bl_acno AS "
            "Bl_acno, b.Bl_type AS Bl_Type, b.Bl_name AS Bl_name")
        + m_lines + s(" AND ") + read.condition + s(" ORDER BY ") + order
        + s(" LIMIT :__rows + :__start)");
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
