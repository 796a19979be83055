#pragma once

#include "platform/dataset.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTableView;

namespace Core {

class UserSession;

// The windows the launcher opens that live in other parts of the program. Each is set by the
// program when that part is built in; an item whose window is not set stays disabled (greyed).
// The accounting and personnel programs, the company options and the time-clock import are
// called after a company has been opened in the company selection (the launcher's GroupOpened
// and CurGroupName are set then).
struct LauncherPrograms
{
    std::function<void()> accountingMenu;     // "برنامج الدفاتر"
    std::function<void()> personnelWindow;    // "برنامج الموارد البشرية"
    std::function<void()> carsFile;           // "ملف السيارات"
    std::function<void()> taskNotebook;       // "ملف مهام للعمل"
    std::function<void()> groupsFile;         // "ملف المجموعات"
    std::function<void()> groupOptions;       // "تعديل خصائص مجموعة"
    std::function<void()> usersFile;          // "ملف المستخدمين"
    std::function<void()> userRights;         // "صلاحيات المستخدمين"
    std::function<void()> copyData;           // "نسخ و إرجاع البيانات"
    std::function<void()> newYear;            // "سنة مالية جديدة"
    std::function<void()> upgradeDatabase;    // "تحديث قاعدة البيانات"
    std::function<void()> importAttendance;   // "استيراد دوام الموظفين من ساعة الدوام"
    // The task notebook's reminders of the day, checked with the vehicles.
    std::function<void()> taskReminders;
    // F4: a new calculator; a press on the status bar near its left edge: the calendar.
    std::function<void()> calculator;
    std::function<void()> calendar;
};

} // namespace Core

// The launcher: the program's desktop after log-in, with its background picture, the menu of
// programs and administration windows, the clock in the status bar and the panel of vehicles
// whose licence or insurance is due, checked when the launcher is shown or a user logs in, then
// once a minute and when the date changes. F4 opens a calculator, a press on the status bar
// less than 200 pixels from its left edge the calendar. Its menu is worked by keys as every main
// menu is (Platform::giveMenuBarKeys: Alt letters, Alt or F10), and it has the keyboard again
// when a window it opened closes (Platform::KeyboardReturn). Created hidden at start; the
// session's loggedIn shows it with the items the logged-in user may use. A log-out leaves only
// the log-in and exit items: no program, company, users or tools are reachable until someone
// has logged in again.
class TFirstForm : public QMainWindow
{
    Q_OBJECT

public:
    // Records the screen width, activates the Arabic keyboard layout and reconnects the users
    // database (its error is shown once and the launcher goes on without reminders).
    explicit TFirstForm(Core::UserSession &session, Core::LauncherPrograms programs = {},
                        QWidget *parent = nullptr);
    ~TFirstForm() override;

    // The login window the log-in item shows (the second one created at start).
    void setLoginWindow(QWidget *loginWindow) { m_loginWindow = loginWindow; }

    // Set by the company selection when a company was opened; cleared after each item.
    bool GroupOpened = false;
    // The name of the company opened last.
    QString CurGroupName;

    // Menu items.
    void N2Click();    // accounting program
    void N3Click();    // personnel program
    void N14Click();   // log-out / log-in
    void N12Click();   // exit

    // The clock, every second: date and time, weekday and user in the status bar.
    void Timer1TimerTimer();
    // The clock at `now`: the status bar, and the reminders again when the date has changed or
    // a minute has passed since they were last checked (while the launcher is shown).
    void clockTick(const QDateTime &now);
    // Vehicles marked for reminders whose licence, insurance or driving licence ends within
    // 15 days show the panel of due vehicles (it stays shown); then the task reminders. The
    // grid of due vehicles stays on the vehicle it was on.
    void checkReminders();

    QMenu *N1 = nullptr, *N13 = nullptr, *N26 = nullptr, *N18 = nullptr, *N23 = nullptr;
    QAction *N2 = nullptr, *N3 = nullptr, *N9 = nullptr, *N16 = nullptr, *N14 = nullptr,
            *N12 = nullptr, *N19 = nullptr, *N38 = nullptr, *N27 = nullptr, *N4 = nullptr,
            *N20 = nullptr, *N36 = nullptr, *N7 = nullptr, *N15 = nullptr, *N25 = nullptr,
            *N5 = nullptr;
    QGroupBox *GroupBox13 = nullptr;
    QTableView *wwDBGrid3 = nullptr;
    // Status bar: 0 date and time, 1 weekday, 2 user.
    std::array<QLabel *, 3> StatusBar1{};
    Platform::Dataset QChkCars;
    QTimer Timer1Timer;   // the clock, 1000 ms

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenu();
    void createAlertPanel();
    // Shows the company selection and, when a company was opened, runs `program`. Nothing
    // happens while that window is not part of the program.
    void runAfterCompanySelection(const std::function<void()> &program);
    void run(const std::function<void()> &program);
    void updateItems();
    void resetSearchModes();
    void showClock();
    void checkRemindersAt(const QDateTime &now);

    Core::UserSession &m_session;
    Core::LauncherPrograms m_programs;
    QPointer<QWidget> m_loginWindow;
    bool m_remindersFailed = false;
    QDateTime m_remindersChecked;   // when the reminders were last checked
};

// The single instance, created at start.
extern TFirstForm *FirstForm;
