/*
 * Drives the shared form button engine through a small data-entry window, using key presses,
 * button clicks and direct actions, and checks the buttons, focus, looks, dataset state and stored
 * rows that result. The fixture opens a company, makes a Cards table with three rows and shows a
 * CardsWindow over it or over a document table. Button handlers pass their action to
 * Core::FormButtonAction, which works on the dataset and the window and shares the mode flags in
 * dm with the tests. The window refers to a dataset it does not own, so it has to go before that
 * dataset does.
 */
#include "core/formbuttonengine.h"
#include "core/formlists.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"
#include "tests/support/companytest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Platform::DatasetState;

namespace {

// The literals hold Arabic text in UTF-8, so they must not go through a Latin-1 conversion.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The order here is the order of the buttons in the row and of the names enabledButtons() returns,
// so expected lists must follow it. The save button's object name is "Bsave", while the action it
// runs is spelled "BSave".
const char *const allButtons[] = {"BNew",  "BEdit",  "Bsave", "BCancel", "BDel",  "BErase",
                                  "BFirst", "BPrior", "BNext", "BLast",   "BPrint", "BFind",
                                  "BClose"};

// A data-entry window as the program builds them: bound controls, a grid and the shared
// buttons, whose handlers do the window's part and hand the action to the engine.
class CardsWindow : public Platform::FormWindow
{
public:
    // Builds the window for whichever table it is given. The number box is bound to Bl_num for
    // Fbills, to Dl_rcrd for AcDaly and to Num otherwise; the name box and the grid are bound for
    // Cards alone, because the document tables are used here without them.
    CardsWindow(Platform::Dataset &rows, const char *windowName)
        : m_rows(rows)
    {
        setObjectName(QString::fromLatin1(windowName));
        auto *layout = new QVBoxLayout(this);
        number->setObjectName(s("DbEdit1"));
        number->setDataField(&rows, s(rows.tableName() == s("Fbills")   ? "Bl_num"
                                      : rows.tableName() == s("AcDaly") ? "Dl_rcrd"
                                                                        : "Num"));
        layout->addWidget(number);
        if (rows.tableName() == s("Cards")) {
            name->setDataField(&rows, s("Name"));
            grid->setDataset(&rows);
        }
        for (QWidget *widget : std::initializer_list<QWidget *>{name, note, mark, grid})
            layout->addWidget(widget);
        mark->setObjectName(s("LCopyOriginal"));
        auto *buttons = new QHBoxLayout;
        // The row joins the window's layout before it is filled, so that addWidget makes each
        // button a child of the window at once and the connections below can look it up by name.
        layout->addLayout(buttons);
        for (const char *buttonName : allButtons) {
            auto *button = new QPushButton(QString::fromLatin1(buttonName));
            button->setObjectName(QString::fromLatin1(buttonName));
            buttons->addWidget(button);
        }
        // The window's own part of adding: once the engine has started the new record, the handler
        // enables save and cancel itself.
        connect(button("BNew"), &QAbstractButton::clicked, this, [this] {
            run("BNew");
            button("Bsave")->setEnabled(true);
            button("BCancel")->setEnabled(true);
        });
        // Editing changes only the mode of the form. The dataset stays in Browse after this and
        // enters Edit when the user first types.
        connect(button("BEdit"), &QAbstractButton::clicked, this,
                [this] { Core::SetFormEditMode(*this, false, s("BEdit")); });
        // The click is counted before the action runs, so a save that is refused counts too.
        connect(button("Bsave"), &QAbstractButton::clicked, this, [this] {
            ++saveClicks;
            run("BSave");
        });
        for (const char *action : {"BCancel", "BFirst", "BPrior", "BNext", "BLast"})
            connect(button(action), &QAbstractButton::clicked, this,
                    [this, action] { run(action); });
        connect(button("BClose"), &QAbstractButton::clicked, this, &QWidget::close);
    }

    QAbstractButton *button(const char *buttonName) const
    {
        return findButton(QString::fromLatin1(buttonName));
    }

    QStringList enabledButtons() const
    {
        QStringList enabled;
        for (const char *buttonName : allButtons)
            if (button(buttonName)->isEnabled())
                enabled.append(QString::fromLatin1(buttonName));
        return enabled;
    }

