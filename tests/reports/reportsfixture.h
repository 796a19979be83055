#pragma once

#include "accounting/tdmac.h"
#include "tests/core/businessfixture.h"

#include <memory>

// Company 1 with the accounting data module, and short ways to lay out a chart and post
// entries straight into the journal.
class ReportsTest : public BusinessTest
{
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        dmAc = std::make_unique<TDmAc>(*dm1f);
        DmAc = dmAc.get();
    }

    void TearDown() override
    {
        dmAc.reset();
        BusinessTest::TearDown();
    }

    // An account under `parent` (none: a top-level account without parent).
    void account(double number, std::optional<double> parent, double opening = 0,
                 int currency = 1, double opening2 = 0)
    {
        addAccount(number, "حساب", currency, opening, opening2);
        db().execute(s("UPDATE Facmast SET MS_FLW = :p, MS_DESC = :d WHERE MS_NUM = :n"),
                     {{s("p"), parent ? QVariant(*parent) : QVariant()}, {s("n"), number},
                      {s("d"), QString(s("حساب ") + QString::number(qint64(number)))}});
    }

    struct Line
    {
        double account;
        int type;          // 1 debit, 2 credit
        double amount;
        double amount2 = 0;
        const char *note = nullptr;
    };

    // One entry; returns its serial.
    qint64 entry(const QDate &date, std::initializer_list<Line> lines, bool cancelled = false,
                 int record = 0, int currency = 1, qint64 document = 0, int documentType = 0,
                 const QVariant &time = QVariant())
    {
        db().execute(s("INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted, Dl_Cur, Dl_BlSerNo, "
                       "Dl_BType, Dl_Bill, Dl_note1, Dl_Time) "
                       "VALUES (:d, :r, :x, :c, :b, :t, :r, 'قيد', :tm)"),
                     {{s("d"), date.isValid() ? QVariant(date) : QVariant()},
                      {s("r"), record ? record : ++m_record}, {s("x"), cancelled},
                      {s("c"), currency}, {s("b"), document}, {s("t"), documentType},
                      {s("tm"), time}});
        const qint64 serial = db().lastInsertId();
        for (const Line &line : lines)
            db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, "
                           "Tr_Note) VALUES (:e, :n, :t, :a, :a2, :note)"),
                         {{s("e"), serial}, {s("n"), line.account}, {s("t"), line.type},
                          {s("a"), line.amount},
                          {s("a2"), line.amount2 != 0 ? line.amount2 : line.amount},
                          {s("note"), line.note ? QVariant(s(line.note)) : QVariant()}});
        return serial;
    }

    // Replaces the entries by 1,500 dated 1 to 7 May 2026 (entry numbers k % 300, documents
    // empty or k % 3), more rows than a query reads whole: two lines an entry of one unit each,
    // the credit (to `credit`) written first, the debit to `debit`; every fiftieth entry has
    // none.
    void fillLongJournal(double debit, double credit)
    {
        db().execute(s("DELETE FROM AcTran"));
        db().execute(s("DELETE FROM AcDaly"));
        db().execute(s("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n "
                       "WHERE k < 1500) INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted, Dl_Cur, "
                       "Dl_BlSerNo, Dl_BType, Dl_Bill, Dl_note1) SELECT date('2026-05-01', '+' "
                       "|| (k % 7) || ' days'), k % 300, 0, 1, 0, 1, CASE k % 5 WHEN 0 THEN NULL "
                       "ELSE k % 3 END, 'قيد' FROM n"));
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                       "SELECT Dl_SerNo, :c, 2, 1, 1 FROM AcDaly WHERE Dl_SerNo % 50 <> 0 "
                       "UNION ALL SELECT Dl_SerNo, :d, 1, 1, 1 FROM AcDaly "
                       "WHERE Dl_SerNo % 50 <> 0"),
                     {{s("c"), credit}, {s("d"), debit}});
    }

    // A script posting 20 entries of 400 (debit 1101, credit 2101) dated in the long journal's
    // week, numbered 901 to 920.
    static QString postTwentyEntries()
    {
        return s("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 20) "
                 "INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Deleted, Dl_Cur, Dl_BlSerNo, Dl_BType, "
                 "Dl_note1) SELECT '2026-05-0' || (1 + k % 7), 900 + k, 0, 1, 0, 1, 'قيد جديد' "
                 "FROM n; INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2) "
                 "SELECT Dl_SerNo, 1101, 1, 400, 400 FROM AcDaly WHERE Dl_rcrd > 900 UNION ALL "
                 "SELECT Dl_SerNo, 2101, 2, 400, 400 FROM AcDaly WHERE Dl_rcrd > 900;");
    }

    // Runs `script` in one transaction on the company file: through a connection of its own, as
    // another workstation writes, or through the program's.
    void writeBooks(const QString &script, bool anotherWorkstation)
    {
        Platform::Connection workstation(s("another-workstation"));
        if (anotherWorkstation)
            workstation.open(db().path());
        Platform::Connection &writer = anotherWorkstation ? workstation : db();
        Platform::TransactionGuard tx(writer);
        writer.executeScript(script);
        tx.commit();
    }

    std::unique_ptr<TDmAc> dmAc;
    int m_record = 0;
};
