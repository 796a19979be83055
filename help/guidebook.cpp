/*
 * Lays an HTML guide out as right-to-left A4 pages. The constructor takes the title and the
 * sections from the headings; pages() then parses the HTML again through blocksOf into a flat list
 * of text and picture blocks and places them from top to bottom. The contents and the body fill
 * separate PageFlow objects, because a contents row can name its page only when both are laid out.
 * Anchors join the two: anchorOf gives a section and its heading in the body the same key. The
 * pages are not kept, so writePdf lays them out afresh.
 */
#include "guidebook.h"

#include "platform/report/reportpainter.h"
#include "platform/report/reportpdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

namespace Help {

namespace {

using Platform::ReportFont;
using Platform::ReportItem;
using Platform::ReportItemKind;
using Platform::ReportPage;
using Platform::ReportPainter;

constexpr double PageWidth = 794;     // A4 in report units
constexpr double PageHeight = 1123;
constexpr double Margin = 64;
constexpr double BodyWidth = PageWidth - 2 * Margin;
constexpr double BodyTop = 64;
// Text stops at 1123 - 84 = 1039, above the foot that pages() places at 1123 - 60 = 1063; a page
// holds 1039 - 64 = 975 units of text.
constexpr double BodyBottom = PageHeight - 84;
constexpr double ListIndent = 24;
constexpr double PictureHeight = 460;   // the most a picture takes of a page
const QColor HeadingColor(0x1f, 0x3a, 0x5f);

// One paragraph, heading, list item or picture of the guide, in the order of the text.
struct Block
{
    QString text;
    QImage image;                   // a picture when not null
    QString anchor;
    int heading = 0;                // 1..3, 0 for body text
    bool listItem = false;
};

QString anchorOf(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it)
        for (const QString &name : it.fragment().charFormat().anchorNames())
            if (!name.isEmpty())
                return name;
    return {};
}

std::vector<Block> blocksOf(const QString &html, const QString &folder)
{
    QTextDocument document;
    document.setHtml(html);
    std::vector<Block> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Block text;
        text.heading = block.blockFormat().headingLevel();
        text.anchor = anchorOf(block);
        if (QTextList *list = block.textList()) {
            text.listItem = true;
            const bool numbered = list->format().style() == QTextListFormat::ListDecimal;
            // itemNumber counts from 0, so the first item reads "1. ". The marker is written into
            // the text because the fragments do not carry it.
            text.text = numbered
                ? QString::number(list->itemNumber(block) + 1) + QStringLiteral(". ")
                : QStringLiteral("• ");
        }
        // Pictures are pushed as they are met and the text only after the loop, so a picture
        // inside a paragraph comes before all of that paragraph's text.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                Block picture;
                picture.image = QImage(QDir(folder).filePath(
                    fragment.charFormat().toImageFormat().name()));
                // A picture that cannot be loaded is left out: pages() takes a null image to mean
                // a text block.
                if (!picture.image.isNull())
                    blocks.push_back(std::move(picture));
                continue;
            }
            text.text += fragment.text();
        }
        text.text.remove(QChar::ObjectReplacementCharacter);
        text.text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        // A paragraph that held only a picture adds no text block, nor does a bullet left without
        // text.
        if (!text.text.trimmed().isEmpty() && text.text.trimmed() != QStringLiteral("•"))
            blocks.push_back(std::move(text));
    }
    return blocks;
}

ReportFont fontOf(int heading)
{
    ReportFont font;
    // Headings below level 3 get the body size but stay bold.
    font.pointSize = heading == 1 ? 20 : heading == 2 ? 15 : heading == 3 ? 12.5 : 11;
    font.bold = heading > 0;
    return font;
}

ReportItem textItem(const QString &text, const ReportFont &font, const QRectF &rect,
                    Qt::Alignment align = Qt::AlignRight)
{
    ReportItem item;
    item.kind = ReportItemKind::Text;
    item.text = text;
    item.font = font;
    item.rect = rect;
    item.horizontalAlign = align;
    item.verticalAlign = Qt::AlignTop;
    item.direction = Qt::RightToLeft;
    item.wordWrap = true;
    return item;
}

