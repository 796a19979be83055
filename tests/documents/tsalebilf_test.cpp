#include "documents/billprint.h"
#include "documents/billsave.h"
#include "documents/documentwindows.h"
#include "documents/tbillform.h"
#include "documents/tsalebilf.h"
#include "pointofsalefixture.h"
#include "saletotalswhole.h"
#include "tests/support/drawntext.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedpdf.h"
#include "tests/support/storedbooks.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "core/documentedits.h"
#include "core/searchwindows.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/devices/fakecodesource.h"
#include "platform/devices/serialscanner.h"
#include "platform/keyboard.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/rounding.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "reports/vatreturn.h"
#include "platform/clock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The point-of-sale window driven as a cashier drives it, offscreen, with a fake scanner.
class TSaleBilFTest : public PointOfSaleTest
{
protected:
    void SetUp() override
    {
        PointOfSaleTest::SetUp();
        Documents::registerDocumentWindows();
        Platform::setKeyboard(&keyboard);
        qputenv("DAFATIR_SCANNER", QByteArray());
        db().execute(s("UPDATE Counters SET ShowOrgnNo = 1 WHERE Counter_No IN (1, 2, 3, 4)"));
        // The item group "ألبان" with the milk and the bread.
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu) "
                       "VALUES (100, 'ألبان', 0, 0, 1)"));
        db().execute(s("UPDATE Finmast SET M_FLW = 100 WHERE M_NUM IN (30, 31)"));
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
    }

    void TearDown() override
    {
        Platform::setKeyboard(nullptr);
        qunsetenv("DAFATIR_SCANNER");
        PointOfSaleTest::TearDown();
    }

    // Opens the window for `type` with the fake scanner and runs `act` on it once it shows;
    // closes it afterwards.
    void withWindow(int type, const std::function<void(TSaleBilF &)> &act)
    {
        dm->DocType = type;
        dm->DocSide = type <= 2 ? 1 : 2;
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        QPointer<QTimer> watch = whenModal<TSaleBilF>([this, act](TSaleBilF &window) {
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            window.setCodeSource(&scanner);
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s("TSaleBilF"), nullptr, 0, s("تسجيل نقطة مبيعات"));
        delete watch;
    }

    // Types `text` key by key into whatever has the focus, as a keyboard scanner types it.
    static void typeKeys(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (c.unicode() < 128)
                QTest::keyClick(focus, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    Platform::RecordingKeyboard keyboard;
    Platform::Devices::FakeCodeSource scanner;
};

// A cashier scans with the serial scanner and types a code into the barcode column under the
// Arabic layout, changes a quantity with the keypad, saves and prints the receipt.
TEST_F(TSaleBilFTest, ACashierScansSavesAndPrintsAReceipt)
{
    TFrmPreview preview;
    FrmPreview = &preview;
    // The item's name is the print's stamp: one word short enough for the receipt's name column,
    // which breaks a longer word over two lines.
    const QString stamp = TestSupport::printStamp(QStringLiteral("M"));
    db().execute(s("UPDATE Finmast SET M_name = :n WHERE M_NUM = 30"), {{s("n"), stamp}});
    // Receipts on the roll-paper layout.
    db().execute(s("UPDATE Counters SET BillPrintSmall = 1 WHERE Counter_No = 1"));
    const bool printer = !Platform::ReportPrinter::defaultPrinterName().isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    withWindow(1, [&](TSaleBilF &window) {
        EXPECT_EQ(window.windowTitle(), s("تسجيل نقطة مبيعات"));
        ASSERT_EQ(window.GroupButtons->buttons().size(), 1);
        EXPECT_EQ(window.ItemsGrid->rowCount(), 2);
        EXPECT_FALSE(window.LScanner->isVisible());
        // Scanning before New adds nothing and says so.
        scanner.feed(s("6281000000017"));
        EXPECT_EQ(dm->fborder.isActive() ? dm->fborder.recordCount() : 0, 0);
        EXPECT_FALSE(window.LScanner->text().isEmpty());

        window.BNew->click();
        settle();
        EXPECT_EQ(dm->fbills.field(s("Bl_Class")).asInt(), 4);
        scanner.feed(s("6281000000017\r\n"));
        scanner.feed(s("٦٢٨١٠٠٠٠٠٠٠٢٤"));
        settle();
        EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_OrigNo"));
        EXPECT_EQ(keyboard.layout(), Platform::Keyboard::Layout::Latin);
        // A code typed by a keyboard scanner while the Arabic layout is on, ended by Enter.
        typeKeys(s("٦٢٨١٠٠٠٠٠٠٠١٧"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        // An unknown code is a note, not a line.
        scanner.feed(s("999"));
        EXPECT_TRUE(window.LScanner->text().contains(s("999")));
        int lines = 0;
        for (int row = 0; row < dm->fborder.recordCount(); ++row)
            if (dm->fborder.valueAt(row, dm->fborder.field(s("Or_InvNum")).index()).toDouble() > 0)
                ++lines;
        EXPECT_EQ(lines, 3);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 116 + 11.6 + 116);
        // The keypad's + on the milk.
        ASSERT_TRUE(dm->fborder.locate(s("Or_OrigNo"), s("6281000000017")));
        QTest::keyClick(window.BitBtn3, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 2);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 2 * 116 + 11.6 + 116);
        window.resize(1280, 800);
        settle();
        // The items' panel shows its columns' titles whole, and the tabs of the pages under
        // the lines show their captions whole.
        EXPECT_EQ(
            TestSupport::gridPartsCutShort(*window.ItemsGrid, false).join(s(", ")).toStdString(),
            "");
        const QTabBar *tabs = window.PageControl2->tabBar();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabVisible(tab))
                continue;
            SCOPED_TRACE(tabs->tabText(tab).toStdString());
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(tab)));
            EXPECT_GT(tabs->tabRect(tab).width(),
                      tabs->fontMetrics().horizontalAdvance(tabs->tabText(tab)));
        }
        EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
        EXPECT_LE(TestSupport::leastSize(window).height(), 800);
        EXPECT_TRUE(window.rect().contains(window.BClose->mapTo(&window, QPoint(2, 2))));
        screenshot(window, "pos_sale.png");

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :s",
                        {{s("s"), current()}}).toInt(), 3);
        EXPECT_EQ(value("SELECT Bl_Class FROM Fbills WHERE Bl_SerNo = :s",
                        {{s("s"), current()}}).toInt(), 4);
        EXPECT_EQ(keyboard.layout(), Platform::Keyboard::Layout::Arabic);
        if (printer) {
            const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
            EXPECT_TRUE(window.BPrint->isEnabled());
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window, Qt::Key_F10);
            const QString text = TestSupport::printedText(stamp, before);
            EXPECT_FALSE(text.isEmpty()) << messagesShown().toStdString();
            EXPECT_TRUE(text.contains(s("مبلغ للدفع"))) << text.toStdString();
            EXPECT_TRUE(text.contains(s("359.60"))) << text.toStdString();
            EXPECT_EQ(dm->fbills.field(s("Bl_flag")).asInt(), 1);
        }
        // A picture of the receipt for a look at it.
        if (const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS"); !folder.isEmpty()) {
            Platform::Report receipt = Documents::PointOfSaleReport();
            Platform::ReportExporter::toImages(receipt.prepare(),
                                               QDir(folder).filePath(s("pos_receipt.png")), "PNG");
        }
    });
    FrmPreview = nullptr;
    expectBooksAgree();
}

