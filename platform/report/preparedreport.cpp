/*
 * Keeps the finished pages of a report in a compact byte form, and saves, loads, searches and
 * turns them into text. Adding a page packs its items into one byte array that refers to looks,
 * names and pictures by index into tables shared by the report; reading a page unpacks a fresh
 * copy. Store does this under one mutex, and PreparedReport clones a Store that has other owners
 * before adding to it. Saved files use a separate QDataStream format, which load() checks against
 * bounds as it reads and passes on through addPage().
 */
#include "preparedreport.h"

#include "platform/picturefile.h"
#include "platform/regularfile.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QtEndian>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace Platform {

namespace {

const QByteArray Magic = QByteArrayLiteral("DAFATIR-PREPARED-REPORT");
// load() accepts this number alone, so a change to what save() writes or to the order of its
// fields needs a new one; otherwise older files would be read with their fields shifted.
constexpr qint32 Version = 2;
// Pages are kept in memory up to this many bytes of their compact form, then in a file.
constexpr qint64 MemoryBudget = 16 * 1024 * 1024;

// Drops the invisible direction marks (isolates, embeddings, overrides, U+200E and U+200F) and
// turns the line separator U+2028 into a newline, so that searching and text output see the words
// without layout characters between them.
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

// Appends plain values to a byte array and reads them back, for the compact page form. The
// form lives only as long as the program runs, so it uses the machine's own byte order.
class Packer
{
public:
    explicit Packer(QByteArray &out) : m_out(out) {}

    // The bytes carry no type, so the type deduced here must be the one Unpacker::get() is called
    // with. That is why callers cast enums and sizes to a type of fixed width.
    template<typename T>
    void put(T value)
    {
        m_out.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void put(const QString &text)
    {
        put(quint32(text.size()));
        m_out.append(reinterpret_cast<const char *>(text.constData()),
                     text.size() * qsizetype(sizeof(QChar)));
    }
    // Validity is stored on its own because an invalid colour also has an rgba value and would
    // otherwise come back as a real colour. The channels are kept at 8 bits each.
    void put(const QColor &color)
    {
        put(quint8(color.isValid()));
        put(quint32(color.rgba()));
    }

private:
    QByteArray &m_out;
};

// Reads values in the order Packer wrote them, moving a pointer through the array. It does not own
// the bytes, so the array must outlive it. Running past the end throws ReportError.
class Unpacker
{
public:
    explicit Unpacker(const QByteArray &in) : m_data(in.constData()), m_end(m_data + in.size()) {}

    template<typename T>
    T get()
    {
        T value{};
        if (m_data + sizeof value > m_end)
            throw ReportError(QStringLiteral("a prepared page is damaged"));
        std::memcpy(&value, m_data, sizeof value);
        m_data += sizeof value;
        return value;
    }
    QString string()
    {
        const quint32 length = get<quint32>();
        const qsizetype bytes = qsizetype(length) * qsizetype(sizeof(QChar));
        if (m_data + bytes > m_end)
            throw ReportError(QStringLiteral("a prepared page is damaged"));
        // This constructor copies the characters, so the text stays valid after the packed bytes
        // are gone.
        QString text(reinterpret_cast<const QChar *>(m_data), qsizetype(length));
        m_data += bytes;
        return text;
    }
    QColor color()
    {
        const bool valid = get<quint8>();
        const QRgb rgba = get<quint32>();
        return valid ? QColor::fromRgba(rgba) : QColor();
    }

private:
    const char *m_data;
    const char *m_end;
};

// How an item looks apart from where it is and what it says; items of one template object
// share it, so a report keeps each look once.
void packLook(QByteArray &out, const ReportItem &item)
{
    // These bytes are also the key by which lookOf() finds an equal look. A field left out here
    // would make items that differ only in it share one look, and unpackLook() must read the same
    // fields in the same order.
    Packer p(out);
    p.put(item.font.family);
    p.put(item.font.pointSize);
    // Six switches share one byte: a bold item with word wrap gives 1 + 8 = 9, and unpackLook()
    // finds both again by testing bits 1 and 8.
    p.put(quint8(item.font.bold | item.font.italic << 1 | item.font.underline << 2
                 | item.wordWrap << 3 | item.keepAspect << 4 | item.centerPicture << 5));
    p.put(item.color);
    p.put(item.fill);
    p.put(item.frameColor);
    p.put(qint32(item.horizontalAlign));
    p.put(qint32(item.verticalAlign));
    p.put(qint8(item.direction));
    p.put(qint32(item.frame));
    p.put(item.frameWidth);
    p.put(item.lineWidth);
    p.put(qint8(item.shape));
    p.put(item.format);
}

// Fills only the fields packLook() writes; the kind, name, rectangle, text, value and picture of
// the item are left for read() to set.
void unpackLook(const QByteArray &in, ReportItem &item)
{
    Unpacker u(in);
    item.font.family = u.string();
    item.font.pointSize = u.get<double>();
    const quint8 flags = u.get<quint8>();
    item.font.bold = flags & 1;
    item.font.italic = flags & 2;
    item.font.underline = flags & 4;
    item.wordWrap = flags & 8;
    item.keepAspect = flags & 16;
    item.centerPicture = flags & 32;
    item.color = u.color();
    item.fill = u.color();
    item.frameColor = u.color();
    item.horizontalAlign = Qt::Alignment(u.get<qint32>());
    item.verticalAlign = Qt::Alignment(u.get<qint32>());
    item.direction = Qt::LayoutDirection(u.get<qint8>());
    item.frame = u.get<qint32>();
    item.frameWidth = u.get<double>();
    item.lineWidth = u.get<double>();
    item.shape = ReportShape(u.get<qint8>());
    item.format = u.string();
}

// Says which type follows in a packed text item. add() writes the tag and read() chooses by it how
// many bytes to take, so a new tag needs a case in both.
enum ValueTag : quint8 { NoValue, Number, Date, DateTime, Time };

} // namespace

// The pages of a prepared report in their compact form: the looks, names and pictures items
// share, and each page as one byte array, in memory or in a temporary file.
class PreparedReport::Store
{
public:
    struct PageEntry
    {
        QSizeF size;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        bool hasTotalPages = false;
        bool inFile = false;
        qint64 offset = 0;      // in the file, or the index in m_memory
        qint64 length = 0;
    };

