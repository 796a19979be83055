/*
 * Runs the bill window over the shared DataModule1 datasets, fbills for the bill and fborder for
 * its lines. Construction builds the controls, then FormShow fits pages and columns to the
 * document type and settings, and tag() picks special openings such as printing a list. Leaving a
 * field passes through fieldLeft to an exit handler that commits the edit before totals are worked
 * out. Source lines picked in accountEntered wait in m_sourcePicks until BsaveClick hands them to
 * the save. The last methods let windows made from this one rearrange its pages and fill item
 * grids and group buttons.
 */
#include "tbillform.h"

#include "documents/billprint.h"
#include "documents/billsave.h"
#include "documents/billshowing.h"
#include "documents/billtotals.h"
#include "documents/tbilldeliveries.h"
#include "documents/tbilist.h"

#include "admin/menuwindows.h"
#include "core/balances.h"
#include "core/currencyrates.h"
#include "core/fixedaccounts.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formlockrules.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/printers.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/figuresdirection.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/latininput.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/windowroom.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

// The bill window last shown. FormShow sets it; closeEvent, the destructor and showPrintingList
// clear it, and only while it still points to the window doing so.
Tbillform *billform = nullptr;

namespace {

// Decodes a literal as UTF-8, which the Arabic captions need; field, column and object names go
// through it too.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The grid's columns in their order, with their titles and widths in characters.
const Documents::LineColumn Columns[] = {
    {"Or_InvNum", "رقم الصنف ", 10},  {"Or_desc", "إسم الصنف ", 32},   {"Or_unit", "الوحدة", 11},
    {"Or_JmlhQnt", "كمية الجملة", 10}, {"Or_Lenght", "طول", 5},          {"Or_Width", "عرض", 5},
    {"Or_Height", "إرتفاع", 5},        {"Or_Cntr", "العدد", 5},           {"Or_qnt", "الكمية ", 12},
    {"Or_qnt2", "بونص", 10},           {"Or_qnt3", "جرام حلة", 10},       {"Or_prc", "السعر ", 12},
    {"Or_descnt", "% الخصم", 6},       {"Or_prc2", "سعر بعد الخصم ", 10}, {"Or_total", "المجموع ", 12},
    {"Or_ExpDate", "ت.الصلاحية", 12},  {"Or_InvNo", "رقم المخزن", 10},    {"InvDesc", "اسم المخزن", 20},
    {"Or_OrigNo", "الرقم الأصلي", 20}, {"Or_Notes", "ملاحظات", 20},       {"Or_SmAmnt", "مبلغ المندوب", 10},
    {"Or_SmPCent", "% نسبة ", 10},
};

} // namespace

// The order matters: connectHandlers connects BSand and PageControl2, which exist only after
// buildControls has run. The tabs are also added before currentChanged is connected, so building
// them does not call PageControl2Change.
Tbillform::Tbillform(QWidget *parent)
    : Documents::LinesWindow("billform", "الفواتير",
                             linesTables({"BlAcNext", "GrpOptions", "Inventory", "InvMast",
                                          "INVExpDate", "Nadel", "FBordSNo"}),
                             false, parent)
{
    buildControls();
    connectHandlers();
    finishCreation();
}

// The pointer is cleared only when it still names this window, so destroying an older window does
// not wipe out the pointer to one shown after it.
Tbillform::~Tbillform()
{
    if (billform == this)
        billform = nullptr;
}

// ---------------------------------------------------------------- controls

