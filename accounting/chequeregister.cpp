/*
 * Lists, sums and prints cheques by a filter, and runs or cancels operations on a single cheque.
 * The list, its export and its sums share one set of joins and conditions, with params() supplying
 * the values, so they agree on which cheques are meant. operate() reads the cheque afresh, checks
 * it against offered(), and then either settles it here or passes it to the shared posting code.
 * cancelOperations() works from the journal entries linked to the cheque and sets it back to its
 * first state.
 */
#include "chequeregister.h"

#include "entryaccounts.h"

#include "core/datasettransaction.h"
#include "core/docrights.h"
#include "core/journalwriter.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"

#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/likepattern.h"
#include "platform/report/report.h"
#include "platform/sqlvalue.h"

#include <algorithm>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

[[noreturn]] void refuse(const QString &message)
{
    throw Platform::RuleError(message);
}

// The conditions of the list, each switched off by 9 in its switch parameter.
QString conditions()
{
    // The text stays the same for any filter; the switches decide what counts. With :ac9 = 9 the
    // account clause is true for every row, with 1 the comparison applies. The currency switch has
    // three values: 2 takes what is not currency 1, 3 takes the currency in :cr1, 9 takes them
    // all. Wrapping the columns in date() drops a time of day, so a voucher stamped in the
    // afternoon of the last day is still within the range.
    return s("WHERE (ifnull(Fbills.Deleted, 0) = 0) "
             "AND ((Fbills.Bl_type = :btp1) OR (Fbills.Bl_type = :btp2)) "
             "AND ((Fbills.Bl_acno = :ac1) OR (:ac9 = 9)) "
             "AND ((Checks.Ch_Flag = :cs1) OR (:cs9 = 9)) "
             "AND (((Fbills.Bl_cur <> 1) AND (:cr9 = 2)) OR ((Fbills.Bl_cur = :cr1) AND (:cr9 = 3)) "
             "OR (:cr9 = 9)) "
             "AND ((date(Fbills.Bl_date) BETWEEN :dt1 AND :dt2) OR (:dt9 = 9)) "
             "AND ((date(Checks.Ch_EsDate) BETWEEN :edt1 AND :edt2) OR (:edt9 = 9)) "
             "AND ((date(Checks.Ch_SrDate) BETWEEN :sdt1 AND :sdt2) OR (:sdt9 = 9)) "
             "AND ((Checks.Ch_Num BETWEEN :chk1 AND :chk2) OR (:chk9 = 9)) "
             "AND ((Checks.Ch_Amnt1 BETWEEN :LAm1 AND :LAm2) OR (:LAm9 = 9)) "
             "AND ((Checks.Ch_Amnt2 BETWEEN :FAm1 AND :FAm2) OR (:FAm9 = 9)) "
             "AND ((Checks.Ch_Bank2 = :bnk21) OR (:bnk29 = 9)) "
             "AND ((Checks.Ch_Bank = :bnk11) OR (:bnk19 = 9)) "
             "AND ((Fbills.Bl_name LIKE :Pn11 ESCAPE '\\') OR (:pn19 = 9)) "
             "AND ((Checks.Ch_Note LIKE :Pn21 ESCAPE '\\') OR (:pn29 = 9))");
}

// The inner join gives one row per cheque and drops vouchers without any. The left join keeps a
// cheque whose currency code is not in CurTypes, with an empty short name.
QString joins()
{
    return s("FROM Fbills INNER JOIN Checks ON Fbills.Bl_SerNo = Checks.Ch_BlSerNo "
             "LEFT JOIN CurTypes ON CurTypes.Cur_Code = Fbills.Bl_cur ");
}

// Turns a yes or no into the switch value conditions() expects; 9 disables the clause.
int on(bool condition)
{
    return condition ? 1 : 9;
}

} // namespace

// What operate() and cancelOperations() need to know of a cheque and its voucher: voucher is the
// document's serial, state is Ch_Flag, amount is the local one, and booked is Ch_Bank, not the
// present holder Ch_Bank2.
struct ChequeRegister::Line
{
    qint64 serial = 0;
    qint64 voucher = 0;
    int type = 0;
    int state = 0;
    double amount = 0;
    double booked = 0;
    bool cancelled = false;
    bool locked = false;
};

ChequeRegister::ChequeRegister(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
}

