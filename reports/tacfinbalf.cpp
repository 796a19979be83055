/*
 * Shows a list of account balances built by Reports::TrialBalance from the choices made in the
 * window. BOkClick() gathers the controls into options(), stops if TrialBalance refuses them, runs
 * m_report, then lets applyColumnSet() set the columns and refreshTotals() fill the boxes under
 * the grid. The rows of m_report are the state the rest shares: the exclusion boxes thin them out,
 * and printing, export and the account card do nothing until a run has made them active. The
 * window's tag picks variants of the same form, and FormShow() applies these last, over the
 * defaults it has just set.
 */
#include "tacfinbalf.h"

#include "periodbox.h"
#include "reportwindows.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"
#include "platform/connection.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/sqlvalue.h"
#include "platform/typednumber.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The titles in this file are Arabic literals stored as UTF-8, so they are decoded as such before
// they reach a widget or a query.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// The zeros of the pattern ask for two decimals and at least one whole digit, so an empty total
// reads 0.00 instead of leaving its box blank.
QString amountText(double amount)
{
    return Platform::formatNumber(amount, s("###,###,##0.00"));
}

// Debit and credit fields that are hidden together. Each array must hold exactly two names,
// because the hide helper in applyColumnSet() takes a reference to an array of two and would not
// compile with another size.
const char *const OpeningColumns[] = {"BDbBal", "BCrBal"};
const char *const TotalColumns[] = {"DbtTot", "CrdTot"};
const char *const FinalColumns[] = {"DbtBal", "CrdBal"};

} // namespace

// m_report is bound to *DataModule1 at once, so the data module must exist before this window is
// created. The controls are built before MyOnFormCreate() is handed the window.
TAcFinBalF::TAcFinBalF(QWidget *parent)
    : Reports::ReportWindow(parent, "AcFinBalF", "أرصدة الحسابات")
    , m_report(*DataModule1)
{
    buildControls();
    Core::MyOnFormCreate(this);
}

TAcFinBalF::~TAcFinBalF() = default;