void Tbillform::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    // The due date and the VAT choice are placed into the grid returned here, on row 2 from column
    // 6 on, so the header has to be built first.
    QGridLayout *grid =
        buildHeader(layout, {"رقم الفاتورة", "DBEdit5", "DBEdit4", "DBLookupComboBox1", 3});
    // A second name for the AccountRate field: the tab order below and GroupBox3Enter reach the
    // same widget as DBEdit5.
    DBEdit5 = AccountRate;
    auto *due = wwDBDateTimePicker3 = new Platform::DataDatePicker(GroupBox2);
    due->setObjectName(s("wwDBDateTimePicker3"));
    due->setDataField(&bill, s("Bl_EstDate"));
    CBIncVat = new Platform::DataComboBox(GroupBox2);
    CBIncVat->setObjectName(s("CBIncVat"));
    CBIncVat->setItems({s("الاسعار لا تشمل ض.ق.م"), s("الاسـعار  تشـمل ض.ق.م")});
    // Bl_IncVat holds the position of the chosen item: 0 for prices without VAT, 1 for prices with
    // it. documentStarted writes the same 0 or 1, so the order of the two items must not change.
    CBIncVat->setValueMode(Platform::DataComboBox::ValueMode::Index);
    CBIncVat->setDataField(&bill, s("Bl_IncVat"));
    grid->addWidget(new QLabel(s("تاريخ إستحقاق"), GroupBox2), 2, 6);
    grid->addWidget(due, 2, 7, 1, 2);
    grid->addWidget(CBIncVat, 2, 9, 1, 2);

    buildLinesGrid(layout);
    WwDbGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);

    auto *bottom = new QHBoxLayout;
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(s("PageControl2"));
    // Previous movement of the item for the account, with the item's figures, in a smaller type:
    // beside the totals the page has the room of the earlier lines' columns whole and three of
    // their rows only so.
    buildPricesParts(PageControl2, 0.7);
    auto *movement = new QHBoxLayout(TabSheet3);
    movement->setContentsMargins(2, 2, 2, 2);
    movement->setSpacing(4);
    // The earlier lines keep their room while hidden (until first filled): the page does not
    // change its layout under the person typing.
    AcSanfGr->setLeastVisibleRows(3);
    Platform::keepRoomWhenHidden(AcSanfGr);
    AcSanfGr->verticalHeader()->hide();
    // A column dragged wider or hidden changes the header's length, so the grid's minimum width is
    // worked out again each time a section is resized.
    connect(AcSanfGr->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { keepMovementColumnsInSight(); });
    movement->addWidget(AcSanfGr, 1);
    auto *figures = new QVBoxLayout;
    auto *panelGrid = new QGridLayout(Panel4);
    panelGrid->setContentsMargins(4, 2, 4, 2);
    panelGrid->setVerticalSpacing(0);
    for (QLabel *figure : {Label22, Label24, Label38, Label25, Label37})
        figure->setAlignment(Qt::AlignCenter);
    auto *purchaseCaption = new QLabel(s("سعر شراء"), Panel4);
    purchaseCaption->setObjectName(s("LPurchasePrice"));
    // The prices down, in local and in foreign currency across; the store's balance and the
    // account's under them: five short lines, narrow beside the earlier lines.
    panelGrid->addWidget(new QLabel(s("عملة محلية"), Panel4), 0, 1, Qt::AlignCenter);
    panelGrid->addWidget(new QLabel(s("عملة أجنبية"), Panel4), 0, 2, Qt::AlignCenter);
    panelGrid->addWidget(purchaseCaption, 1, 0);
    panelGrid->addWidget(Label24, 1, 1);
    panelGrid->addWidget(Label38, 1, 2);
    panelGrid->addWidget(new QLabel(s("سعر بيع"), Panel4), 2, 0);
    panelGrid->addWidget(Label25, 2, 1);
    panelGrid->addWidget(Label37, 2, 2);
    panelGrid->addWidget(new QLabel(s("رصيد المخزن"), Panel4), 3, 0);
    panelGrid->addWidget(Label22, 3, 1, 1, 2);
    Label20 = new QLabel(Panel4);
    Label20->setObjectName(s("Label20"));
    Label20->setStyleSheet(s("color: maroon; font-weight: bold;"));
    Label20->setAlignment(Qt::AlignCenter);
    Platform::showFiguresLeftToRight(Label20);
    panelGrid->addWidget(new QLabel(s("رصيد الحساب"), Panel4), 4, 0);
    panelGrid->addWidget(Label20, 4, 1, 1, 2);
    figures->addWidget(Panel4);
    figures->addStretch(1);
    movement->addLayout(figures);
    // Salesman, or under work type 3 the waiter.
    TabSheet4 = new QWidget(PageControl2);
    TabSheet4->setObjectName(s("TabSheet4"));
    auto *salesmanGrid = new QGridLayout(TabSheet4);
    // The salesman and the waiter share cells: DBEdit21 and DBEdit16 both stand at row 0, column
    // 1, DBText7 and DBLookupComboBox5 both at row 0, column 3. PageControl2Change shows one pair
    // and hides the other, so both pairs must never be visible together.
    DBEdit21 = boundEdit(TabSheet4, "DBEdit21", "Bl_SaleMan");
    Core::setNumberInput(DBEdit21, Core::NumberInput::Whole);
    DBEdit21->setToolTip(s("انقر مرتين لاختيار المندوب"));
    DBText7 = boundLabel(TabSheet4, "SalesManName");
    DBText7->setObjectName(s("DBText7"));
    DBEdit16 = boundEdit(TabSheet4, "DBEdit16", "Bl_AcNext");
    Core::setNumberInput(DBEdit16, Core::NumberInput::Whole);
    DBLookupComboBox5 = new Platform::DataLookupComboBox(TabSheet4);
    DBLookupComboBox5->setObjectName(s("DBLookupComboBox5"));
    DBLookupComboBox5->setLookup(&dm.Nadel, s("Num"), s("Name"));
    DBLookupComboBox5->setDataField(&bill, s("Bl_AcNext"));
    auto *commissionClass = boundLabel(TabSheet4, "SmNsbhTypeName");
    commissionClass->setObjectName(s("DBTextSm1"));
    auto *commission = boundLabel(TabSheet4, "Bl_SMSAmnt");
    commission->setObjectName(s("DBTextSm2"));
    auto *billPercent = boundEdit(TabSheet4, "DBEdit20", "Bl_expnc4");
    Core::setNumberInput(billPercent, Core::NumberInput::Decimal);
    salesmanGrid->addWidget(new QLabel(s("الرقم"), TabSheet4), 0, 0);
    salesmanGrid->addWidget(DBEdit21, 0, 1);
    salesmanGrid->addWidget(DBEdit16, 0, 1);
    salesmanGrid->addWidget(new QLabel(s("الاسم"), TabSheet4), 0, 2);
    salesmanGrid->addWidget(DBText7, 0, 3);
    salesmanGrid->addWidget(DBLookupComboBox5, 0, 3);
    salesmanGrid->addWidget(new QLabel(s("الفئة"), TabSheet4), 0, 4);
    salesmanGrid->addWidget(commissionClass, 0, 5);
    salesmanGrid->addWidget(new QLabel(s("المبلغ"), TabSheet4), 1, 0);
    salesmanGrid->addWidget(commission, 1, 1);
    salesmanGrid->addWidget(new QLabel(s("نسبة المندوب من الفاتورة %"), TabSheet4), 1, 2);
    salesmanGrid->addWidget(billPercent, 1, 3);
    salesmanGrid->setColumnStretch(3, 1);
    salesmanGrid->setColumnStretch(5, 1);
    salesmanGrid->setRowStretch(2, 1);
    // The waiter's pair starts hidden; PageControl2Change decides again whenever the salesman page
    // becomes current.
    DBEdit16->setVisible(false);
    DBLookupComboBox5->setVisible(false);
    // Cash payment.
    GBCashPay = new QGroupBox(PageControl2);
    GBCashPay->setObjectName(s("GBCashPay"));
    auto *cashGrid = new QGridLayout(GBCashPay);
    DBEdit13 = boundEdit(GBCashPay, "DBEdit13", "Bl_CashAc");
    Core::setNumberInput(DBEdit13, Core::NumberInput::Whole);
    DBEdit15 = boundEdit(GBCashPay, "DBEdit15", "Bl_CashAm");
    cashGrid->addWidget(new QLabel(s("ح/الصندوق"), GBCashPay), 0, 0);
    cashGrid->addWidget(DBEdit13, 0, 1);
    cashGrid->addWidget(new QLabel(s("اسم الحساب"), GBCashPay), 0, 2);
    cashGrid->addWidget(boundLabel(GBCashPay, "CashAcDesc"), 0, 3);
    cashGrid->addWidget(new QLabel(s("المبلغ المدفوع"), GBCashPay), 1, 0);
    cashGrid->addWidget(DBEdit15, 1, 1);
    cashGrid->addWidget(new QLabel(s("المبلغ المتبقي"), GBCashPay), 1, 2);
    cashGrid->addWidget(boundLabel(GBCashPay, "Bl_StillAm"), 1, 3);
    cashGrid->addWidget(new QLabel(s("ر.م السند"), GBCashPay), 1, 4);
    cashGrid->addWidget(boundLabel(GBCashPay, "BL_bill"), 1, 5);
    // Notes.
    TabSheet7 = new QWidget(PageControl2);
    TabSheet7->setObjectName(s("TabSheet7"));
    auto *notesGrid = new QGridLayout(TabSheet7);
    DBMemo1 = new Platform::DataMemo(TabSheet7);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&bill, s("Bl_note"));
    const Documents::DocumentFact facts[] = {
        {"المستخدم", "Bl_user"}, {"ر.م.القيد", "Bl_rcrd"}, {"ر.م.مستند", "Bl_SerNo"},
        {"إنشاء", "CrDate"}, {"تعديل", "UpdDate"}};
    // The facts in one column beside the note, in the smaller type of the earlier lines' page
    // (five short lines in the height of the note), their values as wide as the stamps' date
    // and time: the note has the rest of the page's width.
    notesGrid->setContentsMargins(4, 4, 4, 4);
    QWidget *factsBox = buildFacts(TabSheet7, facts);
    factsBox->setObjectName(s("NoteFacts"));
    notesGrid->addWidget(DBMemo1, 0, 0);
    notesGrid->addWidget(factsBox, 0, 1);
    notesGrid->setColumnStretch(0, 1);
    wwDBGrid2 = buildSerialGrid(PageControl2, "wwDBGrid2");
    PageControl2->addTab(TabSheet3, s("حركة الصنف السابقة"));
    PageControl2->addTab(TabSheet4, s("مندوب المبيعات"));
    PageControl2->addTab(GBCashPay, s("التسديد النقدي"));
    PageControl2->addTab(TabSheet7, s("ملاحظات"));
    PageControl2->addTab(wwDBGrid2, s("رقم المنتج"));
    // The window keeps the room for every tab shown: none scrolls out of sight.
    PageControl2->tabBar()->setUsesScrollButtons(false);
    bottom->addWidget(PageControl2, 1);

    // Totals: the ordinary page and the restaurant page, one shown (no tabs).
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    // Pairs each caption with its field through the label's buddy and then lays the pairs out. The
    // buddy is more than a keyboard aid here: arrangeAmounts and arrangeSalePage find the field of
    // a caption only through it, so a label without one cannot be placed.
    auto amountRows = [](QGroupBox *box, QGridLayout *grid, int rows,
                         std::initializer_list<std::pair<const char *, QWidget *>> fields) {
        QList<QLabel *> labels;
        for (const auto &[caption, field] : fields) {
            auto *label = new QLabel(s(caption), box);
            label->setBuddy(field);
            labels.append(label);
        }
        arrangeAmounts(grid, labels, rows);
        return labels;
    };
    GroupBox3 = new QGroupBox(PageControl1);
    GroupBox3->setObjectName(s("GroupBox3"));
    auto *totalsGrid = new QGridLayout(GroupBox3);
    totalsGrid->setVerticalSpacing(2);
    DbeTotal = boundEdit(GroupBox3, "DbeTotal", "Bl_total", true);
    DbeRpc = boundEdit(GroupBox3, "DbeRpc", "Bl_redpc");
    DbeRedAm = boundEdit(GroupBox3, "DbeRedAm", "Bl_redam");
    DbeNetAm = computedEdit(GroupBox3, "DbeNetAm", "Bl_ntotal");
    DbeVpc = boundEdit(GroupBox3, "DbeVpc", "Bl_vatpc");
    DbeVatAm = computedEdit(GroupBox3, "DbeVatAm", "Bl_vatam");
    DbePayam = boundEdit(GroupBox3, "DbePayam", "Bl_pay");
    DbeServicePc = boundEdit(GroupBox3, "DbeServicePc", "Bl_expnc1");
    DbeServiceAm = computedEdit(GroupBox3, "DbeServiceAm", "Bl_expnc2");
    auto *profit = boundLabel(GroupBox3, "Bl_offer");
    profit->setObjectName(s("DBText11"));
    // Three lines: the gross, net and payable amounts, whose captions are long, share the first
    // column, the amounts of the discount and the VAT the second, the discount percent and the
    // profit of a sales bill the third, whose captions are short: the totals leave the pages
    // beside them the room of the item's earlier lines.
    const QList<QLabel *> totalsLabels = amountRows(
        GroupBox3, totalsGrid, 3,
        {{"المبلغ الاجمالي", DbeTotal}, {"المبلغ بعد الخصم    ", DbeNetAm},
         {"مــبـلــغ الــفــاتـــورة للــــدفـــع ", DbePayam}, {"مبلغ الخصم ", DbeRedAm},
         {"قيمة الضريبة", DbeVpc}, {"مبلغ الضريبة", DbeVatAm}, {"خصم %", DbeRpc},
         {"الربح", profit}});
    // Index 7 is the last pair given above, the profit. The name lets FormShow hide the caption
    // together with the figure, and lets moveProfitToSalePage find it.
    totalsLabels[7]->setObjectName(s("LProfit"));
    // Service on the ordinary page, for companies that charge a service percent.
    auto *serviceLabel = new QLabel(s("الخدمة %"), GroupBox3);
    serviceLabel->setObjectName(s("LService"));
    auto *serviceAmountLabel = new QLabel(s("مبلغ الخدمة"), GroupBox3);
    serviceAmountLabel->setObjectName(s("LServiceAmount"));
    // Eight pairs in three rows fill columns 0 to 5 (the last, place 7, goes to row 1, columns 4
    // and 5), so the service pairs start at column 6. A fourth column of amounts above would
    // collide with them.
    totalsGrid->addWidget(serviceLabel, 0, 6);
    totalsGrid->addWidget(DbeServicePc, 0, 7);
    totalsGrid->addWidget(serviceAmountLabel, 1, 6);
    totalsGrid->addWidget(DbeServiceAm, 1, 7);
    // The restaurant page.
    GroupBox5 = new QGroupBox(PageControl1);
    GroupBox5->setObjectName(s("GroupBox5"));
    auto *restaurantGrid = new QGridLayout(GroupBox5);
    restaurantGrid->setVerticalSpacing(2);
    DBEdit2 = boundEdit(GroupBox5, "DBEdit2", "Bl_total", true);
    DBEdit8 = boundEdit(GroupBox5, "DBEdit8", "Bl_redpc");
    DBEdit9 = boundEdit(GroupBox5, "DBEdit9", "Bl_redam");
    DBEdit10 = computedEdit(GroupBox5, "DBEdit10", "Bl_ntotal");
    DBEdit11 = boundEdit(GroupBox5, "DBEdit11", "Bl_expnc1");
    DBEdit12 = computedEdit(GroupBox5, "DBEdit12", "Bl_expnc2");
    DBEdit6 = boundEdit(GroupBox5, "DBEdit6", "Bl_vatpc");
    DBEdit7 = computedEdit(GroupBox5, "DBEdit7", "Bl_vatam");
    DBEdit3 = boundEdit(GroupBox5, "DBEdit3", "Bl_pay", true);
    // The captions are kept because arrangeSalePage lays this page out again later, in another
    // order or number of rows, and moveProfitToSalePage adds the profit's caption to them.
    m_salePageLabels = amountRows(GroupBox5, restaurantGrid, 3,
               {{"المبلغ الاجمالي", DBEdit2}, {"خصم %", DBEdit8}, {"مبلغ الخصم ", DBEdit9},
                {"المبلغ بعد الخصم    ", DBEdit10}, {"الخدمة %", DBEdit11},
                {"مبلغ الخدمة", DBEdit12}, {"قيمة ض.م %", DBEdit6}, {"مبلغ الضريبة", DBEdit7},
                {"مــبـلــغ الــفــاتـــورة للــــدفـــع ", DBEdit3}});
    for (Platform::DataEdit *amount : {DbeRpc, DbeRedAm, DbeVpc, DbePayam, DbeServicePc, DBEdit8,
                                       DBEdit9, DBEdit11, DBEdit6})
        Core::setNumberInput(amount, Core::NumberInput::Decimal);
    // Covers the amount fields of both pages, since both group boxes are children of PageControl1.
    // The profit is a label and keeps its own width.
    for (auto *amount : PageControl1->findChildren<Platform::DataEdit *>())
        amount->setMaximumWidth(115);
    PageControl1->addWidget(GroupBox3);
    PageControl1->addWidget(GroupBox5);
    // The page not shown takes no room.
    connect(PageControl1, &QStackedWidget::currentChanged, this, [this] {
        for (QWidget *page : {static_cast<QWidget *>(GroupBox3), static_cast<QWidget *>(GroupBox5)})
            page->setSizePolicy(page == PageControl1->currentWidget() ? QSizePolicy::Preferred
                                                                      : QSizePolicy::Ignored,
                                page == PageControl1->currentWidget() ? QSizePolicy::Preferred
                                                                      : QSizePolicy::Ignored);
    });
    // The first page added became current before the handler above was connected, so nothing has
    // yet told the second page to give up its room; it is done by hand once.
    GroupBox5->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The line count and the delete-line button stand above the totals, level with the tabs of
    // the pages beside them: the tabs keep their row whole, the lines keep their height.
    TotalsColumn = new QVBoxLayout;
    TotalsColumn->setSpacing(0);
    auto *strip = new QWidget(this);
    strip->setObjectName(s("LineStrip"));
    LineStrip = new QHBoxLayout(strip);
    LineStrip->setContentsMargins(4, 0, 4, 0);
    LineStrip->addWidget(new QLabel(s("عدد الأصناف"), strip));
    LineStrip->addWidget(Label270);
    LineStrip->addStretch(1);
    LineStrip->addWidget(Button1);
    TotalsColumn->addWidget(strip);
    TotalsColumn->addWidget(PageControl1, 1);
    bottom->addLayout(TotalsColumn);
    layout->addLayout(bottom);

    BSand = addButton("BSand", "تسجيل سند");
    buildDocumentButtons(layout, {BSand}, 1200);
    // Tab goes on from the name through the rest of the header to the lines; Enter on the name
    // goes straight to the lines (enterGoesToLines).
    QWidget *previous = DbeName;
    // These are object names looked up under GroupBox2. A name that matches nothing gives a null
    // widget, and the chain is broken both before and after it, so a renamed field has to be
    // renamed here as well.
    for (const char *name : {"DbeAdrs", "DbeTaxno", "DBEdit5", "wwDBDateTimePicker3", "CBIncVat",
                             "DBEdit14", "DBLookupComboBox1"}) {
        QWidget *next = GroupBox2->findChild<QWidget *>(s(name));
        setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, WwDbGrid1);
    resize(1240, 720);
}

