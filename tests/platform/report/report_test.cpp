#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/report/templateparser.h"

#include "platform/dataset.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace Platform;

// Three lines of a document, the second with a zero amount, printed in an Arabic A5 list.
const char *SmallTemplate = R"(
report Small
variable Title Words Unused
dataset Lines all

page Main size=A5 margins=20,20,20,20 direction=rtl

band Head type=pageheader height=30
  text Title left=0 top=0 width=519 height=30 text="[title]"

band Rows type=masterdata dataset=Lines height=20
  text No left=419 top=0 width=100 height=20 text="[Line#]"
  text Name left=200 top=0 width=219 height=20 text="[Lines.Name] [Unused]"
  text Amount left=0 top=0 width=200 height=20 text="[Lines.Amount]" format="#,##0.00" hidezero=yes

band Total type=summary height=20
  text Sum left=0 top=0 width=200 height=20 text="[SUM([Lines.Amount])]" format="#,##0.00"
  text Words left=200 top=0 width=319 height=20 text="[WORDS]"

band Foot type=pagefooter height=20
  text PageNo left=0 top=0 width=519 height=20 text="صفحة [Page#] من [TotalPages]"
)";

class ReportTest : public TestSupport::DatabaseTest
{
protected:
    ReportTest()
    {
        exec(QStringLiteral(
            "CREATE TABLE Lines (Id INTEGER PRIMARY KEY, Grp INTEGER, Name TEXT, Amount REAL);"
            "INSERT INTO Lines (Grp, Name, Amount) VALUES (1, 'أول', 1234.5), (1, 'ثان', 0),"
            " (2, 'ثالث', -5.25);"));
        m_lines.setTableName(QStringLiteral("Lines"));
        m_lines.open();
    }

    Report smallReport()
    {
        Report report(TemplateParser::parse(QString::fromUtf8(SmallTemplate)));
        report.setVariable(QStringLiteral("TITLE"), QStringLiteral("كشف تجريبي"));
        report.setVariable(QStringLiteral("words"), QStringLiteral("فقط ألف ومئتان"));
        report.setDataset(QStringLiteral("Lines"), &m_lines);
        return report;
    }

    void addLines(int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("INSERT INTO Lines (Grp, Name, Amount) VALUES (3, 'س', 1)"));
        m_lines.requery();
    }

    Dataset m_lines{m_connection.get()};
};

TEST_F(ReportTest, PrintsVariablesRowsTotalsAndPageNumbers)
{
    m_lines.last();
    Report report = smallReport();
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pageCount(), 1);
    EXPECT_EQ(prepared.text(),
              QStringLiteral("كشف تجريبي\n"
                             "1  أول  1,234.50\n"
                             "2  ثان\n"
                             "3  ثالث  -5.25\n"
                             "فقط ألف ومئتان  1,229.25\n"
                             "صفحة 1 من 1\n"));
    // The walk over the rows puts the dataset back where the window had it.
    EXPECT_EQ(m_lines.recNo(), 3);
    EXPECT_EQ(prepared.page(0).size, QSizeF(559, 794));
}

// An object printing one field alone, or the field's sum, takes the display format the field
// has on the screen; one whose field has none, or that prints more than the field (a field with
// other text, a sum with a count), keeps the template's format.
TEST_F(ReportTest, PrintsAFieldInTheFormatTheScreenShowsItIn)
{
    const struct
    {
        const char *screenFormat;
        const char *asked;   // the dataset name printAsShown is given
        const char *amount;  // the first line's amount as printed
        const char *sum;     // the sum of the amounts as printed
    } cases[] = {
        {"", "Lines", "1,234.50", "1,229.25"},
        {"##########0.000", "Lines", "1234.500", "1229.250"},
        {"##########0.000", "lines", "1234.500", "1229.250"},
        {"##########0.000", "Other", "1,234.50", "1,229.25"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.screenFormat) + " " + c.asked);
        m_lines.field(QStringLiteral("Amount")).setDisplayFormat(QString::fromLatin1(c.screenFormat));
        Report report = smallReport();
        report.printAsShown(QString::fromLatin1(c.asked));
        const QString text = report.prepare().text();
        EXPECT_TRUE(text.contains(QStringLiteral("1  أول  ") + QString::fromLatin1(c.amount)))
            << text.toStdString();
        const QString sum = QStringLiteral("  ") + QString::fromLatin1(c.sum) + QLatin1Char('\n');
        EXPECT_TRUE(text.contains(sum)) << text.toStdString();
    }
}

