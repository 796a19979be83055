#pragma once

#include "platform/report/report.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Documents {

// Printing of bills: which of the fourteen bill layouts (templates/BillPrint*) prints a bill,
// the report variables the layouts read, the printed mark, and printing a list of bills.

// The options that choose a bill's layout.
struct BillLayoutOptions
{
    bool itemSizes = false;         // DataModule1.SnfUseSize
    int workType = 0;               // DataModule1.WorkType
    bool a5 = false;                // the type prints on A5 (A5Paper)
    bool discount = false;          // the type prints prices with their discount
    bool bonus = false;             // the bonus column is shown (ShowBonus)
    bool originalNumber = false;    // the type prints the original number (PrintOrgnNo)
};

// A chosen layout: its template name, whether a direct print carries the company header, and
// whether the local decimals are read again before it prints.
struct BillLayout
{
    QString name;
    bool companyHeader = true;
    bool readDecimalsAgain = false;
};

// The layout of a bill, first match wins: item sizes under work types below 5 the Rudan
// layouts (A5 or not), 5 the gold layout, 7 the poultry layout; then discount, A5, bonus and
// original number as the table of the layouts says; any other case BillPrint.
BillLayout chooseBillLayout(const BillLayoutOptions &options);

// The original/copy mark of a bill: "أصــل"/"Original" never printed (flag 0), "صـورة"/"Copy"
// once printed, "ملغاة"/"Deleted" when cancelled.
struct CopyMark
{
    QString arabic;
    QString english;
};
CopyMark billCopyMark(int printedFlag, bool cancelled);

// The report of the current bill of DataModule1.fbills in its layout, with the variables of its
// type (amount in words, titles, copy mark, currency, cash or credit, balance) set and its
// `printed` callback marking the bill printed. The options are those of the bill's type
// (RefreshCountersOptions is run).
// A window with layouts of its own (the restaurant's) names the layout in `forced`.
Platform::Report billReport(BillLayout *layout = nullptr,
                            const std::optional<BillLayout> &forced = std::nullopt);

// Marks the current bill printed (Bl_flag 1) in its own transaction, unless it is already.
void MarkBillPrinted();

// Prints the bills of `serials` in their order, each through `print` with DataModule1.fbills
// on it (the bill is found by its serial, so two bills of one number are each printed once);
// a serial that is no longer a bill is skipped. Returns how many were printed.
int printBillsBySerial(const QList<qint64> &serials, const std::function<void()> &print);

} // namespace Documents