// Sets a minimum width only, so the grid may still grow. It runs on each resize of a column and
// again from FormShow after the bonus column is shown or hidden. The larger of the two widths is
// taken, so a header still shorter than the planned columns does not shrink the grid.
void Tbillform::keepMovementColumnsInSight()
{
    // Its shown columns (their widths as given before the first rows are read), the frame and a
    // scroll bar for more rows than it shows.
    const int columns =
        std::max(AcSanfGr->horizontalHeader()->length(), movementColumnsWidth());
    AcSanfGr->setMinimumWidth(columns + 2 * AcSanfGr->frameWidth()
                              + AcSanfGr->verticalScrollBar()->sizeHint().width());
}

// Needs the controls already built. Handlers run inside runReportingErrors, so that a failure in
// one is reported there rather than thrown into Qt's event loop. focusChanged belongs to the whole
// application, so focusMoved also hears of moves in other windows and has to filter them itself.
void Tbillform::connectHandlers()
{
    auto run = [this](void (Tbillform::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BSand, &QPushButton::clicked, this, run(&Tbillform::BSandClick));
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] {
        Platform::runReportingErrors([this] { PageControl2Change(); });
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        Platform::runReportingErrors([this, from, to] { focusMoved(from, to); });
    });
}

// Posts a pending edit of the header first, then requires an account number above zero. On failure
// the message is shown, the focus goes to the account field and false is returned; the post has
// already taken place by then.
bool Tbillform::headerComplete()
{
    TDataModule1 &dm = *DataModule1;
    if (dm.fbills.isEditing())
        dm.fbills.post();
    if (dm.fbills.field(s("Bl_acno")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب تسجيل رقم الحساب"));
        DbeAcNum->setFocus();
        return false;
    }
    return true;
}

// Sends a field that lost the focus to its exit handler. True means the field is one of this
// window's own, even when nothing was done because it is read-only; false means that it is not
// known here.
bool Tbillform::fieldLeft(QObject *watched)
{
    if (watched == DbePayam) {
        DbePayamExit();
    } else if (watched == DBEdit13) {
        DBEdit13Exit();
    } else if (watched == DBEdit15) {
        // The edit must be committed before moving on to the save button; a read-only field or a
        // refused value stays without that step.
        if (!DBEdit15->isReadOnly() && DBEdit15->commit())
            leaveToSave(DBEdit15);
    } else if (watched == DBMemo1) {
        if (DBMemo1->isReadOnly())
            return true;
        if (notesEnableSave())
            Bsave->setEnabled(true);
        leaveToSave(DBMemo1);
    } else if (watched == DbeRpc || watched == DbeRedAm || watched == DbeVpc
               || watched == DbeServicePc || watched == DBEdit8 || watched == DBEdit9
               || watched == DBEdit11 || watched == DBEdit6) {
        totalsFieldExit();
    } else if (watched == DBEdit3) {
        DBEdit3Exit();
    } else {
        return false;
    }
    return true;
}

// Document types 3, 4 and 13 give classification 3, other types give 2. A sales bill, type 1,
// therefore gets 2.
int Tbillform::accountClassification() const
{
    const int type = DataModule1->DocType;
    return (type == 3 || type == 4 || type == 13) ? 3 : 2;
}

QWidget *Tbillform::fieldAfterNumber() const
{
    return wwDBDateTimePicker1;
}

// Opens the account search for the field clicked. AcSearchClassif is shared state that has to be
// set before the picker is called: 1 for the cash account here, 6 for the salesman in
// DBEdit21DblClick. True is returned for DBEdit16 as well, though under work type 3 that handler
// does nothing.
bool Tbillform::fieldDoubleClicked(QObject *watched)
{
    if (watched == DBEdit21 || watched == DBEdit16) {
        DBEdit21DblClick();
        return true;
    }
    if (watched == DBEdit13) {
        DataModule1->AcSearchClassif = 1;
        Core::PickAccountIntoBill(s("Bl_CashAc"));
        return true;
    }
    return false;
}

void Tbillform::formButtonsUpdated(const QString &)
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    // Guards the reading of Bl_acno below: with no bill at hand the short-circuit leaves the field
    // alone.
    const bool any = bill.isActive() && !bill.isEmpty();
    // A voucher is made from a saved bill, so the button works only while browsing; BSandClick
    // checks the same condition again.
    BSand->setEnabled(any && dm.BrowseMode);
    Button1->setEnabled(isEditing() && WwDbGrid1->hasFocus());
    // Cash payment needs the BilPayAmnt setting and, when there is a bill, an account other than
    // BillCashAccount. A bill made out to that very account leaves the page disabled.
    GBCashPay->setEnabled(dm.BilPayAmnt && (!any
        || bill.field(s("Bl_acno")).asFloat() != dm.BillCashAccount));
    // The balance belongs to the account just entered (accountEntered shows it), so it is wiped
    // once the window is back to browsing.
    if (dm.BrowseMode)
        Label20->clear();
    showLineCount();
    // Buttons given up through leaveOut are hidden again at each update, so an update that shows
    // them does not bring them back.
    for (QPushButton *button : std::as_const(m_leftOut))
        button->setVisible(false);
}

