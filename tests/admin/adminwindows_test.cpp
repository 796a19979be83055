#include "admin/adminwindows.h"
#include "admin/menusecurity.h"
#include "admin/richtextbox.h"
#include "admin/temployeesf.h"
#include "admin/tfindetf.h"
#include "admin/tgroupoptnsf.h"
#include "admin/tgroupsf.h"
#include "admin/tmenuform.h"
#include "admin/tusersf.h"
#include "admin/userrights.h"

#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/docrights.h"
#include "core/installationsecret.h"
#include "core/passwordhash.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfirstform.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/report/richtext.h"
#include "platform/widgetmessageservice.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/dataimage.h"
#include "tests/core/startupfixture.h"
#include "tests/support/gridcelllook.h"
#include "tests/support/keypaths.h"
#include "tests/support/specialfiles.h"
#include "tests/support/windowfit.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QAbstractButton>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Saves a picture of `widget` when DAFATIR_SCREENSHOTS names a folder.
void screenshot(QWidget &widget, const QString &file)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(file));
}

void typeInto(QWidget *widget, const QString &text)
{
    widget->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

void pressTab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

template <class Window>
void activate(Window &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

// The administrator (user 1) of a first-run data root at work, with company 1 open in the program
// and a second user, 2 (password "22", the accounting program, no administrator).
class AdminWindowsTest : public StartUpFixture
{
protected:
    void SetUp() override
    {
        StartUpFixture::SetUp();
        // Hashing is slow on purpose: user 2's password is hashed once for the whole program.
        static const QString hashOf22 = Core::PasswordHash::make(s("22"));
        dm1f->ADOGroupsUsers.execute(
            s("INSERT INTO Users (Code, Name, PassW, Admin, Accnt, Payroll) "
              "VALUES ('2', 'محاسب', :hash, 0, 1, 0)"),
            {{s("hash"), hashOf22}});
        dm1f->CurUserCode = s("1");
        dm->CurUserCode = s("1");
        ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"),
                                                      s("الشركة الأولى"), root));
        companyFile = dm1f->ADOAccnt.path();
    }
    QVariant users(const char *sql) { return dm1f->ADOGroupsUsers.scalar(s(sql)); }
    static QVariant inFile(const QString &file, const char *sql)
    {
        Platform::Connection connection(s("look"));
        connection.openReadOnly(file);
        return connection.scalar(s(sql));
    }

    QString companyFile;
};

TEST_F(AdminWindowsTest, TheCompaniesWindowMakesACompanyWithTheReadyChart)
{
    TGroupsf window(*dm1f, *dm);
    activate(window);
    window.BNewClick();
    window.ComboBox1->setCurrentIndex(1);
    typeInto(window.DBEdit1, s("7"));
    pressTab();
    EXPECT_EQ(m_messages.shownTexts(), QStringList());
    const QString file = QDir(root).filePath(s("7.mdb"));
    ASSERT_TRUE(QFileInfo::exists(file));   // made when the code is accepted
    EXPECT_TRUE(window.findButton(s("Bsave"))->isEnabled());
    EXPECT_TRUE(window.DBEdit1->isReadOnly());
    typeInto(window.DBEdit2, s("شركة النور"));
    window.BsaveClick();
    EXPECT_GT(inFile(file, "SELECT COUNT(*) FROM Facmast").toInt(), 0);
    // With the fixed accounts of the ready chart: its sales post to its sales account.
    EXPECT_EQ(inFile(file, "SELECT MS_DESC FROM Facmast WHERE MS_NUM = "
                           "(SELECT acno FROM Accnts WHERE no = 2)").toString(),
              s("المبيعات"));
    EXPECT_EQ(inFile(file, "SELECT GroupName FROM GroupOptions").toString(), s("شركة النور"));
    EXPECT_EQ(users("SELECT UCode FROM GroupsUsers WHERE GCode = '7'").toString(), s("1"));
    EXPECT_EQ(dm1f->ADOAccnt.path(), companyFile);   // the open company stays open
    EXPECT_FALSE(dm1f->ADOAccnt.isReadOnly());
    screenshot(window, s("groups.png"));

    // A code that is taken drops the new row; one that is no file name keeps the focus.
    const struct { const char *code; const char *message; bool dropped; } refusals[] = {
        {"7", "رقم المجموعة مسجل", true},
        {"a/b", "رقم المجموعة يجب أن يتكون من أرقام وحروف فقط", false},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.code);
        m_messages.clear();
        window.BNewClick();
        typeInto(window.DBEdit1, s(c.code));
        pressTab();
        EXPECT_EQ(m_messages.lastText(), s(c.message));
        EXPECT_EQ(dm1f->TGroups.state() == Platform::DatasetState::Insert, !c.dropped);
        if (!c.dropped)
            window.findButton(s("BCancel"))->click();
    }
    EXPECT_EQ(users("SELECT COUNT(*) FROM Groups").toInt(), 2);

    // Deleting it asks, then removes its file and its row.
    m_messages.clear();
    ASSERT_TRUE(dm1f->TGroups.locate(s("GCode"), s("7")));
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    window.BdelClick();
    EXPECT_EQ(m_messages.lastText(),
              QDir::toNativeSeparators(file) + s("\nتم حذف الملفات المتعلقة بالسجل "));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(users("SELECT COUNT(*) FROM Groups WHERE GCode = '7'").toInt(), 0);
    window.close();
}

