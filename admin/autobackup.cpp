#include "autobackup.h"

#include "platform/fileaccess.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace Admin::AutoBackup {

namespace {

// Pages copied per step of the online backup; between steps other programs may write.
constexpr int PagesPerStep = 256;
// How long the copy waits in all for a file another program keeps busy.
constexpr int BusyRetries = 200;
constexpr int BusySleepMs = 50;
// How often the copy may start again because the file changed under it.
constexpr int MaxRestarts = 5;

// Closes an SQLite handle when leaving the scope.
class Handle
{
public:
    ~Handle() { sqlite3_close_v2(db); }
    sqlite3 *db = nullptr;
};

QString errorOf(sqlite3 *db, const QString &what)
{
    return what + QStringLiteral(": ")
        + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

// Records a failure: `shown` in Arabic for the message, `logged` for the program's log.
bool fail(Result *result, const QString &shown, const QString &logged)
{
    result->detail = shown;
    result->logDetail = logged;
    return false;
}

bool busy(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// Why SQLite stopped a copy, in Arabic.
QString stoppedBecause(int code)
{
    if (busy(code))
        return QStringLiteral("بقي الملف مقفلاً ببرنامج آخر طوال مدة الانتظار: أعد المحاولة بعد "
                              "قليل.");
    if ((code & 0xff) == SQLITE_FULL)
        return QStringLiteral("لا توجد مساحة كافية على القرص للنسخة.");
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        return QStringLiteral("الملف تالف ولا يمكن نسخه: أرجعه من آخر نسخة احتياطية سليمة.");
    return QStringLiteral("تعذرت قراءة الملف أو كتابة النسخة: راجع القرص وصلاحيات المجلد.");
}

bool openFile(Handle &handle, const QString &path, int flags, Result *result)
{
    // SQLite opens by name: a file there is looked at first, so that a FIFO or a device named
    // like a database is refused with the reason instead of blocking or reading without end.
    if (QFileInfo::exists(path)) {
        const Platform::RegularFile file(path, Platform::FileKind::Database);
        if (!file.isOpen())
            return fail(result, file.refusal() + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                        QStringLiteral("not opened as a database file: ") + path);
    }
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, flags,
                        Platform::fileAccess(path).vfs())
        != SQLITE_OK)
        return fail(result,
                    QStringLiteral("تعذر فتح الملف: ") + QDir::toNativeSeparators(path)
                        + QLatin1Char('\n') + stoppedBecause(sqlite3_errcode(handle.db)),
                    errorOf(handle.db, QStringLiteral("cannot open ") + path));
    sqlite3_busy_timeout(handle.db, 5000);
    return true;
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies `source` into the new file `target` page by page with SQLite's online backup, which
// reads a consistent state of a file other connections may be writing.
bool backupInto(const QString &source, const QString &target, Result *result)
{
    Handle from;
    Handle to;
    if (!openFile(from, source, SQLITE_OPEN_READWRITE, result)
        || !openFile(to, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, result))
        return false;
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        return fail(result, stoppedBecause(sqlite3_errcode(to.db)),
                    errorOf(to.db, QStringLiteral("backup")));
    // Another program writing the file between two steps makes the copy start again. After
    // a restart the rest is copied in one step (in WAL mode that reads one state of the file
    // without stopping the writers), and the restarts are bounded, so the copy always ends.
    int rc = SQLITE_OK;
    int retries = 0;
    int restarts = 0;
    int pagesPerStep = PagesPerStep;
    int remaining = -1;
    do {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++retries > BusyRetries)
                break;
            sqlite3_sleep(BusySleepMs);
            continue;
        }
        const int left = sqlite3_backup_remaining(backup);
        if (rc == SQLITE_OK && remaining >= 0 && left > remaining) {
            if (++restarts > MaxRestarts)
                break;
            pagesPerStep = -1;
        }
        remaining = left;
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (restarts > MaxRestarts)
        return fail(result,
                    QStringLiteral("ظل الملف يتغير طوال النسخ فتوقف النسخ: أعد النسخ حين يقل "
                                   "العمل على المجموعة."),
                    QStringLiteral("backup stopped: the company file kept changing (%1 restarts)")
                        .arg(restarts));
    if (rc != SQLITE_DONE)
        return fail(result, stoppedBecause(rc),
                    QStringLiteral("backup stopped: ") + QString::fromUtf8(sqlite3_errstr(rc)));
    // The copy takes the source's journal mode with its pages; a backup stands alone.
    if (const int left = Platform::useRollbackJournal(to.db, 5000); left != SQLITE_OK)
        return fail(result, stoppedBecause(left),
                    QStringLiteral("journal mode of the copy: ")
                        + QString::fromUtf8(sqlite3_errstr(left)));
    return true;
}

// Opens the copy and asks SQLite whether it is sound; `what` names it in Arabic for the
// message ("النسخة", "الملف المصدر").
bool verify(const QString &path, const QString &what, Result *result)
{
    Handle copy;
    if (!openFile(copy, path, SQLITE_OPEN_READONLY, result))
        return false;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(copy.db, "PRAGMA integrity_check", -1, &statement, nullptr)
        != SQLITE_OK)
        return fail(result, stoppedBecause(sqlite3_errcode(copy.db)),
                    errorOf(copy.db, QStringLiteral("integrity check")));
    QString answer;
    if (sqlite3_step(statement) == SQLITE_ROW)
        answer = QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (answer != QLatin1String("ok"))
        return fail(result,
                    what + QStringLiteral(" غير سليم في فحص قاعدة البيانات، ولم يعتمد: أعد "
                                          "المحاولة من ملف سليم."),
                    QStringLiteral("integrity check failed: ") + path + QStringLiteral(": ")
                        + (answer.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(copy.db))
                                            : answer));
    return true;
}

