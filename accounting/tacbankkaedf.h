#pragma once

#include "multipleentry.h"
#include "multipleentrylines.h"

#include "core/formengineclient.h"

#include "platform/widgets/formwindow.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QPushButton;

namespace Platform {
class DataDatePicker;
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
// (AcBankKaedF); it frees itself when closed.
class TAcBankKaedF : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    explicit TAcBankKaedF(QWidget *parent = nullptr);
    ~TAcBankKaedF() override;

    // Opens the window on document `serial` with `tag` (2 or 3) and waits until it is closed.
    static void showDocument(QWidget *owner, qint64 serial, int tag);

    // Controls, named as the window's components.
    Platform::DataEdit *DBEdit1 = nullptr;          // document number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataEdit *DBEdit3 = nullptr;          // common account
    Platform::DataEdit *DBEdit4 = nullptr;          // its name
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLabel *Label16 = nullptr;                      // number of lines
    QGroupBox *GroupBox3 = nullptr;                 // the line account's balance
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QPushButton *Button1 = nullptr;                 // delete a line with its entry
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BShowKaed = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void formButtonsUpdated(const QString &action) override;

private:
    void buildControls();
    void connectHandlers();
    void FormShow();
    void BNewClick();
    void BEditClick();
    void BsaveClick();
    void BDelClick();
    void BPrintClick();
    void Button1Click();
    void DBEdit1Exit();
    void DBEdit3Exit();
    void pickCommonAccount();
    void gridEntered();
    void lineEntered();
    Accounting::LineExit leaveColumn(const QString &fieldName);
    void applyColumns();
    void showAccountBalance();
    void showLineCount();
    bool isEditing() const;

    Accounting::MultipleEntry m_entry;
    Accounting::MultipleEntryLines m_lines;
    QStringList m_lineFormats;   // the lines' display formats before the window showed
    bool m_shown = false;
    bool m_closing = false;
};

// The open multiple entries window; nullptr when there is none.
extern TAcBankKaedF *AcBankKaedF;
