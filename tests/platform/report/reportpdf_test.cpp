#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportpdf.h"
#include "platform/report/templateparser.h"

#include "tests/support/testdatabase.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using namespace Platform;

// What a reader gets from a PDF: pdftotext's text, one line per line of the page.
QString pdfText(const QString &path, int page = 0)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    arguments << path << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text as compared: Unicode compatibility forms folded (NFKC) and the direction marks
// pdftotext puts around right-to-left lines removed.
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
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("\f"))
            result << trimmed;
    }
    return result;
}

class ReportPdfTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
    }
};

// Each text of the page on a line of its own; the PDF's text is the report's text, joined
// letters, punctuation after Latin words and amounts included.
TEST_F(ReportPdfTest, TextOfThePdfIsTheTextOfTheReport)
{
    struct Case
    {
        const char *name;
        const char *text;
    };
    const Case cases[] = {
        {"lam alef in words", "فقط ألفان دينار و 50 فلس لا غير"},
        {"lam alef with hamza and madda", "الأردن ملاحظات لإعادة الآلات"},
        {"latin with periods", "Tel. +962 6 555 1234"},
        {"abbreviations", "Ac.No. 1201005"},
        {"mixed", "دفعة على الحساب (Invoice INV-77) رقم 15"},
        {"arabic and latin", "هاتف Tel. 065551234 فاكس Fax."},
    };
    QString source = QStringLiteral("report Texts\npage P size=A4 direction=rtl\n"
                                    "band B type=title height=400\n");
    int top = 0;
    for (const Case &c : cases) {
        source += QStringLiteral("  text T%1 left=0 top=%2 width=718 height=24 text=\"%3\"\n")
                      .arg(top).arg(top).arg(QString::fromUtf8(c.text));
        top += 30;
    }
    // Amounts print through the number formats, isolated left to right inside Arabic text.
    source += QStringLiteral(
        "  text Amount left=0 top=%1 width=718 height=24 text=\"[1234567.89]\" format=\"#,##0.00\"\n"
        "  text Negative left=0 top=%2 width=718 height=24 text=\"[-20]\" format=\"#,##0.00\"\n"
        "  text Sentence left=0 top=%3 width=718 height=24 text=\"المجموع [1500.25] دينار\" format=\"#,##0.00\"\n")
                  .arg(top).arg(top + 30).arg(top + 60);
    Report report(TemplateParser::parse(source));
    const PreparedReport prepared = report.prepare();
    QStringList expected;
    for (const Case &c : cases)
        expected << QString::fromUtf8(c.text);
    expected << QStringLiteral("1,234,567.89") << QStringLiteral("-20.00")
             << QStringLiteral("المجموع 1,500.25 دينار");

    const QString path = pathOf(QStringLiteral("texts.pdf"));
    ASSERT_TRUE(ReportExporter::toPdf(prepared, path));
    EXPECT_EQ(lines(pdfText(path)).join(QLatin1Char('\n')).toStdString(),
              comparable(expected.join(QLatin1Char('\n'))).toStdString());
}

} // namespace
