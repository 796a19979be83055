#include "depthchart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Platform {

QColor chartColor(int index)
{
    static const QRgb palette[] = {0xd62728, 0x1f77b4, 0x2ca02c, 0xff7f0e, 0x9467bd,
                                   0x8c564b, 0xe377c2, 0x17becf, 0xbcbd22, 0x7f7f7f,
                                   0x393b79, 0xad494a};
    constexpr int count = int(sizeof palette / sizeof palette[0]);
    return QColor(palette[((index % count) + count) % count]);
}


namespace DepthChart {

namespace {

constexpr double Tilt = 0.55;       // the disc's height over its width when seen with depth
constexpr double MostDepth = 0.2;   // the tallest wall, as a share of the plot's height

// Qt's angles run counter-clockwise from three o'clock; a chart's run clockwise from twelve.
double qtAngle(double chartAngle)
{
    return 90.0 - chartAngle;
}

void drawText(QPainter &painter, const QRectF &box, const QString &text, int flags)
{
    painter.drawText(box, flags | Qt::TextSingleLine, text);
}

// Draws `text` in `box` over as many lines as its words need; what even so does not fit is cut
// short with "…" at its end, never in the middle of a line.
void drawWrappedText(QPainter &painter, const QRectF &box, const QString &text, int flags)
{
    const QFontMetricsF metrics(painter.font());
    const QRectF needed =
        metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), flags | Qt::TextWordWrap, text);
    if (needed.height() <= box.height() + 0.5) {
        painter.drawText(box, flags | Qt::TextWordWrap, text);
        return;
    }
    drawText(painter, box, metrics.elidedText(text, Qt::ElideLeft, box.width()), flags);
}

// The height `text` takes over the lines its words need in `width`.
double wrappedHeight(const QFontMetricsF &metrics, double width, const QString &text)
{
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

// Whether `text` reads whole in `width` over at most `lines` lines, no word broken.
bool fitsLines(const QFontMetricsF &metrics, double width, const QString &text, int lines)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words)
        if (metrics.horizontalAdvance(word) > width)
            return false;
    return wrappedHeight(metrics, width, text) <= lines * metrics.height() + 0.5;
}

// The names of the bar groups under the plot: across, over two lines at most, when every name
// reads whole so; else standing up (read from the bottom, ending at the axis), each in the
// height the longest takes (a share of the chart at most, a name longer than that in a
// smaller face). A name is never cut short.
class BarNames
{
public:
    BarNames(const QFontMetricsF &metrics, const QStringList &names, double place, double most)
        : m_metrics(metrics)
    {
        m_height = metrics.height();
        m_across = true;
        for (const QString &name : names)
            m_across = m_across && fitsLines(metrics, place, name, 2);
        if (m_across) {
            for (const QString &name : names)
                m_height = std::max(m_height, std::min(wrappedHeight(metrics, place, name),
                                                       2 * metrics.height()));
            return;
        }
        for (const QString &name : names)
            m_height = std::max(m_height, metrics.horizontalAdvance(name) + 2);
        m_height = std::min(m_height, most);
    }

    double height() const { return m_height; }

    // Draws `name` under the group whose place across is `left` to `left` + `width`, from
    // `top` down.
    void draw(QPainter &painter, const QString &name, double left, double width, double top) const
    {
        if (m_across) {
            painter.drawText(QRectF(left, top, width, m_height),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
            return;
        }
        painter.save();
        const double needed = m_metrics.horizontalAdvance(name) + 2;
        if (needed > m_height) {
            QFont smaller = painter.font();
            const double scale = m_height / needed;
            if (smaller.pointSizeF() > 0)
                smaller.setPointSizeF(std::max(1.0, smaller.pointSizeF() * scale));
            else
                smaller.setPixelSize(std::max(1, int(smaller.pixelSize() * scale)));
            painter.setFont(smaller);
        }
        painter.translate(left + width / 2, top);
        painter.rotate(-90);
        painter.drawText(QRectF(-m_height, -width / 2, m_height, width),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, name);
        painter.restore();
    }

private:
    QFontMetricsF m_metrics;
    double m_height = 0;
    bool m_across = true;
};

void paintLegend(QPainter &painter, const QRectF &box, const ChartModel &model)
{
    QStringList names;
    if (model.kind == ChartModel::Kind::Pie) {
        const QList<double> values = model.pieValues();
        for (int i = 0; i < model.labels.size(); ++i)
            if (values.value(i) > 0)
                names.append(model.labels[i]);
            else
                names.append(QString());
    } else {
        for (const ChartSeries &one : model.series)
            names.append(one.name);
    }
    const QFontMetricsF metrics(painter.font());
    double top = box.top() + 4;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        // A long name takes the lines its words need rather than lose its end.
        const double width = box.width() - 22;
        const double line = wrappedHeight(metrics, width, names[i]) + 4;
        if (top + line > box.bottom())
            break;
        const QRectF swatch(box.right() - 16, top + (metrics.height() + 4 - 12) / 2, 12, 12);
        painter.fillRect(swatch, chartColor(i));
        drawWrappedText(painter, QRectF(box.left() + 2, top, width, line), names[i],
                        Qt::AlignRight | Qt::AlignVCenter);
        top += line;
    }
}

