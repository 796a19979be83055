/*
 * Shows statistics on documents, cheques, items and accounts in one window, whose tag chooses the
 * subject. FormShow() calls prepareTag(), which resets the stored choices and shows the page and
 * filters of that tag; later filter changes lead to DoSql(). DoSql() passes filter() to
 * m_statistics and then refreshes grids, totals and charts from its result. Grids, charts,
 * switches and total boxes are kept in maps under their object names, so a name given in
 * buildPages() must match the one looked up elsewhere. Opening a row hands its number to another
 * window through the shared DataModule1, and two one-second timers animate the pie chart.
 */
#include "tstatisticsf.h"

#include "reportwindows.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"
#include "platform/charts/chartview.h"
#include "platform/connection.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/buttonmenu.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Decodes the UTF-8 literals. Map keys go through it too, so inserting and looking up build equal
// strings.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// The outer page of each Tag.
int pageOf(int tag)
{
    // The numbers follow the order in which buildPages() adds the pages: tags 1 to 3 share page 0
    // and tag 6 is page 3. A page put in between would shift those after it.
    switch (tag) {
    case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return 0;
    }
}

struct Column
{
    const char *field;
    const char *title;
};

// Built on the first call and kept for the life of the program. The keys are case-sensitive, and
// the difference is used: "Bl_num" is headed as a document number and "Bl_Num" as a voucher
// number. A field without an entry shows its own name as title in showGridColumns().
const QHash<QString, QString> &titles()
{
    static const QHash<QString, QString> names = {
        {s("MS_NUM"), s("رقم الحساب")}, {s("MS_DESC"), s("اسم الحساب")},
        {s("Cntr"), s("العدد")}, {s("NTotal"), s("المبلغ الصافي")}, {s("VatAm"), s("الضريبة")},
        {s("PayAm"), s("المبلغ الإجمالي")}, {s("Total"), s("المبلغ")}, {s("CashAm"), s("نقدا")},
        {s("CheckAm"), s("مبلغ شيكات")}, {s("CashTotAm"), s("مبلغ اجمالي")},
        {s("Bl_num"), s("رقم المستند")}, {s("Bl_date"), s("التاريخ")},
        {s("Bl_acno"), s("رقم الحساب")}, {s("Bl_Name"), s("الاسم")},
        {s("Bl_ntotal2"), s("الصافي")}, {s("Bl_vatam2"), s("الضريبة")},
        {s("Bl_pay2"), s("الإجمالي")}, {s("Bl_total"), s("المبلغ")}, {s("Amnt"), s("المبلغ")},
        {s("Bl_Num"), s("رقم السند")}, {s("Ch_Num"), s("رقم الشيك")},
        {s("Ch_Amnt1"), s("مبلغ الشيك")}, {s("Ch_EsDate"), s("تاريخ الحق")},
        {s("BlMonth"), s("الشهر")}, {s("InQnt"), s("كمية واردة")},
        {s("InAm"), s("مبلغ كمية واردة")}, {s("OutQnt"), s("كمية صادرة")},
        {s("OutAm"), s("مبلغ كمية صادرة")}, {s("ms_num"), s("رقم الحساب")},
        {s("ms_desc"), s("اسم الحساب")}, {s("LBal"), s("رصيد الحساب")},
        {s("DlMon"), s("الشهر")}, {s("DbtAm"), s("مجموع مدين")}, {s("CrdAm"), s("مجموع دائن")}};
    return names;
}

// The columns of the main list, in display order. For tags 1 to 4 the account's number and name
// must stay the first two, because totalFields() cuts off exactly two.
QStringList summaryFields(int tag)
{
    switch (tag) {
    case 1: return {s("MS_NUM"), s("MS_DESC"), s("Cntr"), s("NTotal"), s("VatAm"), s("PayAm")};
    case 2: return {s("MS_NUM"), s("MS_DESC"), s("Cntr"), s("Total")};
    case 3:
        return {s("MS_NUM"), s("MS_DESC"), s("Cntr"), s("CashAm"), s("CheckAm"), s("CashTotAm")};
    case 4: return {s("MS_NUM"), s("MS_DESC"), s("Cntr"), s("Amnt")};
    case 5: return {s("BlMonth"), s("InQnt"), s("InAm"), s("OutQnt"), s("OutAm")};
    case 6: return {s("ms_num"), s("ms_desc"), s("LBal")};
    case 7: return {s("DlMon"), s("DbtAm"), s("CrdAm")};
    default: return {};
    }
}

// The columns of the second list, which exists for tags 1 to 4; the other tags show a single list
// and get nothing here.
QStringList detailFields(int tag)
{
    switch (tag) {
    case 1:
        return {s("Bl_num"), s("Bl_date"), s("Bl_acno"), s("Bl_Name"), s("Bl_ntotal2"),
                s("Bl_vatam2"), s("Bl_pay2")};
    case 2: return {s("Bl_num"), s("Bl_date"), s("Bl_acno"), s("Bl_Name"), s("Bl_total")};
    case 3:
        return {s("Bl_num"), s("Bl_date"), s("Bl_acno"), s("Bl_Name"), s("CashAm"),
                s("CheckAm"), s("CashTotAm")};
    case 4: return {s("Bl_Num"), s("Ch_Num"), s("Ch_Amnt1"), s("Ch_EsDate")};
    default: return {};
    }
}

// The least width of an account's or a document's name in the lists shown side by side, when
// the screen has no room for a longer name whole.
constexpr int SideBySideNameWidth = 180;

// The width `grid` needs to show its columns whole beside its row titles and scroll bar.
int columnsWidth(const QTableView &grid)
{
    const QHeaderView *rowTitles = grid.verticalHeader();
    // Takes size hints for the row titles and the scroll bar, since neither may have its final
    // size yet. Columns of 500, row titles of 30, a scroll bar of 16 and a frame of 1 on both
    // sides make 548.
    return grid.horizontalHeader()->length()
        + (rowTitles->isHidden() ? 0 : rowTitles->sizeHint().width())
        + grid.verticalScrollBar()->sizeHint().width() + 2 * grid.frameWidth();
}

// The width the lists side by side in `split` have in all (their frames, row titles and scroll
// bars with their columns) when their window is as wide as the screen: the screen's width less
// the window's frame, what the window keeps beside the splitter (known once both are shown; the
// compact margins before) and the splitter's handles.
int splitRoomOnScreen(const QSplitter &split)
{
    const QWidget &window = *split.window();
    const QScreen *place = window.screen();
    // Zero makes the spare width in showGridColumns() negative, and the names then simply keep
    // their least width.
    if (!place)
        return 0;
    // On a screen 1366 wide, with a window frame of 16, 24 beside the splitter and one handle of
    // 5, the two lists have 1321 between them.
    const int beside = window.isVisible() && split.isVisible()
        ? std::max(0, window.width() - split.width()) : 4 * Platform::CompactMargin;
    return place->availableGeometry().width() - Platform::windowFrameWidth(window) - beside
        - split.handleWidth() * std::max(0, split.count() - 1);
}

