/*
 * Translates between a RecurrenceRule and a window of radio buttons, spin boxes and lists. The
 * constructor builds four pattern pages and the range box, then calls setRule, which fills the
 * controls from the given rule or from a weekly default. rule() goes the other way and reads the
 * controls of the chosen pattern. The event's start supplies the values a rule leaves open, and
 * the first day of the week sets the order in which weekdays are listed. Both directions rely on
 * the same list orders, so a change to a box's items has to be made in setRule and rule() as well.
 */
#include "recurrencedialog.h"

#include "readingformat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Platform {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QSpinBox *spin(QWidget *parent, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    // The range goes first, since setValue clamps to the range in force at that moment.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// A row of widgets and words, read right to left.
QWidget *line(QWidget *parent, const QList<QWidget *> &parts)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *part : parts) {
        // The row becomes the parent, whatever parent the part had before. Radio buttons placed in
        // different rows therefore stop being siblings, which is why the pages group them
        // explicitly.
        part->setParent(row);
        layout->addWidget(part);
    }
    layout->addStretch();
    return row;
}

QLabel *words(const char *text)
{
    return new QLabel(s(text));
}

// The ordinal box's items: first to fourth, then the last (-1).
const int Ordinals[] = {1, 2, 3, 4, -1};

} // namespace

