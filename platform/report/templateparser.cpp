/*
 * Reads a template's text line by line into a ReportTemplate and compiles it. read() drives the
 * work: split() cuts a line into keyword, bare words and attributes, and the keyword decides
 * whether a page, band, object, dataset or script is built from it. Order matters in the text,
 * since bands go to the latest page, and objects and scripts to the latest band. Reading stops at
 * the first error with a ReportError; those raised through fail() carry the line number.
 */
#include "templateparser.h"

#include "reportbarcode.h"

#include "platform/regularfile.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace Platform {

namespace {

// For `dataset Orders current` the keyword is dataset, `words` holds Orders and current, and
// `name` is Orders, which stays in `words` as well.
struct Statement
{
    QString keyword;
    QString name;
    QHash<QString, QString> attributes;   // lower-case keys
    QStringList words;                    // bare words after the keyword
};

// Reads one text once: m_line only moves forward, and read() and readScript() share it.
class LineReader
{
public:
    LineReader(const QString &text, const QString &folder)
        : m_lines(text.split(QLatin1Char('\n'))), m_folder(folder)
    {
    }

    ReportTemplate read();

private:
    // m_line has already moved past the line in hand, which makes it that line's 1-based number.
    // The function never returns, so callers need no way out after it.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QString(QStringLiteral("template line ") + QString::number(m_line)
                                  + QStringLiteral(": ") + what));
    }

    Statement split(const QString &line) const;
    QString readScript();
    static bool yes(const QString &value);
    double number(const Statement &statement, const char *key, double fallback) const;
    QColor colour(const QString &value) const;
    void readPage(ReportSection &section, const Statement &statement) const;
    ReportBand makeBand(const Statement &statement) const;
    ReportObject makeObject(const Statement &statement, const ReportSection &section) const;

    QStringList m_lines;
    QString m_folder;
    int m_line = 0;   // 1-based number of the line being read
};

// Splits `text Total left=10 text="Sum: [x]"` into the keyword text, the name Total and the
// attributes left and text. Keyword and keys are put in lower case; names and values stay as
// written.
Statement LineReader::split(const QString &line) const
{
    Statement statement;
    const int n = int(line.size());
    int i = 0;
    // Starts at the first character of a value and leaves i just after it. An unquoted value runs
    // to the next blank and knows no escapes.
    auto readValue = [&]() {
        QString value;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            for (;;) {
                // A quoted value must close on its own line; a line break inside it is written as
                // \n.
                if (i >= n)
                    fail(QStringLiteral("unclosed quote"));
                const QChar c = line[i++];
                if (c == QLatin1Char('"'))
                    break;
                if (c == QLatin1Char('\\') && i < n) {
                    const QChar e = line[i++];
                    value += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e;
                    continue;
                }
                value += c;
            }
            return value;
        }
        while (i < n && !line[i].isSpace())
            value += line[i++];
        return value;
    };
    bool first = true;
    while (i < n) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        // A quoted word may contain blanks or '=' and is never taken for the keyword.
        if (line[i] == QLatin1Char('"')) {
            statement.words << readValue();
            continue;
        }
        QString word;
        // The '=' must touch both key and value: `left = 10` does not set left but leaves left and
        // 10 as bare words.
        while (i < n && !line[i].isSpace() && line[i] != QLatin1Char('='))
            word += line[i++];
        if (i < n && line[i] == QLatin1Char('=')) {
            ++i;
            // When a key is repeated, the last value wins.
            statement.attributes.insert(word.toLower(), readValue());
            continue;
        }
        if (first)
            statement.keyword = word.toLower();
        else
            statement.words << word;
        first = false;
    }
    if (!statement.words.isEmpty())
        statement.name = statement.words.first();
    return statement;
}

