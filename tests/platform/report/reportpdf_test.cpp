#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportpdf.h"
#include "platform/report/templateparser.h"

#include "platform/dataset.h"
#include "tests/support/testdatabase.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using namespace Platform;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What a reader gets from a PDF: pdftotext's text of one page (1-based) or of all pages.
QString pdfText(const QString &path, int page = 0)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
}

// The text as compared: Unicode compatibility forms folded (NFKC, at most) and the direction
// marks pdftotext puts around right-to-left lines and the left-to-right parts in them removed.
QString comparable(const QString &text)
{
    QString result;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC))
        if (c.category() != QChar::Other_Format)
            result += c;
    return result;
}

QStringList lines(const QString &text)
{
    QStringList result;
    for (const QString &line : comparable(text).split(QLatin1Char('\n'))) {
        QString trimmed = line.trimmed();
        trimmed.remove(QLatin1Char('\f'));
        if (!trimmed.isEmpty())
            result << trimmed;
    }
    return result;
}

QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

class ReportPdfTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"pdftotext", "pdftoppm", "pdfinfo"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
    }
};

// Each text of the page on a line of its own. A reader of the PDF gets the report's text:
// joined letters (لا لأ لإ لآ), the period after Latin words, brackets of either direction and
// amounts. pdftotext writes a line in reading order but moves the blanks next to a
// left-to-right part of an Arabic line to its other side; so a line is compared without its
// blanks, and every word of the report must be found in it as written.
TEST_F(ReportPdfTest, TextOfThePdfIsTheTextOfTheReport)
{
    const char *texts[] = {
        "فقط ألفان دينار و 50 فلس لا غير",
        "الأردن ملاحظات لإعادة الآلات ولأن",
        "Tel. +962 6 555 1234",
        "Ac.No. 1201005",
        "هاتف Tel. 065551234 فاكس Fax. 065551235",
        "شركة النور Al Nour Trading لا غير",
        "الرصيد (مدين) لا غير",
        "Invoice (INV-77) paid",
        "Ac.No. رقم الحساب",
    };
    QString source = QStringLiteral("report Texts\nvariable Header\npage P size=A4 direction=rtl\n"
                                    "band B type=title height=600\n");
    int top = 0;
    for (const char *text : texts) {
        source += QStringLiteral("  text T%1 left=0 top=%1 width=718 height=24 text=\"%2\"\n")
                      .arg(top)
                      .arg(QString::fromUtf8(text));
        top += 30;
    }
    // Amounts print through the number formats, isolated left to right inside Arabic text; a
    // bold heading and the company header as rich text.
    const QString row = QStringLiteral("  %1 %2 left=0 top=%3 width=718 height=%4 %5\n");
    source += row.arg(QStringLiteral("text"), QStringLiteral("Amount")).arg(top).arg(24)
                  .arg(QStringLiteral("text=\"[1234567.89]\" format=\"#,##0.00\""))
        + row.arg(QStringLiteral("text"), QStringLiteral("Negative")).arg(top + 30).arg(24)
              .arg(QStringLiteral("text=\"[-20]\" format=\"#,##0.00\""))
        + row.arg(QStringLiteral("text"), QStringLiteral("Sum")).arg(top + 60).arg(24)
              .arg(QStringLiteral("text=\"المجموع [1500.25] دينار\" format=\"#,##0.00\""))
        + row.arg(QStringLiteral("text"), QStringLiteral("Bold")).arg(top + 90).arg(24)
              .arg(QStringLiteral("text=\"إجمالي المدين والدائن\" bold=yes size=14"))
        + row.arg(QStringLiteral("rich"), QStringLiteral("Head")).arg(top + 120).arg(60)
              .arg(QStringLiteral("source=\"[Header]\""));
    Report report(TemplateParser::parse(source));
    report.setVariable(QStringLiteral("Header"),
                       QStringLiteral("<p><b>شركة النور للتجارة العامة</b></p>"
                                      "<p>عمّان - الأردن Tel. 065551234</p>"));
    const PreparedReport prepared = report.prepare();
    QStringList expected;
    for (const char *text : texts)
        expected << QString::fromUtf8(text);
    expected << QStringLiteral("1,234,567.89") << QStringLiteral("-20.00")
             << QStringLiteral("المجموع 1,500.25 دينار")
             << QStringLiteral("إجمالي المدين والدائن")
             << QStringLiteral("شركة النور للتجارة العامة")
             << QStringLiteral("عمّان - الأردن Tel. 065551234");

    const QString path = pathOf(QStringLiteral("texts.pdf"));
    ASSERT_TRUE(ReportExporter::toPdf(prepared, path));
    const QStringList extracted = lines(pdfText(path));
    ASSERT_EQ(extracted.size(), expected.size())
        << extracted.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].toStdString());
        const QString wanted = comparable(expected[i]);
        EXPECT_EQ(withoutSpaces(extracted[i]).toStdString(), withoutSpaces(wanted).toStdString());
        for (const QString &word : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(extracted[i].contains(word))
                << word.toStdString() << " in " << extracted[i].toStdString();
    }
    // What a reader searches for.
    const QString all = comparable(pdfText(path));
    for (const char *phrase : {"لا غير", "الأردن", "ملاحظات", "Tel.", "Ac.No.", "1,234,567.89"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(phrase))) << phrase;
}

