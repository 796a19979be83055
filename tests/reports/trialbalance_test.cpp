/*
 * Runs the trial balance over small charts of accounts and checks the rows and totals it produces.
 * Each test first stores accounts, and entries where it needs them, then fills in Options and runs
 * the report, which writes its rows to a table in the same database. The checks read that table
 * back with SQL through column() and listed(), and take the sums from totals(). One report object
 * is often run several times, and an accepted run replaces the rows of the one before, so a check
 * holds for the latest run. The deep-chart test takes its expected figures from the balance engine
 * in dmAc instead of from literals.
 */
#include "reportsfixture.h"

#include "reports/trialbalance.h"
#include "platform/columninfo.h"
#include "platform/errors.h"

using Reports::TrialBalance;

class TrialBalanceTest : public ReportsTest
{
protected:
    // The name goes into the SQL as it stands, so a whole expression such as "ifnull(DbtBal, 0) -
    // ifnull(CrdBal, 0)" works as well as a column; the account number is bound.
    QVariant column(const TrialBalance &report, double number, const char *name)
    {
        return db().scalar(s("SELECT ") + s(name) + s(" FROM ")
                               + Platform::quoteName(report.tableName())
                               + s(" WHERE MS_NUM = :n"),
                           {{s("n"), number}});
    }
    // Reads in SerNo order, so comparing the result with a list checks the order of the rows as
    // well as their selection.
    QList<double> listed(const TrialBalance &report)
    {
        QList<double> numbers;
        Platform::Statement rows(db(), s("SELECT MS_NUM FROM ")
                                           + Platform::quoteName(report.tableName())
                                           + s(" ORDER BY SerNo"));
        while (rows.next())
            numbers.append(rows.value(0).toDouble());
        return numbers;
    }
};

TEST_F(TrialBalanceTest, RowKindsSidesRatesAndAppropriations)
{
    account(1, std::nullopt);           // group
    account(11, 1.0, -250);             // opening on the credit side
    account(2, std::nullopt, 1000);     // childless, no parent: kind 2
    account(3, 0.0, 300);               // parent 0, no children: kind 0
    // Stored negative but expected back as 1000. Against the balance of 300 that gives PCent 300 /
    // 1000 = 30 and FarikAm 1000 - 300 = 700.
    db().execute(s("UPDATE Facmast SET MS_DBAMNT = -1000 WHERE MS_NUM = 3"));
    // In each triple the 1 is a debit and the 2 a credit: account 2 goes from 1000 to 1100 debit,
    // account 11 from 250 to 350 credit.
    entry(QDate(2026, 2, 1), {{2, 1, 100}, {11, 2, 100}});
    entry(QDate(2026, 2, 2), {{2, 1, 999}, {11, 2, 999}}, true);   // cancelled: nowhere

    TrialBalance report(*dm);
    TrialBalance::Options options;
    options.mode = 1;
    options.to = QDate(2026, 12, 31);
    report.run(options);

    // A balance on one side leaves the other side's column null, as BDbBal of account 11 shows,
    // while a zero balance is a real 0.0 in DbtBal.
    struct Case
    {
        double account;
        const char *column;
        QVariant expected;
    } cases[] = {
        {1, "MS_PRICE", 1}, {1, "MS_DESC", s("+++ حساب 1 +++")}, {2, "MS_PRICE", 2},
        {3, "MS_PRICE", 0}, {11, "MS_PRICE", 0},
        {11, "BCrBal", 250.0}, {11, "BDbBal", QVariant()}, {11, "CrdTot", 100.0},
        {11, "CrdBal", 350.0}, {2, "DbtTot", 100.0}, {2, "DbtBal", 1100.0},
        {3, "MS_DBAMNT", 1000.0}, {3, "PCent", 30.0}, {3, "FarikAm", 700.0},
        {1, "DbtBal", 0.0},   // without the roll-up a group shows its own figures
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.account) + " " + c.column);
        EXPECT_EQ(column(report, c.account, c.column), c.expected);
    }
    // Group rows stay out of the grand totals when every account is listed.
    TrialBalance::Totals totals = report.totals();
    // The row count does include the group; its amounts are what stay out of the sums.
    EXPECT_EQ(totals.rows, 4);
    EXPECT_DOUBLE_EQ(totals.debit, 100);
    EXPECT_DOUBLE_EQ(totals.credit, 100);

    // A foreign currency at rate 4 divides every amount.
    options.foreign = true;
    // Account 2 closes at 1100, and 1100 / 4 = 275.
    options.rate = 4;
    report.run(options);
    EXPECT_EQ(column(report, 2, "DbtBal"), QVariant(275.0));

    // The roll-up carries the group's sub-tree.
    options.foreign = false;
    // The rate is still 4 here, but with foreign off it has no effect: the group shows 350, not
    // 87.5.
    options.rollUp = true;
    report.run(options);
    EXPECT_EQ(column(report, 1, "CrdBal"), QVariant(350.0));
    totals = report.totals();
    EXPECT_DOUBLE_EQ(totals.debit, 100);
    // Group 1 now repeats the 350 of account 11; adding both rows would give 700.
    EXPECT_DOUBLE_EQ(totals.finalCredit, 350);
}

