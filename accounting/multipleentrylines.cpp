/*
 * Decides what the line grid allows when the user leaves a column or reaches another line. leave()
 * checks the account, fills in currency, date and rate, then works out which amount columns may be
 * typed in; lineEntered() sets those columns anew from the amounts of the line reached. Both
 * record the outcome in one set of read-only names, which the caller reads afterwards. The
 * remembered date is carried along as the default for a later line.
 */
#include "multipleentrylines.h"

#include "entryaccounts.h"

#include "core/currencyrates.h"
#include "core/searchwindows.h"
#include "core/tdatamodule1.h"

#include "platform/clock.h"
#include "platform/dataset.h"

#include <cmath>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

MultipleEntryLines::MultipleEntryLines(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
    resetColumns();
}

const QStringList &MultipleEntryLines::columns()
{
    static const QStringList names{s("Be_Next"),     s("AcDesc"),    s("Be_date"),
                                   s("Be_Amnt1"),    s("Be_Amnt2"),  s("Be_acno"),
                                   s("Be_note"),     s("NCurDesc"),  s("Be_CurPrice"),
                                   s("Be_Amnt11"),   s("Be_Amnt22"), s("Be_Rcrd"),
                                   s("Be_DlSerNo")};
    return names;
}

void MultipleEntryLines::resetColumns()
{
    // Names are stored in lower case because isReadOnly() lowers its argument; a mixed-case name
    // here would never match.
    m_readOnly = {s("acdesc"), s("ncurdesc"), s("be_rcrd"), s("be_dlserno")};
}

bool MultipleEntryLines::isReadOnly(const QString &fieldName) const
{
    return m_readOnly.contains(fieldName.toLower());
}

QStringList MultipleEntryLines::readOnlyFields() const
{
    QStringList fields;
    // Walking columns() gives the grid's order, which the set itself does not have.
    for (const QString &column : columns())
        if (isReadOnly(column))
            fields.append(column);
    return fields;
}

void MultipleEntryLines::setReadOnly(const QString &fieldName, bool readOnly)
{
    if (readOnly)
        m_readOnly.insert(fieldName.toLower());
    else
        m_readOnly.remove(fieldName.toLower());
}

void MultipleEntryLines::setForeignColumns()
{
    Platform::Dataset &line = m_dataModule.BlAcNext;
    const bool foreign = line.field(s("Be_Cur")).asInt() > 1;
    // A foreign amount opens only on the side whose local amount is filled: a debit of 100 opens
    // Be_Amnt11. This branch locks nothing; locking the opposite side is left to leave().
    if (foreign) {
        setReadOnly(s("Be_CurPrice"), false);
        if (!line.field(s("Be_Amnt1")).isNull())
            setReadOnly(s("Be_Amnt11"), false);
        if (!line.field(s("Be_Amnt2")).isNull())
            setReadOnly(s("Be_Amnt22"), false);
    } else {
        for (const char *name : {"Be_CurPrice", "Be_Amnt11", "Be_Amnt22"})
            setReadOnly(s(name), true);
    }
}