// The width column `column` of `grid` needs to show the texts of its first rows whole (as its
// cells paint them), up to the widest a column is fitted to.
int textsWidth(const QTableView &grid, int column)
{
    // Limits the measuring on long lists; a longer name after the first 500 rows does not widen
    // the column.
    constexpr int MeasuredRows = 500;
    const QAbstractItemModel *model = grid.model();
    int needed = 0;
    // The test of `model` in the condition lets a grid without a model come out as zero.
    for (int row = 0; model && row < std::min(model->rowCount(), MeasuredRows); ++row)
        needed = std::max(needed, Platform::cellWidthNeeded(grid, model->index(row, column)));
    return std::min(needed, Platform::WidestFittedColumn);
}

// The summed columns shown in the totals boxes of a Tag.
QStringList totalFields(int tag)
{
    // Drops the account's number and name: tag 2 leaves Cntr and Total. Tags 5 to 7 have no
    // totals, so prepareTag() hides their boxes.
    QStringList fields = summaryFields(tag);
    if (tag >= 1 && tag <= 4)
        return fields.mid(2);
    return {};
}

// The window of a document type opened from the documents grid (Tag 4 of that window).
QString documentWindow(int type)
{
    // Translates a document type into the name its window is registered under. A type outside the
    // ranges, such as 12, gives an empty name, and openRow() then opens nothing.
    if ((type >= 1 && type <= 4) || type == 11 || type == 13)
        return s("Tbillform");
    if (type == 50)
        return s("TExpBillFrm");
    if (type == 130)
        return s("TBayanF");
    if (type >= 51 && type <= 54)
        return s("TIsharF");
    if (type == 20 || type == 21 || (type >= 30 && type <= 32) || (type >= 60 && type <= 62))
        return s("TIrsFrm");
    if (type == 57 || type == 58)
        return s("TSndfrm");
    return QString();
}

} // namespace

// DataModule1 is dereferenced in the initialiser list and must therefore exist already. The
// controls have to be complete before Core::MyOnFormCreate gets the window.
TStatisticsF::TStatisticsF(QWidget *parent)
    : Reports::ReportWindow(parent, "StatisticsF", "إحصائيات")
    , m_statistics(*DataModule1)
{
    buildControls();
    Core::MyOnFormCreate(this);
}

TStatisticsF::~TStatisticsF() = default;

// Charts and printed reports take their title from here, so they follow the window's title.
QString TStatisticsF::caption() const
{
    return windowTitle();
}

