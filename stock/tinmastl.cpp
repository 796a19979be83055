/*
 * Shows the stock items as a filtered list with sums and a picture, prints and exports it, and on
 * a second page shows the main items beside the members of the chosen one. The filter controls
 * feed m_filter, from which DoSql rebuilds and reopens QInMastL; DoSql1 and showMembers fill
 * QInMastL1 and QInMastL2 from filters of their own. The constructor prepares statements and
 * widgets, and the first showEvent fills the selection lists, resets the filter and loads the
 * rows. The sort order is kept in DmAc, and an item passes to other windows through
 * DataModule1->CardNum.
 */
#include "tinmastl.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/balances.h"
#include "core/datasettransaction.h"
#include "core/docrights.h"
#include "core/formhelpers.h"
#include "core/formlists.h"
#include "core/formsetup.h"
#include "core/recordpictures.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "platform/displayformat.h"
#include "platform/field.h"
#include "platform/messageservice.h"
#include "platform/picturefile.h"
#include "platform/typednumber.h"
#include "platform/widgets/buttonmenu.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TDataModule1 &dm()
{
    // DataModule1 must be set before the window is built, since the constructor already takes its
    // connection.
    return *DataModule1;
}

// These two fill the date fields while no period is chosen. They do not restrict the list: the
// filter's dates are then unset.
const QDate EarliestDate(1900, 1, 1);
const QDate LatestDate(2050, 12, 31);

// The grid's columns and titles, in the order the list shows them.
const struct Column
{
    // One table serves all three grids: buildGrid walks it for the column order and again for the
    // titles.
    const char *field;
    const char *title;
} Columns[] = {
    {"M_NUM", "رقم الصنف"}, {"M_name", "اسم الصنف"}, {"M_unit", "الوحدة"},
    {"BBal", "رصيد بدء"}, {"LBal", "رصيد حالي"}, {"M_BBAL", "بدء"}, {"M_LBAL", "الرصيد"},
    {"M_LCNTR", "رصيد العدد"}, {"M_orgn", "الرقم الاصلي"}, {"M_orgn2", "رقم البديل"},
    {"M_slpr1", "سعر بيع 1"}, {"InvType", "النوع"}, {"CurDesc", "عملة الصنف"},
    {"M_lprpr", "سعر شراء ع.م"}, {"M_lprpr2", "سعر شراء ع.أ"}, {"M_putot", "مجموع وارد ع.م"},
    {"M_putot2", "مجموع وارد ع.أ"}, {"M_satot", "مجموع صادر ع.م"},
    {"M_satot2", "مجموع صادر ع.أ"}, {"m_stot", "كمية الصادر"}, {"m_wtot", "كمية الوارد"},
    {"M_Min", "الحد الأدنى"}, {"M_Max", "الحد الأقصى"}, {"M_SaleAc", "ح/المبيعات"},
    {"M_PureAc", "ح/المشتريات"},
};

// The print menu: its entries and their reports without a store and with one (empty: the
// entry prints nothing while a store is chosen).
const struct PrintEntry
{
    // An entry is known by its position here: the menu actions capture it, SalesAndPurchasePrices
    // names one and listReport tests for entry 2. A row inserted in the middle shifts those
    // numbers, so they must be changed with it.
    const char *caption;
    const char *general;
    const char *store;
} PrintEntries[] = {
    {"فهرس الاصناف", "InvListPrint", "InvListBrnchOnly"},
    {"أرصدة المخزون ", "InvListPrint4", "InvListBrnchBalnc"},
    {"اسعار البيع", "InvListPrint2", "InvListBrnchPrice"},
    {"أسعار الشراء", "InvListPrint3", "InvListBrnchPrint3"},
    {"مجاميع البيع والشراء", "InvListPrint5", "InvListBrnchPrint5"},
    {"تقرير الحد الادنى", "InvMinListPrint", ""},
    {"تقرير الحد الاقصى", "InvMaxListPrint", ""},
    {"أسعار البيع + الرصيد", "InvListPrcLBal", ""},
    {"اسعار البيع والشراء", "InvListSalPrusPrc", ""},
    {"التسعيرة المصورة", "InvListPriceImg", ""},
};
// Position in PrintEntries counted from 0, so 8 is the ninth row, the one with InvListSalPrusPrc.
constexpr int SalesAndPurchasePrices = 8;

QString sumText(double value)
{
    // The pattern asks for grouped thousands, at least one whole digit and no more than three
    // decimals.
    return Platform::formatNumber(value, s("##,###,###,##0.###"));
}

// A selection list: arrows move through its entries, typed characters are ignored.
QComboBox *selectionList(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // A list that is not editable would jump to an entry starting with the typed letter;
    // eventFilter of the window swallows those keys.
    combo->setEditable(false);
    return combo;
}

} // namespace

