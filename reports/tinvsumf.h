#pragma once

#include "inventorysummaries.h"
#include "periodbox.h"
#include "reportwindow.h"

#include "platform/report/report.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Platform {
class DataDatePicker;
class DataGrid;
}

// The stock and sales summaries window "مجموع صادر ووارد كميات واصناف": fourteen reports chosen by
// the Tag the menu gives (1 in and out totals, 2 accounts and items, 3 and 4 a group's sales or
// purchases without and with payments, 5 and 6 their last bill without and with the last
// voucher, 7 members' dates, 8 expiry dates, 9 bonus, 10 negative balances, 11 and 12 project
// documents in total and one per row, 13 subscriptions, 14 fuel credit sales). A filter panel
// (period, account, items, document kind, side, direction, project) feeds the report of the
// Tag; the upper page shows its grid, the lower page its totals and the print and export
// buttons. The window only reads the books (Reports::InventorySummaries builds the rows).
class TInvSumF : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TInvSumF(QWidget *parent = nullptr);
    ~TInvSumF() override;

    // Runs the report of the Tag with the current filters.
    void DoSql();
    // The filter actions, as the controls run them.
    void periodAllClick();
    void periodPickClick();
    void periodLeft();
    void accountAllClick();
    void accountLeft();
    void itemsAllClick();
    void itemsLeft();
    void parentLeft();
    void sideChanged(int index);
    // Opens the card of the current row of the shown grid (account or item).
    void openRowCard();
    // The print layout of the shown report with its variables set; nullopt when it prints none.
    std::optional<Platform::Report> makeReport();
    void BPrintClick();
    void BExportClick();

    const Reports::SummaryFilter &filter() const { return m_filter; }
    Reports::InventorySummaries &summaries() { return m_summaries; }
    Platform::DataGrid *currentGrid() const;
    QString layoutName() const;

    // Filter panel
    QWidget *Panel1 = nullptr;
    QGroupBox *GroupBoxPeriod = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QGroupBox *GroupBoxAccount = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QGroupBox *GroupBoxItems = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QGroupBox *GroupBoxDocs = nullptr;
    QComboBox *CboxAcdaly = nullptr;
    QComboBox *ComboBox4 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QComboBox *ComboBox5 = nullptr;
    QComboBox *ComboBox6 = nullptr;

    // Pages
    QStackedWidget *PageControl1 = nullptr;
    QStackedWidget *PageControl2 = nullptr;
    Platform::DataGrid *GridInOut = nullptr;
    Platform::DataGrid *GridAcStatic = nullptr;
    Platform::DataGrid *GridSalPurPay = nullptr;
    Platform::DataGrid *GridMaxSalPur = nullptr;
    Platform::DataGrid *GridMembers = nullptr;
    Platform::DataGrid *GridExpDate = nullptr;
    Platform::DataGrid *GridMinus = nullptr;
    Platform::DataGrid *GridProjTotals = nullptr;
    Platform::DataGrid *GridProjDocs = nullptr;
    Platform::DataGrid *GridEshtrakat = nullptr;
    Platform::DataGrid *GridPetSale = nullptr;

    // Lower pages: Tag 1's lists, the parent-account box of Tags 2 and 9, the totals
    QGroupBox *GroupBox13 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QComboBox *ComboBox7 = nullptr;
    QRadioButton *RadioButton17 = nullptr;
    QRadioButton *RadioButton18 = nullptr;
    QLineEdit *Edit23 = nullptr;
    QLineEdit *Edit24 = nullptr;
    QLineEdit *EdInCount = nullptr, *EdInQnt = nullptr, *EdInTot = nullptr, *EdInCntr = nullptr,
              *EdOutQnt = nullptr, *EdOutTot = nullptr, *EdOutCntr = nullptr;
    QLabel *LbInCntr = nullptr, *LbOutCntr = nullptr;
    QLineEdit *EdAcQnt = nullptr, *EdAcTot = nullptr, *EdAcRows = nullptr, *EdAcCntr = nullptr;
    QLineEdit *EdSpBills = nullptr, *EdSpPays = nullptr, *EdSpCount = nullptr,
              *EdSpDebit = nullptr, *EdSpCredit = nullptr, *EdSpProfit = nullptr;
    QLabel *LbSpPays = nullptr;
    QLineEdit *EdLdBills = nullptr, *EdLdPays = nullptr, *EdLdCount = nullptr,
              *EdLdDebit = nullptr, *EdLdCredit = nullptr;
    QLabel *LbLdPays = nullptr;
    QLineEdit *EdPdCount = nullptr, *EdPdNet = nullptr, *EdPdVat = nullptr, *EdPdPay = nullptr;
    QLineEdit *EdPsQnt = nullptr, *EdPsTot = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BExport = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildFilterPanel();
    void buildPages();
    void prepareForTag();
    void fillLists();
    void itemRange();
    void showTotals();
    void showRows();
    bool lookUpAccount(QLineEdit *number, QLineEdit *name);

    Reports::InventorySummaries m_summaries;
    Reports::SummaryFilter m_filter;
    Reports::PeriodBox m_period;
    bool m_filling = false;
    // Totals of the last run of each family.
    Reports::InventorySummaries::InOutTotals m_inOut;
    Reports::InventorySummaries::LineTotals m_lines;
    Reports::InventorySummaries::AccountTotals m_accounts;
};
