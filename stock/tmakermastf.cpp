/*
 * Edits manufacturing formulas: a MakerMast record names the product and the formula number, and
 * its MakerDetail rows list the raw materials. The controls are bound to these datasets in
 * DataModule1, so the window holds no formula data of its own, and the editing state is shared
 * there too, in BrowseMode and NewRecordMode. Entry runs from product to formula number to the
 * grid, with a check on leaving each, and gridEnter posts the head before components are added.
 * Editing begins with BeginFormulaEditing, is stored by SaveFormula and ends in closeEvent with
 * EndFormulaEditing.
 */
#include "tmakermastf.h"

#include "stock/formulas.h"
#include "stock/manufacturingprint.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/currentrow.h"
#include "platform/messageservice.h"
#include "platform/widgets/boundcontrols.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cmath>

TMakerMastF *MakerMastF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

struct Column
{
    const char *field;
    const char *title;
    int width;
};

// The order of the rows is the order of the grid columns. MK_COSTT has to stay among the read-only
// columns, since leaveColumn calculates it.
const Column ComponentColumns[] = {
    {"MK_KHAM", "رقم الخام", 90},           {"KhamDesc", "اسم المادة الخام", 260},
    {"KhamUnit", "الوحدة", 80},             {"MK_SHARE", "كمية المشاركة للوحدة", 130},
    {"MK_COST", "تكلفة الوحدة", 110},       {"MK_COSTT", "مجموع تكلفة الصنف", 130},
    {"Cost1", "آخر سعر شراء", 110},
};

} // namespace

// BeginFormulaEditing comes before buildControls, which binds the edits and the grid to the
// datasets.
TMakerMastF::TMakerMastF(QWidget *parent)
    : Stock::RecordFrame(parent)
{
    setObjectName(s("MakerMastF"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("معادلات التصنيع"));
    Stock::BeginFormulaEditing();
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

TMakerMastF::~TMakerMastF()
{
    // A window shown later may own the pointer by now, so it is cleared only when it still points
    // here.
    if (MakerMastF == this)
        MakerMastF = nullptr;
}

void TMakerMastF::buildControls()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &formula = dm.MakerMast;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    auto *product = new QGroupBox(s("المادة المصنعة"), this);
    product->setObjectName(s("GroupBox1"));
    auto *grid = new QGridLayout(product);
    auto edit = [&formula, product](const char *name, const char *field) {
        return Platform::boundEdit(product, s(name), formula, s(field));
    };
    DBEdit1 = edit("DBEdit1", "MK_SANF");
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    DBEdit2 = edit("DBEdit2", "MK_TYPE");
    Core::setNumberInput(DBEdit2, Core::NumberInput::Whole);
    DBEdit3 = edit("DBEdit3", "SanfDesc");
    DBEdit3->setReadOnly(true);
    DBEdit4 = edit("DBEdit4", "SanfUnit");
    DBEdit4->setReadOnly(true);
    DBCheckBox1 = new Platform::DataCheckBox(s("تصنيع تلقائي عند البيع"), product);
    DBCheckBox1->setObjectName(s("DBCheckBox1"));
    DBCheckBox1->setDataField(&formula, s("MK_AUTO"));
    grid->addWidget(new QLabel(s("رقم الصنف"), product), 0, 0);
    grid->addWidget(DBEdit1, 0, 1);
    grid->addWidget(new QLabel(s("رقم التركيبة"), product), 0, 2);
    grid->addWidget(DBEdit2, 0, 3);
    grid->addWidget(DBCheckBox1, 0, 4);
    grid->addWidget(new QLabel(s("اسم الصنف"), product), 1, 0);
    grid->addWidget(DBEdit3, 1, 1, 1, 3);
    grid->addWidget(new QLabel(s("الوحدة"), product), 1, 4);
    grid->addWidget(DBEdit4, 1, 5);
    grid->setColumnStretch(6, 1);
    layout->addWidget(product);

    auto *materials = new QGroupBox(s("المواد الخام المكونة لها"), this);
    materials->setObjectName(s("GroupBox2"));
    auto *materialsLayout = new QVBoxLayout(materials);
    wwDBGrid1 = new Platform::DataGrid(materials);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm.MakerDetail);
    wwDBGrid1->setEntryField(s("MK_KHAM"));
    QStringList fields;
    for (const Column &column : ComponentColumns)
        fields << s(column.field);
    wwDBGrid1->setColumns(fields);
    for (const Column &column : ComponentColumns) {
        wwDBGrid1->setColumnTitle(s(column.field), s(column.title));
        wwDBGrid1->setColumnWidth(s(column.field), column.width);
    }
    // These columns are shown and not typed. MK_COSTT is written by leaveColumn as share times
    // cost, so typing into it would break that relation.
    for (const char *readOnly : {"KhamDesc", "KhamUnit", "MK_COSTT", "Cost1"})
        wwDBGrid1->setColumnReadOnly(s(readOnly));
    wwDBGrid1->setColumnInputFilter(s("MK_KHAM"),
                                    Core::numberInputFilter(Core::NumberInput::Whole));
    for (const char *amount : {"MK_SHARE", "MK_COST"})
        wwDBGrid1->setColumnInputFilter(s(amount),
                                        Core::numberInputFilter(Core::NumberInput::Decimal));
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    materialsLayout->addWidget(wwDBGrid1);
    layout->addWidget(materials, 1);

    auto *totals = new QHBoxLayout;
    Button1 = new QPushButton(s("حذف صنف"), this);
    Button1->setObjectName(s("Button1"));
    // Stays disabled until gridEnter finds the form in editing, since it deletes the current
    // component.
    Button1->setEnabled(false);
    Button2 = new QPushButton(s("حفظ التكلفة سعر جرد للصنف"), this);
    Button2->setObjectName(s("Button2"));
    DBEdit5 = Platform::boundEdit(this, s("DBEdit5"), formula, s("Mk_CostTot"));
    DBEdit5->setReadOnly(true);
    totals->addWidget(Button1);
    totals->addWidget(Button2);
    totals->addStretch(1);
    totals->addWidget(new QLabel(s("مجموع تكلفة الصنف"), this));
    totals->addWidget(DBEdit5);
    layout->addLayout(totals);

    addButtons();
    layOutButtons(layout, {}, 1000);
    resize(1040, 620);
}

