#pragma once

#include <QDate>

#include <optional>

namespace Core {

// Asks the user for the exchange rate of a currency on a date when none is stored, as the rate
// prompt window does. The rules reach it through ratePrompt(); the program installs the window,
// tests a scripted prompt. The prompt only asks: GetCurrencyRate stores the rate it returns.
class RatePrompt
{
public:
    virtual ~RatePrompt() = default;

    // The rate typed for `currency` on `date` (local units for one unit), or nothing when the
    // user gave none.
    virtual std::optional<double> askRate(int currency, const QDate &date) = 0;
};

// The prompt in use. Until one is installed, every question is answered with no rate.
RatePrompt &ratePrompt();
// Installs `prompt` (nullptr restores the default) and returns the previous one.
RatePrompt *setRatePrompt(RatePrompt *prompt);

} // namespace Core