    // Hands an action to the engine as a button would, also for actions without a button here,
    // such as "Show" and "BShowKaed". It goes through runReportingErrors because a refused save
    // throws, and Qt does not support exceptions that pass through its event handling.
    void run(const char *action)
    {
        Platform::runReportingErrors([this, action] {
            Core::FormButtonAction(m_rows, *this, QString::fromLatin1(action));
        });
    }

    // The widgets are created without a parent; the layout makes them children of the window,
    // which then deletes them.
    Platform::DataEdit *number = new Platform::DataEdit;
    Platform::DataEdit *name = new Platform::DataEdit;
    QLineEdit *note = new QLineEdit;
    QLabel *mark = new QLabel;
    Platform::DataGrid *grid = new Platform::DataGrid;
    int saveClicks = 0;

private:
    // Not owned: the dataset has to outlive the window.
    Platform::Dataset &m_rows;
};

} // namespace

class FormEngineTest : public TestSupport::CompanyTest
{
protected:
    // The base set-up and open() come first, since dm and its connection are used right after
    // them. The cards are numbered 1 to 3 and ordered by Num, which the tests rely on when they
    // expect the last row to be card 3.
    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(open());
        Platform::setKeyboard(&keyboard);
        dm->connection().executeScript(s(
            "CREATE TABLE Cards (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, Num INTEGER, "
            "Name TEXT(20));"
            "INSERT INTO Cards (Num, Name) VALUES (1, 'علي'), (2, 'سارة'), (3, 'عمر');"));
        cards.setConnection(&dm->connection());
        cards.setTableName(s("Cards"));
        cards.setIndexFieldNames(s("Num"));
        cards.open();
    }

    // The window goes first, while the dataset it refers to is still there. The global keyboard
    // pointer is cleared because it points at a member of this fixture.
    void TearDown() override
    {
        window.reset();
        Platform::setKeyboard(nullptr);
        CompanyTest::TearDown();
    }

    // Runs "Show" before the window becomes visible, as a window does when it opens, and then
    // waits until it is active: press() sends keys to the focused widget, and without an active
    // window there is none.
    CardsWindow &showWindow(Platform::Dataset &rows, const char *name = "CardsF")
    {
        window = std::make_unique<CardsWindow>(rows, name);
        window->run("Show");
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    // A key pressed where the user is: on the focused control of the window.
    void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key);
    }

    // Asks the table itself and not the dataset, so edits that are pending or held do not show up
    // in the result.
    QString storedName(int number)
    {
        return dm->connection()
            .scalar(s("SELECT Name FROM Cards WHERE Num = :n"), {{s("n"), number}})
            .toString();
    }

    Platform::Dataset cards;
    Platform::RecordingKeyboard keyboard;
    std::unique_ptr<CardsWindow> window;
};

