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
