#pragma once

#include "columninfo.h"
#include "fileaccess.h"
#include "params.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Platform {

class Connection;
class Dataset;
class HolderMark;

// A prepared statement taken from its connection's cache and given back when destroyed.
// Values are bound by name (Params) or by position; rows are read with next() and value().
class Statement
{
public:
    Statement(Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds every named parameter of the text from `params`; a name without a value is an
    // error (DatabaseError), so a typo never runs as NULL.
    void bind(const Params &params);
    void bindAt(int index, const QVariant &value);   // 1-based
    // Binds the value of `column` of the current row of `source` as SQLite holds it (no
    // conversion): rows copied from one statement into another.
    void bindFrom(int index, const Statement &source, int column);

    // Steps to the next row; false when the statement has finished. Throws DatabaseError.
    bool next();
    // Runs a statement that returns no rows; returns the number of changed rows.
    int execute();
    // Makes the statement ready to run again (new values may then be bound; the others stay):
    // a routine writing many rows runs one statement for them all.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclaredType(int column) const;
    QVariant value(int column) const;
    int parameterCount() const;

    sqlite3_stmt *handle() const { return m_statement; }

private:
    Connection &m_connection;
    QString m_sql;
    sqlite3_stmt *m_statement = nullptr;
};

// One open SQLite file: a company, the users database or a notebook. Opening sets full
// synchronous writes and a busy timeout so that two programs can share a file, and the journal
// the file's file system allows (FileAccess): write-ahead logging on a local disk, the rollback
// journal on a network share (a log left by another workstation is written into the file
// first). Errors are told in Arabic, SQLite's own text kept in their detail.
// Datasets bound to the connection are closed when it closes. A connection may follow another
// one: it then reopens on the same file whenever the leader opens, as the payroll connection
// follows the company connection.
class Connection : public QObject
{
    Q_OBJECT

public:
    explicit Connection(const QString &name = QString(), QObject *parent = nullptr);
    ~Connection() override;

    const QString &name() const { return m_name; }

    // Opens `path` (closing any open file first). Without `createIfMissing` a missing file is
    // an error; so is a file there that is no regular file (a FIFO, a device) or is larger than
    // any database of the program (RegularFile, refused before SQLite sees it). Runs
    // beforeConnect and afterConnect, then reopens the followers.
    // Throws DatabaseError; on failure the connection stays closed.
    void open(const QString &path, bool createIfMissing = false);
    // Opens a file that must not change (a reference database): no journal switch, no writes.
    void openReadOnly(const QString &path);
    bool isReadOnly() const { return m_readOnly; }
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }
    // The kind of file system the open file lies on.
    FileSystemKind fileSystem() const { return m_fileSystem; }

    // This connection reopens on the leader's file whenever the leader opens and closes with it.
    void follow(Connection *leader);

    std::function<void(Connection &)> beforeConnect;
    std::function<void(Connection &)> afterConnect;

