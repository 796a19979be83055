/*
 * Turns a report layout and its datasets into pages of positioned items. For a section, plan sorts
 * the bands by role, runBody and runBlock walk the rows, and placeBand evaluates one band, breaks
 * the page when it does not fit and moves the items to their place. The current band, flow, line
 * and page number are shared state that expressions read back through value, call and aggregate,
 * so they must be set before anything is evaluated. Totals are gathered as data bands are placed,
 * which makes the placing order part of the result.
 */
#include "reportbuilder_p.h"

#include "report.h"
#include "reportbarcode.h"
#include "reportpainter.h"
#include "richtext.h"

#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/picturefile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTime>

#include <algorithm>
#include <numeric>

namespace Platform {

namespace {

// A text turned on its side: the text item laid out upright in the turned rectangle, painted
// into a picture at 300 dots per inch and turned by `rotation` degrees (counter-clockwise).
QImage turnedText(const ReportItem &upright, int rotation)
{
    ReportPage page;
    page.size = upright.rect.size();
    ReportItem item = upright;
    // The page is just the item's own box, so the item moves to the origin; left at its place in
    // the band it would be painted outside the image.
    item.rect = QRectF(QPointF(0, 0), upright.rect.size());
    page.items.push_back(item);
    constexpr double PixelsPerUnit = 300.0 / ReportUnitsPerInch;
    QImage image(page.size.toSize() * PixelsPerUnit, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(PixelsPerUnit, PixelsPerUnit);
    ReportPainter::paintPage(painter, page);
    // Painting must have ended before the image is read. A positive angle turns an image clockwise
    // in Qt, hence the signs: 90 gives -90, counter-clockwise, and any other rotation is turned
    // clockwise by 90. An upright 100 by 20 box comes out as 20 by 100.
    painter.end();
    return image.transformed(QTransform().rotate(rotation == 90 ? -90 : 90));
}

// The bars of a barcode object as filled rectangles fitted into `rect` (the text line under
// them when the object shows it); nothing when the value cannot be encoded.
void barcodeItems(const ReportObject &object, const ReportItem &look, const QRectF &rect,
                  const QString &value, std::vector<ReportItem> &items)
{
    const std::optional<ReportBarcode> barcode
        = ReportBarcode::encode(object.symbology, value, object.checkDigit);
    if (!barcode || barcode->size.width() <= 0 || barcode->size.height() <= 0)
        return;
    // Points become 96ths of an inch, plus 4 units: a 9-point font gives 9 * 96 / 72 + 4 = 16, so
    // a box 50 high leaves 34 for the bars. The lower bound of 1 keeps a box smaller than its text
    // line from giving bars of negative height.
    const double textHeight = object.showText ? object.font.pointSize * 96.0 / 72.0 + 4 : 0;
    const double barsHeight = std::max(1.0, rect.height() - textHeight);
    // Ten modules of white each side, the quiet zone a scanner needs to find the symbol.
    constexpr double QuietModules = 10;
    // Width and height scale apart, since a linear code carries its data across only. A symbol of
    // 90 modules in a box 220 wide gets 220 / (90 + 20) = 2 units a module, and a bar at module 0
    // starts 20 units in from the left.
    const double scaleX = rect.width() / (barcode->size.width() + 2 * QuietModules);
    const double scaleY = barsHeight / barcode->size.height();
    const QColor ink = object.color.isValid() ? object.color : QColor(Qt::black);
    for (const QRectF &bar : barcode->bars) {
        ReportItem item;
        item.kind = ReportItemKind::Shape;
        item.name = object.name;
        item.shape = ReportShape::Rectangle;
        item.frame = ReportFrame::None;
        item.fill = ink;
        item.rect = QRectF(rect.left() + (QuietModules + bar.left()) * scaleX,
                           rect.top() + bar.top() * scaleY,
                           bar.width() * scaleX, bar.height() * scaleY);
        items.push_back(std::move(item));
    }
    if (!object.showText)
        return;
    // Takes font and colour from the look and overrides what would disturb the line. Left to right
    // keeps the encoded characters in the order of the bars, also in a right-to-left report.
    ReportItem text = look;
    text.kind = ReportItemKind::Text;
    text.fill = QColor();
    text.frame = ReportFrame::None;
    text.text = barcode->text;
    text.direction = Qt::LeftToRight;
    text.horizontalAlign = Qt::AlignHCenter;
    text.wordWrap = false;
    text.rect = QRectF(rect.left(), rect.top() + barsHeight, rect.width(), textHeight);
    items.push_back(std::move(text));
}

// An explicit direction wins. Otherwise one Hebrew or Arabic letter anywhere makes the text
// right-to-left, even after Latin words; digits, punctuation and an empty text fall through to
// left-to-right.
Qt::LayoutDirection directionOf(const QString &text, ReportDirection wanted)
{
    if (wanted == ReportDirection::RightToLeft)
        return Qt::RightToLeft;
    if (wanted == ReportDirection::LeftToRight)
        return Qt::LeftToRight;
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return Qt::RightToLeft;
    }
    return Qt::LeftToRight;
}

// Translates patterns in which m is the month and n the minute to Qt's letters: "dd.mm.yyyy hh:nn"
// becomes "dd.MM.yyyy hh:mm". Each character is mapped once from the source, so an m made from n
// is not turned into M in turn.
QString qtDatePattern(const QString &pattern)
{
    QString result;
    for (const QChar c : pattern)
        result += c == QLatin1Char('m') ? QChar(QLatin1Char('M'))
                                        : (c == QLatin1Char('n') ? QChar(QLatin1Char('m')) : c);
    return result;
}

// Puts a dataset back on its row and lets its views move again, however the walk ends.
class DatasetWalk
{
public:
    DatasetWalk(Dataset *dataset, bool quiet) : m_dataset(dataset), m_quiet(quiet)
    {
        // The mark is the row at construction, so the guard must exist before the caller moves the
        // dataset.
        m_mark = dataset->bookmark();
        if (m_quiet)
            dataset->disableControls();
    }
    ~DatasetWalk()
    {
        // A destructor may not throw, least of all while a ReportError unwinds the walk, so a
        // failed return to the row is swallowed. The row is put back before the controls are
        // enabled, so that views wake up on the old row and not on the last one walked.
        try {
            if (m_mark.isValid())
                m_dataset->gotoBookmark(m_mark);
        } catch (...) {
        }
        if (m_quiet)
            m_dataset->enableControls();
    }

private:
    Dataset *m_dataset;
    bool m_quiet;
    Bookmark m_mark;
};

// The height a stretching text's box takes: its text's lines when they are more than one; a
// text on one line keeps its box (the tall line of the Arabic face exceeds a 22-unit box, yet
// its letters stand inside it), so a short name does not push what lies under it.
double stretchedHeight(const ReportItem &item, const ReportObject &object, const QRectF &rect)
{
    const double height = ReportPainter::textHeight(item.text, object.font, rect.width(),
                                                    object.wordWrap, item.direction);
    // An empty text, or one within its box, keeps the box without measuring a line.
    if (height <= rect.height())
        return rect.height();
    const double line = ReportPainter::textHeight(QStringLiteral("0"), object.font, rect.width(),
                                                  false, item.direction);
    // The half unit absorbs small differences in measured heights. With a box of 22 and a line of
    // 24, one line measures 24, which is not above 24.5, and keeps 22; two lines measuring 48 get
    // 48.
    return height > line + 0.5 ? std::max(rect.height(), height) : rect.height();
}

// The items one object of a band gave (items[first, end)), the object's designed top and
// bottom in the band, and how much taller its text made it (stretching objects).
struct PlacedObject
{
    std::size_t first = 0;
    std::size_t end = 0;
    double top = 0;
    double bottom = 0;
    double growth = 0;
};

// Lays out the rest of a band around its grown objects and returns the band's height: what
// lies below a stretching object moves down by its growth (so a name that takes two lines
// pushes the rows under it instead of covering them), and a text, shape or line designed over
// the band's whole height (a cell of a table row, a shading) takes the band's grown height, so
// a row's cells stay one height with the tallest of them. `height` is the band's height so far.
double settleGrowth(const ReportBand &band, double height,
                    const std::vector<PlacedObject> &placed, std::vector<ReportItem> &items)
{
    constexpr double Slack = 0.01;
    // Objects are settled from top to bottom, because a shift builds on the shifts of the objects
    // above, which must be final by then. The stable sort keeps objects with the same top in band
    // order.
    std::vector<std::size_t> order(placed.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t one, std::size_t other) {
        return placed[one].top < placed[other].top;
    });
    std::vector<double> shifts(placed.size(), 0);
    for (std::size_t at = 0; at < order.size(); ++at) {
        const PlacedObject &object = placed[order[at]];
        double &shift = shifts[order[at]];
        for (std::size_t above = 0; above < at; ++above) {
            const PlacedObject &grown = placed[order[above]];
            // Takes the largest push, not the sum of them. Say A spans 0 to 20 and grows 15, B
            // spans 20 to 40 and grows 10: B moves 15, and C at 40 gets 15 from A but 15 + 10 = 25
            // through B, so it moves 25. Objects beside a grown one, whose top lies above its
            // designed bottom, are not pushed by it.
            if (grown.growth > Slack && grown.bottom <= object.top + Slack)
                shift = std::max(shift, shifts[order[above]] + grown.growth);
        }
        if (shift <= 0)
            continue;
        for (std::size_t index = object.first; index < object.end; ++index)
            items[index].rect.translate(0, shift);
        // The band grows with the shifted object, so the designed space under it remains: a band
        // of 60 whose lowest object moves 25 becomes 85. An object designed below the band's own
        // height moves but does not make the band taller.
        if (object.top < band.height - Slack)
            height = std::max(height, band.height + shift + object.growth);
    }
    if (height <= band.height + Slack)
        return height;
    // Only pieces that start at the band's top are stretched; those sitting lower within their
    // object keep their height, and so do pictures and rich text. Taking the larger bottom means a
    // piece is never made shorter here.
    for (const PlacedObject &object : placed)
        if (object.top <= Slack && object.bottom >= band.height - Slack)
            for (std::size_t index = object.first; index < object.end; ++index)
                if (items[index].rect.top() <= Slack
                    && (items[index].kind == ReportItemKind::Text
                        || items[index].kind == ReportItemKind::Shape
                        || items[index].kind == ReportItemKind::Line))
                    items[index].rect.setBottom(std::max(items[index].rect.bottom(), height));
    return height;
}

} // namespace

