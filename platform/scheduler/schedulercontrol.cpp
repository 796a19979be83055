/*
 * Puts five calendar views over one storage in a stack, shows one at a time, and carries out what
 * the user asks for in them. The views only send requests: connectView() leads them to newEvent(),
 * editOccurrence(), deleteOccurrence() and the context menu, and new and edited events meet in
 * runEditorFor(), which runs the editor and writes to the storage. m_mode and m_date remember what
 * is shown; the mode is needed beside the current widget because Day and WorkWeek share the day
 * view. Switching goes through setViewMode() or showDays(), which prepare the view first, then
 * bring it forward, then emit the signals.
 */
#include "schedulercontrol.h"

#include "dayview.h"
#include "eventeditor.h"
#include "monthview.h"
#include "schedulerstorage.h"
#include "timegridview.h"
#include "weekview.h"
#include "yearview.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/keyboardholder.h"
#include "platform/messageservice.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>

namespace Platform {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

SchedulerControl::SchedulerControl(SchedulerStorage &storage, QWidget *parent)
    : QWidget(parent)
    , m_storage(storage)
{
    setObjectName(QStringLiteral("SchedulerControl"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_dayView = new DayView(storage, m_settings, this);
    m_dayView->setObjectName(QStringLiteral("DayView"));
    m_weekView = new WeekView(storage, m_settings, this);
    m_weekView->setObjectName(QStringLiteral("WeekView"));
    m_monthView = new MonthView(storage, m_settings, this);
    m_monthView->setObjectName(QStringLiteral("MonthView"));
    m_timeGridView = new TimeGridView(storage, m_settings, this);
    m_timeGridView->setObjectName(QStringLiteral("TimeGridView"));
    m_yearView = new YearView(storage, m_settings, this);
    m_yearView->setObjectName(QStringLiteral("YearView"));
    for (SchedulerView *view : std::initializer_list<SchedulerView *>{
             m_dayView, m_weekView, m_monthView, m_timeGridView, m_yearView}) {
        m_stack->addWidget(view);
        connectView(view);
    }
    // Both dialogs sit behind replaceable functions, so a caller can answer in place of the user.
    // An emptied function counts as a cancel: runEditorFor() then takes Rejected, and the series
    // question takes Cancel.
    runEditor = [](EventEditor &editor) { return editor.exec(); };
    askSeries = [this](const Occurrence &occurrence, bool deleting) {
        return defaultAskSeries(occurrence, deleting);
    };
    // Comes last because it needs the views in the stack and connected.
    setViewMode(ViewMode::Day, Platform::Clock::today());
}

SchedulerControl::~SchedulerControl() = default;

void SchedulerControl::connectView(SchedulerView *view)
{
    connect(view, &SchedulerView::editRequested, this, &SchedulerControl::editOccurrence);
    connect(view, &SchedulerView::deleteRequested, this, &SchedulerControl::deleteOccurrence);
    connect(view, &SchedulerView::newRequested, this,
            [this](const QDateTime &start, const QDateTime &finish, bool allDay) {
                newEvent(start, finish, allDay);
            });
    connect(view, &SchedulerView::contextMenuRequested, this, &SchedulerControl::showContextMenu);
    connect(view, &SchedulerView::rangeChanged, this, [this, view] {
        // Only the view shown speaks; setViewMode tells once it has switched views.
        if (view != currentView())
            return;
        // The day kept for the next view stays among the days shown.
        if (m_date < view->firstDate() || m_date > view->lastDate())
            m_date = view == m_monthView ? m_monthView->month() : view->firstDate();
        emit datesChanged();
    });
    connect(view, &SchedulerView::selectionChanged, this, &SchedulerControl::datesChanged);
}

// Day mode only reloads because showDays() also uses that mode, possibly with several days, and
// setViewMode() would replace them with a single date. The other modes are set again around the
// selected date, which makes WorkWeek choose its days anew.
void SchedulerControl::applySettings()
{
    for (SchedulerView *view : std::initializer_list<SchedulerView *>{
             m_dayView, m_weekView, m_monthView, m_timeGridView, m_yearView})
        view->settingsChanged();
    // A new first day of the week or new working days change what the views hold.
    if (m_mode == ViewMode::Day)
        m_dayView->reload();
    else
        setViewMode(m_mode, selectedDate());
}

// The cast holds because the constructor puts nothing but SchedulerView objects into the stack;
// keep it so when adding a page.
SchedulerView *SchedulerControl::currentView() const
{
    return static_cast<SchedulerView *>(m_stack->currentWidget());
}

void SchedulerControl::setViewMode(ViewMode mode, const QDate &date)
{
    m_mode = mode;
    m_date = date;
    SchedulerView *view = nullptr;
    switch (mode) {
    case ViewMode::Day:
        m_dayView->showDate(date);
        view = m_dayView;
        break;
    case ViewMode::WorkWeek: {
        // Goes through the seven days of the week and keeps the working ones. With a week that
        // begins on Saturday and Monday to Friday as working days, offsets 2 to 6 are kept, five
        // dates in all.
        QList<QDate> days;
        const QDate first = weekStartOf(date, m_settings.firstDayOfWeek);
        for (int i = 0; i < 7; ++i)
            if (m_settings.isWorkingDay(first.addDays(i).dayOfWeek()))
                days.append(first.addDays(i));
        // With no working day set, the date itself is shown, so the day view is not given an empty
        // list.
        m_dayView->showDays(days.isEmpty() ? QList<QDate>{date} : days);
        view = m_dayView;
        break;
    }
    case ViewMode::Week:
        m_weekView->showDate(date);
        view = m_weekView;
        break;
    case ViewMode::Month:
        m_monthView->showDate(date);
        view = m_monthView;
        break;
    case ViewMode::TimeGrid:
        m_timeGridView->showDate(date);
        m_timeGridView->scrollTo(date, m_settings.workStart);
        view = m_timeGridView;
        break;
    case ViewMode::Year:
        m_yearView->showDate(date);
        view = m_yearView;
        break;
    }
    m_stack->setCurrentWidget(view);
    if (view == m_dayView)
        scrollToWorkStart();
    // Emitted after the switch, so a slot that asks for firstDate() or lastDate() gets the answer
    // of the new view.
    emit viewModeChanged(mode);
    emit datesChanged();
}

// Shows the given days under Day mode, whatever their number. An empty list still goes to the day
// view but leaves m_date as it was.
void SchedulerControl::showDays(const QList<QDate> &days)
{
    m_mode = ViewMode::Day;
    if (!days.isEmpty())
        m_date = days.first();
    m_dayView->showDays(days);
    m_stack->setCurrentWidget(m_dayView);
    emit viewModeChanged(m_mode);
    emit datesChanged();
}

// Keeps the mode: WorkWeek shows the working days of today's week, while Day shows today alone,
// even if showDays() had put several days there.
void SchedulerControl::goToToday()
{
    setViewMode(m_mode, Platform::Clock::today());
}

void SchedulerControl::scrollToWorkStart()
{
    m_dayView->scrollToTime(m_settings.dayWorkingHoursOnly ? m_dayView->dayStart()
                                                           : m_settings.workStart);
}

// The selection wins when it holds an occurrence or a valid start; after that comes the date kept
// from the last switch, and the view's first day only if that date is invalid.
QDate SchedulerControl::selectedDate() const
{
    const SchedulerView::Hit &selection = currentView()->selection();
    if (selection.occurrence || selection.start.isValid())
        return currentView()->selectedDate();
    return m_date.isValid() ? m_date : currentView()->firstDate();
}

QDate SchedulerControl::firstDate() const
{
    return currentView()->firstDate();
}

QDate SchedulerControl::lastDate() const
{
    return currentView()->lastDate();
}

bool SchedulerControl::overlapsRefused(const SchedulerEvent &event, const Occurrence *editing)
{
    if (m_settings.allowOverlap)
        return false;
    // At least one second is looked up, so an event without length still asks for a real range:
    // 10:00 to 10:00 becomes 10:00:00 to 10:00:01.
    const QDateTime finish = std::max(event.finish, event.start.addSecs(1));
    for (const Occurrence &other : m_storage.occurrences(event.start, finish)) {
        // The storage still holds the occurrence at its old place, and without this an event moved
        // by a few minutes would clash with itself.
        if (editing && other == *editing)
            continue;
        // Occurrences of the same event or series do not count against it. An id of 0 means not
        // yet stored, and must not be matched with a seriesId of 0.
        if (event.id != 0 && (other.event.id == event.id || other.seriesId == event.id))
            continue;
        // Events that only touch are allowed: one from 09:00 to 10:00 does not block a start at
        // 10:00. One without length, at 10:00 exactly, has an equal start and finish and does
        // block it.
        if (other.event.finish <= event.start && other.event.start != other.event.finish)
            continue;
        Platform::messages().showMessage(s("لا يسمح بتقاطع المذكرات: هذا الوقت محجوز لمذكرة أخرى"));
        return true;
    }
    return false;
}

// `occurrence` is null for a new event. With `wholeSeries` set, `event` is the series itself and
// `occurrence` only tells which one was opened, for the overlap check. The event is taken by value
// because a refused overlap puts the typed values into it for the next round; every other outcome
// ends the loop.
void SchedulerControl::runEditorFor(SchedulerEvent event, const Occurrence *occurrence,
                                    bool wholeSeries)
{
    const bool oneOccurrence = occurrence && occurrence->isOfSeries() && !wholeSeries;
    while (true) {
        EventEditor editor(event, oneOccurrence ? EventEditor::Mode::Occurrence
                                                : EventEditor::Mode::Event,
                           m_settings.firstDayOfWeek, window());
        // The view has the keyboard again once the editor has closed, also where the display
        // activates no window then (X11 without a window manager).
        const KeyboardHolder view;
        const int result = runEditor ? runEditor(editor) : QDialog::Rejected;
        view.giveBack(&editor);
        try {
            if (result == EventEditor::DeleteResult) {
                // Deleting one occurrence leaves the rest of its series; otherwise the whole event
                // goes, and an event with id 0 has nothing stored to remove.
                if (oneOccurrence)
                    m_storage.removeOccurrence(*occurrence);
                else if (event.id != 0)
                    m_storage.remove(event.id);
                return;
            }
            if (result != QDialog::Accepted)
                return;
            const SchedulerEvent edited = editor.event();
            if (overlapsRefused(edited, occurrence)) {
                event = edited;   // the editor opens again with what was typed
                continue;
            }
            if (edited.id == 0)
                m_storage.add(edited);
            else if (oneOccurrence)
                m_storage.changeOccurrence(*occurrence, edited);
            else
                m_storage.update(edited);
            return;
        } catch (const AppError &error) {
            showError(error);
            return;
        }
    }
}

void SchedulerControl::newEvent(const QDateTime &start, const QDateTime &finish, bool allDay,
                                bool recurring)
{
    SchedulerEvent event;
    event.setAllDay(allDay);
    event.start = allDay ? QDateTime(start.date(), QTime(0, 0)) : start;
    // An all-day event ends at midnight after its last day and lasts at least one day: a slot on
    // the 5th from 14:00 to 14:30 becomes the 5th 00:00 to the 6th 00:00. A timed event whose
    // finish lies before its start gets the start as its finish.
    event.finish = allDay ? QDateTime(std::max(finish.date(), start.date().addDays(1)), QTime(0, 0))
                          : std::max(finish, start);
    event.setReminder(!allDay);
    event.reminderMinutes = 15;
    // The rule offered at first is weekly on the start's own weekday, so a Monday start gives
    // weekDays {1}. The fields left alone keep their defaults: every week, with no count and no
    // end date.
    if (recurring) {
        RecurrenceRule rule;
        rule.frequency = RecurrenceRule::Frequency::Weekly;
        rule.weekDays = {start.date().dayOfWeek()};
        rule.weekStart = m_settings.firstDayOfWeek;
        event.recurrence = rule;
    }
    runEditorFor(event, nullptr, false);
}

void SchedulerControl::editOccurrence(const Occurrence &requested)
{
    const Occurrence occurrence = requested;   // the views read their rows again meanwhile
    if (!occurrence.isOfSeries()) {
        runEditorFor(occurrence.event, &occurrence, false);
        return;
    }
    const SeriesChoice choice = askSeries ? askSeries(occurrence, false) : SeriesChoice::Cancel;
    if (choice == SeriesChoice::Cancel)
        return;
    if (choice == SeriesChoice::Occurrence) {
        runEditorFor(occurrence.event, &occurrence, false);
        return;
    }
    try {
        // The series is read from the storage by its id, as the occurrence in hand describes a
        // single time. If the storage no longer has it, no editor opens.
        if (const std::optional<SchedulerEvent> series = m_storage.event(occurrence.seriesId))
            runEditorFor(*series, &occurrence, true);
    } catch (const AppError &error) {
        showError(error);
    }
}

void SchedulerControl::deleteOccurrence(const Occurrence &requested)
{
    const Occurrence occurrence = requested;
    try {
        if (!occurrence.isOfSeries()) {
            if (Platform::messages().confirm(s("هل تريد حذف هذه المذكرة ؟"), s("تأكيد الحذف")))
                m_storage.remove(occurrence.event.id);
            return;
        }
        // No further confirmation follows for a series, since this question already offers a way
        // to cancel.
        switch (askSeries ? askSeries(occurrence, true) : SeriesChoice::Cancel) {
        case SeriesChoice::Occurrence:
            m_storage.removeOccurrence(occurrence);
            break;
        case SeriesChoice::Series:
            m_storage.remove(occurrence.seriesId);
            break;
        case SeriesChoice::Cancel:
            break;
        }
    } catch (const AppError &error) {
        showError(error);
    }
}

SchedulerControl::SeriesChoice SchedulerControl::defaultAskSeries(const Occurrence &occurrence,
                                                                  bool deleting)
{
    QMessageBox box(QMessageBox::Question, deleting ? s("حذف مذكرة متكررة") : s("فتح مذكرة متكررة"),
                    s("\"") + occurrence.event.caption + s("\" مذكرة متكررة."), QMessageBox::NoButton,
                    window());
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton *one = box.addButton(deleting ? s("حذف هذه المرة فقط") : s("فتح هذه المرة فقط"),
                                     QMessageBox::AcceptRole);
    QPushButton *all = box.addButton(deleting ? s("حذف السلسلة كلها") : s("فتح السلسلة كلها"),
                                     QMessageBox::AcceptRole);
    box.addButton(s("إلغاء"), QMessageBox::RejectRole);
    // Enter takes the narrower choice, so a hasty key press touches one occurrence and not the
    // whole series.
    box.setDefaultButton(one);
    const KeyboardHolder view;
    box.exec();
    view.giveBack(&box);
    // With buttons of one's own, the result of exec() does not tell them apart, so the clicked
    // button is compared. Whatever is neither of the two counts as Cancel.
    if (box.clickedButton() == one)
        return SeriesChoice::Occurrence;
    if (box.clickedButton() == all)
        return SeriesChoice::Series;
    return SeriesChoice::Cancel;
}

void SchedulerControl::showContextMenu(const QPoint &globalPosition)
{
    SchedulerView *view = currentView();
    const SchedulerView::Hit selection = view->selection();
    QMenu menu(this);
    menu.setLayoutDirection(Qt::RightToLeft);
    if (selection.occurrence) {
        // The actions capture copies, so they still hold the right occurrence if the view's
        // selection changes while the menu is open.
        const Occurrence occurrence = *selection.occurrence;
        menu.addAction(s("فتح"), this, [this, occurrence] { editOccurrence(occurrence); });
        menu.addAction(s("حذف"), this, [this, occurrence] { deleteOccurrence(occurrence); });
    } else {
        // Without a selected time the new event starts on the selected date when work starts and
        // lasts one slot: with 08:00 and 30 minutes per slot, 08:00 to 08:30.
        const QDateTime start = selection.start.isValid()
            ? selection.start : QDateTime(selectedDate(), m_settings.workStart);
        const QDateTime finish = selection.start.isValid()
            ? selection.finish : start.addSecs(qint64(m_settings.minutesPerSlot) * 60);
        const bool allDay = selection.allDay;
        menu.addAction(s("مذكرة جديدة"), this, [this, start, finish, allDay] {
            newEvent(start, finish, allDay);
        });
        menu.addAction(s("مذكرة جديدة طوال اليوم"), this, [this, start] {
            newEvent(start, start.addDays(1), true);
        });
        menu.addAction(s("مذكرة متكررة جديدة"), this, [this, start, finish, allDay] {
            newEvent(start, finish, allDay, true);
        });
    }
    menu.addSeparator();
    menu.addAction(s("اليوم"), this, &SchedulerControl::goToToday);
    menu.addAction(s("اذهب الى تاريخ محدد"), this, &SchedulerControl::goToDateRequested);
    menu.exec(globalPosition);
}

} // namespace Platform
