#include "datatimeedit.h"

#include "platform/field.h"

#include <QEvent>

namespace Platform {

DataTimeEdit::DataTimeEdit(QWidget *parent)
    : QTimeEdit(parent)
    , DataControl(this)
{
    applyDisplayFormat();
    connect(this, &QTimeEdit::timeChanged, this, &DataTimeEdit::onTimeChanged);
    connect(this, &QTimeEdit::editingFinished, this, [this] { commit(); });
    updateReadOnly();
}

bool DataTimeEdit::event(QEvent *event)
{
    const bool result = QTimeEdit::event(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        applyDisplayFormat();
    return result;
}

void DataTimeEdit::applyDisplayFormat()
{
    // Right to left, the box lays the format's sections out in reverse order; a time is read
    // left to right, so it is given reversed to come out as hh:mm.
    setDisplayFormat(isRightToLeft() ? QStringLiteral("mm:HH") : QStringLiteral("HH:mm"));
    setAlignment(isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                                 : Qt::AlignLeft | Qt::AlignVCenter);
}

void DataTimeEdit::showField(const Field *field)
{
    const QSignalBlocker blocker(this);
    const QTime shown = (field && !field->isNull()) ? field->asTime() : QTime(0, 0);
    setTime(shown.isValid() ? shown : QTime(0, 0));
}

void DataTimeEdit::applyReadOnly(bool readOnly)
{
    QTimeEdit::setReadOnly(readOnly);
}

QVariant DataTimeEdit::userValue() const
{
    return QTime(time().hour(), time().minute());
}

void DataTimeEdit::onTimeChanged()
{
    if (isShowingField() || !dataset())
        return;
    const QTime typed = time();
    if (!userStartsEditing())
        return;
    {
        const QSignalBlocker blocker(this);
        setTime(typed);
    }
    setPendingChange(true);
}

} // namespace Platform
