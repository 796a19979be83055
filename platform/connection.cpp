#include "connection.h"

#include "aftertransactions.h"
#include "cachesettings.h"
#include "databaseinuse.h"
#include "dataset.h"
#include "errors.h"
#include "fileaccess.h"
#include "regularfile.h"
#include "rounding.h"
#include "sqlvalue.h"
#include "tablechanges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform {

namespace {

// The outermost transactions open on this thread's connections, and what waits for them to end.
thread_local int openTransactions = 0;
thread_local std::vector<std::function<void()>> waitingForTransactions;

void outermostTransactionEnded()
{
    if (--openTransactions > 0)
        return;
    openTransactions = 0;
    // A task may open and end a transaction of its own; what it leaves waiting runs after it.
    while (openTransactions == 0 && !waitingForTransactions.empty()) {
        std::function<void()> task = std::move(waitingForTransactions.front());
        waitingForTransactions.erase(waitingForTransactions.begin());
        task();
    }
}

void roundToSql(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double value = sqlite3_value_double(argv[0]);
    const int decimals = sqlite3_value_int(argv[1]);
    sqlite3_result_double(context, roundTo(value, decimals));
}

// Counts the commits and rollbacks of every connection of the program (see changeStamp).
std::atomic<quint64> transactionsEnded{0};

int countCommit(void *)
{
    transactionsEnded.fetch_add(1, std::memory_order_relaxed);
    return 0;   // let the commit go on
}

// What an open connection wrote, by table, as SQLite's update hook reports it (see
// tableChangeStamp).
struct TableChanges
{
    std::unordered_map<std::string, qint64> writes;   // by lower-case table name
    std::string lastTable;
    qint64 *lastCount = nullptr;
    qint64 reported = 0;            // rows reported with their table
    quint64 ownCommits = 0;
    qint64 settledTotal = 0;        // SQLite's total changes and `reported` when last compared
    qint64 settledReported = 0;
    quint64 unattributed = 0;       // times rows were written without their table
    quint64 transaction = 0;        // the serial of the outermost transaction open (see begin)
    quint64 schema = 0;             // the schema generation plainTables hold for
    // By the name asked for: the table's entry in `writes` (made when first asked), nullptr for
    // a name that is not a table of the file.
    QHash<QString, const qint64 *> plainTables;
};

QHash<const Connection *, std::shared_ptr<TableChanges>> &tableChanges()
{
    static QHash<const Connection *, std::shared_ptr<TableChanges>> byConnection;
    return byConnection;
}

// The table of every open connection is shared by the program's threads (a connection is used
// by the thread that opened it, but a routine may run on a worker thread of its own).
QMutex &tableChangesLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<TableChanges> changesOf(const Connection *connection)
{
    const QMutexLocker locker(&tableChangesLock());
    return tableChanges().value(connection);
}

void forgetChanges(const Connection *connection)
{
    const QMutexLocker locker(&tableChangesLock());
    tableChanges().remove(connection);
}

void noteRowWritten(void *changes, int, const char *, const char *table, sqlite3_int64)
{
    auto &c = *static_cast<TableChanges *>(changes);
    ++c.reported;
    if (c.lastCount && c.lastTable == table) {
        ++*c.lastCount;
        return;
    }
    std::string key(table);
    for (char &letter : key)
        if (letter >= 'A' && letter <= 'Z')
            letter = char(letter - 'A' + 'a');
    c.lastTable = table;
    c.lastCount = &++c.writes[key];   // map nodes stay where they are
}

int noteCommit(void *changes)
{
    ++static_cast<TableChanges *>(changes)->ownCommits;
    return countCommit(nullptr);
}

void trackTableChanges(const Connection *connection, sqlite3 *db)
{
    auto changes = std::make_shared<TableChanges>();
    sqlite3_commit_hook(db, noteCommit, changes.get());
    sqlite3_update_hook(db, noteRowWritten, changes.get());
    const QMutexLocker locker(&tableChangesLock());
    tableChanges().insert(connection, std::move(changes));
}

// Compares the rows SQLite counted as changed with those it reported with their table since
// the last comparison (done after every statement): rows it did not report may be of any
// table.
void settleChanges(TableChanges &c, sqlite3 *db)
{
    const qint64 total = sqlite3_total_changes64(db);
    if (total - c.settledTotal > c.reported - c.settledReported)
        ++c.unattributed;
    c.settledTotal = total;
    c.settledReported = c.reported;
}

void settleChanges(const Connection *connection, sqlite3 *db)
{
    const std::shared_ptr<TableChanges> found = changesOf(connection);
    if (!found || !db)
        return;
    settleChanges(*found, db);
}

void countRollback(void *)
{
    transactionsEnded.fetch_add(1, std::memory_order_relaxed);
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

// Whether a statement's first word makes or drops tables, columns or files (CREATE, DROP,
// ALTER, ATTACH, DETACH): every statement a connection runs passes here.
bool changesSchema(const QString &sql)
{
    qsizetype start = 0;
    while (start < sql.size() && sql.at(start).isSpace())
        ++start;
    qsizetype end = start;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    const QStringView word = QStringView(sql).mid(start, end - start);
    for (const char *ddl : {"CREATE", "DROP", "ALTER", "ATTACH", "DETACH"})
        if (word.compare(QLatin1String(ddl), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection &connection, const QString &sql)
    : m_connection(connection)
    , m_sql(sql)
    , m_statement(connection.takeStatement(sql))
{
}

Statement::~Statement()
{
    m_connection.giveBackStatement(m_sql, m_statement);
}

void Statement::bind(const Params &params)
{
    const int count = sqlite3_bind_parameter_count(m_statement);
    for (int i = 1; i <= count; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(m_statement, i);
        if (!rawName)
            continue;   // positional: bound with bindAt
        const QString name = QString::fromUtf8(rawName + 1);
        if (!params.contains(name))
            throw DatabaseError(QString(), QStringLiteral("parameter :%1 has no value in: %2")
                                               .arg(name, m_sql));
        bindAt(i, params.value(name));
    }
}

void Statement::bindAt(int index, const QVariant &value)
{
    if (SqlValue::bind(m_statement, index, value) != SQLITE_OK)
        m_connection.fail(QStringLiteral("bind"), m_sql);
}

void Statement::bindFrom(int index, const Statement &source, int column)
{
    if (sqlite3_bind_value(m_statement, index, sqlite3_column_value(source.m_statement, column))
        != SQLITE_OK)
        m_connection.fail(QStringLiteral("bind"), m_sql);
}

bool Statement::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    settleChanges(&m_connection, m_connection.handle());
    if (result == SQLITE_DONE)
        return false;
    m_connection.fail(QStringLiteral("step"), m_sql);
}

int Statement::execute()
{
    while (next()) {
    }
    return sqlite3_changes(m_connection.handle());
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QString Statement::columnDeclaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_statement, column));
}

QVariant Statement::value(int column) const
{
    return SqlValue::column(m_statement, column);
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement);
}

