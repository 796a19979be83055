/*
 * Drives the summaries window TInvSumF against a small set of bills, receipts and accounts written
 * to a database before each test. A tag picks which of the fourteen reports the window opens on,
 * so the tests that build a window themselves set the tag before showing it. They then work its
 * boxes directly, call the handlers that follow leaving a box, and read back the grid, the totals,
 * the filter, the printed pages or the export. Windows that open modally are checked from a
 * callback that must close them, or the call that opened them would not return.
 */
#include "summariesfixture.h"

#include "reports/reportwindows.h"
#include "reports/tinvsumf.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/companyopening.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/namewhole.h"
#include "tests/support/printedasshown.h"
#include "tests/support/windowtesting.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The counts and totals expected in the tests come from the rows SetUp writes. A bill, item or
// account added here shifts them, above all the row counts in the menu entry table, so recount
// those when changing the data.
class TInvSumFTest : public SummariesTest
{
protected:
    void SetUp() override
    {
        SummariesTest::SetUp();
        Reports::registerReportWindows();
        account(2100, 0.0);
        account(2101, 2100.0, 100);
        account(3101, 0.0);
        db().execute(s("UPDATE Facmast SET MS_DESC = 'محلات النور', MBirDate = '1980-03-20' "
                       "WHERE MS_NUM = 2101"));
        db().execute(s("UPDATE Facmast SET MS_DESC = 'شركة التوريد' WHERE MS_NUM = 3101"));
        item(1, "سكر أبيض", 0);
        item(2, "أرز بسمتي", 0);
        db().execute(s("INSERT INTO Projects (Num, Name) VALUES (7, 'برج الشمال')"));
        // The purchase bill brings in 40 of item 1 at 2.5 and 10 of item 2 at 12, which is 100 +
        // 120 = 220. It is dated 1 March so that a period starting on 2 March leaves it out.
        document({3, QDate(2026, 3, 1), 3101, {{1, 40, 2.5}, {2, 10, 12}}, false, 220, 7});
        // The sales bill sends out 12 of item 1 at 3.25 and 15 of item 2 at 14, which is 39 + 210
        // = 249. It belongs to project 7, as the purchase does.
        document({1, QDate(2026, 3, 5), 2101, {{1, 12, 3.25, 2}, {2, 15, 14}}, false, 249, 7, 0,
                  0, QDate(2026, 4, 5)});
        document({1, QDate(2026, 3, 6), 2101, {{1, 500, 1}}, true, 500});   // cancelled
        document({57, QDate(2026, 3, 8), 2101, {}, false, 120});
        // The 120 of the receipt is also posted as a balanced entry, 2101 on side 2 against 1101
        // on side 1. The sales and payments test expects this 120 as the payments total.
        entry(QDate(2026, 3, 8), {{2101, 2, 120}, {1101, 1, 120}});
        db().execute(s("INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt, WardQnt, SadrQnt, "
                       "LBalQnt) VALUES (1, '2026-09-01', 0, 40, 12, 28)"));
        // The bill is added first because its returned serial number is the key that the
        // FbExAcNext row below refers to.
        const qint64 fuel = document({1, QDate(2026, 3, 9), 9999, {}, false, 0, 0, 0, 0,
                                      QVariant(), 0, 0, 1});
        db().execute(s("INSERT INTO FbExAcNext (Be_BlSerNo, Be_Next, Be_Amnt1, Be_Amnt2, InVNum) "
                       "VALUES (:b, 2101, 31.5, 15.75, 2)"),
                     {{s("b"), fuel}});
        // Opened after the updates above so that it reads the new names. A test that changes
        // Facmast later has to requery it, as the fifty-letter name test does.
        dm->facmast.open();
    }

    // `report` prepared with the company's header and footer options.
    Platform::PreparedReport prepared(Platform::Report &report)
    {
        // A test may prepare a report more than once, so the options are opened on the first call
        // and reused after that.
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        // The options go into the report before it is prepared, since the pages are laid out by
        // prepare().
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        return report.prepare();
    }
};

