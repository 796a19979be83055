/*
 * Shows one personnel statistic as a grid beside a pie chart, and prints it. The first show event
 * calls showKind(), which runs the query for the number in Label1's Tag and fills grid and chart
 * from the same PersonnelStatistics object. Printing reads that object again, so a kind must have
 * been run before. The rotation is kept in the chart's model, where a timer moves it on, and a
 * printed chart has the angle it has on screen.
 */
#include "twstatis.h"

#include "personnelstatistics.h"

#include "core/formhelpers.h"
#include "core/formsetup.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "personnel/tdm_workers.h"
#include "platform/charts/chartview.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/reporterrors.h"

#include <QChart>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

Twstatis::Twstatis(QWidget *parent)
    : Platform::FormWindow(parent)
    , m_statistics(std::make_unique<Payroll::PersonnelStatistics>(*DM_WORKERS))
{
    setObjectName(s("wstatis"));
    setWindowTitle(s("التقارير الإحصائية"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(s("Label1"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    DBGrid1 = new Platform::DataGrid(split);
    DBGrid1->setObjectName(s("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // The kinds have two to four columns: the window widens to show them whole beside the chart.
    DBGrid1->setKeepsColumnsWholeUpToScreen(true);
    DBChart1 = new Platform::ChartView(split);
    DBChart1->setObjectName(s("DBChart1"));
    DBChart1->setMinimumWidth(420);
    split->addWidget(DBGrid1);
    split->addWidget(DBChart1);
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);

    auto *controls = new QHBoxLayout;
    CheckBox1 = new QCheckBox(s("دوران المخطط"), this);
    CheckBox1->setObjectName(s("CheckBox1"));
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName(s("ScrollBar1"));
    ScrollBar1->setRange(1, 200);
    ScrollBar1->setValue(30);
    ScrollBar1->setMinimumWidth(160);
    controls->addWidget(CheckBox1);
    controls->addWidget(ScrollBar1);
    controls->addStretch();
    QPushButton *printButton = addButton("BPrint", "طباعة");
    QPushButton *close = addButton("BClose", "Esc");
    controls->addWidget(printButton);
    controls->addWidget(close);
    layout->addLayout(controls);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Twstatis::rotate);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            // Starts at 30 ms whatever the scroll bar shows; rotate() then takes over the bar's
            // value. With the bar at 100, the first tick comes after 30 ms and the following ones
            // after 100.
            m_timer->start(30);
        } else {
            // Back to angle 0, so that a chart printed afterwards is not left at the angle where
            // the timer stopped.
            m_timer->stop();
            DBChart1->setRotation(0);
        }
    });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int interval) {
        if (m_timer->isActive())
            m_timer->setInterval(interval);
    });
    connect(printButton, &QPushButton::clicked, this,
            [this] { Platform::runReportingErrors([this] { print(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(1100, 640);
    Core::MyOnFormCreate(this);
}

// Defined here because the header just declares PersonnelStatistics, and the unique_ptr needs the
// complete type to delete it.
Twstatis::~Twstatis() = default;

void Twstatis::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    // Qt sends a show event again when a hidden window comes back; the flag keeps the query to the
    // first one. It is set before the run, so a run that failed is not repeated by showing the
    // window again.
    if (m_shown)
        return;
    m_shown = true;
    Platform::runReportingErrors([this] { showKind(); });
}

bool Twstatis::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow). The list is only read: Esc in
    // it closes the window, as from the other controls.
    if (Core::IsEscapeInList(DBGrid1, watched, event)) {
        close();
        return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}

void Twstatis::showKind()
{
    const int kind = Label1->property("Tag").toInt();
    m_statistics->run(kind);
    const Payroll::PersonnelStatistics::Kind &shown = m_statistics->current();
    // Number 0 means that there is no kind to show: grid and chart stay as they were, and print()
    // tests for the same value.
    if (shown.number == 0)
        return;
    // A caption set beforehand wins over the kind's own title. Once filled, the label is no longer
    // empty, so showing another kind in the same window needs its caption set along with the Tag.
    if (Label1->text().isEmpty())
        Label1->setText(shown.title);
    DBGrid1->setDataset(&m_statistics->query);
    DBGrid1->setColumns(shown.columns);
    // Titles are matched to columns by position; value() gives an empty title where the list of
    // titles is shorter.
    for (int column = 0; column < shown.columns.size(); ++column)
        DBGrid1->setColumnTitle(shown.columns[column], shown.titles.value(column));
    DBGrid1->resizeColumnsToContents();
    Platform::ChartModel chart;
    chart.title = Label1->text();
    chart.threeD = false;
    // One series holds the whole pie. Labels and values are appended together below, so that the
    // label at an index belongs to the value at that index.
    chart.series.append({Label1->text(), {}});
    for (const auto &slice : m_statistics->slices()) {
        chart.labels.append(slice.label);
        chart.series.first().values.append(slice.value);
    }
    DBChart1->setModel(chart);
    // Read after setModel(), so that the pointer is to the pie of the model just set.
    Series1 = DBChart1->pieSeries();
}

void Twstatis::rotate()
{
    DBChart1->setRotation(Platform::turnedPie(DBChart1->model().rotation));
    if (m_timer->interval() != ScrollBar1->value())
        m_timer->setInterval(ScrollBar1->value());
}

QImage Twstatis::chartImage()
{
    return DBChart1->image();
}

Platform::Report Twstatis::statisticsReport()
{
    const Payroll::PersonnelStatistics::Kind &shown = m_statistics->current();
    Platform::Report report = Platform::Report::fromTemplate(shown.report);
    report.setDataset(s("QStatistics"), &m_statistics->query);
    report.setVariable(s("chart"), chartImage());
    report.setVariable(s("caption"), Label1->text());
    return report;
}

void Twstatis::print()
{
    // Also returns without a message when the preview window or the data module does not exist, as
    // both are reached through global pointers.
    if (m_statistics->current().number == 0 || !FrmPreview || !Dm1F)
        return;
    Platform::Report report = statisticsReport();
    FrmPreview->printReport(report, Dm1F->TGroupOptions, false);
}
