#pragma once

// The keyboard paths of the window tests: keys pressed and text typed on whatever control has
// the keyboard, as a person at the window does, and where the keyboard lands afterwards. A test
// walks a window by keys alone through these and checks the control reached, instead of giving
// each window its own helpers.
//
//   TestSupport::pressKey(Qt::Key_Tab);
//   ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.DbeVpc))
//       << TestSupport::focusName();
//   TestSupport::typeKeys(QStringLiteral("16"));
//   TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);   // the next page
//
// Every function runs the event loop afterwards (settle), so that focus moves queued by the
// window have taken place. A key that opens a modal window returns once that window has closed:
// act on it with whenModal (windowtesting.h) before pressing.

#include "tests/support/windowtesting.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>

namespace TestSupport {

// The control that has the keyboard: an open popup menu, else the focus widget, or the active
// window when no control has the focus (nullptr when no window of the program is active).
inline QWidget *keyboardTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// Whether the control with the keyboard is `widget` or lies inside it (a grid's cell editor,
// the line edit of a date box, a control on a page).
inline bool focusIsIn(const QWidget *widget)
{
    for (const QWidget *focus = QApplication::focusWidget(); focus; focus = focus->parentWidget())
        if (focus == widget)
            return true;
    return false;
}

// The object name of `widget`, or of its nearest named parent when it has none (a cell editor,
// the line edit inside a date box); empty for nullptr.
inline QString nearestName(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty())
            return widget->objectName();
    return QString();
}

// The control with the keyboard for a failed expectation's message: its name (nearestName),
// its class and the class of its window, or "nothing" when no control has the keyboard.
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

// Presses and releases `key` with `modifiers` on the control that has the keyboard, then runs
// the event loop. Nothing when no window of the program is active.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget *target = keyboardTarget())
        QTest::keyClick(target, key, modifiers);
    settle();
}

// Types `text` key by key, each key on the control that has the keyboard when it comes (the
// first key typed on a grid opens the cell's editor and the others reach the editor); letters
// outside ASCII arrive as their text. '\r' is Enter and '\t' Tab. Runs the event loop after.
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
    }
    settle();
}

// Presses `key` until the control with the keyboard is `target` or lies inside it, at most
// `maxPresses` times; true when it got there (at once when it is there already). Ends early
// when the keyboard comes back to where it started, or no control has it.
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

// The object names of the controls the keyboard is on after each of `presses` presses of `key`
// (nearestName), for a test that checks or
// shows the way the keys take through a window.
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

// Waits until the keyboard is in `widget` or a control inside it (a window just shown is
// activated by the window system a moment later); true when it got there within `ms`.
inline bool waitForKeyboardIn(const QWidget *widget, int ms = 2000)
{
    for (QDeadlineTimer deadline(ms); !focusIsIn(widget) && !deadline.hasExpired();)
        QTest::qWait(5);
    return focusIsIn(widget);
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

// Presses Esc on the control of `window` that has the keyboard (on the window itself when none
// has it) and returns whether that closed the window: hidden, or gone.
inline bool escapeCloses(QWidget &window)
{
    const QPointer<QWidget> guard(&window);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &window ? focus : &window, Qt::Key_Escape);
    settle();
    return guard.isNull() || !guard->isVisible();
}


// The controls of `window` a person types into, chooses from or presses: shown, enabled, taken to
// by Tab (their own focus policy, no focus proxy), not a box that only shows a value; of a group
// of choices only the chosen one, on which Tab enters the group (the arrows move among them).
inline QList<QWidget *> keyboardControls(const QWidget &window)
{
    QList<QWidget *> controls;
    const auto widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        if (const auto *line = qobject_cast<const QLineEdit *>(widget); line && line->isReadOnly())
            continue;
        if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget);
            spin && spin->isReadOnly())
            continue;
        // The line edit inside a date box or a list takes the keyboard for its box.
        if (widget->parentWidget() && widget->parentWidget()->focusProxy() == widget)
            continue;
        const auto *choice = qobject_cast<const QAbstractButton *>(widget);
        if (choice && choice->isCheckable() && choice->autoExclusive() && !choice->isChecked()
            && widget->inherits("QRadioButton"))
            continue;
        controls.append(widget);
    }
    return controls;
}

// The control a key reached, named for a test: the focus widget, or the box whose keyboard its
// inner line edit takes (a date box, a list).
inline QWidget *reachedControl()
{
    QWidget *focus = QApplication::focusWidget();
    while (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus)
        focus = focus->parentWidget();
    return focus;
}

// The names (nearestName) of the controls of `window` (keyboardControls) that Tab, pressed from
// where the keyboard is round the window twice over, never reaches, and then those Shift+Tab
// never reaches, for a failed expectation ("Tab: EdFrom [QLineEdit]; Shift+Tab: ..."); empty
// when each key reaches every control.
inline std::string missedByTab(QWidget &window)
{
    const int presses = 2 * int(keyboardControls(window).size()) + 4;
    QStringList missed;
    for (const bool back : {false, true}) {
        QList<QWidget *> reached;
        for (int press = 0; press < presses; ++press) {
            pressKey(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            reached.append(reachedControl());
        }
        QStringList names;
        for (QWidget *control : keyboardControls(window)) {
            const bool found = std::any_of(reached.begin(), reached.end(), [control](QWidget *w) {
                for (; w; w = w->parentWidget())
                    if (w == control)
                        return true;
                return false;
            });
            if (!found)
                names.append(nearestName(control) + QStringLiteral(" [")
                             + QString::fromLatin1(control->metaObject()->className())
                             + QStringLiteral("]"));
        }
        if (!names.isEmpty())
            missed.append((back ? QStringLiteral("Shift+Tab: ") : QStringLiteral("Tab: "))
                          + names.join(QStringLiteral(", ")));
    }
    return missed.join(QStringLiteral("; ")).toStdString();
}

// The names of the controls of `window` (keyboardControls) that keep the keyboard when `key`
// is pressed on them, each given the keyboard in turn, for a failed expectation; empty when
// the key moves on from every one. The buttons, which Enter presses, and the grids and
// multi-line boxes, which keep Enter for their own use, are left out.
inline std::string controlsKeepingKey(QWidget &window, Qt::Key key,
                                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList kept;
    for (QWidget *control : keyboardControls(window)) {
        if (control->inherits("QAbstractButton") && !control->inherits("QRadioButton")
            && !control->inherits("QCheckBox"))
            continue;
        if (control->inherits("QAbstractItemView") || control->inherits("QPlainTextEdit")
            || control->inherits("QTextEdit"))
            continue;
        if (!control->isVisible() || !control->isEnabled())
            continue;   // a key pressed before hid or locked it
        control->setFocus(Qt::TabFocusReason);
        settle();
        if (!focusIsIn(control))
            continue;
        pressKey(key, modifiers);
        if (focusIsIn(control))
            kept.append(nearestName(control));
    }
    return kept.join(QStringLiteral(", ")).toStdString();
}

} // namespace TestSupport
