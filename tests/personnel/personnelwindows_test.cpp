#include "personnelfixture.h"

#include "personnel/employeerules.h"
#include "personnel/personnelwindows.h"
#include "personnel/twbankf.h"
#include "personnel/twjobf.h"
#include "personnel/twmain.h"
#include "personnel/tworkrsrchf.h"
#include "personnel/twprojf.h"
#include "personnel/twworkers.h"

#include "admin/menuwindows.h"
#include "core/recordpictures.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/singleinstance.h"
#include "tests/support/everyday.h"
#include "tests/support/printedasshown.h"
#include "tests/support/windowfit.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using TestSupport::screenshot;
using TestSupport::whenModal;

namespace {

// Moves the focus from `control` to `next`, as the user leaving a field does.
void leave(QWidget *control, QWidget *next)
{
    control->setFocus(Qt::TabFocusReason);
    next->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// A window that stands in for one of the personnel windows not built yet.
class StandIn : public QDialog
{
public:
    using QDialog::QDialog;
};

} // namespace

class PersonnelWindows : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        addLeaveType(1, "سنوية");
        addLeaveType(2, "مرضية");
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TWWORKERS *>(window) || qobject_cast<TWmain *>(window)
                || qobject_cast<CodeFileWindow *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Admin::MenuWindows::remove(s("TWNewReportF"));
        Platform::setKeyboard(nullptr);
        PersonnelTest::TearDown();
    }

    TWmain &showMain()
    {
        auto *main = new TWmain;
        Wmain = main;
        main->CurGroupName = s("الشركة الأولى");
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        return *main;
    }

    TWWORKERS &showEmployees()
    {
        TWWORKERS *window = Platform::SingleInstance<TWWORKERS>::open();
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window;
    }

    Platform::RecordingKeyboard keyboard;
};

TEST_F(PersonnelWindows, MainMenuRights)
{
    // The report window stands in, so that its rows are not greyed for want of a window.
    Admin::MenuWindow report;
    report.instance = [](QWidget *owner, bool) -> QWidget * { return new StandIn(owner); };
    Admin::MenuWindows::add(s("TWNewReportF"), report);

    struct Case
    {
        const char *trace;
        std::function<void()> logIn;
        QStringList enabled;
        QStringList disabled;
    };
    const Case cases[] = {
        {"administrator", [] {},
         {s("FileMenu"), s("WorkerFile"), s("SalaryBanks"), s("ConstantsMenu"), s("JobsFile")},
         {}},
        {"EmplFile off", [this] { logInAsClerk(QStringList{s("RatbRep6"), s("SupportFiles")}); },
         {s("SalaryBanks"), s("JobsFile")}, {s("FileMenu"), s("WorkerFile")}},
        {"no Employees row", [this] { logInAsClerk(std::nullopt); },
         {s("AdvancesMenu")}, {s("FileMenu"), s("WorkerFile"), s("SalaryBanks"), s("JobsFile")}},
        {"RatbRep6 off", [this] { logInAsClerk(QStringList{s("EmplFile")}); },
         {s("FileMenu"), s("WorkerFile")}, {s("SalaryBanks"), s("JobsFile")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trace);
        users().execute(s("DELETE FROM Users WHERE Code = '7'"));
        users().execute(s("DELETE FROM Employees"));
        dm1f->CurUserCode = s("1");
        c.logIn();
        TWmain &main = showMain();
        // Opening the employee menu never enables an item its own right disables.
        QMenu *fileMenu = main.action(s("FileMenu"))->menu();
        QMetaObject::invokeMethod(fileMenu, "aboutToShow");
        for (const QString &name : c.enabled)
            EXPECT_TRUE(main.action(name)->isEnabled()) << qPrintable(name);
        for (const QString &name : c.disabled)
            EXPECT_FALSE(main.action(name)->isEnabled()) << qPrintable(name);
        // A disabled entry opens nothing even when run by name.
        if (!c.disabled.isEmpty()) {
            main.runEntry(c.disabled.last());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
        // A row whose window is not part of the program is greyed.
        EXPECT_FALSE(main.action(s("WorkerCard"))->isEnabled());
        delete &main;
    }
}

// Each submenu, opened by the keys from its menu, opens to the left of it and reads from the
// right, as in the rest of the program.
// The personnel program's weekday and clock show whole on every day and with every digit.
TEST_F(PersonnelWindows, TheStatusBarShowsEveryDayWhole)
{
    TWmain &main = showMain();
    EXPECT_EQ(TestSupport::statusBarCutOnSomeDay(main), QStringList());
}

TEST_F(PersonnelWindows, SubmenusOpenToTheLeftOfTheirMenu)
{
    TWmain &main = showMain();
    int checked = 0;
    for (QMenu *submenu : main.findChildren<QMenu *>()) {
        auto *menu = qobject_cast<QMenu *>(submenu->parentWidget());
        if (!menu || !menu->actions().contains(submenu->menuAction()))
            continue;
        SCOPED_TRACE(submenu->title().toStdString());
        ++checked;
        EXPECT_EQ(submenu->layoutDirection(), Qt::RightToLeft);
        menu->popup(QPoint(500, 60));   // room on either side
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        submenu->menuAction()->setEnabled(true);
        menu->setActiveAction(submenu->menuAction());
        QTest::keyClick(menu, Qt::Key_Left);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
        EXPECT_LE(submenu->geometry().right(), menu->geometry().left() + 8)
            << submenu->geometry().right() << " against " << menu->geometry().left();
        submenu->close();
        menu->close();
    }
    EXPECT_GE(checked, 4);
    delete &main;
}

TEST_F(PersonnelWindows, PersonnelListsGoToTheCodeTableWindow)
{
    struct Opened
    {
        int tag = -1;
        QString caption;
        QVariant table;
        QObject *dataset = nullptr;
        int docType = 0;
    } opened;
    Admin::MenuWindow codeTables;
    codeTables.instance = [&opened](QWidget *owner, bool) -> QWidget * {
        auto *window = new StandIn(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, window, [window, &opened] {
            opened.tag = window->property("Tag").toInt();
            opened.caption = window->windowTitle();
            opened.table = window->property("CodeTable");
            opened.dataset = window->property("CodeDataset").value<QObject *>();
            opened.docType = DataModule1->DocType;
            window->close();
        });
        return window;
    };
    Admin::MenuWindows::add(s("TINVBRNCH"), codeTables);
    TWmain &main = showMain();
    ASSERT_TRUE(main.action(s("CertifList"))->isEnabled());
    main.runEntry(s("CertifList"));
    Admin::MenuWindows::remove(s("TINVBRNCH"));
    EXPECT_EQ(opened.tag, 15);
    EXPECT_EQ(opened.caption, s("المؤهل العلمي"));
    EXPECT_EQ(opened.table.toString(), s("WCertif"));
    EXPECT_EQ(opened.dataset, &workers->WCertif);
    EXPECT_EQ(opened.docType, 228);
    // Without the window the row is greyed.
    delete &main;
    EXPECT_FALSE(showMain().action(s("CertifList"))->isEnabled());
}

TEST_F(PersonnelWindows, EscapeAskedNoStaysOpen)
{
    TWmain &main = showMain();
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_EQ(m_messages.lastText(), s("هل تريد الخروج ؟"));
    EXPECT_TRUE(main.isVisible());
    screenshot(main, "personnel-main.png");
}

TEST_F(PersonnelWindows, ClosingTheMainWindowClosesTheEmployeeFileItsWay)
{
    TWmain &main = showMain();
    main.runEntry(s("WorkerFile"));
    TWWORKERS *file = Platform::SingleInstance<TWWORKERS>::instance();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->isVisible());
    file->BnewClick();
    workers->TWORKER.field(s("W_NUM")).setValue(70);
    workers->TWORKER.field(s("W_NAME")).setValue(s("ناقص"));
    workers->TWORKER.field(s("w_salary")).setValue(0);

    // Yes to saving: the save is refused (no salary), so both windows stay.
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(file->isVisible());
    EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل الراتب الشهري للموظف"));

    // No: the employee is dropped and every personnel table is closed.
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 0);
    for (Platform::Dataset *dataset : workers->datasets())
        EXPECT_FALSE(dataset->isActive()) << qPrintable(dataset->objectName());
}

