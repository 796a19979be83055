/*
 * Checks how a clock's export becomes attendance days, in two halves. The ClockTexts tests run the
 * text and Access readers directly on files they write, looking at parsed fields, refusals, time
 * and memory. The ClockImportTest tests go through the database: a PunchSource is loaded into a
 * scratch table, import() walks those rows, and the tests compare the WDAWAM days and the returned
 * summary. Most of them use in-memory rows from FixturePunches, so that a case is a few short
 * strings. The order is load, then import, as import() is given no source of its own and works on
 * what was loaded last.
 */
#include "personnelfixture.h"

#include "personnel/clockimport.h"
#include "personnel/mdbpunchreader.h"
#include "personnel/textpunchreader.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "tests/support/peakmemory.h"
#include "tests/support/specialfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using Personnel::ClockImport;
using Personnel::ClockPunch;
using Personnel::PunchSource;
using Personnel::TextPunchReader;
using Skip = ClockImport::Skip;

namespace {

// Punches from a text fixture, one a line: "employee,M/D/YYYY,H:MM[:SS],code" (the fields as a
// clock writes them), read as an Access export (codes "I"/"O") or a text one.
class FixturePunches : public PunchSource
{
public:
    FixturePunches(Kind kind, const QStringList &lines)
        : m_kind(kind)
        , m_lines(lines)
    {
    }

    Kind kind() const override { return m_kind; }
    // Always empty, as read() below has no way to fail.
    QString error() const override { return {}; }
    bool read(const std::function<void(const ClockPunch &)> &sink) override
    {
        // The count starts afresh on each read(), so one fixture can be loaded more than once, as
        // NeedsTheAttendanceRight does.
        int line = 0;
        for (const QString &text : m_lines) {
            const QStringList fields = text.split(QLatin1Char(','));
            ClockPunch punch;
            punch.line = ++line;
            // QStringList::value() gives an empty string for an index past the end, so a row with
            // too few fields yields empty texts instead of failing.
            punch.employee = fields.value(0);
            punch.dateText = fields.value(1);
            punch.timeText = fields.value(2);
            punch.code = fields.value(3);
            // The texts are parsed by the text reader's own functions, so a fixture row gets the
            // same moment as that line of a file would.
            const QDate date = TextPunchReader::clockDate(punch.dateText);
            const QTime time = TextPunchReader::clockTime(punch.timeText);
            // With either part unreadable `when` stays an invalid QDateTime, and the punch is
            // handed over all the same: the import has to count it as Skip::Unreadable, which it
            // could not do for a row dropped here.
            if (date.isValid() && time.isValid())
                punch.when = QDateTime(date, time, Qt::UTC);
            sink(punch);
        }
        return true;
    }

private:
    Kind m_kind;
    QStringList m_lines;
};

// Writes `content` as the file `name` of `dir`; returns its path.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile out(path);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, so they compile only in
    // functions returning void.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    // `out` is closed and flushed by its destructor on return, so the caller can open the path at
    // once.
    return path;
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(u(text));
    return result;
}

} // namespace

// ---------------------------------------------------------------- reading a clock's texts

TEST(ClockTexts, DatesAreMonthFirstAndTimesReadAsClockTimes)
{
    // Month and day may have one or two digits, the year needs four. A time after the date is
    // ignored, and so is a fifth digit of the year (20111 reads as 2011), but an extra digit
    // before the month refuses the date. 13/05/2011 is not turned round into 13 May: 13 is no
    // month, so the result is invalid. Digits other than 0-9 are refused too.
    const struct { const char *text; QDate date; } dates[] = {
        {"03/05/2011", QDate(2011, 3, 5)},    {"3/5/2011", QDate(2011, 3, 5)},
        {"12/31/2011 0:00:00", QDate(2011, 12, 31)}, {"1/2/2012", QDate(2012, 1, 2)},
        {"2011-03-05", QDate(2011, 3, 5)},    {"13/05/2011", QDate()},
        {"02/30/2011", QDate()},              {"", QDate()},
        {"3/5/20111", QDate(2011, 3, 5)},     {"123/5/2011", QDate()},
        {"3/5/11", QDate()},                  {"٠٣/٠٥/٢٠١١", QDate()},
    };
    for (const auto &c : dates) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextPunchReader::clockDate(u(c.text)), c.date);
    }
    // Minutes need two digits, so 7:4 is invalid, while a lone seconds digit is dropped and 9:05:3
    // reads as 9:05. Seconds of 60 refuse the whole time. With AM/PM the hour is of 12: 12:10 AM
    // is 0:10, 12:10 pm is 12:10, and 13:00 PM is invalid. Unlike a date, a time may have an extra
    // digit before it: 123:45 reads as 23:45.
    const struct { const char *text; QTime time; } times[] = {
        {"9:05", QTime(9, 5)},       {"09:05:30", QTime(9, 5, 30)}, {"1:15 PM", QTime(13, 15)},
        {"12:10 AM", QTime(0, 10)},  {"12:10 pm", QTime(12, 10)},  {"25:00", QTime()},
        {"13:00 PM", QTime()},       {"abc", QTime()},
        {"9:05:3", QTime(9, 5)},     {"7:40:60", QTime()},          {"7:4", QTime()},
        {"123:45", QTime(23, 45)},   {"16:25:10", QTime(16, 25, 10)},
    };
    for (const auto &c : times) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextPunchReader::clockTime(u(c.text)), c.time);
    }
    // A separator inside quotes belongs to the field, a doubled quote stands for one, and spaces
    // around the quoted field are dropped.
    EXPECT_EQ(TextPunchReader::fields(u("a, \"b,\"\"c\"\"\" ,d"), QLatin1Char(',')),
              lines({"a", "b,\"c\"", "d"}));
    // Empty fields must be kept: columns are found by position, so losing one would shift all that
    // follow it. A tab is ordinary text when the separator is a comma.
    EXPECT_EQ(TextPunchReader::fields(u(" 1 ,,x\ty, z "), QLatin1Char(',')),
              lines({"1", "", "x\ty", "z"}));
}

