#include "documents/documentwindows.h"
#include "documents/tpetrsalebilf.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "core/searchwindows.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datamemo.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The fuel-station window driven as a clerk bills a shift, offscreen.
class TPetrSaleBilFTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        Documents::registerDocumentWindows();
        setFixed(1, Cash);
        dm->WorkType = 1;
        dm->IsAdmin = true;
        db().execute(s("INSERT OR REPLACE INTO INVENTORY (INVN_NO, INVN_DESC) "
                       "VALUES (1, 'مضخة البنزين 1'), (2, 'مضخة السولار')"));
        db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM) VALUES (1, 10), (2, 10)"));
        db().execute(s("UPDATE Finmast SET M_name = 'بنزين 95', M_slpr1 = 2 WHERE M_NUM = 10"));
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
    }

    // Opens the window from the menu and runs `act` on it once it shows; closes it afterwards.
    void withWindow(const std::function<void(TPetrSaleBilF &)> &act)
    {
        dm->DocType = 1;
        dm->DocSide = 1;
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        QPointer<QTimer> watch = whenModal<TPetrSaleBilF>([act](TPetrSaleBilF &window) {
            QApplication::setActiveWindow(&window);
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s("TPetrSaleBilF"), nullptr, 0, s("تسجيل مبيعات محروقات"));
        delete watch;
    }

    // Types `text` into column `field` of the current row of `grid` and presses Enter, as a
    // user does (the column's exit rule runs); an empty text only presses Enter. Into a grid
    // without rows the text starts its first row.
    static void typeCell(Platform::DataGrid *grid, const char *field, const QString &text)
    {
        grid->setFocus();
        if (grid->model()->rowCount() > 0) {
            ASSERT_TRUE(grid->setCurrentField(s(field)));
        }
        if (text.isEmpty()) {
            QTest::keyClick(grid, Qt::Key_Return);
            return;
        }
        QTest::keyClicks(grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // A fuel line typed cell by cell: the item (its price and first pump follow), the pump
    // left as it came, the readings.
    void typeLine(TPetrSaleBilF &window, double previous, double current)
    {
        Platform::Dataset &line = dm->fborder;
        if (!line.isEditing())
            line.append();
        typeCell(window.WwDbGrid1, "Or_InvNum", s("10"));
        EXPECT_EQ(line.field(s("Or_InvNo")).asInt(), 1) << messagesShown().toStdString();
        if (previous > 0)
            typeCell(window.WwDbGrid1, "Or_Height", QString::number(previous));
        typeCell(window.WwDbGrid1, "Or_Width", QString::number(current));
    }

    // A credit sale typed as the clerk types it: the account typed into the grid starts its
    // row (Insert a row after those there).
    void typeCredit(TPetrSaleBilF &window, double account, double quantity, double price)
    {
        window.wwDBGrid2->setFocus();
        if (window.wwDBGrid2->model()->rowCount() > 0 && !dm->BlAcNext.isEditing())
            QTest::keyClick(window.wwDBGrid2, Qt::Key_Insert);
        typeCell(window.wwDBGrid2, "Be_Next", QString::number(account, 'f', 0));
        typeCell(window.wwDBGrid2, "InVNum", s("10"));
        typeCell(window.wwDBGrid2, "Be_Amnt2", QString::number(quantity));
        typeCell(window.wwDBGrid2, "Be_Amnt22", QString::number(price));
    }
};

TEST_F(TPetrSaleBilFTest, IsRegisteredForTheMenuRow)
{
    EXPECT_TRUE(Admin::MenuWindows::contains(s("TPetrSaleBilF")));
}

// A clerk bills a shift: pump 1 read from 1000 to 1500 at 2.00, a customer took 100 on credit
// at 1.90. The bill is saved with its entry, the window walks fuel bills only, and the next
// shift starts from the reading the first one ended at.
TEST_F(TPetrSaleBilFTest, AClerkBillsAShiftWithACreditCustomer)
{
    addDocument(1, 900, QDate(2026, 2, 1), Customer);   // a bill of the general window
    withWindow([this](TPetrSaleBilF &window) {
        EXPECT_EQ(window.windowTitle(), s("تسجيل مبيعات محروقات"));
        EXPECT_TRUE(dm->PetrSaleBilFOpen);
        EXPECT_TRUE(dm->fbills.isEmpty());   // no fuel bill yet
        window.BNew->click();
        EXPECT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Cash);
        EXPECT_EQ(dm->fbills.field(s("Bl_Class")).asInt(), 1);
        typeLine(window, 1000, 1500);
        EXPECT_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 500);
        EXPECT_EQ(dm->fborder.field(s("Or_total")).asFloat(), 1000);
        window.WwDbGrid1Exit();
        typeCredit(window, Customer, 100, 1.9);
        window.DBMemo1->setFocus();
        EXPECT_EQ(dm->fbills.field(s("Bl_expnc1")).asFloat(), 190);
        EXPECT_EQ(dm->fbills.field(s("Bl_redam")).asFloat(), 10);
        EXPECT_EQ(dm->fbills.field(s("Bl_CashAm")).asFloat(), 800);
        EXPECT_EQ(count("Fbills"), 1);   // nothing of it in the file before the save
        window.resize(1280, 800);
        QApplication::processEvents();
        EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
        EXPECT_LE(TestSupport::leastSize(window).height(), 800);
        screenshot(window, "fuel_shift.png");
        window.Bsave->click();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_EQ(dm->fbills.recordCount(), 1);
        EXPECT_EQ(dm->fbills.filter(), Documents::FuelSaleFilter());

        // The next shift: the pump's previous reading is where the last one ended.
        // Its print: the pump's line and the payable, on a bill that stays unprinted.
        Documents::FuelSalePrint print = Documents::FuelSaleReport();
        EXPECT_TRUE(print.titlesFound);
        Platform::Report &report = print.report;
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report.prepare();
        EXPECT_EQ(pages.pageCount(), 1);
        EXPECT_FALSE(report.printed);
        if (const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS"); !folder.isEmpty())
            Platform::ReportExporter::toImages(pages, folder + s("/fuel_bill.png"), "PNG", 80);
        const qint64 firstBill = dm->fbills.field(s("Bl_SerNo")).asLongLong();
        EXPECT_TRUE(window.BNew->isEnabled());
        window.BNew->click();
        EXPECT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_NE(dm->fbills.field(s("Bl_SerNo")).asLongLong(), firstBill);
        EXPECT_EQ(dm->fbills.filter(), Documents::FuelSaleFilter());
        typeLine(window, 0, 1800);
        EXPECT_EQ(dm->fborder.field(s("Or_Height")).asFloat(), 1500);
        EXPECT_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 300);
        window.Bsave->click();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_EQ(dm->fbills.recordCount(), 2);   // the general bill is not walked
    });
    EXPECT_FALSE(dm->PetrSaleBilFOpen);
    const qint64 first = value("SELECT min(Bl_SerNo) FROM Fbills WHERE Bl_Class = 1").toLongLong();
    expectLines(first, {{Cash, 1, 800}, {Customer, 1, 190}, {ItemSales, 2, 1000},
                        {Discount, 1, 10}});
    expectBooksAgree();
}

