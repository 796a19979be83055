#include "documents/billsave.h"
#include "documents/documentwindows.h"
#include "documents/tbillform.h"
#include "documents/tbilist.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedpdf.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "core/formlists.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "core/tdm1f.h"
#include "platform/report/reportprinter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QThread>
#include <QToolTip>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The document list driven as a user drives it, offscreen.
class TbilistTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        Documents::registerDocumentWindows();
        addAccount(2102, "مورد الأدوات");
    }

    // A purchase bill numbered `number` from `supplier`, saved as the bill window saves it.
    qint64 savePurchase(double number, double supplier, double quantity)
    {
        dm->BrowseMode = false;
        startDocument(3, supplier);
        setColumn("Bl_num", number);
        Documents::LoadBillAccounts();
        addLine(quantity, 10, 1);
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        return current();
    }

    // The list of purchase bills as the menu opens it, shown (not modally).
    Tbilist *openList()
    {
        dm->DocType = 3;
        dm->DocSide = 2;
        auto *window = new Tbilist;
        window->setTag(0);
        window->show();
        QApplication::processEvents();
        return window;
    }

    QList<qint64> listed(Tbilist &window)
    {
        QList<qint64> serials;
        Platform::Dataset &rows = window.list().rows();
        const Platform::Bookmark position = rows.bookmark();
        for (rows.first(); !rows.eof(); rows.next())
            serials.append(rows.field(s("Bl_SerNo")).asLongLong());
        rows.gotoBookmark(position);
        return serials;
    }
};

TEST_F(TbilistTest, IsRegisteredForTheMenuRows)
{
    EXPECT_TRUE(Admin::MenuWindows::contains(s("Tbilist")));
}

// Two purchase bills numbered 7 from two suppliers: each row opens its own bill, the bill
// window walks the list, and the list comes back on the row it opened.
TEST_F(TbilistTest, OpensTheRowsBillBySerialAndWalksTheList)
{
    const qint64 first = savePurchase(7, Supplier, 2);
    const qint64 second = savePurchase(7, 2102, 3);
    Tbilist *window = openList();
    EXPECT_TRUE(window->windowTitle().startsWith(s("تقرير ")));
    ASSERT_EQ(listed(*window), (QList<qint64>{first, second}));
    EXPECT_EQ(window->DBEdit1->text(), s("2"));
    screenshot(*window, "tbilist.png");

    EXPECT_LE(window->frameGeometry().width(), 1280);
    EXPECT_LE(window->frameGeometry().height(), 800);
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(window))
            continue;
        const QRect area(button->mapTo(window, QPoint()), button->size());
        EXPECT_TRUE(window->rect().contains(area)) << button->objectName().toStdString();
    }

    ASSERT_TRUE(window->list().rows().locate(s("Bl_SerNo"), second));
    qint64 shown = 0;
    qint64 walked = 0;
    QPointer<QTimer> watch = whenModal<Tbillform>([&](Tbillform &bill) {
        shown = dm->fbills.field(s("Bl_SerNo")).asLongLong();
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), 2102);
        bill.BPrior->click();
        walked = dm->fbills.field(s("Bl_SerNo")).asLongLong();
        bill.close();
    });
    window->wwDBGrid1->setFocus();
    QTest::keyClick(window->wwDBGrid1, Qt::Key_Return);
    delete watch;
    EXPECT_EQ(shown, second);
    EXPECT_EQ(walked, first);
    EXPECT_EQ(window->list().rows().field(s("Bl_SerNo")).asLongLong(), second);
    window->close();
}

// The filters as the user sets them: the account, a name typed over the grid, the amount box.
TEST_F(TbilistTest, NarrowsByAccountNameAndAmountWithTheSums)
{
    const qint64 first = savePurchase(1, Supplier, 2);
    const qint64 second = savePurchase(2, 2102, 3);
    Tbilist *window = openList();

    window->ComboBox10->setCurrentIndex(1);
    emit window->ComboBox10->activated(1);
    window->EdAcNum->setText(QString::number(2102));
    window->wwDBGrid1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(listed(*window), QList<qint64>{second});
    EXPECT_EQ(window->Edit1->text(), s("مورد الأدوات"));

    window->ComboBox10->setCurrentIndex(0);
    emit window->ComboBox10->activated(0);
    ASSERT_EQ(listed(*window).size(), 2);
    window->wwDBGrid1->setFocus();
    TestSupport::typeText(window->wwDBGrid1, s("الأدوات"));
    EXPECT_EQ(listed(*window), QList<qint64>{second});
    QTest::keyClick(window->wwDBGrid1, Qt::Key_Backspace);
    EXPECT_EQ(listed(*window).size(), 2);

    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->RadioButton4->click();
    window->Edit2->setText(s("25"));
    window->Edit3->setFocus();
    window->Edit3->setText(s("35"));
    window->wwDBGrid1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(listed(*window), QList<qint64>{second});
    EXPECT_EQ(window->DBEdit1->text(), s("1"));
    EXPECT_EQ(window->DBEdit4->text(), s("30.00"));
    Q_UNUSED(first);
    window->close();
}

