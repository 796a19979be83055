#include "tpetrsalebilf.h"

#include "core/balances.h"
#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/fixedaccounts.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/windowroom.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextDocument>
#include <QtMath>
#include <QVBoxLayout>

#include <algorithm>

TPetrSaleBilF *PetrSaleBilF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The fuel lines' columns in their order, with their titles and widths in characters.
// The fuel lines' columns in their order, with their titles and widths in characters: the
// names narrower than their widest, so that every column shows whole on the screen.
const Documents::LineColumn Columns[] = {
    {"Or_InvNum", "رقم الصنف", 9},  {"Or_desc", "اسم الصنف", 26},   {"Or_InvNo", "رقم المخزن", 9},
    {"InvDesc", "اسم المخزن", 20},  {"Or_Height", "قراءة سابقة", 11}, {"Or_Width", "قراءة حالية", 11},
    {"Or_qnt", "الكمية ", 10},      {"Or_prc", "السعر ", 10},       {"Or_total", "المجموع ", 12},
};

// The credit sales' columns, whole beside their sums.
const Documents::LineColumn CreditColumns[] = {
    {"Be_Next", "رقم الحساب", 9}, {"AcDesc", "اسم الحساب", 22}, {"InVNum", "رقم الصنف", 9},
    {"InvDesc", "اسم الصنف", 16}, {"Be_Amnt2", "الكمية", 9},     {"Be_Amnt22", "السعر", 9},
    {"Be_Amnt1", "المبلغ ", 10},  {"Be_note", "البيان", 14},
};

