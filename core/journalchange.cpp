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

// Whether the stored value `a` comes before `b` as SQLite orders the values of a column without
// a collation: an empty value first, then numbers by value, then texts byte by byte, then
// blobs.
bool storedBefore(const QVariant &a, const QVariant &b)
{
    auto rank = [](const QVariant &value) {
        if (isNull(value))
            return 0;
        if (figureOf(value).known)
            return 1;
        return value.typeId() == QMetaType::QByteArray ? 3 : 2;
    };
    const int x = rank(a);
    const int y = rank(b);
    if (x != y)
        return x < y;
    switch (x) {
    case 1:
        return *figureOf(a).value < *figureOf(b).value;
    case 2:
        return a.toString().toUtf8() < b.toString().toUtf8();
    case 3:
        return a.toByteArray() < b.toByteArray();
    default:
        return false;
    }
}

// The accounts of a change are read and written a part at a time, through statements over a
// bound list as wide as the part rounded up to a power of two (at least 4, at most Part): a
// posting's few accounts take one statement of each kind, prepared once.
constexpr size_t Part = 64;

size_t widthFor(size_t count)
{
    size_t width = 4;
    while (width < count && width < Part)
        width *= 2;
    return width;
}

// The latest date of the lines not cancelled of the account `account` (an SQL expression), as
// stored: one look-up at the end of the account's part of the AcTran_Balance index.
QString lastDateSql(const QString &account)
{
    return text("(SELECT +Tr_Date FROM AcTran WHERE Tr_Num = ") + account
        + text(" AND Tr_Deleted = 0 ORDER BY Tr_Date DESC LIMIT 1)");
}

// The statement text made once for each width by `make`.
template <typename Make>
const QString &byWidth(QHash<size_t, QString> &texts, size_t width, Make make)
{
    QString &sql = texts[width];
    if (sql.isEmpty())
        sql = make(width);
    return sql;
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
    // The figures an account in step gets from the change, to be written.
    struct Moved
    {
        double account = 0;
        QVariant sums[4];   // debit, credit, and in the account's currency (empty when local)
        QVariant lastDate, entry;
        int rules = 0;
    };

    explicit Private(TDataModule1 &module)
        : dm(module)
        , db(module.connection())
        , kept(keepsBalancedList(db))
    {
    }

    std::vector<Line> readLines(qint64 serial)
    {
        static const QString sql =
            text("SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1, t.Tr_Amnt2, t.Tr_Deleted, t.Tr_Date, "
                 "d.Dl_rcrd FROM AcTran t LEFT JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                 "WHERE t.Tr_DlSerNo = ?1 AND t.Tr_Num IS NOT NULL");
        Platform::Statement statement(db, sql);
        statement.bindAt(1, serial);
        std::vector<Line> lines;
        while (statement.next())
            lines.push_back(lineOf(statement));
        return lines;
    }

    // The lines of each of `serials`, as readLines reads them, read together (one statement a
    // part of the list).
    QHash<qint64, std::vector<Line>> readLines(const std::vector<qint64> &serials)
    {
        static QHash<size_t, QString> texts;
        QHash<qint64, std::vector<Line>> lines;
        for (size_t at = 0; at < serials.size(); at += Part) {
            const size_t width = widthFor(serials.size() - at);
            Platform::Statement statement(db, byWidth(texts, width, [](size_t w) -> QString {
                return text("SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1, t.Tr_Amnt2, t.Tr_Deleted, "
                            "t.Tr_Date, d.Dl_rcrd, t.Tr_DlSerNo FROM AcTran t LEFT JOIN AcDaly d "
                            "ON d.Dl_SerNo = t.Tr_DlSerNo WHERE t.Tr_DlSerNo IN (")
                    + boundList(w) + text(") AND t.Tr_Num IS NOT NULL");
            }));
            const size_t count = std::min(width, serials.size() - at);
            for (size_t i = 0; i < width; ++i)
                statement.bindAt(int(i) + 1, serials[at + std::min(i, count - 1)]);
            while (statement.next())
                lines[statement.value(7).toLongLong()].push_back(lineOf(statement));
        }
        return lines;
    }

    // A line of the current row of a statement of readLines.
    static Line lineOf(const Platform::Statement &statement)
    {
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
        return line;
    }

    // Watches the accounts of `listed` not watched yet: which of them are in step, and the
    // latest date of their lines, read together (one statement a part).
    void watch(const std::vector<double> &listed)
    {
        std::vector<double> fresh;
        for (double account : listed) {
            if (accounts.contains(account))
                continue;
            accounts.insert(account, {});
            order.push_back(account);
            fresh.push_back(account);
        }
        if (!kept)
            return;
        static QHash<size_t, QString> texts;
        for (size_t at = 0; at < fresh.size(); at += Part) {
            const size_t width = widthFor(fresh.size() - at);
            Platform::Statement inStep(db, byWidth(texts, width, [](size_t w) -> QString {
                return text("SELECT b.Account, ") + lastDateSql(text("b.Account"))
                    + text(" FROM AcBalanced b WHERE b.Account IN (") + boundList(w) + text(")");
            }));
            bindItems(inStep, fresh, at, width);
            while (inStep.next()) {
                const auto found = accounts.find(inStep.value(0).toDouble());
                if (found == accounts.end())
                    continue;
                found->balanced = true;
                found->lastDate = inStep.value(1);
            }
        }
    }

    // Works out the figures of `account`, in step before the change, from its stored figures
    // read in `chart` (MS_NUM, MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LRCRD, whether it is
    // kept in local currency, its IndexedRule flags and the latest date of its lines now);
    // nothing when they cannot be moved (the account is then re-balanced).
    std::optional<Moved> move(double account, const Watched &watched,
                              const Platform::Statement &chart, const std::vector<Line> &after);
    // Moves the figures of the accounts in step among `candidates`: their stored figures read,
    // moved and written together (one statement of each a part). Returns those moved.
    QSet<double> moveAll(const std::vector<double> &candidates, const std::vector<Line> &after);

    TDataModule1 &dm;
    Platform::Connection &db;
    bool kept;
    std::vector<qint64> entries;
    std::vector<Line> before;
    QHash<double, Watched> accounts;
    std::vector<double> order;   // the accounts in the order met
    bool everyLineWatched = false;   // watchedEveryLine until apply
};

std::optional<JournalChange::Private::Moved>
JournalChange::Private::move(double account, const Watched &watched,
                             const Platform::Statement &chart, const std::vector<Line> &after)
{
    Figure stored[4];
    for (int i = 0; i < 4; ++i) {
        stored[i] = figureOf(chart.value(i + 1));
        if (!stored[i].known || !stored[i].value)
            return std::nullopt;
    }
    const Figure lastEntry = figureOf(chart.value(5));
    const bool local = chart.value(6).toInt() != 0;
    if (!lastEntry.known)
        return std::nullopt;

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
            return std::nullopt;
    for (const Line &line : after)
        if (!add(line, 1))
            return std::nullopt;

    Moved moved;
    moved.account = account;
    for (int i = 0; i < 4; ++i)
        moved.sums[i] = i >= 2 && local ? QVariant() : QVariant(sums[i]);
    moved.rules = chart.value(7).toInt() & AllRules;

    // The last movement: the latest date of the lines, and among the entries of that date the
    // highest number.
    const QVariant lastDate = chart.value(8);
    moved.lastDate = lastDate;
    if (isNull(lastDate))
        return moved;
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
                moved.entry = *top;
        } else {
            // A later date than every line before has only the lines added on it.
            const bool later = isNull(watched.lastDate) || storedBefore(watched.lastDate, lastDate);
            bool addedOnIt = false;
            for (const Line &line : after)
                addedOnIt = addedOnIt
                    || (line.account == account && line.counted
                        && sameStored(line.date, lastDate));
            readAgain = !later || !addedOnIt;
            if (!readAgain && added)
                moved.entry = *added;
        }
    }
    if (readAgain) {
        static const QString highestSql =
            text("SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                 "WHERE t.Tr_Num = ?1 AND t.Tr_Deleted = 0 AND t.Tr_Date = ?2");
        Platform::Statement number(db, highestSql);
        number.bindAt(1, account);
        number.bindAt(2, lastDate);
        moved.entry = number.next() ? number.value(0) : QVariant();
    }
    return moved;
}