    // In page order: the position in this vector is the page index.
    std::vector<PageEntry> pages;

    void add(const ReportPage &page);
    // A page; the mark of the number of pages is replaced by `total` unless it is null.
    ReportPage read(int index, const QString &total) const;
    std::shared_ptr<Store> clone() const;
    // What the looks and names the items share take in memory.
    qint64 sharedBytes() const { return m_sharedBytes; }

private:
    quint32 lookOf(const ReportItem &item);
    quint32 nameOf(const QString &name);
    quint32 imageOf(const QImage &image);
    void keep(PageEntry &entry, const QByteArray &bytes);
    QByteArray bytesOf(const PageEntry &entry) const;

    // Guards the tables, the memory pages and the position in the temporary file. Reading a page
    // moves that position, so read() needs the lock as much as add() does, and it is mutable
    // because read() is const.
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_looks;
    QHash<QByteArray, quint32> m_lookIndex;
    std::vector<QString> m_names;
    QHash<QString, quint32> m_nameIndex;
    std::vector<QImage> m_images;
    // Keyed by QImage::cacheKey(), which copies of one image share. The same picture decoded twice
    // has two keys and is kept twice.
    QHash<qint64, quint32> m_imageIndex;
    std::vector<QByteArray> m_memory;
    qint64 m_memoryBytes = 0;
    std::unique_ptr<QTemporaryFile> m_file;
    QByteArray m_lookBuffer;
    qint64 m_sharedBytes = 0;
};

namespace {

// What a look or a name kept once takes beside its bytes (its entry and its index's).
constexpr qint64 SharedEntryBytes = 64;

} // namespace

// Gives the index of the item's look, adding it to the table when it is new. Like nameOf(),
// imageOf(), keep() and bytesOf() it takes no lock itself; the caller holds m_mutex, which is not
// recursive.
quint32 PreparedReport::Store::lookOf(const ReportItem &item)
{
    m_lookBuffer.clear();
    packLook(m_lookBuffer, item);
    const auto found = m_lookIndex.constFind(m_lookBuffer);
    if (found != m_lookIndex.constEnd())
        return *found;
    const quint32 index = quint32(m_looks.size());
    m_looks.push_back(m_lookBuffer);
    m_lookIndex.insert(m_lookBuffer, index);
    // The bytes are counted once though both the table and the index hold the array, because
    // QByteArray copies share their data.
    m_sharedBytes += m_lookBuffer.size() + SharedEntryBytes;
    return index;
}

quint32 PreparedReport::Store::nameOf(const QString &name)
{
    const auto found = m_nameIndex.constFind(name);
    if (found != m_nameIndex.constEnd())
        return *found;
    const quint32 index = quint32(m_names.size());
    m_names.push_back(name);
    m_nameIndex.insert(name, index);
    m_sharedBytes += name.size() * qint64(sizeof(QChar)) + SharedEntryBytes;
    return index;
}

// Numbers pictures from 1, so that 0 can mean no picture: the first one is stored at index 0 and
// returned as 1. Pictures are not added to m_sharedBytes; load() counts them against a bound of
// their own.
quint32 PreparedReport::Store::imageOf(const QImage &image)
{
    if (image.isNull())
        return 0;
    const auto found = m_imageIndex.constFind(image.cacheKey());
    if (found != m_imageIndex.constEnd())
        return *found;
    m_images.push_back(image);
    const quint32 index = quint32(m_images.size());
    m_imageIndex.insert(image.cacheKey(), index);
    return index;
}

// Writes the number of items, then for each its kind, look, name, rectangle and text, and last the
// fields only its kind has. read() follows the same order, so the two must change together.
void PreparedReport::Store::add(const ReportPage &page)
{
    std::lock_guard lock(m_mutex);
    PageEntry entry;
    entry.size = page.size;
    entry.direction = page.direction;
    QByteArray bytes;
    Packer p(bytes);
    p.put(quint32(page.items.size()));
    for (const ReportItem &item : page.items) {
        p.put(quint8(item.kind));
        p.put(lookOf(item));
        p.put(nameOf(item.name));
        p.put(item.rect.x());
        p.put(item.rect.y());
        p.put(item.rect.width());
        p.put(item.rect.height());
        p.put(item.text);
        if (item.kind == ReportItemKind::RichText)
            p.put(item.plain);
        if (item.kind == ReportItemKind::Picture)
            p.put(imageOf(item.image));
        if (item.kind == ReportItemKind::Text) {
            // Noted once for the page, so that read() can skip the search for the mark on pages
            // without it.
            if (item.text.contains(totalPagesMark()))
                entry.hasTotalPages = true;
            switch (item.value.typeId()) {
            case QMetaType::QDate:
                p.put(quint8(Date));
                p.put(qint64(item.value.toDate().toJulianDay()));
                break;
            case QMetaType::QDateTime:
                p.put(quint8(DateTime));
                // Only the instant is kept: read() gives it back in local time, whatever time zone
                // the value had.
                p.put(qint64(item.value.toDateTime().toMSecsSinceEpoch()));
                break;
            case QMetaType::QTime:
                p.put(quint8(Time));
                p.put(qint32(item.value.toTime().msecsSinceStartOfDay()));
                break;
            default:
                if (item.value.isValid() && !item.value.isNull()) {
                    p.put(quint8(Number));
                    // The original number type is not kept; an integer comes back from read() as a
                    // double.
                    p.put(item.value.toDouble());
                } else {
                    p.put(quint8(NoValue));
                }
            }
        }
    }
    // The entry joins `pages` only after its bytes are stored. When keep() throws, the page count
    // is unchanged and no entry points at missing data.
    keep(entry, bytes);
    pages.push_back(entry);
}

// Stores the bytes and notes in the entry where they are. With 10 MiB already in memory, a page of
// 7 MiB would make 17 and pass the budget of 16, so the temporary file is created and the page
// goes there.
void PreparedReport::Store::keep(PageEntry &entry, const QByteArray &bytes)
{
    entry.length = bytes.size();
    // Once the file exists, later pages go to it even if they would still fit in memory; the pages
    // already in memory stay there.
    if (!m_file && m_memoryBytes + bytes.size() <= MemoryBudget) {
        entry.offset = qint64(m_memory.size());
        m_memory.push_back(bytes);
        m_memoryBytes += bytes.size();
        return;
    }
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("dafatir-report-XXXXXX")));
        if (!m_file->open())
            throw ReportError(QString(QStringLiteral("no room for the pages of the report: ")
                                      + m_file->errorString()));
    }
    entry.inFile = true;
    // Appends at the end of the file. The seek is needed because a read in between may have left
    // the position at an earlier page.
    entry.offset = m_file->size();
    if (!m_file->seek(entry.offset) || m_file->write(bytes) != bytes.size())
        throw ReportError(QString(QStringLiteral("no room for the pages of the report: ")
                                  + m_file->errorString()));
}

