#include "platform/jpegimage.h"
#include "platform/picturefile.h"
#include "tests/support/peakmemory.h"
#include "tests/support/specialfiles.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace Platform;

namespace {

constexpr int Claimed = 65500;

QByteArray encoded(const char *format)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A JPEG picture of a few hundred bytes whose frame header claims 65,500 by 65,500 pixels:
// decoded as claimed it would take 12 GB.
QByteArray hugeJpeg()
{
    QByteArray bytes = encoded("JPG");
    const qsizetype frame = bytes.indexOf(QByteArrayLiteral("\xff\xc0"));
    EXPECT_GT(frame, 0);
    qToBigEndian(quint16(Claimed), bytes.data() + frame + 5);   // height
    qToBigEndian(quint16(Claimed), bytes.data() + frame + 7);   // width
    return bytes;
}

// A BMP picture whose header claims 16,000 by 16,000 pixels (1 GB decoded), as far as Qt's own
// BMP reader believes a header.
constexpr int ClaimedByBmp = 16000;
QByteArray hugeBmp()
{
    QByteArray bytes = encoded("BMP");
    qToLittleEndian(qint32(ClaimedByBmp), bytes.data() + 18);
    qToLittleEndian(qint32(ClaimedByBmp), bytes.data() + 22);
    return bytes;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Every way the program reads a picture refuses one whose header claims a huge size, in
// milliseconds and without taking memory; the reason names the size claimed.
TEST(PictureFileTest, AHugeSizeClaimedByASmallFileIsRefusedBeforeDecoding)
{
    QTemporaryDir folder;
    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    const QString bmp = folder.filePath(QStringLiteral("card.bmp"));
    write(jpeg, hugeJpeg());
    write(bmp, hugeBmp());
    ASSERT_LT(QFile(jpeg).size(), 2000);
    EXPECT_EQ(JpegImage::size(hugeJpeg()), QSize(Claimed, Claimed));
    const QString byJpeg = QStringLiteral("%1 × %1").arg(Claimed);
    const QString byBmp = QStringLiteral("%1 × %1").arg(ClaimedByBmp);

    const struct
    {
        const char *reader;
        std::function<PictureFile::Picture()> read;
        QString claimed;   // in the reason given; libjpeg's own readers give none
    } readers[] = {
        {"a JPEG file", [&] { return PictureFile::read(jpeg); }, byJpeg},
        {"JPEG bytes", [] { return PictureFile::fromData(hugeJpeg()); }, byJpeg},
        {"a BMP file", [&] { return PictureFile::read(bmp); }, byBmp},
        {"BMP bytes", [] { return PictureFile::fromData(hugeBmp()); }, byBmp},
        {"libjpeg's file reader",
         [&] { return PictureFile::Picture{JpegImage::load(jpeg), {}}; }, {}},
        {"libjpeg's decoder",
         [] { return PictureFile::Picture{JpegImage::decode(hugeJpeg()), {}}; }, {}},
    };
    for (const auto &reader : readers) {
        SCOPED_TRACE(reader.reader);
        TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::peakMemoryKiB();
        QElapsedTimer clock;
        clock.start();
        const PictureFile::Picture picture = reader.read();
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_LT(TestSupport::peakMemoryKiB() - before, 16 * 1024);
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_TRUE(picture.refusal.contains(reader.claimed)) << picture.refusal.toStdString();
    }

    // An ordinary picture reads as before.
    write(jpeg, encoded("JPG"));
    EXPECT_EQ(PictureFile::read(jpeg).image.size(), QSize(16, 16));
    EXPECT_TRUE(PictureFile::read(jpeg).refusal.isEmpty());
    EXPECT_EQ(PictureFile::fromData(encoded("BMP")).image.size(), QSize(16, 16));
}

// A file larger than any picture is refused without being read; a file that is no picture is
// not refused for its size, only not shown.
TEST(PictureFileTest, AFileTooLargeForAPictureIsNotRead)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("huge.jpg"));
    write(path, encoded("JPG"));
    QFile file(path);
    ASSERT_TRUE(file.resize(PictureFile::MaxFileBytes + 1));   // sparse: nothing is written
    TestSupport::resetPeakMemory();
    const qint64 before = TestSupport::peakMemoryKiB();
    const PictureFile::Picture picture = PictureFile::read(path);
    EXPECT_LT(TestSupport::peakMemoryKiB() - before, 16 * 1024);
    EXPECT_TRUE(picture.image.isNull());
    EXPECT_TRUE(picture.refusal.startsWith(QStringLiteral("الملف أكبر من أن يكون ملف صورة")))
        << picture.refusal.toStdString();
    EXPECT_TRUE(JpegImage::load(path).isNull());

    write(path, "no picture at all");
    EXPECT_TRUE(PictureFile::read(path).image.isNull());
    EXPECT_TRUE(PictureFile::read(path).refusal.isEmpty());
}

// A FIFO or a link to a device named like a picture is refused at once with the reason: a FIFO
// would block the program for good, /dev/zero would be read without end.
TEST(PictureFileTest, OnlyRegularFilesAreReadAsPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("1.jpg"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString zero = dir.filePath(QStringLiteral("2.jpg"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString &path : {fifo, zero}) {
        SCOPED_TRACE(path.toStdString());
        PictureFile::Picture picture;
        EXPECT_TRUE(TestSupport::returnsAtOnce([&] { picture = PictureFile::read(path); }, fifo));
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_TRUE(picture.refusal.startsWith(QStringLiteral("الملف المختار ليس ملف صورة عادياً")))
            << picture.refusal.toStdString();
        EXPECT_TRUE(TestSupport::returnsAtOnce([&] { JpegImage::load(path); }, fifo));
    }
    // A picture reached through a link to a regular file is read as before.
    const QString real = dir.filePath(QStringLiteral("real.jpg"));
    write(real, encoded("JPG"));
    const QString linked = dir.filePath(QStringLiteral("3.jpg"));
    ASSERT_TRUE(QFile::link(real, linked));
    EXPECT_EQ(PictureFile::read(linked).image.width(), 16);
}
