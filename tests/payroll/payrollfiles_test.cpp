/*
 * Checks the rules that the payroll tables enforce when a row is added, posted or deleted: tax
 * brackets, the one-row settings tables, loans, advances and currency prices. The tests drive the
 * data module's datasets as a window would, collect the refusal message and then look at the
 * database with plain SQL. A refused post leaves the dataset in editing, so the helpers cancel it
 * before the next case. Rows written directly with SQL set up a state without going through the
 * datasets.
 */
#include "payrollfixture.h"

#include "payroll/loans.h"
#include "payroll/payrollprices.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QTime>

namespace {

// Runs `write` and returns the message of the RuleError it throws, empty when it throws none.
template<typename Write>
QString refusalOf(Write write)
{
    // Only a RuleError counts as a refusal. Any other exception passes through and fails the test.
    try {
        write();
    } catch (const Platform::RuleError &error) {
        return error.userMessage();
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- settings

class PayrollSettings : public PayrollTest
{
protected:
    // Posts a bracket (a new one when `serialToEdit` is 0); returns the refusal, if any.
    QString postBracket(int serialToEdit, int serial, double bound, double rate)
    {
        // The dataset is opened on first use and stays open between calls, so later calls work on
        // the same TWTAX rows.
        Platform::Dataset &brackets = workers->TWTAX;
        if (!brackets.isActive())
            brackets.open();
        if (serialToEdit == 0)
            brackets.append();
        else {
            EXPECT_TRUE(brackets.locate(s("T_SERL"), serialToEdit));
            brackets.edit();
        }
        brackets.field(s("T_SERL")).setValue(serial);
        brackets.field(s("T_SALA")).setValue(bound);
        brackets.field(s("T_NESB")).setValue(rate);
        const QString refusal = refusalOf([&] { brackets.post(); });
        // Without the cancel, the refused values would stay in the edit buffer and spoil the next
        // append or locate.
        if (brackets.isEditing())
            brackets.cancel();
        return refusal;
    }
};

TEST_F(PayrollSettings, BracketsRiseWithTheirSerial)
{
    setBrackets({{10000, 5}, {20000, 10}, {30000, 15}});
    const QString rising = s("يجب أن يكون مبلغ الشريحة أكبر من مبلغ الشريحة التي قبلها وأقل من "
                             "مبلغ الشريحة التي بعدها");
    // The order of the cases matters, as they share one table. The refused ones must leave the
    // three brackets as they were; "accepted" then adds serial 4, and the last case moves serial 2
    // to 25000, which still lies between 10000 and 30000. A bound equal to its neighbour's is
    // refused too, and serial 0 at 15000 fails because serial 1 stands at 10000.
    const struct { const char *name; int edit; int serial; double bound; double rate;
                   QString refusal; } cases[] = {
        {"new bracket below the one before", 0, 4, 25000, 20, rising},
        {"new bracket equal to the one before", 0, 4, 30000, 20, rising},
        {"edited bracket above the next", 2, 2, 35000, 10, rising},
        {"new first bracket above the next", 0, 0, 15000, 2, rising},
        {"repeated serial", 0, 3, 40000, 20, s("رقم الشريحة مكرر")},
        {"rate above 100", 0, 4, 40000, 100.5, s("يجب أن تكون نسبة الضريبة بين 0 و 100")},
        {"negative rate", 0, 4, 40000, -1, s("يجب أن تكون نسبة الضريبة بين 0 و 100")},
        {"negative bound", 0, -1, -10, 1, s("يجب ألا يكون مبلغ الشريحة سالباً")},
        {"accepted", 0, 4, 40000, 20, QString()},
        {"edited in place", 2, 2, 25000, 12, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(postBracket(c.edit, c.serial, c.bound, c.rate), c.refusal);
    }
    // Three brackets and the one accepted make 4; a refused row that had been stored would show
    // here.
    EXPECT_EQ(count(s("SELECT count(*) FROM WTAX")), 4);
    EXPECT_DOUBLE_EQ(number(s("SELECT T_SALA FROM WTAX WHERE T_SERL = 2")), 25000);
}

TEST_F(PayrollSettings, BracketDisplayColumns)
{
    setBrackets({{5000, 2}});
    // T_PAY is the bound times the rate rounded to a whole percent: 12.5 gives 12 and not 13, so
    // 10000 yields 1200, while 12.6 gives 13 and 1300.
    EXPECT_EQ(postBracket(0, 2, 10000, 12.5), QString());
    EXPECT_DOUBLE_EQ(number(s("SELECT T_PAY FROM WTAX WHERE T_SERL = 2")), 1200);   // 12 %
    EXPECT_EQ(postBracket(2, 2, 10000, 12.6), QString());
    EXPECT_DOUBLE_EQ(number(s("SELECT T_PAY FROM WTAX WHERE T_SERL = 2")), 1300);   // 13 %
    // Bracket 1 has no bracket before it, so its T_PAY2 is 0. For bracket 2 the column holds 100,
    // which is 2 % of the 5000 of bracket 1.
    EXPECT_EQ(postBracket(1, 1, 5000, 2), QString());
    EXPECT_DOUBLE_EQ(number(s("SELECT T_PAY2 FROM WTAX WHERE T_SERL = 1")), 0);
    EXPECT_EQ(postBracket(2, 2, 10000, 12.4), QString());
    EXPECT_DOUBLE_EQ(number(s("SELECT T_PAY FROM WTAX WHERE T_SERL = 2")), 1200);
    EXPECT_DOUBLE_EQ(number(s("SELECT T_PAY2 FROM WTAX WHERE T_SERL = 2")), 100);
}

TEST_F(PayrollSettings, OneRowOfExemptionsAndConstants)
{
    Platform::Dataset &exemptions = workers->TWTAX2;
    exemptions.open();
    // The refusal comes from append itself, before any field is filled, because the table already
    // holds its single row.
    const QString again = refusalOf([&] { exemptions.append(); });
    EXPECT_FALSE(again.isEmpty());
    if (exemptions.isEditing())
        exemptions.cancel();
    // The row may not be deleted either, so code that reads the settings can rely on finding one.
    EXPECT_FALSE(refusalOf([&] { exemptions.deleteRecord(); }).isEmpty());

    // The limits are tried on both sides: a percentage of 100 passes and 101 does not. An empty
    // max_dis passes, since it means no ceiling, while -5 is refused.
    const struct { const char *field; QVariant value; bool refused; } cases[] = {
        {"REDPC", -1, true}, {"max_dis", -5, true}, {"GlobalPc", 101, true},
        {"cur_code", 9, true}, {"GlobalPc", 100, false}, {"max_dis", QVariant(), false},
        {"REDPC", 9000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // Each case edits the same row, so an accepted value stays for the cases after it.
        exemptions.edit();
        exemptions.field(s(c.field)).setValue(c.value);
        EXPECT_EQ(!refusalOf([&] { exemptions.post(); }).isEmpty(), c.refused);
        if (exemptions.isEditing())
            exemptions.cancel();
    }
    EXPECT_EQ(count(s("SELECT count(*) FROM WTAX2")), 1);
    // 9000 comes from the last case; the -1 of the first was never stored.
    EXPECT_DOUBLE_EQ(number(s("SELECT REDPC FROM WTAX2")), 9000);
    EXPECT_TRUE(db().scalar(s("SELECT max_dis FROM WTAX2")).isNull());

    Platform::Dataset &constants = workers->Tratbconst;
    constants.open();
    EXPECT_FALSE(refusalOf([&] { constants.append(); }).isEmpty());
    if (constants.isEditing())
        constants.cancel();
    constants.edit();
    // No month has 32 days, so the post must be refused.
    constants.field(s("dayofmonth")).setValue(32);
    EXPECT_FALSE(refusalOf([&] { constants.post(); }).isEmpty());
    constants.cancel();
    EXPECT_EQ(count(s("SELECT count(*) FROM ratbconst")), 1);
}

// ---------------------------------------------------------------- loans and advances

class PayrollLoans : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        addEmployee(5, "سالم");
        addEmployee(6, "هاني");
        workers->WQard.open();
    }

    // The loan number is left unset on purpose: posting has to assign it. The result is the
    // refusal message, empty when the loan was stored.
    QString newLoan(qint64 employee, double amount, double instalment)
    {
        Platform::Dataset &loans = workers->WQard;
        loans.append();
        loans.field(s("WNum")).setValue(employee);
        loans.field(s("QAmnt")).setValue(amount);
        loans.field(s("KistAm")).setValue(instalment);
        const QString refusal = refusalOf([&] { loans.post(); });
        if (loans.isEditing())
            loans.cancel();
        return refusal;
    }

    // The row goes in by SQL, past the TWRATB dataset, so the tests bring the loan up to date
    // themselves, by calling rebalanceLoan or by posting the loan.
    void addSalaryRow(int month, double instalment, qint64 loan)
    {
        db().execute(s("INSERT INTO WRATB (WR_NUM, WR_MON, WR_YEAR, WR_GARAM, WR_QardNo) "
                       "VALUES (5, :m, 2024, :g, :q)"),
                     {{s("m"), month}, {s("g"), instalment}, {s("q"), loan}});
    }
};

TEST_F(PayrollLoans, NumbersNeverRepeat)
{
    EXPECT_EQ(Payroll::nextLoanNumber(db()), 1);
    EXPECT_EQ(newLoan(5, 1000, 200), QString());
    // count reads the first value of the query, here the loan number itself and not a number of
    // rows.
    EXPECT_EQ(count(s("SELECT QNum FROM WQard WHERE WNum = 5")), 1);
    // The next number is the highest one plus one, so a gap is not filled: with only loan 5 stored
    // it is 6, not 1.
    db().execute(s("UPDATE WQard SET QNum = 5"));
    EXPECT_EQ(Payroll::nextLoanNumber(db()), 6);

    // A number taken meanwhile is refused.
    Platform::Dataset &loans = workers->WQard;
    // The number is typed in by hand and belongs to a loan already stored. Employee 6 has no loan,
    // so only the number can be the reason for the refusal.
    loans.append();
    loans.field(s("QNum")).setValue(5);
    loans.field(s("WNum")).setValue(6);
    loans.field(s("QAmnt")).setValue(100);
    EXPECT_EQ(refusalOf([&] { loans.post(); }), s("تكرار رقم القرض"));
    loans.cancel();
}

TEST_F(PayrollLoans, OneOpenLoanAndAKnownEmployee)
{
    EXPECT_EQ(newLoan(5, 1000, 200), QString());
    // The rule is per employee: 5 still owes on loan 1 and is refused, while 6 may borrow.
    // Employee 9 was never added.
    EXPECT_EQ(newLoan(5, 500, 100), s("يوجد على الموظف غير مسدد، لا يمكن تسجيل قرض جديد"));
    EXPECT_EQ(newLoan(9, 500, 100), s("رقم الموظف غير مسجل"));
    EXPECT_EQ(newLoan(6, 500, 100), QString());

    // The open loan itself may be edited.
    Platform::Dataset &loans = workers->WQard;
    ASSERT_TRUE(loans.locate(s("QNum"), 1));
    loans.edit();
    loans.field(s("KistAm")).setValue(250);
    EXPECT_EQ(refusalOf([&] { loans.post(); }), QString());

    // Once repaid, a new loan is accepted.
    addSalaryRow(1, 1000, 1);
    // The salary row deducts the full 1000, but the loan counts as repaid only after this call has
    // worked out its balance again.
    Payroll::rebalanceLoan(db(), 1);
    EXPECT_EQ(newLoan(5, 300, 100), QString());
    // Two loans of employee 5 and one of employee 6; the two refused ones left no row.
    EXPECT_EQ(count(s("SELECT count(*) FROM WQard")), 3);
}

TEST_F(PayrollLoans, RepaidFollowsTheSalaryRows)
{
    ASSERT_EQ(newLoan(5, 1000, 200), QString());
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 1000);
    addSalaryRow(1, 300, 1);
    addSalaryRow(2, 200, 1);
    Platform::Dataset &loans = workers->WQard;
    // The dataset is read again and the loan posted with a new instalment, which makes the post
    // add up the salary rows: 300 + 200 = 500 paid, 500 left.
    loans.requery();
    loans.edit();
    loans.field(s("KistAm")).setValue(250);
    loans.post();
    EXPECT_DOUBLE_EQ(number(s("SELECT PayedAm FROM WQard")), 500);
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 500);

    // Saving a salary row that names the loan re-balances it.
    Platform::Dataset &rows = workers->TWRATB;
    // Opened only now, so that it includes the two rows inserted by SQL; month 2 is looked up in
    // it further down.
    rows.open();
    rows.append();
    rows.field(s("WR_NUM")).setValue(5);
    rows.field(s("WR_MON")).setValue(3);
    rows.field(s("WR_YEAR")).setValue(2024);
    rows.field(s("WR_GARAM")).setValue(100);
    rows.field(s("WR_QardNo")).setValue(1);
    rows.post();
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 400);
    rows.edit();
    // Taking the loan off the row must re-balance the loan it named before, not only the one it
    // names now: the 100 goes back and 400 becomes 500 again.
    rows.field(s("WR_QardNo")).setValue(0);
    rows.post();
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 500);

    // Deleting the salary row of 200 gives it back to the loan, in the delete.
    ASSERT_TRUE(rows.locate(s("WR_MON"), 2));
    // Cleared so that the text checked below can only come from the delete.
    m_messages.clear();
    rows.deleteRecord();
    // Only month 1 still names the loan, so 300 is paid and 700 is left of the 1000.
    EXPECT_DOUBLE_EQ(number(s("SELECT PayedAm FROM WQard")), 300);
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 700);
    EXPECT_EQ(db().scalar(s("SELECT LPayDate FROM WQard")).toString(),
              Platform::Clock::today().toString(Qt::ISODate));
    EXPECT_EQ(m_messages.lastText(),
              s("احتساب القرض\nرقم الموظف 5\nرقم القرض 1\nمبلغ مسدد 300.00"));
    // The open loans dataset shows the new balance without a requery here, so a window on it would
    // not keep the old figure.
    EXPECT_DOUBLE_EQ(loans.field(s("StillAm")).asFloat(), 700);
}

