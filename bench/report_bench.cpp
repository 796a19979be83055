// Measures the report engine on generated data. Run: build/bench/report_bench
//   FirstPreviewPage     a list report of 20,000 rows up to its first page drawn after every
//                        page is prepared: reading the template, preparing every page (the page
//                        count is printed on each page) and drawing the first page at 100 %;
//                        PrepareOnly and DrawOnePage measure the two parts (DAFATIR_BENCH_ROWS
//                        changes the row count)
//   FirstShownPage/N     the same list of N rows (20,000 and 1,000,000) up to its first page as
//                        the preview shows it now: the first page laid out and drawn at 100 %
//                        while the later pages are still to be laid out (the run stops there)
//   PrepareAllPages/N    the same list of N rows with every page laid out, for comparison
//                        (DAFATIR_BENCH_LONG_ROWS changes the 1,000,000)
//   PreviewWindow/N      the same list of N rows (20,000 and 200,000) shown by the preview window
//                        as every printing window shows a report (TFrmPreview::previewReport,
//                        offscreen): first_page_ms is the time to the window shown on its first
//                        page, last_page_ms the time to the last page laid out (the page count
//                        final); DAFATIR_BENCH_PREVIEW_ROWS changes the 200,000
//   JournalIndexToPdf    the journal entry index (template AcKaedList) of 72,000 entries, 1,601
//                        A4 pages, prepared and written to PDF, as the preview's save does;
//                        the counters give the two parts in seconds
//   JournalIndexBareSqlite  the same 72,000 rows read with SQLite alone, in the index's order,
//                        their amounts summed; every row the PDF's pages show (running number,
//                        date, document, entry, amounts, text) and the grand totals are compared
//                        with the bare statements' once, outside the timing
//   JournalIndexPeakMemory  the largest resident memory of a separate run that prepares and
//                        writes 200,000 entries to PDF (4,445 pages)
// DAFATIR_BENCH_JOURNAL_ROWS changes the 72,000, DAFATIR_BENCH_PEAK_ROWS the 200,000.

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportpainter.h"
#include "platform/report/templateparser.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace Platform;

namespace {

int rowCount()
{
    return Bench::setting("DAFATIR_BENCH_ROWS", 20000);
}

int longRowCount()
{
    return Bench::setting("DAFATIR_BENCH_LONG_ROWS", 1000000);
}

// An accounts table of generated rows with Arabic names, one per row count, shared by every
// benchmark.
struct Fixture
{
    QTemporaryDir folder;
    Connection connection;
    std::unique_ptr<Dataset> accounts;
    int rows;

    explicit Fixture(int rowCount)
        : connection(QStringLiteral("report-bench-") + QString::number(rowCount))
        , rows(rowCount)
    {
        connection.open(folder.filePath(QStringLiteral("bench.db")), true);
        connection.executeScript(QStringLiteral(
            "CREATE TABLE Facmast (MS_NUM REAL PRIMARY KEY, MS_DESC TEXT(50), MS_LBAL REAL);"));
        connection.executeScript(QString(
            QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ")
            + QString::number(rows)
            + QStringLiteral(") INSERT INTO Facmast SELECT 1200000 + n, 'حساب العميل رقم ' || n,"
                             " (n % 977) * 13.25 - 4000 FROM s;")));
        accounts = std::make_unique<Dataset>(&connection);
        accounts->setTableName(QStringLiteral("Facmast"));
        accounts->open();
    }
};

// The fixtures made so far, by their row count; closed before the program ends, while the
// connections' bookkeeping is still there.
std::map<int, std::unique_ptr<Fixture>> &fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    return made;
}

Fixture &fixture(int rows = rowCount())
{
    std::unique_ptr<Fixture> &instance = fixtures()[rows];
    if (!instance)
        instance = std::make_unique<Fixture>(rows);
    return *instance;
}

Report listReport(Fixture &data = fixture())
{
    Report report(TemplateParser::parseFile(QStringLiteral(DAFATIR_TEMPLATES_DIR "/AcListPrint")));
    report.setVariable(QStringLiteral("title"), QStringLiteral("قائمة الحسابات"));
    report.setDataset(QStringLiteral("Facmast"), data.accounts.get());
    return report;
}

