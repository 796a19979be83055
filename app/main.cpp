#include "platform/arabiclook.h"
#include "platform/keyboard.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/widgetmessageservice.h"
#include "platform/x11keyboard.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("dafatir"));
    application.setApplicationDisplayName(QStringLiteral("الدفاتر"));
    Platform::applyArabicLook(application);
    Platform::Paths::configure(application.arguments());
    QDir().mkpath(Platform::Paths::dataRoot());

    Platform::WidgetMessageService messageService;
    Platform::setMessageService(&messageService);
    Platform::X11Keyboard keyboard;
    Platform::setKeyboard(&keyboard);
    Platform::keyboard().activateLayout(Platform::Keyboard::Layout::Arabic);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("الدفاتر"));
    auto *label = new QLabel(QStringLiteral("الدفاتر\nمجلد البيانات: ") + Platform::Paths::dataRoot());
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 578);
    window.show();
    return application.exec();
}
