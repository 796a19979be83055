/*
 * Exercises the Core form helpers against a company database that the fixture opens before each
 * test. Most tests insert a few rows, build a bare QWidget whose children carry the object names a
 * helper looks for, call the helper, and then read back the widget, the dataset or the table
 * itself. The data module dm is the shared state: document type, period mode and the picked flag
 * are set there before the call, because the helpers take them from it and not as arguments.
 * Message boxes go to m_messages, where an answer has to be queued before the call that asks.
 */
#include "core/formhelpers.h"
#include "core/keyfilters.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/widgets/datadatepicker.h"
#include "tests/support/companytest.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using Platform::DatasetState;
using Platform::MessageService;

namespace {

// Literals here hold Arabic text, so they are decoded as UTF-8; Latin-1 would turn each Arabic
// letter into two wrong characters.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class FormHelpersTest : public TestSupport::CompanyTest
{
protected:
    // The base has to be set up before the company can be opened. A fatal assertion in SetUp makes
    // GoogleTest skip the test body, so no test runs on a company that failed to open.
    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(open());
    }

    // The registered searches outlive a test, while the one set below captures the fixture and a
    // local variable. They are cleared before the base is torn down so that no later call can
    // reach either.
    void TearDown() override
    {
        Core::SearchWindows::setAccountSearch({});
        Core::SearchWindows::setItemSearch({});
        CompanyTest::TearDown();
    }

    // Inserts straight into the table, past the dataset and its rules. The number is 1 for each
    // document, so tests tell rows apart by type, date or serial number.
    void addDocument(int type, const char *date)
    {
        dm->connection().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date) "
                                   "VALUES (:t, 1, :d)"),
                                 {{s("t"), type}, {s("d"), s(date)}});
    }
};

TEST_F(FormHelpersTest, NumberFieldsKeepOnlyTheKeysOfTheirKind)
{
    using Core::NumberInput;
    struct Case
    {
        NumberInput kind;
        const char *before;
        int cursor;   // -1: the whole text is selected
        const char *typed;
        const char *after;
    };
    // Each row types its keys one by one at the given place. In "1.2.3x" the second point and the
    // letter are dropped, giving 1.23. In "-12" with the cursor at 0 both keys are refused: a
    // digit may not stand before the sign, and there is already a sign. With "7" selected the sign
    // is accepted, since the selection is about to be replaced.
    const Case cases[] = {
        {NumberInput::Whole, "", 0, "12a-3.4", "1234"},
        {NumberInput::Decimal, "", 0, "1.2.3x", "1.23"},
        {NumberInput::Decimal, "", 0, "-5", "5"},
        {NumberInput::Decimal, "1.5", -1, ".7", ".7"},
        {NumberInput::SignedDecimal, "", 0, "-1.5-", "-1.5"},
        {NumberInput::SignedDecimal, "12", 2, "-", "12"},
        {NumberInput::SignedDecimal, "12", 0, "-", "-12"},
        {NumberInput::SignedDecimal, "-12", 0, "5-", "-12"},
        {NumberInput::SignedDecimal, "7", -1, "-3", "-3"},
        // An Arabic keyboard: its digits and its decimal mark. Commas stay as typed, to be read
        // when the box is left (grouping thousands, or refused there with a message).
        {NumberInput::Whole, "", 0, "١٢ع٣٫", "123"},
        {NumberInput::Decimal, "", 0, "1,200.5", "1,200.5"},
        {NumberInput::Decimal, "", 0, "۱۲٫۵", "12.5"},
        {NumberInput::SignedDecimal, "", 0, "-٥٠،٧", "-50\u060C7"},
    };
    QWidget window;
    auto *edit = new QLineEdit(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(edit);
    window.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
        // One box serves all rows, so a new kind has to replace the previous one. If filters piled
        // up, the Whole filter of the first row would still refuse the point in the second.
        Core::setNumberInput(edit, c.kind);
        edit->setText(QString::fromLatin1(c.before));
        if (c.cursor < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.cursor);
        TestSupport::typeText(edit, s(c.typed));
        EXPECT_EQ(edit->text(), s(c.after));
    }

    // Backspace and Enter pass every filter; grid cells take the same filters.
    for (const QChar key : {QChar(8), QChar(13)}) {
        EXPECT_EQ(Core::DigitKeyFilter(key), key);
        EXPECT_EQ(Core::DecimalKeyFilter(key, s("1.5")), key);
    }
    // The filter for a cell gets the key, the text so far and the cursor position, and returns the
    // key to accept it or a null character to refuse it. A minus is accepted at 0 in an empty cell
    // and refused at 1, after the 3.
    const Platform::InputFilter cell = Core::numberInputFilter(NumberInput::SignedDecimal);
    EXPECT_EQ(cell(QLatin1Char('-'), QString(), 0), QLatin1Char('-'));
    EXPECT_TRUE(cell(QLatin1Char('-'), s("3"), 1).isNull());

    Platform::RecordingKeyboard keyboard;
    Platform::setKeyboard(&keyboard);
    Core::SetKeyLockState(Core::LockKey::CapsLock, true);
    EXPECT_TRUE(keyboard.capsLock());
    Core::SetKeyLockState(Core::LockKey::CapsLock, false);
    EXPECT_FALSE(keyboard.capsLock());
    // The recording keyboard is a local variable, so it must be unregistered before the test
    // returns or the global pointer would dangle.
    Platform::setKeyboard(nullptr);
}