QByteArray PreparedReport::Store::bytesOf(const PageEntry &entry) const
{
    if (!entry.inFile)
        return m_memory[size_t(entry.offset)];
    QByteArray bytes;
    if (m_file->seek(entry.offset))
        bytes = m_file->read(entry.length);
    // A failed seek leaves the array empty and a short read leaves it too small; both end here
    // instead of reaching the unpacker.
    if (bytes.size() != entry.length)
        throw ReportError(QString(QStringLiteral("a page of the report cannot be read: ")
                                  + m_file->errorString()));
    return bytes;
}

// Rebuilds a page from its bytes and the shared tables. An index outside the report throws
// std::out_of_range, and bytes that do not fit the format throw ReportError.
ReportPage PreparedReport::Store::read(int index, const QString &total) const
{
    if (index < 0 || index >= int(pages.size()))
        throw std::out_of_range("report page");
    std::lock_guard lock(m_mutex);
    const PageEntry &entry = pages[size_t(index)];
    const QByteArray bytes = bytesOf(entry);
    ReportPage page;
    page.size = entry.size;
    page.direction = entry.direction;
    Unpacker u(bytes);
    const quint32 count = u.get<quint32>();
    page.items.resize(count);
    for (ReportItem &item : page.items) {
        item.kind = ReportItemKind(u.get<quint8>());
        const quint32 look = u.get<quint32>();
        // Without a look the item could not be drawn as meant, so a bad index refuses the page; a
        // bad name or picture index below only leaves that field empty.
        if (look >= m_looks.size())
            throw ReportError(QStringLiteral("a prepared page is damaged"));
        unpackLook(m_looks[look], item);
        const quint32 name = u.get<quint32>();
        if (name < m_names.size())
            item.name = m_names[name];
        const double x = u.get<double>();
        const double y = u.get<double>();
        const double width = u.get<double>();
        const double height = u.get<double>();
        item.rect = QRectF(x, y, width, height);
        item.text = u.string();
        if (item.kind == ReportItemKind::RichText)
            item.plain = u.string();
        if (item.kind == ReportItemKind::Picture) {
            // Undoes the numbering of imageOf(): 1 is the first entry of m_images and 0 leaves the
            // item without a picture.
            const quint32 image = u.get<quint32>();
            if (image > 0 && image <= m_images.size())
                item.image = m_images[image - 1];
        }
        if (item.kind == ReportItemKind::Text) {
            switch (u.get<quint8>()) {
            case Number: item.value = u.get<double>(); break;
            case Date: item.value = QDate::fromJulianDay(u.get<qint64>()); break;
            case DateTime: item.value = QDateTime::fromMSecsSinceEpoch(u.get<qint64>()); break;
            case Time: item.value = QTime::fromMSecsSinceStartOfDay(u.get<qint32>()); break;
            default: break;
            }
            // The packed page keeps the mark, so the same bytes give the right total however many
            // pages are added later. A null total leaves the mark in the text, which clone()
            // relies on.
            if (entry.hasTotalPages && !total.isNull())
                item.text.replace(totalPagesMark(), total);
        }
    }
    return page;
}

