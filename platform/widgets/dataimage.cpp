#include "dataimage.h"

#include "platform/field.h"
#include "platform/messageservice.h"
#include "platform/picturefile.h"
#include "platform/regularfile.h"

#include <QPixmap>

namespace Platform {

DataImage::DataImage(QWidget *parent)
    : QLabel(parent)
    , DataControl(this)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(16, 16);
    // The picture follows the control's size, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    updateReadOnly();
}

bool DataImage::loadFromFile(const QString &path)
{
    if (isReadOnly())
        return false;
    // A FIFO, a device or a file too large for a picture is refused unread, with the reason.
    const FileContents file = readRegularFile(path, FileKind::Picture);
    if (!file.ok()) {
        messages().showMessage(QStringLiteral("خطأ : لا يمكن قراءة الملف ") + path
                               + QLatin1Char('\n') + file.refusal);
        return false;
    }
    return loadFromData(file.bytes);
}

bool DataImage::loadFromData(const QByteArray &data)
{
    if (isReadOnly())
        return false;
    const PictureFile::Picture picture = PictureFile::fromData(data);
    if (picture.image.isNull()) {
        messages().showMessage(picture.refusal.isEmpty() ? QStringLiteral("خطأ : الملف ليس صورة")
                                                         : picture.refusal);
        return false;
    }
    return writeUserValue(data);
}

bool DataImage::clearImage()
{
    if (isReadOnly())
        return false;
    return writeUserValue(QVariant());
}

void DataImage::showField(const Field *field)
{
    m_data = field ? field->asBytes() : QByteArray();
    const PictureFile::Picture picture = PictureFile::fromData(m_data);
    m_picture = QPixmap::fromImage(picture.image);
    m_refusal = picture.refusal;
    showPicture();
}

void DataImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showPicture();
}

void DataImage::showPicture()
{
    if (m_picture.isNull()) {
        clear();
        setText(m_refusal);   // a picture too large to show says so in its place
        return;
    }
    setPixmap(m_picture.scaled(contentsRect().size(), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation));
}

} // namespace Platform