// Closing a new bill without a payable drops it with the message; Esc while editing outside
// the grids keeps the window open.
TEST_F(TPetrSaleBilFTest, ClosingDropsAnIncompleteNewBill)
{
    withWindow([this](TPetrSaleBilF &window) {
        window.BNew->click();
        window.DbeName->setFocus();
        QTest::keyClick(window.DbeName, Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible());
        window.close();
    });
    EXPECT_TRUE(m_messages.shownTexts().contains(s("مبلغ الفاتورة صفر لا يمكن تسجيلها")
                                                 + QLatin1Char('\n') + s("سيتم إلغائها")))
        << messagesShown().toStdString();
    EXPECT_EQ(count("Fbills"), 0);
}

// A bill type whose Counters row is gone: Print says so in the stop box before the preview,
// the bill still prints (without titles), and the window closes once printing is done.
TEST_F(TPetrSaleBilFTest, PrintingWithoutTheTypesCounterRowSaysSoAndCloses)
{
    TFrmPreview preview;
    FrmPreview = &preview;
    bool previewed = false;
    withWindow([&](TPetrSaleBilF &window) {
        window.BNew->click();
        typeLine(window, 1000, 1100);
        window.Bsave->click();
        ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        db().execute(s("DELETE FROM Counters WHERE Counter_No = 1"));
        m_messages.clear();
        QPointer<QTimer> watch = whenModal<TFrmPreview>([&](TFrmPreview &shown) {
            // The box came first; the print goes on.
            ASSERT_EQ(m_messages.shown().size(), 1);
            previewed = shown.preparedReport() && shown.preparedReport()->pageCount() == 1;
            shown.reject();
        });
        window.BPrint->click();
        delete watch;
        EXPECT_FALSE(window.isVisible());
    });
    FrmPreview = nullptr;
    EXPECT_TRUE(previewed);
    ASSERT_EQ(m_messages.shown().size(), 1) << messagesShown().toStdString();
    const Platform::MessageService::Message &box = m_messages.shown().first();
    EXPECT_EQ(box.title, s("خطأ فني 1001"));
    EXPECT_EQ(box.text, s("لم أستطيع قراءة عداد الفاتورة"));
    EXPECT_EQ(box.icon, Platform::MessageService::Icon::Stop);
    EXPECT_EQ(value("SELECT Bl_flag FROM Fbills WHERE Bl_Class = 1").toInt(), 0);
}

