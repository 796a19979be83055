/*
 * Drives the account card, the account search, the currencies and exchange prices windows and the
 * rate prompt with simulated keys and clicks against a seeded test database. What happened is then
 * read from the datasets of the shared `dm`, from the stored rows by SQL, and from the texts
 * collected in `m_messages`. `dm` also carries inputs such as `CardNum`, `DocType` and
 * `AcSearchClassif`, which have to be set before the window that reads them opens. A modal window
 * blocks its caller, so its `whenModal` handler is queued before the call that opens it, and
 * nested windows need nested handlers.
 */
#include "accounting/accountrules.h"
#include "accounting/accountwindows.h"
#include "accounting/taccsearch.h"
#include "accounting/tacmastform.h"
#include "accounting/tcurpricef.h"
#include "accounting/tcurrencytpf.h"
#include "accounting/tgetcurpricef.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/currencyrates.h"
#include "core/rateprompt.h"
#include "core/searchwindows.h"
#include "core/tfrmpreview.h"
#include "platform/displayformat.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/singleinstance.h"
#include "tests/core/businessfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string_view>

using Accounting::AccountRules;

namespace {

using TestSupport::screenshot;
using TestSupport::typeText;
using TestSupport::whenModal;

} // namespace

// Seeds seven accounts for each test: 1, 12, 13, 14, with 1201 and 1202 under 12 and 1301 under
// 13. The expected numbers and row lists in the tests are worked out from this chart, so adding or
// renumbering an account here changes them.
class AccountWindowsTest : public BusinessTest
{
protected:
    // The base set-up runs first because the lines after it already use `dm` and the database.
    void SetUp() override
    {
        BusinessTest::SetUp();
        // From here on the windows switch layouts on the recording keyboard, so a test can ask it
        // which layout was chosen last.
        Platform::setKeyboard(&keyboard);
        Accounting::registerAccountWindows();
        dm->CanRebalAccounts = true;
        addAccount(1, "الموجودات");
        addAccount(12, "الموجودات المتداولة");
        // With 1201 and 1202 taken, the next free child of 12 is 1203. Several tests count on that
        // number.
        for (double child : {1201.0, 1202.0})
            addChildAccount(child, 12, "صندوق");
        addAccount(13, "البنوك");
        addAccount(14, "Arab Bank");
        addChildAccount(1301, 13, "البنك العربي");
    }

    // Undoes the set-up in reverse: the card goes first, then the keyboard, then what the base
    // class built.
    void TearDown() override
    {
        // `showCard` leaves the card open and a test need not close it, so one still existing is
        // deleted here. Otherwise the single instance would carry over into the next test.
        // `instance()` is null when no card is left.
        if (auto *card = Platform::SingleInstance<TAcmastForm>::instance())
            delete card;
        // The recording keyboard is a member of the fixture and dies with it, so the global
        // pointer must let go of it first.
        Platform::setKeyboard(nullptr);
        BusinessTest::TearDown();
    }

    // Adds the account and then links it to its parent with a separate update of `MS_FLW`, the
    // column that holds the parent's number. The parent itself is not checked here.
    void addChildAccount(double number, double parent, const char *name)
    {
        addAccount(number, name);
        db().execute(s("UPDATE Facmast SET MS_FLW = :p WHERE MS_NUM = :n"),
                     {{s("p"), parent}, {s("n"), number}});
    }

    // The account card shown (not modally) with `tag`, active, as the menu would open it.
    TAcmastForm &showCard(int tag = 0)
    {
        // Opening goes through the single instance, so the reference returned is to the same card
        // that `TearDown` finds. A test that closes the card should hold it in a `QPointer`, since
        // closing may delete it.
        TAcmastForm *card = Platform::SingleInstance<TAcmastForm>::open();
        // Set before `show()`, so the card already has its tag when it appears. With tags 5 and 9
        // the card also uses `dm->CardNum`, which the caller fills in beforehand.
        card->setTag(tag);
        card->show();
        QApplication::setActiveWindow(card);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(card));
        return *card;
    }

    // Sends the key to whatever has the focus at that moment, as a real keyboard would. It needs
    // an active window with a focused widget, which is why the tests wait for activation before
    // pressing anything.
    void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    // Replaces the contents of a line edit: the old text is selected first, so the first character
    // typed overwrites it. Other widgets just receive the text. Taking the focus also leaves the
    // box that had it, so that box's checks on leaving may run here.
    void type(QWidget *widget, const QString &text)
    {
        widget->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->selectAll();
        typeText(widget, text);
    }

    // Lives as long as the fixture, so it outlasts the windows that use it during a test.
    Platform::RecordingKeyboard keyboard;
};

// An existing number typed into a new account is read as the group to place it under, and a free
// number is kept as typed. Typing 12 finds 1201 and 1202 already there and gives 1203 with parent
// 12; typing 77 finds no such account and gives 77 with parent 0.
TEST_F(AccountWindowsTest, TypingANumberInANewAccountPlacesItInTheChart)
{
    TAcmastForm &card = showCard();
    // `typed` goes into the number box, `number` is what the record must hold once the box is
    // left, and `parent` is the `MS_FLW` stored by the save.
    const struct
    {
        const char *typed;
        double number;
        double parent;
    } cases[] = {
        {"12", 1203, 12},                         // the next child of 12
        {"1", 2, 1},                              // 2 is free although 12 and 13 exist
        {"13", 1302, 13},
        {"77", 77, 0},                            // a free number stays as typed
        {"987654321012345", 987654321012345, 0},  // fifteen digits, all kept
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        press(Qt::Key_F6);
        ASSERT_EQ(dm->facmast.state(), Platform::DatasetState::Insert);
        type(card.DbEdit1, s(c.typed));
        // Leaving the box is what turns the typed text into the final number, so the field is
        // compared only after Tab.
        press(Qt::Key_Tab);
        EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), c.number);
        type(card.DBEditName, s("حساب جديد"));
        press(Qt::Key_F8);
        // Read back by SQL and not from the dataset, which by now stands on the next new account.
        EXPECT_EQ(value("SELECT MS_FLW FROM Facmast WHERE MS_NUM = :n", {{s("n"), c.number}})
                      .toDouble(),
                  c.parent);
        // Saving a new account starts the next one at once.
        EXPECT_EQ(dm->facmast.state(), Platform::DatasetState::Insert);
        // The number already proposed for the next account must be free, or the user would start
        // from a duplicate.
        EXPECT_FALSE(Accounting::AccountRules(db()).exists(
            dm->facmast.field(s("MS_NUM")).asLongLong()));
        // Drops the account that the save has just started, so the next case begins from browsing
        // and its F6 starts a fresh one.
        card.findButton(s("BCancel"))->click();
    }
    // The limit of 1e14 picks out the fifteen-digit account. A double holds whole numbers exactly
    // up to about 9.007e15, so 987654321012345 passes through the `double` columns of the table
    // without losing a digit, and the integer comparison would show it if one were lost.
    EXPECT_EQ(value("SELECT MS_NUM FROM Facmast WHERE MS_DESC = 'حساب جديد' AND MS_NUM > 1e14")
                  .toLongLong(),
              987654321012345);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s("|")).toStdString();
}

