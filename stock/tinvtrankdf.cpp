/*
 * Runs stock documents and material issues in one window class over the shared tables of
 * DataModule1: the header controls are bound to the current fbills row, the grid to fborder.
 * Construction builds the controls, connects the handlers and opens the tables. The first show
 * reads DocType, filters the headers to that type and lays out the columns. Focus changes and grid
 * callbacks then drive the entry rules, which consult the module-wide BrowseMode flag. Save and
 * Delete go to the Stock functions and afterwards refresh the buttons through
 * Core::FormButtonAction; closing settles pending edits, lifts the filter and restores browse
 * mode.
 */
#include "tinvtrankdf.h"

#include "stock/stockdocument.h"
#include "stock/stockprint.h"

#include "admin/menuwindows.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/linesescape.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/messageservice.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

// Both pointers are set on the first show, not in the constructor, so a window that was built but
// not yet shown is not found through them. They are cleared on close and on destruction, if they
// still point to that window.
TInvtranKdF *InvtranKdF = nullptr;
TSarfItemsF *SarfItemsF = nullptr;

namespace {

// The item search as a line (or a movement) takes it: items only, never a group of items.
bool pickLineItem()
{
    return Core::SearchWindows::pickItem(Core::SearchWindows::ItemChoice::LineItem);
}

// Literals are decoded as UTF-8, which the Arabic captions need; field, table and object names
// take the same path.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One list serves the opening in the constructor, the reopening in FormShow and the closing in
// closeEvent, so a table added here is opened and closed with the others. The static list is built
// on the first call.
const QStringList &windowTables()
{
    static const QStringList tables{
        s("fbills"),   s("facmast"),  s("finmast"),    s("fborder"), s("counters"),
        s("TCurPrices"), s("accnts"), s("acdaly"),     s("actran"),  s("BlAcNext"),
        s("GrpOptions"), s("Inventory"), s("InvMast"), s("INVExpDate"), s("Projects")};
    return tables;
}

// One grid column. The width counts digits of the window's font, not pixels; applyColumns converts
// and caps it.
struct Column
{
    const char *field;
    const char *title;
    int width;
};

// The array order is the order of the columns on the screen. Columns that depend on options are
// listed here too and hidden later by applyColumns.
const Column StockColumns[] = {
    {"Or_InvNum", "رقم الصنف", 10}, {"Or_desc", "اسم الصنف", 40},     {"Or_unit", "الوحدة", 15},
    {"Or_qnt", "الكمية", 10},       {"Or_Cntr", "العدد", 10},          {"Or_prc", "السعر", 10},
    {"Or_total", "المجموع", 12},    {"Or_OrigNo", "الرقم الأصلي", 20}, {"Or_InvNo", "رقم المخزن", 10},
    {"InvDesc", "اسم المخزن", 20},  {"Or_Notes", "ملاحظات", 20},
};

// An issue charges an account on each line: Or_offer holds the account number here, as its title
// says and as the account search fills it. There is no Or_Cntr column.
const Column IssueColumns[] = {
    {"Or_InvNum", "رقم الصنف", 10}, {"Or_desc", "اسم الصنف", 40},     {"Or_unit", "الوحدة", 15},
    {"Or_qnt", "الكمية", 10},       {"Or_prc", "السعر", 10},           {"Or_total", "المجموع", 12},
    {"Or_OrigNo", "الرقم الأصلي", 20}, {"Or_InvNo", "رقم المخزن", 10}, {"InvDesc", "اسم المخزن", 20},
    {"Or_offer", "رقم الحساب", 10}, {"AcName", "اسم الحساب", 40},   {"Or_bill", "رقم السند", 10},
    {"Or_Notes", "ملاحظات", 50},
};

} // namespace

TInvtranKdF::TInvtranKdF(QWidget *parent)
    : TInvtranKdF(Kind::StockDocument, parent)
{
}

