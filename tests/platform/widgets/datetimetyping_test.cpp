#include "widgetfixture.h"

#include "platform/clock.h"
#include "platform/field.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatimeedit.h"
#include "tests/support/windowtesting.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Platform;
using namespace WidgetTests;

namespace {

// Types `text` key by key into the widget that has the focus, as a person does.
void typeKeys(const QString &text)
{
    TestSupport::typeText(QApplication::focusWidget(), text);
}

void pressOnFocus(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

QLineEdit *textOf(QWidget *box)
{
    return box->findChild<QLineEdit *>();
}

} // namespace

// A shift table with a date and an end time (shown as hours and minutes, as the attendance
// grids show their times), and a right-to-left window: a line to Tab from, the date box, the
// time box and a line after them.
class DateTimeTypingTest : public WidgetTest
{
protected:
    DateTimeTypingTest()
    {
        exec(s("CREATE TABLE Shifts (Id INTEGER PRIMARY KEY, Day DATETIME, Ends DATETIME);"
               "INSERT INTO Shifts VALUES (1, '2026-01-05', '17:00:00'), (2, NULL, NULL);"));
        shifts.setTableName(s("Shifts"));
        shifts.open();
        shifts.field(s("Ends")).setDisplayFormat(s("HH:mm"));
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *widget : std::initializer_list<QWidget *>{before, day, ends, after})
            layout->addWidget(widget);
        day->setDataField(&shifts, s("Day"));
        ends->setDataField(&shifts, s("Ends"));
    }

    // Back on the first shift as stored, the focus on the line before the date box.
    void startOver()
    {
        if (shifts.isEditing())
            shifts.cancel();
        shifts.first();
        m_messages.clear();
        before->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    QVariant stored(const char *column)
    {
        return m_connection->scalar(s("SELECT %1 FROM Shifts WHERE Id = 1").arg(s(column)));
    }

    Dataset shifts{m_connection.get()};
    QWidget window;
    QLineEdit *before = new QLineEdit;
    DataDatePicker *day = new DataDatePicker;
    DataTimeEdit *ends = new DataTimeEdit;
    QLineEdit *after = new QLineEdit;
};

TEST_F(DateTimeTypingTest, ADateTypedWholeDayFirstIsStoredAfterTabIntoTheBox)
{
    struct Case
    {
        const char *typed;
        QDate date;
        const char *shown;
    };
    const Case cases[] = {
        {"13122026", QDate(2026, 12, 13), "13/12/2026"},
        {"13/12/2026", QDate(2026, 12, 13), "13/12/2026"},
        {"1/3/2026", QDate(2026, 3, 1), "01/03/2026"},
        {"13/12/26", QDate(2026, 12, 13), "13/12/2026"},
        {"١٣/١٢/٢٠٢٦", QDate(2026, 12, 13), "13/12/2026"},
        {"13-12-2026", QDate(2026, 12, 13), "13/12/2026"},
        // The "/" key of an Arabic layout types ظ; letters are not taken.
        {"13ظ12ظ2026", QDate(2026, 12, 13), "13/12/2026"},
        {"1x3/1y2/2026", QDate(2026, 12, 13), "13/12/2026"},
    };
    showActive(window);
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (leave == Qt::Key_Tab ? " Tab" : " Enter"));
            startOver();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(day->hasFocus());
            EXPECT_EQ(textOf(day)->selectedText(), day->text());   // typing replaces it
            typeKeys(s(c.typed));
            EXPECT_EQ(shifts.state(), DatasetState::Edit);   // typing started editing
            pressOnFocus(leave);
            EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
            EXPECT_EQ(shifts.field(s("Day")).asDate(), c.date);
            EXPECT_EQ(day->text(), s(c.shown));
            EXPECT_TRUE((leave == Qt::Key_Tab ? static_cast<QWidget *>(ends) : day)->hasFocus());
            shifts.post();
            EXPECT_EQ(stored("Day").toString(), c.date.toString(Qt::ISODate));
        }
    }
}