TEST_F(TrialBalanceTest, RefusesBadChoicesAndKeepsThePreviousRows)
{
    account(5, std::nullopt, 10);
    TrialBalance report(*dm);
    TrialBalance::Options options;
    report.run(options);
    // This single row is the marker that must survive each refused run below.
    ASSERT_EQ(listed(report).size(), 1);

    struct Case
    {
        const char *name;
        std::function<void(TrialBalance::Options &)> change;
    } cases[] = {
        {"foreign without a rate", [](auto &o) { o.foreign = true; o.rate = 0; }},
        {"range with one bound", [](auto &o) { o.rangeFrom = 1; }},
        {"range the wrong way round", [](auto &o) { o.rangeFrom = 9; o.rangeTo = 1; }},
        {"project without account", [](auto &o) { o.tag = 32; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy of the accepted options, so each case breaks one rule only.
        TrialBalance::Options refused = options;
        c.change(refused);
        EXPECT_TRUE(TrialBalance::refusal(refused).has_value());
        // The refusal has to come before the old rows are touched: afterwards the table still has
        // its row and the dataset is still open.
        EXPECT_THROW(report.run(refused), Platform::RuleError);
        EXPECT_EQ(listed(report).size(), 1);
        EXPECT_TRUE(report.rows().isActive());
    }
}

TEST_F(TrialBalanceTest, SelectionsKeepTheirRows)
{
    account(1, std::nullopt);
    account(12, 1.0);
    account(121, 12.0, 5);
    account(13, 1.0, 0);
    account(2, 0.0, 7);
    account(3, std::nullopt, 0);
    // The 5 is a project number, which the project case passes in the group option together with
    // tag 32.
    db().execute(s("UPDATE Facmast SET MS_PROJ = 5 WHERE MS_NUM IN (121, 3)"));

    // Groups 1 and 12 have no balance of their own yet survive both zero filters, while the
    // childless zero accounts 3 and 13 go. Account 121 is a grandchild of 1, so the direct
    // children are just 12 and 13.
    struct Case
    {
        const char *name;
        std::function<void(TrialBalance::Options &)> change;
        QList<double> rows;
    } cases[] = {
        {"all", [](auto &) {}, {1, 2, 3, 12, 13, 121}},
        {"main only: parent 0 or empty", [](auto &o) { o.accounts = TrialBalance::Accounts::MainOnly; },
         {1, 2, 3}},
        {"a group's direct children", [](auto &o) { o.group = 1; }, {12, 13}},
        {"a project's accounts", [](auto &o) { o.tag = 32; o.group = 5; }, {3, 121}},
        {"a range", [](auto &o) { o.rangeFrom = 2; o.rangeTo = 13; }, {2, 3, 12, 13}},
        {"zero rows out, groups kept", [](auto &o) { o.excludeZero = true; }, {1, 2, 12, 121}},
        {"zero final out", [](auto &o) { o.excludeZeroFinal = true; }, {1, 2, 12, 121}},
        {"detail only drops zero groups",
         [](auto &o) { o.accounts = TrialBalance::Accounts::DetailOnly; o.excludeZero = true; },
         {2, 121}},
    };
    TrialBalance report(*dm);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrialBalance::Options options;
        c.change(options);
        report.run(options);
        EXPECT_EQ(listed(report), c.rows);
    }
}

// The trial balance equals the balance engine account by account on an eight-level chart, in
// every mode, with and without the roll-up; balanced books give equal debit and credit totals.
TEST_F(TrialBalanceTest, EqualsTheBalanceEngineOnADeepChart)
{
    account(1, std::nullopt, 3);
    double parent = 1;
    QList<double> numbers{1};
    // Builds a chain 1, 10, 20 up to 90, with a childless side account (11, 21 up to 91) beside
    // each link whose opening is the opposite of the link's.
    for (int level = 1; level <= 9; ++level) {
        const double chain = level * 10;
        const double side = level * 10 + 1;
        account(chain, parent, level);
        account(side, parent, -level);
        numbers << chain << side;
        parent = chain;
    }
    account(500, std::nullopt, 0);
    numbers << 500;
    // With 20 accounts in the list and 7 sharing no factor with 20, the twenty days debit each
    // account once and credit each once. Day 1 debits 10 and credits 40. The months run from
    // January to June, so entries fall before, inside and after the March to May period.
    for (int day = 1; day <= 20; ++day) {
        const double debit = numbers[day % numbers.size()];
        const double credit = numbers[(day * 7) % numbers.size()];
        entry(QDate(2026, 1 + day % 6, day), {{debit, 1, 10.0 * day}, {credit, 2, 10.0 * day}});
    }
    // Dated inside the period, so counting it would put accounts 11 and 500 out by 5000.
    entry(QDate(2026, 3, 3), {{11, 1, 5000}, {500, 2, 5000}}, true);

    for (int mode : {9, 1, 2}) {
        for (bool rollUp : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (rollUp ? " roll-up" : ""));
            TrialBalance report(*dm);
            TrialBalance::Options options;
            options.mode = mode;
            options.from = QDate(2026, 3, 1);
            options.to = QDate(2026, 5, 31);
            options.rollUp = rollUp;
            report.run(options);
            // The engine keeps its settings in shared fields, so they must match the report's
            // options before any account is computed.
            dmAc->BalMode = mode;
            dmAc->BalFrom = options.from;
            dmAc->BalTo = options.to;
            dmAc->GroupParentMode = 1;
            for (double number : numbers) {
                dmAc->AcFinalBal2Ac(number);
                // Copying the account's own figures into the Sum fields lets the checks below read
                // the same four fields with or without the roll-up, and keeps the previous
                // account's sums out.
                dmAc->SumOpening = dmAc->BalOpening;
                dmAc->SumBalance = dmAc->BalFinal;
                dmAc->SumDebit = dmAc->BalDebit;
                dmAc->SumCredit = dmAc->BalCredit;
                if (rollUp)
                    dmAc->AcGrpBal100(number);
                SCOPED_TRACE(number);
                // Debit minus credit gives one signed figure; ifnull is needed because the unused
                // side can be null.
                EXPECT_NEAR(column(report, number, "ifnull(BDbBal, 0) - ifnull(BCrBal, 0)")
                                .toDouble(), dmAc->SumOpening, 1e-9);
                EXPECT_NEAR(column(report, number, "ifnull(DbtBal, 0) - ifnull(CrdBal, 0)")
                                .toDouble(), dmAc->SumBalance, 1e-9);
                EXPECT_NEAR(column(report, number, "DbtTot").toDouble(), dmAc->SumDebit, 1e-9);
                EXPECT_NEAR(column(report, number, "CrdTot").toDouble(), dmAc->SumCredit, 1e-9);
            }
            if (mode != 9 && !rollUp) {
                const TrialBalance::Totals totals = report.totals();
                EXPECT_NEAR(totals.debit, totals.credit, 1e-9);
                // Keeps the equality above from passing on two zeros.
                EXPECT_GT(totals.debit, 0);
            }
        }
    }
}

