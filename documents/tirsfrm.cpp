/*
 * Builds and runs the window for dispatches and the related documents that share its layout:
 * header, grid of lines, totals strip and bottom pages. One class serves several document types,
 * so the constructor creates the controls and FormShow then hides, titles and filters them by
 * DataModule1->DocType. The header is bound to dm.fbills. Leaving the account field enables saving
 * and may bring in lines from earlier documents, and the lines open once the date and, except for
 * transfers, the account are there. Saving, closing, erasing and totalling are handed to the
 * Documents functions, with m_kaed and m_sourcePicks carried between them.
 */
#include "tirsfrm.h"

#include "documents/billshowing.h"
#include "documents/dispatchprint.h"
#include "documents/dispatchsave.h"
#include "documents/tbilldeliveries.h"

#include "admin/menuwindows.h"
#include "core/balances.h"
#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/keyfilters.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/captions.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/latininput.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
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
#include <QVBoxLayout>

// FormShow fills this pointer, not the constructor, so a window that is built but not yet shown is
// not found through it. closeEvent and the destructor clear it.
TIrsFrm *IrsFrm = nullptr;

namespace {

// The literals hold Arabic text in UTF-8, so they are decoded explicitly rather than by a Latin-1
// conversion, which would garble them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The grid's columns in their order, with their titles and widths in characters.
const Documents::LineColumn Columns[] = {
    {"Or_InvNum", "رقم الصنف ", 10},  {"Or_desc", "إسم الصنف ", 35},   {"Or_unit", "الوحدة", 10},
    {"Or_JmlhQnt", "كمية الجملة", 9}, {"Or_Lenght", "طول", 5},          {"Or_Width", "عرض", 5},
    {"Or_Height", "إرتفاع", 5},       {"Or_Cntr", "العدد", 5},           {"Or_qnt", "الكمية ", 11},
    {"Or_qnt2", "بونص", 9},           {"Or_qnt3", "مرجع", 9},            {"Or_prc", "السعر ", 11},
    {"Or_descnt", "% الخصم", 6},      {"Or_prc2", "سعر بعد الخصم ", 10}, {"Or_total", "المجموع ", 12},
    {"Or_ExpDate", "ت.الصلاحية", 11}, {"Or_InvNo", "رقم المخزن", 8},     {"InvDesc", "اسم المخزن", 18},
    {"Or_OrigNo", "الرقم الأصلي", 16}, {"Or_Notes", "ملاحظات", 18},
};

} // namespace

TIrsFrm::TIrsFrm(QWidget *parent)
    : Documents::LinesWindow("IrsFrm", "الارســاليات",
                             linesTables({"Inventory", "InvMast", "INVExpDate", "FBordSNo"}), true,
                             parent)
{
    // The order matters: connectHandlers dereferences buttons and grids that exist only after
    // buildControls.
    buildControls();
    connectHandlers();
    finishCreation();
}

TIrsFrm::~TIrsFrm()
{
    // The comparison keeps the pointer when another instance has taken it over in its own
    // FormShow.
    if (IrsFrm == this)
        IrsFrm = nullptr;
}

// ---------------------------------------------------------------- controls

