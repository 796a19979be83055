/*
 * Runs the entry window of a customs declaration: a header, a grid of item lines, expenses,
 * percentages and sums in foreign and local currency. The controls are bound to DataModule1's
 * shared fbills and fborder datasets, so typed values travel through their current rows and not
 * through members of the window. Leaving a grid column asks m_lines what follows, while leaving a
 * percentage, an expense or the grid goes through fieldLeft; both paths end in
 * Documents::ApplyDeclarationTotals. Saving first commits the open cell, then checks account and
 * rates, and only then hands over to Documents::SaveDeclaration. Lines can be entered once
 * gridEntered has accepted the account and the rates.
 */
#include "tbayanf.h"

#include "documents/billsave.h"
#include "documents/documentprint.h"

#include "admin/menuwindows.h"
#include "core/balances.h"
#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/messageservice.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"
#include "platform/widgets/windowroom.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Null until a window is shown: documentShown sets it and the destructor clears it, so test it
// before use.
TBayanF *BayanF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList windowTables()
{
    return {s("fbills"),  s("facmast"),   s("finmast"), s("fborder"),    s("counters"),
            s("TCurPrices"), s("accnts"), s("acdaly"),  s("actran"),     s("BlAcNext"),
            s("Inventory"),  s("InvMast"), s("INVExpDate")};
}

// The line grid's columns with their titles ("~" a line break) and widths in characters.
struct Column
{
    const char *field;
    const char *title;
    int width;
};
// The order here is the order of the columns on screen. The constructor walks this table twice,
// first for the field names and then for titles and widths, so a new column needs just a row here,
// plus a read-only mark or input filter where it calls for one.
const Column Columns[] = {
    {"Or_InvNum", "رقم الصنف ", 10},
    {"Or_desc", "إسم الصنف ", 30},
    {"Or_unit", "الوحدة", 8},
    {"Or_qnt", "الكمية ", 9},
    {"Or_prc", "السعر ~ عملة ~ أجنبية", 10},
    {"Or_total", "المجموع ~ عملة ~ أجنبية", 11},
    {"Or_descnt", "جمرك ~ %الصنف", 6},
    {"Or_prc11", "السعر ~ عملة ~ محلية", 10},
    {"Or_total2", "المجموع ~ عملة ~ محلية", 11},
    {"Or_qnt3", "سعر ع.م ~ شامل ~ المصاريف", 11},
    {"Or_ExpDate", "تاريخ~الصلاحية", 10},
};

} // namespace

