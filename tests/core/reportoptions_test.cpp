/*
 * Checks how the options row of a company shapes a report: which header objects are seen and where
 * they stand, how high the header is, and whether its rule and the footer are printed. Each test
 * writes options into a one-row table, parses a fresh report from the template, passes both to
 * set_report_optn and then inspects the layout or the prepared text. The report must be new each
 * time, because the call changes its layout.
 */
#include "core/reportoptions.h"

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/report/templateparser.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>

namespace {

using Platform::ReportBandAlign;

// A page header with the three header objects, designed centred so that "as designed" shows,
// and the three footer objects.
const char *HeaderTemplate = R"(
dataset GroupOptions current
page P size=A4 direction=rtl
band pageheader1 type=pageheader height=10
  picture logo left=300 top=0 width=100 height=60 source="[GroupOptions.Logo]" bandalign=center frame=all
  rich ahead left=300 top=0 width=200 height=60 source="[GroupOptions.Ahead]" bandalign=center
  rich ehead left=300 top=0 width=200 height=60 source="[GroupOptions.Ehead]" bandalign=center
  line HeaderRule left=0 top=88 width=718 height=0
band Body type=title height=20
  text T left=0 top=0 width=100 height=20 text="body"
band Foot type=pagefooter height=40
  shape bot_shape left=0 top=0 width=718 height=40
  rich abot left=400 top=0 width=300 height=40 source="[GroupOptions.ABottom]"
  rich ebot left=0 top=0 width=300 height=40 source="[GroupOptions.EBottom]"
)";

// The Arabic header as a company file holds it: RTF with the letters escaped.
const char *ArabicHeaderRtf =
    "{\\rtf1\\ansi\\ansicpg1256{\\fonttbl{\\f0 Arial;}}\\pard\\rtlpar\\qr "
    "\\u1588?\\u1585?\\u1603?\\u1577? \\'c7\\'e1\\'e4\\'e6\\'d1\\par}";
// Not empty as bytes, yet it holds no text; a test on length alone would take it for a header.
const char *BlankRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard \\par}";

class ReportOptionsTest : public TestSupport::DatabaseTest
{
protected:
    // The member dataset is already built on the base class's connection when this body runs, so
    // the table can be created and then opened. The single row inserted here is the one that the
    // tests edit.
    ReportOptionsTest()
    {
        exec(QStringLiteral(
            "CREATE TABLE GroupOptions (Ahead BLOB, Ehead BLOB, Logo BLOB, ABottom BLOB,"
            " EBottom BLOB, SaleVatPc INTEGER, BillsHeader BOOLEAN NOT NULL DEFAULT 0,"
            " BillSubVatTot BOOLEAN NOT NULL DEFAULT 0, RepAllPageHd BOOLEAN NOT NULL DEFAULT 0,"
            " RepFirstPageHd BOOLEAN NOT NULL DEFAULT 0);"
            "INSERT INTO GroupOptions (SaleVatPc) VALUES (0);"));
        m_options.setTableName(QStringLiteral("GroupOptions"));
        m_options.open();
    }

    void setOptions(bool logo, bool arabic, bool english, bool billsHeader)
    {
        m_options.edit();
        // These few bytes are no complete picture; the tests need only a logo field that is not
        // empty.
        m_options.field(QStringLiteral("Logo")).setValue(logo ? QByteArray("\x89PNG") : QByteArray());
        m_options.field(QStringLiteral("Ahead"))
            .setValue(QByteArray(arabic ? ArabicHeaderRtf : BlankRtf));
        // The English text is HTML while the Arabic is RTF, so blank text must be recognised in
        // both forms; here it is a paragraph holding one space.
        m_options.field(QStringLiteral("Ehead"))
            .setValue(english ? QByteArray("<p>Al Nour Company</p>") : QByteArray("<p> </p>"));
        m_options.field(QStringLiteral("BillsHeader")).setValue(billsHeader);
        m_options.post();
    }

    Platform::Report headerReport()
    {
        return Platform::Report(Platform::TemplateParser::parse(QString::fromUtf8(HeaderTemplate)));
    }

    Platform::Dataset m_options{m_connection.get()};
};

