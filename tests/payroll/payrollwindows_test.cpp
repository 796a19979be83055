/*
 * Drives the payroll windows as a user would, by keys, focus changes and button clicks, and checks
 * the messages shown, the state of the data sets and the rows stored. A test puts in its settings
 * or employees, opens a window bound to the shared `workers` data module, acts on it and then
 * reads the database directly, so a value that is displayed but not stored is noticed. Questions
 * are answered from a queue in m_messages, which has to be filled before the action that asks.
 * Modal windows are met by a callback set up before the call that opens them, because that call
 * returns after the window has closed.
 */
#include "payrollfixture.h"
#include "printedpages.h"
#include "tests/support/printedpdf.h"

#include "payroll/payrollprices.h"
#include "payroll/payrollwindows.h"
#include "payroll/taccntoptions.h"
#include "payroll/tftax_table.h"
#include "payroll/tw_cur_entry.h"
#include "payroll/twcur_price.h"
#include "payroll/twend_service.h"
#include "payroll/twqardff.h"
#include "payroll/twsalfiatf.h"

#include "admin/menuwindows.h"
#include "core/tdatamodule1.h"
#include "core/tfrmpreview.h"
#include "personnel/personnelwindows.h"
#include "personnel/twmain.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <optional>

using TestSupport::screenshot;
using TestSupport::whenModal;

namespace {

// Giving `control` the focus first makes sure it has one to lose, so its leaving checks run even
// when the test wrote to it without focusing it. The Tab reason makes the move look like the
// user's own, and the events are processed so that whatever the move posted is done before the
// caller looks.
void leave(QWidget *control, QWidget *next)
{
    control->setFocus(Qt::TabFocusReason);
    next->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}


} // namespace

// Adds the window registrations, a recording keyboard and the clean-up of windows to the payroll
// data fixture. The windows are made on the heap and handed out as references, so a test that
// fails half way still leaves them to TearDown.
class PayrollWindows : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        Payroll::registerPayrollWindows();
    }

    // Windows go first, while the data module and the database they are bound to still exist; the
    // base fixture is taken down last.
    void TearDown() override
    {
        // Guarded pointers, because deleting one window can delete another that it owns. Such an
        // entry turns null, and deleting null does nothing. The list is also completed before the
        // first deletion, so that no window dies while the top-level widgets are being walked.
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TWmain *>(window) || qobject_cast<Taccntoptions *>(window)
                || qobject_cast<Tftax_table *>(window)
                || qobject_cast<PayrollRecordWindow *>(window)
                || qobject_cast<Tw_cur_entry *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        // The platform holds a plain pointer to a member of this fixture, so it is taken back
        // before the fixture is destroyed.
        Platform::setKeyboard(nullptr);
        PayrollTest::TearDown();
    }

    // Wmain is set before the window is shown, so code that reaches the main window through that
    // global finds this one. The reference stays good until TearDown deletes the window.
    TWmain &showMain()
    {
        auto *main = new TWmain;
        Wmain = main;
        main->CurGroupName = s("الشركة الأولى");
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        return *main;
    }

    // Waits until the window is active and not just visible, since Qt gives keyboard focus to
    // widgets of the active window and the tests depend on hasFocus() and focusWidget(). A timeout
    // is recorded as a failure but the window is still returned, as a function with a result
    // cannot use ASSERT.
    template<class W>
    W &showWindow()
    {
        auto *window = new W;
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window;
    }

    Platform::RecordingKeyboard keyboard;
};

// Checks that the payroll entries exist and are enabled on the main window, then runs two of them.
// The titles are copied out inside the callbacks because the windows may be gone once runEntry
// returns.
TEST_F(PayrollWindows, TheMainWindowOpensOptionsAndTaxTable)
{
    TWmain &main = showMain();
    for (const char *entry : {"PayrollOptions", "TaxTable", "CurrencyPrices", "LoanEntry",
                              "AdvanceEntry"}) {
        SCOPED_TRACE(entry);
        ASSERT_NE(main.action(s(entry)), nullptr);
        EXPECT_TRUE(main.action(s(entry))->isEnabled());
    }
    QString shown;
    // Set up before runEntry, which does not return while the options window is open; the callback
    // closes the window and so lets runEntry come back.
    auto timer = whenModal<Taccntoptions>([&](Taccntoptions &options) {
        shown = options.windowTitle();
        EXPECT_EQ(options.PageControl1->currentIndex(), 0);
        EXPECT_EQ(options.PageControl1->tabText(0), s("ثوابت المجموعة "));
        options.close();
    });
    main.runEntry(s("PayrollOptions"));
    // If the window never came, the timer is still waiting and would fire in a later step, so it
    // is deleted here. If it has already gone, the guarded pointer is null and the delete does
    // nothing.
    delete timer.data();
    EXPECT_TRUE(shown.contains(s("خيارات برنامج شوؤن الموظفين")));

    // Starts false, so a tax table that never opens fails the check below just as a wrong title
    // does.
    bool table = false;
    timer = whenModal<Tftax_table>([&](Tftax_table &window) {
        table = window.windowTitle() == s("جدول ضريبة الدخل للموظفين");
        window.close();
    });
    main.runEntry(s("TaxTable"));
    delete timer.data();
    EXPECT_TRUE(table);
}

