/*
 * Shows the chart of accounts as a filtered, sortable grid with totals, and leads from it to the
 * account card, the ledger statement, re-balancing, export, text messages and printed reports.
 * Each filter handler writes its choice either into m_list.filter or into switches and values held
 * in DataModule1, and DoSql then runs the list again and brings formats, count, totals and focus
 * up to date. In those DataModule1 switches 0 applies a filter and 9 leaves it out. The rows live
 * in the shared dataset DataModule1->QAcMastL, which the reports also print from. FormShow has to
 * set the starting filters and fill the lists before the first DoSql, and closeEvent takes back
 * what the window registered elsewhere.
 */
#include "tacmastlist.h"

#include "tdmac.h"
#include "tsmspage.h"

#include "admin/menuwindows.h"
#include "core/balances.h"
#include "core/docrights.h"
#include "core/formhelpers.h"
#include "core/formlists.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/windowroom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TAcmastlist *Acmastlist = nullptr;

namespace {

using Accounting::AccountsListFilter;

// Decodes the literals as UTF-8, which the Arabic captions need; field names and SQL go through
// the same helper.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// Fills `box` with `first` and the (code, name) rows of `sql`, codes as item data.
void fillBox(QComboBox *box, const char *first, const QString &sql,
             const Platform::Params &params = {})
{
    box->clear();
    // The first choice gets an invalid QVariant as its data, so itemData(0).toInt() gives 0.
    // sectionChosen and currencyChosen read their codes that way without treating the first item
    // apart.
    box->addItem(s(first), QVariant());
    Platform::Statement rows(DataModule1->connection(), sql);
    // The values are bound before the first next(), so a query with placeholders such as :r takes
    // its region code from `params` instead of having it pasted into the SQL.
    rows.bind(params);
    while (rows.next())
        box->addItem(rows.value(1).toString(), rows.value(0));
    box->setCurrentIndex(0);
}

// The scope list's items.
enum Scope { AllAccounts, OneAccount, ChildrenOf, NumberRange, SalesMan };

// The reports of the print menu: caption, then the template for currency item 1, item 2 and
// items 3 onwards.
struct ReportChoice
{
    const char *caption;
    const char *local;
    const char *allForeign;
    const char *oneCurrency;
};
// Where the three names are equal, the template does not depend on the currency choice. The
// opening balances do depend on it: currency index 0 prints AccBBalncPrint, index 1
// AccBBal2AllCur, and index 2 or higher AccBBal2OneCur.
const ReportChoice Reports[] = {
    {"فهرس الحسابات", "frAcMastList", "frAcMastList", "frAcMastList"},
    {"الأرصدة الإفتتاحية ", "AccBBalncPrint", "AccBBal2AllCur", "AccBBal2OneCur"},
    {"الأرصدة النهائية والتاريخ", "AccEBalncPrint", "AccEBalncCurPrint", "AccEBalncPrintDate"},
    {"الأرصدة الإفتتاحية بالعملة المحلية والاجنبية", "AccBegBalAll", "AccBegBalAll",
     "AccBegBalAll"},
    {"الارصدة النهائية بالعملة المحلية والاجنبية", "AccLastBalAll", "AccLastBalAll",
     "AccLastBalAll"},
    {"الأرصدة الإفتتاحية  والنهائية", "frAcBegLastBal", "frAcBegLastBal2AllCur",
     "frAcBegLastBal2OneCur"},
};

} // namespace

