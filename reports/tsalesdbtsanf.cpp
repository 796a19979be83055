/*
 * Distributes sales over customer accounts and shows the result in one of four grids. Button1Click
 * gathers the controls into options(), m_distribution.run() computes the rows for the window's
 * tag, and showGrid() fills the grid and total boxes for the mode that run left behind. Printing,
 * exporting and the two store buttons work from the result held in m_distribution and not from the
 * grids; printing and exporting stop early while its mode is negative. Leaving the account or item
 * box looks its number up in Facmast or Finmast, and options() takes the account only when that
 * lookup filled in a name.
 */
#include "tsalesdbtsanf.h"

#include "reportwindows.h"

#include "accounting/tdmac.h"
#include "admin/menuwindows.h"
#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"
#include "core/texportf.h"
#include "platform/clock.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The literals hold Arabic text in UTF-8, so they are decoded as such; read as Latin-1, one Arabic
// letter would turn into two wrong characters.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// A box the code writes and the user only reads. Without focus it stays out of the tab order, so
// the keyboard goes from one input to the next. The 130 pixels suit a figure; a box for a name has
// to lift the limit, as Edit4 does.
QLineEdit *resultBox(QWidget *parent, const char *name)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setMaximumWidth(130);
    Platform::applyReadOnlyLook(box, true);
    return box;
}

// A dataset field and its heading. A '~' in the title marks a line break, so "رقم~الحساب" stands
// on two lines; showColumns() replaces it.
struct Column
{
    const char *field;
    const char *title;
};

// Binds the rows first, because the widths further down are measured from the model the grid then
// has. An empty dataset is fine: the titles alone set the widths.
void showColumns(Platform::DataGrid *grid, Platform::Dataset *rows,
                 std::initializer_list<Column> columns)
{
    grid->setDataset(rows);
    QStringList fields;
    for (const Column &column : columns)
        fields.append(s(column.field));
    grid->setColumns(fields);
    for (const Column &column : columns)
        grid->setColumnTitle(s(column.field), s(column.title).replace(QLatin1Char('~'),
                                                                        QLatin1Char('\n')));
    // Each column as wide as its title and its figures with two glyphs of room; what the grid
    // has over is shared out among the columns, so that short ones (a quantity, the phones)
    // do not touch their borders.
    grid->resizeColumnsToContents();
    const QAbstractItemModel *model = grid->model();
    const int room = 2 * grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The header may use another font than the cells, so titles and figures are measured with
    // their own metrics.
    const QFontMetrics titles = grid->horizontalHeader()->fontMetrics();
    QList<int> shown;
    int used = 0;
    for (int index = 0; index < model->columnCount(); ++index) {
        if (grid->isColumnHidden(index))
            continue;
        // size() honours line breaks, so a title on two lines counts as wide as its longer line;
        // horizontalAdvance() would measure both lines end to end.
        int width = titles.size(0, model->headerData(index, Qt::Horizontal).toString()).width();
        // Walks the whole model, not just the rows in view, so the time grows with the number of
        // rows.
        for (int row = 0; row < model->rowCount(); ++row)
            width = std::max(width, grid->fontMetrics().horizontalAdvance(
                                        model->index(row, index).data().toString()));
        // This only ever widens what resizeColumnsToContents() chose. With digits 8 pixels wide
        // the room is 16: a text of 70 asks for 86, while a column already fitted to 90 stays at
        // 90.
        width = std::max(grid->columnWidth(index), width + room);
        grid->setColumnWidth(index, width);
        shown.append(index);
        used += width;
    }
    // With a viewport of 1000 and 860 used by 7 columns, 140 is left and each column gains 20. The
    // division drops the remainder, so a few pixels may stay free. When the columns are wider than
    // the viewport they keep their widths. The test for an empty list also guards the division by
    // its size.
    const int spare = grid->viewport()->width() - used;
    if (spare > 0 && !shown.isEmpty())
        for (const int index : std::as_const(shown))
            grid->setColumnWidth(index, grid->columnWidth(index) + spare / int(shown.size()));
}

} // namespace