// A date box that has the focus as its window comes up takes what is typed in place of the
// date it shows, as when Tab enters it; and so when its window comes back after another one
// closed, the box holding no typing of its own.
TEST_F(DateTimeTypingTest, ADateBoxFocusedAsItsWindowComesUpTakesTheTypedDateWhole)
{
    shifts.first();
    day->setFocus(Qt::OtherFocusReason);   // before the window shows, as a window's start does
    showActive(window);
    ASSERT_TRUE(day->hasFocus());
    EXPECT_EQ(textOf(day)->selectedText(), day->text());
    typeKeys(s("13122026"));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 12, 13));

    day->setFocus(Qt::TabFocusReason);
    textOf(day)->setCursorPosition(0);   // the person moved in the box: nothing selected
    QDialog over;
    QTimer::singleShot(0, &over, [&over] {
        QApplication::setActiveWindow(&over);
        over.accept();
    });
    over.exec();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_TRUE(day->hasFocus());
    EXPECT_EQ(textOf(day)->selectedText(), day->text());
}

TEST_F(DateTimeTypingTest, AnImpossibleDateIsRefusedAndTheBoxKeepsTheFocusAndTheField)
{
    showActive(window);
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        for (const char *typed : {"31/02/2026", "32/01/2026", "13/12", "1312202"}) {
            SCOPED_TRACE(std::string(typed) + (leave == Qt::Key_Tab ? " Tab" : " Enter"));
            startOver();
            QTest::keyClick(before, Qt::Key_Tab);
            typeKeys(s(typed));
            pressOnFocus(leave);
            ASSERT_EQ(m_messages.shown().size(), 1);
            EXPECT_TRUE(m_messages.lastText().startsWith(s("تاريخ غير صحيح: ") + s(typed)))
                << m_messages.lastText().toStdString();
            EXPECT_TRUE(day->hasFocus());
            EXPECT_EQ(textOf(day)->text(), s(typed));   // kept to be corrected
            EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 1, 5));
            // A save from the window reads the box first, and stops there.
            EXPECT_FALSE(day->commit());
            EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 1, 5));
        }
    }
    EXPECT_EQ(stored("Day").toString(), s("2026-01-05"));

    // Corrected, it goes through.
    textOf(day)->selectAll();
    typeKeys(s("28/02/2026"));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 2, 28));
    EXPECT_TRUE(ends->hasFocus());
}

// The program's messages are modal boxes that take the focus from the window and give it back,
// and a data-entry window commits each field it sees the focus leave (watching the whole
// application, it sees that before the box does): a refused date is said once, whether Tab or
// Enter left the box, and the box has the focus back with its text.
TEST_F(DateTimeTypingTest, AnImpossibleDateIsSaidOnceWhenTheMessageTakesTheFocus)
{
    struct FieldExits : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::FocusOut) {
                const auto reason = static_cast<QFocusEvent *>(event)->reason();
                auto *bound = dynamic_cast<DataControl *>(watched);
                if (bound && reason != Qt::ActiveWindowFocusReason
                    && reason != Qt::PopupFocusReason)
                    bound->commit();
            }
            return false;
        }
    } exits;
    qApp->installEventFilter(&exits);
    struct FocusTakingMessages : ScriptedMessageService
    {
        void showMessage(const QString &text) override
        {
            ScriptedMessageService::showMessage(text);
            if (shown().size() > 5)
                return;   // a message shown again and again: stop opening boxes
            QWidget *window = QApplication::activeWindow();
            QDialog box(window);
            QTimer::singleShot(10, &box, &QDialog::accept);
            box.exec();
            // The window manager gives the focus back to the window, a moment later.
            if (window)
                QTimer::singleShot(0, window, [window] { QApplication::setActiveWindow(window); });
        }
    } modal;
    MessageServiceScope scope(&modal);
    showActive(window);
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        startOver();
        modal.clear();
        QTest::keyClick(before, Qt::Key_Tab);
        typeKeys(s("31/02/2026"));
        pressOnFocus(leave);
        QTest::qWait(50);
        EXPECT_EQ(modal.shown().size(), 1);
        EXPECT_TRUE(day->hasFocus());
        EXPECT_EQ(textOf(day)->text(), s("31/02/2026"));
        EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 1, 5));
    }
}

