#include "reportsfixture.h"

#include "reports/reportwindows.h"
#include "reports/tracdaly.h"
#include "admin/menuwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/report/preparedreport.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formwindow.h"
#include "tests/support/columnswhole.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class JournalWindowTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        Reports::registerReportWindows();
        account(1101, 0.0);
        account(4101, 0.0);
        db().execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_Class) "
                       "VALUES (700, 1, 15, '2026-05-04', 0)"));
        entry(QDate(2026, 5, 1), {{1101, 1, 50}, {4101, 2, 50}}, false, 1, 1, 0, 250);
        billEntry = entry(QDate(2026, 5, 4), {{1101, 1, 116}, {4101, 2, 116}}, false, 2, 1, 700, 1);
        entry(QDate(2026, 5, 9), {{1101, 1, 20.5}, {4101, 2, 20.5}}, false, 3, 1, 0, 250);
        // The windows a row opens: recorded, never shown.
        for (const char *windowClass : {"Tbillform", "TAcKaedF"}) {
            Admin::MenuWindow target;
            const QString name = s(windowClass);
            target.instance = [this, name](QWidget *, bool) -> QWidget * {
                opened.append({name, dm->OpenBillSerNo, dm->OpenKaedSerNo});
                return nullptr;
            };
            Admin::MenuWindows::add(name, target);
        }
    }

    void TearDown() override
    {
        Admin::MenuWindows::remove(s("Tbillform"));
        Admin::MenuWindows::remove(s("TAcKaedF"));
        ReportsTest::TearDown();
    }

    struct Opened
    {
        QString windowClass;
        qint64 bill;
        qint64 entry;
        bool operator==(const Opened &) const = default;
    };

    // `report` prepared with the company's header and footer options.
    Platform::PreparedReport prepared(Platform::Report &report)
    {
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        return report.prepare();
    }

    qint64 billEntry = 0;
    QList<Opened> opened;
};

TEST_F(JournalWindowTest, MenuReportFiltersSumsOpensSourcesAndPrints)
{
    TRAcDaly window;
    window.setTag(0);
    window.show();
    // The latest entry's date in both boxes; the type list names the types that post.
    EXPECT_EQ(window.wwDBDateTimePicker1->dateValue(), QDate(2026, 5, 9));
    EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), QDate(2026, 5, 9));
    EXPECT_FALSE(window.BtnPrint->isEnabled());
    EXPECT_GT(window.CboxAcdaly->count(), 0);

    window.RbDateAll->click();
    window.Button1->click();
    EXPECT_EQ(window.Edit1->text(), s("3"));
    EXPECT_EQ(window.DBESDbt->text(), s("186.50"));
    EXPECT_EQ(window.DBESCrd->text(), s("186.50"));
    EXPECT_TRUE(window.BtnPrint->isEnabled());

    // The period from the earliest to the latest entry, then May 4th alone.
    window.RbDateSp->click();
    EXPECT_EQ(window.wwDBDateTimePicker1->dateValue(), QDate(2026, 5, 1));
    window.wwDBDateTimePicker1->setDateValue(QDate(2026, 5, 4));
    window.wwDBDateTimePicker2->setDateValue(QDate(2026, 5, 4));
    window.Button1->click();
    EXPECT_EQ(window.Edit1->text(), s("1"));
    EXPECT_EQ(window.DBESDbt->text(), s("116.00"));

    // A line row opens the entry, the header row the bill.
    Platform::Dataset &rows = window.journal().rows();
    rows.first();
    emit window.DBGrid2->doubleClicked(window.DBGrid2->currentIndex());
    rows.last();
    emit window.DBGrid2->doubleClicked(window.DBGrid2->currentIndex());
    EXPECT_EQ(opened, (QList<Opened>{{s("TAcKaedF"), 0, billEntry},
                                     {s("Tbillform"), 700, billEntry}}));

    // Under Tag 5 the rows open nothing.
    window.setTag(5);
    emit window.DBGrid2->doubleClicked(window.DBGrid2->currentIndex());
    EXPECT_EQ(opened.size(), 2);

    for (const char *layout : {"DalyPrint", "DalyDetPrint"}) {
        SCOPED_TRACE(layout);
        std::optional<Platform::Report> report = window.reportOf(s(layout));
        ASSERT_TRUE(report);
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
        EXPECT_EQ(report->prepare().pageCount(), 1);
    }
    TestSupport::screenshot(window, "tracdaly-menu.png");
    // Every column, the date at the far end too, in sight without a sideways scroll.
    TestSupport::expectWindowFits(window, window.DBGrid2);
    TestSupport::expectColumnsWhole(window, {window.DBGrid2});
}