ReportBuilder::ReportBuilder(Report &report, PreparedReport &pages, Report::PageReady pageReady)
    : m_report(report)
    , m_layout(report.layout())
    , m_variables(report.variables())
    , m_result(pages)
    , m_pageReady(std::move(pageReady))
{
    // Declares the layout variables that the report gave no value, so that value finds an empty
    // variable instead of an unknown name. The keys are lower case because value and assign look
    // them up that way.
    for (const QString &name : m_layout.variables)
        if (!m_variables.contains(name.toLower()))
            m_variables.insert(name.toLower(), QVariant());
    // Formats are resolved once here, and again in assign when a script sets one, so formatValue
    // can use object.format as it stands.
    for (ReportSection &section : m_layout.sections)
        for (ReportBand &band : section.bands)
            for (ReportObject &object : band.objects)
                object.format = Report::resolvedFormat(object.format);
}

// The order matters. Aggregates of all sections are registered first, sub-reports included,
// because placeBand gathers totals only for registered ones. Then the layout's script runs, before
// the first page exists, so that what it sets already holds there. Sections marked as sub-reports
// are skipped in the last loop and print only where an object embeds them.
void ReportBuilder::build()
{
    m_result.name = m_layout.name;
    m_result.printed = m_report.printed;
    m_result.setPreparing(true);
    for (ReportSection &section : m_layout.sections)
        registerAggregates(section, plan(section));
    if (m_layout.compiledScript)
        m_layout.compiledScript->execute(*this);
    for (ReportSection &section : m_layout.sections)
        if (!section.subReport)
            buildSection(section);
    m_result.setPreparing(false);
}

