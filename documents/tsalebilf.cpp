#include "tsalebilf.h"

#include "documents/billtotals.h"
#include "documents/pointofsale.h"
#include "documents/tbilist.h"

#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/priceformat.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/field.h"
#include "platform/devices/codesource.h"
#include "platform/devices/keyboardscanner.h"
#include "platform/devices/serialscanner.h"
#include "platform/devices/workstationdevices.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/gridcell.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TSaleBilF *SaleBilF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The point of sale's line columns, with their titles and widths in characters.
const Documents::LineColumn Columns[] = {
    {"Or_OrigNo", "باركود", 16},  {"Or_desc", "إسم الصنف ", 30}, {"Or_qnt", "الكمية ", 9},
    {"Or_prc", "السعر ", 10},     {"Or_total", "المجموع ", 11},   {"Or_offer", "سعر البيع", 10},
    {"Or_Notes", "ملاحظات", 18},
};

constexpr int GroupColumns = 2;
// The width of the groups and items panel: room for the items' names beside their number, and
// their balance and price in millions.
constexpr int GroupsPanelWidth = 344;
// The rows of group buttons shown at once; more scroll.
constexpr int GroupRowsShown = 4;

bool is(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TSaleBilF::TSaleBilF(QWidget *parent)
    : Tbillform(parent)
{
    setObjectName(s("SaleBilF"));
    buildPointOfSale();
}

TSaleBilF::~TSaleBilF()
{
    if (SaleBilF == this)
        SaleBilF = nullptr;
}

// ---------------------------------------------------------------- controls

void TSaleBilF::buildPointOfSale()
{
    // The bill window's document goes to the right; the item groups to the left, the item's
    // prices and balances under them.
    const SidePanelRow side = placeDocumentOnRight();
    QHBoxLayout *outer = side.row;

    auto *left = new QWidget(this);
    left->setObjectName(s("PanelGroups"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    GroupBox5Groups = new QGroupBox(s("التصنيفات"), left);
    GroupBox5Groups->setObjectName(s("GroupBoxGroups"));
    auto *groupsBox = new QVBoxLayout(GroupBox5Groups);
    groupsBox->setContentsMargins(4, 4, 4, 4);
    // However many groups a company has, their buttons scroll in a few rows' height: the items
    // under them keep their room and the window its height.
    m_groupsScroll = buildGroupButtons(GroupBox5Groups, "GroupsScroll");
    groupsBox->addWidget(m_groupsScroll);
    GroupButtons = new QButtonGroup(this);
    GroupButtons->setExclusive(true);
    leftLayout->addWidget(GroupBox5Groups);
    GroupBox4 = new QGroupBox(s("الأصناف"), left);
    GroupBox4->setObjectName(s("GroupBox4"));
    auto *itemsLayout = new QVBoxLayout(GroupBox4);
    itemsLayout->setContentsMargins(4, 4, 4, 4);
    // The number's title in two lines leaves the name, beside figures in the millions, room
    // for its title and more of the name.
    ItemsGrid = buildItemsGrid(GroupBox4, "wwDBGrid2Items",
                               {s("رقم\nالصنف"), s("اسم الصنف"), s("الرصيد"), s("السعر")});
    ItemsGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ItemsGrid->horizontalHeader()->setMinimumSectionSize(30);
    fitItemFigures();
    ItemsGrid->installEventFilter(this);
    itemsLayout->addWidget(ItemsGrid, 1);
    leftLayout->addWidget(GroupBox4, 1);
    leftLayout->addWidget(side.prices);

    // The line count, the delete-line and quantity buttons and the scanner's note under the
    // items, not over the totals: the totals' four rows keep the window's height.
    BitBtn2 = addButton("BitBtn2", "كمية -1", "نقص الكمية -1", left);
    BitBtn3 = addButton("BitBtn3", "كمية +1", "زيادة الكمية +1", left);
    Button1->setObjectName(s("BitBtn1"));
    LineStrip->removeWidget(Button1);
    QWidget *lineCount = LineStrip->parentWidget();
    TotalsColumn->removeWidget(lineCount);
    leftLayout->addWidget(lineCount);
    auto *lineButtons = new QHBoxLayout;
    for (QPushButton *button : {Button1, BitBtn2, BitBtn3})
        lineButtons->addWidget(button);
    leftLayout->addLayout(lineButtons);
    LScanner = new QLabel(left);
    LScanner->setObjectName(s("LScanner"));
    LScanner->setStyleSheet(s("color: maroon;"));
    // A long note is cut, never widening the window.
    LScanner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    leftLayout->addWidget(LScanner);
    left->setFixedWidth(GroupsPanelWidth);
    outer->addWidget(left);
    for (QPushButton *button : {BitBtn2, BitBtn3}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setEnabled(false);
    }

    // What the point of sale does not have of the bill window: currencies, cancel and restore,
    // the find (F9), the voucher button and the journal entry button, the salesman, cash and
    // serial-number pages, the service. Its Del button erases.
    for (QWidget *widget : findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        static const QStringList hidden{
            s("DBLCurrency"), s("DbeCurPrice"), s("DBEdit5"), s("DbeTaxno"),
            s("wwDBDateTimePicker3"), s("CBIncVat"), s("LProject"), s("DBEdit14"),
            s("DBLookupComboBox1"), s("DBEdit11"), s("DBEdit12")};
        if (hidden.contains(name))
            widget->setVisible(false);
    }
    if (auto *header = findChild<QWidget *>(s("GroupBox2"))) {
        static const QStringList captions{s("العملة"), s("سعر العملة"), s("عملة الحساب"),
                                          s("رقم المشتغل"), s("تاريخ إستحقاق")};
        for (QLabel *label : header->findChildren<QLabel *>())
            if (captions.contains(label->text())
                || (label->objectName().isEmpty() && label->text().isEmpty()
                    && qobject_cast<Platform::DataLabel *>(label)))
                label->setVisible(false);
        for (Platform::DataLabel *name : header->findChildren<Platform::DataLabel *>())
            name->setVisible(false);
    }
    for (QLabel *label : GroupBox5->findChildren<QLabel *>())
        if (label->text() == s("الخدمة %") || label->text() == s("مبلغ الخدمة"))
            label->setVisible(false);
    leaveOut({BCancel, BErase, BFind, BSand, BShowKaed});
    moveProfitToSalePage();
    arrangeSalePage("للــــــــــدفــــــــــع", 4);
    keepSaleAmountsWhole();
    BDel->disconnect(this);
    BDel->setText(s("Del"));
    BDel->setToolTip(s("حذف "));
    BCancel->setToolTip(s("تجاهل "));

    auto run = [this](void (TSaleBilF::*handler)()) {
        return [this, handler] {
            Platform::runReportingErrors([this, handler] { (this->*handler)(); });
        };
    };
    connect(BDel, &QPushButton::clicked, this, run(&TSaleBilF::BDelClick));
    connect(BitBtn2, &QPushButton::clicked, this, run(&TSaleBilF::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, run(&TSaleBilF::BitBtn3Click));
    connect(GroupButtons, &QButtonGroup::idClicked, this, run(&TSaleBilF::PageControl1Change));
    connect(ItemsGrid, &QTableWidget::cellDoubleClicked, this, run(&TSaleBilF::wwDBGrid2DblClick));
    connect(WwDbGrid1, &QAbstractItemView::doubleClicked, this, run(&TSaleBilF::LineGridDblClick));
    connect(BEdit, &QPushButton::clicked, this, [this] { updateLineButtons(); });
    connect(WwDbGrid1, &Platform::DataGrid::entered, this, [this] {
        updateLineButtons();
        if (!m_itemAdded || !linesEditable())
            return;
        m_itemAdded = false;
        QTimer::singleShot(0, this, [this] { WwDbGrid1->setCurrentField(s("Or_qnt")); });
    });
    // A line is started by its barcode.
    WwDbGrid1->setEntryField(s("Or_OrigNo"));
    // A keyboard scanner types into the barcode column.
    m_keyboardScanner = new Platform::Devices::KeyboardScanner(
        WwDbGrid1,
        [this] { return linesEditable() && is(WwDbGrid1->currentFieldName(), "Or_OrigNo"); },
        this);
    WwDbGrid1->installEventFilter(this);
    resize(1275, 720);
}

// ---------------------------------------------------------------- showing and closing

void TSaleBilF::showEvent(QShowEvent *event)
{
    if (m_saleShown) {
        Tbillform::showEvent(event);
        return;
    }
    m_saleShown = true;
    SaleBilF = this;
    m_caption = ownCaption(s("تسجيل نقطة مبيعات"));
    Platform::runReportingErrors(readSaleSettings);
    // Tag 7 (print the list): every listed bill on the point of sale's layouts, directly.
    const bool printedList = showPrintingList(event, [] {
        Documents::printListedBills(Core::FormList::Bills, [] {
            Platform::Report report = Documents::PointOfSaleReport();
            Documents::PrintPointOfSaleReceipt(
                report, Platform::Devices::WorkstationDevices::read().receiptPrinter);
        });
    });
    setWindowTitle(m_caption);
    if (printedList)
        return;
    Platform::runReportingErrors([this] {
        // The net prices of the lines in the price decimals, as the cashier reckons them.
        DataModule1->showLinePricesInPriceDecimals(true);
        applyPointOfSaleColumns();
        // The notes page is the one shown; the salesman's, cash and serial pages are not used.
        hideUnusedPages();
        PageControl2->setCurrentWidget(TabSheet7);
        PageControl1->setCurrentWidget(GroupBox5);
        // The profit a sales bill saves, beside its amounts.
        for (const char *name : {"DBText11", "LProfit"})
            if (QWidget *profit = findChild<QWidget *>(s(name)))
                profit->setVisible(DataModule1->DocType == 1);
        if (Platform::Field *profit = DataModule1->fbills.findField(s("Bl_offer")))
            profit->setDisplayFormat(s("########0.00"));
        showGroups();
        if (!m_codeSource) {
            const Platform::Devices::WorkstationDevices devices =
                Platform::Devices::WorkstationDevices::read();
            if (!devices.scannerDevice.isEmpty()) {
                auto *scanner = new Platform::Devices::SerialScanner(
                    devices.scannerDevice, devices.scannerBaudRate, this);
                m_ownScanner = scanner;
                setCodeSource(scanner);
                scanner->open();
            } else {
                showScannerNote(QString());
            }
        }
        formButtonsUpdated(QString());
    });
}

void TSaleBilF::closeEvent(QCloseEvent *event)
{
    m_saleClosing = true;
    Tbillform::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (DataModule1)
        DataModule1->showLinePricesInPriceDecimals(false);
    if (SaleBilF == this)
        SaleBilF = nullptr;
}

QString TSaleBilF::closingMessage()
{
    DbeAcNum->setReadOnly(true);
    return Documents::ClosePointOfSale(m_saleKaed).message;
}

void TSaleBilF::applyPointOfSaleColumns()
{
    TDataModule1 &dm = *DataModule1;
    const QVariant barcode = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrgnNo"));
    const QVariant notes = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrdrNotes"));
    applyLineColumns(Columns,
                     {{"Or_OrigNo", barcode.toBool()},
                      {"Or_Notes", notes.toBool()},
                      {"Or_offer", dm.DocType == 3}},
                     {"Or_desc", "Or_total"});
    // The quantity in red, size 10, bold.
    WwDbGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (is(cell.fieldName, "Or_qnt")) {
            style.foreground = QColor(Qt::red);
            style.font.setBold(true);
            style.font.setPointSize(10);
        }
    });
}

// ---------------------------------------------------------------- the item groups

void TSaleBilF::showGroups()
{
    QList<MenuGroup> groups;
    for (const Documents::PointOfSaleGroupItem &group : Documents::PointOfSaleGroups())
        groups.append({group.number, group.name});
    const bool any = showGroupButtons(m_groupsScroll, GroupButtons, groups, GroupsPanelWidth - 16,
                                      GroupColumns, GroupRowsShown);
    GroupBox5Groups->setVisible(any);
    if (any)
        PageControl1Change();
}

void TSaleBilF::PageControl1Change()
{
    m_search.clear();
    showGroupItems();
}

void TSaleBilF::showGroupItems()
{
    GroupBox4->setTitle(m_search.isEmpty() ? s("الأصناف") : m_search);
    ItemsGrid->setRowCount(0);
    QAbstractButton *group = GroupButtons->checkedButton();
    if (!group)
        return;
    const QList<Documents::PointOfSaleGroupItem> items = Documents::PointOfSaleGroupItems(
        group->property("GroupNumber").toDouble(), m_search);
    ItemsGrid->setRowCount(int(items.size()));
    // The balance as its figure, the shelf price as it is kept.
    const QString priceFormat = Core::keptPriceFormat(DataModule1->shownPriceDecimals());
    for (int row = 0; row < items.size(); ++row) {
        const Documents::PointOfSaleGroupItem &item = items.at(row);
        setItemRow(ItemsGrid, row, item.number,
                   {item.name, Platform::formatNumber(item.balance, QString()),
                    Platform::formatNumber(item.salePrice, priceFormat)});
    }
    fitItemFigures();
}

void TSaleBilF::fitItemFigures()
{
    // The number, balance and price as wide as their widest figure or title; the name has the
    // rest of the panel and is cut short ("…") before a figure is.
    // Every row counts, those scrolled out of sight too.
    const QFontMetrics metrics(ItemsGrid->font());
    const int margins =
        2 * (ItemsGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ItemsGrid) + 1)
        + 4;
    for (const int column : {0, 2, 3}) {
        int widest = ItemsGrid->horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < ItemsGrid->rowCount(); ++row)
            if (const QTableWidgetItem *cell = ItemsGrid->item(row, column))
                widest = std::max(widest, metrics.horizontalAdvance(cell->text()) + margins);
        ItemsGrid->setColumnWidth(column, widest);
    }
}

