#pragma once

#include "schedulerview.h"

namespace Platform {

// The week view: the seven days of the week from the settings' first day, each a cell with its
// title and its events one per line (all-day events first, times before the others). The days
// stand in two columns (four and three) or, when the settings ask, in one.
class WeekView : public SchedulerView
{
    Q_OBJECT

public:
    WeekView(SchedulerStorage &storage, const SchedulerSettings &settings,
             QWidget *parent = nullptr);
    ~WeekView() override;

    void showDate(const QDate &date) override;
    QDate firstDate() const override { return m_first; }
    QDate lastDate() const override { return m_first.isValid() ? m_first.addDays(6) : QDate(); }
    Hit hitTest(const QPoint &position) const override;
    QRect occurrenceRect(const Occurrence &occurrence) const override;
    void step(int direction) override;

    // The logical rectangle of day `index` (0 to 6) of the week.
    QRect dayCell(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override { stepOnWheel(event); }

private:
    QDate m_first;
};

// The first day of the week that holds `date`, weeks beginning on `firstDayOfWeek`.
QDate weekStartOf(const QDate &date, int firstDayOfWeek);

} // namespace Platform
