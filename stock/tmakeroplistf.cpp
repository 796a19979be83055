/*
 * Shows one of three manufacturing reports, chosen by the window's tag: operations with their
 * lines, manufacturing against sales, or raw materials. The filter controls lead to rebuild(),
 * which runs buildReport(); that gathers the choices with filter() and has a Stock function open
 * the dataset bound to the page's grid. Typed filters count once the field is left: eventFilter()
 * passes them to itemExit() or rangeExit(), or marks the period as chosen, and the results wait in
 * m_item, m_range and m_period. m_building stops the handlers from starting another build while
 * code sets the controls. The tag, and for the operations DataModule1->DocType, must be set before
 * the window is first shown.
 */
#include "tmakeroplistf.h"

#include "stock/manufacturingprint.h"

#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/clock.h"
#include "platform/currentrow.h"
#include "platform/messageservice.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcell.h"
#include "platform/widgets/pagekeys.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

// Set at the first show, not in the constructor, and cleared on close or destruction, so it is
// null for a window that is built but not yet shown.
TMakerOpListF *MakerOpListF = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Fields are named first because titles and widths are then given per field name. Read-only and
// click-to-sort are common to the grids of this window.
void setColumns(Platform::DataGrid *grid,
                std::initializer_list<std::tuple<const char *, const char *, int>> columns)
{
    QStringList fields;
    for (const auto &[field, title, width] : columns)
        fields << s(field);
    grid->setColumns(fields);
    for (const auto &[field, title, width] : columns) {
        grid->setColumnTitle(s(field), s(title));
        grid->setColumnWidth(s(field), width);
    }
    grid->setReadOnly(true);
    grid->setSortHandler(&Platform::DataGrid::sortByField);
}

QLineEdit *narrowNumberEdit(QWidget *parent, const char *name, Core::NumberInput input)
{
    QLineEdit *edit = Core::numberEdit(parent, name, input);
    edit->setMaximumWidth(110);
    return edit;
}

// Qt makes radio buttons with the same parent exclude one another, so the parent must be the group
// box of the choice. With the window as parent, choosing a date option would switch off the
// operation kind.
QRadioButton *radio(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new QRadioButton(s(caption), parent);
    button->setObjectName(s(name));
    return button;
}

QGroupBox *box(QWidget *parent, const char *name, const char *title)
{
    auto *group = new QGroupBox(s(title), parent);
    group->setObjectName(s(name));
    return group;
}

} // namespace

// buildControls() must come before connectHandlers(), which uses the widget pointers it fills. No
// report is opened here; that waits for the first show, when the tag is known.
TMakerOpListF::TMakerOpListF(QWidget *parent)
    : Platform::FormWindow(parent)
{
    setObjectName(s("MakerOpListF"));
    // Closing deletes the window, so no pointer to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s("مراجعة عمليات التصنيع"));
    // The raw materials' amounts and last purchase price read as the company shows money.
    QKhamRep.beforeOpen = [](Platform::Dataset &rows) {
        DataModule1->showMoney(rows, {s("WTot"), s("SdrTot")}, {s("M_lprpr")});
    };
    buildControls();
    connectHandlers();
    Core::MyOnFormCreate(this);
}

// Covers destruction without a close event, for example along with the parent. The comparison
// keeps a newer window's pointer from being cleared by an older one.
TMakerOpListF::~TMakerOpListF()
{
    if (MakerOpListF == this)
        MakerOpListF = nullptr;
}

