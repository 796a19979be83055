/*
 * Runs the summary report window whose Tag, 1 to 14, decides the report, the pages and the filters
 * shown. FormShow() fills the lists, prepareForTag() resets the shared m_filter and turns the
 * pages, and DoSql() runs the matching query of m_summaries, then shows its totals and rows. The
 * filter handlers write their choice into m_filter and run DoSql() again; typed numbers and dates
 * are taken when the focus leaves them. Cards, printing and export work on the grid of the current
 * page, so a run must have bound its dataset first. The tables indexed by Tag must stay in step
 * with each other and with the order in which the pages are added.
 */
#include "tinvsumf.h"

#include "reportwindows.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"
#include "platform/clock.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Platform::named;

// Captions and field names alike pass through here as UTF-8 bytes, so the source has to stay saved
// in that encoding or the Arabic texts come out garbled.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Quantities keep this fixed pattern with three decimals; money goes through amount(), which asks
// the data module for its format at each call.
const char *const QuantityFormat = "###,###,##0.000";

QString quantity(double value)
{
    return Platform::formatNumber(value, s(QuantityFormat));
}

QString amount(double value)
{
    return Platform::formatNumber(value, DataModule1->localAmountFormat());
}

// The upper page of each Tag (index 0 unused), and its lower page (-1: none).
const int UpperPage[] = {0, 0, 1, 2, 2, 3, 3, 4, 5, 1, 6, 7, 8, 9, 10};
// Tags that differ only in columns share pages: Tags 2 and 9 both give upper page 1 and lower page
// 1. Tag 10 gives upper page 6 and no lower page, and Tags 7, 8, 11 and 13 share lower page 4,
// which is blank. The numbers are positions in PageControl1 and PageControl2, so adding a page
// anywhere but at the end means renumbering here.
const int LowerPage[] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 1, -1, 4, 5, 4, 6};

// One grid column as buildPages() lists it. makeGrid() splits these into parallel lists of fields,
// titles and widths, which bindGrid() later reads by the same index.
struct Column
{
    const char *field;
    const char *title;
    int width;
};

const char *const NoAccountMessage = "رقم الحساب غير مسجل نقر مزدوج للبحث";

} // namespace

// DataModule1 is dereferenced for m_summaries, so it must exist before this window is made.
// m_summaries in turn must be ready before buildControls(), because the grids remember the
// addresses of its datasets.
TInvSumF::TInvSumF(QWidget *parent)
    : Reports::ReportWindow(parent, "InvSumF", "مجموع صادر ووارد كميات واصناف")
    , m_summaries(*DataModule1)
{
    buildControls();
    Core::MyOnFormCreate(this);
}

TInvSumF::~TInvSumF() = default;

// ---- building

QWidget *TInvSumF::buildFilterPanel()
{
    Panel1 = named(new QWidget(this), "Panel1");
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);

    // The period box builds its own radio buttons and pickers; handTo() then points this class's
    // members at them, so the handlers and eventFilter() can use them directly. The box must
    // therefore be handed over before any of those members is touched.
    m_period = Reports::PeriodBox(Panel1, s(" الفترة "),
                                  {"GroupBoxPeriod", "RadioButton1", "RadioButton2",
                                   "wwDBDateTimePicker1", "wwDBDateTimePicker2"},
                                  {"من", "إلى", false, Reports::PeriodBox::Lock::ReadOnly});
    m_period.handTo(&GroupBoxPeriod, &RadioButton1, &RadioButton2,
                    &wwDBDateTimePicker1, &wwDBDateTimePicker2);
    for (Platform::DataDatePicker *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2})
        picker->setMinimumWidth(130);
    panel->addWidget(GroupBoxPeriod);

    GroupBoxAccount = named(new QGroupBox(s("الحساب"), Panel1), "GroupBoxAccount");
    auto *account = new QGridLayout(GroupBoxAccount);
    RadioButton5 = named(new QRadioButton(s("كل الحسابات"), GroupBoxAccount), "RadioButton5");
    RadioButton6 = named(new QRadioButton(s("تحديد حساب"), GroupBoxAccount), "RadioButton6");
    RadioButton5->setChecked(true);
    Edit3 = named(new QLineEdit(GroupBoxAccount), "Edit3");
    Edit4 = named(new QLineEdit(GroupBoxAccount), "Edit4");
    // Read-only is more than a look here: eventFilter() ignores a double click or a loss of focus
    // on a read-only box. The number box thus takes part in filtering only after RadioButton6 has
    // unlocked it.
    Edit3->setReadOnly(true);
    Edit4->setReadOnly(true);
    Edit4->setFocusPolicy(Qt::NoFocus);
    Edit4->setMinimumWidth(150);
    Core::setNumberInput(Edit3, Core::NumberInput::Whole);
    account->addWidget(RadioButton5, 0, 0);
    account->addWidget(RadioButton6, 0, 1);
    account->addWidget(new QLabel(s("الرقم"), GroupBoxAccount), 1, 0);
    account->addWidget(Edit3, 1, 1);
    account->addWidget(new QLabel(s("الاسم"), GroupBoxAccount), 2, 0);
    account->addWidget(Edit4, 2, 1);
    panel->addWidget(GroupBoxAccount, 1);

    GroupBoxItems = named(new QGroupBox(s("الأصناف"), Panel1), "GroupBoxItems");
    auto *items = new QGridLayout(GroupBoxItems);
    RadioButton3 = named(new QRadioButton(s("الكل"), GroupBoxItems), "RadioButton3");
    RadioButton4 = named(new QRadioButton(s("تحديد"), GroupBoxItems), "RadioButton4");
    RadioButton3->setChecked(true);
    Edit1 = named(new QLineEdit(GroupBoxItems), "Edit1");
    Edit2 = named(new QLineEdit(GroupBoxItems), "Edit2");
    // Both ends of the item range start locked and are unlocked together by RadioButton4;
    // itemsAllClick() locks them again.
    for (QLineEdit *edit : {Edit1, Edit2}) {
        edit->setReadOnly(true);
        Core::setNumberInput(edit, Core::NumberInput::Whole);
    }
    items->addWidget(RadioButton3, 0, 0);
    items->addWidget(RadioButton4, 0, 1);
    items->addWidget(new QLabel(s("من رقم"), GroupBoxItems), 1, 0);
    items->addWidget(Edit1, 1, 1);
    items->addWidget(new QLabel(s("إلى رقم"), GroupBoxItems), 2, 0);
    items->addWidget(Edit2, 2, 1);
    panel->addWidget(GroupBoxItems);

    GroupBoxDocs = named(new QGroupBox(s("المستندات"), Panel1), "GroupBoxDocs");
    auto *docs = new QVBoxLayout(GroupBoxDocs);
    CboxAcdaly = named(new QComboBox(GroupBoxDocs), "CboxAcdaly");
    ComboBox4 = named(new QComboBox(GroupBoxDocs), "ComboBox4");
    ComboBox4->addItems({s("فواتير المبيعات"), s("فواتير المشتريات")});
    CheckBox1 = named(new QCheckBox(s("تجاهل الإرساليات الداخلية"), GroupBoxDocs), "CheckBox1");
    ComboBox5 = named(new QComboBox(GroupBoxDocs), "ComboBox5");
    // The third entry is blank on purpose: choosing it leaves m_filter.direction as it was, so the
    // rows keep the direction last taken.
    ComboBox5->addItems({s("صادر فقط"), s("وارد فقط"), QString()});
    ComboBox6 = named(new QComboBox(GroupBoxDocs), "ComboBox6");
    for (QWidget *control : std::initializer_list<QWidget *>{CboxAcdaly, ComboBox4, CheckBox1,
                                                             ComboBox5, ComboBox6})
        docs->addWidget(control);
    panel->addWidget(GroupBoxDocs, 1);
    return Panel1;
}