// ---------------------------------------------------------------- showing and closing

void Tbillform::FormShow()
{
    // Set on showing rather than on construction, so the pointer follows the window shown last.
    billform = this;
    TDataModule1 &dm = *DataModule1;
    // The names shown beside codes read afresh.
    showDocumentType({&dm.TCurType, &dm.SMNesbah, &dm.Projects, &dm.Nadel});
    // Totals page: the restaurant one for sales bills under work type 3; the ordinary page
    // shows the service of a company that charges a service percent.
    PageControl1->setCurrentWidget(isRestaurantBill() ? GroupBox5 : GroupBox3);
    // The restaurant page has service fields of its own, so the ones on the ordinary page are
    // shown only for a type 1 bill outside work type 3, and only with UseServicePC set.
    const bool service = dm.DocType == 1 && dm.UseServicePC && !isRestaurantBill();
    // The two captions were local to buildControls and are found again by object name; renaming
    // them there without changing this list would leave a null pointer in the loop.
    for (QWidget *widget : {static_cast<QWidget *>(DbeServicePc),
                            static_cast<QWidget *>(DbeServiceAm),
                            findChild<QWidget *>(s("LService")),
                            findChild<QWidget *>(s("LServiceAmount"))})
        widget->setVisible(service);
    // The profit is figured for sales bills only.
    for (const char *name : {"DBText11", "LProfit"})
        if (QWidget *profit = findChild<QWidget *>(s(name)))
            profit->setVisible(dm.DocType == 1);
    PageControl2->setTabVisible(PageControl2->indexOf(TabSheet4),
                                dm.DocType == 1 && dm.ShowSalesMan);
    PageControl2->setTabVisible(PageControl2->indexOf(GBCashPay), dm.BilPayAmnt);
    PageControl2->setTabVisible(PageControl2->indexOf(wwDBGrid2), dm.ShowSerNo);
    // Hiding the bonus column alters the header's length, hence the new minimum width right after
    // it.
    AcSanfGr->setColumnVisible(s("Or_qnt2"), dm.ShowBonus);
    keepMovementColumnsInSight();
    // Purchase prices are for administrators and holders of PurchaseAllRight. The caption goes
    // with both figures, so no heading is left standing without a value.
    const bool purchasePrices = dm.IsAdmin || dm.PurchaseAllRight;
    for (QWidget *widget : {static_cast<QWidget *>(Label24), static_cast<QWidget *>(Label38),
                            findChild<QWidget *>(s("LPurchasePrice"))})
        widget->setVisible(purchasePrices);
    if (const std::optional<QString> notice = Documents::BillFixedAccountNotice(dm.DocType))
        Platform::messages().showMessage(*notice);
    applyColumns();
    PageControl2->setCurrentWidget(TabSheet7);
    Button1->setEnabled(false);
    showCallersDocument(5);
    // BnewClick has to come first, because StartBillFromDispatch fills the bill being added. The
    // tag stays 9 afterwards: accountEntered then offers no source documents, and BsaveClick
    // passes LinkSerNo to the save.
    if (tag() == 9) {
        // A bill made from the dispatch the caller named.
        BnewClick();
        Documents::StartBillFromDispatch(dm.OpenBillSerNo);
        Bsave->setEnabled(true);
        Dbedit1->setFocus();
    }
    if (tag() == 7) {
        // Every bill of the document list, printed directly; then the window closes.
        Documents::printListedBills();
        // Queued, so that the window closes only after the showing now under way has finished and
        // control is back in the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    showLineCount();
}

// Decides column by column what the lines grid shows, from the settings in DataModule1 and from
// the row of Counters for the current document type. FormShow calls it each time, because the same
// window serves several document types.
void Tbillform::applyColumns()
{
    TDataModule1 &dm = *DataModule1;
    // The two options are read per document type. An invalid QVariant turns to false, so a lookup
    // that yields nothing hides the column instead of failing.
    const QVariant counter = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrgnNo"));
    const QVariant notes = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrdrNotes"));
    applyLineColumns(Columns,
                     {
                         {"Or_qnt3", dm.WorkType == 5},
                         {"Or_InvNo", dm.UseSubStores},
                         {"InvDesc", dm.UseSubStores},
                         {"Or_OrigNo", counter.toBool()},
                         {"Or_Notes", notes.toBool()},
                         {"Or_JmlhQnt", dm.ShowJmlhQnt},
                         {"Or_qnt2", dm.ShowBonus},
                         {"Or_Lenght", dm.SnfLenght},
                         {"Or_Width", dm.SnfWidth},
                         {"Or_Height", dm.SnfHeight},
                         {"Or_Cntr", dm.SnfCntr || dm.ShowCntr},
                         {"Or_ExpDate", dm.ExpDate || dm.WorkType == 6},
                         {"Or_SmAmnt", dm.DocType == 1 && dm.ShowSalesMan},
                         {"Or_SmPCent", dm.DocType == 1 && dm.ShowSalesMan},
                     },
                     {"Or_desc", "InvDesc", "Or_SmAmnt", "Or_SmPCent", "Or_prc2"});
    titleWorkTypeColumns(true);
}

// The base class handles the event while billform still names this window; the pointer is dropped
// only afterwards.
void Tbillform::closeEvent(QCloseEvent *event)
{
    Documents::LinesWindow::closeEvent(event);
    if (billform == this)
        billform = nullptr;
}

QString Tbillform::closingMessage()
{
    return Documents::CloseBill(m_kaed).message;
}

void Tbillform::applyTotals()
{
    Documents::ApplyBillTotals();
}

// ---------------------------------------------------------------- the bill

void Tbillform::documentStarted()
{
    // Fills in a new bill's starting values straight into the fields, without calling edit(), so
    // it relies on the record being open for editing already.
    TDataModule1 &dm = *DataModule1;
    PageControl2->setCurrentWidget(TabSheet3);
    Platform::Dataset &bill = dm.fbills;
    if (dm.DocType == 1) {
        // The standing note is meant for sales bills only. An empty SalesMemo is not written, so
        // whatever Bl_note already holds then stays.
        const QVariant memo = dm.connection().scalar(s("SELECT SalesMemo FROM GroupOptions"));
        if (!memo.toString().isEmpty())
            bill.field(s("Bl_note")).setValue(memo);
        if (dm.UseServicePC)
            bill.field(s("Bl_expnc1")).setValue(dm.ServicePercent);
    }
    // Whether prices include VAT is an option of the document type in Counters. It is stored as 1
    // or 0, the item positions of CBIncVat.
    const bool includesVat =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("IncVat")).toBool();
    bill.field(s("Bl_IncVat")).setValue(includesVat ? 1 : 0);
    showLineCount();
}

