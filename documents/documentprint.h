#pragma once

#include "platform/report/report.h"

namespace Documents {

// Printing of the notes, discount vouchers, customs declarations and expense bills: the report
// of the current document of DataModule1.fbills in its layout (templates/), with the variables
// its layout reads. Printing these documents sets no printed mark. A document type without its
// Counters row is refused ("لم أستطيع قراءة عداد الفاتورة").

// A note (IsharPrint) or a discount voucher (DiscnPrint): NoInWords (Bl_pay in words in the
// note's currency), title, titleng, orgarb and orgeng (original or copy).
Platform::Report noteReport();

// A customs declaration (BayanPrint) with its lines: title, titleng, orgarb, orgeng and
// curncy (the declaration currency's name).
Platform::Report declarationReport();

// An expense bill with its expense lines: ExpBillPrintA5 under the type's A5 option, else
// ExpBillPrint; orgarb/orgeng ("ملغي"/"Deleted" for a cancelled bill), NoInWords, curncy.
Platform::Report expenseBillReport();

} // namespace Documents