// The controls must exist before connectHandlers runs, since it connects to their pointers. With
// WA_DeleteOnClose an accepted close destroys the window, so anything outside that points to it
// has to be withdrawn in closeEvent.
TAcmastlist::TAcmastlist(QWidget *parent)
    : Accounting::ListFrame(parent, "Acmastlist", "قائمة الحسابات")
    , m_list(*DataModule1)
{
    setAttribute(Qt::WA_DeleteOnClose);
    keepInstance(Acmastlist);
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

TAcmastlist::~TAcmastlist() = default;

// ---------------------------------------------------------------- controls

void TAcmastlist::buildControls()
{
    // Lays out, from top to bottom, the six filter boxes in one row (grid columns 0 to 5), the
    // grid, the totals and the buttons. The lists whose entries come from the database stay empty
    // here until fillLists runs on showing.
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QGridLayout;

    auto *scope = new QGroupBox(s("الحسابات"), this);
    auto *scopeGrid = new QGridLayout(scope);
    CbScope = named(new QComboBox(scope), "CbScope");
    // The order of these items must stay that of enum Scope, because the handlers and
    // reportVariables compare the list's index with it: index 2, the accounts under an account, is
    // ChildrenOf.
    CbScope->addItems({s("كل الحسابات"), s("تحديد حساب"), s("حسابات تتبع حساب"),
                       s("حسابات من رقم إلى رقم"), s("حسابات مندوب مبيعات")});
    EdAc1 = named(new QLineEdit(scope), "EdAc1");
    EdAc2 = named(new QLineEdit(scope), "EdAc2");
    LbAcName = named(new QLabel(scope), "LbAcName");
    scopeGrid->addWidget(CbScope, 0, 0, 1, 2);
    scopeGrid->addWidget(EdAc1, 1, 0);
    scopeGrid->addWidget(EdAc2, 1, 1);
    scopeGrid->addWidget(LbAcName, 2, 0, 1, 2);
    filters->addWidget(scope, 0, 0, 2, 1);

    auto *balance = new QGroupBox(s("الرصيد"), this);
    auto *balanceGrid = new QGridLayout(balance);
    CbBalance = named(new QComboBox(balance), "CbBalance");
    // The first four items line up with modes[] in balanceChosen, so index 2 (greater than zero)
    // becomes Balance::Debit. The fifth, index 4, asks for two limits instead and is applied by
    // balanceSecondLeft.
    CbBalance->addItems({s("الحسابات بكل الأرصدة"), s("رصيد الحساب لا يساوي صفر"),
                         s("رصيد الحساب أكبر من صفر"), s("رصيد الحساب أقل من صفر"),
                         s("تحديد مبلغ الرصيد")});
    EdBal1 = named(new QLineEdit(balance), "EdBal1");
    EdBal2 = named(new QLineEdit(balance), "EdBal2");
    balanceGrid->addWidget(CbBalance, 0, 0, 1, 2);
    balanceGrid->addWidget(EdBal1, 1, 0);
    balanceGrid->addWidget(EdBal2, 1, 1);
    filters->addWidget(balance, 0, 1, 2, 1);

    auto *kinds = new QGroupBox(s("النوع والعملة والتصنيف"), this);
    auto *kindsGrid = new QGridLayout(kinds);
    CbSection = named(new QComboBox(kinds), "CbSection");
    CbCurrency = named(new QComboBox(kinds), "CbCurrency");
    ComboBox333 = named(new QComboBox(kinds), "ComboBox333");
    kindsGrid->addWidget(CbSection, 0, 0);
    kindsGrid->addWidget(CbCurrency, 1, 0);
    kindsGrid->addWidget(ComboBox333, 2, 0);
    filters->addWidget(kinds, 0, 2, 2, 1);

    auto *names = new QGroupBox(s("اسم الحساب"), this);
    auto *namesGrid = new QGridLayout(names);
    RbNameAll = named(new QRadioButton(s("الكل"), names), "RbNameAll");
    RbNameSp = named(new QRadioButton(s("تحديد"), names), "RbNameSp");
    RbNameAll->setChecked(true);
    EdName = named(new QLineEdit(names), "EdName");
    namesGrid->addWidget(RbNameAll, 0, 0);
    namesGrid->addWidget(RbNameSp, 0, 1);
    namesGrid->addWidget(EdName, 1, 0, 1, 2);
    filters->addWidget(names, 0, 3, 2, 1);

    auto *dates = new QGroupBox(s("تاريخ آخر حركة"), this);
    auto *datesGrid = new QGridLayout(dates);
    RbDateAll = named(new QRadioButton(s("الكل"), dates), "RbDateAll");
    RbDateSp = named(new QRadioButton(s("تحديد"), dates), "RbDateSp");
    RbDateAll->setChecked(true);
    DtFrom = named(new Platform::DataDatePicker(dates), "DtFrom");
    DtTo = named(new Platform::DataDatePicker(dates), "DtTo");
    // The two dates under each other, as the lists beside them: the filters leave their lists
    // the width of their entries within the screen.
    datesGrid->addWidget(RbDateAll, 0, 0);
    datesGrid->addWidget(RbDateSp, 0, 1);
    datesGrid->addWidget(DtFrom, 1, 0, 1, 2);
    datesGrid->addWidget(DtTo, 2, 0, 1, 2);
    filters->addWidget(dates, 0, 4, 2, 1);

    auto *classes = new QGroupBox(s("التوزيع الجغرافي والفئات"), this);
    auto *classesGrid = new QGridLayout(classes);
    CbRegion1 = named(new QComboBox(classes), "CbRegion1");
    CbRegion2 = named(new QComboBox(classes), "CbRegion2");
    CbRegion3 = named(new QComboBox(classes), "CbRegion3");
    CbPriceLevel = named(new QComboBox(classes), "CbPriceLevel");
    CbTradeClass = named(new QComboBox(classes), "CbTradeClass");
    classesGrid->addWidget(CbRegion1, 0, 0);
    classesGrid->addWidget(CbRegion2, 1, 0);
    classesGrid->addWidget(CbRegion3, 2, 0);
    classesGrid->addWidget(CbPriceLevel, 0, 1);
    classesGrid->addWidget(CbTradeClass, 1, 1);
    filters->addWidget(classes, 0, 5, 2, 1);
    // Close-set filter boxes leave their lists room for every choice of the window whole.
    for (QGroupBox *box : {scope, balance, kinds, names, dates, classes})
        Platform::compactLayouts(box);
    filters->setHorizontalSpacing(3);
    layout->addLayout(filters);

    // The lists are as wide as their entries, up to the longest of the window's own choices
    // they offer: every choice the window names reads whole, the filters stay within the
    // screen, and a longer entry of the company's (a section, a class or a region named at
    // length) is cut short with "…", whole in the drop-down and as the list's tip. The lists
    // filled on showing have their own choices named here.
    const std::pair<QComboBox *, QStringList> lists[] = {
        {CbScope, {}},
        {CbBalance, {}},
        {CbSection, {s("كل أنواع الحسابات")}},
        {CbCurrency, {s("الكل بالعملة المحلية"), s("كل حسابات العملة الأجنية")}},
        {ComboBox333, {s("كل تصنيفات الحسابات")}},
        {CbRegion1, {s("كل التوزيع الجغرافي")}},
        {CbRegion2, {s("كل توزيع مستوى 2")}},
        {CbRegion3, {s("كل توزيع مستوى 3")}},
        {CbPriceLevel, {s("يتبع سعر بيع-الكل")}},
        {CbTradeClass, {s("كل الفئات التجارية")}}};
    for (const auto &[box, named] : lists) {
        // Entries already in the box count too. CbScope and CbBalance received theirs above and so
        // need no names in the table, while the other boxes are still empty and rely on the names
        // given there.
        QStringList choices = named;
        for (int item = 0; item < box->count(); ++item)
            choices.append(box->itemText(item));
        // Compares widths in pixels in the box's own font, since a text with fewer letters can
        // still be the wider one.
        QString widest;
        for (const QString &choice : std::as_const(choices))
            if (box->fontMetrics().horizontalAdvance(choice)
                > box->fontMetrics().horizontalAdvance(widest))
                widest = choice;
        Platform::fitListToEntries(box, widest);
    }
    // The number boxes start disabled and are enabled by the choice that needs them. Their leave
    // handling in eventFilter tests isEnabled(), so a disabled box triggers nothing.
    for (QLineEdit *number : {EdAc1, EdAc2, EdBal1, EdBal2}) {
        Core::setNumberInput(number, Core::NumberInput::Whole);
        number->setEnabled(false);
        number->setMinimumWidth(50);
    }
    EdName->setReadOnly(true);
    EdName->setMinimumWidth(80);
    DtFrom->setEnabled(false);
    DtTo->setEnabled(false);

    wwDBGrid1 = addListGrid(layout);
    wwDBGrid1->setDataset(&DataModule1->QAcMastL);
    // The order here is the column order. The field names go to the grid first and the titles are
    // then attached by field name. A balance column added here also needs its field in the format
    // list of DoSql to get the right decimals.
    const struct { const char *field; const char *title; } columns[] = {
        {"MS_NUM", "رقم الحساب"},        {"MS_DESC", "اسم الحساب"},
        {"MS_BBAL", "رصيد بدء ع.م"},     {"MS_LBAL", "رصيد نهائي ع.م"},
        {"CurDesc", "العملة"},           {"MS_BBAL2", "رصيد بدء ع.أ"},
        {"MS_LBAL2", "رصيد نهائي ع.أ"},  {"MS_FLW", "يتبع حـ/"},
        {"AcTypeDesc", "نوع الحساب"},    {"ClassifName", "التصنيف"},
        {"MS_PROJ", "المشروع"},          {"MS_TEL", "الهاتف"},
        {"MS_BDATE", "تاريخ البدء"},     {"MS_LDATE", "تاريخ آخر حركة"},
        {"Days", "أيام"},                {"ms_mobile", "الخلوي"},
        {"ms_adrs", "العنوان"},          {"ms_fax", "الفاكس"},
        {"Ms_DescPc", "نسبة الخصم"},     {"BDbtBal", "بدء مدين"},
        {"BCrdBal", "بدء دائن"},         {"LDbtBal", "نهائي مدين"},
        {"LCrdBal", "نهائي دائن"},       {"BDbtBal2", "بدء مدين ع.أ"},
        {"BCrdBal2", "بدء دائن ع.أ"},    {"LDbtBal2", "نهائي مدين ع.أ"},
        {"LCrdBal2", "نهائي دائن ع.أ"},
    };
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.field));
    wwDBGrid1->setColumns(fields);
    for (const auto &column : columns)
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
    wwDBGrid1->setColumnWidth(s("MS_DESC"), 220);
    // A name of the fifty letters its column holds shows whole.
    Platform::keepColumnWideForTexts(*wwDBGrid1, s("MS_DESC"));
    // More columns than the screen holds: the window takes the screen's width and the list
    // scrolls sideways through columns that each show whole.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    // Final balances are bold: -250 shows red at 10 points, 250 black. The black is left off on a
    // selected row so that the selection keeps its own text colour. The name turns red for a group
    // or when AcNoKaed is set, the number for a group alone.
    wwDBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        const bool group = cell.value(s("IsGroup")).toBool();
        if (cell.fieldName == s("MS_LBAL") || cell.fieldName == s("MS_LBAL2")) {
            style.font.setBold(true);
            if (cell.value().toDouble() < 0) {
                style.foreground = Qt::red;
                style.font.setPointSize(10);
            } else if (!cell.selected) {
                style.foreground = Qt::black;
            }
        } else if (cell.fieldName == s("MS_DESC")
                   && (group || cell.value(s("AcNoKaed")).toBool())) {
            style.foreground = Qt::red;
            style.font.setPointSize(9);
            style.font.setBold(true);
        } else if (cell.fieldName == s("MS_NUM") && group) {
            style.foreground = Qt::red;
            style.font.setPointSize(10);
            style.font.setBold(true);
        }
    });

    // The row of totals is kept in m_totals because pageArea measures the room above it.
    auto *sums = m_totals = new QHBoxLayout;
    EdCount = named(new QLineEdit(this), "EdCount");
    EdBDbt = named(new QLineEdit(this), "EdBDbt");
    EdBCrd = named(new QLineEdit(this), "EdBCrd");
    EdLDbt = named(new QLineEdit(this), "EdLDbt");
    EdLCrd = named(new QLineEdit(this), "EdLCrd");
    const std::pair<const char *, QLineEdit *> labelled[] = {
        {"العدد", EdCount}, {"بدء مدين", EdBDbt}, {"بدء دائن", EdBCrd},
        {"نهائي مدين", EdLDbt}, {"نهائي دائن", EdLCrd}};
    for (const auto &[label, box] : labelled) {
        box->setReadOnly(true);
        // Without a focus policy the totals are skipped by Tab and by clicks, so the keyboard
        // stays with the filters and the grid.
        box->setFocusPolicy(Qt::NoFocus);
        box->setMinimumWidth(box == EdCount ? 60 : 110);
        sums->addWidget(new QLabel(s(label), this));
        sums->addWidget(box);
    }
    sums->addStretch(1);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setVisible(false);
    sums->addWidget(ProgressBar1, 1);
    layout->addLayout(sums);

    auto *buttons = new QHBoxLayout;
    BPrint = addButton("BPrint", "طباعة");
    BNew = addButton("BNew", "جديد", "إضافة حساب جديد للمجموعة");
    BRebal = addButton("BRebal", "ترصيد ", "إعادة إحتساب أرصدة الحسابات");
    BExport = addButton("BExport", "تصدير", "تصدير البيانات إلى إكسل");
    BSms = addButton("BSms", "رسائل قصيرة", "إرسال رسائل قصيرة");
    BClose = addCloseButton("Esc");
    buttons->addStretch(1);
    for (QPushButton *button : {BPrint, BNew, BRebal, BExport, BSms, BClose})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    ReportMenu = new QMenu(this);
    ReportMenu->setLayoutDirection(Qt::RightToLeft);
    for (const ReportChoice &choice : Reports) {
        // Holding `choice` by reference is sound because Reports is a constant at namespace level
        // and outlives the menu. The currency is read when the entry is picked, not when the menu
        // is built, so the template follows the present choice.
        ReportMenu->addAction(s(choice.caption), this, [this, &choice] {
            const int currency = CbCurrency->currentIndex();
            const char *name = currency <= 0 ? choice.local
                : currency == 1              ? choice.allForeign
                                             : choice.oneCurrency;
            run([this, name] { printReport(s(name)); });
        });
    }
    // With this policy a right click emits customContextMenuRequested, which connectHandlers turns
    // into the same menu that BPrint opens.
    setContextMenuPolicy(Qt::CustomContextMenu);

    // The message page is built hidden and BSms opens it. DoSql, resizeEvent and closeEvent test
    // the pointer before using it.
    m_sms = new TSmsPage(*this);
    m_sms->setVisible(false);
    resize(1260, 720);
}

