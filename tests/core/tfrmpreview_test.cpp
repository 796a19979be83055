/*
 * Drives the print preview window through its public widgets and methods, on a numbered list laid
 * out by the real report engine over a test database. A fixture builds the dataset, binds it to a
 * parsed template and leaves the preview unprepared, so a test first prepares or previews a report
 * and then clicks, types or scrolls. Expected results are read back from the page box, the labels,
 * the scroll bar, the prepared pages and the recorded messages. Calls that block in a modal dialog
 * or in the preview itself are watched by timers started beforehand, which look at the state from
 * inside the running event loop and then close the window.
 */
#include "core/tfrmpreview.h"
#include "core/tscicalcform.h"

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/report/reportprinter.h"
#include "platform/report/templateparser.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Seventy numbered lines: three A5 pages.
const char *ListTemplate = R"(
report Lines
variable Title
dataset Numbers all
page P size=A5 margins=20,20,20,20 direction=rtl
band H type=pageheader height=30
  text T left=0 top=0 width=519 height=30 text="[Title]"
band R type=masterdata dataset=Numbers height=10
  text N left=0 top=0 width=519 height=10 text="سطر [Numbers.N]" size=6
band F type=pagefooter height=20
  text P left=0 top=0 width=519 height=20 text="صفحة [Page#] من [TotalPages]"
)";

// Holds one list, one report and one preview window for a test. The tests rely on the starting
// list giving three pages, so a change to the row count, the band heights or the page margins
// moves the page numbers they expect.
class PreviewTest : public TestSupport::DatabaseTest
{
protected:
    PreviewTest()
    {
        // The recursive query yields 1, then n + 1 while n is below 150, so the table gets the
        // rows 1 to 150 without listing them.
        exec(QStringLiteral("CREATE TABLE Numbers (N INTEGER);"
                            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s"
                            " WHERE n < 150) INSERT INTO Numbers SELECT n FROM s;"));
        m_numbers.setTableName(QStringLiteral("Numbers"));
        m_numbers.open();
        m_report = Platform::Report(Platform::TemplateParser::parse(QString::fromUtf8(ListTemplate)));
        m_report.setVariable(QStringLiteral("Title"), QStringLiteral("قائمة الأسطر"));
        // The report is given the dataset's address, not its rows. Rows added later therefore show
        // up in the next layout, once the dataset has been requeried.
        m_report.setDataset(QStringLiteral("Numbers"), &m_numbers);
        // Counts the report's own notice that it was printed. The lambda reaches the counter
        // through the fixture, which owns the report as well, so the pointer holds for as long as
        // the report can call it.
        m_report.printed = [this] { ++m_printed; };
        // A fixed size keeps the scrolling and fitting tests meaningful: at 150 percent an A5 page
        // has to be taller than this window.
        m_preview.resize(800, 600);
    }

