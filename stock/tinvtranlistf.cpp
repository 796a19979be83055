/*
 * Filters, lists and totals stock movement lines. The filter controls write their choice into
 * m_filter, buildList passes it to m_list, and the grid and the totals boxes are filled from the
 * result. A number box takes effect when it loses focus: eventFilter calls its exit handler, which
 * sets the filter and rebuilds. Within the item group and within the account group at most one of
 * single number, parent or range is set at a time, while the two groups combine freely. FormShow
 * has to run first, because it loads the type and store codes and makes the first list. Printing,
 * export and opening a document use the rows of the last build.
 */
#include "tinvtranlistf.h"

#include "stock/itemcardqueries.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/texportf.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <optional>
#include <utility>

TInvTranListF *InvTranListF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The entries may be empty: the type and store boxes are made without any and filled by FormShow
// from the database.
QComboBox *choices(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

// A missing sum gives an empty text, so that it can be told from a real zero, which gives 0.000. A
// value of 2.5 gives 2.500.
QString quantity(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 3) : QString();
}

} // namespace

// The user code is taken from Dm1F when that form exists and from DataModule1 otherwise.
// DataModule1 itself must exist already, because its connection is used without a test. No list is
// built here; that waits for the first show.
TInvTranListF::TInvTranListF(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_list(DataModule1->connection(), Dm1F ? Dm1F->CurUserCode : DataModule1->CurUserCode)
{
    setObjectName(s("InvTranListF"));
    // Closing destroys the window, so it must be created on the heap and no pointer to it may be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("فهرس حركات اصناف المخزن"));
    // The controls must exist before connectHandlers, which uses every pointer it connects without
    // a test.
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

TInvTranListF::~TInvTranListF()
{
    m_exported.close();
    // Another instance may have been shown since and taken over the pointer, so a window clears it
    // only when it is its own.
    if (InvTranListF == this)
        InvTranListF = nullptr;
}

// The order of the entries in the mode, transfer and direction boxes is fixed by the handlers,
// which work with the index and not with the text. An entry put in the middle would change the
// meaning of those after it.
void TInvTranListF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto *filters = new QHBoxLayout;

    auto *items = new QGroupBox(s("بيانات الصنف"), this);
    auto *itemGrid = new QGridLayout(items);
    // Index 0 is all items, 1 one item, 2 the items under an item, 3 a range of numbers. itemExit
    // and listReport test these indexes.
    ComboBox5 = choices(items, "ComboBox5", {s("كل الأصناف"), s("تحديد صنف"),
                                             s("أصناف تتبع صنف"), s("من صنف رقم إلى رقم")});
    Edit1 = Core::numberEdit(items, "Edit1", Core::NumberInput::Whole);
    Edit8 = Core::numberEdit(items, "Edit8", Core::NumberInput::Whole);
    Edit5 = Core::numberEdit(items, "Edit5", Core::NumberInput::Whole, true);
    Edit2 = Core::numberEdit(items, "Edit2", Core::NumberInput::Whole, true);
    itemGrid->addWidget(ComboBox5, 0, 0, 1, 4);
    itemGrid->addWidget(new QLabel(s("الرقم"), items), 1, 0);
    itemGrid->addWidget(Edit1, 1, 1);
    itemGrid->addWidget(new QLabel(s("إلى رقم"), items), 1, 2);
    itemGrid->addWidget(Edit8, 1, 3);
    itemGrid->addWidget(Edit5, 2, 0, 1, 3);
    itemGrid->addWidget(Edit2, 2, 3);
    filters->addWidget(items, 1);

    auto *accounts = new QGroupBox(s("الحسابات"), this);
    auto *accountGrid = new QGridLayout(accounts);
    // The same four modes in the same order as for the items, tested by accountExit and
    // listReport.
    ComboBox4 = choices(accounts, "ComboBox4", {s("كل الحسابات"), s("تحديد حساب"),
                                                s("حسابات تتبع حساب"), s("من حساب رقم إلى رقم")});
    Edit3 = Core::numberEdit(accounts, "Edit3", Core::NumberInput::Whole);
    Edit7 = Core::numberEdit(accounts, "Edit7", Core::NumberInput::Whole);
    Edit4 = Core::numberEdit(accounts, "Edit4", Core::NumberInput::Whole, true);
    accountGrid->addWidget(ComboBox4, 0, 0, 1, 4);
    accountGrid->addWidget(new QLabel(s("الرقم"), accounts), 1, 0);
    accountGrid->addWidget(Edit3, 1, 1);
    accountGrid->addWidget(new QLabel(s("إلى رقم"), accounts), 1, 2);
    accountGrid->addWidget(Edit7, 1, 3);
    accountGrid->addWidget(Edit4, 2, 0, 1, 4);
    filters->addWidget(accounts, 1);

    auto *period = new QGroupBox(s(" الفترة "), this);
    period->setObjectName(s("GroupBox3"));
    auto *periodGrid = new QGridLayout(period);
    RadioButton1 = new QRadioButton(s("الكل"), period);
    RadioButton1->setObjectName(s("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(s("تحديد"), period);
    RadioButton2->setObjectName(s("RadioButton2"));
    wwDBDateTimePicker1 = new Platform::DataDatePicker(period);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(period);
    wwDBDateTimePicker2->setObjectName(s("wwDBDateTimePicker2"));
    // The pickers start disabled to agree with RadioButton1 being checked. Choosing RadioButton2,
    // or a default period found in FormShow, enables them.
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDate(Platform::Clock::today());
        picker->setEnabled(false);
    }
    periodGrid->addWidget(RadioButton1, 0, 0);
    periodGrid->addWidget(RadioButton2, 0, 1);
    periodGrid->addWidget(new QLabel(s("من تاريخ"), period), 1, 0);
    periodGrid->addWidget(wwDBDateTimePicker1, 1, 1);
    periodGrid->addWidget(new QLabel(s("إلى تاريخ"), period), 2, 0);
    periodGrid->addWidget(wwDBDateTimePicker2, 2, 1);
    filters->addWidget(period);

    auto *kinds = new QGroupBox(this);
    auto *kindsLayout = new QVBoxLayout(kinds);
    CboxAcdaly = choices(kinds, "CboxAcdaly", {});
    ComboBox1 = choices(kinds, "ComboBox1", {});
    ComboBox2 = choices(kinds, "ComboBox2", {s("لا تستبعد الارساليات الداخلية"),
                                             s("إستبعد الارساليات الداخلية")});
    // The index goes unchanged into m_filter.direction: 0 is in and out, 1 in only, 2 out only.
    ComboBox3 = choices(kinds, "ComboBox3", {s("الوارد والصادر"), s("الوارد فقط"),
                                             s("الصادر فقط")});
    for (QComboBox *box : {CboxAcdaly, ComboBox1, ComboBox2, ComboBox3})
        kindsLayout->addWidget(box);
    filters->addWidget(kinds);
    layout->addLayout(filters);

    wwDBGrid3 = new Platform::DataGrid(this);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid3->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid3->setObjectName(s("wwDBGrid3"));
    wwDBGrid3->setReadOnly(true);
    wwDBGrid3->setSortHandler(&Platform::DataGrid::sortByField);
    wwDBGrid3->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid3, 1);

    auto *bottom = new QHBoxLayout;
    auto *totals = new QGroupBox(this);
    auto *totalsGrid = new QGridLayout(totals);
    Edit6 = Core::numberEdit(totals, "Edit6", Core::NumberInput::Whole, true);
    DBEdit3 = Core::numberEdit(totals, "DBEdit3", Core::NumberInput::Whole, true);
    DBEdit4 = Core::numberEdit(totals, "DBEdit4", Core::NumberInput::Whole, true);
    DBEdit1 = Core::numberEdit(totals, "DBEdit1", Core::NumberInput::Whole, true);
    DBEdit2 = Core::numberEdit(totals, "DBEdit2", Core::NumberInput::Whole, true);
    // A figure takes two grid columns, its caption and then its box: column 2 puts the caption in
    // 2 and the box in 3. The sums of incoming stock stand in row 0, those of outgoing stock below
    // them in row 1.
    const struct { const char *caption; QLineEdit *edit; int row; int column; } shown[] = {
        {"عدد الحركات", Edit6, 0, 0},         {"مجموع مبالغ الوارد", DBEdit3, 0, 2},
        {"مجموع كميات الوارد", DBEdit4, 0, 4}, {"مجموع مبالغ الصادر", DBEdit1, 1, 2},
        {"مجموع كميات الصادر", DBEdit2, 1, 4}};
    for (const auto &figure : shown) {
        totalsGrid->addWidget(new QLabel(s(figure.caption), totals), figure.row, figure.column);
        totalsGrid->addWidget(figure.edit, figure.row, figure.column + 1);
    }
    bottom->addWidget(totals, 1);
    BPrint = addButton("BPrint", "F10", "طباعة ");
    SpeedButton1 = addButton("SpeedButton1", "إكسل", "تصدير البيانات إلى إكسل");
    BClose = addButton("BClose", "Esc", "خروج ");
    bottom->addWidget(BPrint);
    bottom->addWidget(SpeedButton1);
    bottom->addWidget(BClose);
    layout->addLayout(bottom);
    resize(1200, 700);
}

// The combo boxes are connected through activated and the radio buttons through clicked. Qt emits
// these for the user's action and not when code sets the index or the checked state, so code that
// changes a control must also update the filter itself.
void TInvTranListF::connectHandlers()
{
    for (QLineEdit *edit : {Edit1, Edit8, Edit3, Edit7})
        edit->installEventFilter(this);
    wwDBGrid3->installEventFilter(this);
    // Shared by the handlers that only change a filter field. The build goes through
    // runReportingErrors because an exception must not leave a slot and enter the Qt event loop.
    auto rebuild = [this] { Platform::runReportingErrors([this] { buildList(); }); };
    connect(ComboBox5, &QComboBox::activated, this,
            [this](int mode) { Platform::runReportingErrors([=, this] { itemModeChanged(mode); }); });
    connect(ComboBox4, &QComboBox::activated, this, [this](int mode) {
        Platform::runReportingErrors([=, this] { accountModeChanged(mode); });
    });
    // The period is removed from the filter, while the dates stay in the disabled pickers and are
    // there again when RadioButton2 is chosen.
    connect(RadioButton1, &QRadioButton::clicked, this, [this, rebuild] {
        m_filter.period.reset();
        wwDBDateTimePicker1->setEnabled(false);
        wwDBDateTimePicker2->setEnabled(false);
        rebuild();
    });
    // Nothing is rebuilt yet: the period enters the filter in periodChanged, once the editing of a
    // picker is finished.
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        wwDBDateTimePicker1->setEnabled(true);
        wwDBDateTimePicker2->setEnabled(true);
        wwDBDateTimePicker1->setFocus();
    });
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2})
        connect(picker, &QDateEdit::editingFinished, this, [this] { periodChanged(); });
    // Entry 0 means all types and has no code, so entry 3 reads m_types.at(2). Entry 0 or an index
    // beyond the codes removes the type from the filter.
    connect(CboxAcdaly, &QComboBox::activated, this, [this, rebuild](int index) {
        if (index > 0 && index - 1 < m_types.size())
            m_filter.type = m_types.at(index - 1);
        else
            m_filter.type.reset();
        rebuild();
    });
    // The same shift by one as for the document types, with m_stores holding the codes.
    connect(ComboBox1, &QComboBox::activated, this, [this, rebuild](int index) {
        if (index > 0 && index - 1 < m_stores.size())
            m_filter.store = m_stores.at(index - 1);
        else
            m_filter.store.reset();
        rebuild();
    });
    connect(ComboBox2, &QComboBox::activated, this, [this, rebuild](int index) {
        m_filter.excludeTransfers = index == 1;
        rebuild();
    });
    connect(ComboBox3, &QComboBox::activated, this, [this, rebuild](int index) {
        m_filter.direction = index;
        rebuild();
    });
    connect(wwDBGrid3, &QAbstractItemView::doubleClicked, this, [this] {
        Platform::runReportingErrors([this] { openLineDocument(); });
    });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { exportRows(); });
    });
    // Printing needs the preview form and also Dm1F, whose TGroupOptions go with the report. If
    // either is missing the button does nothing.
    connect(BPrint, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            if (!FrmPreview || !Dm1F)
                return;
            Platform::Report report = listReport();
            FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
        });
    });
}

