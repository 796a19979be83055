/*
 * Decodes one of the program's JPEG resources and paints it behind a window's controls. The
 * picture and its fit are replaced together and a repaint is then requested; paintEvent scales
 * from the kept original, so repeated resizing loses no detail. A null picture paints nothing.
 */
#include "picturepanel.h"

#include "platform/jpegimage.h"

#include <QPainter>

// A static library asks for its compiled-in resources outside any namespace.
static void loadImageResources()
{
    Q_INIT_RESOURCE(images);
}

namespace Core {

PicturePanel::PicturePanel(QWidget *parent)
    : QWidget(parent)
{
}

PicturePanel::PicturePanel(Picture picture, Fit fit, QWidget *parent)
    : QWidget(parent)
{
    setPicture(load(picture), fit);
}

void PicturePanel::setPicture(const QImage &picture, Fit fit)
{
    m_picture = picture;
    m_fit = fit;
    update();
}

QImage PicturePanel::load(Picture picture)
{
    loadImageResources();
    const char *file = "";
    switch (picture) {
    case Picture::Splash: file = ":/images/splash.jpg"; break;
    case Picture::Launcher: file = ":/images/launcher.jpg"; break;
    case Picture::Menu: file = ":/images/menu.jpg"; break;
    case Picture::Personnel: file = ":/images/personnel.jpg"; break;
    }
    return Platform::JpegImage::load(QString::fromLatin1(file));
}

void PicturePanel::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_fit == Fit::Stretch) {
        painter.drawImage(rect(), m_picture);
        return;
    }
    // A 400 x 300 picture in a 1000 x 600 panel becomes 800 x 600, starting 100 from the left and
    // 0 from the top.
    const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_picture);
}

} // namespace Core
