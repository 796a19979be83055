#pragma once

#include "schedulerview.h"

namespace Platform {

// The day view: one column per day shown (a day, the working days of a week, or days chosen
// in the date navigator), the hours down a time ruler at the reading start, the slots of
// working hours on working days in a lighter colour, all-day events in a band above the hours
// (or across the whole day when the band is off), and overlapping events side by side. The
// hours scroll; the day titles and the all-day band stay.
class DayView : public SchedulerView
{
    Q_OBJECT

public:
    static constexpr int RulerWidth = 64;
    static constexpr int DayTitleHeight = 24;
    static constexpr int AllDayLineHeight = 20;
    static constexpr int SlotHeight = 24;

    DayView(SchedulerStorage &storage, const SchedulerSettings &settings,
            QWidget *parent = nullptr);
    ~DayView() override;

    void showDate(const QDate &date) override;
    // Shows these days, in order, one column each.
    void showDays(const QList<QDate> &days);
    const QList<QDate> &days() const { return m_days; }
    QDate firstDate() const override;
    QDate lastDate() const override;
    Hit hitTest(const QPoint &position) const override;
    QRect occurrenceRect(const Occurrence &occurrence) const override;
    void step(int direction) override;
    void settingsChanged() override;

    // Scrolls the hours so that `time` is at the top.
    void scrollToTime(const QTime &time);
    // The first and last time of day shown.
    QTime dayStart() const;
    QTime dayEnd() const;   // 00:00 for the end of the day

protected:
    void layoutView() override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Placed
    {
        QRect rect;   // logical; body rectangles measured from the top of the hours
        Occurrence occurrence;
        bool inHeader;
    };

    int headerHeight() const;
    int slotCount() const;
    int dayLeft(int column) const;
    int dayWidth(int column) const;
    int yOfTime(const QTime &time) const;   // within the hours, from their top
    int bodyTop() const;   // where the hours begin in the viewport
    bool showsInBody(const Occurrence &occurrence) const;
    void updateScrollBar();
    QRect toViewport(const Placed &placed) const;

    QList<QDate> m_days;
    QList<Placed> m_placed;
    int m_allDayRows = 0;
};

} // namespace Platform
