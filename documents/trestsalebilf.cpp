#include "trestsalebilf.h"

#include "documents/billtotals.h"
#include "documents/restaurant.h"
#include "documents/tbilist.h"

#include "admin/menuwindows.h"

#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formsetup.h"
#include "core/formhelpers.h"
#include "core/keyfilters.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TRestSaleBilF *RestSaleBilF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The map's colours by drawn state: free, booked, occupied, merged.
QLatin1String tableColour(Documents::TableState state)
{
    static const char *colours[] = {"#008000", "#ff0000", "#0000ff", "#bbb831"};
    return QLatin1String(colours[int(state)]);
}

QString tableStyle(Documents::TableState state)
{
    return s("QLabel { color: white; font-weight: bold; background: %1; }")
        .arg(tableColour(state));
}

// Ten tables a row (twelve rows for the 120), so that the map and the document share a 1280
// pixel screen.
constexpr int MapColumns = 10;
// A table's place on the map, and the gaps between the tables. The tables are as wide as the
// column the dishes' names need on one line gives them: the lines beside keep their columns.
constexpr int MapTableWidth = 26;
constexpr int MapTableHeight = 22;
constexpr int MapTableGap = 2;
// The rows of tables in sight at once: a larger hall scrolls its map, and its tables never take
// the dishes' room.
constexpr int MapRowsShown = 3;
// The map's column: its tables with their gaps and the room of a scroll bar.
constexpr int MapColumnWidth = MapColumns * (MapTableWidth + 2) + 24;
// The menu's groups: two buttons a row across the column's box, each name on one line (its end,
// when longer: the names of a menu often begin alike, and their ends tell them apart), two rows
// shown, four groups in sight (the rest scroll): the dishes below take the room left.
constexpr int MenuGroupColumns = 2;
constexpr int MenuGroupLines = 2;
constexpr int MenuGroupNameLines = 1;
constexpr int MenuGroupsWidth = MapColumnWidth - 28;
// The dishes of a group shown at least, before the column scrolls.
constexpr int DishRowsShown = 4;

} // namespace

TRestSaleBilF::TRestSaleBilF(QWidget *parent)
    : Tbillform(parent)
{
    setObjectName(s("RestSaleBilF"));
    buildRestaurant();
    arrangeSalePage("مبـلغ الفــاتـــورة للـدفـــع", 3, true);
    keepSaleAmountsWhole();
    // The room the amounts of millions take comes from the page's gaps and from the percents,
    // each as wide as "100.00".
    auto *totals = static_cast<QGridLayout *>(GroupBox5->layout());
    totals->setContentsMargins(4, 2, 4, 2);
    totals->setHorizontalSpacing(2);
    for (Platform::DataEdit *percent : {DBEdit8, DBEdit11, DBEdit6})
        percent->setFixedWidth(percent->fontMetrics().horizontalAdvance(s("100.00")) + 10);
}

TRestSaleBilF::~TRestSaleBilF()
{
    if (RestSaleBilF == this)
        RestSaleBilF = nullptr;
}

// ---------------------------------------------------------------- controls

