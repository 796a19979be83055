#pragma once

#include "datacontrol.h"

#include <QTimeEdit>

namespace Platform {

// A time-of-day box, hh:mm, bound to a date/time field holding a time (see DataControl): the
// start and end of a working day, a punch. An empty field shows 00:00. Changing the time puts
// the dataset in edit state; the time is written when the focus leaves the box or Enter is
// pressed.
class DataTimeEdit : public QTimeEdit, public DataControl
{
    Q_OBJECT

public:
    explicit DataTimeEdit(QWidget *parent = nullptr);

    using DataControl::isReadOnly;
    using DataControl::setReadOnly;

protected:
    bool event(QEvent *event) override;
    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;

private:
    void onTimeChanged();
    void applyDisplayFormat();
};

} // namespace Platform
