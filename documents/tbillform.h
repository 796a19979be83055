#pragma once

#include "documents/billdeliveries.h"
#include "documents/billlines.h"

#include "core/formengineclient.h"
#include "core/tacntkaed.h"
#include "platform/widgets/formwindow.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace Platform {
class DataComboBox;
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataLabel;
class DataLookupComboBox;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The bill window "الفواتير": sales bills (1), sales returns (2), purchase bills (3), purchase
// returns (4), asset sales (11) and asset purchases (13), the type read from DataModule1.DocType
// when it is shown. A bill is the current row of DataModule1.fbills with its lines in fborder;
// what the user types is held until Save (core/documentedits.h). The lines follow
// Documents::BillLines, the totals Documents::ApplyBillTotals, the save Documents::SaveBill and
// closing Documents::CloseBill; cancel, restore and erase are the data module's.
//
// Tag: 0 from the menu (the last bill of the type), 2 to 4 from lists and reports (the bill
// DataModule1.OpenBillSerNo), 9 a new bill made from the dispatch DataModule1.OpenBillSerNo
// (LinkSerNo), saved with the dispatch marked billed, after which the window closes. One window
// at a time (billform); it frees itself when closed.
class Tbillform : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    explicit Tbillform(QWidget *parent = nullptr);
    ~Tbillform() override;

    // The totals from the lines (leaving the grid, F8, the maintenance tools).
    void WwDbGrid1Exit();
    // The save button's handler: totals, then the save. A window made from this one (the
    // restaurant's) gives its own save, New, erase and print.
    virtual void BsaveClick();

    // Controls, named as the window's components.
    Platform::DataEdit *Dbedit1 = nullptr;           // number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataEdit *DbeAcNum = nullptr;          // account
    Platform::DataEdit *DbeName = nullptr;
    Platform::DataEdit *DBLCurrency = nullptr;       // bill currency code
    Platform::DataEdit *DbeCurPrice = nullptr;
    Platform::DataEdit *DBEdit5 = nullptr;           // account-currency rate
    Platform::DataComboBox *CBIncVat = nullptr;
    QLabel *LCopyOriginal = nullptr;
    Platform::DataGrid *WwDbGrid1 = nullptr;
    QLabel *Label270 = nullptr;                       // line count
    QPushButton *Button1 = nullptr;                   // delete the current line
    QTabWidget *PageControl2 = nullptr;
    // Previous movement: the item's earlier lines for the account, the item's figures and the
    // account's balance.
    QWidget *TabSheet3 = nullptr;
    Platform::DataGrid *AcSanfGr = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *Label22 = nullptr;                        // item balance
    QLabel *Label24 = nullptr;                        // last purchase price
    QLabel *Label38 = nullptr;                        // the same in the item's currency
    QLabel *Label25 = nullptr;                        // sale price
    QLabel *Label37 = nullptr;                        // the same in the item's currency
    QLabel *Label20 = nullptr;                        // account balance
    // Salesman, or the waiter under work type 3.
    QWidget *TabSheet4 = nullptr;
    Platform::DataEdit *DBEdit21 = nullptr;          // salesman account
    Platform::DataLabel *DBText7 = nullptr;          // salesman name
    Platform::DataEdit *DBEdit16 = nullptr;          // waiter
    Platform::DataLookupComboBox *DBLookupComboBox5 = nullptr;
    QWidget *TabSheet7 = nullptr;                     // notes
    Platform::DataGrid *wwDBGrid2 = nullptr;         // product serial numbers of the line
    QGroupBox *GBCashPay = nullptr;
    Platform::DataEdit *DBEdit13 = nullptr;          // cash account
    Platform::DataEdit *DBEdit15 = nullptr;          // cash amount
    Platform::DataMemo *DBMemo1 = nullptr;
    Platform::DataEdit *DbeTotal = nullptr;
    Platform::DataEdit *DbeRpc = nullptr;
    Platform::DataEdit *DbeRedAm = nullptr;
    Platform::DataEdit *DbeNetAm = nullptr;
    Platform::DataEdit *DbeVpc = nullptr;
    Platform::DataEdit *DbeVatAm = nullptr;
    Platform::DataEdit *DbePayam = nullptr;
    Platform::DataEdit *DbeServicePc = nullptr;      // service percent (company option)
    Platform::DataEdit *DbeServiceAm = nullptr;
    // Totals pages: the ordinary one, or the restaurant one for sales bills under work type 3.
    QTabWidget *PageControl1 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    Platform::DataEdit *DBEdit2 = nullptr;           // gross
    Platform::DataEdit *DBEdit8 = nullptr;           // discount percent
    Platform::DataEdit *DBEdit9 = nullptr;           // discount
    Platform::DataEdit *DBEdit10 = nullptr;          // net
    Platform::DataEdit *DBEdit11 = nullptr;          // service percent
    Platform::DataEdit *DBEdit12 = nullptr;          // service amount
    Platform::DataEdit *DBEdit6 = nullptr;           // VAT percent
    Platform::DataEdit *DBEdit7 = nullptr;           // VAT
    Platform::DataEdit *DBEdit3 = nullptr;           // payable
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *BCancel = nullptr;
    QPushButton *BErase = nullptr;
    QPushButton *BFind = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BShowKaed = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BSand = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    virtual void BnewClick();
    virtual void BEraseClick();
    virtual void BPrintClick();

private:
    void buildControls();
    void connectHandlers();
    void FormShow();
    void BEditClick();
    void BDelClick();
    void BCancelClick();
    void BSandClick();
    void Button1Click();
    void Dbedit1Exit();
    void DbeAcNumExit();
    void DbePayamExit();
    void DBEdit13Exit();
    void DBLCurrencyExit();
    bool rateExit(Platform::DataEdit *edit, int currency, const QString &mark);
    void showProfit();
    void totalsFieldExit();
    void DBEdit3Exit();
    void GroupBox3Enter();
    void focusMoved(QWidget *from, QWidget *to);
    void PageControl2Change();
    void DBEdit21DblClick();
    void showAccountPrices();
    void showItemPrices();
    void showAccountBalance();
    bool isRestaurantBill() const;
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    void applyColumns();
    void showLineCount();
    bool isEditing() const;

    Documents::BillLines m_lines;
    Documents::SourcePicks m_sourcePicks;   // source lines taken through the picker, until saved
    Core::TAcntKaed m_kaed;
    bool m_shown = false;
    bool m_closing = false;
    bool m_leavingField = false;   // a field's exit rule runs (its focus moves are not exits)
};

// The open bill window; nullptr when there is none.
extern Tbillform *billform;
