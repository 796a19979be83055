#pragma once

#include "schedulerevent.h"

#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace Platform {

class SchedulerStorage;

// The reminders window: the reminders that have fallen due, with the subject, the start and
// how long until it (or how long since), and the buttons to dismiss the chosen one or all of
// them, to open the event, or to be reminded again after a chosen time. It is shown, without
// taking the focus away from the user's work, each time reminders fall due.
class RemindersWindow : public QDialog
{
    Q_OBJECT

public:
    explicit RemindersWindow(SchedulerStorage &storage, QWidget *parent = nullptr);
    ~RemindersWindow() override;

    // The time the window reckons from (the clock; tests set their own).
    std::function<QDateTime()> now;

    // Lists `reminders` and shows the window.
    void showReminders(const QList<Platform::Occurrence> &reminders);
    const QList<Occurrence> &reminders() const { return m_reminders; }
    QTreeWidget *list() const { return m_list; }
    QComboBox *snoozeChoice() const { return m_snoozeChoice; }

    void dismissSelected();
    void dismissAll();
    void snoozeSelected();

    // "in 15 minutes", "2 hours ago" in Arabic.
    static QString dueText(const QDateTime &start, const QDateTime &at);

signals:
    void openRequested(const Platform::Occurrence &occurrence);

private:
    QDateTime currentTime() const;
    void fill();
    QList<int> chosenRows() const;
    // Runs `settle` on each chosen reminder, then takes them off the list (the window hides
    // when none is left).
    void settleChosen(const std::function<void(const Platform::Occurrence &)> &settle);

    SchedulerStorage &m_storage;
    QList<Occurrence> m_reminders;
    QTreeWidget *m_list = nullptr;
    QComboBox *m_snoozeChoice = nullptr;
};

} // namespace Platform
