/*
 * Decides what happens when the user leaves a column of an entry line. leave() reads the current
 * KaedTemp row, works out the account's currency, opens or closes the amount columns in
 * m_readOnly, and then fills or clears the amounts that depend on the column left. Its result
 * tells the window whether the cursor may go on, and readOnlyFields() then gives the closed
 * columns. m_readOnly lasts between calls, so the order of opening and closing within leave()
 * decides the final state.
 */
#include "kaedlinerules.h"

#include "entryaccounts.h"
#include "kaedtemp.h"

#include "core/currencyrates.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"

#include "platform/clock.h"
#include "platform/dataset.h"

#include <QDate>

#include <cmath>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Positions in columns(), so both must keep the same order. TrNote, at 9, has no rule and no name
// here.
enum Column {
    Account = 0,
    AccountName = 1,
    LocalDebit = 2,
    LocalCredit = 3,
    Currency = 4,
    CurrencyName = 5,
    Rate = 6,
    ForeignDebit = 7,
    ForeignCredit = 8,
};

const QString &bothSidesMessage()
{
    static const QString message = s("المبلغ إما مدين أو دائن ولا يجوز مدين ودائن معا");
    return message;
}

bool isWhole(double number)
{
    return std::floor(number) == number;
}

} // namespace

// Starts from the designed state, so the read-only queries are valid before the first exit.
KaedLineRules::KaedLineRules(KaedTemp &lines, TDataModule1 &dataModule)
    : m_lines(lines)
    , m_dataModule(dataModule)
{
    resetColumns();
}

const QStringList &KaedLineRules::columns()
{
    static const QStringList names{s("AcNum"),    s("AcDesc"),   s("AcLDbtAm"), s("AcLCrdAm"),
                                   s("AcCur"),    s("CurDesc"),  s("AcCurPrc"), s("AcFDbtAm"),
                                   s("AcFCrdAm"), s("TrNote")};
    return names;
}

// Replaces the whole set, dropping whatever earlier exits closed.
void KaedLineRules::resetColumns()
{
    m_readOnly = {AccountName, Currency, CurrencyName};
}

// The name must match in case here, unlike in leave(); an unknown name gives -1, which is never in
// the set, so it counts as open.
bool KaedLineRules::isReadOnly(const QString &fieldName) const
{
    return m_readOnly.contains(int(columns().indexOf(fieldName)));
}

// Walks columns() and not the set, because a QSet has no fixed order and the result should follow
// the grid.
QStringList KaedLineRules::readOnlyFields() const
{
    QStringList fields;
    for (int column = 0; column < columns().size(); ++column)
        if (m_readOnly.contains(column))
            fields.append(columns().at(column));
    return fields;
}

void KaedLineRules::setReadOnly(std::initializer_list<int> columns, bool readOnly)
{
    for (int column : columns) {
        if (readOnly)
            m_readOnly.insert(column);
        else
            m_readOnly.remove(column);
    }
}