// Each of the fourteen menu entries opens the window on its report, captioned as the entry.
TEST_F(TInvSumFTest, EveryMenuEntryOpensItsReport)
{
    // Some reports share a page: tags 2 and 9 use page 1, tags 3 and 4 page 2, tags 5 and 6 page
    // 3. The page index alone therefore does not tell which report opened, and the tag and caption
    // are checked as well.
    const struct
    {
        const char *entry;
        int tag;
        int page;
        int rows;   // -1: the report runs nothing at first
    } entries[] = {
        {"N179", 1, 0, 2},  {"N180", 2, 1, 2},  {"N86", 3, 2, 1},   {"N87", 4, 2, 1},
        {"N183", 5, 3, 3},  {"N184", 6, 3, 3},  {"N240", 7, 4, -1}, {"N243", 8, 5, 1},
        {"N247", 9, 1, 2},  {"N265", 10, 6, 1}, {"N507", 11, 7, 2}, {"N508", 12, 8, 2},
        {"N133", 13, 9, 1}, {"N312", 14, 10, 1},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(e.entry));
        ASSERT_NE(entry, nullptr);
        bool seen = false;
        // The callback is set up before the entry is opened, because openMenuEntry blocks while
        // the window is modal. The checks run inside that call, and seen proves afterwards that
        // they ran at all.
        QPointer<QTimer> watch = whenModal<TInvSumF>([&](TInvSumF &window) {
            seen = true;
            EXPECT_EQ(window.tag(), e.tag);
            EXPECT_EQ(window.windowTitle().trimmed(), entry->caption.trimmed());
            EXPECT_EQ(window.PageControl1->currentIndex(), e.page);
            Platform::Dataset *rows = window.currentGrid()->dataset();
            // The report marked -1 may have no dataset yet or a closed one, so its record count is
            // not read.
            if (e.rows < 0)
                EXPECT_TRUE(!rows || !rows->isActive());
            else
                EXPECT_EQ(rows->recordCount(), e.rows);
            EXPECT_LE(window.width(), 1280);
            EXPECT_LE(window.height(), 800);
            // A report without a printed form gives no value here, and its layout name must then
            // be empty too. The two have to agree.
            if (std::optional<Platform::Report> report = window.makeReport()) {
                const Platform::PreparedReport pages = prepared(*report);
                EXPECT_GT(pages.pageCount(), 0);
                // Pictures are written when this variable names a folder. The checks do not depend
                // on them.
                const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
                if (!folder.isEmpty())
                    Platform::ReportExporter::toImages(
                        pages, QDir(folder).filePath(s("invsum-print-%1.png").arg(e.tag)), "PNG");
            } else
                EXPECT_TRUE(window.layoutName().isEmpty());
            // Lets pending layout and paint events run, so the picture shows the finished window.
            QApplication::processEvents();
            screenshot(window, qPrintable(s("invsum-") + QString::number(e.tag) + s(".png")));
            // Ends the modal loop, which lets openMenuEntry return and the test go on to the next
            // entry.
            window.close();
        });
        ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
        EXPECT_TRUE(seen);
        // The QPointer is null if the timer is already gone, and deleting null does nothing. A
        // timer still alive must go now, because its callback refers to locals of this pass of the
        // loop.
        delete watch.data();
    }
}

