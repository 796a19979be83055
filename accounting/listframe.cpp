/*
 * Gives list windows their common life cycle and building blocks. The first show event registers
 * the window instance and then calls FormShow() through run(), so an error while filling is
 * reported and does not escape into Qt's event handling. Closing or destroying the window releases
 * the instance. The remaining helpers build the grid, totals row and buttons, and pass reports to
 * the global preview window, which callers must first check with mayPrint().
 */
#include "listframe.h"

#include "tdmac.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"

#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Accounting {

ListFrame::ListFrame(QWidget *parent, const char *name, const char *title)
    : Platform::FormWindow(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (title)
        setWindowTitle(QString::fromUtf8(title));
}

ListFrame::~ListFrame()
{
    // Needed besides closeEvent(), because a window can be deleted without ever being closed.
    m_instance.hold(false);
}

QLineEdit *ListFrame::readOnlyBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // A read-only line edit would still take focus by Tab or click.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLineEdit *ListFrame::amountBox(QWidget *parent, const QString &name)
{
    QLineEdit *box = readOnlyBox(parent, name);
    box->setLayoutDirection(Qt::LeftToRight);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

void ListFrame::sortByTitles(Platform::DataGrid *grid)
{
    // The handler captures nothing and looks at DmAc on each click, so it follows the module's
    // presence at that moment and does not depend on the window that installed it.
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

bool ListFrame::run(const std::function<void()> &handler)
{
    return Platform::runReportingErrors(handler);
}

void ListFrame::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Qt sends show events again, for instance when a hidden window is shown once more. The flag
    // is set before FormShow() so that a show event arriving during the filling cannot start it a
    // second time.
    m_shown = true;
    m_instance.hold(true);
    run([this] { FormShow(); });
    m_formShown = true;
}

void ListFrame::closeEvent(QCloseEvent *event)
{
    m_instance.hold(false);
    Platform::FormWindow::closeEvent(event);
}

void ListFrame::maximiseOnSmallScreen()
{
    // Only a width of exactly 800 counts; the other window state flags are kept.
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

Platform::DataGrid *ListFrame::addListGrid(QVBoxLayout *layout)
{
    auto *grid = Platform::named(new Platform::DataGrid(this), "wwDBGrid1");
    grid->setReadOnly(true);
    grid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(grid, 1);
    return grid;
}

QHBoxLayout *ListFrame::addTotalsRow(QVBoxLayout *layout, std::initializer_list<Captioned> boxes,
                                     const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (const Captioned &box : boxes) {
        // A null caption adds no label, so the box follows the previous one directly.
        if (box.caption)
            row->addWidget(new QLabel(QString::fromUtf8(box.caption), this));
        row->addWidget(box.box);
    }
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
    return row;
}

QPushButton *ListFrame::addCloseButton(const char *caption)
{
    QPushButton *close = addButton("BClose", caption);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    return close;
}

bool ListFrame::mayPrint()
{
    return FrmPreview && Dm1F;
}

void ListFrame::previewOrPrint(Platform::Report &report, bool direct)
{
    // Both globals are used without a test here, so call this only after mayPrint() has returned
    // true.
    FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
}

} // namespace Accounting
