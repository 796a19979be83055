#include "documents/billsave.h"
#include "documents/documentwindows.h"
#include "documents/tbillform.h"
#include "documents/tsalebilf.h"
#include "pointofsalefixture.h"
#include "saletotalswhole.h"
#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "core/searchwindows.h"
#include "platform/keyboard.h"
#include "platform/rounding.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QPushButton>

using TestSupport::queueKey;
using TestSupport::queueKeys;
using TestSupport::settle;
using TestSupport::whenModal;

namespace {

// A stationer's shelf: each item's number, barcode and price with VAT.
struct ShelfItem
{
    double number;
    const char *barcode;
    double price;
};
constexpr ShelfItem Shelf[] = {
    {40, "6281000000040", 2.50}, {41, "6281000000041", 1.25}, {42, "6281000000042", 7.75},
    {43, "6281000000043", 0.95}, {44, "6281000000044", 12.00},
};

// A line of a sale: the item and how many.
struct Sold
{
    double item;
    int quantity;
};

const ShelfItem &shelfItem(double number)
{
    for (const ShelfItem &item : Shelf)
        if (item.number == number)
            return item;
    return Shelf[0];
}

// The amounts a saved sale stores.
struct SaleAmounts
{
    double gross = 0, vat = 0, payable = 0, gross2 = 0, vat2 = 0, payable2 = 0;
};

} // namespace

// A type whose prices include 16 % VAT, with no VAT from the total: the same items sold at the
// till (scanned) and on a bill (their numbers typed) through the two windows.
class TillAndBillTest : public PointOfSaleTest
{
protected:
    void SetUp() override
    {
        PointOfSaleTest::SetUp();
        Documents::registerDocumentWindows();
        Platform::setKeyboard(&keyboard);
        qputenv("DAFATIR_SCANNER", QByteArray());
        db().execute(s("UPDATE Counters SET IncVat = 1, ShowOrgnNo = 1 "
                       "WHERE Counter_No IN (1, 2, 3, 4)"));
        for (const ShelfItem &item : Shelf)
            db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, M_orgn, "
                           "M_slpr1, M_SALEAC) VALUES (:n, :name, 0, 500, 500, :b, :p, :a)"),
                         {{s("n"), item.number},
                          {s("name"), QString(s("صنف ") + QString::number(item.number))},
                          {s("b"), s(item.barcode)},
                          {s("p"), item.price},
                          // One item books its sales to its own account, line by line.
                          {s("a"), item.number == 42 ? QVariant(ItemSales) : QVariant()}});
    }

    void TearDown() override
    {
        Platform::setKeyboard(nullptr);
        qunsetenv("DAFATIR_SCANNER");
        Core::SearchWindows::setItemSearch({});
        PointOfSaleTest::TearDown();
    }

    // Opens window `name` (class W) for sales bills and runs `act` on it once it shows.
    template <class W>
    void withWindow(const char *name, int tag, const std::function<void(W &)> &act)
    {
        dm->DocType = 1;
        dm->DocSide = 1;
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        QPointer<QTimer> watch = whenModal<W>([act](W &window) {
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s(name), nullptr, tag);
        delete watch;
    }

    // The keypad's + as the cashier presses it.
    static void queuePlus()
    {
        TestSupport::queueKeyStroke(Qt::Key_Plus, s("+"), Qt::KeypadModifier);
    }

    // The sale scanned at the till: each item's barcode and Enter as the scanner sends it, the
    // keypad's + for each unit more; a quantity of more than ten typed on the line instead. F8.
    qint64 sellAtTheTill(const std::vector<Sold> &sale)
    {
        withWindow<TSaleBilF>("TSaleBilF", 0, [&](TSaleBilF &window) {
            window.BNew->click();
            settle();
            ASSERT_TRUE(window.WwDbGrid1->hasFocus());
            for (const Sold &sold : sale) {
                queueKeys(s(shelfItem(sold.item).barcode) + s("\r"));
                if (sold.quantity <= 10) {
                    for (int unit = 1; unit < sold.quantity; ++unit)
                        queuePlus();
                    settle();
                    continue;
                }
                settle();
                queueKey(Qt::Key_Up);
                settle();
                ASSERT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), sold.item);
                window.WwDbGrid1->setCurrentField(s("Or_qnt"));
                queueKeys(QString::number(sold.quantity) + s("\r"));
                settle();
            }
            queueKey(Qt::Key_F8);
            settle();
            EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        });
        return lastSale();
    }

    // The same sale typed on a bill: the customer, then each item's number, its unit passed, its
    // quantity and its price as proposed, Enter by Enter to the next line. F8.
    qint64 sellOnABill(const std::vector<Sold> &sale)
    {
        withWindow<Tbillform>("Tbillform", 0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            queueKeys(QString::number(Customer, 'f', 0) + s("\r\r"));
            settle();
            int toNextLine = 0;
            for (size_t i = 0; i < sale.size(); ++i) {
                queueKeys(QString::number(sale[i].item) + s("\r\r")
                          + QString::number(sale[i].quantity) + s("\r"));
                settle();
                if (i + 1 == sale.size())
                    break;
                // The Enters from the quantity to the next line's item, counted on the first.
                if (toNextLine == 0) {
                    const int lines = dm->fborder.recordCount();
                    while (toNextLine < 12 && dm->fborder.recordCount() == lines) {
                        queueKeys(s("\r"));
                        settle();
                        ++toNextLine;
                    }
                } else {
                    queueKeys(QString(toNextLine, u'\r'));
                    settle();
                }
                ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
            }
            queueKey(Qt::Key_F8);
            settle();
            EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        });
        return lastSale();
    }

    qint64 lastSale()
    {
        return value("SELECT max(Bl_SerNo) FROM Fbills WHERE Bl_type = 1").toLongLong();
    }

    SaleAmounts amounts(qint64 serial)
    {
        Platform::Statement row(db(), s("SELECT Bl_total, Bl_vatam, Bl_pay, Bl_total2, "
                                        "Bl_vatam2, Bl_pay2 FROM Fbills WHERE Bl_SerNo = :s"));
        row.bind({{s("s"), serial}});
        EXPECT_TRUE(row.next());
        return {row.value(0).toDouble(), row.value(1).toDouble(), row.value(2).toDouble(),
                row.value(3).toDouble(), row.value(4).toDouble(), row.value(5).toDouble()};
    }

    // The sale's entry: its debits less its credits, to the last unit of `decimals`.
    double entryImbalance(qint64 serial, int decimals)
    {
        double difference = 0;
        for (const Line &line : entryLines(serial))
            difference += line.side == 1 ? line.amount : -line.amount;
        return Platform::roundTo(difference, decimals + 3);
    }

    Platform::RecordingKeyboard keyboard;
};

