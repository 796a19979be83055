#pragma once

#include "lineexit.h"

#include <QSet>
#include <QString>
#include <QStringList>

class TDataModule1;

namespace Accounting {

class KaedTemp;

// The rules of the manual entry window's line grid (a KaedTemp row) when the user leaves a
// column: the account must exist (the account search opens for an empty or broken number),
// leaving the account fills its currency and that day's rate and always lands on the local
// debit, a line is either debit or credit, and the foreign amounts follow the local ones
// through the rate (and the local ones the foreign ones when they are typed first); a line in
// the local currency keeps its rate and foreign amounts closed. They also
// decide which amount columns may be typed into; the window applies readOnlyFields() to its
// grid after every exit. The rates are those of the entry's date (AcDaly.Dl_Date).
//
//     grid->setColumnExitRule([this](const QString &field) {
//         const Accounting::LineExit exit = rules.leave(field);
//         ...apply rules.readOnlyFields() to the grid's columns...
//         return Platform::ColumnExit{exit.allowed, exit.message, exit.focusField};
//     });
class KaedLineRules
{
public:
    KaedLineRules(KaedTemp &lines, TDataModule1 &dataModule);

    // The grid's columns in their order: AcNum, AcDesc, AcLDbtAm, AcLCrdAm, AcCur, CurDesc,
    // AcCurPrc, AcFDbtAm, AcFCrdAm, TrNote.
    static const QStringList &columns();

    // Back to the columns as designed: the account name and the currency columns read-only.
    void resetColumns();
    bool isReadOnly(const QString &fieldName) const;
    // The columns that may not be typed into now (field names as in columns()).
    QStringList readOnlyFields() const;

    // Runs the rules for leaving the column of `fieldName` on the current row; the row is put in
    // edit state when a rule writes to it. The account search is shown through
    // Core::SearchWindows. A refused exit names its message (empty when the rule only moves the
    // cursor) and the column to put the cursor on. The rate asked for a currency without one
    // that day is stored by GetCurrencyRate.
    LineExit leave(const QString &fieldName);

private:
    void setReadOnly(std::initializer_list<int> columns, bool readOnly);

    KaedTemp &m_lines;
    TDataModule1 &m_dataModule;
    QSet<int> m_readOnly;
};

} // namespace Accounting
