#pragma once

#include "platform/clock.h"
#include "platform/widgets/formwindow.h"

#include <QDate>

#include <optional>

class QLineEdit;
class QPushButton;

// The rate prompt "اسعار العملات": asks for the exchange rate of one currency on one day while
// a document, an entry or a salary is being computed and no rate is stored. The caller sets
// CurCode and CurDate and shows it modally. OK is enabled only while the price box holds a
// positive number; it appends the rate to DataModule1->TCurPrices (the day, 12:00, the price)
// and leaves that table on the new row. Esc and "إلغاء" leave without a rate: the caller then
// stops with its own message and stores nothing. The window has no close box.
//
// The window is created once and kept (instance()); the program reaches it through
// Core::ratePrompt(), which GetCurrencyRate asks:
//
//     const std::optional<double> rate = TGetCurPricef::instance()->ask(2, Platform::Clock::today());
class TGetCurPricef : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TGetCurPricef(QWidget *parent = nullptr);

    // The kept prompt, created on first use.
    static TGetCurPricef *instance();

    // Sets CurCode and CurDate, shows the prompt modally and returns the rate typed (always
    // above 0), or nothing when no rate could be stored.
    std::optional<double> ask(int currency, const QDate &date);

    // Esc and "إلغاء": the prompt closes without a rate.
    void reject() override;

    // The currency and day asked for; set before showing.
    int CurCode = 0;
    QDate CurDate;

    QLineEdit *Edit1 = nullptr;   // currency name
    QLineEdit *Edit2 = nullptr;   // date
    QLineEdit *Edit3 = nullptr;   // price
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void priceChanged();
    void okClicked();

    std::optional<double> m_rate;
    bool m_leaving = false;
};