// Measures with the same wrapping and direction that textItem sets; if the two differed, the
// rectangles would not fit the text drawn in them.
double heightOf(const QString &text, const ReportFont &font, double width)
{
    return ReportPainter::textHeight(text, font, width, true, Qt::RightToLeft);
}

ReportPage emptyPage()
{
    ReportPage page;
    page.size = QSizeF(PageWidth, PageHeight);
    page.direction = Qt::RightToLeft;
    return page;
}

// Pages being filled from the top: the current page is the last one, `y` where the next block
// goes on it.
class PageFlow
{
public:
    std::vector<ReportPage> pages{emptyPage()};
    double y = BodyTop;

    double room() const { return BodyBottom - y; }
    void newPage()
    {
        pages.push_back(emptyPage());
        y = BodyTop;
    }
    // Leaves y as it is: the caller moves it on by the item's height and gap.
    void add(ReportItem item)
    {
        pages.back().items.push_back(std::move(item));
    }
    int page() const { return int(pages.size()) - 1; }
};

} // namespace

std::optional<GuideBook> GuideBook::load(const QString &htmlPath)
{
    QFile file(htmlPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return GuideBook(QString::fromUtf8(file.readAll()), QFileInfo(htmlPath).absolutePath());
}

GuideBook::GuideBook(const QString &html, const QString &folder)
    : m_html(html)
    , m_folder(folder)
{
    QTextDocument document;
    document.setHtml(html);
    m_title = document.metaInformation(QTextDocument::DocumentTitle);
    bool titled = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 2)
            continue;
        const QString text = block.text().remove(QChar::ObjectReplacementCharacter).trimmed();
        // Only the first h1 sets the title. If it has an anchor it is also listed as a section of
        // level 1, which pages() leaves out of the contents.
        if (level == 1 && !titled) {
            m_title = text;
            titled = true;
        }
        const QString anchor = anchorOf(block);
        if (!anchor.isEmpty())
            m_sections.push_back({anchor, text, level});
    }
}

