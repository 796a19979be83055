/*
 * Turns a laid-out report page into the bytes of a PDF content stream. build() sets the page's
 * coordinate system, then hands each item to a drawing method, and all of these append operators
 * to the shared buffer m_out. Text is first shaped into runs of placed glyphs, through a cache and
 * a shortcut for plain figures, and the runs then go to drawRuns() and glyphRun(). While runs are
 * collected, their glyphs are registered with the font set and, where it needs them, their texts
 * are learned, so this has to happen before glyphRun() asks for a glyph's text. Besides the
 * visible glyphs, glyphRun() writes invisible letters, so that copied or searched text comes out
 * in reading order.
 */
#include "pdfpagecontent.h"

#include "pdfwriter.h"
#include "reportpainter.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Platform {

namespace {

// Characters that draw nothing of their own: direction marks, joiners, line separators.
bool drawsNothing(QChar c)
{
    // The format category takes in the zero-width joiners, the direction marks and the isolates,
    // so one test covers them; the two separators have categories of their own.
    return c.category() == QChar::Other_Format || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// True for a text made only of combining marks (shadda, fatha, an accent).
bool isMarks(const QString &text)
{
    // A glyph whose text is unknown yields an empty string. Were that counted as marks, glyphRun()
    // would merge such a glyph into the group of the glyph before it.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isMark())
            return false;
    return true;
}

// A point of a glyph run, to the hundredth of a unit.
quint64 pointKey(const QPointF &point)
{
    // Each coordinate goes through a signed and then an unsigned 32-bit value, so a negative y
    // cannot spill its sign bits into the half that holds x. The point (1.5, -0.25) gives 150 in
    // the upper half and the 32-bit pattern of -25 in the lower.
    return quint64(quint32(qint32(std::lround(point.x() * 100)))) << 32
        | quint32(qint32(std::lround(point.y() * 100)));
}

// Used by learn(), so that direction marks and joiners do not become part of the text recorded for
// a glyph.
QString visibleText(const QString &text)
{
    QString result;
    for (const QChar c : text)
        if (!drawsNothing(c))
            result += c;
    return result;
}

// A glyph number as a two-byte hex string, as shown with Identity-H.
void appendGlyph(QByteArray &out, quint32 glyph)
{
    static const char digits[] = "0123456789ABCDEF";
    // Keeps the low 16 bits, four digits in all: glyph 0x01A3 becomes <01A3>. The array has no
    // terminating zero, which is why its length is passed along with it.
    const char text[6] = {'<', digits[(glyph >> 12) & 15], digits[(glyph >> 8) & 15],
                          digits[(glyph >> 4) & 15], digits[glyph & 15], '>'};
    out.append(text, 6);
}

// PDF user space has 72 points to the inch, so a length in report units times this factor is a
// length in points.
constexpr double PointsPerUnit = 72.0 / ReportUnitsPerInch;
// Bezier handle length for a quarter circle of radius 1.
constexpr double Kappa = 0.5522847498;

} // namespace

// picture() calls imageName for each image it draws, and the number it returns becomes part of the
// resource name, as in /Im3.
PdfPageContent::PdfPageContent(PdfFontSet &fonts, std::function<int(const QImage &)> imageName)
    : m_fonts(fonts), m_imageName(std::move(imageName))
{
}

// The trailing space lets callers append the next operand or an operator directly.
void PdfPageContent::number(double value)
{
    PdfWriter::appendNumber(m_out, value);
    m_out += ' ';
}

// Adds the rectangle to the current path without painting it; the caller follows with f, S or W n.
void PdfPageContent::rect(const QRectF &r)
{
    number(r.x());
    number(r.y());
    number(r.width());
    number(r.height());
    m_out += "re ";
}

// RG sets the stroking colour and rg the filling one, with components from 0 to 1. The alpha of
// the colour is not written.
void PdfPageContent::color(const QColor &c, bool stroke)
{
    number(c.redF());
    number(c.greenF());
    number(c.blueF());
    m_out += stroke ? "RG\n" : "rg\n";
}

// Items are written in list order, so a later item covers an earlier one where they overlap.
QByteArray PdfPageContent::build(const ReportPage &page)
{
    // The previous call moved the buffer out, so each page starts from a fresh one.
    m_out = QByteArray();
    m_out.reserve(m_reserve);
    // Report units, y downwards, as the painter draws them.
    number(PointsPerUnit);
    // The matrix sends (x, y) to (s·x, H − s·y), with s the points per unit and H the page height
    // in points. The top of the page, y = 0, thus lands at H, since PDF counts y upwards. Pictures
    // and glyphs come out upside down under this matrix unless they flip themselves back, as
    // picture() and glyphRun() do.
    m_out += "0 0 ";
    number(-PointsPerUnit);
    m_out += "0 ";
    number(page.size.height() * PointsPerUnit);
    // 2 J gives lines square ends that reach half the line width past their end points, and 2 j
    // gives bevelled joins. Both hold for the whole page.
    m_out += "cm 2 J 2 j\n";
    for (const ReportItem &item : page.items) {
        // The background comes first so that the content lies on top of it. A shape is left out
        // because shape() fills its own outline; filling its box here would show colour in the
        // corners around an ellipse.
        if (item.fill.isValid() && item.kind != ReportItemKind::Shape)
            fillRect(item.rect, item.fill);
        switch (item.kind) {
        case ReportItemKind::Text:
            // The frame follows the content here and in the next two cases, so its lines are not
            // covered by a picture or by text that reaches the edge.
            text(item);
            frame(item);
            break;
        case ReportItemKind::RichText:
            richText(item);
            frame(item);
            break;
        case ReportItemKind::Picture:
            picture(item);
            frame(item);
            break;
        case ReportItemKind::Line:
            line(item);
            break;
        case ReportItemKind::Shape:
            shape(item);
            break;
        }
    }
    // Remembers the largest page so far plus an eighth, so that later pages seldom need to grow
    // the buffer: a page of 80000 bytes makes the next one reserve 90000.
    m_reserve = std::max(m_reserve, m_out.size() + m_out.size() / 8);
    return std::move(m_out);
}

void PdfPageContent::fillRect(const QRectF &r, const QColor &c)
{
    color(c, false);
    rect(r);
    m_out += "f\n";
}

// Draws the chosen sides of the item's box, centred on its edges, so half of the line width falls
// outside the box.
void PdfPageContent::frame(const ReportItem &item)
{
    if (item.frame == ReportFrame::None)
        return;
    color(item.frameColor, true);
    number(item.frameWidth);
    m_out += "w ";
    const QRectF &r = item.rect;
    // Four sides are drawn as one closed rectangle, which gives joined corners instead of eight
    // separate line ends.
    if (item.frame == ReportFrame::All) {
        rect(r);
        m_out += "S\n";
        return;
    }
    // Each side is a subpath of its own, and the single S at the end strokes them all. The square
    // line ends set in build() fill the corner where two chosen sides meet.
    const auto segment = [this](QPointF a, QPointF b) {
        number(a.x());
        number(a.y());
        m_out += "m ";
        number(b.x());
        number(b.y());
        m_out += "l ";
    };
    if (item.frame & ReportFrame::Left)
        segment(r.topLeft(), r.bottomLeft());
    if (item.frame & ReportFrame::Right)
        segment(r.topRight(), r.bottomRight());
    if (item.frame & ReportFrame::Top)
        segment(r.topLeft(), r.topRight());
    if (item.frame & ReportFrame::Bottom)
        segment(r.bottomLeft(), r.bottomRight());
    m_out += "S\n";
}

// The line is the diagonal from the left top to the right bottom of the rectangle. A rectangle of
// zero height gives a horizontal line and one of zero width a vertical line.
void PdfPageContent::line(const ReportItem &item)
{
    color(item.color, true);
    number(item.lineWidth);
    m_out += "w ";
    number(item.rect.left());
    number(item.rect.top());
    m_out += "m ";
    number(item.rect.right());
    number(item.rect.bottom());
    m_out += "l S\n";
}

void PdfPageContent::shape(const ReportItem &item)
{
    // For a shape the frame only says whether there is an outline: any value but None strokes all
    // of it, with the item's lineWidth and not its frameWidth.
    const bool stroke = item.frame != ReportFrame::None;
    const bool fill = item.fill.isValid();
    if (stroke) {
        color(item.frameColor, true);
        number(item.lineWidth);
        m_out += "w ";
    }
    if (fill)
        color(item.fill, false);
    const QRectF &r = item.rect;
    const auto moveTo = [this](double x, double y) {
        number(x);
        number(y);
        m_out += "m ";
    };
    const auto lineTo = [this](double x, double y) {
        number(x);
        number(y);
        m_out += "l ";
    };
    const auto curveTo = [this](double x1, double y1, double x2, double y2, double x, double y) {
        for (const double v : {x1, y1, x2, y2, x, y})
            number(v);
        m_out += "c ";
    };
    switch (item.shape) {
    case ReportShape::Rectangle:
        rect(r);
        break;
    case ReportShape::RoundRect: {
        // The corner radius is an eighth of the shorter side: a box of 80 by 40 gets a radius of
        // 5, and handles of about 2.76. The path starts after the top left corner and runs
        // clockwise as seen on the page.
        const double radius = std::min(r.width(), r.height()) / 8;
        const double k = radius * Kappa;
        moveTo(r.left() + radius, r.top());
        lineTo(r.right() - radius, r.top());
        curveTo(r.right() - radius + k, r.top(), r.right(), r.top() + radius - k, r.right(),
                r.top() + radius);
        lineTo(r.right(), r.bottom() - radius);
        curveTo(r.right(), r.bottom() - radius + k, r.right() - radius + k, r.bottom(),
                r.right() - radius, r.bottom());
        lineTo(r.left() + radius, r.bottom());
        curveTo(r.left() + radius - k, r.bottom(), r.left(), r.bottom() - radius + k, r.left(),
                r.bottom() - radius);
        lineTo(r.left(), r.top() + radius);
        curveTo(r.left(), r.top() + radius - k, r.left() + radius - k, r.top(),
                r.left() + radius, r.top());
        m_out += "h ";
        break;
    }
    case ReportShape::Ellipse: {
        const double rx = r.width() / 2;
        const double ry = r.height() / 2;
        const double cx = r.center().x();
        const double cy = r.center().y();
        const double kx = rx * Kappa;
        const double ky = ry * Kappa;
        // Starts at the rightmost point and goes round in four quarter curves, through the bottom,
        // the left and the top, back to the start.
        moveTo(cx + rx, cy);
        curveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
        curveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
        curveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
        curveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
        m_out += "h ";
        break;
    }
    }
    // B fills and then strokes, so the outline stays whole on top of the fill. With neither
    // wanted, n still ends the path, because a path left open would run into the operators that
    // follow.
    m_out += stroke && fill ? "B\n" : stroke ? "S\n" : fill ? "f\n" : "n\n";
}

void PdfPageContent::picture(const ReportItem &item)
{
    if (item.image.isNull())
        return;
    const QRectF target = ReportPainter::pictureRect(item);
    // An image fills the unit square with its top at y = 1. This matrix sends (u, v) to (left +
    // u·width, bottom − v·height), so v = 1 lands on the top of the target and the negative height
    // undoes the flip of the page. q and Q keep the matrix from reaching later items.
    m_out += "q ";
    number(target.width());
    m_out += "0 0 ";
    number(-target.height());
    number(target.left());
    number(target.bottom());
    m_out += "cm /Im" + QByteArray::number(m_imageName(item.image)) + " Do Q\n";
}

const PdfFontSet::Face &PdfPageContent::faceOf(const QRawFont &font)
{
    // The entry is a reference to the stored pointer, null on first use, so filling it in below
    // also fills the cache. Runs keep such pointers too, so a face has to stay at its address for
    // as long as this object is used.
    const PdfFontSet::Face *&face = m_faces[font];
    if (!face)
        face = &m_fonts.faceOf(font);
    return *face;
}

void PdfPageContent::text(const ReportItem &item)
{
    if (item.text.isEmpty())
        return;
    // The reference points into the cache, so it must not be held across another call to shaped(),
    // which may clear or rearrange the cache.
    const Shaped &layout = shaped(item);
    m_out += "q ";
    // The clip is one unit larger than the box on each side, so ink that reaches just past the
    // edge is not cut off. q and Q around it end the clip with this item.
    rect(item.rect.adjusted(-1, -1, 1, 1));
    m_out += "W n\n";
    drawRuns(layout.runs, ReportPainter::textOrigin(item, layout.height), item.color, item.font);
    m_out += "Q\n";
}

// Returns the runs of a text with positions relative to the layout, and the height that text()
// needs to place them. Colour, page position and vertical alignment are applied later, so items
// that differ in nothing else share one entry.
const PdfPageContent::Shaped &PdfPageContent::shaped(const ReportItem &item)
{
    const ReportFont &font = item.font;
    // Whatever changes the runs has to be in the key. The separators keep neighbouring fields
    // apart, and the flags share one number: bold is 1, italic 2, underline 4, wrapping 8, then
    // direction from bit 4 and alignment from bit 8. Bold, wrapped, left-to-right text aligned
    // left gives 1 + 8 + 0 + 256 = 265. The width counts to the hundredth of a unit.
    const QString key = item.text + QChar(0x1f) + font.family + QChar(0x1f)
        + QString::number(font.pointSize) + QChar(0x1f)
        + QString::number(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2
                          | int(item.wordWrap) << 3 | int(item.direction) << 4
                          | int(item.horizontalAlign) << 8)
        + QChar(0x1f) + QString::number(qRound(item.rect.width() * 100));
    const auto found = m_shaped.constFind(key);
    if (found != m_shaped.constEnd())
        return *found;
    // Bounds the memory used by a long report. Dropping everything costs some reshaping but never
    // changes the result.
    if (m_shaped.size() > 3000)
        m_shaped.clear();
    Shaped figures;
    // shapeFigures() leaves its result untouched when it returns false, and the full layout below
    // takes over.
    if (shapeFigures(item, figures))
        return *m_shaped.insert(key, std::move(figures));
    QPointF origin;
    const std::unique_ptr<QTextLayout> layout = ReportPainter::textLayout(item, origin);
    Shaped result;
    const QString text = layout->text();
    // Only strong directions count here. Digits are weak, so right-to-left text with a plain
    // amount in it is not treated as mixed.
    bool leftToRight = false;
    bool rightToLeft = false;
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        leftToRight = leftToRight || direction == QChar::DirL;
        rightToLeft = rightToLeft || direction == QChar::DirR || direction == QChar::DirAL;
    }
    const bool mixed = leftToRight && rightToLeft;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine textLine = layout->lineAt(i);
        std::vector<Run> runs = runsOf(textLine, text);
        // Needs all runs of the line together, since the punctuation and the part it belongs to
        // may be in different runs.
        if (mixed)
            keepPunctuationWithItsPart(textLine, text, runs);
        std::move(runs.begin(), runs.end(), std::back_inserter(result.runs));
        // Each line overwrites the value, so the bottom edge of the last line remains as the
        // height.
        result.height = textLine.y() + textLine.height();
    }
    return *m_shaped.insert(key, std::move(result));
}

