/*
 * Builds entries in a TAcntKaed and writes them for the current record of `dm->fbills`, then
 * checks the AcDaly header, the AcTran lines, the bill's link to its entry and the account
 * balances. A posting clears the entry, opens a transaction, writes the header, finds a line and
 * adds an amount for each side, writes the lines and commits. An exception before the commit
 * undoes it all, in the datasets as well as the tables. The later tests cover the largest amount
 * accepted and the AcBalanced list, which says whose balance is in step with its lines.
 */
#include "businessfixture.h"

#include "core/journalwriter.h"
#include "core/rateprompt.h"
#include "core/storableamount.h"

#include <limits>
#include <vector>

using namespace Core;

namespace {

// Side 1 raises the account's MS_LBAL and side 2 lowers it, so an entry balances when both sides
// add up alike, as 116 against 100 + 16.
struct Line
{
    double account;
    int side;
    double amount;
};

} // namespace

class JournalWriterTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        // The prompt is a member of this fixture, so the one it replaces is kept for TearDown to
        // put back before `prompt` is destroyed.
        previousPrompt = setRatePrompt(&prompt);
        // An opening balance of 50 on an account that no posting here touches: it must still read
        // 50 when the others are re-balanced.
        addAccount(1101, "الصندوق", 1, 50);
        addAccount(2101, "زبون");
        addAccount(4101, "المبيعات");
        addAccount(2201, "ضريبة القيمة المضافة");
    }

    void TearDown() override
    {
        setRatePrompt(previousPrompt);
        BusinessTest::TearDown();
    }

    // Posts the current document's entry as a posting routine does: one transaction.
    void post(const std::vector<Line> &lines)
    {
        TAcntKaed kaed;
        ClearKaed(kaed, true);
        // What is written from here on stands or falls with the commit: if an amount or a line is
        // refused, `tx` leaves scope uncommitted and the header goes too.
        DatasetTransaction tx = journalTransaction();
        WriteKaedHeader(kaed);
        for (const Line &line : lines) {
            // False lets a line already on the account be reused, so two amounts for one account
            // net into one line.
            const int index = FindKaedLine(line.account, line.side, false, kaed);
            AddKaedAmount(line.side, index, kaed, line.amount, line.amount, line.account);
        }
        WriteKaedLines(kaed);
        tx.commit();
    }

    void expectBalances(const std::vector<std::pair<double, double>> &balances)
    {
        for (const auto &[account, balance] : balances) {
            SCOPED_TRACE(account);
            EXPECT_DOUBLE_EQ(accountColumn(account, "MS_LBAL"), balance);
        }
    }

    ScriptedRates prompt;
    RatePrompt *previousPrompt = nullptr;
};

TEST_F(JournalWriterTest, AnEntryIsWrittenRepostedAndDeletedWithEveryBalanceRight)
{
    addDocument(1, 1, QDate(2026, 2, 3), 2101);
    post({{2101, 1, 116}, {4101, 2, 100}, {2201, 2, 16}});
    const qint64 serial = value("SELECT Dl_SerNo FROM AcDaly").toLongLong();
    EXPECT_EQ(dm->fbills.field(s("Bl_rcrd")).asLongLong(), serial);
    EXPECT_EQ(value("SELECT Dl_rcrd FROM AcDaly").toInt(), 1);
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly").toString(), s("فاتورة مبيعات"));
    EXPECT_EQ(value("SELECT Dl_Date FROM AcDaly").toString(), s("2026-02-03"));
    EXPECT_EQ(dm->OpenKaedSerNo, serial);
    expectBalances({{2101, 116}, {4101, -100}, {2201, -16}, {1101, 50}});
    EXPECT_DOUBLE_EQ(accountColumn(4101, "MS_CRBAL"), 100);

    // Re-posting keeps the header and its number and replaces the lines: the VAT account that
    // is no longer in the entry goes back to zero.
    post({{2101, 1, 58}, {4101, 2, 58}});
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_EQ(value("SELECT Dl_SerNo FROM AcDaly").toLongLong(), serial);
    EXPECT_EQ(value("SELECT Dl_rcrd FROM AcDaly").toInt(), 1);
    EXPECT_EQ(count("AcTran"), 2);
    expectBalances({{2101, 58}, {4101, -58}, {2201, 0}});

    DeleteKaed(serial);
    EXPECT_EQ(count("AcDaly"), 0);
    EXPECT_EQ(count("AcTran"), 0);
    expectBalances({{2101, 0}, {4101, 0}, {2201, 0}, {1101, 50}});
    EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << m_messages.shownTexts().join(s(" | ")).toStdString();
}

