/*
 * Shows one chart model on two stacked pages, a Qt Charts view and a widget painted by DepthChart.
 * A new model goes through rebuild, which replaces the whole Qt chart, and then applyLook; the
 * setters for depth, turn and legend change one field of the model and need only applyLook. The
 * page on show is the one drawsDepth selects. Images are painted by DepthChart straight from the
 * model, so they don't depend on what is on screen.
 */
#include "chartview.h"

#include "depthchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QStackedLayout>
#include <QValueAxis>

#include <algorithm>

namespace Platform {

namespace {

// Both angles move together to keep a full circle: a rotation of 90 runs from 90 to 450.
void turnPie(QPieSeries *pie, double rotation)
{
    pie->setPieStartAngle(rotation);
    pie->setPieEndAngle(rotation + 360);
}

// Fills `chart` with the flat series of `model`; returns the pie series when it is a pie.
QPieSeries *fillChart(QChart &chart, const ChartModel &model)
{
    chart.setTitle(model.title);
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setBackgroundBrush(Qt::white);
    chart.legend()->setAlignment(Qt::AlignRight);
    chart.legend()->setVisible(model.legendVisible);
    if (model.kind == ChartModel::Kind::Pie) {
        auto *pie = new QPieSeries;
        pie->setPieSize(0.6);
        const QList<double> values = model.pieValues();
        for (int i = 0; i < values.size(); ++i) {
            // Skipped values still use up their index, so with 5, 0, 3 the last slice keeps the
            // label and colour of index 2.
            if (values[i] <= 0)
                continue;
            QPieSlice *slice = pie->append(model.labels.value(i), values[i]);
            slice->setColor(chartColor(i));
            slice->setBorderColor(chartColor(i));
            slice->setBorderWidth(0);
            slice->setLabelVisible(model.sliceLabels);
        }
        turnPie(pie, model.rotation);
        // The chart owns the series from here on, so the returned pointer is good only as long as
        // this chart lives.
        chart.addSeries(pie);
        return pie;
    }
    QAbstractBarSeries *bars = nullptr;
    if (model.kind == ChartModel::Kind::StackedBars)
        bars = new QStackedBarSeries;
    else
        bars = new QBarSeries;
    // Starting both at 0 keeps the zero line on the axis: values 3 and 7 give a range of 0 to 7.
    double low = 0, high = 0;
    for (int s = 0; s < model.series.size(); ++s) {
        auto *set = new QBarSet(model.series[s].name);
        set->setColor(chartColor(s));
        set->setBorderColor(chartColor(s));
        for (int c = 0; c < model.labels.size(); ++c) {
            // A missing value reads as 0, which keeps one value per category in each set.
            const double value = model.series[s].values.value(c);
            set->append(value);
            if (model.kind != ChartModel::Kind::StackedBars) {
                high = std::max(high, value);
                low = std::min(low, value);
            }
        }
        bars->append(set);
    }
    // Positive and negative values pile up on opposite sides of zero, so they are summed apart: 5,
    // -2 and 3 in one column need a range from -2 to 8.
    if (model.kind == ChartModel::Kind::StackedBars) {
        for (int c = 0; c < model.labels.size(); ++c) {
            double up = 0, down = 0;
            for (const ChartSeries &one : model.series)
                (one.values.value(c) >= 0 ? up : down) += one.values.value(c);
            high = std::max(high, up);
            low = std::min(low, down);
        }
    }
    // With no values, or only zeros, the axis still needs some height.
    if (high == low)
        high = low + 1;
    // The series and each axis must belong to the chart before attachAxis can join them.
    chart.addSeries(bars);
    auto *categories = new QBarCategoryAxis;
    categories->append(model.labels);
    chart.addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    auto *values = new QValueAxis;
    values->setRange(low, high);
    chart.addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    return nullptr;
}

} // namespace

// Reads the owner's model afresh at each paint, so a change to the model needs no copying here,
// only an update().
class ChartView::DepthWidget : public QWidget
{
public:
    explicit DepthWidget(ChartView &owner)
        : QWidget(&owner)
        , m_owner(owner)
    {
        // Qt no longer clears the background before a paint, so the painting has to cover the
        // whole rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        DepthChart::paint(painter, rect(), m_owner.model());
    }

private:
    ChartView &m_owner;
};

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
{
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_flat = new QChartView(new QChart, this);
    m_flat->setRenderHint(QPainter::Antialiasing);
    m_depth = new DepthWidget(*this);
    // The order matters: applyLook selects the flat page as 0 and the depth page as 1.
    m_pages->addWidget(m_flat);
    m_pages->addWidget(m_depth);
    setMinimumSize(320, 240);
    // Runs last because it uses both pages.
    rebuild();
}

ChartView::~ChartView() = default;

QChart *ChartView::chart() const
{
    return m_flat->chart();
}

bool ChartView::drawsDepth() const
{
    // Every chart is ours, flat or with depth: Qt Charts cuts a long bar, slice or legend name
    // short ("مبلغ …"), ours wraps it onto another line.
    return true;
}

void ChartView::setModel(const ChartModel &model)
{
    m_model = model;
    rebuild();
}

void ChartView::rebuild()
{
    // A new chart each time: Qt Charts keeps stale category axes on a reused one.
    QChart *old = m_flat->chart();
    auto *chart = new QChart;
    // m_pie is replaced together with the chart; the old pointer would dangle once the old chart
    // is deleted.
    m_pie = fillChart(*chart, m_model);
    m_flat->setChart(chart);
    // setChart leaves the previous chart to the caller, and it may go only after the view has let
    // go of it.
    delete old;
    applyLook();
}

void ChartView::applyLook()
{
    m_pages->setCurrentIndex(drawsDepth() ? 1 : 0);
    m_flat->chart()->legend()->setVisible(m_model.legendVisible);
    // Null for bars, which have no turn.
    if (m_pie)
        turnPie(m_pie, m_model.rotation);
    m_depth->update();
}

void ChartView::setThreeD(bool on)
{
    m_model.threeD = on;
    applyLook();
}

void ChartView::setDepth(int depth)
{
    m_model.depth = depth;
    applyLook();
}

void ChartView::setRotation(double degrees)
{
    m_model.rotation = degrees;
    applyLook();
}

void ChartView::setLegendVisible(bool visible)
{
    m_model.legendVisible = visible;
    applyLook();
}

void ChartView::setTitle(const QString &title)
{
    m_model.title = title;
    // applyLook doesn't carry the title, so the flat chart gets it here.
    m_flat->chart()->setTitle(title);
    m_depth->update();
}

QImage ChartView::image(QSize size) const
{
    // An invalid size stands for the widget's current size.
    return renderChart(m_model, size.isValid() ? size : this->size());
}

QImage renderChart(const ChartModel &model, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DepthChart::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), model);
    return image;
}

} // namespace Platform