// A layout printing money by name (format=localamount, currencyamount, price) prints it in the
// pattern the open company set for the name: the same layout in a firm of two decimals and in
// one of three. A name never set stands for two decimals; a name is read without regard to
// case, also when a script sets it; the prepared page keeps the pattern itself, so that a saved
// report and its exports read the same in another company; a field the window shows in a format
// of its own prints in that format.
TEST_F(ReportTest, PrintsMoneyByNameInTheOpenCompanysDecimals)
{
    const char *const layout = R"(
report Money
dataset Lines all
page Main size=A5 margins=20,20,20,20 direction=rtl
band Rows type=masterdata dataset=Lines height=20
  text Local left=400 top=0 width=100 height=20 text="[Lines.Amount]" format="localamount"
  text Foreign left=300 top=0 width=100 height=20 text="[Lines.Amount]" format="CurrencyAmount"
  text Price left=200 top=0 width=100 height=20 text="[Lines.Amount]" format="price"
  text Set left=100 top=0 width=100 height=20 text="[Lines.Amount]"
  script
    Set.Format := 'LocalAmount'
  end
band Total type=summary height=20
  text Sum left=400 top=0 width=100 height=20 text="[SUM([Lines.Amount])]" format="localamount"
)";
    struct Company
    {
        const char *local, *foreign, *price;   // the patterns set, none when null
        const char *row;                       // the first row as printed
        const char *sum;
    };
    const Company companies[] = {
        {nullptr, nullptr, nullptr, "1,234.50  1,234.50  1,234.50  1,234.50", "1,229.25"},
        {"##,###,###,##0.000", "##,###,###,##0.00", "##,###,###,##0.00####",
         "1,234.500  1,234.50  1,234.50  1,234.500", "1,229.250"},
        {"##,###,###,##0.00", "##,###,###,##0.000", "##,###,###,##0.000###",
         "1,234.50  1,234.500  1,234.500  1,234.50", "1,229.25"},
    };
    m_lines.first();
    for (const Company &company : companies) {
        SCOPED_TRACE(company.row);
        Report::clearNamedFormats();
        for (const auto &[name, pattern] : {std::pair{"localamount", company.local},
                                            {"currencyamount", company.foreign},
                                            {"price", company.price}})
            if (pattern)
                Report::setNamedFormat(QString::fromLatin1(name), QString::fromLatin1(pattern));
        Report report(TemplateParser::parse(QString::fromUtf8(layout)));
        report.setDataset(QStringLiteral("Lines"), &m_lines);
        const PreparedReport pages = report.prepare();
        const QStringList lines = pages.text().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines.first(), QString::fromLatin1(company.row));
        EXPECT_EQ(lines.at(3), QString::fromLatin1(company.sum));
        for (const ReportItem &item : pages.page(0).items)
            EXPECT_TRUE(item.format.startsWith(QLatin1Char('#'))) << item.format.toStdString();
    }
    // The screen's own format wins over the layout's name; the company's stays for the others.
    m_lines.field(QStringLiteral("Amount")).setDisplayFormat(QStringLiteral("0.0"));
    Report report(TemplateParser::parse(QString::fromUtf8(layout)));
    report.setDataset(QStringLiteral("Lines"), &m_lines);
    report.printAsShown(QStringLiteral("Lines"));
    EXPECT_TRUE(report.prepare().text().startsWith(
        QStringLiteral("1234.5  1234.5  1234.5  1,234.50\n")));
    m_lines.field(QStringLiteral("Amount")).setDisplayFormat(QString());
    Report::clearNamedFormats();
}

