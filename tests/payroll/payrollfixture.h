#pragma once

#include "tests/personnel/personnelfixture.h"

#include "payroll/payrollrules.h"

// Company 1 with the personnel data module and every payroll rule on it, and short ways to set
// the income-tax settings and to put salary rows in.
class PayrollTest : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        Payroll::bindPayrollRules(*workers);
    }

    // The brackets (bound, rate) in serial order 1, 2, 3...
    void setBrackets(std::initializer_list<std::pair<double, double>> brackets)
    {
        db().execute(s("DELETE FROM WTAX"));
        int serial = 0;
        for (const auto &[bound, rate] : brackets)
            db().execute(s("INSERT INTO WTAX (T_SERL, T_SALA, T_NESB) VALUES (:n, :b, :r)"),
                         {{s("n"), ++serial}, {s("b"), bound}, {s("r"), rate}});
    }

    // The settings of the worked examples: resident exemption 9000, no other exemption, brackets
    // (10000, 5 %), (20000, 10 %), (30000, 15 %), tax currency `currency`.
    void setExampleTax(int currency = 1)
    {
        db().execute(s("UPDATE WTAX2 SET REDPC = 9000, WIFE = 0, KIDS = 0, relative_pay = 0, "
                       "UNIV = 0, rent = 0, house_buy = 0, medical_pay = 0, GlobalPc = NULL, "
                       "max_dis = NULL, cur_code = :c"), {{s("c"), currency}});
        setBrackets({{10000, 5}, {20000, 10}, {30000, 15}});
    }

    void addCurrency(int code, const char *name)
    {
        db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (:c, :n)"),
                     {{s("c"), code}, {s("n"), s(name)}});
    }

    double number(const QString &sql, const Platform::Params &params = {})
    {
        return db().scalar(sql, params).toDouble();
    }
};
