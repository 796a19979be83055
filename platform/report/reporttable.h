#pragma once

#include "preparedreport.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace Platform {

// A prepared report seen as one table, as the spreadsheet-like exports (Excel, CSV, RTF) write
// it. The columns are where the report's texts start, in reading order (from the right on
// Arabic pages), gathered over every page, so that an amount lands under its heading on every
// row and a blank cell stays a blank cell in its column. The rows of a page are its texts that
// share a top, from the top of the page down.
class ReportTable
{
public:
    struct Cell
    {
        QString text;        // as the page shows it, without direction marks
        QVariant value;      // a number or a date when the page shows one, else invalid
        QString format;      // the report's display format of that value
    };
    using Row = std::vector<Cell>;   // one cell per column

    explicit ReportTable(const PreparedReport &report);

    int columnCount() const { return int(m_starts.size()); }
    // Width of each column in report units (from its start to the next column's).
    std::vector<double> columnWidths() const;
    // True when the report reads from the right.
    bool rightToLeft() const { return m_rightToLeft; }

    // The rows of page `page` (0-based).
    std::vector<Row> rows(int page) const;
    std::vector<Row> rows(const ReportPage &page) const;

private:
    int columnOf(double start) const;

    const PreparedReport &m_report;
    std::vector<double> m_starts;    // distance of each column from the reading edge
    double m_end = 0;
    bool m_rightToLeft = true;
};

} // namespace Platform