TInMastL::TInMastL(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("InMastL"));
    setWindowTitle(s("قائمة المخزون"));
    // QExport is a query apart from QInMastL, so that an export can run through its rows without
    // moving the list on the screen.
    for (Platform::Dataset *query : {&QInMastL, &QInMastL1, &QInMastL2, &QExport}) {
        query->setConnection(&dm().connection());
    }
    // The statements are set at once, so that the grids know the lists' columns before they
    // open.
    Stock::ItemListQuery::prepare(QInMastL, m_filter);
    Stock::ItemListQuery::prepare(QInMastL1, m_filter);
    Stock::ItemListQuery::prepare(QInMastL2, m_filter);
    // The items' prices, and the totals of what came in and went out, read as the company shows
    // money; quantities keep theirs.
    for (Platform::Dataset *query : {&QInMastL, &QInMastL1, &QInMastL2})
        dm().showMoney(*query,
                       {s("M_putot"), s("M_putot2"), s("M_satot"), s("M_satot2")},
                       {s("M_slpr1"), s("M_slpr2"), s("M_lprpr"), s("M_lprpr2")});
    QInMastL.setObjectName(QStringLiteral("QInMastL"));
    QInMastL1.setObjectName(QStringLiteral("QInMastL1"));
    QInMastL2.setObjectName(QStringLiteral("QInMastL2"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(buildFilters());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *general = new QWidget(PageControl1);
    general->setObjectName(QStringLiteral("TabSheet1"));
    auto *generalLayout = new QVBoxLayout(general);
    wwDBGrid1 = new Platform::DataGrid(general);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    // The second argument asks for sorting by a click on a title; the two grids of the main items'
    // page go without it.
    buildGrid(wwDBGrid1, true);
    wwDBGrid1->setDataset(&QInMastL);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    generalLayout->addWidget(wwDBGrid1);
    PageControl1->addTab(general, s("مراجعة الاصناف العام"));

    auto *mains = new QWidget(PageControl1);
    mains->setObjectName(QStringLiteral("TabSheet2"));
    // The main items and the members of the chosen one side by side, each with its count.
    auto *mainsLayout = new QHBoxLayout(mains);
    wwDBGrid2 = new Platform::DataGrid(mains);
    wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
    wwDBGrid2->setKeepsColumnsWholeUpToScreen(true);
    buildGrid(wwDBGrid2, false);
    wwDBGrid2->setDataset(&QInMastL1);
    MainCountLabel = new QLabel(mains);
    wwDBGrid3 = new Platform::DataGrid(mains);
    wwDBGrid3->setObjectName(QStringLiteral("wwDBGrid3"));
    wwDBGrid3->setKeepsColumnsWholeUpToScreen(true);
    buildGrid(wwDBGrid3, false);
    wwDBGrid3->setDataset(&QInMastL2);
    MemberCountLabel = new QLabel(mains);
    wwDBGrid2->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    for (const auto &[list, count] : {std::pair{wwDBGrid2, MainCountLabel},
                                      std::pair{wwDBGrid3, MemberCountLabel}}) {
        auto *column = new QVBoxLayout;
        column->addWidget(list, 1);
        column->addWidget(count);
        mainsLayout->addLayout(column, 1);
    }
    PageControl1->addTab(mains, s("مراجعة الاصناف الرئيسية"));
    layout->addWidget(PageControl1, 1);

    // Bottom panel: count and sums, the picture, the buttons under the progress bar.
    auto *bottom = new QHBoxLayout;
    auto *figures = new QGridLayout;
    // Places one caption and its value in the grid of figures. Each pair takes two grid columns,
    // so column 1 here puts the caption in grid column 2 and the value in 3. The value label is
    // stored through the reference into the member, and the caption is returned so that it can be
    // tied to its value.
    auto figure = [&](const char *caption, QLabel *&value, int row, int column) {
        auto *label = new QLabel(s(caption), this);
        value = new QLabel(this);
        value->setMinimumWidth(90);
        value->setFrameShape(QFrame::StyledPanel);
        figures->addWidget(label, row, column * 2);
        figures->addWidget(value, row, column * 2 + 1);
        return label;
    };
    figure("عدد الأصناف", CountLabel, 0, 0);
    QLabel *countsCaption = figure("م.رصيد العدد", CountsSumLabel, 1, 0);
    QLabel *openingCaption = figure("م.كميات بدء", OpeningSumLabel, 0, 1);
    QLabel *balanceCaption = figure("م.كميات رصيد حالي", BalanceSumLabel, 1, 1);
    // Each sum remembers its caption as a property, so that showEvent can hide the two together.
    // The pointer is stored as QObject * and has to be read back as that same type.
    CountsSumLabel->setProperty("caption", QVariant::fromValue<QObject *>(countsCaption));
    OpeningSumLabel->setProperty("caption", QVariant::fromValue<QObject *>(openingCaption));
    BalanceSumLabel->setProperty("caption", QVariant::fromValue<QObject *>(balanceCaption));
    bottom->addLayout(figures);
    PictureLabel = new QLabel(this);
    PictureLabel->setObjectName(QStringLiteral("Image1"));
    PictureLabel->setFixedSize(90, 70);
    PictureLabel->setScaledContents(true);
    bottom->addWidget(PictureLabel);
    auto *actions = new QVBoxLayout;
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    actions->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    Button1 = addButton("Button1", "ترصيد", "إعادة إحتساب أرصدة الأصناف");
    buttons->addWidget(Button1);
    buttons->addWidget(addButton("BPrint", "طباعة ", "F10"));
    buttons->addWidget(addButton("BNew", "F6", "صنف جديد"));
    buttons->addWidget(addButton("SpeedButton1", "تصدير", "تصدير البيانات إلى إكسل"));
    buttons->addWidget(addButton("BMove", "F11", "تقرير حركات صنف"));
    buttons->addWidget(addButton("BClose", "خروج", "Esc"));
    actions->addLayout(buttons);
    bottom->addStretch();
    bottom->addLayout(actions);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(findButton(QStringLiteral("BNew")), &QAbstractButton::clicked, this,
            [this] { BNewClick(); });
    m_printMenu = new QMenu(this);
    for (int entry = 0; entry < int(std::size(PrintEntries)); ++entry) {
        QAction *action = m_printMenu->addAction(s(PrintEntries[entry].caption));
        // The position is captured by value, so each action keeps its own entry after the loop has
        // moved on.
        connect(action, &QAction::triggered, this, [this, entry] { printEntry(entry); });
    }
    // What can be printed depends on the store chosen at that moment, so the entries are enabled
    // anew whenever the menu opens. The actions stand in the order of PrintEntries, which makes
    // their index the entry.
    connect(m_printMenu, &QMenu::aboutToShow, this, [this] {
        const QList<QAction *> actions = m_printMenu->actions();
        for (int entry = 0; entry < actions.size(); ++entry)
            actions[entry]->setEnabled(printEntryEnabled(entry));
    });
    QAbstractButton *print = findButton(QStringLiteral("BPrint"));
    connect(print, &QAbstractButton::clicked, this,
            [this, print] { m_printMenu->popup(Platform::menuPlaceBeside(m_printMenu, print)); });
    connect(findButton(QStringLiteral("SpeedButton1")), &QAbstractButton::clicked, this,
            [this] { exportList(); });
    connect(findButton(QStringLiteral("BMove")), &QAbstractButton::clicked, this,
            [this] { openMovementCard(); });
    connect(findButton(QStringLiteral("BClose")), &QAbstractButton::clicked, this,
            &QWidget::close);
    // wwDBGrid2 is left out on purpose of the page: there openCard takes its item from QInMastL2,
    // the members, and not from the main items' row.
    for (Platform::DataGrid *grid : {wwDBGrid1, wwDBGrid3})
        connect(grid, &Platform::DataGrid::doubleClicked, this, [this] { openCard(); });
    connect(&QInMastL, &Platform::Dataset::currentRowChanged, this, [this] { showPicture(); });
    // Moving in the main items reloads the members, which keeps the two grids of the page in step.
    connect(&QInMastL1, &Platform::Dataset::currentRowChanged, this, [this] { showMembers(); });

    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1180, 740);
    Core::MyOnFormCreate(this);
}

TInMastL::~TInMastL()
{
    // QInMastL is a member and dies right after this body, so the pointer given to FormLists is
    // withdrawn first. closeEvent does the same, but a window can be destroyed without having been
    // closed.
    Core::FormLists::setList(Core::FormList::Items, nullptr);
}

