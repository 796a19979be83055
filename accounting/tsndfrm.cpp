/*
 * Runs the modal window where a voucher is typed: its header, its cash part and its cheque lines.
 * showDocument() leaves the wanted document and type on DataModule1, and FormShow() picks them up,
 * opens the voucher and fits the controls to its type. While editing, eventFilter() turns focus
 * changes, keys and double clicks into header steps, and the grid's column rule checks a cheque
 * line as each cell is left. Both work on the shared fbills and Checks datasets and leave amounts,
 * totals, saving and reports to m_voucher. After a save or print the button engine is told of the
 * action.
 */
#include "tsndfrm.h"

#include "kaedtemp.h"

#include "admin/menuwindows.h"
#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/fixedaccounts.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"

#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using Platform::boundEdit;
using Platform::boundLabel;

// showDocument() reuses the window this points to and builds one only when it is null.
TSndfrm *Sndfrm = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The list is built on first use and then kept, so the reference stays valid. WBANK is not in it,
// which is why FormShow() opens that table itself.
const QStringList &windowTables()
{
    static const QStringList tables{s("fbills"), s("facmast"), s("checks"), s("counters"),
                                    s("accnts"), s("acdaly"), s("actran"), s("TCurPrices"),
                                    s("TCurType"), s("Projects")};
    return tables;
}

} // namespace

// The order of the steps matters: connectHandlers() uses the buttons and the grid that
// buildControls() creates.
TSndfrm::TSndfrm(QWidget *parent)
    : Accounting::VoucherFrame("Sndfrm", "السندات ", windowTables(), DataModule1->fbills, parent)
    , m_voucher(*DataModule1)
{
    keepInstance(Sndfrm);
    buildControls();
    connectHandlers();
    finishCreation();
}

TSndfrm::~TSndfrm() = default;

// The serial, type and tag must be in place before showModal(), because FormShow() reads them. The
// owner becomes the parent only when the window is created; a window that exists keeps the parent
// it had.
void TSndfrm::showDocument(QWidget *owner, qint64 serial, int type, int tag)
{
    if (!Sndfrm)
        Sndfrm = new TSndfrm(owner);
    DataModule1->OpenBillSerNo = serial;
    DataModule1->DocType = type;
    Sndfrm->setTag(tag);
    Sndfrm->showModal();
}

// ---------------------------------------------------------------- controls

QWidget *TSndfrm::buildHeader()
{
    // The edits are bound to fields of fbills, so they follow its current row. They are created in
    // the order the keyboard should pass them, as Qt's default tab order follows creation.
    Platform::Dataset &document = DataModule1->fbills;
    auto *box = new QGroupBox(this);
    box->setObjectName(s("GroupBox3"));
    auto *grid = new QGridLayout(box);
    buildNumberAndDate(box, "Bl_num", "Bl_date", Core::NumberInput::Whole);
    auto *time = boundEdit(box, "wwDBDateTimePicker2", document, s("Bl_Time"));
    time->setReadOnly(true);
    DBEAcNum = boundEdit(box, "DBEAcNum", document, s("Bl_acno"));
    Core::setNumberInput(DBEAcNum, Core::NumberInput::Whole);
    DbeName = boundEdit(box, "DbeName", document, s("Bl_name"));
    DbeAdrs = boundEdit(box, "DbeAdrs", document, s("Bl_adrs"));
    DBLBoxCurn = new Platform::DataLookupComboBox(box);
    DBLBoxCurn->setObjectName(s("DBLBoxCurn"));
    DBLBoxCurn->setLookup(&DataModule1->TCurType, s("Cur_Code"), s("Cur_Desc"));
    DBLBoxCurn->setDataField(&document, s("Bl_cur"));
    DBEBlCurPrc = boundEdit(box, "DBEBlCurPrc", document, s("Bl_CurPrice"));
    Core::setNumberInput(DBEBlCurPrc, Core::NumberInput::Decimal);
    auto *accountCurrency = boundLabel(box, document, s("BlAcCurDesc"));
    accountCurrency->setObjectName(s("DBText5"));
    // The account's currency in a box of its own, as wide as a currency's name, apart from its
    // caption.
    accountCurrency->setFrameShape(QFrame::StyledPanel);
    accountCurrency->setMinimumWidth(
        accountCurrency->fontMetrics().horizontalAdvance(s("عملة محلية")) + 12);
    DBEAcCurPrc = boundEdit(box, "DBEAcCurPrc", document, s("Bl_AcCurPr"));
    Core::setNumberInput(DBEAcCurPrc, Core::NumberInput::Decimal);
    // Last of its row: Enter goes from the address through the currencies to it, as it reads.
    DbeTaxno = boundEdit(box, "DbeTaxno", document, s("Bl_taxno"));
    LCopyOriginal = copyOriginalLabel(box);
    auto *entry = boundLabel(box, document, s("Bl_rcrd"));
    entry->setObjectName(s("DBText2"));
    // The entry's number in a box beside its caption, empty or not.
    entry->setFrameShape(QFrame::StyledPanel);
    entry->setMinimumWidth(entry->fontMetrics().horizontalAdvance(s("0000000")) + 12);

    // Three rows: the voucher, its account, the currencies.
    layOutRow(grid, 0, {"رقم السند", DBEdit1, "التاريخ", wwDBDateTimePicker1, "الوقت", time,
                        "رقم القيد", entry, LCopyOriginal});
    // The three rows each fill nine grid columns; here 1 + 1 + 3 + 1 + 3, the name and the address
    // spanning three each.
    layOutRow(grid, 1, {"رقم الحساب", DBEAcNum, {DbeName, 3}, "العنوان", {DbeAdrs, 3}});
    layOutRow(grid, 2, {"العملة", DBLBoxCurn, "سعر العملة", DBEBlCurPrc, "عملة الحساب",
                        accountCurrency, DBEAcCurPrc, "رقم المشتغل", DbeTaxno});

    // The project and the sales representative, each shown only under its company option.
    ProjectPanel = new QWidget(box);
    ProjectPanel->setObjectName(s("ProjectPanel"));
    auto *project = new QHBoxLayout(ProjectPanel);
    project->setContentsMargins(0, 0, 0, 0);
    DBEdit14 = boundEdit(ProjectPanel, "DBEdit14", document, s("Bl_Project"));
    Core::setNumberInput(DBEdit14, Core::NumberInput::Whole);
    auto *projectName = boundLabel(ProjectPanel, document, s("ProjectName"));
    projectName->setObjectName(s("DBText14"));
    project->addWidget(new QLabel(s("المشروع"), ProjectPanel));
    project->addWidget(DBEdit14);
    project->addWidget(projectName, 1);
    GroupBox8 = new QGroupBox(s("المندوب"), box);
    GroupBox8->setObjectName(s("GroupBox8"));
    auto *salesman = new QHBoxLayout(GroupBox8);
    DBEdit21 = boundEdit(GroupBox8, "DBEdit21", document, s("Bl_SaleMan"));
    Core::setNumberInput(DBEdit21, Core::NumberInput::Whole);
    // The double click promised here is caught in eventFilter(), which puts the chosen account
    // into Bl_SaleMan.
    DBEdit21->setToolTip(s("نقرتان لاختيار المندوب"));
    auto *salesmanName = boundLabel(GroupBox8, document, s("SalesManName"));
    salesmanName->setObjectName(s("DBText21"));
    salesman->addWidget(new QLabel(s("الرقم"), GroupBox8));
    salesman->addWidget(DBEdit21);
    salesman->addWidget(new QLabel(s("الاسم"), GroupBox8));
    salesman->addWidget(salesmanName, 1);
    // Columns 0 to 3 and 4 to 8 together match the nine columns of the rows above.
    grid->addWidget(ProjectPanel, 3, 0, 1, 4);
    grid->addWidget(GroupBox8, 3, 4, 1, 5);
    return box;
}