namespace {

const QString FigureCharacters = QStringLiteral("0123456789.,-+/:%() ");

// The four directional isolates, U+2066 to U+2069, which can be wrapped around an amount without
// showing.
bool isIsolateMark(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2069;
}

} // namespace

// Measures the figure characters of a font once, by laying out a probe text. An entry is stored
// before the checks, so a font that fails them is not probed again. Such an entry may be half
// filled, hence callers must look at usable first.
const PdfPageContent::Figures &PdfPageContent::figuresOf(const ReportItem &item)
{
    const ReportFont &font = item.font;
    const QString key = font.family + QChar(0x1f) + QString::number(font.pointSize)
        + QChar(0x1f)
        + QString::number(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2);
    const auto found = m_figures.constFind(key);
    if (found != m_figures.constEnd())
        return *found;
    Figures &figures = m_figures[key];
    ReportItem probe;
    probe.font = font;
    probe.direction = Qt::LeftToRight;
    probe.horizontalAlign = Qt::AlignLeft;
    probe.verticalAlign = Qt::AlignTop;
    probe.wordWrap = false;
    // Twenty characters give twenty groups of 21. Each character is thus seen before '0' and,
    // apart from the space, before its successor in the list, while the space is seen before every
    // character. Kerning between such pairs shows up as differing advances below and rules the
    // font out.
    for (const QChar c : FigureCharacters)
        probe.text += c + FigureCharacters;
    // An advance is measured as the distance to the next glyph, so the last character of the probe
    // needs one more glyph after it.
    probe.text += QLatin1Char('0');
    // Wide enough that the probe, which also has wrapping off, is not limited by its box.
    probe.rect = QRectF(0, 0, 100000, 100);
    QPointF origin;
    const std::unique_ptr<QTextLayout> layout = ReportPainter::textLayout(probe, origin);
    if (layout->lineCount() != 1)
        return figures;
    const QTextLine textLine = layout->lineAt(0);
    const std::vector<Run> runs = runsOf(textLine, layout->text());
    struct Placed
    {
        double x;
        int run;
        quint32 glyph;
    };
    // One entry of figures.runs for each font, however often the layout split its runs.
    std::vector<Placed> placed;
    for (const Run &run : runs) {
        int font = 0;
        // Looks for a font already listed, so that a figure's run number stands for its font and
        // can be compared between occurrences.
        while (font < int(figures.runs.size()) && !(figures.runs[size_t(font)].font == run.font))
            ++font;
        if (font == int(figures.runs.size())) {
            // The copy serves as a template: it keeps the font, the face and the underline, while
            // shapeFigures() fills in glyphs and positions.
            figures.runs.push_back(run);
            figures.runs.back().glyphs.clear();
            figures.runs.back().positions.clear();
        }
        for (qsizetype k = 0; k < run.glyphs.size(); ++k) {
            // The shortcut puts all glyphs on one baseline, so a font that shifts one of them up
            // or down cannot use it.
            if (run.positions[k].y() != runs[0].positions[0].y())
                return figures;
            placed.push_back({run.positions[k].x(), font, run.glyphs[k]});
        }
    }
    // One glyph for each character is required; a ligature or an extra glyph would break the
    // pairing by index below.
    if (placed.size() != size_t(probe.text.size()))
        return figures;
    // Runs may arrive grouped by font. On a single left-to-right line, sorting by x brings the
    // glyphs back into text order, so that placed[i] belongs to character i.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.x < b.x; });
    for (size_t i = 0; i + 1 < placed.size(); ++i) {
        const QChar c = probe.text[qsizetype(i)];
        const Figures::Figure figure{placed[i].run, placed[i].glyph,
                                     placed[i + 1].x - placed[i].x};
        const auto known = figures.figures.constFind(c);
        // The first occurrence sets the figure, and later ones must agree in font, glyph and
        // advance. A font whose digits change with their neighbours fails here.
        if (known == figures.figures.constEnd()) {
            figures.figures.insert(c, figure);
        } else if (known->run != figure.run || known->glyph != figure.glyph
                   || std::abs(known->advance - figure.advance) > 0.001) {
            return figures;
        }
    }
    figures.baseline = runs[0].positions[0].y();
    figures.height = textLine.height();
    figures.usable = figures.figures.size() == FigureCharacters.size();
    return figures;
}