// ---------------------------------------------------------------- Connection

Connection::Connection(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

Connection::~Connection()
{
    close();
}

void Connection::open(const QString &path, bool createIfMissing)
{
    int flags = SQLITE_OPEN_READWRITE;
    if (createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    openFile(path, flags);
}

void Connection::openReadOnly(const QString &path)
{
    openFile(path, SQLITE_OPEN_READONLY);
}

QString cacheSettings(const QString &path)
{
    QString settings = QStringLiteral("PRAGMA cache_size=-%1;").arg(Connection::PageCacheKiB);
    if (fileAccess(path).mappedReads())
        settings += QStringLiteral(" PRAGMA mmap_size=%1;").arg(MappedFileBytes);
    return settings;
}

namespace {

// SQLite opens files by name and would wait for good on a FIFO, or read a device without end:
// a database file that is there is looked at first (RegularFile), and refused, with the reason,
// when it is no regular file or larger than any database of the program.
void requireDatabaseFile(const QString &path)
{
    if (path.startsWith(QLatin1Char(':')) || !QFileInfo::exists(path))
        return;
    const RegularFile file(path, FileKind::Database);
    if (!file.isOpen())
        throw DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ") + path + QLatin1Char('\n')
                                + file.refusal(),
                            QStringLiteral("not opened as a database file: ") + path);
}

} // namespace

void Connection::openFile(const QString &path, int flags)
{
    close();
    if (beforeConnect)
        beforeConnect(*this);
    if (!(flags & SQLITE_OPEN_CREATE) && !QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ") + path,
                            QStringLiteral("file does not exist: ") + path);
    requireDatabaseFile(path);

    // A file on a network share is reached without shared memory and kept in the rollback
    // journal (FileAccess): the workstations sharing it see each other's locks, not memory.
    const FileAccess access = fileAccess(path);
    sqlite3 *db = nullptr;
    const QByteArray nativePath = path.toUtf8();
    if (sqlite3_open_v2(nativePath.constData(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                        access.vfs()) != SQLITE_OK) {
        const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ") + path, detail);
    }
    m_db = db;
    m_path = path;
    m_readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    m_fileSystem = access.kind;
    try {
        sqlite3_busy_timeout(m_db, m_busyTimeout);
        sqlite3_extended_result_codes(m_db, 1);
        trackTableChanges(this, m_db);   // the commit hook counts commits too
        sqlite3_rollback_hook(m_db, countRollback, nullptr);
        // Before anything reads the file: a file left in write-ahead logging cannot be read
        // over a share until its log is written into it.
        if (!m_readOnly && !access.writeAheadLog())
            if (const int result = useRollbackJournal(m_db, m_busyTimeout); result != SQLITE_OK)
                failToShare(result);
        executeScript(cacheSettings(path));
        sqlite3_create_function_v2(m_db, "RoundTo", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, roundToSql, nullptr, nullptr, nullptr);
        if (!m_readOnly)
            executeScript((access.writeAheadLog() ? QStringLiteral("PRAGMA journal_mode=WAL;")
                                                  : QString())
                          + QStringLiteral("PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;"));
        // Touch the schema so that a file that is not a database fails here, not later.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (...) {
        sqlite3_close_v2(m_db);
        forgetChanges(this);
        m_db = nullptr;
        m_path.clear();
        try {
            throw;
        } catch (const BusyError &) {
            throw;
        } catch (const DatabaseError &error) {
            // What failed is said with the file it failed on.
            throw DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ")
                                    + QDir::toNativeSeparators(path) + QLatin1Char('\n')
                                    + error.userMessage(),
                                error.detail());
        }
    }
    m_mark = std::make_unique<HolderMark>(path);
    if (afterConnect)
        afterConnect(*this);
    emit opened();
    for (const auto &follower : std::as_const(m_followers)) {
        if (!follower)
            continue;
        if (m_readOnly)
            follower->openReadOnly(m_path);
        else
            follower->open(m_path);
    }
}

void Connection::close()
{
    if (!m_db)
        return;
    for (const auto &follower : std::as_const(m_followers))
        if (follower)
            follower->close();
    for (const auto &dataset : std::as_const(m_datasets))
        if (dataset)
            dataset->close();
    finalizeStatements();
    m_columnCache.clear();
    ++m_schemaGeneration;
    m_mark.reset();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    if (m_transactionDepth > 0) {   // closed in the middle of a transaction: it is over
        m_transactionDepth = 0;
        outermostTransactionEnded();
    }
    forgetChanges(this);
#if defined(__GLIBC__)
    // The page cache just freed (up to PageCacheKiB) goes back to the system: the C library
    // keeps freed memory for the process otherwise, and a connection that wrote a large
    // transaction (an import, a generated company) would hold its pages for good.
    malloc_trim(0);
#endif
    emit closed();
}

void Connection::follow(Connection *leader)
{
    leader->m_followers.append(this);
    if (leader->isOpen()) {
        if (leader->isReadOnly())
            openReadOnly(leader->path());
        else
            open(leader->path());
    }
}

void Connection::fail(const QString &what, const QString &sql) const
{
    const QString driverText = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
    QString detail = what + QStringLiteral(": ") + driverText;
    if (!sql.isEmpty())
        detail += QStringLiteral(" [") + sql + QLatin1Char(']');
    throwError(m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE, detail);
}

void Connection::throwError(int code, const QString &detail) const
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw BusyError(busyMessage(), detail);
    case SQLITE_CANTOPEN:
        // A connection to a share cannot read a file that a workstation working on it from
        // its own disk switched to write-ahead logging meanwhile.
        if (m_fileSystem != FileSystemKind::Local && isInWriteAheadLog(m_path))
            throw DatabaseError(sharedInWriteAheadLogMessage(m_path), detail);
        break;
    default:
        break;
    }
    throw DatabaseError(QStringLiteral("خطأ في قاعدة البيانات: ") + errorReason(code), detail);
}

