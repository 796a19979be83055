/*
 * Compares what a measured path read with what plain SQLite statements read, and turns a
 * difference into a failed benchmark. sameValue decides on one pair of values and sameAnswer walks
 * rows and columns with it. checkAnswer takes two answers held whole, while checkRows steps a
 * statement beside a dataset and passes one-row answers through the same comparison. AnswerDigest
 * hashes values instead, so it shares the helpers that sort values by kind but allows no tolerance
 * between numbers.
 */
#include "answer.h"

#include "rows.h"

#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/sqlvalue.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCryptographicHash>

#include <cmath>

namespace Bench {

namespace {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Bool counts as whole, so true beside 1 compares equal.
bool isWhole(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value)
{
    return isWhole(value) || value.typeId() == QMetaType::Double
        || value.typeId() == QMetaType::Float;
}

bool isDateOrTime(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime;
}

bool sameValue(const QVariant &a, const QVariant &b, int decimals)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    // Without this test the number 5 and the text "5" would reach the text comparison at the end
    // and pass as equal.
    if (isNumber(a) != isNumber(b))
        return false;
    // Both values are numbers from here on. A whole number beside a real, such as 3 beside 3.0, is
    // compared as two doubles.
    if (isNumber(a)) {
        if (isWhole(a) && isWhole(b))
            return a.toLongLong() == b.toLongLong();
        // Exact is -1 and has to be caught before the formula below, which would turn it into a
        // tolerance of 10 / 2 = 5.
        if (decimals == Exact)
            return a.toDouble() == b.toDouble();
        // With 4 decimals the tolerance is 0.0001 / 2 = 0.00005: 10.004 beside 10 differs, while
        // 0.1 + 0.2 beside 0.3 is the same.
        return std::abs(a.toDouble() - b.toDouble()) <= std::pow(10.0, -decimals) / 2;
    }
    // One blob is enough to take this path, so that a blob beside a text holding the same bytes is
    // refused instead of being compared as text.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.typeId() == b.typeId() && a.toByteArray() == b.toByteArray();
    if (isDateOrTime(a) || isDateOrTime(b))
        return Platform::SqlValue::toStorage(a).toString()
            == Platform::SqlValue::toStorage(b).toString();
    return a.toString() == b.toString();
}

// The type name tells apart values that print alike, such as 5 (qlonglong) and 5 (QString).
QString shown(const QVariant &value)
{
    if (isNull(value))
        return QStringLiteral("(empty)");
    return QStringLiteral("%1 (%2)").arg(Platform::SqlValue::toStorage(value).toString(),
                                         QString::fromLatin1(value.typeName()));
}

// The places of the fields `columns` names in `rows`, or of every field when it is empty.
QList<int> fieldIndexes(Platform::Dataset &rows, const QStringList &columns)
{
    QList<int> fields;
    if (columns.isEmpty())
        for (int i = 0; i < rows.fieldCount(); ++i)
            fields.append(i);
    // The order of `columns` is kept, and values are later compared by position, so the names must
    // come in the order in which the other side selects its columns.
    for (const QString &column : columns)
        fields.append(rows.field(column).index());
    return fields;
}

} // namespace

bool sameAnswer(const Answer &program, const Answer &bare, QString *why, int decimals)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // Equal sizes are settled first, here for rows and below for values, so that one index stays
    // in range on both sides.
    if (program.size() != bare.size())
        return fail(QStringLiteral("%1 rows beside %2").arg(program.size()).arg(bare.size()));
    for (size_t row = 0; row < program.size(); ++row) {
        const QVariantList &a = program[row];
        const QVariantList &b = bare[row];
        if (a.size() != b.size())
            return fail(QStringLiteral("row %1: %2 values beside %3").arg(row).arg(a.size())
                            .arg(b.size()));
        for (qsizetype column = 0; column < a.size(); ++column)
            if (!sameValue(a[column], b[column], decimals))
                return fail(QStringLiteral("row %1, value %2: %3 beside %4").arg(row)
                                .arg(column).arg(shown(a[column]), shown(b[column])));
    }
    return true;
}

void checkAnswer(benchmark::State &state, const Answer &program, const Answer &bare,
                 int decimals)
{
    QString why;
    if (!sameAnswer(program, bare, &why, decimals)) {
        const QByteArray text = (QStringLiteral("not the bare statements' answer: ") + why).toUtf8();
        state.SkipWithError(text.constData());
        return;
    }
    state.counters["answer_rows"] = double(program.size());
}