namespace {

// Makes a grid without rows or columns and keeps what it will need as dynamic properties. The
// dataset is kept as a bare address, so it must stay in place as long as the grid may be bound;
// here it belongs to m_summaries.
Platform::DataGrid *makeGrid(QWidget *parent, const char *name, Platform::Dataset &rows,
                             std::initializer_list<Column> columns)
{
    auto *grid = named(new Platform::DataGrid(parent), name);
    grid->setReadOnly(true);
    grid->setKeepsColumnsWholeUpToScreen(true);
    grid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // The grid takes its rows and columns once the report has run (bindGrid).
    QStringList fields, titles;
    QList<int> widths;
    for (const Column &column : columns) {
        fields.append(s(column.field));
        titles.append(s(column.title));
        widths.append(column.width);
    }
    grid->setProperty("Fields", fields);
    grid->setProperty("Titles", titles);
    grid->setProperty("Widths", QVariant::fromValue(widths));
    grid->setProperty("Rows", QVariant::fromValue(static_cast<void *>(&rows)));
    // A click on a title sorts the dataset itself, not just the view. Before a run has bound an
    // open dataset the click does nothing. Without DmAc the grid's own sort is used; with it, DmAc
    // sorts and also tells which way the indicator points, if it has an order for that field.
    grid->setSortHandler([](Platform::DataGrid &target, const QString &field) {
        if (!target.dataset() || !target.dataset()->isActive())
            return;
        if (!DmAc) {
            Platform::DataGrid::sortByField(target, field);
            return;
        }
        DmAc->WwDbgridSort(*target.dataset(), field);
        if (const auto order = DmAc->WwDbgridTitImg(field))
            target.setSortIndicator(field, *order);
    });
    return grid;
}

// Shows the report's rows in `grid` with the grid's columns, once they are open.
void bindGrid(Platform::DataGrid *grid)
{
    // Must read back the same type that makeGrid() stored, a Platform::Dataset address held as
    // void pointer, because nothing checks the cast.
    auto *rows = static_cast<Platform::Dataset *>(grid->property("Rows").value<void *>());
    if (!rows || !rows->isActive())
        return;
    // Has to be read before setDataset(), after which the two would be equal even on the first
    // binding.
    const bool again = grid->dataset() == rows;
    grid->setDataset(rows);
    const QStringList fields = grid->property("Fields").toStringList();
    // Columns, titles and widths are set on the first binding only. A later run of the same report
    // just refreshes the rows, and the column setup is not laid down again each time a filter
    // changes.
    if (!again) {
        const QStringList titles = grid->property("Titles").toStringList();
        const QList<int> widths = grid->property("Widths").value<QList<int>>();
        grid->setColumns(fields);
        for (int i = 0; i < fields.size(); ++i) {
            grid->setColumnTitle(fields[i], titles[i]);
            grid->setColumnWidth(fields[i], widths[i]);
        }
    }
    // An account's name of the fifty letters its column holds shows whole.
    for (const char *name : {"MS_DESC", "AcDesc"})
        if (fields.contains(s(name)))
            Platform::keepColumnWideForTexts(*grid, s(name));
}

// A totals box: read-only boxes with their captions, in one row.
QGroupBox *totalsBox(QWidget *parent, std::initializer_list<std::pair<QLineEdit **, const char *>> boxes,
                     std::initializer_list<QLabel **> labels = {})
{
    auto *box = new QGroupBox(s("المجموع"), parent);
    auto *layout = new QGridLayout(box);
    int column = 0;
    auto label = labels.begin();
    for (const auto &[edit, title] : boxes) {
        auto *caption = new QLabel(s(title), box);
        *edit = new QLineEdit(box);
        (*edit)->setReadOnly(true);
        (*edit)->setFocusPolicy(Qt::NoFocus);
        (*edit)->setAlignment(Qt::AlignCenter);
        (*edit)->setMinimumWidth(90);
        layout->addWidget(caption, 0, column);
        layout->addWidget(*edit, 1, column);
        // The labels list may be shorter than the boxes, and a null entry skips a caption. With
        // {nullptr, &LbSpPays} the first caption is passed over, the second is stored in LbSpPays,
        // and the remaining boxes find the list used up.
        if (label != labels.end()) {
            if (*label)
                **label = caption;
            ++label;
        }
        ++column;
    }
    return box;
}

} // namespace

