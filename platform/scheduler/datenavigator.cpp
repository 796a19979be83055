/*
 * Draws a column of month grids where days can be picked by click or drag, and reports the picked
 * range through daysSelected. Painting and hit testing share one geometry: monthRect and
 * firstCellOf place a day in left-to-right coordinates, visual mirrors it for right-to-left
 * layouts, and dateAt searches the same rectangles that paintEvent fills. The days with events are
 * kept in m_busyDays, read again when the shown months or the storage change, so that painting
 * never queries the storage. Mouse presses, moves and releases share m_anchor and m_dragging.
 */
#include "datenavigator.h"

#include "recurrencerule.h"
#include "schedulerstorage.h"

#include "platform/clock.h"
#include "platform/errors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Platform {

namespace {

constexpr int WeekdayRowHeight = 16;
constexpr int Margin = 6;
constexpr int ArrowWidth = 22;

// Takes the day as QDate numbers it, 1 for Monday to 7 for Sunday.
QString dayLetter(int dayOfWeek)
{
    static const char *const letters[] = {"ن", "ث", "ر", "خ", "ج", "س", "ح"};
    return QString::fromUtf8(letters[(dayOfWeek - 1) % 7]);
}

} // namespace

DateNavigator::DateNavigator(SchedulerStorage &storage, const SchedulerSettings &settings,
                             QWidget *parent)
    : QWidget(parent)
    , m_storage(storage)
    , m_settings(settings)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    const QDate today = Platform::Clock::today();
    m_firstMonth = QDate(today.year(), today.month(), 1);
    m_selectionStart = m_selectionEnd = today;
    // The busy days must be read before the repaint, which draws from m_busyDays alone.
    connect(&m_storage, &SchedulerStorage::changed, this, [this] {
        readBusyDays();
        update();
    });
    // Needs m_firstMonth, which sets the range to read.
    readBusyDays();
}

DateNavigator::~DateNavigator() = default;

QSize DateNavigator::sizeHint() const
{
    // Six rows are reserved for each month because the longest case needs them: 31 days after 6
    // leading blanks end at index 36, in the sixth row.
    return QSize(7 * CellWidth + 2 * Margin,
                 Months * (TitleHeight + WeekdayRowHeight + 6 * CellHeight + Margin) + Margin);
}

// Keeps m_firstMonth on the first of a month; the grid arithmetic and dateAt count days from
// there. The selection is left as it is, even when it scrolls out of view.
void DateNavigator::setFirstMonth(const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    if (first == m_firstMonth)
        return;
    m_firstMonth = first;
    readBusyDays();
    update();
}

// Emits nothing; callers that want listeners to know emit daysSelected themselves. The view
// scrolls only when the start of the range is outside the shown months, so the end may stay out of
// sight.
void DateNavigator::setSelection(const QDate &first, const QDate &last)
{
    m_selectionStart = std::min(first, last);
    m_selectionEnd = std::max(first, last);
    const QDate lastShown = m_firstMonth.addMonths(Months).addDays(-1);
    if (m_selectionStart < m_firstMonth || m_selectionStart > lastShown)
        setFirstMonth(m_selectionStart);
    update();
}

void DateNavigator::readBusyDays()
{
    // An AppError below leaves only the days gathered up to then in bold, and the calendar still
    // works.
    m_busyDays.clear();
    const QDateTime from(firstCellOf(m_firstMonth), QTime(0, 0));
    const QDateTime to(m_firstMonth.addMonths(Months).addDays(14), QTime(0, 0));
    try {
        for (const Occurrence &o : m_storage.occurrences(from, to)) {
            // An event that ends at midnight does not occupy the day that begins there: from the
            // 3rd at 22:00 to the 4th at 00:00 marks only the 3rd. The test finish > start keeps
            // an event of no length at midnight on its own day.
            QDate last = o.event.finish > o.event.start && o.event.finish.time() == QTime(0, 0)
                ? o.event.finish.date().addDays(-1) : o.event.finish.date();
            // Clipped to the range read, so an event of many years costs no more steps than the
            // days on view.
            for (QDate day = std::max(o.event.start.date(), from.date());
                 day <= last && day < to.date(); day = day.addDays(1))
                m_busyDays.insert(day);
        }
    } catch (const AppError &) {
    }
}

QDate DateNavigator::firstCellOf(const QDate &month) const
{
    // Goes back 0 to 6 days to the start of the week. With weeks from Sunday (7) and a month
    // starting on Wednesday (3), (3 - 7 + 7) % 7 = 3 days back; the + 7 keeps the remainder from
    // being negative.
    return month.addDays(-((month.dayOfWeek() - m_settings.firstDayOfWeek + 7) % 7));
}

QRect DateNavigator::monthRect(int index) const
{
    const int height = TitleHeight + WeekdayRowHeight + 6 * CellHeight;
    return QRect(Margin, Margin + index * (height + Margin), 7 * CellWidth, height);
}

// Mirrors across the whole widget width: at width 200, x = 6 with width 22 becomes 200 - 6 - 22 =
// 172. Apply it once only, as a second call undoes the first; dayRect's result is already
// mirrored.
QRect DateNavigator::visual(const QRect &logical) const
{
    if (!isRightToLeft())
        return logical;
    return QRect(width() - logical.x() - logical.width(), logical.y(), logical.width(),
                 logical.height());
}

