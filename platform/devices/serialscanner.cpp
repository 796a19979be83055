/*
 * Reads a serial device as lines of codes and keeps trying to reconnect. open() either readies the
 * port or starts m_retry, whose ticks call open() again until it succeeds. A port error leads to
 * lost(), which closes the port and starts the same timer. Bytes gather in m_pending until
 * readAvailable() finds a line end.
 */
#include "serialscanner.h"

#include "platform/devices/scannedtext.h"

#include <QSerialPort>
#include <QTimer>

namespace Platform::Devices {

namespace {

QString notConnected(const QString &device)
{
    return QString::fromUtf8("الماسح الضوئي غير متصل: ") + device;
}

} // namespace

SerialScanner::SerialScanner(const QString &device, int baudRate, QObject *parent)
    : CodeSource(parent)
    , m_device(device)
    , m_baudRate(baudRate)
    , m_port(new QSerialPort(this))
    , m_retry(new QTimer(this))
{
    m_retry->setInterval(5000);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (open())
            m_retry->stop();
    });
    connect(m_port, &QSerialPort::readyRead, this, &SerialScanner::readAvailable);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError || error == QSerialPort::PermissionError)
            lost();
    });
    setStatusNote(notConnected(device));
}

SerialScanner::~SerialScanner() = default;

bool SerialScanner::isConnected() const
{
    return m_port->isOpen();
}

bool SerialScanner::open()
{
    if (m_port->isOpen())
        return true;
    m_port->setPortName(m_device);
    if (m_device.isEmpty() || !m_port->open(QIODevice::ReadOnly)) {
        setStatusNote(notConnected(m_device));
        // Failed retries come here too, and a running timer is left alone so that its wait does
        // not start over.
        if (m_retry->interval() > 0 && !m_retry->isActive())
            m_retry->start();
        return false;
    }
    // A pseudo-terminal or a USB device in CDC mode ignores the line settings.
    m_port->setBaudRate(m_baudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    // Half a code from before a break must not join the first code of the new connection.
    m_pending.clear();
    setStatusNote(QString());
    return true;
}

void SerialScanner::close()
{
    // Without this, a pending retry would reopen the device.
    m_retry->stop();
    if (m_port->isOpen())
        m_port->close();
    setStatusNote(notConnected(m_device));
}

void SerialScanner::setRetryInterval(int milliseconds)
{
    m_retry->setInterval(milliseconds);
    if (milliseconds <= 0)
        m_retry->stop();
}

void SerialScanner::readAvailable()
{
    m_pending += m_port->readAll();
    for (;;) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            if (m_pending.at(i) == '\r' || m_pending.at(i) == '\n') {
                end = i;
                break;
            }
        if (end < 0)
            break;
        // Decoding waits for the whole line, so a UTF-8 character split between two reads is put
        // together first.
        const QString code = scannedText(QString::fromUtf8(m_pending.left(end)));
        // Removed before the signal, so a slot that runs its own event loop cannot cause the same
        // code to be read twice.
        m_pending.remove(0, end + 1);
        // With "12\r\n34" the CR ends "12", the LF ends an empty line that is skipped, and "34"
        // stays pending.
        if (!code.isEmpty())
            emit codeRead(code);
    }
}

void SerialScanner::lost()
{
    if (m_port->isOpen())
        m_port->close();
    setStatusNote(notConnected(m_device));
    if (m_retry->interval() > 0 && !m_retry->isActive())
        m_retry->start();
}

} // namespace Platform::Devices
