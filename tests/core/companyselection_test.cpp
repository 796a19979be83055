#include "core/tgroupuserself.h"
#include "core/tpasswf.h"
#include "platform/fileaccess.h"
#include "platform/paths.h"
#include "tests/core/startupfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Types text a character at a time, as an Arabic keyboard sends it.
void type(QWidget *widget, const QString &text)
{
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// The company names the selection lists, in its order.
QStringList namesListed(const TGroupUserSelF &window)
{
    QStringList names;
    QAbstractItemModel *model = window.wwDBGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 2).data().toString();
    return names;
}

} // namespace

// The administrator logged in, paired with three companies of which only 1 has its file.
class CompanySelectionTest : public StartUpFixture
{
protected:
    void SetUp() override
    {
        StartUpFixture::SetUp();
        dm1f->ADOGroupsUsers.executeScript(s(
            "INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) VALUES ('2', 'مخازن الشمال', '', 'D');"
            "INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) VALUES ('3', 'مخازن الجنوب', '', 'C');"
            "INSERT INTO GroupsUsers (GCode, UCode) VALUES ('2', '1');"
            "INSERT INTO GroupsUsers (GCode, UCode) VALUES ('3', '1');"
            "UPDATE Users SET lgroup = '3' WHERE Code = '1';"));
        ASSERT_EQ(session.logIn(s("1"), s("1234")), Core::UserSession::Result::Accepted);
        window = std::make_unique<TGroupUserSelF>(*dm1f, *dm);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        StartUpFixture::TearDown();
    }

    QStringList listedNames() { return namesListed(*window); }

    std::unique_ptr<TGroupUserSelF> window;
};

TEST_F(CompanySelectionTest, ListsTheUsersCompaniesOnTheOneOpenedLast)
{
    EXPECT_EQ(window->windowTitle(), s("إختيار مجموعة العمل"));
    EXPECT_EQ(listedNames(), QStringList({s("الشركة الأولى"), s("مخازن الشمال"), s("مخازن الجنوب")}));
    EXPECT_EQ(dm1f->qgroups_users.field(s("GCode")).asString(), s("3"));
    EXPECT_EQ(window->wwDBGrid1->currentIndex().row(), 2);
}