void TMakerOpListF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto *filters = new QHBoxLayout;

    GroupBox1 = box(this, "GroupBox1", "نوع التصنيع");
    auto *kind = new QVBoxLayout(GroupBox1);
    RadioButton1 = radio(GroupBox1, "RadioButton1", "كل عمليات التصنيع");
    RadioButton2 = radio(GroupBox1, "RadioButton2", "التصنيع الآلي فقط");
    RadioButton3 = radio(GroupBox1, "RadioButton3", "التصنيع اليدوي فقط");
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3})
        kind->addWidget(button);
    filters->addWidget(GroupBox1);

    GroupBox2 = box(this, "GroupBox2", "بيانات الصنف");
    auto *item = new QGridLayout(GroupBox2);
    RadioButton4 = radio(GroupBox2, "RadioButton4", "الكل");
    RadioButton5 = radio(GroupBox2, "RadioButton5", "تحديد");
    Edit1 = narrowNumberEdit(GroupBox2, "Edit1", Core::NumberInput::Whole);
    Edit5 = new QLineEdit(GroupBox2);
    Edit5->setObjectName(s("Edit5"));
    Edit5->setReadOnly(true);
    Edit5->setMinimumWidth(160);
    item->addWidget(RadioButton4, 0, 0);
    item->addWidget(RadioButton5, 0, 1);
    item->addWidget(Edit1, 1, 0);
    item->addWidget(Edit5, 1, 1);
    filters->addWidget(GroupBox2);

    GroupBox3 = box(this, "GroupBox3", "التاريخ");
    auto *period = new QGridLayout(GroupBox3);
    RbDateAll = radio(GroupBox3, "RbDateAll", "الكل");
    RbDateSp = radio(GroupBox3, "RbDateSp", "تحديد");
    wwDBDateTimePicker1 = new Platform::DataDatePicker(GroupBox3);
    wwDBDateTimePicker1->setObjectName(s("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new Platform::DataDatePicker(GroupBox3);
    wwDBDateTimePicker2->setObjectName(s("wwDBDateTimePicker2"));
    for (QDateEdit *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(s("dd/MM/yyyy"));
    }
    period->addWidget(RbDateAll, 0, 0);
    period->addWidget(RbDateSp, 0, 1);
    period->addWidget(wwDBDateTimePicker1, 1, 0);
    period->addWidget(wwDBDateTimePicker2, 1, 1);
    filters->addWidget(GroupBox3);

    // Builds an "all or from-to" box. The tuple order (group, all, some, from, to) must match the
    // std::tie calls below; swapping two members of the same type would still compile and exchange
    // their roles. The radio buttons span two columns each, above the four columns of captions and
    // fields.
    auto rangeBox = [this](const char *name, const char *title, const char *allName,
                           const char *someName, const char *fromName, const char *toName,
                           const char *fromCaption, const char *toCaption) {
        QGroupBox *group = box(this, name, title);
        auto *grid = new QGridLayout(group);
        auto *all = radio(group, allName, "الكل");
        auto *some = radio(group, someName, "تحديد");
        QLineEdit *from = narrowNumberEdit(group, fromName, Core::NumberInput::Whole);
        QLineEdit *to = narrowNumberEdit(group, toName, Core::NumberInput::Whole);
        grid->addWidget(all, 0, 0, 1, 2);
        grid->addWidget(some, 0, 2, 1, 2);
        grid->addWidget(new QLabel(s(fromCaption), group), 1, 0);
        grid->addWidget(from, 1, 1);
        grid->addWidget(new QLabel(s(toCaption), group), 1, 2);
        grid->addWidget(to, 1, 3);
        return std::tuple(group, all, some, from, to);
    };
    std::tie(GroupBox7, RbNumAll, RbNumSp, EdFrom, EdTo) =
        rangeBox("GroupBox7", "رقم عملية التصنيع", "RbNumAll", "RbNumSp", "EdFrom", "EdTo", "من",
                 "إلى");
    filters->addWidget(GroupBox7);
    std::tie(GroupBox9, RadioButton8, RadioButton9, Edit4, Edit6) =
        rangeBox("GroupBox9", "الأصناف", "RadioButton8", "RadioButton9", "Edit4", "Edit6",
                 "من رقم", "إلى رقم");
    filters->addWidget(GroupBox9);

    GroupBox5 = box(this, "GroupBox5", "نوع المستند");
    auto *documents = new QVBoxLayout(GroupBox5);
    RadioButton6 = radio(GroupBox5, "RadioButton6", "فواتير المبيعات");
    RadioButton7 = radio(GroupBox5, "RadioButton7", "ارساليات/طلبيات");
    documents->addWidget(RadioButton6);
    documents->addWidget(RadioButton7);
    filters->addWidget(GroupBox5);
    filters->addStretch(1);
    layout->addLayout(filters);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    // buildReport() fills just the dataset of the page the tag selects, so a page reached by its
    // tab would show a grid without its rows.
    Platform::hidePageTabs(PageControl1);
    auto count = [](QWidget *parent, const char *name, const char *caption, QHBoxLayout *row) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(s(name));
        edit->setReadOnly(true);
        edit->setMaximumWidth(100);
        row->addWidget(new QLabel(s(caption), parent));
        row->addWidget(edit);
        return edit;
    };

    auto *operations = new QWidget(PageControl1);
    auto *operationsLayout = new QVBoxLayout(operations);
    auto *grids = new QHBoxLayout;
    wwDBGrid1 = new Platform::DataGrid(operations);
    // Every column whole: the window is as wide as the columns need, up to the screen.
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    // The grid is bound once to the member dataset. Each build reopens that same object, so the
    // binding and the currentRowChanged connection keep working.
    wwDBGrid1->setDataset(&QMakerOperL);
    wwDBGrid2 = new Platform::DataGrid(operations);
    wwDBGrid2->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid2->setObjectName(s("wwDBGrid2"));
    wwDBGrid2->setDataset(&QMakOpDetail);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    grids->addWidget(wwDBGrid1, 3);
    grids->addWidget(wwDBGrid2, 2);
    operationsLayout->addLayout(grids, 1);
    auto *operationsRow = new QHBoxLayout;
    Edit2 = count(operations, "Edit2", "عدد عمليات التصنيع", operationsRow);
    operationsRow->addStretch(1);
    BPrint = new QPushButton(s("طباعة العمليات مع المواد"), operations);
    BPrint->setObjectName(s("BPrint"));
    BitBtn1 = new QPushButton(s("طباعة العمليات"), operations);
    BitBtn1->setObjectName(s("BitBtn1"));
    operationsRow->addWidget(BPrint);
    operationsRow->addWidget(BitBtn1);
    operationsLayout->addLayout(operationsRow);
    PageControl1->addTab(operations, s("عمليات التصنيع"));

    auto *sales = new QWidget(PageControl1);
    auto *salesLayout = new QVBoxLayout(sales);
    wwDBGrid3 = new Platform::DataGrid(sales);
    wwDBGrid3->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid3->setObjectName(s("wwDBGrid3"));
    wwDBGrid3->setDataset(&QSalesMaker);
    wwDBGrid3->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    salesLayout->addWidget(wwDBGrid3, 1);
    auto *salesRow = new QHBoxLayout;
    Edit3 = count(sales, "Edit3", "عدد الأصناف", salesRow);
    salesRow->addStretch(1);
    BitBtn2 = new QPushButton(s("طباعة"), sales);
    BitBtn2->setObjectName(s("BitBtn2"));
    salesRow->addWidget(BitBtn2);
    salesLayout->addLayout(salesRow);
    PageControl1->addTab(sales, s("التصنيع للمبيعات"));

    auto *materials = new QWidget(PageControl1);
    auto *materialsLayout = new QVBoxLayout(materials);
    auto *checks = new QHBoxLayout;
    CheckBox1 = new QCheckBox(s("إستبعاد الاصناف التي ليس لها وارد أو صادر"), materials);
    CheckBox1->setObjectName(s("CheckBox1"));
    CheckBox2 = new QCheckBox(s("استبعاد الوارد صفر"), materials);
    CheckBox2->setObjectName(s("CheckBox2"));
    CheckBox3 = new QCheckBox(s("استبعاد الصادر صفر"), materials);
    CheckBox3->setObjectName(s("CheckBox3"));
    for (QCheckBox *check : {CheckBox1, CheckBox2, CheckBox3})
        checks->addWidget(check);
    checks->addStretch(1);
    materialsLayout->addLayout(checks);
    wwDBGrid4 = new Platform::DataGrid(materials);
    wwDBGrid4->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid4->setObjectName(s("wwDBGrid4"));
    wwDBGrid4->setDataset(&QKhamRep);
    wwDBGrid4->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    materialsLayout->addWidget(wwDBGrid4, 1);
    auto *materialsRow = new QHBoxLayout;
    Edit7 = count(materials, "Edit7", "عدد الأصناف", materialsRow);
    materialsRow->addStretch(1);
    BitBtn4 = new QPushButton(s("طباعة"), materials);
    BitBtn4->setObjectName(s("BitBtn4"));
    materialsRow->addWidget(BitBtn4);
    materialsLayout->addLayout(materialsRow);
    PageControl1->addTab(materials, s("المواد الخام"));
    layout->addWidget(PageControl1, 1);

    BClose = addButton("BClose", "Esc", "خروج ");
    layout->addLayout(buttonLines({BClose}, 120));
    resize(1240, 700);
}

