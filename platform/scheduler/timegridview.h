#pragma once

#include "schedulerview.h"

namespace Platform {

// The time grid: the days of a week laid along a time scale (a title per day, then its
// hours), each event a bar from its start to its finish, events that overlap in rows one under
// the other. When the settings ask, only the working hours of the working days are shown. The
// scale scrolls sideways.
class TimeGridView : public SchedulerView
{
    Q_OBJECT

public:
    static constexpr int DayRowHeight = 24;
    static constexpr int HourRowHeight = 20;
    static constexpr int HourWidth = 48;
    static constexpr int LaneHeight = 26;

    TimeGridView(SchedulerStorage &storage, const SchedulerSettings &settings,
                 QWidget *parent = nullptr);
    ~TimeGridView() override;

    void showDate(const QDate &date) override;
    QDate firstDate() const override { return m_first; }
    QDate lastDate() const override { return m_first.isValid() ? m_first.addDays(6) : QDate(); }
    Hit hitTest(const QPoint &position) const override;
    QRect occurrenceRect(const Occurrence &occurrence) const override;
    void step(int direction) override;
    void settingsChanged() override;

    // The days on the scale (all seven, or the working days).
    const QList<QDate> &days() const { return m_days; }
    // Scrolls the scale so that `time` of the day `day` is at the reading start.
    void scrollTo(const QDate &day, const QTime &time);

protected:
    void layoutView() override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Placed
    {
        QRect rect;   // logical, along the whole scale
        Occurrence occurrence;
    };

    int firstHour() const;
    int lastHour() const;   // exclusive
    int dayWidth() const;
    int xOf(const QDateTime &moment) const;
    int offset() const;
    QRect shifted(const QRect &rect) const;

    QDate m_first;
    QList<QDate> m_days;
    QList<Placed> m_placed;
};

} // namespace Platform