TEST_F(TrialBalanceTest, OpeningBalances)
{
    account(1, std::nullopt, 10);
    account(11, 1.0, -1250.5);
    account(12, 1.0, 0);
    account(121, 12.0, 0);
    account(122, 12.0, 40);
    account(2, std::nullopt, 0);
    account(3, 0.0, 0);
    // The 40 given to account 122 must not count: group 1 would otherwise come to 1200.5 credit
    // instead of 1240.5.
    db().execute(s("UPDATE Facmast SET MS_BBAL = 0 WHERE MS_NUM = 122"));

    TrialBalance report(*dm, s("BegBal"));
    TrialBalance::Options options;
    report.runOpenings(options);
    EXPECT_EQ(column(report, 11, "BCrBal"), QVariant(1250.5));
    EXPECT_EQ(column(report, 1, "BDbBal"), QVariant(10.0));   // own opening only
    TrialBalance::Totals totals = report.totals();
    EXPECT_DOUBLE_EQ(totals.openingCredit, 1250.5);
    EXPECT_DOUBLE_EQ(totals.openingDebit, 0);   // the group row is left out

    // Main only: the top-level accounts, a group with its whole sub-tree, summed once each.
    options.accounts = TrialBalance::Accounts::MainOnly;
    report.runOpenings(options);
    EXPECT_EQ(report.totals().rows, 3);
    // Its own 10 debit against the 1250.5 credit of account 11 leaves 1240.5 credit.
    EXPECT_EQ(column(report, 1, "BCrBal"), QVariant(1240.5));
    EXPECT_DOUBLE_EQ(report.totals().openingCredit, 1240.5);

    // A group lists its direct children and sums every listed row; zero groups stay.
    options.group = 12;
    // Accounts 121 and 122 both open at zero and have no children, so nothing is listed. MainOnly
    // is still set, but the chosen group decides the rows.
    options.excludeZero = true;
    report.runOpenings(options);
    EXPECT_EQ(report.totals().rows, 0);
    options.group = 1;
    report.runOpenings(options);
    EXPECT_EQ(report.totals().rows, 2);   // 11 and the zero group 12
    EXPECT_EQ(column(report, 12, "MS_PRICE"), QVariant(1));
    EXPECT_DOUBLE_EQ(report.totals().openingCredit, 1250.5);
}