// With every account listed, the greyed account boxes name the account of the row the cursor
// is on, and nothing once no row is listed: never an account the list is not narrowed to.
TEST_F(TbilistTest, WithEveryAccountTheBoxesNameOnlyTheCurrentRowsAccount)
{
    savePurchase(1, Supplier, 2);
    savePurchase(2, 2102, 3);
    Tbilist *window = openList();
    ASSERT_EQ(window->ComboBox10->currentIndex(), 0);
    EXPECT_FALSE(window->EdAcNum->isEnabled());
    Platform::Dataset &rows = window->list().rows();
    for (rows.first(); !rows.eof(); rows.next()) {
        const double account = rows.field(s("Bl_acno")).asFloat();
        SCOPED_TRACE(account);
        EXPECT_EQ(window->EdAcNum->text(), QString::number(account, 'f', 0));
    }
    window->wwDBGrid1->setFocus();
    TestSupport::typeText(window->wwDBGrid1, s("لا أحد بهذا الاسم"));
    ASSERT_TRUE(listed(*window).isEmpty());
    EXPECT_EQ(window->EdAcNum->text(), QString());
    EXPECT_EQ(window->Edit1->text(), QString());
    window->close();
}

TEST_F(TbilistTest, LocksRowAfterRowForAnAdministrator)
{
    dm->IsAdmin = true;
    const qint64 first = savePurchase(1, Supplier, 2);
    const qint64 second = savePurchase(2, Supplier, 1);
    Tbilist *window = openList();
    ASSERT_TRUE(window->BLock->isVisibleTo(window));
    window->list().rows().first();
    EXPECT_EQ(window->BLock->text(), s("إقفال"));
    window->BLock->click();
    EXPECT_EQ(window->list().rows().field(s("Bl_SerNo")).asLongLong(), second);
    window->BLock->click();
    for (qint64 serial : {first, second})
        EXPECT_TRUE(value("SELECT Locked FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
                        .toBool());
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_Locked = 0").toInt(), 0);
    window->list().rows().first();
    EXPECT_EQ(window->BLock->text(), s("فك الإقفال"));
    window->close();
}

TEST_F(TbilistTest, ExportsTheListedDocuments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    savePurchase(1, Supplier, 2);
    savePurchase(2, 2102, 3);
    db().execute(s("UPDATE Fbills SET Bl_name = 'مورد الأدوات' WHERE Bl_acno = 2102"));
    Tbilist *window = openList();
    window->RadioButton2->click();
    TestSupport::typeText(window->Edit4, s("الأدوات"));
    ASSERT_EQ(listed(*window).size(), 1);
    const QString folder = pathOf(s("export"));
    QDir().mkpath(folder);
    QString caption;
    whenModal<TExportF>([&](TExportF &exporter) {
        caption = exporter.windowTitle();
        exporter.setCurrentFolder(folder);
        exporter.Edit1->setText(s("المشتريات"));
        exporter.exportClicked();
        exporter.close();
    });
    window->SpeedButton1->click();
    EXPECT_EQ(caption, s("تصدير ") + window->windowTitle());
    QProcess unzip;
    unzip.start(s("unzip"), {s("-p"), QDir(folder).filePath(s("المشتريات.xlsx")),
                             s("xl/sharedStrings.xml")});
    unzip.waitForFinished(30000);
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(strings.contains(s("مورد الأدوات")));
    EXPECT_FALSE(strings.contains(s("مورد<"))) << "only the listed bill";
    unzip.start(s("unzip"), {s("-p"), QDir(folder).filePath(s("المشتريات.xlsx")),
                             s("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains(s("<v>30</v>")));
    window->close();
}

// The list's layout printed through the cups-pdf queue and read back.
TEST_F(TbilistTest, PrintsTheListThroughCups)
{
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!Platform::ReportPrinter::printerNames().contains(queue) || pdftotext.isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
    const QString stamp = TestSupport::printStamp(QStringLiteral("List"));
    savePurchase(1, Supplier, 2);
    savePurchase(2, 2102, 3);
    db().execute(s("UPDATE Fbills SET Bl_name = :n WHERE Bl_acno = 2102"), {{s("n"), stamp}});
    Tbilist *window = openList();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    Platform::Report report =
        window->list().printReport(Documents::BillList::printLayout(3));
    report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    for (const auto &[name, value] :
         std::initializer_list<std::pair<const char *, QVariant>>{
             {"opdate", true}, {"bgdate", s("01/01/2026")}, {"endate", s("31/12/2026")},
             {"amntops", 0}, {"title", s("فواتير المشتريات")}, {"acnum", QString()},
             {"acdesc", QString()}})
        report.setVariable(s(name), value);
    const Platform::PreparedReport prepared = report.prepare();
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    ASSERT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue));
    const QString printedFile =
        TestSupport::printedFile(stamp, before, TestSupport::pdfFolders());
    const QString text = printedFile.isEmpty() ? QString() : TestSupport::pdfText(printedFile);
    ASSERT_FALSE(text.isEmpty()) << "no printed PDF";
    EXPECT_TRUE(text.contains(s("فواتير المشتريات")));
    EXPECT_TRUE(text.contains(s("اسم الحساب")));
    const QString pictures = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!pictures.isEmpty())
        QProcess::execute(s("pdftoppm"), {s("-png"), s("-r"), s("70"), s("-f"), s("1"), s("-l"),
                                          s("1"), s("-singlefile"), printedFile,
                                          QDir(pictures).filePath(s("tbilist-printed"))});
    window->close();
}

// The bill window's Find: the list on the bill's account alone, in the stored order, its
// name in the accounts box; its rows open nothing there.
TEST_F(TbilistTest, FindFromTheBillWindowListsTheAccountsBills)
{
    const qint64 first = savePurchase(1, Supplier, 2);
    savePurchase(2, 2102, 3);
    const qint64 third = savePurchase(3, Supplier, 1);
    dm->DocType = 3;
    dm->DocSide = 2;
    dm->OpenBillSerNo = first;
    QList<qint64> rows;
    QString name;
    bool opened = false;
    QPointer<QTimer> watchList = whenModal<Tbilist>([&](Tbilist &list) {
        rows = listed(list);
        name = list.Edit1->text();
        QPointer<QTimer> watchBill = whenModal<Tbillform>([&](Tbillform &bill) {
            opened = true;
            bill.close();
        });
        QTest::keyClick(list.wwDBGrid1, Qt::Key_Return);
        delete watchBill;
        list.close();
    });
    QPointer<QTimer> watchBill = whenModal<Tbillform>([&](Tbillform &bill) {
        bill.BFind->click();
        bill.close();
    });
    Admin::openRegisteredWindow(s("Tbillform"), nullptr, 2);
    delete watchList;
    delete watchBill;
    EXPECT_EQ(rows, (QList<qint64>{first, third}));
    EXPECT_EQ(name, s("مورد"));
    EXPECT_FALSE(opened);
}

// Print-all prints every listed bill, each as its own job: both bills numbered 7 print (and
// become copies); original to copy marks the listed documents only.
TEST_F(TbilistTest, PrintsEveryListedBillAndTurnsTheListIntoCopies)
{
    if (Platform::ReportPrinter::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "no default printer";
    const qint64 first = savePurchase(7, Supplier, 2);
    const qint64 second = savePurchase(7, 2102, 3);
    const qint64 sale = [&] {
        dm->BrowseMode = false;
        startDocument(1, Customer);
        Documents::LoadBillAccounts();
        addLine(1, 10);
        Core::TAcntKaed kaed;
        Documents::SaveBill(kaed);
        return current();
    }();
    TFrmPreview preview;
    FrmPreview = &preview;
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    Tbilist *window = openList();
    auto flag = [&](qint64 serial) {
        return value("SELECT ifnull(Bl_flag, 0) FROM Fbills WHERE Bl_SerNo = :s",
                     {{s("s"), serial}}).toInt();
    };
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window->Button2->click();
    EXPECT_EQ(flag(first), 1);
    EXPECT_EQ(flag(second), 1);
    EXPECT_EQ(flag(sale), 0);

    db().execute(s("UPDATE Fbills SET Bl_flag = 0"));
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->ComboBox10->setCurrentIndex(1);
    emit window->ComboBox10->activated(1);
    window->EdAcNum->setText(QString::number(Supplier));
    window->wwDBGrid1->setFocus();
    QApplication::processEvents();
    window->Button1->click();
    EXPECT_EQ(flag(first), 1);
    EXPECT_EQ(flag(second), 0);
    EXPECT_EQ(flag(sale), 0);
    window->close();
    FrmPreview = nullptr;
}

// The notices of bills without entries come under the list when there are some; with them the
// window still fits the screen and the list keeps its eight rows.
TEST_F(TbilistTest, ShowsTheBillsWithoutEntryOnlyWhenThereAreSome)
{
    const qint64 bill = savePurchase(1, Supplier, 2);
    Tbilist *window = openList();
    EXPECT_FALSE(window->GroupBox8->isVisibleTo(window));
    TestSupport::expectWindowFits(*window, "wwDBGrid1");
    window->close();
    db().execute(s("UPDATE Fbills SET Bl_rcrd = 0 WHERE Bl_SerNo = :s"), {{s("s"), bill}});
    window = openList();
    EXPECT_TRUE(window->GroupBox8->isVisibleTo(window));
    screenshot(*window, "tbilist-missing.png");
    TestSupport::expectWindowFits(*window, "wwDBGrid1");
    window->close();
}

// The account card's road: the list prepared on one account without being shown, walked by a
// document window opened next.
TEST_F(TbilistTest, ShowAccountBillsPreparesTheListOnOneAccount)
{
    const qint64 first = savePurchase(1, Supplier, 2);
    savePurchase(2, 2102, 3);
    dm->DocType = 3;
    Documents::ShowAccountBills(Supplier, QDate(2026, 1, 1), QDate(2026, 12, 31), true);
    ASSERT_NE(bilist, nullptr);
    EXPECT_FALSE(bilist->isVisible());
    EXPECT_EQ(bilist->tag(), 2);
    Platform::Dataset *walked = Core::FormLists::list(Core::FormList::Bills);
    ASSERT_EQ(walked, &bilist->list().rows());
    EXPECT_EQ(listed(*bilist), QList<qint64>{first});
    delete bilist;
    EXPECT_EQ(Core::FormLists::list(Core::FormList::Bills), nullptr);
}

// Each caption of the sums stands over the box it names, for bills and for vouchers (whose
// cheque sums are the last boxes), in the local currency and in the documents' own.
TEST_F(TbilistTest, EachSumsCaptionStandsOverItsBox)
{
    struct Case
    {
        const char *name;
        int type;
        int side;
        int currency;   // CBSelCur's item: 0 local
        const char *caption;
        const char *box;
    };
    const Case cases[] = {
        {"purchases: before VAT", 3, 2, 0, "Label1", "DBEdit2"},
        {"purchases: VAT", 3, 2, 0, "Label5", "DBEdit3"},
        {"receipts: cheques", 57, 1, 0, "Label1", "DBEdit8"},
        {"receipts: cash", 57, 1, 0, "Label5", "DBEdit6"},
        {"receipts: total", 57, 1, 0, "", "DBEdit7"},
        {"receipts in currency: cheques", 57, 1, 1, "Label1", "DBEdit9"},
        {"receipts in currency: cash", 57, 1, 1, "Label5", "DBEdit3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->DocType = c.type;
        dm->DocSide = c.side;
        Tbilist window;
        window.setTag(0);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        TestSupport::showWindow(window);
        if (c.currency != 0) {
            window.CBSelCur->setCurrentIndex(c.currency);
            emit window.CBSelCur->activated(c.currency);
            QApplication::processEvents();
        }
        auto *box = window.findChild<QLineEdit *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        // The caption named, or the one caption above the total.
        QLabel *caption = nullptr;
        for (QLabel *label : window.findChildren<QLabel *>())
            if (label->isVisible() && (*c.caption ? label->objectName() == QLatin1String(c.caption)
                                                  : label->text() == s("مجموع الكلي")))
                caption = label;
        ASSERT_NE(caption, nullptr);
        const QRect boxPlace(box->mapTo(&window, QPoint(0, 0)), box->size());
        const QRect captionPlace(caption->mapTo(&window, QPoint(0, 0)), caption->size());
        EXPECT_LT(captionPlace.bottom(), boxPlace.top());
        EXPECT_GE(captionPlace.left(), boxPlace.left() - 2)
            << captionPlace.left() << " " << boxPlace.left();
        EXPECT_LE(captionPlace.right(), boxPlace.right() + 2)
            << captionPlace.right() << " " << boxPlace.right();
        if (c.type == 57 && c.currency == 0)
            screenshot(window, "tbilist-receipts.png");
        window.close();
    }
}

// Every filter of the list is in the keyboard's way: Tab from the first focus reaches each box,
// choice and list (a group entered on its chosen item), the grid and the buttons, and Shift+Tab
// walks back through them all; leaving the dates reruns the list without taking the keyboard
// from the box Tab went on to, and Enter moves on from every filter.
TEST_F(TbilistTest, TabAndShiftTabReachEveryFilter)
{
    savePurchase(1, Supplier, 2);
    Tbilist *window = openList();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(TestSupport::missedByTab(*window), "");
    window->wwDBDateTimePicker2->setFocus();
    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_TRUE(TestSupport::focusIsIn(window->RbNumAll)) << TestSupport::focusName();
    EXPECT_EQ(TestSupport::controlsKeepingKey(*window, Qt::Key_Return), "");
    window->close();
}

// Purchase bills of an ordinary year, one of them in the millions: the list's columns are as
// wide as their titles and figures, so that the columns up to the VAT year show whole on the
// 1280-pixel screen, each figure and title whole.
TEST_F(TbilistTest, TheColumnsUpToTheYearShowWholeOnTheScreen)
{
    for (int number = 1; number <= 3; ++number)
        savePurchase(number, Supplier, number == 3 ? 125000 : 2);
    db().execute(s("UPDATE Fbills SET Bl_Year = 2026, Bl_Month = 12"));
    Tbilist *window = openList();
    const Platform::DataGrid &grid = *window->wwDBGrid1;
    ASSERT_EQ(grid.model()->rowCount(), 3);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_LE(least.width(), TestSupport::ScreenWidth);
    EXPECT_LE(window->frameGeometry().width(), TestSupport::ScreenWidth);
    EXPECT_EQ(TestSupport::gridPartsCutShort(grid, true).join(s(", ")).toStdString(), "");
    const int year = grid.columnOfField(s("Bl_Year"));
    ASSERT_GE(year, 0);
    EXPECT_EQ(grid.model()->index(0, year).data().toString(), s("2026"));
    const QHeaderView *titles = grid.horizontalHeader();
    EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->minimum());
    for (int column = 0; column <= year; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(titles->sectionViewportPosition(column), 0);
        EXPECT_LE(titles->sectionViewportPosition(column) + titles->sectionSize(column),
                  grid.viewport()->width());
    }
    screenshot(*window, "tbilist-columns.png");
    window->close();
}

// The list of each type, shown as the menu opens it on the 1280 x 800 screen, with a document in
// the millions and notes longer than a row holds: the grid needs no sideways scroll, every
// column but the notes shows its title and figures whole, the notes take the width left, cut
// short and whole as their tooltip, and the grid shows eight rows at least. A restaurant's
// sales bills add the hall and the table, served in the hall the restaurant named, at tables
// numbered as its floor plan has them.
TEST_F(TbilistTest, EveryTypesListFitsTheScreenWithTheNotesTakingTheRest)
{
    const QString note = s("توريد حسب عرض السعر المرسل للعميل مع خصم خاص بمناسبة نهاية العام "
                           "وتوصيل إلى مستودع العميل في المنطقة الصناعية الثانية على دفعتين");
    ASSERT_GE(note.size(), 100);
    db().execute(s("INSERT INTO Hales (Num, Name) VALUES (3, 'صالة العائلات - الطابق الثاني')"));
    const int tables[] = {1, 4, 7, 12, 15, 23, 38, 40, 105, 120};
    const int types[] = {1,  2,  3,  4,  11, 13, 47, 48, 50, 51, 52, 53,
                         54, 55, 56, 57, 58, 59, 65, 66, 67, 68, 111, 130};
    for (const int type : types)
        for (int number = 1; number <= 10; ++number) {
            const double net = number == 3 ? 1234567.89 : 150.0 * number;
            db().execute(
                s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Bl_rcrd, "
                  "Bl_ntotal, Bl_ntotal2, Bl_vatpc, Bl_vatam, Bl_vatam2, Bl_pay, Bl_pay2, "
                  "Bl_total, Bl_total2, Bl_Month, Bl_Year, Bl_user, Bl_cur, Bl_CurPrice, "
                  "Bl_note, Bl_AcNext, Bl_HPay, Bl_offer, Bl_HaleNo, Bl_TableeNo, Bl_SaleMan) "
                  "VALUES (:t, :n, :d, 1201, 'شركة النور للتجارة', :r, :a, :a, 16, :v, :v, :p, "
                  ":p, :a, :a, :m, :y, '1', 1, 1, :note, 1101, 1, :o, 3, :table, 0)"),
                {{s("t"), type}, {s("n"), 1000 + number}, {s("table"), tables[number - 1]},
                 {s("d"), dm->FiscalBegin.addDays(number)}, {s("r"), 200 + number},
                 {s("a"), net}, {s("v"), net * 0.16}, {s("p"), net * 1.16},
                 {s("m"), dm->FiscalBegin.month()}, {s("y"), dm->FiscalBegin.year()},
                 {s("note"), note}, {s("o"), net * 0.2}});
        }
    struct Case
    {
        int type;
        int workType;
    };
    QList<Case> cases;
    for (const int type : types)
        cases.append({type, 0});
    cases.append({1, 3});
    const int workType = dm->WorkType;
    const auto restore = qScopeGuard([this, workType] { dm->WorkType = workType; });
    for (const Case &c : std::as_const(cases)) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", work " + std::to_string(c.workType));
        dm->WorkType = c.workType;
        dm->DocType = c.type;
        dm->DocSide = 1;
        Tbilist window;
        window.setTag(0);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        TestSupport::showWindow(window);
        const Platform::DataGrid &grid = *window.wwDBGrid1;
        ASSERT_EQ(grid.model()->rowCount(), 10);
        EXPECT_TRUE(QRect(0, 0, TestSupport::ScreenWidth, TestSupport::ScreenHeight)
                        .contains(window.frameGeometry()));
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
        EXPECT_GE(TestSupport::visibleRows(grid), TestSupport::LeastGridRows);
        EXPECT_EQ(grid.columnOfField(s("Bl_HaleNo")) >= 0, c.workType == 3 && c.type == 1);

        const int notes = grid.columnOfField(s("blnote"));
        ASSERT_EQ(notes, grid.model()->columnCount() - 1);
        const QHeaderView *titles = grid.horizontalHeader();
        EXPECT_EQ(titles->length(), grid.viewport()->width());
        EXPECT_EQ(TestSupport::titlesCutShort(grid).join(s(", ")).toStdString(), "");
        QStringList cut = TestSupport::cellsCutShort(grid);
        const qsizetype notesCut =
            cut.removeIf([](const QString &cell) { return cell.startsWith(s("ملاحظات: ")); });
        EXPECT_EQ(cut.join(s(", ")).toStdString(), "");

        const QModelIndex cell = grid.model()->index(0, notes);
        ASSERT_EQ(cell.data().toString(), note.left(100));
        if (notesCut > 0) {
            const QPoint place = grid.visualRect(cell).center();
            QHelpEvent help(QEvent::ToolTip, place, grid.viewport()->mapToGlobal(place));
            QApplication::sendEvent(grid.viewport(), &help);
            EXPECT_EQ(QToolTip::text(), note.left(100));
            QToolTip::hideText();
        }
        if (c.type == 1)
            screenshot(window, c.workType == 3 ? "tbilist-restaurant-notes.png"
                                               : "tbilist-notes.png");
        if (c.workType != 3) {
            // Two-line titles are enough for every other list: its titles keep the grid's type.
            EXPECT_EQ(titles->font().pointSizeF(), grid.font().pointSizeF());
        } else {
            // The restaurant's titles take a smaller type; the foreign currencies, of which it
            // has no bill, leave the columns their titles' width: the titles take back theirs.
            EXPECT_LT(titles->font().pointSizeF(), grid.font().pointSizeF());
            window.CBSelCur->setFocus();
            TestSupport::pressKey(Qt::Key_Down);
            ASSERT_EQ(window.CBSelCur->currentIndex(), 1);
            ASSERT_EQ(grid.model()->rowCount(), 0);
            EXPECT_EQ(titles->font().pointSizeF(), grid.font().pointSizeF());
            EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
            EXPECT_EQ(TestSupport::titlesCutShort(grid).join(s(", ")).toStdString(), "");
        }
        window.close();
    }
}
