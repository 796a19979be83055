/*
 * Runs the accounting menu of a first-run company and checks what its entries open, refuse or
 * leave disabled, and what showing and closing the menu set off. Recording windows are registered
 * under class names in `Admin::MenuWindows`; each one, when shown, copies the shared document type
 * and side and its own properties into `openings`, then closes. A test triggers an entry and reads
 * that list. Registrations, user rights and company options must be in place before `showMenu()`,
 * because the menu takes them up when it is built and shown.
 */
#include "admin/menuwindows.h"
#include "admin/tmenuform.h"
#include "admin/ttanbehatf.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/paths.h"
#include "platform/widgets/righttoleftmenu.h"
#include "tests/support/companytest.h"
#include "tests/support/everyday.h"
#include "tests/support/keypaths.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// What a window opened by the menu found when it was created and when it was shown.
struct Opening
{
    QString window;
    // Kept apart from `type` because entries differ in when they set the document type: some
    // before the window is created, others between its creation and its showing.
    int typeAtCreation = 0;
    int type = 0;
    int side = 0;
    // Stays invalid when the menu set no tag, which lets a test tell that from a tag of 0.
    QVariant tag;
    QString title;
    bool modal = false;
    QString groupBox2Title;
    int page = -1;
    bool groupBox5Hidden = false;
    QVariant codeTable;
    QVariant codeSource;
};

// Outlives the windows, which delete themselves on closing, and is shared by the tests, so it has
// to be emptied before each use. Entries stand in the order the windows were shown.
QList<Opening> openings;

// A stand-in for the windows not built yet: it records what the menu handed over and closes.
class RecordingWindow : public QDialog
{
public:
    RecordingWindow(const QString &windowClass, QWidget *owner)
        : QDialog(owner)
        , m_class(windowClass)
        , m_typeAtCreation(DataModule1->DocType)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        auto *box2 = new QGroupBox(s("الأصل"), this);
        // The object names matter more than the boxes: `showEvent()` finds the controls by name,
        // and the starting title shows in the record unless an entry replaced it.
        box2->setObjectName(s("GroupBox2"));
        layout->addWidget(box2);
        auto *box5 = new QGroupBox(this);
        box5->setObjectName(s("GroupBox5"));
        layout->addWidget(box5);
        auto *pages = new QTabWidget(this);
        pages->setObjectName(s("PageControl1"));
        for (const char *name : {"TabSheet1", "TabSheet2"}) {
            auto *page = new QWidget(pages);
            page->setObjectName(s(name));
            pages->addTab(page, s(name));
        }
        pages->setCurrentIndex(-1);
        layout->addWidget(pages);
    }

protected:
    // By the time of this event the menu has finished preparing the window, so the values copied
    // here are those a real window would start with.
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        Opening opening;
        opening.window = m_class;
        opening.typeAtCreation = m_typeAtCreation;
        opening.type = DataModule1->DocType;
        opening.side = DataModule1->DocSide;
        opening.tag = property("Tag");
        opening.title = windowTitle();
        opening.modal = isModal();
        opening.groupBox2Title = findChild<QGroupBox *>(s("GroupBox2"))->title();
        opening.page = findChild<QTabWidget *>(s("PageControl1"))->currentIndex();
        // Asks whether the box itself was hidden, not whether it can be seen at this moment
        // through its parents.
        opening.groupBox5Hidden = findChild<QWidget *>(s("GroupBox5"))->isHidden();
        opening.codeTable = property("CodeTable");
        opening.codeSource = property("CodeSource");
        openings.append(opening);
        // Closing waits for the next round of the event loop, so that the show is complete and a
        // modal loop, if there is one, is running and can be ended. The window is deleted after
        // that, hence the copy taken above.
        QTimer::singleShot(0, this, &QDialog::close);
    }

private:
    QString m_class;
    int m_typeAtCreation;
};

// The same list serves SetUp and TearDown, so a name added here is both registered and taken out
// again, and no recording window stays behind for another test.
const char *const RegisteredWindows[] = {
    "Tbillform", "Tbilist", "TIrsFrm", "TIrsListf", "TIsharF", "TRAcLedger", "TRAcDaly",
    "TINVBRNCH", "TStatisticsF", "TAcFinBalF", "TInMastL", "TMakerMastF", "TMakerOpListF",
    "TGroupOptnsf", "TSndfrm",
};

} // namespace

