/*
 * Keeps the sale prices of items per account and shows the discounts owed, on two tab pages of one
 * window. The price page edits the current row of the shared DataModule1->SalePrice, while
 * QSalPrAcnts and QSalPrSanf list the accounts and the rows of the current account; DoSql brings
 * both lists back in line with that row. The discount page keeps its choices in m_discounts, which
 * must be set before DoSql1 rebuilds the summary and the details from it. Record buttons go
 * through Core::FormButtonAction, followed by keepDiscountFilters, which gives the second page's
 * controls their own state again. A new row has its account, item and date checked as the focus
 * leaves each box, and once more before saving.
 */
#include "tsalepricef.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/field.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Arabic captions and messages go through here because the source text is UTF-8; fromLatin1, used
// below for plain field and object names, would garble them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TDataModule1 &dm()
{
    return *DataModule1;
}

// The table belongs to DataModule1, not to this window, so moving its current row or closing it
// here is seen by whatever else uses it.
Platform::Dataset &prices()
{
    return DataModule1->SalePrice;
}

// Each pair is a field name and its caption. The names are set as a whole first, so that every
// title in the second pass finds its column.
void setColumns(Platform::DataGrid *grid,
                std::initializer_list<std::pair<const char *, const char *>> columns)
{
    QStringList names;
    for (const auto &column : columns)
        names.append(QString::fromLatin1(column.first));
    grid->setColumns(names);
    for (const auto &column : columns)
        grid->setColumnTitle(QString::fromLatin1(column.first), s(column.second));
    grid->setReadOnly(true);
}

// Gives the columns of `grid` these widths, and the window the width they take whole.
void setWidths(Platform::DataGrid *grid,
               std::initializer_list<std::pair<const char *, int>> widths)
{
    for (const auto &width : widths)
        grid->setColumnWidth(QString::fromLatin1(width.first), width.second);
    grid->setKeepsColumnsWhole(true);
}

} // namespace

// DataModule1 must exist before this window does. The queries get their connection and statements
// first, because the page builders hand them to the grids; the tables themselves are opened on the
// first show.
TSalePriceF::TSalePriceF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(QStringLiteral("SalePriceF"));
    setWindowTitle(s("اسعار بيع الأصناف للعملاء"));
    for (Platform::Dataset *query : {&QSalPrAcnts, &QSalPrSanf, &QQntDisc, &QDetails})
        query->setConnection(&dm().connection());
    // The statements are set at once, so that the grids know their columns before they open.
    Stock::PriceListQueries::prepareAccounts(QSalPrAcnts);
    // Account 0 only gives the statement its shape here; DoSql prepares it again with the current
    // account before opening it.
    Stock::PriceListQueries::prepareAccountRows(QSalPrSanf, 0);
    Stock::PriceListQueries::prepareDiscountSummary(QQntDisc, m_discounts);
    Stock::PriceListQueries::prepareDiscountDetails(QDetails, m_discounts);
    // The discounts owed read as the company shows money, the discount per unit as a price.
    for (Platform::Dataset *query : {&QQntDisc, &QDetails})
        dm().showMoney(*query, {s("Amnt")}, {s("Discount")});
    TDataModule1 &module = dm();
    // The lookup fields stay on the shared table after this window is gone, so a later window
    // finds them there and must not add them twice. Testing AcDesc is enough, as the two are added
    // together.
    if (!prices().findField(QStringLiteral("AcDesc"))) {
        prices().addLookupField(QStringLiteral("AcDesc"), QStringLiteral("AcNum"),
                                &module.facmast, QStringLiteral("MS_NUM"),
                                QStringLiteral("MS_DESC"));
        prices().addLookupField(QStringLiteral("InDesc"), QStringLiteral("InNum"),
                                &module.finmast, QStringLiteral("M_NUM"),
                                QStringLiteral("M_name"));
    }

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The order of the tabs matters: showEvent picks page 0 for the prices and page 1 for the
    // discounts by index.
    PageControl1->addTab(buildPricePage(), s("اسعار بيع الأصناف للعملاء"));
    PageControl1->addTab(buildDiscountPage(), s("تقرير خصميات مستحقة للعملاء"));
    layout->addWidget(PageControl1);
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1000, 660);
    Core::MyOnFormCreate(this);
}

TSalePriceF::~TSalePriceF() = default;

