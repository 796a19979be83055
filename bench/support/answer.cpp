#include "answer.h"

#include "platform/sqlvalue.h"

#include <QDate>
#include <QDateTime>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>

namespace Bench {

namespace {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A date or a date-time, or a stored text that starts with one, as its day.
QDate dayOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QString)
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    return QDate();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // An empty value and an empty sum (0) are read alike by the program's figures.
    if (isNull(a) || isNull(b))
        return (isNull(a) || (isNumber(a) && a.toDouble() == 0))
            && (isNull(b) || (isNumber(b) && b.toDouble() == 0));
    if (isNumber(a) && isNumber(b))
        return std::abs(a.toDouble() - b.toDouble()) < 0.005;
    const QDate dayA = dayOf(a);
    const QDate dayB = dayOf(b);
    if (dayA.isValid() || dayB.isValid())
        return dayA == dayB;
    return a.toString() == b.toString();
}

QString shown(const QVariant &value)
{
    return isNull(value) ? QStringLiteral("(empty)") : value.toString();
}

} // namespace

bool sameAnswer(const Answer &program, const Answer &bare, QString *why)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (program.size() != bare.size())
        return fail(QStringLiteral("%1 rows beside %2").arg(program.size()).arg(bare.size()));
    for (size_t row = 0; row < program.size(); ++row) {
        const QVariantList &a = program[row];
        const QVariantList &b = bare[row];
        if (a.size() != b.size())
            return fail(QStringLiteral("row %1: %2 values beside %3").arg(row).arg(a.size())
                            .arg(b.size()));
        for (qsizetype column = 0; column < a.size(); ++column)
            if (!sameValue(a[column], b[column]))
                return fail(QStringLiteral("row %1, value %2: %3 beside %4").arg(row)
                                .arg(column).arg(shown(a[column]), shown(b[column])));
    }
    return true;
}

void checkAnswer(benchmark::State &state, const Answer &program, const Answer &bare)
{
    QString why;
    if (!sameAnswer(program, bare, &why)) {
        const QByteArray text = (QStringLiteral("not the bare statements' answer: ") + why).toUtf8();
        state.SkipWithError(text.constData());
        return;
    }
    state.counters["answer_rows"] = double(program.size());
}

Answer bareAnswer(sqlite3 *db, const QByteArray &sql)
{
    Answer rows;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row.append(Platform::SqlValue::column(statement, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace Bench
