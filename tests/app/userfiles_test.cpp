// Every file a person names to the program (a picture, a saved report, a report layout, a
// clock's export, a backup to restore, a file to copy, a company file) is read through one
// bounded reader: a FIFO, a link to an endless device or a file far larger than any of its kind
// is refused at once, without taking memory, and says what is wrong with it.
#include "admin/autobackup.h"
#include "admin/datacopy.h"
#include "core/recordpictures.h"
#include "personnel/mdbpunchreader.h"
#include "personnel/textpunchreader.h"
#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/errors.h"
#include "platform/jpegimage.h"
#include "platform/paths.h"
#include "platform/picturefile.h"
#include "platform/regularfile.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexpression.h"
#include "platform/report/templateparser.h"
#include "tests/support/peakmemory.h"
#include "tests/support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using Platform::FileKind;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// What a reader made of a file: whether it refused it, and the message it shows (empty for a
// reader that shows none).
struct Outcome
{
    bool refused = false;
    QString message;
};

// One way the program reads a file a person names, with the kind it reads it as and the first
// bytes of a real file of that kind (so that a huge one is refused for its size alone).
struct Reader
{
    const char *what;
    FileKind kind;
    const char *extension;
    QByteArray start;
    std::function<Outcome(const QString &path)> read;
};

// A special file a person may name, and the words its refusal must hold.
struct Special
{
    const char *what;
    const char *reason;
};

const Special specials[] = {
    {"a FIFO", "قناة (FIFO)"},
    {"a link to /dev/zero", "جهاز من أجهزة النظام"},
    {"a link to /dev/urandom", "جهاز من أجهزة النظام"},
    {"a sparse file larger than any of its kind", "الملف أكبر من أن يكون"},
};

Outcome pictureOutcome(const Platform::PictureFile::Picture &read)
{
    return Outcome{read.image.isNull(), read.refusal};
}

Outcome punchesOutcome(Personnel::PunchSource &&source)
{
    int handed = 0;
    const bool read = source.read([&handed](const Personnel::ClockPunch &) { ++handed; });
    return Outcome{!read && handed == 0, source.error()};
}

