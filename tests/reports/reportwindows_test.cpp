#include "reportsfixture.h"

#include "reports/reportwindows.h"
#include "reports/tacbegbalf.h"
#include "reports/tacfinbalf.h"
#include "reports/tracdaly.h"
#include "reports/tracledger.h"
#include "accounting/taccsearch.h"
#include "admin/menuwindows.h"
#include "core/excelexport.h"
#include "core/searchwindows.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/singleinstance.h"
#include "tests/support/columnswhole.h"
#include "tests/support/keypaths.h"
#include "tests/support/namewhole.h"
#include "tests/support/officeconversion.h"
#include "tests/support/printedasshown.h"
#include "tests/support/printedpdf.h"
#include "tests/support/windowtesting.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QThread>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <pwd.h>
#include <unistd.h>

class ReportWindowsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        Reports::registerReportWindows();
        account(2101, 0.0, 500);
        account(4101, 0.0);
        db().execute(s("UPDATE Facmast SET MS_DESC = 'زبون نقدي' WHERE MS_NUM = 2101"));
        entry(QDate(2026, 3, 1), {{2101, 1, 100}, {4101, 2, 100}});
        entry(QDate(2026, 3, 2), {{2101, 2, 30}, {4101, 1, 30}});
        entry(QDate(2026, 3, 3), {{2101, 1, 999}, {4101, 2, 999}}, true);
        dm->facmast.open();
    }

    // The statement as F2 opens it on account 2101 (Tag 0), shown and active, the account not
    // yet taken; false when the window did not become active.
    static bool showStatement(TRAcLedger &window)
    {
        window.setTag(0);
        window.setProperty("Account", 2101.0);
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // The text of `report` printed to PDF, read back with pdftotext (empty without pdftotext).
    // The report prepared with the company's header and footer options.
    Platform::PreparedReport prepared(Platform::Report &report)
    {
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        return report.prepare();
    }

    QString printedText(Platform::Report &report)
    {
        const QString pdftotext = QStandardPaths::findExecutable(s("pdftotext"));
        if (pdftotext.isEmpty())
            return QString();
        QTemporaryDir folder;
        const QString path = folder.filePath(s("page.pdf"));
        EXPECT_TRUE(Platform::ReportExporter::toPdf(prepared(report), path));
        QProcess process;
        process.start(pdftotext, {s("-layout"), path, s("-")});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput())
            .normalized(QString::NormalizationForm_KC);
    }
};

TEST_F(ReportWindowsTest, StatementOpenedWithAnAccountShowsItsFigures)
{
    TRAcLedger window;
    window.setTag(0);
    window.setProperty("Account", 2101.0);
    window.show();
    QTest::qWait(20);
    EXPECT_EQ(window.Edit1->text(), s("2101"));
    window.accountLeft();
    EXPECT_EQ(window.Edit5->text(), s("زبون نقدي"));
    EXPECT_EQ(window.Edit3->text().trimmed(), s("500.00"));
    EXPECT_EQ(window.Edit4->text().trimmed(), s("570.00"));
    EXPECT_EQ(window.Edit6->text().trimmed(), s("100.00"));
    EXPECT_EQ(window.Edit7->text().trimmed(), s("30.00"));
    EXPECT_EQ(window.Edit8->text(), s("2"));
    EXPECT_EQ(window.wwDBDateTimePicker1->dateValue(), QDate(2026, 3, 1));
    EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), QDate(2026, 3, 2));
    // A local account offers no foreign choice and shows no rate column.
    EXPECT_FALSE(window.RbForCur->isEnabled());
    EXPECT_EQ(window.wwDBGrid4->columnOfField(s("CurPrice")), -1);

    // The plain statement prints only the statement and the simple statement.
    for (int entry = 0; entry < 8; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(window.printEntryEnabled(entry), entry == 0 || entry == 6);
    }
    bool direct = true;
    std::optional<Platform::Report> report = window.reportOf(0, direct);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->name(), s("AcLedgerTblPrint"));
    const QString text = printedText(*report);
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(s("كشف حساب"))) << text.toStdString();
        EXPECT_TRUE(text.contains(s("زبون نقدي"))) << text.toStdString();
        EXPECT_LT(text.indexOf(s("600.00")), text.indexOf(s("570.00"))) << text.toStdString();
        EXPECT_FALSE(text.contains(s("999"))) << text.toStdString();
    }

    // The ledger enables the ledger layouts; F10's choice prints the full one.
    window.RbLedger->click();
    EXPECT_TRUE(window.printEntryEnabled(2));
    EXPECT_FALSE(window.printEntryEnabled(4));
    report = window.reportOf(2, direct);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->name(), s("AcledPrint"));
    EXPECT_GT(prepared(*report).pageCount(), 0);
    window.close();
}

// A line opens its document's window with Tag 3 from a statement of Tag 0 only.
TEST_F(ReportWindowsTest, LineOpensItsDocumentWindow)
{
    entry(QDate(2026, 3, 4), {{2101, 1, 5}, {4101, 2, 5}}, false, 0, 1, 0, 111);
    QStringList opened;
    Admin::MenuWindow recorder;
    recorder.instance = [&opened](QWidget *, bool) -> QWidget * {
        opened << s("TAcKaedF");
        return nullptr;
    };
    Admin::MenuWindows::add(s("TAcKaedF"), recorder);
    for (int tag : {5, 0}) {
        SCOPED_TRACE(tag);
        TRAcLedger window;
        window.setTag(tag);
        window.setProperty("Account", 2101.0);
        window.show();
        window.accountLeft();
        window.statement().lines().last();
        window.openLineDocument();
        EXPECT_EQ(opened.size(), tag == 0 ? 1 : 0);
        if (tag == 0) {
            EXPECT_EQ(dm->DocType, 111);
            EXPECT_DOUBLE_EQ(dm->CardNum, 2101);
        }
    }
    Admin::MenuWindows::remove(s("TAcKaedF"));
}