void TRestSaleBilF::buildRestaurant()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;

    // The bill window's document goes to the right; the map and the menu to the left, the
    // dish's prices and balances under the menu.
    const SidePanelRow outer = placeDocumentOnRight();
    QWidget *document = outer.document;
    // The row's own margins stand at the document's sides, and a narrow gap between the
    // document and the map: the totals take that room.
    const QMargins margins = document->layout()->contentsMargins();
    document->layout()->setContentsMargins(0, margins.top(), 0, margins.bottom());
    outer.row->setSpacing(2);

    // Hall, table, waiter, guests, payment kind and the consuming bill, above the map: the
    // document keeps its height for the lines.
    auto *restaurant = new QGroupBox(document);
    restaurant->setObjectName(s("GroupBoxRestaurant"));
    auto *rows = new QGridLayout(restaurant);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setVerticalSpacing(2);
    rows->addWidget(new QLabel(s("اسم الصالة"), restaurant), 0, 0);
    HallBox = new Platform::DataLookupComboBox(restaurant);
    HallBox->setObjectName(s("HallBox"));
    HallBox->setLookup(&dm.Hales, s("Num"), s("Name"));
    HallBox->setDataField(&bill, s("Bl_HaleNo"));
    HallBox->setMinimumWidth(110);
    HallBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    rows->addWidget(HallBox, 0, 1);
    rows->addWidget(new QLabel(s("رقم الطاولة"), restaurant), 1, 0);
    TableBox = new Platform::DataEdit(restaurant);
    TableBox->setObjectName(s("TableBox"));
    TableBox->setDataField(&bill, s("Bl_TableeNo"));
    TableBox->setMaximumWidth(60);
    Core::setNumberInput(TableBox, Core::NumberInput::Whole);
    rows->addWidget(TableBox, 1, 1, Qt::AlignLeading);

    WaiterBox = new QWidget(restaurant);
    WaiterBox->setObjectName(s("GroupBox8"));
    auto *waiter = new QHBoxLayout(WaiterBox);
    waiter->setContentsMargins(0, 0, 0, 0);
    waiter->addWidget(new QLabel(s("الجرسون"), WaiterBox));
    auto *waiterNumber = new Platform::DataEdit(WaiterBox);
    waiterNumber->setObjectName(s("WaiterNumber"));
    waiterNumber->setDataField(&bill, s("Bl_AcNext"));
    waiterNumber->setMaximumWidth(50);
    Core::setNumberInput(waiterNumber, Core::NumberInput::Whole);
    auto *waiterName = new Platform::DataLookupComboBox(WaiterBox);
    waiterName->setObjectName(s("WaiterName"));
    waiterName->setLookup(&dm.Nadel, s("Num"), s("Name"));
    waiterName->setDataField(&bill, s("Bl_AcNext"));
    waiterName->setMinimumWidth(100);
    waiterName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    waiter->addWidget(waiterNumber);
    waiter->addWidget(waiterName);
    rows->addWidget(WaiterBox, 2, 0, 1, 2);

    // The minimum charge per guest, on a line of its own under the hall and table.
    GroupBox7 = new QWidget(restaurant);
    GroupBox7->setObjectName(s("GroupBox7"));
    auto *guests = new QGridLayout(GroupBox7);
    guests->setContentsMargins(0, 0, 0, 0);
    guests->setVerticalSpacing(2);
    auto *minimumCaption = new QLabel(s("للحد الأدنى"), GroupBox7);
    minimumCaption->setStyleSheet(s("font-weight: bold;"));
    guests->addWidget(minimumCaption, 0, 0, 1, 4);
    int guestPlace = 0;
    auto guestBox = [&](const char *caption, const char *name, const char *field) {
        guests->addWidget(new QLabel(s(caption), GroupBox7), 1, guestPlace);
        auto *edit = new Platform::DataEdit(GroupBox7);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDataField(&bill, s(field));
        edit->setMaximumWidth(40);
        Core::setNumberInput(edit, Core::NumberInput::Whole);
        guests->addWidget(edit, 1, guestPlace + 1);
        guestPlace += 2;
    };
    guestBox("عدد الكبار", "DBEdit20", "Bl_AdultNo");
    guestBox("عدد الصغار", "DBEdit18", "Bl_ChildNo");
    // Each minimum on a row of its own, so that a minimum in the millions shows whole.
    int minimumRow = 2;
    auto minimumBox = [&](const char *caption, const char *name) {
        guests->addWidget(new QLabel(s(caption), GroupBox7), minimumRow, 0, 1, 2);
        auto *value = new QLabel(GroupBox7);
        value->setObjectName(QString::fromLatin1(name));
        value->setStyleSheet(s("color: navy; font-weight: bold;"));
        guests->addWidget(value, minimumRow, 2, 1, 2);
        ++minimumRow;
    };
    minimumBox("حد أدنى للكبار", "LMinimumAdult");
    minimumBox("حد أدنى للصغار", "LMinimumChild");
    rows->addWidget(GroupBox7, 3, 0, 1, 2);

    PayBox = new QWidget(restaurant);
    PayBox->setObjectName(s("PayBox"));
    auto *pay = new QHBoxLayout(PayBox);
    pay->setContentsMargins(0, 0, 0, 0);
    pay->addWidget(new QLabel(s("التسديد "), PayBox));
    ComboBox1 = new QComboBox(PayBox);
    ComboBox1->setObjectName(s("ComboBox1"));
    ComboBox1->addItems({s("آجل"), s("نقدا"), s("بطاقة")});
    pay->addWidget(ComboBox1);
    auto *payAccount = new Platform::DataEdit(PayBox);
    payAccount->setObjectName(s("DBEdit15"));
    payAccount->setDataField(&bill, s("Bl_CashAc"));
    payAccount->setMaximumWidth(80);
    payAccount->setReadOnly(true);
    payAccount->setToolTip(s("ح/التسديد"));
    pay->addWidget(payAccount);
    // The card's type and number are kept in the box, hidden.
    auto *cardType = new Platform::DataLookupComboBox(PayBox);
    cardType->setObjectName(s("CCName"));
    cardType->setLookup(&dm.CreditCard, s("Num"), s("Name"));
    cardType->setDataField(&bill, s("Bl_CrCard"));
    auto *cardNumber = new Platform::DataEdit(PayBox);
    cardNumber->setObjectName(s("DBEditCCNum"));
    cardNumber->setDataField(&bill, s("Bl_CCNum"));
    for (QWidget *card : {static_cast<QWidget *>(new QLabel(s("نوع البطاقة"), PayBox)),
                          static_cast<QWidget *>(cardType),
                          static_cast<QWidget *>(new QLabel(s("رقمها"), PayBox)),
                          static_cast<QWidget *>(cardNumber)}) {
        card->setVisible(false);
        pay->addWidget(card);
    }
    rows->addWidget(PayBox, 4, 0, 1, 2);

    Label600 = new QLabel(restaurant);
    Label600->setObjectName(s("Label600"));
    Label600->setStyleSheet(s("color: red; font-weight: bold;"));
    rows->addWidget(Label600, 5, 0, 1, 2);
    rows->setColumnStretch(1, 1);

    // The map of the halls.
    auto *left = new QWidget(this);
    left->setObjectName(s("PanelMap"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    auto *map = new QGroupBox(s("الصالات والطاولات"), left);
    map->setObjectName(s("GroupBox3Map"));
    // The tables take the box's whole width, with the room of their scroll bar; the tabs and
    // the legend keep their margins.
    constexpr int mapMargin = 4;
    auto *mapLayout = new QVBoxLayout(map);
    mapLayout->setContentsMargins(0, mapMargin, 0, mapMargin);
    mapLayout->setSpacing(2);
    HallTabs = new QTabBar(map);
    HallTabs->setObjectName(s("PageControl2Halls"));
    HallTabs->setExpanding(false);
    HallTabs->setDrawBase(false);
    auto *hallsRow = new QHBoxLayout;
    hallsRow->setContentsMargins(mapMargin, 0, mapMargin, 0);
    hallsRow->addWidget(HallTabs);
    mapLayout->addLayout(hallsRow);
    m_mapTables = new QScrollArea(map);
    m_mapTables->setObjectName(s("PanelTables"));
    m_mapTables->setFrameShape(QFrame::NoFrame);
    m_mapTables->setWidgetResizable(true);
    m_mapTables->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mapTables->setFocusPolicy(Qt::NoFocus);
    m_mapTables->verticalScrollBar()->setSingleStep(MapTableHeight + MapTableGap);
    auto *tablesPanel = new QWidget(m_mapTables);
    auto *tables = new QGridLayout(tablesPanel);
    tables->setContentsMargins(0, 0, 0, 0);
    tables->setHorizontalSpacing(1);
    tables->setVerticalSpacing(MapTableGap);
    for (int n = 1; n <= Documents::MapTableCount; ++n) {
        auto *label = new QLabel(tablesPanel);
        label->setObjectName(s("Label") + QString::number(n));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(MapTableWidth, MapTableHeight);
        label->setVisible(false);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        tables->addWidget(label, (n - 1) / MapColumns, (n - 1) % MapColumns);
        TableLabels.append(label);
    }
    tables->setRowStretch(tables->rowCount(), 1);
    m_mapTables->setWidget(tablesPanel);
    mapLayout->addWidget(m_mapTables);
    // The four states' colours on one line with the tables' file, in a smaller type than the
    // tables' numbers, a caption over two lines where the line is short: the dishes below keep
    // the room of the rows the legend took.
    auto *legend = new QHBoxLayout;
    legend->setContentsMargins(mapMargin, 0, mapMargin, 0);
    legend->setSpacing(2);
    QFont legendFont = map->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
    const struct { const char *text; Documents::TableState state; } legends[] = {
        {"طاولة فارغة", Documents::TableFree}, {"طاولة محجوزة", Documents::TableBooked},
        {"طاولة مشغولة", Documents::TableOccupied}, {"طاولة مدموجة", Documents::TableMerged}};
    for (const auto &entry : legends) {
        auto *label = new QLabel(s(entry.text), map);
        label->setStyleSheet(s("QLabel { color: white; background: %1; padding: 2px 1px; }")
                                 .arg(tableColour(entry.state)));
        label->setFont(legendFont);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Two lines high whatever the width: the column keeps its least height, the dishes
        // their room.
        QSizePolicy fixedHeight = label->sizePolicy();
        fixedHeight.setHeightForWidth(false);
        label->setSizePolicy(fixedHeight);
        label->setMinimumHeight(label->heightForWidth(label->minimumSizeHint().width()));
        legend->addWidget(label);
    }
    Button2 = new QPushButton(s("ملف الطاولات"), map);
    Button2->setObjectName(s("Button2"));
    Button2->setFocusPolicy(Qt::NoFocus);
    Button2->setFont(legendFont);
    legend->addWidget(Button2);
    mapLayout->addLayout(legend);
    restaurant->setParent(left);
    leftLayout->addWidget(restaurant);
    leftLayout->addWidget(map);

    // Below the map: the menu's item groups, or the tables panel.
    LowerLeft = new QStackedWidget(left);
    auto *menu = new QGroupBox(s("الأصناف"), LowerLeft);
    auto *menuLayout = new QVBoxLayout(menu);
    menuLayout->setContentsMargins(1, 2, 1, 2);
    menuLayout->setSpacing(2);
    // The groups as buttons on as many rows as they take, scrolling past a few: no name hides
    // behind a tab bar's arrows or is cut short.
    m_groupsBox = buildGroupButtons(menu, "PageControl1Groups");
    GroupButtons = new QButtonGroup(this);
    GroupButtons->setExclusive(true);
    menuLayout->addWidget(m_groupsBox);
    ItemsGrid = buildItemsGrid(menu, "ItemsGrid", {s("رقم الصنف"), s("اسم الصنف")});
    // The number as wide as its title and figures (the title bar's own least width follows the
    // font's widest glyph): the names take the rest of the row.
    QHeaderView *dishTitles = ItemsGrid->horizontalHeader();
    dishTitles->setMinimumSectionSize(
        dishTitles->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    dishTitles->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The number's title in a smaller type: the column keeps nearer its figures' width.
    QFont numberTitle = dishTitles->font();
    numberTitle.setPointSizeF(numberTitle.pointSizeF() * 0.85);
    ItemsGrid->horizontalHeaderItem(0)->setFont(numberTitle);
    dishTitles->setStretchLastSection(true);
    // The dishes keep their rows in sight however many tables the hall has: the column
    // scrolls rather than squeeze them.
    ItemsGrid->setMinimumHeight(ItemsGrid->horizontalHeader()->sizeHint().height()
                                + DishRowsShown * ItemsGrid->verticalHeader()->defaultSectionSize()
                                + 2 * ItemsGrid->frameWidth());
    menuLayout->addWidget(ItemsGrid, 1);
    // The dish's prices and balances under the menu, while the lines are typed; hidden, they
    // leave their room to the dishes.
    QSizePolicy prices = outer.prices->sizePolicy();
    prices.setRetainSizeWhenHidden(false);
    outer.prices->setSizePolicy(prices);
    menuLayout->addWidget(outer.prices);
    LowerLeft->addWidget(menu);

    auto *panel = new QWidget(LowerLeft);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *hallsBox = new QGroupBox(s("الصالات"), panel);
    auto *hallsLayout = new QVBoxLayout(hallsBox);
    auto *halls = new Platform::DataGrid(hallsBox);
    halls->setObjectName(s("wwDBGrid3"));
    halls->setDataset(&dm.Hales);
    halls->setColumns({s("Num"), s("Name")});
    halls->setColumnTitle(s("Num"), s("الرقم"));
    halls->setColumnTitle(s("Name"), s("الاسم"));
    halls->setReadOnly(true);
    hallsLayout->addWidget(halls);
    auto *tablesBox = new QGroupBox(s("الطاولات في الصالة"), panel);
    auto *tablesLayout = new QVBoxLayout(tablesBox);
    auto *hallTables = new Platform::DataGrid(tablesBox);
    hallTables->setObjectName(s("wwDBGrid4"));
    hallTables->setDataset(&dm.HalesTables);
    const struct { const char *field; const char *title; int width; } tableColumns[] = {
        {"TNum", "الطاولة", 50}, {"Name", "الاسم", 90}, {"CaseName", "الحالة", 90},
        {"BDate", "ت.حجز", 85}, {"PerName", "الفترة", 70}, {"Jawwal", "جوال", 85},
        {"Notes", "ملاحظات", 110}};
    QStringList fields;
    for (const auto &column : tableColumns)
        fields << s(column.field);
    hallTables->setColumns(fields);
    for (const auto &column : tableColumns) {
        hallTables->setColumnTitle(s(column.field), s(column.title));
        hallTables->setColumnWidth(s(column.field), column.width);
    }
    halls->setColumnWidth(s("Num"), 50);
    tablesLayout->addWidget(hallTables);
    hallsBox->setMaximumHeight(190);
    panelLayout->addWidget(hallsBox);
    panelLayout->addWidget(tablesBox, 1);
    LowerLeft->addWidget(panel);
    leftLayout->addWidget(LowerLeft, 1);
    // The column scrolls when a company's halls, tables and options make it taller than the
    // screen: the window keeps to the screen, its buttons in reach. Its width keeps room for
    // the scroll bar, so that the map never widens the window.
    auto *column = new QScrollArea(this);
    column->setObjectName(s("PanelMapScroll"));
    column->setFrameShape(QFrame::NoFrame);
    column->setWidgetResizable(true);
    column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->setFocusPolicy(Qt::NoFocus);
    column->setWidget(left);
    column->setFixedWidth(MapColumnWidth);
    left->setFixedWidth(column->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    outer.row->addWidget(column);

    for (QWidget *field : {static_cast<QWidget *>(HallBox), static_cast<QWidget *>(TableBox)})
        field->installEventFilter(this);
    // Enter and Tab go on from the account's name through the hall, the table and the waiter
    // (orders) or the guests (bills) to the lines; the map and the menu beside them are left
    // to the mouse.
    QWidget *previous = DbeName;
    for (QWidget *next : {static_cast<QWidget *>(HallBox), static_cast<QWidget *>(TableBox),
                          static_cast<QWidget *>(waiterNumber), static_cast<QWidget *>(waiterName),
                          GroupBox7->findChild<QWidget *>(s("DBEdit20")),
                          GroupBox7->findChild<QWidget *>(s("DBEdit18")),
                          static_cast<QWidget *>(WwDbGrid1)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // What the restaurant does not have of the bill window: cancel and restore (Delete does
    // nothing), the find (F9), the voucher button, the salesman, cash and serial-number pages.
    leaveOut({BDel, BCancel, BFind, BSand, BShowKaed});

    auto run = [this](auto handler) {
        return [this, handler](auto... arguments) {
            Platform::runReportingErrors([&] { (this->*handler)(arguments...); });
        };
    };
    connect(HallTabs, &QTabBar::currentChanged, this, [this] {
        Platform::runReportingErrors([this] { PageControl2Change(); });
    });
    connect(GroupButtons, &QButtonGroup::idClicked, this, [this] {
        Platform::runReportingErrors([this] { GroupTabsChange(); });
    });
    connect(ItemsGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        Platform::runReportingErrors([this] { ItemsGridDblClick(); });
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, run(&TRestSaleBilF::ComboBox1Change));
    connect(Button2, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { Button2Click(); });
    });
    const struct { Qt::Key key; int kind; } payKeys[] = {
        {Qt::Key_F3, 0}, {Qt::Key_F4, 1}, {Qt::Key_F5, 2}};
    for (const auto &payKey : payKeys) {
        auto *shortcut = new QShortcut(QKeySequence(payKey.key), this);
        const int kind = payKey.kind;
        connect(shortcut, &QShortcut::activated, this, [this, kind] {
            if (!isOrder() && isEditingDocument() && !WwDbGrid1->isReadOnly())
                ComboBox1->setCurrentIndex(kind);
        });
    }
    // F2: the statement of the document's account.
    auto *statement = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(statement, &QShortcut::activated, this, [this] {
        Platform::runReportingErrors([this] {
            Platform::Dataset &bill = DataModule1->fbills;
            if (!bill.isActive() || bill.isEmpty())
                return;
            const double account = bill.field(s("Bl_acno")).asFloat();
            if (account <= 0)
                return;
            DataModule1->CardNum = account;
            Admin::openRegisteredWindow(s("TRAcLedger"), this, 0, QString(),
                                        {{s("Account"), account}});
        });
    });
    // The restaurant takes the whole screen: its map and its document stand side by side.
    resize(1270, 760);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// ---------------------------------------------------------------- showing and closing

void TRestSaleBilF::showEvent(QShowEvent *event)
{
    if (m_restaurantShown) {
        Tbillform::showEvent(event);
        return;
    }
    m_restaurantShown = true;
    RestSaleBilF = this;
    TDataModule1 &dm = *DataModule1;
    m_caption = ownCaption(dm.DocType == 20 ? s("تسجيل طلبية مطعم") : s("تسجيل مبيعات مطعم"));
    Platform::runReportingErrors([&dm] {
        Core::OpenTablesByName(dm, {s("Hales"), s("HalesTables"), s("Nadel"), s("Kitchens"),
                                    s("TableCase"), s("TablePeriod"), s("CreditCard")});
        dm.RetailSalesAccount = 0;
        readSaleSettings();
    });
    // Tag 7 (print the list) prints the restaurant's way: bills on their layouts, orders as
    // kitchen tickets.
    showPrintingList(event, [this] {
        TDataModule1 &dm = *DataModule1;
        const bool orders = isOrder();
        Documents::printListedBills(
            orders ? Core::FormList::Dispatches : Core::FormList::Bills, [&dm, orders] {
                if (orders) {
                    Documents::PrintKitchenTickets(dm.fbills.field(s("Bl_SerNo")).asLongLong());
                    return;
                }
                Platform::Report report = Documents::RestaurantBillReport();
                FrmPreview->printReport(report, Dm1F->TGroupOptions, true);
            });
    });
    setWindowTitle(m_caption);
    resize(1270, 760);
    // The number's caption names an order for orders. The header shows no time: its room goes
    // to the map and the menu, and the account's number keeps its digits.
    auto *header = findChild<QWidget *>(s("GroupBox2"));
    for (QLabel *label : header->findChildren<QLabel *>()) {
        if (isOrder() && label->text() == s("رقم الفاتورة")) {
            label->setText(s("رقم الطلبية"));
            label->setStyleSheet(s("color: red;"));
        } else if (label->text() == s("الوقت")) {
            label->hide();
        }
    }
    header->findChild<QWidget *>(s("wwDBDateTimePicker2"))->hide();
    Platform::runReportingErrors([this] {
        // The line grid: number, name, quantity, and the price and total of a bill or the
        // notes of an order.
        for (const char *hidden : {"Or_unit", "Or_JmlhQnt", "Or_Lenght", "Or_Width", "Or_Height",
                                   "Or_Cntr", "Or_qnt2", "Or_qnt3", "Or_descnt", "Or_prc2",
                                   "Or_ExpDate", "Or_InvNo", "InvDesc", "Or_OrigNo", "Or_SmAmnt",
                                   "Or_SmPCent"})
            WwDbGrid1->setColumnVisible(s(hidden), false);
        WwDbGrid1->setColumnTitle(s("Or_InvNum"), s("الرقم"));
        WwDbGrid1->setColumnVisible(s("Or_Notes"), isOrder());
        WwDbGrid1->setColumnVisible(s("Or_prc"), !isOrder());
        WwDbGrid1->setColumnVisible(s("Or_total"), !isOrder());
        PageControl1->setVisible(!isOrder());
        PageControl1->setCurrentWidget(GroupBox5);
        // The pages the restaurant does not use take no room.
        hideUnusedPages();
        PageControl2->setCurrentWidget(TabSheet7);
        // The notes page keeps its facts and the stamps whole beside the restaurant's totals:
        // the note gives up room.
        DBMemo1->setMinimumWidth(50);
        // The minimum charges as the company shows money, never in a figure's short form.
        const int decimals = DataModule1->shownLocalDecimals();
        Core::showAmount(findChild<QLabel *>(s("LMinimumAdult")), DataModule1->MinChargeAdult,
                         decimals);
        Core::showAmount(findChild<QLabel *>(s("LMinimumChild")), DataModule1->MinChargeChild,
                         decimals);
        // The menu's item groups, then the halls.
        QList<MenuGroup> groups;
        for (const Documents::MenuItem &group : Documents::MenuGroups())
            groups.append({group.number, group.name});
        showGroupButtons(m_groupsBox, GroupButtons, groups, MenuGroupsWidth, MenuGroupColumns,
                         MenuGroupLines, MenuGroupNameLines);
        GroupTabsChange();
        buildHalls();
        formButtonsUpdated(QString());
    });
}

void TRestSaleBilF::closeEvent(QCloseEvent *event)
{
    TDataModule1 &dm = *DataModule1;
    if (m_restaurantShown && !m_restaurantClosing) {
        WwDbGrid1->commitEditor();
        const bool changed = !dm.BrowseMode
            && (Core::HasDocumentEdits() || dm.fbills.isEditing() || dm.fborder.isEditing());
        if (changed) {
            if (Platform::messages().confirm(s("هل تريد حفظ التغيرات ؟"))) {
                bool saved = false;
                Platform::runReportingErrors([&] {
                    BsaveClick();
                    saved = true;
                });
                if (!saved) {
                    event->ignore();
                    return;
                }
            } else {
                Platform::runReportingErrors([&dm] {
                    Core::DropDocumentEdits();
                    dm.BrowseMode = true;
                    dm.NewRecordMode = false;
                });
            }
        }
        // A stored document without lines is never kept silently.
        Platform::Dataset &bill = dm.fbills;
        if (bill.isActive() && !bill.isEmpty() && dm.fborder.isActive() && dm.fborder.isEmpty()) {
            dm.DocType = bill.field(s("Bl_type")).asInt();
            if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("البيانات غير كاملة")))
                Platform::runReportingErrors([] { Documents::EraseRestaurantDocument(); });
        }
    }
    m_restaurantClosing = true;
    Tbillform::closeEvent(event);
    if (event->isAccepted() && RestSaleBilF == this)
        RestSaleBilF = nullptr;
}

// ---------------------------------------------------------------- the map

void TRestSaleBilF::buildHalls()
{
    const QSignalBlocker blocker(HallTabs);
    while (HallTabs->count() > 0)
        HallTabs->removeTab(0);
    for (const Documents::Hall &hall : Documents::RestaurantHalls()) {
        const int tab = HallTabs->addTab(hall.name);
        HallTabs->setTabData(tab, hall.number);
    }
    HallTabs->setCurrentIndex(0);
    showHallOfDocument();
}

void TRestSaleBilF::PageControl2Change()
{
    for (QLabel *label : std::as_const(TableLabels)) {
        label->setVisible(false);
        label->setStyleSheet(tableStyle(Documents::TableFree));
    }
    if (HallTabs->currentIndex() < 0) {
        m_mapTables->setFixedHeight(MapTableHeight);
        return;
    }
    const int hall = HallTabs->tabData(HallTabs->currentIndex()).toInt();
    const QList<Documents::MapTable> tables = Documents::HallMap(hall);
    const int shown = std::min(int(tables.size()), int(TableLabels.size()));
    for (int n = 0; n < shown; ++n) {
        QLabel *label = TableLabels.at(n);
        label->setText(tables.at(n).caption);
        label->setProperty("TableNumber", tables.at(n).number);
        label->setStyleSheet(tableStyle(tables.at(n).drawn));
        label->setVisible(true);
    }
    // As many rows as the hall takes, up to the rows kept in sight.
    const int rows = std::clamp((shown + MapColumns - 1) / MapColumns, 1, MapRowsShown);
    m_mapTables->setFixedHeight(rows * MapTableHeight + (rows - 1) * MapTableGap);
}

// The map follows the document's hall (by its number).
void TRestSaleBilF::showHallOfDocument()
{
    Platform::Dataset &bill = DataModule1->fbills;
    if (bill.isActive() && !bill.isEmpty()) {
        const int hall = bill.field(s("Bl_HaleNo")).asInt();
        for (int tab = 0; tab < HallTabs->count(); ++tab)
            if (HallTabs->tabData(tab).toInt() == hall) {
                const QSignalBlocker blocker(HallTabs);
                HallTabs->setCurrentIndex(tab);
                break;
            }
    }
    PageControl2Change();
}

void TRestSaleBilF::Button2Click()
{
    TDataModule1 &dm = *DataModule1;
    if (LowerLeft->currentIndex() == 1) {
        if (dm.HalesTables.isEditing())
            dm.HalesTables.post();
        LowerLeft->setCurrentIndex(0);
        PageControl2Change();
        return;
    }
    Core::OpenTablesByName(dm, {s("Hales"), s("HalesTables")});
    const int hall = HallTabs->currentIndex() >= 0
        ? HallTabs->tabData(HallTabs->currentIndex()).toInt() : 0;
    dm.Hales.locate(s("Num"), hall);
    // The tables of the hall are edited here whatever the document does.
    auto *tables = findChild<Platform::DataGrid *>(s("wwDBGrid4"));
    tables->setEnabled(true);
    tables->setWindowReadOnly(false);
    LowerLeft->setCurrentIndex(1);
}

// ---------------------------------------------------------------- the menu

void TRestSaleBilF::GroupTabsChange()
{
    ItemsGrid->setRowCount(0);
    const QAbstractButton *group = GroupButtons->checkedButton();
    if (!group)
        return;
    const QList<Documents::MenuItem> items =
        Documents::MenuGroupItems(group->property("GroupNumber").toDouble());
    ItemsGrid->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row)
        setItemRow(ItemsGrid, row, items.at(row).number, {items.at(row).name});
}

void TRestSaleBilF::ItemsGridDblClick()
{
    if (!isEditingDocument())
        return;
    const std::optional<double> number = currentItemNumber(ItemsGrid);
    if (!number)
        return;
    Documents::AddMenuItem(*number);
    Label270->setText(QString::number(Core::DocumentLineCount()));
    WwDbGrid1->setFocus();
}

// ---------------------------------------------------------------- hall and table

bool TRestSaleBilF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The table box of an order that only moves table is left like a field being edited.
    const bool open = isEditingDocument() || (watched == TableBox && !TableBox->isReadOnly());
    const bool leaving = type == QEvent::FocusOut && !m_leavingRestaurantField && open
        && !isFocusGoingToAbandon();
    const QScopedValueRollback<bool> guard(m_leavingRestaurantField,
                                           m_leavingRestaurantField || leaving);
    if (leaving && watched == TableBox) {
        Platform::runReportingErrors([this] { TableBoxExit(); });
        return false;
    }
    // The hall's list opening, or another window taking the keyboard, does not leave the box.
    if (leaving && watched == HallBox) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Platform::runReportingErrors([this] { HallBoxExit(); });
        return false;
    }
    if (type == QEvent::MouseButtonRelease && isEditingDocument()) {
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && TableLabels.contains(label) && label->property("TableNumber").isValid()) {
            // A table picked on the map.
            Platform::runReportingErrors([this, label] {
                Platform::Dataset &bill = DataModule1->fbills;
                if (!bill.isEditing())
                    bill.edit();
                bill.field(s("Bl_HaleNo"))
                    .setValue(HallTabs->tabData(HallTabs->currentIndex()).toInt());
                bill.field(s("Bl_TableeNo")).setValue(label->property("TableNumber").toInt());
                TableBoxExit();
            });
            return true;
        }
    }
    return Tbillform::eventFilter(watched, event);
}

