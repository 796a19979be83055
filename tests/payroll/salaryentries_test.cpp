#include "payrollfixture.h"

#include "payroll/payrollprices.h"
#include "payroll/salarycalculation.h"
#include "payroll/salaryentries.h"
#include "core/databasefiles.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "tests/core/businessfixture.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

// Salary rows put straight into WRATB and the lines of the entries they post.
class SalaryRowsTest : public PayrollTest
{
protected:
    void addAccount(double account, int currency, std::optional<double> parent = std::nullopt)
    {
        db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_FLW) "
                       "VALUES (:a, 'حساب', :c, :p)"),
                     {{s("a"), account}, {s("c"), currency},
                      {s("p"), parent ? QVariant(*parent) : QVariant()}});
    }

    // A salary row of March 2024 (or `month` of `year`) with its amounts; returns its key.
    qint64 addRow(qint64 number, double pay, double tax = 0, double advances = 0, double loan = 0,
                  double arrears = 0, int month = 3, int year = 2024)
    {
        db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, "
                       "wr_CurPrice, WR_PAYAM, WR_PAYAM2, WR_TAXAM, WR_TAXAM2, WR_SALAM, "
                       "WR_SALAM2, WR_GARAM, WR_GARAM2, WR_LATAM, WR_LATAM2) "
                       "VALUES (:n, 'موظف', :y, :m, 0, 4, :p, :p / 4, :t, :t / 4, :s, :s / 4, "
                       ":g, :g / 4, :l, :l / 4)"),
                     {{s("n"), number}, {s("y"), year}, {s("m"), month}, {s("p"), pay},
                      {s("t"), tax}, {s("s"), advances}, {s("g"), loan}, {s("l"), arrears}});
        return db().scalar(s("SELECT MAX(WR_SERNO) FROM WRATB")).toLongLong();
    }

    // The lines of entry `serial` as "account side amount foreign" in line order.
    QStringList lines(qint64 serial)
    {
        QStringList shown;
        Platform::Statement statement(db(), s("SELECT Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2 "
                                              "FROM AcTran WHERE Tr_DlSerNo = :e "
                                              "ORDER BY Tr_SerNo"));
        statement.bind({{s("e"), serial}});
        while (statement.next())
            shown << QString::number(statement.value(0).toDouble(), 'f', 0) + QLatin1Char(' ')
                    + statement.value(1).toString() + QLatin1Char(' ')
                    + QString::number(statement.value(2).toDouble()) + QLatin1Char(' ')
                    + QString::number(statement.value(3).toDouble());
        return shown;
    }

    // Debit less credit of an entry in the smallest local unit: 0 when it balances.
    qint64 imbalance(qint64 serial, int decimals)
    {
        const double unit = std::pow(10.0, decimals);
        qint64 difference = 0;
        Platform::Statement statement(db(), s("SELECT Tr_type, Tr_Amnt1 FROM AcTran "
                                              "WHERE Tr_DlSerNo = :e"));
        statement.bind({{s("e"), serial}});
        while (statement.next()) {
            const qint64 units = std::llround(statement.value(1).toDouble() * unit);
            difference += statement.value(0).toInt() == 1 ? units : -units;
        }
        return difference;
    }

    double balance(double account)
    {
        return number(s("SELECT COALESCE(MS_DBBAL, 0) - COALESCE(MS_CRBAL, 0) FROM Facmast "
                        "WHERE MS_NUM = :a"), {{s("a"), account}});
    }
};

// Project 1 with salary expense account 5101, employees 1 and 2 with their own accounts (1 and
// 2, local), the loan account 1301, the income-tax account 2201 (role 14), the cash box 1101,
// a dollar account 1401 and a euro account 1501; the income tax in dollars.
class SalaryEntries : public SalaryRowsTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        addCurrency(2, "دولار");
        addCurrency(3, "يورو");
        setExampleTax(2);
        db().execute(s("INSERT INTO WPROJ (code, desc11, acnum) VALUES (1, 'الإدارة', 5101)"));
        for (const auto &[account, currency] :
             std::initializer_list<std::pair<double, int>>{{5101, 1}, {1, 1}, {2, 1}, {1301, 1},
                                                           {2201, 1}, {1101, 1}, {1401, 2},
                                                           {1501, 3}})
            addAccount(account, currency);
        db().execute(s("UPDATE Accnts SET acno = 2201 WHERE no = 14"));
        addEmployee(1, "سالم");
        addEmployee(2, "خالد");
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1, W_SOLAC = '1301'"));
        workers->TWRATB.open();
    }
};

