/*
 * Lists the reminders that have fallen due and lets the user settle them in the storage or ask for
 * an event to be opened. showReminders() takes over a list and fill() turns it into rows;
 * dismissing and snoozing both go through settleChosen(), which calls the storage, drops the
 * chosen rows and fills the list again. Row n of m_list stands for m_reminders[n], so a change to
 * m_reminders has to be followed by fill() before rows are used as indexes again.
 */
#include "reminderswindow.h"

#include "schedulerstorage.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messageservice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Platform {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Rounds down to whole units of the largest kind that fits: 59 stays in minutes, 90 gives 1 hour,
// 1439 gives 23 hours and 2880 gives 2 days. A negative value would end in the minutes branch
// whatever its size, so dueText() turns the sign before calling.
QString amount(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + s(" دقيقة");
    if (minutes < 1440)
        return QString::number(minutes / 60) + s(" ساعة");
    return QString::number(minutes / 1440) + s(" يوم");
}

} // namespace

RemindersWindow::RemindersWindow(SchedulerStorage &storage, QWidget *parent)
    : QDialog(parent)
    , m_storage(storage)
{
    setObjectName(QStringLiteral("RemindersWindow"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("التذكير"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ReminderList"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({s("الموضوع"), s("موعد البدء"), s("الوقت المتبقي")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // While this is on, the last column is stretched whatever its resize mode; with it off the
    // spare width goes to the subject.
    m_list->header()->setStretchLastSection(false);
    layout->addWidget(m_list, 1);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const int row = m_list->indexOfTopLevelItem(item);
        if (row >= 0 && row < m_reminders.size())
            emit openRequested(m_reminders[row]);
    });

    auto *buttons = new QHBoxLayout;
    auto *dismissAllButton = new QPushButton(s("إغلاق الكل"), this);
    dismissAllButton->setObjectName(QStringLiteral("BDismissAll"));
    auto *openButton = new QPushButton(s("فتح المذكرة"), this);
    openButton->setObjectName(QStringLiteral("BOpen"));
    auto *dismissButton = new QPushButton(s("إغلاق التذكير"), this);
    dismissButton->setObjectName(QStringLiteral("BDismiss"));
    buttons->addWidget(dismissAllButton);
    buttons->addStretch();
    buttons->addWidget(openButton);
    buttons->addWidget(dismissButton);
    layout->addLayout(buttons);

    auto *snooze = new QHBoxLayout;
    snooze->addWidget(new QLabel(s("ذكرني مرة أخرى بعد:"), this));
    m_snoozeChoice = new QComboBox(this);
    m_snoozeChoice->setObjectName(QStringLiteral("SnoozeChoice"));
    // The minutes travel as the item's data, which snoozeSelected() reads back; the text is only
    // for display.
    for (int minutes : {5, 10, 15, 30, 60, 120, 240, 1440})
        m_snoozeChoice->addItem(amount(minutes), minutes);
    m_snoozeChoice->setCurrentIndex(0);
    snooze->addWidget(m_snoozeChoice, 1);
    auto *snoozeButton = new QPushButton(s("تأجيل"), this);
    snoozeButton->setObjectName(QStringLiteral("BSnooze"));
    snooze->addWidget(snoozeButton);
    layout->addLayout(snooze);

    connect(dismissButton, &QPushButton::clicked, this, &RemindersWindow::dismissSelected);
    connect(dismissAllButton, &QPushButton::clicked, this, &RemindersWindow::dismissAll);
    connect(snoozeButton, &QPushButton::clicked, this, &RemindersWindow::snoozeSelected);
    connect(openButton, &QPushButton::clicked, this, [this] {
        // Just one event is opened: with rows 1 and 3 chosen, the rows come in ascending order and
        // row 1 is taken.
        const QList<int> rows = chosenRows();
        if (!rows.isEmpty())
            emit openRequested(m_reminders[rows.first()]);
    });
    resize(520, 300);
}

RemindersWindow::~RemindersWindow() = default;

QDateTime RemindersWindow::currentTime() const
{
    return now ? now() : Platform::Clock::now();
}

// The division cuts toward zero, so from 59 seconds before the start to 59 seconds after it the
// text is "now". A start 90 seconds ago gives -90 / 60 = -1, shown as one minute since.
QString RemindersWindow::dueText(const QDateTime &start, const QDateTime &at)
{
    const qint64 minutes = at.secsTo(start) / 60;
    if (minutes == 0)
        return s("الآن");
    if (minutes > 0)
        return s("بعد ") + amount(minutes);
    return s("منذ ") + amount(-minutes);
}

// The new list replaces the old one, so a reminder that is not in it leaves the window.
void RemindersWindow::showReminders(const QList<Occurrence> &reminders)
{
    m_reminders = reminders;
    fill();
    if (!isVisible())
        show();
    raise();
}

void RemindersWindow::fill()
{
    m_list->clear();
    const QDateTime at = currentTime();
    for (const Occurrence &o : std::as_const(m_reminders)) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, o.event.caption.isEmpty() ? s("(بلا موضوع)") : o.event.caption);
        // Dates and times read left to right inside the right-to-left list.
        item->setText(1, QChar(0x2066) + o.event.start.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                             + QChar(0x2069));
        item->setText(2, dueText(o.event.start, at));
    }
    // This also selects the row, so the buttons have a reminder to act on before the user clicks
    // one.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

QList<int> RemindersWindow::chosenRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem *item : m_list->selectedItems())
        rows.append(m_list->indexOfTopLevelItem(item));
    // The selection comes in no promised order, while settleChosen() and the open button need
    // ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RemindersWindow::settleChosen(const std::function<void(const Occurrence &)> &settle)
{
    const QList<int> rows = chosenRows();
    try {
        for (int row : rows)
            settle(m_reminders[row]);
    } catch (const AppError &error) {
        Platform::messages().showMessage(error.userMessage());
    }
    // Going from the highest row down keeps the remaining indexes right: with rows 0 and 2 chosen,
    // removing 0 first would move the other one to row 1.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_reminders.removeAt(*it);
    fill();
    if (m_reminders.isEmpty())
        hide();
}

void RemindersWindow::dismissSelected()
{
    settleChosen([this](const Occurrence &reminder) { m_storage.dismissReminder(reminder); });
}

void RemindersWindow::dismissAll()
{
    m_list->selectAll();
    dismissSelected();
}

void RemindersWindow::snoozeSelected()
{
    // Reckoned once, from the present and not from an event's start, so the chosen reminders share
    // one moment: 10 minutes picked at 09:00 gives 09:10 for each.
    const QDateTime until = currentTime().addSecs(qint64(m_snoozeChoice->currentData().toInt()) * 60);
    settleChosen([this, until](const Occurrence &reminder) {
        m_storage.snoozeReminder(reminder, until);
    });
}

} // namespace Platform
