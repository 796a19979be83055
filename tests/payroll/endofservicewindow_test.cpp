/*
 * Works the settlement window through its own handlers and buttons and checks the result in three
 * places: the dataset row, the WLAWRD table and the printed page. The window and the fixture share
 * the dataset workers->TWLAWRD, so a test can act on the window and read the figures from the row.
 * The handlers for leaving a field are called directly, in the order a user would go: new
 * settlement, employee, date, reason, save. Windows created with new are left to TearDown().
 */
#include "payrollfixture.h"
#include "printedpages.h"

#include "payroll/payrollwindows.h"
#include "payroll/twend_service.h"

#include "core/tfrmpreview.h"
#include "personnel/personnelwindows.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/printedasshown.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::screenshot;

// Employee 1, monthly at 100 a day since 1 January 2020, attending on two days.
class EndOfServiceWindow : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        // Set before any window is created and taken back only after the last one is deleted,
        // since the keyboard object belongs to the fixture.
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        Payroll::registerPayrollWindows();
        db().execute(s("UPDATE ratbconst SET dayofyear = 365"));
        addEmployee(1, "سالم عبد الله");
        addPeriod(1, QDate(2020, 1, 1));
        db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_DWMHR) VALUES "
                       "(1, '2020-01-02', '08:00:00'), (1, '2022-12-30', '08:00:00')"));
    }

    void TearDown() override
    {
        // Deleting one window can also delete others that belong to it. The QPointers collected
        // first turn null in that case, so no window is deleted twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<Platform::FormWindow *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Platform::setKeyboard(nullptr);
        PayrollTest::TearDown();
    }

    void leave(QWidget *from, QWidget *to)
    {
        from->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        to->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    Platform::RecordingKeyboard keyboard;
};

// Every box of a settlement, down to the net amounts, is in sight at the least size of the
// window on the 1280 x 800 screen: none lies in a panel that must be scrolled.
TEST_F(EndOfServiceWindow, EveryAmountInSightWithoutScrolling)
{
    Twend_service window;
    TestSupport::showWindow(window);
    // expandedTo() takes the larger width and the larger height of the two, so the window gets the
    // least size that both its layout and its own minimum allow.
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QApplication::processEvents();
    TestSupport::expectWindowFits(window);
    for (const char *field : {"WA_NUM", "WA_DATE", "Wa_RATBDY", "WA_HOLAMNT", "WA_MKAAMNT2",
                              "WA_Discnt2", "WA_Other12", "dis_total2", "total", "total2"}) {
        SCOPED_TRACE(field);
        QWidget *box = window.control(field);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisibleTo(&window));
        EXPECT_FALSE(TestSupport::isInScrolledOrTabbedPage(box, &window));
        // mapTo() gives the box's place in the window's coordinates, the same that window.rect()
        // uses, so a box that sticks out even partly fails the next check.
        const QRect place(box->mapTo(&window, QPoint(0, 0)), box->size());
        EXPECT_TRUE(window.rect().contains(place));
        // A box may lie inside the window and still be squeezed too flat to read.
        EXPECT_GE(box->height(), box->minimumSizeHint().height());
    }
    EXPECT_GE(TestSupport::visibleRows(*window.DBGrid1), 4);
    window.close();
}