TEST_F(PersonnelWindows, NewEmployeeIsWrittenOnlyBySave)
{
    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'سعيد الأحمد')"));
    TWWORKERS &window = showEmployees();
    window.BnewClick();
    QLineEdit *salary = window.findChild<QLineEdit *>(s("DBEditSalary"));
    QLineEdit *daily = window.findChild<QLineEdit *>(s("DBEditDaily"));
    ASSERT_NE(salary, nullptr);
    ASSERT_NE(daily, nullptr);

    // A taken number is refused at the field; a new one takes its account's name.
    addEmployee(100, "موجود");
    window.DbEdit1->setFocus();
    QTest::keyClicks(window.DbEdit1, QStringLiteral("100"));
    leave(window.DbEdit1, window.DBEdit2);
    EXPECT_EQ(m_messages.lastText(), s("تكرار .. الرقم مسجل"));
    window.DbEdit1->selectAll();
    QTest::keyClicks(window.DbEdit1, QStringLiteral("101"));
    leave(window.DbEdit1, window.DBEdit2);
    EXPECT_EQ(workers->TWORKER.field(s("W_NAME")).asString(), s("سعيد الأحمد"));

    // Leaving the name posts nothing; the salary proposes the daily wage.
    leave(window.DBEdit2, salary);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 1);
    QTest::keyClicks(salary, QStringLiteral("3000"));
    leave(salary, daily);
    EXPECT_DOUBLE_EQ(workers->TWORKER.field(s("W_RATBDY")).asFloat(), 100.0);
    daily->selectAll();
    QTest::keyClicks(daily, QStringLiteral("3500"));
    leave(daily, salary);
    EXPECT_EQ(m_messages.lastText(), s("لا يجوز أن يكون الراتب اليومي أكبر من الراتب الشهري"));
    workers->TWORKER.field(s("W_RATBDY")).setValue(100);
    workers->TWORKER.field(s("W_BGWRK")).setValue(QDate(2024, 4, 1));

    // A picture chosen now is stored once the employee is saved.
    const QString picture = QDir(m_folder.path()).filePath(s("face.jpg"));
    QImage(8, 8, QImage::Format_RGB32).save(picture, "JPG");
    window.loadPicture(picture);
    EXPECT_TRUE(QDir(m_folder.path()).exists(s("DafatirDB")));

    // A save without a working time is refused at the start of the day.
    const QVariant workTime = workers->TWORKER.field(s("W_HRDAY")).value();
    workers->TWORKER.field(s("W_HRDAY")).clear();
    window.BsaveClick();
    EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل عدد ساعات العمل في اليوم "));
    EXPECT_TRUE(window.controlOf(s("w_bg_hr"))->hasFocus());
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 1);
    workers->TWORKER.field(s("W_HRDAY")).setValue(workTime);
    window.BsaveClick();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 2);
    EXPECT_EQ(periods(101), QStringList{s("2024-04-01..")});
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday WHERE wt_wnum = 101")), 2);
    const qint64 serial = workers->TWORKER.field(s("W_SerNo")).asLongLong();
    const Core::RecordPictures files(dm1f->CurGroupCode);
    EXPECT_TRUE(files.find(Core::RecordPictures::Kind::Employee, serial).has_value());
    EXPECT_FALSE(window.image1->pixmap().isNull());
    screenshot(window, "employee-file.png");

    // Deleting him takes his picture files once the delete is committed.
    m_messages.queueAnswer(Platform::MessageService::Answer::Ok);
    window.BDelClick();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER WHERE W_NUM = 101")), 0);
    EXPECT_FALSE(files.find(Core::RecordPictures::Kind::Employee, serial).has_value());
}

