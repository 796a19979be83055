#include "platform/dataset.h"
#include "platform/connection.h"
#include "platform/sqlvalue.h"
#include "platform/storednumber.h"
#include "tests/support/testdatabase.h"

#include <vector>

using namespace Platform;

TEST(SqlValueTest, DatesHaveOneSortableStoredForm)
{
    EXPECT_EQ(SqlValue::toStorage(QDate(2026, 3, 7)), QVariant(QStringLiteral("2026-03-07")));
    EXPECT_EQ(SqlValue::toStorage(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1))),
              QVariant(QStringLiteral("2026-03-07 09:05:01")));
    EXPECT_EQ(SqlValue::toStorage(QDateTime(QDate(2026, 3, 7), QTime(0, 0))),
              QVariant(QStringLiteral("2026-03-07")));
    EXPECT_EQ(SqlValue::toStorage(QTime(23, 59, 58)), QVariant(QStringLiteral("23:59:58")));
    EXPECT_EQ(SqlValue::toStorage(true), QVariant(1));
}

// Stored texts are read back as Qt's own parser of the stored forms reads them; anything that is
// not a valid date, time or date-time stays text.
TEST(SqlValueTest, StoredTextsReadBackAsDatesOnlyWhenValid)
{
    const char *const texts[] = {"2026-03-07", "2024-02-29", "2026-02-29", "2026-13-01",
                                 "0000-01-01", "2026-3-07 ", "2026/03/07", "٢٠٢٦-٠٣-٠٧",
                                 "2026-03-07 09:05:01", "2026-03-07T09:05:01",
                                 "2026-03-07 24:00:00", "2026-03-07 23:59:60", "23:59:58",
                                 "24:00:00", "9:05:01 ", "12345678", "not a date"};
    for (const char *raw : texts) {
        const QString text = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        QVariant parsed;
        if (text.size() == 10)
            parsed = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        else if (text.size() == 19)
            parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (text.size() == 8)
            parsed = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        const bool valid = parsed.isValid()
            && ((parsed.typeId() == QMetaType::QDate && parsed.toDate().isValid())
                || (parsed.typeId() == QMetaType::QDateTime && parsed.toDateTime().isValid())
                || (parsed.typeId() == QMetaType::QTime && parsed.toTime().isValid()));
        EXPECT_EQ(SqlValue::dateFromStorage(text), valid ? parsed : QVariant(text));
        // The same text as SQLite's bytes reads alike.
        const QByteArray bytes = text.toUtf8();
        EXPECT_EQ(SqlValue::dateFromUtf8(bytes.constData(), int(bytes.size())),
                  SqlValue::dateFromStorage(text));
    }
}

