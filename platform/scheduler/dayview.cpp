/*
 * Lays out and paints one column per chosen day over a scrolling grid of time slots. layoutView()
 * turns occurrences() into rectangles in m_placed, and paintEvent(), hitTest() and
 * occurrenceRect() read that list, so it must be rebuilt whenever the days, settings or sizes
 * change. Rectangles are kept left to right and unscrolled; visual() mirrors them and bodyTop()
 * applies the scroll offset only at the moment of use. m_allDayRows sets the header height, which
 * in turn fixes where the hours begin and how far they scroll.
 */
#include "dayview.h"

#include "platform/clock.h"

#include "recurrencerule.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace Platform {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

DayView::DayView(SchedulerStorage &storage, const SchedulerSettings &settings, QWidget *parent)
    : SchedulerView(storage, settings, parent)
{
    // A scroll bar that is always there keeps the viewport width, and so the column widths, the
    // same however many slots there are.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(SlotHeight);
    // Scrolling only needs a repaint: the placed rectangles don't contain the scroll offset, so no
    // new layout is made.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

DayView::~DayView() = default;

void DayView::showDate(const QDate &date)
{
    showDays({date});
}

// An empty list is ignored and the days already shown stay.
void DayView::showDays(const QList<QDate> &days)
{
    if (days.isEmpty())
        return;
    m_days = days;
    // std::unique drops only equal neighbours, so the sort has to come first. The other methods
    // rely on ascending days without repeats.
    std::sort(m_days.begin(), m_days.end());
    m_days.erase(std::unique(m_days.begin(), m_days.end()), m_days.end());
    clearSelection();
    reload();
    emit rangeChanged();
}

QDate DayView::firstDate() const
{
    return m_days.isEmpty() ? QDate() : m_days.first();
}

QDate DayView::lastDate() const
{
    return m_days.isEmpty() ? QDate() : m_days.last();
}

// A direction of 1 goes forward and -1 back; showDays() then drops the selection and reloads.
void DayView::step(int direction)
{
    if (m_days.isEmpty())
        return;
    // A run of days moves by its own length; days with gaps (the working days of a week) by
    // whole weeks.
    const qint64 spread = firstDate().daysTo(lastDate()) + 1;
    // Monday to Friday spans 5 days and holds 5, so it moves by 5. Monday, Wednesday and Friday
    // span 5 but hold 3, so they move by (5 + 6) / 7 * 7 = 7 and keep their weekdays.
    const qint64 by = spread == m_days.size() ? spread : (spread + 6) / 7 * 7;
    QList<QDate> moved;
    for (const QDate &day : std::as_const(m_days))
        moved.append(day.addDays(by * direction));
    showDays(moved);
}

// The slot length, the hours shown and the all-day band all shape the layout, so a repaint alone
// would leave events at their old places.
void DayView::settingsChanged()
{
    layoutView();
    viewport()->update();
}

QTime DayView::dayStart() const
{
    return settings().dayWorkingHoursOnly ? settings().workStart : QTime(0, 0);
}

QTime DayView::dayEnd() const
{
    return settings().dayWorkingHoursOnly ? settings().workFinish : QTime(0, 0);
}

// Rounds up, so a last slot that is only partly inside the hours is still shown: 08:00 to 16:45 in
// 30 minute slots is 525 minutes and gives 18 slots. A slot length under 5 minutes counts as 5,
// here and wherever else the slot is used, which also rules out a division by zero.
int DayView::slotCount() const
{
    const int minutes = std::max(5, settings().minutesPerSlot);
    const int start = dayStart().msecsSinceStartOfDay() / 60000;
    int end = dayEnd().msecsSinceStartOfDay() / 60000;
    // An end of 00:00 means midnight after the day, so it counts as 1440 minutes.
    if (end <= start)
        end = 24 * 60;
    return std::max(1, (end - start + minutes - 1) / minutes);
}

// The band keeps room for one row even without all-day events, so there is still a place to click.
// No rows or one give 24 + 24 = 48 pixels, two rows give 24 + 44 = 68.
int DayView::headerHeight() const
{
    const int allDay = settings().dayAllDayArea ? std::max(1, m_allDayRows) * AllDayLineHeight + 4
                                                : 0;
    return DayTitleHeight + allDay;
}

int DayView::bodyTop() const
{
    return headerHeight() - verticalScrollBar()->value();
}

// Multiplying before dividing spreads the leftover pixels over the columns. With 700 pixels for 3
// days the edges lie at 64, 297, 530 and 764, so the last column ends exactly at the viewport's
// edge. A column equal to the number of days is valid and gives that edge.
int DayView::dayLeft(int column) const
{
    const int width = viewport()->width() - RulerWidth;
    return RulerWidth + int(qint64(width) * column / std::max<qsizetype>(1, m_days.size()));
}

int DayView::dayWidth(int column) const
{
    return dayLeft(column + 1) - dayLeft(column);
}

// With a day start of 08:00 and 30 minute slots, 09:15 is 75 minutes in and lies at 75 * 24 / 30 =
// 60. Times before the day start come out negative.
int DayView::yOfTime(const QTime &time) const
{
    const int minutes = time.msecsSinceStartOfDay() / 60000
        - dayStart().msecsSinceStartOfDay() / 60000;
    return minutes * SlotHeight / std::max(5, settings().minutesPerSlot);
}

// Both passes of layoutView() ask this, so an occurrence goes either into the band or into the
// hours, not both.
bool DayView::showsInBody(const Occurrence &occurrence) const
{
    return !(occurrence.event.isAllDay() && settings().dayAllDayArea);
}

// Header rectangles are measured from the top of the viewport, body rectangles from the top of the
// hours.
void DayView::layoutView()
{
    m_placed.clear();
    m_allDayRows = 0;
    const int bodyHeight = slotCount() * SlotHeight;

    // All-day events: bars across the columns of the days they cover, row by row.
    QList<int> rowEnds;   // the last column taken in each row
    for (const Occurrence &o : occurrences()) {
        if (showsInBody(o))
            continue;
        int first = -1;
        int last = -1;
        for (int c = 0; c < m_days.size(); ++c) {
            const QDateTime from(m_days[c], QTime(0, 0));
            const QDateTime to(m_days[c].addDays(1), QTime(0, 0));
            // The finish is exclusive: an event ending at midnight does not take the day that
            // begins then. The last test keeps an event of no length that starts on this day.
            if (o.event.start < to && (o.event.finish > from || o.event.start >= from)) {
                if (first < 0)
                    first = c;
                last = c;
            }
        }
        if (first < 0)
            continue;
        // Takes the first row whose last bar ends before this one begins. With rows ending at
        // columns 2 and 0, a bar from column 1 goes to the second row; if no row is free, a new
        // one is added.
        int row = 0;
        while (row < rowEnds.size() && rowEnds[row] >= first)
            ++row;
        if (row == rowEnds.size())
            rowEnds.append(last);
        else
            rowEnds[row] = last;
        const QRect rect(dayLeft(first) + 2, DayTitleHeight + 2 + row * AllDayLineHeight,
                         dayLeft(last + 1) - dayLeft(first) - 4, AllDayLineHeight - 2);
        m_placed.append({rect, o, true});
    }
    // Must be set before updateScrollBar() below, which needs the header height.
    m_allDayRows = int(rowEnds.size());

    // Timed events: inside their day's column, side by side where they overlap.
    for (int c = 0; c < m_days.size(); ++c) {
        const QDateTime dayFrom(m_days[c], dayStart());
        const QDateTime dayTo = dayEnd() == QTime(0, 0) ? QDateTime(m_days[c].addDays(1), QTime(0, 0))
                                                        : QDateTime(m_days[c], dayEnd());
        QList<Occurrence> inDay;
        QList<QPair<QDateTime, QDateTime>> spans;
        for (const Occurrence &o : occurrences()) {
            if (!showsInBody(o))
                continue;
            // Spans are cut to the hours shown, so an event running past midnight gets a piece in
            // each day's column. An all-day event, here only when the band is off, fills the
            // column.
            QDateTime start = o.event.isAllDay() ? dayFrom : std::max(o.event.start, dayFrom);
            QDateTime finish = o.event.isAllDay() ? dayTo : std::min(o.event.finish, dayTo);
            const bool zero = o.event.start == o.event.finish;
            // Tests the uncut times. An event of no length exactly at the day start fails the
            // finish test, hence the extra case.
            if (!(o.event.start < dayTo && (o.event.finish > dayFrom
                                            || (zero && o.event.start >= dayFrom))))
                continue;
            inDay.append(o);
            spans.append({start, finish});
        }
        // The result is read by the same index as spans and inDay, so the three lists must stay in
        // step.
        const QList<OverlapColumn> columns = overlapColumns(spans);
        for (int i = 0; i < inDay.size(); ++i) {
            const int width = dayWidth(c) - 8;
            const int x = dayLeft(c) + 6 + width * columns[i].column / columns[i].columns;
            const int w = width / columns[i].columns - 1;
            // For a day from 08:00 with 30 minute slots, an event from 09:00 to 10:15 gets top 48
            // and bottom 108. One of ten minutes would be 8 pixels high and is raised to half a
            // slot, 12.
            const qint64 fromMinutes = dayFrom.secsTo(spans[i].first) / 60;
            const qint64 toMinutes = dayFrom.secsTo(spans[i].second) / 60;
            const int slot = std::max(5, settings().minutesPerSlot);
            const int top = int(fromMinutes * SlotHeight / slot);
            const int bottom = std::max(top + SlotHeight / 2, int(toMinutes * SlotHeight / slot));
            m_placed.append({QRect(x, top + 1, w, std::min(bottom, bodyHeight) - top - 1),
                             inDay[i], false});
        }
    }
    updateScrollBar();
}

// The largest value puts the last slot at the bottom edge: 18 slots are 432 pixels, so with 300
// visible the range is 0 to 132. When everything fits the range is 0.
void DayView::updateScrollBar()
{
    const int visible = viewport()->height() - headerHeight();
    verticalScrollBar()->setPageStep(std::max(SlotHeight, visible));
    verticalScrollBar()->setRange(0, std::max(0, slotCount() * SlotHeight - visible));
}

void DayView::scrollToTime(const QTime &time)
{
    // The scroll bar clamps a value to its range, so the range has to be current before the value
    // is set.
    updateScrollBar();
    verticalScrollBar()->setValue(std::max(0, yOfTime(time)));
}

// The scroll offset goes on before mirroring, and only to body rectangles, as the header does not
// scroll.
QRect DayView::toViewport(const Placed &placed) const
{
    QRect rect = placed.rect;
    if (!placed.inHeader)
        rect.translate(0, bodyTop());
    return visual(rect);
}

// Paints from back to front: slots, selection, events, the line for now, the ruler, then the
// header. drawEvent() and drawHeader() are given logical rectangles, while direct painter calls
// get theirs from visual().
void DayView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setLayoutDirection(layoutDirection());
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int header = headerHeight();
    const int top = bodyTop();
    const int slot = std::max(5, settings().minutesPerSlot);
    const QDate today = Platform::Clock::today();

    // The hours.
    painter.setClipRect(QRect(0, header, width, height - header));
    for (int c = 0; c < m_days.size(); ++c) {
        const bool working = settings().isWorkingDay(m_days[c].dayOfWeek());
        for (int i = 0; i < slotCount(); ++i) {
            const QTime time = dayStart().addSecs(i * slot * 60);
            const bool workTime = working && time >= settings().workStart
                && time < settings().workFinish;
            const QRect cell(dayLeft(c), top + i * SlotHeight, dayWidth(c), SlotHeight);
            painter.fillRect(visual(cell), workTime ? workColor() : freeColor());
            // The last slot of an hour gets the stronger line: with 30 minute slots the one at :30
            // reaches 60, the one at :00 does not.
            painter.setPen(time.minute() + slot >= 60 ? lineColor() : lineColor().lighter(112));
            const QRect v = visual(cell);
            painter.drawLine(v.left(), v.bottom(), v.right(), v.bottom());
        }
        painter.setPen(lineColor().darker(120));
        const QRect column = visual(QRect(dayLeft(c), top, dayWidth(c), slotCount() * SlotHeight));
        // The dividing line belongs at the column's end in reading direction, which is its left
        // side once mirrored.
        painter.drawLine(isRightToLeft() ? column.left() : column.right(), column.top(),
                         isRightToLeft() ? column.left() : column.right(), column.bottom());
    }
    // The selected stretch of time.
    const Hit &selected = selection();
    if (!selected.occurrence && selected.start.isValid() && !selected.allDay) {
        const int c = int(m_days.indexOf(selected.start.date()));
        if (c >= 0) {
            const int y1 = yOfTime(selected.start.time());
            // A slot from 23:30 finishes at 00:00 of the next day, which yOfTime() would place at
            // the top; such a selection runs to the bottom instead.
            const int y2 = selected.finish.date() > selected.start.date()
                ? slotCount() * SlotHeight : yOfTime(selected.finish.time());
            painter.fillRect(visual(QRect(dayLeft(c) + 1, top + y1, dayWidth(c) - 2, y2 - y1)),
                             QColor(0x33, 0x99, 0xFF, 90));
        }
    }
    for (const Placed &placed : std::as_const(m_placed))
        if (!placed.inHeader)
            drawEvent(painter, placed.rect.translated(0, top), placed.occurrence,
                      settings().dayShowTimes ? EventTimes::StartAndFinish : EventTimes::None);
    // The present moment.
    const int todayColumn = int(m_days.indexOf(today));
    if (todayColumn >= 0) {
        const QTime now = Platform::Clock::timeNow();
        if (now >= dayStart() && (dayEnd() == QTime(0, 0) || now < dayEnd())) {
            const QRect line = visual(QRect(dayLeft(todayColumn), top + yOfTime(now),
                                            dayWidth(todayColumn), 2));
            painter.fillRect(line, QColor(0xE0, 0x30, 0x30));
        }
    }
    // The ruler.
    const QRect ruler = visual(QRect(0, header, RulerWidth, height - header));
    painter.fillRect(ruler, palette().window());
    for (int i = 0; i < slotCount(); ++i) {
        const QTime time = dayStart().addSecs(i * slot * 60);
        const int y = top + i * SlotHeight;
        const bool hour = time.minute() == 0;
        if (!hour && !settings().dayRulerMinutes)
            continue;
        painter.setPen(lineColor().darker(115));
        const QRect mark = visual(QRect(hour ? 4 : RulerWidth / 2, y, hour ? RulerWidth - 8
                                                                           : RulerWidth / 2 - 4, 1));
        painter.drawLine(mark.left(), y, mark.right(), y);
        QFont font = painter.font();
        font.setBold(hour);
        font.setPointSizeF(hour ? font.pointSizeF() : font.pointSizeF() * 0.85);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString text = hour && !settings().dayRulerMinutes
            ? time.toString(QStringLiteral("H")) + s(":00") : time.toString(QStringLiteral("HH:mm"));
        painter.drawText(visual(QRect(2, y + 1, RulerWidth - 8, SlotHeight - 2)),
                         Qt::AlignVCenter | Qt::AlignHCenter, text);
        // The next round derives its size from the painter's font, so without this reset the
        // factor 0.85 would build up from label to label.
        painter.setFont(this->font());
    }
    painter.setClipping(false);

    // The titles and the all-day band.
    painter.fillRect(visual(QRect(0, 0, width, header)), palette().window());
    drawHeader(painter, QRect(0, 0, RulerWidth, header), QString());
    for (int c = 0; c < m_days.size(); ++c) {
        drawHeader(painter, QRect(dayLeft(c), 0, dayWidth(c), DayTitleHeight),
                   dayTitle(m_days[c], dayWidth(c)), m_days[c] == today);
        if (!settings().dayAllDayArea)
            continue;
        const QRect band(dayLeft(c), DayTitleHeight, dayWidth(c), header - DayTitleHeight);
        const bool chosen = !selected.occurrence && selected.allDay
            && selected.start.date() == m_days[c];
        painter.fillRect(visual(band), chosen ? QColor(0xCC, 0xE0, 0xFF) : freeColor().darker(104));
        painter.setPen(lineColor());
        painter.drawRect(visual(band).adjusted(0, 0, -1, -1));
    }
    for (const Placed &placed : std::as_const(m_placed))
        if (placed.inHeader)
            drawEvent(painter, placed.rect, placed.occurrence, EventTimes::None);
}