bool is(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TPetrSaleBilF::TPetrSaleBilF(QWidget *parent)
    : Documents::LinesWindow("PetrSaleBilF", "تسجيل مبيعات محروقات",
                             linesTables({"BlAcNext", "GrpOptions", "Inventory", "InvMast",
                                          "INVExpDate"}),
                             false, parent)
    , m_fuelLines(*DataModule1)
    , m_credits(*DataModule1)
{
    buildControls();
    connectHandlers();
    finishCreation();
}

TPetrSaleBilF::~TPetrSaleBilF()
{
    if (PetrSaleBilF == this)
        PetrSaleBilF = nullptr;
    if (DataModule1 && PetrSaleBilF == nullptr)
        DataModule1->PetrSaleBilFOpen = false;
}

// ---------------------------------------------------------------- controls

void TPetrSaleBilF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    auto *header = new QGroupBox(this);
    header->setObjectName(s("GroupBox1"));
    QGridLayout *grid = buildHeaderFields(header);
    auto label = [header](const char *text) { return new QLabel(s(text), header); };
    Dbedit1->setStyleSheet(s("color: red; font-weight: bold;"));
    DbeAdrs = boundEdit(header, "DbeAdrs", "Bl_adrs");
    DBEdit4 = boundLabel(header, "BlAcCurDesc");
    DBEdit4->setObjectName(s("DBEdit4"));
    DBEdit5 = boundEdit(header, "DBEdit5", "Bl_AcCurPr");
    Core::setNumberInput(DBEdit5, Core::NumberInput::Decimal);
    auto *currencyName = boundLabel(header, "BlCurDesc");
    currencyName->setMinimumWidth(80);
    CBIncVat = new QComboBox(header);
    CBIncVat->setObjectName(s("CBIncVat"));
    CBIncVat->addItems({s("الاسعار لا تشمل ض.ق.م"), s("الاسـعار  تشـمل ض.ق.م")});

    grid->addWidget(label("رقم الفاتورة"), 0, 0);
    grid->addWidget(Dbedit1, 0, 1);
    grid->addWidget(label("التاريخ "), 0, 2);
    grid->addWidget(wwDBDateTimePicker1, 0, 3);
    grid->addWidget(label("العملة"), 0, 4);
    grid->addWidget(DBLCurrency, 0, 5);
    grid->addWidget(currencyName, 0, 6);
    grid->addWidget(label("س العملة"), 0, 7);
    grid->addWidget(DbeCurPrice, 0, 8);
    grid->addWidget(CBIncVat, 0, 9, 1, 2);
    // The address beside the account's name: two lines of boxes leave the lines their rows.
    grid->addWidget(label("ح/الصندوق"), 1, 0);
    grid->addWidget(DbeAcNum, 1, 1);
    grid->addWidget(label("اسم الحساب "), 1, 2);
    grid->addWidget(DbeName, 1, 3);
    grid->addWidget(label("العنوان "), 1, 4);
    grid->addWidget(DbeAdrs, 1, 5, 1, 2);
    grid->addWidget(label("عملة الحساب"), 1, 7);
    grid->addWidget(DBEdit4, 1, 8);
    grid->addWidget(label("سعر العملة"), 1, 9);
    grid->addWidget(DBEdit5, 1, 10);
    grid->addWidget(LCopyOriginal, 0, 11, 2, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(6, 1);
    LCopyOriginal->setVisible(false);   // no original/copy mark on screen
    layout->addWidget(header);

    // The totals strip, with the notes at its end: one line of boxes over the lines.
    auto *panel = new QFrame(this);
    panel->setObjectName(s("Panel1"));
    auto *strip = new QHBoxLayout(panel);
    strip->setContentsMargins(0, 0, 0, 0);
    DBText11 = boundLabel(panel, "Bl_offer");
    DBText11->setObjectName(s("DBText11"));
    DBEdit2 = boundEdit(panel, "DBEdit2", "Bl_total");
    DBEdit6 = boundEdit(panel, "DBEdit6", "Bl_vatpc");
    Core::setNumberInput(DBEdit6, Core::NumberInput::Decimal);
    DBEdit7 = boundEdit(panel, "DBEdit7", "Bl_vatam", true);
    DBEdit3 = boundEdit(panel, "DBEdit3", "Bl_pay", true);
    DBEdit3->setStyleSheet(s("background: aqua; font-weight: bold;"));
    DBEdit2->setReadOnly(true);
    const struct { const char *caption; QWidget *widget; int width; } totals[] = {
        {"الربح", DBText11, 90},   {"المجموع", DBEdit2, 110}, {" ض.م %", DBEdit6, 50},
        {"مبلغ ض.م", DBEdit7, 90}, {"للدفع", DBEdit3, 110}};
    for (const auto &total : totals) {
        strip->addWidget(new QLabel(s(total.caption), panel));
        total.widget->setMaximumWidth(total.width);
        total.widget->setMinimumWidth(total.width);
        strip->addWidget(total.widget);
        strip->addSpacing(8);
    }
    DBMemo1 = new Platform::DataMemo(panel);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&DataModule1->fbills, s("Bl_note"));
    DBMemo1->setMinimumWidth(160);
    // One line of the notes in sight, as high as the amounts beside it but never lower than a
    // whole line: a box lower than its line scrolls the line out of sight as it is typed into.
    const int oneLine = DBMemo1->fontMetrics().lineSpacing()
        + 2 * qCeil(DBMemo1->document()->documentMargin()) + 2 * DBMemo1->frameWidth();
    DBMemo1->setFixedHeight(std::max(DBEdit2->minimumSizeHint().height(), oneLine));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->addWidget(new QLabel(s("ملاحظات"), panel));
    strip->addWidget(DBMemo1, 1);
    buildLinesGrid(layout);
    // The lines grid belongs below the strip: the strip goes before it.
    layout->insertWidget(layout->indexOf(WwDbGrid1), panel);
    WwDbGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    WwDbGrid1->setKeepsColumnsWhole(true);

    // The credit sales under the lines, their sums and the audit facts beside them.
    auto *bottom = new QHBoxLayout;
    buildCredits(this);
    bottom->addWidget(GroupBox3, 1);
    // The item's figures (the frame's prices page), beside the credit sales.
    auto *pages = new QTabWidget(this);
    pages->setObjectName(s("PageControl1"));
    buildPricesParts(pages, 0.7);
    auto *prices = new QVBoxLayout(TabSheet3);
    prices->setContentsMargins(2, 2, 2, 2);
    prices->addWidget(AcSanfGr, 1);
    prices->addWidget(Panel4);
    Panel4->setVisible(false);
    pages->addTab(TabSheet3, s("الاسعار"));
    pages->setMaximumWidth(300);
    pages->setVisible(false);
    bottom->addWidget(pages);
    auto *side = new QVBoxLayout;
    side->addLayout(m_creditSums);
    // The audit facts one under the other in the smaller type of the prices page, as the bill
    // window shows them: five short lines under the sums.
    const Documents::DocumentFact auditFacts[] = {
        {"المستخدم", "Bl_user"}, {"ر.م", "Bl_SerNo"}, {"إنشاء", "CrDate"},
        {"تعديل", "UpdDate"},    {"القيد", "Bl_rcrd"}};
    QWidget *facts = buildFacts(this, auditFacts);
    facts->setObjectName(s("AuditFacts"));
    side->addWidget(facts);
    side->addStretch(1);
    bottom->addLayout(side);
    layout->addLayout(bottom);

    // The line count and the two delete buttons of the grids beside the window's buttons.
    auto *last = new QHBoxLayout;
    auto *buttons = new QVBoxLayout;
    buildButtons(buttons, {}, {}, 1200);
    last->addLayout(buttons, 1);
    last->addWidget(new QLabel(s("عدد الأصناف"), this));
    for (QWidget *tool : {static_cast<QWidget *>(Label270), static_cast<QWidget *>(Button1),
                          static_cast<QWidget *>(Button2)}) {
        tool->setParent(this);
        last->addWidget(tool);
    }
    layout->addLayout(last);
    // Enter goes from the header to the fuel lines (Esc leaves them for the total), from the
    // totals strip to the credit sales, and on to the notes.
    QWidget *previous = CBIncVat;
    for (QWidget *next : {static_cast<QWidget *>(WwDbGrid1), static_cast<QWidget *>(DBEdit2),
                          static_cast<QWidget *>(DBEdit6), static_cast<QWidget *>(DBEdit7),
                          static_cast<QWidget *>(DBEdit3), static_cast<QWidget *>(wwDBGrid2),
                          static_cast<QWidget *>(DBMemo1)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    // No cancel or restore: Del erases the bill.
    BDel->setText(s("Del"));
    BDel->setToolTip(s("حذف "));
    BCancel->setToolTip(s("تجاهل "));
    BErase->setVisible(false);
    // Compact panels leave the lines their rows on an 800-pixel screen; the lines and the
    // credit sales keep eight and four rows with all their columns.
    Platform::compactLayouts(this);
    layout->setSpacing(2);
    GroupBox3->layout()->setContentsMargins(4, 0, 4, 2);
    m_creditSums->setVerticalSpacing(0);
    resize(1240, 760);
}

void TPetrSaleBilF::buildCredits(QWidget *parent)
{
    TDataModule1 &dm = *DataModule1;
    GroupBox3 = new QGroupBox(s("المبيعات الآجلة"), parent);
    GroupBox3->setObjectName(s("GroupBox3"));
    auto *box = new QGridLayout(GroupBox3);
    box->setContentsMargins(6, 4, 6, 4);
    wwDBGrid2 = new Platform::DataGrid(GroupBox3);
    wwDBGrid2->setObjectName(s("wwDBGrid2"));
    wwDBGrid2->setDataset(&dm.BlAcNext);
    wwDBGrid2->setEntryField(s("Be_Next"));
    wwDBGrid2->horizontalHeader()->setMinimumSectionSize(30);
    setGridColumns(wwDBGrid2, CreditColumns);
    wwDBGrid2->setColumnReadOnly(s("AcDesc"));
    wwDBGrid2->setColumnReadOnly(s("InvDesc"));
    for (const char *whole : {"Be_Next", "InVNum"})
        wwDBGrid2->setColumnInputFilter(s(whole), Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"Be_Amnt2", "Be_Amnt22", "Be_Amnt1"})
        wwDBGrid2->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    // Four rows of credit sales under the fuel lines, every column whole; a key typed into the
    // grid starts its first row, Enter past the last cell or Down on the last row the next.
    wwDBGrid2->setLeastVisibleRows(4);
    wwDBGrid2->setKeepsColumnsWhole(true);
    wwDBGrid2->setAddsRows(true);

    box->addWidget(wwDBGrid2, 0, 0);

    Button2 = addButton("Button2", "حذف حساب", nullptr, parent);
    Button2->setEnabled(false);
    Button2->setFocusPolicy(Qt::NoFocus);
    DBText10 = boundLabel(parent, "Bl_redam");
    DBText10->setObjectName(s("DBText10"));
    DBText4 = boundLabel(parent, "Bl_expnc1");
    DBText4->setObjectName(s("DBText4"));
    DBText3 = boundLabel(parent, "Bl_CashAm");
    DBText3->setObjectName(s("DBText3"));
    // The sums one under the other beside the grid: the box stays as low as its rows.
    m_creditSums = new QGridLayout;
    int row = 0;
    for (const auto &[caption, value] : {std::pair{"مجموع مبلغ الخصم", DBText10},
                                         std::pair{"مجموع مبلغ الآجل", DBText4},
                                         std::pair{"مجموع مبلغ النقدي", DBText3}}) {
        m_creditSums->addWidget(new QLabel(s(caption), parent), row, 0);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(90);
        value->setStyleSheet(s("color: navy; font-weight: bold;"));
        m_creditSums->addWidget(value, row++, 1);
    }
}

void TPetrSaleBilF::connectHandlers()
{
    TDataModule1 &dm = *DataModule1;
    auto run = [this](void (TPetrSaleBilF::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BNew, &QPushButton::clicked, this, run(&TPetrSaleBilF::BnewClick));
    connect(BEdit, &QPushButton::clicked, this, run(&TPetrSaleBilF::BEditClick));
    connect(Bsave, &QPushButton::clicked, this, run(&TPetrSaleBilF::BsaveClick));
    // Del erases: the frame's cancel is not this window's.
    disconnect(BDel, &QPushButton::clicked, this, nullptr);
    connect(BDel, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { BEraseClick(); });
    });
    connect(BPrint, &QPushButton::clicked, this, run(&TPetrSaleBilF::BPrintClick));
    connect(Button2, &QPushButton::clicked, this, run(&TPetrSaleBilF::Button2Click));
    connect(CBIncVat, &QComboBox::activated, this, [this](int index) {
        Platform::runReportingErrors([this, index] {
            Platform::Dataset &bill = DataModule1->fbills;
            if (!isEditing() || bill.isEmpty())
                return;
            if (!bill.isEditing())
                bill.edit();
            bill.field(s("Bl_IncVat")).setValue(index);
            WwDbGrid1Exit();
        });
    });

    // The fuel lines follow their own rules, not the bill's.
    WwDbGrid1->setColumnExitRule([this](const QString &field) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveLineColumn(field); });
        return exit;
    });
    connect(&dm.fborder, &Platform::Dataset::currentRowChanged, this, [this] {
        if (isEditing())
            Platform::runReportingErrors([this] { m_fuelLines.cellEntered(); });
    });
    connect(WwDbGrid1, &Platform::DataGrid::entered, this, [this] {
        if (isEditing())
            Platform::runReportingErrors([this] { m_fuelLines.cellEntered(); });
    });
    connect(WwDbGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        Platform::runReportingErrors([this] { searchLine(WwDbGrid1); });
    });

    wwDBGrid2->setColumnExitRule([this](const QString &field) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveCreditColumn(field); });
        return exit;
    });
    connect(wwDBGrid2, &Platform::DataGrid::entered, this, [this] {
        Platform::runReportingErrors([this] {
            if (!isEditing())
                return;
            Platform::Dataset &lines = DataModule1->fborder;
            if (lines.isEditing())
                lines.checkBrowseMode();
            Button2->setEnabled(true);
        });
    });
    connect(wwDBGrid2, &QAbstractItemView::doubleClicked, this, [this] {
        Platform::runReportingErrors([this] { searchLine(wwDBGrid2); });
    });
}

