#include "postingfixture.h"

#include "core/balances.h"
#include "core/lineprices.h"
#include "platform/rounding.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

using namespace Core;

namespace {

using Columns = std::vector<std::pair<const char *, QVariant>>;

// The window a document is entered in: its totals differ.
enum class Window { Bill, Dispatch, Customs };

// A line typed into the grid: the item, the price when the user types one (0: the price the
// item gives), quantity, discount percent (customs percent on a declaration) and the store
// when the user types one (0: the store the rules give); then what the line rules must store;
// last, further columns typed (bonus, expiry date) and a serial number typed for the line.
struct TypedLine
{
    double item;
    double price;
    double quantity;
    double discount;
    int store;
    // expected
    double prc;      // Or_prc
    double prc2;     // Or_prc2
    double total;    // Or_total
    double prc11;    // Or_prc11
    double total2;   // Or_total2
    Columns more = {};
    const char *serial = nullptr;
};

// The stock of `item` in `store` moved by `change`.
struct Move
{
    double item;
    int store;
    double change;
};

struct Options
{
    bool autoVoucher = false;    // DataModule1.BillHPay: the cash part becomes a voucher
    bool vatFromTotal = false;   // Counters.VatFromTot of the type
    bool dispatchPosts = false;  // Counters.Accnt of sales dispatches
    bool expiryDates = false;    // Counters.ExpDate of the type
};

// What the books hold of every account and item.
struct Books
{
    std::map<double, double> accounts;    // MS_LBAL
    std::map<double, double> accounts2;   // MS_LBAL2
    std::map<double, double> items;       // M_LBAL
    std::map<std::pair<double, int>, double> stores;   // INV_LBAL
};

bool lineBefore(const Line &a, const Line &b)
{
    return std::tie(a.account, a.side, a.amount) < std::tie(b.account, b.side, b.amount);
}

} // namespace

