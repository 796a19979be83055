#include "personnelfixture.h"

#include "personnel/personnelwindows.h"
#include "personnel/timportwdawamf.h"
#include "personnel/twdawam.h"

#include "platform/keyboard.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::screenshot;
using TestSupport::whenModal;

class ClockImportWindow : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        ASSERT_TRUE(dir.isValid());
        addEmployee(5, "سالم الأحمد");
        addEmployee(6, "ليلى حسن");
        db().execute(s("UPDATE WORKER SET W_RATBTP = 2, W_RATBDY = 80, w_bg_hr = '08:00:00', "
                       "w_up_hr = '16:00:00'"));
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TImportWDawamF *>(window) || qobject_cast<Twdawam *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Platform::setKeyboard(nullptr);
        PersonnelTest::TearDown();
    }

    QString writeFile(const char *fileName, const char *content)
    {
        const QString path = dir.filePath(s(fileName));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    TImportWDawamF &showWindow()
    {
        auto *window = new TImportWDawamF;
        ImportWDawamF = window;
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    Platform::RecordingKeyboard keyboard;
    QTemporaryDir dir;
};

// A person loads a text export, sees its punches, imports a period, reads the summary and finds
// the days in the monthly attendance grid.
TEST_F(ClockImportWindow, LoadsSeesImportsAndFindsTheDays)
{
    const QString path = writeFile(
        "clock.txt",
        "No,Id,Emp,Name,Date,Time,Dev,Fn,X\n"
        "1,1,5,Salem,4/1/2024,7:58,1,0,0\n"
        "2,1,6,Layla,4/1/2024,8:10,1,0,0\n"
        "3,1,5,Salem,4/1/2024,16:05,1,1,0\n"
        "4,1,6,Layla,4/1/2024,10:00,1,2,0\n"
        "5,1,6,Layla,4/1/2024,11:30,1,3,0\n"
        "6,1,6,Layla,4/1/2024,16:00,1,1,0\n"
        "7,1,5,Salem,4/2/2024,8:00,1,0,0\n"
        "8,1,5,Salem,4/2/2024,17:00,1,1,0\n"
        "9,1,5,Salem,5/2/2024,8:00,1,0,0\n"
        "10,1,77,Nobody,4/2/2024,8:00,1,0,0\n");
    TImportWDawamF &window = showWindow();
    EXPECT_EQ(window.windowTitle(), s("استيراد دوام الموظفين من ساعة الدوام"));
    EXPECT_TRUE(window.RadioButton1->isChecked());
    EXPECT_TRUE(window.findButton(s("Button1"))->isEnabled());
    EXPECT_FALSE(window.findButton(s("Button3"))->isEnabled());

    // The text kind: its buttons and page.
    window.RadioButton2->setChecked(true);
    EXPECT_FALSE(window.findButton(s("Button1"))->isEnabled());
    EXPECT_TRUE(window.findButton(s("Button3"))->isEnabled());
    EXPECT_EQ(window.PageControl1->tabText(window.PageControl1->currentIndex()),
              s("مصدر بيانات نصي"));

    // A path of another kind loads nothing.
    window.ShellComboBox1->setText(path + s(".csv"));
    QTest::mouseClick(window.findButton(s("Button3")), Qt::LeftButton);
    EXPECT_EQ(window.Edit3->text(), s("0"));

    window.ShellComboBox1->setText(s("  ") + path + s(" "));
    QTest::mouseClick(window.findButton(s("Button3")), Qt::LeftButton);
    EXPECT_EQ(window.Edit3->text(), s("10"));
    EXPECT_EQ(window.punches().recordCount(), 10);
    EXPECT_EQ(window.wwDBGrid2->model()->rowCount(), 10);

    // A click on a title sorts the punches (the first click of a run descending).
    QHeaderView *titles = window.wwDBGrid2->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(0) + titles->sectionSize(0) / 2,
                             titles->height() / 2));
    window.punches().first();
    EXPECT_EQ(window.punches().field(s("Line")).asInt(), 11);

    // April only.
    window.RbDateSp->setChecked(true);
    EXPECT_TRUE(window.wwDBDateTimePicker1->isEnabled());
    window.wwDBDateTimePicker1->setDateValue(QDate(2024, 4, 1));
    window.wwDBDateTimePicker2->setDateValue(QDate(2024, 4, 30));
    m_messages.clear();
    QTest::mouseClick(window.findButton(s("Button4")), Qt::LeftButton);
    const QString summary = m_messages.lastText();
    for (const char *line : {"عدد الحركات المقروءة : 10", "أيام الدوام المسجلة : 3",
                             "أذونات الخروج المسجلة : 1", "خارج الفترة المحددة : 1",
                             "رقم موظف غير مسجل : 1"})
        EXPECT_TRUE(summary.contains(s(line))) << line << "\n" << summary.toStdString();
    screenshot(window, "timportwdawamf.png");
    if (!qEnvironmentVariableIsEmpty("DAFATIR_SCREENSHOTS")) {
        QMessageBox box(&window);   // as the program's message service shows it
        box.setLayoutDirection(Qt::RightToLeft);
        box.setText(summary);
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(s("موافق"));
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        screenshot(box, "timportwdawamf_summary.png");
    }
    EXPECT_EQ(db().scalar(s("SELECT WD_RESTHR FROM WDAWAM WHERE WD_NUM = 6")).toString(),
              s("01:30:00"));

    // The codes page edits the code of each function.
    window.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(window.wwDBGrid3->model()->rowCount(), 6);
    screenshot(window, "timportwdawamf_codes.png");
    window.close();
    QApplication::processEvents();
    EXPECT_EQ(ImportWDawamF, nullptr);

    // The days in the daily attendance window, Layla's with her permission as the break.
    auto *daily = new Twdawam;
    daily->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(daily));
    Platform::Dataset &days = workers->TWDAWAM;
    EXPECT_EQ(days.recordCount(), 3);
    ASSERT_TRUE(days.locate(s("WD_NUM"), 6));
    QApplication::processEvents();
    EXPECT_EQ(days.field(s("WD_DWMHR")).asTime(), QTime(6, 20));
    screenshot(*daily, "twdawam_imported.png");
}