QSet<double> JournalChange::Private::moveAll(const std::vector<double> &candidates,
                                             const std::vector<Line> &after)
{
    QSet<double> done;
    // Each account's stored figures, whether it is kept in local currency, the post rules that
    // would change its indexed columns and the latest date of its lines now.
    static QHash<size_t, QString> readTexts;
    // The accounts written as RebalanceListedAccounts writes them, from their moved figures:
    // seven values an account (its number, the four sums, the latest date and the entry number
    // of its last movement), then the user, today's date, the local decimals and their
    // tolerance. By the number of accounts and by the IndexedRule flags of the part.
    static QHash<size_t, QString> writeTexts[AllRules + 1];
    constexpr int Values = 7;
    const QDate today = Platform::Clock::today();
    for (size_t at = 0; at < candidates.size(); at += Part) {
        const size_t width = widthFor(candidates.size() - at);
        std::vector<Moved> moves;
        {
            Platform::Statement chart(db, byWidth(readTexts, width, [](size_t w) -> QString {
                return text("SELECT MS_NUM, MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LRCRD, "
                            "round(ifnull(MS_CUR, 0)) < 2, ")
                    + indexedRulesOfRowSql() + text(", ") + lastDateSql(text("Facmast.MS_NUM"))
                    + text(" FROM Facmast WHERE MS_NUM IN (") + boundList(w) + text(")");
            }));
            bindItems(chart, candidates, at, width);
            while (chart.next()) {
                const double account = chart.value(0).toDouble();
                const auto watched = accounts.constFind(account);
                if (watched == accounts.cend() || done.contains(account))
                    continue;
                if (std::optional<Moved> moved = move(account, *watched, chart, after)) {
                    moves.push_back(std::move(*moved));
                    done.insert(account);
                }
            }
        }
        if (moves.empty())
            continue;
        int rules = 0;
        std::vector<double> movedAccounts;
        for (const Moved &moved : moves) {
            rules |= moved.rules;
            movedAccounts.push_back(moved.account);
        }
        // As many rows as accounts moved: a row repeated would be read and compared again.
        const size_t rows = moves.size();
        Platform::Statement write(db, byWidth(writeTexts[rules], rows, [rules](size_t w) -> QString {
            QStringList values;
            for (size_t row = 0; row < w; ++row) {
                QStringList marks;
                for (int i = 1; i <= Values; ++i)
                    marks.append(text("?") + QString::number(row * Values + size_t(i)));
                values.append(text("(") + marks.join(text(", ")) + text(")"));
            }
            const QString figures =
                text("SELECT c.rowid AS ChartKey, v.column2 AS TotDebit, v.column3 AS TotCredit, "
                     "v.column4 AS TotDebit2, v.column5 AS TotCredit2, v.column6 AS TotLastDate, "
                     "date(v.column6) AS LastDay, v.column7 AS LastEntry, ")
                + latestBill("rowid", 1, "c.MS_NUM") + text(" AS SaleKey, ")
                + latestBill("rowid", 3, "c.MS_NUM")
                + text(" AS PurchaseKey FROM (VALUES ") + values.join(text(", "))
                + text(") v JOIN Facmast c ON c.MS_NUM = v.column1");
            auto after = [w](int n) -> QString { return text("?") + QString::number(w * Values + size_t(n)); };
            return figuresRebalanceSql(figures, {after(1), after(2), after(3), after(4)}, rules);
        }));
        for (size_t row = 0; row < rows; ++row) {
            const Moved &moved = moves[row];
            const int first = int(row) * Values;
            write.bindAt(first + 1, moved.account);
            for (int i = 0; i < 4; ++i)
                write.bindAt(first + 2 + i, moved.sums[i]);
            write.bindAt(first + 6, moved.lastDate);
            write.bindAt(first + 7, moved.entry);
        }
        const int first = int(rows) * Values;
        write.bindAt(first + 1, dm.CurUserCode);
        write.bindAt(first + 2, today);
        write.bindAt(first + 3, dm.LocalDecimals);
        write.bindAt(first + 4, unitTolerance(dm.LocalDecimals));
        write.execute();
        // Every account moved has its chart row (read above in this transaction).
        static QHash<size_t, QString> markTexts;
        Platform::Statement mark(db, byWidth(markTexts, rows, [](size_t w) -> QString {
            QStringList values;
            for (size_t row = 1; row <= w; ++row)
                values.append(text("(?") + QString::number(row) + text(")"));
            return text("INSERT OR IGNORE INTO AcBalanced (Account) VALUES ")
                + values.join(text(", "));
        }));
        for (size_t row = 0; row < rows; ++row)
            mark.bindAt(int(row) + 1, movedAccounts[row]);
        mark.execute();
    }
    return done;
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
    std::vector<double> accounts;
    for (const Private::Line &line : d->readLines(serial)) {
        accounts.push_back(line.account);
        d->before.push_back(line);
    }
    d->watch(accounts);
}

