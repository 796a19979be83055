/*
 * Runs the final accounts window: six tabs, from the stock count to the accumulated depreciation,
 * each built by m_engine from the options on the controls. Most changes of an option end in
 * buildCurrentPage(), which checks the options, builds the current tab, binds its grid, sets the
 * columns and lets showResult() write the figures of m_result into the boxes. The tab index is the
 * page number throughout, so the tabs, Grids and the text tables below must keep the order of
 * FinalAccounts::Page. The fixed account fields go their own way: they are loaded before each
 * build and stored when left.
 */
#include "tacfinalf.h"

#include "periodbox.h"
#include "reportwindows.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"
#include "platform/clock.h"
#include "platform/checkednumber.h"
#include "platform/connection.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/buttonmenu.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/pagekeys.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using Reports::FinalAccounts;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

QString amountText(double amount)
{
    return Platform::formatNumber(amount, s("###,###,##0.00"));
}

// A read-only figure box with its text centred.
QLineEdit *centredBox(QWidget *parent, const char *name)
{
    QLineEdit *box = Reports::ReportWindow::readOnlyBox(parent, QString::fromLatin1(name));
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The least width of the count's item names, narrowed to leave its figures the room.
constexpr int CountNamesLeast = 120;

// Window titles by page number. The third one gives way to another caption when the profit and
// loss page shows revenues and expenses instead.
const char *const Captions[] = {"حسابات ختامية - جرد المخزون",
                                "حسابات ختامية - التشغيل والمتاجرة",
                                "حسابات ختامية - أرباح وخسائر",
                                "حسابات ختامية - الميزانية العمومية",
                                "حسابات ختامية - أقساط الإستهلاك",
                                "حسابات ختامية - مجمعات الإستهلاك"};

const char *const Tabs[] = {"جرد المخزون", "التشغيل والمتاجرة", "الأرباح والخسائر",
                            "الميزانية العمومية", "أقساط الإستهلاك", "مجمعات الإستهلاك"};

// Print layouts by page number. makeReport() swaps in InvJrdPrintALL for the expanded count and
// BalancePrint for the one-column balance sheet.
const char *const Layouts[] = {"InvJrdPrint", "TradPrint", "ProfLostPrint", "BalancePrint2",
                               "DeprctnPrint", "AccumDeprPrint"};

// The names under which makeReport() hands the rows to the layouts, again by page number; each has
// to be the name its layout uses.
const char *const DatasetNames[] = {"FrDBJarid", "FrDBTrade", "FrDBProfLose", "FrDBBalance",
                                    "FrDBDeprctn", "FrDBAccumDepr"};

} // namespace

// The engine takes references to both data modules, so they must exist before the window is made,
// although later code still tests DmAc for null.
TAcFinalF::TAcFinalF(QWidget *parent)
    : Reports::ReportWindow(parent, "AcFinalF", "جرد المخزون")
    , m_engine(*DataModule1, *DmAc)
{
    buildControls();
    Core::MyOnFormCreate(this);
}

// QAssKaed belongs to DmAc and not to this window, so it would stay open after the window is gone
// if it were not closed here.
TAcFinalF::~TAcFinalF()
{
    if (DmAc)
        DmAc->QAssKaed.close();
}

