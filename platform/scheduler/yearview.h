#pragma once

#include "schedulerview.h"

namespace Platform {

// The year view: the twelve months one under the other, each day in the column of its weekday
// (weeks from the settings' first day, so a month takes up to 37 columns), the days off
// shaded, and the events of each month as thin bars across the days they cover. When the
// settings ask, only all-day events are shown.
class YearView : public SchedulerView
{
    Q_OBJECT

public:
    static constexpr int MonthTitleWidth = 72;
    static constexpr int WeekdayRowHeight = 22;
    static constexpr int Columns = 37;
    static constexpr int BarHeight = 6;

    YearView(SchedulerStorage &storage, const SchedulerSettings &settings,
             QWidget *parent = nullptr);
    ~YearView() override;

    void showDate(const QDate &date) override;
    QDate firstDate() const override { return m_year > 0 ? QDate(m_year, 1, 1) : QDate(); }
    QDate lastDate() const override { return m_year > 0 ? QDate(m_year, 12, 31) : QDate(); }
    Hit hitTest(const QPoint &position) const override;
    QRect occurrenceRect(const Occurrence &occurrence) const override;
    void step(int direction) override;

    int year() const { return m_year; }
    // The logical rectangle of a day.
    QRect dayCell(const QDate &day) const;

protected:
    void layoutView() override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override { stepOnWheel(event); }

private:
    struct Placed
    {
        QRect rect;
        Occurrence occurrence;
    };

    int columnOf(const QDate &day) const;
    int columnWidth() const;
    int rowTop(int month) const;
    int rowHeight(int month) const;

    int m_year = 0;
    QList<Placed> m_placed;
};

} // namespace Platform