// Closing is tried with and without a pending edit. The tables are expected to stay open unless
// the question was asked and answered; in the end no row is left in edit state, whichever way it
// went.
TEST_F(FormHelpersTest, ClosingTablesNeverLeavesAHalfEditedRow)
{
    const QStringList names{s("fbills"), s("Counters")};
    const QVariant firstType = dm->connection().scalar(s("SELECT min(Counter_No) FROM Counters"));
    // Reads through the connection and not the dataset, so an edit that has not been posted does
    // not show up here.
    auto storedDescription = [&] {
        return dm->connection()
            .scalar(s("SELECT \"Desc\" FROM Counters WHERE Counter_No = :n"),
                    {{s("n"), firstType}})
            .toString();
    };
    const QString original = storedDescription();
    struct Case
    {
        const char *name;
        bool pending;
        bool ask;
        // Without a value no question is expected, and none is queued.
        std::optional<MessageService::Answer> answer;
        bool stored;
        bool open;
        bool refusedFirst = false;   // the later table's rule refuses the first save
    };
    const Case cases[] = {
        {"nothing pending, asked", false, true, std::nullopt, false, true},
        {"pending, not asked", true, false, std::nullopt, false, true},
        {"pending, No", true, true, MessageService::Answer::No, false, false},
        {"pending, Yes", true, true, MessageService::Answer::Yes, true, false},
        {"pending, Yes, refused once", true, true, MessageService::Answer::Yes, true, false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that end with a Yes or No leave both tables closed, so each row opens them again.
        Core::OpenTablesByName(*dm, names);
        if (c.pending) {
            ASSERT_TRUE(dm->Counters.locate(s("Counter_No"), firstType));
            dm->Counters.edit();
            dm->Counters.field(s("Desc")).setValue(s("معدل"));
        }
        // Drops the messages of the previous row, so that the comparison below covers this row
        // alone.
        m_messages.clear();
        QStringList asked;
        if (c.refusedFirst) {
            // The window stays open on a refused save, every table with it, and closes later.
            const auto rule = dm->Counters.beforePost;
            // Throwing from beforePost stops the post. Counters is the second name in the list, so
            // a helper that closed each table as it went would already have closed fbills by now;
            // the checks below expect both still open and the edit still pending.
            dm->Counters.beforePost = [](Platform::Dataset &) {
                throw Platform::RuleError(s("مرفوض"));
            };
            m_messages.queueAnswer(MessageService::Answer::Yes);
            EXPECT_THROW(Core::CloseTablesByName(*dm, names, true), Platform::RuleError);
            // The saved rule has to be back before the second close, which is expected to succeed.
            // That attempt asks again, so this row ends with the question listed twice.
            dm->Counters.beforePost = rule;
            EXPECT_TRUE(dm->fbills.isActive());
            EXPECT_TRUE(dm->Counters.isActive());
            EXPECT_TRUE(dm->Counters.isEditing());
            EXPECT_EQ(storedDescription(), original);
            asked.append(s("هل تريد حفظ التغيرات ؟"));
        }
        if (c.answer) {
            m_messages.queueAnswer(*c.answer);
            asked.append(s("هل تريد حفظ التغيرات ؟"));
        }
        Core::CloseTablesByName(*dm, names, c.ask);
        EXPECT_EQ(m_messages.shownTexts(), asked);
        EXPECT_EQ(dm->Counters.isActive(), c.open);
        EXPECT_EQ(dm->fbills.isActive(), c.open);
        EXPECT_FALSE(dm->Counters.isEditing());
        EXPECT_EQ(storedDescription(), c.stored ? s("معدل") : original);
        // Puts the first text back, since the next row compares with it again.
        if (c.stored)
            dm->connection().execute(s("UPDATE Counters SET \"Desc\" = :d WHERE Counter_No = :n"),
                                     {{s("d"), original}, {s("n"), firstType}});
    }
    // The messages of the last row are still here, because the list is cleared only when a row
    // starts. The check must be fatal: first() may not be called on an empty list.
    ASSERT_FALSE(m_messages.shown().isEmpty());
    EXPECT_EQ(m_messages.shown().first().title, s("حفظ"));
}

// With type 1 last used on 20 May 2026, mode 1 gives that month, 1 to 31 May, and mode 2 that
// single day. Mode 0 gives the fiscal year, and so does type 3, which has no documents.
TEST_F(FormHelpersTest, ListPeriodFollowsTheLastDocumentOfTheType)
{
    addDocument(1, "2026-02-14");
    addDocument(1, "2026-05-20");
    // Later than both documents of type 1: if the type were ignored, mode 1 would give July.
    addDocument(2, "2026-07-01");
    dm->FiscalBegin = QDate(2026, 1, 1);
    dm->FiscalEnd = QDate(2026, 12, 31);
    struct Case
    {
        int type;
        int mode;
        QDate start;
        QDate end;
    };
    const Case cases[] = {
        {1, 1, QDate(2026, 5, 1), QDate(2026, 5, 31)},
        {1, 2, QDate(2026, 5, 20), QDate(2026, 5, 20)},
        {1, 0, QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {3, 1, QDate(2026, 1, 1), QDate(2026, 12, 31)},
    };
    QWidget window;
    // The helper receives only the window, so it can reach the pickers by object name alone. The
    // window owns them and deletes them.
    auto *start = new Platform::DataDatePicker(&window);
    start->setObjectName(s("wwDBDateTimePicker1"));
    auto *end = new Platform::DataDatePicker(&window);
    end->setObjectName(s("WWDBDateTimePicker2"));
    for (const Case &c : cases) {
        // Joins both values in one number for the failure message: type 1 with mode 2 reads 12.
        SCOPED_TRACE(c.type * 10 + c.mode);
        dm->DocType = c.type;
        dm->ListPeriodMode = c.mode;
        Core::SetReportPeriod(window);
        EXPECT_EQ(start->dateValue(), c.start);
        EXPECT_EQ(end->dateValue(), c.end);
    }
}

TEST_F(FormHelpersTest, ReopeningKeepsTheRowAndFiltersByType)
{
    addDocument(1, "2026-02-14");
    addDocument(2, "2026-02-15");
    addDocument(1, "2026-02-16");
    Platform::Dataset &bills = dm->fbills;
    bills.open();
    // Stands on the second of the two documents of type 1, so keeping the row can be told from
    // merely landing on the first.
    bills.locate(s("Bl_date"), QDate(2026, 2, 16));
    const qint64 serial = bills.field(s("Bl_SerNo")).asLongLong();
    dm->DocType = 1;
    Core::ReopenDataSet(bills, true, true);
    EXPECT_EQ(bills.recordCount(), 2);
    EXPECT_EQ(bills.field(s("Bl_SerNo")).asLongLong(), serial);
    // With both flags off the cursor goes back to the first row, numbered 1, while the filter text
    // for type 1 is still in place.
    Core::ReopenDataSet(bills, false, false);
    EXPECT_EQ(bills.filter(), s("bl_type=1"));
    EXPECT_EQ(bills.recNo(), 1);
}

TEST_F(FormHelpersTest, PickersWriteThePickedNumberOnlyWhenARowWasPicked)
{
    dm->connection().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW) "
                               "VALUES (1101, 'الصندوق', 0), (1102, 'البنك', 0)"));
    addDocument(1, "2026-02-14");
    dm->facmast.open();
    dm->fbills.open();
    QWidget window;
    auto *edit = new QLineEdit(&window);
    edit->setObjectName(s("Edit3"));

    // No search registered yet: nothing happens.
    Core::PickAccountIntoEdit(window, s("edit3"));
    EXPECT_TRUE(edit->text().isEmpty());

    bool pick = false;
    // The search moves to account 1102 even when nothing is picked. So the first round shows that
    // the flag decides, not the current row of facmast. As pick is captured by reference, changing
    // it later is enough to turn the same search into a successful one.
    Core::SearchWindows::setAccountSearch([this, &pick] {
        dm->facmast.locate(s("MS_NUM"), 1102);
        dm->SearchPicked = pick;
    });
    Core::PickAccountIntoEdit(window, s("edit3"));
    Core::PickAccountIntoBill(s("Bl_AcNext"));
    EXPECT_TRUE(edit->text().isEmpty());
    // A cancelled search must not even put the bill into edit state, or the user would later be
    // asked about a change never made.
    EXPECT_EQ(dm->fbills.state(), DatasetState::Browse);

    pick = true;
    Core::PickAccountIntoEdit(window, s("edit3"));
    EXPECT_EQ(edit->text(), s("1102"));
    Core::PickAccountIntoBill(s("Bl_AcNext"));
    EXPECT_EQ(dm->fbills.state(), DatasetState::Edit);
    EXPECT_EQ(dm->fbills.field(s("Bl_AcNext")).asLongLong(), 1102);
    // The picker writes into the field but does not post, so the edit is dropped here.
    dm->fbills.cancel();
}

