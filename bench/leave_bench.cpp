// Measures the global rebuild of the leave balances (the days used of every balance row from the
// leave records, Personnel::LeaveRules::WRebalHoliday) on a generated company of 500 employees
// with 8 leave types (4,000 balance rows) and 20,000 leaves, beside the bare grouped update of
// the same rows through SQLite alone, in the same run:
//   GlobalRebuild      the rebuild as the leave types window runs it
//   BareGroupedUpdate  every balance set to the sum of its leaves (0 without leaves), each sum
//                      read through the leaves' index by employee and type, by one UPDATE in one
//                      transaction through SQLite alone (the fastest form found: an UPDATE from
//                      the leaves grouped first takes twice as long)
// Each side's balances, rebuilt once from stale figures outside the timing, are compared.
// Run: build/bench/leave_bench (DAFATIR_BENCH_EMPLOYEES changes the 500; the leaves are 40 an
// employee).

#include "personnel/leaverules.h"
#include "personnel/tdm_workers.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/tdm1f.h"
#include "platform/connection.h"

#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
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

// Every balance row with its days used, as a rebuild leaves them.
const char *const BalancesSql =
    "SELECT wt_wnum, wt_num, wt_rem FROM worker_holday ORDER BY wt_wnum, wt_num, rowid";

// The balances made stale, rebuilt by `rebuild`, and read: a rebuild that missed a row or
// summed the wrong leaves gives another answer.
Bench::Answer rebuiltFromStale(sqlite3 *db, const std::function<void()> &rebuild)
{
    sqlite3_exec(db, "UPDATE worker_holday SET wt_rem = 99", nullptr, nullptr, nullptr);
    rebuild();
    return Bench::bareAnswer(db, BalancesSql);
}

// The bare rebuild: every balance row given the sum of its leaves, or 0, in one transaction.
struct BareRebuild : Bench::BareStatements
{
    explicit BareRebuild(sqlite3 *db)
        : BareStatements(db, {"BEGIN IMMEDIATE",
                              "UPDATE worker_holday SET wt_rem = (SELECT round(total(WH_DAYS)) "
                              "FROM WHOLDAY WHERE WH_NUM = wt_wnum AND WH_TYPE = wt_num)",
                              "COMMIT"})
    {
    }
};

void BM_GlobalRebuild(benchmark::State &state)
{
    Company &c = company();
    Personnel::LeaveRules rules(c.dm1f->ADOAccnt);
    Bench::Counted counted(state, "BM_GlobalRebuild");
    for (auto _ : state)
        rules.WRebalHoliday();
    counted.done();
    state.counters["balances"] = employees() * Types;
    sqlite3 *db = Bench::openBare(c.path);
    const Bench::Answer program = rebuiltFromStale(db, [&rules] { rules.WRebalHoliday(); });
    Bench::Answer bare;
    {
        BareRebuild rebuild(db);
        bare = rebuiltFromStale(db, [&rebuild] { rebuild.run(); });
    }
    sqlite3_close(db);
    Bench::checkAnswer(state, program, bare);
}

void BM_BareGroupedUpdate(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = Bench::openBare(c.path);
    {
        BareRebuild rebuild(db);
        Bench::Counted counted(state, "BM_BareGroupedUpdate");
        for (auto _ : state)
            rebuild.run();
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