QWidget *TSndfrm::buildCashPart()
{
    Platform::Dataset &document = DataModule1->fbills;
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(s("GroupBox2"));
    auto *row = new QHBoxLayout(GroupBox2);
    auto *cash = new QGroupBox(s("نقدا"), GroupBox2);
    cash->setObjectName(s("GroupBox6"));
    auto *cashGrid = new QGridLayout(cash);
    cashGrid->setContentsMargins(6, 2, 6, 2);
    // Left without text here; FormShow() writes the local currency's name into it.
    Label17 = new QLabel(cash);
    Label17->setObjectName(s("Label17"));
    DBEdit12 = boundEdit(cash, "DBEdit12", document, s("Bl_vatam"));
    DBEdit13 = boundEdit(cash, "DBEdit13", document, s("Bl_vatam2"));
    DBEdit2 = boundEdit(cash, "DBEdit2", document, s("Bl_redam"));
    DBEdit3 = boundEdit(cash, "DBEdit3", document, s("Bl_redam2"));
    for (Platform::DataEdit *edit : {DBEdit12, DBEdit13, DBEdit2, DBEdit3})
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    auto *discountLabel = new QLabel(s("خصم عملة محلية"), cash);
    // applyType() finds this caption and the next by object name to hide them with the discount
    // edits, so the names must match there.
    discountLabel->setObjectName(s("LDiscount1"));
    auto *discountLabel2 = new QLabel(s("خصم عملة اجنبية"), cash);
    discountLabel2->setObjectName(s("LDiscount2"));
    cashGrid->addWidget(Label17, 0, 0);
    cashGrid->addWidget(DBEdit12, 0, 1);
    cashGrid->addWidget(new QLabel(s("عملة اجنبية"), cash), 0, 2);
    cashGrid->addWidget(DBEdit13, 0, 3);
    cashGrid->addWidget(discountLabel, 0, 4);
    cashGrid->addWidget(DBEdit2, 0, 5);
    cashGrid->addWidget(discountLabel2, 0, 6);
    cashGrid->addWidget(DBEdit3, 0, 7);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(cash, 3);

    auto *box = new QGroupBox(s("ح/الصندوق"), GroupBox2);
    box->setObjectName(s("GroupBox7"));
    auto *boxGrid = new QGridLayout(box);
    boxGrid->setContentsMargins(6, 2, 6, 2);
    DBeAcnext = boundEdit(box, "DBeAcnext", document, s("Bl_AcNext"));
    Core::setNumberInput(DBeAcnext, Core::NumberInput::Whole);
    auto *boxCurrency = boundLabel(box, document, s("BlAcnCurDesc"));
    boxCurrency->setObjectName(s("DBText4"));
    DBEAcnCurPrc = boundEdit(box, "DBEAcnCurPrc", document, s("Bl_AcnCurPrc"));
    Core::setNumberInput(DBEAcnCurPrc, Core::NumberInput::Decimal);
    boxGrid->addWidget(DBeAcnext, 0, 0);
    boxGrid->addWidget(boxCurrency, 0, 1);
    boxGrid->addWidget(DBEAcnCurPrc, 0, 2);
    row->addWidget(box, 2);
    return GroupBox2;
}

// Shows the stored totals through bound labels, so they change with the dataset and need no
// refresh. The upper row is in local currency, the lower in the other one.
QWidget *TSndfrm::buildTotals()
{
    Platform::Dataset &document = DataModule1->fbills;
    PanelTotals = new QWidget(this);
    PanelTotals->setObjectName(s("PanelTotals"));
    auto *grid = new QGridLayout(PanelTotals);
    grid->setContentsMargins(0, 0, 0, 0);
    const struct { const char *caption; const char *field; const char *name; int row; int column; }
        totals[] = {
            {"نقدا عملة محلية ", "Bl_vatam", "LCash1", 0, 0},
            {"شيكات عملة محلية", "Bl_total", "DBEdit7", 0, 2},
            {"مجموع عملة محلية", "Bl_pay", "DBEdit10", 0, 4},
            {"نقدا عملة اجنبية ", "Bl_vatam2", "LCash2", 1, 0},
            {"شيكات عملة اجنبية", "Bl_total2", "DBEdit6", 1, 2},
            {"مجموع عملة اجنبية", "Bl_pay2", "DBEdit11", 1, 4},
        };
    for (const auto &total : totals) {
        auto *caption = new QLabel(s(total.caption), PanelTotals);
        // applyType() hides a total and its caption by name, so LCash1 has to be paired with
        // LCash1Caption.
        caption->setObjectName(s(total.name) + s("Caption"));
        auto *value = boundLabel(PanelTotals, document, s(total.field));
        value->setObjectName(s(total.name));
        value->setMinimumWidth(80);
        // The amount sits against its caption.
        value->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        value->setStyleSheet(s("font-weight: bold;"));
        // The table gives the caption's column and the value takes the next: Bl_total has its
        // caption in column 2 and its amount in column 3.
        grid->addWidget(caption, total.row, total.column);
        grid->addWidget(value, total.row, total.column + 1);
    }
    return PanelTotals;
}