// Copies by unpacking and packing each page again, which rebuilds the shared tables and gives the
// copy its own temporary file if it needs one. The null total keeps the page-count marks, so the
// copy can still grow.
std::shared_ptr<PreparedReport::Store> PreparedReport::Store::clone() const
{
    auto copy = std::make_shared<Store>();
    for (int i = 0; i < int(pages.size()); ++i)
        copy->add(read(i, QString()));
    return copy;
}

// The text as a reader would search or copy it: the separate plain form for rich text, the text
// without direction marks for plain items, and an empty string for the other kinds.
QString ReportItem::plainText() const
{
    if (kind == ReportItemKind::RichText)
        return plain;
    if (kind != ReportItemKind::Text)
        return {};
    return withoutMarks(text);
}

int PreparedReport::pageCount() const
{
    return m_store ? int(m_store->pages.size()) : 0;
}

// While m_preparing is set the total is not final, so an ellipsis (U+2026) stands in its place. A
// report without pages throws like an index out of range.
ReportPage PreparedReport::page(int index) const
{
    if (!m_store)
        throw std::out_of_range("report page");
    return m_store->read(index, m_preparing ? QString(QChar(0x2026))
                                            : QString::number(m_store->pages.size()));
}

// Answers from the page's entry without unpacking its items. Unlike page(), it returns an invalid
// size for an index out of range instead of throwing.
QSizeF PreparedReport::pageSize(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    return m_store->pages[size_t(index)].size;
}

// Copies on write: when something else also owns the store, this report moves to a clone first, so
// the other owner does not see the new page. A sole owner adds in place without the cost of
// cloning.
void PreparedReport::addPage(const ReportPage &page)
{
    if (!m_store)
        m_store = std::make_shared<Store>();
    else if (m_store.use_count() > 1)
        m_store = m_store->clone();
    m_store->add(page);
}