// Closes the options three times: No leaves 30 stored, Yes with 40 is refused and keeps the
// window, and Yes with 26 stores it.
TEST_F(PayrollWindows, OptionsAreSavedOrDroppedOnClosing)
{
    setExampleTax();
    Taccntoptions &options = showWindow<Taccntoptions>();
    auto *perMonth = options.findChild<Platform::DataEdit *>(s("dayofmonth"));
    ASSERT_NE(perMonth, nullptr);
    auto *resident = options.findChild<Platform::DataEdit *>(s("REDPC"));
    ASSERT_NE(resident, nullptr);
    perMonth->setFocus();
    // Selecting the old number makes the typed digits replace it; without this, 26 would be added
    // to what the box already holds.
    perMonth->selectAll();
    QTest::keyClicks(perMonth, QStringLiteral("26"));
    leave(perMonth, resident);
    screenshot(options, "payroll-options.png");
    options.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    screenshot(options, "payroll-options-tax.png");

    // No drops the change.
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    options.close();
    EXPECT_EQ(m_messages.lastText(), s("هل تريد حفظ التغيرات ؟"));
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(count(s("SELECT dayofmonth FROM ratbconst")), 30);

    // Yes saves it; a refused value keeps the window open with its message.
    Taccntoptions &again = showWindow<Taccntoptions>();
    // The boxes belong to one window, so they are looked up again in the second one; the earlier
    // pointers still lead into the first.
    perMonth = again.findChild<Platform::DataEdit *>(s("dayofmonth"));
    resident = again.findChild<Platform::DataEdit *>(s("REDPC"));
    perMonth->setFocus();
    perMonth->selectAll();
    QTest::keyClicks(perMonth, QStringLiteral("40"));
    leave(perMonth, resident);
    // One queued answer serves one question. The refused close uses this one up, so the next close
    // needs another.
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    again.close();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(m_messages.lastText(), s("يجب أن تكون أيام العمل في الشهر بين 0 و 31"));
    perMonth->setFocus();
    perMonth->selectAll();
    QTest::keyClicks(perMonth, QStringLiteral("26"));
    leave(perMonth, resident);
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    again.close();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(count(s("SELECT dayofmonth FROM ratbconst")), 26);
}

// A refused bracket has to stay in the grid to be corrected. 25000 lies below the third bound of
// 30000 and is turned down, while 40000 is accepted in the same row.
TEST_F(PayrollWindows, OptionsAddAndRefuseBrackets)
{
    setExampleTax();
    Taccntoptions &options = showWindow<Taccntoptions>();
    options.addBracket();
    Platform::Dataset &brackets = workers->TWTAX;
    // The example settings store serials 1 to 3, so the new row is given 4.
    EXPECT_EQ(brackets.field(s("T_SERL")).asInt(), 4);
    brackets.field(s("T_SALA")).setValue(25000);
    brackets.field(s("T_NESB")).setValue(20);
    // Moving to another bracket posts this one, and the rule refuses its bound.
    options.DBGrid2->setFocus();
    QTest::keyClick(options.DBGrid2, Qt::Key_Up);
    EXPECT_EQ(m_messages.lastText(), s("يجب أن يكون مبلغ الشريحة أكبر من مبلغ الشريحة التي "
                                       "قبلها وأقل من مبلغ الشريحة التي بعدها"));
    // Still Insert: the refused post neither stored the row nor threw it away, so correcting the
    // bound is enough and the rate of 20 is kept.
    EXPECT_EQ(brackets.state(), Platform::DatasetState::Insert);
    brackets.field(s("T_SALA")).setValue(40000);
    QTest::keyClick(options.DBGrid2, Qt::Key_Up);
    EXPECT_EQ(brackets.state(), Platform::DatasetState::Browse);
    EXPECT_EQ(count(s("SELECT count(*) FROM WTAX")), 4);
    // The test never sets T_PAY; it comes from the bound and the rate, 40000 x 20 / 100 = 8000.
    EXPECT_DOUBLE_EQ(number(s("SELECT T_PAY FROM WTAX WHERE T_SERL = 4")), 8000);
    options.close();
}