// The employee file's lists show their entries whole: the status, the kind of salary and the
// salary's currency read in full in their boxes.
TEST_F(PersonnelWindows, TheEmployeeFilesListsShowTheirEntriesWhole)
{
    TWWORKERS &window = showEmployees();
    window.BnewClick();
    for (const char *name : {"DBComboStatus", "DBComboType", "DBLookupCurrency"}) {
        SCOPED_TRACE(name);
        auto *list = window.findChild<QComboBox *>(s(name));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), 0);
        QStyleOptionComboBox look;
        look.initFrom(list);
        look.editable = list->isEditable();
        const int room = list->style()
                             ->subControlRect(QStyle::CC_ComboBox, &look,
                                              QStyle::SC_ComboBoxEditField, list)
                             .width();
        for (int i = 0; i < list->count(); ++i) {
            SCOPED_TRACE(list->itemText(i).toStdString());
            EXPECT_GE(room, list->fontMetrics().horizontalAdvance(list->itemText(i)));
        }
    }
    TestSupport::screenshot(window, "twworkers-lists.png");
}

TEST_F(PersonnelWindows, CancelDropsANewEmployee)
{
    TWWORKERS &window = showEmployees();
    window.BnewClick();
    workers->TWORKER.field(s("W_NUM")).setValue(80);
    workers->TWORKER.field(s("W_NAME")).setValue(s("عابر"));
    window.findButton(s("Bcancel"))->click();
    EXPECT_NE(workers->TWORKER.state(), Platform::DatasetState::Insert);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM worker_holday")), 0);
}

TEST_F(PersonnelWindows, EmployeeCardPrintsTheCurrentEmployee)
{
    addEmployee(90, "هالة");
    db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (4, 'محاسبة')"));
    db().execute(s("UPDATE WORKER SET W_JOB = 4, W_IDNO = 123456, W_SOC = 'متزوج/ة', "
                   "w_jawal = '0599000000' WHERE W_NUM = 90"));
    TWWORKERS &window = showEmployees();
    ASSERT_EQ(workers->TWORKER.field(s("W_NUM")).asInt(), 90);
    Platform::Report card = window.cardReport();
    TFrmPreview::set_report_optn(card, dm1f->TGroupOptions);
    const Platform::PreparedReport pages = card.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    for (const char *shown : {"بطاقة الموظف", "هالة", "123456", "3,000.00", "محاسبة", "متزوج/ة",
                              "0599000000"})
        EXPECT_TRUE(pages.find(s(shown)).has_value()) << shown;
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        Platform::ReportExporter::toImages(pages, QDir(folder).filePath(s("employee-card.png")),
                                           "PNG", 100);
}

// The card of an employee of a 50-letter name, job and work place whose salary passes a
// million prints every caption, text and figure whole on one page, the salary on one line.
TEST_F(PersonnelWindows, EmployeeCardPrintsALongNameAndALargeSalaryWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    addEmployee(91, "");
    db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (5, :n)"), {{s("n"), name}});
    db().execute(s("UPDATE WORKER SET W_NAME = :n, W_JOB = 5, W_IDNO = 123456789, "
                   "w_salary = 1234567.89, W_SOC = 'متزوج/ة', w_jawal = '0599000000' "
                   "WHERE W_NUM = 91"),
                 {{s("n"), name}});
    TWWORKERS &window = showEmployees();
    ASSERT_EQ(workers->TWORKER.field(s("W_NUM")).asInt(), 91);
    Platform::Report card = window.cardReport();
    TFrmPreview::set_report_optn(card, dm1f->TGroupOptions);
    TestSupport::expectPrintedWhole(card, name, {"1,234,567.89", "123456789"},
                                    s("whole-WorkerCard.pdf"), 2);
}

