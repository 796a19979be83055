#include "preparedreport.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace Platform {

namespace {

const QByteArray Magic = QByteArrayLiteral("DAFATIR-PREPARED-REPORT");
constexpr qint32 Version = 1;

QString withoutMarks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2066 && u <= 0x2069) || (u >= 0x202A && u <= 0x202E) || u == 0x200E
            || u == 0x200F)
            continue;
        result += u == 0x2028 ? QChar(QLatin1Char('\n')) : c;
    }
    return result;
}

QDataStream &operator<<(QDataStream &out, const ReportFont &font)
{
    return out << font.family << font.pointSize << font.bold << font.italic << font.underline;
}

QDataStream &operator>>(QDataStream &in, ReportFont &font)
{
    return in >> font.family >> font.pointSize >> font.bold >> font.italic >> font.underline;
}

QDataStream &operator<<(QDataStream &out, const ReportItem &item)
{
    out << qint32(item.kind) << item.name << item.rect << item.text << item.plain << item.font
        << item.color << item.fill << qint32(item.horizontalAlign) << qint32(item.verticalAlign)
        << qint32(item.direction) << item.wordWrap << qint32(item.frame) << item.frameWidth
        << item.frameColor << item.lineWidth << qint32(item.shape) << item.keepAspect
        << item.centerPicture << !item.image.isNull();
    if (!item.image.isNull())
        out << item.image;
    return out;
}

QDataStream &operator>>(QDataStream &in, ReportItem &item)
{
    qint32 kind, horizontal, vertical, direction, frame, shape;
    bool hasImage = false;
    in >> kind >> item.name >> item.rect >> item.text >> item.plain >> item.font >> item.color
        >> item.fill >> horizontal >> vertical >> direction >> item.wordWrap >> frame
        >> item.frameWidth >> item.frameColor >> item.lineWidth >> shape >> item.keepAspect
        >> item.centerPicture >> hasImage;
    if (hasImage)
        in >> item.image;
    item.kind = ReportItemKind(kind);
    item.horizontalAlign = Qt::Alignment(horizontal);
    item.verticalAlign = Qt::Alignment(vertical);
    item.direction = Qt::LayoutDirection(direction);
    item.frame = frame;
    item.shape = ReportShape(shape);
    return in;
}

} // namespace

QString ReportItem::plainText() const
{
    if (kind == ReportItemKind::RichText)
        return plain;
    if (kind != ReportItemKind::Text)
        return {};
    return withoutMarks(text);
}

bool PreparedReport::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << Version << name << qint32(pages.size());
    for (const ReportPage &page : pages) {
        out << page.size << qint32(page.direction) << qint32(page.items.size());
        for (const ReportItem &item : page.items)
            out << item;
    }
    return out.status() == QDataStream::Ok && file.commit();
}

std::optional<PreparedReport> PreparedReport::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray magic;
    qint32 version = 0;
    qint32 pageCount = 0;
    PreparedReport report;
    in >> magic >> version;
    if (magic != Magic || version != Version)
        return std::nullopt;
    in >> report.name >> pageCount;
    for (qint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
        ReportPage page;
        qint32 direction = 0;
        qint32 itemCount = 0;
        in >> page.size >> direction >> itemCount;
        page.direction = Qt::LayoutDirection(direction);
        page.items.resize(size_t(std::max(0, itemCount)));
        for (ReportItem &item : page.items)
            in >> item;
        report.pages.push_back(std::move(page));
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return report;
}

std::optional<PreparedReport::Match> PreparedReport::find(const QString &text, int fromPage,
                                                          int fromItem) const
{
    if (text.isEmpty())
        return std::nullopt;
    for (int p = std::max(0, fromPage); p < pageCount(); ++p) {
        const auto &items = pages[size_t(p)].items;
        for (int i = p == fromPage ? std::max(0, fromItem) : 0; i < int(items.size()); ++i)
            if (items[size_t(i)].plainText().contains(text, Qt::CaseInsensitive))
                return Match{p, i};
    }
    return std::nullopt;
}

std::vector<QStringList> PreparedReport::rows(int pageIndex) const
{
    std::vector<QStringList> result;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return result;
    const ReportPage &page = pages[size_t(pageIndex)];
    std::vector<const ReportItem *> cells;
    for (const ReportItem &item : page.items)
        if ((item.kind == ReportItemKind::Text || item.kind == ReportItemKind::RichText)
            && !item.plainText().trimmed().isEmpty())
            cells.push_back(&item);
    std::stable_sort(cells.begin(), cells.end(), [](const ReportItem *a, const ReportItem *b) {
        return a->rect.top() < b->rect.top();
    });
    const bool rightToLeft = page.direction == Qt::RightToLeft;
    size_t start = 0;
    while (start < cells.size()) {
        const double rowTop = cells[start]->rect.top();
        size_t end = start;
        while (end < cells.size() && cells[end]->rect.top() - rowTop < 3)
            ++end;
        std::vector<const ReportItem *> row(cells.begin() + long(start), cells.begin() + long(end));
        std::stable_sort(row.begin(), row.end(), [&](const ReportItem *a, const ReportItem *b) {
            return rightToLeft ? a->rect.right() > b->rect.right()
                               : a->rect.left() < b->rect.left();
        });
        QStringList texts;
        for (const ReportItem *item : row)
            texts << item->plainText().trimmed();
        result.push_back(texts);
        start = end;
    }
    return result;
}

QString PreparedReport::text(const QString &separator, bool formFeeds) const
{
    QString result;
    for (int p = 0; p < pageCount(); ++p) {
        if (p > 0 && formFeeds)
            result += QLatin1Char('\f');
        for (const QStringList &row : rows(p)) {
            QStringList cells = row;
            for (QString &cell : cells)
                cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
            result += cells.join(separator) + QLatin1Char('\n');
        }
    }
    return result;
}

} // namespace Platform
