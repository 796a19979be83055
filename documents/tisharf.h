#pragma once

#include "documents/documentwindow.h"

class QGroupBox;

namespace Platform {
class DataEdit;
class DataLabel;
class DataMemo;
} // namespace Platform

// The notes window "الاشعارات": debit and credit notes (51 to 54: an amount before VAT, its VAT
// and a total between the note's account and a counter account) and discount vouchers (55, 56:
// one discount amount), the type read from DataModule1.DocType when it is shown. The amounts
// follow Documents::ApplyAmountTotals, the save Documents::SaveNote, closing
// Documents::CloseNote. Tag 0 from the menu, 2 to 4 from lists and reports (the note
// DataModule1.OpenBillSerNo). One window at a time (IsharF); it frees itself when closed.
class TIsharF : public Documents::DocumentWindow
{
    Q_OBJECT

public:
    explicit TIsharF(QWidget *parent = nullptr);
    ~TIsharF() override;

    QGroupBox *GroupBox1 = nullptr;                  // amounts of a note
    Platform::DataEdit *DBEdit2 = nullptr;           // amount before VAT
    Platform::DataEdit *DBEdit5 = nullptr;           // VAT percent
    Platform::DataEdit *DBEdit3 = nullptr;           // VAT
    Platform::DataEdit *DBEdit4 = nullptr;           // total
    QGroupBox *GroupBox7 = nullptr;                  // discount of a voucher
    Platform::DataEdit *DBEdit8 = nullptr;
    QGroupBox *GroupBox5 = nullptr;                  // counter account
    Platform::DataEdit *DBEdit6 = nullptr;
    Platform::DataLabel *DBText4 = nullptr;
    Platform::DataMemo *DBMemo1 = nullptr;

protected:
    void saveDocument(Core::TAcntKaed &kaed) override;
    Documents::BillCloseResult closeDocument(Core::TAcntKaed &kaed) override;
    void printDocument() override;
    int accountClassification() const override;
    void documentShown() override;
    bool fieldLeft(QObject *watched) override;
    bool fieldDoubleClicked(QObject *watched) override;

private:
    void DBEdit6Exit();
    void amountsEntered();
    void focusMoved(QWidget *from, QWidget *to);
};

// The open notes window; nullptr when there is none.
extern TIsharF *IsharF;