// Qt also sends a show event when a hidden window is shown again. Loading only on the first one
// keeps the filters the user has set since.
void TInvTranListF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    InvTranListF = this;
    Platform::runReportingErrors([this] { FormShow(); });
}

// Loads the codes behind the type and store boxes, resets the filters, applies the default period
// if there is one, and builds the first list.
void TInvTranListF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    // Without sub-stores there is nothing to choose by store or by internal transfer, so both
    // boxes are disabled.
    ComboBox1->setEnabled(dm.UseSubStores);
    ComboBox2->setEnabled(dm.UseSubStores);
    Platform::Connection &db = dm.connection();
    CboxAcdaly->clear();
    CboxAcdaly->addItem(s("كل أنواع المستندات"));
    m_types.clear();
    // The row order decides which code wins when a name occurs more than once, so the query has to
    // sort.
    Platform::Statement types(db, s("SELECT Counter_No, \"Desc\" FROM Counters "
                                    "WHERE Flag IN (1, 2) ORDER BY rowid"));
    QStringList seen;
    QList<int> firstOfName;
    while (types.next()) {
        const QString name = types.value(1).toString();
        // Entries with the same name share the code of the first one. Rows 5 A, 7 B, 9 A give the
        // codes 5, 7, 5, so both A entries filter on 5. The names and the codes are appended
        // together, which keeps an index found in one list valid in the other.
        const int first = seen.indexOf(name);
        m_types.append(first >= 0 ? m_types.at(first) : types.value(0).toInt());
        seen.append(name);
        CboxAcdaly->addItem(name);
    }
    ComboBox1->clear();
    ComboBox1->addItem(s("كل المخازن"));
    m_stores.clear();
    Platform::Statement stores(db, s("SELECT INVN_NO, INVN_DESC FROM INVENTORY ORDER BY rowid"));
    QStringList storeNames;
    while (stores.next()) {
        const QString name = stores.value(1).toString();
        // Stores with equal names follow the rule of the document types: each of them gets the
        // code of the first.
        const int first = storeNames.indexOf(name);
        m_stores.append(first >= 0 ? m_stores.at(first) : stores.value(0).toInt());
        storeNames.append(name);
        ComboBox1->addItem(name);
    }
    // These calls clear and disable the number boxes. They build no list themselves while m_list
    // has no active rows.
    itemModeChanged(0);
    accountModeChanged(0);
    // The reset has to come before the default period, which it would otherwise wipe out.
    m_filter = {};
    if (const auto period = m_list.defaultPeriod()) {
        // setChecked does not emit clicked, so the handler of this button does not run and the
        // pickers must be enabled here.
        RadioButton2->setChecked(true);
        wwDBDateTimePicker1->setEnabled(true);
        wwDBDateTimePicker2->setEnabled(true);
        // Setting a date from code does not emit editingFinished, so periodChanged stays out of it
        // and the filter is set directly below.
        wwDBDateTimePicker1->setDate(period->first);
        wwDBDateTimePicker2->setDate(period->second);
        m_filter.period = period;
    }
    buildList();
    wwDBGrid3->setFocus();
}

