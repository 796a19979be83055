/*
 * Tests how the lines of a business document get their defaults, prices, quantities, totals and
 * keys, and what happens when they are posted and saved. Most tests follow one path: a header is
 * posted, a line is appended, columns are set one by one so that their change rules run, and
 * posting derives the stored amounts or refuses the line. Posted lines stay in the dataset until
 * the document is written, so checks against the tables need a write first. The business switches
 * are plain members of the shared data module `dm`, set before the step that should feel them. The
 * order of the typed columns is part of each case, because a later rule can overwrite an earlier
 * value.
 */
#include "businessfixture.h"

#include "core/documentedits.h"
#include "core/postings.h"
#include "core/rateprompt.h"
#include "platform/rounding.h"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace Core;

namespace {

using Columns = std::vector<std::pair<const char *, QVariant>>;

// A column's number, or nothing when it is empty.
std::optional<double> number(const Platform::Field &field)
{
    // Keeping empty apart from 0 matters to the default tests: a sales line starts with a price of
    // 0, a manufacturing line with no price at all, and a bare number would let the two pass for
    // each other.
    return field.isNull() ? std::nullopt : std::optional<double>(field.asFloat());
}

} // namespace

// A company with a customer, a supplier, sales and VAT accounts, two currencies besides the
// local one, and items: a plain one with a sale price and a purchase price, a service, one kept
// in dollars and one sold in wholesale packs.
class LineRulesTest : public BusinessTest
{
protected:
    // The base set-up runs first because everything after it already works on the database.
    void SetUp() override
    {
        BusinessTest::SetUp();
        // The call hands back the prompt that was in place, which TearDown() needs. From here a
        // question for a missing rate goes to the scripted prompt.
        previousPrompt = setRatePrompt(&prompt);
        addCurrency(2, "دولار");
        addCurrency(3, "يورو");
        addAccount(Customer, "زبون");
        addAccount(Supplier, "مورد");
        addAccount(Sales, "المبيعات");
        addAccount(ItemSales, "مبيعات الصنف");
        addAccount(Vat, "ضريبة القيمة المضافة");
        // Rows 2 and 7 are pointed at the sales and VAT accounts. The entry checked in the last
        // step of the full bill test has its lines on exactly these two accounts, next to the
        // item's own sales account.
        db().execute(s("UPDATE Accnts SET acno = :a WHERE no = 2"), {{s("a"), Sales}});
        db().execute(s("UPDATE Accnts SET acno = :a WHERE no = 7"), {{s("a"), Vat}});
        // The opening balance of 20 is what the full bill test starts from: selling 2 leaves 18.
        // The two sale prices differ so that a line filled from the wrong level shows 24 instead
        // of 25.
        addItem(Plain, {{"M_name", s("سكر")}, {"M_unit", s("كيس")}, {"M_orgn", s("A-10")},
                        {"M_slpr1", 25}, {"M_slpr2", 24}, {"M_DefPurPrice", 18},
                        {"M_BBAL", 20}, {"M_SALEAC", ItemSales}});
        addItem(Service, {{"M_name", s("توصيل")}, {"M_type", 1}, {"M_slpr1", 5}});
        // There is no local purchase price here, just the one of 12 in the item's own currency, so
        // a purchase bill in a third currency has nothing to take and gets 0.
        addItem(Dollar, {{"M_name", s("قطعة مستوردة")}, {"M_CUR", 2}, {"M_slpr1", 40},
                         {"M_slpr11", 30}, {"M_DefPurPrice2", 12}});
        addItem(Pack, {{"M_name", s("علبة")}, {"UnitInJmlh", 12}});
    }

    void TearDown() override
    {
        // The prompt is a member of this fixture and dies with it, so the former pointer must be
        // back in place before the object goes.
        setRatePrompt(previousPrompt);
        BusinessTest::TearDown();
    }

    // Inserts an item row with the given columns; a column left out keeps the table's default. The
    // number is added here, so `columns` must not hold M_NUM again.
    void addItem(double number, const Columns &columns)
    {
        // Names and marks grow side by side, so the nth mark belongs to the nth column. The values
        // are bound, but the column names go into the SQL text as they are and must be real column
        // names.
        QStringList names{s("M_NUM")};
        QStringList marks{s(":M_NUM")};
        Platform::Params params;
        params.set(s("M_NUM"), number);
        for (const auto &[name, value] : columns) {
            names.append(s(name));
            marks.append(s(":") + s(name));
            params.set(s(name), value);
        }
        db().execute(s("INSERT INTO Finmast (") + names.join(s(", ")) + s(") VALUES (")
                         + marks.join(s(", ")) + s(")"),
                     params);
    }

    // A new document as its window starts it, its header posted so that lines can refer to it.
    void startDocument(int type, double account, const Columns &header = {})
    {
        // The type is set before the header and its lines are made, so that rules that look at the
        // type see the new document and not the one of the previous case.
        dm->DocType = type;
        dm->DocSide = 1;
        Platform::Dataset &bills = dm->fbills;
        if (!bills.isActive())
            bills.open();
        bills.append();
        // The next number within the type. max() over no rows is null, so ifnull turns it into 0
        // and the first document of a type gets number 1.
        bills.field(s("Bl_num")).setValue(
            value("SELECT ifnull(max(Bl_num), 0) + 1 FROM Fbills WHERE Bl_type = :t",
                  {{s("t"), type}}));
        bills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        bills.field(s("Bl_acno")).setValue(account);
        bills.field(s("Bl_CurPrice")).setValue(1);
        // The caller's columns come after the defaults and win over them: a case can give its own
        // date or a rate of 1.5 in place of 1.
        for (const auto &[name, value] : header)
            bills.field(s(name)).setValue(value);
        bills.post();
        dm->NewRecordMode = true;
        // The lines are opened once, after a header exists, and stay open for the further
        // documents of the same test.
        if (!dm->fborder.isActive())
            dm->fborder.open();
    }

    Platform::Dataset &lines() { return dm->fborder; }
    Platform::Field &line(const char *name) { return dm->fborder.field(s(name)); }

    // A new line with `item` entered, as the line grid does it.
    void newLine(double item)
    {
        lines().append();
        // Setting the item runs its change rule, which fills price, unit, direction and more.
        // Values a test wants to keep must therefore be typed after this call.
        line("Or_InvNum").setValue(item);
    }

    // Sets columns of the current line in the given order (each runs its change rule).
    void type(const Columns &columns)
    {
        // On a line still being added this leaves the Insert state as it is; on a posted line it
        // opens the line for a change. Tests use both.
        lines().edit();
        // The list is applied strictly from left to right. With a price of 0.8 and then a total of
        // 20 the total finds the price already there, which the other order would not give.
        for (const auto &[name, value] : columns)
            line(name).setValue(value);
    }

    // A column of line `lineSerial` as its posts left it; the document's lines are held by the
    // dataset until the document is saved.
    QVariant stored(const char *column, qint64 lineSerial)
    {
        // Looks the line up by its key, so it need not be the current one. The value comes from
        // the dataset and not from the table.
        return lines().lookup(s("Or_SerNo"), {lineSerial}, s(column));
    }

