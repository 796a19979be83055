#pragma once

#include "finalaccounts.h"
#include "reportwindow.h"

#include "platform/report/report.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The stock count and final accounts window ("جرد المخزون", "الحسابات الختامية"): six pages
// built by Reports::FinalAccounts from the options above them (the count's date, filter, price
// basis, item type, range and store; the period and zero-balance choice of the final accounts;
// the currency and rate below). The menu's Tag 0 and 1 show the count page alone, Tag 2 every
// page with its tab, the debtors and creditors groups sorted by balance sign. Each page shows
// its totals and the fixed account it stores its result with (a digits-only field: a double
// click searches, leaving it names the account and makes it the fixed account). The print
// button previews the page's layout, "تصدير" exports its rows, a double click opens the account
// or item card.
class TAcFinalF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TAcFinalF(QWidget *parent = nullptr);
    ~TAcFinalF() override;

    // Builds the current page from the controls; a refused choice is said and nothing else
    // changes.
    void buildCurrentPage();
    // The options the controls give.
    Reports::FinalAccounts::Options options() const;
    int currentPage() const;
    void showPage(int page);

    void BPrintClick();
    // The layout of the current page with its variables (the count's: `expanded`), not yet
    // prepared; nothing before a build.
    std::optional<Platform::Report> makeReport(bool expanded = false);
    void BExportClick();
    void BSaveClick();
    void closingStockClick();
    void openingStockClick();
    void editItemClick();
    void saveItemClick();

    Reports::FinalAccounts &engine() { return m_engine; }
    const Reports::FinalAccounts::Result &lastResult() const { return m_result; }

    QTabWidget *PageControl1 = nullptr;
    Platform::DataGrid *Grids[6] = {};
    QGroupBox *GbCountOptions = nullptr;
    QRadioButton *RbCountFinal = nullptr;
    QRadioButton *RbCountDated = nullptr;
    QRadioButton *RbCountOpening = nullptr;
    Platform::DataDatePicker *DtCount = nullptr;
    QComboBox *CbBalanceFilter = nullptr;
    QComboBox *CbPriceBasis = nullptr;
    QComboBox *CbItemType = nullptr;
    QRadioButton *RbItemsAll = nullptr;
    QRadioButton *RbItemsRange = nullptr;
    QLineEdit *EdItemFrom = nullptr;
    QLineEdit *EdItemTo = nullptr;
    QComboBox *CbStore = nullptr;
    QLabel *LbQuantities = nullptr;
    QGroupBox *GbFinalOptions = nullptr;
    QRadioButton *RbFinal = nullptr;
    QRadioButton *RbUpTo = nullptr;
    QRadioButton *RbPeriod = nullptr;
    Platform::DataDatePicker *DtUpTo = nullptr;
    Platform::DataDatePicker *DtFrom = nullptr;
    Platform::DataDatePicker *DtTo = nullptr;
    QCheckBox *CbExcludeZero = nullptr;
    QGroupBox *GbSheetForm = nullptr;
    QCheckBox *CbVertical = nullptr;
    // Fixed accounts: 12 closing stock, 13 stock count, 6 opening stock, 8 trading, 9 profit
    // and loss, 16 depreciation instalments, 15 accumulated depreciation.
    QLineEdit *EdClosingStock = nullptr;
    QLineEdit *EdStockCount = nullptr;
    QLineEdit *EdOpeningStock = nullptr;
    QLineEdit *EdTrading = nullptr;
    QLabel *LbTrading = nullptr;
    QLineEdit *EdProfitLoss = nullptr;
    QLabel *LbProfitLoss = nullptr;
    QLineEdit *EdInstalments = nullptr;
    QLabel *LbInstalments = nullptr;
    QLineEdit *EdAccumulated = nullptr;
    QLabel *LbAccumulated = nullptr;
    QLineEdit *EdCountTotal = nullptr;
    QPushButton *BClosingStock = nullptr;
    QPushButton *BOpeningStock = nullptr;
    QPushButton *BEditItem = nullptr;
    QGroupBox *PnEditItem = nullptr;
    QLineEdit *EdItemOpening = nullptr;
    QLineEdit *EdItemPrice = nullptr;
    QPushButton *BItemSave = nullptr;
    QPushButton *BItemCancel = nullptr;
    // Trading and profit and loss: totals, result label, profit and loss fields.
    QLineEdit *EdDebitTotal[2] = {};
    QLineEdit *EdCreditTotal[2] = {};
    QLabel *LbResult[2] = {};
    QLineEdit *EdProfit[2] = {};
    QLineEdit *EdLoss[2] = {};
    Platform::DataGrid *GrAssetLines = nullptr;
    QLineEdit *EdDeprTotals[3] = {};
    QLineEdit *EdAccumTotals[4] = {};
    QPushButton *BSave = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BExport = nullptr;
    QPushButton *BClose = nullptr;
    QRadioButton *RbLocal = nullptr;
    QRadioButton *RbForeign = nullptr;
    QComboBox *CbCurrency = nullptr;
    QLineEdit *EdRate = nullptr;
    QLineEdit *EdCount = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FixedField
    {
        QLineEdit *edit;
        QLabel *label;
        int role;
    };

    void buildControls();
    QWidget *makeCountPage();
    QWidget *makeResultPage(int page);
    QWidget *makeSheetPage();
    QWidget *makeDepreciationPage();
    QWidget *makeAccumulatedPage();
    void pageChanged();
    void showFixedAccounts();
    void fixedFieldLeft(const FixedField &field);
    void showResult();
    void setColumns(int page);
    // The count's item names give up what its columns need beyond the grid's width, down to
    // their least width: a longer name is cut short (whole in its tooltip), no figure scrolls
    // out of sight.
    void fitCountNames();
    void showAssetLines();
    void openCard();
    void localCurrency();

    Reports::FinalAccounts m_engine;
    Reports::FinalAccounts::Result m_result;
    std::vector<FixedField> m_fixed;
    QDate m_yearStart, m_yearEnd;
    int m_countNamesWidth = 0;   // the names' width their longest needs, up to the widest
    bool m_building = false;
};
