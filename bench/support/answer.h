#pragma once

#include "platform/params.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <memory>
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

// How finely sameAnswer compares numbers that are not whole: `decimals` places, two numbers being
// the same when they lie within half a unit of the last place of each other. AmountDecimals, the
// default, is finer than the unit of any currency the program keeps (a currency has 0 to 3
// decimals), so that an amount a unit of its currency off, or a fraction of one (+0.004 on a
// sum), is told apart, while two sums of the same amounts added in another order are not.
// Exact compares numbers as stored, bit for bit: for figures both sides store.
constexpr int AmountDecimals = 4;
constexpr int Exact = -1;

// Whether two answers are the same: as many rows, each with as many values, and each value the
// same: an empty value only beside an empty value (never beside 0 or an empty text), whole
// numbers equal, other numbers as `decimals` says (see AmountDecimals), texts and blobs byte for
// byte, dates and times in their stored form ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "HH:mm:ss"),
// whether read as dates or as the stored text. A number is never the same as a text. `why` (when
// given) receives the first difference.
bool sameAnswer(const Answer &program, const Answer &bare, QString *why = nullptr,
                int decimals = AmountDecimals);

// Marks the benchmark failed (SkipWithError) when the answers differ; otherwise counts the rows
// compared in the counter "answer_rows".
void checkAnswer(benchmark::State &state, const Answer &program, const Answer &bare,
                 int decimals = AmountDecimals);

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
               const Answer &bareRest, const Platform::Params &params = {},
               int decimals = AmountDecimals);

// A digest of rows, for an answer too long to hold whole that its two sides give in different
// ways (rows walked in a dataset, rows put together from several bare statements): each value
// added in its exact form (an empty value; a number by its value, whether stored whole or not;
// a text or blob by its bytes; a date or time by its stored form), each row ended. Two answers
// with the same rows, values and order have the same digest.
class AnswerDigest
{
public:
    AnswerDigest();
    ~AnswerDigest();
    AnswerDigest(const AnswerDigest &) = delete;
    AnswerDigest &operator=(const AnswerDigest &) = delete;

    void add(const QVariant &value);
    void endRow();
    // The rows added and the digest (hexadecimal), as one row of an answer.
    Answer answer() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Bench
