#pragma once

#include "entryindex.h"
#include "listframe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The journal entry index "فهرس القيود المحاسبية": the entries of the journal with their debit
// and credit totals, chosen by date, number ranges, type, balance, cancellation, amount and text
// (Accounting::EntryIndex), sortable by any title. A double click or Enter opens the document
// behind a row (its window, Tag 3) or, for manual and multiple entries, the entry itself (Tag
// 2); F3 always opens the entry in the manual entry window. Administrators lock and unlock
// entries (and their documents) row after row. The list prints as a report, or every listed
// entry directly.
//
// Tag: 0 all entries ("تقرير القيود العام"), 2 the multiple entries only ("تقرير القيود
// المتعددة"). It opens on the entries of the latest entry date; with an empty journal it says
// "لا توجد قيود مسجلة" and closes. One window at a time (AcKaedListF); it frees itself when
// closed.
class TAcKaedListF : public Accounting::ListFrame
{
    Q_OBJECT

public:
    explicit TAcKaedListF(QWidget *parent = nullptr);
    ~TAcKaedListF() override;

    // Rebuilds the list from the filters and shows it.
    void DoSql();

    Accounting::EntryIndex &index() { return m_index; }

    // Controls, named as the window's components.
    QRadioButton *RbDateAll = nullptr;
    QRadioButton *RbDateSp = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QComboBox *ComboBox3 = nullptr;                 // number range
    QLineEdit *EdRcrd1 = nullptr;
    QLineEdit *EdRcrd2 = nullptr;
    QComboBox *ComboBox1 = nullptr;                 // balance
    QComboBox *ComboBox2 = nullptr;                 // cancellation
    QComboBox *CboxAcdaly = nullptr;                // document type
    QRadioButton *RadioButton3 = nullptr;           // any amount
    QRadioButton *RadioButton4 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QRadioButton *RadioButton5 = nullptr;           // any text
    QRadioButton *RadioButton6 = nullptr;
    QLineEdit *Edit11 = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLineEdit *Edit1 = nullptr;                     // number of entries
    QLineEdit *DBESDbt = nullptr;
    QLineEdit *DBESCrd = nullptr;
    QPushButton *BPrintList = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BLock = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void fillTypes();
    // Shows the count and sums of the list as it stands.
    void showList();
    void dateChosen(bool specific);
    void toDateLeft();
    void rangeChosen(int item);
    void rangeLeft();
    void typeChosen(int item);
    void amountChosen(bool specific);
    void amountLeft();
    void textChosen(bool specific);
    bool gridKey(QKeyEvent *event);
    void openRow(bool entryItself);
    void BLockClick();
    void BPrintListClick();
    void BitBtn1Click();
    void rowChanged();

    Accounting::EntryIndex m_index;
    bool m_typed = false;
};

// The open journal entry index; nullptr when there is none.
extern TAcKaedListF *AcKaedListF;
