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

#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "core/tdm1f.h"
#include "platform/connection.h"

#include <QDate>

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
    return Bench::employees(500);
}

constexpr int Types = 8;
constexpr int LeavesPerEmployee = 40;

struct Company : Bench::GeneratedCompany
{
    Company()
    {
        generate();
        openWithPersonnel();
    }

    void generate()
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard transaction(db);
        for (int type = 1; type <= Types; ++type)
            db.execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) VALUES (:t, :d, 1)"),
                       {{s("t"), type}, {s("d"), QString(s("نوع ") + QString::number(type))}});
        Bench::Employees employee(db, QString(), QString());
        for (int number = 1; number <= employees(); ++number) {
            employee.add(number);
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
    return Bench::runBenchmarks(argc, argv);
}