// Collects the lines after the `script` line as they stand, indentation included, and leaves
// m_line after the closing 'end', where read() goes on.
QString LineReader::readScript()
{
    static const QRegularExpression words(QStringLiteral("\\b(begin|end)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList body;
    int depth = 0;
    while (m_line < m_lines.size()) {
        const QString line = m_lines.at(m_line++);
        const QString trimmed = line.trimmed();
        // Only an 'end' alone on its line and outside every begin block closes the script. After
        // one `begin` the depth is 1, so the next 'end' lowers it to 0 and stays in the body, and
        // the one after that closes.
        if (depth == 0 && trimmed.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)
            return body.join(QLatin1Char('\n'));
        QString code = line;
        // Quoted strings are taken out of the copy used for counting, so the word in 'the end'
        // does not change the depth; the body gets the untouched line.
        code.remove(QRegularExpression(QStringLiteral("'[^']*'")));
        auto match = words.globalMatch(code);
        while (match.hasNext()) {
            const QString word = match.next().captured(1).toLower();
            depth += word == QLatin1String("begin") ? 1 : -1;
        }
        body << line;
    }
    fail(QStringLiteral("script without 'end'"));
}

// Any other text counts as no, without an error, so a misspelt value switches a flag off.
bool LineReader::yes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1");
}

// The fallback is only for a missing key. A key that is present with an empty or unreadable value
// is an error.
double LineReader::number(const Statement &statement, const char *key, double fallback) const
{
    const auto it = statement.attributes.constFind(QLatin1String(key));
    if (it == statement.attributes.constEnd())
        return fallback;
    bool ok = false;
    const double value = it->toDouble(&ok);
    if (!ok)
        fail(QString(QStringLiteral("bad number for ") + QLatin1String(key)));
    return value;
}

// An empty value or "none" gives an invalid colour, which a fill takes as transparent; an unknown
// name or code is an error.
QColor LineReader::colour(const QString &value) const
{
    if (value.isEmpty() || value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QColor();
    const QColor colour = QColor::fromString(value);
    if (!colour.isValid())
        fail(QString(QStringLiteral("bad colour ") + value));
    return colour;
}

// Fills in paper, margins, direction and the sub-report mark. The steps build on each other: the
// size comes first, landscape then swaps it, and a roll's height is set last. Margins not given
// keep their defaults.
void LineReader::readPage(ReportSection &section, const Statement &statement) const
{
    ReportPageSetup &page = section.page;
    const QString paper = statement.attributes.value(QStringLiteral("size"), QStringLiteral("A4"));
    page.paper = paper;
    page.roll = false;
    const QString lower = paper.toLower();
    if (lower == QLatin1String("a4"))
        page.size = QSizeF(794, 1123);
    else if (lower == QLatin1String("a5"))
        page.size = QSizeF(559, 794);
    else if (lower == QLatin1String("a3"))
        page.size = QSizeF(1123, 1587);
    else if (lower == QLatin1String("letter"))
        page.size = QSizeF(816, 1056);
    else if (lower == QLatin1String("roll80") || lower == QLatin1String("roll58")) {
        // At 96 units per inch, 80 mm are about 302 units and 58 mm about 219.
        page.size = QSizeF(lower == QLatin1String("roll80") ? 302 : 219, 1123);
        page.roll = true;
    } else {
        // A custom size is width x height in units, such as 400x600. With more or fewer than two
        // parts both flags stay false, and the size is refused.
        const QStringList parts = lower.split(QLatin1Char('x'));
        bool okWidth = false;
        bool okHeight = false;
        if (parts.size() == 2)
            page.size = QSizeF(parts[0].toDouble(&okWidth), parts[1].toDouble(&okHeight));
        if (!okWidth || !okHeight)
            fail(QString(QStringLiteral("bad page size ") + paper));
    }
    // Swaps width and height, so A4 becomes 1123 x 794; this applies to custom sizes too.
    if (statement.attributes.value(QStringLiteral("orientation")).toLower()
        == QLatin1String("landscape"))
        page.size.transpose();
    if (statement.attributes.contains(QStringLiteral("margins"))) {
        const QStringList parts =
            statement.attributes.value(QStringLiteral("margins")).split(QLatin1Char(','));
        if (parts.size() != 4)
            fail(QStringLiteral("margins need left,top,right,bottom"));
        page.margins = QMarginsF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(),
                                 parts[3].toDouble());
    }
    // Other papers ignore `height`; their size comes from `size` alone.
    if (page.roll && statement.attributes.contains(QStringLiteral("height")))
        page.size.setHeight(number(statement, "height", page.size.height()));
    // Everything but "ltr" means right to left, also when the attribute is missing.
    page.direction = statement.attributes.value(QStringLiteral("direction")).toLower()
            == QLatin1String("ltr")
        ? Qt::LeftToRight
        : Qt::RightToLeft;
    section.subReport = yes(statement.attributes.value(QStringLiteral("subreport")));
}

ReportBand LineReader::makeBand(const Statement &statement) const
{
    static const QHash<QString, ReportBandType> types = {
        {QStringLiteral("title"), ReportBandType::Title},
        {QStringLiteral("pageheader"), ReportBandType::PageHeader},
        {QStringLiteral("columnheader"), ReportBandType::ColumnHeader},
        {QStringLiteral("groupheader"), ReportBandType::GroupHeader},
        {QStringLiteral("masterdata"), ReportBandType::MasterData},
        {QStringLiteral("detaildata"), ReportBandType::DetailData},
        {QStringLiteral("detailfooter"), ReportBandType::DetailFooter},
        {QStringLiteral("groupfooter"), ReportBandType::GroupFooter},
        {QStringLiteral("masterfooter"), ReportBandType::MasterFooter},
        {QStringLiteral("summary"), ReportBandType::Summary},
        {QStringLiteral("pagefooter"), ReportBandType::PageFooter},
    };
    ReportBand band;
    band.name = statement.name;
    const QString type = statement.attributes.value(QStringLiteral("type")).toLower();
    // The type is required: without the attribute it is empty, which is not in the table, and the
    // line fails.
    if (!types.contains(type))
        fail(QString(QStringLiteral("unknown band type ") + type));
    band.type = types.value(type);
    band.height = number(statement, "height", 0);
    band.dataset = statement.attributes.value(QStringLiteral("dataset"));
    band.condition = statement.attributes.value(QStringLiteral("condition"));
    // A missing key takes the fallback, while one that is present goes through yes(), so
    // `visible=` hides the band.
    const auto flag = [&](const char *key, bool fallback) {
        const auto it = statement.attributes.constFind(QLatin1String(key));
        return it == statement.attributes.constEnd() ? fallback : yes(*it);
    };
    band.visible = flag("visible", true);
    band.stretch = flag("stretch", false);
    band.newPageAfter = flag("newpage", false);
    band.onFirstPage = flag("firstpage", true);
    return band;
}

// The section is needed for the default alignment, so its page must have been read before its
// objects.
ReportObject LineReader::makeObject(const Statement &statement,
                                    const ReportSection &section) const
{
    static const QHash<QString, ReportObjectType> types = {
        {QStringLiteral("text"), ReportObjectType::Text},
        {QStringLiteral("rich"), ReportObjectType::RichText},
        {QStringLiteral("picture"), ReportObjectType::Picture},
        {QStringLiteral("line"), ReportObjectType::Line},
        {QStringLiteral("shape"), ReportObjectType::Shape},
        {QStringLiteral("subreport"), ReportObjectType::SubReport},
        {QStringLiteral("barcode"), ReportObjectType::Barcode},
    };
    ReportObject object;
    // read() passes only the keywords listed here. Both lists must be kept in step: a keyword
    // missing from this table would silently become a Text object, the enum's zero value.
    object.type = types.value(statement.keyword);
    object.name = statement.name;
    const auto &a = statement.attributes;
    object.rect = QRectF(number(statement, "left", 0), number(statement, "top", 0),
                         number(statement, "width", 0), number(statement, "height", 0));
    // `text` gets its content from a different attribute for each kind: text objects from `text`,
    // sub-reports from `section`, the others from `source`.
    object.text = object.type == ReportObjectType::Text
        ? a.value(QStringLiteral("text"))
        : (object.type == ReportObjectType::SubReport ? a.value(QStringLiteral("section"))
                                                      : a.value(QStringLiteral("source")));
    object.font.family = a.value(QStringLiteral("font"));
    // On an object `size` is the font size in points; on a page it is the paper.
    object.font.pointSize = number(statement, "size", 10);
    const auto flag = [&](const char *key, bool fallback) {
        const auto it = a.constFind(QLatin1String(key));
        return it == a.constEnd() ? fallback : yes(*it);
    };
    object.font.bold = flag("bold", false);
    object.font.italic = flag("italic", false);
    object.font.underline = flag("underline", false);
    // Text and frame colours are set only when given, since colour() would turn a missing value
    // into an invalid one and lose the black default. For the fill that invalid colour is the
    // default.
    if (a.contains(QStringLiteral("color")))
        object.color = colour(a.value(QStringLiteral("color")));
    object.fill = colour(a.value(QStringLiteral("fill")));
    if (a.contains(QStringLiteral("framecolor")))
        object.frameColor = colour(a.value(QStringLiteral("framecolor")));
    // Without `align` the text starts at the page's reading edge, right on a right-to-left page.
    // An unknown value is an error here, whereas an unknown `valign` or `direction` falls back to
    // centre or Auto.
    const QString align = a.value(QStringLiteral("align")).toLower();
    if (align == QLatin1String("left"))
        object.horizontalAlign = Qt::AlignLeft;
    else if (align == QLatin1String("right"))
        object.horizontalAlign = Qt::AlignRight;
    else if (align == QLatin1String("center"))
        object.horizontalAlign = Qt::AlignHCenter;
    else if (align == QLatin1String("justify"))
        object.horizontalAlign = Qt::AlignJustify;
    else if (align.isEmpty())
        object.horizontalAlign =
            section.page.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    else
        fail(QString(QStringLiteral("bad align ") + align));
    const QString valign = a.value(QStringLiteral("valign"), QStringLiteral("center")).toLower();
    object.verticalAlign = valign == QLatin1String("top")
        ? Qt::AlignTop
        : (valign == QLatin1String("bottom") ? Qt::AlignBottom : Qt::AlignVCenter);
    const QString direction = a.value(QStringLiteral("direction")).toLower();
    object.direction = direction == QLatin1String("rtl")
        ? ReportDirection::RightToLeft
        : (direction == QLatin1String("ltr") ? ReportDirection::LeftToRight
                                             : ReportDirection::Auto);
    object.wordWrap = flag("wrap", true);
    object.stretch = flag("stretch", false);
    object.hideZero = flag("hidezero", false);
    object.format = a.value(QStringLiteral("format"));
    const QString frame = a.value(QStringLiteral("frame")).toLower();
    if (frame == QLatin1String("all"))
        object.frame = ReportFrame::All;
    else if (!frame.isEmpty() && frame != QLatin1String("none")) {
        // Sides add up as bits: "left,bottom" gives 1 | 8 = 9. They are not trimmed, so a blank
        // after a comma makes the side unknown.
        for (const QString &side : frame.split(QLatin1Char(','))) {
            if (side == QLatin1String("left")) object.frame |= ReportFrame::Left;
            else if (side == QLatin1String("top")) object.frame |= ReportFrame::Top;
            else if (side == QLatin1String("right")) object.frame |= ReportFrame::Right;
            else if (side == QLatin1String("bottom")) object.frame |= ReportFrame::Bottom;
            else fail(QString(QStringLiteral("bad frame side ") + side));
        }
    }
    object.frameWidth = number(statement, "framewidth", 1);
    // Templates may give the alignment by name or by its enum number, so "3" and "center" mean the
    // same.
    static const QHash<QString, ReportBandAlign> bandAligns = {
        {QStringLiteral("none"), ReportBandAlign::None}, {QStringLiteral("0"), ReportBandAlign::None},
        {QStringLiteral("left"), ReportBandAlign::Left}, {QStringLiteral("1"), ReportBandAlign::Left},
        {QStringLiteral("right"), ReportBandAlign::Right}, {QStringLiteral("2"), ReportBandAlign::Right},
        {QStringLiteral("center"), ReportBandAlign::Center}, {QStringLiteral("3"), ReportBandAlign::Center},
        {QStringLiteral("width"), ReportBandAlign::Width}, {QStringLiteral("4"), ReportBandAlign::Width},
    };
    const QString bandAlign = a.value(QStringLiteral("bandalign"), QStringLiteral("none")).toLower();
    if (!bandAligns.contains(bandAlign))
        fail(QString(QStringLiteral("bad bandalign ") + bandAlign));
    object.bandAlign = bandAligns.value(bandAlign);
    object.visible = flag("visible", true);
    object.lineWidth = number(statement, "linewidth", 1);
    const QString shape = a.value(QStringLiteral("shape"), QStringLiteral("rectangle")).toLower();
    object.shape = shape == QLatin1String("roundrect")
        ? ReportShape::RoundRect
        : (shape == QLatin1String("ellipse") ? ReportShape::Ellipse : ReportShape::Rectangle);
    // A shape gets its full outline by default; `frame=none` counts as given and leaves it without
    // one.
    if (object.type == ReportObjectType::Shape && !a.contains(QStringLiteral("frame")))
        object.frame = ReportFrame::All;
    object.keepAspect = flag("keepaspect", true);
    object.centerPicture = flag("center", true);
    if (object.type == ReportObjectType::Barcode) {
        object.symbology = a.value(QStringLiteral("symbology"));
        // Checked while reading, so an unknown symbology is reported with its line number.
        if (!ReportBarcode::isKnown(object.symbology))
            fail(QString(QStringLiteral("bad symbology ") + object.symbology));
        object.checkDigit = flag("checkdigit", false);
        object.showText = flag("showtext", true);
    }
    object.rotation = int(number(statement, "rotation", 0));
    // Only upright and quarter turns are taken; 180 and -90 are refused.
    if (object.rotation != 0 && object.rotation != 90 && object.rotation != 270)
        fail(QString(QStringLiteral("bad rotation ") + QString::number(object.rotation)));
    return object;
}

// Keeps the page and band being filled in `section` and `band`. Both point into vectors that grow,
// so they are taken again after every insertion.
ReportTemplate LineReader::read()
{
    ReportTemplate result;
    result.folder = m_folder;
    ReportSection *section = nullptr;
    ReportBand *band = nullptr;
    while (m_line < m_lines.size()) {
        const QString line = m_lines.at(m_line++).trimmed();
        // A '#' starts a comment only at the beginning of a line; further on it is ordinary text,
        // as in a colour code.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const Statement statement = split(line);
        const QString &keyword = statement.keyword;
        if (keyword == QLatin1String("report")) {
            result.name = statement.name;
        } else if (keyword == QLatin1String("variable")) {
            // One line may declare several variables, since every bare word is kept.
            result.variables << statement.words;
        } else if (keyword == QLatin1String("dataset")) {
            if (statement.words.isEmpty())
                fail(QStringLiteral("dataset without a name"));
            ReportDatasetDeclaration dataset;
            dataset.name = statement.name;
            // The second word is the mode: `dataset Orders` reads all rows, `dataset Orders
            // current` the current one.
            const QString mode = statement.words.value(1, QStringLiteral("all")).toLower();
            if (mode != QLatin1String("all") && mode != QLatin1String("current"))
                fail(QString(QStringLiteral("dataset mode must be all or current: ") + mode));
            dataset.mode = mode == QLatin1String("current") ? ReportDatasetMode::CurrentRow
                                                            : ReportDatasetMode::AllRows;
            result.datasets.push_back(dataset);
        } else if (keyword == QLatin1String("script")) {
            const QString script = readScript();
            // Once a band has begun, a script belongs to it, so the template's own script must
            // come before the first band or between a `page` line and its first band. A second
            // script in the same place replaces the first.
            if (band)
                band->scriptText = script;
            else
                result.scriptText = script;
        } else if (keyword == QLatin1String("page")) {
            result.sections.emplace_back();
            section = &result.sections.back();
            section->name = statement.name;
            readPage(*section, statement);
            // Otherwise objects and scripts after the new `page` line would still go to the last
            // band of the page before.
            band = nullptr;
        } else if (keyword == QLatin1String("band")) {
            // A band before any `page` line opens a page with the default setup, A4 read from the
            // right.
            if (!section) {
                result.sections.emplace_back();
                section = &result.sections.back();
                section->name = QStringLiteral("Page1");
            }
            section->bands.push_back(makeBand(statement));
            band = &section->bands.back();
        } else if (keyword == QLatin1String("text") || keyword == QLatin1String("rich")
                   || keyword == QLatin1String("picture") || keyword == QLatin1String("line")
                   || keyword == QLatin1String("shape") || keyword == QLatin1String("subreport")
                   || keyword == QLatin1String("barcode")) {
            // A band is only set while a section is, so this test covers *section below as well.
            if (!band)
                fail(QString(keyword + QStringLiteral(" outside a band")));
            band->objects.push_back(makeObject(statement, *section));
        } else {
            fail(QString(QStringLiteral("unknown statement ") + keyword));
        }
    }
    // Expressions are parsed only now that the whole text is read, so their errors name the object
    // or band and not the line.
    result.compile();
    return result;
}

} // namespace

ReportTemplate TemplateParser::parse(const QString &text, const QString &folder)
{
    QString normalized = text;
    // Removes the carriage returns of Windows line ends; script lines are kept untrimmed and would
    // otherwise carry them into the parser.
    normalized.remove(QLatin1Char('\r'));
    return LineReader(normalized, folder).read();
}

// A file that cannot be read is reported with its path and the reason. The folder handed on is
// absolute, so it does not depend on the working directory.
ReportTemplate TemplateParser::parseFile(const QString &path)
{
    const FileContents file = readRegularFile(path, FileKind::ReportTemplate);
    if (!file.ok())
        throw ReportError(QStringLiteral("cannot read template ") + path + QLatin1Char('\n')
                          + file.refusal);
    ReportTemplate result = parse(QString::fromUtf8(file.bytes), QFileInfo(path).absolutePath());
    // A template without a name in its `report` line is called after its file, extension included.
    if (result.name.isEmpty())
        result.name = QFileInfo(path).fileName();
    return result;
}

} // namespace Platform