// The items' panel shows the balances a sale leaves: once the sale of two milks is saved (F8) the
// milk's balance reads 48, and once the sale is erased it reads 50 again, without the window
// being opened again.
TEST_F(TSaleBilFTest, TheItemsPanelShowsTheBalancesASaleLeaves)
{
    withWindow(1, [&](TSaleBilF &window) {
        const auto milkBalance = [&window] {
            for (int row = 0; row < window.ItemsGrid->rowCount(); ++row)
                if (window.ItemsGrid->item(row, 0)->text() == s("30"))
                    return window.ItemsGrid->item(row, 2)->text();
            return QString();
        };
        EXPECT_EQ(milkBalance(), s("50"));
        TestSupport::pressKey(Qt::Key_F6);
        scanner.feed(s("6281000000017"));
        scanner.feed(s("6281000000017"));
        settle();
        TestSupport::pressKey(Qt::Key_F8);
        ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_DOUBLE_EQ(value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 30").toDouble(), 48);
        EXPECT_EQ(milkBalance(), s("48"));
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        TestSupport::pressKey(Qt::Key_Delete);
        EXPECT_EQ(count("Fbills"), 0) << messagesShown().toStdString();
        EXPECT_EQ(milkBalance(), s("50"));
    });
}

// A sale saves its profit and shows it beside its amounts in two decimals (the milk sells at
// 100 without VAT and cost 80, the bread has no cost); a return shows no profit. The window
// still fits the screen.
TEST_F(TSaleBilFTest, ASaleShowsTheProfitItSaves)
{
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        withWindow(type, [&](TSaleBilF &window) {
            auto *profit = window.findChild<QLabel *>(s("DBText11"));
            auto *caption = window.findChild<QLabel *>(s("LProfit"));
            ASSERT_NE(profit, nullptr);
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(profit->isVisible(), type == 1);
            EXPECT_EQ(caption->isVisible(), type == 1);
            if (type != 1)
                return;
            window.BNew->click();
            settle();
            scanner.feed(s("6281000000017\r\n"));
            scanner.feed(s("6281000000024\r\n"));
            scanner.feed(s("6281000000017\r\n"));
            settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
            ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
            EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_offer")).asFloat(), 40);
            EXPECT_EQ(profit->text(), s("40.00"));
            EXPECT_EQ(caption->text(), s("الربح"));
            EXPECT_TRUE(profit->isVisibleTo(&window));
            TestSupport::expectWindowFits(window, "WwDbGrid1");
            screenshot(window, "pos_profit.png");
        });
    }
}

// Without a scanner the window says so under the lines and works as ever: an item picked from
// its group by double-click, its quantity set by the buttons.
TEST_F(TSaleBilFTest, WithoutAScannerTheWindowGoesOn)
{
    withWindow(1, [this](TSaleBilF &window) {
        Platform::Devices::SerialScanner missing(s("/dev/no-such-scanner"));
        missing.setRetryInterval(0);
        missing.open();
        window.setCodeSource(&missing);
        EXPECT_TRUE(window.LScanner->isVisible());
        EXPECT_EQ(window.LScanner->text(), s("الماسح الضوئي غير متصل: /dev/no-such-scanner"));
        window.BNew->click();
        settle();
        window.ItemsGrid->setCurrentCell(1, 0);
        emit window.ItemsGrid->cellDoubleClicked(1, 0);
        settle();
        ASSERT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 31);
        window.BitBtn3->click();
        window.BitBtn3->click();
        window.BitBtn2->click();
        EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 2);
        // The name search of the group.
        window.ItemsGrid->setFocus();
        typeKeys(s("حل"));
        EXPECT_EQ(window.ItemsGrid->rowCount(), 1);
        EXPECT_EQ(window.GroupBox4->title(), s("حل"));
        QTest::keyClick(window.ItemsGrid, Qt::Key_Backspace);
        EXPECT_EQ(window.ItemsGrid->rowCount(), 2);
        window.Bsave->click();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        window.setCodeSource(nullptr);
    });
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills WHERE Bl_type = 1").toDouble(), 23.2);
}

// A purchase shows the sale-price column, priced at the last purchase price.
TEST_F(TSaleBilFTest, APurchaseShowsTheSalePriceColumn)
{
    withWindow(3, [this](TSaleBilF &window) {
        window.BNew->click();
        settle();
        scanner.feed(s("6281000000017"));
        settle();
        EXPECT_FALSE(window.WwDbGrid1->isColumnHidden(5));
        ASSERT_TRUE(dm->fborder.locate(s("Or_InvNum"), 30));
        EXPECT_NEAR(dm->fborder.field(s("Or_prc")).asFloat(), 80, 1e-9);   // the cost, net
        EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_offer")).asFloat(), 116);
        screenshot(window, "pos_purchase.png");
    });
}

