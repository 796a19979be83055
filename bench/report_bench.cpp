// Measures how long a list report of 20,000 rows takes to show its first preview page: reading
// the template, preparing every page (the page count is printed on each page) and drawing the
// first page at 100 %. Also measures preparing alone and drawing one page. Run:
// build/bench/report_bench (DAFATIR_BENCH_ROWS changes the row count).

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/report/reportpainter.h"
#include "platform/report/templateparser.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Platform;

namespace {

int rowCount()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("DAFATIR_BENCH_ROWS");
    return fromEnvironment > 0 ? fromEnvironment : 20000;
}

// An accounts table of generated rows with Arabic names, shared by every benchmark.
struct Fixture
{
    QTemporaryDir folder;
    Connection connection{QStringLiteral("report-bench")};
    std::unique_ptr<Dataset> accounts;
    int rows = rowCount();

    Fixture()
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

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

Report listReport()
{
    Report report(TemplateParser::parseFile(QStringLiteral(DAFATIR_TEMPLATES_DIR "/AcListPrint")));
    report.setVariable(QStringLiteral("title"), QStringLiteral("قائمة الحسابات"));
    report.setDataset(QStringLiteral("Facmast"), fixture().accounts.get());
    return report;
}

void FirstPreviewPage(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        Report report = listReport();
        const PreparedReport prepared = report.prepare();
        const QImage first = ReportPainter::renderPage(prepared.pages.front(), 1.0);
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

void DrawOnePage(benchmark::State &state)
{
    Report report = listReport();
    const PreparedReport prepared = report.prepare();
    for (auto _ : state) {
        const QImage page = ReportPainter::renderPage(prepared.pages[1], 1.0);
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(DrawOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