// A bracket shows the tax it keeps as its bound or its rate is typed, not the tax of the old
// values, and that tax is what is stored: 25% of a bound corrected from 36000 to 9000 shows
// 2250, not 9000, stored by Down; a rate of 12.6 typed for 60000 counts as 13% and shows 7800,
// stored by the close question.
TEST_F(PayrollWindows, ABracketShowsTheTaxItKeepsAsItIsTyped)
{
    setBrackets({{36000, 25}, {60000, 30}});
    // setBrackets writes the serial, bound and rate but no tax, so the tax is filled in here: 9000
    // for the first bracket and 18000 for the second. These are the old values that must not stay
    // on display.
    db().execute(s("UPDATE WTAX SET T_PAY = T_SALA * T_NESB / 100"));
    // The window may delete itself on closing, so it is held by a guarded pointer; the checks
    // after close() accept a deleted window as well as a hidden one.
    QPointer<Taccntoptions> options = &showWindow<Taccntoptions>();
    Platform::DataGrid &grid = *options->DBGrid2;
    const int pay = grid.columnOfField(s("T_PAY"));
    // Reads the text the grid displays, which can change before the row is posted; storedTax below
    // reads the table itself. Comparing the two separates showing the tax from keeping it.
    const auto shownTax = [&grid, pay](int row) {
        return grid.model()->index(row, pay).data().toString();
    };
    const auto storedTax = [this](int serial) {
        return number(s("SELECT T_PAY FROM WTAX WHERE T_SERL = ") + QString::number(serial));
    };
    EXPECT_EQ(shownTax(0), s("9000"));
    // Ctrl+PageDown turns to the next tab page, where the brackets are. Tab is then pressed at
    // most 5 times, so a grid that cannot be reached fails the test instead of looping.
    TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, &grid, 5)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);   // from the number on to the bound
    TestSupport::typeKeys(s("9000\r"));
    EXPECT_EQ(shownTax(0), s("2250"));
    // Down leaves the first bracket, which posts it, and lands on the second in the same column.
    // That is why a single Enter afterwards leads from the bound to the rate.
    TestSupport::pressKey(Qt::Key_Down);
    EXPECT_EQ(shownTax(0), s("2250"));
    EXPECT_DOUBLE_EQ(storedTax(1), 2250);

    TestSupport::pressKey(Qt::Key_Return);   // from the bound on to the rate
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(1, grid.columnOfField(s("T_NESB"))));
    TestSupport::typeKeys(s("12.6\r"));
    // 60000 x 13 / 100 = 7800; with the rate left at 12.6 it would be 7560, so this tells the
    // rounded rate from the typed one.
    EXPECT_EQ(shownTax(1), s("7800"));
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    options->close();
    EXPECT_TRUE(options.isNull() || !options->isVisible());
    EXPECT_DOUBLE_EQ(storedTax(2), 7800);
    delete options.data();
}

