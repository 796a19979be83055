#pragma once

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

class QLineEdit;
class QProgressBar;
class QSpinBox;

namespace Platform {
class DataGrid;
}

// "جدول ضريبة الدخل للموظفين": the monthly income tax for a range of monthly salaries (first,
// last, step; income-tax currency), of an unmarried employee and of a married one with 0 to 10
// children, generated into tax_calc by Payroll::generateTaxTable (which replaces the previous
// table in one transaction), shown in the grid and printed with the report frQWTaxTable. The
// boxes take digits only; leaving one empty or 0 keeps the focus there, and a last salary below
// the first says "يجب أن يكون  المبلغ أكبر من مبلغ البداية". Opened from the personnel main
// window ("جدول ضريبة الدخل"); released when closed.
class Tftax_table : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Tftax_table(QWidget *parent = nullptr);
    ~Tftax_table() override;

    // "موافق": generates the table from the three boxes; a refusal is shown and the table kept.
    void BitBtn1Click();
    // "طباعة": the table in the preview, or on the default printer (F10 or
    // DataModule1.PrintDirect).
    void BitBtn3Click();
    // The report of the table with the company header, not yet prepared.
    Platform::Report taxTableReport();

    QLineEdit *edtf = nullptr;
    QLineEdit *edte = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    Platform::DataGrid *DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The column widths, set again once the table is read.
    void applyColumnWidths();
    // Leaving a salary box: 0 or no number keeps the focus; the last below the first says so.
    bool salaryLeft(QLineEdit *box);

    bool m_shown = false;
};
