/*
 * Drives the task notebook window with the program's own calls against the scheduler table of a
 * test database, then reads back views, stored events, prepared reports and files. Tests mostly
 * write events through the fixture's `storage`, open the window with `notebook()` and act on it.
 * Callbacks on the window and its scheduler (`showReport`, `runDateWindow`, `runEditor`,
 * `askSeries`, `askExportFile`) stand where a dialog would wait for a person, so each must be set
 * before the action that reaches it. Reports that pass through the fixture's `showReport` collect
 * in `shown`, in the order printed.
 */
#include "admin/housekeepingwindows.h"
#include "admin/tasknotebook.h"
#include "admin/tfrmmain.h"
#include "admin/tfrmmsg.h"

#include "core/tfirstform.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/scheduler/recurrencedialog.h"
#include "platform/scheduler/reminderswindow.h"
#include "platform/scheduler/dayview.h"
#include "platform/scheduler/eventeditor.h"
#include "platform/scheduler/monthview.h"
#include "platform/scheduler/schedulercontrol.h"
#include "platform/scheduler/timegridview.h"
#include "platform/scheduler/weekview.h"
#include "platform/scheduler/yearview.h"
#include "tests/core/startupfixture.h"
#include "tests/support/keypaths.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using Platform::Occurrence;
using Platform::SchedulerControl;
using Platform::SchedulerEvent;
using ViewMode = Platform::SchedulerControl::ViewMode;

namespace {

// Decodes the literal as UTF-8, so the Arabic captions and titles compare equal only while this
// source file itself is stored as UTF-8.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

SchedulerEvent note(const char *caption, const QDateTime &start, int minutes)
{
    SchedulerEvent e;
    e.caption = s(caption);
    e.start = start;
    // The cast comes before the multiplication, so the seconds are worked out in 64 bits. A start
    // of 23:00 and 30 minutes give 1800 seconds and a finish of 23:30; 24 * 60 minutes from
    // midnight reach the next midnight.
    e.finish = start.addSecs(qint64(minutes) * 60);
    return e;
}

} // namespace

// The notebook over the notebook's database of a first run; reports are kept prepared instead
// of being previewed. logIn() adds the launcher with a logged-in administrator.
class NotebookTest : public StartUpFixture
{
protected:
    // The assertion at the end returns only from this helper, not from the test that called it.
    // `launcher` owns the form, while the global `FirstForm` merely points at it, so the form
    // lives until TearDown resets `launcher`.
    void logIn()
    {
        Core::LauncherPrograms programs;
        // The list is filled before the form is built because the form receives it in its
        // constructor.
        Admin::addHousekeepingPrograms(programs);
        launcher = std::make_unique<TFirstForm>(session, programs);
        FirstForm = launcher.get();
        ASSERT_EQ(session.logIn(s("1"), s("1234")), Core::UserSession::Result::Accepted);
    }

    void SetUp() override
    {
        // Each step uses what the one before it set up: the base class comes first, then the
        // notebook's connection is opened, and only then is the storage laid over that connection
        // and its table.
        StartUpFixture::SetUp();
        dm1f->ConnectNotebookDb();
        storage = std::make_unique<Platform::SchedulerStorage>(dm1f->DBConn, s("cxSchedulerTable"));
    }

    void TearDown() override
    {
        // A test that never opened the notebook has a null pointer here, which `delete` accepts.
        // The window goes before the storage and the launcher, and the base class, whose
        // connection they were set up on, goes last.
        delete FrmMain;
        storage.reset();
        launcher.reset();
        StartUpFixture::TearDown();
    }

    // Opens the window on the first call and hands back the same one afterwards, so a test may
    // call it repeatedly without losing the callbacks it has set. Events a test wants in the first
    // display should be stored before the first call.
    TFrmMain &notebook()
    {
        if (!FrmMain) {
            Admin::openTaskNotebook();
            // Stopped so that a tick cannot run in the middle of a test's own steps, for instance
            // while it waits in the event loop.
            FrmMain->Timer1.stop();
            // The callback captures the fixture, so the window must not outlive it; TearDown
            // deletes the window for that reason too. Preparing at once means the result reflects
            // the events as they stood when the report was printed.
            FrmMain->showReport = [this](Platform::Report &report) {
                shown.append(report.prepare());
            };
        }
        return *FrmMain;
    }

    std::unique_ptr<TFirstForm> launcher;
    std::unique_ptr<Platform::SchedulerStorage> storage;
    QList<Platform::PreparedReport> shown;
};

