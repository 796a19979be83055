#pragma once

// Helpers of the window tests: acting on a modal window once it shows, typing Arabic and Latin
// text key by key, and saving pictures of windows for a look at them.

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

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

// Saves a picture of `widget` when DAFATIR_SCREENSHOTS names a folder.
inline void screenshot(QWidget &widget, const char *file)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(QString::fromLatin1(file)));
}

} // namespace TestSupport
