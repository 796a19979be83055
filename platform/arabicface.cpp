/*
 * Picks font families by walking fixed lists in order of preference, so the order of the installed
 * families has no effect on the result.
 */
#include "arabicface.h"

namespace Platform {

QString arabicFace(const QStringList &installed)
{
    for (const char *face : {"Noto Sans Arabic", "Noto Naskh Arabic", "Amiri"})
        if (installed.contains(QLatin1String(face)))
            return QString::fromLatin1(face);
    return {};
}

QStringList programFaces(const QStringList &installed)
{
    const QString arabic = arabicFace(installed);
    if (arabic.isEmpty())
        return {};
    QStringList faces{arabic};
    for (const char *face : {"Noto Sans", "DejaVu Sans"})
        if (installed.contains(QLatin1String(face))) {
            faces << QString::fromLatin1(face);
            // One partner is enough, so the list holds at most two faces.
            break;
        }
    return faces;
}

} // namespace Platform