// X11 without a window manager: when the message closes the display gives no window the focus
// back, and keys still reach the window's focus widget; the message service hands the keyboard
// back as the program's boxes do. A text typed after the refusal is read when the box is left,
// and a text still impossible is said once more.
TEST_F(DateTimeTypingTest, ADateCorrectedAfterTheMessageIsReadWhenNoWindowGetsTheFocusBack)
{
    FocusLosingMessages modal;
    MessageServiceScope scope(&modal);
    showActive(window);
    // Where the display sends a key: the focus widget of the window under the pointer.
    const auto typeIntoWindow = [this](const QString &text, Qt::Key leave) {
        TestSupport::typeText(window.focusWidget(), text);
        QTest::keyClick(window.focusWidget(), leave);
        QTest::qWait(50);
    };
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        startOver();
        modal.clear();
        QTest::keyClick(before, Qt::Key_Tab);
        typeIntoWindow(s("31/02/2026"), leave);
        EXPECT_EQ(modal.shown().size(), 1);

        typeIntoWindow(s("30/02/26"), leave);
        EXPECT_EQ(modal.shown().size(), 2);
        EXPECT_TRUE(day->hasFocus());
        EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 1, 5));

        typeIntoWindow(s("14/12/26"), leave);
        EXPECT_EQ(modal.shown().size(), 2);
        EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 12, 14));
        if (leave == Qt::Key_Tab) {
            EXPECT_TRUE(ends->hasFocus());
        }
    }
}

// Keys arriving faster than the program handles them: the whole date and the Tab after it are
// queued before any of them is handled.
// A click into a box that did not have the keyboard selects its whole text, wherever it lands:
// the whole date or time typed next stands for itself, not for an edit of the old text. A second
// click places the caret, to correct one digit.
TEST_F(DateTimeTypingTest, AWholeValueTypedAfterAClickIntoTheBoxReplacesIt)
{
    struct Case
    {
        QWidget *widget;
        const char *field;
        const char *typed;
        const char *shown;
        QVariant value;
    };
    const Case cases[] = {
        {day, "Day", "13122026", "13/12/2026", QDate(2026, 12, 13)},
        {day, "Day", "1/3/2026", "01/03/2026", QDate(2026, 3, 1)},
        {ends, "Ends", "18:00", "18:00", QTime(18, 0)},
    };
    showActive(window);
    for (const Case &c : cases) {
        for (const double across : {0.2, 0.5, 0.9}) {
            SCOPED_TRACE(std::string(c.typed) + " clicked at " + std::to_string(across));
            startOver();
            QLineEdit *line = textOf(c.widget);
            const QPoint at(int(line->width() * across), line->height() / 2);
            QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, at);
            ASSERT_TRUE(c.widget->hasFocus());
            EXPECT_EQ(line->selectedText(), line->text());
            typeKeys(s(c.typed));
            pressOnFocus(Qt::Key_Tab);
            EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
            EXPECT_EQ(line->text(), s(c.shown));
            EXPECT_FALSE(c.widget->hasFocus());
            const Field &field = shifts.field(s(c.field));
            EXPECT_EQ(c.value.typeId() == QMetaType::QDate ? QVariant(field.asDate())
                                                           : QVariant(field.asTime()),
                      c.value);
        }
    }

    startOver();
    QLineEdit *line = textOf(day);
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(4, line->height() / 2));
    ASSERT_TRUE(line->hasSelectedText());
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(4, line->height() / 2));
    EXPECT_FALSE(line->hasSelectedText());   // the caret, where the person clicked
    EXPECT_TRUE(day->hasFocus());
}