// Typed by the keyboard alone: the account and Enter build the statement and take the keyboard
// to the period's "الكل", Enter from there into its lines without opening anything; Enter on a
// line opens that line's document, and once Esc has closed it the keyboard is on that line
// again: the next Enter opens it again and never closes the statement.
TEST_F(ReportWindowsTest, EnterOnALineOpensItsDocumentAndComingIntoTheLinesDoesNot)
{
    // An account whose every line opens a document, shown in a window Esc closes.
    account(2102, 0.0);
    entry(QDate(2026, 3, 4), {{2102, 1, 5}, {4101, 2, 5}}, false, 0, 1, 0, 111);
    dm->facmast.requery();
    int opened = 0;
    Admin::MenuWindow recorder;
    recorder.instance = [&opened](QWidget *owner, bool) -> QWidget * {
        ++opened;
        auto *document = new Platform::FormWindow(owner);
        document->setAttribute(Qt::WA_DeleteOnClose);
        new QLineEdit(document);
        return document;
    };
    Admin::MenuWindows::add(s("TAcKaedF"), recorder);
    {
        TRAcLedger window;
        window.setTag(0);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.Edit1->setFocus();
        TestSupport::typeKeys(s("2102\r"));
        EXPECT_FALSE(window.Edit5->text().isEmpty());
        EXPECT_GT(window.wwDBGrid4->model()->rowCount(), 0);
        EXPECT_TRUE(window.RadioButton1->hasFocus()) << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_TRUE(window.wwDBGrid4->hasFocus()) << TestSupport::focusName();
        EXPECT_EQ(opened, 0);
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(time);
            int closed = 0;
            QPointer<QTimer> leave = TestSupport::escapeModal<Platform::FormWindow>(&closed);
            TestSupport::pressKey(Qt::Key_Return);
            delete leave;
            EXPECT_EQ(opened, time);
            EXPECT_EQ(closed, 1);
            ASSERT_TRUE(window.isVisible());
            EXPECT_TRUE(window.wwDBGrid4->hasFocus()) << TestSupport::focusName();
        }
    }
    Admin::MenuWindows::remove(s("TAcKaedF"));
}

// F10 prints the statement straight to the default printer and says in one message what went
// to which printer; without a printer it says there is none.
TEST_F(ReportWindowsTest, F10PrintsTheStatementAndSaysWhere)
{
    TFrmPreview preview;
    FrmPreview = &preview;
    {
        TRAcLedger window;
        ASSERT_TRUE(showStatement(window));
        TestSupport::typeKeys(s("\r"));
        ASSERT_EQ(window.Edit8->text(), s("2"));
        m_messages.clear();
        TestSupport::pressKey(Qt::Key_F10);
        const QString printer = Platform::ReportPrinter::defaultPrinterName();
        if (printer.isEmpty()) {
            EXPECT_EQ(m_messages.lastText(), TFrmPreview::noPrinterMessage());
        } else {
            ASSERT_NE(preview.preparedReport(), nullptr);
            EXPECT_EQ(m_messages.lastText(),
                      TFrmPreview::printedMessage(s("كشف حساب"),
                                                  preview.preparedReport()->pageCount(), printer));
        }
        EXPECT_EQ(m_messages.shown().size(), 1);
    }
    FrmPreview = nullptr;
}

// Every choice of the statement is in the keyboard's way: from its lines Tab reaches the
// account, its range button, the period, currency and report-type choices (each group entered
// on its chosen item) and the buttons, and Shift+Tab walks back; Enter moves on from each; a
// report type turned by the arrows builds that report and the keyboard stays on the choice.
TEST_F(ReportWindowsTest, TheStatementsChoicesAreInTheKeyboardsWay)
{
    TRAcLedger window;
    ASSERT_TRUE(showStatement(window));
    TestSupport::typeKeys(s("\r\r"));
    ASSERT_EQ(window.Edit8->text(), s("2"));
    ASSERT_TRUE(window.wwDBGrid4->hasFocus()) << TestSupport::focusName();
    EXPECT_EQ(TestSupport::missedByTab(window), "");
    EXPECT_EQ(TestSupport::controlsKeepingKey(window, Qt::Key_Return), "");

    window.RbKashef->setFocus();
    TestSupport::pressKey(Qt::Key_Down);
    EXPECT_TRUE(window.RbLedger->isChecked());
    EXPECT_TRUE(window.wwDBGrid2->isVisible());
    EXPECT_TRUE(window.RbLedger->hasFocus()) << TestSupport::focusName();
}

