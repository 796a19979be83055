/*
 * Feeds codes through the same scannedText reading as a scanner, dropping them while disconnected.
 */
#include "fakecodesource.h"

#include "platform/devices/scannedtext.h"

namespace Platform::Devices {

FakeCodeSource::FakeCodeSource(QObject *parent)
    : CodeSource(parent)
{
}

void FakeCodeSource::setConnected(bool connected)
{
    // Set before the note, so a statusChanged slot that asks isConnected() gets the new state.
    m_connected = connected;
    setStatusNote(connected ? QString() : QString::fromUtf8("الماسح الضوئي غير متصل"));
}

void FakeCodeSource::feed(const QString &raw)
{
    const QString code = scannedText(raw);
    if (m_connected && !code.isEmpty())
        emit codeRead(code);
}

} // namespace Platform::Devices