void TRestSaleBilF::TableBoxExit()
{
    if (!TableBox->commit())
        return;
    Platform::Dataset &bill = DataModule1->fbills;
    if (bill.field(s("Bl_TableeNo")).isNull()) {
        // The table is asked for in words, as the hall is.
        Platform::messages().showMessage(s("يجب تسجيل رقم الطاولة"));
        TableBox->setFocus();
        return;
    }
    Bsave->setEnabled(true);
    const Documents::TableEntry entry =
        Documents::EnterTable(bill.field(s("Bl_TableeNo")).asInt());
    if (!entry.message.isEmpty())
        Platform::messages().showMessage(entry.message);
    if (!entry.accepted) {
        TableBox->setFocus();
        return;
    }
    if (entry.pullOrders && Documents::PullTableOrders(m_orderPicks) > 0)
        Label270->setText(QString::number(Core::DocumentLineCount()));
    if (bill.isEditing())
        bill.post();
}

void TRestSaleBilF::HallBoxExit()
{
    if (!HallBox->commit())
        return;
    Platform::Dataset &bill = DataModule1->fbills;
    if (bill.field(s("Bl_HaleNo")).isNull()) {
        // The hall is asked for in words; a company without halls is told where they are made.
        Platform::messages().showMessage(
            DataModule1->Hales.isEmpty()
                ? s("لا توجد صالات مسجلة: تسجل الصالات من \"الصالات والطاولات\"")
                : s("يجب اختيار الصالة"));
        HallBox->setFocus();
        return;
    }
    showHallOfDocument();
    if (Documents::HallMap(bill.field(s("Bl_HaleNo")).asInt()).isEmpty()) {
        Platform::messages().showMessage(s("لا توجد طاولات في الصالة"));
        HallBox->setFocus();
    }
}

