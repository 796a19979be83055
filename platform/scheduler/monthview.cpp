/*
 * Lays a month out as whole weeks of seven cells and paints them, with the base class drawing
 * headers, cells and event lines. showDate sets the month, the first day shown and the number of
 * weeks, and the geometry, painting and hit testing are all derived from these three. Cells are
 * computed in logical coordinates; hitTest converts the mouse position into them and
 * occurrenceRect converts its result back.
 */
#include "monthview.h"

#include "recurrencerule.h"
#include "weekview.h"

#include <QPainter>

namespace Platform {

MonthView::MonthView(SchedulerStorage &storage, const SchedulerSettings &settings,
                     QWidget *parent)
    : SchedulerView(storage, settings, parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

MonthView::~MonthView() = default;

void MonthView::showDate(const QDate &date)
{
    m_month = QDate(date.year(), date.month(), 1);
    m_first = weekStartOf(m_month, settings().firstDayOfWeek);
    // Leading days of the previous month plus the month itself, rounded up to whole weeks: 3
    // leading days and 30 days give 33, and (33 + 6) / 7 is 5 weeks.
    const qint64 days = m_first.daysTo(m_month) + m_month.daysInMonth();
    m_weeks = int((days + 6) / 7);
    clearSelection();
    reload();
    emit rangeChanged();
}

QDate MonthView::lastDate() const
{
    return m_first.isValid() ? m_first.addDays(7 * m_weeks - 1) : QDate();
}

void MonthView::step(int direction)
{
    // m_month is the first of its month, so addMonths has no day to shorten.
    showDate(m_month.addMonths(direction));
}

QRect MonthView::dayCell(int index) const
{
    const int width = viewport()->width();
    const int height = viewport()->height() - WeekdayRowHeight;
    const int row = index / 7;
    const int column = index % 7;
    // Both edges come from the full width, so neighbours share an edge and rounding leaves no gap:
    // at width 100 the first columns span 0 to 14 and 14 to 28, and the last ends at 100.
    const int left = width * column / 7;
    const int top = WeekdayRowHeight + height * row / m_weeks;
    return QRect(left, top, width * (column + 1) / 7 - left,
                 WeekdayRowHeight + height * (row + 1) / m_weeks - top);
}

void MonthView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setLayoutDirection(layoutDirection());
    const int width = viewport()->width();
    for (int column = 0; column < 7; ++column) {
        const int left = width * column / 7;
        drawHeader(painter, QRect(left, 0, width * (column + 1) / 7 - left, WeekdayRowHeight),
                   arabicDayName(m_first.addDays(column).dayOfWeek()));
    }
    for (int i = 0; i < 7 * m_weeks; ++i) {
        const QDate day = m_first.addDays(i);
        const QString title = day.day() == 1 || i == 0
            ? QString::number(day.day()) + QLatin1Char(' ') + arabicMonthName(day.month())
            : QString::number(day.day());
        drawDayCell(painter, dayCell(i), day, title, day.month() != m_month.month());
    }
}

SchedulerView::Hit MonthView::hitTest(const QPoint &position) const
{
    const QPoint p = logical(position);
    for (int i = 0; i < 7 * m_weeks; ++i)
        if (dayCell(i).contains(p))
            return dayCellHit(dayCell(i), m_first.addDays(i), p);
    return {};
}

QRect MonthView::occurrenceRect(const Occurrence &occurrence) const
{
    // The first matching line wins; an occurrence without a line in the shown cells gives an empty
    // rectangle.
    for (int i = 0; i < 7 * m_weeks; ++i)
        for (const auto &line : dayCellLines(dayCell(i), m_first.addDays(i)))
            if (line.second == occurrence)
                return visual(line.first);
    return {};
}

} // namespace Platform