// The keyboard coming into the lines opens nothing; Enter on a line opens its source as a
// double click does, and leaves the keyboard on the line when the source's window closes.
TEST_F(JournalWindowTest, EnterOnALineOpensItsSourceAndComingIntoTheLinesDoesNot)
{
    TRAcDaly window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.RbDateAll->click();
    window.Button1->click();
    window.journal().rows().first();
    window.DBGrid2->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window.DBGrid2->hasFocus());
    EXPECT_TRUE(opened.isEmpty());
    TestSupport::pressKey(Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);

    // The source shown in a window Esc closes: the keyboard is on the line again afterwards.
    Admin::MenuWindow shown;
    shown.instance = [](QWidget *owner, bool) -> QWidget * {
        auto *source = new Platform::FormWindow(owner);
        source->setAttribute(Qt::WA_DeleteOnClose);
        new QLineEdit(source);
        return source;
    };
    Admin::MenuWindows::add(opened.first().windowClass, shown);
    int closed = 0;
    QPointer<QTimer> leave = TestSupport::escapeModal<Platform::FormWindow>(&closed);
    TestSupport::pressKey(Qt::Key_Return);
    delete leave;
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.DBGrid2->hasFocus()) << TestSupport::focusName();
}

TEST_F(JournalWindowTest, NoEntriesGiveTodayAnEmptyGridAndEmptySums)
{
    db().execute(s("DELETE FROM AcTran"));
    db().execute(s("DELETE FROM AcDaly"));
    TRAcDaly window;
    window.show();
    EXPECT_EQ(window.wwDBDateTimePicker1->dateValue(), Platform::Clock::today());
    window.Button1->click();
    EXPECT_EQ(window.Edit1->text(), s("0"));
    EXPECT_TRUE(window.DBESDbt->text().isEmpty());
    EXPECT_TRUE(window.journal().rows().isEmpty());
}

TEST_F(JournalWindowTest, DocumentEntriesOpenedFromTheDocument)
{
    bool checked = false;
    TestSupport::whenModal<TRAcDaly>([&](TRAcDaly &window) {
        checked = true;
        EXPECT_FALSE(window.GroupBox1->isVisible());
        EXPECT_FALSE(window.GboxType->isVisible());
        EXPECT_FALSE(window.GboxRcrd->isVisible());
        EXPECT_FALSE(window.Button1->isVisible());
        EXPECT_EQ(window.wwDBDateTimePicker1->dateValue(), QDate(2026, 5, 4));
        EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), QDate(2026, 5, 4));
        EXPECT_EQ(window.Edit1->text(), s("1"));
        EXPECT_EQ(window.journal().rows().recordCount(), 3);
        // The document opened the report: its rows open nothing.
        emit window.DBGrid2->doubleClicked(window.DBGrid2->currentIndex());
        TestSupport::screenshot(window, "tracdaly-document.png");
        window.close();
    });
    EXPECT_TRUE(Admin::openRegisteredWindow(s("TRAcDaly"), nullptr, 6, QString(),
                                            {{s("DocumentSerNo"), 700}}));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(JournalWindowTest, ChequeEntriesTakeTheirFirstAndLastDates)
{
    db().execute(s("UPDATE AcDaly SET Dl_ChckNo = 31 WHERE Dl_rcrd IN (1, 3)"));
    bool checked = false;
    TestSupport::whenModal<TRAcDaly>([&](TRAcDaly &window) {
        checked = true;
        EXPECT_EQ(window.wwDBDateTimePicker1->dateValue(), QDate(2026, 5, 1));
        EXPECT_EQ(window.wwDBDateTimePicker2->dateValue(), QDate(2026, 5, 9));
        EXPECT_EQ(window.Edit1->text(), s("2"));
        EXPECT_EQ(window.DBESDbt->text(), s("70.50"));
        window.close();
    });
    Admin::openRegisteredWindow(s("TRAcDaly"), nullptr, 6, QString(), {{s("ChequeSerNo"), 31}});
    EXPECT_TRUE(checked);
}