// A page of every kind of object: picture, rich text, line, shapes, framed and filled cells,
// amounts, bold, italic, underlined, coloured and wrapped text.
const char *LookTemplate = R"(
report Look
variable Logo Header
page P size=A5 margins=20,20,20,20 direction=rtl
band Head type=pageheader height=140
  picture logo left=0 top=0 width=60 height=30 source="[Logo]"
  rich ahead left=219 top=0 width=300 height=80 source="[Header]"
  line Rule left=0 top=90 width=519 height=0 linewidth=2
  shape Box left=0 top=100 width=519 height=36 shape=roundrect fill=#eeeeee
  text Title left=120 top=104 width=280 height=28 text="قيد محاسبي لا غير" size=14 bold=yes
band Rows type=title height=200
  text H1 left=419 top=0 width=100 height=24 text="مدين" frame=all fill=#e8e8e8 align=center
  text H2 left=319 top=0 width=100 height=24 text="دائن" frame=all fill=#e8e8e8 align=center
  text H3 left=0 top=0 width=319 height=24 text="البيان" frame=all fill=#e8e8e8
  text D1 left=419 top=24 width=100 height=24 text="[1234567.89]" format="#,##0.00" frame=all
  text C1 left=319 top=24 width=100 height=24 text="[-20]" format="#,##0.00" frame=left,bottom
  text N1 left=0 top=24 width=319 height=24 text="دفعة على Invoice INV-77 رقم 15" italic=yes
  text Wrap left=0 top=60 width=200 height=70 text="نص يلتف على أسطر الإطار الأردن لا غير" valign=top
  text Under left=219 top=60 width=300 height=24 text="Tel. 065551234" underline=yes align=left
  shape Circle left=300 top=100 width=60 height=60 shape=ellipse fill=#c0d0f0
)";