void TMakerMastF::connectHandlers()
{
    onClick(BNew, &TMakerMastF::BNewClick);
    connect(BEdit, &QPushButton::clicked, this, [this] {
        Platform::runReportingErrors([this] {
            // The edit mode is set for the form as a whole, so the locks below must come after it
            // or it could undo them.
            Core::SetFormEditMode(*this, false, s("BEdit"));
            // A stored formula keeps its product and number: its components hang on them.
            for (Platform::DataEdit *fixed : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5})
                fixed->setReadOnly(true);
            wwDBGrid1->setFocus();
        });
    });
    onClick(Bsave, &TMakerMastF::BsaveClick);
    onClick(BDel, &TMakerMastF::BDelClick);
    onClick(BPrint, &TMakerMastF::BPrintClick);
    onClick(Button1, &TMakerMastF::Button1Click);
    onClick(Button2, &TMakerMastF::Button2Click);
    connectButtons(DataModule1->MakerMast);
    // The grid asks this rule before the cursor leaves a column. If leaveColumn fails, the error
    // is reported and the grid gets the default ColumnExit.
    wwDBGrid1->setColumnExitRule([this](const QString &fieldName) {
        Platform::ColumnExit exit;
        Platform::runReportingErrors([&] { exit = leaveColumn(fieldName); });
        return exit;
    });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            reporting(&TMakerMastF::gridDoubleClick));
    connect(wwDBGrid1, &Platform::DataGrid::entered, this, reporting(&TMakerMastF::gridEnter));
    // Going down past the last row starts a new component with the cursor on its material number.
    // Outside editing nothing is added.
    connect(wwDBGrid1, &Platform::DataGrid::pastLastRow, this, [this] {
        Platform::runReportingErrors([this] {
            if (!isEditing())
                return;
            DataModule1->MakerDetail.append();
            wwDBGrid1->setCurrentField(s("MK_KHAM"));
        });
    });
}

