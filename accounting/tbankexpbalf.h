#pragma once

#include "bankforecast.h"
#include "listframe.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The expected bank balance "رصيد البنك المتوقع": the user picks a currency, the current (bank
// or cash) accounts and the collection and payment accounts whose cheques count, and a period;
// "موافق" lists the outstanding cheques due in the period in due-date order with the balance
// expected after each (Accounting::BankForecast), the totals received and paid under the grid.
// The print button previews the report BankExptPrint, F10 prints it at once. Account numbers are
// typed and taken with Tab (a double click opens the account search).
class TBankExpBalF : public Accounting::ListFrame
{
    Q_OBJECT

public:
    explicit TBankExpBalF(QWidget *parent = nullptr);
    ~TBankExpBalF() override;

    // Takes the number typed in the current-accounts box (leaving it): an unknown number says
    // "رقم الحساب غير مسجل", an account in another currency than the chosen one (other than
    // currency 1) "عملة الحساب لا تساوي نوع العملة المختاره"; both keep the focus and add
    // nothing. An empty box ends the list: the start balance is shown and the focus moves on.
    // The focus moves (back to the box for the next account, or on) only when the box was left
    // by the keyboard: a click on another control leaves the focus where the person put it.
    void currentAccountLeft(Qt::FocusReason reason = Qt::TabFocusReason);
    // The same for the collection and payment accounts, without the currency test.
    void chequeAccountLeft(Qt::FocusReason reason = Qt::TabFocusReason);
    // Runs the forecast ("موافق"); nothing while either list is empty.
    void BOkClick();
    void printReport(bool direct);

    Accounting::BankForecast &forecast() { return m_forecast; }

    QComboBox *CbCurrency = nullptr;
    QLabel *LbCurCode = nullptr;
    QGroupBox *GbCurrent = nullptr;
    QLineEdit *EdCurrent = nullptr;
    QListWidget *ListCurrent = nullptr;
    QGroupBox *GbCheque = nullptr;
    QLineEdit *EdCheque = nullptr;
    QListWidget *ListCheque = nullptr;
    Platform::DataDatePicker *DtFrom = nullptr;
    Platform::DataDatePicker *DtTo = nullptr;
    QLineEdit *EdStart = nullptr;
    Platform::DataGrid *wwDBGrid1 = nullptr;
    QLineEdit *EdReceived = nullptr;
    QLineEdit *EdPaid = nullptr;
    QPushButton *BOk = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void currencyChosen();
    // The account of `number`, with its currency test; false (after saying why) when refused.
    bool acceptAccount(qint64 number, bool checkCurrency, QString *name);

    Accounting::BankForecast m_forecast;
};
