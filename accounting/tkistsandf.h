#pragma once

#include "instalmentdocument.h"

#include "core/formengineclient.h"

#include "platform/widgets/formwindow.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataLookupComboBox;
class DataMemo;
struct ColumnExit;
} // namespace Platform

// The instalment window "السندات ": instalments in (67) and out (68), the type being
// DataModule1.DocType when it is shown. The document (a row of DataModule1.fbills) names the
// account, the amount to split, the number of instalments and their period; entering the grid
// of a document without instalments builds its schedule (Accounting::InstalmentDocument). What
// is typed is held until Save, which posts no entry: each instalment is paid in the cheque
// register. A document with a paid instalment cannot be edited, cancelled or erased.
//
// Tag: 0 from the menu (the last document of the type), 2 from the register and the lists (the
// document DataModule1.OpenBillSerNo). One window at a time (KistSandF).
class TKistSandF : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    explicit TKistSandF(QWidget *parent = nullptr);
    ~TKistSandF() override;

    Accounting::InstalmentDocument &document() { return m_document; }

    // Controls, named as the window's components.
    Platform::DataEdit *DBEdit1 = nullptr;           // number
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataEdit *DBEAcNum = nullptr;
    Platform::DataEdit *DbeName = nullptr;
    Platform::DataLookupComboBox *DBLBoxCurn = nullptr;
    Platform::DataEdit *DBEBlCurPrc = nullptr;
    Platform::DataEdit *DBEdit2 = nullptr;           // amount, local
    Platform::DataEdit *DBEdit3 = nullptr;           // amount, other currency
    Platform::DataEdit *DBEdit4 = nullptr;           // number of instalments
    QComboBox *CBIncVat = nullptr;                   // period
    QLabel *LCopyOriginal = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    Platform::DataMemo *DBMemo1 = nullptr;
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *BCancel = nullptr;
    QPushButton *BErase = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;
    QPushButton *Button1 = nullptr;                  // delete an instalment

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
    void BCancelClick();
    void BEraseClick();
    void BPrintClick();
    void Button1Click();
    void accountLeft();
    void gridEntered();
    Platform::ColumnExit leaveColumn(const QString &fieldName);
    bool isEditing() const;

    Accounting::InstalmentDocument m_document;
    bool m_shown = false;
    bool m_closing = false;
};

// The open instalment window; nullptr when there is none.
extern TKistSandF *KistSandF;