// What a clerk types fast into the two grids of a new bill (a fuel's item number, a credit
// customer's account, each with Enter, all queued before the window handles the first key)
// lands in the first cell of a line of that grid, and the header stays as it was.
TEST_F(TPetrSaleBilFTest, KeysTypedFastIntoAGridStartItsLine)
{
    const struct
    {
        const char *grid;
        Platform::Dataset *lines;
        const char *field;
        double typed;
    } cases[] = {{"WwDbGrid1", &dm->fborder, "Or_InvNum", 10},
                 {"wwDBGrid2", &dm->BlAcNext, "Be_Next", Customer}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        withWindow([&](TPetrSaleBilF &window) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            window.BNew->click();
            ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
            const QString number = dm->fbills.field(s("Bl_num")).asString();
            const double account = dm->fbills.field(s("Bl_acno")).asFloat();
            auto *grid = window.findChild<Platform::DataGrid *>(s(c.grid));
            ASSERT_NE(grid, nullptr);
            grid->setFocus(Qt::TabFocusReason);
            TestSupport::queueKeys(QString::number(c.typed, 'f', 0) + s("\r"));
            TestSupport::settle();
            ASSERT_EQ(c.lines->recordCount(), 1) << messagesShown().toStdString();
            EXPECT_EQ(c.lines->field(s(c.field)).asFloat(), c.typed);
            EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
            EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), account);
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus));
        });
    }
}