// The printed journal starts a new page before an entry that would not fit in the room left, so
// that no page ends inside an entry; each entry's first row carries its number of rows.
TEST_F(JournalWindowTest, PrintedEntriesAreNotSplitAcrossPages)
{
    for (int i = 0; i < 45; ++i)
        entry(QDate(2026, 6, 1).addDays(i % 20), {{1101, 1, 10}, {4101, 2, 10}});
    TRAcDaly window;
    window.show();
    window.RbDateAll->click();
    window.Button1->click();
    QList<int> firstRows;
    for (int row = 0; row < 6; ++row)
        firstRows.append(window.journal().entryRows(row));
    EXPECT_EQ(firstRows, (QList<int>{3, 0, 0, 3, 0, 0}));

    for (const char *layout : {"DalyPrint", "DalyDetPrint"}) {
        SCOPED_TRACE(layout);
        std::optional<Platform::Report> report = window.reportOf(s(layout));
        ASSERT_TRUE(report);
        const Platform::PreparedReport pages = prepared(*report);
        ASSERT_GT(pages.pageCount(), 2);
        for (int page = 0; page + 1 < pages.pageCount(); ++page) {
            SCOPED_TRACE(page);
            // The lowest row of entries on the page is an entry's header row (its number shown).
            double lowest = -1;
            bool headerShown = false;
            for (const Platform::ReportItem &item : pages.page(page).items) {
                if (item.name != s("C2") && item.name != s("C1"))
                    continue;
                if (item.rect.top() > lowest + 0.01) {
                    lowest = item.rect.top();
                    headerShown = false;
                }
                if (item.name == s("C2") && std::abs(item.rect.top() - lowest) < 0.01)
                    headerShown = !item.plainText().trimmed().isEmpty();
            }
            EXPECT_TRUE(headerShown);
        }
    }
}

// A negative amount and total read with the minus sign in front, in the window and in print
// (both layouts: the entries' lines and the totals).
TEST_F(JournalWindowTest, NegativeTotalsKeepTheirMinusSignInFront)
{
    db().execute(s("DELETE FROM AcTran"));
    db().execute(s("DELETE FROM AcDaly"));
    entry(QDate(2026, 5, 1), {{1101, 1, -12.5}, {4101, 2, -12.5}});
    TRAcDaly window;
    window.show();
    window.RbDateAll->click();
    window.Button1->click();
    for (QLineEdit *box : {window.DBESDbt, window.DBESCrd}) {
        EXPECT_EQ(box->text(), s("-12.50"));
        EXPECT_EQ(box->layoutDirection(), Qt::LeftToRight);
    }
    for (const char *layout : {"DalyPrint", "DalyDetPrint"}) {
        SCOPED_TRACE(layout);
        std::optional<Platform::Report> report = window.reportOf(s(layout));
        ASSERT_TRUE(report);
        const Platform::ReportPage page = prepared(*report).page(0);
        int negatives = 0;
        for (const Platform::ReportItem &item : page.items) {
            if (!item.plainText().contains(s("12.50")))
                continue;
            ++negatives;
            EXPECT_EQ(item.plainText(), s("-12.50")) << item.name.toStdString();
            EXPECT_EQ(item.direction, Qt::LeftToRight) << item.name.toStdString();
        }
        EXPECT_EQ(negatives, 4);   // the debit and credit lines and their totals
    }
    TestSupport::screenshot(window, "tracdaly-negative.png");
}

// The sums the window shows beside those of every row of the journal walked to its end.
struct RowSums
{
    QString entries;
    QString debit;
    QString credit;
    bool operator==(const RowSums &) const = default;
};

RowSums rowSums(TRAcDaly &window)
{
    Platform::Dataset &rows = window.journal().rows();
    int entries = 0;
    double debit = 0, credit = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        entries += rows.field(QStringLiteral("Head")).asInt();
        debit += rows.field(QStringLiteral("Debit")).asFloat();
        credit += rows.field(QStringLiteral("Credit")).asFloat();
    }
    const QLocale english(QLocale::English);
    return {QString::number(entries), english.toString(debit, 'f', 2),
            english.toString(credit, 'f', 2)};
}