TEST(ClockTexts, TextExportColumnsByPosition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The quoted name holds a comma, so splitting without regard to quotes would push the date
    // from the fifth column to the sixth. The blank line between the rows must give no punch.
    const QString comma = u("F1,F2,F3,F4,F5,F6,F7,F8,F9\r\n"
                            "1,x,5,\"سالم, أحمد\",3/5/2011,7:40,x,0,x\r\n"
                            "\r\n1,x,6,Other,03/05/2011,16:25:10,x,1,x\r\n");
    // Writes the byte order mark ahead of the first encoded text.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const struct { const char *name; QByteArray content; } files[] = {
        {"comma.txt", comma.toUtf8()},
        {"utf16.txt", utf16.encode(comma)},
        {"windows-1256.txt", "F1,F2,F3,F4,F5,F6,F7,F8,F9\n"
                             "1,x,5,\xe3\xcd\xe3\xcf,3/5/2011,7:40,x,0\n"
                             "1,x,6,Other,03/05/2011,16:25:10,x,1,x\n"},
        {"tab.txt", "a\tb\tc\td\te\tf\tg\th\ti\n1\tx\t5\tName\t3/5/2011\t7:40\tx\t0\tx\n"
                    "1\tx\t6\tOther\t03/05/2011\t16:25:10\tx\t1\n"},
    };
    // Each file holds the same two punches, so one set of checks serves all four. They differ in
    // encoding, separator and line ends, and two of them have a row that stops at the eighth
    // column, the last one needed. The name bytes in windows-1256.txt are not valid UTF-8, which
    // must not cost the row its other fields.
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = writeFile(dir, file.name, file.content);
        std::vector<ClockPunch> punches;
        TextPunchReader reader(path);
        ASSERT_TRUE(reader.read([&](const ClockPunch &punch) { punches.push_back(punch); }))
            << reader.error().toStdString();
        // Two punches from three or four lines: the header row gives none.
        ASSERT_EQ(punches.size(), 2u);
        EXPECT_EQ(punches[0].employee, u("5"));
        EXPECT_EQ(punches[0].code, u("0"));
        EXPECT_EQ(punches[0].when, QDateTime(QDate(2011, 3, 5), QTime(7, 40), Qt::UTC));
        EXPECT_EQ(punches[1].employee, u("6"));
        EXPECT_EQ(punches[1].code, u("1"));
        EXPECT_EQ(punches[1].when, QDateTime(QDate(2011, 3, 5), QTime(16, 25, 10), Qt::UTC));
    }
}

TEST(ClockTexts, UnreadableSourcesSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAccess = dir.filePath(u("punches.mdb"));
    QFile out(notAccess);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("F1,F2,F3\n1,2,3\n");
    // Closed here so that the text is on the disk before a reader opens the path; `out` itself
    // lives to the end of the test.
    out.close();
    const QString empty = dir.filePath(u("empty.txt"));
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement, leaving it with no bytes.
    QFile(empty).open(QIODevice::WriteOnly);

    // Takes an rvalue so that a reader can be built in the call itself. The error is asked for
    // after read(), which is what sets it.
    auto failure = [](PunchSource &&source) {
        const bool read = source.read([](const ClockPunch &) {});
        EXPECT_FALSE(read);
        return source.error();
    };
    const QString missing = dir.filePath(u("none.mdb"));
    EXPECT_EQ(failure(Personnel::MdbPunchReader(missing)), u("الملف غير موجود.\n") + missing);
    EXPECT_EQ(failure(Personnel::MdbPunchReader(notAccess)),
              u("الملف ليس قاعدة بيانات Access مقروءة: ") + notAccess);
    EXPECT_EQ(failure(TextPunchReader(dir.filePath(u("none.txt")))),
              u("الملف غير موجود.\n") + dir.filePath(u("none.txt")));
    // Only the start of the message is compared here, unlike the whole texts above.
    EXPECT_TRUE(failure(TextPunchReader(empty)).startsWith(u("الملف فارغ")));

    // Text files that are no export of a clock: not one line with an employee, a date, a time
    // and a function in their columns.
    const struct { const char *name; const char *content; } others[] = {
        {"notes.txt", "قائمة المشتريات\nخبز وحليب\n"},
        {"header-only.txt", "No,Id,Emp,Name,Date,Time,Dev,Fn,X\n"},
        {"accounts.txt", "Code,Name,Balance\n101,Cash,500\n102,Bank,1200\n"},
        {"day-first.txt", "No,Id,Emp,Name,Date,Time,Dev,Fn\n1,1,5,Salem,25/04/2024,7:58,1,0\n"},
        {"no-code.txt", "No,Id,Emp,Name,Date,Time\n1,1,5,Salem,4/25/2024,7:58\n"},
    };
    // The last two files come closest to an export. In day-first.txt only the date fails, as
    // 25/04/2024 read month first has month 25; in no-code.txt the date and time are good but the
    // row ends at the sixth column, so there is no function code.
    for (const auto &other : others) {
        SCOPED_TRACE(other.name);
        const QString path = writeFile(dir, other.name, other.content);
        // Counts what reaches the sink: a refused file must not have handed over some punches
        // before failing, as a caller would have stored them already.
        int handed = 0;
        TextPunchReader reader(path);
        EXPECT_FALSE(reader.read([&handed](const ClockPunch &) { ++handed; }));
        EXPECT_EQ(handed, 0);
        EXPECT_EQ(reader.error(),
                  u("الملف ليس ملف حركات من ساعة الدوام: لا يحوي أي سطر فيه رقم الموظف في "
                    "العمود الثالث وتاريخ الحركة في الخامس ووقتها في السادس ورمزها في الثامن: ")
                      + path);
    }
}

