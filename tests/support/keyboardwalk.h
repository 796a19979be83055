#pragma once

// A window walked by keys alone in a test, as a person at it does: keys pressed and text typed
// on whatever control has the keyboard when they come, where the keyboard is afterwards, and the
// way Enter or Tab takes through the window. One set of routines for every window test, instead
// of helpers of each window's own.
//
//   TestSupport::pressKey(Qt::Key_F6);
//   EXPECT_EQ(TestSupport::nearestName(QApplication::focusWidget()), QStringLiteral("pdate1"));
//   TestSupport::typeKeys(QStringLiteral("5\r"));
//   ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, window.DBEdit23))
//       << TestSupport::focusName();
//   EXPECT_EQ(TestSupport::focusPath(Qt::Key_Return, 3), expectedNames);
//
// Every routine runs the event loop afterwards (settle), so that the moves a window makes from
// its focus handlers have taken place. A key that opens a modal window returns once that window
// has closed: act on it with whenModal (windowtesting.h), or escapeModal below, before pressing.

#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <string>

namespace TestSupport {

// The control that has the keyboard: the focus widget, else the active window (nullptr when no
// window of the program is active).
inline QWidget *keyboardTarget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// Whether the keyboard is in `widget` or in a control inside it (a grid's cell editor, the line
// of a date box).
inline bool focusIsIn(const QWidget *widget)
{
    for (const QWidget *focus = QApplication::focusWidget(); focus; focus = focus->parentWidget())
        if (focus == widget)
            return true;
    return false;
}

// The object name of `widget`, or of its nearest named parent (a cell editor, the line inside a
// date box); empty for nullptr.
inline QString nearestName(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty())
            return widget->objectName();
    return QString();
}

// Where the keyboard is, for a failed expectation's message: the control's name, its class and
// its window's class, or "nothing".
inline std::string focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return "nothing";
    return QStringLiteral("%1 [%2] in %3")
        .arg(nearestName(focus), QString::fromLatin1(focus->metaObject()->className()),
             QString::fromLatin1(focus->window()->metaObject()->className()))
        .toStdString();
}

// Waits until the keyboard is in `widget` or a control inside it (a window just shown is
// activated by the window system a moment later); true when it got there within `ms`.
inline bool waitForKeyboardIn(const QWidget *widget, int ms = 2000)
{
    for (QDeadlineTimer deadline(ms); !focusIsIn(widget) && !deadline.hasExpired();)
        QTest::qWait(5);
    return focusIsIn(widget);
}

// Presses and releases `key` on the control that has the keyboard, then runs the event loop.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget *target = keyboardTarget())
        QTest::keyClick(target, key, modifiers);
    settle();
}

// Types `text` key by key, each on the control that has the keyboard when it comes; '\r' is
// Enter and '\t' Tab, letters outside ASCII arrive as their text. Runs the event loop after.
inline void typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = keyboardTarget();
        if (!target)
            break;
        if (c == QLatin1Char('\r'))
            QTest::keyClick(target, Qt::Key_Return);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(target, Qt::Key_Tab);
        else
            typeText(target, QString(c));
        settle();
    }
}

// Presses `key` until the keyboard is in `target`, at most `maxPresses` times; true when it got
// there (at once when it is there already). Stops early when the keyboard comes back to where
// it started or no control has it.
inline bool pressUntilFocusIn(Qt::Key key, const QWidget *target, int maxPresses = 60,
                              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QWidget *start = QApplication::focusWidget();
    for (int press = 0; press < maxPresses; ++press) {
        if (focusIsIn(target))
            return true;
        pressKey(key, modifiers);
        const QWidget *reached = QApplication::focusWidget();
        if (!reached || (reached == start && !focusIsIn(target)))
            return false;
    }
    return focusIsIn(target);
}

// The names (nearestName) of the controls the keyboard is in after each of `presses` presses
// of `key`: the way the key takes through the window.
inline QStringList focusPath(Qt::Key key, int presses,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList path;
    for (int press = 0; press < presses; ++press) {
        pressKey(key, modifiers);
        path << nearestName(QApplication::focusWidget());
    }
    return path;
}

// Leaves the next modal window of class W that shows with Esc pressed on its keyboard, as a
// person does; counts the windows so left in `count` when given. Returns the watching timer
// (see whenModal); delete it when nothing showed.
template <class W>
QPointer<QTimer> escapeModal(int *count = nullptr)
{
    return whenModal<W>([count](W &window) {
        if (count)
            ++*count;
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == &window ? target : &window, Qt::Key_Escape);
    });
}

} // namespace TestSupport
