// A query's rows: read whole when short; when a view shows a long one, counted and read a page
// at a time in its order, a page by its place from the nearer end or, in a unique order, after
// (before) the last (first) row of the page beside it.

#include "datasetparts_p.h"

#include "errors.h"
#include "likepattern.h"
#include "tablechanges.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace Platform {

using namespace DatasetInternal;

void Dataset::readQueryRows()
{
    Params bound = m_params;
    if (m_masterLink) {
        const bool masterReady = m_master && m_master->isActive() && m_master->m_position >= 0;
        m_masterLink->lastValues.clear();
        for (int i = 0; i < m_masterLink->detailFields.size(); ++i) {
            const QVariant value = masterReady ? m_master->field(m_masterLink->masterFields[i]).value()
                                               : QVariant();
            bound.set(m_masterLink->detailFields[i], value);
            m_masterLink->lastValues.append(value);
        }
        m_masterLink->seen = true;
    }
    // Long last time (in this dataset or another of the same text on the connection): counted
    // before any row is read.
    const bool wasPaged = m_lastOpenPaged
        || (m_pageLongResults && m_connection->m_longQueries.contains(m_sql));
    clearQueryRows();
    m_keys.clear();
    m_paged = false;
    m_pagesRefused = false;
    const int longRows = m_longResultRows > 0 ? m_longResultRows : QueryWholeRows;
    if (m_pageLongResults && (!m_countSql.isEmpty() || wasPaged)) {
        // Long last time, or counted cheaply: counted before any row is read.
        if (m_fieldsSql != m_sql || m_fieldsSchema != m_connection->schemaGeneration())
            m_fieldsDefined = false;
        ensureFields();
        if (pageQuery(bound, longRows))
            return;
    }
    Statement statement(*m_connection, m_sql);
    statement.bind(bound);
    if (!m_fieldsDefined || m_fieldsSql != m_sql
        || m_fieldsSchema != m_connection->schemaGeneration()
        || statement.columnCount() != m_dataFieldCount)
        defineQueryFields(statement);
    bool triedPaging = false;
    const int columns = statement.columnCount();
    const int width = int(m_fields.size());
    // Without a sort order of its own the rows stay in the statement's order, and each row's
    // lookup and calculated fields are computed as it is read, while its values are at hand
    // (not by a query that may yet be paged, which would drop them).
    const QStringList parts = splitNames(m_indexFieldNames);
    const bool deriveAsRead = parts.isEmpty() && !m_pageLongResults;
    sqlite3_stmt *const handle = statement.handle();
    // Nothing to compute or sort: the values are kept as they come and made field values when
    // their row is first used (a list shown a screen at a time uses few of them). A query that
    // a view may page still turns to pages once it proves long.
    if (parts.isEmpty() && width == columns) {
        m_queryColumns = columns;
        // The texts of all the rows go one after another into one buffer grown ahead of them.
        TextSink text(m_queryText);
        while (statement.next()) {
            if (m_pageLongResults && m_queryRows.size() == size_t(longRows)
                && !triedPaging) {
                triedPaging = true;
                text.done();
                if (pageQuery(bound, 0))
                    return;
            }
            const size_t at = m_queryCells.size();
            m_queryCells.resize(at + size_t(columns));
            keepCells(handle, 0, columns, m_queryCells.data() + at, text);
            m_queryRows.emplace_back();
        }
        text.done();
        m_lastOpenPaged = false;
        if (m_pageLongResults)
            m_connection->m_longQueries.remove(m_sql);
        m_keys.setRowNumbers(qint64(m_queryRows.size()));
        invalidatePositions();
        ++m_readCount;
        return;
    }
    std::vector<FieldType> types(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        types[size_t(i)] = m_fields[size_t(i)]->type();
    while (statement.next()) {
        if (m_pageLongResults && m_queryRows.size() == size_t(longRows) && !triedPaging) {
            triedPaging = true;
            if (pageQuery(bound, 0))
                return;
        }
        RowValues row(width);
        QVariant *values = row.data();
        for (int i = 0; i < columns; ++i)
            values[i] = fromColumn(handle, i, types[size_t(i)]);
        if (deriveAsRead)
            computeDerived(row);
        m_queryRows.push_back(std::move(row));
    }
    m_lastOpenPaged = false;
    if (m_pageLongResults)
        m_connection->m_longQueries.remove(m_sql);
    if (!parts.isEmpty()) {
        QList<QPair<int, bool>> order;
        for (const QString &part : parts) {
            const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const bool descending = words.size() == 2
                && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            order.append({field(words[0]).index(), descending});
        }
        std::stable_sort(m_queryRows.begin(), m_queryRows.end(),
                         [&order](const RowValues &a, const RowValues &b) {
                             for (const auto &[index, descending] : order) {
                                 const int c = compareValues(a[index], b[index]);
                                 if (c != 0)
                                     return descending ? c > 0 : c < 0;
                             }
                             return false;
                         });
    }
    m_keys.setRowNumbers(qint64(m_queryRows.size()));
    if (!deriveAsRead)
        for (RowValues &row : m_queryRows)
            computeDerived(row);
    invalidatePositions();
    ++m_readCount;
}

// Makes the query read a page at a time when it has more than `longerThan` rows: counted
// (by the count text when given), then read in its order, which SQLite gives (by an index when
// it has one). Ties are ordered by every column, so that pages read apart follow one order.
// False, with nothing changed, when it is not longer or SQLite cannot take the text as a
// subquery (it is then read whole as before).
bool Dataset::pageQuery(const Params &bound, qint64 longerThan)
{
    QString text = m_sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    const QString order = orderClause();
    QStringList tieBreak;
    for (int i = 1; i <= m_dataFieldCount; ++i)
        tieBreak.append(QString::number(i));
    m_pageBase = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(")");
    m_pageTerms = uniqueOrder();
    const QString pageSql = m_pageBase
        + (!m_pageTerms.empty() ? pageOrder(false)
           : order.isEmpty()    ? QString()
                                : order + QStringLiteral(", ") + tieBreak.join(QStringLiteral(", ")))
        + QStringLiteral(" LIMIT :__rows OFFSET :__start");
    qint64 rows = -1;
    try {
        Statement page(*m_connection, pageSql);
        Statement count(*m_connection, !m_countSql.isEmpty()
                                           ? m_countSql
                                           : QStringLiteral("SELECT count(*) FROM (") + text
                                                 + QStringLiteral(")"));
        count.bind(bound);
        rows = count.next() ? count.value(0).toLongLong() : 0;
    } catch (const DatabaseError &) {
        rows = -1;
    }
    if (rows < 0 || rows <= longerThan)
        return false;
    clearQueryRows();
    m_pageSql = pageSql;
    m_pageParams = bound;
    m_paged = true;
    m_lastOpenPaged = true;
    // A few hundred texts at the most: a program's lists, not every filter typed.
    if (m_connection->m_longQueries.size() >= LongQueriesKept)
        m_connection->m_longQueries.clear();
    m_connection->m_longQueries.insert(m_sql);
    m_lastPageEnd = -1;
    m_keys.setRowNumbers(rows);
    invalidatePositions();
    ++m_readCount;
    return true;
}

// The order of a sorted query that was told the fields that tell its rows apart: its sort
// fields (without a sort order, those its text orders by), then those of them not among the
// sort fields. Empty otherwise (or when one of them is not a column of the result).
std::vector<Dataset::PageTerm> Dataset::uniqueOrder()
{
    std::vector<PageTerm> terms;
    const QStringList unique = splitNames(m_uniqueKeyFields);
    const QStringList sort = splitNames(m_indexFieldNames.isEmpty() ? m_textOrder
                                                                    : m_indexFieldNames);
    if (unique.isEmpty() || sort.isEmpty())
        return {};
    auto add = [&terms, this](const QString &name, bool descending) {
        const Field *field = findField(name.trimmed());
        if (!field || field->kind() != FieldKind::Data)
            return false;
        for (const PageTerm &term : terms)
            if (term.column == field->index())
                return true;
        terms.push_back({field->index(), descending});
        return true;
    };
    for (const QString &part : sort) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool descending = words.size() == 2
            && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        if (words.isEmpty() || !add(words[0], descending))
            return {};
    }
    for (const QString &name : unique)
        if (!add(name, false))
            return {};
    return terms;
}