QWidget *TInMastL::buildFilters()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *itemsBox = new QGroupBox(s("الأصناف"), panel);
    auto *itemsLayout = new QGridLayout(itemsBox);
    ItemsCombo = selectionList(itemsBox, "ComboBox1");
    // The position of an entry is its meaning: numberLeft goes to the item for 1, lists the
    // members of an item for 2 and starts a range for 3. Keep the order when adding entries.
    ItemsCombo->addItems({s("كل الأصناف"), s("تحديد صنف"), s("أصناف تتبع صنف"),
                          s("من صنف رقم إلى رقم")});
    NumberEdit = new QLineEdit(itemsBox);
    NumberEdit->setObjectName(QStringLiteral("Edit1"));
    Core::setNumberInput(NumberEdit, Core::NumberInput::Whole);
    NameEdit = new QLineEdit(itemsBox);
    NameEdit->setObjectName(QStringLiteral("Edit2"));
    NameEdit->setReadOnly(true);
    ToNumberEdit = new QLineEdit(itemsBox);
    ToNumberEdit->setObjectName(QStringLiteral("Edit3"));
    ToNumberEdit->setValidator(nullptr);
    itemsLayout->addWidget(ItemsCombo, 0, 0, 1, 2);
    itemsLayout->addWidget(new QLabel(s("رقم"), itemsBox), 0, 2);
    itemsLayout->addWidget(NumberEdit, 0, 3);
    itemsLayout->addWidget(new QLabel(s("إلى رقم"), itemsBox), 0, 4);
    itemsLayout->addWidget(ToNumberEdit, 0, 5);
    itemsLayout->addWidget(new QLabel(s("الاسم"), itemsBox), 1, 0);
    itemsLayout->addWidget(NameEdit, 1, 1, 1, 5);
    grid->addWidget(itemsBox, 0, 0);

    auto *datesBox = new QGroupBox(s("تاريخ آخر حركة"), panel);
    auto *datesLayout = new QGridLayout(datesBox);
    DatesAll = new QRadioButton(s("الكل"), datesBox);
    DatesChosen = new QRadioButton(s("تحديد"), datesBox);
    // Checked before the signals are connected below; otherwise datesChanged would run a query
    // while the panel is half built.
    DatesAll->setChecked(true);
    FromDate = new Platform::DataDatePicker(datesBox);
    ToDate = new Platform::DataDatePicker(datesBox);
    for (QDateEdit *date : {FromDate, ToDate}) {
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        date->setEnabled(false);
    }
    FromDate->setDate(EarliestDate);
    ToDate->setDate(LatestDate);
    datesLayout->addWidget(DatesAll, 0, 0);
    datesLayout->addWidget(DatesChosen, 0, 1);
    datesLayout->addWidget(FromDate, 1, 0);
    datesLayout->addWidget(ToDate, 1, 1);
    grid->addWidget(datesBox, 0, 1);

    auto *accountsBox = new QGroupBox(s("الحسابات"), panel);
    auto *accountsLayout = new QGridLayout(accountsBox);
    AccountsCombo = selectionList(accountsBox, "ComboBox2");
    // accountLeft reads the position: 1 fills the supplier, 2 the sales account and 3 the
    // purchases account of the filter.
    AccountsCombo->addItems({s("كل الحسابات"), s("تحديد حساب مورد الأصناف"),
                             s("تحديد ح/المتاجرة مبيعات للأصناف"),
                             s("تحديد ح/المتاجرة مشتريات للأصناف")});
    AccountEdit = new QLineEdit(accountsBox);
    AccountEdit->setObjectName(QStringLiteral("Edit4"));
    Core::setNumberInput(AccountEdit, Core::NumberInput::Whole);
    AccountEdit->setEnabled(false);
    AccountNameEdit = new QLineEdit(accountsBox);
    AccountNameEdit->setReadOnly(true);
    accountsLayout->addWidget(AccountsCombo, 0, 0, 1, 2);
    accountsLayout->addWidget(new QLabel(s("رقم"), accountsBox), 0, 2);
    accountsLayout->addWidget(AccountEdit, 0, 3);
    accountsLayout->addWidget(new QLabel(s("الاسم"), accountsBox), 1, 0);
    accountsLayout->addWidget(AccountNameEdit, 1, 1, 1, 3);
    grid->addWidget(accountsBox, 0, 2);

    auto *nameBox = new QGroupBox(s("تحديد جزء من الاسم"), panel);
    auto *nameLayout = new QGridLayout(nameBox);
    NameAll = new QRadioButton(s("الكل"), nameBox);
    NameChosen = new QRadioButton(s("تحديد"), nameBox);
    NameAll->setChecked(true);
    NamePartEdit = new QLineEdit(nameBox);
    NamePartEdit->setObjectName(QStringLiteral("Edit5"));
    NamePartEdit->setReadOnly(true);
    nameLayout->addWidget(NameAll, 0, 0);
    nameLayout->addWidget(NameChosen, 0, 1);
    nameLayout->addWidget(NamePartEdit, 0, 2);
    auto *secondLine = new QHBoxLayout;
    secondLine->addWidget(nameBox, 1);

    auto *listsBox = new QGroupBox(panel);
    auto *listsLayout = new QGridLayout(listsBox);
    CurrencyCombo = selectionList(listsBox, "ComboBox3");
    TypeCombo = selectionList(listsBox, "ComboBox4");
    StoreCombo = selectionList(listsBox, "ComboBox5");
    BalanceCombo = selectionList(listsBox, "ComboBox6");
    // The position goes to ItemListQuery::balanceOf, and that of LimitsCombo below is turned
    // straight into a Limits value, so the order of both texts must match that code.
    BalanceCombo->addItems({s("كل أرصدة الأصناف"), s("لا يساوي صفر"), s("أكبر من صفر"),
                            s("أقل من صفر"), s("يساوي صفر")});
    LimitsCombo = selectionList(listsBox, "ComboBox7");
    LimitsCombo->addItems({s("الكل بدون حد أدنى/أقصى"), s("أقل من الحد الأدنى فقط"),
                           s("أكثر من الحد الأقصى فقط")});
    // The five lists on one line, leaving the grid its height.
    int column = 0;
    for (QComboBox *combo : {CurrencyCombo, TypeCombo, StoreCombo, BalanceCombo, LimitsCombo})
        listsLayout->addWidget(combo, 0, column++);
    for (QComboBox *combo : {CurrencyCombo, TypeCombo, StoreCombo, BalanceCombo, LimitsCombo})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    secondLine->addWidget(listsBox, 3);
    grid->addLayout(secondLine, 1, 0, 1, 3);

    // activated answers a choice by the user; setCurrentIndex does not raise it. Code that puts
    // the list back to its first entry therefore calls itemsEntryChanged(0) itself, as numberLeft
    // and toNumberLeft do.
    connect(ItemsCombo, &QComboBox::activated, this, [this](int entry) {
        itemsEntryChanged(entry);
    });
    // editingFinished comes on Enter as well as when the field loses the focus, so numberLeft must
    // cope with being called again for an unchanged number.
    connect(NumberEdit, &QLineEdit::editingFinished, this,
            [this] { Platform::runReportingErrors([this] { numberLeft(); }); });
    connect(ToNumberEdit, &QLineEdit::editingFinished, this,
            [this] { Platform::runReportingErrors([this] { toNumberLeft(); }); });
    // The two buttons of the box exclude each other, so a change of either one toggles DatesAll,
    // and this one connection covers both directions.
    connect(DatesAll, &QRadioButton::toggled, this, [this] { datesChanged(); });
    connect(FromDate, &QDateEdit::editingFinished, this, [this] { ToDate->setFocus(); });
    // The period enters the filter when the second date is finished; finishing the first one just
    // moves on to the second. That way the list is not queried with half a period.
    connect(ToDate, &QDateEdit::editingFinished, this, [this] {
        if (DatesChosen->isChecked()) {
            m_filter.lastMoveFrom = FromDate->date();
            m_filter.lastMoveTo = ToDate->date();
            DoSql();
        }
    });
    connect(AccountsCombo, &QComboBox::activated, this, [this](int entry) {
        accountsEntryChanged(entry);
    });
    connect(AccountEdit, &QLineEdit::editingFinished, this, [this] { accountLeft(); });
    connect(NameAll, &QRadioButton::toggled, this, [this] { namePartChanged(); });
    // textEdited comes from typing in the field, not from setText or clear. Code that changes the
    // text, such as eventFilter and namePartChanged, has to set the filter and reload on its own.
    connect(NamePartEdit, &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (NameChosen->isChecked()) {
            m_filter.namePart = typed;
            DoSql();
        }
    });
    for (QComboBox *combo : {CurrencyCombo, TypeCombo, StoreCombo, BalanceCombo, LimitsCombo})
        connect(combo, &QComboBox::activated, this, [this] { listsChanged(); });
    // The first entry, all items, needs no number; itemsEntryChanged opens the field once another
    // entry is chosen.
    NumberEdit->setEnabled(false);
    ToNumberEdit->setEnabled(false);
    return panel;
}