    // Runs one statement with named parameters; returns the number of changed rows.
    int execute(const QString &sql, const Params &params = {});
    // Runs a script of several statements without parameters (schema files, DDL).
    void executeScript(const QString &sql);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const Params &params = {});
    qint64 lastInsertId() const;

    void attach(const QString &path, const QString &alias);
    // Attaches `path` so that nothing can be written to it through this connection (another
    // company's file read by a transfer); a missing file is an error (DatabaseError), and so is
    // one refused as open() refuses it.
    void attachReadOnly(const QString &path, const QString &alias);
    void detach(const QString &alias);
    // The column names of `table` in the database `schema` ("main" or an attached alias), in
    // their stored order; empty when that database has no such table. Not cached.
    QStringList columnNames(const QString &schema, const QString &table);

    // Tables of the file and the connection's temporary tables, as stored (case kept).
    QStringList tables() const;
    // The triggers and views of the file (not the connection's temporary ones): their kind
    // ("trigger" or "view"), name and the statement that made them, in name order.
    struct SchemaObject
    {
        QString kind;
        QString name;
        QString sql;
    };
    QList<SchemaObject> triggersAndViews() const;
    bool hasTable(const QString &name) const;
    // The statements that make a table of the file as it stands: its CREATE TABLE followed by
    // the CREATE INDEX of each of its named indexes; empty when the file has no such table.
    QStringList tableDefinition(const QString &name) const;
    // Columns of a table in their stored order; cached until the schema changes.
    const QList<ColumnInfo> &columns(const QString &table) const;
    void schemaChanged();
    // Changes whenever the cached columns are forgotten (schemaChanged, a rollback, close): a
    // dataset keeps its fields across opens while it stays the same.
    quint64 schemaGeneration() const { return m_schemaGeneration; }

    // Transactions; use TransactionGuard rather than these. The datasets of the connection are
    // told when the outermost transaction commits and when a transaction rolls back (the held
    // edits they applied inside it come back, see Dataset).
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_transactionDepth; }

    sqlite3 *handle() const { return m_db; }
    // Throws the error of the last failed call: BusyError (busyMessage()) when the file stayed
    // locked by another program past the busy timeout, else DatabaseError.
    [[noreturn]] void fail(const QString &what, const QString &sql = QString()) const;

    // How long a statement waits for a file another program is writing before it gives up
    // with BusyError (10 seconds unless set).
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }
    // What the user is told when the file stayed locked: another user is saving, nothing was
    // saved, try again.
    static QString busyMessage();
    // What the user is told when a file on a network share cannot be used because a workstation
    // works on it from its own disk in write-ahead logging.
    static QString sharedInWriteAheadLogMessage(const QString &path);
    // The Arabic reason shown for an SQLite result code.
    static QString errorReason(int code);

    // The page cache every connection gets when it opens (SQLite's own default is 2 MB): room
    // for the indexes and rows a desktop session reads again and again. A large company's
    // whole-chart passes read the lines' balance index with the bills' and entries' indexes
    // beside it (some 60 MB for a million lines); a cache smaller than what one pass reads
    // drops every page before the next pass asks for it again. Pages are taken only as they are
    // read, so a small company's file costs no more than its size.
    static constexpr int PageCacheKiB = 256 * 1024;

    // Changes whenever the data a reader of this connection sees may have changed: a row
    // written through this connection (also inside an open transaction) or a transaction
    // committed or rolled back by any connection of the program. Rows read in advance are kept
    // only while it stays the same.
    struct ChangeStamp
    {
        quint64 generation = 0;
        qint64 changes = -1;
        bool operator==(const ChangeStamp &other) const = default;
    };
    ChangeStamp changeStamp() const;
    // Changes whenever the content of the file changes: at once for a write through this
    // connection, and for a commit of any other connection (of this program or another one) as
    // soon as this one next reads the file. Rows read while it stayed the same come from the same
    // state of the file. Compared, never ordered; 0 when closed.
    unsigned dataVersion() const;

signals:
    void opened();
    void closed();

private:
    friend class Statement;
    friend class Dataset;

    void openFile(const QString &path, int flags);
    // Throws the error of SQLite result `code` (BusyError, else DatabaseError) with `detail`.
    [[noreturn]] void throwError(int code, const QString &detail) const;
    // Throws the error of a file that could not be put in the rollback journal.
    [[noreturn]] void failToShare(int code) const;

    sqlite3_stmt *takeStatement(const QString &sql);
    void giveBackStatement(const QString &sql, sqlite3_stmt *statement);
    void finalizeStatements();
    void registerDataset(Dataset *dataset);
    void unregisterDataset(Dataset *dataset);

    QString m_name;
    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_transactionDepth = 0;
    int m_busyTimeout = 10000;
    bool m_readOnly = false;
    FileSystemKind m_fileSystem = FileSystemKind::Local;
    // The mark that tells every program reaching the file, over a share too, that this
    // connection has it open (HolderMark).
    std::unique_ptr<HolderMark> m_mark;
    QMultiHash<QString, sqlite3_stmt *> m_idleStatements;
    mutable QHash<QString, QList<ColumnInfo>> m_columnCache;
    quint64 m_schemaGeneration = 0;
    QList<QPointer<Dataset>> m_datasets;
    QList<QPointer<Connection>> m_followers;
    // The query texts whose result a dataset shown by a view last found too long to read whole
    // (Dataset: a new dataset of the same text counts its rows before reading any).
    QSet<QString> m_longQueries;
};

// Makes the writes of one routine all or nothing. The outermost guard begins an immediate
// transaction, inner guards are savepoints. Without commit() the destructor rolls back (and
// never throws).
class TransactionGuard
{
public:
    explicit TransactionGuard(Connection &connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};

} // namespace Platform
