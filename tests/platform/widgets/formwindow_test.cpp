#include "widgetfixture.h"

#include "platform/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/gridwindowkeys.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/pagekeys.h"
#include "platform/widgets/singleinstance.h"
#include "tests/support/keypaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

using namespace Platform;
using namespace WidgetTests;

namespace {

// A data-entry window with the shared buttons, named in mixed letter case as windows do.
class EntryWindow : public FormWindow
{
public:
    explicit EntryWindow(Dataset *cards)
    {
        setObjectName(QStringLiteral("EntryWindow"));
        auto *layout = new QVBoxLayout(this);
        number->setDataField(cards, QStringLiteral("Num"));
        name->setDataField(cards, QStringLiteral("Name"));
        grid->setDataset(cards);
        for (QWidget *widget : std::initializer_list<QWidget *>{number, name, grid})
            layout->addWidget(widget);
        auto *buttons = new QHBoxLayout;
        layout->addLayout(buttons);
        for (const char *buttonName : {"bnew", "BEDIT", "Bsave", "BFind", "bprint", "BDel",
                                       "BFirst", "blast", "BPrior", "BNEXT"}) {
            auto *button = new QPushButton(QString::fromLatin1(buttonName));
            button->setObjectName(QString::fromLatin1(buttonName));
            connect(button, &QPushButton::clicked, this, [this, button] {
                clicked.append(button->objectName().toLower());
                if (button->objectName() == QLatin1String("bprint"))
                    directPrint = isDirectPrint();
                if (button->objectName() == QLatin1String("Bsave"))
                    nameAtSave = name->dataset()->field(QStringLiteral("Name")).asString();
            });
            buttons->addWidget(button);
        }
        cancel = new QPushButton(QStringLiteral("تجاهل"));
        cancel->setObjectName(QStringLiteral("BCancel"));
        buttons->addWidget(cancel);
    }

    DataEdit *number = new DataEdit;
    DataEdit *name = new DataEdit;
    DataGrid *grid = new DataGrid;
    QPushButton *cancel = nullptr;
    QStringList clicked;
    bool directPrint = false;
    QString nameAtSave;
};

// The entry window with an exit rule on the number, counted each time it runs; the window also
// filters the number directly, as windows do beside the application's filter.
class ExitCountingWindow : public EntryWindow
{
public:
    explicit ExitCountingWindow(Dataset *cards)
        : EntryWindow(cards)
    {
        number->installEventFilter(this);
    }

    int exits = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == number && event->type() == QEvent::FocusOut && !isFocusGoingToAbandon())
            ++exits;
        return EntryWindow::eventFilter(watched, event);
    }
};

// The exit-counting window whose name closes the typing of a card: left by the keyboard, it
// sends the keyboard on to Save. Entries of the number are counted too.
class ClosingBoxWindow : public ExitCountingWindow
{
public:
    using ExitCountingWindow::ExitCountingWindow;

    int numberEntries = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == number && event->type() == QEvent::FocusIn)
            ++numberEntries;
        if (watched == name && event->type() == QEvent::FocusOut)
            Platform::leaveToButton(name, static_cast<QFocusEvent *>(event)->reason(),
                          findButton(QStringLiteral("Bsave")));
        return ExitCountingWindow::eventFilter(watched, event);
    }
};

class SampleWindow : public FormWindow
{
};

} // namespace

class FormWindowTest : public WidgetTest
{
protected:
    FormWindowTest() { showActive(window); }

    EntryWindow window{&cards};
    Dataset report{m_connection.get()};
};

TEST_F(FormWindowTest, KeysClickTheNamedButtons)
{
    struct Case
    {
        Qt::Key key;
        const char *button;
    };
    const Case cases[] = {
        {Qt::Key_F6, "bnew"},     {Qt::Key_F7, "bedit"},   {Qt::Key_F8, "bsave"},
        {Qt::Key_F9, "bfind"},    {Qt::Key_F10, "bprint"}, {Qt::Key_Delete, "bdel"},
        {Qt::Key_Home, "bfirst"}, {Qt::Key_End, "blast"},  {Qt::Key_PageUp, "bprior"},
        {Qt::Key_PageDown, "bnext"},
    };
    // Browsing: the focus is in a read-only field, which leaves every key to the window.
    window.setDataControlsReadOnly(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        focus(window.number);
        window.clicked.clear();
        QTest::keyClick(window.number, c.key);
        EXPECT_EQ(window.clicked, QStringList{QString::fromLatin1(c.button)});
    }
    EXPECT_TRUE(window.directPrint);
    EXPECT_FALSE(window.isDirectPrint());

    window.clicked.clear();
    window.findButton(QStringLiteral("BNEW"))->setEnabled(false);
    QTest::keyClick(window.number, Qt::Key_F6);
    window.findButton(QStringLiteral("bprint"))->click();
    EXPECT_EQ(window.clicked, QStringList{QStringLiteral("bprint")});
    EXPECT_FALSE(window.directPrint);
}

