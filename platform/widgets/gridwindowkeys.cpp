/*
 * Installs one event filter on both the grid and its viewport, so that a plain Esc on either
 * closes the grid's window, and turns off the grid's own Tab navigation.
 */
#include "gridwindowkeys.h"

#include "datagrid.h"

#include <QEvent>
#include <QKeyEvent>

namespace Platform {

namespace {

// Watches the grid and its viewport, where the keys arrive while no cell is being typed.
class EscapeClosesWindow : public QObject
{
public:
    // The grid is the parent, so the filter goes with the grid it refers to.
    explicit EscapeClosesWindow(DataGrid &grid)
        : QObject(&grid)
        , m_grid(grid)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress
            || (watched != &m_grid && watched != m_grid.viewport()))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Esc with Shift, Ctrl or another modifier passes on unhandled.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        m_grid.window()->close();
        return true;
    }

private:
    DataGrid &m_grid;
};

} // namespace

void giveWindowKeys(DataGrid &grid)
{
    grid.setTabKeyNavigation(false);
    auto *filter = new EscapeClosesWindow(grid);
    grid.installEventFilter(filter);
    grid.viewport()->installEventFilter(filter);
}

} // namespace Platform
