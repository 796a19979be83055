#pragma once

#include "platform/devices/codesource.h"

#include <QByteArray>

class QSerialPort;
class QTimer;

namespace Platform::Devices {

// A barcode scanner on a serial or USB character device (/dev/ttyACM0, /dev/ttyUSB0, or a
// pseudo-terminal): each code arrives as a line ended by CR, LF or both, read as UTF-8 and then
// as scannedText reads it. open() tries the device; a device that is missing, busy or gone
// leaves the scanner unconnected with a status note naming it, and the scanner tries again every
// few seconds (the window is never held up by it).
//
//     SerialScanner scanner(QStringLiteral("/dev/ttyACM0"));
//     connect(&scanner, &CodeSource::codeRead, window, ...);
//     scanner.open();
class SerialScanner : public CodeSource
{
    Q_OBJECT

public:
    explicit SerialScanner(const QString &device, int baudRate = 9600, QObject *parent = nullptr);
    ~SerialScanner() override;

    QString device() const { return m_device; }
    bool isConnected() const override;
    // Opens the device for reading; false (with the status note) when it cannot.
    bool open();
    void close();
    // The interval of the retries after a failed open or a lost device, in milliseconds (0 stops
    // them).
    void setRetryInterval(int milliseconds);

private:
    void readAvailable();
    void lost();

    QString m_device;
    int m_baudRate = 9600;
    QSerialPort *m_port = nullptr;
    QTimer *m_retry = nullptr;
    QByteArray m_pending;
};

} // namespace Platform::Devices
