#include "platform/widgetmessageservice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the box showed: its height, whether its buttons lay inside it and on the screen, and
// whether its text scrolls.
struct ShownBox
{
    int height = 0;
    bool buttonsInSight = false;
    bool textScrolls = false;
    QString text;
};

// Runs `show` (which shows a message box modally) and reads the box once it is up, then
// presses its first button.
ShownBox whileShown(const std::function<void()> &show)
{
    ShownBox shown;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        QApplication::processEvents();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        shown.height = box->frameGeometry().height();
        shown.buttonsInSight = !box->buttons().isEmpty();
        for (QAbstractButton *button : box->buttons()) {
            const QRect place(button->mapTo(box, QPoint()), button->size());
            const QRect onScreen(button->mapToGlobal(QPoint()), button->size());
            shown.buttonsInSight = shown.buttonsInSight && box->rect().contains(place)
                && screen.contains(onScreen);
        }
        auto *scroll = box->findChild<QScrollArea *>();
        shown.textScrolls = scroll && scroll->isVisible();
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shown.text = label->text();
        box->buttons().first()->click();
    });
    watch.start();
    show();
    return shown;
}

} // namespace

// A report of a run with more lines than the screen holds (the new year's personnel summary)
// scrolls its text, the box stays on the 800-pixel screen and its buttons in reach; a message
// of a few lines is shown as it is.
TEST(WidgetMessageServiceTest, ATextTallerThanTheScreenScrollsWithTheButtonsInSight)
{
    Platform::WidgetMessageService service;
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines.append(QStringLiteral("الموظفون المنقولون إلى السنة الجديدة : %1").arg(i));
    const QString tall = lines.join(QLatin1Char('\n'));
    const QString shortText = QStringLiteral("تم الحفظ");
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    struct Case
    {
        const char *name;
        QString text;
        bool ask;
        bool scrolls;
    };
    const Case cases[] = {
        {"tall message", tall, false, true},
        {"tall question", tall, true, true},
        {"short message", shortText, false, false},
        {"short question", shortText, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ShownBox shown = whileShown([&] {
            if (c.ask) {
                Platform::MessageService::Message question;
                question.text = c.text;
                question.buttons = Platform::MessageService::Buttons::YesNo;
                service.ask(question);
            } else {
                service.showMessage(c.text);
            }
        });
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.textScrolls, c.scrolls);
        EXPECT_TRUE(shown.buttonsInSight);
        EXPECT_LE(shown.height, screenHeight - 40);
    }
}
