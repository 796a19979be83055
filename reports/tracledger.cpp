/*
 * Shows the statement or ledger of an account, or the totals of a group's accounts, and prints and
 * exports them. Leaving the account number or changing a choice leads to BldTempLed(), which
 * builds the first screen through m_statement; a timer then writes the remaining lines in slices.
 * Work that needs them all, such as a print or an export, calls waitForLines() first. Tag 3
 * selects the group statement and Tag 4 the group totals, whose rows open as ordinary statements.
 * Balances and the keys of an opened document pass through the shared data module.
 */
#include "tracledger.h"

#include "reportwindows.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/buttonmenu.h"
#include "platform/widgets/columnfit.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/windowroom.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// "%10.2n" and its 3 and 4 decimal forms: thousands separators, the local decimals.
QString balanceText(double amount, int decimals)
{
    // Three and four decimals are kept and any other setting falls back to two. With two, 1234.5
    // becomes 1,234.50, eight characters that are padded on the left to ten; longer figures are
    // not cut. Code that hands these texts to a report trims the padding off again.
    const int places = decimals == 3 || decimals == 4 ? decimals : 2;
    return QLocale(QLocale::English).toString(amount, 'f', places).rightJustified(10);
}

// The position in this list is the entry number used by printEntryEnabled(), reportOf() and
// printEntry(), so a text cannot be moved or inserted without changing them too.
const char *const PrintEntries[] = {
    "طباعة كشف الحساب", "كشف مختصر-بدون رقم القيد", "كشف كامل-مع رقم القيد",
    "طباعة الكشف بدون الشيكات والارساليات", "طباعة كشف الحساب تفصيلي موسع",
    "طباعة كشف الحساب تفصيلي موسع + بونص", "كشف حساب مبسط",
    "طباعة كشف الحساب تفصيلي موسع + الوحدة"};

} // namespace

using Reports::AccountStatement;

TRAcLedger::TRAcLedger(QWidget *parent)
    : Reports::ReportWindow(parent, "RAcLedger", "كشف الحساب/الاستاذ")
    , m_statement(*DataModule1)
    , m_groupTotals(*DataModule1)
{
    // The statement's lines after its first screen, written between the window's events.
    m_fillTimer = new QTimer(this);
    // A zero interval fires as soon as the event loop has dealt with what is waiting, so the lines
    // are written while the window still answers the user.
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, [this] { fillSlice(); });
    buildControls();
    Core::MyOnFormCreate(this);
    // Lets eventFilter() see the keys that move within the lines, which must not run ahead of the
    // lines written so far.
    wwDBGrid4->installEventFilter(this);
    connect(wwDBGrid4->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Coming within one page of the bottom writes the rest at once. With a maximum of 200 and
        // a page step of 30 this happens from value 170 on, so the user does not meet a false end
        // of the statement.
        const QScrollBar *bar = wwDBGrid4->verticalScrollBar();
        if (m_statement.filling() && value >= bar->maximum() - bar->pageStep())
            run([this] { waitForLines(); });
    });
}

// The time a slice of the statement's lines takes before the window's events go on.
constexpr int FillSliceMs = 20;

// One tick of the timer. It stops the timer by itself when no lines are left, when the window is
// not visible, or when run() returns false for the slice; without the last case a slice that fails
// would be tried again on every tick.
void TRAcLedger::fillSlice()
{
    if (!m_statement.filling() || !isVisible()) {
        m_fillTimer->stop();
        return;
    }
    const bool written = run([this] { m_statement.fillSome(FillSliceMs); });
    if (!written || !m_statement.filling()) {
        m_fillTimer->stop();
        ProgressBar1->hide();
        return;
    }
    // At least 1 as the maximum, because a progress bar with a range of 0 to 0 shows a busy state
    // and no progress.
    ProgressBar1->setRange(0, std::max(m_result.lines, 1));
    ProgressBar1->setValue(m_statement.lines().recordCount());
}

// Writes all the remaining lines before it returns. It does nothing for a statement that is
// already complete, so callers need not ask first.
void TRAcLedger::waitForLines()
{
    if (!m_statement.filling())
        return;
    // Stopped first, so that no slice falls due while fillAll() is at work.
    m_fillTimer->stop();
    // A range of 0 to 0 makes the bar show activity without a percentage.
    ProgressBar1->setRange(0, 0);
    try {
        m_statement.fillAll();
    } catch (...) {
        // The error goes on to the caller, so the bar is hidden here. The timer stays stopped;
        // showing the window again starts it if lines are still due.
        ProgressBar1->hide();
        throw;
    }
    ProgressBar1->hide();
}

// The counterpart of hideEvent(): the filling pauses while the window is hidden and goes on here
// if lines are still due.
void TRAcLedger::showEvent(QShowEvent *event)
{
    Reports::ReportWindow::showEvent(event);
    if (m_statement.filling())
        m_fillTimer->start();
}

void TRAcLedger::hideEvent(QHideEvent *event)
{
    m_fillTimer->stop();
    Reports::ReportWindow::hideEvent(event);
}

TRAcLedger::~TRAcLedger() = default;

