#pragma once

#include <QMenu>

#include <functional>

namespace Platform {

// A menu whose columns read from the right: when a long menu is laid out in several columns
// (it is taller than the screen), its first column is the right-hand one and the next ones
// follow to the left, as a right-to-left reader expects. Qt lays the columns out from the left
// whatever the direction; this menu shows each column mirrored into its place and maps the
// mouse back, so hovering, clicking, the keys and the submenus work as in any menu. A menu of
// one column is shown as Qt shows it.
//
//     QMenu *menu = new Platform::RightToLeftMenu(caption, window);
//     menuBar()->addMenu(menu);
class RightToLeftMenu : public QMenu
{
public:
    explicit RightToLeftMenu(const QString &title, QWidget *parent = nullptr);
    explicit RightToLeftMenu(QWidget *parent = nullptr);

    // Where `action` shows on the menu (in its coordinates): actionGeometry() moved into the
    // mirrored column when the menu has several.
    QRect shownGeometry(QAction *action) const;
    // Whether the shown menu lays its actions out in more than one column.
    bool hasColumns() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // `event` with its position mirrored across the menu: a point of a shown column becomes the
    // point of the same item where Qt laid it out.
    QMouseEvent mirrored(const QMouseEvent *event) const;
    // Hands `event` to QMenu's `handler`, mirrored when it falls on the menu of columns.
    void forward(QMouseEvent *event, const std::function<void(QMouseEvent *)> &handler);
};

} // namespace Platform