TEST_F(DateTimeTypingTest, ADateTypedFasterThanTheProgramRunsIsTakenWhole)
{
    showActive(window);
    startOver();
    QTest::keyClick(before, Qt::Key_Tab);
    for (const QChar c : s("١٣/١٢/٢٠٢٦\t")) {
        const int key = c == QLatin1Char('\t') ? int(Qt::Key_Tab) : 0;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(day, new QKeyEvent(type, key, Qt::NoModifier, QString(c)));
    }
    QApplication::processEvents();
    EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 12, 13));
    EXPECT_TRUE(ends->hasFocus());
}

TEST_F(DateTimeTypingTest, AnEmptiedDateBoxGivesNoDateAndAnEmptyFieldShowsEmpty)
{
    showActive(window);
    shifts.last();
    EXPECT_EQ(day->text(), QString());
    EXPECT_FALSE(day->dateValue().isValid());

    startOver();
    QTest::keyClick(before, Qt::Key_Tab);
    pressOnFocus(Qt::Key_Delete);
    pressOnFocus(Qt::Key_Tab);
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_TRUE(shifts.field(s("Day")).isNull());
    shifts.post();
    EXPECT_TRUE(stored("Day").isNull());
}

TEST_F(DateTimeTypingTest, ATimeIsTypedAsHoursAndMinutes)
{
    struct Case
    {
        const char *typed;
        QTime time;   // invalid: refused
    };
    const Case cases[] = {
        {"18:00", QTime(18, 0)},   {"8:30", QTime(8, 30)},    {"8.30", QTime(8, 30)},
        {"١٨:٠٠", QTime(18, 0)},   {"١٨٫٣٠", QTime(18, 30)},  {"18:0a0", QTime(18, 0)},
        {"24:00", QTime()},        {"8:5", QTime()},          {"18:30:15", QTime()},
        {"0900", QTime(9, 0)},     {"١٨٣٠", QTime(18, 30)},   {"2400", QTime()},
        {"900", QTime()},
    };
    showActive(window);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        startOver();
        QTest::keyClick(before, Qt::Key_Tab);
        QTest::keyClick(day, Qt::Key_Tab);
        ASSERT_TRUE(ends->hasFocus());
        typeKeys(s(c.typed));
        pressOnFocus(Qt::Key_Tab);
        if (c.time.isValid()) {
            EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
            EXPECT_EQ(shifts.field(s("Ends")).asTime(), c.time);
            EXPECT_EQ(ends->text(), c.time.toString(s("HH:mm")));
            EXPECT_TRUE(after->hasFocus());
        } else {
            ASSERT_EQ(m_messages.shown().size(), 1);
            EXPECT_TRUE(m_messages.lastText().startsWith(s("وقت غير صحيح: ")))
                << m_messages.lastText().toStdString();
            EXPECT_TRUE(ends->hasFocus());
            EXPECT_EQ(shifts.field(s("Ends")).asTime(), QTime(17, 0));
        }
    }
}

// Keys for the window (F-keys, a key without text) pass through the boxes to the window once;
// what is typed so far stays in the box.
TEST_F(DateTimeTypingTest, KeysTheBoxesDoNotTakeReachTheWindow)
{
    struct KeyRecorder : QObject
    {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys.append(static_cast<QKeyEvent *>(event)->key());
            return false;
        }
    } recorder;
    window.installEventFilter(&recorder);
    showActive(window);
    const std::pair<QWidget *, const char *> boxes[] = {{day, "13/12"}, {ends, "18:"}};
    for (const auto &[box, typed] : boxes) {
        recorder.keys.clear();
        box->setFocus(Qt::TabFocusReason);
        typeKeys(s(typed));
        QTest::keyClick(box, Qt::Key_F8);
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(), Qt::NoModifier);
        EXPECT_EQ(recorder.keys, (QList<int>{Qt::Key_F8, Qt::Key_unknown}));
        EXPECT_EQ(textOf(box)->text(), s(typed));
        auto *edit = qobject_cast<QDateTimeEdit *>(box);
        edit->setDateTime(edit->dateTime());   // its value shown again, to leave it as it was
    }
}

