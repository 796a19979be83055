#pragma once

#include "platform/dataset.h"
#include "platform/keyboard.h"
#include "platform/keyboardholder.h"
#include "platform/messageservice.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace WidgetTests {

inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Types `text` into `widget` one character at a time, Arabic included (QTest::keyClicks only
// types Latin-1).
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Messages in boxes as on X11 without a window manager: when a box closes the display gives no
// window the focus back, and the service hands the keyboard back as the program's boxes do
// (KeyboardHolder), the window becoming active again only then.
struct FocusLosingMessages : Platform::ScriptedMessageService
{
    void showMessage(const QString &text) override
    {
        ScriptedMessageService::showMessage(text);
        if (shown().size() > 5)
            return;   // a message shown again and again: stop opening boxes
        const Platform::KeyboardHolder keyboard;
        QDialog box(QApplication::activeWindow());
        QTimer::singleShot(10, &box, &QDialog::accept);
        box.exec();
        QApplication::setActiveWindow(nullptr);
        keyboard.giveBack(&box);
    }
};

// A small table of cards and a lookup table of currencies, opened as datasets, with a
// recording keyboard installed; windows made by the tests are shown and activated offscreen.
class WidgetTest : public TestSupport::DatabaseTest
{
protected:
    WidgetTest()
    {
        exec(s("CREATE TABLE Cards (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, Num INTEGER, "
               "Name TEXT(10), Code TEXT(5), Active BOOLEAN NOT NULL DEFAULT 0, Amount REAL, "
               "CDate DATETIME, Cur INTEGER);"
               "CREATE TABLE Currencies (CurNo INTEGER PRIMARY KEY, CurName TEXT(20));"
               "INSERT INTO Cards (Num, Name, Code, Active, Amount, CDate, Cur) VALUES "
               "(1, 'علي', 'A1', 1, 10.5, '2026-01-05', 1), "
               "(2, 'سارة', 'B2', 0, 3, '2026-02-06', 2), "
               "(3, 'عمر', 'C3', 0, 7.25, '2026-03-07', 1);"
               "INSERT INTO Currencies VALUES (1, 'دينار'), (2, 'دولار');"));
        cards.setTableName(s("Cards"));
        currencies.setTableName(s("Currencies"));
        currencies.open();
        cards.open();
        Platform::setKeyboard(&keyboard);
    }

    ~WidgetTest() override { Platform::setKeyboard(nullptr); }

    static void showActive(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Gives `widget` the focus the way the user does, by moving into it.
    static void focus(QWidget *widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
    }

    Platform::Dataset cards{m_connection.get()};
    Platform::Dataset currencies{m_connection.get()};
    Platform::RecordingKeyboard keyboard;
};

} // namespace WidgetTests
