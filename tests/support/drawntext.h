#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QStringList>
#include <QTextItem>

#include <functional>
#include <memory>

namespace TestSupport {

// A paint device that draws nothing and keeps the text of every run of text painted on it, as
// the painter hands it on after wrapping and eliding: what a person would read on the screen.
class DrawnText : public QPaintDevice
{
public:
    explicit DrawnText(QSize size)
        : m_size(size)
        , m_engine(std::make_unique<Engine>(m_runs))
    {}

    QPaintEngine *paintEngine() const override { return m_engine.get(); }
    const QStringList &runs() const { return m_runs; }
    // Every run joined by spaces.
    QString all() const { return m_runs.join(QLatin1Char(' ')); }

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
        explicit Engine(QStringList &runs)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_runs(runs)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            m_runs.append(item.text());
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        QStringList &m_runs;
    };

    QSize m_size;
    QStringList m_runs;
    std::unique_ptr<Engine> m_engine;
};

} // namespace TestSupport
