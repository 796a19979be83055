/*
 * Checks the monthly income tax, first as pure arithmetic on settings built in memory and then
 * with settings and employees read from the database. The calculation takes twelve months of the
 * taxable salary, subtracts the exemptions, taxes the rest bracket by bracket and divides by
 * twelve. The database tests also cover the generated table of taxes by salary, including its line
 * limit and its refusals. Most expected values follow from one example: a resident exemption of
 * 9000 and three brackets.
 */
#include "payrollfixture.h"

#include "payroll/incometax.h"
#include "payroll/taxtable.h"
#include "platform/errors.h"
#include "platform/rounding.h"

using Payroll::TaxPayer;
using Payroll::TaxSettings;

namespace {

// Resident exemption 9000 and the brackets (10000, 5 %), (20000, 10 %), (30000, 15 %).
TaxSettings exampleSettings()
{
    TaxSettings settings;
    settings.resident = 9000;
    // The bounds are cumulative: the second bracket covers 10000 to 20000, so it taxes at most
    // 10000 and not 20000.
    settings.brackets = {{1, 10000, 5}, {2, 20000, 10}, {3, 30000, 15}};
    return settings;
}

double monthlyTax(const TaxSettings &settings, const TaxPayer &payer, double taxable)
{
    // The calculation itself returns an unrounded amount, so the cases compare it after rounding
    // to two decimals.
    return Platform::roundTo(Payroll::monthlyIncomeTax(settings, payer, taxable), 2);
}

} // namespace

TEST(IncomeTax, BracketByBracket)
{
    // For 2000 a month, 24000 less 9000 leaves 15000: 500 from the first bracket and 500 from the
    // second make 1000 a year, or 83.33 a month. For 5000, 51000 remains, but only 30000 of it is
    // taxed: 500 + 1000 + 1500 = 3000, or 250 a month.
    const struct { double taxable; double tax; } cases[] = {
        {1000, 12.50},   // 3000 in the first bracket
        {2000, 83.33},   // the first bracket whole, 5000 of the second
        {5000, 250.00},  // above the last bound: that part is not taxed
        {500, 0},        // exemptions above the salary
        {750, 0},        // exactly the exemptions
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.taxable);
        EXPECT_DOUBLE_EQ(monthlyTax(exampleSettings(), TaxPayer(), c.taxable), c.tax);
    }
    TaxSettings none = exampleSettings();
    // Without brackets there is nothing to apply a rate to, so the tax is 0 whatever the salary.
    none.brackets.clear();
    EXPECT_DOUBLE_EQ(Payroll::monthlyIncomeTax(none, TaxPayer(), 5000), 0);
}

TEST(IncomeTax, ExemptionsAndTheirCeiling)
{
    TaxSettings settings = exampleSettings();
    settings.medical = 6000;   // 15000 of exemptions in all
    // D is what remains taxable in the year. The ceiling limits the sum of the exemptions, and 0
    // is a real ceiling that cancels them all: 500 + 1000 + 15 % of 4000 = 2100, or 175 a month.
    // Only an absent value means no limit.
    const struct { const char *name; std::optional<double> ceiling; double tax; } cases[] = {
        {"ceiling 12000", 12000.0, 58.33},   // D = 24000 - 12000
        {"no ceiling", std::nullopt, 37.50}, // D = 24000 - 15000
        {"ceiling 0", 0.0, 175.00},          // D = 24000
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings.exemptionCeiling = c.ceiling;
        EXPECT_DOUBLE_EQ(monthlyTax(settings, TaxPayer(), 2000), c.tax);
    }
}