// A date and a time printed in the formats the screen shows them in: the screen writes its
// patterns as the fields do ("dd/MM/yyyy", "HH:mm": M the month, m the minute), which the page
// reads in its own letters, so that a time never prints the month's letters ("08:MM").
TEST_F(ReportTest, PrintsADateAndATimeInTheFormatsTheScreenShowsThemIn)
{
    exec(QStringLiteral("CREATE TABLE Days (Id INTEGER PRIMARY KEY, Day DATETIME, Worked DATETIME);"
                        "INSERT INTO Days (Day, Worked) VALUES ('2026-12-13', '08:30:00');"));
    Dataset days(m_connection.get());
    days.setTableName(QStringLiteral("Days"));
    days.open();
    const char *const layout = R"(
report Dates
dataset Days all
page Main size=A5 margins=20,20,20,20 direction=rtl
band Rows type=masterdata dataset=Days height=20
  text Day left=300 top=0 width=200 height=20 text="[Days.Day]" format="dd/mm/yyyy"
  text Worked left=0 top=0 width=200 height=20 text="[Days.Worked]" format="hh:nn"
)";
    const struct { const char *dayFormat, *workedFormat, *day, *worked; } cases[] = {
        {"", "", "13/12/2026", "08:30"},
        {"dd/MM/yyyy", "HH:mm", "13/12/2026", "08:30"},
        {"MM/yyyy", "HH:mm:ss", "12/2026", "08:30:00"},
        {"d/M/yy", "h:mm", "13/12/26", "8:30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.dayFormat) + " " + c.workedFormat);
        days.field(QStringLiteral("Day")).setDisplayFormat(QString::fromLatin1(c.dayFormat));
        days.field(QStringLiteral("Worked")).setDisplayFormat(QString::fromLatin1(c.workedFormat));
        Report report(TemplateParser::parse(QString::fromUtf8(layout)));
        report.setDataset(QStringLiteral("Days"), &days);
        report.printAsShown(QStringLiteral("Days"));
        const PreparedReport pages = report.prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        QStringList printed;
        for (const ReportItem &item : pages.page(0).items)
            printed << item.plainText();
        EXPECT_EQ(printed, (QStringList{QString::fromLatin1(c.day), QString::fromLatin1(c.worked)}));
    }
}

TEST_F(ReportTest, BreaksPagesAndCountsThem)
{
    addLines(40);   // 43 rows of 20 units: 35 fit on a page below the header
    const PreparedReport prepared = smallReport().prepare();
    ASSERT_EQ(prepared.pageCount(), 2);
    const std::vector<QStringList> first = prepared.rows(0);
    const std::vector<QStringList> second = prepared.rows(1);
    EXPECT_EQ(first.front(), QStringList{QStringLiteral("كشف تجريبي")});
    EXPECT_EQ(second.front(), QStringList{QStringLiteral("كشف تجريبي")});
    EXPECT_EQ(first.back(), QStringList{QStringLiteral("صفحة 1 من 2")});
    EXPECT_EQ(second.back(), QStringList{QStringLiteral("صفحة 2 من 2")});
    EXPECT_EQ(first.size() - 2 + second.size() - 3, 43u);
    EXPECT_EQ(second[second.size() - 2].last(), QStringLiteral("1,269.25"));
}

// A report laid out page by page for a window that shows the first pages early: each page
// reaches the callback as it is finished, the number of pages stays open until the last one,
// and the pages come out exactly as a plain preparation makes them.
TEST_F(ReportTest, HandsOverEachPageAsItIsLaidOut)
{
    addLines(100);   // 103 rows: three pages
    const PreparedReport whole = smallReport().prepare();
    ASSERT_EQ(whole.pageCount(), 3);
    EXPECT_FALSE(whole.isPreparing());

    PreparedReport pages;
    std::vector<int> counts;
    QStringList firstFooters;
    Report report = smallReport();
    report.prepare(pages, [&](const PreparedReport &ready) {
        EXPECT_EQ(&ready, &pages);
        EXPECT_TRUE(ready.isPreparing());
        counts.push_back(ready.pageCount());
        firstFooters << ready.rows(0).back().join(QLatin1Char(' '));
    });
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    for (const QString &footer : firstFooters)
        EXPECT_EQ(footer, QStringLiteral("صفحة 1 من ") + QChar(0x2026));
    EXPECT_FALSE(pages.isPreparing());
    EXPECT_EQ(pages.text(), whole.text());
    EXPECT_EQ(pages.name, whole.name);

    // A callback that throws stops the preparation where it is; the rows walked go back to
    // the row they were on.
    m_lines.setRecNo(7);
    int seen = 0;
    EXPECT_THROW(report.prepare(pages, [&](const PreparedReport &) {
        if (++seen == 2)
            throw Abort();
    }),
                 Abort);
    EXPECT_EQ(pages.pageCount(), 2);
    EXPECT_TRUE(pages.isPreparing());
    EXPECT_EQ(m_lines.recNo(), 7);

    // Preparing again starts from an empty report.
    report.prepare(pages, {});
    EXPECT_EQ(pages.text(), whole.text());
}