// Builds the run of a plain amount by adding up measured advances, without a text layout. The
// glyphs were registered with the font set when figuresOf() collected the probe's runs, so
// runsOf() is not needed again.
bool PdfPageContent::shapeFigures(const ReportItem &item, Shaped &result)
{
    if (item.direction != Qt::LeftToRight)
        return false;
    QString text;
    text.reserve(item.text.size());
    for (const QChar c : item.text) {
        // Isolates draw nothing, so an amount wrapped in them is shaped like the bare amount.
        if (isIsolateMark(c))
            continue;
        if (!FigureCharacters.contains(c))
            return false;
        text += c;
    }
    // Text with a space at either end is left to the full layout. The test for empty text also
    // protects front() and back() when the item held nothing but isolates.
    if (text.isEmpty() || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    const Figures &figures = figuresOf(item);
    if (!figures.usable)
        return false;
    double width = 0;
    for (const QChar c : text)
        width += figures.figures.value(c).advance;
    // The padding is taken off both sides, and at least one unit remains. Text wider than this
    // returns false and goes to the full layout, which can wrap it.
    const double available = std::max(1.0, item.rect.width() - 2 * ReportPainter::Padding);
    if (width > available)
        return false;
    // With 100 units available and a width of 40, right alignment starts at 60, centring at 30 and
    // any other alignment at 0. The offset counts from the inner edge of the padding.
    double x = 0;
    if (item.horizontalAlign & Qt::AlignRight)
        x = available - width;
    else if (item.horizontalAlign & Qt::AlignHCenter)
        x = (available - width) / 2;
    int current = -1;
    for (const QChar c : text) {
        const Figures::Figure &figure = figures.figures[c];
        // A change of font starts a new run from its template. The initial -1 matches no run, so
        // the first character always opens one.
        if (figure.run != current) {
            result.runs.push_back(figures.runs[size_t(figure.run)]);
            current = figure.run;
        }
        result.runs.back().glyphs.push_back(figure.glyph);
        result.runs.back().positions.push_back(QPointF(x, figures.baseline));
        x += figure.advance;
    }
    result.height = figures.height;
    return true;
}

// Collects the glyph runs of a line, or of a part of it, and makes sure that each glyph in them is
// registered with the font set before it is drawn.
std::vector<PdfPageContent::Run> PdfPageContent::runsOf(const QTextLine &textLine,
                                                        const QString &text, int from,
                                                        int length)
{
    std::vector<Run> runs;
    // learn() goes through the whole line, so once in a call is enough even when several runs ask
    // for it.
    bool learned = false;
    for (const QGlyphRun &glyphRun : textLine.glyphRuns(from, length)) {
        Run run;
        run.font = glyphRun.rawFont();
        run.face = &faceOf(run.font);
        run.glyphs = glyphRun.glyphIndexes();
        run.positions = glyphRun.positions();
        run.rightToLeft = glyphRun.isRightToLeft();
        run.underline = glyphRun.underline();
        // Glyph numbers have meaning only within a face, so the face number fills the upper half
        // of the key.
        const quint64 face = quint64(run.face->number()) << 32;
        bool allKnown = true;
        for (const quint32 glyph : std::as_const(run.glyphs))
            if (!m_known.contains(face | glyph)) {
                allKnown = false;
                break;
            }
        if (!allKnown) {
            // use() stands first because it must run for every run with new glyphs; behind
            // !learned it would be skipped once the line had been learned.
            if (!m_fonts.use(*run.face, run.glyphs) && !learned) {
                learn(textLine, text);
                learned = true;
            }
            for (const quint32 glyph : std::as_const(run.glyphs))
                m_known.insert(face | glyph);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

void PdfPageContent::richText(const ReportItem &item)
{
    if (item.text.isEmpty())
        return;
    // Draws the document piece by piece: block, line, then fragment, since colour and style can
    // change with each fragment and a fragment can span several lines.
    QTextDocument document;
    const QPointF origin = ReportPainter::richTextDocument(item, document);
    const QRectF inner = item.rect.adjusted(ReportPainter::Padding, 0, -ReportPainter::Padding, 0);
    m_out += "q ";
    // Clips to the inner box, without the extra unit that text() allows.
    rect(QRectF(origin, inner.size()));
    m_out += "W n\n";
    QAbstractTextDocumentLayout *documentLayout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || !block.isVisible())
            continue;
        const QPointF blockOrigin = origin + documentLayout->blockBoundingRect(block).topLeft();
        // A block's layout reads its text from the block; its own text() is empty.
        const QString text = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine textLine = layout->lineAt(i);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Fragment positions count from the start of the document and line positions from
                // the start of the block. In a block at 120, a fragment at 125 with 10 characters
                // covers 5 up to 15, so it overlaps a line that starts at 8 and is skipped for one
                // that starts at 15.
                const int from = fragment.position() - block.position();
                if (from >= textLine.textStart() + textLine.textLength()
                    || from + fragment.length() <= textLine.textStart())
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                // A fragment without a colour of its own has no brush and takes the colour of the
                // item.
                const QColor shown = format.foreground().style() == Qt::NoBrush
                    ? item.color
                    : format.foreground().color();
                // Only bold and italic matter to the drawing below, which compares them with the
                // face actually used; size and face come from the run itself.
                ReportFont wanted = item.font;
                wanted.bold = format.font().bold();
                wanted.italic = format.font().italic();
                drawRuns(runsOf(textLine, text, from, fragment.length()), blockOrigin, shown,
                         wanted);
            }
        }
    }
    m_out += "Q\n";
}