// The order matters: the option groups come first, then the pages, then the bottom bar, and the
// signals are connected last. By then the buttons the handlers use exist, and the initial
// setChecked() calls have passed without starting a build.
void TAcFinalF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // Count options.
    GbCountOptions = named(new QGroupBox(this), "GbCountOptions");
    auto *count = new QHBoxLayout(GbCountOptions);
    auto *dateGroup = new QGroupBox(s("تاريخ الجرد"), GbCountOptions);
    auto *dateGrid = new QGridLayout(dateGroup);
    RbCountFinal = named(new QRadioButton(s("الأرصدة النهائية"), dateGroup), "RbCountFinal");
    RbCountDated = named(new QRadioButton(s("أرصدة تاريخ محدد"), dateGroup), "RbCountDated");
    RbCountOpening = named(new QRadioButton(s("أرصدة البدء"), dateGroup), "RbCountOpening");
    RbCountFinal->setChecked(true);
    DtCount = named(new Platform::DataDatePicker(dateGroup), "DtCount");
    DtCount->setEnabled(false);
    dateGrid->addWidget(RbCountFinal, 0, 0);
    dateGrid->addWidget(RbCountOpening, 0, 1);
    dateGrid->addWidget(RbCountDated, 1, 0);
    dateGrid->addWidget(DtCount, 1, 1);
    count->addWidget(dateGroup);

    auto *choices = new QGridLayout;
    CbBalanceFilter = named(new QComboBox(GbCountOptions), "CbBalanceFilter");
    // The index of the entry is passed to the engine as balanceFilter, and that of the next list
    // as priceBasis. Moving an entry would therefore change what is computed, not just how the
    // list looks.
    CbBalanceFilter->addItems({s("كل الأرصدة"), s("إستبعاد الصفر"), s("الأرصدة الموجبة فقط"),
                               s("الأرصدة السالبة فقط"), s("الأرصدة الصفرية فقط")});
    CbPriceBasis = named(new QComboBox(GbCountOptions), "CbPriceBasis");
    CbPriceBasis->addItems({s("سعر الجرد / آخر سعر شراء"), s("اعتماد سعر الجرد فقط"),
                            s("اعتماد آخر سعر شراء فقط"), s("اعتماد سعر البيع الأول"),
                            s("اعتماد أقل سعر شراء"), s("اعتماد أكبر سعر شراء"),
                            s("اعتماد متوسط سعر شراء"), QString(), QString()});
    CbItemType = named(new QComboBox(GbCountOptions), "CbItemType");
    CbItemType->installEventFilter(this);
    CbStore = named(new QComboBox(GbCountOptions), "CbStore");
    choices->addWidget(new QLabel(s("الأرصدة"), GbCountOptions), 0, 0);
    choices->addWidget(CbBalanceFilter, 0, 1);
    choices->addWidget(new QLabel(s("سعر الجرد"), GbCountOptions), 1, 0);
    choices->addWidget(CbPriceBasis, 1, 1);
    choices->addWidget(new QLabel(s("نوع الاصناف"), GbCountOptions), 0, 2);
    choices->addWidget(CbItemType, 0, 3);
    choices->addWidget(new QLabel(s("المخزن"), GbCountOptions), 1, 2);
    choices->addWidget(CbStore, 1, 3);
    count->addLayout(choices, 1);

    auto *range = new QGroupBox(s("تحديد أصناف"), GbCountOptions);
    auto *rangeGrid = new QGridLayout(range);
    RbItemsAll = named(new QRadioButton(s("الكل"), range), "RbItemsAll");
    RbItemsRange = named(new QRadioButton(s("تحديد"), range), "RbItemsRange");
    RbItemsAll->setChecked(true);
    EdItemFrom = named(new QLineEdit(range), "EdItemFrom");
    EdItemTo = named(new QLineEdit(range), "EdItemTo");
    for (QLineEdit *box : {EdItemFrom, EdItemTo}) {
        Core::setNumberInput(box, Core::NumberInput::Whole);
        box->setEnabled(false);
        box->installEventFilter(this);
    }
    rangeGrid->addWidget(RbItemsAll, 0, 0, 1, 2);
    rangeGrid->addWidget(RbItemsRange, 0, 2, 1, 2);
    rangeGrid->addWidget(new QLabel(s("من"), range), 1, 0);
    rangeGrid->addWidget(EdItemFrom, 1, 1);
    rangeGrid->addWidget(new QLabel(s("إلى"), range), 1, 2);
    rangeGrid->addWidget(EdItemTo, 1, 3);
    count->addWidget(range);
    LbQuantities = named(new QLabel(GbCountOptions), "LbQuantities");
    LbQuantities->hide();
    count->addWidget(LbQuantities);
    layout->addWidget(GbCountOptions);

    // Final-account options.
    GbFinalOptions = named(new QGroupBox(this), "GbFinalOptions");
    auto *final = new QHBoxLayout(GbFinalOptions);
    auto *period = new QGroupBox(s("التاريخ"), GbFinalOptions);
    auto *periodGrid = new QGridLayout(period);
    RbFinal = named(new QRadioButton(s("الأرصدة النهائية"), period), "RbFinal");
    RbUpTo = named(new QRadioButton(s("تاريخ محدد"), period), "RbUpTo");
    RbPeriod = named(new QRadioButton(s("من تاريخ"), period), "RbPeriod");
    RbFinal->setChecked(true);
    DtUpTo = named(new Platform::DataDatePicker(period), "DtUpTo");
    DtFrom = named(new Platform::DataDatePicker(period), "DtFrom");
    DtTo = named(new Platform::DataDatePicker(period), "DtTo");
    periodGrid->addWidget(RbFinal, 0, 0);
    periodGrid->addWidget(RbUpTo, 0, 1);
    periodGrid->addWidget(new QLabel(s("إلى تاريخ"), period), 0, 2);
    periodGrid->addWidget(DtUpTo, 0, 3);
    periodGrid->addWidget(RbPeriod, 1, 1);
    periodGrid->addWidget(DtFrom, 1, 2);
    periodGrid->addWidget(DtTo, 1, 3);
    final->addWidget(period);
    auto *balances = new QGroupBox(s("الأرصدة"), GbFinalOptions);
    auto *balancesLayout = new QVBoxLayout(balances);
    CbExcludeZero = named(new QCheckBox(s("إستبعاد الحسابات التي أرصدتها صفر"), balances),
                          "CbExcludeZero");
    balancesLayout->addWidget(CbExcludeZero);
    final->addWidget(balances);
    GbSheetForm = named(new QGroupBox(s("شكل الميزانية"), GbFinalOptions), "GbSheetForm");
    auto *sheetLayout = new QVBoxLayout(GbSheetForm);
    CbVertical = named(new QCheckBox(s("ميزانية عمودية"), GbSheetForm), "CbVertical");
    sheetLayout->addWidget(CbVertical);
    final->addWidget(GbSheetForm);
    final->addStretch(1);
    GbFinalOptions->hide();
    layout->addWidget(GbFinalOptions);

    // Compact option groups, so that every page fits a 1280 x 800 screen.
    for (QGroupBox *group : findChildren<QGroupBox *>())
        if (QLayout *inner = group->layout()) {
            // This runs before the tabs and the bottom bar are made, so it reaches the option
            // groups alone. The later groups set their own margins where they are created.
            inner->setContentsMargins(4, 2, 4, 2);
            inner->setSpacing(3);
        }

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // The tabs are added in page order, because currentIndex() is used directly as the page
    // number.
    PageControl1->addTab(makeCountPage(), s(Tabs[0]));
    PageControl1->addTab(makeResultPage(1), s(Tabs[1]));
    PageControl1->addTab(makeResultPage(2), s(Tabs[2]));
    PageControl1->addTab(makeSheetPage(), s(Tabs[3]));
    PageControl1->addTab(makeDepreciationPage(), s(Tabs[4]));
    PageControl1->addTab(makeAccumulatedPage(), s(Tabs[5]));
    layout->addWidget(PageControl1, 1);

    // Bottom bar.
    auto *bottom = new QHBoxLayout;
    BSave = addButton("BSave", "حفظ", "حفظ أرصدة مجمعات الإهلاك لترحيلها افتتاحية للسنة التالية");
    BSave->hide();
    BPrint = addButton("BPrint", "طباعة", "طباعة ");
    BExport = addButton("BExport", "تصدير");
    BClose = addButton("BClose", "Esc", "خروج ");
    for (QPushButton *button : {BSave, BPrint, BExport, BClose})
        bottom->addWidget(button);
    // The currency and the count carry their captions on their row, not above it: the bar is
    // no taller than its buttons and the count keeps its rows with a sideways scroll bar.
    auto *currency = new QGroupBox(this);
    auto *currencyLayout = new QHBoxLayout(currency);
    currencyLayout->addWidget(new QLabel(s("العملة"), currency));
    RbLocal = named(new QRadioButton(s("عملة محلية"), currency), "RbLocal");
    RbForeign = named(new QRadioButton(s("تحديد"), currency), "RbForeign");
    RbLocal->setChecked(true);
    CbCurrency = named(new QComboBox(currency), "CbCurrency");
    CbCurrency->setEnabled(false);
    EdRate = named(new QLineEdit(currency), "EdRate");
    EdRate->setEnabled(false);
    EdRate->setMaximumWidth(90);
    Core::setNumberInput(EdRate, Core::NumberInput::Decimal);
    EdRate->installEventFilter(this);
    currencyLayout->addWidget(RbLocal);
    currencyLayout->addWidget(RbForeign);
    currencyLayout->addWidget(CbCurrency);
    currencyLayout->addWidget(new QLabel(s("سعر العملة"), currency));
    currencyLayout->addWidget(EdRate);
    bottom->addWidget(currency, 1);
    auto *rows = new QGroupBox(this);
    auto *rowsLayout = new QHBoxLayout(rows);
    rowsLayout->addWidget(new QLabel(s("العدد"), rows));
    EdCount = centredBox(rows, "EdCount");
    EdCount->setMaximumWidth(80);
    rowsLayout->addWidget(EdCount);
    bottom->addWidget(rows);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    // An empty range makes a busy indicator without a percentage, as the engine's build reports no
    // progress here.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setMaximumWidth(120);
    ProgressBar1->hide();
    bottom->addWidget(ProgressBar1);
    layout->addLayout(bottom);
    for (QGroupBox *group : {currency, rows})
        group->layout()->setContentsMargins(4, 2, 4, 2);
    // Every page's columns whole up to the screen: the window is as wide as its widest page needs.
    for (Platform::DataGrid *grid : Grids) {
        grid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        grid->setKeepsColumnsWholeUpToScreen(true);
    }

    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { run([this] { pageChanged(); }); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { BPrintClick(); }); });
    connect(BExport, &QPushButton::clicked, this, [this] { run([this] { BExportClick(); }); });
    connect(BSave, &QPushButton::clicked, this, [this] { run([this] { BSaveClick(); }); });

    // A change of choice toggles two radio buttons, the one going off and the one coming on.
    // Acting on the second alone gives one build for each change.
    auto rebuildOn = [this](bool on) {
        if (on)
            run([this] { buildCurrentPage(); });
    };
    // Which stock account may receive the total depends on the balances counted: final ones go to
    // the closing stock, opening ones to the opening stock. The button states are set before the
    // build, so they hold even if the build refuses the options.
    connect(RbCountFinal, &QRadioButton::toggled, this, [this, rebuildOn](bool on) {
        if (on) {
            BOpeningStock->setEnabled(false);
            BClosingStock->setEnabled(true);
        }
        rebuildOn(on);
    });
    connect(RbCountOpening, &QRadioButton::toggled, this, [this, rebuildOn](bool on) {
        if (on) {
            BOpeningStock->setEnabled(true);
            BClosingStock->setEnabled(false);
        }
        rebuildOn(on);
    });
    // Choosing a dated count does not build yet. It proposes today and waits until the date field
    // is left, where eventFilter() starts the build.
    connect(RbCountDated, &QRadioButton::toggled, this, [this](bool on) {
        DtCount->setEnabled(on);
        if (on) {
            DtCount->setDateValue(Platform::Clock::today());
            DtCount->setFocus();
        }
    });
    DtCount->installEventFilter(this);
    // The activated signal comes from a choice of the user, not from code, so filling these lists
    // in FormShow() starts no build.
    for (QComboBox *box : {CbBalanceFilter, CbPriceBasis, CbItemType, CbStore})
        connect(box, &QComboBox::activated, this, [this] { run([this] { buildCurrentPage(); }); });
    // Both ends are emptied on every switch, so an old range never returns. The build waits until
    // EdItemTo is left with a number in it; going back to all items builds at once.
    connect(RbItemsRange, &QRadioButton::toggled, this, [this](bool on) {
        EdItemFrom->setEnabled(on);
        EdItemTo->setEnabled(on);
        EdItemFrom->clear();
        EdItemTo->clear();
        if (on)
            EdItemFrom->setFocus();
    });
    connect(RbItemsAll, &QRadioButton::toggled, this, rebuildOn);

    connect(RbFinal, &QRadioButton::toggled, this, [this, rebuildOn](bool on) {
        DtUpTo->setEnabled(false);
        rebuildOn(on);
    });
    // The end of the fiscal year is proposed each time this is chosen, and the build waits until
    // the field is left.
    connect(RbUpTo, &QRadioButton::toggled, this, [this](bool on) {
        DtUpTo->setEnabled(on);
        if (on) {
            DtUpTo->setDateValue(m_yearEnd);
            DtUpTo->setFocus();
        }
    });
    // Both dates start again from the whole fiscal year whenever the period is chosen; a period
    // typed earlier is not kept.
    connect(RbPeriod, &QRadioButton::toggled, this, [this](bool on) {
        DtFrom->setEnabled(on);
        DtTo->setEnabled(on);
        if (on) {
            DtFrom->setDateValue(m_yearStart);
            DtTo->setDateValue(m_yearEnd);
            DtFrom->setFocus();
        }
    });
    // DtFrom is not watched: a period needs both ends, so the build starts when DtTo, the second
    // one, is left.
    for (QWidget *date : {static_cast<QWidget *>(DtUpTo), static_cast<QWidget *>(DtTo)})
        date->installEventFilter(this);
    DtUpTo->setEnabled(false);
    DtFrom->setEnabled(false);
    DtTo->setEnabled(false);
    connect(CbExcludeZero, &QCheckBox::clicked, this,
            [this] { run([this] { buildCurrentPage(); }); });
    connect(CbVertical, &QCheckBox::clicked, this, [this] { run([this] { buildCurrentPage(); }); });

    // Turning to a foreign currency only opens the list. The figures stay as they are until a
    // currency is picked and the rate field is left.
    connect(RbForeign, &QRadioButton::toggled, this, [this](bool on) {
        CbCurrency->setEnabled(on);
        if (on)
            CbCurrency->setFocus();
    });
    // Here clicked is used and not toggled, because localCurrency() checks this button itself and
    // would otherwise be called a second time from its own change.
    connect(RbLocal, &QRadioButton::clicked, this, [this] { run([this] { localCurrency(); }); });
    // The first currency of the list stands for the local one: it takes no rate, and options()
    // treats index 0 as not foreign.
    connect(CbCurrency, &QComboBox::activated, this, [this](int index) {
        EdRate->setEnabled(index > 0);
        if (index > 0) {
            EdRate->setFocus();
        } else {
            EdRate->clear();
        }
    });
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1240, 760);
}

