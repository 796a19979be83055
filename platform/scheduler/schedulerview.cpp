/*
 * Gives the calendar views their shared behaviour: one cached list of occurrences, one selection,
 * and the painting and hit-testing helpers that work on both. A change in the storage leads to
 * reload(), which refills the list for firstDate() to lastDate(), drops a selected occurrence that
 * is gone, and calls the subclass's layoutView() before repainting. Input takes the other way: a
 * point goes through the subclass's hitTest() into setSelection(), and editing or deleting is only
 * asked for by signals, so nothing here writes to the storage. Geometry stays in reading order
 * until a drawing helper mirrors it with visual(). overlapColumns() stands apart and works on
 * plain time spans.
 */
#include "schedulerview.h"

#include "recurrencerule.h"
#include "schedulerstorage.h"

#include "platform/clock.h"
#include "platform/errors.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QWheelEvent>

#include <algorithm>

namespace Platform {

namespace {

// Decodes as UTF-8 so that the Arabic and symbol literals below come out whole; read as Latin-1,
// each of their characters would break into several.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QColor DefaultEventColor(0xFF, 0xFF, 0xFF);

// The switch has no default label, so a compiler can warn when a state is added without a colour.
// A value outside the enumerators falls through to the last line and is drawn as Busy.
QColor stateColor(SchedulerEvent::State state)
{
    switch (state) {
    case SchedulerEvent::State::Free:
        return QColor(0xFF, 0xFF, 0xFF);
    case SchedulerEvent::State::Tentative:
        return QColor(0x9C, 0xC2, 0xF0);
    case SchedulerEvent::State::Busy:
        return QColor(0x3A, 0x6E, 0xC6);
    case SchedulerEvent::State::OutOfOffice:
        return QColor(0x8E, 0x44, 0xAD);
    }
    return QColor(0x3A, 0x6E, 0xC6);
}

} // namespace

// Sweeps the spans by start time and gives each the first column already free at its start.
// Example: 9:00-10:00 takes column 0, 9:30-11:00 column 1, and 10:00-10:30 column 0 again, since
// that one ended at 10:00; all three report 2 columns. A span starting at 11:00 would open a new
// group with a single column.
QList<OverlapColumn> overlapColumns(const QList<QPair<QDateTime, QDateTime>> &spans)
{
    QList<OverlapColumn> result(spans.size());
    QList<int> order(spans.size());
    for (int i = 0; i < spans.size(); ++i)
        order[i] = i;
    // Sorts indexes rather than spans, because the result must line up with the list given. Being
    // stable, it lets spans with the same start take their columns in the order they came in.
    std::stable_sort(order.begin(), order.end(), [&spans](int a, int b) {
        return spans[a].first < spans[b].first;
    });
    // Events are placed group by group; a group ends where nothing running reaches on.
    QList<int> group;
    QList<QDateTime> columnEnds;
    QDateTime groupEnd;
    // The width of a group is known only once its last event is placed, so the column count is
    // written back to all its members here.
    auto closeGroup = [&] {
        for (int i : group)
            result[i].columns = int(columnEnds.size());
        group.clear();
        columnEnds.clear();
    };
    for (int i : order) {
        // A span of 9:00-9:00 is treated as 9:00-9:01, so two such events at the same moment get
        // separate columns instead of covering each other.
        const QDateTime start = spans[i].first;
        // An event without duration still takes a moment of its column.
        const QDateTime end = std::max(spans[i].second, start.addSecs(60));
        // Ends are exclusive: an event that starts exactly when the group ends belongs to the next
        // group, and may use the full width.
        if (!group.isEmpty() && start >= groupEnd)
            closeGroup();
        int column = 0;
        while (column < columnEnds.size() && columnEnds[column] > start)
            ++column;
        if (column == columnEnds.size())
            columnEnds.append(end);
        else
            columnEnds[column] = end;
        result[i].column = column;
        group.append(i);
        // The first event of a group sets the end alone, since groupEnd is still unset or left
        // from the group before. Later ones can only push it out: a short event inside a long one
        // must not end the group early.
        groupEnd = group.size() == 1 ? end : std::max(groupEnd, end);
    }
    // No later event closes the last group; without this its members would keep the default of 1
    // column.
    closeGroup();
    return result;
}

SchedulerView::SchedulerView(SchedulerStorage &storage, const SchedulerSettings &settings,
                             QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_storage(storage)
    , m_settings(settings)
{
    // Takes focus by Tab as well as by click, which keyPressEvent() needs to work without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(false);
    // A view out of sight reads its occurrences again when it is next shown.
    connect(&m_storage, &SchedulerStorage::changed, this, [this] {
        if (isVisible())
            reload();
        else
            m_stale = true;
    });
}

SchedulerView::~SchedulerView() = default;

// Catches up on changes that came while the view was hidden. m_stale starts out false, so showing
// a new view does not by itself read anything; that takes a call to reload().
void SchedulerView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (m_stale)
        reload();
}

void SchedulerView::reload()
{
    m_stale = false;
    // Without a date there is no range to ask for, so the list and layout stay as they are.
    if (!firstDate().isValid())
        return;
    try {
        // lastDate() is itself shown, so the range ends at the midnight after it: a week of the
        // 3rd to the 9th is read from the 3rd 00:00 to the 10th 00:00.
        m_occurrences = m_storage.occurrences(QDateTime(firstDate(), QTime(0, 0)),
                                              QDateTime(lastDate().addDays(1), QTime(0, 0)));
    } catch (const AppError &) {
        m_occurrences.clear();   // nothing to show from a database that cannot be read
    }
    // The selection holds its own copy of the occurrence, which may have been deleted or changed
    // meanwhile. It survives only while an equal one is in the new list; a stretch of time is
    // kept, as it does not depend on the events.
    if (m_selection.occurrence && !m_occurrences.contains(*m_selection.occurrence)) {
        m_selection.occurrence.reset();
        if (!m_selection.start.isValid())
            m_selection = Hit{};
    }
    // Must follow the refill, as subclasses place what is in m_occurrences, and come before the
    // repaint that uses those places.
    layoutView();
    viewport()->update();
}

// The settings are held by reference, so new values are already visible here. Only the layout is
// redone; the occurrences are not read again.
void SchedulerView::settingsChanged()
{
    layoutView();
    viewport()->update();
}

void SchedulerView::setSelection(const Hit &selection)
{
    m_selection = selection;
    viewport()->update();
    emit selectionChanged();
}

// Stays silent when nothing is selected, so listeners hear of it only when a selection was really
// dropped.
void SchedulerView::clearSelection()
{
    if (!m_selection.isValid())
        return;
    m_selection = Hit{};
    viewport()->update();
    emit selectionChanged();
}

// An occurrence answers with the day it starts, which can lie before firstDate() when it runs into
// the range from earlier.
QDate SchedulerView::selectedDate() const
{
    if (m_selection.occurrence)
        return m_selection.occurrence->event.start.date();
    if (m_selection.start.isValid())
        return m_selection.start.date();
    return firstDate();
}

QRect SchedulerView::visual(const QRect &logical) const
{
    if (!isRightToLeft())
        return logical;
    // In a viewport 700 wide, a rectangle at x 0 and 100 wide moves to x 600. Applying it twice
    // gives the first rectangle back, so a rectangle must be mirrored exactly once before
    // painting.
    return QRect(viewport()->width() - logical.x() - logical.width(), logical.y(),
                 logical.width(), logical.height());
}

QPoint SchedulerView::logical(const QPoint &visualPoint) const
{
    if (!isRightToLeft())
        return visualPoint;
    // The extra 1 is there because pixels run from 0 to width - 1: at width 700, x 699 becomes 0
    // and x 600 becomes 99, the last pixel of a 100 wide rectangle at 0.
    return QPoint(viewport()->width() - 1 - visualPoint.x(), visualPoint.y());
}

QColor SchedulerView::eventColor(const Occurrence &occurrence)
{
    const int color = occurrence.event.labelColor;
    // A label of 0 means no colour of its own, so a pure black label shows as the default white.
    // Other values are read as 0xRRGGBB and made opaque.
    return color ? QColor::fromRgb(QRgb(color) | 0xFF000000u) : DefaultEventColor;
}

// Builds, for example, "09:00-10:00 Caption (Place) ↻", where the arrow marks an occurrence of a
// series. All-day events get no times even when asked, and withFinish matters only together with
// withTimes.
QString SchedulerView::eventText(const Occurrence &occurrence, bool withTimes, bool withFinish)
{
    const SchedulerEvent &e = occurrence.event;
    QString text = e.caption.trimmed().isEmpty() ? s("(بلا موضوع)") : e.caption.trimmed();
    if (!e.location.trimmed().isEmpty())
        text += s(" (") + e.location.trimmed() + QLatin1Char(')');
    if (withTimes && !e.isAllDay()) {
        QString times = e.start.toString(QStringLiteral("HH:mm"));
        if (withFinish)
            times += QLatin1Char('-') + e.finish.toString(QStringLiteral("HH:mm"));
        // The times keep their own order inside the right-to-left line.
        text = QChar(0x2066) + times + QChar(0x2069) + QLatin1Char(' ') + text;
    }
    if (occurrence.isOfSeries())
        text += s(" ↻");
    return text;
}

// Tries the titles from longest to shortest and takes the first that fits with 8 pixels to spare:
// at width 100 the text may measure 92. The bare day number is the last resort and is returned
// without measuring.
QString SchedulerView::dayTitle(const QDate &day, int width) const
{
    const QString name = arabicDayName(day.dayOfWeek());
    const QString candidates[] = {
        name + QLatin1Char(' ') + day.toString(QStringLiteral("dd/MM/yyyy")),
        name + QLatin1Char(' ') + day.toString(QStringLiteral("dd/MM")),
        name + QLatin1Char(' ') + QString::number(day.day()),
        day.toString(QStringLiteral("dd/MM")),
    };
    for (const QString &title : candidates)
        if (fontMetrics().horizontalAdvance(title) + 8 <= width)
            return title;
    return QString::number(day.day());
}

bool SchedulerView::isSelected(const Occurrence &occurrence) const
{
    return m_selection.occurrence && *m_selection.occurrence == occurrence;
}

QColor SchedulerView::workColor() const
{
    return settings().look == SchedulerSettings::Look::Office2003 ? QColor(0xFF, 0xFF, 0xFF)
                                                                  : QColor(0xFF, 0xFF, 0xD5);
}

QColor SchedulerView::freeColor() const
{
    return settings().look == SchedulerSettings::Look::Office2003 ? QColor(0xE6, 0xED, 0xF7)
                                                                  : QColor(0xFF, 0xF4, 0xBC);
}

QColor SchedulerView::lineColor() const
{
    return settings().look == SchedulerSettings::Look::UltraFlat ? QColor(0xE4, 0xE4, 0xE4)
                                                                 : QColor(0xC8, 0xC8, 0xC8);
}

// Takes the rectangle in reading order and mirrors it itself; callers must not pass it through
// visual() first. Boxes under 3 pixels either way have no room inside the frame and are skipped.
void SchedulerView::drawEvent(QPainter &painter, const QRect &rect, const Occurrence &occurrence,
                              EventTimes times) const
{
    if (rect.width() < 3 || rect.height() < 3)
        return;
    const QRect box = visual(rect);
    painter.save();
    painter.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 1));
    painter.setBrush(eventColor(occurrence));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1 to
    // stay inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    // The state strip at the reading start of the box.
    const QRect strip = visual(QRect(rect.x(), rect.y(), 5, rect.height()));
    painter.fillRect(strip.adjusted(1, 1, -1, -1), stateColor(occurrence.event.state));
    painter.setPen(Qt::black);
    // The inset of 8 clears the 5 pixel state strip. Like the strip, it is taken from the
    // unmirrored rectangle, so that it lands on the reading side in both directions.
    const QRect textRect = visual(rect.adjusted(8, 1, -3, -1));
    const bool lines = rect.height() > 2 * fontMetrics().height();
    // visualAlignment() settles the side and marks it absolute, so the painter does not swap it a
    // second time in a right-to-left window.
    const int flags = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading))
        | (lines ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter);
    QString text = eventText(occurrence, times != EventTimes::None,
                             times == EventTimes::StartAndFinish);
    if (!lines)   // one line: what does not fit ends in an ellipsis
        text = fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    // Intersecting keeps a clip the caller may have set, so boxes do not paint outside it.
    painter.setClipRect(box.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    painter.drawText(textRect, flags, text);
    if (isSelected(occurrence)) {
        // The text clip has to go first, or it would cut the outer pixel of the 2 pixel selection
        // frame. The new save() pairs with the restore() at the end.
        painter.restore();
        painter.save();
        painter.setPen(QPen(QColor(0x10, 0x10, 0x10), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(1, 1, -1, -1));
    }
    painter.restore();
}

void SchedulerView::drawHeader(QPainter &painter, const QRect &rect, const QString &text,
                               bool highlighted) const
{
    const QRect box = visual(rect);
    painter.save();
    if (settings().nativeStyle) {
        QStyleOptionHeader option;
        // initFrom() fills in the widget's own rectangle and state, so the header's values have to
        // be set after it.
        option.initFrom(this);
        option.rect = box;
        option.text = text;
        option.textAlignment = Qt::AlignCenter;
        option.state |= highlighted ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        painter.restore();
        return;
    }
    switch (settings().look) {
    case SchedulerSettings::Look::Flat:
        painter.fillRect(box, highlighted ? QColor(0xF7, 0xD0, 0x8A) : QColor(0xEC, 0xE9, 0xD8));
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        break;
    case SchedulerSettings::Look::Standard: {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, highlighted ? QColor(0xFF, 0xE4, 0xB0) : QColor(0xFA, 0xFA, 0xFA));
        gradient.setColorAt(1, highlighted ? QColor(0xF5, 0xC0, 0x6A) : QColor(0xDC, 0xDC, 0xDC));
        painter.fillRect(box, gradient);
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        break;
    }
    case SchedulerSettings::Look::UltraFlat:
        painter.fillRect(box, highlighted ? QColor(0xFB, 0xE3, 0xB6) : QColor(0xF3, 0xF3, 0xF3));
        break;
    case SchedulerSettings::Look::Office2003: {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, highlighted ? QColor(0xFF, 0xDB, 0x94) : QColor(0xE3, 0xEF, 0xFF));
        gradient.setColorAt(1, highlighted ? QColor(0xF7, 0xB6, 0x4C) : QColor(0xAF, 0xD2, 0xFF));
        painter.fillRect(box, gradient);
        painter.setPen(QColor(0x6F, 0x9D, 0xD9));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        break;
    }
    }
    painter.setPen(settings().look == SchedulerSettings::Look::Office2003 ? QColor(0x15, 0x42, 0x8B)
                                                                          : Qt::black);
    painter.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignCenter, text);
    painter.restore();
}