// Another workstation posts 20 entries and cancels 30 while the year's journal is read: Ctrl+End
// reads rows counted before; the window builds the report again, says so, and its count and sums
// are those of its rows and of the books now.
TEST_F(JournalWindowTest, BooksChangedByAnotherWorkstationWhileReadAreBuiltAgain)
{
    fillLongJournal(1101, 4101);
    TRAcDaly window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.RbDateAll->click();
    window.Button1->click();
    ASSERT_TRUE(window.DBGrid2->hasFocus());
    EXPECT_EQ(window.Edit1->text(), s("1500"));
    writeBooks(s("UPDATE AcDaly SET Deleted = 1 WHERE Dl_SerNo BETWEEN 200 AND 229; ")
                   + postTwentyEntries(),
               true);
    m_messages.clear();
    QTest::keyClick(window.DBGrid2, Qt::Key_End, Qt::ControlModifier);
    for (int wait = 0; wait < 200 && m_messages.shown().isEmpty(); ++wait)
        QTest::qWait(10);
    EXPECT_EQ(m_messages.lastText(), s("تغيرت القيود منذ إعداد التقرير، فأعيد إعداده."));
    const int entries = db().scalar(s("SELECT count(*) FROM AcDaly WHERE Deleted = 0")).toInt();
    EXPECT_EQ(window.Edit1->text(), QString::number(entries));
    EXPECT_EQ(rowSums(window), (RowSums{window.Edit1->text(), window.DBESDbt->text(),
                                        window.DBESCrd->text()}));
    EXPECT_TRUE(window.DBGrid2->hasFocus());
}

// An entry corrected from the report (Enter on its line, saved in the entry window) shows
// corrected when the entry window closes; one corrected elsewhere in the program and printed
// without "موافق" prints as it is now: the report is built again first, and says so.
TEST_F(JournalWindowTest, EntryCorrectedThenPrintedPrintsTheBooksAsTheyAreNow)
{
    TFrmPreview preview;
    FrmPreview = &preview;
    Admin::MenuWindow entryWindow;
    entryWindow.instance = [this](QWidget *, bool) -> QWidget * {
        writeBooks(s("UPDATE AcTran SET Tr_Amnt1 = 60 WHERE Tr_Amnt1 = 50"), false);
        return nullptr;
    };
    Admin::MenuWindows::add(s("TAcKaedF"), entryWindow);
    TRAcDaly window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.RbDateAll->click();
    window.Button1->click();
    EXPECT_EQ(window.DBESDbt->text(), s("186.50"));
    const QString rebuilt = s("تغيرت القيود منذ إعداد التقرير، فأعيد إعداده.");

    m_messages.clear();
    TestSupport::pressKey(Qt::Key_Return);   // on the first line: the entry of 50
    for (int wait = 0; wait < 100 && m_messages.shown().isEmpty(); ++wait)
        QTest::qWait(10);
    EXPECT_EQ(m_messages.lastText(), rebuilt);
    EXPECT_EQ(window.DBESDbt->text(), s("196.50"));

    writeBooks(s("UPDATE AcTran SET Tr_Amnt1 = 70 WHERE Tr_Amnt1 = 60"), false);
    m_messages.clear();
    QString printedTotal;
    QPointer<QTimer> watch = TestSupport::whenModal<TFrmPreview>([&](TFrmPreview &shown) {
        for (const Platform::ReportItem &item : shown.preparedReport()->page(0).items)
            if (item.name == s("TD"))
                printedTotal = item.plainText();
        shown.reject();
    });
    QTest::mouseClick(window.BtnPrint, Qt::LeftButton);
    delete watch;
    EXPECT_EQ(m_messages.lastText(), rebuilt);
    EXPECT_EQ(printedTotal, s("206.50"));
    EXPECT_EQ(window.DBESDbt->text(), s("206.50"));
    FrmPreview = nullptr;
}

// Another workstation posts while the journal is being laid out for print: the print stops,
// the report is built again (said so), and the journal printed is the books' as they are now.
TEST_F(JournalWindowTest, BooksChangedWhilePrintingArePrintedAsTheyAreNow)
{
    fillLongJournal(1101, 4101);
    TFrmPreview preview;
    FrmPreview = &preview;
    TRAcDaly window;
    window.setTag(0);
    window.show();
    window.RbDateAll->click();
    window.Button1->click();
    m_messages.clear();
    int previews = 0;
    QString printedTotal;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *shown = qobject_cast<TFrmPreview *>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        if (previews == 0) {
            // The first pages are out; the others are still being laid out.
            ++previews;
            writeBooks(postTwentyEntries(), true);
            return;
        }
        if (shown->isPreparing())
            return;
        ++previews;
        const Platform::PreparedReport &pages = *shown->preparedReport();
        for (const Platform::ReportItem &item : pages.page(pages.pageCount() - 1).items)
            if (item.name == s("TD"))
                printedTotal = item.plainText();
        watch.stop();
        shown->reject();
    });
    watch.start();
    QTest::qSleep(10);   // the watch is due when the first page is out
    QTest::mouseClick(window.BtnPrint, Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(m_messages.lastText(), s("تغيرت القيود منذ إعداد التقرير، فأعيد إعداده."));
    EXPECT_EQ(printedTotal, s("9,470.00"));   // 1,470 entries of one unit and 20 of 400
    EXPECT_EQ(window.DBESDbt->text(), s("9,470.00"));
    FrmPreview = nullptr;
}

