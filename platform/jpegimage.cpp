#include "jpegimage.h"

#include <QDebug>
#include <QFile>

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

// Decodes into `image`, which belongs to the caller: a fatal error jumps back here, and this
// function holds no object of its own whose destructor the jump would skip.
bool readPicture(jpeg_decompress_struct &info, ErrorManager &errors, const QByteArray &bytes,
                 QImage &image)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;   // grey and YCbCr pictures alike come out as RGB
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (image.isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

QImage decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = exitOnError;
    errors.base.emit_message = ignoreWarning;
    jpeg_create_decompress(&info);
    QImage image;
    const bool decoded = readPicture(info, errors, bytes, image);
    jpeg_destroy_decompress(&info);
    return decoded ? image : QImage();
}

QImage load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "JPEG picture not found:" << path;
        return {};
    }
    return decode(file.readAll());
}

} // namespace Platform::JpegImage