TEST_F(PayrollLoans, AdvancesNeedAnEmployeeADateAndAnAmount)
{
    Platform::Dataset &advances = workers->TWSOLAF;
    advances.open();
    // Each refused case breaks a single rule, so its refusal cannot be due to another. The last
    // case shows that the same employee may take two advances on one day.
    const struct { const char *name; qint64 employee; QDate date; double amount;
                   bool refused; } cases[] = {
        {"unknown employee", 9, QDate(2024, 3, 5), 100, true},
        {"no date", 5, QDate(), 100, true},
        {"amount 0", 5, QDate(2024, 3, 5), 0, true},
        {"negative amount", 5, QDate(2024, 3, 5), -20, true},
        {"accepted", 5, QDate(2024, 3, 5), 100, false},
        {"a second on the same day", 5, QDate(2024, 3, 5), 50, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        advances.append();
        advances.field(s("Ws_NUM")).setValue(c.employee);
        // An invalid date is not written to the field, so the case tests a date that was never
        // entered.
        if (c.date.isValid())
            advances.field(s("Ws_Date")).setValue(c.date);
        advances.field(s("Ws_Amnt")).setValue(c.amount);
        EXPECT_EQ(!refusalOf([&] { advances.post(); }).isEmpty(), c.refused);
        if (advances.isEditing())
            advances.cancel();
    }
    // USER_NO is not set by the test, so finding 1 in both accepted rows shows that posting fills
    // it in.
    EXPECT_EQ(count(s("SELECT count(*) FROM WSOLAF WHERE USER_NO = 1")), 2);
}

// ---------------------------------------------------------------- prices

class PayrollPrices : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        addCurrency(2, "دولار");
    }

    // Stored at nine o'clock, unlike the noon of storePayrollPrice, so the two sources can be told
    // apart.
    void addPrice(const QDate &day, double price)
    {
        db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                       "VALUES (2, :d, '09:00:00', :p)"), {{s("d"), day}, {s("p"), price}});
    }
};