// A long statement shows its first screen, count and sums before its other lines are written;
// they are written while the window takes events (none while it is hidden), and Ctrl+End,
// printing and export at once first wait for every line and give what a whole build gives.
TEST_F(ReportWindowsTest, LongStatementShowsItsFirstScreenFirst)
{
    {
        Platform::TransactionGuard transaction(db());
        for (int i = 0; i < 3000; ++i)
            entry(QDate(2026, 1, 1).addDays(i % 50), {{2101, i % 4 == 0 ? 2 : 1, double(i % 89) + 0.5}});
        transaction.commit();
    }
    const int lines = 3002;
    const double final = db().scalar(s("SELECT 500 + total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 "
                                       "ELSE -Tr_Amnt1 END) FROM AcTran WHERE Tr_Num = 2101 "
                                       "AND Tr_Deleted = 0")).toDouble();
    TRAcLedger window;
    window.setProperty("Account", 2101.0);
    window.show();
    window.accountLeft();
    Reports::AccountStatement &statement = window.statement();
    // Each build gives the grid its model anew.
    const auto shownRows = [&window] { return window.wwDBGrid4->model()->rowCount(); };
    ASSERT_TRUE(statement.filling());
    EXPECT_LT(shownRows(), lines);
    EXPECT_EQ(window.Edit8->text(), QString::number(lines));

    window.wwDBGrid4->setFocus();
    QTest::keyClick(window.wwDBGrid4, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(statement.filling());
    EXPECT_EQ(shownRows(), lines);
    EXPECT_EQ(window.wwDBGrid4->currentIndex().row(), lines - 1);
    EXPECT_EQ(statement.lines().recNo(), lines);
    EXPECT_NEAR(statement.lines().field(s("Balance")).asFloat(), final, 0.005);

    // Built again: hidden, the window writes nothing; shown, it writes the rest meanwhile.
    window.RbLocCur->click();
    ASSERT_TRUE(statement.filling());
    window.hide();
    const int shown = shownRows();
    QTest::qWait(100);
    EXPECT_EQ(shownRows(), shown);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(!statement.filling(), 20000);
    EXPECT_EQ(shownRows(), lines);
    bool direct = false;
    std::optional<Platform::Report> report = window.reportOf(0, direct);
    ASSERT_TRUE(report.has_value());
    const int pages = prepared(*report).pageCount();
    EXPECT_GT(pages, 1);

    // Printed and exported at once after a new build: every line first.
    window.RbLocCur->click();
    ASSERT_TRUE(statement.filling());
    report = window.reportOf(0, direct);
    EXPECT_FALSE(statement.filling());
    EXPECT_EQ(statement.lines().recordCount(), lines);
    EXPECT_EQ(prepared(*report).pageCount(), pages);
    window.RbLocCur->click();
    ASSERT_TRUE(statement.filling());
    int exported = 0;
    TestSupport::whenModal<TExportF>([&](TExportF &dialog) {
        exported = dm->ADOQuery1.recordCount();
        dialog.close();
    });
    window.BExportClick();
    EXPECT_EQ(exported, lines);
    window.close();
}

// Every column of the statement shows whole (its title and its figures of millions) when the
// window is made as small as it goes, also with the account names of a group and the rate of a
// foreign currency beside the others, and the window still fits the screen.
TEST_F(ReportWindowsTest, TheStatementShowsEveryColumnWhole)
{
    entry(QDate(2026, 3, 4), {{2101, 1, 1234567.5}, {4101, 2, 1234567.5}});
    TRAcLedger window;
    window.setTag(0);
    window.setProperty("Account", 2101.0);
    TestSupport::showWindow(window);
    window.accountLeft();
    QApplication::processEvents();
    Platform::DataGrid &grid = *window.wwDBGrid4;
    ASSERT_GT(grid.model()->rowCount(), 2);
    TestSupport::expectWindowFits(window, &grid);
    TestSupport::expectColumnsWhole(window, {&grid});

    grid.setColumns({s("Debit"), s("Credit"), s("Balance"), s("MS_DESC"), s("Dl_note1"),
                     s("Dl_Rcrd"), s("Dl_Bill"), s("DayName"), s("Dl_Date"), s("CurPrice"),
                     s("Dl_SerNo"), s("Dl_BlSerNo"), s("Dl_BType")});
    QApplication::processEvents();
    ASSERT_EQ(grid.model()->columnCount(), 13);
    TestSupport::expectWindowFits(window, &grid);
    TestSupport::expectColumnsWhole(window, {&grid});
    TestSupport::screenshot(window, "statement-columns.png");
}

// A line's description of fifty letters (a salary line names its employee) shows whole in the
// statement, and the window still fits the screen.
TEST_F(ReportWindowsTest, TheStatementShowsALongDescriptionWhole)
{
    entry(QDate(2026, 3, 4),
          {{2101, 1, 700, 0, "راتب شهر آذار للموظف عبد الرحمن محمد عبد الله الشريف"},
           {4101, 2, 700}});
    TRAcLedger window;
    window.setTag(0);
    window.setProperty("Account", 2101.0);
    TestSupport::showWindow(window);
    window.accountLeft();
    QApplication::processEvents();
    Platform::DataGrid &grid = *window.wwDBGrid4;
    ASSERT_GT(grid.model()->rowCount(), 2);
    TestSupport::expectWindowFits(window, &grid);
    TestSupport::expectColumnsWhole(window, {&grid});
}

// The account search opened by Enter on the statement's empty account box, driven by keys as a
// person types: Enter in the list picks the row the arrows reached into the box, which keeps
// the keyboard; Esc leaves without a pick, the keyboard back in the empty box, where an account
// can be typed and taken.
TEST_F(ReportWindowsTest, TheAccountSearchPicksIntoTheStatementsBoxByKeys)
{
    account(2102, 0.0);
    db().execute(s("UPDATE Facmast SET MS_DESC = 'زبون آجل' WHERE MS_NUM = 2102"));
    dm->facmast.requery();
    Core::SearchWindows::setAccountSearch(
        [] { Taccsearch::pick(0, QApplication::activeWindow()); });
    dm->AcSearchMode = 2;   // part of the name, listed by name
    // A company searching by classification, after a window that preset one: the statement's
    // search still lists every classification.
    dm->UseAcClassif = true;
    dm->AcSearchClassif = 5;
    TRAcLedger window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    window.Edit1->setFocus();
    int listed = 0;
    TestSupport::whenModal<Taccsearch>([&listed](Taccsearch &search) {
        ASSERT_TRUE(TestSupport::waitForKeyboardIn(search.Edit1));
        TestSupport::typeKeys(s("زبون"));
        listed = search.QAcSearch.recordCount();
        TestSupport::pressKey(Qt::Key_Down);   // from the search box into the list
        TestSupport::pressKey(Qt::Key_Down);   // the second customer by name: 2101
        TestSupport::pressKey(Qt::Key_Return);
        if (search.isVisible()) {
            ADD_FAILURE() << "Enter in the list picked nothing; the keyboard is in "
                          << TestSupport::focusName();
            search.reject();
        }
    });
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(Platform::SingleInstance<Taccsearch>::instance(), nullptr);
    EXPECT_EQ(window.Edit1->text(), s("2101"));
    EXPECT_TRUE(window.Edit1->hasFocus()) << TestSupport::focusName();

    window.Edit1->clear();
    int left = 0;
    QPointer<QTimer> leave = TestSupport::escapeModal<Taccsearch>(&left);
    TestSupport::pressKey(Qt::Key_Return);
    delete leave;
    EXPECT_EQ(left, 1);
    EXPECT_EQ(Platform::SingleInstance<Taccsearch>::instance(), nullptr);
    EXPECT_FALSE(dm->SearchPicked);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.Edit1->text(), QString());
    EXPECT_TRUE(window.Edit1->hasFocus()) << TestSupport::focusName();
    TestSupport::typeKeys(s("2102\r"));
    EXPECT_EQ(window.Edit5->text(), s("زبون آجل"));
    EXPECT_TRUE(window.RadioButton1->hasFocus()) << TestSupport::focusName();
    Core::SearchWindows::setAccountSearch({});
}

