/*
 * Records one manufacturing operation: its header is the current fbills row, its material lines
 * are the fborder rows. Most control runs through eventFilter, where leaving a box commits it,
 * checks it and, for the quantity or the sub-store, has the Stock functions make the lines.
 * DataModule1's BrowseMode says whether the window is being edited, and nearly every handler tests
 * it first. DocType must be set before the window is shown, since it selects the records, the
 * title and the kind of operation. Saving, deleting and closing hand the stored data to Stock and
 * then bring the buttons or the shared modes back into step.
 */
#include "tmakeroperf.h"

#include "stock/manufacturingprint.h"

#include "admin/menuwindows.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/currentrow.h"
#include "platform/messageservice.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/windowroom.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datamemo.h"
#include "platform/widgets/reporterrors.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

TMakerOperF *MakerOperF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One list serves the constructor, FormShow and closeEvent, so the tables that are opened are the
// same ones that get closed. A table added to the window belongs here.
const QStringList &windowTables()
{
    static const QStringList tables{s("fbills"),     s("finmast"), s("fborder"),
                                    s("counters"),   s("MakerMast"), s("MakerDetail"),
                                    s("AcDaly"),     s("INVMAST"), s("INVExpDate"),
                                    s("Inventory")};
    return tables;
}

} // namespace

