#include "picturefile.h"

#include "jpegimage.h"
#include "regularfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace Platform::PictureFile {

namespace {

QString shrinkAdvice()
{
    return QStringLiteral("صغّر الصورة ببرنامج للصور ثم اخترها من جديد.");
}

QString tooManyPixels(const QSize &size)
{
    return QStringLiteral("الصورة كبيرة جداً: %1 × %2 نقطة، وأكبر صورة يعرضها البرنامج %3 مليون "
                          "نقطة. ")
               .arg(size.width())
               .arg(size.height())
               .arg(MaxPixels / 1000000)
        + shrinkAdvice();
}

QString fileTooLarge(qint64 bytes)
{
    constexpr qint64 Megabyte = 1024 * 1024;
    return QStringLiteral("ملف الصورة كبير جداً: %1 ميغابايت، وأكبر ملف صورة يقرؤه البرنامج %2 "
                          "ميغابايت. ")
               .arg((bytes + Megabyte - 1) / Megabyte)
               .arg(MaxFileBytes / Megabyte)
        + shrinkAdvice();
}

QString notARegularFile()
{
    return QStringLiteral("الملف المختار ليس ملف صورة عادياً (قد يكون رابطاً إلى جهاز أو قناة)، "
                          "ولا يقرأ البرنامج الصورة منه. اختر ملف الصورة نفسه.");
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xff\xd8");
}

} // namespace

bool fitsInMemory(const QSize &size)
{
    return size.width() >= 0 && size.height() >= 0
        && qint64(size.width()) * qint64(size.height()) <= MaxPixels;
}

// A special file (a FIFO, a device) is refused with the reason, never read: it could block
// for good or never end.
Picture read(const QString &path)
{
    QFile file;
    switch (openRegularFile(file, path)) {
    case FileOpening::Opened:
        break;
    case FileOpening::NotARegularFile:
        return {QImage(), notARegularFile()};
    case FileOpening::Missing:
    case FileOpening::Refused:
        return {};
    }
    if (file.size() > MaxFileBytes)
        return {QImage(), fileTooLarge(file.size())};
    return fromData(file.readAll());
}

Picture fromData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (isJpeg(bytes)) {
        const QSize size = JpegImage::size(bytes);
        if (size.isValid() && !fitsInMemory(size))
            return {QImage(), tooManyPixels(size)};
        return {JpegImage::decode(bytes), QString()};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && !fitsInMemory(size))
        return {QImage(), tooManyPixels(size)};
    return {reader.read(), QString()};
}

} // namespace Platform::PictureFile
