#pragma once

#include "schedulerevent.h"

#include "platform/clock.h"
#include "schedulersettings.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace Platform {

class DayView;
class EventEditor;
class MonthView;
class SchedulerStorage;
class SchedulerView;
class TimeGridView;
class WeekView;
class YearView;

// The scheduler control: the calendar views over one storage, with the settings they share,
// and the editing every view offers (new events, opening, deleting, with the choice between one
// occurrence and the whole series of a recurring event). Editors and questions run through
// replaceable functions, so that tests can answer them.
//
//     Platform::SchedulerControl scheduler(storage, window);
//     scheduler.settings().firstDayOfWeek = Qt::Friday;
//     scheduler.setViewMode(SchedulerControl::ViewMode::Month, Platform::Clock::today());
class SchedulerControl : public QWidget
{
    Q_OBJECT

public:
    enum class ViewMode { Day, WorkWeek, Week, Month, TimeGrid, Year };
    // Which part of a recurring series an action is for.
    enum class SeriesChoice { Occurrence, Series, Cancel };

    explicit SchedulerControl(SchedulerStorage &storage, QWidget *parent = nullptr);
    ~SchedulerControl() override;

    SchedulerStorage &storage() const { return m_storage; }
    SchedulerSettings &settings() { return m_settings; }
    const SchedulerSettings &settings() const { return m_settings; }
    // Lays the views out again after the settings changed.
    void applySettings();

    ViewMode viewMode() const { return m_mode; }
    // Shows `date` in a view: the day, the working days of its week, its week, month, the
    // time grid of its week, its year.
    void setViewMode(ViewMode mode, const QDate &date);
    // Shows these days in the day view.
    void showDays(const QList<QDate> &days);
    void goToToday();
    // Scrolls the hours of the day view to the start of the working day.
    void scrollToWorkStart();

    SchedulerView *currentView() const;
    DayView *dayView() const { return m_dayView; }
    WeekView *weekView() const { return m_weekView; }
    MonthView *monthView() const { return m_monthView; }
    TimeGridView *timeGridView() const { return m_timeGridView; }
    YearView *yearView() const { return m_yearView; }
    // The first day of the selection, or the day last shown when nothing is selected.
    QDate selectedDate() const;
    QDate firstDate() const;
    QDate lastDate() const;

    // Editing, as the views and menus ask for it.
    void newEvent(const QDateTime &start, const QDateTime &finish, bool allDay,
                  bool recurring = false);
    void editOccurrence(const Occurrence &requested);
    void deleteOccurrence(const Occurrence &requested);

    // Runs an editor and returns its result (exec by default).
    std::function<int(EventEditor &editor)> runEditor;
    // Asks whether to open or delete one occurrence or the whole series.
    std::function<SeriesChoice(const Occurrence &occurrence, bool deleting)> askSeries;

signals:
    void viewModeChanged(Platform::SchedulerControl::ViewMode mode);
    // The days shown or selected changed.
    void datesChanged();
    void goToDateRequested();

private:
    void connectView(SchedulerView *view);
    void showContextMenu(const QPoint &globalPosition);
    // Saves an edited event: false (after telling the user) when it would take the time of
    // another event while overlapping is not allowed.
    bool overlapsRefused(const SchedulerEvent &event, const Occurrence *editing);
    void runEditorFor(SchedulerEvent event, const Occurrence *occurrence, bool wholeSeries);
    SeriesChoice defaultAskSeries(const Occurrence &occurrence, bool deleting);

    SchedulerStorage &m_storage;
    SchedulerSettings m_settings;
    ViewMode m_mode = ViewMode::Day;
    QDate m_date;   // the day last asked for
    QStackedLayout *m_stack = nullptr;
    DayView *m_dayView = nullptr;
    WeekView *m_weekView = nullptr;
    MonthView *m_monthView = nullptr;
    TimeGridView *m_timeGridView = nullptr;
    YearView *m_yearView = nullptr;
};

} // namespace Platform
