#pragma once

#include "payrollrecordwindow.h"

// "تسجيل قرض موظف": the loans of the employees (WQard) with their instalment and what the salary
// rows have repaid. Leaving a new loan's number that another loan has says "تكرار رقم القرض";
// leaving the employee number checks the employee ("رقم الموظف غير مسجل") and his other open
// loan ("يوجد على الموظف غير مسدد، لا يمكن تسجيل قرض جديد"); a double click on it (or leaving it
// empty) opens the employee search. The loan rules refuse the same at saving. With Tag 2 the
// window shows the loan whose number the caller left in DM_WORKERS->PickedWorkerNo.
class TWQardFF : public PayrollRecordWindow
{
    Q_OBJECT

public:
    explicit TWQardFF(QWidget *parent = nullptr);

    // The exits of the loan number and the employee number; false keeps the focus there.
    bool loanNumberLeft();
    bool employeeLeft();
    // Puts the employee picked with the employee search into the loan.
    void pickEmployee();

protected:
    QWidget *editFocus() const override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