// DataModule1 must exist before the window is built, since the initializer dereferences it for the
// line rules. The kind comes in as an argument because buildControls already asks isIssue() while
// the derived part is not yet constructed.
TInvtranKdF::TInvtranKdF(Kind kind, QWidget *parent)
    : Stock::RecordFrame(parent)
    , m_kind(kind)
    , m_lines(*DataModule1, kind == Kind::MaterialIssue ? Stock::StockLines::Kind::MaterialIssue
                                                         : Stock::StockLines::Kind::StockDocument)
{
    setObjectName(isIssue() ? s("SarfItemsF") : s("InvtranKdF"));
    // An accepted close also deletes the window, so it has to be created with new, and code that
    // calls close() should not go on using its members.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("تسجيل حركات المخازن"));
    Stock::AddStockDocumentLookups();
    // The controls must exist before the handlers are connected: connectHandlers uses their
    // pointers and recognises an issue by BShowKaed being set.
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
    Core::OpenTablesByName(*DataModule1, windowTables());
}

// closeEvent clears the same pointers; this covers a window destroyed without being closed, for
// instance together with its parent.
TInvtranKdF::~TInvtranKdF()
{
    if (InvtranKdF == this)
        InvtranKdF = nullptr;
    if (SarfItemsF == this)
        SarfItemsF = nullptr;
}

TSarfItemsF::TSarfItemsF(QWidget *parent)
    : TInvtranKdF(Kind::MaterialIssue, parent)
{
}

// ---------------------------------------------------------------- controls

void TInvtranKdF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    auto *header = new QGroupBox(this);
    header->setObjectName(s("GroupBox1"));
    auto *grid = new QGridLayout(header);
    grid->setVerticalSpacing(2);
    auto label = [header](const char *text) { return new QLabel(s(text), header); };
    // Each edit made here is bound to a field of the current fbills row, so moving to another
    // document changes what it shows without code in this window.
    auto edit = [&bill, header](const char *name, const char *field) {
        return Platform::boundEdit(header, s(name), bill, s(field));
    };
    DBEdit1 = edit("DBEdit1", "Bl_num");
    DBEdit1->setMaxLength(10);
    Core::setNumberInput(DBEdit1, Core::NumberInput::Decimal);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(header);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataField(&bill, s("Bl_date"));
    auto *time = edit("wwDBDateTimePicker2", "Bl_Time");
    time->setReadOnly(true);
    grid->addWidget(label("رقم المستند "), 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    grid->addWidget(label("التاريخ "), 0, 2);
    grid->addWidget(wwDBDateTimePicker1, 0, 3);
    grid->addWidget(label("الوقت"), 0, 4);
    grid->addWidget(time, 0, 5);
    // For an issue this block is skipped and DbeAcNum stays null, which is why eventFilter tests
    // the pointer before comparing it with the watched object.
    if (!isIssue()) {
        DbeAcNum = edit("DbeAcNum", "Bl_acno");
        DbeAcNum->setMaxLength(10);
        Core::setNumberInput(DbeAcNum, Core::NumberInput::Whole);
        grid->addWidget(label("رقم الحساب"), 1, 0);
        grid->addWidget(DbeAcNum, 1, 1);
        grid->addWidget(label("الاسم"), 1, 2);
        grid->addWidget(edit("DbeName", "Bl_name"), 1, 3, 1, 3);
        grid->addWidget(label("العنوان "), 2, 0);
        grid->addWidget(edit("DbeAdrs", "Bl_adrs"), 2, 1, 1, 3);
        grid->addWidget(label("رقم المشتغل"), 2, 4);
        grid->addWidget(edit("DbeTaxno", "Bl_taxno"), 2, 5);
        auto *project = edit("DBEdit14", "Bl_Project");
        Core::setNumberInput(project, Core::NumberInput::Whole);
        grid->addWidget(label("المشروع"), 0, 6);
        grid->addWidget(project, 0, 7);
        auto *projectName = Platform::boundLabel(header, bill, s("ProjectName"),
                                                 s("DBLookupComboBox2"));
        projectName->setMinimumWidth(160);
        grid->addWidget(projectName, 1, 6, 1, 2);
    }
    grid->setColumnStretch(8, 1);
    layout->addWidget(header);

    wwDBGrid1 = new Platform::DataGrid(this);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.fborder);
    wwDBGrid1->setEntryField(s("Or_InvNum"));
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    auto *below = new QHBoxLayout;
    auto *notes = new QGroupBox(s("ملاحظات"), this);
    notes->setObjectName(s("GroupBox3"));
    auto *notesLayout = new QVBoxLayout(notes);
    DBMemo1 = new Platform::DataMemo(notes);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&bill, s("Bl_note"));
    DBMemo1->setMaximumHeight(70);
    notesLayout->addWidget(DBMemo1);
    below->addWidget(notes, 1);
    if (isIssue()) {
        auto *facts = new QGroupBox(this);
        facts->setObjectName(s("GroupBox2"));
        auto *factsGrid = new QGridLayout(facts);
        factsGrid->setVerticalSpacing(2);
        const struct { const char *caption; const char *field; } shown[] = {
            {"المستخدم", "Bl_user"}, {"إنشاء", "CrDate"}, {"تعديل", "UpdDate"},
            {"ر.م المستند", "Bl_SerNo"}, {"المجموع", "Bl_total"}, {"ر.م.القيد", "Bl_rcrd"}};
        int index = 0;
        for (const auto &fact : shown) {
            // The facts run down three rows and then continue in a second pair of columns.
            // Bl_total has index 4: row 1 + 4 % 3 = 2, caption column 4 / 3 * 2 = 2, value column
            // 3.
            factsGrid->addWidget(new QLabel(s(fact.caption), facts), 1 + index % 3, index / 3 * 2);
            auto *value = Platform::boundLabel(facts, bill, s(fact.field));
            value->setMinimumWidth(170);
            factsGrid->addWidget(value, 1 + index % 3, index / 3 * 2 + 1);
            ++index;
        }
        below->addWidget(facts, 1);
    }
    layout->addLayout(below);

    addButtons();
    QList<QPushButton *> entryButtons;
    // Stock documents have no entry buttons; both pointers stay null and connectHandlers leaves
    // them unconnected.
    if (isIssue()) {
        BShowKaed = addButton("BShowKaed", "F3", "عرض القيود");
        BPrintAcKaed = addButton("BPrintAcKaed", "F12", "عرض القيود");
        entryButtons << BShowKaed << BPrintAcKaed;
    }
    layOutButtons(layout, entryButtons, 1100);
    resize(1180, 680);
}

