/*
 * Exercises a document that sets one common account against several lines and becomes one balanced
 * journal entry per line. A header row in fbills gets its number and common account first, then
 * rows are posted into BlAcNext, and save() turns them into AcDaly entries with their AcTran rows,
 * which the tests read back by SQL and through the balance helpers. The datasets and the two flags
 * NewRecordMode and BlAcNextEditing live in the shared data module, so each step sets the flag it
 * depends on before touching a dataset.
 */
#include "journalfixture.h"

#include "platform/clock.h"

#include "accounting/multipleentry.h"
#include "accounting/multipleentrylines.h"

#include <vector>

using Accounting::MultipleEntry;

namespace {

struct EntryLine
{
    double account;
    int currency;
    // A test line fills one side and leaves the other an empty QVariant, not a zero.
    QVariant debit;
    QVariant credit;
    const char *note;
};

} // namespace

class MultipleEntryTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        entry = std::make_unique<MultipleEntry>(*dm);
        // A fatal failure here ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(entry->open());
        dm->AcDaly.open();
        dm->BlAcNext.open();
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, so entry may still be null.
        if (entry)
            entry->close();
        JournalTest::TearDown();
    }

    // A new document on `common`, as the window makes it: New, the number posted, the account.
    void startDocument(double common)
    {
        dm->NewRecordMode = true;
        dm->fbills.append();
        entry->fillNewDocument();
        dm->fbills.post();
        dm->fbills.edit();
        dm->fbills.field(s("Bl_acno")).setValue(common);
        ASSERT_EQ(entry->takeCommonAccount(), MultipleEntry::AccountCheck::Taken);
    }

    // A line typed into the grid: the rate first, so that the line rules convert the amounts.
    void addLine(const EntryLine &line)
    {
        Platform::Dataset &lines = dm->BlAcNext;
        dm->BlAcNextEditing = true;
        lines.append();
        lines.field(s("Be_Next")).setValue(line.account);
        lines.field(s("Be_Cur")).setValue(line.currency);
        lines.field(s("Be_date")).setValue(Platform::Clock::today());
        // Currency 1 is the local one and gets no rate. Any other gets 1.5, so 300 typed for
        // account 3101 stands for 200 in its own currency.
        if (line.currency > 1)
            lines.field(s("Be_CurPrice")).setValue(1.5);
        lines.field(s("Be_Amnt1")).setValue(line.debit);
        lines.field(s("Be_Amnt2")).setValue(line.credit);
        lines.field(s("Be_note")).setValue(s(line.note));
        lines.post();
    }

    // The common account's line of the entry of `account`'s line: currency and foreign amount.
    std::pair<int, double> commonLine(double account)
    {
        // AcTran is joined to itself over the entry's serial: l finds the entry by the line's
        // account, c picks the row of 1201 in that same entry.
        Platform::Statement line(db(), s("SELECT c.Tr_Cur, c.Tr_Amnt2 FROM AcTran c "
                                         "JOIN AcTran l ON l.Tr_DlSerNo = c.Tr_DlSerNo "
                                         "WHERE l.Tr_Num = :a AND c.Tr_Num = 1201"));
        line.bind({{s("a"), account}});
        // Without such a row the result is {0, 0.0}, which equals none of the expected pairs.
        return line.next() ? std::pair{line.value(0).toInt(), line.value(1).toDouble()}
                           : std::pair{0, 0.0};
    }

    std::unique_ptr<MultipleEntry> entry;
};