TEST_F(PersonnelWindows, SearchTagsAndAnEmptyList)
{
    addEmployee(1, "عامل نشط");
    addEmployee(2, "عامل موقوف", 2);
    const struct { int tag; int rows; } cases[] = {{0, 2}, {2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        int rows = -1;
        whenModal<TWorkrSrchF>([&rows](TWorkrSrchF &search) {
            rows = search.QWorkrSrch.recordCount();
            search.QWorkrSrch.last();
            search.BitBtn1->click();
        });
        EXPECT_TRUE(TWorkrSrchF::pick(c.tag));
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(DM_WORKERS->WorkerPicked);
        EXPECT_GT(DM_WORKERS->PickedWorkerNo, 0);
    }
    // A name that matches nobody: OK leaves the window open, "عودة" closes it picking nobody.
    bool stayed = false;
    whenModal<TWorkrSrchF>([&stayed](TWorkrSrchF &search) {
        QTest::keyClicks(search.Edit1, QStringLiteral("zzz"));
        search.BitBtn1->click();
        stayed = search.isVisible();
        search.BitBtn2->click();
    });
    EXPECT_FALSE(TWorkrSrchF::pick(0));
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(DM_WORKERS->WorkerPicked);
}

TEST_F(PersonnelWindows, CodeFileWindows)
{
    addEmployee(1, "عامل");
    db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'سائق'), (2, 'حارس')"));
    db().execute(s("UPDATE WORKER SET W_JOB = 1"));
    TWJobF *jobs = Platform::SingleInstance<TWJobF>::open();
    jobs->show();
    QApplication::setActiveWindow(jobs);
    ASSERT_TRUE(QTest::qWaitForWindowActive(jobs));

    // A taken number is refused as it is left; a new one is saved with the user stamped.
    jobs->BNewClick();
    QTest::keyClicks(jobs->DbEdit1, QStringLiteral("2"));
    leave(jobs->DbEdit1, jobs->DBEdit2);
    EXPECT_EQ(m_messages.lastText(), s("تكرار .. الرقم مسجل"));
    jobs->DbEdit1->selectAll();
    QTest::keyClicks(jobs->DbEdit1, QStringLiteral("3"));
    leave(jobs->DbEdit1, jobs->DBEdit2);
    workers->TWJOB.field(s("desc11")).setValue(s("مهندس"));
    jobs->BSaveClick();
    EXPECT_EQ(count(s("SELECT USER_NO FROM WJOB WHERE code = 3")), 1);
    screenshot(*jobs, "jobs-file.png");

    // The navigation buttons move through the jobs.
    jobs->findButton(s("bfirst"))->click();
    EXPECT_EQ(workers->TWJOB.field(s("code")).asInt(), 1);
    jobs->findButton(s("BNext"))->click();
    EXPECT_EQ(workers->TWJOB.field(s("code")).asInt(), 2);

    // The job an employee holds stays; another goes after Yes.
    ASSERT_TRUE(workers->TWJOB.locate(s("code"), 1));
    jobs->BDelClick();
    EXPECT_EQ(m_messages.lastText(), s("لا يمكن حذف هذالوظيفة لأن هناك موظفين مسجلين  فيه"));
    ASSERT_TRUE(workers->TWJOB.locate(s("code"), 2));
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    jobs->BDelClick();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WJOB")), 2);

    // The jobs report lists every job.
    Platform::Report list = jobs->listReport();
    TFrmPreview::set_report_optn(list, dm1f->TGroupOptions);
    const Platform::PreparedReport report = list.prepare();
    for (const char *shown : {"المسميات الوظيفية", "سائق", "مهندس"})
        EXPECT_TRUE(report.find(s(shown)).has_value()) << shown;
}

TEST_F(PersonnelWindows, EscClosesTheCodeFileWindowsWhereverTheFocusIs)
{
    db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (1, 'المستودع')"));
    db().execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'سائق')"));
    db().execute(s("INSERT INTO WBANK (code, DESC11, Branch) VALUES (1, 'بنك', 'الفرع')"));
    const struct
    {
        const char *window;
        std::function<CodeFileWindow *()> open;
    } windows[] = {
        {"projects", [] { return Platform::SingleInstance<TWProjF>::open(); }},
        {"jobs", [] { return Platform::SingleInstance<TWJobF>::open(); }},
        {"banks", [] { return Platform::SingleInstance<TWBankF>::open(); }},
    };
    // The number of a new row (F6), where Esc asks about the row first (answered No), the name
    // of a row opened for a change (F7) and the list while browsing.
    const struct
    {
        const char *focus;
        Qt::Key key;
        bool asks;
        std::function<QWidget *(CodeFileWindow &)> control;
    } places[] = {
        {"the number of a new row", Qt::Key_F6, true,
         [](CodeFileWindow &w) -> QWidget * { return w.DbEdit1; }},
        {"the name of a row opened for a change", Qt::Key_F7, false,
         [](CodeFileWindow &w) -> QWidget * { return w.DBEdit2; }},
        {"the list", Qt::Key_unknown, false,
         [](CodeFileWindow &w) -> QWidget * {
             w.DBGrid1->setFocus(Qt::MouseFocusReason);
             return w.DBGrid1;
         }},
    };
    for (const auto &window : windows) {
        for (const auto &place : places) {
            SCOPED_TRACE(std::string(window.window) + " with the focus in " + place.focus);
            m_messages.clear();
            QPointer<CodeFileWindow> shown = window.open();
            shown->show();
            QApplication::setActiveWindow(shown);
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
            if (place.key != Qt::Key_unknown)
                QTest::keyClick(QApplication::focusWidget(), place.key);
            if (place.asks)
                m_messages.queueAnswer(Platform::MessageService::Answer::No);
            QWidget *control = place.control(*shown);
            ASSERT_EQ(QApplication::focusWidget(), control);
            QTest::keyClick(control, Qt::Key_Escape);
            EXPECT_TRUE(shown.isNull() || !shown->isVisible());
            EXPECT_EQ(m_messages.shownTexts(),
                      place.asks ? QStringList{s("هل تريد حفظ التغيرات ؟")} : QStringList());
            delete shown.data();
        }
    }
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WPROJ")), 1);
}