// Runs from general to specific: the account checks, the column states that follow from the
// currency, then the rules of the column left. A refusal can come after values were written, so it
// does not mean the row is unchanged.
LineExit KaedLineRules::leave(const QString &fieldName)
{
    Platform::Dataset &row = m_lines.rows();
    int column = -1;
    for (int i = 0; i < columns().size(); ++i)
        if (columns().at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            column = i;
    // An empty dataset still goes on when its row is being edited, which is the case of a first
    // line not yet posted.
    if (column < 0 || !row.isActive() || (row.isEmpty() && !row.isEditing()))
        return LineExit::allow();

    auto field = [&row](const char *name) -> Platform::Field & { return row.field(s(name)); };
    auto empty = [&field](const char *name) { return field(name).isNull(); };
    auto number = [&field](const char *name) { return field(name).asFloat(); };
    auto set = [&row, &field](const char *name, const QVariant &value) {
        if (!row.isEditing())
            row.edit();
        field(name).setValue(value);
    };
    // Skips empty fields, so that clearing nothing does not put the row into edit state.
    auto clear = [&empty, &set](const char *name) {
        if (!empty(name))
            set(name, QVariant());
    };

    if (column == Account) {
        const double account = number("AcNum");
        // A number such as 12.5 opens the search too. If the user picks nothing it stays in the
        // field and has to pass the two checks below.
        if (account == 0 || !isWhole(account)) {
            if (Core::SearchWindows::pickAccount())
                set("AcNum", m_dataModule.facmast.field(s("MS_NUM")).value());
        }
        if (number("AcNum") == 0)
            return LineExit::refuse(s("يجب تسجيل رقم الحساب"), s("AcNum"));
        if (!accountCurrency(m_dataModule, number("AcNum")))
            return LineExit::refuse(s("رقم الحساب غير مسجل"), s("AcNum"));
    }

    // A missing or unregistered account counts as local currency 1, which keeps the foreign
    // columns closed.
    const int currency =
        empty("AcNum") ? 1 : accountCurrency(m_dataModule, number("AcNum")).value_or(1);
    const bool foreign = currency != 1;
    // Opens all the amount columns first, so that closures from an earlier exit or another line do
    // not linger; the rules below close again what this line needs closed.
    setReadOnly({LocalDebit, LocalCredit, Currency, CurrencyName, Rate, ForeignDebit,
                 ForeignCredit},
                false);
    // A line in the local currency has no rate and no foreign amounts: leaving its account
    // empties them, and they stay closed whichever column is left, so that they are never typed
    // into (nor walked through by Enter).
    if (!foreign) {
        if (column == Account) {
            clear("AcCurPrc");
            clear("AcFDbtAm");
            clear("AcFCrdAm");
        }
        setReadOnly({Rate, ForeignDebit, ForeignCredit}, true);
    }
    setReadOnly({Currency, CurrencyName}, true);

    if (column == Account) {
        if (field("AcCur").isNull() || field("AcCur").asInt() != currency)
            set("AcCur", currency);
        // A rate already on the line is kept. Otherwise it is looked up for the entry's date, or
        // for today when there is none, and a result of 0 or less leaves the field empty for
        // typing.
        if (empty("AcCurPrc") && currency != 1) {
            QDate date = m_dataModule.AcDaly.isActive()
                ? m_dataModule.AcDaly.field(s("Dl_Date")).asDate() : QDate();
            if (!date.isValid())
                date = Platform::Clock::today();
            const double rate = Core::GetCurrencyRate(currency, date);
            if (rate > 0)
                set("AcCurPrc", rate);
            setReadOnly({Rate}, false);
        }
        // Leaving the account always lands on the local debit.
        return LineExit::refuse(QString(), s("AcLDbtAm"));
    }

    if (empty("AcLDbtAm") && empty("AcLCrdAm"))
        setReadOnly({LocalDebit, LocalCredit}, false);

    // Guards the divisions below: an empty or zero rate leaves the other currency's amount as it
    // is.
    const bool hasRate = !empty("AcCurPrc") && number("AcCurPrc") != 0;
    const int lineCurrency = field("AcCur").isNull() ? 1 : field("AcCur").asInt();
    if (column == LocalDebit) {
        // With a debit alone, the credit side is closed in both currencies.
        if (!empty("AcLDbtAm") && empty("AcLCrdAm")) {
            clear("AcLCrdAm");
            clear("AcFCrdAm");
            setReadOnly({LocalCredit, ForeignCredit}, true);
        }
        // Removing the debit also removes the foreign debit worked out from it, and opens the
        // local credit.
        if (empty("AcLDbtAm")) {
            clear("AcFDbtAm");
            setReadOnly({LocalCredit}, false);
            setReadOnly({ForeignDebit}, true);
        }
        // The rate is local units per foreign unit: a debit of 200 at rate 4 gives 50.
        if (!empty("AcLDbtAm") && hasRate && foreign)
            set("AcFDbtAm", number("AcLDbtAm") / number("AcCurPrc"));
        if (!empty("AcLDbtAm") && !empty("AcLCrdAm"))
            return LineExit::refuse(bothSidesMessage(), s("AcLDbtAm"));
    }
    if (column == LocalCredit) {
        if (!empty("AcLDbtAm") && !empty("AcLCrdAm") && lineCurrency == 1)
            return LineExit::refuse(bothSidesMessage(), s("AcLCrdAm"));
        // With both local amounts empty on a foreign line, the foreign columns open so that the
        // amount can be typed there first.
        if (empty("AcLDbtAm") && empty("AcLCrdAm") && lineCurrency > 1)
            setReadOnly({ForeignDebit, ForeignCredit}, false);
        // The mirror of the debit case: a credit alone closes the debit side and drops its foreign
        // amount.
        if (!empty("AcLCrdAm") && empty("AcLDbtAm")) {
            clear("AcFDbtAm");
            setReadOnly({LocalDebit, ForeignDebit}, true);
            if (lineCurrency > 1)
                setReadOnly({ForeignCredit}, false);
        }
        if (!empty("AcLCrdAm") && hasRate && foreign)
            set("AcFCrdAm", number("AcLCrdAm") / number("AcCurPrc"));
    }
    if (column > LocalCredit && foreign)
        setReadOnly({Rate}, false);
    // A changed rate recomputes the foreign amounts and leaves the local ones: 200 goes from 50 at
    // rate 4 to 40 at rate 5.
    if (column == Rate && foreign && hasRate) {
        if (!empty("AcLDbtAm"))
            set("AcFDbtAm", number("AcLDbtAm") / number("AcCurPrc"));
        if (!empty("AcLCrdAm"))
            set("AcFCrdAm", number("AcLCrdAm") / number("AcCurPrc"));
    }
    if (column == ForeignDebit) {
        if (!empty("AcFDbtAm") && !empty("AcFCrdAm"))
            return LineExit::refuse(bothSidesMessage(), s("AcFDbtAm"));
        // Fills the local debit only when it is empty: 50 at rate 4 gives 200, while a local debit
        // already there is not overwritten.
        if (!empty("AcFDbtAm") && hasRate && foreign && empty("AcLDbtAm"))
            set("AcLDbtAm", number("AcCurPrc") * number("AcFDbtAm"));
    }
    if (column == ForeignCredit) {
        if (!empty("AcFDbtAm") && !empty("AcFCrdAm"))
            return LineExit::refuse(bothSidesMessage(), s("AcFCrdAm"));
        // The same for the credit side, so a local credit already entered stays.
        if (!empty("AcFCrdAm") && hasRate && foreign && empty("AcLCrdAm"))
            set("AcLCrdAm", number("AcCurPrc") * number("AcFCrdAm"));
    }
    return LineExit::allow();
}

} // namespace Accounting
