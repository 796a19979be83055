/*
 * Lays a week's events as bars on a horizontal hour scale, paints them, and maps points back to
 * days, hours and events. layoutView() turns the loaded occurrences into m_days and m_placed,
 * whose rectangles run left to right and carry no scrolling. Painting, hitTest() and
 * occurrenceRect() read those lists and apply the scroll bars' values themselves. The layout must
 * therefore be current before any of them is used.
 */
#include "timegridview.h"

#include "platform/clock.h"

#include "recurrencerule.h"
#include "weekview.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace Platform {

TimeGridView::TimeGridView(SchedulerStorage &storage, const SchedulerSettings &settings,
                           QWidget *parent)
    : SchedulerView(storage, settings, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(HourWidth);
    // The layout holds no scroll position, so a scroll needs only a repaint and not a new layout.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

TimeGridView::~TimeGridView() = default;

void TimeGridView::showDate(const QDate &date)
{
    // The new week is set before the reload and the signal, so that firstDate() and lastDate()
    // already answer for it.
    m_first = weekStartOf(date, settings().firstDayOfWeek);
    clearSelection();
    reload();
    emit rangeChanged();
}

void TimeGridView::step(int direction)
{
    showDate(m_first.addDays(7 * direction));
}

void TimeGridView::settingsChanged()
{
    // The working hours and days shape the scale itself, so the bars are placed again from the
    // occurrences already held.
    layoutView();
    viewport()->update();
}

int TimeGridView::firstHour() const
{
    return settings().timeGridWorkingOnly ? settings().workStart.hour() : 0;
}

int TimeGridView::lastHour() const
{
    if (!settings().timeGridWorkingOnly)
        return 24;
    // A started hour counts whole: a finish of 17:30 gives 18, one of 17:00 gives 17. At least one
    // hour always remains, because hitTest() divides by dayWidth().
    const QTime finish = settings().workFinish;
    return std::max(firstHour() + 1, finish.hour() + (finish.minute() > 0 ? 1 : 0));
}

int TimeGridView::dayWidth() const
{
    return (lastHour() - firstHour()) * HourWidth;
}

int TimeGridView::offset() const
{
    return horizontalScrollBar()->value();
}

QRect TimeGridView::shifted(const QRect &rect) const
{
    // Scrolling is in logical coordinates, so it is taken off before the rectangle is mirrored for
    // a right-to-left layout.
    return visual(rect.translated(-offset(), 0));
}

int TimeGridView::xOf(const QDateTime &moment) const
{
    // The day shown on or after the moment's day; a moment before it starts that day.
    for (int i = 0; i < m_days.size(); ++i) {
        if (m_days[i] < moment.date())
            continue;
        if (m_days[i] > moment.date())
            return i * dayWidth();
        // Times outside the hours shown are pulled to the nearer edge of their day. With hours
        // from 8 to 18 a day is 480 wide; 10:30 on the second day is 150 minutes in, so 120
        // pixels, and x is 600.
        const int minutes = moment.time().msecsSinceStartOfDay() / 60000 - firstHour() * 60;
        return i * dayWidth() + std::clamp(minutes * HourWidth / 60, 0, dayWidth());
    }
    // A moment after the last day shown lands on the end of the scale.
    return int(m_days.size()) * dayWidth();
}

void TimeGridView::layoutView()
{
    // The days come first, because xOf() reads them below. Without a valid m_first the list stays
    // empty.
    m_days.clear();
    for (int i = 0; i < 7 && m_first.isValid(); ++i) {
        const QDate day = m_first.addDays(i);
        if (!settings().timeGridWorkingOnly || settings().isWorkingDay(day.dayOfWeek()))
            m_days.append(day);
    }
    m_placed.clear();
    QList<Occurrence> shown;
    QList<QPair<QDateTime, QDateTime>> spans;
    for (const Occurrence &o : occurrences()) {
        const int x1 = xOf(o.event.start);
        const int x2 = xOf(o.event.finish);
        // With hours from 8 to 18, an event from 19:00 to 20:00 has both ends pulled to the same
        // edge and is dropped. An event of no length has equal ends too, so it is let through.
        if (x2 <= x1 && o.event.start != o.event.finish)
            continue;   // wholly outside the hours shown
        shown.append(o);
        spans.append({o.event.start, o.event.finish});
    }
    // Spans and shown events are filled in step, so lanes[i] belongs to shown[i]. Skipped events
    // take no lane.
    const QList<OverlapColumn> lanes = overlapColumns(spans);
    int laneCount = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int x1 = xOf(shown[i].event.start);
        // Short events still get 16 pixels of the scale, the width of 20 minutes, so that they can
        // be seen and clicked.
        const int x2 = std::max(x1 + HourWidth / 3, xOf(shown[i].event.finish));
        const int top = DayRowHeight + HourRowHeight + 4 + lanes[i].column * LaneHeight;
        m_placed.append({QRect(x1 + 1, top, x2 - x1 - 2, LaneHeight - 4), shown[i]});
        laneCount = std::max(laneCount, lanes[i].column + 1);
    }
    const int content = int(m_days.size()) * dayWidth();
    horizontalScrollBar()->setPageStep(std::max(HourWidth, viewport()->width()));
    horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
    // The lanes' height decides the vertical range: three lanes need 24 + 20 + 8 + 78 = 130
    // pixels, and a taller viewport leaves nothing to scroll.
    const int height = DayRowHeight + HourRowHeight + 8 + laneCount * LaneHeight;
    verticalScrollBar()->setPageStep(std::max(LaneHeight, viewport()->height()));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
}