QWidget *TAcFinalF::makeCountPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    Grids[0] = named(new Platform::DataGrid(page), "GrCount");
    // The count's many figures widen the window up to the screen; beyond it they scroll.
    Grids[0]->setKeepsColumnsWholeUpToScreen(true);
    // The filter catches the grid's resize events, on which fitCountNames() shares out the width
    // again.
    Grids[0]->installEventFilter(this);
    layout->addWidget(Grids[0], 1);
    auto *bottom = new QGridLayout;
    EdClosingStock = named(new QLineEdit(page), "EdClosingStock");
    EdStockCount = named(new QLineEdit(page), "EdStockCount");
    EdOpeningStock = named(new QLineEdit(page), "EdOpeningStock");
    bottom->addWidget(new QLabel(s("ح/بضاعة آخر المدة"), page), 0, 0);
    bottom->addWidget(EdClosingStock, 0, 1);
    bottom->addWidget(new QLabel(s("ح/جرد المخزون "), page), 0, 2);
    bottom->addWidget(EdStockCount, 0, 3);
    bottom->addWidget(new QLabel(s("ح/بضاعة اول المدة"), page), 0, 4);
    bottom->addWidget(EdOpeningStock, 0, 5);
    bottom->addWidget(new QLabel(s("مجموع الجرد"), page), 0, 6);
    EdCountTotal = centredBox(page, "EdCountTotal");
    bottom->addWidget(EdCountTotal, 0, 7);
    BClosingStock = addButton("BClosingStock", "نقل الرصيد لبضاعة آخر المدة",
                              "نقل الرصيد إلى ح/بضاعة آخر المدة ");
    BOpeningStock = addButton("BOpeningStock", "نقل الرصيد لبضاعة اول المدة ",
                              "نقل الرصيد إلى ح/بضاعة اول المدة ");
    BOpeningStock->setEnabled(false);
    BEditItem = addButton("BEditItem", "تعديل", "تعديل ");
    bottom->addWidget(BClosingStock, 1, 0, 1, 2);
    bottom->addWidget(BOpeningStock, 1, 2, 1, 2);
    bottom->addWidget(BEditItem, 1, 4);
    // Flat and without margins: the panel is no taller than the buttons beside it.
    PnEditItem = named(new QGroupBox(page), "PnEditItem");
    PnEditItem->setFlat(true);
    PnEditItem->setStyleSheet(s("QGroupBox#PnEditItem { border: none; margin: 0; padding: 0; }"));
    auto *edit = new QHBoxLayout(PnEditItem);
    edit->setContentsMargins(0, 0, 0, 0);
    EdItemOpening = named(new QLineEdit(PnEditItem), "EdItemOpening");
    EdItemPrice = named(new QLineEdit(PnEditItem), "EdItemPrice");
    Core::setNumberInput(EdItemOpening, Core::NumberInput::SignedDecimal);
    Core::setNumberInput(EdItemPrice, Core::NumberInput::Decimal);
    BItemSave = addButton("BItemSave", "حفظ", "حفظ ");
    BItemCancel = addButton("BItemCancel", "تجاهل", "تجاهل ");
    edit->addWidget(new QLabel(s("رصيد إفتتاحي"), PnEditItem));
    edit->addWidget(EdItemOpening);
    edit->addWidget(new QLabel(s("سعر الجرد"), PnEditItem));
    edit->addWidget(EdItemPrice);
    edit->addWidget(BItemSave);
    edit->addWidget(BItemCancel);
    // The editing panel's room is kept while it is hidden: opening it grows nothing.
    Platform::keepRoomWhenHidden(PnEditItem);
    PnEditItem->hide();
    bottom->addWidget(PnEditItem, 1, 5, 1, 3);
    layout->addLayout(bottom);

    // The last number of each entry is the key of the account in the Accnts table, used both to
    // load the field and to store it. FormShow() goes through m_fixed to install the event
    // filters, so a field missing from it would be neither filled nor saved. These three have no
    // label for the account name, hence the null pointers.
    m_fixed.push_back({EdClosingStock, nullptr, 12});
    m_fixed.push_back({EdStockCount, nullptr, 13});
    m_fixed.push_back({EdOpeningStock, nullptr, 6});
    connect(BClosingStock, &QPushButton::clicked, this,
            [this] { run([this] { closingStockClick(); }); });
    connect(BOpeningStock, &QPushButton::clicked, this,
            [this] { run([this] { openingStockClick(); }); });
    connect(BEditItem, &QPushButton::clicked, this, [this] { run([this] { editItemClick(); }); });
    connect(BItemSave, &QPushButton::clicked, this, [this] { run([this] { saveItemClick(); }); });
    // Cancelling just hides the panel; nothing is written before saveItemClick(), and
    // editItemClick() reads the stored values afresh.
    connect(BItemCancel, &QPushButton::clicked, this, [this] {
        PnEditItem->hide();
        Grids[0]->setFocus();
    });
    return page;
}