TEST(IncomeTax, PersonalExemptions)
{
    TaxSettings settings = exampleSettings();
    settings.child = 1000;
    settings.university = 2000;
    settings.houseCeiling = 5000;
    settings.rentCeiling = 1000;
    settings.wife = 500;
    // All cases start from D = 15000, which alone gives 83.33. A house payment of 3000 lowers it
    // to 12000 until 12 months are used up. A child at university takes the university exemption
    // in place of the ordinary one: 2 × 1000 + 1 × 2000 leaves 11000, or 50.00. More university
    // children than children gives 3 × 2000 and no negative ordinary part. Rent counts for its
    // ceiling of 1000, and two wives also for 1000, so both leave 14000.
    const struct { const char *name; TaxPayer payer; double tax; } cases[] = {
        {"house, 11 months used", {.buysHouse = true, .houseMonthsUsed = 11, .housePaid = 3000},
         58.33},
        {"house, 12 months used", {.buysHouse = true, .houseMonthsUsed = 12, .housePaid = 3000},
         83.33},
        {"3 children, 1 at university", {.children = 3, .universityChildren = 1}, 50.00},
        {"1 child, 3 at university", {.children = 1, .universityChildren = 3}, 37.50},
        {"rent above its ceiling", {.rents = true, .rentPaid = 4000}, 75.00},
        {"two wives", {.wives = 2}, 75.00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(monthlyTax(settings, c.payer, 2000), c.tax);
    }
}

TEST(IncomeTax, SavingsAndGeneralPercentCompound)
{
    TaxSettings settings = exampleSettings();
    // The two percentages are taken one after the other, not added: 10 and 10 leave 81 % of the
    // salary, not 80 %.
    settings.generalPercent = 10;
    // 24000 × 0.9 × 0.9 = 19440, less 9000: 500 + 44 = 544 a year.
    EXPECT_DOUBLE_EQ(monthlyTax(settings, {.savingsPercent = 10}, 2000), 45.33);
}

class IncomeTaxFromTheFile : public PayrollTest
{
};

TEST_F(IncomeTaxFromTheFile, BracketsApplyInSerialOrder)
{
    setExampleTax();
    // Stored out of order: the serial decides, not the order of the rows.
    db().execute(s("DELETE FROM WTAX"));
    for (auto [serial, bound, rate] : {std::tuple{3, 30000.0, 15.0}, {1, 10000.0, 5.0},
                                       {2, 20000.0, 10.0}})
        db().execute(s("INSERT INTO WTAX (T_SERL, T_SALA, T_NESB) VALUES (:n, :b, :r)"),
                     {{s("n"), serial}, {s("b"), bound}, {s("r"), rate}});
    // read has to sort by T_SERL. Taken in stored order, the bracket bounded at 30000 would come
    // first and the cumulative bounds would no longer rise.
    const TaxSettings settings = TaxSettings::read(db());
    ASSERT_EQ(settings.brackets.size(), 3u);
    EXPECT_EQ(settings.brackets.front().serial, 1);
    EXPECT_EQ(settings.brackets.back().serial, 3);
    // A NULL in the file must arrive as an absent value, because a ceiling of 0 means the opposite
    // of no ceiling.
    EXPECT_FALSE(settings.exemptionCeiling.has_value());
    EXPECT_FALSE(settings.generalPercent.has_value());
    EXPECT_DOUBLE_EQ(Platform::roundTo(Payroll::CalcMonthlyIncomeTax(false, false, 0, 0, 0, 0, 0, 0,
                                                                     0, 0, 2000), 2),
                     83.33);

    // The stored 0 must come back as 0 and not be taken for an empty field.
    db().execute(s("UPDATE WTAX2 SET max_dis = 0"));
    EXPECT_EQ(TaxSettings::read(db()).exemptionCeiling, std::optional<double>(0));
}

TEST_F(IncomeTaxFromTheFile, TheEmployeeFileGivesHisExemptions)
{
    setExampleTax();
    db().execute(s("UPDATE WTAX2 SET KIDS = 1000, UNIV = 2000"));
    addEmployee(7, "سامي");
    // Two ordinary children and one at university make 2 × 1000 + 2000 = 4000, so 24000 - 9000 -
    // 4000 = 11000 is taxed: 600 a year, 50.00 a month.
    db().execute(s("UPDATE WORKER SET W_CHLD = 3, w_univ_kids = 1 WHERE W_NUM = 7"));
    workers->TWORKER.open();
    // CalcTax is given only the data module, so the employee must be the current row of TWORKER
    // and TaxableAmount must be set before the call.
    ASSERT_TRUE(workers->TWORKER.locate(s("W_NUM"), 7));
    workers->TaxableAmount = 2000;
    EXPECT_DOUBLE_EQ(Payroll::CalcTax(*workers), 50.00);
    workers->TaxableAmount = 500;
    EXPECT_DOUBLE_EQ(Payroll::CalcTax(*workers), 0);
}

TEST_F(IncomeTaxFromTheFile, TaxTableLines)
{
    setExampleTax();
    const struct { double first; double last; int step; QList<double> salaries; } cases[] = {
        {250, 250, 5, {250}},
        {250, 260, 5, {250, 255, 260}},
        {250, 262, 5, {250, 255, 260}},   // 2.4 steps rounded to 2
        {1000, 1000, 5, {1000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.last);
        // The return value is the number of lines written. Each run replaces the table, otherwise
        // the salaries read below would include those of the earlier cases.
        EXPECT_EQ(Payroll::generateTaxTable(db(), c.first, c.last, c.step), c.salaries.size());
        QList<double> salaries;
        Platform::Statement rows(db(), s("SELECT ratb FROM tax_calc ORDER BY ratb"));
        while (rows.next())
            salaries.append(rows.value(0).toDouble());
        EXPECT_EQ(salaries, c.salaries);
    }
    // The line of 1000: 12.50 for a single employee, the same for a married one when wives
    // carry no exemption.
    EXPECT_DOUBLE_EQ(number(s("SELECT single FROM tax_calc WHERE ratb = 1000")), 12.5);
    EXPECT_DOUBLE_EQ(number(s("SELECT mar FROM tax_calc WHERE ratb = 1000")), 12.5);

    // At 2000 a month the wife's 600 leaves 14400, taxed 500 + 440 = 940 a year. The mar10 column
    // also takes off ten children, 12000, and leaves 2400: 120 a year, or 10 a month.
    db().execute(s("UPDATE WTAX2 SET WIFE = 600, KIDS = 1200"));
    Payroll::generateTaxTable(db(), 2000, 2000, 5);
    EXPECT_DOUBLE_EQ(Platform::roundTo(number(s("SELECT single FROM tax_calc")), 2), 83.33);
    EXPECT_DOUBLE_EQ(number(s("SELECT mar FROM tax_calc")), 940.0 / 12);   // not rounded
    EXPECT_DOUBLE_EQ(number(s("SELECT mar10 FROM tax_calc")), 10.0);
}

TEST_F(IncomeTaxFromTheFile, TaxTableRefusalsKeepTheTable)
{
    setExampleTax();
    // Three lines, 250, 255 and 260, are stored first; the count after each refusal must still
    // find them.
    Payroll::generateTaxTable(db(), 250, 260, 5);
    // The count in the message is the rounded number of steps plus one. For 250 to 99999999999 by
    // 5 that is 19999999950 + 1, which also does not fit in 32 bits. The last case, 1 to 20001, is
    // one line over the limit.
    const struct { double first; double last; int step; const char *message; } cases[] = {
        {250, 262, 0, "يجب أن تكون زيادة الراتب 1 أو أكثر"},
        {250, 262, -5, "يجب أن تكون زيادة الراتب 1 أو أكثر"},
        {300, 250, 5, "يجب أن يكون  المبلغ أكبر من مبلغ البداية"},
        // Billions of lines: refused before the stored table is touched.
        {250, 99999999999, 5,
         "لا يتسع جدول الضريبة لأكثر من 20000 سطر، والرواتب المدخلة تعطي 19999999951 سطراً: "
         "ضيّق مدى الرواتب أو كبّر زيادة الراتب"},
        {1, 20001, 1,
         "لا يتسع جدول الضريبة لأكثر من 20000 سطر، والرواتب المدخلة تعطي 20001 سطراً: "
         "ضيّق مدى الرواتب أو كبّر زيادة الراتب"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            Payroll::generateTaxTable(db(), c.first, c.last, c.step);
            ADD_FAILURE() << "accepted";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), s(c.message));
        }
        EXPECT_EQ(count(s("SELECT count(*) FROM tax_calc")), 3);
    }
}

