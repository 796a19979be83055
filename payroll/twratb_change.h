#pragma once

#include "platform/widgets/formwindow.h"

#include <QDate>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Platform {
class DataGrid;
class Dataset;
} // namespace Platform

// "تعديل الراتب": an employee's new monthly salary, daily wage and salary type from a day on.
// Leaving the number shows his current values, his salary months and the attendance days no
// salary has covered, and proposes the first of them; "حفظ" asks, then changes the employee and
// re-prices his days from that day in one transaction (Payroll::changeSalary); "إلغاء" puts the
// current values back.
class Twratb_change : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twratb_change(QWidget *parent = nullptr);
    ~Twratb_change() override;

    // Leaving the employee number; false when he was refused.
    bool numberLeft();
    // Leaving the re-pricing date; false when it was refused (no date, or one a salary already
    // covers), the keyboard kept in it.
    bool dateLeft();
    void saveClick();
    void cancelClick();

    QLineEdit *EditNum = nullptr;
    QLabel *WName = nullptr;
    QLabel *OldSalary = nullptr;
    QLabel *OldDaily = nullptr;
    QLabel *OldType = nullptr;
    QLineEdit *NewSalary = nullptr;
    QLineEdit *NewDaily = nullptr;
    QComboBox *NewType = nullptr;
    QLineEdit *FromDate = nullptr;
    Platform::DataGrid *QEmpRatbGrid = nullptr;
    Platform::DataGrid *QUnCalcDawamGrid = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeGrids();
    // The re-pricing date typed, or nothing after refusing it.
    std::optional<QDate> checkedDate();

    std::unique_ptr<Platform::Dataset> m_months;
    std::unique_ptr<Platform::Dataset> m_days;
    qint64 m_number = 0;
    double m_salary = 0;
    double m_daily = 0;
    int m_type = 1;
    QDate m_lastCalculated;
    bool m_refusingDate = false;
};