// The income-tax currency chosen by keys while brackets and exemptions are stored is asked about
// as the list is left: the amounts typed are not converted. No puts the stored currency back,
// Yes keeps the one chosen, which the close question then saves; without any amount stored
// nothing is asked.
TEST_F(PayrollWindows, ChangingTheTaxCurrencyOfTypedBracketsIsAskedAbout)
{
    addCurrency(2, "دولار");
    const QString question = s("مبالغ شرائح ضريبة الدخل والإعفاءات مسجلة بعملة «عملة محلية»، "
                               "ولا تحول إلى «دولار» بتغيير العملة: تبقى الأرقام كما هي وتقرأ "
                               "بالعملة الجديدة.\nهل تريد تغيير عملة ضريبة الدخل ؟");
    // `answer` is the reply to the currency question, empty where no question may come. `kept` is
    // the currency code expected in the list and, after saving, in WTAX2.
    const struct
    {
        const char *what;
        bool amountsStored;
        std::optional<Platform::MessageService::Answer> answer;
        int kept;
    } cases[] = {
        {"No keeps the stored currency", true, Platform::MessageService::Answer::No, 1},
        {"Yes takes the one chosen", true, Platform::MessageService::Answer::Yes, 2},
        {"nothing stored, nothing asked", false, std::nullopt, 2},
    };
    for (const auto &change : cases) {
        SCOPED_TRACE(change.what);
        // Restores currency 1 and the example amounts, so a round does not depend on what the one
        // before saved.
        setExampleTax(1);
        // Both places that can hold an amount are emptied, the brackets and the resident
        // exemption; setExampleTax has already set the other exemptions to 0.
        if (!change.amountsStored) {
            db().execute(s("DELETE FROM WTAX"));
            db().execute(s("UPDATE WTAX2 SET REDPC = 0"));
        }
        m_messages.clear();
        QPointer<Taccntoptions> options = &showWindow<Taccntoptions>();
        auto *currency = options->findChild<QComboBox *>(s("cur_code"));
        ASSERT_NE(currency, nullptr);
        TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, currency, 30))
            << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Down);
        ASSERT_EQ(currency->currentText(), s("دولار"));
        // Queued before Tab, because the question comes while the focus is leaving the list.
        if (change.answer)
            m_messages.queueAnswer(*change.answer);
        TestSupport::pressKey(Qt::Key_Tab);
        // The whole list of messages is compared, so a question asked twice fails, and so does one
        // asked when no amounts are stored.
        EXPECT_EQ(m_messages.shownTexts(),
                  change.answer ? QStringList{question} : QStringList());
        EXPECT_EQ(currency->currentText(), change.kept == 1 ? s("عملة محلية") : s("دولار"));
        m_messages.clear();
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        options->close();
        EXPECT_TRUE(options.isNull() || !options->isVisible());
        // The close question is expected in the No case too, although the stored currency is back
        // in the list by then.
        EXPECT_EQ(m_messages.shownTexts(), QStringList{s("هل تريد حفظ التغيرات ؟")});
        // Shows that the choice reached the table: 1 after No, 2 after Yes or when nothing was
        // asked.
        EXPECT_EQ(count(s("SELECT cur_code FROM WTAX2")), change.kept);
        delete options.data();
        db().execute(s("UPDATE WTAX2 SET cur_code = 1"));
    }
}

// The progress bar moves on by the step as each line is written and ends at the last salary;
// a range of billions of lines is refused with its message and the table kept.
TEST_F(PayrollWindows, TaxTableProgressAndARangeTooLong)
{
    setExampleTax();
    Tftax_table &window = showWindow<Tftax_table>();
    QList<int> positions;
    // Connected before the click, because the bar runs through its positions while the table is
    // being filled.
    QObject::connect(window.ProgressBar1, &QProgressBar::valueChanged,
                     [&positions](int value) { positions.append(value); });
    window.edtf->setText(s("1000"));
    window.edte->setText(s("1012"));
    window.findButton(s("BitBtn1"))->click();
    EXPECT_EQ(window.ProgressBar1->minimum(), 1000);
    EXPECT_EQ(window.ProgressBar1->maximum(), 1012);
    // With a step of 5 the lines are 1000, 1005 and 1010; 1015 would pass the last salary. The bar
    // still ends at 1012, so it has one more position than the table has rows.
    EXPECT_EQ(positions, (QList<int>{1000, 1005, 1010, 1012}));
    ASSERT_EQ(count(s("SELECT count(*) FROM tax_calc")), 3);

    // Both this salary and the number of lines it gives are beyond a 32-bit integer, so a count
    // held in an int would not reach the limit check intact.
    window.edte->setText(s("99999999999"));
    m_messages.clear();
    window.findButton(s("BitBtn1"))->click();
    EXPECT_EQ(m_messages.lastText(),
              s("لا يتسع جدول الضريبة لأكثر من 20000 سطر، والرواتب المدخلة تعطي 19999999801 "
                "سطراً: ضيّق مدى الرواتب أو كبّر زيادة الراتب"));
    // The three earlier rows are still there, in the table and in the open data set, so the range
    // must be checked before the old lines are cleared.
    EXPECT_EQ(count(s("SELECT count(*) FROM tax_calc")), 3);
    EXPECT_EQ(workers->tax_calc.recordCount(), 3);
}