// Another workstation changes the books again and again while the journal is read: each time
// the rows are built again and their count follows the books, but the window says so once; a
// new run of the report says it again at the next change.
TEST_F(JournalWindowTest, BooksChangingAgainAndAgainWhileReadAreSaidOnce)
{
    fillLongJournal(1101, 4101);
    TRAcDaly window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.RbDateAll->click();
    window.Button1->click();
    const QString rebuilt = s("تغيرت القيود منذ إعداد التقرير، فأعيد إعداده.");
    m_messages.clear();
    for (int change = 1; change <= 3; ++change) {
        SCOPED_TRACE(change);
        writeBooks(s("UPDATE AcDaly SET Deleted = 1 WHERE Dl_SerNo = %1").arg(100 * change), true);
        const QString entries = QString::number(
            db().scalar(s("SELECT count(*) FROM AcDaly WHERE Deleted = 0")).toInt());
        rowSums(window);   // the rows walked: a page read after the change is refused
        for (int wait = 0; wait < 200 && window.Edit1->text() != entries; ++wait)
            QTest::qWait(10);
        EXPECT_EQ(window.Edit1->text(), entries);
    }
    EXPECT_EQ(m_messages.shownTexts(), QStringList{rebuilt});

    window.Button1->click();
    m_messages.clear();
    writeBooks(s("UPDATE AcDaly SET Deleted = 1 WHERE Dl_SerNo = 400"), true);
    rowSums(window);
    for (int wait = 0; wait < 200 && m_messages.shown().isEmpty(); ++wait)
        QTest::qWait(10);
    EXPECT_EQ(m_messages.shownTexts(), QStringList{rebuilt});
}

// Another workstation posts without pause while the journal is printed: every print finds the
// books changed before its last page. The window builds the report again and says so once;
// after the third try it gives up, says what to do, and shows the books as they are now.
TEST_F(JournalWindowTest, UnderConstantPostingThePrintGivesUpSayingWhatToDo)
{
    fillLongJournal(1101, 4101);
    TFrmPreview preview;
    FrmPreview = &preview;
    TRAcDaly window;
    window.setTag(0);
    window.show();
    window.RbDateAll->click();
    window.Button1->click();
    m_messages.clear();
    int posted = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *shown = qobject_cast<TFrmPreview *>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        // A print being laid out from rows not yet refused: another entry is posted.
        if (shown->isPreparing() && !window.journal().outdated()) {
            ++posted;
            writeBooks(s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted, Dl_Cur, Dl_BlSerNo, "
                         "Dl_BType, Dl_note1) VALUES ('2026-05-02', %1, 0, 1, 0, 1, 'قيد جديد')")
                           .arg(1000 + posted),
                       true);
        } else if (!shown->isPreparing()) {
            shown->reject();   // a print laid out whole: not expected
        }
    });
    watch.start();
    QTest::qSleep(10);
    QTest::mouseClick(window.BtnPrint, Qt::LeftButton);
    watch.stop();
    EXPECT_GE(posted, 3);
    const QStringList told = m_messages.shownTexts();
    ASSERT_EQ(told.size(), 2) << told.join(s(" | ")).toStdString();
    EXPECT_EQ(told.first(), s("تغيرت القيود منذ إعداد التقرير، فأعيد إعداده."));
    EXPECT_TRUE(told.last().startsWith(s("لم يطبع التقرير: تغيرت القيود أثناء إعداده للطباعة 3 "
                                         "مرات متتالية")))
        << told.last().toStdString();
    EXPECT_TRUE(told.last().contains(s("اضغط \"طباعة\" (F10) مرة أخرى")));
    EXPECT_EQ(window.Edit1->text(),
              QString::number(db().scalar(s("SELECT count(*) FROM AcDaly WHERE Deleted = 0"))
                                  .toInt()));
    FrmPreview = nullptr;
}