// The whole road of a document with item lines: the header and lines are typed through the
// dataset rules as the windows let a user type them (the grid leaving an empty line open at the
// end), the window's totals are taken, the document is saved with SaveDocument, and its entry,
// the account balances and the stock per store are checked; then it is cancelled, restored and
// erased by a plain delete of its row.
//
// The company of PostingTest, with sub-stores 1 and 2, item 10 booked to its own sales, returns,
// purchases and purchase-returns accounts (sale price 25, purchase price 18, 20 in store 1) and
// item 20 booked to none (sale price 12, purchase price 8, 20 in store 1), and a customer kept
// in dollars.
class DocumentRoadTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        addCurrency(2, "دولار");
        addAccount(ItemReturns, "مردودات مبيعات الصنف");
        addAccount(ItemPurchases, "مشتريات الصنف");
        addAccount(ItemPurchaseReturns, "مردودات مشتريات الصنف");
        addAccount(DollarCustomer, "زبون بالدولار", 2);
        addRate(2, QDate(2026, 3, 1), 3.5);
        db().execute(s("UPDATE Finmast SET M_SALEAC = :sa, M_SARTAC = :sr, M_PUREAC = :pu, "
                       "M_PURTAC = :pr, M_slpr1 = 25, M_DefPurPrice = 18 WHERE M_NUM = 10"),
                     {{s("sa"), ItemSales}, {s("sr"), ItemReturns}, {s("pu"), ItemPurchases},
                      {s("pr"), ItemPurchaseReturns}});
        db().execute(s("UPDATE Finmast SET M_slpr1 = 12, M_DefPurPrice = 8 WHERE M_NUM = 20"));
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_CUR, M_BBAL, M_LBAL, "
                       "M_slpr1, M_slpr11, M_DefPurPrice2) VALUES (30, 'صنف بالدولار', 0, 2, 20, 20, 30, 9, 7)"));
        db().execute(s("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) "
                       "VALUES (10, 1, 20, 20), (10, 2, 0, 0), (20, 1, 20, 20), (20, 2, 0, 0), "
                       "(30, 1, 20, 20), (30, 2, 0, 0)"));
        dm->UseSubStores = true;
        dm->MainInvNum = 1;
        dm->CommissionAccount = 0;
        if (!dm->fbills.isActive())
            dm->fbills.open();
    }

    // New (F6) in the window of `type`: the type's documents and options, a new row numbered and
    // dated by the type's policy, the typed number of a purchase-side document, the date, the
    // columns typed before the account (currency and rate), the account, the rest of the header;
    // the header is posted on leaving the number so that lines can refer to it.
    void newDocument(int type, int side, double account, const Columns &before,
                     const Columns &header)
    {
        dm->DocType = type;
        dm->DocSide = side;
        Platform::Dataset &bills = dm->fbills;
        bills.setFilter(QStringLiteral("bl_type=%1").arg(type));
        dm->RefreshCountersOptions();
        bills.append();
        SetNewDocNumber(type);
        if (bills.field(s("Bl_num")).isNull())   // the supplier's number, typed
            bills.field(s("Bl_num")).setValue(700 + type);
        bills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        for (const auto &[name, value] : before)
            bills.field(s(name)).setValue(value);
        if (account > 0)
            bills.field(s("Bl_acno")).setValue(account);
        for (const auto &[name, value] : header)
            bills.field(s(name)).setValue(value);
        bills.post();
        dm->NewRecordMode = true;
        if (!dm->fborder.isActive())
            dm->fborder.open();
    }

    // A line typed in the grid and left for the next one.
    void typeLine(const TypedLine &typed)
    {
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(typed.item);
        if (typed.price != 0)
            lines.field(s("Or_prc")).setValue(typed.price);
        lines.field(s("Or_qnt")).setValue(typed.quantity);
        if (typed.discount != 0)
            lines.field(s("Or_descnt")).setValue(typed.discount);
        if (typed.store != 0)
            lines.field(s("Or_InvNo")).setValue(typed.store);
        for (const auto &[name, value] : typed.more)
            lines.field(s(name)).setValue(value);
        lines.post();
        if (typed.serial) {
            Platform::Dataset &serials = dm->FBordSNo;
            if (!serials.isActive())
                serials.open();
            serials.append();
            serials.field(s("Ord_Number")).setValue(s(typed.serial));
            serials.post();
        }
    }

    // The grid's next line, on which the user typed nothing.
    void leaveEmptyLine() { dm->fborder.append(); }

    // The declaration window spreads its expenses over its one line as a landed unit cost.
    void allocateExpenses()
    {
        Platform::Dataset &bills = dm->fbills;
        Platform::Dataset &lines = dm->fborder;
        double expenses = 0;
        for (const char *name : {"Bl_expnc1", "Bl_expnc2", "Bl_expnc3", "Bl_expnc4"})
            expenses += bills.field(s(name)).asFloat();
        ASSERT_EQ(lines.recordCount(), 1);
        lines.first();
        lines.edit();
        lines.field(s("Or_qnt3")).setValue(expenses / lines.field(s("Or_qnt")).asFloat()
                                           + lines.field(s("Or_prc11")).asFloat());
        lines.post();
    }

    // The sum of a column over the document's lines as the line grid shows them (held until
    // the save), rounded like the window's total when `decimals` is given.
    double linesSum(const char *column, int decimals = -1)
    {
        Platform::Dataset &lines = dm->fborder;
        const int index = lines.field(s(column)).index();
        double sum = 0;
        for (int row = 0; row < lines.recordCount(); ++row)
            sum += lines.valueAt(row, index).toDouble();
        return decimals < 0 ? sum : Platform::roundTo(sum, decimals);
    }

    // The totals of the document's window from its lines; then the local copy of the cash
    // part, as the bill window's save fills it.
    void windowTotals(Window window)
    {
        Platform::Dataset &bills = dm->fbills;
        auto number = [&bills](const char *name) { return bills.field(s(name)).asFloat(); };
        auto set = [&bills](const char *name, double amount) {
            bills.field(s(name)).setValue(amount);
        };
        const double rate = bills.field(s("Bl_cur")).asInt() > 1 ? number("Bl_CurPrice") : 1;
        auto local = [this, rate](double amount) {
            return Platform::roundTo(amount * rate, dm->LocalDecimals);
        };
        bills.edit();
        switch (window) {
        case Window::Bill: {
            double total = linesSum("Or_total", 2);
            const double factor = 1 + number("Bl_vatpc") / 100;
            double discount = number("Bl_redam");
            if (number("Bl_redpc") > 0)
                discount = total / 100 * number("Bl_redpc");
            if (bills.field(s("Bl_IncVat")).asInt() == 1 && dm->VatFromTot)
                total /= factor;
            const double net = total - discount;
            const double vat = net * factor - net;
            const double pay = net + vat;
            set("Bl_total", total);
            set("Bl_redam", discount);
            set("Bl_ntotal", net);
            set("Bl_expnc2", 0);
            set("Bl_vatam", vat);
            set("Bl_pay", pay);
            set("Bl_total2", local(total));
            set("Bl_redam2", local(discount));
            set("Bl_ntotal2", local(net));
            set("Bl_expnc3", 0);
            set("Bl_vatam2", local(vat));
            set("Bl_pay2", local(pay));
            set("Bl_CashAm2", local(number("Bl_CashAm")));
            break;
        }
        case Window::Dispatch: {
            const double total = linesSum("Or_total");
            set("Bl_total", total);
            set("Bl_total2", local(total));
            break;
        }
        case Window::Customs: {
            const double total = linesSum("Or_total");
            const double total2 = linesSum("Or_total2");
            const double percent = number("Bl_redpc");
            const double vatPercent = number("Bl_vatpc");
            const double discount = total / 100 * percent;
            const double discount2 = total2 / 100 * percent;
            const double net = total - discount;
            const double net2 = total2 - discount2;
            set("Bl_total", total);
            set("Bl_redam", discount);
            set("Bl_ntotal", net);
            set("Bl_vatam", net / 100 * vatPercent);
            set("Bl_pay", net + net / 100 * vatPercent);
            set("Bl_total2", total2);
            set("Bl_redam2", discount2);
            set("Bl_ntotal2", net2);
            set("Bl_vatam2", net2 / 100 * vatPercent);
            set("Bl_pay2", net2 + net2 / 100 * vatPercent);
            break;
        }
        }
    }

    Books books()
    {
        Books books;
        Platform::Statement accounts(db(), s("SELECT MS_NUM, ifnull(MS_LBAL, 0), "
                                             "ifnull(MS_LBAL2, 0) FROM Facmast"));
        while (accounts.next()) {
            books.accounts[accounts.value(0).toDouble()] = accounts.value(1).toDouble();
            books.accounts2[accounts.value(0).toDouble()] = accounts.value(2).toDouble();
        }
        Platform::Statement items(db(), s("SELECT M_NUM, ifnull(M_LBAL, 0) FROM Finmast"));
        while (items.next())
            books.items[items.value(0).toDouble()] = items.value(1).toDouble();
        Platform::Statement stores(db(), s("SELECT INV_NUM, INV_NO, ifnull(INV_LBAL, 0) "
                                           "FROM INVMAST"));
        while (stores.next())
            books.stores[{stores.value(0).toDouble(), stores.value(1).toInt()}] =
                stores.value(2).toDouble();
        return books;
    }

    // The books hold `start` moved by the entry lines `entries` and the stock moves `moves`.
    void expectBooks(const Books &start, const std::vector<Line> &entries,
                     const std::vector<Move> &moves)
    {
        Books expected = start;
        for (const Line &line : entries)
            expected.accounts[line.account] += line.side == 1 ? line.amount : -line.amount;
        for (const Move &move : moves) {
            expected.stores[{move.item, move.store}] += move.change;
            expected.items[move.item] += move.change;
        }
        const Books now = books();
        for (const auto &[account, amount] : expected.accounts)
            EXPECT_NEAR(now.accounts.at(account), amount, 1e-9) << "account " << account;
        for (const auto &[item, quantity] : expected.items)
            EXPECT_NEAR(now.items.at(item), quantity, 1e-9) << "item " << item;
        for (const auto &[key, quantity] : expected.stores)
            EXPECT_NEAR(now.stores.at(key), quantity, 1e-9)
                << "item " << key.first << " store " << key.second;
    }

    void expectSameBooks(const Books &expected)
    {
        const Books now = books();
        EXPECT_EQ(now.accounts, expected.accounts);
        EXPECT_EQ(now.accounts2, expected.accounts2);
        EXPECT_EQ(now.items, expected.items);
        EXPECT_EQ(now.stores, expected.stores);
    }

    void expectEntry(qint64 document, std::vector<Line> expected)
    {
        std::sort(expected.begin(), expected.end(), lineBefore);
        expectLines(document, expected);
        double debit = 0;
        double credit = 0;
        for (const Line &line : entryLines(document))
            (line.side == 1 ? debit : credit) += line.amount;
        EXPECT_NEAR(debit, credit, 1e-9);
    }

    int rows(const char *sql, qint64 document)
    {
        return value(sql, {{s("s"), document}}).toInt();
    }

    // The rows every document leaves in the company file.
    std::vector<int> tableCounts()
    {
        std::vector<int> counts;
        for (const char *table : {"Fbills", "Fborder", "FBordSNo", "FbExAcNext", "Checks",
                                  "AcDaly", "AcTran"})
            counts.push_back(count(table));
        return counts;
    }

    // What the expiry-date rows of the items hold in stock.
    double expiryQuantity() { return value("SELECT total(LBalQnt) FROM INVExpDate").toDouble(); }

    // Makes fbills current on document `serial` as its list opens it.
    void openFromList(qint64 serial, int type)
    {
        dm->DocType = type;
        dm->fbills.setFilter(QStringLiteral("bl_type=%1").arg(type));
        dm->fbills.requery();
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
        dm->RefreshCountersOptions();
        dm->NewRecordMode = false;
    }

    static constexpr double ItemReturns = 4202, ItemPurchases = 5202, ItemPurchaseReturns = 5302,
                            DollarCustomer = 1202;
};