// Builds the grids into PageControl1 and the totals panels into PageControl2, without running any
// query. The order in which pages are added is what UpperPage and LowerPage count, from 0.
void TInvSumF::buildPages()
{
    Reports::InventorySummaries &r = m_summaries;
    PageControl1 = named(new QStackedWidget(this), "PageControl1");
    GridInOut = makeGrid(this, "GridInOut", r.inOut(),
                         {{"Num3", "رقم الصنف", 80}, {"Name", "اسم الصنف", 220},
                          {"Unit", "الوحدة", 60}, {"WQnt", "م.كمية واردة", 100},
                          {"WTot", "م. مبلغ الوارد", 110}, {"WCntr", "م.عدد الوارد", 90},
                          {"SQnt", "م.كمية صادرة", 100}, {"STot", "م. مبلغ الصادر", 110},
                          {"SCntr", "م.عدد الصادر", 90}});
    GridAcStatic = makeGrid(this, "GridAcStatic", r.accountItems(),
                            {{"MS_NUM", "رقم الحساب", 80}, {"MS_DESC", "اسم الحساب", 200},
                             {"Or_InvNum", "رقم الصنف", 80}, {"M_name", "اسم الصنف", 200},
                             {"M_unit", "الوحدة", 60}, {"SQnt", "مجموع الكمية", 100},
                             {"STot", "مجموع المبالغ", 110}, {"SCntr", "مجموع العدد", 90},
                             {"BQnt", "مجموع كمية البونص", 130}});
    GridSalPurPay = makeGrid(this, "GridSalPurPay", r.salesPayments(),
                             {{"AcNum", "رقم الحساب", 80}, {"AcDesc", "اسم الحساب", 200},
                              {"BlSum", "مجموع الفواتير", 110}, {"MxDate", "ت.آخر فاتورة", 90},
                              {"SAmnt", "مجموع التسديد", 110}, {"MxDlDate", "ت.آخر تسديد", 90},
                              {"BBal", "رصيد إفتتاحي", 110}, {"LBal", "رصيد نهائي", 110},
                              {"BlProf", "ارباح", 100}});
    GridMaxSalPur = makeGrid(this, "GridMaxSalPur", r.lastDocuments(),
                             {{"AcNum", "رقم الحساب", 80}, {"AcDesc", "اسم الحساب", 220},
                              {"maxdate", "ت.آخر.فاتورة", 90}, {"Pay", "مبلغها", 110},
                              {"maxdate2", "ت.آخر.سند", 90}, {"Pay2", "مبلغه", 110},
                              {"AcBBal", "رصيد إفتتاحي", 110}, {"AcLBal", "رصيد نهائي", 110}});
    GridMembers = makeGrid(this, "GridMembers", r.members(),
                           {{"MS_NUM", "رقم الحساب", 80}, {"MS_DESC", "اسم الحساب", 220},
                            {"MBirDate", "تاريخ الميلاد", 100}, {"MLoveDate", "تاريخ الزواج", 100},
                            {"MMarBrDate", "ت.م.الزوج/ة", 100}, {"MS_MOBILE", "جوال", 110},
                            {"MS_TEL", "تلفون", 110}});
    GridExpDate = makeGrid(this, "GridExpDate", r.expiry(),
                           {{"M_NUM", "رقم الصنف", 80}, {"M_name", "اسم الصنف", 220},
                            {"M_unit", "الوحدة", 60}, {"ExpDate", "ت-الصلاحية", 100},
                            {"BBalQnt", "كمية مرحلة", 100}, {"WardQnt", "كمية واردة", 100},
                            {"SadrQnt", "كمية صادرة", 100}, {"LBalQnt", "رصيد الكمية", 100}});
    GridMinus = makeGrid(this, "GridMinus", r.negative(),
                         {{"MNum", "رقم الصنف", 90}, {"MName", "اسم الصنف", 260},
                          {"MBal", "الرصيد", 120}, {"MDate", "التاريخ", 110}});
    GridProjTotals = makeGrid(this, "GridProjTotals", r.projectTotals(),
                              {{"Bl_type", "Bl_type", 70}, {"BName", "BName", 200},
                               {"NDebit", "NDebit", 110}, {"NCredit", "NCredit", 110},
                               {"NTotal", "NTotal", 110}, {"VatAm", "VatAm", 110},
                               {"Pay", "Pay", 110}});
    GridProjDocs = makeGrid(this, "GridProjDocs", r.projectDocuments(),
                            {{"BName", "المستند", 150}, {"Bl_num", "الرقم", 80},
                             {"Bl_date", "التاريخ", 90}, {"Bl_acno", "رقم الحساب", 90},
                             {"MS_DESC", "اسم الحساب", 200}, {"NTotal", "الصافي", 110},
                             {"VatAm", "الضريبة", 100}, {"Pay", "المستحق", 110}});
    GridEshtrakat = makeGrid(this, "GridEshtrakat", r.subscriptions(),
                             {{"AcNum", "رقم\nالحساب", 80}, {"AcDesc", "اسم الحساب", 200},
                              {"LBal", "رصيد\nالحساب", 110}, {"MxBDate", "تاريخ أخر\nفاتورة", 90},
                              {"MxEstDate", "نهاية\nالاشتراك", 90},
                              {"MxDlDate", "تاريخ آخر\nتسديد", 90},
                              {"SAmnt", "مجموع\nالتسديد", 110}, {"MS_MOBILE", "جوال", 110}});
    GridPetSale = makeGrid(this, "GridPetSale", r.fuelSales(),
                           {{"MS_NUM", "رقم الحساب", 80}, {"MS_DESC", "اسم الحساب", 200},
                            {"M_NUM", "رقم الصنف", 80}, {"M_name", "اسم الصنف", 200},
                            {"M_unit", "الوحدة", 60}, {"SQnt", "مجموع الكمية", 110},
                            {"STot", "مجموع المبالغ", 110}});
    // This order gives the upper page numbers: GridInOut is 0, GridMinus is 6, GridPetSale is 10.
    // A new grid goes at the end, or the numbers in UpperPage must be shifted. The event filter on
    // each grid catches Enter, which opens the same card as a double click.
    for (Platform::DataGrid *grid : {GridInOut, GridAcStatic, GridSalPurPay, GridMaxSalPur,
                                     GridMembers, GridExpDate, GridMinus, GridProjTotals,
                                     GridProjDocs, GridEshtrakat, GridPetSale}) {
        PageControl1->addWidget(grid);
        grid->installEventFilter(this);
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this] { run([this] { openRowCard(); }); });
    }

    PageControl2 = named(new QStackedWidget(this), "PageControl2");
    // 0: in and out totals with Tag 1's lists
    auto *inOut = new QWidget(PageControl2);
    auto *inOutLayout = new QHBoxLayout(inOut);
    inOutLayout->setContentsMargins(0, 0, 0, 0);
    // Five null entries step over the first five captions, so LbOutCntr and LbInCntr get the sixth
    // and seventh. prepareForTag() hides these together with their boxes when counts are not
    // shown.
    inOutLayout->addWidget(totalsBox(inOut, {{&EdInCount, "عدد الاصناف"},
                                             {&EdOutQnt, "م.كمية صادرة"},
                                             {&EdInQnt, "م.كمية واردة"},
                                             {&EdOutTot, "م.مبلغ صادر"},
                                             {&EdInTot, "م.مبلغ وارد"},
                                             {&EdOutCntr, "م.عدد صادر"},
                                             {&EdInCntr, "م.عدد وارد"}},
                                     {nullptr, nullptr, nullptr, nullptr, nullptr, &LbOutCntr,
                                      &LbInCntr}),
                             1);
    auto *lists = new QGridLayout;
    GroupBox13 = named(new QGroupBox(s("المخزن"), inOut), "GroupBox13");
    auto *storeLayout = new QVBoxLayout(GroupBox13);
    ComboBox1 = named(new QComboBox(GroupBox13), "ComboBox1");
    storeLayout->addWidget(ComboBox1);
    ComboBox2 = named(new QComboBox(inOut), "ComboBox2");
    ComboBox3 = named(new QComboBox(inOut), "ComboBox3");
    ComboBox7 = named(new QComboBox(inOut), "ComboBox7");
    // The order matters: the handler takes entry 1 as yes, so m_filter.withTransfers is true for
    // index 1 and false for index 0.
    ComboBox7->addItems({s("لا"), s("نعم")});
    for (QComboBox *list : {ComboBox1, ComboBox2, ComboBox3, ComboBox7})
        list->setMinimumWidth(150);
    lists->addWidget(new QLabel(s("حساب المبيعات"), inOut), 0, 0);
    lists->addWidget(ComboBox2, 0, 1);
    lists->addWidget(new QLabel(s("حساب المشتريات"), inOut), 1, 0);
    lists->addWidget(ComboBox3, 1, 1);
    lists->addWidget(new QLabel(s("الأرساليات الداخلية"), inOut), 2, 0);
    lists->addWidget(ComboBox7, 2, 1);
    inOutLayout->addLayout(lists);
    inOutLayout->addWidget(GroupBox13);
    // The store list is filled for Tag 1 in any case, but only installations with sub-stores get
    // to see it.
    GroupBox13->setVisible(DataModule1->UseSubStores);
    PageControl2->addWidget(inOut);

    // 1: accounts and items with the parent-account box
    auto *acStatic = new QWidget(PageControl2);
    auto *acLayout = new QHBoxLayout(acStatic);
    acLayout->setContentsMargins(0, 0, 0, 0);
    auto *parentBox = new QGroupBox(s("حسابات تتبع ح/"), acStatic);
    auto *parentLayout = new QGridLayout(parentBox);
    RadioButton17 = named(new QRadioButton(s("كل الحسابات"), parentBox), "RadioButton17");
    RadioButton18 = named(new QRadioButton(s("تحديد حساب"), parentBox), "RadioButton18");
    RadioButton17->setChecked(true);
    Edit23 = named(new QLineEdit(parentBox), "Edit23");
    Edit24 = named(new QLineEdit(parentBox), "Edit24");
    // Works like the account number box of the upper panel: locked until RadioButton18 unlocks it,
    // and ignored by eventFilter() while locked.
    Edit23->setReadOnly(true);
    Edit24->setReadOnly(true);
    Edit24->setFocusPolicy(Qt::NoFocus);
    Core::setNumberInput(Edit23, Core::NumberInput::Whole);
    parentLayout->addWidget(RadioButton17, 0, 0);
    parentLayout->addWidget(RadioButton18, 0, 1);
    parentLayout->addWidget(new QLabel(s("الرقم"), parentBox), 1, 0);
    parentLayout->addWidget(Edit23, 1, 1);
    parentLayout->addWidget(new QLabel(s("الاسم"), parentBox), 1, 2);
    parentLayout->addWidget(Edit24, 1, 3);
    acLayout->addWidget(parentBox, 1);
    acLayout->addWidget(totalsBox(acStatic, {{&EdAcQnt, "الكميات"}, {&EdAcTot, "المبالغ"},
                                             {&EdAcRows, "عدد الاصناف"}, {&EdAcCntr, "العدد"}}),
                        1);
    PageControl2->addWidget(acStatic);

    // 2: sales and payments; 3: last documents
    PageControl2->addWidget(totalsBox(PageControl2,
                                      {{&EdSpBills, "مجموع الفواتير"},
                                       {&EdSpPays, "مجموع التسديد"},
                                       {&EdSpCount, "عدد الحسابات"},
                                       {&EdSpDebit, "مجموع رصيد مدين"},
                                       {&EdSpCredit, "مجموع رصيد دائن"},
                                       {&EdSpProfit, "مجموع الارباح"}},
                                      {nullptr, &LbSpPays}));
    PageControl2->addWidget(totalsBox(PageControl2,
                                      {{&EdLdBills, "مجموع الفواتير"},
                                       {&EdLdPays, "مجموع التسديد"},
                                       {&EdLdCount, "عدد الحسابات"},
                                       {&EdLdDebit, "مجموع رصيد مدين"},
                                       {&EdLdCredit, "مجموع رصيد دائن"}},
                                      {nullptr, &LbLdPays}));
    // 4: no totals
    PageControl2->addWidget(new QWidget(PageControl2));
    // 5: project documents; 6: fuel credit sales
    PageControl2->addWidget(totalsBox(PageControl2,
                                      {{&EdPdCount, "عدد المستندات"}, {&EdPdNet, "مجموع الصافي"},
                                       {&EdPdVat, "مجموع الضريبة"}, {&EdPdPay, "مجموع المستحق"}}));
    PageControl2->addWidget(totalsBox(PageControl2, {{&EdPsQnt, "مجموع الكميات"},
                                                     {&EdPsTot, "مجموع المبالغ"}}));
    // The totals take no more height than they need, which leaves the spare room to the grid
    // above, the one part of the layout with a stretch.
    PageControl2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// Builds the whole window first, then connects the controls. The watched edits and pickers come
