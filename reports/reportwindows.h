#pragma once

namespace Platform {
class Report;
}

namespace Reports {

// Registers every report window for the menu, and shows a document's entries ("BShowKaed") in
// the journal report.
void registerReportWindows();

// Previews `report` in the shared preview window with the company header and footer, or, when
// `direct`, prints every page of it on the default printer without asking (a long statement is
// not cut after a hundred pages). Returns false when nothing was shown or printed (a template
// mistake, no printer), after saying so.
bool showOrPrint(Platform::Report &report, bool direct);

} // namespace Reports