// Sorts the bands in one pass and relies on their order in the section. Group headers wait until
// the next master band claims them; details and block footers join the latest block, a detail
// footer the latest detail. Details and footers that come before any master are left out, and for
// roles held once, such as the title, the last band wins. The plan holds pointers into the
// section, so its band list must not change while a plan is in use.
ReportBuilder::Plan ReportBuilder::plan(ReportSection &section)
{
    Plan result;
    std::vector<ReportBand *> pendingHeaders;
    Block *block = nullptr;
    for (ReportBand &band : section.bands) {
        switch (band.type) {
        case ReportBandType::Title: result.title = &band; break;
        case ReportBandType::PageHeader: result.pageHeader = &band; break;
        case ReportBandType::ColumnHeader: result.columnHeader = &band; break;
        case ReportBandType::Summary: result.summary = &band; break;
        case ReportBandType::PageFooter: result.pageFooter = &band; break;
        case ReportBandType::GroupHeader: pendingHeaders.push_back(&band); break;
        case ReportBandType::MasterData:
            result.blocks.emplace_back();
            // Taken anew after each emplace_back, which may move the earlier blocks and leave an
            // older pointer dangling.
            block = &result.blocks.back();
            block->master = &band;
            block->groupHeaders = pendingHeaders;
            pendingHeaders.clear();
            break;
        case ReportBandType::DetailData:
            if (block)
                block->details.push_back({&band, nullptr});
            break;
        case ReportBandType::DetailFooter:
            if (block && !block->details.empty())
                block->details.back().footer = &band;
            break;
        case ReportBandType::GroupFooter:
            if (block)
                block->groupFooters.push_back(&band);
            break;
        case ReportBandType::MasterFooter:
            if (block)
                block->masterFooter = &band;
            break;
        }
    }
    return result;
}

// Ties each aggregate in a band's texts and script to two moments: m_accumulateOn names the data
// band whose placing feeds it, m_resetAfter the band it is written in, after which it starts over.
// Aggregates are kept apart by address, so the same SUM written in a group footer and in the
// summary runs as two totals, one per group and one over all groups.
void ReportBuilder::registerAggregates(ReportSection &section, const Plan &plan)
{
    // Picks the data band when the aggregate names none. A detail footer sums its own detail, a
    // group or master footer the master of its block. Bands such as the summary or the page footer
    // take the master of the first block, so a total over a later block has to name its band.
    auto defaultBand = [&](const ReportBand &shown) -> const ReportBand * {
        for (const Block &block : plan.blocks) {
            for (const DetailPart &detail : block.details)
                if (detail.footer == &shown)
                    return detail.data;
            for (const ReportBand *footer : block.groupFooters)
                if (footer == &shown)
                    return block.master;
            if (block.masterFooter == &shown || block.master == &shown)
                return block.master;
        }
        return plan.blocks.empty() ? nullptr : plan.blocks.front().master;
    };
    for (ReportBand &band : section.bands) {
        std::vector<const ReportAggregate *> found;
        for (const ReportObject &object : band.objects)
            if (object.compiled)
                for (const auto &segment : object.compiled->segments())
                    if (segment.expression)
                        found.insert(found.end(), segment.expression->aggregates().begin(),
                                     segment.expression->aggregates().end());
        if (band.compiledScript)
            found.insert(found.end(), band.compiledScript->aggregates().begin(),
                         band.compiledScript->aggregates().end());
        for (const ReportAggregate *aggregate : found) {
            const ReportBand *data = aggregate->band.isEmpty()
                ? defaultBand(band)
                : section.findBand(aggregate->band);
            // A section without a master band has no default, and a named band may not exist; both
            // stop the report before any page is made.
            if (!data)
                throw ReportError(QString(QStringLiteral("band ") + band.name
                                          + QStringLiteral(": no data band for ")
                                          + aggregate->function));
            m_accumulateOn[data].push_back(aggregate);
            m_resetAfter[&band].push_back(aggregate);
        }
    }
}

// Gives the section at least one page, even without data, because startPage runs before the body.
// The page count within the section starts over while m_pageNumber runs on. startPage and
// finishPage read m_section and m_plan, so both are set first; the plan is a local, so the pointer
// to it is dropped at the end.
void ReportBuilder::buildSection(ReportSection &section)
{
    Plan sectionPlan = plan(section);
    m_section = &section;
    m_plan = &sectionPlan;
    m_sectionPage = 0;
    m_inData = false;
    m_pageFlow = Flow();
    m_pageFlow.paged = true;
    startPage();
    runBody(sectionPlan, m_pageFlow);
    finishPage();
    m_plan = nullptr;
}

// Shared by page sections and sub-reports, so it places no page header or footer; those are left
// to startPage and finishPage.
void ReportBuilder::runBody(Plan &body, Flow &flow)
{
    if (body.title)
        placeBand(*body.title, flow, true);
    if (body.columnHeader)
        placeBand(*body.columnHeader, flow, true);
    for (Block &block : body.blocks)
        runBlock(block, flow);
    if (body.summary)
        placeBand(*body.summary, flow, true);
}

// Null means that the band names no dataset, and the callers then print it once. A named dataset
// that was not given is an error, so that a band bound to data does not pass for a static one.
Dataset *ReportBuilder::datasetOf(const ReportBand &band) const
{
    if (band.dataset.isEmpty())
        return nullptr;
    Dataset *dataset = m_report.dataset(band.dataset);
    if (!dataset)
        throw ReportError(QString(QStringLiteral("band ") + band.name
                                  + QStringLiteral(": dataset not given: ") + band.dataset));
    return dataset;
}