// Creates and places the controls, then connects them. The first setChecked() calls come before
// the connections, so no toggled handler runs while later controls are still null; the matching
// disabled and read-only states are set in FormShow().
void TAcFinBalF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;

    GbGroup = named(new QGroupBox(s("حسابات مجموعة"), this), "GbGroup");
    auto *groupGrid = new QGridLayout(GbGroup);
    RbGroupAll = named(new QRadioButton(s("الكل"), GbGroup), "RbGroupAll");
    RbGroupOne = named(new QRadioButton(s("تحديد"), GbGroup), "RbGroupOne");
    RbGroupAll->setChecked(true);
    EdGroup = named(new QLineEdit(GbGroup), "EdGroup");
    EdGroupName = named(new QLineEdit(GbGroup), "EdGroupName");
    // Filled by groupLeft() with the account's name; without focus it is also passed over by Tab.
    EdGroupName->setReadOnly(true);
    EdGroupName->setFocusPolicy(Qt::NoFocus);
    Core::setNumberInput(EdGroup, Core::NumberInput::Whole);
    groupGrid->addWidget(RbGroupAll, 0, 0);
    groupGrid->addWidget(RbGroupOne, 0, 1);
    groupGrid->addWidget(EdGroup, 1, 0);
    groupGrid->addWidget(EdGroupName, 1, 1, 1, 2);
    top->addWidget(GbGroup);

    auto *period = new QGroupBox(s("الفترة"), this);
    auto *periodGrid = new QGridLayout(period);
    RbStored = named(new QRadioButton(s("ارصدة ومجاميع نهائية"), period), "RbStored");
    RbUpTo = named(new QRadioButton(s("ارصدة ومجاميع حتى تاريخ"), period), "RbUpTo");
    RbPeriod = named(new QRadioButton(s("ارصدة ومجاميع فترة   من:"), period), "RbPeriod");
    RbStored->setChecked(true);
    DtUpTo = named(new Platform::DataDatePicker(period), "DtUpTo");
    DtFrom = named(new Platform::DataDatePicker(period), "DtFrom");
    DtTo = named(new Platform::DataDatePicker(period), "DtTo");
    periodGrid->addWidget(RbStored, 0, 0);
    periodGrid->addWidget(RbUpTo, 1, 0);
    periodGrid->addWidget(DtUpTo, 1, 1);
    periodGrid->addWidget(RbPeriod, 2, 0);
    periodGrid->addWidget(DtFrom, 2, 1);
    periodGrid->addWidget(new QLabel(s("إلى:"), period), 2, 2);
    periodGrid->addWidget(DtTo, 2, 3);
    top->addWidget(period);

    auto *currency = new QGroupBox(s("العملة"), this);
    auto *currencyGrid = new QGridLayout(currency);
    RbLocal = named(new QRadioButton(s("عملة محلية"), currency), "RbLocal");
    RbForeign = named(new QRadioButton(s("تحديد"), currency), "RbForeign");
    RbLocal->setChecked(true);
    CbCurrency = named(new QComboBox(currency), "CbCurrency");
    EdRate = named(new QLineEdit(currency), "EdRate");
    Core::setNumberInput(EdRate, Core::NumberInput::Decimal);
    currencyGrid->addWidget(RbLocal, 0, 0);
    currencyGrid->addWidget(RbForeign, 0, 1);
    currencyGrid->addWidget(CbCurrency, 1, 0, 1, 2);
    currencyGrid->addWidget(new QLabel(s("سعر العملة"), currency), 2, 0);
    currencyGrid->addWidget(EdRate, 2, 1);
    top->addWidget(currency);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *range = new QGroupBox(s("ارقام الحسابات"), this);
    auto *rangeGrid = new QGridLayout(range);
    RbRangeAll = named(new QRadioButton(s("الكل"), range), "RbRangeAll");
    RbRange = named(new QRadioButton(s("تحديد"), range), "RbRange");
    RbRangeAll->setChecked(true);
    EdRangeFrom = named(new QLineEdit(range), "EdRangeFrom");
    EdRangeTo = named(new QLineEdit(range), "EdRangeTo");
    for (QLineEdit *box : {EdRangeFrom, EdRangeTo})
        Core::setNumberInput(box, Core::NumberInput::Whole);
    rangeGrid->addWidget(RbRangeAll, 0, 0);
    rangeGrid->addWidget(RbRange, 0, 1);
    rangeGrid->addWidget(EdRangeFrom, 1, 0);
    rangeGrid->addWidget(EdRangeTo, 1, 1);
    middle->addWidget(range);

    auto *choices = new QGridLayout;
    CbKinds = named(new QComboBox(this), "CbKinds");
    // The order of these entries is relied on elsewhere: options() casts the index to
    // TrialBalance::Accounts, and kindsChosen() and the zero-row filter test it by number.
    CbKinds->addItems({s("كل الحسابات"), s("الحسابات الرئيسية فقط"),
                       s("الحسابات التفصيلية فقط")});
    CbColumns = named(new QComboBox(this), "CbColumns");
    // The index is used as a number: applyColumnSet() hides field pairs by it, layoutName() picks
    // a print layout for 0 to 4, and entry 5 also hides the totals box.
    CbColumns->addItems({s("الأرصدة الإفتتاحية والنهائية والمجاميع"),
                         s("الأرصدة النهائية والمجاميع فقط"),
                         s("الأرصدة النهائية والإفتتاحية فقط"), s("الأرصدة النهائية فقط"),
                         s("الأرصدة الإفتتاحية فقط"), s("الإعتمادات المالية فقط")});
    CbExcludeZero = named(new QCheckBox(s("إستبعاد الحسابات التي أرصدتها ومدين ودائن صفر"), this),
                          "CbExcludeZero");
    CbExcludeZeroFinal = named(new QCheckBox(s("إستبعاد الحسابات التي أرصدتها صفر"), this),
                               "CbExcludeZeroFinal");
    CbRollUp = named(new QCheckBox(s("جمع أرصدة ومجاميع الحسابات الرئيسية"), this), "CbRollUp");
    choices->addWidget(CbKinds, 0, 0);
    choices->addWidget(CbColumns, 1, 0);
    choices->addWidget(CbExcludeZero, 0, 1);
    choices->addWidget(CbExcludeZeroFinal, 1, 1);
    choices->addWidget(CbRollUp, 2, 1);
    middle->addLayout(choices, 1);

    auto *buttons = new QVBoxLayout;
    BOk = addButton("BOk", "موافق");
    BExport = addButton("BExport", "تصدير");
    BPrint = addButton("BPrint", "F10 ", "طباعة ");
    BClose = addButton("BClose", "Esc", "خروج ");
    auto *row1 = new QHBoxLayout;
    row1->addWidget(BOk);
    row1->addWidget(BExport);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(BPrint);
    row2->addWidget(BClose);
    buttons->addLayout(row1);
    buttons->addLayout(row2);
    middle->addLayout(buttons);
    layout->addLayout(middle);

    wwDBGrid1 = named(new Platform::DataGrid(this), "wwDBGrid1");
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // Every balance column in sight: the window is as wide as the columns need.
    wwDBGrid1->setKeepsColumnsWhole(true);
    layout->addWidget(wwDBGrid1, 1);

    // The totals' caption beside their boxes rather than over them: the list keeps its rows on
    // an 800-pixel screen.
    GbTotals = named(new QGroupBox(this), "GbTotals");
    auto *totals = new QGridLayout(GbTotals);
    totals->addWidget(new QLabel(s("المجموع"), GbTotals), 0, 0, 2, 1);
    // Each entry holds the address of the member pointer, so the loop below can create the box and
    // store it in the member in one step.
    const struct { QLineEdit **box; const char *name; const char *title; } boxes[] = {
        {&EdCount, "EdCount", "عدد الحسابات"},
        {&EdOpeningDebit, "EdOpeningDebit", "ر.إفتتاحي مدين"},
        {&EdOpeningCredit, "EdOpeningCredit", "ر.إفتتاحي دائن"},
        {&EdDebit, "EdDebit", "مجموع مدين"},
        {&EdCredit, "EdCredit", "مجموع دائن"},
        {&EdFinalDebit, "EdFinalDebit", "رصيد نهائي مدين"},
        {&EdFinalCredit, "EdFinalCredit", "رصيد نهائي دائن"}};
    // Column 0 is taken by the caption, which spans both rows. Each title and its box share one
    // column, so the counter moves on only when the box is placed.
    int column = 1;
    for (const auto &box : boxes) {
        *box.box = named(new QLineEdit(GbTotals), box.name);
        (*box.box)->setReadOnly(true);
        (*box.box)->setFocusPolicy(Qt::NoFocus);
        totals->addWidget(new QLabel(s(box.title), GbTotals), 0, column);
        totals->addWidget(*box.box, 1, column++);
    }
    layout->addWidget(GbTotals);

    connect(BOk, &QPushButton::clicked, this, [this] { run([this] { BOkClick(); }); });
    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { BPrintClick(); }); });
    connect(BExport, &QPushButton::clicked, this, [this] { run([this] { BExportClick(); }); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    // Choosing a single group opens the number box for typing. Going back to all groups drops the
    // number and name and returns the account kinds to the first entry.
    connect(RbGroupOne, &QRadioButton::toggled, this, [this](bool on) {
        EdGroup->setReadOnly(!on);
        if (on) {
            EdGroup->setFocus();
            return;
        }
        EdGroup->clear();
        EdGroupName->clear();
        CbKinds->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated, so the handler is called by hand; without it
        // the roll-up box would stay disabled after entry 1 or 2.
        kindsChosen();
    });
    connect(RbUpTo, &QRadioButton::toggled, this, [this](bool on) {
        DtUpTo->setEnabled(on);
        if (on)
            DtUpTo->setFocus();
    });
    connect(RbPeriod, &QRadioButton::toggled, this, [this](bool on) {
        DtFrom->setEnabled(on);
        DtTo->setEnabled(on);
        if (on)
            DtFrom->setFocus();
    });
    // Leaving the foreign choice returns the list to entry 0 and empties the rate, so no old rate
    // is waiting when the choice is made again.
    connect(RbForeign, &QRadioButton::toggled, this, [this](bool on) {
        CbCurrency->setEnabled(on);
        if (!on) {
            CbCurrency->setCurrentIndex(0);
            EdRate->clear();
            EdRate->setEnabled(false);
        }
    });
    // Entry 0 stands for the local currency. Picking it checks RbLocal, which unchecks RbForeign
    // in the same group box, and the handler above then clears and disables the rate. Any later
    // entry opens the rate for typing.
    connect(CbCurrency, &QComboBox::activated, this, [this](int index) {
        EdRate->setEnabled(index > 0);
        if (index > 0)
            EdRate->setFocus();
        else
            RbLocal->setChecked(true);
    });
    connect(RbRange, &QRadioButton::toggled, this, [this](bool on) {
        EdRangeFrom->setReadOnly(!on);
        EdRangeTo->setReadOnly(!on);
        if (on)
            EdRangeFrom->setFocus();
        else {
            EdRangeFrom->clear();
            EdRangeTo->clear();
        }
    });
    connect(CbKinds, &QComboBox::activated, this, [this] { run([this] { kindsChosen(); }); });
    connect(CbColumns, &QComboBox::activated, this, [this] { run([this] { applyColumnSet(); }); });
    // Ticking the box removes rows from the result already shown; unticking needs a full run,
    // because removed rows can only come back from the database. It listens to clicked, not
    // toggled, so the setChecked() calls in kindsChosen() do not start a run.
    connect(CbExcludeZero, &QCheckBox::clicked, this, [this](bool on) {
        run([this, on] {
            if (!on)
                BOkClick();
            else if (m_report.rows().isActive()) {
                // The filter is told whether the list is limited to detail accounts, which is
                // entry 2 of CbKinds.
                m_report.removeZeroRows(CbKinds->currentIndex() == 2);
                refreshTotals();
            }
        });
    });
    // Same scheme as the box above, with the filter that looks at the final balances: ticked it
    // thins the present rows, unticked it runs the report again.
    connect(CbExcludeZeroFinal, &QCheckBox::clicked, this, [this](bool on) {
        run([this, on] {
            if (!on)
                BOkClick();
            else if (m_report.rows().isActive()) {
                m_report.removeZeroFinal();
                refreshTotals();
            }
        });
    });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { run([this] { openCard(); }); });
    sortByTitles(wwDBGrid1);
    // Rows whose MS_PRICE is 1 stand out in bold red at 11 points; a value that does not convert
    // to 1 leaves the style as it was.
    wwDBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (cell.value(s("MS_PRICE")).toInt() == 1) {
            style.foreground = Qt::red;
            style.font.setBold(true);
            style.font.setPointSize(11);
        }
    });
    // Enter goes from the period straight on to "موافق": the currency, the range and the
    // choices of accounts and columns come after it, where Tab reaches them.
    setTabOrder(DtTo, BOk);
    // The three number boxes share a double click that opens the account search. EdGroup also
    // needs the filter for leaving the box and for Enter.
    EdGroup->installEventFilter(this);
    EdRangeFrom->installEventFilter(this);
    EdRangeTo->installEventFilter(this);
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1180, 700);
}