// The filter changes end here, whichever control made them. It can be called again at any time
// after the controls exist.
void TInvTranListF::buildList()
{
    // The grid lets go of the rows before m_list replaces them and gets them back after the build,
    // so it does not read rows that are being rebuilt.
    wwDBGrid3->setDataset(nullptr);
    // The tag is read at each build and not in the constructor, so it may be set after
    // construction. It must be set before the first show if the first list is to follow it.
    m_filter.bonusOnly = tag() == 1;
    m_list.build(m_filter, tag() == 1);
    Platform::Dataset &rows = m_list.rows();
    wwDBGrid3->setDataset(&rows);
    wwDBGrid3->setColumns({s("Sader"), s("Wared"), s("Bl_date"), s("Or_prc11"), s("Or_total2"),
                           s("Bl_num"), s("Or_InvNum"), s("Or_desc"), s("Or_qnt"),
                           s("Or_OrigNo"), s("Bl_acno"), s("Bl_name"), s("CDesc"),
                           s("Or_InvNo"), s("InvName")});
    // Titles belong to the grid, display formats to the fields of the dataset. A null format
    // leaves the field as it is; the price and the total get theirs from showMoney further down.
    const struct { const char *field; const char *title; const char *format; } columns[] = {
        {"Sader", "صادر", "###,###,##0.000"}, {"Wared", "وارد", "###,###,##0.000"},
        {"Bl_date", "التاريخ", nullptr}, {"Or_prc11", "السعر", nullptr},
        {"Or_total2", "مجموع", nullptr},        {"Bl_num", "رقم المستند", nullptr},
        {"Or_InvNum", "رقم الصنف", nullptr},    {"Or_desc", "اسم الصنف", nullptr},
        {"Or_qnt", "الكمية", nullptr},          {"Or_OrigNo", "الرقم الأصلي", nullptr},
        {"Bl_acno", "رقم الحساب", nullptr},     {"Bl_name", "اسم الحساب", nullptr},
        {"CDesc", "نوع المستند", nullptr},      {"Or_InvNo", "رقم", nullptr},
        {"InvName", "اسم المخزن", nullptr}};
    for (const auto &column : columns) {
        wwDBGrid3->setColumnTitle(s(column.field), s(column.title));
        if (column.format)
            rows.field(s(column.field)).setDisplayFormat(s(column.format));
    }
    // The price and the local amount in the company's decimals, as the documents show them.
    DataModule1->showMoney(rows, {s("Or_total2")}, {s("Or_prc11")});
    wwDBGrid3->setColumnWidth(s("Or_desc"), 220);
    wwDBGrid3->setColumnWidth(s("Bl_name"), 180);
    showTotals();
}