TEST_F(ReportTest, GroupsSumTheirOwnRows)
{
    Report report(TemplateParser::parse(QStringLiteral(
        "dataset Lines all\n"
        "page P size=A4 direction=ltr\n"
        "band G type=groupheader height=20 condition=\"[Lines.Grp]\"\n"
        "  text T left=0 top=0 width=200 height=20 text=\"Group [Lines.Grp]\"\n"
        "band Rows type=masterdata dataset=Lines height=20\n"
        "  text N left=0 top=0 width=200 height=20 text=\"[Lines.Name]\"\n"
        "band F type=groupfooter height=20\n"
        "  text S left=0 top=0 width=200 height=20 text=\"[SUM([Lines.Amount])] [COUNT()]\"\n"
        "band All type=summary height=20\n"
        "  text S2 left=0 top=0 width=200 height=20 text=\"[SUM([Lines.Amount], Rows)]\"\n")));
    report.setDataset(QStringLiteral("Lines"), &m_lines);
    EXPECT_EQ(report.prepare().text(),
              QStringLiteral("Group 1\nأول\nثان\n1234.5 2\nGroup 2\nثالث\n-5.25 1\n1229.25\n"));
}

TEST_F(ReportTest, ScriptsDecideVisibilityAndFormat)
{
    Report report(TemplateParser::parse(QStringLiteral(
        "variable LocFrctn Kind\n"
        "dataset Lines all\n"
        "page P size=A4 direction=ltr\n"
        "band Rows type=masterdata dataset=Lines height=20\n"
        "  text N left=0 top=0 width=200 height=20 text=\"[Lines.Name]\"\n"
        "  text A left=300 top=0 width=200 height=20 text=\"[Lines.Amount]\"\n"
        "  script\n"
        "    A.Visible := Lines.Amount <> 0\n"
        "    if LocFrctn = 3 then A.Format := '0.000' else A.Format := '0.00'\n"
        "  end\n"
        "band Sign type=summary height=20\n"
        "  text Receiver left=0 top=0 width=200 height=20 text=\"توقيع المستلم\"\n"
        "  script\n"
        "    if DataModule1.fbills.Bl_type = 57 then Receiver.Visible := False\n"
        "  end\n")));
    Dataset head(m_connection.get());
    exec(QStringLiteral("CREATE TABLE Heads (Bl_type INTEGER); INSERT INTO Heads VALUES (57);"));
    head.setTableName(QStringLiteral("Heads"));
    head.open();
    report.setDataset(QStringLiteral("Lines"), &m_lines);
    report.setDataset(QStringLiteral("fbills"), &head, ReportDatasetMode::CurrentRow);
    report.setVariable(QStringLiteral("LocFrctn"), 3);
    EXPECT_EQ(report.prepare().text(),
              QStringLiteral("أول  1234.500\nثان\nثالث  -5.250\n"));
    head.edit();
    head.field(QStringLiteral("Bl_type")).setValue(58);
    head.post();
    report.setVariable(QStringLiteral("LocFrctn"), 2);
    EXPECT_EQ(report.prepare().text(),
              QStringLiteral("أول  1234.50\nثان\nثالث  -5.25\nتوقيع المستلم\n"));
}

// A band's script sees the room left on the page (FreeSpace) and may start the band on a new
// page ("newpage"), which an empty page ignores.
TEST_F(ReportTest, ScriptsStartANewPageWhenTheRoomLeftIsShort)
{
    addLines(30);   // rows 4 to 33 of group 3; row 34 of group 4 comes 44 units above the end
    exec(QStringLiteral("INSERT INTO Lines (Grp, Name, Amount) VALUES (4, 'آخر', 1)"));
    m_lines.requery();
    const struct
    {
        const char *script;
        int pages;
        const char *firstOfSecondPage;
    } cases[] = {
        {"if ([Lines.Grp] = 4) and (FreeSpace <= 200) then newpage", 2, "آخر"},
        {"if ([Lines.Grp] = 4) and (FreeSpace <= 40) then newpage", 1, nullptr},
        {"if [Lines.Grp] = 1 then newpage;", 2, "ثان"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.script);
        Report report = smallReport();
        ReportBand *rows = report.layout().findBand(QStringLiteral("Rows"));
        ASSERT_TRUE(rows);
        rows->scriptText = QString::fromUtf8(entry.script);
        report.layout().compile();
        const PreparedReport prepared = report.prepare();
        ASSERT_EQ(prepared.pageCount(), entry.pages);
        if (entry.firstOfSecondPage) {
            EXPECT_EQ(prepared.rows(1).at(1).at(1).trimmed(),
                      QString::fromUtf8(entry.firstOfSecondPage));
        }
    }
}

