/*
 * Shows, corrects and prints the VAT return of one month, entered as a month box and a year box.
 * Leaving the year box with a valid pair computes the month and unlocks the tabs: one for each
 * document kind, then the totals, then a receipts calculation. The kind tabs share one pane of
 * lists, which showPage moves to the tab in use and listKind fills for m_kind. Reports copy the
 * month and the totals from the boxes on screen, so these have to be refreshed before a report is
 * built. Year 0 stands for no month computed yet, and the pages and reports do nothing until then.
 */
#include "tvatf.h"

#include "reportwindows.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/typednumber.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/scrollingpage.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The Arabic literals are UTF-8 in the source, so they are decoded as such whatever the system's
// code page is.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns the same pointer with its own type, so that a widget can be created, named and assigned
// in one expression.
template <class Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The cast drops the fraction toward zero: 12.9 gives "12". A caller that wants the nearest whole
// number rounds before calling.
QString whole(double amount)
{
    return QString::number(qint64(amount));
}

// The print buttons of the document pages, in page order.
const char *const PrintCaptions[] = {
    "طباعة فواتير المبيعات ", "طباعة مردودات المبيعات ", "طباعة فواتير المشتريات  ",
    "طباعة مردودات المشتريات  ", "طباعة فواتير المصروفات ", "طباعة مبيعات الأصول",
    "طباعة مشتريات الأصول"};
// One shared button takes these names in turn as showPage changes the page. The order is that of
// the pages, not of the numbers: page 1 has Button3 and page 2 has Button2.
const char *const PrintButtons[] = {"Button1", "Button3", "Button2", "Button4",
                                    "Button5", "Button6", "Button7"};
// The first of the four totals-page boxes (base, VAT, total, zero-rated) of each kind.
int firstBoxOf(int page)
{
    // Page 0 gives 3, so its boxes are Edit3 to Edit6; page 2 gives 11, so Edit11 to Edit14. The
    // last kind page, 6, ends at Edit30, just before the Edit31 of the bottom panel.
    return 3 + 4 * page;
}

// Has to equal the number of kinds, since buildControls adds one tab per kind before this one. A
// lower index is used directly as an index into VatReturn::kinds(), PrintCaptions and
// PrintButtons.
const int TotalsPage = 7;
const int ReceiptsPage = 8;

} // namespace

using Reports::VatReturn;

// m_vat is built on *DataModule1, so the data module has to exist before this window is created.
TVatF::TVatF(QWidget *parent)
    : Reports::ReportWindow(parent, "VatF", "ضريبة القيمة المضافة")
    , m_vat(*DataModule1)
{
    // Comes before MyOnFormCreate, which is handed the window with its controls already in place.
    buildControls();
    Core::MyOnFormCreate(this);
}

TVatF::~TVatF() = default;