// The administrator of a first-run company in the accounting menu, with recording windows
// registered for a set of the menu's windows.
class MenuFormTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // Points the backups of a closing menu at a folder of the test; the tests of closing look
        // for their copies there.
        Platform::Paths::setBackupRoot(pathOf(s("DafatirDbBackUp")));
        dm1f->CurUserName = s("المدير");
        // A fatal failure in SetUp keeps the test body from running, so no test has to ask whether
        // the company is open.
        ASSERT_TRUE(open());
        for (const char *name : RegisteredWindows) {
            // The name is copied into the factory, which is called long after this loop has ended.
            const QString windowClass = s(name);
            Admin::MenuWindow target;
            target.instance = [windowClass](QWidget *owner, bool) -> QWidget * {
                return new RecordingWindow(windowClass, owner);
            };
            Admin::MenuWindows::add(windowClass, target);
        }
        // The list is global and may still hold the windows of the test before.
        openings.clear();
    }

    void TearDown() override
    {
        // The pointer turns null by itself if the menu has already been destroyed, so the menu is
        // not deleted twice.
        if (menu)
            delete menu.data();
        // Names are removed whether or not the test did so already: one test takes out
        // `TRAcLedger` itself, and another puts its own window under that name.
        for (const char *name : RegisteredWindows)
            Admin::MenuWindows::remove(s(name));
        CompanyTest::TearDown();
    }

    // Whatever the menu should take into account has to be set before this call. The group name is
    // given before `show()` because the window title contains it, and the events are processed so
    // that work posted by the show is done when the test goes on.
    void showMenu()
    {
        menu = new TMenuForm;
        MenuForm = menu;
        menu->CurGroupName = s("الشركة الأولى");
        menu->show();
        QCoreApplication::processEvents();
    }

    // Gives null for an unknown name, and most callers use the result directly, so a misspelt
    // entry ends in a crash rather than a failed check.
    QAction *action(const char *name) { return menu->findChild<QAction *>(s(name)); }
    // Null is a normal answer here: callers use it to learn that an entry is an action and not a
    // button.
    QToolButton *button(const char *name) { return menu->findChild<QToolButton *>(s(name)); }

    QPointer<TMenuForm> menu;
};

