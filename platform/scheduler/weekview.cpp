/*
 * Shows seven days from m_first as cells and moves by whole weeks. No layout is stored: painting,
 * hitTest() and occurrenceRect() each work the cells out through dayCell() from the present
 * viewport size, so they agree after a resize. The week arithmetic here also serves the time grid.
 */
#include "weekview.h"

#include "recurrencerule.h"

#include <QPainter>

namespace Platform {

QDate weekStartOf(const QDate &date, int firstDayOfWeek)
{
    // Adding 7 keeps the remainder from going negative. For a Wednesday (3) in weeks from Saturday
    // (6), (3 - 6 + 7) % 7 = 4 days back.
    return date.addDays(-((date.dayOfWeek() - firstDayOfWeek + 7) % 7));
}

WeekView::WeekView(SchedulerStorage &storage, const SchedulerSettings &settings, QWidget *parent)
    : SchedulerView(storage, settings, parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

WeekView::~WeekView() = default;

void WeekView::showDate(const QDate &date)
{
    m_first = weekStartOf(date, settings().firstDayOfWeek);
    clearSelection();
    reload();
    emit rangeChanged();
}

void WeekView::step(int direction)
{
    showDate(m_first.addDays(7 * direction));
}

QRect WeekView::dayCell(int index) const
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (settings().weekOneColumn)
        return QRect(0, height * index / 7, width, height * (index + 1) / 7 - height * index / 7);
    // Four days in the first column, three taller ones in the second.
    const int half = width / 2;
    // Each height is the difference of two rounded edges, so the cells meet without gaps: 102
    // pixels split at 25, 51 and 76.
    if (index < 4)
        return QRect(0, height * index / 4, half, height * (index + 1) / 4 - height * index / 4);
    const int row = index - 4;
    return QRect(half, height * row / 3, width - half, height * (row + 1) / 3 - height * row / 3);
}

void WeekView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setLayoutDirection(layoutDirection());
    for (int i = 0; i < 7; ++i) {
        const QDate day = m_first.addDays(i);
        const QString title = arabicDayName(day.dayOfWeek()) + QLatin1Char(' ')
            + QString::number(day.day()) + QLatin1Char(' ') + arabicMonthName(day.month());
        drawDayCell(painter, dayCell(i), day, title, false);
    }
}

SchedulerView::Hit WeekView::hitTest(const QPoint &position) const
{
    const QPoint p = logical(position);
    for (int i = 0; i < 7; ++i)
        if (dayCell(i).contains(p))
            return dayCellHit(dayCell(i), m_first.addDays(i), p);
    return {};
}

QRect WeekView::occurrenceRect(const Occurrence &occurrence) const
{
    // Days are searched in order, so an event listed on several days gives its line on the first.
    for (int i = 0; i < 7; ++i)
        for (const auto &line : dayCellLines(dayCell(i), m_first.addDays(i)))
            if (line.second == occurrence)
                return visual(line.first);
    return {};
}

} // namespace Platform