void TInMastL::buildGrid(Platform::DataGrid *grid, bool general)
{
    QStringList names;
    for (const Column &column : Columns)
        names.append(QString::fromLatin1(column.field));
    grid->setColumns(names);
    for (const Column &column : Columns)
        grid->setColumnTitle(QString::fromLatin1(column.field), s(column.title));
    grid->setColumnWidth(QStringLiteral("M_name"), 230);
    grid->setReadOnly(true);
    // The current balance is bold, and its colour follows the sign of LBal in the same row: -3 is
    // red, 0 and above black. The number and name of a row whose IsGroup is 1 are red and bold,
    // which marks the main items among the others.
    grid->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        const QString &field = cell.fieldName;
        if (field.compare(QLatin1String("M_LBAL"), Qt::CaseInsensitive) == 0) {
            style.font.setBold(true);
            style.foreground = cell.value(QStringLiteral("LBal")).toDouble() < 0
                ? QColor(Qt::red) : QColor(Qt::black);
        } else if ((field == QLatin1String("M_NUM") || field == QLatin1String("M_name"))
                   && cell.value(QStringLiteral("IsGroup")).toInt() == 1) {
            style.foreground = QColor(Qt::red);
            style.font.setBold(true);
            style.font.setPointSize(9);
        }
    });
    // DmAc keeps a single sort order, and DoSql is the method that hands it to its statement.
    // DoSql1 and showMembers prepare theirs without one, so their grids get no sort handler.
    if (!general)
        return;
    grid->setSortHandler([](Platform::DataGrid &sorted, const QString &field) {
        if (!DmAc || !sorted.dataset())
            return;
        DmAc->WwDbgridSort(*sorted.dataset(), field);
        if (const auto order = DmAc->WwDbgridTitImg(field))
            sorted.setSortIndicator(field, *order);
    });
}

void TInMastL::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // The setup below belongs to the first showing. Run again on a later show event, it would put
    // the selection lists back to their first entries and throw away the filter the user has set.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] {
        TDataModule1 &module = dm();
        // 1. The user's rights on items, the window's colours from the Counters row 160.
        Core::ApplyDocRights([this](const QString &buttonName) {
            // A name for which the window has no button is passed over.
            if (QAbstractButton *button = findButton(buttonName))
                button->setEnabled(false);
        });
        // Both colours must be filled in. With a missing row or one blank value the window keeps
        // the colours it has.
        Platform::Statement colours(module.connection(),
                                    s("SELECT Color1, Color2 FROM Counters "
                                      "WHERE Counter_No = 160"));
        if (colours.next() && !colours.value(0).toString().trimmed().isEmpty()
            && !colours.value(1).toString().trimmed().isEmpty())
            Core::SetFormColors(this, colours.value(0).toString().trimmed(),
                                colours.value(1).toString().trimmed());
        // 2. The optional columns, the count balance.
        module.SetShowCntrValue();
        for (Platform::DataGrid *grid : {wwDBGrid1, wwDBGrid2, wwDBGrid3}) {
            grid->setColumnVisible(QStringLiteral("M_orgn2"), module.GrpInvOrgn2Show);
            grid->setColumnVisible(QStringLiteral("M_LCNTR"), module.ShowCntr);
        }
        CountsSumLabel->setVisible(module.ShowCntr);
        // The caption comes back from the property the constructor set, so the text does not stay
        // behind without its figure.
        qobject_cast<QWidget *>(CountsSumLabel->property("caption").value<QObject *>())
            ->setVisible(module.ShowCntr);
        for (QLabel *sum : {OpeningSumLabel, BalanceSumLabel}) {
            sum->setVisible(module.SumOrdQnt);
            qobject_cast<QWidget *>(sum->property("caption").value<QObject *>())
                ->setVisible(module.SumOrdQnt);
        }
        // 3. and 4.
        fillLists();
        // Emptied after fillLists has put the lists on their first entries, so that filter and
        // controls agree. subStores must follow the reset, which would otherwise wipe it.
        m_filter = {};
        m_filter.subStores = module.UseSubStores;
        // 5.
        if (DmAc) {
            // DmAc outlives this window and may hold a sort from elsewhere. With SortField empty
            // DoSql passes no order, and the list starts in the order that prepare gives by itself
            // until a title is clicked.
            DmAc->SortOrderSql = s(" Order by Finmast.M_NUM ");
            DmAc->SortField.clear();
        }
        Core::FormLists::setList(Core::FormList::Items, &QInMastL);
        // Tag 1 opens the window on the main items and loads that page alone. QInMastL can thus
        // still be closed while the window is in use, which is why the methods that read its row
        // test isActive first.
        if (tag() == 1) {
            PageControl1->setCurrentIndex(1);
            DoSql1();
        } else {
            PageControl1->setCurrentIndex(0);
            DoSql();
        }
    });
}

