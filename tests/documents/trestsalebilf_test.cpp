#include "documents/documentwindows.h"
#include "documents/tbilldeliveries.h"
#include "documents/trestsalebilf.h"
#include "restaurantfixture.h"
#include "saletotalswhole.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedasshown.h"
#include "tests/support/printedpdf.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/companyopening.h"
#include "core/formlists.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/keyboard.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The restaurant window driven as a waiter and a cashier drive it, offscreen.
class TRestSaleBilFTest : public RestaurantTest
{
protected:
    void SetUp() override
    {
        RestaurantTest::SetUp();
        Documents::registerDocumentWindows();
        Platform::setKeyboard(&keyboard);
        // The menu: group 100 with the three dishes.
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu) "
                       "VALUES (100, 'المطبخ', 0, 0, 1)"));
        db().execute(s("UPDATE Finmast SET M_FLW = 100, M_slpr1 = M_NUM + 0.5 "
                       "WHERE M_NUM IN (7, 8, 9)"));
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
    }

    void TearDown() override
    {
        Platform::setKeyboard(nullptr);
        RestaurantTest::TearDown();
    }

    // Opens the window for `type` and runs `act` on it once it shows; closes it afterwards.
    void withWindow(int type, const std::function<void(TRestSaleBilF &)> &act)
    {
        dm->DocType = type;
        dm->DocSide = 1;
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        QPointer<QTimer> watch = whenModal<TRestSaleBilF>([act](TRestSaleBilF &window) {
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s("TRestSaleBilF"), nullptr, 0,
                                    type == 20 ? s("تسجيل طلبية مطعم") : s("تسجيل مبيعات مطعم"));
        delete watch;
    }

    static void chooseHall(TRestSaleBilF &window, int hall)
    {
        for (int tab = 0; tab < window.HallTabs->count(); ++tab)
            if (window.HallTabs->tabData(tab).toInt() == hall)
                window.HallTabs->setCurrentIndex(tab);
    }

    // Clicks table `table` of hall `hall` on the map.
    static void clickTable(TRestSaleBilF &window, int hall, int table)
    {
        chooseHall(window, hall);
        for (QLabel *label : std::as_const(window.TableLabels))
            if (label->isVisible() && label->property("TableNumber").toInt() == table) {
                QTest::mouseClick(label, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "table " << table << " is not on the map";
    }

    static QLabel *tableLabel(TRestSaleBilF &window, int table)
    {
        for (QLabel *label : std::as_const(window.TableLabels))
            if (label->isVisible() && label->property("TableNumber").toInt() == table)
                return label;
        return nullptr;
    }

    // Double-clicks the dish in row `row` of the menu.
    static void orderDish(TRestSaleBilF &window, int row)
    {
        window.ItemsGrid->setCurrentCell(row, 0);
        emit window.ItemsGrid->cellDoubleClicked(row, 0);
    }

    Platform::RecordingKeyboard keyboard;
};

// A waiter takes an order at table 2 of hall 3 from the map and the menu; the cashier's bill
// of that table pulls it, is saved and printed, and the table is free again.
TEST_F(TRestSaleBilFTest, AnOrderTakenAtATableIsBilledAndPrinted)
{
    withWindow(20, [this](TRestSaleBilF &window) {
        EXPECT_EQ(window.windowTitle(), s("تسجيل طلبية مطعم"));
        ASSERT_EQ(window.HallTabs->count(), 3);
        EXPECT_EQ(window.HallTabs->tabText(1), s("الحديقة"));
        ASSERT_EQ(window.GroupButtons->buttons().size(), 1);
        EXPECT_EQ(window.ItemsGrid->rowCount(), 3);
        window.BNew->click();
        clickTable(window, 3, 2);
        EXPECT_EQ(dm->fbills.field(s("Bl_HaleNo")).asInt(), 3);
        EXPECT_EQ(dm->fbills.field(s("Bl_TableeNo")).asInt(), 2);
        orderDish(window, 0);
        orderDish(window, 0);
        orderDish(window, 2);
        EXPECT_EQ(dm->fborder.recordCount(), 3);
        window.Bsave->click();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_EQ(tableState(3, 2), Documents::TableOccupied);
        QLabel *label = tableLabel(window, 2);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->styleSheet().contains(s("#0000ff")));
        // The window fits the smallest screen it is used on, its buttons in reach.
        window.resize(1280, 800);
        QApplication::processEvents();
        EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
        EXPECT_LE(TestSupport::leastSize(window).height(), 800);
        EXPECT_TRUE(window.rect().contains(window.BClose->mapTo(&window, QPoint(2, 2))));
        screenshot(window, "restaurant_order.png");
        // The tables panel opens over the menu and closes again onto the map.
        window.Button2->click();
        EXPECT_EQ(window.LowerLeft->currentIndex(), 1);
        screenshot(window, "restaurant_tables.png");
        window.Button2->click();
        EXPECT_EQ(window.LowerLeft->currentIndex(), 0);
    });
    const qint64 order = value("SELECT max(Bl_SerNo) FROM Fbills WHERE Bl_type = 20").toLongLong();
    EXPECT_EQ(value("SELECT total(Or_qnt) FROM Fborder WHERE Or_BlSerNo = :o",
                    {{s("o"), order}}).toDouble(), 3);

    TFrmPreview preview;
    FrmPreview = &preview;
    const bool printer = !Platform::ReportPrinter::defaultPrinterName().isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    // A short stamp: the guest's name box of the bill layout holds about a dozen Latin letters, and
    // a longer name of wide letters comes back from the printed page cut.
    const QString stamp = TestSupport::printStamp(QStringLiteral("G"));
    withWindow(1, [&](TRestSaleBilF &window) {
        window.BNew->click();
        clickTable(window, 3, 2);
        EXPECT_EQ(dm->fborder.recordCount(), 2);   // items 7 (twice) and 9, summed
        EXPECT_EQ(dm->fbills.field(s("Bl_order")).asLongLong(), order);
        dm->fbills.edit();
        dm->fbills.field(s("Bl_name")).setValue(stamp);
        dm->fbills.post();
        window.ComboBox1->setCurrentIndex(1);
        EXPECT_EQ(dm->fbills.field(s("Bl_HPay")).asInt(), 1);
        window.Bsave->click();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_EQ(tableState(3, 2), Documents::TableFree);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 2 * 7.5 + 9.5);
        window.resize(1280, 800);
        QApplication::processEvents();
        EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
        EXPECT_LE(TestSupport::leastSize(window).height(), 800);
        screenshot(window, "restaurant_bill.png");
        if (printer) {
            const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window, Qt::Key_F10);
            const QString text = TestSupport::printedText(stamp, before);
            EXPECT_TRUE(text.contains(s("مشاوي مشكلة"))) << text.toStdString();
            EXPECT_TRUE(text.contains(s("24.50"))) << text.toStdString();
            EXPECT_EQ(dm->fbills.field(s("Bl_flag")).asInt(), 1);
        }
    });
    FrmPreview = nullptr;
    EXPECT_EQ(stored(order, "BL_bill").toLongLong(),
              value("SELECT max(Bl_SerNo) FROM Fbills WHERE Bl_type = 1").toLongLong());
    expectBooksAgree();
}