// The import by keys alone: the text kind chosen with the arrows, the file chosen in the file
// dialog that "استعراض..." opens (its name typed, Enter), the file loaded and imported with
// Enter on the page's buttons, the summary left with Enter and the window closed with Esc.
TEST_F(ClockImportWindow, AFileIsChosenLoadedAndImportedByKeysAlone)
{
    const QString path = writeFile("keys.txt",
                                   "No,Id,Emp,Name,Date,Time,Dev,Fn,X\n"
                                   "1,1,5,Salem,4/1/2024,7:58,1,0,0\n"
                                   "2,1,5,Salem,4/1/2024,16:05,1,1,0\n");
    TImportWDawamF &window = showWindow();
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.RadioButton1))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Left);   // the next choice, to the left
    ASSERT_TRUE(window.RadioButton2->isChecked()) << TestSupport::focusName();

    QPointer<QAbstractButton> browse = window.findButton(s("BBrowse"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, browse)) << TestSupport::focusName();
    bool dialogHadKeyboard = false;
    TestSupport::whenModal<QFileDialog>([&](QFileDialog &dialog) {
        dialogHadKeyboard = TestSupport::waitForKeyboardIn(&dialog);
        TestSupport::typeKeys(path + s("\r"));
    });
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_TRUE(dialogHadKeyboard);
    EXPECT_EQ(window.ShellComboBox1->text(), path);
    // The offscreen display leaves no window active after a dialog run by a static function
    // (X11 gives the keyboard back to the window); the window's control is kept all the same.
    EXPECT_EQ(window.focusWidget(), browse.data());
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(TestSupport::waitForKeyboardIn(browse)) << TestSupport::focusName();

    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.findButton(s("Button3"))))
        << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(window.Edit3->text(), s("2"));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.findButton(s("Button4"))))
        << TestSupport::focusName();
    m_messages.clear();
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_TRUE(m_messages.lastText().contains(s("أيام الدوام المسجلة : 1")))
        << m_messages.lastText().toStdString();
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_EQ(ImportWDawamF, nullptr);
}

// The Access page says why a file cannot be read and keeps what was loaded.
TEST_F(ClockImportWindow, AnAccessFileThatIsNoneIsSaid)
{
    const QString path = writeFile("clock.mdb", "USERID,CHECKTIME\n1,2024-04-01 08:00:00\n");
    TImportWDawamF &window = showWindow();
    EXPECT_EQ(window.PageControl1->tabText(window.PageControl1->currentIndex()),
              s("مصدر بيانات أكسس"));
    window.ShellComboBox1->setText(path);
    m_messages.clear();
    QTest::mouseClick(window.findButton(s("Button1")), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), s("الملف ليس قاعدة بيانات Access مقروءة: ") + path);
    EXPECT_EQ(window.Edit2->text(), s("0"));
    screenshot(window, "timportwdawamf_access.png");
}

// A text file that is no export of a clock is refused as it is loaded, with what a punch line
// holds, and the punches loaded before stay.
TEST_F(ClockImportWindow, ATextFileThatIsNoExportIsRefusedWhenLoaded)
{
    const QString punches = writeFile("clock.txt", "No,Id,Emp,Name,Date,Time,Dev,Fn,X\n"
                                                   "1,1,5,Salem,4/1/2024,7:58,1,0,0\n");
    const QString notes = writeFile("notes.txt", "اجتماع الإدارة\nيوم الأحد الساعة العاشرة\n");
    TImportWDawamF &window = showWindow();
    window.RadioButton2->setChecked(true);
    window.ShellComboBox1->setText(punches);
    QTest::mouseClick(window.findButton(s("Button3")), Qt::LeftButton);
    ASSERT_EQ(window.Edit3->text(), s("1"));

    window.ShellComboBox1->setText(notes);
    m_messages.clear();
    QTest::mouseClick(window.findButton(s("Button3")), Qt::LeftButton);
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(s("الملف ليس ملف حركات من ساعة الدوام")));
    EXPECT_TRUE(m_messages.lastText().endsWith(notes));
    EXPECT_EQ(window.Edit3->text(), s("1"));
    EXPECT_EQ(window.punches().recordCount(), 1);
}

// The launcher's item opens the window modally once a company has been opened.
TEST_F(ClockImportWindow, LauncherOpensTheImport)
{
    bool shown = false;
    whenModal<TImportWDawamF>([&shown](TImportWDawamF &window) {
        shown = true;
        window.close();
    });
    Personnel::showClockImport(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ImportWDawamF, nullptr);
}
