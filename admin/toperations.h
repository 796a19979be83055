#pragma once

#include "admin/maintenancerun.h"

#include "platform/dataset.h"
#include "platform/widgets/formwindow.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Platform {
class DataGrid;
}

// The maintenance window "عمليات": the administrator's repair tools of the open company, one
// page each without a visible tab (PageControl1, pages TabSheet1 to TabSheet7); the accounting
// menu's tools menu opens it on one page and gives it the item's caption:
//   0 "تعديل رقم الحساب"   a new number for an account (Admin::ChangeAccountNumber)
//   1 "تعديل رقم الصنف"    a new number for an item (Admin::ChangeItemNumber)
//   2 "بحث عن فواتير وسندات ليس لها قيود"  the documents without an entry, reposted
//     (Admin::RepostDocuments); a double-click opens one in its window
//   3 "إعادة ترقيم المستندات"  the documents of one type numbered again in the order the grid
//     shows them (Admin::RenumberDocuments)
//   4 "إعادة ترقيم القيود المحاسبية"  every entry numbered again (Admin::RenumberEntries)
//   5 "إعادة ضبط عمليات التصنيع التقائي"  (Admin::RebuildAutoManufacturing)
//   6 "إعادة ضبط الإرساليات الداخلية"  (Admin::RebuildTransfers)
// Every tool runs in the maintenance frame (maintenancerun.h): a checked backup copy first, one
// question, one transaction with the progress bar at the foot of the window and its stop button
// "إيقاف", and a closing message saying what changed. While a tool runs the pages and the close
// buttons are disabled. Grid titles sort the grid's rows.
//
// A single instance (Operations), shown modally; it frees itself when closed.
class TOperations : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TOperations(QWidget *parent = nullptr);
    ~TOperations() override;

    // Makes page `index` current and prepares it as showing it does.
    void setPage(int index);
    int page() const;

    // Page 0: the old number's field left (its name, or that it is unknown), the new number's
    // field left (refused when taken, else "موافق" enabled; false when refused), "موافق".
    void oldAccountLeft();
    bool newAccountLeft();
    void BAccountClick();
    // Page 1, the same for items.
    void oldItemLeft();
    bool newItemLeft();
    void BItemClick();
    // Page 2: lists the documents without an entry of the fiscal year; "إبدأ صيانة القيود";
    // opening the grid's current document.
    void listDocumentsWithoutEntry();
    void Button1Click();
    void openListedDocument();
    // Page 3: the type list left (its documents listed), "إبدأ ".
    void typeChosen();
    void BRenumberDocumentsClick();
    // Page 4: lists the entries, "إبدأ ".
    void listEntries();
    void BRenumberEntriesClick();
    // Page 5 and 6: "إبدأ ".
    void BManufacturingClick();
    void BTransfersClick();
    // The stop button: the running tool stops and rolls back.
    void BStopClick();

    QStackedWidget *PageControl1 = nullptr;
    // page 0
    QLineEdit *EOldAccount = nullptr;
    QLineEdit *ENewAccount = nullptr;
    QLabel *LOldAccountName = nullptr;
    QPushButton *BAccount = nullptr;
    // page 1
    QLineEdit *EOldItem = nullptr;
    QLineEdit *ENewItem = nullptr;
    QLabel *LOldItemName = nullptr;
    QPushButton *BItem = nullptr;
    // page 2
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QPushButton *Button1 = nullptr;
    // page 3
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *EDocCount = nullptr;
    QLineEdit *EDocStart = nullptr;
    Platform::DataGrid *wwDBGrid2 = nullptr;
    QPushButton *BRenumberDocuments = nullptr;
    // page 4
    QLineEdit *EEntryCount = nullptr;
    QLineEdit *EEntryStart = nullptr;
    Platform::DataGrid *wwDBGrid3 = nullptr;
    QPushButton *BRenumberEntries = nullptr;
    // page 5
    QRadioButton *RbDispatches = nullptr;
    QRadioButton *RbBills = nullptr;
    QCheckBox *CbDeleteRecorded = nullptr;
    QPushButton *BManufacturing = nullptr;
    // page 6
    QPushButton *BTransfers = nullptr;
    // the foot of the window
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BStop = nullptr;
    QPushButton *BClose = nullptr;

    Platform::Dataset QBillsNoKaed;
    Platform::Dataset QDocuments;
    Platform::Dataset QEntries;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Enter in a new number's field leaves it first, as Tab does, so that the "موافق" its
    // number enables is the control Enter reaches; a number refused keeps the keyboard there.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makePage(const char *name, const char *caption);
    void buildNumberPage(QWidget *page, bool accounts);
    // Runs a tool in the maintenance frame with the foot's progress bar and stop button.
    Admin::MaintenanceOutcome runTool(
        const QString &question,
        const std::function<QString(const Admin::MaintenanceProgress &)> &tool);
    void setRunning(bool running);
    void pageShown(int index);
    void reopen(Platform::Dataset &dataset);

    bool m_running = false;
    bool m_stopAsked = false;
    bool m_shown = false;
    int m_docType = 1;
};

// The window's single instance, empty while it is closed.
extern TOperations *Operations;