// A day runs from midnight up to, but not including, the next. An event from Monday 22:00 to
// Tuesday 00:00 is not on Tuesday, while one without duration at Tuesday 00:00 is, through the
// test on its start.
QList<Occurrence> SchedulerView::occurrencesOn(const QDate &day) const
{
    const QDateTime from(day, QTime(0, 0));
    const QDateTime to(day.addDays(1), QTime(0, 0));
    QList<Occurrence> found;
    for (const Occurrence &o : m_occurrences)
        if (o.event.start < to && (o.event.finish > from || o.event.start >= from))
            found.append(o);
    // All-day events first, as on every calendar.
    std::stable_sort(found.begin(), found.end(), [](const Occurrence &a, const Occurrence &b) {
        // True sorts before false here; the stable sort keeps the storage's order by start within
        // both halves.
        return a.event.isAllDay() > b.event.isAllDay();
    });
    return found;
}

// Painting and hit testing both take their lines from here, so a click lands on what was drawn. A
// cell at y 0 and 100 high gets lines at 21, 39, 57 and 75; a fifth at 93 would end at 111 and is
// left out.
QList<QPair<QRect, Occurrence>> SchedulerView::dayCellLines(const QRect &cell,
                                                            const QDate &day) const
{
    QList<QPair<QRect, Occurrence>> lines;
    int y = cell.y() + CellTitleHeight + 1;
    for (const Occurrence &o : occurrencesOn(day)) {
        // QRect::bottom() is the last row inside the cell, so the edge to compare with is one
        // further.
        if (y + CellLineHeight > cell.bottom() + 1)
            break;
        lines.append({QRect(cell.x() + 2, y, cell.width() - 4, CellLineHeight - 1), o});
        y += CellLineHeight;
    }
    return lines;
}

