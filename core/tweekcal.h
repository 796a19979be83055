#pragma once

#include <QDate>
#include <QDialog>
#include <QLocale>

class QCalendarWidget;
class QLabel;

// The calendar window "الرزنامة": a month grid for looking up dates (month and day names in
// Arabic), with the selected date in the long date format above it, kept in step with every way
// of turning the page (the keys, the calendar's own arrows), and keys for the previous and next
// year and month, today and exit. It changes no data. It opens on today's date; while it is open WeekCal points to it.
class TWeekCal : public QDialog
{
    Q_OBJECT

public:
    explicit TWeekCal(QWidget *parent = nullptr);
    ~TWeekCal() override;

    QDate selectedDate() const;
    void setSelectedDate(const QDate &date);
    // The text of the label above the calendar.
    QString dateText() const;

    // "السنة السابقة", "السنة التالية", "الشهر السابق", "الشهر التالي": the day is kept
    // within the new month (31 March one month on is 30 April).
    void previousYear();
    void nextYear();
    void previousMonth();
    void nextMonth();
    // "اليوم".
    void showToday();

    // The locale of the month and day names: Arabic, with Latin digits.
    static QLocale calendarLocale();
    // A date as the heading shows it: day name, day, month name and year ("الخميس 5 مارس 2026").
    static QString longDateText(const QDate &date);

private:
    void showSelectedDate();

    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_label = nullptr;
};

// The open calendar window, or nullptr.
extern TWeekCal *WeekCal;

// Creates the calendar window and shows it modally (the calendar menu items and buttons, the
// launcher's status bar). Does nothing while a calendar window is open.
void ShowWeekCal(QWidget *parent = nullptr);
