#pragma once

#include "datacontrol.h"

#include <QByteArray>
#include <QLabel>
#include <QString>

namespace Platform {

// A picture kept in a BLOB field (see DataControl), scaled to the control keeping its
// proportions. The window loads a picture file into the field or clears it; both put the
// dataset in edit state and write at once. The stored bytes are the file's own. A stored
// picture too large to show (PictureFile) has the reason shown in its place.
class DataImage : public QLabel, public DataControl
{
    Q_OBJECT

public:
    explicit DataImage(QWidget *parent = nullptr);

    // Reads a picture file into the field. Returns false when the control is read-only, the
    // file cannot be read, is no regular file (a FIFO, a device: refused unread, RegularFile),
    // is not a picture or is too large to show (PictureFile; a message says which), or the
    // field refused it.
    bool loadFromFile(const QString &path);
    // Writes picture bytes into the field; false as for loadFromFile.
    bool loadFromData(const QByteArray &data);
    // Empties the field; false when the control is read-only or the field refused it.
    bool clearImage();
    // The picture bytes shown, empty when none.
    const QByteArray &imageData() const { return m_data; }

protected:
    void showField(const Field *field) override;
    void applyReadOnly(bool) override {}
    QVariant userValue() const override { return m_data; }
    bool paintsReadOnlyLook() const override { return false; }

    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();

    QByteArray m_data;
    QPixmap m_picture;
    QString m_refusal;   // why the stored picture is not shown (too large), else empty
};

} // namespace Platform