// A new company can be left with "تجاهل" until its code is accepted (the company's file is made
// then): as soon as it is started and with a code still in its box, which is not taken then.
TEST_F(AdminWindowsTest, ANewCompanyCanBeAbandonedWithCancelUntilItsCodeIsAccepted)
{
    TGroupsf window(*dm1f, *dm);
    activate(window);
    QAbstractButton *cancel = window.findButton(s("BCancel"));
    const int companies = users("SELECT COUNT(*) FROM Groups").toInt();
    for (const char *code : {"", "8"}) {
        SCOPED_TRACE(code);
        m_messages.clear();
        EXPECT_FALSE(cancel->isEnabled());   // browsing: nothing to drop
        window.BNewClick();
        EXPECT_TRUE(cancel->isEnabled());
        if (*code)
            typeInto(window.DBEdit1, s(code));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_NE(dm1f->TGroups.state(), Platform::DatasetState::Insert);
        EXPECT_TRUE(window.findButton(s("BNew"))->isEnabled());
        EXPECT_EQ(users("SELECT COUNT(*) FROM Groups").toInt(), companies);
        EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(s("8.mdb"))));
        EXPECT_EQ(m_messages.shownTexts(), QStringList());
    }
    // Once the code is accepted the company's file is there: "تجاهل" is off until a change.
    window.BNewClick();
    typeInto(window.DBEdit1, s("8"));
    pressTab();
    ASSERT_TRUE(QFileInfo::exists(QDir(root).filePath(s("8.mdb"))));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(window.findButton(s("Bsave"))->isEnabled());
    window.close();
}

// A company's folder is the folder its file is in, for the first company as for one the
// companies window made (whose row keeps the stored "C:\DafatirDB"); it reads left to right in
// the list and in its box, its slashes at its ends; the company's name keeps the window's
// direction.
TEST_F(AdminWindowsTest, TheCompaniesWindowShowsTheFolderLeftToRight)
{
    TGroupsf window(*dm1f, *dm);
    activate(window);
    window.BNewClick();
    typeInto(window.DBEdit1, s("7"));
    pressTab();
    typeInto(window.DBEdit2, s("شركة النور"));
    window.BsaveClick();
    ASSERT_EQ(users("SELECT GPaht FROM Groups WHERE GCode = '7'").toString(), s("C:\\DafatirDB"));
    Platform::DataGrid &list = *window.wwDBGrid1;
    for (const char *code : {"1", "7"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(dm1f->TGroups.locate(s("GCode"), s(code)));
        QApplication::processEvents();
        const QString folder = QDir::toNativeSeparators(
            QFileInfo(QDir(root).filePath(s(code) + s(".mdb"))).absolutePath());
        ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(s(code) + s(".mdb"))));
        const int row = dm1f->TGroups.currentRow();
        const auto look = [&](const char *field) {
            return TestSupport::gridCellLook(
                list, list.model()->index(row, list.columnOfField(s(field))));
        };
        EXPECT_EQ(look("GFolder").text, folder);
        EXPECT_EQ(look("GFolder").direction, Qt::LeftToRight);
        EXPECT_EQ(look("GDesc").direction, Qt::RightToLeft);
        EXPECT_EQ(window.DBEdit3->text(), folder);
        EXPECT_EQ(window.DBEdit3->layoutDirection(), Qt::LeftToRight);
        EXPECT_TRUE(window.DBEdit3->alignment() & Qt::AlignRight);
        EXPECT_EQ(window.DBEdit2->layoutDirection(), Qt::RightToLeft);
    }
    screenshot(window, s("groups-folder.png"));
    window.close();
}

// A company's folder shows whole in the folder box and in the list, however long, and the
// window stays within the 1280 x 800 screen.
TEST_F(AdminWindowsTest, TheCompaniesWindowShowsALongFolderWhole)
{
    const QString folder =
        pathOf(s("company-files-kept-on-the-second-disk/accounting-of-2026/DafatirDB"));
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("DAFATIR_DRIVES", (s("D=") + folder).toUtf8());
    Platform::Paths::configure({});
    qunsetenv("DAFATIR_DRIVES");
    Platform::Paths::setDataRoot(root);
    dm1f->ADOGroupsUsers.execute(s("UPDATE Groups SET GDrive = 'D' WHERE GCode = '1'"));
    TGroupsf window(*dm1f, *dm);
    activate(window);
    ASSERT_TRUE(dm1f->TGroups.locate(s("GCode"), s("1")));
    QApplication::processEvents();
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    ASSERT_EQ(window.DBEdit3->text(), shown);
    // The box's text room: its width less its frame and the margins it keeps.
    EXPECT_GE(window.DBEdit3->width() - 12,
              window.DBEdit3->fontMetrics().horizontalAdvance(shown));
    EXPECT_EQ(TestSupport::cellsCutShort(*window.wwDBGrid1), QStringList());
    TestSupport::expectWindowFits(window, window.wwDBGrid1);
    screenshot(window, s("groups-long-folder.png"));
    window.close();
}

// The users window's grids show every column's title whole without being scrolled sideways:
// the companies' code columns are as wide as their titles and the company's name takes the rest.
TEST_F(AdminWindowsTest, TheUsersWindowsGridsShowEveryColumnWhole)
{
    dm1f->ADOGroupsUsers.execute(s("INSERT INTO Groups (GCode, GDesc) "
                                   "VALUES ('12', 'شركة التجارة العامة')"));
    dm1f->ADOGroupsUsers.execute(s("INSERT INTO GroupsUsers (GCode, UCode) VALUES ('12', '1')"));
    TUsersF window(*dm1f);
    activate(window);
    ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("1")));
    QApplication::processEvents();
    for (const char *name : {"wwDBGrid1", "DBGrid3", "DBGrid2"}) {
        SCOPED_TRACE(name);
        auto *grid = window.findChild<Platform::DataGrid *>(QString::fromLatin1(name));
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->model()->rowCount(), 0);
        EXPECT_EQ(TestSupport::columnsCutShort(*grid).join(s(", ")).toStdString(), "");
    }
    for (Platform::DataGrid *grid : {window.DBGrid3, window.DBGrid2}) {
        const int names = grid->columnOfField(s("GDesc"));
        EXPECT_GE(grid->columnWidth(names),
                  grid->fontMetrics().horizontalAdvance(s("شركة التجارة العامة")));
    }
    screenshot(window, s("users-grids.png"));
}

