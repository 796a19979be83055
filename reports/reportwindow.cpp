#include "reportwindow.h"

#include "accounting/tdmac.h"
#include "core/tdatamodule1.h"
#include "core/tscicalcform.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QLineEdit>
#include <QShortcut>

namespace Reports {

ReportWindow::ReportWindow(QWidget *parent, const char *name, const char *title)
    : Platform::FormWindow(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (title)
        setWindowTitle(QString::fromUtf8(title));
}

ReportWindow::~ReportWindow() = default;

QLineEdit *ReportWindow::readOnlyBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLineEdit *ReportWindow::amountBox(QWidget *parent, const QString &name)
{
    QLineEdit *box = readOnlyBox(parent, name);
    box->setLayoutDirection(Qt::LeftToRight);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

void ReportWindow::sortByTitles(Platform::DataGrid *grid)
{
    grid->setSortHandler([](Platform::DataGrid &sorted, const QString &field) {
        if (!DmAc) {
            Platform::DataGrid::sortByField(sorted, field);
            return;
        }
        if (!sorted.dataset())
            return;
        DmAc->WwDbgridSort(*sorted.dataset(), field);
        if (const auto order = DmAc->WwDbgridTitImg(field))
            sorted.setSortIndicator(field, *order);
    });
}

bool ReportWindow::run(const std::function<void()> &handler)
{
    return Platform::runReportingErrors(handler);
}

void ReportWindow::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    run([this] { FormShow(); });
    m_formShown = true;
}

void ReportWindow::maximiseOnSmallScreen()
{
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportWindow::addCalculatorKey()
{
    auto *calculator = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(calculator, &QShortcut::activated, this, [] { ShowSciCalc(); });
}

} // namespace Reports