// Dates and times written by hand are what Qt's formatting of the stored forms writes.
TEST(SqlValueTest, StoredFormsAreWrittenAsQtFormatsThem)
{
    const QDate dates[] = {QDate(2026, 3, 7), QDate(1, 1, 1), QDate(9999, 12, 31),
                           QDate(999, 10, 20), QDate(), QDate(-5, 1, 1), QDate(10000, 1, 1)};
    const QTime times[] = {QTime(0, 0), QTime(9, 5, 1), QTime(23, 59, 59, 999), QTime()};
    for (const QDate &date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SqlValue::dateText(date), date.toString(QStringLiteral("yyyy-MM-dd")));
        for (const QTime &time : times) {
            const QDateTime dateTime(date, time);
            EXPECT_EQ(SqlValue::dateTimeText(dateTime),
                      dateTime.time() == QTime(0, 0) ? date.toString(QStringLiteral("yyyy-MM-dd"))
                                          : dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }
    for (const QTime &time : times)
        EXPECT_EQ(SqlValue::timeText(time), time.toString(QStringLiteral("HH:mm:ss")));
}

class DateRoundTripTest : public TestSupport::DatabaseTest
{
};

TEST_F(DateRoundTripTest, DatesComeBackAsTheyWentInAndCompareInSql)
{
    exec(QStringLiteral("CREATE TABLE d (id INTEGER PRIMARY KEY, at DATETIME)"));
    Dataset table(m_connection.get());
    table.setTableName(QStringLiteral("d"));
    table.open();
    const QVariant values[] = {QDate(2025, 12, 31), QDateTime(QDate(2026, 1, 1), QTime(8, 30)),
                               QTime(13, 45, 10), QDate(2026, 1, 2)};
    for (const QVariant &value : values) {
        table.append();
        table.field(QStringLiteral("at")).setValue(value);
        table.post();
    }
    table.requery();
    table.first();
    for (const QVariant &value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_EQ(table.field(QStringLiteral("at")).value(), value);
        table.next();
    }
    // A date-only bound value selects the date-time of that day and the later date, not the
    // earlier date.
    EXPECT_EQ(m_connection->scalar(QStringLiteral("SELECT count(*) FROM d WHERE at >= :p0 "
                                                  "AND at LIKE '2%'"),
                                   {{QStringLiteral("p0"), QDate(2026, 1, 1)}}).toInt(), 2);
    // Past the end the dataset stays on its last row, shown the way dates are shown.
    EXPECT_EQ(table.field(QStringLiteral("at")).displayText(), QStringLiteral("02/01/2026"));
}

// A value kept as stored gives what Statement::value gives, and orders as SQLite's values read
// as QVariants order: empty first, numbers by value whatever their storage, then texts and
// blobs as their texts compare (UTF-16 order, where a character beyond the first plane sorts
// before U+FF61, unlike its UTF-8 bytes).
class StoredValueTest : public TestSupport::DatabaseTest
{
};

TEST_F(StoredValueTest, KeepsTheValueAndOrdersAsTheVariantsWould)
{
    Statement row(*m_connection,
                  QStringLiteral("SELECT NULL, 2, 2.0, 2.5, -1, '', 'abc', 'abd', 'ab', "
                                 "CAST('abc' AS BLOB), 'تمر', 'تمور', '｡', '😀'"));
    ASSERT_TRUE(row.next());
    const int count = row.columnCount();
    std::vector<StoredValue> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        values[size_t(i)].read(row, i);
        EXPECT_EQ(values[size_t(i)].value(), row.value(i)) << i;
        EXPECT_EQ(values[size_t(i)].value().typeId(), row.value(i).typeId()) << i;
    }
    // The order of two values read as QVariants, as re-balancing items has always taken it.
    auto expected = [](const QVariant &a, const QVariant &b) {
        auto rank = [](const QVariant &v) {
            if (!v.isValid() || v.isNull())
                return 0;
            return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ? 2
                                                                                           : 1;
        };
        if (rank(a) != rank(b) || rank(a) == 0)
            return rank(a) - rank(b);
        if (rank(a) == 1)
            return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
        return a.toString().compare(b.toString());
    };
    auto sign = [](int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; };
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            SCOPED_TRACE(QStringLiteral("%1 against %2").arg(i).arg(j).toStdString());
            EXPECT_EQ(sign(StoredValue::compare(values[size_t(i)], values[size_t(j)])),
                      sign(expected(row.value(i), row.value(j))));
        }
    // The value kept is the last one read, its text's buffer reused.
    StoredValue reused = values[6];
    reused.read(row, 11);
    EXPECT_EQ(reused.value(), QVariant(QStringLiteral("تمور")));
}

// SQLite's own order of stored values, as ORDER BY and its comparisons give it (no affinity,
// the binary collation): told exactly, or not at all for a whole number beyond a double's
// precision against a real.
TEST_F(StoredValueTest, OrdersAsSQLiteOrdersTheValuesItStores)
{
    Statement pairs(*m_connection,
                    QStringLiteral("WITH v(x) AS (VALUES (NULL), (2), (2.0), (2.5), (-1), "
                                   "(9007199254740993), (9007199254740992.0), (''), ('abc'), "
                                   "('abd'), ('ab'), (CAST('abc' AS BLOB)), (CAST('' AS BLOB)), "
                                   "('2026-01-01'), ('2026-01-01 10:00:00'), ('تمر'), ('｡'), "
                                   "('😀')) "
                                   "SELECT a.x, b.x, a.x < b.x, a.x = b.x, a.x IS NULL, "
                                   "b.x IS NULL, typeof(a.x) || typeof(b.x) FROM v a, v b"));
    int compared = 0;
    while (pairs.next()) {
        StoredValue a, b;
        a.read(pairs, 0);
        b.read(pairs, 1);
        SCOPED_TRACE(QString(pairs.value(0).toString() + QStringLiteral(" against ")
                             + pairs.value(1).toString())
                         .toStdString());
        const std::optional<int> order = StoredValue::storedOrder(a, b);
        const QString kinds = pairs.value(6).toString();
        const bool beyondDouble = (kinds == QLatin1String("integerreal")
                                   || kinds == QLatin1String("realinteger"))
            && (pairs.value(0).toLongLong() == 9007199254740993
                || pairs.value(1).toLongLong() == 9007199254740993);
        if (beyondDouble) {
            EXPECT_FALSE(order.has_value());
            continue;
        }
        ASSERT_TRUE(order.has_value());
        int expected = 0;
        if (pairs.value(4).toBool() || pairs.value(5).toBool())
            expected = int(pairs.value(5).toBool()) - int(pairs.value(4).toBool());
        else
            expected = pairs.value(2).toBool() ? -1 : pairs.value(3).toBool() ? 0 : 1;
        EXPECT_EQ(*order, expected);
        ++compared;
    }
    EXPECT_GT(compared, 300);
}