QByteArray savedReportStart(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(s("sample.drp"));
    Platform::PreparedReport report;
    EXPECT_TRUE(report.save(path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class UserFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousRoot = Platform::Paths::dataRoot();
        Platform::Paths::setDataRoot(folder.filePath(s("DafatirDB")));
        ASSERT_TRUE(QDir().mkpath(folder.filePath(s("data"))));
        ASSERT_TRUE(QDir().mkpath(folder.filePath(s("named"))));
    }

    void TearDown() override { Platform::Paths::setDataRoot(previousRoot); }

    // Makes the special file `special` (an index into specials) for `reader`.
    QString make(int special, const Reader &reader, const QString &name)
    {
        const QString path = folder.filePath(s("named/") + name + s(reader.extension));
        switch (special) {
        case 0:
            EXPECT_TRUE(TestSupport::makeFifo(path));
            break;
        case 1:
            EXPECT_TRUE(QFile::link(s("/dev/zero"), path));
            break;
        case 2:
            EXPECT_TRUE(QFile::link(s("/dev/urandom"), path));
            break;
        default: {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reader.start);
            EXPECT_TRUE(file.resize(Platform::maxFileBytes(reader.kind) + 1));   // sparse
        }
        }
        return path;
    }

    std::vector<Reader> readers()
    {
        const QString data = folder.filePath(s("data"));
        const QString copied = folder.filePath(s("copied.db"));
        const QByteArray jpeg("\xff\xd8\xff\xe0\0\x10JFIF", 11);
        const QByteArray database("SQLite format 3\0", 16);
        return {
            {"a picture (the logo's sample, an employee card, a report's picture)",
             FileKind::Picture, ".jpg", jpeg,
             [](const QString &path) {
                 return pictureOutcome(Platform::PictureFile::read(path));
             }},
            {"a JPEG picture read with libjpeg", FileKind::Picture, ".jpg", jpeg,
             [](const QString &path) {
                 return Outcome{Platform::JpegImage::load(path).isNull(), {}};
             }},
            {"an item's or employee's picture chosen", FileKind::Picture, ".jpg", jpeg,
             [](const QString &path) {
                 return Outcome{!Core::RecordPictures(s("A1")).store(
                                    Core::RecordPictures::Kind::Item, 3, path),
                                {}};
             }},
            {"an item's picture in the picture price list", FileKind::Picture, ".jpg", jpeg,
             [](const QString &path) {
                 const Core::RecordPictures pictures(s("A1"));
                 const QString folder = pictures.folder(Core::RecordPictures::Kind::Item);
                 EXPECT_TRUE(QDir().mkpath(folder));
                 QFile::remove(folder + s("/7.jpg"));
                 EXPECT_TRUE(QFile::link(path, folder + s("/7.jpg")));
                 return Outcome{
                     pictures.pictureBytes(Core::RecordPictures::Kind::Item, 7).isEmpty(), {}};
             }},
            {"a saved report opened in the preview", FileKind::SavedReport, ".drp",
             savedReportStart(folder),
             [](const QString &path) {
                 QString refusal;
                 const bool opened = Platform::PreparedReport::load(path, &refusal).has_value();
                 return Outcome{!opened, refusal};
             }},
            {"a report layout", FileKind::ReportTemplate, "", "name: Sample\n",
             [](const QString &path) {
                 try {
                     Platform::TemplateParser::parseFile(path);
                     return Outcome{};
                 } catch (const Platform::ReportError &error) {
                     return Outcome{true, error.userMessage()};
                 }
             }},
            {"a clock's text export", FileKind::ClockPunches, ".txt",
             "No,Id,Emp,Name,Date,Time,Dev,Fn\n1,1,5,Salem,4/25/2024,08:00,1,0\n",
             [](const QString &path) {
                 return punchesOutcome(Personnel::TextPunchReader(path));
             }},
            {"a clock's Access database", FileKind::ClockDatabase, ".mdb",
             QByteArray("\0\x01\0\0Standard Jet DB\0", 20),
             [](const QString &path) {
                 return punchesOutcome(Personnel::MdbPunchReader(path));
             }},
            {"a backup restored", FileKind::Database, ".mdb", database,
             [data](const QString &path) {
                 const Admin::DataCopy::Result result = Admin::DataCopy::restoreFile(path, data);
                 return Outcome{!result.ok && !QFileInfo::exists(result.target), result.detail};
             }},
            {"a file copied in the copy window", FileKind::Database, ".mdb", database,
             [copied](const QString &path) {
                 const Admin::DataCopy::Result result = Admin::DataCopy::copyFile(path, copied);
                 return Outcome{!result.ok && !QFileInfo::exists(copied), result.detail};
             }},
            {"a database checked before a backup replaces it", FileKind::Database, ".mdb",
             database,
             [](const QString &path) {
                 return Outcome{!Admin::AutoBackup::isDatabaseFile(path), {}};
             }},
            {"a company file opened", FileKind::Database, ".mdb", database,
             [](const QString &path) {
                 Platform::Connection company(s("user file"));
                 try {
                     company.openReadOnly(path);
                     return Outcome{};
                 } catch (const Platform::DatabaseError &error) {
                     return Outcome{!company.isOpen(), error.userMessage()};
                 }
             }},
            {"a company file looked at in the companies window", FileKind::Database, ".mdb",
             database,
             [](const QString &path) {
                 return Outcome{Platform::databaseFileState(path, {s("Facmast")})
                                    == Platform::DatabaseFileState::NotADatabase,
                                {}};
             }},
        };
    }

    QTemporaryDir folder;
    QString previousRoot;
};

} // namespace

TEST_F(UserFilesTest, SpecialAndHugeFilesAreRefusedAtOnceWithTheReason)
{
    int made = 0;
    for (const Reader &reader : readers()) {
        for (int special = 0; special < int(std::size(specials)); ++special) {
            SCOPED_TRACE(std::string(reader.what) + ", given " + specials[special].what);
            const QString path = make(special, reader, QString::number(++made));
            // The FIFO to open for writing should the read wait on it, so that the test ends.
            const QString fifo = special == 0 ? path : folder.filePath(s("named/none"));
            Outcome outcome;
            TestSupport::resetPeakMemory();
            const qint64 before = TestSupport::peakMemoryKiB();
            EXPECT_TRUE(TestSupport::returnsAtOnce([&] { outcome = reader.read(path); }, fifo));
            EXPECT_LT(TestSupport::peakMemoryKiB() - before, 16 * 1024);
            EXPECT_TRUE(outcome.refused);
            if (!outcome.message.isEmpty()) {
                EXPECT_TRUE(outcome.message.contains(s(specials[special].reason)))
                    << outcome.message.toStdString();
            }
        }
    }
}