    std::string shown() { return m_messages.shownTexts().join(s(" | ")).toStdString(); }
    // The key of a new line can change when the document is written, so read it again after
    // writeDocument() before using it in SQL.
    qint64 currentLine() { return line("Or_SerNo").asLongLong(); }
    qint64 currentDocument() { return dm->fbills.field(s("Bl_SerNo")).asLongLong(); }
    // Writes the document with its lines, as its save does first (they are held until then).
    void writeDocument()
    {
        // Without the commit the writes would not last: if applying the edits throws, the commit
        // is skipped and the guard ends the transaction without it.
        Platform::TransactionGuard tx(db());
        ApplyDocumentEdits();
        tx.commit();
    }

    // The posted lines of the document (the one being typed left out).
    int linesOfDocument()
    {
        // recordCount() also counts a line still being added, so one is taken off in that state.
        // After a refused post of a first line the result is 0 although the typed line is still
        // there.
        return lines().recordCount()
            - (lines().state() == Platform::DatasetState::Insert ? 1 : 0);
    }

    // `asked` counts the questions put to it and `answer` is the rate it gives. Until a test sets
    // an answer it gives none, which is how a user closing the prompt is played.
    ScriptedRates prompt;
    RatePrompt *previousPrompt = nullptr;

    // The numbers 1201, 2101, 10 and 11 also stand as literals in the SQL script of the earlier
    // lines test, so change them in both places.
    static constexpr double Customer = 1201, Supplier = 2101, Sales = 4101, ItemSales = 4102,
                            Vat = 2201;
    static constexpr double Plain = 10, Service = 11, Dollar = 12, Pack = 13;
};

TEST_F(LineRulesTest, ANewLineTakesItsDefaultsFromItsDocumentAndType)
{
    // In `direction` 1 is in, 2 is out and 0 moves no stock. An empty optional means that the
    // column must be empty, not 0.
    const struct
    {
        const char *name;
        int type;
        Columns header;
        int direction;
        std::optional<double> price;
        std::optional<double> quantity;
        std::optional<double> store;
    } cases[] = {
        {"sales bill: out", 1, {}, 2, 0, 1, {}},
        {"purchase bill: in", 3, {}, 1, 0, 1, {}},
        {"sales bill made from a dispatch", 1, {{"Bl_order", 7}}, 0, 0, 1, {}},
        {"purchase bill made from a dispatch", 3, {{"Bl_order", 7}}, 0, 0, 1, {}},
        {"a dispatch made from an order keeps its direction", 20, {{"Bl_order", 7}}, 2, 0, 1,
         {}},
        {"transfer out takes the second store", 30, {{"Bl_InvNo2", 4}}, 2, 0, 1, 4},
        {"transfer in takes the second store", 31, {{"Bl_InvNo2", 5}}, 1, 0, 1, 5},
        {"manufacturing: no price or quantity", 200, {}, 2, {}, {}, {}},
    };
    // Each case starts its own document and cancels its line at the end, so that no half-typed
    // line reaches the next header.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.type, Customer, c.header);
        lines().append();
        EXPECT_EQ(line("Or_BlSerNo").asLongLong(), currentDocument());
        EXPECT_EQ(line("Or_Flag").asInt(), c.direction);
        EXPECT_EQ(number(line("Or_prc")), c.price);
        EXPECT_EQ(number(line("Or_qnt")), c.quantity);
        EXPECT_EQ(number(line("Or_InvNo")), c.store);
        // The size columns are read-only on a line that does not use sizes.
        EXPECT_TRUE(line("Or_Lenght").isReadOnly());
        EXPECT_TRUE(line("Or_Cntr").isReadOnly());
        lines().cancel();
    }
    // Checked here because the step below shows a message on purpose.
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << shown();

    // A type without its Counters row says so and gives the line no direction.
    startDocument(1, Customer);
    // The counters are held in memory by their dataset, so deleting the row has no effect on the
    // line rules until the requery.
    db().execute(s("DELETE FROM Counters WHERE Counter_No = 1"));
    dm->Counters.requery();
    lines().append();
    EXPECT_EQ(m_messages.lastText(), s("خطأ : قراءة نوع المستند 1"));
    EXPECT_EQ(line("Or_Flag").asInt(), 0);
    lines().cancel();
}

TEST_F(LineRulesTest, EnteringAnItemFillsTheLineFromTheItem)
{
    startDocument(1, Customer);
    newLine(Plain);
    EXPECT_EQ(line("Or_desc").asString(), s("سكر"));
    EXPECT_EQ(line("Or_unit").asString(), s("كيس"));
    EXPECT_EQ(line("Or_OrigNo").asString(), s("A-10"));
    EXPECT_EQ(line("Or_Flag").asInt(), 2);
    EXPECT_DOUBLE_EQ(line("Or_prc").asFloat(), 25);   // the type's default price level
    EXPECT_DOUBLE_EQ(line("Or_prc2").asFloat(), 25);
    EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), Plain);   // the item rules see it
    lines().post();

    // A service moves no stock.
    newLine(Service);
    // The direction goes from the document's 2 to 0, while the price still comes from the item.
    EXPECT_EQ(line("Or_Flag").asInt(), 0);
    EXPECT_DOUBLE_EQ(line("Or_prc").asFloat(), 5);
    lines().cancel();

    // An unknown item changes nothing.
    newLine(999);
    // The line keeps what it got when it was appended, here the direction 2 of a sales bill.
    EXPECT_TRUE(line("Or_desc").isNull());
    EXPECT_EQ(line("Or_Flag").asInt(), 2);
    lines().cancel();
}

