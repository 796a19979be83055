#include "databasefiles.h"

#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"
#include "platform/scratchstorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

// The scratch-table definitions are compiled into this library; a static library must ask
// for its resources explicitly, outside any namespace.
static void loadScratchDefinitions()
{
    Q_INIT_RESOURCE(scratch);
}

namespace Core::DatabaseFiles {

namespace {

QString readText(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw Platform::DatabaseError(QStringLiteral("تعذر قراءة الملف: ") + filePath,
                                      file.errorString());
    return QString::fromUtf8(file.readAll());
}

// Copies a database file through SQLite (VACUUM INTO), never byte by byte. The source is opened
// read-only: a reference file is never written nor switched to another journal mode, and the
// share folder it lies in may be read-only. A copy that fails leaves no file behind.
void copyDatabase(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        throw Platform::DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ") + from,
                                      QStringLiteral("reference database missing: ") + from);
    // The copy is made into an empty file open to its owner alone, so that it is never
    // readable by another account, not even for a moment.
    const bool existed = QFileInfo::exists(to);   // SQLite refuses to copy over it
    if (!existed && !Platform::PrivateFiles::createEmptyFile(to))
        throw Platform::DatabaseError(QStringLiteral("تعذر إنشاء الملف: ") + to,
                                      QStringLiteral("cannot create ") + to);
    try {
        Platform::Connection source(QStringLiteral("copy-source"));
        source.openReadOnly(from);
        source.execute(QStringLiteral("VACUUM INTO :target"), {{QStringLiteral("target"), to}});
    } catch (...) {
        if (!existed)
            QFile::remove(to);
        throw;
    }
}

// Starts the fiscal year of a new company file: the calendar year `year` in its options, and
// the document counters back to number 0, dated from its first day. Throws DatabaseError.
void startFiscalYear(const QString &companyFile, int year)
{
    const QDate first(year, 1, 1);
    const QDate last(year, 12, 31);
    Platform::Connection company(QStringLiteral("new company"));
    company.open(companyFile);
    Platform::TransactionGuard tx(company);
    company.execute(QStringLiteral("UPDATE GroupOptions SET beg_econ_year = :first, "
                                   "end_econ_year = :last"),
                    {{QStringLiteral("first"), first}, {QStringLiteral("last"), last}});
    company.execute(QStringLiteral("UPDATE Counters SET LNo = 0, LDate = :first"),
                    {{QStringLiteral("first"), first}});
    tx.commit();
}

} // namespace

QString referenceFile(const char *fileName)
{
    return Platform::Paths::referenceDatabase(QString::fromLatin1(fileName));
}

void createCompanyFile(const QString &path, const QDate &today)
{
    if (QFileInfo::exists(path))
        throw Platform::DatabaseError(QStringLiteral("الملف موجود مسبقاً: ") + path,
                                      QStringLiteral("company file exists: ") + path);
    copyDatabase(referenceFile(EmptyCompanyFile), path);
    try {
        startFiscalYear(path, today.year());
    } catch (...) {
        QFile::remove(path);   // no half-made company is left to be opened
        throw;
    }
}

void fillReadyChart(const QString &companyFilePath)
{
    const QString templates = referenceFile(TemplatesFile);
    if (!QFileInfo::exists(templates))
        throw Platform::DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ") + templates,
                                      QStringLiteral("ready chart database missing: ") + templates);
    Platform::Connection company(QStringLiteral("ready chart"));
    company.open(companyFilePath);
    company.attach(templates, QStringLiteral("ReadyChart"));
    {
        Platform::TransactionGuard tx(company);
        company.execute(QStringLiteral("INSERT INTO Facmast SELECT * FROM ReadyChart.AcMastTabt"));
        company.execute(QStringLiteral(
            "UPDATE Accnts SET acno = (SELECT ready.acno FROM ReadyChart.AccntsTabt ready "
            "WHERE ready.no = Accnts.no) WHERE no IN (SELECT no FROM ReadyChart.AccntsTabt)"));
        // A scanner works at the till from the first day: the sales documents show the barcode
        // column, and the point of sale's item panel has a group to put items in.
        company.execute(QStringLiteral("UPDATE Counters SET ShowOrgnNo = 1 WHERE Counter_No IN "
                                       "(1, 2)"));
        company.execute(QStringLiteral("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, "
                                       "M_ShowInMenu, M_CUR, M_BBAL, M_LBAL) "
                                       "VALUES (:number, :name, 0, 0, 1, 1, 0, 0)"),
                        {{QStringLiteral("number"), ReadyItemGroup},
                         {QStringLiteral("name"), QString::fromUtf8(ReadyItemGroupName)}});
        tx.commit();
    }
    company.detach(QStringLiteral("ReadyChart"));
}

bool holdsCompanyFiles(const QString &folder)
{
    const QStringList databases =
        QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden);
    return std::any_of(databases.cbegin(), databases.cend(), [](const QString &name) {
        return name.compare(QLatin1String(UsersFile), Qt::CaseInsensitive) != 0;
    });
}