namespace {

QDataStream &operator<<(QDataStream &out, const ReportFont &font)
{
    return out << font.family << font.pointSize << font.bold << font.italic << font.underline;
}

QDataStream &operator>>(QDataStream &in, ReportFont &font)
{
    return in >> font.family >> font.pointSize >> font.bold >> font.italic >> font.underline;
}

// The order and types written here are those readItem() expects. It also looks at the length
// before each text, so moving a text field means moving its check there.
QDataStream &operator<<(QDataStream &out, const ReportItem &item)
{
    out << qint32(item.kind) << item.name << item.rect << item.text << item.plain << item.value
        << item.format << item.font << item.color << item.fill << qint32(item.horizontalAlign)
        << qint32(item.verticalAlign) << qint32(item.direction) << item.wordWrap
        << qint32(item.frame) << item.frameWidth << item.frameColor << item.lineWidth
        << qint32(item.shape) << item.keepAspect << item.centerPicture << !item.image.isNull();
    if (!item.image.isNull())
        out << item.image;
    return out;
}

// The size a picture written by QDataStream (a null mark, then a PNG file) will have decoded,
// read from the PNG header ahead of the stream without consuming it; empty when it is no PNG.
QSize pendingPictureSize(QDataStream &in)
{
    // The 28 bytes are the null mark (4), the PNG signature (8), the length and type of the first
    // chunk (8), and the width and height (8). The type therefore starts at 16, the width at 20
    // and the height at 24.
    const QByteArray head = in.device()->peek(4 + 8 + 8 + 8);
    if (head.size() < 28 || head.mid(4, 8) != QByteArray("\x89PNG\r\n\x1a\n", 8)
        || head.mid(16, 4) != "IHDR")
        return {};
    const auto number = [&head](int at) {
        // PNG stores numbers with the highest byte first. Going through quint8 keeps bytes above
        // 127 from turning negative, and qint64 leaves room for the top bit.
        return qint64(quint8(head[at])) << 24 | qint64(quint8(head[at + 1])) << 16
            | qint64(quint8(head[at + 2])) << 8 | qint64(quint8(head[at + 3]));
    };
    const qint64 width = number(20);
    const qint64 height = number(24);
    // A side that an int cannot hold is reported as the largest size instead of being cut, so that
    // the caller's size check still sees it as huge.
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    return QSize(int(width), int(height));
}

// A device read through a buffer of its own: looking ahead in it (peek) reads no byte twice
// from the file and moves nothing in it.
class ReadAhead : public QIODevice
{
public:
    explicit ReadAhead(QIODevice &source)
        : m_source(source)
    {
        open(QIODevice::ReadOnly);
    }

