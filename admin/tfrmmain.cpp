/*
 * Runs the notebook window: a scheduler and a date navigator over one shared storage, with menus,
 * reminders, printing and export around them. The scheduler leads: menu commands and days picked
 * in the navigator set its view, and its datesChanged signal moves the navigator's selection in
 * return. Printed output goes through a dataset and a report template to the showReport hook.
 * openTaskNotebook creates the single instance, directly or on behalf of checkTaskReminders; from
 * then on the window is hidden rather than closed, and it is deleted when the application quits.
 */
#include "tfrmmain.h"

#include "tasknotebook.h"
#include "tfrmmsg.h"

#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/scheduler/datenavigator.h"
#include "platform/scheduler/gotodatedialog.h"
#include "platform/scheduler/recurrencerule.h"
#include "platform/scheduler/reminderswindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

TFrmMain *FrmMain = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Static because it runs in the constructor's initialiser list, before any member of this class
// may be relied on. The connection is made here so that m_storage starts with a connected
// database. An exception leaves the constructor, so no half-built notebook remains.
Platform::Connection &TFrmMain::notebookConnection()
{
    if (!Dm1F)
        throw Platform::DatabaseError(s("لا يوجد اتصال بقاعدة البيانات"),
                                      s("the users-and-options module is not loaded"));
    Dm1F->ConnectNotebookDb();
    return Dm1F->DBConn;
}

// m_reminderClock is constructed from m_storage, so m_storage must stay declared before it in the
// class. The order of the body matters too: the menus point into the scheduler's settings, and the
// final showMaximized() runs showEvent, which uses the scheduler.
TFrmMain::TFrmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_storage(notebookConnection(), QString::fromLatin1(Admin::TaskNotebook::TableName))
    , m_reminderClock(m_storage)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(s("المفكرة المكتبية"));
    setLayoutDirection(Qt::RightToLeft);

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    cxScheduler1 = new Platform::SchedulerControl(m_storage, central);
    cxScheduler1->setObjectName(QStringLiteral("cxScheduler1"));
    cxDateNavigator1 = new Platform::DateNavigator(m_storage, cxScheduler1->settings(), central);
    cxDateNavigator1->setObjectName(QStringLiteral("cxDateNavigator1"));
    layout->addWidget(cxDateNavigator1);
    layout->addWidget(cxScheduler1, 1);
    setCentralWidget(central);

    // Both datasets serve only the printed reports and share the connection of the storage. Weeks
    // reads no table, but its rows come from an SQL statement and so it needs a connection as
    // well.
    NotesList.setObjectName(QStringLiteral("NotesList"));
    NotesList.setConnection(&m_storage.connection());
    Weeks.setObjectName(QStringLiteral("Weeks"));
    Weeks.setConnection(&m_storage.connection());

    RemindersWindow = new Platform::RemindersWindow(m_storage, this);
    connect(&m_reminderClock, &Platform::ReminderClock::due, RemindersWindow,
            &Platform::RemindersWindow::showReminders);
    connect(RemindersWindow, &Platform::RemindersWindow::openRequested, this,
            [this](const Platform::Occurrence &occurrence) {
                // A reminder can come due while the notebook is hidden. The window is shown before
                // the editor opens, because showing it moves the scheduler to today.
                if (!isVisible())
                    showMaximized();
                raise();
                cxScheduler1->editOccurrence(occurrence);
            });
    connect(cxDateNavigator1, &Platform::DateNavigator::daysSelected, this,
            &TFrmMain::navigatorChose);
    connect(cxScheduler1, &Platform::SchedulerControl::datesChanged, this,
            &TFrmMain::followScheduler);
    connect(cxScheduler1, &Platform::SchedulerControl::goToDateRequested, this,
            &TFrmMain::goToDate);

    // Opens on the first page of a long list while the later pages are laid out.
    showReport = [](Platform::Report &report) {
        if (FrmPreview)
            FrmPreview->previewReport(report);
    };
    // The result is compared with QDialog::Accepted by printDay and printPeriod, so a replacement
    // must return that value to let the printing go on.
    runDateWindow = [](TFrmMsg &window) { return window.exec(); };
    // Builds both the proposed name and the filter from the suffix: "abc" would give notes.abc in
    // the home directory and the filter *.abc. The dialog returns an empty string when cancelled,
    // which exportEvents takes as the end of the matter.
    askExportFile = [this](const QString &suffix) {
        return QFileDialog::getSaveFileName(this, s("تصدير"),
                                            QDir::home().filePath(s("notes.") + suffix),
                                            s("*.") + suffix);
    };

    // Must follow the creation of cxScheduler1, since the toggles keep pointers to fields of its
    // settings.
    createMenus();

    // Today's notes are previewed once, a second after the window is made.
    Timer1.setSingleShot(true);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TFrmMain::showTodaysNotes);
    Timer1.start();
    m_reminderClock.start();
    resize(1200, 760);   // the size when the desktop does not maximise it
    showMaximized();
}

