#pragma once

namespace Payroll {

// Puts the salary pages into the personnel report window (TWNewReportF::supplyPage): Tag 9 the
// salary list of the variant the menu wrote into BitBtn18 (with the posting buttons for variant
// 6; deleting calculations only while "الشهر الأخير" is chosen), Tag 10 the project totals, both
// run with the window's filters. Calling it again changes nothing.
void supplySalaryReportPages();

} // namespace Payroll
