#pragma once

#include "documents/documentwindow.h"

class QGroupBox;
class QLabel;

namespace Platform {
class DataEdit;
class DataGrid;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The expense bill window "فواتير المصروفات" (type 50): a supplier's invoice of expenses, its
// amount before VAT, VAT and total, spread by its lines (DataModule1.BlAcNext) over expense
// accounts, with its cash payment. The amounts follow Documents::ApplyAmountTotals and
// Documents::ExpTotals, the save Documents::SaveExpenseBill, closing
// Documents::CloseExpenseBill. Tag 0 from the menu, 2 to 4 from lists and reports. One window
// at a time (ExpBillFrm); it frees itself when closed.
class TExpBillFrm : public Documents::DocumentWindow
{
    Q_OBJECT

public:
    explicit TExpBillFrm(QWidget *parent = nullptr);
    ~TExpBillFrm() override;

    QGroupBox *GroupBox1 = nullptr;                  // amounts
    Platform::DataEdit *DBEdit2 = nullptr;           // amount before VAT
    Platform::DataEdit *DBEdit5 = nullptr;           // VAT percent
    Platform::DataEdit *DBEdit3 = nullptr;           // VAT
    Platform::DataEdit *DBEdit4 = nullptr;           // total
    Platform::DataGrid *wwDBGrid1 = nullptr;         // expense lines
    QPushButton *Button1 = nullptr;                  // delete the current line
    QGroupBox *GroupBox4 = nullptr;                  // balance of the last expense account
    QLabel *LBalance = nullptr;
    QLabel *LCurrency = nullptr;
    QLabel *LBalance2 = nullptr;
    QLabel *LSum = nullptr;                          // sum of the lines (amnt1)
    QGroupBox *GBCashPay = nullptr;
    Platform::DataEdit *DBEdit13 = nullptr;          // cash box
    Platform::DataEdit *DBEdit15 = nullptr;          // cash paid
    Platform::DataMemo *DBMemo1 = nullptr;

protected:
    void saveDocument(Core::TAcntKaed &kaed) override;
    Documents::BillCloseResult closeDocument(Core::TAcntKaed &kaed) override;
    void printDocument() override;
    int accountClassification() const override { return 3; }
    void documentShown() override;
    void documentStarted() override;
    bool fieldLeft(QObject *watched) override;
    bool fieldDoubleClicked(QObject *watched) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    void gridEntered();
    void gridLeft();
    void linesEscape();
    void pickExpenseAccount();
    void showAccountBalance(double account);
    void showSum();
    void DBEdit13Exit();
    void focusMoved(QWidget *from, QWidget *to);
};

// The open expense bill window; nullptr when there is none.
extern TExpBillFrm *ExpBillFrm;
