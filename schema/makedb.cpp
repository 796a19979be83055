// Builds a reference database from the schema files listed in a manifest:
//   makedb --out FILE --dir SCHEMA_FOLDER --list MANIFEST [--first-admin]
// The file is written anew (rollback journal, so it can be copied as one file). With
// --first-admin the users database gets its first administrator with a hashed password.

#include "core/databasefiles.h"
#include "core/passwordhash.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

// Builds into a ".part" file next to the target and renames it only after the commit and close.
// Returns 0 when the file is in place, 1 when reading, building or renaming fails, and 2 when one
// of the three paths is not given.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QString out;
    QString folder;
    QString manifest;
    bool firstAdmin = false;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A value option standing last has no value to take and is passed over; its path then
        // stays empty and the usage text is printed.
        if (argument == QLatin1String("--out") && i + 1 < arguments.size())
            out = arguments[++i];
        else if (argument == QLatin1String("--dir") && i + 1 < arguments.size())
            folder = arguments[++i];
        else if (argument == QLatin1String("--list") && i + 1 < arguments.size())
            manifest = arguments[++i];
        else if (argument == QLatin1String("--first-admin"))
            firstAdmin = true;
    }
    if (out.isEmpty() || folder.isEmpty() || manifest.isEmpty()) {
        std::fprintf(stderr, "usage: makedb --out FILE --dir FOLDER --list MANIFEST [--first-admin]\n");
        return 2;
    }
    QFile list(manifest);
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", manifest.toUtf8().constData());
        return 1;
    }
    const QString temporary = out + QStringLiteral(".part");
    // A ".part" file left by an interrupted run would bring its old tables along, so the build
    // starts without it.
    QFile::remove(temporary);
    try {
        Platform::Connection connection(QStringLiteral("makedb"));
        connection.open(temporary, true);
        // Has to come before the transaction, because SQLite does not switch into or out of WAL
        // mode inside one.
        connection.executeScript(QStringLiteral("PRAGMA journal_mode=DELETE;"));
        Platform::TransactionGuard tx(connection);
        // The files run in the order of the manifest, so one that needs another's tables must be
        // listed after it. Trimming also removes the carriage return of Windows line ends; blank
        // lines and those starting with # are skipped.
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QString name = QString::fromUtf8(line).trimmed();
            if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
                continue;
            try {
                Core::DatabaseFiles::runSchemaFile(connection, folder + QLatin1Char('/') + name);
            } catch (const Platform::AppError &error) {
                // Puts the schema file's name in front of the detail, since the statement's own
                // error does not tell which file of the manifest it came from.
                throw Platform::DatabaseError(error.userMessage(), name + QStringLiteral(": ")
                                                                       + error.detail());
            }
        }
        // Comes after the schema files because they have to create Users first, and within the
        // same transaction, so the tables and the administrator are committed together.
        if (firstAdmin) {
            connection.execute(
                QStringLiteral("INSERT INTO Users (Code, Name, PassW, Accnt, Payroll, Admin, "
                               "AcRebal, InRebal) VALUES (:code, :name, :hash, 1, 1, 1, 1, 1)"),
                {{QStringLiteral("code"), QString::fromLatin1(Core::DatabaseFiles::FirstAdminCode)},
                 {QStringLiteral("name"), QStringLiteral("مدير النظام")},
                 {QStringLiteral("hash"), Core::PasswordHash::make(QString::fromLatin1(
                                              Core::DatabaseFiles::FirstAdminPassword))}});
        }
        tx.commit();
        connection.close();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "makedb: %s\n", error.what());
        // The connection is local to the try block and already destroyed here, which matters on
        // Windows, where an open file cannot normally be deleted.
        QFile::remove(temporary);
        return 1;
    }
    // QFile::rename does not replace an existing file, so the old one has to go first. A failed
    // build returns before this point and leaves the old file as it was.
    QFile::remove(out);
    if (!QFile::rename(temporary, out)) {
        std::fprintf(stderr, "makedb: cannot write %s\n", out.toUtf8().constData());
        return 1;
    }
    return 0;
}