void TimeGridView::scrollTo(const QDate &day, const QTime &time)
{
    // The scroll bar clamps its value to its range, so the days and the range must be up to date
    // before the position is set.
    layoutView();
    horizontalScrollBar()->setValue(xOf(QDateTime(day, time)));
}

void TimeGridView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setLayoutDirection(layoutDirection());
    const int height = viewport()->height();
    const int top = DayRowHeight + HourRowHeight;
    const int scrolled = verticalScrollBar()->value();
    const Hit &selected = selection();

    // Bars move up with the vertical scroll, and the clip keeps them out of the two heading rows.
    painter.setClipRect(QRect(0, top, viewport()->width(), height - top));
    for (int d = 0; d < m_days.size(); ++d) {
        const bool working = settings().isWorkingDay(m_days[d].dayOfWeek());
        for (int h = firstHour(); h < lastHour(); ++h) {
            const QTime hour(h, 0);
            // The start of the hour decides its shade: with work from 8:30 to 17:30, the 8:00 cell
            // is shown as free and the 17:00 cell as work.
            const bool work = working && hour >= settings().workStart && hour < settings().workFinish;
            const QRect cell(d * dayWidth() + (h - firstHour()) * HourWidth, top, HourWidth,
                             height - top);
            const bool chosen = !selected.occurrence && selected.start.isValid()
                && selected.start <= QDateTime(m_days[d], hour)
                && QDateTime(m_days[d], hour) < selected.finish;
            painter.fillRect(shifted(cell), chosen ? QColor(0xCC, 0xE0, 0xFF)
                                                   : work ? workColor() : freeColor());
            painter.setPen(h == firstHour() ? lineColor().darker(125) : lineColor());
            const QRect v = shifted(cell);
            // Once mirrored, an hour begins at its right edge, so its line is drawn there.
            const int x = isRightToLeft() ? v.right() : v.left();
            painter.drawLine(x, v.top(), x, v.bottom());
        }
    }
    // A bar that runs past the edges keeps its subject in view.
    const QRect shown(0, 0, viewport()->width(), height);
    for (const Placed &placed : std::as_const(m_placed)) {
        const QRect bar = placed.rect.translated(-offset(), -scrolled);
        // The extra 2 pixels put the cut end of a long bar just outside the viewport.
        const QRect inView = bar.intersected(shown.adjusted(-2, 0, 2, 0));
        if (!inView.isEmpty())
            drawEvent(painter, inView, placed.occurrence, EventTimes::None);
    }
    painter.setClipping(false);

    painter.fillRect(QRect(0, 0, viewport()->width(), top), palette().window());
    for (int d = 0; d < m_days.size(); ++d) {
        // The title of a day stays over the part of it in view.
        const QRect day(d * dayWidth() - offset(), 0, dayWidth(), DayRowHeight);
        const QRect titled = day.intersected(QRect(0, 0, viewport()->width(), DayRowHeight));
        if (!titled.isEmpty())
            drawHeader(painter, titled, dayTitle(m_days[d], titled.width()),
                       m_days[d] == Platform::Clock::today());
        for (int h = firstHour(); h < lastHour(); ++h)
            drawHeader(painter,
                       QRect(d * dayWidth() + (h - firstHour()) * HourWidth - offset(),
                             DayRowHeight, HourWidth, HourRowHeight),
                       QTime(h, 0).toString(QStringLiteral("HH:mm")));
    }
}

SchedulerView::Hit TimeGridView::hitTest(const QPoint &position) const
{
    Hit hit;
    const QPoint p = logical(position);
    const QPoint onScale(p.x() + offset(), p.y());
    if (m_days.isEmpty() || onScale.x() < 0 || onScale.x() >= int(m_days.size()) * dayWidth())
        return hit;
    const int d = onScale.x() / dayWidth();
    const QDate day = m_days[d];
    // The title row does not scroll vertically, so it is tested before that scroll is added.
    if (p.y() < DayRowHeight) {
        hit.start = QDateTime(day, QTime(0, 0));
        hit.finish = QDateTime(day.addDays(1), QTime(0, 0));
        hit.allDay = true;
        return hit;
    }
    const QPoint inLanes(onScale.x(), onScale.y() + verticalScrollBar()->value());
    for (const Placed &placed : m_placed)
        if (placed.rect.contains(inLanes)) {
            hit.occurrence = placed.occurrence;
            return hit;
        }
    // On the 8 to 18 scale, x = 600 is 120 pixels into the second day: 8 + 120 / 48 gives the hour
    // from 10:00.
    const int hour = firstHour() + (onScale.x() - d * dayWidth()) / HourWidth;
    hit.start = QDateTime(day, QTime(std::min(hour, 23), 0));
    hit.finish = hit.start.addSecs(3600);
    return hit;
}

QRect TimeGridView::occurrenceRect(const Occurrence &occurrence) const
{
    // The rectangle may lie outside the viewport when the event is scrolled away; an event that
    // was not placed gives an empty one.
    for (const Placed &placed : m_placed)
        if (placed.occurrence == occurrence)
            return shifted(placed.rect.translated(0, -verticalScrollBar()->value()));
    return {};
}

} // namespace Platform