void TMakerOpListF::connectHandlers()
{
    // A change of choice emits toggled twice, off for the old button and on for the new one.
    // Reacting to "on" alone gives one rebuild per change.
    auto rebuildOn = [this](QRadioButton *button) {
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rebuild();
        });
    };
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3, RadioButton6,
                                 RadioButton7})
        rebuildOn(button);
    for (QCheckBox *check : {CheckBox1, CheckBox2, CheckBox3})
        connect(check, &QCheckBox::toggled, this, [this] { rebuild(); });
    // Back to all items: the item is forgotten before the rebuild, and the number and name are
    // cleared so that they don't show a filter no longer in force.
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        m_item.reset();
        Edit1->clear();
        Edit5->clear();
        Edit1->setEnabled(false);
        rebuild();
    });
    // No rebuild yet, as no item is known. It follows from itemExit() when Edit1 loses the focus.
    connect(RadioButton5, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        Edit1->setEnabled(true);
        Edit1->setFocus();
    });
    // Choosing all dates drops the period and rebuilds. Switching it off just enables the pickers;
    // the period takes effect when the second picker is left.
    connect(RbDateAll, &QRadioButton::toggled, this, [this](bool on) {
        wwDBDateTimePicker1->setEnabled(!on);
        wwDBDateTimePicker2->setEnabled(!on);
        if (!on)
            return;
        m_period = false;
        rebuild();
    });
    connect(RbDateSp, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            wwDBDateTimePicker1->setFocus();
    });
    // Both boxes write the same m_range, so the one last left or reset decides the range that
    // filter() passes on.
    const std::tuple<QRadioButton *, QRadioButton *, QLineEdit *, QLineEdit *> ranges[] = {
        {RbNumAll, RbNumSp, EdFrom, EdTo}, {RadioButton8, RadioButton9, Edit4, Edit6}};
    for (const auto &[all, some, from, to] : ranges) {
        connect(all, &QRadioButton::toggled, this, [this, from, to](bool on) {
            from->setEnabled(!on);
            to->setEnabled(!on);
            if (!on)
                return;
            // The reset comes after the fields are disabled: a focused "to" field loses the focus
            // by that, and rangeExit() could then set m_range again from the old text.
            m_range.reset();
            from->clear();
            to->clear();
            rebuild();
        });
        connect(some, &QRadioButton::toggled, this, [from](bool on) {
            if (on)
                from->setFocus();
        });
    }
    // For the two ranges and the period just the second field is watched, because leaving it
    // completes the pair. A new "from" value alone changes nothing until "to" is left.
    for (QWidget *watched : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(EdTo),
                             static_cast<QWidget *>(Edit6),
                             static_cast<QWidget *>(wwDBDateTimePicker2)})
        watched->installEventFilter(this);
    // Keeps the lines grid on the operation current in the list, however the row was changed: by
    // the user, by first() and last() in buildReport(), or by locate().
    connect(&QMakerOperL, &Platform::Dataset::currentRowChanged, this, [this] {
        Platform::runReportingErrors([this] { loadLines(); });
    });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { openOperation(); }); });
    connect(wwDBGrid4, &QAbstractItemView::doubleClicked, this,
            [this] { Platform::runReportingErrors([this] { openItemCard(); }); });
    wwDBGrid4->installEventFilter(this);
    // The styler reads Deleted from the cell's row, so the whole row of a cancelled operation
    // turns small and grey. A selected cell keeps its selection background so that the current row
    // stays visible.
    wwDBGrid1->setCellStyler([](const Platform::GridCell &cell, Platform::CellStyle &style) {
        if (!cell.value(s("Deleted")).toBool())
            return;
        style.font.setPointSize(9);
        if (!cell.selected)
            style.background = QColor(0xE4, 0xE4, 0xE4);
    });
    // The numbers are the cases of print(): 0 operations with materials, 1 operations alone, 2
    // sales, 3 raw materials.
    const struct { QPushButton *button; int which; } prints[] = {
        {BPrint, 0}, {BitBtn1, 1}, {BitBtn2, 2}, {BitBtn4, 3}};
    for (const auto &p : prints) {
        // Copied because the click comes long after the local array is gone; the lambda must hold
        // the number itself and not a reference to p.
        const int which = p.which;
        connect(p.button, &QPushButton::clicked, this,
                [this, which] { Platform::runReportingErrors([this, which] { print(which); }); });
    }
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);

    // The titles, not the field names, tell what a column holds here: Bl_Year is shown as the
    // formula number and Bl_total as the quantity made. Bl_SerNo must stay in the dataset, as it
    // finds the lines and reopens the operation.
    setColumns(wwDBGrid1, {{"Bl_num", "رقم العملية ", 80}, {"Bl_date", "التاريخ ", 100},
                           {"Bl_MNum", "رقم الصنف", 80}, {"Bl_Year", "رقم التركيبة", 80},
                           {"M_name", "اسم المادة المصنعة", 200}, {"M_unit", "الوحدة", 60},
                           {"Bl_total", "الكمية المصنعة", 110}, {"Deleted", "ملغاة", 50},
                           {"Bl_SerNo", "مسلسل", 60}});
    setColumns(wwDBGrid2, {{"Or_InvNum", "رقم الخام", 80}, {"Or_desc", "اسم الخام", 200},
                           {"Or_unit", "الوحدة", 60}, {"Or_qnt", "كمية المشاركة", 100}});
    setColumns(wwDBGrid3, {{"M_NUM", "رقم الصنف", 100}, {"M_name", "اسم الصنف", 300},
                           {"SalQnt", "كمية صادرة", 140}, {"MakerQnt", "كمية تصنيع", 140}});
    setColumns(wwDBGrid4,
               {{"Num3", "رقم الصنف", 80}, {"M_name", "اسم الصنف", 150}, {"M_unit", "الوحدة", 60},
                {"M_BBAL", "رصيد بدء", 80}, {"WQnt", "مجموع كمية واردة", 125},
                {"WTot", "مجموع مبلغ واردة", 125}, {"SQnt", "مجموع كمية التصينع", 140},
                {"SdrTot", "مجموع مبلغ التصينع", 140}, {"M_LBAL", "رصيد حالي", 80},
                {"M_lprpr", "سعر أخر شراء", 90}, {"M_lprdt", "تاريخ الشراء", 100}});
}