TEST_F(DateTimeTypingTest, UpAndDownStepTheDateByADay)
{
    showActive(window);
    startOver();
    QTest::keyClick(before, Qt::Key_Tab);
    pressOnFocus(Qt::Key_Up);
    EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 1, 5));   // written on leaving
    EXPECT_EQ(day->dateValue(), QDate(2026, 1, 6));
    typeKeys(s("28/02/2026"));
    pressOnFocus(Qt::Key_Down);   // the typed date first, then the step
    EXPECT_EQ(day->dateValue(), QDate(2026, 2, 27));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 2, 27));
}

TEST_F(DateTimeTypingTest, TheCalendarIsArabicFromSaturdayAndOpensOnTheBoxsDateOrToday)
{
    showActive(window);
    struct Case
    {
        const char *name;
        int row;
        QDate opensOn;
    };
    const Case cases[] = {
        {"a date", 1, QDate(2026, 1, 5)},
        {"an empty box", 2, Platform::Clock::today()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shifts.setRecNo(c.row);
        day->showCalendar();
        auto *calendar = day->findChild<QCalendarWidget *>();
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->selectedDate(), c.opensOn);
        EXPECT_EQ(calendar->monthShown(), c.opensOn.month());
        EXPECT_EQ(calendar->yearShown(), c.opensOn.year());
        calendar->window()->close();
        EXPECT_EQ(shifts.state(), DatasetState::Browse);
    }

    auto *calendar = day->findChild<QCalendarWidget *>();
    EXPECT_EQ(calendar->locale().language(), QLocale::Arabic);
    EXPECT_EQ(calendar->locale().dayName(Qt::Friday), s("الجمعة"));
    EXPECT_EQ(calendar->locale().toString(12), s("12"));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Saturday);
    EXPECT_TRUE(calendar->isRightToLeft());
    const QTextCharFormat friday = calendar->weekdayTextFormat(Qt::Friday);
    EXPECT_EQ(friday.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(friday.fontWeight(), QFont::Bold);
    for (const Qt::DayOfWeek workday : {Qt::Saturday, Qt::Sunday})
        EXPECT_EQ(calendar->weekdayTextFormat(workday), calendar->weekdayTextFormat(Qt::Monday))
            << workday;

    // Right to left, the arrow on the left turns to the next month.
    shifts.first();
    day->showCalendar();
    auto *next = calendar->findChild<QToolButton *>(s("qt_calendar_nextmonth"));
    auto *previous = calendar->findChild<QToolButton *>(s("qt_calendar_prevmonth"));
    ASSERT_TRUE(next && previous);
    EXPECT_LT(next->mapTo(calendar, QPoint(0, 0)).x(), previous->mapTo(calendar, QPoint(0, 0)).x());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(calendar->monthShown(), 2);
}

