#include "reportoptions.h"

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/report/richtext.h"

namespace Core {

using Platform::ReportBandAlign;

namespace {

struct HeaderCase
{
    bool logo;
    bool arabic;
    bool english;
    // Per object: shown, and its alignment (None keeps the designed one).
    bool showLogo;
    ReportBandAlign logoAlign;
    bool showArabic;
    ReportBandAlign arabicAlign;
    bool showEnglish;
    ReportBandAlign englishAlign;
};

// Which header objects print and where, by what the company has: a logo (L), an Arabic header
// text (A) and an English one (E).
const HeaderCase HeaderCases[] = {
    // L      A      E      logo                          ahead                          ehead
    {true, false, false, true, ReportBandAlign::Width, false, ReportBandAlign::None, false, ReportBandAlign::None},
    {false, true, false, false, ReportBandAlign::None, true, ReportBandAlign::Width, false, ReportBandAlign::None},
    {false, false, true, false, ReportBandAlign::None, false, ReportBandAlign::None, true, ReportBandAlign::Width},
    {false, true, true, false, ReportBandAlign::None, true, ReportBandAlign::Right, true, ReportBandAlign::Left},
    {true, true, false, true, ReportBandAlign::Left, true, ReportBandAlign::Right, false, ReportBandAlign::None},
    {true, false, true, true, ReportBandAlign::Right, false, ReportBandAlign::None, true, ReportBandAlign::Left},
    {false, false, false, true, ReportBandAlign::None, true, ReportBandAlign::None, true, ReportBandAlign::None},
    {true, true, true, true, ReportBandAlign::None, true, ReportBandAlign::None, true, ReportBandAlign::None},
};

void applyHeader(Platform::ReportTemplate &layout, const char *name, bool shown,
                 ReportBandAlign align, bool billsHeader)
{
    Platform::ReportObject *object = layout.findObject(QLatin1String(name));
    if (!object)
        return;
    object->visible = shown && billsHeader;
    if (shown && align != ReportBandAlign::None)
        object->bandAlign = align;
}

} // namespace

void set_report_optn(Platform::Report &report, Platform::Dataset &groupOptions)
{
    if (!groupOptions.isActive())
        groupOptions.open();
    report.setDataset(QStringLiteral("GroupOptions"), &groupOptions,
                      Platform::ReportDatasetMode::CurrentRow);
    Platform::ReportTemplate &layout = report.layout();

    if (Platform::ReportBand *band = layout.findBand(QStringLiteral("pageheader1"))) {
        band->height = groupOptions.field(QStringLiteral("SaleVatPc")).asInt() * 30;
        // The rule under the header's space belongs to that space: where the company leaves
        // less space than designed, a rule below it would run through the first lines of the
        // page (the document's captions), so it is not printed.
        for (Platform::ReportObject &object : band->objects)
            if (object.type == Platform::ReportObjectType::Line
                && object.rect.top() >= band->height)
                object.visible = false;
    }

    const bool footer = groupOptions.field(QStringLiteral("BillSubVatTot")).asBool();
    for (const char *name : {"ebot", "abot", "bot_shape"})
        if (Platform::ReportObject *object = layout.findObject(QLatin1String(name)))
            object->visible = footer;

    const bool logo = !groupOptions.field(QStringLiteral("Logo")).asBytes().isEmpty();
    const bool arabic =
        !Platform::RichText::isBlank(groupOptions.field(QStringLiteral("Ahead")).value());
    const bool english =
        !Platform::RichText::isBlank(groupOptions.field(QStringLiteral("Ehead")).value());
    const bool billsHeader = groupOptions.field(QStringLiteral("BillsHeader")).asBool();
    for (const HeaderCase &c : HeaderCases) {
        if (c.logo != logo || c.arabic != arabic || c.english != english)
            continue;
        applyHeader(layout, "logo", c.showLogo, c.logoAlign, billsHeader);
        applyHeader(layout, "ahead", c.showArabic, c.arabicAlign, billsHeader);
        applyHeader(layout, "ehead", c.showEnglish, c.englishAlign, billsHeader);
        break;
    }
}

} // namespace Core