void TSaleBilF::wwDBGrid2DblClick()
{
    if (!linesEditable())
        return;
    const std::optional<double> number = currentItemNumber(ItemsGrid);
    if (!number)
        return;
    const std::optional<Documents::PointOfSaleItem> item =
        Documents::PointOfSaleItemByNumber(*number);
    if (!item)
        return;
    WwDbGrid1->commitEditor();
    Documents::AddPointOfSaleItem(*item);
    showItemPrices();
    showLineCount();
    m_itemAdded = true;
}

// ---------------------------------------------------------------- scanning and the lines

void TSaleBilF::setCodeSource(Platform::Devices::CodeSource *source)
{
    if (m_codeSource)
        m_codeSource->disconnect(this);
    m_codeSource = source;
    if (!source) {
        showScannerNote(QString());
        return;
    }
    connect(source, &Platform::Devices::CodeSource::codeRead, this, [this](const QString &code) {
        Platform::runReportingErrors([this, &code] { codeScanned(code); });
    });
    connect(source, &Platform::Devices::CodeSource::statusChanged, this,
            &TSaleBilF::showScannerNote);
    showScannerNote(source->statusNote());
}

void TSaleBilF::showScannerNote(const QString &note)
{
    LScanner->setText(note);
    LScanner->setVisible(!note.isEmpty());
}

