#pragma once

#include "lineexit.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

class TDataModule1;

namespace Accounting {

// The rules of the multiple entries window's line grid (DataModule1.BlAcNext, the lines of the
// current type-249 document) when the user leaves a column or moves to another line: the
// line's account must exist and differ from the common account, takes its currency, and the
// line takes a date (today for the first line, else the date of the line before) and that
// day's rate; a line is either debit or credit, so filling one local amount makes the other
// side's amounts read-only. The window applies readOnlyFields() to its grid after every call.
// The local and foreign amounts of a line are kept in step by the data module's line rules
// while DataModule1.BlAcNextEditing is set.
class MultipleEntryLines
{
public:
    explicit MultipleEntryLines(TDataModule1 &dataModule);

    // The grid's columns in their order: Be_Next, AcDesc, Be_date, Be_Amnt1, Be_Amnt2,
    // Be_acno, Be_note, NCurDesc, Be_CurPrice, Be_Amnt11, Be_Amnt22, Be_Rcrd, Be_DlSerNo.
    static const QStringList &columns();

    // Back to the columns as designed: the names, the currency and the entry serials
    // read-only.
    void resetColumns();
    bool isReadOnly(const QString &fieldName) const;
    QStringList readOnlyFields() const;

    // The rules for leaving the column of `fieldName` on the current line (put in edit state
    // when a rule writes to it); the account search is shown through Core::SearchWindows.
    LineExit leave(const QString &fieldName);

    // Another line became current: its date becomes the one remembered for the next line and
    // its amount columns are set by its amounts.
    void lineEntered();

    // The date the next line without one takes.
    QDate rememberedDate() const { return m_rememberedDate; }

private:
    void setReadOnly(const QString &fieldName, bool readOnly);
    void setForeignColumns();

    TDataModule1 &m_dataModule;
    QSet<QString> m_readOnly;   // lower-case field names
    QDate m_rememberedDate;
};

} // namespace Accounting
