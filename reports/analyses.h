#pragma once

#include "platform/charts/chartmodel.h"
#include "platform/dataset.h"

#include <QDate>

#include <optional>

namespace Platform {
class Connection;
}

namespace Reports {

// The chart of a query: one point per row labelled by `labelField`, one series per value field
// (named by `seriesNames`, else by the field). Reads the rows with its own statement.
Platform::ChartModel chartOfQuery(Platform::Connection &connection, const QString &sql,
                                  const Platform::Params &params, const QString &labelField,
                                  const QStringList &valueFields,
                                  const QStringList &seriesNames = {});
// The same, over the query and parameters of an open dataset.
Platform::ChartModel chartOfQuery(Platform::Dataset &rows, const QString &labelField,
                                  const QStringList &valueFields,
                                  const QStringList &seriesNames = {});

// The four sales and purchase analyses, each one grouped query opened into `rows`.
namespace Analyses {

// "تحليل المبيعات والمشتريات": per type 1 to 4 and 50, its list name (DescList) and the sum of
// Bl_pay2 (pay2), cancelled documents left out; a period when given.
void salesAndPurchases(Platform::Dataset &rows,
                       const std::optional<std::pair<QDate, QDate>> &period);

// "توزيع المقبوضات والمدفوعات شهري 1": the month number (mon, 1 to 12, every year falling
// together) and the sum of Bl_ntotal2 (tot) of every document of `type`, cancelled ones too.
void monthlyTotals(Platform::Dataset &rows, int type);

// "توزيع المقبوضات والمدفوعات شهري 2": the months in which sales (1), purchases (3) and
// expense bills (50) all occur: mon1, tot1, mon3, tot3, mon5, tot5.
void monthlyComparison(Platform::Dataset &rows);

// "إحصائية الأصناف": the items ordered by one of their stored totals, highest first: the first
// `top` items, or the items numbered `from` to `to`.
struct ItemRanking
{
    bool sales = true;      // "مبيعات" or "مشتريات"
    bool amounts = true;    // "مبالغ" or "كميات"
    std::optional<int> top = 5;
    double from = 0;
    double to = 0;
};
// The ordering column of a ranking: m_stot, m_satot, m_wtot or m_putot.
QString rankingColumn(const ItemRanking &ranking);
void itemRanking(Platform::Dataset &rows, const ItemRanking &ranking);

} // namespace Analyses
} // namespace Reports
