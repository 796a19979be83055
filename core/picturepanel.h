#pragma once

#include <QImage>
#include <QWidget>

namespace Core {

// The program's own background pictures, kept in its resources as JPEG files.
enum class Picture { Splash, Launcher, Menu, Personnel };

// A panel that paints a picture over its whole area, under its child widgets: stretched to
// fill it (window backgrounds) or scaled proportionally and centred (the splash). Windows
// put their controls on it.
class PicturePanel : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { Stretch, Proportional };

    explicit PicturePanel(QWidget *parent = nullptr);
    PicturePanel(Picture picture, Fit fit, QWidget *parent = nullptr);

    void setPicture(const QImage &picture, Fit fit);
    const QImage &picture() const { return m_picture; }

    // One of the program's pictures, decoded through libjpeg; a null image if it cannot be
    // read.
    static QImage load(Picture picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    Fit m_fit = Fit::Stretch;
};

} // namespace Core