// A new row's number left empty lets the keyboard go on, whichever key leaves it: Save then
// refuses the row and sends the keyboard back to the number, past the name's own exit.
TEST_F(PersonnelWindows, AnEmptyNumberIsRefusedBySaveNotByTheKeys)
{
    const struct
    {
        const char *window;
        std::function<CodeFileWindow *()> open;
    } windows[] = {
        {"projects", [] { return Platform::SingleInstance<TWProjF>::open(); }},
        {"jobs", [] { return Platform::SingleInstance<TWJobF>::open(); }},
        {"banks", [] { return Platform::SingleInstance<TWBankF>::open(); }},
    };
    for (const auto &window : windows) {
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(window.window) + " "
                         + QKeySequence(key).toString().toStdString());
            m_messages.clear();
            QPointer<CodeFileWindow> shown = window.open();
            shown->show();
            QApplication::setActiveWindow(shown);
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            ASSERT_EQ(QApplication::focusWidget(), shown->DbEdit1);
            QTest::keyClick(shown->DbEdit1, key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_NE(QApplication::focusWidget(), shown->DbEdit1);
            EXPECT_TRUE(m_messages.shownTexts().isEmpty());
            // Shift+Tab reaches Exit, which leaves the row unsaved.
            if (key != Qt::Key_Backtab) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
                EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل الرقم"));
                EXPECT_EQ(QApplication::focusWidget(), shown->DbEdit1);
            }
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
            shown->close();
            delete shown.data();
        }
    }
}

TEST_F(PersonnelWindows, ProjectManagerFromTheSearch)
{
    addEmployee(5, "مدير المشروع");
    TWProjF *projects = Platform::SingleInstance<TWProjF>::open();
    projects->show();
    QApplication::setActiveWindow(projects);
    ASSERT_TRUE(QTest::qWaitForWindowActive(projects));
    projects->BNewClick();
    workers->TWPROJ.field(s("code")).setValue(1);
    workers->TWPROJ.field(s("desc11")).setValue(s("المستودع"));
    whenModal<TWorkrSrchF>([](TWorkrSrchF &search) { search.BitBtn1->click(); });
    projects->pickManager();
    EXPECT_EQ(workers->TWPROJ.field(s("ProjManager")).asInt(), 5);
    EXPECT_EQ(workers->TWPROJ.field(s("contact_per")).asString(), s("مدير المشروع"));
    projects->BSaveClick();
    EXPECT_EQ(count(s("SELECT ProjManager FROM WPROJ WHERE code = 1")), 5);
}

// A birth date typed in the employee file, day first, with or without separators and in either
// kind of digits, is the date the save stores, and the age follows it.
TEST_F(PersonnelWindows, TypedBirthDateIsSaved)
{
    const struct
    {
        const char *typed;
        QDate stored;
    } cases[] = {
        {"13121990", QDate(1990, 12, 13)},
        {"13/12/1991", QDate(1991, 12, 13)},
        {"١٣١٢١٩٩٢", QDate(1992, 12, 13)},
    };
    addEmployee(90, "هالة");
    TWWORKERS &window = showEmployees();
    for (const auto &item : cases) {
        SCOPED_TRACE(item.typed);
        window.BeditClick();
        window.PageControl1->setCurrentWidget(window.TabPersonal);
        QWidget *born = window.controlOf(s("W_BRDT"));
        ASSERT_NE(born, nullptr);
        QTest::mouseClick(born, Qt::LeftButton, {}, QPoint(born->width() / 2, born->height() / 2));
        TestSupport::typeText(QApplication::focusWidget(), s(item.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), born);
        EXPECT_EQ(workers->TWORKER.field(s("W_BRDT")).asDate(), item.stored);
        window.BsaveClick();
        EXPECT_EQ(db().scalar(s("SELECT W_BRDT FROM WORKER WHERE W_NUM = 90")).toDate(),
                  item.stored);
        EXPECT_EQ(count(s("SELECT w_age FROM WORKER WHERE W_NUM = 90")),
                  Personnel::EmployeeRules::ageOn(item.stored, Platform::Clock::today()));
    }
}