TEST_F(ReportWindowsTest, UnknownAccountIsRefused)
{
    TRAcLedger window;
    window.show();
    window.Edit1->setText(s("777"));
    window.accountLeft();
    EXPECT_EQ(window.Edit1->text(), QString());
    EXPECT_EQ(m_messages.lastText(), s("رقم الحساب غير مسجل نقر مزدوج للبحث"));
}

TEST_F(ReportWindowsTest, TrialBalanceRunsPrintsAndRefuses)
{
    TAcFinBalF window;
    window.setTag(1);
    window.show();
    QTest::qWait(20);
    window.RbUpTo->setChecked(true);
    window.DtUpTo->setDateValue(QDate(2026, 12, 31));
    window.BOkClick();
    EXPECT_EQ(window.report().rows().recordCount(), 2);
    EXPECT_EQ(window.EdCount->text(), s("2"));
    EXPECT_EQ(window.EdDebit->text(), s("130.00"));
    EXPECT_EQ(window.EdCredit->text(), s("130.00"));
    EXPECT_EQ(window.EdFinalDebit->text(), s("570.00"));

    const char *const layouts[] = {"AcFinBalPrint", "AcFinBalPrint1", "AcFinBalPrint2",
                                   "AcFinBalPrint3", "AcFinBalPrint4", ""};
    // A grand total each layout prints.
    const char *const totals[] = {"130.00", "130.00", "570.00", "570.00", "500.00"};
    for (int entry = 0; entry < 6; ++entry) {
        SCOPED_TRACE(entry);
        window.CbColumns->setCurrentIndex(entry);
        window.applyColumnSet();
        EXPECT_EQ(window.layoutName(), s(layouts[entry]));
        if (entry == 5)
            continue;
        std::optional<Platform::Report> report = window.makeReport();
        ASSERT_TRUE(report.has_value());
        TestSupport::expectEveryTextFits(prepared(*report).page(0));
        const QString text = printedText(*report);
        if (!text.isEmpty()) {
            EXPECT_TRUE(text.contains(s(totals[entry]))) << text.toStdString();
        }
    }

    // A foreign currency without a rate is refused and leaves the list.
    window.RbForeign->setChecked(true);
    window.CbCurrency->addItem(s("دولار"), 2);
    window.CbCurrency->setCurrentIndex(window.CbCurrency->count() - 1);
    window.EdRate->clear();
    m_messages.clear();
    window.BOkClick();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(window.report().rows().recordCount(), 2);
}

// Every column of the trial balance, and of the balances with the credits' columns, shows whole
// (its title and its balances of millions, the credit balances too) when the window is made as
// small as it goes, and the window still fits the screen.
// The trial balance by the keyboard: Enter moves from box to box without running the report
// until it reaches "موافق", which it presses; a known group account left by Enter goes straight
// on to "موافق"; Tab reaches every box, list and choice, and Shift+Tab walks back.
TEST_F(ReportWindowsTest, TheTrialBalanceRunsOnlyFromItsButton)
{
    TAcFinBalF window;
    window.setTag(1);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(TestSupport::missedByTab(window), "");
    window.RbGroupAll->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, window.BOk, 20))
        << TestSupport::focusName();
    EXPECT_TRUE(window.EdCount->text().isEmpty());
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_FALSE(window.EdCount->text().isEmpty());

    window.RbGroupOne->click();
    ASSERT_TRUE(window.EdGroup->hasFocus()) << TestSupport::focusName();
    window.EdCount->clear();
    TestSupport::typeKeys(s("2101\r"));
    EXPECT_EQ(window.EdGroupName->text(), s("زبون نقدي"));
    EXPECT_TRUE(window.BOk->hasFocus()) << TestSupport::focusName();
    EXPECT_TRUE(window.EdCount->text().isEmpty());
}