void TAcmastlist::connectHandlers()
{
    // Passes the chosen index to a member handler. QComboBox emits activated for a choice by the
    // user and not for setCurrentIndex, so code that resets a list must call the handler itself,
    // as scopeNumberLeft does with scopeChosen. m_filling also holds the handlers back while
    // fillLists works.
    auto onChoice = [this](QComboBox *box, auto handler) {
        connect(box, &QComboBox::activated, this, [this, handler](int item) {
            if (!m_filling)
                run([this, handler, item] { (this->*handler)(item); });
        });
    };
    onChoice(CbScope, &TAcmastlist::scopeChosen);
    onChoice(CbBalance, &TAcmastlist::balanceChosen);
    onChoice(CbSection, &TAcmastlist::sectionChosen);
    onChoice(CbCurrency, &TAcmastlist::currencyChosen);
    onChoice(ComboBox333, &TAcmastlist::classificationChosen);
    connect(CbRegion1, &QComboBox::activated, this,
            [this](int item) { run([this, item] { regionChosen(1, item); }); });
    connect(CbRegion2, &QComboBox::activated, this,
            [this](int item) { run([this, item] { regionChosen(2, item); }); });
    connect(CbRegion3, &QComboBox::activated, this,
            [this](int item) { run([this, item] { regionChosen(3, item); }); });
    connect(CbPriceLevel, &QComboBox::activated, this, [this](int item) {
        run([this, item] { classChosen(Accounting::PriceLevelSwitch, CbPriceLevel, item); });
    });
    connect(CbTradeClass, &QComboBox::activated, this, [this](int item) {
        run([this, item] { classChosen(Accounting::TradeClassSwitch, CbTradeClass, item); });
    });
    connect(RbNameAll, &QRadioButton::clicked, this, [this] { run([this] { nameChosen(false); }); });
    connect(RbNameSp, &QRadioButton::clicked, this, [this] { run([this] { nameChosen(true); }); });
    // textEdited fires for the user's typing but not for setText or clear. nameChosen and gridKey
    // can therefore change the box without running the list twice, and they set the filter
    // themselves.
    connect(EdName, &QLineEdit::textEdited, this, [this] {
        run([this] {
            m_list.filter.name = EdName->text();
            DoSql();
        });
    });
    connect(RbDateAll, &QRadioButton::clicked, this, [this] { run([this] { dateChosen(false); }); });
    connect(RbDateSp, &QRadioButton::clicked, this, [this] { run([this] { dateChosen(true); }); });
    connect(BPrint, &QPushButton::clicked, this,
            [this] { ReportMenu->popup(BPrint->mapToGlobal(QPoint(0, BPrint->height()))); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ReportMenu->popup(mapToGlobal(at)); });
    connect(BNew, &QPushButton::clicked, this, [this] { run([this] { openCard(true); }); });
    connect(BRebal, &QPushButton::clicked, this, [this] { run([this] { Rebalance(); }); });
    connect(BExport, &QPushButton::clicked, this, [this] { run([this] { exportList(); }); });
    connect(BSms, &QPushButton::clicked, this, [this] { run([this] { m_sms->open(); }); });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { openCard(false); }); });
    // Without DmAc the grid sorts by itself. With it, WwDbgridSort does the sorting, and a changed
    // SortOrderSql is copied to m_list.orderBy so that the next DoSql keeps the order the user
    // chose.
    wwDBGrid1->setSortHandler([this](Platform::DataGrid &grid, const QString &fieldName) {
        if (!DmAc)
            return Platform::DataGrid::sortByField(grid, fieldName);
        const QString before = DmAc->SortOrderSql;
        DmAc->WwDbgridSort(*grid.dataset(), fieldName);
        if (DmAc->SortOrderSql != before)
            m_list.orderBy = DmAc->SortOrderSql;
        // The arrow is drawn only when WwDbgridTitImg returns a direction for the column.
        if (const std::optional<Qt::SortOrder> order = DmAc->WwDbgridTitImg(fieldName))
            grid.setSortIndicator(fieldName, *order);
    });
}