// Closing with changes asks whether to save them: No returns to the last saved state, Yes
// saves in full.
TEST_F(TRestSaleBilFTest, ClosingWithChangesAsksToSaveThem)
{
    const qint64 order = saveOrder(3, 1, {{7, 1, 7.5}});
    dm->fbills.setFilter(QString());
    for (const auto answer : {Platform::MessageService::Answer::No,
                              Platform::MessageService::Answer::Yes}) {
        m_messages.clear();
        m_messages.queueAnswer(answer);
        withWindow(20, [&](TRestSaleBilF &window) {
            ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), order));
            window.BEdit->click();
            orderDish(window, 1);
            window.close();
        });
        EXPECT_EQ(m_messages.shownTexts().value(0), s("هل تريد حفظ التغيرات ؟"));
        EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_BlSerNo = :o", {{s("o"), order}})
                      .toInt(),
                  answer == Platform::MessageService::Answer::Yes ? 2 : 1);
        EXPECT_FALSE(Core::HasDocumentEdits());
    }
    expectBooksAgree();
}

namespace {

QString defaultDestination()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    lpstat.waitForFinished(10000);
    return QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
}

QStringList kitchenFolder(const char *queue)
{
    return {QStringLiteral("/var/spool/cups-pdf/") + QString::fromLatin1(queue)};
}

} // namespace

// An order of kitchens 1 and 2 and an item of no kitchen: each kitchen's queue prints only its
// lines, the rest goes to the default printer, and the default printer stays what it was. A
// kitchen whose queue is not installed is named, and the default printer takes its ticket.
TEST_F(TRestSaleBilFTest, KitchenTicketsGoToTheirKitchensQueues)
{
    const QStringList queues = Platform::ReportPrinter::printerNames();
    if (!queues.contains(s("Kitchen1")) || !queues.contains(s("Kitchen2"))
        || Platform::ReportPrinter::defaultPrinterName().isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "the kitchen queues of scripts/start-print-queue.sh are not there";
    const QString grill = TestSupport::printStamp(QStringLiteral("Grill"));
    const QString sweet = TestSupport::printStamp(QStringLiteral("Sweet"));
    const QString juice = TestSupport::printStamp(QStringLiteral("Juice"));
    auto orderOf = [&]() {
        const qint64 order = saveOrder(3, 1, {{7, 2, 7.5}, {8, 1, 8.5}, {9, 3, 9.5}});
        db().execute(s("UPDATE Fborder SET Or_desc = CASE Or_InvNum WHEN 7 THEN :g WHEN 8 THEN :s "
                       "ELSE :j END WHERE Or_BlSerNo = :o"),
                     {{s("g"), grill}, {s("s"), sweet}, {s("j"), juice}, {s("o"), order}});
        return order;
    };
    const QString destination = defaultDestination();
    const qint64 order = orderOf();
    QList<Documents::KitchenTicket> tickets = Documents::KitchenTickets(order);
    ASSERT_EQ(tickets.size(), 3);
    EXPECT_EQ(tickets.at(0).printer, s("Kitchen1"));
    EXPECT_EQ(tickets.at(1).printer, s("Kitchen2"));
    EXPECT_EQ(tickets.at(2).printer, QString());

    const QHash<QString, QDateTime> before1 = TestSupport::pdfFiles(kitchenFolder("Kitchen1"));
    const QHash<QString, QDateTime> before2 = TestSupport::pdfFiles(kitchenFolder("Kitchen2"));
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    EXPECT_EQ(Documents::PrintKitchenTickets(order), 3);
    const QString first = TestSupport::printedText(grill, before1, kitchenFolder("Kitchen1"));
    const QString second = TestSupport::printedText(sweet, before2, kitchenFolder("Kitchen2"));
    const QString rest = TestSupport::printedText(juice, before);
    const struct { const QString *text; const QString *own; } expected[] = {
        {&first, &grill}, {&second, &sweet}, {&rest, &juice}};
    for (const auto &ticket : expected) {
        SCOPED_TRACE(ticket.own->toStdString());
        ASSERT_FALSE(ticket.text->isEmpty()) << "no ticket printed";
        for (const QString *stamp : {&grill, &sweet, &juice})
            EXPECT_EQ(ticket.text->contains(*stamp), stamp == ticket.own) << ticket.text->toStdString();
        EXPECT_TRUE(ticket.text->contains(s("الحديقة"))) << ticket.text->toStdString();
    }
    EXPECT_EQ(stored(order, "Bl_flag").toInt(), 1);
    EXPECT_EQ(defaultDestination(), destination);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();

    // Kitchen 2's queue is missing: named, and its lines print on the default printer.
    QThread::sleep(1);
    db().execute(s("UPDATE Kitchens SET PrinterName = 'NoSuchKitchen' WHERE Num = 2"));
    const qint64 again = orderOf();
    const QHash<QString, QDateTime> beforeMissing = TestSupport::pdfFiles();
    EXPECT_EQ(Documents::PrintKitchenTickets(again), 3);
    EXPECT_TRUE(m_messages.lastText().contains(s("NoSuchKitchen"))) << messagesShown().toStdString();
    const QString moved = TestSupport::printedText(sweet, beforeMissing);
    EXPECT_FALSE(moved.contains(juice)) << moved.toStdString();
    EXPECT_FALSE(moved.isEmpty());
    EXPECT_EQ(defaultDestination(), destination);
}

// The order's print button without F10 shows each kitchen's ticket in the preview, one after
// the other, its print dialog offering that kitchen's printer; a ticket only looked at leaves
// the order unprinted.
TEST_F(TRestSaleBilFTest, KitchenTicketsArePreviewedWithTheirKitchensPrinters)
{
    const QStringList queues = Platform::ReportPrinter::printerNames();
    const QString defaultQueue = Platform::ReportPrinter::defaultPrinterName();
    if (!queues.contains(s("Kitchen1")) || !queues.contains(s("Kitchen2"))
        || defaultQueue.isEmpty())
        GTEST_SKIP() << "the kitchen queues of scripts/start-print-queue.sh are not there";
    const qint64 order = saveOrder(3, 1, {{7, 2, 7.5}, {8, 1, 8.5}, {9, 3, 9.5}});
    TFrmPreview preview;
    FrmPreview = &preview;
    const auto unset = qScopeGuard([] { FrmPreview = nullptr; });
    QStringList shown;       // the dishes of each ticket previewed
    QStringList offered;     // the printer each print dialog offered
    bool asked = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            offered << dialog->printer()->printerName();
            dialog->reject();
            return;
        }
        if (!preview.isVisible() || preview.isPreparing()) {
            asked = false;
            return;
        }
        if (asked) {
            preview.reject();
            return;
        }
        asked = true;
        QStringList dishes;
        for (const char *dish : {"مشاوي مشكلة", "كنافة", "عصير"})
            if (preview.preparedReport()->text().contains(s(dish)))
                dishes << s(dish);
        shown << dishes.join(s("+"));
        QTimer::singleShot(0, &preview, [&preview] { preview.BPrint->click(); });
    });
    withWindow(20, [&](TRestSaleBilF &window) {
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), order));
        watch.start();
        window.BPrint->click();
        watch.stop();
    });
    EXPECT_EQ(offered, (QStringList{s("Kitchen1"), s("Kitchen2"), defaultQueue}));
    EXPECT_EQ(shown, (QStringList{s("مشاوي مشكلة"), s("كنافة"), s("عصير")}));
    EXPECT_EQ(stored(order, "Bl_flag").toInt(), 0);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
}