// Several parts are alternatives that share a place in the layout and are swapped by hiding and
// showing: GbAccount with GbRange, and wwDBGrid4 for plain statements with wwDBGrid2 for the other
// kinds. GroupPane appears only for the group totals, and PanesPanel only when there are open
// cheques or unbilled dispatches to show.
void TRAcLedger::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;

    GbAccount = named(new QGroupBox(s("بيانات الحساب"), this), "GbAccount");
    auto *accountGrid = new QGridLayout(GbAccount);
    Edit1 = named(new QLineEdit(GbAccount), "Edit1");
    Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    Edit5 = readOnlyBox(GbAccount, s("Edit5"));
    // An account's name of the fifty letters its column holds shows whole.
    Platform::keepTextWhole(Edit5, s("حساب المصروفات العمومية والإدارية لفرع جدة الرئيسي"));
    Edit2 = readOnlyBox(GbAccount, s("Edit2"));
    Button3 = named(new QPushButton(s("كشف ح/ من رقم إلى رقم"), GbAccount), "Button3");
    accountGrid->addWidget(new QLabel(s("الرقم"), GbAccount), 0, 0);
    accountGrid->addWidget(Edit1, 0, 1);
    accountGrid->addWidget(new QLabel(s("العملة"), GbAccount), 0, 2);
    accountGrid->addWidget(Edit2, 0, 3);
    accountGrid->addWidget(new QLabel(s("الاسم"), GbAccount), 1, 0);
    accountGrid->addWidget(Edit5, 1, 1, 1, 3);
    accountGrid->addWidget(Button3, 2, 0, 1, 4);
    top->addWidget(GbAccount, 2);

    GbRange = named(new QGroupBox(s("بيانات الحسابات"), this), "GbRange");
    auto *rangeGrid = new QGridLayout(GbRange);
    Edit9 = named(new QLineEdit(GbRange), "Edit9");
    Edit10 = named(new QLineEdit(GbRange), "Edit10");
    Edit11 = readOnlyBox(GbRange, s("Edit11"));
    Edit12 = readOnlyBox(GbRange, s("Edit12"));
    for (QLineEdit *box : {Edit9, Edit10})
        Core::setNumberInput(box, Core::NumberInput::Whole);
    CheckBox2 = named(new QCheckBox(s("على الطابعة مباشرة"), GbRange), "CheckBox2");
    Button5 = named(new QPushButton(s("إبدأ"), GbRange), "Button5");
    Button6 = named(new QPushButton(s("<< التالي"), GbRange), "Button6");
    Button4 = named(new QPushButton(s("عودة"), GbRange), "Button4");
    rangeGrid->addWidget(new QLabel(s("من الرقم"), GbRange), 0, 0);
    rangeGrid->addWidget(Edit9, 0, 1);
    rangeGrid->addWidget(Edit11, 0, 2);
    rangeGrid->addWidget(new QLabel(s("إلى الرقم"), GbRange), 1, 0);
    rangeGrid->addWidget(Edit10, 1, 1);
    rangeGrid->addWidget(Edit12, 1, 2);
    auto *rangeButtons = new QHBoxLayout;
    rangeButtons->addWidget(CheckBox2);
    rangeButtons->addWidget(Button5);
    rangeButtons->addWidget(Button6);
    rangeButtons->addWidget(Button4);
    rangeGrid->addLayout(rangeButtons, 2, 0, 1, 3);
    GbRange->hide();
    top->addWidget(GbRange, 2);

    m_period = Reports::PeriodBox(this, s(" الفترة "),
                                  {"GroupBox2", "RadioButton1", "RadioButton2",
                                   "wwDBDateTimePicker1", "wwDBDateTimePicker2"},
                                  {"من تاريخ", "إلى تاريخ"});
    // Fills in the window's pointers to the controls the period box has made; they are null before
    // this, and the connections further down need them.
    m_period.handTo(&GroupBox2, &RadioButton1, &RadioButton2,
                    &wwDBDateTimePicker1, &wwDBDateTimePicker2);
    top->addWidget(GroupBox2, 1);

    auto *currency = new QGroupBox(s("العملة"), this);
    auto *currencyLayout = new QVBoxLayout(currency);
    RbLocCur = named(new QRadioButton(s("عملة محلية"), currency), "RbLocCur");
    RbForCur = named(new QRadioButton(s("عملة أجنبية"), currency), "RbForCur");
    RbJustLocCur = named(new QRadioButton(s("عملة محلية فقط"), currency), "RbJustLocCur");
    RbJustForCur = named(new QRadioButton(s("عملة أجنبية فقط"), currency), "RbJustForCur");
    RbLocCur->setChecked(true);
    for (QRadioButton *button : {RbLocCur, RbForCur, RbJustLocCur, RbJustForCur})
        currencyLayout->addWidget(button);
    top->addWidget(currency, 1);

    GroupBox5 = named(new QGroupBox(s("نوع التقرير"), this), "GroupBox5");
    auto *typeLayout = new QVBoxLayout(GroupBox5);
    RbKashef = named(new QRadioButton(s("كشف حساب"), GroupBox5), "RbKashef");
    RbLedger = named(new QRadioButton(s("تقرير استاذ"), GroupBox5), "RbLedger");
    RbKashef2 = named(new QRadioButton(s("كشف حساب مع بضاعة"), GroupBox5), "RbKashef2");
    RbLedger2 = named(new QRadioButton(s("تقرير استاذ مع بضاعة"), GroupBox5), "RbLedger2");
    RbKashef->setChecked(true);
    for (QRadioButton *button : {RbKashef, RbLedger, RbKashef2, RbLedger2})
        typeLayout->addWidget(button);
    top->addWidget(GroupBox5, 1);

    auto *figures = new QGroupBox(s("الرصيد"), this);
    auto *figuresGrid = new QGridLayout(figures);
    Edit3 = readOnlyBox(figures, s("Edit3"));
    Edit4 = readOnlyBox(figures, s("Edit4"));
    Edit6 = readOnlyBox(figures, s("Edit6"));
    Edit7 = readOnlyBox(figures, s("Edit7"));
    Edit8 = readOnlyBox(figures, s("Edit8"));
    const struct { const char *title; QLineEdit *box; } figureBoxes[] = {
        {"السابق", Edit3}, {"النهائي", Edit4}, {"م. مدين", Edit6}, {"م. دائن", Edit7},
        {"ع. قيود", Edit8}};
    int row = 0;
    for (const auto &box : figureBoxes) {
        figuresGrid->addWidget(new QLabel(s(box.title), figures), row, 0);
        figuresGrid->addWidget(box.box, row++, 1);
    }
    top->addWidget(figures, 1);
    layout->addLayout(top);

    GroupBox12 = named(new QGroupBox(s("خيارات"), this), "GroupBox12");
    auto *optionsLayout = new QHBoxLayout(GroupBox12);
    RadioButton3 = named(new QRadioButton(s("إظهار اسم الحساب والبيان"), GroupBox12), "RadioButton3");
    RadioButton4 = named(new QRadioButton(s("إخفاء اسم الحساب"), GroupBox12), "RadioButton4");
    RadioButton5 = named(new QRadioButton(s("إخفاء البيان"), GroupBox12), "RadioButton5");
    RadioButton3->setChecked(true);
    for (QRadioButton *button : {RadioButton3, RadioButton4, RadioButton5})
        optionsLayout->addWidget(button);
    GroupBox12->hide();
    layout->addWidget(GroupBox12);

    GroupPane = named(new QWidget(this), "GroupPane");
    auto *paneLayout = new QVBoxLayout(GroupPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    wwDBGrid5 = named(new Platform::DataGrid(GroupPane), "wwDBGrid5");
    wwDBGrid5->setReadOnly(true);
    paneLayout->addWidget(wwDBGrid5, 1);
    auto *paneTotals = new QHBoxLayout;
    EdSDbtBal = readOnlyBox(GroupPane, s("EdSDbtBal"));
    EdSCrdBal = readOnlyBox(GroupPane, s("EdSCrdBal"));
    EdCntr = readOnlyBox(GroupPane, s("EdCntr"));
    CheckBox1 = named(new QCheckBox(s("إستبعاد الحسابات التي رصيدها صفر"), GroupPane), "CheckBox1");
    paneTotals->addWidget(new QLabel(s("رصيد مدين"), GroupPane));
    paneTotals->addWidget(EdSDbtBal);
    paneTotals->addWidget(new QLabel(s("رصيد دائن"), GroupPane));
    paneTotals->addWidget(EdSCrdBal);
    paneTotals->addWidget(new QLabel(s("عدد الحسابات"), GroupPane));
    paneTotals->addWidget(EdCntr);
    paneTotals->addWidget(CheckBox1);
    paneLayout->addLayout(paneTotals);
    GroupPane->hide();
    layout->addWidget(GroupPane, 1);
    // The group totals follow the group's number, which builds them.
    setTabOrder(Edit1, wwDBGrid5);
    setTabOrder(wwDBGrid5, CheckBox1);

    wwDBGrid4 = named(new Platform::DataGrid(this), "wwDBGrid4");
    wwDBGrid4->setReadOnly(true);
    wwDBGrid4->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    // Columns widened to long descriptions scroll sideways rather than push the window past
    // the screen.
    wwDBGrid4->setKeepsColumnsWholeUpToScreen(true);
    layout->addWidget(wwDBGrid4, 3);
    wwDBGrid2 = named(new Platform::DataGrid(this), "wwDBGrid2");
    wwDBGrid2->setReadOnly(true);
    wwDBGrid2->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid2->hide();
    layout->addWidget(wwDBGrid2, 3);

    PanesPanel = named(new QWidget(this), "PanesPanel");
    auto *panes = new QHBoxLayout(PanesPanel);
    panes->setContentsMargins(0, 0, 0, 0);
    wwDBGrid1 = named(new Platform::DataGrid(PanesPanel), "wwDBGrid1");
    wwDBGrid3 = named(new Platform::DataGrid(PanesPanel), "wwDBGrid3");
    for (Platform::DataGrid *grid : {wwDBGrid1, wwDBGrid3}) {
        grid->setReadOnly(true);
        // A fixed ceiling keeps these two small lists from taking height away from the statement
        // above them.
        grid->setMaximumHeight(140);
    }
    panes->addWidget(wwDBGrid1, 3);
    panes->addWidget(wwDBGrid3, 2);
    PanesPanel->hide();
    layout->addWidget(PanesPanel);

    auto *bottom = new QHBoxLayout;
    BClose = addButton("BClose", "Esc", "خروج ");
    BPrint = addButton("BPrint", "F10", "طباعة ");
    Button7 = addButton("Button7", "تصدير");
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->hide();
    GroupBox6 = named(new QGroupBox(s("مجموع مبالغ الشيكات"), this), "GroupBox6");
    EdCheques = readOnlyBox(GroupBox6, s("EdCheques"));
    (new QHBoxLayout(GroupBox6))->addWidget(EdCheques);
    GroupBox6->hide();
    GroupBox7 = named(new QGroupBox(s("مجموع مبالغ الإرساليات"), this), "GroupBox7");
    EdDispatches = readOnlyBox(GroupBox7, s("EdDispatches"));
    (new QHBoxLayout(GroupBox7))->addWidget(EdDispatches);
    GroupBox7->hide();
    bottom->addWidget(BClose);
    bottom->addWidget(BPrint);
    bottom->addWidget(Button7);
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(GroupBox6);
    bottom->addWidget(GroupBox7);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    PrintMenu = new QMenu(this);
    // The count has to match the eight texts of PrintEntries. The number is captured by value, so
    // each action keeps its own.
    for (int entry = 0; entry < 8; ++entry) {
        QAction *action = PrintMenu->addAction(s(PrintEntries[entry]));
        connect(action, &QAction::triggered, this, [this, entry] {
            run([this, entry] { printEntry(entry, false); });
        });
    }

    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BPrint, &QPushButton::clicked, this, [this] { run([this] { printClick(); }); });
    connect(Button7, &QPushButton::clicked, this, [this] { run([this] { BExportClick(); }); });
    // Goes over to statements from one account number to another. Both buttons wait for their
    // turn: rangeFieldLeft() enables Button5 once the last number is found, and startRange()
    // enables Button6. With m_focusGrid false, Enter in the period box no longer jumps to the
    // lines.
    connect(Button3, &QPushButton::clicked, this, [this] {
        GbAccount->hide();
        GbRange->show();
        Button5->setEnabled(false);
        Button6->setEnabled(false);
        m_focusGrid = false;
        Edit9->setFocus();
    });
    connect(Button5, &QPushButton::clicked, this, [this] { run([this] { startRange(); }); });
    connect(Button6, &QPushButton::clicked, this, [this] { run([this] { nextInRange(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { backFromRange(); });
    // Connected to clicked, which setChecked() does not emit. accountLeft() can therefore put the
    // currency back to local without setting off a build ahead of its own.
    for (QRadioButton *button : {RbLocCur, RbForCur, RbJustLocCur, RbJustForCur,
                                 RbKashef, RbLedger, RbKashef2, RbLedger2})
        connect(button, &QRadioButton::clicked, this, [this] { run([this] { BldTempLed(); }); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] {
        m_period.lockPickers(true);
        run([this] { BldTempLed(); });
    });
    // Choosing a period builds nothing yet; the build waits until the second date has been edited.
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        m_period.lockPickers(false);
        wwDBDateTimePicker1->setFocus();
    });
    // Both dates are watched, but only the second one starts a build. If the first date lies after
    // it, the focus goes back to the first, so a reversed period is not built from here.
    for (Platform::DataDatePicker *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2})
        connect(picker, &QDateEdit::editingFinished, this, [this, picker] {
            if (picker == wwDBDateTimePicker2
                && wwDBDateTimePicker1->dateValue() > wwDBDateTimePicker2->dateValue()) {
                wwDBDateTimePicker1->setFocus();
                return;
            }
            if (picker == wwDBDateTimePicker2)
                run([this] { BldTempLed(); });
        });
    for (QRadioButton *button : {RadioButton3, RadioButton4, RadioButton5})
        connect(button, &QRadioButton::clicked, this, [this] { groupOptionChosen(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        // The accounts are taken out of the rows already built, without a new build, so the sums
        // and the count have to be read again afterwards.
        run([this] {
            m_groupTotals.removeZero();
            const Reports::GroupTotals::Totals totals = m_groupTotals.totals();
            EdSDbtBal->setText(balanceText(totals.debit, DataModule1->LocalDecimals));
            EdSCrdBal->setText(balanceText(totals.credit, DataModule1->LocalDecimals));
            EdCntr->setText(QString::number(totals.accounts));
        });
    });
    connect(wwDBGrid4, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { openLineDocument(); }); });
    connect(wwDBGrid2, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { openLineDocument(); }); });
    // Enter opens the line's document once the key has been handled: the key does not go on
    // to the window while the document's window closes (it would move the keyboard on).
    for (Platform::DataGrid *lines : {wwDBGrid4, wwDBGrid2})
        connect(lines, &Platform::DataGrid::rowChosen, this,
                [this] { run([this] { openLineDocument(); }); }, Qt::QueuedConnection);
    connect(wwDBGrid3, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { openDispatch(); }); });
    connect(wwDBGrid5, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { drillDown(); }); });
    wwDBGrid5->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        static const QColor colours[] = {Qt::red, Qt::magenta, Qt::darkGreen, Qt::darkYellow};
        // Levels 1 to 4 show bold in red, magenta, dark green and dark yellow, in that order. The
        // test on the level also keeps the index, level - 1, inside the array; rows of any other
        // level keep the grid's own style.
        const int level = cell.value(s("MS_PRICE")).toInt();
        if (level >= 1 && level <= 4) {
            style.foreground = colours[level - 1];
            style.font.setBold(true);
            style.font.setPointSize(10);
        }
    });
    for (QLineEdit *box : {Edit1, Edit9, Edit10})
        box->installEventFilter(this);
    resize(1220, 740);
}