TMakerOperF::TMakerOperF(QWidget *parent)
    : Stock::RecordFrame(parent)
{
    setObjectName(s("MakerOperF"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("تسجيل عمليات التصنيع"));
    // The order matters: the controls bind to datasets opened here, and connectHandlers needs the
    // grid and buttons that buildControls creates. MyOnFormCreate comes last, when all the
    // controls exist.
    Core::OpenTablesByName(*DataModule1, windowTables());
    Stock::AddOperationLookups();
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

TMakerOperF::~TMakerOperF()
{
    // closeEvent normally clears the pointer. This covers a window destroyed without being closed,
    // and leaves the pointer alone if it already names another window.
    if (MakerOperF == this)
        MakerOperF = nullptr;
}

// ---------------------------------------------------------------- controls

void TMakerOperF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    // Ties a box to an fbills field and limits what can be typed in it. The object name is the
    // control's own name, while the field name decides where the value goes.
    auto edit = [&bill](QWidget *parent, const char *name, const char *field,
                        Core::NumberInput input) {
        Platform::DataEdit *control = Platform::boundEdit(parent, s(name), bill, s(field));
        Core::setNumberInput(control, input);
        return control;
    };
    auto label = [&bill](QWidget *parent, const char *name, const char *field, int width) {
        Platform::DataLabel *control = Platform::boundLabel(parent, bill, s(field), s(name));
        control->setMinimumWidth(width);
        return control;
    };

    auto *top = new QGridLayout;
    DBEdit1 = edit(this, "DBEdit1", "Bl_num", Core::NumberInput::Whole);
    DBEdit1->setMaxLength(10);
    wwDBDateTimePicker1 = new Platform::DataDatePicker(this);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataField(&bill, s("Bl_date"));
    DBEdit7 = edit(this, "DBEdit7", "Bl_InvNo", Core::NumberInput::Whole);
    Label7 = new QLabel(s("مخزن فرعي"), this);
    LCopyOriginal = new QLabel(s(" ملغاة "), this);
    LCopyOriginal->setObjectName(s("LCopyOriginal"));
    LCopyOriginal->setStyleSheet(s("color: red; font-weight: bold;"));
    LCopyOriginal->hide();
    top->addWidget(new QLabel(s("رقم العملية"), this), 0, 0);
    top->addWidget(DBEdit1, 0, 1);
    top->addWidget(new QLabel(s("التاريخ"), this), 0, 2);
    top->addWidget(wwDBDateTimePicker1, 0, 3);
    top->addWidget(Label7, 0, 4);
    top->addWidget(DBEdit7, 0, 5);
    top->addWidget(LCopyOriginal, 0, 6);
    top->setColumnStretch(7, 1);
    layout->addLayout(top);

    auto *product = new QGroupBox(s("المادة المصنعة"), this);
    product->setObjectName(s("GroupBox1"));
    auto *productGrid = new QGridLayout(product);
    productGrid->setVerticalSpacing(2);
    DBEdit6 = edit(product, "DBEdit6", "Bl_MNum", Core::NumberInput::Whole);
    DBText1 = label(product, "DBText1", "InvDesc", 200);
    DBText2 = label(product, "DBText2", "InvUnit", 80);
    // Bl_Year carries the formula number here, not a year: DBEdit6DblClick copies MK_TYPE into it,
    // and DBEdit2Exit checks it as a formula number.
    DBEdit2 = edit(product, "DBEdit2", "Bl_Year", Core::NumberInput::Whole);
    Label2 = new QLabel(s("رقم التركيبة"), product);
    DBEdit5 = edit(product, "DBEdit5", "Bl_total", Core::NumberInput::Decimal);
    for (Platform::DataEdit *field : {DBEdit6, DBEdit2, DBEdit5})
        field->setMinimumWidth(110);
    productGrid->addWidget(new QLabel(s("رقم المادة المصنعة"), product), 0, 0);
    productGrid->addWidget(DBEdit6, 0, 1);
    productGrid->addWidget(DBText1, 0, 2);
    productGrid->addWidget(DBText2, 0, 3);
    productGrid->addWidget(Label2, 1, 0);
    productGrid->addWidget(DBEdit2, 1, 1);
    productGrid->addWidget(new QLabel(s("الكمية المصنعة"), product), 1, 2);
    productGrid->addWidget(DBEdit5, 1, 3);
    productGrid->addWidget(new QLabel(s("ملاحظات"), product), 2, 0);
    DBMemo1 = new Platform::DataMemo(product);
    DBMemo1->setObjectName(s("DBMemo1"));
    DBMemo1->setDataField(&bill, s("Bl_note"));
    DBMemo1->setMaximumHeight(60);
    productGrid->addWidget(DBMemo1, 2, 1, 2, 3);
    productGrid->setColumnStretch(4, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(product, 1);
    layout->addLayout(boxes);

    GroupBox3 = new QGroupBox(s("الإسفنج"), this);
    GroupBox3->setObjectName(s("GroupBox3"));
    auto *foam = new QGridLayout(GroupBox3);
    foam->setVerticalSpacing(2);
    // The foam boxes also reuse general fbills fields whose names do not fit their content.
    // Bl_order and BL_bill, for example, hold item numbers, which pickItemInto fills from M_NUM.
    DBEdit20 = edit(GroupBox3, "DBEdit20", "Bl_Month", Core::NumberInput::Whole);
    DBEdit12 = edit(GroupBox3, "DBEdit12", "Bl_redpc", Core::NumberInput::Decimal);
    DBEdit13 = edit(GroupBox3, "DBEdit13", "Bl_expnc1", Core::NumberInput::Decimal);
    DBEdit8 = edit(GroupBox3, "DBEdit8", "Bl_order", Core::NumberInput::Whole);
    DBEdit11 = edit(GroupBox3, "DBEdit11", "Bl_vatpc", Core::NumberInput::Decimal);
    DBEdit14 = edit(GroupBox3, "DBEdit14", "Bl_expnc2", Core::NumberInput::Decimal);
    DBEdit9 = edit(GroupBox3, "DBEdit9", "BL_bill", Core::NumberInput::Whole);
    DBEdit10 = edit(GroupBox3, "DBEdit10", "Bl_offer", Core::NumberInput::Decimal);
    DBEdit15 = edit(GroupBox3, "DBEdit15", "Bl_expnc3", Core::NumberInput::Decimal);
    foam->addWidget(new QLabel(s("ضغط"), GroupBox3), 0, 0);
    foam->addWidget(DBEdit20, 0, 1);
    foam->addWidget(new QLabel(s("%"), GroupBox3), 0, 2, Qt::AlignCenter);
    foam->addWidget(new QLabel(s("الكمية"), GroupBox3), 0, 3, Qt::AlignCenter);
    foam->addWidget(new QLabel(s("رقم الصنف"), GroupBox3), 0, 4, Qt::AlignCenter);
    // Each entry makes one line of the foam panel. The third has no item, so its three null
    // members leave out both the item box and the name label.
    const struct
    {
        const char *caption;
        Platform::DataEdit *percent;
        Platform::DataEdit *quantity;
        Platform::DataEdit *item;
        const char *nameField;
        const char *nameControl;
    } rows[] = {{"ستوك", DBEdit12, DBEdit13, DBEdit8, "StockDesc", "DBText3"},
                {"ندف", DBEdit11, DBEdit14, DBEdit9, "NadfDesc", "DBText4"},
                {"فاقد", DBEdit10, DBEdit15, nullptr, nullptr, nullptr}};
    // Row 0 holds the headings, so the three entries land on rows 1 to 3.
    int row = 1;
    for (const auto &r : rows) {
        foam->addWidget(new QLabel(s(r.caption), GroupBox3), row, 0);
        foam->addWidget(r.percent, row, 2);
        foam->addWidget(r.quantity, row, 3);
        if (r.item) {
            foam->addWidget(r.item, row, 4);
            foam->addWidget(label(GroupBox3, r.nameControl, r.nameField, 120), row, 5);
        }
        ++row;
    }
    auto *net = new QGroupBox(s("صافي الكمية المصنعة"), GroupBox3);
    net->setObjectName(s("GroupBox4"));
    auto *netLayout = new QHBoxLayout(net);
    DBEdit19 = edit(net, "DBEdit19", "Bl_vatam2", Core::NumberInput::Decimal);
    DBEdit16 = edit(net, "DBEdit16", "Bl_total2", Core::NumberInput::Decimal);
    DBEdit19->setMaximumWidth(110);
    DBEdit16->setMaximumWidth(140);
    netLayout->addStretch(1);
    netLayout->addWidget(new QLabel(s("%"), net));
    netLayout->addWidget(DBEdit19);
    netLayout->addWidget(DBEdit16);
    // The net quantity beside the foam's lines: the box is no taller than the product's.
    netLayout->setDirection(QBoxLayout::TopToBottom);
    // The box spans four rows from row 0, the heading row and the three lines, in the column after
    // the item names.
    foam->addWidget(net, 0, 6, 4, 1);
    boxes->addWidget(GroupBox3);
    // Lets eventFilter recognise a foam box and know which quantity or percentage was left. The
    // two item boxes and the computed boxes are absent, so leaving them starts no foam
    // calculation.
    m_foamFields = {{DBEdit12, Stock::FoamField::StockPercent},
                    {DBEdit11, Stock::FoamField::FlakesPercent},
                    {DBEdit10, Stock::FoamField::LossPercent},
                    {DBEdit13, Stock::FoamField::StockQuantity},
                    {DBEdit14, Stock::FoamField::FlakesQuantity},
                    {DBEdit15, Stock::FoamField::LossQuantity}};

    auto *materials = new QGroupBox(s("المواد الخام"), this);
    materials->setObjectName(s("GroupBox2"));
    auto *materialsLayout = new QVBoxLayout(materials);
    wwDBGrid1 = new Platform::DataGrid(materials);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.fborder);
    wwDBGrid1->setEntryField(s("Or_InvNum"));
    const struct { const char *field; const char *title; int width; } columns[] = {
        {"Or_InvNum", "رقم الصنف", 100}, {"Or_desc", "اسم الصنف", 300}, {"Or_unit", "الوحدة", 90},
        {"Or_qnt", "الكمية", 110},       {"Or_InvNo", "رقم المخزن", 90}, {"InvDesc", "اسم المخزن", 180}};
    QStringList fields;
    for (const auto &column : columns)
        fields << s(column.field);
    wwDBGrid1->setColumns(fields);
    for (const auto &column : columns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    // Only the item number, the quantity and the store number can be typed; these three columns
    // just describe them.
    for (const char *readOnly : {"Or_desc", "Or_unit", "InvDesc"})
        wwDBGrid1->setColumnReadOnly(s(readOnly));
    wwDBGrid1->setColumnInputFilter(s("Or_InvNum"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    wwDBGrid1->setColumnInputFilter(s("Or_InvNo"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    wwDBGrid1->setColumnInputFilter(s("Or_qnt"),
                                    Core::numberInputFilter(Core::NumberInput::Decimal));
    // The materials take the spare height and show a list's rows at the least.
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    materialsLayout->addWidget(wwDBGrid1);
    layout->addWidget(materials, 1);

    // The line's delete button ends the top line rather than taking a line of its own (made
    // here, after the materials, it keeps its place in the Tab order).
    Button1 = new QPushButton(s("حذف صنف"), this);
    Button1->setObjectName(s("Button1"));
    Button1->setEnabled(false);
    top->addWidget(Button1, 0, 8);

    // The lines follow the quantity that makes them (a sorting's resulting items are typed
    // there); the notes come after them, and lead on to Save.
    setTabOrder(wwDBGrid1, DBMemo1);
    addButtons();
    layOutButtons(layout, {}, 1000);
    // Compact panels leave the list its rows on an 800-pixel screen.
    Platform::compactLayouts(this);
    resize(1180, 700);
}

void TMakerOperF::connectHandlers()
{
    onClick(BNew, &TMakerOperF::BNewClick);
    onClick(BEdit, &TMakerOperF::BEditClick);
    onClick(Bsave, &TMakerOperF::BsaveClick);
    onClick(BDel, &TMakerOperF::BDelClick);
    onClick(BPrint, &TMakerOperF::BPrintClick);
    onClick(Button1, &TMakerOperF::Button1Click);
    connectButtons(DataModule1->fbills);
    // The grid calls this before leaving a column. If leaveColumn throws, the error is reported
    // and the grid receives the default-constructed ColumnExit.
    wwDBGrid1->setColumnExitRule([this](const QString &fieldName) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveColumn(fieldName); });
        return exit;
    });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            reporting(&TMakerOperF::gridDoubleClick));
    connect(wwDBGrid1, &Platform::DataGrid::entered, this, reporting(&TMakerOperF::gridEnter));
    connect(wwDBGrid1, &Platform::DataGrid::pastLastRow, this, [this] {
        Platform::runReportingErrors([this] {
            if (!isEditing())
                return;
            // Moving beyond the last line adds a new one while editing and starts it at the item
            // number. When browsing, the move is ignored.
            DataModule1->fborder.append();
            wwDBGrid1->setCurrentField(s("Or_InvNum"));
        });
    });
    // The grid never shows its top row: the product (or sorted-item) line.
    QAbstractItemModel *model = wwDBGrid1->model();
    // Hidden rows are a state of the view, not of the model, so hiding is repeated after each
    // change that may put a different row at the top.
    connect(model, &QAbstractItemModel::modelReset, this, &TMakerOperF::hideTopRow);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TMakerOperF::hideTopRow);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TMakerOperF::hideTopRow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TMakerOperF::hideTopRow);
}