// from both buildFilterPanel() and buildPages(), so the event filters can only be installed after
// the two have run.
void TInvSumF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFilterPanel());
    buildPages();
    layout->addWidget(PageControl1, 1);
    layout->addWidget(PageControl2);
    BPrint = addButton("BPrint", "طباعة", "طباعة ");
    BExport = addButton("BExport", "تصدير", "تصدير البيانات إلى إكسل");
    BClose = addButton("BClose", "خروج", "خروج ");
    layout->addLayout(buttonLines({BPrint, BExport, BClose}));

    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { BPrintClick(); }); });
    connect(BExport, &QPushButton::clicked, this, [this] { run([this] { BExportClick(); }); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);

    connect(RadioButton1, &QRadioButton::clicked, this, [this] { run([this] { periodAllClick(); }); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { run([this] { periodPickClick(); }); });
    connect(RadioButton5, &QRadioButton::clicked, this, [this] { run([this] { accountAllClick(); }); });
    // Choosing a single account only unlocks the number box and moves there. The list is not run
    // again until the focus leaves the box and accountLeft() has found the account.
    connect(RadioButton6, &QRadioButton::clicked, this, [this] {
        Edit3->setReadOnly(false);
        Edit3->setFocus();
    });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { run([this] { itemsAllClick(); }); });
    // As with the account, unlocking does not run the report: itemsLeft() does that when Edit2 is
    // left with both ends filled.
    connect(RadioButton4, &QRadioButton::clicked, this, [this] {
        Edit1->setReadOnly(false);
        Edit2->setReadOnly(false);
        Edit1->setFocus();
    });
    // Also reached from parentLeft(), which clicks this button when the number box was left blank,
    // so the clearing and the new run are written once, here.
    connect(RadioButton17, &QRadioButton::clicked, this, [this] {
        run([this] {
            Edit23->clear();
            Edit24->clear();
            Edit23->setReadOnly(true);
            m_filter.parent.reset();
            DoSql();
        });
    });
    connect(RadioButton18, &QRadioButton::clicked, this, [this] {
        Edit23->setReadOnly(false);
        Edit23->setFocus();
    });
    // Shared by the list handlers, which set their part of m_filter first and then call this.
    // While fillLists() is changing the lists, m_filling keeps it from running a report on
    // half-filled lists.
    const auto rerun = [this] {
        if (!m_filling)
            run([this] { DoSql(); });
    };
    // Only Tag 1 takes the kind from this list, by position: 0 invoices, 1 consignments, 2 all
    // documents. On the other Tags the list is hidden and the kind stays 0.
    connect(CboxAcdaly, &QComboBox::activated, this, [this, rerun] {
        m_filter.kind = tag() == 1 ? CboxAcdaly->currentIndex() : 0;
        rerun();
    });
    connect(ComboBox4, &QComboBox::activated, this,
            [this](int index) { run([this, index] { sideChanged(index); }); });
    connect(ComboBox5, &QComboBox::activated, this, [this, rerun](int index) {
        // Entry 0, issues only, is direction 2 and entry 1, receipts only, is direction 1: the
        // numbers run opposite to the list. The blank entry 2 matches neither test, so the old
        // direction is run again.
        if (index == 0)
            m_filter.direction = 2;
        else if (index == 1)
            m_filter.direction = 1;
        rerun();
    });
    connect(ComboBox6, &QComboBox::activated, this, [this, rerun](int index) {
        // Entry 0 means all projects and carries no number, so it becomes an empty option. For the
        // others the number comes from the item's data, not from its position, since project
        // numbers may have gaps.
        m_filter.project = index > 0 ? std::optional<int>(ComboBox6->itemData(index).toInt())
                                     : std::nullopt;
        rerun();
    });
    connect(CheckBox1, &QCheckBox::clicked, this, [this, rerun](bool on) {
        m_filter.ignoreTransfers = on;
        rerun();
    });
    connect(ComboBox1, &QComboBox::activated, this, [this, rerun](int index) {
        m_filter.store = index > 0 ? std::optional<int>(ComboBox1->itemData(index).toInt())
                                   : std::nullopt;
        rerun();
    });
    connect(ComboBox2, &QComboBox::activated, this, [this, rerun](int index) {
        // Account numbers are held as double throughout the filter, unlike the store and project
        // numbers, which are int.
        m_filter.salesAccount = index > 0
            ? std::optional<double>(ComboBox2->itemData(index).toDouble()) : std::nullopt;
        rerun();
    });
    connect(ComboBox3, &QComboBox::activated, this, [this, rerun](int index) {
        m_filter.purchasesAccount = index > 0
            ? std::optional<double>(ComboBox3->itemData(index).toDouble()) : std::nullopt;
        rerun();
    });
    connect(ComboBox7, &QComboBox::activated, this, [this, rerun](int index) {
        m_filter.withTransfers = index == 1;
        rerun();
    });
    for (QWidget *watched : std::initializer_list<QWidget *>{Edit1, Edit2, Edit3, Edit23,
                                                             wwDBDateTimePicker1,
                                                             wwDBDateTimePicker2})
        watched->installEventFilter(this);
    // The window starts on the whole period, so the pickers are locked until RadioButton2 is
    // chosen.
    m_period.lockPickers(true);
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1180, 700);
}