// ---------------------------------------------------------------- the document

void TRestSaleBilF::BnewClick()
{
    m_orderPicks.clear();
    Tbillform::BnewClick();
    if (DataModule1->BrowseMode)
        return;   // nothing was started (no accounts)
    Documents::StartRestaurantDocument();
    ComboBox1->setCurrentIndex(0);
    // An order starts at its number; a bill where the bill window starts it (its number for a
    // user who may renumber, else its date).
    if (isOrder())
        Dbedit1->setFocus();
}

void TRestSaleBilF::BEditClick()
{
    Tbillform::BEditClick();
    if (isEditingDocument())
        HallBox->setFocus();
}

void TRestSaleBilF::BsaveClick()
{
    TDataModule1 &dm = *DataModule1;
    WwDbGrid1->commitEditor();
    for (Platform::DataControl *field : {static_cast<Platform::DataControl *>(TableBox),
                                         static_cast<Platform::DataControl *>(HallBox)})
        field->commit();
    Button1->setEnabled(false);
    try {
        Documents::SaveRestaurantDocument(m_restaurantKaed, m_orderPicks);
    } catch (const Platform::StaleRowError &) {
        Core::FormButtonAction(dm.fbills, *this, s("BSave"));
        throw;
    }
    Core::FormButtonAction(dm.fbills, *this, s("BSave"));
    PageControl2Change();
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TRestSaleBilF::BEraseClick()
{
    eraseConfirmed([] { Documents::EraseRestaurantDocument(); }, s("BDel"));
    PageControl2Change();
}

void TRestSaleBilF::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.fbills.isActive() || dm.fbills.isEmpty())
        return;
    if (isOrder()) {
        // F10 sends the tickets straight to their kitchens; otherwise each is previewed with
        // its kitchen's printer offered.
        Documents::TicketPreview preview;
        if (!isDirectPrint() && FrmPreview && Dm1F)
            preview = [](Platform::Report &report, const QString &queue) {
                FrmPreview->printReport(report, Dm1F->TGroupOptions, false, queue);
            };
        Documents::PrintKitchenTickets(dm.fbills.field(s("Bl_SerNo")).asLongLong(), preview);
        Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
        return;
    }
    if (!FrmPreview || !Dm1F)
        return;
    dm.PrintDirect = isDirectPrint();
    Platform::Report report = Documents::RestaurantBillReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, dm.PrintDirect);
    dm.PrintDirect = false;
    Core::FormButtonAction(dm.fbills, *this, s("BPrint"));
}

