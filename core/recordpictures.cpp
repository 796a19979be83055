/*
 * Keeps a record's picture as a file whose path is built from the company code, the kind and the
 * serial, with no picture cached between calls. store() reads the chosen file, writes its bytes to
 * a side file, renames that into place and then deletes the record's files of the other
 * extensions. pictureBytes() reads whichever file find() returns.
 */
#include "recordpictures.h"

#include "platform/paths.h"
#include "platform/privatefiles.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Core {

RecordPictures::RecordPictures(const QString &companyCode)
    : m_companyCode(companyCode)
{
}

QStringList RecordPictures::extensions()
{
    return {QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".gif")};
}

std::optional<QString> RecordPictures::extensionFor(const QString &chosenFile)
{
    // Only the part after the last dot counts, so "a.b.JPG" gives "jpg"; the file's content is not
    // looked at here.
    const QString suffix = QFileInfo(chosenFile).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral(".jpg");
    if (suffix == QLatin1String("bmp"))
        return QStringLiteral(".bmp");
    if (suffix == QLatin1String("gif"))
        return QStringLiteral(".gif");
    return std::nullopt;
}

QString RecordPictures::folder(Kind kind) const
{
    QString name;
    switch (kind) {
    case Kind::Item:
        name = QStringLiteral("InvImages");
        break;
    case Kind::Account:
        name = QStringLiteral("AccImages");
        break;
    case Kind::Employee:
        name = QStringLiteral("Workers");
        break;
    }
    return Platform::Paths::dataRoot() + QLatin1Char('/') + m_companyCode + QLatin1Char('/')
        + name;
}

QString RecordPictures::filePath(Kind kind, qint64 serial, const QString &extension) const
{
    return folder(kind) + QLatin1Char('/') + QString::number(serial) + extension;
}

std::optional<QString> RecordPictures::find(Kind kind, qint64 serial) const
{
    std::optional<QString> found;
    // No early exit: with both 7.bmp and 7.gif present, the .gif is returned.
    for (const QString &extension : extensions()) {
        const QString path = filePath(kind, serial, extension);
        if (QFileInfo::exists(path))
            found = path;
    }
    return found;
}

QByteArray RecordPictures::pictureBytes(Kind kind, qint64 serial) const
{
    const std::optional<QString> file = find(kind, serial);
    if (!file)
        return {};
    return Platform::readRegularFile(*file, Platform::FileKind::Picture).bytes;
}

std::optional<QString> RecordPictures::store(Kind kind, qint64 serial,
                                             const QString &chosenFile) const
{
    const std::optional<QString> extension = extensionFor(chosenFile);
    if (!extension)
        return std::nullopt;
    // The whole picture is read before anything stored is touched.
    const Platform::FileContents picture =
        Platform::readRegularFile(chosenFile, Platform::FileKind::Picture);
    if (!picture.ok() || !Platform::PrivateFiles::makeFolder(folder(kind)))
        return std::nullopt;

    const QString target = filePath(kind, serial, *extension);
    const QFileInfo source(chosenFile);
    // Choosing the record's own stored file skips the copy. A target that does not exist yet has
    // an empty canonical path and so differs from the source.
    if (source.canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        // Written beside the target first so that a failed copy leaves the earlier picture.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!Platform::PrivateFiles::createEmptyFile(partial))
            return std::nullopt;
        QFile written(partial);
        // The flush is part of the test so that a write error still held in the buffer, such as a
        // full disk, is seen before the earlier picture is removed.
        if (!written.open(QIODevice::WriteOnly)
            || written.write(picture.bytes) != picture.bytes.size() || !written.flush()) {
            written.close();
            QFile::remove(partial);
            return std::nullopt;
        }
        written.close();
        // QFile::rename does not overwrite an existing file, so the target must be gone first.
        QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            return std::nullopt;
        }
    }
    // Without this an old .gif would win over a newly stored .jpg in find().
    for (const QString &other : extensions())
        if (other != *extension)
            QFile::remove(filePath(kind, serial, other));
    return target;
}

void RecordPictures::remove(Kind kind, qint64 serial) const
{
    for (const QString &extension : extensions())
        QFile::remove(filePath(kind, serial, extension));
}

} // namespace Core