// Leaving a field applies its filter, and the event still goes on to the base class so the widget
// finishes losing the focus. The double click and Enter are consumed here instead. When
// isFocusGoingToAbandon() is true, leaving a field applies nothing.
bool TMakerOpListF::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut && !isFocusGoingToAbandon()) {
        // A disabled Edit1 means all items are wanted. Without this check, itemExit() would find
        // the field empty and open the item search.
        if (watched == Edit1 && Edit1->isEnabled()) {
            Platform::runReportingErrors([this] { itemExit(); });
        } else if (watched == EdTo) {
            Platform::runReportingErrors([this] { rangeExit(EdFrom, EdTo, RbNumAll); });
        } else if (watched == Edit6) {
            Platform::runReportingErrors([this] { rangeExit(Edit4, Edit6, RadioButton8); });
        } else if (watched == wwDBDateTimePicker2 && RbDateSp->isChecked()) {
            m_period = true;
            rebuild();
        }
    } else if (type == QEvent::MouseButtonDblClick && watched == Edit1 && Edit1->isEnabled()) {
        // The search leaves the picked item as the current row of finmast. Its number is just put
        // in the field here; itemExit() checks and applies it when the field is left.
        if (Core::SearchWindows::pickItem())
            Edit1->setText(DataModule1->finmast.field(s("M_NUM")).asString());
        return true;
    } else if (type == QEvent::KeyPress && watched == wwDBGrid4) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Platform::runReportingErrors([this] { openItemCard(); });
            return true;
        }
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