TEST_F(LineRulesTest, ASalesLineTakesTheCustomersPriceList)
{
    // Adds a row to the customer's price list: a price, a discount and an evaporation figure for
    // an item from a date on.
    auto list = [this](double item, const char *date, double price, double discount,
                       double evaporation) {
        db().execute(s("INSERT INTO SalePrice (AcNum, InNum, SDate, SPrice, RAmnt, AirLosePc) "
                       "VALUES (:a, :i, :d, :p, :r, :e)"),
                     {{s("a"), Customer}, {s("i"), item}, {s("d"), s(date)}, {s("p"), price},
                      {s("r"), discount}, {s("e"), evaporation}});
    };
    // The row of January holds a price of 21 so that a wrong fallback shows. The newest row
    // decides, and since its price is 0 the line goes to the item's own 25 and never back to the
    // 21.
    list(Plain, "2026-01-10", 21, 0, 0);
    list(Plain, "2026-02-10", 0, 0, 0);   // the latest row: no price of its own
    list(Pack, "2026-02-10", 50, 2, 3);   // a discount amount and evaporation

    startDocument(1, Customer);
    newLine(Plain);
    EXPECT_DOUBLE_EQ(line("Or_prc").asFloat(), 25);   // the item's first sale price level
    EXPECT_DOUBLE_EQ(line("Or_prc2").asFloat(), 25);
    lines().cancel();

    // The list's discount applies to a line marked for it (Or_order 1), as an amount per unit,
    // also when the line is saved.
    lines().append();
    // The mark has to be set before the item, because entering the item is what reads the price
    // list and takes the discount.
    type({{"Or_order", 1}, {"Or_InvNum", Pack}});
    EXPECT_DOUBLE_EQ(line("Or_prc").asFloat(), 50);
    EXPECT_DOUBLE_EQ(line("Or_descnt").asFloat(), 2);
    EXPECT_DOUBLE_EQ(line("Or_offer").asFloat(), 3);
    // 50 less an amount of 2 is 48; read as a percentage the same 2 would give 49. Posting must
    // keep this reading, so the two units below total 96.
    EXPECT_DOUBLE_EQ(line("Or_prc2").asFloat(), 48);
    type({{"Or_qnt", 2}});
    lines().post();
    EXPECT_DOUBLE_EQ(stored("Or_prc2", currentLine()).toDouble(), 48);
    EXPECT_DOUBLE_EQ(stored("Or_total", currentLine()).toDouble(), 96);
    EXPECT_DOUBLE_EQ(stored("Or_total2", currentLine()).toDouble(), 96);
}