// Reads the totals m_list holds after a build, so it has to be called after m_list.build and not
// before.
void TInvTranListF::showTotals()
{
    const Stock::StockMovementTotals &totals = m_list.totals();
    Edit6->setText(QString::number(totals.lines));
    // Amounts the company's way, quantities in three decimals.
    const int decimals = DataModule1->shownLocalDecimals();
    const std::pair<QLineEdit *, std::optional<double>> amounts[] = {
        {DBEdit3, totals.inAmount}, {DBEdit1, totals.outAmount}};
    // A missing sum empties its box; otherwise the figure of the previous list would stay on the
    // screen.
    for (const auto &[box, sum] : amounts) {
        if (sum)
            Core::showAmount(box, *sum, decimals);
        else
            box->clear();
    }
    DBEdit4->setText(quantity(totals.inQuantity));
    DBEdit2->setText(quantity(totals.outQuantity));
}

// Starts a mode with nothing entered: the item filters and the item boxes are cleared whatever the
// mode is. Mode 0 needs no number and rebuilds at once. The other modes wait until itemExit has
// accepted a number, and until then the grid keeps the rows of the earlier filter.
void TInvTranListF::itemModeChanged(int mode)
{
    m_filter.item.reset();
    m_filter.itemGroup.reset();
    m_filter.itemRange.reset();
    Edit1->clear();
    Edit8->clear();
    Edit5->clear();
    Edit2->clear();
    Edit1->setEnabled(mode != 0);
    // The upper end of a range opens only after itemExit has accepted the lower one.
    Edit8->setEnabled(false);
    if (mode == 0) {
        // Without active rows there is no list to refresh; this is the case when FormShow calls
        // this method before its own first build.
        if (m_shown && m_list.rows().isActive())
            buildList();
        return;
    }
    Edit1->setFocus();
}

