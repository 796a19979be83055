#include "bareconnection.h"

#include "platform/cachesettings.h"

#include <sqlite3.h>

namespace Bench {

sqlite3 *openBare(const QString &path, FileKind kind)
{
    sqlite3 *db = nullptr;
    // NOMUTEX leaves out the connection's own lock, so only one thread at a time may use it.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK)
        qFatal("%s: %s", qPrintable(path), sqlite3_errmsg(db));
    sqlite3_busy_timeout(db, 10000);
    QString settings = Platform::cacheSettings(path)
        + QStringLiteral(" PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                         "PRAGMA foreign_keys=OFF;");
    if (kind == FileKind::Company)
        settings += QStringLiteral(" PRAGMA temp_store=MEMORY;");
    char *error = nullptr;
    if (sqlite3_exec(db, settings.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(path), error);
    return db;
}

} // namespace Bench