bool TSaleBilF::codeScanned(const QString &code)
{
    if (!linesEditable()) {
        showScannerNote(s("لا توجد فاتورة مفتوحة للإضافة: ") + code);
        return false;
    }
    WwDbGrid1->commitEditor();
    if (!Documents::ScanPointOfSaleCode(code)) {
        QApplication::beep();
        showScannerNote(s("الباركود غير معرف: ") + code);
        return false;
    }
    showScannerNote(m_codeSource ? m_codeSource->statusNote() : QString());
    showItemPrices();
    waitForNextScan();
    return true;
}

void TSaleBilF::waitForNextScan()
{
    showLineCount();
    Bsave->setEnabled(true);
    if (!linesEditable())
        return;
    WwDbGrid1->setFocus();
    openWaitingLine();
}

void TSaleBilF::openWaitingLine()
{
    // At once: the next code may already be on its way, and it is the next line's.
    Platform::Dataset &lines = DataModule1->fborder;
    if (!lines.isEditing())
        lines.append();
    if (!WwDbGrid1->setCurrentField(s("Or_OrigNo")))
        WwDbGrid1->setCurrentField(s("Or_desc"));
    m_keyboardScanner->refresh();
}

std::optional<Platform::ColumnExit> TSaleBilF::windowColumnExit(const QString &fieldName)
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &line = dm.fborder;
    const bool noItem = line.field(s("Or_InvNum")).asFloat() == 0;
    if (fieldName.compare(entryColumnField(), Qt::CaseInsensitive) == 0 && noItem) {
        const QString code = line.field(s("Or_OrigNo")).asString();
        if (!code.trimmed().isEmpty() && Documents::ScanPointOfSaleCode(code)) {
            showItemPrices();
            waitForNextScan();
            return Platform::ColumnExit::refuse(QString(), s("Or_OrigNo"));
        }
        // No item has that code (or none was typed): the item search.
        LineGridDblClick();
        return Platform::ColumnExit::refuse(QString(), s("Or_OrigNo"));
    }
    if (noItem) {
        // A line without its item is no line: nothing of it is checked, it goes, and the
        // cursor waits on a new line for the next scan.
        if (line.state() == Platform::DatasetState::Insert)
            line.cancel();
        else if (Platform::hasCurrentRow(line))
            line.deleteRecord();
        waitForNextScan();
        return Platform::ColumnExit::refuse(QString(), entryColumnField());
    }
    if (is(fieldName, "Or_prc")) {
        const double typed = line.field(s("Or_prc")).asFloat();
        Documents::TypePointOfSalePrice(typed, dm.LinePrice);
        m_lines.cellEntered();
        showItemPrices();
        return Platform::ColumnExit::allow();
    }
    return std::nullopt;
}

