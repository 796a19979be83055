/*
 * Lets a widget that must hold some date also show none, by making 01/01/1900 stand for "no date";
 * dateValue() and setDateValue() translate between the two. A changed date comes through
 * onDateChanged(), which puts the dataset in edit state and marks the change pending; commit()
 * then writes it on editingFinished() or a calendar pick. Typed text is marked earlier, by
 * textTyped(). Without a dataset neither marks anything, and the box just holds its date.
 */
#include "datadatepicker.h"

#include "calendarlook.h"
#include "datetimekeys.h"

#include "platform/clock.h"
#include "platform/field.h"
#include "platform/typeddates.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace Platform {

namespace {

// The first day the box holds stands for "no date" and shows as an empty box.
const QDate noDate(1900, 1, 1);

} // namespace

DataDatePicker::DataDatePicker(QWidget *parent)
    : TypedDateTimeEdit<QDateEdit>(parent)
    , DataControl(this)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);   // the look of a box with a drop-down arrow; the calendar is ours
    setMinimumDate(noDate);
    setDate(noDate);
    connect(this, &QDateEdit::dateChanged, this, &DataDatePicker::onDateChanged);
    connect(this, &QDateEdit::editingFinished, this, [this] { commit(); });
    updateReadOnly();
}

QDate DataDatePicker::dateValue() const
{
    return date() == noDate ? QDate() : date();
}

void DataDatePicker::setDateValue(const QDate &value)
{
    // Without the blocker, dateChanged() would make a date set by code on a bound box look like
    // the user's change.
    const QSignalBlocker blocker(this);
    setDate(value.isValid() ? value : noDate);
}

QString DataDatePicker::textOf(const QDateTime &value) const
{
    return value.date() == noDate ? QString() : value.date().toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<QDateTime> DataDatePicker::valueOf(const QString &text) const
{
    const std::optional<QDate> typed = readTypedDate(text);
    // A null QDate is an emptied box and becomes noDate below. 01/01/1900 typed out is refused,
    // since it would read back as no date; 02/01/1900 is the first day accepted.
    if (!typed || (typed->isValid() && *typed <= noDate))
        return std::nullopt;
    return QDateTime(typed->isValid() ? *typed : noDate, QTime(0, 0));
}

QString DataDatePicker::refusalOf(const QString &text) const
{
    return typedDateRefusal(text);
}

QChar DataDatePicker::keyOf(QChar typed) const
{
    return dateKey(typed);
}

QDateTime DataDatePicker::steppedBy(int steps) const
{
    // From an empty box the first step shows today.
    const QDate from = dateValue();
    // One step on from 31/12/2026 gives 01/01/2027; one step back from 02/01/1900 gives noDate, an
    // empty box.
    return QDateTime(from.isValid() ? from.addDays(steps) : Platform::Clock::today(), QTime(0, 0));
}

void DataDatePicker::textTyped()
{
    if (!isShowingField() && dataset() && userStartsEditing())
        setPendingChange(true);
}

void DataDatePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    TypedDateTimeEdit<QDateEdit>::keyPressEvent(event);
}

void DataDatePicker::mousePressEvent(QMouseEvent *event)
{
    // With a calendar popup QDateTimeEdit draws itself as a combo box, so the arrow is found with
    // the combo box's hit test.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    if (event->button() == Qt::LeftButton
        && style()->hitTestComplexControl(QStyle::CC_ComboBox, &option,
                                          event->position().toPoint(), this)
            == QStyle::SC_ComboBoxArrow) {
        event->accept();
        showCalendar();
        return;
    }
    TypedDateTimeEdit<QDateEdit>::mousePressEvent(event);
}

void DataDatePicker::showCalendar()
{
    if (isReadOnly())
        return;
    if (!m_calendarPopup) {
        m_calendarPopup = new QFrame(this, Qt::Popup);
        m_calendarPopup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(m_calendarPopup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_calendarPopup);
        applyCalendarLook(m_calendar);
        m_calendar->setMinimumDate(noDate.addDays(1));
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DataDatePicker::pickDate);
        connect(m_calendar, &QCalendarWidget::activated, this, &DataDatePicker::pickDate);
    }
    m_calendarPopup->setLayoutDirection(layoutDirection());
    const QDate shown = dateValue();
    m_calendar->setSelectedDate(shown.isValid() ? shown : Platform::Clock::today());
    placeCalendar();
    m_calendarPopup->show();
    placeCalendar();   // again at the size it has taken once shown
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DataDatePicker::placeCalendar()
{
    // Under the box from its reading edge, above it when there is no room below, and moved
    // within the screen when it would cross one of its edges.
    m_calendarPopup->ensurePolished();
    m_calendarPopup->adjustSize();
    const QSize size = m_calendarPopup->size();
    const QRect box(mapToGlobal(QPoint(0, 0)), this->size());
    const QRect screen = this->screen()->availableGeometry();
    int x = isRightToLeft() ? box.right() + 1 - size.width() : box.left();
    // QRect::bottom() is top + height - 1, hence the + 1. A box at top 700 and 24 high gives y =
    // 724; a calendar 200 high would pass the end of a screen 768 high, and 700 - 200 = 500 is
    // still on it, so y becomes 500.
    int y = box.bottom() + 1;
    if (y + size.height() > screen.bottom() + 1 && box.top() - size.height() >= screen.top())
        y = box.top() - size.height();
    // qMax() is applied last, so a calendar wider than the screen keeps its left edge visible.
    x = qMax(screen.left(), qMin(x, screen.right() + 1 - size.width()));
    y = qMax(screen.top(), qMin(y, screen.bottom() + 1 - size.height()));
    m_calendarPopup->move(x, y);
}

void DataDatePicker::pickDate(const QDate &date)
{
    m_calendarPopup->close();
    // Emits dateChanged() when the day differs, so onDateChanged() has marked the change before
    // commit() looks for one. Picking the day already shown marks nothing.
    setDate(date);
    commit();
}

void DataDatePicker::showField(const Field *field)
{
    setDateValue(field ? field->asDate() : QDate());
}

void DataDatePicker::applyReadOnly(bool readOnly)
{
    // The qualifier is needed: a plain setReadOnly() here is DataControl's, which calls
    // updateReadOnly() and so this method again, without end.
    QDateEdit::setReadOnly(readOnly);
}

QVariant DataDatePicker::userValue() const
{
    const QDate value = dateValue();
    return value.isValid() ? QVariant(value) : QVariant();
}

void DataDatePicker::onDateChanged()
{
    if (isShowingField() || !dataset())
        return;
    // Taken before the edit state starts and put back after it, so the user's date stands even if
    // the box changed in between.
    const QDate typed = date();
    if (!userStartsEditing())
        return;
    setDateValue(typed);
    setPendingChange(true);
}

} // namespace Platform