// The tax table by keys: Enter goes from the first salary through the last and the step to
// "موافق", which fills the table, and Tab on into it; the table only shows rows and passes
// Enter on to "طباعة", as it does while still empty.
TEST_F(PayrollWindows, TheTaxTableIsRunByEnterAndItsTablePassesEnterOn)
{
    // Walks the window by keys alone and names the focused widget when a step goes wrong. From
    // 1000 to 1010 by 5 gives 3 rows, as the last salary is included when the step lands on it.
    setExampleTax();
    Tftax_table &window = showWindow<Tftax_table>();
    window.edtf->setFocus(Qt::TabFocusReason);
    TestSupport::settle();
    window.edtf->selectAll();
    TestSupport::typeKeys(s("1000\r"));
    ASSERT_EQ(QApplication::focusWidget(), window.edte) << TestSupport::focusName();
    window.edte->selectAll();
    TestSupport::typeKeys(s("1010\r"));
    ASSERT_EQ(QApplication::focusWidget(), window.SpinEdit1) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), window.findButton(s("BitBtn1")))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(count(s("SELECT count(*) FROM tax_calc")), 3);
    // The filled table is tried first because the second round empties it. The rows are deleted
    // behind the data set's back, so it has to be queried again before the grid is empty too.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "filled");
        if (empty) {
            db().execute(s("DELETE FROM tax_calc"));
            workers->tax_calc.requery();
        }
        TestSupport::pressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), window.DBGrid1) << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window.findButton(s("BitBtn3")))
            << TestSupport::focusName();
        // Puts the focus back on the button before the grid, so the next round starts with the
        // same Tab.
        window.findButton(s("BitBtn1"))->setFocus(Qt::TabFocusReason);
        TestSupport::settle();
    }
    // A refusal on the way could leave the focus where it was expected, so the absence of messages
    // is checked as well.
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
}