TEST_F(LineRulesTest, APurchaseLineTakesTheItemsPurchasePriceInTheDocumentsCurrency)
{
    // The item's price is taken as it stands and never converted: with a bill rate of 1.5 the
    // prices are still 18 and 12. If the purchase price is in another currency than the bill, the
    // line gets 0.
    const struct
    {
        const char *name;
        int currency;
        double item;
        double price;
    } cases[] = {
        {"local bill: the local purchase price", 1, Plain, 18},
        {"dollar bill, dollar item: the item-currency purchase price", 2, Dollar, 12},
        {"euro bill, dollar item: no price", 3, Dollar, 0},
        {"dollar bill, local item: no price", 2, Plain, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(3, Supplier, {{"Bl_cur", c.currency}, {"Bl_CurPrice", 1.5}});
        lines().append();
        // The price of 99 is typed before the item on purpose. It must be replaced even where the
        // item offers nothing, so a case expecting 0 cannot pass on an untouched default.
        type({{"Or_prc", 99}, {"Or_InvNum", c.item}});
        EXPECT_DOUBLE_EQ(line("Or_prc").asFloat(), c.price);
        EXPECT_EQ(line("Or_Flag").asInt(), 1);
        lines().cancel();
    }
}

// Price, discount and quantity as typed, and what the posted line stores for the posting and
// the balances.
TEST_F(LineRulesTest, APostedLineStoresItsPricesAndTotalsInEveryCurrency)
{
    // Both rates carry the date that startDocument() gives its bills. The rate of 1.25 differs
    // from the bill rate of 1.5, so the results show which of the two was used.
    addRate(2, QDate(2026, 3, 1), 1.25);
    addRate(3, QDate(2026, 3, 1), 2);
    // `net` and `total` are in the bill's currency as typed, `local` and `total2` in local
    // currency, and `itemPrice` is in the item's own currency, left empty for items kept in the
    // local one.
    struct Case
    {
        const char *name;
        int type;
        int currency;
        double rate;
        double vatPercent;
        int includesVat;
        bool vatFromTotal;
        double item;
        double price;
        double discount;
        double quantity;
        double net;          // Or_prc2
        double total;        // Or_total
        double local;        // Or_prc11
        double total2;       // Or_total2
        QVariant itemPrice;  // Or_prc22
    };
    // VAT leaves the local columns and not the typed ones: 11.6 at rate 1.5 stays 11.6, while 11.6
    // / 1.16 x 1.5 gives 15. A local total is rounded from the full total and not from the rounded
    // price: 3 x 3.333 = 9.999 becomes 10, where 3 x 3.33 would be 9.99. The dollar price goes
    // through local currency: 10 euros at 2 are 20, and 20 / 1.25 is 16. On a dollar bill it is
    // taken directly, so 10.004 stays whole.
    const Case cases[] = {
        {"percent discount", 1, 1, 1, 0, 0, false, Plain, 10, 5, 3, 9.5, 28.5, 9.5, 28.5, {}},
        // The price after a discount kept as it shows in the price decimals, so that the
        // printed line reads 40 x 0.34 = 13.60 (not 0.342).
        {"discounted price in the price decimals", 1, 1, 1, 0, 0, false, Plain, 0.38, 10, 40,
         0.34, 13.6, 0.34, 13.6, {}},
        {"customs percent added, total without it", 130, 1, 1, 0, 0, false, Plain, 10, 5, 3,
         10.5, 30, 10.5, 30, {}},
        {"prices include VAT, the type takes none from the total", 1, 1, 1, 16, 1, false, Plain,
         116, 0, 1, 116, 116, 116, 116, {}},
        {"prices include VAT, deducted from the total", 1, 1, 1, 16, 1, true, Plain, 116, 0, 1,
         116, 116, 100, 100, {}},
        {"prices include VAT whatever the type", 1, 1, 1, 16, 2, false, Plain, 116, 0, 2, 116,
         232, 100, 200, {}},
        {"local amounts rounded to the local decimals", 1, 1, 1, 0, 0, false, Plain, 3.333, 0, 3,
         3.333, 9.999, 3.33, 10, {}},
        {"ties to even", 1, 1, 1, 0, 0, false, Plain, 0.125, 0, 1, 0.125, 0.125, 0.12, 0.12, {}},
        {"foreign bill", 1, 2, 1.5, 0, 0, false, Plain, 10, 0, 2, 10, 20, 15, 30, {}},
        {"foreign bill, prices include VAT", 1, 2, 1.5, 16, 1, true, Plain, 11.6, 0, 2, 11.6,
         23.2, 15, 30, {}},
        {"dollar item on a local bill", 1, 1, 1, 0, 0, false, Dollar, 10, 0, 1, 10, 10, 10, 10,
         8},
        {"dollar item on a local bill, VAT included", 1, 1, 1, 16, 1, true, Dollar, 11.6, 0, 1,
         11.6, 11.6, 10, 10, 8},
        {"dollar item on a dollar bill", 1, 2, 1.5, 0, 0, false, Dollar, 10.004, 0, 1, 10.004,
         10.004, 15.006, 15.01, 10.004},
        {"dollar item on a dollar bill, VAT included", 1, 2, 1.5, 16, 1, true, Dollar, 11.6, 0,
         1, 11.6, 11.6, 15, 15, 10},
        {"dollar item on a euro bill", 1, 3, 2, 0, 0, false, Dollar, 10, 0, 1, 10, 10, 20, 20,
         16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This switch counts for a bill whose prices include VAT by the value 1; with the value 2
        // the VAT comes out even when the switch is off, as the case of 116 giving 100 shows.
        dm->VatFromTot = c.vatFromTotal;
        startDocument(c.type, Customer,
                      {{"Bl_cur", c.currency}, {"Bl_CurPrice", c.rate},
                       {"Bl_vatpc", c.vatPercent}, {"Bl_IncVat", c.includesVat}});
        // The item comes first because it fills in its own price, which the typed one then
        // replaces.
        newLine(c.item);
        type({{"Or_prc", c.price}, {"Or_descnt", c.discount}, {"Or_qnt", c.quantity}});
        lines().post();
        const qint64 serial = currentLine();
        EXPECT_DOUBLE_EQ(stored("Or_prc2", serial).toDouble(), c.net);
        EXPECT_DOUBLE_EQ(stored("Or_total", serial).toDouble(), c.total);
        EXPECT_DOUBLE_EQ(stored("Or_prc11", serial).toDouble(), c.local);
        EXPECT_DOUBLE_EQ(stored("Or_total2", serial).toDouble(), c.total2);
        // An item in local currency must leave the column empty; comparing numbers alone would let
        // a 0 pass as well.
        if (c.itemPrice.isValid())
            EXPECT_DOUBLE_EQ(stored("Or_prc22", serial).toDouble(), c.itemPrice.toDouble());
        else
            EXPECT_TRUE(stored("Or_prc22", serial).isNull());
        EXPECT_DOUBLE_EQ(stored("Or_qnt2", serial).toDouble(), 0);   // an empty bonus is 0
    }
    // The dollar rate was on file for the day, so even the dollar item on a euro bill raised no
    // question.
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << shown();
}

TEST_F(LineRulesTest, AMissingRateOfTheItemsCurrencyIsAskedForAndKept)
{
    startDocument(1, Customer);
    newLine(Dollar);
    type({{"Or_prc", 10}});
    // No rate given: the line is not saved and stays as typed.
    EXPECT_THROW(lines().post(), Platform::RuleError);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(lines().state(), Platform::DatasetState::Insert);
    EXPECT_EQ(linesOfDocument(), 0);

    // The same line is posted again without retyping. 10 / 1.6 gives 6.25, and the answer is also
    // written to the rates table.
    prompt.answer = 1.6;
    lines().post();
    EXPECT_DOUBLE_EQ(stored("Or_prc22", currentLine()).toDouble(), 6.25);
    EXPECT_DOUBLE_EQ(value("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = 2").toDouble(), 1.6);
    // The next line of that day finds the rate.
    newLine(Dollar);
    type({{"Or_prc", 8}});
    lines().post();
    // Still 2, one question for the refused post and one for the answered one; this post found the
    // stored rate and 8 / 1.6 gives 5.
    EXPECT_EQ(prompt.asked, 2);
    EXPECT_DOUBLE_EQ(stored("Or_prc22", currentLine()).toDouble(), 5);
}

TEST_F(LineRulesTest, ItemsSoldByValueTakeTheirQuantityOrPriceFromTheTotal)
{
    // Item 20 gets its quantity from the typed total, item 21 its price.
    addItem(20, {{"M_name", s("وقود")}, {"M_QntEqTotOnPrc", 1}});
    addItem(21, {{"M_name", s("قماش")}, {"M_PrcEqTotOnQnt", 1}});
    // After the division the total is worked out again from the rounded figures: 10 / 3 gives
    // 3.333 units, and these make 9.999 and not 10. A discount is taken off first, so 20 / (1 -
    // 0.2) is 25. Where the typed total equals `lineTotal`, nothing is divided and 4 x 0.8 gives
    // 3.2.
    const struct
    {
        const char *name;
        double item;
        Columns typed;
        double lineTotal;   // the total when the cell was entered
        double quantity;
        double price;
        double net;
        double total;
    } cases[] = {
        {"quantity = total / price", 20, {{"Or_prc", 0.8}, {"Or_total", 20}}, 0, 25, 0.8, 0.8,
         20},
        {"the discount is an amount per unit", 20,
         {{"Or_prc", 1}, {"Or_descnt", 0.2}, {"Or_total", 20}}, 0, 25, 1, 0.8, 20},
        {"quantity rounded to 3 decimals", 20, {{"Or_prc", 3}, {"Or_total", 10}}, 0, 3.333, 3, 3,
         9.999},
        {"an unchanged total keeps the quantity", 20,
         {{"Or_prc", 0.8}, {"Or_qnt", 4}, {"Or_total", 20}}, 20, 4, 0.8, 0.8, 3.2},
        {"price = total / quantity", 21, {{"Or_qnt", 4}, {"Or_total", 10}}, 0, 4, 2.5, 2.5, 10},
        {"no price from a total of 0", 21, {{"Or_prc", 3}, {"Or_qnt", 4}, {"Or_total", 0}}, 0, 4,
         3, 3, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(1, Customer);
        // Plays the part of the grid, which notes the total on entering the cell. The rule
        // compares the typed total with it to tell a real change from a mere visit.
        dm->LineTotal = c.lineTotal;
        newLine(c.item);
        type(c.typed);
        lines().post();
        const qint64 serial = currentLine();
        EXPECT_DOUBLE_EQ(stored("Or_qnt", serial).toDouble(), c.quantity);
        EXPECT_DOUBLE_EQ(stored("Or_prc", serial).toDouble(), c.price);
        EXPECT_DOUBLE_EQ(stored("Or_prc2", serial).toDouble(), c.net);
        EXPECT_DOUBLE_EQ(stored("Or_total", serial).toDouble(), c.total);
    }

    // A line posted again without a change is not derived again from its total.
    startDocument(1, Customer);
    dm->LineTotal = 0;
    newLine(20);
    type({{"Or_prc", 0.8}, {"Or_total", 20}});
    lines().post();
    // The line has to be in the table before the direct update below can reach it, and the requery
    // then brings the changed quantity into the dataset.
    writeDocument();
    db().execute(s("UPDATE Fborder SET Or_qnt = 30 WHERE Or_SerNo = :s"),
                 {{s("s"), currentLine()}});
    lines().requery();
    lines().edit();
    lines().post();
    // Deriving again from the old total would give 20 / 0.8 = 25. The 30 stays, and the total
    // follows it: 30 x 0.8 = 24.
    EXPECT_DOUBLE_EQ(stored("Or_qnt", currentLine()).toDouble(), 30);
    EXPECT_DOUBLE_EQ(stored("Or_total", currentLine()).toDouble(), 24);
}

TEST_F(LineRulesTest, AWholesaleQuantityGivesTheQuantityInUnits)
{
    startDocument(1, Customer);
    newLine(Pack);
    // 2 packs of 12 units make 24. A pack count of 0, or an item without units per pack, leaves
    // the quantity alone instead of clearing it.
    type({{"Or_JmlhQnt", 2}});
    EXPECT_DOUBLE_EQ(line("Or_qnt").asFloat(), 24);
    type({{"Or_JmlhQnt", 0}});
    EXPECT_DOUBLE_EQ(line("Or_qnt").asFloat(), 24);
    type({{"Or_InvNum", Plain}, {"Or_JmlhQnt", 3}});   // no units per pack
    EXPECT_DOUBLE_EQ(line("Or_qnt").asFloat(), 24);
}

TEST_F(LineRulesTest, SizesAndWeightsGiveTheQuantity)
{
    dm->PriceDecimals = 2;
    // Rule 1 multiplies all sizes and the count, rule 2 leaves the height out, and rule 3 divides
    // the volume by 10,000: 200 x 100 x 1 x 2 gives 4. For poultry the width holds the gross
    // weight and the height the tare of a crate: 120 - 10 x 1.5 = 105, with the tare of 15 written
    // to the length. A missing count gives 0, but a missing size leaves the default quantity of 1.
    const struct
    {
        const char *name;
        int workType;
        int sizeRule;
        Columns sizes;
        double quantity;
        double length;   // Or_Lenght afterwards (poultry: the total tare)
        double net;
        double total;
    } cases[] = {
        {"volume", 0, 1,
         {{"Or_Lenght", 2}, {"Or_Width", 3}, {"Or_Height", 4}, {"Or_Cntr", 2}}, 48, 2, 9.5,
         456},
        {"foam factory: always a volume", 2, 0,
         {{"Or_Lenght", 1.5}, {"Or_Width", 2}, {"Or_Height", 1}, {"Or_Cntr", 3}}, 9, 1.5, 9.5,
         85.5},
        {"area", 0, 2, {{"Or_Lenght", 2.5}, {"Or_Width", 4}, {"Or_Cntr", 3}}, 30, 2.5, 9.5, 285},
        {"volume in ten thousandths", 0, 3,
         {{"Or_Lenght", 200}, {"Or_Width", 100}, {"Or_Height", 1}, {"Or_Cntr", 2}}, 4, 200, 9.5,
         38},
        {"poultry: gross less the crates' tare", 7, 0,
         {{"Or_Width", 120}, {"Or_Height", 1.5}, {"Or_Cntr", 10}}, 105, 15, 9.5, 997.5},
        {"no count: quantity 0", 0, 1, {{"Or_Lenght", 2}, {"Or_Width", 3}, {"Or_Height", 4}}, 0,
         2, 9.5, 0},
        {"a missing size: nothing", 0, 1, {{"Or_Lenght", 2}, {"Or_Width", 3}, {"Or_Cntr", 2}}, 1,
         2, 9.5, 9.5},
        {"no size rule: nothing", 0, 0,
         {{"Or_Lenght", 2}, {"Or_Width", 3}, {"Or_Height", 4}, {"Or_Cntr", 2}}, 1, 2, 9.5, 9.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->WorkType = c.workType;
        startDocument(1, Customer);
        newLine(Plain);
        // The size rule is set before the sizes so that they are worked out by it. The discount of
        // 5 is a percentage here, since the line is not marked for the price list: 10 becomes 9.5.
        type({{"Or_SizeCode", c.sizeRule}, {"Or_prc", 10}, {"Or_descnt", 5}});
        type(c.sizes);
        EXPECT_DOUBLE_EQ(line("Or_qnt").asFloat(), c.quantity);
        EXPECT_DOUBLE_EQ(line("Or_Lenght").asFloat(), c.length);
        lines().post();
        EXPECT_DOUBLE_EQ(stored("Or_prc2", currentLine()).toDouble(), c.net);
        EXPECT_DOUBLE_EQ(stored("Or_total", currentLine()).toDouble(), c.total);
    }
}

TEST_F(LineRulesTest, AnItemWithSizesSetsTheLinesSizeRule)
{
    // The item brings size rule 3, yet the quantity below is the poultry one, so the work type
    // takes precedence over the item's rule.
    addItem(30, {{"M_name", s("دجاج")}, {"M_UseSize", 1}, {"M_SizeType", 3}, {"M_Weight", 1.5}});
    // With these switches the size columns open for typing; the first test shows them read-only on
    // a line without sizes.
    dm->SnfUseSize = true;
    dm->ShowCntr = true;
    dm->WorkType = 7;
    startDocument(1, Customer);
    newLine(30);
    EXPECT_TRUE(line("Or_SnfSize").asBool());
    EXPECT_EQ(line("Or_SizeCode").asInt(), 3);
    EXPECT_DOUBLE_EQ(line("Or_Height").asFloat(), 1.5);   // the crate's tare
    EXPECT_FALSE(line("Or_Height").isReadOnly());
    EXPECT_FALSE(line("Or_Cntr").isReadOnly());
    type({{"Or_Width", 120}, {"Or_Cntr", 10}});
    EXPECT_DOUBLE_EQ(line("Or_qnt").asFloat(), 105);

    // An item without sizes clears the sizes and leaves the quantity as it was.
    type({{"Or_InvNum", Plain}});
    // The sizes are emptied without working out the quantity again. An empty count would otherwise
    // turn the 105 into 0.
    EXPECT_FALSE(line("Or_SnfSize").asBool());
    for (const char *name : {"Or_Lenght", "Or_Width", "Or_Height", "Or_Cntr"}) {
        EXPECT_TRUE(line(name).isNull()) << name;
        EXPECT_FALSE(line(name).isReadOnly()) << name;
    }
    EXPECT_DOUBLE_EQ(line("Or_qnt").asFloat(), 105);
}

TEST_F(LineRulesTest, EmptyLinesAreDiscardedSilently)
{
    startDocument(1, Customer);
    // In the fuel-station window the line's store stands for the pump, so the last case lacks a
    // store although item and quantity are there.
    const struct
    {
        const char *name;
        Columns typed;
        bool fuelStation;
    } cases[] = {
        {"no item", {{"Or_prc", 5}}, false},
        {"item 0", {{"Or_InvNum", 0}}, false},
        {"no quantity", {{"Or_InvNum", Plain}, {"Or_qnt", QVariant()}}, false},
        {"no pump in the fuel-station window", {{"Or_InvNum", Plain}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->PetrSaleBilFOpen = c.fuelStation;
        lines().append();
        type(c.typed);
        // Abort ends the post without a message. The line is gone afterwards and the dataset is
        // back in Browse, so leaving an untouched grid line never troubles the user.
        EXPECT_THROW(lines().post(), Platform::Abort);
        EXPECT_EQ(lines().state(), Platform::DatasetState::Browse);
        EXPECT_EQ(linesOfDocument(), 0);
        EXPECT_TRUE(lines().isEmpty());
    }
    dm->PetrSaleBilFOpen = false;

    // A saved line whose quantity is cleared is deleted.
    newLine(Plain);
    lines().post();
    newLine(Plain);
    // The two lines have quantities 1 and 2, so the check at the end can tell that the cleared
    // line went and the other one stayed and became current.
    type({{"Or_qnt", 2}});
    lines().post();
    EXPECT_EQ(linesOfDocument(), 2);
    type({{"Or_qnt", QVariant()}});
    EXPECT_THROW(lines().post(), Platform::Abort);
    EXPECT_EQ(linesOfDocument(), 1);
    EXPECT_EQ(lines().recordCount(), 1);
    EXPECT_DOUBLE_EQ(line("Or_qnt").asFloat(), 1);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << shown();
}

TEST_F(LineRulesTest, SubStoresGiveAStorelessLineTheMainStore)
{
    // The main store fills a gap and nothing more: a line that names store 2 keeps it.
    dm->UseSubStores = true;
    dm->MainInvNum = 3;
    startDocument(1, Customer);
    newLine(Plain);
    lines().post();
    EXPECT_EQ(stored("Or_InvNo", currentLine()).toInt(), 3);
    newLine(Plain);
    type({{"Or_InvNo", 2}});
    lines().post();
    EXPECT_EQ(stored("Or_InvNo", currentLine()).toInt(), 2);
}

TEST_F(LineRulesTest, AnIncomingLineRecordsANewExpiryDateOnce)
{
    const QDate expiry(2027, 6, 30);
    auto expiryRows = [this] { return count("INVExpDate"); };
    // The cases build on each other, since `rows` is the running count of the table. Moving or
    // removing a case changes the numbers expected after it.
    const struct
    {
        const char *name;
        int type;
        bool typeUsesExpiry;
        QVariant date;
        double quantity;
        int rows;   // INVExpDate rows afterwards
    } cases[] = {
        {"outgoing line: none", 1, true, expiry, 4, 0},
        {"type without expiry dates: none", 3, false, expiry, 4, 0},
        {"no date: none", 3, true, QVariant(), 4, 0},
        {"incoming line: a new row", 3, true, expiry, 4, 1},
        {"the same date again: no second row", 3, true, expiry, 6, 1},
        {"another date: a second row", 3, true, QDate(2027, 1, 31), 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.type, Supplier);
        dm->ExpDate = c.typeUsesExpiry;
        newLine(Plain);
        const int rowsBefore = expiryRows();
        type({{"Or_qnt", c.quantity}, {"Or_ExpDate", c.date}});
        lines().post();
        // Posting the line alone must not touch the table, or a document given up before its save
        // would leave an expiry row behind.
        EXPECT_EQ(expiryRows(), rowsBefore);
        writeDocument();   // the line was held until now: the save records the date
        EXPECT_EQ(expiryRows(), c.rows);
    }
    // The later line of 6 for the same date neither adds a row nor changes this one, so the
    // figures are still those of the first line.
    Platform::Statement row(db(), s("SELECT INV_NUM, BBalQnt, WardQnt, SadrQnt, LBalQnt "
                                    "FROM INVExpDate WHERE ExpDate = :d"));
    row.bind({{s("d"), expiry}});
    ASSERT_TRUE(row.next());
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), Plain);
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 4);   // the first line's quantity
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 0);
    EXPECT_DOUBLE_EQ(row.value(4).toDouble(), 4);
}

TEST_F(LineRulesTest, SerialNumbersBelongToTheirLine)
{
    startDocument(1, Customer);
    Platform::Dataset &serials = dm->FBordSNo;
    serials.open();
    // This line keeps its default quantity of 1 and the next one gets 3. The final check uses
    // these quantities to recognise the lines, because their keys may differ after the save.
    newLine(Plain);
    lines().post();
    const qint64 first = currentLine();
    serials.append();
    EXPECT_EQ(serials.field(s("Ord_SerNo")).asLongLong(), first);
    serials.field(s("Ord_Number")).setValue(s("SN-1"));
    serials.post();

    // A line still being added is saved first, so that its serials have its key.
    newLine(Plain);
    type({{"Or_qnt", 3}});
    serials.append();
    // Appending the serial has posted the open line; without that there would be no line for the
    // serial to belong to.
    EXPECT_EQ(lines().state(), Platform::DatasetState::Browse);
    const qint64 second = currentLine();
    EXPECT_NE(second, first);
    EXPECT_EQ(serials.field(s("Ord_SerNo")).asLongLong(), second);
    serials.field(s("Ord_Number")).setValue(s("SN-2"));
    serials.post();
    // Two serials exist by now, but the dataset shows those of the current line alone.
    EXPECT_EQ(serials.recordCount(), 1);
    // Saved, each serial belongs to its line under the line's real key.
    writeDocument();
    const char *lineOf = "SELECT o.Or_qnt FROM FBordSNo s JOIN Fborder o ON o.Or_SerNo = s.Ord_SerNo "
                         "WHERE s.Ord_Number = :n";
    EXPECT_EQ(value(lineOf, {{s("n"), s("SN-2")}}).toDouble(), 3);
    EXPECT_EQ(value(lineOf, {{s("n"), s("SN-1")}}).toDouble(), 1);
}

TEST_F(LineRulesTest, TheLineSumsOfTheCurrentDocument)
{
    // Nothing is written to the tables in this test, so the sums have to include lines that the
    // dataset still holds.
    startDocument(1, Customer);
    newLine(Plain);
    type({{"Or_qnt", 2}, {"Or_prc", 10}});
    lines().post();
    newLine(Plain);
    type({{"Or_Width", 7}, {"Or_Height", 1.5}, {"Or_Cntr", 4}, {"Or_qnt", 3}, {"Or_prc", 5}});
    lines().post();
    dm->OpenQSumOrdQnt();
    Platform::Dataset &sums = dm->QSumOrdQnt;
    EXPECT_DOUBLE_EQ(sums.field(s("SOrdQnt")).asFloat(), 5);
    EXPECT_DOUBLE_EQ(sums.field(s("SOrdcntr")).asFloat(), 4);
    EXPECT_DOUBLE_EQ(sums.field(s("SOrdWidth")).asFloat(), 7);
    EXPECT_DOUBLE_EQ(sums.field(s("SOrdTotal")).asFloat(), 35);
    // The height is summed times the count, 1.5 x 4 = 6, which is the total tare; the width is a
    // plain sum.
    EXPECT_DOUBLE_EQ(sums.field(s("SOrdHeight")).asFloat(), 6);
    // The sums must also be found by name, and as the same object.
    EXPECT_EQ(dm->findDataset(s("QSumOrdQnt")), &sums);
}

TEST_F(LineRulesTest, APumpLineTakesTheLastReadingOfThePumpAsItsPreviousReading)
{
    bool fuelBill = true;
    // Saves a one-line bill with a reading for a pump. The previous and current readings are typed
    // after the store, because entering the store fills the previous reading by itself. `fuelBill`
    // is captured by reference, so switching it affects the calls that follow.
    auto reading = [this, &fuelBill](const QDate &date, double store, double current) {
        startDocument(1, Customer, {{"Bl_date", date}, {"Bl_Class", fuelBill ? 1 : 0}});
        newLine(Plain);
        type({{"Or_InvNo", store}, {"Or_Height", current - 100}, {"Or_Width", current}});
        lines().post();
        writeDocument();   // an earlier bill, saved
    };
    // Without this switch entering a store does not look for a reading, as the end of the test
    // shows.
    dm->PetrSaleBilFOpen = true;
    reading(QDate(2026, 2, 1), 1, 500);
    reading(QDate(2026, 2, 20), 1, 900);
    reading(QDate(2026, 2, 25), 2, 4000);   // another pump
    fuelBill = false;
    reading(QDate(2026, 2, 26), 1, 7000);   // a bill of the general window is no shift
    fuelBill = true;
    reading(QDate(2026, 4, 1), 1, 8000);    // a later shift is not before this one
    startDocument(1, Customer, {{"Bl_Class", 1}});
    newLine(Plain);
    type({{"Or_InvNo", 1}});
    // Each of the other readings is ruled out by one condition: 500 is older, 4000 is from another
    // pump, 7000 from a bill of another class, and 8000 from a date after this bill's 1 March.
    EXPECT_DOUBLE_EQ(line("Or_Height").asFloat(), 900);
    EXPECT_FALSE(line("Or_Width").isReadOnly());
    type({{"Or_InvNo", 3}});   // a pump never read
    // With no reading on file the column is left alone, so it still shows the value of the pump
    // entered before.
    EXPECT_DOUBLE_EQ(line("Or_Height").asFloat(), 900);

    // Outside the fuel-station window the store is only a store.
    dm->PetrSaleBilFOpen = false;
    newLine(Plain);
    type({{"Or_InvNo", 1}});
    EXPECT_TRUE(line("Or_Height").isNull());
}

// A sale bill whose lines are entered through the line rules, with a VAT-inclusive price and a
// trailing empty line still open, is saved and posted: the entry takes the lines' local totals
// and the item's balance follows them.
TEST_F(LineRulesTest, ABillEnteredLineByLineIsSavedAndPosted)
{
    // Set together with the header's VAT flag, this takes the VAT out of the lines' local totals,
    // on which the whole entry below rests.
    dm->VatFromTot = true;
    startDocument(1, Customer, {{"Bl_vatpc", 16}, {"Bl_IncVat", 1}});
    newLine(Plain);                                    // price 25 from the price level
    type({{"Or_qnt", 2}, {"Or_descnt", 20}});          // 20 a unit, 40, VAT included
    lines().post();
    newLine(Service);
    type({{"Or_prc", 11.6}, {"Or_qnt", 5}});           // 58, VAT included
    lines().post();
    newLine(Plain);                                    // the grid's next line, left empty
    // Clearing the item leaves the line in the Insert state, so the save has to deal with an open
    // line that must not be stored.
    type({{"Or_InvNum", QVariant()}});

    // The window's totals: the lines' document total and the VAT in it.
    dm->OpenQSumOrdQnt();
    const double gross = dm->QSumOrdQnt.field(s("SOrdTotal")).asFloat();
    EXPECT_DOUBLE_EQ(gross, 98);
    double net = 0;
    // The open line is among the rows but adds nothing: 40 / 1.16 = 34.48 and 58 / 1.16 = 50.
    for (int row = 0; row < lines().recordCount(); ++row)
        net += lines().valueAt(row, line("Or_total2").index()).toDouble();
    EXPECT_DOUBLE_EQ(net, 84.48);   // 34.48 + 50
    Platform::Dataset &bills = dm->fbills;
    bills.edit();
    // The window normally fills the header totals, so the test does it by hand. The VAT is the
    // difference of gross and net, 98 - 84.48 = 13.52, which makes the two sides of the entry meet
    // to the last decimal.
    for (const char *name : {"Bl_total", "Bl_total2", "Bl_ntotal", "Bl_ntotal2"})
        bills.field(s(name)).setValue(net);
    for (const char *name : {"Bl_vatam", "Bl_vatam2"})
        bills.field(s(name)).setValue(Platform::roundTo(gross - net, 2));
    for (const char *name : {"Bl_pay", "Bl_pay2"})
        bills.field(s(name)).setValue(gross);

    TAcntKaed kaed;
    // Saves the document with its held lines and posts it to the accounts; everything after this
    // is read from the results.
    SaveDocument(kaed);
    const qint64 bill = currentDocument();
    EXPECT_EQ(linesOfDocument(), 2);
    EXPECT_FALSE(lines().isEditing());

    struct Line
    {
        double account;
        int side;
        double amount;
    };
    // In the order of the entry's line numbers. Side 1 holds 98 and side 2 holds 13.52 + 50 +
    // 34.48, also 98. The service has no sales account of its own and falls to the general one.
    const std::vector<Line> expected{
        {Customer, 1, 98}, {Vat, 2, 13.52}, {Sales, 2, 50}, {ItemSales, 2, 34.48}};
    Platform::Statement entry(db(), s("SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1 FROM AcTran t "
                                      "JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                                      "WHERE d.Dl_BlSerNo = :s ORDER BY t.Tr_Num"));
    entry.bind({{s("s"), bill}});
    std::vector<Line> written;
    while (entry.next())
        written.push_back({entry.value(0).toDouble(), entry.value(1).toInt(),
                           entry.value(2).toDouble()});
    // Must stop the test when it fails, since the loop below reads both lists by the same index.
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].account, expected[i].account);
        EXPECT_EQ(written[i].side, expected[i].side);
        EXPECT_DOUBLE_EQ(written[i].amount, expected[i].amount);
    }
    // Balances are signed: an amount on side 1 raises the balance and one on side 2 lowers it.
    EXPECT_DOUBLE_EQ(accountColumn(Customer, "MS_LBAL"), 98);
    EXPECT_DOUBLE_EQ(accountColumn(ItemSales, "MS_LBAL"), -34.48);
    EXPECT_DOUBLE_EQ(accountColumn(Sales, "MS_LBAL"), -50);
    EXPECT_DOUBLE_EQ(accountColumn(Vat, "MS_LBAL"), -13.52);

    // The item left the store at its local price net of VAT; the service moved no stock.
    auto item = [this](double number, const char *column) {
        return db().scalar(QStringLiteral("SELECT %1 FROM Finmast WHERE M_NUM = :n")
                               .arg(QLatin1String(column)),
                           {{s("n"), number}}).toDouble();
    };
    EXPECT_DOUBLE_EQ(item(Plain, "M_stot"), 2);
    EXPECT_DOUBLE_EQ(item(Plain, "M_LBAL"), 18);
    EXPECT_DOUBLE_EQ(item(Plain, "M_satot"), 34.48);
    // The average sale price, 34.48 / 2.
    EXPECT_DOUBLE_EQ(item(Plain, "M_SALPRS"), 17.24);
    EXPECT_DOUBLE_EQ(item(Service, "M_stot"), 5);   // a service counts its sales
    EXPECT_DOUBLE_EQ(item(Service, "M_satot"), 50);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << shown();
}

// A line or a document header holding an amount the books cannot hold (not a finite number,
// or beyond 15 significant digits at the company's decimals) is refused when it is posted,
// with a message, and stays as typed; nothing of it is held for the save.
TEST_F(LineRulesTest, AnAmountTheBooksCannotHoldIsRefusedWhenPosted)
{
    // The limit depends on the decimals: with 2 of them, 15 digits leave 13 before the point. That
    // is the figure named in the message.
    dm->LocalDecimals = 2;
    const QString notANumber = s("لا يمكن حفظ المبلغ: القيمة ليست رقماً");
    const QString beyond = s("لا يمكن حفظ المبلغ: أكبر مبلغ تحفظه الدفاتر 9,999,999,999,999.99");
    startDocument(1, Customer);
    // The last case sits just past the limit; the largest amount that still fits is posted after
    // the loop.
    const struct
    {
        const char *column;
        double value;
        const QString &message;
    } cases[] = {
        {"Or_prc", std::numeric_limits<double>::infinity(), notANumber},
        {"Or_qnt", std::numeric_limits<double>::quiet_NaN(), notANumber},
        {"Or_prc", 1e300, beyond},
        {"Or_qnt", 99999999999999999999.0, beyond},
        {"Or_prc", 10000000000000.0, beyond},   // a total of 10,000,000,000,000.00
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.value);
        newLine(Plain);
        // The quantity of 1 makes the line's total equal to the price. In the cases that test the
        // quantity, the second value replaces the 1.
        type({{"Or_qnt", 1}, {c.column, c.value}});
        // A plain try block, because the text of the message has to be compared and not just the
        // type of the exception.
        try {
            lines().post();
            ADD_FAILURE() << "posted";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), c.message);
        }
        EXPECT_EQ(lines().state(), Platform::DatasetState::Insert);
        // A refused line stays open, so it must be dropped before the next case appends its own.
        lines().cancel();
        EXPECT_EQ(linesOfDocument(), 0);
    }
    newLine(Plain);
    type({{"Or_qnt", 1}, {"Or_prc", 9999999999999.99}});
    lines().post();
    EXPECT_DOUBLE_EQ(line("Or_total2").asFloat(), 9999999999999.99);

    Platform::Dataset &bills = dm->fbills;
    bills.edit();
    bills.field(s("Bl_expnc1")).setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(bills.post(), Platform::RuleError);
    EXPECT_EQ(bills.state(), Platform::DatasetState::Edit);
    // The header is still in the same edit, so correcting the one column is enough for the post to
    // go through.
    bills.field(s("Bl_expnc1")).setValue(0);
    bills.post();
}