QString TSaleBilF::entryColumnField() const
{
    if (WwDbGrid1->isColumnVisible(s("Or_OrigNo")))
        return s("Or_OrigNo");
    const QHeaderView *titles = WwDbGrid1->horizontalHeader();
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int column = titles->logicalIndex(visual);
        if (!WwDbGrid1->isColumnHidden(column))
            return WwDbGrid1->fieldOfColumn(column);
    }
    return s("Or_OrigNo");
}

void TSaleBilF::LineGridDblClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!linesEditable())
        return;
    const bool browse = dm.BrowseMode;
    const bool picked = Core::SearchWindows::pickItem(Core::SearchWindows::ItemChoice::LineItem);
    dm.BrowseMode = browse;
    if (!picked)
        return;
    const std::optional<Documents::PointOfSaleItem> item =
        Documents::PointOfSaleItemByNumber(dm.finmast.field(s("M_NUM")).asFloat());
    if (!item)
        return;
    Platform::Dataset &line = dm.fborder;
    if (line.state() == Platform::DatasetState::Insert)
        line.field(s("Or_OrigNo")).clear();
    Documents::AddPointOfSaleItem(*item);
    showItemPrices();
    waitForNextScan();
}

void TSaleBilF::BitBtn3Click()
{
    stepQuantity(1);
}