QWidget *TAcFinalF::makeResultPage(int pageIndex)
{
    // One function makes both pages, trading (1) and profit and loss (2). Their boxes lie in
    // arrays of two, so the page number less one is the index: page 2 uses element 1.
    const int side = pageIndex - 1;
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    Grids[pageIndex] =
        named(new Platform::DataGrid(page), pageIndex == 1 ? "GrTrade" : "GrProfLose");
    layout->addWidget(Grids[pageIndex], 1);
    auto *bottom = new QGridLayout;
    // These are references to the member pointers, so the assignments below fill the members of
    // the page being made.
    QLineEdit *&field = pageIndex == 1 ? EdTrading : EdProfitLoss;
    QLabel *&label = pageIndex == 1 ? LbTrading : LbProfitLoss;
    field = named(new QLineEdit(page), pageIndex == 1 ? "EdTrading" : "EdProfitLoss");
    label = named(new QLabel(page), pageIndex == 1 ? "LbTrading" : "LbProfitLoss");
    label->setMinimumWidth(260);
    // Both pages give these boxes the same object names. Reach them through the arrays; a search
    // by name from the window could return the box of the other page.
    EdDebitTotal[side] = centredBox(page, "EdDebitTotal");
    EdCreditTotal[side] = centredBox(page, "EdCreditTotal");
    LbResult[side] = named(new QLabel(page), "LbResult");
    EdProfit[side] = centredBox(page, "EdProfit");
    EdLoss[side] = centredBox(page, "EdLoss");
    bottom->addWidget(new QLabel(pageIndex == 1 ? s("ح/المتاجرة") : s("ح/الأرباح والخسائر"),
                                 page), 0, 0);
    bottom->addWidget(field, 0, 1);
    bottom->addWidget(label, 0, 2);
    bottom->addWidget(new QLabel(s("المجموع"), page), 0, 3);
    bottom->addWidget(EdDebitTotal[side], 0, 4);
    bottom->addWidget(EdCreditTotal[side], 0, 5);
    bottom->addWidget(LbResult[side], 1, 3);
    bottom->addWidget(EdProfit[side], 1, 4);
    bottom->addWidget(EdLoss[side], 1, 5);
    bottom->setColumnStretch(2, 1);
    layout->addLayout(bottom);
    m_fixed.push_back({field, label, pageIndex == 1 ? 8 : 9});
    return page;
}

QWidget *TAcFinalF::makeSheetPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    Grids[3] = named(new Platform::DataGrid(page), "GrBalance");
    Grids[3]->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(Grids[3], 1);
    Grids[3]->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        // A row of the two-sided sheet carries two entries, each with its own kind: Flag2 for
        // name2 and CrBal, Flag1 for name1 and DbBal. The one-column form has just the left pair
        // and so uses Flag1.
        const bool right = cell.fieldName.compare(s("name2"), Qt::CaseInsensitive) == 0
            || cell.fieldName.compare(s("CrBal"), Qt::CaseInsensitive) == 0;
        const int kind = cell.value(right ? s("Flag2") : s("Flag1")).toInt();
        const bool amount = cell.fieldName.compare(s("DbBal"), Qt::CaseInsensitive) == 0
            || cell.fieldName.compare(s("CrBal"), Qt::CaseInsensitive) == 0;
        if (amount) {
            style.foreground = Qt::red;
            style.font.setBold(true);
        }
        // The kind is applied after the amount style and overrides it. A DbBal cell of kind 110 is
        // first made bold red, then ends as yellow on teal at 10 points; an amount of a kind not
        // listed here keeps the plain bold red.
        if (kind == 11 || kind == 12 || kind == 21 || kind == 22) {
            style.foreground = Qt::red;
            style.background = QColor(0xcc, 0xff, 0xcc);
            style.font.setBold(true);
            style.font.setPointSize(10);
        } else if (kind == 110 || kind == 120 || kind == 210 || kind == 220) {
            style.foreground = Qt::yellow;
            style.background = QColor(0x00, 0x80, 0x80);
            style.font.setBold(true);
            style.font.setPointSize(10);
        } else if (kind == 100 || kind == 200) {
            style.foreground = QColor(0x00, 0xff, 0x00);
            style.background = Qt::red;
            style.font.setBold(true);
            style.font.setPointSize(11);
        }
    });
    return page;
}

QWidget *TAcFinalF::makeDepreciationPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    Grids[4] = named(new Platform::DataGrid(page), "GrDeprctn");
    // The lines of the chosen asset beside the assets, so that the page is no taller than the
    // others.
    auto *grids = new QHBoxLayout;
    grids->addWidget(Grids[4], 3);
    layout->addLayout(grids, 1);
    auto *bottom = new QGridLayout;
    EdInstalments = named(new QLineEdit(page), "EdInstalments");
    LbInstalments = named(new QLabel(page), "LbInstalments");
    bottom->addWidget(new QLabel(s("ح/أقساط الإهلاك"), page), 0, 0);
    bottom->addWidget(EdInstalments, 0, 1);
    bottom->addWidget(LbInstalments, 0, 2);
    const char *const titles[] = {"مجموع الإهلاك", "مجموع الأرصدة الإفتتاحية",
                                  "مجموع أرصدة نهاية الفترة"};
    // Title and box take two grid columns each, so the third pair (i = 2) lies in columns 4 and 5.
    // showResult() fills the boxes by index: depreciation, openings, end balances.
    for (int i = 0; i < 3; ++i) {
        EdDeprTotals[i] = centredBox(page, "EdDeprTotal");
        bottom->addWidget(new QLabel(s(titles[i]), page), 1, 2 * i);
        bottom->addWidget(EdDeprTotals[i], 1, 2 * i + 1);
    }
    bottom->setColumnStretch(2, 1);
    layout->addLayout(bottom);
    GrAssetLines = named(new Platform::DataGrid(page), "GrAssetLines");
    GrAssetLines->setReadOnly(true);
    grids->addWidget(GrAssetLines, 2);
    m_fixed.push_back({EdInstalments, LbInstalments, 16});
    return page;
}

QWidget *TAcFinalF::makeAccumulatedPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    Grids[5] = named(new Platform::DataGrid(page), "GrAccumDepr");
    layout->addWidget(Grids[5], 1);
    auto *bottom = new QGridLayout;
    EdAccumulated = named(new QLineEdit(page), "EdAccumulated");
    LbAccumulated = named(new QLabel(page), "LbAccumulated");
    bottom->addWidget(new QLabel(s("رقم ح/مجمع الإهلاك العام"), page), 0, 0);
    bottom->addWidget(EdAccumulated, 0, 1);
    bottom->addWidget(LbAccumulated, 0, 2, 1, 2);
    bottom->addWidget(new QLabel(s("ملاحظة:") + QLatin1Char(' ')
                                     + s("يجب أن تتبع مجمعات الإهلاك لحساب مجمع الإهلاك العام"),
                                 page), 0, 4, 1, 4);
    const char *const titles[] = {"التكلفة التاريخية", "إهلاك الفترة", "مجمع الإهلاك",
                                  "القيمة الدفترية"};
    // The order is the one showResult() writes: cost, depreciation of the period, accumulated
    // depreciation, book value. makeReport() passes the same boxes on as AccTot1 to AccTot4.
    for (int i = 0; i < 4; ++i) {
        EdAccumTotals[i] = centredBox(page, "EdAccumTotal");
        bottom->addWidget(new QLabel(s(titles[i]), page), 1, 2 * i);
        bottom->addWidget(EdAccumTotals[i], 1, 2 * i + 1);
    }
    layout->addLayout(bottom);
    m_fixed.push_back({EdAccumulated, LbAccumulated, 15});
    return page;
}