void TIrsFrm::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    auto *header = new QGroupBox(this);
    header->setObjectName(s("GroupBox2"));
    // buildHeaderFields hands back the grid that the rest of this method fills. Dbedit1 and the
    // date, currency, rate, account and name boxes are placed from here on without being created
    // in this method.
    QGridLayout *grid = buildHeaderFields(header);
    auto label = [header](const char *text) { return new QLabel(s(text), header); };
    Dbedit1->setStyleSheet(s("color: red; font-weight: bold;"));
    auto *time = boundEdit(header, "wwDBDateTimePicker2", "Bl_Time", true);
    auto *currencyName = boundLabel(header, "BlCurDesc");
    currencyName->setObjectName(s("LCurName"));
    // The object names given to captions and fields here are not decoration: FormShow looks
    // several of them up with findChild, so renaming one breaks its showing and hiding.
    currencyName->setMinimumWidth(80);
    DbeAdrs = boundEdit(header, "DbeAdrs", "Bl_adrs");
    auto *taxNumber = boundEdit(header, "DbeTaxno", "Bl_taxno");
    auto *accountCurrency = boundLabel(header, "BlAcCurDesc");
    accountCurrency->setObjectName(s("DBEdit4"));
    LBill = label("الفاتورة");
    DBText4 = boundLabel(header, "BL_bill");
    DBText4->setObjectName(s("DBText4"));

    grid->addWidget(label("رقم"), 0, 0);
    grid->addWidget(Dbedit1, 0, 1);
    grid->addWidget(label("التاريخ "), 0, 2);
    grid->addWidget(wwDBDateTimePicker1, 0, 3);
    grid->addWidget(label("الوقت"), 0, 4);
    grid->addWidget(time, 0, 5);
    auto *currencyLabel = label("العملة");
    currencyLabel->setObjectName(s("LCurrency"));
    auto *rateLabel = label("سعر العملة");
    rateLabel->setObjectName(s("LCurPrice"));
    grid->addWidget(currencyLabel, 0, 6);
    grid->addWidget(DBLCurrency, 0, 7);
    grid->addWidget(currencyName, 0, 8);
    grid->addWidget(rateLabel, 0, 9);
    grid->addWidget(DbeCurPrice, 0, 10);
    auto *accountLabel = label("رقم الحساب");
    accountLabel->setObjectName(s("LAcNum"));
    auto *nameLabel = label("اسم الحساب ");
    nameLabel->setObjectName(s("LName"));
    auto *addressLabel = label("العنوان ");
    addressLabel->setObjectName(s("LAdrs"));
    grid->addWidget(accountLabel, 1, 0);
    grid->addWidget(DbeAcNum, 1, 1);
    grid->addWidget(nameLabel, 1, 2);
    grid->addWidget(DbeName, 1, 3, 1, 3);
    auto *accountCurrencyLabel = label("عملة الحساب");
    grid->addWidget(accountCurrencyLabel, 1, 6);
    grid->addWidget(accountCurrency, 1, 7, 1, 2);
    grid->addWidget(LBill, 1, 9);
    grid->addWidget(DBText4, 1, 10);
    grid->addWidget(addressLabel, 2, 0);
    grid->addWidget(DbeAdrs, 2, 1, 1, 3);
    grid->addWidget(label("رقم المشتغل"), 2, 4);
    grid->addWidget(taxNumber, 2, 5);
    auto *projectLabel = label("المشروع");
    projectLabel->setObjectName(s("LProject"));
    auto *project = boundEdit(header, "DBEdit14", "Bl_Project");
    // The number box and the name list are bound to the same field, Bl_Project, so a project can
    // be typed by number or chosen by name. Only whole numbers can be typed.
    Core::setNumberInput(project, Core::NumberInput::Whole);
    auto *projectName = new Platform::DataLookupComboBox(header);
    projectName->setObjectName(s("DBLookupComboBox3"));
    projectName->setLookup(&dm.Projects, s("Num"), s("Name"));
    projectName->setDataField(&bill, s("Bl_Project"));
    grid->addWidget(projectLabel, 2, 6);
    grid->addWidget(project, 2, 7);
    grid->addWidget(projectName, 2, 8, 1, 3);
    grid->addWidget(LCopyOriginal, 0, 11, 3, 1);
    // Each caption goes with its field when a setting hides the field.
    const std::pair<QLabel *, QWidget *> captions[] = {
        {currencyLabel, DBLCurrency}, {rateLabel, DbeCurPrice}, {accountLabel, DbeAcNum},
        {nameLabel, DbeName}, {accountCurrencyLabel, accountCurrency}, {LBill, DBText4},
        {addressLabel, DbeAdrs}, {projectLabel, project}};
    for (const auto &[caption, field] : captions)
        caption->setBuddy(field);
    // The number boxes keep room for their whole value when the currency and bill boxes crowd
    // the header: an account number of ten digits and the time.
    const int digit = QFontMetrics(header->font()).horizontalAdvance(QLatin1Char('0'));
    // The widths follow the font: with digits 8 pixels wide the account box gets at least 8 * 10 +
    // 16 = 96 pixels and the time box 8 * 8 + 16 = 80.
    DbeAcNum->setMinimumWidth(digit * 10 + 16);
    time->setMinimumWidth(digit * 8 + 16);

    // The two stores of a transfer take the account's row, whose fields a transfer between
    // stores hides: captions and boxes in the header's columns, both boxes as wide as a store's
    // name and as high as the header's other boxes.
    LStore2 = label("مخزن الصادر");
    LStore1 = label("مخزن الوارد");
    DBLookupComboBox2 = new Platform::DataLookupComboBox(header);
    DBLookupComboBox2->setObjectName(s("DBLookupComboBox2"));
    DBLookupComboBox2->setLookup(&dm.INVENTORY, s("INVN_NO"), s("INVN_DESC"));
    // This box writes Bl_InvNo2 and the next one Bl_InvNo. Which of them is the sending store
    // depends on the document type; FormShow sets the captions to match.
    DBLookupComboBox2->setDataField(&bill, s("Bl_InvNo2"));
    DBLookupComboBox1 = new Platform::DataLookupComboBox(header);
    DBLookupComboBox1->setObjectName(s("DBLookupComboBox1"));
    DBLookupComboBox1->setLookup(&dm.INVENTORY, s("INVN_NO"), s("INVN_DESC"));
    DBLookupComboBox1->setDataField(&bill, s("Bl_InvNo"));
    // The width is measured from a sample store name in the header's font, with 40 pixels added
    // for the list's frame and arrow.
    const int storeWidth =
        QFontMetrics(header->font()).horizontalAdvance(s("مخزن البضاعة الجاهزة")) + 40;
    for (const auto &[caption, store] :
         {std::pair{LStore2, DBLookupComboBox2}, std::pair{LStore1, DBLookupComboBox1}}) {
        // The buddy link lets FormShow show or hide a store together with its caption. Both pairs
        // start hidden, because their cells are shared with the account's row.
        caption->setBuddy(store);
        store->setMinimumWidth(storeWidth);
        store->setFixedHeight(Dbedit1->sizeHint().height());
        store->setVisible(false);
        caption->setVisible(false);
    }
    // These cells, row 1 and columns 0 to 3, already hold the account and name with their
    // captions. That works only while one of the two sets is hidden, which FormShow ensures with
    // one flag, stores, used in opposite senses.
    grid->addWidget(LStore2, 1, 0);
    grid->addWidget(DBLookupComboBox2, 1, 1);
    grid->addWidget(LStore1, 1, 2);
    grid->addWidget(DBLookupComboBox1, 1, 3);
    m_headerGrid = grid;
    // Taken after every header widget has been placed: LCopyOriginal sits in column 11, so the
    // count is at least 12 and this index names the first column without a widget. FormShow
    // stretches that empty column to keep the others narrow, so a widget added to the header must
    // be placed before this line.
    m_spareColumn = grid->columnCount();
    layout->addWidget(header);

    buildLinesGrid(layout);
    WwDbGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);

    auto *strip = new QHBoxLayout;
    // The total also has a part in the keyboard path: Esc in the lines moves here, and leaving
    // this field enables Bsave, which a transfer without an account depends on.
    DbeTotal = boundEdit(this, "DbeTotal", "Bl_total", true);
    DbeTotal->setMaximumWidth(140);
    strip->addWidget(new QLabel(s("المبلغ الاجمالي"), this));
    strip->addWidget(DbeTotal);
    strip->addSpacing(12);
    for (const auto &[caption, field] : {std::pair{"ر.م", "Bl_SerNo"}, std::pair{"القيد", "Bl_rcrd"}}) {
        strip->addWidget(new QLabel(s(caption), this));
        auto *value = boundLabel(this, field);
        value->setMinimumWidth(90);
        value->setFrameShape(QFrame::StyledPanel);
        strip->addWidget(value);
        strip->addSpacing(12);
    }
    strip->addWidget(new QLabel(s("عدد الأصناف"), this));
    strip->addWidget(Label270);
    // The first member of each entry is a reference to the window's own pointer, so the loop below
    // assigns DBText10 to DBText14 themselves and not copies.
    const struct { Platform::DataLabel *&label; const char *name; const char *field; } sums[] = {
        {DBText10, "DBText10", "SOrdQnt"}, {DBText12, "DBText12", "SOrdcntr"},
        {DBText13, "DBText13", "SOrdWidth"}, {DBText14, "DBText14", "SOrdHeight"}};
    for (const auto &sum : sums) {
        sum.label = Platform::boundLabel(this, DataModule1->QSumOrdQnt, s(sum.field), s(sum.name));
        sum.label->setMinimumWidth(70);
        sum.label->setFrameShape(QFrame::StyledPanel);
        // The sums start hidden; nothing in this method shows them again.
        sum.label->hide();
        strip->addSpacing(8);
        strip->addWidget(sum.label);
    }
    strip->addStretch(1);
    strip->addWidget(Button1);
    layout->addLayout(strip);

    auto *bottom = new QHBoxLayout;
    GBTimeCar = new QGroupBox(s("السائق والسيارة"), this);
    GBTimeCar->setObjectName(s("GBTimeCar"));
    auto *driver = new QGridLayout(GBTimeCar);
    DBEdit5 = boundEdit(GBTimeCar, "DBEdit5", "Bl_Car");
    DBEdit6 = boundEdit(GBTimeCar, "DBEdit6", "Bl_Driver");
    driver->addWidget(new QLabel(s("رقم السيارة"), GBTimeCar), 0, 0);
    driver->addWidget(DBEdit5, 0, 1);
    driver->addWidget(new QLabel(s("اسم السائق"), GBTimeCar), 1, 0);
    driver->addWidget(DBEdit6, 1, 1);
    driver->setRowStretch(2, 1);
    bottom->addWidget(GBTimeCar);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(s("TabSheet1"));
    auto *notes = new QGridLayout(TabSheet1);
    DBMemo1 = new Platform::DataMemo(TabSheet1);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&bill, s("Bl_note"));
    notes->addWidget(DBMemo1, 0, 0, 2, 1);
    const struct { const char *caption; const char *field; } facts[] = {
        {"المستخدم", "Bl_user"}, {"إرسالية مقابلة", "Bl_dlvry"}, {"إنشاء", "CrDate"},
        {"تعديل", "UpdDate"}};
    // Two lines of facts: the page stays low, the lines keep the height.
    int place = 0;
    for (const auto &fact : facts) {
        // Facts fill two rows, then move two columns to the right. Places 0 and 1 put their
        // captions in column 1 and values in column 2, on rows 0 and 1; places 2 and 3 use columns
        // 3 and 4. The values therefore stand in columns 2 and 4, which get a minimum width below.
        notes->addWidget(new QLabel(s(fact.caption), TabSheet1), place % 2, 1 + place / 2 * 2);
        notes->addWidget(boundLabel(TabSheet1, fact.field), place % 2, 2 + place / 2 * 2);
        ++place;
    }
    Panel6 = new QFrame(TabSheet1);
    Panel6->setObjectName(s("Panel6"));
    auto *panel6 = new QHBoxLayout(Panel6);
    panel6->setContentsMargins(0, 0, 0, 0);
    Button2 = new QPushButton(s("ترحيل الأسعار الواردة لملف اسعار البيع"), Panel6);
    Button2->setObjectName(s("Button2"));
    panel6->addWidget(Button2);
    // The panel spans all five columns, the memo and the two caption and value pairs. A further
    // pair of facts would need a wider span.
    notes->addWidget(Panel6, 2, 0, 1, 5);
    notes->setColumnStretch(0, 3);
    for (int column : {2, 4})
        notes->setColumnMinimumWidth(column, 100);
    // Vehicles of the users database.
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(s("TabSheet2"));
    auto *cars = new QVBoxLayout(TabSheet2);
    cars->setContentsMargins(2, 2, 2, 2);
    wwDBGrid2 = new Platform::DataGrid(TabSheet2);
    wwDBGrid2->setObjectName(s("wwDBGrid2"));
    wwDBGrid2->setReadOnly(true);
    // Dm1F may be null; the grid then stays without a dataset and columns, and carPicked does
    // nothing.
    if (Dm1F) {
        wwDBGrid2->setDataset(&Dm1F->QCars);
        // The trailing space in "CarNum " belongs to the field name as it is used throughout,
        // here, in the titles and in carPicked. Trimming it in one place would break the match.
        wwDBGrid2->setColumns({s("SerNo"), s("CarNum "), s("DriverName"), s("CarName"),
                               s("CarModel")});
        const char *const titles[][2] = {{"SerNo", "م"}, {"CarNum ", "رقم السيارة"},
                                         {"DriverName", "السائق"}, {"CarName", "اسم السيارة"},
                                         {"CarModel", "الموديل"}};
        for (const auto &title : titles)
            wwDBGrid2->setColumnTitle(s(title[0]), s(title[1]));
    }
    cars->addWidget(wwDBGrid2);
    // The item's earlier prices for the account and its figures.
    buildPricesParts(PageControl1);
    auto *prices = new QHBoxLayout(TabSheet3);
    prices->setContentsMargins(2, 2, 2, 2);
    prices->addWidget(AcSanfGr, 1);
    auto *panel = new QGridLayout(Panel4);
    panel->setContentsMargins(6, 2, 6, 2);
    panel->setVerticalSpacing(1);
    auto *purchase = new QLabel(s("آخر سعر شراء ع.م"), Panel4);
    purchase->setObjectName(s("LPurchase"));
    auto *purchase2 = new QLabel(s("آخر سعر شراء ع.أ"), Panel4);
    purchase2->setObjectName(s("LPurchase2"));
    panel->addWidget(new QLabel(s("رصيد المخزن"), Panel4), 0, 0);
    panel->addWidget(Label22, 0, 1);
    panel->addWidget(purchase, 1, 0);
    panel->addWidget(Label24, 1, 1);
    panel->addWidget(purchase2, 2, 0);
    panel->addWidget(Label38, 2, 1);
    panel->addWidget(new QLabel(s("سعر البيع"), Panel4), 3, 0);
    panel->addWidget(Label25, 3, 1);
    panel->addWidget(Label37, 3, 2);
    prices->addWidget(Panel4);
    // This grid is itself a page of the tab control, without a sheet around it, so FormShow finds
    // its tab by asking for the index of the grid.
    wwDBGrid3 = buildSerialGrid(PageControl1, "wwDBGrid3");
    // The order of these calls is the order of the tabs. FormShow looks pages up with indexOf and
    // never by a fixed number, so the tabs can be reordered here alone.
    PageControl1->addTab(TabSheet1, s("ملاحظات"));
    PageControl1->addTab(TabSheet2, s("السيارات"));
    PageControl1->addTab(TabSheet3, s("الاسعار"));
    PageControl1->addTab(wwDBGrid3, s("رقم المنتج"));
    // The cap gives the spare height of the window to the lines grid instead of the pages.
    PageControl1->setMaximumHeight(170);
    bottom->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    buildButtons(layout, {}, {}, 1200);
    // Tab goes through the header as it is laid out, row by row, on to the lines: the stores of
    // a transfer take the account's row. Enter on the account goes straight to the lines
    // (enterGoesToLines).
    QWidget *previous = Dbedit1;
    // One chain serves both layouts, since Qt passes over hidden widgets when Tab is pressed: a
    // transfer between stores skips the account boxes and other documents skip the store boxes.
    // The pairs must be linked from first to last, as setTabOrder places each widget after one
    // that is already in the chain.
    for (QWidget *next :
         {static_cast<QWidget *>(wwDBDateTimePicker1), static_cast<QWidget *>(time),
          static_cast<QWidget *>(DBLCurrency), static_cast<QWidget *>(DbeCurPrice),
          static_cast<QWidget *>(DBLookupComboBox2), static_cast<QWidget *>(DBLookupComboBox1),
          static_cast<QWidget *>(DbeAcNum), static_cast<QWidget *>(DbeName),
          static_cast<QWidget *>(DbeAdrs), static_cast<QWidget *>(taxNumber),
          static_cast<QWidget *>(project), static_cast<QWidget *>(projectName),
          static_cast<QWidget *>(WwDbGrid1)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    // Compact panels leave the lines their rows on an 800-pixel screen, also for the types
    // whose header takes more lines.
    Platform::compactLayouts(this);
    resize(1240, 700);
}

void TIrsFrm::connectHandlers()
{
    // Wraps a handler so that an exception it throws ends in runReportingErrors and does not pass
    // through Qt's signal delivery, which does not support that. The inner lambda holds the
    // handler by value, because run itself is gone once this method returns.
    auto run = [this](void (TIrsFrm::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BNew, &QPushButton::clicked, this, run(&TIrsFrm::BnewClick));
    connect(BEdit, &QPushButton::clicked, this, run(&TIrsFrm::BEditClick));
    connect(Bsave, &QPushButton::clicked, this, run(&TIrsFrm::BsaveClick));
    connect(BErase, &QPushButton::clicked, this, run(&TIrsFrm::BEraseClick));
    connect(BFind, &QPushButton::clicked, this, run(&TIrsFrm::BFindClick));
    connect(BPrint, &QPushButton::clicked, this, run(&TIrsFrm::BPrintClick));
    connect(Button2, &QPushButton::clicked, this, run(&TIrsFrm::Button2Click));
    // The index sent with the signal is ignored; carPicked reads the current record of QCars
    // instead.
    connect(wwDBGrid2, &QAbstractItemView::doubleClicked, this, [this] {
        Platform::runReportingErrors([this] { carPicked(); });
    });
}

bool TIrsFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Esc pressed in the lines while a document is being edited is taken here. Any other key,
    // or Esc outside editing, goes on to the base class.
    if (event->type() == QEvent::KeyPress && watched == WwDbGrid1 && isEditing()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Esc in the lines ends the line and goes to the total; the window stays.
        Platform::runReportingErrors([this] {
            // The cell being typed in is committed before the exit handling, so that its value is
            // in the record when the line is finished. The focus moves last, once the line has
            // been dealt with.
            WwDbGrid1->commitEditor();
            WwDbGrid1Exit();
            DbeTotal->setFocus();
        });
        // Consumes the key, so that it does not go on to the grid or to the window's own handling
        // of Esc.
        return true;
    }
    return Documents::LinesWindow::eventFilter(watched, event);
}

bool TIrsFrm::headerComplete()
{
    // Decides whether the header is ready for lines. It checks in order: a valid date, then the
    // posting of pending header edits, then the account check in linesOpen. A failed check puts
    // the focus on the field to be filled.
    TDataModule1 &dm = *DataModule1;
    if (!dm.fbills.field(s("Bl_date")).asDate().isValid()) {
        wwDBDateTimePicker1->setFocus();
        return false;
    }
    // The post comes before the account check, so header edits are posted even when linesOpen then
    // refuses for want of an account.
    if (dm.fbills.isEditing())
        dm.fbills.post();
    return linesOpen();
}

bool TIrsFrm::linesOpen()
{
    // Transfer types pass without an account. Every other type needs an account number above zero;
    // otherwise the message is shown and the focus goes to the account.
    TDataModule1 &dm = *DataModule1;
    if (!Documents::IsTransferType(dm.DocType) && dm.fbills.field(s("Bl_acno")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب تسجيل رقم الحساب2"));
        DbeAcNum->setFocus();
        return false;
    }
    return true;
}

bool TIrsFrm::showsItemFigures() const
{
    // False only for a transfer while sub-stores are in use, the same case in which FormShow hides
    // Panel4 with the item's figures.
    return !Documents::IsTransferType(DataModule1->DocType) || !DataModule1->UseSubStores;
}

void TIrsFrm::BPrintClick()
{
    // The report is passed as a function, so printWith decides when it is built.
    printWith([] { return Documents::dispatchReport(); });
}

bool TIrsFrm::headerFieldLeft(QObject *watched)
{
    // A true result means the field was handled here; false tells the caller that this class has
    // nothing to do for it. Only leaving the account, the rate or the total has an effect.
    if (watched == DbeAcNum)
        DbeAcNumExit();
    else if (watched == DbeCurPrice)
        rateExit(DbeCurPrice, DataModule1->fbills.field(s("Bl_cur")).asInt(), "Bl_CurPrice",
                 QString());
    else if (watched == DbeTotal)
        Bsave->setEnabled(true);   // a transfer has no account whose exit would do it
    else
        return false;
    return true;
}

QWidget *TIrsFrm::enterGoesToLines() const
{
    return DbeAcNum;
}

bool TIrsFrm::headerFieldDoubleClicked(QObject *watched)
{
    if (watched != DbeAcNum)
        return false;
    // Double-clicking opens the same account search that DbeAcNumExit starts when the field is
    // left empty.
    DbeAcNumDblClick();
    return true;
}

void TIrsFrm::formButtonsUpdated(const QString &)
{
    // Button1 works on the grid's current line, so it is enabled only when a document is being
    // edited and the grid has the focus at this moment. The button name passed in does not matter.
    Button1->setEnabled(isEditing() && WwDbGrid1->hasFocus());
    showLineCount();
}

// ---------------------------------------------------------------- showing and closing

void TIrsFrm::FormShow()
{
    // From here on everything is fitted to the document type found in dm.DocType at the moment of
    // showing, so the caller must set it beforehand.
    IrsFrm = this;
    TDataModule1 &dm = *DataModule1;
    const int type = dm.DocType;
    const bool transfer = Documents::IsTransferType(type);
    // Transfers and types 60 to 63 have no driver or vehicle, so both the box and the page of
    // vehicles go. Type 62, for example, shows neither.
    const bool noDriver = transfer || (type >= 60 && type <= 63);
    GBTimeCar->setVisible(!noDriver);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), !noDriver);
    // An open list is read again and a closed one is opened, so vehicles added since the last
    // showing appear. The lookup lists below are treated the same way.
    if (!noDriver && Dm1F)
        Dm1F->QCars.isActive() ? Dm1F->QCars.requery() : Dm1F->QCars.open();
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {type}, s("Desc"));
    setWindowTitle(s("تسجيل : ") + name.toString() + s(" [ ") + dm.CurGroupName + s(" ]"));
    // Limits the bills to one type, for example bl_type=62. It is set before showCallersDocument
    // so that the document is looked for among that type only.
    dm.fbills.setFilter(s("bl_type=") + QString::number(type));
    std::optional<TDataModule1::FormColors> colors;
    // The window is recoloured only when the refresh succeeds and has also delivered colours;
    // otherwise it keeps those it has.
    if (dm.RefreshCountersOptions(&colors) && colors)
        Core::SetFormColors(this, colors->color1, colors->color2);
    for (Platform::Dataset *names : {&dm.TCurType, &dm.Projects, &dm.INVENTORY})
        names->isActive() ? names->requery() : names->open();
    for (const char *widget : {"DBEdit14", "DBLookupComboBox3"})
        Platform::setVisibleWithCaption(findChild<QWidget *>(s(widget)), dm.ShowProject);
    PageControl1->setTabVisible(PageControl1->indexOf(wwDBGrid3), dm.ShowSerNo);
    // The panel holds Button2, which posts quotation prices, so it appears for type 62 alone.
    Panel6->setVisible(type == 62);
    // Purchase prices are shown only to an administrator or a user with PurchaseAllRight. Values
    // and captions are hidden alike; the two captions have no member and are found by their object
    // names.
    const bool purchasePrices = dm.IsAdmin || dm.PurchaseAllRight;
    for (QWidget *widget : {static_cast<QWidget *>(Label24), static_cast<QWidget *>(Label38),
                            findChild<QWidget *>(s("LPurchase")),
                            findChild<QWidget *>(s("LPurchase2"))})
        widget->setVisible(purchasePrices);
    // The consuming document is called a dispatch for types above 25 and an invoice otherwise:
    // type 30 gets the first caption, type 21 the second.
    LBill->setText(type > 25 ? s("الإرسالية") : s("الفاتورة"));
    // Only a transfer with sub-stores in use swaps the account's row for the two stores. A
    // transfer without sub-stores keeps the account fields.
    const bool stores = transfer && dm.UseSubStores;
    for (QWidget *store : {DBLookupComboBox2, DBLookupComboBox1})
        Platform::setVisibleWithCaption(store, stores);
    // Fewer boxes than the header has room for keep their own widths, as in the other
    // documents, rather than spreading over the window.
    m_headerGrid->setColumnStretch(m_spareColumn, stores ? 1 : 0);
    // A transfer between stores has no account: its fields go with their captions, and so does
    // the document consuming it, which only a document of an account can have.
    for (const char *widget : {"DbeAcNum", "DbeName", "DbeAdrs", "DBEdit4", "DBText4"})
        Platform::setVisibleWithCaption(findChild<QWidget *>(s(widget)), !stores);
    if (stores) {
        Panel4->setVisible(false);
        // The captions change places, not the boxes. For type 30 Bl_InvNo2 is the outgoing store
        // and Bl_InvNo the incoming one; for the other transfer types it is the reverse. Code
        // reading these fields must take the type into account.
        LStore2->setText(type == 30 ? s("مخزن الصادر") : s("مخزن الوارد"));
        LStore1->setText(type == 30 ? s("مخزن الوارد") : s("مخزن الصادر"));
    }
    // Currency and rate appear for types 20 to 23 only.
    const bool currency = type >= 20 && type <= 23;
    for (const char *widget : {"DBLCurrency", "LCurName", "DbeCurPrice"})
        Platform::setVisibleWithCaption(findChild<QWidget *>(s(widget)), currency);
    applyColumns();
    PageControl1->setCurrentWidget(TabSheet1);
    Button1->setEnabled(false);
    showCallersDocument(4);
    if (tag() == 9) {
        // A new order or dispatch made from the quotation or order the caller named.
        BnewClick();
        // BnewClick has to come first, because the source's contents go into the new document it
        // starts.
        Documents::StartDispatchFromSource(dm.OpenBillSerNo);
        // Enabled by hand, since the account came from the source and the user has not left the
        // account field, which would otherwise enable saving.
        Bsave->setEnabled(true);
        Dbedit1->setFocus();
    }
    showLineCount();
}