TEST_F(MenuFormTest, EntriesOpenTheirWindowPreparedAsTheTableSays)
{
    dm->UseSubStores = true;
    showMenu();
    EXPECT_EQ(menu->windowTitle(), s("برنامج المحاسبة: [ الشركة الأولى ]"));
    const QString company = s("الشركة الأولى");
    // Written into the type and side before each entry. Where the table expects it again, the
    // entry must have left that value alone. N143, for instance, finds -5 at creation and 51 when
    // shown, so its type is set in between, while N8 has 1 both times.
    const int unset = -5;
    // Stands for a window that received no tag at all, as distinct from the 0 that other entries
    // set.
    const int none = -1;
    const struct {
        const char *entry;
        const char *window;
        int type;
        int side;
        int tag;
        QString title;
        int typeAtCreation;
        bool modal;
    } cases[] = {
        {"N8", "Tbillform", 1, 1, none, {}, 1, true},
        {"N9", "Tbillform", 3, 2, none, {}, 3, true},
        {"N122", "Tbillform", 13, 2, none, {}, 13, true},
        {"N78", "Tbilist", 50, unset, 0, {}, 50, true},
        {"N142", "TIsharF", 51, 1, none, {}, unset, true},
        {"N143", "Tbilist", 51, unset, 0, {}, unset, true},
        {"N53", "TIrsListf", 20, 1, 0, s("تقرير ارساليات مبيعات"), 20, true},
        {"N17", "TIrsFrm", 30, 1, none, {}, 30, false},
        {"N162", "TIrsListf", 62, 1, 0, s("تقرير عروض الأسعار صادرة"), 62, false},
        {"N19", "TSndfrm", 57, 1, 0, {}, 57, true},
        {"N188", "TStatisticsF", 1, unset, 1, s("احصائية فواتير المبيعات"), unset, true},
        {"N307", "TMakerOpListF", 203, unset, 0, s("تقرير عمليات الفرز [ ") + company + s(" ]"),
         unset, true},
        {"SpeedButton3", "TRAcLedger", unset, unset, 0, {}, unset, true},
        {"SpeedButton11", "TRAcDaly", unset, unset, 0, {}, unset, true},
        {"N23", "TRAcLedger", unset, unset, 5, {}, unset, true},
        {"SpeedButton10", "TAcFinBalF", unset, unset, 1, s("أرصدة الحسابات"), unset, true},
        {"SpeedButton7", "TGroupOptnsf", unset, unset, none, s("خصائص المجموعة :") + company,
         unset, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // Reset on each round; otherwise a value left by the entry before could pass for one set
        // by this entry.
        dm->DocType = unset;
        dm->DocSide = unset;
        openings.clear();
        ASSERT_TRUE(menu->isEntryEnabled(s(c.entry)));
        // A name belongs either to a button of the strip or to an action, and a null button
        // selects the second way.
        if (QToolButton *strip = button(c.entry))
            strip->click();
        else
            action(c.entry)->trigger();
        // Modal entries have recorded their window before the trigger returns, so the loop ends at
        // once. For modeless ones it waits up to 100 times 20 ms, about 2 seconds, before the size
        // check fails.
        for (int wait = 0; wait < 100 && openings.isEmpty(); ++wait)
            QTest::qWait(20);   // a modeless window shows and closes by itself
        // Exactly one, so an entry that opens its window twice fails as well.
        ASSERT_EQ(openings.size(), 1);
        const Opening &o = openings.first();
        EXPECT_EQ(o.window, s(c.window));
        EXPECT_EQ(o.type, c.type);
        EXPECT_EQ(o.side, c.side);
        EXPECT_EQ(o.tag.isValid() ? o.tag.toInt() : none, c.tag);
        EXPECT_EQ(o.title, c.title);
        EXPECT_EQ(o.typeAtCreation, c.typeAtCreation);
        EXPECT_EQ(o.modal, c.modal);
    }
}

TEST_F(MenuFormTest, KeysRunTheirEntriesOnceAndEntriesSetTheWindowsControls)
{
    showMenu();
    QTest::keyClick(menu, Qt::Key_F2);
    QTest::keyClick(menu, Qt::Key_F3);
    // Two records for two keys show that neither key ran its entry twice. The size is asserted
    // first because the lines after it index the list.
    ASSERT_EQ(openings.size(), 2);
    EXPECT_EQ(openings[0].window, s("TRAcLedger"));
    EXPECT_EQ(openings[0].tag.toInt(), 0);
    EXPECT_EQ(openings[1].window, s("TRAcDaly"));

    openings.clear();
    // The records follow the order of this list, so `openings[0]` belongs to N505 and
    // `openings[4]` to N286.
    for (const char *entry : {"N505", "N254", "N62", "N307", "N286"})
        action(entry)->trigger();
    ASSERT_EQ(openings.size(), 5);
    // Replaces the title the recording window gave its box in the constructor.
    EXPECT_EQ(openings[0].groupBox2Title, s("رقم ح/المشروع"));
    EXPECT_EQ(openings[0].title, s(" المركز المالي لمشروع حسب يتبع حساب"));
    EXPECT_EQ(openings[1].page, 1);
    EXPECT_EQ(openings[2].page, 0);
    // Read after all five entries have run, so it is the value left by the last of them that sets
    // it.
    EXPECT_EQ(dm->InSearchTypeAll, 9);
    EXPECT_TRUE(openings[3].groupBox5Hidden);
    // N286 hands over four things: the document type, a tag, and the table and data source names,
    // which travel as dynamic properties of the window.
    EXPECT_EQ(openings[4].type, 227);
    EXPECT_EQ(openings[4].tag.toInt(), 13);
    EXPECT_EQ(openings[4].codeTable.toString(), s("Projects"));
    EXPECT_EQ(openings[4].codeSource.toString(), s("DProjects"));
}

TEST_F(MenuFormTest, EntriesWithoutABuiltWindowAreDisabled)
{
    // Removed before the menu is shown. This one window stands behind several rows of the table
    // below, so the menu action, the button and the popup item must all turn off together.
    Admin::MenuWindows::remove(s("TRAcLedger"));
    showMenu();
    const struct { const char *entry; bool enabled; } cases[] = {
        {"N8", true},              // Tbillform is built
        {"N106", false},           // the statement is not
        {"SpeedButton3", false},   // nor the button that runs it
        {"N23", false},            // nor the popup item
        {"N107", true},
        {"N24", true},
        {"N45", true},
        {"N12", false},            // expense bills not built yet
        {"EXIT2", true},
        {"SpeedButton4", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // The menu's own answer and the state of the widget are compared with the same
        // expectation, so the two cannot drift apart unnoticed.
        EXPECT_EQ(menu->isEntryEnabled(s(c.entry)), c.enabled);
        if (QToolButton *strip = button(c.entry))
            EXPECT_EQ(strip->isEnabled(), c.enabled);
        else
            EXPECT_EQ(action(c.entry)->isEnabled(), c.enabled);
    }
    // A sub-menu shows disabled exactly when nothing in it can be used.
    EXPECT_TRUE(action("N29")->isEnabled());    // the dispatch list is built
    EXPECT_FALSE(action("N43")->isEnabled());   // no stock summary is
    // A speed button shows its key in red only while it can be used.
    auto redPixels = [](QToolButton *key) {
        // Counts the red pixels of the button as drawn. Pure red (255, 0, 0) counts, while a grey
        // such as (160, 160, 160) fails on all three limits; the comparison adds 1 or 0.
        const QImage picture = key->grab().toImage();
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                red += pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90;
            }
        return red;
    };
    int keysSeen = 0;
    for (QToolButton *key : menu->findChildren<QToolButton *>()) {
        // Only buttons whose text begins with the name of a function key take part in the colour
        // check.
        if (!key->text().startsWith(QLatin1Char('F')))
            continue;
        SCOPED_TRACE(key->objectName().toStdString());
        ++keysSeen;
        if (key->isEnabled())
            EXPECT_GT(redPixels(key), 0);
        else
            EXPECT_EQ(redPixels(key), 0);
    }
    // Makes sure the loop has really examined buttons; with none found it would pass without a
    // check.
    EXPECT_EQ(keysSeen, 4);
    QTest::keyClick(menu, Qt::Key_F2);   // a disabled entry does nothing
    EXPECT_TRUE(openings.isEmpty());
}

TEST_F(MenuFormTest, ARightsRowDecidesForAUserWhoIsNotAnAdministrator)
{
    // The user is no administrator and has one row, for code 1 with editing allowed. That is the
    // document type N8 opens with, so N8 is enabled, while N9 opens type 3 and finds no row.
    dm1f->ADOGroupsUsers.executeScript(s(
        "INSERT INTO Users (Code, Name, Admin, Payroll) VALUES ('2', 'موظف', 0, 0);"
        "INSERT INTO UserFinDetail (UCode, BCode, \"Edit\") VALUES ('2', 1, 1);"));
    // Changed before the menu is shown, because the rights looked at below are those of the
    // current user at that moment.
    dm1f->CurUserCode = s("2");
    showMenu();
    EXPECT_TRUE(action("N8")->isEnabled());
    EXPECT_FALSE(action("N57")->isEnabled());
    EXPECT_FALSE(action("N9")->isEnabled());   // no row of code 3
    EXPECT_FALSE(button("SpeedButton7")->isEnabled());
    EXPECT_FALSE(dm->IsAdmin);
}

TEST_F(MenuFormTest, AnEntryRefusesWhenItsTableIsEmpty)
{
    showMenu();
    // A mark that neither outcome would produce: a refused entry must leave 4 in place, and the
    // accepted one sets 199.
    dm->DocType = 4;
    action("N45")->trigger();
    EXPECT_EQ(m_messages.lastText(), s("خطأ : لا توجد اصناف مسجلة في كرت الصنف"));
    EXPECT_TRUE(openings.isEmpty());
    EXPECT_EQ(dm->DocType, 4);
    // The refusal must also leave the item table closed, although the entry had to find out that
    // it is empty.
    EXPECT_FALSE(dm->finmast.isActive());

    dm1f->ADOAccnt.execute(s("INSERT INTO Finmast (M_NUM, M_name) VALUES (1, 'سكر')"));
    // The same menu is used without being shown again, so the entry has to look at the table on
    // each trigger rather than once at the start.
    action("N45")->trigger();
    ASSERT_EQ(openings.size(), 1);
    EXPECT_EQ(openings[0].type, 199);
    EXPECT_TRUE(dm->finmast.isActive());
}

TEST_F(MenuFormTest, ClosingDisconnectsAndLeavesACheckedDatedBackup)
{
    dm->AutoBackUp = true;
    dm->BackUpDrive = s("D");
    showMenu();
    // Written just before closing, so finding this row in the copy proves that the backup holds
    // the latest data.
    dm1f->ADOAccnt.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    menu->close();
    EXPECT_FALSE(dm1f->ADOAccnt.isOpen());
    EXPECT_FALSE(dm1f->ADOPAYROLL.isOpen());
    // Closing must also clear the global, so that other code does not reach a menu that has gone.
    EXPECT_EQ(MenuForm, nullptr);

    // The copy lies in a folder for the company and one for the day. On 5 March 2026 the path ends
    // in `DafatirDbBackUp/1/20260305/1.mdb`.
    const QString copy = pathOf(s("DafatirDbBackUp/1/"))
        + Platform::Clock::today().toString(s("yyyyMMdd")) + s("/1.mdb");
    ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    // Opened under a connection name of its own, beside those of the program.
    Platform::Connection backup(s("backup"));
    backup.open(copy);
    EXPECT_EQ(backup.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
    EXPECT_EQ(backup.scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = 101")).toString(),
              s("الصندوق"));
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(MenuFormTest, AFailedBackupIsReportedAndWithoutTheOptionNothingIsCopied)
{
    // A plain file takes the name of the backup root, so no folder can be made below it and the
    // backup has to fail.
    QFile blocker(pathOf(s("DafatirDbBackUp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // the backup root cannot be a folder
    blocker.close();
    dm->AutoBackUp = true;
    showMenu();
    menu->close();
    // A failed backup is reported but does not keep the company connected.
    EXPECT_FALSE(dm1f->ADOAccnt.isOpen());
    ASSERT_EQ(m_messages.shown().size(), 1);
    // Only the beginning is compared, which leaves the rest of the message free to vary.
    EXPECT_TRUE(m_messages.lastText().startsWith(s("خطأ : لم تحفظ النسخة الاحتياطية للمجموعة")));

    // Without the option closing only disconnects.
    QFile::remove(pathOf(s("DafatirDbBackUp")));
    // Empties the recorded messages, so the last check of this test sees only what the second
    // closing reports.
    m_messages.clear();
    // The first closing disconnected the company, so it has to be opened again before another menu
    // can be shown.
    ASSERT_TRUE(open());
    dm->AutoBackUp = false;
    showMenu();
    menu->close();
    EXPECT_FALSE(dm1f->ADOAccnt.isOpen());
    // The blocking file was removed above, so anything found under this name now would come from a
    // backup.
    EXPECT_FALSE(QFileInfo::exists(pathOf(s("DafatirDbBackUp"))));
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(MenuFormTest, ShowingTheMenuShowsTheAlertsOnceWhenTheCompanyAsksForThem)
{
    dm->GrpInvMinRepShow = true;
    // Declared before the timer that writes to it, so the timer is destroyed first.
    QStringList seen;
    QTimer closer;
    closer.setInterval(20);
    // Looks every 20 ms for the alerts window, notes its title and rejects it; without this the
    // window would wait for a person.
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        if (TanbehatF && TanbehatF->isVisible()) {
            seen << TanbehatF->windowTitle();
            TanbehatF->reject();
        }
    });
    // Started before the menu is shown, because the alerts may open during that call and hold it
    // until they are closed.
    closer.start();
    showMenu();
    // Leaves time for about 15 more ticks, so a second opening of the alerts would add a second
    // title and the comparison with a single one would fail.
    QTest::qWait(300);
    EXPECT_EQ(seen, QStringList{s("التنبيهــات")});
    EXPECT_EQ(menu->statusBar()->findChildren<QLabel *>().size(), 4);
}

// The weekday and the clock show whole on every day of the week and with every digit.
TEST_F(MenuFormTest, TheStatusBarShowsEveryDayWhole)
{
    showMenu();
    // The helper returns a list of what was cut, so comparing with an empty list makes a failure
    // print the entries concerned.
    EXPECT_EQ(TestSupport::statusBarCutOnSomeDay(*menu), QStringList());
    EXPECT_EQ(menu->statusBar()->findChild<Platform::ClockPanels *>()->dayPanel()->text(),
              Platform::ClockPanels::weekdayName(Platform::Clock::today()));
}

// A menu too tall for the screen is shown in columns that read from the right: its first item
// heads the right-hand column, the columns follow to the left, and a click where an item shows
// runs that item.
TEST_F(MenuFormTest, AMenuInColumnsReadsFromTheRight)
{
    showMenu();
    Platform::RightToLeftMenu *longest = nullptr;
    for (auto *candidate : menu->findChildren<Platform::RightToLeftMenu *>()) {
        // Picks the menu with the most items; when two are equal, the first one found stays.
        if (!longest || candidate->actions().size() > longest->actions().size())
            longest = candidate;
    }
    ASSERT_NE(longest, nullptr);
    // A few more items than any screen holds in one column.
    for (int i = 0; i < 80; ++i)
        longest->addAction(s("بند %1").arg(i + 1));
    longest->popup(QPoint(600, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(longest));
    ASSERT_TRUE(longest->hasColumns());
    QList<QAction *> shown;
    for (QAction *action : longest->actions()) {
        // Keeps only the items that a click can run. Separators, hidden or disabled items and the
        // headings of sub-menus would not emit `triggered`.
        if (action->isVisible() && !action->isSeparator() && action->isEnabled()
            && !action->menu())
            shown.append(action);
    }
    ASSERT_GE(shown.size(), 2);
    const QRect first = longest->shownGeometry(shown.first());
    const QRect last = longest->shownGeometry(shown.last());
    // The first item stands to the right of the last one, which shows both that there is more than
    // one column and in which direction they follow.
    EXPECT_GT(first.left(), last.left());
    // Allows a border of a few pixels: in a menu 400 wide, the right edge of the first item must
    // reach at least 392.
    EXPECT_GE(first.right(), longest->width() - 8);   // against the right edge
    EXPECT_LE(last.left(), longest->width() / 2);

    for (QAction *target : {shown.first(), shown.last()}) {
        SCOPED_TRACE(target->text().toStdString());
        // The click on the first target closes the menu, so it is opened again for the second one.
        if (!longest->isVisible()) {
            longest->popup(QPoint(600, 0));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(longest));
        }
        bool ran = false;
        auto connection = QObject::connect(target, &QAction::triggered, [&ran] { ran = true; });
        const QPoint at = longest->shownGeometry(target).center();
        // The pointer is moved first to check that the item found at this place is the target;
        // drawing an item in one column and answering for another would show here, before the
        // click.
        QTest::mouseMove(longest, at);
        EXPECT_EQ(longest->activeAction(), target);
        QTest::mouseClick(longest, Qt::LeftButton, {}, at);
        // The connection refers to `ran`, which ends with this round, so it is cut before the item
        // could be triggered again.
        QObject::disconnect(connection);
        EXPECT_TRUE(ran);
    }
    // A target may be a real entry of the menu and have opened a recording window, so those
    // records are dropped.
    openings.clear();
}

// A window opened from the menu hands the keyboard back to the menu when it closes, also where
// the display activates no window then (X11 without a window manager): the menu's keys work at
// once, without a click.
TEST_F(MenuFormTest, TheMenuHasTheKeyboardAgainOnceAWindowItOpenedHasClosed)
{
    Admin::MenuWindow leaving;
    leaving.instance = [](QWidget *owner, bool) -> QWidget * {
        auto *window = new QDialog(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The window is the context of the timer, so the call is dropped if the window is
        // destroyed earlier. Activating and closing it and then leaving no window active
        // reproduces the state in which the menu has to take the keyboard by itself.
        QTimer::singleShot(0, window, [window] {
            QApplication::setActiveWindow(window);
            window->close();
            // No window manager gives the keyboard to another window.
            QApplication::setActiveWindow(nullptr);
        });
        return window;
    };
    // Takes the place of the recording window registered in SetUp, and must do so before the menu
    // is shown.
    Admin::MenuWindows::add(s("TRAcLedger"), leaving);
    showMenu();
    QApplication::setActiveWindow(menu);
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
    TestSupport::pressKey(Qt::Key_F2);
    EXPECT_EQ(QApplication::activeWindow(), menu.data());
    // The key is sent without naming a widget, so it runs its entry only if the menu has got the
    // keyboard back.
    TestSupport::pressKey(Qt::Key_F3);
    // One record, not two: the window opened by F2 is the one above, which records nothing.
    ASSERT_EQ(openings.size(), 1);
    EXPECT_EQ(openings[0].window, s("TRAcDaly"));
}
