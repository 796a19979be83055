/*
 * Checks which items the item search lists, and in what order, for its modes, text, item type,
 * store and the choice for document lines. The set-up stores a small mixed catalogue out of number
 * order; a test fills a Filter from a table of cases, and listed() prepares and opens the query
 * and returns the item numbers as they come. Comparing whole lists tests order and contents
 * together.
 */
#include "stockfixture.h"

#include "stock/itemsearchquery.h"

using Stock::ItemSearchQuery;

class ItemSearchQueryTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        addItem(3, "زيت زيتون", 0, 0, "OL-20");
        addItem(1, "سكر ناعم", 0, 0, "SU-1");
        addItem(2, "زيت ذرة", 0, 3);
        addItem(12, "Oil filter", 0, 3, "of_5%");
        addItem(4, "رز", 0, 1, "RI-9");
        db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'الفرع')"));
        // Item 2 is in both stores and item 12 in store 2 alone, so a join that repeated an item
        // for each store would list item 2 twice.
        db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM) VALUES (2, 2), (2, 12), (1, 2)"));
    }

    QList<int> listed(const ItemSearchQuery::Filter &filter)
    {
        Platform::Dataset query(&db());
        ItemSearchQuery::prepare(query, filter);
        query.open();
        QList<int> numbers;
        const int column = query.field(s("M_NUM")).index();
        for (int row = 0; row < query.recordCount(); ++row)
            numbers.append(query.valueAt(row, column).toInt());
        return numbers;
    }
};

TEST_F(ItemSearchQueryTest, ModesListAndOrderTheirItems)
{
    using Mode = ItemSearchQuery::Mode;
    // Name begins does not filter: all five items come back in name order. Original numbers sort
    // without regard to case, which puts of_5% before OL-20, and item 2, added without one, is
    // left out. The lone percent sign finds item 12 because its number really contains that
    // character.
    const struct
    {
        const char *name;
        Mode mode;
        const char *text;
        int type;        // -1: every type
        int store;
        QList<int> numbers;
    } cases[] = {
        {"number: all in number order", Mode::Number, "", -1, 0, {1, 2, 3, 4, 12}},
        {"name begins: all in name order", Mode::NameBegins, "زيت", -1, 0, {12, 4, 2, 3, 1}},
        {"part of the name", Mode::NameContains, "زيت", -1, 0, {2, 3}},
        {"part of the name, Latin in any case", Mode::NameContains, "FILTER", -1, 0, {12}},
        {"original number: only items that have one", Mode::Original, "", -1, 0,
         {12, 3, 4, 1}},
        {"part of the original number", Mode::OriginalContains, "-2", -1, 0, {3}},
        {"% and _ stand for themselves", Mode::OriginalContains, "_5%", -1, 0, {12}},
        {"a wildcard finds nothing literal", Mode::OriginalContains, "%", -1, 0, {12}},
        {"one item type in every mode", Mode::NameContains, "زيت", 3, 0, {2}},
        {"one item type, number mode", Mode::Number, "", 3, 0, {2, 12}},
        {"type 0 is a type too", Mode::Number, "", 0, 0, {1, 3}},
        {"one store: each item once", Mode::Number, "", -1, 2, {2, 12}},
        {"store and type together", Mode::Number, "", 3, 1, {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ItemSearchQuery::Filter filter;
        filter.mode = c.mode;
        filter.text = s(c.text);
        // Type 0 is a real type, so it cannot also mean all types; the switch tells them apart. A
        // case with -1 sends type 0 with switch 9, which lists all types, while switch 0 applies
        // the type given.
        filter.itemType = qMax(0, c.type);
        filter.itemTypeSwitch = c.type < 0 ? 9 : 0;
        filter.store = c.store;
        EXPECT_EQ(listed(filter), c.numbers);
    }
    // A mode number outside the known ones, such as 7, falls back to the search by number.
    EXPECT_EQ(ItemSearchQuery::modeOf(7), Mode::Number);
    EXPECT_EQ(ItemSearchQuery::modeOf(4), Mode::OriginalContains);
}

// A document line takes items, not the groups they are filed under: for a line the search
// leaves out an item other items follow and a top item shown as a group tab of the point of
// sale (the new company's "أصناف عامة", even while nothing is filed under it), in every mode.
TEST_F(ItemSearchQueryTest, ForALineTheGroupItemsAreLeftOut)
{
    using Mode = ItemSearchQuery::Mode;
    addItem(50, "زيوت السيارات", 0, 0, "GR-50");
    addItem(51, "زيت محرك", 50, 0, "OL-51");
    addItem(60, "أصناف عامة");
    addItem(70, "زيت قطع", 0, 0);
    // Three kinds of group come together: 50 has item 51 under it, 60 is shown in the menu with
    // nothing under it, and 70 is both shown and followed by item 12. Items 12 and 51 follow
    // others but have no followers, so they stay available for a line.
    db().execute(s("UPDATE Finmast SET M_ShowInMenu = 1 WHERE M_NUM IN (60, 70)"));
    db().execute(s("UPDATE Finmast SET M_FLW = 70 WHERE M_NUM = 12"));
    const struct
    {
        const char *name;
        Mode mode;
        const char *text;
        bool lineItemsOnly;
        QList<int> numbers;
    } cases[] = {
        {"every item for a list", Mode::Number, "", false, {1, 2, 3, 4, 12, 50, 51, 60, 70}},
        {"items only for a line", Mode::Number, "", true, {1, 2, 3, 4, 12, 51}},
        {"part of the name for a line", Mode::NameContains, "زيت", true, {2, 3, 51}},
        {"original number for a line", Mode::OriginalContains, "-", true, {3, 51, 4, 1}},
    };
    // Item 50 would sort first among the original numbers with a dash (GR-50); for a line it has
    // to be missing there as well.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ItemSearchQuery::Filter filter;
        filter.mode = c.mode;
        filter.text = s(c.text);
        filter.lineItemsOnly = c.lineItemsOnly;
        EXPECT_EQ(listed(filter), c.numbers);
    }
}
