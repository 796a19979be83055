/*
 * Shows four analyses as windows with a grid beside a chart, both fed by one query. The base
 * window builds the layout and, in FormShow, calls the derived load(), which opens the query into
 * m_rows, has chartOfQuery build the chart from that same query, and passes both to showRows.
 * Printing goes from BPrintClick to the derived printReport(), which starts from reportWithChart
 * with the same rows and a picture of the current chart. The rows are closed with the window and
 * opened again by the next load().
 */
#include "analysiswindows.h"

#include "analyses.h"
#include "reportwindows.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdatamodule1.h"
#include "platform/clock.h"
#include "platform/charts/chartview.h"
#include "platform/report/report.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/named.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/reporterrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Platform::named;

// Line edits and spin boxes, date edits included, become truly read-only; any other widget only
// gets the look.
void setEditable(QWidget *widget, bool editable)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setReadOnly(!editable);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        spin->setReadOnly(!editable);
    Platform::applyReadOnlyLook(widget, !editable);
}

} // namespace

// ---------------------------------------------------------------- frame

AnalysisWindow::AnalysisWindow(QWidget *parent)
    : Reports::ReportWindow(parent)
    , m_rows(&DataModule1->connection())
{
    auto *layout = new QVBoxLayout(this);
    // Left empty here; each derived constructor adds its own controls to this row.
    m_controls = new QHBoxLayout;
    layout->addLayout(m_controls);
    auto *split = new QSplitter(Qt::Horizontal, this);
    wwDBGrid1 = named(new Platform::DataGrid(split), "wwDBGrid1");
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    DBChart1 = named(new Platform::ChartView(split), "DBChart1");
    split->addWidget(wwDBGrid1);
    split->addWidget(DBChart1);
    // Grid and chart share extra width 2 to 3, the same ratio as the starting sizes: 440 + 660
    // fills the 1100 of the resize below.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({440, 660});
    layout->addWidget(split, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BPrint = addButton("BPrint", "طباعة ");
    BClose = addButton("BClose", "Esc", "إغلاق");
    buttons->addWidget(BPrint);
    buttons->addWidget(BClose);
    layout->addLayout(buttons);
    connect(BPrint, &QPushButton::clicked, this, [this] { BPrintClick(); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    resize(1100, 680);
    Core::MyOnFormCreate(this);
}

AnalysisWindow::~AnalysisWindow()
{
    // Covers a window destroyed without a close event.
    m_rows.close();
}

void AnalysisWindow::FormShow()
{
    maximiseOnSmallScreen();
    load();
}

void AnalysisWindow::closeEvent(QCloseEvent *event)
{
    // From here until the next load() BPrintClick finds the rows inactive and prints nothing.
    m_rows.close();
    Reports::ReportWindow::closeEvent(event);
}

// Expects m_rows to be open already. `columns` pairs each field with its title and sets both which
// fields appear and their order, whatever the order in the SELECT; `amounts` names the fields
// shown as money, so quantities stay out of it.
void AnalysisWindow::showRows(const QList<std::pair<QString, QString>> &columns,
                              const QStringList &amounts, Platform::ChartModel chart,
                              const QString &title)
{
    DataModule1->showMoney(m_rows, amounts);
    wwDBGrid1->setDataset(&m_rows);
    QStringList fields;
    for (const auto &column : columns)
        fields.append(column.first);
    wwDBGrid1->setColumns(fields);
    for (const auto &column : columns)
        wwDBGrid1->setColumnTitle(column.first, column.second);
    wwDBGrid1->resizeColumnsToContents();
    chart.title = title;
    chart.threeD = false;
    // The new model replaces the old one entirely, so the angle is carried over; otherwise a
    // turning pie would jump back to its start at each new query.
    chart.rotation = DBChart1->model().rotation;
    DBChart1->setModel(chart);
}

// `dataset` is the name the template knows the rows by, the same as the object name given to
// m_rows in the derived constructor. The report receives the address of m_rows, so it must be used
// while the window exists and the rows are open.
Platform::Report AnalysisWindow::reportWithChart(const QString &name, const QString &dataset)
{
    Platform::Report report = Platform::Report::fromTemplate(name);
    report.setDataset(dataset, &m_rows);
    report.printAsShown(dataset);
    // Rendered at a fixed 900 by 600, so the printed chart does not depend on the window's size.
    report.setVariable(s("chart"), DBChart1->image(QSize(900, 600)));
    return report;
}

void AnalysisWindow::BPrintClick()
{
    run([this] {
        // Rows are inactive when no query has been opened, for instance after a failed load.
        if (!m_rows.isActive())
            return;
        Platform::Report report = printReport();
        Reports::showOrPrint(report, isDirectPrint());
    });
}

// ---------------------------------------------------------------- sales and purchases

TSalesPurchF::TSalesPurchF(QWidget *parent)
    : AnalysisWindow(parent)
{
    setObjectName(s("SalesPurchF"));
    setWindowTitle(s("تحليل المبيعات والمشتريات"));
    m_rows.setObjectName(s("QSalesPurch"));
    m_periodBox = Reports::PeriodBox(this, s("الفترة"),
                                     {"GroupBox1", "RadioButton1", "RadioButton2",
                                      "wwDBDateTimePicker1", "wwDBDateTimePicker2"},
                                     {"من تاريخ", "إلى تاريخ", true,
                                      Reports::PeriodBox::Lock::ReadOnly});
    // The period box creates the buttons and pickers; this puts them into the window's own
    // members, which the connections below rely on.
    m_periodBox.handTo(nullptr, &RadioButton1, &RadioButton2,
                       &wwDBDateTimePicker1, &wwDBDateTimePicker2);
    m_controls->addWidget(m_periodBox.box);
    CheckBox1 = named(new QCheckBox(s("دوران الرسم "), this), "CheckBox1");
    ScrollBar1 = named(new QScrollBar(Qt::Horizontal, this), "ScrollBar1");
    ScrollBar1->setRange(1, 200);
    ScrollBar1->setValue(1);
    ScrollBar1->setMinimumWidth(160);
    m_controls->addStretch();
    m_controls->addWidget(CheckBox1);
    m_controls->addWidget(new QLabel(s("سريع"), this));
    m_controls->addWidget(ScrollBar1);
    m_controls->addWidget(new QLabel(s("بطيء"), this));

    Timer1 = named(new QTimer(this), "Timer1");
    // Stays at one second until the scroll bar is first moved, because the bar gets its value
    // before it is connected. After that its position is the interval in milliseconds, 1 to 200,
    // so lower is faster.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TSalesPurchF::rotate);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            Timer1->start();
            return;
        }
        // Switching the rotation off also puts the pie back to angle 0, which is then the angle
        // printed and kept by showRows.
        Timer1->stop();
        DBChart1->setRotation(0);
    });
    connect(ScrollBar1, &QScrollBar::valueChanged, Timer1, [this](int value) {
        Timer1->setInterval(value);
    });
    // `clicked` comes from the user and not from setChecked, so applyAll can check this button
    // without starting itself again.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { run([this] { applyAll(); }); });
    // Choosing a period only unlocks the pickers; the rows stay as they are until the second date
    // is finished.
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        m_periodBox.lockPickers(false);
        wwDBDateTimePicker1->setFocus();
    });
    connect(wwDBDateTimePicker1, &QDateEdit::editingFinished, this, [this] {
        if (RadioButton2->isChecked())
            wwDBDateTimePicker2->setFocus();
    });
    // Finishing the second date is what runs the period query. Both flags are set before DoSql,
    // which reads m_period to decide whether the dates count.
    connect(wwDBDateTimePicker2, &QDateEdit::editingFinished, this, [this] {
        if (!RadioButton2->isChecked() || isFocusGoingToAbandon())
            return;
        m_period = true;
        DataModule1->DateFilter = 0;
        run([this] { DoSql(); });
    });
}

