#include "platform/report/preparedreport.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace Platform;

// Every kind of item, with its fields away from their defaults.
ReportPage samplePage(int number)
{
    ReportPage page;
    page.size = QSizeF(559, 794);
    page.direction = Qt::RightToLeft;
    ReportItem amount;
    amount.name = QStringLiteral("Debit");
    amount.rect = QRectF(10.5, 20.25, 100, 22);
    amount.text = QString(QChar(0x2066)) + QStringLiteral("1,234,567.89") + QChar(0x2069);
    amount.value = 1234567.89;
    amount.format = QStringLiteral("#,##0.00");
    amount.font = ReportFont{QStringLiteral("DejaVu Sans"), 8.5, true, true, false};
    amount.fill = QColor(232, 232, 232);
    amount.frame = ReportFrame::Left | ReportFrame::Bottom;
    amount.frameWidth = 0.5;
    amount.frameColor = Qt::darkBlue;
    amount.horizontalAlign = Qt::AlignHCenter;
    amount.verticalAlign = Qt::AlignTop;
    amount.direction = Qt::LeftToRight;
    amount.wordWrap = false;
    page.items.push_back(amount);
    ReportItem date = amount;
    date.name = QStringLiteral("Date");
    date.value = QDate(2026, 3, 15);
    date.format = QStringLiteral("dd/mm/yyyy");
    date.text = QStringLiteral("15/03/2026");
    page.items.push_back(date);
    ReportItem pageNumber;
    pageNumber.name = QStringLiteral("PageNo");
    pageNumber.text = QStringLiteral("صفحة %1 من ").arg(number) + PreparedReport::totalPagesMark();
    page.items.push_back(pageNumber);
    ReportItem header;
    header.kind = ReportItemKind::RichText;
    header.text = QStringLiteral("<p><b>شركة النور</b></p>");
    header.plain = QStringLiteral("شركة النور");
    page.items.push_back(header);
    ReportItem picture;
    picture.kind = ReportItemKind::Picture;
    picture.image = QImage(4, 3, QImage::Format_RGB32);
    picture.image.fill(Qt::red);
    picture.keepAspect = false;
    page.items.push_back(picture);
    ReportItem shape;
    shape.kind = ReportItemKind::Shape;
    shape.shape = ReportShape::Ellipse;
    shape.lineWidth = 2;
    page.items.push_back(shape);
    return page;
}

void expectSameItems(const ReportPage &read, const ReportPage &written, int pages)
{
    EXPECT_EQ(read.size, written.size);
    EXPECT_EQ(read.direction, written.direction);
    ASSERT_EQ(read.items.size(), written.items.size());
    for (size_t i = 0; i < read.items.size(); ++i) {
        SCOPED_TRACE(i);
        const ReportItem &a = read.items[i];
        const ReportItem &b = written.items[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.rect, b.rect);
        QString text = b.text;
        text.replace(PreparedReport::totalPagesMark(), QString::number(pages));
        EXPECT_EQ(a.text, text);
        EXPECT_EQ(a.plain, b.plain);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.format, b.format);
        EXPECT_EQ(a.font.family, b.font.family);
        EXPECT_EQ(a.font.pointSize, b.font.pointSize);
        EXPECT_EQ(a.font.bold, b.font.bold);
        EXPECT_EQ(a.font.italic, b.font.italic);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.fill, b.fill);
        EXPECT_EQ(a.horizontalAlign, b.horizontalAlign);
        EXPECT_EQ(a.verticalAlign, b.verticalAlign);
        EXPECT_EQ(a.direction, b.direction);
        EXPECT_EQ(a.wordWrap, b.wordWrap);
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.frameWidth, b.frameWidth);
        EXPECT_EQ(a.frameColor, b.frameColor);
        EXPECT_EQ(a.lineWidth, b.lineWidth);
        EXPECT_EQ(a.shape, b.shape);
        EXPECT_EQ(a.image, b.image);
        EXPECT_EQ(a.keepAspect, b.keepAspect);
    }
}

// A page comes back as it was added, the number of pages filled in; so does a saved report.
TEST(PreparedReportTest, PagesComeBackAsAdded)
{
    PreparedReport report;
    report.name = QStringLiteral("Sample");
    for (int p = 1; p <= 3; ++p)
        report.addPage(samplePage(p));
    ASSERT_EQ(report.pageCount(), 3);
    EXPECT_EQ(report.pageSize(1), QSizeF(559, 794));
    EXPECT_TRUE(report.pageSize(3).isEmpty());
    EXPECT_THROW(report.page(3), std::out_of_range);
    for (int p = 0; p < 3; ++p)
        expectSameItems(report.page(p), samplePage(p + 1), 3);
    EXPECT_TRUE(report.rows(2).front().contains(QStringLiteral("شركة النور")));
    EXPECT_TRUE(report.text().contains(QStringLiteral("صفحة 3 من 3")));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sample.drp"));
    ASSERT_TRUE(report.save(path));
    const auto opened = PreparedReport::load(path);
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        expectSameItems(opened->page(p), report.page(p), 3);
}