// A FIFO or a link to a device chosen as the clock's export is refused at once, saying it is
// no regular file; the import would otherwise wait for good or read without end.
TEST(ClockTexts, SpecialFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(u("p.txt"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString fifoMdb = dir.filePath(u("p.mdb"));
    // The same pipe under a name ending in .mdb, which also shows that the check follows links and
    // does not go by the link itself.
    ASSERT_TRUE(QFile::link(fifo, fifoMdb));
    const QString zero = dir.filePath(u("z.txt"));
    ASSERT_TRUE(QFile::link(u("/dev/zero"), zero));
    for (const QString &path : {fifo, zero, fifoMdb}) {
        SCOPED_TRACE(path.toStdString());
        // Declared outside the lambda so that the message can be checked after the timed call.
        QString error;
        // The suffix picks the reader under test, so both go through the same checks.
        const bool mdb = path.endsWith(u(".mdb"));
        EXPECT_TRUE(TestSupport::returnsAtOnce(
            [&] {
                int handed = 0;
                const auto count = [&handed](const ClockPunch &) { ++handed; };
                if (mdb) {
                    Personnel::MdbPunchReader reader(path);
                    EXPECT_FALSE(reader.read(count));
                    error = reader.error();
                } else {
                    TextPunchReader reader(path);
                    EXPECT_FALSE(reader.read(count));
                    error = reader.error();
                }
                EXPECT_EQ(handed, 0);
            },
            fifo));
        // The two readers name the expected file differently. The words between this start and the
        // path at the end are left unchecked.
        EXPECT_TRUE(error.startsWith(mdb ? u("الملف المختار ليس قاعدة بيانات من ساعة الدوام "
                                             "عادياً بل ")
                                         : u("الملف المختار ليس ملف حركات من ساعة الدوام عادياً "
                                             "بل ")))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(u("\n") + path)) << error.toStdString();
    }
}

// An export far larger than a clock writes, or with a line far longer than a punch's, is refused
// before it is read: in milliseconds, without taking memory, nothing handed over. The files are
// sparse: nothing of them is on the disk.
TEST(ClockTexts, AnExportTooLargeOrWithALineTooLongIsRefusedUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Ends inside the second line, after the date. The zero bytes added by resize() hold no line
    // end, so that line runs on to the end of the file.
    const QByteArray start = "No,Id,Emp,Name,Date,Time,Dev,Fn\n1,1,5,Salem,4/25/2024,";
    const QString huge = writeFile(dir, "huge.txt", start);
    // resize() past the end adds zeros. The LL is needed: 3 * 1024 * 1024 * 1024 is 3221225472,
    // more than a 32-bit int holds. In megabytes it is the 3072 of the message below.
    ASSERT_TRUE(QFile(huge).resize(3LL * 1024 * 1024 * 1024));   // 3 GB
    const QString longLine = writeFile(dir, "line.txt", start);
    ASSERT_TRUE(QFile(longLine).resize(100LL * 1024 * 1024 - 1));   // one line of 100 MB

    const struct { const QString &path; QString error; } cases[] = {
        {huge, u("الملف أكبر من أن يكون ملف حركات من ساعة الدوام: 3072 ميغابايت، وأكبر ملف "
                 "حركات من ساعة الدوام يقرؤه البرنامج 100 ميغابايت. صدّر الحركات من برنامج "
                 "الساعة على فترات أقصر واستورد كل ملف على حدة.\n") + huge},
        {longLine, u("السطر 2 من الملف أطول من 4096 حرف، وليس هذا في ملف حركات من ساعة الدوام: ")
                       + longLine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The peak is reset before the base is read, so that the difference below shows only what
        // the reader adds and not an earlier test's peak.
        TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::peakMemoryKiB();
        QElapsedTimer clock;
        clock.start();
        int handed = 0;
        TextPunchReader reader(c.path);
        EXPECT_FALSE(reader.read([&handed](const ClockPunch &) { ++handed; }));
        EXPECT_LT(clock.elapsed(), 1000);
        // 8 MB in KiB, far below either file: reading the long line whole, to measure it, would
        // already exceed this.
        EXPECT_LT(TestSupport::peakMemoryKiB() - before, 8 * 1024);
        EXPECT_EQ(handed, 0);
        EXPECT_EQ(reader.error(), c.error);
    }
}

// A large export is read a line at a time: every punch comes through, in order, with the
// progress rising to the end, while the memory the reader takes stays that of one line, in
// whichever encoding the file is written.
TEST(ClockTexts, ALargeExportIsReadLineByLineInBoundedMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Enough rows to bring the files well over the 8 MB the reader may take, which is checked
    // before each read.
    constexpr int Punches = 250000;
    const auto write = [&](const char *name, QStringConverter::Encoding encoding) {
        const QString path = dir.filePath(u(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // One encoder serves the whole file, so the byte order mark is written once and not again
        // with each block.
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        QString text = u("No,Id,Emp,Name,Date,Time,Dev,Fn,X\r\n");
        for (int line = 1; line <= Punches; ++line) {
            text += QStringLiteral("%1,1,%2,موظف,%3/%4/2024,%5:%6,1,%7,1\r\n")
                        .arg(line).arg(line % 500 + 1).arg(line % 12 + 1).arg(line % 28 + 1)
                        .arg(7 + line % 10).arg(line % 60, 2, 10, QLatin1Char('0'))
                        .arg(line % 2);
            // Written out in blocks of a little over 65536 characters, so the test does not hold
            // the whole text either.
            if (text.size() > 1 << 16) {
                file.write(encoder.encode(text));
                text.clear();
            }
        }
        // The rest below one block; without it the last rows would be missing and the count would
        // fall short of Punches.
        file.write(encoder.encode(text));
        return path;
    };
    const struct { const char *name; QStringConverter::Encoding encoding; } files[] = {
        {"utf8.txt", QStringConverter::Utf8},
        {"utf16.txt", QStringConverter::Utf16LE},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = write(f.name, f.encoding);
        // Guards the memory check: were the file smaller than the bound, a reader holding all of
        // it would pass too.
        ASSERT_GT(QFile(path).size(), 10 * 1024 * 1024);
        TextPunchReader reader(path);
        std::vector<int> progress;
        reader.progress = [&progress](int percent) { progress.push_back(percent); };
        int handed = 0;
        int lastLine = 0;
        bool inOrder = true;
        // Reset only now, after the file is written, so that the writing does not count in the
        // peak.
        TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::peakMemoryKiB();
        // The sink keeps counters only. Storing 250000 punches would take more than the bound and
        // hide what the reader itself uses.
        ASSERT_TRUE(reader.read([&](const ClockPunch &punch) {
            ++handed;
            // Line numbers must rise strictly, so a punch handed over twice fails as surely as one
            // out of order.
            inOrder = inOrder && punch.line > lastLine && punch.when.isValid();
            lastLine = punch.line;
        })) << reader.error().toStdString();
        EXPECT_LT(TestSupport::peakMemoryKiB() - before, 8 * 1024);
        EXPECT_EQ(handed, Punches);
        EXPECT_TRUE(inOrder);
        // More than ten reports, so that a single jump to 100 does not pass as progress. is_sorted
        // allows the same percentage twice.
        ASSERT_GT(progress.size(), 10u);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 100);
    }
}

// A real Access export of a time clock, when one is at hand: DAFATIR_CLOCK_MDB=/path/file.mdb.
TEST(ClockTexts, RealAccessExport)
{
    // The test depends on a file of the machine it runs on, so without the variable it is skipped
    // and does not fail.
    const QString path = qEnvironmentVariable("DAFATIR_CLOCK_MDB");
    if (path.isEmpty())
        GTEST_SKIP() << "DAFATIR_CLOCK_MDB names no Access export of a time clock";
    Personnel::MdbPunchReader reader(path);
    int punches = 0;
    int readable = 0;
    ASSERT_TRUE(reader.read([&](const ClockPunch &punch) {
        ++punches;
        readable += punch.when.isValid() ? 1 : 0;
    })) << reader.error().toStdString();
    EXPECT_GT(punches, 0);
    // Every punch must have a readable moment: a format the parser does not know would otherwise
    // still pass as rows read.
    EXPECT_EQ(readable, punches);
}

// ---------------------------------------------------------------- the import

class ClockImportTest : public PersonnelTest
{
protected:
    void SetUp() override
    {
        // The statements below add to what the base fixture sets up, so it goes first.
        PersonnelTest::SetUp();
        // The income-tax currency, the payroll's second currency, is the dollar.
        db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
        db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short) "
                       "VALUES (2, 'دولار', '$')"));
        // Employee 5 is the default of days(), so tests that need one employee add none
        // themselves.
        addClockEmployee(5);
    }

    // A daily-paid employee working 08:00-16:00, wage 80 in `currency`.
    void addClockEmployee(qint64 number, int currency = 1, bool fixedStart = false,
                          bool fixedEnd = false, bool keepOutHours = false)
    {
        // The hire date lies before every punch in these tests, so no punch is skipped as before
        // hire unless a test moves it. The three flags decide how punches become hours: fixedStart
        // and fixedEnd put the schedule's time in place of an early punch-in or late punch-out,
        // and keepOutHours leaves the time of an exit permission in the worked hours.
        db().execute(s("INSERT INTO WORKER (W_NUM, W_NAME, W_FLAG, W_BGWRK, W_RATBTP, w_curcode, "
                       "w_salary, W_RATBDY, W_HRDAY, W_HRDAY2, w_bg_hr, w_up_hr, W_OvTimeCalc, "
                       "W_BegTabt, W_EndTabt, DoDiscOutHrs) VALUES (:n, 'موظف', 1, '2010-01-01', "
                       "2, :c, 0, 80, '08:00:00', 8, '08:00:00', '16:00:00', 1.5, :b, :e, :k)"),
                     {{s("n"), number}, {s("c"), currency}, {s("b"), fixedStart},
                      {s("e"), fixedEnd}, {s("k"), keepOutHours}});
    }

    ClockImport::Summary importRows(PunchSource::Kind kind, const QStringList &rows,
                                    std::optional<ClockImport::Period> period = std::nullopt)
    {
        // A new ClockImport for each call; the days written before stay in the database, so calls
        // build on each other unless WDAWAM is emptied.
        ClockImport clock(*workers);
        FixturePunches source(kind, rows);
        // load() returns an error or nothing, so no value means success.
        EXPECT_FALSE(clock.load(source).has_value());
        return clock.import(kind, period);
    }

    ClockImport::Summary importAccess(std::initializer_list<const char *> rows)
    {
        return importRows(PunchSource::Kind::Access, lines(rows));
    }

    // The employee's days as "yyyy-MM-dd start-end worked rest", in date order; an open day
    // shows "open" for its end and worked time.
    QStringList days(qint64 number = 5)
    {
        QStringList shown;
        Platform::Statement rows(db(), s("SELECT WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, WD_RESTHR "
                                         "FROM WDAWAM WHERE WD_NUM = :n ORDER BY WD_DATE"));
        rows.bind({{s("n"), number}});
        // A null column is an open one; other times are cut from HH:MM:SS to HH:MM.
        auto hhmm = [](const QVariant &value) {
            return value.isNull() ? s("open") : value.toString().left(5);
        };
        while (rows.next())
            shown.append(rows.value(0).toString().left(10) + QLatin1Char(' ') + hhmm(rows.value(1))
                         + QLatin1Char('-') + hhmm(rows.value(2)) + QLatin1Char(' ')
                         + hhmm(rows.value(3)) + QLatin1Char(' ') + hhmm(rows.value(4)));
        return shown;
    }

    static QMap<Skip, int> skips(std::initializer_list<std::pair<Skip, int>> counts)
    {
        // Holds only the kinds given. QMap compares all its entries, so a test using it also
        // proves that no other kind was counted, and a kind with a count of 0 would make the maps
        // differ.
        QMap<Skip, int> result;
        for (const auto &[skip, count] : counts)
            result.insert(skip, count);
        return result;
    }
};

