#pragma once

#include "platform/charts/chartview.h"
#include "platform/widgets/formwindow.h"

#include <QImage>

#include <memory>

class QCheckBox;
class QLabel;
class QPieSeries;
class QScrollBar;
class QTimer;

namespace Payroll {
class PersonnelStatistics;
}

namespace Platform {
class DataGrid;
class Report;
} // namespace Platform

// "التقارير الإحصائية": one of the sixteen personnel statistics (the kind in Label1's Tag, its
// caption in Label1, both set by the menu) as a grid and a pie chart titled with the caption.
// "دوران المخطط" turns the pie by 5 degrees per tick of a timer whose interval the scroll bar
// sets (1 to 200 ms); "طباعة" prints the kind's template with the chart as drawn, rotation
// included, handed to the report as a picture in memory. Esc closes it, also from the list.
class Twstatis : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twstatis(QWidget *parent = nullptr);
    ~Twstatis() override;

    Payroll::PersonnelStatistics &statistics() { return *m_statistics; }
    // Runs the kind of Label1's Tag and draws its chart.
    void showKind();
    // The chart as drawn now.
    QImage chartImage();
    // The kind's report with the grid's rows and the chart.
    Platform::Report statisticsReport();
    void print();
    // Turns the pie by one step (the rotation timer's tick).
    void rotate();

    QLabel *Label1 = nullptr;
    Platform::DataGrid *DBGrid1 = nullptr;
    Platform::ChartView *DBChart1 = nullptr;
    QPieSeries *Series1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Payroll::PersonnelStatistics> m_statistics;
    QTimer *m_timer = nullptr;
    bool m_shown = false;
};
