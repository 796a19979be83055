/*
 * Builds a dialog around a copy of an event and hands back an edited copy; saving or deleting is
 * left to the caller. The constructor fills the widgets from the event, and event() reads them
 * back over the copy in m_event. The recurrence has no input widget of its own: it lives in
 * m_recurrence, is changed through setRecurrence() and is shown as text. OK closes the dialog only
 * when validate() accepts what event() returns, while the delete button closes it with its own
 * result and without that check.
 */
#include "eventeditor.h"

#include "readingformat.h"
#include "recurrencedialog.h"
#include "schedulersettings.h"

#include "platform/messageservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace Platform {

namespace {

// The Arabic literals here are read as UTF-8, so the source must stay in that encoding.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A colour of 0 gives a white square; the grey frame keeps it visible on a white list.
QIcon colorIcon(int color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(color ? QColor::fromRgb(QRgb(color) | 0xFF000000u) : QColor(Qt::white));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

} // namespace

// The order here is the order in the list. The list is static, so the returned reference stays
// valid.
const QList<int> &EventEditor::reminderChoices()
{
    static const QList<int> minutes = {0, 5, 10, 15, 30, 60, 120, 180, 720, 1440, 2880, 10080};
    return minutes;
}

// Arabic has separate words for one and two of a thing, so 60, 120, 1440 and 2880 get their own,
// while 180 becomes the number 3 with the plural. Hours and days are whole divisions and 10080 or
// more reads as a week, so this suits the values of reminderChoices(); the constructor words other
// lead times itself.
QString EventEditor::reminderText(int minutes)
{
    if (minutes == 0)
        return s("عند البدء");
    if (minutes < 60)
        return QString::number(minutes) + s(" دقيقة");
    if (minutes < 1440)
        return minutes == 60 ? s("ساعة") : minutes == 120 ? s("ساعتان")
                                                          : QString::number(minutes / 60) + s(" ساعات");
    if (minutes < 10080)
        return minutes == 1440 ? s("يوم") : minutes == 2880 ? s("يومان")
                                                            : QString::number(minutes / 1440) + s(" أيام");
    return s("أسبوع");
}

// Widgets are filled before their signals are connected, so the first enabled states are set by
// hand.
EventEditor::EventEditor(const SchedulerEvent &event, Mode mode, int firstDayOfWeek,
                         QWidget *parent)
    : QDialog(parent)
    , m_event(event)
    , m_mode(mode)
    , m_firstDayOfWeek(firstDayOfWeek)
    , m_recurrence(event.recurrence)
{
    setObjectName(QStringLiteral("EventEditor"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(event.caption.isEmpty() ? s("مذكرة") : s("مذكرة - ") + event.caption);

    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    layout->addLayout(fields);
    int row = 0;
    // Adds a caption and a widget that by default fills the other three of the four columns. It
    // advances the shared row counter, which the rows built by hand below must do as well.
    auto addRow = [&](const char *caption, QWidget *widget, int span = 3) {
        fields->addWidget(new QLabel(s(caption), this), row, 0);
        fields->addWidget(widget, row, 1, 1, span);
        ++row;
    };
    m_caption = new QLineEdit(event.caption, this);
    m_caption->setObjectName(QStringLiteral("Caption"));
    // The line edits enforce the limit themselves. The note's editor has no such setting, which is
    // why validate() checks its length.
    m_caption->setMaxLength(MaxTextLength);
    addRow("الموضوع:", m_caption);
    m_location = new QLineEdit(event.location, this);
    m_location->setObjectName(QStringLiteral("Location"));
    m_location->setMaxLength(MaxTextLength);
    m_label = new QComboBox(this);
    m_label->setObjectName(QStringLiteral("Label"));
    // Each entry carries its colour as data, and event() takes the label from there, not from the
    // index.
    for (const SchedulerLabel &label : schedulerLabels())
        m_label->addItem(colorIcon(label.color), s(label.name), label.color);
    const int labelIndex = m_label->findData(event.labelColor);
    // findData() returns -1 for a colour that no label has; the first entry is then chosen.
    m_label->setCurrentIndex(labelIndex < 0 ? 0 : labelIndex);
    fields->addWidget(new QLabel(s("المكان:"), this), row, 0);
    fields->addWidget(m_location, row, 1);
    fields->addWidget(new QLabel(s("التصنيف:"), this), row, 2);
    fields->addWidget(m_label, row, 3);
    ++row;

    auto *times = new QGroupBox(this);
    auto *timesLayout = new QGridLayout(times);
    m_startDate = new QDateEdit(times);
    m_startDate->setObjectName(QStringLiteral("StartDate"));
    m_startDate->setCalendarPopup(true);
    setReadingFormat(m_startDate, QStringLiteral("dd/MM/yyyy"));
    m_startTime = new QTimeEdit(times);
    m_startTime->setObjectName(QStringLiteral("StartTime"));
    setReadingFormat(m_startTime, QStringLiteral("HH:mm"));
    m_finishDate = new QDateEdit(times);
    m_finishDate->setObjectName(QStringLiteral("FinishDate"));
    m_finishDate->setCalendarPopup(true);
    setReadingFormat(m_finishDate, QStringLiteral("dd/MM/yyyy"));
    m_finishTime = new QTimeEdit(times);
    m_finishTime->setObjectName(QStringLiteral("FinishTime"));
    setReadingFormat(m_finishTime, QStringLiteral("HH:mm"));
    m_allDay = new QCheckBox(s("طوال اليوم"), times);
    m_allDay->setObjectName(QStringLiteral("AllDay"));
    timesLayout->addWidget(new QLabel(s("البداية:"), times), 0, 0);
    timesLayout->addWidget(m_startDate, 0, 1);
    timesLayout->addWidget(m_startTime, 0, 2);
    timesLayout->addWidget(m_allDay, 0, 3);
    timesLayout->addWidget(new QLabel(s("النهاية:"), times), 1, 0);
    timesLayout->addWidget(m_finishDate, 1, 1);
    timesLayout->addWidget(m_finishTime, 1, 2);
    m_recurrenceText = new QLabel(times);
    m_recurrenceText->setObjectName(QStringLiteral("RecurrenceText"));
    m_recurrenceText->setWordWrap(true);
    timesLayout->addWidget(m_recurrenceText, 2, 0, 1, 4);
    fields->addWidget(times, row++, 0, 1, 4);

    m_startDate->setDate(event.start.date());
    m_startTime->setTime(event.start.time());
    // An all-day event ends at midnight after its last day; the editor shows that last day.
    const bool allDay = event.isAllDay();
    // An all-day event finishing on 3 March at 00:00 shows 2 March, and event() adds the day back.
    // An event of no length is left as it is, since taking a day off would put its end before its
    // start.
    m_finishDate->setDate(allDay && event.finish > event.start && event.finish.time() == QTime(0, 0)
                              ? event.finish.date().addDays(-1) : event.finish.date());
    m_finishTime->setTime(event.finish.time());
    m_allDay->setChecked(allDay);
    // The signal is not connected yet, and setting an unticked box to false would not emit it
    // anyway, so the time fields are set up here.
    allDayToggled(allDay);
    connect(m_allDay, &QCheckBox::toggled, this, &EventEditor::allDayToggled);

    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("State"));
    // The order must match the values of SchedulerEvent::State, because the index is set from the
    // state and cast back in event().
    for (const char *name : {"متاح", "مبدئي", "مشغول", "خارج المكتب"})
        m_state->addItem(s(name));
    m_state->setCurrentIndex(int(event.state));
    m_reminder = new QCheckBox(s("تذكير قبل:"), this);
    m_reminder->setObjectName(QStringLiteral("Reminder"));
    m_reminder->setChecked(event.hasReminder());
    m_reminderMinutes = new QComboBox(this);
    m_reminderMinutes->setObjectName(QStringLiteral("ReminderMinutes"));
    for (int minutes : reminderChoices())
        m_reminderMinutes->addItem(reminderText(minutes), minutes);
    int minutesIndex = m_reminderMinutes->findData(event.reminderMinutes);
    // A lead time that is not offered, such as 45 minutes, is added as a last entry. Otherwise
    // opening and accepting the event would change it.
    if (minutesIndex < 0) {
        m_reminderMinutes->addItem(QString::number(event.reminderMinutes) + s(" دقيقة"),
                                   event.reminderMinutes);
        minutesIndex = m_reminderMinutes->count() - 1;
    }
    m_reminderMinutes->setCurrentIndex(minutesIndex);
    m_reminderMinutes->setEnabled(event.hasReminder());
    connect(m_reminder, &QCheckBox::toggled, m_reminderMinutes, &QWidget::setEnabled);
    fields->addWidget(m_reminder, row, 0);
    fields->addWidget(m_reminderMinutes, row, 1);
    fields->addWidget(new QLabel(s("الحالة:"), this), row, 2);
    fields->addWidget(m_state, row, 3);
    ++row;

    m_message = new QPlainTextEdit(event.message, this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setMinimumHeight(90);
    layout->addWidget(new QLabel(s("ملاحظات:"), this));
    layout->addWidget(m_message, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto *ok = new QPushButton(s("موافق"), this);
    ok->setObjectName(QStringLiteral("BOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(s("إلغاء"), this);
    cancel->setObjectName(QStringLiteral("BCancel"));
    m_recurrenceButton = new QPushButton(s("تكرار..."), this);
    m_recurrenceButton->setObjectName(QStringLiteral("BRecurrence"));
    // A single occurrence must not change the rule of its series, so it gets no button for it.
    m_recurrenceButton->setVisible(mode == Mode::Event);
    m_deleteButton = new QPushButton(s("حذف"), this);
    m_deleteButton->setObjectName(QStringLiteral("BDelete"));
    // An event with id 0 has no delete button.
    m_deleteButton->setVisible(event.id != 0);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_recurrenceButton);
    buttons->addWidget(m_deleteButton);
    // When a check fails the window stays open with the entries as they are.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (validate())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // exec() returns this value, which differs from Accepted and Rejected, so the caller can tell
    // a deletion from the other ways out.
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { done(DeleteResult); });
    editRecurrence = [this](EventEditor &editor) {
        // Takes the start from the widgets, so the recurrence window works with times changed here
        // but not yet accepted. Cancelling that window leaves the rule as it was.
        const SchedulerEvent current = editor.event();
        RecurrenceDialog dialog(current.start, m_recurrence, m_firstDayOfWeek, this);
        const int result = dialog.exec();
        if (result == QDialog::Accepted)
            editor.setRecurrence(dialog.rule());
        else if (result == RecurrenceDialog::RemoveResult)
            editor.setRecurrence(std::nullopt);
    };
    // The function is looked up at each click, so one assigned after construction is used. Calling
    // an empty std::function would throw, hence the test.
    connect(m_recurrenceButton, &QPushButton::clicked, this, [this] {
        if (editRecurrence)
            editRecurrence(*this);
    });
    showRecurrence();
    m_caption->setFocus();
    resize(560, 420);
}

EventEditor::~EventEditor() = default;

// Only disables the time fields; their values stay and count again when the box is unticked.
void EventEditor::allDayToggled(bool on)
{
    m_startTime->setEnabled(!on);
    m_finishTime->setEnabled(!on);
}

// Changes the dialog's own rule and its text; the rule reaches a SchedulerEvent only through
// event().
void EventEditor::setRecurrence(const std::optional<RecurrenceRule> &rule)
{
    m_recurrence = rule;
    showRecurrence();
}

// Without a rule the label is hidden as well as emptied, so it takes no room in the group.
void EventEditor::showRecurrence()
{
    m_recurrenceText->setVisible(m_recurrence.has_value());
    m_recurrenceText->setText(m_recurrence ? s("التكرار: ") + m_recurrence->describe() : QString());
}

// Can be called at any time, as it changes nothing in the dialog. It starts from the original
// event, so whatever has no widget here, such as the id, is kept.
SchedulerEvent EventEditor::event() const
{
    SchedulerEvent e = m_event;
    e.caption = m_caption->text();
    e.location = m_location->text();
    e.labelColor = m_label->currentData().toInt();
    // Must come before the test below, which asks the copy and not the check box.
    e.setAllDay(m_allDay->isChecked());
    if (e.isAllDay()) {
        e.start = QDateTime(m_startDate->date(), QTime(0, 0));
        // The date shown is the last day covered, while the stored finish is the midnight after
        // it: 2 March becomes 3 March at 00:00.
        e.finish = QDateTime(m_finishDate->date().addDays(1), QTime(0, 0));
    } else {
        e.start = QDateTime(m_startDate->date(), m_startTime->time());
        e.finish = QDateTime(m_finishDate->date(), m_finishTime->time());
    }
    e.state = SchedulerEvent::State(m_state->currentIndex());
    e.setReminder(m_reminder->isChecked());
    e.reminderMinutes = m_reminderMinutes->currentData().toInt();
    e.message = m_message->toPlainText();
    // For a single occurrence the recurrence copied from the original event stays.
    if (m_mode == Mode::Event)
        e.recurrence = m_recurrence;
    return e;
}

// Checks the result of event(), so the values tested are the ones a caller will get. Stops at the
// first problem, shows its message and moves the focus to the field concerned.
bool EventEditor::validate()
{
    const SchedulerEvent e = event();
    // Equal times pass, so an event of no length is allowed.
    if (e.finish < e.start) {
        Platform::messages().showMessage(s("تاريخ النهاية يجب أن يكون بعد تاريخ البداية"));
        m_finishDate->setFocus();
        return false;
    }
    // The size counts UTF-16 units, line breaks included.
    if (e.message.size() > MaxTextLength) {
        Platform::messages().showMessage(s("الملاحظات أطول من 255 حرفاً"));
        m_message->setFocus();
        return false;
    }
    return true;
}

} // namespace Platform
