#pragma once

#include "accountslist.h"
#include "listframe.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

class TSmsPage;

// The accounts list "قائمة الحسابات": the chart of accounts filtered by scope (a parent, a
// number range, a sales representative), stored balance, section, currency, name, last
// movement, classification, region, price level and trade class (Accounting::AccountsList over
// DataModule1.QAcMastL), with every account's opening and final balances computed from its
// entries and the totals of the stored balances. It prints the account index and the balance
// reports, exports the list, re-balances the whole chart with a progress bar, opens the account
// card (Enter, double click) and the account statement (F2), and carries the text-message page
// (TSmsPage) that writes to the listed accounts.
//
// Tag: 0 the general list, 16 the account index, 21 main accounts, 22 group accounts (these
// two keep the classification preset of the main data module). One window at a time
// (Acmastlist); it frees itself when closed.
class TAcmastlist : public Accounting::ListFrame
{
    Q_OBJECT

public:
    explicit TAcmastlist(QWidget *parent = nullptr);
    ~TAcmastlist() override;

    // Runs the list's query on the filters and shows its count and totals.
    void DoSql();
    // The re-balance of the whole chart ("ترصيد ").
    void Rebalance();
    // Prints report `name` of the list (a template of the report menu).
    void printReport(const QString &name);
    // Hands the list to the export window.
    void exportList();

    Accounting::AccountsList &list() { return m_list; }
    TSmsPage *smsPage() const { return m_sms; }
    // Where a page shown over the list may lie: everything above the totals row, which stays in
    // sight.
    QRect pageArea() const;

    // Controls, named as the window's components.
    QComboBox *CbScope = nullptr;
    QLineEdit *EdAc1 = nullptr;
    QLineEdit *EdAc2 = nullptr;
    QLabel *LbAcName = nullptr;
    QComboBox *CbBalance = nullptr;
    QLineEdit *EdBal1 = nullptr;
    QLineEdit *EdBal2 = nullptr;
    QComboBox *CbSection = nullptr;
    QComboBox *CbCurrency = nullptr;
    QComboBox *ComboBox333 = nullptr;               // classification
    QRadioButton *RbNameAll = nullptr;
    QRadioButton *RbNameSp = nullptr;
    QLineEdit *EdName = nullptr;
    QRadioButton *RbDateAll = nullptr;
    QRadioButton *RbDateSp = nullptr;
    Platform::DataDatePicker *DtFrom = nullptr;
    Platform::DataDatePicker *DtTo = nullptr;
    QComboBox *CbRegion1 = nullptr;
    QComboBox *CbRegion2 = nullptr;
    QComboBox *CbRegion3 = nullptr;
    QComboBox *CbPriceLevel = nullptr;
    QComboBox *CbTradeClass = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLineEdit *EdCount = nullptr;
    QLineEdit *EdBDbt = nullptr;
    QLineEdit *EdBCrd = nullptr;
    QLineEdit *EdLDbt = nullptr;
    QLineEdit *EdLCrd = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BNew = nullptr;
    QPushButton *BRebal = nullptr;
    QPushButton *BExport = nullptr;
    QPushButton *BSms = nullptr;
    QPushButton *BClose = nullptr;
    QMenu *ReportMenu = nullptr;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void fillLists();
    void scopeChosen(int item);
    void scopeNumberLeft();
    void scopeSecondLeft();
    void balanceChosen(int item);
    void balanceSecondLeft();
    void sectionChosen(int item);
    void currencyChosen(int item);
    void nameChosen(bool specific);
    void dateChosen(bool specific);
    void classificationChosen(int item);
    void regionChosen(int level, int item);
    void classChosen(Accounting::AccountsListSwitch which, QComboBox *box, int item);
    bool gridKey(QKeyEvent *event);
    void openCard(bool newAccount);
    void showStatement();
    // The report variables of the scope and currency (FlwOp, FlwNum, FlwDesc, CurOp, FlwLabel).
    QVariantMap reportVariables() const;

    Accounting::AccountsList m_list;
    TSmsPage *m_sms = nullptr;
    QHBoxLayout *m_totals = nullptr;
    bool m_typed = false;
    bool m_filling = false;
};

// The open accounts list; nullptr when there is none.
extern TAcmastlist *Acmastlist;
