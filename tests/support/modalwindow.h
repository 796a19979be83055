#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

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

} // namespace TestSupport