// The PDF draws what the preview draws: the page rendered from the PDF and the page painted for
// the preview differ only along the edges of shapes and letters.
TEST_F(ReportPdfTest, PagesOfThePdfLookLikeThePreview)
{
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(QColor(30, 90, 160));
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            logo.setPixelColor(x, y, QColor(220, 40, 40, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    Report report(TemplateParser::parse(QString::fromUtf8(LookTemplate)));
    report.setVariable(QStringLiteral("Logo"), png);
    report.setVariable(QStringLiteral("Header"),
                       QStringLiteral("<p align=\"right\"><b>شركة النور للتجارة</b><br/>عمّان - "
                                      "<span style=\"color:#208020\">الأردن</span></p>"));
    const PreparedReport prepared = report.prepare();
    const QString path = pathOf(QStringLiteral("look.pdf"));
    ASSERT_TRUE(ReportExporter::toPdf(prepared, path));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
                                     pathOf(QStringLiteral("look"))});
    const QImage fromPdf = QImage(pathOf(QStringLiteral("look.png")))
                               .convertToFormat(QImage::Format_Grayscale8);
    const QImage painted = ReportPainter::renderPage(prepared.page(0), 1.0)
                               .convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(fromPdf.isNull());
    ASSERT_LE(std::abs(fromPdf.width() - painted.width()), 1);
    ASSERT_LE(std::abs(fromPdf.height() - painted.height()), 1);
    // Ink is any pixel darker than light grey. An inked pixel of one picture differs when the
    // other has no ink within one pixel of it: the two rasterisers smooth the edges of lines
    // and letters a little differently.
    const int width = std::min(fromPdf.width(), painted.width());
    const int height = std::min(fromPdf.height(), painted.height());
    const auto ink = [](const QImage &image, int x, int y) {
        return image.constScanLine(y)[x] < 200;
    };
    const auto inkNear = [&](const QImage &image, int x, int y) {
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
                if (ink(image, nx, ny))
                    return true;
        return false;
    };
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inPdf = ink(fromPdf, x, y);
            const bool inPainted = ink(painted, x, y);
            if (inPdf || inPainted)
                ++inked;
            if ((inPdf && !inkNear(painted, x, y)) || (inPainted && !inkNear(fromPdf, x, y)))
                ++differing;
        }
    EXPECT_GT(inked, 8000);
    EXPECT_LT(differing, inked / 100) << differing << " of " << inked;
}

// A report of many pages: every page is in the PDF, in its order, with its number and the
// number of pages, whatever the number of threads drawing them.
TEST_F(ReportPdfTest, EveryPageInItsPlace)
{
    exec(QStringLiteral("CREATE TABLE Numbers (N INTEGER);"
                        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s"
                        " WHERE n < 400) INSERT INTO Numbers SELECT n FROM s;"));
    Dataset numbers(m_connection.get());
    numbers.setTableName(QStringLiteral("Numbers"));
    numbers.open();
    Report report(TemplateParser::parse(QStringLiteral(
        "report Lines\ndataset Numbers all\npage P size=A5 margins=20,20,20,20 direction=rtl\n"
        "band R type=masterdata dataset=Numbers height=20\n"
        "  text N left=0 top=0 width=519 height=20 text=\"سطر [Numbers.N]\"\n"
        "band F type=pagefooter height=20\n"
        "  text P left=0 top=0 width=519 height=20 text=\"صفحة [Page#] من [TotalPages]\"\n")));
    report.setDataset(QStringLiteral("Numbers"), &numbers);
    const PreparedReport prepared = report.prepare();
    const int pages = prepared.pageCount();
    ASSERT_GT(pages, 10);
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        const QString path = pathOf(QStringLiteral("lines%1.pdf").arg(threads));
        ASSERT_TRUE(ReportPdf::write(prepared, path, threads));
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path})
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
        for (const int page : {1, pages / 2, pages}) {
            const QStringList text = lines(pdfText(path, page));
            ASSERT_FALSE(text.isEmpty());
            EXPECT_EQ(withoutSpaces(text.last()).toStdString(),
                      QStringLiteral("صفحة%1من%2").arg(page).arg(pages).toStdString());
            EXPECT_EQ(withoutSpaces(text.first()).toStdString(),
                      withoutSpaces(prepared.rows(page - 1).front().front()).toStdString());
        }
    }
    EXPECT_FALSE(ReportPdf::write(PreparedReport(), pathOf(QStringLiteral("empty.pdf"))));
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("empty.pdf"))));
}

} // namespace
