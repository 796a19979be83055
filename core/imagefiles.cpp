#include "imagefiles.h"

#include "platform/messageservice.h"

#include <QFileDialog>
#include <QLabel>
#include <QPixmap>

namespace {

QLabel *image1(QWidget *window)
{
    return window ? window->findChild<QLabel *>(QStringLiteral("image1")) : nullptr;
}

QString cannotLoadMessage()
{
    return QStringLiteral("لا يمكن تحميل هذه الصورة");
}

void showPicture(QLabel *label, const QString &path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        label->clear();
    else
        label->setPixmap(picture);
}

} // namespace

void SaveImageFile(QWidget *window, const Core::RecordPictures &pictures,
                   Core::RecordPictures::Kind kind, qint64 serial)
{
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
    if (!Core::RecordPictures::extensionFor(chosenFile)) {
        Platform::messages().showMessage(cannotLoadMessage());
        return false;
    }
    const std::optional<QString> stored = pictures.store(kind, serial, chosenFile);
    if (!stored)
        return false;
    if (QLabel *label = image1(window))
        showPicture(label, *stored);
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
        showPicture(label, *path);
    else
        label->clear();
}

void DeleteImageFiles(QWidget *window, const Core::RecordPictures &pictures,
                      Core::RecordPictures::Kind kind, qint64 serial)
{
    pictures.remove(kind, serial);
    if (QLabel *label = image1(window))
        label->clear();
}

void ToggleImageStretch(QWidget *window)
{
    if (QLabel *label = image1(window))
        label->setScaledContents(!label->hasScaledContents());
}
