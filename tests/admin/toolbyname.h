/*
 * Maps seven short names to maintenance runs with fixed arguments, so the same name means the same
 * work wherever it is run. runTool compares the name with the known ones in turn, calls the
 * matching Admin function and turns one figure of its result into text. Statements go through the
 * connection of the global DataModule1, so a company must be open there first.
 */
#pragma once

// The maintenance tools by a short name, as the crash test and its child process run them on
// the company the crash test prepares (maintenancecrash_test.cpp).

#include "admin/maintenancerun.h"
#include "admin/rebuilding.h"
#include "admin/renumbering.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace MaintenanceCrash {

// Each name here has its own branch in runTool; a name added only here would run nothing and
// return a null string.
inline QStringList toolNames()
{
    return {QStringLiteral("account"),  QStringLiteral("item"),
            QStringLiteral("documents"), QStringLiteral("entries"),
            QStringLiteral("repost"),   QStringLiteral("manufacturing"),
            QStringLiteral("transfers")};
}

// Reads the first column only and keeps the query's row order; no rows give an empty list.
inline QList<qint64> serials(const QString &sql)
{
    QList<qint64> list;
    Platform::Statement statement(DataModule1->connection(), sql);
    while (statement.next())
        list.append(statement.value(0).toLongLong());
    return list;
}

// Runs tool `name` on the open company with `progress`; returns what it says at the end.
inline QString runTool(const QString &name, const Admin::MaintenanceProgress &progress)
{
    if (name == QLatin1String("account"))
        return QString::number(Admin::ChangeAccountNumber(1201, 1299, progress));
    if (name == QLatin1String("item"))
        return QString::number(Admin::ChangeItemNumber(10, 15, progress));
    // The documents are handed over by date, with time, number and Bl_rcrd settling ties, so
    // repeated runs start from the same order.
    if (name == QLatin1String("documents"))
        return QString::number(
            Admin::RenumberDocuments(1, 1,
                                     serials(QStringLiteral("SELECT Bl_SerNo FROM Fbills WHERE "
                                                            "Bl_type = 1 ORDER BY Bl_date, "
                                                            "Bl_Time, Bl_num, Bl_rcrd")),
                                     progress)
                .documents);
    if (name == QLatin1String("entries"))
        return QString::number(Admin::RenumberEntries(1, progress));
    if (name == QLatin1String("repost")) {
        Platform::Statement list(DataModule1->connection(), Admin::DocumentsWithoutEntrySql());
        list.bind({{QStringLiteral("Dt1"), QDate(2000, 1, 1)},
                   {QStringLiteral("Dt2"), QDate(2100, 1, 1)}});
        // The serial is read from column 5, counted from zero, so this depends on the column order
        // of DocumentsWithoutEntrySql. The whole list is read before reposting starts.
        QList<qint64> documents;
        while (list.next())
            documents.append(list.value(5).toLongLong());
        return QString::number(Admin::RepostDocuments(documents, progress).reposted);
    }
    if (name == QLatin1String("manufacturing"))
        return QString::number(Admin::RebuildAutoManufacturing(1, true, progress).operations);
    if (name == QLatin1String("transfers"))
        return QString::number(Admin::RebuildTransfers(progress).rebuilt);
    // An unknown name gives a null string, unlike a run that found nothing to do, which gives "0".
    return QString();
}

} // namespace MaintenanceCrash
