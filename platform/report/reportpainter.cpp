/*
 * Lays out and draws report items in report units, leaving the scale to the painter it is given.
 * Measuring and painting share their steps: textHeight() and textLayout() use the same fonts, wrap
 * options and line loop, and both rich text paths go through setupDocument(), so a height measured
 * while preparing a page fits what is painted later. paintPage() walks the items and hands each to
 * the helper for its kind, and renderPage() wraps it to give a picture. The reference device and
 * the default families are made on first use and then shared, while finished fonts are cached per
 * thread.
 */
#include "reportpainter.h"

#include "platform/arabicface.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace Platform {

namespace {

// QTextLayout handles its text as a single paragraph and breaks at a line separator character, not
// at '\n'. One character replaces one, so positions in the text stay the same.
QString paragraphText(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    return result;
}

// AlignAbsolute keeps left and right as written; without it Qt swaps them for right-to-left text.
// With wrapping on, a word wider than the line is split instead of running out of it. Design
// metrics keep glyph widths unrounded, so the line breaks do not depend on a pixel grid.
QTextOption textOption(Qt::Alignment horizontal, Qt::LayoutDirection direction, bool wordWrap)
{
    QTextOption option;
    option.setAlignment(horizontal | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    return option;
}

// Lays the text out in `width` and returns the height used.
double layoutLines(QTextLayout &layout, double width)
{
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width is what decides how much text the line takes, so it must come before
        // the height is read. Three lines of 15 units land at 0, 15 and 30, and the function
        // returns 45.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void setupDocument(QTextDocument &document, const QString &html, const ReportFont &font,
                   double width, Qt::LayoutDirection direction)
{
    // The device and the default font go in before the HTML, and the width last, so that the text
    // is laid out with its final settings.
    document.documentLayout()->setPaintDevice(ReportPainter::referenceDevice());
    document.setDefaultFont(ReportPainter::font(font));
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(direction);
    option.setUseDesignMetrics(true);
    document.setDefaultTextOption(option);
    // Qt gives a document a margin of its own, which would add to Padding and make
    // richTextHeight() too tall.
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(width);
}

void drawFrame(QPainter &painter, const ReportItem &item)
{
    if (item.frame == ReportFrame::None)
        return;
    painter.setPen(QPen(item.frameColor, item.frameWidth));
    const QRectF &r = item.rect;
    // A full frame is one rectangle, so its corners are joined. The brush is cleared because
    // drawRect() would otherwise fill over the content, which is painted before the frame.
    if (item.frame == ReportFrame::All) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        return;
    }
    // The sides are bit flags tested one by one: Left with Bottom draws two lines.
    if (item.frame & ReportFrame::Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame & ReportFrame::Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (item.frame & ReportFrame::Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (item.frame & ReportFrame::Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawText(QPainter &painter, const ReportItem &item)
{
    if (item.text.isEmpty())
        return;
    QPointF origin;
    const std::unique_ptr<QTextLayout> layout = ReportPainter::textLayout(item, origin);
    painter.save();
    // The clip reaches one unit past the rectangle so that glyph edges on the border are not
    // shaved. Intersecting keeps a clip the caller has set, and the restore below lifts this one
    // before the frame is drawn.
    painter.setClipRect(item.rect.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    painter.setPen(item.color);
    layout->draw(&painter, origin);
    painter.restore();
}

void drawRichText(QPainter &painter, const ReportItem &item)
{
    if (item.text.isEmpty())
        return;
    QTextDocument document;
    const QPointF origin = ReportPainter::richTextDocument(item, document);
    const QRectF inner = item.rect.adjusted(ReportPainter::Padding, 0, -ReportPainter::Padding, 0);
    painter.save();
    // From here on coordinates are the document's own, with its top left at (0, 0), which is why
    // the clip starts at zero and not at the item's position.
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, inner.width(), inner.height());
    // This colour applies to text whose HTML names no colour itself.
    context.palette.setColor(QPalette::Text, item.color);
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

void drawPicture(QPainter &painter, const ReportItem &item)
{
    if (item.image.isNull())
        return;
    const QRectF target = ReportPainter::pictureRect(item);
    painter.drawImage(target, item.image);
}

void drawShape(QPainter &painter, const ReportItem &item)
{
    // A shape's outline takes its colour from the frame but its thickness from lineWidth, unlike
    // drawFrame(), which uses frameWidth. Without a frame there is no outline.
    painter.setPen(item.frame == ReportFrame::None ? QPen(Qt::NoPen)
                                                    : QPen(item.frameColor, item.lineWidth));
    // The fill is done here and not in paintPage(), so that it follows the ellipse or the rounded
    // corners instead of covering the whole rectangle.
    painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
    switch (item.shape) {
    case ReportShape::Rectangle:
        painter.drawRect(item.rect);
        break;
    case ReportShape::RoundRect: {
        // An eighth of the shorter side: an 80 by 40 shape gets corners of radius 5.
        const double radius = std::min(item.rect.width(), item.rect.height()) / 8;
        painter.drawRoundedRect(item.rect, radius, radius);
        break;
    }
    case ReportShape::Ellipse:
        painter.drawEllipse(item.rect);
        break;
    }
}

} // namespace

QPaintDevice *ReportPainter::referenceDevice()
{
    // Made once, even when several threads ask at the same moment, and kept for the whole run, so
    // the pointer stays valid for the fonts and layouts using it.
    static QImage *device = [] {
        auto *image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // QImage takes its resolution in dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
        const int dotsPerMeter = int(std::lround(ReportUnitsPerInch / 0.0254));
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QStringList ReportPainter::defaultFamilies()
{
    // Looked up on the first call and then fixed, so a face installed later is not noticed. With
    // neither the program's faces nor DejaVu Sans the list is empty, and font() leaves the family
    // to Qt.
    static const QStringList families = [] {
        const QStringList installed = QFontDatabase::families();
        const QStringList faces = programFaces(installed);
        if (!faces.isEmpty())
            return faces;
        return installed.contains(QLatin1String("DejaVu Sans"))
            ? QStringList{QStringLiteral("DejaVu Sans")}
            : QStringList();
    }();
    return families;
}

QString ReportPainter::defaultFamily()
{
    // value(0) gives an empty string when the list is empty, where indexing would be out of range.
    return defaultFamilies().value(0);
}

QFont ReportPainter::font(const ReportFont &reportFont)
{
    // Each thread keeps the fonts it made: a copy shares the font engines already found, where
    // a new font would look them up again under the font database's lock.
    thread_local QHash<QString, QFont> made;
    // The key holds each property the code below reads, for example "DejaVu Sans|12|b-u" for bold
    // underlined text. A property added to the font must be added here too, or two different fonts
    // would share one entry.
    const QString key = reportFont.family + QLatin1Char('|')
        + QString::number(reportFont.pointSize) + QLatin1Char('|')
        + QLatin1Char(reportFont.bold ? 'b' : '-') + QLatin1Char(reportFont.italic ? 'i' : '-')
        + QLatin1Char(reportFont.underline ? 'u' : '-');
    const auto found = made.constFind(key);
    if (found != made.constEnd())
        return *found;
    QFont font;
    // A face the template names comes first; the screen's faces draw what it lacks.
    QStringList families = defaultFamilies();
    if (!reportFont.family.isEmpty()) {
        // Removing the face first keeps it from being listed twice when it is also a default.
        families.removeAll(reportFont.family);
        families.prepend(reportFont.family);
    }
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSizeF(reportFont.pointSize > 0 ? reportFont.pointSize : 10);
    font.setBold(reportFont.bold);
    font.setItalic(reportFont.italic);
    font.setUnderline(reportFont.underline);
    // Hinting fits glyphs to whole pixels and would change their widths from one resolution to
    // another.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Ties the point size to the reference resolution: 10 points at 96 dpi are about 13.3 units
    // high.
    const QFont resolved(font, referenceDevice());
    made.insert(key, resolved);
    return resolved;
}

std::unique_ptr<QTextLayout> ReportPainter::textLayout(const ReportItem &item, QPointF &origin)
{
    const QRectF inner = item.rect.adjusted(Padding, 0, -Padding, 0);
    auto layout = std::make_unique<QTextLayout>(paragraphText(item.text), font(item.font),
                                                referenceDevice());
    layout->setTextOption(textOption(item.horizontalAlign, item.direction, item.wordWrap));
    // Keeps the shaped glyphs for drawing; otherwise they are shaped a second time.
    layout->setCacheEnabled(true);
    // An item narrower than its two paddings would give a negative width: 3 units wide leaves -1,
    // which is raised to 1.
    const double height = layoutLines(*layout, std::max(1.0, inner.width()));
    origin = textOrigin(item, height);
    return layout;
}

QRectF ReportPainter::pictureRect(const ReportItem &item)
{
    QRectF target = item.rect;
    // A 200 by 100 image in a 50 by 50 rectangle becomes 50 by 25, placed 12.5 units down when
    // centred and at the top left otherwise. Without keepAspect the image is stretched to the
    // rectangle.
    if (item.keepAspect) {
        QSizeF size = item.image.size();
        size.scale(item.rect.size(), Qt::KeepAspectRatio);
        target.setSize(size);
        if (item.centerPicture)
            target.moveCenter(item.rect.center());
    }
    return target;
}

QPointF ReportPainter::textOrigin(const ReportItem &item, double height)
{
    const QRectF inner = item.rect.adjusted(Padding, 0, -Padding, 0);
    double top = inner.top();
    // Text taller than the item starts above it: 30 units in a height of 20 start 5 units higher
    // when centred and 10 when aligned to the bottom. drawText() then clips what sticks out.
    if (item.verticalAlign & Qt::AlignVCenter)
        top += (inner.height() - height) / 2;
    else if (item.verticalAlign & Qt::AlignBottom)
        top += inner.height() - height;
    return QPointF(inner.left(), top);
}

// Rich text starts at the top of the item; verticalAlign plays no part.
QPointF ReportPainter::richTextDocument(const ReportItem &item, QTextDocument &document)
{
    const QRectF inner = item.rect.adjusted(Padding, 0, -Padding, 0);
    setupDocument(document, item.text, item.font, inner.width(), item.direction);
    return inner.topLeft();
}

double ReportPainter::textHeight(const QString &text, const ReportFont &font, double width,
                                 bool wordWrap, Qt::LayoutDirection direction)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(paragraphText(text), ReportPainter::font(font), referenceDevice());
    // The alignment does not change the height, so a fixed one will do. The direction and wrapping
    // must be those of the item to be painted.
    layout.setTextOption(textOption(Qt::AlignLeft, direction, wordWrap));
    return layoutLines(layout, std::max(1.0, width - 2 * Padding));
}

double ReportPainter::richTextHeight(const QString &html, const ReportFont &font, double width,
                                     Qt::LayoutDirection direction)
{
    if (html.isEmpty())
        return 0;
    QTextDocument document;
    setupDocument(document, html, font, std::max(1.0, width - 2 * Padding), direction);
    return document.size().height();
}

void ReportPainter::paintPage(QPainter &painter, const ReportPage &page)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Items are painted in list order, so a later one covers an earlier one. Saving and restoring
    // around each keeps its pen, brush and clip from reaching the next.
    for (const ReportItem &item : page.items) {
        painter.save();
        if (item.fill.isValid() && item.kind != ReportItemKind::Shape)
            painter.fillRect(item.rect, item.fill);
        switch (item.kind) {
        case ReportItemKind::Text:
            drawText(painter, item);
            drawFrame(painter, item);
            break;
        case ReportItemKind::RichText:
            drawRichText(painter, item);
            drawFrame(painter, item);
            break;
        case ReportItemKind::Picture:
            drawPicture(painter, item);
            drawFrame(painter, item);
            break;
        case ReportItemKind::Line:
            painter.setPen(QPen(item.color, item.lineWidth));
            // The line is the rectangle's diagonal, so a height of 0 gives a horizontal line and a
            // width of 0 a vertical one.
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case ReportItemKind::Shape:
            drawShape(painter, item);
            break;
        }
        painter.restore();
    }
}

QImage ReportPainter::renderPage(const ReportPage &page, double pixelsPerUnit,
                                 const QRectF &highlight)
{
    // Rounded up so that a partial last pixel is kept, and at least 1, since an image of no size
    // cannot be painted on.
    const QSize size(std::max(1, int(std::ceil(page.size.width() * pixelsPerUnit))),
                     std::max(1, int(std::ceil(page.size.height() * pixelsPerUnit))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(pixelsPerUnit, pixelsPerUnit);
    paintPage(painter, page);
    // Painted after the page, under the same scale, so the mark lies over the text and its
    // rectangle stays in page units.
    if (!highlight.isNull())
        painter.fillRect(highlight, QColor(255, 200, 0, 90));
    return image;
}

} // namespace Platform