TEST_F(PayrollWindows, TaxTableGeneratesAndPrints)
{
    setExampleTax();
    Tftax_table &window = showWindow<Tftax_table>();
    // The window opens with 250 and 5 already filled in. The next check relies on this: 200 is
    // refused because it is below 250.
    EXPECT_EQ(window.edtf->text(), s("250"));
    EXPECT_EQ(window.SpinEdit1->value(), 5);

    // A last salary below the first is refused as it is left.
    window.edte->setText(s("200"));
    leave(window.edte, window.SpinEdit1);
    EXPECT_EQ(m_messages.lastText(), s("يجب أن يكون  المبلغ أكبر من مبلغ البداية"));
    // The refused box takes the focus back, so the user cannot go on with a range that ends before
    // it starts.
    EXPECT_TRUE(window.edte->hasFocus());

    window.edtf->setText(s("1000"));
    window.edte->setText(s("1012"));
    window.findButton(s("BitBtn1"))->click();
    EXPECT_EQ(workers->tax_calc.recordCount(), 3);
    // The current row is the first, a salary of 1000. The figure agrees with 12 x 1000 = 12000 a
    // year, less the exemption of 9000, at 5 %: 150 a year or 12.50 a month.
    EXPECT_EQ(workers->tax_calc.field(s("single")).displayText(), s("12.50"));

    // A step of 0 is refused and the table stays.
    window.SpinEdit1->setValue(0);
    window.findButton(s("BitBtn1"))->click();
    EXPECT_EQ(m_messages.lastText(), s("يجب أن تكون زيادة الراتب 1 أو أكثر"));
    EXPECT_EQ(count(s("SELECT count(*) FROM tax_calc")), 3);
    window.SpinEdit1->setValue(5);
    screenshot(window, "tax-table.png");

    // The printed table, as a PDF and as the picture of its page.
    QTemporaryDir folder;
    // The report is built and prepared without a preview window, and the same prepared pages serve
    // both the PDF and the picture.
    Platform::Report report = window.taxTableReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    const QString pdf = folder.filePath(s("taxtable.pdf"));
    Platform::ReportExporter::toPdf(prepared, pdf);
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty())
        Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("tax-table-page.png")),
                                           "PNG");
    // GTEST_SKIP leaves the test at once, so without the tool the printing part below is not run
    // either.
    if (PrintedPages::pdftotext().isEmpty())
        GTEST_SKIP() << "no pdftotext";
    const QString text = PrintedPages::pdfText(pdf);
    EXPECT_TRUE(text.contains(s("جدول ضريبة الدخل للموظفين"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("1005.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("12.50"))) << text.toStdString();

    // Through the CUPS queue (cups-pdf), when the machine has it, printed without preview.
    if (PrintedPages::cupsQueue().isEmpty())
        GTEST_SKIP() << "no CUPS queue";
    // A salary no other run prints marks this job.
    const int mark = 100000 + int(QUuid::createUuid().data1 % 800000);
    // The first and last salary are the same, so the table has one line, and the mark, between
    // 100000 and 899999, appears in it as a salary.
    window.edtf->setText(QString::number(mark));
    window.edte->setText(QString::number(mark));
    window.findButton(s("BitBtn1"))->click();
    // Taken before the button is pressed, so that PDF files already in the folders can be told
    // from the one this job makes.
    const auto before = TestSupport::pdfFiles();
    TFrmPreview preview;
    // The global points to a local object, so it is set back to null before the test can return.
    // PrintDirect is likewise on just for the click, or later prints would skip the preview too.
    FrmPreview = &preview;
    dm->PrintDirect = true;
    window.findButton(s("BitBtn3"))->click();
    dm->PrintDirect = false;
    FrmPreview = nullptr;
    const QString wanted = QString::number(mark) + s(".00");
    const QString printed = TestSupport::printedText(wanted, before);
    ASSERT_TRUE(printed.contains(wanted))
        << "no printed tax table in " << TestSupport::pdfFolders().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(printed.contains(s("أعزب"))) << printed.toStdString();
}

// Follows a loan from an unknown employee to a saved record, then tries a second one while the
// first is still owed. The employee number is typed, because it is checked on leaving its box; the
// amounts are written straight to the data set.
TEST_F(PayrollWindows, LoanWindowChecksAndSaves)
{
    addEmployee(5, "سالم");
    addEmployee(6, "هاني");
    auto &loans = showWindow<TWQardFF>();
    loans.BNewClick();
    Platform::Dataset &rows = workers->WQard;
    EXPECT_EQ(rows.field(s("QNum")).asInt(), 1);
    EXPECT_EQ(rows.field(s("QDate")).asDate(), Platform::Clock::today());
    auto *employee = static_cast<Platform::DataEdit *>(loans.control("WNum"));
    employee->setFocus();
    QTest::keyClicks(employee, QStringLiteral("9"));
    leave(employee, loans.control("QAmnt"));
    EXPECT_EQ(m_messages.lastText(), s("رقم الموظف غير مسجل"));
    employee->selectAll();
    QTest::keyClicks(employee, QStringLiteral("5"));
    leave(employee, loans.control("QAmnt"));
    rows.field(s("QAmnt")).setValue(1000);
    rows.field(s("KistAm")).setValue(200);
    loans.findButton(s("Bsave"))->click();
    // StillAm is not set by the test: on a new loan the whole 1000 is still owed, and this is what
    // makes the loan count as open below.
    EXPECT_EQ(count(s("SELECT count(*) FROM WQard WHERE WNum = 5 AND StillAm = 1000")), 1);
    EXPECT_EQ(rows.field(s("WorkerName")).asString(), s("سالم"));
    screenshot(loans, "loans.png");

    // A second open loan of the same employee is refused as the number is left and at saving.
    loans.BNewClick();
    employee->setFocus();
    QTest::keyClicks(employee, QStringLiteral("5"));
    leave(employee, loans.control("QAmnt"));
    EXPECT_EQ(m_messages.lastText(), s("يوجد على الموظف غير مسدد، لا يمكن تسجيل قرض جديد"));
    rows.field(s("QAmnt")).setValue(300);
    // Leaving the box gave a message but did not end the entry, so saving has to refuse the loan
    // itself; one row in WQard proves that it did.
    loans.findButton(s("Bsave"))->click();
    EXPECT_EQ(m_messages.lastText(), s("يوجد على الموظف غير مسدد، لا يمكن تسجيل قرض جديد"));
    EXPECT_EQ(count(s("SELECT count(*) FROM WQard")), 1);
    // Drops the unsaved loan, so the window closes with no record pending.
    loans.findButton(s("BCancel"))->click();
    loans.close();
}

// Each record window shows its list's columns whole on the 1280 x 800 screen, at the least
// size its layout allows: every title and an employee's long name read without scrolling
// sideways, and the list keeps eight rows in sight.
TEST_F(PayrollWindows, RecordListsShowTheirColumnsWhole)
{
    const char *longName = "عبد الرحمن بن عبد العزيز بن محمد آل الحمدان";
    addEmployee(5, longName);
    // Written straight to the table to get wide figures and the long name into one row. The
    // amounts agree with each other: 1234567.5 less 250000 paid leaves 984567.5.
    db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm, "
                   "LPayDate) VALUES (1, 5, :d, 1234567.5, 1000, 250000, 984567.5, :d)"),
                 {{s("d"), QDate(2026, 12, 13)}});
    db().execute(s("INSERT INTO WSOLAF (Ws_NUM, Ws_Date, Ws_Amnt, Ws_NOTE) "
                   "VALUES (5, :d, 150, :n)"),
                 {{s("d"), QDate(2026, 12, 13)}, {s("n"), s("سلفة على راتب الشهر")}});
    // `make` builds the window, since the three are different classes with a common base. A null
    // `nameField` skips the check of the employee's name, as no settlement row is put in.
    const struct
    {
        const char *name;
        std::function<PayrollRecordWindow *()> make;
        const char *nameField;
        const char *screenshot;
        int listRows;   // the settlements' many boxes leave their list fewer rows
    } windows[] = {
        {"loans", [] { return new TWQardFF; }, "WorkerName", "loans-list.png", 8},
        {"advances", [] { return new TWSalfiatF; }, "WorkerName", "advances-list.png", 8},
        {"end of service", [] { return new Twend_service; }, nullptr, "endofservice-list.png",
         4},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.name);
        PayrollRecordWindow *shown = window.make();
        TestSupport::showWindow(*shown);
        // The least size the layout allows, not the size the window was given.
        shown->resize(shown->minimumSizeHint().expandedTo(shown->minimumSize()));
        // The new size has to be laid out before column widths and visible rows are measured.
        QApplication::processEvents();
        // The list is handed to the fit check only if the window promises the usual least number
        // of rows; the settlements promise 4, so for them null is passed and the rows are counted
        // below.
        TestSupport::expectWindowFits(*shown, window.listRows >= TestSupport::LeastGridRows
                                                  ? shown->DBGrid1 : nullptr);
        Platform::DataGrid &list = *shown->DBGrid1;
        EXPECT_GE(TestSupport::visibleRows(list), window.listRows);
        // Comparing the joined titles with an empty text makes a failure name the columns that are
        // cut.
        EXPECT_EQ(TestSupport::columnsCutShort(list).join(s(", ")).toStdString(), "");
        EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
        if (window.nameField) {
            const int column = list.columnOfField(s(window.nameField));
            ASSERT_GE(column, 0);
            ASSERT_GT(list.model()->rowCount(), 0);
            EXPECT_EQ(list.model()->index(0, column).data().toString(), s(longName));
            // The cast is needed because sizeHintForColumn is public in QAbstractItemView but
            // protected in QTableView, which overrides it. It gives the width the contents ask
            // for.
            EXPECT_GE(list.columnWidth(column),
                      static_cast<QAbstractItemView &>(list).sizeHintForColumn(column));
        }
        screenshot(*shown, window.screenshot);
        shown->close();
        // Deleted within the loop so that the windows do not pile up; if an ASSERT leaves the loop
        // early, TearDown deletes the one still open.
        delete shown;
    }
}

