#include "reportsfixture.h"

#include "reports/journalreport.h"
#include "core/tdatamodule1.h"
#include "platform/columninfo.h"

using Reports::JournalReport;

class JournalReportTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        account(1101, 0.0);
        account(2101, 0.0);
        account(4101, 0.0);
        // Entry numbers 1..4, documents 10, 20, 30, 40 of types 1, 1, 57, 250.
        first = entry(QDate(2026, 3, 2), {{4101, 2, 100.004, 0, "مبيعات"}, {2101, 1, 100.004}},
                      false, 1, 1, 501, 1);
        second = entry(QDate(2026, 3, 1), {{2101, 2, 30}, {1101, 1, 30}}, false, 2, 1, 502, 1);
        third = entry(QDate(2026, 4, 1), {{1101, 1, 7}, {2101, 2, 7}}, false, 3, 1, 0, 57);
        fourth = entry(QDate(2026, 3, 1), {}, false, 4, 1, 0, 250);
        entry(QDate(2026, 3, 3), {{1101, 1, 999}, {2101, 2, 999}}, true, 5, 1, 501, 1);
        for (const auto &[serial, bill] : {std::pair{first, 10}, {second, 20}, {third, 30},
                                           {fourth, 40}})
            db().execute(s("UPDATE AcDaly SET Dl_Bill = :b WHERE Dl_SerNo = :n"),
                         {{s("b"), bill}, {s("n"), serial}});
        db().execute(s("UPDATE AcDaly SET Dl_note2 = 112, Dl_ChckNo = 77 WHERE Dl_SerNo = :n"),
                     {{s("n"), third}});
    }

    // One column of the report's rows, in their order.
    QVariantList columnOf(const JournalReport &report, const char *column)
    {
        QVariantList values;
        Platform::Statement rows(db(), s("SELECT ") + s(column) + s(" FROM temp.")
                                           + Platform::quoteName(report.tableName())
                                           + s(" ORDER BY SerNo"));
        while (rows.next())
            values.append(rows.value(0).isNull() ? QVariant() : rows.value(0));
        return values;
    }

    // The entry serials of the header rows, in row order.
    QList<qint64> headers(const JournalReport &report)
    {
        QList<qint64> serials;
        Platform::Statement rows(db(), s("SELECT DlSerNo FROM temp.")
                                           + Platform::quoteName(report.tableName())
                                           + s(" WHERE Head = 1 ORDER BY SerNo"));
        while (rows.next())
            serials.append(rows.value(0).toLongLong());
        return serials;
    }

    qint64 first = 0, second = 0, third = 0, fourth = 0;
};

TEST_F(JournalReportTest, EachEntryListsItsLinesDebitFirstThenItsHeader)
{
    JournalReport report(*dm);
    const JournalReport::Result result = report.build({});
    EXPECT_EQ(result.entries, 4);
    EXPECT_EQ(headers(report), (QList<qint64>{second, fourth, first, third}));
    // The first entry by date: the debit line, the credit line, the header row.
    const QVariantList notes = columnOf(report, "Notes");
    EXPECT_EQ(notes.mid(0, 3), (QVariantList{s("حساب 1101"), s("حساب 2101"), s("قيد")}));
    EXPECT_EQ(columnOf(report, "Btype").mid(0, 3), (QVariantList{250.0, 250.0, 1.0}));
    EXPECT_EQ(columnOf(report, "Debit").mid(0, 3), (QVariantList{30.0, QVariant(), QVariant()}));
    EXPECT_EQ(columnOf(report, "Credit").mid(0, 3), (QVariantList{QVariant(), 30.0, QVariant()}));
    EXPECT_EQ(columnOf(report, "Rcrd").mid(0, 3), (QVariantList{QVariant(), QVariant(), 2.0}));
    EXPECT_EQ(columnOf(report, "BlSerNo").mid(0, 3), (QVariantList{QVariant(), QVariant(), 502.0}));
    // An entry without lines gives its header row alone.
    EXPECT_EQ(columnOf(report, "DlSerNo").at(3), QVariant(double(fourth)));
    // Sums in the local decimals, cancelled entries left out.
    EXPECT_DOUBLE_EQ(result.debit, 137.0);
    EXPECT_DOUBLE_EQ(result.credit, 137.0);
    dm->LocalDecimals = 3;
    EXPECT_DOUBLE_EQ(report.build({}).debit, 137.004);
}