TEST_F(DateTimeTypingTest, ADayPickedInTheCalendarIsWrittenAndEscLeavesTheBoxAsItWas)
{
    showActive(window);
    shifts.first();
    day->showCalendar();
    auto *calendar = day->findChild<QCalendarWidget *>();
    auto *days = calendar->findChild<QTableView *>();
    QTest::keyClick(days, Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(day->dateValue(), QDate(2026, 1, 5));
    EXPECT_EQ(shifts.state(), DatasetState::Browse);

    day->showCalendar();
    calendar->setSelectedDate(QDate(2026, 2, 14));
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(day->text(), s("14/02/2026"));
    EXPECT_EQ(shifts.field(s("Day")).asDate(), QDate(2026, 2, 14));
}

// A box near the screen's left edge, with no room below it: its calendar opens above it and
// within the screen.
TEST_F(DateTimeTypingTest, TheCalendarStaysOnTheScreen)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QWidget corner;
    corner.setLayoutDirection(Qt::RightToLeft);
    auto *box = new DataDatePicker(&corner);
    box->setDateValue(QDate(2026, 1, 5));
    corner.resize(box->sizeHint());
    corner.move(screen.left(), screen.bottom() - corner.height());
    showActive(corner);
    box->showCalendar();
    QWidget *popup = box->findChild<QCalendarWidget *>()->window();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(screen.contains(popup->frameGeometry()))
        << popup->frameGeometry().x() << "," << popup->frameGeometry().y();
    EXPECT_LE(popup->frameGeometry().bottom(), box->mapToGlobal(QPoint(0, 0)).y());
    popup->close();
}

// However narrow its window, the date box shows its whole date beside its arrow, also where the
// window gives all its fields a smaller least width (as the employee file does).
TEST_F(DateTimeTypingTest, TheDateBoxIsWideEnoughForItsDate)
{
    QWidget narrow;
    narrow.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QHBoxLayout(&narrow);
    layout->addWidget(new QLabel(s("تاريخ التعيين")));
    auto *box = new DataDatePicker;
    box->setMinimumWidth(70);
    layout->addWidget(box, 1);
    layout->addWidget(new QLabel(s("الحالة على رأس العمل")), 3);
    box->setDateValue(QDate(2026, 12, 28));
    narrow.resize(120, 40);
    showActive(narrow);
    QLineEdit *line = textOf(box);
    EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(s("28/12/2026")))
        << line->width();
}

// The grid's date and time cells take what the boxes take; a cell's text that is no date or
// no time is refused with its message and kept in the cell to be corrected.
TEST_F(DateTimeTypingTest, GridDateAndTimeCellsTakeTypedDatesAndTimes)
{
    auto *grid = new DataGrid;
    window.layout()->addWidget(grid);
    grid->setDataset(&shifts);
    grid->setColumns({s("Day"), s("Ends")});
    showActive(window);

    struct Case
    {
        const char *column;
        const char *typed;
        QVariant value;          // invalid: refused
        const char *refusal;
    };
    const Case cases[] = {
        {"Day", "13/12/2026", QDate(2026, 12, 13), nullptr},
        {"Day", "١٣/١٢/٢٠٢٦", QDate(2026, 12, 13), nullptr},
        {"Day", "13122026", QDate(2026, 12, 13), nullptr},
        {"Day", "1.3.26", QDate(2026, 3, 1), nullptr},
        {"Day", "31/02/2026", QVariant(), "تاريخ غير صحيح: 31/02/2026"},
        {"Ends", "18:00", QTime(18, 0), nullptr},
        {"Ends", "8.30", QTime(8, 30), nullptr},
        {"Ends", "١٨:٠٠", QTime(18, 0), nullptr},
        {"Ends", "25:00", QVariant(), "وقت غير صحيح: 25:00"},
        {"Ends", "0900", QTime(9, 0), nullptr},
        {"Ends", "٠٨٣٠", QTime(8, 30), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        if (shifts.isEditing())
            shifts.cancel();
        shifts.first();
        m_messages.clear();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, grid->columnOfField(s(c.column))));
        grid->edit(grid->currentIndex());
        QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeKeys(s(c.typed));
        pressOnFocus(Qt::Key_Return);
        if (c.value.isValid()) {
            EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
            EXPECT_EQ(shifts.valueAt(0, shifts.field(s(c.column)).index()), c.value);
        } else {
            ASSERT_EQ(m_messages.shown().size(), 1);
            EXPECT_TRUE(m_messages.lastText().startsWith(s(c.refusal)))
                << m_messages.lastText().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), editor);
            EXPECT_EQ(editor->text(), s(c.typed));
            pressOnFocus(Qt::Key_Escape);
        }
    }
}
