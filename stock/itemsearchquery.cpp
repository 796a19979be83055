/*
 * Turns an item-search filter into one SELECT over Finmast. The mode picks the sort order and, for
 * the part-of-text modes, a LIKE condition; type, store and line-item limits are joined to it with
 * AND. The dataset is left with its statement and values set, for the caller to open.
 */
#include "itemsearchquery.h"

#include "platform/dataset.h"
#include "platform/likepattern.h"

#include <QStringList>

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

ItemSearchQuery::Mode ItemSearchQuery::modeOf(int index)
{
    return (index >= 0 && index <= 4) ? Mode(index) : Mode::Number;
}

void ItemSearchQuery::prepare(Platform::Dataset &query, const Filter &filter)
{
    QStringList conditions;
    // Values bound for an earlier filter go first, since the new statement may not name the same
    // parameters.
    query.params().clear();
    if (filter.itemTypeSwitch != 9) {
        conditions.append(text("M_type = :type"));
        query.setParam(text("type"), filter.itemType);
    }
    if (filter.store != 0) {
        // EXISTS keeps one row per item, where a join could repeat it.
        conditions.append(text("EXISTS (SELECT 1 FROM INVMAST WHERE INVMAST.INV_NUM = "
                               "Finmast.M_NUM AND INVMAST.INV_NO = :store)"));
        query.setParam(text("store"), filter.store);
    }
    // A top item (M_FLW 0 or NULL) with M_ShowInMenu 1 is left out; the same mark on an item with
    // M_FLW 500 does not exclude it.
    if (filter.lineItemsOnly)
        conditions.append(text("NOT EXISTS (SELECT 1 FROM Finmast AS Member WHERE Member.M_FLW = "
                               "Finmast.M_NUM) AND NOT (ifnull(M_FLW, 0) = 0 AND "
                               "ifnull(M_ShowInMenu, 0) <> 0)"));
    QString order = text("M_NUM");
    switch (filter.mode) {
    case Mode::Number:
        break;
    case Mode::NameBegins:
        order = text("M_NAME, M_NUM");
        break;
    case Mode::NameContains:
        conditions.append(text("M_NAME LIKE :pattern") + Platform::LikePattern::Escape);
        query.setParam(text("pattern"), Platform::LikePattern::containing(filter.text.trimmed()));
        order = text("M_NAME, M_NUM");
        break;
    case Mode::Original:
    case Mode::OriginalContains:
        conditions.append(text("M_orgn LIKE :pattern") + Platform::LikePattern::Escape);
        query.setParam(text("pattern"), Platform::LikePattern::containing(filter.text.trimmed()));
        order = text("M_orgn, M_NUM");
        break;
    }
    // M_NUM is REAL, so a direct cast to text would give "500.0"; going through INTEGER gives
    // "500".
    query.setSql(text("SELECT M_NUM, M_NAME, M_UNIT, M_LBAL, M_slpr1, m_lprpr, M_orgn, M_orgn2, "
                      "CAST(CAST(M_NUM AS INTEGER) AS TEXT) AS NumText FROM Finmast")
                 + (conditions.isEmpty() ? QString()
                                         : text(" WHERE ") + conditions.join(text(" AND ")))
                 + text(" ORDER BY ") + order);
}

} // namespace Stock