    QString pageBox() const { return m_preview.EPage->text(); }
    // Numbers up to `last` in the list (150 to start with).
    void numberUpTo(int last)
    {
        // Continues from 151 because the constructor has already inserted 1 to 150:
        // numberUpTo(2000) adds 1850 rows and leaves 2000. The starting row 151 is inserted
        // whatever `last` is, and a second call in the same test would insert the rows from 151 on
        // again.
        exec(QString(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 151 UNION ALL SELECT n + 1"
                                    " FROM s WHERE n < ")
                     + QString::number(last) + QStringLiteral(") INSERT INTO Numbers SELECT n FROM s;")));
        // The dataset is already open on the old rows, so it has to run its query again before a
        // layout can see the new ones.
        m_numbers.requery();
    }
    void typePage(const QString &text)
    {
        // Setting the text replaces what the box held in one step; the Return key is what submits
        // it. Text set this way does not pass through the key filter, which is tested separately
        // with real key presses.
        m_preview.EPage->setText(text);
        QTest::keyClick(m_preview.EPage, Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so the dataset outlives the report that points to
    // it, and the preview goes before both. Keep this order when adding members.
    Platform::Dataset m_numbers{m_connection.get()};
    Platform::Report m_report;
    TFrmPreview m_preview;
    int m_printed = 0;
};

// Checks that the buttons stop at either end instead of wrapping round, and that a page number
// outside the report is refused and replaced by the current one.
TEST_F(PreviewTest, MovesBetweenPages)
{
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    m_preview.show();
    EXPECT_EQ(m_preview.LPageCount->text(), QStringLiteral("3"));
    EXPECT_EQ(pageBox(), QStringLiteral("1"));
    m_preview.BNext->click();
    EXPECT_EQ(pageBox(), QStringLiteral("2"));
    m_preview.BLast->click();
    EXPECT_EQ(pageBox(), QStringLiteral("3"));
    m_preview.BNext->click();
    EXPECT_EQ(pageBox(), QStringLiteral("3"));
    m_preview.BFirst->click();
    m_preview.BPrior->click();
    EXPECT_EQ(pageBox(), QStringLiteral("1"));

    struct Typed
    {
        const char *text;
        const char *shown;
    };
    // Each case starts from the page the one before left, so their order matters. "3" goes to page
    // 3; "0" and "4" lie outside 1 to 3 and the box returns to 3; "2" goes to page 2, and an empty
    // box is filled with 2 again.
    for (const Typed &typed : {Typed{"3", "3"}, Typed{"0", "3"}, Typed{"4", "3"}, Typed{"2", "2"},
                               Typed{"", "2"}}) {
        SCOPED_TRACE(typed.text);
        typePage(QLatin1String(typed.text));
        EXPECT_EQ(pageBox(), QLatin1String(typed.shown));
        // The viewer counts pages from 0 and the box from 1, so page 3 in the box is 2 in the
        // viewer.
        EXPECT_EQ(m_preview.frPreview1->currentPage() + 1, pageBox().toInt());
    }
    // Only digits go into the page box.
    m_preview.EPage->clear();
    // The letter is dropped and the digits on both sides of it join to 12. No Return follows, so a
    // number beyond the last page may stand in the box while it is being typed.
    QTest::keyClicks(m_preview.EPage, QStringLiteral("1x2"));
    EXPECT_EQ(pageBox(), QStringLiteral("12"));
}

// The page keys read on through the report from wherever the keyboard is, the page box
// included: Page Down shows the rest of a page taller than the window before it turns to the top
// of the next one, Page Up goes back the same way to the foot of the page before; Ctrl+End and
// Ctrl+Home show the last and the first page.
TEST_F(PreviewTest, PageKeysReadOnThroughTheReport)
{
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    m_preview.show();
    QApplication::setActiveWindow(&m_preview);
    // Without an active window no widget really has the keyboard focus, and the focus checks and
    // key presses below would have nothing to act on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_preview));
    m_preview.frPreview1->setZoom(150);   // an A5 page taller than the window
    QScrollBar *scroll = m_preview.frPreview1->verticalScrollBar();
    // If the page fitted the window, the first Page Down would turn it at once and the scrolling
    // steps would go untested.
    ASSERT_GT(scroll->maximum(), 0);

    for (QWidget *typedInto : {static_cast<QWidget *>(m_preview.EPage),
                               static_cast<QWidget *>(m_preview.frPreview1)}) {
        SCOPED_TRACE(typedInto->objectName().toStdString());
        m_preview.BFirst->click();
        typedInto->setFocus();
        ASSERT_TRUE(typedInto->hasFocus());
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            // Keys go to whichever widget has the focus at that moment, as a user's would, not to
            // the widget the pass began with. The last check of the pass makes sure the focus has
            // not moved.
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };
        // Down through the first page, then on to the top of the second.
        int presses = 0;
        // Each press should move one page step and stop at the foot. With a step of 500 and a
        // maximum of 700, the values seen are 0, 500 and 700, and the third press turns the page.
        // The limit of 20 ends the loop if the page never turns.
        while (pageBox() == QStringLiteral("1") && presses < 20) {
            EXPECT_EQ(scroll->value(), std::min(presses * scroll->pageStep(), scroll->maximum()));
            press(Qt::Key_PageDown);
            ++presses;
        }
        EXPECT_GT(presses, 1);   // the foot of the first page was shown before it turned
        EXPECT_EQ(pageBox(), QStringLiteral("2"));
        EXPECT_EQ(scroll->value(), 0);
        // Back to the foot of the first page, then up it.
        press(Qt::Key_PageUp);
        EXPECT_EQ(pageBox(), QStringLiteral("1"));
        EXPECT_EQ(scroll->value(), scroll->maximum());
        press(Qt::Key_PageUp);
        EXPECT_EQ(pageBox(), QStringLiteral("1"));
        // One Page Up from the foot has to scroll within the page. Staying on page 1 alone would
        // not show that, as there is no page before it to turn to.
        EXPECT_LT(scroll->value(), scroll->maximum());
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(pageBox(), QStringLiteral("3"));
        // The foot of the last page is as far as the keys go.
        for (int i = 0; i < 20; ++i)
            press(Qt::Key_PageDown);
        EXPECT_EQ(pageBox(), QStringLiteral("3"));
        EXPECT_EQ(scroll->value(), scroll->maximum());
        press(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(pageBox(), QStringLiteral("1"));
        EXPECT_EQ(m_preview.frPreview1->currentPage(), 0);
        EXPECT_TRUE(typedInto->hasFocus());
    }
    // The page box still takes its digits.
    m_preview.EPage->setFocus();
    // The box still shows 1 from the last pass. Selecting it lets the typed 2 replace it;
    // otherwise the digits would join into another number.
    m_preview.EPage->selectAll();
    QTest::keyClicks(m_preview.EPage, QStringLiteral("2"));
    QTest::keyClick(m_preview.EPage, Qt::Key_Return);
    EXPECT_EQ(m_preview.frPreview1->currentPage(), 1);
}

// The shared preview shows each report from the top of its first page, however far down the
// report shown before was read.
TEST_F(PreviewTest, EachReportShownStartsAtTheTopOfItsFirstPage)
{
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    m_preview.show();
    m_preview.frPreview1->setZoom(150);   // an A5 page taller than the window
    QScrollBar *scroll = m_preview.frPreview1->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const struct { const char *readTo; int page; } cases[] = {
        {"down the first page", 0}, {"the foot of the last page", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.readTo);
        // Pages count from 0 here, so 2 is the third and last page. The first case stays on page 0
        // and so tests the scroll position alone; the second needs both the page and the scroll
        // position to be reset.
        m_preview.frPreview1->setCurrentPage(c.page);
        scroll->setValue(scroll->maximum());
        ASSERT_TRUE(m_preview.prepareReport(m_report));
        EXPECT_EQ(m_preview.frPreview1->currentPage(), 0);
        EXPECT_EQ(pageBox(), QStringLiteral("1"));
        EXPECT_EQ(scroll->value(), 0);
    }
}

// Covers the three ways to set the zoom: in steps of 10 with the buttons, typed, and fitted to the
// window. The zoom box has to agree with the viewer after each of them.
TEST_F(PreviewTest, ZoomsAndFits)
{
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    m_preview.show();
    m_preview.frPreview1->setZoom(100);
    m_preview.BZoomIn->click();
    EXPECT_EQ(m_preview.EZoom->text(), QStringLiteral("110"));
    m_preview.BZoomOut->click();
    m_preview.BZoomOut->click();
    EXPECT_EQ(m_preview.EZoom->text(), QStringLiteral("90"));
    // 250 is accepted, while 600 and 5 are refused and the box returns to 250. An empty entry
    // leaves the box empty, unlike the page box, but the viewer keeps its 250 in all four cases.
    for (const auto &[typed, shown] : {std::pair{"250", "250"}, std::pair{"600", "250"},
                                       std::pair{"5", "250"}, std::pair{"", ""}}) {
        SCOPED_TRACE(typed);
        m_preview.EZoom->setText(QLatin1String(typed));
        QTest::keyClick(m_preview.EZoom, Qt::Key_Return);
        EXPECT_EQ(m_preview.EZoom->text(), QLatin1String(shown));
        EXPECT_EQ(m_preview.frPreview1->zoom(), 250);
    }
    // The fits are compared with each other rather than with fixed numbers, which would depend on
    // the screen and the window's frame. For an upright page in this wide window, fitting the
    // width gives a larger zoom than fitting the whole page, and two pages side by side never a
    // larger one.
    m_preview.BOnePage->click();
    const int wholePage = m_preview.EZoom->text().toInt();
    EXPECT_LT(wholePage, 250);
    m_preview.BPageWidth->click();
    EXPECT_GT(m_preview.EZoom->text().toInt(), wholePage);
    m_preview.BTwoPages->click();
    EXPECT_LE(m_preview.EZoom->text().toInt(), wholePage);
    // A fitted zoom may have a fraction, while the box shows a whole number, so the viewer's value
    // is rounded before the two are compared.
    EXPECT_EQ(m_preview.EZoom->text().toInt(), qRound(m_preview.frPreview1->zoom()));
}

// The report's printed notice is what marks a document as printed, so looking, searching, saving
// and printing to a file must leave the counter at 0; a real print queue raises it by one.
TEST_F(PreviewTest, PreviewingNeverCountsAsPrinting)
{
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    m_preview.show();
    m_preview.BNext->click();
    m_preview.BZoomIn->click();
    m_preview.BTwoPages->click();
    EXPECT_TRUE(m_preview.findText(QStringLiteral("سطر 100")));
    EXPECT_EQ(pageBox(), QStringLiteral("2"));
    // The numbers end at 150, so this text occurs once. The second search goes on from the first
    // hit, finds nothing more and returns false instead of starting over.
    EXPECT_FALSE(m_preview.findText(QStringLiteral("سطر 100")));
    ASSERT_TRUE(m_preview.saveTo(pathOf(QStringLiteral("lines.pdf"))));
    ASSERT_TRUE(m_preview.saveTo(pathOf(QStringLiteral("lines.drp"))));
    ASSERT_TRUE(m_preview.saveTo(pathOf(QStringLiteral("lines.xlsx"))));
    m_preview.close();
    EXPECT_EQ(m_printed, 0);

    // Print to file chosen in the print dialog: written, still not printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pathOf(QStringLiteral("printer.pdf")));
    ASSERT_TRUE(m_preview.printTo(printer, 2, 3));
    EXPECT_EQ(m_printed, 0);

    // On a printer it counts.
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    // Machines without the queue skip the rest. The checks above have run by then, so a failure in
    // them is still reported.
    if (!Platform::ReportPrinter::printerNames().contains(queue))
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString();
    QPrinter onPaper(QPrinter::HighResolution);
    onPaper.setPrinterName(queue);
    ASSERT_TRUE(m_preview.printTo(onPaper, 2, 3));
    EXPECT_EQ(m_printed, 1);
}

// A page that cannot be read back while it is drawn (an item of a kind the pages do not know)
// stays blank and the error is told once, after the paint; the window goes on and the next page
// shows. A damaged saved report is refused when opened.
TEST_F(PreviewTest, APageThatCannotBeDrawnIsToldAndTheWindowGoesOn)
{
    Platform::PreparedReport report;
    Platform::ReportPage page;
    page.size = QSizeF(400, 560);
    Platform::ReportItem text;
    text.rect = QRectF(20, 20, 200, 20);
    text.text = QStringLiteral("سطر");
    // Adding 256 gives a kind outside the known ones whose low byte equals that of RichText. Code
    // that kept a single byte of the kind would take the item for an ordinary one and hide the
    // error.
    text.kind = Platform::ReportItemKind(256 + int(Platform::ReportItemKind::RichText));
    page.items.push_back(text);
    report.addPage(page);
    // The same page object is changed and added again, which relies on addPage having kept its own
    // copy: page 1 must hold the unknown kind and page 2 a plain text.
    page.items.front().kind = Platform::ReportItemKind::Text;
    report.addPage(page);
    m_preview.setPreparedReport(std::move(report));
    m_preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_preview));
    m_preview.grab();
    m_preview.grab();   // painted again: told once
    // The message is put off until the paint is over, so pending events have to run before the
    // messages are counted.
    QApplication::processEvents();
    ASSERT_EQ(m_messages.shownTexts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(QStringLiteral("تعذر عرض الصفحة 1 من التقرير")))
        << m_messages.lastText().toStdString();
    EXPECT_TRUE(m_preview.isVisible());
    typePage(QStringLiteral("2"));
    m_preview.grab();
    QApplication::processEvents();
    EXPECT_EQ(m_messages.shownTexts().size(), 1);
    EXPECT_EQ(pageBox(), QStringLiteral("2"));

    const QString damaged = pathOf(QStringLiteral("damaged.drp"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file begins like a saved report but has no contents after that. Opening it has to fail
    // and leave the two pages already shown in place.
    file.write("DAFATIR-PREPARED-REPORT but nothing after");
    file.close();
    EXPECT_FALSE(m_preview.openFrom(damaged));
    EXPECT_EQ(m_preview.LPageCount->text(), QStringLiteral("2"));
}

TEST_F(PreviewTest, OpensASavedReport)
{
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    ASSERT_TRUE(m_preview.saveTo(pathOf(QStringLiteral("lines.drp"))));
    // Emptying the preview first proves that the three pages seen afterwards come from the file
    // and are not left over from the preparation.
    m_preview.setPreparedReport(Platform::PreparedReport());
    EXPECT_EQ(m_preview.LPageCount->text(), QStringLiteral("0"));
    ASSERT_TRUE(m_preview.openFrom(pathOf(QStringLiteral("lines.drp"))));
    EXPECT_EQ(m_preview.LPageCount->text(), QStringLiteral("3"));
    // Row lists are counted from 0, so 2 is the third page, and the page footer is its last row.
    // The total in it shows that the page numbers were saved already filled in.
    EXPECT_EQ(m_preview.preparedReport()->rows(2).back(), QStringList{QStringLiteral("صفحة 3 من 3")});
    EXPECT_FALSE(m_preview.openFrom(pathOf(QStringLiteral("lines.pdf"))));
}

// The save and open dialogs start in the user's documents folder (the home folder without one),
// the save dialog on the report's caption, whatever folder the program was started from.
TEST_F(PreviewTest, SaveAndOpenStartInTheDocumentsFolder)
{
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    const QString started = QDir::currentPath();
    // The working folder is moved away from the documents folder, so a dialog that simply opened
    // in the working folder would be noticed.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(pathOf(QStringLiteral("lines.drp"))).absolutePath()));
    const QString documents = QDir(TFrmPreview::documentsFolder()).absolutePath();
    EXPECT_NE(documents, QDir::currentPath());
    for (QToolButton *button : {m_preview.BSave, m_preview.BOpen}) {
        SCOPED_TRACE(button->toolTip().toStdString());
        QString folder;
        QStringList chosen;
        auto *watch = new QTimer;
        watch->setInterval(5);
        // The click below does not return while the dialog is open, so this timer looks for the
        // dialog from inside the dialog's own event loop. It stops itself, notes the folder and
        // the suggested name, and rejects the dialog, which lets the click return. If no dialog
        // appears, the folder stays empty and the comparison fails.
        QObject::connect(watch, &QTimer::timeout, [&folder, &chosen, watch] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            watch->stop();
            folder = dialog->directory().absolutePath();
            chosen = dialog->selectedFiles();
            dialog->reject();
        });
        watch->start();
        button->click();
        delete watch;
        EXPECT_EQ(folder, documents);
        if (button == m_preview.BSave) {
            ASSERT_EQ(chosen.size(), 1);
            EXPECT_EQ(QFileInfo(chosen.first()).fileName(),
                      TFrmPreview::reportCaption(*m_preview.preparedReport()));
        }
    }
    // The working folder belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    QDir::setCurrent(started);
}