// A point on the ruler, or with no days shown, gives an empty hit. Elsewhere the hit holds either
// an occurrence or the free time under the point.
SchedulerView::Hit DayView::hitTest(const QPoint &position) const
{
    Hit hit;
    const QPoint p = logical(position);
    if (m_days.isEmpty() || p.x() < RulerWidth)
        return hit;
    int column = int(m_days.size()) - 1;
    for (int c = 0; c < m_days.size(); ++c)
        if (p.x() < dayLeft(c + 1)) {
            column = c;
            break;
        }
    const QDate day = m_days[column];
    const int header = headerHeight();
    if (p.y() < header) {
        for (const Placed &placed : m_placed)
            if (placed.inHeader && placed.rect.contains(p)) {
                hit.occurrence = placed.occurrence;
                return hit;
            }
        hit.start = QDateTime(day, QTime(0, 0));
        hit.finish = QDateTime(day.addDays(1), QTime(0, 0));
        hit.allDay = true;
        return hit;
    }
    const QPoint inBody(p.x(), p.y() - bodyTop());
    // Searches backwards because later entries are painted over earlier ones, so the event seen on
    // top is the one found.
    for (auto it = m_placed.crbegin(); it != m_placed.crend(); ++it)
        if (!it->inHeader && it->rect.contains(inBody)) {
            hit.occurrence = it->occurrence;
            return hit;
        }
    const int slot = std::max(5, settings().minutesPerSlot);
    // A point below the last slot counts as the last slot. With a start of 08:00 and 30 minute
    // slots, index 3 gives 09:30 to 10:00.
    const int index = std::clamp(inBody.y() / SlotHeight, 0, slotCount() - 1);
    hit.start = QDateTime(day, dayStart()).addSecs(qint64(index) * slot * 60);
    hit.finish = hit.start.addSecs(qint64(slot) * 60);
    return hit;
}

// An occurrence placed in several day columns yields its first piece; one that is not placed
// yields an empty rectangle.
QRect DayView::occurrenceRect(const Occurrence &occurrence) const
{
    for (const Placed &placed : m_placed)
        if (placed.occurrence == occurrence)
            return toViewport(placed);
    return {};
}

} // namespace Platform
