#pragma once

#include "reporttemplate.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Platform {

enum class ReportItemKind { Text, RichText, Picture, Line, Shape };

// One thing drawn on a prepared page, in report units from the paper's top left corner.
struct ReportItem
{
    ReportItemKind kind = ReportItemKind::Text;
    QString name;                  // the template object it came from
    QRectF rect;
    QString text;                  // text items: the text; rich text: HTML
    QString plain;                 // rich text: its plain text
    ReportFont font;
    QColor color = Qt::black;
    QColor fill;
    Qt::Alignment horizontalAlign = Qt::AlignRight;
    Qt::Alignment verticalAlign = Qt::AlignVCenter;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    bool wordWrap = true;
    int frame = ReportFrame::None;
    double frameWidth = 1;
    QColor frameColor = Qt::black;
    double lineWidth = 1;
    ReportShape shape = ReportShape::Rectangle;
    QImage image;
    bool keepAspect = true;
    bool centerPicture = true;

    // The text a reader sees: rich text as plain text, without the invisible direction marks
    // that keep amounts in order.
    QString plainText() const;
};

struct ReportPage
{
    QSizeF size;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    std::vector<ReportItem> items;
};

// A report after preparing: its pages, ready for the preview, the printer and the export
// filters. It can be saved and opened again. `printed` is called after the report was sent to
// a printer (never by the preview or an export); documents set their printed mark from it.
class PreparedReport
{
public:
    QString name;
    std::vector<ReportPage> pages;
    std::function<void()> printed;

    int pageCount() const { return int(pages.size()); }

    // Writes the prepared pages to a file. Returns false when the file cannot be written.
    bool save(const QString &path) const;
    // Reads a file written by save(); nullopt when it is not one.
    static std::optional<PreparedReport> load(const QString &path);

    struct Match
    {
        int page = 0;   // 0-based
        int item = 0;
    };
    // The first item at or after (page, item) whose text contains `text` (case-insensitive).
    std::optional<Match> find(const QString &text, int fromPage = 0, int fromItem = 0) const;

    // Every text of the report, page by page and row by row in reading order (one line per row
    // of the page, cells separated by `separator`, pages by a form feed when asked).
    QString text(const QString &separator = QStringLiteral("  "), bool formFeeds = true) const;
    // The rows of one page in reading order, each as its cells' texts.
    std::vector<QStringList> rows(int page) const;
};

} // namespace Platform