TEST_F(MultipleEntryTest, ThreeLinesMakeThreeBalancedEntriesAgainstTheCommonAccount)
{
    // A dollar bank account against a local customer, a dollar supplier and local sales.
    startDocument(1201);
    addLine({2101, 1, 150, {}, "تحصيل من زبون"});
    addLine({3101, 2, {}, 300, "دفعة لمورد"});
    addLine({4101, 1, {}, 30, "مبيعات نقدية"});
    // The return value is the number of lines. The totals beside it are in local money: 150 debit,
    // and 300 + 30 = 330 credit.
    EXPECT_EQ(entry->sumLines(), 3);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 150);
    EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay2")).asFloat(), 330);
    // Kept from before save() to show at the end that the counter stands at this very number.
    const double number = dm->fbills.field(s("Bl_num")).asFloat();

    entry->save();   // the document was held until now: its serial is given here
    const qint64 document = dm->fbills.field(s("Bl_SerNo")).asLongLong();

    EXPECT_EQ(value("SELECT count(*) FROM AcDaly WHERE Dl_BlSerNo = :d AND Dl_BType = 249",
                    {{s("d"), document}}).toInt(), 3);
    // An entry counts when its type 1 amounts less its other amounts give zero and it has exactly
    // two rows, so a missing or extra row fails as surely as a wrong amount.
    EXPECT_EQ(value("SELECT count(*) FROM (SELECT Tr_DlSerNo FROM AcTran GROUP BY Tr_DlSerNo "
                    "HAVING total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 ELSE -Tr_Amnt1 END) = 0 "
                    "AND count(*) = 2)").toInt(), 3);
    EXPECT_EQ(value("SELECT Dl_note1 FROM AcDaly WHERE Dl_SerNo = (SELECT Be_DlSerNo FROM "
                    "FbExAcNext WHERE Be_Next = 3101)").toString(), s("دفعة لمورد"));
    // The bank's line is in dollars: converted, or the supplier's own dollar amount.
    EXPECT_EQ(commonLine(2101), std::pair(2, 100.0));
    EXPECT_EQ(commonLine(3101), std::pair(2, 200.0));
    EXPECT_EQ(commonLine(4101), std::pair(2, 20.0));
    // The common account takes the opposite side of each line: -150 + 300 + 30 = 180 in local
    // money, and -100 + 200 + 20 = 120 in dollars.
    EXPECT_DOUBLE_EQ(balance(1201), 180);
    EXPECT_DOUBLE_EQ(foreignBalance(1201), 120);
    EXPECT_DOUBLE_EQ(balance(2101), 150);
    EXPECT_DOUBLE_EQ(balance(3101), -300);
    EXPECT_DOUBLE_EQ(foreignBalance(3101), -200);
    EXPECT_DOUBLE_EQ(balance(4101), -30);
    EXPECT_DOUBLE_EQ(value("SELECT LNo FROM Counters WHERE Counter_No = 249").toDouble(), number);

    // Saving again after a change keeps each line's entry and replaces its lines.
    dm->NewRecordMode = false;
    // Read before the second save, so that an entry deleted and made anew would show up as a
    // changed serial.
    const qint64 customerEntry =
        value("SELECT Be_DlSerNo FROM FbExAcNext WHERE Be_Next = 2101").toLongLong();
    ASSERT_TRUE(dm->BlAcNext.locate(s("Be_Next"), 2101));
    dm->BlAcNext.edit();
    dm->BlAcNext.field(s("Be_Amnt1")).setValue(120);
    dm->BlAcNext.post();
    entry->save();
    EXPECT_EQ(count("AcDaly"), 3);
    EXPECT_EQ(count("AcTran"), 6);
    EXPECT_EQ(value("SELECT Be_DlSerNo FROM FbExAcNext WHERE Be_Next = 2101").toLongLong(),
              customerEntry);
    EXPECT_DOUBLE_EQ(balance(2101), 120);
    // With 120 in place of 150 the sums become -120 + 300 + 30 = 210 and, at 1.5, -80 + 200 + 20 =
    // 140.
    EXPECT_DOUBLE_EQ(balance(1201), 210);
    EXPECT_DOUBLE_EQ(foreignBalance(1201), 140);

    // Deleting a line leaves its entry cancelled and its accounts without it.
    ASSERT_TRUE(dm->BlAcNext.locate(s("Be_Next"), 4101));
    entry->deleteLine();
    EXPECT_EQ(value("SELECT count(*) FROM FbExAcNext").toInt(), 2);
    // The line of 4101 was added last, so its entry has the highest serial. The entry's row stays
    // in AcDaly with Deleted set, while the line itself is gone.
    EXPECT_TRUE(value("SELECT Deleted FROM AcDaly WHERE Dl_SerNo = (SELECT max(Dl_SerNo) FROM "
                      "AcDaly)").toBool());
    EXPECT_DOUBLE_EQ(balance(4101), 0);
    EXPECT_DOUBLE_EQ(balance(1201), 180);
}