TEST_F(EndOfServiceWindow, SettledSavedShownAsStoredAndPrinted)
{
    auto *window = new Twend_service;
    window->show();
    QApplication::setActiveWindow(window);
    // F10 is sent further down to the widget that has the focus, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Platform::Dataset &rows = workers->TWLAWRD;

    window->newSettlement();
    ASSERT_EQ(rows.state(), Platform::DatasetState::Insert);
    auto *number = static_cast<Platform::DataEdit *>(window->control("WA_NUM"));
    number->setText(s("1"));
    ASSERT_TRUE(window->employeeLeft());
    EXPECT_EQ(rows.field(s("Wa_date_taean")).asDate(), QDate(2020, 1, 1));
    auto *date = static_cast<Platform::DataDatePicker *>(window->control("WA_DATE"));
    date->setDateValue(QDate(2022, 12, 31));
    ASSERT_TRUE(window->dateLeft());
    EXPECT_DOUBLE_EQ(rows.field(s("all_ser_days")).asFloat(), 1095);
    // Reason 0, resignation: a third of 1095 × 30 / 365 = 90.
    EXPECT_DOUBLE_EQ(rows.field(s("Wa_CMDays")).asFloat(), 30);
    window->ComboBox1->setCurrentIndex(2);
    window->reasonChosen(2);   // end of work
    EXPECT_DOUBLE_EQ(rows.field(s("Wa_CMDays")).asFloat(), 90);
    screenshot(*window, "twend_service.png");
    window->BSaveClick();
    // On failure the messages shown so far are printed, as they may tell why the save was refused.
    ASSERT_EQ(count(s("SELECT COUNT(*) FROM WLAWRD WHERE Wa_Type = 2 AND WA_MKA = 90")), 1)
        << m_messages.shownTexts().join(s("|")).toStdString();

    // The sources change; browsing and leaving the date leave the stored figures alone, and the
    // stored reason is shown.
    db().execute(s("DELETE FROM WDAWAM"));
    // A rehire date a year later would shorten the service to 729 days if it were calculated
    // again. The stored row has to keep 1095 until someone edits it.
    db().execute(s("UPDATE wsotpdt SET ws_rehiredt = '2021-01-01'"));
    // A wrong reason is put in the box on purpose, so that the 2 found after moving through the
    // rows can only come from the stored row.
    window->ComboBox1->setCurrentIndex(0);
    rows.first();
    rows.last();
    EXPECT_EQ(window->ComboBox1->currentIndex(), 2);
    // Leaving the date recalculates a new settlement, but on a row that is only browsed it must do
    // nothing.
    window->dateLeft();
    EXPECT_EQ(rows.state(), Platform::DatasetState::Browse);
    EXPECT_DOUBLE_EQ(rows.field(s("all_ser_days")).asFloat(), 1095);

    // The edit button recalculates with the stored reason.
    window->findButton(s("BEdit"))->click();
    EXPECT_TRUE(rows.isEditing());
    // From 1 January 2021 to 31 December 2022 are 729 days, and the stored reason, end of work,
    // gives 729 × 30 / 365 = 59.92.
    EXPECT_DOUBLE_EQ(rows.field(s("all_ser_days")).asFloat(), 729);
    EXPECT_DOUBLE_EQ(rows.field(s("Wa_CMDays")).asFloat(), 59.92);
    // Drops the recalculated figures, so the saved row keeps those it was stored with.
    window->findButton(s("BCancel"))->click();

    // A second settlement on the same date is dropped when its date is left.
    window->newSettlement();
    number->setText(s("1"));
    ASSERT_TRUE(window->employeeLeft());
    date->setDateValue(QDate(2022, 12, 31));
    // Cleared so that the last message can only come from dateLeft().
    m_messages.clear();
    EXPECT_FALSE(window->dateLeft());
    EXPECT_TRUE(m_messages.lastText().startsWith(s("سبق إحتساب راتب بنفس أو بعد التاريخ")));
    EXPECT_NE(rows.state(), Platform::DatasetState::Insert);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WLAWRD")), 1);

    // F10 prints the settlement straight to the default printer and says in one message what
    // went to which printer; without a printer it says there is none.
    rows.first();
    {
        TFrmPreview preview;
        // The global points at a local preview and is set back to null before the block ends;
        // otherwise it would point at a destroyed window.
        FrmPreview = &preview;
        m_messages.clear();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_F10);
        FrmPreview = nullptr;
        // The machine may or may not have a printer, so the expected message depends on what is
        // found here.
        const QString printer = Platform::ReportPrinter::defaultPrinterName();
        EXPECT_EQ(m_messages.lastText(),
                  printer.isEmpty()
                      ? TFrmPreview::noPrinterMessage()
                      : TFrmPreview::printedMessage(s("مخالصة مكافأة نهاية الخدمة"), 1, printer));
        EXPECT_EQ(m_messages.shown().size(), 1);
    }

    // The printed settlement.
    Platform::Report report = window->settlementReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(s("settlement.pdf"));
    Platform::ReportExporter::toPdf(prepared, pdf);
    // Page images are written only when this variable names a folder; the PDF goes to a temporary
    // folder that is removed with the test.
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty())
        Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("frwend_ser.png")),
                                           "PNG");
    // The text is read back from the finished PDF, so the checks cover what is really on the page.
    // Empty text is taken to mean that pdftotext is missing, and the test then counts as skipped,
    // though the checks above have run.
    const QString text = PrintedPages::pdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "no pdftotext";
    EXPECT_TRUE(text.contains(s("سالم عبد الله"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("صافي المبلغ المستحق"))) << text.toStdString();
}

// The settlement of an employee of a 50-letter name whose amounts pass a million prints every
// caption, the name and each amount whole on one page, each amount on one line.
TEST_F(EndOfServiceWindow, TheSettlementPrintsALongNameAndLargeAmountsWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    db().execute(s("UPDATE WORKER SET W_NAME = :n WHERE W_NUM = 1"), {{s("n"), name}});
    // If the employees were already read, they still hold the old name and have to be read again.
    if (workers->TWORKER.isActive())
        workers->TWORKER.requery();
    auto *window = new Twend_service;
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Platform::Dataset &rows = workers->TWLAWRD;
    window->newSettlement();
    static_cast<Platform::DataEdit *>(window->control("WA_NUM"))->setText(s("1"));
    ASSERT_TRUE(window->employeeLeft());
    static_cast<Platform::DataDatePicker *>(window->control("WA_DATE"))
        ->setDateValue(QDate(2022, 12, 31));
    ASSERT_TRUE(window->dateLeft());
    window->BSaveClick();
    ASSERT_EQ(count(s("SELECT COUNT(*) FROM WLAWRD")), 1)
        << m_messages.shownTexts().join(s("|")).toStdString();
    // Written straight into the table because calculated amounts stay far smaller: 1095 × 14 / 365
    // = 42 days of leave at 100 a day make 4200. There is no WHERE, as the check above has made
    // sure of a single row.
    db().execute(s("UPDATE WLAWRD SET WA_HOLAMNT = 1234567.89, WA_MKAAMNT = 9876543.21, "
                   "WA_latam = 1234567.89, WA_OTHER = 1234567.89, WA_Discnt = 1234567.89"));
    // The dataset still holds the calculated amounts, so it is read again before the report is
    // built.
    rows.requery();
    rows.first();

    Platform::Report report = window->settlementReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    // The amounts are looked for as printed, with thousands separators; the first of them stands
    // in four of the fields set above.
    TestSupport::expectPrintedWhole(report, name, {"1,234,567.89", "9,876,543.21"},
                                    s("whole-frWend_ser.pdf"));
}
