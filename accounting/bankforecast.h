#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QList>
#include <QString>

class TDataModule1;

namespace Accounting {

// The expected balance of a group of bank or cash accounts in one currency: the accounts'
// stored final balance, then the outstanding cheques (Ch_Flag 0, of documents not cancelled)
// held at the collection and payment accounts and due within the period, in due-date order.
// Cheques that enter the bank (those of receipt, cheque-collection, bill-receipt and incoming
// instalment documents: types 57, 47, 65, 67) add to the balance; cheques that leave it (those of
// payment, cheque-payment, bill-payment and outgoing instalment documents: 58, 48, 66, 68)
// subtract from it. Cheques of other documents (a deposit's copies of cheques already counted,
// cheque operations) move nothing in or out and are left out. Currency 1 counts every cheque in
// local amounts; another currency only cheques of documents in it, in their currency amounts.
//
// The rows are written to the logged-in user's scratch table (a temporary table of the company
// connection named by his user code) and shown through rows(): Debit (received), Credit (paid),
// Balance (running), Bill (cheque number), MDate (due date), Rcrd (the document's account) and
// Notes (the cheque's note).
class BankForecast
{
public:
    struct Totals
    {
        double received = 0;
        double paid = 0;
    };

    explicit BankForecast(TDataModule1 &dataModule);
    ~BankForecast();
    BankForecast(const BankForecast &) = delete;
    BankForecast &operator=(const BankForecast &) = delete;

    // The stored final balance of the current accounts (MS_LBAL for currency 1, MS_LBAL2 else).
    double startBalance() const;
    // Builds the forecast anew (DataModule1.RepBal2 runs the balance) and opens rows() on it.
    // Nothing is done without current or collection accounts.
    Totals run();
    Platform::Dataset &rows() { return m_rows; }
    QString tableName() const { return m_table; }

    int currency = 1;
    QList<double> currentAccounts;
    QList<double> chequeAccounts;   // collection and payment accounts
    QDate from;
    QDate to;

private:
    TDataModule1 &m_dataModule;
    QString m_table;
    Platform::Dataset m_rows;
};

} // namespace Accounting