// The calculator button opens the program's own desk calculator, whatever calculator programs
// the system has or lacks.
TEST_F(PreviewTest, CalculatorButtonOpensTheDeskCalculator)
{
    const auto calculators = [] {
        QList<TSciCalcForm *> shown;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *calculator = qobject_cast<TSciCalcForm *>(window);
                calculator && calculator->isVisible())
                shown << calculator;
        return shown;
    };
    // Calculators are counted before and after, so one left open elsewhere in the process does not
    // upset the result.
    const qsizetype before = calculators().size();
    ASSERT_TRUE(m_preview.prepareReport(m_report));
    m_preview.show();
    m_preview.BCalc->click();
    const QList<TSciCalcForm *> shown = calculators();
    ASSERT_EQ(shown.size(), before + 1);
    TSciCalcForm *calculator = shown.back();
    EXPECT_EQ(calculator->windowTitle(), QStringLiteral("الحاسبة المكتبية "));
    EXPECT_FALSE(calculator->isScientific());
    calculator->close();
    // Deferred deletions normally wait for an event loop, and none runs here. Sending them now
    // removes a window that deletes itself on closing before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calculators().size(), before);
}

TEST_F(PreviewTest, TemplateMistakesAreShown)
{
    // The template parses, since an unknown name is met only when the text is worked out.
    // Preparing it then returns false and shows the message; the error does not reach the caller
    // as an exception.
    Platform::Report broken(Platform::TemplateParser::parse(QStringLiteral(
        "page P\nband T type=title height=10\n  text X left=0 top=0 width=9 height=9 "
        "text=\"[Nowhere]\"\n")));
    EXPECT_FALSE(m_preview.prepareReport(broken));
    EXPECT_TRUE(m_messages.lastText().startsWith(QStringLiteral("خطأ : ")));

    // A mistake met on a later page, the first pages being shown: the window closes and the
    // mistake is shown.
    numberUpTo(2000);
    Platform::Report late(Platform::TemplateParser::parse(QStringLiteral(
        "dataset Numbers all\npage P size=A5\nband R type=masterdata dataset=Numbers height=10\n"
        "  text N left=0 top=0 width=400 height=10 text=\"[Check([Numbers.N])]\"\n")));
    late.setDataset(QStringLiteral("Numbers"), &m_numbers);
    bool shownBefore = false;
    // Rows 1 to 1499 pass and row 1500 throws, many pages into the layout. Visibility is noted
    // just before the throw, as the window has closed by the time previewReport returns.
    late.registerFunction(QStringLiteral("Check"), [&](const QVariantList &arguments) {
        if (arguments.value(0).toInt() < 1500)
            return QVariant(1);
        shownBefore = m_preview.isVisible();
        throw Platform::ReportError(QStringLiteral("row 1500"));
    });
    m_messages.clear();
    EXPECT_FALSE(m_preview.previewReport(late));
    EXPECT_TRUE(shownBefore);
    EXPECT_FALSE(m_preview.isVisible());
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("خطأ : row 1500"));
}