TEST_F(NotebookTest, TodaysNotesOpenTheNotebookOnceAndItKeepsItsView)
{
    logIn();
    // The launcher's items of the housekeeping windows are alive.
    for (QAction *item : {launcher->N9, launcher->N16, launcher->N20, launcher->N7})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    launcher->checkReminders();
    EXPECT_EQ(FrmMain, nullptr);

    // A note today without a reminder is enough.
    storage->add(note("مراجعة", QDateTime(Platform::Clock::today(), QTime(23, 0)), 30));
    launcher->checkReminders();
    ASSERT_NE(FrmMain, nullptr);
    // The address is kept to prove below that closing and opening again reuse this window instead
    // of building another.
    TFrmMain *opened = FrmMain;
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->windowTitle(), s("المفكرة المكتبية"));
    // The launcher opened this window, not `notebook()`, so the timer and the report callback have
    // to be set here by hand.
    opened->Timer1.stop();
    opened->showReport = [this](Platform::Report &report) { shown.append(report.prepare()); };
    opened->showTodaysNotes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().text().contains(s("مراجعة")));

    // Month is chosen before closing so that the check after reopening can tell a kept view from a
    // freshly chosen one.
    opened->switchView(ViewMode::Month);
    opened->close();
    EXPECT_FALSE(opened->isVisible());
    // The note of today still exists, yet a second check must neither build a new window nor bring
    // back the one the user closed.
    launcher->checkReminders();
    EXPECT_EQ(FrmMain, opened);
    EXPECT_FALSE(opened->isVisible());

    Admin::openTaskNotebook();
    EXPECT_EQ(FrmMain, opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->cxScheduler1->viewMode(), ViewMode::Month);
    EXPECT_EQ(opened->cxScheduler1->monthView()->month().month(), Platform::Clock::today().month());
}

TEST_F(NotebookTest, PrintedListsOfADayAndOfAPeriod)
{
    const QDate day(2026, 3, 5);
    // 5 March 2026 is a Thursday, and 14 days earlier is Thursday 19 February. The series
    // therefore falls on 19 February, 26 February and 5 March, which gives the counts expected
    // below: one for the day and three for the period.
    SchedulerEvent weekly = note("اجتماع أسبوعي", QDateTime(day.addDays(-14), QTime(8, 0)), 30);
    Platform::RecurrenceRule rule;
    rule.frequency = Platform::RecurrenceRule::Frequency::Weekly;
    rule.weekDays = {Qt::Thursday};
    weekly.recurrence = rule;
    storage->add(weekly);
    storage->add(note("بلا تذكير", QDateTime(day, QTime(10, 0)), 60));

    TFrmMain &window = notebook();
    // Records which panel each print command showed. The index counts from 0, so one is added: the
    // window of a day gives 1 and that of a period gives 2.
    QList<int> panels;
    window.runDateWindow = [&](TFrmMsg &dates) {
        panels.append(dates.Panels->currentIndex() + 1);
        // All three dates are filled in whichever panel is showing, so one callback can answer
        // both windows.
        dates.DateTimePicker1->setDate(day);
        dates.DateTimePicker2->setDate(day.addDays(-14));
        dates.DateTimePicker3->setDate(day);
        return int(QDialog::Accepted);
    };
    window.printDay();
    window.printPeriod();
    EXPECT_EQ(panels, (QList<int>{1, 2}));
    ASSERT_EQ(shown.size(), 2);
    const QString dayList = shown[0].text();
    EXPECT_TRUE(dayList.contains(s("المكرة المكتبية")));
    EXPECT_EQ(dayList.count(s("اجتماع أسبوعي")), 1);
    EXPECT_TRUE(dayList.contains(s("بلا تذكير")));
    EXPECT_TRUE(dayList.contains(s("الخميس")));
    EXPECT_EQ(shown[1].text().count(s("اجتماع أسبوعي")), 3);

    // A period that ends before it begins, and a cancelled date window, print nothing.
    window.runDateWindow = [&](TFrmMsg &dates) {
        dates.DateTimePicker2->setDate(day);
        dates.DateTimePicker3->setDate(day.addDays(-1));
        return int(QDialog::Accepted);
    };
    window.printPeriod();
    // The reversed period, 5 March to 4 March, still yields a report, so the count grows to 3; it
    // is the list inside that stays without the meeting.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_FALSE(shown[2].text().contains(s("اجتماع")));
    window.runDateWindow = [](TFrmMsg &) { return int(QDialog::Rejected); };
    window.printDay();
    // Unlike the reversed period, a cancelled window prepares no report at all, so the count stays
    // at 3.
    EXPECT_EQ(shown.size(), 3);
    window.printAll();
    ASSERT_EQ(shown.size(), 4);
    // The list of all notes goes by stored events, not by occurrences: the same series that
    // counted three times in the period counts once here.
    EXPECT_EQ(shown[3].text().count(s("اجتماع أسبوعي")), 1);
}