void JournalChange::watch(const std::vector<double> &accounts)
{
    d->watch(accounts);
}

void JournalChange::watch(double account)
{
    d->watch(std::vector<double>{account});
}

void JournalChange::watchedEveryLine()
{
    d->everyLineWatched = true;
}

std::vector<double> JournalChange::apply()
{
    // What was told is forgotten once applied: the next batch starts empty.
    const auto forget = [this] {
        d->entries.clear();
        d->before.clear();
        d->accounts.clear();
        d->order.clear();
        d->everyLineWatched = false;
    };
    bool inStep = false;
    for (double account : d->order)
        inStep = inStep || d->accounts.value(account).balanced;
    if (!inStep && d->everyLineWatched) {
        // No figures to move, and no account of the lines to add: every one is re-balanced.
        std::vector<double> others = std::move(d->order);
        forget();
        return others;
    }
    std::vector<Private::Line> after;
    // Read together, taken entry by entry in the order told.
    const QHash<qint64, std::vector<Private::Line>> lines =
        d->entries.size() > 1 ? d->readLines(d->entries) : QHash<qint64, std::vector<Private::Line>>();
    for (qint64 serial : d->entries)
        for (const Private::Line &line : d->entries.size() > 1 ? lines.value(serial)
                                                                : d->readLines(serial)) {
            after.push_back(line);
            // A line for an account not watched: its figures are summed again.
            if (!d->accounts.contains(line.account)) {
                d->accounts.insert(line.account, {});
                d->order.push_back(line.account);
            }
        }
    std::vector<double> candidates;
    for (double account : d->order)
        if (d->accounts.value(account).balanced)
            candidates.push_back(account);
    const QSet<double> moved = d->moveAll(candidates, after);
    std::vector<double> others;
    for (double account : d->order)
        if (!moved.contains(account))
            others.push_back(account);
    forget();
    return others;
}

} // namespace Core