    // As a sequential device it keeps the bytes peek() has looked at in its own buffer and hands
    // them out on the next read, without seeking in the source.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 most) override { return m_source.read(data, most); }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
};

// The length in bytes of the string QDataStream wrote `skip` bytes ahead in the stream, read
// without consuming it: 0 for a null string, -1 when the stream ends before it.
qint64 pendingStringBytes(QDataStream &in, int skip = 0)
{
    const QByteArray head = in.device()->peek(skip + 4);
    if (head.size() < skip + 4)
        return -1;
    const quint32 length = qFromBigEndian<quint32>(head.constData() + skip);
    // QDataStream writes a string's length in bytes, highest byte first, and uses 0xFFFFFFFF for a
    // null string, which has no characters after it.
    return length == 0xFFFFFFFFu ? 0 : qint64(length);
}

// How the reading of an item went.
enum class ItemRead {
    Read,
    PicturesPastBound,   // its picture would take the pictures past their bound
    TextsPastBound,      // its texts would take the page past what a page may take
    Damaged,             // a value of a kind no saved report holds
};

// Reads an item written by operator<<. Its picture is decoded only while `pictureBytesLeft`
// holds it, and each text is read only while `pageBytesLeft` holds it (the length written
// before it is looked at first); what they take is counted off.
ItemRead readItem(QDataStream &in, ReportItem &item, qint64 &pictureBytesLeft,
                  qint64 &pageBytesLeft)
{
    // Whether the text `skip` bytes ahead fits in what the page may still take.
    const auto fits = [&](int skip = 0) {
        // With 100 bytes left, a text of 60 leaves 40 and a second one of 60 gives -20, which
        // refuses the page. Null and empty texts cost nothing, and a stream that ends early (-1)
        // passes here because the read that follows sets the stream's status.
        const qint64 bytes = pendingStringBytes(in, skip);
        return bytes <= 0 || (pageBytesLeft -= bytes) >= 0;
    };
    qint32 kind, horizontal, vertical, direction, frame, shape;
    bool hasImage = false;
    in >> kind;
    if (!fits())
        return ItemRead::TextsPastBound;
    in >> item.name >> item.rect;
    if (!fits())
        return ItemRead::TextsPastBound;
    in >> item.text;
    if (!fits())
        return ItemRead::TextsPastBound;
    in >> item.plain;
    {
        // The value: a number, a date or a time as the pages keep them, or a text.
        const QByteArray head = in.device()->peek(4);
        // The type number at the head of a stored QVariant is checked before the variant is read,
        // so that QDataStream creates no value of another type. With fewer than 4 bytes left, the
        // read below fails by itself.
        if (head.size() == 4) {
            switch (qFromBigEndian<quint32>(head.constData())) {
            case QMetaType::UnknownType:
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::QDate:
            case QMetaType::QTime:
            case QMetaType::QDateTime:
                break;
            case QMetaType::QString:
                // In the stream a QVariant has its 4-byte type and a 1-byte null mark before its
                // contents, so the string's length is 5 bytes ahead.
                if (!fits(4 + 1))
                    return ItemRead::TextsPastBound;
                break;
            default:
                return ItemRead::Damaged;
            }
        }
    }
    in >> item.value;
    if (!fits())
        return ItemRead::TextsPastBound;
    in >> item.format;
    // This check covers the font family, which is the first thing operator>> reads for a font.
    if (!fits())
        return ItemRead::TextsPastBound;
    in >> item.font >> item.color >> item.fill >> horizontal >> vertical >> direction
        >> item.wordWrap >> frame >> item.frameWidth >> item.frameColor >> item.lineWidth
        >> shape >> item.keepAspect >> item.centerPicture >> hasImage;
    if (hasImage && in.status() == QDataStream::Ok) {
        const QSize size = pendingPictureSize(in);
        // The cost is estimated at 4 bytes a pixel before decoding: 1000 by 1000 needs 4,000,000
        // bytes. When the header is not a PNG's the size is invalid and this test is passed over;
        // the picture is then counted only after it is decoded.
        if (size.isValid()
            && (!PictureFile::fitsInMemory(size)
                || qint64(size.width()) * size.height() * 4 > pictureBytesLeft))
            return ItemRead::PicturesPastBound;
        in >> item.image;
        // The real size is counted off, as it may differ from the estimate for images with another
        // pixel depth. The amount left carries over from item to item and page to page.
        pictureBytesLeft -= item.image.sizeInBytes();
        if (pictureBytesLeft < 0)
            return ItemRead::PicturesPastBound;
    }
    item.kind = ReportItemKind(kind);
    item.horizontalAlign = Qt::Alignment(horizontal);
    item.verticalAlign = Qt::Alignment(vertical);
    item.direction = Qt::LayoutDirection(direction);
    item.frame = frame;
    item.shape = ReportShape(shape);
    return ItemRead::Read;
}

// The largest page and font a saved report may hold: any paper a report is laid out on (A0,
// a thermal roll of two metres) stays below them; a damaged file asking for more would make
// the preview allocate gigabytes.
constexpr double MaxPageUnits = 100 * ReportUnitsPerInch;
// Limits both sides together: a sheet of 100 by 100 inches passes the limit for each side but has
// 10,000 square inches, four times what is allowed.
constexpr double MaxPageArea = 2500 * ReportUnitsPerInch * ReportUnitsPerInch;
constexpr double MaxFontPoints = 1000;

// Both ends are included. NaN and the infinities are refused, which matters because a file can
// hold any double.
bool between(double value, double least, double most)
{
    return std::isfinite(value) && value >= least && value <= most;
}

// Whether a page read from a file can be kept and drawn: a real paper size, items of the known
// kinds and shapes, inside sane bounds.
bool soundPage(const ReportPage &page)
{
    if (!between(page.size.width(), 1, MaxPageUnits)
        || !between(page.size.height(), 1, MaxPageUnits)
        || page.size.width() * page.size.height() > MaxPageArea)
        return false;
    for (const ReportItem &item : page.items) {
        const int kind = int(item.kind);
        const int shape = int(item.shape);
        // The range tests depend on the order of the enums: Text and Shape must stay the first and
        // last kind, and Rectangle and Ellipse the first and last shape, or new values would be
        // refused.
        if (kind < int(ReportItemKind::Text) || kind > int(ReportItemKind::Shape)
            || shape < int(ReportShape::Rectangle) || shape > int(ReportShape::Ellipse))
            return false;
        const QRectF &rect = item.rect;
        // Negative values are accepted, so an item may start outside the page; only its distance
        // is limited.
        for (const double side : {rect.x(), rect.y(), rect.width(), rect.height()})
            if (!between(side, -MaxPageUnits, MaxPageUnits))
                return false;
        if (!between(item.font.pointSize, 0, MaxFontPoints)
            || !between(item.frameWidth, 0, MaxPageUnits)
            || !between(item.lineWidth, 0, MaxPageUnits)
            || !PictureFile::fitsInMemory(item.image.size()))
            return false;
    }
    return true;
}

} // namespace

