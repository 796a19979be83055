#pragma once

#include "chequedeposit.h"
#include "voucherframe.h"

#include <memory>

class QPushButton;

namespace Platform {
class Dataset;
class DataEdit;
class DataGrid;
class DataLabel;
class DataLookupComboBox;
} // namespace Platform

// The deposit window "إيداع شيكات التحصيل في حساب تحصيل البنك" (document type 111): the user
// chooses the currency, names the portfolio that holds the cheques (the fixed account of the
// cheques received, proposed by New) and the bank collection account, ticks cheques in
// the upper grid (double-click, Enter or Space) and saves; each ticked cheque gets its entry and
// moves to the bank, and the lower grid shows the copies the deposit keeps
// (Accounting::ChequeDeposit). Erasing the deposit gives its cheques back.
//
// Tag: 0 from the menu (the last deposit), 2 from the bills list (the deposit numbered
// DataModule1.OpenRecNo). One window at a time (Chk2BankF). The number, date, buttons,
// showing and closing are the voucher frame's.
class TChk2BankF : public Accounting::VoucherFrame
{
    Q_OBJECT

public:
    explicit TChk2BankF(QWidget *parent = nullptr);
    ~TChk2BankF() override;

    Accounting::ChequeDeposit &deposit() { return m_deposit; }
    Platform::Dataset &candidates() { return *m_candidates; }
    // Reads the cheques the portfolio holds again (the ticks stay).
    void showCandidates();
    // Ticks or unticks the current candidate.
    void toggleCurrent();

    // Controls, named as the window's components, beside the frame's.
    Platform::DataLookupComboBox *DBLCurrency = nullptr;   // the deposit's currency
    Platform::DataEdit *DBEAcNum = nullptr;          // portfolio
    Platform::DataEdit *DBeAcnext = nullptr;         // bank collection account
    Platform::DataLabel *DBEdit2 = nullptr;          // count
    Platform::DataLabel *DbeTotal = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;         // candidates
    Platform::DataGrid *wwDBGrid2 = nullptr;         // the deposit's copies

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormShow() override;
    void closeDocument() override;
    void BNewClick() override;
    void BsaveClick() override;
    // Delete: the deposit erased after its confirmation, its cheques given back.
    void BDelClick() override;
    void eraseDocument() override;

private:
    void buildControls();
    void connectHandlers();
    void bankLeft();
    // The candidates' grid entered: read again, or the keyboard back to the portfolio while an
    // account of the deposit being typed is still missing.
    void candidatesEntered();

    Accounting::ChequeDeposit m_deposit;
    std::unique_ptr<Platform::Dataset> m_candidates;
};

// The open deposit window; nullptr when there is none.
extern TChk2BankF *Chk2BankF;
