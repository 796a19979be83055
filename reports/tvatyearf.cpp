/*
 * Shows the stored VAT months with three sums and, for the month the user stands on, its amounts
 * by kind of document. Data is read in one place, reopen, which opens the months, fills the sums
 * and lays out both grids; a move among the months then opens the kinds of that row. FormShow
 * calls it without a year, and leaving the year box calls it with the typed one. Printing uses the
 * open months and the texts in the boxes, so the paper follows what the window holds at that
 * moment.
 */
#include "tvatyearf.h"

#include "reportwindows.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "platform/typednumber.h"
#include "platform/widgets/datagrid.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TVatYearF::TVatYearF(QWidget *parent)
    : Reports::ReportWindow(parent, "VatYearF", "تقرير ضريبة القيمة المضافة السنوي")
    , m_report(*DataModule1)
{
    buildControls();
    Core::MyOnFormCreate(this);
}

TVatYearF::~TVatYearF() = default;

void TVatYearF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *yearGroup = new QGroupBox(s("السنة"), this);
    Edit1 = new QLineEdit(yearGroup);
    Edit1->setObjectName(s("Edit1"));
    Edit1->setMaxLength(4);
    Edit1->setMaximumWidth(90);
    Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    // Sends the box's focus events to eventFilter, where leaving the box reads the year.
    Edit1->installEventFilter(this);
    (new QHBoxLayout(yearGroup))->addWidget(Edit1);
    top->addStretch(1);
    top->addWidget(yearGroup);
    top->addStretch(1);
    layout->addLayout(top);

    WwDbGrid1 = new Platform::DataGrid(this);
    WwDbGrid1->setObjectName(s("WwDbGrid1"));
    WwDbGrid1->setReadOnly(true);
    WwDbGrid1->setDataset(&m_report.months());
    WwDbGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(WwDbGrid1, 3);
    wwDBGrid2 = new Platform::DataGrid(this);
    wwDBGrid2->setObjectName(s("wwDBGrid2"));
    wwDBGrid2->setReadOnly(true);
    wwDBGrid2->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid2->setDataset(&m_report.kinds());
    // The month's kinds are read whole: five of them (seven at most) beside the months' eight.
    wwDBGrid2->setLeastVisibleRows(5);
    layout->addWidget(wwDBGrid2, 2);

    auto *bottom = new QHBoxLayout;
    DBEdit1 = readOnlyBox(this, "DBEdit1");
    DBEdit2 = readOnlyBox(this, "DBEdit2");
    DBEdit3 = readOnlyBox(this, "DBEdit3");
    Button1 = addButton("Button1", "طباعة ");
    BClose = addButton("BClose", "خروج Esc");
    bottom->addWidget(new QLabel(s("المقبوضات"), this));
    bottom->addWidget(DBEdit1);
    bottom->addWidget(new QLabel(s("المدفوعات"), this));
    bottom->addWidget(DBEdit2);
    bottom->addWidget(new QLabel(s("دفع/إرجاع"), this));
    bottom->addWidget(DBEdit3);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(BClose);
    layout->addLayout(bottom);

    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(Button1, &QPushButton::clicked, this, [this] {
        run([this] {
            Platform::Report printed = report();
            Reports::showOrPrint(printed, false);
        });
    });
    // Keeps the lower grid on the current month. With no month to stand on, year 0 and month 0 are
    // asked for, so that the kinds of a month no longer listed are replaced.
    connect(&m_report.months(), &Platform::Dataset::currentRowChanged, this, [this] {
        run([this] {
            Platform::Dataset &months = m_report.months();
            if (months.isActive() && !months.isEmpty())
                m_report.openKinds(months.field(s("Vat_year")).asInt(),
                                   months.field(s("Vat_Month")).asInt());
            else
                m_report.openKinds(0, 0);
        });
    });
    resize(900, 640);
}