TEST_F(JournalReportTest, FiltersAndOrders)
{
    struct Case
    {
        const char *name;
        JournalReport::Filter filter;
        QList<qint64> entries;
    };
    auto filter = [](auto change) {
        JournalReport::Filter f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"march", filter([](auto &f) {
             f.period = true;
             f.from = QDate(2026, 3, 1);
             f.to = QDate(2026, 3, 31);
         }), {second, fourth, first}},
        {"one day", filter([](auto &f) {
             f.period = true;
             f.from = f.to = QDate(2026, 3, 2);
         }), {first}},
        {"type 1", filter([](auto &f) { f.type = 1; }), {second, first}},
        {"cheque operation 112 by its code", filter([](auto &f) { f.type = 112; }), {third}},
        {"type 57", filter([](auto &f) { f.type = 57; }), {third}},
        {"documents 15..30", filter([](auto &f) { f.documents = std::pair{15.0, 30.0}; }),
         {second, third}},
        {"entries 2..3", filter([](auto &f) { f.entries = std::pair{qint64(2), qint64(3)}; }),
         {second, third}},
        {"by entry number", filter([](auto &f) { f.order = JournalReport::Order::Entry; }),
         {first, second, third, fourth}},
        {"by type and document",
         filter([](auto &f) { f.order = JournalReport::Order::TypeDocument; }),
         {first, second, third, fourth}},
    };
    JournalReport report(*dm);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JournalReport::Result result = report.build(c.filter);
        EXPECT_EQ(headers(report), c.entries);
        EXPECT_EQ(result.entries, c.entries.size());
    }
}

TEST_F(JournalReportTest, DocumentAndChequeSelections)
{
    JournalReport report(*dm);
    EXPECT_EQ(report.buildForDocument(501).entries, 1);   // the cancelled one left out
    EXPECT_EQ(headers(report), QList<qint64>{first});
    EXPECT_EQ(report.documentDate(501), QDate());          // no such Fbills row here
    EXPECT_EQ(report.buildForCheque(77).entries, 1);
    EXPECT_EQ(headers(report), QList<qint64>{third});
    EXPECT_EQ(report.chequeEntryDates(77), (std::pair{QDate(2026, 4, 1), QDate(2026, 4, 1)}));
    const JournalReport::Result none = report.buildForDocument(999);
    EXPECT_EQ(none.entries, 0);
    EXPECT_FALSE(none.anyDebit);
    EXPECT_TRUE(report.rows().isEmpty());
}

TEST_F(JournalReportTest, LineOfAnAccountGoneFromTheChartKeepsItsNumber)
{
    db().execute(s("DELETE FROM Facmast WHERE MS_NUM = 2101"));
    JournalReport report(*dm);
    JournalReport::Filter one;
    one.entries = std::pair{qint64(1), qint64(1)};
    const JournalReport::Result result = report.build(one);
    EXPECT_EQ(columnOf(report, "Notes"),
              (QVariantList{s("2101"), s("حساب 4101"), s("قيد")}));
    EXPECT_DOUBLE_EQ(result.debit, result.credit);
}

TEST_F(JournalReportTest, SourceOfARow)
{
    db().execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_Class) "
                   "VALUES (502, 1, 20, '2026-03-01', 3)"));
    JournalReport report(*dm);
    report.build({});
    Platform::Dataset &rows = report.rows();
    rows.first();                                // a line row: the entry window
    EXPECT_EQ(report.currentSource().windowClass, s("TAcKaedF"));
    EXPECT_EQ(dm->OpenKaedSerNo, second);
    rows.next();
    rows.next();                                 // the header of a restaurant bill
    const JournalReport::Source bill = report.currentSource();
    EXPECT_EQ(bill.windowClass, s("TRestSaleBilF"));
    EXPECT_EQ(bill.caption, s("فاتورة بيع مطعم"));
    EXPECT_EQ(dm->OpenBillSerNo, 502);
    EXPECT_EQ(dm->DocType, 1);
    rows.next();                                 // the header of a manual entry (250)
    EXPECT_EQ(report.currentSource().windowClass, s("TAcKaedF"));
}

TEST_F(JournalReportTest, RangesAndDocumentTypes)
{
    JournalReport report(*dm);
    EXPECT_EQ(report.entryDates(), (std::pair{QDate(2026, 3, 1), QDate(2026, 4, 1)}));
    EXPECT_EQ(report.entryNumbers(), (std::pair{qint64(1), qint64(5)}));
    db().execute(s("UPDATE Counters SET Accnt = 0"));
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No IN (3, 1)"));
    const QList<JournalReport::DocumentType> types = report.documentTypes();
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types.at(0).type, 1);
    EXPECT_EQ(types.at(1).type, 3);
}

TEST_F(JournalReportTest, TwoReportsAliveKeepTheirOwnRows)
{
    JournalReport all(*dm);
    all.build({});
    {
        JournalReport document(*dm);
        EXPECT_NE(document.tableName(), all.tableName());
        document.buildForDocument(501);
        EXPECT_EQ(headers(document), QList<qint64>{first});
    }
    EXPECT_EQ(headers(all).size(), 4);
    EXPECT_EQ(all.rows().recordCount(), 10);
    JournalReport again(*dm);
    EXPECT_NE(again.tableName(), all.tableName());
}
