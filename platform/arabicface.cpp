#include "arabicface.h"

namespace Platform {

QString arabicFace(const QStringList &installed)
{
    for (const char *face : {"Noto Sans Arabic", "Noto Naskh Arabic", "Amiri"})
        if (installed.contains(QLatin1String(face)))
            return QString::fromLatin1(face);
    return {};
}

} // namespace Platform