// The start and the first day of the week are stored before the body runs, because the page
// builders and setRule read them.
RecurrenceDialog::RecurrenceDialog(const QDateTime &start, const std::optional<RecurrenceRule> &rule,
                                   int firstDayOfWeek, QWidget *parent)
    : QDialog(parent)
    , m_start(start)
    , m_firstDayOfWeek(firstDayOfWeek)
{
    setObjectName(QStringLiteral("RecurrenceDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("تكرار المذكرة"));
    auto *layout = new QVBoxLayout(this);

    auto *pattern = new QGroupBox(s("نمط التكرار"), this);
    auto *patternLayout = new QHBoxLayout(pattern);
    auto *kinds = new QVBoxLayout;
    patternLayout->addLayout(kinds);
    auto *kindGroup = new QButtonGroup(this);
    m_daily = new QRadioButton(s("يومي"), pattern);
    m_weekly = new QRadioButton(s("أسبوعي"), pattern);
    m_monthly = new QRadioButton(s("شهري"), pattern);
    m_yearly = new QRadioButton(s("سنوي"), pattern);
    m_pages = new QStackedWidget(pattern);
    // The order of the pages must match the order of the radio buttons in the loop below, which
    // pairs them by position.
    m_pages->addWidget(makeDailyPage());
    m_pages->addWidget(makeWeeklyPage());
    m_pages->addWidget(makeMonthlyPage());
    m_pages->addWidget(makeYearlyPage());
    int page = 0;
    for (QRadioButton *kind : {m_daily, m_weekly, m_monthly, m_yearly}) {
        kindGroup->addButton(kind);
        kinds->addWidget(kind);
        // Connected before setRule runs, so that checking a pattern there also brings its page to
        // the front. The page number is captured by value, as the loop goes on changing it.
        connect(kind, &QRadioButton::toggled, this, [this, page](bool on) {
            if (on)
                m_pages->setCurrentIndex(page);
        });
        ++page;
    }
    kinds->addStretch();
    patternLayout->addWidget(m_pages, 1);
    layout->addWidget(pattern);

    auto *range = new QGroupBox(s("مدى التكرار"), this);
    auto *rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(new QLabel(s("يبدأ: ") + start.date().toString(QStringLiteral("dd/MM/yyyy")),
                                      range), 0, 0, 1, 3);
    // The three range buttons share the group box as their parent, which makes them mutually
    // exclusive without a button group; they are added to the grid directly and not through
    // line(), which would give them another parent.
    m_noEnd = new QRadioButton(s("بلا نهاية"), range);
    m_endAfter = new QRadioButton(s("ينتهي بعد:"), range);
    m_count = spin(range, 1, 999, 10);
    m_endBy = new QRadioButton(s("ينتهي في:"), range);
    // Three months after the start is just a proposal; rule() reads this date when the button
    // beside it is checked.
    m_until = new QDateEdit(start.date().addMonths(3), range);
    m_until->setCalendarPopup(true);
    setReadingFormat(m_until, QStringLiteral("dd/MM/yyyy"));
    rangeLayout->addWidget(m_noEnd, 1, 0);
    rangeLayout->addWidget(m_endAfter, 2, 0);
    rangeLayout->addWidget(line(range, {m_count, words("مرات")}), 2, 1);
    rangeLayout->addWidget(m_endBy, 3, 0);
    rangeLayout->addWidget(m_until, 3, 1);
    layout->addWidget(range);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(s("موافق"), this);
    ok->setObjectName(QStringLiteral("BOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(s("إلغاء"), this);
    auto *remove = new QPushButton(s("إزالة التكرار"), this);
    remove->setObjectName(QStringLiteral("BRemove"));
    // There is a recurrence to remove when the dialog was opened with a rule.
    remove->setEnabled(rule.has_value());
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // RemoveResult is 2, distinct from the Rejected (0) and Accepted (1) of QDialog, so a caller
    // has to compare the result and not merely test it for non-zero.
    connect(remove, &QPushButton::clicked, this, [this] { done(RemoveResult); });

    // A new rule repeats every week on the start's weekday.
    RecurrenceRule shown;
    if (rule) {
        shown = *rule;
    } else {
        shown.frequency = RecurrenceRule::Frequency::Weekly;
        shown.weekDays = {start.date().dayOfWeek()};
        shown.weekStart = firstDayOfWeek;
    }
    // Runs last, because it writes to controls on the pages and in the range box, which must exist
    // by now.
    setRule(shown);
}

RecurrenceDialog::~RecurrenceDialog() = default;

QWidget *RecurrenceDialog::makeDailyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_everyDays = new QRadioButton(s("كل"));
    m_dailyInterval = spin(page, 1, 999, 1);
    m_everyWorkingDay = new QRadioButton(s("كل أيام العمل"), page);
    layout->addWidget(line(page, {m_everyDays, m_dailyInterval, words("يوم")}));
    layout->addWidget(m_everyWorkingDay);
    layout->addStretch();
    // The first button lives inside a row and the second directly on the page, so they have
    // different parents and need a group to exclude each other.
    auto *choice = new QButtonGroup(page);
    choice->addButton(m_everyDays);
    choice->addButton(m_everyWorkingDay);
    return page;
}

QWidget *RecurrenceDialog::makeWeeklyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_weeklyInterval = spin(page, 1, 99, 1);
    layout->addWidget(line(page, {words("كل"), m_weeklyInterval, words("أسبوع في:")}));
    auto *days = new QGridLayout;
    m_weekDays.clear();
    // The boxes are stored Monday first, at index day - 1, while the loop below places them from
    // the first day of the week. Lookups by day number thus stay independent of the setting.
    for (int day = 1; day <= 7; ++day)
        m_weekDays.append(new QCheckBox(arabicDayName(day), page));
    for (int i = 0; i < 7; ++i) {
        // Turns a position into a day number from 1 to 7, wrapping after Sunday: with Saturday (6)
        // first, positions 0, 1 and 2 give 6, 7 and 1. The grid then holds four days in the first
        // row and three in the second.
        const int day = (m_firstDayOfWeek - 1 + i) % 7 + 1;
        days->addWidget(m_weekDays[day - 1], i / 4, i % 4);
    }
    layout->addLayout(days);
    layout->addStretch();
    return page;
}

QComboBox *RecurrenceDialog::makeOrdinalBox(QWidget *parent) const
{
    auto *box = new QComboBox(parent);
    // Same order as Ordinals, which rule() indexes with the current position.
    for (const char *name : {"الأول", "الثاني", "الثالث", "الرابع", "الأخير"})
        box->addItem(s(name));
    return box;
}

QComboBox *RecurrenceDialog::makeWeekdayBox(QWidget *parent) const
{
    auto *box = new QComboBox(parent);
    for (int i = 0; i < 7; ++i) {
        const int day = (m_firstDayOfWeek - 1 + i) % 7 + 1;
        // The position of a day depends on the first day of the week, so the day number travels as
        // item data; setRule finds it with findData and rule() reads it with currentData.
        box->addItem(arabicDayName(day), day);
    }
    return box;
}

QComboBox *RecurrenceDialog::makeMonthBox(QWidget *parent) const
{
    auto *box = new QComboBox(parent);
    // January comes first, so setRule can select a month by its number minus one; rule() reads the
    // number from the item data.
    for (int month = 1; month <= 12; ++month)
        box->addItem(arabicMonthName(month), month);
    return box;
}

QWidget *RecurrenceDialog::makeMonthlyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_monthDay = new QRadioButton(s("اليوم"));
    m_monthDayNumber = spin(page, 1, 31, 1);
    // Each of the two monthly choices has its own interval box, and rule() reads the one in the
    // row of the checked button.
    m_monthInterval = spin(page, 1, 99, 1);
    m_monthWeekday = new QRadioButton(s("يوم"));
    m_monthWeekdayName = makeWeekdayBox(page);
    m_monthOrdinal = makeOrdinalBox(page);
    m_monthInterval2 = spin(page, 1, 99, 1);
    layout->addWidget(line(page, {m_monthDay, m_monthDayNumber, words("من كل"), m_monthInterval,
                                  words("شهر")}));
    layout->addWidget(line(page, {m_monthWeekday, m_monthWeekdayName, m_monthOrdinal,
                                  words("من كل"), m_monthInterval2, words("شهر")}));
    layout->addStretch();
    // The two buttons sit in separate rows, so the group is what makes them exclusive.
    auto *choice = new QButtonGroup(page);
    choice->addButton(m_monthDay);
    choice->addButton(m_monthWeekday);
    return page;
}

QWidget *RecurrenceDialog::makeYearlyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_yearDay = new QRadioButton(s("في"));
    m_yearDayNumber = spin(page, 1, 31, 1);
    m_yearMonth = makeMonthBox(page);
    m_yearWeekday = new QRadioButton(s("يوم"));
    m_yearWeekdayName = makeWeekdayBox(page);
    m_yearOrdinal = makeOrdinalBox(page);
    m_yearMonth2 = makeMonthBox(page);
    layout->addWidget(line(page, {m_yearDay, m_yearDayNumber, m_yearMonth}));
    layout->addWidget(line(page, {m_yearWeekday, m_yearWeekdayName, m_yearOrdinal, words("من"),
                                  m_yearMonth2}));
    layout->addStretch();
    // Grouped for the same reason as on the monthly page.
    auto *choice = new QButtonGroup(page);
    choice->addButton(m_yearDay);
    choice->addButton(m_yearWeekday);
    return page;
}