void TSaleBilF::BitBtn2Click()
{
    stepQuantity(-1);
}

void TSaleBilF::stepQuantity(int step)
{
    if (!linesEditable() || !hasLines())
        return;
    WwDbGrid1->commitEditor();
    // On the line waiting for the next scan the step is the last scanned line's, and the
    // cursor waits on a fresh line again.
    const bool waiting = Documents::IsWaitingPointOfSaleLine();
    Documents::StepPointOfSaleQuantity(step);
    if (waiting)
        openWaitingLine();
    showLineCount();
}

void TSaleBilF::updateLineButtons()
{
    const bool editable = linesEditable();
    for (QPushButton *button : {Button1, BitBtn2, BitBtn3})
        button->setEnabled(editable);
}

bool TSaleBilF::linesEditable() const
{
    return DataModule1 && !DataModule1->BrowseMode && !WwDbGrid1->isReadOnly();
}

bool TSaleBilF::hasLines() const
{
    const Platform::Dataset &lines = DataModule1->fborder;
    return lines.isActive() && (!lines.isEmpty() || lines.isEditing());
}

bool TSaleBilF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            // The keypad's + and - (and the typed characters of the keys = and - in the old
            // code page, » and ½) step the quantity of the current line.
            const bool keypad = key->modifiers() & Qt::KeypadModifier;
            const bool plus = (keypad && key->key() == Qt::Key_Plus) || key->text() == s("»");
            const bool minus = (keypad && key->key() == Qt::Key_Minus) || key->text() == s("½");
            if (plus || minus) {
                if (linesEditable() && hasLines())
                    Platform::runReportingErrors([this, plus] {
                        plus ? BitBtn3Click() : BitBtn2Click();
                    });
                return true;
            }
            if (key->key() == Qt::Key_F9 && key->modifiers() == Qt::NoModifier)
                return true;
            // A code typed into the barcode of a line that has its item is another item's: the
            // line keeps its own, and the code starts a new line.
            if (watched == WwDbGrid1 && !key->text().isEmpty() && key->text().at(0).isPrint()
                && linesEditable() && is(WwDbGrid1->currentFieldName(), "Or_OrigNo")
                && hasLines() && DataModule1->fborder.field(s("Or_InvNum")).asFloat() != 0)
                Platform::runReportingErrors([this] {
                    DataModule1->fborder.checkBrowseMode();
                    openWaitingLine();
                });
        }
        if (watched == ItemsGrid && !key->text().isEmpty()
            && (key->text().at(0).isPrint() || key->key() == Qt::Key_Backspace)) {
            if (key->key() == Qt::Key_Backspace)
                m_search.clear();
            else
                m_search += key->text();
            Platform::runReportingErrors([this] { showGroupItems(); });
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && watched == ItemsGrid)
        m_search.clear();
    return Tbillform::eventFilter(watched, event);
}

