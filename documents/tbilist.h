#pragma once

#include "documents/documentlistwindow.h"

#include <functional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The document list "فهرس الفواتير" of the type DataModule1.DocType: a panel of filters
// (accounts, period, numbers, name, amount, currency, user, waiter, hall, project, payment,
// source, VAT, cancellation), the documents that pass them (Documents::BillList), their sums,
// and the boxes of documents without journal entry. Enter or a double click opens the row's
// document in the window of its type (found in the window registry, by serial; a type whose
// window is not built opens nothing), which then walks this list; F2 opens the row's account
// statement. The list prints (BilListPrint, SndListprint, DisntListPrint), prints every listed
// bill or voucher, marks the listed documents as printed, exports to a workbook; administrators
// lock and unlock documents row after row; the product serial search lists document lines by
// product serial number.
//
// Tag: 0 from the menu; 2 on one account (the window properties "Account" and "AccountName",
// from a document window's Find, or ShowAccountBills): its rows open nothing. One window at a
// time (bilist); it frees itself when closed.
class Tbilist : public Documents::DocumentListWindow
{
    Q_OBJECT

public:
    explicit Tbilist(QWidget *parent = nullptr);
    ~Tbilist() override;

    // Reruns the list and its sums with the filters as the controls hold them, and adapts the
    // columns and sums to the type.
    void DoSQL() override;

    // Prepares the list on the documents of DataModule1.DocType of `account`, for the period
    // (or every date when `allDates`), every other filter off, without showing it: Tag 2.
    void showAccountBills(double account, const QDate &from, const QDate &to, bool allDates);

    // Controls, named as the window's components.
    QComboBox *ComboBox10 = nullptr;            // accounts box
    QLineEdit *Edit1 = nullptr;                 // account name
    QLineEdit *Edit7 = nullptr;                 // range end
    QRadioButton *RbNumAll = nullptr;
    QRadioButton *RbNumSp = nullptr;
    QRadioButton *RadioButton1 = nullptr;       // any name
    QRadioButton *RadioButton2 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QRadioButton *RadioButton3 = nullptr;       // any amount
    QRadioButton *RadioButton4 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QComboBox *CBSelCur = nullptr;
    QComboBox *ComboBox1 = nullptr;             // user
    QComboBox *ComboBox2 = nullptr;             // waiter
    QComboBox *ComboBox7 = nullptr;             // hall
    QComboBox *ComboBox3 = nullptr;             // project
    QComboBox *ComboBox4 = nullptr;             // payment
    QComboBox *ComboBox5 = nullptr;             // source document
    QComboBox *ComboBox6 = nullptr;             // VAT
    QComboBox *ComboBox9 = nullptr;             // cancelled
    QGroupBox *GroupBox8 = nullptr;             // bills without entry
    Platform::DataGrid *wwDBGrid2 = nullptr;
    QGroupBox *GroupBox13 = nullptr;            // cash vouchers without entry
    Platform::DataGrid *wwDBGrid3 = nullptr;
    Platform::DataGrid *wwDBGrid4 = nullptr;    // product serial search
    QLineEdit *Edit5 = nullptr;
    QLineEdit *DBEdit1 = nullptr;               // count
    QLineEdit *DBEdit2 = nullptr;               // Tot2
    QLineEdit *DBEdit3 = nullptr;               // Vam2
    QLineEdit *DBEdit4 = nullptr;               // Pay2
    QLineEdit *DBEdit5 = nullptr;               // Tot
    QLineEdit *DBEdit6 = nullptr;               // Vam
    QLineEdit *DBEdit7 = nullptr;               // Pay
    QLineEdit *DBEdit8 = nullptr;               // total
    QLineEdit *DBEdit9 = nullptr;               // total2
    QGroupBox *GroupBox19 = nullptr;            // profit
    QLineEdit *DBEdit10 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *Button1 = nullptr;             // original to copy
    QPushButton *Button2 = nullptr;             // print every listed document
    QPushButton *BSerNo = nullptr;
    QPushButton *SpeedButton1 = nullptr;        // export

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow() override;
    void sumsChanged() override;
    void rowChanged() override;
    void windowClosed() override;
    void fillBoxes();
    void resetFilters();
    void applyLayout();
    void ComboBox10Change();
    void EdAcNumExit();
    void Edit7Exit();
    std::optional<QString> accountName(const QString &number) const;
    void dateChosen(bool specific);
    void numberChosen(bool specific);
    void EdToExit();
    void nameChosen(bool specific);
    void amountChosen(bool specific);
    void Edit3Exit();
    void comboChanged();
    bool gridKey(QKeyEvent *event);
    void openMissingRow(Platform::DataGrid *grid);
    void openStatement();
    void BPrintClick();
    void Button1Click();
    void Button2Click();
    void BSerNoClick();
    void exportList();

    Platform::Dataset m_missing;
    Platform::Dataset m_missingCash;
    Platform::Dataset m_serials;
    QGridLayout *m_sums = nullptr;       // the sums under the list, each caption over its box
    QLabel *m_totalCaption = nullptr;    // "مجموع الكلي"
    bool m_prepared = false;     // showAccountBills set the filters: showing keeps them
    double m_cashAccount = 0;    // the fixed cash box: its rows are drawn white on blue
};

// The open document list; nullptr when there is none.
extern Tbilist *bilist;

namespace Documents {

// Prepares the document list on the documents of DataModule1.DocType of `account` (Tag 2),
// without showing it, for the account card and the statement: a document window opened next
// with Tag 2 walks that list. Creates the list window (hidden) when there is none.
void ShowAccountBills(double account, const QDate &from, const QDate &to, bool allDates);

// A document window's Find: when the type has documents and the current one (of
// DataModule1.fbills) has an account, opens the document list on that account's documents of
// the type (Tag 2), its name in the accounts box. Returns whether the list was shown.
bool findDocuments(QWidget *owner);

// The bill window's print-all (Tag 7): prints every bill of the document list shown
// (Core::FormList::Bills), in the list's order, each directly as its own job, by serial.
// Returns how many were printed; 0 when no list is shown. A window with prints of its own (the
// restaurant's) names its list and gives `print`, run with DataModule1.fbills on each document.
int printListedBills(Core::FormList list = Core::FormList::Bills,
                     const std::function<void()> &print = {});

} // namespace Documents