// Builds the filters, then the pages, then the buttons, menus and timers. The order matters
// further down: the connections and event filters at the end use BitBtn1 and the grids that
// buildPages() creates.
void TStatisticsF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *topPanel = new QHBoxLayout;
    GroupBox8 = named(new QGroupBox(this), "GroupBox8");
    auto *filters = new QHBoxLayout(GroupBox8);
    filters->setContentsMargins(4, 2, 4, 2);

    auto *accounts = named(new QGroupBox(s("حسابات مجموعة"), GroupBox8), "GroupBox1");
    auto *accountsGrid = new QGridLayout(accounts);
    RbAcAll = named(new QRadioButton(s("الكل"), accounts), "RbAcAll");
    RbAcSp = named(new QRadioButton(s("تحديد"), accounts), "RbAcSp");
    RbAcAll->setChecked(true);
    Edit1 = named(new QLineEdit(accounts), "Edit1");
    Edit2 = named(new QLineEdit(accounts), "Edit2");
    Edit1->setMaximumWidth(110);
    Edit2->setReadOnly(true);
    Edit2->setFocusPolicy(Qt::NoFocus);
    Edit2->setMinimumWidth(180);
    Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    accountsGrid->addWidget(RbAcAll, 0, 0);
    accountsGrid->addWidget(RbAcSp, 0, 1);
    accountsGrid->addWidget(Edit1, 1, 0);
    accountsGrid->addWidget(Edit2, 1, 1);
    filters->addWidget(accounts);

    GbItem = named(new QGroupBox(s("الصنف"), GroupBox8), "GroupBox6");
    auto *itemGrid = new QGridLayout(GbItem);
    Edit3 = named(new QLineEdit(GbItem), "Edit3");
    Edit4 = named(new QLineEdit(GbItem), "Edit4");
    Edit3->setMaximumWidth(110);
    Edit4->setReadOnly(true);
    Edit4->setFocusPolicy(Qt::NoFocus);
    Edit4->setMinimumWidth(180);
    Core::setNumberInput(Edit3, Core::NumberInput::Whole);
    itemGrid->addWidget(Edit3, 0, 0);
    itemGrid->addWidget(Edit4, 0, 1);
    filters->addWidget(GbItem);

    m_period = Reports::PeriodBox(GroupBox8, s("التاريخ"),
                                  {"GroupBox2", "RbDateAll", "RbDateSp", "wwDBDateTimePicker1",
                                   "wwDBDateTimePicker2"},
                                  {.lock = Reports::PeriodBox::Lock::ReadOnly,
                                   .displayFormat = "dd/MM/yyyy"});
    m_period.handTo(&GbDate, &RbDateAll, &RbDateSp, &wwDBDateTimePicker1, &wwDBDateTimePicker2);
    filters->addWidget(GbDate);

    GbCase = named(new QGroupBox(s("حالة الشيك"), GroupBox8), "GroupBox3");
    auto *caseGrid = new QGridLayout(GbCase);
    RbCaseAll = named(new QRadioButton(s("الكل"), GbCase), "RbCaseAll");
    RbCaseSp = named(new QRadioButton(s("تحديد"), GbCase), "RbCaseSp");
    RbCaseAll->setChecked(true);
    CbCase = named(new QComboBox(GbCase), "CbCase");
    CbCase->addItems({s("مستحق"), s("مصروف"), s("مرجع"), s("مجير")});
    // No state is shown while all cheques are wanted; choosing RbCaseSp enables the list.
    CbCase->setCurrentIndex(-1);
    CbCase->setEnabled(false);
    caseGrid->addWidget(RbCaseAll, 0, 0);
    caseGrid->addWidget(RbCaseSp, 0, 1);
    caseGrid->addWidget(CbCase, 1, 0, 1, 2);
    filters->addWidget(GbCase);

    GbTop = named(new QGroupBox(s("أعلى أو أقل"), GroupBox8), "GroupBox9");
    auto *topLayout = new QVBoxLayout(GbTop);
    ComboBox1 = named(new QComboBox(GbTop), "ComboBox1");
    ComboBox1->addItems({s("أعلى"), s("أقل")});
    topLayout->addWidget(ComboBox1);
    filters->addWidget(GbTop);
    GbCount = named(new QGroupBox(s("عدد الحسابات"), GroupBox8), "GroupBox10");
    auto *countLayout = new QVBoxLayout(GbCount);
    SpinEdit1 = named(new QSpinBox(GbCount), "SpinEdit1");
    SpinEdit1->setRange(3, 30);
    SpinEdit1->setValue(10);
    countLayout->addWidget(SpinEdit1);
    filters->addWidget(GbCount);

    GbChartBy = named(new QGroupBox(s("الرسم حسب"), GroupBox8), "GroupBox11");
    auto *chartByLayout = new QVBoxLayout(GbChartBy);
    CbChartBy = named(new QComboBox(GbChartBy), "CbChartBy");
    // drawCharts() picks the field by position, so its byChoice list must keep this order: both
    // together, cash, cheques.
    CbChartBy->addItems({s("نقدا وشيكات"), s("نقدا فقط"), s("شيكات فقط")});
    chartByLayout->addWidget(CbChartBy);
    filters->addWidget(GbChartBy);
    GbItemChartBy = named(new QGroupBox(s("الرسم حسب"), GroupBox8), "GroupBox12");
    auto *itemChartLayout = new QVBoxLayout(GbItemChartBy);
    CbItemChartBy = named(new QComboBox(GbItemChartBy), "CbItemChartBy");
    // Tied by position to the other byChoice list in drawCharts(): the second entry, the incoming
    // quantity, draws InQnt.
    CbItemChartBy->addItems({s("كمية صادرة"), s("كمية واردة"), s("مبلغ للصادر"), s("مبلغ للوارد")});
    itemChartLayout->addWidget(CbItemChartBy);
    filters->addWidget(GbItemChartBy);

    topPanel->addStretch();
    topPanel->addWidget(GroupBox8);
    topPanel->addStretch();
    layout->addLayout(topPanel);

    layout->addWidget(buildPages(), 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    BPrint = addButton("BPrint", "طباعة");
    Button5 = addButton("Button5", "تصدير");
    BClose = addButton("BClose", "Esc", "خروج");
    bottom->addWidget(BPrint);
    bottom->addWidget(Button5);
    bottom->addWidget(BClose);
    layout->addLayout(bottom);

    PopupMenuStatc = named(new QMenu(this), "PopupMenuStatc");
    // The names carry meaning: printReport() finds the template by them, and the BPrint handler
    // works out from the number which tag an entry belongs to. The missing N4 and N8 keep three
    // entries in each block of four.
    const struct { const char *name; const char *text; } items[] = {
        {"N1", "طباعة إجماليات الفواتير"}, {"N2", "طباعة كل الحسابات وتفاصيل الفواتير"},
        {"N3", "طباعة فواتير الحساب المحدد"}, {"N5", "طباعة إجماليات الارساليات"},
        {"N6", "طباعة كل الحسابات وتفاصيل الارساليات"}, {"N7", "طباعة إرساليات حساب محدد"},
        {"N9", "طباعة إجماليات السندات"}, {"N10", "طباعة كل الحسابات وتفاصيل السندات"},
        {"N11", "طباعة سندات حساب محدد"}};
    for (const auto &item : items) {
        QAction *action = PopupMenuStatc->addAction(s(item.text));
        action->setObjectName(s(item.name));
        // The lambda keeps a copy of its own, as `item` is gone once the loop moves on.
        const QString name = s(item.name);
        connect(action, &QAction::triggered, this, [this, name] { printItem(name); });
    }
    PopupMenuStatcChk = named(new QMenu(this), "PopupMenuStatcChk");
    for (const auto &item : {std::pair{"N12", "طباعة إجماليات الشيكات"},
                             std::pair{"N13", "طباعة كل الحسابات وتفاصيل الشيكات"}}) {
        QAction *action = PopupMenuStatcChk->addAction(s(item.second));
        action->setObjectName(s(item.first));
        const QString name = s(item.first);
        connect(action, &QAction::triggered, this, [this, name] { printItem(name); });
    }

    // Both are created stopped. Timer1 drives the depth effect and Timer2 the rotation of the pie;
    // prepareTag() starts them when their boxes are checked.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer2 = named(new QTimer(this), "Timer2");
    Timer1->setInterval(1000);
    Timer2->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TStatisticsF::depthTick);
    connect(Timer2, &QTimer::timeout, this, &TStatisticsF::turnTick);

    // Filters.
    connect(RbAcAll, &QRadioButton::clicked, this, [this] { run([this] { setAccountsAll(); }); });
    // clicked, not toggled: setAccountsAll() and prepareTag() set the radio buttons from code, and
    // that must not start these handlers.
    connect(RbAcSp, &QRadioButton::clicked, this, [this] {
        Edit1->setReadOnly(false);
        Platform::applyReadOnlyLook(Edit1, false);
        Edit1->setFocus();
    });
    // A read-only box means all accounts are wanted, so there is no number to look up on leaving
    // it.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        if (!Edit1->isReadOnly() && !isFocusGoingToAbandon())
            run([this] { accountLeft(); });
    });
    connect(RbDateAll, &QRadioButton::clicked, this, [this] { run([this] { setDatesAll(); }); });
    // Offers the fiscal year as a start but does not run the report yet. filter() goes by
    // m_periodChosen, which is set once the second date is left.
    connect(RbDateSp, &QRadioButton::clicked, this, [this] {
        m_period.lockPickers(false);
        m_period.setDates(DataModule1->FiscalBegin, DataModule1->FiscalEnd);
        wwDBDateTimePicker1->setFocus();
    });
    // Emptying the first date counts as giving up the period.
    connect(wwDBDateTimePicker1, &QDateEdit::editingFinished, this, [this] {
        if (RbDateSp->isChecked() && wwDBDateTimePicker1->dateValue().isNull())
            run([this] { setDatesAll(); });
    });
    // Leaving the end date is what runs the report for a period, and both dates must be there; if
    // one is missing the choice goes back to all dates.
    connect(wwDBDateTimePicker2, &QDateEdit::editingFinished, this, [this] {
        if (!RbDateSp->isChecked() || isFocusGoingToAbandon())
            return;
        run([this] {
            if (wwDBDateTimePicker2->dateValue().isNull()
                || wwDBDateTimePicker1->dateValue().isNull()) {
                setDatesAll();
                return;
            }
            m_periodChosen = true;
            DoSql();
        });
    });
    connect(RbCaseAll, &QRadioButton::clicked, this, [this] {
        m_state.reset();
        CbCase->setCurrentIndex(-1);
        CbCase->setEnabled(false);
        run([this] { DoSql(); });
    });
    // Enables the list without running the report; the state is not known until an entry is
    // chosen.
    connect(RbCaseSp, &QRadioButton::clicked, this, [this] {
        CbCase->setEnabled(true);
        CbCase->setFocus();
    });
    // activated comes from the user alone, so the setCurrentIndex(-1) above does not run a query.
    // The state passed on is the entry's position, 0 to 3.
    connect(CbCase, &QComboBox::activated, this, [this](int index) {
        m_state = index;
        run([this] { DoSql(); });
    });
    connect(Edit3, &QLineEdit::editingFinished, this, [this] {
        if (!isFocusGoingToAbandon())
            run([this] { itemLeft(); });
    });
    // Highest or lowest is asked of the accounts under a group, so without a number there is
    // nothing to run again.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        if (!Edit1->text().trimmed().isEmpty())
            run([this] { DoSql(); });
    });
    // valueChanged also fires when code sets the number, so the window must already be shown for a
    // change to start a query.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] {
        if (isFormShown() && !Edit1->text().trimmed().isEmpty())
            run([this] { DoSql(); });
    });
    // Another field of the rows already loaded is drawn; no new query is needed.
    connect(CbChartBy, &QComboBox::activated, this, [this] { run([this] { drawCharts(); }); });
    connect(CbItemChartBy, &QComboBox::activated, this,
            [this] { run([this] { drawCharts(); }); });

    connect(BPrint, &QPushButton::clicked, this, [this] {
        const int tag = this->tag();
        if (tag >= 1 && tag <= 3) {
            for (QAction *action : PopupMenuStatc->actions()) {
                const int number = action->objectName().mid(1).toInt();
                // Whole-number division puts each block of four under one tag: N5 gives (5 - 1) /
                // 4 + 1 = 2 and N11 gives 10 / 4 + 1 = 3. So tag 2 can use N5 to N7 and the rest
                // are greyed out.
                action->setEnabled((number - 1) / 4 + 1 == tag);
            }
        }
        PopupMenuStatc->popup(Platform::menuPlaceBeside(PopupMenuStatc, BPrint));
    });
    // The cheque page has its own button and menu, with the entries N12 and N13.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { PopupMenuStatcChk->popup(Platform::menuPlaceBeside(PopupMenuStatcChk, BitBtn1)); });
    connect(Button5, &QPushButton::clicked, this, [this] {
        run([this] {
            // The accounts' list is what gets exported, and not before a query has filled it.
            if (!m_statistics.summary().isActive())
                return;
            if (!ExportF)
                ExportF = new TExportF(this);
            ExportF->ExportDataSet = &m_statistics.summary();
            Admin::showMenuWindow(ExportF, false);
        });
    });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);

    // Double clicks on the two number boxes and Enter in the three grids are caught in
    // eventFilter(). The grids are found by name and must therefore be in the map by now.
    Edit1->installEventFilter(this);
    Edit3->installEventFilter(this);
    for (const char *name : {"wwDBGrid1", "wwDBGrid2", "wwDBGrid5"})
        grids.value(s(name))->installEventFilter(this);
    Platform::applyReadOnlyLook(Edit2, true);
    Platform::applyReadOnlyLook(Edit4, true);
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1180, 740);
}