// Runs the exit checks of the two key fields and the grid, and handles the item search and Escape.
// The checks apply only while editing, so browsing through records raises no messages.
bool TMakerMastF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool leaving = type == QEvent::FocusOut && !m_leavingField && isEditing()
        && !isFocusGoingToAbandon();
    // The exit methods move the focus themselves, which sends further FocusOut events while they
    // run. The flag holds these back, and combining it with its old value keeps it set during such
    // nested events.
    const QScopedValueRollback<bool> guard(m_leavingField, m_leavingField || leaving);
    if (leaving && watched == DBEdit1 && isInserting()) {
        Platform::runReportingErrors([this] { DBEdit1Exit(); });
    } else if (leaving && watched == DBEdit2) {
        Platform::runReportingErrors([this] { DBEdit2Exit(); });
    } else if (leaving && watched == wwDBGrid1
               && !wwDBGrid1->isAncestorOf(QApplication::focusWidget())) {
        // The focus also leaves the grid when a cell editor inside it opens. The test above lets
        // only a move out of the whole grid count as leaving.
        Platform::runReportingErrors([this] { gridExit(); });
    } else if (type == QEvent::MouseButtonDblClick && watched == DBEdit1 && isInserting()) {
        // The product can be chosen by search only on a new record. The number is written to the
        // field and not to the edit, and it is checked when the edit loses the focus.
        Platform::runReportingErrors([] {
            if (Core::SearchWindows::pickItem())
                DataModule1->MakerMast.field(s("MK_SANF"))
                    .setValue(DataModule1->finmast.field(s("M_NUM")).value());
        });
        return true;
    } else if (type == QEvent::KeyPress && watched == wwDBGrid1
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape leads from the grid to the save button. The key is consumed even when saving is
        // disabled, so it has no other effect here.
        if (Bsave->isEnabled())
            Bsave->setFocus();
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Renews the locks on the name, the unit and the total, which are not for typing, and makes
// Button1 wait for the next entry into the grid.
void TMakerMastF::formButtonsUpdated(const QString &)
{
    DBEdit3->setReadOnly(true);
    DBEdit4->setReadOnly(true);
    DBEdit5->setReadOnly(true);
    Button1->setEnabled(false);
}

// Only the first show loads the form; a later one must not restart the editing state while a
// formula is being worked on.
void TMakerMastF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    MakerMastF = this;
    Platform::runReportingErrors([this] { FormShow(); });
}

void TMakerMastF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    // The window asks for a width of 1040 when it is built, more than this screen has, so it takes
    // the whole screen.
    if (dm.ScreenWidth == 800)
        showMaximized();
    // The constructor has made this call already, so BeginFormulaEditing must bear being called
    // twice in a row.
    Stock::BeginFormulaEditing();
    setWindowTitle(s("معادلات التصنيع   [ ") + dm.CurGroupName + s(" ]"));
    Core::FormButtonAction(dm.MakerMast, *this, s("Show"));
}

// Offers to save, then releases the datasets and resets the shared state. The two steps are
// reported separately, so an error while saving does not keep the release from running. A window
// that was not shown, or is already closing, skips both.
void TMakerMastF::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_shown) {
        Platform::FormWindow::closeEvent(event);
        return;
    }
    TDataModule1 &dm = *DataModule1;
    Platform::runReportingErrors([&] {
        // Text still in a cell editor has not reached the dataset, so it is committed before the
        // test for pending changes.
        wwDBGrid1->commitEditor();
        const bool pending = dm.MakerMast.hasHeldEdits() || dm.MakerMast.isEditing()
            || dm.MakerDetail.isEditing();
        if (!dm.BrowseMode && pending
            && Platform::messages().askYesNo(s("هل تريد حفظ التغيرات ؟")))
            Stock::SaveFormula();
    });
    Platform::runReportingErrors([&] {
        Stock::EndFormulaEditing();
        // With tag 2 both datasets stay open after the window has gone. Otherwise the components
        // are closed before the formula they belong to.
        if (tag() != 2) {
            dm.MakerDetail.close();
            dm.MakerMast.close();
        }
        // These flags live in the data module and outlast the window, so they are put back to
        // browsing here.
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
    });
    m_closing = true;
    setTag(0);
    // Qt deletes a closed window later, not at once, so the pointer is cleared now and not left to
    // the destructor.
    if (MakerMastF == this)
        MakerMastF = nullptr;
    Platform::FormWindow::closeEvent(event);
}

void TMakerMastF::BNewClick()
{
    Core::FormButtonAction(DataModule1->MakerMast, *this, s("BNew"));
    // The formula number can be typed on a new record, while BEdit locks it on a stored one. This
    // follows the button action so that the form-wide mode does not override it.
    DBEdit2->setReadOnly(false);
    for (Platform::DataEdit *shown : {DBEdit3, DBEdit4, DBEdit5})
        shown->setReadOnly(true);
    DBEdit1->setFocus();
}

void TMakerMastF::BsaveClick()
{
    TDataModule1 &dm = *DataModule1;
    // The cell being typed in must reach the dataset first, or its last value would be missing
    // from what is saved.
    wwDBGrid1->commitEditor();
    Button1->setEnabled(false);
    // If this throws, the steps below are skipped and the form stays in its editing state with the
    // entries in place.
    Stock::SaveFormula();
    Core::FormButtonAction(dm.MakerMast, *this, s("BSave"));
    if (BNew->isEnabled())
        BNew->setFocus();
}