TEST_F(AdminWindowsTest, TheUsersWindowAddsAUserWithAHashedPasswordAndKeepsTheAdministrator)
{
    TUsersF window(*dm1f);
    activate(window);
    window.BNewClick();
    typeInto(window.DBEdit1, s("1"));
    pressTab();
    EXPECT_EQ(m_messages.lastText(), s("تكرار رقم الحساب"));
    EXPECT_FALSE(window.findButton(s("Bsave"))->isEnabled());
    typeInto(window.DBEdit1, s("5"));
    pressTab();
    EXPECT_TRUE(window.findButton(s("Bsave"))->isEnabled());
    typeInto(window.DBEdit2, s("أمين الصندوق"));
    typeInto(window.DBEdit3, s("pass5"));
    window.BsaveClick();
    const QString stored = users("SELECT PassW FROM Users WHERE Code = '5'").toString();
    EXPECT_TRUE(Core::PasswordHash::verify(stored, s("pass5")));
    EXPECT_TRUE(window.DBEdit3->text().isEmpty());

    // His companies: ">" twice pairs him once; "<<" takes all back.
    window.DBGrid3->setFocus();
    EXPECT_TRUE(window.IncludeBtn->isEnabled());
    EXPECT_FALSE(window.ExcludeBtn->isEnabled());
    window.IncludeBtn->click();
    window.IncludeBtn->click();
    EXPECT_EQ(users("SELECT COUNT(*) FROM GroupsUsers WHERE UCode = '5'").toInt(), 1);
    screenshot(window, s("users.png"));
    window.DBGrid2->setFocus();
    window.ExAllBtn->click();
    EXPECT_EQ(users("SELECT COUNT(*) FROM GroupsUsers WHERE UCode = '5'").toInt(), 0);

    // The only administrator is not deleted.
    m_messages.clear();
    ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("1")));
    window.BdelClick();
    EXPECT_EQ(m_messages.lastText(), s("خطأ ...\nلا يمكن الحذف لأنه لن يتبقى مدراء للنظام"));
    EXPECT_EQ(users("SELECT COUNT(*) FROM Users WHERE Code = '1'").toInt(), 1);
    window.close();
}

TEST_F(AdminWindowsTest, ClosingTheUsersWindowStoresNoRefusedNumber)
{
    // Closing saves the user being added once his number was accepted; a number refused
    // (taken, or none) leaves nothing and the window closes.
    const struct
    {
        const char *number;
        const char *refusal;
        int usersAfter;
    } cases[] = {
        {"1", "تكرار رقم الحساب", 2},
        {"", "يجب تسجيل الرقم", 2},
        {"5", "", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        m_messages.clear();
        TUsersF window(*dm1f);
        activate(window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        ASSERT_EQ(QApplication::focusWidget(), window.DBEdit1);
        typeInto(window.DBEdit1, s(c.number));
        QTest::keyClick(window.DBEdit1, Qt::Key_Return);
        EXPECT_EQ(m_messages.lastText(), s(c.refusal));
        if (!*c.refusal)
            typeInto(window.DBEdit2, s("أمين الصندوق"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(users("SELECT COUNT(*) FROM Users").toInt(), c.usersAfter);
        EXPECT_EQ(users("SELECT COUNT(*) FROM Users WHERE Code = ''").toInt(), 0);
    }
}

TEST_F(AdminWindowsTest, TheRightsWindowMakesRowsOnceAndKeepsTheLastAdministrator)
{
    TFinDetF window(*dm1f, *dm);
    activate(window);
    ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("2")));
    window.Button2Click();
    window.Button2Click();
    const int listed = dm1f->ADOAccnt.scalar(s("SELECT COUNT(*) FROM Counters WHERE Dupl <> 4"))
                           .toInt();
    EXPECT_EQ(users("SELECT COUNT(*) FROM UserFinDetail WHERE UCode = '2'").toInt(), listed);

    // The space bar on a report row turns its preview right over.
    ASSERT_TRUE(window.rights().reportRights.locate(s("BCode"), 140));
    window.wwDBGrid2->setFocus();
    QTest::keyClick(window.wwDBGrid2, Qt::Key_Space);
    EXPECT_EQ(users("SELECT Preview FROM UserFinDetail WHERE UCode = '2' AND BCode = 140").toInt(),
              1);
    ASSERT_TRUE(window.rights().documentRights.locate(s("BCode"), 57));
    window.rights().documentRights.edit();
    window.rights().documentRights.field(s("All")).setValue(true);
    window.rights().documentRights.post();
    screenshot(window, s("rights.png"));

    // Without the personnel program his personnel rights stay shut.
    window.Button1Click();
    EXPECT_FALSE(window.findChild<TEmployeesF *>());

    // The only administrator keeps his flag.
    ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("1")));
    m_messages.clear();
    window.DBCBox1000->click();
    EXPECT_TRUE(window.DBCBox1000->isChecked());
    EXPECT_EQ(m_messages.lastText(),
              s("خطأ ...\nلا يمكن إلغاء صلاحيات المدير لأنه لن يتبقى مدراء للنظام"));
    window.close();
    EXPECT_EQ(users("SELECT COUNT(*) FROM Users WHERE Admin <> 0").toInt(), 1);
}

