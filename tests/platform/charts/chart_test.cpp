/*
 * Checks how the platform's charts are drawn by rendering small models and measuring the result,
 * with no stored reference pictures. Models come from two builder helpers, go through renderChart
 * into an image, and are judged by counting pixels that match a series colour exactly, over an
 * area or down a column. Where a position matters, the test asks DepthChart::layout for the same
 * size as the image, so its rectangles and the pixels share one coordinate system. The tests of
 * names paint onto a device that records text runs instead, and look for whole words, ellipses and
 * boxes that stick out.
 */
#include "platform/charts/chartview.h"
#include "platform/charts/depthchart.h"
#include "tests/support/drawntext.h"

#include <QImage>
#include <QPieSeries>

#include <gtest/gtest.h>

#include <cmath>

using Platform::ChartModel;
using Platform::ChartSeries;

namespace {

// Image size shared by renderChart and the layout calls; both must use the same one, or the
// rectangles would not match the pixels being read.
const QSize Size(800, 600);

// Labels are numbered from 1, one for each value, so labels and values stay the same length.
// Legend and slice labels are off because the legend repeats the series colours, which would add
// to the pixel counts; tests that need them turn them back on.
ChartModel pie(QList<double> values, bool threeD)
{
    ChartModel model;
    model.kind = ChartModel::Kind::Pie;
    model.title = QStringLiteral("المبيعات");
    for (int i = 0; i < values.size(); ++i)
        model.labels.append(QStringLiteral("حساب %1").arg(i + 1));
    model.series.append({QStringLiteral("المبلغ"), values});
    model.threeD = threeD;
    model.legendVisible = false;
    model.sliceLabels = false;
    return model;
}

// The caller must give each series as many values as there are labels. The legend is off so that
// its colour samples cannot be taken for bars by barMiddles.
ChartModel bars(QStringList labels, QList<ChartSeries> series, bool threeD,
                ChartModel::Kind kind = ChartModel::Kind::Bars)
{
    ChartModel model;
    model.kind = kind;
    model.labels = labels;
    model.series = series;
    model.threeD = threeD;
    model.legendVisible = false;
    return model;
}

// Counts exact matches only: a pixel blended at an edge or shaded to another tone counts for
// nothing. A null area means the whole image; any other area must lie inside the image, since its
// pixels are read without a bounds check.
int countColour(const QImage &image, const QColor &colour, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int count = 0;
    // Alpha is masked off on both sides, so an opaque colour matches whatever alpha the image
    // format reports.
    const QRgb wanted = colour.rgb() & 0xffffff;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == wanted)
                ++count;
    return count;
}

// The rows a colour covers in column x: first and last row, and the count.
struct ColourRun
{
    // A top of -1 means the colour has not been met. The count equals bottom - top + 1 only when
    // the run has no gaps.
    int top = -1, bottom = -1, count = 0;
};

ColourRun columnRun(const QImage &image, int x, const QColor &colour)
{
    ColourRun run;
    const QRgb wanted = colour.rgb() & 0xffffff;
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(x, y) & 0xffffff) == wanted) {
            // Only the first match sets the top, while the bottom moves on with each match; gaps
            // between are allowed and are left out of the count.
            if (run.top < 0)
                run.top = y;
            run.bottom = y;
            ++run.count;
        }
    return run;
}

// The middle column of each horizontal run of `colour` along the row where it is widest.
QList<int> barMiddles(const QImage &image, const QColor &colour)
{
    QList<int> middles;
    // A column belongs to a bar when it holds at least three pixels of the colour, so stray
    // matches of one or two pixels make no bar of their own.
    QList<bool> has(image.width(), false);
    for (int x = 0; x < image.width(); ++x)
        has[x] = columnRun(image, x, colour).count > 2;
    for (int x = 0; x < image.width();) {
        if (!has[x]) {
            ++x;
            continue;
        }
        // Takes neighbouring marked columns as one bar: columns 10 to 15 give the middle 12 by
        // integer division. Bars of one colour that touched would come out as a single middle, so
        // callers check the number of middles before indexing them.
        int end = x;
        while (end + 1 < image.width() && has[end + 1])
            ++end;
        middles.append((x + end) / 2);
        x = end + 1;
    }
    return middles;
}

} // namespace

