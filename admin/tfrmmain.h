#pragma once

#include "platform/dataset.h"
#include "platform/scheduler/reminderclock.h"
#include "platform/scheduler/schedulercontrol.h"
#include "platform/scheduler/schedulerexport.h"
#include "platform/scheduler/schedulerstorage.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class TFrmMsg;

namespace Platform {
class DateNavigator;
class RemindersWindow;
class Report;
} // namespace Platform

// The task notebook "المفكرة المكتبية": a personal diary of notes and appointments in the
// notebook's database (Dm1F->DBConn, table cxSchedulerTable), independent of users and
// companies. The scheduler shows them by day, working week (Saturday to Thursday), week, month,
// time grid and year beside a four-month date navigator, edits them with their recurrence and
// reminders, and exports them; the notebook adds printed lists of notes (all, a day, a period),
// a printed year calendar, the reminders window and, a second after it is made, a preview of
// today's notes when there are any.
//
// Made once (by the launcher's item or its reminder check) and only hidden afterwards: closing
// it, its "خروج" (Alt+X) keep it with its view for the next showing. Each showing moves it to
// today at the start of the working day.
class TFrmMain : public QMainWindow
{
    Q_OBJECT

public:
    using ViewMode = Platform::SchedulerControl::ViewMode;

    // Connects the notebook's database (its tables are made the first time) and shows the
    // window maximised. Throws DatabaseError when the database cannot be opened.
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    Platform::SchedulerStorage &storage() { return m_storage; }

    // The items of the menus.
    void switchView(ViewMode mode);
    void goToDate();
    void printAll();
    void printDay();
    void printPeriod();
    void printYearCalendar(int year);
    void exportEvents(Platform::SchedulerExport::Format format);
    // The timer's work: previews today's notes when there are any.
    void showTodaysNotes();
    // Previews a printed list of `notes`.
    void previewList(const QList<Platform::Occurrence> &notes);

    // Replaceable for tests: how a report is shown (the shared preview by default), how the
    // date window runs (exec), which file an export goes to (a save dialog; empty cancels).
    std::function<void(Platform::Report &report)> showReport;
    std::function<int(TFrmMsg &window)> runDateWindow;
    std::function<QString(const QString &suffix)> askExportFile;

    Platform::SchedulerControl *cxScheduler1 = nullptr;
    Platform::DateNavigator *cxDateNavigator1 = nullptr;
    Platform::RemindersWindow *RemindersWindow = nullptr;
    QPointer<TFrmMsg> FrmMsg;
    QTimer Timer1;
    Platform::Dataset NotesList;
    Platform::Dataset Weeks;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static Platform::Connection &notebookConnection();
    void createMenus();
    QAction *addToggle(QMenu *menu, const char *name, const char *caption, bool *setting);
    void followScheduler();
    void navigatorChose(const QDate &first, const QDate &last);

    Platform::SchedulerStorage m_storage;
    Platform::ReminderClock m_reminderClock;
    QDate m_rememberedDay;
};

// The single instance; null until the notebook is first opened.
extern TFrmMain *FrmMain;

namespace Admin {

// The launcher's item "ملف مهام للعمل": makes the notebook when there is none, or shows it.
void openTaskNotebook();
// The launcher's reminder check: while no notebook exists, opens it when today has notes.
void checkTaskReminders();

} // namespace Admin