// Builds the page and wires it up. The buttons have to be added before the connections, since
// those look them up by name through findButton.
QWidget *TSalePriceF::buildPricePage()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    // Binds a box straight to a field of the shared price table, so what is typed ends up in the
    // current record. DBEdit7 and DBEdit8 show the lookup names that belong to the numbers in
    // AcNum and InNum.
    auto edit = [](QWidget *parent, const char *name, const char *field) {
        auto *control = new Platform::DataEdit(parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setDataField(&prices(), QString::fromLatin1(field));
        return control;
    };
    auto *top = new QHBoxLayout;
    auto *fields = new QVBoxLayout;
    auto *accountBox = new QGroupBox(s("الحساب"), page);
    auto *accountLayout = new QGridLayout(accountBox);
    DBEdit1 = edit(accountBox, "DBEdit1", "AcNum");
    DBEdit7 = edit(accountBox, "dbedit7", "AcDesc");
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    accountLayout->addWidget(new QLabel(s("رقم الحساب"), accountBox), 0, 0);
    accountLayout->addWidget(DBEdit1, 0, 1);
    accountLayout->addWidget(new QLabel(s("اسم الحساب"), accountBox), 0, 2);
    accountLayout->addWidget(DBEdit7, 0, 3);
    fields->addWidget(accountBox);

    auto *itemBox = new QGroupBox(s("الصنف"), page);
    auto *itemLayout = new QGridLayout(itemBox);
    DBEdit2 = edit(itemBox, "DBEdit2", "InNum");
    DBEdit8 = edit(itemBox, "dbedit8", "InDesc");
    Core::setNumberInput(DBEdit2, Core::NumberInput::Whole);
    SDatePicker = new Platform::DataDatePicker(itemBox);
    SDatePicker->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
    SDatePicker->setDataField(&prices(), QStringLiteral("SDate"));
    DBEdit3 = edit(itemBox, "DBEdit3", "SPrice");
    DBEdit4 = edit(itemBox, "DBEdit4", "RAmnt");
    DBEdit5 = edit(itemBox, "DBEdit5", "AirLosePc");
    DBEdit6 = edit(itemBox, "DBEdit6", "Discount");
    for (Platform::DataEdit *amount : {DBEdit3, DBEdit4, DBEdit5, DBEdit6})
        Core::setNumberInput(amount, Core::NumberInput::Decimal);
    const struct { const char *caption; QWidget *control; } rows[] = {
        {"رقم الصنف", DBEdit2}, {"اسم الصنف", DBEdit8}, {"تاريخ السعر", SDatePicker},
        {"سعر البيع", DBEdit3}, {"خصم سعر البيع", DBEdit4}, {"نسبة التطاير %", DBEdit5},
        {"خصم للوحدة", DBEdit6},
    };
    // Two pairs of caption and field a line, leaving the price rows below their height.
    int index = 0;
    // Four to a line: the list of the account's items below keeps its rows in sight.
    for (const auto &entry : rows) {
        itemLayout->addWidget(new QLabel(s(entry.caption), itemBox), index / 4, (index % 4) * 2);
        itemLayout->addWidget(entry.control, index / 4, (index % 4) * 2 + 1);
        ++index;
    }
    // A long item name and a price of millions show whole.
    Platform::keepTextWhole(DBEdit8, s("دفتر مدرسي 100 ورقة مسطر"));
    Platform::keepTextWhole(DBEdit3, QStringLiteral("9,999,999.999"));
    // Item numbers run to ten digits; the discount and the units' discount are amounts as the
    // price is.
    Platform::keepTextWhole(DBEdit2, QStringLiteral("9999999999"));
    Platform::keepTextWhole(DBEdit4, QStringLiteral("9,999,999.999"));
    Platform::keepTextWhole(DBEdit6, QStringLiteral("9,999,999.999"));
    fields->addWidget(itemBox);
    top->addLayout(fields, 3);

    wwDBGrid2 = new Platform::DataGrid(page);
    wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
    wwDBGrid2->setDataset(&QSalPrAcnts);
    setColumns(wwDBGrid2, {{"AcNum", "رقم الحساب"}, {"MS_DESC", "اسم الحساب"}});
    setWidths(wwDBGrid2, {{"AcNum", 80}, {"MS_DESC", 150}});
    top->addWidget(wwDBGrid2, 2);
    layout->addLayout(top);

    auto *rowsBox = new QGroupBox(s("اصناف الحساب"), page);
    auto *rowsLayout = new QVBoxLayout(rowsBox);
    wwDBGrid1 = new Platform::DataGrid(rowsBox);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataset(&QSalPrSanf);
    setColumns(wwDBGrid1, {{"InNum", "رقم الصنف"}, {"M_name", "اسم الصنف"},
                           {"SDate", "ت.السعر"}, {"SPrice", "سعر البيع"},
                           {"RAmnt", "خصم سعر البيع"}, {"AirLosePc", "% نسبة التطاير"},
                           {"MS_DESC", "اسم الحساب"}});
    setWidths(wwDBGrid1, {{"InNum", 90}, {"M_name", 200}, {"SDate", 96}, {"SPrice", 120},
                          {"RAmnt", 104}, {"AirLosePc", 98}, {"MS_DESC", 150}});
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    rowsLayout->addWidget(wwDBGrid1);
    layout->addWidget(rowsBox, 1);

    QList<QPushButton *> buttons;
    // Each entry holds the object name, the caption and the hint, with nullptr for no hint. The
    // names are the keys for findButton and their case differs from the action names: the button
    // is Bsave, the action BSave.
    const struct { const char *name; const char *caption; const char *hint; } bar[] = {
        {"BNew", "جديد", "F6"}, {"BEdit", "تعديل", "F7"}, {"Bsave", "حفظ", "F8"},
        {"BCancel", "تجاهل ", "تجاهل "}, {"BDel", "حذف", "Del"}, {"bfirst", "الأول", nullptr},
        {"BPrior", "السابق", nullptr}, {"BNext", "التالي", nullptr}, {"BLast", "الأخير", nullptr},
        {"BPrint", "طباعة", "F10"}, {"BFind", "بحث", "F9"}, {"BClose", "خروج", "Esc"},
    };
    for (const auto &button : bar)
        buttons.append(addButton(button.name, button.caption, button.hint, page));
    layout->addLayout(buttonLines(buttons));

    connect(findButton(QStringLiteral("BNew")), &QAbstractButton::clicked, this,
            [this] { BNewClick(); });
    connect(findButton(QStringLiteral("BEdit")), &QAbstractButton::clicked, this,
            [this] { BEditClick(); });
    connect(findButton(QStringLiteral("Bsave")), &QAbstractButton::clicked, this,
            [this] { BSaveClick(); });
    connect(findButton(QStringLiteral("BDel")), &QAbstractButton::clicked, this,
            [this] { BDelClick(); });
    connect(findButton(QStringLiteral("BCancel")), &QAbstractButton::clicked, this,
            [this] { run("BCancel"); });
    const struct { const char *name; const char *action; } moves[] = {
        {"bfirst", "BFirst"}, {"BPrior", "BPrior"}, {"BNext", "BNext"}, {"BLast", "BLast"}};
    // The lambda copies the action pointer, which points to a string literal and so stays valid; a
    // reference to move would dangle once this method returns.
    for (const auto &move : moves)
        connect(findButton(QString::fromLatin1(move.name)), &QAbstractButton::clicked, this,
                [this, action = move.action] { run(action); });
    connect(findButton(QStringLiteral("BPrint")), &QAbstractButton::clicked, this,
            [this] { showReport(priceListReport()); });
    connect(findButton(QStringLiteral("BClose")), &QAbstractButton::clicked, this,
            &QWidget::close);
    // Moves the shared price table to a row of the chosen account, and DoSql then lists that
    // account's items. Nothing moves while a price row is being edited, so the unsaved row stays
    // the current one.
    connect(wwDBGrid2, &Platform::DataGrid::doubleClicked, this, [this] {
        if (QSalPrAcnts.isEmpty() || prices().isEditing())
            return;
        prices().locate(QStringLiteral("AcNum"), QSalPrAcnts.field(QStringLiteral("AcNum")).value());
        DoSql();
    });
    // Goes by SerNo, because account and item do not single out a row: the same item can have
    // prices on several dates for one account.
    connect(wwDBGrid1, &Platform::DataGrid::doubleClicked, this, [this] {
        if (QSalPrSanf.isEmpty() || prices().isEditing())
            return;
        prices().locate(QStringLiteral("SerNo"), QSalPrSanf.field(QStringLiteral("SerNo")).value());
        DoSql();
    });
    return page;
}