void TMakerOperF::hideTopRow()
{
    const int rows = wwDBGrid1->model()->rowCount();
    // Every row is set, not just the first: a line that was at the top and has moved down must
    // become visible again. With three rows, row 0 is hidden and rows 1 and 2 are shown; with
    // none, nothing happens.
    for (int row = 0; row < rows; ++row)
        wwDBGrid1->setRowHidden(row, row == 0);
}

namespace {

// Whether a box lost the keyboard to a move of the person's, not to a search or a message opened
// over the window (nor to a list's popup): those come back to it, and refuse nothing.
bool leftByPerson(const QEvent *event)
{
    // The cast holds only for focus events, so callers must test the event type first, as
    // eventFilter does through its leaving flag.
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

bool TMakerOperF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A leave counts only while editing, when focus is not on its way to abandoning the edit, and
    // when no other leave is being handled. An exit handler may show a message or call setFocus,
    // and both can raise further focus-out events.
    const bool leaving = type == QEvent::FocusOut && !m_leavingField && isEditing()
        && !isFocusGoingToAbandon();
    // Holds the flag up for the length of this call and then restores the earlier value, on early
    // returns and exceptions too. An outer leave sets it to true, a nested event keeps it true,
    // and only the outer call brings it back to false.
    const QScopedValueRollback<bool> guard(m_leavingField, m_leavingField || leaving);
    const auto foam = m_foamFields.constFind(watched);
    if (type == QEvent::FocusIn && foam != m_foamFields.constEnd()) {
        auto *control = static_cast<Platform::DataEdit *>(watched);
        // Keeps the value the box had on entry. LeaveFoamField gets it when the box is left, by
        // which time the field already holds the new value.
        m_foamEntered = DataModule1->fbills.field(control->fieldName()).value();
        // The window can be in edit mode while the fbills row is not, because DBEdit1Exit and
        // gridEnter post it. The row is reopened here before anything is typed.
        if (isEditing() && !DataModule1->fbills.isEditing())
            DataModule1->fbills.edit();
    } else if (leaving && foam != m_foamFields.constEnd()) {
        auto *control = static_cast<Platform::DataEdit *>(watched);
        const Stock::FoamField field = foam.value();
        Platform::runReportingErrors([&] {
            // A box whose text cannot be committed is left out of the calculation, since the field
            // would not hold what was typed.
            if (!control->commit())
                return;
            try {
                Stock::LeaveFoamField(field, m_foamEntered);
            } catch (const Platform::RuleError &) {
                // A broken rule sends the keyboard back to the box, then the exception goes on to
                // be reported. Other errors are reported without moving the focus.
                control->setFocus();
                throw;
            }
        });
    } else if (leaving && watched == DBEdit1) {
        Platform::runReportingErrors([this] { DBEdit1Exit(); });
    } else if (leaving && watched == DBEdit6 && leftByPerson(event)) {
        // Unlike the formula number, the product and the quantity ignore a focus loss caused by
        // another window or a popup. Otherwise opening the search from an empty product box would
        // bring up the refusal message first.
        Platform::runReportingErrors([this] { DBEdit6Exit(); });
    } else if (leaving && watched == DBEdit2) {
        Platform::runReportingErrors([this] { DBEdit2Exit(); });
    } else if (leaving && watched == DBEdit5 && leftByPerson(event)) {
        Platform::runReportingErrors([this] { DBEdit5Exit(); });
    } else if (leaving && watched == DBEdit7 && DataModule1->UseSubStores) {
        // When sub-stores are in use, the lines are made on leaving this box instead of the
        // quantity box, so that the store is entered first. DBEdit5Exit has the opposite test.
        Platform::runReportingErrors([this] {
            if (DBEdit7->commit())
                generateLines();
        });
    } else if (leaving && watched == wwDBGrid1
               && !wwDBGrid1->isAncestorOf(QApplication::focusWidget())) {
        // Moving into one of the grid's own cell editors also takes the focus from the grid. The
        // test on the focused widget keeps that from counting as leaving, so the cell is committed
        // only on a real departure.
        wwDBGrid1->commitEditor();
    } else if (leaving && watched == DBMemo1) {
        Platform::leaveToButton(DBMemo1, static_cast<QFocusEvent *>(event)->reason(), Bsave);
    } else if (type == QEvent::MouseButtonDblClick && isEditing()) {
        if (watched == DBEdit6) {
            Platform::runReportingErrors([this] { DBEdit6DblClick(); });
            // Returning true stops the double-click here, so the box does not also select a word.
            // Outside editing the click goes on to the box as usual.
            return true;
        }
        if (watched == DBEdit8 || watched == DBEdit9) {
            Platform::runReportingErrors(
                [&] { pickItemInto(watched == DBEdit8 ? "Bl_order" : "BL_bill"); });
            return true;
        }
    } else if (type == QEvent::KeyPress && watched == wwDBGrid1
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape in the grid leads to the notes while editing and does nothing otherwise. It is
        // consumed in both cases.
        if (isEditing())
            DBMemo1->setFocus();
        return true;
    }
    // The focus branches only watch: their events still arrive here and go on, so the controls get
    // their normal focus handling.
    return Platform::FormWindow::eventFilter(watched, event);
}

void TMakerOperF::formButtonsUpdated(const QString &)
{
    // Line deletion stays off after any button change until gridEnter turns it on again.
    Button1->setEnabled(false);
    if (isEditing())
        disableComputedFields();
    hideTopRow();
}

void TMakerOperF::disableComputedFields()
{
    // These boxes show results, so they are locked again on each entry into editing, after the
    // button engine has set the state of the controls.
    for (Platform::DataEdit *computed : {DBEdit16, DBEdit19, DBEdit20})
        computed->setReadOnly(true);
}

// ---------------------------------------------------------------- showing and closing

void TMakerOperF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    // Raised before FormShow runs, so the window is set up once. closeEvent also reads it to tell
    // whether there is anything to wind up.
    m_shown = true;
    MakerOperF = this;
    Platform::runReportingErrors([this] { FormShow(); });
}

