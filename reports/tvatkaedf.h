#pragma once

#include "periodbox.h"
#include "vatentry.h"

#include "documents/documentwindow.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
} // namespace Platform

// The tax-only documents window "القيود الضريبية : " + the type's name (Reports::VatEntry), the
// type 1 to 4 read from DataModule1.DocType when shown. The header of the document frame (number,
// date, account, taxpayer number, the account's currency rate), the choice whether the typed
// amount includes VAT (following the document's Bl_IncVat), the net, VAT percent, VAT and total;
// leaving the net or the total with a changed value computes the others. Below, every document
// of the type (tax-only and ordinary bills alike) of all dates or a period, its count and the
// sums of taxed and zero-rated documents; moving in the list shows its document. New, edit, save,
// erase (administrators, an open period) and moving go through the button engine; a bill with
// item lines keeps its amounts and is only saved again or erased here.
class TVatKaedF : public Documents::DocumentWindow
{
    Q_OBJECT

public:
    explicit TVatKaedF(QWidget *parent = nullptr);
    ~TVatKaedF() override;

    // Lists the type's documents again (the period when chosen) and keeps the list on the
    // current document.
    void refreshList();
    // The document of the list's current row, found by serial.
    void showListRow();

    Reports::VatEntryList &list() { return m_list; }

    QComboBox *CBIncVat = nullptr;
    Platform::DataEdit *DBEdit9 = nullptr;    // net
    Platform::DataEdit *DBEdit8 = nullptr;    // VAT %
    Platform::DataEdit *DBEdit6 = nullptr;    // VAT
    Platform::DataEdit *DBEdit7 = nullptr;    // total
    Platform::DataGrid *WwDbGrid1 = nullptr;
    QLineEdit *Edit1 = nullptr;               // count
    std::array<QLineEdit *, 6> Sums{};        // taxed net, VAT, total; zero-rated the same
    QGroupBox *PeriodGroup = nullptr;         // "الفترة"
    QRadioButton *RadioButton1 = nullptr;     // all dates
    QRadioButton *RadioButton2 = nullptr;     // a period
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker3 = nullptr;

protected:
    // A window of the same layout under its own name and caption (TOldPurcExpF).
    TVatKaedF(const char *name, const char *caption, QWidget *parent);
    // Whether the list holds the previous-year documents of the type only.
    virtual bool previousYear() const { return false; }
    void eraseClick();

    void saveDocument(Core::TAcntKaed &kaed) override;
    Documents::BillCloseResult closeDocument(Core::TAcntKaed &kaed) override;
    void printDocument() override {}
    int accountClassification() const override;
    void documentShown() override;
    void buttonsUpdated() override;
    void documentStarted() override;
    bool fieldLeft(QObject *watched) override;

private:
    void amountLeft(Platform::DataEdit *edit);

    Reports::VatEntryList m_list;
    Reports::PeriodBox m_period;
    bool m_following = false;     // the list moves with the document
};