// Enter from the period reaches "موافق" at once, whichever period is chosen: the currency, the
// range and the lists of choices come after the button, where Tab reaches them.
TEST_F(ReportWindowsTest, EnterFromThePeriodReachesOkAtOnce)
{
    TAcFinBalF window;
    window.setTag(1);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        const char *name;
        QRadioButton *period;
        QWidget *typed;    // the date box the period hands the keyboard to, if any
    } cases[] = {
        {"final balances", window.RbStored, nullptr},
        {"up to a date", window.RbUpTo, window.DtUpTo},
        {"a period", window.RbPeriod, window.DtFrom},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.period->setFocus(Qt::TabFocusReason);
        c.period->click();
        QApplication::processEvents();
        const int presses = c.typed == window.DtFrom ? 2 : 1;   // from the date to the date
        if (c.typed)
            EXPECT_TRUE(TestSupport::focusIsIn(c.typed)) << TestSupport::focusName();
        for (int press = 0; press < presses; ++press)
            TestSupport::pressKey(Qt::Key_Return);
        EXPECT_TRUE(window.BOk->hasFocus()) << TestSupport::focusName();
    }
    // From the first control, through the period.
    window.RbStored->click();
    window.RbGroupAll->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, window.BOk, 2))
        << TestSupport::focusName();
    EXPECT_TRUE(window.EdCount->text().isEmpty());
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(window.EdCount->text(), s("2"));
}

// A group's number left empty opens the account search, in the balances and in the credits'
// report: the account picked there is the group, its name shown and the keyboard on "موافق";
// nothing picked leaves the box empty, as every account.
TEST_F(ReportWindowsTest, AnEmptyGroupNumberOpensTheAccountSearch)
{
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        for (const bool picked : {true, false}) {
            SCOPED_TRACE(picked ? "picked" : "left");
            int searches = 0;
            Core::SearchWindows::setAccountSearch([&searches, picked] {
                ++searches;
                DataModule1->SearchPicked = picked && DataModule1->facmast.locate(s("MS_NUM"), 2101);
            });
            TAcFinBalF window;
            window.setTag(kind);
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            window.RbGroupOne->click();
            ASSERT_TRUE(window.EdGroup->hasFocus()) << TestSupport::focusName();
            TestSupport::pressKey(Qt::Key_Return);
            EXPECT_EQ(searches, 1);
            EXPECT_EQ(window.EdGroup->text(), picked ? s("2101") : QString());
            EXPECT_EQ(window.EdGroupName->text(), picked ? s("زبون نقدي") : QString());
            if (picked)
                EXPECT_TRUE(window.BOk->hasFocus()) << TestSupport::focusName();
            EXPECT_TRUE(m_messages.shown().isEmpty());
            window.close();
        }
    }
    Core::SearchWindows::setAccountSearch({});
}

TEST_F(ReportWindowsTest, TheBalancesShowEveryColumnWhole)
{
    entry(QDate(2026, 3, 4), {{2101, 1, 1234567.5}, {4101, 2, 1234567.5}});
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        // The trial balance shows a 50-letter name whole beside its figures.
        db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM = 2101"),
                     {{s("n"), kind == 1 ? s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات")
                                         : s("زبون نقدي")}});
        TAcFinBalF window;
        window.setTag(kind);
        TestSupport::showWindow(window);
        window.RbUpTo->setChecked(true);
        window.DtUpTo->setDateValue(QDate(2026, 12, 31));
        window.BOkClick();
        QApplication::processEvents();
        ASSERT_GT(window.report().rows().recordCount(), 0);
        EXPECT_TRUE(window.wwDBGrid1->isColumnVisible(s("CrdBal")));
        EXPECT_EQ(window.wwDBGrid1->isColumnVisible(s("FarikAm")), kind == 2);
        TestSupport::expectWindowFits(window, window.wwDBGrid1);
        TestSupport::expectColumnsWhole(window, {window.wwDBGrid1});
        TestSupport::screenshot(window, kind == 1 ? "trial-balance-columns.png"
                                                  : "balances-credits-columns.png");
        window.close();
    }
}