// Prints a master band with its groups, details and footers. In all-rows mode it walks the dataset
// from the first row, otherwise it prints once on the current row. A closed dataset, or an empty
// one that should be walked, leaves out the whole block, headers and footers included. Line number
// and in-data flag are put back at the end, since a sub-report may run a block inside an outer
// one.
void ReportBuilder::runBlock(Block &block, Flow &flow)
{
    ReportBand &master = *block.master;
    Dataset *dataset = datasetOf(master);
    const bool walk =
        dataset && m_report.datasetMode(master.dataset) == ReportDatasetMode::AllRows;
    if (dataset && !dataset->isActive())
        return;
    if (walk && dataset->isEmpty())
        return;
    std::optional<DatasetWalk> guard;
    if (walk) {
        // Controls are disabled only for a block without details. The guard lives until the method
        // ends, so the closing footers are placed before the dataset returns to its row.
        guard.emplace(dataset, block.details.empty());
        dataset->first();
    }
    const bool wasInData = m_inData;
    m_inData = true;
    const int savedLine = m_line;
    m_line = 0;
    std::vector<QVariant> groupValues(block.groupHeaders.size());
    bool first = true;
    while (first || (walk && !dataset->eof())) {
        ReportBand *previousBand = m_band;
        // Group conditions are evaluated as if the master were being placed, so that a bare field
        // name is looked up in the master's dataset before the other datasets.
        m_band = &master;
        std::vector<QVariant> values(block.groupHeaders.size());
        for (size_t i = 0; i < block.groupHeaders.size(); ++i)
            if (block.groupHeaders[i]->compiledCondition)
                values[i] = block.groupHeaders[i]->compiledCondition->evaluate(*this);
        m_band = previousBand;
        // Index of the outermost group that changed: 0 on the first row, which opens every group,
        // and the number of groups when none changed, which opens none.
        size_t changed = first ? 0 : values.size();
        if (!first)
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] != groupValues[i]) {
                    changed = i;
                    break;
                }
        if (!first && changed < values.size()) {
            // Footers close the inner groups first; footer k closes header (count - 1 - k).
            const size_t count = block.groupHeaders.size();
            // With three headers and a change at index 1, 3 - 1 = 2 footers are placed, the two
            // inner ones, and the loop below opens headers 1 and 2 again. A change in an outer
            // group thus closes and reopens the groups inside it, even if their own values stayed
            // the same.
            for (size_t k = 0; k < block.groupFooters.size() && k < count - changed; ++k)
                placeBand(*block.groupFooters[k], flow, true);
        }
        for (size_t i = changed; i < block.groupHeaders.size(); ++i)
            placeBand(*block.groupHeaders[i], flow, true);
        groupValues = values;
        ++m_line;
        placeBand(master, flow, true);
        for (DetailPart &detail : block.details)
            walkDetail(detail, flow);
        first = false;
        if (!walk)
            break;
        dataset->next();
    }
    // No later row can show a change any more, so all groups still open are closed here, inner
    // ones first.
    for (ReportBand *footer : block.groupFooters)
        placeBand(*footer, flow, true);
    if (block.masterFooter)
        placeBand(*block.masterFooter, flow, true);
    m_line = savedLine;
    m_inData = wasInData;
}

// Prints the rows of one detail under the current master row, numbered from 1. Before the footer
// is placed the guard has returned the dataset to its row and the outer line number is back. A
// walked detail without rows still gets its footer; one whose dataset is closed does not.
void ReportBuilder::walkDetail(DetailPart &detail, Flow &flow)
{
    Dataset *dataset = datasetOf(*detail.data);
    const bool walk =
        dataset && m_report.datasetMode(detail.data->dataset) == ReportDatasetMode::AllRows;
    if (dataset && !dataset->isActive())
        return;
    const int savedLine = m_line;
    m_line = 0;
    if (walk) {
        DatasetWalk guard(dataset, false);
        for (dataset->first(); !dataset->eof(); dataset->next()) {
            ++m_line;
            placeBand(*detail.data, flow, true);
        }
    } else {
        m_line = 1;
        placeBand(*detail.data, flow, true);
    }
    m_line = savedLine;
    if (detail.footer)
        placeBand(*detail.footer, flow, true);
}

// Asked when a page starts, to reserve the room, and when it ends, to place the band.
// m_sectionPage must already count the page, because a footer may be kept off the first one.
bool ReportBuilder::footerOnThisPage() const
{
    const ReportBand *footer = m_plan ? m_plan->pageFooter : nullptr;
    return footer && footer->visible && (m_sectionPage > 1 || footer->onFirstPage);
}

// Counts the page before anything is placed, as the headers may show its number and
// footerOnThisPage depends on it. The flow has to point at the new page's items before the first
// placeBand.
void ReportBuilder::startPage()
{
    const ReportPageSetup &setup = m_section->page;
    m_page = ReportPage();
    m_page.size = setup.size;
    m_page.direction = setup.direction;
    ++m_pageNumber;
    ++m_sectionPage;
    m_pageFlow.items = &m_page.items;
    m_pageFlow.left = setup.margins.left();
    m_pageFlow.width = m_section->contentWidth();
    m_pageFlow.y = setup.margins.top();
    m_pageFlow.top = m_pageFlow.y;
    // The footer's height is taken off in advance, so that body bands break above it: a page 1000
    // high with a bottom margin of 40 and a footer of 30 ends at 930. A roll has no bottom, so no
    // band breaks there for lack of room.
    m_pageFlow.bottom = setup.roll
        ? std::numeric_limits<double>::infinity()
        : setup.size.height() - setup.margins.bottom()
            - (footerOnThisPage() ? m_plan->pageFooter->height : 0);
    ReportBand *header = m_plan->pageHeader;
    // Headers are placed without the right to break, since a break here would start another page
    // from within startPage.
    if (header && (m_sectionPage > 1 || header->onFirstPage))
        placeBand(*header, m_pageFlow, false);
    // Repeats the column header only while a block is running. runBody places it the first time,
    // and a page begun for the summary goes without it.
    if (m_sectionPage > 1 && m_inData && m_plan->columnHeader)
        placeBand(*m_plan->columnHeader, m_pageFlow, false);
    // Moved below the headers, so that a page holding nothing else counts as empty in placeBand
    // and in "newpage".
    m_pageFlow.top = m_pageFlow.y;
}