TEST_F(CompanySelectionTest, TypingNarrowsTheListByName)
{
    const struct { const char *typed; QStringList names; } cases[] = {
        {"مخازن", {s("مخازن الشمال"), s("مخازن الجنوب")}},
        {"الجنوب", {s("مخازن الجنوب")}},
        {"لا شيء", {}},
        {"", {s("الشركة الأولى"), s("مخازن الشمال"), s("مخازن الجنوب")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        window->Edit1->clear();
        type(window->Edit1, s(c.typed));
        EXPECT_EQ(listedNames(), c.names);
    }
    // Letters typed on the grid go on the end of the search text; Backspace clears it.
    window->Edit1->setText(s("مخازن"));
    type(window->wwDBGrid1, s(" الش"));
    EXPECT_EQ(window->Edit1->text(), s("مخازن الش"));
    EXPECT_EQ(listedNames(), QStringList({s("مخازن الشمال")}));
    QTest::keyClick(window->wwDBGrid1, Qt::Key_Backspace);
    EXPECT_TRUE(window->Edit1->text().isEmpty());
    EXPECT_EQ(listedNames().size(), 3);
}

// "%" and "_" typed are looked for as themselves, not as "any text" and "any character".
TEST_F(CompanySelectionTest, WildcardsTypedAreTheCharactersTyped)
{
    dm1f->ADOGroupsUsers.executeScript(s(
        "INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) VALUES ('4', 'فرع_2 حصة 50%', '', 'C');"
        "INSERT INTO GroupsUsers (GCode, UCode) VALUES ('4', '1');"));
    const struct { const char *typed; QStringList names; } cases[] = {
        {"%", {s("فرع_2 حصة 50%")}},
        {"_", {s("فرع_2 حصة 50%")}},
        {"50%", {s("فرع_2 حصة 50%")}},
        {"مخازن%", {}},
        {"مخازن_الشمال", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        window->Edit1->clear();
        type(window->Edit1, s(c.typed));
        EXPECT_EQ(listedNames(), c.names);
    }
}

TEST_F(CompanySelectionTest, AMissingCompanyFileIsReportedAndNothingOpens)
{
    const QString before = dm1f->ADOAccnt.path();
    window->Edit1->setText(s("الشمال"));
    QTest::keyClick(window->wwDBGrid1, Qt::Key_Return);
    // The second line is the file that was looked for: in the data folder of the drive chosen.
    EXPECT_EQ(m_messages.lastText(), s("تأكد من وجود بيانات مسبقة عن هذه المجموعة") + QLatin1Char('\n')
                                         + QDir(Platform::Paths::dataRoot()).filePath(s("2.mdb")));
    EXPECT_FALSE(window->groupOpened());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dm1f->ADOAccnt.path(), before);
    EXPECT_TRUE(dm->CurGroupName.isEmpty());
}

TEST_F(CompanySelectionTest, EnterOpensTheCompanyAndCopiesItsOptions)
{
    {
        Platform::Connection company(s("setup"));
        company.open(Core::CompanyOpening::companyFilePath(root, s("1")));
        company.execute(s("UPDATE GroupOptions SET WorkType = 3, Fractions = 3, AlwaysMaxScrn = 1"));
    }
    window->Edit1->setText(s("الأولى"));
    QTest::keyClick(window->wwDBGrid1, Qt::Key_Return);
    EXPECT_TRUE(window->groupOpened());
    EXPECT_EQ(window->groupName(), s("الشركة الأولى"));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(dm1f->ADOAccnt.path(), Core::CompanyOpening::companyFilePath(root, s("1")));
    EXPECT_EQ(dm1f->CurGroupCode, s("1"));
    EXPECT_EQ(dm->CurGroupName, s("الشركة الأولى"));
    EXPECT_EQ(dm->WorkType, 3);
    EXPECT_EQ(dm->PriceDecimals, 3);
    EXPECT_TRUE(dm->AlwaysMaxScrn);
    EXPECT_TRUE(dm->IsAdmin);
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT lgroup FROM Users WHERE Code = '1'")).toString(),
              s("1"));
}

// A company file that is no database: the opening is refused with an Arabic message naming
// the file, without SQLite's English, and the window stays.
TEST_F(CompanySelectionTest, ACompanyFileThatIsNoDatabaseIsRefusedInArabic)
{
    const QString file = Core::CompanyOpening::companyFilePath(root, s("3"));
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write(QByteArray(4096, 'x'));
    bytes.close();
    window->Edit1->setText(s("الجنوب"));
    QTest::keyClick(window->wwDBGrid1, Qt::Key_Return);
    EXPECT_FALSE(window->groupOpened());
    EXPECT_TRUE(window->isVisible());
    const QStringList lines = m_messages.lastText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << m_messages.lastText().toStdString();
    EXPECT_EQ(lines.at(0), s("تعذر فتح ملف البيانات: ") + QDir::toNativeSeparators(file));
    EXPECT_EQ(lines.at(1), s("خطأ في قاعدة البيانات: الملف ليس قاعدة بيانات لهذا البرنامج."));
}

// A company on a network share is told of the first time this workstation opens it, and not
// again; a company on the local disk is never told of.
TEST_F(CompanySelectionTest, ACompanyOnANetworkShareIsToldOfOncePerWorkstation)
{
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    struct RestoreSettings
    {
        ~RestoreSettings()
        {
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                               QStandardPaths::writableLocation(
                                   QStandardPaths::GenericConfigLocation));
        }
    } restoreSettings;
    const auto openFirstCompany = [this] {
        window = std::make_unique<TGroupUserSelF>(*dm1f, *dm);
        window->show();
        window->Edit1->setText(s("الأولى"));
        m_messages.clear();
        QTest::keyClick(window->wwDBGrid1, Qt::Key_Return);
        EXPECT_TRUE(window->groupOpened());
        return m_messages.shownTexts();
    };
    EXPECT_EQ(openFirstCompany(), QStringList());

    const Platform::SimulatedFileSystem network(Platform::FileSystemKind::Network);
    const QStringList told = openFirstCompany();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.at(0).startsWith(s("الشركة «الشركة الأولى» محفوظة في مجلد مشترك على "
                                        "الشبكة:\n")
                                      + QDir::toNativeSeparators(
                                          Core::CompanyOpening::companyFilePath(root, s("1")))))
        << told.at(0).toStdString();
    EXPECT_EQ(dm1f->ADOAccnt.scalar(s("PRAGMA journal_mode")).toString(), s("delete"));
    EXPECT_EQ(openFirstCompany(), QStringList());
}

