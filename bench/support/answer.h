#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3;

namespace benchmark {
class State;
}

namespace Bench {

// What a measured path answers, as rows of values in order, to be compared with what the bare
// SQLite statements of the same measurement answer: a benchmark that reports a time beside the
// bare side's also shows that both sides found the same.
using Answer = std::vector<QVariantList>;

// Whether two answers are the same: as many rows, each with as many values, numbers equal to
// the cent, dates (a date or its stored text) the same day, other values the same text. `why`
// (when given) receives the first difference.
bool sameAnswer(const Answer &program, const Answer &bare, QString *why = nullptr);

// Marks the benchmark failed (SkipWithError) when the answers differ; otherwise counts the rows
// compared in the counter "answer_rows".
void checkAnswer(benchmark::State &state, const Answer &program, const Answer &bare);

// The rows of `sql` (UTF-8) run on `db` through SQLite alone, each value as the program's
// statements read it.
Answer bareAnswer(sqlite3 *db, const QByteArray &sql);

} // namespace Bench