void TInMastL::fillLists()
{
    Platform::Connection &db = dm().connection();
    TDataModule1 &module = dm();
    CurrencyCombo->clear();
    CurrencyCombo->addItem(s("كل العملات"));
    // The codes are gathered in the same loop as the texts. The list has one entry more, "all" at
    // position 0, so the entry at position n belongs to code n - 1; listsChanged counts on this
    // for currencies, types and stores alike.
    m_currencies.clear();
    Platform::Statement currencies(db, s("SELECT Cur_Code, Cur_Desc FROM CurTypes "
                                         "ORDER BY Cur_Code"));
    while (currencies.next()) {
        m_currencies.append(currencies.value(0).toInt());
        CurrencyCombo->addItem(currencies.value(1).toString());
    }
    TypeCombo->clear();
    TypeCombo->addItem(s("كل أنواع الأصناف"));
    m_types.clear();
    Platform::Statement types(db, s("SELECT Num, Name FROM InvTypes ORDER BY Num"));
    while (types.next()) {
        m_types.append(types.value(0).toInt());
        TypeCombo->addItem(types.value(1).toString());
    }
    StoreCombo->clear();
    StoreCombo->addItem(s("كل المخازن"));
    m_stores.clear();
    Platform::Statement stores(db, s("SELECT INVN_NO, INVN_DESC FROM INVENTORY "
                                     "ORDER BY INVN_NO"));
    while (stores.next()) {
        m_stores.append(stores.value(0).toInt());
        // This text, number and name, also becomes the title of a store's printed list in
        // listReport.
        StoreCombo->addItem(stores.value(0).toString() + QLatin1Char(' ')
                            + stores.value(1).toString());
    }
    StoreCombo->setEnabled(module.UseSubStores);
    // Setting the index in code does not raise activated, so no query runs here; showEvent loads
    // the rows once afterwards.
    for (QComboBox *combo : {CurrencyCombo, TypeCombo, StoreCombo, BalanceCombo, LimitsCombo,
                             ItemsCombo, AccountsCombo})
        combo->setCurrentIndex(0);
}

void TInMastL::DoSql()
{
    Platform::runReportingErrors([this] {
        // Reopening the query loses the current row, so the item is noted by number and looked up
        // again among the new rows. If the filter has dropped it, the list stays where opening
        // left it.
        const double selected = currentItem();
        QInMastL.close();
        // A sort counts once the user has clicked a title, that is, when SortField is filled; else
        // prepare gets an empty order.
        const QString order = DmAc && !DmAc->SortField.isEmpty() ? DmAc->SortOrderSql
                                                                  : QString();
        Stock::ItemListQuery::prepare(QInMastL, m_filter, order);
        QInMastL.open();
        // In the list of one store the item's currency and the M_BBAL and M_LBAL columns are
        // hidden; they come back as soon as no store is chosen, since each reload sets them anew.
        const bool storeList = m_filter.store != 0;
        wwDBGrid1->setColumnVisible(QStringLiteral("CurDesc"), !storeList);
        wwDBGrid1->setColumnVisible(QStringLiteral("M_BBAL"), !storeList);
        wwDBGrid1->setColumnVisible(QStringLiteral("M_LBAL"), !storeList);
        if (selected != 0)
            QInMastL.locate(QStringLiteral("M_NUM"), selected);
        refreshSums();
        // Called here too because an empty result must also clear the picture of the item shown
        // before.
        showPicture();
    });
    // Typing in the name field reloads the list at each letter. Taking the focus to the grid then
    // would interrupt the typing, so it stays away while a name part is being chosen, as well as
    // on the other page and before the window is visible.
    if (!NameChosen->isChecked() && PageControl1->currentIndex() == 0 && isVisible())
        wwDBGrid1->setFocus();
}

void TInMastL::DoSql1()
{
    Platform::runReportingErrors([this] {
        // A filter of its own: what the user chose for the general list does not apply to the main
        // items, apart from the setting for sub-stores.
        Stock::ItemListQuery::Filter mains;
        mains.subStores = m_filter.subStores;
        mains.mainItemsOnly = true;
        QInMastL1.close();
        Stock::ItemListQuery::prepare(QInMastL1, mains);
        QInMastL1.open();
        MainCountLabel->setText(s("عدد الأصناف الرئيسية: ") + QString::number(QInMastL1.recordCount()));
        showMembers();
    });
}

void TInMastL::showMembers()
{
    if (!QInMastL1.isActive())
        return;
    Platform::runReportingErrors([this] {
        Stock::ItemListQuery::Filter members;
        members.subStores = m_filter.subStores;
        // Without a main item the group is set to -1 rather than left unset, since an unset group
        // means no restriction and would bring in items that belong to no chosen one.
        members.groupItem = QInMastL1.isEmpty() ? -1.0
                                                : QInMastL1.field(QStringLiteral("M_NUM")).asFloat();
        QInMastL2.close();
        Stock::ItemListQuery::prepare(QInMastL2, members);
        QInMastL2.open();
        MemberCountLabel->setText(s("عدد الأصناف التابعة: ")
                                  + QString::number(QInMastL2.recordCount()));
    });
}

void TInMastL::refreshSums()
{
    // Must follow the opening in DoSql, so that count and sums belong to the rows now listed.
    const Stock::ItemListQuery::Sums sums = Stock::ItemListQuery::sums(QInMastL);
    CountLabel->setText(QString::number(sums.count));
    OpeningSumLabel->setText(sumText(sums.opening));
    BalanceSumLabel->setText(sumText(sums.balance));
    CountsSumLabel->setText(sumText(sums.counts));
}

double TInMastL::currentItem() const
{
    // 0 stands for "no row". DoSql relies on it and skips the search for a former item.
    if (!QInMastL.isActive() || QInMastL.isEmpty())
        return 0;
    // The cast is needed because field is not a const member; the row is just read.
    return const_cast<Platform::Dataset &>(QInMastL).field(QStringLiteral("M_NUM")).asFloat();
}

void TInMastL::reselect(double item)
{
    // Goes to the last row when the item is not listed, for instance because the filter now
    // excludes it or because 0 was noted from an empty list.
    if (!QInMastL.locate(QStringLiteral("M_NUM"), item) && !QInMastL.isEmpty())
        QInMastL.last();
}