TEST(ChartDepth, StepsBetweenThreeAndAHundred)
{
    // Inside the range the step is simply added: 15 - 5 = 10. Past an end the depth stops at the
    // limit and the step changes sign: 5 - 5 = 0 becomes 3 with step 5, and 98 + 5 = 103 becomes
    // 100 with step -5. Starting on a limit and moving inward keeps the step.
    const struct { int depth, step, nextDepth, nextStep; } cases[] = {
        {15, -5, 10, -5}, {5, -5, 3, 5}, {98, 5, 100, -5}, {3, 5, 8, 5}, {100, -5, 95, -5}};
    for (const auto &one : cases) {
        const Platform::DepthStep next = Platform::nextDepth(one.depth, one.step);
        EXPECT_EQ(next.depth, one.nextDepth) << one.depth << " " << one.step;
        EXPECT_EQ(next.step, one.nextStep) << one.depth << " " << one.step;
    }
}

// The shares hold with depth too: flattening a disc into an ellipse scales all its areas alike, so
// 50, 30 and 20 still cover 0.5, 0.3 and 0.2 of the face. The wall has a darker tone and is not
// counted.
TEST(ChartPie, SliceColoursCoverTheTopFaceByTheirShares)
{
    for (bool threeD : {false, true}) {
        const QImage image = Platform::renderChart(pie({50, 30, 20}, threeD), Size);
        const double counts[] = {double(countColour(image, Platform::chartColor(0))),
                                 double(countColour(image, Platform::chartColor(1))),
                                 double(countColour(image, Platform::chartColor(2)))};
        const double total = counts[0] + counts[1] + counts[2];
        // Stops the test before the divisions below if hardly anything was drawn, so the total is
        // never zero there.
        ASSERT_GT(total, 10000) << threeD;
        EXPECT_NEAR(counts[0] / total, 0.5, 0.01) << threeD;
        EXPECT_NEAR(counts[1] / total, 0.3, 0.01) << threeD;
        EXPECT_NEAR(counts[2] / total, 0.2, 0.01) << threeD;
    }
}

TEST(ChartPie, AWallOnlyWithDepthTallerWithMore)
{
    // The wall is recognised by its tone, each slice's colour darkened by a factor of 1.5, and
    // summed over the three slices.
    const auto wallPixels = [](const QImage &image) {
        int count = 0;
        for (int i = 0; i < 3; ++i)
            count += countColour(image, Platform::chartColor(i).darker(150));
        return count;
    };
    ChartModel model = pie({50, 30, 20}, false);
    EXPECT_EQ(wallPixels(Platform::renderChart(model, Size)), 0);
    model.threeD = true;
    model.depth = 20;
    const QImage shallow = Platform::renderChart(model, Size);
    model.depth = 80;
    const QImage deep = Platform::renderChart(model, Size);
    EXPECT_GT(wallPixels(shallow), 0);
    // The depth grows fourfold, from 20 to 80; asking for more than three times the pixels leaves
    // room for rounding and edges.
    EXPECT_GT(wallPixels(deep), wallPixels(shallow) * 3);
    // The wall under the disc's front is as tall as the depth asks; the top face stays put.
    const Platform::DepthChart::Layout parts =
        Platform::DepthChart::layout(QRectF(QPointF(0, 0), QSizeF(Size)));
    const QRectF face = Platform::DepthChart::pieFace(parts.plot, true);
    // A sixth of the width is a third of the radius. The 50 percent slice ends half way round, at
    // the front centre, so a column there would run along the border between two slices.
    const int x = int(face.center().x() + face.width() / 6);   // clear of the seam at the front
    for (const auto &[image, depth] : {std::pair{shallow, 20}, std::pair{deep, 80}}) {
        int wall = 0;
        // Adds the three tones, so the measured height does not depend on which slice the column
        // meets. The result may differ from wallHeight by two pixels.
        for (int i = 0; i < 3; ++i)
            wall += columnRun(image, x, Platform::chartColor(i).darker(150)).count;
        EXPECT_NEAR(wall, Platform::DepthChart::wallHeight(parts.plot, depth), 2) << depth;
    }
}

