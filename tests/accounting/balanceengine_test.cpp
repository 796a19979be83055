/*
 * Checks the figures that TDmAc works out from the Facmast chart and the AcDaly and AcTran
 * entries. The fixture tests write accounts and lines by SQL, set the engine's mode and date
 * fields, make a call, and read the results from fields of the same object. Mode and dates must
 * therefore be set before the call, and the Sum fields cleared so that one group's total does not
 * run into the next. The depreciation tests build on the same fixture and add an asset tied to its
 * accumulated-depreciation account.
 */
#include "accounting/tdmac.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "tests/core/businessfixture.h"

#include <memory>

// The balance engine of the accounting data module over a small chart: balances by mode, the
// sums of a group's children and of its whole sub-tree, and the depreciation of fixed assets.
class BalanceEngineTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        // The engine is built on dm1f, so the base set-up has to run first; DmAc then names the
        // same object as dmAc.
        dmAc = std::make_unique<TDmAc>(*dm1f);
        DmAc = dmAc.get();
    }

    void TearDown() override
    {
        // The engine goes first, while the base fixture it was built on still stands.
        dmAc.reset();
        BusinessTest::TearDown();
    }

    void addChild(double number, double parent, double opening = 0)
    {
        addAccount(number, "حساب", 1, opening);
        // addAccount is given no parent, so the link is written afterwards. MS_FLW is the column
        // that ties a child to its group when GroupParentMode is 1.
        db().execute(s("UPDATE Facmast SET MS_FLW = :p WHERE MS_NUM = :n"),
                     {{s("p"), parent}, {s("n"), number}});
    }

    // One entry of one line: type 1 debit, 2 credit.
    void addLine(double account, int type, double amount, const QDate &date, bool cancelled = false)
    {
        db().execute(s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted) VALUES (:d, 1, :x)"),
                     {{s("d"), date}, {s("x"), cancelled}});
        // last_insert_rowid() picks up the AcDaly row written just above, so no other insert may
        // come between the two statements. Both amount columns get the same figure.
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                       "VALUES (last_insert_rowid(), :n, :t, :a, :a)"),
                     {{s("n"), account}, {s("t"), type}, {s("a"), amount}});
    }

    void resetSums() { dmAc->SumOpening = dmAc->SumBalance = dmAc->SumDebit = dmAc->SumCredit = 0; }

    std::unique_ptr<TDmAc> dmAc;
};