QString missingUsersDatabaseMessage(const QString &path)
{
    return QStringLiteral("ملف المستخدمين غير موجود:") + QLatin1Char('\n')
        + QDir::toNativeSeparators(path) + QLatin1Char('\n')
        + QStringLiteral("في مجلد البيانات ملفات شركات، فلن يُنشأ ملف مستخدمين جديد بكلمة المرور "
                         "الأولى.")
        + QLatin1Char('\n')
        + QStringLiteral("أرجع الملف GroupsUsers.mdb إلى مجلد البيانات من آخر نسخة احتياطية له "
                         "(ومنها النسخ الداخلية في المجلد QmBuckUp باسم الملف يليه تاريخ النسخ)، "
                         "ثم شغل البرنامج من جديد.");
}

void requireSoundUsersDatabase(const QString &path)
{
    using State = Platform::DatabaseFileState;
    const State state = Platform::databaseFileState(
        path, {QStringLiteral("Users"), QStringLiteral("Groups"), QStringLiteral("GroupsUsers")});
    const char *what = nullptr;
    switch (state) {
    case State::Sound:
        return;
    case State::Missing:
        what = "ملف المستخدمين غير موجود:";
        break;
    case State::Unreadable:
        what = "لا يمكن قراءة ملف المستخدمين (صلاحيات الملف لا تسمح بفتحه):";
        break;
    case State::Empty:
        what = "ملف المستخدمين فارغ:";
        break;
    case State::NotADatabase:
        what = "ملف المستخدمين ليس قاعدة بيانات:";
        break;
    case State::Damaged:
        what = "ملف المستخدمين تالف:";
        break;
    case State::Busy:
        what = "ملف المستخدمين مقفل الآن ببرنامج آخر:";
        break;
    case State::LacksTables:
        what = "الملف ليس ملف مستخدمين لهذا البرنامج:";
        break;
    }
    QString message = QString::fromUtf8(what) + QLatin1Char('\n') + QDir::toNativeSeparators(path)
        + QLatin1Char('\n');
    if (state == State::Busy) {
        const QStringList holders = Platform::databaseHolders(path);
        if (!holders.isEmpty())
            message += QStringLiteral("يفتحه: ") + holders.join(QStringLiteral("، "))
                + QLatin1Char('\n');
        message += QStringLiteral("أغلق البرنامج الذي يقفله ثم شغل البرنامج من جديد.");
    } else if (state == State::Unreadable) {
        message += QStringLiteral("أعد للملف صلاحية القراءة والكتابة لحساب البرنامج، أو أرجعه من "
                                  "آخر نسخة احتياطية له، ثم شغل البرنامج من جديد.");
    } else {
        message += QStringLiteral("لم يكتب البرنامج فيه شيئاً. أرجع الملف GroupsUsers.mdb إلى "
                                  "مجلد البيانات من آخر نسخة احتياطية له (ومنها النسخ الداخلية "
                                  "في المجلد QmBuckUp باسم الملف يليه تاريخ النسخ)، ثم شغل "
                                  "البرنامج من جديد.");
    }
    throw Platform::DatabaseError(message, QStringLiteral("users database refused (state %1): ")
                                               .arg(int(state)) + path);
}

bool ensureUsersDatabase(const QString &path)
{
    if (QFileInfo::exists(path))
        return false;
    // Made again beside existing companies, the file would hand them all to whoever knows the
    // first administrator's password.
    if (holdsCompanyFiles(QFileInfo(path).absolutePath()))
        throw Platform::DatabaseError(missingUsersDatabaseMessage(path),
                                      QStringLiteral("users database missing beside company "
                                                     "files: ") + path);
    copyDatabase(referenceFile(UsersFile), path);
    return true;
}

void prepareCompanyConnection(Platform::Connection &connection)
{
    static const bool loaded = (loadScratchDefinitions(), true);
    Q_UNUSED(loaded);
    Platform::keepScratchInMemory(connection);
    const QDir folder(QStringLiteral(":/schema/scratch"));
    for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        connection.executeScript(readText(folder.filePath(name)));
}

namespace {

// Whether `company` has every table that the statement `sql` of the reference names, each with
// every column the reference gives it: a trigger or view made on a table that lacks a column it
// reads would fail every statement that touches the table.
bool hasTablesOf(Platform::Connection &company, Platform::Connection &reference,
                 const QStringList &referenceTables, const QString &sql)
{
    for (const QString &table : referenceTables) {
        const QRegularExpression named(QStringLiteral("(^|[^A-Za-z0-9_])\"?")
                                           + QRegularExpression::escape(table)
                                           + QStringLiteral("\"?($|[^A-Za-z0-9_])"),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!sql.contains(named))
            continue;
        if (!company.hasTable(table))
            return false;
        QSet<QString> has;
        for (const Platform::ColumnInfo &column : company.columns(table))
            has.insert(column.name.toLower());
        for (const Platform::ColumnInfo &column : reference.columns(table))
            if (!has.contains(column.name.toLower()))
                return false;
    }
    return true;
}

} // namespace