// A new account takes the section of the group it is placed under, shown in the section list
// before it is saved, and follows the group while the user has not chosen one; a section the
// user chooses stays wherever the account is placed.
TEST_F(AccountWindowsTest, ANewAccountTakesItsGroupsSectionUnlessTheUserChoosesOne)
{
    // Only 12 and 1301 get a section. Accounts 1 and 13 stay without one, so a section of 11 can
    // have come only from 1301 itself and not from its group.
    db().execute(s("UPDATE Facmast SET MS_TYPE = 12 WHERE MS_NUM = 12"));
    db().execute(s("UPDATE Facmast SET MS_TYPE = 11 WHERE MS_NUM = 1301"));
    TAcmastForm &card = showCard();
    auto *section = card.findChild<QComboBox *>(s("DBLookupComboBox2"));
    ASSERT_TRUE(section);
    // The cases build on each other because each one saves its account: 1301 gives 1302 in the
    // second case and 1303 in the third. In the third case the 12 typed first is dropped again
    // without being stored, so 1204 is still free for the last case.
    const struct
    {
        const char *name;
        int chosen;                       // the section chosen in the list first (0: none)
        std::vector<const char *> typed;  // the numbers typed, one after another
        double number;
        int section;                      // 0: none
    } cases[] = {
        {"under 12", 0, {"12"}, 1203, 12},
        {"under 1301, whose group 13 has none", 0, {"1301"}, 1302, 11},
        {"under 12, then under 1301 instead", 0, {"12", "1301"}, 1303, 11},
        {"under 1, which has none", 0, {"1"}, 2, 0},
        {"current liabilities chosen, then under 12", 22, {"12"}, 1204, 22},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        press(Qt::Key_F6);
        ASSERT_EQ(dm->facmast.state(), Platform::DatasetState::Insert);
        // The section is chosen before the number is typed, so that placing the account afterwards
        // has the chance to overwrite it.
        if (c.chosen) {
            section->setFocus();
            // Real keys are used because `QComboBox` emits `activated()` for a user's choice but
            // not for `setCurrentIndex()`. The bound on the index ends the loop at the last entry
            // when the section is not in the list, and the comparison below then fails instead of
            // the test hanging.
            press(Qt::Key_Home);
            while (section->currentData().toInt() != c.chosen
                   && section->currentIndex() + 1 < section->count())
                press(Qt::Key_Down);
        }
        // Each number is typed and left in turn, so the account is placed again for each one and
        // the last placement counts.
        for (const char *typed : c.typed) {
            type(card.DbEdit1, s(typed));
            press(Qt::Key_Tab);
        }
        // Checked before F8: the list has to show the section while the user can still change it.
        EXPECT_EQ(section->currentData().toInt(), c.section);
        type(card.DBEditName, s("حساب جديد"));
        press(Qt::Key_F8);
        // `ifnull` turns an account without a section into 0, the value the table uses for none.
        EXPECT_EQ(value("SELECT ifnull(MS_TYPE, 0) FROM Facmast WHERE MS_NUM = :n",
                        {{s("n"), c.number}})
                      .toInt(),
                  c.section);
        card.findButton(s("BCancel"))->click();
    }
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s("|")).toStdString();
}

// The free number is the card's proposal, not typing: Esc closes the card at once.
TEST_F(AccountWindowsTest, ACardOpenedForAChildNeverProposesATakenNumber)
{
    addChildAccount(2, 13, "حساب تحت البنوك");   // 1 + 1 is taken under another parent
    // With tag 9 the card takes this as the parent of the account it starts, so it has to be set
    // before the card opens.
    dm->CardNum = 1;
    // Esc closes the card further down and may delete it. The `QPointer` then becomes null instead
    // of dangling.
    QPointer<TAcmastForm> card = &showCard(9);
    ASSERT_EQ(dm->facmast.state(), Platform::DatasetState::Insert);
    // The first candidate under account 1 is 1 + 1 = 2. That number belongs to a child of 13, so
    // the proposal moves on to 3: a number has to be free in the whole chart, not just under its
    // parent.
    EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), 3);
    EXPECT_EQ(dm->facmast.field(s("MS_FLW")).asFloat(), 1);
    // The cast compares the card through the same base class that `dm` stores. With several base
    // classes the address of that part can differ from the address of the card.
    EXPECT_EQ(dm->AcmastForm, static_cast<Core::AccountCardView *>(card.data()));
    press(Qt::Key_Escape);
    QApplication::processEvents();
    // Either outcome counts as closed: the card deleted, or still alive but hidden.
    EXPECT_TRUE(!card || !card->isVisible());
    EXPECT_FALSE(dm->facmast.isEditing());
}

// Each refusal names its reason and a count: 12 has the two children 1201 and 1202, and 1201 has
// the one document added below. 1202 has neither, so it is asked about and deleted.
TEST_F(AccountWindowsTest, TheCardRefusesToDeleteAnAccountInUseAndSaysWhy)
{
    addDocument(1, 7, QDate(2026, 2, 1), 1201);
    const struct
    {
        double account;
        const char *message;   // nullptr: asked, and deleted on Yes
    } cases[] = {
        {12, "حسابات فرعية تتبع له 2"},
        {1201, "فواتير ومستندات وارساليات  1"},
        {1202, nullptr},
    };
    TAcmastForm &card = showCard();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        m_messages.clear();
        // The delete works on the current row of `facmast`, so the row is set before `BDelClick`.
        ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), c.account));
        // A Yes is waiting in the refused cases too, so the account must survive because of the
        // refusal and not for want of an answer.
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        card.BDelClick();
        // One message in each case: either the refusal or the question, not one after the other.
        ASSERT_EQ(m_messages.shown().size(), 1);
        if (c.message) {
            // The reason has to be a complete line of the message, spaces included. Other lines
            // may stand around it.
            EXPECT_TRUE(m_messages.lastText().split(QLatin1Char('\n')).contains(s(c.message)))
                << m_messages.lastText().toStdString();
            EXPECT_TRUE(AccountRules(db()).exists(qint64(c.account)));
            m_messages.clear();
        } else {
            EXPECT_EQ(m_messages.lastText(), s("هل تريد حذف هذا السجل "));
            EXPECT_FALSE(AccountRules(db()).exists(qint64(c.account)));
        }
    }
}