TEST(ChartPie, EachTickTurnsASliceEdgeByFiveDegrees)
{
    // Two halves: the first runs clockwise from its turn, the second after it.
    ChartModel model = pie({50, 50}, true);
    model.depth = 3;
    const Platform::DepthChart::Layout parts =
        Platform::DepthChart::layout(QRectF(QPointF(0, 0), QSizeF(Size)));
    const QRectF face = Platform::DepthChart::pieFace(parts.plot, true);
    // Turns a chart angle, clockwise from the top, into a point on the elliptical face at 0.8 of
    // its radius, well inside the rim. Sine goes with x, and cosine is subtracted because y grows
    // downwards: 0 degrees is straight up and 90 is to the right.
    const auto colourAt = [&](const QImage &image, double chartDegrees) {
        const double a = chartDegrees * M_PI / 180.0;
        const QPointF point(face.center().x() + std::sin(a) * face.width() / 2 * 0.8,
                            face.center().y() - std::cos(a) * face.height() / 2 * 0.8);
        return QColor(image.pixel(point.toPoint()));
    };
    // The first slice begins at 5 degrees per tick, so two degrees past that edge must show the
    // first colour and two degrees before it the second. For 4 ticks the edge is at 20, sampled at
    // 22 and 18.
    for (int ticks : {1, 4, 9}) {
        model.rotation = Platform::turnedPie(0, ticks);
        EXPECT_DOUBLE_EQ(model.rotation, 5.0 * ticks);
        const QImage image = Platform::renderChart(model, Size);
        EXPECT_EQ(colourAt(image, 5 * ticks + 2), Platform::chartColor(0)) << ticks;
        EXPECT_EQ(colourAt(image, 5 * ticks - 2), Platform::chartColor(1)) << ticks;
    }
    // Flat, the Qt Charts pie starts where the ticks turned it.
    Platform::ChartView view;
    // The model keeps the rotation of the last pass, 45 degrees from 9 ticks. Three more ticks are
    // added to the view's own rotation, so its series must start at 60.
    model.threeD = false;
    view.setModel(model);
    ASSERT_NE(view.pieSeries(), nullptr);
    view.setRotation(Platform::turnedPie(view.model().rotation, 3));
    EXPECT_DOUBLE_EQ(view.pieSeries()->pieStartAngle(), model.rotation + 15);
}

// Bar heights are compared with each other rather than with fixed pixel numbers, so the axis scale
// does not matter: if 100 is 400 pixels tall, 50 must be 200 and 25 must be 100, give or take one.
TEST(ChartBars, StandByTheirValuesNegativesBelowTheAxis)
{
    for (bool threeD : {false, true}) {
        const QImage image = Platform::renderChart(
            bars({QStringLiteral("أ"), QStringLiteral("ب"), QStringLiteral("ج")},
                 {{QStringLiteral("المبلغ"), {100, 50, 25}}}, threeD),
            Size);
        const QList<int> middles = barMiddles(image, Platform::chartColor(0));
        ASSERT_EQ(middles.size(), 3) << threeD;
        const int tallest = columnRun(image, middles[0], Platform::chartColor(0)).count;
        ASSERT_GT(tallest, 100);
        EXPECT_NEAR(columnRun(image, middles[1], Platform::chartColor(0)).count, tallest * 0.5, 1)
            << threeD;
        EXPECT_NEAR(columnRun(image, middles[2], Platform::chartColor(0)).count, tallest * 0.25, 1)
            << threeD;

        const QImage negative = Platform::renderChart(
            bars({QStringLiteral("أ"), QStringLiteral("ب")},
                 {{QStringLiteral("المبلغ"), {100, -50}}}, threeD),
            Size);
        const QList<int> two = barMiddles(negative, Platform::chartColor(0));
        ASSERT_EQ(two.size(), 2) << threeD;
        const ColourRun up = columnRun(negative, two[0], Platform::chartColor(0));
        const ColourRun down = columnRun(negative, two[1], Platform::chartColor(0));
        // Rows grow downwards, so the negative bar has to begin where the positive one ends; an
        // overlap of up to two rows at the axis is accepted.
        EXPECT_GE(down.top, up.bottom - 1) << threeD;
        EXPECT_NEAR(down.count, up.count * 0.5, 1) << threeD;
    }
}

