/*
 * Returns the version text that the build defines as DAFATIR_VERSION.
 */
#include "programversion.h"

namespace Core {

QString programVersion()
{
    return QStringLiteral(DAFATIR_VERSION);
}

} // namespace Core
