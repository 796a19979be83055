#include "accountsections.h"

#include "businessrules_p.h"

#include "platform/columninfo.h"
#include "platform/connection.h"

#include <QStringList>

namespace Core::AccountSections {

namespace {

// The chart is at most eight levels deep; the walk stops there also on a chart whose parents
// turn in a circle.
constexpr int Deepest = 8;

QString sectionList()
{
    QStringList numbers;
    for (int section : Rules::FinalAccountSections)
        numbers << QString::number(section);
    return numbers.join(QStringLiteral(", "));
}

} // namespace

bool isSection(int section)
{
    for (int known : Rules::FinalAccountSections)
        if (known == section)
            return true;
    return false;
}

QString sectionsQuery(const QString &schema)
{
    const QString chart = Platform::quoteName(schema) + QStringLiteral(".Facmast");
    const QString own = QStringLiteral("CASE WHEN %1.MS_TYPE IN (") + sectionList()
        + QStringLiteral(") THEN %1.MS_TYPE END");
    // Each account climbs towards the top until it meets a section.
    return QStringLiteral(
               "WITH RECURSIVE climb(number, above, section, depth) AS ("
               "SELECT a.MS_NUM, a.MS_FLW, %1, 0 FROM %3 a "
               "UNION ALL "
               "SELECT climb.number, p.MS_FLW, %2, climb.depth + 1 FROM climb "
               "JOIN %3 p ON p.MS_NUM = climb.above "
               "WHERE climb.section IS NULL AND climb.depth < %4) "
               "SELECT number AS MS_NUM, section FROM climb WHERE section IS NOT NULL")
        .arg(own.arg(QStringLiteral("a")), own.arg(QStringLiteral("p")), chart,
             QString::number(Deepest));
}

QString accountsIn(const QString &schema, const QList<int> &sections)
{
    QStringList wanted;
    for (int section : sections)
        if (isSection(section))
            wanted << QString::number(section);
    if (wanted.isEmpty())
        return QStringLiteral("SELECT NULL AS MS_NUM WHERE 0");
    return QStringLiteral("SELECT MS_NUM FROM (") + sectionsQuery(schema)
        + QStringLiteral(") WHERE section IN (") + wanted.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

QHash<double, int> sectionsOf(Platform::Connection &db, const QString &schema)
{
    QHash<double, int> sections;
    Platform::Statement rows(db, sectionsQuery(schema));
    while (rows.next())
        sections.insert(rows.value(0).toDouble(), rows.value(1).toInt());
    return sections;
}

} // namespace Core::AccountSections