// QSaveFile writes beside the target and replaces it only in commit(), so a failure leaves an
// existing file as it was. A page that cannot be read back throws instead of returning false.
bool PreparedReport::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // Fixes the encoding of the Qt types whatever Qt version runs; load() must set the same one,
    // since its look-ahead counts on exact byte positions.
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << Version << name << qint32(pageCount());
    for (int p = 0; p < pageCount(); ++p) {
        // page() has already put the total in place of the mark, so the file holds finished text
        // and a loaded report has no marks left to replace.
        const ReportPage current = page(p);
        out << current.size << qint32(current.direction) << qint32(current.items.size());
        for (const ReportItem &item : current.items)
            out << item;
    }
    return out.status() == QDataStream::Ok && file.commit();
}

std::optional<PreparedReport> PreparedReport::load(const QString &path, QString *refusal,
                                                   qint64 pictureBytes)
{
    LoadBounds bounds;
    bounds.pictureBytes = pictureBytes;
    return load(path, refusal, bounds);
}

// Reads the file page by page and gives a report only when all of it is sound. `refusal` may be
// null; it is filled when the file itself is refused or a bound is passed. A missing, damaged or
// foreign file returns nothing and leaves it untouched.
std::optional<PreparedReport> PreparedReport::load(const QString &path, QString *refusal,
                                                   const LoadBounds &bounds)
{
    // A FIFO, a link to a device or a file larger than any saved report is refused unread.
    RegularFile file(path, FileKind::SavedReport);
    if (!file.isOpen()) {
        if (refusal && file.opening() != FileOpening::Missing)
            *refusal = file.refusal();
        return std::nullopt;
    }
    // Puts `why` between a fixed opening and a fixed advice, so `why` has to be a complete
    // sentence with its full stop.
    const auto refuse = [refusal](const QString &why) -> std::optional<PreparedReport> {
        if (refusal)
            *refusal = QStringLiteral("التقرير المحفوظ أكبر مما يفتحه البرنامج: ") + why
                + QStringLiteral(" اعرض التقرير من جديد من نافذته بدل فتح الملف المحفوظ.");
        return std::nullopt;
    };
    const auto megabytes = [](qint64 bytes) { return QString::number(bytes / (1024 * 1024)); };
    const auto tooManyItems = [&] {
        return refuse(QStringLiteral("فيه أكثر من %1 عنصر في صفحة واحدة أو أكثر من %2 عنصر في "
                                     "التقرير كله.")
                          .arg(bounds.pageItems)
                          .arg(bounds.items));
    };
    const auto textsTooLarge = [&] {
        return refuse(QStringLiteral("نصوص صفحة منه تحتاج أكثر من %1 ميغابايت من الذاكرة.")
                          .arg(megabytes(bounds.pageBytes)));
    };
    ReadAhead source(file.device());
    QDataStream in(&source);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray magic;
    qint32 version = 0;
    qint32 pages = 0;
    PreparedReport report;
    in >> magic >> version;
    if (magic != Magic || version != Version)
        return std::nullopt;
    // Picture bytes and the number of items are counted over the whole report, while the bytes for
    // texts start afresh on each page.
    qint64 pictureBytesLeft = bounds.pictureBytes;
    qint64 items = 0;
    in >> report.name >> pages;
    for (qint32 p = 0; p < pages && in.status() == QDataStream::Ok; ++p) {
        ReportPage page;
        qint32 direction = 0;
        qint32 itemCount = 0;
        in >> page.size >> direction >> itemCount;
        if (itemCount < 0 || in.status() != QDataStream::Ok)
            return std::nullopt;
        // What the page holds is known from its count before any item is read.
        items += itemCount;
        // Both counts are checked before reserve() below, so a wrong number in the file cannot
        // cause a huge allocation. The running total is 64 bits wide, and negative counts were
        // turned away above.
        if (itemCount > bounds.pageItems || items > bounds.items)
            return tooManyItems();
        // The items themselves are charged first, before their texts; readItem() takes the texts
        // from what is left.
        qint64 pageBytesLeft = bounds.pageBytes - qint64(itemCount) * qint64(sizeof(ReportItem));
        if (pageBytesLeft < 0)
            return textsTooLarge();
        page.direction = Qt::LayoutDirection(direction);
        page.items.reserve(size_t(itemCount));
        for (qint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i) {
            ReportItem item;
            switch (readItem(in, item, pictureBytesLeft, pageBytesLeft)) {
            case ItemRead::Read:
                break;
            case ItemRead::PicturesPastBound:
                if (refusal)
                    *refusal = QStringLiteral("صور التقرير المحفوظ أكبر مما يفتحه البرنامج: "
                                              "تحتاج معاً أكثر من %1 ميغابايت من الذاكرة. اعرض "
                                              "التقرير من جديد من نافذته بدل فتح الملف المحفوظ.")
                                   .arg(megabytes(bounds.pictureBytes));
                return std::nullopt;
            case ItemRead::TextsPastBound:
                return textsTooLarge();
            case ItemRead::Damaged:
                return std::nullopt;
            }
            page.items.push_back(std::move(item));
        }
        // The status is tested before the page is judged, because a stream that ends early leaves
        // the loop with items missing or half filled.
        if (in.status() != QDataStream::Ok || !soundPage(page))
            return std::nullopt;
        report.addPage(page);
        // Checked after the page is added, when its new looks and names are in the tables. It
        // bounds files whose items each look different, where sharing saves nothing.
        if (report.m_store->sharedBytes() > bounds.sharedBytes)
            return refuse(QStringLiteral("أشكال عناصره وأسماؤها تحتاج أكثر من %1 ميغابايت من "
                                         "الذاكرة.")
                              .arg(megabytes(bounds.sharedBytes)));
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    // Every page is read back once now, so that a damaged file is refused here, never while a
    // page is shown or printed.
    try {
        for (int p = 0; p < report.pageCount(); ++p)
            report.page(p);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return report;
}

// Gives the first item at or after the starting point whose plain text contains `text`, ignoring
// case. The starting item is included, so to go on from a match pass its item index plus one. An
// empty text matches nothing.
std::optional<PreparedReport::Match> PreparedReport::find(const QString &text, int fromPage,
                                                          int fromItem) const
{
    if (text.isEmpty())
        return std::nullopt;
    for (int p = std::max(0, fromPage); p < pageCount(); ++p) {
        const ReportPage current = page(p);
        const auto &items = current.items;
        // Only the first page searched starts at fromItem; the following pages start at their
        // first item. Negative starting values count as 0.
        for (int i = p == fromPage ? std::max(0, fromItem) : 0; i < int(items.size()); ++i)
            if (items[size_t(i)].plainText().contains(text, Qt::CaseInsensitive))
                return Match{p, i};
    }
    return std::nullopt;
}

std::vector<QStringList> PreparedReport::rows(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    return rows(page(pageIndex));
}

// Rebuilds table rows from positions alone: sorts the non-blank texts by top edge, cuts them into
// rows, then orders each row in reading direction. `cells` points into the page's items, and the
// result holds copies of the texts.
std::vector<QStringList> PreparedReport::rows(const ReportPage &page)
{
    std::vector<QStringList> result;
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
        // The distance is measured from the row's first cell, not from the previous one, so a slow
        // drift cannot join rows: with tops at 10, 12 and 13, the third is 3 away from 10 and
        // starts a new row.
        while (end < cells.size() && cells[end]->rect.top() - rowTop < 3)
            ++end;
        std::vector<const ReportItem *> row(cells.begin() + long(start), cells.begin() + long(end));
        // In a right-to-left page the cell whose right edge is farthest right comes first, so the
        // first string of a row is the first one read in either direction. Cells with equal edges
        // keep their order from the sort by top.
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
        // The form feed comes before each page but the first, so it separates pages and does not
        // end the last one.
        if (p > 0 && formFeeds)
            result += QLatin1Char('\f');
        for (const QStringList &row : rows(p)) {
            QStringList cells = row;
            // Line breaks inside a cell become spaces, so that one row stays one line of the
            // output.
            for (QString &cell : cells)
                cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
            result += cells.join(separator) + QLatin1Char('\n');
        }
    }
    return result;
}

} // namespace Platform