// Esc in a cell being typed in either grid of a bill being edited: the value is written and
// worked out as leaving the cell does (a reading gives the quantity, a price the amount), the
// line is stored, and the keyboard leaves the grid; a row without its item or account is
// dropped.
TEST_F(TPetrSaleBilFTest, EscInACellBeingTypedStoresItsLineAndLeavesTheGrid)
{
    const struct
    {
        const char *name;
        const char *grid;
        Platform::Dataset *lines;
        bool creditRow;      // a credit sale typed up to its price (else the pump's reading)
        const char *typed;   // into the last cell, its editor left open for Esc; empty: none
        const char *checked;
        double stored;
        const char *focusAfter;
        int rows;
    } cases[] = {
        {"a reading", "WwDbGrid1", &dm->fborder, false, "1500", "Or_qnt", 500, "DBEdit2", 1},
        {"a credit price", "wwDBGrid2", &dm->BlAcNext, true, "1.9", "Be_Amnt1", 190, "DBMemo1",
         1},
        {"a credit row without account", "wwDBGrid2", &dm->BlAcNext, false, "", "", 0,
         "DBMemo1", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withWindow([&](TPetrSaleBilF &window) {
            window.BNew->click();
            ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
            auto *grid = window.findChild<Platform::DataGrid *>(s(c.grid));
            ASSERT_NE(grid, nullptr);
            const QString typed = s(c.typed);
            if (c.lines == &dm->fborder) {
                dm->fborder.append();
                typeCell(grid, "Or_InvNum", s("10"));
                typeCell(grid, "Or_Height", s("1000"));
                ASSERT_TRUE(grid->setCurrentField(s("Or_Width")));
            } else {
                typeLine(window, 1000, 1500);
                window.WwDbGrid1Exit();
                grid->setFocus();
                if (!c.creditRow)
                    QTest::keyClick(grid, Qt::Key_Insert);   // a row left without account
                if (c.creditRow) {
                    typeCell(grid, "Be_Next", QString::number(Customer, 'f', 0));
                    typeCell(grid, "InVNum", s("10"));
                    typeCell(grid, "Be_Amnt2", s("100"));
                    ASSERT_TRUE(grid->setCurrentField(s("Be_Amnt22")));
                }
            }
            grid->setFocus();
            if (!typed.isEmpty()) {
                QTest::keyClicks(grid, typed.left(1));
                ASSERT_NE(QApplication::focusWidget(), grid);
                QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
            }
            m_messages.clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
            ASSERT_TRUE(window.isVisible());
            EXPECT_FALSE(dm->BrowseMode);
            EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget *>(s(c.focusAfter)));
            EXPECT_EQ(c.lines->state(), Platform::DatasetState::Browse);
            EXPECT_EQ(c.lines->recordCount(), c.rows);
            if (*c.checked) {
                EXPECT_DOUBLE_EQ(c.lines->field(s(c.checked)).asFloat(), c.stored);
            }
            EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
            window.Bsave->click();
            EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        });
    }
}

