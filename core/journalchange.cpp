// The moved figures of a posting: the stored figures of the accounts whose lines an entry
// changes, moved by the change instead of summed again from every line.

#include "balances.h"
#include "balances_p.h"

#include "businessrules_p.h"
#include "datasettransaction.h"

#include "platform/clock.h"
#include "platform/datasetrow.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"
#include "platform/storednumber.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace Core {

using namespace Rules;
using namespace Balancing;

namespace {

// A number as SQL's sums and comparisons take it: a value stored as an integer or a real; an
// empty one is nothing; a text or blob cannot be added here.
struct Figure
{
    bool known = true;
    std::optional<double> value;
};

Figure figureOf(const QVariant &stored)
{
    if (isNull(stored))
        return {};
    const int type = stored.typeId();
    if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
        return {true, stored.toDouble()};
    return {false, std::nullopt};
}

// Whether two stored values are equal as SQL's = finds them between values of one column.
bool sameStored(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b))
        return false;
    const Figure x = figureOf(a);
    const Figure y = figureOf(b);
    if (x.value && y.value)
        return *x.value == *y.value;
    return a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString
        && a.toString() == b.toString();
}

} // namespace

struct JournalChange::Private
{
    // A line of an entry as the re-balance counts it.
    struct Line
    {
        double account = 0;
        int side = 0;   // 1 debit, 2 credit, 0 neither
        std::optional<double> amount, amount2;
        bool counted = false;   // not cancelled
        bool known = true;      // every value one the re-balance's sums take as read here
        QVariant date, number;  // the line's date and its entry's number, as stored
    };
    // What an account was before the change: in step, and the latest date of its lines.
    struct Watched
    {
        bool balanced = false;
        QVariant lastDate;
    };

    explicit Private(TDataModule1 &module)
        : dm(module)
        , db(module.connection())
        , kept(keepsBalancedList(db))
    {
    }