void TSalesPurchF::load()
{
    // The pickers start at today, yet the first query covers all dates, as applyAll leaves the
    // period off.
    m_periodBox.setDates(Platform::Clock::today(), Platform::Clock::today());
    applyAll();
}

// Goes back to all dates. m_period has to be cleared before DoSql, which looks at it and not at
// the radio buttons.
void TSalesPurchF::applyAll()
{
    RadioButton1->setChecked(true);
    m_periodBox.lockPickers(true);
    m_period = false;
    DataModule1->DateFilter = 9;
    DoSql();
}

// Opens m_rows first, since chartOfQuery takes its SQL and parameters from there. A start date
// after the end date matches nothing and gives an empty grid and pie.
void TSalesPurchF::DoSql()
{
    std::optional<std::pair<QDate, QDate>> period;
    if (m_period)
        period = std::pair{wwDBDateTimePicker1->dateValue(), wwDBDateTimePicker2->dateValue()};
    Reports::Analyses::salesAndPurchases(m_rows, period);
    Platform::ChartModel chart = Reports::chartOfQuery(m_rows, s("DescList"), {s("pay2")});
    chart.kind = Platform::ChartModel::Kind::Pie;
    showRows({{s("DescList"), s("المستند")}, {s("pay2"), s("المبلغ")}}, {s("pay2")}, chart,
             s("تحليل المبيعات والمشتريات "));
}