// Checks what `pick()` leaves behind for each tag: its return value, `SearchPicked`, `PickedNum`
// and the row of `facmast`. A cancelled search reports no pick, leaves `PickedNum` at 0 and does
// not move `facmast`.
TEST_F(AccountWindowsTest, EachTagHandsThePickedAccountBack)
{
    dm->facmast.open();
    const struct
    {
        int tag;
        bool cancel;
        double facmastAfter;   // where facmast is left
        bool picked;
    } cases[] = {
        {0, false, 1301, true},
        {9, false, 1301, true},
        {7, false, 14, true},    // the caller is editing facmast: it does not move
        {1, false, 1301, true},  // the card opens on the pick; OK closes the search
        {0, true, 14, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        // Starting on 14 makes both outcomes visible: a pick of 1301 moves the row, while tag 7 or
        // a cancel leaves it on 14.
        ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), 14));
        dm->PickedNum = 0;
        // Stays at -1 unless a card really opens, which tells tag 1 apart from the others.
        int cardTag = -1;
        whenModal<Taccsearch>([&](Taccsearch &search) {
            if (c.cancel) {
                search.BitBtn2->click();
                return;
            }
            // Mode 2 keeps the rows whose name contains the text. Only the name of 1301 contains
            // it, so the single row left is the one `BitBtn1` picks.
            search.setMode(2);
            typeText(search.Edit1, s("العربي"));
            ASSERT_EQ(search.QAcSearch.recordCount(), 1);
            // Queued before the click on `BitBtn1`, because with tag 1 that click opens the card
            // and does not return until the card closes.
            if (c.tag == 1)
                whenModal<TAcmastForm>([&](TAcmastForm &card) {
                    cardTag = card.tag();
                    card.BFindClick();   // F9 of a card opened from the search closes it
                });
            search.BitBtn1->click();
        });
        EXPECT_EQ(Taccsearch::pick(c.tag), c.picked);
        EXPECT_EQ(dm->SearchPicked, c.picked);
        // The picked number is handed over in `dm` as well, so a caller whose `facmast` must not
        // move, as with tag 7, can still read it.
        EXPECT_EQ(dm->PickedNum, c.picked ? 1301 : 0);
        EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), c.facmastAfter);
        // A card opened from the search carries tag 8, not the tag the search was given.
        EXPECT_EQ(cardTag, c.tag == 1 ? 8 : -1);
        // No search window may be left over, or the next `pick()` would meet the old one.
        EXPECT_EQ(Platform::SingleInstance<Taccsearch>::instance(), nullptr);
    }
    // The field pickers reach the search through the registry (Tag 0), Enter in the grid picks.
    whenModal<Taccsearch>([this](Taccsearch &search) {
        // Mode 1 looks for names that begin with the text, whatever the case of Latin letters, so
        // "arab" lands on 14, Arab Bank.
        search.setMode(1);
        typeText(search.Edit1, s("arab"));
        EXPECT_EQ(search.QAcSearch.field(s("MS_NUM")).asFloat(), 14);
        search.DBGrid1->setFocus();
        QTest::keyClick(search.DBGrid1, Qt::Key_Return);
    });
    EXPECT_TRUE(Core::SearchWindows::pickAccount());
    EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), 14);
    EXPECT_EQ(dm->AcSearchMode, 1);   // the mode chosen stays for the next opening
}

// Modes 0 and 1 keep all seven rows listed and only move the current one, ordered by number and by
// name; mode 2 filters the list. In mode 1 the text with its second word begun skips account 1,
// whose name ends before it, and stops at 12.
TEST_F(AccountWindowsTest, SearchModesFindArabicAndLatinNames)
{
    dm->facmast.open();
    const struct
    {
        int mode;
        const char *typed;
        QList<int> listed;   // the rows listed after typing
        double current;      // the grid's row
    } cases[] = {
        {0, "13", {1, 12, 13, 14, 1201, 1202, 1301}, 13},
        {1, "الموجودات ال", {14, 1301, 13, 1, 12, 1201, 1202}, 12},
        {1, "ARAB", {14, 1301, 13, 1, 12, 1201, 1202}, 14},
        {2, "بنك", {1301}, 1301},
        {2, "bank", {14}, 14},
    };
    // All cases run in one window, so each mode also has to undo the order or the filter left by
    // the one before.
    whenModal<Taccsearch>([&](Taccsearch &search) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            search.setMode(c.mode);
            typeText(search.Edit1, s(c.typed));
            QList<int> listed;
            // The rows are read by index through `valueAt`, which leaves the grid's own row in
            // place for the check after the loop.
            const int number = search.QAcSearch.field(s("MS_NUM")).index();
            for (int row = 0; row < search.QAcSearch.recordCount(); ++row)
                listed.append(search.QAcSearch.valueAt(row, number).toInt());
            EXPECT_EQ(listed, c.listed);
            EXPECT_EQ(search.QAcSearch.field(s("MS_NUM")).asFloat(), c.current);
        }
        // A group account is marked; the group button lists its children.
        ASSERT_TRUE(search.QAcSearch.isActive());
        // Back to the full list by number, as the last case left only one row. 13 is a group
        // because 1301 lies under it, hence the marks around its name.
        search.setMode(0);
        typeText(search.Edit1, s("13"));
        EXPECT_EQ(search.QAcSearch.field(s("ShownDesc")).asString(), s("+++ البنوك +++"));
        QApplication::processEvents();
        screenshot(search, "account-search.png");
        // Narrows the list to the children of the current account: 13 has only 1301, so one row is
        // left, and the button's caption changes to offer all accounts again.
        search.toggleGroup();
        EXPECT_EQ(search.QAcSearch.recordCount(), 1);
        EXPECT_EQ(search.BGroup->text(), s("كل الحسابات"));
        // Leaves by cancel, so `pick()` has to return false even though a row was current.
        search.BitBtn2->click();
    });
    EXPECT_FALSE(Taccsearch::pick(0));
}

TEST_F(AccountWindowsTest, LatinFieldsSwitchTheKeyboard)
{
    TAcmastForm &card = showCard();
    // Puts the current account into editing before the boxes are visited.
    press(Qt::Key_F7);
    for (const char *name : {"DBEditName2", "DBEditArea", "DBEditEMail", "DBEditWebSite"}) {
        SCOPED_TRACE(name);
        auto *latin = card.findChild<Platform::DataEdit *>(QString::fromLatin1(name));
        ASSERT_TRUE(latin);
        // Walks up from the box until a parent turns out to be a page of the page control and
        // brings that page to the front, since a box on a hidden page cannot take the focus. A box
        // outside the pages finds none, and nothing is turned.
        for (QWidget *page = latin; page; page = page->parentWidget())
            if (card.PageControl1->indexOf(page) >= 0)
                card.PageControl1->setCurrentWidget(page);
        latin->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(keyboard.layout(), Platform::Keyboard::Layout::Latin);
        // Going back to the Arabic name after each Latin box sets the layout back, so the next
        // Latin check cannot pass on what the previous one left.
        card.DBEditName->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(keyboard.layout(), Platform::Keyboard::Layout::Arabic);
    }
}