void TInMastL::itemsEntryChanged(int entry)
{
    // The first entry lifts the restriction on numbers and reloads at once. The others merely open
    // the number field; the work follows in numberLeft when a number has been entered.
    if (entry == 0) {
        NumberEdit->clear();
        NumberEdit->setEnabled(false);
        NameEdit->clear();
        ToNumberEdit->clear();
        ToNumberEdit->setEnabled(false);
        m_filter.groupItem.reset();
        m_filter.fromNumber.reset();
        m_filter.toNumber.reset();
        DoSql();
        return;
    }
    NumberEdit->setEnabled(true);
    NumberEdit->setFocus();
    // The second number belongs to the range, entry 3, and numberLeft enables it after the first
    // number has been found.
    if (entry != 3) {
        ToNumberEdit->clear();
        ToNumberEdit->setEnabled(false);
    }
}

void TInMastL::numberLeft()
{
    const QString typed = NumberEdit->text().trimmed();
    // An emptied field means all items again. The list is put back first, and the call after it
    // does what the user's own choice would have done.
    if (typed.isEmpty()) {
        ItemsCombo->setCurrentIndex(0);
        itemsEntryChanged(0);
        return;
    }
    const double number = Platform::typedNumber(typed);
    // The first number has to be a registered item for every entry, even as the start of a range.
    // The end of a range is not looked up: from item 100 to 250 works without an item 250.
    const QVariant name = dm().connection().scalar(s("SELECT M_name FROM Finmast "
                                                     "WHERE M_NUM = :n"), {{s("n"), number}});
    if (!name.isValid()) {
        Platform::messages().showMessage(s("رقم الصنف غير مسجل نقر مزدوج للبحث"));
        NumberEdit->clear();
        NumberEdit->setFocus();
        return;
    }
    NameEdit->setText(name.toString());
    switch (ItemsCombo->currentIndex()) {
    case 1:
        // The list of every item goes to the item; the main items' page has no such list.
        if (QInMastL.isActive())
            QInMastL.locate(QStringLiteral("M_NUM"), number);
        break;
    case 2:
        // Group and range exclude each other, so setting one clears the other here and in
        // toNumberLeft. Left in place, the old one would narrow the new list as well.
        m_filter.groupItem = number;
        m_filter.fromNumber.reset();
        m_filter.toNumber.reset();
        DoSql();
        break;
    // Nothing is queried yet: the range reaches the filter in toNumberLeft, when its second number
    // is finished.
    case 3:
        ToNumberEdit->setEnabled(true);
        ToNumberEdit->setFocus();
        break;
    default:
        break;
    }
}

void TInMastL::toNumberLeft()
{
    const QString typed = ToNumberEdit->text().trimmed();
    if (typed.isEmpty()) {
        ItemsCombo->setCurrentIndex(0);
        itemsEntryChanged(0);
        return;
    }
    // The start is read again from its field and both ends are set together, so the filter does
    // not hold a range with one end from an earlier choice.
    m_filter.fromNumber = Platform::typedNumber(NumberEdit->text());
    m_filter.toNumber = Platform::typedNumber(typed);
    m_filter.groupItem.reset();
    DoSql();
}

void TInMastL::datesChanged()
{
    const bool chosen = DatesChosen->isChecked();
    FromDate->setEnabled(chosen);
    ToDate->setEnabled(chosen);
    // Back to all dates: the fields show the wide default period again, while the filter drops its
    // dates altogether.
    if (!chosen) {
        FromDate->setDate(EarliestDate);
        ToDate->setDate(LatestDate);
        m_filter.lastMoveFrom.reset();
        m_filter.lastMoveTo.reset();
        DoSql();
        return;
    }
    // Offers the span between the oldest and the latest movement as a starting point. The filter
    // is not touched, so the list changes when the user finishes the second date.
    Platform::runReportingErrors([this] {
        Platform::Statement range(dm().connection(),
                                  s("SELECT min(date(M_ldate)), max(date(M_ldate)) FROM Finmast "
                                    "WHERE M_ldate IS NOT NULL"));
        // min and max give one row even when no item has a date, so next alone is not enough; the
        // value is tested too, and without one the fields keep what they show.
        if (range.next() && range.value(0).isValid()) {
            FromDate->setDate(QDate::fromString(range.value(0).toString(), Qt::ISODate));
            ToDate->setDate(QDate::fromString(range.value(1).toString(), Qt::ISODate));
        }
    });
    FromDate->setFocus();
}

void TInMastL::accountsEntryChanged(int entry)
{
    // One field serves three kinds of account, so all three restrictions are dropped before
    // another kind is chosen. For entries other than the first the list is reloaded later, in
    // accountLeft.
    m_filter.supplier.reset();
    m_filter.salesAccount.reset();
    m_filter.purchasesAccount.reset();
    if (entry == 0) {
        AccountEdit->clear();
        AccountNameEdit->clear();
        AccountEdit->setEnabled(false);
        DoSql();
        return;
    }
    AccountEdit->setEnabled(true);
    AccountEdit->setFocus();
}

void TInMastL::accountLeft()
{
    const QString typed = AccountEdit->text().trimmed();
    if (typed.isEmpty()) {
        AccountsCombo->setCurrentIndex(0);
        accountsEntryChanged(0);
        return;
    }
    const double number = Platform::typedNumber(typed);
    const QVariant name = dm().connection().scalar(s("SELECT MS_DESC FROM Facmast "
                                                     "WHERE MS_NUM = :n"), {{s("n"), number}});
    // An unknown account empties the field and keeps the focus there; the filter and the rows stay
    // as they were.
    if (!name.isValid()) {
        AccountEdit->clear();
        AccountEdit->setFocus();
        return;
    }
    AccountNameEdit->setText(name.toString());
    m_filter.supplier.reset();
    m_filter.salesAccount.reset();
    m_filter.purchasesAccount.reset();
    // The chosen entry decides which restriction gets the number. With entry 2 and account 500,
    // salesAccount becomes 500 and the other two stay unset.
    switch (AccountsCombo->currentIndex()) {
    case 1:
        m_filter.supplier = number;
        break;
    case 2:
        m_filter.salesAccount = number;
        break;
    case 3:
        m_filter.purchasesAccount = number;
        break;
    default:
        break;
    }
    DoSql();
}

void TInMastL::namePartChanged()
{
    const bool chosen = NameChosen->isChecked();
    NamePartEdit->setReadOnly(!chosen);
    if (chosen) {
        // Text already gathered in the field, for example by typing in the grid, is taken over and
        // goes on restricting the list.
        m_filter.namePart = NamePartEdit->text();
        NamePartEdit->setFocus();
    } else {
        NamePartEdit->clear();
        m_filter.namePart.reset();
    }
    DoSql();
}