// ---- showing

void TInvSumF::fillLists()
{
    Platform::Connection &company = DataModule1->connection();
    m_filling = true;
    CboxAcdaly->clear();
    if (tag() == 1) {
        CboxAcdaly->addItems({s("فواتير المبيعات والمشتريات"), s("ارساليات المبيعات والمشتريات"),
                              s("كل المستندات - كل الوارد والصادر")});
    } else {
        // Although the list is hidden for these Tags, makeReport() still reads its current text.
        // Tag 14, for example, prints this first entry as its document kind.
        CboxAcdaly->addItem(s("كل انواع المستندات"));
        // Desc is quoted because it is a reserved word of SQL; unquoted, it would be read as the
        // sort keyword.
        Platform::Statement types(company, s("SELECT \"Desc\", Counter_No FROM Counters "
                                             "WHERE Flag IN (1, 2) ORDER BY Counter_No"));
        while (types.next())
            CboxAcdaly->addItem(types.value(0).toString(), types.value(1));
    }
    ComboBox6->clear();
    ComboBox6->addItem(s("كل المشاريع"));
    {
        Platform::Statement projects(company, s("SELECT Name, Num FROM Projects ORDER BY Num"));
        while (projects.next())
            ComboBox6->addItem(projects.value(0).toString(), projects.value(1));
    }
    // These lists sit on the lower page that Tag 1 alone shows, so the other Tags are spared the
    // queries and leave them empty.
    if (tag() == 1) {
        const struct { QComboBox *list; const char *column; } accountLists[] = {
            {ComboBox2, "M_SALEAC"}, {ComboBox3, "M_PUREAC"}};
        for (const auto &entry : accountLists) {
            entry.list->clear();
            entry.list->addItem(s("كل الحسابات"));
            // Offers only accounts that some row of Finmast names in that column. A column name
            // cannot be bound as a parameter, so it is joined in from the two constants above.
            Platform::Statement accounts(company, s("SELECT MS_DESC, MS_NUM FROM Facmast WHERE "
                                                    "MS_NUM IN (SELECT ") + s(entry.column)
                                                      + s(" FROM Finmast) ORDER BY MS_NUM"));
            while (accounts.next())
                entry.list->addItem(accounts.value(0).toString(), accounts.value(1));
        }
        ComboBox1->clear();
        ComboBox1->addItem(s("كل المخازن"));
        Platform::Statement stores(company, s("SELECT INVN_DESC, INVN_No FROM INVENTORY "
                                              "ORDER BY INVN_No"));
        while (stores.next())
            ComboBox1->addItem(stores.value(0).toString(), stores.value(1));
    }
    // A list that was not filled for this Tag has no entry 0 and gets -1, no choice. The activated
    // signal is sent for a user's choice and not for setCurrentIndex(), so this reset starts no
    // run.
    for (QComboBox *list : {CboxAcdaly, ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5,
                            ComboBox6, ComboBox7})
        list->setCurrentIndex(list->count() ? 0 : -1);
    m_filling = false;
}

// Sets the window up for its Tag: filter, pages, then the boxes that make sense there. It has to
// come after fillLists() and before DoSql(), since it throws away whatever m_filter held.
void TInvSumF::prepareForTag()
{
    const int t = tag();
    // Keeps the Tag inside the fifteen entries of UpperPage and LowerPage. DoSql() runs nothing
    // for such a Tag either.
    if (t < 1 || t > 14)
        return;
    m_filter = {};
    // These are the values sideChanged() sets for sales, the first entry of ComboBox4, so the
    // filter agrees with the list before the user touches it. Tags 3 and 4 start from 2, Tags 5
    // and 6 from 57; a change here must be made there too.
    if (t == 3 || t == 4)
        m_filter.secondType = 2;
    else if (t == 5 || t == 6)
        m_filter.secondType = 57;
    PageControl1->setCurrentIndex(UpperPage[t]);
    if (LowerPage[t] >= 0)
        PageControl2->setCurrentIndex(LowerPage[t]);

    // Tags 3 to 6 are the reports on sales or purchases by account. They take the side list
    // ComboBox4 and have no item range.
    const bool group = t >= 3 && t <= 6;
    GroupBoxItems->setVisible(!group && t != 7 && t != 11 && t != 12 && t != 13);
    GroupBoxAccount->setVisible(t != 7 && t != 8 && t != 11 && t != 12);
    CboxAcdaly->setVisible(t == 1);
    ComboBox4->setVisible(group);
    ComboBox5->setVisible(t == 2 || t == 9);
    CheckBox1->setVisible(t == 2 || t == 9);
    ComboBox6->setVisible(t == 2 || t == 11 || t == 12);
    // The box is shown when at least one control in it is, so its condition is the union of the
    // conditions above; a control shown for a further Tag needs that Tag here as well.
    GroupBoxDocs->setVisible(t == 1 || group || t == 2 || t == 9 || t == 11 || t == 12);
    Panel1->setVisible(t != 10);
    PageControl2->setVisible(t != 10);
    for (QPushButton *button : {BPrint, BExport})
        button->setVisible(t != 7 && t != 10);

    // The hidden state set here is read again by showRows(), which hides the two count columns of
    // the grid to match.
    if (t == 1) {
        const bool counts = DataModule1->SetShowCntrValue();
        for (QWidget *widget : std::initializer_list<QWidget *>{EdInCntr, EdOutCntr, LbInCntr,
                                                                LbOutCntr})
            widget->setVisible(counts);
    }
    // Tag 3 shares its page with Tag 4 but lists no payments, so the payments total goes, caption
    // and box together. Tag 5 does the same against Tag 6 below, and showRows() hides the matching
    // columns.
    for (QWidget *widget : std::initializer_list<QWidget *>{EdSpPays, LbSpPays})
        widget->setVisible(t != 3);
    for (QWidget *widget : std::initializer_list<QWidget *>{EdLdPays, LbLdPays})
        widget->setVisible(t != 5);
    // The negative balances take no filter and have no totals, so they are run once here; DoSql()
    // returns at its default case for this Tag.
    if (t == 10) {
        m_summaries.runNegative();
        showRows();
    }
}