// A long list opens on its first page while the later pages are still laid out: the page count
// grows to the final count, the page number the footer shows waits for it, and going to the
// last page and printing wait for every page.
TEST_F(PreviewTest, ShowsTheFirstPageWhileTheOthersAreLaidOut)
{
    numberUpTo(20000);
    // The complete layout, made in one go beforehand, is the standard against which the page count
    // and text of the gradual one are measured.
    const Platform::PreparedReport whole = m_report.prepare();
    const QString last = QString::number(whole.pageCount());
    // This ending marks a count that is not final: with 7 pages laid out, the label reads 7, a
    // space and an ellipsis.
    const QString pending = QStringLiteral(" ") + QChar(0x2026);

    struct Seen
    {
        bool preparing;
        int pages;
        QString count;
        QString page;
        QString footer;
    };
    std::vector<Seen> seen;
    bool printAsked = false;
    bool preparingAtPrint = true;
    int pagesAtPrint = 0;
    QTimer watch;
    // previewReport returns only after the window has closed, so everything in between is seen
    // from this timer. At interval 0 it fires whenever the event loop has nothing else to do,
    // between the steps of the layout.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The print dialog is looked for first because it has to be dismissed before the preview
        // can go on. The state is noted before that, to show that the dialog waited for the last
        // page.
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            printAsked = true;
            preparingAtPrint = m_preview.isPreparing();
            pagesAtPrint = m_preview.preparedReport()->pageCount();
            dialog->reject();
            return;
        }
        if (!m_preview.isVisible())
            return;
        const Platform::PreparedReport *pages = m_preview.preparedReport();
        seen.push_back({m_preview.isPreparing(), pages->pageCount(),
                        m_preview.LPageCount->text(), pageBox(),
                        pages->rows(0).back().join(QLatin1Char(' '))});
        // The state is recorded before the two clicks, so the first entry shows the window
        // untouched. Asking for the last page and for printing this early makes both requests meet
        // an unfinished layout.
        if (seen.size() == 1) {
            m_preview.BLast->click();
            m_preview.BPrint->click();
        } else if (!m_preview.isPreparing()) {
            m_preview.reject();
        }
    });
    watch.start();
    ASSERT_TRUE(m_preview.previewReport(m_report));
    watch.stop();

    // Three looks are the least that can show the whole course: the opening, one during the layout
    // with more pages, and one after it.
    ASSERT_GE(seen.size(), 3u);
    const Seen &first = seen.front();
    EXPECT_TRUE(first.preparing);
    EXPECT_EQ(first.page, QStringLiteral("1"));
    EXPECT_EQ(first.count, QString::number(first.pages) + pending);
    EXPECT_EQ(first.footer, QStringLiteral("صفحة 1 من") + pending);
    int growing = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(seen[i].pages, seen[i - 1].pages);
        if (seen[i].preparing) {
            EXPECT_EQ(seen[i].count, QString::number(seen[i].pages) + pending);
            EXPECT_EQ(seen[i].page, QStringLiteral("1"));   // the last page waits
            growing += seen[i].pages > seen[i - 1].pages;
        }
    }
    EXPECT_GE(growing, 1);
    const Seen &final = seen.back();
    EXPECT_FALSE(final.preparing);
    EXPECT_EQ(final.count, last);
    EXPECT_EQ(final.page, last);
    EXPECT_EQ(final.footer, QStringLiteral("صفحة 1 من ") + last);
    EXPECT_TRUE(printAsked);
    EXPECT_FALSE(preparingAtPrint);
    EXPECT_EQ(pagesAtPrint, whole.pageCount());
    // Laying out in steps must not change the result, so the text has to match the layout made in
    // one go.
    EXPECT_EQ(m_preview.preparedReport()->text(), whole.text());
    EXPECT_EQ(m_preview.windowModality(), Qt::NonModal);
}

