#include "databaseinuse.h"

#include <QByteArray>
#include <QFileInfo>

#include <sqlite3.h>

namespace Platform {

bool isDatabaseInUse(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3 *db = nullptr;
    const QByteArray nativePath = path.toUtf8();
    if (sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 0);
    bool inUse = false;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr)
            == SQLITE_OK) {
        const int read = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (read == SQLITE_BUSY || read == SQLITE_LOCKED) {
            inUse = true;
        } else if (read == SQLITE_ROW) {
            const auto refused = [db](const char *sql) {
                const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
                return (result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED;
            };
            inUse = refused("PRAGMA journal_mode=DELETE")
                || refused("BEGIN EXCLUSIVE") || refused("COMMIT");
        }
    } else {
        const int error = sqlite3_errcode(db) & 0xff;
        inUse = error == SQLITE_BUSY || error == SQLITE_LOCKED;
    }
    sqlite3_close_v2(db);
    return inUse;
}

} // namespace Platform
