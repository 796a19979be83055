#pragma once

#include "tests/core/businessfixture.h"

#include "core/itemcardview.h"

#include <QDate>
#include <QString>

// Company 1 with short ways to put items, stores and document lines into it.
class StockTest : public BusinessTest
{
protected:
    void addItem(double number, const char *name, double group = 0, int type = 0,
                 const char *original = nullptr)
    {
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_FLW, M_type, M_orgn, M_BBAL) "
                       "VALUES (:n, :d, :g, :t, :o, 0)"),
                     {{s("n"), number}, {s("d"), s(name)}, {s("g"), group}, {s("t"), type},
                      {s("o"), original ? QVariant(s(original)) : QVariant()}});
    }

    // A document row of `type` written straight into the table; returns its serial.
    qint64 addBill(int type, double number, const QDate &date, double account = 0,
                   bool cancelled = false)
    {
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Deleted) "
                       "VALUES (:t, :n, :d, :a, 'حساب', :x)"),
                     {{s("t"), type}, {s("n"), number}, {s("d"), date}, {s("a"), account},
                      {s("x"), cancelled}});
        return db().lastInsertId();
    }

    void addLine(qint64 bill, double item, int direction, double quantity, double price = 0,
                 int store = 1)
    {
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, Or_prc11, "
                       "Or_prc22, Or_InvNo) VALUES (:b, :i, :f, :q, :p, :p, :st)"),
                     {{s("b"), bill}, {s("i"), item}, {s("f"), direction}, {s("q"), quantity},
                      {s("p"), price}, {s("st"), store}});
    }

    // `count` incoming lines of `item` in `bill`, the i-th of quantity and amount i: a list or
    // card longer than what is read at once.
    void addIncomingLines(qint64 bill, double item, int count)
    {
        db().execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < :count) INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, "
                       "Or_qnt, Or_total2) SELECT :bill, :item, 1, i, i FROM n"),
                     {{s("bill"), bill}, {s("item"), item}, {s("count"), count}});
    }

    // A user who is no administrator, with the given rights on document type `type`, logged in.
    void logInClerk(int type, bool add, bool edit)
    {
        dm1f->ADOGroupsUsers.execute(
            s("INSERT INTO Users (Code, Name, Admin) VALUES ('7', 'كاتب', 0)"));
        dm1f->ADOGroupsUsers.execute(
            s("INSERT INTO UserFinDetail (UCode, BCode, \"All\", \"Add\", \"Edit\") "
              "VALUES ('7', :t, 0, :a, :e)"),
            {{s("t"), type}, {s("a"), add}, {s("e"), edit}});
        dm1f->CurUserCode = s("7");
        dm->CurUserCode = s("7");
    }

    double itemColumn(double item, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Finmast WHERE M_NUM = :n")
                               .arg(QLatin1String(column)),
                           {{s("n"), item}}).toDouble();
    }

    int countWhere(const char *sql, const Platform::Params &params = {})
    {
        return db().scalar(s(sql), params).toInt();
    }
};

// The item card as the item rules see it, with the Tag it was opened with.
class ItemCardStandIn : public Core::ItemCardView
{
public:
    explicit ItemCardStandIn(int tag) : m_tag(tag) {}
    int tag() const override { return m_tag; }
    void itemShown(const Shown &) override {}

private:
    int m_tag;
};