void TAcFinalF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    maximiseOnSmallScreen();
    // The fiscal year is read before anything builds: options() falls back on these two dates, and
    // the date choices propose them.
    std::tie(m_yearStart, m_yearEnd) = Reports::optionsFiscalYear();
    DtUpTo->setDateValue(m_yearEnd);
    DtFrom->setDateValue(m_yearStart);
    DtTo->setDateValue(m_yearEnd);

    // With revenues and expenses in place of trading and profit and loss, the trading tab is
    // hidden and not removed. Removing it would shift the later tabs and break the match between
    // tab index and page number.
    if (dm.EradNoTradPrfLos) {
        PageControl1->setTabText(2, s("إيرادات ومصروفات"));
        PageControl1->setTabVisible(1, false);
    }
    Platform::Connection &company = dm.connection();
    CbStore->clear();
    // The first entry carries 0 as its data, which options() passes on as the store number for all
    // stores; the others carry their INVN_NO.
    CbStore->addItem(s("كل المخازن"), 0);
    Platform::Statement stores(company,
                               s("SELECT INVN_NO, INVN_DESC FROM INVENTORY ORDER BY INVN_NO"));
    while (stores.next())
        CbStore->addItem(stores.value(1).toString(), stores.value(0));
    CbStore->setEnabled(dm.UseSubStores);
    CbItemType->clear();
    // The first two entries have no type number and are known by their index: 0 for all types, 1
    // for all but the assets. The types of the table start at index 2 and carry their Num as data,
    // so options() reads currentData() from there on.
    CbItemType->addItem(s("كل أنواع الأصناف"));
    CbItemType->addItem(s("كل الأنواع بدون الأصول"));
    Platform::Statement types(company, s("SELECT Num, Name FROM InvTypes ORDER BY Num"));
    while (types.next())
        CbItemType->addItem(types.value(1).toString(), types.value(0));
    CbCurrency->clear();
    // The order by rowid decides which currency comes first, and the first one is taken as the
    // local currency all over the window.
    Platform::Statement currencies(company,
                                   s("SELECT Cur_Code, Cur_Desc FROM CurTypes ORDER BY rowid"));
    while (currencies.next())
        CbCurrency->addItem(currencies.value(1).toString(), currencies.value(0));
    // Showing this label also switches on the extra sum query in showResult(), which is left out
    // while the label is hidden.
    LbQuantities->setVisible(dm.SumOrdQnt);

    for (const FixedField &field : m_fixed) {
        Core::setNumberInput(field.edit, Core::NumberInput::Whole);
        field.edit->installEventFilter(this);
    }
    // Page 3, the balance sheet, is left out, since openCard() has no account to open from its
    // rows.
    for (int page : {0, 1, 2, 4, 5})
        connect(Grids[page], &QAbstractItemView::doubleClicked, this,
                [this] { run([this] { openCard(); }); });
    for (int page = 0; page < 6; ++page)
        Grids[page]->setReadOnly(true);
    // The row also moves while a page is being built. Those moves are passed over, and
    // showResult() fetches the asset's lines once at the end of the build.
    connect(&m_engine.rows(FinalAccounts::Depreciation), &Platform::Dataset::currentRowChanged,
            this, [this] {
                if (!m_building)
                    run([this] { showAssetLines(); });
            });
    for (int page : {0, 1})
        sortByTitles(Grids[page]);

    // A tag of 0 or 1 opens the window for the stock count alone. The same tag decides moveBySign
    // in options().
    if (tag() <= 1)
        Platform::hidePageTabs(PageControl1);   // the count alone
    if (DmAc)
        DmAc->BalMode = 9;
    showFixedAccounts();
    // Setting the index that is already current emits no signal, so the first build has to be
    // called for explicitly.
    PageControl1->setCurrentIndex(0);
    buildCurrentPage();
}

int TAcFinalF::currentPage() const
{
    return PageControl1->currentIndex();
}

// The change of tab does the rest: currentChanged leads to pageChanged(), which builds the page.
// Asking for the tab already shown builds nothing.
void TAcFinalF::showPage(int page)
{
    PageControl1->setCurrentIndex(page);
}

void TAcFinalF::pageChanged()
{
    // Tab changes before the window is shown are ignored. Afterwards the option groups are
    // switched first, so that the controls on view belong to the page about to be built.
    if (!isShown())
        return;
    const int page = currentPage();
    BSave->setVisible(page == FinalAccounts::Accumulated);
    GbCountOptions->setVisible(page == 0);
    GbFinalOptions->setVisible(page != 0);
    GbSheetForm->setVisible(page == FinalAccounts::BalanceSheet);
    buildCurrentPage();
}

// Gathers the state of the controls into one value. It changes nothing, so it can be called at any
// time; the engine keeps the options of its last build apart, in lastOptions().
FinalAccounts::Options TAcFinalF::options() const
{
    FinalAccounts::Options options;
    const TDataModule1 &dm = *DataModule1;
    // The mode is 1 up to a date, 2 for a period and 9 for the final balances. Up to 30 June gives
    // mode 1, from the start of the fiscal year to 30 June; mode 9 carries the whole fiscal year.
    options.mode = RbUpTo->isChecked() ? 1 : RbPeriod->isChecked() ? 2 : 9;
    options.from = RbPeriod->isChecked() ? DtFrom->dateValue() : m_yearStart;
    options.to = RbUpTo->isChecked() ? DtUpTo->dateValue()
        : RbPeriod->isChecked()     ? DtTo->dateValue()
                                    : m_yearEnd;
    // Both conditions are needed, as RbForeign may be checked while the list still stands on its
    // first entry. The rate is then 1 and the typed text is not read.
    options.foreign = RbForeign->isChecked() && CbCurrency->currentIndex() > 0;
    options.rate = options.foreign ? Platform::typedNumber(EdRate->text()) : 1;
    options.excludeZero = CbExcludeZero->isChecked();
    options.revenuesAndExpenses = dm.EradNoTradPrfLos;
    options.moveBySign = tag() > 1;
    options.oneColumn = CbVertical->isChecked();
    FinalAccounts::CountOptions &count = options.count;
    count.mode = RbCountDated->isChecked()   ? FinalAccounts::CountMode::Dated
        : RbCountOpening->isChecked()        ? FinalAccounts::CountMode::Opening
                                             : FinalAccounts::CountMode::Final;
    count.date = DtCount->dateValue();
    // A list without a choice has the index -1, which becomes 0, the first entry.
    count.balanceFilter = std::max(0, CbBalanceFilter->currentIndex());
    count.priceBasis = std::max(0, CbPriceBasis->currentIndex());
    const int type = CbItemType->currentIndex();
    count.withoutAssets = type == 1;
    if (type > 1)
        count.itemType = CbItemType->currentData().toDouble();
    // A range counts only when both ends are typed; with one of them empty the count covers all
    // items.
    if (RbItemsRange->isChecked() && !EdItemFrom->text().trimmed().isEmpty()
        && !EdItemTo->text().trimmed().isEmpty()) {
        count.itemFrom = Platform::typedNumber(EdItemFrom->text());
        count.itemTo = Platform::typedNumber(EdItemTo->text());
    }
    count.store = std::max(0, CbStore->currentData().toInt());
    return options;
}

// Every build of a page passes through here. Options that are refused show their reason and leave
// the earlier rows, figures and title untouched.
void TAcFinalF::buildCurrentPage()
{
    // The second test stops a build from starting inside another: moving the focus or the rows
    // during the work can fire handlers that ask for one again.
    if (!isShown() || m_building)
        return;
    const FinalAccounts::Options chosen = options();
    if (const auto refused = FinalAccounts::refusal(chosen)) {
        Platform::messages().showMessage(*refused);
        return;
    }
    const int page = currentPage();
    setWindowTitle(page == FinalAccounts::ProfitLoss && chosen.revenuesAndExpenses
                       ? s("حسابات ختامية - إيرادات ومصروفات")
                       : s(Captions[page]));
    // DmAc gets the same mode and dates as the engine, before the build, so that both work on the
    // same period.
    if (DmAc) {
        DmAc->BalMode = chosen.mode;
        DmAc->BalFrom = chosen.from;
        DmAc->BalTo = chosen.to;
        DmAc->GroupParentMode = 1;
    }
    m_building = true;
    // The destructor clears the flag and hides the bar also when the build throws. If m_building
    // stayed set, later calls would return at once and no page could be built again.
    struct Done
    {
        TAcFinalF *window;
        ~Done()
        {
            window->m_building = false;
            window->ProgressBar1->hide();
        }
    } done{this};
    ProgressBar1->show();
    // This comes before showResult() on purpose: it puts the account names into the labels, and a
    // note of the result may then replace one of them. The next build brings the name back.
    showFixedAccounts();
    m_result = m_engine.build(FinalAccounts::Page(page), chosen);
    // The rows are bound before the columns are set, because setColumns() measures the rows to
    // find the widths.
    Grids[page]->setDataset(&m_engine.rows(FinalAccounts::Page(page)));
    setColumns(page);
    showResult();
    Grids[page]->setFocus();
}