// The printed list opens in the shared preview on its first page, while the later pages are
// still being laid out.
TEST_F(NotebookTest, ThePrintedListOpensOnItsFirstPage)
{
    TFrmPreview preview;
    // The global points at a local object, so it is set back to null before the test ends and the
    // preview is destroyed.
    FrmPreview = &preview;
    const QDate day(2026, 3, 5);
    // One note a day from 5 March to 3 May 2026 makes the list long enough to have layout work
    // left when its first page appears.
    for (int i = 0; i < 60; ++i)
        storage->add(note("مراجعة الحسابات", QDateTime(day.addDays(i), QTime(9, 0)), 30));
    // Opened directly, because `notebook()` would replace `showReport` and the list would never
    // reach the preview.
    Admin::openTaskNotebook();
    ASSERT_NE(FrmMain, nullptr);
    FrmMain->Timer1.stop();
    // This flag hides the fixture's list of the same name for the rest of the test.
    bool shown = false;
    bool preparingWhenShown = false;
    QTimer watch;
    // An interval of 0 fires on each round of the event loop, so the watch sees the preview as
    // soon as it is visible. It has to be started before `printAll()`, since the preview is open
    // only while that call runs.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Ticks before the preview shows, and those after it was handled, do nothing; the state is
        // thus taken once and the preview rejected once.
        if (shown || !preview.isVisible())
            return;
        shown = true;
        // Read before `reject()`, because closing the preview could change the answer.
        preparingWhenShown = preview.isPreparing();
        preview.reject();
    });
    watch.start();
    FrmMain->printAll();
    watch.stop();
    FrmPreview = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(preparingWhenShown);
}

TEST_F(NotebookTest, TheYearCalendarOfALeapYearHasTwentyNineDaysInFebruary)
{
    notebook().printYearCalendar(2028);
    ASSERT_EQ(shown.size(), 1);
    const Platform::PreparedReport &calendar = shown.first();
    // February is the middle month of the first row of months: its first six week lines.
    int lastDay = 0;
    int cells = 0;
    QString firstWeek;
    for (int p = 0; p < calendar.pageCount(); ++p)
        for (const Platform::ReportItem &item : calendar.page(p).items) {
            // Item names repeat for the lower rows of months, so counting stops after 6 weeks of 7
            // days. Without that limit the 31 days of the middle month in the next row would raise
            // `lastDay` above 29.
            if (!item.name.startsWith(s("D2_")) || cells >= 42)
                continue;
            // A printed figure is isolated left to right (U+2066 .. U+2069 around it).
            QString day = item.text;
            // With the isolating characters left in, `toInt()` would give 0 for each figure and
            // the text of the first week would not match.
            day.remove(QRegularExpression(s("[\\x{2066}-\\x{2069}]")));
            if (cells < 7)
                firstWeek += day.isEmpty() ? s(".") : day;
            ++cells;
            // An empty cell converts to 0 and so cannot lower the highest day found.
            lastDay = std::max(lastDay, day.toInt());
        }
    EXPECT_EQ(cells, 42);
    EXPECT_EQ(lastDay, 29);
    // 1 February 2028 is a Tuesday: Saturday to Monday of its first week are empty.
    EXPECT_EQ(firstWeek, s("...1234"));
    EXPECT_TRUE(calendar.text().contains(s("فبراير")));
    EXPECT_TRUE(calendar.text().contains(s("2028")));
}