// The order is appended as it is given, so it must be a complete ORDER BY clause. A blank one
// gives due-date order, with the serial deciding between cheques due on the same day.
QString ChequeRegister::listSql(const QString &order) const
{
    const QString accountCurrency = Core::accountCurrencyColumn();
    return s("SELECT Fbills.Bl_type, Fbills.Bl_num, Fbills.Bl_acno, Fbills.Bl_name, "
             "substr(Fbills.Bl_note, 1, 100) AS bl_note, Fbills.Bl_date, Fbills.Bl_Year, "
             "Fbills.Bl_Cur, Checks.*, CurTypes.Cur_Short, Fbills.Bl_CurPrice, Fbills.\"")
        + accountCurrency
        + s("\", Fbills.Bl_AcCurPr, CASE ifnull(Checks.Ch_Flag, 0) WHEN 1 THEN :st1 "
            "WHEN 2 THEN :st2 WHEN 3 THEN :st3 WHEN 4 THEN :st4 ELSE :st0 END AS CheckCase ")
        + joins() + conditions()
        + (order.trimmed().isEmpty() ? s(" ORDER BY Checks.Ch_EsDate, Checks.Ch_SerNo") : order);
}

// Uses the conditions of listSql() but has no :st parameters, since the state goes out as its
// number in Ch_Flag.
QString ChequeRegister::exportSql() const
{
    return s("SELECT Fbills.Bl_type, Fbills.Bl_num, Fbills.Bl_acno, Fbills.Bl_name, "
             "Fbills.Bl_date, Fbills.Bl_Cur, Fbills.Bl_Year, Checks.Ch_Num, Checks.Ch_Amnt1, "
             "CurTypes.Cur_Short, Checks.Ch_Amnt2, Checks.Ch_EsDate, Checks.Ch_SrDate, "
             "Checks.Ch_Bank, Checks.Ch_Bank2, Checks.Ch_Flag, Checks.Ch_Note, "
             "substr(Fbills.Bl_note, 1, 100) AS bl_note ")
        + joins() + conditions() + s(" ORDER BY Checks.Ch_EsDate, Checks.Ch_SerNo");
}

// Gives every parameter a value even when its clause is switched off, because the SQL names them
// all regardless of the filter.
Platform::Params ChequeRegister::params(const ChequeFilter &filter) const
{
    using F = ChequeFilter;
    Platform::Params p;
    for (int state = 0; state < 5; ++state)
        p.set(s("st") + QString::number(state), m_dataModule.ChequeStateNames[size_t(state)]);
    p.set(s("btp1"), filter.type);
    p.set(s("btp2"), secondType(filter.type));
    // One account serves three columns, and the kind switches on at most one of them: Voucher
    // compares Bl_acno, Booked compares Ch_Bank, and Holder compares Ch_Bank2.
    const bool accountSet = filter.accountKind != F::AccountKind::None;
    for (const char *name : {"ac1", "bnk21", "bnk11"})
        p.set(s(name), accountSet ? filter.account : 0.0);
    p.set(s("ac9"), on(filter.accountKind == F::AccountKind::Voucher));
    p.set(s("bnk19"), on(filter.accountKind == F::AccountKind::Booked));
    p.set(s("bnk29"), on(filter.accountKind == F::AccountKind::Holder));
    p.set(s("cs1"), filter.state.value_or(0));
    p.set(s("cs9"), on(filter.state.has_value()));
    p.set(s("cr1"), filter.currencyCode);
    p.set(s("cr9"), filter.currency == F::Currency::ForeignOnly ? 2
                    : filter.currency == F::Currency::One     ? 3 : 9);
    // A missing end date means a single day: from 5 March with no end covers 5 March alone. With
    // neither date set, the range is today.
    const QDate from = filter.from.isValid() ? filter.from : Platform::Clock::today();
    const QDate to = filter.to.isValid() ? filter.to : from;
    const struct { const char *low; const char *high; const char *onOff; F::DateKind kind; }
        dates[] = {{"dt1", "dt2", "dt9", F::DateKind::Issue},
                   {"edt1", "edt2", "edt9", F::DateKind::Due},
                   {"sdt1", "sdt2", "sdt9", F::DateKind::Operation}};
    // The same range goes to the three date pairs, and the switch leaves at most one of them in
    // force.
    for (const auto &date : dates) {
        p.set(s(date.low), from);
        p.set(s(date.high), to);
        p.set(s(date.onOff), on(filter.dateKind == date.kind));
    }
    p.set(s("chk1"), filter.numbers ? filter.numbers->first : 0.0);
    p.set(s("chk2"), filter.numbers ? filter.numbers->second : 0.0);
    p.set(s("chk9"), on(filter.numbers.has_value()));
    for (const char *name : {"LAm1", "FAm1"})
        p.set(s(name), filter.lowAmount);
    for (const char *name : {"LAm2", "FAm2"})
        p.set(s(name), filter.highAmount);
    p.set(s("LAm9"), on(filter.amountKind == F::AmountKind::Local));
    p.set(s("FAm9"), on(filter.amountKind == F::AmountKind::Foreign));
    // Built by containing() to match inside the text; the conditions declare the backslash as the
    // escape character for such patterns.
    p.set(s("Pn11"), Platform::LikePattern::containing(filter.name));
    p.set(s("pn19"), on(!filter.name.isEmpty()));
    p.set(s("Pn21"), Platform::LikePattern::containing(filter.note));
    p.set(s("pn29"), on(!filter.note.isEmpty()));
    return p;
}

