#pragma once

#include "payrollrecordwindow.h"

#include "platform/report/report.h"

class QComboBox;

// "مكافأة نهاية الخدمة الموظفين و العمال": the end-of-service settlements (WLAWRD). A new
// settlement takes the employee (his salary type, wage and hire date copied) and the date up to
// which his benefits count; leaving the date checks that he has no settlement on or after it,
// asks the price of a foreign-currency employee's currency for that day when missing, and
// calculates. A stored settlement is shown as stored: only the edit button recalculates it (with
// its reason). Leaving the earlier attendance days, the settled days, the typed amounts or
// changing the reason recomputes the days and totals. F10 prints frWend_ser. With Tag 2 the
// window shows the settlement whose serial the caller left in DM_WORKERS->OpenWorkerNo.
class Twend_service : public PayrollRecordWindow
{
    Q_OBJECT

public:
    explicit Twend_service(QWidget *parent = nullptr);

    // The exits of the employee number and of the settlement date; false keeps the focus.
    bool employeeLeft(Qt::FocusReason reason = Qt::OtherFocusReason);
    bool dateLeft();
    // The reason choice (0 resignation, 1 dismissal, 2 end of work) while editing.
    void reasonChosen(int reason);
    // Starts a settlement: the engine's new row with the reason "استقالة".
    void newSettlement();
    // Its button: the settlement through the preview; F10: straight to the printer, the person
    // told what was printed and where.
    void BPrintClick();
    Platform::Report settlementReport();

    QComboBox *ComboBox1 = nullptr;   // the reason

protected:
    QWidget *editFocus() const override;
    void afterEditClick() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showWarnings(const QStringList &warnings);
    void rowShown();
    bool m_showingRow = false;
};
