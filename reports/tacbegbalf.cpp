/*
 * Shows the opening balances of the accounts in a grid, with their debit and credit sums, and
 * prints or exports them. BOkClick() reads the controls through options() and runs m_report; the
 * grid, the total boxes, the print layout and the export then all work from the result of that
 * run. Printing and exporting do nothing until a run has opened the rows. A group is checked by
 * groupLeft(), which looks the typed number up in Facmast and goes back to all accounts when it
 * finds none.
 */
#include "tacbegbalf.h"

#include "reportwindows.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/displayformat.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

} // namespace

// DataModule1 must exist before the window is made, since the report takes it by reference.
// MyOnFormCreate() comes after buildControls(), when the controls exist and carry their names.
TAcBegBalF::TAcBegBalF(QWidget *parent)
    : Reports::ReportWindow(parent, "AcBegBalF", "تقرير الارصدة الافتتاحية")
    , m_report(*DataModule1, s("BegBal"))
{
    buildControls();
    Core::MyOnFormCreate(this);
}

TAcBegBalF::~TAcBegBalF() = default;

void TAcBegBalF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;

    auto *scope = new QGroupBox(s("كل الحسابات/الرئيسية فقط"), this);
    auto *scopeLayout = new QVBoxLayout(scope);
    RbAll = named(new QRadioButton(s("كل الحسابات (تفصيلي)"), scope), "RbAll");
    RbMain = named(new QRadioButton(s("الحسابات الرئيسية فقط"), scope), "RbMain");
    RbAll->setChecked(true);
    scopeLayout->addWidget(RbAll);
    scopeLayout->addWidget(RbMain);
    top->addWidget(scope);

    auto *group = new QGroupBox(s("حسابات مجموعة"), this);
    auto *groupGrid = new QGridLayout(group);
    RbGroupAll = named(new QRadioButton(s("الكل"), group), "RbGroupAll");
    RbGroupOne = named(new QRadioButton(s("تحديد"), group), "RbGroupOne");
    RbGroupAll->setChecked(true);
    EdGroup = named(new QLineEdit(group), "EdGroup");
    EdGroupName = named(new QLineEdit(group), "EdGroupName");
    EdGroup->setReadOnly(true);
    EdGroupName->setReadOnly(true);
    EdGroupName->setFocusPolicy(Qt::NoFocus);
    Core::setNumberInput(EdGroup, Core::NumberInput::Whole);
    groupGrid->addWidget(RbGroupAll, 0, 0);
    groupGrid->addWidget(RbGroupOne, 0, 1);
    groupGrid->addWidget(new QLabel(s("رقم الحساب"), group), 1, 0);
    groupGrid->addWidget(EdGroup, 1, 1);
    groupGrid->addWidget(new QLabel(s("اسم الحساب"), group), 2, 0);
    groupGrid->addWidget(EdGroupName, 2, 1);
    top->addWidget(group, 1);

    auto *balances = new QGroupBox(s("الأرصدة"), this);
    auto *balancesLayout = new QVBoxLayout(balances);
    CbExcludeZero = named(new QCheckBox(s("إستبعاد الحسابات التي أرصدتها صفر"), balances),
                          "CbExcludeZero");
    CbRollUp = named(new QCheckBox(s("جمع أرصدة ومجاميع الحسابات الرئيسية"), balances), "CbRollUp");
    balancesLayout->addWidget(CbExcludeZero);
    balancesLayout->addWidget(CbRollUp);
    top->addWidget(balances);

    auto *buttons = new QGridLayout;
    BOk = addButton("BOk", "موافق");
    BExport = addButton("BExport", "تصدير");
    BPrint = addButton("BPrint", "F10", "طباعة ");
    BClose = addButton("BClose", "Esc", "خروج ");
    buttons->addWidget(BOk, 0, 0);
    buttons->addWidget(BExport, 0, 1);
    buttons->addWidget(BPrint, 1, 0);
    buttons->addWidget(BClose, 1, 1);
    top->addLayout(buttons);
    layout->addLayout(top);

    wwDBGrid1 = named(new Platform::DataGrid(this), "wwDBGrid1");
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    auto *totals = new QGroupBox(s("المجموع"), this);
    auto *totalsLayout = new QHBoxLayout(totals);
    // Each entry holds the address of a member pointer, so the loop both creates the box and
    // stores it in its member. The order of the entries is the order on screen.
    const struct { QLineEdit **box; const char *name; const char *title; } boxes[] = {
        {&EdDebit, "EdDebit", "مجموع ارصدة مدينة"}, {&EdCredit, "EdCredit", "مجموع أرصدة دائنة"},
        {&EdBalance, "EdBalance", "الرصيد"}, {&EdCount, "EdCount", "عدد الحسابات"}};
    for (const auto &box : boxes) {
        *box.box = named(new QLineEdit(totals), box.name);
        (*box.box)->setReadOnly(true);
        (*box.box)->setFocusPolicy(Qt::NoFocus);
        totalsLayout->addWidget(new QLabel(s(box.title), totals));
        totalsLayout->addWidget(*box.box);
    }
    layout->addWidget(totals);

    connect(BOk, &QPushButton::clicked, this, [this] { run([this] { BOkClick(); }); });
    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { BPrintClick(); }); });
    connect(BExport, &QPushButton::clicked, this, [this] { run([this] { BExportClick(); }); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    // Clearing both boxes when the choice leaves the group keeps an old number or name from coming
    // back with the next choice. groupLeft() relies on this: it only checks RbGroupAll and leaves
    // the emptying to this handler.
    connect(RbGroupOne, &QRadioButton::toggled, this, [this](bool on) {
        EdGroup->setReadOnly(!on);
        if (on) {
            EdGroup->setFocus();
            return;
        }
        EdGroup->clear();
        EdGroupName->clear();
    });
    // Ticking the box acts at once: without rows it runs the whole report, otherwise it takes the
    // zero openings out of the rows already built and sums again. Unticking leaves the screen as
    // it is; the choice counts from the next run.
    connect(CbExcludeZero, &QCheckBox::clicked, this, [this](bool on) {
        run([this, on] {
            if (!on)
                return;
            if (!m_report.rows().isActive())
                BOkClick();
            else {
                m_report.removeZeroOpenings();
                refreshTotals();
            }
        });
    });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        run([this] {
            Platform::Dataset &rows = m_report.rows();
            if (!rows.isActive() || rows.isEmpty())
                return;
            DataModule1->CardNum = rows.field(s("MS_NUM")).asFloat();
            Admin::openRegisteredWindow(s("TAcmastForm"), this, 2);
        });
    });
    sortByTitles(wwDBGrid1);
    // MS_PRICE is read from the row although the grid has no column for it; rows where it is 1
    // stand out in bold red.
    wwDBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (cell.value(s("MS_PRICE")).toInt() == 1) {
            style.foreground = Qt::red;
            style.font.setBold(true);
        }
    });
    EdGroup->installEventFilter(this);
    resize(1000, 680);
}