void FirstPreviewPage(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        Report report = listReport();
        const PreparedReport prepared = report.prepare();
        const QImage first = ReportPainter::renderPage(prepared.page(0), 1.0);
        benchmark::DoNotOptimize(first.constBits());
        pages = prepared.pageCount();
    }
    state.counters["rows"] = fixture().rows;
    state.counters["pages"] = pages;
}
BENCHMARK(FirstPreviewPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PrepareOnly(benchmark::State &state)
{
    for (auto _ : state) {
        Report report = listReport();
        benchmark::DoNotOptimize(report.prepare().pageCount());
    }
}
BENCHMARK(PrepareOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FirstShownPage(benchmark::State &state)
{
    Fixture &data = fixture(int(state.range(0)));
    for (auto _ : state) {
        Report report = listReport(data);
        PreparedReport pages;
        try {
            report.prepare(pages, [](const PreparedReport &ready) {
                const QImage first = ReportPainter::renderPage(ready.page(0), 1.0);
                benchmark::DoNotOptimize(first.constBits());
                throw Abort();
            });
        } catch (const Abort &) {
        }
    }
    state.counters["rows"] = data.rows;
}
BENCHMARK(FirstShownPage)->Arg(rowCount())->Arg(longRowCount())->Unit(benchmark::kMillisecond);

void PrepareAllPages(benchmark::State &state)
{
    Fixture &data = fixture(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        Report report = listReport(data);
        pages = report.prepare().pageCount();
    }
    state.counters["rows"] = data.rows;
    state.counters["pages"] = pages;
}
BENCHMARK(PrepareAllPages)->Arg(rowCount())->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PrepareAllPages)->Arg(longRowCount())->Unit(benchmark::kMillisecond)->Iterations(1);

int previewRowCount()
{
    return Bench::setting("DAFATIR_BENCH_PREVIEW_ROWS", 200000);
}

void PreviewWindow(benchmark::State &state)
{
    Fixture &data = fixture(int(state.range(0)));
    TFrmPreview preview;
    double firstPage = 0;
    double lastPage = 0;
    int pages = 0;
    for (auto _ : state) {
        Report report = listReport(data);
        QElapsedTimer timer;
        bool shown = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!preview.isVisible())
                return;
            if (!shown) {
                shown = true;
                firstPage += double(timer.nsecsElapsed()) / 1e6;
            }
            if (!preview.isPreparing()) {
                lastPage += double(timer.nsecsElapsed()) / 1e6;
                pages = preview.preparedReport()->pageCount();
                preview.reject();
            }
        });
        watch.start();
        timer.start();
        if (!preview.previewReport(report))
            state.SkipWithError("the preview failed");
    }
    state.counters["rows"] = data.rows;
    state.counters["pages"] = pages;
    state.counters["first_page_ms"] = firstPage / double(state.iterations());
    state.counters["last_page_ms"] = lastPage / double(state.iterations());
}
BENCHMARK(PreviewWindow)->Arg(rowCount())->Arg(previewRowCount())->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void DrawOnePage(benchmark::State &state)
{
    Report report = listReport();
    const PreparedReport prepared = report.prepare();
    for (auto _ : state) {
        const QImage page = ReportPainter::renderPage(prepared.page(1), 1.0);
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(DrawOnePage)->Unit(benchmark::kMillisecond);

int journalRows()
{
    return Bench::setting("DAFATIR_BENCH_JOURNAL_ROWS", 72000);
}

int peakRows()
{
    return Bench::setting("DAFATIR_BENCH_PEAK_ROWS", 200000);
}

// A journal entry index as the entries window fills it: one row per entry, dated over a year,
// with its document number, amounts and Arabic text, and the company's header options.
struct Journal
{
    QTemporaryDir folder;
    Connection connection;
    std::unique_ptr<Dataset> entries;
    std::unique_ptr<Dataset> options;
    int rows;

    explicit Journal(int rowCount)
        : connection(QStringLiteral("report-bench-journal-") + QString::number(rowCount))
        , rows(rowCount)
    {
        connection.open(path(), true);
        connection.executeScript(QStringLiteral(
            "CREATE TABLE AcKaedL (Dl_rcrd INTEGER, Dl_Date DATETIME, Dl_BType INTEGER,"
            " Dl_Bill REAL, Dl_note1 TEXT(50), Dl_note2 REAL, Dl_User TEXT(10), Dl_Cur INTEGER,"
            " Dl_SerNo INTEGER, Dl_BlSerNo INTEGER, Deleted BOOLEAN, Dl_Locked BOOLEAN,"
            " DbtAm REAL, CrdAm REAL, CurShort TEXT(5), BillName TEXT(25), BillNum REAL,"
            " BillClass INTEGER);"
            "CREATE TABLE GroupOptions (Ahead BLOB, Ehead BLOB, Logo BLOB);"
            "INSERT INTO GroupOptions VALUES (CAST('<p align=\"right\"><b>شركة النور للتجارة"
            " العامة</b><br/>عمّان - الأردن</p>' AS BLOB), CAST('<p><b>Al Nour General Trading"
            "</b><br/>Tel. +962 6 555 1234</p>' AS BLOB), NULL);"));
        connection.executeScript(QString(
            QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s"
                           " WHERE n < ")
            + QString::number(rows)
            + QStringLiteral(") INSERT INTO AcKaedL (Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill,"
                             " Dl_note1, Dl_SerNo, Deleted, DbtAm, CrdAm) SELECT n,"
                             " date('2025-01-01', '+' || (n * 365 / ") + QString::number(rows)
            + QStringLiteral(") || ' days'), 250, CASE WHEN n % 3 = 0 THEN 0 ELSE n % 9000 END,"
                             " 'قيد يومية رقم ' || n || ' - دفعة على الحساب لا غير', n, 0,"
                             " (n % 977) * 1013.25 + 0.5, (n % 977) * 1013.25 + 0.5 FROM s;")));
        entries = std::make_unique<Dataset>(&connection);
        entries->setTableName(QStringLiteral("AcKaedL"));
        entries->setIndexFieldNames(QStringLiteral("Dl_Date;Dl_rcrd"));
        entries->open();
        options = std::make_unique<Dataset>(&connection);
        options->setTableName(QStringLiteral("GroupOptions"));
        options->open();
    }

    QString path() const { return folder.filePath(QStringLiteral("journal.db")); }

    Report report() const
    {
        Report result(
            TemplateParser::parseFile(QStringLiteral(DAFATIR_TEMPLATES_DIR "/AcKaedList")));
        result.setDataset(QStringLiteral("AcKaedListTmp"), entries.get());
        result.setDataset(QStringLiteral("GroupOptions"), options.get());
        return result;
    }
};

Journal &journal()
{
    static Journal instance(journalRows());
    return instance;
}

// What the entry index's pages show: a row per entry (its running number, date, document
// number, empty for none, entry number, amounts and text, each as the value behind the text
// shown), then the grand totals.
Bench::Answer journalIndexShown(const PreparedReport &prepared)
{
    const QStringList rowItems{QStringLiteral("RowNo"), QStringLiteral("EntryDate"),
                               QStringLiteral("Bill"), QStringLiteral("Rcrd"),
                               QStringLiteral("Debit"), QStringLiteral("Credit")};
    Bench::Answer shown;
    QVariantList totals;
    for (int index = 0; index < prepared.pageCount(); ++index)
        for (const ReportItem &item : prepared.page(index).items) {
            if (item.name == rowItems.front())
                shown.emplace_back();
            if (rowItems.contains(item.name) && !shown.empty())
                shown.back().append(item.value);
            else if (item.name == QLatin1String("Note") && !shown.empty())
                shown.back().append(item.plainText());
            else if (item.name == QLatin1String("DbTot") || item.name == QLatin1String("CrTot"))
                totals.append(item.value);
        }
    shown.push_back(totals);
    return shown;
}

// The same rows and totals through SQLite alone.
Bench::Answer journalIndexAnswer(sqlite3 *db)
{
    Bench::Answer rows = Bench::bareAnswer(
        db, "SELECT row_number() OVER (ORDER BY Dl_Date, Dl_rcrd), Dl_Date, nullif(Dl_Bill, 0), "
            "Dl_rcrd, DbtAm, CrdAm, Dl_note1 FROM AcKaedL ORDER BY Dl_Date, Dl_rcrd");
    rows.push_back(Bench::bareAnswer(db, "SELECT total(DbtAm), total(CrdAm) FROM AcKaedL").front());
    return rows;
}

void JournalIndexToPdf(benchmark::State &state)
{
    const QString path = journal().folder.filePath(QStringLiteral("index.pdf"));
    int pages = 0;
    double prepareSeconds = 0;
    double pdfSeconds = 0;
    PreparedReport written;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Report report = journal().report();
        const PreparedReport prepared = report.prepare();
        prepareSeconds += timer.nsecsElapsed() / 1e9;
        timer.restart();
        if (!ReportExporter::toPdf(prepared, path))
            state.SkipWithError("the PDF was not written");
        pdfSeconds += timer.nsecsElapsed() / 1e9;
        pages = prepared.pageCount();
        written = prepared;
    }
    state.counters["rows"] = journal().rows;
    state.counters["pages"] = pages;
    state.counters["prepare_s"] = prepareSeconds / double(state.iterations());
    state.counters["pdf_s"] = pdfSeconds / double(state.iterations());
    state.counters["pdf_MB"] = QFileInfo(path).size() / 1e6;
    sqlite3 *db = Bench::openBare(journal().path(), Bench::FileKind::Other);
    Bench::checkAnswer(state, journalIndexShown(written), journalIndexAnswer(db));
    sqlite3_close(db);
}
BENCHMARK(JournalIndexToPdf)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

