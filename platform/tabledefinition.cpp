/*
 * Turns the CREATE TABLE text SQLite keeps into a TableDefinition and back, and uses that to
 * create, extend and rebuild tables. parseCreateTable strips the comments, finds the outer
 * parentheses, splits their content at the top-level commas and sorts the parts into columns and
 * table constraints; createSql writes them out again. read adds the indexes and triggers from
 * sqlite_master. rebuild joins all this: it makes the target under a temporary name, copies the
 * common columns, swaps the names and restores what was dropped with the old table, in one
 * transaction. The scanning helpers rely on skipQuoted, so that quoted commas and parentheses do
 * not count as syntax.
 */
#include "tabledefinition.h"

#include "connection.h"
#include "errors.h"

#include <QRegularExpression>

namespace Platform {

namespace {

// The words that end a column's type and begin its constraints.
bool isConstraintWord(const QString &word)
{
    // AS is here because a generated column may leave out GENERATED ALWAYS: in "total REAL AS (a +
    // b)" the type ends after REAL.
    static const QStringList words = {
        QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("NOT"),
        QStringLiteral("NULL"), QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
        QStringLiteral("DEFAULT"), QStringLiteral("COLLATE"), QStringLiteral("REFERENCES"),
        QStringLiteral("GENERATED"), QStringLiteral("AS")};
    return words.contains(word.toUpper());
}

// True when `text` begins with the whole word, in any case. "CHECK(x > 0)" begins with CHECK, but
// "unique_id TEXT" does not begin with UNIQUE, since an underscore follows.
bool startsWithWord(const QString &text, const char *word)
{
    const QString w = QString::fromLatin1(word);
    if (!text.startsWith(w, Qt::CaseInsensitive))
        return false;
    return text.size() == w.size() || !(text[w.size()].isLetterOrNumber()
                                        || text[w.size()] == QLatin1Char('_'));
}

// The position after a quoted name or literal starting at `from` (its opening character).
qsizetype skipQuoted(const QString &text, qsizetype from)
{
    const QChar open = text[from];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // In 'a''b' the quotes at 2 and 3 are a pair, so the scan goes on at 4, finds the end
            // at 5 and returns 6. Brackets have no such doubling: the first ] closes.
            if (close != QLatin1Char(']') && i + 1 < text.size() && text[i + 1] == close) {
                i += 2;   // a doubled quote inside
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote runs to the end of the text, so the callers' loops still finish.
    return i;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')
        || c == QLatin1Char('[');
}

// Removes comments, keeping quoted text as it is.
QString withoutComments(const QString &sql)
{
    QString out;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (isQuote(c)) {
            const qsizetype end = skipQuoted(sql, i);
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            // Stops at the line break without consuming it; the next turn copies it, which keeps
            // the words on both sides apart.
            while (i < sql.size() && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
            out += QLatin1Char(' ');
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Reads a name (quoted or bare) at `from`, skipping blanks first; returns the position after it.
qsizetype readName(const QString &text, qsizetype from, QString *name)
{
    qsizetype i = from;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // With nothing left to read, `name` keeps the value it had.
    if (i >= text.size())
        return i;
    if (isQuote(text[i])) {
        const qsizetype end = skipQuoted(text, i);
        // Leaves out both quote characters: for "ab" in quotes at 0, `end` is 4 and the two
        // characters from 1 are taken.
        QString inner = text.mid(i + 1, end - i - 2);
        const QChar quote = text[i];
        if (quote != QLatin1Char('['))
            inner.replace(QString(2, quote), QString(quote));
        *name = inner;
        return end;
    }
    qsizetype end = i;
    // A bare name ends at a blank, a parenthesis or a comma, so "id)" and "code(10)" give "id" and
    // "code".
    while (end < text.size() && !text[end].isSpace() && text[end] != QLatin1Char('(')
           && text[end] != QLatin1Char(',') && text[end] != QLatin1Char(')'))
        ++end;
    *name = text.mid(i, end - i);
    return end;
}

// Splits the text between the parentheses at the commas outside parentheses and quotes.
QStringList splitTopLevel(const QString &body)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < body.size()) {
        const QChar c = body[i];
        if (isQuote(c)) {
            i = skipQuoted(body, i);
            continue;
        }
        // "a NUMERIC(10,2), b TEXT" is split once: the comma inside the size is met at depth 1,
        // the next one at depth 0.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(body.mid(start, i - start).trimmed());
            start = i + 1;
        }
        ++i;
    }
    // The last part has no comma after it. An empty body therefore gives one empty part, not an
    // empty list.
    parts.append(body.mid(start).trimmed());
    return parts;
}

// Cuts one column's text in three. "price NUMERIC(10, 2) NOT NULL DEFAULT 0" gives the name
// "price", the type "NUMERIC(10, 2)" and the constraints "NOT NULL DEFAULT 0". A column may have
// no type or no constraints; that part is then empty.
ColumnDefinition parseColumn(const QString &text)
{
    ColumnDefinition column;
    qsizetype i = readName(text, 0, &column.name);
    // The type: words (and one parenthesised size) up to the first constraint word.
    qsizetype typeEnd = i;
    while (true) {
        qsizetype j = typeEnd;
        while (j < text.size() && text[j].isSpace())
            ++j;
        if (j >= text.size())
            break;
        if (text[j] == QLatin1Char('(')) {
            const qsizetype close = text.indexOf(QLatin1Char(')'), j);
            typeEnd = close < 0 ? text.size() : close + 1;
            continue;
        }
        qsizetype end = j;
        while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_')))
            ++end;
        // Also stops at a character that begins no word, such as a quote; without that the loop
        // would stay in place. typeEnd is not moved, so the word that stopped it becomes the start
        // of the constraints.
        if (end == j || isConstraintWord(text.mid(j, end - j)))
            break;
        typeEnd = end;
    }
    column.type = text.mid(i, typeEnd - i).simplified();
    column.constraints = text.mid(typeEnd).simplified();
    return column;
}

QList<SchemaObject> objectsOf(Connection &connection, const char *type, const QString &table)
{
    QList<SchemaObject> objects;
    // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE have no sql; they are left out
    // because they come back with the table. The rowid order gives the objects in the order
    // sqlite_master holds them. NOCASE is there because table names ignore case in SQLite.
    Statement statement(connection, QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = :type AND tbl_name = :table "
        "COLLATE NOCASE AND sql IS NOT NULL ORDER BY rowid"));
    statement.bind({{QStringLiteral("type"), QString::fromLatin1(type)},
                    {QStringLiteral("table"), table}});
    while (statement.next())
        objects.append({statement.value(0).toString(), statement.value(1).toString()});
    return objects;
}

} // namespace

int ColumnDefinition::width() const
{
    int w = 0;
    // A size given with another type, as in NUMERIC(10, 2), is not a text width and gives 0.
    return fieldTypeOf(type, &w) == FieldType::Text ? w : 0;
}

QString ColumnDefinition::sql() const
{
    QString text = quoteName(name);
    if (!type.isEmpty())
        text += QLatin1Char(' ') + type;
    if (!constraints.isEmpty())
        text += QLatin1Char(' ') + constraints;
    return text;
}

bool ColumnDefinition::isPrimaryKey() const
{
    // Relies on one blank between the two words. parseColumn ensures it with simplified(); a
    // definition filled in by hand must keep to the same form.
    return constraints.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive);
}

