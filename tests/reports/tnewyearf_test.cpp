#include "reports/tnewyearf.h"

#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/tgroupuserself.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/paths.h"
#include "tests/support/companytest.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace Reports::NewYear;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The window on two companies of the test's data root: "1" the old year, "2" the new one.
class NewYearWindowTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        Platform::Paths::setBackupRoot(pathOf(s("Backups")));
        Core::DatabaseFiles::createCompanyFile(file("2"), QDate(2026, 1, 1));
        dm1f->ADOGroupsUsers.execute(
            s("INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) VALUES ('2', 'سنة 2026', :p, 'C')"),
            {{s("p"), root}});
        dm1f->ADOGroupsUsers.execute(s("INSERT INTO GroupsUsers (GCode, UCode) VALUES ('2', '1')"));
        Platform::Connection old(s("old"));
        old.open(file("1"));
        old.execute(s("UPDATE GroupOptions SET beg_econ_year = '2025-01-01', end_econ_year = '2025-12-31'"));
        old.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (7, 'دينار')"));
        Platform::Connection next(s("new"));
        next.open(file("2"));
        next.execute(s("UPDATE GroupOptions SET beg_econ_year = '2026-01-01', end_econ_year = '2026-12-31'"));
        window = std::make_unique<TNewYearF>();
    }

    void TearDown() override
    {
        window.reset();
        CompanyTest::TearDown();
    }

    QString file(const char *code) const
    {
        return Core::CompanyOpening::companyFilePath(root, s(code));
    }

    Company company(const char *code) const
    {
        return {s(code), qstrcmp(code, "1") == 0 ? s("الشركة الأولى") : s("سنة 2026"), file(code)};
    }

    std::unique_ptr<TNewYearF> window;
};

TEST_F(NewYearWindowTest, EveryStartButtonWaitsForBothCompanies)
{
    auto all = [this] {
        QList<QPushButton *> buttons{window->Button3, window->Button4, window->Button5,
                                     window->Button6, window->Button7, window->Button9};
        return buttons + window->constantButtons;
    };
    ASSERT_EQ(12, window->constantButtons.size());
    for (QPushButton *button : all())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    window->setDestination(company("2"));
    for (QPushButton *button : all())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    window->setSource(company("1"));
    for (QPushButton *button : all())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(s("1"), window->Edit1->text());
    EXPECT_EQ(s("سنة 2026"), window->Edit4->text());
    EXPECT_EQ(7, window->PageControl1->count());
    window->show();
    for (int page = 0; page < window->PageControl1->count(); ++page) {
        window->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        TestSupport::screenshot(*window, QByteArray("newyear-page-" + QByteArray::number(page + 1)
                                                    + ".png").constData());
        EXPECT_LE(window->width(), 1280);
        EXPECT_LE(window->height(), 800);
    }
}

TEST_F(NewYearWindowTest, OneCompanyOnBothSidesIsRefused)
{
    window->setSource(company("1"));
    window->setDestination(company("1"));
    EXPECT_FALSE(m_messages.lastText().isEmpty());
    EXPECT_TRUE(window->Edit3->text().isEmpty());
    EXPECT_FALSE(window->Button3->isEnabled());
}

TEST_F(NewYearWindowTest, AYearThatDoesNotFollowIsAskedAndMayBeDeclined)
{
    Platform::Connection next(s("new"));
    next.open(file("2"));
    next.execute(s("UPDATE GroupOptions SET beg_econ_year = '2025-03-01'"));
    window->setSource(company("1"));
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    window->setDestination(company("2"));
    EXPECT_TRUE(window->Edit3->text().isEmpty());
    EXPECT_FALSE(window->constantButtons.at(2)->isEnabled());
}