void JournalIndexBareSqlite(benchmark::State &state)
{
    sqlite3 *db = Bench::openBare(journal().path(), Bench::FileKind::Other);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Dl_rcrd, Dl_Date, Dl_Bill, Dl_rcrd, DbtAm, CrdAm, Dl_note1"
                       " FROM AcKaedL ORDER BY Dl_Date, Dl_rcrd",
                       -1, &statement, nullptr);
    for (auto _ : state) {
        double sum = 0;
        qint64 bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            sum += sqlite3_column_double(statement, 4) + sqlite3_column_double(statement, 5);
            bytes += sqlite3_column_bytes(statement, 1) + sqlite3_column_bytes(statement, 6);
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 6));
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    state.counters["rows"] = journal().rows;
}
BENCHMARK(JournalIndexBareSqlite)->Unit(benchmark::kMillisecond);

// The largest resident memory of this process so far, in megabytes (the high-water mark the
// kernel keeps, reset by resetPeak()).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A process started by another begins with the other's high-water mark; this starts it afresh
// from what the process holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Run in a process of its own (so that nothing measured before counts): prepares and writes
// `rows` entries to PDF and prints the figures.
int peakMemoryRun(int rows)
{
    resetPeak();
    const double before = peakMegabytes();
    Journal data(rows);
    const double withData = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    Report report = data.report();
    const PreparedReport prepared = report.prepare();
    const double prepareSeconds = timer.nsecsElapsed() / 1e9;
    const double afterPrepare = peakMegabytes();
    timer.restart();
    const bool written =
        ReportExporter::toPdf(prepared, data.folder.filePath(QStringLiteral("peak.pdf")));
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("rows %d pages %d start_MB %.1f data_MB %.1f prepare_MB %.1f peak_MB %.1f "
                "prepare_s %.2f pdf_s %.2f written %d\n",
                rows, prepared.pageCount(), before, withData, afterPrepare, peakMegabytes(),
                prepareSeconds, pdfSeconds, int(written));
    return written ? 0 : 1;
}

void JournalIndexPeakMemory(benchmark::State &state)
{
    QString output;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--peak-memory-rows=") + QString::number(peakRows())});
        child.waitForFinished(-1);
        output = QString::fromUtf8(child.readAllStandardOutput());
    }
    const QStringList words = output.simplified().split(QLatin1Char(' '));
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        state.counters[words[i].toStdString()] = words[i + 1].toDouble();
}
BENCHMARK(JournalIndexPeakMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication application(argc, argv);
    const QString peakOption = QStringLiteral("--peak-memory-rows=");
    for (const QString &argument : QCoreApplication::arguments())
        if (argument.startsWith(peakOption)) {
            const int code = peakMemoryRun(argument.mid(peakOption.size()).toInt());
            fixtures().clear();
            return code;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}
