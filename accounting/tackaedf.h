#pragma once

#include "kaedlinerules.h"
#include "kaedtemp.h"
#include "manualentry.h"
#include "voucherframe.h"

#include <QtGlobal>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Platform {
class DataEdit;
class DataGrid;
class DataLabel;
class Dataset;
} // namespace Platform

// The manual journal entry window "القيود المحاسبية اليدوية": records manual entries (type 250)
// and shows, corrects, cancels, restores, erases and prints any entry of the journal, browsing
// DataModule1.AcDaly in serial order. The lines of the entry on screen are typed into the
// user's scratch table (Accounting::KaedTemp) under the line rules of Accounting::KaedLineRules
// and reach the journal only when the entry is saved, balanced at the local decimals
// (Accounting::ManualEntry). The buttons follow the form button engine (F6 new, F7 edit, F8
// save, or says why an entry cannot be saved yet, Delete cancel, F10 print directly, Home, End, Page Up and Page Down to move, F4 the
// calculator). Esc closes the window only while an entry is browsed and Save is disabled; while
// an entry is typed or corrected it never closes it (in the grid it moves to the entry text).
// Whoever opens it, its buttons follow the user's rights for the journal entries (DocType 250
// while it is shown; the opener's DocType comes back when it closes).
//
// Tag: 0 from the menu (after showing and after each change the last entry is shown), 2 from
// the entry index (the entry DataModule1.OpenKaedSerNo, the navigation walking the index), 3
// from the account card, the statement and the journal report (the entry
// DataModule1.OpenKaedSerNo). One window at a time (AcKaedF); it frees itself when closed. The
// buttons and moving, showing and closing are the voucher frame's, on DataModule1.AcDaly.
//
//     TAcKaedF::showEntry(owner, serial, 3);
class TAcKaedF : public Accounting::VoucherFrame
{
    Q_OBJECT

public:
    explicit TAcKaedF(QWidget *parent = nullptr);
    ~TAcKaedF() override;

    // Opens the window on entry `serial` with `tag` (2 or 3) and waits until it is closed.
    static void showEntry(QWidget *owner, qint64 serial, int tag);
    // Prints every entry of `list` (rows with Dl_SerNo, in their order) directly, without
    // showing the window: what the index's button "طباعة قيود القائمة" runs.
    static void printEntries(QWidget *owner, Platform::Dataset &list);

    // Refills the lines from the current entry and shows its totals.
    void TempBuild();
    // Prints every entry of `list` directly; the window closes afterwards.
    void PrintAcKaedList(Platform::Dataset &list);

    Accounting::KaedTemp &lines() { return m_lines; }

    // Controls, named as the window's components, beside the frame's (DBEdit1 is the entry
    // number Dl_rcrd); the frame's Bsave and bfirst are this window's BSave and BFirst.
    QPushButton *&BSave = Bsave;
    QPushButton *&BFirst = bfirst;
    Platform::DataEdit *DBEdit2 = nullptr;         // time
    Platform::DataEdit *DBEdit3 = nullptr;         // document number Dl_Bill
    Platform::DataEdit *DBEdit4 = nullptr;         // entry text
    Platform::DataLabel *DBTextSerNo = nullptr;
    QLabel *LCopyOriginal = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLineEdit *Edit1 = nullptr;                    // total debit
    QLineEdit *Edit2 = nullptr;                    // total credit
    QLabel *Label4 = nullptr;                      // number of lines
    QLabel *Label7 = nullptr;                      // "القيد غير متوازن"
    QGroupBox *GroupBox2 = nullptr;                // the account's balance, Label11 to 13
    QPushButton *Button1 = nullptr;                // delete a line

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormShow() override;
    void closeDocument() override;
    void closed() override;
    void BNewClick() override;
    void BEditClick() override;
    void BsaveClick() override;
    void BDelClick() override;
    void BCancelClick() override;
    void BEraseClick() override;
    void BPrintClick() override;
    void documentMoved() override;

private:
    void buildControls();
    void connectHandlers();
    // The part of showing that needs no screen: tables, scratch table, options, the entry.
    void prepare();
    void Button1Click();
    void gridEntered();
    void DBEdit1Exit();
    void DBEdit4Enter();
    // Esc by the window's rule; true when the key was used (or kept from closing the window).
    bool escapeHandled(QObject *watched, QEvent *event);
    bool refusedSaveExplained(QObject *watched, QEvent *event);
    bool isFirstDelivery(QObject *watched) const;
    static bool isUserFocusMove(const QEvent *event);
    // Refuses a user without the rights for `action` on the entry shown (RuleError,
    // ManualEntry::requireRight), then asks before a change to an entry a document made; true
    // to go on.
    bool documentEntryMayChange(const QString &warning, Core::DocAction action);
    Accounting::LineExit leaveColumn(const QString &fieldName);
    void applyColumns();
    // The totals are shown, never typed into, in every state of the window.
    void lockTotals();
    void showTotals();
    void showAccountBalance();
    void updateSave();
    void print(bool direct);

    Accounting::KaedTemp m_lines;
    Accounting::KaedLineRules m_rules;
    Accounting::ManualEntry m_entry;
    int m_openerType = 0;   // DataModule1->DocType as the window's opener left it
};

// The open manual entry window; nullptr when there is none.
extern TAcKaedF *AcKaedF;