// Opened by a list or a report on a document that is no longer there, the window stays where it
// is and says nothing.
TEST_F(TSaleBilFTest, AMissingDocumentIsNotReported)
{
    dm->OpenBillSerNo = 987654;
    dm->DocType = 1;
    dm->DocSide = 1;
    dm->BrowseMode = true;
    QPointer<QTimer> watch = whenModal<TSaleBilF>([](TSaleBilF &window) { window.close(); });
    Admin::openRegisteredWindow(s("TSaleBilF"), nullptr, 2, s("فاتورة نقطة بيع"));
    delete watch;
    EXPECT_FALSE(messagesShown().contains(s("لم أجد السجل"))) << messagesShown().toStdString();
}

// Two codes a keyboard scanner types straight after each other (digits and Enter each, queued
// before the window handles the first) make a line each, the header as it was.
TEST_F(TSaleBilFTest, TwoCodesScannedBackToBackMakeTwoLines)
{
    withWindow(1, [this](TSaleBilF &window) {
        window.BNew->click();
        settle();
        ASSERT_TRUE(window.WwDbGrid1->hasFocus());
        const QString number = dm->fbills.field(s("Bl_num")).asString();
        const double account = dm->fbills.field(s("Bl_acno")).asFloat();
        TestSupport::queueKeys(s("6281000000017\r6281000000024\r"));
        TestSupport::settle();
        QList<double> items;
        const int item = dm->fborder.field(s("Or_InvNum")).index();
        for (int row = 0; row < dm->fborder.recordCount(); ++row)
            if (const double number = dm->fborder.valueAt(row, item).toDouble(); number > 0)
                items << number;
        EXPECT_EQ(items, (QList<double>{30, 31}));
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 116 + 11.6);
        EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), account);
        EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_OrigNo"));
    });
}

// The milk scanned, the keypad's + or - pressed, then the ruler scanned, each key as it comes
// (a code whole with its Enter before the window runs, by the keyboard scanner or the serial
// one): each + or - changes the milk's quantity at the first press, and the ruler always gets a
// line of its own, never overwriting the milk's barcode; F8 sells both.
TEST_F(TSaleBilFTest, EveryScanAddsItsItemWhateverTheQuantityKeysBefore)
{
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, M_orgn, M_slpr1) "
                   "VALUES (32, 'مسطرة', 0, 50, 50, '6281000000055', 3.48)"));
    const struct
    {
        const char *keys;   // + and - on the keypad, in order
        bool serial;        // the codes from the serial scanner instead of the keyboard
        double milk;        // the milk's quantity sold
    } cases[] = {
        {"++", false, 3}, {"+", false, 2}, {"++-", false, 2}, {"-", false, 1}, {"++", true, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.serial ? " serial" : " keyboard"));
        withWindow(1, [&](TSaleBilF &window) {
            window.BNew->click();
            settle();
            ASSERT_TRUE(window.WwDbGrid1->hasFocus());
            // The serial scanner's code comes through the event loop, after the keys before it.
            auto scan = [&](const char *code) {
                if (!c.serial) {
                    TestSupport::queueKeys(s(code) + s("\r"));
                    return;
                }
                TestSupport::settle();
                scanner.feed(s(code) + s("\r\n"));
            };
            scan("6281000000017");
            for (const char *key = c.keys; *key; ++key)
                TestSupport::queueKeyStroke(*key == '+' ? Qt::Key_Plus : Qt::Key_Minus,
                                            QString(QLatin1Char(*key)), Qt::KeypadModifier);
            scan("6281000000055");
            TestSupport::settle();
            TestSupport::queueKey(Qt::Key_F8);
            TestSupport::settle();
            EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        });
        const qint64 sale = value("SELECT max(Bl_SerNo) FROM Fbills").toLongLong();
        Platform::Statement lines(db(), s("SELECT Or_InvNum, Or_OrigNo, Or_qnt FROM Fborder "
                                          "WHERE Or_BlSerNo = :s ORDER BY Or_SerNo"));
        lines.bind({{s("s"), sale}});
        QStringList sold;
        while (lines.next())
            sold << QStringLiteral("%1 %2 %3").arg(lines.value(0).toDouble())
                        .arg(lines.value(1).toString()).arg(lines.value(2).toDouble());
        EXPECT_EQ(sold, (QStringList{QStringLiteral("30 6281000000017 %1").arg(c.milk),
                                     s("32 6281000000055 1")}));
        EXPECT_NEAR(value("SELECT Bl_pay FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), sale}})
                        .toDouble(),
                    c.milk * 116 + 3.48, 1e-9);
    }
    expectBooksAgree();
}

// A cashier's sale of twenty items scanned one straight after another, then F8: twenty lines in
// the order scanned, the total of all twenty, saved as one bill.
TEST_F(TSaleBilFTest, TwentyScansMakeATwentyLineSale)
{
    withWindow(1, [this](TSaleBilF &window) {
        window.BNew->click();
        settle();
        ASSERT_TRUE(window.WwDbGrid1->hasFocus());
        QList<double> scanned;
        for (int i = 0; i < 20; ++i) {
            const bool milk = i % 3 == 0;
            TestSupport::queueKeys(milk ? s("6281000000017\r") : s("6281000000024\r"));
            scanned << (milk ? 30 : 31);
        }
        TestSupport::settle();
        QList<double> items;
        const int item = dm->fborder.field(s("Or_InvNum")).index();
        for (int row = 0; row < dm->fborder.recordCount(); ++row)
            if (const double number = dm->fborder.valueAt(row, item).toDouble(); number > 0)
                items << number;
        EXPECT_EQ(items, scanned);
        EXPECT_NEAR(dm->fbills.field(s("Bl_pay")).asFloat(), 7 * 116 + 13 * 11.6, 1e-6);
        TestSupport::queueKey(Qt::Key_F8);
        TestSupport::settle();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
    });
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(count("Fborder"), 20);
}