void paintPie(QPainter &painter, const QRectF &plot, const ChartModel &model)
{
    const QList<double> values = model.pieValues();
    double total = 0;
    for (double value : values)
        total += std::max(0.0, value);
    // With its slices' names beside it the disc keeps clear of the room their widest and
    // tallest name takes, so that the names stand beside the disc rather than on it.
    QRectF disc = plot;
    if (model.sliceLabels) {
        const QFontMetricsF metrics(painter.font());
        double wide = 0, tall = 0;
        for (int i = 0; i < values.size(); ++i) {
            if (values[i] <= 0)
                continue;
            const QString &text = model.labels.value(i);
            const double width = std::min(metrics.horizontalAdvance(text) + 4, plot.width() / 3);
            wide = std::max(wide, width);
            tall = std::max(tall, wrappedHeight(metrics, width, text));
        }
        const double across = std::max(0.0, wide + 8 - plot.width() * 0.12);
        const double down = std::max(0.0, tall + 8 - 20);
        if (plot.width() - 2 * across > 40 && plot.height() - 2 * down > 40)
            disc = plot.adjusted(across, down, -across, -down);
    }
    const QRectF face = pieFace(disc, model.threeD);
    const double wall = model.threeD ? wallHeight(disc, model.depth) : 0;

    struct Slice
    {
        int index;
        double start;   // chart degrees, clockwise from twelve
        double span;
    };
    std::vector<Slice> slices;
    double at = model.rotation;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i] <= 0)
            continue;
        const double span = values[i] / total * 360.0;
        slices.push_back({i, at, span});
        at += span;
    }
    painter.setPen(Qt::NoPen);
    if (wall > 0) {
        const QRectF lower = face.translated(0, wall);
        for (const Slice &slice : slices) {
            // The wall shows where the rim faces the reader: Qt angles 180 to 360.
            double from = std::fmod(qtAngle(slice.start + slice.span), 360.0);
            if (from < 0)
                from += 360;
            for (double turn : {-360.0, 0.0, 360.0}) {
                const double a = std::max(from + turn, 180.0);
                const double b = std::min(from + turn + slice.span, 360.0);
                if (b <= a)
                    continue;
                QPainterPath path;
                path.arcMoveTo(face, a);
                path.arcTo(face, a, b - a);
                path.arcTo(lower, b, a - b);
                path.closeSubpath();
                painter.fillPath(path, chartColor(slice.index).darker(150));
            }
        }
    }
    for (const Slice &slice : slices) {
        QPainterPath path;
        path.moveTo(face.center());
        path.arcTo(face, qtAngle(slice.start), -slice.span);
        path.closeSubpath();
        painter.fillPath(path, chartColor(slice.index));
    }
    if (!model.sliceLabels)
        return;
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font());
    for (const Slice &slice : slices) {
        const double middle = qtAngle(slice.start + slice.span / 2) * M_PI / 180.0;
        const QString text = model.labels.value(slice.index);
        // A name wider than a third of the plot goes on over more lines rather than lose its end.
        const double width = std::min(metrics.horizontalAdvance(text) + 4, plot.width() / 3);
        const double height = std::max(metrics.height(), wrappedHeight(metrics, width, text));
        QPointF point(face.center().x() + std::cos(middle) * (face.width() / 2 + 8),
                      face.center().y() - std::sin(middle) * (face.height() / 2 + 8)
                          + (std::sin(middle) < 0 ? wall : 0));
        QRectF box(0, 0, width, height);
        box.moveCenter(point);
        box.translate(std::cos(middle) * width / 2, -std::sin(middle) * height / 2);
        // Kept inside the plot: clear of the legend beside it and of the chart's edges.
        box.moveLeft(std::clamp(box.left(), plot.left(), std::max(plot.left(),
                                                                  plot.right() - width)));
        box.moveTop(std::clamp(box.top(), plot.top(), std::max(plot.top(),
                                                               plot.bottom() - height)));
        drawWrappedText(painter, box, text, Qt::AlignCenter);
    }
}