// Builds everything once. The order matters in places: the kind pages have to exist before the
// shared pane is put on the first one, and the buttons before their signals are connected.
void TVatF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), s("Edit1"));
    Edit2 = named(new QLineEdit(this), s("Edit2"));
    Edit1->setMaxLength(2);
    Edit2->setMaxLength(4);
    Edit1->setMaximumWidth(60);
    Edit2->setMaximumWidth(80);
    for (QLineEdit *box : {Edit1, Edit2}) {
        Core::setNumberInput(box, Core::NumberInput::Whole);
        // The rules for leaving these boxes run from eventFilter on their focus-out event, not
        // from a signal.
        box->installEventFilter(this);
    }
    top->addWidget(new QLabel(s("الشهر"), this));
    top->addWidget(Edit1);
    top->addWidget(new QLabel(s("السنة"), this));
    top->addWidget(Edit2);
    top->addSpacing(30);
    top->addWidget(new QLabel(s("نقر مزدوج/المسافة  لإدراج الفاتورة في الكشف الشهري أو رفعها"),
                              this));
    top->addStretch(1);
    layout->addLayout(top);

    PageControl1 = named(new QTabWidget(this), s("PageControl1"));
    // The tabs follow the order of kinds(), which is what lets showPage and reportOf turn a tab
    // index into a kind. The pages are left empty here, because the one DocsPane moves between
    // them.
    for (const VatReturn::Kind &kind : VatReturn::kinds()) {
        auto *page = new QWidget(PageControl1);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        m_pages.append(page);
        PageControl1->addTab(page, kind.page);
    }
    PageControl1->addTab(buildTotalsPage(), s("الاجماليات"));
    PageControl1->addTab(buildReceiptsPage(), s("إحتساب المقبوضات"));
    // Every tab shows its caption whole: the window takes the width of the tabs.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    layout->addWidget(PageControl1, 1);

    DocsPane = named(new QWidget(this), s("DocsPane"));
    auto *pane = new QVBoxLayout(DocsPane);
    pane->setContentsMargins(0, 0, 0, 0);
    // The taxed documents over the zero-rated ones, each list with a list's rows and every
    // column whole; the page scrolls down to the zero-rated list where the screen is too low
    // for both, and is as wide as their columns.
    ListsPane = named(new QWidget(DocsPane), s("ListsPane"));
    // The lists go on the widget inside the scroll area, not on ListsPane itself; listKind later
    // finds that area again to work out the least width.
    QWidget *lists = Platform::scrollingContent(ListsPane);
    auto *listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    TaxedGroup = new QGroupBox(s("فواتير  خاضعة للضريبة"), lists);
    SaleDbGrid = named(new Platform::DataGrid(TaxedGroup), s("SaleDbGrid"));
    (new QVBoxLayout(TaxedGroup))->addWidget(SaleDbGrid);
    listsLayout->addWidget(TaxedGroup, 1);
    ZeroGroup = new QGroupBox(s("فواتير معفاة من ض.ق.م"), lists);
    ZeroDbGrid = named(new Platform::DataGrid(ZeroGroup), s("ZeroDbGrid"));
    (new QVBoxLayout(ZeroGroup))->addWidget(ZeroDbGrid);
    listsLayout->addWidget(ZeroGroup, 1);
    for (Platform::DataGrid *grid : {SaleDbGrid, ZeroDbGrid}) {
        grid->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        grid->setKeepsColumnsWhole(true);
    }
    pane->addWidget(ListsPane, 1);
    auto *sums = new QHBoxLayout;
    // Gets its caption, and a new object name, from showPage each time a kind page is shown.
    PrintListButton = named(new QPushButton(DocsPane), s("Button1"));
    // In a dialog, Qt lets Enter press an auto-default button; turned off, Enter in a box cannot
    // start a print.
    PrintListButton->setAutoDefault(false);
    SumBase = readOnlyBox(DocsPane, s("SumBase"));
    SumVat = readOnlyBox(DocsPane, s("SumVat"));
    SumTotal = readOnlyBox(DocsPane, s("SumTotal"));
    sums->addWidget(PrintListButton);
    sums->addStretch(1);
    sums->addWidget(new QLabel(s("المبلغ الأساسي"), DocsPane));
    sums->addWidget(SumBase);
    sums->addWidget(new QLabel(s("مبلغ ض.ق.م"), DocsPane));
    sums->addWidget(SumVat);
    sums->addWidget(new QLabel(s("الإجمالي"), DocsPane));
    sums->addWidget(SumTotal);
    pane->addLayout(sums);
    for (Platform::DataGrid *grid : {SaleDbGrid, ZeroDbGrid}) {
        grid->setReadOnly(true);
        // Needed for Space, which declares a document or withdraws it, and for Esc, which closes
        // the window from inside a list.
        grid->installEventFilter(this);
    }
    // The pane starts on the first kind page, and showPage moves it from there.
    m_pages.first()->layout()->addWidget(DocsPane);

    auto *bottom = new QGroupBox(s("الإجماليات"), this);
    auto *bottomRows = new QVBoxLayout(bottom);
    auto *bottomLayout = new QHBoxLayout;
    bottomRows->addLayout(bottomLayout);
    DBEdit19 = readOnlyBox(bottom, s("DBEdit19"));
    DBEdit20 = readOnlyBox(bottom, s("DBEdit20"));
    Edit31 = readOnlyBox(bottom, s("Edit31"));
    Edit32 = readOnlyBox(bottom, s("Edit32"));
    Edit33 = readOnlyBox(bottom, s("Edit33"));
    DBEdit19->setMaximumWidth(70);
    DBEdit20->setMaximumWidth(50);
    bottomLayout->addWidget(new QLabel(s("السنة"), bottom));
    bottomLayout->addWidget(DBEdit19);
    bottomLayout->addWidget(new QLabel(s("الشهر"), bottom));
    bottomLayout->addWidget(DBEdit20);
    bottomLayout->addWidget(new QLabel(s("مبلغ ض.ق.م للمقبوضات"), bottom));
    bottomLayout->addWidget(Edit31);
    bottomLayout->addWidget(new QLabel(s("مبلغ ض.ق.م للمدفوعات"), bottom));
    bottomLayout->addWidget(Edit32);
    bottomLayout->addWidget(new QLabel(s("مبلغ للدفع/الارجاع"), bottom));
    bottomLayout->addWidget(Edit33);
    PurchasesLeft = named(new QLabel(bottom), s("PurchasesLeft"));
    PurchasesLeft->setStyleSheet(s("color: red;"));
    PurchasesLeft->setWordWrap(true);
    // Stays hidden until refreshTotals finds purchases of the month that are not declared.
    PurchasesLeft->hide();
    BClose = addButton("BClose", "خروج Esc", nullptr, bottom);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(BClose);
    // Under the totals it names: the purchases whose VAT they do not count yet.
    bottomRows->addWidget(PurchasesLeft);
    layout->addWidget(bottom);

    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    // currentChanged also fires when code changes the tab. m_changingPage marks those changes, so
    // that the page is not computed and listed twice.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_changingPage)
            run([this, index] { showPage(index); });
    });
    // The button serves all the kind pages, so the page is read at the click and not when the
    // signal is connected.
    connect(PrintListButton, &QPushButton::clicked, this,
            [this] { run([this] { print(PageControl1->currentIndex()); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { run([this] { print(TotalsPage); }); });
    // A double click does the same as Space in eventFilter; which grid it came from tells whether
    // the row is read from the taxed or the zero-rated list.
    for (Platform::DataGrid *grid : {SaleDbGrid, ZeroDbGrid})
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid] {
            run([this, grid] { toggleCurrent(grid == SaleDbGrid); });
        });
    // A click on a title of the taxed list sorts it (the program's one sort state).
    sortByTitles(SaleDbGrid);
    addCalculatorKey();
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1180, 740);
}

