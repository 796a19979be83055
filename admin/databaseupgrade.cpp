/*
 * Brings an existing users or company database up to the tables, columns, keys, indexes and
 * triggers of a reference database, keeping the tables and columns it has of its own, and compares
 * the company files of a data folder with the rows of Groups. Both upgrade calls go through
 * upgradeFile, which takes a backup, opens the reference read-only and works on the target in one
 * transaction. The schema comes first, because the company data steps write to tables and columns
 * it may just have added. An AppError leaves that transaction uncommitted, except inside tryStep,
 * where only the one step is lost. The CompanyFiles functions take no part in an upgrade.
 */
#include "databaseupgrade.h"

#include "autobackup.h"
#include "companiesfile.h"

#include "core/accountsections.h"
#include "core/databasefiles.h"
#include "core/smsaccount.h"
#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/errors.h"
#include "platform/tabledefinition.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Admin {

namespace {

// Reads the literal as UTF-8, which the Arabic messages below need; a Latin-1 conversion would
// garble them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The repairs of known empty or invalid values, each made only where its table and column
// exist. An attendance amount is reset only when it is exactly -1.
struct Repair
{
    // `table` and `column` serve only the existence check; `sql` is run as it stands, so it has to
    // name the same pair.
    const char *table;
    const char *column;
    const char *sql;
};

// Each statement matches only rows still holding the bad value, so a second upgrade finds nothing
// to change. The attendance amounts are compared with both -1 and '-1' because SQLite can keep a
// number or a text in a column, and without a converting affinity the two are not equal.
const Repair Repairs[] = {
    {"Fbills", "Bl_expnc3", "UPDATE Fbills SET Bl_expnc3 = 0 WHERE Bl_expnc3 IS NULL"},
    {"Checks", "Ch_Type", "UPDATE Checks SET Ch_Type = 0 WHERE Ch_Type IS NULL"},
    {"WRATB", "WR_Class", "UPDATE WRATB SET WR_Class = 0 WHERE WR_Class IS NULL"},
    {"WHOLDAY", "WH_TYPE", "UPDATE WHOLDAY SET WH_TYPE = 1 WHERE WH_TYPE IS NULL"},
    {"WDAWAM", "wd_totam", "UPDATE WDAWAM SET wd_totam = 0 WHERE wd_totam = -1 OR wd_totam = '-1'"},
    {"WDAWAM", "wd_otam", "UPDATE WDAWAM SET wd_otam = 0 WHERE wd_otam = -1 OR wd_otam = '-1'"},
};

// False for a missing table as well as a missing column, so callers need no table check of their
// own. Letter case is ignored, as SQLite does for column names.
bool hasColumn(Platform::Connection &connection, const QString &table, const QString &column)
{
    if (!connection.hasTable(table))
        return false;
    for (const Platform::ColumnInfo &info : connection.columns(table))
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Runs `step` in a savepoint; a failure undoes only the step and is otherwise ignored.
void tryStep(Platform::Connection &connection, const std::function<void()> &step)
{
    // Leaving the block by an exception skips the commit, which is what undoes the step. Only
    // AppError is swallowed; any other exception goes on to the caller.
    try {
        Platform::TransactionGuard savepoint(connection);
        step();
        savepoint.commit();
    } catch (const Platform::AppError &) {
    }
}

// Table names of a file, without SQLite's own.
QStringList tablesOf(Platform::Connection &connection)
{
    QStringList names;
    // In LIKE a bare underscore matches any character, so it is escaped to stand for itself:
    // "sqlite_sequence" is left out, while a table called "sqlites" would be kept.
    Platform::Statement statement(connection, s(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid"));
    while (statement.next())
        names.append(statement.value(0).toString());
    return names;
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The definition a live column takes when its kind or width differs from the reference, or
// nothing when it stays as it is.
std::optional<Platform::ColumnDefinition> changedColumn(Platform::Connection &target,
                                                        const QString &table,
                                                        const Platform::ColumnDefinition &live,
                                                        const Platform::ColumnDefinition &wanted)
{
    // Starts from the live column, so its name and its own constraints (NOT NULL, DEFAULT) stay;
    // only the type and, below, a missing collation come from the reference.
    Platform::ColumnDefinition changed = live;
    changed.type = wanted.type;
    if (wanted.constraints.contains(s("COLLATE"), Qt::CaseInsensitive)
        && !live.constraints.contains(s("COLLATE"), Qt::CaseInsensitive)
        && wanted.kind() == Platform::FieldType::Text) {
        // Takes the word COLLATE and the one after it: "NOT NULL COLLATE NOCASE DEFAULT ''" gives
        // "COLLATE NOCASE", put before the live constraints. A missing collation alone is no
        // reason for a change; it is taken along only when the kind or width also differs.
        const qsizetype at = wanted.constraints.indexOf(s("COLLATE"), 0, Qt::CaseInsensitive);
        const QString collation = wanted.constraints.mid(at).section(QLatin1Char(' '), 0, 1);
        changed.constraints = QString(collation + QLatin1Char(' ') + live.constraints).trimmed();
    }
    if (live.kind() != wanted.kind())
        return changed;
    // Widths count only for text. From 20 to 50, or from 20 to 0, the column is widened at once.
    // From 50 to 20 with a longest value of 35 it stays at 50, and a later upgrade can narrow it
    // once the values fit.
    if (live.kind() != Platform::FieldType::Text || live.width() == wanted.width())
        return std::nullopt;
    // A width of 0 has no limit. Narrowing waits until no value is longer than the new width.
    const bool narrower = wanted.width() != 0 && (live.width() == 0 || wanted.width() < live.width());
    if (narrower && Platform::TableSchema::longestText(target, table, live.name) > wanted.width())
        return std::nullopt;
    return changed;
}

// The sections the ready chart (`readyChartFile`) gives its accounts, for a company made from it
// before the ready chart gave every account one: an account with the ready chart's number, under
// the ready chart's parent and without a section of its own takes the ready chart's section when
// its parent has that same section in the company. So no account moves to another section of
// the final accounts, a section set in the company stays, and a second run changes nothing.
void giveReadyChartSections(Platform::Connection &target, const QString &readyChartFile)
{
    if (!QFileInfo::exists(readyChartFile) || !hasColumn(target, s("Facmast"), s("MS_TYPE")))
        return;
    Platform::Connection ready(s("upgrade ready chart"));
    ready.openReadOnly(readyChartFile);
    if (!ready.hasTable(s("AcMastTabt")))
        return;
    // Taken once, before the first update, so the outcome does not depend on the order in which
    // the ready chart lists its accounts.
    const QHash<double, int> sections = Core::AccountSections::sectionsOf(target);
    Platform::Statement accounts(ready, s("SELECT MS_NUM, MS_FLW, MS_TYPE FROM AcMastTabt "
                                          "WHERE MS_TYPE IS NOT NULL AND MS_FLW > 0"));
    Platform::Statement give(target, s("UPDATE Facmast SET MS_TYPE = :section "
                                       "WHERE MS_NUM = :number AND MS_FLW = :parent "
                                       "AND ifnull(MS_TYPE, 0) = 0"));
    while (accounts.next()) {
        const int section = accounts.value(2).toInt();
        // A parent that is not in the map counts as section 0. For example, a ready account 1101
        // under 11 with section 2 is passed on only when account 11 has section 2 in this company;
        // with section 3 there, 1101 is left alone.
        if (!Core::AccountSections::isSection(section)
            || sections.value(accounts.value(1).toDouble()) != section)
            continue;
        // The parent is matched again in the UPDATE, so an account the company has moved under
        // another parent is not touched, nor is one whose section is neither NULL nor 0.
        give.bind({{s("section"), section}, {s("number"), accounts.value(0)},
                   {s("parent"), accounts.value(1)}});
        give.execute();
        give.reset();
    }
}

} // namespace

// Tables whose reference rows are added to a company file, each with the column that tells its
// rows apart. copySeedRows skips a table that either file lacks. A new entry needs a key column
// that identifies one row, since a second row with the same key value is not copied.
const QList<DatabaseUpgrade::SeedTable> &DatabaseUpgrade::seedTables()
{
    static const QList<SeedTable> tables = {
        {"Accnts", "no"},        {"Counters", "Counter_No"}, {"TableCase", "Num"},
        {"TablePeriod", "Num"},  {"ItemsSort", "Num"},       {"InvTypes", "Num"},
        {"Classif", "Num"},      {"AcFamily", "Num"},        {"AcIncome", "Num"},
        {"AcJob", "Num"},        {"SMSefah", "Num"},         {"SMNesbah", "Num"},
        {"TabtInvnt", "No"},     {"UnitsTypes", "Num"},      {"AcMSalePrice", "Code"},
        {"WeekDays", "DayNo"},   {"WInOutCodes", "Numb"},
    };
    return tables;
}

DatabaseUpgrade::DatabaseUpgrade(const QString &backupFolder)
    : m_backupFolder(backupFolder)
{
}

// Passes no further step, so only the schema changes and no rows are seeded or repaired. Returns
// the path of the backup.
QString DatabaseUpgrade::upgradeUsersDatabase(const QString &file, const QString &referenceFile)
{
    return upgradeFile(file, referenceFile, {});
}

// Refuses a file in use before the backup is taken, so a refusal leaves nothing behind. The steps
// given to upgradeFile run after the schema and inside its transaction: if one of them throws an
// AppError, the schema changes are given up with it. Returns the path of the backup.
QString DatabaseUpgrade::upgradeCompanyFile(const QString &file, const QString &companyName,
                                            const QString &referenceFile)
{
    // A table rebuilt under a window, or under another program, that stands on its rows would
    // have that row written over another: a company open anywhere is left as it is.
    if (Platform::isDatabaseInUse(file))
        throw Platform::RuleError(CompaniesFile::upgradeInUseMessage(file),
                                  s("company file in use: ") + file);
    return upgradeFile(file, referenceFile,
                       [this, &companyName, &referenceFile](Platform::Connection &target,
                                                            Platform::Connection &reference) {
                           copySeedRows(target, reference);
                           repairValues(target);
                           // The ready chart is looked for beside the reference file; without it
                           // this step does nothing.
                           giveReadyChartSections(
                               target, QFileInfo(referenceFile).dir().filePath(QString::fromLatin1(
                                           Core::DatabaseFiles::TemplatesFile)));
                           if (hasColumn(target, s("GroupOptions"), s("GroupName")))
                               target.execute(s("UPDATE GroupOptions SET GroupName = :name"),
                                              {{s("name"), companyName}});
                           Core::SmsAccount::sealClearPassword(target);
                       });
}

// Runs the schema step and then `more`, when given, as one unit: either both are committed or the
// file keeps its former content. An AppError is thrown again as a DatabaseError that names the
// file and keeps the first message and detail.
QString DatabaseUpgrade::upgradeFile(
    const QString &file, const QString &referenceFile,
    const std::function<void(Platform::Connection &, Platform::Connection &)> &more)
{
    if (!QFileInfo(file).isFile())
        throw Platform::DatabaseError(s("تعذر فتح ملف البيانات: ") + file,
                                      s("file does not exist: ") + file);
    // Taken before the target is opened for writing, and outside the try block, so a failed backup
    // stops the upgrade with its own message.
    const QString backup = backUp(file);
    Platform::Connection reference(s("upgrade reference"));
    Platform::Connection target(s("upgrade target"));
    try {
        reference.openReadOnly(referenceFile);
        target.open(file);
        // Declared after the connections, so it is destroyed before them: an uncommitted
        // transaction ends while its connection still exists. The savepoints of tryStep nest
        // inside it.
        Platform::TransactionGuard tx(target);
        upgradeSchema(target, reference);
        if (more)
            more(target, reference);
        tx.commit();
    } catch (const Platform::AppError &error) {
        throw Platform::DatabaseError(s("تعذر تحديث قاعدة البيانات ولم يتغير الملف: ") + file
                                          + QLatin1Char('\n') + error.userMessage(),
                                      error.detail());
    }
    return backup;
}

// Keeps only the file name, so "D:/data/7.mdb" becomes "7.mdb" in the backup folder. Files of the
// same name from different folders therefore share one path there.
QString DatabaseUpgrade::backUp(const QString &file)
{
    const QString copy = QDir(m_backupFolder).filePath(QFileInfo(file).fileName());
    const AutoBackup::Result result = AutoBackup::copyDatabase(file, copy);
    if (!result.ok)
        throw Platform::DatabaseError(s("تعذر أخذ نسخة احتياطية قبل التحديث، لم يتغير الملف: ")
                                          + file + QLatin1Char('\n') + result.detail,
                                      result.logDetail);
    return copy;
}

// Walks the tables of the reference only, so a table found just in the target is not visited.
// onTable hears the count before each table and once more at the end with an empty name: for two
// tables 0 of 2, 1 of 2, then 2 of 2.
void DatabaseUpgrade::upgradeSchema(Platform::Connection &target, Platform::Connection &reference)
{
    const QStringList referenceTables = tablesOf(reference);
    const QStringList targetTables = tablesOf(target);
    int done = 0;
    for (const QString &table : referenceTables) {
        if (onTable)
            onTable(table, done, int(referenceTables.size()));
        if (!containsName(targetTables, table))
            Platform::TableSchema::create(target, Platform::TableSchema::read(reference, table));
        else
            upgradeTable(target, reference, table);
        ++done;
    }
    if (onTable)
        onTable(QString(), done, int(referenceTables.size()));
}

// `live` starts as the table's present definition and is edited into the one it should have.
// Columns the reference lacks stay in it, and new ones go at the end. Type changes are settled
// before columns are added, because a rebuild needed for one change can bring in the new columns
// too.
void DatabaseUpgrade::upgradeTable(Platform::Connection &target, Platform::Connection &reference,
                                   const QString &table)
{
    const Platform::TableDefinition wanted = Platform::TableSchema::read(reference, table);
    Platform::TableDefinition live = Platform::TableSchema::read(target, table);

    bool rebuild = false;
    QList<Platform::ColumnDefinition> added;
    const int count = int(wanted.columns.size());
    for (int i = 0; i < count; ++i) {
        if (onColumn)
            onColumn(i, count);
        const Platform::ColumnDefinition &column = wanted.columns[i];
        const int at = live.columnIndex(column.name);
        if (at < 0) {
            added.append(column);
            continue;
        }
        if (const auto changed = changedColumn(target, live.name, live.columns[at], column)) {
            live.columns[at] = *changed;
            rebuild = true;
        }
    }
    if (onColumn)
        onColumn(count, count);

    for (const Platform::ColumnDefinition &column : added) {
        // Once a rebuild is due, no further column is added in place. If the second of three new
        // columns cannot be added in place, the first is already in the table, and the rebuild
        // brings in the second and third.
        if (!rebuild && Platform::TableSchema::canAddColumn(column))
            Platform::TableSchema::addColumn(target, live.name, column);
        else
            rebuild = true;
        // Done in both cases, so that `live` describes the full table for the rebuild here and for
        // the key step below.
        live.columns.append(column);
    }
    if (rebuild)
        Platform::TableSchema::rebuild(target, live.name, live);

    // A primary key the table lacks; rows that already break it keep the table as it is.
    const QStringList key = wanted.primaryKey();
    // SQLite cannot add a primary key to an existing table, hence the rebuild. It uses a copy of
    // the definition, with the key as a table constraint. A table that already has a key keeps it,
    // even if the reference has another.
    if (!key.isEmpty() && live.primaryKey().isEmpty()) {
        tryStep(target, [&] {
            Platform::TableDefinition keyed = live;
            QStringList quoted;
            for (const QString &name : key)
                quoted.append(Platform::quoteName(name));
            keyed.constraints.append(s("PRIMARY KEY (") + quoted.join(s(", ")) + QLatin1Char(')'));
            Platform::TableSchema::rebuild(target, live.name, keyed);
        });
    }
    // Comes last because an index or trigger may name a column that was only just added.
    addMissingObjects(target, reference, table);
}

void DatabaseUpgrade::addMissingObjects(Platform::Connection &target,
                                        Platform::Connection &reference, const QString &table)
{
    const Platform::TableDefinition wanted = Platform::TableSchema::read(reference, table);
    QSet<QString> present;
    // Index and trigger names are unique across an SQLite database, so the whole file is searched,
    // not just this table. Only names are compared: an object of the same name with another
    // definition stays as it is.
    Platform::Statement names(target, s("SELECT lower(name) FROM sqlite_master "
                                        "WHERE type IN ('index', 'trigger')"));
    while (names.next())
        present.insert(names.value(0).toString());
    // An index the rows already break (a unique one over duplicates) is left out.
    for (const Platform::SchemaObject &index : wanted.indexes)
        if (!present.contains(index.name.toLower()))
            tryStep(target, [&] { target.execute(index.sql); });
    // Unlike an index, a trigger that cannot be created is not passed over: the error ends the
    // upgrade and nothing is committed.
    for (const Platform::SchemaObject &trigger : wanted.triggers)
        if (!present.contains(trigger.name.toLower()))
            target.execute(trigger.sql);
}

// Adds the reference rows whose key the target lacks and never changes a row already there. With
// keys 1 and 2 in the target and 1, 2 and 3 in the reference, only 3 is added, and a text the
// company edited in row 2 stays. The insert names every reference column, so upgradeSchema must
// have run first.
void DatabaseUpgrade::copySeedRows(Platform::Connection &target, Platform::Connection &reference)
{
    for (const SeedTable &seed : seedTables()) {
        const QString table = s(seed.table);
        const QString key = s(seed.key);
        if (!reference.hasTable(table) || !target.hasTable(table))
            continue;
        QStringList columns;
        for (const Platform::ColumnInfo &column : reference.columns(table))
            columns.append(Platform::quoteName(column.name));
        QSet<QString> keys;
        {
            // Keys are compared as text, so a number 3 in one file and a text "3" in the other
            // count as the same row. The inner block ends this read before the inserts into the
            // same table begin.
            Platform::Statement existing(target, s("SELECT ") + Platform::quoteName(key)
                                                     + s(" FROM ") + Platform::quoteName(table));
            while (existing.next())
                keys.insert(existing.value(0).toString());
        }
        QStringList placeholders;
        // Numbered placeholders from ?1, in the order of `columns`; the SELECT below uses the same
        // order, so result column i belongs to parameter i + 1.
        for (int i = 1; i <= columns.size(); ++i)
            placeholders.append(QLatin1Char('?') + QString::number(i));
        const QString insert = s("INSERT INTO ") + Platform::quoteName(table) + s(" (")
            + columns.join(s(", ")) + s(") VALUES (") + placeholders.join(s(", ")) + QLatin1Char(')');
        Platform::Statement rows(reference, s("SELECT ") + columns.join(s(", ")) + s(" FROM ")
                                                + Platform::quoteName(table));
        const int keyColumn = [&] {
            for (int i = 0; i < rows.columnCount(); ++i)
                if (rows.columnName(i).compare(key, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        }();
        if (keyColumn < 0)
            continue;
        while (rows.next()) {
            const QString value = rows.value(keyColumn).toString();
            if (keys.contains(value))
                continue;
            Platform::Statement add(target, insert);
            for (int i = 0; i < rows.columnCount(); ++i)
                add.bindAt(i + 1, rows.value(i));
            add.execute();
            // Remembers the row just added, so a key repeated in the reference goes in once.
            keys.insert(value);
        }
    }
}

// The Fborder repair may fail alone. The ones in the list run without a savepoint, so a failure
// there gives up the whole upgrade.
void DatabaseUpgrade::repairValues(Platform::Connection &target)
{
    if (hasColumn(target, s("Fborder"), s("or_qnt2")))
        tryStep(target, [&] {
            target.execute(s("UPDATE Fborder SET or_qnt2 = 0 WHERE or_qnt2 IS NULL"));
        });
    for (const Repair &repair : Repairs)
        if (hasColumn(target, s(repair.table), s(repair.column)))
            target.execute(s(repair.sql));
}

namespace CompanyFiles {

// Codes of Groups with no file in `dataFolder`; code "7" is looked for as "7.mdb". The folder kept
// in the row itself is not read.
QStringList registeredWithoutFile(Platform::Connection &users, const QString &dataFolder)
{
    QStringList codes;
    Platform::Statement groups(users, s("SELECT GCode FROM Groups ORDER BY GCode"));
    while (groups.next()) {
        const QString code = groups.value(0).toString();
        if (!QFileInfo::exists(QDir(dataFolder).filePath(code + s(".mdb"))))
            codes.append(code);
    }
    return codes;
}

// Both sides are lowered before comparing, but the names returned keep the spelling on disk. The
// users database's own name, GroupsUsers, is not reported.
QStringList filesNotRegistered(Platform::Connection &users, const QString &dataFolder)
{
    QSet<QString> registered;
    Platform::Statement groups(users, s("SELECT lower(GCode) FROM Groups"));
    while (groups.next())
        registered.insert(groups.value(0).toString());
    QStringList names;
    const QFileInfoList files = QDir(dataFolder).entryInfoList({s("*.mdb")}, QDir::Files,
                                                                QDir::Name);
    for (const QFileInfo &file : files) {
        // Cuts only the last extension: "A.1.mdb" gives the code "A.1", where baseName would give
        // "A".
        const QString name = file.completeBaseName();
        if (name.compare(s("GroupsUsers"), Qt::CaseInsensitive) != 0
            && !registered.contains(name.toLower()))
            names.append(name);
    }
    return names;
}

// Empty when the file cannot be opened or read, has no GroupName column or holds a blank name; the
// caller cannot tell these apart.
QString nameInFile(const QString &companyFile)
{
    try {
        Platform::Connection company(s("company name"));
        company.openReadOnly(companyFile);
        if (!hasColumn(company, s("GroupOptions"), s("GroupName")))
            return {};
        return company.scalar(s("SELECT GroupName FROM GroupOptions")).toString().trimmed();
    } catch (const Platform::AppError &) {
        return {};
    }
}

// Adds the company and its pairing with the user in one transaction, so neither is saved without
// the other. Returns the name stored, which is a fixed default when the file gives none.
QString registerFile(Platform::Connection &users, const QString &code, const QString &dataFolder,
                     const QString &drive, const QString &userCode)
{
    QString name = nameInFile(QDir(dataFolder).filePath(code + s(".mdb")));
    if (name.isEmpty())
        name = s("مجموعة مضافة");
    Platform::TransactionGuard tx(users);
    users.execute(s("INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) "
                    "VALUES (:code, :name, :folder, :drive)"),
                  {{s("code"), code}, {s("name"), name}, {s("folder"), dataFolder},
                   {s("drive"), drive}});
    // The condition keeps a pairing that is already there from being doubled; one can remain after
    // unregister, which does not touch GroupsUsers.
    users.execute(s("INSERT INTO GroupsUsers (GCode, UCode) SELECT :code, :user WHERE NOT EXISTS "
                    "(SELECT 1 FROM GroupsUsers WHERE GCode = :code AND UCode = :user)"),
                  {{s("code"), code}, {s("user"), userCode}});
    tx.commit();
    return name;
}

// Removes the row of Groups only. The file on disk is not touched, and an unknown code simply
// deletes nothing.
void unregister(Platform::Connection &users, const QString &code)
{
    Platform::TransactionGuard tx(users);
    users.execute(s("DELETE FROM Groups WHERE GCode = :code"), {{s("code"), code}});
    tx.commit();
}

} // namespace CompanyFiles
} // namespace Admin