// The credit sales are reached and left by the window's keys: Esc leaves the fuel lines for the
// total, Enter goes on to the credit sales, the account typed there starts their first row, and
// Esc leaves them for the notes. A click in the empty grid makes no row. Both grids show their
// columns whole, the lines eight rows and the credit sales four, also at the least size.
TEST_F(TPetrSaleBilFTest, TheKeysReachTheCreditSalesAndLeaveThem)
{
    withWindow([this](TPetrSaleBilF &window) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.BNew->click();
        ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
        typeLine(window, 1000, 1500);
        Platform::DataGrid *credits = window.wwDBGrid2;
        QTest::mouseClick(credits->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
        TestSupport::settle();
        EXPECT_TRUE(dm->BlAcNext.isEmpty());
        EXPECT_EQ(dm->BlAcNext.state(), Platform::DatasetState::Browse);

        // The keys as the window system delivers them, through the window.
        window.WwDbGrid1->setFocus(Qt::TabFocusReason);
        TestSupport::queueKey(Qt::Key_Escape);
        TestSupport::settle();
        ASSERT_EQ(QApplication::focusWidget(), window.DBEdit2);
        for (int press = 0; press < 6 && QApplication::focusWidget() != credits; ++press) {
            TestSupport::queueKeys(s("\r"));
            TestSupport::settle();
        }
        ASSERT_EQ(QApplication::focusWidget(), credits) << messagesShown().toStdString();
        TestSupport::queueKeys(QString::number(Customer, 'f', 0) + s("\r"));
        TestSupport::settle();
        ASSERT_EQ(dm->BlAcNext.recordCount(), 1);
        EXPECT_EQ(dm->BlAcNext.field(s("Be_Next")).asFloat(), Customer);
        TestSupport::queueKey(Qt::Key_Escape);
        TestSupport::settle();
        EXPECT_EQ(QApplication::focusWidget(), window.DBMemo1);
        EXPECT_EQ(dm->BlAcNext.state(), Platform::DatasetState::Browse);
        // The note typed stays in sight in its one-line box.
        TestSupport::queueKeys(s("وردية المساء"));
        TestSupport::settle();
        EXPECT_EQ(window.DBMemo1->toPlainText(), s("وردية المساء"));
        EXPECT_EQ(window.DBMemo1->verticalScrollBar()->value(), 0);
        EXPECT_GE(window.DBMemo1->viewport()->height(),
                  window.DBMemo1->fontMetrics().lineSpacing());
        EXPECT_EQ(dm->BlAcNext.recordCount(), 1);

        TestSupport::expectWindowFits(window, window.WwDbGrid1);
        window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
        TestSupport::settle();
        for (const Platform::DataGrid *grid : {window.WwDbGrid1, credits}) {
            SCOPED_TRACE(grid->objectName().toStdString());
            EXPECT_EQ(TestSupport::columnsCutShort(*grid).join(s(", ")).toStdString(), "");
        }
        EXPECT_GE(TestSupport::visibleRows(*window.WwDbGrid1), TestSupport::LeastGridRows);
        EXPECT_GE(TestSupport::visibleRows(*credits), 4);
        screenshot(window, "fuel_credit_sales.png");
    });
}

// The total needs the cash box's rate when the cash box is kept in another currency: entering
// it without the rate tells the clerk and takes him to the rate. The lines ask for the rate
// before they are typed, so the total is entered without it only from the header.
TEST_F(TPetrSaleBilFTest, EnteringTheTotalAsksForTheCashBoxsRateFirst)
{
    constexpr double DollarCash = 1102;
    addCurrency(2, "دولار");
    addAccount(DollarCash, "صندوق الدولار", 2);
    const QString noRate = s("يجب أدخال سعر العملة**") + QLatin1Char('\n') + s("دولار");
    const struct
    {
        const char *name;
        double cashBox;
        QVariant rate;
        bool fromTheLines;   // by Esc in a reading being typed, else by a click from the header
        QStringList said;
        const char *focusAfter;
    } cases[] = {
        {"a local cash box, Esc in the lines", Cash, QVariant(), true, {}, "DBEdit2"},
        {"a dollar cash box with its rate, Esc in the lines", DollarCash, 1.5, true, {},
         "DBEdit2"},
        {"a local cash box, a click", Cash, QVariant(), false, {}, "DBEdit2"},
        {"a dollar cash box with its rate, a click", DollarCash, 1.5, false, {}, "DBEdit2"},
        {"a dollar cash box without its rate, a click", DollarCash, QVariant(), false, {noRate},
         "DBEdit5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withWindow([&](TPetrSaleBilF &window) {
            window.BNew->click();
            ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
            Platform::Dataset &bill = dm->fbills;
            if (!bill.isEditing())
                bill.edit();
            bill.field(s("Bl_acno")).setValue(c.cashBox);
            bill.field(s("Bl_AcCurPr")).setValue(c.rate);
            bill.post();
            if (c.fromTheLines) {
                dm->fborder.append();
                typeCell(window.WwDbGrid1, "Or_InvNum", s("10"));
                typeCell(window.WwDbGrid1, "Or_Height", s("1000"));
                ASSERT_TRUE(window.WwDbGrid1->setCurrentField(s("Or_Width")));
                QTest::keyClicks(window.WwDbGrid1, s("1"));
                ASSERT_NE(QApplication::focusWidget(), window.WwDbGrid1);
                QTest::keyClicks(QApplication::focusWidget(), s("500"));
                m_messages.clear();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                m_messages.clear();
                QTest::mouseClick(window.DBEdit2, Qt::LeftButton);
            }
            QApplication::processEvents();
            ASSERT_TRUE(window.isVisible());
            EXPECT_EQ(m_messages.shownTexts(), c.said);
            EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget *>(s(c.focusAfter)));
            if (c.fromTheLines) {
                EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 500);
                window.Bsave->click();
                EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
            } else if (!c.said.isEmpty()) {
                // The rate typed, the total is entered without a word.
                QTest::keyClicks(window.DBEdit5, s("1.5"));
                m_messages.clear();
                QTest::mouseClick(window.DBEdit2, Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
                EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window.DBEdit2));
                EXPECT_DOUBLE_EQ(bill.field(s("Bl_AcCurPr")).asFloat(), 1.5);
            }
            m_messages.clear();
        });
    }
}