// A kitchen without a printer and an item without a kitchen share the default printer's ticket.
TEST_F(TRestSaleBilFTest, LinesOfNoPrintedKitchenShareOneTicket)
{
    db().execute(s("UPDATE Kitchens SET PrinterName = '' WHERE Num = 2"));
    const qint64 order = saveOrder(3, 1, {{7, 1, 7.5}, {8, 1, 8.5}, {9, 1, 9.5}});
    const QList<Documents::KitchenTicket> tickets = Documents::KitchenTickets(order);
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_EQ(tickets.at(0).kitchen, 1);
    EXPECT_EQ(tickets.at(0).lines, 1);
    EXPECT_EQ(tickets.at(1).printer, QString());
    EXPECT_EQ(tickets.at(1).lines, 2);
    // Without kitchens, one ticket of every line.
    db().execute(s("DELETE FROM Kitchens"));
    const QList<Documents::KitchenTicket> one = Documents::KitchenTickets(order);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0).lines, 3);
}

// A kitchen ticket of a 50-letter hall, waiter, dish and note, on A5 and on the thermal roll:
// every caption and name prints whole on one page, the dish, its note and the hall and waiter
// taking the lines they need.
TEST_F(TRestSaleBilFTest, KitchenTicketsShowLongNamesWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    db().execute(s("DELETE FROM Kitchens"));
    db().execute(s("UPDATE Hales SET Name = :n WHERE Num = 3"), {{s("n"), name}});
    db().execute(s("UPDATE Nadel SET Name = :n WHERE Num = 1"), {{s("n"), name}});
    const qint64 order = saveOrder(3, 1, {{7, 1234.567, 7.5}});
    db().execute(s("UPDATE Fborder SET Or_desc = :n, Or_Notes = :n WHERE Or_BlSerNo = :o"),
                 {{s("n"), name}, {s("o"), order}});
    db().execute(s("UPDATE Fbills SET Bl_AcNext = 1 WHERE Bl_SerNo = :o"), {{s("o"), order}});
    for (const auto &[small, layout] :
         {std::pair{false, "frRQOFItems"}, {true, "frOrderP7rariah"}}) {
        SCOPED_TRACE(layout);
        db().execute(s("UPDATE Counters SET BillPrintSmall = :s WHERE Counter_No = 20"),
                     {{s("s"), small}});
        int shown = 0;
        Documents::PrintKitchenTickets(order, [&](Platform::Report &report, const QString &) {
            ++shown;
            EXPECT_EQ(report.name(), s(layout));
            TestSupport::expectPrintedWhole(report, name, {"1234.567"},
                                            s("ticket-") + s(layout) + s(".pdf"));
        });
        EXPECT_EQ(shown, 1);
    }
}

// An order printed for a user who is not an administrator cannot be edited, but it can still
// move to another table: the old table is freed, the new one occupied.
TEST_F(TRestSaleBilFTest, APrintedOrderStillMovesToAnotherTable)
{
    const qint64 order = saveOrder(3, 1, {{7, 1, 7.5}});
    db().execute(s("UPDATE Fbills SET Bl_flag = 1 WHERE Bl_SerNo = :o"), {{s("o"), order}});
    addUser("waiter", {{20, Right::All}});
    logInAs("waiter");
    withWindow(20, [&](TRestSaleBilF &window) {
        ASSERT_EQ(dm->fbills.field(s("Bl_SerNo")).asLongLong(), order);
        EXPECT_FALSE(window.BEdit->isEnabled());
        EXPECT_FALSE(window.TableBox->isReadOnly());
        EXPECT_TRUE(window.Bsave->isEnabled());
        window.TableBox->setFocus();
        window.TableBox->selectAll();
        TestSupport::typeText(window.TableBox, s("4"));
        window.DBMemo1->setFocus();
        window.Bsave->click();
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    });
    EXPECT_EQ(stored(order, "Bl_TableeNo").toInt(), 4);
    EXPECT_EQ(tableState(3, 1), Documents::TableFree);
    EXPECT_EQ(tableState(3, 4), Documents::TableOccupied);
}

