/*
 * Works out the global top-left corner for a menu from the button's rectangle, the menu's size
 * hint and the screen's available area; showing the menu is left to the caller.
 */
#include "buttonmenu.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Platform {

QPoint menuPlaceBeside(QMenu *menu, const QWidget *button)
{
    if (!button)
        return QCursor::pos();
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    QScreen *screen = button->screen() ? button->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : at;
    menu->ensurePolished();
    const QSize size = menu->sizeHint();
    const bool rightToLeft = button->isRightToLeft();
    int x = rightToLeft ? at.right() + 1 - size.width() : at.left();
    int y = at.bottom() + 1;
    if (y + size.height() > area.bottom() + 1 && at.top() - size.height() >= area.top())
        y = at.top() - size.height();
    // The max comes last, so a menu wider than the screen keeps its left edge in view and
    // overflows on the right.
    x = std::max(std::min(x, area.right() + 1 - size.width()), area.left());
    y = std::max(std::min(y, area.bottom() + 1 - size.height()), area.top());
    return {x, y};
}

} // namespace Platform
