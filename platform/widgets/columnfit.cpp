#include "columnfit.h"

#include "datagrid.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVariant>

#include <algorithm>

namespace Platform {

namespace {

// The rows measured one by one; beyond them only a text longer than those before is.
constexpr int RowsMeasuredWhole = 500;

// Columns too wide for the room even with their titles on two lines take their titles in a
// type smaller by a step at a time, down to three quarters of the titles' own.
constexpr qreal SmallerTitleStep = 0.05;
constexpr int SmallerTitleSteps = 5;
// The title bar's property holding its own type while the titles take a smaller one.
constexpr const char *OwnTitleFont = "ownTitleFont";

// Widens column `column` of `grid` to the texts of its rows (the first `rows` of them, all when
// negative), up to `widest`; never narrows it.
void widenColumnToRows(QTableView &grid, int column, int widest, int rows = -1)
{
    const QAbstractItemModel *model = grid.model();
    int needed = 0;
    qsizetype longest = 0;
    const int measured = rows < 0 ? model->rowCount() : std::min(rows, model->rowCount());
    for (int row = 0; row < measured; ++row) {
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

} // namespace

void widenColumnsToRows(QTableView &grid, int widest)
{
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!grid.isColumnHidden(column))
            widenColumnToRows(grid, column, widest);
}

void keepColumnWideForTexts(DataGrid &grid, const QString &fieldName, int widest)
{
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return;
    const auto widen = [&grid, fieldName, widest] {
        const int column = grid.columnOfField(fieldName);
        if (column >= 0 && !grid.isColumnHidden(column))
            widenColumnToRows(grid, column, widest, RowsMeasuredWhole);
    };
    // Followed once for each field of each model the grid is given.
    const QByteArray followed = "wideForTexts:" + fieldName.toLower().toUtf8();
    if (grid.property(followed.constData()).value<quintptr>() != quintptr(model)) {
        grid.setProperty(followed.constData(), QVariant::fromValue(quintptr(model)));
        // After the grid's own handling of a reset, which sets the columns' widths again.
        QObject::connect(model, &QAbstractItemModel::modelReset, &grid, widen);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &grid, widen);
        QObject::connect(model, &QAbstractItemModel::dataChanged, &grid, widen);
    }
    widen();
}

void widenColumnToTexts(DataGrid &grid, const QString &fieldName, const QStringList &texts,
                        int widest)
{
    const int column = grid.columnOfField(fieldName);
    if (column < 0)
        return;
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.font = grid.font();
    option.fontMetrics = grid.fontMetrics();
    option.widget = &grid;
    option.features |= QStyleOptionViewItem::HasDisplay;
    // The grid lines take a pixel of each cell.
    const int line = grid.showGrid() ? 1 : 0;
    int needed = 0;
    for (const QString &text : texts) {
        option.text = text;
        needed = std::max(needed, grid.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option,
                                                                 QSize(), &grid).width()
                                      + line);
    }
    if (needed > grid.columnWidth(column))
        grid.setColumnWidth(column, std::min(needed, widest));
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
    // The titles' own type, which an earlier fit may have made smaller.
    if (const QVariant own = titles->property(OwnTitleFont); own.isValid()) {
        titles->setFont(own.value<QFont>());
        titles->setProperty(OwnTitleFont, QVariant());
    }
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
    for (int column = 0; column <= last; ++column)
        texts[column] = grid.isColumnHidden(column) ? 0 : grid.columnWidth(column);
    // Each column as wide as its texts and its title; the columns' length.
    const auto fit = [&] {
        int length = 0;
        for (int column = 0; column <= last; ++column) {
            if (grid.isColumnHidden(column))
                continue;
            const int title = leastTitleWidth(grid, column);
            grid.setColumnWidth(column, fills && column == last
                                            ? title : std::max(texts[column], title));
            length += grid.columnWidth(column);
        }
        return length;
    };
    int length = fit();
    if (room > 0 && length > room) {
        for (int column = 0; column <= last; ++column) {
            const QString shown = model->headerData(column, Qt::Horizontal).toString();
            if (grid.isColumnHidden(column) || leastTitleWidth(grid, column) <= texts[column]
                || shown.contains(QLatin1Char('\n')))
                continue;
            const QString folded = foldedTitle(titles->fontMetrics(), shown);
            if (!folded.isEmpty())
                grid.setColumnTitle(grid.fieldOfColumn(column), folded);
        }
        length = fit();
    }
    if (room > 0 && length > room) {
        const QFont own = titles->font();
        // A type the title bar inherits is given back as an empty font: it inherits again.
        titles->setProperty(OwnTitleFont,
                            titles->testAttribute(Qt::WA_SetFont) ? own : QFont());
        for (int step = 1; step <= SmallerTitleSteps && length > room; ++step) {
            QFont smaller = own;
            const qreal scale = 1.0 - step * SmallerTitleStep;
            if (own.pointSizeF() > 0)
                smaller.setPointSizeF(own.pointSizeF() * scale);
            else
                smaller.setPixelSize(std::max(1, qRound(own.pixelSize() * scale)));
            titles->setFont(smaller);
            length = fit();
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
