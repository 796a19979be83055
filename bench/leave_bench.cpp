// Measures the global rebuild of the leave balances (the days used of every balance row from the
// leave records, Personnel::LeaveRules::WRebalHoliday) on a generated company of 500 employees
// with 8 leave types (4,000 balance rows) and 20,000 leaves, beside the bare grouped update of
// the same rows through SQLite alone, in the same run:
//   GlobalRebuild      the rebuild as the leave types window runs it
//   BareGroupedUpdate  the balances cleared, then set from the leaves grouped by employee and
//                      type, in one transaction on a plain SQLite handle
// Run: build/bench/leave_bench (DAFATIR_BENCH_EMPLOYEES changes the 500; the leaves are 40 an
// employee).

#include "personnel/leaverules.h"
#include "personnel/tdm_workers.h"

#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int employees()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("DAFATIR_BENCH_EMPLOYEES");
    return fromEnvironment > 0 ? fromEnvironment : 500;
}

constexpr int Types = 8;
constexpr int LeavesPerEmployee = 40;

struct Company
{
    QTemporaryDir folder;
    QString root;
    QString path;
    std::unique_ptr<TDm1F> dm1f;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TDM_WORKERS> workers;

    Company()
    {
        root = folder.filePath(s("DafatirDB"));
        Platform::Paths::setDataRoot(root);
        Core::prepareFirstRun(root);
        path = Core::CompanyOpening::companyFilePath(root, s("1"));
        generate();
        dm1f = std::make_unique<TDm1F>();
        Dm1F = dm1f.get();
        dm1f->DataModuleCreate();
        dm1f->CurUserCode = s("1");
        dm = std::make_unique<TDataModule1>(*dm1f);
        DataModule1 = dm.get();
        dm->DataModuleCreate();
        dm->CurUserCode = s("1");
        workers = std::make_unique<TDM_WORKERS>(*dm1f);
        DM_WORKERS = workers.get();
        workers->DataModuleCreate();
        Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"), s("شركة القياس"), root);
    }

    void generate()
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard transaction(db);
        for (int type = 1; type <= Types; ++type)
            db.execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) VALUES (:t, :d, 1)"),
                       {{s("t"), type}, {s("d"), QString(s("نوع ") + QString::number(type))}});
        for (int number = 1; number <= employees(); ++number) {
            db.execute(s("INSERT INTO WORKER (W_NUM, W_NAME, W_FLAG, W_BGWRK) "
                         "VALUES (:n, :name, 1, '2020-01-01')"),
                       {{s("n"), number}, {s("name"), QString(s("موظف ") + QString::number(number))}});
            QDate first(2023, 1, 1);
            for (int leave = 0; leave < LeavesPerEmployee; ++leave) {
                const int days = leave % 3 + 1;
                db.execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                             "VALUES (:n, :t, :f, :u, :d)"),
                           {{s("n"), number}, {s("t"), (number + leave) % Types + 1}, {s("f"), first},
                            {s("u"), first.addDays(days - 1)}, {s("d"), days}});
                first = first.addDays(days + 5);
            }
        }
        Personnel::LeaveRules(db).addMissingBalances();
        transaction.commit();
    }
};

Company &company()
{
    static Company generated;
    return generated;
}

void BM_GlobalRebuild(benchmark::State &state)
{
    Company &c = company();
    Personnel::LeaveRules rules(c.dm1f->ADOAccnt);
    for (auto _ : state)
        rules.WRebalHoliday();
    state.counters["balances"] = employees() * Types;
}

void BM_BareGroupedUpdate(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(c.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    for (auto _ : state) {
        sqlite3_exec(db,
                     "BEGIN; UPDATE worker_holday SET wt_rem = 0; "
                     "UPDATE worker_holday SET wt_rem = g.SDays FROM (SELECT WH_NUM, WH_TYPE, "
                     "SUM(WH_DAYS) AS SDays FROM WHOLDAY GROUP BY WH_NUM, WH_TYPE) AS g "
                     "WHERE worker_holday.wt_wnum = g.WH_NUM AND worker_holday.wt_num = g.WH_TYPE; "
                     "COMMIT;",
                     nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.counters["balances"] = employees() * Types;
}

} // namespace

BENCHMARK(BM_GlobalRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGroupedUpdate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
