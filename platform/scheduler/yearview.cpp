/*
 * Draws a year as twelve month rows sharing one set of weekday columns, with events packed into
 * the rows as thin bars. layoutView() cuts the occurrences to each month and fills m_placed, which
 * painting, hitTest() and occurrenceRect() then read. Cells and bars are kept in logical
 * coordinates and mirrored only for drawing or for the caller. Until showDate() sets m_year, all
 * of these have nothing to work on.
 */
#include "yearview.h"

#include "platform/clock.h"

#include "recurrencerule.h"

#include <QPainter>

#include <algorithm>

namespace Platform {

namespace {

// One letter for each weekday, Qt::DayOfWeek 1 (Monday) to 7 (Sunday).
QString dayLetter(int dayOfWeek)
{
    static const char *const letters[] = {"ن", "ث", "ر", "خ", "ج", "س", "ح"};
    return QString::fromUtf8(letters[(dayOfWeek - 1) % 7]);
}

} // namespace

YearView::YearView(SchedulerStorage &storage, const SchedulerSettings &settings, QWidget *parent)
    : SchedulerView(storage, settings, parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

YearView::~YearView() = default;

void YearView::showDate(const QDate &date)
{
    m_year = date.year();
    clearSelection();
    reload();
    emit rangeChanged();
}

void YearView::step(int direction)
{
    showDate(QDate(m_year + direction, 1, 1));
}

int YearView::columnOf(const QDate &day) const
{
    const QDate first(day.year(), day.month(), 1);
    // The offset is the number of empty columns before the 1st. A month beginning on Wednesday (3)
    // in weeks from Saturday (6) starts in column 4. The largest offset, 6, puts the 31st in
    // column 36, the last of the 37.
    const int offset = (first.dayOfWeek() - settings().firstDayOfWeek + 7) % 7;
    return offset + day.day() - 1;
}

int YearView::columnWidth() const
{
    // The floor of 8 keeps the cells usable, and the width positive, when the viewport is narrower
    // than the titles and columns need.
    return std::max(8, (viewport()->width() - MonthTitleWidth) / Columns);
}

int YearView::rowTop(int month) const
{
    const int height = viewport()->height() - WeekdayRowHeight;
    // Rounding the edges rather than the heights leaves no gaps between months. Month 13 is a
    // valid argument: it gives the bottom of December's row, which rowHeight() needs.
    return WeekdayRowHeight + height * (month - 1) / 12;
}

int YearView::rowHeight(int month) const
{
    return rowTop(month + 1) - rowTop(month);
}

QRect YearView::dayCell(const QDate &day) const
{
    return QRect(MonthTitleWidth + columnOf(day) * columnWidth(), rowTop(day.month()),
                 columnWidth(), rowHeight(day.month()));
}

void YearView::layoutView()
{
    m_placed.clear();
    if (m_year <= 0)
        return;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(m_year, month, 1);
        const QDate last(m_year, month, first.daysInMonth());
        // Holds the last day taken in each lane. It starts afresh for each month, so an event may
        // sit in different lanes in different months.
        QList<QDate> laneEnds;
        for (const Occurrence &o : occurrences()) {
            if (settings().yearAllDayOnly && !o.event.isAllDay())
                continue;
            QDate from = std::max(o.event.start.date(), first);
            // An event ending at midnight does not take the day it ends on.
            QDate to = o.event.finish > o.event.start && o.event.finish.time() == QTime(0, 0)
                ? o.event.finish.date().addDays(-1) : o.event.finish.date();
            // An event from 30 March to midnight at the start of 3 April becomes two bars: 30 to
            // 31 March and 1 to 2 April.
            to = std::min(to, last);
            if (from > last || to < first || to < from)
                continue;
            int lane = 0;
            // The ends are inclusive, so a lane is free only from the day after. A bar from the
            // 5th cannot follow one that ends on the 5th and goes a lane lower.
            while (lane < laneEnds.size() && laneEnds[lane] >= from)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.append(to);
            else
                laneEnds[lane] = to;
            const int top = rowTop(month) + 16 + lane * (BarHeight + 2);
            // In a row 40 pixels high the lanes start at 16, 24 and 32, and a fourth does not fit.
            // An event left out here still holds its lane.
            if (top + BarHeight > rowTop(month) + rowHeight(month) - 1)
                continue;   // no room left in the month's row
            const QRect a = dayCell(from);
            const QRect b = dayCell(to);
            // Both cells lie in the same month's row, and the bar keeps one pixel free at either
            // end.
            m_placed.append({QRect(a.left() + 1, top, b.right() - a.left() - 1, BarHeight), o});
        }
    }
}

void YearView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setLayoutDirection(layoutDirection());
    if (m_year <= 0)
        return;
    drawHeader(painter, QRect(0, 0, MonthTitleWidth, WeekdayRowHeight), QString::number(m_year));
    painter.save();
    QFont letters = font();
    // The letters shrink by half points until the measured one fits its column or the size is down
    // to 5.
    while (letters.pointSizeF() > 5
           && QFontMetrics(letters).horizontalAdvance(dayLetter(Qt::Wednesday)) + 4 > columnWidth())
        letters.setPointSizeF(letters.pointSizeF() - 0.5);
    painter.setFont(letters);
    for (int c = 0; c < Columns; ++c) {
        // The weekday wraps from 7 to 1: with weeks from Saturday the columns run 6, 7, 1, 2 and
        // so on.
        const int dayOfWeek = (settings().firstDayOfWeek - 1 + c) % 7 + 1;
        drawHeader(painter, QRect(MonthTitleWidth + c * columnWidth(), 0, columnWidth(),
                                  WeekdayRowHeight),
                   dayLetter(dayOfWeek));
    }
    painter.restore();
    const Hit &selected = selection();
    // Day numbers as large as two digits fit the columns.
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    while (small.pointSizeF() > 5
           && QFontMetrics(small).horizontalAdvance(QStringLiteral("30")) + 2 > columnWidth())
        small.setPointSizeF(small.pointSizeF() - 0.5);
    for (int month = 1; month <= 12; ++month) {
        drawHeader(painter, QRect(0, rowTop(month), MonthTitleWidth, rowHeight(month)),
                   arabicMonthName(month));
        const QDate first(m_year, month, 1);
        for (int d = 0; d < first.daysInMonth(); ++d) {
            const QDate day = first.addDays(d);
            const QRect cell = dayCell(day);
            const bool chosen = !selected.occurrence && selected.start.isValid()
                && selected.start.date() == day;
            painter.fillRect(visual(cell), chosen ? QColor(0xCC, 0xE0, 0xFF)
                                         : settings().isWorkingDay(day.dayOfWeek()) ? workColor()
                                                                                     : freeColor());
            painter.setPen(lineColor());
            // A one-pixel outline reaches one pixel past its rectangle to the right and below, so
            // it is drawn smaller to stay in its cell.
            painter.drawRect(visual(cell).adjusted(0, 0, -1, -1));
            painter.setFont(small);
            painter.setPen(day == Platform::Clock::today() ? QColor(0xC0, 0x20, 0x20) : Qt::black);
            painter.drawText(visual(QRect(cell.x(), cell.y(), cell.width(), 15)), Qt::AlignCenter,
                             QString::number(day.day()));
            // The small font must not still be set when the next month's title is drawn.
            painter.setFont(font());
        }
    }
    for (const Placed &placed : std::as_const(m_placed)) {
        const QRect bar = visual(placed.rect);
        // The bars carry no text, so colour alone has to set them off: white events are drawn in
        // blue and the others darkened.
        painter.fillRect(bar, eventColor(placed.occurrence) == QColor(Qt::white)
                                  ? QColor(0x3A, 0x6E, 0xC6) : eventColor(placed.occurrence).darker(130));
        if (isSelected(placed.occurrence)) {
            painter.setPen(QPen(Qt::black, 2));
            painter.drawRect(bar.adjusted(0, -1, 0, 1));
        }
    }
}