bool TAcmastlist::eventFilter(QObject *watched, QEvent *event)
{
    // Holds the work done on leaving or entering the filter boxes, the grid's keys and the
    // double-click search. Events that are not consumed here continue to the base class, so the
    // controls still behave normally.
    const QEvent::Type type = event->type();
    if (watched == wwDBGrid1 && type == QEvent::KeyPress) {
        // True swallows a key that gridKey has handled, so the grid does not act on it a second
        // time.
        if (gridKey(static_cast<QKeyEvent *>(event)))
            return true;
    } else if (type == QEvent::FocusOut && watched == EdAc1 && EdAc1->isEnabled()) {
        // Disabling a box that has the focus makes Qt move the focus away, which sends a FocusOut
        // to a box that is already disabled. The isEnabled() test keeps that from counting as the
        // user leaving the box, for example when scopeChosen disables it.
        run([this] { scopeNumberLeft(); });
    } else if (type == QEvent::FocusOut && watched == EdAc2 && EdAc2->isEnabled()) {
        run([this] { scopeSecondLeft(); });
    } else if (type == QEvent::FocusIn && watched == EdAc1) {
        // Going back to the first number drops the second one, so a range is completed again from
        // its new start. scopeNumberLeft enables the box again.
        EdAc2->clear();
        EdAc2->setEnabled(false);
    } else if (type == QEvent::FocusOut && watched == EdBal1 && EdBal1->isEnabled()) {
        // An empty first amount returns to all balances. balanceChosen is called directly because
        // setCurrentIndex does not emit activated. With an amount given, the list waits for the
        // second one.
        if (EdBal1->text().isEmpty()) {
            CbBalance->setCurrentIndex(0);
            run([this] { balanceChosen(0); });
        } else {
            EdBal2->setEnabled(true);
            EdBal2->setFocus();
        }
    } else if (type == QEvent::FocusOut && watched == EdBal2 && EdBal2->isEnabled()) {
        run([this] { balanceSecondLeft(); });
    } else if (type == QEvent::FocusOut && watched == DtTo && DtTo->isEnabled()) {
        // The date range takes effect when its end date is left; both dates are read here, so a
        // change to DtFrom alone does not run the list.
        run([this] {
            DataModule1->DateFilter = 0;
            m_list.filter.movedFrom = DtFrom->dateValue();
            m_list.filter.movedTo = DtTo->dateValue();
            DoSql();
        });
    } else if (type == QEvent::MouseButtonDblClick && (watched == EdAc1 || watched == EdAc2)
               && static_cast<QLineEdit *>(watched)->isEnabled()) {
        auto *box = static_cast<QLineEdit *>(watched);
        // MS_NUM is read as a floating number and turned into a whole one first, so 1201.0 is
        // written as "1201", without decimals or an exponent. The box is handled like a typed
        // number once it is left.
        if (Core::SearchWindows::pickAccount())
            box->setText(QString::number(qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

QRect TAcmastlist::pageArea() const
{
    // Gives the full width of the window from its top edge down to the totals. With the totals at
    // 640 and a spacing of 6 the height is 634. Before the first layout the totals have no valid
    // geometry, and the whole window is returned.
    const QRect totals = m_totals->geometry();
    if (!totals.isValid())
        return rect();
    return QRect(0, 0, width(), std::max(0, totals.top() - layout()->spacing()));
}

void TAcmastlist::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first, and the message page is then centred in it.
    Platform::FormWindow::resizeEvent(event);
    if (m_sms)
        m_sms->centre();
}

// ---------------------------------------------------------------- showing and closing

void TAcmastlist::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    // BNew is the one name acted on here; any other name the callback receives changes nothing.
    Core::ApplyDocRights([this](const QString &button) {
        if (button == s("BNew"))
            BNew->setEnabled(false);
    });
    // The tables are opened before the steps below that use them: the colours, for instance, are
    // looked up in Counters.
    Core::OpenTablesByName(dm, {s("facmast"), s("Classif"), s("TCurType"), s("Counters")});
    Core::FillAcClassifComboBox(this, dm);
    setWindowTitle(windowTitle() + s(" [ ") + dm.CurGroupName + s(" ]"));
    // The list and DmAc both start from a known order, by account number. The grid's sort handler
    // compares SortOrderSql before and after a click, so a leftover value from earlier use would
    // mislead it.
    m_list.reset();
    if (DmAc)
        DmAc->SortOrderSql = s(" order by Facmast.MS_NUM ");
    // 240 is the accounts' code, the same as TAcmastForm::AccountsType. The form keeps its colours
    // unless both values are filled in.
    if (dm.Counters.isActive() && dm.Counters.locate(s("Counter_No"), 240)) {
        const QString color1 = dm.Counters.field(s("Color1")).asString();
        const QString color2 = dm.Counters.field(s("Color2")).asString();
        if (!color1.isEmpty() && !color2.isEmpty())
            Core::SetFormColors(this, color1, color2);
    }
    fillLists();
    // These are starting values only. The pickers are still disabled, and the dates begin to
    // filter once DtTo has been enabled and left.
    DtFrom->setDateValue(dm.FiscalBegin);
    DtTo->setDateValue(dm.FiscalEnd);
    // Under these two tags the classification filter starts switched off. Under other tags the
    // values already in AcSearchClassif and AcSearchClassifAll stay in force for the first list.
    if (tag() == 0 || tag() == 16) {
        dm.AcSearchClassif = 0;
        dm.AcSearchClassifAll = 9;
        ComboBox333->setCurrentIndex(0);
    }
    if (tag() == 0)
        dm.AcmastListSortedSql = [this]() -> QString {
            Platform::Params unused;
            return TDataModule1::AccountsListSql() + m_list.conditions(unused) + m_list.orderBy;
        };
    Core::FormLists::setList(Core::FormList::Accounts, &dm.QAcMastL);
    // Clears the name filter and, through DoSql, loads the rows for the first time. It comes last
    // because the filters and lists set above must be ready by then.
    nameChosen(false);
}

void TAcmastlist::fillLists()
{
    m_filling = true;
    fillBox(CbCurrency, "الكل بالعملة المحلية",
            s("SELECT Cur_Code, Cur_Desc FROM CurTypes ORDER BY Cur_Code"));
    // Put in after the filling, this moves the currencies up by one: the first currency goes from
    // index 1 to index 2. DoSql, currencyChosen and the report menu all depend on 0 for local, 1
    // for all foreign and 2 onwards for a single currency.
    CbCurrency->insertItem(1, s("كل حسابات العملة الأجنية"), QVariant());
    CbCurrency->setCurrentIndex(0);
    fillBox(CbSection, "كل أنواع الحسابات", s("SELECT SERIAL, TDESC FROM AcTypes ORDER BY SERIAL"));
    fillBox(CbRegion1, "كل التوزيع الجغرافي", s("SELECT Num, Name FROM AcLocation ORDER BY Num"));
    fillBox(CbPriceLevel, "يتبع سعر بيع-الكل",
            s("SELECT Code, Name FROM AcMSalePrice ORDER BY Code"));
    fillBox(CbTradeClass, "كل الفئات التجارية", s("SELECT Num, Name FROM AcFeah ORDER BY Num"));
    // The lower region levels stay empty and disabled until regionChosen fills them for the level
    // above.
    for (QComboBox *lower : {CbRegion2, CbRegion3}) {
        lower->clear();
        lower->setEnabled(false);
    }
    CbBalance->setCurrentIndex(0);
    CbScope->setCurrentIndex(0);
    m_filling = false;
}

void TAcmastlist::closeEvent(QCloseEvent *event)
{
    TDataModule1 &dm = *DataModule1;
    // While messages are being sent the close is refused, and with it the deletion of the window
    // and of the page that is sending.
    if (m_sms && m_sms->isSending()) {
        event->ignore();
        return;
    }
    // The function set in FormShow uses this window, so it must be gone before the window is
    // destroyed.
    dm.AcmastListSortedSql = nullptr;
    // The registration is withdrawn only if it still points to this list; one made since by
    // another window is left alone.
    if (Core::FormLists::list(Core::FormList::Accounts) == &dm.QAcMastL)
        Core::FormLists::setList(Core::FormList::Accounts, nullptr);
    dm.QAcMastL.close();
    Accounting::ListFrame::closeEvent(event);
}

// ---------------------------------------------------------------- the list

void TAcmastlist::DoSql()
{
    // Everything below reads the fresh rows: the formats are set on the fields found now, and the
    // count and the sums belong to the new selection.
    m_list.refresh();
    Platform::Dataset &rows = DataModule1->QAcMastL;
    // The local balances in the local currency's decimals, those in the accounts' foreign
    // currency ("...2") in the default currency's, as their prints show them.
    const QString local = DataModule1->localAmountFormat();
    const QString foreign = DataModule1->defaultCurrencyFormat();
    for (const char *name : {"MS_BBAL", "MS_LBAL", "MS_BBAL2", "MS_LBAL2", "BDbtBal", "BCrdBal",
                             "LDbtBal", "LCrdBal", "BDbtBal2", "BCrdBal2", "LDbtBal2", "LCrdBal2"})
        if (Platform::Field *field = rows.findField(s(name)))
            field->setDisplayFormat(QByteArrayView(name).endsWith('2') ? foreign : local);
    EdCount->setText(QString::number(rows.recordCount()));
    // Sums are in foreign money only for a single currency (index 2 onwards). At index 1 the rows
    // may be in several currencies, which have no common unit, so the totals stay local.
    const bool inForeign = CbCurrency->currentIndex() >= 2;
    const Accounting::AccountsList::Totals totals = m_list.totals(inForeign);
    const QString &totalsFormat = inForeign ? foreign : local;
    EdBDbt->setText(Platform::formatNumber(totals.openingDebit, totalsFormat));
    EdBCrd->setText(Platform::formatNumber(totals.openingCredit, totalsFormat));
    EdLDbt->setText(Platform::formatNumber(totals.finalDebit, totalsFormat));
    EdLCrd->setText(Platform::formatNumber(totals.finalCredit, totalsFormat));
    if (m_sms)
        m_sms->refreshMessages();
    // Chooses where the keyboard goes next. After the first letter typed into EdName m_typed is
    // still false, so the grid takes the focus and the following letters arrive through gridKey,
    // which appends them to EdName. Once m_typed is set the focus is left where it is.
    if (m_sms && m_sms->messagesShown())
        m_sms->focusMessages();
    else if (!m_typed && isVisible())
        wwDBGrid1->setFocus();
}

void TAcmastlist::scopeChosen(int item)
{
    TDataModule1 &dm = *DataModule1;
    // The parent, range and sales-representative filters exclude each other, so all three are
    // switched off before a new scope is set up.
    for (const auto which : {Accounting::ParentSwitch, Accounting::RangeSwitch,
                             Accounting::SalesManSwitch})
        dm.AcListFilterFlags[which] = 9;
    if (item == AllAccounts) {
        EdAc1->clear();
        EdAc2->clear();
        LbAcName->clear();
        EdAc1->setEnabled(false);
        EdAc2->setEnabled(false);
        DoSql();
        return;
    }
    // Scopes other than "all" need an account first. The list is left as it is until EdAc1 loses
    // the focus and scopeNumberLeft runs.
    EdAc1->setEnabled(true);
    EdAc1->setFocus();
}

void TAcmastlist::scopeNumberLeft()
{
    TDataModule1 &dm = *DataModule1;
    const int scope = CbScope->currentIndex();
    if (scope == AllAccounts)
        return;
    // An empty box opens the account search. Cancelling it returns the scope to all accounts, so
    // the window does not stay in a scope that has no number.
    if (EdAc1->text().isEmpty()) {
        if (!Core::SearchWindows::pickAccount()) {
            CbScope->setCurrentIndex(AllAccounts);
            scopeChosen(AllAccounts);
            return;
        }
        EdAc1->setText(QString::number(qint64(dm.facmast.field(s("MS_NUM")).asFloat())));
    }
    const qint64 number = Platform::typedWholeNumber(EdAc1->text());
    // The lookup both checks the number and supplies the name shown under it. An unknown number is
    // refused with a message and the focus goes back, before any switch is touched.
    const QVariant name = dm.connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"), {{s("n"), number}});
    if (!name.isValid()) {
        Platform::messages().showMessage(s("خطأ : رقم الحساب غير مسجل نقر مزدوج للبحث"));
        EdAc1->setFocus();
        return;
    }
    LbAcName->setText(name.toString());
    switch (scope) {
    case OneAccount:
        // A single account is not a filter: the rows stay as they are and the grid moves to that
        // account.
        dm.QAcMastL.locate(s("MS_NUM"), number);
        break;
    case ChildrenOf:
        // The value is stored together with its switch, before DoSql builds the query from them.
        // The parent account uses slot 0.
        dm.AcListFilterFlags[Accounting::ParentSwitch] = 0;
        dm.AcListFilterValues[0] = number;
        DoSql();
        break;
    case NumberRange:
        // The range is applied only after the second number, in scopeSecondLeft.
        EdAc2->setEnabled(true);
        EdAc2->setFocus();
        break;
    case SalesMan:
        dm.AcListFilterFlags[Accounting::SalesManSwitch] = 0;
        // The range takes two slots, 1 and 2, so the switches after it keep their value one slot
        // beyond their own number. regionChosen and classChosen use the same offset.
        dm.AcListFilterValues[Accounting::SalesManSwitch + 1] = number;
        DoSql();
        break;
    default:
        break;
    }
}

void TAcmastlist::scopeSecondLeft()
{
    TDataModule1 &dm = *DataModule1;
    // Leaving the end of the range empty gives up the range and goes back to all accounts.
    if (EdAc2->text().isEmpty()) {
        CbScope->setCurrentIndex(AllAccounts);
        scopeChosen(AllAccounts);
        return;
    }
    dm.AcListFilterFlags[Accounting::RangeSwitch] = 0;
    // For 1200 to 1299, slot 1 receives 1200 and slot 2 receives 1299. The second number is a
    // plain limit and, unlike the first, is not looked up among the accounts.
    dm.AcListFilterValues[1] = Platform::typedWholeNumber(EdAc1->text());
    dm.AcListFilterValues[2] = Platform::typedWholeNumber(EdAc2->text());
    DoSql();
}

void TAcmastlist::balanceChosen(int item)
{
    using Balance = AccountsListFilter::Balance;
    // Choosing an amount only opens the first box. The previous balance filter stays in force
    // until balanceSecondLeft has both limits.
    if (item == 4) {
        EdBal1->setEnabled(true);
        EdBal1->setFocus();
        return;
    }
    EdBal1->clear();
    EdBal2->clear();
    EdBal1->setEnabled(false);
    EdBal2->setEnabled(false);
    const Balance modes[] = {Balance::All, Balance::NotZero, Balance::Debit, Balance::Credit};
    // The clamp keeps the index inside the four entries, so a stray -1 would read as all balances.
    m_list.filter.balance = modes[std::clamp(item, 0, 3)];
    DoSql();
}

void TAcmastlist::balanceSecondLeft()
{
    // Both limits are required. If either is missing the filter falls back to all balances, with
    // the list box set to match.
    if (EdBal2->text().isEmpty() || EdBal1->text().isEmpty()) {
        CbBalance->setCurrentIndex(0);
        balanceChosen(0);
        return;
    }
    m_list.filter.balance = AccountsListFilter::Balance::Between;
    m_list.filter.balanceFrom = Platform::typedWholeNumber(EdBal1->text());
    m_list.filter.balanceTo = Platform::typedWholeNumber(EdBal2->text());
    DoSql();
}

void TAcmastlist::sectionChosen(int item)
{
    // Item 0 has no data and gives 0; the others give the SERIAL of their AcTypes row.
    m_list.filter.section = CbSection->itemData(item).toInt();
    DoSql();
}

void TAcmastlist::currencyChosen(int item)
{
    using Currency = AccountsListFilter::Currency;
    // Items 0 and 1 carry no code, so currencyCode becomes 0 for them. Item 3 gives Currency::One
    // with the code of the second currency in the list.
    m_list.filter.currency = item == 0 ? Currency::All : item == 1 ? Currency::Foreign : Currency::One;
    m_list.filter.currencyCode = CbCurrency->itemData(item).toInt();
    DoSql();
}

void TAcmastlist::nameChosen(bool specific)
{
    // Serves both radio buttons and the first load. For a specific name it only opens the box and
    // waits for letters; otherwise it runs the list at once. Clearing m_typed lets DoSql give the
    // focus back to the grid.
    EdName->clear();
    EdName->setReadOnly(!specific);
    EdName->setStyleSheet(specific ? s("background: white;") : s("background: #ffffe1;"));
    m_list.filter.byName = specific;
    m_list.filter.name.clear();
    m_typed = false;
    if (specific) {
        EdName->setFocus();
        return;
    }
    DoSql();
}

void TAcmastlist::dateChosen(bool specific)
{
    // Choosing a date range enables the pickers without running the list, which waits until DtTo
    // is left. Going back to all dates switches the filter off and refreshes straight away.
    DtFrom->setEnabled(specific);
    DtTo->setEnabled(specific);
    if (specific) {
        DtFrom->setFocus();
        return;
    }
    DataModule1->DateFilter = 9;
    DoSql();
}

void TAcmastlist::classificationChosen(int item)
{
    TDataModule1 &dm = *DataModule1;
    // The code is looked up by the item's text, bound as a parameter so that quotes in a name do
    // no harm. AcSearchClassifAll decides whether AcSearchClassif counts: 9 for every
    // classification, 0 for the one chosen.
    if (item <= 0) {
        dm.AcSearchClassifAll = 9;
    } else {
        dm.AcSearchClassif = dm.connection()
                                 .scalar(s("SELECT Num FROM Classif WHERE Name = :n"),
                                         {{s("n"), ComboBox333->itemText(item)}})
                                 .toInt();
        dm.AcSearchClassifAll = 0;
    }
    DoSql();
}

void TAcmastlist::regionChosen(int level, int item)
{
    TDataModule1 &dm = *DataModule1;
    // `level` runs from 1 to 3 while the arrays start at 0, hence the level - 1 below.
    QComboBox *boxes[] = {CbRegion1, CbRegion2, CbRegion3};
    const Accounting::AccountsListSwitch switches[] = {
        Accounting::Region1Switch, Accounting::Region2Switch, Accounting::Region3Switch};
    // The level chosen and every level below it start afresh.
    for (int lower = level; lower <= 3; ++lower) {
        // Choosing at level 2 switches off regions 2 and 3 and empties the third box, while region
        // 1 keeps its filter. Without this a sub-region of the former choice would go on
        // filtering.
        dm.AcListFilterFlags[switches[lower - 1]] = 9;
        if (lower > level) {
            boxes[lower - 1]->clear();
            boxes[lower - 1]->setEnabled(false);
        }
    }
    // Item 0 means the whole level: its switch stays at 9 and the level below stays empty and
    // disabled.
    if (item > 0) {
        const QVariant code = boxes[level - 1]->itemData(item);
        dm.AcListFilterFlags[switches[level - 1]] = 0;
        dm.AcListFilterValues[switches[level - 1] + 1] = code.toLongLong();
        if (level == 1) {
            fillBox(CbRegion2, "كل توزيع مستوى 2",
                    s("SELECT Num2, Name FROM AcSLocation WHERE Num = :r ORDER BY Num2"),
                    {{s("r"), code}});
            CbRegion2->setEnabled(true);
        } else if (level == 2) {
            // Third-level rows are found by both the region and the sub-region code. The region is
            // still selected in CbRegion1, as the second box can be used only after a choice
            // there.
            fillBox(CbRegion3, "كل توزيع مستوى 3",
                    s("SELECT Num3, Name FROM AcSLocation3 WHERE Num = :r AND Num2 = :r2 "
                      "ORDER BY Num3"),
                    {{s("r"), CbRegion1->currentData()}, {s("r2"), code}});
            CbRegion3->setEnabled(true);
        }
    }
    DoSql();
}

void TAcmastlist::classChosen(Accounting::AccountsListSwitch which, QComboBox *box, int item)
{
    TDataModule1 &dm = *DataModule1;
    // Shared by the price level and the trade class. Item 0 switches the filter off and sets its
    // value to 0; any later item switches it on with the code held as that item's data.
    dm.AcListFilterFlags[which] = item > 0 ? 0 : 9;
    dm.AcListFilterValues[which + 1] = item > 0 ? box->itemData(item).toLongLong() : 0;
    DoSql();
}

bool TAcmastlist::gridKey(QKeyEvent *event)
{
    // Returns true for the keys it has handled and false for those the grid should process itself,
    // such as the arrows.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        run([this] { openCard(false); });
        return true;
    }
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_F2) {
        run([this] { showStatement(); });
        return true;
    }
    // Backspace drops the whole name filter and shows the accounts of every name again; it does
    // not remove just the last letter.
    if (key == Qt::Key_Backspace) {
        RbNameAll->setChecked(true);
        run([this] { nameChosen(false); });
        return true;
    }
    const QString typed = event->text();
    // Keys without a printable character and combinations with Ctrl are not part of a name and go
    // on to the grid.
    if (typed.isEmpty() || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier))
        return false;
    // setChecked does not emit clicked, so nameChosen(true) is not run. It would clear EdName and
    // lose the letters typed so far, and for that reason the box and the filter are set here by
    // hand.
    RbNameSp->setChecked(true);
    EdName->setReadOnly(false);
    EdName->setText(EdName->text() + typed);
    m_typed = true;
    m_list.filter.byName = true;
    m_list.filter.name = EdName->text();
    run([this] { DoSql(); });
    return true;
}

