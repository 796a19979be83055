/*
 * Builds a scratch table name from the trimmed user code, "User" when blank, and suffix.
 */
#include "reportscratch.h"

#include "core/tdatamodule1.h"

namespace Reports {

QString scratchTableName(const TDataModule1 &dataModule, const QString &suffix)
{
    const QString user = dataModule.CurUserCode.trimmed();
    return (user.isEmpty() ? QStringLiteral("User") : user) + suffix;
}

} // namespace Reports
