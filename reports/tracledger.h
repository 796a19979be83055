#pragma once

#include "accountstatement.h"
#include "grouptotals.h"
#include "periodbox.h"
#include "reportwindow.h"

#include "platform/report/report.h"

#include <optional>

class QCheckBox;
class QTimer;
class QGroupBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The account statement window "كشف الحساب/الاستاذ" (Reports::AccountStatement). The Tag tells
// how it was opened: 0 the statement (menu, F2 of the lists and documents; a double click or
// Enter on a line opens its document), 5 the statement without opening documents, 3 the group
// statement (the lines of the account's direct children), 4 the group totals pane
// (Reports::GroupTotals) whose rows open their statement below it. A caller may hand the
// account number over in the window property "Account"; it is taken when the user leaves the
// account field. Leaving the account field with a known account, a period or currency choice,
// a report type or a date builds the statement at once; the keyboard stays where the person
// puts it, but Enter takes it from the account to the period's "الكل" and from the period box
// into the statement's lines. "F10" opens the print menu (the key
// F10 prints at once), "كشف ح/ من رقم إلى رقم" runs the statements of a range of accounts,
// "تصدير" exports the statement.
//
// The plain statement shows its first screen, count and sums at once and writes its other lines
// while the window is shown, a few dates at a time between which it takes keys, clicks and
// paints. What needs every line waits for them first: moving or scrolling near the last written
// line, End, printing, preview, export and opening a line's document. A new build leaves the
// lines of the last; a hidden or closed window writes none.
class TRAcLedger : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TRAcLedger(QWidget *parent = nullptr);
    ~TRAcLedger() override;

    // Takes the account field: an unknown number says "رقم الحساب غير مسجل نقر مزدوج للبحث"
    // and clears it; a known one shows its name and currency and builds. Empty: the search.
    void accountLeft();
    // Builds the report for the current choices (BldTempLed). Nothing without an account.
    void BldTempLed();
    // The options the controls give.
    Reports::AccountStatement::Options options() const;
    // The print entries: 0 "طباعة كشف الحساب", 1 "كشف مختصر-بدون رقم القيد", 2 "كشف كامل-مع رقم
    // القيد", 3 "طباعة الكشف بدون الشيكات والارساليات", 4..6 the wide layouts (kinds 1 to 3),
    // 7 "كشف حساب مبسط". Returns the layout used (empty when none).
    QString printEntry(int entry, bool direct);
    // The report of print entry `entry` with its datasets and variables, not yet prepared;
    // `direct` is cleared for the entries that are always previewed. Nothing when the entry is
    // disabled or no statement has been built.
    std::optional<Platform::Report> reportOf(int entry, bool &direct);
    // Whether entry `entry` of the print menu is enabled for the current report type.
    bool printEntryEnabled(int entry) const;
    // Opens the source document of the current line (Tag 0 only).
    void openLineDocument();
    // The range of accounts: starts with the from and to fields, "إبدأ", "<< التالي".
    void startRange();
    void nextInRange();
    void BExportClick();

    Reports::AccountStatement &statement() { return m_statement; }
    Reports::GroupTotals &groupTotals() { return m_groupTotals; }
    const Reports::AccountStatement::Result &result() const { return m_result; }

    QGroupBox *GbAccount = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *Button3 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QRadioButton *RbLocCur = nullptr;
    QRadioButton *RbForCur = nullptr;
    QRadioButton *RbJustLocCur = nullptr;
    QRadioButton *RbJustForCur = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QRadioButton *RbKashef = nullptr;
    QRadioButton *RbLedger = nullptr;
    QRadioButton *RbKashef2 = nullptr;
    QRadioButton *RbLedger2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLineEdit *Edit7 = nullptr;
    QLineEdit *Edit8 = nullptr;
    QGroupBox *GroupBox12 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QGroupBox *GbRange = nullptr;
    QLineEdit *Edit9 = nullptr;
    QLineEdit *Edit10 = nullptr;
    QLineEdit *Edit11 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button4 = nullptr;
    Platform::DataGrid *wwDBGrid4 = nullptr;   // plain statement
    Platform::DataGrid *wwDBGrid2 = nullptr;   // ledger and goods
    QWidget *PanesPanel = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;   // open cheques
    Platform::DataGrid *wwDBGrid3 = nullptr;   // unbilled dispatches
    QGroupBox *GroupBox6 = nullptr;
    QLineEdit *EdCheques = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    QLineEdit *EdDispatches = nullptr;
    QWidget *GroupPane = nullptr;
    Platform::DataGrid *wwDBGrid5 = nullptr;   // group totals
    QLineEdit *EdSDbtBal = nullptr;
    QLineEdit *EdSCrdBal = nullptr;
    QLineEdit *EdCntr = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BClose = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *Button7 = nullptr;
    QMenu *PrintMenu = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    void buildPlainColumns(bool group, bool foreign);
    void buildLedgerColumns(bool foreign);
    void showTail();
    // Enter on the account or in the period box: on to the next control, and then from the
    // account taken to the period's "الكل", from the period box left into the statement's lines
    // (Tab goes on to the next control instead). Returns whether the key was taken.
    bool enterMovesOn(QObject *watched, QEvent *event);
    void buildGroupTotals();
    void drillDown();
    void groupOptionChosen();
    void openDispatch();
    void rangeFieldLeft(QLineEdit *number, QLineEdit *name, bool last);
    void backFromRange();
    void setPrintVariables(Platform::Report &report, int desc) const;
    void printClick();
    QString currencyName(bool local) const;
    // Writes the statement's next lines for a moment; the last writes the progress bar away.
    void fillSlice();
    // Writes every line of the statement still to be written.
    void waitForLines();

    QTimer *m_fillTimer = nullptr;

    Reports::AccountStatement m_statement;
    Reports::GroupTotals m_groupTotals;
    Reports::AccountStatement::Result m_result;
    Reports::PeriodBox m_period;
    Reports::AccountStatement::Kind m_builtKind = Reports::AccountStatement::Kind::Statement;
    int m_accountCurrency = 1;
    bool m_focusGrid = true;   // Enter out of the period box goes into the lines (no range runs)
    bool m_accountLeftBack = false;   // Shift+Tab left the account box: the keyboard goes back
    QList<double> m_range;
    int m_rangeIndex = -1;
};