void Connection::failToShare(int code) const
{
    const QString detail = QStringLiteral("rollback journal: ")
        + QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral(" [") + m_path
        + QLatin1Char(']');
    if ((code & 0xff) == SQLITE_BUSY && isInWriteAheadLog(m_path))
        throw BusyError(sharedInWriteAheadLogMessage(m_path), detail);
    throwError(code, detail);
}

QString Connection::sharedInWriteAheadLogMessage(const QString &path)
{
    return QStringLiteral("ملف البيانات على مجلد الشبكة مفتوح الآن على جهاز يعمل عليه من قرصه "
                          "المحلي بطريقة لا تصلح للعمل المشترك عبر الشبكة:")
        + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n')
        + QStringLiteral("لم يكتب فيه شيء. أغلق البرنامج على ذلك الجهاز، أو افتح الملف عليه من "
                         "مجلد الشبكة نفسه، ثم أعد المحاولة.");
}

QString Connection::errorReason(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return busyMessage();
    case SQLITE_CORRUPT:
        return QStringLiteral("ملف البيانات تالف. أرجعه من آخر نسخة احتياطية له.");
    case SQLITE_NOTADB:
        return QStringLiteral("الملف ليس قاعدة بيانات لهذا البرنامج.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("تعذر فتح الملف أو ملف سجله (تأكد من وجود المجلد ومن صلاحياته).");
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return QStringLiteral("لا يسمح للبرنامج بالكتابة في الملف (صلاحيات الملف أو مجلده).");
    case SQLITE_FULL:
        return QStringLiteral("القرص ممتلئ، ولم يحفظ شيء.");
    case SQLITE_IOERR:
        return QStringLiteral("تعذرت القراءة من القرص أو الكتابة عليه (أو انقطع الاتصال "
                              "بمجلد الشبكة)، ولم يحفظ شيء.");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("القيمة مسجلة من قبل أو لا يقبلها الحقل، ولم يحفظ شيء.");
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return QStringLiteral("لا تكفي الذاكرة لهذه العملية، ولم يحفظ شيء.");
    default:
        return QStringLiteral("تعذر تنفيذ العملية، ولم يحفظ شيء.");
    }
}