// A cashier types a large quantity and price into a line: the totals show their amounts whole,
// and the items panel its large balance and price, at the window's least size and at 1280 x 800,
// in two and three decimals; the window still fits the screen with eight lines in sight.
TEST_F(TSaleBilFTest, LargeAmountsShowWholeInTheTotalsAndTheItemsPanel)
{
    // No VAT: the payable is the typed line's total.
    db().execute(s("UPDATE Counters SET VatPc = 0 WHERE Counter_No = 1"));
    const struct
    {
        int decimals;           // of the company's amounts and prices
        const char *quantity;   // typed
        const char *price;      // typed
        const char *payable;    // shown
        const char *listPrice;  // the items panel's price of the milk
        const char *balance;    // and its balance, less the milk of the sales before
    } cases[] = {
        {2, "3", "411522.63", "1,234,567.89", "987,654.321", "1234567.5"},   // price as kept
        {3, "3", "411522.63", "1,234,567.890", "987,654.321", "1234564.5"},
        {3, "12", "823045.258", "9,876,543.096", "987,654.321", "1234561.5"},
    };
    db().execute(s("UPDATE Finmast SET M_BBAL = 1234567.5, M_LBAL = 1234567.5, "
                   "M_slpr1 = 987654.321 WHERE M_NUM = 30"));
    const int localDecimals = dm->LocalDecimals;
    const int priceDecimals = dm->PriceDecimals;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
        useSaleDecimals(*dm, c.decimals);
        withWindow(1, [&](TSaleBilF &window) {
            window.BNew->click();
            settle();
            // The milk picked from its group, its quantity and price typed.
            ASSERT_EQ(window.ItemsGrid->rowCount(), 2);
            const int milk = window.ItemsGrid->item(0, 0)->text() == s("30") ? 0 : 1;
            window.ItemsGrid->setCurrentCell(milk, 0);
            emit window.ItemsGrid->cellDoubleClicked(milk, 0);
            settle();
            // The grid waits on the next line for a scan: up to the milk, to its quantity.
            ASSERT_TRUE(window.WwDbGrid1->hasFocus());
            TestSupport::queueKey(Qt::Key_Up);
            settle();
            ASSERT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 30);
            window.WwDbGrid1->setCurrentField(s("Or_qnt"));
            TestSupport::queueKeys(s(c.quantity) + s("\r") + s(c.price) + s("\r"));
            settle();
            EXPECT_EQ(window.DBEdit3->text(), s(c.payable));
            EXPECT_EQ(window.DBEdit2->text(), s(c.payable));
            EXPECT_EQ(window.ItemsGrid->item(milk, 2)->text(), s(c.balance));
            EXPECT_EQ(window.ItemsGrid->item(milk, 3)->text(), s(c.listPrice));
            expectSaleTotalsWhole(
                window, window.WwDbGrid1, "pos_large_" + std::to_string(c.decimals), [&window] {
                    // Each title line and figure whole, no column beyond the panel.
                    EXPECT_EQ(TestSupport::gridPartsCutShort(*window.ItemsGrid, false)
                                  .join(s(", ")).toStdString(), "")
                        << window.ItemsGrid->width() << " px wide";
                });
        });
    }
    dm->LocalDecimals = localDecimals;
    dm->PriceDecimals = priceDecimals;
}

// A group of more items than the panel shows, each in the millions: beside the scroll bar the
// item name's title, a short name, the numbers and the figures still show whole (a long name
// is cut short before a figure is).
// An item sold below its stock shows its balance in the items panel with the minus in front,
// as the lines and the lists show negative figures.
TEST_F(TSaleBilFTest, ANegativeBalanceReadsWithItsMinusInFront)
{
    db().execute(s("UPDATE Finmast SET M_BBAL = -4, M_LBAL = -4 WHERE M_NUM = 30"));
    withWindow(1, [&](TSaleBilF &window) {
        settle();
        ASSERT_EQ(window.ItemsGrid->rowCount(), 2);
        const int milk = window.ItemsGrid->item(0, 0)->text() == s("30") ? 0 : 1;
        ASSERT_EQ(window.ItemsGrid->item(milk, 2)->text(), s("-4"));
        TestSupport::DrawnText drawn(window.ItemsGrid->viewport()->size());
        window.ItemsGrid->viewport()->render(&drawn);
        QStringList runs;
        for (const TestSupport::DrawnText::Run &run : drawn.runs())
            runs.append(run.text);
        EXPECT_TRUE(runs.contains(s("-4"))) << runs.join(s("|")).toStdString();
    });
}

TEST_F(TSaleBilFTest, AGroupOfManyItemsInTheMillionsShowsTheNameTitleWhole)
{
    for (int number = 200; number < 230; ++number)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_LBAL, M_slpr1) "
                       "VALUES (:n, 'لبن رائب', 0, 100, 1234567.5, 987654.32)"),
                     {{s("n"), number}});
    withWindow(1, [&](TSaleBilF &window) {
        settle();
        ASSERT_EQ(window.ItemsGrid->rowCount(), 32);
        EXPECT_TRUE(window.ItemsGrid->verticalScrollBar()->isVisible());
        EXPECT_EQ(
            TestSupport::gridPartsCutShort(*window.ItemsGrid, false).join(s(", ")).toStdString(),
            "");
        screenshot(window, "pos_many_items.png");
    });
}

// A purchase at the till whose number is the supplier's: New starts on the number, with no
// message for the number not yet typed, and Enter goes on from it to the date.
TEST_F(TSaleBilFTest, APurchaseWhoseNumberIsTypedStartsOnTheNumber)
{
    withWindow(3, [&](TSaleBilF &window) {
        m_messages.clear();
        window.BNew->click();
        settle();
        if (dm->fbills.field(s("Bl_num")).asFloat() != 0)
            GTEST_SKIP() << "the company numbers its purchases itself";
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        ASSERT_EQ(QApplication::focusWidget(), window.Dbedit1) << TestSupport::focusName();
        TestSupport::typeKeys(s("55\r"));
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        EXPECT_TRUE(TestSupport::focusIsIn(window.wwDBDateTimePicker1))
            << TestSupport::focusName();
        EXPECT_EQ(dm->fbills.field(s("Bl_num")).asFloat(), 55);
    });
}