Platform::PreparedReport GuideBook::pages() const
{
    const std::vector<Block> blocks = blocksOf(m_html, m_folder);

    // The contents first: the title, then one row per section, its page filled in at the end.
    PageFlow contents;
    const ReportFont titleFont = fontOf(1);
    const double titleHeight = heightOf(m_title, titleFont, BodyWidth);
    contents.add(textItem(m_title, titleFont, QRectF(Margin, BodyTop, BodyWidth, titleHeight),
                          Qt::AlignHCenter));
    contents.y += titleHeight + 24;
    const QString contentsTitle = QStringLiteral("المحتويات");
    const ReportFont contentsFont = fontOf(2);
    const double contentsHeight = heightOf(contentsTitle, contentsFont, BodyWidth);
    contents.add(textItem(contentsTitle, contentsFont,
                          QRectF(Margin, contents.y, BodyWidth, contentsHeight)));
    contents.y += contentsHeight + 10;
    struct Row
    {
        QString anchor;
        int page;
        QRectF numberRect;
    };
    std::vector<Row> rows;
    ReportFont rowFont = fontOf(0);
    for (const Section &section : m_sections) {
        if (section.level == 1)
            continue;
        const double width = BodyWidth - 70;
        const double height = heightOf(section.title, rowFont, width);
        if (height > contents.room())
            contents.newPage();
        contents.add(textItem(section.title, rowFont,
                              QRectF(Margin + 70, contents.y, width, height)));
        // The row remembers its contents page, since later rows may have started another one
        // before the number is added. The number takes the left 60 units and the title starts at
        // 70, which keeps them 10 apart.
        rows.push_back({section.anchor, contents.page(), QRectF(Margin, contents.y, 60, height)});
        contents.y += height + 4;
    }

    // The text, each heading kept with the start of what follows it.
    PageFlow body;
    QHash<QString, int> sectionPages;   // by anchor
    bool titleSkipped = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block &block = blocks[i];
        if (block.heading == 1 && !titleSkipped && block.text.trimmed() == m_title) {
            titleSkipped = true;   // the contents page carries the title
            continue;
        }
        if (!block.image.isNull()) {
            QSizeF size = block.image.size();
            // Small pictures keep their size. Larger ones shrink to fit both limits: 1332 by 600
            // becomes 666 by 300, and 500 by 920 becomes 250 by 460.
            if (size.width() > BodyWidth || size.height() > PictureHeight)
                size.scale(BodyWidth, PictureHeight, Qt::KeepAspectRatio);
            if (size.height() + 8 > body.room())
                body.newPage();
            ReportItem picture;
            picture.kind = ReportItemKind::Picture;
            picture.image = block.image;
            picture.rect = QRectF(Margin + (BodyWidth - size.width()) / 2, body.y + 4,
                                  size.width(), size.height());
            body.add(std::move(picture));
            body.y += size.height() + 14;
            continue;
        }
        const ReportFont font = fontOf(block.heading);
        const double indent = block.listItem ? ListIndent : 0;
        const double width = BodyWidth - indent;
        const double height = heightOf(block.text, font, width);
        const double before = block.heading == 1 ? 20 : block.heading == 2 ? 16
                              : block.heading == 3 ? 8 : 0;
        const double after = block.heading > 0 ? 6 : block.listItem ? 3 : 8;
        double needed = before + height;
        // A heading also asks for up to 60 units of the text after it, so that it does not stand
        // alone at the foot of a page. With y at 950 the room is 89; an h2 30 high before a long
        // paragraph needs 16 + 30 + 60 = 106 and starts a new page.
        if (block.heading > 0 && i + 1 < blocks.size() && blocks[i + 1].image.isNull())
            needed += std::min(heightOf(blocks[i + 1].text, fontOf(blocks[i + 1].heading),
                                        BodyWidth), 60.0);
        // At the top of a page the block is placed whatever its height, and without the gap before
        // it. Without the test of y, a block taller than a page would leave a blank page behind
        // it.
        if (needed > body.room() && body.y > BodyTop)
            body.newPage();
        else if (body.y > BodyTop)
            body.y += before;
        // A list item is narrower but starts at the same left edge, so its 24 units of indent come
        // off the right, where a right-to-left line begins.
        ReportItem item = textItem(block.text, font, QRectF(Margin, body.y, width, height));
        if (block.heading > 0)
            item.color = HeadingColor;
        body.add(std::move(item));
        // Levels 1 and 2 are the ones the constructor lists as sections, so h3 needs no entry. The
        // page counts from 0 within the body.
        if (block.heading > 0 && block.heading < 3 && !block.anchor.isEmpty())
            sectionPages.insert(block.anchor, body.page());
        body.y += height + after;
    }

    const int contentsPages = int(contents.pages.size());
    // The number of contents pages is final only now. With 2 of them, a section on body page 3,
    // counted from 0, gets 2 + 3 + 1 = 6, the number addPage prints at its foot.
    for (const Row &row : rows)
        contents.pages[size_t(row.page)].items.push_back(
            textItem(QString::number(contentsPages + sectionPages.value(row.anchor) + 1),
                     rowFont, row.numberRect, Qt::AlignLeft));

    Platform::PreparedReport report;
    report.name = m_title;
    // Runs on from the contents pages into the body pages; the numbers in the contents rely on
    // that order.
    int number = 0;
    auto addPage = [&](ReportPage page) {
        ++number;
        const QString foot = QStringLiteral("صفحة %1 من ").arg(number)
            + Platform::PreparedReport::totalPagesMark();
        const ReportFont footFont = [] {
            ReportFont font;
            font.pointSize = 9;
            return font;
        }();
        page.items.push_back(textItem(foot, footFont,
                                      QRectF(Margin, PageHeight - 60, BodyWidth,
                                             heightOf(foot, footFont, BodyWidth)),
                                      Qt::AlignHCenter));
        report.addPage(page);
    };
    for (ReportPage &page : contents.pages)
        addPage(std::move(page));
    for (ReportPage &page : body.pages)
        addPage(std::move(page));
    return report;
}

bool GuideBook::writePdf(const QString &pdfPath) const
{
    return Platform::ReportPdf::write(pages(), pdfPath);
}

} // namespace Help