// The local currency is the one with the lowest code in CurTypes. The other is looked up by
// m_accountCurrency, which must already belong to the account being shown.
QString TRAcLedger::currencyName(bool local) const
{
    Platform::Connection &company = DataModule1->connection();
    if (local)
        return company.scalar(s("SELECT Cur_Desc FROM CurTypes ORDER BY Cur_Code LIMIT 1"))
            .toString();
    return company.scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                          {{s("c"), m_accountCurrency}}).toString();
}

// Starts without a period and with the local currency alone open; the other currency choices wait
// until accountLeft() has found an account in a foreign currency.
void TRAcLedger::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    const QDate today = Platform::Clock::today();
    m_period.setDates(today, today);
    m_period.lockPickers(true);
    dm.PrintDirect = false;
    m_focusGrid = true;
    const QString company = dm.CurGroupName;
    if (tag() == 3) {
        setWindowTitle(s("كشف حساب مجموعة [ ") + company + s(" ]"));
        GroupBox5->hide();
    } else {
        setWindowTitle(s("كشف الحساب/الاستاذ [ ") + company + s(" ]"));
    }
    for (QRadioButton *button : {RbForCur, RbJustLocCur, RbJustForCur})
        button->setEnabled(false);
    // An account handed over by the opener counts only when it is set and above 0. It is just
    // written into the box here; the statement is built when the focus leaves the box, as for a
    // typed number.
    const QVariant handed = property("Account");
    if (handed.isValid() && handed.toDouble() > 0)
        Edit1->setText(QString::number(qint64(handed.toDouble())));
    Edit1->setFocus();
}

