#pragma once

#include "datacontrol.h"
#include "typeddatetimeedit.h"

#include <QDateEdit>

class QCalendarWidget;
class QFrame;

namespace Platform {

// A date box with a calendar drop-down, bound to a date field (see DataControl) or used on its
// own (period pickers). The date shows as dd/MM/yyyy and is typed whole, day first: "13/12/2026",
// "1/3/2026", "13/12/26", "13122026", in Latin or Arabic-Indic digits (see TypedDateTimeEdit
// and readTypedDate); an impossible date is refused with a message and the box keeps the focus.
// A null date shows an empty box, and emptying the box gives a null date. Typing or changing the
// date puts the dataset in edit state; the date is written when the focus leaves the box, Enter
// is pressed or a day is picked in the calendar.
class DataDatePicker : public TypedDateTimeEdit<QDateEdit>, public DataControl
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

    // Opens the calendar below the box (above it when there is no room), within the screen, on
    // the box's date or, for an empty box, today's. A click on a day or Enter takes the day, Esc
    // leaves the box as it was. The box's arrow and Alt+Down open it too.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    QString textOf(const QDateTime &value) const override;
    std::optional<QDateTime> valueOf(const QString &text) const override;
    QString refusalOf(const QString &text) const override;
    QChar keyOf(QChar typed) const override;
    QDateTime steppedBy(int steps) const override;
    void textTyped() override;

    void showField(const Field *field) override;
    void applyReadOnly(bool readOnly) override;
    QVariant userValue() const override;
    bool worksUnbound() const override { return true; }
    bool takeTyping() override { return takeTypedText(); }

private:
    void onDateChanged();
    void pickDate(const QDate &date);
    void placeCalendar();

    QFrame *m_calendarPopup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace Platform
