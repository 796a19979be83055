#include "databasefiles.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Copies a database file through SQLite (VACUUM INTO), never byte by byte.
void copyDatabase(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        throw Platform::DatabaseError(QStringLiteral("تعذر فتح ملف البيانات: ") + from,
                                      QStringLiteral("reference database missing: ") + from);
    QDir().mkpath(QFileInfo(to).absolutePath());
    Platform::Connection source(QStringLiteral("copy-source"));
    source.open(from);
    source.execute(QStringLiteral("VACUUM INTO :target"), {{QStringLiteral("target"), to}});
}

} // namespace

QString referenceFile(const char *fileName)
{
    return Platform::Paths::referenceDatabase(QString::fromLatin1(fileName));
}

void createCompanyFile(const QString &path)
{
    if (QFileInfo::exists(path))
        throw Platform::DatabaseError(QStringLiteral("الملف موجود مسبقاً: ") + path,
                                      QStringLiteral("company file exists: ") + path);
    copyDatabase(referenceFile(EmptyCompanyFile), path);
}

bool ensureUsersDatabase(const QString &path)
{
    if (QFileInfo::exists(path))
        return false;
    copyDatabase(referenceFile(UsersFile), path);
    return true;
}

void prepareCompanyConnection(Platform::Connection &connection)
{
    static const bool loaded = (loadScratchDefinitions(), true);
    Q_UNUSED(loaded);
    const QDir folder(QStringLiteral(":/schema/scratch"));
    for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        connection.executeScript(readText(folder.filePath(name)));
}

void runSchemaFile(Platform::Connection &connection, const QString &filePath)
{
    connection.executeScript(readText(filePath));
}

} // namespace Core::DatabaseFiles