LineExit MultipleEntryLines::leave(const QString &fieldName)
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &line = dm.BlAcNext;
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return LineExit::allow();
    auto field = [&line](const char *name) -> Platform::Field & { return line.field(s(name)); };
    auto set = [&line, &field](const char *name, const QVariant &value) {
        // Edit state is entered only when a rule writes, so passing through a complete line leaves
        // it unedited.
        if (!line.isEditing())
            line.edit();
        field(name).setValue(value);
    };
    const bool leavingAccount = same(fieldName, "Be_Next");

    if (leavingAccount) {
        const double account = field("Be_Next").asFloat();
        // An empty number, or one with a fraction such as 12.5, opens the account search. If
        // nothing is picked, the typed value goes on to the checks below.
        if ((account == 0 || std::floor(account) != account) && Core::SearchWindows::pickAccount())
            set("Be_Next", dm.facmast.field(s("MS_NUM")).value());
        if (field("Be_Next").asFloat() == 0)
            return LineExit::refuse(s("يجب تسجيل رقم الحساب"), s("Be_Next"));
        const std::optional<int> currency = accountCurrency(dm, field("Be_Next").asFloat());
        if (!currency)
            return LineExit::refuse(s("رقم الحساب غير مسجل"), s("Be_Next"));
        set("Be_Cur", *currency);
    }

    const double common = dm.fbills.isActive() ? dm.fbills.field(s("Bl_acno")).asFloat() : 0;
    // Checked on leaving any column, not just the account. Whole parts are compared, so 1101.5
    // also counts as 1101; the account is then cleared and the user is sent back to it.
    if (!field("Be_Next").isNull() && common != 0
        && std::floor(field("Be_Next").asFloat()) == std::floor(common)) {
        set("Be_Next", QVariant());
        return LineExit::refuse(s("رقم الحساب = رقم حساب الطرف الآخر للقيد"), s("Be_Next"));
    }

    const bool firstLine = !dm.connection()
                                .scalar(s("SELECT 1 FROM FbExAcNext WHERE Be_BlSerNo = :document"),
                                        {{s("document"), dm.fbills.field(s("Bl_SerNo")).value()}})
                                .isValid();
    if (firstLine && field("Be_date").isNull()) {
        // Today is remembered as well, and so becomes the default for a later line.
        m_rememberedDate = Platform::Clock::today();
        set("Be_date", m_rememberedDate);
    }
    if (leavingAccount && field("Be_date").isNull() && m_rememberedDate.isValid())
        set("Be_date", m_rememberedDate);
    // Stands after the defaults, so a date cleared on the first line becomes today instead of
    // being refused.
    if (same(fieldName, "Be_date") && field("Be_date").isNull())
        return LineExit::refuse(s("يجب تسجيل التاريخ"), s("Be_date"));

    const bool foreign = field("Be_Cur").asInt() > 1;
    // Only an empty rate is looked up, so a typed one stays. Without a rate for that day the
    // column remains empty but open for typing.
    if (!field("Be_date").isNull() && foreign && field("Be_CurPrice").isNull()) {
        setReadOnly(s("Be_CurPrice"), false);
        const double rate =
            Core::GetCurrencyRate(field("Be_Cur").asInt(), field("Be_date").asDate());
        if (rate > 0)
            set("Be_CurPrice", rate);
    }

    // A line is either debit or credit.
    const bool debit = !field("Be_Amnt1").isNull();
    // The test is for null, so an amount of 0 counts as filled.
    const bool credit = !field("Be_Amnt2").isNull();
    if (same(fieldName, "Be_Amnt1")) {
        setReadOnly(s("Be_Amnt2"), debit);
        if (foreign)
            setReadOnly(s("Be_Amnt22"), debit);
    }
    if (same(fieldName, "Be_Amnt2")) {
        setReadOnly(s("Be_Amnt1"), credit);
        if (foreign)
            setReadOnly(s("Be_Amnt11"), credit);
    }
    // Unlocking comes before locking, so a lock wins. With only a debit, Be_Amnt1 stays open and
    // Be_Amnt2 is locked; clearing the debit opens Be_Amnt2 again.
    if (!debit)
        setReadOnly(s("Be_Amnt2"), false);
    if (!credit)
        setReadOnly(s("Be_Amnt1"), false);
    if (debit)
        setReadOnly(s("Be_Amnt2"), true);
    if (credit)
        setReadOnly(s("Be_Amnt1"), true);
    // Comes last, so a line in local currency ends with its rate and foreign amounts locked,
    // whatever was opened above.
    setForeignColumns();
    return LineExit::allow();
}

void MultipleEntryLines::lineEntered()
{
    Platform::Dataset &line = m_dataModule.BlAcNext;
    if (!line.isActive() || line.isEmpty())
        return;
    // A line without a date leaves the earlier remembered date in place.
    if (!line.field(s("Be_date")).isNull())
        m_rememberedDate = line.field(s("Be_date")).asDate();
    const bool debit = !line.field(s("Be_Amnt1")).isNull();
    const bool credit = !line.field(s("Be_Amnt2")).isNull();
    // A side is locked only when the other one alone is filled, so an empty line has both open.
    setReadOnly(s("Be_Amnt1"), credit && !debit);
    setReadOnly(s("Be_Amnt2"), debit && !credit);
    setForeignColumns();
}

} // namespace Accounting
