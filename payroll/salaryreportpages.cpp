/*
 * Supplies two result pages to the personnel report window, each as a pair of callbacks: `build`
 * puts the page widget into the results layout, `run` finds it again by its type and hands it the
 * window's filters converted to a SalaryReportFilter.
 */
#include "salaryreportpages.h"

#include "salaryreportpage.h"

#include "personnel/twnewreportf.h"

#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

namespace Payroll {

void supplySalaryReportPages()
{
    TWNewReportF::SuppliedPage salaries;
    salaries.build = [](TWNewReportF &window, QWidget *results) {
        auto *page = new SalaryReportPage(results);
        // The variant is settled when the page is built; `run` does not read the marker again.
        const int variant = window.markerTag("BitBtn18");
        page->setUp(variant);
        if (variant == 6)
            for (QPushButton *posting : {page->BitBtn22, page->BitBtn51, page->BitBtn23})
                posting->setVisible(true);
        results->layout()->addWidget(page);
    };
    salaries.run = [](TWNewReportF &window) {
        // Before the page is built findChild gives null and the run does nothing.
        if (auto *page = window.findChild<SalaryReportPage *>()) {
            page->setLastMonthChosen(window.RadioButton7->isChecked());
            page->run(SalaryReportFilter::fromReportWindow(window.filter()));
        }
    };
    TWNewReportF::supplyPage(9, salaries);

    TWNewReportF::SuppliedPage projects;
    projects.build = [](TWNewReportF &, QWidget *results) {
        results->layout()->addWidget(new ProjectSalaryPage(results));
    };
    projects.run = [](TWNewReportF &window) {
        if (auto *page = window.findChild<ProjectSalaryPage *>())
            page->run(SalaryReportFilter::fromReportWindow(window.filter()));
    };
    TWNewReportF::supplyPage(10, projects);
}

} // namespace Payroll
