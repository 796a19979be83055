/*
 * Checks how a document gets its money values: the rate of a currency on a day, the VAT factor as
 * text, the cash and cheque accounts, and the sale price of a line. The tests fill the database
 * through fixture helpers and direct SQL, call the functions under test and compare the results
 * with a table of cases. The cases of a table run in order on one database, so a row can rely on
 * what an earlier row stored or changed. A scripted prompt takes the place of the user when a day
 * has no rate.
 */
#include "businessfixture.h"

#include "core/currencyrates.h"
#include "core/fixedaccounts.h"
#include "core/lineprices.h"
#include "core/rateprompt.h"

using namespace Core;

namespace {

} // namespace

class RatesAndPricesTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        previous = setRatePrompt(&prompt);
    }

    void TearDown() override
    {
        // The prompt is a member and dies with the fixture, so it must be unhooked here or a later
        // rate question would reach a dead object.
        setRatePrompt(previous);
        BusinessTest::TearDown();
    }

    ScriptedRates prompt;
    RatePrompt *previous = nullptr;
};

TEST_F(RatesAndPricesTest, ARateIsThatOfTheDayOrAsked)
{
    addCurrency(2, "دولار");
    addRate(2, QDate(2026, 5, 4), 1.4, "10:00:00");
    addRate(2, QDate(2026, 5, 4), 1.5, "15:00:00");
    // This row is the newest of 4 May but holds 0, so it must be passed over in favour of the 1.5
    // entered at 15:00.
    addRate(2, QDate(2026, 5, 4), 0, "16:00:00");
    db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_Price) VALUES (2, '2026-05-06 09:30:00', 1.6)"));
    const struct { int currency; QDate date; std::optional<double> answer; double rate; int asked; }
        // The order of the three rows for 5 May matters: the unanswered question must leave
        // nothing stored, the answered one stores 1.55, and the last finds it without asking.
        cases[] = {
            {1, QDate(2026, 5, 5), std::nullopt, 1, 0},      // the local currency
            {2, QDate(2026, 5, 4), std::nullopt, 1.5, 0},    // the latest of the day with a rate
            {2, QDate(2026, 5, 6), std::nullopt, 1.6, 0},    // stored with a time of day
            {2, QDate(2026, 5, 5), std::nullopt, 0, 1},      // never the day before: asked, none
            {2, QDate(2026, 5, 5), 1.55, 1.55, 1},           // asked and kept
            {2, QDate(2026, 5, 5), std::nullopt, 1.55, 0},   // kept from the previous question
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        prompt.asked = 0;
        prompt.answer = c.answer;
        EXPECT_DOUBLE_EQ(GetCurrencyRate(c.currency, c.date), c.rate);
        EXPECT_EQ(prompt.asked, c.asked);
    }
    EXPECT_EQ(value("SELECT Cur_time FROM CurPrice WHERE Cur_Date = '2026-05-05'").toString(), s("12:00:00"));
    StoreCurrencyRate(2, 9, QDate(2026, 5, 5));   // the day has its rate already
    StoreCurrencyRate(2, 0, QDate(2026, 5, 7));   // not a rate
    // The two rows are the 1.55 kept for 5 May and the 1.6 of 6 May; a second row for 5 May or one
    // for 7 May would make it 3.
    EXPECT_EQ(value("SELECT count(*) FROM CurPrice WHERE Cur_Date >= '2026-05-05'").toInt(), 2);

    EXPECT_EQ(LocalCurrencyName(), s("عملة محلية"));
    db().execute(s("UPDATE CurTypes SET Cur_Desc = 'دينار' WHERE Cur_Code = 1"));
    EXPECT_EQ(LocalCurrencyName(), s("دينار"));
    // With no row for currency 1 the name falls back to a fixed default instead of coming out
    // blank.
    db().execute(s("DELETE FROM CurTypes WHERE Cur_Code = 1"));
    EXPECT_EQ(LocalCurrencyName(), s("عملة محلية"));

    // The factor is 1 + percent / 100 without trailing zeros, so 14.5 gives 1.145 and 0 gives a
    // bare 1.
    const struct { const char *percent; const char *factor; } factors[] = {
        {"16", "1.16"}, {"5", "1.05"}, {"14.5", "1.145"}, {"", "1"}, {"0", "1"},
    };
    for (const auto &f : factors)
        EXPECT_EQ(VatFactorText(s(f.percent)), s(f.factor)) << f.percent;
}

