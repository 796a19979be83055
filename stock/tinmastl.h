#pragma once

#include "itemlistquery.h"

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace Platform {
class DataGrid;
} // namespace Platform

// The stock list "قائمة المخزون": the items that pass its filters with their balances worked
// out live from the documents (Stock::ItemListQuery), per sub-store when one is chosen, the
// bottom sums, the main-items page (Tag 1), the item card and movement card of the selected
// row, the re-balance of every item's stored figures ("ترصيد"), its printed lists and the
// export. Listing never writes; only the re-balance does.
//
// Opened from the stores menu with Tag 0 (the general list) or Tag 1 (main items above their
// members); shown modally, freed on close.
class TInMastL : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TInMastL(QWidget *parent = nullptr);
    ~TInMastL() override;

    // Rebuilds the shown list (general, or the store list while a store is chosen) from the
    // filters, keeping a title sort; refreshes the count and the sums.
    void DoSql();
    // The main-items list of the main-items page.
    void DoSql1();
    // The item card on a new item numbered under the selected one, then the list again.
    void BNewClick();
    // Re-balances every item's stored figures (RecalcItemBalance), then DoSql.
    void Button1Click();
    // Opens the item card (Tag 2) on the selected row; the list is rebuilt when it closes.
    void openCard();

    // The filters as the controls set them.
    Stock::ItemListQuery::Filter &filter() { return m_filter; }
    // The shown list (the general or the store list).
    Platform::Dataset &list() { return QInMastL; }
    Platform::Dataset &mainItems() { return QInMastL1; }

    // The entries of the print menu, in its order.
    static QStringList printEntries();
    // Whether a print menu entry prints anything: while a store is chosen only the five
    // entries with a store layout do; "اسعار البيع والشراء" prints in the general list only.
    bool printEntryEnabled(int entry) const;
    // The report of print menu entry `entry` over the shown list, in its order and with its
    // filters (the store's text in the variable "title"); nothing when the entry prints
    // nothing. Throws ReportError when its template cannot be read.
    std::optional<Platform::Report> listReport(int entry);

    QTabWidget *PageControl1 = nullptr;
    QComboBox *ItemsCombo = nullptr;       // "الأصناف"
    QLineEdit *NumberEdit = nullptr;       // "رقم"
    QLineEdit *NameEdit = nullptr;         // "الاسم"
    QLineEdit *ToNumberEdit = nullptr;     // "إلى رقم"
    QRadioButton *DatesAll = nullptr;
    QRadioButton *DatesChosen = nullptr;
    QDateEdit *FromDate = nullptr;
    QDateEdit *ToDate = nullptr;
    QComboBox *AccountsCombo = nullptr;
    QLineEdit *AccountEdit = nullptr;
    QLineEdit *AccountNameEdit = nullptr;
    QRadioButton *NameAll = nullptr;
    QRadioButton *NameChosen = nullptr;
    QLineEdit *NamePartEdit = nullptr;
    QComboBox *CurrencyCombo = nullptr;
    QComboBox *TypeCombo = nullptr;
    QComboBox *StoreCombo = nullptr;
    QComboBox *BalanceCombo = nullptr;
    QComboBox *LimitsCombo = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;   // the general or store list
    Platform::DataGrid *wwDBGrid2 = nullptr;   // main items (Tag 1)
    Platform::DataGrid *wwDBGrid3 = nullptr;   // members of the selected main item (Tag 1)
    QLabel *CountLabel = nullptr;              // "عدد الأصناف"
    QLabel *OpeningSumLabel = nullptr;         // "م.كميات بدء"
    QLabel *BalanceSumLabel = nullptr;         // "م.كميات رصيد حالي"
    QLabel *CountsSumLabel = nullptr;          // "م.رصيد العدد"
    QLabel *MainCountLabel = nullptr;
    QLabel *MemberCountLabel = nullptr;
    QLabel *PictureLabel = nullptr;
    QPushButton *Button1 = nullptr;            // "ترصيد"
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilters();
    void buildGrid(Platform::DataGrid *grid, bool general);
    void fillLists();
    void itemsEntryChanged(int entry);
    void numberLeft();
    void toNumberLeft();
    void datesChanged();
    void accountsEntryChanged(int entry);
    void accountLeft();
    void namePartChanged();
    void listsChanged();
    void refreshSums();
    void showMembers();
    void showPicture();
    void reselect(double item);
    double currentItem() const;
    void printEntry(int entry);
    void exportList();
    void openMovementCard();

    Platform::Dataset QInMastL;    // the shown list
    Platform::Dataset QInMastL1;   // main items
    Platform::Dataset QInMastL2;   // members of the selected main item
    Platform::Dataset QExport;     // the shown list again, for the export window
    Stock::ItemListQuery::Filter m_filter;
    QList<int> m_currencies;       // CurTypes codes of the currency list's entries 1..
    QList<int> m_types;            // InvTypes numbers of the type list's entries 1..
    QList<int> m_stores;           // store numbers of the store list's entries 1..
    QMenu *m_printMenu = nullptr;
    bool m_shown = false;
};