TEST_F(AdminWindowsTest, ThePersonnelRightsWindowGivesAndRemovesBySection)
{
    dm1f->ADOGroupsUsers.execute(s("UPDATE Users SET Payroll = 1 WHERE Code = '2'"));
    dm1f->TUsers.close();
    TFinDetF rights(*dm1f, *dm);
    activate(rights);
    ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("2")));
    QPointer<TEmployeesF> shown;
    QTimer::singleShot(0, [&shown] {
        shown = qobject_cast<TEmployeesF *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        EXPECT_EQ(shown->windowTitle(), s("صلاحيات المستخدم 2 محاسب"));
        // The salaries switch of the first page grants the section, the first page's give-all
        // everything.
        shown->sectionSwitchClicked(Admin::PersonnelRights::Section::Salaries);
        EXPECT_TRUE(shown->checkBox(s("RatbRep7"))->isChecked());
        EXPECT_FALSE(shown->checkBox(s("mangfiles"))->isChecked());
        shown->showPage(2);
        screenshot(*shown, s("personnel-rights.png"));
        shown->setPageRights(0, true);
        EXPECT_TRUE(shown->checkBox(s("mangfiles"))->isChecked());
        shown->setPageRights(2, false);
        EXPECT_FALSE(shown->checkBox(s("Rates"))->isChecked());
        shown->close();
    });
    rights.Button1Click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(users("SELECT Rates + mangfiles + EmplFile FROM Employees WHERE userno = '2'")
                  .toInt(),
              2);
    rights.close();
}

TEST_F(AdminWindowsTest, TheOptionsWindowFollowsTheWorkTypeAndLeavesTheCompanyOpen)
{
    auto *window = new TGroupOptnsf(*dm1f, *dm);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(s("خصائص المجموعة :الشركة الأولى"));
    activate(*window);
    EXPECT_LE(window->width(), 1280);
    EXPECT_LE(window->height(), 800);
    // Every caption and entry reads in Arabic: no English word on any page.
    const QRegularExpression word(s("[A-Za-z]{2,}"));
    QStringList english;
    const auto note = [&](const QString &text) {
        if (word.match(text).hasMatch())
            english.append(text);
    };
    for (const QLabel *label : window->findChildren<QLabel *>())
        note(label->text());
    for (const QGroupBox *box : window->findChildren<QGroupBox *>())
        note(box->title());
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        note(button->text());
    for (const QComboBox *list : window->findChildren<QComboBox *>())
        for (int entry = 0; entry < list->count(); ++entry)
            note(list->itemText(entry));
    for (const QTabWidget *pages : window->findChildren<QTabWidget *>())
        for (int page = 0; page < pages->count(); ++page)
            note(pages->tabText(page));
    EXPECT_EQ(english.join(s(" | ")).toStdString(), "");
    window->PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(window->RestaurantGroup->isVisible());
    window->workTypeChosen(3);
    EXPECT_TRUE(window->RestaurantGroup->isVisible());
    EXPECT_EQ(dm1f->TGroupOptions.field(s("WorkType")).asInt(), 3);

    // The header texts are kept as HTML the report templates print; 200 characters at most.
    auto *header = window->findChild<Admin::RichTextBox *>(s("RichAhead"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->writeHtml(s("<p align=\"center\"><b>شركة النور للتجارة العامة</b></p>")));
    EXPECT_EQ(Platform::RichText::toPlainText(dm1f->TGroupOptions.field(s("Ahead")).value()),
              s("شركة النور للتجارة العامة"));
    EXPECT_FALSE(header->writeHtml(QString(201, QLatin1Char('x'))));
    EXPECT_EQ(m_messages.lastText(), s("النص أطول من 200 حرفاً"));
    // By keys alone: Enter on the header opens its editor; Tab leads from its text to OK, which
    // keeps the text.
    header->setFocus();
    QPointer<QTimer> editing = TestSupport::whenModal<QDialog>([](QDialog &editor) {
        auto *text = editor.findChild<QTextEdit *>();
        ASSERT_TRUE(text);
        text->setFocus();
        text->selectAll();
        TestSupport::typeText(text, s("شركة النور"));
        // Tab leaves the text for the buttons, whose OK Enter presses.
        QPushButton *ok = editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, ok, 10))
            << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Return);
    });
    TestSupport::pressKey(Qt::Key_Return);
    delete editing;
    EXPECT_EQ(Platform::RichText::toPlainText(dm1f->TGroupOptions.field(s("Ahead")).value()),
              s("شركة النور"));
    // Every tool of the editor shows, none pushed behind an overflow arrow, and the editor
    // fits the screen.
    QStringList tools;
    editing = TestSupport::whenModal<QDialog>([&tools](QDialog &editor) {
        QApplication::processEvents();
        EXPECT_LE(editor.frameGeometry().width(), TestSupport::ScreenWidth);
        for (const QWidget *tool : editor.findChild<QWidget *>(s("Tools"))
                                       ->findChildren<QWidget *>()) {
            const QRect place(tool->mapTo(&editor, QPoint(0, 0)), tool->size());
            if (tool->isVisible() && editor.rect().contains(place))
                if (const auto *button = qobject_cast<const QToolButton *>(tool))
                    tools << button->text();
        }
        editor.reject();
    });
    header->editText();
    delete editing;
    EXPECT_EQ(tools, (QStringList{s("غامق"), s("مائل"), s("تسطير"), s("يمين"), s("وسط"),
                                  s("يسار")}));
    EXPECT_TRUE(header->writeHtml(s("<p align=\"center\"><b>شركة النور للتجارة العامة</b></p>")));
    window->findChild<Admin::RichTextBox *>(s("RichEhead"))
        ->writeHtml(s("<p><b>Al-Nour General Trading</b></p>"));

    // The test page prints the header and footer as they stand in the window (the header and
    // footer shown as the company's print options say).
    window->checkBox(s("BillsHeader"))->click();
    dm1f->TGroupOptions.field(s("SaleVatPc")).setValue(4);   // the header's height, 4 x 30
    window->checkBox(s("BillSubVatTot"))->click();
    window->findChild<Admin::RichTextBox *>(s("RichABottom"))
        ->writeHtml(s("<p>هاتف 065551234</p>"));
    QString testPage;
    QTimer::singleShot(0, [&testPage] {
        if (auto *preview = qobject_cast<TFrmPreview *>(QApplication::activeModalWidget())) {
            testPage = preview->preparedReport() ? preview->preparedReport()->text() : QString();
            screenshot(*preview, s("test-page.png"));
            preview->close();
        }
    });
    window->printTestPage();
    EXPECT_TRUE(testPage.contains(s("شركة النور للتجارة العامة"))) << testPage.toStdString();
    EXPECT_TRUE(testPage.contains(s("Al-Nour General Trading"))) << testPage.toStdString();
    EXPECT_TRUE(testPage.contains(s("هاتف 065551234"))) << testPage.toStdString();

    // The two boxes of AcRepZeroAcnts are one.
    auto *first = window->findChild<Platform::DataCheckBox *>(s("ChkAcRepZeroAcnts1"));
    auto *second = window->findChild<Platform::DataCheckBox *>(s("ChkAcRepZeroAcnts2"));
    ASSERT_TRUE(first && second);
    first->click();
    EXPECT_TRUE(second->isChecked());

    // Pages and inner pages, as the user sees them.
    const char *const pages[] = {"header", "options", "accounts", "types", "items", "alerts"};
    for (int page = 0; page < 6; ++page) {
        window->PageControl1->setCurrentIndex(page);
        screenshot(*window, s("options-") + s(pages[page]) + s(".png"));
    }
    window->PageControl1->setCurrentIndex(2);
    window->PageControl2->setCurrentIndex(2);
    EXPECT_EQ(window->PageControl3->currentIndex(), 0);
    screenshot(*window, s("options-cheques.png"));

    // The per-type boxes follow the current document type.
    window->PageControl1->setCurrentIndex(3);
    ASSERT_TRUE(dm1f->Tcounters.locate(s("Counter_No"), 57));
    EXPECT_FALSE(window->VatGroup->isVisible());
    EXPECT_TRUE(window->checkBox(s("counters.showdiscamnt"))->isVisible());
    ASSERT_TRUE(dm1f->Tcounters.locate(s("Counter_No"), 1));
    EXPECT_TRUE(window->VatGroup->isVisible());
    EXPECT_TRUE(window->DefSalePriceBox->isVisible());
    window->showSample();
    EXPECT_EQ(window->SampleMessage->text(), s("صورة المعاينة غير متوفرة"));

    // The SMS password is typed out of sight and kept sealed.
    window->PageControl1->setCurrentIndex(5);
    EXPECT_EQ(window->SmsPasswordEdit->echoMode(), QLineEdit::Password);
    typeInto(window->SmsPasswordEdit, s("gw-secret"));

    // Poultry: weights and cages.
    window->PageControl1->setCurrentIndex(1);
    window->workTypeChosen(7);
    EXPECT_FALSE(window->checkBox(s("SnfLenght"))->isVisible());
    EXPECT_EQ(window->checkBox(s("SnfCntr"))->text(), s("عدد الأقفاص"));
    screenshot(*window, s("options-poultry.png"));

    window->close();
    EXPECT_EQ(dm1f->ADOAccnt.path(), companyFile);
    EXPECT_TRUE(dm1f->ADOAccnt.isOpen());
    Platform::Connection look(s("look"));
    look.openReadOnly(companyFile);
    EXPECT_EQ(look.scalar(s("SELECT WorkType FROM GroupOptions")).toInt(), 7);
    EXPECT_EQ(look.scalar(s("SELECT AcRepZeroAcnts FROM GroupOptions")).toInt(), 1);
    EXPECT_TRUE(look.scalar(s("SELECT Ahead FROM GroupOptions")).toString().contains(s("النور")));
    const QString password = look.scalar(s("SELECT SmsUserPW FROM GroupOptions")).toString();
    EXPECT_TRUE(password.startsWith(s("sealed:")));
    EXPECT_EQ(Core::InstallationSecret::open(password), s("gw-secret"));
}