void TAcmastlist::openCard(bool newAccount)
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &rows = dm.QAcMastL;
    // Opening an existing account needs a current row. A new one can also be started from an empty
    // list, and CardNum is then 0.
    const bool hasRow = rows.isActive() && !rows.isEmpty();
    if (!newAccount && !hasRow)
        return;
    const QVariant number = hasRow ? rows.field(s("MS_NUM")).value() : QVariant();
    dm.CardNum = hasRow ? number.toDouble() : 0;
    // For a new account the classification of the current row is passed on along with its number.
    if (newAccount && hasRow)
        dm.AcSearchClassif = rows.field(s("MS_Classif")).asInt();
    // Tag 9 starts a new account under CardNum and tag 2 shows the account CardNum itself. The
    // number was read beforehand because DoSql replaces the rows.
    Admin::openRegisteredWindow(s("TAcmastForm"), this, newAccount ? 9 : 2);
    DoSql();
    // Returns to the row that was current before. If it is no longer listed, because it was
    // deleted or no longer fits the filters, the last row becomes current.
    if (!(number.isValid() && rows.locate(s("MS_NUM"), number)) && !rows.isEmpty())
        rows.last();
}

void TAcmastlist::showStatement()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.QAcMastL.isActive() || dm.QAcMastL.isEmpty())
        return;
    // The account is handed over twice, in CardNum and as the window's Account parameter.
    dm.CardNum = dm.QAcMastL.field(s("MS_NUM")).asFloat();
    Admin::openRegisteredWindow(s("TRAcLedger"), this, 0, QString(), {{s("Account"), dm.CardNum}});
}

