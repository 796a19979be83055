#include "dataimage.h"

#include "platform/field.h"
#include "platform/messageservice.h"

#include <QFile>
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        messages().showMessage(QStringLiteral("خطأ : لا يمكن قراءة الملف ") + path);
        return false;
    }
    return loadFromData(file.readAll());
}

bool DataImage::loadFromData(const QByteArray &data)
{
    if (isReadOnly())
        return false;
    QPixmap picture;
    if (!picture.loadFromData(data)) {
        messages().showMessage(QStringLiteral("خطأ : الملف ليس صورة"));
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
    m_picture = QPixmap();
    if (!m_data.isEmpty())
        m_picture.loadFromData(m_data);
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
        return;
    }
    setPixmap(m_picture.scaled(contentsRect().size(), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation));
}

} // namespace Platform