// A hundred pens at a shelf price of 2.50, and a mixed sale of five lines, with VAT included at
// 16 %: the bill charges what the till charges, gross, VAT and payable alike (100 x 2.50 is
// 250.00: 215.52 and VAT 34.48, not 250.00 and 40.00 on top), in two and in three decimals, and
// each sale's entry balances to the last unit.
TEST_F(TillAndBillTest, TheSameSaleCostsTheSameAtTheTillAndOnABill)
{
    const struct
    {
        const char *name;
        std::vector<Sold> sale;
        int decimals;
        std::optional<SaleAmounts> expected;
    } cases[] = {
        {"100 pens", {{40, 100}}, 2, SaleAmounts{215.52, 34.48, 250, 215.52, 34.48, 250}},
        {"100 pens", {{40, 100}}, 3, SaleAmounts{215.517, 34.483, 250, 215.517, 34.483, 250}},
        {"five lines", {{40, 3}, {41, 2}, {42, 1}, {43, 4}, {44, 1}}, 2, std::nullopt},
        {"five lines", {{40, 3}, {41, 2}, {42, 1}, {43, 4}, {44, 1}}, 3, std::nullopt},
    };
    const int localDecimals = dm->LocalDecimals;
    const int priceDecimals = dm->PriceDecimals;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.decimals) + " decimals");
        useSaleDecimals(*dm, c.decimals);
        m_messages.clear();
        const qint64 till = sellAtTheTill(c.sale);
        const qint64 bill = sellOnABill(c.sale);
        ASSERT_NE(till, bill);
        const SaleAmounts atTill = amounts(till);
        const SaleAmounts onBill = amounts(bill);
        double shelf = 0;
        for (const Sold &sold : c.sale)
            shelf += shelfItem(sold.item).price * sold.quantity;
        for (const SaleAmounts &sale : {atTill, onBill}) {
            EXPECT_DOUBLE_EQ(sale.payable, Platform::roundTo(shelf, c.decimals));
            EXPECT_DOUBLE_EQ(sale.payable2, sale.payable);
            EXPECT_DOUBLE_EQ(Platform::roundTo(sale.gross + sale.vat, c.decimals), sale.payable);
        }
        EXPECT_DOUBLE_EQ(onBill.gross, atTill.gross);
        EXPECT_DOUBLE_EQ(onBill.vat, atTill.vat);
        EXPECT_DOUBLE_EQ(onBill.gross2, atTill.gross2);
        EXPECT_DOUBLE_EQ(onBill.vat2, atTill.vat2);
        if (c.expected) {
            EXPECT_DOUBLE_EQ(onBill.gross, c.expected->gross);
            EXPECT_DOUBLE_EQ(onBill.vat, c.expected->vat);
        }
        for (const qint64 sale : {till, bill}) {
            EXPECT_FALSE(entryLines(sale).empty());
            EXPECT_EQ(entryImbalance(sale, c.decimals), 0);
        }
        // Every line's price is kept net of VAT once: its local price and total add up to the
        // gross.
        EXPECT_DOUBLE_EQ(value("SELECT round(total(Or_total2), 3) FROM Fborder "
                               "WHERE Or_BlSerNo = :s", {{s("s"), bill}}).toDouble(),
                         onBill.gross2);
    }
    dm->LocalDecimals = localDecimals;
    dm->PriceDecimals = priceDecimals;
}

