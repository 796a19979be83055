#pragma once

#include "documents/lineswindow.h"

class QFrame;
class QGridLayout;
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
class TIrsFrm : public Documents::LinesWindow
{
    Q_OBJECT

public:
    explicit TIrsFrm(QWidget *parent = nullptr);
    ~TIrsFrm() override;

    // The save button's handler.
    void BsaveClick() override;

    // Controls, named as the window's components (the shared ones are Documents::LinesWindow's).
    Platform::DataEdit *DbeAdrs = nullptr;
    QLabel *LBill = nullptr;                          // "الفاتورة" / "الإرسالية"
    Platform::DataLabel *DBText4 = nullptr;           // BL_bill
    // The stores of a transfer, in the header's account row.
    QLabel *LStore2 = nullptr;
    QLabel *LStore1 = nullptr;
    Platform::DataLookupComboBox *DBLookupComboBox2 = nullptr;   // Bl_InvNo2, the lines' store
    Platform::DataLookupComboBox *DBLookupComboBox1 = nullptr;   // Bl_InvNo, the other store
    Platform::DataEdit *DbeTotal = nullptr;
    // The line sums of DataModule1->QSumOrdQnt, shown by the form button engine while browsing
    // (quantity with SumOrdQnt; count with it or in work type 7; width and height times count
    // in work type 7).
    Platform::DataLabel *DBText10 = nullptr;          // SOrdQnt
    Platform::DataLabel *DBText12 = nullptr;          // SOrdcntr
    Platform::DataLabel *DBText13 = nullptr;          // SOrdWidth
    Platform::DataLabel *DBText14 = nullptr;          // SOrdHeight
    QGroupBox *GBTimeCar = nullptr;
    Platform::DataEdit *DBEdit5 = nullptr;            // vehicle
    Platform::DataEdit *DBEdit6 = nullptr;            // driver
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;                     // notes
    QFrame *Panel6 = nullptr;
    QPushButton *Button2 = nullptr;                   // price-list posting of a quotation
    QWidget *TabSheet2 = nullptr;                     // vehicles
    Platform::DataGrid *wwDBGrid2 = nullptr;
    Platform::DataGrid *wwDBGrid3 = nullptr;          // product serial numbers

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    void applyTotals() override;
    QString closingMessage() override;
    void FormShow() override;
    bool headerComplete() override;
    bool linesOpen() override;
    bool showsItemFigures() const override;
    bool headerFieldLeft(QObject *watched) override;
    bool headerFieldDoubleClicked(QObject *watched) override;
    // Enter on the account goes on to the lines, Tab through the name, address, taxpayer
    // number and project.
    QWidget *enterGoesToLines() const override;
    void BPrintClick() override;
    void markCancelled(bool cancelled) override;

private:
    void buildControls();
    void connectHandlers();
    void applyColumns();
    void BnewClick() override;
    void BEditClick() override;
    void BEraseClick() override;
    void BFindClick() override;
    void Button2Click();
    void DbeAcNumExit();
    void DbeAcNumDblClick();
    void carPicked();
    qint64 conversionSource() const;

    QGridLayout *m_headerGrid = nullptr;
    int m_spareColumn = 0;   // right of the header's last column: its room when boxes are few
};

// The open dispatch window; nullptr when there is none.
extern TIrsFrm *IrsFrm;
