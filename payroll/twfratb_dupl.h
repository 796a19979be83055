#pragma once

#include "platform/widgets/formwindow.h"

#include <memory>
#include <vector>

class QLineEdit;
class QTableWidget;

namespace Platform {
class DataGrid;
class Dataset;
} // namespace Platform

// "نقل احتساب رواتب الموظفين": copies the salary rows of one month into a month that has none,
// for every employee of the source month or the ones ticked, and re-prices the copies at the
// price of the income-tax currency of the target month's last day (asked for when missing).
// "تعديل سعر الدولار" re-prices the source month's rows at a typed price.
class Twfratb_dupl : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twfratb_dupl(QWidget *parent = nullptr);
    ~Twfratb_dupl() override;

    // Re-reads the months and the employees of the source month.
    void refreshMonths();
    void refreshEmployees();
    // The employees ticked in the list.
    std::vector<qint64> chosenEmployees() const;
    void setAllChosen(bool chosen);
    // "تطبيق" and "تعديل سعر الدولار".
    void BitBtn3Click();
    void Button10Click();
    // "نسخ التاريخ من جدول الأشهر".
    void BitBtn1Click();
    void updateButtons();

    QLineEdit *medit1 = nullptr;
    QLineEdit *yedit1 = nullptr;
    QLineEdit *medit2 = nullptr;
    QLineEdit *yedit2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QTableWidget *wwDBGrid2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Platform::Dataset> m_months;
    bool m_shown = false;
};
