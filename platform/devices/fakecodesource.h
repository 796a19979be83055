#pragma once

#include "platform/devices/codesource.h"

namespace Platform::Devices {

// A code source the tests drive: feed() sends a code as a scanner would (read through
// scannedText; an empty result sends nothing), setConnected() makes it come and go.
//
//     FakeCodeSource scanner;
//     window.setCodeSource(&scanner);
//     scanner.feed(QStringLiteral("6281000000017"));
class FakeCodeSource : public CodeSource
{
    Q_OBJECT

public:
    explicit FakeCodeSource(QObject *parent = nullptr);

    bool isConnected() const override { return m_connected; }
    void setConnected(bool connected);
    void feed(const QString &raw);

private:
    bool m_connected = true;
};

} // namespace Platform::Devices
