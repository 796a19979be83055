/*
 * Wraps the stock list's statement in a SELECT that prices both balances of each item and works
 * out its profit, leaving the query prepared but not opened.
 */
#include "profitvaluation.h"

#include "itemlistquery.h"

#include "platform/dataset.h"

namespace Stock {

void ProfitValuation::prepare(Platform::Dataset &query, bool leastPrice, bool subStores)
{
    ItemListQuery::Filter goods;
    goods.itemType = 0;
    goods.subStores = subStores;
    goods.amounts = true;
    const ItemListQuery::Built items = ItemListQuery::build(goods);
    const QString price = leastPrice ? QStringLiteral("ifnull(I.MinPurchase, 0)")
                                     : QStringLiteral("ifnull(I.M_lprpr, 0)");
    query.params().clear();
    query.params().merge(items.params);
    // arg() fills every %1 and runs before items.sql is appended, so that text is not scanned for
    // markers. At price 5, with balances 4 and 10, sales 200 and purchases 150, Profit is (50 +
    // 200) - (20 + 150) = 80.
    query.setSql(QStringLiteral("SELECT I.M_NUM, I.M_name, I.M_unit, I.BBal AS M_BBAL, "
                                "I.LBal AS M_LBAL, %1 AS Price, "
                                "(I.LBal * %1 + I.LiveSatot) - (I.BBal * %1 + I.LivePutot) "
                                "AS Profit FROM (")
                     .arg(price)
                 + items.sql
                 + QStringLiteral(") I WHERE NOT (I.BBal = 0 AND I.LBal = 0) ORDER BY I.M_NUM"));
}

} // namespace Stock