// Walks one window through a whole session. The steps depend on each other: Home selects card 1,
// so the name typed after F7 goes to that card, and the saved new card 4 becomes the last row
// again.
TEST_F(FormEngineTest, KeysMoveTheWindowThroughBrowseEditAndInsert)
{
    CardsWindow &w = showWindow(cards);
    // On the last row there is nothing to move forward to, so BNext and BLast are missing; Bsave
    // and BCancel are off while browsing.
    const QStringList browsingAtEnd{s("BNew"), s("BEdit"), s("BDel"), s("BErase"), s("BFirst"),
                                    s("BPrior"), s("BPrint"), s("BFind"), s("BClose")};
    struct Step
    {
        const char *name;
        std::function<void()> act;
        QStringList enabled;
        DatasetState state;
        bool browseMode;
        bool newRecordMode;
    };
    // After F7 the form is in edit mode although the dataset is still in Browse; the typing step
    // then takes it to Edit. F6 differs in that it puts the dataset into Insert straight away.
    const Step steps[] = {
        {"shown on the last row", [] {}, browsingAtEnd, DatasetState::Browse, true, false},
        {"Home", [this] { press(Qt::Key_Home); },
         {s("BNew"), s("BEdit"), s("BDel"), s("BErase"), s("BNext"), s("BLast"), s("BPrint"),
          s("BFind"), s("BClose")},
         DatasetState::Browse, true, false},
        {"F7 edits", [this] { press(Qt::Key_F7); },
         {s("Bsave"), s("BCancel"), s("BClose")}, DatasetState::Browse, false, false},
        {"typing", [&w] {
             w.name->setFocus();
             w.name->selectAll();
             QTest::keyClicks(w.name, QStringLiteral("Ali"));
         },
         {s("Bsave"), s("BCancel"), s("BClose")}, DatasetState::Edit, false, false},
        {"F8 saves", [this] { press(Qt::Key_F8); },
         {s("BNew"), s("BEdit"), s("BDel"), s("BErase"), s("BNext"), s("BLast"), s("BPrint"),
          s("BFind"), s("BClose")},
         DatasetState::Browse, true, false},
        {"F6 adds", [this] { press(Qt::Key_F6); },
         {s("Bsave"), s("BCancel"), s("BClose")}, DatasetState::Insert, false, true},
        {"typing the new card", [this] {
             // F6 leaves the focus on the number box and Return moves it on to the name, so the
             // two texts land in different fields without setting the focus here.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
             press(Qt::Key_Return);
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Omar"));
         },
         {s("Bsave"), s("BCancel"), s("BClose")}, DatasetState::Insert, false, true},
        {"F8 saves the new card", [this] { press(Qt::Key_F8); }, browsingAtEnd,
         DatasetState::Browse, true, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(w.enabledButtons(), step.enabled);
        EXPECT_EQ(cards.state(), step.state);
        EXPECT_EQ(dm->BrowseMode, step.browseMode);
        EXPECT_EQ(dm->NewRecordMode, step.newRecordMode);
        const bool adding = step.newRecordMode;
        // The name can be changed in both edit modes, but the number only while adding: an
        // existing card keeps its number.
        EXPECT_EQ(w.name->isEnabled(), !step.browseMode);
        EXPECT_EQ(w.number->isReadOnly(), !adding);
    }
    EXPECT_EQ(storedName(1), s("Ali"));
    EXPECT_EQ(storedName(4), s("Omar"));
    EXPECT_TRUE(dm->DocChanged);

    w.button("BClose")->setFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FormEngineTest, EnterOnSaveOrCancelLeavesTheFocusOffDelete)
{
    // The row's save and cancel buttons stand before delete: the button that disables itself
    // hands the focus on; a second Enter must not press delete.
    struct Case
    {
        const char *name;
        Qt::Key start;
        const char *pressed;
        const char *typed;
        int rowsAfter;
    };
    // The cases share one table, so the row counts build up: editing keeps 3, adding card 4 makes
    // 4, and cancelling an edit leaves 4.
    const Case cases[] = {
        {"save after editing", Qt::Key_F7, "Bsave", "Ali", 3},
        {"save after adding", Qt::Key_F6, "Bsave", "4", 4},
        {"cancel after editing", Qt::Key_F7, "BCancel", "Ali", 4},
    };
    CardsWindow &w = showWindow(cards);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        press(c.start);
        QWidget *field = c.start == Qt::Key_F6 ? static_cast<QWidget *>(w.number) : w.name;
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        w.button(c.pressed)->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(cards.state(), DatasetState::Browse);
        // Both buttons are disabled again once the action is done, and the focus has to end on
        // BNew and not on the next enabled button in the row, which is BDel.
        EXPECT_EQ(QApplication::focusWidget(), w.button("BNew"));
        EXPECT_EQ(cards.recordCount(), c.rowsAfter);
    }
    // The second Enter adds; nothing is deleted.
    press(Qt::Key_Return);
    EXPECT_EQ(cards.state(), DatasetState::Insert);
    // The row just begun has not been posted, so the table still holds the three cards of SetUp
    // and card 4.
    EXPECT_EQ(dm->connection().scalar(s("SELECT count(*) FROM Cards")).toInt(), 4);
}