void paintBars(QPainter &painter, const QRectF &area, const ChartModel &model)
{
    const int categories = int(model.labels.size());
    const int count = int(model.series.size());
    if (categories == 0 || count == 0)
        return;
    const bool stacked = model.kind == ChartModel::Kind::StackedBars;
    const double most = model.threeD ? area.height() * MostDepth * 0.5 : 0;
    const double depth = model.threeD ? most * model.depth / 100.0 : 0;
    const QFontMetricsF metrics(painter.font());
    // A category's name under its bars takes a second line when it is wider than its place,
    // and stands up when even so it would not read whole.
    const double place = (area.width() - 60 - most) / categories;
    const BarNames names(metrics, model.labels, place, area.height() * 0.4);
    const double labelHeight = names.height();
    const QRectF plot(area.left() + 60, area.top() + most, area.width() - 60 - most,
                      area.height() - most - labelHeight - 6);

    double low = 0, high = 0;
    for (int c = 0; c < categories; ++c) {
        double up = 0, down = 0;
        for (const ChartSeries &one : model.series) {
            const double value = one.values.value(c);
            if (stacked) {
                (value >= 0 ? up : down) += value;
            } else {
                up = std::max(up, value);
                down = std::min(down, value);
            }
        }
        high = std::max(high, up);
        low = std::min(low, down);
    }
    if (high == low)
        high = low + 1;
    const auto y = [&](double value) {
        return plot.bottom() - (value - low) / (high - low) * plot.height();
    };
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter.drawLine(QPointF(plot.left(), y(0)), QPointF(plot.right(), y(0)));
    painter.setPen(Qt::black);
    for (double value : {low, 0.0, high}) {
        if (value == 0 && (low == 0 || high == 0) && value != low)
            continue;
        drawText(painter, QRectF(area.left(), y(value) - metrics.height() / 2, 56,
                                 metrics.height()),
                 QLocale::c().toString(value, 'f', 0), Qt::AlignRight | Qt::AlignVCenter);
    }
    const double group = plot.width() / categories;
    // Bars stay slender when there are few of them.
    const double barWidth = std::min(stacked ? group * 0.6 : group * 0.7 / count, 90.0);
    const double groupUsed = stacked ? barWidth : barWidth * count;
    for (int c = 0; c < categories; ++c) {
        const double groupLeft = plot.left() + c * group;
        double up = 0, down = 0;
        for (int s = 0; s < count; ++s) {
            const double value = model.series[s].values.value(c);
            double from = 0, to = value;
            if (stacked) {
                double &base = value >= 0 ? up : down;
                from = base;
                to = base + value;
                base = to;
            }
            const double left = groupLeft + (group - groupUsed) / 2 + (stacked ? 0 : s * barWidth);
            const QRectF front(QPointF(left, std::min(y(from), y(to))),
                               QPointF(left + barWidth, std::max(y(from), y(to))));
            const QColor colour = chartColor(s);
            if (depth > 0) {
                const QPointF lift(depth, -depth);
                QPolygonF top({front.topLeft(), front.topRight(), front.topRight() + lift,
                               front.topLeft() + lift});
                QPolygonF side({front.topRight(), front.bottomRight(),
                                front.bottomRight() + lift, front.topRight() + lift});
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour.darker(150));
                painter.drawPolygon(side);
                painter.setBrush(colour.lighter(130));
                painter.drawPolygon(top);
                painter.setBrush(Qt::NoBrush);
            }
            painter.fillRect(front, colour);
        }
        painter.setPen(Qt::black);
        names.draw(painter, model.labels[c], groupLeft, group, plot.bottom() + 3);
    }
}

} // namespace

Layout layout(const QRectF &area)
{
    const QRectF inner = area.adjusted(8, 6, -8, -6);
    const double titleHeight = 30;
    const double legendWidth = std::min(220.0, inner.width() * 0.28);
    Layout parts;
    parts.title = QRectF(inner.left(), inner.top(), inner.width(), titleHeight);
    parts.legend = QRectF(inner.right() - legendWidth, inner.top() + titleHeight, legendWidth,
                          inner.height() - titleHeight);
    parts.plot = QRectF(inner.left(), inner.top() + titleHeight, inner.width() - legendWidth - 8,
                        inner.height() - titleHeight);
    return parts;
}

QRectF pieFace(const QRectF &plot, bool threeD)
{
    const QRectF inner = plot.adjusted(plot.width() * 0.12, 20, -plot.width() * 0.12, -20);
    const double tilt = threeD ? Tilt : 1.0;
    const double reserve = threeD ? inner.height() * MostDepth : 0;
    const double width = std::max(10.0, std::min(inner.width(), (inner.height() - reserve) / tilt));
    const double height = width * tilt;
    QRectF face(0, 0, width, height);
    face.moveCenter(QPointF(inner.center().x(), inner.center().y() - reserve / 2));
    return face;
}

double wallHeight(const QRectF &plot, int depth)
{
    const QRectF inner = plot.adjusted(0, 20, 0, -20);
    return inner.height() * MostDepth * std::clamp(depth, 0, 100) / 100.0;
}

void paint(QPainter &painter, const QRectF &area, const ChartModel &model)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const Layout parts = layout(area);
    QFont titleFont = painter.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    painter.save();
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    drawText(painter, parts.title, model.title, Qt::AlignCenter);
    painter.restore();
    if (model.kind == ChartModel::Kind::Pie) {
        if (!model.hasPositiveSlice()) {
            painter.setPen(QColor(0x60, 0x60, 0x60));
            drawText(painter, parts.plot, model.emptyNote, Qt::AlignCenter);
            painter.restore();
            return;
        }
        paintPie(painter, parts.plot, model);
    } else {
        paintBars(painter, parts.plot, model);
    }
    if (model.legendVisible) {
        painter.setPen(Qt::black);
        paintLegend(painter, parts.legend, model);
    }
    painter.restore();
}

} // namespace DepthChart
} // namespace Platform
