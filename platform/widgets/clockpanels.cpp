/*
 * Adds two framed labels to a status bar and rewrites their texts each time a one-second timer
 * fires. Widths are handled apart from the texts: fitWidths() measures samples made by the same
 * weekdayName() and clockText() that the labels show, once at construction and again when the
 * event filter sees a panel's font or style change. The status bar is the parent of this object
 * and so deletes it.
 */
#include "clockpanels.h"

#include "platform/clock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>

#include <algorithm>

namespace Platform {

namespace {

QLabel *addPanel(QStatusBar *bar)
{
    auto *label = new QLabel(bar);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(label, 0);
    return label;
}

// The width `label` needs to show each of `texts` whole, with a little air on both sides.
int widthForAll(const QLabel &label, const QStringList &texts)
{
    const QFontMetrics metrics = label.fontMetrics();
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.size(0, text).width());
    const QMargins margins = label.contentsMargins();
    return widest + margins.left() + margins.right() + 2 * label.margin() + 8;
}

} // namespace

ClockPanels::ClockPanels(QStatusBar *bar)
    : QObject(bar)
{
    m_clockPanel = addPanel(bar);
    m_clockPanel->setObjectName(QStringLiteral("ClockPanel"));
    m_dayPanel = addPanel(bar);
    m_dayPanel->setObjectName(QStringLiteral("DayPanel"));
    // Needs both panels, since it measures and sets each of them.
    fitWidths();
    m_clockPanel->installEventFilter(this);
    m_dayPanel->installEventFilter(this);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ClockPanels::refresh);
    m_timer.start();
    // The timer first fires after a second; until then the panels would be empty.
    refresh();
}

QString ClockPanels::weekdayName(const QDate &date)
{
    static const char *const names[] = {"الاحد", "الاثنين", "الثلاثاء", "الاربعاء",
                                        "الخميس", "الجمعة", "السبت"};
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);   // Qt counts Monday 1 .. Sunday 7
}

QString ClockPanels::clockText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy  hh:mm:ss"));
}

void ClockPanels::refresh()
{
    // Read once for both panels, so that weekday and date agree even at midnight.
    const QDateTime moment = Clock::now();
    m_clockPanel->setText(clockText(moment));
    m_dayPanel->setText(weekdayName(moment.date()));
}

bool ClockPanels::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_clockPanel || watched == m_dayPanel)
        && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::Polish))
        fitWidths();
    return QObject::eventFilter(watched, event);
}

void ClockPanels::fitWidths()
{
    QStringList days;
    // Seven days in a row, Monday the 14th to Sunday the 20th, give each weekday name once.
    for (int day = 1; day <= 7; ++day)
        days.append(weekdayName(QDate(2026, 12, 13).addDays(day)));
    m_dayPanel->setFixedWidth(widthForAll(*m_dayPanel, days));

    // Every digit the clock can show in each place, so that no date or time is cut.
    QStringList moments;
    // Digits may differ in width, so the samples run from "00/00/0000  00:00:00" to "99/99/9999
    // 99:99:99"; they are only measured and need not be real dates.
    for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9');
         digit = QChar(digit.unicode() + 1))
        moments.append(clockText(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))
                           .replace(QRegularExpression(QStringLiteral("[0-9]")), digit));
    m_clockPanel->setFixedWidth(widthForAll(*m_clockPanel, moments));
}

} // namespace Platform