// Each timer tick takes the next angle from the one now shown, so no separate counter is kept.
void TSalesPurchF::rotate()
{
    DBChart1->setRotation(Platform::turnedPie(DBChart1->model().rotation));
}

Platform::Report TSalesPurchF::printReport()
{
    Platform::Report report = reportWithChart(s("SalesPurcPrint"), s("QSalesPurch"));
    m_periodBox.setReportVariables(report, RadioButton2->isChecked());
    return report;
}

// ---------------------------------------------------------------- one type by month

TInOutAnF::TInOutAnF(QWidget *parent)
    : AnalysisWindow(parent)
{
    setObjectName(s("InOutAnF"));
    setWindowTitle(s("توزيع المقبوضات والمدفوعات شهري 1"));
    m_rows.setObjectName(s("QInOutMon"));
    wwDBComboBox1 = named(new QComboBox(this), "wwDBComboBox1");
    wwDBComboBox1->addItems({s("المبيعات"), s("مردودات المبيعات"), s("المشتريات"),
                             s("مردودات المشتريات"), s("المصروفات")});
    wwDBComboBox1->setMinimumWidth(200);
    m_controls->addWidget(wwDBComboBox1);
    m_controls->addStretch();
    // `activated` fires for a user's choice, even of the same entry again, but not for
    // setCurrentIndex; load() therefore calls choose() itself.
    connect(wwDBComboBox1, &QComboBox::activated, this,
            [this](int index) { run([this, index] { choose(index); }); });
}

void TInOutAnF::load()
{
    wwDBComboBox1->setCurrentIndex(0);
    choose(0);
}

void TInOutAnF::choose(int index)
{
    // In the order of the combo box entries: index 0 is type 1 and index 4 is type 50. A new entry
    // needs its type here and a higher bound in the check below, which also turns away -1, the
    // index of an empty choice.
    static const int types[] = {1, 2, 3, 4, 50};
    if (index < 0 || index >= 5)
        return;
    Reports::Analyses::monthlyTotals(m_rows, types[index]);
    // The chosen entry's text names the single series and, further down, the chart.
    Platform::ChartModel chart =
        Reports::chartOfQuery(m_rows, s("mon"), {s("tot")}, {wwDBComboBox1->itemText(index)});
    chart.kind = Platform::ChartModel::Kind::Bars;
    showRows({{s("mon"), s("الشهر")}, {s("tot"), s("مجموع الشهري")}}, {s("tot")}, chart,
             wwDBComboBox1->itemText(index));
}

Platform::Report TInOutAnF::printReport()
{
    Platform::Report report = reportWithChart(s("InOutMon"), s("QInOutMon"));
    report.setVariable(s("proftit"), wwDBComboBox1->currentText());
    return report;
}

// ---------------------------------------------------------------- three types by month

