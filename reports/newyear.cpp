/*
 * Carries one kind of data at a time from an old year's company file into a new year's one, and
 * builds the questions, refusals and result texts around that. run() repeats the checks of
 * checkSides() and refusal(), opens the destination with the source attached read-only as "src",
 * and lets runOn() pick the transfer inside one transaction. The transfers share a Transfers
 * object, which builds the copying statements, reports progress and gathers counts, messages and
 * missing columns into the Result. What needs the user's consent, the question of checkSides() and
 * the list from tablesToEmpty(), is not asked by run(), so a caller has to ask before calling it.
 */
#include "newyear.h"

#include "admin/autobackup.h"
#include "core/accountsections.h"
#include "core/balances.h"
#include "platform/clock.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/field.h"
#include "platform/paths.h"
#include "platform/sqlvalue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include <sys/stat.h>

namespace Reports {
namespace NewYear {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Table and column names are joined into the SQL text because names cannot be bound as parameters;
// they pass through here first.
QString q(const QString &name)
{
    return Platform::quoteName(name);
}

// Many statements below spell "src." out, so this name and those statements have to change
// together.
const char *const SourceAlias = "src";

// Null gives an invalid date, which callers read as "not set". Text is parsed from its stored form
// first, and a value with a time of day loses the time, so that fiscal years compare by whole
// days.
QDate dateOf(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    const QVariant value = stored.typeId() == QMetaType::QString
        ? Platform::SqlValue::dateFromStorage(stored) : stored;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

// The same file reached by two names: one device and inode.
bool sameFile(const QString &first, const QString &second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    // The canonical path settles symbolic links. Two hard links have different canonical paths, so
    // the device and inode are compared as well; if either stat call fails, the files count as
    // different.
    if (a.exists() && b.exists()) {
        if (a.canonicalFilePath() == b.canonicalFilePath())
            return true;
        struct stat statA {};
        struct stat statB {};
        if (::stat(QFile::encodeName(a.absoluteFilePath()).constData(), &statA) == 0
            && ::stat(QFile::encodeName(b.absoluteFilePath()).constData(), &statB) == 0)
            return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
        return false;
    }
    // With a file missing there is nothing to resolve, so only the cleaned absolute paths are
    // compared: "a/../b.mdb" and "b.mdb" in one folder are still found equal.
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

// The tables the transfers write, by the names the window's captions give them.
const struct
{
    // Looked up without regard to case by tableCaption(). A table that is not listed is shown by
    // its own name, so a new transfer works without an entry here but shows the raw table name.
    const char *table;
    const char *caption;
} TableCaptions[] = {
    {"Facmast", "ملف الحسابات"},
    {"Finmast", "ملف الأصناف"},
    {"INVENTORY", "المخازن"},
    {"INVMAST", "أرصدة الأصناف في المخازن"},
    {"Fbills", "الفواتير والمستندات"},
    {"Checks", "الشيكات"},
    {"CurTypes", "أنواع العملات"},
    {"CurPrice", "أسعار العملات"},
    {"InvTypes", "أنواع الأصناف"},
    {"UnitsTypes", "أنواع وحدات الأصناف"},
    {"Accnts", "أرقام الحسابات الثابتة"},
    {"CashAccnts", "حسابات الصناديق الثابتة"},
    {"ChecksInAc", "حسابات الشيكات الواردة الثابتة"},
    {"ChecksBnkIn", "حسابات الشيكات برسم التحصيل الثابتة"},
    {"ChecksOutAc", "حسابات الشيكات الصادرة الثابتة"},
    {"BanksAc", "حسابات البنوك الثابتة"},
    {"Counters", "أرقام وخصائص الفواتير والمستندات"},
    {"GroupOptions", "الترويسة والتذييل والشعار وخصائص المجموعة"},
    {"MakerMast", "معادلات التصنيع"},
    {"MakerDetail", "مواد معادلات التصنيع"},
    {"SalePrice", "اسعار البيع"},
    {"WORKER", "ملفات الموظفين والعمال"},
    {"whol_type", "أنواع الإجازات"},
    {"WJOB", "المهن"},
    {"WPROJ", "الأقسام والمشاريع"},
    {"WTAX", "شرائح ضريبة الدخل"},
    {"WTAX2", "إعفاءات وثوابت ضريبة الدخل"},
    {"ratbconst", "ثوابت الرواتب"},
    {"WBANK", "البنوك"},
    {"wsotpdt", "فترات خدمة الموظفين"},
    {"WQard", "قروض الموظفين"},
    {"WHOLDAY", "إجازات الموظفين والعمال"},
    {"worker_holday", "أرصدة إجازات الموظفين"},
    {"WDAWAM", "الدوام"},
    {"WRATB", "احتساب الرواتب"},
    {"permission", "الإذونات"},
    {"MKAFAT", "المكافآت"},
    {"punsh", "الجزاءات"},
    {"WLAWRD", "مكافأة نهاية الخدمة"},
};

// The transfers that write opening balances of accounts.
bool writesOpenings(Transfer transfer)
{
    // For these transfers run() adds up the destination's opening balances before it commits; for
    // the others Result::openings stays unset and resultText() says nothing about balance.
    switch (transfer) {
    case Transfer::Accounts:
    case Transfer::AccountBalances:
    case Transfer::Depreciation:
    case Transfer::ClosingStock:
    case Transfer::ProfitAndLoss:
        return true;
    default:
        return false;
    }
}

// The amount to the local currency's cent.
double cents(double amount)
{
    // Amounts are compared only after this rounding, since sums of doubles carry tiny remainders:
    // 0.1 + 0.2 - 0.3 is not exactly 0, but becomes 0 here.
    return std::round(amount * 100) / 100;
}

// The account of fixed role `role` in the chart `schema` and the amount kept with it (dbbal);
// nothing when the role is missing or unset.
std::optional<std::pair<double, double>> roleOf(Platform::Connection &db, const QString &schema,
                                                int role)
{
    Platform::Statement row(db, s("SELECT acno, ifnull(dbbal, 0) FROM %1.Accnts WHERE no = :n")
                                    .arg(schema));
    row.bind({{s("n"), role}});
    // The test is written as "not above 0" so that a null account (read as 0), a zero and a
    // negative number all count as an unset role.
    if (!row.next() || !(row.value(0).toDouble() > 0))
        return std::nullopt;
    return std::pair{row.value(0).toDouble(), row.value(1).toDouble()};
}

// Whether the opening balance of `account` in the destination is `amount`.
bool opensWith(Platform::Connection &db, double account, double amount)
{
    const QVariant opening = db.scalar(s("SELECT ifnull(MS_BBAL, 0) FROM main.Facmast "
                                         "WHERE MS_NUM = :n"),
                                       {{s("n"), account}});
    // An invalid value means the destination has no such account. That counts as "does not open
    // with the amount" even when the amount is 0, whereas an existing account with an empty
    // balance reads as 0 and can match.
    return opening.isValid() && cents(opening.toDouble()) == cents(amount);
}

// The destination's opening balances as the opening trial balance sums them (the accounts
// without sub-accounts, debit above 0), and, while they are out of balance, what explains it
// when set beside the source (attached as "src").
Openings openingsOf(Platform::Connection &db)
{
    Openings openings;
    // An account that another one names in MS_FLW is a group. Adding groups to the sums would
    // count their sub-accounts' balances twice, so only accounts without children take part.
    const QString leaves =
        s("NOT EXISTS (SELECT 1 FROM main.Facmast c WHERE c.MS_FLW = f.MS_NUM)");
    // The inner CASE has no ELSE, so amounts of the other sign become NULL and total() skips them;
    // total() also gives 0 rather than NULL when there are no rows. Openings of 100, -60 and -40
    // give debit 100 and credit 100.
    Platform::Statement sums(
        db, s("SELECT total(CASE WHEN b > 0 THEN b END), total(CASE WHEN b < 0 THEN -b END) "
              "FROM (SELECT ifnull(f.MS_BBAL, 0) AS b FROM main.Facmast f WHERE f.MS_NUM > 0 "
              "AND %1)").arg(leaves));
    if (sums.next()) {
        openings.debit = sums.value(0).toDouble();
        openings.credit = sums.value(1).toDouble();
    }
    // Balanced to the cent: the remaining fields keep their defaults, and openingsWarning()
    // returns before it reads them.
    if (openings.difference() == 0)
        return openings;

    // The old year's result is kept with its fixed role 9. It counts as carried when the account
    // of the same number in the destination opens with exactly that amount, which is what the
    // ProfitAndLoss transfer writes.
    const auto result = roleOf(db, s(SourceAlias), 9);
    if (result) {
        openings.resultAccount = result->first;
        openings.resultCarried = opensWith(db, result->first, result->second);
    }
    // Closing stock is role 12 of the old year and opening stock is role 6 of the new one, the
    // same pair the ClosingStock transfer uses. The two accounts may have different numbers, so
    // each is looked up in its own file.
    const auto closingStock = roleOf(db, s(SourceAlias), 12);
    const auto openingStock = roleOf(db, s("main"), 6);
    // A closing stock of zero leaves nothing to carry, so stockCarried then keeps its default.
    if (closingStock && cents(closingStock->second) != 0)
        openings.stockCarried =
            openingStock && opensWith(db, openingStock->first, closingStock->second);

    // Looks for accounts of the three result sections that still open with a balance, leaving out
    // the opening stock and result accounts, whose balances belong there. The limit is one more
    // than the 20 that are kept, so that a longer list can be recognised.
    Platform::Statement misplaced(
        db, s("SELECT f.MS_NUM, f.MS_DESC, f.MS_BBAL FROM main.Facmast f WHERE f.MS_NUM IN (%1) "
              "AND round(ifnull(f.MS_BBAL, 0), 2) <> 0 AND %2 "
              "AND f.MS_NUM NOT IN (:stock, :result) ORDER BY f.MS_NUM LIMIT 21")
                .arg(Core::AccountSections::accountsIn(
                         s("main"), {Core::AccountSections::Trading,
                                     Core::AccountSections::ProfitAndLoss,
                                     Core::AccountSections::RevenuesAndExpenses}),
                     leaves));
    // Without an opening stock account 0 is bound instead of NULL: a NULL inside NOT IN would make
    // the test true for no row and empty the list.
    misplaced.bind({{s("stock"), openingStock ? openingStock->first : 0.0},
                    {s("result"), openings.resultAccount}});
    while (misplaced.next()) {
        // Reaching this with 20 already kept means a 21st row exists; it only sets the flag and is
        // not listed.
        if (openings.misplaced.size() == 20) {
            openings.moreMisplaced = true;
            break;
        }
        openings.misplaced.append({misplaced.value(0).toDouble(), misplaced.value(1).toString(),
                                   misplaced.value(2).toDouble()});
    }
    return openings;
}

QString amountText(double amount)
{
    return Platform::Field::displayTextOf(amount, Platform::FieldType::Float,
                                          s("###,###,##0.00"));
}

// The tables a transfer empties in the destination, in order.
QStringList emptiedTables(Transfer transfer, const Options &options)
{
    // tablesToEmpty() builds the user's warning from this list while the transfers do the
    // deleting, so the two must name the same tables. For Personnel that means the "emptied" lists
    // in transferPersonnel(). A transfer missing here deletes without its tables being announced.
    switch (transfer) {
    case Transfer::Accounts:
        return options.replaceAccounts ? QStringList{s("Facmast")} : QStringList{};
    case Transfer::Items:
        // Without the replace option the item transfer only adds rows, so nothing is announced as
        // emptied; the account transfer follows the same rule.
        return options.replaceItems ? QStringList{s("Finmast"), s("INVENTORY"), s("INVMAST")}
                                    : QStringList{};
    case Transfer::Currencies:
        return {s("CurTypes")};
    case Transfer::ItemTypes:
        return {s("InvTypes")};
    case Transfer::UnitTypes:
        return {s("UnitsTypes")};
    case Transfer::FixedAccounts:
        return {s("Accnts"), s("CashAccnts"), s("ChecksInAc"), s("ChecksBnkIn"),
                s("ChecksOutAc"), s("BanksAc")};
    case Transfer::Counters:
        return {s("Counters")};
    case Transfer::Options:
        return {s("GroupOptions")};
    case Transfer::Manufacturing:
        return {s("MakerMast"), s("MakerDetail")};
    case Transfer::SalePrices:
        return {s("SalePrice")};
    case Transfer::Personnel: {
        QStringList tables;
        if (options.payrollConstants)
            tables << s("WORKER") << s("whol_type") << s("WJOB") << s("WPROJ") << s("WTAX")
                   << s("WTAX2") << s("ratbconst") << s("WBANK");
        if (options.employees)
            tables << s("wsotpdt") << s("WQard");
        if (options.leave)
            tables << s("WHOLDAY") << s("worker_holday");
        if (options.attendance)
            tables << s("WDAWAM");
        if (options.salaries)
            tables << s("WRATB");
        if (options.permissionsAndPenalties)
            tables << s("permission") << s("MKAFAT") << s("punsh");
        if (options.endOfService)
            tables << s("WLAWRD");
        return tables;
    }
    default:
        return {};
    }
}

// One transfer on the destination connection, with the source attached as "src".
class Transfers
{
public:
    // Keeps references to the connection, the result and the progress callback, so all three must
    // outlive this object. `total` is an estimate from stepsOf(), not an exact count.
    Transfers(Platform::Connection &db, Result &result, const Progress &progress, int total)
        : m_db(db), m_result(result), m_progress(progress), m_total(total)
    {
    }

    // One step done; throws Cancelled when the caller asks to stop.
    void step()
    {
        // The count stops at the total, so a transfer with more steps than estimated shows a full
        // bar instead of passing it. Cancelled leaves through run() before its commit, so a stop
        // at a step keeps none of the transfer's changes.
        m_done = std::min(m_done + 1, m_total);
        if (m_progress && !m_progress(m_done, m_total))
            throw Cancelled{};
    }

    void say(const char *message) { m_result.messages << s(message); }
    void say(const QString &message) { m_result.messages << message; }

    // The destination's columns of `table` that the source has too, in the destination's
    // order; the source's others are noted as missing. Empty when either side lacks the table.
    QStringList common(const QString &table)
    {
        // The answer is kept per table under its lower-case name, so the schemas are read once for
        // each table. This relies on no transfer changing a table's columns while it runs.
        auto it = m_common.constFind(table.toLower());
        if (it != m_common.cend())
            return it.value();
        const QStringList destination = m_db.columnNames(s("main"), table);
        const QStringList source = m_db.columnNames(s(SourceAlias), table);
        QStringList both;
        if (destination.isEmpty() || source.isEmpty()) {
            // A table only one side has is noted with the side that lacks it; a table neither side
            // has is passed over without a note.
            if (!source.isEmpty() || !destination.isEmpty())
                note(table + (destination.isEmpty() ? s(" (لا يوجد في المجموعة الجديدة)")
                                                    : s(" (لا يوجد في المجموعة القديمة)")));
        } else {
            QSet<QString> inDestination;
            for (const QString &name : destination)
                inDestination.insert(name.toLower());
            QSet<QString> inSource;
            for (const QString &name : source) {
                inSource.insert(name.toLower());
                if (!inDestination.contains(name.toLower()))
                    note(table + QLatin1Char('.') + name);
            }
            // Column names are matched without regard to case and returned in the destination's
            // spelling and order. Destination columns A, B, C against source columns c, a, x give
            // A, C, and "table.x" is noted as missing.
            for (const QString &name : destination)
                if (inSource.contains(name.toLower()))
                    both << name;
        }
        m_common.insert(table.toLower(), both);
        return both;
    }

    // Rows of one table add up in a single entry, so the two inserts of copyKeepingFreeSerials(),
    // or one insert per document, show as one figure. Entries stay in the order in which the
    // tables were first written, and an insert of no rows still makes an entry of 0.
    void count(const QString &table, qint64 rows)
    {
        for (auto &entry : m_result.rowsPerTable)
            if (entry.first.compare(table, Qt::CaseInsensitive) == 0) {
                entry.second += rows;
                return;
            }
        m_result.rowsPerTable.append({table, rows});
    }

    // A table the destination lacks is passed over, but the step is still counted, so progress
    // does not depend on the schema. Deleted rows do not enter the counts of the result.
    void empty(const QString &table)
    {
        if (!m_db.columnNames(s("main"), table).isEmpty())
            m_db.execute(s("DELETE FROM main.") + q(table));
        step();
    }

    // Inserts the source rows of `table` that `where` (on alias "r") keeps; `values` replaces
    // the source column of that name by an expression. Returns the rows written.
    qint64 insert(const QString &table, const QStringList &columns, const QString &where = {},
                  const Platform::Params &params = {},
                  const QHash<QString, QString> &values = {})
    {
        // No common columns means that one side lacks the table or that nothing matches; no
        // statement is run and no count is entered.
        if (columns.isEmpty())
            return 0;
        QStringList names;
        QStringList selected;
        for (const QString &column : columns) {
            names << q(column);
            // `values` is looked up by the lower-case column name, so its keys must be lower case
            // or the replacement is silently not used. With {"ch_blserno": ":doc"} the select list
            // reads r.Ch_SerNo, :doc, ... and the inserted cheque gets the bound number instead of
            // the source's.
            selected << values.value(column.toLower(), s("r.") + q(column));
        }
        QString sql = s("INSERT INTO main.") + q(table) + s(" (") + names.join(s(", "))
            + s(") SELECT ") + selected.join(s(", ")) + s(" FROM src.") + q(table) + s(" r");
        if (!where.isEmpty())
            sql += s(" WHERE ") + where;
        const qint64 rows = m_db.execute(sql, params);
        count(table, rows);
        return rows;
    }

    // Empties `table` in the destination and copies the source's rows into it.
    void copyWhole(const QString &table)
    {
        // Counts two steps, one in empty() and one after the insert; stepsOf() relies on this for
        // the six tables of the fixed accounts.
        empty(table);
        insert(table, common(table));
        step();
    }

    // Copies the source rows that `where` keeps: each keeps its serial `serial` when the
    // destination does not use it, and gets a new one otherwise.
    void copyKeepingFreeSerials(const QString &table, const QString &serial,
                                const QString &where, const Platform::Params &params = {})
    {
        // `where` must test that the row's natural key is missing from the destination, because
        // the second insert relies on it to leave out what the first has just written. With
        // serials 1 and 2 used in the destination and new source rows 2 and 5, the first insert
        // writes 5 under its own serial and the second writes row 2 under a new one.
        const QStringList columns = common(table);
        if (columns.isEmpty())
            return;
        // Rows whose serial is free keep it; then the rest, which `where` still keeps because
        // their natural key is still missing, get new serials after the highest one.
        const QString scope = where.isEmpty() ? QString() : s("(") + where + s(") AND ");
        // The brackets around `where` keep an OR inside it from slipping past the serial test that
        // is joined with AND.
        insert(table, columns, scope + s("r.") + q(serial) + s(" NOT IN (SELECT ") + q(serial)
                                   + s(" FROM main.") + q(table) + s(")"),
               params);
        // The serial is left out of the column list, so the database assigns it. The rows of this
        // second insert are the ones reported as renumbered.
        QStringList others = columns;
        others.removeIf([&](const QString &c) { return c.compare(serial, Qt::CaseInsensitive) == 0; });
        m_result.renumbered += int(insert(table, others, where, params));
        step();
    }

    Platform::Connection &db() { return m_db; }
    Result &result() { return m_result; }

private:
    // Entries have the form "table.column" or "table (reason)", and resultText() splits them at
    // the first dot or space to put in the caption. Another form of entry would need a change
    // there too.
    void note(const QString &missing)
    {
        if (!m_result.missingColumns.contains(missing))
            m_result.missingColumns << missing;
    }

    Platform::Connection &m_db;
    Result &m_result;
    const Progress &m_progress;
    int m_total;
    int m_done = 0;
    QHash<QString, QStringList> m_common;
};

// ---------------------------------------------------------------- the transfers

void transferAccounts(Transfers &t, const Options &options)
{
    Platform::Connection &db = t.db();
    if (options.replaceAccounts) {
        t.copyWhole(s("Facmast"));
    } else {
        // Accounts whose numbers the destination holds stay as they are there.
        t.copyKeepingFreeSerials(s("Facmast"), s("Ms_SerNo"),
                                 s("r.MS_NUM NOT IN (SELECT MS_NUM FROM main.Facmast)"));
    }
    // The modes work on the whole destination table, not only on the rows just copied. Zero
    // therefore also clears accounts the destination already had, and FinalAsOpening overwrites
    // every account whose number the source has as well. Its WHERE leaves out the destination's
    // own accounts, for which the subselects would find no row and store NULL.
    switch (options.accountBalances) {
    case Options::AccountBalancesMode::FinalAsOpening:
        // The old year's final balances open the new one: taken from the source, so that a
        // second run gives the same opening balances.
        db.execute(s("UPDATE main.Facmast SET "
                     "MS_BBAL = (SELECT ifnull(r.MS_LBAL, 0) FROM src.Facmast r "
                     "WHERE r.MS_NUM = Facmast.MS_NUM), "
                     "MS_BBAL2 = (SELECT ifnull(r.MS_LBAL2, 0) FROM src.Facmast r "
                     "WHERE r.MS_NUM = Facmast.MS_NUM) "
                     "WHERE MS_NUM IN (SELECT MS_NUM FROM src.Facmast)"));
        t.say("تحويل الأرصدة النهائية إلى إفتتاحية");
        break;
    case Options::AccountBalancesMode::Zero:
        t.say("نقل الحسابات وعدم نقل ارصدتها");
        db.execute(s("UPDATE main.Facmast SET MS_BBAL = 0, MS_BBAL2 = 0"));
        break;
    case Options::AccountBalancesMode::AsTheyAre:
        break;
    }
    t.step();
    QList<int> sections;
    if (options.zeroTrading)
        sections << Core::AccountSections::Trading;
    if (options.zeroProfitAndLoss)
        sections << Core::AccountSections::ProfitAndLoss
                 << Core::AccountSections::RevenuesAndExpenses;
    // Each choice appends its own " OR ..." to the fixed start (MS_NUM = 0), so any combination
    // makes a valid condition. Expenses alone give WHERE (MS_NUM = 0) OR (Ms_Classif = 4). The
    // start matches account 0 itself, and with no choice made the update is not run at all.
    QString zero;
    if (!sections.isEmpty())
        zero += s(" OR MS_NUM IN (") + Core::AccountSections::accountsIn(s("main"), sections)
            + QLatin1Char(')');
    if (options.zeroExpenses)
        zero += s(" OR (Ms_Classif = 4)");
    if (options.zeroTradingClass)
        zero += s(" OR (Ms_Classif = 8)");
    if (!zero.isEmpty())
        db.execute(s("UPDATE main.Facmast SET MS_BBAL = 0, MS_BBAL2 = 0 WHERE (MS_NUM = 0)")
                   + zero);
    t.step();
    // Comes after the last change of MS_BBAL and MS_BBAL2 in this transfer; a new step that writes
    // opening balances belongs above it.
    Core::RebalanceAccountsOf(db);
    t.step();
    t.say("تمت عمليات نقل ملف الحسابات");
}

void transferItems(Transfers &t, const Options &options)
{
    Platform::Connection &db = t.db();
    if (options.replaceItems) {
        t.copyWhole(s("Finmast"));
        t.copyWhole(s("INVENTORY"));
        t.copyWhole(s("INVMAST"));
    } else {
        // Adds only what the destination lacks: items by number, stores by number, item-per-store
        // rows by the pair of both. Rows the destination already has keep their contents, apart
        // from the opening balances set further down.
        t.copyKeepingFreeSerials(s("Finmast"), s("M_SerNo"),
                                 s("r.M_NUM NOT IN (SELECT M_NUM FROM main.Finmast)"));
        t.insert(s("INVENTORY"), t.common(s("INVENTORY")),
                 s("r.INVN_NO NOT IN (SELECT INVN_NO FROM main.INVENTORY)"));
        t.step();
        // Item-per-store rows go by their pair: a new item's row in a store already used is
        // copied too.
        t.insert(s("INVMAST"), t.common(s("INVMAST")),
                 s("NOT EXISTS (SELECT 1 FROM main.INVMAST d WHERE d.INV_NUM = r.INV_NUM "
                   "AND d.INV_NO = r.INV_NO)"));
        t.step();
    }
    // An item's opening balance is kept twice, as a whole in Finmast and per store in INVMAST, so
    // each mode that changes one changes the other in the same way. As with the accounts, rows the
    // source lacks are left alone by FinalAsOpening and cleared by Zero.
    switch (options.itemBalances) {
    case Options::ItemBalancesMode::Zero:
        db.execute(s("UPDATE main.Finmast SET M_BBAL = 0"));
        db.execute(s("UPDATE main.INVMAST SET INV_BBAL = 0"));
        t.say("نقل الأصناف وعدم نقل ارصدتها");
        break;
    case Options::ItemBalancesMode::FinalAsOpening:
        db.execute(s("UPDATE main.Finmast SET M_BBAL = (SELECT ifnull(r.M_LBAL, 0) "
                     "FROM src.Finmast r WHERE r.M_NUM = Finmast.M_NUM) "
                     "WHERE M_NUM IN (SELECT M_NUM FROM src.Finmast)"));
        db.execute(s("UPDATE main.INVMAST SET INV_BBAL = (SELECT ifnull(r.INV_LBAL, 0) "
                     "FROM src.INVMAST r WHERE r.INV_NUM = INVMAST.INV_NUM "
                     "AND r.INV_NO = INVMAST.INV_NO) WHERE EXISTS (SELECT 1 FROM src.INVMAST r "
                     "WHERE r.INV_NUM = INVMAST.INV_NUM AND r.INV_NO = INVMAST.INV_NO)"));
        t.say("تحويل الأرصدة النهائية إلى إفتتاحية");
        break;
    case Options::ItemBalancesMode::AsTheyAre:
        t.say("نقل الأصناف دون تغيير الرصيد الافتتاحي");
        break;
    }
    t.step();
    // Runs once both tables have their new opening balances, so it has to stay after the switch.
    Core::RebalanceItemsOf(db);
    t.step();
    t.say("تمت عمليات نقل كروت الاصناف");
}

// Copies source document `serial` unless the destination holds a document of the same type,
// number and account; returns the serial it has in the destination, or 0 when skipped.
qint64 copyDocument(Transfers &t, qint64 serial, const QStringList &columns)
{
    // The caller passes the columns to copy, which lets vouchers be copied with a shorter list
    // than bills. A return of 0 tells the caller to leave out what hangs on the document too.
    Platform::Connection &db = t.db();
    const Platform::Params key{{s("k"), serial}};
    // Number and account are compared with IS, so two documents that both lack a number or an
    // account match each other; with = a null would match nothing and a second run would copy such
    // a document again.
    const bool there = db.scalar(
        s("SELECT 1 FROM src.Fbills r JOIN main.Fbills d ON d.Bl_type = r.Bl_type "
          "AND d.Bl_num IS r.Bl_num AND d.Bl_acno IS r.Bl_acno WHERE r.Bl_SerNo = :k LIMIT 1"),
        key).isValid();
    if (there) {
        ++t.result().skippedDocuments;
        return 0;
    }
    // The document itself is new here, but its serial may belong to another document of the
    // destination. The serial column is then dropped so that the database gives a free one.
    const bool taken = db.scalar(s("SELECT 1 FROM main.Fbills WHERE Bl_SerNo = :k"), key).isValid();
    QStringList written = columns;
    if (taken)
        written.removeIf([](const QString &c) { return c.compare(s("Bl_SerNo"), Qt::CaseInsensitive) == 0; });
    t.insert(s("Fbills"), written, s("r.Bl_SerNo = :k"), key);
    if (!taken)
        return serial;
    ++t.result().renumbered;
    // Must be read before another insert on this connection, which would change it. If source
    // document 40 meets a different document 40 in the destination, this is the new serial, say
    // 57, that its cheques must point to.
    return db.lastInsertId();
}

void transferDocuments(Transfers &t, const Options &options)
{
    // Two passes: bills that are copied as single rows with all common columns, then vouchers that
    // bring their due cheques along. Running it again adds nothing for documents already there,
    // since copyDocument() skips them.
    Platform::Connection &db = t.db();
    const QStringList billColumns = t.common(s("Fbills"));
    const struct
    {
        bool on;
        int type;
        const char *caption;
    } bills[] = {
        {options.purchaseBills, 3,
         "نقل فواتير المشتريات الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة"},
        {options.expenseBills, 50,
         "نقل فواتير المصروفات الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة"},
        {options.purchaseReturns, 4,
         "نقل فواتير مردودات المشتريات الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة"},
        {options.assetPurchases, 13,
         "نقل فواتير مشتريات الأصول الغير مدخلة في كشوفات ض.م. إلى السنة الجديدة"},
    };
    for (const auto &kind : bills) {
        if (!kind.on)
            continue;
        // Documents no VAT return has claimed; their lines stay behind.
        QList<qint64> serials;
        {
            // A null month and a month of 0 both mean that the bill is still unclaimed. The
            // serials are read to the end in their own block, so that the query is closed before
            // copyDocument() starts to write.
            Platform::Statement list(db, s("SELECT Bl_SerNo FROM src.Fbills WHERE Bl_type = :t "
                                           "AND ifnull(Bl_month, 0) = 0 ORDER BY Bl_SerNo"));
            list.bind({{s("t"), kind.type}});
            while (list.next())
                serials << list.value(0).toLongLong();
        }
        for (qint64 serial : std::as_const(serials))
            copyDocument(t, serial, billColumns);
        t.step();
        t.say(kind.caption);
    }

    // Vouchers with due cheques: the header's own columns, then the due cheques, which follow
    // the header's serial in the destination.
    const char *const headerNames[] = {
        "Bl_SerNo", "Bl_type", "Bl_num", "Bl_acno", "Bl_date", "Bl_name", "Bl_adrs",
        "Bl_vatam", "Bl_total", "Bl_pay", "Bl_redam", "Bl_vatam2", "Bl_rcrd", "Bl_pay2",
        "Bl_total2", "Bl_redam2", "Bl_cur", "Bl_CurPrice", "Bl_ِِAcCur", "Bl_AcCurPr"};
    // The wanted names are matched against the common columns and taken in the destination's
    // spelling; a name that the two files do not share simply drops out.
    QStringList headerColumns;
    for (const char *name : headerNames)
        for (const QString &column : billColumns)
            if (column.compare(s(name), Qt::CaseInsensitive) == 0)
                headerColumns << column;
    const QStringList chequeColumns = t.common(s("Checks"));
    const struct
    {
        bool on;
        const char *types;
        const char *caption;
    } cheques[] = {
        {options.chequesReceived, "57, 65, 67",
         "نقل الشيكات الواردة المستحقة من السنة القديمة إلى السنة الجديدة"},
        {options.chequesPaid, "58, 66, 68",
         "نقل الشيكات الصادرة المستحقة من السنة القديمة إلى السنة الجديدة"},
    };
    for (const auto &kind : cheques) {
        if (!kind.on)
            continue;
        QList<qint64> serials;
        {
            // DISTINCT is needed because the join gives one row per cheque: a voucher with three
            // due cheques would otherwise come up three times and be counted as skipped twice.
            Platform::Statement list(
                db, s("SELECT DISTINCT b.Bl_SerNo FROM src.Fbills b JOIN src.Checks c "
                      "ON c.Ch_BlSerNo = b.Bl_SerNo WHERE b.Bl_type IN (") + s(kind.types)
                        + s(") AND c.Ch_Flag = 0 ORDER BY b.Bl_SerNo"));
            while (list.next())
                serials << list.value(0).toLongLong();
        }
        for (qint64 serial : std::as_const(serials)) {
            // A voucher the destination already holds is left out together with its cheques, so a
            // second run does not attach the same cheques again.
            const qint64 document = copyDocument(t, serial, headerColumns);
            if (document == 0)
                continue;
            // Each due cheque keeps its serial when the destination does not use it.
            QList<qint64> due;
            {
                // Only cheques whose flag is 0 follow the voucher; the others of the same voucher
                // stay in the old year.
                Platform::Statement list(db, s("SELECT Ch_SerNo FROM src.Checks WHERE "
                                               "Ch_BlSerNo = :k AND Ch_Flag = 0 ORDER BY Ch_SerNo"));
                list.bind({{s("k"), serial}});
                while (list.next())
                    due << list.value(0).toLongLong();
            }
            QStringList others = chequeColumns;
            others.removeIf([](const QString &c) { return c.compare(s("Ch_SerNo"), Qt::CaseInsensitive) == 0; });
            // The cheque's link to its voucher is replaced by the serial the voucher got in the
            // destination. Copying the old link would tie the cheque to whatever document holds
            // that serial there once the voucher has been renumbered.
            const QHash<QString, QString> follow{{s("ch_blserno"), s(":doc")}};
            for (qint64 cheque : std::as_const(due)) {
                const Platform::Params params{{s("c"), cheque}, {s("doc"), document}};
                const bool taken = db.scalar(s("SELECT 1 FROM main.Checks WHERE Ch_SerNo = :c"),
                                             params).isValid();
                t.insert(s("Checks"), taken ? others : chequeColumns, s("r.Ch_SerNo = :c"),
                         params, follow);
                if (taken)
                    ++t.result().renumbered;
            }
        }
        t.step();
        t.say(kind.caption);
    }
    t.say("تمت عمليات فواتير المشتريات والمصروفات والشيكات");
}

void transferAccountBalances(Transfers &t, const Options &options)
{
    // Changes balances only and adds no account: accounts the destination has and the source lacks
    // keep their openings, and source accounts missing in the destination are passed over.
    Platform::Connection &db = t.db();
    // Skipped by the section the account has in the old year's final accounts, its own or its
    // group's: an account without one is a balance-sheet account.
    QList<int> sections;
    if (options.skipTrading)
        sections << Core::AccountSections::Trading;
    if (options.skipProfitAndLoss)
        sections << Core::AccountSections::ProfitAndLoss;
    if (options.skipRevenuesExpenses)
        sections << Core::AccountSections::RevenuesAndExpenses;
    // The sections are read from the old year's chart, not the new one's, so an account moved to
    // another section in the new year is still judged by where its balance was closed.
    const QString skipped = Core::AccountSections::accountsIn(s(SourceAlias), sections);
    // The old balance in the local currency and in the account's own (the column + "2").
    const QString from = options.accountFinalBalances ? s("r.MS_LBAL") : s("r.MS_BBAL");
    // The column name is chosen once and "2" is appended for the second currency, giving MS_LBAL
    // with MS_LBAL2 or MS_BBAL with MS_BBAL2. Both subselects always find a row, because the WHERE
    // admits only numbers the source has.
    const int taken = db.execute(
        s("UPDATE main.Facmast SET MS_BBAL = (SELECT ifnull(%1, 0) FROM src.Facmast r "
          "WHERE r.MS_NUM = Facmast.MS_NUM), MS_BBAL2 = (SELECT ifnull(%2, 0) "
          "FROM src.Facmast r WHERE r.MS_NUM = Facmast.MS_NUM) "
          "WHERE MS_NUM IN (SELECT MS_NUM FROM src.Facmast) AND MS_NUM NOT IN (%3)")
            .arg(from, from + s("2"), skipped));
    t.count(s("Facmast"), taken);
    t.step();
    // Skipped accounts are set to 0 rather than left alone, so an opening balance written by an
    // earlier transfer does not survive the choice to skip the section.
    db.execute(s("UPDATE main.Facmast SET MS_BBAL = 0, MS_BBAL2 = 0 WHERE MS_NUM IN (%1)")
                   .arg(skipped));
    t.step();
    Core::RebalanceAccountsOf(db);
    t.step();
    t.say("تمت عمليات نقل أرصدة الحسابات ");
}

void transferItemBalances(Transfers &t, const Options &options)
{
    Platform::Connection &db = t.db();
    // Only the ending is chosen; the prefixes INV_ and M_ are added in the statements, so both
    // tables take the same kind of balance: INV_LBAL with M_LBAL, or INV_BBAL with M_BBAL.
    const QString from = options.itemFinalBalances ? s("LBAL") : s("BBAL");
    // Matches on item and store together. A pair that only one file has is neither changed nor
    // added.
    t.count(s("INVMAST"), db.execute(
        s("UPDATE main.INVMAST SET INV_BBAL = (SELECT ifnull(r.INV_%1, 0) FROM src.INVMAST r "
          "WHERE r.INV_NUM = INVMAST.INV_NUM AND r.INV_NO = INVMAST.INV_NO) "
          "WHERE EXISTS (SELECT 1 FROM src.INVMAST r WHERE r.INV_NUM = INVMAST.INV_NUM "
          "AND r.INV_NO = INVMAST.INV_NO)").arg(from)));
    t.step();
    t.count(s("Finmast"), db.execute(
        s("UPDATE main.Finmast SET M_BBAL = (SELECT ifnull(r.M_%1, 0) FROM src.Finmast r "
          "WHERE r.M_NUM = Finmast.M_NUM) WHERE M_NUM IN (SELECT M_NUM FROM src.Finmast)")
            .arg(from)));
    t.step();
    Core::RebalanceItemsOf(db);
    t.step();
    t.say(options.itemFinalBalances
              ? "نقل الأرصدة النهائية في المجموعة القديمة إفتتاحية في الجديدة حيث تتساوى أرقام الأصناف"
              : "نقل الأرصدة الإفتتاحية في المجموعة القديمة إفتتاحية في الجديدة حيث تتساوى أرقام الأصناف");
    t.say("تمت عمليات نقل أرصدة المخزون");
}

// Copies `table` whole, keeping the destination's values of `kept` (its first row's).
void copyKeeping(Transfers &t, const QString &table, const QStringList &kept)
{
    // The kept values must be read before copyWhole() deletes their row, then written back over
    // the copied ones. Kept columns the destination does not have are passed over.
    Platform::Connection &db = t.db();
    QStringList present;
    for (const QString &column : kept)
        for (const QString &name : db.columnNames(s("main"), table))
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                present << name;
    Platform::Params saved;
    bool hadRow = false;
    if (!present.isEmpty()) {
        QStringList quoted;
        for (const QString &column : std::as_const(present))
            quoted << q(column);
        Platform::Statement first(db, s("SELECT ") + quoted.join(s(", ")) + s(" FROM main.")
                                          + q(table) + s(" ORDER BY rowid LIMIT 1"));
        if (first.next()) {
            hadRow = true;
            // Values are bound by position, k0, k1 and so on, so the assignments further down must
            // go through `present` in the same order.
            for (int i = 0; i < present.size(); ++i)
                saved.set(s("k%1").arg(i), first.value(i));
        }
    }
    t.copyWhole(table);
    // The destination had no row to keep values from, so the copied ones stand.
    if (!hadRow)
        return;
    QStringList assignments;
    for (int i = 0; i < present.size(); ++i)
        assignments << q(present.at(i)) + s(" = :k%1").arg(i);
    // Has no WHERE, so every copied row receives the kept values, not only the first.
    db.execute(s("UPDATE main.") + q(table) + s(" SET ") + assignments.join(s(", ")), saved);
}

// The fixed-account transfers: the source's stored amount of fixed role `sourceRole` becomes
// the opening balance of the destination account found through `accountSql`.
void transferStoredResult(Transfers &t, int sourceRole, bool ownAccount, const char *caption,
                          const char *missing)
{
    // With `ownAccount` the amount goes to the account of the same number as in the source;
    // otherwise it goes to the destination's opening stock account. dbbal becomes MS_BBAL and
    // crbal becomes MS_BBAL2, the column that holds the balance in the account's own currency, so
    // here the two are not a debit and a credit side.
    Platform::Connection &db = t.db();
    QVariant account;
    double amount = 0;
    double amount2 = 0;
    {
        Platform::Statement role(db, s("SELECT acno, dbbal, crbal FROM src.Accnts WHERE no = :n"));
        role.bind({{s("n"), sourceRole}});
        if (!role.next())
            return;
        account = role.value(0);
        amount = role.value(1).toDouble();
        amount2 = role.value(2).toDouble();
    }
    if (!ownAccount) {
        // The destination's opening-stock account (role 6).
        account = db.scalar(s("SELECT acno FROM main.Accnts WHERE no = 6"));
        if (!account.isValid())
            return;
    }
    const int written = db.execute(s("UPDATE main.Facmast SET MS_BBAL = :a, MS_BBAL2 = :b "
                                     "WHERE MS_NUM = :n"),
                                   {{s("a"), amount}, {s("b"), amount2}, {s("n"), account}});
    t.step();
    // No row updated means the destination has no account of that number. The message names the
    // number so that the user can create the account, and nothing is counted or rebalanced.
    if (written == 0) {
        t.say(s(missing) + QLatin1Char('\n') + QString::number(account.toLongLong()));
        return;
    }
    t.count(s("Facmast"), written);
    Core::RebalanceAccountsOf(db);
    t.step();
    t.say(caption);
}

// The loans still open at the old year's end, each as a loan of what was still owed (the
// amount less the instalments the old year's salary rows deducted) with its instalment, nothing
// repaid yet: the new year's salaries repay it.
void carryOpenLoans(Transfers &t)
{
    // A loan of 1000 with instalments of 300 and 250 deducted in the old year gives 450: the
    // carried loan has amount 450, repaid 0 and remaining 450. A loan without instalments sums to
    // NULL, which ifnull turns into 0 so that the whole amount is owed. Rounding to the cent keeps
    // a fully repaid loan from passing the "> 0" test on a tiny remainder.
    const QString owed = s("round(ifnull(r.QAmnt, 0) - (SELECT ifnull(sum(w.WR_GARAM), 0) "
                           "FROM src.WRATB w WHERE w.WR_QardNo = r.QNum), 2)");
    // The keys are in lower case because Transfers::insert() looks them up that way; loan columns
    // not named here are copied as they are.
    const QHash<QString, QString> carried{{s("qamnt"), owed},
                                          {s("payedam"), s("0")},
                                          {s("stillam"), owed},
                                          {s("lpaydate"), s("NULL")}};
    t.insert(s("WQard"), t.common(s("WQard")), owed + s(" > 0"), {}, carried);
}

// The currency rates of the old year for the days the new one has none, of the currencies the
// new one knows: a salary or document dated in the new year whose rate was typed while the old
// year was worked in finds it there, instead of asking for it again.
void carryRates(Transfers &t)
{
    // The destination's currency types must be in place first, since rates of codes it does not
    // know are left out; the Currencies transfer therefore copies CurTypes before calling this.
    // Only the first ten characters of the dates are compared, so a rate the new year already has
    // for that day wins whatever its time of day.
    t.insert(s("CurPrice"), t.common(s("CurPrice")),
             s("r.Cur_Code IN (SELECT Cur_Code FROM main.CurTypes) AND NOT EXISTS "
               "(SELECT 1 FROM main.CurPrice d WHERE d.Cur_Code = r.Cur_Code "
               "AND substr(d.Cur_Date, 1, 10) = substr(r.Cur_Date, 1, 10))"));
    t.step();
}

void transferPersonnel(Transfers &t, const Options &options)
{
    // `emptied` and `copied` are separate lists because they can differ: WORKER is emptied with
    // the payroll constants but filled with the employees.
    struct Group
    {
        bool on;
        QStringList emptied;
        QStringList copied;
        const char *caption;
    };
    // The order matters. The constants group empties WORKER and so must come before the employees
    // group that fills it, and it must stay at index 0, because the loop recognises it by its
    // address to bring the currency rates along. The emptied tables must match those in
    // emptiedTables().
    const Group groups[] = {
        {options.payrollConstants,
         {s("WORKER"), s("whol_type"), s("WJOB"), s("WPROJ"), s("WTAX"), s("WTAX2"),
          s("ratbconst"), s("WBANK")},
         {s("whol_type"), s("WJOB"), s("WPROJ"), s("WTAX"), s("WTAX2"), s("ratbconst"),
          s("WBANK")},
         "نقل ثوابت الرواتب (الأقسام والمهن ..الخ)"},
        {options.employees, {s("wsotpdt"), s("WQard")}, {s("WORKER"), s("wsotpdt"), s("WQard")},
         "ملفات الموظفين والعمال للسنة الجديدة"},
        {options.leave, {s("WHOLDAY"), s("worker_holday")}, {s("WHOLDAY"), s("worker_holday")},
         "نقل إجازات الموظفين والعمال"},
        {options.attendance, {s("WDAWAM")}, {s("WDAWAM")}, "نقل الدوام "},
        {options.salaries, {s("WRATB")}, {s("WRATB")}, "نقل احتساب الرواتب"},
        {options.permissionsAndPenalties, {s("permission"), s("MKAFAT"), s("punsh")},
         {s("permission"), s("MKAFAT"), s("punsh")}, "نقل الإذونات والمكافآت والجزاءات"},
        {options.endOfService, {s("WLAWRD")}, {s("WLAWRD")}, "نقل مكافأة نهاية الخدمة"},
    };
    // The loop variable has to remain a reference: a copy would have another address and the test
    // for the first group would fail.
    for (const Group &group : groups) {
        if (!group.on)
            continue;
        // All tables of the group are emptied before any is filled, so the copying starts from
        // tables without old rows.
        for (const QString &table : group.emptied)
            t.empty(table);
        for (const QString &table : group.copied) {
            if (table == s("WORKER"))
                // Employees the destination lacks; a taken serial is given a new one.
                t.copyKeepingFreeSerials(table, s("W_SerNo"),
                                         s("r.W_NUM NOT IN (SELECT W_NUM FROM main.WORKER)"));
            else if (table == s("WQard"))
                carryOpenLoans(t);
            else
                t.insert(table, t.common(table));
            // Only the destination's copy of the salary rows is changed. carryOpenLoans() works
            // out what is owed from the source's rows, which keep their loan numbers, so this
            // update cannot alter its sums.
            if (table == s("WRATB"))
                // The old year's salary rows are its history: the loans the new year carries
                // start again from what was still owed, so none of those rows counts as a
                // repayment of them.
                t.db().execute(s("UPDATE main.WRATB SET WR_QardNo = NULL "
                                 "WHERE WR_QardNo IS NOT NULL"));
            t.step();
        }
        // The constants name the payroll's second currency: its rates come with them.
        if (&group == &groups[0])
            carryRates(t);
        t.say(group.caption);
    }
}

// Upper estimates for the progress bar. The fixed accounts need exactly 12, six tables of two
// steps each; all personnel groups together take at most 38 of the 40, namely 18 emptied, 18
// copied, one more for WORKER and one for the rates. A transfer that gains steps should have its
// figure raised, or its bar stands still at the end.
int stepsOf(Transfer transfer)
{
    switch (transfer) {
    case Transfer::Accounts:
    case Transfer::Items:
        return 10;
    case Transfer::Documents:
        return 7;
    case Transfer::FixedAccounts:
        return 12;
    case Transfer::Personnel:
        return 40;
    default:
        return 5;
    }
}

// Runs inside the transaction that run() opened and must not commit itself. The switch has no
// default, so a new Transfer value does nothing until it gets a case here.
void runOn(Transfers &t, Transfer transfer, const Options &options)
{
    Platform::Connection &db = t.db();
    switch (transfer) {
    case Transfer::Accounts:
        return transferAccounts(t, options);
    case Transfer::Items:
        return transferItems(t, options);
    case Transfer::Documents:
        return transferDocuments(t, options);
    case Transfer::AccountBalances:
        return transferAccountBalances(t, options);
    case Transfer::ItemBalances:
        return transferItemBalances(t, options);
    case Transfer::SalesPercents:
        t.count(s("Facmast"), db.execute(s(
            "UPDATE main.Facmast SET Ms_SalesPC = (SELECT r.Ms_SalesPC FROM src.Facmast r "
            "WHERE r.MS_NUM = Facmast.MS_NUM) WHERE MS_NUM IN (SELECT MS_NUM FROM src.Facmast)")));
        t.step();
        t.say("نقل نسبة مبيعات الزبائن");
        return;
    case Transfer::Depreciation:
        // Limited to accounts whose MS_PRICE is 1 in the old year's chart; the other accounts keep
        // their opening balances. A null depreciation total opens as 0.
        t.count(s("Facmast"), db.execute(s(
            "UPDATE main.Facmast SET "
            "MS_BBAL = (SELECT ifnull(r.MS_DEPTOT, 0) FROM src.Facmast r WHERE r.MS_NUM = Facmast.MS_NUM), "
            "MS_BBAL2 = (SELECT ifnull(r.MS_DEPTOT2, 0) FROM src.Facmast r WHERE r.MS_NUM = Facmast.MS_NUM) "
            "WHERE MS_NUM IN (SELECT MS_NUM FROM src.Facmast WHERE MS_PRICE = 1)")));
        t.step();
        Core::RebalanceAccountsOf(db);
        t.step();
        t.say("نقل رصيد مجمع إهلاك السنة الماضية رصيد افتتاحي للسنة الحالية");
        return;
    case Transfer::Currencies:
        t.copyWhole(s("CurTypes"));
        carryRates(t);
        t.say("نقل ملف أنواع العملات (قبل نقل ملف الحسابات)");
        return;
    case Transfer::ItemTypes:
        t.copyWhole(s("InvTypes"));
        t.say("نقل ملف أنواع الأصناف  (قبل نقل الأصناف)");
        return;
    case Transfer::UnitTypes:
        t.copyWhole(s("UnitsTypes"));
        t.say("نقل ملف أنواع وحدات الأصناف  (قبل نقل الأصناف)");
        return;
    case Transfer::FixedAccounts:
        // Goes through the same list that the warning is built from, so the tables announced as
        // emptied are exactly the ones replaced.
        for (const QString &table : emptiedTables(transfer, options))
            t.copyWhole(table);
        t.say("نقل أرقام الحسابات الثابتة");
        return;
    case Transfer::Counters:
        t.copyWhole(s("Counters"));
        t.say("نقل أرقام وخصائص الفواتير والمستندات");
        return;
    case Transfer::Options:
        // These columns belong to the new company itself. If its fiscal year were overwritten by
        // the old one, fiscalYearOf() would report the same year for both files and checkSides()
        // would ask about it at the next transfer.
        copyKeeping(t, s("GroupOptions"), {s("beg_econ_year"), s("end_econ_year"),
                                           s("NoUpdateBefore"), s("GroupName")});
        t.say("نقل الترويسة والتذييل والشعار وخصائص المجموعة");
        return;
    case Transfer::Manufacturing:
        t.copyWhole(s("MakerMast"));
        t.copyWhole(s("MakerDetail"));
        t.say("نقل معادلات التصنيع ");
        return;
    case Transfer::SalePrices:
        t.copyWhole(s("SalePrice"));
        t.say("نقل اسعار البيع (بعد نقل الحسابات)");
        return;
    case Transfer::ClosingStock:
        // Role 12 is the source's closing stock; false sends the amount to the destination's role
        // 6 account instead of the account of the same number.
        return transferStoredResult(t, 12, false, "نقل رصيد بضاعة آخر المدة لأول المدة",
                                    "لم أجد ح/بضاعة أول المدة في المجموعة الجديدة");
    case Transfer::ProfitAndLoss:
        // Role 9 is the account that keeps the year's result; true writes the amount to the
        // account of that same number in the destination. refusal() has already made sure that the
        // source has the role set.
        return transferStoredResult(
            t, 9, true, "إظهار أرباح وخسائر/إيرادات ومصروفات ",
            "لم أجد ح/أرباخ وخسائر (إيرادات ومصروفات) في المجموعة الجديدة");
    case Transfer::Personnel:
        return transferPersonnel(t, options);
    }
}

} // namespace

// Opens its own read-only connection, so it can be called for any company file without touching
// one in use. Without the options table or a row in it both dates stay invalid, and callers treat
// the year as unknown.
FiscalYear fiscalYearOf(const QString &file)
{
    FiscalYear year;
    Platform::Connection db(s("NewYearFiscalYear"));
    db.openReadOnly(file);
    if (!db.hasTable(s("GroupOptions")))
        return year;
    Platform::Statement first(db, s("SELECT beg_econ_year, end_econ_year FROM GroupOptions "
                                    "ORDER BY rowid LIMIT 1"));
    if (first.next()) {
        year.begin = dateOf(first.value(0));
        year.end = dateOf(first.value(1));
    }
    return year;
}

namespace {

// The fiscal year of a company file when it is set and the file can be read.
std::optional<FiscalYear> setYearOf(const QString &file)
{
    // A file that cannot be read counts as one without a year, so a single damaged or missing
    // company file does not stop proposedSides() from looking at the rest. A year with only one of
    // its dates set is not used either.
    try {
        const FiscalYear year = fiscalYearOf(file);
        if (year.begin.isValid() && year.end.isValid())
            return year;
    } catch (const Platform::AppError &) {
    }
    return std::nullopt;
}

} // namespace

ProposedSides proposedSides(const Company &known, const QList<Company> &companies)
{
    // Starts from the known company as the old year with no new year chosen; this is also the
    // answer when its own fiscal year cannot be read.
    ProposedSides sides{known, {}};
    const std::optional<FiscalYear> year = setYearOf(known.file);
    if (!year)
        return sides;
    std::optional<std::pair<QDate, Company>> next;
    std::optional<std::pair<QDate, Company>> previous;
    for (const Company &other : companies) {
        // Leaves out the known company itself, also when it is listed a second time under another
        // code that leads to the same file.
        if (other.code.compare(known.code, Qt::CaseInsensitive) == 0
            || sameFile(other.file, known.file))
            continue;
        const std::optional<FiscalYear> its = setYearOf(other.file);
        if (!its)
            continue;
        // Keeps the closest year on each side: the earliest start after the known year's end and
        // the latest end before its start. If the known company is year 3 and the others are years
        // 1, 2, 4 and 5, next is 4 and previous is 2. A year that overlaps the known one fits
        // neither.
        if (its->begin > year->end && (!next || its->begin < next->first))
            next = std::pair(its->begin, other);
        else if (its->end < year->begin && (!previous || its->end > previous->first))
            previous = std::pair(its->end, other);
    }
    // A later year is preferred, with the known company as the source. Only when there is none
    // does the known company become the destination, with the closest earlier year as its source.
    if (next) {
        sides.destination = next->second;
    } else if (previous) {
        sides.source = previous->second;
        sides.destination = known;
    }
    return sides;
}

bool userMayOpen(Platform::Connection &usersDatabase, const QString &userCode,
                 const QString &companyCode)
{
    // The presence of a row joining the user and the company is what grants access; no other
    // column of it is looked at.
    return usersDatabase.scalar(s("SELECT 1 FROM GroupsUsers WHERE UCode = :u AND GCode = :g"),
                                {{s("u"), userCode}, {s("g"), companyCode}}).isValid();
}

// Returns at the first refusal, and the order matters: the codes and files are checked before any
// database is opened, and the fiscal years are read only once the user is known to have access to
// both companies. A refusal stops run(), while a question is left for the caller to put to the
// user.
SidesCheck checkSides(const Sides &sides)
{
    SidesCheck check;
    const Company &source = sides.source;
    const Company &destination = sides.destination;
    if (source.code.isEmpty() || destination.code.isEmpty()) {
        check.refusal = s("يجب اختيار المجموعتين القديمة والجديدة أولاً");
        return check;
    }
    if (source.code.trimmed().compare(destination.code.trimmed(), Qt::CaseInsensitive) == 0
        || sameFile(source.file, destination.file)) {
        check.refusal = s("لا يمكن النقل: المجموعة القديمة والمجموعة الجديدة تصلان إلى الملف نفسه")
            + QLatin1Char('\n') + QFileInfo(destination.file).absoluteFilePath();
        return check;
    }
    for (const Company *company : {&source, &destination})
        if (!QFileInfo::exists(company->file)) {
            check.refusal = s("تأكد من وجود بيانات مسبقة عن هذه المجموعة") + QLatin1Char('\n')
                + company->file;
            return check;
        }
    {
        Platform::Connection users(s("NewYearUsers"));
        users.openReadOnly(sides.usersFile);
        // Access is needed to both sides, to the old company as well, although it is only read.
        for (const Company *company : {&source, &destination})
            if (!userMayOpen(users, sides.userCode, company->code)) {
                check.refusal = s("لا تملك صلاحية فتح المجموعة ") + company->code + s(" - ")
                    + company->name;
                return check;
            }
    }
    const FiscalYear old = fiscalYearOf(source.file);
    const FiscalYear next = fiscalYearOf(destination.file);
    // Asked only when both dates are known. A new year that starts on the very last day of the old
    // one already raises the question; one that starts the day after does not.
    if (old.end.isValid() && next.begin.isValid() && next.begin <= old.end) {
        const QString format = s("dd/MM/yyyy");
        check.question = s("السنة المالية للمجموعة الجديدة تبدأ في ") + next.begin.toString(format)
            + s(" ولا تبدأ بعد نهاية السنة المالية للمجموعة القديمة في ")
            + old.end.toString(format) + QLatin1Char('\n')
            + s("تحدد السنة المالية للمجموعة الجديدة في «خصائص المجموعة» ← صفحة «خيارات المجموعة» "
                "← «بداية السنة المالية» و«نهاية السنة المالية»، وتفتح من شاشة البداية: "
                "«المجموعات» ← «تعديل خصائص مجموعة»")
            + QLatin1Char('\n') + s("هل تريد المتابعة ؟");
    }
    return check;
}

namespace {

// Why the old year's result cannot be carried: its final accounts keep it with the account of
// fixed role 9, which the old year lacks.
QString resultRefusal(Platform::Connection &db)
{
    const QVariant account = db.scalar(s("SELECT acno FROM src.Accnts WHERE no = 9"));
    // A missing role, a null account and account 0 all mean that the old year has nowhere to keep
    // its result, so there is nothing to carry yet.
    if (account.isValid() && !account.isNull() && account.toDouble() != 0)
        return {};
    return s("ح/ارباح وخسائر/الإيرادات والمصروفات غير مسجل") + QLatin1Char('\n')
        + s("نتيجة السنة القديمة غير محفوظة فيها: افتح المجموعة القديمة وشغل «الحسابات "
            "الختامية»، وسجل في صفحة «الأرباح والخسائر» رقم ح/الأرباح والخسائر ليحفظ فيه ربح "
            "السنة أو خسارتها، ثم اضغط هذا الزر مرة أخرى");
}

// Why the accounts must wait for the currency types: a currency of the old year's accounts
// that the new year lacks, or names otherwise.
QString currencyRefusal(Platform::Connection &db)
{
    QStringList missing;
    // An account without a currency counts as using code 1. A code must agree in its description
    // as well: if code 2 has one name in the old file and another in the new one, copied accounts
    // would silently change currency, so it is reported as missing.
    Platform::Statement currencies(
        db, s("SELECT c.Cur_Code, c.Cur_Desc FROM src.CurTypes c WHERE c.Cur_Code IN "
              "(SELECT DISTINCT ifnull(MS_CUR, 1) FROM src.Facmast) AND NOT EXISTS "
              "(SELECT 1 FROM main.CurTypes d WHERE d.Cur_Code = c.Cur_Code "
              "AND ifnull(d.Cur_Desc, '') = ifnull(c.Cur_Desc, '')) ORDER BY c.Cur_Code"));
    while (currencies.next())
        missing << QString::number(currencies.value(0).toLongLong()) + QLatin1Char(' ')
                + currencies.value(1).toString();
    if (missing.isEmpty())
        return {};
    return s("نقل ملف أنواع العملات (قبل نقل ملف الحسابات)") + QLatin1Char('\n')
        + s("عملات حسابات المجموعة القديمة غير موجودة في المجموعة الجديدة: ")
        + missing.join(s("، ")) + QLatin1Char('\n')
        + s("اضغط «نقل ملف أنواع العملات (قبل نقل ملف الحسابات)» في صفحة «ثوابت وخصائص ..» "
            "ثم أعد نقل ملف الحسابات");
}

} // namespace

QString refusal(Transfer transfer, const Options &options, const QString &sourceFile,
                const QString &destinationFile)
{
    // Only these two transfers have conditions of their own. The check opens its own read-only
    // connection, so it can be called before the user is asked anything and again by run().
    if (transfer != Transfer::Accounts && transfer != Transfer::ProfitAndLoss)
        return {};
    Platform::Connection db(s("NewYearCheck"));
    db.openReadOnly(destinationFile);
    db.attachReadOnly(sourceFile, s(SourceAlias));
    if (transfer == Transfer::ProfitAndLoss)
        return resultRefusal(db);
    if (const QString currencies = currencyRefusal(db); !currencies.isEmpty())
        return currencies;
    // When accounts are only added, none is deleted, so entries and documents cannot lose theirs.
    if (!options.replaceAccounts)
        return {};
    QStringList accounts;
    // Finds accounts that the destination's entries or documents use and the source's chart lacks;
    // replacing the chart would leave those records pointing at accounts that no longer exist.
    // Null and 0 mean no account and are left out.
    Platform::Statement used(
        db, s("SELECT DISTINCT n FROM (SELECT Tr_Num AS n FROM main.AcTran "
              "UNION SELECT Bl_acno FROM main.Fbills) "
              "WHERE n IS NOT NULL AND n <> 0 AND n NOT IN (SELECT MS_NUM FROM src.Facmast) "
              "ORDER BY n LIMIT 21"));
    while (used.next())
        accounts << QString::number(used.value(0).toLongLong());
    if (accounts.isEmpty())
        return {};
    // The query fetches up to 21 numbers: a 21st is dropped and shown as "...", so at most 20 are
    // listed.
    if (accounts.size() > 20) {
        accounts.removeLast();
        accounts << s("...");
    }
    return s("لا يمكن إلغاء حسابات المجموعة الجديدة: قيودها أو مستنداتها تستعمل حسابات لا توجد "
             "في المجموعة القديمة:")
        + QLatin1Char('\n') + accounts.join(s("، "));
}

QList<Emptying> tablesToEmpty(Transfer transfer, const Options &options,
                              const QString &destinationFile)
{
    QList<Emptying> result;
    const QStringList tables = emptiedTables(transfer, options);
    if (tables.isEmpty())
        return result;
    Platform::Connection db(s("NewYearEmptying"));
    db.openReadOnly(destinationFile);
    for (const QString &table : tables) {
        if (!db.hasTable(table))
            continue;
        const qint64 rows = db.scalar(s("SELECT count(*) FROM ") + q(table)).toLongLong();
        // Tables without rows are left out, so an empty result means that nothing would be lost
        // and there is no need to ask.
        if (rows > 0)
            result.append({table, rows});
    }
    return result;
}

QString emptyingQuestion(const QList<Emptying> &emptying)
{
    QString text = s("سيتم حذف السجلات الموجودة في المجموعة الجديدة من الجداول التالية:");
    // The list should not be empty, as the text would then announce deletions without naming a
    // table; tablesToEmpty() may return such a list.
    for (const Emptying &table : emptying)
        text += QLatin1Char('\n') + tableCaption(table.table) + s(" : ")
            + QString::number(table.rows) + s(" سجل");
    return text + QLatin1Char('\n') + s("هل تريد المتابعة ؟");
}

Result run(Transfer transfer, const Options &options, const Sides &sides,
           const Progress &progress)
{
    // Checked again even if the caller has done so, since files and permissions may have changed
    // in between. Only the refusal is acted on; the question of the check is ignored here.
    const SidesCheck check = checkSides(sides);
    if (!check.refusal.isEmpty())
        throw Platform::RuleError(check.refusal);
    const QString refused =
        refusal(transfer, options, sides.source.file, sides.destination.file);
    if (!refused.isEmpty())
        throw Platform::RuleError(refused);

    Result result;
    Platform::Connection db(s("NewYearDestination"));
    db.open(sides.destination.file);
    db.attachReadOnly(sides.source.file, s(SourceAlias));
    Transfers transfers(db, result, progress, stepsOf(transfer));
    {
        // The whole transfer is one transaction, so an error or a cancellation part way leaves the
        // destination as it was, with no table emptied and not refilled.
        Platform::TransactionGuard tx(db);
        runOn(transfers, transfer, options);
        // Read inside the transaction, after the transfer has written and rebalanced, so the sums
        // show the new openings before they are committed.
        if (writesOpenings(transfer))
            result.openings = openingsOf(db);
        // Reports the full total however many steps were counted, and is the last point at which
        // the user can still cancel; after the commit the changes stay.
        if (progress && !progress(stepsOf(transfer), stepsOf(transfer)))
            throw Cancelled{};
        tx.commit();
    }
    return result;
}

double Openings::difference() const
{
    // Positive when debits exceed credits. Rounding makes the comparisons with 0 in openingsOf()
    // and openingsWarning() reliable.
    return cents(debit - credit);
}

QString tableCaption(const QString &table)
{
    for (const auto &entry : TableCaptions)
        if (table.compare(s(entry.table), Qt::CaseInsensitive) == 0)
            return s(entry.caption);
    return table;
}

QString openingsWarning(const Openings &openings)
{
    const double difference = openings.difference();
    if (difference == 0)
        return {};
    QString text = s("الأرصدة الافتتاحية في المجموعة الجديدة غير متوازنة: المدين ")
        + amountText(openings.debit) + s(" والدائن ") + amountText(openings.credit)
        + s("، الفرق ") + amountText(std::abs(difference));
    const QString stockButton = s("«نقل رصيد بضاعة آخر المدة لأول المدة»");
    // While the result has not been carried, the difference is expected, so the text only says
    // which transfers are still to be run and returns. Listing misplaced accounts at this point
    // would send the user after a difference that may vanish by itself.
    if (!openings.resultCarried) {
        text += QLatin1Char('\n')
            + s("نتيجة السنة القديمة (الربح أو الخسارة) تنقل بزر «إظهار أرباح وخسائر/إيرادات "
                "ومصروفات » في صفحة «ثوابت وخصائص ..» بعد تشغيل الحسابات الختامية للسنة القديمة");
        if (!openings.stockCarried)
            text += s("، وبضاعة آخر المدة بزر ") + stockButton;
        return text;
    }
    text += QLatin1Char('\n') + s("نتيجة السنة القديمة منقولة إلى ح/")
        + QString::number(qint64(openings.resultAccount)) + s(" ولا تنقل مرة أخرى.");
    if (!openings.stockCarried)
        text += QLatin1Char('\n') + s("بضاعة آخر المدة للسنة القديمة لم تنقل بعد: تنقل بزر ")
            + stockButton + s(" في صفحة «ثوابت وخصائص ..»");
    // With the result carried, accounts of the result sections that still open with a balance are
    // counted twice, once on their own and once within the result, so each is named with its
    // amount and side.
    if (!openings.misplaced.isEmpty()) {
        text += QLatin1Char('\n')
            + s("حسابات متاجرة أو أرباح وخسائر أو إيرادات ومصروفات لها أرصدة افتتاحية، "
                "وأرصدتها داخلة في نتيجة السنة القديمة فلا تفتح بها السنة الجديدة:");
        for (const MisplacedOpening &account : openings.misplaced)
            text += QLatin1Char('\n') + QString::number(qint64(account.account)) + QLatin1Char(' ')
                + account.name + s(" : ") + amountText(std::abs(account.amount))
                + (account.amount > 0 ? s(" مدين") : s(" دائن"));
        if (openings.moreMisplaced)
            text += s("\n...");
        text += QLatin1Char('\n')
            + s("صفّر الرصيد الافتتاحي لكل منها من «المحاسبة» ← «تسجيل الحسابات» في المجموعة "
                "الجديدة");
    } else if (openings.stockCarried) {
        text += QLatin1Char('\n')
            + s("افتح المجموعة الجديدة وراجع «الارصدة الافتتاحية» لترى الحسابات التي سببت "
                "الفرق");
    }
    return text;
}

QString resultText(const Result &result)
{
    // The transfer's own messages come first, then the warning about balance, the row counts and
    // the notes; a part with nothing to say is left out.
    QStringList lines = result.messages;
    if (result.openings) {
        const QString warning = openingsWarning(*result.openings);
        if (!warning.isEmpty())
            lines << warning;
    }
    if (!result.rowsPerTable.isEmpty()) {
        lines << s("عدد السجلات المنقولة:");
        for (const auto &[table, rows] : result.rowsPerTable)
            lines << tableCaption(table) + s(" : ") + QString::number(rows);
    }
    if (result.skippedDocuments > 0)
        lines << s("مستندات موجودة في المجموعة الجديدة لم تنقل: ")
                + QString::number(result.skippedDocuments);
    if (result.renumbered > 0)
        lines << s("سجلات أعطيت أرقاماً متسلسلة جديدة: ") + QString::number(result.renumbered);
    if (!result.missingColumns.isEmpty()) {
        // "table.column" or "table (why)": the table by its caption.
        QStringList missing;
        for (const QString &entry : result.missingColumns) {
            // Splits at the first dot or space, so in "Finmast.X" only "Finmast" becomes a caption
            // and ".X" is kept, and in "Checks (...)" the reason in brackets stays as it is.
            const qsizetype end = entry.indexOf(QRegularExpression(s("[. ]")));
            missing << (end < 0 ? tableCaption(entry)
                                : tableCaption(entry.left(end)) + entry.mid(end));
        }
        lines << s("أعمدة في المجموعة القديمة لا توجد في الجديدة ولم تنقل: ")
                + missing.join(s("، "));
    }
    return lines.join(QLatin1Char('\n'));
}

// Returns the path of the copy, or nothing when copying failed; `error` may be null when the
// caller does not need the reason.
std::optional<QString> backupDestination(const Company &destination, QString *error)
{
    // The time is taken once, so the day folder and the time in the file name agree even around
    // midnight.
    const QDateTime now = Platform::Clock::now();
    const QString folder =
        Admin::AutoBackup::dayFolder(Platform::Paths::backupRoot(), destination.code, now.date());
    // Company code A at 14:05:09 gives A-140509-new-year.mdb in the day's folder. The time keeps
    // copies made before several transfers on one day apart, down to the second.
    const QString target = QDir(folder).filePath(
        destination.code + QLatin1Char('-') + now.toString(s("HHmmss")) + s("-new-year.mdb"));
    const Admin::AutoBackup::Result copied =
        Admin::AutoBackup::copyDatabase(destination.file, target);
    if (!copied.ok) {
        if (error)
            *error = Admin::AutoBackup::failureMessage(copied);
        return std::nullopt;
    }
    // Returns the path that the copy reports rather than the one asked for, so the caller names
    // the file by what copyDatabase() says it wrote.
    return copied.target;
}

} // namespace NewYear
} // namespace Reports