// In is 40 + 10 = 50 and out is 12 + 15 = 27, with 39 + 210 = 249 as the amount sold. The
// cancelled bill of 500 must show up in none of these.
TEST_F(TInvSumFTest, InOutTotalsShowPrintAndFilter)
{
    TInvSumF window;
    window.setTag(1);
    window.setWindowTitle(s("مجموع وارد وصادر "));
    window.show();
    QTest::qWait(20);
    EXPECT_EQ(window.CboxAcdaly->count(), 3);
    EXPECT_EQ(window.EdInCount->text(), s("2"));
    EXPECT_EQ(window.EdInQnt->text(), s("50.000"));
    EXPECT_EQ(window.EdOutQnt->text(), s("27.000"));
    EXPECT_EQ(window.EdOutTot->text(), s("249.00"));
    EXPECT_EQ(window.ComboBox2->count(), 1);   // no item has a sales account

    std::optional<Platform::Report> report = window.makeReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->name(), s("InvTranSum"));
    const QString text = prepared(*report).text();
    // The amounts' totals print as the window shows them, in the company's two decimals.
    for (const char *expected : {"مجموع صادر ووارد", "سكر أبيض", "فواتير المبيعات والمشتريات",
                                 "100.00", "249.00"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(s("500.00"))) << text.toStdString();   // the cancelled bill
    // One printed page as a picture and as PDF text, shaped Arabic and amounts in order.
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    Platform::PreparedReport pages = prepared(*report);
    if (!folder.isEmpty())
        Platform::ReportExporter::toImages(pages, QDir(folder).filePath(s("invsum-print.png")),
                                           "PNG");
    const QString pdftotext = QStandardPaths::findExecutable(s("pdftotext"));
    // Without pdftotext on the machine this block is skipped and the test still passes, so the PDF
    // text is checked just where the tool is installed.
    if (!pdftotext.isEmpty()) {
        QTemporaryDir temporary;
        const QString path = temporary.filePath(s("page.pdf"));
        ASSERT_TRUE(Platform::ReportExporter::toPdf(pages, path));
        QProcess process;
        process.start(pdftotext, {s("-layout"), path, s("-")});
        process.waitForFinished(30000);
        // Text taken from a PDF may hold Arabic letters in their joined presentation forms.
        // Compatibility normalization turns those back into plain letters, without which the
        // search for the item's name could miss it.
        const QString pdf = QString::fromUtf8(process.readAllStandardOutput())
                                .normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(pdf.contains(s("سكر أبيض"))) << pdf.toStdString();
        EXPECT_LT(pdf.indexOf(s("100.00")), pdf.indexOf(s("249.00"))) << pdf.toStdString();
        // Quantities show three decimals and amounts two, so 249.000 would mean an amount was
        // printed in the format of a quantity.
        EXPECT_FALSE(pdf.contains(s("249.000"))) << pdf.toStdString();
    }

    // An item range and a period.
    window.RadioButton4->click();
    // The range from 2 to 2 keeps a single item, so the count falls from 2 to 1 once itemsLeft()
    // applies it.
    window.Edit1->setText(s("2"));
    window.Edit2->setText(s("2"));
    window.itemsLeft();
    EXPECT_EQ(window.EdInCount->text(), s("1"));
    // The period is chosen first, then the dates are set, and periodLeft() applies them. Dates set
    // before the choice would be at risk, as choosing a period fills in the month so far.
    window.periodPickClick();
    window.wwDBDateTimePicker1->setDateValue(QDate(2026, 3, 2));
    window.wwDBDateTimePicker2->setDateValue(QDate(2026, 3, 31));
    window.periodLeft();
    // The item range still holds together with the period. The purchase of 1 March falls a day
    // before it, so nothing came in, and the 15 sold on 5 March are what is left.
    EXPECT_EQ(window.EdInQnt->text(), s("0.000"));
    EXPECT_EQ(window.EdOutQnt->text(), s("15.000"));
    window.close();
}

// A firm whose currency keeps three decimals (a dinar), opened as the program opens it: the in
// and out totals show their amounts to the third decimal, and the printed report reads them as
// the window shows them, each row's amounts and their sums, never cut to two decimals.
TEST_F(TInvSumFTest, InOutTotalsPrintAsShownInACompanyOfThreeDecimals)
{
    // Must be stored before loadCompanyOptions() below, which carries the currency's decimals into
    // dm->LocalDecimals. The window is created after both.
    db().execute(s("UPDATE CurTypes SET Cur_Frctn = 3 WHERE Cur_Code = 1"));
    // 12 sold at 3.2505: 39.006 of the 249.006 sold.
    db().execute(s("UPDATE Fborder SET Or_prc11 = 3.2505 WHERE Or_qnt = 12"));
    Core::CompanyOpening::loadCompanyOptions(*dm1f, *dm);
    ASSERT_EQ(dm->LocalDecimals, 3);
    TInvSumF window;
    window.setTag(1);
    window.setWindowTitle(s("مجموع وارد وصادر "));
    window.show();
    QTest::qWait(20);
    Platform::DataGrid *grid = window.currentGrid();
    ASSERT_NE(grid, nullptr);
    // Keeps each text with the widget that shows it, for the comparison with the printed page at
    // the end.
    std::vector<TestSupport::ShownText> shown;
    for (const char *field : {"WTot", "STot"}) {
        const int column = grid->columnOfField(s(field));
        ASSERT_GE(column, 0) << field;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString cell = grid->model()->index(row, column).data().toString();
            // An empty cell has no amount to look for in print, so it is left out.
            if (!cell.isEmpty())
                shown.push_back({cell, grid});
        }
    }
    ASSERT_FALSE(shown.empty());
    // Takes what follows the first point, so 39.006 gives "006", three characters. A text with no
    // point gives an empty string and fails.
    for (const TestSupport::ShownText &cell : shown)
        EXPECT_EQ(cell.text.section(QLatin1Char('.'), 1).size(), 3) << cell.text.toStdString();
    // 39.006 + 210 = 249.006. The bill was entered in SetUp with 249 and that figure is not
    // updated here, so the thousandths can only come from its lines.
    EXPECT_EQ(window.EdOutTot->text(), s("249.006"));
    shown.push_back({window.EdOutTot->text(), window.EdOutTot});
    std::optional<Platform::Report> report = window.makeReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->name(), s("InvTranSum"));
    TestSupport::expectPrintedAsShown(prepared(*report).page(0), shown);
    window.close();
}