void checkRows(benchmark::State &state, Platform::Dataset &rows, const QStringList &columns,
               sqlite3 *db, const QByteArray &sql, const Answer &programRest,
               const Answer &bareRest, const Platform::Params &params, int decimals)
{
    const QList<int> fields = fieldIndexes(rows, columns);
    sqlite3_stmt *statement = prepareBare(db, sql, params);
    if (!statement)
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
    QString why;
    int row = 0;
    bool same = true;
    // `row` ends as the number of rows the statement gave when nothing differed. A statement
    // longer than the dataset is caught inside the loop, before valueAt is asked for a row past
    // the end; a shorter one is caught after it.
    for (; same && sqlite3_step(statement) == SQLITE_ROW; ++row) {
        if (row >= rows.recordCount()) {
            why = QStringLiteral("%1 rows beside more").arg(rows.recordCount());
            same = false;
            break;
        }
        // Each answer starts with one empty row, which front() needs below.
        Answer program{{}};
        Answer bare{{}};
        for (const int field : std::as_const(fields))
            program.front().append(rows.valueAt(row, field));
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            bare.front().append(Platform::SqlValue::column(statement, i));
        same = sameAnswer(program, bare, &why, decimals);
        // sameAnswer was given a single row and calls it row 0, so the true place goes in front,
        // as in "row 7: row 0, value 2: ...".
        if (!same)
            why = QStringLiteral("row %1: ").arg(row) + why;
    }
    // Finalized before the remaining checks, so that the failing paths release the statement too.
    sqlite3_finalize(statement);
    // The dataset may have rows left: 3 records beside a statement that ended after 2 gives "3
    // rows beside 2". Testing `same` first keeps an earlier reason from being overwritten.
    if (same && row != rows.recordCount()) {
        why = QStringLiteral("%1 rows beside %2").arg(rows.recordCount()).arg(row);
        same = false;
    }
    if (same && !sameAnswer(programRest, bareRest, &why, decimals))
        same = false;
    if (!same) {
        const QByteArray text = (QStringLiteral("not the bare statements' answer: ") + why).toUtf8();
        state.SkipWithError(text.constData());
        return;
    }
    state.counters["answer_rows"] = double(row + int(programRest.size()));
}

Answer bareAnswer(sqlite3 *db, const QByteArray &sql, const Platform::Params &params)
{
    Answer rows;
    sqlite3_stmt *statement = prepareBare(db, sql, params);
    if (!statement)
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row.append(Platform::SqlValue::column(statement, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

Answer tableAnswer(sqlite3 *db, const QString &table, const QString &orderBy,
                   const QStringList &without)
{
    // The column list comes from the table itself, so a column added to it joins the comparison
    // without a change here. `orderBy` goes into the SQL as written and may name several columns;
    // it should leave no ties, since SQLite does not fix the order of equal rows and answers are
    // compared by position.
    QStringList columns;
    for (const QVariantList &column : bareAnswer(
             db, ("SELECT name FROM pragma_table_info('" + table + "')").toUtf8()))
        if (!without.contains(column.front().toString(), Qt::CaseInsensitive))
            columns.append(QLatin1Char('"') + column.front().toString() + QLatin1Char('"'));
    return bareAnswer(db, ("SELECT " + columns.join(QStringLiteral(", ")) + " FROM \"" + table
                           + "\" ORDER BY " + orderBy).toUtf8());
}

Answer datasetAnswer(Platform::Dataset &rows, const QStringList &columns)
{
    const QList<int> fields = fieldIndexes(rows, columns);
    Answer answer;
    for (int row = 0; row < rows.recordCount(); ++row) {
        QVariantList values;
        for (const int field : std::as_const(fields))
            values.append(rows.valueAt(row, field));
        answer.push_back(std::move(values));
    }
    return answer;
}

// Held by pointer so that the header needs no QCryptographicHash. The destructor is defined below
// this type because unique_ptr needs it complete to delete it.
struct AnswerDigest::Private
{
    QCryptographicHash hash{QCryptographicHash::Sha1};
    qint64 rows = 0;
};

AnswerDigest::AnswerDigest()
    : d(std::make_unique<Private>())
{
}

AnswerDigest::~AnswerDigest() = default;

// The first byte marks the kind of value, so the number 1 and the text "1" hash differently, while
// 1, 1.0 and true all take the number form "1". Seventeen significant digits are enough to tell
// any two different doubles apart.
void AnswerDigest::add(const QVariant &value)
{
    QByteArray form;
    if (isNull(value)) {
        form = QByteArrayLiteral("\x01");
    } else if (isNumber(value)) {
        const double number = value.toDouble();
        form = QByteArrayLiteral("\x02") + QByteArray::number(number, 'g', 17);
    } else if (value.typeId() == QMetaType::QByteArray) {
        form = QByteArrayLiteral("\x03") + value.toByteArray();
    } else {
        form = QByteArrayLiteral("\x04")
            + (isDateOrTime(value) ? Platform::SqlValue::toStorage(value).toString()
                                   : value.toString()).toUtf8();
    }
    // The length goes in front because a blob may contain a marker byte: without it the single
    // blob a, 0x03, b would hash like the two blobs a and b.
    const qint64 size = form.size();
    d->hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    d->hash.addData(form);
}

// Marks where a row ends, so that the rows (1, 2), (3) and (1), (2, 3) differ although their
// values run in the same order.
void AnswerDigest::endRow()
{
    d->hash.addData(QByteArrayView("\x05", 1));
    ++d->rows;
}

// The row count comes first, so sameAnswer reports a differing count before a differing hash.
// checkAnswer counts this as one row, however many were added.
Answer AnswerDigest::answer() const
{
    return {{d->rows, QString::fromLatin1(d->hash.result().toHex())}};
}

} // namespace Bench