void PdfPageContent::drawRuns(const std::vector<Run> &runs, const QPointF &origin,
                              const QColor &shown, const ReportFont &wanted)
{
    if (runs.empty())
        return;
    color(shown, false);
    // Points where more than one glyph starts: a blank glyph there takes no room (the text
    // layout draws the marks that keep amounts left to right as spaces of no width).
    QSet<quint64> seen;
    // Gathered over all runs, because the blank and the glyph that shares its point may belong to
    // different runs. The keys use positions without the origin, and glyphRun() must look them up
    // in the same way.
    QSet<quint64> crowded;
    for (const Run &run : runs)
        for (const QPointF &position : run.positions) {
            const quint64 key = pointKey(position);
            if (seen.contains(key))
                crowded.insert(key);
            else
                seen.insert(key);
        }
    for (const Run &run : runs) {
        glyphRun(run, origin, wanted, crowded);
        if (run.underline && !run.glyphs.isEmpty()) {
            const double size = run.font.pixelSize();
            // Start values that the first glyph replaces; the run is known to have one.
            double left = 1e300;
            double right = -1e300;
            for (qsizetype k = 0; k < run.glyphs.size(); ++k) {
                left = std::min(left, run.positions[k].x());
                right = std::max(right, run.positions[k].x()
                                            + run.face->advance(run.glyphs[k]) * size);
            }
            // The underline is a filled rectangle in the text colour set above, at least half a
            // unit thick and centred on the font's underline position. With the line at y = 20 and
            // a thickness of 1 it runs from 19.5 to 20.5.
            const double thickness = std::max(0.5, run.font.lineThickness());
            const double y = origin.y() + run.positions[0].y() + run.font.underlinePosition();
            rect(QRectF(origin.x() + left, y - thickness / 2, right - left, thickness));
            m_out += "f\n";
        }
    }
}