ChequeRegister::Sums ChequeRegister::sums(const ChequeFilter &filter) const
{
    Platform::Statement sum(m_dataModule.connection(),
                            s("SELECT count(*), sum(Checks.Ch_Amnt1) AS SAmnt1, "
                              "sum(Checks.Ch_Amnt2) AS SAmnt2 ")
                                + joins() + conditions());
    Platform::Params p = params(filter);
    // The statement has no :st parameters, as the state names appear just in the column list of
    // listSql(), so their values are emptied here.
    for (int state = 0; state < 5; ++state)
        p.set(s("st") + QString::number(state), QVariant());
    sum.bind(p);
    Sums result;
    if (sum.next()) {
        result.count = sum.value(0).toInt();
        result.local = sum.value(1).toDouble();
        result.foreign = sum.value(2).toDouble();
    }
    return result;
}

// The rows are those of the dataset the caller has opened, so the print follows the filter and
// order chosen there and does not query again.
Platform::Report ChequeRegister::printReport(Platform::Dataset &list, const QString &title,
                                             int currency, const QString &currencyName) const
{
    Platform::Report report = Platform::Report::fromTemplate(s("ChkListPrint"));
    report.setDataset(s("QCheckL"), &list);
    report.setVariable(s("RepTitle"), title);
    report.setVariable(s("CurName"), currencyName);
    report.setVariable(s("Curncy"), currency);
    return report;
}

// Decides from the state and the rights alone, without reading the database, so operate() and the
// user's view share one rule.
ChequeRegister::Offered ChequeRegister::offered(int state, bool instalment, bool mayAdd,
                                                bool mayEdit)
{
    Offered o;
    // Cancelling depends on the edit right and the other operations on the add right, so a user
    // without the latter may still cancel. State 0 has nothing to cancel.
    o.cancel = mayEdit && state > 0;
    if (!mayAdd)
        return o;
    // Instalment cheques can just be cashed, and from state 0 alone.
    if (instalment) {
        o.cash = state == 0;
        return o;
    }
    o.cash = state == 0 || state == 2 || state == 3;
    o.giveBack = state == 0 || state == 1 || state == 3;
    o.endorse = state == 0;
    o.settle = state == 2;
    return o;
}

ChequeRegister::Offered ChequeRegister::offeredToUser(int type, int state)
{
    const Core::DocRights rights = Core::DocRightsOf(type);
    return offered(state, isInstalmentType(type), rights.canAdd, rights.canEdit);
}

// Reads the database instead of an open dataset, so the checks see the stored state. A serial that
// is unknown, or whose voucher is gone, yields no row because of the inner join and is refused.
ChequeRegister::Line ChequeRegister::readLine(qint64 chequeSerial) const
{
    Platform::Statement read(m_dataModule.connection(),
                             s("SELECT c.Ch_BlSerNo, b.Bl_type, ifnull(c.Ch_Flag, 0), c.Ch_Amnt1, "
                               "c.Ch_Bank, ifnull(b.Deleted, 0), ifnull(b.Locked, 0) "
                               "FROM Checks c INNER JOIN Fbills b ON b.Bl_SerNo = c.Ch_BlSerNo "
                               "WHERE c.Ch_SerNo = :c"));
    read.bind({{s("c"), chequeSerial}});
    if (!read.next())
        refuse(s("خطأ : لم أجد الشيك ") + QString::number(chequeSerial));
    Line line;
    line.serial = chequeSerial;
    line.voucher = read.value(0).toLongLong();
    line.type = read.value(1).toInt();
    line.state = read.value(2).toInt();
    line.amount = read.value(3).toDouble();
    line.booked = read.value(4).toDouble();
    line.cancelled = read.value(5).toBool();
    line.locked = read.value(6).toBool();
    return line;
}

