#include "jpegimage.h"

#include "picturefile.h"
#include "regularfile.h"

#include <QDebug>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Platform::JpegImage {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decoder, which then gives up on the picture.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void exitOnError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    qDebug() << "JPEG picture not decoded:" << text;
    std::longjmp(manager->jump, 1);
}

void ignoreWarning(j_common_ptr, int) {}

// Reads the header into `size` and, with `image`, decodes the picture into it when it is not
// too large. Both belong to the caller: a fatal error jumps back here, and this function holds
// no object of its own whose destructor the jump would skip.
bool readPicture(jpeg_decompress_struct &info, ErrorManager &errors, const QByteArray &bytes,
                 QSize &size, QImage *image)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    size = QSize(int(info.image_width), int(info.image_height));
    if (!image)
        return true;
    // Refused before anything is allocated: a small file may claim any size.
    if (!PictureFile::fitsInMemory(size)) {
        qDebug() << "JPEG picture too large to decode:" << size;
        return false;
    }
    info.out_color_space = JCS_RGB;   // grey and YCbCr pictures alike come out as RGB
    jpeg_start_decompress(&info);
    *image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (image->isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Reads the header, and the picture when `image` is given.
bool readBytes(const QByteArray &bytes, QSize &size, QImage *image)
{
    if (bytes.isEmpty())
        return false;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = exitOnError;
    errors.base.emit_message = ignoreWarning;
    jpeg_create_decompress(&info);
    const bool done = readPicture(info, errors, bytes, size, image);
    jpeg_destroy_decompress(&info);
    return done;
}

} // namespace

QSize size(const QByteArray &bytes)
{
    QSize size;
    if (!readBytes(bytes, size, nullptr))
        return {};
    return size;
}

QImage decode(const QByteArray &bytes)
{
    QSize size;
    QImage image;
    if (!readBytes(bytes, size, &image))
        return {};
    return image;
}

QImage load(const QString &path)
{
    const FileContents file = readRegularFile(path, FileKind::Picture);
    if (!file.ok()) {
        qDebug() << "JPEG picture not read:" << path << file.refusal;
        return {};
    }
    return decode(file.bytes);
}

} // namespace Platform::JpegImage