TEST_F(JournalWriterTest, AFailureInTheMiddleLeavesTheBooksAsTheyWere)
{
    addDocument(1, 1, QDate(2026, 2, 3), 2101);
    post({{2101, 1, 116}, {4101, 2, 116}});
    const qint64 serial = value("SELECT Dl_SerNo FROM AcDaly").toLongLong();

    // Re-posting fails while the old lines' accounts are being re-balanced: 4101, not known to
    // be in step with its lines, is re-balanced through the chart, whose post refuses it.
    db().execute(s("DELETE FROM AcBalanced WHERE Account = 4101"));
    // The handler is copied so that the replacement can pass the other accounts on to it. The
    // replacement holds this copy by reference, so the original must be put back before the test
    // ends.
    const auto rules = dm->facmast.beforePost;
    dm->facmast.beforePost = [&rules](Platform::Dataset &d) {
        if (d.field(QStringLiteral("MS_NUM")).asFloat() == 4101)
            throw Platform::RuleError(QStringLiteral("refused"));
        rules(d);
    };
    // The new entry has no 4101, so that account is re-balanced purely because the old lines named
    // it.
    EXPECT_THROW(post({{2101, 1, 50}, {2201, 2, 50}}), Platform::RuleError);
    dm->facmast.beforePost = rules;

    EXPECT_EQ(count("AcDaly"), 1);
    // Both sides added without sign: 116 + 116 = 232. The refused entry's lines would give 100.
    EXPECT_EQ(value("SELECT total(Tr_Amnt1) FROM AcTran WHERE Tr_DlSerNo = :s", {{s("s"), serial}})
                  .toDouble(), 232);
    expectBalances({{2101, 116}, {4101, -116}, {2201, 0}});
    // The datasets show what the tables hold.
    ASSERT_TRUE(dm->facmast.locate(s("MS_NUM"), 2101.0));
    EXPECT_DOUBLE_EQ(dm->facmast.field(s("MS_DBBAL")).asFloat(), 116);
    EXPECT_EQ(dm->fbills.field(s("Bl_rcrd")).asLongLong(), serial);

    // A posting refused while its lines are built writes nothing either, not even a header.
    addDocument(1, 2, QDate(2026, 2, 4), 2101);
    TAcntKaed kaed;
    ClearKaed(kaed, true);
    {
        // This block ends without a commit, so the header written in it must vanish and the bill's
        // Bl_rcrd be null again.
        DatasetTransaction tx = journalTransaction();
        WriteKaedHeader(kaed);
        // True asks for a fresh line even though the account already has one, which fills all 100
        // places from a single account.
        for (int i = 0; i < TAcntKaed::MaxLines; ++i)
            AddKaedAmount(1, FindKaedLine(2101, 1, true, kaed), kaed, 1, 1, 2101);
        try {
            // The search for a place refuses, before an amount is added for a line that does not
            // exist.
            FindKaedLine(4101, 2, true, kaed);
            ADD_FAILURE() << "a 101st line was accepted";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s("خطأ محاسبي : لا يتسع القيد لأكثر من 100 طرف"));
        }
    }
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_TRUE(dm->fbills.field(s("Bl_rcrd")).isNull());
}

