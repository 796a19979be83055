#include "core/databasefiles.h"
#include "core/passwordhash.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

#include <QFile>

using namespace Platform;
namespace Files = Core::DatabaseFiles;

namespace {

QStringList manifest(const QString &folder)
{
    QFile file(QStringLiteral(DAFATIR_SOURCE_DIR "/schema/") + folder + QStringLiteral("/tables.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList tables;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            tables.append(QString::fromUtf8(line.trimmed()).chopped(4));   // drop ".sql"
    return tables;
}

} // namespace

class CompanyFileTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        companyPath = pathOf(QStringLiteral("A1.mdb"));
        Files::createCompanyFile(companyPath);
        company.open(companyPath);
        Files::prepareCompanyConnection(company);
    }

    QString companyPath;
    Connection company{QStringLiteral("company")};
};

TEST_F(CompanyFileTest, EveryTableOfTheReferenceFilesReadsBackThroughDatasets)
{
    Connection users(QStringLiteral("users"));
    ASSERT_TRUE(Files::ensureUsersDatabase(pathOf(QStringLiteral("GroupsUsers.mdb"))));
    EXPECT_FALSE(Files::ensureUsersDatabase(pathOf(QStringLiteral("GroupsUsers.mdb"))));
    users.open(pathOf(QStringLiteral("GroupsUsers.mdb")));
    Connection templates(QStringLiteral("templates"));
    templates.open(Files::referenceFile(Files::TemplatesFile));

    const struct { const char *folder; Connection *connection; } databases[] = {
        {"company", &company}, {"users", &users}, {"templates", &templates}};
    for (const auto &database : databases) {
        for (const QString &table : manifest(QString::fromLatin1(database.folder))) {
            SCOPED_TRACE(table.toStdString());
            Dataset dataset(database.connection);
            dataset.setTableName(table);
            ASSERT_NO_THROW(dataset.open());
            EXPECT_GT(dataset.fieldCount(), 0);
            for (dataset.first(); !dataset.eof(); dataset.next())
                for (int i = 0; i < dataset.fieldCount(); ++i)
                    dataset.fieldAt(i).value();
        }
    }
    // A new company has one document type row per type, the fixed-account roles, the local
    // currency and its options row; the ready chart has accounts.
    EXPECT_GE(company.scalar(QStringLiteral("SELECT count(*) FROM Counters")).toInt(), 60);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM GroupOptions")).toInt(), 1);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT Cur_Code FROM CurTypes")).toInt(), 1);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM Accnts WHERE no = 1")).toInt(), 1);
    EXPECT_GT(templates.scalar(QStringLiteral("SELECT count(*) FROM AcMastTabt")).toInt(), 30);
    EXPECT_THROW(Files::createCompanyFile(companyPath), DatabaseError);
}

TEST_F(CompanyFileTest, UnusualNamesAreKept)
{
    Dataset bills(&company);
    bills.setTableName(QStringLiteral("Fbills"));
    bills.open();
    const QString markedName = QStringLiteral("Bl_") + QChar(0x0650) + QChar(0x0650) + QStringLiteral("AcCur");
    ASSERT_NE(bills.findField(markedName), nullptr);
    EXPECT_EQ(bills.findField(QStringLiteral("Bl_AcCur")), nullptr);

    Connection users(QStringLiteral("users"));
    Files::ensureUsersDatabase(pathOf(QStringLiteral("GroupsUsers.mdb")));
    users.open(pathOf(QStringLiteral("GroupsUsers.mdb")));
    Dataset cars(&users);
    cars.setTableName(QStringLiteral("Cars"));
    cars.open();
    Field *plate = cars.findField(QStringLiteral("CarNum "));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->name(), QStringLiteral("CarNum "));
    cars.append();
    cars.field(QStringLiteral("SerNo")).setValue(1);
    cars.field(QStringLiteral("CarNum ")).setValue(QStringLiteral("12-345"));
    cars.post();
    EXPECT_TRUE(cars.locate(QStringLiteral("CarNum "), QStringLiteral("12-345")));
}

TEST_F(CompanyFileTest, NewRowsHaveFlagsOfZeroSerialsThatAreNeverReusedAndBoundedTexts)
{
    Dataset bills(&company);
    bills.setTableName(QStringLiteral("Fbills"));
    bills.open();
    QList<int> serials;
    for (int number = 1; number <= 3; ++number) {
        bills.append();
        bills.field(QStringLiteral("Bl_type")).setValue(1);
        bills.field(QStringLiteral("Bl_num")).setValue(number);
        bills.post();
        serials.append(bills.field(QStringLiteral("Bl_SerNo")).asInt());
    }
    EXPECT_FALSE(bills.field(QStringLiteral("Deleted")).asBool());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM Fbills WHERE Deleted = 0")).toInt(), 3);

    bills.deleteRecord();   // the last one
    bills.append();
    bills.field(QStringLiteral("Bl_type")).setValue(1);
    bills.post();
    EXPECT_GT(bills.field(QStringLiteral("Bl_SerNo")).asInt(), serials.last());

    bills.edit();
    try {
        bills.field(QStringLiteral("Bl_name")).setValue(QString(51, QChar(0x0633)));
        FAIL() << "a 51-character name was accepted";
    } catch (const RuleError &error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("Bl_name")));
    }
    bills.cancel();
}

TEST_F(CompanyFileTest, ScratchTablesBelongToTheirConnection)
{
    Connection other(QStringLiteral("other user"));
    other.open(companyPath);
    Files::prepareCompanyConnection(other);
    company.execute(QStringLiteral("INSERT INTO Temp (Debit) VALUES (5)"));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM Temp")).toInt(), 1);
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM Temp")).toInt(), 0);
    // Not in the company file itself.
    EXPECT_FALSE(company.scalar(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = 'Temp'"))
                     .isValid());
}

TEST(PasswordHashTest, TheFirstAdministratorLogsInWithAnExactPassword)
{
    const QString hash = Core::PasswordHash::make(QStringLiteral("Abc123"));
    EXPECT_NE(hash, QStringLiteral("Abc123"));
    EXPECT_LE(hash.size(), 128);
    const struct { const char *typed; bool accepted; } cases[] = {
        {"Abc123", true}, {"abc123", false}, {"Abc123 ", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Core::PasswordHash::verify(hash, QString::fromLatin1(c.typed)), c.accepted);
    }
    EXPECT_FALSE(Core::PasswordHash::verify(QStringLiteral("Abc123"), QStringLiteral("Abc123")));

    Connection users(QStringLiteral("reference users"));
    users.open(Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::UsersFile));
    const QString stored = users.scalar(QStringLiteral("SELECT PassW FROM Users WHERE Code = :c"),
                                        {{QStringLiteral("c"), QStringLiteral("1")}}).toString();
    EXPECT_TRUE(Core::PasswordHash::verify(stored, QString::fromLatin1(Core::DatabaseFiles::FirstAdminPassword)));
}
