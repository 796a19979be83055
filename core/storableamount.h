#pragma once

namespace Platform {
class Dataset;
class DatasetRow;
} // namespace Platform

namespace Core {

// The amounts the books can hold. The company file keeps a number (SQLite's REAL) to 15
// significant digits, so an amount kept to `decimals` places is held to the last unit of its
// currency up to 10^(15 - decimals) less one unit: 999,999,999,999.999 with 3 decimals,
// 9,999,999,999,999.99 with 2. Every save that writes amounts (the journal writer, the rules of
// the document tables, the salary rows) refuses, before anything is written, an amount that is
// not a finite number or lies beyond that bound, with a message naming the bound; everything
// within it is stored as it always was. The checks read values in memory only (no query).

// The largest amount held to its last unit with `decimals` decimals (0 to 6).
double LargestStorableAmount(int decimals);

// Whether `amount` is a finite number whose value at `decimals` decimals lies within the bound.
bool IsStorableAmount(double amount, int decimals);

// Refuses (RuleError) an amount IsStorableAmount refuses: "لا يمكن حفظ المبلغ: القيمة ليست
// رقماً" for one that is not a finite number, else "لا يمكن حفظ المبلغ: أكبر مبلغ تحفظه
// الدفاتر " and the bound (with its thousands and its decimals).
void RequireStorableAmount(double amount, int decimals);

// The same for every number (REAL) column of a row that is not null: the current row of a
// dataset (its data fields) or a row of plain values. Item, account and document numbers lie
// far within the bound, so a whole row is checked.
void RequireStorableAmounts(Platform::Dataset &row, int decimals);
void RequireStorableAmounts(const Platform::DatasetRow &row, int decimals);

// The decimals of the open company's amounts (DataModule1's LocalDecimals); 3, the most a
// currency here has, when there is no main data module.
int AmountDecimals();

} // namespace Core