// An account's name of the fifty letters its column holds shows whole wherever the reports list
// accounts by name, at the window's least size and on the whole screen: the opening balances,
// the trial balance, the statement's header, the group's totals and the journal report.
TEST_F(ReportWindowsTest, TheReportsShowAFiftyLetterNameWhole)
{
    const QString name = TestSupport::fiftyLetterName();
    db().execute(s("UPDATE Facmast SET MS_DESC = :n, MS_FLW = 21 WHERE MS_NUM = 2101"),
                 {{s("n"), name}});
    account(21, std::nullopt);
    dm->facmast.requery();
    const struct
    {
        const char *name;
        std::function<QWidget *()> open;
        std::function<const QTableView *(QWidget &)> grid;
        std::function<const QLineEdit *(QWidget &)> box = [](QWidget &) { return nullptr; };
    } cases[] = {
        {"opening balances",
         [] {
             auto *window = new TAcBegBalF;
             TestSupport::showWindow(*window);
             window->BOkClick();
             return window;
         },
         [](QWidget &window) { return static_cast<TAcBegBalF &>(window).wwDBGrid1; }},
        {"trial balance",
         [] {
             auto *window = new TAcFinBalF;
             window->setTag(1);
             TestSupport::showWindow(*window);
             window->BOkClick();
             return window;
         },
         [](QWidget &window) { return static_cast<TAcFinBalF &>(window).wwDBGrid1; }},
        {"statement's header",
         [] {
             auto *window = new TRAcLedger;
             window->setTag(0);
             window->setProperty("Account", 2101.0);
             TestSupport::showWindow(*window);
             window->accountLeft();
             return window;
         },
         [](QWidget &) { return nullptr; },
         [](QWidget &window) { return static_cast<TRAcLedger &>(window).Edit5; }},
        {"group's totals",
         [] {
             auto *window = new TRAcLedger;
             window->setTag(4);
             TestSupport::showWindow(*window);
             window->Edit1->setText(s("21"));
             window->BldTempLed();
             return window;
         },
         [](QWidget &window) { return static_cast<TRAcLedger &>(window).wwDBGrid5; }},
        {"journal report",
         [] {
             auto *window = new TRAcDaly;
             window->setTag(0);
             TestSupport::showWindow(*window);
             window->RbDateAll->click();
             window->Button1->click();
             return window;
         },
         [](QWidget &window) { return static_cast<TRAcDaly &>(window).DBGrid2; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.open());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QApplication::processEvents();
        const QTableView *grid = c.grid(*window);
        TestSupport::expectNameWhole(*window, grid, name, c.box(*window));
        TestSupport::expectWindowFits(*window, grid);
        TestSupport::screenshot(*window, (std::string("long-name-") + c.name + ".png").c_str());
        window->close();
    }
}

// The printed trial balance reads like its grid: every figure the grid shows is printed in the
// same text (a decimal point, thousands grouped) and drawn in the grid's faces, as are the dates
// of the period boxes; the print date reads day first.
TEST_F(ReportWindowsTest, ThePrintedTrialBalanceReadsLikeItsGrid)
{
    entry(QDate(2026, 3, 4), {{2101, 1, 12345.5}, {4101, 2, 12345.5}});
    TAcFinBalF window;
    window.setTag(1);
    window.show();
    QTest::qWait(20);
    window.RbPeriod->setChecked(true);
    window.DtFrom->setDateValue(QDate(2026, 1, 1));
    window.DtTo->setDateValue(QDate(2026, 12, 31));
    window.BOkClick();
    std::vector<TestSupport::ShownText> shown;
    const QAbstractItemModel *grid = window.wwDBGrid1->model();
    for (int row = 0; row < grid->rowCount(); ++row)
        for (const char *field : {"BDbBal", "BCrBal", "DbtTot", "CrdTot", "DbtBal", "CrdBal"}) {
            const int column = window.wwDBGrid1->columnOfField(s(field));
            const QString figure = grid->index(row, column).data().toString();
            if (!figure.isEmpty())
                shown.push_back({figure, window.wwDBGrid1->viewport()});
        }
    ASSERT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const TestSupport::ShownText &t) {
        return t.text == s("12,915.50");
    }));
    for (Platform::DataDatePicker *box : {window.DtFrom, window.DtTo})
        shown.push_back({box->text(), box, true});
    EXPECT_EQ(window.DtFrom->text(), s("01/01/2026"));

    window.setWindowTitle(s("ميزان المراجعة"));
    std::optional<Platform::Report> report = window.makeReport();
    ASSERT_TRUE(report.has_value());
    const Platform::ReportPage page = prepared(*report).page(0);
    TestSupport::expectPrintedAsShown(page, shown);
    TestSupport::expectEveryTextFits(page);
    QStringList printed;
    for (const Platform::ReportItem &item : page.items)
        printed << item.plainText();
    EXPECT_TRUE(printed.contains(s("من 01/01/2026 إلى 31/12/2026")))
        << printed.join(s(" | ")).toStdString();
    const QString today = Platform::Clock::today().toString(s("dd/MM/yyyy"));
    EXPECT_TRUE(std::any_of(printed.cbegin(), printed.cend(),
                            [&today](const QString &text) { return text.startsWith(today); }))
        << printed.join(s(" | ")).toStdString();
}

// An account of a 50-letter name prints whole in the trial balance of every column set: the
// name takes the lines it needs, its row growing with it.
TEST_F(ReportWindowsTest, ThePrintedTrialBalanceShowsALongNameWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM = 2101"), {{s("n"), name}});
    TAcFinBalF window;
    window.setTag(1);
    window.show();
    window.RbUpTo->setChecked(true);
    window.DtUpTo->setDateValue(QDate(2026, 12, 31));
    window.BOkClick();
    window.setWindowTitle(s("ميزان المراجعة"));
    for (int entry = 0; entry < 5; ++entry) {
        SCOPED_TRACE(entry);
        window.CbColumns->setCurrentIndex(entry);
        Q_EMIT window.CbColumns->activated(entry);
        std::optional<Platform::Report> report = window.makeReport();
        ASSERT_TRUE(report.has_value());
        const Platform::ReportPage page = prepared(*report).page(0);
        TestSupport::expectEveryTextWhole(page);
        QStringList printed;
        for (const Platform::ReportItem &item : page.items)
            printed << item.plainText();
        EXPECT_TRUE(printed.contains(name)) << printed.join(s(" | ")).toStdString();
    }
}

TEST_F(ReportWindowsTest, OpeningBalancesAndTheMenuRows)
{
    TAcBegBalF window;
    window.show();
    window.BOkClick();
    EXPECT_EQ(window.EdDebit->text(), s("500.00"));
    EXPECT_EQ(window.EdCount->text(), s("2"));
    for (const char *name : {"TAcFinBalF", "TAcBegBalF", "TRAcLedger"})
        EXPECT_TRUE(Admin::MenuWindows::contains(s(name))) << name;
}