// Three pens on a bill whose prices include VAT, their price proposed on every path a line
// takes one: the item's number typed, its barcode typed as the number, the item picked from the
// search, the customer's price list, the unit retyped before the quantity, the line copied from
// a dispatch. Each line keeps the proposed price net of VAT once, as a typed price is kept, and
// the bill asks the shelf price times three; re-saved by the maintenance tools, it keeps every
// amount it was saved with.
TEST_F(TillAndBillTest, APriceProposedOnABillIncludesVatAsATypedOneDoes)
{
    Core::SearchWindows::setItemSearch([this] {
        if (dm->finmast.locate(s("M_NUM"), 40))
            dm->SearchPicked = true;
    });
    const struct
    {
        const char *path;
        const char *keys;    // typed on the bill's first line
        int tag = 0;         // 9: the bill made from the dispatch
        double shelf = 2.5;  // the price with VAT the customer pays for each
        bool priceList = false;
    } cases[] = {
        {"number", "40\r\r3\r\r"},
        {"barcode", "6281000000040\r\r3\r\r"},
        {"search", "\r\r3\r\r"},
        {"price list", "40\r\r3\r\r", 0, 2.3, true},
        {"unit", "40\rعلبة\r3\r\r"},
        {"dispatch", "", 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        m_messages.clear();
        db().execute(s("DELETE FROM SalePrice"));
        if (c.priceList)
            db().execute(s("INSERT INTO SalePrice (AcNum, InNum, SDate, SPrice) "
                           "VALUES (:a, 40, '2026-01-01', :p)"),
                         {{s("a"), Customer}, {s("p"), c.shelf}});
        // The customer's dispatch, made only now: an open one is offered on the other bills.
        qint64 dispatch = 0;
        if (c.tag == 9) {
            dispatch = addDocument(20, 7, QDate(2026, 2, 20), Customer);
            db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_prc2, "
                           "Or_total, Or_Flag) VALUES (:d, 40, 3, 2.5, 2.5, 7.5, 2)"),
                         {{s("d"), dispatch}});
        }
        dm->OpenBillSerNo = dispatch;
        dm->LinkSerNo = dispatch;
        withWindow<Tbillform>("Tbillform", c.tag, [&](Tbillform &window) {
            if (c.tag == 0) {
                window.BNew->click();
                window.DbeAcNum->setFocus();
                queueKeys(QString::number(Customer, 'f', 0) + s("\r\r") + QString::fromUtf8(c.keys));
                settle();
            }
            Platform::Dataset &line = dm->fborder;
            ASSERT_EQ(line.recordCount(), 1) << messagesShown().toStdString();
            EXPECT_EQ(line.field(s("Or_InvNum")).asFloat(), 40);
            EXPECT_DOUBLE_EQ(line.field(s("Or_prc")).asFloat(), c.shelf / 1.16);
            EXPECT_DOUBLE_EQ(line.field(s("Or_qnt")).asFloat(), 3);
            window.Bsave->click();
            EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        });
        const qint64 bill = lastSale();
        const SaleAmounts saved = amounts(bill);
        EXPECT_DOUBLE_EQ(saved.payable, Platform::roundTo(c.shelf * 3, 2));
        EXPECT_DOUBLE_EQ(saved.gross, Platform::roundTo(c.shelf * 3 / 1.16, 2));
        const std::vector<Line> entry = entryLines(bill);
        EXPECT_EQ(Documents::ResaveBill(bill), std::nullopt);
        const SaleAmounts resaved = amounts(bill);
        EXPECT_DOUBLE_EQ(resaved.gross, saved.gross);
        EXPECT_DOUBLE_EQ(resaved.vat, saved.vat);
        EXPECT_DOUBLE_EQ(resaved.payable, saved.payable);
        expectLines(bill, entry);
    }
    expectBooksAgree();
}