void TMakerOperF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    // The constructor has already opened both tables, so they are closed first and then opened
    // anew together with the rest.
    dm.fbills.close();
    dm.fborder.close();
    Core::OpenTablesByName(dm, windowTables());
    // The title is the counter's description for the current DocType, followed by the group name.
    const QVariant name = dm.Counters.lookup(s("Counter_No"), {dm.DocType}, s("Desc"));
    setWindowTitle(s("تسجيل : ") + name.toString() + s(" [ ") + dm.CurGroupName + s(" ]"));
    Button1->setEnabled(false);
    DBEdit7->setVisible(dm.UseSubStores);
    Label7->setVisible(dm.UseSubStores);
    wwDBGrid1->setColumnVisible(s("Or_InvNo"), dm.UseSubStores);
    wwDBGrid1->setColumnVisible(s("InvDesc"), dm.UseSubStores);
    // Limits the window to operations of one type: for DocType 203 the filter reads bl_type=203.
    // It has to be set before last(), so that the row landed on is the last of that type.
    dm.fbills.setFilter(s("bl_type=") + QString::number(dm.DocType));
    dm.fbills.last();
    dm.RefreshCountersOptions();
    GroupBox3->setVisible(dm.WorkType == 2);
    DBEdit2->setVisible(isManufacturing());
    Label2->setVisible(isManufacturing());
    Core::FormButtonAction(dm.fbills, *this, s("Show"));
    // With tags 2 to 4 the window opens on the operation named by OpenBillSerNo instead of the
    // last one. The second button action brings the window into step with the row just found.
    if (tag() >= 2 && tag() <= 4) {
        dm.fbills.locate(s("Bl_SerNo"), dm.OpenBillSerNo);
        Core::FormButtonAction(dm.fbills, *this, s("Refresh"));
        BClose->setFocus();
    }
    hideTopRow();
}

