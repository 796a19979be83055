#pragma once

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

} // namespace Stock
