#pragma once

#include "accounting/accountwindows.h"
#include "accounting/journalwindows.h"
#include "accounting/voucherwindows.h"
#include "admin/adminwindows.h"
#include "documents/documentwindows.h"
#include "payroll/payrollwindows.h"
#include "personnel/personnelwindows.h"
#include "reports/reportwindows.h"
#include "stock/stockwindows.h"

// Every window the menus open, registered under its menu name: the program at its start and
// the menu test open the same set.
inline void registerProgramWindows()
{
    Accounting::registerAccountWindows();
    Accounting::registerJournalWindows();
    Accounting::registerVoucherWindows();
    Admin::registerAdministrationWindows();
    Stock::registerStockWindows();
    Documents::registerDocumentWindows();
    Personnel::registerPersonnelWindows();
    Payroll::registerPayrollWindows();
    Reports::registerReportWindows();
}
