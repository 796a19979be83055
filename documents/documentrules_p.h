#pragma once

// Helpers shared by the routines of documents/ (not for windows).

#include "core/tdatamodule1.h"
#include "platform/errors.h"

#include <QString>

namespace Documents::Rules {

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The main data module the routines work on; throws when the program has not created it.
inline TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

} // namespace Documents::Rules