// Puts the form into its starting state. The order matters at the end: prepareForTag() overrides
// some of the defaults set here.
void TAcFinBalF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    CbKinds->setCurrentIndex(0);
    CbColumns->setCurrentIndex(0);
    if (DmAc) {
        DmAc->SortOrderSql = s(" order by ms_num ");
        // DmAc may be null, hence the test. Mode 9 is the same value options() gives when neither
        // a date nor a period is chosen.
        DmAc->BalMode = 9;
        DmAc->GroupParentMode = 1;
    }
    // Emptied first, so showing the window again does not list each currency twice.
    CbCurrency->clear();
    // Sorted by code, so the lowest code lands at index 0, the entry this window treats as the
    // local currency. The code itself is kept as the item's data.
    Platform::Statement currencies(dm.connection(),
                                   s("SELECT Cur_Code, Cur_Desc FROM CurTypes ORDER BY Cur_Code"));
    while (currencies.next())
        CbCurrency->addItem(currencies.value(1).toString(), currencies.value(0));
    CbCurrency->setEnabled(false);
    EdRate->setEnabled(false);
    EdGroup->setReadOnly(true);
    EdRangeFrom->setReadOnly(true);
    EdRangeTo->setReadOnly(true);
    // The dates are filled although they start disabled: options() passes on DtFrom and DtTo in
    // mode 9 as well, and makeReport() hands them to the layout.
    const auto [yearStart, yearEnd] = Reports::optionsFiscalYear();
    DtUpTo->setDateValue(yearEnd);
    DtFrom->setDateValue(yearStart);
    DtTo->setDateValue(yearEnd);
    for (QWidget *date : {static_cast<QWidget *>(DtUpTo), static_cast<QWidget *>(DtFrom),
                          static_cast<QWidget *>(DtTo)})
        date->setEnabled(false);
    // Must stay last: it reopens EdGroup and selects another column set for some tags, which the
    // lines above would otherwise undo.
    prepareForTag();
}