// The fuel lines and the credit sales show their figures in their formats, as typed, once saved
// and when the window is opened again: the readings and the litres with two decimals, the
// credit litres with three, prices in the price decimals (a price kept finer with the digits it
// keeps) and amounts grouped in the local decimals.
TEST_F(TPetrSaleBilFTest, TheGridsShowTheirFiguresInTheirFormats)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 0.375 WHERE M_NUM = 10"));
    const auto shown = [](const Platform::DataGrid *grid, const char *field) {
        return grid->model()->index(0, grid->columnOfField(s(field))).data().toString();
    };
    const auto expectFigures = [&shown](TPetrSaleBilF &window) {
        const struct
        {
            const Platform::DataGrid *grid;
            const char *field;
            const char *text;
        } cases[] = {
            {window.WwDbGrid1, "Or_Height", "92.00"},   {window.WwDbGrid1, "Or_Width", "3768.00"},
            {window.WwDbGrid1, "Or_qnt", "3676.00"},    {window.WwDbGrid1, "Or_prc", "0.375"},
            {window.WwDbGrid1, "Or_total", "1,378.50"}, {window.wwDBGrid2, "Be_Amnt2", "4.000"},
            {window.wwDBGrid2, "Be_Amnt22", "0.375"},   {window.wwDBGrid2, "Be_Amnt1", "1.50"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.field);
            EXPECT_EQ(shown(c.grid, c.field), s(c.text));
        }
    };
    withWindow([&](TPetrSaleBilF &window) {
        window.BNew->click();
        ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
        typeLine(window, 92, 3768);
        window.WwDbGrid1Exit();
        // The credit's price is the line's, taken whole.
        window.wwDBGrid2->setFocus();
        typeCell(window.wwDBGrid2, "Be_Next", QString::number(Customer, 'f', 0));
        typeCell(window.wwDBGrid2, "InVNum", s("10"));
        typeCell(window.wwDBGrid2, "Be_Amnt2", s("4"));
        typeCell(window.wwDBGrid2, "Be_Amnt22", QString());
        window.DBMemo1->setFocus();
        TestSupport::settle();
        expectFigures(window);
        window.Bsave->click();
        ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        TestSupport::settle();
        expectFigures(window);
    });
    withWindow([&](TPetrSaleBilF &window) {
        window.BLast->click();
        TestSupport::settle();
        expectFigures(window);
    });
}