// The taxpayer number keeps its ten characters: an eleventh typed is refused at once, in
// Arabic, by the box's caption, and the ten typed are saved.
TEST_F(AccountWindowsTest, TheTaxpayerNumberTakesNoMoreThanItsColumnHolds)
{
    TAcmastForm &card = showCard();
    press(Qt::Key_F7);
    auto *taxNumber = card.findChild<Platform::DataEdit *>(s("DBEditTaxNo"));
    ASSERT_TRUE(taxNumber);
    m_messages.clear();
    // Twelve characters are typed. The eleventh and twelfth are both refused, yet the list
    // compared below holds a single message, so the second refusal must not repeat it.
    type(taxNumber, s("123456789012"));
    EXPECT_EQ(taxNumber->text(), s("1234567890"));
    EXPECT_EQ(m_messages.shownTexts(),
              QStringList{s("النص أطول مما يتسع له «الرقم الضريبي» (الحد 10 حرفاً)")});
    press(Qt::Key_Tab);
    press(Qt::Key_F8);
    // The number is taken from the dataset, because the test edits whichever account the card
    // opened on.
    EXPECT_EQ(value("SELECT MS_TAXNO FROM Facmast WHERE MS_NUM = :n",
                    {{s("n"), dm->facmast.field(s("MS_NUM")).asFloat()}})
                  .toString(),
              s("1234567890"));
}

// F8 pressed while the keyboard is still in the taxpayer number saves the ten characters typed
// there, as leaving the box first does, and says nothing.
TEST_F(AccountWindowsTest, F8InTheTaxpayerNumberSavesItsTenCharacters)
{
    TAcmastForm &card = showCard();
    auto *taxNumber = card.findChild<Platform::DataEdit *>(s("DBEditTaxNo"));
    ASSERT_TRUE(taxNumber);
    // Two different values, so the second pass has to overwrite a stored number and cannot pass on
    // the first one's row.
    for (const char *typed : {"1234567890", "0987654321"}) {
        SCOPED_TRACE(typed);
        press(Qt::Key_F7);
        m_messages.clear();
        taxNumber->setFocus();
        QApplication::processEvents();
        // The box still holds the number of the previous pass and is full. Selecting it lets the
        // first key replace it instead of being refused as an eleventh character.
        taxNumber->selectAll();
        TestSupport::typeKeys(s(typed));
        // The case is about saving from inside the box, so the focus must still be there when F8
        // is pressed.
        ASSERT_TRUE(taxNumber->hasFocus());
        TestSupport::pressKey(Qt::Key_F8);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s(" | ")).toStdString();
        EXPECT_EQ(value("SELECT MS_TAXNO FROM Facmast WHERE MS_NUM = :n",
                        {{s("n"), dm->facmast.field(s("MS_NUM")).asFloat()}})
                      .toString(),
                  s(typed));
    }
}

// Follows one missing rate from the question to the table: `GetCurrencyRate` opens the prompt,
// returns the price given there and stores it as one row dated to the day asked for.
TEST_F(AccountWindowsTest, AMissingRateIsAskedForAndStoredAtNoon)
{
    addCurrency(2, "دولار أمريكي");
    const QDate day(2026, 3, 14);
    // Queued before `GetCurrencyRate` is called, because that call returns only after the prompt
    // has been answered.
    whenModal<TGetCurPricef>([](TGetCurPricef &prompt) {
        EXPECT_EQ(prompt.Edit1->text(), s("دولار أمريكي"));
        EXPECT_EQ(prompt.Edit2->text(), s("14/03/2026"));
        // The button has to go by whether the text is a price, not by whether the box is empty.
        typeText(prompt.Edit3, s("."));
        EXPECT_FALSE(prompt.BitBtn1->isEnabled());   // a lone point is no price
        prompt.close();                              // nor is the close box a way out
        EXPECT_TRUE(prompt.isVisible());
        prompt.Edit3->clear();
        typeText(prompt.Edit3, s("0.709"));
        ASSERT_TRUE(prompt.BitBtn1->isEnabled());
        prompt.BitBtn1->click();
    });
    EXPECT_DOUBLE_EQ(Core::GetCurrencyRate(2, day), 0.709);
    // The rates dataset is left on the new row, so code that reads the price from there sees the
    // same figure.
    EXPECT_DOUBLE_EQ(dm->TCurPrices.field(s("Cur_Price")).asFloat(), 0.709);
    EXPECT_EQ(value("SELECT count(*) FROM CurPrice").toInt(), 1);
    EXPECT_EQ(value("SELECT Cur_time FROM CurPrice").toString(), s("12:00:00"));
    EXPECT_EQ(value("SELECT Cur_Date FROM CurPrice").toString(), s("2026-03-14"));
    // The stored rate answers the next question without asking.
    EXPECT_DOUBLE_EQ(Core::GetCurrencyRate(2, day), 0.709);
}

// A prompt left without a price gives a rate of 0, stores nothing and shows no message, even when
// a price had already been typed.
TEST_F(AccountWindowsTest, TheRatePromptIsLeftWithoutARateByEscOrCancel)
{
    addCurrency(2, "دولار أمريكي");
    const QDate day(2026, 3, 14);
    // Each case leaves the prompt by its own path. The keyboard path types a price first and then
    // uses two Tabs to get from the price box to Cancel.
    const struct
    {
        const char *name;
        const char *typed;
        std::function<void(TGetCurPricef &)> leave;
    } cases[] = {
        {"Esc after a price", "0.7",
         [](TGetCurPricef &prompt) { QTest::keyClick(prompt.Edit3, Qt::Key_Escape); }},
        {"Esc on an empty box", "",
         [](TGetCurPricef &prompt) { QTest::keyClick(prompt.Edit3, Qt::Key_Escape); }},
        {"a click on Cancel from an empty box", "",
         [](TGetCurPricef &prompt) { QTest::mouseClick(prompt.BCancel, Qt::LeftButton); }},
        {"Tab to Cancel and Enter", "0.7",
         [](TGetCurPricef &prompt) {
             // The prompt's own focus, which a busy machine may not have made the
             // application's yet.
             for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return})
                 QTest::keyClick(prompt.focusWidget(), key);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        // A rate of 0 could also be returned without any question, so this records that the prompt
        // really came up.
        bool shown = false;
        whenModal<TGetCurPricef>([&c, &shown](TGetCurPricef &prompt) {
            shown = true;
            QApplication::setActiveWindow(&prompt);
            typeText(prompt.Edit3, s(c.typed));
            c.leave(prompt);
        });
        EXPECT_EQ(Core::GetCurrencyRate(2, day), 0);
        EXPECT_TRUE(shown);
        // The prompt object outlives its use: it is hidden, not deleted, and the same instance can
        // be asked for again.
        EXPECT_FALSE(TGetCurPricef::instance()->isVisible());
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        EXPECT_EQ(value("SELECT count(*) FROM CurPrice").toInt(), 0);
    }
    // The prompt comes up again for the same day and still stores a rate given.
    whenModal<TGetCurPricef>([](TGetCurPricef &prompt) {
        typeText(prompt.Edit3, s("0.71"));
        // The focus widget is read again for each key, because the first Enter may move the focus
        // on to the button that the second one presses.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Return})
            QTest::keyClick(prompt.focusWidget(), key);
    });
    EXPECT_DOUBLE_EQ(Core::GetCurrencyRate(2, day), 0.71);
}

