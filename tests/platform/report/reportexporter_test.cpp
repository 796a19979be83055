/*
 * Checks what a prepared report and a dataset look like once written to disk, by reading the files
 * back instead of trusting the writer's result. The fixture fills an SQL table, opens a dataset on
 * it and prepares a small right-to-left list from a template; tests then export that list, or the
 * dataset itself, and compare text, XML fragments or cells. The last test instead prints a journal
 * entry on a template file and brings CSV, RTF and, where an office program is found, the workbook
 * into one common sheet form, so that a single set of column checks serves them all. Tests that
 * change the table must requery the dataset before they prepare or write again.
 */
#include "platform/report/datasetworkbook.h"
#include "platform/report/reportexporter.h"
#include "platform/report/templateparser.h"
#include "platform/report/report.h"

#include "platform/dataset.h"
#include "tests/support/officeconversion.h"
#include "tests/support/testdatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using namespace Platform;

// Reads one member of a zip file (an .xlsx workbook) with unzip.
QString zipMember(const QString &zip, const QString &member)
{
    // A program that can't start or that runs past 30 seconds gives an empty string, the same as a
    // member with no content. A check that something is absent would then pass for nothing, so
    // tests that use this skip first when unzip isn't installed.
    QProcess process;
    process.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Holds the table, the open dataset and the list report shared by the tests. The base class is
// built first, so its connection exists when the dataset member takes it, and the table is created
// in the constructor body before the dataset opens its query on it.
class ReportExporterTest : public TestSupport::DatabaseTest
{
protected:
    ReportExporterTest()
    {
        // The values are picked to trip the writers: a name with the semicolon that CSV uses as
        // separator, a name with double quotes, a negative amount, a NULL date, and serial numbers
        // 77 and 99 that can't be mistaken for a fresh count of 1 and 2.
        exec(QStringLiteral(
            "CREATE TABLE Accounts (\"رقم الحساب\" REAL, Name TEXT, Balance REAL, Opened DATETIME,"
            " Active BOOLEAN, Bl_SerNo INTEGER);"
            "INSERT INTO Accounts VALUES (101, 'الصندوق; الرئيسي', 1500.25, '2026-01-31', 1, 77),"
            " (102, 'Bank \"A\"', -20, NULL, 0, 99);"));
        m_accounts.setSql(QStringLiteral("SELECT * FROM Accounts"));
        m_accounts.open();
        // Only remembered here, so that the tests which open a workbook can skip themselves while
        // the others still run.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            m_noUnzip = true;
    }

    // Builds the list anew on each call from the rows the dataset holds at that time. On this rtl
    // page the number field, at left=600, is the rightmost and so is read first, then the name at
    // 200 and the balance at 0; the CSV checks depend on that order.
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
        // The name ties the dataset to the template's "dataset Accounts" line and to the band that
        // repeats for its rows. The report gets a pointer to the fixture's member, which outlives
        // this local report.
        report.setDataset(QStringLiteral("Accounts"), &m_accounts);
        return report.prepare();
    }

    Dataset m_accounts{m_connection.get()};
    bool m_noUnzip = false;
};

TEST_F(ReportExporterTest, CsvAndTextFollowTheReadingOrder)
{
    const PreparedReport report = listReport();
    // Cells come right to left as read on the page. A cell holding the separator is put in quotes,
    // and quotes inside a cell are doubled, so Bank "A" becomes "Bank ""A""". The amount 1,500.25
    // needs no quotes because its comma isn't the separator, and the template's format turns -20
    // into -20.00.
    EXPECT_EQ(ReportExporter::csv(report),
              QStringLiteral("قائمة الحسابات\r\n"
                             "101;\"الصندوق; الرئيسي\";1,500.25\r\n"
                             "102;\"Bank \"\"A\"\"\";-20.00\r\n"));
    const QString path = pathOf(QStringLiteral("list.txt"));
    // The format comes from the file name and is dereferenced directly, which relies on .txt being
    // a known ending. These rows hold nothing that looks like a formula, so the file must equal
    // the report's own text exactly.
    ASSERT_TRUE(ReportExporter::write(report, path, *ReportExporter::formatOf(path)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), report.text());
}

