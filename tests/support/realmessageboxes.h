#pragma once

// The program's own message boxes shown for real while a test runs, each read and closed by
// Enter as a person closes it: a test of where the keyboard goes after a message.

#include "platform/messageservice.h"
#include "platform/widgetmessageservice.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace TestSupport {

class RealMessageBoxes
{
public:
    RealMessageBoxes()
    {
        QObject::connect(&m_closer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_shown << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        m_closer.start(10);
    }

    // The texts of the boxes shown and closed so far.
    const QStringList &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }
    // No more boxes are closed (those that show wait for the test).
    void stop() { m_closer.stop(); }

private:
    Platform::WidgetMessageService m_boxes;
    Platform::MessageServiceScope m_scope{&m_boxes};
    QStringList m_shown;
    QTimer m_closer;
};

} // namespace TestSupport
