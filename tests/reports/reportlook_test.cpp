/*
 * Builds twelve report windows in turn over one small balanced journal entry and saves a PNG of
 * each. A table pairs each file name with a tag and a factory, and one loop makes, shows, grabs
 * and closes the window. No report is run and no figure is checked, so the test fails only when a
 * picture can't be saved.
 */
#include "reportsfixture.h"

#include "reports/analysiswindows.h"
#include "reports/reportwindows.h"
#include "reports/tacbegbalf.h"
#include "reports/tacfinalf.h"
#include "reports/tacfinbalf.h"
#include "reports/tinvsumf.h"
#include "reports/tracdaly.h"
#include "reports/tracledger.h"
#include "reports/tsalesdbtsanf.h"
#include "reports/tstatisticsf.h"
#include "reports/tvatf.h"
#include "reports/tvatyearf.h"
#include "core/tdatamodule1.h"

#include <QDir>
#include <QTest>

#include <functional>
#include <memory>

// Pictures of the report windows as they first show, for a person to compare before and after
// a change of their common parts: written only when DAFATIR_SCREENSHOTS names a folder.
TEST_F(ReportsTest, ReportWindowPictures)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "DAFATIR_SCREENSHOTS not set";
    QDir().mkpath(folder);
    Reports::registerReportWindows();
    account(1101, std::nullopt);
    account(4101, std::nullopt);
    entry(QDate(2026, 5, 1), {{1101, 1, 50}, {4101, 2, 50}});
    using Make = std::function<Platform::FormWindow *()>;
    // Factories rather than ready windows, so each window is constructed in its own turn, after
    // the accounts and the entry exist.
    const struct
    {
        const char *file;
        int tag;
        Make make;
    } windows[] = {
        {"invsum", 1, [] { return new TInvSumF; }},
        {"begbal", 0, [] { return new TAcBegBalF; }},
        {"journal", 0, [] { return new TRAcDaly; }},
        {"vat", 0, [] { return new TVatF; }},
        {"vatyear", 0, [] { return new TVatYearF; }},
        {"statistics", 1, [] { return new TStatisticsF; }},
        {"salesdbts", 1, [] { return new TSalesDbtsAnF; }},
        {"salespurch", 0, [] { return new TSalesPurchF; }},
        {"sanfanalysis", 0, [] { return new TSanfAnalysisF; }},
        {"final", 0, [] { return new TAcFinalF; }},
        {"finbal", 1, [] { return new TAcFinBalF; }},
        {"ledger", 0, [] { return new TRAcLedger; }},
    };
    for (const auto &entry : windows) {
        SCOPED_TRACE(entry.file);
        std::unique_ptr<Platform::FormWindow> window(entry.make());
        // Set before show, so whatever the window does on showing already finds its tag.
        window->setTag(entry.tag);
        window->show();
        window->resize(1280, 760);
        // Lets the event loop run for 50 ms, so the new size is laid out before the grab.
        QTest::qWait(50);
        const QString file = QString::fromLatin1(entry.file) + QStringLiteral(".png");
        // A failed save is recorded under its traced name, and the remaining windows are still
        // pictured.
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(file)));
        window->close();
    }
}