// Access punches ("I"/"O") of one employee in sequences, and the days they leave.
TEST_F(ClockImportTest, PunchSequencesIntoDays)
{
    const struct {
        const char *name;
        QStringList rows;
        QStringList days;
        QMap<Skip, int> skips;
    } cases[] = {
        {"two punch-ins: the first starts the day",
         lines({"5,3/5/2011,8:00,I", "5,3/5/2011,9:00,I", "5,3/5/2011,16:00,O"}),
         lines({"2011-03-05 08:00-16:00 08:00 00:00"}), skips({{Skip::Repeated, 1}})},
        {"22:00 to 02:10 the next day",
         lines({"5,3/5/2011,22:00,I", "5,3/6/2011,2:10,O"}),
         lines({"2011-03-05 22:00-02:10 04:10 00:00"}), {}},
        {"a punch-out in the punch-in's minute is repeated",
         lines({"5,3/5/2011,8:00:10,I", "5,3/5/2011,8:00:50,O"}),
         lines({"2011-03-05 08:00-open open 00:00"}), skips({{Skip::Repeated, 1}})},
        {"the same minute, then the real punch-out",
         lines({"5,3/5/2011,8:00,I", "5,3/5/2011,8:00,O", "5,3/5/2011,16:59,O"}),
         lines({"2011-03-05 08:00-16:59 09:00 00:00"}), skips({{Skip::Repeated, 1}})},
        {"a forgotten punch-in after a day shift",
         lines({"5,3/5/2011,8:00,I", "5,3/5/2011,16:00,O", "5,3/6/2011,7:00,O"}),
         lines({"2011-03-05 08:00-16:00 08:00 00:00"}), skips({{Skip::ForgottenPunchIn, 1}})},
        {"each later punch-out moves the end, whatever the rows' order",
         lines({"5,3/5/2011,8:00,I", "5,3/5/2011,12:00,O", "5,3/5/2011,17:00,O",
                "5,3/5/2011,16:00,O"}),
         lines({"2011-03-05 08:00-17:00 09:00 00:00"}), {}},
        {"a punch-out more than 24 hours after the start",
         lines({"5,3/5/2011,8:00,I", "5,3/6/2011,9:00,O"}),
         lines({"2011-03-05 08:00-open open 00:00"}), skips({{Skip::NoDay, 1}})},
        {"a punch-out before the day's punch-in ends the night before",
         lines({"5,3/5/2011,22:00,I", "5,3/6/2011,6:00,O", "5,3/6/2011,22:00,I",
                "5,3/7/2011,6:05,O"}),
         lines({"2011-03-05 22:00-06:00 08:00 00:00", "2011-03-06 22:00-06:05 08:05 00:00"}), {}},
        {"punches of another kind and a punch-out alone",
         lines({"5,3/5/2011,7:00,X", "5,3/5/2011,9:00,O"}), {},
         skips({{Skip::UnknownCode, 1}, {Skip::NoDay, 1}})},
    };
    // Two cases mark the limits of a late punch-out. 7:00 the next day is 23 hours after the 8:00
    // start, within a day, yet the shift already ended at 16:00, so it counts as a forgotten
    // punch-in and the end stays. 9:00 the next day is 25 hours after the start, so the open day
    // is not its day and stays open. Also, 08:00-16:59 is expected as 09:00 worked, not 8:59.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Days of the previous case would otherwise take this case's punches, as all of them use
        // employee 5 and the same dates.
        db().execute(s("DELETE FROM WDAWAM"));
        const auto summary = importRows(PunchSource::Kind::Access, c.rows);
        EXPECT_EQ(days(), c.days);
        EXPECT_EQ(summary.skips, c.skips);
        // Skipped punches count as punches too, so the total is that of the rows.
        EXPECT_EQ(summary.punches, int(c.rows.size()));
    }
}