// Handles four things in turn: keys that would outrun the lines written so far, Enter in the
// account and period boxes, the search on a double click, and the leaving of a number box. The
// double click on a number box is used up here; what remains goes on to the base class.
bool TRAcLedger::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A key that moves near or to the last line first has every line written.
    if (watched == wwDBGrid4 && type == QEvent::KeyPress && m_statement.filling()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int rows = m_statement.lines().recordCount();
        // The rows that fit in the view: 480 pixels at 24 for a row give 20. The inner max
        // prevents a division by zero and the outer one a count of zero.
        const int visible = std::max(1, wwDBGrid4->viewport()->height()
                                            / std::max(1, wwDBGrid4->verticalHeader()
                                                              ->defaultSectionSize()));
        const int row = wwDBGrid4->currentIndex().isValid() ? wwDBGrid4->currentIndex().row()
                                                            : m_statement.lines().currentRow();
        // End always asks for all the lines. Down and Page Down do so when two screens or fewer
        // are left: with 20 rows visible and 200 written, from row 160 on.
        if (key == Qt::Key_End
            || ((key == Qt::Key_PageDown || key == Qt::Key_Down) && row + 2 * visible >= rows))
            run([this] { waitForLines(); });
    }
    if (type == QEvent::KeyPress && watched == QApplication::focusWidget()
        && (watched == Edit1 || GroupBox2->isAncestorOf(static_cast<QWidget *>(watched)))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Plain Enter only, the keypad's included. With Shift, Ctrl or Alt held the key takes the
        // ordinary way below.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier))
            return enterMovesOn(watched, event);
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (box == Edit1 || box == Edit9 || box == Edit10)) {
        if (type == QEvent::MouseButtonDblClick) {
            // The chosen account is read from the current record of facmast; without a choice the
            // box keeps its text. The detour through qint64 matters because QString::number() on a
            // double gives six significant digits, which would turn 1234567 into 1.23457e+06.
            if (Core::SearchWindows::pickAccount())
                box->setText(QString::number(
                    qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
            return true;
        }
        // Returning to the account number hides the cheque and dispatch sums of the last account
        // until showTail() shows those of the next.
        if (type == QEvent::FocusIn && box == Edit1) {
            GroupBox6->hide();
            GroupBox7->hide();
        }
        if (type == QEvent::FocusOut && !isFocusGoingToAbandon() && isVisible()) {
            if (box == Edit1) {
                // Holds only while accountLeft() runs. buildGroupTotals() reads it further down
                // the call, so that Shift+Tab is not answered by pulling the focus forward into
                // the totals.
                m_accountLeftBack =
                    static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason;
                run([this] { accountLeft(); });
                m_accountLeftBack = false;
            } else if (box == Edit9) {
                run([this] { rangeFieldLeft(Edit9, Edit11, false); });
            } else {
                run([this] { rangeFieldLeft(Edit10, Edit12, true); });
            }
        }
    }
    return Reports::ReportWindow::eventFilter(watched, event);
}

// The base class moves the focus first. That move takes the focus out of Edit1 and so runs
// accountLeft() and its build; only then is the place the focus landed on corrected.
bool TRAcLedger::enterMovesOn(QObject *watched, QEvent *event)
{
    const bool fromAccount = watched == Edit1;
    // On to the next control, the account taken or the period's choices kept on the way.
    const bool taken = Reports::ReportWindow::eventFilter(watched, event);
    const QWidget *reached = QApplication::focusWidget();
    // When the focus has gone to another window, or nowhere, it is left alone.
    if (!reached || reached->window() != this)
        return taken;
    if (fromAccount) {
        // Edit1 still holding the focus means the number was not taken, and an empty name means no
        // account is shown. In neither case does the focus go on to the period.
        if (reached != Edit1 && !Edit5->text().isEmpty() && RadioButton1->isEnabled())
            RadioButton1->setFocus(Qt::TabFocusReason);
    } else if (m_focusGrid && !GroupBox2->isAncestorOf(reached)) {
        // Leaving the period box leads straight to whichever of the two line grids is on show,
        // past the controls in between.
        QWidget *lines = wwDBGrid2->isVisible() ? static_cast<QWidget *>(wwDBGrid2)
                                                : static_cast<QWidget *>(wwDBGrid4);
        if (lines->isVisible() && lines->isEnabled())
            lines->setFocus(Qt::TabFocusReason);
    }
    return taken;
}

// An empty box opens the account search, an unknown number is cleared with a message, and a known
// one gives its name and currency and starts the build. After a search the focus returns to the
// box, so the account found is taken only when the box is left again.
void TRAcLedger::accountLeft()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty()) {
        // Every classification: none preset (a voucher's or a bill's left over would filter).
        DataModule1->AcSearchClassif = 0;
        DataModule1->AcSearchClassifAll = 9;
        if (Core::SearchWindows::pickAccount())
            Edit1->setText(QString::number(
                qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        Edit1->setFocus();
        return;
    }
    Platform::Statement account(DataModule1->connection(),
                                s("SELECT MS_DESC, MS_CUR FROM Facmast WHERE MS_NUM = :n"));
    account.bind({{s("n"), Platform::typedNumber(typed)}});
    if (!account.next()) {
        Platform::messages().showMessage(s("رقم الحساب غير مسجل نقر مزدوج للبحث"));
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    Edit5->setText(account.value(0).toString());
    // An account without a currency counts as local, code 1. Codes above 1 open the three foreign
    // choices below.
    m_accountCurrency = account.value(1).isNull() ? 1 : account.value(1).toInt();
    // Back to local for each account, since a foreign choice made for the last one may be disabled
    // for this one.
    RbLocCur->setChecked(true);
    Edit2->setText(currencyName(true));
    const bool foreign = m_accountCurrency > 1;
    for (QRadioButton *button : {RbForCur, RbJustLocCur, RbJustForCur})
        button->setEnabled(foreign);
    BldTempLed();
}

// The dates are passed on even when no period is chosen; the period flag says whether they count.
AccountStatement::Options TRAcLedger::options() const
{
    AccountStatement::Options options;
    options.account = Platform::typedNumber(Edit1->text());
    options.group = tag() == 3;
    options.period = RadioButton2->isChecked();
    options.from = wwDBDateTimePicker1->dateValue();
    options.to = wwDBDateTimePicker2->dateValue();
    options.currency = RbForCur->isChecked()       ? AccountStatement::Currency::Foreign
        : RbJustLocCur->isChecked()                ? AccountStatement::Currency::LocalOnly
        : RbJustForCur->isChecked()                ? AccountStatement::Currency::ForeignOnly
                                                   : AccountStatement::Currency::Local;
    // A group statement is always of the plain kind. Its type buttons are hidden, so what they
    // hold must not decide.
    options.kind = tag() == 3 || RbKashef->isChecked() ? AccountStatement::Kind::Statement
        : RbLedger->isChecked()                        ? AccountStatement::Kind::Ledger
        : RbKashef2->isChecked()                       ? AccountStatement::Kind::StatementGoods
                                                       : AccountStatement::Kind::LedgerGoods;
    options.workType = DataModule1->WorkType;
    return options;
}

// The one place where the window is built anew, used by the account box, the choices, the range,
// the drill-down and the return from a changed document. It reads the controls through options()
// each time, so callers set those first.
void TRAcLedger::BldTempLed()
{
    if (tag() == 4) {
        buildGroupTotals();
        return;
    }
    const AccountStatement::Options chosen = options();
    if (Edit1->text().trimmed().isEmpty())
        return;
    const bool local = chosen.currency == AccountStatement::Currency::Local
        || chosen.currency == AccountStatement::Currency::LocalOnly;
    Edit2->setText(currencyName(local));
    PanesPanel->hide();
    GroupBox6->hide();
    GroupBox7->hide();
    ProgressBar1->show();
    ProgressBar1->setRange(0, 0);
    // The slices still due belong to the statement that is about to be replaced in the same
    // m_statement, so they must not run on.
    m_fillTimer->stop();
    const AccountStatement::Result result = m_statement.buildFirstScreen(chosen);
    ProgressBar1->hide();
    // A statement that fits in the first screen is complete already, and neither the bar nor the
    // timer starts.
    if (m_statement.filling() && isVisible()) {
        ProgressBar1->setRange(0, std::max(result.lines, 1));
        ProgressBar1->setValue(m_statement.lines().recordCount());
        ProgressBar1->show();
        m_fillTimer->start();
    }
    // Nothing found: m_result, m_builtKind and the columns stay as the last successful build left
    // them.
    if (!result.found)
        return;
    m_result = result;
    // Remembers what was built, as opposed to what is checked now. Printing, export and the
    // opening of a line go by it when they choose between lines() and ledger().
    m_builtKind = chosen.kind;
    Edit5->setText(result.accountName);
    m_accountCurrency = result.accountCurrency;
    // Without a period the pickers show the dates of the first and last line, which then stand
    // ready as bounds if the user chooses a period.
    if (!chosen.period && result.firstDate.isValid())
        m_period.setDates(result.firstDate, result.lastDate);
    const bool plain = chosen.kind == AccountStatement::Kind::Statement;
    wwDBGrid4->setVisible(plain);
    wwDBGrid2->setVisible(!plain);
    if (plain)
        buildPlainColumns(tag() == 3, result.accountCurrency > 1);
    else
        buildLedgerColumns(result.accountCurrency > 1);
    // Descriptions naming an employee and long account names show whole on the first screen.
    Platform::widenColumnsToRows(plain ? *wwDBGrid4 : *wwDBGrid2);
    // These options hide columns that matter in a group statement, so they are offered only there
    // and only when it has lines.
    GroupBox12->setVisible(tag() == 3 && result.lines > 0);
    // Reads m_result and therefore has to come after it is set.
    showTail();
    Platform::Dataset &rows = plain ? m_statement.lines() : m_statement.ledger();
    rows.first();
}

// Also called on its own by groupOptionChosen(), so it must not assume that a build has just taken
// place.
void TRAcLedger::buildPlainColumns(bool group, bool foreign)
{
    wwDBGrid4->setDataset(&m_statement.lines());
    // The numbers' titles on two lines keep their columns as narrow as their figures, so that
    // every column, with the account names of a group, shows within the screen.
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Debit", "مدين", 98}, {"Credit", "دائن", 98}, {"Balance", "الرصيد", 104},
        {"MS_DESC", "اسم الحساب", 150}, {"Dl_note1", "البيان", 220},
        {"Dl_Rcrd", "رقم~القيد", 62}, {"Dl_Bill", "رقم~المستند", 62}, {"DayName", "اليوم", 62},
        {"Dl_Date", "التاريخ", 90}, {"CurPrice", "سعر~العملة", 70},
        {"Dl_SerNo", "ر.م~يومية", 62}, {"Dl_BlSerNo", "ر.م~مستند", 62},
        {"Dl_BType", "رمز~المستند", 62}};
    QStringList fields;
    for (const auto &column : columns) {
        const QString field = s(column.field);
        // The account name makes sense only where several accounts are mixed, so it needs a group
        // statement and can be hidden there. The description can be hidden in a group statement
        // only, and the exchange rate appears only for an account in a foreign currency.
        if (field == s("MS_DESC") && (!group || RadioButton4->isChecked()))
            continue;
        if (field == s("Dl_note1") && group && RadioButton5->isChecked())
            continue;
        if (field == s("CurPrice") && !foreign)
            continue;
        fields.append(field);
    }
    wwDBGrid4->setColumns(fields);
    // The ~ in a title marks where its second line begins.
    for (const auto &column : columns) {
        wwDBGrid4->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid4->setColumnWidth(s(column.field), column.width);
    }
}

// Three numeric columns have a double use: they hold lengths, widths and heights in trades that
// sell by size, and weights in the poultry trade. The work type decides whether they show and
// under which titles.
void TRAcLedger::buildLedgerColumns(bool foreign)
{
    wwDBGrid2->setDataset(&m_statement.ledger());
    const TDataModule1 &dm = *DataModule1;
    const bool sizes = dm.WorkType < 5 && dm.SnfUseSize;
    // Poultry trade: the goods rows carry the document's summed weights in three of the size
    // columns, shown under weight titles beside the net quantity.
    const bool poultry = dm.WorkType == 7;
    const struct { const char *field; const char *title; int width; } poultryColumns[] = {
        {"OrLenght", "مجموع الفارغ", 80}, {"OrWidth", "الوزن الكلي", 80},
        {"OrHeight", "وزن الفارغ", 75}, {"Qnt", "الكمية/الصافي", 85}};
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Debit", "مدين", 90}, {"Credit", "دائن", 90}, {"Balance", "الرصيد", 100},
        {"Notes", "البيان", 220}, {"Bill", "رقم المستند", 75}, {"DayName", "اليوم", 65},
        {"MDate", "التاريخ", 85}, {"Rcrd", "رقم القيد", 65}, {"CurPrice", "سعر العملة", 80},
        {"OrLenght", "طول", 60}, {"OrWidth", "عرض", 60}, {"OrHeight", "ارتفاع", 60},
        {"OrCntr", "عدد", 55}, {"Qnt", "الكمية", 70}, {"Qnt2", "بونص", 60},
        {"Prc", "السعر", 70}, {"Tot", "المجموع", 80}};
    QStringList fields;
    for (const auto &column : columns) {
        const QString field = s(column.field);
        if (field == s("CurPrice") && !foreign)
            continue;
        // For work type 7 sizes is false, yet the three weight columns must stay, so among the
        // four tested below only OrCntr is left out. In other trades without sizes all four go.
        const bool weight = poultry && field != s("OrCntr");
        if (!sizes && !weight
            && (field == s("OrLenght") || field == s("OrWidth") || field == s("OrHeight")
                || field == s("OrCntr")))
            continue;
        fields.append(field);
    }
    wwDBGrid2->setColumns(fields);
    for (const auto &column : columns) {
        wwDBGrid2->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid2->setColumnWidth(s(column.field), column.width);
    }
    if (!poultry)
        return;
    // Overwrites the general titles and widths set by the loop above, so it has to run after it.
    for (const auto &column : poultryColumns) {
        wwDBGrid2->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid2->setColumnWidth(s(column.field), column.width);
    }
}

