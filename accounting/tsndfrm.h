#pragma once

#include "voucherdocument.h"
#include "voucherframe.h"

#include "core/tacntkaed.h"

#include <QPointer>
#include <QString>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Accounting {
class KaedTemp;
}

namespace Platform {
class DataEdit;
class DataGrid;
class DataLabel;
class DataLookupComboBox;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The voucher window "السندات ": receipt vouchers (57), payment vouchers (58) and bills of
// exchange received (65) and paid (66), the type being DataModule1.DocType when it is shown.
// A voucher is a row of DataModule1.fbills with a cash part, a discount and its cheques (or
// bills of exchange) in DataModule1.Checks; what the user types is held until Save, which posts
// the voucher's entry (Accounting::VoucherDocument). A voucher whose cheques have operations
// in the cheque register cannot be edited, cancelled or erased.
//
// Tag: 0 from the menu (the last voucher of the type), 2, 3 and 4 from lists, the journal and
// the statistics (the voucher DataModule1.OpenBillSerNo), 7 from a list's print-all (the
// window property "PrintSerials", a list of voucher serials: each is printed directly, then the
// window closes), 9 from the bill window (its window properties "BillAccount" and
// "BillPayable" show in GroupBox1; the window stays on the current voucher and the user adds one
// with New). One window at a time (Sndfrm); it frees itself when closed. The number, date,
// buttons, showing and closing are the voucher frame's.
class TSndfrm : public Accounting::VoucherFrame
{
    Q_OBJECT

public:
    explicit TSndfrm(QWidget *parent = nullptr);
    ~TSndfrm() override;

    // Opens the window on voucher `serial` with `tag` (2, 3 or 4) and waits until it is closed.
    static void showDocument(QWidget *owner, qint64 serial, int type, int tag);

    Accounting::VoucherDocument &voucher() { return m_voucher; }
    // What typing into the cheques' bank column says while the company has no banks: where
    // they are recorded.
    static QString NoBanksMessage();
    // What a bank typed into the cheques' bank column that the company has not recorded (the
    // letters `typed`) is refused with: where banks are recorded.
    static QString BankNotRecordedMessage(const QString &typed);
    // What Save says of a voucher of nothing (no cash, no cheque): where the amount is typed.
    static QString NothingToSaveMessage();

    // Controls, named as the window's components, beside the frame's.
    QGroupBox *GroupBox1 = nullptr;                  // the bill's data (Tag 9), hidden
    QLineEdit *Edit2 = nullptr;                      // the bill's account
    QLineEdit *Edit3 = nullptr;                      // the bill's total
    Platform::DataEdit *DBEAcNum = nullptr;          // account
    Platform::DataEdit *DbeName = nullptr;
    Platform::DataEdit *DbeAdrs = nullptr;
    Platform::DataEdit *DbeTaxno = nullptr;
    Platform::DataLookupComboBox *DBLBoxCurn = nullptr;
    Platform::DataEdit *DBEBlCurPrc = nullptr;
    Platform::DataEdit *DBEAcCurPrc = nullptr;
    QWidget *ProjectPanel = nullptr;                 // the project (DBEdit14) and its name
    Platform::DataEdit *DBEdit14 = nullptr;          // project
    QGroupBox *GroupBox8 = nullptr;                  // the sales representative
    Platform::DataEdit *DBEdit21 = nullptr;          // sales representative's account
    QGroupBox *GroupBox2 = nullptr;                  // the cash part
    Platform::DataEdit *DBEdit12 = nullptr;          // cash, local
    Platform::DataEdit *DBEdit13 = nullptr;          // cash, other currency
    Platform::DataEdit *DBeAcnext = nullptr;         // cash box
    Platform::DataEdit *DBEAcnCurPrc = nullptr;
    Platform::DataEdit *DBEdit2 = nullptr;           // discount, local
    Platform::DataEdit *DBEdit3 = nullptr;           // discount, other currency
    QLabel *Label17 = nullptr;                       // the local currency's name
    QWidget *PanelTotals = nullptr;
    QWidget *Panel1 = nullptr;   // the balance of the voucher's own account, as the books hold it
    QLabel *Label25 = nullptr;
    QLabel *LCopyOriginal = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    Platform::DataMemo *DBMemo1 = nullptr;
    QPushButton *BShowKaed = nullptr;
    QPushButton *BPrintAcKaed = nullptr;             // print with the entry
    QPushButton *Button1 = nullptr;                  // delete a cheque line
    QPushButton *BitBtn1 = nullptr;                  // print bills of exchange

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    void FormShow() override;
    void closeDocument() override;
    void BNewClick() override;
    void BEditClick() override;
    void BsaveClick() override;
    void BPrintClick() override;
    void markCancelled(bool cancelled) override;
    void eraseDocument() override;
    void typingAbandoned() override;

private:
    // Whether `event` types into, or opens, the cheques' bank column while there are no banks.
    bool banksAskedForWithoutBanks(QObject *watched, QEvent *event) const;
    // Whether `event` types into the cheques' bank list letters no bank of the company begins
    // with (the message has been shown and the key refused).
    bool bankNotRecordedTyped(QObject *watched, QEvent *event);
    void buildControls();
    QWidget *buildHeader();
    QWidget *buildCashPart();
    QWidget *buildTotals();
    void connectHandlers();
    void applyType();
    void BitBtn1Click();
    void BPrintAcKaedClick();
    void Button1Click();
    void accountLeft();
    // Entering a cash field: remembers the local amount before it is typed and lets the
    // other-currency amount be typed only for a foreign voucher or account.
    void cashEntered(bool local);
    void cashLeft(bool local, Qt::FocusReason reason);
    void cashBoxLeft();
    void cashBoxRateLeft();
    // Leaving the taxpayer number with a number the account's card does not hold asks whether
    // it is the voucher's: No gives the box the account's number back and keeps the keyboard
    // there (an amount typed one box early is not kept without a word).
    void taxNumberLeft();
    void gridEntered();
    // Leaving the cheque lines by Esc: the line stored (an empty one dropped), the totals, and
    // the keyboard on to the discount when offered, else the notes.
    void chequesLeft();
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    void showBalance();
    bool foreignVoucher() const;
    bool foreignAccount() const;

    Accounting::VoucherDocument m_voucher;
    Core::TAcntKaed m_kaed;
    std::unique_ptr<Accounting::KaedTemp> m_entryLines;   // the entry printed with the voucher
    double m_cashBefore = 0;
    double m_discountBefore = 0;
    // The letters typed so far into the cheque's bank list being chosen from.
    QPointer<QWidget> m_bankList;
    QString m_bankTyped;
};

// The open voucher window; nullptr when there is none.
extern TSndfrm *Sndfrm;
