/*
 * Assembles a filtered SELECT from conditions and the values they bind.
 */
#include "reportfilter.h"

namespace Personnel {

void ReportQuery::where(const QString &condition, const Platform::Params &values)
{
    // Parentheses keep an OR inside one condition from escaping the joining AND.
    m_conditions.append(QLatin1Char('(') + condition + QLatin1Char(')'));
    m_params.merge(values);
}

QString ReportQuery::sql(const QString &tail) const
{
    QString text = m_select;
    if (!m_conditions.isEmpty())
        text += QStringLiteral(" WHERE ") + m_conditions.join(QStringLiteral(" AND "));
    return text + tail;
}

} // namespace Personnel