// Qt sends a show event again after the window was hidden, so m_shown limits the setup to the
// first one. Otherwise the user's filters would be put back to their defaults.
void TMakerOpListF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    MakerOpListF = this;
    Platform::runReportingErrors([this] { FormShow(); });
}

// Puts the filters at their defaults and then builds the report once. The six radio buttons
// checked here have handlers that call rebuild(); with m_building true those calls return at once
// instead of opening the report up to six times.
void TMakerOpListF::FormShow()
{
    TDataModule1 &dm = *DataModule1;
    const QScopedValueRollback<bool> quiet(m_building, true);
    // Page 0 holds the operations, 1 the sales and 2 the raw materials, the same numbers as the
    // cases in buildReport(). The clamp keeps the index on an existing page.
    PageControl1->setCurrentIndex(std::clamp(tag(), 0, 2));
    RadioButton1->setChecked(true);
    RadioButton4->setChecked(true);
    Edit1->setEnabled(false);
    RbDateAll->setChecked(true);
    RbNumAll->setChecked(true);
    RadioButton8->setChecked(true);
    for (QLineEdit *edit : {EdFrom, EdTo, Edit4, Edit6})
        edit->setEnabled(false);
    RadioButton6->setChecked(true);
    // The fiscal year or, where its limit isn't valid, the calendar year: opened in May 2030
    // without fiscal dates, the pickers show 01/01/2030 and 31/12/2030. These are just starting
    // values; with m_period false they filter nothing.
    wwDBDateTimePicker1->setDate(dm.FiscalBegin.isValid() ? dm.FiscalBegin
                                                           : QDate(Platform::Clock::today().year(), 1, 1));
    wwDBDateTimePicker2->setDate(dm.FiscalEnd.isValid() ? dm.FiscalEnd
                                                         : QDate(Platform::Clock::today().year(), 12, 31));
    m_item.reset();
    m_range.reset();
    m_period = false;
    m_building = false;
    buildReport();
}