void TInMastL::listsChanged()
{
    auto chosen = [](QComboBox *combo, const QList<int> &values) -> std::optional<int> {
        const int entry = combo->currentIndex();
        // Position 0 is the "all" entry and -1 means nothing is selected; both give no
        // restriction. With codes 1, 2 and 5, position 3 reads index 2 and gives 5.
        if (entry <= 0 || values.isEmpty())
            return std::nullopt;
        return values.value(entry - 1, values.last());
    };
    m_filter.currency = chosen(CurrencyCombo, m_currencies);
    m_filter.itemType = chosen(TypeCombo, m_types);
    TDataModule1 &module = dm();
    // The type is also left in the data module for other windows, and the two fields are set
    // together so that they do not contradict each other.
    module.InSearchType = m_filter.itemType.value_or(0);
    module.InSearchTypeAll = m_filter.itemType ? 0 : 9;
    // Here "no store" is 0 and not an unset value; DoSql, printEntryEnabled and listReport test
    // for exactly that.
    m_filter.store = chosen(StoreCombo, m_stores).value_or(0);
    m_filter.balance = Stock::ItemListQuery::balanceOf(BalanceCombo->currentIndex());
    // The bounds keep the conversion within the three entries: an index of -1, when nothing is
    // selected, becomes 0, no limits.
    m_filter.limits = Stock::ItemListQuery::Limits(qBound(0, LimitsCombo->currentIndex(), 2));
    DoSql();
}

void TInMastL::showPicture()
{
    // Cleared before the checks, so that each early return leaves an empty frame and not the
    // picture of the former item.
    PictureLabel->clear();
    if (!QInMastL.isActive() || QInMastL.isEmpty() || !Dm1F)
        return;
    // Pictures are filed by the item's serial number M_SerNo, not by the M_NUM the user sees.
    const qint64 serial = QInMastL.field(QStringLiteral("M_SerNo")).asLongLong();
    const auto file = Core::RecordPictures(Dm1F->CurGroupCode)
                          .find(Core::RecordPictures::Kind::Item, serial);
    if (!file)
        return;
    const Platform::PictureFile::Picture picture = Platform::PictureFile::read(*file);
    // A file that cannot be shown puts its reason in place of the picture, which tells it apart
    // from an item without one.
    if (!picture.image.isNull())
        PictureLabel->setPixmap(QPixmap::fromImage(picture.image));
    else
        PictureLabel->setText(picture.refusal);
}

void TInMastL::openCard()
{
    // The page in front decides which list gives the item: the members on the second page, the
    // general list on the first.
    Platform::Dataset &rows = PageControl1->currentIndex() == 1 ? QInMastL2 : QInMastL;
    if (!rows.isActive() || rows.isEmpty())
        return;
    // Taken as a plain number before the card opens, because the reload afterwards closes the
    // query that rows refers to.
    const double item = rows.field(QStringLiteral("M_NUM")).asFloat();
    dm().CardNum = item;
    Platform::runReportingErrors([this] {
        Admin::openRegisteredWindow(QStringLiteral("TInMstform"), this, 2);
    });
    // On the second page the members alone are read again, and the grid returns to the item just
    // opened. The main items keep their row, and with it the group being shown.
    if (PageControl1->currentIndex() == 1) {
        showMembers();
        QInMastL2.locate(QStringLiteral("M_NUM"), item);
        return;
    }
    // Brings in what was changed in the card by the time the call returned. If the item no longer
    // fits the filter, reselect goes to the last row.
    DoSql();
    reselect(item);
}

void TInMastL::BNewClick()
{
    const double selected = currentItem();
    // The current item and its type go along for the new one. On an empty list nothing is written,
    // and the data module keeps its former values.
    if (QInMastL.isActive() && !QInMastL.isEmpty()) {
        dm().CardNum = selected;
        dm().InSearchType = QInMastL.field(QStringLiteral("M_type")).asInt();
    }
    Platform::runReportingErrors([this] {
        Admin::openRegisteredWindow(QStringLiteral("TInMstform"), this, 9);
    });
    // The list returns to the item selected before, not to the one just added.
    DoSql();
    reselect(selected);
}

void TInMastL::openMovementCard()
{
    if (!QInMastL.isActive() || QInMastL.isEmpty())
        return;
    dm().CardNum = currentItem();
    Platform::runReportingErrors([this] {
        Admin::openRegisteredWindow(QStringLiteral("TInvTran"), this, 0);
    });
}