QString Connection::busyMessage()
{
    return QStringLiteral("مستخدم آخر يحفظ في قاعدة البيانات الآن ولم ينته بعد. "
                          "لم يحفظ شيء، انتظر قليلاً ثم أعد المحاولة");
}

void Connection::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeout);
}

sqlite3_stmt *Connection::takeStatement(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"),
                            QStringLiteral("connection %1 is closed").arg(m_name));
    auto it = m_idleStatements.find(sql);
    if (it != m_idleStatements.end()) {
        sqlite3_stmt *statement = it.value();
        m_idleStatements.erase(it);
        return statement;
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK)
        fail(QStringLiteral("prepare"), sql);
    if (!statement)   // an empty text or a comment only
        throw DatabaseError(QString(), QStringLiteral("no statement in: ") + sql);
    return statement;
}

void Connection::giveBackStatement(const QString &sql, sqlite3_stmt *statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!m_db) {
        sqlite3_finalize(statement);
        return;
    }
    // A full pool makes room by finalizing its idle statements in turn (a clock over the pool),
    // so that the statements a routine runs now stay prepared, not only the first ones ever used.
    constexpr qsizetype MaxIdleStatements = 256;
    if (m_idleStatements.size() >= MaxIdleStatements) {
        static qsizetype hand = 0;
        hand = (hand + 1) % m_idleStatements.size();
        const auto evicted = std::next(m_idleStatements.begin(), hand);
        sqlite3_finalize(evicted.value());
        m_idleStatements.erase(evicted);
    }
    m_idleStatements.insert(sql, statement);
}