void Tbillform::editStarted()
{
    PageControl2->setCurrentWidget(TabSheet3);
    Core::OpenBillItems();
}

// Hands the whole save to saveWith as a callback. Totals are applied once more just before saving,
// so an amount typed last is counted, but not while browsing, when nothing is being edited. The
// sources picked in accountEntered go along with the bill.
void Tbillform::BsaveClick()
{
    TDataModule1 &dm = *DataModule1;
    const bool closed = saveWith([this, &dm] {
        if (!dm.BrowseMode)
            Documents::ApplyBillTotals();
        Documents::SaveBillWithSources(m_kaed, tag() == 9 ? dm.LinkSerNo : 0, m_sourcePicks);
    });
    // A true result means that saveWith closed the window, so no control is touched after it.
    if (closed)
        return;
    // After an ordinary save the focus goes to the new-bill button, ready for the next one. A
    // window opened with tag 5 is left as it is.
    if (tag() != 5 && BNew->isEnabled())
        BNew->setFocus();
}

void Tbillform::BPrintClick()
{
    printWith([] { return Documents::billReport(); });
}

// Opens the voucher window for the saved bill, passing on its account and payable amount. The
// bill's own type, not the shared DocType, decides which voucher type fits; a result of 0 means
// there is none, and the click ends silently.
void Tbillform::BSandClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.BrowseMode) {
        Platform::messages().showMessage(s("يجب حفظ الفاتورة قبل تسجيل سند"));
        return;
    }
    dm.RefreshCountersOptions();
    const int type = dm.fbills.field(s("Bl_type")).asInt();
    const int voucher = Documents::BillVoucherType(type);
    if (voucher == 0)
        return;
    // DocType is shared by the windows and is switched to the voucher's type for the time of the
    // call. It must be set back to the bill's type before the refresh below, which works on the
    // bill again.
    dm.DocType = voucher;
    Admin::openRegisteredWindow(s("TSndfrm"), this, 9, QString(),
                                {{s("BillAccount"), dm.fbills.field(s("Bl_acno")).asString()},
                                 {s("BillPayable"),
                                  QString::asprintf("%10.3f", dm.fbills.field(s("Bl_pay")).asFloat())}});
    dm.DocType = type;
    Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
}

// Follows an account number typed or picked. The bill's accounts are loaded first, then the credit
// limit is checked, the balance shown and saving allowed. Source documents are offered last and
// only while a bill is being added, which a disabled BNew stands for. A bill with tag 9 is passed
// over, as FormShow has already filled it from a dispatch.
void Tbillform::accountEntered()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    Documents::LoadBillAccounts();
    // Credit limit: a warning only, the bill goes on.
    Platform::Statement account(dm.connection(), s("SELECT MS_DBAMNT, MS_LBAL FROM Facmast "
                                                   "WHERE MS_NUM = :a"));
    account.bind({{s("a"), bill.field(s("Bl_acno")).asFloat()}});
    // An account without a row in Facmast gives no warning and the entry goes on.
    if (account.next()) {
        const double limit = account.value(0).toDouble();
        const double balance = account.value(1).toDouble();
        const auto amount = [&dm](double value) {
            return Platform::isolatedFigure(Platform::formatNumber(value, dm.localAmountFormat()));
        };
        // A limit of 0 means no limit is checked. The comparison is strict: with a limit of 1000 a
        // balance of 1000 passes silently, while 1000.01 brings the warning.
        if (limit != 0 && balance > limit)
            Platform::messages().showMessage(
                s(" رصيد الحساب أكبر من مبلغ الاعتماد") + QLatin1Char('\n') + s("مبلغ الاعتماد    ")
                + amount(limit) + QLatin1Char('\n') + s("رصيد الحساب      ") + amount(balance));
    }
    showAccountBalance();
    Bsave->setEnabled(true);
    // A bill being added offers the open source documents of its account.
    if (offersSourceDocuments() && tag() != 9 && !BNew->isEnabled()
        && TBillDeliveries::offer(this, m_sourcePicks, DBMemo1->isEnabled()) > 0)
        WwDbGrid1->setFocus();
}

// Works out the profit of a type 1 bill and stores it in Bl_offer. The record is left in edit
// state, not posted. GroupBox3Enter calls it when the focus enters the ordinary totals.
void Tbillform::showProfit()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    if (bill.field(s("Bl_type")).asInt() != 1)
        return;
    const double profit = Documents::BillProfit();
    // An unchanged profit returns before edit(), so merely passing through the totals does not put
    // the record into edit state.
    if (bill.field(s("Bl_offer")).asFloat() == profit)
        return;
    if (!bill.isEditing())
        bill.edit();
    bill.field(s("Bl_offer")).setValue(profit);
}

// Brings all typed totals into the record before they are worked out again. Both pages are covered
// because they share columns: DbeRpc and DBEdit8, for instance, are both bound to Bl_redpc. The
// first field that refuses its value ends the method, so totals are not recalculated from a
// half-accepted entry.
void Tbillform::totalsFieldExit()
{
    if (auto *edit = qobject_cast<Platform::DataEdit *>(focusWidget()))
        edit->commit();
    for (Platform::DataEdit *edit : {DbeRpc, DbeRedAm, DbeVpc, DbeServicePc, DBEdit8, DBEdit9,
                                     DBEdit11, DBEdit6})
        if (!edit->commit())
            return;
    Documents::ApplyBillTotals();
}