// Places the footer at the foot of a sheet, or right under the content on a roll, whose page
// height is known only now. The page joins the result before the callback runs, so a listener
// already finds it there. Afterwards the flow has no list of items, and no band may be placed in
// it until startPage sets one.
void ReportBuilder::finishPage()
{
    const ReportPageSetup &setup = m_section->page;
    if (footerOnThisPage()) {
        if (!setup.roll)
            m_pageFlow.y = setup.size.height() - setup.margins.bottom()
                - m_plan->pageFooter->height;
        placeBand(*m_plan->pageFooter, m_pageFlow, false);
    }
    if (setup.roll)
        m_page.size.setHeight(m_pageFlow.y + setup.margins.bottom());
    m_result.addPage(m_page);
    m_page = ReportPage();
    m_pageFlow.items = nullptr;
    if (m_pageReady)
        m_pageReady(m_result);
}

// Brings one band into a page or a sub-report. Its script runs before visibility and height are
// read, so it can resize the band, hide it, or show it again after an earlier row hid it. A hidden
// band ends there: it takes no room, feeds no totals and resets none. canBreak is false for page
// headers, page footers and repeated column headers, which belong to the page being started or
// finished.
void ReportBuilder::placeBand(ReportBand &band, Flow &flow, bool canBreak)
{
    // Puts band and flow back on every way out, exceptions included. The first two members are
    // references to the current pointers, the last two hold their old values. Calls nest: a
    // sub-report places its bands while the outer band is being laid out, and a page break places
    // a footer and headers in the middle of another band.
    struct Restore
    {
        ReportBand *&band;
        Flow *&flow;
        ReportBand *previousBand;
        Flow *previousFlow;
        ~Restore()
        {
            band = previousBand;
            flow = previousFlow;
        }
    } restore{m_band, m_flow, m_band, m_flow};
    m_band = &band;
    m_flow = &flow;

    if (band.compiledScript)
        band.compiledScript->execute(*this);
    if (!band.visible)
        return;
    std::vector<ReportItem> items;
    double height = bandItems(band, flow.width, items);
    // Breaks on a pending request or for lack of room. The test against flow.top lets a band
    // taller than a whole page print on a fresh page and run over its end; without it, such a band
    // would first leave a page with nothing but headers.
    if (canBreak && flow.paged
        && (m_newPagePending || (flow.y + height > flow.bottom && flow.y > flow.top + 0.01))) {
        m_newPagePending = false;
        finishPage();
        startPage();
        // The items are made a second time because they may show the page number or the free
        // space, which changed with the page. The script is not run again.
        items.clear();
        height = bandItems(band, flow.width, items);
    }
    for (ReportItem &item : items) {
        // bandItems works from the band's own top left; the flow's offset is added only here, once
        // the page is settled.
        item.rect.translate(flow.left, flow.y);
        flow.items->push_back(std::move(item));
    }
    flow.y += height;
    // Follows the placing, so a row that moved to a new page is not yet in the totals of the
    // footer that finishPage put on the old one. Reset comes last: a footer prints its total first
    // and clears it afterwards.
    accumulate(band);
    reset(band);
    // Only noted here; the break itself happens when the next band that may break is placed.
    if (band.newPageAfter && flow.paged)
        m_newPagePending = true;
}