TEST_F(RatesAndPricesTest, CashAndChequeAccountsComeFromTheFixedOrTheCurrencysAccount)
{
    db().executeScript(s("INSERT INTO CashAccnts (CurCode, AccNum) VALUES (1, 1111), (2, 1112);"
                         "INSERT INTO ChecksInAc (CurCode, AccNum) VALUES (2, 1121);"
                         "INSERT INTO ChecksOutAc (CurCode, AccNum) VALUES (2, 2121);"));
    // Type 57 takes its cheque account from ChecksInAc and type 58 from ChecksOutAc; currency 3 is
    // in none of the tables and gives 0. The update in the last row stays in force, so that row
    // must remain last: its fixed accounts 1101 and 1190 win over the 1112 and 2121 of currency 2.
    const struct { const char *fixed; int type; int currency; double cash; double cheques; } cases[] = {
        {"", 57, 2, 1112, 1121},
        {"", 58, 2, 1112, 2121},
        {"", 57, 3, 0, 0},
        {"", 1, 1, 1111, 0},
        {"UPDATE Accnts SET acno = 1101 WHERE no = 1; UPDATE Accnts SET acno = 1190 WHERE no IN (10, 11)",
         58, 2, 1101, 1190},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        if (*c.fixed)
            db().executeScript(s(c.fixed));
        addDocument(c.type, 1, QDate(2026, 1, 1), 0, c.currency);
        EXPECT_EQ(GetCashAccount(), c.cash);
        EXPECT_EQ(GetChequeAccount(), c.cheques);
    }
}

TEST_F(RatesAndPricesTest, ALineTakesTheCustomersOrTheLevelsPrice)
{
    addCurrency(2, "دولار");
    addAccount(2101, "زبون بقائمة أسعار");
    addAccount(2102, "زبون بالمستوى الثاني");
    // Item 10 is priced in currency 2, so level 2 gives 6 in currency 1 and 60 in currency 2. For
    // item 11 the net price is the price less RAmnt: 7 - 0.5 = 6.5 and 9 - 0.5 = 8.5.
    db().executeScript(s(
        "UPDATE Facmast SET Ms_SPrice = 2 WHERE MS_NUM = 2102;"
        "INSERT INTO Finmast (M_NUM, M_name, M_CUR, M_slpr1, M_slpr2, M_slpr11, M_slpr22) VALUES"
        " (10, 'صنف', 2, 5, 6, 50, 60), (11, 'صنف يتبخر', 1, 7, 8, 0, 0);"
        "INSERT INTO SalePrice (AcNum, InNum, SDate, SPrice, RAmnt, AirLosePc) VALUES"
        " (2101, 10, '2026-03-01', 4.4, 0, 0), (2101, 10, '2026-03-01', 4.5, 0, 0),"
        " (2101, 10, '2026-01-01', 3, 0, 0), (2101, 10, '2026-04-02', 99, 0, 0),"
        " (2101, 11, '2026-01-01', 0, 0.5, 2), (2102, 11, '2026-02-01', 9, 0.5, 2);"));
    const struct { const char *name; int type; double account; int currency; double item;
                   double price; double net; int evaporation; } cases[] = {
        {"the latest row by the document's date (last entered; a later date waits)", 1, 2101, 1,
         10, 4.5, 0, 0},
        {"a price-list row of 0: the first level", 1, 2101, 1, 11, 7, 6.5, 1},
        {"evaporation: its discount", 1, 2102, 1, 11, 9, 8.5, 1},
        {"the account's level", 1, 2102, 1, 10, 6, 6, 0},
        {"the level in the item's currency", 1, 2102, 2, 10, 60, 60, 0},
        {"another currency: no price", 1, 2102, 3, 10, 0, 0, 0},
        {"a type without default prices", 3, 2102, 1, 10, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addDocument(c.type, 1, QDate(2026, 4, 1), c.account, c.currency);
        dm->fborder.open();
        dm->fborder.append();
        dm->fborder.field(s("Or_InvNum")).setValue(c.item);
        SetLineSalePrice();
        // The line must still be in insertion after the call, so that the cancel below drops it
        // and nothing is carried into the next case.
        EXPECT_EQ(dm->fborder.state(), Platform::DatasetState::Insert);
        EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_prc")).asFloat(), c.price);
        EXPECT_DOUBLE_EQ(dm->fborder.field(s("Or_prc2")).asFloat(), c.net);
        EXPECT_EQ(dm->fborder.field(s("Or_order")).asInt(), c.evaporation);
        dm->fborder.cancel();
    }
}