// Here the user typed the payable amount itself. It is read back from Bl_pay after the commit and
// passed to ApplyBillTotals, unlike the other exits, which call it without an amount. A read-only
// or refused field changes nothing.
void Tbillform::DbePayamExit()
{
    if (DbePayam->isReadOnly() || !DbePayam->commit())
        return;
    const double typed = DataModule1->fbills.field(s("Bl_pay")).asFloat();
    Documents::ApplyBillTotals(typed);
    // Shift+Tab keeps its way back through the totals.
    Platform::focusOnward(DBMemo1, m_leftBy);
}

// Checks the cash account against Facmast. A known account opens the amount field and moves on to
// it; an unknown one sets account and amount to 0, locks the amount again and goes on to the save
// button. So an amount cannot be typed until an existing account stands beside it.
void Tbillform::DBEdit13Exit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DBEdit13->commit())
        return;
    Platform::Dataset &bill = dm.fbills;
    const double account = bill.field(s("Bl_CashAc")).asFloat();
    // The short-circuit spares the query for account 0, which counts as unknown. scalar() gives a
    // valid value only when a row was found, so the constant 1 serves as an existence test.
    const bool known = account != 0
        && dm.connection().scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :a"),
                                  {{s("a"), account}}).isValid();
    if (known) {
        DBEdit15->setReadOnly(false);
        Platform::focusOnward(DBEdit15, m_leftBy);
        return;
    }
    if (!bill.isEditing())
        bill.edit();
    bill.field(s("Bl_CashAc")).setValue(0);
    bill.field(s("Bl_CashAm")).setValue(0);
    DBEdit15->setReadOnly(true);
    leaveToSave(DBEdit13);
}

// The exit of the restaurant page's payable field. The notes page is made current before its memo
// gets the focus, since DBMemo1 lies on that page.
void Tbillform::DBEdit3Exit()
{
    if (DBEdit3->isReadOnly() || !DBEdit3->commit())
        return;
    Documents::ApplyBillTotals();
    PageControl2->setCurrentWidget(TabSheet7);
    DBMemo1->setFocus();
}

// Called by focusMoved on entering the ordinary totals. The profit is worked out only while
// editing and once accountRateGiven accepts the currency and rate of the account; the notes page
// comes forward in either case.
void Tbillform::GroupBox3Enter()
{
    if (isEditing()
        && accountRateGiven(DataModule1->fbills.field(Core::accountCurrencyColumn()).asInt(),
                            DBEdit5))
        showProfit();
    PageControl2->setCurrentWidget(TabSheet7);
}

// Handles the keys this window treats specially and leaves the rest to the base class. Returning
// true consumes the event, so the watched widget never sees the key. Escape in the lines is tried
// first.
bool Tbillform::eventFilter(QObject *watched, QEvent *event)
{
    if (linesEscaped(WwDbGrid1, watched, event, [this] { linesEscape(); }))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, so that bit is masked out. Shift, Ctrl
        // or Alt make the key not plain, and it goes on to the base class.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        // The due date follows the account's days or is typed: an arrow meant for the VAT choice
        // beside it does not move it by a day.
        if (watched == wwDBDateTimePicker3 && plain
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down))
            return true;
        if (watched == DbeName && plain && isEditing()
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && enterGoesToLines() == CBIncVat) {
            // The focus moves only when the pending edits are accepted. The key is consumed either
            // way, so a refused edit keeps the person on the name field.
            if (commitEdits())
                CBIncVat->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return Documents::LinesWindow::eventFilter(watched, event);
}

// The VAT choice comes next only if it is built, shown and enabled; otherwise DbeName itself is
// returned. eventFilter compares the result with CBIncVat to know whether to step in.
// isVisibleTo(this) asks about the control within the window, so the answer does not depend on the
// window itself being on screen.
QWidget *Tbillform::enterGoesToLines() const
{
    if (CBIncVat && CBIncVat->isVisibleTo(this) && CBIncVat->isEnabled())
        return CBIncVat;
    return DbeName;
}

// Leaves the lines on Escape. The current row is judged by its description: the test is true only
// when Or_desc is not empty, which settles the fate of a row begun but never filled in. The count
// is refreshed after that, and the focus then goes to the gross amount of whichever totals page is
// showing.
void Tbillform::linesEscape()
{
    Platform::keepOrDropCurrentRow(DataModule1->fborder, [](Platform::Dataset &line) {
        return !line.field(s("Or_desc")).asString().isEmpty();
    });
    showLineCount();
    // Leaving the lines works out the totals (LinesWindow's exit of the grid).
    (PageControl1->currentWidget() == GroupBox5 ? DBEdit2 : DbeTotal)->setFocus();
}

void Tbillform::focusMoved(QWidget *from, QWidget *to)
{
    // Entering a totals box from another control of this window (not back from a message).
    if (!from || !to || from->window() != this || to->window() != this)
        return;
    // Only crossing into the box counts; moving between two fields inside it does nothing, so the
    // profit is not worked out at every Tab. The restaurant page just brings the notes forward.
    if (GroupBox3->isAncestorOf(to) && !GroupBox3->isAncestorOf(from))
        GroupBox3Enter();
    else if (GroupBox5->isAncestorOf(to) && !GroupBox5->isAncestorOf(from))
        PageControl2->setCurrentWidget(TabSheet7);
}

// Prepares a page when it becomes current, whether the user clicked the tab or the code switched
// to it.
void Tbillform::PageControl2Change()
{
    TDataModule1 &dm = *DataModule1;
    QWidget *page = PageControl2->currentWidget();
    if (page == TabSheet4) {
        // Under work type 3 the tab names the waiter instead of the salesman.
        const bool waiter = dm.WorkType == 3;
        DBEdit21->setVisible(!waiter);
        DBText7->setVisible(!waiter);
        DBEdit16->setVisible(waiter);
        // On the cash page an empty account gets the default from GetCashAccount, but only while
        // editing and with the field writable. An account already entered is kept, and simply
        // browsing through the tabs does not open the record for editing.
        DBLookupComboBox5->setVisible(waiter);
    } else if (page == GBCashPay && isEditing() && !DBEdit13->isReadOnly()) {
        Platform::Dataset &bill = dm.fbills;
        if (bill.field(s("Bl_CashAc")).asFloat() != 0)
            return;
        if (!bill.isEditing())
            bill.edit();
        bill.field(s("Bl_CashAc")).setValue(Core::GetCashAccount());
    }
}

// Under work type 3 the page names a waiter, who is chosen from DBLookupComboBox5, so there is no
// account search.
void Tbillform::DBEdit21DblClick()
{
    TDataModule1 &dm = *DataModule1;
    if (dm.WorkType == 3)
        return;
    dm.AcSearchClassif = 6;
    Core::PickAccountIntoBill(s("Bl_SaleMan"));
}

void Tbillform::showAccountBalance()
{
    Platform::Dataset &bill = DataModule1->fbills;
    Label20->setText(Documents::AccountBalanceText(
        bill.field(s("Bl_acno")).asFloat(), bill.field(Core::accountCurrencyColumn()).asInt()));
}

bool Tbillform::isRestaurantBill() const
{
    return DataModule1->DocType == 1 && DataModule1->WorkType == 3;
}

// ---------------------------------------------------------------- windows made from this one

Tbillform::SidePanelRow Tbillform::placeDocumentOnRight()
{
    // The price panel keeps the page's type, and its room while hidden (while browsing): the
    // side panel does not change its layout under the person typing.
    Panel4->setFont(TabSheet3->font());
    // Panel4 sits in a column nested inside the page's layout. The items are walked because that
    // column was not kept as a member; an item holding a widget, such as the earlier lines' grid,
    // has no layout and is skipped.
    QLayout *page = TabSheet3->layout();
    for (int item = 0; item < page->count(); ++item)
        if (QLayout *column = page->itemAt(item)->layout())
            column->removeWidget(Panel4);
    Platform::keepRoomWhenHidden(Panel4);
    // The window's existing layout moves to a new child widget, taking its controls along. This
    // has to happen before the new row is created on the window, because a widget can have only
    // one layout.
    auto *document = new QWidget(this);
    auto *documentLayout = static_cast<QVBoxLayout *>(layout());
    document->setLayout(documentLayout);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(document, 1);
    // Panel4 is in no layout at this point; the caller has to place it, normally in the returned
    // row.
    return {document, row, Panel4};
}

