#pragma once

#include "datacontrol.h"
#include "typeddatetimeedit.h"

#include <QTimeEdit>

namespace Platform {

// A time-of-day box, hh:mm, bound to a date/time field holding a time (see DataControl): the
// start and end of a working day, a punch. The time is typed whole: "18:00", "8:30", "8.30",
// in Latin or Arabic-Indic digits (see TypedDateTimeEdit and readTypedTime); a text that is not
// a time of hours and minutes is refused with a message and the box keeps the focus. An empty
// field shows 00:00, and emptying the box gives 00:00. Typing or changing the time puts the
// dataset in edit state; the time is written when the focus leaves the box or Enter is pressed.
class DataTimeEdit : public TypedDateTimeEdit<QTimeEdit>, public DataControl
{
    Q_OBJECT

public:
    explicit DataTimeEdit(QWidget *parent = nullptr);

    using DataControl::isReadOnly;
    using DataControl::setReadOnly;

protected:
    QString textOf(const QDateTime &value) const override;
    std::optional<QDateTime> valueOf(const QString &text) const override;
    QString refusalOf(const QString &text) const override;
    QChar keyOf(QChar typed) const override;
    QDateTime steppedBy(int steps) const override;
    void textTyped() override;

    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;
    bool takeTyping() override { return takeTypedText(); }

private:
    void onTimeChanged();
};

} // namespace Platform