SchedulerView::Hit YearView::hitTest(const QPoint &position) const
{
    Hit hit;
    const QPoint p = logical(position);
    if (m_year <= 0)
        return hit;
    // Bars lie over the day cells, so they are tested first. The 2 pixels of slack make a 6 pixel
    // bar a target of 10; where two targets overlap, the bar placed earlier wins.
    for (const Placed &placed : m_placed)
        if (placed.rect.adjusted(0, -2, 0, 2).contains(p)) {
            hit.occurrence = placed.occurrence;
            return hit;
        }
    for (int month = 1; month <= 12; ++month) {
        if (p.y() < rowTop(month) || p.y() >= rowTop(month) + rowHeight(month))
            continue;
        const QDate first(m_year, month, 1);
        // A point in the empty columns before the 1st or after the last day matches no cell and
        // leaves the hit empty.
        for (int d = 0; d < first.daysInMonth(); ++d)
            if (dayCell(first.addDays(d)).contains(p)) {
                hit.start = QDateTime(first.addDays(d), QTime(0, 0));
                hit.finish = hit.start.addDays(1);
                hit.allDay = true;
                return hit;
            }
    }
    return hit;
}

QRect YearView::occurrenceRect(const Occurrence &occurrence) const
{
    // Bars are stored month by month, so an event across several months gives its earliest bar;
    // one without a bar gives an empty rectangle.
    for (const Placed &placed : m_placed)
        if (placed.occurrence == occurrence)
            return visual(placed.rect);
    return {};
}

} // namespace Platform
