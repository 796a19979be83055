#pragma once

#include "reporttemplate.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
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
    // Text items showing one number or date: that value and the object's display format, so
    // that exports write a number or a date where the page shows its text.
    QVariant value;
    QString format;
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
//
// Pages are kept compact (the look items share is kept once) and, past a few tens of
// megabytes, in a temporary file, so that a report of thousands of pages takes no more memory
// than one of hundreds. page() reads one back. Copies of a prepared report share the pages
// they have; a page added to one copy is not seen by the others.
class PreparedReport
{
public:
    QString name;
    std::function<void()> printed;

    int pageCount() const;
    // Page `index` (0-based), with the page count put where the page shows the number of pages
    // (an ellipsis while the report is still being prepared and the count is not known).
    // Safe to call from several threads at once. Throws std::out_of_range for a page that is
    // not there and ReportError when the page cannot be read back from its temporary file.
    ReportPage page(int index) const;
    // Whether pages are still being laid out into this report (set by the report builder; a
    // preparation that was stopped leaves it set).
    bool isPreparing() const { return m_preparing; }
    void setPreparing(bool preparing) { m_preparing = preparing; }
    // The paper size of page `index` without reading the page; empty when there is no such page.
    QSizeF pageSize(int index) const;
    // Adds a page at the end. The character U+E000 in a text stands for the number of pages,
    // filled in by page().
    void addPage(const ReportPage &page);
    // The mark addPage() takes for the number of pages.
    static QChar totalPagesMark() { return QChar(0xE000); }

    // Writes the prepared pages to a file. Returns false when the file cannot be written.
    bool save(const QString &path) const;
    // The most the pictures of a saved report may take decoded, all together (four bytes a
    // pixel): a small file of many large pictures would otherwise take gigabytes when opened.
    static constexpr qint64 MaxSavedPictureBytes = 256LL * 1024 * 1024;
    // What else a saved report may hold when it is opened, whatever the size of its file: a
    // file of tiny items takes several times its size in memory when its pages are large, and
    // each item takes some microseconds to read. A page of the densest report the program lays
    // out holds a few thousand items; a million items are thousands of pages, read in seconds.
    static constexpr int MaxSavedPageItems = 20000;
    static constexpr qint64 MaxSavedItems = 1000000;
    // The memory one page takes while it is read (its items with their texts), and what the
    // opened report keeps in memory besides its pages (the looks and names its items share).
    static constexpr qint64 MaxSavedPageBytes = 32LL * 1024 * 1024;
    static constexpr qint64 MaxSavedSharedBytes = 64LL * 1024 * 1024;
    struct LoadBounds
    {
        qint64 pictureBytes = MaxSavedPictureBytes;
        int pageItems = MaxSavedPageItems;
        qint64 items = MaxSavedItems;
        qint64 pageBytes = MaxSavedPageBytes;
        qint64 sharedBytes = MaxSavedSharedBytes;
    };
    // Reads a file written by save(); nullopt when it is not one or is damaged: every page is
    // checked as it is read (a paper size, the items' kinds, shapes and bounds) and read back
    // once, so that a report opened never fails to show a page. A file whose pictures together
    // take more than `pictureBytes` decoded is refused as soon as the picture that goes past is
    // met, before it is decoded, with the reason in `refusal` (Arabic, for the message); so is
    // a file that is no regular file (a FIFO, a device) or is larger than any saved report
    // (RegularFile), unread. So is a file that holds more than `bounds` allow: a page of more
    // items or of texts larger than a page takes, more items in all, or more distinct looks and
    // names; each is found from the counts and lengths the file gives before what they count is
    // read, so that the memory taken stays within the bounds whatever the file holds.
    static std::optional<PreparedReport> load(const QString &path, QString *refusal = nullptr,
                                              qint64 pictureBytes = MaxSavedPictureBytes);
    static std::optional<PreparedReport> load(const QString &path, QString *refusal,
                                              const LoadBounds &bounds);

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
    // The rows of one page in reading order, each as its cells' texts (blank cells left out).
    std::vector<QStringList> rows(int page) const;
    static std::vector<QStringList> rows(const ReportPage &page);

private:
    class Store;
    std::shared_ptr<Store> m_store;
    bool m_preparing = false;
};

} // namespace Platform