// A line without its item is no line: leaving its quantity or price by the keys says nothing
// (no quantity above the stock, no missing quantity), the line goes and the cursor waits on a
// new line for the next scan, which lands there. Esc in the lines goes to the total.
TEST_F(TSaleBilFTest, AnEmptyLineIsDroppedSilentlyAndTheNextScanLands)
{
    withWindow(1, [&](TSaleBilF &window) {
        window.BNew->click();
        settle();
        ASSERT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << TestSupport::focusName();
        for (const char *field : {"Or_qnt", "Or_prc"}) {
            SCOPED_TRACE(field);
            m_messages.clear();
            ASSERT_TRUE(window.WwDbGrid1->setCurrentField(s(field)));
            TestSupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
            EXPECT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << TestSupport::focusName();
            EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_OrigNo"));
            EXPECT_EQ(Core::DocumentLineCount(), 0);
        }
        TestSupport::typeKeys(s("6281000000017\r"));
        ASSERT_EQ(Core::DocumentLineCount(), 1) << m_messages.lastText().toStdString();
        EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_OrigNo"));
        TestSupport::pressKey(Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), window.DBEdit2) << TestSupport::focusName();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(dm->fborder.recordCount(), 1);
        EXPECT_GT(dm->fbills.field(s("Bl_total")).asFloat(), 0);
        // Tab stops on the discount and the VAT percent, which are typed, and passes by the
        // amounts worked out from them.
        const QStringList reached = TestSupport::focusPath(Qt::Key_Tab, 6);
        for (const char *typed : {"DBEdit8", "DBEdit6"})
            EXPECT_TRUE(reached.contains(s(typed)))
                << typed << ": " << reached.join(u' ').toStdString();
        for (const char *computed : {"DBEdit10", "DBEdit12", "DBEdit7"})
            EXPECT_FALSE(reached.contains(s(computed))) << computed;
        // Shift+Tab from the total goes back the way Tab came, through the notes the totals
        // show, the pages' tabs and the time, to the lines.
        window.DBEdit2->setFocus();
        TestSupport::settle();
        EXPECT_EQ(TestSupport::focusPath(Qt::Key_Tab, 3, Qt::ShiftModifier),
                  (QStringList{s("DBMemo1"), s("qt_tabwidget_tabbar"), s("wwDBDateTimePicker2")}));
        TestSupport::pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << TestSupport::focusName();
    });
}

// Enter on the code cell with nothing typed opens the item search for a line's item, which
// offers no item group ("ألبان" is sold by its milk and bread, never as a line); left without a
// pick, the cursor waits on the code cell with no line made.
TEST_F(TSaleBilFTest, EnterOnAnEmptyCodeSearchesForALinesItem)
{
    QList<Core::SearchWindows::ItemChoice> choices;
    Core::SearchWindows::setItemSearch(
        [&choices] { choices << Core::SearchWindows::itemChoice(); });
    withWindow(1, [&](TSaleBilF &window) {
        window.BNew->click();
        settle();
        ASSERT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_EQ(choices, QList{Core::SearchWindows::ItemChoice::LineItem});
        EXPECT_EQ(Core::DocumentLineCount(), 0);
        EXPECT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << TestSupport::focusName();
        EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_OrigNo"));
    });
    Core::SearchWindows::setItemSearch({});
}

// Three shelf prices of 2.50 with VAT scanned: each line shows its net price and total in the
// company's decimals (2.16, not 2.155172), the gross is their totals in full (6.47 of
// 6.465517, as a bill whose prices include VAT takes it) and the receipt asks 7.50. Closed, the lines of the other windows show a price kept finer as
// it is kept again.
TEST_F(TSaleBilFTest, TheLinesShowTheirNetPricesAndAddUpToTheGross)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 2.5 WHERE M_NUM = 31"));
    withWindow(1, [&](TSaleBilF &window) {
        window.BNew->click();
        settle();
        ASSERT_TRUE(window.WwDbGrid1->hasFocus());
        TestSupport::queueKeys(s("6281000000024\r6281000000024\r6281000000024\r"));
        TestSupport::settle();
        Platform::DataGrid &grid = *window.WwDbGrid1;
        auto cell = [&grid](int row, const char *field) {
            return grid.model()->index(row, grid.columnOfField(s(field))).data().toString();
        };
        int lines = 0;
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            if (cell(row, "Or_desc").isEmpty())
                continue;   // the line waiting for the next scan
            ++lines;
            EXPECT_EQ(cell(row, "Or_prc"), s("2.16"));
            EXPECT_EQ(cell(row, "Or_total"), s("2.16"));
        }
        EXPECT_EQ(lines, 3);
        EXPECT_EQ(window.DBEdit2->text(), s("6.47"));
        EXPECT_EQ(window.DBEdit7->text(), s("1.03"));
        EXPECT_EQ(window.DBEdit3->text(), s("7.50"));
        window.resize(1280, 800);
        settle();
        screenshot(window, "pos_shelf_prices.png");
        TestSupport::queueKey(Qt::Key_F8);
        TestSupport::settle();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
    });
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills").toDouble(), 7.5);
    const Platform::Field &price = dm->fborder.field(s("Or_prc"));
    EXPECT_EQ(Platform::Field::displayTextOf(0.375, Platform::FieldType::Float,
                                             price.displayFormat()),
              s("0.375"));
}