TEST_F(NotebookTest, EachViewShowsItsDaysAndTheWorkingWeekSkipsFriday)
{
    TFrmMain &window = notebook();
    const QDate today = Platform::Clock::today();
    window.switchView(ViewMode::WorkWeek);
    const QList<QDate> days = window.cxScheduler1->dayView()->days();
    // The size is asserted before `first()` is used, since that call needs a list that is not
    // empty.
    ASSERT_EQ(days.size(), 6);
    for (const QDate &d : days)
        EXPECT_NE(d.dayOfWeek(), int(Qt::Friday));
    EXPECT_EQ(days.first().dayOfWeek(), int(Qt::Saturday));
    // The start of a week counted from Friday is the Friday on or before today, and the working
    // week begins the day after. For Wednesday 4 March 2026 that is Friday 27 February, with
    // working days from Saturday 28 February to Thursday 5 March.
    EXPECT_EQ(days.first().addDays(-1), Platform::weekStartOf(today, Qt::Friday));

    window.switchView(ViewMode::Week);
    EXPECT_EQ(window.cxScheduler1->weekView()->firstDate().dayOfWeek(), int(Qt::Friday));
    window.switchView(ViewMode::Month);
    // The first date is that of the grid, not of the month, so it may belong to the month before.
    EXPECT_EQ(window.cxScheduler1->monthView()->firstDate().dayOfWeek(), int(Qt::Friday));
    window.switchView(ViewMode::TimeGrid);
    EXPECT_EQ(window.cxScheduler1->timeGridView()->days().size(), 7);
    window.switchView(ViewMode::Year);
    EXPECT_EQ(window.cxScheduler1->yearView()->year(), today.year());
    // Back to one day: today's, or on a Friday the Saturday the working week moved it to.
    window.switchView(ViewMode::Day);
    const QDate shown = today.dayOfWeek() == Qt::Friday ? today.addDays(1) : today;
    EXPECT_EQ(window.cxScheduler1->dayView()->days(), QList<QDate>{shown});

    // The options change the views at once.
    window.findChild<QAction *>(s("TimeGridWorkingHours"))->trigger();
    // The option was switched while the day view was showing. The grid had 7 days before and has 6
    // now.
    window.switchView(ViewMode::TimeGrid);
    EXPECT_EQ(window.cxScheduler1->timeGridView()->days().size(), 6);
}

TEST_F(NotebookTest, NotesAreAddedAndOneOccurrenceChangedThroughTheEditor)
{
    TFrmMain &window = notebook();
    SchedulerControl &scheduler = *window.cxScheduler1;
    // Ahead of today, so that the series has reminders to come.
    const QDate day = Platform::Clock::today().addDays(10);
    int editors = 0;
    // Plays the user: it fills in the editor and returns the dialog's answer, while the start and
    // finish come from the arguments of `newEvent()`.
    scheduler.runEditor = [&](Platform::EventEditor &editor) {
        ++editors;
        editor.caption()->setText(s("زيارة عميل"));
        // A daily rule with a count of 3 puts notes on `day` and the two days after it; the window
        // of five days queried below is wider, so a fourth occurrence would be noticed.
        editor.setRecurrence([] {
            Platform::RecurrenceRule rule;
            rule.frequency = Platform::RecurrenceRule::Frequency::Daily;
            rule.count = 3;
            return rule;
        }());
        return int(QDialog::Accepted);
    };
    scheduler.newEvent(QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(10, 0)), false);
    EXPECT_EQ(editors, 1);
    QList<Occurrence> shownDays = storage->occurrences(QDateTime(day, QTime(0, 0)),
                                                       QDateTime(day.addDays(5), QTime(0, 0)));
    ASSERT_EQ(shownDays.size(), 3);
    // The callback never asks for a reminder, so the new note has to get one by itself.
    EXPECT_TRUE(shownDays.first().event.hasReminder());

    // The second day only moves to the afternoon.
    scheduler.askSeries = [](const Occurrence &, bool) {
        return SchedulerControl::SeriesChoice::Occurrence;
    };
    scheduler.runEditor = [&](Platform::EventEditor &editor) {
        // The editor is never put on the screen here, so `isVisible()` would be false in any case.
        // `isVisibleTo()` asks whether the button would show if the editor did.
        EXPECT_FALSE(editor.recurrenceButton()->isVisibleTo(&editor));
        editor.startTime()->setTime(QTime(14, 0));
        editor.finishTime()->setTime(QTime(15, 0));
        return int(QDialog::Accepted);
    };
    scheduler.editOccurrence(shownDays[1]);
    shownDays = storage->occurrences(QDateTime(day, QTime(0, 0)),
                                     QDateTime(day.addDays(5), QTime(0, 0)));
    // Still three: the changed occurrence takes the place of the series' own one on that day. The
    // second moves to 14:00 and the third keeps 9:00.
    ASSERT_EQ(shownDays.size(), 3);
    EXPECT_EQ(shownDays[1].event.start, QDateTime(day.addDays(1), QTime(14, 0)));
    EXPECT_EQ(shownDays[2].event.start, QDateTime(day.addDays(2), QTime(9, 0)));

    // Without overlapping, a note over another one is refused and its editor opens again.
    window.findChild<QAction *>(s("AllowOverlap"))->trigger();
    EXPECT_FALSE(scheduler.settings().allowOverlap);
    editors = 0;
    scheduler.runEditor = [&](Platform::EventEditor &editor) {
        ++editors;
        editor.caption()->setText(s("متداخل"));
        // Accepting the first time brings the refusal, and cancelling the second time ends it; a
        // callback that accepted each time would be refused and asked again without end.
        return int(editors == 1 ? QDialog::Accepted : QDialog::Rejected);
    };
    // 9:30 to 10:30 shares half an hour with the first note of the series, which lasts from 9:00
    // to 10:00.
    scheduler.newEvent(QDateTime(day, QTime(9, 30)), QDateTime(day, QTime(10, 30)), false);
    EXPECT_EQ(editors, 2);
    EXPECT_FALSE(m_messages.shown().isEmpty());
    EXPECT_EQ(storage->events().size(), 2);   // the series and its changed occurrence
}

