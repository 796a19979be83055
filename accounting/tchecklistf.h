#pragma once

#include "chequeregister.h"
#include "listframe.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Platform {
class Dataset;
class DataGrid;
} // namespace Platform

// The cheque register: the cheques of receipt (57) or payment (58) vouchers, the bills of
// exchange received (65) or paid (66), or the instalments in (67) or out (68), the type being
// DataModule1.DocType when it is shown and the caption the menu item's. The user filters the
// list (state, currency, dates, account, number and amount ranges, name and note), sees its
// count and sums, opens a line's voucher (double-click or Enter), and runs the operations of
// Accounting::ChequeRegister on the current line: cash, return, endorse and settle, the
// payment of an instalment, and the cancel of a line's operations; "مراجعة القيود" shows the
// entries of the line's operations in the journal report (TRAcDaly, Tag 6). The operation buttons
// follow the line's state and the user's rights for the type. The list prints (BPrint, F10
// direct) on the template ChkListPrint with its page and overall sums, and exports to Excel.
class TCheckListf : public Accounting::ListFrame
{
    Q_OBJECT

public:
    explicit TCheckListf(QWidget *parent = nullptr);
    ~TCheckListf() override;

    // The list as the window shows it (a query over Fbills and Checks).
    Platform::Dataset &list() { return *m_list; }
    // The filter the controls make.
    const Accounting::ChequeFilter &filter() const { return m_filter; }
    // Runs the list again with the current filter, keeping the line `serial` current when it
    // is still listed (the first line otherwise).
    void runQuery(qint64 serial = 0);

    // Controls, named as the window's components.
    QStackedWidget *PageControl1 = nullptr;
    QComboBox *CbCase = nullptr;
    QComboBox *CBSelCur = nullptr;
    QComboBox *ComboBox1 = nullptr;             // date filter
    QDateEdit *wwDBDateTimePicker1 = nullptr;
    QDateEdit *wwDBDateTimePicker2 = nullptr;
    QComboBox *ComboBox2 = nullptr;             // account filter
    QLineEdit *EdAcNum = nullptr;
    QLineEdit *Edit1 = nullptr;
    QRadioButton *RbChNumAll = nullptr;
    QRadioButton *RbChNumSp = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QComboBox *ComboBox3 = nullptr;             // amount filter
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit11 = nullptr;                // name
    QLineEdit *Edit16 = nullptr;                // note
    QLabel *GBSarf = nullptr;                   // the operation's title
    QLabel *Label1 = nullptr;
    QLineEdit *Edit8 = nullptr;                 // the operation's account
    QLineEdit *Edit9 = nullptr;
    QDateEdit *DTPSarf = nullptr;
    QPushButton *BGoAhead = nullptr;
    QPushButton *BReturn = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLineEdit *Edit10 = nullptr;                // count
    QLineEdit *DBEdit1 = nullptr;               // local sum
    QWidget *GroupBox12 = nullptr;
    QLineEdit *DBEdit2 = nullptr;               // foreign sum
    QPushButton *BSarf = nullptr;
    QPushButton *BBack = nullptr;
    QPushButton *BTjeer = nullptr;
    QPushButton *BTasded = nullptr;
    QPushButton *Button1 = nullptr;             // cancel the operations of the line
    QPushButton *Button2 = nullptr;             // the line's entries in the journal report
    QPushButton *BPrint = nullptr;
    QPushButton *SpeedButton1 = nullptr;        // export to Excel
    QPushButton *BClose = nullptr;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilters();
    QWidget *buildOperationPage();
    void buildControls();
    void connectHandlers();
    void applyType();
    void readFilters();
    void updateButtons();
    void startOperation(int operation);
    void operationAccountLeft();
    void goAhead();
    void cancelOperations();
    void openVoucher();
    void BPrintClick();
    void exportList();
    qint64 currentSerial() const;
    int type() const;

    Accounting::ChequeRegister m_register;
    Accounting::ChequeFilter m_filter;
    std::unique_ptr<Platform::Dataset> m_list;
    int m_operation = 0;
    QString m_typingColumn;   // the name or note column the user typed a filter on
    bool m_reading = false;
};

// The open cheque register; nullptr when there is none.
extern TCheckListf *CheckListf;