// Evaluates the visible objects in band order into items relative to the band's top left and
// returns the height the band needs. Each visible object leaves one PlacedObject, even when it
// yields no item, so that settleGrowth knows its designed place and its range of items. Nothing is
// put on the page here, which lets placeBand drop the items and call again after a break.
double ReportBuilder::bandItems(ReportBand &band, double width, std::vector<ReportItem> &items)
{
    std::vector<PlacedObject> placed;
    double height = band.height;
    for (const ReportObject &object : band.objects) {
        if (!object.visible)
            continue;
        placed.push_back({items.size(), items.size(), object.rect.top(), object.rect.bottom(), 0});
        // Must be called once the object's items are in the list, as it closes their range. Growth
        // is measured against the designed height and stays 0 for objects that do not stretch.
        const auto noteGrowth = [&](const QRectF &rect) {
            placed.back().end = items.size();
            if (object.stretch)
                placed.back().growth = rect.height() - object.rect.height();
        };
        QRectF rect = object.rect;
        // Comes before any stretching, because the height of a wrapped text depends on the width,
        // which the Width alignment changes.
        switch (object.bandAlign) {
        case ReportBandAlign::None: break;
        case ReportBandAlign::Left: rect.moveLeft(0); break;
        case ReportBandAlign::Right: rect.moveLeft(width - rect.width()); break;
        case ReportBandAlign::Center: rect.moveLeft((width - rect.width()) / 2); break;
        case ReportBandAlign::Width: rect.setLeft(0); rect.setWidth(width); break;
        }
        ReportItem item;
        item.name = object.name;
        item.font = object.font;
        item.color = object.color;
        item.fill = object.fill;
        item.horizontalAlign = object.horizontalAlign;
        item.verticalAlign = object.verticalAlign;
        item.wordWrap = object.wordWrap;
        item.frame = object.frame;
        item.frameWidth = object.frameWidth;
        item.frameColor = object.frameColor;
        item.lineWidth = object.lineWidth;
        item.shape = object.shape;
        item.keepAspect = object.keepAspect;
        item.centerPicture = object.centerPicture;
        switch (object.type) {
        case ReportObjectType::Text:
            item.kind = ReportItemKind::Text;
            item.text = evaluateText(object, &item.value);
            // The value is valid only when the text is a single number, date or time; the format
            // goes along just then.
            if (item.value.isValid())
                item.format = object.format;
            item.direction = directionOf(item.text, object.direction);
            if (object.stretch)
                rect.setHeight(stretchedHeight(item, object, rect));
            // The upright copy swaps the sides, so a box 20 wide and 100 high is laid out as 100
            // by 20. It is taken before fill and frame are cleared, since both go into the picture
            // with the text and would otherwise be painted twice.
            if (object.rotation != 0) {
                ReportItem upright = item;
                upright.rect = QRectF(rect.topLeft(), rect.size().transposed());
                item.kind = ReportItemKind::Picture;
                item.image = turnedText(upright, object.rotation);
                item.keepAspect = false;
                item.fill = QColor();
                item.frame = ReportFrame::None;
            }
            break;
        case ReportObjectType::Barcode: {
            const QVariant source = evaluateSource(object);
            // A double is written in full, with neither exponent nor decimals: 1e12 gives
            // 1000000000000 and 12.6 gives 13.
            barcodeItems(object, item, rect,
                         source.typeId() == QMetaType::Double
                             ? QString::number(source.toDouble(), 'f', 0)
                             : source.toString(),
                         items);
            noteGrowth(rect);
            continue;
        }
        case ReportObjectType::RichText: {
            item.kind = ReportItemKind::RichText;
            const QVariant source = evaluateSource(object);
            item.text = RichText::toHtml(source);
            item.plain = RichText::toPlainText(source);
            item.direction = directionOf(item.plain, object.direction);
            if (object.stretch)
                rect.setHeight(std::max(rect.height(),
                                        ReportPainter::richTextHeight(item.text, object.font,
                                                                      rect.width(),
                                                                      item.direction)));
            break;
        }
        case ReportObjectType::Picture:
            item.kind = ReportItemKind::Picture;
            item.image = pictureOf(evaluateSource(object));
            // With neither image nor frame there is nothing to draw, yet the object's range is
            // still closed. With a frame the empty box is kept.
            if (item.image.isNull() && object.frame == ReportFrame::None) {
                noteGrowth(object.rect);
                continue;
            }
            break;
        case ReportObjectType::Line:
            item.kind = ReportItemKind::Line;
            // The frame colour counts only while the object's own colour is black; another colour
            // set on the line wins.
            item.color = object.frameColor.isValid() && object.color == Qt::black
                ? object.frameColor
                : object.color;
            break;
        case ReportObjectType::Shape:
            item.kind = ReportItemKind::Shape;
            break;
        case ReportObjectType::SubReport:
            subReportItems(object, rect, items);
            // The rectangle comes back at least as high as the embedded content, so the band makes
            // room for it whether or not it is marked to stretch.
            height = std::max(height, rect.bottom());
            noteGrowth(object.rect);
            continue;
        }
        item.rect = rect;
        if (object.stretch || band.stretch)
            height = std::max(height, rect.bottom());
        items.push_back(std::move(item));
        noteGrowth(rect);
    }
    // Runs after the loop because an object listed later may lie above one listed earlier, so the
    // shifts need the growth of them all.
    return settleGrowth(band, height, placed, items);
}

// Runs another section's body into a list of its own, measured from 0, and then moves the items to
// the object's corner. The section's page header and footer do not print, as runBody leaves them
// out. The caller's rectangle grows to the height the flow used but never shrinks: a box of 50
// with 80 units of content becomes 80, with 30 it stays 50.
void ReportBuilder::subReportItems(const ReportObject &object, QRectF &rect,
                                   std::vector<ReportItem> &items)
{
    ReportSection *section = m_layout.findSection(object.text);
    if (!section)
        throw ReportError(QString(QStringLiteral("sub-report ") + object.name
                                  + QStringLiteral(": no page section ") + object.text));
    Plan subPlan = plan(*section);
    std::vector<ReportItem> inner;
    Flow flow;
    flow.items = &inner;
    flow.width = rect.width();
    ReportSection *outerSection = m_section;
    m_section = section;
    runBody(subPlan, flow);
    m_section = outerSection;
    for (ReportItem &item : inner) {
        item.rect.translate(rect.topLeft());
        items.push_back(std::move(item));
    }
    rect.setHeight(std::max(rect.height(), flow.y));
}

// Joins literals and formatted values. A text that is one expression alone also hands its raw
// value out through shownValue; a label followed by an amount does not, as no single value stands
// for it. Without a compiled form the text is taken as written.
QString ReportBuilder::evaluateText(const ReportObject &object, QVariant *shownValue)
{
    if (!object.compiled)
        return object.text;
    const auto &segments = object.compiled->segments();
    if (shownValue && segments.size() == 1 && segments.front().expression)
        return formatValue(segments.front().expression->evaluate(*this), object, shownValue);
    QString text;
    for (const ReportText::Segment &segment : object.compiled->segments()) {
        if (!segment.expression)
            text += segment.literal;
        else
            text += formatValue(segment.expression->evaluate(*this), object);
    }
    return text;
}

// Keeps the type of a single expression's value, so that an image, bytes or a number reach the
// picture and barcode code unformatted. Mixed text falls back to the formatted string. An object
// without a compiled text has no source, whereas evaluateText would return its plain text.
QVariant ReportBuilder::evaluateSource(const ReportObject &object)
{
    if (!object.compiled)
        return {};
    const auto &segments = object.compiled->segments();
    if (segments.size() == 1 && segments.front().expression)
        return segments.front().expression->evaluate(*this);
    return evaluateText(object);
}