void TSndfrm::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    auto *layout = new QVBoxLayout(this);
    // The bill a voucher is written for (Tag 9): its account and total, filled by the bill
    // window that opens this one.
    GroupBox1 = new QGroupBox(s("بيانات الفاتورة"), this);
    GroupBox1->setObjectName(s("GroupBox1"));
    auto *bill = new QHBoxLayout(GroupBox1);
    bill->setContentsMargins(6, 2, 6, 2);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName(s("Edit2"));
    Edit3 = new QLineEdit(GroupBox1);
    Edit3->setObjectName(s("Edit3"));
    for (QLineEdit *edit : {Edit2, Edit3})
        edit->setReadOnly(true);
    bill->addWidget(new QLabel(s("رقم الحساب"), GroupBox1));
    bill->addWidget(Edit2);
    bill->addWidget(new QLabel(s("المبلغ"), GroupBox1));
    bill->addWidget(Edit3);
    bill->addStretch(1);
    // FormShow() shows this box for Tag 9 alone.
    GroupBox1->setVisible(false);
    layout->addWidget(GroupBox1);
    layout->addWidget(buildHeader());
    layout->addWidget(buildCashPart());

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.Checks);
    wwDBGrid1->setColumns({s("Ch_Num"), s("Ch_Amnt1"), s("Ch_Amnt2"), s("Ch_EsDate"),
                           s("Ch_Note"), s("Ch_Bank"), s("chbnk1dsk"), s("WBankName")});
    const struct { const char *field; int width; } widths[] = {
        {"Ch_Num", 86},  {"Ch_Amnt1", 98},  {"Ch_Amnt2", 98},   {"Ch_EsDate", 100},
        {"Ch_Note", 170}, {"Ch_Bank", 86}, {"chbnk1dsk", 170}, {"WBankName", 130}};
    for (const auto &width : widths)
        wwDBGrid1->setColumnWidth(s(width.field), width.width);
    // This is the name belonging to the account in Ch_Bank, so it is shown but not typed.
    wwDBGrid1->setColumnReadOnly(s("chbnk1dsk"));
    wwDBGrid1->setColumnInputFilter(s("Ch_Num"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    wwDBGrid1->setColumnInputFilter(s("Ch_Bank"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"Ch_Amnt1", "Ch_Amnt2"})
        wwDBGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    wwDBGrid1->setKeepsColumnsWhole(true);
    wwDBGrid1->setRowNumbersRoom(3);
    layout->addWidget(wwDBGrid1, 1);

    auto *lower = new QHBoxLayout;
    DBMemo1 = new Platform::DataMemo(this);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&dm.fbills, s("Bl_note"));
    DBMemo1->setMaximumHeight(52);
    Panel1 = new QGroupBox(s("رصيد الحساب "), this);
    Panel1->setObjectName(s("Panel1"));
    auto *balance = new QHBoxLayout(Panel1);
    Label25 = new QLabel(Panel1);
    Label25->setObjectName(s("Label25"));
    balance->addWidget(Label25);
    // Hidden until there is an account whose balance can be shown.
    Panel1->setVisible(false);
    lower->addWidget(new QLabel(s("ملاحظات"), this));
    lower->addWidget(DBMemo1, 2);
    lower->addWidget(buildTotals(), 3);
    lower->addWidget(Panel1);
    layout->addLayout(lower);

    // The two entry buttons are made in the callback, so they take their place among the frame's
    // own. layoutButtons() below uses both pointers, so the callback must have run by then.
    addButtons(true, true, {"إلغاء Del", "إلغاء السند"}, {"إستعادة", "إستعادة السند الملغي"},
               {"حذف", "حذف السند نهائيا"}, [this] {
                   BShowKaed = addButton("BShowKaed", "القيد", "عرض القيد");
                   BPrintAcKaed =
                       addButton("BPrintAcKaed", "طباعة مع القيد", "طباعة السند مع القيد");
               });
    Button1 = addButton("Button1", "حذف شيك");
    Button1->setEnabled(false);
    // Without focus of its own, a click on this button leaves the keyboard in the grid and sets
    // off none of the focus-out handling.
    Button1->setFocusPolicy(Qt::NoFocus);
    BitBtn1 = addButton("BitBtn1", "طباعة كمبيالات");
    // applyType() shows it for type 65.
    BitBtn1->setVisible(false);
    layoutButtons(layout, {BPrintAcKaed, BShowKaed, Button1, BitBtn1});
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1000, 640);
}

// Connects the buttons and the grid. The header fields are not connected here, as their handling
// hangs on focus events seen in eventFilter().
void TSndfrm::connectHandlers()
{
    onClick(Button1, &TSndfrm::Button1Click);
    onClick(BitBtn1, &TSndfrm::BitBtn1Click);
    onClick(BPrintAcKaed, &TSndfrm::BPrintAcKaedClick);
    onClickAction(BShowKaed, "BShowKaed");

    setColumnRule(wwDBGrid1, [this](const QString &fieldName) { return leaveColumn(fieldName); });
    connect(wwDBGrid1, &Platform::DataGrid::entered, this,
            [this] { Platform::runReportingErrors([this] { gridEntered(); }); });
    appendPastLastRow(wwDBGrid1, DataModule1->Checks, "Ch_Num");
    // The 5 is the same search class that leaveColumn() sets for this column.
    pickAccountOnDoubleClick(wwDBGrid1, DataModule1->Checks, "Ch_Bank", 5);
}

// The window sees every event of its controls through the application filter FormWindow
// installs.
bool TSndfrm::banksAskedForWithoutBanks(QObject *watched, QEvent *event) const
{
    // The drawee bank is chosen from the company's banks, kept with the personnel files: while
    // there are none, typing into its column or opening it would only drop what was typed.
    const Platform::Dataset &banks = DataModule1->WBANK;
    // A bank table that is not open counts as having no banks. A read-only grid takes no typing,
    // so there is nothing to stop.
    if (wwDBGrid1->isReadOnly() || (banks.isActive() && banks.recordCount() > 0))
        return false;
    const int bankColumn = wwDBGrid1->columnOfField(s("WBankName"));
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Typed means a printable character without Ctrl or Alt, so arrows, Tab and shortcuts such
        // as Ctrl+C pass untouched. F2 is tested apart because it opens the cell without text.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        return (typed || key->key() == Qt::Key_F2)
            && wwDBGrid1->currentIndex().column() == bankColumn;
    }
    // Mouse events of an item view arrive at its viewport, not at the view, and indexAt() expects
    // viewport coordinates, so the event's position is used as it is.
    if (watched == wwDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        return wwDBGrid1->indexAt(at).column() == bankColumn;
    }
    return false;
}