TEST_F(SalaryEntries, AccrualsOfTwoAndFourLines)
{
    const struct { const char *name; double pay, tax, advances, loan, arrears;
                   QStringList lines; } cases[] = {
        {"net pay and advances", 2500, 0, 300, 0, 100,
         {s("5101 1 2700 0"), s("1 2 2700 0")}},
        {"loan and tax", 2500, 120.5, 0, 200, 0,
         {s("5101 1 2820.5 0"), s("1 2 2500 0"), s("1301 2 200 0"), s("2201 2 120.5 0")}},
        {"negative net: the employee's line is a debit", -150, 0, 0, 400, 0,
         {s("5101 1 250 0"), s("1 1 150 0"), s("1301 2 400 0")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 row = addRow(1, c.pay, c.tax, c.advances, c.loan, c.arrears);
        const qint64 serial = Payroll::postSalaryAccrual(*workers, row);
        EXPECT_EQ(lines(serial), c.lines);
        EXPECT_EQ(imbalance(serial, 2), 0);
        EXPECT_EQ(count(s("SELECT WR_RCRD1 FROM WRATB WHERE WR_SERNO = :k"), {{s("k"), row}}),
                  serial);
        EXPECT_EQ(count(s("SELECT Dl_BType FROM AcDaly WHERE Dl_SerNo = :e"), {{s("e"), serial}}),
                  251);
        db().execute(s("DELETE FROM WRATB"));
    }
    // The accounts were re-balanced with the entries.
    EXPECT_DOUBLE_EQ(balance(5101), 2700 + 2820.5 + 250);
}

TEST_F(SalaryEntries, ForeignAccountsTakeTheirOwnCurrency)
{
    // The employee's account in dollars gets the row's dollar amounts; the tax account in euros
    // gets the local amount at the euro's rate of the entry's day.
    db().execute(s("UPDATE Facmast SET MS_CUR = 2 WHERE MS_NUM = 1"));
    db().execute(s("UPDATE Facmast SET MS_CUR = 3 WHERE MS_NUM = 2201"));
    db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                   "VALUES (3, '2024-03-31', '12:00:00', 5)"));
    const qint64 row = addRow(1, 2000, 100);
    const qint64 serial = Payroll::postSalaryAccrual(*workers, row);
    EXPECT_EQ(lines(serial), (QStringList{s("5101 1 2100 0"), s("1 2 2000 500"),
                                          s("2201 2 100 20")}));
    EXPECT_EQ(imbalance(serial, 2), 0);
}

