#pragma once

#include "platform/report/report.h"

namespace Stock {

// The printed forms of manufacturing: a formula, an operation and the manufacturing reports,
// each a report over the shared datasets with the variables its template reads.

// MakerDetPrint: the current formula of DataModule1.MakerMast with its components
// (MakerDetail) and their total cost.
Platform::Report formulaReport();

} // namespace Stock