// DataModule1 must exist before the window is built, since it is dereferenced at once and its
// datasets feed the controls. The signals are connected near the end, when the controls their
// handlers use have been created.
TBayanF::TBayanF(QWidget *parent)
    : Documents::DocumentWindow("BayanF", "البيان الجمركي", windowTables(), parent)
{
    TDataModule1 &dm = *DataModule1;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    buildHeader(layout, "رقم البيان", "DBEdit5", "DBEdit4");
    auto *due = new Platform::DataDatePicker(GroupBox2);
    due->setObjectName(s("wwDBDateTimePicker3"));
    due->setDataField(&dm.fbills, s("Bl_EstDate"));
    CBIncVat = new Platform::DataComboBox(GroupBox2);
    CBIncVat->setObjectName(s("CBIncVat"));
    CBIncVat->setItems({s("الاسعار لا تشمل ض.ق.م"), s("الاسـعار  تشـمل ض.ق.م")});
    // The position of the chosen text is what Bl_IncVat holds: 0 for prices without VAT, 1 for
    // prices including it. documentStarted writes the same 0 and 1, so the two texts must keep
    // their order.
    CBIncVat->setValueMode(Platform::DataComboBox::ValueMode::Index);
    CBIncVat->setDataField(&dm.fbills, s("Bl_IncVat"));
    // The due date and the prices' VAT at the end of the header's first lines: the header keeps
    // the frame's three lines and the lines keep their rows.
    headerGrid()->addWidget(new QLabel(s("تاريخ إستحقاق"), GroupBox2), 0, 12);
    headerGrid()->addWidget(due, 0, 13);
    headerGrid()->addWidget(CBIncVat, 1, 12, 1, 2);

    WwDbGrid1 = new Platform::DataGrid(this);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    WwDbGrid1->setKeepsColumnsWholeUpToScreen(true);
    WwDbGrid1->setObjectName(s("WwDbGrid1"));
    WwDbGrid1->setDataset(&dm.fborder);
    WwDbGrid1->horizontalHeader()->setMinimumSectionSize(30);
    QStringList fields;
    for (const Column &column : Columns)
        fields << s(column.field);
    WwDbGrid1->setColumns(fields);
    const QFontMetrics metrics(font());
    for (const Column &column : Columns) {
        WwDbGrid1->setColumnTitle(s(column.field),
                                  s(column.title).replace(QLatin1Char('~'), QLatin1Char('\n')));
        // Width in pixels is the width of a "0" times the characters, plus 12 for the margins:
        // with a 7-pixel digit, a 10-character column gets 82 pixels.
        WwDbGrid1->setColumnWidth(s(column.field),
                                  metrics.horizontalAdvance(QLatin1Char('0')) * column.width + 12);
    }
    // These values follow from the item and from the amounts typed in other columns, so they can't
    // be typed over.
    for (const char *readOnly : {"Or_desc", "Or_total", "Or_prc11", "Or_total2", "Or_qnt3"})
        WwDbGrid1->setColumnReadOnly(s(readOnly));
    WwDbGrid1->setColumnInputFilter(s("Or_InvNum"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"Or_qnt", "Or_prc", "Or_descnt"})
        WwDbGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    WwDbGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(WwDbGrid1, 1);

    auto *bottom = new QHBoxLayout;
    // Puts labelled edits in a titled box, two pairs to a row. The edits arrive as children of the
    // window and are moved into the box, which owns them from then on.
    auto amountBox = [this](const char *name, const char *caption,
                            std::initializer_list<std::pair<const char *, Platform::DataEdit *>>
                                fields) {
        auto *box = new QGroupBox(s(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        // Two amounts a line: the boxes stay low and the lines keep their rows.
        auto *grid = new QGridLayout(box);
        grid->setVerticalSpacing(2);
        int place = 0;
        for (const auto &[label, edit] : fields) {
            edit->setParent(box);
            edit->setMaximumWidth(110);
            // Each pair takes two grid columns: place 0 gives row 0, columns 0 and 1; place 1
            // gives row 0, columns 2 and 3; place 2 starts row 1 at column 0.
            grid->addWidget(new QLabel(s(label), box), place / 2, place % 2 * 2);
            grid->addWidget(edit, place / 2, place % 2 * 2 + 1);
            ++place;
        }
        return box;
    };
    GroupBox3 = amountBox("GroupBox3", "عملة أجنبية",
                          {{"المجموع", DbeTotal = boundEdit(this, "DbeTotal", "Bl_total", true)},
                           {"الصافي", computedEdit(this, "DbeNetAm", "Bl_ntotal")},
                           {"الضريبة", computedEdit(this, "DbeVatAm", "Bl_vatam")},
                           {"المطلوب", computedEdit(this, "DbePayam", "Bl_pay")}});
    GroupBox4 = amountBox("GroupBox4", "عملة محلية",
                          {{"المجموع", computedEdit(this, "DBEdit8", "Bl_total2")},
                           {"الصافي", computedEdit(this, "DBEdit9", "Bl_ntotal2")},
                           {"الضريبة", computedEdit(this, "DBEdit11", "Bl_vatam2")},
                           {"المطلوب", computedEdit(this, "DBEdit12", "Bl_pay2")}});
    DbeRpc = boundEdit(this, "DbeRpc", "Bl_redpc");
    DbeVpc = boundEdit(this, "DbeVpc", "Bl_vatpc");
    auto *percents = amountBox("GroupBox5", "النسب", {{"خصم %", DbeRpc}, {"ض.م", DbeVpc}});
    DBEdit2 = boundEdit(this, "DBEdit2", "Bl_expnc1");
    DBEdit3 = boundEdit(this, "DBEdit3", "Bl_expnc2");
    DBEdit6 = boundEdit(this, "DBEdit6", "Bl_expnc3");
    DBEdit7 = boundEdit(this, "DBEdit7", "Bl_expnc4");
    GroupBox1 = amountBox("GroupBox1", "المصاريف ",
                          {{"شحن ونقل", DBEdit2}, {"جمارك", DBEdit3}, {"رسوم رخصة", DBEdit6},
                           {"أخرى", DBEdit7}});
    // The same six edits are named in fieldLeft, which recomputes the totals when one is left. An
    // amount added here that affects the totals has to be added there too.
    for (Platform::DataEdit *edit : {DbeRpc, DbeVpc, DBEdit2, DBEdit3, DBEdit6, DBEdit7})
        Core::setNumberInput(edit, Core::NumberInput::Decimal);
    auto *notes = new QGroupBox(s("ملاحظات"), this);
    auto *notesLayout = new QVBoxLayout(notes);
    DBMemo1 = new Platform::DataMemo(notes);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&dm.fbills, s("Bl_note"));
    notesLayout->addWidget(DBMemo1);
    bottom->addWidget(GroupBox1);
    bottom->addWidget(percents);
    bottom->addWidget(GroupBox3);
    bottom->addWidget(GroupBox4);
    bottom->addWidget(notes, 1);
    // The line count and the line's delete button beside the sums.
    Label270 = new QLabel(this);
    Label270->setObjectName(s("Label270"));
    Button1 = addButton("Button1", "حذف صنف");
    Button1->setEnabled(false);
    // A click must not take the focus from the grid: buttonsUpdated enables this button only while
    // the grid has it, and leaving the grid commits the cell and recomputes.
    Button1->setFocusPolicy(Qt::NoFocus);
    auto *lineCount = new QHBoxLayout;
    lineCount->addWidget(new QLabel(s("عدد الأصناف"), this));
    lineCount->addWidget(Label270);
    auto *lineTools = new QVBoxLayout;
    lineTools->addLayout(lineCount);
    lineTools->addWidget(Button1);
    lineTools->addStretch(1);
    bottom->addLayout(lineTools);
    layout->addLayout(bottom);

    BSand = addButton("BSand", "تسجيل سند");
    buildButtons(layout, {BSand});

    // leaveColumn may throw. The error is then shown here and the grid gets a default ColumnExit,
    // so no exception travels back into the grid's own code.
    WwDbGrid1->setColumnExitRule([this](const QString &fieldName) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveColumn(fieldName); });
        return exit;
    });
    // Going past the last line starts a new one with the cursor on its item number.
    connect(WwDbGrid1, &Platform::DataGrid::pastLastRow, this, [this] {
        Platform::runReportingErrors([this] {
            DataModule1->fborder.append();
            WwDbGrid1->setCurrentField(s("Or_InvNum"));
        });
    });
    connect(WwDbGrid1, &Platform::DataGrid::entered, this, [this] {
        Platform::runReportingErrors([this] { gridEntered(); });
    });
    // While the document is only browsed, moving between lines leaves m_lines alone.
    connect(&dm.fborder, &Platform::Dataset::currentRowChanged, this, [this] {
        if (isEditing())
            m_lines.cellEntered();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            Platform::Dataset &line = DataModule1->fborder;
            // A first line still being typed can leave the dataset empty and yet in editing, so
            // emptiness alone isn't enough to refuse the deletion.
            if (!isEditing() || (line.isEmpty() && !line.isEditing()))
                return;
            line.deleteRecord();
            recompute();
        });
    });
    connect(BSand, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] { BSandClick(); });
    });
    // Compact panels leave the lines their rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1240, 740);
}

