#pragma once

#include "periodbox.h"
#include "reportwindow.h"
#include "salesdistribution.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Platform {
class DataDatePicker;
class DataGrid;
class Report;
} // namespace Platform

// "توزيع المبيعات على العملاء": the mode of the window's Tag (Reports::SalesDistribution) over
// the customers of a group, with the controls the menu entry showed or hid; "موافق" runs it,
// the two store buttons write the shares or the net quantities into the chart of accounts,
// F10 prints and "تصدير" exports the rows.
class TSalesDbtsAnF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TSalesDbtsAnF(QWidget *parent = nullptr);
    ~TSalesDbtsAnF() override;

    Reports::SalesDistribution &distribution() { return m_distribution; }
    Reports::SalesDistribution::Options options() const;
    void Button1Click();
    void Button3Click();
    void Button4Click();
    Platform::Report printReport();
    void BPrintClick();
    void Button5Click();
    // Leaving the group, item and cylinder-weight boxes.
    void groupLeft();
    void itemLeft();

    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit8 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QLineEdit *Edit13 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLineEdit *Edit7 = nullptr;
    QLineEdit *Edit9 = nullptr;
    QLineEdit *Edit10 = nullptr;
    QLineEdit *Edit11 = nullptr;
    QStackedWidget *Grids = nullptr;
    Platform::DataGrid *WwDbGrid1 = nullptr;
    Platform::DataGrid *wwDBGrid2 = nullptr;
    Platform::DataGrid *wwDBGrid3 = nullptr;
    Platform::DataGrid *wwDBGrid4 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void showGrid();

    Reports::SalesDistribution m_distribution;
    Reports::PeriodBox m_period;
};