// Creates one tab widget per page and adds them in the order pageOf() counts on. The local helpers
// enter what they make into the maps the rest of the class searches.
QWidget *TStatisticsF::buildPages()
{
    Pages = named(new QStackedWidget(this), "PageControl1");
    // The object name is also the key in `grids`, and openRow() decides by it what a row stands
    // for.
    const auto addGrid = [this](QWidget *parent, const char *name) {
        auto *grid = named(new Platform::DataGrid(parent), name);
        grid->setReadOnly(true);
        grids.insert(s(name), grid);
        grid->setSortHandler([](Platform::DataGrid &shown, const QString &field) {
            // Without DmAc the grid sorts itself. Otherwise DmAc sorts the dataset first and then
            // tells which direction the header should mark, if any.
            if (!DmAc) {
                Platform::DataGrid::sortByField(shown, field);
                return;
            }
            DmAc->WwDbgridSort(*shown.dataset(), field);
            if (const auto order = DmAc->WwDbgridTitImg(field))
                shown.setSortIndicator(field, *order);
        });
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid] { run([this, grid] { openRow(grid); }); });
        return grid;
    };
    // The accounts and, beside them, the rows of the chosen account: one above the other, two
    // lists of a list's rows would not fit an 800-pixel screen. The accounts come first, on the
    // right; a wider window shares its width between the two alike.
    const auto addSplitGrids = [&addGrid](QWidget *parent, const char *accounts,
                                          const char *rows) {
        auto *split = new QSplitter(Qt::Horizontal, parent);
        // Otherwise dragging the handle far enough would make one of the lists vanish.
        split->setChildrenCollapsible(false);
        for (const char *name : {accounts, rows}) {
            // A widget created with the splitter as its parent joins it at once, so count() - 1 is
            // the index of the new grid. showGridColumns() later finds the splitter again as the
            // grid's parent.
            addGrid(split, name)->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
            split->setStretchFactor(split->count() - 1, 1);
        }
        return split;
    };
    // A chart page: the chart and its switches, all on at first. "ثلاثي الأبعاد" and
    // "إظهار العناوين" change this chart; a pie's "مؤثرات الأبعاد" and "دوران الرسم" switch the
    // depth and rotation timers.
    const auto addChart = [this](QTabWidget *tabs, const char *name, const char *title) {
        auto *page = new QWidget(tabs);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(2, 2, 2, 2);
        auto *chart = named(new Platform::ChartView(page), name);
        charts.insert(s(name), chart);
        column->addWidget(chart, 1);
        auto *switches = new QHBoxLayout;
        auto *threeD = new QCheckBox(s("ثلاثي الأبعاد"), page);
        auto *legend = new QCheckBox(s("إظهار العناوين"), page);
        // The chart's name is appended to keep the names apart, as in "CbThreeDDBChart1".
        threeD->setObjectName(s("CbThreeD") + s(name));
        legend->setObjectName(s("CbLegend") + s(name));
        threeDBoxes.insert(s(name), threeD);
        legendBoxes.insert(s(name), legend);
        QList<QCheckBox *> boxes{threeD, legend};
        connect(threeD, &QCheckBox::toggled, chart, &Platform::ChartView::setThreeD);
        connect(legend, &QCheckBox::toggled, chart, &Platform::ChartView::setLegendVisible);
        // A pie is recognised by its tab title. With another title its page would lack the two
        // extra boxes, and prepareTag() would find none for the timers.
        if (s(title) == s("رسم بياني دائري")) {
            auto *depth = new QCheckBox(s("مؤثرات الأبعاد"), page);
            auto *turn = new QCheckBox(s("دوران الرسم"), page);
            depth->setObjectName(s("CbDepthEffect") + s(name));
            turn->setObjectName(s("CbTurn") + s(name));
            depthBoxes.insert(s(name), depth);
            turnBoxes.insert(s(name), turn);
            boxes << depth << turn;
            connect(depth, &QCheckBox::toggled, this, [this, chart](bool on) {
                // The timers are shared by the pies of the different pages, so a box acts on them
                // only when its chart belongs to the current tag.
                if (chart != pieChart())
                    return;
                on ? Timer1->start() : Timer1->stop();
            });
            connect(turn, &QCheckBox::toggled, this, [this, chart](bool on) {
                if (chart != pieChart())
                    return;
                if (on) {
                    Timer2->start();
                    return;
                }
                Timer2->stop();
                // Switched off, the pie returns to its starting angle instead of stopping halfway.
                chart->setRotation(0);
            });
        }
        for (QCheckBox *box : boxes) {
            // Checked after the connections are made, so the chart takes on 3D and legend through
            // the same signals as a click would send.
            box->setChecked(true);
            switches->addWidget(box);
        }
        switches->addStretch();
        column->addLayout(switches);
        tabs->addTab(page, s(title));
        return chart;
    };
    // Adds a row of labelled boxes and enters them under prefix plus field. The cheque page needs
    // its prefix: "chkCntr" and "Cntr" can then stand in one map.
    const auto addTotals = [this](QWidget *parent, QVBoxLayout *into,
                                  std::initializer_list<const char *> fields, const char *prefix) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (const char *field : fields) {
            auto *box = new QLineEdit(parent);
            box->setObjectName(s(prefix) + s(field));
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
            box->setMaximumWidth(150);
            auto *label = new QLabel(titles().value(s(field)), parent);
            // The label travels with its box, so prepareTag() can hide the two together without a
            // second map.
            box->setProperty("label", QVariant::fromValue(label));
            row->addWidget(label);
            row->addWidget(box);
            totalBoxes.insert(s(prefix) + s(field), box);
        }
        into->addLayout(row);
    };

    // Tags 1 to 3: documents.
    {
        // Created without a parent; Pages->addWidget() takes it over at the end of the block.
        auto *tabs = named(new QTabWidget, "PageControl2");
        auto *report = new QWidget(tabs);
        auto *column = new QVBoxLayout(report);
        column->addWidget(addSplitGrids(report, "wwDBGrid1", "wwDBGrid2"), 1);
        addTotals(report, column, {"Cntr", "NTotal", "VatAm", "PayAm", "Total", "CashAm",
                                   "CheckAm", "CashTotAm"}, "");
        tabs->addTab(report, s("التقرير الإحصائي"));
        addChart(tabs, "DBChart1", "رسم بياني دائري");
        addChart(tabs, "DBChart2", "رسم بياني عمودي");
        tabs->setProperty("outer", s("الفواتيروالسندات والارساليات"));
        Pages->addWidget(tabs);
    }
    // Tag 4: cheques.
    {
        auto *tabs = named(new QTabWidget, "PageControl3");
        auto *report = new QWidget(tabs);
        auto *column = new QVBoxLayout(report);
        column->addWidget(addSplitGrids(report, "wwDBGrid3", "wwDBGrid5"), 1);
        addTotals(report, column, {"Cntr", "Amnt"}, "chk");
        BitBtn1 = addButton("BitBtn1", "طباعة");
        // Moved from the window onto the cheque page, so that it shows and hides with it.
        BitBtn1->setParent(report);
        column->addWidget(BitBtn1, 0, Qt::AlignLeft);
        tabs->addTab(report, s("التقرير الإحصائي"));
        addChart(tabs, "DBChart3", "رسم بياني دائري");
        addChart(tabs, "DBChart4", "رسم بياني عمودي");
        Pages->addWidget(tabs);
    }
    // Tag 5: one item by month.
    {
        auto *tabs = named(new QTabWidget, "PageControl4");
        tabs->addTab(addGrid(tabs, "wwDBGrid4"), s("إحصائية صنف شهرية"));
        grids.value(s("wwDBGrid4"))->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        addChart(tabs, "DBChart5", "رسم بياني دائري");
        addChart(tabs, "DBChart6", "رسم بياني عمودي");
        Pages->addWidget(tabs);
    }
    // Tag 6: accounts of a group.
    {
        auto *tabs = named(new QTabWidget, "PageControl5");
        tabs->addTab(addGrid(tabs, "wwDBGrid6"), s("إحصائية الحسابات"));
        grids.value(s("wwDBGrid6"))->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        // Tags 6 and 7 have bars and no pie: pieChart() returns null for them, and there are no
        // depth or turn boxes.
        addChart(tabs, "DBChart7", "رسم بياني عمودي");
        Pages->addWidget(tabs);
    }
    // Tag 7: one account by month.
    {
        auto *tabs = named(new QTabWidget, "PageControl6");
        tabs->addTab(addGrid(tabs, "wwDBGrid7"), s("إحصائية حساب شهرية"));
        grids.value(s("wwDBGrid7"))->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        addChart(tabs, "DBChart8", "رسم بياني عمودي");
        Pages->addWidget(tabs);
    }
    return Pages;
}

