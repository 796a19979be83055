#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QStringList>

#include <optional>

class TDataModule1;

namespace Reports {

// The distribution of a period's sales over the customer accounts of a group
// ("توزيع المبيعات على العملاء"), by mode:
//   0  each account's share of the sales amount (or of one item's quantity), and a quantity
//      allotted by that share;
//   1  quantities by the share carried in the chart of accounts (Facmast.Ms_SalesPC), with the
//      bottled gas sold counted in cylinders and the net quantity still due;
//   2  the quantities of the up to five report items (TabtInvnt) bought by each account;
//   3  each account's share of the weighted quantity sold (Or_qnt × M_Weight).
// Each run is a few grouped queries whose rows go to the user's temporary table (rows()).
// Storing the shares or the net quantities in Facmast is one transaction and needs the right to
// edit accounts.
class SalesDistribution
{
public:
    struct Options
    {
        std::optional<double> group;                   // children of this parent; none: all
        int docType = 20;                              // 20 sales dispatches or 1 sales bills
        std::optional<double> item;                    // mode 0: one item; none: every item
        std::optional<std::pair<QDate, QDate>> period;
        std::optional<qint64> quantity;                // the quantity to distribute
        bool byCarriedShare = false;                   // mode 1: "حسب النسبة المرحلة والكمية "
        std::optional<double> rawGasItem;              // mode 1
        double cylinderWeight = 12.5;                  // mode 1
    };

    struct Totals
    {
        double periodTotal = 0;   // Edit5: sales, one item's quantity, raw gas or weighted total
        double sales = 0;         // Edit6: the listed accounts' sales
        double percent = 0;       // Edit7: the listed shares summed
        double netQuantity = 0;   // Edit9: mode 1, the positive net quantities summed
        std::optional<qint64> cylinders;   // Edit11: mode 1, the raw gas in cylinders
    };

    explicit SalesDistribution(TDataModule1 &dataModule);
    ~SalesDistribution();
    SalesDistribution(const SalesDistribution &) = delete;
    SalesDistribution &operator=(const SalesDistribution &) = delete;

    // Runs `mode` and opens rows() on its result. Throws RuleError for a run it refuses (mode 1
    // distributing by the carried share without a raw-gas item or a period, a cylinder weight
    // of 0 or less) and DatabaseError.
    void run(int mode, const Options &options);
    int mode() const { return m_mode; }
    const Totals &totals() const { return m_totals; }
    Platform::Dataset &rows() { return m_rows; }
    const QString &tableName() const { return m_table; }

    // Mode 2: the report items' names in their order (up to five; fewer when fewer are set).
    const QStringList &itemNames() const { return m_itemNames; }
    // The report items' numbers in their order (empty when none is set).
    QList<double> reportItems() const;

    // Modes 0 and 3: stores each listed account's share in Facmast.Ms_SalesPC (mode 0 rounded to
    // 2 decimals). Refused with a message, nothing stored, when the period's total is 0 or less.
    void storeShares();
    // Mode 1: stores each listed account's net quantity in Facmast.Ms_Qnt.
    void storeQuantities();

    // The text that exports the rows with their headings.
    QString exportSql() const;

private:
    void runAmounts(const Options &options);
    void runCarriedShares(const Options &options);
    void runReportItems(const Options &options);
    void runWeights(const Options &options);
    void rebuild(const QString &columns);
    void openRows(const QString &order);

    TDataModule1 &m_dataModule;
    QString m_table;
    Platform::Dataset m_rows;
    int m_mode = -1;
    Totals m_totals;
    QStringList m_itemNames;
};

} // namespace Reports