// Fills what surrounds the lines: the open cheques, the unbilled dispatches and the balance boxes.
// It works from m_result and from the account in Edit1, which must still be the one that was
// built.
void TRAcLedger::showTail()
{
    TDataModule1 &dm = *DataModule1;
    const double account = Platform::typedNumber(Edit1->text());
    bool panes = false;
    // The cheques are read only when this setting is on. reportOf() reads them itself if that has
    // not been done, because a print may need them although the screen does not show them.
    if (dm.LedgerShowDueCheques) {
        const double total = m_statement.openCheques(account);
        if (m_statement.cheques().recordCount() > 0) {
            panes = true;
            wwDBGrid1->setDataset(&m_statement.cheques());
            const struct { const char *field; const char *title; } columns[] = {
                {"Bl_num", "رقم المستند"}, {"Ch_Num", "رقم الشيك"}, {"Ch_Amnt1", "المبلغ ع.م"},
                {"Ch_Bank", "رقم البنك"}, {"Ch_EsDate", "تاريخ الحق"}, {"ChName", "النوع"},
                {"Ch_Note", "ملاحظات"}};
            QStringList fields;
            for (const auto &column : columns)
                fields.append(s(column.field));
            wwDBGrid1->setColumns(fields);
            for (const auto &column : columns)
                wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
            Core::showAmount(EdCheques, total, dm.LocalDecimals);
            GroupBox6->show();
        }
        wwDBGrid1->setVisible(m_statement.cheques().recordCount() > 0);
    }
    if (dm.LedgerShowUnbilled) {
        const double total = m_statement.unbilledDispatches(account);
        if (m_statement.dispatches().recordCount() > 0) {
            panes = true;
            wwDBGrid3->setDataset(&m_statement.dispatches());
            wwDBGrid3->setColumns({s("bl_num"), s("BDesc"), s("bl_date"), s("bl_total")});
            wwDBGrid3->setColumnTitle(s("bl_num"), s("رقم الارسالية"));
            wwDBGrid3->setColumnTitle(s("BDesc"), s("النوع"));
            wwDBGrid3->setColumnTitle(s("bl_date"), s("تاريخها"));
            wwDBGrid3->setColumnTitle(s("bl_total"), s("مبلغها"));
            Core::showAmount(EdDispatches, total, dm.LocalDecimals);
            GroupBox7->show();
        }
        wwDBGrid3->setVisible(m_statement.dispatches().recordCount() > 0);
    }
    // The panel shows when at least one of the two lists has rows; a list that was read and came
    // back empty is hidden by itself beside the other.
    PanesPanel->setVisible(panes);
    Edit8->setText(QString::number(m_result.lines));
    const int decimals = dm.LocalDecimals;
    Edit3->setText(balanceText(m_result.previous, decimals));
    Edit4->setText(balanceText(m_result.final, decimals));
    Edit6->setText(balanceText(m_result.debit, decimals));
    Edit7->setText(balanceText(m_result.credit, decimals));
    // The same four figures are left on the shared data module, replacing those of the statement
    // built before.
    dm.RepBal1 = m_result.previous;
    dm.RepBal2 = m_result.final;
    dm.LedgerBal1 = m_result.debit;
    dm.LedgerBal2 = m_result.credit;
}