namespace {

// The order matters: m_expenseFormats holds the saved formats by the same index, and the
// destructor pairs them up again.
const char *const ExpenseFields[] = {"Bl_expnc1", "Bl_expnc2", "Bl_expnc3", "Bl_expnc4"};

} // namespace

// Gives the expense fields back the display formats they had before documentShown changed them,
// because fbills belongs to the data module and outlives this window. Nothing is restored when the
// data module is already gone or when the window was never shown.
TBayanF::~TBayanF()
{
    // Another window of this type may have been shown since and taken the pointer; it is then left
    // as it is.
    if (BayanF == this)
        BayanF = nullptr;
    if (!DataModule1 || m_expenseFormats.isEmpty())
        return;
    for (int i = 0; i < m_expenseFormats.size(); ++i)
        if (Platform::Field *expense = DataModule1->fbills.findField(s(ExpenseFields[i])))
            expense->setDisplayFormat(m_expenseFormats.at(i));
}

// Prepares what depends on the current options: the line rules start afresh, the expiry column
// follows dm.ExpDate, and the worked-out fields take their display formats. Fields that the
// datasets lack are passed over.
void TBayanF::documentShown()
{
    TDataModule1 &dm = *DataModule1;
    BayanF = this;
    m_lines.reset();
    WwDbGrid1->setColumnVisible(s("Or_ExpDate"), dm.ExpDate);
    // The local prices and the cost with the expenses, worked out from the foreign price and
    // the expenses, in the prices' decimals; the local total in the line total's, as the
    // foreign total beside it.
    Platform::Dataset &lines = dm.fborder;
    for (const char *worked : {"Or_prc11", "Or_qnt3"})
        if (Platform::Field *local = lines.findField(s(worked)))
            local->setDisplayFormat(dm.priceFormat());
    Platform::Field *localTotal = lines.findField(s("Or_total2"));
    if (const Platform::Field *total = lines.findField(s("Or_total")); localTotal && total)
        localTotal->setDisplayFormat(total->displayFormat());
    // The four expenses are local amounts, shown as the totals beside them.
    if (m_expenseFormats.isEmpty()) {
        // Done on the first showing only. A second pass would record the local amount format as
        // the original one, and the destructor would restore the wrong format.
        for (const char *name : ExpenseFields) {
            Platform::Field *expense = dm.fbills.findField(s(name));
            // A missing field still adds an empty entry, so that the later formats keep the index
            // of their field.
            m_expenseFormats.append(expense ? expense->displayFormat() : QString());
            if (expense)
                expense->setDisplayFormat(dm.localAmountFormat());
        }
    }
    Button1->setEnabled(false);
    showLineCount();
}

