/*
 * Chooses, stores, shows and deletes the picture of one record, with RecordPictures handling the
 * files and the window's "image1" label the display. A chosen file passes the extension check,
 * then is read once, and only a picture that could be read is stored and shown. Loading finds the
 * stored file and reads it through the same PictureFile reader, so size refusals look the same
 * there.
 */
#include "imagefiles.h"

#include "platform/messageservice.h"
#include "platform/picturefile.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>

namespace {

QLabel *image1(QWidget *window)
{
    // A null window counts as one without the label.
    return window ? window->findChild<QLabel *>(QStringLiteral("image1")) : nullptr;
}

QString cannotLoadMessage()
{
    return QStringLiteral("لا يمكن تحميل هذه الصورة");
}

// Shows a picture read (PictureFile) in the label: a picture refused for its size shows why in
// its place, a missing one leaves the label empty.
void showPicture(QLabel *label, const Platform::PictureFile::Picture &picture)
{
    if (!picture.image.isNull()) {
        label->setPixmap(QPixmap::fromImage(picture.image));
        return;
    }
    // Clearing first removes the previous record's picture, which would otherwise remain when
    // there is no reason to show.
    label->clear();
    if (!picture.refusal.isEmpty()) {
        label->setWordWrap(true);
        label->setText(picture.refusal);
    }
}

} // namespace

void SaveImageFile(QWidget *window, const Core::RecordPictures &pictures,
                   Core::RecordPictures::Kind kind, qint64 serial)
{
    // Patterns are listed in both cases because matching can depend on case on some systems.
    const QString chosen = QFileDialog::getOpenFileName(
        window, QString(), QString(),
        QStringLiteral("الصور (*.bmp *.gif *.jpg *.jpeg *.BMP *.GIF *.JPG *.JPEG)"));
    if (chosen.isEmpty())
        return;
    StoreImageFile(window, pictures, kind, serial, chosen);
}

bool StoreImageFile(QWidget *window, const Core::RecordPictures &pictures,
                    Core::RecordPictures::Kind kind, qint64 serial, const QString &chosenFile)
{
    // Checked by name first, so a file of another kind is refused without being read.
    if (!Core::RecordPictures::extensionFor(chosenFile)) {
        Platform::messages().showMessage(cannotLoadMessage());
        return false;
    }
    // A picture too large to show is not stored either.
    const Platform::PictureFile::Picture picture = Platform::PictureFile::read(chosenFile);
    if (!picture.refusal.isEmpty()) {
        Platform::messages().showMessage(picture.refusal);
        return false;
    }
    // Nor is a file that is no picture, or a damaged one: it would be kept and then show empty.
    if (picture.image.isNull()) {
        Platform::messages().showMessage(
            cannotLoadMessage() + QLatin1Char('\n')
            + QStringLiteral("الملف ليس صورة أو أنه تالف، اختر ملف صورة سليماً: ")
            + QDir::toNativeSeparators(chosenFile));
        return false;
    }
    // Stored before it is shown, so a failed copy leaves the old picture on display.
    const std::optional<QString> stored = pictures.store(kind, serial, chosenFile);
    if (!stored)
        return false;
    // The result tells about storing alone: without the label the message appears and true is
    // still returned.
    if (QLabel *label = image1(window))
        showPicture(label, picture);
    else
        Platform::messages().showMessage(cannotLoadMessage());
    return true;
}

void LoadImageFile(QWidget *window, const Core::RecordPictures &pictures,
                   Core::RecordPictures::Kind kind, qint64 serial)
{
    QLabel *label = image1(window);
    if (!label)
        return;
    if (const std::optional<QString> path = pictures.find(kind, serial))
        showPicture(label, Platform::PictureFile::read(*path));
    else
        label->clear();
}

void DeleteImageFiles(QWidget *window, const Core::RecordPictures &pictures,
                      Core::RecordPictures::Kind kind, qint64 serial)
{
    // The files go even when the window has no label to clear.
    pictures.remove(kind, serial);
    if (QLabel *label = image1(window))
        label->clear();
}

void ToggleImageStretch(QWidget *window)
{
    if (QLabel *label = image1(window))
        label->setScaledContents(!label->hasScaledContents());
}