TEST_F(BalanceEngineTest, OneAccountByMode)
{
    addAccount(100, "صندوق", 1, 1000);
    // These stored figures match nothing the lines add up to, so a mode that read the wrong source
    // would show at once.
    db().execute(s("UPDATE Facmast SET MS_LBAL = 7, MS_DBBAL = 8, MS_CRBAL = 9 WHERE MS_NUM = 100"));
    addLine(100, 1, 500, QDate(2026, 1, 10));
    addLine(100, 2, 200, QDate(2026, 2, 10));
    addLine(100, 1, 50, QDate(2026, 3, 1));                 // the cut-off day counts
    addLine(100, 1, 999, QDate(2026, 2, 11), true);         // cancelled
    addLine(100, 1, 30, QDate(2026, 3, 2));                 // after the period
    addAccount(200, "بلا حركة", 1, 40);

    // Up to 1 March the balance of account 100 is 1000 + 500 + 50 - 200 = 1350. In mode 2 the
    // January debit of 500 falls before BalFrom and leaves the debit total at 50, yet it still
    // counts in the final balance.
    struct Case
    {
        const char *name;
        int mode;
        double account;
        double opening, final, debit, credit;
    } cases[] = {
        {"up to the cut-off", 1, 100, 1000, 1350, 550, 200},
        {"period from February: final counts earlier lines", 2, 100, 1000, 1350, 50, 200},
        {"stored figures", 9, 100, 1000, 7, 8, 9},
        {"no lines", 1, 200, 40, 40, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dmAc->BalMode = c.mode;
        dmAc->BalFrom = QDate(2026, 2, 1);
        dmAc->BalTo = QDate(2026, 3, 1);
        dmAc->AcFinalBal2Ac(c.account);
        EXPECT_DOUBLE_EQ(dmAc->BalOpening, c.opening);
        EXPECT_DOUBLE_EQ(dmAc->BalFinal, c.final);
        EXPECT_DOUBLE_EQ(dmAc->BalDebit, c.debit);
        EXPECT_DOUBLE_EQ(dmAc->BalCredit, c.credit);
    }
    // An unknown mode leaves the results alone.
    dmAc->BalMode = 5;
    // BalOpening still holds 40 from the last case, account 200; working out account 100 would
    // have made it 1000.
    dmAc->AcFinalBal2Ac(100);
    EXPECT_DOUBLE_EQ(dmAc->BalOpening, 40);
}

// An eight-level chain under 1, with a side branch at every level; every account has an
// opening balance of 1 and one debit line of 10, so each level below the group adds its
// account count exactly once.
TEST_F(BalanceEngineTest, GroupWalkAddsEverySubTreeAccountOnce)
{
    addAccount(1, "الأصول");
    double parent = 1;
    int accounts = 0;
    for (int level = 1; level <= 9; ++level) {
        const double chain = level * 10;
        const double side = level * 10 + 1;
        addChild(chain, parent, 1);
        addChild(side, parent, 1);
        addLine(chain, 1, 10, QDate(2026, 1, level));
        addLine(side, 1, 10, QDate(2026, 1, level));
        // The walk goes eight levels below the group, so accounts 90 and 91 on the ninth exist but
        // stay out of the expected count. That leaves 8 x 2 = 16 accounts: 16 of opening, 160 of
        // debit and 176 of balance.
        if (level <= 8)
            accounts += 2;
        parent = chain;
    }
    dmAc->GroupParentMode = 1;
    dmAc->BalTo = QDate(2026, 12, 31);
    dmAc->BalMode = 1;
    resetSums();
    dmAc->AcGrpBal100(1);
    EXPECT_DOUBLE_EQ(dmAc->SumOpening, accounts);
    EXPECT_DOUBLE_EQ(dmAc->SumDebit, 10 * accounts);
    EXPECT_DOUBLE_EQ(dmAc->SumBalance, 11 * accounts);

    // The direct children only, and a group without children adds nothing.
    resetSums();
    // Accounts 10 and 11 hang directly under 1 and carry 1 + 10 each, hence 22.
    dmAc->AcFinalBal2Grp(1);
    EXPECT_DOUBLE_EQ(dmAc->SumBalance, 22);
    resetSums();
    // 91 is a side branch, and no account names it as parent.
    dmAc->AcGrpBal100(91);
    EXPECT_DOUBLE_EQ(dmAc->SumBalance, 0);

    // Children by MS_BLNG: none here.
    dmAc->GroupParentMode = 2;
    // The sums are still 0 from the call above, so a child found by mistake would show without
    // another reset.
    dmAc->AcGrpBal100(1);
    EXPECT_DOUBLE_EQ(dmAc->SumBalance, 0);
}

TEST_F(BalanceEngineTest, GroupChildrenInPeriodAndStoredModes)
{
    addAccount(5, "مجموعة");
    addChild(51, 5, 100);
    addChild(52, 5, -30);
    addLine(51, 1, 20, QDate(2026, 1, 5));
    addLine(52, 2, 5, QDate(2026, 6, 5));
    // Account 51 gets 101 and 52 gets -29, so the stored balances add up to 72 and cannot be
    // confused with the openings, which add up to 70.
    db().execute(s("UPDATE Facmast SET MS_LBAL = MS_BBAL + 1, MS_DBBAL = 2, MS_CRBAL = 3 "
                   "WHERE MS_FLW = 5"));
    dmAc->GroupParentMode = 1;
    dmAc->BalFrom = QDate(2026, 6, 1);
    dmAc->BalTo = QDate(2026, 6, 30);

    // The January debit lies before the period: it is missing from SumDebit but counts in the
    // balance, 70 + 20 - 5 = 85.
    dmAc->BalMode = 2;
    resetSums();
    dmAc->AcFinalBal2Grp(5);
    EXPECT_DOUBLE_EQ(dmAc->SumOpening, 70);
    EXPECT_DOUBLE_EQ(dmAc->SumBalance, 85);
    EXPECT_DOUBLE_EQ(dmAc->SumDebit, 0);
    EXPECT_DOUBLE_EQ(dmAc->SumCredit, 5);

    dmAc->BalMode = 9;
    // Starting from 1 instead of 0 shows that the group call adds the children's openings to
    // BalOpening: 1 + 100 - 30 = 71.
    dmAc->BalOpening = 1;
    resetSums();
    dmAc->AcFinalBal2Grp(5);
    EXPECT_DOUBLE_EQ(dmAc->BalOpening, 71);
    EXPECT_DOUBLE_EQ(dmAc->SumBalance, 72);
    EXPECT_DOUBLE_EQ(dmAc->SumDebit, 4);
    EXPECT_DOUBLE_EQ(dmAc->SumCredit, 6);

    // In mode 0 the children's openings, 100 - 30 = 70, arrive in BalFinal, which is why that
    // field is cleared first.
    dmAc->BalMode = 0;
    dmAc->BalFinal = 0;
    dmAc->AcFinalBal2Grp(5);
    EXPECT_DOUBLE_EQ(dmAc->BalFinal, 70);
}

class DepreciationTest : public BalanceEngineTest
{
protected:
    // Asset 1501 (rate as stored), its accumulated-depreciation account 2501 linked through
    // MS_BLNG, found from 2501 (DeprMode 1).
    void addAsset(const QVariant &rate, double opening, double accumulated = 0)
    {
        addAccount(2501, "مجمع إهلاك", 1, accumulated);
        addAccount(1501, "سيارات", 1, opening);
        // The rate is bound as a QVariant so that a null one reaches the column as NULL, which the
        // "no rate" case relies on.
        db().execute(s("UPDATE Facmast SET MS_DEPR = :r, MS_BLNG = 2501 WHERE MS_NUM = 1501"),
                     {{s("r"), rate}});
        dmAc->DeprMode = 1;
    }
};

TEST_F(DepreciationTest, Examples)
{
    // Days are the difference between the two dates: 1 January to 30 June 2025 is 180, and a whole
    // ordinary year is 364, so 364 parts give exactly 100. A whole leap year is 365 days and would
    // give 100.27; the cap of one year's amount brings it back to 100.
    struct Case
    {
        const char *name;
        QVariant rate;
        QDate start, end;
        double expected;
    } cases[] = {
        // Without movements a day is 1/364 of the year: 1,000 x 0.10 / 364 x 180 = 49.45
        // (these figures were 49.32 while a day was 1/365 and 100 read as one hundred percent).
        {"180 days at 10", 10, QDate(2025, 1, 1), QDate(2025, 6, 30), 49.45},
        {"180 days of a leap year at 10", 10, QDate(2024, 1, 1), QDate(2024, 6, 29), 49.45},
        {"360 days are still days", 10, QDate(2025, 1, 1), QDate(2025, 12, 27), 98.90},
        {"a whole year", 10, QDate(2025, 1, 1), QDate(2025, 12, 31), 100},
        {"a whole leap year", 10, QDate(2024, 1, 1), QDate(2024, 12, 31), 100},
        {"more than a year counts one year", 10, QDate(2024, 1, 1), QDate(2025, 12, 31), 100},
        {"5 reads as 0.05", 5, QDate(2025, 1, 1), QDate(2025, 12, 31), 50},
        {"100 reads as 0.10", 100, QDate(2025, 1, 1), QDate(2025, 12, 31), 100},
        {"125 reads as 0.125", 125, QDate(2025, 1, 1), QDate(2025, 12, 31), 125},
        {"no rate", QVariant(), QDate(2025, 1, 1), QDate(2025, 12, 31), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // addAsset inserts the same two account numbers in each case, so the chart is emptied
        // first.
        db().execute(s("DELETE FROM Facmast"));
        addAsset(c.rate, 1000);
        EXPECT_DOUBLE_EQ(dmAc->DeprctnAmnt(c.end, c.end, c.start, 2501), c.expected);
        EXPECT_DOUBLE_EQ(dmAc->AssetOpening, 1000);
    }
}

// The stored rate is read by its digits as a decimal fraction, not as a percent.
TEST(DepreciationRate, DigitsReadAsADecimalFraction)
{
    // One digit counts as hundredths, so 5 gives 0.05, while 10 and 100 both give 0.10. A result
    // of -1 marks a value that cannot be read as a rate: a fractional number, a negative one or
    // text.
    const struct { QVariant stored; double rate; } cases[] = {
        {5, 0.05}, {15, 0.15}, {10, 0.10}, {100, 0.10}, {125, 0.125}, {0, 0},
        {QVariant(), 0}, {10.0, 0.10}, {QStringLiteral("25"), 0.25},
        {5.5, -1}, {-5, -1}, {QStringLiteral("x"), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_DOUBLE_EQ(TDmAc::depreciationRate(c.stored), c.rate);
    }
}

// With movements a day is 1/365 of the year, in a leap year too.
TEST_F(DepreciationTest, PurchaseInALeapYearCountsDaysOf365)
{
    addAsset(10, 1000);
    addLine(1501, 1, 2000, QDate(2024, 7, 1));
    // The purchase day splits the year: 182 days on 1000 give 49.86 and 183 days on 3000 give
    // 150.41, together 200.27. Rounding comes once, on the total.
    const double expected = 1000 * 0.10 / 365 * 182 + 3000 * 0.10 / 365 * 183;
    EXPECT_DOUBLE_EQ(dmAc->DeprctnAmnt(QDate(2024, 12, 31), QDate(2024, 12, 31),
                                       QDate(2024, 1, 1), 2501),
                     Platform::roundTo(expected, 2));
    EXPECT_DOUBLE_EQ(Platform::roundTo(expected, 2), 200.27);
}

TEST_F(DepreciationTest, PurchaseInThePeriodRaisesTheBalanceFromItsDay)
{
    addAsset(10, 1000);
    addLine(1501, 1, 2000, QDate(2025, 7, 1));
    // The first stretch is 181 days here, a day shorter than in a leap year, and the total is
    // exactly 200.
    const double expected = 1000 * 0.10 * 181 / 365 + 3000 * 0.10 * 183 / 365;
    EXPECT_DOUBLE_EQ(dmAc->DeprctnAmnt(QDate(2025, 12, 31), QDate(2025, 12, 31),
                                       QDate(2025, 1, 1), 2501),
                     Platform::roundTo(expected, 2));
    EXPECT_DOUBLE_EQ(dmAc->AssetBalance, 3000);
}

TEST_F(DepreciationTest, NeverMoreThanTheRemainingBookValue)
{
    addAsset(10, 1000, 0);
    // With 960 of the 1000 already written off, 40 is left, and that caps the year's 100.
    db().execute(s("UPDATE Facmast SET MS_LBAL = -960 WHERE MS_NUM = 2501"));
    EXPECT_DOUBLE_EQ(dmAc->DeprctnAmnt(QDate(2025, 12, 31), QDate(2025, 12, 31),
                                       QDate(2025, 1, 1), 2501), 40);
}

TEST_F(DepreciationTest, MissingAssetAndNegativeRate)
{
    for (const QVariant &rate : {QVariant(-5), QVariant(5.5)}) {
        SCOPED_TRACE(rate.toString().toStdString());
        db().execute(s("DELETE FROM Facmast"));
        addAsset(rate, 1000);
        // These are rates that depreciationRate answers with -1; they must stop the calculation
        // with an error, not yield a negative amount.
        EXPECT_THROW(dmAc->DeprctnAmnt(QDate(2025, 12, 31), QDate(2025, 12, 31),
                                       QDate(2025, 1, 1), 2501),
                     Platform::RuleError);
    }
    // The chart still holds the asset of the last pass, so what fails here is the search for 777.
    // It ends in Abort after a message, unlike the RuleError for a bad rate.
    EXPECT_THROW(dmAc->DeprctnAmnt(QDate(2025, 12, 31), QDate(2025, 12, 31), QDate(2025, 1, 1),
                                   777), Platform::Abort);
    EXPECT_EQ(m_messages.lastText(),
              s("لم أجد رقم ح/الأصل 777\nDAcNum 777\nFAsset 1"));
}