// The balances windows have no printing straight to the printer: F10, the caption of their
// print button, previews as the button does.
TEST_F(ReportWindowsTest, TheBalancesPreviewOnF10)
{
    TFrmPreview preview;
    FrmPreview = &preview;
    TAcFinBalF trialBalance;
    trialBalance.setTag(1);
    TAcBegBalF openingBalances;
    const struct
    {
        const char *window;
        Platform::FormWindow *shown;
        std::function<void()> run;
    } cases[] = {
        {"trial balance", &trialBalance, [&] { trialBalance.BOkClick(); }},
        {"opening balances", &openingBalances, [&] { openingBalances.BOkClick(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        c.shown->show();
        QApplication::setActiveWindow(c.shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.shown));
        c.run();
        m_messages.clear();
        bool previewed = false;
        QPointer<QTimer> watch = TestSupport::whenModal<TFrmPreview>([&](TFrmPreview &shown) {
            previewed = shown.preparedReport() && shown.preparedReport()->pageCount() >= 1;
            shown.reject();
        });
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_F10);
        delete watch;
        EXPECT_TRUE(previewed);
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        c.shown->close();
    }
    FrmPreview = nullptr;
}

// The exports of the trial balance and of the statement, read back by a spreadsheet program.
TEST_F(ReportWindowsTest, ExportsReadBackBySpreadsheet)
{
    if (TestSupport::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir folder;
    auto exported = [&](const char *name) {
        EXPECT_TRUE(ExportF && ExportF->ExportDataSet);
        if (!ExportF || !ExportF->ExportDataSet)
            return QString();
        EXPECT_TRUE(Core::exportDataSetToExcel(*ExportF->ExportDataSet, folder.path(), s(name)));
        EXPECT_TRUE(TestSupport::convertWithOffice(folder.filePath(s(name) + s(".xlsx")),
                                                   s("csv:Text - txt - csv (StarCalc):59,34,76"),
                                                   folder.path()));
        QFile csv(folder.filePath(s(name) + s(".csv")));
        return csv.open(QIODevice::ReadOnly) ? QString::fromUtf8(csv.readAll()) : QString();
    };
    {
        TAcFinBalF window;
        window.setTag(1);
        window.show();
        window.RbUpTo->setChecked(true);
        window.DtUpTo->setDateValue(QDate(2026, 12, 31));
        window.BOkClick();
        QString text;
        TestSupport::whenModal<TExportF>([&](TExportF &dialog) {
            text = exported("balances");
            dialog.close();
        });
        window.BExportClick();
        // The grid's columns under its titles, the opening pair and «يتبع ح» with them, and its
        // totals row last.
        EXPECT_TRUE(text.startsWith(s("رقم الحساب;اسم الحساب;يتبع ح;ر.إفتتاحي مدين;"
                                      "ر.إفتتاحي دائن;مجموع مدين;مجموع دائن;رصيد نهائي مدين;"
                                      "رصيد نهائي دائن\n")))
            << text.toStdString();
        const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
        const QStringList row = lines.filter(s("2101;زبون نقدي;"));
        ASSERT_EQ(row.size(), 1) << text.toStdString();
        EXPECT_TRUE(row.first().endsWith(s(";100;30;570;"))) << text.toStdString();
        EXPECT_TRUE(lines.last().startsWith(s(";المجموع;"))) << text.toStdString();
    }
    {
        TRAcLedger window;
        window.setProperty("Account", 2101.0);
        window.show();
        window.accountLeft();
        QString text;
        TestSupport::whenModal<TExportF>([&](TExportF &dialog) {
            text = exported("statement");
            dialog.close();
        });
        window.BExportClick();
        EXPECT_TRUE(text.startsWith(s("مدين;دائن;الرصيد;البيان"))) << text.toStdString();
        EXPECT_TRUE(text.contains(s(";30;570;"))) << text.toStdString();
    }
}

// The trial balance exports what its window shows: the grid's columns under their titles in
// its order (the opening pair and «يتبع ح» beside the totals, no credit-limit columns in a plain
// trial balance), its rows in its order, and a last row "المجموع" holding the totals box's
// figures; another column set exports its own columns, and without the totals box no totals.
TEST_F(ReportWindowsTest, TheTrialBalanceExportsWhatItShows)
{
    TAcFinBalF window;
    window.setTag(1);
    TestSupport::showWindow(window);
    window.RbUpTo->setChecked(true);
    window.DtUpTo->setDateValue(QDate(2026, 12, 31));
    window.BOkClick();
    for (const int entry : {0, 3, 5}) {
        SCOPED_TRACE(entry);
        window.CbColumns->setCurrentIndex(entry);
        Q_EMIT window.CbColumns->activated(entry);
        QApplication::processEvents();
        Platform::DataGrid &grid = *window.wwDBGrid1;
        QStringList titles;
        QStringList shownFields;
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            if (!grid.isColumnHidden(column)) {
                titles << grid.model()->headerData(column, Qt::Horizontal).toString();
                shownFields << grid.fieldOfColumn(column);
            }
        QStringList exportedTitles;
        QStringList firstRow;
        QStringList lastRow;
        int rows = 0;
        TestSupport::whenModal<TExportF>([&](TExportF &dialog) {
            Platform::Dataset &exported = *ExportF->ExportDataSet;
            for (int field = 0; field < exported.fieldCount(); ++field)
                exportedTitles << exported.fieldAt(field).name();
            rows = exported.recordCount();
            exported.first();
            for (int field = 0; field < exported.fieldCount(); ++field)
                firstRow << exported.fieldAt(field).asString();
            exported.last();
            for (int field = 0; field < exported.fieldCount(); ++field)
                lastRow << exported.fieldAt(field).asString();
            dialog.close();
        });
        window.BExportClick();
        EXPECT_EQ(exportedTitles, titles);
        EXPECT_FALSE(exportedTitles.contains(s("إعتماد ع.م")));
        const bool totals = window.GbTotals->isVisible();
        EXPECT_EQ(totals, entry != 5);
        EXPECT_EQ(rows, grid.model()->rowCount() + (totals ? 1 : 0));
        ASSERT_EQ(firstRow.size(), titles.size());
        for (int column = 0; column < titles.size(); ++column)
            if (shownFields.at(column) == s("MS_NUM") || shownFields.at(column) == s("MS_DESC"))
                EXPECT_EQ(firstRow.at(column),
                          grid.model()->index(0, grid.columnOfField(shownFields.at(column)))
                              .data().toString());
        if (!totals)
            continue;
        ASSERT_EQ(lastRow.size(), titles.size());
        EXPECT_EQ(lastRow.at(shownFields.indexOf(s("MS_DESC"))), s("المجموع"));
        const std::pair<const char *, QLineEdit *> sums[] = {
            {"BDbBal", window.EdOpeningDebit}, {"BCrBal", window.EdOpeningCredit},
            {"DbtTot", window.EdDebit},        {"CrdTot", window.EdCredit},
            {"DbtBal", window.EdFinalDebit},   {"CrdBal", window.EdFinalCredit}};
        for (const auto &[field, box] : sums) {
            const qsizetype column = shownFields.indexOf(s(field));
            if (column < 0)
                continue;
            SCOPED_TRACE(field);
            EXPECT_DOUBLE_EQ(lastRow.at(column).toDouble(),
                             Platform::typedNumber(box->text()));
        }
    }
    window.close();
}

// The statements of a range of accounts printed at once go through the default printer; with
// the cups-pdf queue as the default, each one is read back from its PDF.
TEST_F(ReportWindowsTest, RangeOfAccountsPrintsEachStatement)
{
    const QString pdftotext = QStandardPaths::findExecutable(s("pdftotext"));
    if (Platform::ReportPrinter::defaultPrinterName() != s("PDF") || pdftotext.isEmpty())
        GTEST_SKIP() << "the default printer is not the cups-pdf queue PDF, or no pdftotext";
    TFrmPreview preview;
    FrmPreview = &preview;
    // An Arabic name marks the printed page (digits next to Arabic may come back reordered).
    const QString stamp = s("مبيعات الفرع الشمالي");
    db().execute(s("UPDATE Facmast SET MS_DESC = :d WHERE MS_NUM = 4101"), {{s("d"), stamp}});
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    {
        TRAcLedger window;
        window.show();
        window.Button3->click();
        window.Edit9->setText(s("2000"));
        window.Edit10->setText(s("5000"));
        window.CheckBox2->setChecked(true);
        window.startRange();
        EXPECT_TRUE(window.GbAccount->isVisible());   // back to one account after the last
    }
    FrmPreview = nullptr;
    // cups-pdf names a job's file by its title, so the last statement (account 4101, named
    // with the stamp) is the one left to read back.
    const QString text = TestSupport::printedText(stamp, before);
    ASSERT_TRUE(text.contains(stamp)) << "no printed statement";
    EXPECT_TRUE(text.contains(s("كشف حساب"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("70.00"))) << text.toStdString();   // 4101: 100 - 30 on credit
}

// In poultry trade (work type 7) the goods statement shows the summed weights in three of the
// size columns and the net quantity, under their weight titles; other trades keep the plain
// titles and show no size columns without sizes.
TEST_F(ReportWindowsTest, PoultryTradeRetitlesTheGoodsColumns)
{
    const struct
    {
        int workType;
        std::vector<std::pair<const char *, const char *>> titles;   // field, title; null: hidden
    } cases[] = {
        {7, {{"OrLenght", "مجموع الفارغ"}, {"OrWidth", "الوزن الكلي"}, {"OrHeight", "وزن الفارغ"},
             {"OrCntr", nullptr}, {"Qnt", "الكمية/الصافي"}}},
        {0, {{"OrLenght", nullptr}, {"OrWidth", nullptr}, {"OrHeight", nullptr},
             {"OrCntr", nullptr}, {"Qnt", "الكمية"}}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.workType);
        dm->WorkType = entry.workType;
        dm->SnfUseSize = false;
        TRAcLedger window;
        window.setProperty("Account", 2101.0);
        window.show();
        window.accountLeft();
        window.RbKashef2->click();
        QAbstractItemModel *model = window.wwDBGrid2->model();
        ASSERT_TRUE(model);
        for (const auto &[field, title] : entry.titles) {
            SCOPED_TRACE(field);
            const int column = window.wwDBGrid2->columnOfField(s(field));
            if (!title) {
                EXPECT_EQ(column, -1);
                continue;
            }
            ASSERT_GE(column, 0);
            EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), s(title));
        }
        window.close();
    }
}

// Pictures of the windows and a printed page for a person to look at: written only when
// DAFATIR_SCREENSHOTS names a folder.
TEST_F(ReportWindowsTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "DAFATIR_SCREENSHOTS not set";
    QDir().mkpath(folder);
    {
        TRAcLedger window;
        window.setProperty("Account", 2101.0);
        window.show();
        window.accountLeft();
        window.resize(1280, 760);
        QTest::qWait(50);
        EXPECT_TRUE(window.grab().save(QDir(folder).filePath(s("31-statement.png"))));
        bool direct = false;
        auto report = window.reportOf(0, direct);
        ASSERT_TRUE(report.has_value());
        EXPECT_TRUE(Platform::ReportExporter::write(prepared(*report),
                                                   QDir(folder).filePath(s("31-statement-page.png")),
                                                   Platform::ReportExporter::Format::Png));
    }
    {
        TAcFinBalF window;
        window.setTag(1);
        window.show();
        window.RbUpTo->setChecked(true);
        window.DtUpTo->setDateValue(QDate(2026, 12, 31));
        window.BOkClick();
        window.resize(1280, 760);
        QTest::qWait(50);
        EXPECT_TRUE(window.grab().save(QDir(folder).filePath(s("31-trial-balance.png"))));
        window.setWindowTitle(s("ميزان المراجعة"));
        std::optional<Platform::Report> report = window.makeReport();
        ASSERT_TRUE(report.has_value());
        EXPECT_TRUE(Platform::ReportExporter::write(prepared(*report),
                                                   QDir(folder).filePath(s("31-trial-balance-page.png")),
                                                   Platform::ReportExporter::Format::Png));
    }
}