// Null gives an empty text. A string is read as a number only when the object has a format or
// hides zeros, so a format for amounts also applies to amounts handed over as text. shownValue is
// written only for numbers, dates and times that are printed, and keeps its old content otherwise.
QString ReportBuilder::formatValue(const QVariant &value, const ReportObject &object,
                                   QVariant *shownValue) const
{
    if (!value.isValid() || value.isNull())
        return {};
    const QString &format = object.format;
    double number = 0;
    bool numeric = ReportExpression::isNumber(value);
    if (numeric) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString && (object.hideZero || !format.isEmpty())) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        numeric = ok;
    }
    if (numeric) {
        // Tests the value and not its printed form: 0.001 still prints under a format with two
        // decimals, while the text "0.00" counts as zero.
        if (object.hideZero && number == 0)
            return {};
        // A string parsed only for the zero test prints as it was written, so "007" keeps its
        // zeros.
        if (!ReportExpression::isNumber(value) && format.isEmpty())
            return isolatedFigure(value.toString());
        const QString text = format.isEmpty() ? ReportExpression::toText(value)
                                              : formatNumber(number, format);
        if (shownValue)
            *shownValue = number;
        return isolatedFigure(text);
    }
    if (shownValue && (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime
                       || value.typeId() == QMetaType::QTime))
        *shownValue = value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return isolatedFigure(format.isEmpty() ? ReportExpression::toText(value)
                                               : value.toDate().toString(qtDatePattern(format)));
    case QMetaType::QDateTime:
        return isolatedFigure(format.isEmpty()
                                  ? ReportExpression::toText(value)
                                  : value.toDateTime().toString(qtDatePattern(format)));
    case QMetaType::QTime:
        return isolatedFigure(format.isEmpty() ? ReportExpression::toText(value)
                                               : value.toTime().toString(qtDatePattern(format)));
    default: {
        // A figure handed over as text (a box's shown balance) keeps its minus in front too.
        const QString text = ReportExpression::toText(value);
        return readsAsFigure(text) ? isolatedFigure(text) : text;
    }
    }
}

// Accepts a ready image, encoded bytes or a file name. Bytes serve as their own cache key and file
// names get a prefix, so a logo repeated on many pages is decoded once. A null result is kept as
// well and not tried again. Relative names are resolved against the layout's folder before the key
// is made, and a file that changes during the build is not read again.
QImage ReportBuilder::pictureOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QImage)
        return value.value<QImage>();
    QByteArray key;
    QString path;
    if (value.typeId() == QMetaType::QByteArray) {
        key = value.toByteArray();
    } else {
        path = value.toString();
        if (path.isEmpty())
            return {};
        if (QFileInfo(path).isRelative() && !m_layout.folder.isEmpty())
            path = m_layout.folder + QLatin1Char('/') + path;
        key = QByteArray("file:") + path.toUtf8();
    }
    if (key.isEmpty())
        return {};
    auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd())
        return *it;
    // A picture too large to decode is left out of the page.
    QImage image = path.isEmpty() ? PictureFile::fromData(key).image
                                  : PictureFile::read(path).image;
    m_pictures.insert(key, image);
    return image;
}

// A closed or empty dataset gives an empty value, which prints as nothing. The field name is
// therefore checked only when there is a row to read.
std::optional<QVariant> ReportBuilder::fieldValue(Dataset *dataset, const QString &field,
                                                  const QString &datasetName) const
{
    if (!dataset->isActive() || dataset->isEmpty())
        return QVariant();
    Field *found = dataset->findField(field);
    if (!found)
        throw ReportError(QString(QStringLiteral("unknown field ") + datasetName
                                  + QLatin1Char('.') + field));
    return found->value();
}

// Resolves a name for expressions. An empty optional says the name is unknown here, while an
// invalid variant is a known name without a value. A single name is tried as a variable, a
// built-in, a field of the current band's dataset and a field of any open dataset, in that order,
// so a variable called page hides the page number.
std::optional<QVariant> ReportBuilder::value(const QStringList &parts)
{
    if (parts.size() == 1) {
        const QString name = parts.first().toLower();
        const auto variable = m_variables.constFind(name);
        if (variable != m_variables.constEnd())
            return *variable;
        if (name == QLatin1String("page#") || name == QLatin1String("page"))
            return double(m_pageNumber);
        // The count is not known while pages are still being built, so a mark goes into the text
        // in its place.
        if (name == QLatin1String("totalpages"))
            return QString(PreparedReport::totalPagesMark());
        if (name == QLatin1String("line#") || name == QLatin1String("line"))
            return double(m_line);
        // The room left on the page below what is placed, before the band being placed.
        if (name == QLatin1String("freespace"))
            return m_flow && m_flow->paged ? std::max(0.0, m_flow->bottom - m_flow->y)
                                           : std::numeric_limits<double>::max();
        if (m_band && !m_band->dataset.isEmpty())
            if (Dataset *dataset = m_report.dataset(m_band->dataset))
                if (dataset->isActive() && dataset->findField(parts.first()))
                    return fieldValue(dataset, parts.first(), m_band->dataset);
        // The first open dataset that has the field wins, in the order of datasetNames, so a field
        // name found in several datasets needs its dataset in front.
        for (const QString &datasetName : m_report.datasetNames()) {
            Dataset *dataset = m_report.dataset(datasetName);
            if (dataset && dataset->isActive() && dataset->findField(parts.first()))
                return fieldValue(dataset, parts.first(), datasetName);
        }
        return std::nullopt;
    }
    // The last part is the field and the one before it the dataset: a.b.c reads field c of b.
    // Datasets come first, so one that shares its name with an object or band hides their
    // properties.
    const QString &datasetName = parts.at(parts.size() - 2);
    if (m_report.hasDataset(datasetName)) {
        Dataset *dataset = m_report.dataset(datasetName);
        if (!dataset)
            return QVariant();
        return fieldValue(dataset, parts.last(), datasetName);
    }
    if (parts.size() == 2) {
        const QString property = parts.last().toLower();
        if (const ReportObject *object = m_layout.findObject(parts.first())) {
            if (property == QLatin1String("visible"))
                return object->visible;
            if (property == QLatin1String("text"))
                return object->text;
            if (property == QLatin1String("format"))
                return object->format;
        }
        if (const ReportBand *band = m_layout.findBand(parts.first())) {
            if (property == QLatin1String("visible"))
                return band->visible;
            if (property == QLatin1String("height"))
                return band->height;
        }
    }
    // Dotted names may be variables too. Only after that is a dataset which the layout declares
    // but nobody supplied reported as an error; other names stay unknown.
    const auto variable = m_variables.constFind(parts.join(QLatin1Char('.')).toLower());
    if (variable != m_variables.constEnd())
        return *variable;
    if (m_layout.findDataset(datasetName))
        throw ReportError(QString(QStringLiteral("dataset not given: ") + datasetName));
    return std::nullopt;
}

