#pragma once

#include <QString>

namespace Platform {

// Text a person typed into a filter, made into a LIKE pattern that finds it as typed: "%" and
// "_" stand for themselves, not for "any text" and "any character". Every LIKE built from typed
// text goes through here and ends with Escape:
//
//     where.append(QStringLiteral("b.Bl_name LIKE :name") + LikePattern::Escape);
//     params.set(QStringLiteral("name"), LikePattern::containing(typed));
namespace LikePattern {

// The clause that follows such a LIKE: the backslash escapes the character after it.
inline constexpr QLatin1StringView Escape{" ESCAPE '\\'"};

// `typed` with its "%", "_" and backslashes escaped.
QString escaped(const QString &typed);
// A pattern that finds `typed` anywhere in the text.
QString containing(const QString &typed);
// A pattern that finds the texts that begin with `typed`.
QString startingWith(const QString &typed);

} // namespace LikePattern
} // namespace Platform
