/*
 * Supplies the hours-and-minutes rules that TypedDateTimeEdit works with and ties the resulting
 * time to a field. Typed text and a changed time both mark a pending change, which editingFinished
 * then commits.
 */
#include "datatimeedit.h"

#include "datetimekeys.h"

#include "platform/field.h"
#include "platform/typeddates.h"

namespace Platform {

DataTimeEdit::DataTimeEdit(QWidget *parent)
    : TypedDateTimeEdit<QTimeEdit>(parent)
    , DataControl(this)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    setTime(QTime(0, 0));
    connect(this, &QTimeEdit::timeChanged, this, &DataTimeEdit::onTimeChanged);
    connect(this, &QTimeEdit::editingFinished, this, [this] { commit(); });
    updateReadOnly();
}

QString DataTimeEdit::textOf(const QDateTime &value) const
{
    return value.time().toString(QStringLiteral("HH:mm"));
}

std::optional<QDateTime> DataTimeEdit::valueOf(const QString &text) const
{
    // The box holds hours and minutes: a time with seconds is not one it can show.
    const std::optional<QTime> typed = readTypedTime(text);
    // No value means the text is not a time, while an invalid time inside the optional stands for
    // midnight. Its second() is -1, hence the validity test first: "08:30:15" is refused, an
    // invalid time gives 00:00.
    if (!typed || (typed->isValid() && typed->second() != 0))
        return std::nullopt;
    return QDateTime(date(), typed->isValid() ? *typed : QTime(0, 0));
}

QString DataTimeEdit::refusalOf(const QString &text) const
{
    return typedTimeRefusal(text);
}

QChar DataTimeEdit::keyOf(QChar typed) const
{
    return timeKey(typed);
}

QDateTime DataTimeEdit::steppedBy(int steps) const
{
    // addSecs wraps at midnight and the date stays: one step up from 23:59 gives 00:00.
    return QDateTime(date(), time().addSecs(60 * steps));
}

void DataTimeEdit::textTyped()
{
    if (!isShowingField() && dataset() && userStartsEditing())
        setPendingChange(true);
}

void DataTimeEdit::showField(const Field *field)
{
    const QSignalBlocker blocker(this);
    const QTime shown = (field && !field->isNull()) ? field->asTime() : QTime(0, 0);
    // setTime ignores an invalid time, which would leave the previous row's time in the box, so
    // 00:00 is set instead.
    setTime(shown.isValid() ? shown : QTime(0, 0));
}

void DataTimeEdit::applyReadOnly(bool readOnly)
{
    QTimeEdit::setReadOnly(readOnly);
}

QVariant DataTimeEdit::userValue() const
{
    // Seconds are dropped: 08:30:45 is handed over as 08:30:00.
    return QTime(time().hour(), time().minute());
}

void DataTimeEdit::onTimeChanged()
{
    if (isShowingField() || !dataset())
        return;
    // Taken before the edit starts, since that may show the field's stored time again; it is then
    // put back with signals blocked, so this slot is not entered a second time.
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