TEST_F(DocumentRoadTest, EachDocumentWithItemLinesGoesIntoTheBooksAndOutAgain)
{
    const struct
    {
        const char *name;
        int type;
        int side;
        Window window;
        double account;
        Columns before;   // typed before the account
        Columns header;   // typed after it
        Options options;
        std::vector<TypedLine> lines;
        std::vector<Line> entry;     // none: the document posts nothing
        std::vector<Line> voucher;   // the entry of its automatic cash voucher
        std::vector<Move> moves;
        int voucherType = 0;
        double expiryQuantity = 0;   // in stock under the expiry date of its lines
        std::vector<std::tuple<double, const char *, double>> itemFigures = {};
        double dollars = 0;   // of the customer kept in dollars
    } cases[] = {
        {"sales bill with VAT, a line discount and its cash part as a receipt voucher", 1, 1,
         Window::Bill, Customer, {},
         {{"Bl_vatpc", 16}, {"Bl_CashAc", Cash}, {"Bl_CashAm", 74}},
         {.autoVoucher = true},
         {{10, 0, 4, 10, 0, 25, 22.5, 90, 22.5, 90, {}, "SN-1001"},
          {20, 0, 5, 0, 0, 12, 12, 60, 12, 60}},
         // 150 net, 24 VAT
         {{Customer, 1, 174}, {ItemSales, 2, 90}, {Sales, 2, 60}, {Vat, 2, 24}},
         {{Cash, 1, 74}, {Customer, 2, 74}},
         {{10, 1, -4}, {20, 1, -5}}, 57},
        {"sales return with a cash refund", 2, 1, Window::Bill, Customer, {},
         {{"Bl_CashAc", Cash}, {"Bl_CashAm", 20}}, {},
         {{10, 25, 2, 0, 0, 25, 25, 50, 25, 50}, {20, 12, 1, 0, 0, 12, 12, 12, 12, 12}},
         {{ItemReturns, 1, 50}, {Returns, 1, 12}, {Customer, 2, 62}, {Customer, 1, 20},
          {Cash, 2, 20}},
         {},
         {{10, 1, 2}, {20, 1, 1}}},
        {"purchase bill with a discount percent, VAT, a bonus with an expiry date and a line in "
         "store 2", 3, 2, Window::Bill, Supplier, {}, {{"Bl_vatpc", 16}, {"Bl_redpc", 10}},
         {.expiryDates = true},
         {{10, 0, 10, 0, 0, 18, 18, 180, 18, 180,
           {{"Or_qnt2", 2}, {"Or_ExpDate", QDate(2027, 1, 31)}}},
          {20, 0, 10, 0, 2, 8, 8, 80, 8, 80}},
         // 260 less 10 % is 234; the item account takes 180 less 10 %, the purchases the rest
         {{ItemPurchases, 1, 162}, {Purchases, 1, 72}, {Vat, 1, 37.44}, {Supplier, 2, 271.44}},
         {},
         {{10, 1, 12}, {20, 2, 10}}, 0, 12,
         // the bonus counts in the quantity, not in the value
         {{10, "M_wtot", 12}, {10, "M_putot", 180}, {10, "M_lprpr", 18}}},
        {"purchase return with a discount by amount, refunded in cash by a receipt voucher", 4,
         2, Window::Bill, Supplier, {}, {{"Bl_redam", 4}, {"Bl_CashAc", Cash}, {"Bl_CashAm", 50}},
         {.autoVoucher = true},
         {{10, 0, 3, 0, 0, 18, 18, 54, 18, 54}},
         {{Supplier, 1, 50}, {ItemPurchaseReturns, 2, 54}, {Discount, 1, 4}},
         {{Cash, 1, 50}, {Supplier, 2, 50}},
         {{10, 1, -3}}, 57},
        {"asset sale with a cash part", 11, 1, Window::Bill, Customer, {},
         {{"Bl_CashAc", Cash}, {"Bl_CashAm", 30}}, {},
         {{10, 40, 2, 0, 0, 40, 40, 80, 40, 80}},
         {{Customer, 1, 80}, {ItemSales, 2, 80}, {Cash, 1, 30}, {Customer, 2, 30}},
         {},
         {{10, 1, -2}}},
        {"asset purchase with VAT, paid in part by a payment voucher", 13, 2, Window::Bill,
         Supplier, {}, {{"Bl_vatpc", 16}, {"Bl_CashAc", Cash}, {"Bl_CashAm", 100}},
         {.autoVoucher = true},
         {{20, 150, 2, 0, 0, 150, 150, 300, 150, 300}},
         {{Purchases, 1, 300}, {Vat, 1, 48}, {Supplier, 2, 348}},
         {{Supplier, 1, 100}, {Cash, 2, 100}},
         {{20, 1, 2}}, 58},
        {"sales dispatch of a type that posts", 20, 1, Window::Dispatch, Customer, {}, {},
         {.dispatchPosts = true},
         {{10, 0, 3, 0, 0, 25, 25, 75, 25, 75}, {20, 0, 1, 0, 0, 12, 12, 12, 12, 12}},
         {{Customer, 1, 87}, {ItemSales, 2, 75}, {Sales, 2, 12}},
         {},
         {{10, 1, -3}, {20, 1, -1}}},
        {"sales dispatch of a type that does not post", 20, 1, Window::Dispatch, Customer, {},
         {}, {},
         {{10, 0, 3, 0, 0, 25, 25, 75, 25, 75}, {20, 0, 1, 0, 0, 12, 12, 12, 12, 12}},
         {},
         {},
         {{10, 1, -3}, {20, 1, -1}}},
        {"purchase dispatch into store 2", 21, 2, Window::Dispatch, Supplier, {}, {}, {},
         {{10, 0, 6, 0, 2, 18, 18, 108, 18, 108}},
         {},
         {},
         {{10, 2, 6}}},
        {"internal transfer from store 1 to store 2, with its twin", 30, 1, Window::Dispatch, 0,
         {}, {{"Bl_InvNo", 2}, {"Bl_InvNo2", 1}}, {},
         {{10, 18, 5, 0, 0, 18, 18, 90, 18, 90}, {20, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
         {},
         {},
         {{10, 1, -5}, {10, 2, 5}, {20, 1, -4}, {20, 2, 4}}},
        {"customs declaration: the customs percent raises the cost, not the entry", 130, 2,
         Window::Customs, Supplier, {}, {{"Bl_vatpc", 16}, {"Bl_expnc1", 50}}, {},
         {{10, 20, 10, 10, 0, 20, 22, 200, 22, 200}},
         {{ItemPurchases, 1, 200}, {Vat, 1, 32}, {Supplier, 2, 232}},
         {},
         {{10, 1, 10}}},
        {"customs declaration in dollars: the customs percent stays out of the local amounts",
         130, 2, Window::Customs, Supplier, {{"Bl_cur", 2}, {"Bl_CurPrice", 3.5}}, {}, {},
         {{30, 10, 10, 10, 0, 10, 11, 100, 38.5, 350}},
         {{Purchases, 1, 350}, {Supplier, 2, 350}},
         {},
         {{30, 1, 10}}, 0, 0,
         {{30, "M_lprpr", 38.5}, {30, "M_Putot2", 110}}},
        {"sale in dollars to a customer kept in dollars", 1, 1, Window::Bill, DollarCustomer,
         {{"Bl_cur", 2}, {"Bl_CurPrice", 3.5}}, {{"Bl_vatpc", 10}}, {},
         {{10, 10, 3, 0, 0, 10, 10, 30, 35, 105}, {20, 4, 2, 0, 0, 4, 4, 8, 14, 28},
          {30, 0, 2, 0, 0, 9, 9, 18, 31.5, 63}},   // the item's dollar price
         // 56 dollars net, 5.6 VAT, 61.6 payable: 196, 19.6 and 215.6 at 3.5
         {{DollarCustomer, 1, 215.6}, {ItemSales, 2, 105}, {Sales, 2, 91}, {Vat, 2, 19.6}},
         {},
         {{10, 1, -3}, {20, 1, -2}, {30, 1, -2}}, 0, 0,
         {{30, "M_satot", 63}, {30, "M_Satot2", 18}, {30, "M_SALPRS", 31.5},
          {30, "M_Salpr2", 9}},
         61.6},   // the bill's payable amount
        {"sales dispatch in dollars to a customer kept in dollars", 20, 1, Window::Dispatch,
         DollarCustomer, {{"Bl_cur", 2}, {"Bl_CurPrice", 3.5}}, {}, {.dispatchPosts = true},
         {{30, 0, 2, 0, 0, 9, 9, 18, 31.5, 63}},
         {{DollarCustomer, 1, 63}, {Sales, 2, 63}},
         {},
         {{30, 1, -2}}, 0, 0, {}, 18},
        {"purchase in dollars of an item kept in dollars", 3, 2, Window::Bill, Supplier,
         {{"Bl_cur", 2}, {"Bl_CurPrice", 3.5}}, {}, {},
         {{30, 0, 4, 0, 0, 7, 7, 28, 24.5, 98}},   // the item's dollar purchase price
         {{Purchases, 1, 98}, {Supplier, 2, 98}},
         {},
         {{30, 1, 4}}, 0, 0,
         {{30, "M_putot", 98}, {30, "M_Putot2", 28}, {30, "M_lprpr", 24.5},
          {30, "M_Lprpr2", 7}}},
        {"sale at prices that include VAT", 1, 1, Window::Bill, Customer, {},
         {{"Bl_vatpc", 16}, {"Bl_IncVat", 1}}, {.vatFromTotal = true},
         {{10, 116, 2, 0, 0, 116, 116, 232, 100, 200}, {20, 23.2, 5, 50, 0, 23.2, 11.6, 58, 10, 50},
          {30, 0, 1, 0, 0, 30, 30, 30, 25.86, 25.86}},   // the item's local price
         // 320 with VAT is 275.86 and 44.14 VAT; the items without an account leave 75.86
         {{Customer, 1, 320}, {ItemSales, 2, 200}, {Sales, 2, 75.86}, {Vat, 2, 44.14}},
         {},
         {{10, 1, -2}, {20, 1, -5}, {30, 1, -1}}, 0, 0,
         // net of VAT; the dollar item's price at 3.5 a dollar
         {{10, "M_satot", 200}, {10, "M_SALPRS", 100}, {30, "M_satot", 25.86},
          {30, "M_Satot2", 7.39}}},
    };

    const Books start = books();
    const std::vector<int> emptyCounts = tableCounts();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);

        dm->BillHPay = c.options.autoVoucher;
        db().execute(s("UPDATE Counters SET VatFromTot = :v WHERE Counter_No = 1"),
                     {{s("v"), c.options.vatFromTotal}});
        db().execute(s("UPDATE Counters SET Accnt = :a WHERE Counter_No = 20"),
                     {{s("a"), c.options.dispatchPosts}});
        db().execute(s("UPDATE Counters SET ExpDate = :e WHERE Counter_No = :t"),
                     {{s("e"), c.options.expiryDates}, {s("t"), c.type}});
        if (dm->Counters.isActive())
            dm->Counters.requery();

        newDocument(c.type, c.side, c.account, c.before, c.header);
        for (const TypedLine &line : c.lines)
            typeLine(line);
        if (c.window == Window::Customs)
            allocateExpenses();
        leaveEmptyLine();
        windowTotals(c.window);
        try {
            save();
        } catch (const Platform::AppError &error) {
            ADD_FAILURE() << "refused: " << error.userMessage().toStdString();
            dm->fborder.cancel();
            dm->fbills.cancel();
            continue;
        }
        const qint64 document = current();
        EXPECT_EQ(dm->fbills.field(s("Bl_type")).asInt(), c.type);

        // The lines as the line rules stored them; the empty line was not saved.
        Platform::Statement stored(db(), s("SELECT Or_InvNum, Or_prc, Or_prc2, Or_total, "
                                           "Or_prc11, Or_total2 FROM Fborder "
                                           "WHERE Or_BlSerNo = :s ORDER BY Or_SerNo"));
        stored.bind({{s("s"), document}});
        for (const TypedLine &line : c.lines) {
            SCOPED_TRACE(line.item);
            ASSERT_TRUE(stored.next());
            EXPECT_EQ(stored.value(0).toDouble(), line.item);
            EXPECT_DOUBLE_EQ(stored.value(1).toDouble(), line.prc);
            EXPECT_DOUBLE_EQ(stored.value(2).toDouble(), line.prc2);
            EXPECT_DOUBLE_EQ(stored.value(3).toDouble(), line.total);
            EXPECT_DOUBLE_EQ(stored.value(4).toDouble(), line.prc11);
            EXPECT_DOUBLE_EQ(stored.value(5).toDouble(), line.total2);
        }
        EXPECT_FALSE(stored.next());

        // Its entry, balanced, and that of its voucher; the books follow them.
        expectEntry(document, c.entry);
        EXPECT_EQ(rows("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", document),
                  c.entry.empty() ? 0 : 1);
        const qint64 voucher = value("SELECT ifnull(BL_bill, 0) FROM Fbills WHERE Bl_SerNo = :s",
                                     {{s("s"), document}}).toLongLong();
        if (!c.voucher.empty()) {
            ASSERT_GT(voucher, 0);
            EXPECT_EQ(rows("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :s", voucher),
                      c.voucherType);
            expectEntry(voucher, c.voucher);
        }
        std::vector<Line> moved = c.entry;
        moved.insert(moved.end(), c.voucher.begin(), c.voucher.end());
        expectBooks(start, moved, c.moves);
        expectBooksAgree();
        if (c.account == DollarCustomer) {
            EXPECT_NEAR(value("SELECT Tr_Amnt2 FROM AcTran WHERE Tr_Num = :a",
                              {{s("a"), DollarCustomer}}).toDouble(), c.dollars, 1e-9);
            EXPECT_NEAR(accountColumn(DollarCustomer, "MS_LBAL2"), c.dollars, 1e-9);
        }
        qint64 twin = 0;
        if (c.type == 30) {
            twin = value("SELECT ifnull(Bl_dlvry, 0) FROM Fbills WHERE Bl_SerNo = :s",
                         {{s("s"), document}}).toLongLong();
            ASSERT_GT(twin, 0);
            EXPECT_EQ(rows("SELECT Bl_type FROM Fbills WHERE Bl_SerNo = :s", twin), 31);
            EXPECT_EQ(rows("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s AND Or_Flag = 1 "
                           "AND Or_InvNo = 2", twin), int(c.lines.size()));
        }
        if (c.type == 130) {
            // The last purchase cost: 50 of expenses over 10 units, on 22 a unit.
            EXPECT_DOUBLE_EQ(value("SELECT M_lprpr FROM Finmast WHERE M_NUM = 10").toDouble(),
                             27);
        }
        for (const auto &[item, column, figure] : c.itemFigures) {
            EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT %1 FROM Finmast WHERE M_NUM = :i")
                                       .arg(QLatin1String(column)).toUtf8().constData(),
                                   {{s("i"), item}}).toDouble(), figure)
                << item << " " << column;
        }
        int serials = 0;
        for (const TypedLine &line : c.lines)
            serials += line.serial ? 1 : 0;
        EXPECT_EQ(rows("SELECT count(*) FROM FBordSNo WHERE Ord_SerNo IN (SELECT Or_SerNo "
                       "FROM Fborder WHERE Or_BlSerNo = :s)", document), serials);
        EXPECT_DOUBLE_EQ(expiryQuantity(), c.expiryQuantity);
        const Books saved = books();

        // Cancelled: the document and what goes with it are marked, the books are as before.
        dm->BillMarkDeleted(true);
        EXPECT_EQ(current(), document);
        for (qint64 marked : {document, voucher, twin}) {
            if (marked > 0) {
                EXPECT_EQ(rows("SELECT Deleted FROM Fbills WHERE Bl_SerNo = :s", marked), 1)
                    << marked;
            }
        }
        EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(), 0);
        expectSameBooks(start);
        EXPECT_DOUBLE_EQ(expiryQuantity(), 0);
        expectBooksAgree();

        // Restored: as saved.
        dm->BillMarkDeleted(false);
        EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Deleted <> 0").toInt(), 0);
        expectSameBooks(saved);
        EXPECT_DOUBLE_EQ(expiryQuantity(), c.expiryQuantity);
        expectBooksAgree();

        // Erased by deleting its row: nothing of it is left, the books are as at the start.
        dm->DocType = c.type;
        dm->fbills.deleteRecord();
        EXPECT_EQ(tableCounts(), emptyCounts);
        expectSameBooks(start);
        EXPECT_DOUBLE_EQ(expiryQuantity(), 0);
        expectBooksAgree();
        // A transfer's save tells how many lines its twin got.
        EXPECT_EQ(messagesShown(), c.type == 30 ? s("عدد الأصناف 2") : QString());
        m_messages.clear();
    }
}