// A bank account number is kept in Latin digits whatever digits were typed or pasted, so that
// the same number typed on the Arabic keyboard and in Latin is one number.
TEST_F(PersonnelWindows, BankAccountIsStoredInLatinDigits)
{
    const struct
    {
        const char *name;
        const char *entered;
        bool pasted;
        const char *stored;
    } cases[] = {
        {"Arabic-Indic", "٠١٢٣٤٥٦٧٨٩", false, "0123456789"},
        {"Persian", "۰۴۵۶", false, "0456"},
        {"mixed with Latin letters", "SA١٢-34", false, "SA12-34"},
        {"pasted", "٩٨٧٦٥", true, "98765"},
    };
    addEmployee(90, "هالة");
    TWWORKERS &window = showEmployees();
    auto *account = window.findChild<QLineEdit *>(s("DBEditBankAccount"));
    ASSERT_NE(account, nullptr);
    for (const auto &item : cases) {
        SCOPED_TRACE(item.name);
        window.BeditClick();
        QTest::mouseClick(account, Qt::LeftButton, {}, QPoint(account->width() / 2, 5));
        ASSERT_EQ(QApplication::focusWidget(), account);
        account->selectAll();
        if (item.pasted) {
            QApplication::clipboard()->setText(s(item.entered));
            QTest::keyClick(account, Qt::Key_V, Qt::ControlModifier);
        } else {
            TestSupport::typeText(account, s(item.entered));
            // The box shows what it keeps while it is typed.
            EXPECT_EQ(account->text(), s(item.stored));
        }
        QTest::keyClick(account, Qt::Key_Return);
        window.BsaveClick();
        EXPECT_EQ(db().scalar(s("SELECT W_BANKACCNT FROM WORKER WHERE W_NUM = 90")).toString(),
                  s(item.stored));
        EXPECT_EQ(account->text(), s(item.stored));
    }
}

// The leave page shows eight rows of the leave balances and of the leave records beside them,
// with the earlier attendance whole, at the window's least size and within the screen.
TEST_F(PersonnelWindows, TheLeavePageShowsEightRowsOfEachList)
{
    addEmployee(90, "هالة");
    TWWORKERS &window = showEmployees();
    auto *leave = window.findChild<QWidget *>(s("TabLeave"));
    ASSERT_NE(leave, nullptr);
    window.PageControl1->setCurrentWidget(leave);
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QApplication::processEvents();
    TestSupport::expectWindowFits(window, window.GridLeaves);
    EXPECT_GE(TestSupport::visibleRows(*window.GridBalances), TestSupport::LeastGridRows);
    for (const char *field : {"W_LDAWM", "W_LDATE"}) {
        SCOPED_TRACE(field);
        QWidget *control = window.controlOf(s(field));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        EXPECT_TRUE(leave->rect().contains(QRect(control->mapTo(leave, QPoint(0, 0)),
                                                 control->size())));
    }
    EXPECT_EQ(TestSupport::labelsCutShort(*leave).join(s(", ")).toStdString(), "");
    TestSupport::screenshot(window, "twworkers_leave.png");
}

// A new employee typed by keys: Enter in the open work-place list (whichever part of the open
// list the key reaches) chooses the entry under the cursor and closes the list, and the next
// Enter goes on to the bank; the employee is saved by F8 with the work place chosen, and another
// one without a work place is saved too (the file requires none).
TEST_F(PersonnelWindows, TheWorkPlaceIsChosenByEnterAndAnEmployeeWithoutOneIsSaved)
{
    db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (1, 'الإدارة'), (2, 'المستودع'), "
                   "(3, 'فرع الشمال')"));
    TWWORKERS &window = showEmployees();
    auto *place = window.findChild<QComboBox *>(s("DBLookupPlace"));
    ASSERT_NE(place, nullptr);
    const struct
    {
        const char *number;
        int choices;   // Down pressed in the open list; 0: the list left unopened
        QVariant stored;
    } employees[] = {{"220510", 3, 3}, {"220511", 0, QVariant()}};
    for (const auto &employee : employees) {
        SCOPED_TRACE(employee.number);
        m_messages.clear();
        TestSupport::pressKey(Qt::Key_F6);
        ASSERT_EQ(QApplication::focusWidget(), window.DbEdit1) << TestSupport::focusName();
        TestSupport::typeKeys(s(employee.number) + s("\rموظف جديد\r01012026\r"));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, place, 6))
            << TestSupport::focusName();
        if (employee.choices > 0) {
            TestSupport::pressKey(Qt::Key_Down, Qt::AltModifier);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            for (int down = 0; down < employee.choices; ++down)
                TestSupport::pressKey(Qt::Key_Down);
            TestSupport::pressKey(Qt::Key_Return);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(place->currentText(), s("فرع الشمال"));
            EXPECT_EQ(QApplication::focusWidget(), place) << TestSupport::focusName();
            TestSupport::pressKey(Qt::Key_Return);
            EXPECT_EQ(TestSupport::nearestName(QApplication::focusWidget()), s("DBLookupBank"));
        }
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return,
                                                   window.controlOf(s("w_salary")), 6))
            << TestSupport::focusName();
        TestSupport::typeKeys(s("3000\r"));
        TestSupport::pressKey(Qt::Key_F8);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(db().scalar(s("SELECT W_WRKPL FROM WORKER WHERE W_NUM = :n"),
                              {{s("n"), s(employee.number)}}),
                  employee.stored);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WORKER WHERE W_NUM = :n"),
                        {{s("n"), s(employee.number)}}),
                  1);
    }
}