// Text rows out of order across a year end, dates and times without leading zeros: the walk
// goes by the moments, not by the texts ("1/2/2012" < "12/31/2011", "10:00" < "9:05").
TEST_F(ClockImportTest, TextRowsWalkedInTimeOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path with quotes in it loads like any other.
    const QString path = dir.filePath(u("it's \"clock\".txt"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("No,Id,Emp,Name,Date,Time,Dev,Fn,X\n"
              "1,1,5,A,1/2/2012,16:30,1,1,0\n"
              "2,1,5,A,12/31/2011,10:00,1,1,0\n"
              "3,1,5,A,1/2/2012,8:00,1,0,0\n"
              "4,1,5,A,12/31/2011,9:05,1,0,0\n");
    // Flushes the rows before the reader opens the same path.
    out.close();

    ClockImport clock(*workers);
    TextPunchReader reader(path);
    ASSERT_FALSE(clock.load(reader).has_value());
    // The header row is not loaded.
    EXPECT_EQ(clock.loadedRows(), 4);
    const auto summary = clock.import(PunchSource::Kind::Text);
    EXPECT_EQ(days(), lines({"2011-12-31 09:05-10:00 00:55 00:00",
                             "2012-01-02 08:00-16:30 08:30 00:00"}));
    EXPECT_EQ(summary.daysWritten, 2);
    EXPECT_EQ(summary.skipped(), 0);
    // The latest day written, although its rows are not the last in the file.
    EXPECT_EQ(workers->LastAttendanceDate, QDate(2012, 1, 2));
}

TEST_F(ClockImportTest, FixedStartAndEndOfTheSchedule)
{
    // SetUp() has already added employee 5 with both settings off; he is removed so that the same
    // number can be added with them on.
    db().execute(s("DELETE FROM WORKER"));
    addClockEmployee(5, 1, true, true);
    // 7:40 is moved to 8:00 and 16:25 back to 16:00, so the day has exactly its 8 hours and no
    // overtime.
    importAccess({"5,3/5/2011,7:40,I", "5,3/5/2011,16:25,O"});
    EXPECT_EQ(days(), lines({"2011-03-05 08:00-16:00 08:00 00:00"}));
    EXPECT_EQ(db().scalar(s("SELECT WD_OVTMHR FROM WDAWAM")).toString().left(5), u("00:00"));

    // Without the two settings the punches count as they are.
    db().execute(s("DELETE FROM WDAWAM"));
    // Now the punches stand: 7:40 to 16:25 is 8:45.
    db().execute(s("UPDATE WORKER SET W_BegTabt = 0, W_EndTabt = 0"));
    importAccess({"5,3/5/2011,7:40,I", "5,3/5/2011,16:25,O"});
    EXPECT_EQ(days(), lines({"2011-03-05 07:40-16:25 08:45 00:00"}));
}

// Text codes (reference data): 0 in, 1 out, 2 permission out, 3 back, 4 assignment out, 5 back.
TEST_F(ClockImportTest, ExitPermissionBecomesTheBreak)
{
    // Employee 6 has the same permission as employee 5 but keeps his out hours, so only the
    // setting can make their days differ.
    addClockEmployee(6, 1, false, false, true);
    const QStringList rows = lines({
        "5,3/5/2011,8:00,0", "5,3/5/2011,10:00,2", "5,3/5/2011,11:30,3", "5,3/5/2011,16:00,1",
        "6,3/5/2011,8:00,0", "6,3/5/2011,10:00,2", "6,3/5/2011,11:30,3", "6,3/5/2011,16:00,1",
        "5,3/6/2011,8:00,0", "5,3/6/2011,9:00,4", "5,3/6/2011,12:15,5", "5,3/6/2011,16:00,1"});
    const auto summary = importRows(PunchSource::Kind::Text, rows);
    // The permission from 10:00 to 11:30 is 1:30 of rest, and 8:00 less 1:30 leaves 6:30. The next
    // day's assignment, 9:00 to 12:15, is out of the building as well but is work, so its 3:15 are
    // not taken off.
    EXPECT_EQ(days(5), lines({"2011-03-05 08:00-16:00 06:30 01:30",
                              "2011-03-06 08:00-16:00 08:00 00:00"}));
    EXPECT_EQ(days(6), lines({"2011-03-05 08:00-16:00 08:00 00:00"}));   // out hours kept
    // One for each employee: the permission is recorded even where it does not shorten the day.
    EXPECT_EQ(summary.permissions, 2);
    EXPECT_EQ(summary.assignments, 1);
    EXPECT_EQ(summary.skipped(), 0);
    EXPECT_EQ(db().scalar(s("SELECT bgntime || ' ' || endtime || ' ' || total_time FROM "
                            "permission WHERE num = 5")).toString(),
              u("10:00:00 11:30:00 01:30:00"));
    EXPECT_EQ(db().scalar(s("SELECT total_time FROM assigments WHERE num = 5")).toString(),
              u("03:15:00"));
    // The scratch table is a temporary one named by the user's code. After the import 6 of its 12
    // rows have Flag 1.
    EXPECT_EQ(count(s("SELECT count(*) FROM temp.\"") + ClockImport::tableName(dm1f->CurUserCode)
                    + s("\" WHERE Flag = 1")),
              6);
}

TEST_F(ClockImportTest, SkippedPunchesAreCountedByKind)
{
    addLeaveType(1, "سنوية");
    addClockEmployee(7);
    // Hired a day after the 3/5/2011 punch of employee 7 below, so that punch comes before his
    // hire.
    db().execute(s("UPDATE WORKER SET W_BGWRK = '2011-03-06' WHERE W_NUM = 7"));
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                   "VALUES (5, 1, '2011-03-07', '2011-03-07', 1)"));
    // A salary row for April 2011 closes that month for employee 5, so his punch of 4/1/2011 is
    // refused though it lies in the period.
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON) VALUES (5, 2011, 4)"));
    // Each row but two is there for one reason to skip it. 999, abc and 0 are no employees, 9 is
    // no code, 31/31/2011 and 8:61 cannot be read, and 2/28/2011 is a day before the period. Only
    // the pair of 3/6/2011 makes a day.
    const auto summary = importRows(
        PunchSource::Kind::Text,
        lines({"999,3/5/2011,8:00,0", "abc,3/5/2011,8:00,0", "0,3/5/2011,8:00,0",
               "5,3/5/2011,8:00,9", "5,31/31/2011,8:00,0", "5,3/5/2011,8:61,0",
               "5,2/28/2011,8:00,0", "5,3/6/2011,8:00,0", "5,3/6/2011,16:00,1",
               "7,3/5/2011,8:00,0", "5,3/7/2011,8:00,0", "5,4/1/2011,8:00,0"}),
        ClockImport::Period{QDate(2011, 3, 1), QDate(2011, 4, 30)});
    // The counts add up: 10 skipped and the 2 of the written day are the 12 punches, so none is
    // lost without being reported.
    EXPECT_EQ(summary.punches, 12);
    EXPECT_EQ(summary.daysWritten, 1);
    EXPECT_EQ(summary.skips, skips({{Skip::UnknownEmployee, 3}, {Skip::UnknownCode, 1},
                                    {Skip::Unreadable, 2}, {Skip::OutsidePeriod, 1},
                                    {Skip::BeforeHire, 1}, {Skip::LeaveDay, 1},
                                    {Skip::SalaryMonth, 1}}));
    EXPECT_EQ(days(), lines({"2011-03-06 08:00-16:00 08:00 00:00"}));
    EXPECT_TRUE(days(7).isEmpty());
    // Every kind with its count in the summary's words.
    const QString text = summary.text();
    EXPECT_TRUE(text.contains(ClockImport::skipCaption(Skip::UnknownEmployee) + u(" : 3")));
    EXPECT_TRUE(text.contains(u("عدد الحركات المقروءة : 12")));
}