void Connection::finalizeStatements()
{
    for (sqlite3_stmt *statement : std::as_const(m_idleStatements))
        sqlite3_finalize(statement);
    m_idleStatements.clear();
}

int Connection::execute(const QString &sql, const Params &params)
{
    Statement statement(*this, sql);
    statement.bind(params);
    const int changes = statement.execute();
    if (changesSchema(sql))
        schemaChanged();
    return changes;
}

void Connection::executeScript(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QString(), QStringLiteral("connection %1 is closed").arg(m_name));
    char *error = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throwError(sqlite3_extended_errcode(m_db),
                   message + QStringLiteral(" [") + sql.left(400) + QLatin1Char(']'));
    }
    schemaChanged();
}

QVariant Connection::scalar(const QString &sql, const Params &params)
{
    Statement statement(*this, sql);
    statement.bind(params);
    if (!statement.next())
        return {};
    return statement.value(0);
}

qint64 Connection::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

namespace {

// The name SQLite is given for attaching `path`: a URI that carries the VFS the file's own file
// system asks for (FileAccess), and the read-only mode when asked; the name itself is still
// bound.
QString attachedName(const QString &path, bool readOnly)
{
    const char *vfs = fileAccess(path).vfs();
    QString uri = QStringLiteral("file:")
        + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?vfs=")
        + QString::fromLatin1(vfs ? vfs : sqlite3_vfs_find(nullptr)->zName);
    if (readOnly)
        uri += QStringLiteral("&mode=ro");
    return uri;
}

} // namespace

void Connection::attach(const QString &path, const QString &alias)
{
    if (!isPlainName(alias))
        throw DatabaseError(QString(), QStringLiteral("bad schema alias: ") + alias);
    execute(QStringLiteral("ATTACH DATABASE :path AS ") + alias,
            {{QStringLiteral("path"), attachedName(path, false)}});
}

void Connection::attachReadOnly(const QString &path, const QString &alias)
{
    if (!isPlainName(alias))
        throw DatabaseError(QString(), QStringLiteral("bad schema alias: ") + alias);
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ") + path,
                            QStringLiteral("file does not exist: ") + path);
    requireDatabaseFile(path);
    execute(QStringLiteral("ATTACH DATABASE :path AS ") + alias,
            {{QStringLiteral("path"), attachedName(path, true)}});
}

QStringList Connection::columnNames(const QString &schema, const QString &table)
{
    QStringList names;
    Statement statement(*this, QStringLiteral("SELECT name FROM pragma_table_info(:table, :schema)"));
    statement.bind({{QStringLiteral("table"), table}, {QStringLiteral("schema"), schema}});
    while (statement.next())
        names.append(statement.value(0).toString());
    return names;
}

void Connection::detach(const QString &alias)
{
    if (!isPlainName(alias))
        throw DatabaseError(QString(), QStringLiteral("bad schema alias: ") + alias);
    finalizeStatements();
    execute(QStringLiteral("DETACH DATABASE ") + alias);
}

QStringList Connection::tables() const
{
    QStringList names;
    auto *self = const_cast<Connection *>(this);
    Statement statement(*self, QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "UNION ALL SELECT name FROM sqlite_temp_master WHERE type='table' ORDER BY 1"));
    while (statement.next())
        names.append(statement.value(0).toString());
    return names;
}