// A saved bill opened again from its list, one quantity changed and one line removed, is
// saved again: its one entry is rewritten with the new amounts, the item of the removed line
// gets its stock back, and another bill saved in between is left as it was.
TEST_F(DocumentRoadTest, AnEditedBillIsPostedAgainInPlaceOfItsOldEntry)
{
    const Books start = books();
    newDocument(1, 1, Customer, {}, {{"Bl_vatpc", 16}});
    typeLine({10, 0, 4, 0, 0, 25, 25, 100, 25, 100});
    typeLine({20, 0, 5, 0, 0, 12, 12, 60, 12, 60});
    typeLine({10, 0, 1, 0, 0, 25, 25, 25, 25, 25});
    leaveEmptyLine();
    windowTotals(Window::Bill);
    save();
    const qint64 bill = current();
    const qint64 entry = dm->fbills.field(s("Bl_rcrd")).asLongLong();
    const QVariant number = dm->fbills.field(s("Bl_num")).value();
    // 185 net, 29.6 VAT
    const std::vector<Line> first{{Customer, 1, 214.6}, {ItemSales, 2, 125}, {Sales, 2, 60},
                                  {Vat, 2, 29.6}};
    expectEntry(bill, first);

    newDocument(1, 1, Customer, {}, {});
    typeLine({20, 0, 2, 0, 0, 12, 12, 24, 12, 24});
    windowTotals(Window::Bill);
    save();
    const qint64 other = current();
    const std::vector<Line> otherEntry{{Customer, 1, 24}, {Sales, 2, 24}};
    std::vector<Line> both = first;
    both.insert(both.end(), otherEntry.begin(), otherEntry.end());
    expectBooks(start, both, {{10, 1, -5}, {20, 1, -7}});

    // Edit: the first line sells 6, the line of item 20 goes.
    openFromList(bill, 1);
    Platform::Dataset &lines = dm->fborder;
    lines.first();
    ASSERT_EQ(lines.field(s("Or_InvNum")).asFloat(), 10);
    lines.edit();
    lines.field(s("Or_qnt")).setValue(6);
    lines.post();
    ASSERT_TRUE(lines.locate(s("Or_InvNum"), 20));
    lines.deleteRecord();
    leaveEmptyLine();
    windowTotals(Window::Bill);
    save();

    EXPECT_EQ(current(), bill);
    EXPECT_EQ(dm->fbills.field(s("Bl_num")).value(), number);
    EXPECT_EQ(dm->fbills.field(s("Bl_rcrd")).asLongLong(), entry);
    EXPECT_EQ(rows("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", bill), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s", bill), 2);
    // 175 net, 28 VAT; nothing is left for the sales account.
    const std::vector<Line> second{{Customer, 1, 203}, {ItemSales, 2, 175}, {Vat, 2, 28}};
    expectEntry(bill, second);
    expectEntry(other, otherEntry);
    both = second;
    both.insert(both.end(), otherEntry.begin(), otherEntry.end());
    expectBooks(start, both, {{10, 1, -7}, {20, 1, -2}});
    expectBooksAgree();
    EXPECT_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 1").toInt(), 2);

    // Cancelled and erased as it is, it gives back what it moved; the other bill stays.
    dm->BillMarkDeleted(true);
    expectBooks(start, otherEntry, {{20, 1, -2}});
    dm->DocType = 1;
    dm->fbills.deleteRecord();
    expectBooks(start, otherEntry, {{20, 1, -2}});
    expectBooksAgree();
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(count("Fborder"), 1);
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_EQ(count("AcTran"), 2);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

// A transfer opened again, one quantity changed and one line removed, is saved again: its
// twin is made anew from the lines it has now and the stores follow.
TEST_F(DocumentRoadTest, AnEditedTransferGetsItsTwinAnew)
{
    const Books start = books();
    newDocument(30, 1, 0, {}, {{"Bl_InvNo", 2}, {"Bl_InvNo2", 1}});
    typeLine({10, 0, 5, 0, 0, 0, 0, 0, 0, 0});
    typeLine({20, 0, 4, 0, 0, 0, 0, 0, 0, 0});
    typeLine({30, 0, 3, 0, 0, 0, 0, 0, 0, 0});
    leaveEmptyLine();
    windowTotals(Window::Dispatch);
    save();
    const qint64 transfer = current();
    const qint64 firstTwin = value("SELECT Bl_dlvry FROM Fbills WHERE Bl_SerNo = :s",
                                   {{s("s"), transfer}}).toLongLong();
    expectBooks(start, {}, {{10, 1, -5}, {10, 2, 5}, {20, 1, -4}, {20, 2, 4}, {30, 1, -3},
                            {30, 2, 3}});

    openFromList(transfer, 30);
    Platform::Dataset &lines = dm->fborder;
    lines.first();
    ASSERT_EQ(lines.field(s("Or_InvNum")).asFloat(), 10);
    lines.edit();
    lines.field(s("Or_qnt")).setValue(8);
    lines.post();
    ASSERT_TRUE(lines.locate(s("Or_InvNum"), 20));
    lines.deleteRecord();
    leaveEmptyLine();
    windowTotals(Window::Dispatch);
    save();

    EXPECT_EQ(current(), transfer);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 31").toInt(), 1);
    const qint64 twin = value("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 31").toLongLong();
    EXPECT_NE(twin, firstTwin);
    EXPECT_EQ(value("SELECT Bl_dlvry FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), transfer}})
                  .toLongLong(), twin);
    EXPECT_EQ(value("SELECT Bl_dlvry FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), twin}})
                  .toLongLong(), transfer);
    EXPECT_EQ(value("SELECT group_concat(Or_InvNum || ':' || Or_qnt || ':' || Or_Flag || ':' || "
                    "Or_InvNo, ' ') FROM (SELECT * FROM Fborder WHERE Or_BlSerNo = :t "
                    "ORDER BY Or_SerNo)", {{s("t"), twin}}).toString(),
              s("10.0:8.0:1:2 30.0:3.0:1:2"));
    expectBooks(start, {}, {{10, 1, -8}, {10, 2, 8}, {30, 1, -3}, {30, 2, 3}});
    expectBooksAgree();
    EXPECT_EQ(m_messages.shownTexts(), (QStringList{s("عدد الأصناف 3"), s("عدد الأصناف 2")}));

    dm->DocType = 30;
    dm->fbills.deleteRecord();
    for (const char *table : {"Fbills", "Fborder", "AcDaly"})
        EXPECT_EQ(count(table), 0) << table;
    expectSameBooks(start);
}

// A cancelled bill edited and saved again stays cancelled, with its entry and its automatic
// voucher: the books keep it out.
TEST_F(DocumentRoadTest, ACancelledBillSavedAgainStaysOutOfTheBooks)
{
    const Books start = books();
    dm->BillHPay = true;
    newDocument(1, 1, Customer, {}, {{"Bl_CashAc", Cash}, {"Bl_CashAm", 10}});
    typeLine({10, 0, 4, 0, 0, 25, 25, 100, 25, 100});
    windowTotals(Window::Bill);
    save();
    const qint64 bill = current();
    dm->BillMarkDeleted(true);
    expectSameBooks(start);

    openFromList(bill, 1);
    Platform::Dataset &lines = dm->fborder;
    lines.first();
    lines.edit();
    lines.field(s("Or_qnt")).setValue(6);
    lines.post();
    windowTotals(Window::Bill);
    save();
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Deleted = 0").toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 0").toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM AcTran WHERE Tr_Deleted = 0").toInt(), 0);
    expectSameBooks(start);
    expectBooksAgree();

    // Restored, it counts with its new amounts.
    dm->BillMarkDeleted(false);
    expectBooks(start, {{Customer, 1, 150}, {ItemSales, 2, 150}, {Cash, 1, 10}, {Customer, 2, 10}},
                {{10, 1, -6}});
    expectBooksAgree();
}
