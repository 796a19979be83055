#pragma once

#include "chartmodel.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace Platform {

// The colour of slice or series `index` (a fixed palette, repeated past its end).
QColor chartColor(int index);

// Our own drawing of a chart with depth: the pie as a tilted disc whose front wall is as tall as
// the depth asks, the bars as prisms; title on top, legend on the right (its area kept, blank,
// when the legend is hidden). Also draws flat pies and bars, whose long slice, bar and legend
// names it wraps onto more lines, and an empty pie: its title and the model's note.
// The depth drawing keeps the disc's top face and the bars' fronts where they are whatever the
// depth, so only the walls grow.
namespace DepthChart {

void paint(QPainter &painter, const QRectF &area, const ChartModel &model);

// The parts of `area` the drawing uses: the title line, the plot and the legend.
struct Layout
{
    QRectF title;
    QRectF plot;
    QRectF legend;
};
Layout layout(const QRectF &area);

// The pie's top face (an ellipse when with depth, a circle when flat) inside `plot`, and the
// wall's height in pixels for `depth` percent.
QRectF pieFace(const QRectF &plot, bool threeD);
double wallHeight(const QRectF &plot, int depth);

} // namespace DepthChart
} // namespace Platform
