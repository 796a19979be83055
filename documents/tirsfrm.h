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
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataLabel;
class DataLookupComboBox;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The dispatch window "الارســاليات": sales and purchase dispatches (20, 21), their returns (22,
// 23), internal transfers out and in (30, 31), distribution dispatches (32), customer and
// supplier orders (60, 61) and quotations (62, 63), the type read from DataModule1.DocType when
// it is shown. A document is the current row of DataModule1.fbills with its lines in fborder;
// what the user types is held until Save (core/documentedits.h). The lines follow
// Documents::BillLines (dispatch rules), the total Documents::ApplyDispatchTotals, the save
// Documents::SaveDispatch and closing Documents::CloseDispatch.
//
// Tag: 0 from the menu, 2 to 4 from lists and reports (the document DataModule1.OpenBillSerNo),
// 9 a new order or dispatch made from the quotation or order DataModule1.OpenBillSerNo, saved
// with its source marked (DataModule1.LinkSerNo), after which the window closes. One window at
// a time (IrsFrm); it frees itself when closed.
class TIrsFrm : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    explicit TIrsFrm(QWidget *parent = nullptr);
    ~TIrsFrm() override;

    // The total from the lines (leaving the grid, the delete-line button).
    void WwDbGrid1Exit();
    // The save button's handler.
    void BsaveClick();

    Platform::DataEdit *Dbedit1 = nullptr;            // number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataEdit *DBLCurrency = nullptr;
    Platform::DataEdit *DbeCurPrice = nullptr;
    Platform::DataEdit *DbeAcNum = nullptr;
    Platform::DataEdit *DbeName = nullptr;
    Platform::DataEdit *DbeAdrs = nullptr;
    QLabel *LCopyOriginal = nullptr;
    QLabel *LBill = nullptr;                          // "الفاتورة" / "الإرسالية"
    Platform::DataLabel *DBText4 = nullptr;           // BL_bill
    QGroupBox *GroupBox1 = nullptr;                   // stores of a transfer
    QLabel *LStore2 = nullptr;
    QLabel *LStore1 = nullptr;
    Platform::DataLookupComboBox *DBLookupComboBox2 = nullptr;   // Bl_InvNo2, the lines' store
    Platform::DataLookupComboBox *DBLookupComboBox1 = nullptr;   // Bl_InvNo, the other store
    Platform::DataGrid *WwDbGrid1 = nullptr;
    Platform::DataEdit *DbeTotal = nullptr;
    QLabel *Label270 = nullptr;
    QPushButton *Button1 = nullptr;                   // delete the current line
    QGroupBox *GBTimeCar = nullptr;
    Platform::DataEdit *DBEdit5 = nullptr;            // vehicle
    Platform::DataEdit *DBEdit6 = nullptr;            // driver
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;                     // notes
    Platform::DataMemo *DBMemo1 = nullptr;
    QFrame *Panel6 = nullptr;
    QPushButton *Button2 = nullptr;                   // price-list posting of a quotation
    QWidget *TabSheet2 = nullptr;                     // vehicles
    Platform::DataGrid *wwDBGrid2 = nullptr;
    QWidget *TabSheet3 = nullptr;                     // prices
    Platform::DataGrid *AcSanfGr = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *Label22 = nullptr;
    QLabel *Label24 = nullptr;
    QLabel *Label38 = nullptr;
    QLabel *Label25 = nullptr;
    QLabel *Label37 = nullptr;
    Platform::DataGrid *wwDBGrid3 = nullptr;          // product serial numbers
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *BCancel = nullptr;
    QPushButton *BErase = nullptr;
    QPushButton *BFind = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow();
    void applyColumns();
    void BnewClick();
    void BEditClick();
    void BDelClick();
    void BCancelClick();
    void BEraseClick();
    void BFindClick();
    void BPrintClick();
    void Button1Click();
    void Button2Click();
    void Dbedit1Exit();
    void DbeAcNumExit();
    void DbeAcNumDblClick();
    void DBLCurrencyExit();
    void DbeCurPriceExit();
    void carPicked();
    void showAccountPrices();
    void showItemPrices();
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    void showLineCount();
    bool isEditing() const;
    qint64 conversionSource() const;

    Documents::BillLines m_lines;
    Documents::SourcePicks m_sourcePicks;
    Core::TAcntKaed m_kaed;
    bool m_shown = false;
    bool m_closing = false;
    bool m_leavingField = false;
};

// The open dispatch window; nullptr when there is none.
extern TIrsFrm *IrsFrm;
