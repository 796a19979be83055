#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <algorithm>

#include <functional>
#include <memory>

namespace TestSupport {

// A paint device that draws nothing and keeps the text of every run of text painted on it, as
// the painter hands it on after wrapping and eliding (what a person would read on the screen),
// with the box each run takes.
class DrawnText : public QPaintDevice
{
public:
    struct Run
    {
        QString text;
        QRectF box;
    };

    explicit DrawnText(QSize size)
        : m_size(size)
        , m_engine(std::make_unique<Engine>(m_runs))
    {}

    QPaintEngine *paintEngine() const override { return m_engine.get(); }
    const QList<Run> &runs() const { return m_runs; }
    // Every run's text joined by spaces.
    QString all() const
    {
        QStringList texts;
        for (const Run &run : m_runs)
            texts.append(run.text);
        return texts.join(QLatin1Char(' '));
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(QList<Run> &runs)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_runs(runs)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            const QTransform &transform = state->transform();
            // A run drawn turned (a name standing up) takes the box it covers turned.
            if (transform.type() >= QTransform::TxRotate) {
                m_runs.append({item.text(),
                               transform.mapRect(QRectF(at.x(), at.y() - item.ascent(),
                                                        item.width(),
                                                        item.ascent() + item.descent()))});
                return;
            }
            const QPointF origin = transform.map(at);
            m_runs.append({item.text(), QRectF(origin.x(), origin.y() - item.ascent(),
                                               item.width(), item.ascent() + item.descent())});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        QList<Run> &m_runs;
    };

    QSize m_size;
    QList<Run> m_runs;
    std::unique_ptr<Engine> m_engine;
};

// The negative figures `widget` and its children draw with their minus after the digits, as a
// person reads the screen from left to right ("2400-"): each as it stands on the screen. A figure
// laid out right to left is drawn as two runs, its digits and, to their right, its minus.
inline QStringList minusDrawnAfterDigits(QWidget &widget)
{
    DrawnText drawn(widget.size());
    widget.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<DrawnText::Run> runs = drawn.runs();
    std::stable_sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) {
        if (std::abs(a.box.center().y() - b.box.center().y()) > a.box.height() / 2)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    // The marks that turn a run's direction, drawn as nothing.
    const auto unmarked = [](QString text) {
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        return text.trimmed();
    };
    QStringList found;
    for (qsizetype i = 0; i + 1 < runs.size(); ++i) {
        const DrawnText::Run &digits = runs.at(i);
        const DrawnText::Run &next = runs.at(i + 1);
        const bool sameLine =
            std::abs(digits.box.center().y() - next.box.center().y()) < digits.box.height() / 2;
        if (sameLine && !digits.text.isEmpty() && digits.text.back().isDigit()
            && unmarked(next.text) == QStringLiteral("-")
            && next.box.left() - digits.box.right() < 2)
            found.append(digits.text + unmarked(next.text));
    }
    return found;
}

} // namespace TestSupport
