/*
 * Writes finished report pages to disk in the format a file's suffix names. HTML and images
 * reproduce each page's look: HTML places the page's items by their rectangles, images render the
 * page through ReportPainter. CSV, RTF and XLSX first pass the report through ReportTable, which
 * turns it into rows and columns, while plain text takes the report's own rows. HTML, CSV, RTF and
 * plain text are built in memory as one string before writeText() touches the disk. CSV and plain
 * text share one rule for formula-like text, and XLSX uses the same number test to choose between
 * numeric and text cells.
 */
#include "reportexporter.h"

#include "reportpainter.h"
#include "reportpdf.h"
#include "reporttable.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>

#include <xlsxwriter.h>

#include <cmath>

namespace Platform {

namespace {

// A twip is 1/1440 inch, the unit in which RTF states cell edges; multiplying a length in report
// units by this gives twips.
constexpr double TwipsPerUnit = 1440.0 / ReportUnitsPerInch;
// About the width of a digit of the workbook's default font, in report units.
constexpr double UnitsPerCharacter = 7.0;

// Gives "#rrggbb", a form CSS accepts; the alpha channel is dropped, so a half-transparent fill
// comes out opaque.
QString cssColor(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

QString escapeRtf(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            result += QLatin1Char('\\') + QString(c);
        else if (u == '\n')
            result += QStringLiteral("\\line ");
        else if (u < 128)
            result += c;
        else
            result += QStringLiteral("\\u") + QString::number(qint16(u)) + QLatin1Char('?');
    }
    return result;
}

// A text that reads as a plain amount ("1,234.50", "-20", "0.5"): its number. Texts with
// leading zeros ("065551234", a telephone number) stay texts.
std::optional<double> numberOf(const QString &text)
{
    // Commas count only as complete groups of three: "1,234" and "1234" match, "12,34" and "0,123"
    // do not. A leading "+" or a bare ".5" is refused too.
    static const QRegularExpression pattern(QStringLiteral(
        "^-?(0|[1-9][0-9]{0,2}(,[0-9]{3})+|[1-9][0-9]*)(\\.[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    QString plain = trimmed;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // The pattern sets no limit on length, so the conversion can still fail by overflow; such an
    // amount stays a text.
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Whether a spreadsheet opening the file would take `text` for a formula: it begins with "=",
// "+", "-", "@", a tab or a carriage return and is not an amount ("-20" stays a number).
bool textReadsAsFormula(const QString &text)
{
    // The emptiness test must come first, as front() needs a character. "+5" counts as a formula
    // although it looks like a number, because numberOf() takes no plus sign.
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()) && !numberOf(text);
}

bool readsAsFormula(const ReportTable::Cell &cell)
{
    // A cell the page shows as a number or a date is written as the page shows it.
    return !cell.value.isValid() && textReadsAsFormula(cell.text);
}

// The plain-text export: each page's rows as the page lays them out (PreparedReport::text),
// cells two spaces apart, pages a form feed apart. A spreadsheet opens such a file too, so a
// cell it would take for a formula goes behind an apostrophe, as in the CSV export.
QString plainText(const PreparedReport &report)
{
    QString out;
    for (int p = 0; p < report.pageCount(); ++p) {
        // The form feed goes before each page but the first, so none follows the last page and a
        // report without pages gives an empty string.
        if (p > 0)
            out += QLatin1Char('\f');
        for (const QStringList &row : report.rows(p)) {
            QStringList cells;
            for (QString cell : row) {
                // A row must stay on one line of the file, so line breaks inside a cell become
                // blanks. The loop variable is a copy, which leaves the report's rows untouched.
                cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
                cells << (textReadsAsFormula(cell) ? QLatin1Char('\'') + cell : cell);
            }
            out += cells.join(QStringLiteral("  ")) + QLatin1Char('\n');
        }
    }
    return out;
}

// A cell of the CSV export: text a spreadsheet would read as a formula goes behind an
// apostrophe, so that it is shown as the text it is; a cell holding the separator, a quote or a
// line break is quoted.
QString csvCell(const ReportTable::Cell &cell, QChar separator)
{
    // The apostrophe is added before the quoting, so it ends up inside the quotes: =A1,"x" with a
    // comma as separator becomes "'=A1,""x""".
    const QString text = readsAsFormula(cell) ? QLatin1Char('\'') + cell.text : cell.text;
    if (text.contains(separator) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        QString quoted = text;
        // Inner quotes are doubled before the outer pair is added; the other way round the
        // enclosing quotes would be doubled as well.
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return text;
}

// The display format of a number shown as `text`: its grouping and its decimals.
QString numberPattern(const QString &text)
{
    // Used for texts numberOf() has accepted. "1,234.50" has a comma, and its point at index 5 of
    // 8 characters leaves 8 - 5 - 1 = 2 decimals, giving "#,##0.00"; "-20" gives "0".
    QString pattern = text.contains(QLatin1Char(',')) ? QStringLiteral("#,##0")
                                                      : QStringLiteral("0");
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        pattern += QLatin1Char('.') + QString(text.size() - point - 1, QLatin1Char('0'));
    return pattern;
}

// Fills only the parts the value has. The rest stays zero from the initialisation, so a date alone
// means midnight and a time alone carries no date.
lxw_datetime excelDateTime(const QVariant &value)
{
    lxw_datetime result{};
    if (value.typeId() != QMetaType::QTime) {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                                                              : value.toDateTime().date();
        result.year = date.year();
        result.month = date.month();
        result.day = date.day();
    }
    if (value.typeId() != QMetaType::QDate) {
        const QTime time = value.typeId() == QMetaType::QTime ? value.toTime()
                                                              : value.toDateTime().time();
        result.hour = time.hour();
        result.min = time.minute();
        // The seconds field is fractional and takes the milliseconds along: 30 s and 250 ms become
        // 30.25.
        result.sec = time.second() + time.msec() / 1000.0;
    }
    return result;
}

// A workbook date format for a report's date format ("dd/mm/yyyy", "hh:nn" with n for
// minutes); the program's own forms when the report gives none.
QString excelDatePattern(const QVariant &value, const QString &format)
{
    if (!format.isEmpty()) {
        QString pattern = format;
        // Workbook formats have no "n": they write minutes as "m" too and tell them from months by
        // the hours or seconds beside them. "hh:nn" becomes "hh:mm".
        pattern.replace(QLatin1Char('n'), QLatin1Char('m'));
        return pattern;
    }
    if (value.typeId() == QMetaType::QTime)
        return QStringLiteral("hh:mm:ss");
    // A date-time at exactly midnight falls through to the plain date form, so its cell shows no
    // 00:00:00.
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().time() != QTime(0, 0))
        return QStringLiteral("dd/mm/yyyy hh:mm:ss");
    return QStringLiteral("dd/mm/yyyy");
}

} // namespace

// Looks only at what follows the last dot, in any letter case: "Sales.2.PDF" is a PDF. An unknown
// or absent suffix gives nullopt, leaving the caller to choose or refuse.
std::optional<ReportExporter::Format> ReportExporter::formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("drp")) return Format::Prepared;
    if (suffix == QLatin1String("pdf")) return Format::Pdf;
    if (suffix == QLatin1String("png")) return Format::Png;
    if (suffix == QLatin1String("bmp")) return Format::Bmp;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return Format::Jpeg;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) return Format::Tiff;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return Format::Html;
    if (suffix == QLatin1String("xlsx")) return Format::Xlsx;
    if (suffix == QLatin1String("rtf")) return Format::Rtf;
    if (suffix == QLatin1String("csv")) return Format::Csv;
    if (suffix == QLatin1String("txt")) return Format::Text;
    return std::nullopt;
}

