#pragma once

#include "reportwindow.h"
#include "trialbalance.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataGrid;
}

// The opening balances report "تقرير الارصدة الافتتاحية": the stored openings of every account,
// of the top-level accounts or of the accounts directly under a group (whose sub-trees they
// then carry), split into debit and credit, with their sums and balance; printed through the
// layout AcBegBalPrint and exported. Built by Reports::TrialBalance::runOpenings.
class TAcBegBalF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TAcBegBalF(QWidget *parent = nullptr);
    ~TAcBegBalF() override;

    void BOkClick();
    void BPrintClick();
    void BExportClick();
    Reports::TrialBalance::Options options() const;
    Reports::TrialBalance &report() { return m_report; }

    QRadioButton *RbAll = nullptr;
    QRadioButton *RbMain = nullptr;
    QRadioButton *RbGroupAll = nullptr;
    QRadioButton *RbGroupOne = nullptr;
    QLineEdit *EdGroup = nullptr;
    QLineEdit *EdGroupName = nullptr;
    QCheckBox *CbExcludeZero = nullptr;
    QCheckBox *CbRollUp = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLineEdit *EdDebit = nullptr;
    QLineEdit *EdCredit = nullptr;
    QLineEdit *EdBalance = nullptr;
    QLineEdit *EdCount = nullptr;
    QPushButton *BOk = nullptr;
    QPushButton *BExport = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void groupLeft();
    void refreshTotals();

    Reports::TrialBalance m_report;
};
