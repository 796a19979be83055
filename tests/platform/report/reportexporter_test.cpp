#include "platform/report/datasetworkbook.h"
#include "platform/report/reportexporter.h"
#include "platform/report/templateparser.h"
#include "platform/report/report.h"

#include "platform/dataset.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using namespace Platform;

// Reads one member of a zip file (an .xlsx workbook) with unzip.
QString zipMember(const QString &zip, const QString &member)
{
    QProcess process;
    process.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ReportExporterTest : public TestSupport::DatabaseTest
{
protected:
    ReportExporterTest()
    {
        exec(QStringLiteral(
            "CREATE TABLE Accounts (\"رقم الحساب\" REAL, Name TEXT, Balance REAL, Opened DATETIME,"
            " Active BOOLEAN, Bl_SerNo INTEGER);"
            "INSERT INTO Accounts VALUES (101, 'الصندوق; الرئيسي', 1500.25, '2026-01-31', 1, 77),"
            " (102, 'Bank \"A\"', -20, NULL, 0, 99);"));
        m_accounts.setSql(QStringLiteral("SELECT * FROM Accounts"));
        m_accounts.open();
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            m_noUnzip = true;
    }

    PreparedReport listReport()
    {
        Report report(TemplateParser::parse(QStringLiteral(
            "report List\n"
            "dataset Accounts all\n"
            "page P size=A4 direction=rtl\n"
            "band Head type=title height=20\n"
            "  text T left=0 top=0 width=718 height=20 text=\"قائمة الحسابات\"\n"
            "band Rows type=masterdata dataset=Accounts height=20\n"
            "  text Num left=600 top=0 width=118 height=20 text=\"[رقم الحساب]\"\n"
            "  text Name left=200 top=0 width=400 height=20 text=\"[Name]\"\n"
            "  text Bal left=0 top=0 width=200 height=20 text=\"[Balance]\" format=\"#,##0.00\"\n")));
        report.setDataset(QStringLiteral("Accounts"), &m_accounts);
        return report.prepare();
    }

    Dataset m_accounts{m_connection.get()};
    bool m_noUnzip = false;
};

TEST_F(ReportExporterTest, CsvAndTextFollowTheReadingOrder)
{
    const PreparedReport report = listReport();
    EXPECT_EQ(ReportExporter::csv(report),
              QStringLiteral("قائمة الحسابات\r\n"
                             "101;\"الصندوق; الرئيسي\";1,500.25\r\n"
                             "102;\"Bank \"\"A\"\"\";-20.00\r\n"));
    const QString path = pathOf(QStringLiteral("list.txt"));
    ASSERT_TRUE(ReportExporter::write(report, path, *ReportExporter::formatOf(path)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), report.text());
}

TEST_F(ReportExporterTest, EveryFilterWritesItsFile)
{
    const PreparedReport report = listReport();
    for (const char *name : {"r.pdf", "r.png", "r.bmp", "r.jpg", "r.tif", "r.html", "r.rtf",
                             "r.csv", "r.xlsx", "r.drp"}) {
        SCOPED_TRACE(name);
        const QString path = pathOf(QString::fromLatin1(name));
        const auto format = ReportExporter::formatOf(path);
        ASSERT_TRUE(format.has_value());
        ASSERT_TRUE(ReportExporter::write(report, path, *format));
        EXPECT_GT(QFile(path).size(), 100);
    }
    EXPECT_FALSE(ReportExporter::formatOf(QStringLiteral("x.doc")).has_value());
    EXPECT_EQ(QImage(pathOf(QStringLiteral("r.png"))).width(), 794 * 150 / 96 + 1);
    QFile html(pathOf(QStringLiteral("r.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("الصندوق; الرئيسي")));
    QFile rtf(pathOf(QStringLiteral("r.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().contains("\\rtlpar"));
}

TEST_F(ReportExporterTest, SavedReportOpensAgain)
{
    const PreparedReport report = listReport();
    const QString path = pathOf(QStringLiteral("saved.drp"));
    ASSERT_TRUE(report.save(path));
    const auto opened = PreparedReport::load(path);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->name, QStringLiteral("List"));
    EXPECT_EQ(opened->text(), report.text());
    const auto found = opened->find(QStringLiteral("bank"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->page, 0);
    EXPECT_FALSE(opened->find(QStringLiteral("bank"), 0, found->item + 1).has_value());
    EXPECT_FALSE(PreparedReport::load(pathOf(QStringLiteral("missing.drp"))).has_value());
}

TEST_F(ReportExporterTest, DatasetWorkbookHasTitlesAndTypedCells)
{
    if (m_noUnzip)
        GTEST_SKIP() << "unzip is not installed";
    const QString path = pathOf(QStringLiteral("accounts.xlsx"));
    DatasetWorkbook::write(m_accounts, path);
    EXPECT_TRUE(m_accounts.eof());
    const QString workbook = zipMember(path, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Export\"")));
    const QString strings = zipMember(path, QStringLiteral("xl/sharedStrings.xml"));
    for (const QString &title : {QStringLiteral("رقم الحساب"), QStringLiteral("Name"),
                                 QStringLiteral("الصندوق; الرئيسي"),
                                 QStringLiteral("Bank \"A\"")})
        EXPECT_TRUE(strings.contains(title)) << title.toStdString();
    const QString sheet = zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Numbers are numbers, the date is a dated number, yes/no a boolean cell, and the serial
    // column is numbered afresh.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A2\" s=\"0\"><v>101</v></c>"))
                || sheet.contains(QStringLiteral("<c r=\"A2\"><v>101</v></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1500.25</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>46053</v>")));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"F2\"[^>]*><v>1</v>"))));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"F3\"[^>]*><v>2</v>"))));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<v>77</v>")));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"E2\" t=\"b\"[^>]*><v>1</v>"))));
}

TEST_F(ReportExporterTest, EmptyDatasetGivesTheTitleRowOnly)
{
    if (m_noUnzip)
        GTEST_SKIP() << "unzip is not installed";
    exec(QStringLiteral("DELETE FROM Accounts"));
    m_accounts.requery();
    const QString path = pathOf(QStringLiteral("empty.xlsx"));
    DatasetWorkbook::write(m_accounts, path);
    const QString sheet = zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"1\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"2\"")));
}

} // namespace