// A dollar employee: the day's wage in dollars, local amounts at the day's price, and the
// totals of each currency the sum of their parts.
TEST_F(ClockImportTest, DollarEmployeeTotalsEqualTheirParts)
{
    addClockEmployee(8, 2);
    db().execute(s("UPDATE WORKER SET W_RATBDY = 20 WHERE W_NUM = 8"));
    // At 3.75 the wage of 20 dollars is 75 in local currency, the two rates checked below.
    db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                   "VALUES (2, '2011-03-05', '12:00:00', 3.75)"));
    importAccess({"8,3/5/2011,8:00,I", "8,3/5/2011,17:20,O"});
    Platform::Statement day(db(), s("SELECT WD_RATBDY2, WD_RATBDY, WD_BASAM, WD_OTAM, WD_ABSAM, "
                                    "WD_Badlat, WD_TOTAM, WD_BASAM2, WD_OTAM2, WD_ABSAM2, "
                                    "WD_Badlat2, WD_TOTAM2 FROM WDAWAM WHERE WD_NUM = 8"));
    ASSERT_TRUE(day.next());
    EXPECT_DOUBLE_EQ(day.value(0).toDouble(), 20);
    EXPECT_DOUBLE_EQ(day.value(1).toDouble(), 75);
    // The day ends at 17:20 against a schedule to 16:00. Without overtime the sums below would
    // hold with that part at zero and prove less.
    EXPECT_GT(day.value(3).toDouble(), 0);   // 1:20 of overtime
    // Columns 2-6 are the local amounts and 7-11 the same five in dollars: basic, overtime,
    // absence, allowances and total. Absence is subtracted, the others are added, and the sum is
    // rounded to two places before it is compared with the total.
    for (const int first : {2, 7}) {
        const double parts = day.value(first).toDouble() + day.value(first + 1).toDouble()
            - day.value(first + 2).toDouble() + day.value(first + 3).toDouble();
        EXPECT_DOUBLE_EQ(day.value(first + 4).toDouble(), Platform::roundTo(parts, 2));
    }
}

