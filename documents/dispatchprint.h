#pragma once

#include "platform/report/report.h"

#include <QString>

namespace Documents {

// Printing of the documents of the dispatch window: which of the ten layouts
// (templates/Irs*) prints a document, and its report with the variables the layouts read.

// The options that choose a layout.
struct DispatchLayoutOptions
{
    int type = 0;
    bool a5 = false;                // the type prints on A5 (A5Paper)
    bool noPrices = false;          // the type prints dispatches without prices
    bool itemSizes = false;         // DataModule1.SnfUseSize
    bool originalNumber = false;    // the type prints the original number (PrintOrgnNo)
};

// Transfers (30, 31): IrsIntA5 on A5, else IrsInKirdal with item sizes, else IrsIntA4. Other
// types: a sales dispatch (20) on A5 prints IrsPrintQtyA5 without prices, else IrsPrintA5;
// otherwise item sizes print IrsPrintRudan; otherwise any type but 20, or 20 with prices,
// prints IrsPrintOrgn with original numbers, else IrsPrint; a sales dispatch without prices
// IrsPrintQtyOrgn or IrsPrintQty by the same option.
QString chooseDispatchLayout(const DispatchLayoutOptions &options);

// The report of the current document of DataModule1.fbills in its layout, with the variables
// title, titleng, Name (driver), CarNo (vehicle), Tim, orgarb, orgeng, BilType, PrintBal, BilBal,
// BilTot and BilTot2, and its `printed` callback marking the document printed. A type without
// its Counters row is refused ("لم أستطيع قراءة عداد الفاتورة").
Platform::Report dispatchReport(QString *layout = nullptr);

} // namespace Documents
