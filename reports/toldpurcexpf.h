#pragma once

#include "tvatkaedf.h"

// The previous-year purchases and expenses window (type name + " سنة سابقة";
// Reports::PreviousYear): purchase bills (3) and expense bills (50) of an earlier year, marked
// "Old", entered with their amounts and VAT but no journal entry, so that the monthly VAT
// return declares them. The layout of the tax-only window without its period; the list holds
// the marked documents of the type and follows every save and erase. Leaving the account of a
// new document with the number and account of another of the type says so and keeps the focus.
class TOldPurcExpF : public TVatKaedF
{
    Q_OBJECT

public:
    explicit TOldPurcExpF(QWidget *parent = nullptr);
    ~TOldPurcExpF() override;

protected:
    bool previousYear() const override { return true; }
    void saveDocument(Core::TAcntKaed &kaed) override;
    Documents::BillCloseResult closeDocument(Core::TAcntKaed &kaed) override;
    void documentShown() override;
    void documentStarted() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