// A loan typed in the loans window reaches the accrual of a taxed employee: the salary deducts
// its instalment (also when the employee file names a loans account, whose balance then gives
// no instalment of its own), the loan's balance follows the saved row, and the entry credits the
// employee file's loans account; project, employee, loan, tax, balanced. An employee whose file
// names no loans account has no account that holds the loan: the entry is refused, saying where
// the account is set, and the chart's employees' loans account 1206 is left alone, for the loans
// window booked nothing to it.
TEST_F(SalaryEntries, ALoanOfTheLoansWindowIsDeductedAndPosted)
{
    addAccount(1206, 1);
    Payroll::storePayrollPrice(db(), 2, QDate(2024, 3, 1), 3.5, Payroll::PriceSpan::WholeMonth);
    db().execute(s("UPDATE WORKER SET W_INTAX = 1, w_salary = 9000, W_SOLKST = 500"));
    workers->TWORKER.open();
    workers->MonthWorkDays = 30;
    const struct { const char *name; QVariant loanAccount; double credited; } cases[] = {
        {"the employee file's loans account", s("1301"), 1301},
        {"no loans account in the employee file", QVariant(), 0},
        {"a loans account that is no number", s("قروض"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("DELETE FROM WRATB"));
        db().execute(s("DELETE FROM WQard"));
        db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) "
                       "VALUES (1, 1, '2024-01-01', 1200, 200, 0, 1200)"));
        db().execute(s("UPDATE WORKER SET W_SOLAC = :a WHERE W_NUM = 1"), {{s("a"), c.loanAccount}});
        workers->TWORKER.requery();
        workers->TWRATB.requery();
        ASSERT_EQ(Payroll::startSalaryRow(*workers, 1, Payroll::SalaryPeriod::ofMonth(2024, 3)),
                  Payroll::RowStart::Started);
        EXPECT_DOUBLE_EQ(Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee),
                         1200);
        Payroll::saveSalaryRow(*workers, false);
        const qint64 row = count(s("SELECT WR_SERNO FROM WRATB WHERE WR_NUM = 1"));
        EXPECT_DOUBLE_EQ(number(s("SELECT WR_GARAM FROM WRATB")), 200);
        EXPECT_EQ(count(s("SELECT WR_QardNo FROM WRATB")), 1);
        EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 1000);
        const double pay = number(s("SELECT WR_PAYAM FROM WRATB"));
        const double tax = number(s("SELECT WR_TAXAM FROM WRATB"));
        ASSERT_GT(tax, 0);

        if (c.credited == 0) {
            const qint64 entries = count(s("SELECT COUNT(*) FROM AcDaly"));
            try {
                Payroll::postSalaryAccrual(*workers, row);
                ADD_FAILURE() << "a loan without an account was posted";
            } catch (const Platform::RuleError &error) {
                EXPECT_EQ(error.userMessage(),
                          s("ح/قرض الموظف غير مسجل\n"
                            "سجل حساب القرض في ملف الموظف: صفحة «أخرى»، خانة «حساب القروض»"));
            }
            EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcDaly")), entries);
            EXPECT_EQ(count(s("SELECT COALESCE(WR_RCRD1, 0) FROM WRATB")), 0);
            EXPECT_DOUBLE_EQ(balance(1206), 0);
            continue;
        }
        const qint64 serial = Payroll::postSalaryAccrual(*workers, row);
        EXPECT_EQ(lines(serial),
                  (QStringList{s("5101 1 ") + QString::number(pay + 200 + tax) + s(" 0"),
                               s("1 2 ") + QString::number(pay) + s(" 0"),
                               QString::number(c.credited) + s(" 2 200 0"),
                               s("2201 2 ") + QString::number(tax) + s(" 0")}));
        EXPECT_EQ(imbalance(serial, 2), 0);
        EXPECT_DOUBLE_EQ(balance(c.credited), -200);
        Payroll::cancelSalaryEntry(*workers, row, Payroll::EntryKind::Accrual);
    }
}

