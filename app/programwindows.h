#pragma once

#include "accounting/accountwindows.h"
#include "accounting/journalwindows.h"
#include "accounting/voucherwindows.h"
#include "admin/accountingmenu.h"
#include "admin/adminwindows.h"
#include "admin/housekeepingwindows.h"
#include "core/tfirstform.h"
#include "core/tscicalcform.h"
#include "core/tweekcal.h"
#include "documents/documentwindows.h"
#include "payroll/payrollwindows.h"
#include "personnel/personnelwindows.h"
#include "reports/reportwindows.h"
#include "reports/tnewyearf.h"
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

// The launcher's programs, each opened over the launcher (FirstForm, none in the tests): the
// program at its start and the tests of every window open the same set.
inline Core::LauncherPrograms launcherPrograms()
{
    Core::LauncherPrograms programs;
    programs.accountingMenu = [] { Admin::showAccountingMenu(FirstForm); };
    programs.personnelWindow = [] { Personnel::showPersonnelMain(FirstForm); };
    programs.importAttendance = [] { Personnel::showClockImport(FirstForm); };
    programs.newYear = [] { Reports::showNewYear(FirstForm); };
    programs.calculator = [] { ShowSciCalc(); };
    programs.calendar = [] { ShowWeekCal(FirstForm); };
    Admin::addAdministrationPrograms(programs);
    Admin::addHousekeepingPrograms(programs);
    return programs;
}
