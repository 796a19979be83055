/*
 * Builds LIKE patterns from typed text; the outer % signs are added after escaping, so they remain
 * wildcards.
 */
#include "likepattern.h"

namespace Platform::LikePattern {

QString escaped(const QString &typed)
{
    QString result;
    result.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            result.append(QLatin1Char('\\'));
        result.append(c);
    }
    return result;
}

QString containing(const QString &typed)
{
    return QLatin1Char('%') + escaped(typed) + QLatin1Char('%');
}

QString startingWith(const QString &typed)
{
    return escaped(typed) + QLatin1Char('%');
}

} // namespace Platform::LikePattern