// A decimals count outside 2..5 is refused when the box is left by Enter: the message is shown,
// the count becomes 2 and the keyboard goes on to the next box with its value selected, so that
// what the person types next replaces that value instead of being added to it.
TEST_F(AdminWindowsTest, ARefusedDecimalsCountLeavesTheNextBoxReadyToBeTyped)
{
    auto *window = new TGroupOptnsf(*dm1f, *dm);
    window->setAttribute(Qt::WA_DeleteOnClose);
    activate(*window);
    window->PageControl1->setCurrentIndex(1);
    auto *copies = window->findChild<QLineEdit *>(s("EditBillCopies"));
    ASSERT_TRUE(copies);
    typeInto(copies, s("0"));
    typeInto(window->FractionsEdit, s("٩"));
    // The message in its real box, closed by Enter as the person does.
    Platform::WidgetMessageService boxes;
    Platform::MessageServiceScope realBoxes(&boxes);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    QTest::keyClick(window->FractionsEdit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(shown, s("يجب ادخال رقم من 2 إلى 5"));
    EXPECT_EQ(dm1f->TGroupOptions.field(s("Fractions")).asInt(), 2);
    EXPECT_EQ(window->FractionsEdit->text(), s("2"));
    ASSERT_EQ(QApplication::focusWidget(), copies);
    QTest::keyClick(QApplication::focusWidget(), '4');
    EXPECT_EQ(copies->text(), s("4"));
    window->close();
}

// The options are read when a company is opened, so whatever page the person changes, the
// window says beside "خروج" that the changes are stored on leaving and take effect at the next
// opening of the company.
TEST_F(AdminWindowsTest, TheOptionsWindowSaysItsChangesTakeEffectAtTheNextOpening)
{
    auto *window = new TGroupOptnsf(*dm1f, *dm);
    window->setAttribute(Qt::WA_DeleteOnClose);
    activate(*window);
    auto *note = window->findChild<QLabel *>(s("ReopenNote"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), s("تحفظ التعديلات عند الخروج وتسري عند فتح المجموعة في المرة القادمة"));
    auto *close = window->findChild<QPushButton *>(s("BClose"));
    ASSERT_TRUE(close);
    for (int page = 0; page < window->PageControl1->count(); ++page) {
        SCOPED_TRACE(page);
        window->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_TRUE(note->isVisible());
        const QRect place(note->mapTo(window, QPoint(0, 0)), note->size());
        EXPECT_TRUE(window->rect().contains(place));
        EXPECT_GE(note->width(), note->fontMetrics().horizontalAdvance(note->text()));
        // On the button's line.
        const int noteMiddle = note->mapTo(window, note->rect().center()).y();
        const int closeMiddle = close->mapTo(window, close->rect().center()).y();
        EXPECT_LE(std::abs(noteMiddle - closeMiddle), close->height() / 2);
    }
    screenshot(*window, s("options-reopen-note.png"));
    window->close();
}

// The default accounts of each currency typed into the grids of the fixed-accounts page are
// stored when the person leaves with "خروج", the one still being typed included: each grid has
// one row per currency, so no change of row ever posts it.
TEST_F(AdminWindowsTest, TheDefaultAccountsTypedForACurrencyAreStoredOnLeaving)
{
    struct Case
    {
        int page;         // inner page of the fixed accounts
        int chequesPage;  // inner page of "حسابات الشيكات والبنوك", -1 for none
        const char *table;
        int account;
        const char *name;
    };
    const Case cases[] = {
        {1, -1, "CashAccnts", 101, "الصندوق الرئيسي"},
        {2, 0, "ChecksInAc", 103, "شيكات واردة"},
        {2, 1, "ChecksBnkIn", 104, "شيكات برسم التحصيل"},
        {2, 2, "ChecksOutAc", 105, "شيكات صادرة"},
        {2, 3, "BanksAc", 102, "البنك العربي"},   // left while still being typed
    };
    for (const Case &entry : cases)
        dm1f->ADOAccnt.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (:n, :d)"),
                               {{s("n"), entry.account}, {s("d"), s(entry.name)}});
    auto gridOf = [](TGroupOptnsf &window, const Case &entry) {
        window.PageControl1->setCurrentIndex(2);
        window.PageControl2->setCurrentIndex(entry.page);
        if (entry.chequesPage >= 0)
            window.PageControl3->setCurrentIndex(entry.chequesPage);
        QWidget *page = entry.chequesPage >= 0 ? window.PageControl3->currentWidget()
                                               : window.PageControl2->currentWidget();
        return qobject_cast<Platform::DataGrid *>(page);
    };
    auto shownName = [](Platform::DataGrid *grid) {
        return grid->model()->index(0, grid->columnOfField(s("AcDesc"))).data().toString();
    };

    auto *window = new TGroupOptnsf(*dm1f, *dm);
    window->setAttribute(Qt::WA_DeleteOnClose);
    activate(*window);
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.table);
        Platform::DataGrid *grid = gridOf(*window, entry);
        ASSERT_TRUE(grid);
        grid->setFocus();
        ASSERT_TRUE(grid->setCurrentField(s("AccNum")));
        const QString number = QString::number(entry.account);
        QTest::keyClicks(grid, number.left(1));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClicks(editor, number.mid(1));
        if (&entry == &cases[std::size(cases) - 1])
            break;
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(shownName(grid), s(entry.name));
    }
    QTest::mouseClick(window->findChild<QPushButton *>(s("BClose")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(m_messages.shownTexts(), QStringList());

    auto *again = new TGroupOptnsf(*dm1f, *dm);
    again->setAttribute(Qt::WA_DeleteOnClose);
    activate(*again);
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.table);
        EXPECT_EQ(inFile(companyFile, (s("SELECT AccNum FROM ") + s(entry.table)
                                       + s(" WHERE CurCode = 1")).toUtf8().constData())
                      .toInt(),
                  entry.account);
        Platform::DataGrid *grid = gridOf(*again, entry);
        ASSERT_TRUE(grid);
        EXPECT_EQ(shownName(grid), s(entry.name));
    }
    again->close();
}