bool TSaleBilF::fieldLeft(QObject *watched)
{
    if (watched == DBEdit3) {
        DBEdit3Exit();
        return true;
    }
    return Tbillform::fieldLeft(watched);
}

void TSaleBilF::DBEdit3Exit()
{
    if (DBEdit3->isReadOnly())
        return;
    const double before = DataModule1->fbills.field(s("Bl_pay")).asFloat();
    if (!DBEdit3->commit())
        return;
    const double typed = DataModule1->fbills.field(s("Bl_pay")).asFloat();
    if (typed == before)
        return;
    try {
        Documents::TypePointOfSalePayable(typed);
    } catch (const Platform::RuleError &) {
        Documents::ApplyBillTotals();
        DBEdit3->setFocus();
        throw;
    }
}

// ---------------------------------------------------------------- the document

void TSaleBilF::BnewClick()
{
    TDataModule1 &dm = *DataModule1;
    Tbillform::BnewClick();
    if (dm.BrowseMode)
        return;   // nothing was started (no accounts)
    Documents::StartPointOfSaleDocument();
    if (dm.fbills.isEditing())
        dm.fbills.post();
    m_itemAdded = false;
    Bsave->setEnabled(true);
    BDel->setEnabled(true);
    updateLineButtons();
    showLineCount();
    // A type whose numbers are typed (a supplier's bill number) starts on its number: leaving it
    // empty for the lines would only be refused.
    if (!Dbedit1->isReadOnly() && dm.fbills.field(s("Bl_num")).asFloat() == 0)
        Dbedit1->setFocus();
    else if (dm.RetailSalesAccount != 0)
        waitForNextScan();
    else
        DbeAcNum->setFocus();
}

void TSaleBilF::BsaveClick()
{
    TDataModule1 &dm = *DataModule1;
    if (dm.fbills.isActive() && !dm.fbills.isEmpty()
        && dm.fbills.field(s("Bl_acno")).asFloat() == 0) {
        Platform::messages().showMessage(s("يجب تسجيل رقم الحساب"));
        DbeAcNum->setFocus();
        return;
    }
    WwDbGrid1->commitEditor();
    saveWith([this] { Documents::SavePointOfSale(m_saleKaed); });
    m_itemAdded = false;
    // The items' balances as the sale left them.
    showGroupItems();
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TSaleBilF::BDelClick()
{
    eraseConfirmed([] { Documents::ErasePointOfSale(); }, s("Show"));
    showLineCount();
    showGroupItems();
}

void TSaleBilF::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.fbills.isActive() || dm.fbills.isEmpty() || !FrmPreview || !Dm1F)
        return;
    const bool direct = isDirectPrint();
    Platform::Report report = Documents::PointOfSaleReport();
    if (direct)
        Documents::PrintPointOfSaleReceipt(
            report, Platform::Devices::WorkstationDevices::read().receiptPrinter);
    else
        FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
    dm.PrintDirect = false;
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
}

void TSaleBilF::formButtonsUpdated(const QString &action)
{
    Tbillform::formButtonsUpdated(action);
    if (!BitBtn2)
        return;
    updateLineButtons();
    const bool editable = linesEditable();
    ItemsGrid->setEnabled(true);
    hideUnusedPages();
    // The discount boxes: open to administrators only while a stored bill is edited.
    const bool editingStored = editable && !DataModule1->NewRecordMode;
    for (QWidget *amount : {static_cast<QWidget *>(DBEdit8), static_cast<QWidget *>(DBEdit9)})
        amount->setEnabled(!editingStored || DataModule1->IsAdmin);
    DBEdit3->setReadOnly(!editable);
    DBEdit3->setWindowReadOnly(!editable);
    if (m_keyboardScanner)
        m_keyboardScanner->refresh();
}