// Radio buttons and check boxes are read as they stand, while item, period and range come from the
// members, so a half-typed number never reaches the report.
Stock::ManufacturingFilter TMakerOpListF::filter() const
{
    Stock::ManufacturingFilter result;
    result.kind = RadioButton2->isChecked()   ? Stock::OperationKind::Automatic
        : RadioButton3->isChecked()           ? Stock::OperationKind::Manual
                                              : Stock::OperationKind::All;
    result.item = m_item;
    if (m_period)
        result.period = std::pair(wwDBDateTimePicker1->date(), wwDBDateTimePicker2->date());
    result.range = m_range;
    // 20 stands for deliveries and orders, 1 for sales invoices, as the captions of the two
    // buttons say.
    result.documentType = RadioButton7->isChecked() ? 20 : 1;
    result.dropWithoutMovement = CheckBox1->isChecked();
    result.dropWithoutReceipt = CheckBox2->isChecked();
    result.dropWithoutConsumption = CheckBox3->isChecked();
    return result;
}

// The way in for the filter handlers. Nothing is built before the first show or while m_building
// is set. FormShow(), openOperation() and openItemCard() call buildReport() directly, as they
// already run inside runReportingErrors.
void TMakerOpListF::rebuild()
{
    if (m_building || !m_shown)
        return;
    Platform::runReportingErrors([this] { buildReport(); });
}