// The build under Tag 4, where Edit1 holds the number of a group and not of an account. It hides
// both line grids; drillDown() brings one of them back under the totals.
void TRAcLedger::buildGroupTotals()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty())
        return;
    wwDBGrid4->hide();
    wwDBGrid2->hide();
    GroupPane->show();
    // The state of the box goes into the build, so that a new group comes without its zero
    // balances straight away when it is ticked.
    m_groupTotals.build(Platform::typedNumber(typed), CheckBox1->isChecked());
    wwDBGrid5->setDataset(&m_groupTotals.rows());
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"MS_NUM", "رقم الحساب", 90}, {"MS_DESC", "اسم الحساب", 260}, {"MS_FLW", "يتبع حساب", 90},
        {"MS_PRICE", "مستوى", 60}, {"DbtBal", "رصيد مدين", 110}, {"CrdBal", "رصيد دائن", 110}};
    QStringList fields;
    for (const auto &column : columns)
        fields.append(s(column.field));
    wwDBGrid5->setColumns(fields);
    for (const auto &column : columns) {
        wwDBGrid5->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid5->setColumnWidth(s(column.field), column.width);
    }
    // A name of the fifty letters its column holds shows whole.
    Platform::keepColumnWideForTexts(*wwDBGrid5, s("MS_DESC"));
    const Reports::GroupTotals::Totals totals = m_groupTotals.totals();
    EdSDbtBal->setText(balanceText(totals.debit, DataModule1->LocalDecimals));
    EdSCrdBal->setText(balanceText(totals.credit, DataModule1->LocalDecimals));
    EdCntr->setText(QString::number(totals.accounts));
    // The totals take the keyboard, unless Shift+Tab is taking it back past the group's number.
    if (!m_accountLeftBack)
        wwDBGrid5->setFocus();
}

// Borrows Edit1, Edit5 and the Tag for one build, so that the account of the current row goes
// through the same code as a typed one, and then puts the group's own values back.
void TRAcLedger::drillDown()
{
    Platform::Dataset &rows = m_groupTotals.rows();
    if (!rows.isActive() || rows.isEmpty())
        return;
    const QString group = Edit1->text();
    const QString groupName = Edit5->text();
    // Under Tag 4 BldTempLed() would build the totals again instead of a statement, and options()
    // reads the Tag too.
    setTag(0);
    // The totals give up height so that the statement fits below them.
    GroupPane->setMaximumHeight(200);
    Edit1->setText(QString::number(qint64(rows.field(s("MS_NUM")).asFloat())));
    Edit5->setText(rows.field(s("MS_DESC")).asString());
    BldTempLed();
    // From here on printing and export mean the group totals again, although the statement of one
    // account is on show below them.
    setTag(4);
    Edit1->setText(group);
    Edit5->setText(groupName);
    wwDBGrid5->setFocus();
}

// The options change only which columns show, so the lines are kept and not built again. Before
// the first build there is nothing to arrange.
void TRAcLedger::groupOptionChosen()
{
    if (m_statement.lines().isActive())
        buildPlainColumns(true, m_accountCurrency > 1);
}

// Hands the document of the current line over to its window through the shared data module, and
// brings the statement up to date afterwards if the document was changed. It works under Tag 0
// only.
void TRAcLedger::openLineDocument()
{
    if (tag() != 0)
        return;
    const bool plain = m_builtKind == AccountStatement::Kind::Statement;
    Platform::Dataset &rows = plain ? m_statement.lines() : m_statement.ledger();
    if (!rows.isActive() || rows.isEmpty())
        return;
    TDataModule1 &dm = *DataModule1;
    auto value = [&rows](const char *field) { return rows.field(s(field)).value(); };
    // The plain lines and the ledger hold the same keys under different names, such as Dl_BlSerNo
    // and BlSerNo, so each is read by the name of the table that was built.
    dm.OpenRecNo = value(plain ? "Dl_Rcrd" : "Rcrd2").toLongLong();
    dm.DocType = value(plain ? "Dl_BType" : "Btype2").toInt();
    dm.OpenBillNum = value(plain ? "Dl_Bill" : "Bill2").toDouble();
    dm.OpenBillSerNo = value(plain ? "Dl_BlSerNo" : "BlSerNo").toLongLong();
    dm.OpenKaedSerNo = value(plain ? "Dl_SerNo" : "DlSerNo").toLongLong();
    dm.CardNum = Platform::typedNumber(Edit1->text());
    // Cleared before the window opens and read after it closes, so that a value left by an earlier
    // document cannot cause a rebuild.
    dm.DocChanged = false;
    const int type = dm.DocType;
    // The class of a bill helps to choose its window and is read from Fbills for bill types only;
    // other documents pass 0.
    int billClass = 0;
    if (AccountStatement::isBillType(type))
        billClass = dm.connection()
                        .scalar(s("SELECT Bl_Class FROM Fbills WHERE Bl_SerNo = :n"),
                                {{s("n"), dm.OpenBillSerNo}})
                        .toInt();
    const AccountStatement::SourceWindow source = AccountStatement::sourceWindow(type, billClass);
    const QString window = source.windowClass;
    const QString caption = source.caption;
    // The type has no window of its own, so the line opens nothing.
    if (window.isEmpty())
        return;
    // Copied before the window opens, because the shared fields may hold something else by the
    // time it closes.
    const qint64 entry = dm.OpenKaedSerNo;
    const qint64 record = dm.OpenRecNo;
    // The document's window writes in its own transactions: no line is written meanwhile.
    m_fillTimer->stop();
    Admin::openRegisteredWindow(window, this, 3, caption);
    // Nothing was changed, so the lines on screen still hold and the filling goes on from where it
    // was stopped.
    if (!dm.DocChanged) {
        if (m_statement.filling() && isVisible())
            m_fillTimer->start();
        return;
    }
    BldTempLed();
    // The line to return to may lie beyond the first screen, so all the lines must be there before
    // it is looked for.
    waitForLines();
    if (plain)
        m_statement.lines().locate(s("Dl_SerNo"), entry);
    else
        m_statement.ledger().locate(s("Rcrd"), record);
}