TEST_F(NewYearWindowTest, ATransferBacksUpAsksAndReportsItsRows)
{
    window->setSource(company("1"));
    window->setDestination(company("2"));
    m_messages.clear();
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);   // empty CurTypes
    window->constantButtons.at(2)->click();                           // currencies
    const QStringList shown = m_messages.shownTexts();
    ASSERT_EQ(3, shown.size()) << shown.join(s("\n---\n")).toStdString();
    // The tables by the names the page's captions give them.
    EXPECT_TRUE(shown.at(0).contains(s("أنواع العملات : ")));
    EXPECT_TRUE(shown.at(1).contains(pathOf(s("Backups"))));
    EXPECT_TRUE(shown.at(2).startsWith(s("نقل ملف أنواع العملات (قبل نقل ملف الحسابات)")));
    EXPECT_TRUE(shown.at(2).contains(s("أنواع العملات : ")));
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains(s("CurTypes"))) << text.toStdString();
    Platform::Connection next(s("new"));
    next.open(file("2"));
    EXPECT_EQ(s("دينار"), next.scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = 7")).toString());

    // Declining the emptying leaves the new year as it was; no second backup.
    m_messages.clear();
    next.execute(s("DELETE FROM CurTypes WHERE Cur_Code = 7"));
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    window->constantButtons.at(2)->click();
    EXPECT_EQ(1, m_messages.shownTexts().size());
    EXPECT_FALSE(next.scalar(s("SELECT 1 FROM CurTypes WHERE Cur_Code = 7")).isValid());
}

// The window opens with the old and the new company that the company the user works in (open
// in the program, or else the one he opened last) makes likely by the fiscal years: it may be
// either of them, the new one too once its year has been set. A company no other year follows
// or precedes is the old one, the new one left to be chosen.
TEST_F(NewYearWindowTest, TheYearsOfTheCompanyWorkedInProposeBothCompanies)
{
    const struct
    {
        const char *name;
        const char *opened;       // the company open in the program, "" for none
        const char *lastOpened;   // Users.lgroup
        const char *newYear;      // the new company's fiscal year
        const char *source;
        const char *destination;
    } cases[] = {
        {"none open, the new year opened last", "", "2", "2026", "1", "2"},
        {"the old year open", "1", "1", "2026", "1", "2"},
        {"the new year open once its year is set", "2", "2", "2026", "1", "2"},
        {"the new year open with the old year's dates", "2", "2", "2025", "2", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            Platform::Connection next(s("new"));
            next.open(file("2"));
            const QString year = s(c.newYear);
            next.execute(s("UPDATE GroupOptions SET beg_econ_year = :b, end_econ_year = :e"),
                         {{s("b"), QString(year + s("-01-01"))},
                          {s("e"), QString(year + s("-12-31"))}});
        }
        dm1f->ADOGroupsUsers.execute(s("UPDATE Users SET lgroup = :g WHERE Code = '1'"),
                                     {{s("g"), s(c.lastOpened)}});
        if (*c.opened) {
            ASSERT_TRUE(open(c.opened));
        }
        TNewYearF shown;
        shown.show();
        QApplication::processEvents();
        EXPECT_EQ(shown.Edit1->text(), s(c.source));
        EXPECT_EQ(shown.Edit3->text(), s(c.destination));
        EXPECT_EQ(shown.Button3->isEnabled(), *c.destination != 0);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << m_messages.lastText().toStdString();
        shown.close();
    }

    // Of two earlier years, the one just before the new year's is the old one.
    Core::DatabaseFiles::createCompanyFile(file("3"), QDate(2024, 1, 1));
    dm1f->ADOGroupsUsers.execute(
        s("INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) VALUES ('3', 'سنة 2024', :p, 'C')"),
        {{s("p"), root}});
    dm1f->ADOGroupsUsers.execute(s("INSERT INTO GroupsUsers (GCode, UCode) VALUES ('3', '1')"));
    {
        Platform::Connection next(s("new"));
        next.open(file("2"));
        next.execute(s("UPDATE GroupOptions SET beg_econ_year = '2026-01-01', "
                       "end_econ_year = '2026-12-31'"));
        Platform::Connection oldest(s("oldest"));
        oldest.open(file("3"));
        oldest.execute(s("UPDATE GroupOptions SET beg_econ_year = '2024-01-01', "
                         "end_econ_year = '2024-12-31'"));
    }
    ASSERT_TRUE(open("2"));
    {
        TNewYearF shown;
        shown.show();
        QApplication::processEvents();
        EXPECT_EQ(shown.Edit1->text(), s("1"));
        EXPECT_EQ(shown.Edit3->text(), s("2"));
        shown.close();
    }

    // The company selection proposes the company of each side, whichever the user opened last.
    const struct
    {
        const char *name;
        QPushButton *button;
        const char *lastOpened;
        const char *proposed;
    } sides[] = {{"source", window->Button1, "2", "1"}, {"destination", window->Button2, "1", "2"}};
    window->setSource(company("1"));
    window->setDestination(company("2"));
    for (const auto &side : sides) {
        SCOPED_TRACE(side.name);
        dm1f->ADOGroupsUsers.execute(s("UPDATE Users SET lgroup = :g WHERE Code = '1'"),
                                     {{s("g"), s(side.lastOpened)}});
        dm1f->TUsers.isActive() ? dm1f->TUsers.requery() : dm1f->TUsers.open();
        QString offered;
        TestSupport::whenModal<QDialog>([&](QDialog &selection) {
            offered = dm1f->qgroups_users.field(s("GCode")).asString();
            selection.reject();
        });
        side.button->click();
        EXPECT_EQ(s(side.proposed), offered);
    }
}

