#include "reportsfixture.h"

#include "reports/journalreport.h"
#include "core/tdatamodule1.h"
#include "platform/columninfo.h"

#include <QSet>

#include <algorithm>
#include <tuple>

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
    static QVariantList columnOf(JournalReport &report, const char *column)
    {
        QVariantList values;
        Platform::Dataset &rows = report.rows();
        const int field = rows.field(s(column)).index();
        for (int row = 0; row < rows.recordCount(); ++row) {
            const QVariant value = rows.valueAt(row, field);
            values.append(value.isNull() ? QVariant() : value);
        }
        return values;
    }

    // The entry serials of the header rows, in row order.
    static QList<qint64> headers(JournalReport &report)
    {
        QList<qint64> serials;
        const QVariantList heads = columnOf(report, "Head");
        const QVariantList entries = columnOf(report, "DlSerNo");
        for (qsizetype row = 0; row < heads.size(); ++row)
            if (heads[row].toInt() == 1)
                serials.append(entries[row].toLongLong());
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
        document.buildForDocument(501);
        EXPECT_EQ(headers(document), QList<qint64>{first});
    }
    EXPECT_EQ(headers(all).size(), 4);
    EXPECT_EQ(all.rows().recordCount(), 10);
}

// A journal longer than a screen's worth of reads is read a page at a time: walked forwards and
// backwards it gives every row once, in the order of the entries (date, number, document, with
// documents left empty first), each entry's debit lines, then its credit lines, then its header,
// and the first row of each entry carries its number of rows.
TEST_F(JournalReportTest, ALongJournalIsWalkedInOrderBothWays)
{
    fillLongJournal(1101, 2101);

    struct Entry
    {
        QString date;
        qint64 record = 0;
        QVariant bill;
        qint64 serial = 0;
    };
    QList<Entry> entries;
    Platform::Statement read(db(), s("SELECT Dl_Date, Dl_rcrd, Dl_Bill, Dl_SerNo FROM AcDaly"));
    while (read.next())
        entries.append({read.value(0).toString(), read.value(1).toLongLong(),
                        read.value(2).isNull() ? QVariant() : read.value(2),
                        read.value(3).toLongLong()});
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const double billA = a.bill.isValid() ? a.bill.toDouble() : -1;
        const double billB = b.bill.isValid() ? b.bill.toDouble() : -1;
        return std::tie(a.date, a.record, billA, a.serial)
            < std::tie(b.date, b.record, billB, b.serial);
    });
    // (entry, head, debit, entry rows) of every row, in order.
    using Row = std::tuple<qint64, int, bool, int>;
    QList<Row> expected;
    for (const Entry &e : entries) {
        if (e.serial % 50 == 0) {
            expected.append({e.serial, 1, false, 1});
            continue;
        }
        expected.append({e.serial, 0, true, 3});
        expected.append({e.serial, 0, false, 0});
        expected.append({e.serial, 1, false, 0});
    }

    JournalReport report(*dm);
    const JournalReport::Result result = report.build({});
    EXPECT_EQ(result.entries, 1500);
    EXPECT_DOUBLE_EQ(result.debit, 1470);
    Platform::Dataset &rows = report.rows();
    ASSERT_EQ(rows.recordCount(), expected.size());
    auto here = [&rows, &report]() {
        return Row{rows.field(s("DlSerNo")).asLongLong(), rows.field(s("Head")).asInt(),
                   !rows.field(s("Debit")).isNull(), report.entryRows(rows.currentRow())};
    };
    QList<Row> forwards;
    for (rows.first(); !rows.eof(); rows.next())
        forwards.append(here());
    EXPECT_EQ(forwards, expected);
    QList<Row> backwards;
    for (rows.last(); !rows.bof(); rows.prior())
        backwards.prepend(here());
    EXPECT_EQ(backwards, expected);
}

// A walk reads each page after the one before by the entries sorted alone and each entry's
// lines read by its serial; a jump and a walk backwards read by the rows' one sorted text. Every
// row reads the same, every column, either way, and where a page ends inside an entry (one
// entry here is longer than a page, with lines of either side, of neither and of none).
TEST_F(JournalReportTest, EveryRowReadsTheSameWalkedBackwardsOrAfterAJump)
{
    fillLongJournal(1101, 2101);
    db().execute(s("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 150) "
                   "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, Tr_Note) "
                   "SELECT 7, CASE k % 2 WHEN 0 THEN 1101 ELSE 2101 END, "
                   "CASE k % 4 WHEN 3 THEN NULL ELSE k % 3 END, k, k, 'سطر ' || k FROM n"));
    auto rowAt = [](Platform::Dataset &rows, int row) {
        QVariantList values;
        for (int field = 0; field < rows.fieldCount(); ++field)
            values.append(rows.valueAt(row, field));
        return values;
    };
    auto current = [](Platform::Dataset &rows) {
        QVariantList values;
        for (int field = 0; field < rows.fieldCount(); ++field)
            values.append(rows.fieldAt(field).value());
        return values;
    };

    JournalReport walked(*dm);
    walked.build({});
    Platform::Dataset &forwards = walked.rows();
    const int count = forwards.recordCount();
    ASSERT_EQ(count, 1500 + 2 * 1470 + 150);
    QList<QVariantList> expected;
    for (forwards.first(); !forwards.eof(); forwards.next())
        expected.append(current(forwards));
    ASSERT_EQ(expected.size(), count);
    // The long entry's rows together, its header last.
    const int dlSerNo = forwards.field(s("DlSerNo")).index();
    const int head = forwards.field(s("Head")).index();
    QList<int> ofEntry;
    for (int row = 0; row < count; ++row)
        if (expected[row][dlSerNo].toLongLong() == 7)
            ofEntry.append(row);
    ASSERT_EQ(ofEntry.size(), 153);
    EXPECT_EQ(ofEntry.back() - ofEntry.front(), 152);
    EXPECT_EQ(expected[ofEntry.back()][head].toInt(), 1);

    JournalReport backwards(*dm);
    backwards.build({});
    QList<QVariantList> read;
    for (backwards.rows().last(); !backwards.rows().bof(); backwards.rows().prior())
        read.prepend(current(backwards.rows()));
    EXPECT_EQ(read, expected);

    for (const int from : {count / 2, ofEntry.front() + 40}) {
        JournalReport jumped(*dm);
        jumped.build({});
        QList<QVariantList> rows;
        for (int row = from; row < count; ++row)
            rows.append(rowAt(jumped.rows(), row));
        EXPECT_EQ(rows, expected.mid(from)) << from;
    }
}