// A name or a note that a spreadsheet would take for a formula is written as text behind an
// apostrophe; amounts, negative ones too, stay numbers, and other texts stay as they are.
TEST_F(ReportExporterTest, CsvWritesTextThatLooksLikeAFormulaAsText)
{
    // One row for each case: a leading = in a text that also needs CSV quoting, a leading +, a
    // lone -, a leading @, a tab hiding the =, a dash that starts ordinary words, and an = in the
    // middle, which must be left alone. Negative balances stand beside them to show that amounts
    // get no apostrophe.
    exec(QStringLiteral(
        "DELETE FROM Accounts;"
        "INSERT INTO Accounts VALUES"
        " (101, '=HYPERLINK(\"http://x.example/?\"&A1;\"اضغط\")', -20, NULL, 1, 1),"
        " (102, '+962791234567', 5, NULL, 1, 2),"
        " (103, '-', 0.5, NULL, 1, 3),"
        " (104, '@SUM(A1:A9)', -1234.5, NULL, 1, 4),"
        " (105, char(9) || '=1+1', 7, NULL, 1, 5),"
        " (106, '- نقدي', 8, NULL, 1, 6),"
        " (107, 'شركة =النور', 9, NULL, 1, 7);"));
    // The dataset was opened on the two original rows; running the query again makes the report
    // print the seven new ones.
    m_accounts.requery();
    // The export ends its last line with \r\n too, so the split leaves an empty string at the end,
    // which the last expected entry matches.
    const QStringList lines = ReportExporter::csv(listReport()).split(QStringLiteral("\r\n"));
    // In the first row the apostrophe stands inside the quotes, directly before the =, so it is
    // part of the cell's text once the quotes are undone.
    const QStringList expected{
        QStringLiteral("قائمة الحسابات"),
        QStringLiteral("101;\"'=HYPERLINK(\"\"http://x.example/?\"\"&A1;\"\"اضغط\"\")\";-20.00"),
        QStringLiteral("102;'+962791234567;5.00"),
        QStringLiteral("103;'-;0.50"),
        QStringLiteral("104;'@SUM(A1:A9);-1,234.50"),
        QStringLiteral("105;'=1+1;7.00"),   // the page drops the tab, not the formula
        QStringLiteral("106;'- نقدي;8.00"),
        QStringLiteral("107;شركة =النور;9.00"),
        QString(),
    };
    EXPECT_EQ(lines, expected);

    // The plain-text export, which a spreadsheet opens too, writes them the same way.
    const QString path = pathOf(QStringLiteral("r.txt"));
    ASSERT_TRUE(ReportExporter::write(listReport(), path, ReportExporter::Format::Text));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The two counts work together: one match with the apostrophe and one match in total mean that
    // the text never appears without it. Quotes aren't doubled in this format, so the first text
    // is searched for as stored. The lone "-" of row 103 is left out because it would also match
    // the minus signs of the amounts.
    for (const char *formula : {"=HYPERLINK(\"http://x.example/?\"&A1;\"اضغط\")",
                                "+962791234567", "@SUM(A1:A9)", "=1+1", "- نقدي"}) {
        SCOPED_TRACE(formula);
        const QString cell = QString::fromUtf8(formula);
        EXPECT_EQ(text.count(QLatin1Char('\'') + cell), 1) << text.toStdString();
        EXPECT_EQ(text.count(cell), 1);
    }
    // The negative amount must be there, and not behind an apostrophe, or a spreadsheet would read
    // it as text.
    EXPECT_TRUE(text.contains(QStringLiteral("-1,234.50")));
    EXPECT_FALSE(text.contains(QStringLiteral("'-1,234.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("شركة =النور")));
}

TEST_F(ReportExporterTest, EveryFilterWritesItsFile)
{
    const PreparedReport report = listReport();
    // Each name picks its writer by its ending. The size limit is only a coarse test that
    // something was written; a few formats are looked at more closely after the loop.
    for (const char *name : {"r.pdf", "r.png", "r.bmp", "r.jpg", "r.tif", "r.html", "r.rtf",
                             "r.csv", "r.xlsx", "r.drp"}) {
        SCOPED_TRACE(name);
        const QString path = pathOf(QString::fromLatin1(name));
        const auto format = ReportExporter::formatOf(path);
        ASSERT_TRUE(format.has_value());
        ASSERT_TRUE(ReportExporter::write(report, path, *format));
        EXPECT_GT(QFile(path).size(), 100);
    }
    // An unknown ending gives no value, not a default format, so a caller has to check before
    // dereferencing.
    EXPECT_FALSE(ReportExporter::formatOf(QStringLiteral("x.doc")).has_value());
    // Integer arithmetic from left to right: 794 * 150 = 119100, divided by 96 gives 1240 with the
    // remainder dropped, and 1 more gives 1241, which is 1240.625 rounded up. Dividing 150 by 96
    // first would give 1 and spoil the result.
    EXPECT_EQ(QImage(pathOf(QStringLiteral("r.png"))).width(), 794 * 150 / 96 + 1);
    QFile html(pathOf(QStringLiteral("r.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("الصندوق; الرئيسي")));
    QFile rtf(pathOf(QStringLiteral("r.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    // \rtlpar is the RTF control word for a right-to-left paragraph, so this shows that the page's
    // direction reaches the file.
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
    // The search ignores case: "bank" finds the cell Bank "A". Pages count from 0.
    const auto found = opened->find(QStringLiteral("bank"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->page, 0);
    // Starting one item after the only match finds nothing, so a search goes on to the end and
    // doesn't wrap round to the start. That is what lets "find next" come to an end.
    EXPECT_FALSE(opened->find(QStringLiteral("bank"), 0, found->item + 1).has_value());
    // A file that can't be opened gives no value, not an empty report.
    EXPECT_FALSE(PreparedReport::load(pathOf(QStringLiteral("missing.drp"))).has_value());
}

TEST_F(ReportExporterTest, DatasetWorkbookHasTitlesAndTypedCells)
{
    if (m_noUnzip)
        GTEST_SKIP() << "unzip is not installed";
    const QString path = pathOf(QStringLiteral("accounts.xlsx"));
    DatasetWorkbook::write(m_accounts, path);
    // The writer walks the caller's dataset itself and leaves it after the last row, so code that
    // goes on using the dataset has to move it first.
    EXPECT_TRUE(m_accounts.eof());
    const QString workbook = zipMember(path, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Export\"")));
    // Texts are kept in the workbook's shared string table and the sheet's cells refer to them by
    // index, so column titles and names are looked for here and not in the sheet.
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
    // A workbook stores a date as a count of days: 1 January 2026 is 46023, and 30 days later, 31
    // January, is 46053.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>46053</v>")));
    // F is the sixth column, Bl_SerNo, and row 1 holds the titles, so F2 and F3 are the two
    // records. They must show 1 and 2 in place of the stored 77 and 99. The pattern lets the cell
    // carry other attributes, such as a style.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"F2\"[^>]*><v>1</v>"))));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"F3\"[^>]*><v>2</v>"))));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<v>77</v>")));
    // E2 is the first record's Active field; t="b" marks a boolean cell, with 1 for true.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"E2\" t=\"b\"[^>]*><v>1</v>"))));
}

TEST_F(ReportExporterTest, EmptyDatasetGivesTheTitleRowOnly)
{
    if (m_noUnzip)
        GTEST_SKIP() << "unzip is not installed";
    exec(QStringLiteral("DELETE FROM Accounts"));
    // Without a new query the dataset would still stand on the result it opened in the
    // constructor.
    m_accounts.requery();
    const QString path = pathOf(QStringLiteral("empty.xlsx"));
    DatasetWorkbook::write(m_accounts, path);
    const QString sheet = zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Row 1 has to be found as well, since the absence of row 2 alone would also hold for a sheet
    // that couldn't be read.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"1\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"2\"")));
}

// One cell of a sheet as a spreadsheet program read it: its kind ("float", "date", "string",
// empty for a blank cell), its value (a number, a date as yyyy-mm-dd) and its text.
struct SheetCell
{
    // The CSV and RTF readers know only "string" and empty, as those files carry no cell types.
    QString type;
    // For CSV and RTF this is the same string as the text.
    QString value;
    QString text;
};
using Sheet = std::vector<std::vector<SheetCell>>;

// The first sheet of a flat OpenDocument spreadsheet (.fods), rows and cells as written
// (repeated blank rows and cells are kept up to a few, enough for the cells before the last
// one that holds something).
Sheet readFlatSheet(const QString &path)
{
    Sheet sheet;
    QFile file(path);
    // An unreadable file gives an empty sheet, which the test's check for a non-empty sheet
    // reports.
    if (!file.open(QIODevice::ReadOnly))
        return sheet;
    QXmlStreamReader xml(&file);
    bool inTable = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Stops at the end of the first table, so later sheets of the document are never mixed in.
        if (xml.isEndElement() && xml.name() == QLatin1String("table"))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("table"))
            inTable = true;
        else if (inTable && xml.name() == QLatin1String("table-row"))
            sheet.emplace_back();
        else if (inTable && !sheet.empty()
                 && (xml.name() == QLatin1String("table-cell")
                     || xml.name() == QLatin1String("covered-table-cell"))) {
            // The cell's attributes are copied out before the loop below moves the reader on to
            // its content. Covered cells, those hidden under a merged one, are taken as cells too;
            // leaving them out would shift the cells after them to the left.
            const QXmlStreamAttributes attributes = xml.attributes();
            SheetCell cell;
            cell.type = attributes.value(QLatin1String("office:value-type")).toString();
            // A date may carry a time after it; the first ten characters are the yyyy-mm-dd part.
            cell.value = cell.type == QLatin1String("date")
                ? attributes.value(QLatin1String("office:date-value")).left(10).toString()
                : attributes.value(QLatin1String("office:value")).toString();
            // A missing attribute reads as 0 and becomes 1, the cell itself. The limit of 64 keeps
            // a long blank run at the end of a row from filling memory with thousands of cells.
            const int repeated = std::min(
                64, std::max(1, attributes.value(QLatin1String("table:number-columns-repeated"))
                                    .toInt()));
            QStringList paragraphs;
            // Reads up to the end tag of this cell. The depth starts at 1 for the cell, and other
            // elements inside it raise and lower it. A paragraph isn't counted because
            // readElementText consumes its end tag as well. The atEnd check ends the loop on a
            // broken file.
            for (int depth = 1; depth > 0 && !xml.atEnd();) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("p"))
                    paragraphs << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (xml.isStartElement())
                    ++depth;
                else if (xml.isEndElement())
                    --depth;
            }
            cell.text = paragraphs.join(QLatin1Char('\n'));
            // A run is written out as separate cells, so that a cell's index in the row is its
            // column.
            for (int i = 0; i < repeated; ++i)
                sheet.back().push_back(cell);
        }
    }
    return sheet;
}

// The rows of a CSV file written with ";" between cells, quotes undone.
Sheet readCsv(const QString &path)
{
    Sheet sheet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sheet;
    const QString text = QString::fromUtf8(file.readAll());
    std::vector<SheetCell> row;
    QString cell;
    bool quoted = false;
    // An empty cell gets no type, whether or not it was quoted, and so counts as blank in the
    // checks.
    const auto endCell = [&] {
        row.push_back({cell.isEmpty() ? QString() : QStringLiteral("string"), cell, cell});
        cell.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the index steps over the second.
            // This test must come before the one for a closing quote, or "Bank ""A""" would end
            // after the word Bank. Separators and line ends inside quotes are kept as text.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                cell += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cell += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            endCell();
        } else if (c == QLatin1Char('\n')) {
            // A line end closes the last cell and then the row. Only this adds a row, so the
            // reader relies on the last line having its line end too.
            endCell();
            sheet.push_back(std::move(row));
            // A moved-from vector is valid but its content isn't specified, so it is cleared
            // before reuse.
            row.clear();
        } else if (c != QLatin1Char('\r')) {
            cell += c;
        }
    }
    return sheet;
}

// The table rows of an RTF file: "\cell" ends a cell, "\row" a row; \uN? is a character.
Sheet readRtfTable(const QString &path)
{
    Sheet sheet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sheet;
    const QString rtf = QString::fromLatin1(file.readAll());
    std::vector<SheetCell> row;
    QString cell;
    bool inCell = false;
    // The loop has no step of its own, since a control word, an escaped character and a plain one
    // each move the index by a different length.
    for (qsizetype i = 0; i < rtf.size();) {
        const QChar c = rtf[i];
        // A backslash before a non-letter is taken as an escape for that character, as in \{ or
        // \\.
        if (c == QLatin1Char('\\') && i + 1 < rtf.size() && !rtf[i + 1].isLetter()) {
            cell += rtf[i + 1];
            i += 2;
        } else if (c == QLatin1Char('\\')) {
            // A control word is a run of letters with an optional number, which may be negative;
            // with no number, the value is 0.
            qsizetype end = i + 1;
            while (end < rtf.size() && rtf[end].isLetter())
                ++end;
            const QString word = rtf.mid(i + 1, end - i - 1);
            qsizetype numberEnd = end;
            while (numberEnd < rtf.size()
                   && (rtf[numberEnd].isDigit() || rtf[numberEnd] == QLatin1Char('-')))
                ++numberEnd;
            const int number = rtf.mid(end, numberEnd - end).toInt();
            i = numberEnd;
            // One space after a control word only ends it and isn't text. Kept, it would put a
            // stray space into the cell and break the exact comparison.
            if (i < rtf.size() && rtf[i] == QLatin1Char(' '))
                ++i;
            if (word == QLatin1String("u")) {
                // RTF writes the code as a signed 16-bit number, so values above 32767 come out
                // negative; the cast brings them back, -260 becoming 65276. A plain case is 1575,
                // the letter alef.
                cell += QChar(char16_t(number));
                // The question mark is what a reader without Unicode would show in place of the
                // character, so it is dropped.
                if (i < rtf.size() && rtf[i] == QLatin1Char('?'))
                    ++i;
            } else if (word == QLatin1String("intbl")) {
                // Plain text counts only from here to the next \cell, which keeps font names and
                // other header text out. Each cell therefore needs its own \intbl.
                inCell = true;
            } else if (word == QLatin1String("cell")) {
                row.push_back({cell.isEmpty() ? QString() : QStringLiteral("string"), cell, cell});
                cell.clear();
                inCell = false;
            } else if (word == QLatin1String("row")) {
                sheet.push_back(std::move(row));
                row.clear();
            }
        } else {
            // Line breaks in the source and group braces are markup, not cell text.
            if (inCell && c != QLatin1Char('\n') && c != QLatin1Char('{') && c != QLatin1Char('}'))
                cell += c;
            ++i;
        }
    }
    return sheet;
}

// A journal entry printed on its template and saved as a workbook, CSV and RTF. A spreadsheet
// program (LibreOffice, without a window) reads the workbook back; the CSV and RTF are read as
// their formats are written. In each, every cell is in its column under its heading: amounts
// of 0 are blank cells that keep the cells after them in place, the entry's date follows its
// label, Arabic text with joined letters is kept as written, and in the workbook numbers are
// numbers and the date a date.
TEST_F(ReportExporterTest, EveryCellStaysUnderItsHeading)
{
    // The entry balances: debits 1234567.89 + 709 and credits 709 + 1234567.89 both make
    // 1235276.89. The dollar line holds 1000 at 0.709, which is 709. The notes cover a NULL, a
    // text ending in digits, and one with both a semicolon and quotes, and several have the joined
    // lam-alef. GroupOptions has a row, but with no images in it.
    exec(QStringLiteral(
        "CREATE TABLE AcDaly (Dl_rcrd INTEGER, Dl_Date DATETIME, Dl_Bill REAL, Dl_SerNo INTEGER,"
        " Dl_note1 TEXT);"
        "INSERT INTO AcDaly VALUES (57, '2026-03-15', 1024, 311, 'قيد الإيداع لا غير');"
        "CREATE TABLE KaedTmp (Id INTEGER PRIMARY KEY, AcNum REAL, AcDesc TEXT, AcLDbtAm REAL,"
        " AcLCrdAm REAL, CurDesc TEXT, AcCurPrc REAL, AcFDbtAm REAL, AcFCrdAm REAL, TrNote TEXT);"
        "INSERT INTO KaedTmp (AcNum, AcDesc, AcLDbtAm, AcLCrdAm, CurDesc, AcCurPrc, AcFDbtAm,"
        " AcFCrdAm, TrNote) VALUES"
        " (1101, 'الصندوق', 1234567.89, 0, 'دينار', 1, 0, 0, 'إيداع نقدي لا غير'),"
        " (4101, 'المبيعات', 0, 1234567.89, 'دينار', 1, 0, 0, NULL),"
        " (1102, 'البنك العربي (USD)', 709, 0, 'دولار', 0.709, 1000, 0, 'Tel. 065551234'),"
        " (2101, 'الموردون', 0, 709, 'دينار', 1, 0, 0, 'ملاحظات; \"الأردن\"');"
        "CREATE TABLE GroupOptions (Logo BLOB, Ahead BLOB, Ehead BLOB, ABottom BLOB,"
        " EBottom BLOB);"
        "INSERT INTO GroupOptions VALUES (NULL, NULL, NULL, NULL, NULL);"));
    // The three datasets are declared before the report that holds pointers to them, so they are
    // destroyed after it.
    Dataset entry(m_connection.get());
    entry.setTableName(QStringLiteral("AcDaly"));
    entry.open();
    Dataset lines(m_connection.get());
    lines.setTableName(QStringLiteral("KaedTmp"));
    lines.open();
    Dataset options(m_connection.get());
    options.setTableName(QStringLiteral("GroupOptions"));
    options.open();
    Report report(TemplateParser::parseFile(QStringLiteral(DAFATIR_TEMPLATES_DIR "/KaedPrint")));
    // The totals are handed in as ready formatted text, not summed from the lines, so they must be
    // kept in step with the rows inserted above.
    report.setVariable(QStringLiteral("dbbal"), QStringLiteral("1,235,276.89"));
    report.setVariable(QStringLiteral("crbal"), QStringLiteral("1,235,276.89"));
    report.setDataset(QStringLiteral("AcDaly"), &entry);
    report.setDataset(QStringLiteral("KaedTmp"), &lines);
    report.setDataset(QStringLiteral("GroupOptions"), &options);
    const PreparedReport prepared = report.prepare();
    for (const char *file : {"entry.xlsx", "entry.csv", "entry.rtf"})
        ASSERT_TRUE(ReportExporter::write(prepared, pathOf(QLatin1String(file)),
                                          *ReportExporter::formatOf(QLatin1String(file))));

    struct Read
    {
        const char *format;
        Sheet sheet;
        bool typed;    // the program keeps numbers and dates apart from text
    };
    std::vector<Read> reads;
    reads.push_back({"csv", readCsv(pathOf(QStringLiteral("entry.csv"))), false});
    reads.push_back({"rtf", readRtfTable(pathOf(QStringLiteral("entry.rtf"))), false});
    // Without an office program the workbook is still written, but only CSV and RTF are read back.
    if (!TestSupport::officeProgram().isEmpty()) {
        // The converted file goes to the test's own folder under the same base name, where the
        // next line reads it.
        ASSERT_TRUE(TestSupport::convertWithOffice(pathOf(QStringLiteral("entry.xlsx")),
                                                   QStringLiteral("fods"), m_folder.path()));
        reads.push_back({"xlsx", readFlatSheet(pathOf(QStringLiteral("entry.fods"))), true});
    }

    // The heading of each column of lines, in the order the template prints them.
    const QStringList headings{QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"),
                               QStringLiteral("مدين ع.م"), QStringLiteral("دائن ع.م"),
                               QStringLiteral("العملة"), QStringLiteral("السعر"),
                               QStringLiteral("مدين ع.أ"), QStringLiteral("دائن ع.أ"),
                               QStringLiteral("البيان")};
    // Each line's cells under those headings: a number, a text, or blank ("").
    const QStringList expected[] = {
        {QStringLiteral("1101"), QStringLiteral("الصندوق"), QStringLiteral("1234567.89"),
         QString(), QStringLiteral("دينار"), QStringLiteral("1"), QString(), QString(),
         QStringLiteral("إيداع نقدي لا غير")},
        {QStringLiteral("4101"), QStringLiteral("المبيعات"), QString(),
         QStringLiteral("1234567.89"), QStringLiteral("دينار"), QStringLiteral("1"), QString(),
         QString(), QString()},
        {QStringLiteral("1102"), QStringLiteral("البنك العربي (USD)"), QStringLiteral("709"),
         QString(), QStringLiteral("دولار"), QStringLiteral("0.709"), QStringLiteral("1000"),
         QString(), QStringLiteral("Tel. 065551234")},
        {QStringLiteral("2101"), QStringLiteral("الموردون"), QString(), QStringLiteral("709"),
         QStringLiteral("دينار"), QStringLiteral("1"), QString(), QString(),
         QStringLiteral("ملاحظات; \"الأردن\"")},
    };
    // A cell holds what is expected: the same number (however it is shown), the same text, or
    // nothing.
    const auto holds = [](const SheetCell &cell, const QString &wanted, bool typed) {
        // Blank is judged by type, not by text, so a 0 written into the workbook as a number fails
        // here even if its format hides it.
        if (wanted.isEmpty())
            return cell.type.isEmpty();
        // The wanted string decides the kind of check: "1101" parses as a number, while "Tel.
        // 065551234" doesn't and must match as text.
        bool wantedIsNumber = false;
        const double number = wanted.toDouble(&wantedIsNumber);
        if (!wantedIsNumber)
            return cell.type == QLatin1String("string") && cell.text == wanted;
        // In the workbook a number stored as text is an error, however right it looks.
        if (typed && cell.type != QLatin1String("float"))
            return false;
        // The workbook's value is the bare number, while CSV and RTF have only the printed form,
        // so 1,234,567.89 loses its commas before it is parsed.
        QString shown = typed ? cell.value : cell.text;
        shown.remove(QLatin1Char(','));
        bool shownIsNumber = false;
        // The left side runs first and sets the flag that the right side reads. The flag is needed
        // because a text that isn't a number parses as 0.
        return std::abs(shown.toDouble(&shownIsNumber) - number) < 1e-9 && shownIsNumber;
    };
    for (const Read &read : reads) {
        SCOPED_TRACE(read.format);
        const Sheet &sheet = read.sheet;
        // A failed ASSERT leaves the whole test, so the formats after this one aren't checked
        // then.
        ASSERT_FALSE(sheet.empty());
        // Gives the first row with a cell of exactly this text, or -1 for none; callers check the
        // result before using it as an index.
        const auto rowWith = [&](const QString &text) {
            for (size_t r = 0; r < sheet.size(); ++r)
                for (const SheetCell &cell : sheet[r])
                    if (cell.text == text)
                        return int(r);
            return -1;
        };
        const int headingRow = rowWith(headings.front());
        ASSERT_GE(headingRow, 0);
        // The position of each heading as found in this format, since formats may place blank
        // cells differently. Later checks use entries 2 and 3, the local debit and credit, so the
        // order of the headings matters.
        std::vector<size_t> columns;
        for (const QString &heading : headings) {
            const auto &cells = sheet[size_t(headingRow)];
            const auto found = std::find_if(cells.begin(), cells.end(), [&](const SheetCell &c) {
                return c.text == heading;
            });
            ASSERT_NE(found, cells.end()) << heading.toStdString();
            columns.push_back(size_t(found - cells.begin()));
        }
        for (size_t line = 0; line < std::size(expected); ++line) {
            SCOPED_TRACE(line);
            // The lines must follow the heading row directly and in the order they were inserted.
            ASSERT_LT(size_t(headingRow) + 1 + line, sheet.size());
            const auto &cells = sheet[size_t(headingRow) + 1 + line];
            size_t filled = 0;
            for (size_t c = 0; c < columns.size(); ++c) {
                const QString &wanted = expected[line][qsizetype(c)];
                const SheetCell cell = columns[c] < cells.size() ? cells[columns[c]] : SheetCell();
                EXPECT_TRUE(holds(cell, wanted, read.typed))
                    << headings[qsizetype(c)].toStdString() << ": " << cell.text.toStdString()
                    << " for " << wanted.toStdString();
                if (!wanted.isEmpty())
                    ++filled;
            }
            // Nothing else on the line: no cell moved out of its column.
            EXPECT_EQ(size_t(std::count_if(cells.begin(), cells.end(), [](const SheetCell &c) {
                          return !c.type.isEmpty();
                      })),
                      filled);
        }
        // The totals under the amounts' headings.
        const int totals = rowWith(QStringLiteral("المجموع"));
        ASSERT_GT(totals, headingRow);
        // Compared by shown text even for the workbook, because the totals reach the report as
        // text and their cells need not be numeric.
        EXPECT_TRUE(holds(sheet[size_t(totals)][columns[2]], QStringLiteral("1235276.89"), false));
        EXPECT_TRUE(holds(sheet[size_t(totals)][columns[3]], QStringLiteral("1235276.89"), false));
        // The entry's date follows its label in reading order.
        const int dateRow = rowWith(QStringLiteral("التاريخ"));
        ASSERT_GE(dateRow, 0);
        const auto &dateCells = sheet[size_t(dateRow)];
        const auto label = std::find_if(dateCells.begin(), dateCells.end(),
                                        [](const SheetCell &c) {
                                            return c.text == QStringLiteral("التاريخ");
                                        });
        // Starts after the label and skips blank cells, so the distance between label and date may
        // differ between formats. The label itself is sure to be found, as its row was chosen by
        // the same text.
        const auto date = std::find_if(label + 1, dateCells.end(), [](const SheetCell &c) {
            return !c.type.isEmpty();
        });
        ASSERT_NE(date, dateCells.end());
        EXPECT_EQ(date->text, QStringLiteral("15/03/2026"));
        // Only the workbook can tell a real date from a text that looks like one: shown as
        // 15/03/2026, stored as 2026-03-15.
        if (read.typed) {
            EXPECT_EQ(date->type, QStringLiteral("date"));
            EXPECT_EQ(date->value, QStringLiteral("2026-03-15"));
        }
    }
    // Makes sure that no format dropped out of the loop unnoticed: two without an office program,
    // three with one.
    EXPECT_EQ(reads.size(), TestSupport::officeProgram().isEmpty() ? 2u : 3u);
}

} // namespace
