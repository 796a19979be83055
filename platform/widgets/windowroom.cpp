#include "windowroom.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace Platform {

namespace {

constexpr int Margin = 4;
constexpr int Spacing = 3;

void compact(QLayout *layout)
{
    if (!layout)
        return;
    if (layout->contentsMargins() != QMargins(0, 0, 0, 0))
        layout->setContentsMargins(Margin, Margin, Margin, Margin);
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        grid->setHorizontalSpacing(Spacing);
        grid->setVerticalSpacing(Spacing);
    } else {
        layout->setSpacing(Spacing);
    }
}

} // namespace

void compactLayouts(QWidget *window)
{
    if (!window)
        return;
    compact(window->layout());
    const auto layouts = window->findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        compact(layout);
}

void keepRowsInSight(QAbstractItemView *view, int rows)
{
    int row = view->fontMetrics().height() + 4;
    int titles = 0;
    if (auto *table = qobject_cast<QTableView *>(view)) {
        row = std::max(row, table->verticalHeader()->defaultSectionSize());
        titles = table->horizontalHeader()->isHidden() ? 0
                                                        : table->horizontalHeader()->sizeHint().height();
    } else if (auto *tree = qobject_cast<QTreeView *>(view)) {
        titles = tree->isHeaderHidden() ? 0 : tree->header()->sizeHint().height();
    }
    view->setMinimumHeight(2 * view->frameWidth() + titles + rows * row
                           + view->horizontalScrollBar()->sizeHint().height());
}

} // namespace Platform