void TIrsFrm::applyColumns()
{
    TDataModule1 &dm = *DataModule1;
    // These two options are kept per document type in Counters. A value that is not there converts
    // to false, which leaves the column out.
    const bool originalNumbers =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrgnNo")).toBool();
    const bool notes =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrdrNotes")).toBool();
    // Each pair ties a column to the condition for showing it. Or_qnt3 appears for type 32 only,
    // and Or_Cntr when either of two settings asks for it. Columns such as Or_prc have no
    // condition here. The names must match those in Columns.
    applyLineColumns(Columns,
                     {
                         {"Or_InvNo", dm.UseSubStores},
                         {"InvDesc", dm.UseSubStores},
                         {"Or_OrigNo", originalNumbers},
                         {"Or_Notes", notes},
                         {"Or_JmlhQnt", dm.ShowJmlhQnt},
                         {"Or_qnt2", dm.ShowBonus},
                         {"Or_qnt3", dm.DocType == 32},
                         {"Or_Lenght", dm.SnfLenght},
                         {"Or_Width", dm.SnfWidth},
                         {"Or_Height", dm.SnfHeight},
                         {"Or_Cntr", dm.SnfCntr || dm.ShowCntr},
                         {"Or_ExpDate", dm.ExpDate},
                     },
                     {"Or_desc", "InvDesc", "Or_prc2"});
    titleWorkTypeColumns(false);
    // The quantity is shown with three decimals, so 12.5 reads 12.500. findField is used because
    // it gives a null pointer when the field is absent, and the format is then skipped.
    if (Platform::Field *quantity = dm.fborder.findField(s("Or_qnt")))
        quantity->setDisplayFormat(s("#####0.000"));
}