// The starting choices are set before any signal is connected, so building the page runs no query.
// They match a fresh m_discounts in having no period and no group account.
QWidget *TSalePriceF::buildDiscountPage()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout(page);
    auto *filters = new QHBoxLayout;

    auto *typeBox = new QGroupBox(s("نوع المستند"), page);
    auto *typeLayout = new QVBoxLayout(typeBox);
    SalesBills = new QRadioButton(s("فواتير مبيعات"), typeBox);
    SalesDispatches = new QRadioButton(s("إرساليات مبيعات"), typeBox);
    SalesBills->setChecked(true);
    typeLayout->addWidget(SalesBills);
    typeLayout->addWidget(SalesDispatches);
    filters->addWidget(typeBox);

    auto *periodBox = new QGroupBox(s(" الفترة "), page);
    auto *periodLayout = new QGridLayout(periodBox);
    PeriodAll = new QRadioButton(s("الكل"), periodBox);
    PeriodChosen = new QRadioButton(s("تحديد"), periodBox);
    PeriodAll->setChecked(true);
    FromDate = new Platform::DataDatePicker(periodBox);
    ToDate = new Platform::DataDatePicker(periodBox);
    // These two pickers are filters and are bound to no field. They start at today and disabled,
    // as the period starts at all dates.
    for (QDateEdit *date : {FromDate, ToDate}) {
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        date->setEnabled(false);
        date->setDate(Platform::Clock::today());
    }
    periodLayout->addWidget(PeriodAll, 0, 0);
    periodLayout->addWidget(PeriodChosen, 0, 1);
    periodLayout->addWidget(FromDate, 1, 0);
    periodLayout->addWidget(ToDate, 1, 1);
    filters->addWidget(periodBox);

    auto *accountsBox = new QGroupBox(s("الحسابات"), page);
    auto *accountsLayout = new QGridLayout(accountsBox);
    AccountsAll = new QRadioButton(s("الكل"), accountsBox);
    AccountsGroup = new QRadioButton(s("تحديد مجموعة"), accountsBox);
    AccountsAll->setChecked(true);
    GroupEdit = new QLineEdit(accountsBox);
    GroupEdit->setObjectName(QStringLiteral("Edit1"));
    Core::setNumberInput(GroupEdit, Core::NumberInput::Whole);
    GroupEdit->setEnabled(false);
    GroupNameEdit = new QLineEdit(accountsBox);
    GroupNameEdit->setReadOnly(true);
    accountsLayout->addWidget(AccountsAll, 0, 0);
    accountsLayout->addWidget(AccountsGroup, 0, 1);
    accountsLayout->addWidget(new QLabel(s("الرقم"), accountsBox), 1, 0);
    accountsLayout->addWidget(GroupEdit, 1, 1);
    accountsLayout->addWidget(GroupNameEdit, 2, 0, 1, 2);
    filters->addWidget(accountsBox, 1);
    layout->addLayout(filters);

    wwDBGrid3 = new Platform::DataGrid(page);
    wwDBGrid3->setObjectName(QStringLiteral("wwDBGrid3"));
    wwDBGrid3->setDataset(&QQntDisc);
    setColumns(wwDBGrid3, {{"Bl_acno", "رقم الحساب"}, {"MS_DESC", "اسم الحساب"},
                           {"Qnt", "الكمية"}, {"Amnt", "المبلغ"}});
    wwDBGrid4 = new Platform::DataGrid(page);
    wwDBGrid4->setObjectName(QStringLiteral("wwDBGrid4"));
    wwDBGrid4->setDataset(&QDetails);
    setColumns(wwDBGrid4, {{"Bl_acno", "رقم الحساب"}, {"MS_DESC", "اسم الحساب"},
                           {"Or_InvNum", "رقم الصنف"}, {"M_name", "اسم الصنف"},
                           {"Qnt", "الكمية"}, {"Discount", "خصم"}, {"Amnt", "المبلغ"}});
    // Names take what the numbers leave, so that every column of both lists shows.
    setWidths(wwDBGrid3, {{"Bl_acno", 80}, {"MS_DESC", 150}, {"Qnt", 80}, {"Amnt", 96}});
    setWidths(wwDBGrid4, {{"Bl_acno", 80}, {"MS_DESC", 130}, {"Or_InvNum", 80},
                          {"M_name", 150}, {"Qnt", 80}, {"Discount", 70}, {"Amnt", 96}});
    // The accounts' totals and the details side by side, each keeping a list's rows in sight.
    wwDBGrid3->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid4->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    auto *grids = new QHBoxLayout;
    grids->addWidget(wwDBGrid3, 2);
    grids->addWidget(wwDBGrid4, 3);
    layout->addLayout(grids, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *summary = addButton("BitBtn1", "التقرير الإجمالي", nullptr, page);
    QPushButton *details = addButton("BitBtn2", "التقرير التفصيلي", nullptr, page);
    QPushButton *close = addButton("BitBtn3", "Esc", nullptr, page);
    buttons->addWidget(summary);
    buttons->addWidget(details);
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(summary, &QPushButton::clicked, this, [this] { showReport(discountReport(false)); });
    connect(details, &QPushButton::clicked, this, [this] { showReport(discountReport(true)); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The two buttons exclude each other within their box, so the signal of one covers both
    // choices: true stands for sales bills, type 1, and false for dispatches, type 20. The other
    // two pairs of choices work the same way.
    connect(SalesBills, &QRadioButton::toggled, this, [this](bool bills) {
        m_discounts.documentType = bills ? 1 : 20;
        DoSql1();
    });
    connect(PeriodAll, &QRadioButton::toggled, this, [this] { periodChanged(); });
    // The period takes effect when the end date is finished, and both bounds are read at that
    // moment. Until then m_discounts holds no period, because periodChanged has cleared it.
    connect(ToDate, &QDateEdit::editingFinished, this, [this] {
        if (!PeriodChosen->isChecked())
            return;
        m_discounts.from = FromDate->date();
        m_discounts.to = ToDate->date();
        DoSql1();
    });
    // Choosing all accounts drops the group before the lists are rebuilt. Choosing a group only
    // moves the focus to its box; the lists wait until groupLeft has found the account.
    connect(AccountsAll, &QRadioButton::toggled, this, [this](bool all) {
        GroupEdit->setEnabled(!all);
        if (all) {
            GroupEdit->clear();
            GroupNameEdit->clear();
            m_discounts.groupAccount.reset();
            DoSql1();
        } else {
            GroupEdit->setFocus();
        }
    });
    connect(GroupEdit, &QLineEdit::editingFinished, this, [this] { groupLeft(); });
    // Keeps the details on the account chosen in the summary. The signal may come while either
    // query is closed or being reopened, hence the checks before any field is read.
    connect(&QQntDisc, &Platform::Dataset::currentRowChanged, this, [this] {
        if (QQntDisc.isActive() && !QQntDisc.isEmpty() && QDetails.isActive())
            QDetails.locate(QStringLiteral("Bl_acno"),
                            QQntDisc.field(QStringLiteral("Bl_acno")).value());
    });
    return page;
}

// Does its work on the first show only, since a window gets this event again after being hidden. A
// second pass would add the group name to the title once more and reset the filters. Tag 1 opens
// the discounts, any other tag the prices.
void TSalePriceF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(windowTitle() + s(" [ ") + dm().CurGroupName + s(" ]"));
    m_discounts = {};
    Platform::runReportingErrors([this] {
        TDataModule1 &module = dm();
        // The account and item tables come before the prices, whose lookup fields take the names
        // from them. Tables that are already open are left as they are.
        for (Platform::Dataset *table : {&module.facmast, &module.finmast, &prices()})
            if (!table->isActive())
                table->open();
        PageControl1->setCurrentIndex(tag() == 1 ? 1 : 0);
        if (tag() == 1)
            DoSql1();
        else
            Core::FormButtonAction(prices(), *this, QStringLiteral("Show"));
        keepDiscountFilters();
    });
}

// Whatever the action was, the current price row may have changed, so the lists are always rebuilt
// and the name of the action is not needed.
void TSalePriceF::formActionDone(const QString &)
{
    DoSql();
}

// Rebuilds both lists around the current price row and puts each on the matching line: the
// accounts by AcNum, the account's items by SerNo. With no price rows at all, both lists are
// closed, so that nothing of an earlier account stays on screen.
void TSalePriceF::DoSql()
{
    Platform::runReportingErrors([this] {
        if (!prices().isActive() || prices().isEmpty()) {
            QSalPrAcnts.close();
            QSalPrSanf.close();
            return;
        }
        QSalPrAcnts.close();
        Stock::PriceListQueries::prepareAccounts(QSalPrAcnts);
        QSalPrAcnts.open();
        if (QSalPrAcnts.isEmpty())
            return;
        const QVariant account = prices().field(QStringLiteral("AcNum")).value();
        QSalPrAcnts.locate(QStringLiteral("AcNum"), account);
        QSalPrSanf.close();
        Stock::PriceListQueries::prepareAccountRows(QSalPrSanf, account.toDouble());
        QSalPrSanf.open();
        QSalPrSanf.locate(QStringLiteral("SerNo"), prices().field(QStringLiteral("SerNo")).value());
        // Prices show five decimals, so 1234.5 reads 1,234.50000. Discount has no column in this
        // grid, but the printed price list is given the same dataset.
        for (const char *amount : {"SPrice", "RAmnt", "AirLosePc", "Discount"})
            QSalPrSanf.field(QString::fromLatin1(amount))
                .setDisplayFormat(QStringLiteral("###,###,##0.00000"));
    });
}

// Reads nothing from the controls: the filters come from m_discounts alone, so a handler has to
// store its change there before calling this.
void TSalePriceF::DoSql1()
{
    Platform::runReportingErrors([this] {
        QQntDisc.close();
        QDetails.close();
        Stock::PriceListQueries::prepareDiscountSummary(QQntDisc, m_discounts);
        Stock::PriceListQueries::prepareDiscountDetails(QDetails, m_discounts);
        // The details open first, so that when the summary opens and reports its current row, the
        // handler on QQntDisc finds them active and can move to the same account.
        QDetails.open();
        QQntDisc.open();
    });
}

// The common path for the actions that need no steps of their own. The filters are restored
// outside the reporting block, so this also happens after an action that ended in a reported
// error.
void TSalePriceF::run(const char *action)
{
    Platform::runReportingErrors([this, action] {
        Core::FormButtonAction(prices(), *this, QString::fromLatin1(action));
    });
    keepDiscountFilters();
}

// The discount filters belong to a report and not to the price record, so the record's browse or
// edit mode must not lock them. Each control gets its state from the radio buttons: the dates are
// enabled only for a chosen period and the group box only for a chosen group. The group's name
// stays read-only, as groupLeft fills it in.
void TSalePriceF::keepDiscountFilters()
{
    for (QRadioButton *choice :
         {SalesBills, SalesDispatches, PeriodAll, PeriodChosen, AccountsAll, AccountsGroup})
        choice->setEnabled(true);
    for (QDateEdit *date : {FromDate, ToDate}) {
        // The pointers are typed as QDateEdit, so the cast asks the object itself whether it is
        // also a DataControl, and the window's read-only state is lifted only where there is one.
        if (auto *control = dynamic_cast<Platform::DataControl *>(date))
            control->setWindowReadOnly(false);
        Platform::applyReadOnlyLook(date, false);
        date->setEnabled(PeriodChosen->isChecked());
    }
    GroupEdit->setReadOnly(false);
    GroupEdit->setEnabled(AccountsGroup->isChecked());
    Platform::applyReadOnlyLook(GroupEdit, false);
    GroupNameEdit->setEnabled(true);
    GroupNameEdit->setReadOnly(true);
    Platform::applyReadOnlyLook(GroupNameEdit, true);
}

// The name boxes are locked after the action has run, so that this setting is the last one made.
// They show what the account and item numbers stand for and are not typed, even in a new row.
void TSalePriceF::BNewClick()
{
    run("BNew");
    DBEdit7->setReadOnly(true);
    DBEdit8->setReadOnly(true);
    DBEdit1->setFocus();
}

// Does nothing without a current row. The key boxes are locked after the edit mode is set, since
// the order decides which setting holds. With the keys fixed an edited row cannot turn into a
// duplicate, which is why BSaveClick checks new rows only.
void TSalePriceF::BEditClick()
{
    if (!prices().isActive() || prices().isEmpty())
        return;
    Core::SetFormEditMode(*this, false, QStringLiteral("BEdit"));
    keepDiscountFilters();
    // Only the amounts change: the account, the item and the date name the row.
    for (Platform::DataEdit *key : {DBEdit1, DBEdit2, DBEdit7, DBEdit8})
        key->setReadOnly(true);
    SDatePicker->setReadOnly(true);
    DBEdit3->setFocus();
}

void TSalePriceF::BSaveClick()
{
    // What is still in the boxes has to reach the record first, because the checks below read the
    // fields and not the boxes.
    if (!commitEdits())
        return;
    // The checks run again because eventFilter does not run them for every way of leaving a box.
    // They stop at the first failure, so the user gets one message and the focus goes to the box
    // concerned. The order matters: itemLeft fills in a missing date, and dateLeft needs account,
    // item and date together.
    if (prices().state() == Platform::DatasetState::Insert
        && (!accountLeft() || !itemLeft() || !dateLeft()))
        return;
    run("BSave");
}

// The record is deleted only after the user agrees. With a closed or empty table there is no
// question; that return leaves just the inner function, so the filters are restored in every case.
void TSalePriceF::BDelClick()
{
    Platform::runReportingErrors([this] {
        if (!prices().isActive() || prices().isEmpty())
            return;
        if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
            prices().deleteRecord();
        Core::FormButtonAction(prices(), *this, QStringLiteral("BDel"));
    });
    keepDiscountFilters();
}

// Returns true when the user may go on, which is always so outside a new row. A number of 0 opens
// the account search, and the choice is read from the current row of facmast. If nothing is chosen
// the 0 stays and goes through the same check as a typed number.
bool TSalePriceF::accountLeft()
{
    if (prices().state() != Platform::DatasetState::Insert)
        return true;
    double account = prices().field(QStringLiteral("AcNum")).asFloat();
    if (account == 0 && Core::SearchWindows::pickAccount() && dm().facmast.isActive()) {
        account = dm().facmast.field(QStringLiteral("MS_NUM")).asFloat();
        prices().field(QStringLiteral("AcNum")).setValue(account);
    }
    // Only the existence of the account matters, so the query selects a constant: a valid value
    // means that a row was found.
    const bool known = dm().connection().scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :n"),
                                                {{s("n"), account}}).isValid();
    if (!known) {
        Platform::messages().showMessage(s("رقم الحساب غير مسجل"));
        DBEdit1->setFocus();
        return false;
    }
    return true;
}

