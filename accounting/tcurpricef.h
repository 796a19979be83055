#pragma once

#include "currencyrules.h"

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataLookupComboBox;
} // namespace Platform

// The exchange-prices window "أسعار العملات الأجنبية": lists the rates of CurPrice (query
// QCurPrices, filtered by a period and a currency), and adds, changes, deletes and prints them.
// The edit panel is bound to DataModule1->TCurPrices and always shows the row chosen in the
// grid. A rate is the number of local units for one unit of a foreign currency; currency 1 (the
// local one) has none, and a rate of 0 or less disappears when saved.
//
// Opened by the accounting menu (DocType 254), shown modally, freed on close. Adding, saving
// and deleting check the logged-in user's rights for the currency prices (RightsType)
// themselves.
class TCurpricef : public Platform::FormWindow
{
    Q_OBJECT

public:
    // The rights code of the currency prices.
    static constexpr int RightsType = 254;

    explicit TCurpricef(QWidget *parent = nullptr);
    ~TCurpricef() override;

    // Runs QCurPrices with the filters shown; see the class comment.
    void RunQuery();
    // The print button: the report CurPricesPrint over the rows listed, shown in the preview
    // (printed at once with F10).
    void PrintPrices();
    // That report with its variables and rows, not yet prepared.
    Platform::Report pricesReport();

    void BNewClick();
    void BSaveClick();
    void BDelClick();

    // The filters: all dates or the period of the two pickers, all currencies or the one
    // chosen in ComboBox1.
    void chooseAllDates();
    void choosePeriod(const QDate &from, const QDate &to);
    void chooseAllCurrencies();
    void chooseCurrency(const QString &name);

    Platform::Dataset QCurPrices;

    Platform::DataEdit *DBEdit1 = nullptr;                     // Cur_Code
    Platform::DataLookupComboBox *DBLookupComboBox1 = nullptr;  // currency name
    Platform::DataDatePicker *DBDateTimePicker1 = nullptr;      // Cur_Date
    Platform::DataEdit *DBEdit3 = nullptr;                     // Cur_time
    Platform::DataEdit *DBEdit4 = nullptr;                     // Cur_Price
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;   // all dates
    QRadioButton *RadioButton2 = nullptr;   // a period
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;   // from
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;   // to
    QRadioButton *RadioButton3 = nullptr;   // all currencies
    QRadioButton *RadioButton4 = nullptr;   // one currency
    QComboBox *ComboBox1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    void followGrid();
    void codeLeft();
    void currencyListLeft();
    void priceLeft();
    void fillCurrencyList();

    Accounting::CurrencyRules::PriceFilter m_filter;
    bool m_shown = false;
};
