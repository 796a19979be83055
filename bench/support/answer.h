#pragma once

#include "platform/params.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3;

namespace benchmark {
class State;
}

namespace Platform {
class Dataset;
}

namespace Bench {

// What a measured path answers, as rows of values in order, to be compared with what the bare
// SQLite statements of the same measurement answer: a benchmark that reports a time beside the
// bare side's also shows that both sides found the same.
using Answer = std::vector<QVariantList>;

// Whether two answers are the same: as many rows, each with as many values, and each value the
// same: an empty value only beside an empty value (never beside 0 or an empty text), whole
// numbers equal, other numbers equal in units of `decimals` places (money to its cent), texts and
// blobs byte for byte, dates and times in their stored form ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss",
// "HH:mm:ss"), whether read as dates or as the stored text. A number is never the same as a text.
// `why` (when given) receives the first difference.
bool sameAnswer(const Answer &program, const Answer &bare, QString *why = nullptr,
                int decimals = 2);

// Marks the benchmark failed (SkipWithError) when the answers differ; otherwise counts the rows
// compared in the counter "answer_rows".
void checkAnswer(benchmark::State &state, const Answer &program, const Answer &bare,
                 int decimals = 2);

// The rows of `sql` (UTF-8) run on `db` through SQLite alone, its named parameters bound from
// `params`, each value as the program's statements read it. A statement that does not prepare
// ends the run.
Answer bareAnswer(sqlite3 *db, const QByteArray &sql, const Platform::Params &params = {});

// Every row of `table` in the order `orderBy`, with every column but those in `without` (its
// key, which each side numbers on its own), read through SQLite alone.
Answer tableAnswer(sqlite3 *db, const QString &table, const QString &orderBy,
                   const QStringList &without = {});

// Every row of an open dataset, from the first to the last, with the values of `columns` (every
// field in order when empty) as the dataset gives them to a grid.
Answer datasetAnswer(Platform::Dataset &rows, const QStringList &columns = {});

// For answers too long to hold whole: every row of an open dataset (the values of `columns`,
// every field when empty) beside every row of the bare statement `sql` on `db` (its named
// parameters bound from `params`), compared a row at a time as sameAnswer compares them, then
// `programRest` beside `bareRest` (the totals and counts that follow the rows). Marks the
// benchmark failed on the first difference; otherwise counts the rows compared in
// "answer_rows".
void checkRows(benchmark::State &state, Platform::Dataset &rows, const QStringList &columns,
               sqlite3 *db, const QByteArray &sql, const Answer &programRest,
               const Answer &bareRest, const Platform::Params &params = {});

} // namespace Bench
