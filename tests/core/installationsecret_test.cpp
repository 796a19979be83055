#include "core/installationsecret.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "tests/support/specialfiles.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace Secret = Core::InstallationSecret;

// A data root of its own, so that each test makes its own installation key.
class InstallationSecretTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override { Platform::Paths::setDataRoot(pathOf(QStringLiteral("DafatirDB"))); }
    void TearDown() override { Platform::Paths::configure({}); }
};

TEST_F(InstallationSecretTest, ASealedSecretOpensOnlyWithThisInstallationsKey)
{
    const QString secret = QStringLiteral("كلمة-سر 123");
    const QString sealed = Secret::seal(secret);
    EXPECT_TRUE(Secret::isSealed(sealed));
    EXPECT_FALSE(sealed.contains(QStringLiteral("123")));
    EXPECT_NE(Secret::seal(secret), sealed);   // a fresh nonce each time
    EXPECT_EQ(Secret::open(sealed), secret);

    // The key is the owner's alone.
    QFile key(Secret::keyFile());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                   | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A damaged box, or one sealed by another installation, does not open.
    QString damaged = sealed;
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == QLatin1Char('A')
        ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(Secret::open(damaged), std::nullopt);
    Platform::Paths::setDataRoot(pathOf(QStringLiteral("Elsewhere")));
    EXPECT_EQ(Secret::open(sealed), std::nullopt);
}

TEST_F(InstallationSecretTest, AValueStoredBeforeSealingReadsAsItIs)
{
    EXPECT_EQ(Secret::open(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(Secret::seal(QString()), QString());
    EXPECT_EQ(Secret::open(QString()), QString());
}

// A FIFO or a link to an endless device in the key's place (the data root is shared) is refused
// at once with the reason, instead of holding the program, a text message half sent, for good.
TEST_F(InstallationSecretTest, AKeyThatIsNoRegularFileIsRefusedAtOnce)
{
    QDir().mkpath(pathOf(QStringLiteral("DafatirDB")));
    const struct
    {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *reason;
    } specials[] = {
        {"a FIFO", [](const QString &path) { return TestSupport::makeFifo(path); },
         "قناة (FIFO)"},
        {"a link to /dev/zero",
         [](const QString &path) { return QFile::link(QStringLiteral("/dev/zero"), path); },
         "جهاز من أجهزة النظام"},
    };
    for (const auto &special : specials) {
        SCOPED_TRACE(special.what);
        QFile::remove(Secret::keyFile());
        ASSERT_TRUE(special.make(Secret::keyFile()));
        QString refusal;
        EXPECT_TRUE(TestSupport::returnsAtOnce(
            [&refusal] {
                try {
                    Secret::seal(QStringLiteral("كلمة-سر"));
                } catch (const Platform::DatabaseError &error) {
                    refusal = error.userMessage();
                }
            },
            Secret::keyFile()));
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("تعذر قراءة مفتاح التشفير: ")))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(special.reason))) << refusal.toStdString();
    }
}