// A company whose sales bills take a service percent (the restaurant's) sells at the till
// without it: the milk's shelf price of 116 is what the customer pays, on the screen and saved.
TEST_F(TSaleBilFTest, TheTillChargesNoServiceWhateverTheOptions)
{
    const bool useService = dm->UseServicePC;
    const int percent = dm->ServicePercent;
    const auto restore = qScopeGuard([this, useService, percent] {
        dm->UseServicePC = useService;
        dm->ServicePercent = percent;
    });
    dm->UseServicePC = true;
    dm->ServicePercent = 10;
    withWindow(1, [&](TSaleBilF &window) {
        window.BNew->click();
        settle();
        scanner.feed(s("6281000000017"));
        settle();
        EXPECT_EQ(window.DBEdit3->text(), s("116.00"));
        TestSupport::queueKey(Qt::Key_F8);
        TestSupport::settle();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
    });
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills").toDouble(), 116);
    EXPECT_DOUBLE_EQ(value("SELECT Bl_expnc2 FROM Fbills").toDouble(), 0);
    expectBooksAgree();
}

// A receipt prints a line's net price as the point of sale shows it (2.16, not 2.155172), on
// the roll and on the A5 layout alike, also when the window is not open, as when a list of its
// bills is printed; the bill window's lines keep their own format.
TEST_F(TSaleBilFTest, TheReceiptPrintsTheNetPriceAsTheTillShowsIt)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 2.5 WHERE M_NUM = 31"));
    startSale(1);
    ASSERT_TRUE(Documents::ScanPointOfSaleCode(s("6281000000024")));
    saveSale();
    const QString kept = dm->fborder.field(s("Or_prc2")).displayFormat();
    for (const int small : {1, 0}) {
        SCOPED_TRACE(small ? "roll" : "A5");
        db().execute(s("UPDATE Counters SET BillPrintSmall = :b WHERE Counter_No = 1"),
                     {{s("b"), small}});
        Platform::Report receipt = Documents::PointOfSaleReport();
        TFrmPreview::set_report_optn(receipt, dm1f->TGroupOptions);
        QStringList printed;
        for (const Platform::ReportItem &item : receipt.prepare().page(0).items)
            printed << item.plainText();
        EXPECT_TRUE(printed.contains(s("2.16"))) << printed.join(s(" | ")).toStdString();
        EXPECT_FALSE(printed.join(s(" ")).contains(s("2.155"))) << printed.join(s(" | ")).toStdString();
        EXPECT_EQ(dm->fborder.field(s("Or_prc2")).displayFormat(), kept);
    }
}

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
class TillAndBillTest : public TSaleBilFTest
{
protected:
    void SetUp() override
    {
        TSaleBilFTest::SetUp();
        db().execute(s("UPDATE Counters SET IncVat = 1 WHERE Counter_No IN (1, 2, 3, 4)"));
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
        Core::SearchWindows::setItemSearch({});
        TSaleBilFTest::TearDown();
    }

    // Opens the bill window for sales bills with `tag` and runs `act` on it once it shows.
    void withBill(int tag, const std::function<void(Tbillform &)> &act)
    {
        dm->DocType = 1;
        dm->DocSide = 1;
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        EXPECT_TRUE(TestSupport::actOnModal<Tbillform>(
            [tag] { Admin::openRegisteredWindow(s("Tbillform"), nullptr, tag); }, act));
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
        withWindow(1, [&](TSaleBilF &window) {
            window.BNew->click();
            TestSupport::settle();
            ASSERT_TRUE(window.WwDbGrid1->hasFocus());
            for (const Sold &sold : sale) {
                TestSupport::queueKeys(s(shelfItem(sold.item).barcode) + s("\r"));
                if (sold.quantity <= 10) {
                    for (int unit = 1; unit < sold.quantity; ++unit)
                        queuePlus();
                    TestSupport::settle();
                    continue;
                }
                TestSupport::settle();
                TestSupport::queueKey(Qt::Key_Up);
                TestSupport::settle();
                ASSERT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), sold.item);
                window.WwDbGrid1->setCurrentField(s("Or_qnt"));
                TestSupport::queueKeys(QString::number(sold.quantity) + s("\r"));
                TestSupport::settle();
            }
            TestSupport::queueKey(Qt::Key_F8);
            TestSupport::settle();
            EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        });
        return lastSale();
    }

    // The same sale typed on a bill: the customer (its name and the VAT choice passed by Enter),
    // then each item's number, its unit passed, its quantity and its price as proposed, Enter by
    // Enter to the next line. F8.
    qint64 sellOnABill(const std::vector<Sold> &sale)
    {
        withBill(0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            TestSupport::queueKeys(QString::number(Customer, 'f', 0) + s("\r\r\r"));
            TestSupport::settle();
            int toNextLine = 0;
            for (size_t i = 0; i < sale.size(); ++i) {
                TestSupport::queueKeys(QString::number(sale[i].item) + s("\r\r")
                          + QString::number(sale[i].quantity) + s("\r"));
                TestSupport::settle();
                if (i + 1 == sale.size())
                    break;
                // The Enters from the quantity to the next line's item, counted on the first.
                if (toNextLine == 0) {
                    const int lines = dm->fborder.recordCount();
                    while (toNextLine < 12 && dm->fborder.recordCount() == lines) {
                        TestSupport::queueKeys(s("\r"));
                        TestSupport::settle();
                        ++toNextLine;
                    }
                } else {
                    TestSupport::queueKeys(QString(toNextLine, u'\r'));
                    TestSupport::settle();
                }
                ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
            }
            TestSupport::queueKey(Qt::Key_F8);
            TestSupport::settle();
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
        // Every line's price is kept net of VAT once: the lines' totals in full make the gross.
        EXPECT_DOUBLE_EQ(Platform::roundTo(value("SELECT total(Or_total) FROM Fborder "
                                                 "WHERE Or_BlSerNo = :s", {{s("s"), bill}})
                                               .toDouble(),
                                           c.decimals),
                         onBill.gross);
    }
    dm->LocalDecimals = localDecimals;
    dm->PriceDecimals = priceDecimals;
}

