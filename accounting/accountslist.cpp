/*
 * Turns the list's filter into SQL and runs or returns the statements built on it. The shared core
 * is conditions(): the list, its totals, the export and the messages all append its WHERE clause
 * and take its bound values, so they follow one filter. Part of that filter sits in the data
 * module, where other code can change it, so the text is built anew on each call. Apart from the
 * date column the conditions name their columns through Facmast, which a statement using them must
 * therefore contain under that name.
 */
#include "accountslist.h"

#include "core/accountsections.h"
#include "core/tdatamodule1.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/likepattern.h"

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

AccountsList::AccountsList(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
}

// The switches live in the shared data module, so this also resets them for whatever else reads
// them there.
void AccountsList::reset()
{
    m_dataModule.AcListFilterFlags.fill(9);
    m_dataModule.AcListFilterValues.fill(0);
    m_dataModule.DateFilter = 9;
    filter = AccountsListFilter{};
    orderBy = s(" ORDER BY Facmast.MS_NUM");
}

// The text of dateColumn goes into the statement as it is, so it must be a column name fixed in
// code. Values are added to params without clearing it, which lets exportSql put its own there
// first.
QString AccountsList::conditions(Platform::Params &params, const QString &dateColumn) const
{
    const auto &on = m_dataModule.AcListFilterFlags;
    const auto &value = m_dataModule.AcListFilterValues;
    QStringList where;
    // Adds a condition together with its values, so a condition left out leaves no stray value in
    // params.
    auto add = [&](const QString &condition, std::initializer_list<std::pair<QString, QVariant>> values) {
        where.append(condition);
        for (const auto &[name, bound] : values)
            params.set(name, bound);
    };
    if (on[ParentSwitch] != 9)
        add(s("Facmast.MS_FLW = :ac1"), {{s("ac1"), value[0]}});
    if (on[RangeSwitch] != 9)
        add(s("Facmast.MS_NUM BETWEEN :AcN1 AND :AcN2"),
            {{s("AcN1"), value[1]}, {s("AcN2"), value[2]}});
    // The range uses two values, so each later value sits one place above its switch:
    // SalesManSwitch is 2 and reads value[3], Region4Switch is 12 and reads value[13]. Reordering
    // the enum would pair switches with the wrong values.
    const struct { AccountsListSwitch index; const char *column; const char *name; } classes[] = {
        {SalesManSwitch, "Facmast.SalesMan", "sm1"},   {CommissionSwitch, "Facmast.SMNesbah", "smn1"},
        {PriceLevelSwitch, "Facmast.Ms_SPrice", "spr1"}, {TradeClassSwitch, "Facmast.Ms_Feah", "trd1"},
        {IncomeSwitch, "Facmast.Ms_InCome", "inc1"},   {JobSwitch, "Facmast.Ms_Job", "job1"},
        {FamilySwitch, "Facmast.Ms_Family", "fml1"},   {Region1Switch, "Facmast.Ms_Location", "lc1"},
        {Region2Switch, "Facmast.Ms_SLocation", "Slc1"}, {Region3Switch, "Facmast.SLocation3", "Slc3"},
        {Region4Switch, "Facmast.SLocation4", "Slc4"},
    };
    for (const auto &c : classes) {
        if (on[c.index] != 9)
            add(s(c.column) + s(" = :") + s(c.name), {{s(c.name), value[c.index + 1]}});
    }
    // Debit balances are stored positive and credit balances negative; an account at zero belongs
    // to neither.
    switch (filter.balance) {
    case AccountsListFilter::Balance::All:
        break;
    case AccountsListFilter::Balance::NotZero:
        where.append(s("Facmast.MS_LBAL <> 0"));
        break;
    case AccountsListFilter::Balance::Debit:
        where.append(s("Facmast.MS_LBAL > 0"));
        break;
    case AccountsListFilter::Balance::Credit:
        where.append(s("Facmast.MS_LBAL < 0"));
        break;
    case AccountsListFilter::Balance::Between:
        add(s("Facmast.MS_LBAL BETWEEN :flbal AND :tlbal"),
            {{s("flbal"), filter.balanceFrom}, {s("tlbal"), filter.balanceTo}});
        break;
    }
    // The accounts of a section are those it has in the final accounts: its own or its group's.
    if (filter.section != 0)
        where.append(s("Facmast.MS_NUM IN (")
                     + Core::AccountSections::accountsIn(s("main"), {filter.section})
                     + QLatin1Char(')'));
    // The end is exclusive and one day later, so a movement with a time on the last day counts: a
    // period to 31 March tests for less than 1 April. An invalid date at either end drops the
    // whole condition.
    if (m_dataModule.DateFilter != 9 && filter.movedFrom.isValid() && filter.movedTo.isValid())
        add(dateColumn + s(" >= :dt1 AND ") + dateColumn + s(" < :dt2"),
            {{s("dt1"), filter.movedFrom}, {s("dt2"), filter.movedTo.addDays(1)}});
    if (filter.currency == AccountsListFilter::Currency::Foreign)
        where.append(s("Facmast.MS_CUR <> 1"));
    else if (filter.currency == AccountsListFilter::Currency::One)
        add(s("Facmast.MS_CUR = :cr1"), {{s("cr1"), filter.currencyCode}});
    if (filter.byName)
        add(s("Facmast.MS_DESC LIKE :Pn1") + Platform::LikePattern::Escape,
            {{s("Pn1"), Platform::LikePattern::containing(filter.name)}});
    if (m_dataModule.AcSearchClassifAll != 9)
        add(s("Facmast.Ms_Classif = :cl1"), {{s("cl1"), m_dataModule.AcSearchClassif}});
    // The leading space lets callers append the result directly; without conditions it is empty
    // and no row is filtered out.
    return where.isEmpty() ? QString() : s(" WHERE ") + where.join(s(" AND "));
}

