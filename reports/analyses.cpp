/*
 * Opens the grouped SQL behind four analyses and turns a query into chart series. An analysis
 * function hands its SQL and parameters to the caller's dataset through openQuery. chartOfQuery
 * then reads both back from that dataset and runs the SQL a second time on its own statement, so
 * drawing the chart does not move through the dataset's rows. The chart call therefore has to
 * follow the analysis call.
 */
#include "analyses.h"

#include "platform/connection.h"
#include "platform/sqlvalue.h"

#include <QHash>

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void openQuery(Platform::Dataset &rows, const QString &sql, const Platform::Params &params)
{
    rows.close();
    rows.setSql(sql);
    // Without the clear, a ranking by :from and :to followed by one by :top would still carry the
    // two old parameters.
    rows.params().clear();
    rows.params().merge(params);
    rows.open();
}

// strftime gives "03" and the cast makes it 3. A null date would give a null month, so the queries
// using this also require a date.
const char *const Month = "CAST(strftime('%m', Fbills.Bl_date) AS INTEGER)";

} // namespace

Platform::ChartModel chartOfQuery(Platform::Connection &connection, const QString &sql,
                                  const Platform::Params &params, const QString &labelField,
                                  const QStringList &valueFields, const QStringList &seriesNames)
{
    Platform::ChartModel model;
    // Done before the empty-SQL return, so even then the model has its named series, just without
    // points.
    for (int i = 0; i < valueFields.size(); ++i)
        model.series.append({seriesNames.value(i, valueFields[i]), {}});
    if (sql.isEmpty())
        return model;
    // The SQL becomes a subquery, so it has to be a single SELECT without a closing semicolon.
    Platform::Statement rows(connection, s("SELECT * FROM (") + sql + s(")"));
    rows.bind(params);
    QHash<QString, int> columns;
    for (int column = 0; column < rows.columnCount(); ++column)
        columns.insert(rows.columnName(column).toLower(), column);
    const int label = columns.value(labelField.toLower(), -1);
    while (rows.next()) {
        const QVariant shown = label >= 0 ? rows.value(label) : QVariant();
        // A label stored as a double is printed without decimals, 1205.0 as "1205".
        model.labels.append(shown.typeId() == QMetaType::Double
                                ? QString::number(shown.toDouble(), 'f', 0)
                                : shown.toString());
        for (int i = 0; i < valueFields.size(); ++i) {
            // A field the query lacks, like a null sum, plots as 0, which keeps every series as
            // long as the labels.
            const int column = columns.value(valueFields[i].toLower(), -1);
            model.series[i].values.append(column >= 0 ? rows.value(column).toDouble() : 0.0);
        }
    }
    return model;
}

Platform::ChartModel chartOfQuery(Platform::Dataset &rows, const QString &labelField,
                                  const QStringList &valueFields, const QStringList &seriesNames)
{
    return chartOfQuery(*rows.connection(), rows.sql(), rows.params(), labelField, valueFields,
                        seriesNames);
}

namespace Analyses {

void salesAndPurchases(Platform::Dataset &rows,
                       const std::optional<std::pair<QDate, QDate>> &period)
{
    Platform::Params params;
    params.set(s("dt1"), period ? Platform::SqlValue::dateText(period->first) : QString());
    params.set(s("dt2"), period ? Platform::SqlValue::dateText(period->second) : QString());
    // 9 makes the last condition true for every row and so switches the period off; the empty
    // dates are then irrelevant. With a period the end is exclusive on the next day: to 2024-03-31
    // means before 2024-04-01, so documents with a time on the 31st still count.
    params.set(s("dt9"), period ? 0 : 9);
    openQuery(rows,
              s("SELECT Sum(Fbills.Bl_pay2) AS pay2, Counters.DescList"
                " FROM Counters INNER JOIN Fbills ON Counters.Counter_No = Fbills.Bl_type"
                " WHERE Not (Fbills.Deleted)"
                " and ((Fbills.Bl_type<5) Or (Fbills.Bl_type=50))"
                " and ((Fbills.Bl_date >= :dt1 AND Fbills.Bl_date < date(:dt2, '+1 day'))"
                " or (:dt9 = 9))"
                " GROUP BY Fbills.Bl_type, Counters.DescList ORDER BY Fbills.Bl_type"),
              params);
}

void monthlyTotals(Platform::Dataset &rows, int type)
{
    openQuery(rows,
              s("SELECT ") + s(Month) + s(" AS mon, sum(Fbills.Bl_ntotal2) AS tot FROM Fbills"
                                         " WHERE Fbills.Bl_type = :p0 AND Fbills.Bl_date IS NOT NULL"
                                         " GROUP BY mon ORDER BY mon"),
              {{s("p0"), type}});
}

void monthlyComparison(Platform::Dataset &rows)
{
    // The suffix keeps the three subqueries' column names apart; it is not always the type, as
    // suffix 5 stands for type 50.
    const auto part = [](const char *suffix, int type) -> QString {
        return s("(SELECT ") + s(Month) + s(" AS mon") + s(suffix)
            + s(", sum(Fbills.Bl_ntotal2) AS tot") + s(suffix)
            + s(" FROM Fbills WHERE Fbills.Bl_type = ") + QString::number(type)
            + s(" AND Fbills.Bl_date IS NOT NULL GROUP BY 1) AS T") + s(suffix);
    };
    openQuery(rows,
              s("SELECT T1.mon1, T1.tot1, T3.mon3, T3.tot3, T5.mon5, T5.tot5 FROM ")
                  + part("1", 1) + s(" INNER JOIN ") + part("3", 3)
                  + s(" ON T1.mon1 = T3.mon3 INNER JOIN ") + part("5", 50)
                  + s(" ON T1.mon1 = T5.mon5 ORDER BY T1.mon1"),
              {});
}

QString rankingColumn(const ItemRanking &ranking)
{
    if (ranking.sales)
        return ranking.amounts ? s("m_satot") : s("m_stot");
    return ranking.amounts ? s("m_putot") : s("m_wtot");
}

void itemRanking(Platform::Dataset &rows, const ItemRanking &ranking)
{
    // A column name cannot be a bound parameter, hence the concatenation.
    const QString column = rankingColumn(ranking);   // one of four fixed names
    const QString select = s("SELECT m_num, m_wtot, m_putot, m_name, m_satot, m_stot FROM Finmast");
    // A set `top` wins over the range. It is raised to at least 1, since SQLite takes a negative
    // LIMIT as no limit; m_num settles which of several equal totals make the cut.
    if (ranking.top)
        openQuery(rows, select + s(" ORDER BY ") + column + s(" DESC, m_num LIMIT :top"),
                  {{s("top"), std::max(1, *ranking.top)}});
    else
        openQuery(rows,
                  select + s(" WHERE m_num BETWEEN :from AND :to ORDER BY ") + column
                      + s(" DESC, m_num"),
                  {{s("from"), ranking.from}, {s("to"), ranking.to}});
}

} // namespace Analyses
} // namespace Reports
