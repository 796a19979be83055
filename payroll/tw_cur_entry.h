#pragma once

#include "platform/widgets/formwindow.h"

#include <QDate>

class QComboBox;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
} // namespace Platform

// "ملف العملات": the currency prices as the payroll keeps them (DM_WORKERS->TCurPrices), a
// read-only list with the currency's name, the day and the price. To enter a price the user
// chooses the currency and the day: a day that already has a price of that currency is shown to
// be edited, otherwise a new price row for them is started (written by Save once its price is
// above 0, at 12:00, by the price rules). The buttons go through the form button engine; the
// list's current row shows its currency and day in the two choice boxes. Opened modeless from
// the personnel main window ("أسعار العملات"); released when closed.
class Tw_cur_entry : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Tw_cur_entry(QWidget *parent = nullptr);
    ~Tw_cur_entry() override;

    // Puts the dataset on the price of `currency` on `day`, editing it, or starts a new one.
    void choosePrice(int currency, const QDate &day);

    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BDelClick();

    QComboBox *CurrencyBox = nullptr;
    Platform::DataDatePicker *DateBox = nullptr;
    Platform::DataEdit *PriceEdit = nullptr;
    Platform::DataGrid *DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    // Shows the current row's currency and day in the choice boxes.
    void showRowChoice();
    void fillCurrencies();

    bool m_shown = false;
    bool m_closing = false;
};