// A shift begun in one export and ended in the next; loading again replaces the scratch rows,
// and importing the same punches twice changes nothing.
TEST_F(ClockImportTest, LoadsReplaceTheScratchRowsAndDaysEndLater)
{
    // One object for the whole test, as it is about what stays between loads.
    ClockImport clock(*workers);
    FixturePunches first(PunchSource::Kind::Access,
                         lines({"5,3/4/2011,8:00,I", "5,3/4/2011,16:00,O", "5,3/5/2011,22:00,I"}));
    ASSERT_FALSE(clock.load(first).has_value());
    EXPECT_EQ(clock.loadedRows(), 3);
    auto summary = clock.import(PunchSource::Kind::Access);
    // The open day counts as written too: two days, one of them still without an end.
    EXPECT_EQ(summary.daysWritten, 2);
    EXPECT_EQ(summary.daysOpen, 1);

    // Only the punch-out is in this export. Its start has to come from the day the first import
    // stored, as the scratch table no longer holds the punch-in.
    FixturePunches second(PunchSource::Kind::Access, lines({"5,3/6/2011,2:10,O"}));
    ASSERT_FALSE(clock.load(second).has_value());
    EXPECT_EQ(clock.loadedRows(), 1);
    summary = clock.import(PunchSource::Kind::Access);
    EXPECT_EQ(summary.daysWritten, 1);
    EXPECT_EQ(days(), lines({"2011-03-04 08:00-16:00 08:00 00:00",
                             "2011-03-05 22:00-02:10 04:10 00:00"}));

    // The same punches again: nothing written, each one repeated.
    summary = clock.import(PunchSource::Kind::Access);
    EXPECT_EQ(summary.daysWritten, 0);
    EXPECT_EQ(summary.skips, skips({{Skip::Repeated, 1}}));

    // A source that cannot be read leaves the loaded rows as they were.
    TextPunchReader missing(u("/nonexistent/clock.txt"));
    // Here a value is the error, the opposite of the checks above.
    EXPECT_TRUE(clock.load(missing).has_value());
    EXPECT_EQ(clock.loadedRows(), 1);
}