// The accrual credits a dollar employee's account with the payslip's dollar net, which is what
// the payment proposes and debits: once paid, his account stands at 0 in both currencies (the
// local net over the day's rate, 3494 / 3.5 = 998.29, would leave 0.04 dollars owing).
TEST_F(SalaryEntries, ADollarEmployeesAccountIsSettledInBothCurrencies)
{
    db().execute(s("UPDATE Facmast SET MS_CUR = 2 WHERE MS_NUM = 1"));
    db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                   "VALUES (2, '2024-03-31', '12:00:00', 3.5)"));
    db().execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, wr_curcode, "
                   "wr_CurPrice, WR_PAYAM, WR_PAYAM2) "
                   "VALUES (1, 'موظف', 2024, 3, 0, 2, 3.5, 3494, 998.33)"));
    const qint64 row = count(s("SELECT MAX(WR_SERNO) FROM WRATB"));
    const qint64 accrual = Payroll::postSalaryAccrual(*workers, row);
    EXPECT_EQ(lines(accrual), (QStringList{s("5101 1 3494 0"), s("1 2 3494 998.33")}));
    const Payroll::PaymentProposal proposal = Payroll::proposedPayment(*workers, row);
    EXPECT_DOUBLE_EQ(proposal.foreign, 998.33);
    Payroll::postSalaryPayment(*workers, row, QDate(2024, 4, 2), proposal.local,
                               proposal.foreign, 1401);
    EXPECT_DOUBLE_EQ(number(s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = 1")), 0);
    EXPECT_NEAR(number(s("SELECT MS_LBAL2 FROM Facmast WHERE MS_NUM = 1")), 0, 1e-9);
}

TEST_F(SalaryEntries, BalancedToTheUnitWhateverTheLocalDecimals)
{
    for (int decimals : {0, 2, 3}) {
        SCOPED_TRACE(decimals);
        dm->LocalDecimals = decimals;
        const qint64 row = addRow(1, 1000.4567, 33.3349, 10.0051, 5.5555, 0.3333);
        const qint64 serial = Payroll::postSalaryAccrual(*workers, row);
        EXPECT_EQ(imbalance(serial, decimals), 0);
        db().execute(s("DELETE FROM WRATB"));
    }
}

TEST_F(SalaryEntries, EntryDatesAndTexts)
{
    const qint64 leap = addRow(1, 100, 0, 0, 0, 0, 2, 2024);
    const qint64 serial = Payroll::postSalaryAccrual(*workers, leap);
    EXPECT_EQ(db().scalar(s("SELECT Dl_Date FROM AcDaly WHERE Dl_SerNo = :e"), {{s("e"), serial}})
                  .toDate(),
              QDate(2024, 2, 29));
    EXPECT_EQ(db().scalar(s("SELECT Dl_note1 FROM AcDaly WHERE Dl_SerNo = :e"), {{s("e"), serial}})
                  .toString(),
              s("استحقاق راتب 2/2024  سالم"));
    EXPECT_EQ(count(s("SELECT Dl_Bill FROM AcDaly WHERE Dl_SerNo = :e"), {{s("e"), serial}}), 1);
}

TEST_F(SalaryEntries, RefusalsWriteNothing)
{
    const qint64 zero = addRow(1, 0);
    EXPECT_THROW(Payroll::postSalaryAccrual(*workers, zero), Platform::RuleError);
    db().execute(s("UPDATE Accnts SET acno = 0 WHERE no = 14"));
    const qint64 taxed = addRow(2, 1000, 50);
    try {
        Payroll::postSalaryAccrual(*workers, taxed);
        ADD_FAILURE() << "a tax without its account was posted";
    } catch (const Platform::RuleError &error) {
        EXPECT_TRUE(error.userMessage().contains(s("ح/استقطاع ضريبة الدخل غير مسجل")));
    }
    db().execute(s("UPDATE WORKER SET W_WRKPL = NULL WHERE W_NUM = 2"));
    try {
        Payroll::postSalaryAccrual(*workers, taxed);
        ADD_FAILURE();
    } catch (const Platform::RuleError &error) {
        // Every failed check is listed.
        EXPECT_EQ(error.userMessage().split(QLatin1Char('\n')).first(),
                  s("لم يتم تحديد مكان العمل للموظف"));
        EXPECT_TRUE(error.userMessage().contains(s("ح/رواتب المشروع غير مسجل")));
    }
    logInAsClerk(QStringList{s("Rates")});
    const qint64 other = addRow(1, 500, 0, 0, 0, 0, 4);
    EXPECT_THROW(Payroll::postSalaryAccrual(*workers, other), Platform::RuleError);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcDaly")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcTran")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_RCRD1 > 0")), 0);
}