void TMakerOperF::closeEvent(QCloseEvent *event)
{
    // A window that is already closing, or was never shown, has no edits to ask about and must not
    // reset the shared modes again.
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    Platform::runReportingErrors([&] {
        // The cell still being typed in is committed before the check for pending changes, so that
        // it counts as one.
        wwDBGrid1->commitEditor();
        if (!dm.BrowseMode && Stock::HasPendingOperationChanges()) {
            const bool save = Platform::messages().askYesNo(s("هل تريد حفظ التغيرات ؟"));
            // Called for either answer. The flag tells it whether to keep the changes, and m_kaed
            // is the same value that BsaveClick passes.
            Stock::CloseOperation(m_kaed, save);
        }
    });
    // A separate reporting block, so the tables are closed and the modes reset even when the block
    // above ended in an error.
    Platform::runReportingErrors([&] {
        // Leftover edits are dropped before the filter is lifted and the tables are closed, so no
        // half-edited row goes through those steps.
        if (Core::HasDocumentEdits() || dm.fbills.isEditing())
            Core::DropDocumentEdits();
        dm.fbills.setFilter(QString());
        Core::CloseTablesByName(dm, windowTables(), false);
        // Both modes live in DataModule1, not in this window, so they are put back to browsing
        // before the window goes.
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
    });
    setTag(0);
    m_closing = true;
    m_printLines.close();
    if (MakerOperF == this)
        MakerOperF = nullptr;
    Platform::FormWindow::closeEvent(event);
}