// The first save breaks two rules, no date and an amount of 0, and the message names the date, so
// the date is checked first. The amount gets its own message once the date is filled in.
TEST_F(PayrollWindows, AdvanceWindowSaves)
{
    addEmployee(5, "سالم");
    auto &advances = showWindow<TWSalfiatF>();
    advances.BNewClick();
    Platform::Dataset &rows = workers->TWSOLAF;
    rows.field(s("Ws_NUM")).setValue(5);
    rows.field(s("Ws_Amnt")).setValue(0);
    advances.findButton(s("Bsave"))->click();
    EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل تاريخ السلفة"));
    rows.field(s("Ws_Date")).setValue(QDate(2024, 3, 5));
    advances.findButton(s("Bsave"))->click();
    EXPECT_EQ(m_messages.lastText(), s("يجب أن يكون مبلغ السلفة أكبر من صفر"));
    rows.field(s("Ws_Amnt")).setValue(150);
    advances.findButton(s("Bsave"))->click();
    EXPECT_EQ(count(s("SELECT count(*) FROM WSOLAF WHERE Ws_Amnt = 150")), 1);
    screenshot(advances, "advances.png");
    advances.close();
}

TEST_F(PayrollWindows, PricePromptAndCurrencyFile)
{
    addCurrency(2, "دولار أمريكي");
    // Set up first, as ask() waits for the prompt to close. The callback types the price, ticks
    // the whole month and saves, and ask() then returns that price.
    whenModal<Twcur_price>([](Twcur_price &prompt) {
        prompt.edtcur_price->setText(QStringLiteral("1.41"));
        prompt.WholeMonth->setChecked(true);
        prompt.BsaveClick();
    });
    EXPECT_EQ(Twcur_price::ask(2, s("دولار أمريكي"), s("نسخ البيانات من  ملف الرواتب"),
                               QDate(2024, 4, 15)),
              1.41);
    // The date asked about is in April, which has 30 days, and the whole month was chosen, so
    // there is one price for each day.
    EXPECT_EQ(count(s("SELECT count(*) FROM CurPrice WHERE Cur_Code = 2")), 30);

    auto &file = showWindow<Tw_cur_entry>();
    EXPECT_EQ(workers->TCurPrices.recordCount(), 30);
    file.BNewClick();
    // 2 May lies outside the month just filled, so choosing it starts a new record. It has no
    // price yet, and the first save is refused for that reason.
    file.choosePrice(2, QDate(2024, 5, 2));
    EXPECT_EQ(workers->TCurPrices.state(), Platform::DatasetState::Insert);
    file.findButton(s("Bsave"))->click();
    EXPECT_EQ(m_messages.lastText(), s("يجب أن يكون السعر أكبر من صفر"));
    workers->TCurPrices.field(s("Cur_Price")).setValue(1.42);
    file.findButton(s("Bsave"))->click();
    EXPECT_EQ(Payroll::storedPrice(db(), 2, QDate(2024, 5, 2)), 1.42);
    // A day that has a price is shown to be edited.
    file.choosePrice(2, QDate(2024, 4, 20));
    EXPECT_EQ(workers->TCurPrices.state(), Platform::DatasetState::Edit);
    EXPECT_DOUBLE_EQ(workers->TCurPrices.field(s("Cur_Price")).asFloat(), 1.41);
    // Gives up the edit that was opened just to look at the price, so the window closes with
    // nothing pending.
    workers->TCurPrices.cancel();
    screenshot(file, "currency-prices.png");
    file.close();
}

