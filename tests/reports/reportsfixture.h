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

    std::unique_ptr<TDmAc> dmAc;
    int m_record = 0;
};
