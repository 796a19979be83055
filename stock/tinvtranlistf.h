#pragma once

#include "stock/stockmovementlist.h"
#include "stock/stockprint.h"

#include "platform/widgets/formwindow.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataGrid;
}

// The stock movement list "فهرس حركات اصناف المخزن": the lines that move stock across all items
// (Stock::StockMovementList) with combinable filters on the items, the documents' accounts, the
// period, the document type, the store, the direction and the internal transfers; the totals of
// in and out amounts and quantities; printing (InvTranListAll), export to Excel, and, in the
// movement list (Tag 0), the document of a line opened by a double-click or Enter. Tag 1 is the
// detailed bonus report: only lines with a bonus, the bonus shown as the moved quantity. The
// menu gives the caption.
class TInvTranListF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TInvTranListF(QWidget *parent = nullptr);
    ~TInvTranListF() override;

    // Builds the list with the window's filters; the totals follow.
    void buildList();
    // Opens the document of the current line (Tag 0); false when its type has no window.
    bool openLineDocument();
    // The export of the listed lines into the user's export table, shown in the export window.
    void exportRows();
    // The report of the list with the window's choices.
    Platform::Report listReport();

    Stock::StockMovementList &list() { return m_list; }
    const Stock::StockMovementFilter &filter() const { return m_filter; }

    QComboBox *ComboBox5 = nullptr;   // items mode
    QLineEdit *Edit1 = nullptr;       // item
    QLineEdit *Edit8 = nullptr;       // to item
    QLineEdit *Edit5 = nullptr;       // item name
    QLineEdit *Edit2 = nullptr;       // unit
    QComboBox *ComboBox4 = nullptr;   // accounts mode
    QLineEdit *Edit3 = nullptr;       // account
    QLineEdit *Edit7 = nullptr;       // to account
    QLineEdit *Edit4 = nullptr;       // account name
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QDateEdit *wwDBDateTimePicker1 = nullptr;
    QDateEdit *wwDBDateTimePicker2 = nullptr;
    QComboBox *CboxAcdaly = nullptr;  // document types
    QComboBox *ComboBox1 = nullptr;   // stores
    QComboBox *ComboBox2 = nullptr;   // transfers
    QComboBox *ComboBox3 = nullptr;   // direction
    QLineEdit *Edit6 = nullptr;       // number of lines
    QLineEdit *DBEdit3 = nullptr;     // in amounts
    QLineEdit *DBEdit4 = nullptr;     // in quantities
    QLineEdit *DBEdit1 = nullptr;     // out amounts
    QLineEdit *DBEdit2 = nullptr;     // out quantities
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    Platform::DataGrid *wwDBGrid3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow();
    void itemModeChanged(int mode);
    void accountModeChanged(int mode);
    void itemExit();
    void toItemExit();
    void accountExit();
    void toAccountExit();
    void periodChanged();
    void showTotals();

    Stock::StockMovementList m_list;
    Stock::StockMovementFilter m_filter;
    Platform::Dataset m_exported;
    QList<int> m_types;    // the Counter_No of each entry of the type list after the first
    QList<int> m_stores;   // the store of each entry of the store list after the first
    bool m_shown = false;
    bool m_busy = false;
};

// The open list; nullptr when there is none.
extern TInvTranListF *InvTranListF;