// Two sales whose lines show more than their total in full: a bill and a till sale of each come
// to the gross of the lines' totals in full, and the VAT on it (lines of 66.1638, shown
// 66.17 a line at a time: 66.16 and 10.59 of 76.75; lines of 195.2586: 195.26 and 31.24 of
// 226.50), whichever window sold them; the VAT return's sales take what the four sales keep.
TEST_F(TillAndBillTest, TheLinesInFullMakeTheGrossAtTheTillAndOnABill)
{
    const struct
    {
        const char *name;
        std::vector<Sold> sale;
        SaleAmounts expected;
    } cases[] = {
        {"76.75", {{40, 1}, {41, 3}, {42, 6}, {44, 2}},
         SaleAmounts{66.16, 10.59, 76.75, 66.16, 10.59, 76.75}},
        {"226.50", {{40, 2}, {41, 4}, {44, 9}, {42, 14}},
         SaleAmounts{195.26, 31.24, 226.50, 195.26, 31.24, 226.50}},
    };
    Reports::VatReturn vat(*dm);
    const QDate today = Platform::Clock::today();
    const auto salesVat = [&] { return vat.listSums(today.year(), today.month(), 1); };
    const Reports::VatReturn::ListSums before = salesVat();
    double base = 0;
    double tax = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        for (const qint64 sale : {sellAtTheTill(c.sale), sellOnABill(c.sale)}) {
            const SaleAmounts kept = amounts(sale);
            EXPECT_DOUBLE_EQ(kept.gross, c.expected.gross);
            EXPECT_DOUBLE_EQ(kept.vat, c.expected.vat);
            EXPECT_DOUBLE_EQ(kept.payable, c.expected.payable);
            EXPECT_DOUBLE_EQ(kept.gross2, c.expected.gross2);
            EXPECT_DOUBLE_EQ(kept.vat2, c.expected.vat2);
            EXPECT_DOUBLE_EQ(kept.payable2, c.expected.payable2);
            EXPECT_EQ(entryImbalance(sale, 2), 0);
            base += c.expected.gross2;
            tax += c.expected.vat2;
        }
    }
    const Reports::VatReturn::ListSums after = salesVat();
    EXPECT_NEAR(after.base - before.base, base, 1e-6);
    EXPECT_NEAR(after.vat - before.vat, tax, 1e-6);
}

// Printed from the sales-bill window's layouts, a sale made at the till reads as the cash sale
// it is ("نقدا"), a bill to a customer as credit ("أجل"), and both print their pens' price as
// the bill shows it, 2.16 in the price decimals, not the 2.155172 kept net of VAT.
TEST_F(TillAndBillTest, ABillWithVatIncludedPrintsItsPricesAndPaymentAsShown)
{
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    const struct
    {
        const char *name;
        qint64 serial;
        const char *pay;
    } sales[] = {{"the till", sellAtTheTill({{40, 3}}), "نقدا"},
                 {"a bill", sellOnABill({{40, 3}}), "أجل"}};
    for (const auto &sale : sales) {
        SCOPED_TRACE(sale.name);
        dm->fbills.setFilter(QString());
        if (dm->fbills.isActive())
            dm->fbills.requery();
        else
            dm->fbills.open();
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), sale.serial));
        if (!dm->fborder.isActive())
            dm->fborder.open();
        ASSERT_EQ(dm->fborder.recordCount(), 1);
        Platform::Report report = Documents::billReport();
        EXPECT_EQ(report.variable(s("pay")).toString(), s(sale.pay));
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        QStringList printed;
        for (const Platform::ReportItem &item : report.prepare().page(0).items)
            printed << item.plainText();
        EXPECT_TRUE(printed.contains(s("2.16"))) << printed.join(s(" | ")).toStdString();
        EXPECT_FALSE(printed.join(s(" ")).contains(s("2.155")))
            << printed.join(s(" | ")).toStdString();
    }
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
        withBill(c.tag, [&](Tbillform &window) {
            if (c.tag == 0) {
                window.BNew->click();
                window.DbeAcNum->setFocus();
                TestSupport::queueKeys(QString::number(Customer, 'f', 0) + s("\r\r\r")
                                       + QString::fromUtf8(c.keys));
                TestSupport::settle();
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


// The till of the company the first run makes, driven as a newcomer drives it from the README:
// nothing set in its options, one item put in the ready item group with its barcode.
class FirstCompanyTill : public PostingTest
{
protected:
    FirstCompanyTill() { firstCompany = Core::FirstCompany::ReadyChart; }

    void SetUp() override
    {
        BusinessTest::SetUp();   // the company as the first run left it
        dm->IsAdmin = true;
        Documents::registerDocumentWindows();
        qputenv("DAFATIR_SCANNER", QByteArray());
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_BBAL, M_LBAL, "
                       "M_orgn, M_slpr1) VALUES (2, 'قلم', 0, 1, 10, 10, '6281000000017', 5)"));
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
    }

    void TearDown() override
    {
        qunsetenv("DAFATIR_SCANNER");
        PostingTest::TearDown();
    }
};

// The sales bill shows the barcode column and the item group lists the item; after New the
// cashier passes the proposed cash box with Enter twice, scans the item twice (each scan a line
// of 1), and F8 posts the sale to the cash box and the sales account.
TEST_F(FirstCompanyTill, AScannerSellsFromTheFirstDay)
{
    dm->DocType = 1;
    dm->DocSide = 1;
    dm->BrowseMode = true;
    dm->NewRecordMode = false;
    bool seen = false;
    QPointer<QTimer> watch = whenModal<TSaleBilF>([&](TSaleBilF &window) {
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_TRUE(window.WwDbGrid1->isColumnVisible(s("Or_OrigNo")));
        ASSERT_EQ(window.GroupButtons->buttons().size(), 1);
        EXPECT_EQ(window.GroupButtons->buttons().first()->text(), s("أصناف عامة"));
        EXPECT_EQ(window.ItemsGrid->rowCount(), 1);

        // The till's account is the sale's: the sale starts on its lines, ready for a scan.
        TestSupport::queueKey(Qt::Key_F6);
        TestSupport::settle();
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), 120102);
        EXPECT_TRUE(window.WwDbGrid1->hasFocus());
        EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_OrigNo"));
        TestSupport::queueKeys(s("6281000000017\r6281000000017\r"));
        TestSupport::settle();
        TestSupport::queueKey(Qt::Key_F8);
        TestSupport::settle();
        seen = true;
        window.close();
    });
    Admin::openRegisteredWindow(s("TSaleBilF"), nullptr, 0, s("تسجيل نقطة مبيعات"));
    delete watch;
    ASSERT_TRUE(seen);
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_InvNum = 2 AND Or_qnt = 1").toInt(), 2);
    expectLines(value("SELECT Bl_SerNo FROM Fbills").toLongLong(),
                {{4101, 2, 10}, {120102, 1, 10}});
    expectBooksAgree();
}