// The logo's button pressed by keys and a file chosen in its file box: a FIFO named like a
// picture and a link to /dev/zero are refused at once, the message saying what the file is,
// and the logo is kept; a real picture becomes the logo.
TEST_F(AdminWindowsTest, TheLogoRefusesAtOnceAFileThatIsNoRegularFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(s("logo.jpg"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString zero = folder.filePath(s("zero.jpg"));
    ASSERT_TRUE(QFile::link(s("/dev/zero"), zero));
    const QString real = folder.filePath(s("real.jpg"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(real, "JPG"));

    Platform::ScriptedMessageService messages;
    Platform::MessageServiceScope scope(&messages);
    QPointer<TGroupOptnsf> window = new TGroupOptnsf(*dm1f, *dm);
    window->setAttribute(Qt::WA_DeleteOnClose);
    activate(*window);
    auto *choose = window->findChild<QPushButton *>(s("BLogo"));
    ASSERT_TRUE(choose);
    // Space on the button and `path` chosen in the box; the time it took.
    const auto chooseByKeys = [&](const QString &path) {
        QPointer<QTimer> choosing = TestSupport::whenModal<QFileDialog>([path](QFileDialog &box) {
            box.selectFile(path);
            static_cast<QDialog &>(box).accept();   // its Open button
        });
        const TestSupport::FifoReleaser releaser(fifo);
        QElapsedTimer clock;
        clock.start();
        choose->setFocus();
        QTest::keyClick(choose, Qt::Key_Space);
        delete choosing;
        return clock.elapsed();
    };

    const struct
    {
        QString path;
        const char *reason;
    } refused[] = {
        {fifo, "قناة (FIFO)"},
        {zero, "جهاز من أجهزة النظام"},
    };
    for (const auto &file : refused) {
        SCOPED_TRACE(file.path.toStdString());
        messages.clear();
        EXPECT_LT(chooseByKeys(file.path), 2000);
        EXPECT_TRUE(window->DBImage1->imageData().isEmpty());
        EXPECT_TRUE(messages.lastText().contains(s(file.reason)))
            << messages.lastText().toStdString();
    }
    messages.clear();
    chooseByKeys(real);
    EXPECT_TRUE(messages.shownTexts().isEmpty())
        << messages.shownTexts().join(s(" | ")).toStdString();
    EXPECT_FALSE(window->DBImage1->imageData().isEmpty());
    window->close();
}

// The options window worked by keys alone: the keyboard starts in the Arabic header, Tab walks
// through the logo box and on, the logo kept; from there Ctrl+PageDown turns the page and what
// is typed reaches the box it is typed into; Esc leaves. The logo is cleared only after a
// question, by Delete on its box or by its button, and the window stores what was answered.
TEST_F(AdminWindowsTest, TheOptionsWindowTakesKeysAndAsksBeforeClearingTheLogo)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray logo;
    QBuffer buffer(&logo);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    dm1f->ADOAccnt.execute(s("UPDATE GroupOptions SET Logo = :logo"), {{s("logo"), logo}});
    Platform::ScriptedMessageService messages;
    Platform::MessageServiceScope scope(&messages);
    QPointer<TGroupOptnsf> window = new TGroupOptnsf(*dm1f, *dm);
    window->setAttribute(Qt::WA_DeleteOnClose);
    activate(*window);
    EXPECT_EQ(TestSupport::nearestName(QApplication::focusWidget()), s("RichAhead"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window->DBImage1))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_FALSE(TestSupport::focusIsIn(window->DBImage1)) << TestSupport::focusName();
    EXPECT_EQ(window->DBImage1->imageData(), logo);
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Backtab, window->DBImage1, 5,
                                               Qt::ShiftModifier))
        << TestSupport::focusName();

    TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(window->PageControl1->currentIndex(), 1);
    auto *copies = window->findChild<QLineEdit *>(s("EditBillCopies"));
    ASSERT_TRUE(copies);
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, copies)) << TestSupport::focusName();
    QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
    TestSupport::typeKeys(s("3"));
    EXPECT_EQ(copies->text(), s("3"));
    TestSupport::pressKey(Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(window->PageControl1->currentIndex(), 0);
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window->DBImage1))
        << TestSupport::focusName();

    messages.queueAnswer(Platform::MessageService::Answer::No);
    TestSupport::pressKey(Qt::Key_Delete);
    EXPECT_EQ(messages.lastText(), s("هل تريد مسح شعار المجموعة ؟"));
    EXPECT_EQ(window->DBImage1->imageData(), logo);
    messages.clear();
    messages.queueAnswer(Platform::MessageService::Answer::Yes);
    auto *clear = window->findChild<QPushButton *>(s("BClearLogo"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, clear)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Space);
    EXPECT_EQ(messages.lastText(), s("هل تريد مسح شعار المجموعة ؟"));
    EXPECT_TRUE(window->DBImage1->imageData().isEmpty());
    EXPECT_EQ(messages.unansweredQuestions(), 0);

    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_TRUE(inFile(companyFile, "SELECT Logo FROM GroupOptions").toByteArray().isEmpty());
    EXPECT_EQ(inFile(companyFile, "SELECT BillCopies FROM GroupOptions").toInt(), 3);
}

