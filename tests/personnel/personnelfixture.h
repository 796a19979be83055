#pragma once

#include "personnel/tdm_workers.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "tests/support/companytest.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>

// Company 1 opened with the personnel data module on it (DM_WORKERS), the administrator logged
// in, and short ways to put employees and their rows into the company and read them back.
class PersonnelTest : public TestSupport::CompanyTest
{
protected:
    static QString s(const char *text) { return QString::fromUtf8(text); }

    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(open());
        workers = std::make_unique<TDM_WORKERS>(*dm1f);
        DM_WORKERS = workers.get();
        workers->DataModuleCreate();
    }

    void TearDown() override
    {
        workers->closeAll();
        workers.reset();
        CompanyTest::TearDown();
    }

    Platform::Connection &db() { return dm1f->ADOAccnt; }
    Platform::Connection &users() { return dm1f->ADOGroupsUsers; }

    // A stored employee, written directly.
    void addEmployee(qint64 number, const char *name, int status = 1,
                     const QDate &hired = QDate(2020, 1, 1))
    {
        db().execute(s("INSERT INTO WORKER (W_NUM, W_NAME, W_FLAG, W_BGWRK, W_RATBTP, w_curcode, "
                       "w_salary, W_RATBDY, W_HRDAY, W_HRDAY2, W_INTAX) "
                       "VALUES (:n, :name, :flag, :hired, 1, 1, 3000, 100, '08:00:00', 8, 0)"),
                     {{s("n"), number}, {s("name"), s(name)}, {s("flag"), status},
                      {s("hired"), hired.isValid() ? QVariant(hired) : QVariant()}});
    }

    void addPeriod(qint64 number, const QDate &from, const QDate &to = QDate())
    {
        db().execute(s("INSERT INTO wsotpdt (ws_num, ws_rehiredt, ws_sotpdt) VALUES (:n, :f, :t)"),
                     {{s("n"), number}, {s("f"), from},
                      {s("t"), to.isValid() ? QVariant(to) : QVariant()}});
    }

    void addLeaveType(int number, const char *name)
    {
        db().execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) VALUES (:n, :d, 1)"),
                     {{s("n"), number}, {s("d"), s(name)}});
    }

    // A user who is not an administrator, logged in; with `rights` an Employees row holding
    // those rights set (and every other one unset).
    void logInAsClerk(std::optional<QStringList> rights)
    {
        users().execute(s("INSERT INTO Users (Code, Name, Admin, Payroll) VALUES ('7', 'موظف', 0, 1)"));
        if (rights) {
            users().execute(s("INSERT INTO Employees (userno) VALUES ('7')"));
            for (const QString &right : *rights)
                users().execute(s("UPDATE Employees SET ") + right + s(" = 1 WHERE userno = '7'"));
        }
        dm1f->CurUserCode = s("7");
        dm->CurUserCode = s("7");
    }

    int count(const QString &sql, const Platform::Params &params = {})
    {
        return db().scalar(sql, params).toInt();
    }

    // The service periods of an employee as "start..stop" texts in start order.
    QStringList periods(qint64 number)
    {
        QStringList shown;
        Platform::Statement rows(db(), s("SELECT ws_rehiredt, ws_sotpdt FROM wsotpdt "
                                         "WHERE ws_num = :n ORDER BY ws_rehiredt, Ws_SerNo"));
        rows.bind({{s("n"), number}});
        while (rows.next())
            shown.append(rows.value(0).toString() + s("..") + rows.value(1).toString());
        return shown;
    }

    static QString day(const QDate &date) { return date.toString(Qt::ISODate); }

    std::unique_ptr<TDM_WORKERS> workers;
};