// The earlier lines of an item for an account, as the document windows show them: the item's
// lines on the account's other stored documents of the current type's kind, newest first.
TEST_F(LineRulesTest, TheEarlierLinesOfAnItemForAnAccount)
{
    // Written straight to the tables to control keys and dates. Keys and numbers differ: the bill
    // with key 5 has number 4, and the purchase bill with key 4 has number 1. The lists expected
    // below hold numbers.
    db().executeScript(s(
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno) VALUES"
        " (1, 1, 1, '2026-01-05', 1201), (2, 1, 2, '2026-02-10', 1201),"
        " (3, 1, 3, '2026-02-11', 2101), (4, 3, 1, '2026-01-20', 1201),"
        " (5, 1, 4, '2026-02-20', 1201), (6, 2, 1, '2026-02-21', 1201);"
        "INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_descnt, Or_prc2) VALUES"
        " (1, 10, 2, 25, 0, 25), (2, 10, 3, 24, 10, 21.6), (2, 11, 1, 5, 0, 5),"
        " (3, 10, 9, 20, 0, 20), (4, 10, 5, 18, 0, 18), (5, 10, 1, 26, 0, 26),"
        " (6, 10, 1, 25, 0, 25);"));
    // Types 1 and 2 both look at the bills of type 1, and types 3 and 4 at those of type 3. The
    // return with key 6 is therefore never shown, not even to another return.
    const struct
    {
        int docType;
        double item;
        QList<int> numbers;   // Bl_Num of the rows shown, in their order
    } cases[] = {
        {1, Plain, {2, 1}},       // bill 4 is the one being typed, the supplier's is not his
        {2, Plain, {2, 1}},       // a return looks at the sales bills
        {3, Plain, {1}},
        {4, Plain, {1}},
        {1, Service, {2}},
        {1, 99, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.docType);
        dm->DocType = c.docType;
        // The last argument is the key of the document being typed, which is left out of the
        // result.
        dm->ShowAccntPrices(Customer, c.item, 5);
        Platform::Dataset &earlier = dm->QSanfBills;
        QList<int> numbers;
        for (earlier.first(); !earlier.eof(); earlier.next())
            numbers << earlier.field(s("Bl_Num")).asInt();
        EXPECT_EQ(numbers, c.numbers);
    }
    dm->DocType = 1;
    // Run again because the last case left an empty result. The newest bill comes first: 24 less
    // 10 percent is 21.6, shown with two decimals.
    dm->ShowAccntPrices(Customer, Plain, 5);
    EXPECT_EQ(dm->QSanfBills.field(s("Or_prc2")).displayText(), s("21.60"));
    EXPECT_EQ(dm->QSanfBills.field(s("Bl_date")).asDate(), QDate(2026, 2, 10));
    EXPECT_EQ(dm->findDataset(s("QSanfBills")), &dm->QSanfBills);

    // One query that reaches the documents and the lines by index, never walking a table.
    Platform::Statement plan(db(), s("EXPLAIN QUERY PLAN ") + dm->QSanfBills.sql());
    plan.bind({{s("Account"), Customer}, {s("Type"), 1}, {s("Item"), Plain}, {s("SerNo"), 5}});
    QString detail;
    // Column 3 of an SQLite query plan holds the text of the step. SEARCH means that rows are
    // reached by a key or index, SCAN that a whole table or index is walked.
    while (plan.next())
        detail += plan.value(3).toString() + s("; ");
    EXPECT_TRUE(detail.contains(s("SEARCH Fbills"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(s("SEARCH Fborder"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(s("SCAN"))) << detail.toStdString();
}

TEST_F(LineRulesTest, TheFiguresOfAnItemAsShown)
{
    // Sets the figures that a posting would normally leave on the item.
    db().execute(s("UPDATE Finmast SET M_LBAL = 17, M_lprpr = 18.5, M_Lprpr2 = 5 WHERE M_NUM = :i"),
                 {{s("i"), Plain}});
    const std::optional<TDataModule1::InvPrices> figures = dm->ShowInvPrices(Plain);
    // The checks below read through the optional, so an empty one has to end the test here.
    ASSERT_TRUE(figures);
    // The balance shows three decimals, the prices two.
    EXPECT_EQ(figures->balance, s("17.000"));
    EXPECT_EQ(figures->lastPurchase, s("18.50"));
    EXPECT_EQ(figures->lastPurchaseForeign, s("5.00"));
    EXPECT_EQ(figures->salePrice, s("25.00"));
    // This item has no foreign sale price, and the text stays empty instead of showing a zero.
    EXPECT_EQ(figures->salePriceForeign, QString());
    // An unknown item and the number 0 both give no figures at all.
    EXPECT_FALSE(dm->ShowInvPrices(99));
    EXPECT_FALSE(dm->ShowInvPrices(0));
}