void TRestSaleBilF::ComboBox1Change(int kind)
{
    if (m_updatingPayment || isOrder() || !isEditingDocument())
        return;
    Documents::SetRestaurantPayment(kind);
    Documents::ApplyBillTotals();
    if (kind != 0 && Bsave->isEnabled())
        Bsave->setFocus();
}

void TRestSaleBilF::formButtonsUpdated(const QString &action)
{
    Tbillform::formButtonsUpdated(action);
    if (!HallTabs)
        return;
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    const bool any = bill.isActive() && !bill.isEmpty();
    const bool order = isOrder();
    const bool editing = isEditingDocument();
    WaiterBox->setVisible(order);
    GroupBox7->setVisible(!order && dm.MinCharge);
    PayBox->setVisible(!order);
    const double consumed = any ? bill.field(s("BL_bill")).asFloat() : 0;
    Label600->setText(consumed > 0 ? s("فاتورة رقم ")
                                         + QString::number(Documents::BillNumberOfSerial(
                                                               qint64(consumed)), 'f', 0)
                                   : QString());
    // Shown only with the bill that consumed the order: an empty line takes no room.
    Label600->setVisible(order && consumed > 0);
    {
        const QScopedValueRollback<bool> updating(m_updatingPayment, true);
        ComboBox1->setCurrentIndex(any ? qBound(0, bill.field(s("Bl_HPay")).asInt(), 2) : 0);
    }
    ComboBox1->setEnabled(editing);
    // An order the user may no longer edit (printed, for a user who is not an administrator)
    // can still move to another table: the table box stays open and Save saves the move.
    const bool movable = order && any && !editing && consumed <= 0 && BNew->isEnabled()
        && !BEdit->isEnabled();
    if (!editing) {
        TableBox->setEnabled(movable);
        TableBox->setWindowReadOnly(!movable);
    }
    if (movable)
        Bsave->setEnabled(true);
    for (QWidget *amount : {static_cast<QWidget *>(DBEdit8), static_cast<QWidget *>(DBEdit9)})
        amount->setEnabled(!editing || dm.IsAdmin);
    hideUnusedPages();
    showHallOfDocument();
}

bool TRestSaleBilF::isOrder() const
{
    return DataModule1 && DataModule1->DocType == 20;
}

bool TRestSaleBilF::isEditingDocument() const
{
    return DataModule1 && !DataModule1->BrowseMode;
}