// The first stack, 60 + 40, must be as tall as the second, whose 100 comes from the first series
// alone. The lower tolerance of one pixel then checks that the 60 takes its own 0.6 of that
// height.
TEST(ChartBars, StacksAreSummed)
{
    for (bool threeD : {false, true}) {
        const QImage image = Platform::renderChart(
            bars({QStringLiteral("أ"), QStringLiteral("ب")},
                 {{QStringLiteral("الأول"), {60, 100}}, {QStringLiteral("الثاني"), {40, 0}}},
                 threeD, ChartModel::Kind::StackedBars),
            Size);
        const QList<int> middles = barMiddles(image, Platform::chartColor(0));
        ASSERT_EQ(middles.size(), 2) << threeD;
        const int stacked = columnRun(image, middles[0], Platform::chartColor(0)).count
            + columnRun(image, middles[0], Platform::chartColor(1)).count;
        const int single = columnRun(image, middles[1], Platform::chartColor(0)).count;
        EXPECT_NEAR(stacked, single, 2) << threeD;
        EXPECT_NEAR(columnRun(image, middles[0], Platform::chartColor(0)).count, single * 0.6, 1)
            << threeD;
    }
}

TEST(ChartLegend, HiddenLeavesItsAreaBlank)
{
    const Platform::DepthChart::Layout parts =
        Platform::DepthChart::layout(QRectF(QPointF(0, 0), QSizeF(Size)));
    // Rounding outwards to whole pixels may pass the image's edge, so the rectangle is cut back to
    // pixels that exist.
    const QRect legend = parts.legend.toAlignedRect().intersected(QRect(QPoint(0, 0), Size));
    ChartModel model = pie({50, 30, 20}, true);
    model.legendVisible = true;
    const QImage shown = Platform::renderChart(model, Size);
    // Proves that the legend really draws in this area; without it, the blank check below could
    // pass on a wrong rectangle.
    EXPECT_GT(countColour(shown, Platform::chartColor(0), legend), 0);
    model.legendVisible = false;
    const QImage hidden = Platform::renderChart(model, Size);
    // Every pixel of the area must be white, so neither the legend nor any other part of the chart
    // may reach into it.
    EXPECT_EQ(countColour(hidden, Qt::white, legend), legend.width() * legend.height());
}

// Zero and negative values give no slice, so neither series colour may appear, yet the plot must
// not be left blank: at least one pixel there has to differ from white.
TEST(ChartPie, WithoutPositiveValuesShowsAnEmptyChartWithItsNote)
{
    for (bool threeD : {false, true}) {
        ChartModel model = pie({0, -5}, threeD);
        Platform::ChartView view;
        view.setModel(model);
        // Expected for the flat model as well as the one with depth.
        EXPECT_TRUE(view.drawsDepth());
        const QImage image = Platform::renderChart(model, Size);
        EXPECT_EQ(countColour(image, Platform::chartColor(0)), 0);
        EXPECT_EQ(countColour(image, Platform::chartColor(1)), 0);
        const Platform::DepthChart::Layout parts =
            Platform::DepthChart::layout(QRectF(QPointF(0, 0), QSizeF(Size)));
        const QRect plot = parts.plot.toAlignedRect();
        EXPECT_LT(countColour(image, Qt::white, plot), plot.width() * plot.height());
    }
}

// Long names, beside their slices and in the legend, go on to another line and are read whole,
// flat and with depth, in a chart as small as a window gives it.
TEST(ChartPie, LongNamesAreWrappedNotCut)
{
    const QStringList names = {QStringLiteral("عبد الرحمن محمود عبد الله الخطيب"),
                               QStringLiteral("مؤسسة النور للتجارة العامة والمقاولات"),
                               QStringLiteral("سامي")};
    for (bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "with depth" : "flat");
        ChartModel model = pie({50, 30, 20}, threeD);
        model.labels = names;
        model.legendVisible = true;
        model.sliceLabels = true;
        Platform::ChartView view;
        view.setModel(model);
        EXPECT_TRUE(view.drawsDepth());
        ASSERT_NE(view.pieSeries(), nullptr);
        EXPECT_EQ(view.pieSeries()->count(), 3);

        TestSupport::DrawnText drawn(QSize(520, 380));
        QPainter painter(&drawn);
        Platform::DepthChart::paint(painter, QRectF(0, 0, 520, 380), model);
        // Painting is finished before the recorded text is read.
        painter.end();
        // U+2026 is the ellipsis character, the mark of a shortened name.
        EXPECT_FALSE(drawn.all().contains(QChar(0x2026))) << drawn.all().toStdString();
        // Every line stands inside the chart, the slices' names clear of the legend.
        const Platform::DepthChart::Layout parts =
            Platform::DepthChart::layout(QRectF(0, 0, 520, 380));
        for (const TestSupport::DrawnText::Run &run : drawn.runs()) {
            if (run.text == model.title)
                continue;
            // Shrinks the box by three pixels a side, so a run may overhang by that much. It must
            // then lie wholly in the plot or wholly in the legend; one that straddles the two
            // fails.
            const QRectF box = run.box.adjusted(3, 3, -3, -3);
            EXPECT_TRUE(parts.plot.contains(box) || parts.legend.contains(box))
                << run.text.toStdString() << " at " << box.x() << "," << box.y() << " "
                << box.width() << "x" << box.height();
        }
        for (const QString &name : names) {
            // Each name is read twice, beside its slice and in the legend, word for word.
            for (const QString &word : name.split(QLatin1Char(' ')))
                EXPECT_GE(drawn.all().count(word), 2) << word.toStdString();
        }
    }
}