std::optional<QVariant> ReportBuilder::call(const QString &name, const QVariantList &arguments)
{
    // "newpage" in a band's script: the band starts a new page unless its page is still empty.
    if (arguments.isEmpty() && name.compare(QLatin1String("newpage"), Qt::CaseInsensitive) == 0) {
        // Runs within the band's script, so placeBand finds the flag right afterwards and breaks
        // ahead of the same band.
        if (m_flow && m_flow->paged && m_flow->y > m_flow->top + 0.01)
            m_newPagePending = true;
        return QVariant();
    }
    if (const Report::Function *function = m_report.function(name))
        return (*function)(arguments);
    return std::nullopt;
}

// Reads the total as it stands. An aggregate that met no value yet, or was just reset, has no
// entry and is answered from a fresh Accumulator; AVG then gives 0 instead of dividing by zero.
// Names other than SUM, COUNT, AVG and MIN end at the maximum.
QVariant ReportBuilder::aggregate(const ReportAggregate &aggregate)
{
    const Accumulator accumulator = m_accumulators.value(&aggregate);
    const QString &function = aggregate.function;
    if (function == QLatin1String("SUM"))
        return accumulator.sum;
    if (function == QLatin1String("COUNT"))
        return double(accumulator.count);
    if (function == QLatin1String("AVG"))
        return accumulator.count ? accumulator.sum / accumulator.count : 0.0;
    if (function == QLatin1String("MIN"))
        return accumulator.minimum;
    return accumulator.maximum;
}

// Feeds the aggregates tied to a band just placed, while that band is still current, so bare field
// names read its row. Without an argument each row counts; with one, null values are passed over.
// The values 5, null and 3 give count 2, sum 8 and minimum 3, hence an average of 4.
void ReportBuilder::accumulate(const ReportBand &band)
{
    const auto it = m_accumulateOn.constFind(&band);
    if (it == m_accumulateOn.constEnd())
        return;
    for (const ReportAggregate *aggregate : *it) {
        Accumulator &accumulator = m_accumulators[aggregate];
        if (!aggregate->argument) {
            ++accumulator.count;
            continue;
        }
        const QVariant value = aggregate->argument->evaluate(*this);
        if (!value.isValid() || value.isNull())
            continue;
        const double number = value.toDouble();
        // A count of 0 marks the first value, which seeds both bounds; this is why the count goes
        // up only after them.
        accumulator.minimum = accumulator.count ? std::min(accumulator.minimum, number) : number;
        accumulator.maximum = accumulator.count ? std::max(accumulator.maximum, number) : number;
        accumulator.sum += number;
        ++accumulator.count;
    }
}

// Removes the entries instead of zeroing them, so the next value starts from a fresh Accumulator
// and seeds minimum and maximum anew.
void ReportBuilder::reset(const ReportBand &band)
{
    const auto it = m_resetAfter.constFind(&band);
    if (it == m_resetAfter.constEnd())
        return;
    for (const ReportAggregate *aggregate : *it)
        m_accumulators.remove(aggregate);
}

// Carries out a script's assignment. Changes go into the layout itself and last beyond the current
// row, so a script that hides or recolours an object for one row must set it back for the others.
// A two-part name that is neither an object nor a band is an error, whereas an unknown single name
// creates a variable.
void ReportBuilder::assign(const QStringList &target, const QVariant &value)
{
    if (target.size() == 1) {
        const QString name = target.first().toLower();
        // While a band is being placed, a bare "visible" means that band; with no current band it
        // becomes an ordinary variable.
        if (m_band && name == QLatin1String("visible")) {
            m_band->visible = ReportExpression::isTrue(value);
            return;
        }
        m_variables.insert(name, value);
        return;
    }
    if (target.size() == 2) {
        const QString property = target.last().toLower();
        // Objects are looked up before bands, so an object hides a band of the same name, and a
        // property unknown to the object is an error without trying the band.
        if (ReportObject *object = m_layout.findObject(target.first())) {
            if (property == QLatin1String("visible"))
                object->visible = ReportExpression::isTrue(value);
            else if (property == QLatin1String("text")) {
                object->text = ReportExpression::toText(value);
                object->compile();
            } else if (property == QLatin1String("format"))
                object->format = Report::resolvedFormat(ReportExpression::toText(value));
            else if (property == QLatin1String("color"))
                object->color = QColor::fromString(ReportExpression::toText(value));
            else if (property == QLatin1String("fill"))
                object->fill = QColor::fromString(ReportExpression::toText(value));
            else if (property == QLatin1String("hidezero"))
                object->hideZero = ReportExpression::isTrue(value);
            else if (property == QLatin1String("left"))
                object->rect.moveLeft(value.toDouble());
            else if (property == QLatin1String("top"))
                object->rect.moveTop(value.toDouble());
            else if (property == QLatin1String("width"))
                object->rect.setWidth(value.toDouble());
            else if (property == QLatin1String("height"))
                object->rect.setHeight(value.toDouble());
            else
                throw ReportError(QString(QStringLiteral("unknown property ")
                                          + target.join(QLatin1Char('.'))));
            return;
        }
        if (ReportBand *band = m_layout.findBand(target.first())) {
            if (property == QLatin1String("visible"))
                band->visible = ReportExpression::isTrue(value);
            else if (property == QLatin1String("height"))
                band->height = value.toDouble();
            else
                throw ReportError(QString(QStringLiteral("unknown property ")
                                          + target.join(QLatin1Char('.'))));
            return;
        }
    }
    throw ReportError(QString(QStringLiteral("cannot assign to ") + target.join(QLatin1Char('.'))));
}

} // namespace Platform