TEST_F(FormWindowTest, EditingKeysStayWithTextBoxesAndGrids)
{
    struct Case
    {
        const char *name;
        QWidget *focus;
        Qt::Key key;
    };
    const Case cases[] = {
        {"Home in an editable field", window.name, Qt::Key_Home},
        {"End in an editable field", window.name, Qt::Key_End},
        {"Delete in an editable field", window.name, Qt::Key_Delete},
        {"Home in the grid", window.grid, Qt::Key_Home},
        {"Page Down in the grid", window.grid, Qt::Key_PageDown},
        {"Delete in the grid", window.grid, Qt::Key_Delete},
        {"Enter in the grid", window.grid, Qt::Key_Return},
    };
    // Enter in a read-only grid is not a move to a cell; this list's Enter chooses its row.
    window.grid->setReadOnly(true);
    int chosen = 0;
    QObject::connect(window.grid, &DataGrid::rowChosen, [&chosen] { ++chosen; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.focus);
        window.clicked.clear();
        QTest::keyClick(c.focus, c.key);
        EXPECT_TRUE(window.clicked.isEmpty());
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(c.focus->hasFocus());
    }
    EXPECT_EQ(chosen, 1);
    focus(window.name);
    window.name->setCursorPosition(0);
    QTest::keyClick(window.name, Qt::Key_End);
    EXPECT_EQ(window.name->cursorPosition(), int(window.name->text().size()));
}