// Tags 3 and 32 work on one given account, so the choice between all and one is hidden with "one"
// checked. Tag 4 is fixed on one column set.
void TAcFinBalF::prepareForTag()
{
    const int kind = tag();
    if (kind == 3 || kind == 32) {
        GbGroup->setTitle(s("رقم ح/المشروع"));
        RbGroupAll->hide();
        RbGroupOne->hide();
        RbGroupOne->setChecked(true);
        // The toggled handler does this too, but it stays silent when the button was already
        // checked. On a second showing FormShow() has just made the box read-only again, so it is
        // opened here explicitly.
        EdGroup->setReadOnly(false);
        CbRollUp->setChecked(true);
        EdGroup->setFocus();
    }
    if (kind == 4) {
        // Entry 5 hides the opening, movement and final pairs and leaves the credit columns. The
        // list is hidden as well, so the person cannot leave this set.
        CbColumns->setCurrentIndex(5);
        CbColumns->hide();
    }
}

// Handles the account search on double click, and leaving EdGroup by focus or by Enter; other
// events go on to ReportWindow.
bool TAcFinBalF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == EdGroup || watched == EdRangeFrom || watched == EdRangeTo)) {
        auto *box = static_cast<QLineEdit *>(watched);
        // The picked account is read from the current record of facmast. It passes through qint64
        // because QString::number() on a double keeps six significant digits: 1234567 would turn
        // into 1.23457e+06.
        if (!box->isReadOnly() && Core::SearchWindows::pickAccount())
            box->setText(QString::number(
                qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        // Nothing picked leaves the box as it was, without a second search.
        if (watched == EdGroup && !EdGroup->text().trimmed().isEmpty())
            run([this] { groupLeft(); });
        return true;
    }
    // Left for another control (not for the search it opens, a message or a list's popup).
    if (event->type() == QEvent::FocusOut && watched == EdGroup && !EdGroup->isReadOnly()
        && !isFocusGoingToAbandon()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            run([this] { groupLeft(); });
    }
    if (event->type() == QEvent::KeyPress && watched == EdGroup && EdGroup->hasFocus()
        && !EdGroup->isReadOnly()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is allowed; Enter with Shift,
        // Ctrl or Alt falls through to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // On from the box, the account taken; a known one goes on to the run button.
            const bool taken = Reports::ReportWindow::eventFilter(watched, event);
            // Tested after the base class has handled the key, since that may have moved the focus
            // and so started groupLeft(). An unknown number leaves the name empty and brings the
            // focus back, and then BOk is not focused.
            if (!EdGroup->hasFocus() && !EdGroupName->text().isEmpty() && BOk->isEnabled())
                BOk->setFocus(Qt::TabFocusReason);
            return taken;
        }
    }
    return Reports::ReportWindow::eventFilter(watched, event);
}

