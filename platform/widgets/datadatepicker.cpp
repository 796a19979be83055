#include "datadatepicker.h"

#include "platform/field.h"

#include <QCalendarWidget>
#include <QEvent>

namespace Platform {

namespace {

// The first day the box accepts stands for "no date" and shows as an empty box.
const QDate noDate(1900, 1, 1);

} // namespace

DataDatePicker::DataDatePicker(QWidget *parent)
    : QDateEdit(parent)
    , DataControl(this)
{
    applyDisplayFormat();
    setCalendarPopup(true);
    setMinimumDate(noDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(noDate);
    connect(this, &QDateEdit::dateChanged, this, &DataDatePicker::onDateChanged);
    connect(this, &QDateEdit::editingFinished, this, [this] { commit(); });
    connect(calendarWidget(), &QCalendarWidget::clicked, this, [this] { commit(); });
    connect(calendarWidget(), &QCalendarWidget::activated, this, [this] { commit(); });
    updateReadOnly();
}

bool DataDatePicker::event(QEvent *event)
{
    const bool result = QDateEdit::event(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        applyDisplayFormat();
    return result;
}

void DataDatePicker::applyDisplayFormat()
{
    // Right to left, the box lays the format's sections out in reverse order; a date is a
    // number run read left to right, so it is given reversed to come out as dd/MM/yyyy.
    setDisplayFormat(isRightToLeft() ? QStringLiteral("yyyy/MM/dd")
                                     : QStringLiteral("dd/MM/yyyy"));
    setAlignment(isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                                 : Qt::AlignLeft | Qt::AlignVCenter);
}

QDate DataDatePicker::dateValue() const
{
    return date() == noDate ? QDate() : date();
}

void DataDatePicker::setDateValue(const QDate &value)
{
    const QSignalBlocker blocker(this);
    setDate(value.isValid() ? value : noDate);
}

void DataDatePicker::showField(const Field *field)
{
    setDateValue(field ? field->asDate() : QDate());
}

void DataDatePicker::applyReadOnly(bool readOnly)
{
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
    const QDate typed = date();
    if (!userStartsEditing())
        return;
    setDateValue(typed);
    setPendingChange(true);
}

} // namespace Platform