// ---------------------------------------------------------------- the operation

void TMakerOperF::BNewClick()
{
    TDataModule1 &dm = *DataModule1;
    dm.RefreshCountersOptions();
    // The new record is started first, then the number is set on it. If Counters has no row for
    // this DocType, the message shows the type and the record is left without an automatic number.
    Core::FormButtonAction(dm.fbills, *this, s("BNew"));
    disableComputedFields();
    if (dm.Counters.locate(s("Counter_No"), dm.DocType))
        Core::SetNewDocNumber(dm.DocType);
    else
        Platform::messages().showMessage(s("خطأ  : لم أجد عداد المستندات") + QLatin1Char('\n')
                                         + QString::number(dm.DocType));
    DBEdit1->setFocus();
}

void TMakerOperF::BEditClick()
{
    Core::SetFormEditMode(*this, false, s("BEdit"));
    DataModule1->RefreshCountersOptions();
    disableComputedFields();
    wwDBDateTimePicker1->setFocus();
}

void TMakerOperF::BsaveClick()
{
    TDataModule1 &dm = *DataModule1;
    // Brings in the cell still open in the grid; otherwise its last typed value would be missing
    // from the save.
    wwDBGrid1->commitEditor();
    try {
        Stock::SaveOperation(m_kaed);
    } catch (const Platform::StaleRowError &) {
        // When the row was stale the buttons still go through their after-save state, and the
        // error is passed on. Any other exception skips this, leaving the window in edit mode with
        // the entries in place.
        Core::FormButtonAction(dm.fbills, *this, s("BSave"));
        throw;
    }
    Button1->setEnabled(false);
    Core::FormButtonAction(dm.fbills, *this, s("BSave"));
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TMakerOperF::BDelClick()
{
    TDataModule1 &dm = *DataModule1;
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        Stock::EraseOperation();
    // Runs whether the deletion was confirmed or declined, so the buttons match the current record
    // either way.
    Core::FormButtonAction(dm.fbills, *this, s("BDel"));
}

void TMakerOperF::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!FrmPreview || !Dm1F || !Platform::hasCurrentRow(dm.fbills))
        return;
    Platform::Report report = Stock::operationReport(m_printLines);
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}