// Gives up buttons a derived window does not use. disconnect(this) also ends the lambda
// connections made with this window as context, so a click could no longer reach its handlers, and
// m_leftOut lets formButtonsUpdated keep them hidden.
void Tbillform::leaveOut(std::initializer_list<QPushButton *> buttons)
{
    for (QPushButton *button : buttons) {
        button->disconnect(this);
        button->setVisible(false);
        m_leftOut.append(button);
    }
}

void Tbillform::hideUnusedPages()
{
    // A hidden page stays in the page control's stack: it takes only the room left to it, so
    // that what it shows (the cash account's name, a long salesman's) never widens the window.
    for (QWidget *page : {TabSheet4, static_cast<QWidget *>(GBCashPay),
                          static_cast<QWidget *>(wwDBGrid2)}) {
        // FormShow sets the visibility of these same three tabs from the settings, so a call made
        // before it can be undone by it.
        PageControl2->setTabVisible(PageControl2->indexOf(page), false);
        page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
}

// Lays caption and field pairs out down the rows first, then across. With three rows, place 4 goes
// to row 1 (4 % 3) with its caption in column 2 (4 / 3 * 2) and its field in column 3. Every label
// needs a buddy, and rows must be above zero.
void Tbillform::arrangeAmounts(QGridLayout *grid, const QList<QLabel *> &labels, int rows)
{
    int place = 0;
    for (QLabel *label : labels) {
        // Both are taken out first, so a pair that is skipped leaves no empty cell and one that
        // moves is not listed twice.
        grid->removeWidget(label);
        grid->removeWidget(label->buddy());
        // A control not shown yet may also report isHidden(), so the attribute is tested too: only
        // a caption hidden on purpose is skipped. The place is not advanced for it, and the next
        // pair closes the gap.
        if (label->testAttribute(Qt::WA_WState_ExplicitShowHide) && label->isHidden())
            continue;
        grid->addWidget(label, place % rows, place / rows * 2);
        grid->addWidget(label->buddy(), place % rows, place / rows * 2 + 1);
        ++place;
    }
}

void Tbillform::arrangeSalePage(const char *payable, int rows, bool percentsApart)
{
    // The gross, net and payable amounts, whose captions are long, share the first column.
    QList<QLabel *> labels = m_salePageLabels;
    // stable_partition keeps the order inside both groups. Starting from fields 2, 8, 9, 10, 11,
    // 12, 6, 7, 3 this gives 2, 10, 3, 8, 9, 11, 12, 6, 7; with percentsApart the next step makes
    // it 2, 10, 3, 9, 12, 7, 8, 11, 6. In three rows the last three then form the percent column.
    std::stable_partition(labels.begin(), labels.end(), [this](QLabel *label) {
        return label->buddy() == DBEdit2 || label->buddy() == DBEdit10
            || label->buddy() == DBEdit3;
    });
    // The percents of the discount, the service and the VAT in the last column, as narrow as
    // a percent: the amounts before it take their room.
    if (percentsApart)
        std::stable_partition(labels.begin(), labels.end(), [this](QLabel *label) {
            return label->buddy() != DBEdit8 && label->buddy() != DBEdit11
                && label->buddy() != DBEdit6;
        });
    arrangeAmounts(static_cast<QGridLayout *>(GroupBox5->layout()), labels, rows);
    const std::pair<QWidget *, const char *> captions[] = {
        {DBEdit2, "المبـــلـــغ الاجـــــمـالــــي"},
        {DBEdit10, "المبـــلـــغ بعـــد الــخــصــم"},
        {DBEdit6, " ض.م %"},
        {DBEdit3, payable}};
    // Captions are matched through the buddy, so this works wherever the layout has put them.
    // Labels of other fields keep their text.
    for (QLabel *label : GroupBox5->findChildren<QLabel *>())
        for (const auto &[field, caption] : captions)
            if (label->buddy() == field)
                label->setText(s(caption));
}

// Moves the profit and its caption from the ordinary page to the sale page. A second call does
// nothing, as the caption is then already in m_salePageLabels. The pair is only added to that list
// and gets its place in the grid from arrangeSalePage, which therefore has to run afterwards.
void Tbillform::moveProfitToSalePage()
{
    auto *caption = findChild<QLabel *>(s("LProfit"));
    auto *profit = findChild<QWidget *>(s("DBText11"));
    if (!caption || !profit || m_salePageLabels.contains(caption))
        return;
    GroupBox3->layout()->removeWidget(caption);
    GroupBox3->layout()->removeWidget(profit);
    caption->setParent(GroupBox5);
    profit->setParent(GroupBox5);
    // Framed and aligned as the amounts beside it.
    if (auto *figure = qobject_cast<QLabel *>(profit)) {
        figure->setFrameShape(QFrame::StyledPanel);
        figure->setAlignment(DBEdit2->alignment());
    }
    m_salePageLabels.append(caption);
}

// Makes the six money fields of the sale page wide enough for a sample of seven whole digits.
// LocalDecimals is held between 2 and 3, so a setting of 0 is measured with two decimals and one
// of 4 with three. The percent fields are left narrow.
void Tbillform::keepSaleAmountsWhole()
{
    // Millions in two or three decimals (four decimals show hundreds of thousands whole: the
    // window keeps to the screen's width).
    const QString widest = Platform::formatNumber(
        8888888.888, TDataModule1::amountFormat(std::clamp(DataModule1->LocalDecimals, 2, 3)));
    for (Platform::DataEdit *amount : {DBEdit2, DBEdit9, DBEdit10, DBEdit12, DBEdit7, DBEdit3})
        Platform::keepTextWhole(amount, widest);
}

// The constructor gives the window the general title, so that title or an empty one means nobody
// has set a caption of its own, and the fallback is used instead.
QString Tbillform::ownCaption(const QString &fallback) const
{
    const QString caption = windowTitle();
    return caption.isEmpty() || caption == s("الفواتير") ? fallback : caption;
}

void Tbillform::readSaleSettings()
{
    TDataModule1 &dm = *DataModule1;
    dm.DefaultPrinterName = Core::Printers::defaultPrinterName();
    // Fixed account 18 replaces RetailSalesAccount only when it is above zero; otherwise the value
    // already in DataModule1 stays.
    const double retail = Core::FixedAccount(18);
    if (retail > 0)
        dm.RetailSalesAccount = retail;
}

// For a derived window that prints a list with its own routine. The tag is 0 while the base class
// handles the event, so the tag 7 branch of FormShow, which prints through printListedBills, is
// not taken; it is 7 again before printList runs. Returns true when a list was printed and the
// closing is queued, false for an ordinary showing.
bool Tbillform::showPrintingList(QShowEvent *event, const std::function<void()> &printList)
{
    const bool printing = tag() == 7;
    if (printing)
        setTag(0);
    Documents::LinesWindow::showEvent(event);
    // FormShow makes billform point to the window being shown; a window made from this one gives
    // that up again at once.
    if (billform == this)
        billform = nullptr;
    if (!printing)
        return false;
    setTag(7);
    Platform::runReportingErrors(printList);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return true;
}

// Sets DocType from the bill at hand before anything is erased, since the shared value may belong
// to another document type. The closing button action runs whether the question was answered yes
// or no, so the buttons end in a known state either way.
void Tbillform::eraseConfirmed(const std::function<void()> &erase, const QString &action)
{
    TDataModule1 &dm = *DataModule1;
    if (dm.fbills.isActive() && !dm.fbills.isEmpty())
        dm.DocType = dm.fbills.field(s("Bl_type")).asInt();
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        Platform::runReportingErrors(erase);
    Core::FormButtonAction(dm.fbills, *this, action);
}

// Builds a read-only list whose rows are chosen whole, one at a time. Column 0 is meant for the
// item's number, as setItemRow fills it, so the titles must count one more than the texts given
// there. The parent owns the grid.
QTableWidget *Tbillform::buildItemsGrid(QWidget *parent, const char *name,
                                        const QStringList &titles)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A long name takes a second line rather than being cut short.
    grid->setWordWrap(true);
    grid->setTextElideMode(Qt::ElideNone);
    // The vertical header is hidden but still governs row heights, which is what lets a wrapped
    // name have its second line.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A negative balance with its minus in front, as in the lines.
    Platform::showFiguresLeftToRight(grid);
    return grid;
}