QList<Connection::SchemaObject> Connection::triggersAndViews() const
{
    QList<SchemaObject> objects;
    auto *self = const_cast<Connection *>(this);
    Statement statement(*self, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                              "WHERE type IN ('trigger', 'view') ORDER BY name"));
    while (statement.next())
        objects.append({statement.value(0).toString(), statement.value(1).toString(),
                        statement.value(2).toString()});
    return objects;
}

bool Connection::hasTable(const QString &name) const
{
    auto *self = const_cast<Connection *>(this);
    const QVariant found = self->scalar(QStringLiteral(
        "SELECT 1 FROM (SELECT name FROM sqlite_master WHERE type='table' "
        "UNION ALL SELECT name FROM sqlite_temp_master WHERE type='table') "
        "WHERE name = :name COLLATE NOCASE"), {{QStringLiteral("name"), name}});
    return found.isValid();
}

QStringList Connection::tableDefinition(const QString &name) const
{
    QStringList statements;
    auto *self = const_cast<Connection *>(this);
    Statement statement(*self, QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE tbl_name = :name COLLATE NOCASE AND sql IS NOT NULL "
        "AND type IN ('table', 'index') ORDER BY type = 'index', rowid"));
    statement.bind({{QStringLiteral("name"), name}});
    while (statement.next())
        statements.append(statement.value(0).toString());
    return statements;
}

const QList<ColumnInfo> &Connection::columns(const QString &table) const
{
    const QString key = table.toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.cend())
        return it.value();

    auto *self = const_cast<Connection *>(this);
    QList<ColumnInfo> result;
    {
        Statement statement(*self, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                                  "FROM pragma_table_info(:table)"));
        statement.bind({{QStringLiteral("table"), table}});
        int primaryKeyColumns = 0;
        while (statement.next()) {
            ColumnInfo column;
            column.name = statement.value(0).toString();
            column.declaredType = statement.value(1).toString();
            column.type = fieldTypeOf(column.declaredType, &column.width);
            column.notNull = statement.value(2).toInt() != 0;
            column.primaryKey = statement.value(4).toInt() != 0;
            if (column.primaryKey)
                ++primaryKeyColumns;
            column.defaultValue = parseDefaultLiteral(statement.value(3).toString(), column.type);
            result.append(column);
        }
        if (primaryKeyColumns == 1)
            for (ColumnInfo &column : result)
                if (column.primaryKey && column.declaredType.compare(QLatin1String("INTEGER"),
                                                                     Qt::CaseInsensitive) == 0)
                    column.rowIdAlias = true;
    }
    if (result.isEmpty())
        throw DatabaseError(QStringLiteral("الجدول غير موجود: ") + table,
                            QStringLiteral("no such table: ") + table);
    return m_columnCache.insert(key, result).value();
}

void Connection::schemaChanged()
{
    m_columnCache.clear();
    ++m_schemaGeneration;
    // A kept statement would give its old columns until it first steps ("*" grows with a new
    // column): made again when next used.
    finalizeStatements();
}


bool anyTransactionOpen()
{
    return openTransactions > 0;
}

void afterOpenTransactions(std::function<void()> task)
{
    if (openTransactions > 0)
        waitingForTransactions.push_back(std::move(task));
    else
        task();
}

void Connection::begin()
{
    if (m_transactionDepth == 0) {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        ++openTransactions;
        // Every outermost transaction of the program gets its own serial (transactionSerial).
        static std::atomic<quint64> transactionsBegun{0};
        const auto it = tableChanges().constFind(this);
        if (it != tableChanges().cend())
            it.value()->transaction = ++transactionsBegun;
    }
    else
        execute(QStringLiteral("SAVEPOINT sp%1").arg(m_transactionDepth));
    ++m_transactionDepth;
}

