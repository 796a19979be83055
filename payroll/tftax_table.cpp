/*
 * Lets the user type a salary range and a step, has the tax table generated from them, and shows
 * or prints the result. The generator writes through the connection and not through the dataset,
 * so the shared DM_WORKERS->tax_calc must be queried again before the grid shows the new rows. The
 * dataset is opened at the first showing and closed with the window. Salary boxes are checked when
 * the focus leaves them and once more when the table is generated, while the rules on step, order
 * and size are left to the generator.
 */
#include "tftax_table.h"

#include "taxtable.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "personnel/tdm_workers.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The columns of the table: the salary, then the single and married employees.
QList<std::pair<QString, QString>> taxColumns()
{
    QList<std::pair<QString, QString>> columns = {{QStringLiteral("ratb"), s("الراتب الشهري $")},
                                                  {QStringLiteral("single"), s("أعزب")},
                                                  {QStringLiteral("mar"), s("متزوج+0")}};
    // The field names must match the columns that generateTaxTable inserts. This one list drives
    // the grid, the widths and the display formats: three fixed columns and ten for children, 13
    // in all.
    for (int children = 1; children <= 10; ++children)
        columns.append({QStringLiteral("mar%1").arg(children),
                        s("متزوج+") + QString::number(children)});
    return columns;
}

} // namespace

Tftax_table::Tftax_table(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("ftax_table"));
    setWindowTitle(s("جدول ضريبة الدخل للموظفين"));
    auto *layout = new QVBoxLayout(this);

    auto *inputs = new QHBoxLayout;
    layout->addLayout(inputs);
    edtf = new QLineEdit(QStringLiteral("250"), this);
    edtf->setObjectName(QStringLiteral("edtf"));
    edte = new QLineEdit(QStringLiteral("250"), this);
    edte->setObjectName(QStringLiteral("edte"));
    // Both salary boxes pass their events through eventFilter, which is how the window learns that
    // one of them has been left.
    for (QLineEdit *box : {edtf, edte}) {
        Core::setNumberInput(box, Core::NumberInput::Whole);
        box->setMaximumWidth(110);
        box->installEventFilter(this);
    }
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The box admits values below 1; generateTaxTable refuses those with its own message.
    SpinEdit1->setRange(-1000, 1000000);
    SpinEdit1->setSingleStep(5);
    SpinEdit1->setValue(5);
    SpinEdit1->setMaximumWidth(110);
    inputs->addWidget(new QLabel(s(" من"), this));
    inputs->addWidget(edtf);
    inputs->addWidget(new QLabel(s("إلى"), this));
    inputs->addWidget(edte);
    inputs->addWidget(new QLabel(s(" زيادة الراتب بـ"), this));
    inputs->addWidget(SpinEdit1);
    inputs->addStretch(1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);

    DBGrid1 = new Platform::DataGrid(this);
    DBGrid1->setKeepsColumnsWholeUpToScreen(true);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&DM_WORKERS->tax_calc);
    // The style's minimum would widen every column past the width it is given.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(24);
    QStringList fields;
    for (const auto &[field, title] : taxColumns()) {
        fields.append(field);
        DBGrid1->setColumnTitle(field, title);
    }
    DBGrid1->setColumns(fields);
    applyColumnWidths();
    DBGrid1->setReadOnly(true);
    layout->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    const struct { const char *name; const char *caption; } captions[] = {
        {"BitBtn1", "موافق"}, {"BitBtn3", "طباعة"}, {"BitBtn2", "خروج"}};
    for (const auto &button : captions)
        buttons->addWidget(addButton(button.name, button.caption));
    buttons->addStretch(1);
    // Enter goes from the step to "موافق", which fills the table; the table, which only shows
    // rows, passes Enter on to the print and exit buttons.
    setTabOrder(SpinEdit1, findButton(QStringLiteral("BitBtn1")));
    setTabOrder(findButton(QStringLiteral("BitBtn1")), DBGrid1);
    setTabOrder(DBGrid1, findButton(QStringLiteral("BitBtn3")));
    // The handlers run inside runReportingErrors because a refusal from the generator arrives as
    // an exception, which must not escape into Qt's event loop.
    connect(findButton(QStringLiteral("BitBtn1")), &QAbstractButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BitBtn1Click(); }); });
    connect(findButton(QStringLiteral("BitBtn3")), &QAbstractButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { BitBtn3Click(); }); });
    connect(findButton(QStringLiteral("BitBtn2")), &QAbstractButton::clicked, this,
            &QWidget::close);
    resize(920, 540);
    Core::MyOnFormCreate(this);
}

Tftax_table::~Tftax_table() = default;

void Tftax_table::applyColumnWidths()
{
    // The widths add up to 110 + 12 × 74 = 998 pixels.
    for (const auto &[field, title] : taxColumns())
        DBGrid1->setColumnWidth(field, field == QLatin1String("ratb") ? 110 : 74);
}