// Checks that the mode can be seen: colours, enabled state and read-only state change together.
// The grid is the exception, staying enabled while browsing so that its rows can still be reached,
// but read-only.
TEST_F(FormEngineTest, BrowsingAndEditingLooks)
{
    CardsWindow &w = showWindow(cards);
    struct Control
    {
        const char *name;
        QWidget *widget;
        bool enabledWhileBrowsing;
    };
    const Control controls[] = {
        {"bound edit", w.name, false},
        {"plain edit", w.note, false},
        {"grid", w.grid, true},
    };
    // Browsing is checked first because that is how the window opens; F7 then switches the same
    // window to editing.
    for (const bool browse : {true, false}) {
        if (!browse)
            press(Qt::Key_F7);
        for (const Control &control : controls) {
            SCOPED_TRACE(std::string(control.name) + (browse ? " browsing" : " editing"));
            // For the bound edit this gives false while browsing and true while editing; for the
            // grid it is true in both.
            EXPECT_EQ(control.widget->isEnabled(), !browse || control.enabledWhileBrowsing);
            EXPECT_EQ(control.widget->palette().color(QPalette::Base),
                      browse ? Platform::readOnlyColor() : Platform::editableColor());
        }
        EXPECT_EQ(w.note->isReadOnly(), browse);
        EXPECT_EQ(w.grid->isReadOnly(), browse);
    }
    // The number stays read-only while editing an existing card.
    EXPECT_EQ(w.number->palette().color(QPalette::Base), Platform::readOnlyColor());
}

TEST_F(FormEngineTest, PageKeysSavePendingChangesThroughTheSaveButtonFirst)
{
    // "changed" is the number of the card the start key goes to and "landed" the card shown after
    // the move: Home and PageDown change card 1 and land on 2, End and PageUp change card 3 and
    // land on 2.
    struct Case
    {
        Qt::Key start;
        Qt::Key move;
        int changed;
        int landed;
    };
    const Case cases[] = {{Qt::Key_Home, Qt::Key_PageDown, 1, 2},
                          {Qt::Key_End, Qt::Key_PageUp, 3, 2}};
    CardsWindow &w = showWindow(cards);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.changed);
        press(c.start);
        // A handler of the window changed the row while browsing.
        cards.edit();
        cards.field(s("Name")).setValue(s("تغيير"));
        const int clicksBefore = w.saveClicks;
        press(c.move);
        // Exactly one more click shows that the page key saved through the window's own handler,
        // which may do more than post, and did not post the row directly.
        EXPECT_EQ(w.saveClicks, clicksBefore + 1);
        EXPECT_EQ(storedName(c.changed), s("تغيير"));
        EXPECT_EQ(cards.state(), DatasetState::Browse);
        EXPECT_EQ(cards.field(s("Num")).asInt(), c.landed);
    }
}

// A handler that throws Abort in beforePost stands for a window that refuses to save. The typed
// text, the edit mode and the current row all have to survive the refusal, so that the user can
// correct the entry.
TEST_F(FormEngineTest, ARefusedSaveKeepsTheEditAndTheRow)
{
    CardsWindow &w = showWindow(cards);
    cards.beforePost = [](Platform::Dataset &) { throw Platform::Abort(); };

    press(Qt::Key_F7);
    w.name->setFocus();
    w.name->selectAll();
    QTest::keyClicks(w.name, QStringLiteral("Umar"));
    press(Qt::Key_F8);
    EXPECT_EQ(cards.state(), DatasetState::Edit);
    EXPECT_EQ(cards.field(s("Name")).asString(), s("Umar"));
    EXPECT_TRUE(w.name->isEnabled());
    EXPECT_FALSE(w.name->isReadOnly());
    EXPECT_TRUE(w.button("Bsave")->isEnabled());
    EXPECT_FALSE(dm->BrowseMode);

    // Moving is refused as long as the save handler refuses.
    w.run("BFirst");
    // The window opened on the last card, so card 3 is still current: moving first tries to save,
    // and the refusal stops the move as well.
    EXPECT_EQ(cards.field(s("Num")).asInt(), 3);
    EXPECT_EQ(cards.state(), DatasetState::Edit);

    press(Qt::Key_Escape);   // the name box gives Esc to the window
    EXPECT_FALSE(w.isVisible());
    // The refusing handler is removed and the edit dropped before the stored name is read, which
    // shows that neither F8 nor closing the window wrote "Umar".
    cards.beforePost = nullptr;
    cards.cancel();
    EXPECT_EQ(storedName(3), s("عمر"));
}