void Connection::commit()
{
    if (m_transactionDepth <= 0)
        throw DatabaseError(QString(), QStringLiteral("commit without a transaction"));
    if (m_transactionDepth == 1)
        execute(QStringLiteral("COMMIT"));
    else
        execute(QStringLiteral("RELEASE sp%1").arg(m_transactionDepth - 1));
    --m_transactionDepth;
    if (m_transactionDepth == 0) {
        for (const auto &dataset : std::as_const(m_datasets))
            if (dataset)
                dataset->transactionCommitted();
        outermostTransactionEnded();
    }
}

void Connection::rollback()
{
    if (m_transactionDepth <= 0)
        return;
    --m_transactionDepth;
    if (m_transactionDepth == 0) {
        // Statements still stepping would keep the rollback from finishing.
        for (sqlite3_stmt *statement : std::as_const(m_idleStatements))
            sqlite3_reset(statement);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray name = QStringLiteral("sp%1").arg(m_transactionDepth).toUtf8();
        sqlite3_exec(m_db, QByteArray("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr,
                     nullptr, nullptr);
    }
    transactionsEnded.fetch_add(1, std::memory_order_relaxed);   // also a savepoint's
    m_columnCache.clear();
    ++m_schemaGeneration;
    const auto datasets = m_datasets;
    for (const auto &dataset : datasets)
        if (dataset)
            dataset->transactionRolledBack(m_transactionDepth);
    if (m_transactionDepth == 0)
        outermostTransactionEnded();
}

Connection::ChangeStamp Connection::changeStamp() const
{
    return {transactionsEnded.load(std::memory_order_relaxed),
            m_db ? qint64(sqlite3_total_changes64(m_db)) : -1};
}

unsigned Connection::dataVersion() const
{
    unsigned version = 0;
    if (m_db)
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

void Connection::registerDataset(Dataset *dataset)
{
    m_datasets.append(dataset);
}

void Connection::unregisterDataset(Dataset *dataset)
{
    m_datasets.removeAll(dataset);
}

// ---------------------------------------------------------------- TransactionGuard

TransactionGuard::TransactionGuard(Connection &connection)
    : m_connection(connection)
{
    m_connection.begin();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done)
        m_connection.rollback();
}

void TransactionGuard::commit()
{
    m_connection.commit();
    m_done = true;
}

// ---------------------------------------------------------------- table change stamps

Connection::ChangeStamp tableChangeStamp(Connection &connection, const QString &table)
{
    const std::shared_ptr<TableChanges> changes = changesOf(&connection);
    if (!changes || !connection.isOpen())
        return connection.changeStamp();
    if (changes->schema != connection.schemaGeneration()) {
        changes->plainTables.clear();
        changes->schema = connection.schemaGeneration();
    }
    auto plain = changes->plainTables.constFind(table);
    if (plain == changes->plainTables.cend()) {
        const qsizetype dot = table.lastIndexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? table : table.mid(dot + 1);
        const bool isTable = connection.scalar(QStringLiteral(
            "SELECT 1 FROM (SELECT name, type FROM sqlite_master UNION ALL "
            "SELECT name, type FROM sqlite_temp_master) WHERE type = 'table' AND name = :name "
            "COLLATE NOCASE"), {{QStringLiteral("name"), name}}).isValid();
        // Map nodes stay where they are: the count can be read through the pointer from now on.
        plain = changes->plainTables.insert(
            table, isTable ? &changes->writes[name.toLower().toStdString()] : nullptr);
    }
    if (!plain.value())
        return connection.changeStamp();
    if (connection.handle())
        settleChanges(*changes, connection.handle());
    // The commits and rollbacks of every connection less this one's commits, and the writes
    // it could not attach to a table: a sum of counters that only grow.
    const quint64 generation = transactionsEnded.load(std::memory_order_relaxed)
                               - changes->ownCommits + changes->unattributed;
    return {generation, *plain.value()};
}

quint64 transactionSerial(const Connection &connection)
{
    if (connection.transactionDepth() == 0)
        return 0;
    const auto it = tableChanges().constFind(&connection);
    return it == tableChanges().cend() ? 0 : it.value()->transaction;
}

} // namespace Platform