TEST_F(MultipleEntryTest, TheCommonAccountMustExistAndNotRepeatTheNumber)
{
    startDocument(1201);
    const double number = dm->fbills.field(s("Bl_num")).asFloat();
    entry->save();

    // A second new document with the same number and account.
    dm->NewRecordMode = true;
    dm->fbills.append();
    entry->fillNewDocument();
    dm->fbills.field(s("Bl_num")).setValue(number);
    dm->fbills.post();
    // The cases run in turn on the same header row. The accepted account comes last, so the name
    // checked after the loop is the one of 1101.
    const struct
    {
        QVariant account;
        MultipleEntry::AccountCheck expected;
    } cases[] = {
        {QVariant(), MultipleEntry::AccountCheck::Empty},
        {1201, MultipleEntry::AccountCheck::Duplicate},
        {1101, MultipleEntry::AccountCheck::Taken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account.toString().toStdString());
        dm->fbills.edit();
        dm->fbills.field(s("Bl_acno")).setValue(c.account);
        EXPECT_EQ(entry->takeCommonAccount(), c.expected);
    }
    EXPECT_EQ(dm->fbills.field(s("Bl_name")).asString(), s("الصندوق"));
}

TEST_F(MultipleEntryTest, ALineTakesItsDateAndRateAndMayNotUseTheCommonAccount)
{
    startDocument(1201);
    // The rules work on the current row of BlAcNext, and leave() is called by hand where the grid
    // would call it on leaving a cell.
    Accounting::MultipleEntryLines rules(*dm);
    Platform::Dataset &line = dm->BlAcNext;
    dm->BlAcNextEditing = true;
    line.append();
    line.field(s("Be_Next")).setValue(1201);

    Accounting::LineExit exit = rules.leave(s("Be_Next"));
    EXPECT_FALSE(exit.allowed);
    EXPECT_EQ(exit.message, s("رقم الحساب = رقم حساب الطرف الآخر للقيد"));
    // A refused account is also cleared from the row, so it cannot be posted by mistake.
    EXPECT_TRUE(line.field(s("Be_Next")).isNull());

    line.field(s("Be_Next")).setValue(3101);
    // Leaving an accepted account fills the row from it: 3101 brings currency 2, today's date and
    // the rate 1.5, which stays open to change.
    exit = rules.leave(s("Be_Next"));
    EXPECT_TRUE(exit.allowed);
    EXPECT_EQ(line.field(s("Be_Cur")).asInt(), 2);
    EXPECT_EQ(line.field(s("Be_date")).asDate(), Platform::Clock::today());
    EXPECT_DOUBLE_EQ(line.field(s("Be_CurPrice")).asFloat(), 1.5);
    EXPECT_FALSE(rules.isReadOnly(s("Be_CurPrice")));

    line.field(s("Be_Amnt1")).setValue(150);   // the data module's rule converts it
    exit = rules.leave(s("Be_Amnt1"));
    EXPECT_TRUE(exit.allowed);
    EXPECT_DOUBLE_EQ(line.field(s("Be_Amnt11")).asFloat(), 100);
    // An amount on the debit side, here 150 / 1.5 = 100 dollars, locks both credit fields, while
    // the debit's foreign amount can still be edited.
    EXPECT_TRUE(rules.isReadOnly(s("Be_Amnt2")));
    EXPECT_TRUE(rules.isReadOnly(s("Be_Amnt22")));
    EXPECT_FALSE(rules.isReadOnly(s("Be_Amnt11")));
}
