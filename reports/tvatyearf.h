#pragma once

#include "reportwindow.h"
#include "vatyearreport.h"

#include "platform/report/report.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace Platform {
class DataGrid;
}

// The yearly VAT report window "تقرير ضريبة القيمة المضافة السنوي" (Reports::VatYearReport): the
// year box (the fiscal year's when shown, while every stored month of every year is listed until
// the box is left), the months with their sums, the kinds of the current month, and the print of
// the year's list (VaTYearPrint).
class TVatYearF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TVatYearF(QWidget *parent = nullptr);
    ~TVatYearF() override;

    // Leaving the year box: that year's months, or every year's when it is empty.
    void yearLeft();
    // The year's list with its variables, not yet prepared.
    Platform::Report report();

    Reports::VatYearReport &yearReport() { return m_report; }

    QLineEdit *Edit1 = nullptr;
    Platform::DataGrid *WwDbGrid1 = nullptr;   // months
    Platform::DataGrid *wwDBGrid2 = nullptr;   // kinds of the current month
    QLineEdit *DBEdit1 = nullptr;              // output tax
    QLineEdit *DBEdit2 = nullptr;              // input tax
    QLineEdit *DBEdit3 = nullptr;              // balance
    QPushButton *Button1 = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void reopen(std::optional<int> year);

    Reports::VatYearReport m_report;
};