void TMakerOperF::Button1Click()
{
    Platform::Dataset &lines = DataModule1->fborder;
    // Lines can be removed only while the operation is being edited. The line that goes is the
    // current row of fborder.
    if (!isEditing() || lines.isEmpty())
        return;
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        lines.deleteRecord();
}

void TMakerOperF::DBEdit1Exit()
{
    if (!DBEdit1->commit())
        return;
    // A refused number returns the keyboard to the box before the header is posted, so the row is
    // not posted with that number.
    if (Core::CheckDocNumber(DBEdit1->text()) == Core::DocNumberCheck::Refused) {
        DBEdit1->setFocus();
        return;
    }
    Platform::Dataset &bill = DataModule1->fbills;
    // An untouched row is not posted. After a post the row is out of edit state, so later code
    // that writes to fbills calls edit() first.
    if (bill.isEditing() && bill.isModified())
        bill.post();
}

void TMakerOperF::DBEdit6DblClick()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    if (!isManufacturing()) {
        // DocType 203 has no formula, so its product comes from the ordinary item search.
        pickItemInto("Bl_MNum");
        return;
    }
    // The list writes OpenRecNo only when a formula is chosen. Clearing it first means 0
    // afterwards stands for a list closed without a choice, not for an older pick. This relies on
    // the call returning after the list has closed.
    dm.OpenRecNo = 0;
    Admin::openRegisteredWindow(s("TMakerMListF"), this, 2);
    if (dm.OpenRecNo == 0 || !Platform::hasCurrentRow(dm.MakerMast))
        return;
    if (!bill.isEditing())
        bill.edit();
    // Product and formula number are copied together from the row the list was left on. Copying
    // only the product could pair it with a formula number typed earlier for another item.
    bill.field(s("Bl_MNum")).setValue(dm.MakerMast.field(s("MK_SANF")).value());
    bill.field(s("Bl_Year")).setValue(dm.MakerMast.field(s("MK_TYPE")).value());
}

void TMakerOperF::DBEdit6Exit()
{
    if (!DBEdit6->commit())
        return;
    // A refused product is refused in words, with the way to pick one.
    const char *refusal = nullptr;
    // Known leaves the text null, and the other results each pick their own message. An empty box,
    // for instance, gives Empty: the message is shown and the keyboard goes back to the box.
    switch (Stock::CheckOperationProduct()) {
    case Stock::ProductCheck::Empty:
        refusal = "يجب تسجيل رقم الصنف .. نقر مزدوج للبحث";
        break;
    case Stock::ProductCheck::Unknown:
        refusal = "رقم الصنف غير مسجل .. نقر مزدوج للبحث";
        break;
    case Stock::ProductCheck::NoFormula:
        refusal = "لا توجد معادلة تصنيع لهذا الصنف .. نقر مزدوج للبحث";
        break;
    case Stock::ProductCheck::Known:
        break;
    }
    if (refusal) {
        Platform::messages().showMessage(s(refusal));
        DBEdit6->setFocus();
    }
}

void TMakerOperF::DBEdit2Exit()
{
    if (!DBEdit2->commit())
        return;
    // A refused formula number is refused in words, with the way to pick a formula: the
    // formula list the product box opens.
    const char *refusal = nullptr;
    // A missing number is tested before the lookup so that it gets its own message. A number that
    // exists only for another product is refused as well.
    if (DataModule1->fbills.field(s("Bl_Year")).isNull())
        refusal = "يجب تسجيل رقم التركيبة .. نقر مزدوج على رقم المادة المصنعة للبحث";
    else if (!Stock::LocateOperationFormula())
        refusal = "رقم التركيبة غير مسجل لهذا الصنف .. نقر مزدوج على رقم المادة المصنعة للبحث";
    if (refusal) {
        Platform::messages().showMessage(s(refusal));
        DBEdit2->setFocus();
    }
}