// The lambdas wrap their work in runReportingErrors because an exception must not travel through
// Qt's signal and event delivery.
void TInvtranKdF::connectHandlers()
{
    onClick(BNew, &TInvtranKdF::BNewClick);
    onClick(BEdit, &TInvtranKdF::BEditClick);
    onClick(Bsave, &TInvtranKdF::BsaveClick);
    onClick(BDel, &TInvtranKdF::BDelClick);
    onClick(BPrint, &TInvtranKdF::BPrintClick);
    connectButtons(DataModule1->fbills);
    if (BShowKaed) {
        connect(BShowKaed, &QPushButton::clicked, this, [this] {
            Platform::runReportingErrors([this] {
                Core::FormButtonAction(DataModule1->fbills, *this, s("BShowKaed"));
            });
        });
        onClick(BPrintAcKaed, &TInvtranKdF::BPrintAcKaedClick);
    }
    wwDBGrid1->setColumnExitRule([this](const QString &fieldName) {
        Platform::ColumnExit exit;
        // If leaveColumn throws, the error is reported and the grid receives the
        // default-constructed ColumnExit declared above.
        Platform::runReportingErrors([&] { exit = leaveColumn(fieldName); });
        return exit;
    });
    // The current row also changes while documents are merely browsed, so the line rules are told
    // about a cell only during editing.
    connect(&DataModule1->fborder, &Platform::Dataset::currentRowChanged, this, [this] {
        Platform::runReportingErrors([this] {
            if (isEditing())
                m_lines.cellEntered();
        });
    });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        Platform::runReportingErrors([this] { gridDoubleClick(); });
    });
    connect(wwDBGrid1, &Platform::DataGrid::pastLastRow, this, [this] {
        Platform::runReportingErrors([this] {
            DataModule1->fborder.append();
            wwDBGrid1->setCurrentField(s("Or_InvNum"));
        });
    });
    connect(wwDBGrid1, &Platform::DataGrid::entered, this, [this] {
        Platform::runReportingErrors([this] {
            if (!isEditing())
                return;
            // The header is posted before work on the lines begins. An empty document then gets
            // its first line, unless one is already being entered, so that cellEntered finds a
            // line to work on.
            TDataModule1 &dm = *DataModule1;
            if (dm.fbills.isEditing() && dm.fbills.isModified())
                dm.fbills.post();
            if (dm.fborder.isEmpty() && !dm.fborder.isEditing())
                dm.fborder.append();
            m_lines.cellEntered();
        });
    });
}

