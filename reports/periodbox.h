#pragma once

#include <QDate>

#include <utility>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace Platform {
class DataDatePicker;
class Report;
} // namespace Platform

namespace Reports {

// The period box of the report windows: a group box with "الكل" (checked at first) and "تحديد"
// over the pickers of the first and last day, built with the window's own names so that the
// window keeps its controls as members. The window connects the choices to its rules and locks
// or frees the pickers through lockPickers().
//
//     m_period = Reports::PeriodBox(this, s("الفترة"), {"GroupBox2", "RadioButton1",
//         "RadioButton2", "wwDBDateTimePicker1", "wwDBDateTimePicker2"}, {});
//     m_period.handTo(nullptr, &RadioButton1, &RadioButton2, &wwDBDateTimePicker1,
//                     &wwDBDateTimePicker2);
class PeriodBox
{
public:
    // Object names of the box, the two choices and the two pickers; a null name leaves that
    // control unnamed.
    struct Names
    {
        const char *box = nullptr;
        const char *all = nullptr;
        const char *pick = nullptr;
        const char *from = nullptr;
        const char *to = nullptr;
    };
    // How a picker is locked: disabled, or read-only in the read-only colours.
    enum class Lock { Disable, ReadOnly };
    struct Options
    {
        // Captions before the pickers; without them the pickers stand side by side under the
        // choices.
        const char *fromCaption = nullptr;
        const char *toCaption = nullptr;
        // Everything on one line instead of the choices over the pickers.
        bool oneLine = false;
        Lock lock = Lock::Disable;
        // The pickers' display format; empty keeps the picker's own.
        const char *displayFormat = nullptr;
    };

    // No box yet: a window's member before it builds its controls.
    PeriodBox() = default;
    PeriodBox(QWidget *parent, const QString &title, const Names &names, const Options &options);

    // Writes the controls into the window's members (a null place is skipped).
    void handTo(QGroupBox **groupBox, QRadioButton **allButton, QRadioButton **pickButton,
                Platform::DataDatePicker **fromPicker, Platform::DataDatePicker **toPicker) const;
    // Locks both pickers (or frees them) the way the options say.
    void lockPickers(bool locked) const;
    // The choices usable and the pickers locked or free as the choice says, whatever browse or
    // edit look the form button engine gave the window's controls: the period chooses the
    // rows listed, not a value of the record shown.
    void keepChoice() const;
    // Shows `first` and `last` in the pickers (a null date empties a picker).
    void setDates(const QDate &first, const QDate &last) const;
    // "تحديد" is chosen.
    bool isPicked() const;
    // The report variables of the period: "opdate" `period`, "bgdate" and "endate" the
    // pickers' dates as dd/MM/yyyy.
    void setReportVariables(Platform::Report &report, bool period) const;

    QGroupBox *box = nullptr;
    QRadioButton *all = nullptr;
    QRadioButton *pick = nullptr;
    Platform::DataDatePicker *from = nullptr;
    Platform::DataDatePicker *to = nullptr;

private:
    Lock m_lock = Lock::Disable;
};

// The company's fiscal year from its group options (beg_econ_year, end_econ_year); either end
// that is missing is the calendar year's of today.
std::pair<QDate, QDate> optionsFiscalYear();

} // namespace Reports