// Loading a large export writes each punch into the scratch table as it is read: the memory
// taken is the table's own, a little above the file's size, not many times the file.
TEST_F(ClockImportTest, ALargeExportLoadsWithoutHoldingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int Punches = 150000;
    QByteArray text = "No,Id,Emp,Name,Date,Time,Dev,Fn,X\n";
    for (int line = 1; line <= Punches; ++line)
        text += QStringLiteral("%1,1,5,Salem,%2/%3/2024,%4:00,1,%5,1\n")
                    .arg(line).arg(line % 12 + 1).arg(line % 28 + 1).arg(line % 24).arg(line % 2)
                    .toLatin1();
    const QString path = writeFile(dir, "clock.txt", text);
    // Taken before the text is cleared, when its size would be 0.
    const qint64 fileKiB = text.size() / 1024;
    text.clear();
    // The test's own copy is given up before the base is measured, so that it has no part in the
    // figures.
    text.squeeze();

    ClockImport clock(*workers);
    TextPunchReader reader(path);
    TestSupport::resetPeakMemory();
    const qint64 before = TestSupport::peakMemoryKiB();
    ASSERT_FALSE(clock.load(reader).has_value());
    // The bound grows with the file, unlike the reader's fixed 8 MB above, because the scratch
    // table itself holds every row.
    EXPECT_LT(TestSupport::peakMemoryKiB() - before, 3 * fileKiB);
    EXPECT_EQ(clock.loadedRows(), Punches);
}

TEST_F(ClockImportTest, NeedsTheAttendanceRight)
{
    ClockImport clock(*workers);
    FixturePunches punches(PunchSource::Kind::Access, lines({"5,3/5/2011,8:00,I"}));
    ASSERT_FALSE(clock.load(punches).has_value());
    // A user with the Holidays right alone. Loading still works for him; it is import(), the step
    // that writes days, that refuses.
    logInAsClerk(QStringList{s("Holidays")});
    ClockImport clerk(*workers);
    ASSERT_FALSE(clerk.load(punches).has_value());
    EXPECT_THROW(clerk.import(PunchSource::Kind::Access), Platform::RuleError);
    // The refusal comes before anything is written: the loaded punch-in would otherwise have left
    // an open day.
    EXPECT_TRUE(days().isEmpty());
}
