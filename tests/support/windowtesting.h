#pragma once

// Helpers of the window tests: acting on a modal window once it shows, typing Arabic and Latin
// text key by key, and saving pictures of windows for a look at them.

#include <QApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace TestSupport {

// Runs `act` once a window of class W is the active modal window (the call that shows it
// modally has not returned yet). Returns the timer that watches; it deletes itself once it has
// acted, and a test whose call may show nothing deletes it when the call has returned.
template <class W>
QPointer<QTimer> whenModal(std::function<void(W &)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(*window);
    });
    timer->start();
    return timer;
}

// Runs `open`, which shows a window of class W modally (as a menu opens it), and `act` on that
// window once it is the active window; then `beforeClosing`, and the window is closed (hidden
// when its closing refuses). Returns whether the window showed and became the active window.
template <class W>
bool actOnModal(const std::function<void()> &open, const std::function<void(W &)> &act,
                const std::function<void()> &beforeClosing = {})
{
    bool shown = false;
    QPointer<QTimer> watch = whenModal<W>([&](W &window) {
        QApplication::setActiveWindow(&window);
        shown = QTest::qWaitForWindowActive(&window);
        act(window);
        if (beforeClosing)
            beforeClosing();
        if (window.isVisible())
            window.close();
        if (window.isVisible())
            window.hide();
    });
    open();
    delete watch;
    return shown;
}

// Types `text` into `widget` key by key; letters outside ASCII arrive as their text.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Queues a key press and release (with `modifiers`: the keypad's for its + and -) that, when its
// turn comes, goes to whatever window has the keyboard then, through the window system's
// delivery (a window a modal one blocks gets none).
inline void queueKeyStroke(Qt::Key key, const QString &text,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMetaObject::invokeMethod(
        qApp,
        [key, text, modifiers] {
            QWindow *window = QGuiApplication::focusWindow();
            if (!window && QApplication::activeWindow())
                window = QApplication::activeWindow()->windowHandle();
            if (!window)
                return;
            QTest::sendKeyEvent(QTest::Press, window, key, text, modifiers);
            QTest::sendKeyEvent(QTest::Release, window, key, text, modifiers);
        },
        Qt::QueuedConnection);
}

// Queues `keys` as a barcode scanner or a fast typist sends them, all of them before the event
// loop runs (queueKeyStroke): a window opened by an earlier key takes the keys after it.
// Characters are typed as they are; '\r' is Enter and '\t' Tab. Run the event loop (settle)
// afterwards.
inline void queueKeys(const QString &keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('\r'))
            queueKeyStroke(Qt::Key_Return, QStringLiteral("\r"));
        else if (c == QLatin1Char('\t'))
            queueKeyStroke(Qt::Key_Tab, QStringLiteral("\t"));
        else if (c.unicode() < 128)
            queueKeyStroke(Qt::Key(c.toUpper().unicode()), QString(c));
        else
            queueKeyStroke(Qt::Key_unknown, QString(c));
    }
}

// Queues one key without text (an F-key, Esc, ...) after those queued before it.
inline void queueKey(Qt::Key key)
{
    queueKeyStroke(key, QString());
}

// Runs the event loop until what is queued has been delivered and handled.
inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Saves a picture of `widget` when DAFATIR_SCREENSHOTS names a folder.
inline void screenshot(QWidget &widget, const char *file)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(QString::fromLatin1(file)));
}

} // namespace TestSupport
