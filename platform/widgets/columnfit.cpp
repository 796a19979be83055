#include "columnfit.h"

#include "datagrid.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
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

namespace {

// `title` over two lines at the space that makes its wider line the narrowest; empty when it
// has no space between words.
QString foldedTitle(const QFontMetrics &metrics, const QString &title)
{
    QString best;
    int bestWidth = 0;
    for (qsizetype at = title.indexOf(QLatin1Char(' ')); at >= 0;
         at = title.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = title.left(at).trimmed();
        const QString second = title.mid(at + 1).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const int width = std::max(metrics.horizontalAdvance(first),
                                   metrics.horizontalAdvance(second));
        if (best.isEmpty() || width < bestWidth) {
            best = first + QLatin1Char('\n') + second;
            bestWidth = width;
        }
    }
    return best;
}

} // namespace

void fitColumnsToRowsAndTitles(DataGrid &grid, int widest, int room)
{
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return;
    QHeaderView *titles = grid.horizontalHeader();
    const bool fills = titles->stretchLastSection();
    // Off while the widths are set, so that the last column's width is the least it stretches
    // from.
    titles->setStretchLastSection(false);
    int last = -1;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!grid.isColumnHidden(column)) {
            grid.setColumnWidth(column, titles->minimumSectionSize());
            last = column;
        }
    widenColumnsToRows(grid, widest);
    QList<int> texts(model->columnCount());
    const auto fit = [&](int column) {
        const int title = leastTitleWidth(grid, column);
        grid.setColumnWidth(column, fills && column == last ? title
                                                            : std::max(texts[column], title));
    };
    int length = 0;
    for (int column = 0; column <= last; ++column) {
        if (grid.isColumnHidden(column))
            continue;
        texts[column] = grid.columnWidth(column);
        fit(column);
        length += grid.columnWidth(column);
    }
    if (room > 0 && length > room) {
        for (int column = 0; column <= last; ++column) {
            const QString shown = model->headerData(column, Qt::Horizontal).toString();
            if (grid.isColumnHidden(column) || leastTitleWidth(grid, column) <= texts[column]
                || shown.contains(QLatin1Char('\n')))
                continue;
            const QString folded = foldedTitle(titles->fontMetrics(), shown);
            if (folded.isEmpty())
                continue;
            grid.setColumnTitle(grid.fieldOfColumn(column), folded);
            fit(column);
        }
    }
    titles->setStretchLastSection(fills);
}

int leastTitleWidth(const QTableView &grid, int column)
{
    const QHeaderView *titles = grid.horizontalHeader();
    const QString title = grid.model()
        ? grid.model()->headerData(column, Qt::Horizontal).toString() : QString();
    // A pixel a side beyond the margins, for the bar's dividing line.
    return titles->fontMetrics().size(0, title).width()
        + 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles) + 2;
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
