#include "platform/dataset.h"
#include "platform/sqlvalue.h"
#include "tests/support/testdatabase.h"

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
