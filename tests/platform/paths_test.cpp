/*
 * Checks how stored Windows-style paths turn into local ones once the drive map and the data,
 * share and backup folders are set.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(PathsTest, OldFolderNamesMapOntoTheConfiguredRoots)
{
    // The value is D's database folder itself, so DafatirDB appears once, not twice, in the
    // expected path of A1.mdb.
    qputenv("DAFATIR_DRIVES", "D=/srv/d/DafatirDB");
    Paths::configure({QStringLiteral("dafatir"), QStringLiteral("--data"), QStringLiteral("/tmp/data")});
    Paths::setShareFolder(QStringLiteral("/opt/dafatir/share"));
    Paths::setBackupRoot(QStringLiteral("/tmp/backup"));
    // DafatirDB without a drive letter resolves as on C, and the backup folder is recognised under
    // E, which has no mapping here.
    const struct { const char *stored; const char *expected; } cases[] = {
        {"\\DafatirDB\\GroupsUsers.mdb", "/tmp/data/GroupsUsers.mdb"},
        {"C:\\DafatirDB\\GroupsUsers.mdb", "/tmp/data/GroupsUsers.mdb"},
        {"D:\\DafatirDB\\A1.mdb", "/srv/d/DafatirDB/A1.mdb"},
        {"\\Dafatir\\Accnt.mdb", "/opt/dafatir/share/Accnt.mdb"},
        {"E:\\DafatirDbBackUp\\A1\\20261212\\A1.mdb", "/tmp/backup/A1/20261212/A1.mdb"},
        {"/home/x/file.mdb", "/home/x/file.mdb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Paths::resolve(QString::fromLatin1(c.stored)), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(Paths::driveLetters(), (QStringList{QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(Paths::companyFile(QStringLiteral("A1")), QStringLiteral("/tmp/data/A1.mdb"));
    // The variable belongs to the whole process, so it is removed before configuring again; later
    // tests would otherwise inherit it.
    qunsetenv("DAFATIR_DRIVES");
    Paths::configure({});
}