TEST_F(AdminWindowsTest, OptionsFromTheCompaniesListReturnToTheOpenCompany)
{
    const QString other = QDir(root).filePath(s("4.mdb"));
    Core::DatabaseFiles::createCompanyFile(other);
    QString seen;
    QTimer::singleShot(0, [&seen] {
        if (auto *window = qobject_cast<TGroupOptnsf *>(QApplication::activeModalWidget())) {
            seen = Dm1F->ADOAccnt.path();
            window->close();
        }
    });
    Admin::showGroupOptionsOfCompany(*dm1f, *dm, other, s("الرابعة"), nullptr);
    EXPECT_EQ(seen, other);
    EXPECT_EQ(dm1f->ADOAccnt.path(), companyFile);
    EXPECT_FALSE(dm1f->ADOAccnt.isReadOnly());
}

// The whole road: the administrator makes a company with the ready chart and a user with rights
// on a few types; that user, logged in on the company, finds exactly those entries and actions.
TEST_F(AdminWindowsTest, AUserFindsExactlyTheRightsHeWasGiven)
{
    {
        TGroupsf companies(*dm1f, *dm);
        activate(companies);
        companies.BNewClick();
        companies.ComboBox1->setCurrentIndex(1);
        typeInto(companies.DBEdit1, s("20"));
        pressTab();
        typeInto(companies.DBEdit2, s("شركة الأمل"));
        companies.BsaveClick();
        companies.close();
    }
    {
        TUsersF usersWindow(*dm1f);
        activate(usersWindow);
        ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("2")));
        ASSERT_TRUE(dm1f->TGroups.locate(s("GCode"), s("20")));
        usersWindow.DBGrid3->setFocus();
        usersWindow.IncludeBtn->click();
        usersWindow.close();
    }
    {
        TFinDetF rightsWindow(*dm1f, *dm);
        activate(rightsWindow);
        ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("2")));
        rightsWindow.Button2Click();
        Admin::UserRights &rights = rightsWindow.rights();
        auto grant = [](Platform::Dataset &rows, int type, const char *flag) {
            ASSERT_TRUE(rows.locate(s("BCode"), type));
            rows.edit();
            rows.field(s(flag)).setValue(true);
            rows.post();
        };
        grant(rights.documentRights, 57, "All");       // receipts: everything
        grant(rights.documentRights, 240, "Preview");  // accounts: lists only
        grant(rights.reportRights, 140, "Preview");    // account statements
        rightsWindow.close();
    }

    session.logOut();
    ASSERT_EQ(session.logIn(s("2"), s("22")), Core::UserSession::Result::Accepted);
    ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("20"), s("شركة الأمل"),
                                                  root));
    EXPECT_GT(dm1f->ADOAccnt.scalar(s("SELECT COUNT(*) FROM Facmast")).toInt(), 0);
    TMenuForm menu;
    MenuForm = &menu;
    menu.CurGroupName = s("شركة الأمل");
    menu.show();
    QApplication::processEvents();
    const struct { const char *entry; bool enabled; } entries[] = {
        {"N19", true},  {"N100", true},  {"N20", false},  {"N102", false}, {"N8", false},
        {"N57", false}, {"N25", false},  {"N271", true},  {"SpeedButton1", true},
        {"N106", true}, {"SpeedButton3", true}, {"N107", false}, {"N108", false},
        {"N167", false},
    };
    for (const auto &c : entries) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(menu.rights().isEnabled(s(c.entry)), c.enabled);
    }
    screenshot(menu, s("menu-of-user-2.png"));
    menu.close();
    MenuForm = nullptr;

    // Inside the document windows: receipts may be added and edited, sales bills not.
    dm->DocType = 57;
    const Core::DocRights receipts = Core::ApplyDocRights();
    EXPECT_TRUE(receipts.canAdd);
    EXPECT_TRUE(receipts.canEdit);
    dm->DocType = 1;
    const Core::DocRights sales = Core::ApplyDocRights();
    EXPECT_FALSE(sales.canAdd);
    EXPECT_FALSE(sales.canEdit);

    // The engine routines read the same rows, whatever a window's buttons show.
    using Core::DocAction;
    EXPECT_NO_THROW(Core::RequireDocAction(57, DocAction::Add));
    EXPECT_NO_THROW(Core::RequireDocAction(57, DocAction::Edit));
    EXPECT_THROW(Core::RequireDocAction(57, DocAction::Erase), Platform::RuleError);
    EXPECT_THROW(Core::RequireDocAction(1, DocAction::Add), Platform::RuleError);
    EXPECT_THROW(Core::RequireDocAction(1, DocAction::Edit), Platform::RuleError);
    EXPECT_THROW(Core::RequireDocAction(240, DocAction::Edit), Platform::RuleError);
}