// The tables are opened first, because a search reads the number from their current record.
// prepareTag() then runs the report at once for some tags.
void TStatisticsF::FormShow()
{
    maximiseOnSmallScreen();
    DataModule1->facmast.open();
    DataModule1->finmast.open();
    prepareTag();
}

// The timers stop with the window, and the two tables FormShow() opened are closed again.
void TStatisticsF::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    Timer2->stop();
    DataModule1->facmast.close();
    DataModule1->finmast.close();
    Reports::ReportWindow::closeEvent(event);
}

// Sets the window up for its tag: forgets the earlier choices, shows the page and the filters that
// apply, and starts the animation. Tags 1 to 4 then run the report at once; tags 5 to 7 wait for
// an item or account number.
void TStatisticsF::prepareTag()
{
    const int tag = this->tag();
    m_group.reset();
    m_periodChosen = false;
    m_state.reset();
    Pages->setCurrentIndex(pageOf(tag));
    // Only the Tag's page sizes the window.
    for (int page = 0; page < Pages->count(); ++page)
        Pages->widget(page)->setSizePolicy(
            page == Pages->currentIndex()
                ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    GbCase->setVisible(tag == 4);
    GbDate->setTitle(tag == 4 ? s("تاريخ الحق") : s("التاريخ"));
    GbDate->setVisible(tag <= 5);
    GbItem->setVisible(tag == 5);
    GbTop->setVisible(tag == 6);
    GbCount->setVisible(tag == 6);
    GbChartBy->setVisible(tag == 3);
    GbItemChartBy->setVisible(tag == 5);
    const bool animated = tag >= 1 && tag <= 5;
    // The pie comes first because it has the full set of switches; tags without one fall back to
    // the bars.
    Platform::ChartView *shown = pieChart() ? pieChart() : barChart();
    const QString chartName = shown ? shown->objectName() : QString();
    CbThreeD = threeDBoxes.value(chartName);
    CbLegend = legendBoxes.value(chartName);
    // value() gives null for a chart without these boxes, as with tags 6 and 7, hence the null
    // tests wherever the two are used.
    CbDepthEffect = depthBoxes.value(chartName);
    CbTurn = turnBoxes.value(chartName);
    // Period and account start locked, meaning no restriction; the matching radio buttons unlock
    // them.
    m_period.lockPickers(true);
    Edit1->setReadOnly(true);
    Platform::applyReadOnlyLook(Edit1, true);
    for (auto it = totalBoxes.cbegin(); it != totalBoxes.cend(); ++it) {
        // Tag 4 shows the "chk" boxes and nothing else. The other tags go by totalFields(): for
        // tag 2 "Cntr" and "Total" appear, while "chkCntr" matches no field and stays hidden. The
        // tag != 4 test is needed because plain "Cntr" is also among the fields of tag 4.
        const bool shown = (tag == 4 && it.key().startsWith(s("chk")))
            || (tag != 4 && totalFields(tag).contains(it.key()));
        it.value()->setVisible(shown);
        if (auto *label = it.value()->property("label").value<QLabel *>())
            label->setVisible(shown);
    }
    if (animated) {
        // The boxes were checked while the pages were being built, so no toggle comes now to start
        // the timers.
        if (CbDepthEffect && CbDepthEffect->isChecked())
            Timer1->start();
        if (CbTurn && CbTurn->isChecked())
            Timer2->start();
    }
    // An item number is needed before anything can be counted, so the report waits for itemLeft().
    // The accounts group has no member pointer and is found by its object name.
    if (tag == 5) {
        GroupBox8->findChild<QGroupBox *>(s("GroupBox1"))->hide();
        Edit3->setFocus();
        return;
    }
    // These tags work on one given account, so the choice is fixed to a specific number and the
    // box is opened for typing. accountLeft() runs the report.
    if (tag == 6 || tag == 7) {
        RbAcSp->setChecked(true);
        Edit1->setReadOnly(false);
        Platform::applyReadOnlyLook(Edit1, false);
        Edit1->setFocus();
        ComboBox1->setCurrentIndex(0);
        return;
    }
    DoSql();
}

// Collects the choices for m_statistics whatever the tag is. Group, period and state come from the
// stored members, not from the radio buttons, so a choice half made does not count yet. The
// document type comes from DataModule1 and must be set there before the report runs.
Reports::DocumentStatistics::Filter TStatisticsF::filter() const
{
    Reports::DocumentStatistics::Filter filter;
    filter.docType = DataModule1->DocType;
    filter.group = m_group;
    if (m_periodChosen)
        filter.period = std::pair{wwDBDateTimePicker1->dateValue(),
                                  wwDBDateTimePicker2->dateValue()};
    filter.chequeState = m_state;
    filter.item = Platform::typedNumber(Edit3->text());
    filter.account = Platform::typedNumber(Edit1->text());
    // Compared with 1 rather than 0, so that a list with no selection also means the highest.
    filter.highest = ComboBox1->currentIndex() != 1;
    filter.count = SpinEdit1->value();
    return filter;
}

// The one way to refresh the window. The query runs first because the three steps after it read
// its result; a tag outside 1 to 7 has no report and leaves everything as it is.
void TStatisticsF::DoSql()
{
    const int tag = this->tag();
    if (tag < 1 || tag > 7)
        return;
    m_statistics.run(tag, filter());
    showGridColumns();
    refreshTotals();
    drawCharts();
}

void TStatisticsF::showGridColumns()
{
    const int tag = this->tag();
    const auto show = [](Platform::DataGrid *grid, Platform::Dataset *rows,
                         const QStringList &fields) {
        // The dataset goes in before the columns, whose fields it supplies. The fit to contents
        // comes last, when the titles are in place and count towards the width.
        grid->setDataset(rows);
        grid->setColumns(fields);
        for (const QString &field : fields)
            grid->setColumnTitle(field, titles().value(field, field));
        grid->resizeColumnsToContents();
    };
    // The accounts and their documents side by side, each list as wide as its columns: the
    // names as long as the longest of them (a name of the fifty letters its column holds shows
    // whole) as far as the screen's width lets both lists show every column whole, the
    // accounts' names first; a name the room left does not hold whole is cut short (whole as
    // its cell's tip), none narrower than SideBySideNameWidth.
    const auto showBeside = [this, &show, tag](const char *accounts, const char *rows) {
        Platform::DataGrid *left = grids[s(accounts)];
        Platform::DataGrid *right = grids[s(rows)];
        show(left, &m_statistics.summary(), summaryFields(tag));
        show(right, &m_statistics.details(), detailFields(tag));
        // A name column and the width its texts ask for, kept while the room is shared out.
        struct Name { Platform::DataGrid *grid; int column; int wanted; };
        QList<Name> names;
        for (const auto &[grid, field] : {std::pair{left, "MS_DESC"}, std::pair{right, "Bl_Name"}})
            if (const int column = grid->columnOfField(s(field)); column >= 0) {
                // Takes the larger of the fitted width and the measured texts, then holds the
                // column down for now: a name wanting 320 is set to 180, one wanting 120 stays at
                // 120. The spare width is worked out from these reduced columns.
                const int wanted = std::max(grid->columnWidth(column), textsWidth(*grid, column));
                names.append({grid, column, wanted});
                grid->setColumnWidth(column, std::min(wanted, SideBySideNameWidth));
            }
        auto *split = qobject_cast<QSplitter *>(left->parentWidget());
        int spare = split ? splitRoomOnScreen(*split) - columnsWidth(*left) - columnsWidth(*right)
                          : 0;
        // The accounts' names first: the documents are those of the account chosen there.
        for (const Name &name : std::as_const(names)) {
            // With 200 to spare, an account name wanting 320 at 180 takes its missing 140; a
            // document name wanting 300 then gets the 60 left and ends at 240. The inner max is
            // required: the upper bound of std::clamp must not lie below the lower one, and the
            // spare width can be negative.
            const int shortBy = name.wanted - name.grid->columnWidth(name.column);
            const int given = std::clamp(shortBy, 0, std::max(0, spare));
            name.grid->setColumnWidth(name.column, name.grid->columnWidth(name.column) + given);
            spare -= given;
        }
        // Neither list is made narrower than its columns, also when the window is.
        for (Platform::DataGrid *grid : {left, right})
            grid->setMinimumWidth(columnsWidth(*grid));
        // QSplitter spreads any difference from its real width in proportion to these sizes.
        if (split)
            split->setSizes({columnsWidth(*left), columnsWidth(*right)});
    };
    switch (tag) {
    case 1:
    case 2:
    case 3:
        showBeside("wwDBGrid1", "wwDBGrid2");
        break;
    case 4:
        showBeside("wwDBGrid3", "wwDBGrid5");
        break;
    case 5:
        show(grids[s("wwDBGrid4")], &m_statistics.summary(), summaryFields(tag));
        grids[s("wwDBGrid4")]->setFocus();
        break;
    case 6:
        show(grids[s("wwDBGrid6")], &m_statistics.summary(), summaryFields(tag));
        grids[s("wwDBGrid6")]->setColumnWidth(s("ms_desc"), 260);
        // A name of the fifty letters its column holds shows whole.
        Platform::keepColumnWideForTexts(*grids[s("wwDBGrid6")], s("ms_desc"));
        break;
    case 7:
        show(grids[s("wwDBGrid7")], &m_statistics.summary(), summaryFields(tag));
        break;
    default:
        break;
    }
}

// Writes the totals into the boxes, hidden ones included. "chkAmnt" loses its three-letter prefix
// and reads the total Amnt. A field the run did not total counts as zero. The count stays a whole
// number, while an amount of 1234567.5 shows as 1,234,567.50.
void TStatisticsF::refreshTotals()
{
    const QVariantMap &totals = m_statistics.totals();
    for (auto it = totalBoxes.cbegin(); it != totalBoxes.cend(); ++it) {
        const QString field = it.key().startsWith(s("chk")) ? it.key().mid(3) : it.key();
        const QVariant value = totals.value(field);
        it.value()->setText(field == s("Cntr") ? QString::number(value.toLongLong())
                                               : Platform::formatNumber(value.toDouble(),
                                                                        s("###,###,##0.00")));
    }
}

// The pie of the current tag, or null for a tag without one; the callers test for that. Because it
// follows the tag, the timers and the printout find the right chart without being told.
Platform::ChartView *TStatisticsF::pieChart() const
{
    switch (tag()) {
    case 1: case 2: case 3: return charts.value(s("DBChart1"));
    case 4: return charts.value(s("DBChart3"));
    case 5: return charts.value(s("DBChart5"));
    default: return nullptr;
    }
}

// Tags 1 to 7 each have a bar chart, with tags 1 to 3 sharing one.
Platform::ChartView *TStatisticsF::barChart() const
{
    switch (tag()) {
    case 1: case 2: case 3: return charts.value(s("DBChart2"));
    case 4: return charts.value(s("DBChart4"));
    case 5: return charts.value(s("DBChart6"));
    case 6: return charts.value(s("DBChart7"));
    case 7: return charts.value(s("DBChart8"));
    default: return nullptr;
    }
}

// Builds the chart models from the rows m_statistics already holds, so it can run again after a
// change of field without a query.
void TStatisticsF::drawCharts()
{
    const int tag = this->tag();
    // setModel() replaces the model, so the switches and the current depth and rotation are copied
    // into the new one. Without this, a refresh would throw the animation back to its start.
    const auto look = [this](Platform::ChartModel &model, Platform::ChartView *view) {
        model.title = caption();
        if (view) {
            model.threeD = threeDBoxes.value(view->objectName())->isChecked();
            model.legendVisible = legendBoxes.value(view->objectName())->isChecked();
            model.depth = view->model().depth;
            model.rotation = view->model().rotation;
        }
    };
    QString value;
    switch (tag) {
    case 1: value = s("PayAm"); break;
    case 2: value = s("Total"); break;
    case 3: {
        static const char *const byChoice[] = {"CashTotAm", "CashAm", "CheckAm"};
        // The clamp turns a missing selection, index -1, into the first entry.
        value = s(byChoice[std::clamp(CbChartBy->currentIndex(), 0, 2)]);
        break;
    }
    case 4: value = s("Amnt"); break;
    default: break;
    }
    Platform::ChartModel pie;
    Platform::ChartModel bars;
    if (tag >= 1 && tag <= 4) {
        pie = m_statistics.chart(s("MS_DESC"), {value}, {caption()});
        // Both charts show the same figures here; the copy is taken before the kinds are set,
        // which is what tells them apart.
        bars = pie;
    } else if (tag == 5) {
        static const char *const byChoice[] = {"OutQnt", "InQnt", "OutAm", "InAm"};
        pie = m_statistics.chart(s("BlMonth"),
                                 {s(byChoice[std::clamp(CbItemChartBy->currentIndex(), 0, 3)])});
        // The bars compare the four figures side by side, whatever field is chosen for the pie.
        bars = m_statistics.chart(s("BlMonth"), {s("InAm"), s("OutAm"), s("InQnt"), s("OutQnt")},
                                  {s("مبلغ كمية واردة"), s("مبلغ كمية صادرة"), s("كمية واردة"),
                                   s("كمية صادرة")});
    } else if (tag == 6) {
        // Labelled by account number instead of name.
        bars = m_statistics.chart(s("ms_num"), {s("LBal")}, {s("رصيد الحساب")});
    } else if (tag == 7) {
        bars = m_statistics.chart(s("DlMon"), {s("DbtAm"), s("CrdAm")},
                                  {s("مجموع مدين"), s("مجموع دائن")});
    }
    bars.kind = Platform::ChartModel::Kind::Bars;
    // For tags 6 and 7 `pie` was never filled, and there is no view to give it to.
    if (Platform::ChartView *view = pieChart()) {
        pie.kind = Platform::ChartModel::Kind::Pie;
        look(pie, view);
        view->setModel(pie);
    }
    if (Platform::ChartView *view = barChart()) {
        look(bars, view);
        view->setModel(bars);
    }
}

// Moves the depth one step and starts the timer anew, so the next second counts from the end of
// the drawing. m_step carries the direction of the effect from one tick to the next. Once the box
// is unchecked or the window hidden, the timer is not started again.
void TStatisticsF::depthTick()
{
    Timer1->stop();
    if (Platform::ChartView *view = pieChart()) {
        const Platform::DepthStep next = Platform::nextDepth(view->model().depth, m_step);
        m_step = next.step;
        view->setDepth(next.depth);
    }
    if (CbDepthEffect && CbDepthEffect->isChecked() && isVisible())
        Timer1->start();
}

// Continues from the angle in the chart's own model, which is why drawCharts() carries that angle
// over. This timer keeps repeating until it is stopped.
void TStatisticsF::turnTick()
{
    if (Platform::ChartView *view = pieChart())
        view->setRotation(Platform::turnedPie(view->model().rotation));
}

// Returns the account filter to "all" and runs the report. It is reached by the radio button and
// by leaving the box empty, so it sets the button itself; m_group is what removes the restriction
// from filter().
void TStatisticsF::setAccountsAll()
{
    Edit1->clear();
    Edit2->clear();
    Edit1->setReadOnly(true);
    Platform::applyReadOnlyLook(Edit1, true);
    RbAcAll->setChecked(true);
    m_group.reset();
    DoSql();
}

// Clearing m_periodChosen is what takes the dates out of filter(); whatever the pickers still show
// no longer matters.
void TStatisticsF::setDatesAll()
{
    RbDateAll->setChecked(true);
    m_period.lockPickers(true);
    m_periodChosen = false;
    DoSql();
}

void TStatisticsF::accountLeft()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty()) {
        // Tags 6 and 7 cannot do without an account, so an empty box does not fall back to all
        // accounts and the last result stays.
        if (tag() == 6 || tag() == 7)
            return;
        setAccountsAll();
        return;
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
        {{s("n"), Platform::typedNumber(typed)}});
    // An unknown number is reported and removed, and m_group keeps its earlier value because the
    // report is not run.
    if (!name.isValid()) {
        Platform::messages().showMessage(s("رقم الحساب غير مسجل نقر مزدوج للبحث"));
        Edit1->clear();
        Edit2->clear();
        Edit1->setFocus();
        return;
    }
    Edit2->setText(name.toString());
    // Set only after the number was found, so the group in filter() is a registered account.
    m_group = Platform::typedNumber(typed);
    DoSql();
}