// A saved report damaged so that it still reads but a page would not come back (an item whose
// kind was changed, a kind that does not exist) or could not be drawn (a page of kilometres)
// is refused when it is opened, never later while a page is shown.
TEST(PreparedReportTest, ADamagedSavedReportIsRefusedWhenOpened)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sample.drp"));
    PreparedReport report;
    report.name = QStringLiteral("Sample");
    const ReportPage page = samplePage(1);
    report.addPage(page);
    ASSERT_TRUE(report.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    ASSERT_TRUE(PreparedReport::load(path).has_value());

    // Where the first item's kind is written: after the file's mark, its version, the name,
    // the number of pages, the page's size and direction and its number of items.
    QByteArray prefix;
    {
        QDataStream out(&prefix, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << QByteArray("DAFATIR-PREPARED-REPORT") << qint32(2) << report.name << qint32(1)
            << page.size << qint32(page.direction) << qint32(page.items.size());
    }
    ASSERT_TRUE(saved.startsWith(prefix));
    const auto withKind = [&](qint32 kind) {
        QByteArray damaged = saved;
        qToBigEndian(kind, damaged.data() + prefix.size());
        return damaged;
    };
    PreparedReport huge;
    ReportPage kilometres = samplePage(1);
    kilometres.size = QSizeF(4e6, 4e6);
    huge.addPage(kilometres);
    const QString hugePath = folder.filePath(QStringLiteral("huge.drp"));
    ASSERT_TRUE(huge.save(hugePath));
    QFile hugeFile(hugePath);
    ASSERT_TRUE(hugeFile.open(QIODevice::ReadOnly));

    const struct { const char *damage; QByteArray bytes; } cases[] = {
        {"a text read back as rich text", withKind(256 + int(ReportItemKind::RichText))},
        {"a kind that does not exist", withKind(9)},
        {"a page of kilometres", hugeFile.readAll()},
        {"cut short", saved.left(saved.size() / 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damage);
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(c.bytes);
        damaged.close();
        EXPECT_FALSE(PreparedReport::load(path).has_value());
    }
}

// A small saved report of many large pictures (each within the limit of one picture) is
// refused once its pictures together would pass the bound, with the reason, before the
// picture that goes past is decoded; one within the bound opens whole.
TEST(PreparedReportTest, ASavedReportOfManyLargePicturesIsBounded)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pictures.drp"));
    QImage photo(1000, 1000, QImage::Format_ARGB32);   // 4 MB decoded, a few kB as PNG
    photo.fill(Qt::darkCyan);
    PreparedReport report;
    for (int p = 0; p < 10; ++p) {
        ReportPage page;
        page.size = QSizeF(559, 794);
        ReportItem picture;
        picture.kind = ReportItemKind::Picture;
        picture.rect = QRectF(10, 10, 100, 100);
        picture.image = photo;
        page.items.push_back(picture);
        report.addPage(page);
    }
    ASSERT_TRUE(report.save(path));
    ASSERT_LT(QFileInfo(path).size(), 1024 * 1024);

    QString refusal;
    EXPECT_FALSE(PreparedReport::load(path, &refusal, 30LL * 1024 * 1024).has_value());
    EXPECT_EQ(refusal, QStringLiteral("صور التقرير المحفوظ أكبر مما يفتحه البرنامج: تحتاج معاً "
                                      "أكثر من 30 ميغابايت من الذاكرة. اعرض التقرير من جديد من "
                                      "نافذته بدل فتح الملف المحفوظ."));
    refusal.clear();
    const auto opened = PreparedReport::load(path, &refusal, 41LL * 1024 * 1024);
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_EQ(opened->pageCount(), 10);
    EXPECT_EQ(opened->page(9).items.front().image.size(), QSize(1000, 1000));
    EXPECT_TRUE(PreparedReport::load(path).has_value());   // 40 MB: within the program's bound
}

// A saved report is bounded by what it holds as well as by the size of its file: items on a
// page, items in all, the texts of a page and the looks and names its items share. Each is
// refused with the reason, from the counts and lengths the file gives before what they count
// is read: a file that says a page holds a hundred million items is refused at once.
TEST(PreparedReportTest, ASavedReportIsBoundedByWhatItHolds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("items.drp"));
    PreparedReport report;
    for (int p = 0; p < 5; ++p) {
        ReportPage page;
        page.size = QSizeF(559, 794);
        for (int i = 0; i < 200; ++i) {
            ReportItem cell;
            cell.name = QStringLiteral("c%1").arg(p * 200 + i);   // a name of its own
            cell.rect = QRectF(i % 20 * 25, i / 20 * 20, 25, 20);
            cell.text = p == 4 && i == 0 ? QString(100000, QChar(0x0628)) : QStringLiteral("1");
            page.items.push_back(cell);
        }
        report.addPage(page);
    }
    ASSERT_TRUE(report.save(path));
    const qint64 items = 200 * qint64(sizeof(ReportItem));
    const QString reopen = QStringLiteral(" اعرض التقرير من جديد من نافذته بدل فتح الملف المحفوظ.");
    const auto bounded = [](std::function<void(PreparedReport::LoadBounds &)> set) {
        PreparedReport::LoadBounds bounds;
        set(bounds);
        return bounds;
    };
    const struct
    {
        const char *bound;
        PreparedReport::LoadBounds bounds;
        QString refusal;   // empty: opened
    } cases[] = {
        {"the program's", PreparedReport::LoadBounds(), QString()},
        {"as many items as it holds",
         bounded([&](auto &b) { b.pageItems = 200; b.items = 1000; b.pageBytes = items + 250000;
                                b.sharedBytes = 100 * 1024; }),
         QString()},
        {"items of a page", bounded([](auto &b) { b.pageItems = 199; }),
         QStringLiteral("التقرير المحفوظ أكبر مما يفتحه البرنامج: فيه أكثر من 199 عنصر في صفحة "
                        "واحدة أو أكثر من %1 عنصر في التقرير كله.")
                 .arg(PreparedReport::MaxSavedItems) + reopen},
        {"items in all", bounded([](auto &b) { b.items = 999; }),
         QStringLiteral("التقرير المحفوظ أكبر مما يفتحه البرنامج: فيه أكثر من %1 عنصر في صفحة "
                        "واحدة أو أكثر من 999 عنصر في التقرير كله.")
                 .arg(PreparedReport::MaxSavedPageItems) + reopen},
        {"texts of a page", bounded([&](auto &b) { b.pageBytes = items + 150000; }),
         QStringLiteral("التقرير المحفوظ أكبر مما يفتحه البرنامج: نصوص صفحة منه تحتاج أكثر من "
                        "0 ميغابايت من الذاكرة.") + reopen},
        {"looks and names", bounded([](auto &b) { b.sharedBytes = 16 * 1024; }),
         QStringLiteral("التقرير المحفوظ أكبر مما يفتحه البرنامج: أشكال عناصره وأسماؤها تحتاج "
                        "أكثر من 0 ميغابايت من الذاكرة.") + reopen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bound);
        QString refusal;
        const auto opened = PreparedReport::load(path, &refusal, c.bounds);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(opened.has_value(), c.refusal.isEmpty());
        if (opened)
            EXPECT_EQ(opened->page(4).items.front().text.size(), 100000);
    }

    // A page that says it holds a hundred million items, and holds none.
    const QString claimed = folder.filePath(QStringLiteral("claimed.drp"));
    {
        QFile file(claimed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream out(&file);
        out.setVersion(QDataStream::Qt_6_4);
        out << QByteArray("DAFATIR-PREPARED-REPORT") << qint32(2) << QStringLiteral("x")
            << qint32(1) << QSizeF(559, 794) << qint32(Qt::RightToLeft) << qint32(100000000);
    }
    QString refusal;
    EXPECT_FALSE(PreparedReport::load(claimed, &refusal).has_value());
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("التقرير المحفوظ أكبر مما يفتحه البرنامج: فيه "
                                                  "أكثر من")))
        << refusal.toStdString();
}

