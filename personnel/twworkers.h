#pragma once

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QHash>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;

namespace Platform {
class DataCheckBox;
class DataComboBox;
class DataEdit;
class DataGrid;
class Dataset;
} // namespace Platform

// The employee file "ملف الموظفين": the window in which employees are added, changed, browsed,
// printed (the employee card) and deleted, with their picture, service periods and leave
// balances. It edits DM_WORKERS->TWORKER through data-aware controls and adds the rules that
// belong to typing: the check of a new number (refused when it is a main account of the chart,
// EmployeeRules::mainAccountRefusal) with the name of his account, the proposed daily
// wage, the working time of the schedule, the marital-status and tax-exemption fields. What a
// save writes (the employee, his service periods and his leave balances, in one transaction)
// and what it must pass are the employee rules run by the table (Personnel::EmployeeRules): a
// new employee reaches the file only when saved, and the cancel button drops him. A picture
// chosen for a new employee is stored once he is saved.
//
// The personnel main window opens it with Tag 0 and shows it without blocking itself; when
// DM_WORKERS->PickedWorkerNo is above 0 it opens on that employee. Keys: F6 new, F7 edit,
// F8 save, Delete, F9 find (the employee search), Home, End, Page Up and Page Down, F10 print
// without preview, Esc closes the window wherever the keyboard is (in a leave balance being
// typed the first Esc drops what was typed).
class TWWORKERS : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TWWORKERS(QWidget *parent = nullptr);
    ~TWWORKERS() override;

    // The handlers of the buttons, as the buttons and keys run them.
    void BnewClick();
    void BeditClick();
    void BsaveClick();
    void BcancelClick();
    void BDelClick();
    void BfindClick();
    void BprintClick();
    // "تحميل الصورة" with a chosen file, and "مسح الصورة".
    void loadPicture(const QString &chosenFile);
    void clearPicture();
    // "حذف" under the service periods.
    void deletePeriod();

    // Field exits, as leaving the control runs them.
    bool numberLeft(Qt::FocusReason reason = Qt::OtherFocusReason);
    void salaryLeft();
    bool dailyWageLeft();
    void scheduleLeft();
    void birthDateLeft();
    void sexLeft();
    void maritalStatusLeft();
    bool exemptionLeft(const QString &field);

    // The employee card of the current employee, not yet prepared.
    Platform::Report cardReport();

    Platform::Dataset &employees() const;
    // The control bound to a column of the employee, nullptr when none.
    QWidget *controlOf(const QString &field) const;

    Platform::DataEdit *DbEdit1 = nullptr;   // W_NUM
    Platform::DataEdit *DBEdit2 = nullptr;   // W_NAME
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabPersonal = nullptr;
    QWidget *TabOther = nullptr;
    QLabel *image1 = nullptr;
    Platform::DataGrid *GridPeriods = nullptr;
    Platform::DataGrid *GridBalances = nullptr;
    Platform::DataGrid *GridLeaves = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void buildPages();
    void connectButtons();
    void showWindow();
    void employeeShown();
    void applyFamilyRules();
    void applyHousingRules();
    void refreshLeaveRecords();
    void showPicture();
    bool focusField(const QString &field);
    Platform::DataEdit *edit(QWidget *parent, const char *objectName, const char *field);
    void setFieldEditable(const char *field, bool editable);

    QHash<QString, QWidget *> m_controls;   // lower-case column -> control
    QList<QPushButton *> m_pictureButtons;  // load and clear the picture
    QString m_pendingPicture;               // chosen for an employee not saved yet
    int m_statusOnEntry = 0;                // W_FLAG when the status list took the focus
    bool m_shown = false;
    bool m_closing = false;
};

// The single instance while the window is open.
extern TWWORKERS *WWORKERS;