// Without a company to start from, the window is worked by keys alone: Enter on "..." opens the
// company selection, a company chosen there moves the keyboard on to the new company's "...",
// and then to the page's options, which Enter walks to the page's "تنفيذ"; Esc closes it.
TEST_F(NewYearWindowTest, TheWindowIsWorkedByKeysAlone)
{
    dm1f->ADOGroupsUsers.execute(s("UPDATE Users SET lgroup = NULL"));
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(window->Edit1->text().isEmpty());
    const struct
    {
        QPushButton *button;
        const char *typed;   // the company's name, as typed in the selection's search box
        const char *code;
    } choices[] = {{window->Button1, "الأولى", "1"}, {window->Button2, "2026", "2"}};
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.code);
        ASSERT_TRUE(TestSupport::focusIsIn(choice.button)) << TestSupport::focusName();
        TestSupport::whenModal<TGroupUserSelF>([&choice](TGroupUserSelF &) {
            TestSupport::typeKeys(s(choice.typed));
            TestSupport::pressKey(Qt::Key_Return);
        });
        TestSupport::pressKey(Qt::Key_Return);
    }
    EXPECT_EQ(window->Edit1->text(), s("1"));
    EXPECT_EQ(window->Edit3->text(), s("2"));
    EXPECT_TRUE(TestSupport::focusIsIn(window->RadioButton1)) << TestSupport::focusName();
    EXPECT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, window->Button3, 12))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// The accounts wait for the currency types, as the currency button's caption says: the page
// refuses with that caption before anything is asked or backed up.
TEST_F(NewYearWindowTest, TheAccountsPageRefusesBeforeTheCurrencyTypes)
{
    {
        Platform::Connection old(s("old"));
        old.open(file("1"));
        old.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR) VALUES (70, 'دينار', 7)"));
    }
    window->setSource(company("1"));
    window->setDestination(company("2"));
    m_messages.clear();
    window->Button3->click();
    const QStringList shown = m_messages.shownTexts();
    ASSERT_EQ(1, shown.size()) << shown.join(s("\n---\n")).toStdString();
    EXPECT_TRUE(shown.first().startsWith(s("نقل ملف أنواع العملات (قبل نقل ملف الحسابات)\n")));
    EXPECT_FALSE(QDir(pathOf(s("Backups"))).exists());
    Platform::Connection next(s("new"));
    next.open(file("2"));
    EXPECT_FALSE(next.scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = 70")).isValid());

    // In the order the caption gives, the accounts follow.
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);   // empty CurTypes
    window->constantButtons.at(2)->click();
    m_messages.clear();
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);   // empty Facmast
    window->Button3->click();
    EXPECT_TRUE(next.scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = 70")).isValid());
}

} // namespace

// The pages turn by Ctrl+PageDown and Ctrl+PageUp from a box above them.
TEST_F(NewYearWindowTest, ThePagesTurnByKeysFromTheCompanyBoxes)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *pages = window->findChild<QTabWidget *>(s("PageControl1"));
    ASSERT_TRUE(pages);
    auto *box = window->findChild<QLineEdit *>(s("Edit1"));
    ASSERT_TRUE(box);
    box->setFocus();
    pages->setCurrentIndex(0);
    TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    TestSupport::pressKey(Qt::Key_PageUp, Qt::ControlModifier);
    TestSupport::pressKey(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), pages->count() - 1);
}