// The pump's name stands beside its number while the line is typed, once the bill is saved,
// when the bills are walked and when the window is opened again.
TEST_F(TPetrSaleBilFTest, ThePumpsNameStaysBesideItsNumber)
{
    const auto expectPumpName = [](TPetrSaleBilF &window, const char *when) {
        SCOPED_TRACE(when);
        const Platform::DataGrid *grid = window.WwDbGrid1;
        ASSERT_GT(grid->model()->rowCount(), 0);
        EXPECT_EQ(grid->model()->index(0, grid->columnOfField(s("InvDesc"))).data().toString(),
                  s("مضخة البنزين 1"));
    };
    withWindow([&](TPetrSaleBilF &window) {
        window.BNew->click();
        ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
        typeLine(window, 1000, 1500);
        expectPumpName(window, "typed");
        window.Bsave->click();
        ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        TestSupport::settle();
        expectPumpName(window, "saved");
        window.bfirst->click();
        window.BLast->click();
        TestSupport::settle();
        expectPumpName(window, "walked");
    });
    // As in a new session: the bill's lines were read before the stores and the currencies,
    // which the window opens itself.
    for (Platform::Dataset *names : {&dm->INVENTORY, &dm->TCurType})
        names->close();
    dm->fborder.requery();
    withWindow([&](TPetrSaleBilF &window) {
        window.BLast->click();
        TestSupport::settle();
        expectPumpName(window, "reopened");
        EXPECT_EQ(dm->fbills.field(s("BlCurDesc")).asString(),
                  value("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = 1").toString());
    });
}

// After New, Enter goes from the header into the fuel lines, which take the shift's first line;
// Esc leaves them for the total, and Enter goes on from the totals to the credit sales.
TEST_F(TPetrSaleBilFTest, EnterGoesFromTheHeaderToTheFuelLinesThenToTheCreditSales)
{
    withWindow([this](TPetrSaleBilF &window) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        TestSupport::pressKey(Qt::Key_F6);
        ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
        QStringList path;
        for (int press = 0; press < 12 && !TestSupport::focusIsIn(window.WwDbGrid1); ++press)
            path << TestSupport::focusPath(Qt::Key_Return, 1);
        ASSERT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << path.join(s(", ")).toStdString();
        EXPECT_FALSE(path.contains(s("wwDBGrid2"))) << path.join(s(", ")).toStdString();
        TestSupport::typeKeys(s("10\r"));
        ASSERT_EQ(dm->fborder.recordCount(), 1) << messagesShown().toStdString();
        EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 10);
        EXPECT_EQ(dm->fborder.field(s("Or_InvNo")).asInt(), 1);
        TestSupport::pressKey(Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), window.DBEdit2);
        EXPECT_EQ(TestSupport::focusPath(Qt::Key_Return, 2),
                  QStringList({s("DBEdit6"), s("wwDBGrid2")}));
        EXPECT_TRUE(dm->BlAcNext.isEmpty());
    });
}

// The clerk left an empty credit row for the account search, which he closed; the message that
// followed left the window without the keyboard (X11 without a window manager activates it
// again only on a click). His click on the fuel lines then brings the keyboard into them: they
// take their line and the item typed.
TEST_F(TPetrSaleBilFTest, TheFuelLinesClickedAfterAnEmptyCreditRowTakeTheirLine)
{
    int searches = 0;
    Core::SearchWindows::setAccountSearch([&searches] { ++searches; });
    withWindow([&](TPetrSaleBilF &window) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        TestSupport::pressKey(Qt::Key_F6);
        window.wwDBGrid2->setFocus(Qt::TabFocusReason);
        TestSupport::typeKeys(s("\r\r"));
        EXPECT_EQ(searches, 1);
        EXPECT_TRUE(messagesShown().contains(s("يجب إدخال رقم ح/الحساب")))
            << messagesShown().toStdString();
        ASSERT_EQ(dm->BlAcNext.recordCount(), 1);
        // The window without the keyboard; the click on the lines activates it again.
        QApplication::setActiveWindow(nullptr);
        TestSupport::settle();
        QTest::mouseClick(window.WwDbGrid1->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
        QApplication::setActiveWindow(&window);
        TestSupport::settle();
        ASSERT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << TestSupport::focusName();
        TestSupport::typeKeys(s("10\r"));
        ASSERT_EQ(dm->fborder.recordCount(), 1) << messagesShown().toStdString();
        EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 10);
    });
    Core::SearchWindows::setAccountSearch({});
}