// The journal is read a page at a time long after it was counted. Another workstation posts
// entries, or cancels some and posts others, or this program corrects one, after the first
// screen was read: the rows read next are refused (none of them mixes with the rows counted),
// the report says it is outdated once, and built again its rows, walked to the end, add up to
// its count and sums, which are the books' as they are now. Nothing changed: nothing is refused.
TEST_F(JournalReportTest, RowsReadAfterTheBooksChangedAreRefusedAndBuiltAgainTheyAddUp)
{
    const struct
    {
        const char *name;
        bool anotherWorkstation;
        QString change;
    } cases[] = {
        {"nothing changes", false, QString()},
        {"another workstation posts 20 entries", true, postTwentyEntries()},
        {"another workstation cancels 30 entries and posts 20", true,
         s("UPDATE AcDaly SET Deleted = 1 WHERE Dl_SerNo IN (SELECT Dl_SerNo FROM AcDaly "
           "WHERE Deleted = 0 ORDER BY Dl_Date, Dl_rcrd LIMIT 30 OFFSET 10); ")
             + postTwentyEntries()},
        {"this program corrects an entry's amounts", false,
         s("UPDATE AcTran SET Tr_Amnt1 = 7 WHERE Tr_DlSerNo = (SELECT min(Dl_SerNo) "
           "FROM AcDaly)")},
    };
    struct Walked
    {
        int entries = 0;
        double debit = 0;
        double credit = 0;
        int repeated = 0;   // header rows of an entry met before
    };
    auto walk = [](JournalReport &report) {
        Walked walked;
        QSet<qint64> seen;
        Platform::Dataset &rows = report.rows();
        for (rows.first(); !rows.eof(); rows.next()) {
            walked.debit += rows.field(s("Debit")).asFloat();
            walked.credit += rows.field(s("Credit")).asFloat();
            if (rows.field(s("Head")).asInt() != 1)
                continue;
            ++walked.entries;
            const qint64 entry = rows.field(s("DlSerNo")).asLongLong();
            walked.repeated += seen.contains(entry) ? 1 : 0;
            seen.insert(entry);
        }
        return walked;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fillLongJournal(1101, 2101);
        JournalReport report(*dm);
        int told = 0;
        report.onBooksChanged = [&told] { ++told; };
        report.build({});
        Platform::Dataset &rows = report.rows();
        for (int row = 0; row < 30; ++row)
            rows.valueAt(row, rows.field(s("Notes")).index());
        if (!c.change.isEmpty())
            writeBooks(c.change, c.anotherWorkstation);
        const bool changed = !c.change.isEmpty();
        walk(report);
        EXPECT_EQ(report.outdated(), changed);
        EXPECT_EQ(told, changed ? 1 : 0);
        EXPECT_EQ(report.booksChanged(), changed);

        const JournalReport::Result result = changed ? report.rebuild() : report.result();
        EXPECT_FALSE(report.outdated());
        EXPECT_FALSE(report.booksChanged());
        const Walked walked = walk(report);
        EXPECT_EQ(walked.repeated, 0);
        EXPECT_EQ(walked.entries, result.entries);
        EXPECT_NEAR(walked.debit, result.debit, 0.001);
        EXPECT_NEAR(walked.credit, result.credit, 0.001);
        EXPECT_EQ(result.entries, db().scalar(s("SELECT count(*) FROM AcDaly "
                                                "WHERE Deleted = 0")).toInt());
        EXPECT_NEAR(result.debit,
                    db().scalar(s("SELECT total(t.Tr_Amnt1) FROM AcTran t JOIN AcDaly d ON "
                                  "d.Dl_SerNo = t.Tr_DlSerNo WHERE t.Tr_type = 1 "
                                  "AND d.Deleted = 0")).toDouble(), 0.001);
    }
}

// The sums of a period come from the lines alone, those of any other choice from the entries
// with their lines: the same figures either way, the cancelled entry and the dates outside the
// period left out.
TEST_F(JournalReportTest, PeriodSumsFromTheLinesAloneAgreeWithTheEntries)
{
    JournalReport report(*dm);
    JournalReport::Filter march;
    march.period = true;
    march.from = QDate(2026, 3, 1);
    march.to = QDate(2026, 3, 31);
    const JournalReport::Result lines = report.build(march);
    march.entries = std::pair{qint64(1), qint64(99)};   // the entries' statement answers
    const JournalReport::Result entries = report.build(march);
    EXPECT_EQ(lines.entries, 3);
    EXPECT_EQ(entries.entries, 3);
    EXPECT_DOUBLE_EQ(lines.debit, 130);
    EXPECT_DOUBLE_EQ(entries.debit, lines.debit);
    EXPECT_DOUBLE_EQ(entries.credit, lines.credit);
}