// Works as accountLeft does, but for the item, and also completes the new row once the item is
// known.
bool TSalePriceF::itemLeft()
{
    if (prices().state() != Platform::DatasetState::Insert)
        return true;
    // Item numbers run to ten digits, and 9999999999 is beyond a 32-bit integer, while a double
    // holds every whole number of that size exactly.
    double item = prices().field(QStringLiteral("InNum")).asFloat();
    if (item == 0 && Core::SearchWindows::pickItem() && dm().finmast.isActive()) {
        item = dm().finmast.field(QStringLiteral("M_NUM")).asFloat();
        prices().field(QStringLiteral("InNum")).setValue(item);
    }
    const bool known = dm().connection().scalar(s("SELECT 1 FROM Finmast WHERE M_NUM = :n"),
                                                {{s("n"), item}}).isValid();
    if (!known) {
        Platform::messages().showMessage(s("رقم الصنف غير مسجل"));
        DBEdit2->setFocus();
        return false;
    }
    // Today is only a default: a date already in the record is kept.
    if (prices().field(QStringLiteral("SDate")).isNull())
        prices().field(QStringLiteral("SDate")).setValue(Platform::Clock::today());
    findButton(QStringLiteral("Bsave"))->setEnabled(true);
    return true;
}

// A price row is named by account, item and date together. One account may have prices for the
// same item on the 1st and the 15th of a month, but a second row for the 1st is refused and the
// focus goes back to the date.
bool TSalePriceF::dateLeft()
{
    if (prices().state() != Platform::DatasetState::Insert)
        return true;
    const QDate date = prices().field(QStringLiteral("SDate")).asDate();
    if (Stock::PriceListQueries::isDuplicate(dm().connection(),
                                             prices().field(QStringLiteral("AcNum")).asFloat(),
                                             prices().field(QStringLiteral("InNum")).asFloat(),
                                             date)) {
        Platform::messages().showMessage(s("خطأ: تكرار تاريخ التسعيرة للحساب والصنف والتاريخ"));
        SDatePicker->setFocus();
        return false;
    }
    return true;
}