// Fills TotalBoxes by box number, the index that refreshTotals and reportOf use to find the boxes
// again.
QWidget *TVatF::buildTotalsPage()
{
    auto *page = new QWidget(PageControl1);
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    const char *const heads[] = {"المبلغ الأساسي", "مبلغ ض.ق.م", "الإجمالي", "ضريبة صفرية"};
    for (int column = 0; column < 4; ++column)
        grid->addWidget(new QLabel(s(heads[column]), page), 0, column + 1, Qt::AlignCenter);
    // Row 0 holds the headings, so the kind of page p sits in row p + 1, which is why the box
    // number is taken from row - 1.
    int row = 1;
    for (const VatReturn::Kind &kind : VatReturn::kinds()) {
        grid->addWidget(new QLabel(kind.page, page), row, 0);
        for (int column = 0; column < 4; ++column) {
            // For the second kind (row 2) firstBoxOf(1) is 7, so its four columns become Edit7 to
            // Edit10.
            const int number = firstBoxOf(row - 1) + column;
            QLineEdit *box = readOnlyBox(page, s("Edit") + QString::number(number));
            box->setAlignment(Qt::AlignCenter);
            TotalBoxes[size_t(number)] = box;
            grid->addWidget(box, row, column + 1);
        }
        ++row;
    }
    PercentBox = readOnlyBox(page, s("PercentBox"));
    grid->addWidget(new QLabel(s("النسبة المئوية"), page), row, 0);
    grid->addWidget(PercentBox, row, 1);
    layout->addLayout(grid);
    BtnPrint = named(new QPushButton(s("طباعة التقرير الشهري "), page), s("BtnPrint"));
    BtnPrint->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnPrint);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