// Three currencies meet three answers: the local one, code 1, cannot be deleted at all; code 2
// cannot because a rate is recorded for it; code 3 has no rates and is deleted after the question.
TEST_F(AccountWindowsTest, TheCurrenciesWindowKeepsTheLocalCurrencyAndItsDecimals)
{
    addCurrency(2, "دولار");
    addCurrency(3, "يورو");
    addRate(2, QDate(2026, 1, 2), 0.71);
    auto *window = new TCurrencyTpF;
    // The window deletes itself once closed, so it must live on the heap and the pointer may not
    // be used after `close()`.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const struct
    {
        int code;
        const char *message;
        bool deleted;
    } cases[] = {
        {1, "لا يمكن حذف العملة المحلية", false},
        {2, "لا يمكن حذف العملة .. توجد أسعار مسجلة لها", false},
        {3, "هل تريد حذف هذا السجل ", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        m_messages.clear();
        ASSERT_TRUE(dm->TCurType.locate(s("Cur_Code"), c.code));
        // As a Yes is ready for the refused currencies too, their rows can stay only because of
        // the refusal.
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window->BDelClick();
        EXPECT_EQ(m_messages.lastText(), s(c.message));
        EXPECT_EQ(value("SELECT count(*) FROM CurTypes WHERE Cur_Code = :c", {{s("c"), c.code}})
                      .toInt(),
                  c.deleted ? 0 : 1);
    }
    QApplication::processEvents();
    screenshot(*window, "currencies.png");
    // Written straight to the table while the window is open. `LocalDecimals` can become 3 only if
    // closing the window reads the local currency's row again.
    db().execute(s("UPDATE CurTypes SET Cur_Frctn = 3 WHERE Cur_Code = 1"));
    window->close();
    EXPECT_EQ(dm->LocalDecimals, 3);
    EXPECT_FALSE(dm->TCurType.isActive());
}

TEST_F(AccountWindowsTest, TheExchangePricesWindowFiltersAndPrints)
{
    addCurrency(2, "دولار");
    addCurrency(3, "يورو");
    addRate(2, QDate(2026, 1, 10), 0.71);
    addRate(3, QDate(2026, 1, 12), 0.77);
    addRate(2, QDate(2026, 2, 3), 0.70);
    // On the stack, so it must not be given `WA_DeleteOnClose`. It is destroyed at the end of the
    // test.
    TCurpricef window;
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.QCurPrices.recordCount(), 3);
    // The period and the currency narrow the list together: of the three rates January keeps two,
    // and choosing the dollar leaves the one of 10 January at 0.71.
    window.choosePeriod(QDate(2026, 1, 1), QDate(2026, 1, 31));
    window.chooseCurrency(s("دولار"));
    ASSERT_EQ(window.QCurPrices.recordCount(), 1);
    EXPECT_DOUBLE_EQ(dm->TCurPrices.field(s("Cur_Price")).asFloat(), 0.71);
    // The report is built from the filtered list, so it has to be made while both filters are
    // still in force.
    Platform::Report report = window.pricesReport();
    TFrmPreview preview;
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    ASSERT_TRUE(preview.prepareReport(report));
    const QString printed = preview.preparedReport()->text();
    // Dates are printed as day/month/year and prices with five decimals, so the stored 0.71 is
    // looked for as 0.71000.
    for (const char *expected : {"قائمة أسعار العملات", "دولار", "10/01/2026", "0.71000"})
        EXPECT_TRUE(printed.contains(s(expected))) << expected << "\n" << printed.toStdString();
    // The euro's price falls inside January but not under the chosen currency. Finding it in print
    // would mean the report ignored the filter.
    EXPECT_FALSE(printed.contains(s("0.77000")));

    // A new rate takes a foreign currency's code; a price of 0 does not stay.
    window.chooseAllDates();
    // Both filters are lifted, so the last count of the test covers all rates again.
    window.chooseAllCurrencies();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Code 1 is the local currency, 5 is not registered, and 3 is a registered foreign one. Only
    // the last is accepted without a message.
    const struct
    {
        const char *code;
        const char *message;
    } codes[] = {
        {"1", "يجب تسجيل رقم عملة اجنبية"},
        {"5", "رقم العملة غير مسجل يمكنك اضافة عملات من ملف العملات"},
        {"3", nullptr},
    };
    // One new rate serves all three codes: after a refusal the record stays open and the next code
    // is typed over the last.
    window.BNewClick();
    for (const auto &c : codes) {
        SCOPED_TRACE(c.code);
        m_messages.clear();
        type(window.DBEdit1, s(c.code));
        press(Qt::Key_Tab);
        EXPECT_EQ(m_messages.lastText(), c.message ? s(c.message) : QString());
        // Saving is possible only while the code is accepted, so the button follows each retyped
        // code.
        EXPECT_EQ(window.findButton(s("Bsave"))->isEnabled(), c.message == nullptr);
    }
    // The date and price go straight into the record, as only the effect of saving a zero price
    // matters here.
    dm->TCurPrices.field(s("Cur_Date")).setValue(QDate(2026, 3, 1));
    dm->TCurPrices.field(s("Cur_Price")).setValue(0);
    window.BSaveClick();
    // Three rates were seeded and three remain, both in the table and in the list, so the row with
    // the price of 0 is gone from each.
    EXPECT_EQ(value("SELECT count(*) FROM CurPrice").toInt(), 3);
    EXPECT_EQ(window.QCurPrices.recordCount(), 3);
}