// Closing the window while pages are laid out stops there and puts the list back on its row;
// a page typed beyond those laid out waits for them.
TEST_F(PreviewTest, ClosingStopsTheLayoutAndTypedPagesWaitForIt)
{
    numberUpTo(20000);
    m_numbers.setRecNo(5);
    // Has to be queued before previewReport, which blocks; the key press is then delivered by the
    // event loop that runs inside it.
    QTimer::singleShot(0, [this] { QTest::keyClick(&m_preview, Qt::Key_Escape); });
    ASSERT_TRUE(m_preview.previewReport(m_report));
    EXPECT_FALSE(m_preview.isVisible());
    EXPECT_FALSE(m_preview.isPreparing());
    const int total = m_report.prepare().pageCount();
    EXPECT_LT(m_preview.preparedReport()->pageCount(), total);
    EXPECT_EQ(m_numbers.recNo(), 5);

    // Five pages before the end is far beyond what is laid out at the first look, and it is not
    // the last page, so landing there cannot be mistaken for a jump to the end.
    const QString typed = QString::number(total - 5);
    QString shownPage;
    bool typedWhilePreparing = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!m_preview.isVisible())
            return;
        // Types once, at the first look: shownPage is null until then and is filled right after.
        // Its value is replaced when the layout is done, so the final check sees the page the
        // window settled on.
        if (shownPage.isNull() && m_preview.isPreparing()) {
            typedWhilePreparing = true;
            typePage(typed);
            shownPage = pageBox();
        } else if (!m_preview.isPreparing()) {
            shownPage = pageBox();
            m_preview.reject();
        }
    });
    watch.start();
    ASSERT_TRUE(m_preview.previewReport(m_report));
    watch.stop();
    EXPECT_TRUE(typedWhilePreparing);
    EXPECT_EQ(shownPage, typed);
    EXPECT_EQ(m_preview.frPreview1->currentPage() + 1, typed.toInt());
    EXPECT_EQ(m_preview.preparedReport()->pageCount(), total);
    EXPECT_EQ(m_numbers.recNo(), 5);
}