// Only the two percentages, Edit36 and Edit37, are typed. The payments come from showPage and the
// three results from receiptsLeft.
QWidget *TVatF::buildReceiptsPage()
{
    auto *page = new QWidget(PageControl1);
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    Edit34 = readOnlyBox(page, s("Edit34"));
    Edit37 = named(new QLineEdit(page), s("Edit37"));
    Edit36 = named(new QLineEdit(page), s("Edit36"));
    for (QLineEdit *box : {Edit37, Edit36}) {
        box->setMaxLength(2);
        Core::setNumberInput(box, Core::NumberInput::Whole);
        box->installEventFilter(this);
    }
    Edit38 = readOnlyBox(page, s("Edit38"));
    Edit35 = readOnlyBox(page, s("Edit35"));
    Edit39 = readOnlyBox(page, s("Edit39"));
    const struct { const char *title; QLineEdit *box; } rows[] = {
        {"مبلغ المدفوعات", Edit34}, {"نسبة الأرباح  %", Edit36}, {"مصاريف إدارية  %", Edit37},
        {"مبلغ المقبوضات", Edit38}, {" مبلغ المصاريف", Edit35}, {" مبلغ الأرباح", Edit39}};
    int row = 0;
    for (const auto &entry : rows) {
        grid->addWidget(new QLabel(s(entry.title), page), row, 0);
        grid->addWidget(entry.box, row++, 1);
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

// Proposes the latest month but computes nothing: the pages stay disabled until yearLeft has
// accepted a month and a year.
void TVatF::FormShow()
{
    if (const auto latest = m_vat.latestMonth()) {
        // The pair holds the year first and the month second, the reverse of the order of the
        // boxes.
        Edit1->setText(QString::number(latest->second));
        Edit2->setText(QString::number(latest->first));
    }
    setWindowTitle(s("ضريبة القيمة المضافة [ ") + DataModule1->CurGroupName + s(" ]"));
    // The flag keeps this return to the first tab from running showPage for a month the user has
    // not confirmed yet.
    m_changingPage = true;
    PageControl1->setCurrentIndex(0);
    m_changingPage = false;
    PageControl1->setEnabled(false);
    Edit1->setFocus();
}

// Accepts 1 to 12 and moves on to the year box. Anything else, such as 13, is reported, cleared
// and given the focus back. The reason is passed along so that the move onward can depend on how
// the box was left.
bool TVatF::monthLeft(Qt::FocusReason reason)
{
    bool ok = false;
    const int month = Platform::typedInt(Edit1->text(), &ok);
    if (!ok || month < 1 || month > 12) {
        Platform::messages().showMessage(s("أدخل رقم الشهر 1..12"));
        Edit1->clear();
        Edit1->setFocus();
        return false;
    }
    Platform::focusOnward(Edit2, reason);
    return true;
}

// Checks the year, then the month, and computes the return for a new pair. The result is true when
// a valid month is shown, also when it was computed before; eventFilter relies on it before it
// sends the focus to the list.
bool TVatF::yearLeft()
{
    bool ok = false;
    const int year = Platform::typedInt(Edit2->text(), &ok);
    // Both ends are accepted: 1970 and 2500 pass, 1969 and 2501 are refused.
    if (!ok || year < 1970 || year > 2500) {
        Platform::messages().showMessage(s("أدخل رقم السنة 1970 .. 2500"));
        Edit2->clear();
        Edit2->setFocus();
        return false;
    }
    // The month is checked again because the year box can be reached without the month's rule
    // having run. For a bad month, monthLeft reports it, puts the focus back on the month and
    // returns false.
    const int month = Platform::typedInt(Edit1->text(), &ok);
    if (!ok || month < 1 || month > 12)
        return monthLeft(Qt::OtherFocusReason);
    // Leaving the box again on the month shown (for one of the lists) computes nothing.
    if (year == m_year && month == m_month)
        return true;
    // Stored before showPage is called, which reads the month from these fields and returns at
    // once while m_year is 0.
    m_year = year;
    m_month = month;
    m_vat.computeMonth(m_year, m_month);
    DataModule1->DocType = 1;
    PageControl1->setEnabled(true);
    // Qt sends no currentChanged when tab 0 is already current, so showPage is called directly
    // below. The flag prevents a second run in the case where the tab does change.
    m_changingPage = true;
    PageControl1->setCurrentIndex(0);
    m_changingPage = false;
    showPage(0);
    return true;
}

// Brings a page up to date, whether the user chose the tab or the code did. A kind page is
// computed, listed and totalled in that order, the totals page only rereads the totals, and the
// receipts page fetches the payments.
void TVatF::showPage(int index)
{
    if (m_year == 0)
        return;
    // True when the call comes from code, for instance from reportOf for a kind that is not shown;
    // the tab then has to follow the content.
    if (PageControl1->currentIndex() != index) {
        m_changingPage = true;
        PageControl1->setCurrentIndex(index);
        m_changingPage = false;
    }
    if (index < TotalsPage) {
        const VatReturn::Kind &kind = VatReturn::kinds().at(index);
        // Set before computeKind and listKind, as listKind takes the kind from m_kind and not from
        // the tab.
        m_kind = kind.code;
        DataModule1->DocType = kind.code;
        // Adding the pane to this page's layout takes it out of the previous page. Qt hides a
        // widget when its parent changes, hence the show() that follows.
        m_pages.at(index)->layout()->addWidget(DocsPane);
        DocsPane->show();
        PrintListButton->setText(s(PrintCaptions[index]));
        PrintListButton->setObjectName(s(PrintButtons[index]));
        // Has to precede refreshTotals, so that the totals are read after this kind has been
        // computed.
        m_vat.computeKind(m_year, m_month, m_kind);
        listKind();
        refreshTotals();
    } else if (index == TotalsPage) {
        refreshTotals();
    } else {
        // Kept unrounded by the text of Edit34, because receiptsLeft calculates from this value
        // and not from the box.
        m_payments = m_vat.payments(m_year, m_month);
        Edit34->setText(VatReturn::amountText(m_payments).trimmed());
        Edit36->setFocus();
    }
}

// Reopens both lists for the current month and kind and sets up their columns again. Because
// reopening loses the current row, toggleCurrent looks its document up again afterwards. m_kind
// has to hold the code of an existing kind.
void TVatF::listKind()
{
    const VatReturn::Kind *kind = VatReturn::kind(m_kind);
    m_vat.openLists(m_year, m_month, m_kind);
    // Sales lists add the document type after the tax number; the other lists add the month and
    // year of the declaration at the end, where toggleCurrent reads Bl_Month.
    QStringList fields{s("Bl_num"), s("Bl_date"), s("Bl_acno"), s("Bl_name"), s("Bl_taxno")};
    if (kind->sales)
        fields << s("Desclist");
    fields << s("BaseAm") << s("Bl_vatpc") << s("Bl_vatam2") << s("Bl_pay2");
    if (!kind->sales)
        fields << s("Bl_Month") << s("Bl_Year");
    const struct { const char *field; const char *title; int width; } titles[] = {
        {"Bl_num", "رقم الفاتورة", 80}, {"Bl_date", "التاريخ", 90}, {"Bl_acno", "رقم الحساب", 80},
        {"Bl_name", "اسم الحساب", 220}, {"Bl_taxno", "رقم المشتغل", 100},
        {"Desclist", "النوع", 110}, {"BaseAm", "المبلغ الأساسي", 110},
        {"Bl_vatpc", "ض.م %", 56}, {"Bl_vatam2", "مبلغ ض.ق.م", 100},
        {"Bl_pay2", "الإجمالي", 110}, {"Bl_Month", "الشهر", 50}, {"Bl_Year", "السنة", 60}};
    for (Platform::DataGrid *grid : {SaleDbGrid, ZeroDbGrid}) {
        grid->setDataset(grid == SaleDbGrid ? &m_vat.taxed() : &m_vat.zeroRated());
        grid->setColumns(fields);
        for (const auto &title : titles) {
            // The table covers the columns of both layouts, so the titles of columns this kind
            // does not have are passed over.
            if (!fields.contains(s(title.field)))
                continue;
            grid->setColumnTitle(s(title.field), s(title.title));
            grid->setColumnWidth(s(title.field), title.width);
        }
        // A name of the fifty letters its column holds shows whole.
        Platform::keepColumnWideForTexts(*grid, s("Bl_name"));
    }
    // The scrolling pane is as wide as the lists' columns and a scroll bar beside them, also
    // when a list's columns grew since its layout last measured it (by its frame around it).
    if (const auto *area = ListsPane->findChild<QScrollArea *>()) {
        // What surrounds a grid is the content's width less the grid's. With content 1000 wide, a
        // grid of 970 and columns that need 1100, the least width is 1100 + 30 = 1130, plus the
        // scroll bar. A grid that has no width yet is left out, since the difference would mean
        // nothing.
        int least = area->widget()->minimumSizeHint().width();
        for (const QWidget *grid : {SaleDbGrid, ZeroDbGrid})
            if (grid->width() > 0 && area->widget()->width() > grid->width())
                least = std::max(least, grid->minimumSizeHint().width()
                                            + area->widget()->width() - grid->width());
        ListsPane->setMinimumWidth(least + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    const VatReturn::ListSums sums = m_vat.listSums(m_year, m_month, m_kind);
    const int decimals = DataModule1->shownLocalDecimals();
    Core::showAmount(SumBase, sums.base, decimals);
    Core::showAmount(SumVat, sums.vat, decimals);
    Core::showAmount(SumTotal, sums.total, decimals);
}

QString TVatF::purchasesLeftText(int count)
{
    return s("مشتريات لم تدرج بعد: %1 فاتورة، ضريبتها لا تحسب حتى تدرج بالمسافة في صفحتها")
        .arg(count);
}

// Rereads the month's totals into the bottom panel and the totals page. It does not compute a
// kind, so computeMonth, computeKind or toggleDeclaration has to come first for a change to
// appear.
void TVatF::refreshTotals()
{
    const VatReturn::Totals totals = m_vat.totals(m_year, m_month);
    DBEdit19->setText(QString::number(m_year));
    DBEdit20->setText(QString::number(m_month));
    // Rounded first because whole() only cuts: 99.6 shows as 100 and not as 99.
    Edit31->setText(whole(Platform::roundTo(totals.output, 0)));
    Edit32->setText(whole(Platform::roundTo(totals.input, 0)));
    Edit33->setText(whole(Platform::roundTo(totals.balance, 0)));
    const int undeclared = m_vat.undeclaredPurchases(m_year, m_month);
    PurchasesLeft->setText(purchasesLeftText(undeclared));
    PurchasesLeft->setVisible(undeclared > 0);
    // Emptied first, so that a kind without figures this month does not keep those of the month
    // before. The entries of the array below Edit3 have no box, hence the null check.
    for (QLineEdit *box : TotalBoxes)
        if (box)
            box->clear();
    for (int page = 0; page < VatReturn::kinds().size(); ++page) {
        const int code = VatReturn::kinds().at(page).code;
        // Looks for a row of this kind in the totals; without one its boxes stay empty here and
        // get their "0" at the end.
        bool stored = false;
        for (const auto &row : totals.kinds)
            stored = stored || row.first == code;
        if (!stored)
            continue;
        const VatReturn::KindTotals figures = totals.of(code);
        const int first = firstBoxOf(page);
        TotalBoxes[size_t(first)]->setText(whole(figures.base));
        TotalBoxes[size_t(first + 1)]->setText(whole(figures.vat));
        TotalBoxes[size_t(first + 2)]->setText(whole(figures.total));
        TotalBoxes[size_t(first + 3)]->setText(whole(figures.zeroRated));
    }
    PercentBox->setText(totals.percentage);
    // Runs last, so that an empty box can only mean a kind without figures. reportOf copies these
    // texts, so the printed page shows the zeros too.
    for (QLineEdit *box : TotalBoxes)
        if (box && box->text().isEmpty())
            box->setText(s("0"));
}

// Puts the current document into the month's declaration or takes it out. Only purchase kinds
// allow this; for sales, before a month is chosen or on an empty list it does nothing.
void TVatF::toggleCurrent(bool taxed)
{
    const VatReturn::Kind *kind = VatReturn::kind(m_kind);
    if (!kind || kind->sales || m_year == 0)
        return;
    Platform::Dataset &list = taxed ? m_vat.taxed() : m_vat.zeroRated();
    if (!list.isActive() || list.isEmpty())
        return;
    // Read before the change, because the lists are reopened afterwards and the current row is
    // lost.
    const qint64 serial = list.field(s("Bl_SerNo")).asLongLong();
    try {
        // The declaration month goes along as the list shows it, so it is the state the user saw
        // when pressing the key.
        m_vat.toggleDeclaration(m_year, m_month, serial, list.field(s("Bl_Month")).asInt());
    } catch (const Platform::StaleRowError &) {
        // The list on screen no longer matches the data, so it is reloaded before the error goes
        // on to the caller. The change itself is not tried again.
        listKind();
        refreshTotals();
        throw;
    }
    listKind();
    // Back to the document; when it left the list, the list stays on its first row.
    Platform::Dataset &again = taxed ? m_vat.taxed() : m_vat.zeroRated();
    again.locate(s("Bl_SerNo"), serial);
    refreshTotals();
}

// Works out receipts, expenses and profit from the payments and the two percentages. While either
// percentage is empty it leaves the results as they are.
void TVatF::receiptsLeft()
{
    if (Edit37->text().trimmed().isEmpty() || Edit36->text().trimmed().isEmpty())
        return;
    // The order counts: the administrative percentage (Edit37) comes before the profit percentage
    // (Edit36), the reverse of how the page shows them.
    const std::optional<VatReturn::Receipts> result = VatReturn::receipts(
        m_payments, Platform::typedInt(Edit37->text()), Platform::typedInt(Edit36->text()));
    if (!result) {
        Platform::messages().showMessage(
            s("مجموع نسبة المصاريف الإدارية ونسبة الأرباح يجب أن يكون أقل من 100"));
        // Cleared so that results of earlier percentages do not stand beside the refused ones.
        Edit38->clear();
        Edit35->clear();
        Edit39->clear();
        return;
    }
    Edit38->setText(VatReturn::amountText(result->receipts).trimmed());
    Edit35->setText(VatReturn::amountText(result->expenses).trimmed());
    Edit39->setText(VatReturn::amountText(result->profit).trimmed());
}

// Builds the report of a page, or nothing when no month is computed or the page has no report, as
// with the receipts page. For a kind page it can change the tab and reopen the lists, which is why
// print() lists again afterwards.
std::optional<Platform::Report> TVatF::reportOf(int page)
{
    if (m_year == 0)
        return std::nullopt;
    if (page == TotalsPage) {
        // The variables below are copied from the boxes, so the boxes have to be current first.
        refreshTotals();
        Platform::Report report = Platform::Report::fromTemplate(s("VatToTPrint"));
        for (int row = 0; row < VatReturn::kinds().size(); ++row) {
            // The template's variables count from 1: row 0 fills BasAm1, VatAm1 and Total1 from
            // Edit3, Edit4 and Edit5.
            const QString number = QString::number(row + 1);
            const int first = firstBoxOf(row);
            report.setVariable(s("BasAm") + number, TotalBoxes[size_t(first)]->text());
            report.setVariable(s("VatAm") + number, TotalBoxes[size_t(first + 1)]->text());
            report.setVariable(s("Total") + number, TotalBoxes[size_t(first + 2)]->text());
        }
        // Only two zero-rated figures are printed: box 6 is 3 + 3, the fourth box of page 0, and
        // box 14 is 11 + 3, the fourth box of page 2.
        report.setVariable(s("VatZero1"), TotalBoxes[6]->text());
        report.setVariable(s("VatZero3"), TotalBoxes[14]->text());
        report.setVariable(s("Month"), DBEdit20->text());
        report.setVariable(s("Year"), DBEdit19->text());
        report.setVariable(s("TotAm1"), Edit31->text());
        report.setVariable(s("TotAm2"), Edit32->text());
        report.setVariable(s("Pay"), Edit33->text());
        return report;
    }
    if (page < 0 || page >= TotalsPage)
        return std::nullopt;
    const VatReturn::Kind &kind = VatReturn::kinds().at(page);
    const QVariant title = DataModule1->connection().scalar(
        s("SELECT DescList FROM Counters WHERE Counter_No = :n"), {{s("n"), kind.code}});
    // A missing counter row is reported but does not stop the report, which then has an empty
    // title.
    if (!title.isValid())
        Platform::messages().showMessage(s("لم أستطيع قراءة عداد الفاتورة"));
    // The report uses the lists of m_vat, so a kind other than the one listed has to be shown and
    // computed first.
    if (kind.code != m_kind)
        showPage(page);
    Platform::Report report =
        Platform::Report::fromTemplate(kind.sales ? s("VatSaleList") : s("VatPurList"));
    // A purchase list prints the documents declared in the month.
    if (!kind.sales)
        m_vat.openLists(m_year, m_month, kind.code, true);
    // The report is given the very lists the grids show, not a copy of its own, so they must not
    // be reopened before it has been shown or printed.
    report.setDataset(kind.sales ? s("QVatSale") : s("QVatPurc"), &m_vat.taxed());
    report.setDataset(kind.sales ? s("QVatSale2") : s("QVatPurc2"), &m_vat.zeroRated());
    report.setVariable(s("title"), title.toString());
    report.setVariable(s("Month"), DBEdit20->text());
    report.setVariable(s("Year"), DBEdit19->text());
    return report;
}

void TVatF::print(int page)
{
    if (std::optional<Platform::Report> report = reportOf(page))
        Reports::showOrPrint(*report, false);
    // For purchases reportOf left the lists on the declared documents only, so the page's own
    // lists are opened again. This has to wait until the report is done with the same lists.
    if (page < TotalsPage)
        listKind();
}

bool TVatF::eventFilter(QObject *watched, QEvent *event)
{
    // A focus-out also comes when the window is hidden; no box's rule should run or show a message
    // then.
    if (event->type() == QEvent::FocusOut && isVisible() && !m_leavingBox) {
        // The focus a box's rule moves (back to its box, on to the next one) runs no other
        // box's rule: a refused month and an empty year would send it to each other for ever.
        const QScopedValueRollback<bool> leaving(m_leavingBox, true);
        // Tab and Enter leave a box even toward the close button, which is the next control
        // after the year while the pages wait for one; a click on it abandons the window.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (byKey || !isFocusGoingToAbandon()) {
            if (watched == Edit1)
                run([this, reason] { monthLeft(reason); });
            else if (watched == Edit2)
                run([this, byKey] {
                    // The month computed, the sales list is the next control, not the close
                    // button the key was heading for.
                    if (yearLeft() && byKey && QApplication::focusWidget() == BClose)
                        SaleDbGrid->setFocus(Qt::TabFocusReason);
                });
            else if (watched == Edit37)
                run([this] { receiptsLeft(); });
        }
    }
    // The lists are only read: Esc in them closes the window, as from every other control.
    if (Core::IsEscapeInList(SaleDbGrid, watched, event)
        || Core::IsEscapeInList(ZeroDbGrid, watched, event)) {
        close();
        // The key ends here, so the list does not handle it as well.
        return true;
    }
    if (event->type() == QEvent::KeyPress
        && (watched == SaleDbGrid || watched == ZeroDbGrid)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        // Space is taken from the list, which would otherwise use it for its own selection.
        run([this, watched] { toggleCurrent(watched == SaleDbGrid); });
        return true;
    }
    // Focus events go on from here too, so a box still does its own focus-out work after its rule
    // has run.
    return Reports::ReportWindow::eventFilter(watched, event);
}