// Checks which buttons a document allows, depending on its date, its state and the user, and which
// mark the window shows for it.
TEST_F(FormEngineTest, DocumentLockRuleAndMark)
{
    dm->NoUpdateBefore = QDate(2026, 3, 10);
    dm->FiscalBegin = QDate(2026, 1, 1);
    // The date, flag, locked and cancelled values are stored in the document's row, while
    // noUpdateAfterPrint, admin and fiscalBegin are set in dm. The last five fields are
    // expectations; "restore" is the state of BCancel.
    struct Case
    {
        const char *name;
        QDate date;
        int flag;
        bool locked;
        bool cancelled;
        bool noUpdateAfterPrint;
        bool admin;
        QDate fiscalBegin;
        bool edit, del, restore, erase;
        const char *mark;
    };
    const QDate day(2026, 3, 10);
    const QDate fiscal(2026, 1, 1);
    // Both date limits include their own day: with the limit at 10 March a document of 9 March is
    // closed and one of 10 March is open, but the same document closes when the fiscal year begins
    // on 11 March. A cancelled document can be restored or erased and nothing else, and erasing
    // takes an administrator.
    const Case cases[] = {
        {"the day before", day.addDays(-1), 0, false, false, false, true, fiscal,
         false, false, false, false, " أصـــل "},
        {"exactly on the day", day, 0, false, false, false, true, fiscal,
         true, true, false, true, " أصـــل "},
        {"the day after", day.addDays(1), 0, false, false, false, true, fiscal,
         true, true, false, true, " أصـــل "},
        {"before the fiscal year", day, 0, false, false, false, true, day.addDays(1),
         false, false, false, false, " أصـــل "},
        {"locked", day, 0, true, false, false, true, fiscal,
         false, false, false, false, " أصـــل "},
        {"printed, no changes after printing", day, 1, false, false, true, true, fiscal,
         false, false, false, false, " صــورة "},
        {"printed, changes allowed", day, 1, false, false, false, true, fiscal,
         true, true, false, true, " صــورة "},
        {"cancelled", day, 0, false, true, false, true, fiscal,
         false, false, true, true, " ملغاة "},
        {"not an administrator", day, 0, false, false, false, false, fiscal,
         true, true, false, false, " أصـــل "},
    };
    // Counts the cases from 1, so the document number says which case a row belongs to.
    int number = 0;
    for (const Case &c : cases)
        dm->connection().execute(
            s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_flag, Locked, Deleted) "
              "VALUES (1, :n, :d, :f, :l, :c)"),
            {{s("n"), ++number}, {s("d"), c.date}, {s("f"), c.flag}, {s("l"), c.locked},
             {s("c"), c.cancelled}});
    dm->fbills.open();
    CardsWindow &w = showWindow(dm->fbills, "SndFrm");
    w.setTag(3);   // opened on a chosen document: Show keeps the row
    // Starts again so that the second loop finds the documents in the order in which they were
    // inserted.
    number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->NoUpdAftrPrint = c.noUpdateAfterPrint;
        dm->IsAdmin = c.admin;
        dm->FiscalBegin = c.fiscalBegin;
        ASSERT_TRUE(dm->fbills.locate(s("Bl_num"), ++number));
        // The rule is worked out when the window is shown, so "Show" has to run again after the
        // row and the settings have changed.
        w.run("Show");
        EXPECT_EQ(w.button("BEdit")->isEnabled(), c.edit);
        EXPECT_EQ(w.button("BDel")->isEnabled(), c.del);
        EXPECT_EQ(w.button("BCancel")->isEnabled(), c.restore);
        EXPECT_EQ(w.button("BErase")->isEnabled(), c.erase);
        EXPECT_EQ(w.mark->text(), s(c.mark));
    }
}