// Pages past the memory budget are kept in a temporary file: a long report reads back whole,
// from several threads at once (the PDF writer's), and copies share the pages they had.
TEST(PreparedReportTest, LongReportsReadBackWhole)
{
    PreparedReport report;
    const QString big(500000, QChar(0x0628));   // about a megabyte a page
    const int pages = 40;
    for (int p = 0; p < pages; ++p) {
        ReportPage page = samplePage(p + 1);
        page.items.front().text = big + QString::number(p);
        report.addPage(page);
    }
    std::vector<std::thread> readers;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int p = t; p < pages; p += 4) {
                const ReportPage page = report.page(p);
                if (page.items.front().text != big + QString::number(p)
                    || page.items[2].text != QStringLiteral("صفحة %1 من %2").arg(p + 1).arg(pages))
                    ++wrong[size_t(t)];
            }
        });
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));

    PreparedReport copy = report;
    copy.addPage(samplePage(pages + 1));
    EXPECT_EQ(report.pageCount(), pages);
    EXPECT_EQ(copy.pageCount(), pages + 1);
    EXPECT_EQ(copy.page(pages - 1).items.front().text, big + QString::number(pages - 1));
    EXPECT_EQ(copy.page(0).items[2].text, QStringLiteral("صفحة 1 من %1").arg(pages + 1));
    EXPECT_EQ(report.page(0).items[2].text, QStringLiteral("صفحة 1 من %1").arg(pages));
}

} // namespace
