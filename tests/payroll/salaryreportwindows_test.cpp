/*
 * Drives the salary report windows as a user does: opening them from the menu, posting and paying
 * salaries, deleting calculations, and printing lists and payslips. The fixture stores three March
 * 2024 salaries at a rate of 3.5, and showReport opens a TWNewReportF whose tag picks the salary
 * page or the project totals. Tests click buttons or type keys on that page, then read the outcome
 * back from WRATB through mark. Questions are answered by queueing a reply in m_messages before
 * the click that asks. Windows left open by a test are destroyed in TearDown.
 */
#include "payrollfixture.h"
#include "printedpages.h"
#include "tests/support/printedpdf.h"

#include "payroll/payrollwindows.h"
#include "payroll/salaryreportpage.h"

#include "core/searchwindows.h"
#include "core/tfrmpreview.h"
#include "personnel/personnelwindows.h"
#include "personnel/twnewreportf.h"
#include "personnel/twmain.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using Payroll::SalaryReportPage;
using TestSupport::screenshot;
using TestSupport::whenModal;

// March 2024: employees 1 (local) and 2 (dollars) on project 1 with their accounts, employee 3
// without an account; the cash box 1101, the income tax in dollars.
class SalaryReportWindows : public PayrollTest
{
protected:
    // The steps build on each other: the salary rows copy W_NAME from WORKER, so employees come
    // before them, and the windows are registered before a test can open one.
    void SetUp() override
    {
        PayrollTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        Payroll::registerPayrollWindows();
        addCurrency(2, "دولار");
        setExampleTax(2);
        db().execute(s("INSERT INTO WPROJ (code, desc11, acnum) VALUES (1, 'الإدارة', 5101)"));
        // Each account bears the same description, which is why the name shown beside a found
        // paying account is the cash box's. Employee 3 gets no account, and the batch posting test
        // relies on that refusal.
        for (double account : {5101.0, 1.0, 2.0, 1101.0})
            db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR) "
                           "VALUES (:a, 'الصندوق', 1)"),
                         {{s("a"), account}});
        db().execute(s("UPDATE Accnts SET acno = 1101 WHERE no = 1"));
        addEmployee(1, "سالم عبد الله");
        addEmployee(2, "هاني يوسف");
        addEmployee(3, "منى خليل");
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1"));
        db().execute(s("UPDATE WORKER SET w_curcode = 2 WHERE W_NUM = 2"));
        // The second-currency amounts are the local ones divided by 3.5, so employee 2's 3500 is
        // stored as 1000 as well. None of the rows carries a tax, so tests of the tax variants
        // have to set one first.
        for (const auto &[number, currency, pay] :
             std::initializer_list<std::tuple<int, int, double>>{{1, 1, 2500}, {2, 2, 3500},
                                                                 {3, 1, 1800}})
            db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, "
                           "wr_curcode, wr_CurPrice, WR_BASAM, WR_BASAM2, WR_PAYAM, WR_PAYAM2, "
                           "WR_ADDTOT, WR_RATBTYP) "
                           "VALUES (:n, (SELECT W_NAME FROM WORKER WHERE W_NUM = :n), 2024, 3, "
                           "0, :c, 3.5, :p, :p / 3.5, :p, :p / 3.5, :p, 1)"),
                         {{s("n"), number}, {s("c"), currency}, {s("p"), pay}});
    }

    void TearDown() override
    {
        // The windows are gathered before any is deleted, since deleting changes the application's
        // own list. QPointer turns null if a window goes together with an earlier one, and
        // deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Platform::FormWindow *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        // The global keyboard points at a member of this fixture, so it must be unset before the
        // fixture is destroyed.
        Platform::setKeyboard(nullptr);
        PayrollTest::TearDown();
    }

    // The report window of variant `variant` as the menu opens it.
    TWNewReportF &showReport(int variant, int tag = 9)
    {
        // The caller gets a heap window by reference: a test may delete it with delete &window,
        // close it, or leave it to TearDown. Tag 9 opens the salary page and tag 10 the project
        // totals.
        auto *window = new TWNewReportF;
        window->setTag(tag);
        // Tag and variant are set before show(), so that the page is already filled for the right
        // report when processEvents returns and the tests read its counts.
        window->findChild<QObject *>(s("BitBtn18"))->setProperty("Tag", variant);
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // The window must have been opened with the salary page; for the project totals the tests look
    // up ProjectSalaryPage themselves, as there would be nothing here to dereference.
    static SalaryReportPage &salaryPage(TWNewReportF &window)
    {
        return *window.findChild<SalaryReportPage *>();
    }

    // NULL reads as 0, so 0 stands for a row without that entry and a positive number for the
    // entry's own. The column name is pasted into the SQL because names cannot be bound, so pass
    // literals only.
    qint64 mark(int number, const char *column)
    {
        return count(s("SELECT COALESCE(%1, 0) FROM WRATB WHERE WR_NUM = :n").arg(s(column)),
                     {{s("n"), number}});
    }

    // Stands in for the real keyboard from SetUp to TearDown and has to live that long, as the
    // platform keeps a pointer to it.
    Platform::RecordingKeyboard keyboard;
};