// A cashier with a sale saved starts the next one and presses Delete, in each order a person may
// take: a line scanned and the lines left by Esc, then Delete and Yes: the new sale goes; Delete
// at once, or after a line without Esc, is the lines' own key (New leaves the keyboard in them)
// and the new sale stays open. The saved sale stays with its lines, entry and stock, and so does
// every balance.
struct NewSaleDeletion
{
    const char *name;
    const char *scanned;   // typed into the barcode column before Delete
    bool escape;           // Esc leaves the lines before Delete
    bool deletes;          // Delete reaches the sale (else the lines keep it)
};

void PrintTo(const NewSaleDeletion &order, std::ostream *out)
{
    *out << order.name;
}

class DeletingANewSale : public TSaleBilFTest,
                         public ::testing::WithParamInterface<NewSaleDeletion>
{
};

TEST_P(DeletingANewSale, LeavesTheSavedSale)
{
    const NewSaleDeletion &order = GetParam();
    withWindow(1, [&](TSaleBilF &window) {
        TestSupport::pressKey(Qt::Key_F6);
        TestSupport::typeKeys(s("6281000000017\r"));
        TestSupport::pressKey(Qt::Key_F8);
        ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        const qint64 saved = current();
        ASSERT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), saved}})
                      .toInt(), 1);
        const TestSupport::StoredBooks books = TestSupport::storedBooks(db());

        TestSupport::pressKey(Qt::Key_F6);
        TestSupport::typeKeys(s(order.scanned));
        if (order.escape)
            TestSupport::pressKey(Qt::Key_Escape);
        m_messages.clear();
        if (order.deletes)
            m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        TestSupport::pressKey(Qt::Key_Delete);
        TestSupport::expectBooksUnchanged(books, db());
        if (order.deletes) {
            EXPECT_EQ(m_messages.shownTexts(), QStringList{s("هل تريد حذف هذا السجل ")});
            EXPECT_TRUE(dm->BrowseMode);
            EXPECT_FALSE(Core::HasDocumentEdits());
            EXPECT_EQ(current(), saved);
            EXPECT_TRUE(window.BNew->isEnabled());
        } else {
            EXPECT_TRUE(m_messages.shown().isEmpty()) << messagesShown().toStdString();
            EXPECT_FALSE(dm->BrowseMode);
        }
    });
    // Closing saves a sale left open with its line.
    expectBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DeletingANewSale,
    ::testing::Values(NewSaleDeletion{"LineEscDelete", "6281000000024\r", true, true},
                      NewSaleDeletion{"DeleteAtOnce", "", false, false},
                      NewSaleDeletion{"LineDeleteInTheLines", "6281000000024\r", false, false}),
    [](const ::testing::TestParamInfo<NewSaleDeletion> &info) {
        return std::string(info.param.name);
    });

// A company's own data never takes the till past the screen: 60 item groups of 50-letter names,
// items and an account of such names, prices and balances in the hundreds of millions at three
// decimals. The groups scroll in a few rows, each name cut to its button with the whole name
// in its tooltip, and the window keeps within 1280x800 with its buttons in reach, before and
// after the sale is saved (when the hidden cash page holds the account's name).
TEST_F(TSaleBilFTest, ACompanysLongNamesAndManyGroupsKeepTheTillOnTheScreen)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    for (int group = 200; group < 260; ++group)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu) "
                       "VALUES (:g, :n, 0, 0, 1)"),
                     {{s("g"), group}, {s("n"), name}});
    db().execute(s("UPDATE Finmast SET M_name = :n, M_slpr1 = 123456789.125, "
                   "M_LBAL = 987654321.5 WHERE M_NUM = 30"),
                 {{s("n"), name}});
    db().execute(s("UPDATE Facmast SET MS_DESC = :n"), {{s("n"), name}});
    const int localDecimals = dm->LocalDecimals;
    const int priceDecimals = dm->PriceDecimals;
    const auto restore = qScopeGuard([=, this] {
        dm->LocalDecimals = localDecimals;
        dm->PriceDecimals = priceDecimals;
    });
    dm->LocalDecimals = 3;
    dm->PriceDecimals = 3;
    withWindow(1, [&](TSaleBilF &window) {
        ASSERT_EQ(window.GroupButtons->buttons().size(), 61);
        // The longest name reads whole over the lines its words take.
        QAbstractButton *longest = window.GroupButtons->buttons().last();
        EXPECT_EQ(longest->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), name);
        EXPECT_LE(longest->fontMetrics()
                      .boundingRect(QRect(0, 0, 10000, 10000), 0, longest->text())
                      .width(),
                  longest->width());
        EXPECT_LE(TestSupport::leastSize(window).height(), 760);
        EXPECT_EQ(TestSupport::buttonsOutOfSight(window).join(s(", ")).toStdString(), "");
        window.BNew->click();
        settle();
        scanner.feed(s("6281000000017"));
        settle();
        TestSupport::queueKey(Qt::Key_F8);
        TestSupport::settle();
        ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
        EXPECT_LE(TestSupport::leastSize(window).height(), 760);
        EXPECT_TRUE(window.rect().contains(window.BClose->mapTo(&window, QPoint(2, 2))));
    });
}