// Shows the number without decimals or exponent ('f', 0) and keeps the exact double in UserRole,
// where currentItemNumber reads it back. The texts fill the columns from 1 on. The row must
// already exist in the grid, which takes ownership of the items.
void Tbillform::setItemRow(QTableWidget *grid, int row, double number, const QStringList &texts)
{
    auto *numberItem = new QTableWidgetItem(QString::number(number, 'f', 0));
    numberItem->setData(Qt::UserRole, number);
    grid->setItem(row, 0, numberItem);
    for (int column = 0; column < texts.size(); ++column)
        grid->setItem(row, column + 1, new QTableWidgetItem(texts.at(column)));
}

// Makes the empty scrolling box that showGroupButtons fills. That method casts the inner widget's
// layout to QGridLayout, so this nesting of box, panel and grid must be kept. The box takes no
// focus, so choosing a group leaves the keyboard where it was.
QScrollArea *Tbillform::buildGroupButtons(QWidget *parent, const char *name)
{
    auto *box = new QScrollArea(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFocusPolicy(Qt::NoFocus);
    auto *buttons = new QWidget(box);
    auto *grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    box->setWidget(buttons);
    return box;
}

namespace {

// `text` over lines no wider than `width`, broken between words only.
QString wrappedToWidth(const QFontMetrics &metrics, const QString &text, int width)
{
    // Splitting with SkipEmptyParts drops repeated blanks, and an empty text gives an empty
    // result.
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A line is closed only if it already has a word, so a single word wider than the limit
        // gets a line of its own and is neither cut nor looped over. With room for five characters
        // of equal width, "AA BB CC" becomes "AA BB" and "CC".
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

// `text` over at most `most` lines no wider than `width`: whole when it fits, else its end, the
// words it starts with given up for "…", so that names that begin alike still read apart.
QString endToWidth(const QFontMetrics &metrics, const QString &text, int width, int most)
{
    QString shown = wrappedToWidth(metrics, text, width);
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The count is of line breaks, one fewer than lines: with `most` at 2, a text of three lines
    // has 2 breaks and loses its first word. The loop ends when the text fits or one word is left,
    // which is then shown even if it is still too wide.
    while (shown.count(QLatin1Char('\n')) >= most && words.size() > 1) {
        words.removeFirst();
        shown = wrappedToWidth(metrics, QStringLiteral("… ") + words.join(QLatin1Char(' ')),
                               width);
    }
    return shown;
}

} // namespace

// Replaces the buttons in a box made by buildGroupButtons with one per group, sizes the box to
// whole rows and checks the first button. Returns false when there are no groups. With nameLines
// at 0 full names are shown and columns may be reduced; above 0 names are shortened to that many
// lines. Columns must be at least 1, as it is divided by.
bool Tbillform::showGroupButtons(QScrollArea *box, QButtonGroup *buttons,
                                 const QList<MenuGroup> &groups, int width, int columns,
                                 int linesShown, int nameLines)
{
    // buttons() returns its own list, so the group can shrink while the loop runs. Deleting a
    // button also takes it out of the grid.
    for (QAbstractButton *button : buttons->buttons()) {
        buttons->removeButton(button);
        delete button;
    }
    QWidget *panel = box->widget();
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    // The buttons share the box's width, never widening it; a name takes more lines instead,
    // two at most while fewer columns give it that room.
    const int spacing = grid->horizontalSpacing();
    const QFontMetrics metrics = box->fontMetrics();
    // The scroll bar's width is always set aside, so text does not wrap differently once the bar
    // appears. For a width of 400, a bar of 16, spacing 2 and three columns: (400 - 16 - 4) / 3 =
    // 126, less 12 leaves 114. It never goes below 20.
    const auto textWidth = [&](int across) {
        return std::max((width - box->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                         - spacing * (across - 1)) / across - 12,
                        20);
    };
    const auto lines = [&](const QString &name, int across) {
        return int(wrappedToWidth(metrics, name, textWidth(across)).count(QLatin1Char('\n'))) + 1;
    };
    // One column at a time is given up until no name needs more than two lines. At a single column
    // the search stops, and longer names simply take more lines.
    while (nameLines == 0 && columns > 1
           && std::any_of(groups.cbegin(), groups.cend(),
                          [&](const MenuGroup &group) { return lines(group.name, columns) > 2; }))
        --columns;
    int place = 0;
    int lineHeight = 0;
    // Each row as tall as its tallest name (the buttons show only once the event loop runs:
    // the box's own size hint does not count them yet).
    QList<int> rowHeights;
    for (const MenuGroup &group : groups) {
        auto *button = new QPushButton(panel);
        button->setCheckable(true);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The group's own number travels as a property, because the id given to the button group
        // below is only its position.
        button->setProperty("GroupNumber", group.number);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { padding: 3px; } "
            "QPushButton:checked { background: #2a6fb0; color: white; }"));
        // An ignored horizontal size keeps a long name from pushing its column wider than the
        // share worked out above.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        if (lineHeight == 0) {
            button->setText(QStringLiteral("X"));
            lineHeight = button->sizeHint().height();
        }
        // The tooltip keeps the full name, which matters when endToWidth has dropped its first
        // words.
        button->setText(nameLines > 0 ? endToWidth(button->fontMetrics(), group.name,
                                                   textWidth(columns), nameLines)
                                      : wrappedToWidth(button->fontMetrics(), group.name,
                                                       textWidth(columns)));
        button->setToolTip(group.name);
        buttons->addButton(button, place);
        grid->addWidget(button, place / columns, place % columns);
        // The first button of a row opens that row's entry, so last() below always has something
        // to compare with.
        if (place % columns == 0)
            rowHeights.append(0);
        rowHeights.last() = std::max(rowHeights.last(), button->sizeHint().height());
        ++place;
    }
    // Whole rows in sight: as many as `linesShown` one-line rows' height holds, one at least.
    const int spacingY = grid->verticalSpacing();
    // With linesShown 3, a line height of 24 and spacing 2 this is 3 * 26 - 2 = 76: the spacing
    // after the last row does not count. max() keeps it from going negative when no lines are
    // asked for.
    const int most = std::max(linesShown * (lineHeight + spacingY) - spacingY, 0);
    int needed = 0;
    int shown = 0;
    for (const int height : std::as_const(rowHeights)) {
        const int taller = needed + height + (needed > 0 ? spacingY : 0);
        // `shown` grows only while it still equals `needed`, so it stops at the first row that
        // does not fit. For rows of 24, 40 and 24 with a limit of 76 the sums are 24, 66 and 92:
        // shown stays at 66 and needed ends at 92, which turns the scroll bar on. The first row is
        // let in even if it alone is above the limit.
        if (shown == needed && (taller <= most || needed == 0))
            shown = taller;
        needed = taller;
    }
    box->setFixedHeight(shown);
    box->setVerticalScrollBarPolicy(needed > shown ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
    if (place == 0)
        return false;
    // Ids are positions, so id 0 exists as soon as one button was made. setChecked emits the
    // toggled signals but not clicked; a caller that fills its list on clicks has to load the
    // first group itself.
    buttons->button(0)->setChecked(true);
    return true;
}

// Returns the exact number setItemRow stored in UserRole, not the rounded text on screen. No value
// comes back when no row is current or the row has no number item, so callers can tell that apart
// from a number of 0.
std::optional<double> Tbillform::currentItemNumber(const QTableWidget *grid)
{
    if (grid->currentRow() < 0)
        return std::nullopt;
    const QTableWidgetItem *number = grid->item(grid->currentRow(), 0);
    if (!number)
        return std::nullopt;
    return number->data(Qt::UserRole).toDouble();
}