void TIrsFrm::closeEvent(QCloseEvent *event)
{
    Documents::LinesWindow::closeEvent(event);
    if (IrsFrm == this)
        IrsFrm = nullptr;
}

QString TIrsFrm::closingMessage()
{
    // Closing gets the same working data, source and picks as saving in BsaveClick, so both act on
    // the same document. Only the message of the result is passed on.
    return Documents::CloseDispatch(m_kaed, conversionSource(), m_sourcePicks).message;
}

void TIrsFrm::applyTotals()
{
    Documents::ApplyDispatchTotals();
}

void TIrsFrm::markCancelled(bool cancelled)
{
    Documents::CancelDispatch(cancelled);
}

// ---------------------------------------------------------------- the document

qint64 TIrsFrm::conversionSource() const
{
    // Tag 9 marks a window opened to make a document from another one. Zero tells the save and the
    // closing that there is no such source.
    return tag() == 9 ? DataModule1->LinkSerNo : 0;
}

void TIrsFrm::BnewClick()
{
    TDataModule1 &dm = *DataModule1;
    // When no new document is started, nothing below may run: a number must not be given out and
    // the focus stays where it is.
    if (!startNewDocument())
        return;
    readPreviousType(true);
    Core::SetNewDocNumber(dm.DocType);
    // The number can be typed over only with CanRenumber. The focus below follows the same
    // setting: it goes to the number when it can be changed and otherwise to the date.
    Dbedit1->setReadOnly(!dm.CanRenumber);
    showLineCount();
    if (dm.CanRenumber)
        Dbedit1->setFocus();
    else
        wwDBDateTimePicker1->setFocus();
}

