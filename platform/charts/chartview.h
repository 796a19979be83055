#pragma once

#include "chartmodel.h"

#include <QImage>
#include <QWidget>

class QChart;
class QChartView;
class QPieSeries;
class QStackedLayout;

namespace Platform {

// A chart as the user reads it. Flat bars are a Qt Charts chart (bar or stacked-bar series);
// a pie, or bars with depth, our own drawing (DepthChart), which keeps long names whole. Changing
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
    // The pie's series (built even though our painter draws it, so that its slices can be read),
    // or nullptr when the chart is not a pie.
    QPieSeries *pieSeries() const { return m_pie; }
    // Whether the view draws with our own painter: always, flat charts too.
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
// scene for flat bars, our own painter otherwise. Needs no window.
QImage renderChart(const ChartModel &model, QSize size);

} // namespace Platform
