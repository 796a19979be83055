/*
 * Gives report windows their common base; the F4 shortcut exists only in windows that call
 * addCalculatorKey(), and it belongs to that window.
 */
#include "reportwindow.h"

#include "core/tscicalcform.h"

#include <QShortcut>

namespace Reports {

ReportWindow::ReportWindow(QWidget *parent, const char *name, const char *title)
    : Accounting::ListFrame(parent, name, title)
{
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::addCalculatorKey()
{
    auto *calculator = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(calculator, &QShortcut::activated, this, [] { ShowSciCalc(); });
}

} // namespace Reports
