// The program the X11 keyboard test runs on its own display without a window manager: a main
// window with the keyboard, then a window shown without waiting over it. Exits 0 when the new
// window has the keyboard, 1 when the main window kept it, 2 when the main window never had it.

#include "platform/keyboardreturn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget main;
    new Platform::KeyboardReturn(&main);
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main, 5000))
        return 2;
    auto *opened = new QDialog(&main);
    auto *layout = new QVBoxLayout(opened);
    layout->addWidget(new QLineEdit(opened));
    opened->show();
    return QTest::qWaitFor([opened] { return QApplication::activeWindow() == opened; }, 3000)
        ? 0
        : 1;
}