// The global pointer is cleared only if it names this object, so that openTaskNotebook and
// checkTaskReminders do not find a deleted window.
TFrmMain::~TFrmMain()
{
    if (FrmMain == this)
        FrmMain = nullptr;
}

// Makes a menu item that mirrors a bool elsewhere. The action keeps the bare pointer, so `setting`
// must live as long as the menu does; the callers pass fields of the scheduler's own settings.
QAction *TFrmMain::addToggle(QMenu *menu, const char *name, const char *caption, bool *setting)
{
    QAction *action = menu->addAction(s(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(*setting);
    // Connected after setChecked(), so giving the item its initial state does not apply the
    // settings while the menus are still being built.
    connect(action, &QAction::toggled, this, [this, setting](bool on) {
        *setting = on;
        cxScheduler1->applySettings();
        cxDateNavigator1->update();
    });
    return action;
}

void TFrmMain::createMenus()
{
    QMenuBar *bar = menuBar();
    Platform::SchedulerSettings &settings = cxScheduler1->settings();
    // Returns the action so that a caller can add shortcuts to it, as the exit and go-to-date
    // items do.
    auto item = [this](QMenu *menu, const char *name, const char *caption, auto action) {
        QAction *created = menu->addAction(s(caption));
        created->setObjectName(QString::fromLatin1(name));
        connect(created, &QAction::triggered, this, action);
        return created;
    };

    QMenu *file = bar->addMenu(s("ملف"));
    file->setObjectName(QStringLiteral("FileMenu"));
    QMenu *exports = file->addMenu(s("تصدير"));
    using Format = Platform::SchedulerExport::Format;
    item(exports, "ExportExcel", "اكسل", [this] { exportEvents(Format::Excel); });
    item(exports, "ExportText", "نص", [this] { exportEvents(Format::Text); });
    item(exports, "ExportHtml", "صفحة انترنت", [this] { exportEvents(Format::Html); });
    item(exports, "ExportXml", "نظام Xml", [this] { exportEvents(Format::Xml); });
    file->addSeparator();
    // Esc leaves the notebook as it leaves the program's other windows.
    item(file, "Exit", "خروج", [this] { hide(); })
        ->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::Key_Escape)});

    QMenu *view = bar->addMenu(s("عرض"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    item(view, "ViewDay", "يومي", [this] { switchView(ViewMode::Day); });
    item(view, "ViewWorkWeek", "عمل اسبوعي", [this] { switchView(ViewMode::WorkWeek); });
    item(view, "ViewWeek", "اسبوعي", [this] { switchView(ViewMode::Week); });
    item(view, "ViewMonth", "شهري", [this] { switchView(ViewMode::Month); });
    item(view, "ViewTimeGrid", "شبكة الزمن", [this] { switchView(ViewMode::TimeGrid); });
    item(view, "ViewYear", "سنوي", [this] { switchView(ViewMode::Year); });
    view->addSeparator();
    item(view, "GoToDate", "اذهب الى تاريخ محدد", [this] { goToDate(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));

    QMenu *options = bar->addMenu(s("خيارات"));
    options->setObjectName(QStringLiteral("OptionsMenu"));
    QMenu *day = options->addMenu(s("يومي"));
    addToggle(day, "DayAllDayArea", "إظهار جميع المذكرات في الأعلى", &settings.dayAllDayArea);
    addToggle(day, "DayShowTimes", "إظهار وقت المذكرة", &settings.dayShowTimes);
    addToggle(day, "DayWorkingHours", "إظهار وقت العمل في شريط الزمن",
              &settings.dayWorkingHoursOnly);
    addToggle(day, "DayRulerMinutes", "إظهار الدقائق في شريط الزمن", &settings.dayRulerMinutes);
    QMenu *week = options->addMenu(s("اسبوعي"));
    addToggle(week, "WeekOneColumn", "عمود واحد", &settings.weekOneColumn);
    QMenu *grid = options->addMenu(s("شبكة الزمن"));
    addToggle(grid, "TimeGridWorkingHours", "إظهار وقت العمل في شريط الزمن",
              &settings.timeGridWorkingOnly);
    QMenu *year = options->addMenu(s("سنوي"));
    addToggle(year, "YearAllDayOnly", "إظهار مذكرات اليوم الكامل", &settings.yearAllDayOnly);

    QMenu *notes = bar->addMenu(s("المذكرات"));
    notes->setObjectName(QStringLiteral("NotesMenu"));
    addToggle(notes, "AllowOverlap", "السماح بالتقاطع", &settings.allowOverlap);

    QMenu *design = bar->addMenu(s("التصميم"));
    design->setObjectName(QStringLiteral("DesignMenu"));
    QMenu *looks = design->addMenu(s("نوع التصميم"));
    // An action group is exclusive by default, so ticking one look un-ticks the one before it.
    auto *lookGroup = new QActionGroup(this);
    const struct { const char *name; const char *caption; Platform::SchedulerSettings::Look look; }
        lookItems[] = {
            {"LookFlat", "مسطح", Platform::SchedulerSettings::Look::Flat},
            {"LookStandard", "قياسي", Platform::SchedulerSettings::Look::Standard},
            {"LookUltraFlat", "تسطح مضاعف", Platform::SchedulerSettings::Look::UltraFlat},
            {"LookOffice2003", "أوفس 2003", Platform::SchedulerSettings::Look::Office2003},
        };
    for (const auto &lookItem : lookItems) {
        QAction *action = looks->addAction(s(lookItem.caption));
        action->setObjectName(QString::fromLatin1(lookItem.name));
        action->setCheckable(true);
        action->setChecked(settings.look == lookItem.look);
        lookGroup->addAction(action);
        // triggered comes from the user's choice and not from the group un-ticking the previous
        // item, so the handler runs only for the look chosen. The look is captured by value
        // because the loop variable is gone by then.
        connect(action, &QAction::triggered, this, [this, look = lookItem.look] {
            cxScheduler1->settings().look = look;
            cxScheduler1->settings().nativeStyle = false;
            // Looked up by name when clicked, because the native style item is added only after
            // this loop. Un-ticking it runs its own toggle handler, but only if it was ticked; the
            // applySettings() below is therefore still needed for the case where it was not.
            if (QAction *nativeItem = findChild<QAction *>(QStringLiteral("NativeStyle")))
                nativeItem->setChecked(false);
            cxScheduler1->applySettings();
        });
    }
    addToggle(design, "NativeStyle", "نظام طبيعي", &settings.nativeStyle);

    QMenu *print = bar->addMenu(s("الطباعة"));
    print->setObjectName(QStringLiteral("PrintMenu"));
    item(print, "PrintAll", "طباعة كل المذكرات", [this] { printAll(); });
    item(print, "PrintDay", "طباعة مذكرات يوم", [this] { printDay(); });
    item(print, "PrintPeriod", "طباعة مذكرات مدة معينة", [this] { printPeriod(); });
    // The year is read at the click, not when the menu is built, so a notebook left running past
    // New Year prints the new year.
    item(print, "PrintCalendar", "طباعة الرزنامة السنوية",
         [this] { printYearCalendar(Platform::Clock::today().year()); });
}

// Moves the scheduler to today in its current view at each showing by the program. Spontaneous
// events come from the window system, for instance when a minimised window is restored, and must
// not take the user away from the days being looked at.
void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    const QDate today = Platform::Clock::today();
    cxScheduler1->setViewMode(cxScheduler1->viewMode(), today);
    cxScheduler1->scrollToWorkStart();
    // Each showing starts with a new date window, so dates entered earlier are not carried over.
    // The old one is destroyed later by the event loop, while the pointer already names its
    // successor.
    if (FrmMsg)
        FrmMsg->deleteLater();
    FrmMsg = new TFrmMsg(this);
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // The notebook is only hidden; its view and reminders stay for the rest of the run.
    event->ignore();
    hide();
}

// In the month and year views the navigator marks only the selected day; in the others it marks
// the whole range shown, so a week from the 6th to the 12th marks those seven days.
void TFrmMain::followScheduler()
{
    const ViewMode mode = cxScheduler1->viewMode();
    if (mode == ViewMode::Month || mode == ViewMode::Year) {
        const QDate day = cxScheduler1->selectedDate();
        cxDateNavigator1->setSelection(day, day);
    } else {
        cxDateNavigator1->setSelection(cxScheduler1->firstDate(), cxScheduler1->lastDate());
    }
}

// A single day, or a range of more than 14 days, keeps the current view and moves it to the first
// day; 2 to 14 days are shown as a list of days. From 1 to 14 March daysTo() is 13, so all 14 days
// are listed; from 1 to 15 March it is 14, so the view only moves to 1 March. `first` must not be
// later than `last`, or the list would be empty.
void TFrmMain::navigatorChose(const QDate &first, const QDate &last)
{
    if (first == last || first.daysTo(last) > 13) {
        cxScheduler1->setViewMode(cxScheduler1->viewMode(), first);
        return;
    }
    QList<QDate> days;
    for (QDate day = first; day <= last; day = day.addDays(1))
        days.append(day);
    cxScheduler1->showDays(days);
}

// With 15 May selected in the day view, changing to the week view remembers 15 May. Going on from
// there to the month view leaves it untouched, so the month opens on 15 May whatever day the week
// view has selected.
void TFrmMain::switchView(ViewMode mode)
{
    // The day chosen is kept across views; the week view's own days do not count.
    if (cxScheduler1->viewMode() != ViewMode::Week || !m_rememberedDay.isValid())
        m_rememberedDay = cxScheduler1->selectedDate();
    if (!m_rememberedDay.isValid())
        m_rememberedDay = Platform::Clock::today();
    // The working week is always the one of today.
    cxScheduler1->setViewMode(mode, mode == ViewMode::WorkWeek ? Platform::Clock::today()
                                                               : m_rememberedDay);
}

// The view travels to the dialog and back as a plain number, so the order of the dialog's choices
// must agree with the values of ViewMode. Cancelling changes neither date nor view.
void TFrmMain::goToDate()
{
    Platform::GoToDateDialog dialog(cxScheduler1->selectedDate(), int(cxScheduler1->viewMode()),
                                    this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    cxScheduler1->setViewMode(ViewMode(dialog.viewIndex()), dialog.date());
}

// Loads the notes into NotesList, opens it and binds it to the template under the name NotesList.
// AppErrors raised here are shown here, so the try blocks of the callers deal only with fetching
// the notes.
void TFrmMain::previewList(const QList<Platform::Occurrence> &notes)
{
    try {
        Admin::TaskNotebook::setListRows(NotesList, notes);
        NotesList.open();
        Platform::Report report = Platform::Report::fromTemplate(QStringLiteral("NotesList"));
        report.setDataset(QStringLiteral("NotesList"), &NotesList);
        if (showReport)
            showReport(report);
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

void TFrmMain::printAll()
{
    try {
        previewList(Admin::TaskNotebook::allNotes(m_storage));
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

// Asks for a day and prints its notes as a period that begins and ends on that day. Panel 1 goes
// with DateTimePicker1; printPeriod uses panel 2 with DateTimePicker2 and DateTimePicker3.
void TFrmMain::printDay()
{
    // FrmMsg is a QPointer and becomes null when the window is destroyed, so it may have to be
    // made again here.
    if (!FrmMsg)
        FrmMsg = new TFrmMsg(this);
    FrmMsg->showPanel(1);
    if (!runDateWindow || runDateWindow(*FrmMsg) != QDialog::Accepted)
        return;
    const QDate day = FrmMsg->DateTimePicker1->date();
    try {
        previewList(Admin::TaskNotebook::notesOfPeriod(m_storage, day, day));
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

void TFrmMain::printPeriod()
{
    if (!FrmMsg)
        FrmMsg = new TFrmMsg(this);
    FrmMsg->showPanel(2);
    // The pickers are read only after acceptance; cancelling, or having no hook set, prints
    // nothing.
    if (!runDateWindow || runDateWindow(*FrmMsg) != QDialog::Accepted)
        return;
    try {
        previewList(Admin::TaskNotebook::notesOfPeriod(m_storage, FrmMsg->DateTimePicker2->date(),
                                                       FrmMsg->DateTimePicker3->date()));
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

// Prepares 4 x 6 = 24 rows that say which months stand side by side, with the month names as
// parameters. The rows are the same for every year: the year reaches the report only as its Year
// variable, next to the functions registered for the calendar.
void TFrmMain::printYearCalendar(int year)
{
    try {
        // One row per week line of each row of three months.
        QStringList rows;
        // Weeks is used again at each printing, so it is closed and its old parameters are dropped
        // before the new statement is set.
        Weeks.close();
        Weeks.params().clear();
        for (int quarter = 0; quarter < 4; ++quarter)
            for (int line = 0; line < 6; ++line) {
                QStringList values = {QString::number(quarter), QString::number(line)};
                for (int m = 1; m <= 3; ++m)
                    values.append(QString::number(quarter * 3 + m));
                for (int m = 1; m <= 3; ++m)
                    values.append(QStringLiteral(":n%1").arg(quarter * 3 + m));
                rows.append(QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
            }
        // Each name parameter occurs in the six rows of its quarter but is set once. Passing the
        // names as parameters keeps their text out of the SQL.
        for (int month = 1; month <= 12; ++month)
            Weeks.setParam(QStringLiteral("n%1").arg(month), Platform::arabicMonthName(month));
        Weeks.setSql(s("SELECT column1 AS Q, column2 AS W, column3 AS M1, column4 AS M2, "
                       "column5 AS M3, column6 AS N1, column7 AS N2, column8 AS N3 FROM (VALUES ")
                     + rows.join(s(", ")) + QLatin1Char(')'));
        Weeks.open();
        Platform::Report report = Platform::Report::fromTemplate(QStringLiteral("YearCalendar"));
        report.setVariable(QStringLiteral("Year"), year);
        report.setDataset(QStringLiteral("Weeks"), &Weeks);
        Admin::TaskNotebook::registerCalendarFunctions(report);
        if (showReport)
            showReport(report);
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

// Writes the events of the storage, whatever days or view the scheduler is showing. An empty path
// means the dialog was cancelled or no hook is set, and nothing is written.
void TFrmMain::exportEvents(Platform::SchedulerExport::Format format)
{
    const QString path = askExportFile ? askExportFile(Platform::SchedulerExport::suffix(format))
                                       : QString();
    if (path.isEmpty())
        return;
    try {
        Platform::SchedulerExport::write(m_storage.events(), format, path);
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

void TFrmMain::showTodaysNotes()
{
    // The timer has already stopped when it called this method, but a direct call within the first
    // second must also cancel the pending one, or the preview would come twice.
    Timer1.stop();
    try {
        const QDate today = Platform::Clock::today();
        const QList<Platform::Occurrence> notes =
            Admin::TaskNotebook::notesOfPeriod(m_storage, today, today);
        if (!notes.isEmpty())
            previewList(notes);
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

namespace Admin {

// Creates the notebook at the first call and shows it again at later ones. If the constructor
// throws, FrmMain stays null and the next call tries afresh; the exception goes on to the caller.
void openTaskNotebook()
{
    if (!FrmMain) {
        FrmMain = new TFrmMain;   // shows itself
        // The window has no parent and closing only hides it, so it is deleted here, while the
        // application object still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete FrmMain; });
    } else {
        FrmMain->showMaximized();
    }
    // The notebook takes the keyboard once the menu it was chosen from has closed: the display
    // hands it back to the launcher as the menu goes (X11 without a window manager).
    QTimer::singleShot(0, FrmMain, [] {
        FrmMain->raise();
        FrmMain->activateWindow();
    });
}

// Does nothing once a notebook exists, as that one runs its own reminder clock. A day without
// notes leaves everything as it was, so the next call looks again.
void checkTaskReminders()
{
    if (FrmMain || !Dm1F)
        return;
    // Being static, the flag lasts for the rest of the run: after one error no further check is
    // made, even if the database could be reached later.
    static bool failed = false;   // told once, not at every check
    if (failed)
        return;
    try {
        Dm1F->ConnectNotebookDb();
        // A temporary storage, used only to look for notes; a notebook opened below builds its own
        // on the same connection.
        Platform::SchedulerStorage storage(Dm1F->DBConn,
                                           QString::fromLatin1(TaskNotebook::TableName));
        const QDate today = Platform::Clock::today();
        if (!TaskNotebook::notesOfPeriod(storage, today, today).isEmpty())
            openTaskNotebook();
    } catch (const Platform::AppError &error) {
        failed = true;
        Platform::showError(error);
    }
}

} // namespace Admin
