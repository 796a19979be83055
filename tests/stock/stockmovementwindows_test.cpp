/*
 * Drives the stock windows through the menu's own entry points and checks what they show and what
 * reaches the database. The windows open modally and block the test, so a timer set beforehand
 * finds the window, runs the test's steps on it and closes it. Windows and tests share the data
 * module dm: the document type and card item are handed over in it, and its fbills and fborder
 * datasets hold the document being typed. Answers to questions are queued before the step that
 * asks them.
 */
#include "tests/core/postingfixture.h"
#include "tests/support/columnswhole.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedasshown.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/searchwindows.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "core/tdatamodule1.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datamemo.h"
#include "stock/stockwindows.h"
#include "stock/tinvtran.h"
#include "stock/tinvtrankdf.h"
#include "stock/tinvtranlistf.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using TestSupport::screenshot;
using TestSupport::whenModal;

// The document type the menu handed over.
int type()
{
    // Read at the moment of the call, so a check made while a window is open sees the type its
    // menu entry has just set.
    return DataModule1->DocType;
}

} // namespace

// The stock document, material issue, movement card and movement list windows as a person
// reaches them from the menu.
class StockMovementWindowsTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // openRegisteredWindow finds a window by its class name, so the stock windows must be
        // registered before a test opens one.
        Stock::registerStockWindows();
        addAccount(5801, "قسم الصيانة");
    }

    // Opens the window of menu class `windowClass` for `type` modally; `act` runs on it and
    // closes it.
    template<class Window>
    void openFromMenu(const char *windowClass, int type, int tag,
                      std::function<void(Window &)> act)
    {
        // Set before the window is made, since the same class serves several types: TInvtranKdF
        // opens as a stock-in for 41 and as a stock-out for 42.
        dm->DocType = type;
        // The watch must be running before the window opens, as the call below returns only once
        // the window is closed. A failed ASSERT inside `act` leaves only `act`, so close() still
        // runs and the test cannot hang there.
        const QPointer<QTimer> watch = whenModal<Window>([act](Window &window) {
            act(window);
            window.close();
        });
        EXPECT_TRUE(Admin::openRegisteredWindow(s(windowClass), nullptr, tag));
        // The QPointer is null if the timer is already gone, and deleting null does nothing; a
        // timer still there is removed so that it cannot act on a later window.
        delete watch.data();
    }

    // A stock-in document of one line saved through its window.
    void saveStockIn(double item, double quantity, double price)
    {
        // Capturing by reference is sound here because openFromMenu returns only after the window
        // is closed, while the arguments still exist.
        openFromMenu<TInvtranKdF>("TInvtranKdF", 41, 0, [&](TInvtranKdF &window) {
            window.BNew->click();
            typeLine(item, quantity, price);
            window.BsaveClick();
        });
    }

    // A line typed into the grid; entering the grid posts the header first.
    void typeLine(double item, double quantity, double price, double account = 0)
    {
        // The lines are written straight into the dataset, so the header's post, which the grid
        // would bring about, has to be made here before the append.
        if (dm->fbills.isEditing())
            dm->fbills.post();
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(item);
        lines.field(s("Or_qnt")).setValue(quantity);
        lines.field(s("Or_prc")).setValue(price);
        // An account of 0 means none: Or_offer is then left untouched. Material issues pass the
        // account to charge.
        if (account > 0)
            lines.field(s("Or_offer")).setValue(account);
        lines.post();
    }
};