QCheckBox *RecurrenceDialog::weekDay(int dayOfWeek) const
{
    // Gives null for a number outside 1 to 7 instead of indexing past the list.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? m_weekDays[dayOfWeek - 1] : nullptr;
}

// Works in two passes: first the controls of every page get values from the event's start, then
// the branch for the rule's frequency overwrites its own. Someone who switches to another pattern
// thus finds sensible values there.
void RecurrenceDialog::setRule(const RecurrenceRule &rule)
{
    const QDate date = m_start.date();
    // A monthly or yearly weekday rule is shown with the first day of its list, since those pages
    // offer a single weekday.
    const int weekday = rule.weekDays.isEmpty() ? date.dayOfWeek() : rule.weekDays.first();
    // Maps the ordinal to a position in the box: a negative one is the last item (4), 1 to 4
    // become 0 to 3, 0 counts as the first and 5 as the fourth.
    const int ordinalIndex = rule.weekOrdinal < 0 ? 4 : std::clamp(rule.weekOrdinal, 1, 4) - 1;
    // Every page starts from the event's own date; the rule's page takes the rule's values.
    m_everyDays->setChecked(true);
    m_monthDay->setChecked(true);
    m_yearDay->setChecked(true);
    m_monthDayNumber->setValue(date.day());
    m_yearDayNumber->setValue(date.day());
    m_yearMonth->setCurrentIndex(date.month() - 1);
    m_yearMonth2->setCurrentIndex(date.month() - 1);
    for (QComboBox *box : {m_monthWeekdayName, m_yearWeekdayName})
        box->setCurrentIndex(box->findData(weekday));
    for (QComboBox *box : {m_monthOrdinal, m_yearOrdinal})
        box->setCurrentIndex(ordinalIndex);
    // Check boxes do not exclude one another, so days left from an earlier rule are cleared before
    // the new ones are ticked.
    for (QCheckBox *day : std::as_const(m_weekDays))
        day->setChecked(false);

    const int interval = std::max(1, rule.interval);
    switch (rule.frequency) {
    case RecurrenceRule::Frequency::Daily:
        m_daily->setChecked(true);
        m_dailyInterval->setValue(interval);
        break;
    case RecurrenceRule::Frequency::Weekly: {
        // Every working day is a weekly rule over exactly the working days, once a week.
        QList<int> working = {Qt::Saturday, Qt::Sunday, Qt::Monday, Qt::Tuesday, Qt::Wednesday,
                              Qt::Thursday};
        QList<int> days = rule.weekDays;
        // List equality depends on order, so both lists are sorted; a rule given as Saturday to
        // Thursday and one given from Monday then compare equal.
        std::sort(days.begin(), days.end());
        std::sort(working.begin(), working.end());
        if (interval == 1 && days == working) {
            m_daily->setChecked(true);
            m_everyWorkingDay->setChecked(true);
        } else {
            m_weekly->setChecked(true);
        }
        // The weekly page is filled in even when the daily page is shown for the working days, so
        // switching to it presents the same six days.
        m_weeklyInterval->setValue(interval);
        // A weekly rule without days falls on the start's weekday. The day numbers index the list
        // directly, so they must be from 1 to 7.
        for (int day : rule.weekDays.isEmpty() ? QList<int>{date.dayOfWeek()} : rule.weekDays)
            m_weekDays[day - 1]->setChecked(true);
        break;
    }
    case RecurrenceRule::Frequency::Monthly:
        m_monthly->setChecked(true);
        m_monthInterval->setValue(interval);
        // The rule has one interval but the page two boxes; setting both keeps the number when the
        // other choice is picked.
        m_monthInterval2->setValue(interval);
        // A positive day of the month decides for the first choice, as it does in
        // RecurrenceRule::dayInMonth; otherwise the weekday and ordinal set above apply.
        if (rule.dayOfMonth > 0)
            m_monthDayNumber->setValue(rule.dayOfMonth);
        else
            m_monthWeekday->setChecked(true);
        break;
    case RecurrenceRule::Frequency::Yearly:
        m_yearly->setChecked(true);
        // Without a month in the rule, the start's month set above stays selected.
        if (rule.month >= 1) {
            m_yearMonth->setCurrentIndex(rule.month - 1);
            m_yearMonth2->setCurrentIndex(rule.month - 1);
        }
        if (rule.dayOfMonth > 0)
            m_yearDayNumber->setValue(rule.dayOfMonth);
        else
            m_yearWeekday->setChecked(true);
        break;
    }
    // A count is looked at before an end date, and rule() keeps the same order.
    if (rule.count > 0) {
        m_endAfter->setChecked(true);
        m_count->setValue(rule.count);
    } else if (rule.until.isValid()) {
        m_endBy->setChecked(true);
        m_until->setDate(rule.until);
    } else {
        m_noEnd->setChecked(true);
    }
}