// The leave page's lists only show rows while the file is browsed: Enter passes each on.
TEST_F(PersonnelWindows, TheLeaveListsPassEnterOnWhileBrowsing)
{
    addEmployee(90, "هالة");
    TWWORKERS &window = showEmployees();
    window.PageControl1->setCurrentWidget(window.findChild<QWidget *>(s("TabLeave")));
    for (Platform::DataGrid *grid : {window.GridBalances, window.GridLeaves}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        grid->setFocus(Qt::TabFocusReason);
        TestSupport::settle();
        ASSERT_TRUE(grid->hasFocus());
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_FALSE(TestSupport::focusIsIn(grid)) << TestSupport::focusName();
        EXPECT_TRUE(window.isVisible());
    }
}

// Leaving the status list as it was keeps the page the person is on: a click on a field of the
// personal page reaches that field.
TEST_F(PersonnelWindows, LeavingAnUnchangedStatusKeepsThePage)
{
    addEmployee(90, "هالة");
    TWWORKERS &window = showEmployees();
    window.BeditClick();
    window.PageControl1->setCurrentWidget(window.TabPersonal);
    QWidget *address = window.controlOf(s("W_ADDRS"));
    QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(address->width() / 2, 5));
    TestSupport::typeText(address, s("غزة"));
    QWidget *status = window.findChild<QComboBox *>(s("DBComboStatus"));
    ASSERT_NE(status, nullptr);
    status->setFocus(Qt::TabFocusReason);
    QWidget *idNumber = window.controlOf(s("W_IDNO"));
    QTest::mouseClick(idNumber, Qt::LeftButton, {}, QPoint(idNumber->width() / 2, 5));
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabPersonal);
    EXPECT_EQ(QApplication::focusWidget(), idNumber);
    EXPECT_EQ(workers->TWORKER.field(s("W_ADDRS")).asString(), s("غزة"));
    EXPECT_EQ(workers->TWORKER.field(s("W_FLAG")).asInt(), 1);
}

// Esc typed on whatever has the keyboard in the personnel main window asks about leaving, also
// after the question was answered No, and after a window opened from its menu by the keys (Alt,
// the arrows, Enter) has been left with Esc: the menu bar keeps the keyboard then.
TEST_F(PersonnelWindows, EscInTheMainWindowAsksAgainAfterAChildWindowAndANo)
{
    TWmain &main = showMain();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const auto escAsks = [&] {
        m_messages.clear();
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
        TestSupport::pressKey(Qt::Key_Escape);
        return m_messages.lastText() == s("هل تريد الخروج ؟") && main.isVisible();
    };
    EXPECT_TRUE(escAsks()) << TestSupport::focusName();
    EXPECT_TRUE(escAsks()) << TestSupport::focusName();
    bool childClosed = false;
    TestSupport::whenModal<QDialog>([&](QDialog &child) {
        TestSupport::waitForKeyboardIn(&child);
        childClosed = TestSupport::escapeCloses(child);
    });
    TestSupport::pressKey(Qt::Key_Alt);
    TestSupport::pressKey(Qt::Key_Left);
    for (int press = 0; press < 20; ++press) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu && menu->activeAction()
            && menu->activeAction()->objectName() == QLatin1String("RewardEntry"))
            break;
        TestSupport::pressKey(Qt::Key_Down);
    }
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_TRUE(childClosed);
    EXPECT_TRUE(escAsks()) << TestSupport::focusName();
    EXPECT_TRUE(escAsks()) << TestSupport::focusName();
}

// A cell of the leave balances clicked and typed into at once takes every key, however fast
// they come: the allowed days typed after a click on another cell, and after a click on the cell
// the cursor is on (whose editor waits for a double click), reach the cell whole ("14", never
// "4") and are saved.
TEST_F(PersonnelWindows, ABalanceCellClickedAndTypedAtOnceTakesEveryKey)
{
    addEmployee(90, "هالة");
    db().execute(s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) "
                   "VALUES (90, 1, 10, 0), (90, 2, 5, 0)"));
    TWWORKERS &window = showEmployees();
    window.BeditClick();
    window.PageControl1->setCurrentWidget(window.findChild<QWidget *>(s("TabLeave")));
    QApplication::processEvents();
    Platform::DataGrid &grid = *window.GridBalances;
    const QModelIndex cell = grid.model()->index(1, grid.columnOfField(s("wt_count")));
    for (const char *typed : {"14", "23"}) {
        SCOPED_TRACE(typed);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        ASSERT_EQ(grid.currentIndex(), cell);
        TestSupport::queueKeys(s(typed) + s("\r"));
        TestSupport::settle();
        EXPECT_EQ(workers->Tworker_holday.field(s("wt_count")).asString(), s(typed));
    }
    window.BsaveClick();
    EXPECT_EQ(db().scalar(s("SELECT wt_count FROM worker_holday WHERE wt_wnum = 90 "
                            "AND wt_num = 2")).toInt(), 23);
}