// Follows what is typed in the drop-down list open in the bank column and stops a letter that
// leads to no bank. With the banks Alpha and Beta, "a" and "al" match Alpha and go on to the list;
// a following "x" makes "alx", which matches nothing, so the message names "alx" and the key is
// swallowed.
bool TSndfrm::bankNotRecordedTyped(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || wwDBGrid1->isReadOnly())
        return false;
    auto *list = qobject_cast<QComboBox *>(watched);
    if (!list || !wwDBGrid1->isAncestorOf(list)
        || wwDBGrid1->currentFieldName().compare(s("WBankName"), Qt::CaseInsensitive))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Another list object means another cell is being edited, so the letters collected for the
    // previous one are dropped.
    if (m_bankList != list) {
        m_bankList = list;
        m_bankTyped.clear();
    }
    // The list chooses the bank whose name begins with the letters typed, as they are typed.
    const QString typed = m_bankTyped + text;
    for (int item = 0; item < list->count(); ++item)
        if (list->itemText(item).startsWith(typed, Qt::CaseInsensitive)) {
            // The longer text is kept only when it matches; returning false lets the list itself
            // handle the key and select.
            m_bankTyped = typed;
            return false;
        }
    // After a refusal the next letter starts a new name.
    m_bankTyped.clear();
    Platform::messages().showMessage(BankNotRecordedMessage(typed));
    return true;
}

QString TSndfrm::BankNotRecordedMessage(const QString &typed)
{
    return s("بنك الشيك «%1» غير مسجل في البنوك: تسجل البنوك في «برنامج الموارد البشرية» (زر "
             "«نظام شؤون الموظفين» هنا) من قائمة «الثوابت» ← «البنوك و فروعها»")
        .arg(typed);
}

QString TSndfrm::NothingToSaveMessage()
{
    return s("مبلغ السند صفر لا يمكن التسجيل: يكتب المبلغ في «نقدا» أو في سطور الشيكات");
}

QString TSndfrm::NoBanksMessage()
{
    return s("لا توجد بنوك مسجلة لاختيار بنك الشيك منها: تسجل البنوك في «برنامج الموارد البشرية» "
             "(زر «نظام شؤون الموظفين» هنا) من قائمة «الثوابت» ← «البنوك و فروعها»");
}