void Tftax_table::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Qt can send a show event more than once in a window's life, for example after it was
    // minimized, so the table is opened at the first one only.
    if (m_shown)
        return;
    m_shown = true;
    // The formats are set after the open and in the same block, so a failed open skips them as
    // well.
    Platform::runReportingErrors([] {
        Core::OpenTablesByName(*DM_WORKERS, {QStringLiteral("tax_calc")});
        for (const auto &[field, title] : taxColumns())
            DM_WORKERS->tax_calc.field(field).setDisplayFormat(QStringLiteral("00.00"));
    });
    applyColumnWidths();
}

void Tftax_table::BitBtn1Click()
{
    bool firstOk = false;
    bool lastOk = false;
    const double first = Platform::typedNumber(edtf->text(), &firstOk);
    const double last = Platform::typedNumber(edte->text(), &lastOk);
    // An empty, unreadable or zero salary only moves the focus to its box; no message appears and
    // the table stays as it is. The first salary is looked at before the last.
    if (!firstOk || first == 0) {
        edtf->setFocus();
        return;
    }
    if (!lastOk || last == 0) {
        edte->setFocus();
        return;
    }
    // The bar runs from the first salary to the last and moves on by the step as each line is
    // written; salaries past its whole-number range are shown in ten-thousandths of the range.
    const bool bySalary = last <= std::numeric_limits<int>::max();
    // With 3000000000 to 3000001000, a salary of 3000000500 is halfway and gives 5000. The cap at
    // the last salary is needed because the progress callback asks for the position one step
    // ahead, and the test of last against first avoids a division by zero.
    auto position = [bySalary, first, last](double salary) {
        const double reached = std::min(salary, last);
        if (bySalary)
            return int(reached);
        return last > first ? int((reached - first) / (last - first) * 10000) : 0;
    };
    const int step = SpinEdit1->value();
    ProgressBar1->setRange(position(first), position(last));
    ProgressBar1->setValue(position(first));
    Platform::Dataset &table = DM_WORKERS->tax_calc;
    // The dataset has to be out of any edit before its rows are deleted and rewritten underneath
    // it.
    table.checkBrowseMode();
    Payroll::generateTaxTable(DM_WORKERS->connection(), first, last, step,
                              [this, &position, step](double salary) {
                                  // The written line counts as done, so the bar shows the next
                                  // salary: from 250 to 260 by 5 it moves to 255, then 260, and
                                  // the last line's 265 is capped at 260.
                                  ProgressBar1->setValue(position(salary + step));
                              });
    // Reached only when generation succeeded; a refusal leaves through the exception, and the grid
    // keeps the rows it had.
    table.requery();
    table.first();
}

Platform::Report Tftax_table::taxTableReport()
{
    Platform::Report report = Platform::Report::fromTemplate(QStringLiteral("frQWTaxTable"));
    // The report gets the address of the shared dataset, so it prints the rows of the table as
    // stored, not the values now in the boxes.
    report.setDataset(QStringLiteral("tax_calc"), &DM_WORKERS->tax_calc);
    return report;
}

void Tftax_table::BitBtn3Click()
{
    const bool direct = isDirectPrint() || (DataModule1 && DataModule1->PrintDirect);
    // Without the preview window or the company options there is nothing to print with, and the
    // click does nothing.
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = taxTableReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
}

bool Tftax_table::salaryLeft(QLineEdit *box)
{
    bool ok = false;
    const double value = Platform::typedNumber(box->text(), &ok);
    if (!ok || value == 0) {
        box->setFocus();
        return false;
    }
    // Only leaving the last salary compares the two boxes. Raising the first above the last goes
    // unremarked here, and generateTaxTable then refuses it with the same message.
    if (box == edte && value < Platform::typedNumber(edtf->text())) {
        Platform::messages().showMessage(s("يجب أن يكون  المبلغ أكبر من مبلغ البداية"));
        box->setFocus();
        return false;
    }
    return true;
}

bool Tftax_table::eventFilter(QObject *watched, QEvent *event)
{
    // The check is skipped while the window is hidden and when isFocusGoingToAbandon reports true,
    // so that a half-typed salary does not hold the user back.
    if (event->type() == QEvent::FocusOut && isVisible() && !isFocusGoingToAbandon()
        && (watched == edtf || watched == edte)) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup menu also takes the focus, but the user
        // has not finished with the box, so its value is not judged yet.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            salaryLeft(static_cast<QLineEdit *>(watched));
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void Tftax_table::closeEvent(QCloseEvent *event)
{
    // Errors are reported inside this block, and the base class then still gets the close event.
    Platform::runReportingErrors([] {
        DM_WORKERS->tax_calc.checkBrowseMode();
        DM_WORKERS->tax_calc.close();
    });
    Platform::FormWindow::closeEvent(event);
}