// Fills a new declaration's defaults. Whether prices include VAT and the VAT percent come from the
// Counters row whose Counter_No is the current DocType, so DocType must already be the
// declaration's; the currency starts as 1.
void TBayanF::documentStarted()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    const bool includesVat =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("IncVat")).toBool();
    bill.field(s("Bl_IncVat")).setValue(includesVat ? 1 : 0);
    bill.field(s("Bl_vatpc")).setValue(
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("VatPc")));
    bill.field(s("Bl_cur")).setValue(1);
    showLineCount();
}

void TBayanF::editStarted()
{
    Core::OpenBillItems();
}

// Stores the declaration, after checks that apply only outside browse mode. A missing account is
// refused with a RuleError and a failed rate check with an Abort; either one leaves before
// SaveDeclaration is called.
void TBayanF::saveDocument(Core::TAcntKaed &kaed)
{
    // The cell being typed must reach its row first, or the save would work with the old value.
    WwDbGrid1->commitEditor();
    Button1->setEnabled(false);
    TDataModule1 &dm = *DataModule1;
    if (!dm.BrowseMode) {
        Platform::Dataset &bill = dm.fbills;
        if (bill.field(s("Bl_acno")).asFloat() == 0) {
            // The focus moves before the throw, so the person is already on the account box when
            // the message has been read.
            DbeAcNum->setFocus();
            throw Platform::RuleError(s("يجب تسجيل رقم الحساب"));
        }
        if (!checkRates(QString()))
            throw Platform::Abort();
    }
    Documents::SaveDeclaration(kaed);
    showLineCount();
}