void TPetrSaleBilF::BPrintClick()
{
    bool titlesFound = true;
    printWith([&titlesFound] {
        Documents::FuelSalePrint print = Documents::FuelSaleReport();
        titlesFound = print.titlesFound;
        if (!titlesFound)
            Platform::messages().critical(s("لم أستطيع قراءة عداد الفاتورة"), s("خطأ فني 1001"));
        return print.report;
    });
    // The bill printed without its titles; the window cannot go on without its type's row.
    if (!titlesFound)
        close();
}

void TPetrSaleBilF::applyColumns()
{
    TDataModule1 &dm = *DataModule1;
    const bool notes =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrdrNotes")).toBool();
    Q_UNUSED(notes);
    applyLineColumns(Columns, {}, {"Or_desc", "InvDesc"});
    WwDbGrid1->setColumnInputFilter(s("Or_InvNo"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *reading : {"Or_Height", "Or_Width"})
        WwDbGrid1->setColumnInputFilter(s(reading),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    WwDbGrid1->setTitleColor(s("Or_qnt"), Qt::red);
    for (const char *field : {"Or_qnt", "Or_Height", "Or_Width"})
        if (Platform::Field *number = dm.fborder.findField(s(field)))
            number->setDisplayFormat(s("#########0.00"));
    // Amounts the company's way, as the totals beside them: the credit sales' sum and
    // amounts grouped like the cash and the bill's total, their prices like the lines'.
    for (const char *field : {"Bl_offer", "Bl_redam", "Bl_pay", "Bl_expnc1"})
        if (Platform::Field *amount = dm.fbills.findField(s(field)))
            amount->setDisplayFormat(dm.localAmountFormat());
    if (Platform::Field *amount = dm.BlAcNext.findField(s("Be_Amnt1")))
        amount->setDisplayFormat(dm.localAmountFormat());
    dm.showPrices(dm.BlAcNext, {s("Be_Amnt22")});
    if (Platform::Field *quantity = dm.BlAcNext.findField(s("Be_Amnt2")))
        quantity->setDisplayFormat(s("#########0.000"));
}

// ---------------------------------------------------------------- showing and closing

void TPetrSaleBilF::FormShow()
{
    PetrSaleBilF = this;
    TDataModule1 &dm = *DataModule1;
    dm.PetrSaleBilFOpen = true;
    dm.DocType = 1;
    // The tables that name the currencies and the pumps are read before the bills and their
    // lines, whose name columns are filled from them as their rows are read.
    for (Platform::Dataset *names : {&dm.TCurType, &dm.INVENTORY})
        names->isActive() ? names->requery() : names->open();
    dm.fbills.setFilter(Documents::FuelSaleFilter());
    if (dm.fborder.isActive())
        dm.fborder.requery();
    std::optional<TDataModule1::FormColors> colors;
    if (dm.RefreshCountersOptions(&colors) && colors)
        Core::SetFormColors(this, colors->color1, colors->color2);
    if (!dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Counter_No")).isValid())
        Platform::messages().showMessage(s("خطأ قراءة العداد ") + QString::number(dm.DocType));
    const double discount = Core::FixedAccount(20);
    dm.DiscountAccount = discount > 0 ? qint64(discount) : 0;
    if (!dm.BlAcNext.isActive())
        dm.BlAcNext.open();
    applyColumns();
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    showCallersDocument(4);
    CBIncVat->setCurrentIndex(dm.fbills.isEmpty() ? 0
                                                  : dm.fbills.field(s("Bl_IncVat")).asInt() == 1);
    showLineCount();
}

void TPetrSaleBilF::closeEvent(QCloseEvent *event)
{
    DbeAcNum->setReadOnly(true);
    Documents::LinesWindow::closeEvent(event);
    if (event->isAccepted() && PetrSaleBilF == this) {
        PetrSaleBilF = nullptr;
        DataModule1->PetrSaleBilFOpen = false;
    }
}

QString TPetrSaleBilF::closingMessage()
{
    return Documents::CloseFuelSale(m_kaed).message;
}

void TPetrSaleBilF::formButtonsUpdated(const QString &)
{
    Button1->setEnabled(isEditing() && WwDbGrid1->hasFocus());
    Button2->setEnabled(isEditing() && wwDBGrid2->hasFocus());
    // No cancel or restore of a fuel bill: it is erased.
    BCancel->setVisible(false);
    BErase->setVisible(false);
    Platform::Dataset &bill = DataModule1->fbills;
    if (bill.isActive() && !bill.isEmpty())
        CBIncVat->setCurrentIndex(bill.field(s("Bl_IncVat")).asInt() == 1 ? 1 : 0);
    CBIncVat->setEnabled(isEditing());
    showLineCount();
}

// ---------------------------------------------------------------- header fields

bool TPetrSaleBilF::headerFieldLeft(QObject *watched)
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    if (watched == DbeAcNum) {
        DbeAcNumExit();
    } else if (watched == DbeCurPrice) {
        rateExit(DbeCurPrice, bill.field(s("Bl_cur")).asInt(), "Bl_CurPrice", QString());
    } else if (watched == DBEdit5) {
        rateExit(DBEdit5, accountCurrency(), "Bl_AcCurPr", s("*"));
    } else if (watched == DBEdit6) {
        if (DBEdit6->commit())
            WwDbGrid1Exit();
    } else if (watched == DBMemo1) {
        if (!DBMemo1->isReadOnly()) {
            Bsave->setEnabled(true);
            leaveToSave(DBMemo1);
        }
    } else {
        return false;
    }
    return true;
}

int TPetrSaleBilF::accountCurrency() const
{
    TDataModule1 &dm = *DataModule1;
    return dm.connection()
        .scalar(s("SELECT MS_CUR FROM Facmast WHERE MS_NUM = :a"),
                {{s("a"), dm.fbills.field(s("Bl_acno")).asFloat()}})
        .toInt();
}

bool TPetrSaleBilF::headerFieldDoubleClicked(QObject *watched)
{
    if (watched != DbeAcNum)
        return false;
    Core::PickAccountIntoBill(s("Bl_acno"));
    return true;
}

void TPetrSaleBilF::DbeAcNumExit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DbeAcNum->commit())
        return;
    Platform::Dataset &bill = dm.fbills;
    if (bill.field(s("Bl_acno")).asFloat() == 0) {
        Core::PickAccountIntoBill(s("Bl_acno"));
        if (!dm.SearchPicked && bill.field(s("Bl_acno")).asFloat() == 0) {
            DbeAcNum->setFocus();
            return;
        }
    }
    if (bill.isEditing())
        bill.post();
}

