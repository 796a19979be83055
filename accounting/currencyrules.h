#pragma once

#include <QDate>
#include <QString>

#include <optional>

class TDataModule1;

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Accounting {

// The rules of the currencies and exchange-prices windows and of the rate prompt: which
// currency may be deleted, which code a new rate may take, the local currency's decimals, the
// rows a prompted rate adds and the query of the prices list. Currency 1 is the local currency.
//
//     Accounting::CurrencyRules rules(*DataModule1);
//     const QString refusal = rules.deleteRefusal(code);
//     if (!refusal.isEmpty())
//         Platform::messages().showMessage(refusal);
class CurrencyRules
{
public:
    // What a code typed for a new rate is.
    enum class RateCode { Empty, Local, Unknown, Foreign };

    // The filters of the prices list; a switch of 9 turns its filter off.
    struct PriceFilter
    {
        int dateSwitch = 9;
        QDate from;
        QDate to;
        int currencySwitch = 9;
        int currency = 0;
    };

    explicit CurrencyRules(TDataModule1 &dataModule);

    // Why currency `code` may not be deleted, or an empty text when it may: the local currency
    // never; another one not while an entry line, a document, an account, an item, a rate or a
    // default per-currency account uses it (cancelled rows included).
    QString deleteRefusal(int code) const;

    // Whether CurTypes holds currency `code`.
    bool exists(int code) const;

    RateCode rateCode(const QString &typed) const;

    // The decimals of the local currency (CurTypes row 1), nothing when it has none.
    std::optional<int> localDecimals() const;

    // Takes the local currency's decimals into DataModule1->LocalDecimals when it has any;
    // returns whether it did.
    bool applyLocalDecimals();

    // The rate the user typed for `currency` on `date`: appends it to DataModule1->TCurPrices
    // (opened when closed) with the date's day, the time 12:00 and `price`, and posts it, so that
    // TCurPrices is left on the new row. A price of 0 or less is refused (RuleError) and
    // nothing is written.
    void appendPromptedRate(int currency, const QDate &date, double price);

    // The prices list: its text and the values of its filters, applied to `query` (not opened).
    static void preparePricesQuery(Platform::Dataset &query, const PriceFilter &filter);

    // A positive price read from a typed text (digits and one point); nothing otherwise.
    static std::optional<double> parsePrice(const QString &typed);

private:
    Platform::Connection &connection() const;

    TDataModule1 &m_dataModule;
};

} // namespace Accounting