// Both limits are inclusive: a date equal to FiscalBegin or NoUpdateBefore passes. A limit that is
// not a valid date is not applied.
void ChequeRegister::checkDate(const QDate &date) const
{
    const TDataModule1 &dm = m_dataModule;
    if (!date.isValid())
        refuse(s("يجب تحديد التاريخ"));
    if (dm.FiscalBegin.isValid() && date < dm.FiscalBegin)
        refuse(s("التاريخ أقل من تاريخ بدء السنة المالية"));
    if (dm.NoUpdateBefore.isValid() && date < dm.NoUpdateBefore)
        refuse(s("لا يمكن التسجيل أو التعديل قبل تاريخ ") + dm.NoUpdateBefore.toString(s("yyyy/MM/dd")));
}

// Rights, voucher, state, accounts and date are checked in that order before anything is written,
// so a refusal leaves the cheque as it was.
void ChequeRegister::operate(qint64 chequeSerial, int operation, double account,
                             const QDate &date)
{
    TDataModule1 &dm = m_dataModule;
    const Line line = readLine(chequeSerial);
    Core::RequireDocAction(line.type, Core::DocAction::Add);
    if (line.cancelled)
        refuse(s("السند ملغي"));
    if (line.locked)
        refuse(s("السند مقفل"));
    const bool instalment = isInstalmentType(line.type);
    // Both rights are passed as true because the add right was required above and the cancel flag
    // is not used here; what remains is the test of the state.
    const Offered offer = offered(line.state, instalment, true, true);
    const bool allowed = (operation == Core::ChequeCash && offer.cash)
        || (operation == Core::ChequeReturn && offer.giveBack)
        || (operation == Core::ChequeEndorse && offer.endorse)
        || (operation == Core::ChequeSettle && offer.settle);
    // The clamp keeps the index within the five names: a stored state of 7 shows the name of state
    // 4 instead of reading past the array.
    if (!allowed)
        refuse(s("العملية غير متاحة لحالة الشيك: ")
               + dm.ChequeStateNames[size_t(std::clamp(line.state, 0, 4))]);
    const bool settle = operation == Core::ChequeSettle;
    // Settling needs neither account, because it posts no entry, but still needs an amount. An
    // instalment needs just the current account.
    if (!instalment) {
        if (account <= 0 && !settle)
            refuse(s("ح/الجاري غير مسجل"));
        if (line.amount <= 0)
            refuse(s("المبلغ غير مسجل"));
        if (line.booked <= 0 && !settle)
            refuse(s("ح/التحصيل أو الدفع غير مسجل"));
    } else if (account <= 0) {
        refuse(s("ح/الجاري غير مسجل"));
    }
    checkDate(date);
    if (settle) {
        // Settling posts nothing: the line is settled and held by nobody.
        Core::DatasetTransaction tx(dm.connection(), {&dm.Checks});
        // The operation's code is stored directly as the new Ch_Flag.
        dm.connection().execute(s("UPDATE Checks SET Ch_Flag = :pfl, Ch_Bank2 = :pbk2, "
                                  "Ch_SrDate = :psd WHERE Ch_SerNo = :serial"),
                                {{s("pfl"), operation}, {s("pbk2"), 0},
                                 {s("psd"), date}, {s("serial"), chequeSerial}});
        tx.commit();
        // The refresh is skipped while a row is being edited, so unfinished input stays.
        if (dm.Checks.isActive() && !dm.Checks.isEditing())
            dm.Checks.requery();
        return;
    }
    // An instalment's payment makes its voucher through the shared documents, which show
    // every type meanwhile.
    Platform::Dataset &documents = dm.fbills;
    // Kept so that the caller's filter returns whether the posting succeeds or throws. Without the
    // catch, a refused posting would leave documents of all types showing in the caller's screen.
    const QString filter = documents.filter();
    documents.setFilter(QString());
    try {
        Core::PostChequeEntry(chequeSerial, operation, account, date);
    } catch (...) {
        documents.setFilter(filter);
        throw;
    }
    documents.setFilter(filter);
}