// A text that stretches over two lines pushes what lies under it down, and the cells drawn over
// its row's whole height grow with it, so the row keeps one height and nothing overlaps.
TEST_F(ReportTest, AStretchingTextPushesWhatIsUnderItAndItsRowGrowsAlong)
{
    exec(QStringLiteral("UPDATE Lines SET Name = "
                        "'مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات والتوريدات' "
                        "WHERE Id = 1"));
    m_lines.requery();
    Report report(TemplateParser::parse(QStringLiteral(R"(
report Grow
dataset Lines all
page Main size=A5 margins=20,20,20,20 direction=rtl
band Head type=title height=44
  text Name left=300 top=0 width=119 height=22 text="[Lines.Name]" frame=all stretch=yes
  text Label left=419 top=0 width=100 height=22 text="الاسم"
  text Under left=300 top=22 width=219 height=22 text="تحت الاسم"
band Rows type=masterdata dataset=Lines height=30 stretch=yes
  text No left=419 top=0 width=100 height=30 text="[Line#]" frame=all
  text Name left=200 top=0 width=219 height=30 text="[Lines.Name]" frame=all stretch=yes
  text Amount left=0 top=0 width=200 height=30 text="[Lines.Amount]" frame=all
  text Mark left=0 top=0 width=20 height=10 text="*"
)")));
    report.setDataset(QStringLiteral("Lines"), &m_lines);
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pageCount(), 1);
    std::map<QString, std::vector<QRectF>> rects;
    for (const ReportItem &item : prepared.page(0).items)
        rects[item.name].push_back(item.rect);
    ASSERT_EQ(rects[QStringLiteral("Name")].size(), 4u);
    const QRectF title = rects[QStringLiteral("Name")][0];
    const QRectF label = rects[QStringLiteral("Label")][0];
    const QRectF under = rects[QStringLiteral("Under")][0];
    EXPECT_GT(title.height(), 45);                                  // two lines at least
    EXPECT_NEAR(label.height(), 22, 0.01);                          // beside it: as designed
    EXPECT_NEAR(under.top(), title.bottom(), 0.01);                 // pushed under the name
    const QRectF first = rects[QStringLiteral("Name")][1];
    const QRectF second = rects[QStringLiteral("Name")][2];
    EXPECT_NEAR(first.top(), under.bottom(), 0.01);
    EXPECT_GT(first.height(), 45);
    EXPECT_NEAR(second.top(), first.bottom(), 0.01);
    EXPECT_NEAR(second.height(), 30, 0.01);                         // a short name: one line
    for (const char *cell : {"No", "Amount"}) {
        SCOPED_TRACE(cell);
        const QRectF grown = rects[QString::fromLatin1(cell)][0];
        EXPECT_NEAR(grown.top(), first.top(), 0.01);
        EXPECT_NEAR(grown.height(), first.height(), 0.01);
    }
    EXPECT_NEAR(rects[QStringLiteral("Mark")][0].height(), 10, 0.01);   // not the row's height
    EXPECT_NEAR(rects[QStringLiteral("Name")][3].top(), second.bottom(), 0.01);
    EXPECT_NEAR(rects[QStringLiteral("No")][1].height(), 30, 0.01);
}

TEST_F(ReportTest, DetailBandsFollowTheirMaster)
{
    exec(QStringLiteral("CREATE TABLE Heads (Id INTEGER PRIMARY KEY, Num INTEGER);"
                        "INSERT INTO Heads (Id, Num) VALUES (1, 100), (2, 200);"
                        "UPDATE Lines SET Grp = 2 WHERE Name = 'ثالث';"));
    Dataset heads(m_connection.get());
    heads.setTableName(QStringLiteral("Heads"));
    heads.open();
    m_lines.setMaster(&heads, QStringLiteral("Id"), QStringLiteral("Grp"));
    Report report(TemplateParser::parse(QStringLiteral(
        "dataset Heads all\ndataset Lines all\n"
        "page P size=A4 direction=ltr\n"
        "band M type=masterdata dataset=Heads height=20\n"
        "  text T left=0 top=0 width=200 height=20 text=\"No. [Num]\"\n"
        "band D type=detaildata dataset=Lines height=20\n"
        "  text N left=20 top=0 width=200 height=20 text=\"[Line#]. [Name]\"\n"
        "band DF type=detailfooter height=20\n"
        "  text S left=20 top=0 width=200 height=20 text=\"[SUM([Amount])]\" format=\"0.00\"\n")));
    report.setDataset(QStringLiteral("Heads"), &heads);
    report.setDataset(QStringLiteral("Lines"), &m_lines);
    EXPECT_EQ(report.prepare().text(),
              QStringLiteral("No. 100\n1. أول\n2. ثان\n1234.50\nNo. 200\n1. ثالث\n-5.25\n"));
    EXPECT_EQ(heads.recNo(), 1);
}

TEST_F(ReportTest, UnknownNamesAndMissingDatasetsAreReported)
{
    Report missing = smallReport();
    missing.setDataset(QStringLiteral("Lines"), nullptr);
    EXPECT_THROW(missing.prepare(), ReportError);
    Report typo(TemplateParser::parse(QStringLiteral(
        "dataset Lines all\npage P\nband R type=masterdata dataset=Lines height=20\n"
        "  text T left=0 top=0 width=100 height=20 text=\"[Lines.NoSuchField]\"\n")));
    typo.setDataset(QStringLiteral("Lines"), &m_lines);
    EXPECT_THROW(typo.prepare(), ReportError);
}

TEST_F(ReportTest, UserFunctionsAndInlineSubReports)
{
    Report::registerGlobalFunction(QStringLiteral("Shout"), [](const QVariantList &arguments) {
        return QVariant(QString(arguments.value(0).toString() + QStringLiteral("!")));
    });
    Report report(TemplateParser::parse(QStringLiteral(
        "dataset Lines all\n"
        "page P size=A4 direction=ltr\n"
        "band T type=title height=40\n"
        "  text A left=0 top=0 width=200 height=20 text=\"[Shout('one')] [Twice(2)]\"\n"
        "  subreport Copy left=0 top=20 width=300 height=10 section=Second\n"
        "band After type=summary height=20\n"
        "  text Z left=0 top=0 width=200 height=20 text=\"end\"\n"
        "page Second subreport=yes\n"
        "band R type=masterdata dataset=Lines height=20\n"
        "  text N left=0 top=0 width=200 height=20 text=\"copy [Name]\"\n")));
    report.registerFunction(QStringLiteral("twice"), [](const QVariantList &arguments) {
        return QVariant(arguments.value(0).toDouble() * 2);
    });
    report.setDataset(QStringLiteral("Lines"), &m_lines);
    const PreparedReport prepared = report.prepare();
    EXPECT_EQ(prepared.text(),
              QStringLiteral("one! 4\ncopy أول\ncopy ثان\ncopy ثالث\nend\n"));
}

TEST_F(ReportTest, PdfCarriesTheText)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const PreparedReport prepared = smallReport().prepare();
    const QString pdf = pathOf(QStringLiteral("small.pdf"));
    ASSERT_TRUE(ReportExporter::toPdf(prepared, pdf));
    QProcess process;
    process.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(30000));
    // The PDF holds shaped letters (presentation forms) and direction marks: compare letters.
    QString text = QString::fromUtf8(process.readAllStandardOutput())
                       .normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    for (const QString &expected :
         {QStringLiteral("1,234.50"), QStringLiteral("-5.25"), QStringLiteral("1,229.25"),
          QStringLiteral("كشف تجريبي"), QStringLiteral("صفحة")}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("0.00\n")));
}