// " ORDER BY" the unique order, or its exact reverse (SQLite puts NULLs first going up and last
// going down, so the reverse order is the same rows backwards).
QString Dataset::pageOrder(bool reversed) const
{
    QStringList terms;
    for (const PageTerm &term : m_pageTerms)
        terms.append(quoteName(m_fields[size_t(term.column)]->name())
                     + (term.descending != reversed ? QStringLiteral(" DESC") : QString()));
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// The condition of the rows that come after the row whose order columns hold `boundary` in the
// unique order (reversed: before it). A NULL sorts before every value going up: the rows after
// a NULL are those not NULL; going down the NULLs come last. One row-value comparison when
// every column goes up and no boundary value is NULL (SQLite then walks an index from there).
QString Dataset::keysetCondition(const QVariantList &boundary, bool reversed, Params &bound,
                                 bool seekFirst) const
{
    auto isNull = [](const QVariant &value) { return !value.isValid() || value.isNull(); };
    auto name = [this](size_t i) -> QString {
        return quoteName(m_fields[size_t(m_pageTerms[i].column)]->name());
    };
    auto value = [&bound, &boundary](size_t i) -> QString {
        const QString parameter = QStringLiteral("__k") + QString::number(i);
        bound.set(parameter, boundary[qsizetype(i)]);
        return QLatin1Char(':') + parameter;
    };
    const size_t count = m_pageTerms.size();
    bool plain = true;
    for (size_t i = 0; i < count; ++i)
        plain = plain && m_pageTerms[i].descending == reversed && !isNull(boundary[qsizetype(i)]);
    if (plain) {
        QStringList names;
        QStringList values;
        for (size_t i = 0; i < count; ++i) {
            names.append(name(i));
            values.append(value(i));
        }
        if (count == 1)
            return names[0] + QStringLiteral(" > ") + values[0];
        if (seekFirst) {
            // The index of the first column is sought by a comparison of its own; in the row
            // value it takes no affinity ("+"), so that a row compares its stored values as
            // they are ordered, without converting them again row after row.
            const QString first = names[0] + QStringLiteral(" >= ") + values[0];
            names[0] = QLatin1Char('+') + names[0];
            return first + QStringLiteral(" AND (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") > (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QStringLiteral(") > (")
            + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QStringList alternatives;
    QString same;   // the columns before are equal to the boundary's
    for (size_t i = 0; i < count; ++i) {
        const bool up = m_pageTerms[i].descending == reversed;
        const bool null = isNull(boundary[qsizetype(i)]);
        QString later;
        if (up)
            later = null ? QString(name(i) + QStringLiteral(" IS NOT NULL"))
                         : QString(name(i) + QStringLiteral(" > ") + value(i));
        else if (!null)
            later = QLatin1Char('(') + name(i) + QStringLiteral(" < ") + value(i) + QStringLiteral(" OR ")
                + name(i) + QStringLiteral(" IS NULL)");
        if (!later.isEmpty())
            alternatives.append(same.isEmpty() ? later : same + QStringLiteral(" AND ") + later);
        const QString equal = null ? QString(name(i) + QStringLiteral(" IS NULL"))
                                   : QString(name(i) + QStringLiteral(" = ") + value(i));
        same = same.isEmpty() ? equal : same + QStringLiteral(" AND ") + equal;
    }
    return alternatives.isEmpty()
        ? QStringLiteral("0")
        : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Row `index` of a query's result: from memory for a short result, else from the page that
// holds it, read when needed.
Dataset::RowValues Dataset::queryRow(qint64 index)
{
    if (!m_paged) {
        RowValues &row = m_queryRows[size_t(index)];
        if (row.isEmpty() && m_queryColumns > 0) {
            row.resize(m_queryColumns);
            const RawCell *cell = m_queryCells.data() + size_t(index) * size_t(m_queryColumns);
            for (int i = 0; i < m_queryColumns; ++i, ++cell)
                row[i] = fromKept(cell->number, cell->type, cell->size, m_queryText.constData(),
                                  m_fields[size_t(i)]->type());
        }
        return row;
    }
    QueryPage *page = pageHolding(index);
    if (!page)
        return RowValues(int(m_fields.size()));   // rows gone since the count
    if (page->rows.empty())
        page->rows.resize(size_t(page->count));
    RowValues &kept = page->rows[size_t(index - page->start)];
    if (kept.isEmpty()) {
        RowValues row(int(m_fields.size()));
        const RawCell *cell = page->cellsOf(index);
        for (int i = 0; i < page->columns; ++i, ++cell)
            row[i] = fromKept(cell->number, cell->type, cell->size, page->text.constData(),
                              m_fields[size_t(i)]->type());
        computeDerived(row);
        kept = std::move(row);
    }
    return kept;
}

// The page of a long query that holds row `index`, read when none does; nullptr when the row
// is not to be had (gone since the count, or pages refused).
Dataset::QueryPage *Dataset::pageHolding(qint64 index)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (QueryPage &page : m_pages)
            if (page.holds(index))
                return &page;
        if (attempt == 0)
            readPage(index);
    }
    return nullptr;
}

Dataset::RawRow Dataset::rawQueryRow(qint64 index)
{
    if (!m_paged) {
        if (m_queryColumns == 0 || !m_queryRows[size_t(index)].isEmpty())
            return {};
        return {m_queryCells.data() + size_t(index) * size_t(m_queryColumns),
                m_queryText.constData(), m_queryColumns};
    }
    const QueryPage *page = pageHolding(index);
    if (!page || (!page->rows.empty() && !page->rows[size_t(index - page->start)].isEmpty()))
        return {};
    return {page->cellsOf(index), page->text.constData(), page->columns};
}

// Makes a current row read a cell at a time field values whole, before the cells are let go.
void Dataset::settleCurrent()
{
    if (m_currentCells)
        ensureCurrent();
}

void Dataset::clearQueryRows()
{
    settleCurrent();
    m_pages.clear();
    m_spareCells = {};
    m_spareText.clear();
    m_queryRows.clear();
    m_queryCells.clear();
    m_queryText.clear();
    m_queryColumns = 0;
}

// Makes every kept row of a short result field values (for a walk over all of them).
void Dataset::convertQueryRows()
{
    if (m_paged || m_queryColumns == 0)
        return;
    for (qint64 index = 0; index < qint64(m_queryRows.size()); ++index)
        if (m_queryRows[size_t(index)].isEmpty())
            queryRow(index);
}

// Reads the page around row `index`: right after (before) a page held when the rows are walked,
// twice as long as the page read last; else a page starting a little before it (a view may go
// either way from there). A query in a unique order reads it from the nearest place it knows:
// after the last row (before the first row) of a page held, found by that row's values, or
// from either end of the result, skipping the fewest rows; otherwise by its place from the
// start.
void Dataset::readPage(qint64 index)
{
    if (m_pagesRefused)
        return;
    const qint64 count = qint64(m_keys.size());
    const QueryPage *after = nullptr;
    const QueryPage *before = nullptr;
    for (const QueryPage &page : m_pages) {
        if (page.start + page.count == index)
            after = &page;
        if (page.start == index + 1)
            before = &page;
    }
    const bool walking = after || before;
    // Just opened: the first screen; a view that goes on reads on in longer pages.
    const bool opening = m_pages.empty() && index == 0;
    m_pageRows = walking   ? std::min(std::max(m_pageRows, QueryPageRows / 2) * 2, QueryLongestPage)
                 : opening ? QueryFirstPageRows
                           : QueryPageRows;
    qint64 start = after    ? index
                   : before ? std::max<qint64>(0, index + 1 - m_pageRows)
                            : std::max<qint64>(0, index - QueryPageRows / 4);
    const qint64 rows = std::max<qint64>(1, std::min<qint64>(m_pageRows, count - start));

    // How to get there: 0 from the start, 1 back from the end, 2 after a page, 3 before one.
    int how = 0;
    qint64 skip = start;
    const QueryPage *anchor = nullptr;
    if (!m_pageTerms.empty()) {
        auto consider = [&](int way, qint64 skipped, const QueryPage *page) {
            if (skipped >= 0 && skipped < skip) {
                how = way;
                skip = skipped;
                anchor = page;
            }
        };
        // A walk goes on from the page beside it, in its own direction, rather than from the
        // end as near (the last page of a walk forward is not read backwards).
        for (const QueryPage &page : m_pages) {
            const qint64 end = page.start + page.count;
            if (!page.lastKey.isEmpty())
                consider(2, start - end, &page);
            if (!page.firstKey.isEmpty())
                consider(3, page.start - (start + rows), &page);
        }
        consider(1, count - start - rows, nullptr);
    }
    const bool reversed = how == 1 || how == 3;
    // Read forward from the start or right after a page, without skipping: by the reader when
    // the query has one.
    const bool byReader = m_pageReader && !m_pageTerms.empty() && skip == 0
        && (how == 2 || (how == 0 && start == 0));
    Params bound = m_pageParams;
    QString sql;
    if (byReader) {
        // (the reader's own statements)
    } else if (m_carriedPageText && !m_pageTerms.empty()) {
        PageRead read;
        read.reversed = reversed;
        read.condition = anchor ? keysetCondition(how == 2 ? anchor->lastKey : anchor->firstKey,
                                                  reversed, bound, true)
                                : QStringLiteral("1");
        if (anchor)
            read.boundary = how == 2 ? anchor->lastRow : anchor->firstRow;
        sql = m_carriedPageText(read, bound) + pageOrder(reversed)
            + QStringLiteral(" LIMIT :__rows OFFSET :__start");
    } else if (m_pageText && !m_pageTerms.empty()) {
        sql = m_pageText(anchor ? keysetCondition(how == 2 ? anchor->lastKey : anchor->firstKey,
                                                  reversed, bound, true)
                                : QStringLiteral("1"))
            + pageOrder(reversed);
        if (skip > 0 || m_pageTextLimited)
            sql += QStringLiteral(" LIMIT :__rows OFFSET :__start");
    } else if (how == 0) {
        sql = m_pageSql;
    } else {
        sql = m_pageBase;
        if (anchor)
            sql += QStringLiteral(" WHERE ")
                + keysetCondition(how == 2 ? anchor->lastKey : anchor->firstKey, reversed, bound);
        sql += pageOrder(reversed) + QStringLiteral(" LIMIT :__rows OFFSET :__start");
    }
    bound.set(QStringLiteral("__rows"), rows);
    bound.set(QStringLiteral("__start"), skip);
    std::optional<Statement> statement;
    if (!byReader) {
        statement.emplace(*m_connection, sql);
        statement->bind(bound);
    }
    QueryPage page;
    const int columns = byReader ? m_dataFieldCount
                                 : std::min(statement->columnCount(), m_dataFieldCount);
    page.columns = columns;
    page.reversed = reversed;
    page.cells = std::move(m_spareCells);
    page.text = std::move(m_spareText);
    if (page.cells.size() < size_t(rows) * size_t(columns)) {
        page.cells.clear();   // (nothing to move)
        page.cells.resize(size_t(rows) * size_t(columns));
    }
    // About as much text as the page read last held for as many rows.
    if (!m_pages.empty() && m_pages.back().count > 0)
        page.text.reserve(qsizetype(m_pages.back().text.size() / m_pages.back().count * rows
                                    + 256));
    qint64 n = 0;
    TextSink text(page.text);
    // Keeps the row `raw` holds (its columns in `other` and `map` as the reader hands them) as
    // row n of the page; whether the page takes more.
    auto keep = [&](sqlite3_stmt *raw, sqlite3_stmt *other, const int *map) {
        if (n >= rows)
            return false;
        if (!m_pageTerms.empty() && (n == 0 || n == rows - 1)) {
            // The first and the last row of the page, as stored: the pages beside it start there.
            QVariantList values;
            for (const PageTerm &term : m_pageTerms) {
                const int at = map ? map[term.column] : term.column;
                values.append(at >= 0   ? SqlValue::column(raw, at)
                              : at < -1 ? SqlValue::column(other, -2 - at)
                                        : QVariant());
            }
            if (n == 0)
                (reversed ? page.lastKey : page.firstKey) = values;
            if (n == rows - 1)
                (reversed ? page.firstKey : page.lastKey) = values;
            if (m_carriedPageText) {
                QVariantList row;
                for (int i = 0; i < columns; ++i) {
                    const int at = map ? map[i] : i;
                    row.append(at >= 0   ? SqlValue::column(raw, at)
                               : at < -1 ? SqlValue::column(other, -2 - at)
                                         : QVariant());
                }
                if (n == 0)
                    (reversed ? page.lastRow : page.firstRow) = row;
                if (n == rows - 1)
                    (reversed ? page.firstRow : page.lastRow) = row;
            }
        }
        RawCell *cells = page.cells.data() + size_t(n) * size_t(columns);
        if (!map) {
            keepCells(raw, 0, columns, cells, text);
        } else {
            for (int i = 0; i < columns; ++i) {
                const int at = map[i];
                if (at >= 0) {
                    keepCells(raw, at, 1, cells + i, text);
                } else if (at < -1) {
                    keepCells(other, -2 - at, 1, cells + i, text);
                } else {
                    cells[i].type = SQLITE_NULL;
                    cells[i].number = 0;
                    cells[i].size = 0;
                }
            }
        }
        return ++n < rows;
    };
    if (byReader)
        m_pageReader(anchor ? anchor->lastKey : QVariantList(), keep);
    else
        while (statement->next() && keep(statement->handle(), nullptr, nullptr)) {
        }
    text.done();
    page.count = n;
    if (m_pageCheck && !m_pageCheck()) {
        m_pagesRefused = true;
        return;
    }
    page.start = reversed ? start + rows - page.count : start;
    m_lastPageEnd = page.start + page.count;
    if (page.count == 0)
        return;   // rows gone since the count
    // A few pages are kept, and no more rows than two of the longest pages.
    qint64 kept = page.count;
    for (const QueryPage &held : m_pages)
        kept += held.count;
    while (!m_pages.empty()
           && (m_pages.size() >= QueryPagesKept || kept > 2 * QueryLongestPage)) {
        settleCurrent();
        QueryPage &gone = m_pages.front();
        kept -= gone.count;
        if (gone.cells.size() > m_spareCells.size()) {
            m_spareCells = std::move(gone.cells);
            m_spareText = std::move(gone.text);
            m_spareText.resize(0);
        }
        m_pages.erase(m_pages.begin());
    }
    m_pages.push_back(std::move(page));
}

} // namespace Platform