// Reads the months of one year, or of every year when none is given. If the report says there are
// no sums, the boxes are emptied instead of showing zeros.
void TVatYearF::reopen(std::optional<int> year)
{
    const Reports::VatYearReport::Sums sums = m_report.open(year);
    const std::pair<QLineEdit *, double> figures[] = {
        {DBEdit1, sums.output}, {DBEdit2, sums.input}, {DBEdit3, sums.balance}};
    for (const auto &[box, amount] : figures) {
        if (sums.any)
            Core::showAmount(box, amount, DataModule1->shownLocalDecimals());
        else
            box->clear();
    }
    // The order of the entries is the order of the grid's columns; titles and widths are set by
    // field name, so an entry can be moved without touching the loops below.
    const struct { const char *field; const char *title; int width; } months[] = {
        {"Vat_Month", "الشهر", 60}, {"Vat_year", "السنة", 70}, {"Vat_KabdAm", "المقبوضات", 150},
        {"Vat_PayedAm", "المدفوعات", 150}, {"Vat_BalAm", "دفع/إرجاع", 150}};
    const struct { const char *field; const char *title; int width; } kinds[] = {
        {"Vat_year", "السنة", 60}, {"Vat_Month", "الشهر", 50}, {"Desc", "نوع المستندات", 180},
        {"Vat_BasAm", "المبلغ الاساسي", 130}, {"Vat_VatAm", "مبلغ ض.ق.م", 120},
        {"Vat_BasAm2", "معفي من ض.ق.م", 120}, {"Vat_Total", "المبلغ الاجمالي", 130}};
    QStringList fields;
    for (const auto &column : months)
        fields.append(s(column.field));
    WwDbGrid1->setDataset(&m_report.months());
    WwDbGrid1->setColumns(fields);
    for (const auto &column : months) {
        WwDbGrid1->setColumnTitle(s(column.field), s(column.title));
        WwDbGrid1->setColumnWidth(s(column.field), column.width);
    }
    // The list is reused for the second grid; without clearing it, the month columns would be
    // asked for there too.
    fields.clear();
    for (const auto &column : kinds)
        fields.append(s(column.field));
    // The kinds are opened by the row-change handler and not here, so they may still be closed;
    // their columns are laid out when they are active.
    if (m_report.kinds().isActive()) {
        wwDBGrid2->setDataset(&m_report.kinds());
        wwDBGrid2->setColumns(fields);
        for (const auto &column : kinds) {
            wwDBGrid2->setColumnTitle(s(column.field), s(column.title));
            wwDBGrid2->setColumnWidth(s(column.field), column.width);
        }
    }
}

// An invalid fiscal end leaves the box empty; one of 31 December 2024 puts 2024 in it. Focus goes
// to the box last, so that moving out of it runs yearLeft and applies that year.
void TVatYearF::FormShow()
{
    const QDate end = DataModule1->FiscalEnd;
    Edit1->setText(end.isValid() ? QString::number(end.year()) : QString());
    reopen(std::nullopt);
    Edit1->setFocus();
}

// Spaces alone count as empty. There is no check for an unchanged year, so each leaving reads the
// months again.
void TVatYearF::yearLeft()
{
    const QString text = Edit1->text().trimmed();
    reopen(text.isEmpty() ? std::nullopt : std::optional<int>(Platform::typedInt(text)));
}

Platform::Report TVatYearF::report()
{
    Platform::Report printed = Platform::Report::fromTemplate(s("VaTYearPrint"));
    // The months are handed over by address and still belong to m_report, so this window has to
    // outlive the use of the report. The sums are passed as box texts, which prints them with the
    // decimals shown on screen.
    printed.setDataset(s("QVatYear"), &m_report.months());
    printed.setVariable(s("Year"), Edit1->text());
    printed.setVariable(s("Kabed"), DBEdit1->text());
    printed.setVariable(s("Pay"), DBEdit2->text());
    printed.setVariable(s("Amnt"), DBEdit3->text());
    return printed;
}

// A focus loss while the window is hidden, or on the way to a control that abandons the entry,
// does not read the year. The event still goes on to the base class, so the box keeps its normal
// focus handling.
bool TVatYearF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut && isVisible()
        && !isFocusGoingToAbandon())
        run([this] { yearLeft(); });
    return Reports::ReportWindow::eventFilter(watched, event);
}