void TMakerMastF::BDelClick()
{
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &formula = dm.MakerMast;
    if (!Platform::hasCurrentRow(formula))
        return;
    const double product = formula.field(s("MK_SANF")).asFloat();
    // A record without a product number cannot be in use, so it is removed without a check or a
    // question. For a product such as 500 the use in operations is tested first, and only then is
    // the user asked.
    if (product != 0) {
        if (Stock::FormulaUsedByOperations(product, formula.field(s("MK_TYPE")).asInt())) {
            Platform::messages().critical(s("يوجد مستندات مسجل فيها الصنف"), s("الحذف غير ممكن"));
        } else if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف"))) {
            Stock::DeleteFormula();
        }
    } else {
        Stock::DeleteFormula();
    }
    // Also runs when the deletion was refused or declined, so the buttons are set again in each
    // case.
    Core::FormButtonAction(formula, *this, s("BDel"));
}

void TMakerMastF::Button1Click()
{
    Platform::Dataset &components = DataModule1->MakerDetail;
    if (!isEditing() || !Platform::hasCurrentRow(components))
        return;
    if (Platform::messages().confirm(s("هل تريد حذف هذا السجل "), s("تأكيد الحذف")))
        components.deleteRecord();
}

void TMakerMastF::Button2Click()
{
    // The message appears only when the price was really saved; a false result passes without one.
    if (Stock::SaveFormulaCostAsItemPrice())
        Platform::messages().showMessage(s("تم حفظ سعر الجرد"));
}

void TMakerMastF::BPrintClick()
{
    TDataModule1 &dm = *DataModule1;
    if (!FrmPreview || !Dm1F || !Platform::hasCurrentRow(dm.MakerMast))
        return;
    Platform::Report report = Stock::formulaReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}

// Called only on a new record. The edit is committed first because the checks read the field and
// not the text. A missing, zero or unregistered number brings the focus back.
void TMakerMastF::DBEdit1Exit()
{
    if (!DBEdit1->commit())
        return;
    Platform::Dataset &formula = DataModule1->MakerMast;
    const Platform::Field &product = formula.field(s("MK_SANF"));
    if (product.isNull() || product.asFloat() == 0) {
        Platform::messages().showMessage(s("يجب تسجيل الرقم"));
        DBEdit1->setFocus();
        return;
    }
    if (!DataModule1->finmast.locate(s("M_NUM"), product.asFloat())) {
        Platform::messages().showMessage(s("رقم الصنف غير مسجل"));
        DBEdit1->setFocus();
        return;
    }
    DBEdit2->setFocus();
}

// Unlike the product number, a formula number of 0 is accepted; only an empty field is refused.
void TMakerMastF::DBEdit2Exit()
{
    if (!DBEdit2->commit())
        return;
    Platform::Dataset &formula = DataModule1->MakerMast;
    if (formula.field(s("MK_TYPE")).isNull()) {
        Platform::messages().showMessage(s("يجب تسجيل الرقم"));
        DBEdit2->setFocus();
        return;
    }
    if (isInserting()) {
        // Product and formula number together form the key: product 500 may have formulas 1 and 2,
        // but not 1 twice. Stored formulas skip the test, as they would find themselves.
        if (Stock::FormulaExists(formula.field(s("MK_SANF")).asFloat(),
                                 formula.field(s("MK_TYPE")).asInt())) {
            Platform::messages().showMessage(s("تكرار رقم الصنف"));
            DBEdit2->setFocus();
            return;
        }
        Bsave->setEnabled(true);
    }
}

void TMakerMastF::gridEnter()
{
    if (!isEditing())
        return;
    TDataModule1 &dm = *DataModule1;
    // The head is posted before any component is added, because the components hang on its product
    // and number.
    if (dm.MakerMast.isEditing() && dm.MakerMast.isModified())
        dm.MakerMast.post();
    Bsave->setEnabled(true);
    Button1->setEnabled(true);
    // An empty grid gets its first row at once. A new row that is not yet posted can leave the
    // dataset empty, so the editing test prevents a second one.
    if (dm.MakerDetail.isEmpty() && !dm.MakerDetail.isEditing()) {
        dm.MakerDetail.append();
        wwDBGrid1->setCurrentField(s("MK_KHAM"));
    }
}