TInOutAnF2::TInOutAnF2(QWidget *parent)
    : AnalysisWindow(parent)
{
    setObjectName(s("InOutAnF2"));
    setWindowTitle(s("توزيع المقبوضات والمدفوعات شهري 2"));
    m_rows.setObjectName(s("QInOutMon"));
    m_controls->addStretch();
}

// There is nothing to choose, so this is the window's only query. The join makes mon1, mon3 and
// mon5 equal in every row, so mon1 alone serves as label and month column. A month missing one of
// the three types is absent from grid and chart alike.
void TInOutAnF2::load()
{
    Reports::Analyses::monthlyComparison(m_rows);
    Platform::ChartModel chart =
        Reports::chartOfQuery(m_rows, s("mon1"), {s("tot1"), s("tot3"), s("tot5")},
                              {s("المبيعات"), s("المشتريات"), s("المصروفات")});
    chart.kind = Platform::ChartModel::Kind::Bars;
    showRows({{s("mon1"), s("الشهر")}, {s("tot1"), s("مبلغ المبيعات")},
              {s("tot3"), s("مبلغ المشتريات")}, {s("tot5"), s("مبلغ المصروفات")}},
             {s("tot1"), s("tot3"), s("tot5")}, chart,
             s(" توزيع المقبوضات والمدفوعات شهري").trimmed());
}

Platform::Report TInOutAnF2::printReport()
{
    Platform::Report report = reportWithChart(s("InvMonAn2"), s("QInOutMon"));
    report.setVariable(s("title"), s(" توزيع المقبوضات والمدفوعات شهري"));
    return report;
}

// ---------------------------------------------------------------- items

TSanfAnalysisF::TSanfAnalysisF(QWidget *parent)
    : AnalysisWindow(parent)
{
    setObjectName(s("SanfAnalysisF"));
    setWindowTitle(s("إحصائية الأصناف"));
    m_rows.setObjectName(s("QSanfAn"));
    auto *count = named(new QGroupBox(s("عدد الاصناف"), this), "GroupBox1");
    auto *countLayout = new QHBoxLayout(count);
    RadioButton1 = named(new QRadioButton(s("أعلى"), count), "RadioButton1");
    RadioButton2 = named(new QRadioButton(s("من"), count), "RadioButton2");
    RadioButton1->setChecked(true);
    SpinEdit1 = named(new QSpinBox(count), "SpinEdit1");
    // The limits keep a ranking by count between 3 and 30 items; it starts at 5.
    SpinEdit1->setRange(3, 30);
    SpinEdit1->setValue(5);
    Edit1 = named(new QLineEdit(count), "Edit1");
    Edit2 = named(new QLineEdit(count), "Edit2");
    for (QLineEdit *box : {Edit1, Edit2}) {
        Core::setNumberInput(box, Core::NumberInput::Whole);
        box->setMaximumWidth(100);
    }
    countLayout->addWidget(RadioButton1);
    countLayout->addWidget(SpinEdit1);
    countLayout->addWidget(RadioButton2);
    countLayout->addWidget(Edit1);
    countLayout->addWidget(new QLabel(s("إلى"), count));
    countLayout->addWidget(Edit2);
    m_controls->addWidget(count);
    auto *kind = named(new QGroupBox(s("مبيعات أو مشتريات"), this), "GroupBox2");
    ComboBox1 = named(new QComboBox(kind), "ComboBox1");
    ComboBox1->addItems({s("مبيعات"), s("مشتريات")});
    (new QHBoxLayout(kind))->addWidget(ComboBox1);
    m_controls->addWidget(kind);
    auto *measure = named(new QGroupBox(s("كميات أو مبالغ"), this), "GroupBox3");
    ComboBox2 = named(new QComboBox(measure), "ComboBox2");
    ComboBox2->addItems({s("كميات "), s("مبالغ")});
    (new QHBoxLayout(measure))->addWidget(ComboBox2);
    m_controls->addWidget(measure);
    Button1 = named(new QPushButton(s("موافق"), this), "Button1");
    m_controls->addWidget(Button1);
    m_controls->addStretch();

    connect(Button1, &QPushButton::clicked, this, [this] { run([this] { Button1Click(); }); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { setTop(); });
    // Switches to a range of item numbers: the count is locked and both boxes open. No query runs
    // until Button1 is pressed.
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        setEditable(SpinEdit1, false);
        setEditable(Edit1, true);
        setEditable(Edit2, true);
        Edit1->setFocus();
    });
    // Leaving the first box empty abandons the range and returns to the count.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        if (RadioButton2->isChecked() && Edit1->text().trimmed().isEmpty()
            && !isFocusGoingToAbandon())
            setTop();
    });
    // An empty second box returns to the count only when the first is filled; with both empty,
    // leaving this one changes nothing.
    connect(Edit2, &QLineEdit::editingFinished, this, [this] {
        if (RadioButton2->isChecked() && Edit2->text().trimmed().isEmpty()
            && !Edit1->text().trimmed().isEmpty() && !isFocusGoingToAbandon())
            setTop();
    });
}