Documents::BillCloseResult TBayanF::closeDocument(Core::TAcntKaed &kaed)
{
    // As in saveDocument, a value still in the cell editor has to be in its row before the
    // document is closed.
    WwDbGrid1->commitEditor();
    return Documents::CloseDeclaration(kaed);
}

void TBayanF::printDocument()
{
    if (!FrmPreview || !Dm1F)
        return;
    Platform::Report report = Documents::declarationReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, DataModule1->PrintDirect);
}

// Opens the voucher window for a saved declaration, handing it the account and the payable amount
// as text. An unsaved document gets a message instead, and an empty dataset does nothing.
void TBayanF::BSandClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!dm.BrowseMode) {
        Platform::messages().showMessage(s("يجب حفظ الفاتورة قبل تسجيل سند"));
        return;
    }
    if (dm.fbills.isEmpty())
        return;
    dm.RefreshCountersOptions();
    const int type = dm.fbills.field(s("Bl_type")).asInt();
    // DocType is shared by the whole program. It holds the voucher's type while the voucher window
    // is opened and goes back to the declaration's type before the refresh, which would otherwise
    // run under the voucher's type.
    dm.DocType = Documents::BillVoucherType(type);
    // The amount is padded to ten characters with three decimals: 1234.5 is passed as "1234.500"
    // after two spaces.
    Admin::openRegisteredWindow(s("TSndfrm"), this, 9, QString(),
                                {{s("BillAccount"), dm.fbills.field(s("Bl_acno")).asString()},
                                 {s("BillPayable"), QString::asprintf(
                                      "%10.3f", dm.fbills.field(s("Bl_pay")).asFloat())}});
    dm.DocType = type;
    Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
}

// Returns true when the widget was dealt with here and false when it wasn't. A percentage or
// expense recomputes the totals only if its commit reports true, so merely passing through the box
// costs nothing.
bool TBayanF::fieldLeft(QObject *watched)
{
    if (watched == DbeRpc || watched == DbeVpc || watched == DBEdit2 || watched == DBEdit3
        || watched == DBEdit6 || watched == DBEdit7) {
        // The cast relies on the condition above, which lets through none but the DataEdit
        // members.
        if (static_cast<Platform::DataEdit *>(watched)->commit())
            recompute();
    } else if (watched == WwDbGrid1 && !WwDbGrid1->isAncestorOf(QApplication::focusWidget())) {
        // Reached only when the focus has really left the grid. Opening a cell editor also takes
        // the focus from the grid widget, but the editor is its descendant and so doesn't count as
        // leaving.
        WwDbGrid1->commitEditor();
        recompute();
    } else {
        return false;
    }
    return true;
}

// Offers the item search on a double click in the item number column. A cancelled search still
// returns true, as the click has been used; clicks elsewhere return false.
bool TBayanF::fieldDoubleClicked(QObject *watched)
{
    if (!WwDbGrid1->isAncestorOf(qobject_cast<QWidget *>(watched))
        || WwDbGrid1->currentFieldName().compare(s("Or_InvNum"), Qt::CaseInsensitive) != 0)
        return false;
    if (!Core::SearchWindows::pickItem())
        return true;
    Platform::Dataset &line = DataModule1->fborder;
    // Picks the row to receive the item: a new one when there are no lines, the current one put in
    // editing otherwise. A line already being typed is kept as it is.
    if (line.isEmpty() && !line.isEditing())
        line.append();
    else if (!line.isEditing())
        line.edit();
    // pickItem leaves the chosen item as the current row of finmast. Only its number is copied
    // here; the line rules see it when the column is left.
    line.field(s("Or_InvNum")).setValue(DataModule1->finmast.field(s("M_NUM")).value());
    return true;
}