// Every entry comes up with the keyboard in its own window, and Esc there closes it: no entry
// needs the mouse to be entered or left, the modeless ones included.
TEST_F(PayrollWindows, EveryPersonnelEntryTakesTheKeyboardAndClosesWithEsc)
{
    addEmployee(5, "سالم الأحمد");
    QPointer<TWmain> main = &showMain();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    const char *entries[] = {"WorkerCard", "ScienceEntry", "ExperienceEntry", "TrainingEntry",
                             "AssignmentEntry", "PermissionEntry", "PunishmentEntry",
                             "RewardEntry", "LeaveEntry", "AdvanceEntry", "MonthlySalary",
                             "WeeklySalary", "EndOfService", "SalaryChange", "LeaveTypes",
                             "CurrencyPrices", "SalaryEntries", "SalaryShort", "LeaveBalances",
                             "CalendarButton", "ProjectsFile", "JobsFile", "BanksFile"};
    for (const char *entry : entries) {
        SCOPED_TRACE(entry);
        bool shown = false;
        bool hadKeyboard = false;
        bool closed = false;
        // Used by the timer and by the modeless branch alike. `shown` is set first, so an entry
        // that opens nothing is reported apart from one that opens without the keyboard.
        const auto walk = [&](QWidget &window) {
            shown = true;
            hadKeyboard = TestSupport::waitForKeyboardIn(&window, 1500);
            // Esc may close and delete the window, so what follows goes through a guarded pointer
            // and not through the reference.
            QPointer<QWidget> guard(&window);
            closed = TestSupport::escapeCloses(window);
            // A window that ignores Esc is closed by force. Otherwise a modal one would keep
            // runEntry from returning and the remaining entries would not be tried.
            if (!closed) {
                if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                    dialog->reject();
                else
                    guard->close();
            }
        };
        QPointer<QTimer> watch = TestSupport::whenModal<QWidget>(walk);
        main->runEntry(QString::fromLatin1(entry));
        TestSupport::settle();
        // A timer that still exists has met no modal window. It is deleted before the active
        // window is walked, so that it cannot fire on a window opened later.
        if (watch) {   // a modeless window
            delete watch.data();
            if (QWidget *active = QApplication::activeWindow(); active && active != main)
                walk(*active);
        }
        EXPECT_TRUE(shown);
        EXPECT_TRUE(hadKeyboard) << TestSupport::focusName();
        EXPECT_TRUE(closed);
        // The main window is made active again, so that the next entry starts from the same place
        // and a leftover active window is not taken for its own.
        QApplication::setActiveWindow(main);
        TestSupport::settle();
    }
    // Catches an entry that came up and closed as expected but showed a message on the way.
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
}