    std::vector<Line> readLines(qint64 serial)
    {
        Platform::Statement statement(
            db, text("SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1, t.Tr_Amnt2, t.Tr_Deleted, t.Tr_Date, "
                     "d.Dl_rcrd FROM AcTran t LEFT JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                     "WHERE t.Tr_DlSerNo = ?1 AND t.Tr_Num IS NOT NULL"));
        statement.bindAt(1, serial);
        std::vector<Line> lines;
        while (statement.next()) {
            Line line;
            const Figure account = figureOf(statement.value(0));
            const Figure side = figureOf(statement.value(1));
            const Figure amount = figureOf(statement.value(2));
            const Figure amount2 = figureOf(statement.value(3));
            const Figure cancelled = figureOf(statement.value(4));
            line.known = account.known && account.value && side.known && amount.known
                && amount2.known && cancelled.known && cancelled.value;
            line.account = account.value.value_or(0);
            line.side = side.value == 1.0 ? 1 : side.value == 2.0 ? 2 : 0;
            line.amount = amount.value;
            line.amount2 = amount2.value;
            line.counted = cancelled.value == 0.0;
            line.date = statement.value(5);
            line.number = statement.value(6);
            lines.push_back(line);
        }
        return lines;
    }

    // The latest date of the account's lines not cancelled, as stored (empty without lines).
    QVariant lastDateOf(double account)
    {
        Platform::Statement statement(db, text("SELECT +Tr_Date FROM AcTran WHERE Tr_Num = ?1 "
                                               "AND Tr_Deleted = 0 ORDER BY Tr_Date DESC LIMIT 1"));
        statement.bindAt(1, account);
        return statement.next() ? statement.value(0) : QVariant();
    }

    void watch(double account)
    {
        if (accounts.contains(account))
            return;
        Watched &watched = accounts[account];
        order.push_back(account);
        if (!kept)
            return;
        Platform::Statement listed(db, text("SELECT 1 FROM AcBalanced WHERE Account = ?1"));
        listed.bindAt(1, account);
        watched.balanced = listed.next();
        if (watched.balanced)
            watched.lastDate = lastDateOf(account);
    }

    // Moves the figures of `account`, in step before the change; false when they cannot be
    // moved (the account is then re-balanced).
    bool move(double account, const Watched &watched, const std::vector<Line> &after);

    TDataModule1 &dm;
    Platform::Connection &db;
    bool kept;
    std::vector<qint64> entries;
    std::vector<Line> before;
    QHash<double, Watched> accounts;
    std::vector<double> order;   // the accounts in the order met
};

bool JournalChange::Private::move(double account, const Watched &watched,
                                  const std::vector<Line> &after)
{
    Platform::Statement chart(db, text("SELECT MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LRCRD, "
                                       "round(ifnull(MS_CUR, 0)) < 2, ")
                                      + indexedRulesOfRowSql()
                                      + text(" FROM Facmast WHERE MS_NUM = ?1"));
    chart.bindAt(1, account);
    if (!chart.next())
        return false;
    Figure stored[4];
    for (int i = 0; i < 4; ++i) {
        stored[i] = figureOf(chart.value(i));
        if (!stored[i].known || !stored[i].value)
            return false;
    }
    const Figure lastEntry = figureOf(chart.value(4));
    const bool local = chart.value(5).toInt() != 0;
    const int rules = chart.value(6).toInt();
    if (!lastEntry.known)
        return false;

    // The sums moved by the lines not cancelled: added now, taken away before (stored as onUnit
    // stores them, so with no error building up from move to move).
    double sums[4] = {*stored[0].value, *stored[1].value, *stored[2].value, *stored[3].value};
    auto add = [&](const Line &line, double sign) {
        if (line.account != account || !line.counted || line.side == 0)
            return true;
        if (!line.known)
            return false;
        const int at = line.side == 1 ? 0 : 1;
        if (line.amount)
            sums[at] += sign * *line.amount;
        if (line.amount2)
            sums[at + 2] += sign * *line.amount2;
        return true;
    };
    for (const Line &line : before)
        if (!add(line, -1))
            return false;
    for (const Line &line : after)
        if (!add(line, 1))
            return false;

    // The last movement: the latest date of the lines, and among the entries of that date the
    // highest number.
    const QVariant lastDate = lastDateOf(account);
    QVariant entry;
    if (!isNull(lastDate)) {
        // The highest entry number of `lines` on the latest date; false when one cannot be read.
        auto highest = [&](const std::vector<Line> &lines, std::optional<double> &top) {
            for (const Line &line : lines) {
                if (line.account != account || !line.counted || !sameStored(line.date, lastDate))
                    continue;
                const Figure number = figureOf(line.number);
                if (!number.known)
                    return false;
                if (number.value && (!top || *number.value > *top))
                    top = number.value;
            }
            return true;
        };
        std::optional<double> added;
        std::optional<double> removed;
        bool readAgain = !highest(after, added) || !highest(before, removed);
        if (!readAgain) {
            if (sameStored(watched.lastDate, lastDate)) {
                // The lines of that date before the change gave the stored number; a line taken
                // away held it only when its number is not below it.
                if (removed && lastEntry.value && *removed >= *lastEntry.value)
                    readAgain = !(added && *added >= *lastEntry.value);
                std::optional<double> top = lastEntry.value;
                if (added && (!top || *added > *top))
                    top = added;
                if (!readAgain && top)
                    entry = *top;
            } else {
                // A later date than every line before has only the lines added on it.
                Platform::Statement later(db, text("SELECT ?1 IS NULL OR ?2 > ?1"));
                later.bindAt(1, watched.lastDate);
                later.bindAt(2, lastDate);
                later.next();
                bool addedOnIt = false;
                for (const Line &line : after)
                    addedOnIt = addedOnIt
                        || (line.account == account && line.counted
                            && sameStored(line.date, lastDate));
                readAgain = later.value(0).toInt() == 0 || !addedOnIt;
                if (!readAgain && added)
                    entry = *added;
            }
        }
        if (readAgain)
            entry = db.scalar(text("SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d "
                                   "ON d.Dl_SerNo = t.Tr_DlSerNo WHERE t.Tr_Num = :acc "
                                   "AND t.Tr_Deleted = 0 AND t.Tr_Date = :date"),
                              {{text("acc"), account}, {text("date"), lastDate}});
    }

    // Written as RebalanceListedAccounts writes an account, from these figures.
    static QString write[AllRules + 1];
    QString &sql = write[rules & AllRules];
    if (sql.isEmpty()) {
        const QString figures =
            text("SELECT c.rowid AS ChartKey, ?2 AS TotDebit, ?3 AS TotCredit, ?4 AS TotDebit2, "
                 "?5 AS TotCredit2, ?6 AS TotLastDate, date(?6) AS LastDay, ?7 AS LastEntry, ")
            + latestBill("rowid", 1, "c.MS_NUM") + text(" AS SaleKey, ")
            + latestBill("rowid", 3, "c.MS_NUM")
            + text(" AS PurchaseKey FROM Facmast c WHERE c.MS_NUM = ?1");
        sql = figuresRebalanceSql(figures, {text("?8"), text("?9"), text("?10"), text("?11")},
                                  rules & AllRules);
    }
    Platform::Statement update(db, sql);
    update.bindAt(1, account);
    for (int i = 0; i < 4; ++i)
        update.bindAt(i + 2, i >= 2 && local ? QVariant() : QVariant(sums[i]));
    update.bindAt(6, lastDate);
    update.bindAt(7, entry);
    update.bindAt(8, dm.CurUserCode);
    update.bindAt(9, Platform::Clock::today());
    update.bindAt(10, dm.LocalDecimals);
    update.bindAt(11, unitTolerance(dm.LocalDecimals));
    update.execute();
    Platform::Statement mark(db, text("INSERT OR IGNORE INTO AcBalanced (Account) VALUES (?1)"));
    mark.bindAt(1, account);
    mark.execute();
    return true;
}

JournalChange::JournalChange()
    : d(std::make_unique<Private>(module()))
{
}

JournalChange::~JournalChange() = default;

void JournalChange::addEntry(qint64 serial)
{
    // An entry told twice is counted once.
    if (std::find(d->entries.begin(), d->entries.end(), serial) != d->entries.end())
        return;
    d->entries.push_back(serial);
    for (const Private::Line &line : d->readLines(serial)) {
        d->watch(line.account);
        d->before.push_back(line);
    }
}

void JournalChange::watch(const std::vector<double> &accounts)
{
    for (double account : accounts)
        d->watch(account);
}

void JournalChange::watch(double account)
{
    d->watch(account);
}

std::vector<double> JournalChange::apply()
{
    std::vector<Private::Line> after;
    for (qint64 serial : d->entries)
        for (const Private::Line &line : d->readLines(serial)) {
            after.push_back(line);
            // A line for an account not watched: its figures are summed again.
            if (!d->accounts.contains(line.account)) {
                d->accounts.insert(line.account, {});
                d->order.push_back(line.account);
            }
        }
    std::vector<double> others;
    for (double account : d->order) {
        const Private::Watched &watched = d->accounts[account];
        if (!watched.balanced || !d->move(account, watched, after))
            others.push_back(account);
    }
    d->entries.clear();
    d->before.clear();
    d->accounts.clear();
    d->order.clear();
    return others;
}

} // namespace Core