void TMakerOpListF::buildReport()
{
    // Moving the focus to the grid below can make a filter field lose it, and its exit handler
    // would call rebuild() in the middle of this build. The rollback restores the flag even if
    // opening the dataset throws.
    const QScopedValueRollback<bool> quiet(m_building, true);
    const Stock::ManufacturingFilter current = filter();
    switch (tag()) {
    case 1:
        Stock::openSalesManufacturing(QSalesMaker, current);
        Edit3->setText(QString::number(QSalesMaker.recordCount()));
        wwDBGrid3->setFocus();
        break;
    case 2:
        Stock::openRawMaterials(QKhamRep, current);
        Edit7->setText(QString::number(QKhamRep.recordCount()));
        wwDBGrid4->setFocus();
        break;
    default:
        Stock::openOperationList(QMakerOperL, DataModule1->DocType, current);
        Edit2->setText(QString::number(QMakerOperL.recordCount()));
        if (!QMakerOperL.isEmpty()) {
            // Last row before first, so that the list ends up on its first row.
            QMakerOperL.last();
            const QDate last = QMakerOperL.field(s("Bl_date")).asDate();
            QMakerOperL.first();
            const QDate first = QMakerOperL.field(s("Bl_date")).asDate();
            // With all dates chosen, the pickers show the span of the list: rows from 03/02 to
            // 18/05 give those two dates. m_period is left alone, so this doesn't itself turn on
            // the period filter. If either date is invalid, both pickers stay as they were.
            if (first.isValid() && last.isValid()) {
                wwDBDateTimePicker1->setDate(first);
                wwDBDateTimePicker2->setDate(last);
            }
        }
        // Called directly too, so that an empty list also refreshes the lines grid.
        loadLines();
        wwDBGrid1->setFocus();
        break;
    }
}

// Without a current row the serial is 0 and the lines are still reopened, so the grid doesn't go
// on showing the lines of an earlier operation.
void TMakerOpListF::loadLines()
{
    const qint64 serial = Platform::hasCurrentRow(QMakerOperL)
        ? QMakerOperL.field(s("Bl_SerNo")).asLongLong() : 0;
    Stock::openOperationLines(QMakOpDetail, serial);
}

// Passes the serial through OpenBillSerNo and opens the operation window with tag 2. The serial is
// copied first because buildReport() reopens the list and leaves it on the first row; with
// operation 57 chosen, locate() then brings the user back to 57.
void TMakerOpListF::openOperation()
{
    if (!Platform::hasCurrentRow(QMakerOperL))
        return;
    TDataModule1 &dm = *DataModule1;
    const qint64 serial = QMakerOperL.field(s("Bl_SerNo")).asLongLong();
    const int type = dm.DocType;
    dm.OpenBillSerNo = serial;
    Admin::openRegisteredWindow(s("TMakerOperF"), this, 2);
    // DocType is shared through the data module and may have changed meanwhile. It must be
    // restored before buildReport(), which picks the operations by it.
    dm.DocType = type;
    buildReport();
    QMakerOperL.locate(s("Bl_SerNo"), serial);
}