// Esc cancels a cell's edit or the new row in a grid that takes edits, also while the window
// only browses it; a grid that is only read has nothing to cancel and Esc closes the window.
TEST_F(FormWindowTest, EscClosesTheWindowFromAGridThatIsOnlyRead)
{
    const struct
    {
        const char *grid;
        std::function<void(DataGrid &, EntryWindow &)> make;
        bool closes;
    } cases[] = {
        {"editable", [](DataGrid &, EntryWindow &) {}, false},
        {"editable, the window browsing",
         [](DataGrid &, EntryWindow &w) { w.setDataControlsReadOnly(true); }, false},
        {"a cell being edited",
         [](DataGrid &g, EntryWindow &) {
             g.setCurrentIndex(g.model()->index(0, 1));
             g.edit(g.currentIndex());
             ASSERT_NE(QApplication::focusWidget(), &g);   // the cell's editor has it
         },
         false},
        {"read-only list", [](DataGrid &g, EntryWindow &) { g.setReadOnly(true); }, true},
        {"rows of a query",
         [this](DataGrid &g, EntryWindow &) {
             report.setSql(s("SELECT Num, Name FROM Cards"));
             report.open();
             g.setDataset(&report);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        EntryWindow entry(&cards);
        showActive(entry);
        focus(entry.grid);
        c.make(*entry.grid, entry);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused == entry.grid || entry.grid->isAncestorOf(focused));
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_EQ(!entry.isVisible(), c.closes);
        if (!c.closes) {
            EXPECT_TRUE(entry.grid->hasFocus());   // an edit cancelled, its editor closed
        }
    }
}

// Tab leaves a grid that only shows rows for the next control, Shift+Tab for the one before; a
// grid that takes edits keeps Tab for its cells unless it hands the window its keys
// (giveWindowKeys), and then Esc on it closes the window as from any other control.
TEST_F(FormWindowTest, TabLeavesAGridThatOnlyShowsRowsOrHandsTheWindowItsKeys)
{
    const struct
    {
        const char *grid;
        std::function<void(DataGrid &)> make;
        bool leaves;
    } cases[] = {
        {"editable", [](DataGrid &) {}, false},
        {"read-only list", [](DataGrid &g) { g.setReadOnly(true); }, true},
        {"editable, the window's keys given", [](DataGrid &g) { giveWindowKeys(g); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        EntryWindow entry(&cards);
        showActive(entry);
        c.make(*entry.grid);
        focus(entry.grid);
        entry.grid->setCurrentIndex(entry.grid->model()->index(0, 0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget() != entry.grid, c.leaves);
        if (!c.leaves)
            continue;
        EXPECT_EQ(QApplication::focusWidget(), entry.findButton(QStringLiteral("bnew")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), entry.grid);
        QTest::keyClick(entry.grid, Qt::Key_Escape);
        EXPECT_FALSE(entry.isVisible());
    }
}

// A key's button that stands on a page the window does not show is not the key's: F6 there does
// nothing.
TEST_F(FormWindowTest, AKeysButtonOnAHiddenPageDoesNothing)
{
    EntryWindow entry(&cards);
    showActive(entry);
    focus(entry.number);
    entry.findButton(QStringLiteral("bnew"))->hide();
    QTest::keyClick(entry.number, Qt::Key_F6);
    EXPECT_TRUE(entry.clicked.isEmpty());
    entry.findButton(QStringLiteral("bnew"))->show();
    QTest::keyClick(entry.number, Qt::Key_F6);
    EXPECT_EQ(entry.clicked, QStringList{QStringLiteral("bnew")});
}

// Enter, Tab and a click on another box write what was typed first; a value the field refuses
// keeps the keyboard in its box, all of it selected, so that the person types it again there.
// The message names what was refused. (A text longer than its field is refused as it is typed,
// never on leaving: see the data controls' tests.)
TEST_F(FormWindowTest, ARefusedValueKeepsTheKeyboardInItsBox)
{
    const struct
    {
        const char *how;
        std::function<void(QWidget *box, QWidget *other)> leave;
    } leavings[] = {
        {"Enter", [](QWidget *box, QWidget *) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Tab", [](QWidget *box, QWidget *) { QTest::keyClick(box, Qt::Key_Tab); }},
        {"a click", [](QWidget *, QWidget *other) { QTest::mouseClick(other, Qt::LeftButton); }},
    };
    const struct
    {
        const char *what;
        DataEdit *box;
        const char *typed;
        const char *message;
    } cases[] = {
        {"a number longer than the field holds", window.number, "99999999999999999999",
         "الرقم أطول مما يمكن حفظه"},
    };
    for (const auto &leaving : leavings) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", left by " + leaving.how);
            cards.cancel();
            cards.first();
            m_messages.clear();
            const QVariant before = cards.field(c.box->fieldName()).value();
            focus(c.box);
            c.box->selectAll();
            type(c.box, s(c.typed));
            leaving.leave(c.box, c.box == window.number ? window.name : window.number);
            ASSERT_EQ(m_messages.shown().size(), 1);
            EXPECT_TRUE(m_messages.lastText().startsWith(s(c.message)))
                << m_messages.lastText().toStdString();
            EXPECT_TRUE(c.box->hasFocus());
            EXPECT_EQ(c.box->selectedText(), c.box->text());
            EXPECT_EQ(cards.field(c.box->fieldName()).value(), before);
        }
    }
    // Left for the window's Cancel, the record is being abandoned: the message, and on.
    cards.first();
    m_messages.clear();
    focus(window.number);
    window.number->selectAll();
    type(window.number, s("99999999999999999999"));
    QTest::mouseClick(window.cancel, Qt::LeftButton);
    EXPECT_EQ(m_messages.shown().size(), 1);
    EXPECT_FALSE(window.number->hasFocus());

    // Typed again within what the field holds, Enter moves on.
    focus(window.number);
    window.number->selectAll();
    type(window.number, s("٤٢"));
    QTest::keyClick(window.number, Qt::Key_Return);
    EXPECT_EQ(cards.field(s("Num")).asInt(), 42);
    EXPECT_TRUE(window.name->hasFocus());
}

TEST_F(FormWindowTest, SaveKeyWritesWhatIsTypedBeforeClicking)
{
    focus(window.name);
    window.name->selectAll();
    type(window.name, s("ليلى"));
    QTest::keyClick(window.name, Qt::Key_F8);
    EXPECT_EQ(window.clicked, QStringList{QStringLiteral("bsave")});
    EXPECT_EQ(window.nameAtSave, s("ليلى"));
}

TEST_F(FormWindowTest, EnterMovesToTheNextFieldAndEscCloses)
{
    focus(window.number);
    QTest::keyClick(window.number, Qt::Key_Return);
    EXPECT_TRUE(window.name->hasFocus());

    QSignalSpy finished(&window, &QDialog::finished);
    QTest::keyClick(window.name, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(finished.size(), 1);
}

// Enter passes the boxes that only show a value (an account's name beside its number, a
// read-only date or amount) and stops on the next control the person can type into or press.
TEST_F(FormWindowTest, EnterPassesBoxesThatOnlyShow)
{
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
        bool stops;
    } cases[] = {
        {"read-only line", [] { auto *w = new QLineEdit; w->setReadOnly(true); return w; }, false},
        {"read-only date", [] { auto *w = new QDateEdit; w->setReadOnly(true); return w; }, false},
        {"read-only number",
         [] { auto *w = new QDoubleSpinBox; w->setReadOnly(true); return w; }, false},
        {"read-only text", [] { auto *w = new QPlainTextEdit; w->setReadOnly(true); return w; },
         false},
        {"editable line", [] { return new QLineEdit; }, true},
        {"button", [] { return new QPushButton(s("زر")); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SampleWindow entry;
        auto *layout = new QVBoxLayout(&entry);
        auto *account = new QLineEdit;
        QWidget *between = c.make();
        auto *item = new QLineEdit;
        for (QWidget *widget : {static_cast<QWidget *>(account), between,
                                static_cast<QWidget *>(item)})
            layout->addWidget(widget);
        showActive(entry);
        focus(account);
        QTest::keyClick(account, Qt::Key_Return);
        QWidget *reached = QApplication::focusWidget();
        EXPECT_EQ(reached == between || between->isAncestorOf(reached), c.stops);
        EXPECT_EQ(reached == item, !c.stops);
    }
}

// A grid that only shows rows (read-only, the rows of a query, or one the window browses) passes
// Enter on to the next control, with rows or without; one being typed into keeps Enter for its
// cells, and a list whose Enter chooses its row keeps it for that.
TEST_F(FormWindowTest, EnterPassesAGridThatOnlyShowsRows)
{
    const struct
    {
        const char *grid;
        std::function<void(DataGrid &, EntryWindow &)> make;
        bool passes;
    } cases[] = {
        {"read-only list", [](DataGrid &g, EntryWindow &) { g.setReadOnly(true); }, true},
        {"read-only list without rows",
         [this](DataGrid &g, EntryWindow &) {
             report.setSql(s("SELECT Num, Name FROM Cards WHERE Num < 0"));
             report.open();
             g.setDataset(&report);
         },
         true},
        {"rows of a query",
         [this](DataGrid &g, EntryWindow &) {
             report.setSql(s("SELECT Num, Name FROM Cards"));
             report.open();
             g.setDataset(&report);
         },
         true},
        {"the window browsing", [](DataGrid &, EntryWindow &w) { w.setDataControlsReadOnly(true); },
         true},
        {"editable", [](DataGrid &, EntryWindow &) {}, false},
        {"a list choosing its row by Enter",
         [](DataGrid &g, EntryWindow &w) {
             g.setReadOnly(true);
             QObject::connect(&g, &DataGrid::rowChosen, &w, [] {});
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        EntryWindow entry(&cards);
        showActive(entry);
        c.make(*entry.grid, entry);
        focus(entry.grid);
        ASSERT_TRUE(entry.grid->hasFocus());
        QTest::keyClick(entry.grid, Qt::Key_Return);
        EXPECT_EQ(!TestSupport::focusIsIn(entry.grid), c.passes) << TestSupport::focusName();
        EXPECT_TRUE(entry.isVisible());
    }
}

// Enter leaves a choice of a group for the next control after the group (the arrow keys move
// among its choices) and leaves a check box; a push button takes it.
TEST_F(FormWindowTest, EnterLeavesChoicesAndCheckBoxes)
{
    SampleWindow entry;
    auto *layout = new QVBoxLayout(&entry);
    auto *period = new QWidget;
    auto *periodLayout = new QVBoxLayout(period);
    auto *all = new QRadioButton(s("الكل"));
    auto *some = new QRadioButton(s("تحديد"));
    periodLayout->addWidget(all);
    periodLayout->addWidget(some);
    all->setChecked(true);
    auto *direct = new QCheckBox(s("على الطابعة مباشرة"));
    auto *item = new QLineEdit;
    auto *start = new QPushButton(s("إبدأ"));
    int started = 0;
    QObject::connect(start, &QPushButton::clicked, [&started] { ++started; });
    for (QWidget *widget : {period, static_cast<QWidget *>(direct), static_cast<QWidget *>(item),
                            static_cast<QWidget *>(start)})
        layout->addWidget(widget);
    showActive(entry);
    focus(all);
    QTest::keyClick(all, Qt::Key_Return);
    EXPECT_TRUE(direct->hasFocus());
    QTest::keyClick(direct, Qt::Key_Return);
    EXPECT_TRUE(item->hasFocus());
    EXPECT_FALSE(direct->isChecked());
    QTest::keyClick(item, Qt::Key_Return);
    ASSERT_TRUE(start->hasFocus());
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(start->hasFocus());

    // The other choice, taken with the arrows, is left for the control after the group too.
    focus(all);
    QTest::keyClick(all, Qt::Key_Down);
    ASSERT_TRUE(some->isChecked());
    ASSERT_TRUE(some->hasFocus());
    QTest::keyClick(some, Qt::Key_Return);
    EXPECT_TRUE(direct->hasFocus());
}

// A field's exit rule runs once when the person leaves the field for another control; not when
// another window takes the keyboard, the window is deactivated or closed.
TEST_F(FormWindowTest, AFieldIsLeftOnlyWhenThePersonMovesOn)
{
    const struct
    {
        const char *how;
        std::function<void(ExitCountingWindow &)> leave;
        int exits;
    } cases[] = {
        {"Enter", [](ExitCountingWindow &w) { QTest::keyClick(w.number, Qt::Key_Return); }, 1},
        {"another window",
         [](ExitCountingWindow &) {
             QWidget other;
             showActive(other);
         },
         0},
        {"closed", [](ExitCountingWindow &w) { w.close(); }, 0},
        {"deactivated", [](ExitCountingWindow &) { QApplication::setActiveWindow(nullptr); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ExitCountingWindow counting(&cards);
        showActive(counting);
        focus(counting.number);
        c.leave(counting);
        QApplication::processEvents();
        EXPECT_EQ(counting.exits, c.exits);
    }
}

// The box that closes a record's typing, left by Tab, gives the keyboard to Save when Save is
// enabled: the control the key was going to is passed over, neither entered nor left (its exit
// rule does not run). Shift+Tab goes back to the control before the box, and a click elsewhere
// keeps the focus where it was put.
TEST_F(FormWindowTest, TheBoxThatClosesTheTypingLeavesByTheKeyboardToSave)
{
    const struct
    {
        const char *how;
        bool saveEnabled;
        std::function<void(ClosingBoxWindow &)> leave;
        const char *focused;   // the object name of the control that has the focus after it
    } cases[] = {
        {"Tab", true, [](ClosingBoxWindow &w) { QTest::keyClick(w.name, Qt::Key_Tab); },
         "Bsave"},
        {"Shift+Tab, back to the number", true,
         [](ClosingBoxWindow &w) { QTest::keyClick(w.name, Qt::Key_Backtab, Qt::ShiftModifier); },
         "number"},
        {"a click on the number", true,
         [](ClosingBoxWindow &w) { QTest::mouseClick(w.number, Qt::LeftButton); }, "number"},
        {"Shift+Tab while Save is disabled", false,
         [](ClosingBoxWindow &w) { QTest::keyClick(w.name, Qt::Key_Backtab, Qt::ShiftModifier); },
         "number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ClosingBoxWindow closing(&cards);
        closing.number->setObjectName(QStringLiteral("number"));
        closing.findButton(QStringLiteral("Bsave"))->setEnabled(c.saveEnabled);
        showActive(closing);
        focus(closing.name);
        closing.numberEntries = 0;
        closing.exits = 0;
        c.leave(closing);
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focused));
        const bool passedOver = QString::fromLatin1(c.focused) == QLatin1String("Bsave");
        if (passedOver) {
            EXPECT_EQ(closing.numberEntries, 0);
            EXPECT_EQ(closing.exits, 0);
        }
        EXPECT_TRUE(closing.clicked.isEmpty());
    }
}

// A window opened over an active one (a search, a message) hands the keyboard back when it
// closes: the window is active again with the control that had the focus.
TEST_F(FormWindowTest, AWindowOpenedOverItHandsTheKeyboardBack)
{
    focus(window.name);
    QDialog over;
    QTimer::singleShot(0, &over, [&over] {
        QApplication::setActiveWindow(&over);
        over.accept();
    });
    over.exec();
    for (int i = 0; i < 10 && QApplication::activeWindow() != &window; ++i)
        QTest::qWait(5);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(window.name->hasFocus());
}

// The pages of a window are reached by keys from any control: Ctrl+PageDown and Ctrl+PageUp
// everywhere (a grid's cell being typed included), Ctrl+Tab and Ctrl+Shift+Tab outside a grid;
// the page shown gives its first control the keyboard, and pages hidden are passed. In a grid
// Ctrl+Tab leaves it for the next control instead, what was typed in its cell written.
TEST_F(FormWindowTest, PageKeysTurnThePagesFromEveryControl)
{
    EntryWindow pagesWindow(&cards);
    auto *pages = new QTabWidget(&pagesWindow);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto *first = new QWidget;
    auto *firstBox = new QLineEdit(first);
    firstBox->setObjectName(QStringLiteral("FirstPageBox"));
    auto *hidden = new QWidget;
    new QLineEdit(hidden);
    auto *last = new QWidget;
    (new QHBoxLayout(last))->addWidget(new QLabel(QStringLiteral("لا شيء يكتب هنا")));
    auto *lastBox = new QLineEdit(last);
    lastBox->setObjectName(QStringLiteral("LastPageBox"));
    pages->addTab(first, QStringLiteral("الأولى"));
    pages->addTab(hidden, QStringLiteral("مخفية"));
    pages->addTab(last, QStringLiteral("الأخيرة"));
    pages->setTabVisible(1, false);
    pagesWindow.layout()->addWidget(pages);
    showActive(pagesWindow);

    const struct
    {
        const char *name;
        QWidget *start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget *page;
        QWidget *reached;
    } cases[] = {
        {"Ctrl+PageDown in a header box", pagesWindow.name, Qt::Key_PageDown,
         Qt::ControlModifier, last, lastBox},
        {"Ctrl+PageUp wraps round", pagesWindow.name, Qt::Key_PageUp, Qt::ControlModifier, last,
         lastBox},
        {"Ctrl+PageDown in the grid", pagesWindow.grid, Qt::Key_PageDown, Qt::ControlModifier,
         last, lastBox},
        {"Ctrl+Tab in a box", pagesWindow.number, Qt::Key_Tab, Qt::ControlModifier, last,
         lastBox},
        {"Ctrl+Shift+Tab in a box", pagesWindow.number, Qt::Key_Backtab,
         Qt::ControlModifier | Qt::ShiftModifier, last, lastBox},
        {"Ctrl+Tab in the grid leaves it", pagesWindow.grid, Qt::Key_Tab, Qt::ControlModifier,
         first, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pages->setCurrentWidget(first);
        focus(c.start);
        TestSupport::pressKey(c.key, c.modifiers);
        EXPECT_EQ(pages->currentWidget(), c.page);
        if (c.reached) {
            EXPECT_EQ(QApplication::focusWidget(), c.reached) << TestSupport::focusName();
        } else {
            EXPECT_FALSE(TestSupport::focusIsIn(pagesWindow.grid)) << TestSupport::focusName();
        }
        EXPECT_TRUE(pagesWindow.isVisible());
    }
    // From the first page's own box, round to it again.
    pages->setCurrentWidget(first);
    focus(firstBox);
    EXPECT_EQ(TestSupport::focusPath(Qt::Key_PageDown, 2, Qt::ControlModifier),
              QStringList({QStringLiteral("LastPageBox"), QStringLiteral("FirstPageBox")}));

    // Enter goes from a box on to the page's first control, past the page tabs.
    QWidget::setTabOrder(pagesWindow.name, pages);
    pages->setCurrentWidget(first);
    focus(pagesWindow.name);
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), firstBox) << TestSupport::focusName();

    // A cell being typed is written before the grid is left.
    focus(pagesWindow.grid);
    pagesWindow.grid->setCurrentIndex(pagesWindow.grid->model()->index(0, 2));
    TestSupport::typeKeys(QStringLiteral("X"));
    ASSERT_NE(QApplication::focusWidget(), pagesWindow.grid);
    TestSupport::pressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(TestSupport::focusIsIn(pagesWindow.grid)) << TestSupport::focusName();
    EXPECT_EQ(cards.field(QStringLiteral("Name")).asString(), QStringLiteral("X"));
}

// A list that is only read keeps no Tab of its own: Ctrl+Tab there turns the pages, as from any
// other control outside a grid being typed into, in a form window and in a plain dialog given
// the page keys (addPageKeys) alike.
TEST_F(FormWindowTest, CtrlTabInAListOnlyReadTurnsThePages)
{
    const auto pagesOf = [](QWidget &window, QLayout *layout, QWidget *onFirstPage) {
        auto *pages = new QTabWidget(&window);
        auto *first = new QWidget;
        (new QVBoxLayout(first))->addWidget(onFirstPage);
        auto *second = new QWidget;
        (new QVBoxLayout(second))->addWidget(new QLineEdit(second));
        pages->addTab(first, QStringLiteral("الأولى"));
        pages->addTab(second, QStringLiteral("الثانية"));
        layout->addWidget(pages);
        return pages;
    };
    EntryWindow form(&cards);
    auto *list = new DataGrid;
    list->setDataset(&cards);
    list->setReadOnly(true);
    QTabWidget *formPages = pagesOf(form, form.layout(), list);
    QDialog dialog;
    auto *box = new QLineEdit;
    QTabWidget *dialogPages = pagesOf(dialog, new QVBoxLayout(&dialog), box);
    addPageKeys(dialogPages);
    const struct
    {
        const char *name;
        QWidget *window;
        QTabWidget *pages;
        QWidget *start;
    } cases[] = {
        {"a list only read in a form window", &form, formPages, list},
        {"a box of a plain dialog", &dialog, dialogPages, box},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        showActive(*c.window);
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "Ctrl+Tab" : "Ctrl+Shift+Tab");
            c.pages->setCurrentIndex(0);
            focus(c.start);
            TestSupport::pressKey(forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                  forward ? Qt::ControlModifier
                                          : Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(c.pages->currentIndex(), 1);
        }
        c.window->hide();
    }
}

// A field whose exit check shows a message and lets the person go on (a value put right by the
// check, a warning): on X11 without a window manager the window has the keyboard again only
// after the message has closed, the focus having moved meanwhile. The box reached is left as
// Enter and Tab leave it otherwise, its text selected, so that what is typed next replaces its
// value instead of being added to it.
TEST_F(FormWindowTest, ABoxReachedWhileAnExitMessageShowsIsReadyToBeTyped)
{
    class WarningWindow : public EntryWindow
    {
    public:
        explicit WarningWindow(Dataset *cards)
            : EntryWindow(cards)
        {
            number->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == number && event->type() == QEvent::FocusOut
                && !isFocusGoingToAbandon())
                messages().showMessage(QStringLiteral("يجب ادخال رقم من 2 إلى 5"));
            return EntryWindow::eventFilter(watched, event);
        }
    };
    FocusLosingMessages modal;
    MessageServiceScope scope(&modal);
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        modal.clear();
        WarningWindow warning(&cards);
        showActive(warning);
        warning.name->setText(QStringLiteral("0"));
        focus(warning.number);
        QTest::keyClick(warning.number, leave);
        for (int i = 0; i < 10 && QApplication::activeWindow() != &warning; ++i)
            QTest::qWait(5);
        ASSERT_EQ(modal.shown().size(), 1);
        ASSERT_EQ(warning.focusWidget(), warning.name);
        QTest::keyClick(warning.name, '4');
        EXPECT_EQ(warning.name->text(), QStringLiteral("4"));
    }
}

// A window whose filter reads its controls as windows do: the grid it makes last in its
// constructor, and the line edit a focus event names. It records every event it is told of
// after a control has begun to be destroyed.
class PreviewedWindow : public FormWindow
{
public:
    // A line edit that says when its destruction begins.
    struct TrackedEdit : QLineEdit
    {
        explicit TrackedEdit(bool *destroying)
            : m_destroying(destroying)
        {
        }
        ~TrackedEdit() override { *m_destroying = true; }
        bool *m_destroying;
    };

    PreviewedWindow()
    {
        auto *layout = new QVBoxLayout(this);
        // Children added and laid out before the grid exists, as a window's controls are built.
        for (int i = 0; i < 3; ++i)
            layout->addWidget(new QLineEdit);
        edit = new TrackedEdit(&editDestroying);
        layout->addWidget(edit);
        grid = new QTableWidget(2, 2);
        layout->addWidget(grid);
    }

    int seen = 0;               // events told of
    int seenWhileDestroying = 0;
    bool editDestroying = false;
    QLineEdit *edit = nullptr;
    QTableWidget *grid = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ++seen;
        if (editDestroying)
            ++seenWhileDestroying;
        // As a window's filter does: its grid is read for every event it is told of.
        (void)grid->rowCount();
        return FormWindow::eventFilter(watched, event);
    }
};

// A window's filter is told only of its own controls' input and focus events, and only while
// the window is shown: never while it builds its controls, never of another window's controls,
// never after it is hidden, and never of a control that is being destroyed.
TEST(FormWindowKeyPreview, TheWindowHearsItsOwnControlsOnlyWhileShown)
{
    auto *window = new PreviewedWindow;
    QPointer<PreviewedWindow> guard(window);
    EXPECT_EQ(window->seen, 0) << "told of events before it was shown";
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->edit->setFocus();
    QTest::keyClick(window->edit, Qt::Key_A);
    EXPECT_GT(window->seen, 0);

    // Another window's keys are its own.
    QDialog other;
    auto *otherEdit = new QLineEdit(&other);
    other.show();
    const int before = window->seen;
    QTest::keyClick(otherEdit, Qt::Key_B);
    EXPECT_EQ(window->seen, before);
    other.hide();

    // A control destroyed while it has the keyboard hands it on unheard.
    QApplication::setActiveWindow(window);
    window->edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window->edit->hasFocus());
    delete window->edit;
    window->edit = nullptr;
    EXPECT_EQ(window->seenWhileDestroying, 0);

    // Hidden, it hears nothing of its controls.
    window->hide();
    const int hidden = window->seen;
    QTest::keyClick(window->grid, Qt::Key_C);
    EXPECT_EQ(window->seen, hidden);
    delete window;
    EXPECT_TRUE(guard.isNull());
}

TEST(SingleInstanceTest, OpensOnceAndStartsAfreshAfterClosing)
{
    SampleWindow *first = SingleInstance<SampleWindow>::open();
    EXPECT_EQ(SingleInstance<SampleWindow>::open(), first);
    EXPECT_EQ(SingleInstance<SampleWindow>::instance(), first);
    QPointer<SampleWindow> watched(first);

    first->show();
    first->close();
    EXPECT_EQ(SingleInstance<SampleWindow>::instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());

    SampleWindow *second = SingleInstance<SampleWindow>::open();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(SingleInstance<SampleWindow>::instance(), second);
    delete second;
    EXPECT_EQ(SingleInstance<SampleWindow>::instance(), nullptr);
}

// However its code sized and placed it, a window comes up whole on the 1280 x 800 screen: moved
// inside, shrunk to the screen when larger (never below its least size), and moved back when
// its controls grow it after it showed. What is read is the window as it lies on the screen,
// within the frame it has there: the offscreen platform's, a window manager's once it has framed
// the window, or none on a bare X server.
TEST(FormWindowPlacement, AWindowComesUpWholeOnTheScreen)
{
    // Shown and on the screen, and framed by a window manager where there is one.
    auto showOnScreen = [](QWidget &window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        QTest::qWait(50);
        QApplication::processEvents();
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1280, 800));
    struct Case
    {
        const char *name;
        QPoint place;
        QSize size;
        QSize least;
        bool staysPut;
    };
    const Case cases[] = {
        {"placed for a narrower window", {240, 111}, {1180, 760}, {}, false},
        {"above and left of the screen", {-50, -20}, {600, 400}, {}, false},
        {"past the lower edge", {100, 700}, {600, 400}, {}, false},
        {"larger than the screen", {0, 0}, {1466, 900}, {}, false},
        {"least size wider than the screen", {300, 0}, {1500, 600}, {1400, 500}, false},
        {"already on the screen", {100, 100}, {600, 400}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SampleWindow window;
        if (c.least.isValid())
            window.setMinimumSize(c.least);
        window.resize(c.size);
        window.move(c.place);
        showOnScreen(window);
        const QRect frame = window.frameGeometry();
        EXPECT_GE(window.width(), window.minimumWidth());
        EXPECT_GE(window.height(), window.minimumHeight());
        if (c.least.width() > screen.width()) {
            // The right-hand side, where a right-to-left window starts, stays in sight with its
            // frame against the screen's edge (the offscreen platform may nudge a window by its
            // 2-pixel frame).
            EXPECT_NEAR(frame.right(), screen.right(), 2);
            continue;
        }
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " "
                                            << frame.width() << "x" << frame.height();
        if (c.staysPut) {
            EXPECT_EQ(window.pos(), c.place);
            EXPECT_EQ(window.size(), c.size);
        }
    }

    // Controls that need more room once the window shows: it grows and stays on the screen.
    SampleWindow window;
    auto *layout = new QVBoxLayout(&window);
    auto *content = new QWidget(&window);
    layout->addWidget(content);
    window.resize(400, 300);
    window.move(800, 400);
    showOnScreen(window);
    content->setMinimumSize(700, 600);
    QApplication::processEvents();
    EXPECT_GE(window.width(), 700);
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();

    // Maximised, and grown past the screen by parts it hides once shown: whole on the screen even
    // where no window manager holds a maximised window to it (a bare X server).
    SampleWindow maximised;
    auto *maximisedLayout = new QVBoxLayout(&maximised);
    auto *part = new QWidget(&maximised);
    maximisedLayout->addWidget(part);
    part->setMinimumSize(1700, 700);
    maximised.setWindowState(Qt::WindowMaximized);
    maximised.resize(1270, 760);
    maximised.show();
    QApplication::processEvents();
    part->setMinimumSize(1200, 700);
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(maximised.frameGeometry()))
        << maximised.frameGeometry().x() << "," << maximised.frameGeometry().y() << " "
        << maximised.frameGeometry().width() << "x" << maximised.frameGeometry().height();
}