TEST_F(PayrollPrices, AWholeMonthFillsItsMissingDays)
{
    addPrice(QDate(2024, 4, 3), 2.0);
    // April has 30 days and the 3rd already has a price, so 29 rows are written. The 15th only
    // names the month.
    EXPECT_EQ(Payroll::storePayrollPrice(db(), 2, QDate(2024, 4, 15), 1.41,
                                         Payroll::PriceSpan::WholeMonth),
              29);
    EXPECT_EQ(count(s("SELECT count(DISTINCT Cur_Date) FROM CurPrice WHERE Cur_Code = 2 "
                      "AND Cur_Date >= '2024-04-01' AND Cur_Date < '2024-05-01'")), 30);
    EXPECT_EQ(count(s("SELECT count(*) FROM CurPrice WHERE Cur_Date >= '2024-05-01' "
                      "OR Cur_Date < '2024-04-01'")), 0);
    EXPECT_EQ(count(s("SELECT count(*) FROM CurPrice WHERE Cur_Price = 1.41 "
                      "AND Cur_time = '12:00:00'")), 29);
    // The price of 2.0 stored earlier is kept and not replaced by 1.41.
    EXPECT_EQ(Payroll::storedPrice(db(), 2, QDate(2024, 4, 3)), 2.0);
    EXPECT_EQ(Payroll::storedPrice(db(), 2, QDate(2024, 4, 30)), 1.41);
    // A day without a price gives no value, not 0. Currency 1 gives 1.0 although no price was ever
    // stored for it.
    EXPECT_EQ(Payroll::storedPrice(db(), 2, QDate(2024, 5, 1)), std::nullopt);
    EXPECT_EQ(Payroll::storedPrice(db(), 1, QDate(2024, 5, 1)), 1.0);
}