// The launcher's administration items open these windows, for administrators only.
TEST_F(AdminWindowsTest, TheLaunchersAdministrationItemsAreTheAdministrators)
{
    Core::LauncherPrograms programs;
    Admin::addAdministrationPrograms(programs);
    TFirstForm launcher(session, programs);
    auto items = [&launcher] {
        return QList<bool>{launcher.N19->isEnabled(), launcher.N38->isEnabled(),
                           launcher.N27->isEnabled(), launcher.N4->isEnabled()};
    };
    ASSERT_EQ(session.logIn(s("1"), s("1234")), Core::UserSession::Result::Accepted);
    EXPECT_EQ(items(), QList<bool>({true, true, true, true}));
    session.logOut();
    ASSERT_EQ(session.logIn(s("2"), s("22")), Core::UserSession::Result::Accepted);
    EXPECT_EQ(items(), QList<bool>({false, false, false, false}));
    launcher.hide();
}

// The rights window by keys alone: the user is chosen in his grid, his rights rows are made with
// "صلاحيات المحاسبة", a right is ticked with the space bar in the documents grid (the arrows
// walk its cells) and kept when the row is left, Tab goes on to the reports grid, where the
// space bar gives a report's preview, and Esc there closes the window: the two grids only tick.
TEST_F(AdminWindowsTest, TheRightsWindowGivesRightsByKeysAlone)
{
    TFinDetF window(*dm1f, *dm);
    activate(window);
    window.DBGrid2->setFocus();
    ASSERT_TRUE(dm1f->TUsers.locate(s("Code"), s("1")));
    TestSupport::pressKey(Qt::Key_Down);
    ASSERT_EQ(dm1f->TUsers.field(s("Code")).asString(), s("2"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.Button2))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    ASSERT_GT(users("SELECT COUNT(*) FROM UserFinDetail WHERE UCode = '2'").toInt(), 0);

    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.wwDBGrid1))
        << TestSupport::focusName();
    const int firstType = window.rights().documentRights.field(s("BCode")).asInt();
    for (int press = 0; press < 8 && window.wwDBGrid1->currentFieldName() != s("All"); ++press)
        TestSupport::pressKey(Qt::Key_Left);
    ASSERT_EQ(window.wwDBGrid1->currentFieldName(), s("All"));
    TestSupport::pressKey(Qt::Key_Space);
    TestSupport::pressKey(Qt::Key_Down);
    EXPECT_EQ(users(QStringLiteral("SELECT [All] FROM UserFinDetail WHERE UCode = '2' AND BCode = %1")
                        .arg(firstType).toUtf8().constData())
                  .toInt(),
              1);

    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.wwDBGrid2))
        << TestSupport::focusName();
    const int firstReport = window.rights().reportRights.field(s("BCode")).asInt();
    TestSupport::pressKey(Qt::Key_Space);
    EXPECT_EQ(users(QStringLiteral("SELECT Preview FROM UserFinDetail WHERE UCode = '2' AND BCode = %1")
                        .arg(firstReport).toUtf8().constData())
                  .toInt(),
              1);
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}
