#pragma once

#include "regularfile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace Platform {

// Every picture the program reads from a file or a database (photographs of employees, the
// pictures of items and accounts, identity cards, pictures in reports) goes through here, so
// that a file claiming a huge size in its few header bytes is refused before anything is
// allocated: its size is read from its header first, and a file too large is not read at all.
// JPEG pictures are decoded with libjpeg (JpegImage), the other kinds by Qt's readers.
//
//     const Platform::PictureFile::Picture photo = Platform::PictureFile::read(path);
//     if (!photo.refusal.isEmpty())
//         label->setText(photo.refusal);
namespace PictureFile {

// The largest picture decoded: the pixels that fill 128 MB at four bytes each, where Qt's own
// readers stop too (a photograph of 33 million pixels).
inline constexpr qint64 MaxPixels = 128LL * 1024 * 1024 / 4;
// The largest picture file read.
inline constexpr qint64 MaxFileBytes = maxFileBytes(FileKind::Picture);

struct Picture
{
    QImage image;      // null when the picture was not read
    QString refusal;   // why it was refused for its size, in Arabic; empty otherwise
};

// Whether a picture of `size` may be decoded (at most MaxPixels).
bool fitsInMemory(const QSize &size);

// Reads the picture file `path` (or resource) as a RegularFile. Refused, with the reason, when
// the file is no regular file (a FIFO, a device), is larger than MaxFileBytes (it is not read)
// or its header gives more than MaxPixels (it is not decoded). A null image without a refusal:
// the file is missing, may not be read or is no picture.
Picture read(const QString &path);
// The same for a picture held in memory (a database's picture column).
Picture fromData(const QByteArray &bytes);

} // namespace PictureFile
} // namespace Platform