TEST_F(AccountWindowsTest, TheCardShowsAndPrintsAnAccountsMovements)
{
    db().execute(s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Dl_Bill, Dl_BType, Dl_note1) "
                   "VALUES ('2026-01-05', 17, 301, 1, 'فاتورة مبيعات نقدية')"));
    // The movement is tied to its journal entry through the id of the last insert, so no other
    // insert may come between these two statements.
    db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                   "VALUES (:e, 1201, 1, 1250.5, 0)"),
                 {{s("e"), db().lastInsertId()}});
    // A credit opening balance, printed with its minus in front as the lists show it.
    db().execute(s("UPDATE Facmast SET MS_BBAL = -452 WHERE MS_NUM = 1201"));
    // With tag 5 the card opens on the account named here, so it is set first.
    dm->CardNum = 1201;
    TAcmastForm &card = showCard(5);
    EXPECT_EQ(dm->facmast.field(s("MS_NUM")).asFloat(), 1201);
    // The one movement has 1250.5 in its first amount and 0 in its second, which puts it on the
    // debit side.
    EXPECT_EQ(card.QAcDebit.recordCount(), 1);
    EXPECT_EQ(card.findChild<QLabel *>(s("LFollowName"))->text(), s("الموجودات المتداولة"));
    // The debit grid's parent is the page that holds it, so this turns to the right page without
    // naming it.
    card.PageControl1->setCurrentWidget(card.GridDebit->parentWidget());
    card.resize(980, 660);
    QApplication::processEvents();
    screenshot(card, "account-card.png");
    for (const char *page : {"TabCustomers", "TabBalances", "TabContacts"}) {
        card.PageControl1->setCurrentWidget(card.findChild<QWidget *>(QString::fromLatin1(page)));
        QApplication::processEvents();
        screenshot(card, QByteArray(QByteArray("account-card-") + page + ".png").constData());
    }

    // True asks for the debit side, as the title and the total looked for below confirm.
    Platform::Report report = card.movementsReport(true);
    TFrmPreview preview;
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    ASSERT_TRUE(preview.prepareReport(report));
    const QString printed = preview.preparedReport()->text();
    // These cover the title, the account, the entry's note, its date and its amount. The stored
    // 1250.5 is printed with a thousands separator and two decimals, as 1,250.50.
    for (const char *expected : {"كشف بالحركات المدينة للحساب", "1201", "فاتورة مبيعات نقدية",
                                 "1,250.50", "إجمالي الحركات المدينة", "05/01/2026"})
        EXPECT_TRUE(printed.contains(s(expected))) << expected << "\n" << printed.toStdString();
    const auto opening = preview.preparedReport()->find(s("-452.00"));
    ASSERT_TRUE(opening.has_value()) << printed.toStdString();
    // Having the figure somewhere in the text is not enough. The printed item has to be exactly
    // what `isolatedFigure` makes of it, since in right-to-left text a bare minus sign can be
    // drawn on the wrong side.
    EXPECT_EQ(preview.preparedReport()->page(opening->page).items.at(size_t(opening->item)).text,
              Platform::isolatedFigure(s("-452.00")));
    preview.resize(1000, 760);
    preview.show();
    QApplication::processEvents();
    screenshot(preview, "account-debits-preview.png");
}

// Each page of the card shows its own boxes: the sales representative's percent, the contacts'
// e-mail and the customer's discount sit inside their pages and are shown when it is chosen.
TEST_F(AccountWindowsTest, EachPageOfTheCardHoldsItsOwnBoxes)
{
    dm->CardNum = 1201;
    TAcmastForm &card = showCard(5);
    const std::pair<const char *, const char *> pages[] = {{"TabSalesMan", "DBEditSMPerCent"},
                                                           {"TabContacts", "DBEditEMail"},
                                                           {"TabCustomers", "DBEditDescPC"}};
    for (const auto &[pageName, box] : pages) {
        SCOPED_TRACE(pageName);
        auto *page = card.findChild<QWidget *>(QString::fromLatin1(pageName));
        ASSERT_NE(page, nullptr);
        // Searched from the page and not from the card, so a box that sits on another page is not
        // found and the test fails.
        auto *edit = page->findChild<QWidget *>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box << " is not on its page";
        card.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        // `isVisible()` is true only when all the parents are shown as well, so this also proves
        // that the chosen page came to the front.
        EXPECT_TRUE(edit->isVisible());
    }
}

// At the size every card comes up (784 x 540), the account's name has as much room as the
// other boxes of the upper panel, with and without the picture beside them: a long name is
// not squeezed into the narrowest box of the card.
TEST_F(AccountWindowsTest, TheNameBoxIsAsWideAsTheOtherBoxesOfTheCard)
{
    TAcmastForm &card = showCard();
    card.resize(784, 540);
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with the picture" : "without the picture");
        // Showing the picture takes room from the boxes beside it, so the widths are compared in
        // both states.
        card.findChild<QWidget *>(s("PictureGroup"))->setVisible(picture);
        // The layout is recalculated when events are handled. Without this the widths would still
        // be those of the previous state.
        QApplication::processEvents();
        for (const char *other : {"DbEdit1", "DBEditName2", "DBEditAdrs", "DBEditTel"}) {
            SCOPED_TRACE(other);
            const auto *box = card.findChild<QWidget *>(QString::fromLatin1(other));
            ASSERT_NE(box, nullptr);
            // A difference of up to 2 pixels is allowed for.
            EXPECT_GE(card.DBEditName->width(), box->width() - 2);
        }
    }
}

// A long account name, in Arabic and in Latin letters, shows whole in its box at the size the
// card comes up with.
TEST_F(AccountWindowsTest, LongNamesShowWhole)
{
    TAcmastForm &card = showCard();
    const struct { const char *box; const char *name; } names[] = {
        {"DBEditName", "شركة الأمل للتجارة العامة والمقاولات"},
        {"DBEditName2", "Al-Amal General Trading & Contracting Co."}};
    for (const auto &one : names) {
        SCOPED_TRACE(one.box);
        auto *box = card.findChild<QLineEdit *>(QString::fromLatin1(one.box));
        ASSERT_NE(box, nullptr);
        box->setText(s(one.name));
        // `filter()` keeps every name that contains the text, so the pass for DBEditName also
        // takes in DBEditName2. An empty result means neither the box nor its longer-named
        // neighbour cuts its text short.
        EXPECT_EQ(TestSupport::editsCutShort(card).filter(box->objectName()).join(s(", "))
                      .toStdString(), "");
    }
    TestSupport::expectWindowFits(card);
}

TEST_F(AccountWindowsTest, TheMenuOpensTheAccountWindowsWithTheirTypeAndTag)
{
    // A value that none of the windows sets. The search entry must leave `DocType` alone, so this
    // mark has to be still there while its window is shown.
    const int unset = -5;
    const struct
    {
        const char *entry;
        const char *window;
        int type;   // DataModule1.DocType while the window is shown
        int tag;
    } cases[] = {
        {"N25", "TAcmastForm", 240, 0},
        {"N13", "TCurrencyTpF", 253, 0},
        {"N149", "TCurpricef", 254, 0},
        {"SpeedButton1", "Taccsearch", unset, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(c.entry));
        ASSERT_NE(entry, nullptr);
        dm->DocType = unset;
        // Starts away from 0, so the chart's return to every classification shows as a change.
        dm->AcSearchClassif = 4;
        QString shownClass;
        int shownType = 0;
        int shownTag = -1;
        // `openMenuEntry` blocks while its window is open, and the table knows the window's class
        // only as text. A timer therefore looks for any modal form every 5 ms instead of waiting
        // for one particular type.
        auto *timer = new QTimer;
        timer->setInterval(5);
        // The results are captured by reference, which holds because the locals outlive
        // `openMenuEntry`. The timer pointer is captured by value because the handler disposes of
        // it.
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto *window = qobject_cast<Platform::FormWindow *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            // Stopped before the window closes, so that it cannot fire again, and deleted later
            // because it is still inside its own signal.
            timer->stop();
            timer->deleteLater();
            // Class, type and tag are read before `close()`, while the window is still shown: the
            // type belongs to the open window and may change once it is gone.
            shownClass = QString::fromLatin1(window->metaObject()->className());
            shownType = dm->DocType;
            shownTag = window->tag();
            window->close();
        });
        timer->start();
        ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
        EXPECT_EQ(shownClass, s(c.window));
        EXPECT_EQ(shownType, c.type);
        EXPECT_EQ(shownTag, c.tag);
        if (std::string_view(c.entry) == "N25") {
            EXPECT_EQ(dm->AcSearchClassif, 0);   // the chart opens on every classification
        }
    }
}