// Undoes everything recorded for the cheque at once, not just the latest step. The return value is
// the number of entries removed; settling posts none, so it is not counted, though its state is
// reset as well.
int ChequeRegister::cancelOperations(qint64 chequeSerial)
{
    TDataModule1 &dm = m_dataModule;
    Platform::Connection &db = dm.connection();
    const Line line = readLine(chequeSerial);
    Core::RequireDocAction(line.type, Core::DocAction::Edit);
    if (line.locked)
        refuse(s("السند مقفل"));

    struct Entry
    {
        qint64 serial;
        qint64 document;
        int code;
    };
    // All entries are read and checked before the transaction opens. One locked entry, or one
    // dated before NoUpdateBefore, refuses the whole cancellation.
    std::vector<Entry> entries;
    {
        Platform::Statement read(db, s("SELECT Dl_SerNo, Dl_BlSerNo, Dl_note2, Dl_Date, "
                                       "ifnull(Dl_Locked, 0) FROM AcDaly WHERE Dl_ChckNo = :c "
                                       "AND ifnull(Deleted, 0) = 0 "
                                       "AND ifnull(Dl_note2, 0) IN (111, 112, 113, 114) "
                                       "ORDER BY Dl_SerNo"));
        read.bind({{s("c"), chequeSerial}});
        while (read.next()) {
            if (read.value(4).toBool())
                refuse(s("القيد مقفل ") + read.value(0).toString());
            const QDate day = Platform::SqlValue::dateFromStorage(read.value(3)).toDate();
            if (dm.NoUpdateBefore.isValid() && day.isValid() && day < dm.NoUpdateBefore)
                refuse(s("لا يمكن التسجيل أو التعديل قبل تاريخ ")
                       + dm.NoUpdateBefore.toString(s("yyyy/MM/dd")));
            entries.push_back({read.value(0).toLongLong(), read.value(1).toLongLong(),
                               read.value(2).toInt()});
        }
    }

    Core::DatasetTransaction tx(db, {&dm.fbills, &dm.AcDaly, &dm.Actran, &dm.facmast,
                                     &dm.Checks, &dm.KaedLines});
    // The accounts are gathered entry by entry and rebalanced once, after the last entry is marked
    // deleted, so the balances no longer include any of them.
    std::vector<double> accounts;
    for (const Entry &entry : entries) {
        addAccounts(accounts, accountsOfEntry(dm, entry.serial));
        Core::MarkKaedDeleted(entry.serial, true);
        if (entry.code == 111) {
            // The deposit keeps no copy of a cheque whose deposit is undone.
            db.execute(s("DELETE FROM Checks WHERE Ch_BlSerNo = :d AND Ch_Note = :c"),
                       {{s("d"), entry.document}, {s("c"), QString::number(chequeSerial)}});
            // Recounted from the copies that remain. A deposit of 100, 200 and 300 that loses the
            // 200 is left with 2 cheques and 400. When the last copy goes, sum() gives null and
            // ifnull makes it 0.
            db.execute(s("UPDATE Fbills SET Bl_InvNo = (SELECT count(*) FROM Checks "
                         "WHERE Ch_BlSerNo = :d), Bl_pay = (SELECT ifnull(sum(Ch_Amnt1), 0) "
                         "FROM Checks WHERE Ch_BlSerNo = :d) WHERE Bl_SerNo = :d"),
                       {{s("d"), entry.document}});
            // Run after the update above, so that it copies the new Bl_pay and not the old one.
            db.execute(s("UPDATE Fbills SET Bl_pay2 = Bl_pay, Bl_total = Bl_pay "
                         "WHERE Bl_SerNo = :d"), {{s("d"), entry.document}});
        } else if (isInstalmentType(line.type) && entry.document != line.voucher) {
            // The payment's voucher goes with its entry.
            db.execute(s("UPDATE Fbills SET Deleted = 1 WHERE Bl_SerNo = :d"),
                       {{s("d"), entry.document}});
        }
    }
    // Back to state 0, held again by the account the cheque was booked on, whoever held it in
    // between.
    db.execute(s("UPDATE Checks SET Ch_Flag = 0, Ch_Bank2 = Ch_Bank, Ch_SrDate = NULL "
                 "WHERE Ch_SerNo = :c"), {{s("c"), chequeSerial}});
    rebalanceAccounts(dm, accounts);
    tx.commit();
    // Refreshed after the commit because the changes to Checks were made by direct SQL, which the
    // open datasets do not see by themselves.
    for (Platform::Dataset *dataset : {&dm.Checks, &dm.AcDaly})
        if (dataset->isActive() && !dataset->isEditing())
            dataset->requery();
    return int(entries.size());
}

} // namespace Accounting