void TIrsFrm::BEditClick()
{
    TDataModule1 &dm = *DataModule1;
    dm.RefreshCountersOptions();
    Core::OpenBillItems();
    Core::SetFormEditMode(*this, false, s("BEdit"));
    readPreviousType(true);
    AcSanfGr->setVisible(false);
    Dbedit1->setReadOnly(false);
    // A transfer may have its account field hidden, so editing starts at the date there and at the
    // account elsewhere.
    if (Documents::IsTransferType(dm.DocType))
        wwDBDateTimePicker1->setFocus();
    else
        DbeAcNum->setFocus();
}

void TIrsFrm::BsaveClick()
{
    // The save is passed as a function so that saveWith can run it inside its own handling. A true
    // result ends the click here; otherwise the notes page comes to the front and the focus goes
    // to BNew, if it is enabled.
    if (saveWith([this] { Documents::SaveDispatch(m_kaed, conversionSource(), m_sourcePicks); }))
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TIrsFrm::BEraseClick()
{
    TDataModule1 &dm = *DataModule1;
    dm.RefreshCountersOptions();
    // Answering no skips only the deletion; the buttons and the line count are brought up to date
    // in both cases.
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        Documents::EraseDispatch();
    BNew->setEnabled(true);
    Core::FormButtonAction(dm.fbills, *this, s("BDel"));
    showLineCount();
}

void TIrsFrm::BFindClick()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    // Without an open bill, or with an account of zero, there is nothing to list, and the click
    // ends silently.
    if (!bill.isActive() || bill.isEmpty())
        return;
    const double account = bill.field(s("Bl_acno")).asFloat();
    if (account == 0)
        return;
    // The account goes in as a bound parameter, and its name is fetched only to be handed to the
    // list along with the number.
    const QVariant name = dm.connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"), {{s("a"), account}});
    // DocType is shared by all windows through the data module, and the list opened below may
    // change it. It is put back afterwards so that this window goes on working with its own type.
    const int type = dm.DocType;
    Admin::openRegisteredWindow(s("TIrsListf"), this, 2, QString(),
                                {{s("Account"), account}, {s("AccountName"), name.toString()}});
    dm.DocType = type;
}