// A drop-down list shows its longest entry whole: filled as its window shows (the lists of
// stores, currencies and types a window reads when it first shows), or filled again later. A
// list the window gave a width rule of its own (a number of characters) keeps it.
TEST(FormWindowLists, AListIsAsWideAsItsLongestEntry)
{
    const QString longest = QStringLiteral("كل أنواع الأصناف بدون الأصول الثابتة");
    const QString later = QStringLiteral("كل أنواع الأصناف بدون الأصول الثابتة والمستهلكة");

    class ListWindow : public FormWindow
    {
    public:
        explicit ListWindow(const QString &entry)
            : m_entry(entry)
        {
            auto *layout = new QHBoxLayout(this);
            for (QComboBox *list : {filledOnShow, ownRule})
                layout->addWidget(list);
            ownRule->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            ownRule->setMinimumContentsLength(6);
        }

        QComboBox *filledOnShow = new QComboBox;
        QComboBox *ownRule = new QComboBox;

    protected:
        void showEvent(QShowEvent *event) override
        {
            FormWindow::showEvent(event);
            for (QComboBox *list : {filledOnShow, ownRule}) {
                list->addItem(QStringLiteral("الكل"));
                list->addItem(m_entry);
            }
        }

    private:
        QString m_entry;
    };

    ListWindow window(longest);
    window.resize(100, 40);
    window.show();
    QApplication::processEvents();
    auto entryFits = [](QComboBox *list, const QString &entry) {
        return list->width() > list->fontMetrics().horizontalAdvance(entry);
    };
    EXPECT_TRUE(entryFits(window.filledOnShow, longest)) << window.filledOnShow->width();
    EXPECT_GT(window.minimumSizeHint().width(),
              window.filledOnShow->fontMetrics().horizontalAdvance(longest));

    window.filledOnShow->addItem(later);
    QApplication::processEvents();
    EXPECT_TRUE(entryFits(window.filledOnShow, later)) << window.filledOnShow->width();

    EXPECT_FALSE(entryFits(window.ownRule, longest)) << window.ownRule->width();
    EXPECT_EQ(window.ownRule->sizeAdjustPolicy(),
              QComboBox::AdjustToMinimumContentsLengthWithIcon);
}