// Turns focus changes into the exit handlers of the fields. Leaving counts during editing, and not
// when the focus is on its way to a control that abandons the entry, so that Cancel is not held up
// by a field check.
bool TInvtranKdF::eventFilter(QObject *watched, QEvent *event)
{
    if (Core::LinesEscaped(wwDBGrid1, isEditing(), watched, event, [this] { linesEscape(); }))
        return true;
    const QEvent::Type type = event->type();
    const bool leaving = type == QEvent::FocusOut && !m_leavingField && isEditing()
        && !isFocusGoingToAbandon();
    // The exit handlers can open a search or set the focus themselves, which causes further
    // FocusOut events. While the flag is set those are not treated as leaving a field; the guard
    // restores the former value on every return path.
    const QScopedValueRollback<bool> guard(m_leavingField, m_leavingField || leaving);
    if (leaving && watched == DBEdit1) {
        Platform::runReportingErrors([this] { DBEdit1Exit(); });
    } else if (leaving && DbeAcNum && watched == DbeAcNum) {
        Platform::runReportingErrors([this] { DbeAcNumExit(); });
    } else if (watched == DBMemo1 && !DBMemo1->isReadOnly()
               && (leaving
                   || (type == QEvent::FocusOut && isEditing() && !m_leavingField
                       && Platform::isKeyboardFocusMove(event)))) {
        // The notes close the document's typing: left, also by the keyboard for Cancel, they
        // open Save and send the keyboard on to it.
        Bsave->setEnabled(true);
        // The cast holds because both alternatives of the condition require a FocusOut event. Save
        // is enabled first, since a disabled button cannot take the focus.
        Platform::leaveToButton(DBMemo1, static_cast<QFocusEvent *>(event)->reason(), Bsave);
    } else if (leaving && watched == wwDBGrid1
               && !wwDBGrid1->isAncestorOf(QApplication::focusWidget())) {
        // Reached when the focus has gone outside the grid. Opening a cell editor also takes the
        // focus from the grid, but the editor is its descendant and does not count as leaving.
        Platform::runReportingErrors([this] { gridExit(); });
    } else if (type == QEvent::MouseButtonDblClick && isEditing() && DbeAcNum
               && watched == DbeAcNum) {
        Platform::runReportingErrors([] {
            // The account search uses class 2 for stock out (42) and class 3 for the other types;
            // DbeAcNumExit makes the same choice, so the two must be changed together.
            DataModule1->AcSearchClassif = DataModule1->DocType == 42 ? 2 : 3;
            Core::PickAccountIntoBill(s("Bl_acno"));
        });
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void TInvtranKdF::linesEscape()
{
    Bsave->setEnabled(true);
    if (DBMemo1->isEnabled())
        DBMemo1->setFocus();
}

void TInvtranKdF::formButtonsUpdated(const QString &)
{
    wwDBGrid1->viewport()->update();
}

// ---------------------------------------------------------------- showing and closing

void TInvtranKdF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Qt can send a show event again, for example after hiding; the setup must run once, or it
    // would jump away from the document the user is on.
    if (m_shown)
        return;
    m_shown = true;
    // The cast relies on TSarfItemsF being the class that passes the MaterialIssue kind; the
    // constructor taking a kind is protected.
    if (isIssue())
        SarfItemsF = static_cast<TSarfItemsF *>(this);
    else
        InvtranKdF = this;
    Platform::runReportingErrors([this] { FormShow(); });
}

// DocType must be set before the window is shown, and OpenBillSerNo as well when the tag is 2 to
// 4, because both are read here.
void TInvtranKdF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    // The constructor opened these tables, but they are shared and may have been closed again
    // before this window is shown.
    if (!dm.Counters.isActive())
        Core::OpenTablesByName(dm, windowTables());
    // A type without a counter row gives an invalid value: the user is told, and the window still
    // opens, with no document name in its title.
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    if (!name.isValid())
        Platform::messages().showMessage(s("خطأ : قراءة عداد المستندات"));
    setWindowTitle((isIssue() ? s("تسجيل : ") : s("تسجيل حركات المخازن : ")) + name.toString());
    // With DocType 41 the filter reads bl_type=41. It is set before last(), so the window starts
    // on the last document of its own type.
    dm.fbills.setFilter(s("bl_type=") + QString::number(dm.DocType));
    dm.fbills.last();
    std::optional<TDataModule1::FormColors> colors;
    if (dm.RefreshCountersOptions(&colors) && colors)
        Core::SetFormColors(this, colors->color1, colors->color2);
    applyColumns();
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    // The requested document is located after the normal start, so the buttons need a second
    // update for the row now current.
    if (tag() >= 2 && tag() <= 4) {
        dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo);
        Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
        BClose->setFocus();
    }
}

