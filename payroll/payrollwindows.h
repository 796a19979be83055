#pragma once

namespace Payroll {

// Registers, at program start, the payroll windows built so far under their window class names
// (Taccntoptions, Tftax_table, Tw_cur_entry,
// TWQardFF, TWSalfiatF), so that the personnel main window's rows for them come alive.
// Calling it again changes nothing.
void registerPayrollWindows();

} // namespace Payroll