// Does for the accounts what itemModeChanged does for the items. The item filters are left alone,
// so a chosen item stays in force when the account mode changes.
void TInvTranListF::accountModeChanged(int mode)
{
    m_filter.account.reset();
    m_filter.accountParent.reset();
    m_filter.accountRange.reset();
    Edit3->clear();
    Edit7->clear();
    Edit4->clear();
    Edit3->setEnabled(mode != 0);
    Edit7->setEnabled(false);
    if (mode == 0) {
        if (m_shown && m_list.rows().isActive())
            buildList();
        return;
    }
    Edit3->setFocus();
}

// Runs from eventFilter with m_busy set, so the focus changes made here do not start another exit
// handler.
void TInvTranListF::itemExit()
{
    if (Edit1->text().trimmed().isEmpty()) {
        // An empty number gives up the choice and returns to all items. setCurrentIndex does not
        // emit activated, hence the direct call of the mode handler.
        ComboBox5->setCurrentIndex(0);
        itemModeChanged(0);
        return;
    }
    const double item = Platform::typedNumber(Edit1->text());
    // The item's name and unit are read, and the reading finished, before the list is built
    // again: the list's scratch table cannot be replaced while a reading is under way.
    std::optional<std::pair<QString, QString>> nameAndUnit;
    {
        Platform::Statement known(DataModule1->connection(),
                                  s("SELECT M_name, M_unit FROM Finmast WHERE M_NUM = :i"));
        known.bind({{s("i"), item}});
        if (known.next())
            nameAndUnit = std::make_pair(known.value(0).toString(), known.value(1).toString());
    }
    // The optional stays empty only when no row was found, so a registered item with an empty name
    // still passes. On an unknown number the box is emptied and focused again, and the filter and
    // the list stay as they were.
    if (!nameAndUnit) {
        Platform::messages().showMessage(s("رقم الصنف غير مسجل نقر مزدوج للبحث"));
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    Edit5->setText(nameAndUnit->first);
    Edit2->setText(nameAndUnit->second);
    const int mode = ComboBox5->currentIndex();
    // One number does not make a range, so the filter is left alone and Edit8 is opened;
    // toItemExit completes the pair and builds the list.
    if (mode == 3) {
        Edit8->setEnabled(true);
        Edit8->setFocus();
        return;
    }
    // Clearing the three fields first ensures that only the one for the current mode is set
    // afterwards.
    m_filter.item.reset();
    m_filter.itemGroup.reset();
    m_filter.itemRange.reset();
    if (mode == 1)
        m_filter.item = item;
    else if (mode == 2)
        m_filter.itemGroup = item;
    buildList();
}

void TInvTranListF::toItemExit()
{
    // An empty upper number gives up the whole range, not just its end, and returns to all items.
    if (Edit8->text().trimmed().isEmpty()) {
        ComboBox5->setCurrentIndex(0);
        itemModeChanged(0);
        return;
    }
    const bool known = DataModule1->connection()
                           .scalar(s("SELECT 1 FROM Finmast WHERE M_NUM = :i"),
                                   {{s("i"), Platform::typedNumber(Edit1->text())}})
                           .isValid();
    if (!known) {
        Platform::messages().showMessage(s("رقم الصنف غير مسجل نقر مزدوج للبحث"));
        Edit8->clear();
        Edit8->setFocus();
        return;
    }
    m_filter.item.reset();
    m_filter.itemGroup.reset();
    // The pair is stored in the order of the boxes: 100 in Edit1 and 200 in Edit8 give (100, 200).
    m_filter.itemRange = std::make_pair(Platform::typedNumber(Edit1->text()),
                                        Platform::typedNumber(Edit8->text()));
    buildList();
}

// Follows the steps of itemExit for an account: empty returns to all accounts, an unknown number
// is refused, and mode 3 moves on to the second box without a build.
void TInvTranListF::accountExit()
{
    if (Edit3->text().trimmed().isEmpty()) {
        ComboBox4->setCurrentIndex(0);
        accountModeChanged(0);
        return;
    }
    const double account = Platform::typedNumber(Edit3->text());
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"), {{s("a"), account}});
    // After the message the box is emptied and focused again; the account filter in force is not
    // touched.
    if (!name.isValid()) {
        Platform::messages().showMessage(s("رقم الحساب غير مسجل نقر مزدوج للبحث"));
        Edit3->clear();
        Edit3->setFocus();
        return;
    }
    Edit4->setText(name.toString());
    const int mode = ComboBox4->currentIndex();
    if (mode == 3) {
        Edit7->setEnabled(true);
        Edit7->setFocus();
        return;
    }
    m_filter.account.reset();
    m_filter.accountParent.reset();
    m_filter.accountRange.reset();
    if (mode == 1)
        m_filter.account = account;
    else if (mode == 2)
        m_filter.accountParent = account;
    buildList();
}

// An empty and an unregistered number are treated alike: the mode goes back to all accounts
// without a message. The empty test comes first, so an empty box causes no query.
void TInvTranListF::toAccountExit()
{
    const bool known = !Edit7->text().trimmed().isEmpty()
        && DataModule1->connection()
               .scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :a"),
                       {{s("a"), Platform::typedNumber(Edit7->text())}})
               .isValid();
    if (!known) {
        ComboBox4->setCurrentIndex(0);
        accountModeChanged(0);
        return;
    }
    m_filter.account.reset();
    m_filter.accountParent.reset();
    m_filter.accountRange = std::make_pair(Platform::typedNumber(Edit3->text()),
                                           Platform::typedNumber(Edit7->text()));
    buildList();
}