// Both bounds are dropped on either choice. For all dates the lists are rebuilt at once; for a
// chosen period the focus goes to the start date and the lists wait until the end date is
// finished.
void TSalePriceF::periodChanged()
{
    const bool chosen = PeriodChosen->isChecked();
    FromDate->setEnabled(chosen);
    ToDate->setEnabled(chosen);
    m_discounts.from.reset();
    m_discounts.to.reset();
    if (chosen) {
        FromDate->setFocus();
        return;
    }
    DoSql1();
}

void TSalePriceF::groupLeft()
{
    const QString typed = GroupEdit->text().trimmed();
    // An empty box means no group. Checking AccountsAll runs its toggled handler, which clears the
    // filter and rebuilds the lists, so nothing more is needed here.
    if (typed.isEmpty()) {
        AccountsAll->setChecked(true);
        return;
    }
    const QVariant name = dm().connection().scalar(s("SELECT MS_DESC FROM Facmast "
                                                     "WHERE MS_NUM = :n"),
                                                   {{s("n"), Platform::typedNumber(typed)}});
    // The filter takes the number only when Facmast has that account; the name shown beside it
    // comes from the same query.
    if (name.isValid()) {
        GroupNameEdit->setText(name.toString());
        m_discounts.groupAccount = Platform::typedNumber(typed);
        DoSql1();
    }
    GroupEdit->setFocus();
}