// Starts from a default rule and sets the fields that belong to the checked pattern; the others
// keep their defaults. Values on pages that are not chosen are ignored.
RecurrenceRule RecurrenceDialog::rule() const
{
    RecurrenceRule rule;
    rule.weekStart = m_firstDayOfWeek;
    if (m_daily->isChecked()) {
        if (m_everyWorkingDay->isChecked()) {
            // Working days have no frequency of their own and are stored as a weekly rule over six
            // days, without Friday. setRule recognises that list, at an interval of one week, and
            // shows this choice again.
            rule.frequency = RecurrenceRule::Frequency::Weekly;
            rule.weekDays = {Qt::Saturday, Qt::Sunday, Qt::Monday, Qt::Tuesday, Qt::Wednesday,
                             Qt::Thursday};
        } else {
            rule.frequency = RecurrenceRule::Frequency::Daily;
            rule.interval = m_dailyInterval->value();
        }
    } else if (m_weekly->isChecked()) {
        rule.frequency = RecurrenceRule::Frequency::Weekly;
        rule.interval = m_weeklyInterval->value();
        for (int i = 0; i < 7; ++i) {
            // Collects days from the first day of the week, so with Saturday first, ticking Monday
            // and Saturday gives {6, 1}. Texts made from the rule list the days in this order.
            const int day = (m_firstDayOfWeek - 1 + i) % 7 + 1;
            if (m_weekDays[day - 1]->isChecked())
                rule.weekDays.append(day);
        }
        // With no box ticked the rule falls back to the event's own weekday, so it does not come
        // out without days.
        if (rule.weekDays.isEmpty())
            rule.weekDays = {m_start.date().dayOfWeek()};
    } else if (m_monthly->isChecked()) {
        rule.frequency = RecurrenceRule::Frequency::Monthly;
        if (m_monthDay->isChecked()) {
            rule.interval = m_monthInterval->value();
            rule.dayOfMonth = m_monthDayNumber->value();
        } else {
            rule.interval = m_monthInterval2->value();
            rule.weekDays = {m_monthWeekdayName->currentData().toInt()};
            // The last item yields -1, which dayInMonth counts from the end of the month. The day
            // of the month is left untouched here, because a positive one would take precedence
            // over the weekday.
            rule.weekOrdinal = Ordinals[m_monthOrdinal->currentIndex()];
        }
    } else {
        rule.frequency = RecurrenceRule::Frequency::Yearly;
        if (m_yearDay->isChecked()) {
            rule.month = m_yearMonth->currentData().toInt();
            rule.dayOfMonth = m_yearDayNumber->value();
        } else {
            rule.month = m_yearMonth2->currentData().toInt();
            rule.weekDays = {m_yearWeekdayName->currentData().toInt()};
            rule.weekOrdinal = Ordinals[m_yearOrdinal->currentIndex()];
        }
    }
    // With neither button checked, count and end date keep their defaults.
    if (m_endAfter->isChecked())
        rule.count = m_count->value();
    else if (m_endBy->isChecked())
        rule.until = m_until->date();
    return rule;
}

} // namespace Platform