// Opens the current dispatch and reads the list again afterwards, since its window may have
// changed what is unbilled.
void TRAcLedger::openDispatch()
{
    Platform::Dataset &rows = m_statement.dispatches();
    if (!rows.isActive() || rows.isEmpty())
        return;
    TDataModule1 &dm = *DataModule1;
    dm.DocType = rows.field(s("bl_type")).asInt();
    dm.OpenBillSerNo = rows.field(s("bl_serno")).asLongLong();
    dm.OpenBillNum = rows.field(s("bl_num")).asFloat();
    dm.CardNum = rows.field(s("bl_acno")).asFloat();
    // Taken before the list is read again, which replaces the rows it comes from.
    const QVariant number = rows.field(s("bl_num")).value();
    Admin::openRegisteredWindow(s("TIrsFrm"), this, 2);
    m_statement.unbilledDispatches(Platform::typedNumber(Edit1->text()));
    // A dispatch that is no longer in the list cannot be found, and the last row is taken instead.
    if (!rows.locate(s("bl_num"), number))
        rows.last();
}

// Checks one end of the range. An empty box opens the search and keeps the focus, so that leaving
// it again looks the number up; an unknown number gets the focus back; a known one shows its name.
// Only the upper end, with last set, opens the start button.
void TRAcLedger::rangeFieldLeft(QLineEdit *number, QLineEdit *name, bool last)
{
    const QString typed = number->text().trimmed();
    if (typed.isEmpty()) {
        if (Core::SearchWindows::pickAccount())
            number->setText(QString::number(
                qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        number->setFocus();
        return;
    }
    const QVariant found = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
        {{s("n"), Platform::typedNumber(typed)}});
    if (!found.isValid()) {
        number->setFocus();
        return;
    }
    name->setText(found.toString());
    if (last) {
        Button5->setEnabled(true);
        Button5->setFocus();
    }
}

// Goes through the accounts between the two numbers that have lines. On screen it stops at the
// first one and leaves the rest to nextInRange(); with CheckBox2 ticked it prints one statement
// after another and then returns to the single account.
void TRAcLedger::startRange()
{
    const QString from = Edit9->text().trimmed();
    const QString to = Edit10->text().trimmed();
    if (from.isEmpty() || to.isEmpty()) {
        Platform::messages().showMessage(s("أدخل رقمي الحسابات من وإلى"));
        return;
    }
    Button6->setEnabled(true);
    const AccountStatement::Options chosen = options();
    // Read anew at each start from the number now in Edit9, so the list always begins with the
    // account to be shown and m_rangeIndex starts again at 0.
    m_range = m_statement.accountsWithLines(Platform::typedNumber(from), Platform::typedNumber(to),
                                            chosen.period,
                                            chosen.from, chosen.to);
    if (m_range.isEmpty()) {
        Platform::messages().showMessage(s("لا يوجد حسابات لها قيود خلال الفترة"));
        backFromRange();
        return;
    }
    TDataModule1 &dm = *DataModule1;
    for (m_rangeIndex = 0; m_rangeIndex < m_range.size(); ++m_rangeIndex) {
        const QString number = QString::number(qint64(m_range.at(m_rangeIndex)));
        // BldTempLed() takes its account from Edit1, hidden though it is. Edit9 follows along so
        // that the user sees how far the range has come.
        Edit1->setText(number);
        Edit9->setText(number);
        Edit11->setText(dm.connection().scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
                                               {{s("n"), m_range.at(m_rangeIndex)}}).toString());
        BldTempLed();
        // Returns out of the loop with m_range and m_rangeIndex kept, which nextInRange() needs.
        if (!CheckBox2->isChecked())
            return;
        // Each statement straight to the printer, untold: the range goes on to the next.
        dm.PrintDirect = true;
        // reportOf() takes this by reference and may clear it. The two entries used here, 0 for a
        // plain statement and 2 for the other kinds, leave it as it is.
        bool direct = true;
        std::optional<Platform::Report> report =
            reportOf(m_builtKind == AccountStatement::Kind::Statement ? 0 : 2, direct);
        // A statement that gives no report is passed over and the range goes on.
        if (report)
            Reports::printStraight(*report);
        dm.PrintDirect = false;
    }
    backFromRange();
}

// Moves the start of the range to the next account and starts again. With accounts 100, 105 and
// 110, the first start shows 100; this sets Edit9 to 105, and the new list is 105 and 110.
void TRAcLedger::nextInRange()
{
    // The range is over when none is running, when the list has no further account, or when the
    // start has reached the last number typed.
    if (m_rangeIndex < 0 || m_rangeIndex + 1 >= m_range.size()
        || Edit9->text().trimmed() == Edit10->text().trimmed()) {
        backFromRange();
        return;
    }
    Edit9->setText(QString::number(qint64(m_range.at(m_rangeIndex + 1))));
    startRange();
}

// The common end of a range, reached by the button, by an empty range and after the last account.
// It undoes what the range mode changed: the panels, direct printing, the way of the Enter key and
// the list itself.
void TRAcLedger::backFromRange()
{
    GbAccount->show();
    GbRange->hide();
    DataModule1->PrintDirect = false;
    m_focusGrid = true;
    m_range.clear();
    m_rangeIndex = -1;
    Edit1->setFocus();
}

// Entries 0 and 6 suit each kind of report, 1 to 3 need something other than a plain statement,
// and 4, 5 and 7 need one with goods. With RbLedger checked, for example, 0, 1, 2, 3 and 6 are
// open; with RbKashef only 0 and 6.
bool TRAcLedger::printEntryEnabled(int entry) const
{
    const bool plain = RbKashef->isChecked() || tag() == 3;
    const bool goods = RbKashef2->isChecked() || RbLedger2->isChecked();
    switch (entry) {
    case 0:
    case 6:
        return true;
    case 1:
    case 2:
    case 3:
        return !plain;
    default:
        return goods && tag() != 3;
    }
}

// Takes the figures from the boxes on screen, so the print agrees with what the user sees. The
// texts are trimmed because balanceText() pads them.
void TRAcLedger::setPrintVariables(Platform::Report &report, int desc) const
{
    report.setVariable(s("acnum"), Edit1->text());
    report.setVariable(s("acname"), Edit5->text());
    report.setVariable(s("acbalance"), Edit3->text().trimmed());
    report.setVariable(s("acendbalance"), Edit4->text().trimmed());
    report.setVariable(s("curtyp"), Edit2->text());
    m_period.setReportVariables(report, RadioButton2->isChecked());
    const bool goods = RbKashef2->isChecked() || RbLedger2->isChecked();
    report.setVariable(s("LedOps"), goods ? 3 : 0);
    QString title = s("كشف حساب");
    // The group comes first, because under Tag 3 the type buttons are hidden and must not name the
    // report.
    if (tag() == 3)
        title = s("تقرير كشف ح/مجموعة");
    else if (RbKashef2->isChecked())
        title = s("كشف حساب مع بضاعة");
    else if (RbLedger2->isChecked())
        title = s("تقرير الأستاذ مع بضاعة");
    else if (RbLedger->isChecked())
        title = s("تقرير الأستاذ ");
    report.setVariable(s("title"), title);
    report.setVariable(s("Desc"), desc);
    report.setVariable(s("debittotal"), Edit6->text().trimmed());
    report.setVariable(s("credittotal"), Edit7->text().trimmed());
}