int TableDefinition::columnIndex(const QString &columnName) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const ColumnDefinition *TableDefinition::column(const QString &columnName) const
{
    const int i = columnIndex(columnName);
    // Points into `columns`: it is good while this definition lives and its list is not changed. A
    // name that is not found gives a null pointer.
    return i < 0 ? nullptr : &columns[i];
}

// The name is a parameter so that rebuild can create the same table under a temporary name.
// Columns are written before table constraints because SQLite's grammar requires that order.
QString TableDefinition::createSql(const QString &tableName) const
{
    QStringList lines;
    for (const ColumnDefinition &c : columns)
        lines.append(QStringLiteral("  ") + c.sql());
    for (const QString &constraint : constraints)
        lines.append(QStringLiteral("  ") + constraint);
    QString sql = QStringLiteral("CREATE TABLE ") + quoteName(tableName) + QStringLiteral(" (\n")
        + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
    if (!options.isEmpty())
        sql += QLatin1Char(' ') + options;
    return sql;
}

QStringList TableDefinition::primaryKey() const
{
    // A key declared on a column settles it, as a table can have one primary key. Otherwise the
    // table constraints are searched, and an empty list means that no key is declared.
    for (const ColumnDefinition &c : columns)
        if (c.isPrimaryKey())
            return {c.name};
    static const QRegularExpression tableKey(
        QStringLiteral("^(?:CONSTRAINT\\s+\\S+\\s+)?PRIMARY\\s+KEY\\s*\\((.*)\\)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const QString &constraint : constraints) {
        const auto match = tableKey.match(constraint);
        if (!match.hasMatch())
            continue;
        QStringList names;
        // Each part may carry more than a name: "a COLLATE NOCASE, b DESC" gives a and b, because
        // readName stops at the first blank.
        for (const QString &part : splitTopLevel(match.captured(1))) {
            QString name;
            readName(part, 0, &name);
            names.append(name);
        }
        return names;
    }
    return {};
}

namespace TableSchema {

// Fills `definition` on success alone; on false it keeps what it held. Views and virtual tables
// fail at the opening words, and "CREATE TABLE x AS SELECT" fails because no parenthesis follows
// the name.
bool parseCreateTable(const QString &sql, TableDefinition *definition)
{
    const QString text = withoutComments(sql).trimmed();
    static const QRegularExpression head(
        QStringLiteral("^CREATE\\s+(?:TEMP\\s+|TEMPORARY\\s+)?TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = head.match(text);
    if (!match.hasMatch())
        return false;
    TableDefinition result;
    qsizetype i = readName(text, match.capturedEnd(), &result.name);
    if (i < text.size() && text[i] == QLatin1Char('.')) {   // schema.table
        i = readName(text, i + 1, &result.name);
    }
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i >= text.size() || text[i] != QLatin1Char('('))
        return false;
    // The matching closing parenthesis.
    int depth = 0;
    qsizetype close = -1;
    // Counts nested parentheses: in "(a CHECK (a > 0), b)" the depth goes 1, 2, 1, 0, and the last
    // one is the match. Reaching the end without a match leaves `close` at -1.
    for (qsizetype j = i; j < text.size();) {
        const QChar c = text[j];
        if (isQuote(c)) {
            j = skipQuoted(text, j);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0) {
            close = j;
            break;
        }
        ++j;
    }
    if (close < 0)
        return false;
    for (const QString &part : splitTopLevel(text.mid(i + 1, close - i - 1))) {
        if (part.isEmpty())
            continue;
        // A part that opens with one of these bare words is a table constraint. A column with such
        // a name has to be quoted, so its text begins with the quote and it is still read as a
        // column.
        if (startsWithWord(part, "CONSTRAINT") || startsWithWord(part, "PRIMARY")
            || startsWithWord(part, "UNIQUE") || startsWithWord(part, "CHECK")
            || startsWithWord(part, "FOREIGN"))
            result.constraints.append(part.simplified());
        else
            result.columns.append(parseColumn(part));
    }
    // What follows the parenthesis, such as WITHOUT ROWID. The closing semicolon is taken off so
    // that createSql can write the options back as they are.
    result.options = text.mid(close + 1).trimmed();
    if (result.options.endsWith(QLatin1Char(';')))
        result.options.chop(1);
    *definition = result;
    return true;
}

TableDefinition read(Connection &connection, const QString &table)
{
    const QVariant sql = connection.scalar(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :table "
                       "COLLATE NOCASE"),
        {{QStringLiteral("table"), table}});
    TableDefinition definition;
    // A table that does not exist and one whose statement cannot be parsed end in the same error.
    if (!sql.isValid() || !parseCreateTable(sql.toString(), &definition))
        throw DatabaseError(QStringLiteral("الجدول غير موجود: ") + table,
                            QStringLiteral("no readable definition of table ") + table);
    // From here on the name is the one in the table's own statement, which may differ in case from
    // `table`.
    definition.indexes = objectsOf(connection, "index", definition.name);
    definition.triggers = objectsOf(connection, "trigger", definition.name);
    return definition;
}

// The indexes and triggers run as their stored statements, so these must name the same table as
// definition.name. The table has to exist before them, and the commit comes once all have been
// made.
void create(Connection &connection, const TableDefinition &definition)
{
    TransactionGuard tx(connection);
    connection.execute(definition.createSql(definition.name));
    for (const SchemaObject &index : definition.indexes)
        connection.execute(index.sql);
    for (const SchemaObject &trigger : definition.triggers)
        connection.execute(trigger.sql);
    tx.commit();
}

// SQLite's ADD COLUMN refuses a PRIMARY KEY or UNIQUE column, and a NOT NULL one without a
// default, since existing rows would have no value for it. So "NOT NULL DEFAULT 0" passes and "NOT
// NULL" alone does not.
bool canAddColumn(const ColumnDefinition &column)
{
    const QString constraints = column.constraints.toUpper();
    if (constraints.contains(QLatin1String("PRIMARY")) || constraints.contains(QLatin1String("UNIQUE")))
        return false;
    if (constraints.contains(QLatin1String("NOT NULL"))
        && !constraints.contains(QLatin1String("DEFAULT")))
        return false;
    return true;
}

// Does not ask canAddColumn itself; a column that fails that test is to be kept away from here by
// the caller.
void addColumn(Connection &connection, const QString &table, const ColumnDefinition &column)
{
    connection.execute(QStringLiteral("ALTER TABLE ") + quoteName(table)
                       + QStringLiteral(" ADD COLUMN ") + column.sql());
}

void rebuild(Connection &connection, const QString &table, const TableDefinition &target)
{
    const TableDefinition current = read(connection, table);
    // Columns are matched by name, ignoring case. One that `target` lacks is dropped with its
    // data, and one new in `target` gets its default; a renamed column counts as both, so its data
    // is not carried over.
    QStringList shared;
    for (const ColumnDefinition &column : target.columns)
        if (current.column(column.name))
            shared.append(quoteName(column.name));
    // A table with rowids keeps each row's: windows, bookmarks and rows of other tables find
    // rows of a table without an INTEGER PRIMARY KEY by it (CurPrice, INVMAST, VatMaster...).
    const auto withoutRowid = [](const TableDefinition &definition) {
        static const QRegularExpression words(QStringLiteral("\\bWITHOUT\\s+ROWID\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        return definition.options.contains(words);
    };
    // An INTEGER PRIMARY KEY of both is the rowid itself, carried with the column.
    const QStringList key = target.primaryKey();
    // The type must be exactly INTEGER: SQLite treats INT PRIMARY KEY as an ordinary key beside a
    // separate rowid, which then has to be copied as well.
    const ColumnDefinition *keyColumn = key.size() == 1 ? target.column(key.first()) : nullptr;
    const bool rowidShared = keyColumn && current.column(keyColumn->name)
        && keyColumn->type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    // Without rowid in the list, INSERT ... SELECT would number the rows afresh, and gaps left by
    // deleted rows would close up.
    if (!withoutRowid(current) && !withoutRowid(target) && !rowidShared)
        shared.prepend(QStringLiteral("rowid"));
    const QString sharedText = shared.join(QStringLiteral(", "));
    const QString temporary = QStringLiteral("_rebuild_") + current.name;

    TransactionGuard tx(connection);
    // The autoincrement counter goes with the dropped table; it is carried over by hand.
    QVariant sequence;
    // SQLite makes sqlite_sequence with the first AUTOINCREMENT table, so a file may not have it.
    // The counter has to be read before the DROP below removes its row.
    if (connection.hasTable(QStringLiteral("sqlite_sequence")))
        sequence = connection.scalar(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :table"),
            {{QStringLiteral("table"), current.name}});
    // The old table's name is given to the new one without rewriting other objects that name
    // it: they are made again below from their own statements.
    connection.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        // A table left under the temporary name would make the CREATE fail.
        connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoteName(temporary));
        connection.execute(target.createSql(temporary));
        // Copies when there is a common column besides rowid. A list of just rowid has size 1,
        // which is not above 1, and an empty list gives 0 > 0; in both cases the new table starts
        // empty.
        if (shared.size() > (shared.value(0) == QLatin1String("rowid") ? 1 : 0))
            connection.execute(QStringLiteral("INSERT INTO ") + quoteName(temporary) + QStringLiteral(" (")
                               + sharedText + QStringLiteral(") SELECT ") + sharedText
                               + QStringLiteral(" FROM ") + quoteName(current.name));
        // Comes after the copy, since it deletes the rows, and before the rename, since it frees
        // the name. The old table's indexes and triggers go with it, which also frees their names.
        connection.execute(QStringLiteral("DROP TABLE ") + quoteName(current.name));
        connection.execute(QStringLiteral("ALTER TABLE ") + quoteName(temporary)
                           + QStringLiteral(" RENAME TO ") + quoteName(current.name));
        connection.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    } catch (...) {
        connection.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    // Taken from `current`, not from `target`, whose own lists are not used here. An index or
    // trigger that names a column missing from `target` can therefore fail at this point, before
    // the commit.
    for (const SchemaObject &index : current.indexes)
        connection.execute(index.sql);
    for (const SchemaObject &trigger : current.triggers)
        connection.execute(trigger.sql);
    if (sequence.isValid() && connection.hasTable(QStringLiteral("sqlite_sequence"))) {
        const Params values{{QStringLiteral("seq"), sequence},
                            {QStringLiteral("table"), current.name}};
        // The copy sets the counter to the highest id copied, which can be lower than the old one.
        // If ids up to 120 were given out and those above 99 deleted, the copy leaves 99; max(99,
        // 120) restores 120, and the next row gets 121, not a used id.
        connection.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, :seq) "
                                          "WHERE name = :table"), values);
        // The update does nothing when the table has no counter row, as may be the case when no
        // rows were copied. An AUTOINCREMENT target then gets one here, so its numbering still
        // goes on from the old counter.
        if (target.createSql(current.name).contains(QLatin1String("AUTOINCREMENT"),
                                                    Qt::CaseInsensitive))
            connection.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) "
                                              "SELECT :table, :seq WHERE NOT EXISTS (SELECT 1 "
                                              "FROM sqlite_sequence WHERE name = :table)"), values);
    }
    tx.commit();
}

int longestText(Connection &connection, const QString &table, const QString &column)
{
    // max() passes over NULLs and gives NULL for a table without rows, which coalesce turns into
    // 0. For text, SQLite's length counts characters, not bytes, so the result can be compared
    // with a column's width.
    return connection
        .scalar(QStringLiteral("SELECT coalesce(max(length(") + quoteName(column)
                + QStringLiteral(")), 0) FROM ") + quoteName(table))
        .toInt();
}

} // namespace TableSchema
} // namespace Platform