TEST_F(ReportTest, BarcodesAreBarsInsideTheirQuietZoneWithTheirTextUnder)
{
    Report report(TemplateParser::parse(QStringLiteral(
        "variable code\n"
        "page P size=A4 margins=0,0,0,0 direction=ltr\n"
        "band B type=title height=100\n"
        "  barcode C left=100 top=10 width=300 height=80 source=\"[code]\" symbology=code128\n")));
    const struct
    {
        const char *value;
        bool printed;
    } cases[] = {{"AB-12", true}, {"", false}, {"عربي", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        report.setVariable(QStringLiteral("code"), QString::fromUtf8(c.value));
        const PreparedReport pages = report.prepare();
        int bars = 0;
        QStringList texts;
        for (const ReportItem &item : pages.page(0).items) {
            if (item.kind == ReportItemKind::Shape) {
                ++bars;
                // Bars keep ten modules of white on either side inside the object.
                EXPECT_GT(item.rect.left(), 100 + 5);
                EXPECT_LT(item.rect.right(), 400 - 5);
                EXPECT_EQ(item.fill, QColor(Qt::black));
            } else if (item.kind == ReportItemKind::Text) {
                texts.append(item.text);
            }
        }
        EXPECT_EQ(bars > 0, c.printed);
        EXPECT_EQ(texts, c.printed ? QStringList{QStringLiteral("AB-12")} : QStringList());
    }
}

} // namespace
