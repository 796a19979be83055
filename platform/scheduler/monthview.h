#pragma once

#include "schedulerview.h"

namespace Platform {

// The month view: the weeks that hold the days of a month, a column per weekday from the
// settings' first day under a row of weekday names, each day a cell with its events one per
// line; the days of the neighbouring months are shaded.
class MonthView : public SchedulerView
{
    Q_OBJECT

public:
    static constexpr int WeekdayRowHeight = 22;

    MonthView(SchedulerStorage &storage, const SchedulerSettings &settings,
              QWidget *parent = nullptr);
    ~MonthView() override;

    void showDate(const QDate &date) override;
    QDate firstDate() const override { return m_first; }
    QDate lastDate() const override;
    Hit hitTest(const QPoint &position) const override;
    QRect occurrenceRect(const Occurrence &occurrence) const override;
    void step(int direction) override;

    // The month shown (its first day) and the number of weeks.
    QDate month() const { return m_month; }
    int weeks() const { return m_weeks; }
    // The logical rectangle of the day `index` days after the first one shown.
    QRect dayCell(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override { stepOnWheel(event); }

private:
    QDate m_month;
    QDate m_first;
    int m_weeks = 5;
};

} // namespace Platform