void TInvtranKdF::applyColumns()
{
    TDataModule1 &dm = *DataModule1;
    QStringList fields;
    const Column *begin = isIssue() ? std::begin(IssueColumns) : std::begin(StockColumns);
    const Column *end = isIssue() ? std::end(IssueColumns) : std::end(StockColumns);
    for (const Column *column = begin; column != end; ++column)
        fields << s(column->field);
    // The column set is laid down first; the titles, widths, visibility and input filters below
    // refer to its columns by field name.
    wwDBGrid1->setColumns(fields);
    const QFontMetrics metrics(font());
    for (const Column *column = begin; column != end; ++column) {
        wwDBGrid1->setColumnTitle(s(column->field), s(column->title));
        // Widths are capped at 24 digits plus 12 pixels. With a digit 8 pixels wide, Or_qnt (10)
        // becomes 92 pixels and Or_desc (40, taken as 24) becomes 204.
        wwDBGrid1->setColumnWidth(s(column->field), metrics.horizontalAdvance(QLatin1Char('0'))
                                                        * std::min(column->width, 24) + 12);
    }
    // Without a counter row the lookup converts to false, so the original number stays hidden; the
    // line notes below follow the same rule.
    const bool originalNumber =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrgnNo")).toBool();
    const bool lineNotes =
        dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("ShowOrdrNotes")).toBool();
    wwDBGrid1->setColumnVisible(s("Or_InvNo"), dm.UseSubStores);
    wwDBGrid1->setColumnVisible(s("InvDesc"), dm.UseSubStores);
    // Stock documents show the count when either flag is set; for an issue the result is always
    // false.
    wwDBGrid1->setColumnVisible(s("Or_Cntr"), !isIssue() && (dm.SnfCntr || dm.ShowCntr));
    wwDBGrid1->setColumnVisible(s("Or_OrigNo"), originalNumber);
    wwDBGrid1->setColumnVisible(s("Or_Notes"), lineNotes);
    for (const char *readOnly : {"Or_desc", "InvDesc", "AcName"})
        wwDBGrid1->setColumnReadOnly(s(readOnly));
    wwDBGrid1->setColumnInputFilter(s("Or_InvNum"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"Or_qnt", "Or_Cntr", "Or_prc", "Or_total"})
        wwDBGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    if (isIssue())
        wwDBGrid1->setColumnInputFilter(s("Or_offer"),
                                        Core::numberInputFilter(Core::NumberInput::Whole));
}

void TInvtranKdF::closeEvent(QCloseEvent *event)
{
    // A window never shown has not run FormShow and has nothing to settle; one already closing
    // must not ask or clean up a second time.
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    Platform::runReportingErrors([&] {
        // Text still in an open cell is written to the line first, so the check for pending
        // changes takes it into account.
        wwDBGrid1->commitEditor();
        if (!dm.BrowseMode && Stock::HasPendingStockChanges()) {
            const bool save = Platform::messages().askYesNo(s("هل تريد حفظ التغيرات ؟"));
            Stock::CloseStockDocument(m_kaed, save);
        }
    });
    // A block of its own, so the shared tables and flags are also reset when the block above has
    // reported an error. Edits still held are dropped before the filter is lifted and the tables
    // are closed.
    Platform::runReportingErrors([&] {
        if (Core::HasDocumentEdits() || dm.fbills.isEditing())
            Core::DropDocumentEdits();
        dm.fbills.setFilter(QString());
        Core::CloseTablesByName(dm, windowTables(), false);
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
    });
    setTag(0);
    m_closing = true;
    m_printLines.close();
    if (InvtranKdF == this)
        InvtranKdF = nullptr;
    if (SarfItemsF == this)
        SarfItemsF = nullptr;
    Platform::FormWindow::closeEvent(event);
}

