#pragma once

#include <QObject>
#include <QString>

namespace Platform::Devices {

// Where scanned codes come from: a scanner on a serial or USB character device, or a fake source
// in tests. A window connects codeRead to the routine that adds the item; a source that is not
// connected says why in its status note, and the window goes on without it.
class CodeSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~CodeSource() override;

    // Whether codes can come now.
    virtual bool isConnected() const = 0;
    // What a window shows beside its lines: empty while connected, else why not (in Arabic).
    QString statusNote() const { return m_statusNote; }

signals:
    // One scanned code, already read as scannedText reads it (never empty).
    void codeRead(const QString &code);
    void statusChanged(const QString &note);

protected:
    void setStatusNote(const QString &note);

private:
    QString m_statusNote;
};

} // namespace Platform::Devices
