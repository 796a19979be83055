#pragma once

#include <QString>

namespace Platform {
class Report;
}

namespace Reports {

// Registers every report window for the menu, and shows a document's entries ("BShowKaed") in
// the journal report.
void registerReportWindows();

// Previews `report` in the shared preview window with the company header and footer, or, when
// `direct` (F10), prints every page of it on the default printer without asking (a long
// statement is not cut after a hundred pages) and tells the person in one message what was
// printed and on which printer. Returns false when nothing was shown or printed (a template
// mistake, no printer), after saying so.
bool showOrPrint(Platform::Report &report, bool direct);
// Prints every page of `report`, with the company header and footer, on the default printer
// without asking or telling (each statement of a range printed in turn); returns the printer's
// name, or an empty one when nothing was printed (a template mistake, or "لا توجد طابعة" said).
QString printStraight(Platform::Report &report);

} // namespace Reports