// Writes one text object. Plain glyphs go into TJ arrays, while glyphs whose own text would read
// wrongly are drawn with an empty text and covered by invisible letters.
void PdfPageContent::glyphRun(const Run &run, const QPointF &origin, const ReportFont &wanted,
                              const QSet<quint64> &crowded)
{
    const QList<quint32> &glyphs = run.glyphs;
    const QList<QPointF> &positions = run.positions;
    if (glyphs.isEmpty())
        return;
    const QRawFont &font = run.font;
    const PdfFontSet::Face &face = *run.face;
    const double size = font.pixelSize();
    if (size <= 0)
        return;
    // Slant and weight are imitated only when the style is wanted and the face found does not have
    // it; otherwise the effect would be applied twice.
    const bool slant = wanted.italic && !face.isItalic();
    const bool embolden = wanted.bold && !face.isBold();
    // Strokes the outlines as well as filling them, in the fill colour.
    const QByteArray drawMode = embolden ? "2 Tr " : "0 Tr ";
    m_out += "BT /F" + QByteArray::number(face.number()) + ' ';
    number(size);
    m_out += "Tf " + drawMode;
    if (embolden) {
        // The outline is a thirtieth of the font size thick, so size 12 gives 0.4.
        number(size / 30);
        m_out += "w ";
    }
    // Sets an absolute text matrix, whatever was shown before. The -1 turns the glyphs upright
    // again on the flipped page, and 0.2 moves a point 10 units above the baseline 2 units to the
    // right. widthScale stretches the glyph sideways.
    const auto placeAt = [&](double x, double y, double widthScale) {
        number(widthScale);
        m_out += "0 ";
        number(slant ? 0.2 : 0);
        m_out += "-1 ";
        number(x);
        number(y);
        m_out += "Tm ";
    };
    const auto sameOrigin = [&](qsizetype a, qsizetype b) {
        return std::abs(positions[a].x() - positions[b].x()) < 0.01
            && std::abs(positions[a].y() - positions[b].y()) < 0.01;
    };
    double penX = 0;
    double lineY = 0;
    // True while a TJ array is open. Any other operator has to close the array first, and clearing
    // the flag makes the next glyph set a new matrix and open a new array.
    bool placed = false;
    const auto glyph = [&](qsizetype k) {
        const QPointF at = origin + positions[k];
        // A change of height needs a new matrix, as the numbers inside a TJ array move the pen
        // only along the line.
        if (!placed || std::abs(at.y() - lineY) > 0.0005) {
            if (placed)
                m_out += "] TJ ";
            placeAt(at.x(), at.y(), 1);
            m_out += '[';
            lineY = at.y();
            placed = true;
            penX = at.x();
        } else {
            // Whole thousandths of an em; the pen is followed where they put it, so the
            // rounding never adds up along a line.
            const long long adjustment = std::llround((penX - at.x()) * 1000 / size);
            // A positive number in a TJ array moves the pen back. With the pen at 50, the glyph at
            // 49.4 and size 12, the number is 0.6 · 1000 / 12 = 50, and the pen returns to 49.4.
            if (adjustment != 0) {
                PdfWriter::appendNumber(m_out, double(adjustment));
                penX -= adjustment * size / 1000;
            }
        }
        appendGlyph(m_out, glyphs[k]);
        // Follows the pen as a reader moves it, so the advance has to agree with the glyph width
        // given in the PDF font.
        penX += face.advance(glyphs[k]) * size;
    };
    // Letters of the text layer drawn nowhere: in the run's font, invisible, at their place.
    const auto addLetters = [&](const std::vector<Run::Added> &letters) {
        // Closes an open array before the mode changes. Mode 3 shows nothing but still counts as
        // text, and drawMode at the end makes later glyphs visible again.
        if (placed)
            m_out += "] TJ ";
        placed = false;
        m_out += "3 Tr ";
        for (const Run::Added &added : letters) {
            placeAt(origin.x() + added.position.x(), origin.y() + added.position.y(),
                    added.width / size);
            appendGlyph(m_out, layerCode(face, added.letter));
            m_out += " Tj ";
        }
        m_out += drawMode;
    };
    // Written ahead of the run's glyphs, so that opening punctuation also comes first in the order
    // of the stream.
    if (!run.before.empty())
        addLetters(run.before);
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        // Blank here includes a glyph whose text is not known. Drawing it would add a stray space
        // to the text at a point where another glyph stands.
        if (crowded.contains(pointKey(positions[k]))
            && textOf(face, glyphs[k]).trimmed().isEmpty())
            continue;
        // This glyph's letter has been moved to another run by keepPunctuationWithItsPart(). It is
        // still drawn, but its replacement text holds nothing beyond the byte order mark, so it is
        // not read twice.
        if (!run.silent.empty() && run.silent[size_t(k)]) {
            if (placed)
                m_out += "] TJ ";
            placed = false;
            m_out += "/Span << /ActualText <FEFF> >> BDC ";
            glyph(k);
            m_out += "] TJ EMC ";
            placed = false;
            continue;
        }
        // The glyphs drawn at this glyph's point and the marks (shadda, harakat) set over it.
        qsizetype last = k;
        // Extends the group while the next glyph starts at the same point as glyph k or is a mark,
        // so a letter with shadda and fatha becomes one group of three glyphs.
        while (last + 1 < glyphs.size()
               && (sameOrigin(k, last + 1) || isMarks(textOf(face, glyphs[last + 1]))))
            ++last;
        QString text = textOf(face, glyphs[k]);
        for (qsizetype g = k + 1; g <= last; ++g)
            text += textOf(face, glyphs[g]);
        const bool mirrored = run.rightToLeft && text.size() == 1 && text[0].hasMirrored();
        // The usual case: one glyph with at most one UTF-16 unit of text, or with none known, goes
        // straight into the current array.
        if (last == k && text.size() < 2 && !mirrored) {
            glyph(k);
            continue;
        }
        if (mirrored)
            text = QString(text[0].mirroredChar());
        // Glyphs standing for several letters (a joined lam-alef drawn as one glyph or as two
        // at one point) would be read back as one box holding its letters in drawing order,
        // which readers of right-to-left lines turn round; a mark over its letter would be read
        // before it; a bracket of right-to-left text shows its mirror. The glyphs are drawn
        // without text and the letters are laid over them in the text layer, one box each, in
        // reading order.
        if (placed)
            m_out += "] TJ ";
        placed = false;
        m_out += "/Span << /ActualText <FEFF> >> BDC ";
        // The extent of the group, from its leftmost start to its rightmost end, is shared out
        // among the letters below.
        double left = 1e300;
        double right = -1e300;
        for (qsizetype g = k; g <= last; ++g) {
            glyph(g);
            left = std::min(left, origin.x() + positions[g].x());
            right = std::max(right, origin.x() + positions[g].x()
                                        + face.advance(glyphs[g]) * size);
        }
        m_out += "] TJ EMC 3 Tr ";
        placed = false;
        const QList<uint> letters = text.toUcs4();
        // Every letter gets an equal share, and the lower bound of 1 avoids a division by zero
        // when no text is known. With two letters between 10 and 22 the share is 6: a
        // right-to-left run puts the first at 16 and the second at 10, a left-to-right run the
        // other way round.
        const double width = (right - left) / std::max<qsizetype>(1, letters.size());
        for (qsizetype i = 0; i < letters.size(); ++i) {
            const double x = run.rightToLeft ? right - (i + 1) * width : left + i * width;
            placeAt(x, origin.y() + positions[k].y(), width / size);
            appendGlyph(m_out, layerCode(face, letters[i]));
            m_out += " Tj ";
        }
        m_out += drawMode;
        // The whole group is done, so the loop goes on behind its last glyph.
        k = last;
    }
    if (!run.after.empty())
        addLetters(run.after);
    if (placed)
        m_out += "] TJ ";
    // The rendering mode outlives the text object, so it is set back to plain filling.
    if (embolden)
        m_out += "0 Tr ";
    m_out += "ET\n";
}