// The voucher template with real tables, looked at in the preview. With DAFATIR_SCREENSHOTS
// set, the window is saved there as a picture.
TEST_F(PreviewTest, ShowsAnArabicVoucher)
{
    for (const char *table : {"Fbills", "Checks", "GroupOptions", "Facmast"}) {
        QFile file(QStringLiteral(DAFATIR_SOURCE_DIR "/schema/company/") + QLatin1String(table)
                   + QStringLiteral(".sql"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(file.readAll()));
    }
    // The rows hang together: both checks carry the voucher's serial number 7, their amounts 1000
    // and 750.5 make the total 1750.5, and 250 of tax brings it to 2000.5. Account 1102 links the
    // checks to the bank's name. The UPDATE relies on GroupOptions already holding a row once its
    // script has run.
    exec(QStringLiteral(
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_Time, Bl_acno, Bl_name,"
        " Bl_adrs, Bl_total, Bl_vatam, Bl_pay, Bl_note, Bl_AcNext, Bl_cur)"
        " VALUES (7, 57, 1024, '2026-03-15', '10:30:00', 1201005, 'شركة الأمل للتجارة',"
        " 'عمّان - شارع الجامعة', 1750.5, 250, 2000.5, 'دفعة على الحساب (Invoice INV-77)',"
        " 1101, 1);"
        "INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Amnt2, Ch_EsDate, Ch_Note, Ch_Bank)"
        " VALUES (7, 5501, 1000, 0, '2026-04-01', 'بنك الإسكان', 1102),"
        " (7, 5502, 750.5, 0, '2026-05-01', 'البنك العربي', 1102);"
        "UPDATE GroupOptions SET Ahead = CAST('<p align=\"right\"><b>شركة النور للتجارة العامة</b>"
        "<br/>عمّان - الأردن</p>' AS BLOB), Ehead = CAST('<p><b>Al Nour General Trading</b><br/>"
        "Amman - Jordan</p>' AS BLOB), ABottom = CAST('هاتف 065551234' AS BLOB),"
        " EBottom = CAST('Tel. +962 6 555 1234' AS BLOB), BillsHeader = 1, BillSubVatTot = 1,"
        " SaleVatPc = 4, VatNo = 12345678;"
        "INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (1102, 'بنك الإسكان - حساب الشيكات');"));
    Platform::Dataset fbills(m_connection.get());
    fbills.setTableName(QStringLiteral("Fbills"));
    fbills.open();
    Platform::Dataset checks(m_connection.get());
    checks.setTableName(QStringLiteral("Checks"));
    Platform::Dataset accounts(m_connection.get());
    accounts.setTableName(QStringLiteral("Facmast"));
    accounts.open();
    // Adds a column that takes Ch_Bank, finds the account with that MS_NUM and gives its MS_DESC,
    // so 1102 becomes the bank account's name expected below. It is declared before the checks are
    // opened, with the accounts already open.
    checks.addLookupField(QStringLiteral("chbnk1dsk"), QStringLiteral("Ch_Bank"), &accounts,
                          QStringLiteral("MS_NUM"), QStringLiteral("MS_DESC"));
    checks.open();
    Platform::Dataset options(m_connection.get());
    options.setTableName(QStringLiteral("GroupOptions"));

    // The folder is set for the class, not for one report, and has to be set before a template is
    // loaded by name.
    Platform::Report::setTemplateFolder(QStringLiteral(DAFATIR_SOURCE_DIR "/templates"));
    Platform::Report voucher = Platform::Report::fromTemplate(QStringLiteral("SandPrint"));
    voucher.setVariable(QStringLiteral("NoInWords"),
                        QStringLiteral("فقط ألفان دينار و 50 فلس لا غير"));
    voucher.setVariable(QStringLiteral("title"), QStringLiteral("سند قبض"));
    voucher.setVariable(QStringLiteral("titleng"), QStringLiteral("Receipt Voucher"));
    voucher.setVariable(QStringLiteral("orgarb"), QStringLiteral("أصــل"));
    voucher.setVariable(QStringLiteral("orgeng"), QStringLiteral("Original"));
    voucher.setVariable(QStringLiteral("curncy"), QStringLiteral("دينار أردني"));
    voucher.setVariable(QStringLiteral("AcTiT"), 1);
    voucher.setDataset(QStringLiteral("fbills"), &fbills);
    voucher.setDataset(QStringLiteral("Checks"), &checks);
    TFrmPreview::set_report_optn(voucher, options);
    ASSERT_TRUE(m_preview.prepareReport(voucher));
    const QString text = m_preview.preparedReport()->text();
    // These are printed forms, not stored values: 1000 appears as 1,000.00 and 2026-04-01 as
    // 01/04/2026, day first. The joined line also shows that a check's number, amount and date
    // stand in one row.
    for (const QString &expected :
         {QStringLiteral("شركة النور للتجارة العامة"), QStringLiteral("سند قبض"),
          QStringLiteral("5501  1,000.00  01/04/2026"), QStringLiteral("750.50"),
          QStringLiteral("2,000.50"), QStringLiteral("1101"),
          QStringLiteral("بنك الإسكان - حساب الشيكات"),
          QStringLiteral("فقط ألفان دينار و 50 فلس لا غير"), QStringLiteral("هاتف 065551234"),
          QStringLiteral("صفحة 1 من 1")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // A receipt has no receiver's signature.
    EXPECT_FALSE(text.contains(QStringLiteral("توقيع المستلم")));
    // Finding the accountant's signature shows that the signature row was printed, so the missing
    // receiver's signature is a choice and not a lost band.
    EXPECT_TRUE(text.contains(QStringLiteral("توقيع المحاسب")));

    m_preview.resize(1100, 850);
    m_preview.show();
    m_preview.BPageWidth->click();
    QCoreApplication::processEvents();
    // Without the variable the folder is empty and no pictures are written. The folder has to
    // exist beforehand, as saving a picture does not create it.
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty()) {
        m_preview.grab().save(QDir(folder).filePath(QStringLiteral("preview.png")));
        m_preview.saveTo(QDir(folder).filePath(QStringLiteral("voucher.pdf")));
        m_preview.frPreview1->setZoom(150);
        m_preview.grab().save(QDir(folder).filePath(QStringLiteral("preview-150.png")));
    }
}

} // namespace

// The preview is titled with the report's caption (its title object, spread letters joined),
// not with the template's name; a report without a title takes the program's name.
TEST_F(PreviewTest, IsTitledWithTheReportsCaption)
{
    // The first title has stretching characters between its letters, which the caption must lose.
    // In the last case the text sits in an object not named Title and repeats the report's name,
    // so neither the object's text nor the report's name may be taken as the caption.
    const struct
    {
        const char *name;
        const char *titleLine;
        QString caption;
    } cases[] = {
        {"spread letters", R"(  text Title left=0 top=0 width=300 height=30 text="قـيـد محاسـبي")",
         QStringLiteral("قيد محاسبي")},
        {"from a variable", R"(  text Title left=0 top=0 width=300 height=30 text="[Title]")",
         QStringLiteral("قائمة الأسطر")},
        {"no title", R"(  text Other left=0 top=0 width=300 height=30 text="KaedPrint")",
         QStringLiteral("الدفاتر")},
    };
    // The display name is shared by the whole application, so the old one is kept and put back at
    // the end.
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("الدفاتر"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::Report report(Platform::TemplateParser::parse(
            QStringLiteral("report KaedPrint\nvariable Title\npage P size=A5\n"
                           "band H type=title height=30\n")
            + QString::fromUtf8(c.titleLine) + QLatin1Char('\n')));
        report.setVariable(QStringLiteral("Title"), QStringLiteral("قائمة الأسطر"));
        ASSERT_TRUE(m_preview.prepareReport(report));
        EXPECT_EQ(m_preview.windowTitle().toStdString(), c.caption.toStdString());
    }
    QGuiApplication::setApplicationDisplayName(program);
}