bool TPetrSaleBilF::headerComplete()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    if (bill.field(s("Bl_acno")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب تسجيل رقم الحساب"));
        DbeAcNum->setFocus();
        return false;
    }
    if (tag() == 0) {
        const int currency = bill.field(s("Bl_cur")).asInt();
        if (currency > 1 && bill.field(s("Bl_CurPrice")).asFloat() <= 0) {
            Platform::messages().showMessage(s("يجب ادخال سعر عملة الفاتورة") + QLatin1Char('\n')
                                             + Core::CurrencyName(currency) + s(" *"));
            DbeCurPrice->setFocus();
            return false;
        }
        const int ofAccount = accountCurrency();
        if (ofAccount > 1 && bill.field(s("Bl_AcCurPr")).asFloat() <= 0) {
            Platform::messages().showMessage(s("يجب ادخال سعر عملة الحساب") + QLatin1Char('\n')
                                             + Core::CurrencyName(ofAccount) + s(" **"));
            DBEdit5->setFocus();
            return false;
        }
    }
    if (bill.isEditing())
        bill.post();
    return true;
}

// ---------------------------------------------------------------- the lines

void TPetrSaleBilF::applyTotals()
{
    Documents::ApplyFuelTotals();
}

Platform::ColumnExit TPetrSaleBilF::leaveLineColumn(const QString &field)
{
    if (!isEditing() || WwDbGrid1->isReadOnly())
        return Platform::ColumnExit::allow();
    Documents::FuelExit exit = m_fuelLines.leave(field);
    if (exit.search == Documents::FuelExit::SearchItem
        && pickInto(DataModule1->fborder, "Or_InvNum", exit.search))
        exit = m_fuelLines.leave(s("Or_InvNum"));
    if (exit.totals)
        applyTotals();
    showLineCount();
    return {exit.allowed, QString(), exit.focusField};
}