// A record being added in the account card or the currencies window can be left at any moment:
// "تجاهل" is on as soon as the record is started, Esc does what it does, and neither the empty
// number's check nor anything else holds the user back. Nothing is stored; the next Esc closes
// the window.
TEST_F(AccountWindowsTest, ARecordBeingAddedCanBeAbandonedWithCancelOrEsc)
{
    // Both windows go through the same steps, so the table holds what differs: how to open the
    // window, its dataset, one text box and the count to compare. Opening is a function, so each
    // window is created only when its turn comes.
    const struct
    {
        const char *name;
        std::function<Platform::FormWindow *()> open;
        Platform::Dataset *table;
        const char *nameField;   // a field the user types into
        const char *countSql;
    } windows[] = {
        {"account card",
         [this]() -> Platform::FormWindow * { return &showCard(); }, &dm->facmast,
         "DBEditName", "SELECT count(*) FROM Facmast"},
        {"currencies",
         []() -> Platform::FormWindow * {
             auto *window = new TCurrencyTpF;
             window->setAttribute(Qt::WA_DeleteOnClose);
             window->show();
             QApplication::setActiveWindow(window);
             EXPECT_TRUE(QTest::qWaitForWindowActive(window));
             return window;
         },
         &dm->TCurType, "DBEdit2", "SELECT count(*) FROM CurTypes"},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        const int stored = value(w.countSql).toInt();
        // The last Esc closes the window and may delete it, so it is watched and not held by a
        // plain pointer.
        QPointer<Platform::FormWindow> window = w.open();
        QAbstractButton *cancel = window->findButton(s("BCancel"));
        // The button and Esc are tried in the same window, so the first way out also has to leave
        // it ready to start another record.
        for (const bool byEsc : {false, true}) {
            SCOPED_TRACE(byEsc ? "Esc" : "تجاهل");
            m_messages.clear();
            press(Qt::Key_F6);
            ASSERT_EQ(w.table->state(), Platform::DatasetState::Insert);
            EXPECT_TRUE(cancel->isEnabled());
            auto *number = window->findChild<Platform::DataEdit *>(s("DbEdit1"));
            // 77 is a free number, so the record has acceptable content before it is emptied
            // again.
            type(number, s("77"));
            type(window->findChild<QWidget *>(s(w.nameField)), s("مسودة"));
            // The number emptied again: its check must not trap the user on the way out.
            number->setFocus();
            number->selectAll();
            QTest::keyClick(number, Qt::Key_Backspace);
            if (byEsc)
                press(Qt::Key_Escape);
            else
                QTest::mouseClick(cancel, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(w.table->isEditing());
            EXPECT_TRUE(window && window->isVisible());
            // These flags are shared through `dm`. Left as they were during the insert, they would
            // tell other code that a record is still being added.
            EXPECT_TRUE(dm->BrowseMode);
            EXPECT_FALSE(dm->NewRecordMode);
            EXPECT_EQ(value(w.countSql).toInt(), stored);
            EXPECT_TRUE(m_messages.shownTexts().isEmpty())
                << m_messages.shownTexts().join(s(" | ")).toStdString();
        }
        // Takes the focus out of the edit boxes, so the next Esc meets a window that is only
        // browsing.
        window->findButton(s("BClose"))->setFocus();
        press(Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_EQ(value(w.countSql).toInt(), stored);
        // Delivers the pending deletions now, so a window closed with `WA_DeleteOnClose` is really
        // gone before the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The new account a save starts at once holds nothing typed: the first Esc closes the card and
// leaves no row behind; a new account with a name typed into it is abandoned by Esc first.
TEST_F(AccountWindowsTest, TheFirstEscClosesTheCardAfterASavedNewAccount)
{
    // Counted before anything is added. The first half stores exactly one account, so both later
    // checks expect this plus one.
    const int stored = value("SELECT count(*) FROM Facmast").toInt();
    QPointer<TAcmastForm> card = &showCard();
    press(Qt::Key_F6);
    type(card->DbEdit1, s("77"));
    press(Qt::Key_Tab);
    type(card->DBEditName, s("حساب جديد"));
    press(Qt::Key_F8);
    ASSERT_EQ(dm->facmast.state(), Platform::DatasetState::Insert);
    // The follow-up account starts in its number box, ready for typing, and still counts as
    // untouched.
    EXPECT_EQ(QApplication::focusWidget(), card->DbEdit1);
    press(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!card || !card->isVisible());
    EXPECT_EQ(value("SELECT count(*) FROM Facmast").toInt(), stored + 1);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s("|")).toStdString();
    // The closed card may merely be hidden. Deleting it makes `showCard` build a new one for the
    // second half instead of reusing this one.
    if (card)
        delete card.data();

    card = &showCard();
    press(Qt::Key_F6);
    type(card->DBEditName, s("مسودة"));
    press(Qt::Key_Escape);   // the name still in its box, not yet written
    QApplication::processEvents();
    // The card stays open here, unlike in the first half, because this time Esc had typed text to
    // drop.
    EXPECT_TRUE(card && card->isVisible());
    EXPECT_FALSE(dm->facmast.isEditing());
    EXPECT_EQ(value("SELECT count(*) FROM Facmast").toInt(), stored + 1);
}

// A new exchange rate can be left with "تجاهل" at any moment: as soon as it is started, with its
// currency accepted, or with a code still being typed that the window would refuse. Nothing is
// stored and no check of the code stands in the way.
TEST_F(AccountWindowsTest, ANewExchangeRateCanBeAbandonedWithCancel)
{
    addCurrency(2, "دولار");
    addRate(2, QDate(2026, 1, 10), 0.71);
    auto *window = new TCurpricef;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAbstractButton *cancel = window->findButton(s("BCancel"));
    // The last two cases leave a code in its box that the window refuses once the box is left.
    // Cancel has to get past that check without setting off its message.
    const struct
    {
        const char *name;
        const char *code;   // typed into the code box; nullptr: nothing typed
        bool codeLeft;      // Tab out of the code box before "تجاهل"
    } cases[] = {
        {"just started", nullptr, false},
        {"a foreign currency accepted", "2", true},
        {"the local currency still in its box", "1", false},
        {"an unknown code still in its box", "5", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        EXPECT_FALSE(cancel->isEnabled());   // browsing: nothing to drop
        window->findButton(s("BNew"))->click();
        ASSERT_EQ(dm->TCurPrices.state(), Platform::DatasetState::Insert);
        EXPECT_TRUE(cancel->isEnabled());
        if (c.code) {
            type(window->DBEdit1, s(c.code));
            if (c.codeLeft)
                press(Qt::Key_Tab);
        }
        EXPECT_TRUE(cancel->isEnabled());
        // `mouseClick` sends a press and a release, so it can take the focus from the code box as
        // a user's click would. `click()` would skip that.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(dm->TCurPrices.isEditing());
        EXPECT_TRUE(dm->BrowseMode);
        EXPECT_FALSE(dm->NewRecordMode);
        EXPECT_TRUE(window->findButton(s("BNew"))->isEnabled());
        // The one rate is the seeded one, so none of the abandoned records reached the table.
        EXPECT_EQ(value("SELECT count(*) FROM CurPrice").toInt(), 1);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s(" | ")).toStdString();
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Changes typed into a saved exchange rate are not dropped unasked when the window closes: No
// drops them, Yes saves them as the save button does.
TEST_F(AccountWindowsTest, ClosingTheExchangePricesWindowAsksAboutARateBeingChanged)
{
    addCurrency(2, "دولار");
    addRate(2, QDate(2026, 1, 10), 0.71);
    // No comes first and must leave 0.71 in the table; Yes then changes the same rate to 0.75. In
    // the other order the 0.71 expected after No would no longer be there.
    for (const auto answer : {Platform::MessageService::Answer::No,
                              Platform::MessageService::Answer::Yes}) {
        const bool save = answer == Platform::MessageService::Answer::Yes;
        SCOPED_TRACE(save ? "Yes" : "No");
        m_messages.clear();
        auto *window = new TCurpricef;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        press(Qt::Key_F7);
        // The new price is still in its box when the window closes, so closing has to count text
        // that has not been written to the record yet.
        type(window->DBEdit4, s("0.75"));
        // The answer has to be waiting before `close()`, since the question is asked inside that
        // call.
        m_messages.queueAnswer(answer);
        window->close();
        QApplication::processEvents();
        EXPECT_EQ(m_messages.shownTexts(), QStringList{s("هل تريد حفظ التغيرات ؟")});
        EXPECT_DOUBLE_EQ(value("SELECT Cur_Price FROM CurPrice").toDouble(), save ? 0.75 : 0.71);
        EXPECT_FALSE(window->isVisible());
        // Each pass makes its own window, so the old one is deleted here before the next is
        // created.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Checks that the card reached through the search goes by the rights for type 240, the account
// card's, whatever type the opener was using. The type is set for as long as the card is shown and
// then put back.
TEST_F(AccountWindowsTest, TheCardOpenedFromTheSearchAppliesTheAccountsRights)
{
    // User 7 may only preview under 240 and user 8 may do everything. Both have full rights for
    // type 1, so rights taken from the opener's `DocType` would wrongly let user 7 add and delete.
    addUser("7", {{1, Right::All}, {240, Right::Preview}});
    addUser("8", {{1, Right::All}, {240, Right::All}});
    const QString refusal = noRightsMessage();
    const struct
    {
        const char *name;
        const char *user;
        bool newAccount;   // "تسجيل حساب جديد", else "عرض بيانات الحساب"
        bool mayChange;
    } cases[] = {
        {"preview only, new account", "7", true, false},
        {"preview only, show account", "7", false, false},
        {"all rights, new account", "8", true, true},
        {"all rights, show account", "8", false, true},
    };
    dm->facmast.open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logInAs(c.user);
        dm->DocType = 1;   // what a bills window left behind
        m_messages.clear();
        // What the card shows is copied out here, because the card is gone by the time of the
        // checks. A `typeShown` still at 0 would mean that no card opened.
        bool adding = false;
        bool newEnabled = true;
        bool editEnabled = true;
        int typeShown = 0;
        whenModal<Taccsearch>([&](Taccsearch &search) {
            search.setMode(2);
            typeText(search.Edit1, s("العربي"));
            // Queued inside the search's handler and before the button is clicked, since the click
            // does not return until the card has closed.
            whenModal<TAcmastForm>([&](TAcmastForm &card) {
                adding = dm->facmast.state() == Platform::DatasetState::Insert;
                newEnabled = card.findButton(s("BNew"))->isEnabled();
                editEnabled = card.findButton(s("BEdit"))->isEnabled();
                typeShown = dm->DocType;
                if (!c.mayChange && c.newAccount)
                    screenshot(card, "account-card-no-add-right.png");
                if (!c.mayChange && !c.newAccount) {
                    // The card's own delete refuses as well, before asking anything.
                    Platform::runReportingErrors([&card] { card.BDelClick(); });
                }
                // A started account is dropped before closing, so the card has nothing left to ask
                // about and the test cannot stop at a question.
                if (dm->facmast.state() == Platform::DatasetState::Insert)
                    dm->facmast.cancel();
                card.close();
            });
            (c.newAccount ? search.BNewAccount : search.BShowAccount)->click();
            // Closes the search without a pick, which lets `pick()` below return.
            search.BitBtn2->click();
        });
        Taccsearch::pick(0);
        EXPECT_EQ(typeShown, 240);
        EXPECT_EQ(dm->DocType, 1);   // the opener's type comes back
        EXPECT_EQ(adding, c.newAccount && c.mayChange);
        // New and Edit are off for two reasons: the right is missing, or an account is being
        // added. User 8 adding an account has both off, and user 8 showing one has both on.
        EXPECT_EQ(newEnabled, c.mayChange && !adding);
        EXPECT_EQ(editEnabled, c.mayChange && !adding);
        // The refusal is expected in both of user 7's cases: on starting a new account in one, on
        // deleting in the other.
        EXPECT_EQ(m_messages.shownTexts().contains(refusal), !c.mayChange);
        // The account survives each case, including the one where user 7 tried to delete it.
        EXPECT_TRUE(AccountRules(db()).exists(1301));
    }
    // Back to user 1, so what follows does not run with the limited rights of the last case.
    logInAs("1");
}

// A new account walked by keys alone: Enter from the header reaches the page's boxes, the pages
// turn by Ctrl+PageDown, and all along the account stays unsaved and can be abandoned.
TEST_F(AccountWindowsTest, TurningThePagesOfANewAccountKeepsItUnsavedAndAbandonable)
{
    TAcmastForm &card = showCard();
    QAbstractButton *cancel = card.findButton(s("BCancel"));
    const int stored = value("SELECT count(*) FROM Facmast").toInt();
    press(Qt::Key_F6);
    // Each \r is an Enter. The keys go wherever the focus is, so the name lands in the right box
    // only if the two Enters lead there from the number box.
    TestSupport::typeKeys(s("12\r\r") + s("حساب بالمفاتيح"));
    // One turn of the page for each page the card has. Any turn that saved or dropped the account
    // would change the dataset's state.
    for (int page = 0; page < card.PageControl1->count(); ++page) {
        SCOPED_TRACE(page);
        TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(dm->facmast.state(), Platform::DatasetState::Insert);
        EXPECT_TRUE(cancel->isEnabled()) << TestSupport::focusName();
    }
    // Counted before Esc as well, so a row stored by turning pages and then removed by the cancel
    // would still be noticed.
    EXPECT_EQ(value("SELECT count(*) FROM Facmast").toInt(), stored);
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(dm->facmast.isEditing());
    // Esc drops the account but keeps the card open, because something had been typed.
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(value("SELECT count(*) FROM Facmast").toInt(), stored);
}