TEST_F(SalaryReportWindows, TheMenuOpensTheSalaryReports)
{
    auto *main = new TWmain;
    Wmain = main;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // The three stored salaries show in the short list and in the entries list. The income tax
    // list is empty because no row is taxed, and the three employees share one project, so the
    // totals have one line.
    const struct { const char *entry; int rows; bool posting; } cases[] = {
        {"SalaryShort", 3, false},
        {"IncomeTax", 0, false},
        {"SalaryEntries", 3, true},
        {"ProjectSalaries", 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_NE(main->action(s(c.entry)), nullptr);
        EXPECT_TRUE(main->action(s(c.entry))->isEnabled());
        // Starting at -1 makes the row check fail if the window never appears, even for the entry
        // that expects 0 rows.
        int rows = -1;
        bool posting = false;
        // The handler is armed before runEntry because the window opens modally and blocks there
        // until the handler closes it. Whichever of the two pages the window holds supplies the
        // count.
        auto timer = whenModal<TWNewReportF>([&](TWNewReportF &window) {
            auto *salaries = window.findChild<SalaryReportPage *>();
            auto *projects = window.findChild<Payroll::ProjectSalaryPage *>();
            rows = projects ? projects->Edit12->text().toInt()
                 : salaries ? salaries->Edit11->text().toInt()
                            : -1;
            posting = salaries && salaries->BitBtn22->isVisible();
            window.close();
        });
        main->runEntry(s(c.entry));
        // The pointer is null if the timer has already gone, and the delete then does nothing.
        delete timer.data();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(posting, c.posting);
    }
}

namespace {

// Whether `button` as drawn has a pixel of about `colour`.
bool drawsColour(QWidget &button, const QColor &colour)
{
    // Smoothed letters blend with the background, so an exact match might not occur in thin
    // strokes. Each channel may differ by up to 23: for a green of 0x70, which is 112, values from
    // 89 to 135 pass.
    const QImage image = button.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 24
                && std::abs(pixel.green() - colour.green()) < 24
                && std::abs(pixel.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

} // namespace

// Each salary report and the projects' totals, run on the month's rows, show their columns
// whole at the window's least size, on the 1280 x 800 screen.
TEST_F(SalaryReportWindows, EveryVariantShowsItsColumnsWhole)
{
    // Long amounts put the column widths to the test, and the tax flag gives the income tax
    // variants rows to show.
    db().execute(s("UPDATE WRATB SET WR_PAYAM = 123456.78, WR_TAXAM2 = 1234.56, WR_IncTax = 1"));
    const struct
    {
        int tag;
        int variant;
        const char *grid;
    } pages[] = {{9, 1, "wwDBGrid17"}, {9, 2, "wwDBGrid17"}, {9, 3, "wwDBGrid17"},
                 {9, 4, "wwDBGrid17"}, {9, 5, "wwDBGrid17"}, {9, 6, "wwDBGrid17"},
                 {10, 0, "wwDBGrid18"}};
    for (const auto &page : pages) {
        SCOPED_TRACE(std::to_string(page.tag) + " " + std::to_string(page.variant));
        TWNewReportF &window = showReport(page.variant, page.tag);
        QTest::qWait(20);
        TestSupport::expectWindowFits(window, page.grid);
        screenshot(window, ("salarypage_" + std::to_string(page.tag) + "_"
                            + std::to_string(page.variant) + ".png").c_str());
        // Deleting the window at once keeps a single report window alive per pass.
        delete &window;
    }
}

// The payment panel is worked by keys: Enter walks the date, the amounts and the paying account
// to "موافق", and Enter there pays; so too when the company has no cash box to propose and the
// account is typed (the search that opens for it left): "موافق" is still off when the key
// leaves the box, and comes on with the account's check.
TEST_F(SalaryReportWindows, ThePaymentIsTypedAndConfirmedByEnter)
{
    // An empty handler makes the account search return without a choice, so the typed number has
    // to be accepted by the box's own check. The handler is global and is reset at the end of the
    // test.
    Core::SearchWindows::setAccountSearch([] {});
    const struct
    {
        const char *name;
        const char *cashBox;   // fixed account 1
        const char *typed;     // typed into the paying account's box
    } cases[] = {{"the cash box proposed", "1101", ""}, {"the account typed", "NULL", "1101"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The value goes into the statement as text so that NULL arrives as SQL's NULL and not as
        // a word in quotes.
        db().execute(s("UPDATE Accnts SET acno = %1 WHERE no = 1").arg(s(c.cashBox)));
        // The first pass leaves the row accrued and paid, so the marks are wiped to let the second
        // start from an unposted salary.
        db().execute(s("UPDATE WRATB SET WR_RCRD1 = NULL, WR_RCRD2 = NULL, WR_TASAM = NULL"));
        TWNewReportF &window = showReport(6);
        // Key presses follow the focus, and focus is given reliably only in the active window.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        SalaryReportPage &page = salaryPage(window);
        page.BitBtn22->click();   // the first row's accrual
        // Posting the accrual moved the list to the next row; without going back, the payment
        // would be aimed at employee 2.
        page.report().QWratb.first();
        page.BitBtn23->click();
        ASSERT_TRUE(page.GroupBox29->isVisible());
        ASSERT_TRUE(TestSupport::focusIsIn(page.wwDBDateTimePicker3)) << TestSupport::focusName();
        // The digits are day, month and year, and the Enter that follows moves on to the amount.
        TestSupport::typeKeys(s("15042024\r"));
        ASSERT_TRUE(TestSupport::focusIsIn(page.Edit8)) << TestSupport::focusName();
        TestSupport::typeKeys(s("2000\r"));
        TestSupport::pressKey(Qt::Key_Return);   // the second currency's amount as proposed
        ASSERT_TRUE(TestSupport::focusIsIn(page.Edit13)) << TestSupport::focusName();
        // In the first case nothing but Enter is typed, which keeps the proposed account 1101; in
        // the second the number is entered by hand. Both must end with the account's name shown
        // and the focus on the confirm button.
        TestSupport::typeKeys(s(c.typed) + s("\r"));
        EXPECT_EQ(page.Label30->text(), s("الصندوق"));
        ASSERT_TRUE(TestSupport::focusIsIn(page.Button11)) << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_GT(mark(1, "WR_RCRD2"), 0) << m_messages.shownTexts().join(s("|")).toStdString();
        // 2000 was typed over the proposed 2500, so the stored payment must be the typed amount.
        EXPECT_DOUBLE_EQ(number(s("SELECT WR_TASAM FROM WRATB WHERE WR_NUM = 1")), 2000);
        EXPECT_FALSE(page.GroupBox29->isVisible());
        delete &window;
    }
    Core::SearchWindows::setAccountSearch({});
}

// Follows one salary through its whole life: accrual, payment, cancelled payment, cancelled
// accrual. The steps depend on each other, since paying needs an accrual and an accrual can be
// withdrawn only once its payment is gone. Employee 2's batch posting is used later for the case
// of the unknown account.
TEST_F(SalaryReportWindows, PostingAndPayingFromTheList)
{
    TWNewReportF &window = showReport(6);
    SalaryReportPage &page = salaryPage(window);
    ASSERT_EQ(page.Edit11->text(), s("3"));
    EXPECT_FALSE(page.BitBtn23->isEnabled());   // no accrual yet
    // A button that cannot be pressed looks so: its caption is not drawn in the green of one
    // that can.
    EXPECT_FALSE(drawsColour(*page.BitBtn23, QColor(0x00, 0x70, 0x00)));
    // The accrual button is the control sample: it proves that the colour is found when a button
    // can be pressed, so the missing green above means something.
    EXPECT_TRUE(drawsColour(*page.BitBtn22, QColor(0x00, 0x70, 0x00)));
    screenshot(window, "salarypage.png");

    // The first row's accrual; the list moves on.
    page.BitBtn22->click();
    EXPECT_GT(mark(1, "WR_RCRD1"), 0) << m_messages.shownTexts().join(s("|")).toStdString();
    EXPECT_EQ(page.report().QWratb.field(s("WR_NUM")).asInt(), 2);

    // The batch: employee 2 posted, employee 3 (no account) refused in one message.
    m_messages.clear();
    // Row 1 is already accrued, which leaves rows 2 and 3 to the batch. One refusal must not stop
    // or undo the other posting.
    page.BitBtn51->click();
    EXPECT_GT(mark(2, "WR_RCRD1"), 0);
    EXPECT_EQ(mark(3, "WR_RCRD1"), 0);
    ASSERT_EQ(m_messages.shownTexts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().contains(s("منى خليل"))) << m_messages.lastText().toStdString();

    // Paying the first row: the panel proposes the net pay and the cash box.
    page.report().QWratb.first();
    ASSERT_TRUE(page.BitBtn23->isEnabled());
    page.BitBtn23->click();
    ASSERT_TRUE(page.GroupBox29->isVisible());
    EXPECT_FALSE(page.BitBtn22->isVisible());
    // The panel takes the place of the posting buttons: the window, its list of eight rows and
    // its Esc stay on the screen.
    QApplication::processEvents();
    TestSupport::expectWindowFits(window, page.wwDBGrid17);
    EXPECT_EQ(page.Edit8->text(), s("2500.00"));
    EXPECT_EQ(page.Edit13->text(), s("1101"));
    EXPECT_EQ(page.Label30->text(), s("الصندوق"));
    screenshot(window, "payment-panel.png");
    // Less than the net pay is paid, so that the amount stored can be told from the one proposed.
    page.Edit8->setText(s("2000"));
    page.Button11->click();
    EXPECT_FALSE(page.GroupBox29->isVisible());
    // The entry's number is kept to show later that answering No leaves the very same payment in
    // place.
    const qint64 payment = mark(1, "WR_RCRD2");
    EXPECT_GT(payment, 0) << m_messages.shownTexts().join(s("|")).toStdString();
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_TASAM FROM WRATB WHERE WR_NUM = 1")), 2000);

    // A paid row can neither be accrued again nor lose its accrual.
    page.report().QWratb.first();
    EXPECT_EQ(page.BitBtn23->text(), s("حذف قيد تسديد"));
    EXPECT_FALSE(page.BitBtn22->isEnabled());
    // An unknown paying account keeps the confirm button off.
    page.report().QWratb.locate(s("WR_NUM"), 2);
    page.BitBtn23->click();
    page.Edit13->setText(s("9999"));
    // Setting the text from code moves no focus, so the check made on leaving the box is called
    // directly.
    page.accountLeft();
    EXPECT_EQ(page.Label30->text(), s("رقم الحساب غير مسجل"));
    EXPECT_FALSE(page.Button11->isEnabled());
    // Leaving the panel by this button records no payment.
    page.Button12->click();
    EXPECT_EQ(mark(2, "WR_RCRD2"), 0);

    // Cancelling the payment (No changes nothing, Yes cancels), then the accrual.
    page.report().QWratb.first();
    // The answer has to be queued before the click, because the question is asked and answered
    // within it.
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    page.BitBtn23->click();
    EXPECT_EQ(mark(1, "WR_RCRD2"), payment);
    // The list is put back on the first row before each click, since the buttons act on the
    // current row.
    page.report().QWratb.first();
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    page.BitBtn23->click();
    EXPECT_EQ(mark(1, "WR_RCRD2"), 0);
    page.report().QWratb.first();
    EXPECT_TRUE(page.BitBtn22->isEnabled());
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    page.BitBtn22->click();
    EXPECT_EQ(mark(1, "WR_RCRD1"), 0);
    // The cancelled entries stay in AcDaly with their Deleted flag set: one for the payment and
    // one for the accrual.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcDaly WHERE Deleted <> 0")), 2);
}

TEST_F(SalaryReportWindows, DeletingCalculationsAsksAndKeepsPostedRows)
{
    // With employee 2 marked as posted, two of the three salaries remain open to deletion, which
    // is the number the question has to mention.
    db().execute(s("UPDATE WRATB SET WR_RCRD1 = 5 WHERE WR_NUM = 2"));
    TWNewReportF &window = showReport(1);
    SalaryReportPage &page = salaryPage(window);
    EXPECT_TRUE(page.GroupBox4->isVisible());
    EXPECT_FALSE(page.BitBtn42->isEnabled());   // only for the last month
    // Choosing the last month sets the start date from the stored salaries, 1 March 2024, and that
    // choice is what enables the delete button.
    window.RadioButton7->click();
    ASSERT_TRUE(page.BitBtn42->isEnabled());
    EXPECT_EQ(window.wwDBDateTimePicker1->date(), QDate(2024, 3, 1));

    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    page.BitBtn42->click();
    EXPECT_TRUE(m_messages.shownTexts().first().contains(s("2"))) << m_messages.lastText().toStdString();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 3);
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    page.BitBtn42->click();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 1);
    EXPECT_EQ(mark(2, "WR_RCRD1"), 5);
    // The count box must fall from 3 to 1 without the test running the report again, so the page
    // refreshes itself after deleting.
    EXPECT_EQ(page.Edit11->text(), s("1"));
}

TEST_F(SalaryReportWindows, PrintedListsAndEveryPayslip)
{
    QTemporaryDir folder;
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    for (int variant : {1, 2, 4, 5, 6}) {
        SCOPED_TRACE(variant);
        TWNewReportF &window = showReport(variant);
        // The taxed row gives these two variants something to list, and 35 / 10 sets the rate of
        // 3.5 that variant 5 has to print. The values stay in the table for the variants after it.
        if (variant == 4 || variant == 5)
            db().execute(s("UPDATE WRATB SET WR_IncTax = 1, WR_TAXAM = 35, WR_TAXAM2 = 10 "
                           "WHERE WR_NUM = 2"));
        // The window was filled when it opened, before the update, so it is run again to pick up
        // the taxed row.
        window.DoSql();
        Platform::Report report = salaryPage(window).listReport();
        // The print options are applied before prepare(), as it is the prepared pages that are
        // exported.
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        const QString pdf = folder.filePath(s("list%1.pdf").arg(variant));
        Platform::ReportExporter::toPdf(prepared, pdf);
        if (!shots.isEmpty())
            Platform::ReportExporter::toImages(
                prepared, QDir(shots).filePath(s("salarylist%1.png").arg(variant)), "PNG");
        const QString text = PrintedPages::pdfText(pdf);
        // The text is empty when it cannot be extracted from the PDF; the content checks are then
        // passed over, but preparing and exporting have still been exercised.
        if (!text.isEmpty()) {
            EXPECT_TRUE(text.contains(s("هاني يوسف"))) << text.toStdString();
        }
        if (variant == 5) {
            EXPECT_DOUBLE_EQ(report.variable(s("Cur_Price")).toDouble(), 3.5);
            if (!text.isEmpty()) {
                EXPECT_TRUE(text.contains(s("3.5"))) << text.toStdString();
            }
        }
        window.close();
    }

    // Every listed row's payslip, each with its own template by currency.
    TWNewReportF &window = showReport(1);
    SalaryReportPage &page = salaryPage(window);
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    // Answering No must return 0 and print no slip at all.
    EXPECT_EQ(page.printAllPayslips([](Platform::Report &) {}), 0);
    QStringList printed;
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    // The callback takes the place of the printer: each slip is written to its own PDF, numbered
    // by the slips collected so far, and noted as template name, colon and text.
    EXPECT_EQ(page.printAllPayslips([&](Platform::Report &slip) {
                  TFrmPreview::set_report_optn(slip, dm1f->TGroupOptions);
                  const Platform::PreparedReport prepared = slip.prepare();
                  const QString pdf = folder.filePath(s("slip%1.pdf").arg(printed.size()));
                  Platform::ReportExporter::toPdf(prepared, pdf);
                  printed << slip.name() + QLatin1Char(':')
                          + PrintedPages::pdfText(pdf).simplified();
              }),
              3);
    ASSERT_EQ(printed.size(), 3);
    // The colon matters in these checks: without it "frWratb" would also match "frWratb2", the
    // template for employee 2, who is paid in dollars.
    EXPECT_TRUE(printed[0].startsWith(s("frWratb:")));
    EXPECT_TRUE(printed[1].startsWith(s("frWratb2:")));
    EXPECT_TRUE(printed[2].startsWith(s("frWratb:")));
    if (!PrintedPages::pdftotext().isEmpty()) {
        EXPECT_TRUE(printed[1].contains(s("هاني يوسف"))) << printed[1].toStdString();
        EXPECT_TRUE(printed[2].contains(s("منى خليل"))) << printed[2].toStdString();
    }
    // The shared employee table was not moved by the payslips.
    EXPECT_FALSE(workers->TWORKER.isActive() && workers->TWORKER.recNo() > 1);

    // Through the CUPS queue (cups-pdf) when the machine has it.
    if (PrintedPages::cupsQueue().isEmpty())
        GTEST_SKIP() << "no CUPS queue";
    // A unique stamp is printed in place of employee 3's name, and the PDFs present beforehand are
    // noted, so that this run's output can be told from older files in the folder.
    const QString stamp = TestSupport::printStamp(s("slips"));
    db().execute(s("UPDATE WRATB SET Wr_NAME = :m WHERE WR_NUM = 3"), {{s("m"), stamp}});
    const auto before = TestSupport::pdfFiles();
    TFrmPreview preview;
    // The printing code reaches the preview through this global, which points at a local object
    // and is therefore cleared again before the test ends.
    FrmPreview = &preview;
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    EXPECT_EQ(page.printAllPayslips(), 3);
    FrmPreview = nullptr;
    const QString text = TestSupport::printedText(stamp, before);
    ASSERT_TRUE(text.contains(stamp))
        << TestSupport::pdfFolders().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalaryReportWindows, ProjectTotalsPagePrints)
{
    TWNewReportF &window = showReport(0, 10);
    Payroll::ProjectSalaryPage &page = *window.findChild<Payroll::ProjectSalaryPage *>();
    EXPECT_EQ(page.Edit12->text(), s("1"));
    // One project holds all three salaries: 2500 + 3500 + 1800 = 7800. The box shows it plainly,
    // while the printed list below groups the thousands.
    EXPECT_EQ(page.sums[4]->text(), s("7800.00"));
    screenshot(window, "projectsalaries.png");
    Platform::Report report = page.listReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(s("projects.pdf"));
    Platform::ReportExporter::toPdf(prepared, pdf);
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty())
        Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("projects.png")),
                                           "PNG");
    const QString text = PrintedPages::pdfText(pdf);
    // By this point the page's figures and the export have been checked; just the look into the
    // printed text needs the extraction tool.
    if (text.isEmpty())
        GTEST_SKIP() << "no pdftotext";
    EXPECT_TRUE(text.contains(s("الإدارة"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("7,800.00"))) << text.toStdString();
}