TEST_F(NotebookTest, AllNotesAreExportedToTheChosenFile)
{
    // The caption is left empty, so the text looked for below must come from the exporter's own
    // numbering of the entries, which starts at 1.
    storage->add(note("", QDateTime(QDate(2026, 3, 5), QTime(9, 0)), 30));
    TFrmMain &window = notebook();
    const QString path = pathOf(s("notes.txt"));
    window.askExportFile = [&](const QString &suffix) {
        EXPECT_EQ(suffix, s("txt"));
        return path;
    };
    window.findChild<QAction *>(s("ExportText"))->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(s("Event 1")));
}

// Pictures of every view for a person to look at: written only when DAFATIR_SCREENSHOTS names
// a folder.
TEST_F(NotebookTest, ScreenshotsOfEachView)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    // Unset and empty variables both give an empty string here, and the skip leaves the test
    // before anything is stored or drawn.
    if (folder.isEmpty())
        GTEST_SKIP() << "DAFATIR_SCREENSHOTS not set";
    QDir().mkpath(folder);
    const QDate today = Platform::Clock::today();
    const QDate week = Platform::weekStartOf(today, Qt::Friday);
    // Events with a time get a reminder and those of a whole day get none, so the reminders window
    // further down has entries to show.
    auto add = [this](const char *caption, const QDateTime &start, int minutes, int label,
                      bool allDay = false, const char *place = "") {
        SchedulerEvent e = note(caption, start, minutes);
        e.labelColor = label;
        e.location = s(place);
        e.setAllDay(allDay);
        e.setReminder(!allDay);
        return storage->add(e);
    };
    add("اجتماع مجلس الإدارة", QDateTime(today, QTime(9, 0)), 90, 0xA8D5FF, false, "قاعة الاجتماعات");
    // Overlaps the meeting above from 9:30 to 10:30, so the pictures include two notes that share
    // the same hour.
    add("مراجعة الحسابات الشهرية", QDateTime(today, QTime(9, 30)), 120, 0xFFC2BE);
    add("غداء مع المورد", QDateTime(today, QTime(13, 0)), 60, 0xC1F49C, false, "مطعم المدينة");
    add("إجازة رسمية", QDateTime(week.addDays(1), QTime(0, 0)), 24 * 60, 0xF3E4C7, true);
    add("جرد المخزن", QDateTime(week.addDays(3), QTime(8, 0)), 240, 0xF4CE93);
    add("زيارة عميل", QDateTime(week.addDays(4), QTime(11, 0)), 60, 0);
    SchedulerEvent weekly = note("اجتماع الفريق الأسبوعي", QDateTime(week.addDays(-14), QTime(10, 0)), 45);
    Platform::RecurrenceRule rule;
    rule.frequency = Platform::RecurrenceRule::Frequency::Weekly;
    rule.weekDays = {Qt::Sunday};
    weekly.recurrence = rule;
    weekly.labelColor = 0xE0CFE9;
    storage->add(weekly);
    add("سفر إلى المؤتمر", QDateTime(today.addDays(9), QTime(0, 0)), 3 * 24 * 60, 0xC7F4FF, true);

    TFrmMain &window = notebook();
    // The window leaves any maximized state first, so that the fixed size can take effect and the
    // pictures have the same dimensions.
    window.showNormal();
    window.resize(1280, 800);
    const struct { ViewMode mode; const char *name; } views[] = {
        {ViewMode::Day, "day"}, {ViewMode::WorkWeek, "workweek"}, {ViewMode::Week, "week"},
        {ViewMode::Month, "month"}, {ViewMode::TimeGrid, "timegrid"}, {ViewMode::Year, "year"},
    };
    for (const auto &view : views) {
        window.switchView(view.mode);
        // Gives the date explicitly, because a change of view may move it: on a Friday the working
        // week would carry the following day view to Saturday.
        window.cxScheduler1->setViewMode(view.mode, today);
        // Lets the event loop lay out and paint the view before it is grabbed.
        QTest::qWait(50);
        EXPECT_TRUE(window.grab().save(QDir(folder).filePath(s(view.name) + s(".png"))));
    }

    // The editor, the recurrence window, the reminders and the date windows.
    auto grab = [&folder](QWidget &widget, const char *name) {
        widget.show();
        QTest::qWait(30);
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(s(name) + s(".png"))));
        widget.hide();
    };
    const QList<SchedulerEvent> events = storage->events();
    // The last event is only a starting value, needed because a copy must be initialised; the loop
    // replaces it with the event that has a recurrence. The changes made to `series` stay in this
    // copy and do not reach the storage.
    SchedulerEvent series = events.last();
    for (const SchedulerEvent &e : events)
        if (e.recurrence)
            series = e;
    series.setReminder(true);
    Platform::EventEditor editor(series, Platform::EventEditor::Mode::Event, Qt::Friday);
    grab(editor, "editor");
    Platform::RecurrenceDialog recurrence(series.start, series.recurrence, Qt::Friday);
    grab(recurrence, "recurrence");
    Platform::RemindersWindow reminders(*storage);
    // Asking as of 23:00 makes the timed notes of today due, whatever the hour at which the test
    // runs.
    reminders.showReminders(storage->dueReminders(QDateTime(today, QTime(23, 0))));
    grab(reminders, "reminders");
    window.FrmMsg->showPanel(2);
    grab(*window.FrmMsg, "datewindow");

    // The printed list of today's notes and the year calendar, first pages.
    window.showTodaysNotes();
    window.printYearCalendar(today.year());
    ASSERT_EQ(shown.size(), 2);
    Platform::ReportExporter::toImages(shown[0], QDir(folder).filePath(s("noteslist.png")), "PNG");
    Platform::ReportExporter::toImages(shown[1], QDir(folder).filePath(s("yearcalendar.png")),
                                       "PNG");
}