// DataModule1 is dereferenced in the initialiser list, so it must exist before this window does.
// The controls are built before Core::MyOnFormCreate receives the window.
TSalesDbtsAnF::TSalesDbtsAnF(QWidget *parent)
    : Reports::ReportWindow(parent, "SalesDbtsAnF", "توزيع المبيعات على العملاء")
    , m_distribution(*DataModule1)
{
    buildControls();
    Core::MyOnFormCreate(this);
}

TSalesDbtsAnF::~TSalesDbtsAnF() = default;

// Creates the controls from top to bottom and connects the signals last, so the starting values
// set on the way do not trigger the handlers.
void TSalesDbtsAnF::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;

    auto *customers = named(new QGroupBox(s("ح/العملاء (الزبائن)"), this), "GroupBox1");
    auto *customersLayout = new QVBoxLayout(customers);
    Edit3 = named(new QLineEdit(customers), "Edit3");
    Edit3->setMaxLength(10);
    Core::setNumberInput(Edit3, Core::NumberInput::Whole);
    Edit4 = resultBox(customers, "Edit4");
    // Lifts the limit set by resultBox(), as this box shows an account name.
    Edit4->setMaximumWidth(QWIDGETSIZE_MAX);
    customersLayout->addWidget(Edit3);
    customersLayout->addWidget(Edit4);
    top->addWidget(customers, 1);

    auto *items = named(new QGroupBox(s("الصنف"), this), "GroupBox5");
    auto *itemsGrid = new QGridLayout(items);
    ComboBox1 = named(new QComboBox(items), "ComboBox1");
    // The order counts: options() reads the second entry as document type 1 and anything else as
    // 20.
    ComboBox1->addItems({s("ارساليات المبيعات"), s("فواتير المبيعات")});
    CheckBox1 = named(new QCheckBox(s("كل الأصناف"), items), "CheckBox1");
    // Not connected yet, so the handler that would disable Edit2 does not run; that is why Edit2
    // is disabled by hand below.
    CheckBox1->setChecked(true);
    auto *itemLabel = named(new QLabel(s("رقم الصنف"), items), "Label1");
    Edit2 = named(new QLineEdit(items), "Edit2");
    Edit2->setEnabled(false);
    Core::setNumberInput(Edit2, Core::NumberInput::Whole);
    Edit8 = resultBox(items, "Edit8");
    itemsGrid->addWidget(ComboBox1, 0, 0, 1, 2);
    itemsGrid->addWidget(CheckBox1, 0, 2);
    itemsGrid->addWidget(itemLabel, 1, 0);
    itemsGrid->addWidget(Edit2, 1, 1);
    itemsGrid->addWidget(Edit8, 1, 2);
    top->addWidget(items);

    m_period = Reports::PeriodBox(this, s("الفترة"),
                                  {"GroupBox2", "RadioButton1", "RadioButton2",
                                   "wwDBDateTimePicker1", "wwDBDateTimePicker2"},
                                  {.displayFormat = "dd/MM/yyyy"});
    // The first slot is for the group box, which is not wanted here because the layout takes it
    // from m_period.box.
    m_period.handTo(nullptr, &RadioButton1, &RadioButton2,
                    &wwDBDateTimePicker1, &wwDBDateTimePicker2);
    m_period.lockPickers(true);
    top->addWidget(m_period.box);

    auto *quantity = named(new QGroupBox(s("الكمية"), this), "GroupBox4");
    auto *quantityLayout = new QVBoxLayout(quantity);
    Edit1 = named(new QLineEdit(quantity), "Edit1");
    Core::setNumberInput(Edit1, Core::NumberInput::Whole);
    CheckBox2 = named(new QCheckBox(s("حسب النسبة المرحلة والكمية "), quantity), "CheckBox2");
    quantityLayout->addWidget(Edit1);
    quantityLayout->addWidget(CheckBox2);
    top->addWidget(quantity);

    auto *gas = named(new QGroupBox(s("رقم الصنف للغاز الخام"), this), "GroupBox7");
    auto *gasGrid = new QGridLayout(gas);
    Edit12 = named(new QLineEdit(gas), "Edit12");
    Core::setNumberInput(Edit12, Core::NumberInput::Whole);
    // Starts with a weight because options() reads this box on every call, without testing whether
    // it is empty.
    Edit13 = named(new QLineEdit(s("12.5"), gas), "Edit13");
    Core::setNumberInput(Edit13, Core::NumberInput::Decimal);
    gasGrid->addWidget(Edit12, 0, 0, 1, 2);
    gasGrid->addWidget(new QLabel(s("وزن جرة 12 كجم"), gas), 1, 0);
    gasGrid->addWidget(Edit13, 1, 1);
    // Hiding the group does not take its boxes out of use: options() still reads Edit12 and
    // Edit13, so the 12.5 holds as long as nobody changes it.
    gas->hide();
    top->addWidget(gas);
    layout->addLayout(top);

    auto *results = new QHBoxLayout;
    auto *total = named(new QGroupBox(s("مجموع المبيعات"), this), "GroupBox3");
    Edit5 = resultBox(total, "Edit5");
    (new QHBoxLayout(total))->addWidget(Edit5);
    results->addWidget(total);
    auto *after = named(new QGroupBox(s("مجموع المبيعات بعد الفترة"), this), "GroupBox6");
    Edit11 = resultBox(after, "Edit11");
    (new QHBoxLayout(after))->addWidget(Edit11);
    results->addWidget(after);
    results->addStretch();
    layout->addLayout(results);

    Grids = named(new QStackedWidget(this), "Grids");
    // The pairs carry the addresses of the member pointers, so assigning through `grid` sets the
    // member itself. The object name goes with it.
    for (auto [grid, name] : {std::pair{&WwDbGrid1, "WwDbGrid1"}, std::pair{&wwDBGrid2, "wwDBGrid2"},
                              std::pair{&wwDBGrid3, "wwDBGrid3"}, std::pair{&wwDBGrid4, "wwDBGrid4"}}) {
        *grid = named(new Platform::DataGrid(Grids), name);
        (*grid)->setReadOnly(true);
        (*grid)->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
        (*grid)->setKeepsColumnsWholeUpToScreen(true);
        (*grid)->setSortHandler([](Platform::DataGrid &shown, const QString &field) {
            // Without DmAc the grid sorts by itself. With it, the dataset is sorted first and DmAc
            // is then asked which direction to mark in the header; no answer leaves the indicator
            // alone. The handler captures nothing and so serves all four grids.
            if (!DmAc) {
                Platform::DataGrid::sortByField(shown, field);
                return;
            }
            DmAc->WwDbgridSort(*shown.dataset(), field);
            if (const auto order = DmAc->WwDbgridTitImg(field))
                shown.setSortIndicator(field, *order);
        });
        Grids->addWidget(*grid);
    }
    layout->addWidget(Grids, 1);

    auto *columnTotals = new QHBoxLayout;
    columnTotals->addStretch();
    // Which of these four get a figure depends on the mode; showGrid() empties them before filling
    // its own.
    Edit6 = resultBox(this, "Edit6");
    Edit7 = resultBox(this, "Edit7");
    Edit9 = resultBox(this, "Edit9");
    Edit10 = resultBox(this, "Edit10");
    for (QLineEdit *box : {Edit6, Edit7, Edit9, Edit10})
        columnTotals->addWidget(box);
    layout->addLayout(columnTotals);

    auto *buttons = new QHBoxLayout;
    auto *GroupBox8 = named(new QGroupBox(this), "GroupBox8");
    auto *buttonLine = new QHBoxLayout(GroupBox8);
    Button1 = addButton("Button1", "موافق");
    Button3 = addButton("Button3", "حفظ النسبة المئوية في ملفات الحسابات");
    Button4 = addButton("Button4", "حفظ الكمية في ملفات الحسابات");
    BPrint = addButton("BPrint", "F10", "طباعة");
    Button5 = addButton("Button5", "تصدير");
    Button2 = addButton("Button2", "إغلاق");
    // Connected below like the others, so making it visible is all that is needed to offer the
    // export.
    Button5->hide();
    for (QPushButton *button : {Button1, Button3, Button4, BPrint, Button5, Button2})
        buttonLine->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(GroupBox8);
    buttons->addStretch();
    layout->addLayout(buttons);

    // The handlers go through run(); BPrint is connected directly because BPrintClick() calls
    // run() itself.
    connect(Button1, &QPushButton::clicked, this, [this] { run([this] { Button1Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { run([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { run([this] { Button4Click(); }); });
    connect(BPrint, &QPushButton::clicked, this, [this] { BPrintClick(); });
    connect(Button5, &QPushButton::clicked, this, [this] { run([this] { Button5Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    // toggled also fires when code changes the box: itemLeft() relies on this to empty and disable
    // Edit2 by merely checking CheckBox1.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool all) {
        Edit2->setEnabled(!all);
        if (all) {
            Edit2->clear();
            Edit8->clear();
        } else {
            Edit2->setFocus();
        }
    });
    // One handler covers both directions, since RadioButton1 also toggles when RadioButton2 is
    // chosen. Choosing a period unlocks the pickers with today at both ends; going back empties
    // them.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool all) {
        m_period.lockPickers(all);
        const QDate shown = all ? QDate() : Platform::Clock::today();
        m_period.setDates(shown, shown);
    });
    // groupLeft() may pull the focus back to this box, so it is not called when
    // isFocusGoingToAbandon() says the user is on the way out.
    connect(Edit3, &QLineEdit::editingFinished, this, [this] {
        if (!isFocusGoingToAbandon())
            run([this] { groupLeft(); });
    });
    // Checking CheckBox1 disables this box, which can itself end the editing; the enabled test
    // keeps itemLeft() from running then.
    connect(Edit2, &QLineEdit::editingFinished, this, [this] {
        if (Edit2->isEnabled() && !isFocusGoingToAbandon())
            run([this] { itemLeft(); });
    });
    // An empty weight box takes the focus back, since options() needs a number in it.
    connect(Edit13, &QLineEdit::editingFinished, this, [this] {
        if (Edit13->text().trimmed().isEmpty() && !isFocusGoingToAbandon())
            Edit13->setFocus();
    });
    // eventFilter() turns a double click on these two into a search.
    for (QLineEdit *box : {Edit3, Edit2})
        box->installEventFilter(this);
    resize(1200, 740);
}

// Opens the tables whose current record eventFilter() reads after a search, and puts the document
// type and period back to their first choices. Tag 2 shows items as columns, so it warns when no
// items are registered for it; the window stays open all the same.
void TSalesDbtsAnF::FormShow()
{
    // The customer box takes the focus even when the lists fail to open.
    const auto focusCustomers = qScopeGuard([this] { Edit3->setFocus(); });
    maximiseOnSmallScreen();
    DataModule1->facmast.open();
    DataModule1->finmast.open();
    ComboBox1->setCurrentIndex(0);
    RadioButton1->setChecked(true);
    if (tag() == 2 && m_distribution.reportItems().isEmpty())
        Platform::messages().showMessage(
            s("يجب تسجيل أرقام الأصناف للتقرير في ملف ثوابت الأصناف من خصائص المجموعة"));
}

// Closes the two tables FormShow() opened. They belong to DataModule1, not to the window, so they
// would otherwise stay open after it.
void TSalesDbtsAnF::closeEvent(QCloseEvent *event)
{
    DataModule1->facmast.close();
    DataModule1->finmast.close();
    Reports::ReportWindow::closeEvent(event);
}

// A double click searches for an account or an item and takes the number from the record the
// search left current. The cast to qint64 matters: QString::number() on a double keeps six digits,
// so 1234567 would read 1.23457e+06.
bool TSalesDbtsAnF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == Edit3 || watched == Edit2)) {
        if (watched == Edit3 && Core::SearchWindows::pickAccount())
            Edit3->setText(QString::number(
                qint64(DataModule1->facmast.field(s("MS_NUM")).asFloat())));
        if (watched == Edit2 && Edit2->isEnabled() && Core::SearchWindows::pickItem())
            Edit2->setText(QString::number(
                qint64(DataModule1->finmast.field(s("M_NUM")).asFloat())));
        // The number goes through the same lookup as a typed one, which fills in the name.
        // Returning true keeps the click from the box, which would otherwise select a word.
        run([this, watched] { watched == Edit3 ? groupLeft() : itemLeft(); });
        return true;
    }
    return Reports::ReportWindow::eventFilter(watched, event);
}

// Looks up the account's name. An unknown number leaves Edit4 empty and returns the focus; an
// empty box is accepted and means no group. Edit4 is thereby the sign that the number was found,
// which options() and printReport() both rely on.
void TSalesDbtsAnF::groupLeft()
{
    const QString typed = Edit3->text().trimmed();
    if (typed.isEmpty()) {
        Edit4->clear();
        return;
    }
    const QVariant name = DataModule1->connection().scalar(
        s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :n"),
        {{s("n"), Platform::typedNumber(typed)}});
    Edit4->setText(name.isValid() ? name.toString() : QString());
    if (!name.isValid())
        Edit3->setFocus();
}

// Unlike groupLeft(), an unknown number does not hold the user here: it falls back to all items,
// just as an empty box does. Checking CheckBox1 then empties and disables Edit2 through its
// toggled handler.
void TSalesDbtsAnF::itemLeft()
{
    const QString typed = Edit2->text().trimmed();
    // An empty item box means every item again; the window stays open.
    const QVariant name = typed.isEmpty()
        ? QVariant()
        : DataModule1->connection().scalar(s("SELECT M_name FROM Finmast WHERE M_NUM = :n"),
                                           {{s("n"), Platform::typedNumber(typed)}});
    if (!name.isValid()) {
        Edit8->clear();
        CheckBox1->setChecked(true);
        return;
    }
    Edit8->setText(name.toString());
}

// Turns the controls into one value for m_distribution.run(). A box left empty leaves its option
// unset, so "not given" stays distinct from zero.
Reports::SalesDistribution::Options TSalesDbtsAnF::options() const
{
    Reports::SalesDistribution::Options options;
    if (!Edit3->text().trimmed().isEmpty() && !Edit4->text().isEmpty())
        options.group = Platform::typedNumber(Edit3->text());
    options.docType = ComboBox1->currentIndex() == 1 ? 1 : 20;
    if (!CheckBox1->isChecked() && !Edit2->text().trimmed().isEmpty())
        options.item = Platform::typedNumber(Edit2->text());
    // Left unset for "all", so the picker dates count only while RadioButton2 is chosen.
    if (RadioButton2->isChecked())
        options.period = std::pair{wwDBDateTimePicker1->dateValue(),
                                   wwDBDateTimePicker2->dateValue()};
    if (!Edit1->text().trimmed().isEmpty())
        options.quantity = Platform::typedWholeNumber(Edit1->text());
    options.byCarriedShare = CheckBox2->isChecked();
    if (!Edit12->text().trimmed().isEmpty())
        options.rawGasItem = Platform::typedNumber(Edit12->text());
    options.cylinderWeight = Platform::typedNumber(Edit13->text());
    return options;
}

void TSalesDbtsAnF::Button1Click()
{
    const Reports::SalesDistribution::Options chosen = options();
    // Tag 1 needs the raw gas item once a quantity is to be shared by the carried percentage. The
    // test comes before the run, so the result already on screen stays when the number is missing.
    if (tag() == 1 && chosen.byCarriedShare && chosen.quantity && !chosen.rawGasItem) {
        Platform::messages().showMessage(s("يجب ادخال رقم الغاز الخام"));
        Edit12->setFocus();
        return;
    }
    // showGrid() reads the mode, totals and rows of this run, so it has to come second.
    m_distribution.run(tag(), chosen);
    showGrid();
}

// Shows the last run. The boxes are emptied first because the modes fill different ones: mode 3
// writes nothing to Edit6, which would otherwise keep the sales total of a mode 0 run.
void TSalesDbtsAnF::showGrid()
{
    const Reports::SalesDistribution::Totals &totals = m_distribution.totals();
    Platform::Dataset *rows = &m_distribution.rows();
    Edit6->clear();
    Edit7->clear();
    Edit9->clear();
    Edit10->clear();
    Edit11->clear();
    switch (m_distribution.mode()) {
    case 0:
        Grids->setCurrentWidget(WwDbGrid1);
        showColumns(WwDbGrid1, rows, {{"MS_NUM", "رقم الحساب"}, {"MS_DESC", "اسم الحساب"},
                                      {"SalesAm", "رصيد المبيعات"}, {"LBal", "% الرصيد / المبيعات"},
                                      {"Qnt", "كمية"}, {"MS_MOBILE", "جوال"}, {"MS_TEL", "تلفون"}});
        // The width pads with spaces on the left: 1234.5 becomes four spaces and "1234.50", eleven
        // characters in all.
        Edit5->setText(QString::asprintf("%11.2f", totals.periodTotal));
        Edit6->setText(QString::asprintf("%11.2f", totals.sales));
        Edit7->setText(QString::asprintf("%6.2f", totals.percent));
        break;
    case 1:
        Grids->setCurrentWidget(wwDBGrid2);
        showColumns(wwDBGrid2, rows,
                    {{"MS_NUM", "رقم~الحساب"}, {"MS_DESC", "اسم الحساب"},
                     {"Ms_SalesPC", "%نسبة~مرحلة"}, {"SalesAm", "كمية~النسبة"},
                     {"Qnt", "مبيعات~كيلو"}, {"JarSales", "مبيعات~انبوبة"},
                     {"InQntPc", "كمية~الوارد"}, {"InQnt", "صافي~الكمية"},
                     {"SalesPc", "كمية~رصيد"}, {"MS_LBAL", "رصيد~الحساب"},
                     {"MS_MOBILE", "جوال"}, {"MS_TEL", "تلفون"}});
        Edit5->setText(QString::asprintf("%11.2f", totals.periodTotal));
        // Without a cylinder count the box stays blank, which differs from a count of zero.
        if (totals.cylinders)
            Edit11->setText(QString::number(*totals.cylinders));
        Edit9->setText(QString::asprintf("%9.2f", totals.netQuantity));
        Edit6->setText(QString::asprintf("%9.2f", 0.0));
        Edit7->setText(QString::asprintf("%6.2f", 0.0));
        Edit10->setText(QString::asprintf("%6.2f", 0.0));
        break;
    // The braces are needed: the case declares initialised locals, and a jump past them to case 3
    // would not compile.
    case 2: {
        Grids->setCurrentWidget(wwDBGrid3);
        showColumns(wwDBGrid3, rows,
                    {{"MS_NUM", "رقم الحساب"}, {"MS_DESC", "اسم الحساب"}, {"Item1", "صنف 1"},
                     {"Item2", "صنف 2"}, {"Item3", "صنف 3"}, {"Item4", "صنف 4"},
                     {"Item5", "صنف 5"}, {"MS_Mobile", "جوال"}, {"MS_Adrs", "العنوان"}});
        const QStringList names = m_distribution.itemNames();
        // An item's name is its column's title, and the column as wide as it.
        const QFontMetrics titleFont = wwDBGrid3->horizontalHeader()->fontMetrics();
        const int room = 2 * wwDBGrid3->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        // The grid has the fields Item1 to Item5, so a sixth name is ignored. The name at index 2
        // becomes the title of Item3; with three names, Item4 and Item5 keep their numbered
        // titles.
        for (int i = 0; i < names.size() && i < 5; ++i) {
            const QString &title = names[i];
            const QString field = s("Item%1").arg(i + 1);
            wwDBGrid3->setColumnTitle(field, title);
            const int column = wwDBGrid3->columnOfField(field);
            if (column >= 0)
                wwDBGrid3->setColumnWidth(field, std::max(wwDBGrid3->columnWidth(column),
                                                          titleFont.size(0, title).width() + room));
        }
        break;
    }
    case 3:
        Grids->setCurrentWidget(wwDBGrid4);
        showColumns(wwDBGrid4, rows, {{"Bl_AcNo", "رقم الحساب"}, {"MS_DESC", "اسم الحساب"},
                                      {"QntW", "الكمية"}, {"PCent", "% النسبة"}});
        Core::showAmount(Edit5, totals.periodTotal, DataModule1->shownLocalDecimals());
        Edit7->setText(QString::asprintf("%6.2f", totals.percent));
        break;
    // An unknown mode leaves the current grid and its rows alone.
    default:
        return;
    }
    rows->first();
    if (auto *grid = qobject_cast<Platform::DataGrid *>(Grids->currentWidget()))
        grid->setFocus();
}

// Passes no options: what is written follows from what m_distribution holds, so boxes changed
// since the last run have no part in it.
void TSalesDbtsAnF::Button3Click()
{
    m_distribution.storeShares();
}

void TSalesDbtsAnF::Button4Click()
{
    m_distribution.storeQuantities();
}

// Builds the report without showing it. The layouts stand in the order of the modes, and the clamp
// keeps the index inside the array when nothing has been run and the mode is negative.
Platform::Report TSalesDbtsAnF::printReport()
{
    static const char *const layouts[] = {"SalesDbtAn", "SalesDbtAnNew", "frRSumAccnts",
                                          "frQAcDetail"};
    const int mode = std::clamp(m_distribution.mode(), 0, 3);
    Platform::Report report = Platform::Report::fromTemplate(s(layouts[mode]));
    report.setDataset(s("QSalesDbt"), &m_distribution.rows());
    // The number is printed only with a name beside it, so an account that was not found does not
    // appear on paper.
    report.setVariable(s("FlwNum"), Edit4->text().isEmpty() ? QString() : Edit3->text().trimmed());
    report.setVariable(s("FlwDesc"), Edit4->text());
    const bool period = RadioButton2->isChecked();
    report.setVariable(s("FmDate"), period ? wwDBDateTimePicker1->dateValue().toString(
                                                 s("dd/MM/yyyy"))
                                           : QString());
    report.setVariable(s("ToDate"), period ? wwDBDateTimePicker2->dateValue().toString(
                                                 s("dd/MM/yyyy"))
                                           : QString());
    // In mode 3 the quantity printed is the total shown in Edit5; the other modes print what was
    // typed. Trimming removes the padding.
    report.setVariable(s("Qnt"), mode == 3 ? Edit5->text().trimmed() : Edit1->text().trimmed());
    const QStringList names = m_distribution.itemNames();
    // value() gives an empty string past the end of the list, so with three names Item4 and Item5
    // are still set, to nothing.
    for (int i = 0; i < 5; ++i)
        report.setVariable(s("Item%1").arg(i + 1), names.value(i));
    report.setVariable(s("title"), windowTitle());
    return report;
}

// Does nothing, and says nothing, until a run has left active rows to print.
void TSalesDbtsAnF::BPrintClick()
{
    run([this] {
        if (m_distribution.mode() < 0 || !m_distribution.rows().isActive())
            return;
        Platform::Report report = printReport();
        Reports::showOrPrint(report, isDirectPrint());
    });
}

// Exports through a query of its own, built by exportSql(), and not from the grid's rows.
void TSalesDbtsAnF::Button5Click()
{
    if (m_distribution.mode() < 0)
        return;
    TDataModule1 &dm = *DataModule1;
    if (!ExportF)
        ExportF = new TExportF(this);
    if (m_distribution.mode() == 1)
        ExportF->setWindowTitle(s("توزيع المبيعات على العملاء"));
    else if (m_distribution.mode() == 3)
        ExportF->setWindowTitle(windowTitle());
    // ADOQuery1 is shared through DataModule1, so whatever it held is replaced. It is closed
    // before the SQL changes and opened again before the export window receives it.
    dm.ADOQuery1.close();
    dm.ADOQuery1.setSql(m_distribution.exportSql());
    dm.ADOQuery1.open();
    ExportF->ExportDataSet = &dm.ADOQuery1;
    Admin::showMenuWindow(ExportF, false);
}