// A new empty company has no income-tax account (role 14): a salary with tax is then refused
// with the Arabic message naming that account and where it is set, one row at a time and in a
// batch, and nothing is written, not even to an account numbered 0 that the chart holds. The
// role left empty or missing altogether is refused the same way.
TEST_F(SalaryEntries, AnUnsetTaxAccountRefusesTheTaxedSalary)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString company = folder.filePath(s("new.mdb"));
    Core::DatabaseFiles::createCompanyFile(company);
    QVariant newCompanys;
    {
        Platform::Connection created(s("newcompany"));
        created.openReadOnly(company);
        newCompanys = created.scalar(s("SELECT acno FROM Accnts WHERE no = 14"));
    }
    ASSERT_EQ(newCompanys.toDouble(), 0);
    addAccount(0, 1);

    const struct { const char *name; bool row; QVariant account; } cases[] = {
        {"as a new empty company has it", true, newCompanys},
        {"empty", true, QVariant()},
        {"no row", false, QVariant()},
    };
    const QString refusal = s("ح/استقطاع ضريبة الدخل غير مسجل في ملف الحسابات\n"
                              "يحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.row)
            db().execute(s("UPDATE Accnts SET acno = :a WHERE no = 14"), {{s("a"), c.account}});
        else
            db().execute(s("DELETE FROM Accnts WHERE no = 14"));
        const qint64 taxed = addRow(1, 1000, 50);
        try {
            Payroll::postSalaryAccrual(*workers, taxed);
            ADD_FAILURE() << "a tax without its account was posted";
        } catch (const Platform::RuleError &error) {
            EXPECT_TRUE(error.userMessage().contains(refusal)) << error.userMessage().toStdString();
        }
        const Payroll::AccrualBatch batch = Payroll::postSalaryAccruals(*workers, {taxed});
        EXPECT_EQ(batch.posted, 0);
        ASSERT_EQ(batch.refused.size(), 1);
        // A batch lists each refusal on one line.
        EXPECT_TRUE(batch.refused.first().contains(QString(refusal).replace(QLatin1Char('\n'),
                                                                           QLatin1Char(' '))));
        // Without tax the same employee's salary posts.
        const qint64 untaxed = addRow(1, 1000, 0, 0, 0, 0, 4);
        EXPECT_GT(Payroll::postSalaryAccrual(*workers, untaxed), 0);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcTran WHERE Tr_Num = 0")), 0);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_RCRD1 > 0")), 1);
        db().execute(s("DELETE FROM WRATB"));
    }
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcTran WHERE Tr_Num = 0")), 0);
    EXPECT_DOUBLE_EQ(balance(0), 0);
}

TEST_F(SalaryEntries, PaymentAndCancelsInOrder)
{
    const qint64 row = addRow(1, 2500);
    EXPECT_THROW(Payroll::postSalaryPayment(*workers, row, QDate(2024, 4, 2), 2500, 625, 1101),
                 Platform::RuleError);   // not accrued yet
    const qint64 accrual = Payroll::postSalaryAccrual(*workers, row);
    EXPECT_THROW(Payroll::postSalaryAccrual(*workers, row), Platform::RuleError);
    const Payroll::PaymentProposal proposal = Payroll::proposedPayment(*workers, row);
    EXPECT_DOUBLE_EQ(proposal.local, 2500);
    EXPECT_THROW(Payroll::postSalaryPayment(*workers, row, QDate(2024, 4, 2), 0, 0, 1101),
                 Platform::RuleError);
    const qint64 payment =
        Payroll::postSalaryPayment(*workers, row, QDate(2024, 4, 2), proposal.local,
                                   proposal.foreign, 1101);
    EXPECT_EQ(lines(payment), (QStringList{s("1 1 2500 0"), s("1101 2 2500 0")}));
    EXPECT_DOUBLE_EQ(balance(1), 0);
    EXPECT_DOUBLE_EQ(balance(1101), -2500);

    // The accrual of a paid row stays until its payment is cancelled.
    EXPECT_THROW(Payroll::cancelSalaryEntry(*workers, row, Payroll::EntryKind::Accrual),
                 Platform::RuleError);
    EXPECT_EQ(Payroll::cancelSalaryEntry(*workers, row, Payroll::EntryKind::Payment), payment);
    EXPECT_EQ(Payroll::cancelSalaryEntry(*workers, row, Payroll::EntryKind::Accrual), accrual);
    EXPECT_EQ(m_messages.lastText(), s("تم إلغاء قيد الاستحقاق") + s("\n") + QString::number(accrual));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcDaly WHERE Deleted = 1")), 2);
    EXPECT_EQ(count(s("SELECT COALESCE(WR_RCRD1, 0) + COALESCE(WR_RCRD2, 0) FROM WRATB")), 0);
    for (double account : {5101.0, 1.0, 1101.0})
        EXPECT_DOUBLE_EQ(balance(account), 0);

    // Posting again writes a new entry.
    EXPECT_GT(Payroll::postSalaryAccrual(*workers, row), accrual);
}