// Copies every page of `source` into the open database `target` in one step, waiting while
// other connections keep the target busy.
bool backupOver(const QString &source, const QString &target, Result *result)
{
    Handle from;
    Handle to;
    if (!openFile(from, source, SQLITE_OPEN_READONLY, result)
        || !openFile(to, target, SQLITE_OPEN_READWRITE, result))
        return false;
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        return fail(result, stoppedBecause(sqlite3_errcode(to.db)),
                    errorOf(to.db, QStringLiteral("backup")));
    int rc = SQLITE_OK;
    for (int retries = 0; retries <= BusyRetries; ++retries) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(BusySleepMs);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return fail(result, stoppedBecause(rc),
                    QStringLiteral("restore stopped: ") + QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

} // namespace

bool isDatabaseFile(const QString &path)
{
    Platform::RegularFile file(path, Platform::FileKind::Database);
    return file.isOpen() && file.device().read(16) == QByteArray("SQLite format 3", 16);
}

Result replaceDatabase(const QString &source, const QString &target)
{
    Result result;
    result.target = target;
    if (!isDatabaseFile(source)) {
        fail(&result, QStringLiteral("الملف المصدر ليس قاعدة بيانات: ")
                          + QDir::toNativeSeparators(source),
             QStringLiteral("not a database: ") + source);
        return result;
    }
    if (!verify(source, QStringLiteral("الملف المصدر"), &result)
        || !backupOver(source, target, &result)
        || !verify(target, QStringLiteral("الملف بعد الإرجاع"), &result))
        return result;
    result.ok = true;
    return result;
}

QString backupRootOfDrive(const QString &driveLetter)
{
    const QString letter = driveLetter.trimmed().left(1).toUpper();
    return Platform::Paths::resolve(letter + QStringLiteral(":\\DafatirDbBackUp"));
}

QString dayFolder(const QString &root, const QString &companyCode, const QDate &day)
{
    return QDir::cleanPath(root + QLatin1Char('/') + companyCode + QLatin1Char('/')
                           + day.toString(QStringLiteral("yyyyMMdd")));
}

Result copyDatabase(const QString &source, const QString &target)
{
    Result result;
    result.target = target;
    if (!QFileInfo(source).isFile()) {
        fail(&result, QStringLiteral("ملف المجموعة غير موجود: ") + QDir::toNativeSeparators(source),
             QStringLiteral("company file missing: ") + source);
        return result;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!Platform::PrivateFiles::makeFolder(folder)) {
        fail(&result,
             QStringLiteral("تعذر إنشاء مجلد النسخة: ") + QDir::toNativeSeparators(folder)
                 + QLatin1Char('\n')
                 + QStringLiteral("راجع صلاحيات المجلد، أو اختر للنسخ قرصاً آخر."),
             QStringLiteral("cannot create folder ") + folder);
        return result;
    }
    const QString partial = target + QStringLiteral(".part");
    removeDatabaseFiles(partial);
    // A copy of the books is open to its owner alone from its first byte.
    if (!Platform::PrivateFiles::createEmptyFile(partial)) {
        fail(&result,
             QStringLiteral("تعذر إنشاء ملف النسخة في المجلد: راجع صلاحيات المجلد والمساحة "
                            "الفارغة على القرص."),
             QStringLiteral("cannot create ") + partial);
        return result;
    }

    if (!backupInto(source, partial, &result)
        || !verify(partial, QStringLiteral("الملف المنسوخ"), &result)) {
        removeDatabaseFiles(partial);
        return result;
    }
    removeDatabaseFiles(target);
    if (!QFile::rename(partial, target)) {
        fail(&result,
             QStringLiteral("تعذر وضع النسخة في مكانها: راجع صلاحيات المجلد."),
             QStringLiteral("cannot put the copy in place: ") + target);
        removeDatabaseFiles(partial);
        return result;
    }
    result.ok = true;
    return result;
}

Result backupCompanyFile(const QString &companyFile, const QString &companyCode,
                         const QString &driveLetter, const QDate &day)
{
    const QString folder = dayFolder(backupRootOfDrive(driveLetter), companyCode, day);
    return copyDatabase(companyFile, folder + QLatin1Char('/') + QFileInfo(companyFile).fileName());
}

void logFailure(const Result &result)
{
    if (!result.logDetail.isEmpty())
        qWarning("%s", qUtf8Printable(result.logDetail));
}

QString failureMessage(const Result &result)
{
    logFailure(result);
    return QStringLiteral("خطأ : لم تحفظ النسخة الاحتياطية للمجموعة") + QLatin1Char('\n')
        + QDir::toNativeSeparators(result.target) + QLatin1Char('\n') + result.detail;
}

} // namespace Admin::AutoBackup