// An empty box opens the item search straight away; if nothing is chosen there, the report is not
// run.
void TStatisticsF::itemLeft()
{
    if (Edit3->text().trimmed().isEmpty()) {
        pickInto(Edit3, true);
        if (Edit3->text().trimmed().isEmpty())
            return;
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT M_name FROM Finmast WHERE M_NUM = :n"),
        {{s("n"), Platform::typedNumber(Edit3->text())}});
    if (!name.isValid())
        return;
    Edit4->setText(name.toString());
    DoSql();
}

// Changes the box only when something was picked. The number comes from the current record of the
// table and goes through qint64, so a long number is written in full and not with an exponent.
void TStatisticsF::pickInto(QLineEdit *box, bool item)
{
    if (item) {
        if (Core::SearchWindows::pickItem())
            box->setText(QString::number(
                qint64(DataModule1->finmast.field(s("M_NUM")).asFloat())));
        return;
    }
    if (Core::SearchWindows::pickAccount())
        box->setText(
            QString::number(qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
}

// Gives the number boxes a search on double click, and lets Enter in three of the grids open a row
// just as a double click does.
bool TStatisticsF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == Edit1 || watched == Edit3)) {
        auto *box = static_cast<QLineEdit *>(watched);
        // A read-only box stands for all accounts, so no search opens, yet the click is still
        // taken from it.
        if (!box->isReadOnly()) {
            pickInto(box, watched == Edit3);
            run([this, watched] { watched == Edit3 ? itemLeft() : accountLeft(); });
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the number pad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            for (const char *name : {"wwDBGrid1", "wwDBGrid2", "wwDBGrid5"})
                if (watched == grids.value(s(name))) {
                    run([this, name] { openRow(grids.value(s(name))); });
                    return true;
                }
    }
    return Reports::ReportWindow::eventFilter(watched, event);
}