// A flat bar chart as the monthly item statistic shows it (twelve months, four series of long
// names, its legend on) in a view as small as its window gives it: the view, drawn as it shows
// on the screen, reads every month and every series name whole, none cut short with "…".
TEST(ChartBars, FlatNamesAndLegendAreReadWholeInTheView)
{
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months.append(QStringLiteral("%1/2026").arg(month));
    const QStringList names = {QStringLiteral("مبلغ كمية واردة"), QStringLiteral("مبلغ كمية صادرة"),
                               QStringLiteral("كمية واردة"), QStringLiteral("كمية صادرة")};
    QList<ChartSeries> series;
    // Twelve equal values, one for each month label.
    for (const QString &name : names)
        series.append({name, QList<double>(12, 1250.0)});
    ChartModel model = bars(months, series, false);
    model.legendVisible = true;
    Platform::ChartView view;
    view.resize(520, 380);
    view.setModel(model);
    view.show();
    TestSupport::DrawnText drawn(view.size());
    view.render(&drawn);
    // Both forms of shortening are looked for, the single ellipsis character and three separate
    // dots.
    EXPECT_FALSE(drawn.all().contains(QChar(0x2026)) || drawn.all().contains(QLatin1String("...")))
        << drawn.all().toStdString();
    // A month's figures and its slash are runs of their own.
    const QString read = QString(drawn.all()).remove(QLatin1Char(' '));
    for (const QString &month : months)
        EXPECT_TRUE(read.contains(month)) << month.toStdString() << " in "
                                          << drawn.all().toStdString();
    for (const QString &name : names)
        for (const QString &word : name.split(QLatin1Char(' ')))
            EXPECT_TRUE(drawn.all().contains(word)) << word.toStdString();
}

// The item statistic's bars of thirty items named as a shop names them: under bars too narrow
// for their names across, every name is read whole (standing up), none cut short with "…",
// and each lies under the plot inside the chart.
TEST(ChartBars, ManyItemsNamesStandUpWholeUnderTheirBars)
{
    const QStringList kinds = {QStringLiteral("ليمون"), QStringLiteral("ممحاة"),
                               QStringLiteral("دفتر مسطر مئة ورقة"),
                               QStringLiteral("أقلام حبر جاف أزرق")};
    // Four items use each kind of name once, with wide bars; thirty squeeze the same names under
    // narrow ones.
    for (const int count : {4, 30}) {
        SCOPED_TRACE(count);
        QStringList items;
        for (int n = 0; n < count; ++n)
            items.append(kinds[n % kinds.size()] + QStringLiteral(" ") + QString::number(n + 1));
        ChartModel model = bars(items, {{QStringLiteral("مبلغ صادر"), QList<double>(count, 40)}},
                                true);
        const QRectF area(0, 0, 900, 520);
        TestSupport::DrawnText drawn(area.size().toSize());
        QPainter painter(&drawn);
        Platform::DepthChart::paint(painter, area, model);
        painter.end();
        EXPECT_FALSE(drawn.all().contains(QChar(0x2026))) << drawn.all().toStdString();
        // A name and its number are runs of their own, placed as the direction gives them.
        const QStringList read = drawn.all().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &item : items)
            for (const QString &word : item.split(QLatin1Char(' ')))
                EXPECT_TRUE(read.contains(word)) << word.toStdString() << " of "
                                                 << item.toStdString() << " in "
                                                 << drawn.all().toStdString();
        // Each run, not only the item names, must stay within the chart's area, with two pixels of
        // overhang allowed on each side.
        for (const TestSupport::DrawnText::Run &run : drawn.runs())
            EXPECT_TRUE(area.contains(run.box.adjusted(2, 2, -2, -2)))
                << run.text.toStdString() << " at " << run.box.x() << "," << run.box.y();
    }
}