void TAcFinalF::setColumns(int page)
{
    // The width is a least width; the title and the rows can make the column wider, as seen below.
    struct Column
    {
        const char *field, *title;
        int width;
    };
    std::vector<Column> columns;
    switch (page) {
    case FinalAccounts::Count:
        // Eighteen columns share the screen's width: their titles take two lines, and each
        // figure's column is as wide as its title or its figures (widened to the rows below).
        columns = {{"Num3", "رقم~الصنف", 50}, {"Name", "اسم الصنف", 120}, {"Unit", "الوحدة", 44},
                   {"TName", "نوع~الصنف", 64}, {"BBAL", "رصيد~بدء", 56},
                   {"LBAL", "رصيد~نهائي", 56}, {"SnfBal", "الرصيد", 56},
                   {"JPrice", "السعر", 56}, {"SnfTot", "مجموع~الصنف", 64},
                   {"LPurPrice", "آخر س.ش.~كل الفترة", 56}, {"LPurBlPrc", "س.آخر~ف.شراء", 56},
                   {"JrdPrice", "سعر~الجرد", 56}, {"M_slpr1", "سعر~بيع 1", 56},
                   {"Msnaeah", "مصنعية", 56}, {"WQnt", "مجموع~وارد", 56},
                   {"WTot", "مبلغ~الوارد", 56}, {"MinPrice", "أقل سعر~شراء", 56},
                   {"MaxPrice", "أكبر سعر~شراء", 56}, {"SQnt", "مجموع~صادر", 56}};
        // The column Msnaeah is kept for WorkType 5 alone. It is always in the list above, so the
        // search finds it and erase() gets a valid place.
        if (DataModule1->WorkType != 5)
            columns.erase(std::find_if(columns.begin(), columns.end(), [](const Column &c) {
                return QLatin1String(c.field) == QLatin1String("Msnaeah");
            }));
        break;
    case FinalAccounts::Trading:
    case FinalAccounts::ProfitLoss:
        columns = {{"MS_NUM", "رقم الحساب", 90}, {"MS_DESC", "اسم الحساب", 300},
                   {"DbtTot", "مجموع مدين", 130}, {"CrdTot", "مجموع دائن", 130},
                   {"DbtBal", "رصيد مدين", 130}, {"CrdBal", "رصيد دائن", 130}};
        break;
    case FinalAccounts::BalanceSheet:
        // In the one-column form the whole sheet is in name1 and DbBal; otherwise name2 and CrBal
        // hold the second side.
        if (CbVertical->isChecked())
            columns = {{"name1", "البيان", 420}, {"DbBal", "الرصيد", 180}};
        else
            columns = {{"name1", "البيان", 330}, {"DbBal", "الرصيد", 150},
                       {"name2", "البيان", 330}, {"CrBal", "الرصيد", 150}};
        break;
    case FinalAccounts::Depreciation:
        columns = {{"MS_NUM", "رقم الحساب", 90}, {"MS_DESC", "اسم الحساب", 280},
                   {"DbtBal", "الإهلاك\nالسنوي", 90}, {"CrdBal", "الرصيد الإفتتاحي\nللأصل", 140},
                   {"CrdTot", "رصيد نهاية\nالفترة", 140},
                   {"DbtTot", "مبلغ الإهلاك\nعن الفترة", 140}};
        break;
    case FinalAccounts::Accumulated:
        columns = {{"MS_NUM", "رقم الحساب", 90}, {"MS_DESC", "اسم الحساب", 260},
                   {"DbtBal", "التكلفة التاريخية", 130}, {"MS_DBBAL", "إهلاك", 80},
                   {"CrdBal", "إهلاك الفترة", 120}, {"DbtTot", "مجمع الإهلاك", 120},
                   {"CrdTot", "القيمة الدفترية", 120}};
        break;
    }
    QStringList fields;
    for (const Column &column : columns)
        fields.append(s(column.field));
    Platform::DataGrid *grid = Grids[page];
    grid->setColumns(fields);
    // A column is at least as wide as its title (each line of it) and the title's margins.
    for (const Column &column : columns) {
        // The title is set before the width is asked for, since titleWidthNeeded() measures it. A
        // column of 56 whose title needs 70 becomes 70; one of 300 stays 300.
        grid->setColumnTitle(s(column.field), s(column.title));
        grid->setColumnWidth(s(column.field),
                             std::max(column.width, Platform::titleWidthNeeded(
                                                        *grid, grid->columnOfField(
                                                                   s(column.field)))));
    }
    if (page == FinalAccounts::Trading || page == FinalAccounts::ProfitLoss) {
        // Rows with InTotal 0 are shown in grey italics. The field is read from the row and has no
        // column of its own.
        grid->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
            if (cell.value(s("InTotal")).toInt() == 0) {
                style.foreground = Qt::darkGray;
                style.font.setItalic(true);
            }
        });
    }
    Platform::widenColumnsToRows(*grid);
    if (page == FinalAccounts::Count) {
        // The width after widening is kept as the full width the names would like. fitCountNames()
        // starts from it at each resize, so a column once narrowed can grow again.
        m_countNamesWidth = grid->columnWidth(grid->columnOfField(s("Name")));
        fitCountNames();
    }
}

void TAcFinalF::fitCountNames()
{
    Platform::DataGrid *grid = Grids[0];
    const int names = grid->columnOfField(s("Name"));
    // A resize can come before the first build, when the grid has no such column or no width has
    // been kept; there is nothing to fit then.
    if (names < 0 || m_countNamesWidth <= 0)
        return;
    // The room the grid's least width counts: its width less its row titles, frame and a
    // vertical scroll bar, shown or not.
    const QHeaderView *rowTitles = grid->verticalHeader();
    const int others = grid->horizontalHeader()->length() - grid->columnWidth(names);
    const int room = grid->width() - 2 * grid->frameWidth()
        - (rowTitles->isHidden() ? 0 : rowTitles->sizeHint().width())
        - grid->verticalScrollBar()->sizeHint().width() - others;
    // Figures too wide for the screen scroll sideways whatever the names give: they stay whole.
    const int least = std::min(CountNamesLeast, m_countNamesWidth);
    // Say the names want 240, so the least is 120. With room for 180 the column gets 180, with
    // room for 500 it stops at 240, and with room for 80 it goes back to 240 and the grid scrolls.
    // Names that want less than 120 use their own width as the least.
    const int width = room < least ? m_countNamesWidth : std::min(room, m_countNamesWidth);
    // An equal width is not set again, which spares the grid a new layout at every resize event.
    if (grid->columnWidth(names) != width)
        grid->setColumnWidth(names, width);
}

void TAcFinalF::showResult()
{
    const int page = currentPage();
    const FinalAccounts::Result &result = m_result;
    EdCount->setText(QString::number(result.rows));
    switch (page) {
    case FinalAccounts::Count: {
        EdCountTotal->setText(amountText(result.total));
        // The quantities are summed over the table the engine has just built, so the sum covers
        // the same filtered items as the grid.
        if (LbQuantities->isVisible()) {
            const QVariant sum = DataModule1->connection().scalar(
                s("SELECT Round(Sum(LBAL), 3) FROM ")
                + Platform::quoteName(m_engine.tableName(FinalAccounts::Count)));
            LbQuantities->setText(s("مجموع الكميات") + QLatin1Char(' ')
                                  + QString::number(sum.toDouble(), 'f', 3));
        }
        break;
    }
    case FinalAccounts::Trading:
    case FinalAccounts::ProfitLoss: {
        // The profit or loss is added to the weaker side so that both totals agree. With 800
        // debit, 1,000 credit and a profit of 200, both boxes show 1,000; with 1,000 debit, 700
        // credit and a loss of 300, the credit side is raised to 1,000.
        const int side = page - 1;
        const bool revenues = DataModule1->EradNoTradPrfLos && page == FinalAccounts::ProfitLoss;
        // Both boxes are emptied first, because makeReport() looks at whether EdLoss is empty to
        // tell a profit from a loss.
        EdProfit[side]->clear();
        EdLoss[side]->clear();
        if (result.profit) {
            LbResult[side]->setText(page == FinalAccounts::Trading ? s("مجمل ربح")
                                    : revenues                     ? s("فائـــــض")
                                                                   : s("صافي ربح"));
            EdProfit[side]->setText(amountText(*result.profit));
            EdDebitTotal[side]->setText(amountText(result.debit + *result.profit));
            EdCreditTotal[side]->setText(amountText(result.credit));
        } else {
            // A result with neither figure also comes this way and shows 0.
            const double loss = result.loss.value_or(0);
            LbResult[side]->setText(page == FinalAccounts::Trading ? s("مجمل خسارة")
                                    : revenues                     ? s("عجــــــز")
                                                                   : s("خسارة"));
            EdLoss[side]->setText(amountText(loss));
            EdDebitTotal[side]->setText(amountText(result.debit));
            EdCreditTotal[side]->setText(amountText(result.credit + loss));
        }
        // A note takes the place of the account name beside the field; without one the name set by
        // showFixedAccounts() stays.
        if (!result.note.isEmpty())
            (page == FinalAccounts::Trading ? LbTrading : LbProfitLoss)->setText(result.note);
        break;
    }
    case FinalAccounts::Depreciation:
        EdDeprTotals[0]->setText(amountText(result.depreciation));
        EdDeprTotals[1]->setText(amountText(result.opening));
        EdDeprTotals[2]->setText(amountText(result.end));
        // Called directly, since the handler of the row change is silent while m_building is set.
        showAssetLines();
        break;
    case FinalAccounts::Accumulated:
        EdAccumTotals[0]->setText(amountText(result.cost));
        EdAccumTotals[1]->setText(amountText(result.depreciation));
        EdAccumTotals[2]->setText(amountText(result.accumulated));
        EdAccumTotals[3]->setText(amountText(result.bookValue));
        if (!result.note.isEmpty())
            LbAccumulated->setText(result.note);
        break;
    default:
        break;
    }
}

