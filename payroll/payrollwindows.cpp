#include "payrollwindows.h"

#include "taccntoptions.h"
#include "tftax_table.h"
#include "tw_cur_entry.h"
#include "twqardff.h"
#include "twsalfiatf.h"

#include "admin/menuwindows.h"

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

} // namespace Payroll