// Once a window is opened from a list, the move buttons follow the list's order and not the
// table's. The lists run from the newest serial down, so with serials 1, 2 and 3 BNext goes from 3
// to 2 and BLast to 1.
TEST_F(FormEngineTest, AWindowOpenedFromItsListWalksTheListBySerial)
{
    // Three rows carry the same number: the list row's serial says which one to show.
    const struct
    {
        const char *window;
        Core::FormList list;
        Platform::Dataset *table;
        const char *insert;
        const char *listSql;
        const char *serial;
    } cases[] = {
        {"billform", Core::FormList::Bills, &dm->fbills,
         "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date) VALUES (1, 7, :d)",
         "SELECT Bl_SerNo, Bl_type, Bl_num FROM Fbills ORDER BY Bl_SerNo DESC", "Bl_SerNo"},
        {"AcKaedF", Core::FormList::Entries, &dm->AcDaly,
         "INSERT INTO AcDaly (Dl_rcrd, Dl_Date, Dl_BType) VALUES (7, :d, 250)",
         "SELECT Dl_SerNo, Dl_rcrd FROM AcDaly ORDER BY Dl_SerNo DESC", "Dl_SerNo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        for (const char *date : {"2026-03-01", "2026-03-02", "2026-03-03"})
            dm->connection().execute(s(c.insert), {{s("d"), s(date)}});
        Platform::Dataset list(&dm->connection());
        list.setSql(s(c.listSql));
        list.open();
        // The list is registered by pointer and is local to this loop, so it has to be taken out
        // again before the iteration ends.
        Core::FormLists::setList(c.list, &list);
        Platform::Dataset &table = *c.table;
        table.open();
        table.first();

        CardsWindow &w = showWindow(table, c.window);
        // showWindow() has already run "Show" without this tag, so it is run again below, once the
        // row of the list is current in the table.
        w.setTag(2);
        const qint64 newest = list.field(s(c.serial)).asLongLong();
        ASSERT_TRUE(table.locate(s(c.serial), newest));
        w.run("Show");
        // The newest document is the first row of the list, so there is nothing before it.
        EXPECT_FALSE(w.button("BPrior")->isEnabled());

        w.run("BNext");
        EXPECT_EQ(table.field(s(c.serial)).asLongLong(), newest - 1);
        // The list moves along with the window, so the next move starts from the right row.
        EXPECT_EQ(list.recNo(), 2);
        w.run("BLast");
        EXPECT_EQ(table.field(s(c.serial)).asLongLong(), newest - 2);
        EXPECT_TRUE(w.button("BPrior")->isEnabled());
        EXPECT_FALSE(w.button("BNext")->isEnabled());
        Core::FormLists::setList(c.list, nullptr);
        window.reset();
    }
}

// The button has to pass over the cancelled entry 10 and open entry 11 for document 1, and open 12
// for document 2.
TEST_F(FormEngineTest, TheEntriesButtonShowsTheDocumentsValidEntries)
{
    // A document with a cancelled entry and a valid one, another document with its own.
    dm->connection().executeScript(s(
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date) VALUES "
        "(1, 1, 1, '2026-03-01'), (2, 1, 2, '2026-03-01');"
        "INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_BlSerNo, Deleted) VALUES "
        "(10, 1, 1, 1), (11, 2, 1, 0), (12, 3, 2, 0);"));
    QList<qint64> shown;
    // The engine leaves the serial of the entry in dm->OpenKaedSerNo and then calls this hook,
    // which records it in place of opening a window. The hook refers to a local list and is
    // therefore cleared at the end of the test.
    Core::setBillShowKaed([this, &shown] { shown.append(dm->OpenKaedSerNo); });
    dm->fbills.open();
    CardsWindow &w = showWindow(dm->fbills, "billform");
    dm->OpenKaedSerNo = 0;
    for (qint64 document : {1, 2}) {
        ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), document));
        w.run("BShowKaed");
    }
    EXPECT_EQ(shown, (QList<qint64>{11, 12}));
    Core::setBillShowKaed({});
}

// A window over a dataset that holds its edits (a document): Cancel forgets what was typed
// and posted meanwhile and shows the stored row again; nothing reached the file.
TEST_F(FormEngineTest, CancelGivesBackTheStoredRowOfADatasetThatHoldsItsEdits)
{
    // With held edits, post() keeps the row in the dataset instead of writing it, so the dataset
    // and the table can differ until the edits are saved or given up.
    cards.setHoldEdits(true);
    CardsWindow &w = showWindow(cards);
    press(Qt::Key_F7);
    w.name->setFocus();
    w.name->selectAll();
    QTest::keyClicks(w.name, QStringLiteral("Ali"));
    // Moves the typed text from the box into the field without leaving the box, so that the post
    // below has the new name to hold.
    ASSERT_TRUE(w.name->commit());
    cards.post();   // as the grid leaves the row: held, not written
    EXPECT_EQ(cards.field(s("Name")).asString(), s("Ali"));
    EXPECT_EQ(storedName(3), s("عمر"));
    // Cancel has to do more than end an edit here: the row is already posted, so the held change
    // itself must be dropped and the box filled again from the stored row.
    w.button("BCancel")->click();
    EXPECT_FALSE(cards.hasHeldEdits());
    EXPECT_EQ(cards.field(s("Name")).asString(), s("عمر"));
    EXPECT_EQ(w.name->text(), s("عمر"));
    EXPECT_EQ(storedName(3), s("عمر"));
}
