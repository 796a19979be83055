#include "platform/devices/fakecodesource.h"
#include "platform/devices/scannedtext.h"
#include "platform/devices/serialscanner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using Platform::Devices::scannedText;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs the event loop until `done` or two seconds have passed.
template<typename Done>
bool waitFor(Done done)
{
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A pseudo-terminal pair: the scanner reads the slave's device, the test writes to the master.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
            m_name = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString device() const { return m_name; }
    void write(const QByteArray &bytes) const
    {
        ASSERT_EQ(::write(m_master, bytes.constData(), size_t(bytes.size())),
                  ssize_t(bytes.size()));
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_name;
};

} // namespace

// What a scanner sent, as the program looks it up.
TEST(ScannedTextTest, ReadsDigitsAndArabicLayoutKeysAsLatin)
{
    const struct
    {
        const char *raw;
        const char *read;
    } cases[] = {
        {"6281000000017", "6281000000017"},
        {"٦٢٨١٠٠٠٠٠٠٠١٧", "6281000000017"},   // Arabic-Indic digits
        {"۶۲۸۱۰۰۰", "6281000"},                 // extended Arabic-Indic digits
        {"شل-١٢", "AG-12"},                     // letters typed under the Arabic layout
        {"ضصث", "QWE"},
        {"ؤخيثً", "CODEً"},                      // a mark no key of a code types stays as it is
        {"  123\r\n", "123"},                   // the end of line and spaces around it
        {"AB\t12", "AB12"},                     // control characters inside are dropped
        {"abc", "abc"},                         // Latin text is kept as typed
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(scannedText(s(c.raw)), s(c.read));
    }
}

// Codes sent through a pseudo-terminal arrive one per line, whatever ends the line and however
// the bytes are split; Arabic-Indic digits read as digits.
TEST(SerialScannerTest, ReadsOneCodePerLineThroughAPseudoTerminal)
{
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.device().isEmpty());
    Platform::Devices::SerialScanner scanner(terminal.device());
    QStringList codes;
    QObject::connect(&scanner, &Platform::Devices::CodeSource::codeRead,
                     [&codes](const QString &code) { codes << code; });
    ASSERT_TRUE(scanner.open()) << scanner.statusNote().toStdString();
    EXPECT_TRUE(scanner.isConnected());
    EXPECT_TRUE(scanner.statusNote().isEmpty());

    terminal.write("6281000000017\r\n");
    terminal.write("49");
    terminal.write("12345\r");
    terminal.write(QString(s("٦٢٨١٠٠٠٠٠٠٠٢٤") + QLatin1Char('\n')).toUtf8());
    terminal.write("\r\n");   // an empty line is no code
    ASSERT_TRUE(waitFor([&codes] { return codes.size() >= 3; }));
    EXPECT_EQ(codes, (QStringList{s("6281000000017"), s("4912345"), s("6281000000024")}));
}

// A device that is not there leaves the scanner unconnected with a note naming it; nothing is
// thrown and nothing waits.
TEST(SerialScannerTest, AMissingDeviceGivesAStatusNote)
{
    Platform::Devices::SerialScanner scanner(s("/dev/no-such-scanner"));
    scanner.setRetryInterval(0);
    EXPECT_FALSE(scanner.open());
    EXPECT_FALSE(scanner.isConnected());
    EXPECT_EQ(scanner.statusNote(), s("الماسح الضوئي غير متصل: /dev/no-such-scanner"));
}

// The fake source sends what it is fed, read as a scanner's text, only while connected.
TEST(FakeCodeSourceTest, FeedsCodesWhileConnected)
{
    Platform::Devices::FakeCodeSource source;
    QStringList codes;
    QObject::connect(&source, &Platform::Devices::CodeSource::codeRead,
                     [&codes](const QString &code) { codes << code; });
    source.feed(s("١٢٣\n"));
    source.feed(s("  "));
    source.setConnected(false);
    EXPECT_FALSE(source.statusNote().isEmpty());
    source.feed(s("999"));
    EXPECT_EQ(codes, QStringList{s("123")});
}