// ---------------------------------------------------------------- the document

void TInvtranKdF::BNewClick()
{
    TDataModule1 &dm = *DataModule1;
    dm.RefreshCountersOptions();
    Core::FormButtonAction(dm.fbills, *this, s("BNew"));
    // The type is written after the BNew action, into the row that action leaves current. It must
    // equal DocType, or the document would fall outside the window's filter.
    dm.fbills.field(s("Bl_type")).setValue(dm.DocType);
    Core::SetNewDocNumber(dm.DocType);
    DBEdit1->setFocus();
}

void TInvtranKdF::BEditClick()
{
    Core::SetFormEditMode(*this, false, s("BEdit"));
    DataModule1->RefreshCountersOptions();
    DBEdit1->setFocus();
}

void TInvtranKdF::BsaveClick()
{
    TDataModule1 &dm = *DataModule1;
    // A value still in the cell editor would otherwise be missing from the saved lines.
    wwDBGrid1->commitEditor();
    try {
        Stock::SaveStockDocument(m_kaed);
    } catch (const Platform::StaleRowError &) {
        // After a stale row the buttons are brought up to date before the error goes on to be
        // reported. Other exceptions skip the button action and leave the buttons as they were.
        Core::FormButtonAction(dm.fbills, *this, s("BSave"));
        throw;
    }
    Core::FormButtonAction(dm.fbills, *this, s("BSave"));
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TInvtranKdF::BDelClick()
{
    TDataModule1 &dm = *DataModule1;
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        Stock::EraseStockDocument();
    // Runs after either answer, so the buttons are also refreshed when the user declines.
    Core::FormButtonAction(dm.fbills, *this, s("BDel"));
}

void TInvtranKdF::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    // Without the preview window, the Dm1F module or a current document, the button does nothing
    // and gives no message.
    if (!FrmPreview || !Dm1F || !Platform::hasCurrentRow(dm.fbills))
        return;
    // m_printLines is a member, so it outlives this call; closeEvent closes it.
    std::optional<Platform::Report> report = Stock::stockDocumentReport(m_printLines);
    if (!report) {
        Platform::messages().critical(s("لم أستطيع قراءة عداد الفاتورة"), s("خطأ فني 1001"));
        // No report ends the work in this window. close() also leads to its deletion, hence the
        // return straight after it.
        close();
        return;
    }
    // PrintDirect belongs to the shared module, so it is set for this one print and put back to
    // false afterwards.
    dm.PrintDirect = isDirectPrint();
    FrmPreview->printReport(*report, Dm1F->TGroupOptions, dm.PrintDirect);
    dm.PrintDirect = false;
}

void TInvtranKdF::BPrintAcKaedClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!Platform::hasCurrentRow(dm.fbills))
        return;
    // A document with several entries yields the one with the lowest number: of 15 and 18, 15 is
    // opened. No entry at all ends in the message below.
    const QVariant entry = dm.connection().scalar(
        s("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = :s ORDER BY Dl_SerNo LIMIT 1"),
        {{s("s"), dm.fbills.field(s("Bl_SerNo")).asLongLong()}});
    if (!entry.isValid() || entry.isNull()) {
        Platform::messages().showMessage(s("خطأ : لا أستطيع قراءة قيد المستند في اليومية"));
        return;
    }
    // The entry number is handed over through the data module, so it has to be set before the
    // window opens.
    dm.OpenKaedSerNo = entry.toLongLong();
    Admin::openRegisteredWindow(s("TAcKaedF"), this, 2);
}

// Checks the number before the header is posted. A refused number returns the focus to the field
// and leaves the header unposted; each other result is accepted.
void TInvtranKdF::DBEdit1Exit()
{
    if (!DBEdit1->commit())
        return;
    if (Core::CheckDocNumber(DBEdit1->text()) == Core::DocNumberCheck::Refused) {
        DBEdit1->setFocus();
        return;
    }
    Platform::Dataset &bill = DataModule1->fbills;
    if (bill.isEditing() && bill.isModified())
        bill.post();
}