TEST_F(CompanySelectionTest, ADriveWithoutDataChangesNothing)
{
    qputenv("DAFATIR_DRIVES", QString(s("E=") + pathOf(s("nowhere"))).toUtf8());
    Platform::Paths::configure({});
    Platform::Paths::setDataRoot(root);
    const QString users = dm1f->ADOGroupsUsers.path();
    window->DriveCBChange(s("E"));
    qunsetenv("DAFATIR_DRIVES");
    EXPECT_EQ(m_messages.lastText(), s("لا توجد مجموعات على الحاوية المختارة"));
    EXPECT_EQ(dm1f->ADOGroupsUsers.path(), users);
    EXPECT_EQ(window->dataFolder(), root);
    EXPECT_EQ(listedNames().size(), 3);
}

// ---------------------------------------------------------------- another drive's users

// A clerk of drive C (user 5, no administrator, password "c-5555") whose number belongs to an
// administrator on drive D, with the password "d-5555" there, and company 9 of D paired with
// him there.
class DriveLogInTest : public StartUpFixture
{
protected:
    void SetUp() override
    {
        StartUpFixture::SetUp();
        driveD = pathOf(s("DriveD"));
        qputenv("DAFATIR_DRIVES", QString(s("D=") + driveD).toUtf8());
        Platform::Paths::configure({});
        Platform::Paths::setDataRoot(root);
        ASSERT_TRUE(Core::prepareFirstRun(driveD, Core::FirstCompany::Empty));
        {
            Platform::Connection d(s("drive D"));
            d.open(usersOfD());
            d.execute(s("INSERT INTO Users (Code, Name, PassW, Admin, Accnt) "
                        "VALUES ('5', 'مدير الفرع', :p, 1, 1)"),
                      {{s("p"), Core::PasswordHash::make(s("d-5555"))}});
            d.executeScript(s("INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) "
                              "VALUES ('9', 'فرع الشمال', '', 'D');"
                              "INSERT INTO GroupsUsers (GCode, UCode) VALUES ('9', '5');"));
        }
        addUser(s("5"), s("أمين المخزن"), s("c-5555"), false, true, false);
        dm1f->ADOGroupsUsers.execute(s("INSERT INTO GroupsUsers (GCode, UCode) VALUES ('1', '5')"));
        ASSERT_EQ(session.logIn(s("5"), s("c-5555")), Core::UserSession::Result::Accepted);
        window = std::make_unique<TGroupUserSelF>(*dm1f, *dm);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        qunsetenv("DAFATIR_DRIVES");
        StartUpFixture::TearDown();
    }

    QString usersOfD() const { return QDir(driveD).filePath(s("GroupsUsers.mdb")); }
    bool onUsersOf(const QString &folder) const
    {
        return QFileInfo(dm1f->ADOGroupsUsers.path()).canonicalFilePath()
            == QFileInfo(QDir(folder).filePath(s("GroupsUsers.mdb"))).canonicalFilePath();
    }

    QStringList listedNames() { return namesListed(*window); }

    // The log-in window the next move to another drive brings up is typed into as a person
    // types (the number, the password, OK) and, when it is still shown after that, left with
    // Esc. Its caption goes into `caption`.
    void answerLogIn(const QString &code, const QString &password, QString *caption = nullptr)
    {
        QTimer::singleShot(0, [code, password, caption] {
            auto *prompt = qobject_cast<Tpasswf *>(QApplication::activeModalWidget());
            if (!prompt) {
                ADD_FAILURE() << "no log-in window for the other drive";
                return;
            }
            if (caption)
                *caption = prompt->windowTitle();
            QTest::keyClicks(prompt->Edit1, code);
            QTest::keyClicks(prompt->Edit2, password);
            QTest::keyClick(prompt->Button1, Qt::Key_Return);
            QApplication::processEvents();   // Enter presses the button once it has been handled
            if (prompt->isVisible())
                QTest::keyClick(prompt->Edit1, Qt::Key_Escape);
        });
    }