// Counts only while RadioButton2 is chosen, since the pickers keep their dates when the period is
// switched off.
void TInvTranListF::periodChanged()
{
    if (!RadioButton2->isChecked() || m_busy)
        return;
    // While the list is rebuilt the flag also keeps the exit handlers in eventFilter from running.
    // The rollback restores it on the early returns below as well.
    const QScopedValueRollback<bool> guard(m_busy, true);
    const QDate from = wwDBDateTimePicker1->date();
    const QDate to = wwDBDateTimePicker2->date();
    if (!from.isValid() || !to.isValid())
        return;
    const auto period = std::make_pair(from, to);
    // A picker also reports editing finished when it is left unchanged, and the same period then
    // needs no new build. An unset period differs from every pair, so the first range entered is
    // always applied.
    if (m_filter.period == period)
        return;
    m_filter.period = period;
    Platform::runReportingErrors([this] { buildList(); });
}

// Handles the events of the number boxes and the grid. Focus events are passed on to the base
// class after the work, so the boxes still get them; a double-click and Enter in the grid end
// here.
bool TInvTranListF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // m_busy shuts out the focus changes that the exit handlers cause themselves, such as the move
    // from Edit1 to Edit8 in a range.
    if (type == QEvent::FocusOut && !m_busy && !isFocusGoingToAbandon()) {
        const QScopedValueRollback<bool> guard(m_busy, true);
        // A box also loses the focus when it is disabled, and that must not count as the user
        // leaving it; hence the isEnabled tests.
        if (watched == Edit1 && Edit1->isEnabled())
            Platform::runReportingErrors([this] { itemExit(); });
        else if (watched == Edit8 && Edit8->isEnabled())
            Platform::runReportingErrors([this] { toItemExit(); });
        else if (watched == Edit3 && Edit3->isEnabled())
            Platform::runReportingErrors([this] { accountExit(); });
        else if (watched == Edit7 && Edit7->isEnabled())
            Platform::runReportingErrors([this] { toAccountExit(); });
    } else if (type == QEvent::FocusIn && watched == Edit1 && ComboBox5->currentIndex() != 3) {
        // Returning to the first number outside range mode empties and closes the upper end.
        Edit8->clear();
        Edit8->setEnabled(false);
    } else if (type == QEvent::MouseButtonDblClick) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // The search window leaves the chosen record current in finmast or facmast, and its number
        // is copied as text. It is checked and put into the filter only when the box loses the
        // focus.
        const bool item = watched == Edit1 || watched == Edit8;
        if (edit && item && Core::SearchWindows::pickItem())
            edit->setText(DataModule1->finmast.field(s("M_NUM")).asString());
        else if (edit && !item && Core::SearchWindows::pickAccount())
            edit->setText(DataModule1->facmast.field(s("MS_NUM")).asString());
        // Consumed even when the search was cancelled, so the edit does not go on to select a
        // word.
        return true;
    } else if (type == QEvent::KeyPress && watched == wwDBGrid3) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Platform::runReportingErrors([this] { openLineDocument(); });
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

