/*
 * Checks that template text becomes a ReportTemplate, that mistakes are reported with a useful
 * message, and that the template files of the project parse. Templates are read line by line and
 * ownership follows from order: bands belong to the page above them, objects and scripts to the
 * band above them. Parsing also compiles embedded expressions and scripts, so their errors show up
 * before a report is prepared.
 */
#include "platform/report/templateparser.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace Platform;

TEST(TemplateParserTest, ReadsPageBandsAndObjects)
{
    const ReportTemplate layout = TemplateParser::parse(QStringLiteral(
        "# a comment\n"
        "report Sample\n"
        "variable NoInWords title\n"
        "dataset fbills current\n"
        "dataset Checks all\n"
        "page Main size=A5 orientation=landscape margins=10,20,30,40 direction=rtl\n"
        "band pageheader1 type=pageheader height=60\n"
        "  rich ahead left=0 top=0 width=300 height=50 source=\"[GroupOptions.Ahead]\" bandalign=4\n"
        "band Lines type=masterdata dataset=Checks height=20 stretch=yes\n"
        "  text Amount left=10 top=0 width=100 height=20 text=\"[Checks.Ch_Amnt1]\" "
        "format=\"#,##0.00\" hidezero=yes frame=left,bottom align=center color=#ff0000\n"
        "  script\n"
        "    begin\n"
        "      if Line# = 1 then Amount.Visible := True\n"
        "    end\n"
        "  end\n"
        "band Sign type=summary height=40\n"
        "  text Note left=0 top=0 width=200 height=20 text=\"قال \\\"نعم\\\"\\nسطر\"\n"));
    EXPECT_EQ(layout.name, QStringLiteral("Sample"));
    EXPECT_EQ(layout.variables, QStringList({QStringLiteral("NoInWords"), QStringLiteral("title")}));
    ASSERT_EQ(layout.datasets.size(), 2u);
    EXPECT_EQ(layout.datasets[0].mode, ReportDatasetMode::CurrentRow);
    EXPECT_EQ(layout.datasets[1].mode, ReportDatasetMode::AllRows);
    ASSERT_EQ(layout.sections.size(), 1u);
    const ReportSection &section = layout.sections.front();
    // A5 is 210 by 148 mm; at 96 units to the inch that is about 794 by 559, with the longer side
    // across because of landscape.
    EXPECT_EQ(section.page.size, QSizeF(794, 559));
    // The four numbers are left, top, right and bottom, the order of QMarginsF.
    EXPECT_EQ(section.page.margins, QMarginsF(10, 20, 30, 40));
    // The script in the second band has an inner begin and end before its own closing end. Finding
    // the third band shows that reading went on correctly after the block.
    ASSERT_EQ(section.bands.size(), 3u);
    EXPECT_EQ(section.bands[0].type, ReportBandType::PageHeader);
    EXPECT_EQ(section.bands[0].objects[0].type, ReportObjectType::RichText);
    EXPECT_EQ(section.bands[0].objects[0].bandAlign, ReportBandAlign::Width);
    const ReportBand &lines = section.bands[1];
    EXPECT_EQ(lines.dataset, QStringLiteral("Checks"));
    EXPECT_TRUE(lines.stretch);
    ASSERT_TRUE(lines.compiledScript);
    const ReportObject &amount = lines.objects[0];
    EXPECT_EQ(amount.rect, QRectF(10, 0, 100, 20));
    EXPECT_EQ(amount.format, QStringLiteral("#,##0.00"));
    EXPECT_TRUE(amount.hideZero);
    // A comma-separated frame list is combined into flags, so the other two sides stay off.
    EXPECT_EQ(amount.frame, ReportFrame::Left | ReportFrame::Bottom);
    EXPECT_EQ(amount.horizontalAlign, Qt::AlignHCenter);
    EXPECT_EQ(amount.color, QColor(255, 0, 0));
    // Escapes in quoted values are resolved while parsing: \" becomes a quote and \n a real line
    // break.
    EXPECT_EQ(section.bands[2].objects[0].text, QStringLiteral("قال \"نعم\"\nسطر"));
    // Text objects default to the page's reading side.
    EXPECT_EQ(section.bands[2].objects[0].horizontalAlign, Qt::AlignRight);
}

TEST(TemplateParserTest, NamesTheLineOfAMistake)
{
    struct Case
    {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"report X\nband B type=nonsense height=1\n", "line 2"},
        {"band B type=title height=1\n  text T text=\"[1 +]\"\n", "object T"},
        {"text T left=1\n", "outside a band"},
        {"band B type=title height=1\nscript\n  Visible := False\n", "without 'end'"},
        {"page P size=huge\n", "bad page size"},
        {"band B type=title height=abc\n", "bad number"},
        {"band B type=title height=1\n  barcode C source=\"1\" symbology=qr\n",
         "bad symbology qr"},
        {"band B type=title height=1\n  text T text=\"1\" rotation=45\n", "bad rotation 45"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            TemplateParser::parse(QString::fromUtf8(c.text));
            // Reached only when parse() accepts the text; without it a mistake that goes unnoticed
            // would pass the test.
            ADD_FAILURE() << "no error";
        } catch (const ReportError &error) {
            EXPECT_TRUE(error.userMessage().contains(QLatin1String(c.message)))
                << error.userMessage().toStdString();
        }
    }
}

TEST(TemplateParserTest, ShippedTemplatesParse)
{
    // The macro has to expand to a string literal, as QStringLiteral needs one at compile time.
    const QDir folder(QStringLiteral(DAFATIR_TEMPLATES_DIR));
    const QStringList names = folder.entryList(QDir::Files);
    // A wrong or empty folder would otherwise let the loop below pass without parsing anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        // Template files carry no extension, so names with a dot are taken for something else and
        // skipped.
        if (name.contains(QLatin1Char('.')))
            continue;
        SCOPED_TRACE(name.toStdString());
        const ReportTemplate layout = TemplateParser::parseFile(folder.filePath(name));
        // The name on the report line must match the file name exactly, including case.
        EXPECT_EQ(layout.name, name);
        EXPECT_FALSE(layout.sections.empty());
    }
}

} // namespace
