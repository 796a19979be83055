#pragma once

#include "stock/manufacturingreports.h"

#include "platform/report/report.h"

namespace Platform {
class Dataset;
}

namespace Stock {

// The printed forms of manufacturing: a formula, an operation and the manufacturing reports,
// each a report over the shared datasets with the variables its template reads.

// MakerDetPrint: the current formula of DataModule1.MakerMast with its components
// (MakerDetail) and their total cost.
Platform::Report formulaReport();

// MakerMastPrint: the current operation of DataModule1.fbills with its product (InvDesc,
// InvUnit) and every line, the product line included, read into `lines`.
Platform::Report operationReport(Platform::Dataset &lines);

// The operations list of `type` under `filter`: MakerOpLPrintAll (each operation followed by its
// lines, read into `rows`) or MakerOpLPrint (operations only), with the total cost.
Platform::Report operationListReport(Platform::Dataset &rows, int type,
                                     const ManufacturingFilter &filter, bool withLines);

// SalesMaker over the built manufacturing-for-sales report.
Platform::Report salesManufacturingReport(Platform::Dataset &report);

// frKhamRep over the built raw-materials report, with OpDate (a period chosen) and its dates
// Dt1 and Dt2.
Platform::Report rawMaterialsReport(Platform::Dataset &report, const ManufacturingFilter &filter);

} // namespace Stock