void TInMastL::Button1Click()
{
    TDataModule1 &module = dm();
    // Stays disabled until the end, since the loop below lets events through and must not be
    // started a second time.
    Button1->setEnabled(false);
    // The button shows the number of the item in progress, so its caption is kept aside and put
    // back afterwards.
    module.RebalCaption = Button1->text();
    Platform::runReportingErrors([this, &module] {
        // The recalculation works on these tables of the data module, so they are opened here if
        // no other window has done so.
        for (Platform::Dataset *table : {&module.finmast, &module.INVMAST, &module.INVENTORY})
            if (!table->isActive())
                table->open();
        Platform::Dataset &items = module.finmast;
        ProgressBar1->setRange(0, items.recordCount());
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        // All items form one transaction. commit is reached after the last item, so an error on
        // the way leaves the block without it.
        Core::DatasetTransaction tx(module.connection(),
                                    {&items, &module.INVMAST, &module.INVExpDate});
        for (items.first(); !items.eof(); items.next()) {
            Button1->setText(QString::number(items.field(QStringLiteral("M_NUM")).asFloat(),
                                             'f', 0));
            // It gets no argument: the row on which the loop stands in finmast tells it which item
            // to work out. The loop must therefore move this very table and not a copy of it.
            Core::RecalcItemBalance();
            ProgressBar1->setValue(ProgressBar1->value() + 1);
            // Lets the window repaint after every 200 items, five times for 1000. User input is
            // held back, so no click can move the table or start another action in the middle of
            // the loop.
            if (ProgressBar1->value() % 200 == 0)
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        tx.commit();
    });
    // Stands after the guarded block, so that tables, button and progress bar are put in order
    // also when an item failed and the error was reported. Code that needs these tables later has
    // to open them again, as TExpDateF::refresh does with finmast.
    for (Platform::Dataset *table : {&module.finmast, &module.INVMAST, &module.INVENTORY})
        table->close();
    Button1->setEnabled(true);
    Button1->setText(module.RebalCaption);
    ProgressBar1->reset();
    ProgressBar1->setVisible(false);
    DoSql();
}

QStringList TInMastL::printEntries()
{
    QStringList captions;
    for (const PrintEntry &entry : PrintEntries)
        captions.append(s(entry.caption));
    return captions;
}

bool TInMastL::printEntryEnabled(int entry) const
{
    if (entry < 0 || entry >= int(std::size(PrintEntries)))
        return false;
    // With a store chosen an entry needs a report of its own for stores. The last five entries
    // have an empty name there, whose first character is the closing zero, and so they are off.
    if (m_filter.store != 0)
        return *PrintEntries[entry].store != 0;
    // Without a store everything can be printed, except that the sales and purchase prices need a
    // window opened with tag 0.
    return entry != SalesAndPurchasePrices || tag() == 0;
}

std::optional<Platform::Report> TInMastL::listReport(int entry)
{
    // Asked again although the menu greys out its entries: the check also covers the range of the
    // index, which is used on PrintEntries right below.
    if (!printEntryEnabled(entry))
        return std::nullopt;
    const bool storeList = m_filter.store != 0;
    const PrintEntry &chosen = PrintEntries[entry];
    Platform::Report report = Platform::Report::fromTemplate(
        QString::fromLatin1(storeList ? chosen.store : chosen.general));
    // The report runs over the list itself, so it prints the rows and the order on the screen. It
    // also moves the current row, which printEntry puts back.
    report.setDataset(QStringLiteral("QInMastL"), &QInMastL);
    report.setVariable(QStringLiteral("title"), storeList ? StoreCombo->currentText() : QString());
    // The picture price list prints each row's own item picture.
    report.registerFunction(QStringLiteral("ItemPicture"), [](const QVariantList &arguments) {
        // Runs while the report prints, so Dm1F is tested here and not when the function is
        // registered. The first argument is used as the picture's serial number, as in
        // showPicture; no argument or no picture gives an empty value.
        if (arguments.isEmpty() || !Dm1F)
            return QVariant();
        const QByteArray picture =
            Core::RecordPictures(Dm1F->CurGroupCode)
                .pictureBytes(Core::RecordPictures::Kind::Item, arguments[0].toLongLong());
        return picture.isEmpty() ? QVariant() : QVariant(picture);
    });
    // The company header follows "RepAllPageHd", the footer "PrintRepTail" (the general sales
    // price list's footer follows the header's option).
    bool header = true;
    // Both parts are printed unless an options row says otherwise; with the options table closed
    // or empty they stay on.
    bool footer = true;
    if (Dm1F && Dm1F->TGroupOptions.isActive() && !Dm1F->TGroupOptions.isEmpty()) {
        header = Dm1F->TGroupOptions.field(QStringLiteral("RepAllPageHd")).asBool();
        footer = Dm1F->TGroupOptions.field(QStringLiteral("PrintRepTail")).asBool();
    }
    if (!storeList && entry == 2)
        footer = header;
    Platform::ReportTemplate &layout = report.layout();
    if (Platform::ReportBand *band = layout.findBand(QStringLiteral("pageheader1")); band && !header)
        band->visible = false;
    // The option can hide these objects but not bring them out: one that the template itself hides
    // stays hidden with the footer switched on. Names missing from a template are passed over.
    for (const char *name : {"FootRule", "Printed", "PrintTime", "PageNo", "Program", "ProgramMark"})
        if (Platform::ReportObject *object = layout.findObject(QLatin1String(name)))
            object->visible = object->visible && footer;
    return report;
}

void TInMastL::printEntry(int entry)
{
    const bool direct = isDirectPrint();
    Platform::runReportingErrors([this, entry, direct] {
        std::optional<Platform::Report> report = listReport(entry);
        if (!report || !FrmPreview || !Dm1F)
            return;
        // Printing walks through QInMastL, so the item is noted before and the grid is put back on
        // it afterwards.
        const double selected = currentItem();
        FrmPreview->printReport(*report, Dm1F->TGroupOptions, direct);
        reselect(selected);
    });
}

void TInMastL::exportList()
{
    Platform::runReportingErrors([this] {
        // Created on first use and kept in the global variable, which makes it outlive this
        // window.
        if (!ExportF)
            ExportF = new TExportF;
        ExportF->setWindowTitle(s("تصدير ") + windowTitle());
        QExport.close();
        QExport.setSql(QInMastL.sql());
        // Parameters left from an export with another filter would not fit the new statement, so
        // they are removed before those of the list are taken over.
        QExport.params().clear();
        QExport.params().merge(QInMastL.params());
        QExport.open();
        ExportF->ExportDataSet = &QExport;
        ExportF->exec();
        // QExport belongs to this window and the export form does not, so the form must not keep
        // pointing to it.
        ExportF->ExportDataSet = nullptr;
    });
}

bool TInMastL::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Selection lists take the arrows only.
        if (qobject_cast<QComboBox *>(watched) && !key->text().isEmpty()
            && key->text().at(0).isPrint())
            return true;
        if (watched == wwDBGrid1) {
            if (key->key() == Qt::Key_F11) {
                openMovementCard();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                openCard();
                return true;
            }
            if (key->key() == Qt::Key_Backspace) {
                NameAll->setChecked(true);
                return true;
            }
            const QString typed = key->text();
            // Arrows and function keys carry no text and fall through to the grid; printable
            // characters search by name.
            if (!typed.isEmpty() && typed.at(0).isPrint()) {
                // Typing in the grid lengthens the name part: "a" and then "b" look for "ab", with
                // a reload after each. setText does not raise textEdited, so the filter is set and
                // the list reloaded here.
                NamePartEdit->setText(NamePartEdit->text() + typed);
                m_filter.namePart = NamePartEdit->text();
                DoSql();
                return true;
            }
        }
        if (watched == wwDBGrid3
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            openCard();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == NumberEdit || watched == ToNumberEdit)) {
        // The picker leaves its choice as the current row of finmast, from which the number is
        // read; a cancelled search changes nothing.
        if (Core::SearchWindows::pickItem() && dm().finmast.isActive()) {
            auto *edit = static_cast<QLineEdit *>(watched);
            // Written in full without decimals, since the default format would turn 1234567 into
            // 1.23457e+06. Setting the text does not apply it: that happens when the user finishes
            // the field, which is why it gets the focus.
            edit->setText(QString::number(dm().finmast.field(QStringLiteral("M_NUM")).asFloat(),
                                          'f', 0));
            edit->setFocus();
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == AccountEdit) {
        // The same way for accounts, with facmast holding the chosen row; accountLeft then looks
        // up the name and reloads.
        if (Core::SearchWindows::pickAccount() && dm().facmast.isActive()) {
            AccountEdit->setText(QString::number(
                dm().facmast.field(QStringLiteral("MS_NUM")).asFloat(), 'f', 0));
            AccountEdit->setFocus();
        }
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TInMastL::closeEvent(QCloseEvent *event)
{
    // The list is withdrawn before its query is closed, so that no other window is handed a closed
    // one.
    Core::FormLists::setList(Core::FormList::Items, nullptr);
    QInMastL.close();
    QInMastL1.close();
    QInMastL2.close();
    QExport.close();
    Platform::FormWindow::closeEvent(event);
}