// Puts the rows of the report into its grid, with the columns the Tag shows.
void TInvSumF::showRows()
{
    Platform::DataGrid *grid = currentGrid();
    if (!grid)
        return;
    // Comes before the column changes below, because a grid has no columns to hide until its first
    // binding.
    bindGrid(grid);
    const int t = tag();
    if (t == 1 && GridInOut->dataset()) {
        // isHidden() tells whether the box itself was hidden. isVisible() would also be false
        // while the window or the page around it is not yet on screen, and the count columns would
        // then vanish on the first run.
        const bool counts = !EdInCntr->isHidden();
        GridInOut->setColumnVisible(s("WCntr"), counts);
        GridInOut->setColumnVisible(s("SCntr"), counts);
    }
    // One grid serves two reports: Tag 9 shows the bonus quantity in place of the quantity and
    // amount that Tag 2 shows.
    if (GridAcStatic->dataset()) {
        GridAcStatic->setColumnVisible(s("BQnt"), t == 9);
        GridAcStatic->setColumnVisible(s("SQnt"), t != 9);
        GridAcStatic->setColumnVisible(s("STot"), t != 9);
    }
    if (GridSalPurPay->dataset()) {
        GridSalPurPay->setColumnVisible(s("SAmnt"), t != 3);
        GridSalPurPay->setColumnVisible(s("MxDlDate"), t != 3);
    }
    if (GridMaxSalPur->dataset()) {
        GridMaxSalPur->setColumnVisible(s("Pay2"), t != 5);
        GridMaxSalPur->setColumnVisible(s("maxdate2"), t != 5);
    }
    // Each run starts the list at its top row rather than wherever the dataset was left.
    if (grid->dataset() && grid->dataset()->isActive())
        grid->dataset()->first();
    if (isVisible())
        grid->setFocus();
}

// The order is fixed: the lists go to their first entries, the filter is cleared to match, and
// only then is the report run. Running first would use the choices left in m_filter.
void TInvSumF::FormShow()
{
    maximiseOnSmallScreen();
    fillLists();
    m_period.setDates(QDate(), QDate());
    m_period.lockPickers(true);
    prepareForTag();
    DoSql();
}

// ---- filters

void TInvSumF::periodAllClick()
{
    RadioButton1->setChecked(true);
    m_filter.from.reset();
    m_filter.to.reset();
    m_period.setDates(QDate(), QDate());
    m_period.lockPickers(true);
    DoSql();
}

// Proposes the current month up to today: on the 17th, the pickers show the 1st to the 17th.
// Nothing is run yet; periodLeft() takes the dates, changed or not, when the focus leaves the
// period box.
void TInvSumF::periodPickClick()
{
    RadioButton2->setChecked(true);
    const QDate today = Platform::Clock::today();
    m_period.setDates(QDate(today.year(), today.month(), 1), today);
    m_period.lockPickers(false);
    wwDBDateTimePicker1->setFocus();
}

void TInvSumF::periodLeft()
{
    const QDate from = wwDBDateTimePicker1->dateValue();
    const QDate to = wwDBDateTimePicker2->dateValue();
    // With one date missing the filter keeps its last period and nothing is run, so m_filter gets
    // both ends or neither from here.
    if (!RadioButton2->isChecked() || !from.isValid() || !to.isValid())
        return;
    m_filter.from = from;
    m_filter.to = to;
    DoSql();
}

// Also the way back when accountLeft() finds the box blank or the number unknown, hence it checks
// the radio button itself instead of relying on a click.
void TInvSumF::accountAllClick()
{
    RadioButton5->setChecked(true);
    Edit3->clear();
    Edit4->clear();
    Edit3->setReadOnly(true);
    m_filter.account.reset();
    DoSql();
}

// Shows the name of the account typed in `number`; false (after saying so) when there is none.
bool TInvSumF::lookUpAccount(QLineEdit *number, QLineEdit *name)
{
    // The number is bound as a typed parameter through typedNumber(), the same conversion the
    // callers use for the filter, so the account looked up is the one the report is run for.
    const QVariant found = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
        {{s("n"), Platform::typedNumber(number->text())}});
    if (!found.isValid()) {
        Platform::messages().showMessage(s(NoAccountMessage));
        return false;
    }
    name->setText(found.toString());
    return true;
}

void TInvSumF::accountLeft()
{
    // The blank test comes first, so an empty box returns quietly to all accounts, while an
    // unknown number gets the message from lookUpAccount() before it does.
    if (Edit3->text().trimmed().isEmpty() || !lookUpAccount(Edit3, Edit4)) {
        accountAllClick();
        return;
    }
    m_filter.account = Platform::typedNumber(Edit3->text());
    DoSql();
}

// Unlike accountLeft(), an unknown number does not switch back to all accounts: the number stays
// in the box to be corrected, the parent restriction is dropped, and the rows on screen remain
// those of the last run.
void TInvSumF::parentLeft()
{
    if (Edit23->text().trimmed().isEmpty()) {
        // A clicked signal comes even if the button is already checked, so its handler clears the
        // boxes and runs the report in either case.
        RadioButton17->click();
        return;
    }
    if (!lookUpAccount(Edit23, Edit24)) {
        Edit24->clear();
        m_filter.parent.reset();
        return;
    }
    m_filter.parent = Platform::typedNumber(Edit23->text());
    DoSql();
}

void TInvSumF::itemsAllClick()
{
    RadioButton3->setChecked(true);
    Edit1->clear();
    Edit2->clear();
    Edit1->setReadOnly(true);
    Edit2->setReadOnly(true);
    m_filter.fromItem.reset();
    m_filter.toItem.reset();
    DoSql();
}

void TInvSumF::itemsLeft()
{
    // A range needs both ends. With either one blank, both boxes are cleared and locked and the
    // report covers all items.
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()) {
        itemsAllClick();
        return;
    }
    itemRange();
    DoSql();
}

// Copies the two boxes into m_filter without checking them; itemsLeft() and DoSql() both make sure
// beforehand that neither is blank.
void TInvSumF::itemRange()
{
    m_filter.fromItem = Platform::typedNumber(Edit1->text());
    m_filter.toItem = Platform::typedNumber(Edit2->text());
}

// Sets the pair of document types for the chosen side. Sales give 1 with 2 on Tags 3 and 4, or 1
// with 57 on Tags 5 and 6; purchases give 3 with 1, or 3 with 58.
void TInvSumF::sideChanged(int index)
{
    const bool purchases = index == 1;
    m_filter.firstType = purchases ? 3 : 1;
    if (tag() == 3 || tag() == 4)
        m_filter.secondType = purchases ? 1 : 2;
    else
        m_filter.secondType = purchases ? 58 : 57;
    DoSql();
}

