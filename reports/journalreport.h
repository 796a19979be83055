#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

class TDataModule1;

namespace Platform {
class Report;
} // namespace Platform

namespace Reports {

// The journal report ("تقرير اليومية"): the entries that are not cancelled, each as its lines
// (account name, debit or credit, line text; debit lines first) followed by one header row
// (entry number, document number, date, entry text), with the count of entries and the sums of
// debits and credits.
//
//     Reports::JournalReport journal(*DataModule1);
//     JournalReport::Filter filter;
//     filter.period = true; filter.from = ...; filter.to = ...;
//     const JournalReport::Result result = journal.build(filter);   // rows() is open on it
//
// The count and the sums come from one grouped statement (over the lines' balance index alone
// when only a period is chosen); the rows are one query over the entries and their lines,
// read a page at a time as they are shown or printed (never all at once, never a statement per
// entry or per row). Its columns: Debit, Credit, Bill, MDate, DayName (empty), Rcrd, Btype
// (250 on a line row, the entry's source type on a header row), Notes (the account's name, or
// its number when the chart lacks it; the entry text on a header row), TrNotes (the line
// text), BlSerNo (the source document, header rows), DlSerNo (the entry), Head (1 on a header
// row) and the order keys k1..k6.
//
// The rows shown and printed are the ones counted: every page of rows is read from the file as
// it was when the rows were counted. A page read after the file changed (another workstation
// posted, or this program corrected an entry) is refused and no further row is read: the
// report is outdated() and onBooksChanged is called; its owner then builds it again (rebuild)
// and says so. A read transaction is never held open while the user reads.
class JournalReport
{
public:
    enum class Order {
        DateEntry,      // " ORDER BY AcDaly.Dl_Date,AcDaly.Dl_rcrd,AcDaly.Dl_Bill"
        Entry,          // " ORDER BY AcDaly.Dl_rcrd,AcDaly.Dl_Bill"
        TypeDocument    // " ORDER BY AcDaly.Dl_btype,AcDaly.Dl_bill,AcDaly.Dl_rcrd"
    };

    // The filters of the window; an unset one lists everything.
    struct Filter
    {
        bool period = false;                // only entries dated from..to
        QDate from;
        QDate to;
        std::optional<int> type;            // a source type; 111..115 the cheque operation
        std::optional<std::pair<double, double>> documents;   // Dl_Bill range
        std::optional<std::pair<qint64, qint64>> entries;     // Dl_rcrd range
        Order order = Order::DateEntry;
    };

    // Thrown by the print's count of an entry's rows (entryRows) once the rows are outdated: a
    // print under way stops, so that it can be made again from the books as they are now.
    class BooksChanged : public std::runtime_error
    {
    public:
        BooksChanged() : std::runtime_error("the journal's books changed while it was read") {}
    };

    struct Result
    {
        int entries = 0;
        double debit = 0;     // rounded to the local decimals
        double credit = 0;
        bool anyDebit = false;   // whether any debit (credit) line was listed: an empty sum
        bool anyCredit = false;  // shows empty
    };

    explicit JournalReport(TDataModule1 &dataModule);
    ~JournalReport();
    JournalReport(const JournalReport &) = delete;
    JournalReport &operator=(const JournalReport &) = delete;

    // Builds the rows of the entries `filter` selects and opens rows() on them. A failing
    // statement throws DatabaseError.
    Result build(const Filter &filter);
    // The entries of document `serial` (Dl_BlSerNo), in entry order.
    Result buildForDocument(qint64 serial);
    // The entries of the operations on cheque `serial` (Dl_ChckNo), in date order.
    Result buildForCheque(qint64 serial);

    // Builds again the rows of the last build's selection (its filter, document or cheque) and
    // opens rows() on them. Throws as build() does.
    Result rebuild();

    // Whether the company file changed since the rows were built (read to see another
    // connection's commits), or a page of rows was refused since (outdated()).
    bool booksChanged();
    // Whether a page of rows was refused because the file changed since the rows were counted:
    // rows not read yet read as empty until the report is built again.
    bool outdated() const { return m_outdated; }
    // Called once when a page of rows is refused (from inside the read of a row: a view's
    // painting or a walk); the owner builds the report again once that read is over.
    std::function<void()> onBooksChanged;

    // The number of rows of the entry whose first row is row `row` (0-based) of rows(): its
    // lines and its header; 0 for a row that does not start an entry. Read from the rows
    // themselves, so that it counts what is shown and printed. Throws BooksChanged when the
    // rows are outdated.
    int entryRows(int row);

    // Hands the rows to the journal's print layout `report` ("DalyPrint", "DalyDetPrint"): the
    // dataset TAcDaly and the function EntryRows() (entryRows of the row being printed).
    void attachTo(Platform::Report &report);

    // The dates of the earliest and latest entry (invalid without entries).
    std::pair<QDate, QDate> entryDates() const;
    // The lowest and highest entry number (0 and 0 without entries).
    std::pair<qint64, qint64> entryNumbers() const;
    // The dates of document `serial` (both its date) and of the first and last entry of cheque
    // `serial`'s operations, for the date boxes of a report opened on them.
    QDate documentDate(qint64 serial) const;
    std::pair<QDate, QDate> chequeEntryDates(qint64 serial) const;

    // The document types that post entries (Counters rows whose Accnt is set), in type order.
    struct DocumentType
    {
        int type = 0;
        QString name;   // DescList
    };
    QList<DocumentType> documentTypes() const;

    // The window that opens a row's source: the entry window for a line row or a journal
    // entry, the document's own window otherwise (AccountStatement::sourceWindow). Fills the
    // hand-over values of DataModule1 (DocType, OpenBillSerNo, OpenKaedSerNo) from the current
    // row. Empty when there is no row or the type opens nothing.
    struct Source
    {
        QString windowClass;
        QString caption;
    };
    Source currentSource();

    Platform::Dataset &rows() { return m_rows; }
    const Result &result() const { return m_result; }

private:
    // What a build selects: the condition on the entries d with its parameters, the order keys
    // and, when the lines alone answer the sums (a period and nothing else), the condition on
    // the lines t.
    struct Selection
    {
        QString where;
        Platform::Params params;
        QString order;
        QString lines;
    };
    Result run(const Selection &selection);
    void readRows(const QVariantList &after, const Platform::Dataset::PageRowKeeper &keep);
    void readSums(const Selection &selection);
    bool pageStillCounted();

    TDataModule1 &m_dataModule;
    Platform::Dataset m_rows;
    Result m_result;
    Selection m_selection;
    bool m_built = false;
    bool m_building = false;
    bool m_outdated = false;
    qint64 m_lines = 0;         // the lines counted with the entries
    unsigned m_version = 0;     // the file's data version the rows were counted at
};

} // namespace Reports
