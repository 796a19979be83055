/*
 * Draws a Code 39 symbol in a widget. setText() encodes the text and keeps the result;
 * paintEvent() scales the kept module rectangles to the current widget size, so a resize needs no
 * new encoding.
 */
#include "barcodeview.h"

#include <QPainter>

#include <cmath>

namespace Stock {

BarcodeView::BarcodeView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BarcodeView"));
    setLayoutDirection(Qt::LeftToRight);
    setMinimumHeight(44);
}

void BarcodeView::setText(const QString &text)
{
    std::optional<Code39> code = Code39::encode(text);
    // Same means both empty or both with equal encoded text: going from "ab1" to "AB1" causes no
    // repaint.
    const bool same =
        code.has_value() == m_code.has_value() && (!code || code->text == m_code->text);
    m_code = std::move(code);
    if (!same)
        update();
}

QSize BarcodeView::sizeHint() const
{
    return {200, 52};
}

void BarcodeView::paintEvent(QPaintEvent *)
{
    if (!m_code || m_code->size.isEmpty())
        return;
    QPainter painter(this);
    const int textHeight = fontMetrics().height();
    const QRectF area(0, 0, width(), qMax(8, height() - textHeight));
    // Whole pixels per module keep every bar the same width on screen.
    const double moduleWidth = qMax(1.0, std::floor(area.width() / m_code->size.width()));
    const double barsWidth = moduleWidth * m_code->size.width();
    const double left = (area.width() - barsWidth) / 2;
    const double yScale = area.height() / m_code->size.height();
    painter.fillRect(rect(), Qt::white);
    for (const QRectF &bar : std::as_const(m_code->bars))
        painter.fillRect(QRectF(left + bar.x() * moduleWidth, bar.y() * yScale,
                                bar.width() * moduleWidth, bar.height() * yScale),
                         Qt::black);
    painter.setPen(Qt::black);
    // The asterisks stand for Code 39's start and stop characters; they are only drawn, not part
    // of the stored text.
    painter.drawText(QRectF(0, area.height(), width(), textHeight), Qt::AlignCenter,
                     QLatin1Char('*') + m_code->text + QLatin1Char('*'));
}

} // namespace Stock