// Picks the layout for a menu entry and attaches its data, without printing. It gives nothing when
// no rows are open or the entry does not suit the current choices. direct goes both ways: entries
// 1 and 3 and the wide layouts set it to false, whatever the caller asked for.
std::optional<Platform::Report> TRAcLedger::reportOf(int entry, bool &direct)
{
    TDataModule1 &dm = *DataModule1;
    const bool plain = m_builtKind == AccountStatement::Kind::Statement;
    Platform::Dataset &rows = plain ? m_statement.lines() : m_statement.ledger();
    if (!rows.isActive() || !printEntryEnabled(entry))
        return std::nullopt;
    // The layout runs over all the rows; without this a print made soon after a build would end
    // with the lines written so far.
    waitForLines();
    QString layout;
    // Tells the layout about the description: 1 for entry 0, 2 when a group statement hides it,
    // and 0 for the other entries.
    int desc = 0;
    switch (entry) {
    case 0:
        desc = 1;
        // A group statement takes the wide layout when both the account name and the description
        // are shown, and also for a direct print, where these options are not asked.
        if (tag() == 3 && (direct || RadioButton3->isChecked())) {
            layout = s("AcLedgerWaidGroup");
        } else {
            layout = s("AcLedgerTblPrint");
            if (tag() == 3 && RadioButton5->isChecked())
                desc = 2;
        }
        break;
    case 1: layout = s("AcledPrint2"); direct = false; break;
    case 2: layout = s("AcledPrint"); break;
    case 3: layout = s("AcledPrint3"); direct = false; break;
    case 6: layout = s("AcLedPrintSimple"); break;
    default:
        direct = false;
        // For entries 4, 5 and 7 the trade decides first: sizes and poultry have one layout each,
        // whichever entry was chosen. Only elsewhere do the three entries lead to three layouts.
        if (dm.WorkType == 2 || dm.SnfUseSize)
            layout = s("AcLedgerWaidRudan");
        else if (dm.WorkType == 7)
            layout = s("AcLedgerWaidChckns");
        else
            layout = entry == 4 ? s("AcLedgerWaid")
                : entry == 5    ? s("AcLedgerWaidBouns")
                                : s("AcLedgerWaidUnit");
        break;
    }
    // The panes' rows print with every layout that has them, shown on screen or not.
    const double account = Platform::typedNumber(Edit1->text());
    if (!m_statement.cheques().isActive())
        m_statement.openCheques(account);
    if (!m_statement.dispatches().isActive())
        m_statement.unbilledDispatches(account);
    Platform::Report report = Platform::Report::fromTemplate(layout);
    // The layouts know the rows by a fixed name that depends on the kind built, so the name and
    // the dataset must be chosen together.
    report.setDataset(plain ? s("AcLedgerTbl") : s("Temp"), &rows);
    // This layout is the statement without cheques and dispatches, so it gets neither dataset.
    if (report.layout().name != s("AcledPrint3")) {
        report.setDataset(s("QAcLChecks"), &m_statement.cheques());
        report.setDataset(s("QAcLDlvry"), &m_statement.dispatches());
    }
    setPrintVariables(report, desc);
    report.setVariable(s("ChequeCount"), m_statement.cheques().recordCount());
    report.setVariable(s("DispatchCount"), m_statement.dispatches().recordCount());
    return report;
}

// Returns the name of the layout used, or an empty text when there was nothing to print. direct is
// passed on to reportOf(), which may change it, and the changed value decides how the report comes
// out.
QString TRAcLedger::printEntry(int entry, bool direct)
{
    std::optional<Platform::Report> report = reportOf(entry, direct);
    if (!report)
        return QString();
    const QString layout = report->name();
    Reports::showOrPrint(*report, direct);
    // The order to print directly holds for one print and is cleared once that is done.
    DataModule1->PrintDirect = false;
    return layout;
}

// The group totals have a report of their own, a direct print takes the standard layout, and a
// group statement has only one entry worth offering, so the menu opens only in the remaining case.
void TRAcLedger::printClick()
{
    if (tag() == 4) {
        if (!m_groupTotals.rows().isActive())
            return;
        Platform::Report report = Platform::Report::fromTemplate(s("frAcGrpsAcnts"));
        report.setDataset(s("AcGrpsAcnts"), &m_groupTotals.rows());
        report.setVariable(s("FlwNum"), Edit1->text());
        report.setVariable(s("FlwDesc"), Edit5->text());
        report.setVariable(s("SDbtBal"), EdSDbtBal->text().trimmed());
        report.setVariable(s("SCrdBal"), EdSCrdBal->text().trimmed());
        Reports::showOrPrint(report, false);
        return;
    }
    if (isDirectPrint()) {
        DataModule1->PrintDirect = true;
        // Without the menu the layout follows from what was built: entry 0 for a plain or group
        // statement, entry 2 for the others.
        printEntry(m_builtKind == AccountStatement::Kind::Statement || tag() == 3 ? 0 : 2, true);
        return;
    }
    if (tag() == 3) {
        printEntry(0, DataModule1->PrintDirect);
        return;
    }
    const QList<QAction *> actions = PrintMenu->actions();
    // Set each time the menu opens, because the report type may have changed since the last time.
    for (int entry = 0; entry < actions.size(); ++entry)
        actions[entry]->setEnabled(printEntryEnabled(entry));
    PrintMenu->popup(Platform::menuPlaceBeside(PrintMenu, BPrint));
}

// Exports through SQL on the tables the builds write, not through the grids, so columns hidden on
// screen do not limit it. The Tag and m_builtKind choose the query and, just below, the table it
// needs.
void TRAcLedger::BExportClick()
{
    TDataModule1 &dm = *DataModule1;
    QString sql;
    if (tag() == 4)
        sql = m_groupTotals.exportSql();
    else if (m_builtKind == AccountStatement::Kind::Statement || tag() == 3)
        sql = m_statement.exportSql(AccountStatement::Kind::Statement);
    else
        sql = m_statement.exportSql(m_builtKind);
    // Without its table the query could not run, so the command ends here.
    if (!dm.connection().hasTable(tag() == 4 ? m_groupTotals.tableName()
                                             : m_builtKind == AccountStatement::Kind::Statement
                                                 ? m_statement.linesTable()
                                                 : m_statement.ledgerTable()))
        return;
    // The query sees only lines already written to the table, so the filling has to be completed
    // before it is opened.
    waitForLines();
    // The export window is made at the first export and used again after that.
    if (!ExportF)
        ExportF = new TExportF(this);
    ExportF->setWindowTitle(s("تصدير كشف حساب"));
    // The query is shared, so it is closed before it gets new SQL. It stays open afterwards
    // because the export window reads from it.
    dm.ADOQuery1.close();
    dm.ADOQuery1.setSql(sql);
    dm.ADOQuery1.open();
    ExportF->ExportDataSet = &dm.ADOQuery1;
    Admin::showMenuWindow(ExportF, false);
}