void TMakerOperF::DBEdit5Exit()
{
    if (!DBEdit5->commit())
        return;
    // Only a missing quantity is refused here; zero is not null and passes this test.
    if (DataModule1->fbills.field(s("Bl_total")).isNull()) {
        Platform::messages().showMessage(s("يجب تسجيل الكمية"));
        DBEdit5->setFocus();
        return;
    }
    // With sub-stores the lines wait until the store box is left; without them the quantity is the
    // last thing needed.
    if (!DataModule1->UseSubStores)
        generateLines();
    Bsave->setEnabled(true);
}

void TMakerOperF::generateLines()
{
    if (!isEditing())
        return;
    // Stops without a message because DBEdit6Exit already explains a refused product. The check is
    // repeated since the product may have been changed or left unfinished before the quantity or
    // store was entered.
    if (Stock::CheckOperationProduct() != Stock::ProductCheck::Known)
        return;
    // A manufacturing operation takes its lines from the formula; DocType 203 goes through its own
    // routine.
    if (isManufacturing())
        Stock::MakeOperation();
    else
        Stock::MakeOperation203();
    Bsave->setEnabled(true);
}

void TMakerOperF::gridEnter()
{
    if (!isEditing())
        return;
    TDataModule1 &dm = *DataModule1;
    // Posts the changed header before work on the lines begins, so a header edit is not left open
    // meanwhile.
    if (dm.fbills.isEditing() && dm.fbills.isModified())
        dm.fbills.post();
    // Puts the current line straight into editing. An empty list is left alone, because there is
    // no row to edit.
    if (!dm.fborder.isEmpty() && !dm.fborder.isEditing() && !wwDBGrid1->isReadOnly())
        dm.fborder.edit();
    Button1->setEnabled(true);
}

Platform::ColumnExit TMakerOperF::leaveColumn(const QString &fieldName)
{
    // Only the item number is checked on leaving; the other columns are let go with whatever they
    // hold.
    if (!isEditing() || wwDBGrid1->isReadOnly()
        || fieldName.compare(s("Or_InvNum"), Qt::CaseInsensitive) != 0)
        return Platform::ColumnExit::allow();
    Platform::Dataset &line = DataModule1->fborder;
    const double item = line.field(s("Or_InvNum")).asFloat();
    // Zero counts as not filled in and lets the person move on. A number such as 1250 that finmast
    // does not have keeps them in the column with a message.
    if (item == 0)
        return Platform::ColumnExit::allow();
    if (!DataModule1->finmast.locate(s("M_NUM"), item))
        return Platform::ColumnExit::refuse(s("رقم الصنف غير مسجل"));
    return Platform::ColumnExit::allow();
}

void TMakerOperF::gridDoubleClick()
{
    if (!isEditing() || wwDBGrid1->isReadOnly()
        || wwDBGrid1->currentFieldName().compare(s("Or_InvNum"), Qt::CaseInsensitive) != 0)
        return;
    // The search leaves finmast on the chosen item, and its number is read from there below.
    // Cancelling changes nothing, since no line has been added or opened yet.
    if (!Core::SearchWindows::pickItem())
        return;
    Platform::Dataset &line = DataModule1->fborder;
    // An empty grid gets its first line here. An appended row is already being edited, so the
    // edit() below is then skipped.
    if (line.isEmpty() && !line.isEditing())
        line.append();
    if (!line.isEditing())
        line.edit();
    line.field(s("Or_InvNum")).setValue(DataModule1->finmast.field(s("M_NUM")).value());
}

void TMakerOperF::pickItemInto(const char *field)
{
    // Shared by the product box and the two foam item boxes. As in the grid, the header is opened
    // for editing only after an item has been picked.
    if (!Core::SearchWindows::pickItem())
        return;
    Platform::Dataset &bill = DataModule1->fbills;
    if (!bill.isEditing())
        bill.edit();
    bill.field(s(field)).setValue(DataModule1->finmast.field(s("M_NUM")).value());
}

bool TMakerOperF::isEditing() const
{
    // This is the mode of the whole window, not the state of a dataset: it stays true between
    // posts, while fbills.isEditing() may be false. Without DataModule1 it answers false, which
    // keeps the handlers idle.
    return DataModule1 && !DataModule1->BrowseMode;
}

bool TMakerOperF::isManufacturing() const
{
    // Every DocType except 203 counts as manufacturing. The answer decides whether the formula box
    // is shown, how a product is picked and which routine makes the lines.
    return DataModule1 && DataModule1->DocType != 203;
}