// Loads the fixed accounts from Accnts by their key. A missing row or an empty acno converts to 0
// and leaves the field blank, and its label is refreshed with the blank text as well, so no old
// name remains.
void TAcFinalF::showFixedAccounts()
{
    Platform::Connection &company = DataModule1->connection();
    for (const FixedField &field : m_fixed) {
        const QVariant account = company.scalar(s("SELECT acno FROM Accnts WHERE no = :r"),
                                                {{s("r"), field.role}});
        const qint64 number = qint64(account.toDouble());
        field.edit->setText(number > 0 ? QString::number(number) : QString());
        if (field.label)
            Core::ShowAccountName(*this, field.label->objectName(), field.edit->text());
    }
}

// The text is handed on under the same key that showFixedAccounts() reads. The field is not
// rebuilt from here: the new account takes part in the next build.
void TAcFinalF::fixedFieldLeft(const FixedField &field)
{
    if (field.label)
        Core::ShowAccountName(*this, field.label->objectName(), field.edit->text());
    Core::SetFixedAccount(field.edit->text(), field.role);
}

// Fills the small grid beside the depreciation list. Wherever there is nothing to show the grid is
// detached, so that it does not go on showing the lines of the asset before.
void TAcFinalF::showAssetLines()
{
    Platform::Dataset &rows = m_engine.rows(FinalAccounts::Depreciation);
    if (!DmAc || !rows.isActive() || rows.isEmpty()) {
        GrAssetLines->setDataset(nullptr);
        return;
    }
    // The row holds the account of the depreciation, and the asset is the account whose MS_MASAC
    // points to it. If several do, the one with the lowest number is taken.
    const QVariant asset = DataModule1->connection().scalar(
        s("SELECT MS_NUM FROM Facmast WHERE MS_MASAC = :a ORDER BY MS_NUM LIMIT 1"),
        {{s("a"), rows.field(s("MS_NUM")).asFloat()}});
    if (!asset.isValid()) {
        GrAssetLines->setDataset(nullptr);
        return;
    }
    // The amount of the row is given to DmAc before the query is opened, so it is in place when
    // the lines are read.
    DmAc->DeprAmount = rows.field(s("DbtTot")).asFloat();
    // The period comes from the last build and not from the controls, which may have been changed
    // since; the lines thus belong to the rows on view.
    const FinalAccounts::Options &last = m_engine.lastOptions();
    DmAc->OpenQAssKaed(asset.toDouble(), last.from, last.to);
    GrAssetLines->setDataset(&DmAc->QAssKaed);
    GrAssetLines->setColumns(
        {s("Tr_Num"), s("Dl_Date"), s("DebitAm"), s("CreditAm"), s("Dl_rcrd")});
    const char *const titles[][2] = {{"Tr_Num", "رقم الحساب"}, {"Dl_Date", "تاريخ القيد"},
                                     {"DebitAm", "مبلغ مدين"}, {"CreditAm", "مبلغ دائن"},
                                     {"Dl_rcrd", "رقم القيد"}};
    for (const auto &title : titles)
        GrAssetLines->setColumnTitle(s(title[0]), s(title[1]));
}

// Several controls share this filter. A double click on an account or item field opens its search
// and ends here, whereas a loss of focus does its work and still goes on to the base class, so
// that the widget handles it as usual.
bool TAcFinalF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Grids[0] && event->type() == QEvent::Resize)
        fitCountNames();
    // The item-type list takes no typed letters (they would pick a type by its name).
    if (watched == CbItemType && event->type() == QEvent::KeyPress
        && !static_cast<QKeyEvent *>(event)->text().trimmed().isEmpty())
        return true;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // Leaving a field means a commit unless isFocusGoingToAbandon() says otherwise; every field
    // below uses this one test.
    const bool left = event->type() == QEvent::FocusOut && !isFocusGoingToAbandon();
    for (const FixedField &field : m_fixed) {
        if (watched != field.edit)
            continue;
        if (doubleClick) {
            Core::PickAccountIntoEdit(*this, field.edit->objectName());
            run([this, field] { fixedFieldLeft(field); });
            return true;
        }
        if (left)
            run([this, field] { fixedFieldLeft(field); });
    }
    // Both boxes are enabled and disabled together, so testing the first is enough.
    if ((watched == EdItemFrom || watched == EdItemTo) && EdItemFrom->isEnabled()) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (doubleClick) {
            Core::PickItemIntoEdit(*this, box->objectName());
            return true;
        }
        // An empty end gives up the range: checking RbItemsAll rebuilds through its own handler. A
        // filled EdItemFrom does nothing yet, as the second number is still to come.
        if (left) {
            if (box->text().trimmed().isEmpty())
                RbItemsAll->setChecked(true);
            else if (box == EdItemTo)
                run([this] { buildCurrentPage(); });
        }
    }
    if (left && watched == DtCount && RbCountDated->isChecked()) {
        // Without a valid date the choice returns to the final balances, whose handler sets the
        // buttons and builds. A valid date opens the transfer to the closing stock before
        // building.
        if (!DtCount->dateValue().isValid()) {
            RbCountFinal->setChecked(true);
        } else {
            BClosingStock->setEnabled(true);
            run([this] { buildCurrentPage(); });
        }
    }
    if (left && watched == DtUpTo && RbUpTo->isChecked() && DtUpTo->dateValue().isValid())
        run([this] { buildCurrentPage(); });
    if (left && watched == DtTo && RbPeriod->isChecked() && DtFrom->dateValue().isValid()
        && DtTo->dateValue().isValid())
        run([this] { buildCurrentPage(); });
    if (left && watched == EdRate) {
        // A foreign currency without a rate, or a rate without a currency, cannot be used, so the
        // window goes back to the local currency. That path builds as well.
        if (EdRate->text().trimmed().isEmpty() || CbCurrency->currentIndex() <= 0)
            run([this] { localCurrency(); });
        else
            run([this] { buildCurrentPage(); });
    }
    return Reports::ReportWindow::eventFilter(watched, event);
}

// Resets the currency controls as one and builds last, when options() already reads them as local.
// Setting the list from code emits no activated signal, so nothing else is started on the way.
void TAcFinalF::localCurrency()
{
    EdRate->clear();
    EdRate->setEnabled(false);
    CbCurrency->setCurrentIndex(0);
    CbCurrency->setEnabled(false);
    RbLocal->setChecked(true);
    buildCurrentPage();
}

void TAcFinalF::openCard()
{
    const int page = currentPage();
    if (page == FinalAccounts::BalanceSheet)
        return;
    Platform::Dataset &rows = m_engine.rows(FinalAccounts::Page(page));
    if (!rows.isActive() || rows.isEmpty())
        return;
    if (page == FinalAccounts::Count) {
        // The item number is read before the rebuild, which replaces the rows. It is then looked
        // up again; an item that has dropped out of the count, for instance through the balance
        // filter, leaves the last row current.
        const double item = rows.field(s("Num3")).asFloat();
        DataModule1->CardNum = item;
        Admin::openRegisteredWindow(s("TInMstform"), this, 2);
        buildCurrentPage();
        Platform::Dataset &again = m_engine.rows(FinalAccounts::Count);
        if (!again.locate(s("Num3"), item))
            again.last();
        return;
    }
    // The other pages pass the account in CardNum, set before the window opens, and are not
    // rebuilt.
    DataModule1->CardNum = rows.field(s("MS_NUM")).asFloat();
    Admin::openRegisteredWindow(s("TAcmastForm"), this, 2);
}

