#pragma once

// How a data grid draws one of its cells: the style option its delegate makes for the cell
// (text, direction, alignment, colours), as the grid's painting gets it.

#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagriddelegate.h"

#include <QModelIndex>
#include <QStyleOptionViewItem>

namespace TestSupport {

inline QStyleOptionViewItem gridCellLook(Platform::DataGrid &grid, const QModelIndex &index)
{
    struct Look : Platform::DataGridDelegate
    {
        static void make(const Platform::DataGridDelegate &delegate, QStyleOptionViewItem *option,
                         const QModelIndex &index)
        {
            (delegate.*(&Look::initStyleOption))(option, index);
        }
    };
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.widget = &grid;
    option.displayAlignment = Qt::AlignLeading | Qt::AlignVCenter;
    const auto *delegate = qobject_cast<const Platform::DataGridDelegate *>(grid.itemDelegate());
    if (delegate)
        Look::make(*delegate, &option, index);
    return option;
}

} // namespace TestSupport
