#pragma once

#include "documents/fuelsale.h"
#include "documents/lineswindow.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Platform {
class DataEdit;
class DataGrid;
class DataLabel;
struct ColumnExit;
} // namespace Platform

// The fuel-station sale window "تسجيل مبيعات محروقات": sales bills (type 1) of class 1, a shift
// billed from its pumps' meter readings. Its lines are fuels per pump with their previous and
// current readings (Documents::FuelLines); below them the shift's credit sales
// (DataModule1.BlAcNext, Documents::FuelCredits). What is neither credit sale nor price
// difference is the cash part, debited to the bill's account, the cash box. Totals follow
// Documents::ApplyFuelTotals, the save Documents::SaveFuelSale, closing
// Documents::CloseFuelSale; Del erases the bill (administrators only). It walks the fuel bills
// only, after New too.
//
// Tag: 0 from the menu, 2 from the bill list, 3 from the statement and journal windows (the
// bill DataModule1.OpenBillSerNo). One window at a time (PetrSaleBilF); while it is open the
// data module's fuel rules apply (DataModule1.PetrSaleBilFOpen); it frees itself when closed.
class TPetrSaleBilF : public Documents::LinesWindow
{
    Q_OBJECT

public:
    explicit TPetrSaleBilF(QWidget *parent = nullptr);
    ~TPetrSaleBilF() override;

    // The save button's handler (F8).
    void BsaveClick() override;
    // The print button's handler (F10 prints without preview): the bill in BillPrintPetrol.
    // Without the type's Counters row it says so ("خطأ فني 1001"), prints with empty titles
    // and closes the window.
    void BPrintClick() override;

    // Controls, named as the window's components (the shared ones are Documents::LinesWindow's).
    Platform::DataEdit *DbeAdrs = nullptr;
    Platform::DataLabel *DBEdit4 = nullptr;           // the account's currency
    Platform::DataEdit *DBEdit5 = nullptr;            // the account's rate Bl_AcCurPr
    QComboBox *CBIncVat = nullptr;                    // prices with or without VAT
    Platform::DataLabel *DBText11 = nullptr;          // profit Bl_offer
    Platform::DataEdit *DBEdit2 = nullptr;            // Bl_total
    Platform::DataEdit *DBEdit6 = nullptr;            // Bl_vatpc
    Platform::DataEdit *DBEdit7 = nullptr;            // Bl_vatam
    Platform::DataEdit *DBEdit3 = nullptr;            // Bl_pay
    QGroupBox *GroupBox3 = nullptr;                   // "المبيعات الآجلة"
    Platform::DataGrid *wwDBGrid2 = nullptr;          // the credit sales
    QPushButton *Button2 = nullptr;                   // "حذف حساب"
    Platform::DataLabel *DBText10 = nullptr;          // Bl_redam
    Platform::DataLabel *DBText4 = nullptr;           // Bl_expnc1
    Platform::DataLabel *DBText3 = nullptr;           // Bl_CashAm

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    void applyTotals() override;
    QString closingMessage() override;
    void FormShow() override;
    bool headerComplete() override;
    bool showsItemFigures() const override { return false; }
    bool headerFieldLeft(QObject *watched) override;
    bool headerFieldDoubleClicked(QObject *watched) override;

private:
    void buildControls();
    void buildCredits(QWidget *parent);
    void connectHandlers();
    void applyColumns();
    void BnewClick() override;
    void BEditClick() override;
    void DbeAcNumExit();
    // The currency of the bill's account (its Facmast row), 0 without one.
    int accountCurrency() const;
    void Button2Click();
    void linesEscape();
    void creditsEscape();
    void creditsExit();
    void searchLine(Platform::DataGrid *grid);
    Platform::ColumnExit leaveLineColumn(const QString &field);
    Platform::ColumnExit leaveCreditColumn(const QString &field);
    bool pickInto(Platform::Dataset &rows, const char *field, Documents::FuelExit::Search search);

    QGridLayout *m_creditSums = nullptr;   // the credit sales' three sums, beside their grid
    Documents::FuelLines m_fuelLines;
    Documents::FuelCredits m_credits;
};

// The open fuel-station sale window; nullptr when there is none.
extern TPetrSaleBilF *PetrSaleBilF;