// Esc closes the employee file while the leave balances have the keyboard, as from its other
// controls, whether the window browses or edits: in a cell being typed the first Esc drops what
// was typed there and the second closes (asking about the balance opened for typing), the
// balance kept.
TEST_F(PersonnelWindows, EscInTheLeaveBalancesClosesTheEmployeeFile)
{
    addEmployee(90, "هالة");
    db().execute(s("INSERT INTO worker_holday (wt_wnum, wt_num, wt_count, wt_rem) "
                   "VALUES (90, 1, 10, 0), (90, 2, 5, 0)"));
    for (const bool editing : {false, true}) {
        for (const bool typing : {false, true}) {
            if (typing && !editing)
                continue;
            SCOPED_TRACE(std::string(editing ? "editing" : "browsing")
                         + (typing ? ", a cell being typed" : ""));
            QPointer<TWWORKERS> window = &showEmployees();
            if (editing)
                TestSupport::pressKey(Qt::Key_F7);
            window->PageControl1->setCurrentWidget(window->findChild<QWidget *>(s("TabLeave")));
            QApplication::processEvents();
            Platform::DataGrid &grid = *window->GridBalances;
            const QModelIndex cell = grid.model()->index(0, grid.columnOfField(s("wt_count")));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                              grid.visualRect(cell).center());
            ASSERT_TRUE(grid.isAncestorOf(QApplication::focusWidget())
                        || QApplication::focusWidget() == &grid)
                << TestSupport::focusName();
            if (typing) {
                TestSupport::typeKeys(s("77"));
                ASSERT_NE(QApplication::focusWidget(), &grid) << TestSupport::focusName();
                TestSupport::pressKey(Qt::Key_Escape);
                ASSERT_FALSE(window.isNull());
                EXPECT_TRUE(window->isVisible());
            }
            // The balance opened for typing is a change pending: closing asks about it.
            m_messages.clear();
            if (typing)
                m_messages.queueAnswer(Platform::MessageService::Answer::No);
            TestSupport::pressKey(Qt::Key_Escape);
            EXPECT_TRUE(window.isNull() || !window->isVisible());
            EXPECT_EQ(m_messages.shownTexts(),
                      typing ? QStringList{s("هل تريد حفظ التغيرات ؟")} : QStringList());
            delete window.data();
        }
    }
    EXPECT_EQ(db().scalar(s("SELECT wt_count FROM worker_holday WHERE wt_wnum = 90 "
                            "AND wt_num = 1")).toInt(), 10);
}

// A check box of the employee file that the keyboard comes to by Enter shows that it has it:
// drawn with the keyboard it looks otherwise than without.
TEST_F(PersonnelWindows, ACheckBoxReachedByEnterShowsItHasTheKeyboard)
{
    addEmployee(90, "هالة");
    TWWORKERS &window = showEmployees();
    window.BeditClick();
    auto *box = window.findChild<QCheckBox *>(s("DBCheckTax"));
    ASSERT_NE(box, nullptr);
    const QImage without = box->grab().toImage();
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, box));
    EXPECT_NE(box->grab().toImage(), without);
    TestSupport::screenshot(window, "twworkers_checkbox_focus.png");
}

// The employee's bank shows its name and branch whole in the header, a long one too, with the
// window at its least size within the screen; a bank's name of the fifty letters its column
// holds shows whole, its branch as far as the room goes and whole as the list's tip.
TEST_F(PersonnelWindows, TheBankShowsItsNameAndBranchWhole)
{
    addEmployee(90, "هالة");
    addEmployee(91, "سامي");
    const QString longest = s("بنك الإسكان للتجارة والتمويل والاستثمارات العقارية");
    db().execute(s("INSERT INTO WBANK (code, DESC11, Branch) VALUES "
                   "(1, 'بنك فلسطين', 'فرع رام الله'), "
                   "(2, 'البنك العربي الإسلامي الدولي', 'فرع العبدلي'), "
                   "(3, :n, 'فرع العبدلي')"),
                 {{s("n"), longest}});
    db().execute(s("UPDATE WORKER SET W_BANKNO = W_NUM - 88"));
    TWWORKERS &window = showEmployees();
    auto *bank = window.findChild<QComboBox *>(s("DBLookupBank"));
    ASSERT_NE(bank, nullptr);
    ASSERT_TRUE(DM_WORKERS->TWORKER.locate(s("W_NUM"), 90));
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QApplication::processEvents();
    EXPECT_EQ(bank->currentText(), s("البنك العربي الإسلامي الدولي - فرع العبدلي"));
    TestSupport::expectWindowFits(window);

    ASSERT_TRUE(DM_WORKERS->TWORKER.locate(s("W_NUM"), 91));
    QApplication::processEvents();
    const QString shown = longest + s(" - فرع العبدلي");
    EXPECT_EQ(bank->currentText(), shown);
    EXPECT_EQ(bank->toolTip(), shown);
    QStyleOptionComboBox option;
    option.initFrom(bank);
    const QRect field = bank->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, bank);
    EXPECT_LE(bank->fontMetrics().horizontalAdvance(longest + s(" - ")), field.width());
    TestSupport::screenshot(window, "twworkers_long_bank.png");
}