TEST_F(JournalWriterTest, AccountCurrencyAmountsFollowTheAccountsCurrency)
{
    addCurrency(2, "دولار");
    addCurrency(3, "يورو");
    addCurrency(4, "دينار");
    addCurrency(5, "جنيه");
    addAccount(200, "حساب بالدولار", 2);
    addAccount(300, "حساب باليورو", 3);
    addAccount(400, "حساب بالدينار", 4);
    addAccount(500, "حساب بالجنيه", 5);
    const QDate date(2026, 5, 5);
    addRate(4, date, 0.7);
    addRate(4, date.addDays(-1), 9);   // another day's rate is never used
    addDocument(1, 1, date, 300, 2);
    Platform::Dataset &bill = dm->fbills;
    bill.edit();
    // The column's name has two U+0650 marks between Bl_ and AcCur; they hardly show in print but
    // must be there for the name to match.
    bill.field(QStringLiteral("Bl_") + QChar(0x0650) + QChar(0x0650) + s("AcCur")).setValue(3);
    bill.field(s("Bl_AcCurPr")).setValue(3);
    bill.post();

    // The last two are worked from the local amount: 100 / 3 = 33.33 and 100 / 0.7 = 142.86,
    // rounded to two decimals. In the document's own currency the typed 10.333 keeps its third
    // decimal and the local 14.2 plays no part.
    const struct { double account; double documentAmount; double local; double expected; int currency; }
        cases[] = {
            {2101, 10, 14.2, 0, 1},               // local account: no account-currency amount
            {200, 10.333, 14.2, 10.333, 2},       // the document's currency: as typed
            {300, 10, 100, 33.33, 3},             // the main account's currency: / Bl_AcCurPr
            {400, 10, 100, 142.86, 4},            // another currency: / the day's rate
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        TAcntKaed kaed;
        AddKaedAmount(1, 0, kaed, c.documentAmount, c.local, c.account);
        EXPECT_DOUBLE_EQ(kaed.KdAmnt1[0], c.local);
        EXPECT_DOUBLE_EQ(kaed.KdAmnt2[0], c.expected);
        EXPECT_EQ(kaed.KdLnCur[0], c.currency);
        EXPECT_EQ(kaed.KdSide[0], 1);
    }

    // No rate for the day: the prompt is asked; no answer refuses the posting, never divides.
    TAcntKaed kaed;
    try {
        AddKaedAmount(2, 0, kaed, 10, 100, 500);
        ADD_FAILURE() << "a missing rate was accepted";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), s("يجب أدخال سعر العملة") + QLatin1Char('\n') + s("جنيه"));
    }
    // The refusal leaves the line half filled: its account is set, its amount is not. The retry
    // below uses the same index and completes it.
    EXPECT_EQ(kaed.KdAcNum[0], 500);
    EXPECT_EQ(kaed.KdAmnt1[0], 0);
    prompt.answer = 2.5;
    AddKaedAmount(2, 0, kaed, 10, 100, 500);
    // 100 / 2.5 = 40. The answer is also saved in CurPrice, not just used for this line.
    EXPECT_DOUBLE_EQ(kaed.KdAmnt2[0], 40);
    EXPECT_EQ(value("SELECT Cur_Price FROM CurPrice WHERE Cur_Code = 5").toDouble(), 2.5);
    // One question for the refused try and one for the answered one; the accounts in the table
    // above found their rates without asking.
    EXPECT_EQ(prompt.asked, 2);

    bill.edit();
    bill.field(s("Bl_AcCurPr")).setValue(0);
    bill.post();
    // A zero Bl_AcCurPr is refused for the main account's currency, even though the prompt still
    // holds the answer 2.5.
    EXPECT_THROW(AddKaedAmount(1, 1, kaed, 10, 100, 300), Platform::RuleError);
}

