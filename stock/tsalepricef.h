#pragma once

#include "pricelistqueries.h"

#include "core/formengineclient.h"
#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
} // namespace Platform

// The customer price lists "اسعار بيع الأصناف للعملاء": dated agreed prices per account and
// item (DataModule1->SalePrice) entered through the form button engine, with the accounts that
// have prices and the rows of the current account beside them; and, on its second page, the
// quantity discounts owed to customers ("تقرير خصميات مستحقة للعملاء") with their summary and
// detailed reports (Stock::PriceListQueries).
//
// Opened from the menu with Tag 0 (prices) or 1 (discounts), shown modally, freed on close.
class TSalePriceF : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    explicit TSalePriceF(QWidget *parent = nullptr);
    ~TSalePriceF() override;

    // Reopens the accounts list and the rows of the current price row's account.
    void DoSql();
    // Reopens both grids of the discount page from its filters.
    void DoSql1();

    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BDelClick();

    // Field exits while a row is typed; false when refused (the message is shown and the focus
    // returns to the field).
    bool accountLeft();
    bool itemLeft();
    bool dateLeft();

    // The reports: the price rows of the current account, the discount summary and details.
    Platform::Report priceListReport();
    Platform::Report discountReport(bool detailed);

    Stock::PriceListQueries::DiscountFilter &discountFilter() { return m_discounts; }
    Platform::Dataset &accountRows() { return QSalPrSanf; }
    Platform::Dataset &discountSummary() { return QQntDisc; }
    Platform::Dataset &discountDetails() { return QDetails; }

    void formActionDone(const QString &action) override;

    QTabWidget *PageControl1 = nullptr;
    Platform::DataEdit *DBEdit1 = nullptr;   // AcNum
    Platform::DataEdit *DBEdit7 = nullptr;   // AcDesc
    Platform::DataEdit *DBEdit2 = nullptr;   // InNum
    Platform::DataEdit *DBEdit8 = nullptr;   // InDesc
    Platform::DataDatePicker *SDatePicker = nullptr;
    Platform::DataEdit *DBEdit3 = nullptr;   // SPrice
    Platform::DataEdit *DBEdit4 = nullptr;   // RAmnt
    Platform::DataEdit *DBEdit5 = nullptr;   // AirLosePc
    Platform::DataEdit *DBEdit6 = nullptr;   // Discount
    Platform::DataGrid *wwDBGrid1 = nullptr; // rows of the account
    Platform::DataGrid *wwDBGrid2 = nullptr; // accounts
    Platform::DataGrid *wwDBGrid3 = nullptr; // discount summary
    Platform::DataGrid *wwDBGrid4 = nullptr; // discount details
    QRadioButton *SalesBills = nullptr;
    QRadioButton *SalesDispatches = nullptr;
    QRadioButton *PeriodAll = nullptr;
    QRadioButton *PeriodChosen = nullptr;
    QDateEdit *FromDate = nullptr;
    QDateEdit *ToDate = nullptr;
    QRadioButton *AccountsAll = nullptr;
    QRadioButton *AccountsGroup = nullptr;
    QLineEdit *GroupEdit = nullptr;
    QLineEdit *GroupNameEdit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPricePage();
    QWidget *buildDiscountPage();
    void run(const char *action);
    // The filters of the quantity-discount page as their own choices set them: the browse
    // and edit looks the price rows give the window's controls are not theirs.
    void keepDiscountFilters();
    void periodChanged();
    void groupLeft();
    void showReport(Platform::Report report);

    Platform::Dataset QSalPrAcnts;
    Platform::Dataset QSalPrSanf;
    Platform::Dataset QQntDisc;
    Platform::Dataset QDetails;
    Stock::PriceListQueries::DiscountFilter m_discounts;
    bool m_shown = false;
};