// The total comes from m_result, that is from the last build, and nothing is counted again. The
// engine answers with a text, which is shown whatever the outcome.
void TAcFinalF::closingStockClick()
{
    Platform::messages().showMessage(m_engine.moveToClosingStock(m_result, options().foreign));
}

void TAcFinalF::openingStockClick()
{
    Platform::messages().showMessage(m_engine.moveToOpeningStock(m_result, options().foreign));
}

void TAcFinalF::editItemClick()
{
    Platform::Dataset &rows = m_engine.rows(FinalAccounts::Count);
    if (!rows.isActive() || rows.isEmpty())
        return;
    // The values are read from Finmast and not from the grid, so the panel starts from what is
    // stored for the item.
    const QVariant item = rows.field(s("Num3")).value();
    Platform::Statement current(DataModule1->connection(),
                                s("SELECT M_BBAL, M_slpr3 FROM Finmast WHERE M_NUM = :n"));
    current.bind({{s("n"), item}});
    if (!current.next())
        return;
    // A NULL is shown as an empty box and not as 0; saveItemClick() keeps the same difference when
    // it reads the boxes back.
    auto shown = [](const QVariant &stored) {
        return stored.isNull() ? QString() : QString::number(stored.toDouble());
    };
    EdItemOpening->setText(shown(current.value(0)));
    EdItemPrice->setText(shown(current.value(1)));
    // The item is remembered on the panel itself. The user may move to another row while editing,
    // and the save still goes to the item whose values were loaded.
    PnEditItem->setProperty("item", item);
    PnEditItem->show();
    EdItemOpening->setFocus();
}

void TAcFinalF::saveItemClick()
{
    const double item = PnEditItem->property("item").toDouble();
    // A text that is no number is refused with its reason, never stored as 0.
    auto number = [](QLineEdit *box) {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            return QVariant();
        // The error is thrown on after the box is focused and its text selected. The save is then
        // skipped and the panel stays open with what was typed.
        try {
            return QVariant(Platform::checkedTypedNumber(text));
        } catch (const Platform::RuleError &) {
            box->setFocus();
            box->selectAll();
            throw;
        }
    };
    // Both boxes are read before anything is saved, so a bad price cannot leave the new opening
    // stored alone.
    const QVariant opening = number(EdItemOpening);
    const QVariant countPrice = number(EdItemPrice);
    m_engine.saveItem(item, opening, countPrice);
    PnEditItem->hide();
    buildCurrentPage();
    // The rebuild has renewed the rows, so the edited item is looked up to make it current again.
    m_engine.rows(FinalAccounts::Count).locate(s("Num3"), item);
}

// The button is visible on the accumulated depreciation page alone, where pageChanged() shows it.
void TAcFinalF::BSaveClick()
{
    m_engine.saveAccumulated(options().foreign);
}

void TAcFinalF::BPrintClick()
{
    // Every page is previewed, also when F10 pressed the button: the preview prints from there.
    if (currentPage() == FinalAccounts::Count) {
        QMenu menu(this);
        QAction *brief = menu.addAction(s("طباعة الجرد مختصر"));
        QAction *full = menu.addAction(s("طباعة الجرد موسع"));
        // Closing the menu without a choice returns null and prints nothing; otherwise the entry
        // picked decides between the brief and the expanded layout.
        QAction *chosen = menu.exec(Platform::menuPlaceBeside(&menu, BPrint));
        if (!chosen)
            return;
        if (std::optional<Platform::Report> report = makeReport(chosen == full))
            Reports::showOrPrint(*report, false);
        Q_UNUSED(brief);
        return;
    }
    if (std::optional<Platform::Report> report = makeReport())
        Reports::showOrPrint(*report, false);
}

// Builds the report from the rows and boxes as they stand, without a new build. A page whose rows
// are not open gives no report, and BPrintClick() then does nothing.
std::optional<Platform::Report> TAcFinalF::makeReport(bool expanded)
{
    const int page = currentPage();
    Platform::Dataset &rows = m_engine.rows(FinalAccounts::Page(page));
    if (!rows.isActive())
        return std::nullopt;
    QString layout = s(Layouts[page]);
    if (page == FinalAccounts::Count && expanded)
        layout = s("InvJrdPrintALL");
    if (page == FinalAccounts::BalanceSheet && CbVertical->isChecked())
        layout = s("BalancePrint");
    Platform::Report report = Platform::Report::fromTemplate(layout);
    report.setDataset(s(DatasetNames[page]), &rows);
    const QString dateFormat = s("dd/MM/yyyy");
    // The layout gets the chosen foreign currency by name, otherwise the first one of the list as
    // the local currency, or an empty text when the list has no entries.
    report.setVariable(s("CurType"), RbForeign->isChecked() && CbCurrency->currentIndex() > 0
                                         ? CbCurrency->currentText()
                                         : (CbCurrency->count() ? CbCurrency->itemText(0)
                                                                : QString()));
    if (page == FinalAccounts::Count) {
        const bool final = RbCountFinal->isChecked();
        report.setVariable(s("JrdTiT"), final ? s("الأرصدة النهائية ") : s("أرصدة تاريخ"));
        report.setVariable(s("jrdDate"),
                           final ? QString() : DtCount->dateValue().toString(dateFormat));
        report.setVariable(s("Brnch"), CbStore->currentText());
        report.setVariable(s("JrdTot"), EdCountTotal->text());
        return report;
    }
    // The dates are all passed whatever the choice; opdate, LastBal and DateBal tell which of the
    // three choices was made, and at most one of them is true.
    report.setVariable(s("opdate"), RbPeriod->isChecked());
    report.setVariable(s("bgdate"), DtFrom->dateValue().toString(dateFormat));
    report.setVariable(s("endate"), DtTo->dateValue().toString(dateFormat));
    report.setVariable(s("LDATE"), m_yearEnd.toString(dateFormat));
    report.setVariable(s("LastBal"), RbFinal->isChecked());
    report.setVariable(s("DateBal"), RbUpTo->isChecked());
    report.setVariable(s("DateDat"), DtUpTo->dateValue().toString(dateFormat));
    if (page == FinalAccounts::Trading || page == FinalAccounts::ProfitLoss) {
        const int side = page - 1;
        report.setVariable(s("lbaldpt"), EdDebitTotal[side]->text());
        report.setVariable(s("lbalcrd"), EdCreditTotal[side]->text());
        report.setVariable(s("ProfTiT"), LbResult[side]->text());
        // An empty loss box means a profit, because showResult() clears both and fills one.
        // ProfTiT carries the matching word.
        report.setVariable(s("ProfToT"), EdLoss[side]->text().isEmpty() ? EdProfit[side]->text()
                                                                         : EdLoss[side]->text());
        // The heading is taken from the tab, so it follows the new name given in FormShow() when
        // the page shows revenues and expenses.
        report.setVariable(s("RepTiT"), page == FinalAccounts::ProfitLoss
                                            ? PageControl1->tabText(2)
                                            : PageControl1->tabText(1));
    }
    if (page == FinalAccounts::Depreciation)
        report.setVariable(s("DeprTot"), EdDeprTotals[0]->text());
    if (page == FinalAccounts::Accumulated)
        for (int i = 0; i < 4; ++i)
            report.setVariable(s("AccTot") + QString::number(i + 1), EdAccumTotals[i]->text());
    return report;
}

// The engine supplies the query of the current page, so the export follows the built rows and not
// the grid. The shared query is closed before it gets its new text, and a page that has not been
// built exports nothing.
void TAcFinalF::BExportClick()
{
    const int page = currentPage();
    if (!m_engine.rows(FinalAccounts::Page(page)).isActive())
        return;
    TDataModule1 &dm = *DataModule1;
    dm.ADOQuery1.close();
    if (!ExportF)
        ExportF = new TExportF(this);
    ExportF->setWindowTitle(s("تصدير ") + PageControl1->tabText(page));
    dm.ADOQuery1.setSql(m_engine.exportSql(FinalAccounts::Page(page)));
    dm.ADOQuery1.open();
    ExportF->ExportDataSet = &dm.ADOQuery1;
    Admin::showMenuWindow(ExportF, false);
}