void AccountsList::refresh()
{
    Platform::Dataset &list = m_dataModule.QAcMastL;
    list.close();
    Platform::Params params;
    const QString where = conditions(params);
    list.setSql(TDataModule1::AccountsListSql() + where + orderBy);
    // Cleared first because a condition switched off since the last refresh would otherwise leave
    // its value behind.
    list.params().clear();
    list.params().merge(params);
    list.open();
}

AccountsList::Totals AccountsList::totals(bool accountCurrency) const
{
    Platform::Params params;
    const QString where = conditions(params);
    const QString opening = accountCurrency ? s("Facmast.MS_BBAL2") : s("Facmast.MS_BBAL");
    const QString final = accountCurrency ? s("Facmast.MS_LBAL2") : s("Facmast.MS_LBAL");
    // Summed to the last unit the list shows of the currency: a dinar firm's third decimal too.
    const int foreignDecimals = m_dataModule.DefCurDecimals;
    // A foreign currency with 3 decimals is rounded to 3; a setting outside 2 to 4, such as 0,
    // falls back to 2.
    const int decimals = !accountCurrency ? m_dataModule.shownLocalDecimals()
        : foreignDecimals >= 2 && foreignDecimals <= 4 ? foreignDecimals
                                                       : 2;
    // In SQLite total() gives 0 instead of null when no row matches. Balances of 100, 50 and -30
    // yield a debit of 150 and a credit of -30, so credits stay negative. The filter is appended
    // after arg(), which keeps any percent sign in it from being read as a placeholder.
    Platform::Statement sums(
        m_dataModule.connection(),
        QStringLiteral("SELECT round(total(CASE WHEN %1 > 0 THEN %1 END), %3), "
                       "round(total(CASE WHEN %1 < 0 THEN %1 END), %3), "
                       "round(total(CASE WHEN %2 > 0 THEN %2 END), %3), "
                       "round(total(CASE WHEN %2 < 0 THEN %2 END), %3) FROM Facmast")
                .arg(opening, final, QString::number(decimals))
            + where);
    sums.bind(params);
    Totals totals;
    if (sums.next()) {
        totals.openingDebit = sums.value(0).toDouble();
        totals.openingCredit = sums.value(1).toDouble();
        totals.finalDebit = sums.value(2).toDouble();
        totals.finalCredit = sums.value(3).toDouble();
    }
    return totals;
}

QString AccountsList::exportSql(Platform::Params &params) const
{
    params.set(s("today"), Platform::Clock::today());
    // The left joins keep accounts that lack a currency, classification or section row. The days
    // column drops the time of the last movement before subtracting: 3 March seen on 10 March
    // gives 7, and a missing date gives null.
    return s("SELECT Facmast.MS_NUM AS 'رقم الحساب', Facmast.MS_DESC AS 'اسم الحساب', "
             "Facmast.MS_BBAL AS 'رصيد إفتتاحي ع م', Facmast.MS_LBAL AS 'رصيد نهائي ع م', "
             "CurTypes.Cur_Short AS 'العملة', Facmast.MS_BBAL2 AS 'رصيد إفتتاحي ع أ', "
             "Facmast.MS_LBAL2 AS 'رصيد نهائي ع أ', Facmast.MS_FLW AS 'يتبع حساب', "
             "Facmast.MS_PROJ AS 'يتبع مشروع', AcTypes.TDESC AS 'نوع الحساب', "
             "Facmast.MS_Classif AS 'رقم التصنيف', Classif.Name AS 'اسم التصنيف', "
             "Facmast.MS_BDATE AS 'تاريخ البدء', Facmast.MS_LDATE AS 'ت أخر حركة', "
             "CAST(julianday(:today) - julianday(date(Facmast.MS_LDATE)) AS INTEGER) AS 'أيام', "
             "Facmast.ms_adrs AS 'العنوان', Facmast.MS_TEL AS 'الهاتف', "
             "Facmast.ms_mobile AS 'الخلوي', Facmast.ms_fax AS 'الفاكس', "
             "Facmast.Ms_DescPc AS 'نسبة الخصم' "
             "FROM (((Facmast LEFT JOIN CurTypes ON CurTypes.Cur_Code = Facmast.MS_cur) "
             "LEFT JOIN Classif ON Classif.Num = Facmast.MS_Classif) "
             "LEFT JOIN (")
        + Core::AccountSections::sectionsQuery(s("main"))
        + s(") AS Sections ON Sections.MS_NUM = Facmast.MS_NUM) "
            "LEFT JOIN AcTypes ON AcTypes.SERIAL = Sections.section")
        + conditions(params) + orderBy;
}

QString AccountsList::messagesSql(Platform::Params &params) const
{
    // The inner joins leave out messages without a history row or an existing account. The period
    // applies here to the date in the history row, not to the account's last movement.
    return s("SELECT SmsMessage.SmSerNo, SmArchv.SmDate, SmArchv.SmTime, SmArchv.SmMsNum, "
             "Facmast.MS_DESC, substr(SmsMessage.SmMessage, 1, 100) AS SmText, SmArchv.SerNo, "
             "SmArchv.SmsCase FROM (SmsMessage INNER JOIN SmArchv "
             "ON SmArchv.SmSerNo = SmsMessage.SmSerNo) "
             "INNER JOIN Facmast ON Facmast.MS_NUM = SmArchv.SmMsNum")
        + conditions(params, s("SmArchv.SmDate")) + s(" ORDER BY SmArchv.SerNo");
}

} // namespace Accounting