// "تحديد" shows the month so far and changes nothing until the period box is left.
TEST_F(TInvSumFTest, ChoosingAPeriodWaitsUntilTheBoxIsLeft)
{
    TInvSumF window;
    window.setTag(2);
    window.show();
    QTest::qWait(20);
    EXPECT_TRUE(window.wwDBDateTimePicker1->dateValue().isNull());
    // Remembered before the period is chosen, to show that the choice alone leaves the rows as
    // they were.
    const int rows = window.summaries().accountItems().recordCount();
    window.RadioButton2->click();
    // Read from the program's own clock rather than the system date, so that the test and the
    // window agree on what today is.
    const QDate today = Platform::Clock::today();
    EXPECT_EQ(window.wwDBDateTimePicker1->dateValue(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), today);
    EXPECT_FALSE(window.filter().hasPeriod());
    EXPECT_EQ(window.summaries().accountItems().recordCount(), rows);
    window.wwDBDateTimePicker1->setDateValue(QDate(2026, 3, 1));
    window.wwDBDateTimePicker2->setDateValue(QDate(2026, 3, 31));
    window.periodLeft();
    EXPECT_TRUE(window.filter().hasPeriod());
    // Going back to no period takes effect at once, with no call to periodLeft(), and also empties
    // the date boxes.
    window.RadioButton1->click();
    EXPECT_FALSE(window.filter().hasPeriod());
    EXPECT_TRUE(window.wwDBDateTimePicker1->dateValue().isNull());
    window.close();
}

// The last documents with payments start with sales bills and receipts; the purchases side
// switches to purchase bills and payment vouchers.
TEST_F(TInvSumFTest, SideListSwitchesTheDocumentPair)
{
    TInvSumF window;
    window.setTag(6);
    window.show();
    QTest::qWait(20);
    // Types 1 and 57 are the sales bill and the receipt, and 3 and 58 are the purchase bill and
    // the payment voucher. Switching the side must change both together.
    EXPECT_EQ(window.filter().firstType, 1);
    EXPECT_EQ(window.filter().secondType, 57);
    EXPECT_TRUE(window.GroupBoxItems->isHidden());
    EXPECT_FALSE(window.ComboBox4->isHidden());
    window.sideChanged(1);
    EXPECT_EQ(window.filter().firstType, 3);
    EXPECT_EQ(window.filter().secondType, 58);
    window.close();

    TInvSumF payments;
    payments.setTag(4);
    payments.show();
    QTest::qWait(20);
    // On this report secondType holds 2 or 1 instead of a document type. The 2 of the sales side
    // matches the side on which SetUp posts the 120 to account 2101.
    EXPECT_EQ(payments.filter().secondType, 2);
    EXPECT_EQ(payments.EdSpPays->text(), s("120.00"));
    EXPECT_EQ(payments.EdSpBills->text(), s("249.00"));
    payments.sideChanged(1);
    EXPECT_EQ(payments.filter().secondType, 1);
    EXPECT_EQ(payments.EdSpBills->text(), s("220.00"));
    payments.close();
}

