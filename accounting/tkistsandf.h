#pragma once

#include "instalmentdocument.h"
#include "voucherframe.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace Platform {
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
// document DataModule1.OpenBillSerNo). One window at a time (KistSandF). The number, date,
// buttons, showing and closing are the voucher frame's.
class TKistSandF : public Accounting::VoucherFrame
{
    Q_OBJECT

public:
    explicit TKistSandF(QWidget *parent = nullptr);
    ~TKistSandF() override;

    Accounting::InstalmentDocument &document() { return m_document; }

    // Controls, named as the window's components, beside the frame's.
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
    QPushButton *Button1 = nullptr;                  // delete an instalment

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

private:
    void buildControls();
    void connectHandlers();
    void Button1Click();
    void accountLeft();
    void gridEntered();
    Platform::ColumnExit leaveColumn(const QString &fieldName);

    Accounting::InstalmentDocument m_document;
};

// The open instalment window; nullptr when there is none.
extern TKistSandF *KistSandF;