void TAcBegBalF::FormShow()
{
    maximiseOnSmallScreen();
    // Mode 9 is also the mode options() hands to the report. DmAc is tested first, as the window
    // can be shown without it.
    if (DmAc) {
        DmAc->BalMode = 9;
        DmAc->GroupParentMode = 1;
    }
}

bool TAcBegBalF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdGroup && event->type() == QEvent::MouseButtonDblClick) {
        if (!EdGroup->isReadOnly() && Core::SearchWindows::pickAccount())
            EdGroup->setText(QString::number(
                qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        run([this] { groupLeft(); });
        return true;
    }
    // A locked box is skipped, so moving the focus about while all accounts are chosen does not
    // open the account search of groupLeft().
    if (watched == EdGroup && event->type() == QEvent::FocusOut && !EdGroup->isReadOnly()
        && !isFocusGoingToAbandon())
        run([this] { groupLeft(); });
    return Reports::ReportWindow::eventFilter(watched, event);
}

void TAcBegBalF::groupLeft()
{
    const QString typed = EdGroup->text().trimmed();
    if (typed.isEmpty()) {
        // An empty box offers the account search once more before the choice is given up. The
        // number is held as a floating value; going through qint64 writes it in full, where
        // QString::number() of the value itself would turn 1234567 into 1.23457e+06.
        if (Core::SearchWindows::pickAccount())
            EdGroup->setText(QString::number(
                qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        if (EdGroup->text().trimmed().isEmpty()) {
            RbGroupAll->setChecked(true);
            return;
        }
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
        {{s("n"), Platform::typedNumber(EdGroup->text())}});
    // An invalid QVariant means that no account has this number, and the choice falls back as for
    // an empty box. A found account fills in its name and switches the scope to main accounts.
    if (!name.isValid()) {
        RbGroupAll->setChecked(true);
        return;
    }
    EdGroupName->setText(name.toString());
    RbMain->setChecked(true);
}

Reports::TrialBalance::Options TAcBegBalF::options() const
{
    Reports::TrialBalance::Options options;
    options.mode = 9;
    options.accounts = RbMain->isChecked() ? Reports::TrialBalance::Accounts::MainOnly
                                           : Reports::TrialBalance::Accounts::All;
    const QString group = EdGroup->text().trimmed();
    // The group is passed on only when it is both chosen and typed; a choice without a number
    // leaves options.group as it was constructed.
    if (RbGroupOne->isChecked() && !group.isEmpty())
        options.group = Platform::typedNumber(group);
    options.rollUp = CbRollUp->isChecked();
    options.excludeZero = CbExcludeZero->isChecked();
    return options;
}

void TAcBegBalF::BOkClick()
{
    BOk->setEnabled(false);
    // The destructor of this local enables the button again however the function is left, also
    // when the run throws. Without it a failed run would leave BOk disabled.
    struct Enable
    {
        QPushButton *button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{BOk};
    m_report.runOpenings(options());
    wwDBGrid1->setDataset(&m_report.rows());
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"MS_NUM", "رقم الحساب", 90}, {"MS_DESC", "اسم الحساب", 300}, {"MS_FLW", "يتبع ح", 90},
        {"BDbBal", "ر.إفتتاحي مدين", 130}, {"BCrBal", "ر.إفتتاحي دائن", 130}};
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.field));
    // Titles and widths are given by field name, so the columns have to be set first. The table
    // above decides their order in the grid.
    wwDBGrid1->setColumns(fields);
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    // A name of the fifty letters its column holds shows whole.
    Platform::keepColumnWideForTexts(*wwDBGrid1, s("MS_DESC"));
    refreshTotals();
    m_report.rows().first();
    wwDBGrid1->setFocus();
}

