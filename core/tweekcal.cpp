/*
 * Builds a modal month calendar in which the heading and the grid share one state, the date
 * selected in the grid. The keys work out a new date from the selected one and hand it to
 * setSelectedDate, while page turns made in the grid itself come back through currentPageChanged.
 * A change of date from either side raises selectionChanged, which rewrites the heading. The
 * WeekCal pointer, set in the constructor and cleared in the destructor, keeps ShowWeekCal to one
 * window at a time.
 */
#include "tweekcal.h"

#include "platform/clock.h"
#include "platform/widgets/calendarlook.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TWeekCal *WeekCal = nullptr;

TWeekCal::TWeekCal(QWidget *parent)
    : QDialog(parent)
{
    WeekCal = this;
    setObjectName(QStringLiteral("WeekCal"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("الرزنامة"));

    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont labelFont = m_label->font();
    labelFont.setBold(true);
    m_label->setFont(labelFont);
    layout->addWidget(m_label);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    // Arabic names whatever the system's language, the week from Saturday, Friday the rest day.
    Platform::applyCalendarLook(m_calendar);
    m_calendar->setMinimumSize(440, 270);
    m_calendar->setSelectedDate(Platform::Clock::today());
    layout->addWidget(m_calendar);

    auto *keys = new QGridLayout;
    auto addKey = [this, keys](const char *name, const QString &caption, int row, int column,
                               int columnSpan, void (TWeekCal::*action)()) {
        auto *key = new QPushButton(caption, this);
        key->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them.
        key->setAutoDefault(false);
        connect(key, &QPushButton::clicked, this, action);
        keys->addWidget(key, row, column, 1, columnSpan);
    };
    addKey("BPriorYear", QStringLiteral("السنة السابقة"), 0, 0, 1, &TWeekCal::previousYear);
    addKey("BPriorMonth", QStringLiteral("الشهر السابق"), 0, 1, 1, &TWeekCal::previousMonth);
    addKey("BNextMonth", QStringLiteral("الشهر التالي"), 0, 2, 1, &TWeekCal::nextMonth);
    addKey("BNextYear", QStringLiteral("السنة التالية"), 0, 3, 1, &TWeekCal::nextYear);
    addKey("BToday", QStringLiteral("اليوم"), 1, 0, 2, &TWeekCal::showToday);
    auto *exit = new QPushButton(QStringLiteral("خروج"), this);
    exit->setObjectName(QStringLiteral("BClose"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    keys->addWidget(exit, 1, 2, 1, 2);
    layout->addLayout(keys);
    // The window keeps the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TWeekCal::showSelectedDate);
    // The calendar's own arrows and month and year boxes turn its page: the selected day (and
    // the heading with it) moves to the same day of the month shown.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        const QDate selected = selectedDate();
        // Selecting a date in another month turns the page and raises this signal again; by then
        // the selection is already in the month shown, so the handler stops here.
        if (selected.year() == year && selected.month() == month)
            return;
        const QDate first(year, month, 1);
        // Leaving 31 January 2026 for February gives min(31, 28) - 1 = 27 days after 1 February,
        // that is the 28th. The day is not remembered: going on to March selects 28 March.
        m_calendar->setSelectedDate(first.addDays(qMin(selected.day(), first.daysInMonth()) - 1));
    });
    // The first date was set before selectionChanged was connected, so the heading has to be
    // filled by hand once.
    showSelectedDate();
}

TWeekCal::~TWeekCal()
{
    if (WeekCal == this)
        WeekCal = nullptr;
}

QDate TWeekCal::selectedDate() const
{
    return m_calendar->selectedDate();
}

void TWeekCal::setSelectedDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
}

QString TWeekCal::dateText() const
{
    return m_label->text();
}

void TWeekCal::previousYear()
{
    // From 29 February 2028 this gives 28 February 2027, and going forward again gives 28 February
    // 2028.
    setSelectedDate(selectedDate().addYears(-1));
}

void TWeekCal::nextYear()
{
    setSelectedDate(selectedDate().addYears(1));
}

void TWeekCal::previousMonth()
{
    setSelectedDate(selectedDate().addMonths(-1));
}

void TWeekCal::nextMonth()
{
    setSelectedDate(selectedDate().addMonths(1));
}

void TWeekCal::showToday()
{
    setSelectedDate(Platform::Clock::today());
}

QLocale TWeekCal::calendarLocale()
{
    return Platform::calendarLocale();
}

QString TWeekCal::longDateText(const QDate &date)
{
    // The names from the Arabic locale, the numbers in the digits the program writes
    // everywhere else.
    const QLocale arabic = calendarLocale();
    // QDate and QLocale both count days from Monday as 1 to Sunday as 7, so the number passes
    // straight through. QString::number adds no group separator, so the year reads 2026.
    return arabic.dayName(date.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ')
        + QString::number(date.day()) + QLatin1Char(' ')
        + arabic.monthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ')
        + QString::number(date.year());
}

void TWeekCal::showSelectedDate()
{
    m_label->setText(longDateText(selectedDate()));
}

void ShowWeekCal(QWidget *parent)
{
    if (WeekCal)
        return;
    TWeekCal window(parent);
    // exec() returns only once the window is closed; the window is then destroyed with this scope,
    // which resets WeekCal for the next call.
    window.exec();
}