Platform::ColumnExit TPetrSaleBilF::leaveCreditColumn(const QString &field)
{
    if (!isEditing() || wwDBGrid2->isReadOnly())
        return Platform::ColumnExit::allow();
    Documents::FuelExit exit = m_credits.leave(field);
    if (exit.search == Documents::FuelExit::SearchAccount) {
        if (pickInto(DataModule1->BlAcNext, "Be_Next", exit.search)) {
            exit = m_credits.leave(s("Be_Next"));
        } else {
            Platform::messages().showMessage(s("يجب إدخال رقم ح/الحساب") + QLatin1Char('\n')
                                             + s(" نقر مزدوج للبحث"));
        }
    }
    if (exit.totals)
        applyTotals();
    return {exit.allowed, QString(), exit.focusField};
}

bool TPetrSaleBilF::pickInto(Platform::Dataset &rows, const char *field,
                             Documents::FuelExit::Search search)
{
    TDataModule1 &dm = *DataModule1;
    const bool browse = dm.BrowseMode;
    const bool picked = search == Documents::FuelExit::SearchAccount
        ? Core::SearchWindows::pickAccount()
        : Core::SearchWindows::pickItem(Core::SearchWindows::ItemChoice::LineItem);
    dm.BrowseMode = browse;
    if (!picked)
        return false;
    if (rows.isEmpty() && !rows.isEditing())
        rows.append();
    else if (!rows.isEditing())
        rows.edit();
    const QVariant value = search == Documents::FuelExit::SearchAccount
        ? dm.facmast.field(s("MS_NUM")).value() : dm.finmast.field(s("M_NUM")).value();
    rows.field(s(field)).setValue(value);
    return true;
}