QStringList addMissingTables(Platform::Connection &company)
{
    const QString referencePath = referenceFile(EmptyCompanyFile);
    if (company.isReadOnly() || !QFileInfo::exists(referencePath)
        || QFileInfo(referencePath) == QFileInfo(company.path()))
        return {};
    Platform::Connection reference(QStringLiteral("reference company"));
    reference.openReadOnly(referencePath);
    const QStringList referenceTables = reference.tables();
    QStringList missing;
    for (const QString &table : referenceTables)
        if (!company.hasTable(table))
            missing.append(table);
    const QString objectSql = QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type IN ('trigger', 'view') AND name = :name "
        "COLLATE NOCASE");
    QList<Platform::Connection::SchemaObject> missingObjects;
    for (const Platform::Connection::SchemaObject &object : reference.triggersAndViews())
        if (!company.scalar(objectSql, {{QStringLiteral("name"), object.name}}).isValid())
            missingObjects.append(object);
    if (missing.isEmpty() && missingObjects.isEmpty())
        return {};

    QStringList added;
    Platform::TransactionGuard tx(company);
    for (const QString &table : std::as_const(missing)) {
        for (const QString &statement : reference.tableDefinition(table))
            company.execute(statement);
        company.schemaChanged();
        added.append(table);
        // The reference rows, column by column as the reference stores them.
        Platform::Statement rows(reference, QStringLiteral("SELECT * FROM ")
                                                + Platform::quoteName(table));
        QString insert;
        while (rows.next()) {
            if (insert.isEmpty()) {
                QStringList columns;
                QStringList places;
                for (int i = 0; i < rows.columnCount(); ++i) {
                    columns.append(Platform::quoteName(rows.columnName(i)));
                    places.append(QStringLiteral("?%1").arg(i + 1));
                }
                insert = QStringLiteral("INSERT INTO ") + Platform::quoteName(table)
                    + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + places.join(QStringLiteral(", "))
                    + QLatin1Char(')');
            }
            Platform::Statement add(company, insert);
            for (int i = 0; i < rows.columnCount(); ++i)
                add.bindAt(i + 1, rows.value(i));
            add.execute();
        }
    }
    // The triggers and views of the tables, old and new. One whose tables the file lacks a
    // column of is left for the database upgrade, which makes those tables whole.
    bool triggerAdded = false;
    for (const Platform::Connection::SchemaObject &object : std::as_const(missingObjects)) {
        if (!hasTablesOf(company, reference, referenceTables, object.sql))
            continue;
        company.execute(object.sql);
        company.schemaChanged();
        added.append(object.name);
        triggerAdded = triggerAdded || object.kind == QLatin1String("trigger");
    }
    // Rows may have changed without a trigger the file lacked until now: the accounts it listed
    // as in step with their lines are listed again only by their next re-balance.
    if (triggerAdded && !missing.contains(QStringLiteral("AcBalanced"), Qt::CaseInsensitive)
        && company.hasTable(QStringLiteral("AcBalanced")))
        company.execute(QStringLiteral("DELETE FROM AcBalanced"));
    tx.commit();
    return added;
}

QStringList addNewIndexes(Platform::Connection &company)
{
    // Each index with the index of older files it replaces.
    static constexpr std::pair<const char *, const char *> Replaced[] = {
        {"Fbills_AccountBills", "Fbills_Bl_acno"},
    };
    const QString referencePath = referenceFile(EmptyCompanyFile);
    if (company.isReadOnly() || !QFileInfo::exists(referencePath)
        || QFileInfo(referencePath) == QFileInfo(company.path()))
        return {};
    const QString indexSql = QStringLiteral(
        "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' AND name = :name");
    Platform::Connection reference(QStringLiteral("reference company"));
    reference.openReadOnly(referencePath);
    QStringList added;
    std::optional<Platform::TransactionGuard> tx;
    for (const auto &[name, replaced] : Replaced) {
        const QString index = QString::fromUtf8(name);
        if (company.scalar(indexSql, {{QStringLiteral("name"), index}}).isValid())
            continue;
        Platform::Statement wanted(reference, indexSql);
        wanted.bind({{QStringLiteral("name"), index}});
        if (!wanted.next() || !company.hasTable(wanted.value(0).toString()))
            continue;
        if (!tx)
            tx.emplace(company);
        company.execute(QStringLiteral("DROP INDEX IF EXISTS ")
                        + Platform::quoteName(QString::fromUtf8(replaced)));
        company.execute(wanted.value(1).toString());
        added.append(index);
    }
    if (tx) {
        company.schemaChanged();
        tx->commit();
    }
    return added;
}

void runSchemaFile(Platform::Connection &connection, const QString &filePath)
{
    connection.executeScript(readText(filePath));
}

} // namespace Core::DatabaseFiles