    // Chooses drive D in the company selection, answering its log-in; returns its caption.
    QString chooseDriveD(const QString &code, const QString &password)
    {
        QString caption;
        answerLogIn(code, password, &caption);
        window->DriveCBChange(s("D"));
        return caption;
    }

    QString driveD;
    std::unique_ptr<TGroupUserSelF> window;
};

// Choosing drive D is a log-in on D's users database: the clerk's own password of drive C is
// refused there and leaves him on C with C's rights; D's password moves him there, with the
// rights of D's row for his number. The log-out brings the next user back to C's users.
TEST_F(DriveLogInTest, AUserMovingToAnotherDriveLogsInThereWithThatFilesRights)
{
    EXPECT_EQ(chooseDriveD(s("5"), s("c-5555")), s("الدفاتر - الحاوية D"));
    EXPECT_EQ(m_messages.lastText(), s("تأكد من رقم المستخدم و كلمة المرور"));
    EXPECT_EQ(session.failures(), 1);
    EXPECT_TRUE(onUsersOf(root));
    EXPECT_FALSE(session.rights().admin);
    EXPECT_EQ(window->dataFolder(), root);
    EXPECT_EQ(window->DriveCB->currentText(), s("C"));
    EXPECT_EQ(listedNames(), QStringList{s("الشركة الأولى")});
    EXPECT_EQ(quits, 0);

    chooseDriveD(s("5"), s("d-5555"));
    EXPECT_TRUE(onUsersOf(driveD));
    EXPECT_TRUE(session.rights().admin);
    EXPECT_EQ(dm1f->CurUserCode, s("5"));
    EXPECT_EQ(dm1f->CurUserName, s("مدير الفرع"));
    EXPECT_EQ(window->dataFolder(), driveD);
    EXPECT_EQ(listedNames(), QStringList{s("فرع الشمال")});

    session.logOut();
    EXPECT_TRUE(onUsersOf(root));
    EXPECT_TRUE(dm->DataFolder.isEmpty());
    EXPECT_EQ(session.logIn(s("5"), s("d-5555")), Core::UserSession::Result::Refused);
    EXPECT_EQ(session.logIn(s("5"), s("c-5555")), Core::UserSession::Result::Accepted);
    EXPECT_FALSE(session.rights().admin);
}

// Leaving the log-in window of drive D (Esc), or nobody logged in, moves nothing.
TEST_F(DriveLogInTest, LeavingTheLogInOfAnotherDriveChangesNothing)
{
    chooseDriveD(QString(), QString());
    EXPECT_TRUE(onUsersOf(root));
    EXPECT_EQ(session.failures(), 0);
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_EQ(window->dataFolder(), root);

    session.logOut();
    EXPECT_FALSE(Tpasswf::moveToUsersDatabase(usersOfD(), s("D")));
    EXPECT_TRUE(onUsersOf(root));
}

// The windows only administrators reach (companies, database upgrade) enter another drive only
// as an administrator there: a clerk of that drive, his password right, is refused and nothing
// moves.
TEST_F(DriveLogInTest, TheAdministratorsWindowsEnterAnotherDriveOnlyAsItsAdministrator)
{
    {
        Platform::Connection d(s("drive D"));
        d.open(usersOfD());
        d.execute(s("INSERT INTO Users (Code, Name, PassW, Admin) VALUES ('6', 'كاتب', :p, 0)"),
                  {{s("p"), Core::PasswordHash::make(s("d-6666"))}});
    }
    const auto enter = [this] {
        return Tpasswf::moveToUsersDatabase(usersOfD(), s("D"), window.get(),
                                            Tpasswf::Entrant::Administrator);
    };
    answerLogIn(s("6"), s("d-6666"));
    EXPECT_FALSE(enter());
    EXPECT_EQ(m_messages.lastText(), s("المستخدم ليس مديراً للنظام على الحاوية المختارة"));
    EXPECT_TRUE(onUsersOf(root));
    EXPECT_EQ(dm1f->CurUserCode, s("5"));

    answerLogIn(s("5"), s("d-5555"));
    EXPECT_TRUE(enter());
    EXPECT_TRUE(onUsersOf(driveD));
    EXPECT_TRUE(session.rights().admin);
}
