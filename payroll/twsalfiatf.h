#pragma once

#include "payrollrecordwindow.h"

// "تسجيل السلفيات": the salary advances (WSOLAF): employee, date, amount and statement. The
// employee number is checked as it is left ("رقم الموظف غير مسجل"), a double click on it (or
// leaving it empty) opens the employee search; saving needs a known employee, a date and an
// amount above 0. With Tag 2 the window shows the first advance of DM_WORKERS->PickedWorkerNo
// on DM_WORKERS->OpenRecDate.
class TWSalfiatF : public PayrollRecordWindow
{
    Q_OBJECT

public:
    explicit TWSalfiatF(QWidget *parent = nullptr);

    bool employeeLeft();
    void pickEmployee();

protected:
    QWidget *editFocus() const override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
