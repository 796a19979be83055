#pragma once

#include "platform/widgets/formwindow.h"

class QComboBox;
class QLabel;

namespace Platform {
class Dataset;
}

// The absence dialog "تسجيل يوم الغياب": turns the current day of the month grid (a day without
// working times) into a one-day leave of the type chosen, removing the day, with the rebuild of
// the employee's days used, in one transaction (Personnel::AttendanceEntry). "تسجيل" is enabled
// only while a type is chosen; "إلغاء" writes nothing. Enter moves on, in the list only once a
// type is chosen; Esc closes. Shown modally by the month grid, which fills the three labels.
class Twdaw_hol_tran : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twdaw_hol_tran(Platform::Dataset &days, QWidget *parent = nullptr);
    ~Twdaw_hol_tran() override;

    // Records the leave and closes with Accepted; a refusal is shown and the dialog stays.
    void record();

    QLabel *lno = nullptr;     // employee number
    QLabel *lemp = nullptr;    // employee name
    QLabel *ldate = nullptr;   // the day
    QComboBox *wwDBLookupCombo1 = nullptr;   // leave type (wht_num as item data)

protected:
    // Enter in the list of leave types moves on only once a type is chosen.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Platform::Dataset &m_days;
};