bool TInvSumF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // A double click in an unlocked number box opens the search for an account or an item, which
    // writes into the box by its object name. The names given in the build methods are thus part
    // of the working, not just labels. The event stops here, so the edit does not also select its
    // text.
    if (type == QEvent::MouseButtonDblClick && edit && !edit->isReadOnly()) {
        if (edit == Edit3 || edit == Edit23)
            Core::PickAccountIntoEdit(*this, edit->objectName());
        else if (edit == Edit1 || edit == Edit2)
            Core::PickItemIntoEdit(*this, edit->objectName());
        return true;
    }
    // Leaving a box is what applies it, so a focus change that isFocusGoingToAbandon() reports, or
    // one while the window is hidden, must not start a lookup or a run.
    if (type == QEvent::FocusOut && !isFocusGoingToAbandon() && isVisible()) {
        if (edit && !edit->isReadOnly()) {
            if (edit == Edit3)
                run([this] { accountLeft(); });
            else if (edit == Edit23)
                run([this] { parentLeft(); });
            else if (edit == Edit1 && Edit1->text().trimmed().isEmpty())
                run([this] { itemsAllClick(); });
            else if (edit == Edit2)
                run([this] { itemsLeft(); });
        } else if (watched == wwDBDateTimePicker1 || watched == wwDBDateTimePicker2) {
            QWidget *next = QApplication::focusWidget();
            // By now focusWidget() is the control receiving the focus. Moving from one picker to
            // the other, or to the radio buttons beside them, stays inside the box and runs
            // nothing; so the end date can be set, or the whole period chosen, without a run on a
            // half-changed period in between.
            if (!next || !GroupBoxPeriod->isAncestorOf(next))
                run([this] { periodLeft(); });
        }
    }
    if (type == QEvent::KeyPress && qobject_cast<Platform::DataGrid *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            run([this] { openRowCard(); });
            // Enter is used up here, so the grid does not act on it as well.
            return true;
        }
    }
    // Focus changes handled above still go on to the base class, since the controls need them for
    // their own work.
    return Reports::ReportWindow::eventFilter(watched, event);
}

// ---- running

void TInvSumF::DoSql()
{
    // Picks up a change to Edit1 that was not followed by leaving Edit2, for example when the user
    // goes from Edit1 straight to another filter. Half a range is not taken.
    if (RadioButton4->isChecked() && !Edit1->text().trimmed().isEmpty()
        && !Edit2->text().trimmed().isEmpty())
        itemRange();
    // A copy, because the next step moves the account into another field. m_filter keeps what the
    // user chose and gives the same result on every later run.
    Reports::SummaryFilter filter = m_filter;
    const int t = tag();
    // The account box chooses the group (the accounts' parent) of the account reports.
    if ((t >= 3 && t <= 6) || t == 13) {
        // With 1201 typed on Tag 4, the copy has parent 1201 and no account, so the report covers
        // the accounts under 1201, while m_filter.account is still 1201. Any parent already in
        // m_filter is overwritten in the copy.
        filter.parent = m_filter.account;
        filter.account.reset();
    }
    switch (t) {
    case 1:
        // An empty list has index -1, which is taken as the first kind. The index is read from the
        // list itself, so this case does not depend on the list's handler having run.
        filter.kind = CboxAcdaly->currentIndex() < 0 ? 0 : CboxAcdaly->currentIndex();
        m_inOut = m_summaries.runInOut(filter);
        break;
    case 2:
    case 9:
        m_lines = m_summaries.runAccountItems(filter);
        break;
    case 3:
    case 4:
        m_accounts = m_summaries.runSalesPayments(filter);
        break;
    case 5:
    case 6:
        m_accounts = m_summaries.runLastDocuments(filter);
        break;
    case 7:
        // The members' list needs a period. Until one is chosen, returning here leaves the grid
        // and totals untouched.
        if (!RadioButton2->isChecked())
            return;
        m_summaries.runMembers(filter);
        break;
    case 8:
        m_summaries.runExpiry(filter);
        break;
    case 11:
        m_summaries.runProjectTotals(filter);
        break;
    case 12:
        m_lines = m_summaries.runProjectDocuments(filter);
        break;
    case 13:
        m_accounts = m_summaries.runSubscriptions(filter);
        break;
    case 14:
        m_lines = m_summaries.runFuelSales(filter);
        break;
    default:
        return;
    }
    showTotals();
    showRows();
}

// Fills the boxes of the lower page from the result DoSql() just kept. Tag 13 has a result but no
// boxes, so it falls to the default along with the Tags without totals.
void TInvSumF::showTotals()
{
    switch (tag()) {
    case 1:
        EdInCount->setText(QString::number(m_inOut.items));
        EdInQnt->setText(quantity(m_inOut.inQuantity));
        EdOutQnt->setText(quantity(m_inOut.outQuantity));
        EdInTot->setText(amount(m_inOut.inAmount));
        EdOutTot->setText(amount(m_inOut.outAmount));
        EdInCntr->setText(quantity(m_inOut.inCount));
        EdOutCntr->setText(quantity(m_inOut.outCount));
        break;
    case 2:
    case 9:
        EdAcQnt->setText(quantity(m_lines.quantity));
        EdAcRows->setText(QString::number(m_lines.rows));
        EdAcTot->setText(amount(m_lines.amount));
        EdAcCntr->setText(amount(m_lines.count));
        break;
    case 3:
    case 4:
        EdSpBills->setText(amount(m_accounts.bills));
        EdSpPays->setText(amount(m_accounts.payments));
        EdSpCount->setText(QString::number(m_accounts.accounts));
        EdSpDebit->setText(amount(m_accounts.debit));
        EdSpCredit->setText(amount(m_accounts.credit));
        EdSpProfit->setText(amount(m_accounts.profit));
        break;
    case 5:
    case 6:
        EdLdBills->setText(amount(m_accounts.bills));
        EdLdPays->setText(amount(m_accounts.payments));
        EdLdCount->setText(QString::number(m_accounts.accounts));
        EdLdDebit->setText(amount(m_accounts.debit));
        EdLdCredit->setText(amount(m_accounts.credit));
        break;
    case 12:
        EdPdCount->setText(QString::number(m_lines.rows));
        // Tag 12 borrows the line totals of the item reports: here quantity holds the net sum,
        // count the tax and amount the sum due, so all three are shown as money.
        EdPdNet->setText(amount(m_lines.quantity));
        EdPdVat->setText(amount(m_lines.count));
        EdPdPay->setText(amount(m_lines.amount));
        break;
    case 14:
        EdPsQnt->setText(quantity(m_lines.quantity));
        EdPsTot->setText(amount(m_lines.amount));
        break;
    default:
        break;
    }
}

// The page on top decides which grid the card, print and export methods use, so prepareForTag()
// must have turned the page before they are called.
Platform::DataGrid *TInvSumF::currentGrid() const
{
    return qobject_cast<Platform::DataGrid *>(PageControl1->currentWidget());
}

// ---- cards