TEST_F(TInvSumFTest, AccountBoxRefusesAnUnknownAccountAndEscapeCloses)
{
    TInvSumF window;
    window.setTag(3);
    window.show();
    QTest::qWait(20);
    window.RadioButton6->click();
    window.Edit3->setText(s("777"));
    window.accountLeft();
    // After a refusal the window goes back to all accounts: RadioButton5 is checked again and the
    // filter holds no account. That is why RadioButton6 is clicked again before the next number.
    EXPECT_EQ(m_messages.lastText(), s("رقم الحساب غير مسجل نقر مزدوج للبحث"));
    EXPECT_TRUE(window.RadioButton5->isChecked());
    EXPECT_FALSE(window.filter().account.has_value());
    // The group of 2100.
    window.RadioButton6->click();
    window.Edit3->setText(s("2100"));
    window.accountLeft();
    // 2100 has no documents of its own in SetUp. The one row is its child account 2101, so a group
    // number takes in the accounts under it.
    EXPECT_EQ(window.summaries().salesPayments().recordCount(), 1);
    window.Edit3->setFocus();
    QTest::keyClick(window.Edit3, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// A row opens the card of its own account or item and comes back to that row.
TEST_F(TInvSumFTest, RowsOpenTheirCards)
{
    QStringList opened;
    Admin::MenuWindow recorder;
    // Stands in for the card windows: it notes the number left in CardNum and returns null, so no
    // card is shown.
    recorder.instance = [&opened](QWidget *, bool) -> QWidget * {
        opened << QString::number(DataModule1->CardNum);
        return nullptr;
    };
    Admin::MenuWindows::add(s("TAcmastForm"), recorder);
    Admin::MenuWindows::add(s("TInMstform"), recorder);
    // The tags mix reports whose rows lead to an item with ones whose rows lead to an account. The
    // expected list below follows this order: 2, 3101, 1, 2101, 2.
    for (int tag : {1, 5, 8, 12, 14}) {
        SCOPED_TRACE(tag);
        TInvSumF window;
        window.setTag(tag);
        window.show();
        QTest::qWait(20);
        Platform::Dataset *rows = window.currentGrid()->dataset();
        // Where there are several rows the last is not the first, so a window that jumped back to
        // the top after the card would be caught.
        rows->last();
        const int row = rows->recNo();
        window.openRowCard();
        EXPECT_EQ(rows->recNo(), row);
        window.close();
    }
    EXPECT_EQ(opened, (QStringList{s("2"), s("3101"), s("1"), s("2101"), s("2")}));
    // The recorder holds a reference to the local list opened, so both names must be removed
    // before the test returns. A later lookup would otherwise call into a list that no longer
    // exists.
    Admin::MenuWindows::remove(s("TAcmastForm"));
    Admin::MenuWindows::remove(s("TInMstform"));
}

// The report stays empty until a period is given. Account 2101 is the one row expected: its
// MBirDate of 20 March 1980 lies between 15 March and 10 April by month and day, though not by
// year.
TEST_F(TInvSumFTest, MembersRunOnlyForAPeriod)
{
    TInvSumF window;
    window.setTag(7);
    window.show();
    QTest::qWait(20);
    EXPECT_TRUE(window.GroupBoxAccount->isHidden());
    EXPECT_TRUE(window.BPrint->isHidden());
    window.RadioButton2->click();
    window.wwDBDateTimePicker1->setDateValue(QDate(2026, 3, 15));
    window.wwDBDateTimePicker2->setDateValue(QDate(2026, 4, 10));
    window.periodLeft();
    ASSERT_EQ(window.summaries().members().recordCount(), 1);
    EXPECT_EQ(window.summaries().members().field(s("MS_DESC")).asString(), s("محلات النور"));
    window.close();
}

// The export takes the columns the grid shows (Tag 1 with its own titles).
TEST_F(TInvSumFTest, ExportHandsOverTheShownColumns)
{
    // Tags 2 and 9 share a page yet export 8 and 7 columns, so the columns depend on the tag and
    // not on the page.
    const struct
    {
        int tag;
        const char *firstField;
        int fields;
        int rows;
    } cases[] = {{1, "رقم الصنف", 9, 2}, {2, "MS_NUM", 8, 2}, {9, "MS_NUM", 7, 2},
                 {14, "MS_NUM", 7, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        TInvSumF window;
        window.setTag(c.tag);
        window.show();
        QTest::qWait(20);
        bool seen = false;
        QPointer<QTimer> watch = whenModal<TExportF>([&](TExportF &exportWindow) {
            seen = true;
            Platform::Dataset *exported = exportWindow.ExportDataSet;
            // A fatal assertion would leave the callback before close() and keep the modal window
            // open. Hence the plain check, followed by a test for null.
            EXPECT_NE(exported, nullptr);
            if (exported) {
                EXPECT_EQ(exported->fieldNames().value(0), s(c.firstField));
                EXPECT_EQ(exported->fieldCount(), c.fields);
                EXPECT_EQ(exported->recordCount(), c.rows);
            }
            EXPECT_EQ(exportWindow.windowTitle(), window.windowTitle());
            exportWindow.close();
        });
        window.BExportClick();
        EXPECT_TRUE(seen);
        delete watch.data();
        window.close();
    }
}

// The accounts and items print names the direction its rows were taken in, as chosen in the
// direction list (its empty entry keeps the last one), not the kind list these pages hide.
TEST_F(TInvSumFTest, TheAccountsAndItemsPrintNamesTheDirectionChosen)
{
    // The steps run in order on one window, and each starts from the entry the last one left. The
    // sale is on محلات النور and the purchase on شركة التوريد, so the account listed shows which
    // direction the rows were really taken in.
    const struct
    {
        int key;   // pressed on the direction list, 0: none
        const char *named;
        const char *notNamed;
        const char *row;   // an account listed in that direction
    } steps[] = {{0, "صادر فقط", "وارد فقط", "محلات النور"},
                 {Qt::Key_Down, "وارد فقط", "صادر فقط", "شركة التوريد"},
                 {Qt::Key_Down, "وارد فقط", "صادر فقط", "شركة التوريد"},   // the empty entry
                 {Qt::Key_Home, "صادر فقط", "وارد فقط", "محلات النور"}};
    for (const int tag : {2, 9}) {
        TInvSumF window;
        window.setTag(tag);
        window.show();
        QTest::qWait(20);
        window.ComboBox5->setFocus();
        for (const auto &step : steps) {
            // Built before the key is pressed, so a failure names the entry the step started from
            // as well as the key.
            const QString trace = QString::number(tag) + s(" ") + window.ComboBox5->currentText()
                + s(" then ") + QString::number(step.key);
            SCOPED_TRACE(trace.toStdString());
            if (step.key)
                QTest::keyClick(window.ComboBox5, Qt::Key(step.key));
            // A new report is made at each step, so that it takes up the direction chosen just
            // before.
            std::optional<Platform::Report> report = window.makeReport();
            ASSERT_TRUE(report.has_value());
            const QString text = prepared(*report).text();
            EXPECT_TRUE(text.contains(s(step.named))) << text.toStdString();
            EXPECT_FALSE(text.contains(s(step.notNamed))) << text.toStdString();
            EXPECT_FALSE(text.contains(s("كل انواع المستندات"))) << text.toStdString();
            EXPECT_TRUE(text.contains(s(step.row))) << text.toStdString();
        }
        window.close();
    }
}

// The summaries that list accounts show a name of the fifty letters its column holds whole, at
// the window's least size and on the whole screen.
TEST_F(TInvSumFTest, TheAccountsShowAFiftyLetterNameWhole)
{
    const QString name = TestSupport::fiftyLetterName();
    // Both accounts get the long name because the reports below do not all list the same one.
    db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM IN (2101, 3101)"),
                 {{s("n"), name}});
    // SetUp opened this dataset before the rename, so it has to be read again to pick up the new
    // name.
    dm->facmast.requery();
    // Accounts and items, sales and payments, the last documents, a project's documents,
    // subscriptions.
    for (int tag : {2, 3, 5, 13, 14}) {
        SCOPED_TRACE(tag);
        TInvSumF window;
        window.setTag(tag);
        TestSupport::showWindow(window);
        QApplication::processEvents();
        TestSupport::expectNameWhole(window, window.currentGrid(), name);
        TestSupport::expectWindowFits(window, window.currentGrid());
        screenshot(window, qPrintable(s("invsum-long-name-%1.png").arg(tag)));
        window.close();
    }
}