void TPetrSaleBilF::searchLine(Platform::DataGrid *grid)
{
    if (!isEditing())
        return;
    const QString field = grid->currentFieldName();
    if (grid == WwDbGrid1 && is(field, "Or_InvNum")) {
        if (pickInto(DataModule1->fborder, "Or_InvNum", Documents::FuelExit::SearchItem))
            leaveLineColumn(field);
    } else if (grid == wwDBGrid2 && is(field, "Be_Next")) {
        if (pickInto(DataModule1->BlAcNext, "Be_Next", Documents::FuelExit::SearchAccount))
            leaveCreditColumn(field);
    } else if (grid == wwDBGrid2 && is(field, "InVNum")) {
        if (pickInto(DataModule1->BlAcNext, "InVNum", Documents::FuelExit::SearchItem))
            leaveCreditColumn(field);
    }
}

bool TPetrSaleBilF::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in either grid, or in a cell being typed in it, leaves that grid.
    if (linesEscaped(WwDbGrid1, watched, event, [this] { linesEscape(); })
        || linesEscaped(wwDBGrid2, watched, event, [this] { creditsEscape(); }))
        return true;
    // Entering the total by the keyboard or a click (not back from a message box) needs the
    // account's rate first.
    if (event->type() == QEvent::FocusIn && watched == DBEdit2 && isEditing()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Platform::runReportingErrors([this] { accountRateGiven(accountCurrency(), DBEdit5); });
    }
    // While the bill is edited Esc elsewhere in the window does not close it. The key passes
    // here first for the window system's window, then for the control it goes to: only the
    // control's delivery is the window's to take (the grids' Esc above comes after the first).
    auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && isEditing() && widget && widget->window() == this
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    if (event->type() == QEvent::FocusOut && watched == wwDBGrid2 && isEditing()
        && !m_leavingField && !isFocusGoingToAbandon()
        && !wwDBGrid2->isAncestorOf(QApplication::focusWidget())) {
        const QScopedValueRollback<bool> guard(m_leavingField, true);
        Platform::runReportingErrors([this] { creditsExit(); });
    }
    return Documents::LinesWindow::eventFilter(watched, event);
}