// Closing on a stored order without lines asks to erase it: No keeps it, Yes erases it and
// frees its table.
TEST_F(TRestSaleBilFTest, ClosingOnADocumentWithoutLinesOffersToEraseIt)
{
    const qint64 order = saveOrder(3, 5, {});
    EXPECT_EQ(tableState(3, 5), Documents::TableOccupied);
    for (const auto answer : {Platform::MessageService::Answer::No,
                              Platform::MessageService::Answer::Yes}) {
        m_messages.clear();
        m_messages.queueAnswer(answer);
        withWindow(20, [&](TRestSaleBilF &window) {
            ASSERT_EQ(dm->fbills.field(s("Bl_SerNo")).asLongLong(), order);
            window.close();
        });
        ASSERT_FALSE(m_messages.shown().isEmpty());
        EXPECT_EQ(m_messages.shown().first().text, s("هل تريد حذف هذا السجل "));
        EXPECT_EQ(m_messages.shown().first().title, s("البيانات غير كاملة"));
        EXPECT_EQ(stored(order, "Bl_type").isValid(), answer == Platform::MessageService::Answer::No);
    }
    EXPECT_EQ(tableState(3, 5), Documents::TableFree);
}

// Opened to print the dispatch list (Tag 7), the window prints the listed orders' kitchen
// tickets, marks them printed and closes.
TEST_F(TRestSaleBilFTest, PrintingTheListPrintsTheOrdersTickets)
{
    if (Platform::ReportPrinter::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "no default printer";
    db().execute(s("DELETE FROM Kitchens"));
    const qint64 first = saveOrder(3, 1, {{7, 1, 7.5}});
    const qint64 second = saveOrder(3, 2, {{9, 1, 9.5}});
    Platform::Dataset list(&db());
    list.setSql(s("SELECT Bl_type, Bl_num, Bl_SerNo FROM Fbills WHERE Bl_SerNo IN (:a, :b) "
                  "ORDER BY Bl_SerNo"));
    list.params() = Platform::Params{{s("a"), first}, {s("b"), second}};
    list.open();
    Core::FormLists::setList(Core::FormList::Dispatches, &list);
    TFrmPreview preview;
    FrmPreview = &preview;
    dm->DocType = 20;
    dm->BrowseMode = true;
    Admin::openRegisteredWindow(s("TRestSaleBilF"), nullptr, 7, s("طلبية مطعم"));
    FrmPreview = nullptr;
    Core::FormLists::setList(Core::FormList::Dispatches, nullptr);
    for (qint64 order : {first, second})
        EXPECT_EQ(stored(order, "Bl_flag").toInt(), 1);
}

// Opened by a list or a report on a document that is no longer there, the window stays where it
// is and says nothing.
TEST_F(TRestSaleBilFTest, AMissingDocumentIsNotReported)
{
    dm->OpenBillSerNo = 987654;
    dm->DocType = 1;
    dm->DocSide = 1;
    dm->BrowseMode = true;
    QPointer<QTimer> watch = whenModal<TRestSaleBilF>([](TRestSaleBilF &window) {
        window.close();
    });
    Admin::openRegisteredWindow(s("TRestSaleBilF"), nullptr, 2, s("فاتورة بيع مطعم"));
    delete watch;
    EXPECT_FALSE(messagesShown().contains(s("لم أجد السجل"))) << messagesShown().toStdString();
}

// A dish's number scanned into the lines of a new order or bill at a table (its digits and Enter
// at a scanner's speed) lands in the item of the line; the table and the number stay as they
// were.
TEST_F(TRestSaleBilFTest, AScannedDishLandsInItsLine)
{
    for (const int type : {20, 1}) {
        SCOPED_TRACE(type);
        withWindow(type, [this](TRestSaleBilF &window) {
            window.BNew->click();
            clickTable(window, 3, 2);
            ASSERT_TRUE(dm->fborder.isEmpty());
            const QString number = dm->fbills.field(s("Bl_num")).asString();
            window.WwDbGrid1->setFocus(Qt::TabFocusReason);
            TestSupport::queueKeys(s("7\r"));
            TestSupport::settle();
            ASSERT_EQ(dm->fborder.recordCount(), 1) << messagesShown().toStdString();
            EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 7);
            EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
            EXPECT_EQ(dm->fbills.field(s("Bl_HaleNo")).asInt(), 3);
            EXPECT_EQ(dm->fbills.field(s("Bl_TableeNo")).asInt(), 2);
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == window.WwDbGrid1 || window.WwDbGrid1->isAncestorOf(focus));
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// A waiter types a whole order at a fast typist's speed: each dish's number, Enter, its
// quantity, Enter past the notes (or the price) to the next line. Every dish lands in its own
// line with its own quantity, whether the window catches up between keys (a typist at 12 ms a
// key) or all the keys wait for it (a scanner).
TEST_F(TRestSaleBilFTest, AnOrderTypedFastKeepsEveryLine)
{
    struct Case
    {
        int type;
        bool atOnce;
        QString keys;
    };
    // Orders show item, name, quantity, notes; bills item, name, quantity, price, total.
    const QString order = s("7\r2\r\r8\r3\r\r9\r1\r");
    const QString bill = s("7\r2\r\r\r8\r3\r\r\r9\r1\r");
    const Case cases[] = {{20, false, order}, {20, true, order}, {1, false, bill}, {1, true, bill}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.atOnce ? " at once" : " paced"));
        withWindow(c.type, [this, &c](TRestSaleBilF &window) {
            window.BNew->click();
            clickTable(window, 3, 2);
            window.WwDbGrid1->setFocus(Qt::TabFocusReason);
            if (c.atOnce) {
                TestSupport::queueKeys(c.keys);
            } else {
                for (const QChar key : c.keys) {
                    TestSupport::queueKeys(QString(key));
                    TestSupport::settle();
                }
            }
            TestSupport::settle();
            window.WwDbGrid1->commitEditor();
            if (dm->fborder.isEditing())
                dm->fborder.post();
            std::vector<std::pair<double, double>> lines;
            for (dm->fborder.first(); !dm->fborder.eof(); dm->fborder.next())
                lines.emplace_back(dm->fborder.field(s("Or_InvNum")).asFloat(),
                                   dm->fborder.field(s("Or_qnt")).asFloat());
            const std::vector<std::pair<double, double>> expected = {{7, 2}, {8, 3}, {9, 1}};
            EXPECT_EQ(lines, expected) << messagesShown().toStdString();
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// On the whole screen the restaurant window shares with its map and menu, the header still
// shows a seven-digit account number whole: the map takes none of its digits. The header
// shows no time.
TEST_F(TRestSaleBilFTest, TheHeaderShowsTheAccountNumberWhole)
{
    for (const int type : {1, 20}) {
        SCOPED_TRACE(type);
        withWindow(type, [this](TRestSaleBilF &window) {
            window.showMaximized();
            window.resize(1280, 800);
            window.BNew->click();
            if (!dm->fbills.isEditing())
                dm->fbills.edit();
            dm->fbills.field(s("Bl_acno")).setValue(1203011.0);
            QApplication::processEvents();
            EXPECT_GE(window.DbeAcNum->width(),
                      window.DbeAcNum->fontMetrics().horizontalAdvance(s("1203011")) + 8)
                << window.DbeAcNum->width();
            auto *time = window.findChild<QWidget *>(s("wwDBDateTimePicker2"));
            ASSERT_NE(time, nullptr);
            EXPECT_FALSE(time->isVisible());
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// With no printer to take them (a kitchen's queue missing, no default printer), the kitchen
// tickets are not lost in silence: the waiter is told which kitchen's, and the order is not
// marked printed.
TEST_F(TRestSaleBilFTest, TicketsWithoutAPrinterAreReported)
{
    // The system's default printer is one that is not there.
    const QByteArray printer = qgetenv("PRINTER");
    qputenv("PRINTER", "NoSuchDefaultPrinter");
    const auto restore = qScopeGuard([&] {
        if (printer.isNull())
            qunsetenv("PRINTER");
        else
            qputenv("PRINTER", printer);
    });
    const QString fallback = Platform::ReportPrinter::defaultPrinterName();
    if (!fallback.isEmpty() && Platform::ReportPrinter::printerNames().contains(fallback))
        GTEST_SKIP() << "the default printer " << fallback.toStdString() << " takes the tickets";
    db().execute(s("UPDATE Kitchens SET PrinterName = 'NoSuchKitchen' WHERE Num = 1"));
    db().execute(s("UPDATE Kitchens SET PrinterName = '' WHERE Num = 2"));
    const qint64 order = saveOrder(3, 1, {{7, 1, 7.5}, {8, 1, 8.5}});
    EXPECT_EQ(Documents::PrintKitchenTickets(order), 0);
    EXPECT_TRUE(m_messages.shownTexts().contains(s("لا توجد طابعة") + QLatin1Char('\n')
                                                 + s("المشاوي")))
        << messagesShown().toStdString();
    EXPECT_EQ(stored(order, "Bl_flag").toInt(), 0);
}

// Typing a bill's lines shows the dish's prices and balances below them: the window still fits
// the screen, its map and its totals in sight.
TEST_F(TRestSaleBilFTest, TheBillStillFitsWhileItsLinesAreTyped)
{
    withWindow(1, [this](TRestSaleBilF &window) {
        window.BNew->click();
        clickTable(window, 3, 2);
        window.WwDbGrid1->setFocus(Qt::TabFocusReason);
        TestSupport::queueKeys(s("7\r2\r"));
        TestSupport::settle();
        EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
        // It takes the whole screen, so no part of its map or its document lies off the screen.
        EXPECT_TRUE(window.isMaximized());
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
    });
}

// New starts an order at its number and a bill at its number, or at its date for a cashier who
// may not renumber bills; Edit starts at the hall.
TEST_F(TRestSaleBilFTest, NewAndEditStartWhereTheDocumentIsTyped)
{
    dm1f->ADOGroupsUsers.executeScript(
        s("INSERT INTO Users (Code, Name, Admin) VALUES ('7', 'كاشير', 0);"
          "INSERT INTO UserFinDetail (UCode, BCode, \"All\", \"Add\", \"Edit\", ReNum, UpdPrices)"
          " VALUES ('7', 1, 0, 1, 1, 0, 0);"));
    const QString user = dm1f->CurUserCode;
    const auto restore = qScopeGuard([&] { dm1f->CurUserCode = user; });
    saveOrder(3, 1, {{7, 1, 7.5}});
    enum Start { Number, Date, Hall };
    const struct { const char *name; int type; const char *user; bool edit; Start start; } cases[] = {
        {"new order", 20, "1", false, Number},
        {"new bill", 1, "1", false, Number},
        {"new bill, no renumbering", 1, "7", false, Date},
        {"order edited", 20, "1", true, Hall},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm1f->CurUserCode = s(c.user);
        withWindow(c.type, [this, &c](TRestSaleBilF &window) {
            QPushButton *button = c.edit ? window.BEdit : window.BNew;
            ASSERT_TRUE(button->isEnabled());
            button->click();
            ASSERT_FALSE(dm->BrowseMode) << messagesShown().toStdString();
            QWidget *const starts[] = {window.Dbedit1, window.wwDBDateTimePicker1,
                                       window.HallBox};
            QWidget *expected = starts[c.start];
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && (focus == expected || expected->isAncestorOf(focus)))
                << (focus ? focus->objectName().toStdString() : "no focus");
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// A new document's hall left empty by Tab is asked for in words and keeps the keyboard; where the
// company has no halls the message says where they are registered.
TEST_F(TRestSaleBilFTest, AnEmptyHallIsAskedForInWords)
{
    const struct { const char *name; const char *message; } cases[] = {
        {"with halls", "يجب اختيار الصالة"},
        {"without halls", "لا توجد صالات مسجلة: تسجل الصالات من \"الصالات والطاولات\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            db().execute(s("DELETE FROM Hales"));
            if (dm->Hales.isActive())
                dm->Hales.requery();
        }
        withWindow(20, [this, &c](TRestSaleBilF &window) {
            window.BNew->click();
            window.HallBox->setFocus(Qt::MouseFocusReason);
            TestSupport::settle();
            // No hall chosen yet (the map may have proposed its first).
            if (!dm->fbills.isEditing())
                dm->fbills.edit();
            dm->fbills.field(s("Bl_HaleNo")).setValue(QVariant());
            window.HallBox->setCurrentIndex(-1);
            m_messages.clear();
            TestSupport::pressKey(Qt::Key_Tab);
            EXPECT_EQ(m_messages.lastText(), s(c.message));
            EXPECT_TRUE(TestSupport::focusIsIn(window.HallBox)) << TestSupport::focusName();
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// An empty table box keeps the keyboard saying why, on Tab as on Enter.
TEST_F(TRestSaleBilFTest, AnEmptyTableIsAskedForInWords)
{
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        withWindow(20, [this, key](TRestSaleBilF &window) {
            window.BNew->click();
            clickTable(window, 3, 2);
            if (!dm->fbills.isEditing())
                dm->fbills.edit();
            dm->fbills.field(s("Bl_TableeNo")).setValue(QVariant());
            window.TableBox->setFocus(Qt::MouseFocusReason);
            TestSupport::settle();
            m_messages.clear();
            TestSupport::pressKey(key);
            EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل رقم الطاولة"));
            EXPECT_TRUE(TestSupport::focusIsIn(window.TableBox)) << TestSupport::focusName();
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// Enter walks a new document's header from the account's name through the hall, the table and
// the waiter (an order) or the guests (a bill with a minimum charge) into the lines; the map's
// hall tabs beside them are not in its way.
TEST_F(TRestSaleBilFTest, EnterGoesFromTheHeaderToTheLines)
{
    const bool minCharge = dm->MinCharge;
    const auto restore = qScopeGuard([this, minCharge] { dm->MinCharge = minCharge; });
    dm->MinCharge = true;
    const struct { int type; QStringList walk; } cases[] = {
        {20, {s("HallBox"), s("TableBox"), s("WaiterNumber"), s("WaiterName"), s("WwDbGrid1")}},
        {1, {s("HallBox"), s("TableBox"), s("DBEdit20"), s("DBEdit18"), s("WwDbGrid1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        withWindow(c.type, [this, &c](TRestSaleBilF &window) {
            window.BNew->click();
            clickTable(window, 3, 2);
            window.DbeName->setFocus(Qt::TabFocusReason);
            QStringList walked;
            for (qsizetype step = 0; step < c.walk.size(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
                QWidget *focus = QApplication::focusWidget();
                // A box's inner editor or a grid's cell editor stands for its owner.
                while (focus && !c.walk.contains(focus->objectName()) && focus != &window)
                    focus = focus->parentWidget();
                walked << (focus ? focus->objectName() : QString());
            }
            EXPECT_EQ(walked.join(u' ').toStdString(), c.walk.join(u' ').toStdString());
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// Leaving the account of a table's bill offers no source documents: the table's open order,
// a sales dispatch of that account, is pulled by the table alone, once.
TEST_F(TRestSaleBilFTest, LeavingTheAccountOffersNoSourceDocuments)
{
    saveOrder(3, 2, {{7, 2, 7.5}});
    int offered = 0;
    QPointer<QTimer> picker = whenModal<TBillDeliveries>([&offered](TBillDeliveries &shown) {
        ++offered;
        shown.close();
    });
    withWindow(1, [this](TRestSaleBilF &window) {
        window.BNew->click();
        clickTable(window, 3, 2);
        ASSERT_EQ(dm->fborder.recordCount(), 1);
        window.DbeAcNum->setFocus(Qt::TabFocusReason);
        window.DbeAcNum->selectAll();
        TestSupport::typeText(window.DbeAcNum, QString::number(Customer, 'f', 0));
        QTest::keyClick(window.DbeAcNum, Qt::Key_Tab);
        TestSupport::settle();
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
        EXPECT_EQ(dm->fborder.recordCount(), 1);
        EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 2);
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
    });
    EXPECT_EQ(offered, 0);
    delete picker;
}

// A bill of millions shows its totals whole, in two or three decimals, with the minimum charge
// per guest shown: the window still fits 1280 x 800 (760 pixels high at its least) with its
// buttons in reach.
TEST_F(TRestSaleBilFTest, LargeAmountsShowWholeInTheTotals)
{
    // No VAT: the payable is the typed line's total.
    db().execute(s("UPDATE Counters SET VatPc = 0 WHERE Counter_No = 1"));
    const bool minCharge = dm->MinCharge;
    const int localDecimals = dm->LocalDecimals;
    const int priceDecimals = dm->PriceDecimals;
    const auto restore = qScopeGuard([this, minCharge, localDecimals, priceDecimals] {
        dm->MinCharge = minCharge;
        dm->LocalDecimals = localDecimals;
        dm->PriceDecimals = priceDecimals;
    });
    dm->MinCharge = true;
    const struct
    {
        int decimals;           // of the company's amounts and prices
        const char *quantity;   // typed
        const char *price;      // typed
        const char *payable;    // shown
    } cases[] = {
        {2, "3", "411522.63", "1,234,567.89"},
        {3, "3", "411522.63", "1,234,567.890"},
        {3, "12", "823045.258", "9,876,543.096"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
        useSaleDecimals(*dm, c.decimals);
        withWindow(1, [&](TRestSaleBilF &window) {
            window.BNew->click();
            clickTable(window, 3, 2);
            ASSERT_TRUE(window.GroupBox7->isVisible());
            window.WwDbGrid1->setFocus(Qt::TabFocusReason);
            TestSupport::queueKeys(s("7\r") + s(c.quantity) + s("\r") + s(c.price) + s("\r"));
            TestSupport::settle();
            EXPECT_EQ(window.DBEdit2->text(), s(c.payable));
            EXPECT_EQ(window.DBEdit3->text(), s(c.payable));
            expectSaleTotalsWhole(
                window, window.WwDbGrid1,
                "restaurant_large_" + std::to_string(c.decimals) + "_" + c.quantity, [&window] {
                    EXPECT_LE(window.minimumSizeHint().expandedTo(window.minimumSize()).height(),
                              760);
                    EXPECT_EQ(TestSupport::labelsCutShort(*window.GroupBox7)
                                  .join(s(", ")).toStdString(), "");
                });
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// A company's own data never takes the window past the screen: 25 halls of 50-letter names,
// 120 tables in a hall, 60 menu groups, a 50-letter waiter and account, and minimum charges in
// the millions in a company of three decimals. Bills and orders come up within 1280x800 with
// their buttons in reach (the map's column scrolls), the minimums read as the company shows
// money, whole, and the window is no wider once a table is taken.
TEST_F(TRestSaleBilFTest, ACompanysLongNamesAndManyTablesKeepTheWindowOnTheScreen)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    db().execute(s("DELETE FROM HalesTables"));
    db().execute(s("DELETE FROM Hales"));
    for (int hall = 1; hall <= 25; ++hall) {
        db().execute(s("INSERT INTO Hales (Num, Name) VALUES (:h, :n)"),
                     {{s("h"), hall}, {s("n"), name}});
        for (int table = 1; table <= (hall == 3 ? Documents::MapTableCount : 4); ++table)
            db().execute(s("INSERT INTO HalesTables (HNum, TNum, Name, Flag) "
                           "VALUES (:h, :t, :n, 0)"),
                         {{s("h"), hall}, {s("t"), table}, {s("n"), name}});
    }
    for (int group = 200; group < 260; ++group)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu) "
                       "VALUES (:g, :n, 0, 0, 1)"),
                     {{s("g"), group}, {s("n"), name}});
    db().execute(s("INSERT OR REPLACE INTO Nadel (Num, Name) VALUES (1, :n)"), {{s("n"), name}});
    db().execute(s("UPDATE Facmast SET MS_DESC = :n"), {{s("n"), name}});
    const bool minCharge = dm->MinCharge;
    const double adult = dm->MinChargeAdult;
    const double child = dm->MinChargeChild;
    const int localDecimals = dm->LocalDecimals;
    const int priceDecimals = dm->PriceDecimals;
    const auto restore = qScopeGuard([=, this] {
        dm->MinCharge = minCharge;
        dm->MinChargeAdult = adult;
        dm->MinChargeChild = child;
        dm->LocalDecimals = localDecimals;
        dm->PriceDecimals = priceDecimals;
    });
    dm->MinCharge = true;
    dm->MinChargeAdult = 1234567.125;
    dm->MinChargeChild = 7654321.5;
    useSaleDecimals(*dm, 3);
    for (const int type : {1, 20}) {
        SCOPED_TRACE(type);
        withWindow(type, [&](TRestSaleBilF &window) {
            chooseHall(window, 3);
            QApplication::processEvents();
            const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
            EXPECT_LE(least.width(), 1280);
            EXPECT_LE(least.height(), 760);
            EXPECT_EQ(TestSupport::buttonsOutOfSight(window).join(s(", ")).toStdString(), "");
            EXPECT_EQ(TestSupport::labelsCutShort(*window.findChild<QWidget *>(s("GroupBox3Map")))
                          .join(s(", ")).toStdString(),
                      "");
            if (type == 1) {
                const QString minimum = window.findChild<QLabel *>(s("LMinimumAdult"))->text();
                EXPECT_TRUE(minimum.contains(s("1,234,567.125"))) << minimum.toStdString();
                EXPECT_EQ(TestSupport::labelsCutShort(*window.GroupBox7)
                              .join(s(", ")).toStdString(), "");
            }
            window.BNew->click();
            clickTable(window, 3, 120);
            QApplication::processEvents();
            EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
            EXPECT_LE(TestSupport::leastSize(window).height(), 760);
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

// A restaurant of one hall with one table, opened for an administrator as its menu entry opens
// it: the window's least width is what its layout needs (no width it needed once and no longer
// does), its least size, shown, fits the 1280 x 800 screen, and the window lies on it.
TEST_F(TRestSaleBilFTest, TheLeastWidthFollowsWhatTheLayoutNeeds)
{
    db().execute(s("DELETE FROM HalesTables WHERE NOT (HNum = 1 AND TNum = 1)"));
    db().execute(s("DELETE FROM Hales WHERE Num <> 1"));
    for (const int type : {1, 20}) {
        SCOPED_TRACE(type);
        withWindow(type, [&](TRestSaleBilF &window) {
            QApplication::processEvents();
            const QSize hint = window.minimumSizeHint();
            EXPECT_LE(window.minimumWidth(), hint.width())
                << "least " << window.minimumWidth() << ", needed " << hint.width();
            const QSize least = hint.expandedTo(window.minimumSize());
            EXPECT_LE(least.width(), TestSupport::ScreenWidth);
            EXPECT_LE(least.height(), TestSupport::ScreenHeight - TestSupport::TitleBarAllowance);
            EXPECT_LE(window.frameGeometry().width(), TestSupport::ScreenWidth);
            EXPECT_LE(window.frameGeometry().height(), TestSupport::ScreenHeight);
        });
    }
}


// Thirty-two groups of long names that begin alike: the groups show two to a row, four in sight
// at once without scrolling, and each button shows on its line the end that tells its group from
// the others (the whole name in its tooltip), in its button's width, no two buttons alike; a
// short name shows whole. A click on a group shows its dishes.
TEST_F(TRestSaleBilFTest, LongGroupNamesReadApartWithSeveralInSight)
{
    const QStringList ends = {s("لحم ضأن"), s("دجاج مشوي"), s("كباب حلبي"), s("شيش طاووق"),
                              s("كفتة بالطحينة"), s("ريش غنم"), s("سمك هامور"), s("جمبري")};
    QStringList names;
    for (int group = 0; group < 32; ++group) {
        names << s("المشاوي على الفحم والمقبلات الساخنة مع الأرز ")
                + ends.at(group % ends.size()) + QLatin1Char(' ') + QString::number(group + 1);
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu) "
                       "VALUES (:g, :n, 0, 0, 1)"),
                     {{s("g"), 500 + group}, {s("n"), names.last()}});
    }
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW) "
                   "VALUES (900, 'شاورما', 0, 531)"));
    withWindow(1, [&](TRestSaleBilF &window) {
        const QList<QAbstractButton *> buttons = window.GroupButtons->buttons();
        ASSERT_EQ(buttons.size(), 33);
        EXPECT_EQ(buttons.first()->text(), s("المطبخ"));
        QStringList shown;
        for (int i = 1; i < buttons.size(); ++i) {
            QAbstractButton *button = buttons.at(i);
            SCOPED_TRACE(names.at(i - 1).toStdString());
            const QString text = button->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
            EXPECT_TRUE(names.at(i - 1).endsWith(text.mid(text.indexOf(QLatin1Char(' ')) + 1)))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(ends.at((i - 1) % ends.size()) + QLatin1Char(' ')
                                      + QString::number(i)))
                << text.toStdString();
            EXPECT_EQ(button->toolTip(), names.at(i - 1));
            EXPECT_FALSE(button->text().contains(QLatin1Char('\n'))) << text.toStdString();
            EXPECT_LE(button->fontMetrics()
                          .boundingRect(QRect(0, 0, 10000, 10000), 0, button->text())
                          .width(),
                      button->width() - 6);
            shown << text;
        }
        shown.removeDuplicates();
        EXPECT_EQ(shown.size(), 32);
        // Several whole buttons in sight in the groups' box, two to a row.
        auto *box = window.findChild<QScrollArea *>(s("PageControl1Groups"));
        ASSERT_NE(box, nullptr);
        int inSight = 0;
        for (QAbstractButton *button : buttons) {
            const QRect place(button->mapTo(box->viewport(), QPoint()), button->size());
            if (box->viewport()->rect().contains(place))
                ++inSight;
        }
        EXPECT_GE(inSight, 4);
        EXPECT_EQ(buttons.at(0)->y(), buttons.at(1)->y());
        TestSupport::expectWindowFits(window, window.WwDbGrid1);
        screenshot(window, "restaurant_long_groups.png");
        buttons.at(32)->click();
        QApplication::processEvents();
        ASSERT_EQ(window.ItemsGrid->rowCount(), 1);
        EXPECT_EQ(window.ItemsGrid->item(0, 1)->text(), s("شاورما"));
    });
}

// The same restaurant opened as a person opens it: an administrator, the company's options
// loaded, the menu's own entries (the sale and the order). Shown, the window's least size (its
// minimumSize() as well as its layout's hint) fits the 1280 x 800 screen.
TEST_F(TRestSaleBilFTest, OpenedFromTheMenuItFitsTheScreen)
{
    db().execute(s("DELETE FROM HalesTables WHERE NOT (HNum = 1 AND TNum = 1)"));
    db().execute(s("DELETE FROM Hales WHERE Num <> 1"));
    dm->IsAdmin = true;
    Core::CompanyOpening::loadCompanyOptions(*dm1f, *dm);
    for (const char *entry : {"N229", "N232"}) {
        SCOPED_TRACE(entry);
        QSize least;
        QSize hint;
        int leastWidth = 0;
        QPointer<QTimer> watch = whenModal<TRestSaleBilF>([&](TRestSaleBilF &window) {
            QApplication::processEvents();
            least = TestSupport::leastSize(window);
            hint = window.minimumSizeHint();
            leastWidth = window.minimumWidth();
            TestSupport::expectWindowFits(window, window.WwDbGrid1);
            window.close();
        });
        ASSERT_TRUE(Admin::openMenuEntry(*Admin::findMenuEntry(s(entry)), nullptr,
                                         s("الشركة"), *dm));
        delete watch;
        EXPECT_LE(leastWidth, hint.width())
            << "least " << leastWidth << ", needed " << hint.width();
        EXPECT_LE(least.width(), TestSupport::ScreenWidth);
        EXPECT_LE(least.height(), TestSupport::ScreenHeight - TestSupport::TitleBarAllowance);
    }
}

// The map keeps to three rows of tables and scrolls past them: a hall of 45 or 120 tables leaves
// the dishes the room a hall of 30 leaves, a hall of 7 gives them more, the column itself never
// scrolls, and a dish of an ordinary long name shows whole on one line beside its number. On the
// 1280 x 800 screen, with thirty groups of long names, the dishes show six rows at least, each
// on one line, and the lines beside them eight.
TEST_F(TRestSaleBilFTest, TheMapKeepsToAFewRowsAndTheDishesTakeTheRest)
{
    for (int dish = 300; dish < 320; ++dish)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW) "
                       "VALUES (:d, :n, 0, 100)"),
                     {{s("d"), dish},
                      {s("n"), QVariant(s("شاورما دجاج مع بطاطا ") + QString::number(dish))}});
    for (int dish = 1; dish <= 9; ++dish)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW) "
                       "VALUES (:d, :n, 0, 100)"),
                     {{s("d"), 1000 + dish},
                      {s("n"), QVariant(s("المشاوي طبق رقم %1 مع بطاطا").arg(dish))}});
    for (int group = 0; group < 30; ++group)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu) "
                       "VALUES (:g, :n, 0, 0, 1)"),
                     {{s("g"), 500 + group},
                      {s("n"), QVariant(s("المشاوي على الفحم والمقبلات الساخنة %1").arg(group))}});
    int dishesOfThirty = 0;
    for (const int count : {30, 45, 120, 7}) {
        SCOPED_TRACE(count);
        db().execute(s("DELETE FROM HalesTables WHERE HNum = 1"));
        for (int table = 1; table <= count; ++table)
            db().execute(s("INSERT INTO HalesTables (HNum, TNum, Flag) VALUES (1, :t, 0)"),
                         {{s("t"), table}});
        withWindow(1, [&](TRestSaleBilF &window) {
            chooseHall(window, 1);
            window.showNormal();
            window.resize(TestSupport::ScreenWidth,
                          TestSupport::ScreenHeight - TestSupport::TitleBarAllowance);
            QApplication::processEvents();
            TestSupport::expectWindowFits(window, window.WwDbGrid1);
            auto *map = window.findChild<QScrollArea *>(s("PanelTables"));
            ASSERT_NE(map, nullptr);
            const int rowHeight = window.TableLabels.first()->height();
            EXPECT_LE(map->height(), 3 * rowHeight + 2 * 2);
            EXPECT_EQ(map->verticalScrollBar()->maximum() > 0, count > 30);
            // The last table is reached by scrolling the map.
            QLabel *last = tableLabel(window, count);
            ASSERT_NE(last, nullptr);
            map->ensureWidgetVisible(last);
            EXPECT_FALSE(last->visibleRegion().isEmpty());
            EXPECT_EQ(window.findChild<QScrollArea *>(s("PanelMapScroll"))
                          ->verticalScrollBar()->maximum(), 0);
            const int dishes = window.ItemsGrid->height();
            if (count == 30)
                dishesOfThirty = dishes;
            else if (count > 30)
                EXPECT_EQ(dishes, dishesOfThirty);
            else
                EXPECT_GT(dishes, dishesOfThirty);
            EXPECT_GE(TestSupport::visibleRows(*window.ItemsGrid), 6)
                << window.ItemsGrid->viewport()->height() << " px of rows "
                << window.ItemsGrid->rowHeight(0) << " px high";
            EXPECT_EQ(TestSupport::cellsCutShort(*window.ItemsGrid).join(s(", ")).toStdString(),
                      "");
            // Every dish on one line: as high as the one-word "عصير".
            const QTableWidget &menu = *window.ItemsGrid;
            ASSERT_EQ(menu.item(2, 1)->text(), s("عصير"));
            QStringList wrapped;
            for (int row = 0; row < menu.rowCount(); ++row)
                if (menu.rowHeight(row) > menu.rowHeight(2))
                    wrapped << menu.item(row, 1)->text();
            EXPECT_EQ(wrapped.join(s(", ")).toStdString(), "");
            screenshot(window, ("restaurant_map_" + std::to_string(count) + ".png").c_str());
        });
    }
}