bool TInvTranListF::openLineDocument()
{
    Platform::Dataset &rows = m_list.rows();
    // Only the list with tag 0 opens documents, and a current row is needed to read the type from.
    if (tag() != 0 || !rows.isActive() || rows.isEmpty())
        return false;
    // Type 59 has its window named here; the other types are looked up, and an empty name means
    // there is nothing to open.
    const int type = rows.field(s("Bl_type")).asInt();
    const QString window = type == 59 ? s("TSarfItemsF")
                                      : Stock::ItemCardQueries::documentWindowOf(type);
    if (window.isEmpty())
        return false;
    TDataModule1 &dm = *DataModule1;
    // The opening call carries neither the type nor the serial number, so both are put into the
    // shared data module before it.
    dm.DocType = type;
    dm.OpenBillSerNo = rows.field(s("Bl_SerNo")).asLongLong();
    return Admin::openRegisteredWindow(window, this, 4);
}

void TInvTranListF::exportRows()
{
    // The export goes into a member and not a local, because ExportF is given its address.
    m_list.exportRows(m_exported);
    // The export window is global and made once, so its title and dataset are set anew for each
    // export.
    if (!ExportF)
        ExportF = new TExportF;
    ExportF->setWindowTitle(s("تصدير ") + windowTitle());
    ExportF->ExportDataSet = &m_exported;
    ExportF->exec();
}

Platform::Report TInvTranListF::listReport()
{
    Stock::MovementListHeading heading;
    // The heading names an item only if the filter really holds one, so a number typed but not yet
    // accepted is not printed. The account below follows the same rule.
    if (ComboBox5->currentIndex() == 1 && m_filter.item) {
        heading.item = Edit1->text();
        heading.itemName = Edit5->text();
    }
    if (ComboBox4->currentIndex() == 1 && m_filter.account) {
        heading.account = Edit3->text();
        heading.accountName = Edit4->text();
    }
    heading.title = windowTitle();
    heading.typeName = CboxAcdaly->currentText();
    // The dates are passed in any case; this flag tells whether a period was chosen.
    heading.period = RadioButton2->isChecked();
    heading.from = wwDBDateTimePicker1->date();
    heading.to = wwDBDateTimePicker2->date();
    // The sums are taken as text from the boxes, so the print shows the same decimals as the
    // screen, and a missing sum prints empty.
    heading.inAmount = DBEdit3->text();
    heading.outAmount = DBEdit1->text();
    return Stock::movementListReport(m_list, heading);
}