void TMakerOpListF::openItemCard()
{
    if (!Platform::hasCurrentRow(QKhamRep))
        return;
    TDataModule1 &dm = *DataModule1;
    const double item = QKhamRep.field(s("Num3")).asFloat();
    dm.CardNum = item;
    Admin::openRegisteredWindow(s("TInMstform"), this, 2);
    buildReport();
    // The rebuilt list may no longer hold the item, for example when a check box now excludes it;
    // the last row is then made current.
    if (!QKhamRep.locate(s("Num3"), item))
        QKhamRep.last();
}

// An empty field opens the search; if it is still empty afterwards, m_item and the report stay as
// they were. m_item is set only once the number is found in Finmast, so an unknown number is never
// used as a filter.
void TMakerOpListF::itemExit()
{
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        if (Core::SearchWindows::pickItem())
            Edit1->setText(DataModule1->finmast.field(s("M_NUM")).asString());
        if (Edit1->text().trimmed().isEmpty())
            return;
    }
    // Edit1 is read again because the search may have filled it, while text still holds the blank
    // entry.
    const double item = Platform::typedNumber(Edit1->text());
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT M_name FROM Finmast WHERE M_NUM = :i"), {{s("i"), item}});
    // An invalid value is taken to mean that no such item exists. The field is emptied and gets
    // the focus back for another try.
    if (!name.isValid()) {
        Platform::messages().showMessage(s("رقم الصنف غير مسجل نقر مزدوج للبحث"));
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    Edit5->setText(name.toString());
    m_item = item;
    rebuild();
}

// Applies a range when both ends are filled: 10 and 25 give the pair (10, 25), in the order typed.
// One blank end drops the whole range.
void TMakerOpListF::rangeExit(QLineEdit *from, QLineEdit *to, QRadioButton *all)
{
    if (from->text().trimmed().isEmpty() || to->text().trimmed().isEmpty()) {
        // When "all" is already checked, checking it again emits no signal, so the reset and
        // rebuild are done here. Otherwise checking it runs its toggled handler, which clears both
        // fields, drops the range and rebuilds.
        if (all->isChecked()) {
            m_range.reset();
            rebuild();
        } else {
            all->setChecked(true);
        }
        return;
    }
    m_range = std::pair(Platform::typedNumber(from->text()), Platform::typedNumber(to->text()));
    rebuild();
}

// The two operation reports get their own rows in printRows, by the filters as they stand now. The
// sales and raw material reports use the datasets already open in the grids.
void TMakerOpListF::print(int which)
{
    if (!FrmPreview || !Dm1F)
        return;
    TDataModule1 &dm = *DataModule1;
    const Stock::ManufacturingFilter current = filter();
    // Declared outside the lambda so that the rows outlive it and still exist while printReport()
    // runs.
    Platform::Dataset printRows;
    Platform::Report report = [&] {
        switch (which) {
        case 0:
            return Stock::operationListReport(printRows, dm.DocType, current, true);
        case 1:
            return Stock::operationListReport(printRows, dm.DocType, current, false);
        case 2:
            return Stock::salesManufacturingReport(QSalesMaker);
        default:
            return Stock::rawMaterialsReport(QKhamRep, current);
        }
    }();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}

void TMakerOpListF::closeEvent(QCloseEvent *event)
{
    // The list is closed before its lines: if closing it raises currentRowChanged, loadLines()
    // reopens the lines dataset, and the next call closes that again.
    QMakerOperL.close();
    QMakOpDetail.close();
    QSalesMaker.close();
    QKhamRep.close();
    setTag(0);
    // Qt deletes a window closed with WA_DeleteOnClose later, not during this event, so the
    // pointer is cleared now to keep others from reaching a closed window.
    if (MakerOpListF == this)
        MakerOpListF = nullptr;
    Platform::FormWindow::closeEvent(event);
}