TEST_F(SalaryEntries, ABatchPostsTheRestAndListsRefusalsOnce)
{
    const qint64 first = addRow(1, 1000);
    const qint64 refused = addRow(2, 900, 0, 0, 100);   // a loan, and no loan account
    db().execute(s("UPDATE WORKER SET W_SOLAC = NULL WHERE W_NUM = 2"));
    const qint64 posted = addRow(1, 700, 0, 0, 0, 0, 4);
    const qint64 postedSerial = Payroll::postSalaryAccrual(*workers, posted);
    const qint64 last = addRow(2, 600, 0, 0, 0, 0, 5);
    const Payroll::AccrualBatch batch =
        Payroll::postSalaryAccruals(*workers, {first, refused, posted, last});
    EXPECT_EQ(batch.posted, 2);
    EXPECT_EQ(batch.alreadyPosted, 1);
    ASSERT_EQ(batch.refused.size(), 1);
    EXPECT_TRUE(batch.refused.first().startsWith(s("2 ")));
    EXPECT_TRUE(batch.refused.first().contains(s("ح/قرض الموظف غير مسجل")));
    EXPECT_EQ(count(s("SELECT WR_RCRD1 FROM WRATB WHERE WR_SERNO = :k"), {{s("k"), posted}}),
              postedSerial);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_RCRD1 > 0")), 3);
    EXPECT_DOUBLE_EQ(balance(5101), 1000 + 700 + 600);
    EXPECT_DOUBLE_EQ(balance(2), -600);
}

// A batch takes each employee's own account with its currency from the chart, and refuses the
// row of an employee whose account the chart lacks.
TEST_F(SalaryEntries, ABatchTakesEachEmployeesAccountFromTheChart)
{
    addEmployee(3, "سعيد");
    db().execute(s("UPDATE WORKER SET W_WRKPL = 1 WHERE W_NUM = 3"));
    db().execute(s("UPDATE Facmast SET MS_CUR = 2 WHERE MS_NUM = 2"));   // the tax currency
    const qint64 local = addRow(1, 1000);
    const qint64 dollars = addRow(2, 800);
    const qint64 missing = addRow(3, 500);
    const Payroll::AccrualBatch batch =
        Payroll::postSalaryAccruals(*workers, {local, dollars, missing});
    EXPECT_EQ(batch.posted, 2);
    ASSERT_EQ(batch.refused.size(), 1);
    EXPECT_TRUE(batch.refused.first().startsWith(s("3 ")));
    EXPECT_TRUE(batch.refused.first().contains(s("ح/راتب الموظف غير مسجل في ملف الحسابات")));
    // ...and says where his account is opened.
    EXPECT_TRUE(batch.refused.first().contains(
        s("يفتح حسابه برقمه 3 في برنامج الدفاتر: «المحاسبة» ← «تسجيل الحسابات»")));
    auto entryOf = [this](qint64 row) {
        return qint64(count(s("SELECT COALESCE(WR_RCRD1, 0) FROM WRATB WHERE WR_SERNO = :k"),
                            {{s("k"), row}}));
    };
    EXPECT_EQ(lines(entryOf(local)), (QStringList{s("5101 1 1000 0"), s("1 2 1000 0")}));
    EXPECT_EQ(lines(entryOf(dollars)), (QStringList{s("5101 1 800 0"), s("2 2 800 200")}));
    EXPECT_EQ(entryOf(missing), 0);
}

namespace {

// The rows of a table as stored (rowid first), and the table put back as such rows were (its
// key sequence too); the rows shown column by column (SQLite's type and the value), the
// `skipped` columns only as set or null.
using TableRows = QList<QVariantList>;

TableRows storedRows(Platform::Connection &db, const QString &table)
{
    TableRows rows;
    Platform::Statement statement(db, QStringLiteral("SELECT rowid, * FROM ") + table
                                          + QStringLiteral(" ORDER BY rowid"));
    while (statement.next()) {
        QVariantList row;
        for (int column = 0; column < statement.columnCount(); ++column)
            row.append(statement.value(column));
        rows.append(row);
    }
    return rows;
}

void restoreRows(Platform::Connection &db, const QString &table, const TableRows &rows)
{
    db.execute(QStringLiteral("DELETE FROM ") + table);
    db.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :t"),
               {{QStringLiteral("t"), table}});
    const QStringList columns = db.columnNames(QStringLiteral("main"), table);
    QStringList places;
    for (int i = 0; i <= columns.size(); ++i)
        places.append(QLatin1Char('?') + QString::number(i + 1));
    for (const QVariantList &row : rows) {
        Platform::Statement insert(db, QStringLiteral("INSERT INTO ") + table
                                           + QStringLiteral(" (rowid, ")
                                           + columns.join(QStringLiteral(", "))
                                           + QStringLiteral(") VALUES (")
                                           + places.join(QStringLiteral(", ")) + QLatin1Char(')'));
        for (int i = 0; i < row.size(); ++i)
            insert.bindAt(i + 1, row[i]);
        insert.execute();
    }
}