// The reader itself: what it says of each special file, and that it reads a regular file and one
// reached through a link whole, read at once or streamed, never past the size seen at opening.
TEST_F(UserFilesTest, TheReaderReadsRegularFilesWholeAndSaysWhatTheOthersAre)
{
    const QString real = folder.filePath(s("named/real.txt"));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("twelve bytes");
    }
    const QString linked = folder.filePath(s("named/linked.txt"));
    ASSERT_TRUE(QFile::link(real, linked));
    for (const QString &path : {real, linked}) {
        SCOPED_TRACE(path.toStdString());
        const Platform::FileContents contents =
            Platform::readRegularFile(path, FileKind::ReportTemplate);
        EXPECT_TRUE(contents.ok());
        EXPECT_EQ(contents.bytes, QByteArray("twelve bytes"));
        EXPECT_TRUE(contents.refusal.isEmpty());
    }

    // A file that grows after it was opened is read as it was then.
    Platform::RegularFile opened(real, FileKind::ReportTemplate);
    ASSERT_TRUE(opened.isOpen());
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(" and more written later");
    }
    EXPECT_EQ(opened.readAll(), QByteArray("twelve bytes"));
    // Streamed: what is peeked is read again, a line at a time, to where the file ended.
    Platform::RegularFile streamed(real, FileKind::ClockPunches);
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\nanother line");
    }
    QIODevice &device = streamed.device();
    EXPECT_EQ(device.peek(6), QByteArray("twelve"));
    EXPECT_EQ(device.readLine(), QByteArray("twelve bytes and more written later"));
    EXPECT_EQ(device.pos(), streamed.size());
    EXPECT_TRUE(device.atEnd());
    EXPECT_TRUE(device.readLine().isEmpty());

    const struct
    {
        QString path;
        Platform::FileOpening opening;
        QString refusal;
    } refused[] = {
        {folder.filePath(s("named/absent.txt")), Platform::FileOpening::Missing,
         s("الملف غير موجود.")},
        {folder.filePath(s("named")), Platform::FileOpening::NotARegularFile,
         s("الملف المختار ليس ملف صورة عادياً بل مجلد، ولا يقرأ البرنامج منه شيئاً. اختر الملف "
           "نفسه، لا رابطاً إلى جهاز أو قناة.")},
        {s("/dev/null"), Platform::FileOpening::NotARegularFile,
         s("الملف المختار ليس ملف صورة عادياً بل جهاز من أجهزة النظام (مثل /dev/zero) لا ينتهي "
           "ما يُقرأ منه، ولا يقرأ البرنامج منه شيئاً. اختر الملف نفسه، لا رابطاً إلى جهاز أو "
           "قناة.")},
    };
    for (const auto &file : refused) {
        SCOPED_TRACE(file.path.toStdString());
        const Platform::FileContents contents = Platform::readRegularFile(file.path,
                                                                          FileKind::Picture);
        EXPECT_EQ(contents.opening, file.opening);
        EXPECT_TRUE(contents.bytes.isEmpty());
        EXPECT_EQ(contents.refusal, file.refusal);
    }

    // The size a file too large had, and the most its kind may have, in the refusal.
    const QString huge = folder.filePath(s("named/huge.jpg"));
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(hugeFile.resize(70LL * 1024 * 1024));   // sparse
    hugeFile.close();
    EXPECT_EQ(Platform::readRegularFile(huge, FileKind::Picture).refusal,
              s("الملف أكبر من أن يكون ملف صورة: 70 ميغابايت، وأكبر ملف صورة يقرؤه البرنامج 64 "
                "ميغابايت. صغّر الصورة ببرنامج للصور ثم اخترها من جديد."));
}