TEST_F(JournalWriterTest, AReusedLineNetsItsSides)
{
    // Opposite sides subtract and the larger gives the line its side: 30 on side 1 against 100 on
    // side 2 leaves 70 on side 2. Equal sides add, 50 + 25 = 75. When the two cancel out, the line
    // stays with 0 on the side it had.
    const struct { int firstSide; double first; int secondSide; double second; int side; double net; }
        cases[] = {
            {1, 100, 2, 30, 1, 70},
            {1, 30, 2, 100, 2, 70},
            {2, 50, 2, 25, 2, 75},
            {2, 40, 1, 40, 2, 0},
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        TAcntKaed kaed;
        AddKaedLineAmounts(kaed, FindKaedLine(2101, c.firstSide, false, kaed), c.firstSide, c.first,
                           c.first / 2);
        kaed.KdAcNum[0] = 2101;
        EXPECT_EQ(FindKaedLine(2101, c.secondSide, false, kaed), 0);
        AddKaedLineAmounts(kaed, 0, c.secondSide, c.second, c.second / 2);
        EXPECT_EQ(kaed.KdSide[0], c.side);
        EXPECT_DOUBLE_EQ(kaed.KdAmnt1[0], c.net);
        EXPECT_DOUBLE_EQ(kaed.KdAmnt2[0], c.net / 2);
        EXPECT_EQ(FindKaedLine(2101, c.secondSide, true, kaed), 1);
        EXPECT_EQ(KaedLineIdx, 1);
    }
}

TEST_F(JournalWriterTest, TheHeaderAndLinesTakeTheDocumentsValues)
{
    addDocument(1, 7, QDate(2026, 2, 3), 2101);
    Platform::Dataset &bill = dm->fbills;
    // A note of 80 characters is cut to 50, a note of spaces counts as none and gives way to the
    // standard text, and with the flag off even a real note is passed over.
    const struct { bool notesToEntry; QString notes; QString text; } cases[] = {
        {true, QString(80, QLatin1Char('n')), QString(50, QLatin1Char('n'))},
        {true, s("   "), s("فاتورة مبيعات")},
        {false, s("ملاحظة"), s("فاتورة مبيعات")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notes.toStdString());
        dm->Notes2AcKaed = c.notesToEntry;
        bill.edit();
        bill.field(s("Bl_note")).setValue(c.notes);
        bill.post();
        TAcntKaed kaed;
        ClearKaed(kaed, true);
        kaed.KdNote2 = 112;
        WriteKaedHeader(kaed);
        kaed.KdAcNum[0] = 2101;
        kaed.KdSide[0] = 1;
        kaed.KdAmnt1[0] = 10.125;
        kaed.KdLnNote[0] = QString(60, QLatin1Char('x'));
        kaed.KdAcNum[1] = 4101;
        kaed.KdSide[1] = 2;
        kaed.KdAmnt2[1] = 3;   // an account-currency amount alone is written too
        kaed.KdAcNum[2] = 2201;
        kaed.KdSide[2] = 2;    // no amount: not written, but re-balanced
        WriteKaedLines(kaed);
        EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly").toString(), c.text);
        EXPECT_EQ(value("SELECT Dl_note2 FROM AcDaly").toInt(), 112);
        EXPECT_EQ(kaed.KdBlSerNo, bill.field(s("Bl_SerNo")).asLongLong());
    }
    // Three rounds on one bill leave one header and two lines, because each round replaces the
    // lines of the one before.
    EXPECT_EQ(count("AcDaly"), 1);
    EXPECT_EQ(count("AcTran"), 2);
    EXPECT_DOUBLE_EQ(value("SELECT Tr_Amnt1 FROM AcTran WHERE Tr_Num = 2101").toDouble(), 10.12);
    EXPECT_EQ(value("SELECT Tr_Note FROM AcTran WHERE Tr_Num = 2101").toString().size(), 50);
    EXPECT_DOUBLE_EQ(value("SELECT Tr_Amnt1 FROM AcTran WHERE Tr_Num = 4101").toDouble(), 0);
}

TEST_F(JournalWriterTest, ADocumentWithSeveralEntriesKeepsTheFirst)
{
    const qint64 document = addDocument(1, 1, QDate(2026, 2, 3), 2101);
    // Entries 10, 11 and 12 belong to one document, each with a line of 5 on account 2101.
    // last_insert_rowid() ties the line to its header, so nothing may be inserted between the two
    // statements.
    for (int i = 0; i < 3; ++i) {
        db().execute(s("INSERT INTO AcDaly (Dl_BlSerNo, Dl_Date, Dl_rcrd) VALUES (:d, '2026-02-03', :r)"),
                     {{s("d"), document}, {s("r"), 10 + i}});
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) "
                       "VALUES (last_insert_rowid(), 2101, 1, 5)"));
    }
    const qint64 first = value("SELECT min(Dl_SerNo) FROM AcDaly").toLongLong();
    post({{2101, 1, 20}, {4101, 2, 20}});
    EXPECT_EQ(dm->fbills.field(s("Bl_rcrd")).asLongLong(), first);
    EXPECT_EQ(value("SELECT Dl_rcrd FROM AcDaly WHERE Dl_SerNo = :s", {{s("s"), first}}).toInt(), 10);
    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Deleted = 1").toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM AcTran WHERE Tr_Deleted = 1").toInt(), 2);   // kept
    // 20 and not 30: the first entry's 5 was replaced, and the two lines of 5 marked deleted do
    // not count.
    expectBalances({{2101, 20}, {4101, -20}});
}

