#include "payrollwindows.h"

#include "taccntoptions.h"
#include "tftax_table.h"
#include "tw_cur_entry.h"
#include "twqardff.h"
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
    Admin::MenuWindows::add(QStringLiteral("Taccntoptions"),
                            Admin::MenuWindow::formWindow<Taccntoptions>());
    Admin::MenuWindows::add(QStringLiteral("Tftax_table"),
                            Admin::MenuWindow::formWindow<Tftax_table>());
    Admin::MenuWindows::add(QStringLiteral("Tw_cur_entry"),
                            Admin::MenuWindow::formWindow<Tw_cur_entry>());
    Admin::MenuWindows::add(QStringLiteral("TWQardFF"), Admin::MenuWindow::formWindow<TWQardFF>());
    Admin::MenuWindows::add(QStringLiteral("TWSalfiatF"),
                            Admin::MenuWindow::formWindow<TWSalfiatF>());
}

bool closeWindowTables(Platform::FormWindow &window, const QStringList &tables)
{
    return Platform::runReportingErrors([&] {
        if (!window.commitEdits())
            throw Platform::Abort();
        Core::CloseTablesByName(*DM_WORKERS, tables, true);
    });
}

} // namespace Payroll
