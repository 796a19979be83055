#pragma once

#include "schedulerevent.h"
#include "schedulersettings.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRect>

#include <optional>

namespace Platform {

class SchedulerStorage;

// The base of the scheduler's calendar views (day, week, month, time grid, year). A view shows
// the occurrences of its date range, read from the storage and read again whenever the storage
// changes, and lets the user pick a time or an event: a click selects, a double click or Enter
// asks for an editor, Delete asks to delete, the context menu offers both.
//
// Views lay themselves out in reading order (first day at the right in a right-to-left
// window): subclasses compute rectangles as if reading left to right and pass them through
// visual(), which mirrors them for right to left; points go the other way through logical().
class SchedulerView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // What lies under a point: an occurrence, or a stretch of time (and whether it is the
    // all-day part of a day).
    struct Hit
    {
        std::optional<Occurrence> occurrence;
        QDateTime start;
        QDateTime finish;
        bool allDay = false;
        bool isValid() const { return occurrence.has_value() || start.isValid(); }
    };

    SchedulerView(SchedulerStorage &storage, const SchedulerSettings &settings,
                  QWidget *parent = nullptr);
    ~SchedulerView() override;

    // Shows the range that holds `date` as the view reckons it (a day, a week, a month...).
    virtual void showDate(const QDate &date) = 0;
    // The days the view shows, and the range its occurrences are read for.
    virtual QDate firstDate() const = 0;
    virtual QDate lastDate() const = 0;
    virtual Hit hitTest(const QPoint &position) const = 0;
    // Where an occurrence is drawn (first piece), in viewport coordinates; empty when hidden.
    virtual QRect occurrenceRect(const Occurrence &occurrence) const = 0;
    // Moves the view to the previous or next range (-1, +1).
    virtual void step(int direction) = 0;

    const QList<Occurrence> &occurrences() const { return m_occurrences; }
    // Reads the occurrences again and repaints.
    void reload();
    // Lays out and repaints after a settings change.
    virtual void settingsChanged();

    // The selection: a stretch of time or one occurrence.
    const Hit &selection() const { return m_selection; }
    void setSelection(const Hit &selection);
    // Forgets the selection (the view moved to other days).
    void clearSelection();
    QDate selectedDate() const;

    // Rectangles in reading order <-> the viewport.
    QRect visual(const QRect &logical) const;
    QPoint logical(const QPoint &visualPoint) const;

    // The colour an occurrence is painted in (its label, or the default).
    static QColor eventColor(const Occurrence &occurrence);
    // The text an occurrence shows: its subject, place in parentheses, times when asked.
    static QString eventText(const Occurrence &occurrence, bool withTimes, bool withFinish = true);
    // The title of a day that fits `width` with this font: the weekday with the whole date,
    // with the day and month, with the day, or the day alone.
    QString dayTitle(const QDate &day, int width) const;

signals:
    void selectionChanged();
    // The user asks to edit an occurrence, or to add an event over a stretch of time.
    void editRequested(const Platform::Occurrence &occurrence);
    void newRequested(const QDateTime &start, const QDateTime &finish, bool allDay);
    void deleteRequested(const Platform::Occurrence &occurrence);
    // The context menu at a point of the view (after the selection moved there).
    void contextMenuRequested(const QPoint &globalPosition);
    // The days shown changed (moving through ranges).
    void rangeChanged();

protected:
    const SchedulerSettings &settings() const { return m_settings; }
    SchedulerStorage &storage() const { return m_storage; }
    // Lays the view out after the occurrences or the size changed.
    virtual void layoutView() {}

    // Paints an event box: its colour, a frame, its text (clipped), the selection mark.
    enum class EventTimes { None, Start, StartAndFinish };
    void drawEvent(QPainter &painter, const QRect &rect, const Occurrence &occurrence,
                   EventTimes times) const;
    // Paints a header cell in the chosen look.
    void drawHeader(QPainter &painter, const QRect &rect, const QString &text,
                    bool highlighted = false) const;
    bool isSelected(const Occurrence &occurrence) const;
    // Day cells of the week and month views: a title strip, then one line per occurrence of
    // the day in order, as many as fit. Rectangles are logical.
    static constexpr int CellTitleHeight = 20;
    static constexpr int CellLineHeight = 18;
    QList<Occurrence> occurrencesOn(const QDate &day) const;
    QList<QPair<QRect, Occurrence>> dayCellLines(const QRect &cell, const QDate &day) const;
    void drawDayCell(QPainter &painter, const QRect &cell, const QDate &day,
                     const QString &title, bool dimmed) const;
    Hit dayCellHit(const QRect &cell, const QDate &day, const QPoint &logicalPoint) const;
    QColor workColor() const;
    QColor freeColor() const;
    QColor lineColor() const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Wheel over a view without scrolling moves to the previous or next range.
    void stepOnWheel(QWheelEvent *event);
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    SchedulerStorage &m_storage;
    const SchedulerSettings &m_settings;
    QList<Occurrence> m_occurrences;
    Hit m_selection;
    bool m_stale = false;
};

// Places overlapping events side by side: for each occurrence (by index of the list given),
// its column and the number of columns of its group.
struct OverlapColumn
{
    int column = 0;
    int columns = 1;
};
QList<OverlapColumn> overlapColumns(const QList<QPair<QDateTime, QDateTime>> &spans);

} // namespace Platform
