#pragma once

#include "schedulersettings.h"

#include <QDate>
#include <QSet>
#include <QWidget>

namespace Platform {

class SchedulerStorage;

// The small calendar beside the scheduler: four months one under the other, weeks from the
// settings' first day, days that have events in bold, today framed, the selected days marked.
// A click chooses a day, a drag or a click with Shift a run of days; the arrows of the first
// month's title move the months shown.
class DateNavigator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Months = 4;
    static constexpr int CellWidth = 26;
    static constexpr int CellHeight = 18;
    static constexpr int TitleHeight = 22;

    DateNavigator(SchedulerStorage &storage, const SchedulerSettings &settings,
                  QWidget *parent = nullptr);
    ~DateNavigator() override;

    QDate firstMonth() const { return m_firstMonth; }
    void setFirstMonth(const QDate &month);
    // Marks the days from `first` to `last`, bringing them into the months shown.
    void setSelection(const QDate &first, const QDate &last);
    QDate selectionStart() const { return m_selectionStart; }
    QDate selectionEnd() const { return m_selectionEnd; }
    // The day under a point; invalid when none.
    QDate dateAt(const QPoint &position) const;
    // Where a day is drawn; empty when it is not shown.
    QRect dayRect(const QDate &day) const;
    bool hasEvents(const QDate &day) const { return m_busyDays.contains(day); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user chose a day or a run of days.
    void daysSelected(const QDate &first, const QDate &last);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect monthRect(int index) const;   // logical
    QRect visual(const QRect &logical) const;
    QDate firstCellOf(const QDate &month) const;
    void readBusyDays();

    SchedulerStorage &m_storage;
    const SchedulerSettings &m_settings;
    QDate m_firstMonth;
    QDate m_selectionStart;
    QDate m_selectionEnd;
    QDate m_anchor;
    bool m_dragging = false;
    QSet<QDate> m_busyDays;
};

} // namespace Platform