void TAcBegBalF::refreshTotals()
{
    const Reports::TrialBalance::Totals totals = m_report.totals();
    const QString format = s("###,###,##0.00");
    EdDebit->setText(Platform::formatNumber(totals.openingDebit, format));
    EdCredit->setText(Platform::formatNumber(totals.openingCredit, format));
    // The sign tells the side: 1,500 debit against 2,000 credit gives -500.00. The width of ten
    // pads short figures with blanks on the left, which BPrintClick() trims off.
    EdBalance->setText(QString::asprintf("%10.2f", totals.openingDebit - totals.openingCredit));
    EdCount->setText(QString::number(totals.rows));
}

void TAcBegBalF::BPrintClick()
{
    if (!m_report.rows().isActive())
        return;
    Platform::Report report = Platform::Report::fromTemplate(s("AcBegBalPrint"));
    report.setDataset(s("FrDBQAcFinBal"), &m_report.rows());
    // The sums come from the boxes as shown, so the printed totals agree with the screen. FlwOp
    // tells the layout whether a group was chosen; without one its number and name go out as empty
    // texts.
    report.setVariable(s("bbal"), EdDebit->text());
    report.setVariable(s("bbal1"), EdCredit->text());
    report.setVariable(s("lbal1"), EdBalance->text().trimmed());
    const bool group = RbGroupOne->isChecked() && !EdGroup->text().trimmed().isEmpty();
    report.setVariable(s("FlwNum"), group ? EdGroup->text().trimmed() : QString());
    report.setVariable(s("FlwDesc"), group ? EdGroupName->text() : QString());
    report.setVariable(s("FlwOp"), group);
    // Previewed, also when F10 pressed the button: the preview prints from there.
    Reports::showOrPrint(report, false);
}

void TAcBegBalF::BExportClick()
{
    if (!m_report.rows().isActive())
        return;
    TDataModule1 &dm = *DataModule1;
    if (!ExportF)
        ExportF = new TExportF(this);
    ExportF->setWindowTitle(s("تصدير تقرير الارصدة الافتتاحية"));
    // The export reads the table behind the report, in SerNo order, and not the grid. The table
    // name is joined into the text because a bound parameter cannot stand for a name, hence
    // quoteName().
    dm.ADOQuery1.close();
    dm.ADOQuery1.setSql(s("SELECT ms_num AS 'رقم الحساب', ms_desc AS 'اسم الحساب', "
                          "BDbBal AS 'رصيد مدين', BCrBal AS 'رصيد دائن' FROM ")
                        + Platform::quoteName(m_report.tableName()) + s(" ORDER BY SerNo"));
    dm.ADOQuery1.open();
    ExportF->ExportDataSet = &dm.ADOQuery1;
    Admin::showMenuWindow(ExportF, false);
}