// Opened from the launcher's menu, the notebook takes the keyboard once the menu has gone, and
// Enter in its day view, before any click, opens the editor of a new note; the view has the
// keyboard again once the editor has closed. Esc then leaves the notebook, and the launcher has
// the keyboard again.
TEST_F(NotebookTest, OpenedFromTheMenuTheNotebookTakesTheKeyboardEnterMakesANoteAndEscLeaves)
{
    logIn();
    launcher->show();
    QApplication::setActiveWindow(launcher.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(launcher.get()));
    Admin::openTaskNotebook();
    // No report is printed in this test, so only the timer of the directly opened window needs
    // attention.
    FrmMain->Timer1.stop();
    TestSupport::settle();
    EXPECT_EQ(QApplication::activeWindow(), FrmMain);
    int editors = 0;
    FrmMain->cxScheduler1->runEditor = [&](Platform::EventEditor &) {
        ++editors;
        // The rejection keeps the new note out of the storage; only the number of editors opened
        // matters.
        return int(QDialog::Rejected);
    };
    // A failure stops the test here, since the next key would otherwise go to another widget; the
    // message names the one that has the focus.
    ASSERT_TRUE(TestSupport::focusIsIn(FrmMain->cxScheduler1)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(editors, 1);
    // The day view has the keyboard again once the editor has closed.
    EXPECT_EQ(QApplication::activeWindow(), FrmMain);
    EXPECT_TRUE(TestSupport::focusIsIn(FrmMain->cxScheduler1)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Escape);
    // Esc hides the window without destroying it, which is why the pointer can still be used here.
    EXPECT_FALSE(FrmMain->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), launcher.get());
}
