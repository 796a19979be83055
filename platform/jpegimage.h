#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace Platform {

// Decodes the program's JPEG pictures (window backgrounds) with libjpeg, so that they show
// whatever image plugins the Qt installation carries.
namespace JpegImage {

// The picture held in `bytes` as an RGB image; a null image when the bytes are not a JPEG
// picture libjpeg can read (the reason goes to the debug log).
QImage decode(const QByteArray &bytes);

// Reads a JPEG file or resource (":/images/splash.jpg") and decodes it; a null image when the
// file cannot be read or decoded.
QImage load(const QString &path);

} // namespace JpegImage
} // namespace Platform
