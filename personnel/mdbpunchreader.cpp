#include "mdbpunchreader.h"

#include "platform/regularfile.h"

#include <QByteArray>
#include <QFile>

#include <memory>
#include <vector>

#include <mdbtools.h>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

struct CloseHandle
{
    void operator()(MdbHandle *handle) const { mdb_close(handle); }
};

struct FreeTable
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// One column bound to a buffer of the handle's bind size.
struct BoundColumn
{
    std::vector<char> buffer;
    int length = 0;

    QString text() const
    {
        return QString::fromUtf8(buffer.data(), qMin<int>(length, int(buffer.size()))).trimmed();
    }
};

} // namespace

MdbPunchReader::MdbPunchReader(const QString &path)
    : m_path(path)
{
}

bool MdbPunchReader::read(const std::function<void(const ClockPunch &)> &sink)
{
    m_error.clear();
    // The library opens files by name: the file is looked at first, and only a regular file
    // of an Access database's size is handed over, by the name of the very file looked at (a
    // FIFO would block the program, a device would read without end).
    const Platform::RegularFile file(m_path, Platform::FileKind::ClockDatabase);
    if (!file.isOpen()) {
        m_error = file.refusal() + QLatin1Char('\n') + m_path;
        return false;
    }
    const QByteArray name = QFile::encodeName(file.openedName());
    std::unique_ptr<MdbHandle, CloseHandle> mdb(mdb_open(name.constData(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        m_error = s("الملف ليس قاعدة بيانات Access مقروءة: ") + m_path;
        return false;
    }
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    char tableName[] = "CHECKINOUT";
    std::unique_ptr<MdbTableDef, FreeTable> table(
        mdb_read_table_by_name(mdb.get(), tableName, MDB_TABLE));
    if (!table || !mdb_read_columns(table.get())) {
        m_error = s("لا يحوي الملف جدول الحركات CHECKINOUT: ") + m_path;
        return false;
    }
    mdb_rewind_table(table.get());

    const size_t bindSize = mdb->bind_size > 0 ? mdb->bind_size : MDB_BIND_SIZE;
    BoundColumn employee, moment, type;
    const struct { const char *name; BoundColumn *column; } columns[] = {
        {"userno", &employee}, {"CHECKTIME", &moment}, {"CHECKTYPE", &type}};
    // Columns are found by name in any letter case, as Access itself compares names.
    auto columnNumber = [&table](const char *wanted) {
        for (guint i = 0; i < table->columns->len; ++i) {
            const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            if (g_ascii_strcasecmp(column->name, wanted) == 0)
                return int(i) + 1;
        }
        return 0;
    };
    for (const auto &column : columns) {
        column.column->buffer.assign(bindSize + 1, '\0');
        const int number = columnNumber(column.name);
        if (number == 0
            || mdb_bind_column(table.get(), number, column.column->buffer.data(),
                               &column.column->length)
                < 0) {
            m_error = s("لا يحوي الجدول CHECKINOUT العمود ") + QString::fromLatin1(column.name)
                + s(": ") + m_path;
            return false;
        }
    }

    int line = 0;
    while (mdb_fetch_row(table.get())) {
        ClockPunch punch;
        punch.line = ++line;
        punch.employee = employee.text();
        punch.code = type.text();
        const QString stored = moment.text();
        const QDate date = QDate::fromString(stored.left(10), s("yyyy-MM-dd"));
        const QTime time = stored.size() > 11 ? QTime::fromString(stored.mid(11), s("HH:mm:ss"))
                                              : QTime(0, 0);
        if (date.isValid() && time.isValid())
            punch.when = QDateTime(date, time, Qt::UTC);
        punch.dateText = date.isValid() ? date.toString(s("M/d/yyyy")) : stored;
        punch.timeText = time.isValid() ? time.toString(s("HH:mm:ss")) : QString();
        sink(punch);
        employee.length = moment.length = type.length = 0;
    }
    return true;
}

} // namespace Personnel