// A voucher needs a document at rest, so its button follows browse mode, while deleting a line
// needs the document in editing and the focus on the grid.
void TBayanF::buttonsUpdated()
{
    TDataModule1 &dm = *DataModule1;
    BSand->setEnabled(dm.BrowseMode && !dm.fbills.isEmpty());
    Button1->setEnabled(isEditing() && WwDbGrid1->hasFocus());
    showLineCount();
}

// Applies the line rules when a cell is left and tells the grid whether the cursor may go and to
// which field. Outside editing, or with a read-only grid, the move is allowed and nothing is
// computed.
Platform::ColumnExit TBayanF::leaveColumn(const QString &fieldName)
{
    if (!isEditing() || WwDbGrid1->isReadOnly())
        return Platform::ColumnExit::allow();
    Documents::BillLineExit exit = m_lines.leave(fieldName);
    if (exit.searchItem) {
        if (Core::SearchWindows::pickItem()) {
            Platform::Dataset &line = DataModule1->fborder;
            if (!line.isEditing())
                line.edit();
            line.field(s("Or_InvNum")).setValue(DataModule1->finmast.field(s("M_NUM")).value());
            // The rules run again for the number just picked, and their second answer replaces the
            // first, including whether the totals must follow. After a cancelled search the first
            // answer stands.
            exit = m_lines.leave(s("Or_InvNum"));
        } else {
            Platform::messages().showMessage(s("يجب تسجيل رقم الصنف"));
        }
    }
    // Totals come last, so that they include what the rules put in the line for a picked item.
    if (exit.totals)
        Documents::ApplyDeclarationTotals();
    showLineCount();
    return {exit.allowed, QString(), exit.focusField};
}

// Gatekeeper of the lines: the header is posted, then account and rates are checked, and only then
// is deletion enabled and a first line added to an empty document. A missing or negative account
// sends the focus back to its box.
void TBayanF::gridEntered()
{
    if (!isEditing())
        return;
    TDataModule1 &dm = *DataModule1;
    if (dm.fbills.isEditing())
        dm.fbills.post();
    if (dm.fbills.field(s("Bl_acno")).asFloat() <= 0) {
        Platform::messages().showMessage(s("يجب تسجيل رقم الحساب"));
        DbeAcNum->setFocus();
        return;
    }
    if (!checkRates(QString()))
        return;
    Button1->setEnabled(true);
    if (dm.fborder.isEmpty() && !dm.fborder.isEditing())
        dm.fborder.append();
    // Called after the append, so that m_lines starts from the line the cursor is really on.
    m_lines.cellEntered();
}

// Esc in the lines is taken before the base class sees it; other events go on to DocumentWindow.
bool TBayanF::eventFilter(QObject *watched, QEvent *event)
{
    if (linesEscaped(WwDbGrid1, watched, event, [this] { linesEscape(); }))
        return true;
    return Documents::DocumentWindow::eventFilter(watched, event);
}

// Esc in the lines: a line with its item is stored, one without is dropped, and the keyboard
// goes to the total.
void TBayanF::linesEscape()
{
    Platform::keepOrDropCurrentRow(DataModule1->fborder, [](Platform::Dataset &line) {
        return line.field(s("Or_InvNum")).asFloat() != 0;
    });
    showLineCount();
    DbeTotal->setFocus();
}

// Does nothing outside editing, so leaving a box while browsing can't rewrite the totals of a
// stored declaration.
void TBayanF::recompute()
{
    if (!isEditing())
        return;
    Documents::ApplyDeclarationTotals();
    showLineCount();
}

void TBayanF::showLineCount()
{
    Label270->setText(QString::number(Core::DocumentLineCount()));
}
