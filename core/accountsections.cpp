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

// `value` when it is one of the seven sections, else NULL, in SQL.
QString ownSection(const QString &value)
{
    return QStringLiteral("CASE WHEN %1 IN (").arg(value) + sectionList()
        + QStringLiteral(") THEN %1 END").arg(value);
}

// The recursive part "WITH RECURSIVE climb(number, above, section, depth) AS (...) " of a query
// over `chart`, starting from the rows of `start` (each account with its own section): each
// account climbs towards the top until it meets a section.
QString climbQuery(const QString &chart, const QString &start)
{
    return QStringLiteral("WITH RECURSIVE climb(number, above, section, depth) AS (") + start
        + QStringLiteral(" UNION ALL SELECT climb.number, p.MS_FLW, ")
        + ownSection(QStringLiteral("p.MS_TYPE"))
        + QStringLiteral(", climb.depth + 1 FROM climb JOIN ") + chart
        + QStringLiteral(" p ON p.MS_NUM = climb.above WHERE climb.section IS NULL "
                         "AND climb.depth < %1) ")
              .arg(Deepest);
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
    const QString start = QStringLiteral("SELECT a.MS_NUM, a.MS_FLW, ")
        + ownSection(QStringLiteral("a.MS_TYPE")) + QStringLiteral(", 0 FROM ") + chart
        + QStringLiteral(" a");
    return climbQuery(chart, start)
        + QStringLiteral("SELECT number AS MS_NUM, section FROM climb WHERE section IS NOT NULL");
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

int sectionUnder(Platform::Connection &db, int own, std::optional<double> parent)
{
    if (isSection(own))
        return own;
    if (!parent)
        return 0;
    // The account itself starts the climb, without a section of its own.
    const QString sql = climbQuery(QStringLiteral("main.Facmast"),
                                   QStringLiteral("SELECT NULL, :parent, NULL, 0"))
        + QStringLiteral("SELECT section FROM climb WHERE section IS NOT NULL");
    return db.scalar(sql, {{QStringLiteral("parent"), *parent}}).toInt();
}

std::vector<int> sectionsIn(const std::vector<PlacedAccount> &chart)
{
    QHash<double, int> at;
    at.reserve(int(chart.size()));
    for (int i = 0; i < int(chart.size()); ++i)
        at.insert(chart[size_t(i)].number, i);
    std::vector<int> sections(chart.size(), 0);
    for (size_t i = 0; i < chart.size(); ++i) {
        const PlacedAccount *account = &chart[i];
        for (int depth = 0; account; ++depth) {
            if (isSection(account->own)) {
                sections[i] = account->own;
                break;
            }
            if (depth == Deepest || !account->parent)
                break;
            const auto above = at.constFind(*account->parent);
            account = above == at.cend() ? nullptr : &chart[size_t(*above)];
        }
    }
    return sections;
}

} // namespace Core::AccountSections
