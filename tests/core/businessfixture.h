#pragma once

#include "core/rateprompt.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "tests/support/companytest.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

// A rate prompt that answers what the test puts in `answer` and counts the questions.
class ScriptedRates : public Core::RatePrompt
{
public:
    std::optional<double> answer;
    int asked = 0;
    std::optional<double> askRate(int, const QDate &) override
    {
        ++asked;
        return answer;
    }
};

// Company 1 opened with the data modules, and short ways to put accounts, items, currencies and
// documents into it and read stored values back.
class BusinessTest : public TestSupport::CompanyTest
{
protected:
    static QString s(const char *text) { return QString::fromUtf8(text); }

    void SetUp() override
    {
        CompanyTest::SetUp();
        prepareCompanyFile(root + QStringLiteral("/1.mdb"));
        ASSERT_TRUE(open());
    }

    // What a fixture does to the company file before it is opened (an older file made of it).
    virtual void prepareCompanyFile(const QString &) {}

    Platform::Connection &db() { return dm->connection(); }

    void addAccount(double number, const char *name, int currency = 1, double opening = 0,
                    double opening2 = 0)
    {
        db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_BBAL, MS_BBAL2, MS_LBAL, "
                       "MS_LBAL2, MS_FLW) VALUES (:n, :d, :c, :b, :b2, :b, :b2, 0)"),
                     {{s("n"), number}, {s("d"), s(name)}, {s("c"), currency}, {s("b"), opening},
                      {s("b2"), opening2}});
    }

    void addCurrency(int code, const char *name)
    {
        db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Frctn) VALUES (:c, :d, 2)"),
                     {{s("c"), code}, {s("d"), s(name)}});
    }

    void addRate(int code, const QDate &date, double rate, const char *time = "12:00:00")
    {
        db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                       "VALUES (:c, :d, :t, :p)"),
                     {{s("c"), code}, {s("d"), date.toString(Qt::ISODate)}, {s("t"), s(time)},
                      {s("p"), rate}});
    }

    // A saved document of `type` (written at once, as a routine writes it); fbills is opened
    // and left on it. Returns its serial.
    qint64 addDocument(int type, double number, const QDate &date, double account,
                       int currency = 1)
    {
        Platform::Dataset &bills = dm->fbills;
        if (!bills.isActive())
            bills.open();
        Platform::TransactionGuard tx(db());
        bills.append();
        bills.field(s("Bl_type")).setValue(type);
        bills.field(s("Bl_num")).setValue(number);
        bills.field(s("Bl_date")).setValue(date);
        bills.field(s("Bl_acno")).setValue(account);
        bills.field(s("Bl_cur")).setValue(currency);
        bills.field(s("Bl_CurPrice")).setValue(1);
        bills.post();
        tx.commit();
        return bills.field(s("Bl_SerNo")).asLongLong();
    }

    QVariant value(const char *sql, const Platform::Params &params = {})
    {
        return db().scalar(s(sql), params);
    }

    // A stored column of an account, read from the table (not the dataset).
    double accountColumn(double account, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Facmast WHERE MS_NUM = :n")
                               .arg(QLatin1String(column)),
                           {{s("n"), account}}).toDouble();
    }

    // A user who is not an administrator, with one rights row per code, each granting one flag.
    enum class Right { All, Add, Edit, Preview };
    void addUser(const char *code, std::initializer_list<std::pair<int, Right>> rights)
    {
        Platform::Connection &users = dm1f->ADOGroupsUsers;
        users.execute(s("INSERT INTO Users (Code, Name, Admin) VALUES (:c, :c, 0)"),
                      {{s("c"), s(code)}});
        for (const auto &[type, right] : rights)
            users.execute(s("INSERT INTO UserFinDetail (UCode, BCode, \"All\", \"Add\", "
                            "\"Edit\", Preview) VALUES (:c, :t, :all, :add, :edit, :preview)"),
                          {{s("c"), s(code)}, {s("t"), type}, {s("all"), right == Right::All},
                           {s("add"), right == Right::Add}, {s("edit"), right == Right::Edit},
                           {s("preview"), right == Right::Preview}});
    }

    // Makes `user` the logged-in user, as the login does (his administrator flag included).
    void logInAs(const char *user)
    {
        dm1f->CurUserCode = s(user);
        dm->CurUserCode = s(user);
        dm->IsAdmin = dm1f->ADOGroupsUsers
                          .scalar(s("SELECT Admin FROM Users WHERE Code = :c"), {{s("c"), s(user)}})
                          .toBool();
    }

    // What a routine says when the user lacks the right it needs.
    static QString noRightsMessage()
    {
        return s("ليس لديك صلاحيات التعامل مع المستند") + QLatin1Char('\n')
            + s("راجع الصلاحيات من مدير النظام");
    }

    int count(const char *table)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
};