QRect DateNavigator::dayRect(const QDate &day) const
{
    for (int m = 0; m < Months; ++m) {
        const QDate month = m_firstMonth.addMonths(m);
        if (day.year() != month.year() || day.month() != month.month())
            continue;
        // The index counts cells from the grid's top corner. If the 1st has index 3, the 15th has
        // 17: column 3, row 2.
        const qint64 index = firstCellOf(month).daysTo(day);
        const QRect area = monthRect(m);
        return visual(QRect(area.x() + int(index % 7) * CellWidth,
                            area.y() + TitleHeight + WeekdayRowHeight + int(index / 7) * CellHeight,
                            CellWidth, CellHeight));
    }
    // A day outside the shown months gets an empty rectangle, which contains no point.
    return {};
}

// Gives an invalid date for the titles, margins and blank cells; the mouse handlers rely on that
// to ignore them.
QDate DateNavigator::dateAt(const QPoint &position) const
{
    for (int m = 0; m < Months; ++m) {
        const QDate month = m_firstMonth.addMonths(m);
        for (int d = 0; d < month.daysInMonth(); ++d) {
            const QDate day = month.addDays(d);
            if (dayRect(day).contains(position))
                return day;
        }
    }
    return {};
}

void DateNavigator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    painter.fillRect(rect(), palette().base());
    const QDate today = Platform::Clock::today();
    QFont bold = font();
    bold.setBold(true);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    for (int m = 0; m < Months; ++m) {
        const QDate month = m_firstMonth.addMonths(m);
        const QRect area = monthRect(m);
        const QRect title = visual(QRect(area.x(), area.y(), area.width(), TitleHeight - 2));
        painter.fillRect(title, QColor(0xDD, 0xE7, 0xF5));
        painter.setPen(Qt::black);
        painter.setFont(bold);
        painter.drawText(title, Qt::AlignCenter,
                         arabicMonthName(month.month()) + QLatin1Char(' ')
                             + QString::number(month.year()));
        if (m == 0) {
            // Earlier months at the reading start, later ones at the end.
            painter.drawText(visual(QRect(area.x(), area.y(), ArrowWidth, TitleHeight - 2)),
                             Qt::AlignCenter, isRightToLeft() ? QStringLiteral("▶") : QStringLiteral("◀"));
            painter.drawText(visual(QRect(area.right() - ArrowWidth + 1, area.y(), ArrowWidth,
                                          TitleHeight - 2)),
                             Qt::AlignCenter, isRightToLeft() ? QStringLiteral("◀") : QStringLiteral("▶"));
        }
        painter.setFont(small);
        for (int c = 0; c < 7; ++c) {
            // Wraps within 1 to 7: with 7 as the first day, the columns give 7, 1, 2 up to 6.
            const int dayOfWeek = (m_settings.firstDayOfWeek - 1 + c) % 7 + 1;
            painter.setPen(m_settings.isWorkingDay(dayOfWeek) ? QColor(0x40, 0x40, 0x40)
                                                              : QColor(0xC0, 0x30, 0x30));
            painter.drawText(visual(QRect(area.x() + c * CellWidth, area.y() + TitleHeight,
                                          CellWidth, WeekdayRowHeight)),
                             Qt::AlignCenter, dayLetter(dayOfWeek));
        }
        for (int d = 0; d < month.daysInMonth(); ++d) {
            const QDate day = month.addDays(d);
            const QRect cell = dayRect(day);
            // The fill comes first so that today's frame and the number stay visible on a selected
            // day.
            if (day >= m_selectionStart && day <= m_selectionEnd)
                painter.fillRect(cell, QColor(0xB4, 0xD2, 0xF5));
            if (day == today) {
                painter.setPen(QColor(0xC0, 0x30, 0x30));
                // drawRect paints one pixel beyond the width and height, so the rectangle is
                // shrunk to keep the frame inside its cell.
                painter.drawRect(cell.adjusted(1, 0, -2, -1));
            }
            painter.setFont(m_busyDays.contains(day) ? bold : font());
            painter.setPen(Qt::black);
            painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
        }
        painter.setFont(font());
    }
}

void DateNavigator::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QRect area = monthRect(0);
    // Must match the arrow places in paintEvent, mirroring included. Both arrows sit on the first
    // month's title but move all the months by one.
    const QRect before = visual(QRect(area.x(), area.y(), ArrowWidth, TitleHeight));
    const QRect after = visual(QRect(area.right() - ArrowWidth + 1, area.y(), ArrowWidth,
                                     TitleHeight));
    if (before.contains(point)) {
        setFirstMonth(m_firstMonth.addMonths(-1));
        return;
    }
    if (after.contains(point)) {
        setFirstMonth(m_firstMonth.addMonths(1));
        return;
    }
    const QDate day = dateAt(point);
    if (!day.isValid())
        return;
    if (event->modifiers() & Qt::ShiftModifier && m_selectionStart.isValid()) {
        setSelection(m_selectionStart, day);
        emit daysSelected(m_selectionStart, m_selectionEnd);
        return;
    }
    // The anchor stays fixed during the drag while the range is rebuilt around it: from the 10th,
    // moving to the 7th gives 7 to 10, then to the 12th gives 10 to 12.
    m_anchor = day;
    m_dragging = true;
    m_selectionStart = m_selectionEnd = day;
    update();
}

void DateNavigator::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QDate day = dateAt(event->position().toPoint());
    // Over a gap the last valid range stays.
    if (!day.isValid())
        return;
    m_selectionStart = std::min(m_anchor, day);
    m_selectionEnd = std::max(m_anchor, day);
    update();
}

void DateNavigator::mouseReleaseEvent(QMouseEvent *)
{
    // Presses on an arrow or with Shift never set m_dragging, so their release emits nothing more.
    // A plain click ends here too, as a range of one day.
    if (!m_dragging)
        return;
    m_dragging = false;
    emit daysSelected(m_selectionStart, m_selectionEnd);
}

} // namespace Platform