void TIrsFrm::Button2Click()
{
    const int posted = Documents::PostQuotationPrices();
    Q_UNUSED(posted);
}

void TIrsFrm::DbeAcNumDblClick()
{
    TDataModule1 &dm = *DataModule1;
    const int type = dm.DocType;
    // Sets which class of accounts the search offers: 2 for types 20, 32, 60 and 62, and 3 for
    // types 21, 61 and 63. Other types leave the setting as it is.
    if (type == 20 || type == 32 || type == 60 || type == 62)
        dm.AcSearchClassif = 2;
    else if (type == 21 || type == 61 || type == 63)
        dm.AcSearchClassif = 3;
    Core::PickAccountIntoBill(s("Bl_acno"));
}

void TIrsFrm::DbeAcNumExit()
{
    TDataModule1 &dm = *DataModule1;
    // Leaving the account stops here when the typed value cannot be committed, so neither the
    // search nor saving starts from a value that was not accepted.
    if (!DbeAcNum->commit())
        return;
    Platform::Dataset &bill = dm.fbills;
    if (bill.field(s("Bl_acno")).asFloat() == 0) {
        DbeAcNumDblClick();
        // The focus returns to the account only when nothing was picked and the field is still
        // zero. Bsave is not enabled on this path.
        if (!dm.SearchPicked && bill.field(s("Bl_acno")).asFloat() == 0) {
            DbeAcNum->setFocus();
            return;
        }
    }
    Bsave->setEnabled(true);
    // A document whose type has a source type offers the open sources of its account; the
    // lines taken in have the keyboard.
    if (tag() != 9 && !BNew->isEnabled() && dm.PrevDocType > 0
        && TBillDeliveries::offer(this, m_sourcePicks, DBMemo1->isEnabled()) > 0) {
        // The lines taken in change the sums, so the totals are worked out again before the count
        // is shown and the focus moves to the grid.
        Documents::ApplyDispatchTotals();
        showLineCount();
        WwDbGrid1->setFocus();
    }
}

void TIrsFrm::carPicked()
{
    // A double click counts only while a document is being edited and there is a vehicle to take.
    if (!isEditing() || !Dm1F || Dm1F->QCars.isEmpty())
        return;
    Platform::Dataset &bill = DataModule1->fbills;
    // The bill may have been posted since editing began, for example by headerComplete, so its
    // record is put back into edit state before values are set.
    if (!bill.isEditing())
        bill.edit();
    // Vehicle and driver are written together and replace whatever was typed in the two boxes.
    bill.field(s("Bl_Car")).setValue(Dm1F->QCars.field(s("CarNum ")).value());
    bill.field(s("Bl_Driver")).setValue(Dm1F->QCars.field(s("DriverName")).value());
}