// Directs the events of the window's controls to the voucher's steps. Keys and double clicks that
// are dealt with return true and stop there; focus events are acted on and still reach the base
// class at the end, which they need for the normal change of focus.
bool TSndfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (ledgerKey(event))
        return true;
    const QEvent::Type type = event->type();
    // Outside editing there is nothing to check. When the focus is on its way to abandoning the
    // edit, the checks are skipped too, as they would ask about values that are about to be
    // dropped.
    if (!isEditing() || isFocusGoingToAbandon())
        return Platform::FormWindow::eventFilter(watched, event);
    // Esc leaves the lines, a cell being typed too: to the discount when it is offered, else to
    // the notes.
    if (linesEscaped(wwDBGrid1, watched, event, [this] { chequesLeft(); }))
        return true;
    if (banksAskedForWithoutBanks(watched, event)) {
        Platform::messages().showMessage(NoBanksMessage());
        return true;
    }
    if (bankNotRecordedTyped(watched, event))
        return true;
    // No cheque line is being worked on in the notes, so deleting one is switched off;
    // gridEntered() switches it on again.
    if (watched == DBMemo1 && type == QEvent::FocusIn)
        Button1->setEnabled(false);
    else if (watched == DBMemo1 && type == QEvent::FocusOut)
        leaveToSave(DBMemo1, static_cast<QFocusEvent *>(event)->reason());
    // Steps that can throw run through this reporter, since an exception must not leave an event
    // filter.
    auto handle = [](const std::function<void()> &handler) {
        Platform::runReportingErrors(handler);
    };
    // On entering, the read-only state of a rate is settled for the present currency, and the old
    // cash or discount is remembered, because the step on leaving is given the amount from before
    // the change.
    if (type == QEvent::FocusIn) {
        // A rate is typed only for a foreign currency: for the local one it stays read-only
        // (and Enter passes it by).
        if (watched == DBEBlCurPrc)
            documentRateEntered(DBEBlCurPrc, !DBLBoxCurn->isReadOnly());
        else if (watched == DBEAcCurPrc && !DBEAcNum->isReadOnly())
            DBEAcCurPrc->setReadOnly(!foreignAccount());
        else if (watched == DBEAcnCurPrc && !DBeAcnext->isReadOnly())
            DBEAcnCurPrc->setReadOnly(
                DataModule1->fbills.field(s("Bl_AcnCur")).asInt() <= 1);
        else if (watched == DBEdit12 || watched == DBEdit13)
            cashEntered(watched == DBEdit12);
        else if (watched == DBEdit2)
            m_discountBefore = DataModule1->fbills.field(s("Bl_redam")).asFloat();
    } else if (type == QEvent::FocusOut) {
        if (watched == DBEdit1)
            handle([this] { numberLeft(); });
        else if (watched == wwDBDateTimePicker1)
            handle([this] { dateLeft(); });
        else if (watched == DBEAcNum)
            handle([this] { accountLeft(); });
        else if (watched == DBEdit12 || watched == DBEdit13) {
            // The reason is passed along because cashLeft() moves the focus only after a Tab.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            handle([this, watched, reason] { cashLeft(watched == DBEdit12, reason); });
        }
        else if (watched == DBEdit2)
            handle([this] {
                // The discount step runs only on a committed value, together with the amount noted
                // when the field was entered.
                if (DBEdit2->commit())
                    m_voucher.localDiscountLeft(m_discountBefore);
            });
        else if (watched == DBEdit3)
            handle([this] {
                if (DBEdit3->commit())
                    m_voucher.foreignDiscountLeft();
            });
        else if (watched == DBeAcnext)
            handle([this] { cashBoxLeft(); });
        else if (watched == DBEAcnCurPrc) {
            // Left for another control of the window, not for a message.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A message box opened by cashBoxRateLeft() takes the focus from the window too;
            // acting on that would ask again while the first message is still up.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                handle([this] { cashBoxRateLeft(); });
        }
        else if (watched == DBEBlCurPrc)
            handle([this] { documentRateLeft(DBEBlCurPrc); });
        else if (watched == DbeTaxno) {
            // Left for another control of the window, not for a message or the question below.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // The same test as for the cash box rate: the question in taxNumberLeft() must not set
            // off another one.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                handle([this] { taxNumberLeft(); });
        }
    } else if (type == QEvent::MouseButtonDblClick) {
        if (watched == DBEAcNum) {
            // Type 58 searches class 3 and the others class 2, the same numbers accountLeft()
            // checks against. Returning true keeps the edit from treating the double click as its
            // own.
            handle([this] { pickAccountInto("Bl_acno", m_voucher.type() == 58 ? 3 : 2); });
            return true;
        }
        if (watched == DBeAcnext) {
            handle([this] { pickAccountInto("Bl_AcNext", 1); });
            return true;
        }
        if (watched == DBEdit21) {
            handle([this] { pickAccountInto("Bl_SaleMan", 6); });
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TSndfrm::formButtonsUpdated(const QString &)
{
    // Called after button actions, so it must give the right state for any of them, working from
    // isEditing() and the current row and not from the action's name.
    TDataModule1 &dm = *DataModule1;
    // Lines are typed only while the voucher is; the totals follow the voucher shown.
    Button1->setEnabled(isEditing());
    // Once saved, or moved to, a voucher shows the balance of its own account as the books
    // now hold it (while one is typed, leaving its account shows it).
    if (!isEditing()) {
        // Needs a current row and an account number above 0; otherwise the balance panel is
        // hidden, so no earlier account's figure stays on screen.
        const bool account = Platform::hasCurrentRow(dm.fbills)
            && dm.fbills.field(s("Bl_acno")).asFloat() > 0;
        Panel1->setVisible(account);
        if (account)
            showBalance();
    }
    // Printing takes the stored voucher, so both buttons need a row and no edit in progress.
    BitBtn1->setEnabled(!isEditing() && Platform::hasCurrentRow(dm.fbills));
    BPrintAcKaed->setEnabled(!isEditing() && Platform::hasCurrentRow(dm.fbills));
}

// ---------------------------------------------------------------- showing and closing

void TSndfrm::FormShow()
{
    // Opens the tables, then the voucher of DataModule1.DocType, and only then applies the type,
    // which applyType() reads from m_voucher. The tag then decides what follows: finding a
    // document, showing the bill's box or printing a list.
    TDataModule1 &dm = *DataModule1;
    Panel1->setVisible(false);
    openTables();
    // Opened here because the frame's table list does not name it, and the bank checks treat a
    // closed table as empty.
    if (!dm.WBANK.isActive())
        dm.WBANK.open();
    // When the voucher does not open, the rest of the set-up is left out.
    if (!m_voucher.open(dm.DocType))
        return;
    applyFormColors();
    Label17->setText(Core::LocalCurrencyName());
    applyType();
    if (const std::optional<QString> notice = m_voucher.fixedAccountNotice())
        Platform::messages().showMessage(*notice);
    setTypeCaption("تسجيل : ");
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    // The search comes after the Show action, so the requested voucher is the row left current.
    if (tag() == 2 || tag() == 3 || tag() == 4)
        showFound(dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo),
                  s(" خطأ : لم أجد السجل") + QString::number(dm.OpenBillSerNo));
    if (tag() == 9) {
        // Written for a bill: the bill window hands over its account and amount.
        GroupBox1->setVisible(true);
        // The values come as dynamic properties, which the caller must set before showing the
        // window; a property that was not set gives empty text.
        Edit2->setText(property("BillAccount").toString());
        Edit3->setText(property("BillPayable").toString());
    }
    if (tag() == 7) {
        // The list hands over its vouchers' serials; each is printed directly.
        QList<qint64> serials;
        const QVariantList listed = property("PrintSerials").toList();
        for (const QVariant &serial : listed)
            serials.append(serial.toLongLong());
        // Printing the list needs both the preview form and the report module; without either it
        // is skipped, and the window still closes.
        if (FrmPreview && Dm1F)
            m_voucher.printList(serials, [](Platform::Report &report) {
                printReport(report, true);
            });
        dm.PrintDirect = false;
        // The window is still being shown at this point, so closing is queued and happens when
        // control is back in the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// Fits the controls to the type that m_voucher has open. It sets visibility both ways, so a window
// reused for another type does not keep the look of the last one.
void TSndfrm::applyType()
{
    const int type = m_voucher.type();
    const bool billsOfExchange = Accounting::VoucherDocument::isBillOfExchangeType(type);
    const bool discount = m_voucher.discountShown();
    for (QWidget *widget : {static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(DBEdit3)})
        widget->setVisible(discount);
    for (const char *name : {"LDiscount1", "LDiscount2"})
        if (auto *label = findChild<QLabel *>(s(name)))
            label->setVisible(discount);
    // Bills of exchange have no cash part, so the cash and cash box groups go together.
    GroupBox2->setVisible(!billsOfExchange);
    ProjectPanel->setVisible(DataModule1->ShowProject);
    GroupBox8->setVisible(DataModule1->ShowSalesMan);
    // Without cash, the split into cash and cheques says nothing, so those four amounts and their
    // captions go and the two sums, DBEdit10 and DBEdit11, stay. The empty suffix finds the
    // amount, "Caption" its label.
    for (const char *name : {"LCash1", "LCash2", "DBEdit7", "DBEdit6"})
        for (const QString &suffix : {QString(), s("Caption")})
            if (auto *label = PanelTotals->findChild<QWidget *>(s(name) + suffix))
                label->setVisible(!billsOfExchange);
    BitBtn1->setVisible(type == 65);
    wwDBGrid1->setColumnTitle(s("Ch_Num"), billsOfExchange ? s("رقم الكمبيالة") : s("رقم الشيك"));
    wwDBGrid1->setColumnTitle(s("Ch_Amnt1"), s("المبلغ ع.م"));
    wwDBGrid1->setColumnTitle(s("Ch_Amnt2"), s("المبلغ ع.أ"));
    wwDBGrid1->setColumnTitle(s("Ch_EsDate"), s("تاريخ الاستحقاق"));
    wwDBGrid1->setColumnTitle(s("Ch_Note"), s("ملاحظات"));
    wwDBGrid1->setColumnTitle(s("WBankName"), s("بنك الشيك"));
    // These titles hold for the types not singled out below.
    const char *bank = "رقم التحصيل/الدفع";
    const char *bankName = "اسم حساب التحصيل/الدفع";
    if (type == 57) {
        bank = "حافظة الشيكات";
        bankName = "اسم ح/حافظة الشيكات";
    } else if (type == 58) {
        bank = "شيكات للدفع";
        bankName = "اسم ح/شيكات للدفع";
    } else if (billsOfExchange) {
        bank = "رقم ح/الكمبيالات";
        bankName = "اسم ح/الكمبيالات";
    }
    wwDBGrid1->setColumnTitle(s("Ch_Bank"), s(bank));
    // The account's column is as wide as its title, which changes with the type.
    const QFontMetrics titleFont = wwDBGrid1->horizontalHeader()->fontMetrics();
    // At least 86 pixels, else the title and 12 more: a title of 60 pixels gives 72 and so 86, one
    // of 120 gives 132.
    wwDBGrid1->setColumnWidth(s("Ch_Bank"),
                              std::max(86, titleFont.size(0, s(bank)).width() + 12));
    wwDBGrid1->setColumnTitle(s("chbnk1dsk"), s(bankName));
}

void TSndfrm::closeDocument()
{
    DBEAcNum->setReadOnly(true);
    // The totals are brought up to date before closingStep() is asked what to do with the voucher.
    if (isEditing())
        m_voucher.sumTotals();
    const Accounting::VoucherDocument::ClosingStep step = m_voucher.closingStep();
    if (!step.message.isEmpty())
        Platform::messages().showMessage(step.message);
    if (step.action == Accounting::VoucherDocument::Closing::Save) {
        // Only a broken rule is caught: its message is shown and the edits are dropped, so the
        // window can still close. Other errors pass on to the caller.
        try {
            BsaveClick();
        } catch (const Platform::RuleError &error) {
            // What cannot be saved is given up; the stored voucher stays as it was.
            Platform::messages().showMessage(error.userMessage());
            Core::DropDocumentEdits();
        }
    } else if (step.action == Accounting::VoucherDocument::Closing::Drop) {
        Core::DropDocumentEdits();
    }
    m_voucher.close();
}

// ---------------------------------------------------------------- the voucher

void TSndfrm::BNewClick()
{
    // False means no new document was started, so nothing below may touch the current row.
    if (!startNewDocument(m_voucher.type()))
        return;
    m_voucher.fillNewDocument();
    // The panel is shown empty; accountLeft() fills it once an account is given.
    Panel1->setVisible(true);
    Label25->clear();
    Button1->setEnabled(true);
    DBEdit1->setFocus();
}

void TSndfrm::BEditClick()
{
    takeType(m_voucher.type());
    // Checked before edit mode is entered, so a refusal leaves nothing to undo. Cheques already
    // paid out or returned must have those operations cancelled first.
    if (m_voucher.hasChequeOperations()) {
        Platform::messages().showMessage(
            s("لا يمكن تعديل السند قبل إلغاء عمليات الصرف والارجاع التي تمت على الشيكات"));
        return;
    }
    Core::SetFormEditMode(*this, false, s("BEdit"));
    // Comes after SetFormEditMode(), so that this has the last word on the number field.
    DBEdit1->setReadOnly(false);
    Button1->setEnabled(true);
    DBEAcNum->setFocus();
}

void TSndfrm::BsaveClick()
{
    // A cell or field still being typed in is written to the datasets first; the checks below read
    // the fields, not the controls.
    wwDBGrid1->commitEditor();
    commitEdits();
    TDataModule1 &dm = *DataModule1;
    // Local cash above 0 needs the account of the box it goes into. The keyboard is sent to that
    // field and nothing is saved.
    if (dm.fbills.field(s("Bl_AcNext")).asFloat() <= 0
        && dm.fbills.field(s("Bl_vatam")).asFloat() > 0) {
        Platform::messages().showMessage(s("يجب تسجيل رقم الصندوق"));
        DBeAcnext->setFocus();
        return;
    }
    // A voucher of nothing is not saved from the window (the maintenance tools re-save what is
    // stored, Tag 5, and never show it): the person is told where the amount goes.
    if (isVisible() && isEditing()) {
        // Summed here so that the test sees the lines as they now stand. Both sums must be 0 to
        // refuse: a voucher with 0 in local currency and 50 in the other goes on to be saved.
        m_voucher.sumTotals();
        if (dm.fbills.field(s("Bl_pay")).asFloat() == 0
            && dm.fbills.field(s("Bl_pay2")).asFloat() == 0) {
            // The keyboard goes to the local cash when it can be typed in, else to the lines, as
            // for bills of exchange, whose cash part is hidden.
            Platform::messages().showMessage(NothingToSaveMessage());
            (DBEdit12->isVisibleTo(this) && DBEdit12->isEnabled()
                 ? static_cast<QWidget *>(DBEdit12) : static_cast<QWidget *>(wwDBGrid1))
                ->setFocus();
            return;
        }
    }
    Panel1->setVisible(false);
    // When save() throws, the button action below is not reached and the window stays in its
    // editing state; closeDocument() relies on catching that error.
    m_voucher.save(m_kaed);
    Core::FormButtonAction(dm.fbills, *this, s("BSave"));
    // A disabled button cannot take the keyboard, so the focus moves only when a new voucher may
    // be started.
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TSndfrm::markCancelled(bool cancelled)
{
    m_voucher.cancel(cancelled);
}

void TSndfrm::typingAbandoned()
{
    // The balance may belong to an account that was typed and then given up, so it is hidden.
    Panel1->setVisible(false);
}

void TSndfrm::eraseDocument()
{
    m_voucher.erase();
}

void TSndfrm::BPrintClick()
{
    if (!mayPrint(true))
        return;
    // The options are refreshed before the report is built, so that it is made with their present
    // values.
    DataModule1->RefreshCountersOptions();
    Platform::Report report = m_voucher.printReport();
    printDocument(report);
}

void TSndfrm::BPrintAcKaedClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!mayPrint(false))
        return;
    dm.RefreshCountersOptions();
    // The helper for the entry's lines is made at the first such print and kept for the next ones.
    if (!m_entryLines)
        m_entryLines = std::make_unique<Accounting::KaedTemp>(dm);
    Platform::Report report = m_voucher.printWithEntryReport(*m_entryLines);
    printReport(report, false);
    Core::FormButtonAction(dm.fbills, *this, s("BPrint"));
}

void TSndfrm::BitBtn1Click()
{
    TDataModule1 &dm = *DataModule1;
    if (!mayPrint(false))
        return;
    // One preview per bill of exchange, from the first line to the last.
    Platform::Dataset &lines = dm.Checks;
    // billOfExchangeReport() is given no line, so the loop moves the cursor of Checks and each
    // report is made from the row it stands on. Afterwards the cursor is past the last line.
    for (lines.first(); !lines.eof(); lines.next()) {
        Platform::Report report = m_voucher.billOfExchangeReport();
        printReport(report, false);
    }
    Core::FormButtonAction(dm.fbills, *this, s("BPrint"));
}

void TSndfrm::Button1Click()
{
    // The totals change only when a line was really deleted.
    if (deleteChequeLine())
        m_voucher.sumTotals();
}

// ---------------------------------------------------------------- header fields

void TSndfrm::accountLeft()
{
    // The class the account must have: 3 for type 58, 2 for the others, and none for bills of
    // exchange, where the value stays empty.
    std::optional<int> classification;
    if (!Accounting::VoucherDocument::isBillOfExchangeType(m_voucher.type()))
        classification = m_voucher.type() == 58 ? 3 : 2;
    if (!accountTaken(DBEAcNum, classification))
        return;
    Platform::Dataset &document = DataModule1->fbills;
    showBalance();
    // The header row is posted once the account has been taken, after its balance is shown.
    if (document.isEditing())
        document.post();
}

// Asks when the tax number typed differs from the one in the account's file. Yes keeps it for this
// voucher and leaves the account as it is; No puts the account's own number back and returns to
// the field.
void TSndfrm::taxNumberLeft()
{
    Platform::Dataset &document = DataModule1->fbills;
    if (!isEditing() || !DbeTaxno->commit())
        return;
    const QString typed = document.field(s("Bl_taxno")).asString().trimmed();
    // Read from the table by the voucher's account; an account without a number, or no such
    // account, gives empty text.
    const QString own = DataModule1->connection()
                            .scalar(s("SELECT MS_TAXNO FROM Facmast WHERE MS_NUM = :a"),
                                    {{s("a"), document.field(s("Bl_acno")).asFloat()}})
                            .toString()
                            .trimmed();
    // Both sides are trimmed, so "123 " and "123" are equal and raise no question. After a No the
    // field holds the account's number, so leaving it again ends here.
    if (typed.isEmpty() || typed == own)
        return;
    // Both values go into one arg() call, which replaces them together; a percent sign in the
    // typed text is not taken for a place marker.
    const QString question =
        s("رقم المشتغل «%1» غير رقم المشتغل المسجل للحساب في ملف الحسابات (%2).\n"
          "هل هو رقم المشتغل لهذا السند؟")
            .arg(typed, own.isEmpty() ? s("لا يوجد") : s("«") + own + s("»"));
    if (Platform::messages().askYesNo(question, s("رقم المشتغل")))
        return;
    if (!document.isEditing())
        document.edit();
    document.field(s("Bl_taxno")).setValue(own);
    DbeTaxno->setFocus(Qt::OtherFocusReason);
    DbeTaxno->selectAll();
}

// Reads the balance from the accounts table, not from the voucher on screen, so amounts being
// typed are not in it. An account that is not found clears the label.
void TSndfrm::showBalance()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Statement balance(dm.connection(), s("SELECT MS_CUR, MS_LBAL, MS_LBAL2 FROM Facmast "
                                                   "WHERE MS_NUM = :a"));
    balance.bind({{s("a"), dm.fbills.field(s("Bl_acno")).asFloat()}});
    if (!balance.next()) {
        Label25->clear();
        return;
    }
    // The account's currency picks the column: with MS_LBAL 500 and MS_LBAL2 140, currency 1 shows
    // 500 and currency 2 shows 140. Both are shown with the local number of decimals.
    const double value = balance.value(0).toInt() <= 1 ? balance.value(1).toDouble()
                                                         : balance.value(2).toDouble();
    Core::showAmount(Label25, value, dm.LocalDecimals);
}

// Currency codes up to 1 count as local, so 2 is the first foreign one; the rate and balance
// checks use the same limit.
bool TSndfrm::foreignVoucher() const
{
    return DataModule1->fbills.field(s("Bl_cur")).asInt() > 1;
}

bool TSndfrm::foreignAccount() const
{
    return DataModule1->fbills.field(Core::accountCurrencyColumn()).asInt() > 1;
}

void TSndfrm::cashEntered(bool local)
{
    // Kept for cashLeft(), which passes it to localCashLeft() after the field already holds the
    // new amount.
    if (local)
        m_cashBefore = DataModule1->fbills.field(s("Bl_vatam")).asFloat();
    // The other-currency cash is typed only when the voucher or its account is in a foreign
    // currency; with both local it stays read-only (and Enter passes it by).
    if (!DBLBoxCurn->isReadOnly())
        DBEdit13->setReadOnly(!foreignVoucher() && !foreignAccount());
}

// Commits the amount, lets m_voucher work out what follows from it, then switches the cash box
// fields on or off. When there is cash and no box yet, the default cash account is filled in.
void TSndfrm::cashLeft(bool local, Qt::FocusReason reason)
{
    Platform::DataEdit *edit = local ? DBEdit12 : DBEdit13;
    if (!edit->commit())
        return;
    // Noted before the fields are switched below; the last step needs to know whether the box was
    // off when the key was pressed.
    const bool boxWasOff = !DBeAcnext->isEnabled();
    if (local)
        m_voucher.localCashLeft(m_cashBefore);
    else
        m_voucher.foreignCashLeft();
    Platform::Dataset &document = DataModule1->fbills;
    // Cash in either currency calls for a box: 0 local and 50 foreign is enough.
    const bool cash = document.field(s("Bl_vatam")).asFloat() != 0
        || document.field(s("Bl_vatam2")).asFloat() != 0;
    DBeAcnext->setEnabled(cash);
    DBEAcnCurPrc->setEnabled(cash);
    if (cash && document.field(s("Bl_AcNext")).asFloat() == 0) {
        // A result of 0 or less means there is no default account, and the box is left for the
        // user to fill.
        const double box = Core::GetCashAccount();
        if (box > 0) {
            if (!document.isEditing())
                document.edit();
            // The field is set before takeCashBox() is called, since that works on the account now
            // in the document.
            document.field(s("Bl_AcNext")).setValue(box);
            m_voucher.takeCashBox();
        }
    }
    Bsave->setEnabled(true);
    // Enter or Tab passed the cash box while it was still off: the keyboard goes to it now,
    // as it does when the box was on, instead of past it into the cheques.
    QWidget *reached = QApplication::focusWidget();
    // Moving between the two cash fields is left alone. A null focus widget or one in another
    // window, such as a message, is left alone as well, so the keyboard is not pulled away from
    // it.
    if (cash && boxWasOff && reason == Qt::TabFocusReason && reached != DBEdit12 && reached != DBEdit13
        && reached && reached->window() == this)
        DBeAcnext->setFocus(Qt::TabFocusReason);
}

void TSndfrm::cashBoxLeft()
{
    if (!DBeAcnext->commit())
        return;
    Platform::Dataset &document = DataModule1->fbills;
    // Without local cash, a box never filled in is not missed, so no search window opens.
    if (document.field(s("Bl_vatam")).asFloat() == 0 && document.field(s("Bl_AcNext")).isNull())
        return;
    // An empty box opens the search first; the check after it then judges what is in the field,
    // whether chosen, typed or still 0.
    if (document.field(s("Bl_AcNext")).asFloat() == 0)
        pickAccountInto("Bl_AcNext", 1);
    using Check = Accounting::VoucherDocument::CashBoxCheck;
    // For a missing or unknown account the message is followed by putting the keyboard back in the
    // field; otherwise Save is offered.
    const Check check = m_voucher.takeCashBox();
    if (check == Check::Empty) {
        Platform::messages().critical(s("يجب تسجيل رقم الحساب"), s("خطأ"));
        DBeAcnext->setFocus();
    } else if (check == Check::Unknown) {
        Platform::messages().critical(s("رقم الحساب غير مسجل"), s("خطأ"));
        DBeAcnext->setFocus();
    } else {
        Bsave->setEnabled(true);
    }
}

// A cash box in another currency needs its rate: left at 0 it is asked for where it is typed.
void TSndfrm::cashBoxRateLeft()
{
    // The commit is tested last, so a field that is read-only or switched off is not written.
    if (!isEditing() || DBEAcnCurPrc->isReadOnly() || !DBEAcnCurPrc->isEnabled()
        || !DBEAcnCurPrc->commit())
        return;
    Platform::Dataset &document = DataModule1->fbills;
    // Currency 2 with a rate of 0 is asked about; currency 1 needs no rate and passes.
    if (document.field(s("Bl_AcnCur")).asInt() > 1
        && document.field(s("Bl_AcnCurPrc")).asFloat() == 0) {
        Platform::messages().showMessage(s("يجب إدخال سعر العملة للصندوق"));
        DBEAcnCurPrc->setFocus();
    }
}

// ---------------------------------------------------------------- lines

void TSndfrm::gridEntered()
{
    // Entering the lines is where the header gets its last check. A problem found here sends the
    // keyboard back to the field concerned before any line is added.
    TDataModule1 &dm = *DataModule1;
    if (!isEditing() || !headerReadyForLines(DBEAcNum, DBEBlCurPrc))
        return;
    Platform::Dataset &document = dm.fbills;
    // For an account in a foreign currency its rate must be above 0 before lines are typed.
    if (foreignAccount() && document.field(s("Bl_AcCurPr")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب أدخال سعر العملة"));
        DBEAcCurPrc->setFocus();
        return;
    }
    Button1->setEnabled(true);
    // The header is posted before the first line is added to it.
    if (document.isEditing())
        document.post();
    // The second amount is closed only when voucher and account are both local: currencies 1 and 1
    // close it, 1 and 2 leave it open.
    wwDBGrid1->setColumnReadOnly(s("Ch_Amnt2"), !foreignVoucher() && !foreignAccount());
    Platform::Dataset &line = dm.Checks;
    // A line just appended may not be stored yet, so the editing state is tested too; otherwise
    // coming back to the grid could append a second one.
    if (line.isEmpty() && !line.isEditing()) {
        line.append();
        wwDBGrid1->setCurrentField(s("Ch_Num"));
    }
    Bsave->setEnabled(true);
}

// The current line is stored before summing, so its amount is in the totals. The discount edit is
// hidden for some types, and the notes come next then.
void TSndfrm::chequesLeft()
{
    storeChequeLine();
    m_voucher.sumTotals();
    if (DBEdit2->isVisibleTo(this))
        DBEdit2->setFocus();
    else
        DBMemo1->setFocus();
}

// Judges a cell as it is left. The check shared by cheque grids comes first and ends the matter
// when it returns a result; an empty one means the rules of this window go on below.
Platform::ColumnExit TSndfrm::leaveColumn(const QString &fieldName)
{
    Platform::Dataset &line = DataModule1->Checks;
    if (!isEditing() || wwDBGrid1->isReadOnly() || !Platform::hasCurrentRow(line))
        return Platform::ColumnExit::allow();
    if (const std::optional<Platform::ColumnExit> refused = chequeColumnLeft(fieldName))
        return *refused;
    auto same = [&fieldName](const char *name) {
        return fieldName.compare(s(name), Qt::CaseInsensitive) == 0;
    };
    // The flag tells fillChequeAmount() which of the two amounts was typed, true for the local
    // one.
    if (same("Ch_Amnt1"))
        m_voucher.fillChequeAmount(true);
    if (same("Ch_Amnt2"))
        m_voucher.fillChequeAmount(false);
    // Summed after the amounts are filled, so the totals take in both currencies of the line.
    if (same("Ch_Amnt1") || same("Ch_Amnt2"))
        m_voucher.sumTotals();
    if (same("Ch_Bank")) {
        // An account left at 0 opens the search, and the choice is written into the line, which is
        // put into edit state first if needed. Cancelling leaves 0.
        if (line.field(s("Ch_Bank")).asFloat() == 0) {
            DataModule1->AcSearchClassif = 5;
            if (Core::SearchWindows::pickAccount()) {
                if (!line.isEditing())
                    line.edit();
                line.field(s("Ch_Bank"))
                    .setValue(DataModule1->facmast.field(s("MS_NUM")).value());
            }
        }
        const double account = line.field(s("Ch_Bank")).asFloat();
        // An account of 0 is refused without a query. For another number the query returns 1 when
        // the account exists and an invalid value when no row matches, and then the cursor is kept
        // in Ch_Bank.
        const bool known = account != 0
            && DataModule1->connection()
                   .scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :a"), {{s("a"), account}})
                   .isValid();
        if (!known)
            return Platform::ColumnExit::refuse(s("رقم الحساب غير مسجل"), s("Ch_Bank"));
    }
    return Platform::ColumnExit::allow();
}