// Esc in the fuel lines: a line with its item is stored, one without is dropped, and the
// keyboard goes to the total.
void TPetrSaleBilF::linesEscape()
{
    Platform::keepOrDropCurrentRow(DataModule1->fborder, [](Platform::Dataset &line) {
        return !line.field(s("Or_desc")).asString().isEmpty();
    });
    WwDbGrid1Exit();
    DBEdit2->setFocus();
}

// Esc in the credit sales: a row with its account is stored, one without is dropped, and the
// keyboard goes to the notes.
void TPetrSaleBilF::creditsEscape()
{
    Platform::keepOrDropCurrentRow(DataModule1->BlAcNext, [](Platform::Dataset &row) {
        return row.field(s("Be_Next")).asFloat() != 0;
    });
    creditsExit();
    Bsave->setEnabled(true);
    DBMemo1->setFocus();
}

void TPetrSaleBilF::creditsExit()
{
    if (!isEditing())
        return;
    wwDBGrid2->commitEditor();
    applyTotals();
    Button2->setEnabled(false);
}

void TPetrSaleBilF::Button2Click()
{
    Platform::Dataset &row = DataModule1->BlAcNext;
    if (!isEditing() || (row.isEmpty() && !row.isEditing()))
        return;
    if (row.state() == Platform::DatasetState::Insert)
        row.cancel();
    else
        row.deleteRecord();
    applyTotals();
}

