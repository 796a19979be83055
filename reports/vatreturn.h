#pragma once

#include "platform/dataset.h"

#include <QList>
#include <QString>

#include <optional>

class TDataModule1;

namespace Reports {

// The monthly value-added-tax return ("ضريبة القيمة المضافة"). For a month it lists, for each
// of seven kinds of document, the taxed (Bl_vatam2 > 0) and the zero-rated (Bl_vatam2 <= 0)
// documents, keeps one VatDetail row per kind (base, VAT and zero-rated totals in whole units,
// ties to even) and the month's output and input tax in VatMaster.
//
// Sales side (kinds 1, 2, 11): a document belongs to the month of its date; computing the kind
// stamps every document of the kind dated in the month with the month (Bl_month, Bl_year).
// Purchase side (kinds 3, 4, 50, 13): a document belongs to the month the user declares it in;
// the lists show the documents dated up to the month's last day that are not declared yet and
// those declared in this month, and only declared ones count. Cancelled documents count nowhere:
// they are neither stamped, listed nor summed.
//
//     Reports::VatReturn vat(*DataModule1);
//     vat.computeMonth(2026, 3);                 // every kind, one transaction
//     vat.openLists(2026, 3, 3);                 // taxed() and zeroRated() of purchases
//     vat.toggleDeclaration(2026, 3, serial);    // declare or withdraw, the kind recomputed
//     const VatReturn::Totals totals = vat.totals(2026, 3);
//
// Computing and declaring check the user's right to edit documents of the kind's type and write
// all or nothing in one transaction.
class VatReturn
{
public:
    struct Kind
    {
        int code = 0;           // VatDetail.Vat_Type and the Counters row named in the prints
        QList<int> types;       // Bl_type
        bool sales = false;
        QString page;           // the tab's caption
    };
    // The seven kinds in page order: 1, 2, 3, 4, 50, 11, 13.
    static const QList<Kind> &kinds();
    static const Kind *kind(int code);

    // The month's figures as stored, every amount in whole units.
    struct KindTotals
    {
        double base = 0;        // Vat_BasAm
        double vat = 0;         // Vat_VatAm
        double total = 0;       // base + VAT
        double zeroRated = 0;   // Vat_BasAm2
    };
    struct Totals
    {
        bool stored = false;    // a VatMaster row exists
        double output = 0;      // Vat_KabdAm
        double input = 0;       // Vat_PayedAm
        double balance = 0;     // output - input: to pay when above 0
        QString percentage;     // "النسبة المئوية" (percentageText)
        QList<std::pair<int, KindTotals>> kinds;   // the stored kinds, in page order
        KindTotals of(int code) const;
    };

    // A list's sums: the taxed documents' base, VAT and total.
    struct ListSums
    {
        double base = 0;
        double vat = 0;
        double total = 0;
    };

    explicit VatReturn(TDataModule1 &dataModule);
    ~VatReturn();
    VatReturn(const VatReturn &) = delete;
    VatReturn &operator=(const VatReturn &) = delete;

    // The month's master row (added when missing) and every kind in the order 2, 11, 3, 4, 50,
    // 13, 1, in one transaction. RuleError without the right to edit one of the kinds.
    void computeMonth(int year, int month);
    // One kind: stamps (sales side), stores its VatDetail row and the master's sums.
    void computeKind(int year, int month, int kind);
    // Opens taxed() and zeroRated() on the kind's documents of the month; `declaredOnly`: a
    // purchase kind's documents declared in the month alone (its printed lists).
    void openLists(int year, int month, int kind, bool declaredOnly = false);
    // The taxed list's sums as the page shows them (a purchase page: the declared documents).
    ListSums listSums(int year, int month, int kind) const;

    // Declares purchase-side document `serial` in the month, or withdraws it when it is
    // declared (in any month), then recomputes its kind, in one transaction. `listedMonth` is
    // the month stamp the list showed (0: undeclared): a document whose stamp another user
    // changed since is left alone (StaleRowError; the caller lists again), as is one cancelled
    // or erased meanwhile. Returns the new month stamp (0: withdrawn).
    int toggleDeclaration(int year, int month, qint64 serial, int listedMonth);

    // The statement of a kind's stored sums (taxed base, taxed VAT, zero-rated totals) for the
    // month, its values put into `params`: the sales side by the documents' dates, the purchase
    // side by their declaration (served by the index on Bl_type, Bl_Year, Bl_Month).
    static QString kindSumsSql(const Kind &kind, int year, int month, Platform::Params &params);

    Totals totals(int year, int month) const;
    // The latest stored month (year and month), if any.
    std::optional<std::pair<int, int>> latestMonth() const;

    // "0.0" when the input tax reaches the output tax or the output tax is 0 or less; otherwise
    // the balance as a percentage of the output tax, "%6.3f".
    static QString percentageText(double output, double input);

    // The taxed purchase-side documents the month's lists show that are not declared yet: their
    // VAT counts in no month until each is declared.
    int undeclaredPurchases(int year, int month) const;

    // The receipts page: payments = base + VAT of kinds 3, 13 and 50 of the month.
    double payments(int year, int month) const;
    struct Receipts
    {
        double receipts = 0;
        double expenses = 0;
        double profit = 0;
    };
    // receipts = payments / (1 - (a + p)), expenses = receipts × a, profit = receipts × p, the
    // percentages in whole percent; nothing when they reach 100 together.
    static std::optional<Receipts> receipts(double payments, int administrative, int profit);
    // "%12f" of the receipts page: two decimals, right-aligned in twelve places.
    static QString amountText(double amount);

    Platform::Dataset &taxed() { return m_taxed; }
    Platform::Dataset &zeroRated() { return m_zeroRated; }

private:
    // One kind inside the caller's transaction, its right checked: the stamps (sales side),
    // its VatDetail row (storeSums) and the master's sums.
    void storeKind(int year, int month, const Kind &kind);
    void storeSums(int year, int month, const Kind &kind);
    void storeMaster(int year, int month);
    void ensureMaster(int year, int month);

    TDataModule1 &m_dataModule;
    Platform::Dataset m_taxed;
    Platform::Dataset m_zeroRated;
};

} // namespace Reports