// Prints from the live query behind the grid, so the report holds the rows of the account listed
// at that moment. It refers to a member of this window and must not be used after the window is
// gone.
Platform::Report TSalePriceF::priceListReport()
{
    Platform::Report report = Platform::Report::fromTemplate(QStringLiteral("SalePricePrint"));
    report.setDataset(QStringLiteral("QSalPrSanf"), &QSalPrSanf);
    return report;
}

// Template, dataset name and dataset are chosen by the same flag and have to stay in step, since
// the template finds its rows by that name.
Platform::Report TSalePriceF::discountReport(bool detailed)
{
    Platform::Report report = Platform::Report::fromTemplate(
        detailed ? QStringLiteral("frQDetails") : QStringLiteral("frQQntDisc"));
    report.setDataset(detailed ? QStringLiteral("QDetails") : QStringLiteral("QQntDisc"),
                      detailed ? &QDetails : &QQntDisc);
    // A period counts only with both bounds set. Otherwise the variable gets a blank, so that the
    // template has a value for it in either case.
    const bool period = m_discounts.from && m_discounts.to;
    report.setVariable(QStringLiteral("fmdate"),
                       period ? m_discounts.from->toString(QStringLiteral("dd/MM/yyyy"))
                                    + s(" - ") + m_discounts.to->toString(QStringLiteral("dd/MM/yyyy"))
                              : s(" "));
    return report;
}

