/*
 * Exports a two-row query to an .xlsx workbook in the test folder and checks the return value, the
 * file and the messages shown. The fixture fills a table, opens the query and works out the
 * expected path; the tests then call Core::exportDataSetToExcel and look at what is left on disk
 * and in m_messages. An answer has to be queued before the export that asks for it. Checks that
 * need unzip or LibreOffice are skipped where that program is not installed.
 */
#include "core/excelexport.h"

#include "platform/dataset.h"
#include "tests/support/officeconversion.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using Platform::MessageService;

class ExcelExportTest : public TestSupport::DatabaseTest
{
protected:
    ExcelExportTest()
    {
        exec(QStringLiteral("CREATE TABLE Accounts (Num REAL, Name TEXT);"
                            "INSERT INTO Accounts VALUES (101, 'الصندوق'), (102, 'البنك');"));
        // The column aliases become the header texts of the sheet, and ORDER BY fixes the row
        // order that the CSV comparison relies on.
        m_list.setSql(QStringLiteral(
            "SELECT Num AS \"رقم الحساب\", Name AS \"إسم الحساب\" FROM Accounts ORDER BY Num"));
        m_list.open();
        m_workbook = pathOf(QStringLiteral("قائمة.xlsx"));
    }

    // Reads one member of the workbook, which is a zip archive: unzip -p writes the member to
    // standard output and nothing to disk. The result is empty if unzip cannot run or the member
    // does not exist.
    QString sheetText(const char *member)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_workbook, QLatin1String(member)});
        unzip.waitForFinished(30000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }

    Platform::Dataset m_list{m_connection.get()};
    QString m_workbook;
};

TEST_F(ExcelExportTest, WritesTheWorkbookAndSaysSo)
{
    ASSERT_TRUE(Core::exportDataSetToExcel(m_list, m_folder.path(), QStringLiteral("قائمة")));
    // What was saved where, in words: one message, after the save.
    EXPECT_EQ(m_messages.shownTexts(), QStringList({Core::exportDoneMessage(m_workbook)}));
    EXPECT_TRUE(m_messages.lastText().startsWith(QStringLiteral("تم عملية التصدير\n")));
    EXPECT_TRUE(m_messages.lastText().endsWith(QDir::toNativeSeparators(m_workbook)));
    ASSERT_TRUE(QFile::exists(m_workbook));
    // The export walks the caller's dataset itself and leaves it past the last row.
    EXPECT_TRUE(m_list.eof());
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QString strings = sheetText("xl/sharedStrings.xml");
    for (const QString &text : {QStringLiteral("رقم الحساب"), QStringLiteral("إسم الحساب"),
                                QStringLiteral("الصندوق"), QStringLiteral("البنك")})
        EXPECT_TRUE(strings.contains(text)) << text.toStdString();
    // A number has to be stored as a number: a text cell would hold an index into the shared
    // strings here, not 102.
    EXPECT_TRUE(sheetText("xl/worksheets/sheet1.xml").contains(QStringLiteral("<v>102</v>")));
}

TEST_F(ExcelExportTest, AsksBeforeReplacingAnOldWorkbook)
{
    ASSERT_TRUE(Core::exportDataSetToExcel(m_list, m_folder.path(), QStringLiteral("قائمة")));
    const qint64 firstSize = QFileInfo(m_workbook).size();
    // The extra row with its long name makes a replaced workbook differ in size from the first
    // one, which is how the test tells the two apart. The dataset sees the row only after
    // requery().
    exec(QStringLiteral("INSERT INTO Accounts VALUES (103, 'صندوق فرعي بعيد الاسم جدا')"));
    m_list.requery();
    m_messages.clear();

    m_messages.queueAnswer(MessageService::Answer::No);
    EXPECT_FALSE(Core::exportDataSetToExcel(m_list, m_folder.path(), QStringLiteral("قائمة")));
    // Exactly one message: after No, the question is not followed by a report of success.
    ASSERT_EQ(m_messages.shown().size(), 1);
    const MessageService::Message &question = m_messages.shown().at(0);
    EXPECT_EQ(question.title, QStringLiteral("الملف موجود"));
    EXPECT_EQ(question.text, QStringLiteral("هل ترغب في حذف القديم"));
    EXPECT_EQ(question.buttons, MessageService::Buttons::YesNo);
    EXPECT_EQ(question.defaultAnswer, MessageService::Answer::No);
    EXPECT_EQ(QFileInfo(m_workbook).size(), firstSize);

    m_messages.clear();
    m_messages.queueAnswer(MessageService::Answer::Yes);
    EXPECT_TRUE(Core::exportDataSetToExcel(m_list, m_folder.path(), QStringLiteral("قائمة")));
    EXPECT_EQ(m_messages.lastText(), Core::exportDoneMessage(m_workbook));
    EXPECT_NE(QFileInfo(m_workbook).size(), firstSize);
}

TEST_F(ExcelExportTest, EmptyNameAndUnwritableFolder)
{
    // An empty name is accepted and leaves just the extension as the file name.
    ASSERT_TRUE(Core::exportDataSetToExcel(m_list, m_folder.path(), QString()));
    EXPECT_TRUE(QFile::exists(pathOf(QStringLiteral(".xlsx"))));
    m_messages.clear();
    EXPECT_FALSE(Core::exportDataSetToExcel(m_list, pathOf(QStringLiteral("no/such/folder")),
                                            QStringLiteral("x")));
    EXPECT_FALSE(m_messages.lastText().startsWith(QStringLiteral("تم عملية التصدير")));
}

// A real spreadsheet program reads the workbook back, where one is installed.
TEST_F(ExcelExportTest, SpreadsheetProgramReadsTheWorkbook)
{
    if (TestSupport::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(Core::exportDataSetToExcel(m_list, m_folder.path(), QStringLiteral("list")));
    // 59 is the character code of the semicolon that separates the columns in the text expected
    // below.
    ASSERT_TRUE(TestSupport::convertWithOffice(
        pathOf(QStringLiteral("list.xlsx")),
        QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"), m_folder.path()));
    QFile csv(pathOf(QStringLiteral("list.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Num is a REAL column, yet 101 has to come back without decimals. trimmed() drops the line
    // end after the last row.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).trimmed(),
              QStringLiteral("رقم الحساب;إسم الحساب\n101;الصندوق\n102;البنك"));
}

} // namespace
