#pragma once

#include "schedulerevent.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace Platform {

// The event editor: subject, place, label, start and end (dates and times; an all-day event
// takes whole days, its end date the last day it covers), availability, reminder and its lead
// time, the note, and for a single event or a series the recurrence (through the recurrence
// window). OK checks the times and the lengths the table keeps; "حذف" closes the editor
// asking its caller to delete the event.
//
//     EventEditor editor(event, EventEditor::Mode::Event, Qt::Friday, window);
//     if (editor.exec() == QDialog::Accepted) storage.update(editor.event());
class EventEditor : public QDialog
{
    Q_OBJECT

public:
    // Editing one occurrence of a series leaves its recurrence alone.
    enum class Mode { Event, Occurrence };
    // What the dialog returns besides Accepted and Rejected.
    static constexpr int DeleteResult = 2;
    // The longest subject, place and note the table keeps.
    static constexpr int MaxTextLength = 255;

    EventEditor(const SchedulerEvent &event, Mode mode, int firstDayOfWeek,
                QWidget *parent = nullptr);
    ~EventEditor() override;

    // The event as edited.
    SchedulerEvent event() const;
    // Checks the entries; shows why and returns false when they cannot be kept.
    bool validate();

    // Runs the recurrence window for the current times (replaced in tests).
    std::function<void(EventEditor &editor)> editRecurrence;
    void setRecurrence(const std::optional<RecurrenceRule> &rule);
    const std::optional<RecurrenceRule> &recurrence() const { return m_recurrence; }

    QLineEdit *caption() const { return m_caption; }
    QLineEdit *location() const { return m_location; }
    QComboBox *label() const { return m_label; }
    QDateEdit *startDate() const { return m_startDate; }
    QTimeEdit *startTime() const { return m_startTime; }
    QDateEdit *finishDate() const { return m_finishDate; }
    QTimeEdit *finishTime() const { return m_finishTime; }
    QCheckBox *allDay() const { return m_allDay; }
    QComboBox *state() const { return m_state; }
    QCheckBox *reminder() const { return m_reminder; }
    QComboBox *reminderMinutes() const { return m_reminderMinutes; }
    QPlainTextEdit *message() const { return m_message; }
    QPushButton *recurrenceButton() const { return m_recurrenceButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }

    // The lead times offered for reminders, in minutes.
    static const QList<int> &reminderChoices();
    static QString reminderText(int minutes);

private:
    void allDayToggled(bool on);
    void showRecurrence();

    SchedulerEvent m_event;
    Mode m_mode;
    int m_firstDayOfWeek;
    std::optional<RecurrenceRule> m_recurrence;
    QLineEdit *m_caption = nullptr;
    QLineEdit *m_location = nullptr;
    QComboBox *m_label = nullptr;
    QDateEdit *m_startDate = nullptr;
    QTimeEdit *m_startTime = nullptr;
    QDateEdit *m_finishDate = nullptr;
    QTimeEdit *m_finishTime = nullptr;
    QCheckBox *m_allDay = nullptr;
    QComboBox *m_state = nullptr;
    QCheckBox *m_reminder = nullptr;
    QComboBox *m_reminderMinutes = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLabel *m_recurrenceText = nullptr;
    QPushButton *m_recurrenceButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};

} // namespace Platform