QStringList shownRows(Platform::Connection &db, const QString &table,
                      const QStringList &skipped = {})
{
    QStringList shown;
    Platform::Statement statement(db, QStringLiteral("SELECT rowid, * FROM ") + table
                                          + QStringLiteral(" ORDER BY rowid"));
    while (statement.next()) {
        QStringList columns;
        for (int column = 0; column < statement.columnCount(); ++column) {
            const bool isNull = statement.value(column).isNull();
            if (skipped.contains(statement.columnName(column)))
                columns.append(statement.columnName(column) + QLatin1Char('=')
                               + (isNull ? QStringLiteral("null") : QStringLiteral("set")));
            else
                columns.append(statement.columnName(column) + QLatin1Char('=')
                               + QString::number(statement.value(column).typeId())
                               + QLatin1Char(':') + statement.value(column).toString());
        }
        shown.append(table + QLatin1Char(' ') + columns.join(QLatin1Char(' ')));
    }
    return shown;
}

} // namespace

// A batch writes its entries and re-balances its accounts without the journal's datasets: every
// column of every header, line, salary row and account it writes is what the same accruals
// posted one by one write (the creation and update times aside), with local and foreign
// accounts, entries of 2 and 4 lines, a negative net, accounts with an opening balance, an
// empty one and a section that is no final-account section, whatever the local decimals; each
// entry balances to the unit.
TEST_F(SalaryEntries, ABatchWritesWhatPostingOneByOneWrites)
{
    addEmployee(3, "سعيد");
    db().execute(s("UPDATE WORKER SET W_WRKPL = 1, W_SOLAC = '1401' WHERE W_NUM = 3"));
    addAccount(3, 2);   // employee 3's own account in dollars, his loan account too
    db().execute(s("UPDATE Facmast SET MS_CUR = 3 WHERE MS_NUM = 2201"));   // tax in euros
    db().execute(s("UPDATE Facmast SET MS_BBAL = 50, MS_TYPE = 7 WHERE MS_NUM = 5101"));
    db().execute(s("UPDATE Facmast SET MS_BBAL = 20, MS_BBAL2 = 5, MS_TYPE = 11 "
                   "WHERE MS_NUM = 3"));
    for (int month : {3, 4, 5})
        db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                       "VALUES (3, :d, '12:00:00', 5)"),
                     {{s("d"), QDate(2024, month, 1).addMonths(1).addDays(-1)}});
    const std::vector<qint64> keys{
        addRow(1, 2500.555, 0, 300.125, 0, 100.333), addRow(2, 2500, 120.5, 0, 200, 0),
        addRow(3, 1999.995, 33.3349, 10.0051, 5.5555, 0.3333),
        addRow(1, -150, 0, 0, 400, 0, 4), addRow(2, 1000.4567, 0, 0, 0, 0, 4),
        addRow(3, 700, 70, 0, 50, 0, 4), addRow(1, 800, 10, 0, 0, 0, 5)};
    const QStringList times{s("CrDate"), s("UpdDate"), s("Dl_Time")};
    const TableRows chart = storedRows(db(), s("Facmast"));
    const TableRows salaries = storedRows(db(), s("WRATB"));
    auto startAgain = [&] {
        restoreRows(db(), s("AcTran"), {});
        restoreRows(db(), s("AcDaly"), {});
        restoreRows(db(), s("Facmast"), chart);
        restoreRows(db(), s("WRATB"), salaries);
        for (Platform::Dataset *dataset : {&dm->facmast, &dm->AcDaly, &workers->TWRATB})
            if (dataset->isActive())
                dataset->requery();
    };
    auto written = [&] {
        return shownRows(db(), s("AcDaly"), times) + shownRows(db(), s("AcTran"))
            + shownRows(db(), s("WRATB")) + shownRows(db(), s("Facmast"));
    };
    for (int decimals : {0, 2, 3}) {
        SCOPED_TRACE(decimals);
        dm->LocalDecimals = decimals;
        startAgain();
        for (qint64 key : keys)
            Payroll::postSalaryAccrual(*workers, key);
        const QStringList posted = written();
        ASSERT_EQ(count(s("SELECT COUNT(*) FROM AcDaly")), qint64(keys.size()));
        startAgain();
        const Payroll::AccrualBatch batch = Payroll::postSalaryAccruals(*workers, keys);
        EXPECT_EQ(batch.posted, int(keys.size()));
        EXPECT_TRUE(batch.refused.isEmpty()) << batch.refused.join(s("\n")).toStdString();
        const QStringList together = written();
        EXPECT_EQ(together.size(), posted.size());
        for (int i = 0; i < posted.size() && i < together.size(); ++i)
            EXPECT_EQ(together[i].toStdString(), posted[i].toStdString());
        Platform::Statement entries(db(), s("SELECT Dl_SerNo FROM AcDaly"));
        while (entries.next())
            EXPECT_EQ(imbalance(entries.value(0).toLongLong(), decimals), 0);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcTran WHERE Tr_Num = 2201 AND Tr_Amnt2 > 0")), 4);
    }
}

