#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform {

// What a chart shows: labelled values (one list per series, one value per label) as a pie
// (the first series), bars or stacked bars, with a title and a legend; and how it looks: with
// depth ("ثلاثي الأبعاد") or flat, the depth as a percent of the chart's size, the pie's turn.
struct ChartSeries
{
    QString name;
    QList<double> values;
};

struct ChartModel
{
    enum class Kind { Pie, Bars, StackedBars };

    Kind kind = Kind::Pie;
    QString title;
    QStringList labels;
    QList<ChartSeries> series;
    bool threeD = true;
    int depth = 15;            // percent, 3 to 100
    double rotation = 0;       // degrees the pie's first slice starts from
    bool legendVisible = true;
    bool sliceLabels = true;   // the value beside each pie slice
    // Shown in the middle of a pie that has no positive value to draw.
    QString emptyNote = QStringLiteral("لا توجد قيم موجبة للرسم");

    // The values of the pie (the first series), in label order.
    QList<double> pieValues() const;
    // Whether the pie has a value above 0 to draw.
    bool hasPositiveSlice() const;
    // The series' values summed per label (what a stacked bar stands for).
    QList<double> stackTotals() const;
};

// One tick of the depth animation: the depth moves by `step`; below 3 it stays at 3 and the
// step turns to +5, above 100 it stays at 100 and the step turns to −5.
struct DepthStep
{
    int depth;
    int step;
};
DepthStep nextDepth(int depth, int step);

// The turn of a pie after `ticks` ticks of the rotation timer (5 degrees each), kept in 0..360.
double turnedPie(double rotation, int ticks = 1);

} // namespace Platform
