#include "columninfo.h"

#include <QRegularExpression>

namespace Platform {

FieldType fieldTypeOf(const QString &declaredType, int *width)
{
    if (width)
        *width = 0;
    const QString type = declaredType.trimmed().toUpper();
    if (type.isEmpty())
        return FieldType::Variant;
    if (type.startsWith(QLatin1String("BOOL")) || type.startsWith(QLatin1String("YESNO")))
        return FieldType::Boolean;
    if (type.startsWith(QLatin1String("DATE")) || type.startsWith(QLatin1String("TIME")))
        return FieldType::DateTime;
    // Matches anywhere in the type, so BIGINT and UNSIGNED INT count, and so would POINT.
    if (type.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (type.startsWith(QLatin1String("REAL")) || type.startsWith(QLatin1String("DOUBLE"))
        || type.startsWith(QLatin1String("FLOAT")) || type.startsWith(QLatin1String("NUMERIC"))
        || type.startsWith(QLatin1String("DECIMAL")) || type.startsWith(QLatin1String("CURRENCY")))
        return FieldType::Float;
    if (type.startsWith(QLatin1String("BLOB")))
        return FieldType::Blob;
    if (type.contains(QLatin1String("CHAR")) || type.startsWith(QLatin1String("TEXT"))
        || type.startsWith(QLatin1String("MEMO")) || type.startsWith(QLatin1String("STRING"))) {
        // Takes the width from a bracket that follows only letters and spaces: TEXT(50) COLLATE
        // NOCASE gives 50. VARCHAR2(50) has a digit before the bracket and keeps 0, no limit.
        static const QRegularExpression widthPattern(QStringLiteral("^[A-Z ]+\\(\\s*(\\d+)\\s*\\)"));
        const auto match = widthPattern.match(type);
        if (match.hasMatch() && width)
            *width = match.captured(1).toInt();
        return FieldType::Text;
    }
    return FieldType::Variant;
}

QVariant parseDefaultLiteral(const QString &literal, FieldType type)
{
    QString text = literal.trimmed();
    // Peels nested brackets one pair at a time, so ((1)) is read as 1.
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    // A quoted default stays text whatever the type: 'it''s' gives it's, and '0' is not turned
    // into a number. The size test keeps out a lone quote, which both starts and ends the text.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return type == FieldType::Boolean ? QVariant(true) : QVariant(1LL);
    if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return type == FieldType::Boolean ? QVariant(false) : QVariant(0LL);
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        if (type == FieldType::Boolean)
            return QVariant(whole != 0);
        if (type == FieldType::Float)
            return QVariant(double(whole));
        return QVariant(whole);
    }
    // Reached by 1.5, and also by whole numbers beyond 64 bits, which become doubles.
    const double real = text.toDouble(&ok);
    if (ok)
        return QVariant(real);
    return {};   // an expression (CURRENT_TIMESTAMP...): the database fills it in
}

// An inner quote is doubled, so a"b becomes "a""b" and cannot end the name early.
QString quoteName(const QString &name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += QLatin1Char('"');
    if (name.contains(QLatin1Char('"')))
        quoted += QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        quoted += name;   // the usual name: one copy
    quoted += QLatin1Char('"');
    return quoted;
}

} // namespace Platform
