/*
 * Ties the payroll windows to the menu by name and gives them a common way to close. Each name is
 * added with a form window entry for its class, so a menu row can refer to a window by text alone.
 * Closing goes through one error-reporting wrapper, whose result tells the window whether it may
 * go.
 */
#include "payrollwindows.h"

#include "taccntoptions.h"
#include "tftax_table.h"
#include "tw_karneah.h"
#include "twend_service.h"
#include "tw_cur_entry.h"
#include "twqardff.h"
#include "twfratb_dupl.h"
#include "twratb_change.h"
#include "twratballcalcf.h"
#include "twratbcalc.h"
#include "twsalaryreportf.h"
#include "twsalfiatf.h"

#include "admin/menuwindows.h"
#include "core/tablehelpers.h"
#include "personnel/tdm_workers.h"
#include "platform/errors.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/reporterrors.h"

namespace Payroll {

void registerPayrollWindows()
{
    // The text is the key the window is found by, so it has to match the name used by the menu
    // rows exactly, whatever the class is called.
    Admin::MenuWindows::add(QStringLiteral("Taccntoptions"),
                            Admin::MenuWindow::formWindow<Taccntoptions>());
    Admin::MenuWindows::add(QStringLiteral("Tftax_table"),
                            Admin::MenuWindow::formWindow<Tftax_table>());
    Admin::MenuWindows::add(QStringLiteral("Tw_cur_entry"),
                            Admin::MenuWindow::formWindow<Tw_cur_entry>());
    Admin::MenuWindows::add(QStringLiteral("TWQardFF"), Admin::MenuWindow::formWindow<TWQardFF>());
    Admin::MenuWindows::add(QStringLiteral("TWSalfiatF"),
                            Admin::MenuWindow::formWindow<TWSalfiatF>());
    Admin::MenuWindows::add(QStringLiteral("Twratbcalc"),
                            Admin::MenuWindow::formWindow<Twratbcalc>());
    Admin::MenuWindows::add(QStringLiteral("TWRatbAllCalcF"),
                            Admin::MenuWindow::formWindow<TWRatbAllCalcF>());
    Admin::MenuWindows::add(QStringLiteral("Twfratb_dupl"),
                            Admin::MenuWindow::formWindow<Twfratb_dupl>());
    Admin::MenuWindows::add(QStringLiteral("Twratb_change"),
                            Admin::MenuWindow::formWindow<Twratb_change>());
    Admin::MenuWindows::add(QStringLiteral("Twend_service"),
                            Admin::MenuWindow::formWindow<Twend_service>());
    Admin::MenuWindows::add(QStringLiteral("Tw_karneah"),
                            Admin::MenuWindow::formWindow<Tw_karneah>());
    // The salary reports (Tags 9 and 10 of the report window) open in their own window, which
    // also stands in for the report window while no other is registered.
    Admin::MenuWindows::add(QStringLiteral("TWSalaryReportF"),
                            Admin::MenuWindow::formWindow<TWSalaryReportF>());
    // The test keeps an entry already made under this name. On a second call the name is found and
    // this step is skipped.
    if (!Admin::MenuWindows::contains(QStringLiteral("TWNewReportF")))
        Admin::MenuWindows::add(QStringLiteral("TWNewReportF"),
                                Admin::MenuWindow::formWindow<TWSalaryReportF>());
}

bool closeWindowTables(Platform::FormWindow &window, const QStringList &tables)
{
    return Platform::runReportingErrors([&] {
        // This must come before the tables are closed: text still in the focused control has not
        // reached its dataset, so it would not count as a change to save. When it cannot be
        // written, Abort leaves the block before the tables are touched, and they stay open with
        // the user's edits.
        if (!window.commitEdits())
            throw Platform::Abort();
        Core::CloseTablesByName(*DM_WORKERS, tables, true);
    });
}

} // namespace Payroll
