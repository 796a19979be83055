#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QString>

#include <optional>

class TDataModule1;

namespace Reports {

// What the summaries window filters by. An empty optional is "all".
struct SummaryFilter
{
    // The period (both ends included); documents by their date, subscriptions by their due date,
    // expiry rows by their expiry date, members by the day and month of their dates.
    std::optional<QDate> from, to;
    std::optional<double> account;            // the account box
    std::optional<double> fromItem, toItem;   // the item range (both or none)
    // The document pair: the bill type and, for sales and payments, the payment side (1 debit,
    // 2 credit) or, for the last documents, the voucher type.
    int firstType = 1;
    int secondType = 2;
    int direction = 2;                        // accounts and items: 2 outgoing, 1 incoming
    std::optional<double> parent;             // the accounts' direct parent
    std::optional<int> project;
    std::optional<int> store;                 // in and out totals: lines of one store
    // In and out totals: 0 sales and purchase bills, 1 sales and purchase dispatches, 2 every
    // document by its lines' direction.
    int kind = 0;
    bool withTransfers = false;               // in and out totals: add internal transfers 30/31
    bool ignoreTransfers = false;             // accounts and items: leave out transfers 30/31
    std::optional<double> salesAccount;       // in and out totals: items of this sales account
    std::optional<double> purchasesAccount;   // ... and of this purchases account

    bool hasPeriod() const { return from.has_value() && to.has_value(); }
    bool hasItems() const { return fromItem.has_value() && toItem.has_value(); }
};

// The summaries of the stock and sales window: each report is one statement over the books (a
// grouped query, never one query per account or per row) into a dataset the window shows,
// prints and exports. Reports that keep rows write them into per-user temporary tables of the
// company connection; nothing else is written. Cancelled documents and entries count nowhere,
// and amounts over documents are their local amounts.
class InventorySummaries
{
public:
    struct InOutTotals
    {
        double inQuantity = 0, inAmount = 0, inCount = 0;
        double outQuantity = 0, outAmount = 0, outCount = 0;
        int items = 0;
    };
    struct LineTotals
    {
        double quantity = 0, amount = 0, count = 0;
        int rows = 0;
    };
    struct AccountTotals
    {
        double bills = 0, payments = 0, profit = 0;
        double debit = 0, credit = 0;   // final balances; credit with its sign for sales and
                                        // payments, reversed for the last documents
        int accounts = 0;
    };

    explicit InventorySummaries(TDataModule1 &dataModule);
    ~InventorySummaries();
    InventorySummaries(const InventorySummaries &) = delete;
    InventorySummaries &operator=(const InventorySummaries &) = delete;

    // Incoming and outgoing totals per item (Num3, Name, Unit, WQnt, WTot, WCntr, SQnt, STot,
    // SCntr), items without movement left out; rows() of inOut() in item order.
    InOutTotals runInOut(const SummaryFilter &filter);
    // Quantities, amounts, counts and bonus per account and item (MS_NUM, MS_DESC, Or_InvNum,
    // M_name, M_unit, SQnt, STot, BQnt, SCntr) of every document type by its lines' direction.
    LineTotals runAccountItems(const SummaryFilter &filter);
    // Fuel-station credit sales per credit customer and item (MS_NUM, MS_DESC, M_NUM, M_name,
    // M_unit, SQnt, STot), each line rounded before it is summed.
    LineTotals runFuelSales(const SummaryFilter &filter);
    // Per account of the group with a bill of the first type in the period: its bills (BlSum,
    // MxDate, BlProf) and its journal lines on the payment side (SAmnt, MxDlDate), BBal, LBal.
    AccountTotals runSalesPayments(const SummaryFilter &filter);
    // Per account of the group (with a period: those with a bill of the first type in it): the
    // date and local payable of its last bill (maxdate, Pay) and of its last document of the
    // second type (maxdate2, Pay2), AcBBal, AcLBal.
    AccountTotals runLastDocuments(const SummaryFilter &filter);
    // The customers with a sales bill due in the period: AcNum, AcDesc, LBal, MxBDate,
    // MxEstDate, MxDlDate, SAmnt (credit lines), MS_MOBILE.
    AccountTotals runSubscriptions(const SummaryFilter &filter);
    // The accounts whose birth, wedding or spouse's birth date falls, by day and month, within
    // the period (across the year end when the period's end comes first in the year).
    void runMembers(const SummaryFilter &filter);
    // The quantities per item and expiry date with a positive balance.
    void runExpiry(const SummaryFilter &filter);
    // The items whose running balance (opening, then the lines by date, incoming first) went
    // below zero, one row per line that left it below zero (MNum, MDate, MName, MBal).
    int runNegative();
    // Net, VAT and payable per document type of the project documents (Bl_type, BName, NDebit,
    // NCredit, NTotal, VatAm, Pay).
    void runProjectTotals(const SummaryFilter &filter);
    // The project documents one per row (Bl_type, BName, Bl_num, Bl_date, Bl_acno, MS_DESC,
    // NTotal, VatAm, Pay).
    LineTotals runProjectDocuments(const SummaryFilter &filter);

    Platform::Dataset &inOut() { return m_inOut; }
    Platform::Dataset &accountItems() { return m_accountItems; }
    Platform::Dataset &fuelSales() { return m_fuelSales; }
    Platform::Dataset &salesPayments() { return m_salesPayments; }
    Platform::Dataset &lastDocuments() { return m_lastDocuments; }
    Platform::Dataset &subscriptions() { return m_subscriptions; }
    Platform::Dataset &members() { return m_members; }
    Platform::Dataset &expiry() { return m_expiry; }
    Platform::Dataset &negative() { return m_negative; }
    Platform::Dataset &projectTotals() { return m_projectTotals; }
    Platform::Dataset &projectDocuments() { return m_projectDocuments; }

    // The export statement of the in and out totals, with the export's Arabic column titles.
    QString inOutExportSql() const;
    // The statements of the grouped reports, as they run (for the plan checks and benchmarks).
    static QString inOutSql(const SummaryFilter &filter, Platform::Params &params);
    static QString accountItemsSql(const SummaryFilter &filter, Platform::Params &params);
    static QString negativeLinesSql();

private:
    void openScratch(Platform::Dataset &rows, const QString &table, const QString &columns,
                     const QString &insert, const Platform::Params &params, const QString &key);
    AccountTotals accountTotals(Platform::Dataset &rows, const char *bills, const char *payments,
                                const char *profit, const char *balance, bool zeroIsDebit,
                                bool reverseCredit);

    TDataModule1 &m_dataModule;
    Platform::Dataset m_inOut, m_accountItems, m_fuelSales, m_salesPayments, m_lastDocuments,
        m_subscriptions, m_members, m_expiry, m_negative, m_projectTotals, m_projectDocuments;
};

} // namespace Reports