// ---------------------------------------------------------------- the bill

void TPetrSaleBilF::BnewClick()
{
    TDataModule1 &dm = *DataModule1;
    dm.DocType = 1;
    if (!startNewDocument())
        return;
    Platform::Dataset &bill = dm.fbills;
    // The new bill is a fuel bill at once, so that the window's filter keeps showing it.
    bill.field(s("Bl_Class")).setValue(1);
    readPreviousType(true);
    Core::SetNewDocNumber(dm.DocType);
    if (!bill.isEditing())
        bill.edit();
    const bool pricesWithVat =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("IncVat")).toBool();
    CBIncVat->setCurrentIndex(pricesWithVat ? 1 : 0);
    bill.field(s("Bl_IncVat")).setValue(pricesWithVat ? 1 : 0);
    bill.field(s("Bl_vatpc"))
        .setValue(dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("VatPc")));
    const double cashBox = Core::GetCashAccount();
    if (cashBox > 0)
        bill.field(s("Bl_acno")).setValue(cashBox);
    bill.post();
    showLineCount();
    // The bill comes with its cash box: it can be saved once it has lines.
    Bsave->setEnabled(true);
    Dbedit1->setReadOnly(!dm.CanRenumber);
    if (dm.CanRenumber)
        Dbedit1->setFocus();
    else
        WwDbGrid1->setFocus();
}

void TPetrSaleBilF::BEditClick()
{
    TDataModule1 &dm = *DataModule1;
    dm.RefreshCountersOptions();
    Core::OpenBillItems();
    Core::SetFormEditMode(*this, false, s("BEdit"));
    readPreviousType(true);
    WwDbGrid1->setFocus();
}

void TPetrSaleBilF::BsaveClick()
{
    wwDBGrid2->commitEditor();
    if (saveWith([this] { Documents::SaveFuelSale(m_kaed); }))
        return;
    BNew->setEnabled(true);
    BNew->setFocus();
}
