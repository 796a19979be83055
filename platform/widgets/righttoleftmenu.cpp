/*
 * Shows a menu that Qt laid out in several columns as its mirror image, while Qt's own layout
 * stays as it is. One reflection across the menu's width links the two views: laid-out rectangles
 * become shown ones for painting and for placing submenus, and mouse positions are turned back
 * before QMenu's handlers see them. The two directions must stay exact opposites, or a click would
 * reach another item than the one painted under it. With one column, painting, mouse handling and
 * submenu placement are left to QMenu.
 */
#include "platform/widgets/righttoleftmenu.h"

#include <QActionEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <functional>

namespace Platform {

RightToLeftMenu::RightToLeftMenu(const QString &title, QWidget *parent)
    : QMenu(title, parent)
{
    setLayoutDirection(Qt::RightToLeft);
    // Qt repaints only the old and the new item's place when the current item changes; here
    // those places are mirrored, so the whole menu is repainted.
    connect(this, &QMenu::hovered, this, [this] {
        if (hasColumns())
            update();
    });
}

RightToLeftMenu::RightToLeftMenu(QWidget *parent)
    : RightToLeftMenu(QString(), parent)
{
}

// Compares the left edge of each visible action with that of the visible one before it; a change
// means a new column. Edges 4, 4, 204 give true, while an empty menu or a single visible action
// gives false.
bool RightToLeftMenu::hasColumns() const
{
    int left = -1;
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        if (!action->isVisible())
            continue;
        const int x = actionGeometry(action).x();
        if (left >= 0 && x != left)
            return true;
        left = x;
    }
    return false;
}

QRect RightToLeftMenu::shownGeometry(QAction *action) const
{
    const QRect laid = actionGeometry(action);
    if (!hasColumns())
        return laid;
    // In a menu 300 wide, an item laid at x 0 with width 100 shows at 300 - 0 - 100 = 200. Height
    // and row stay the same.
    return QRect(width() - laid.x() - laid.width(), laid.y(), laid.width(), laid.height());
}

void RightToLeftMenu::actionEvent(QActionEvent *event)
{
    QMenu::actionEvent(event);
    // Watching the submenu lets eventFilter move it each time it is shown.
    if (event->type() == QEvent::ActionAdded && event->action()->menu())
        event->action()->menu()->installEventFilter(this);
}

bool RightToLeftMenu::eventFilter(QObject *watched, QEvent *event)
{
    // A submenu opens beside its item where Qt laid it out; it is moved beside the item where
    // it shows: to its left, or to its right when the screen has no room on the left.
    if (event->type() != QEvent::Show || !hasColumns())
        return QMenu::eventFilter(watched, event);
    auto *submenu = qobject_cast<QMenu *>(watched);
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        if (!submenu || action->menu() != submenu)
            continue;
        const QRect item(mapToGlobal(shownGeometry(action).topLeft()),
                         shownGeometry(action).size());
        const QRect screen = this->screen()->availableGeometry();
        int x = item.left() - submenu->width();
        // With the screen starting at 0, an item at 500 puts a submenu 200 wide at 300; an item at
        // 150 would put it at -50, so it goes to the right instead.
        if (x < screen.left())
            x = item.right() + 1;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a submenu taller than the screen thus starts at its top.
        const int y = std::clamp(item.top(), screen.top(),
                                 std::max(screen.top(), screen.bottom() + 1 - submenu->height()));
        submenu->move(x, y);
        break;
    }
    return QMenu::eventFilter(watched, event);
}

void RightToLeftMenu::paintEvent(QPaintEvent *event)
{
    if (!hasColumns()) {
        QMenu::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionMenuItem panel;
    panel.initFrom(this);
    panel.state = QStyle::State_None;
    panel.checkType = QStyleOptionMenuItem::NotCheckable;
    panel.maxIconWidth = 0;
    panel.reservedShortcutWidth = 0;
    style()->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);

    // Starts as the whole menu and loses each painted item and the frame, so that the last step
    // fills only what is left.
    QRegion empty(rect());
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        if (!action->isVisible())
            continue;
        const QRect shown = shownGeometry(action);
        if (shown.isEmpty())
            continue;
        empty -= shown;
        QStyleOptionMenuItem item;
        initStyleOption(&item, action);
        item.rect = shown;
        // Clipping keeps the style from drawing over neighbouring items.
        painter.setClipRect(shown);
        style()->drawControl(QStyle::CE_MenuItem, &item, &painter, this);
    }

    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    if (frame > 0) {
        const QRegion border = QRegion(rect()) - QRegion(rect().adjusted(frame, frame, -frame,
                                                                          -frame));
        empty -= border;
        painter.setClipRegion(border);
        QStyleOptionFrame outline;
        outline.rect = rect();
        outline.palette = palette();
        outline.state = QStyle::State_None;
        outline.lineWidth = frame;
        outline.midLineWidth = 0;
        style()->drawPrimitive(QStyle::PE_FrameMenu, &outline, &painter, this);
    }
    painter.setClipRegion(empty);
    panel.menuItemType = QStyleOptionMenuItem::EmptyArea;
    panel.rect = rect();
    panel.menuRect = rect();
    style()->drawControl(QStyle::CE_MenuEmptyArea, &panel, &painter, this);
}

QMouseEvent RightToLeftMenu::mirrored(const QMouseEvent *event) const
{
    // The extra 1 is there because pixels count from 0: in a menu 300 wide, x 250 becomes 49,
    // which lies in the item laid at 0 to 99 and shown at 200 to 299.
    const QPointF local(width() - 1 - event->position().x(), event->position().y());
    return QMouseEvent(event->type(), local, mapToGlobal(local), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
}

void RightToLeftMenu::forward(QMouseEvent *event,
                              const std::function<void(QMouseEvent *)> &handler)
{
    // A point outside the menu has no mirrored item, so it is passed on unchanged.
    if (!hasColumns() || !rect().contains(event->position().toPoint())) {
        handler(event);
        return;
    }
    QMouseEvent laid = mirrored(event);
    handler(&laid);
    // The handler saw only the copy, so its verdict is carried back to the event Qt delivered.
    event->setAccepted(laid.isAccepted());
}

void RightToLeftMenu::mouseMoveEvent(QMouseEvent *event)
{
    forward(event, [this](QMouseEvent *laid) { QMenu::mouseMoveEvent(laid); });
}

void RightToLeftMenu::mousePressEvent(QMouseEvent *event)
{
    forward(event, [this](QMouseEvent *laid) { QMenu::mousePressEvent(laid); });
}

void RightToLeftMenu::mouseReleaseEvent(QMouseEvent *event)
{
    forward(event, [this](QMouseEvent *laid) { QMenu::mouseReleaseEvent(laid); });
}

void RightToLeftMenu::leaveEvent(QEvent *event)
{
    QMenu::leaveEvent(event);
    if (hasColumns())
        update();
}

} // namespace Platform