// Tidies the components when the grid is left: the open row is posted, an unfilled last row is
// removed, and the cursor returns to where it was.
void TMakerMastF::gridExit()
{
    wwDBGrid1->commitEditor();
    Platform::Dataset &components = DataModule1->MakerDetail;
    if (components.isEmpty())
        return;
    // Noted before posting and before the jump to the last row, since both can move the cursor.
    const int row = components.recNo();
    if (components.isEditing()) {
        try {
            components.post();
        } catch (const Platform::Abort &) {
            // an empty row went
        }
    }
    // Going down past the end appends a row there, so an unfilled one is looked for only in last
    // place. A row without a material or without a share counts as unfilled.
    components.last();
    if (components.field(s("MK_KHAM")).asFloat() == 0
        || components.field(s("MK_SHARE")).asFloat() == 0)
        components.deleteRecord();
    // The old position may have been the deleted row: from row 4 of 4, with the last one removed,
    // the cursor goes to row 3.
    if (!components.isEmpty())
        components.setRecNo(std::min(row, components.recordCount()));
}

// Decides whether the cursor may leave a column, and fills in what follows from the value entered.
// A refusal keeps the user in the cell.
Platform::ColumnExit TMakerMastF::leaveColumn(const QString &fieldName)
{
    if (!isEditing() || wwDBGrid1->isReadOnly())
        return Platform::ColumnExit::allow();
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &component = dm.MakerDetail;
    if (!Platform::hasCurrentRow(component) && !component.isEditing())
        return Platform::ColumnExit::allow();
    auto edit = [&component] {
        if (!component.isEditing())
            component.edit();
    };
    if (fieldName.compare(s("MK_KHAM"), Qt::CaseInsensitive) == 0) {
        auto number = [&component] { return component.field(s("MK_KHAM")).asFloat(); };
        // A zero or fractional number, such as 12.5, whose floor is 12, opens the item search. The
        // lambda reads the field anew each time, so the second test sees the chosen item, or the
        // old value if the search was cancelled.
        if (number() == 0 || number() != std::floor(number())) {
            if (Core::SearchWindows::pickItem()) {
                edit();
                component.field(s("MK_KHAM")).setValue(dm.finmast.field(s("M_NUM")).value());
            }
            if (number() == 0 || number() != std::floor(number())) {
                Platform::messages().showMessage(s("يجب تسجيل رقم الصنف"));
                return {false, QString(), QString()};
            }
        }
        // Besides checking the number, this makes the item current in finmast, where the price
        // below is read.
        if (!dm.finmast.locate(s("M_NUM"), number())) {
            Platform::messages().showMessage(s("رقم الصنف غير مسجل"));
            return {false, QString(), QString()};
        }
        // Only an empty cost takes the item's price; a cost already entered is kept, even when the
        // material changes.
        if (component.field(s("MK_COST")).isNull()) {
            edit();
            component.field(s("MK_COST")).setValue(dm.finmast.field(s("M_lprpr")).asFloat());
        }
        if (component.isEditing())
            component.post();
        return Platform::ColumnExit::allow();
    }
    if (fieldName.compare(s("MK_COST"), Qt::CaseInsensitive) == 0
        || fieldName.compare(s("MK_SHARE"), Qt::CaseInsensitive) == 0) {
        // The total follows whichever factor was changed: a share of 0.25 at a cost of 40 gives
        // 10. The row stays open for the next column.
        edit();
        component.field(s("MK_COSTT"))
            .setValue(component.field(s("MK_SHARE")).asFloat()
                      * component.field(s("MK_COST")).asFloat());
    }
    return Platform::ColumnExit::allow();
}

void TMakerMastF::gridDoubleClick()
{
    if (!isEditing() || wwDBGrid1->isReadOnly()
        || wwDBGrid1->currentFieldName().compare(s("MK_KHAM"), Qt::CaseInsensitive) != 0)
        return;
    if (!Core::SearchWindows::pickItem())
        return;
    Platform::Dataset &component = DataModule1->MakerDetail;
    // In an empty grid there is no row to write to, so one is appended first. An existing row is
    // only switched to editing below.
    if (component.isEmpty() && !component.isEditing())
        component.append();
    if (!component.isEditing())
        component.edit();
    // Only the number is set here; leaveColumn checks it and fills the cost when the cursor leaves
    // the column.
    component.field(s("MK_KHAM")).setValue(DataModule1->finmast.field(s("M_NUM")).value());
}

// Without a data module the form counts as browsing, so the event filter can ask at any time.
bool TMakerMastF::isEditing() const
{
    return DataModule1 && !DataModule1->BrowseMode;
}

bool TMakerMastF::isInserting() const
{
    return isEditing() && DataModule1->NewRecordMode;
}