TEST_F(SalaryEntries, TwoProcessesPostingOneRowMakeOneEntry)
{
    const qint64 row = addRow(1, 1000);
    QProcess one;
    QProcess two;
    for (QProcess *child : {&one, &two})
        child->start(s(DAFATIR_PAYROLL_ENTRY_CHILD), {root, QString::number(row)});
    for (QProcess *child : {&one, &two}) {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_NE(child->exitCode(), 3) << child->readAllStandardError().toStdString();
    }
    EXPECT_EQ(one.exitCode() + two.exitCode(), 1);   // one posted (0), one refused (1)
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcDaly WHERE Dl_BType = 251")), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM AcTran")), 2);
    EXPECT_EQ(count(s("SELECT WR_RCRD1 FROM WRATB")),
              count(s("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BType = 251")));
}

// The office of the company the first run makes, with no account set by hand: project 1 books
// its salaries to 5201 "الرواتب والأجور", employee 220502 has his own account under 2205 "ذمم
// الموظفين" and his loan account is the chart's 1206 "سلف وقروض الموظفين".
class FirstCompanySalaryEntries : public SalaryRowsTest
{
protected:
    FirstCompanySalaryEntries() { firstCompany = Core::FirstCompany::ReadyChart; }

    void SetUp() override
    {
        PayrollTest::SetUp();
        db().execute(s("INSERT INTO WPROJ (code, desc11, acnum) VALUES (1, 'الإدارة', 5201)"));
        addAccount(220502, 1, 2205);
        addEmployee(220502, "أحمد");
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1, W_SOLAC = '1206'"));
        workers->TWRATB.open();
    }
};

// A taxed employee's month posts at once: the tax goes to the ready chart's income tax withheld
// (role 14, 2204), the instalment to his loan account, and the entry balances.
TEST_F(FirstCompanySalaryEntries, ATaxedEmployeesAccrualPostsItsTaxWithoutSetUp)
{
    const qint64 row = addRow(220502, 800, 100, 0, 100);
    const qint64 serial = Payroll::postSalaryAccrual(*workers, row);
    EXPECT_EQ(lines(serial), (QStringList{s("5201 1 1000 0"), s("220502 2 800 0"),
                                          s("1206 2 100 0"), s("2204 2 100 0")}));
    EXPECT_EQ(imbalance(serial, 2), 0);
    EXPECT_DOUBLE_EQ(balance(2204), -100);
    EXPECT_DOUBLE_EQ(balance(5201), 1000);
}
