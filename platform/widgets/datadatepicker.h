#pragma once

#include "datacontrol.h"

#include <QDateEdit>

namespace Platform {

// A date box with a calendar drop-down, dd/MM/yyyy, bound to a date field (see DataControl) or
// used on its own (period pickers). A null date shows an empty box. Changing the date puts the
// dataset in edit state; the date is written when the focus leaves the box, Enter is pressed or
// a day is picked in the calendar.
class DataDatePicker : public QDateEdit, public DataControl
{
    Q_OBJECT

public:
    explicit DataDatePicker(QWidget *parent = nullptr);

    using DataControl::isReadOnly;
    using DataControl::setReadOnly;

    // The date shown; a null QDate when the box is empty.
    QDate dateValue() const;
    // Shows a date (a null QDate empties the box) without writing it to the field.
    void setDateValue(const QDate &date);

protected:
    bool event(QEvent *event) override;
    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;
    bool worksUnbound() const override { return true; }

private:
    void onDateChanged();
    void applyDisplayFormat();
};

} // namespace Platform