// The fullest table is made, each line reported as it is written; an eleven-digit range with a
// step that keeps it short is no refusal.
TEST_F(IncomeTaxFromTheFile, TaxTableOfTheMostLinesReportsEachLine)
{
    setExampleTax();
    int reported = 0;
    double lastSalary = 0;
    // From 1 to 20000 by 1 is exactly the limit, so this is the largest range that must still be
    // accepted.
    EXPECT_EQ(Payroll::generateTaxTable(db(), 1, 20000, 1,
                                        [&](double salary) {
                                            ++reported;
                                            lastSalary = salary;
                                        }),
              Payroll::maxTaxTableLines);
    EXPECT_EQ(reported, Payroll::maxTaxTableLines);
    EXPECT_DOUBLE_EQ(lastSalary, 20000);
    EXPECT_EQ(count(s("SELECT count(*) FROM tax_calc")), Payroll::maxTaxTableLines);

    // The range holds 49.9999995 steps, rounded to 50, which makes 51 lines. The last salary is
    // 1000 + 50 × 2000000000, slightly above the end that was asked for.
    EXPECT_EQ(Payroll::generateTaxTable(db(), 1000, 99999999999, 2000000000), 51);
    EXPECT_DOUBLE_EQ(number(s("SELECT max(ratb) FROM tax_calc")), 100000001000);
}