// The format is taken as given and not checked against the suffix of the path. Resolution and CSV
// separator are left to their defaults here. False means the chosen writer reported a failure.
bool ReportExporter::write(const PreparedReport &report, const QString &path, Format format)
{
    switch (format) {
    case Format::Prepared: return report.save(path);
    case Format::Pdf: return toPdf(report, path);
    case Format::Png: return toImages(report, path, "PNG");
    case Format::Bmp: return toImages(report, path, "BMP");
    case Format::Jpeg: return toImages(report, path, "JPEG");
    case Format::Tiff: return toImages(report, path, "TIFF");
    case Format::Html: return writeText(path, html(report));
    case Format::Xlsx: return toXlsx(report, path);
    case Format::Rtf: return writeText(path, rtf(report));
    case Format::Csv: return writeText(path, csv(report));
    case Format::Text: return writeText(path, plainText(report));
    }
    return false;
}

bool ReportExporter::writeText(const QString &path, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so an existing
    // file survives a failed export. A failed write() also makes commit() return false, which is
    // why its result is not looked at here.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

bool ReportExporter::toPdf(const PreparedReport &report, const QString &path)
{
    return ReportPdf::write(report, path);
}

// Writes one file per page and stops at the first that fails, leaving the earlier ones on disk. A
// report without pages writes nothing and returns true.
bool ReportExporter::toImages(const PreparedReport &report, const QString &path,
                              const char *format, int dpi)
{
    const QFileInfo info(path);
    for (int i = 0; i < report.pageCount(); ++i) {
        // The first page gets the path as the caller gave it and later ones a number counted from
        // 1: "sales.png", then "sales_2.png". completeBaseName() keeps earlier dots, so "a.b.png"
        // is followed by "a.b_2.png".
        const QString name = i == 0
            ? path
            : info.dir().filePath(info.completeBaseName() + QLatin1Char('_')
                                  + QString::number(i + 1) + QLatin1Char('.') + info.suffix());
        QImage image = ReportPainter::renderPage(report.page(i), dpi / ReportUnitsPerInch);
        // QImage keeps its resolution per metre, and an inch is 0.0254 m: 300 dpi becomes 11811.
        // Without it the file would not tell the page's physical size, only its pixels.
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        // RGB32 carries no alpha channel, which JPEG cannot store.
        if (qstrcmp(format, "JPEG") == 0 || qstrcmp(format, "BMP") == 0)
            image = image.convertToFormat(QImage::Format_RGB32);
        if (!image.save(name, format))
            return false;
    }
    return true;
}

QString ReportExporter::html(const PreparedReport &report)
{
    QString out;
    // Items are positioned absolutely inside their page's relative box, and border-box sizing
    // counts borders and padding within the item's width, so a frame does not make it outgrow its
    // rectangle.
    out += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>")
        + report.name.toHtmlEscaped() + QStringLiteral("</title>\n<style>"
        ".page{position:relative;background:#fff;margin:8px auto;border:1px solid #ccc;"
        "overflow:hidden}.item{position:absolute;box-sizing:border-box;overflow:hidden;"
        "display:flex;padding:0 2px}</style></head>\n<body style=\"background:#eee\">\n");
    for (int p = 0; p < report.pageCount(); ++p) {
        const ReportPage page = report.page(p);
        // Report units go out unchanged as CSS pixels, for the page as for its items, so positions
        // need no conversion.
        out += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                   .arg(page.size.width()).arg(page.size.height());
        for (const ReportItem &item : page.items) {
            const QRectF &r = item.rect;
            // Collects position, fill and frame for text, picture and shape items; a line builds
            // its own style further down.
            QString style = QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;")
                                .arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
            if (item.fill.isValid())
                style += QStringLiteral("background:") + cssColor(item.fill) + QLatin1Char(';');
            if (item.frame != ReportFrame::None) {
                const QString border = QStringLiteral("%1px solid %2;")
                                           .arg(item.frameWidth).arg(cssColor(item.frameColor));
                if (item.frame & ReportFrame::Left) style += QStringLiteral("border-left:") + border;
                if (item.frame & ReportFrame::Right) style += QStringLiteral("border-right:") + border;
                if (item.frame & ReportFrame::Top) style += QStringLiteral("border-top:") + border;
                if (item.frame & ReportFrame::Bottom) style += QStringLiteral("border-bottom:") + border;
            }
            switch (item.kind) {
            case ReportItemKind::Text:
            case ReportItemKind::RichText: {
                const QString family = item.font.family.isEmpty() ? ReportPainter::defaultFamily()
                                                                   : item.font.family;
                style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                             .arg(family).arg(item.font.pointSize).arg(cssColor(item.color));
                if (item.font.bold) style += QStringLiteral("font-weight:bold;");
                if (item.font.italic) style += QStringLiteral("font-style:italic;");
                const Qt::Alignment h = item.horizontalAlign;
                // The outer box is forced to left-to-right because flex-start and flex-end swap
                // sides in a right-to-left box. The text's own direction goes on the inner element
                // instead. Without a centre or left flag the text goes to the right.
                style += QStringLiteral("justify-content:")
                    + (h & Qt::AlignHCenter ? QStringLiteral("center")
                       : (h & Qt::AlignLeft) ? QStringLiteral("flex-start")
                                             : QStringLiteral("flex-end"))
                    + QStringLiteral(";direction:ltr;");
                style += QStringLiteral("align-items:")
                    + (item.verticalAlign & Qt::AlignTop ? QStringLiteral("flex-start")
                       : (item.verticalAlign & Qt::AlignBottom) ? QStringLiteral("flex-end")
                                                                : QStringLiteral("center"))
                    + QLatin1Char(';');
                const QString dir = item.direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                      : QStringLiteral("ltr");
                // Plain text is escaped before its line breaks become tags; in the reverse order
                // the tags themselves would be escaped and shown as text.
                const QString content = item.kind == ReportItemKind::Text
                    ? item.plainText().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                    : item.text;
                out += QStringLiteral("<div class=\"item\" style=\"") + style
                    + QStringLiteral("\"><div dir=\"") + dir + QStringLiteral("\">") + content
                    + QStringLiteral("</div></div>\n");
                break;
            }
            case ReportItemKind::Picture: {
                // The picture is encoded as PNG in memory and embedded as base64, so the HTML
                // needs no image files beside it.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                item.image.save(&buffer, "PNG");
                out += QStringLiteral("<img class=\"item\" style=\"") + style
                    + QStringLiteral("object-fit:contain\" src=\"data:image/png;base64,")
                    + QString::fromLatin1(png.toBase64()) + QStringLiteral("\">\n");
                break;
            }
            case ReportItemKind::Line:
                // A horizontal line has no height and a vertical one no width, so the line width
                // stands in for the missing side: 200 by 0 with line width 1 becomes a filled box
                // of 200 by 1.
                out += QStringLiteral("<div class=\"item\" style=\"left:%1px;top:%2px;width:%3px;"
                                      "height:%4px;background:%5\"></div>\n")
                           .arg(r.left()).arg(r.top()).arg(std::max(r.width(), item.lineWidth))
                           .arg(std::max(r.height(), item.lineWidth)).arg(cssColor(item.color));
                break;
            case ReportItemKind::Shape:
                if (item.fill.isValid())
                    style += QStringLiteral("background:") + cssColor(item.fill) + QLatin1Char(';');
                // This border comes after the frame sides added above and overrides them, as the
                // later declaration wins within a style.
                style += QStringLiteral("border:%1px solid %2;")
                             .arg(item.lineWidth).arg(cssColor(item.frameColor));
                if (item.shape == ReportShape::Ellipse)
                    style += QStringLiteral("border-radius:50%;");
                else if (item.shape == ReportShape::RoundRect)
                    style += QStringLiteral("border-radius:8px;");
                out += QStringLiteral("<div class=\"item\" style=\"") + style
                    + QStringLiteral("\"></div>\n");
                break;
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return out;
}

QString ReportExporter::csv(const PreparedReport &report, QChar separator)
{
    const ReportTable table(report);
    QString out;
    for (int p = 0; p < report.pageCount(); ++p)
        for (const ReportTable::Row &row : table.rows(p)) {
            // Drops the blank cells at the end of a row but keeps those between filled ones: "a",
            // "", "b", "", "" is cut to three cells and gives "a,,b" with a comma as separator. A
            // wholly blank row still gives an empty line, and pages follow each other without a
            // mark.
            qsizetype used = qsizetype(row.size());
            while (used > 0 && row[size_t(used - 1)].text.isEmpty())
                --used;
            QStringList cells;
            for (qsizetype c = 0; c < used; ++c)
                cells << csvCell(row[size_t(c)], separator);
            out += cells.join(separator) + QStringLiteral("\r\n");
        }
    return out;
}

QString ReportExporter::rtf(const PreparedReport &report)
{
    const ReportTable table(report);
    const bool rightToLeft = table.rightToLeft();
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1256\\deff0\\uc1"
                                 "{\\fonttbl{\\f0\\fnil\\fcharset178 ")
        + ReportPainter::defaultFamily() + QStringLiteral(";}}\n");
    // Every row has every column, so that a blank cell keeps the cells after it in place.
    QString rowStart = QStringLiteral("\\trowd\\trgaph30")
        + (rightToLeft ? QStringLiteral("\\rtlrow") : QStringLiteral("\\ltrrow"));
    // \cellx wants the right edge of a cell, not its width, so widths of 100 and 50 units give
    // edges at 100 and 150. Rounding the running sum instead of each width keeps rounding errors
    // from adding up across the columns.
    double edge = 0;
    for (const double width : table.columnWidths()) {
        edge += width;
        rowStart += QStringLiteral("\\cellx") + QString::number(qRound(edge * TwipsPerUnit));
    }
    // \pard resets the paragraph settings, so each cell states its direction and alignment afresh.
    const QString cellStart = rightToLeft ? QStringLiteral("\\pard\\intbl\\rtlpar\\qr ")
                                          : QStringLiteral("\\pard\\intbl\\ltrpar\\ql ");
    for (int p = 0; p < report.pageCount(); ++p)
        for (const ReportTable::Row &row : table.rows(p)) {
            // RTF has no table object: each row repeats the full definition of its cell edges
            // before its contents.
            out += rowStart + QLatin1Char('\n');
            for (const ReportTable::Cell &cell : row)
                out += cellStart + escapeRtf(cell.text) + QStringLiteral("\\cell\n");
            out += QStringLiteral("\\row\n");
        }
    out += QStringLiteral("}\n");
    return out;
}

// Builds the workbook in memory as a single sheet; the file is written by workbook_close() at the
// end, which also frees the workbook with its sheet and formats.
bool ReportExporter::toXlsx(const PreparedReport &report, const QString &path)
{
    const QByteArray file = path.toUtf8();
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        return false;
    // A sheet name may have at most 31 characters, and the library also refuses some characters,
    // such as "/" or "?". In that case it returns null, and the second attempt lets it pick a
    // default name.
    const QByteArray sheetName = report.name.left(31).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.isEmpty() ? nullptr
                                                                               : sheetName.constData());
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);
    const ReportTable table(report);
    if (table.rightToLeft())
        worksheet_right_to_left(sheet);
    const std::vector<double> widths = table.columnWidths();
    // Column widths are counted in characters: 70 report units become 10.
    for (size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c] / UnitsPerCharacter,
                             nullptr);
    // Cells with the same pattern share one format, made on first use. The lambda's `format` is a
    // reference into the hash, so assigning it also stores it for the next cell. An empty pattern
    // gives null, the library's default format.
    QHash<QString, lxw_format *> formats;
    const auto formatOf = [&](const QString &pattern) -> lxw_format * {
        if (pattern.isEmpty())
            return nullptr;
        lxw_format *&format = formats[pattern];
        if (!format) {
            format = workbook_add_format(workbook);
            format_set_num_format(format, pattern.toUtf8().constData());
        }
        return format;
    };
    // Runs on across the pages, so they follow each other on the sheet without a gap; a row of
    // blanks still takes its place.
    lxw_row_t row = 0;
    for (int p = 0; p < report.pageCount(); ++p)
        for (const ReportTable::Row &cells : table.rows(p)) {
            for (size_t c = 0; c < cells.size(); ++c) {
                const ReportTable::Cell &cell = cells[c];
                if (cell.text.isEmpty())
                    continue;
                const lxw_col_t column = lxw_col_t(c);
                const int type = cell.value.typeId();
                if (type == QMetaType::QDate || type == QMetaType::QDateTime
                    || type == QMetaType::QTime) {
                    lxw_datetime when = excelDateTime(cell.value);
                    worksheet_write_datetime(sheet, row, column, &when,
                                             formatOf(excelDatePattern(cell.value, cell.format)));
                } else if (cell.value.isValid()) {
                    worksheet_write_number(sheet, row, column, cell.value.toDouble(),
                                           formatOf(cell.format));
                } else if (const auto number = numberOf(cell.text)) {
                    worksheet_write_number(sheet, row, column, *number,
                                           formatOf(numberPattern(cell.text)));
                } else {
                    worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(),
                                           nullptr);
                }
            }
            ++row;
        }
    // Errors in creating or writing the file show up here, so this result decides whether the
    // export succeeded.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace Platform
