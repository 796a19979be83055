#pragma once

#include <QStringList>

namespace Platform {
class FormWindow;
}

namespace Payroll {

// Registers, at program start, the payroll windows built so far under their window class names
// (Taccntoptions, Tftax_table, Tw_cur_entry,
// TWQardFF, TWSalfiatF, Twratbcalc, TWRatbAllCalcF, Twfratb_dupl, Twratb_change, the salary
// reports TWSalaryReportF, also as TWNewReportF when nothing else is, the end of service
// Twend_service, the identity cards Tw_karneah), so that the personnel main window's rows for them come alive.
// Calling it again changes nothing.
void registerPayrollWindows();

// What a payroll window does as it closes: writes what the user typed into the focused control,
// then, when one of `tables` of the personnel data module has unsaved changes, asks "هل تريد
// حفظ التغيرات ؟" and saves (Yes) or drops (No) them and closes the tables. Returns false, with
// the refusal shown, when the window must stay open (a field or a save refused).
bool closeWindowTables(Platform::FormWindow &window, const QStringList &tables);

} // namespace Payroll
