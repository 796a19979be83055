#pragma once

#include "chartmodel.h"

#include <QImage>
#include <QWidget>

class QChart;
class QChartView;
class QPieSeries;
class QStackedLayout;

namespace Platform {

// A chart as the user reads it. Flat it is a Qt Charts chart (pie, bar or stacked-bar series);
// with depth, or a pie with nothing positive to draw, our own drawing (DepthChart). Changing
// the depth or the pie's turn redraws without building the chart again.
class ChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    void setModel(const ChartModel &model);
    const ChartModel &model() const { return m_model; }

    void setThreeD(bool on);
    void setDepth(int depth);
    void setRotation(double degrees);
    void setLegendVisible(bool visible);
    void setTitle(const QString &title);

    // The flat chart (kept when the view draws with depth, so that its title can be read).
    QChart *chart() const;
    // The flat pie's series, or nullptr when the chart is not a pie.
    QPieSeries *pieSeries() const { return m_pie; }
    // Whether the view draws with our own painter now.
    bool drawsDepth() const;

    // The chart as drawn now, at the view's size (or `size` when given): what a printed report
    // carries as its picture.
    QImage image(QSize size = QSize()) const;

private:
    class DepthWidget;
    void rebuild();
    void applyLook();

    ChartModel m_model;
    QStackedLayout *m_pages = nullptr;
    QChartView *m_flat = nullptr;
    DepthWidget *m_depth = nullptr;
    QPieSeries *m_pie = nullptr;
};

// The chart of `model` drawn into an image of `size` (white background): through a Qt Charts
// scene when flat, our own painter when with depth. Needs no window.
QImage renderChart(const ChartModel &model, QSize size);

} // namespace Platform