void TInvSumF::openRowCard()
{
    Platform::DataGrid *grid = currentGrid();
    Platform::Dataset *rows = grid ? grid->dataset() : nullptr;
    if (!rows || !rows->isActive() || rows->isEmpty())
        return;
    struct Card { Platform::DataGrid *grid; const char *field; bool item; };
    // Where a row has both an account and an item, as in GridAcStatic and GridPetSale, the item's
    // number is used and the item's card opens.
    const Card cards[] = {
        {GridInOut, "Num3", true},        {GridAcStatic, "Or_InvNum", true},
        {GridExpDate, "M_NUM", true},     {GridMinus, "MNum", true},
        {GridPetSale, "M_NUM", true},     {GridSalPurPay, "AcNum", false},
        {GridMaxSalPur, "AcNum", false},  {GridMembers, "MS_NUM", false},
        {GridEshtrakat, "AcNum", false},  {GridProjDocs, "Bl_acno", false},
    };
    for (const Card &card : cards) {
        if (card.grid != grid)
            continue;
        const int row = rows->recNo();
        // The number travels to the card window through this shared field, so it has to be set
        // before the window is opened.
        DataModule1->CardNum = rows->field(s(card.field)).asFloat();
        if (card.item)
            Admin::openRegisteredWindow(s("TInMstform"), this, 2);
        else
            Admin::openRegisteredWindow(s("TAcmastForm"), this, 3);
        // Puts the cursor back on the row the card was opened from. Row numbers count from 1, and
        // the test skips the move if the dataset has since been closed or has become shorter: row
        // 12 of a list now holding 10 is not sought.
        if (rows->isActive() && row > 0 && row <= rows->recordCount())
            rows->setRecNo(row);
        grid->setFocus();
        return;
    }
}

// ---- print and export

QString TInvSumF::layoutName() const
{
    static const char *const layouts[] = {
        "", "InvTranSum", "InvTranSumAc", "SalPurRep", "SalPurPayRep", "SalPurLastBillRep",
        "SalPurPayLastBillRep", "", "InvExpDatePrint", "InvTranSumAcB", "", "ProjTotalsPrint",
        "ProjDocsPrint", "frQEshtrakat", "frQPetSaleSum"};
    const int t = tag();
    return t >= 1 && t <= 14 ? s(layouts[t]) : QString();
}

std::optional<Platform::Report> TInvSumF::makeReport()
{
    const QString layout = layoutName();
    Platform::DataGrid *grid = currentGrid();
    // The layout name may be known before any rows are, so the grid must also hold an open
    // dataset. On Tag 8, for instance, there is no report until a run has bound GridExpDate.
    if (layout.isEmpty() || !grid || !grid->dataset() || !grid->dataset()->isActive())
        return std::nullopt;
    // Tags that share a grid share a dataset name and differ only in layout: Tags 2 and 9 both
    // hand over frQInvAcStatic, to InvTranSum's account layouts InvTranSumAc and InvTranSumAcB.
    // The list needs one entry per Tag, blanks included.
    static const char *const datasets[] = {
        "", "frTInvInOut", "frQInvAcStatic", "frQSalPurPay", "frQSalPurPay", "frQMaxSalPur",
        "frQMaxSalPur", "", "frQExpDate", "frQInvAcStatic", "", "frQProjTotals", "frQProjDocs",
        "frQEshtrakat", "frQPetSaleSum"};
    const int t = tag();
    Platform::Report report = Platform::Report::fromTemplate(layout);
    report.setDataset(s(datasets[t]), grid->dataset());
    const bool period = RadioButton2->isChecked();
    m_period.setReportVariables(report, period);
    report.setVariable(s("acnum"), Edit3->text().trimmed());
    report.setVariable(s("acname"), Edit4->text());
    // Tells the layout whether the print is for one chosen account, 1, or for all of them, 0.
    report.setVariable(s("ledop"), RadioButton6->isChecked() ? 1 : 0);
    // Starting values, used by the Tags the branches below do not change. Tag 13, for example,
    // keeps the window's title.
    QString kind = CboxAcdaly->currentText();
    QString title = windowTitle();
    if (t >= 3 && t <= 6)
        kind = ComboBox4->currentIndex() == 1 ? s("فواتير مشتريات") : s("فواتير مبيعات");
    else if (t == 2 || t == 9)
        // These pages count every kind of document and hide the kind list: the print names
        // the direction the rows were taken in ("صادر فقط" or "وارد فقط"), which the list's
        // empty entry keeps.
        kind = ComboBox5->itemText(m_filter.direction == 1 ? 1 : 0);
    if (t == 1)
        title = s("  مجموع صادر ووارد");
    else if (t == 3 || t == 5)
        title = s(" تقرير مبيعات ومشتريات ");
    else if (t == 4 || t == 6)
        title = s(" تقرير مبيعات ومشتريات ودفعات");
    else if (t == 8)
        title = s("تقرير الاصناف المنتهيه الصلاحية");
    else if (t == 12 && ComboBox6->currentIndex() > 0)
        kind = ComboBox6->currentText();
    // For Tag 12 the kind is the chosen project's name, or the first entry of the hidden kind list
    // if all projects are taken. Tags 8, 11 and 13 print no kind.
    report.setVariable(s("BilType"), t == 8 || t == 11 || t == 13 ? QString() : kind);
    report.setVariable(s("title"), title);
    // The totals are taken as text from the boxes, so the print shows the same figures, in the
    // same format, as the screen. They are right only after showTotals() has run for this Tag.
    if (t == 3 || t == 4) {
        report.setVariable(s("DbTot"), EdSpDebit->text());
        report.setVariable(s("CrTot"), EdSpCredit->text());
        report.setVariable(s("Prof"), EdSpProfit->text());
    } else if (t == 5 || t == 6) {
        report.setVariable(s("CNT"), EdLdCount->text());
        report.setVariable(s("DbBal"), EdLdDebit->text());
        report.setVariable(s("CrBal"), EdLdCredit->text());
    }
    return report;
}

// Does nothing if makeReport() has no report to give; otherwise isDirectPrint() decides between
// the preview and the printer.
void TInvSumF::BPrintClick()
{
    std::optional<Platform::Report> report = makeReport();
    if (!report)
        return;
    Reports::showOrPrint(*report, isDirectPrint());
}

// Hands a dataset to the shared export window: a query's rows go as they are, while Tag 1 and the
// scratch tables are read again through ADOQuery1.
void TInvSumF::BExportClick()
{
    Platform::DataGrid *grid = currentGrid();
    if (tag() == 7 || tag() == 10 || !grid || !grid->dataset() || !grid->dataset()->isActive())
        return;
    TDataModule1 &dm = *DataModule1;
    // The export window is made once and used again afterwards, so its title and dataset are set
    // afresh at each export.
    if (!ExportF)
        ExportF = new TExportF(this);
    ExportF->setWindowTitle(windowTitle());
    Platform::Dataset *rows = grid->dataset();
    if (tag() == 1 || !rows->isQuery()) {
        // A scratch table: the columns the grid shows, in its order.
        QString sql = m_summaries.inOutExportSql();
        if (tag() != 1) {
            QStringList columns;
            // Goes through the fields in the grid's order and leaves out those showRows() has
            // hidden, so the exported columns match the list on screen.
            for (const QString &field : grid->property("Fields").toStringList())
                if (grid->isColumnVisible(field))
                    columns.append(Platform::quoteName(field));
            sql = s("SELECT ") + columns.join(s(", ")) + s(" FROM ")
                + Platform::quoteName(rows->tableName()) + s(" ORDER BY ")
                + rows->indexFieldNames();
        }
        // ADOQuery1 belongs to the data module and may still be open from an earlier use, so it is
        // closed before it gets new SQL. It stays open afterwards because the export window reads
        // from it.
        dm.ADOQuery1.close();
        dm.ADOQuery1.setSql(sql);
        dm.ADOQuery1.open();
        ExportF->ExportDataSet = &dm.ADOQuery1;
    } else {
        ExportF->ExportDataSet = rows;
    }
    Admin::showMenuWindow(ExportF, false);
}