TEST_F(ReportOptionsTest, HeaderFollowsLogoAndTexts)
{
    struct Expected
    {
        bool visible;
        ReportBandAlign align;
    };
    struct Case
    {
        bool logo, arabic, english;
        Expected logoObject, arabicObject, englishObject;
    };
    const Expected hidden{false, ReportBandAlign::Center};
    const Expected designed{true, ReportBandAlign::Center};
    const Expected width{true, ReportBandAlign::Width};
    const Expected left{true, ReportBandAlign::Left};
    const Expected right{true, ReportBandAlign::Right};
    // One item alone takes the full width. With two, Arabic stands right and English left, and a
    // logo takes the side left free. With none or all three the design is left untouched, which
    // shows as Center, the alignment in the template.
    const Case cases[] = {
        {true, false, false, width, hidden, hidden},
        {false, true, false, hidden, width, hidden},
        {false, false, true, hidden, hidden, width},
        {false, true, true, hidden, right, left},
        {true, true, false, left, right, hidden},
        {true, false, true, right, hidden, left},
        {false, false, false, designed, designed, designed},
        {true, true, true, designed, designed, designed},
    };
    for (const bool billsHeader : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "logo " << c.logo << " arabic " << c.arabic
                                            << " english " << c.english << " header "
                                            << billsHeader);
            setOptions(c.logo, c.arabic, c.english, billsHeader);
            Platform::Report report = headerReport();
            Core::set_report_optn(report, m_options);
            const std::pair<const char *, Expected> objects[] = {
                {"logo", c.logoObject}, {"ahead", c.arabicObject}, {"ehead", c.englishObject}};
            for (const auto &[name, expected] : objects) {
                const Platform::ReportObject *object = report.layout().findObject(QLatin1String(name));
                ASSERT_TRUE(object);
                // Turning BillsHeader off hides all three objects, even those the table calls
                // visible, but the alignment is still expected as if they were shown.
                EXPECT_EQ(object->visible, expected.visible && billsHeader) << name;
                EXPECT_EQ(object->bandAlign, expected.align) << name;
            }
        }
    }
}

TEST_F(ReportOptionsTest, HeaderHeightFooterAndPrintedTexts)
{
    setOptions(true, true, false, true);
    m_options.edit();
    m_options.field(QStringLiteral("SaleVatPc")).setValue(4);
    m_options.field(QStringLiteral("BillSubVatTot")).setValue(false);
    m_options.field(QStringLiteral("ABottom")).setValue(QByteArray("عنوان الشركة"));
    m_options.post();
    Platform::Report report = headerReport();
    Core::set_report_optn(report, m_options);
    // The template's height of 10 is replaced: a SaleVatPc of 4 gives 120, which fits 30 units a
    // step.
    EXPECT_EQ(report.layout().findBand(QStringLiteral("pageheader1"))->height, 120);
    for (const char *name : {"abot", "ebot", "bot_shape"})
        EXPECT_FALSE(report.layout().findObject(QLatin1String(name))->visible) << name;
    const Platform::PreparedReport prepared = report.prepare();
    // The company name comes out as plain letters from both kinds of RTF escape in the header. The
    // logo adds no text, and the hidden English header and footer add no lines.
    EXPECT_EQ(prepared.text(), QStringLiteral("شركة النور\nbody\n"));

    m_options.edit();
    m_options.field(QStringLiteral("BillSubVatTot")).setValue(true);
    m_options.field(QStringLiteral("BillsHeader")).setValue(false);
    m_options.post();
    Platform::Report withFooter = headerReport();
    Core::set_report_optn(withFooter, m_options);
    // With the header switched off its space stays, so the body starts at the same height whether
    // or not the header is printed.
    EXPECT_EQ(withFooter.layout().findBand(QStringLiteral("pageheader1"))->height, 120);
    // BillSubVatTot now lets the footer through, and the Arabic address is printed after the body.
    EXPECT_EQ(withFooter.prepare().text(), QStringLiteral("body\nعنوان الشركة\n"));
}

// The header's rule is printed only inside the space the company leaves for the header: with
// less space it would cross the first lines of the page.
TEST_F(ReportOptionsTest, TheHeaderRuleStaysInsideTheHeaderSpace)
{
    setOptions(false, true, false, true);
    const struct
    {
        int space;   // SaleVatPc
        bool ruled;
    } cases[] = {{0, false}, {2, false}, {3, true}, {4, true}};
    // The rule lies at 88 in the template. At 30 units a step a space of 2 gives 60 and would
    // leave it outside, while 3 gives 90 and just holds it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.space);
        m_options.edit();
        m_options.field(QStringLiteral("SaleVatPc")).setValue(c.space);
        m_options.post();
        Platform::Report report = headerReport();
        Core::set_report_optn(report, m_options);
        EXPECT_EQ(report.layout().findObject(QStringLiteral("HeaderRule"))->visible, c.ruled);
        // Only the rule depends on the space; the Arabic header stays visible even when the space
        // is 0.
        EXPECT_TRUE(report.layout().findObject(QStringLiteral("ahead"))->visible);
    }
}

} // namespace
