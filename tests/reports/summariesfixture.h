/*
 * Stores items and documents by direct SQL inserts and holds the summaries object that tests
 * query. A test describes a document with its lines in one aggregate, and the insert helper writes
 * the header row first, because the line rows refer to it by serial. Totals are not derived from
 * the lines: net, VAT and payable hold just what the test gives. Results are then read back from a
 * dataset by key.
 */
#pragma once

#include "reportsfixture.h"

#include "reports/inventorysummaries.h"

#include <QDate>

#include <initializer_list>

// The report fixture with short ways to put items and documents with lines straight into the
// file, as saved documents are stored.
class SummariesTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Built after the base set-up because it takes a reference to *dm.
        summaries = std::make_unique<Reports::InventorySummaries>(*dm);
    }

    void TearDown() override
    {
        // Released before the base tear-down, so that it does not outlive the set-up it was built
        // on.
        summaries.reset();
        ReportsTest::TearDown();
    }

    void item(double number, const char *name, double opening = 0, double salesAccount = 0,
              double purchasesAccount = 0)
    {
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_BBAL, M_SALEAC, M_PUREAC) "
                       "VALUES (:n, :d, 'قطعة', :b, :sa, :pa)"),
                     {{s("n"), number}, {s("d"), s(name)}, {s("b"), opening},
                      {s("sa"), salesAccount}, {s("pa"), purchasesAccount}});
    }

    struct Line
    {
        double item;
        double quantity;
        // With the default of 1, a line's quantity times price is simply its quantity.
        double price = 1;    // local net unit price
        double bonus = 0;
        double count = 0;
        int store = 1;
    };

    struct Document
    {
        int type;
        QDate date;
        double account;
        // The list does not own its lines, and copying a Document does not extend their lifetime.
        std::initializer_list<Line> lines = {};
        bool cancelled = false;
        double pay = 0;      // local payable
        int project = 0;
        double number = 0;
        int flag = 0;        // the lines' direction; 0: by the type's Counters row
        QVariant due = QVariant();
        double net = 0;
        double vat = 0;
        int cls = 0;
    };

    qint64 document(const Document &d)
    {
        // A number of 0 takes the next from one counter shared by all types; an explicit number
        // leaves it alone, so 0, 7, 0 give 1, 7, 2.
        const double number = d.number ? d.number : ++m_documentNumber;
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Deleted, Bl_pay, "
                       "Bl_pay2, Bl_Project, Bl_EstDate, Bl_ntotal2, Bl_vatam2, Bl_Class, Bl_cur) "
                       "VALUES (:t, :n, :d, :a, :x, :p, :p, :prj, :due, :net, :vat, :cls, 1)"),
                     {{s("t"), d.type}, {s("n"), number}, {s("d"), d.date}, {s("a"), d.account},
                      {s("x"), d.cancelled}, {s("p"), d.pay},
                      {s("prj"), d.project ? QVariant(d.project) : QVariant()},
                      {s("due"), d.due}, {s("net"), d.net}, {s("vat"), d.vat},
                      {s("cls"), d.cls}});
        // Read before the line inserts, which could replace the last inserted id.
        const qint64 serial = db().lastInsertId();
        const int flag = d.flag ? d.flag
                                : db().scalar(s("SELECT Flag FROM Counters WHERE Counter_No = :t"),
                                              {{s("t"), d.type}}).toInt();
        // An empty list leaves a header without lines.
        for (const Line &line : d.lines)
            db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_qnt2, Or_prc11, "
                           "Or_Cntr, Or_Flag, Or_InvNo) VALUES (:b, :i, :q, :q2, :p, :c, :f, :st)"),
                         {{s("b"), serial}, {s("i"), line.item}, {s("q"), line.quantity},
                          {s("q2"), line.bonus}, {s("p"), line.price}, {s("c"), line.count},
                          {s("f"), flag}, {s("st"), line.store}});
        return serial;
    }

    static Reports::SummaryFilter period(const QDate &from, const QDate &to)
    {
        Reports::SummaryFilter filter;
        filter.from = from;
        filter.to = to;
        return filter;
    }

    // The value of `field` in the row whose `keyField` is `key` (invalid when no such row).
    static QVariant cell(Platform::Dataset &rows, const char *keyField, const QVariant &key,
                         const char *field)
    {
        // A successful search leaves the dataset on the found row, which the field is then read
        // from.
        if (!rows.locate(s(keyField), key))
            return QVariant();
        return rows.field(s(field)).value();
    }

    std::unique_ptr<Reports::InventorySummaries> summaries;
    double m_documentNumber = 0;
};
