#pragma once

#include "multipleentry.h"
#include "multipleentrylines.h"
#include "voucherframe.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QPushButton;

namespace Platform {
class DataEdit;
class DataGrid;
class DataLabel;
} // namespace Platform

// The multiple entries window "القيود المتعددة" (document type 249): a common account (a bank,
// a cash box) and any number of lines, each another account with a local debit or credit, its
// date, document number, text and rate; saving gives every line its own journal entry against
// the common account (Accounting::MultipleEntry), and the line grid follows the line rules of
// Accounting::MultipleEntryLines. The document is a row of DataModule1.fbills, its lines rows of
// DataModule1.BlAcNext, stored as they are typed. A locked document, or one dated in a closed
// period, may not be edited or deleted.
//
// Tag: 0 from the menu (the last document of the type is shown), 2 from the entry index and 3
// from the journal report (the document DataModule1.OpenBillSerNo). One window at a time
// (AcBankKaedF); it frees itself when closed. The number, date, buttons, showing and closing
// are the voucher frame's.
class TAcBankKaedF : public Accounting::VoucherFrame
{
    Q_OBJECT

public:
    explicit TAcBankKaedF(QWidget *parent = nullptr);
    ~TAcBankKaedF() override;

    // Opens the window on document `serial` with `tag` (2 or 3) and waits until it is closed.
    static void showDocument(QWidget *owner, qint64 serial, int tag);

    // Controls, named as the window's components, beside the frame's.
    Platform::DataEdit *DBEdit3 = nullptr;          // common account
    Platform::DataEdit *DBEdit4 = nullptr;          // its name
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLabel *Label16 = nullptr;                      // number of lines
    QGroupBox *GroupBox3 = nullptr;                 // the line account's balance, Label11 to 13
    QPushButton *Button1 = nullptr;                 // delete a line with its entry
    QPushButton *BShowKaed = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;
    void FormShow() override;
    void closeDocument() override;
    void tablesClosed() override;
    void BNewClick() override;
    void BEditClick() override;
    void BsaveClick() override;
    // Delete: the document and its entries, after the confirmation.
    void BDelClick() override;
    void BPrintClick() override;
    void documentMoved() override;

private:
    void buildControls();
    void connectHandlers();
    void Button1Click();
    void DBEdit3Exit();
    void gridEntered();
    void lineEntered();
    // Esc out of the lines (the typed cell already kept): the line stored, Save on and focused.
    void linesEscape();
    Accounting::LineExit leaveColumn(const QString &fieldName);
    void applyColumns();
    void showAccountBalance();
    void showLineCount();

    Accounting::MultipleEntry m_entry;
    Accounting::MultipleEntryLines m_lines;
    QStringList m_lineFormats;   // the lines' display formats before the window showed
};

// The open multiple entries window; nullptr when there is none.
extern TAcBankKaedF *AcBankKaedF;