void SchedulerView::drawDayCell(QPainter &painter, const QRect &cell, const QDate &day,
                                const QString &title, bool dimmed) const
{
    const bool working = settings().isWorkingDay(day.dayOfWeek());
    QColor background = working ? workColor() : freeColor();
    if (dimmed)
        background = background.darker(106);
    // The finish is exclusive, so a second is taken off before its day is looked at: a selection
    // from the 4th 00:00 to the 5th 00:00 marks only the 4th. A selected occurrence does not mark
    // the cell; drawEvent() frames it instead.
    const bool selected = !selection().occurrence && selection().start.isValid()
        && selection().start.date() <= day && day < selection().finish.addSecs(-1).date().addDays(1);
    painter.fillRect(visual(cell), selected ? QColor(0xCC, 0xE0, 0xFF) : background);
    painter.setPen(lineColor());
    painter.drawRect(visual(cell).adjusted(0, 0, -1, -1));
    drawHeader(painter, QRect(cell.x(), cell.y(), cell.width(), CellTitleHeight), title,
               day == Platform::Clock::today());
    const QList<QPair<QRect, Occurrence>> lines = dayCellLines(cell, day);
    // Start times where the cell leaves room for them.
    const EventTimes times = cell.width() >= 150 ? EventTimes::Start : EventTimes::None;
    for (const auto &line : lines)
        drawEvent(painter, line.first, line.second, times);
    // Counts what dayCellLines() left out: 7 occurrences with room for 4 show "+3".
    const int hidden = int(occurrencesOn(day).size() - lines.size());
    if (hidden > 0) {
        painter.setPen(QColor(0x30, 0x30, 0x30));
        const QRect more = visual(QRect(cell.x() + 2, cell.bottom() - 14, cell.width() - 4, 14));
        painter.drawText(more, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignTrailing))
                                   | Qt::AlignVCenter,
                         s("+") + QString::number(hidden));
    }
}