// F10 on the salary pages prints as their "طباعة F10" button does, through the preview, from
// whichever control has the keyboard: the list, or a filter of the window.
TEST_F(SalaryReportWindows, F10PrintsTheSalaryPagesAsTheirButtonDoes)
{
    TFrmPreview preview;
    FrmPreview = &preview;
    const struct { const char *page; int variant; int tag; } cases[] = {
        {"salaries", 1, 9}, {"project totals", 0, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        TWNewReportF &window = showReport(c.variant, c.tag);
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (const char *control : {"grid", "filter"}) {
            SCOPED_TRACE(control);
            // Each page has a grid of its own, so the name follows the tag.
            auto *grid = window.findChild<Platform::DataGrid *>(
                c.tag == 9 ? s("wwDBGrid17") : s("wwDBGrid18"));
            ASSERT_NE(grid, nullptr);
            QWidget *focused = grid;
            if (std::string(control) == "filter")
                focused = window.findChild<QRadioButton *>(s("RadioButton7"));
            ASSERT_NE(focused, nullptr);
            focused->setFocus();
            TestSupport::settle();
            // Zero remains if no preview opens, and the check for at least one page then fails.
            int pages = 0;
            // The watcher is set up before the key press, because the preview runs modally inside
            // it. It notes the page count and closes the preview so that the key press can return.
            QPointer<QTimer> watch = whenModal<TFrmPreview>([&](TFrmPreview &shown) {
                pages = shown.preparedReport() ? shown.preparedReport()->pageCount() : 0;
                shown.reject();
            });
            // The key goes to whichever widget really has the focus, so it takes the same path as
            // a user's key press instead of being handed to the page.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            delete watch;
            EXPECT_GE(pages, 1);
        }
        window.close();
    }
    FrmPreview = nullptr;
}
