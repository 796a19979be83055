/*
 * Lays one column grid over the whole report, then fits the texts of a page into it. The
 * constructor gathers the reading-edge distance of each shown text and thins these distances into
 * column starts. columnWidths() measures the gaps between them, while rows() groups a page's texts
 * by their tops and puts each into the cell columnOf() picks. The table keeps a reference to the
 * report, which must outlive it.
 */
#include "reporttable.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Platform {

namespace {

// Texts starting this close to each other (units) share a column; texts whose tops are this
// close share a row.
constexpr double ColumnTolerance = 2.0;
constexpr double RowTolerance = 3.0;

bool showsText(const ReportItem &item)
{
    return (item.kind == ReportItemKind::Text || item.kind == ReportItemKind::RichText)
        && !item.plainText().trimmed().isEmpty();
}

// Distance from the reading edge: on a right-to-left page 794 wide, a text from 656 to 756 starts
// at 794 - 756 = 38 and, by endOf(), ends at 794 - 656 = 138.
double startOf(const ReportItem &item, const ReportPage &page)
{
    return page.direction == Qt::RightToLeft ? page.size.width() - item.rect.right()
                                             : item.rect.left();
}

double endOf(const ReportItem &item, const ReportPage &page)
{
    return page.direction == Qt::RightToLeft ? page.size.width() - item.rect.left()
                                             : item.rect.right();
}

} // namespace

ReportTable::ReportTable(const PreparedReport &report) : m_report(report)
{
    std::vector<double> starts;
    for (int p = 0; p < report.pageCount(); ++p) {
        const ReportPage page = report.page(p);
        if (p == 0)
            m_rightToLeft = page.direction == Qt::RightToLeft;
        std::vector<double> pageStarts;
        for (const ReportItem &item : page.items)
            if (showsText(item)) {
                // Rounded to hundredths so that one position computed on two pages compares equal
                // and unique() drops the repeat.
                pageStarts.push_back(std::round(startOf(item, page) * 100) / 100);
                m_end = std::max(m_end, endOf(item, page));
            }
        std::sort(pageStarts.begin(), pageStarts.end());
        pageStarts.erase(std::unique(pageStarts.begin(), pageStarts.end()), pageStarts.end());
        std::vector<double> merged;
        std::merge(starts.begin(), starts.end(), pageStarts.begin(), pageStarts.end(),
                   std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        starts.swap(merged);
    }
    // The first start of a cluster stands for its column: 40, 41.5 and 140 give columns at 40 and
    // 140.
    for (const double start : starts)
        if (m_starts.empty() || start - m_starts.back() > ColumnTolerance)
            m_starts.push_back(start);
}

std::vector<double> ReportTable::columnWidths() const
{
    std::vector<double> widths;
    for (size_t i = 0; i < m_starts.size(); ++i) {
        // The last column ends at the furthest text end: starts 40 and 140 with m_end 300 give
        // widths 100 and 160.
        const double end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_end;
        widths.push_back(std::max(1.0, end - m_starts[i]));
    }
    return widths;
}

int ReportTable::columnOf(double start) const
{
    // The tolerance also absorbs the rounding of the stored starts: 10.006 is kept as 10.01, and a
    // search for 10.006 itself would stop before that column.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), start + ColumnTolerance);
    return std::max(0, int(after - m_starts.begin()) - 1);
}

std::vector<ReportTable::Row> ReportTable::rows(int page) const
{
    if (page < 0 || page >= m_report.pageCount())
        return {};
    return rows(m_report.page(page));
}

std::vector<ReportTable::Row> ReportTable::rows(const ReportPage &page) const
{
    std::vector<const ReportItem *> cells;
    for (const ReportItem &item : page.items)
        if (showsText(item))
            cells.push_back(&item);
    std::stable_sort(cells.begin(), cells.end(), [](const ReportItem *a, const ReportItem *b) {
        return a->rect.top() < b->rect.top();
    });
    std::vector<Row> result;
    size_t start = 0;
    while (start < cells.size()) {
        const double rowTop = cells[start]->rect.top();
        size_t end = start;
        // Measured from the row's first top, so a row cannot drift downwards: tops 100, 102.9 and
        // 103.5 make a row of two and a new row.
        while (end < cells.size() && cells[end]->rect.top() - rowTop < RowTolerance)
            ++end;
        std::vector<const ReportItem *> row(cells.begin() + long(start),
                                            cells.begin() + long(end));
        // Texts that share a cell are joined in this order, so it must be the reading order.
        std::stable_sort(row.begin(), row.end(), [&](const ReportItem *a, const ReportItem *b) {
            return startOf(*a, page) < startOf(*b, page);
        });
        Row cellsOfRow(m_starts.size());
        for (const ReportItem *item : row) {
            Cell &cell = cellsOfRow[size_t(columnOf(startOf(*item, page)))];
            const QString text = item->plainText().trimmed();
            if (cell.text.isEmpty()) {
                cell.text = text;
                cell.value = item->value;
                cell.format = item->format;
            } else {
                // Two texts starting at one place: both kept, as text.
                cell.text += QLatin1Char(' ') + text;
                cell.value = QVariant();
                cell.format.clear();
            }
        }
        result.push_back(std::move(cellsOfRow));
        start = end;
    }
    return result;
}

} // namespace Platform
