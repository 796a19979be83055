#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace Platform {

// Decodes the program's JPEG pictures (window backgrounds, photographs) with libjpeg, so that
// they show whatever image plugins the Qt installation carries. A picture larger than
// PictureFile::MaxPixels is never decoded: its size is read from its header first.
namespace JpegImage {

// The size a JPEG picture's header gives, read without decoding it; invalid when the bytes
// are not a JPEG picture libjpeg can read.
QSize size(const QByteArray &bytes);

// The picture held in `bytes` as an RGB image; a null image when the bytes are not a JPEG
// picture libjpeg can read, or when the picture is larger than PictureFile::MaxPixels (the
// reason goes to the debug log).
QImage decode(const QByteArray &bytes);

// Reads a JPEG file or resource (":/images/splash.jpg") and decodes it; a null image when the
// file cannot be read or decoded, is no regular file or is larger than PictureFile::MaxFileBytes
// (not read then).
QImage load(const QString &path);

} // namespace JpegImage
} // namespace Platform