// The bound of what the books hold to the last unit: 15 significant digits of the file's
// numbers.
TEST(StorableAmountTest, TheBooksHoldFifteenSignificantDigits)
{
    // The decimals take their share of the 15 digits: 3 leave 12 before the point, 2 leave 13, and
    // 0 leaves all 15.
    EXPECT_DOUBLE_EQ(LargestStorableAmount(3), 999999999999.999);
    EXPECT_DOUBLE_EQ(LargestStorableAmount(2), 9999999999999.99);
    EXPECT_DOUBLE_EQ(LargestStorableAmount(0), 999999999999999.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double amount;
        int decimals;
        bool storable;
    } cases[] = {
        {999999999999.999, 3, true},   {-999999999999.999, 3, true},
        {1000000000000.0, 3, false},   {999999999999.9996, 3, false},   // 1e12 once rounded
        {9999999999999.99, 2, true},   {10000000000000.0, 2, false},
        {0.0000001, 3, true},          {0, 3, true},
        {inf, 3, false},               {-inf, 2, false},
        {nan, 3, false},               {1e300, 3, false},
        {1e308, 2, false},             {99999999999999999999.0, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " at " << c.decimals);
        EXPECT_EQ(IsStorableAmount(c.amount, c.decimals), c.storable);
    }
}

// An amount the books cannot hold refuses the whole entry with a message, whichever posting
// builds it, and leaves the books as they were; the largest amount they hold is written to its
// last unit.
TEST_F(JournalWriterTest, AnAmountTheBooksCannotHoldRefusesTheEntry)
{
    // Three local decimals set the limit named in the message, so this must be in place before the
    // first post.
    dm->LocalDecimals = 3;
    addDocument(1, 1, QDate(2026, 2, 3), 2101);
    const QString notANumber = s("لا يمكن حفظ المبلغ: القيمة ليست رقماً");
    const QString beyond = s("لا يمكن حفظ المبلغ: أكبر مبلغ تحفظه الدفاتر 999,999,999,999.999");
    const struct
    {
        const char *name;
        double amount;
        const QString &message;
    } refused[] = {
        {"inf", std::numeric_limits<double>::infinity(), notANumber},
        {"nan", std::numeric_limits<double>::quiet_NaN(), notANumber},
        {"1e300", 1e300, beyond},
        {"1e308", 1e308, beyond},
        {"99999999999999999999", 99999999999999999999.0, beyond},
        {"1,000,000,000,000", 1e12, beyond},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        try {
            post({{2101, 1, c.amount}, {4101, 2, c.amount}});
            ADD_FAILURE() << "saved";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), c.message);
        }
        // post() writes the header before it adds an amount, so a count of zero shows that the
        // header was rolled back.
        EXPECT_EQ(count("AcDaly"), 0);
        EXPECT_EQ(count("AcTran"), 0);
        expectBalances({{2101, 0}, {4101, 0}, {1101, 50}});
    }
    post({{2101, 1, 999999999999.999}, {4101, 2, 999999999999.999}});
    EXPECT_DOUBLE_EQ(value("SELECT Tr_Amnt1 FROM AcTran WHERE Tr_Num = 2101").toDouble(),
                     999999999999.999);
    expectBalances({{2101, 999999999999.999}, {4101, -999999999999.999}});
}