// The lambda may refer to the report, a copy owned by this call, because it runs before the method
// returns. Without the preview window or Dm1F nothing is printed and no message appears.
void TSalePriceF::showReport(Platform::Report report)
{
    const bool direct = isDirectPrint();
    Platform::runReportingErrors([&report, direct] {
        if (FrmPreview && Dm1F)
            FrmPreview->printReport(report, Dm1F->TGroupOptions, direct);
    });
}

// Watches the boxes for two things, the focus leaving them and a double click on the group box.
// The focus handling only adds steps and lets the event go on to the base class, so the boxes
// still get their own focus handling.
bool TSalePriceF::eventFilter(QObject *watched, QEvent *event)
{
    // The unit discount, the last box of a price row, sends the keyboard on to Save.
    if (isVisible() && event->type() == QEvent::FocusOut && watched == DBEdit6
        && prices().isEditing() && !DBEdit6->isReadOnly())
        Platform::leaveToButton(DBEdit6, static_cast<QFocusEvent *>(event)->reason(),
                                findButton(QStringLiteral("Bsave")));
    if (isVisible() && event->type() == QEvent::FocusOut
        && prices().state() == Platform::DatasetState::Insert && !isFocusGoingToAbandon()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Qt also sends FocusOut when another window becomes active or a popup opens, such as the
        // calendar of the date box. The user has not finished with the box then, so a check and
        // its message would come too early.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The box left writes what it holds first: the focus is already elsewhere.
            if (watched == DBEdit1 && DBEdit1->commit())
                accountLeft();
            else if (watched == DBEdit2 && DBEdit2->commit())
                itemLeft();
            else if (watched == SDatePicker && SDatePicker->commit())
                dateLeft();
        }
    }
    // Puts the picked account number in the group box, without decimals or exponent: 1200300400
    // and not 1.2003e+09. Setting the text does not count as finished editing, so groupLeft
    // applies it when the user presses Enter or leaves the box. Returning true keeps the box from
    // handling the double click itself.
    if (event->type() == QEvent::MouseButtonDblClick && watched == GroupEdit
        && GroupEdit->isEnabled()) {
        if (Core::SearchWindows::pickAccount() && dm().facmast.isActive())
            GroupEdit->setText(QString::number(
                dm().facmast.field(QStringLiteral("MS_NUM")).asFloat(), 'f', 0));
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// An unsaved price row is dropped without a question. The shared price table is closed before the
// account and item tables that its lookup fields read from, and the window's own queries are
// closed last.
void TSalePriceF::closeEvent(QCloseEvent *event)
{
    Platform::runReportingErrors([] {
        if (prices().isEditing())
            prices().cancel();
        TDataModule1 &module = dm();
        for (Platform::Dataset *table : {&prices(), &module.facmast, &module.finmast})
            table->close();
    });
    for (Platform::Dataset *query : {&QSalPrAcnts, &QSalPrSanf, &QQntDisc, &QDetails})
        query->close();
    Platform::FormWindow::closeEvent(event);
}