// Opens what the row stands for, judged by the grid's name: an account, a document or a cheque's
// voucher. The monthly lists wwDBGrid4 and wwDBGrid7 match none of the names, so their rows open
// nothing.
void TStatisticsF::openRow(Platform::DataGrid *grid)
{
    Platform::Dataset *rows = grid ? grid->dataset() : nullptr;
    if (!rows || !rows->isActive() || rows->isEmpty())
        return;
    const QString name = grid->objectName();
    if (name == s("wwDBGrid1") || name == s("wwDBGrid3") || name == s("wwDBGrid6")) {
        // The two spellings follow the field lists in summaryFields(), where tag 6 uses lower
        // case.
        const QString field = name == s("wwDBGrid6") ? s("ms_num") : s("MS_NUM");
        // The number is handed over through DataModule1, so it has to be set before the window
        // opens.
        DataModule1->CardNum = rows->field(field).asFloat();
        Admin::openRegisteredWindow(s("TAcmastForm"), this, 3);
        return;
    }
    if (name == s("wwDBGrid2")) {
        // The rows of this list share the document type the window was opened for, so it decides
        // which window to open.
        const QString window = documentWindow(DataModule1->DocType);
        if (window.isEmpty())
            return;
        DataModule1->OpenBillSerNo = rows->field(s("Bl_SerNo")).asInt();
        Admin::openRegisteredWindow(window, this, 4);
        return;
    }
    if (name == s("wwDBGrid5")) {
        // Here the type is read from the row itself. Only 57 and 58 lead on to TSndfrm; DocType is
        // set along with the serial number because the shared value need not match this row.
        const int type = rows->field(s("Bl_Type")).asInt();
        if (type != 57 && type != 58)
            return;
        DataModule1->OpenBillSerNo = rows->field(s("Bl_SerNo")).asInt();
        DataModule1->DocType = type;
        Admin::openRegisteredWindow(s("TSndfrm"), this, 4);
    }
}