// ---------------------------------------------------------------- re-balance, export, reports

void TAcmastlist::Rebalance()
{
    TDataModule1 &dm = *DataModule1;
    dm.RebalCaption = BRebal->text();
    BRebal->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    // The restoring sits in a destructor so that the caption, the button and the progress bar also
    // come back when the re-balancing ends with an exception.
    struct Restore
    {
        TAcmastlist *window;
        ~Restore()
        {
            window->BRebal->setText(DataModule1->RebalCaption);
            window->BRebal->setEnabled(true);
            window->ProgressBar1->setVisible(false);
        }
    } restore{this};
    Core::RebalanceAllAccounts([this](int done, int total) {
        // The maximum is kept at 1 or more, since a QProgressBar with the range 0 to 0 shows a
        // busy animation instead of progress.
        ProgressBar1->setMaximum(std::max(total, 1));
        ProgressBar1->setValue(done);
        BRebal->setText(QString::number(done));
        // Lets the window repaint during the long run while holding back keys and clicks, so the
        // user cannot start another action or close the window in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // The stored balances have changed, so the rows and totals are read again.
    DoSql();
}

void TAcmastlist::exportList()
{
    TDataModule1 &dm = *DataModule1;
    if (!ExportF)
        ExportF = new TExportF(this);
    ExportF->setWindowTitle(s("تصدير ") + windowTitle());
    Platform::Params params;
    dm.ADOQuery1.close();
    // exportSql fills `params` while it builds the text, so it has to run before the merge. The
    // former parameters are cleared first because ADOQuery1 is shared and may hold those of
    // another query.
    dm.ADOQuery1.setSql(m_list.exportSql(params));
    dm.ADOQuery1.params().clear();
    dm.ADOQuery1.params().merge(params);
    dm.ADOQuery1.open();
    // The export window receives a pointer to the shared query, not a copy of its rows.
    ExportF->ExportDataSet = &dm.ADOQuery1;
    Admin::showMenuWindow(ExportF, false);
}

QVariantMap TAcmastlist::reportVariables() const
{
    // Every variable gets a default first, so the report finds them all defined when no scope is
    // printed. A single account leaves FlwOp false, since that scope does not narrow the rows.
    QVariantMap variables{{s("FlwOp"), false}, {s("FlwNum"), QString()}, {s("FlwDesc"), QString()},
                          {s("FlwLabel"), s("يتبع حساب")}};
    const int scope = CbScope->currentIndex();
    if (scope == ChildrenOf || scope == SalesMan) {
        variables[s("FlwOp")] = true;
        variables[s("FlwNum")] = EdAc1->text();
        variables[s("FlwDesc")] = LbAcName->text();
        if (scope == SalesMan)
            variables[s("FlwLabel")] = s("م.مبيعات");
    } else if (scope == NumberRange && !EdAc2->text().isEmpty()) {
        // For the range 1200 to 1299, FlwNum is "1200" and FlwDesc carries the words for "to
        // number" followed by 1299. With the second number still empty the range has not been
        // applied and is not mentioned.
        variables[s("FlwOp")] = true;
        variables[s("FlwNum")] = EdAc1->text();
        variables[s("FlwDesc")] = QString(s(" إلى رقم ") + EdAc2->text());
        variables[s("FlwLabel")] = s("من رقم");
    }
    // The second currency item gets a wording of its own for the heading; the others print as they
    // read in the list.
    variables[s("CurOp")] = CbCurrency->currentIndex() == 1 ? s("الحسابات بالعملة الاجنبية")
                                                            : CbCurrency->currentText();
    return variables;
}

void TAcmastlist::printReport(const QString &name)
{
    if (!mayPrint())
        return;
    Platform::Report report = Platform::Report::fromTemplate(name);
    // The report reads the dataset behind the grid, so it prints the rows as they are filtered and
    // ordered at that moment.
    report.setDataset(s("FrDbQAcMastL"), &DataModule1->QAcMastL);
    const QVariantMap variables = reportVariables();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        report.setVariable(it.key(), it.value());
    report.setVariable(s("RepTitle"), windowTitle());
    previewOrPrint(report, false);
}
