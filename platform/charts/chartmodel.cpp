/*
 * Derives the figures for drawing from a model's series and works out the next tick of the depth
 * and rotation animations, keeping no state between calls.
 */
#include "chartmodel.h"

#include <cmath>

namespace Platform {

QList<double> ChartModel::pieValues() const
{
    return series.isEmpty() ? QList<double>() : series.first().values;
}

bool ChartModel::hasPositiveSlice() const
{
    for (double value : pieValues())
        if (value > 0)
            return true;
    return false;
}

QList<double> ChartModel::stackTotals() const
{
    QList<double> totals(labels.size(), 0.0);
    // A series shorter than the labels adds nothing for the missing ones.
    for (const ChartSeries &one : series)
        for (int i = 0; i < totals.size() && i < one.values.size(); ++i)
            totals[i] += one.values[i];
    return totals;
}

DepthStep nextDepth(int depth, int step)
{
    int next = depth + step;
    if (next < 3)
        return {3, 5};
    // From 98 with step 5, 103 becomes {100, -5}, and the next tick gives 95.
    if (next > 100)
        return {100, -5};
    return {next, step};
}

double turnedPie(double rotation, int ticks)
{
    return std::fmod(rotation + 5.0 * ticks, 360.0);
}

} // namespace Platform
