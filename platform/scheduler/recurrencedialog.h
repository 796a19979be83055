#pragma once

#include "recurrencerule.h"

#include <QDateTime>
#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace Platform {

// The recurrence window of the event editor: how the event repeats (daily, every working day,
// weekly on chosen days, monthly or yearly on a day or on the first to last weekday) and until
// when (never, after a number of times, or a last date). "إزالة التكرار" closes it with
// RemoveResult, making the event a single one again.
class RecurrenceDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int RemoveResult = 2;

    RecurrenceDialog(const QDateTime &start, const std::optional<RecurrenceRule> &rule,
                     int firstDayOfWeek, QWidget *parent = nullptr);
    ~RecurrenceDialog() override;

    // The rule as chosen.
    RecurrenceRule rule() const;
    // Shows a rule in the controls.
    void setRule(const RecurrenceRule &rule);

    // The controls, for tests.
    QRadioButton *daily() const { return m_daily; }
    QRadioButton *weekly() const { return m_weekly; }
    QRadioButton *monthly() const { return m_monthly; }
    QRadioButton *yearly() const { return m_yearly; }
    QSpinBox *dailyInterval() const { return m_dailyInterval; }
    QRadioButton *everyWorkingDay() const { return m_everyWorkingDay; }
    QSpinBox *weeklyInterval() const { return m_weeklyInterval; }
    QCheckBox *weekDay(int dayOfWeek) const;
    QRadioButton *noEnd() const { return m_noEnd; }
    QRadioButton *endAfter() const { return m_endAfter; }
    QSpinBox *count() const { return m_count; }
    QRadioButton *endBy() const { return m_endBy; }
    QDateEdit *until() const { return m_until; }

private:
    QWidget *makeDailyPage();
    QWidget *makeWeeklyPage();
    QWidget *makeMonthlyPage();
    QWidget *makeYearlyPage();
    QComboBox *makeOrdinalBox(QWidget *parent) const;
    QComboBox *makeWeekdayBox(QWidget *parent) const;
    QComboBox *makeMonthBox(QWidget *parent) const;

    QDateTime m_start;
    int m_firstDayOfWeek;
    QStackedWidget *m_pages = nullptr;
    QRadioButton *m_daily = nullptr;
    QRadioButton *m_weekly = nullptr;
    QRadioButton *m_monthly = nullptr;
    QRadioButton *m_yearly = nullptr;
    // Daily.
    QRadioButton *m_everyDays = nullptr;
    QSpinBox *m_dailyInterval = nullptr;
    QRadioButton *m_everyWorkingDay = nullptr;
    // Weekly.
    QSpinBox *m_weeklyInterval = nullptr;
    QList<QCheckBox *> m_weekDays;   // by Qt::DayOfWeek - 1
    // Monthly.
    QRadioButton *m_monthDay = nullptr;
    QSpinBox *m_monthDayNumber = nullptr;
    QSpinBox *m_monthInterval = nullptr;
    QRadioButton *m_monthWeekday = nullptr;
    QComboBox *m_monthOrdinal = nullptr;
    QComboBox *m_monthWeekdayName = nullptr;
    QSpinBox *m_monthInterval2 = nullptr;
    // Yearly.
    QRadioButton *m_yearDay = nullptr;
    QSpinBox *m_yearDayNumber = nullptr;
    QComboBox *m_yearMonth = nullptr;
    QRadioButton *m_yearWeekday = nullptr;
    QComboBox *m_yearOrdinal = nullptr;
    QComboBox *m_yearWeekdayName = nullptr;
    QComboBox *m_yearMonth2 = nullptr;
    // Range.
    QRadioButton *m_noEnd = nullptr;
    QRadioButton *m_endAfter = nullptr;
    QSpinBox *m_count = nullptr;
    QRadioButton *m_endBy = nullptr;
    QDateEdit *m_until = nullptr;
};

} // namespace Platform