// Keeps known texts in a cache of its own, keyed by face and glyph, because glyphRun() may ask
// several times for the same glyph.
QString PdfPageContent::textOf(const PdfFontSet::Face &face, quint32 glyph)
{
    const quint64 key = quint64(face.number()) << 32 | glyph;
    const auto found = m_texts.constFind(key);
    if (found != m_texts.constEnd())
        return *found;
    const QString text = m_fonts.textOf(face, glyph);
    // A text not known yet may be told later.
    if (!text.isEmpty())
        m_texts.insert(key, text);
    return text;
}

// The code of a letter in the invisible text layer depends on the face, so the cache key combines
// the face number with the letter.
quint32 PdfPageContent::layerCode(const PdfFontSet::Face &face, uint letter)
{
    const quint64 key = quint64(face.number()) << 32 | letter;
    const auto found = m_layer.constFind(key);
    if (found != m_layer.constEnd())
        return *found;
    const quint32 code = m_fonts.layerCode(face, char32_t(letter));
    m_layer.insert(key, code);
    return code;
}

// In a line of mixed direction, punctuation next to a left-to-right part may be drawn by a
// right-to-left run and be read apart from it. Its glyph stays where it is but is marked silent,
// and an invisible copy of the letter is attached to the run of the neighbour.
void PdfPageContent::keepPunctuationWithItsPart(const QTextLine &textLine, const QString &text,
                                            std::vector<Run> &runs)
{
    // One flag for each glyph. Runs that do not pass through here keep an empty list, which
    // glyphRun() takes as nothing silent.
    for (Run &run : runs)
        run.silent.assign(size_t(run.glyphs.size()), false);
    // Where each character's first glyph is among the runs.
    struct Place
    {
        int run = -1;
        qsizetype glyph = -1;
    };
    // Asks the line for the character's glyphs and finds the first of them among the runs by
    // glyph, position and font. The result keeps run at -1 when the character has no glyph or no
    // run matches.
    const auto placeOf = [&](int character) {
        Place place;
        const QList<QGlyphRun> glyphRuns = textLine.glyphRuns(character, 1);
        if (glyphRuns.isEmpty() || glyphRuns.front().glyphIndexes().isEmpty())
            return place;
        const QGlyphRun &first = glyphRuns.front();
        const quint32 glyph = first.glyphIndexes().front();
        const QPointF position = first.positions().front();
        for (size_t r = 0; r < runs.size(); ++r)
            for (qsizetype k = 0; k < runs[r].glyphs.size(); ++k)
                if (runs[r].glyphs[k] == glyph && runs[r].positions[k] == position
                    && runs[r].font == first.rawFont())
                    return Place{int(r), k};
        return place;
    };
    // Brackets stay where they are drawn: their mirrored glyphs already read as the bracket
    // the text has, and moving them does not make a reader's order better.
    const auto isNeutral = [](QChar c) {
        // Takes in marks such as '!', '.', '-' and '%'. A space has a direction class of its own
        // and is not included, so it ends the searches below.
        const QChar::Direction direction = c.direction();
        return (direction == QChar::DirON || direction == QChar::DirCS
                || direction == QChar::DirES || direction == QChar::DirET)
            && !c.hasMirrored();
    };
    // Unlike the test in shaped(), this one counts European digits, so punctuation can also belong
    // to a number.
    const auto isLeftToRight = [](QChar c) {
        return c.direction() == QChar::DirL || c.direction() == QChar::DirEN;
    };
    const int start = textLine.textStart();
    const int end = std::min<int>(start + textLine.textLength(), int(text.size()));
    // Punctuation after a left-to-right part, in text order, then punctuation before one, from
    // the nearest to it outwards.
    std::vector<std::pair<int, int>> closing;   // character, the one it follows
    std::vector<std::pair<int, int>> opening;   // character, the one it precedes
    for (int i = start; i < end; ++i) {
        if (!isNeutral(text[i]))
            continue;
        // Looks past neighbouring punctuation in both directions, so in "ABC!?" both marks are
        // tied to the C.
        int before = i - 1;
        while (before >= start && isNeutral(text[before]))
            --before;
        int after = i + 1;
        while (after < end && isNeutral(text[after]))
            ++after;
        // Punctuation between two left-to-right characters goes to the one before it, as this test
        // comes first.
        if (before >= start && isLeftToRight(text[before]))
            closing.emplace_back(i, before);
        else if (after < end && isLeftToRight(text[after]))
            opening.emplace_back(i, after);
    }
    // Text order puts the farthest mark first, but each one is placed to the left of those already
    // added. For "-.A" the full stop has to be added first and the hyphen after it, so that the
    // list ends up in reading order.
    std::reverse(opening.begin(), opening.end());
    const auto move = [&](int character, int neighbour, bool follows) {
        const Place place = placeOf(character);
        const Place anchor = placeOf(neighbour);
        // Acts only when the mark is in a right-to-left run and its neighbour in a left-to-right
        // one; otherwise nothing is changed.
        if (place.run < 0 || anchor.run < 0 || !runs[size_t(place.run)].rightToLeft
            || runs[size_t(anchor.run)].rightToLeft)
            return;
        Run &home = runs[size_t(anchor.run)];
        const double size = home.font.pixelSize();
        // The invisible letter gets a quarter of the font size as its width, whatever the width of
        // the drawn glyph.
        const double width = size / 4;
        const double y = home.positions[anchor.glyph].y();
        const char32_t letter = char32_t(text[character].unicode());
        if (follows) {
            // Starts at the right edge of the neighbour and moves past letters added before. At
            // size 12, with the neighbour ending at 60, '!' is put at 60 and '?' at 63.
            double x = home.positions[anchor.glyph].x()
                + home.face->advance(home.glyphs[anchor.glyph]) * size;
            for (const Run::Added &added : home.after)
                x = std::max(x, added.position.x() + added.width);
            home.after.push_back({letter, QPointF(x, y), width});
        } else {
            double x = home.positions[anchor.glyph].x();
            for (const Run::Added &added : home.before)
                x = std::min(x, added.position.x());
            // Inserted at the front, so the list reads from left to right although it is built
            // from the neighbour outwards.
            home.before.insert(home.before.begin(), {letter, QPointF(x - width, y), width});
        }
        runs[size_t(place.run)].silent[size_t(place.glyph)] = true;
    };
    for (const auto &[character, neighbour] : closing)
        move(character, neighbour, true);
    for (const auto &[character, neighbour] : opening)
        move(character, neighbour, false);
}

