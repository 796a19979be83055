#include "columnfit.h"

#include "datagrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace Platform {

namespace {

// The rows measured one by one; beyond them only a text longer than those before is.
constexpr int RowsMeasuredWhole = 500;

} // namespace

void widenColumnsToRows(QTableView &grid, int widest)
{
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return;
    const int rows = model->rowCount();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        int needed = 0;
        qsizetype longest = 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex cell = model->index(row, column);
            const qsizetype length = cell.data().toString().size();
            if (length == 0 || (row >= RowsMeasuredWhole && length <= longest))
                continue;
            longest = std::max(longest, length);
            needed = std::max(needed, cellWidthNeeded(grid, cell));
        }
        if (needed > grid.columnWidth(column))
            grid.setColumnWidth(column, std::min(needed, widest));
    }
}

int titleWidthNeeded(const QTableView &grid, int column)
{
    const QHeaderView *titles = grid.horizontalHeader();
    const QString title = grid.model()
        ? grid.model()->headerData(column, Qt::Horizontal).toString() : QString();
    return titles->fontMetrics().size(0, title).width()
        + 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &grid) + 8;
}

} // namespace Platform