TEST_F(FormHelpersTest, AccountNamesShowInTheirLabel)
{
    dm->connection().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW) "
                               "VALUES (1101, 'الصندوق', 0), (1102, NULL, 0)"));
    QWidget window;
    auto *label = new QLabel(&window);
    label->setObjectName(s("AcName"));
    const struct { const char *typed; const char *shown; } cases[] = {
        {"1101", "الصندوق"},
        {" 1101 ", "الصندوق"},
        {"1102", ""},                                   // an account without a name
        {"9999", "خطأ : رقم الحساب غير مسجل"},
        {"11x", "خطأ : رقم الحساب غير مسجل"},
        {"", ""},                                       // clears what was shown
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Old text is put in first, so that a label that was cleared can be told from one that was
        // not touched.
        label->setText(s("قديم"));
        Core::ShowAccountName(window, s("acname"), s(c.typed));
        EXPECT_EQ(label->text(), s(c.shown));
    }
    // A window without that label is left alone.
    EXPECT_NO_THROW(Core::ShowAccountName(window, s("Label9"), s("1101")));
    // An unknown account is reported in the label only, without a message box.
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(FormHelpersTest, AFixedAccountIsStoredOnlyForAKnownAccountAndRole)
{
    dm->connection().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW) "
                               "VALUES (1101, 'الصندوق', 0), (1205, 'شيكات واردة', 0)"));
    // Gives an invalid QVariant when the role has no row, which is how role 999 compares equal
    // before and after.
    auto fixed = [this](int role) {
        return dm->connection().scalar(s("SELECT acno FROM Accnts WHERE no = :r"),
                                       {{s("r"), role}});
    };
    const QVariant cashBefore = fixed(1);
    const struct { const char *typed; int role; bool stored; } cases[] = {
        {"1101", 1, true},
        {"1205", 10, true},
        {"", 1, false},          // empty: nothing changes
        {"9999", 1, false},      // no such account
        {"1205", 999, false},    // no such role
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.role));
        const QVariant before = fixed(c.role);
        EXPECT_EQ(Core::SetFixedAccount(s(c.typed), c.role), c.stored);
        if (c.stored)
            EXPECT_EQ(fixed(c.role).toDouble(), s(c.typed).toDouble());
        else
            EXPECT_EQ(fixed(c.role), before);
    }
    // Checks the starting data: had role 1 already held 1101, the first row would pass without
    // anything being stored.
    EXPECT_NE(cashBefore.toDouble(), 1101.0);
    EXPECT_EQ(dm->Accnts.state(), DatasetState::Browse);
    // A refused role must not leave a new row behind, not even one with an empty account.
    EXPECT_FALSE(dm->connection().scalar(s("SELECT 1 FROM Accnts WHERE no = 999")).isValid());
}