// Works out which characters each glyph of a line stands for and tells the font set. It asks the
// line for the glyphs of every single character, then treats neighbours that give the same glyphs
// as one cluster.
void PdfPageContent::learn(const QTextLine &textLine, const QString &text)
{
    struct Piece
    {
        std::vector<const PdfFontSet::Face *> faces;
        std::vector<QRawFont> fonts;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        bool operator==(const Piece &other) const
        {
            // Positions take part so that a doubled letter, the same glyph at two places, is not
            // mistaken for one glyph shared by two characters.
            return faces == other.faces && glyphs == other.glyphs
                && positions == other.positions;
        }
    };
    const int start = textLine.textStart();
    const int end = std::min<int>(start + textLine.textLength(), int(text.size()));
    // The lower bound keeps an empty line from producing a negative count.
    std::vector<Piece> pieces(size_t(std::max(0, end - start)));
    for (int i = start; i < end; ++i) {
        Piece &piece = pieces[size_t(i - start)];
        for (const QGlyphRun &run : textLine.glyphRuns(i, 1)) {
            const QRawFont font = run.rawFont();
            const PdfFontSet::Face *face = &faceOf(font);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype k = 0; k < glyphs.size(); ++k) {
                piece.faces.push_back(face);
                piece.fonts.push_back(font);
                piece.glyphs.push_back(glyphs[k]);
                piece.positions.push_back(positions.value(k));
            }
        }
    }
    int i = start;
    while (i < end) {
        const Piece &piece = pieces[size_t(i - start)];
        int next = i + 1;
        // Both characters of a ligature such as "fi" report the same glyph at the same point, so
        // they end up in one cluster. Characters without glyphs are never joined.
        while (next < end && !piece.glyphs.isEmpty() && pieces[size_t(next - start)] == piece)
            ++next;
        const QString chars = visibleText(text.mid(i, next - i));
        const qsizetype count = piece.glyphs.size();
        if (chars.isEmpty()) {
            // Marks drawn as glyphs of no width: their glyph is told its text where it shows.
        } else if (count == 1) {
            // A bracket of right-to-left text is drawn with its mirror's glyph; the glyph
            // keeps the bracket it shows, and the drawing of right-to-left runs turns it.
            QString text = chars;
            // If '(' is drawn with the glyph the font has for ')', that glyph is recorded as ')'.
            // glyphRun() turns it back into '(' in right-to-left runs, while the glyph keeps its
            // right text wherever it is used elsewhere.
            if (chars.size() == 1 && chars[0].hasMirrored()) {
                const QList<quint32> mirror = piece.fonts[0].glyphIndexesForString(
                    QString(chars[0].mirroredChar()));
                if (mirror.size() == 1 && mirror.front() == piece.glyphs[0])
                    text = QString(chars[0].mirroredChar());
            }
            m_fonts.learn(*piece.faces[0], piece.glyphs[0], text);
        } else if (count > 1) {
            // Several glyphs: each glyph the font reaches from one of the characters stands for
            // that character; the rest of the characters go to the first other glyph.
            std::vector<QString> texts(static_cast<size_t>(count));
            // Marks characters already given to a glyph, so that a character occurring twice in
            // the cluster can serve two glyphs.
            std::vector<bool> taken(size_t(chars.size()), false);
            for (qsizetype k = 0; k < count; ++k)
                for (qsizetype c = 0; c < chars.size(); ++c) {
                    if (taken[size_t(c)])
                        continue;
                    // The glyph the font gives for the character alone, without shaping. A letter
                    // and its accent drawn as two glyphs can each be matched to their own
                    // character in this way.
                    const QList<quint32> nominal =
                        piece.fonts[size_t(k)].glyphIndexesForString(QString(chars[c]));
                    if (nominal.size() == 1 && nominal.front() == piece.glyphs[k]) {
                        texts[size_t(k)] = chars[c];
                        taken[size_t(c)] = true;
                        break;
                    }
                }
            QString rest;
            for (qsizetype c = 0; c < chars.size(); ++c)
                if (!taken[size_t(c)])
                    rest += chars[c];
            // The first glyph without a text takes all the remaining characters, and clearing the
            // rest ends the loop. If every glyph already has a text, the rest is not recorded.
            for (qsizetype k = 0; k < count && !rest.isEmpty(); ++k)
                if (texts[size_t(k)].isEmpty()) {
                    texts[size_t(k)] = rest;
                    rest.clear();
                }
            for (qsizetype k = 0; k < count; ++k)
                m_fonts.learn(*piece.faces[size_t(k)], piece.glyphs[k], texts[size_t(k)]);
        }
        // The next cluster starts behind the last character joined, at least one further on, so
        // the loop always ends.
        i = next;
    }
}

} // namespace Platform