// Builds the report for a menu entry without showing it. The template comes from the entry's name,
// and the cheque entries N12 and N13 use dataset names of their own for the same summary and
// details.
Platform::Report TStatisticsF::printReport(const QString &item)
{
    static const QHash<QString, QString> reports = {
        {s("N1"), s("BilListStacPrint")}, {s("N2"), s("BilListStacPrintAll")},
        {s("N3"), s("BilListStacPrintAcc")}, {s("N5"), s("IrsListStacPrint")},
        {s("N6"), s("IrsListStacPrintAll")}, {s("N7"), s("IrsListStacPrintAcc")},
        {s("N9"), s("SndListStacPrint")}, {s("N10"), s("SndListStacPrintAll")},
        {s("N11"), s("SndListStacPrintAcc")}, {s("N12"), s("ChkListStacPrint")},
        {s("N13"), s("ChkListStacPrintAll")}};
    const bool cheques = item == s("N12") || item == s("N13");
    Platform::Report report = Platform::Report::fromTemplate(reports.value(item));
    report.setDataset(cheques ? s("QChecksAcSt") : s("QBillsAcSt"), &m_statistics.summary());
    report.setDataset(cheques ? s("QDChecksAcSt") : s("QDBillsAcSt"), &m_statistics.details());
    report.setVariable(s("title"), caption());
    m_period.setReportVariables(report, m_periodChosen);
    // The totals are passed on with a "T" in front, so Cntr becomes TCntr.
    for (auto it = m_statistics.totals().cbegin(); it != m_statistics.totals().cend(); ++it)
        report.setVariable(s("T") + it.key(), it.value());
    // The pie is drawn afresh at 900 by 600, independent of its size on screen; a tag without a
    // pie sets no picture.
    if (Platform::ChartView *pie = pieChart())
        report.setVariable(s("chart"), pie->image(QSize(900, 600)));
    return report;
}

// Without an active summary there is nothing to print, and the entry does nothing.
void TStatisticsF::printItem(const QString &item)
{
    run([this, item] {
        if (!m_statistics.summary().isActive())
            return;
        Platform::Report report = printReport(item);
        Reports::showOrPrint(report, isDirectPrint());
    });
}