// Expects a point already passed through logical(), and does not test that it is inside the cell;
// that is up to the caller. A point on no line, the title strip included, stands for the whole
// day.
SchedulerView::Hit SchedulerView::dayCellHit(const QRect &cell, const QDate &day,
                                             const QPoint &logicalPoint) const
{
    Hit hit;
    for (const auto &line : dayCellLines(cell, day))
        if (line.first.contains(logicalPoint)) {
            hit.occurrence = line.second;
            return hit;
        }
    hit.start = QDateTime(day, QTime(0, 0));
    hit.finish = QDateTime(day.addDays(1), QTime(0, 0));
    hit.allDay = true;
    return hit;
}

// A press where hitTest() finds nothing leaves the selection as it was.
void SchedulerView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.isValid())
        setSelection(hit);
    QAbstractScrollArea::mousePressEvent(event);
}

void SchedulerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Hit hit = hitTest(event->position().toPoint());
    if (!hit.isValid())
        return;
    // Selecting comes before the request, so a listener that asks for selection() sees what was
    // double-clicked.
    setSelection(hit);
    if (hit.occurrence)
        emit editRequested(*hit.occurrence);
    else
        emit newRequested(hit.start, hit.finish, hit.allDay);
}

void SchedulerView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_selection.occurrence) {
            emit editRequested(*m_selection.occurrence);
        } else if (m_selection.start.isValid()) {
            emit newRequested(m_selection.start, m_selection.finish, m_selection.allDay);
        } else if (firstDate().isValid()) {
            // Nothing picked yet (the keyboard came without a click): a new event on the first
            // day shown, at the start of work, one slot long.
            const QDateTime start(firstDate(), m_settings.workStart);
            // With work starting at 08:00 and slots of 30 minutes this asks for 08:00-08:30. The
            // lower bound of 5 minutes keeps a zero or negative slot setting from giving an empty
            // or reversed event.
            emit newRequested(start, start.addSecs(60 * std::max(5, m_settings.minutesPerSlot)),
                              false);
        }
        return;
    case Qt::Key_Delete:
        if (m_selection.occurrence)
            emit deleteRequested(*m_selection.occurrence);
        // Delete is used up here even when a stretch of time is selected; there is simply nothing
        // to ask for.
        return;
    case Qt::Key_PageUp:
        step(-1);
        return;
    case Qt::Key_PageDown:
        step(1);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void SchedulerView::contextMenuEvent(QContextMenuEvent *event)
{
    const Hit hit = hitTest(event->pos());
    if (hit.isValid())
        setSelection(hit);
    // Sent even when the point hits nothing, in which case the menu applies to the earlier
    // selection, if there is one.
    emit contextMenuRequested(event->globalPos());
}

// Only the places depend on the size, so the occurrences already read are laid out again without
// going to the storage.
void SchedulerView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutView();
}

// Only the sign of the vertical turn counts: away from the user goes back one range, towards the
// user goes on one. A purely sideways turn moves nothing, but is still accepted so that it does
// not pass on to a parent widget.
void SchedulerView::stepOnWheel(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        step(delta > 0 ? -1 : 1);
    event->accept();
}

} // namespace Platform