// A company file made by an earlier version of the program, opened by this one: the list of
// accounts in step with their lines is trusted only with every trigger that keeps it.
namespace {

enum class OlderFile {
    BeforeTheList,            // made before the list: neither its table nor its triggers
    ListWithoutTriggers,      // given the table alone by an earlier opening, the list filled
    TriggersLostAfterOpening  // whole when opened, its triggers dropped by another program
};

} // namespace

// Runs on a company file whose AcBalanced table or triggers are incomplete. Two of the states are
// made before the program opens the file, the third by the test itself afterwards.
class OlderFileTest : public JournalWriterTest, public ::testing::WithParamInterface<OlderFile>
{
protected:
    void prepareCompanyFile(const QString &path) override
    {
        if (GetParam() == OlderFile::TriggersLostAfterOpening)
            return;
        Platform::Connection file(s("older file"));
        file.open(path);
        // The names are gathered first and dropped afterwards, as dropping a trigger changes the
        // sqlite_master table being read.
        Platform::Statement triggers(file, s("SELECT name FROM sqlite_master WHERE type = "
                                             "'trigger' AND name LIKE 'AcBalanced%'"));
        QStringList names;
        while (triggers.next())
            names.append(triggers.value(0).toString());
        // Adding or removing an AcBalanced trigger changes this 8 and the two in the test below.
        ASSERT_EQ(names.size(), 8);
        for (const QString &name : std::as_const(names))
            file.execute(s("DROP TRIGGER ") + name);
        // With the table kept, it lists two accounts that no trigger has been watching; the
        // opening has to empty the list and not carry them over.
        if (GetParam() == OlderFile::BeforeTheList)
            file.execute(s("DROP TABLE AcBalanced"));
        else
            file.execute(s("INSERT INTO AcBalanced (Account) VALUES (2101), (4101)"));
    }

    int triggerCount()
    {
        return value("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                     "AND name LIKE 'AcBalanced%'").toInt();
    }

    // The balance worked out afresh from the lines not marked deleted, side 1 adding and the other
    // side subtracting, to hold against the stored one.
    double linesOf(double account)
    {
        return value("SELECT total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 ELSE -Tr_Amnt1 END) "
                     "FROM AcTran WHERE Tr_Num = :a AND Tr_Deleted = 0", {{s("a"), account}})
            .toDouble();
    }
};

TEST_P(OlderFileTest, ALineChangedOutsideThePostingsLeavesTheAccountOutOfTheList)
{
    if (GetParam() == OlderFile::TriggersLostAfterOpening) {
        ASSERT_EQ(triggerCount(), 8);
        db().executeScript(s("DROP TRIGGER AcBalanced_LineChanged; "
                             "DROP TRIGGER AcBalanced_AccountChanged;"));
    } else {
        // The opening made the file whole, and lists no account it listed before.
        EXPECT_EQ(triggerCount(), 8);
        EXPECT_EQ(count("AcBalanced"), 0);
    }
    addDocument(1, 1, QDate(2026, 2, 3), 2101);
    post({{2101, 1, 100}, {4101, 2, 100}});
    expectBalances({{2101, 100}, {4101, -100}});

    // A line changed by a statement of its own, then a posting on the same account.
    db().execute(s("UPDATE AcTran SET Tr_Amnt1 = Tr_Amnt1 + 1 WHERE Tr_Num = 2101"));
    addDocument(1, 2, QDate(2026, 2, 4), 2101);
    post({{2101, 1, 50}, {4101, 2, 50}});

    // 100 + 1 + 50 = 151. Adding the new 50 to the stored balance of 100 would give 150 and miss
    // the statement's 1, so the account has to be summed from its lines again. The statement did
    // not touch 4101, which ends at -150.
    EXPECT_DOUBLE_EQ(linesOf(2101), 151);
    EXPECT_DOUBLE_EQ(accountColumn(2101, "MS_DBBAL"), linesOf(2101));
    expectBalances({{2101, 151}, {4101, -150}});
}

INSTANTIATE_TEST_SUITE_P(Files, OlderFileTest,
                         ::testing::Values(OlderFile::BeforeTheList, OlderFile::ListWithoutTriggers,
                                           OlderFile::TriggersLostAfterOpening));
