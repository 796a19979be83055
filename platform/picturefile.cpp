/*
 * Turns picture bytes into an image, checking the pixel count given in the header before decoding.
 * read() fetches the file and hands its bytes to fromData(), which picks the JPEG decoder or Qt's
 * reader by the first bytes, not by the file's name.
 */
#include "picturefile.h"

#include "jpegimage.h"

#include <QBuffer>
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

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xff\xd8");
}

} // namespace

bool fitsInMemory(const QSize &size)
{
    // Widened before multiplying: 65535 × 65535 overflows an int. 8192 × 4096 is exactly MaxPixels
    // and still fits.
    return size.width() >= 0 && size.height() >= 0
        && qint64(size.width()) * qint64(size.height()) <= MaxPixels;
}

// A special file (a FIFO, a device) is refused with the reason, never read: it could block
// for good or never end.
Picture read(const QString &path)
{
    const FileContents file = readRegularFile(path, FileKind::Picture);
    switch (file.opening) {
    case FileOpening::Opened:
        return fromData(file.bytes);
    case FileOpening::NotARegularFile:
    case FileOpening::TooLarge:
        return {QImage(), file.refusal};
    case FileOpening::Missing:
    // No refusal text here: the caller sees just a null image, as for bytes that are no picture.
    case FileOpening::Refused:
        break;
    }
    return {};
}

Picture fromData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (isJpeg(bytes)) {
        const QSize size = JpegImage::size(bytes);
        // A header that yields no valid size is not refused here; the bytes go on to the decoder.
        if (size.isValid() && !fitsInMemory(size))
            return {QImage(), tooManyPixels(size)};
        return {JpegImage::decode(bytes), QString()};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader works on the open buffer, which is declared first so that it outlives it.
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && !fitsInMemory(size))
        return {QImage(), tooManyPixels(size)};
    return {reader.read(), QString()};
}

} // namespace Platform::PictureFile