// Returns to ranking by count without running a query. The radio button comes first: moving the
// focus at the end can make a box report editingFinished, and those handlers do nothing once
// RadioButton2 is unchecked.
void TSanfAnalysisF::setTop()
{
    RadioButton1->setChecked(true);
    setEditable(SpinEdit1, true);
    Edit1->clear();
    Edit2->clear();
    setEditable(Edit1, false);
    setEditable(Edit2, false);
    SpinEdit1->setFocus();
}

// Starts with sales by amount, so the first ranking is ordered by m_satot. The combo boxes and the
// mode are set before Button1Click because it reads its choices from them.
void TSanfAnalysisF::load()
{
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(1);
    setTop();
    Button1Click();
}

// Reads the controls into an ItemRanking and shows the result. For example, purchases (index 1)
// with quantities (index 0) gives sales false and amounts false, which orders by m_wtot. A range
// counts only when both boxes are filled; with one empty, the count is used even though
// RadioButton2 is checked.
void TSanfAnalysisF::Button1Click()
{
    Reports::Analyses::ItemRanking ranking;
    ranking.sales = ComboBox1->currentIndex() != 1;
    ranking.amounts = ComboBox2->currentIndex() == 1;
    if (RadioButton2->isChecked() && !Edit1->text().trimmed().isEmpty()
        && !Edit2->text().trimmed().isEmpty()) {
        // ItemRanking starts with a count of 5, and itemRanking prefers a count whenever there is
        // one, so it must be removed for the range to apply.
        ranking.top.reset();
        ranking.from = Platform::typedNumber(Edit1->text());
        ranking.to = Platform::typedNumber(Edit2->text());
    } else {
        ranking.top = SpinEdit1->value();
    }
    Reports::Analyses::itemRanking(m_rows, ranking);
    // All four totals are charted whatever the ranking; the choice affects only which items come
    // and in what order.
    Platform::ChartModel chart = Reports::chartOfQuery(
        m_rows, s("m_name"), {s("m_satot"), s("m_putot"), s("m_stot"), s("m_wtot")},
        {s("مبلغ صادر"), s("مبلغ وارد"), s("كمية صادر"), s("كمية وارد")});
    chart.kind = Platform::ChartModel::Kind::StackedBars;
    // Only the two amount columns are passed as money; the quantities m_wtot and m_stot are not.
    showRows({{s("m_num"), s("رقم الصنف")}, {s("m_name"), s("إسم الصنف")},
              {s("m_wtot"), s("كمية وارد")}, {s("m_putot"), s("مبلغ وارد")},
              {s("m_stot"), s("كمية صادر")}, {s("m_satot"), s("مبلغ صادر")}},
             {s("m_putot"), s("m_satot")}, chart, s("إحصائية الأصناف"));
}

Platform::Report TSanfAnalysisF::printReport()
{
    Platform::Report report = reportWithChart(s("SanfAnalysis"), s("QSanfAn"));
    report.setVariable(s("BilType"), ComboBox1->currentText());
    report.setVariable(s("title"), s("إحصائية الأصناف"));
    return report;
}
