#pragma once

#include "reportwindow.h"
#include "trialbalance.h"

#include "platform/report/report.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The account balances window ("أرصدة الحسابات", "ميزان المراجعة"): the user chooses the
// period (stored figures, up to a date, a period), the currency and its rate, an account range,
// a group or project account, the account kinds, the roll-up and the exclusion boxes; "موافق"
// builds the list (Reports::TrialBalance) into the grid with its totals under it. The Tag the
// menu gives chooses the kind: 1 balances, 2 with appropriations, 3 / 32 a project's financial
// position (by parent or by project), 4 appropriations only. "F10 " previews the layout of the
// kind and column set (F10 too), "تصدير" exports the list, a double click opens the account
// card. Enter moves from control to control; a known group account left by Enter goes on to
// "موافق", which Enter then presses.
class TAcFinBalF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TAcFinBalF(QWidget *parent = nullptr);
    ~TAcFinBalF() override;

    // Runs the report for the current choices ("موافق"); a refused choice is said and nothing
    // else changes.
    void BOkClick();
    // The layout of the current kind and column set, previewed or printed at once.
    void BPrintClick();
    // The report of the current kind and column set with the window's variables, not yet
    // prepared; nothing before a run or for the appropriations-only column set.
    std::optional<Platform::Report> makeReport();
    void BExportClick();
    // Chooses the grid's columns (the columns list's entry 0 to 5) and refreshes the totals.
    void applyColumnSet();
    // The options the controls give.
    Reports::TrialBalance::Options options() const;
    // The layout a print uses for the current kind and column set (empty: nothing is printed).
    QString layoutName() const;

    Reports::TrialBalance &report() { return m_report; }

    QGroupBox *GbGroup = nullptr;
    QRadioButton *RbGroupAll = nullptr;
    QRadioButton *RbGroupOne = nullptr;
    QLineEdit *EdGroup = nullptr;
    QLineEdit *EdGroupName = nullptr;
    QRadioButton *RbStored = nullptr;
    QRadioButton *RbUpTo = nullptr;
    QRadioButton *RbPeriod = nullptr;
    Platform::DataDatePicker *DtUpTo = nullptr;
    Platform::DataDatePicker *DtFrom = nullptr;
    Platform::DataDatePicker *DtTo = nullptr;
    QRadioButton *RbLocal = nullptr;
    QRadioButton *RbForeign = nullptr;
    QComboBox *CbCurrency = nullptr;
    QLineEdit *EdRate = nullptr;
    QRadioButton *RbRangeAll = nullptr;
    QRadioButton *RbRange = nullptr;
    QLineEdit *EdRangeFrom = nullptr;
    QLineEdit *EdRangeTo = nullptr;
    QComboBox *CbKinds = nullptr;
    QCheckBox *CbExcludeZero = nullptr;
    QCheckBox *CbExcludeZeroFinal = nullptr;
    QCheckBox *CbRollUp = nullptr;
    QComboBox *CbColumns = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QGroupBox *GbTotals = nullptr;
    QLineEdit *EdOpeningDebit = nullptr;
    QLineEdit *EdOpeningCredit = nullptr;
    QLineEdit *EdDebit = nullptr;
    QLineEdit *EdCredit = nullptr;
    QLineEdit *EdFinalDebit = nullptr;
    QLineEdit *EdFinalCredit = nullptr;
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
    void prepareForTag();
    void groupLeft();
    void kindsChosen();
    void refreshTotals();
    void openCard();

    Reports::TrialBalance m_report;
};