void TInvtranKdF::DbeAcNumExit()
{
    TDataModule1 &dm = *DataModule1;
    if (!DbeAcNum->commit())
        return;
    Platform::Dataset &bill = dm.fbills;
    // An account reading 0 counts as missing and opens the search. If nothing is picked and the
    // field is still 0, the focus returns, the header is not posted and this handler does not
    // enable Save.
    if (bill.field(s("Bl_acno")).asFloat() == 0) {
        dm.AcSearchClassif = dm.DocType == 42 ? 2 : 3;
        Core::PickAccountIntoBill(s("Bl_acno"));
        if (!dm.SearchPicked && bill.field(s("Bl_acno")).asFloat() == 0) {
            DbeAcNum->setFocus();
            return;
        }
    }
    if (bill.isEditing() && bill.isModified())
        bill.post();
    Bsave->setEnabled(true);
}

void TInvtranKdF::gridExit()
{
    // The order matters: the open cell is committed first, so a line just typed is not taken for
    // an empty one, and the issue total is computed after the empty last line is gone.
    wwDBGrid1->commitEditor();
    m_lines.dropEmptyLastLine();
    if (isIssue())
        Stock::ApplyIssueTotal();
    Bsave->setEnabled(true);
}

// Applies the line rules to the column being left and opens a search when they ask for one. A
// cancelled search falls through to the answer the rules gave at first.
Platform::ColumnExit TInvtranKdF::leaveColumn(const QString &fieldName)
{
    if (!isEditing() || wwDBGrid1->isReadOnly())
        return Platform::ColumnExit::allow();
    const Stock::StockLineExit exit = m_lines.leave(fieldName);
    Platform::Dataset &line = DataModule1->fborder;
    if (exit.searchItem && pickLineItem()) {
        if (!line.isEditing())
            line.edit();
        line.field(s("Or_InvNum")).setValue(DataModule1->finmast.field(s("M_NUM")).value());
        // The rules run again on the picked number, so it is treated like a typed one, and this
        // second answer decides where the cursor goes.
        const Stock::StockLineExit picked = m_lines.leave(s("Or_InvNum"));
        return {picked.allowed, QString(), picked.focusField};
    }
    if (exit.searchAccount && Core::SearchWindows::pickAccount()) {
        if (!line.isEditing())
            line.edit();
        line.field(s("Or_offer")).setValue(DataModule1->facmast.field(s("MS_NUM")).value());
        return Platform::ColumnExit::allow();
    }
    // A rule that sends the cursor on (to the quantity) moves it as a refusal does.
    return {exit.allowed && exit.focusField.isEmpty(), QString(), exit.focusField};
}

// Opens the search for the item number, or for the account in an issue line; a double-click on
// another column does nothing.
void TInvtranKdF::gridDoubleClick()
{
    if (!isEditing() || wwDBGrid1->isReadOnly())
        return;
    TDataModule1 &dm = *DataModule1;
    const QString field = wwDBGrid1->currentFieldName();
    const bool account = isIssue() && field.compare(s("Or_offer"), Qt::CaseInsensitive) == 0;
    if (!account && field.compare(s("Or_InvNum"), Qt::CaseInsensitive) != 0)
        return;
    if (account ? !Core::SearchWindows::pickAccount() : !pickLineItem())
        return;
    Platform::Dataset &line = dm.fborder;
    // The line is appended after a successful pick, so cancelling the search in an empty document
    // leaves no blank line behind.
    if (line.isEmpty() && !line.isEditing())
        line.append();
    if (!line.isEditing())
        line.edit();
    // Just the number is written here; its line rules run through leaveColumn when the cursor
    // leaves the column.
    if (account)
        line.field(s("Or_offer")).setValue(dm.facmast.field(s("MS_NUM")).value());
    else
        line.field(s("Or_InvNum")).setValue(dm.finmast.field(s("M_NUM")).value());
}

// Editing is a state of the shared data module, not of this window. A missing module counts as not
// editing.
bool TInvtranKdF::isEditing() const
{
    return DataModule1 && !DataModule1->BrowseMode;
}