// Settles the number in EdGroup. An empty box opens the search; if it is still empty, the name is
// cleared and the account kinds return to the first entry. An unknown number clears the name and
// takes the focus back, a known one shows its name.
void TAcFinBalF::groupLeft()
{
    // A group whose number the person does not know is found in the account search.
    if (EdGroup->text().trimmed().isEmpty() && !EdGroup->isReadOnly()
        && Core::SearchWindows::pickAccount())
        EdGroup->setText(
            QString::number(qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
    const QString typed = EdGroup->text().trimmed();
    if (typed.isEmpty()) {
        EdGroupName->clear();
        CbKinds->setCurrentIndex(0);
        return;
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
        {{s("n"), Platform::typedNumber(typed)}});
    // An invalid result means no account has this number. The typed text stays in the box so that
    // it can be corrected.
    if (!name.isValid()) {
        EdGroupName->clear();
        EdGroup->setFocus();
        return;
    }
    EdGroupName->setText(name.toString());
    BOk->setEnabled(true);
}

// Keeps the roll-up box in step with the kinds of account: main accounts force it on, detail
// accounts force it off, and all accounts leave it to the person. Only the detail choice touches
// rows already shown; the others take effect with the next run.
void TAcFinBalF::kindsChosen()
{
    switch (CbKinds->currentIndex()) {
    case 1:
        CbRollUp->setChecked(true);
        CbRollUp->setEnabled(false);
        break;
    case 2:
        // setChecked() does not emit clicked, so neither exclusion box starts its own handler
        // here; the filters are applied once, below.
        CbExcludeZero->setChecked(true);
        CbExcludeZeroFinal->setChecked(true);
        CbRollUp->setChecked(false);
        CbRollUp->setEnabled(false);
        if (m_report.rows().isActive()) {
            m_report.removeZeroRows(true);
            m_report.removeZeroFinal();
            refreshTotals();
        }
        break;
    default:
        CbRollUp->setEnabled(true);
        break;
    }
}

// Reads the controls without changing them, so it can be called at any time. Optional limits stay
// unset when their box is empty.
Reports::TrialBalance::Options TAcFinBalF::options() const
{
    Reports::TrialBalance::Options options;
    // A window opened with tag 0 is reported as tag 1.
    options.tag = tag() == 0 ? 1 : tag();
    // 1 is balances up to a date, 2 a period, 9 the stored final balances. The end date on the
    // next lines follows it: DtUpTo in mode 1, DtTo in the other two.
    options.mode = RbUpTo->isChecked() ? 1 : RbPeriod->isChecked() ? 2 : 9;
    options.from = DtFrom->dateValue();
    options.to = options.mode == 1 ? DtUpTo->dateValue() : DtTo->dateValue();
    const QString group = EdGroup->text().trimmed();
    if (RbGroupOne->isChecked() && !group.isEmpty())
        options.group = Platform::typedNumber(group);
    if (RbRange->isChecked()) {
        const QString from = EdRangeFrom->text().trimmed();
        const QString to = EdRangeTo->text().trimmed();
        // Each end of the range is set on its own: 100 in the first box and nothing in the second
        // gives a lower limit only.
        if (!from.isEmpty())
            options.rangeFrom = Platform::typedNumber(from);
        if (!to.isEmpty())
            options.rangeTo = Platform::typedNumber(to);
    }
    options.accounts = Reports::TrialBalance::Accounts(CbKinds->currentIndex());
    options.rollUp = CbRollUp->isChecked();
    // The foreign button alone is not enough. With entry 0 still selected the report stays local
    // and the rate is 1, whatever EdRate holds.
    options.foreign = RbForeign->isChecked() && CbCurrency->currentIndex() > 0;
    options.rate = options.foreign ? Platform::typedNumber(EdRate->text()) : 1;
    options.excludeZero = CbExcludeZero->isChecked();
    options.excludeZeroFinal = CbExcludeZeroFinal->isChecked();
    return options;
}

void TAcFinBalF::BOkClick()
{
    const Reports::TrialBalance::Options chosen = options();
    // Asked before anything is changed, so a refused choice leaves the previous rows, grid and
    // totals as they were.
    if (const auto refused = Reports::TrialBalance::refusal(chosen)) {
        Platform::messages().showMessage(*refused);
        return;
    }
    if (DmAc) {
        // DmAc is given the same mode and dates as the run, so the balances it works out can
        // follow the period chosen here.
        DmAc->BalMode = chosen.mode;
        DmAc->BalFrom = chosen.from;
        DmAc->BalTo = chosen.to;
    }
    BOk->setEnabled(false);
    // Enables the button again however the function is left, also when run() throws; a plain call
    // at the end would be skipped then and leave the button dead.
    struct Enable
    {
        QPushButton *button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{BOk};
    m_report.run(chosen);
    Platform::Dataset &rows = m_report.rows();
    // The sort order held in DmAc is applied only if the new rows have that field. With SortField
    // MS_NUM and SortDesc 1 the index becomes "MS_NUM DESC"; another SortDesc value sorts
    // ascending.
    if (DmAc && DmAc->SortField.size() && rows.findField(DmAc->SortField))
        rows.setIndexFieldNames(DmAc->SortField
                                + (DmAc->SortDesc == 1 ? s(" DESC") : s(" ASC")));
    wwDBGrid1->setDataset(&rows);
    // This refreshes the totals as well, so no separate call is needed after a run.
    applyColumnSet();
    wwDBGrid1->setFocus();
}

// Starts from the full table of columns, collects the fields to hide from the tag and from
// CbColumns, and gives the grid the rest in table order.
void TAcFinBalF::applyColumnSet()
{
    if (!m_report.rows().isActive())
        return;
    // Every column as wide as its title and a balance of millions; the account name gives
    // room to the credit columns where they show.
    const int kind = tag();
    const bool credits = kind == 2 || kind == 4;
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"MS_NUM", "رقم الحساب", 78}, {"MS_DESC", "اسم الحساب", credits ? 96 : 220},
        {"MS_FLW", "يتبع ح", 62},
        {"BDbBal", "ر.إفتتاحي مدين", 98}, {"BCrBal", "ر.إفتتاحي دائن", 98},
        {"DbtTot", "مجموع مدين", 98}, {"CrdTot", "مجموع دائن", 98},
        {"DbtBal", "رصيد نهائي مدين", 108}, {"CrdBal", "رصيد نهائي دائن", 108},
        {"MS_DBAMNT", "إعتماد ع.م", 98}, {"MS_DBAMNT2", "إعتماد ع.أ", 98},
        {"PCent", "رصيد%الإعتماد", 96}, {"FarikAm", "مبلغ الفارق", 98}};
    QStringList hidden;
    if (!credits)
        hidden << s("FarikAm") << s("PCent") << s("MS_DBAMNT2") << s("MS_DBAMNT");
    if (kind == 3 || kind == 32)
        hidden << s("MS_FLW");
    auto hide = [&hidden](const char *const (&pair)[2]) {
        hidden << s(pair[0]) << s(pair[1]);
    };
    // The pairs add up. For a tag without credit columns, entry 3 hides the opening and movement
    // pairs and leaves MS_NUM, MS_DESC, MS_FLW, DbtBal and CrdBal.
    switch (CbColumns->currentIndex()) {
    case 1: hide(OpeningColumns); break;
    case 2: hide(TotalColumns); break;
    case 3: hide(OpeningColumns); hide(TotalColumns); break;
    case 4: hide(TotalColumns); hide(FinalColumns); break;
    case 5: hide(OpeningColumns); hide(TotalColumns); hide(FinalColumns); break;
    default: break;
    }
    QStringList fields;
    for (const auto &column : columns)
        if (!hidden.contains(s(column.field)))
            fields.append(s(column.field));
    wwDBGrid1->setColumns(fields);
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    // Without the credit columns the name is as wide as the longest one listed (a chart's
    // name holds 50 letters), as far as the screen leaves it room.
    if (!credits) {
        const QFontMetrics metrics(wwDBGrid1->font());
        int widest = 0;
        Platform::Dataset &rows = m_report.rows();
        const int name = rows.field(s("MS_DESC")).index();
        for (int row = 0; row < rows.recordCount(); ++row)
            widest = std::max(widest,
                              metrics.horizontalAdvance(rows.valueAt(row, name).toString()));
        // Replaces the 220 set from the table. With 16 pixels of margin a longest name of 150
        // gives 166 and is raised to 220, one of 300 gives 316, and one of 500 gives 516 and is
        // held at 420.
        wwDBGrid1->setColumnWidth(s("MS_DESC"), std::clamp(widest + 16, 220, 420));
    }
    // Entry 5 shows no balance columns, so there is nothing for the totals to stand under.
    // BExportClick() reads this visibility to decide whether the totals are exported.
    GbTotals->setVisible(CbColumns->currentIndex() != 5);
    refreshTotals();
}

// Must follow every change to the rows, including the zero filters, because the boxes do not
// update themselves and makeReport() prints their text.
void TAcFinBalF::refreshTotals()
{
    const Reports::TrialBalance::Totals totals = m_report.totals();
    EdCount->setText(QString::number(totals.rows));
    EdOpeningDebit->setText(amountText(totals.openingDebit));
    EdOpeningCredit->setText(amountText(totals.openingCredit));
    EdDebit->setText(amountText(totals.debit));
    EdCredit->setText(amountText(totals.credit));
    EdFinalDebit->setText(amountText(totals.finalDebit));
    EdFinalCredit->setText(amountText(totals.finalCredit));
}

void TAcFinBalF::openCard()
{
    Platform::Dataset &rows = m_report.rows();
    if (!rows.isActive() || rows.isEmpty())
        return;
    // The number is set before the window is opened, so the card can find its account there.
    DataModule1->CardNum = rows.field(s("MS_NUM")).asFloat();
    Admin::openRegisteredWindow(s("TAcmastForm"), this, 2);
}

// The tag decides first; for the remaining tags the column set picks the layout, so that the
// printed columns match the grid.
QString TAcFinBalF::layoutName() const
{
    switch (tag()) {
    case 2:
        return s("AcFinalEtmad");
    case 3:
    case 32:
        return s("ProjFinancePrint");
    case 4:
        return s("AcFinalEtmad2");
    default:
        break;
    }
    const char *const layouts[] = {"AcFinBalPrint", "AcFinBalPrint1", "AcFinBalPrint2",
                                   "AcFinBalPrint3", "AcFinBalPrint4"};
    const int entry = CbColumns->currentIndex();
    // Entry 5 and an empty selection (-1) have no layout here. The empty name makes makeReport()
    // return nothing, and printing then does nothing.
    return entry >= 0 && entry < 5 ? s(layouts[entry]) : QString();
}

void TAcFinBalF::BPrintClick()
{
    // The balances are always previewed, also when F10 (the button's caption) pressed it: the
    // window has no printing straight to the printer, and the preview prints from there.
    if (std::optional<Platform::Report> report = makeReport())
        Reports::showOrPrint(*report, false);
}

// Loads the layout and gives it the rows of the last run, with the headings and totals as
// variables. Without a layout name or active rows it returns nothing.
std::optional<Platform::Report> TAcFinBalF::makeReport()
{
    const QString layout = layoutName();
    if (layout.isEmpty() || !m_report.rows().isActive())
        return std::nullopt;
    Platform::Report report = Platform::Report::fromTemplate(layout);
    report.setDataset(s("FrDBQAcFinBal"), &m_report.rows());
    const bool period = RbPeriod->isChecked();
    report.setVariable(s("opdate"), period);
    report.setVariable(s("bgdate"), DtFrom->dateValue().toString(s("dd/MM/yyyy")));
    // Same choice as in options(): the end date is DtUpTo for balances up to a date, otherwise
    // DtTo.
    report.setVariable(s("endate"), (RbUpTo->isChecked() ? DtUpTo : DtTo)->dateValue()
                                        .toString(s("dd/MM/yyyy")));
    // Local balances carry the name of entry 0, and an empty currency list gives an empty text.
    report.setVariable(s("CurType"), RbForeign->isChecked() && CbCurrency->currentIndex() > 0
                                         ? CbCurrency->currentText()
                                         : (CbCurrency->count() ? CbCurrency->itemText(0)
                                                                : QString()));
    // The totals are passed as the text already in the boxes, so paper and window show the same
    // rounding.
    report.setVariable(s("BDbtBal1"), EdOpeningDebit->text());
    report.setVariable(s("BCrdBal1"), EdOpeningCredit->text());
    report.setVariable(s("DbtTot1"), EdDebit->text());
    report.setVariable(s("CrdTot1"), EdCredit->text());
    report.setVariable(s("DbtBal1"), EdFinalDebit->text());
    report.setVariable(s("CrdBal1"), EdFinalCredit->text());
    report.setVariable(s("title"), windowTitle().trimmed());
    // A checked button with an empty number counts as no group: FlwOp is then false and both texts
    // are empty.
    const bool group = RbGroupOne->isChecked() && !EdGroup->text().trimmed().isEmpty();
    report.setVariable(s("FlwNum"), group ? EdGroup->text().trimmed() : QString());
    report.setVariable(s("FlwDesc"), group ? EdGroupName->text() : QString());
    report.setVariable(s("FlwOp"), group);
    return report;
}

// Builds a query that repeats what the grid shows and hands it to the export window.
void TAcFinBalF::BExportClick()
{
    if (!m_report.rows().isActive())
        return;
    TDataModule1 &dm = *DataModule1;
    if (!ExportF)
        ExportF = new TExportF(this);
    ExportF->setWindowTitle(windowTitle());
    // What the window shows: the grid's columns with their titles, in its order, its rows in
    // its sort, and the totals under them while the totals box shows.
    QList<std::pair<QString, QString>> columns;
    const QHeaderView *titles = wwDBGrid1->horizontalHeader();
    for (int place = 0; place < titles->count(); ++place) {
        // The loop counts places on the screen and logicalIndex() turns each into a column number.
        // If column 4 stands first in the header, it is exported first.
        const int column = titles->logicalIndex(place);
        if (wwDBGrid1->isColumnHidden(column))
            continue;
        columns.append({wwDBGrid1->fieldOfColumn(column),
                        wwDBGrid1->model()->headerData(column, Qt::Horizontal).toString()});
    }
    // The shared query is closed before it gets new text and parameters.
    dm.ADOQuery1.close();
    Platform::Params values;
    // exportSql() fills values while it builds the text, so the parameters can only be assigned
    // after this call. isVisibleTo() asks whether the totals box is shown within this window,
    // without depending on the window itself being on screen.
    dm.ADOQuery1.setSql(m_report.exportSql(columns, m_report.rows().indexFieldNames(),
                                           GbTotals->isVisibleTo(this), values));
    dm.ADOQuery1.params() = values;
    dm.ADOQuery1.open();
    // The export window is given a pointer to the shared query, not rows of its own, so ADOQuery1
    // has to stay open for it.
    ExportF->ExportDataSet = &dm.ADOQuery1;
    Admin::showMenuWindow(ExportF, false);
}
