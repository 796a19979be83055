#include "core/tgroupuserself.h"
#include "platform/paths.h"
#include "tests/core/startupfixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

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

    QStringList listedNames()
    {
        QStringList names;
        QAbstractItemModel *model = window->wwDBGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 2).data().toString();
        return names;
    }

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
