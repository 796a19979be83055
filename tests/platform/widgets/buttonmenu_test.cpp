#include "widgetfixture.h"

#include "platform/widgets/buttonmenu.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

using namespace Platform;
using namespace WidgetTests;

// A menu opened from a button (a print button's layouts) comes up beside the button and whole
// on the screen, wherever the window puts the button, also near the screen's foot or edge.
TEST(ButtonMenuTest, OpensBesideItsButtonInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *where;
        QPoint buttonAt;          // the button's place on the screen
        Qt::LayoutDirection direction;
        bool above;               // the menu hangs above the button (no room below)
        bool edgeLinedUp;         // its reading edge lined up with the button's
    } cases[] = {
        {"middle, right to left", {600, 300}, Qt::RightToLeft, false, true},
        {"middle, left to right", {600, 300}, Qt::LeftToRight, false, true},
        {"at the screen's foot", {600, screen.bottom() - 40}, Qt::RightToLeft, true, true},
        {"at the left edge, right to left", {0, 300}, Qt::RightToLeft, false, false},
        {"at the right edge, left to right", {screen.right() - 40, 300}, Qt::LeftToRight, false,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        QWidget window;
        window.setLayoutDirection(c.direction);
        window.setGeometry(QRect(c.buttonAt - QPoint(10, 10), QSize(60, 50)));
        auto *button = new QPushButton(QStringLiteral("F10"), &window);
        button->setGeometry(10, 10, 40, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QMenu menu(&window);
        for (const char *entry : {"طباعة الحركة مع سعر", "طباعة الحركة بدون سعر",
                                  "طباعة الحركة مع إسم الحساب", "كشف حساب مبسط"})
            menu.addAction(s(entry));
        menu.popup(menuPlaceBeside(&menu, button));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QRect shown = menu.geometry();
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        if (c.above)
            EXPECT_EQ(shown.bottom() + 1, at.top());
        else
            EXPECT_EQ(shown.top(), at.bottom() + 1);
        const int edge = c.direction == Qt::RightToLeft ? shown.right() : shown.left();
        const int buttonEdge = c.direction == Qt::RightToLeft ? at.right() : at.left();
        EXPECT_EQ(edge == buttonEdge, c.edgeLinedUp);
        menu.close();
    }
}