TEST_F(PayrollPrices, OneDayKeepsAStoredPrice)
{
    addPrice(QDate(2024, 4, 3), 2.0);
    // The return value is the number of rows written: 0 when the day already has a price, 1 when
    // it had none.
    EXPECT_EQ(Payroll::storePayrollPrice(db(), 2, QDate(2024, 4, 3), 3.0,
                                         Payroll::PriceSpan::OneDay), 0);
    EXPECT_EQ(Payroll::storePayrollPrice(db(), 2, QDate(2024, 4, 4), 3.0,
                                         Payroll::PriceSpan::OneDay), 1);
    EXPECT_EQ(count(s("SELECT count(*) FROM CurPrice")), 2);
    EXPECT_EQ(Payroll::storedPrice(db(), 2, QDate(2024, 4, 3)), 2.0);
    // A price of 0 or below is refused before anything is written, as the unchanged count of 2
    // shows, even though a whole month was asked for.
    for (double refused : {0.0, -1.0}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(Payroll::storePayrollPrice(db(), 2, QDate(2024, 4, 9), refused,
                                                Payroll::PriceSpan::WholeMonth),
                     Platform::RuleError);
    }
    EXPECT_EQ(count(s("SELECT count(*) FROM CurPrice")), 2);
}

TEST_F(PayrollPrices, ThePriceFileStoresPricesAtNoon)
{
    Platform::Dataset &prices = workers->TCurPrices;
    prices.open();
    prices.append();
    prices.field(s("Cur_Code")).setValue(2);
    prices.field(s("Cur_Date")).setValue(QDate(2024, 4, 9));
    // Posting without a price is refused, but the new row stays in editing, so the lines below
    // complete that same row.
    EXPECT_EQ(refusalOf([&] { prices.post(); }), s("يجب أن يكون السعر أكبر من صفر"));
    prices.field(s("Cur_Price")).setValue(1.4);
    // The time entered is replaced by noon when the row is posted, so rows typed by hand match
    // those written by storePayrollPrice.
    prices.field(s("Cur_time")).setValue(QTime(8, 15));
    EXPECT_EQ(refusalOf([&] { prices.post(); }), QString());
    EXPECT_EQ(db().scalar(s("SELECT Cur_time FROM CurPrice")).toString(), s("12:00:00"));
}