TEST_F(StockMovementWindowsTest, TheMenuEntriesOpenTheirWindows)
{
    // N42 and N248 open the same class, so the tag and the title tell the movement report from the
    // bonus report; N136 and N137 are told apart by the document type.
    const struct
    {
        const char *entry;
        std::function<bool(QWidget *)> opened;   // the window shown is the right one
    } cases[] = {
        {"N136", [](QWidget *w) { return qobject_cast<TInvtranKdF *>(w) && type() == 41; }},
        {"N137", [](QWidget *w) { return qobject_cast<TInvtranKdF *>(w) && type() == 42; }},
        {"N126", [](QWidget *w) { return qobject_cast<TSarfItemsF *>(w) && type() == 59; }},
        {"N121", [](QWidget *w) { return qobject_cast<TInvTran *>(w) != nullptr; }},
        {"N42", [](QWidget *w) {
             auto *list = qobject_cast<TInvTranListF *>(w);
             return list && list->tag() == 0 && list->windowTitle() == s("تقرير حركات الاصناف");
         }},
        {"N248", [](QWidget *w) {
             auto *list = qobject_cast<TInvTranListF *>(w);
             return list && list->tag() == 1 && list->windowTitle() == s("تقرير بونص تفصيلي");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(c.entry));
        ASSERT_NE(entry, nullptr);
        bool right = false;
        // The window class differs from case to case, so this watch takes whichever modal window
        // comes up and leaves the judgement to the case's own check.
        auto *watch = new QTimer;
        watch->setInterval(5);
        QObject::connect(watch, &QTimer::timeout, [&, watch] {
            QWidget *window = QApplication::activeModalWidget();
            // The timer can fire before the window is shown; it then returns and looks again 5 ms
            // later.
            if (!window || !window->isVisible())
                return;
            // Stopped before the window is touched, so that events handled during close() cannot
            // run the check a second time.
            watch->stop();
            // Checked while the window is open: its tag, its title and the document type belong to
            // this moment. Closing it afterwards lets openMenuEntry return.
            right = c.opened(window);
            window->close();
        });
        watch->start();
        ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
        delete watch;
        EXPECT_TRUE(right);
    }
}

TEST_F(StockMovementWindowsTest, AStockOutIsEnteredSavedAndErased)
{
    openFromMenu<TInvtranKdF>("TInvtranKdF", 42, 0, [&](TInvtranKdF &window) {
        EXPECT_EQ(window.windowTitle(), s("تسجيل حركات المخازن : حركة أصناف صادرة"));
        window.BNew->click();
        typeLine(10, 5, 10);
        window.BsaveClick();
        // Item 10 starts with 20 in stock, so 5 going out leave 15; erasing the document below
        // brings the 20 back.
        EXPECT_DOUBLE_EQ(stock(), 15);
        // BrowseMode turning true is the sign these tests use for a document that was saved.
        EXPECT_TRUE(dm->BrowseMode);
        screenshot(window, "stock-out.png");
        EXPECT_LE(window.width(), 1280);
        EXPECT_LE(window.height(), 800);
        // Erasing asks for confirmation inside the click, so the answer has to be waiting before
        // it.
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BDel->click();
        EXPECT_DOUBLE_EQ(stock(), 20);
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fbills").toInt(), 0);
}

TEST_F(StockMovementWindowsTest, ClosingWithChangesAsksAndYesSaves)
{
    // No comes first and must leave nothing behind; Yes then saves. One stock-in is therefore
    // expected in the end, and a stock of 20 + 2 = 22.
    for (const auto answer : {Platform::MessageService::Answer::No,
                              Platform::MessageService::Answer::Yes}) {
        openFromMenu<TInvtranKdF>("TInvtranKdF", 41, 0, [&](TInvtranKdF &window) {
            window.BNew->click();
            typeLine(10, 2, 10);
            // Queued as the last step because the question comes from the close() that
            // openFromMenu makes after these steps.
            m_messages.queueAnswer(answer);
        });
        EXPECT_EQ(m_messages.lastText(), s("هل تريد حفظ التغيرات ؟"));
    }
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 41").toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(), 22);
}

TEST_F(StockMovementWindowsTest, AMaterialIssueIsPostedAndItsEntryShown)
{
    openFromMenu<TSarfItemsF>("TSarfItemsF", 59, 0, [&](TSarfItemsF &window) {
        EXPECT_EQ(window.windowTitle(), s("تسجيل : سند صرف مواد لحسابات"));
        window.BNew->click();
        typeLine(10, 5, 10, 5801);
        typeLine(20, 2, 20, 5801);
        window.BsaveClick();
        screenshot(window, "material-issue.png");
    });
    const qint64 issue = value("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 59").toLongLong();
    // Item 10 makes 5 × 10 = 50 and item 20 makes 2 × 20 = 40. Account 5801 gets one entry line
    // for each on side 1, matched on side 2 by ItemSales and Sales, so both sides sum to 90, the
    // document's total.
    expectLines(issue, {{Sales, 2, 40}, {ItemSales, 2, 50}, {5801, 1, 40}, {5801, 1, 50}});
    EXPECT_DOUBLE_EQ(value("SELECT Bl_total FROM Fbills").toDouble(), 90);
}

TEST_F(StockMovementWindowsTest, TheCardFollowsAMovementToItsDocument)
{
    openFromMenu<TInvtranKdF>("TInvtranKdF", 42, 0, [&](TInvtranKdF &window) {
        window.BNew->click();
        typeLine(10, 5, 10);
        window.BsaveClick();
    });
    const qint64 document = value("SELECT Bl_SerNo FROM Fbills").toLongLong();
    // Hands the item to the card, which opens already filled for it: no number is typed here, yet
    // the name and the balance of 20 - 5 = 15 are expected.
    dm->CardNum = 10;
    bool opened = false;
    openFromMenu<TInvTran>("TInvTran", 0, 0, [&](TInvTran &card) {
        EXPECT_EQ(card.Edit5->text(), s("صنف"));
        EXPECT_EQ(card.Edit4->text(), s("15.000"));
        EXPECT_EQ(card.card().rows().recordCount(), 1);
        screenshot(card, "movement-card.png");
        // A second watch, nested in the card's own: openMovementDocument() opens the document
        // modally over the card, so its closing must be arranged first.
        const QPointer<QTimer> watch = whenModal<TInvtranKdF>([&](TInvtranKdF &window) {
            // Noted while the document is open, since dm->fbills stands on its record then. Tag 2
            // sets this opening apart from the menu's, which passes 0.
            opened = window.tag() == 2
                && dm->fbills.field(s("Bl_SerNo")).asLongLong() == document;
            window.close();
        });
        EXPECT_TRUE(card.openMovementDocument());
        delete watch.data();
    });
    EXPECT_TRUE(opened);
    // The item handed over stays in the data module until it is cleared, and a card opened after
    // that would take it up.
    dm->CardNum = 0;
}

// The card shows every column whole, the account name of a document of fifty letters too,
// without a sideways scroll, and its window fits the screen.
TEST_F(StockMovementWindowsTest, TheCardShowsEveryColumnWhole)
{
    saveStockIn(10, 4, 10);
    const QString name = s("شركة الخليج العربي للتجارة العامة والمقاولات المحدود");
    // Written after the save and straight into the table, so the name reaches the card at its full
    // length whatever the entry window would accept.
    db().execute(s("UPDATE Fbills SET Bl_acno = 5801, Bl_name = :n"), {{s("n"), name}});
    dm->CardNum = 10;
    openFromMenu<TInvTran>("TInvTran", 0, 0, [&](TInvTran &card) {
        ASSERT_EQ(card.card().rows().recordCount(), 1);
        EXPECT_EQ(card.card().rows().field(s("Bl_name")).asString(), name);
        // Fit and column width are checked together, because widening the columns alone could push
        // the window past the screen.
        TestSupport::expectWindowFits(card, card.wwDBGrid1);
        TestSupport::expectColumnsWhole(card, {card.wwDBGrid1});
    });
    dm->CardNum = 0;
}

// Opened from the menu, the card is built by the keyboard alone: the item's number and Enter,
// which leads to the period box's "الكل", and Enter again, which leaves the period box for the
// movements; the keys go through the window system's queue, as a person's keys do.
TEST_F(StockMovementWindowsTest, TheCardIsBuiltByTypingTheItemAndLeavingThePeriod)
{
    saveStockIn(10, 4, 10);
    openFromMenu<TInvTran>("TInvTran", 0, 0, [&](TInvTran &card) {
        // Queued keys go to whichever window is active, so the card must be active, and Edit1
        // focused, before the first key is sent.
        QApplication::setActiveWindow(&card);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        ASSERT_TRUE(card.Edit1->hasFocus());
        TestSupport::queueKeys(s("10\r"));
        // The keys are only queued until events are processed; the checks that follow hold once
        // that has happened.
        TestSupport::settle();
        EXPECT_EQ(card.Edit5->text(), s("صنف"));
        EXPECT_TRUE(card.RadioButton1->hasFocus());
        TestSupport::queueKeys(s("\r"));
        TestSupport::settle();
        EXPECT_TRUE(card.wwDBGrid1->hasFocus());
        ASSERT_TRUE(card.card().rows().isActive());
        EXPECT_EQ(card.card().rows().recordCount(), 1);
        EXPECT_EQ(card.Edit8->text(), s("1"));
        // 20 in stock at the start and the 4 just saved make 24.
        EXPECT_EQ(card.Edit4->text(), s("24.000"));
        // A message box on the way would mean that the keys alone were not enough; the texts shown
        // are printed if this fails.
        EXPECT_TRUE(m_messages.shown().isEmpty())
            << m_messages.shownTexts().join(u'|').toStdString();
    });
}

TEST_F(StockMovementWindowsTest, TheListShowsEveryMovementWithItsTotals)
{
    saveStockIn(10, 4, 10);
    openFromMenu<TInvTranListF>("TInvTranListF", 0, 0, [&](TInvTranListF &list) {
        // Edit6 holds the number of lines. The single movement is a stock-in, so the incoming
        // quantity reads 4.000 and the outgoing box stays empty, not 0.
        EXPECT_EQ(list.Edit6->text(), s("1"));
        EXPECT_EQ(list.DBEdit4->text(), s("4.000"));
        EXPECT_TRUE(list.DBEdit2->text().isEmpty());
        screenshot(list, "movement-list.png");
        list.ComboBox3->setCurrentIndex(2);
        // Qt sends activated() only when a person chooses, not for setCurrentIndex(), so it is
        // sent by hand to make the list rebuild. The choice leaves out the one incoming line,
        // hence the count of 0.
        emit list.ComboBox3->activated(2);
        EXPECT_EQ(list.Edit6->text(), s("0"));
    });
}

// The list's price and local amount read in the company's decimals, grouped, as the documents
// show them (a company of three decimals sees its third decimal), and print as they show.
TEST_F(StockMovementWindowsTest, TheListShowsAndPrintsMoneyInTheCompanysDecimals)
{
    // 4 × 1234.567 = 4938.268, which reads 4,938.27 in two decimals. Multiplying the rounded price
    // would give 4,938.28, so the row also shows that rounding happens only for display.
    const struct { int decimals; const char *price; const char *amount; } companies[] = {
        {2, "1,234.57", "4,938.27"}, {3, "1,234.567", "4,938.268"}};
    for (const auto &company : companies) {
        SCOPED_TRACE(company.decimals);
        dm->LocalDecimals = company.decimals;
        dm->PriceDecimals = company.decimals;
        // Clears the round before, lines first and then headers, so that the list holds the one
        // movement whose cells are read below.
        db().execute(s("DELETE FROM Fborder"));
        db().execute(s("DELETE FROM Fbills"));
        saveStockIn(10, 4, 1234.567);
        openFromMenu<TInvTranListF>("TInvTranListF", 0, 0, [&](TInvTranListF &list) {
            ASSERT_EQ(list.list().rows().recordCount(), 1);
            std::vector<TestSupport::ShownText> shown;
            for (const auto &[field, text] :
                 {std::pair{"Or_prc11", company.price}, {"Or_total2", company.amount}}) {
                const int column = list.wwDBGrid3->columnOfField(s(field));
                ASSERT_GE(column, 0) << field;
                const QString cell = list.wwDBGrid3->model()->index(0, column).data().toString();
                EXPECT_EQ(cell, s(text)) << field;
                // Keeps the cell's text as the grid shows it, together with the grid, for
                // comparison with the printed page.
                shown.push_back({cell, list.wwDBGrid3});
            }
            Platform::Report report = list.listReport();
            // The report takes its options from this dataset, which must be open before it is
            // handed over.
            if (!dm1f->TGroupOptions.isActive())
                dm1f->TGroupOptions.open();
            TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
            TestSupport::expectPrintedAsShown(report.prepare().page(0), shown);
        });
    }
}

TEST_F(StockMovementWindowsTest, TheCardsOfARangeAndTheListsRefusals)
{
    openFromMenu<TInvTran>("TInvTran", 0, 0, [&](TInvTran &card) {
        // No item of the range has a movement.
        card.Button3->click();
        EXPECT_TRUE(card.RangeBox->isVisibleTo(&card));
        card.Edit10->setText(s("10"));
        card.Edit11->setText(s("20"));
        // Items 10 and 20 exist but have not moved, so no card is started: the result is 0, the
        // message says so and the range box closes again.
        EXPECT_EQ(card.startRange(), 0);
        EXPECT_EQ(m_messages.lastText(), s("لا يوجد أصناف لها حركات خلال الفترة"));
        EXPECT_FALSE(card.RangeBox->isVisibleTo(&card));
        // An unknown item is refused and cleared.
        EXPECT_FALSE(card.takeItem(99));
        EXPECT_EQ(m_messages.lastText(), s("رقم الصنف غير مسجل نقر مزدوج للبحث"));
        EXPECT_TRUE(card.Edit1->text().isEmpty());
    });
    openFromMenu<TInvTranListF>("TInvTranListF", 0, 0, [&](TInvTranListF &list) {
        list.ComboBox5->setCurrentIndex(1);
        // Sent by hand for the same reason as above: setting the index alone does not tell the
        // window that a choice was made.
        emit list.ComboBox5->activated(1);
        list.Edit1->setText(s("99"));
        // Moving the focus on makes the window check the typed number. Item 99 is unknown, so the
        // filter must stay without an item.
        list.ComboBox3->setFocus();
        EXPECT_EQ(m_messages.lastText(), s("رقم الصنف غير مسجل نقر مزدوج للبحث"));
        EXPECT_FALSE(list.filter().item.has_value());
    });
}

// A barcode scanned into the lines of a stock document or a material issue (its digits and Enter
// at a scanner's speed) lands in the item of the document's line, on the window's first document
// and on the next one; the number typed stays as it was.
TEST_F(StockMovementWindowsTest, AScannedItemLandsInItsLineOnEveryDocument)
{
    const struct
    {
        const char *window;
        int type;
        double account; // the line's account, which a material issue asks for
    } cases[] = {{"TInvtranKdF", 41, 0}, {"TSarfItemsF", 59, 5801}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        // Both windows are driven as TInvtranKdF, so this works only while the issue window is
        // also one.
        openFromMenu<TInvtranKdF>(c.window, c.type, 0, [&](TInvtranKdF &window) {
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            for (int document = 1; document <= 2; ++document) {
                SCOPED_TRACE(document);
                window.BNew->click();
                // Remembered before the scan: if the digits went to the header instead of the
                // lines, this number would change.
                const QString number = dm->fbills.field(s("Bl_num")).asString();
                window.wwDBGrid1->setFocus(Qt::TabFocusReason);
                TestSupport::queueKeys(s("10\r"));
                TestSupport::settle();
                EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
                ASSERT_EQ(dm->fborder.recordCount(), 1);
                EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 10);
                QWidget *focus = QApplication::focusWidget();
                // While a cell is being edited the focus sits in an editor inside the grid, so a
                // child of the grid counts as well.
                EXPECT_TRUE(focus == window.wwDBGrid1 || window.wwDBGrid1->isAncestorOf(focus));
                if (c.account > 0) {
                    Platform::Dataset &line = dm->fborder;
                    // The scan may leave the line in edit or already posted; setting the account
                    // needs it in edit.
                    if (!line.isEditing())
                        line.edit();
                    line.field(s("Or_offer")).setValue(c.account);
                }
                window.BsaveClick();
                EXPECT_TRUE(dm->BrowseMode) << m_messages.shownTexts().join(u'|').toStdString();
            }
        });
        // Two documents of one scanned line each give 2. Counting by type keeps the two windows'
        // documents apart.
        EXPECT_EQ(value("SELECT count(*) FROM Fborder JOIN Fbills ON Or_BlSerNo = Bl_SerNo "
                        "WHERE Or_InvNum = 10 AND Bl_type = :t",
                        {{s("t"), c.type}})
                      .toInt(),
                  2);
    }
}

// The item box of the movement card runs its exit (the item search, while it is empty) when the
// person leaves it, once; not when the card is closed or deactivated or another window opens
// over it.
TEST_F(StockMovementWindowsTest, TheCardsItemBoxSearchesOnlyWhenThePersonLeavesIt)
{
    int searches = 0;
    // Replaces the search window by a counter. The handler refers to a local variable, so it is
    // taken out again at the end of the test.
    Core::SearchWindows::setItemSearch([&searches] { ++searches; });
    const struct
    {
        const char *how;
        std::function<void(TInvTran &)> act;
        int searches;
    } cases[] = {
        {"closed", [](TInvTran &card) { card.close(); }, 0},
        {"deactivated, the person gone to another program",
         [](TInvTran &) {
             // With no active window in the program, the item box loses its focus without the
             // person having moved on to another box.
             QApplication::setActiveWindow(nullptr);
             TestSupport::settle();
         },
         0},
        {"a window over it",
         [](TInvTran &card) {
             QDialog over(&card);
             over.show();
             QApplication::setActiveWindow(&over);
             // The check counts only if the focus has really gone to the dialog, so the activation
             // is awaited before it is closed.
             EXPECT_TRUE(QTest::qWaitForWindowActive(&over));
             over.close();
             TestSupport::settle();
         },
         0},
        {"left by Tab",
         [](TInvTran &) {
             TestSupport::queueKeys(s("\t"));
             TestSupport::settle();
         },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        searches = 0;
        // openFromMenu closes the card after each case's step, so the counts include that closing
        // too: a Tab followed by the close must still give 1.
        openFromMenu<TInvTran>("TInvTran", 0, 0, [&](TInvTran &card) {
            QApplication::setActiveWindow(&card);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
            card.Edit1->setFocus();
            c.act(card);
        });
        EXPECT_EQ(searches, c.searches);
    }
    Core::SearchWindows::setItemSearch({});
}

// The item searches of the stock documents' lines and of the movement card offer items, never
// an item group: a group is not moved.
TEST_F(StockMovementWindowsTest, TheItemSearchesOfferNoGroup)
{
    QList<Core::SearchWindows::ItemChoice> choices;
    Core::SearchWindows::setItemSearch(
        [&choices] { choices << Core::SearchWindows::itemChoice(); });
    // One entry only, so the comparison fails on a second search as well as on a wrong choice.
    const QList expected{Core::SearchWindows::ItemChoice::LineItem};
    {
        SCOPED_TRACE("Enter on a stock-in line's empty item cell");
        openFromMenu<TInvtranKdF>("TInvtranKdF", 41, 0, [&](TInvtranKdF &window) {
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            window.BNew->click();
            window.wwDBGrid1->setFocus(Qt::TabFocusReason);
            TestSupport::settle();
            // Puts the cursor on the item cell, since Enter in another column would not ask for an
            // item.
            ASSERT_TRUE(window.wwDBGrid1->setCurrentField(s("Or_InvNum")));
            TestSupport::queueKeys(s("\r"));
            TestSupport::settle();
        });
        EXPECT_EQ(choices, expected);
    }
    // Emptied so that the card's search is judged by itself and not added to the grid's.
    choices.clear();
    {
        SCOPED_TRACE("Tab from the card's empty item box");
        openFromMenu<TInvTran>("TInvTran", 0, 0, [&](TInvTran &card) {
            QApplication::setActiveWindow(&card);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
            card.Edit1->setFocus();
            TestSupport::queueKeys(s("\t"));
            TestSupport::settle();
        });
        EXPECT_EQ(choices, expected);
    }
    // The handler holds a reference to `choices`, which ends with this test, so it must not stay
    // installed.
    Core::SearchWindows::setItemSearch({});
}

// A material issue, which has no account in its header, is typed and saved by keys alone: Esc
// in the lines opens Save and takes the keyboard to the notes, from which F8 saves.
TEST_F(StockMovementWindowsTest, EscInTheLinesOpensSaveAndGoesToTheNotes)
{
    openFromMenu<TSarfItemsF>("TSarfItemsF", 59, 0, [&](TSarfItemsF &window) {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // F6 starts the new document, in place of the click on BNew used in the other tests.
        TestSupport::pressKey(Qt::Key_F6);
        window.wwDBGrid1->setFocus(Qt::TabFocusReason);
        TestSupport::typeKeys(s("10\r"));
        Platform::Dataset &line = dm->fborder;
        ASSERT_EQ(line.field(s("Or_InvNum")).asFloat(), 10);
        // The account is set through the dataset, which must be in edit; the Enter after the item
        // may have left it otherwise.
        if (!line.isEditing())
            line.edit();
        line.field(s("Or_offer")).setValue(5801);
        // Esc is tested from inside the lines, so the focus is confirmed first; pressed elsewhere,
        // it would prove nothing about them.
        ASSERT_TRUE(TestSupport::focusIsIn(window.wwDBGrid1)) << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Escape);
        // Esc here leaves the lines but not the window, which stays open with Save enabled.
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.Bsave->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window.DBMemo1))
            << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_F8);
        EXPECT_TRUE(dm->BrowseMode) << m_messages.shownTexts().join(u'|').toStdString();
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 59").toInt(), 1);
}
