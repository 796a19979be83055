/*
 * Saves the current document and turns it into a balanced journal entry. SaveDocument checks
 * rights, accounts, rates and amounts, then saveDocumentInTransaction applies the pending edits,
 * picks the entry builder for the document type and refreshes stock, all in one transaction. A
 * document's builder clears the TAcntKaed, writes the entry header, adds debit and credit lines,
 * and writes them after the balance check. They share the data module's datasets, so the document
 * must be the current fbills row, and account lookups move facmast. A broken rule throws RuleError
 * before the commit; ResaveDocument returns its text instead.
 */
#include "postings.h"

#include "automanufacturing.h"
#include "balances.h"
#include "documentlinks.h"
#include "businessrules_p.h"
#include "currencyrates.h"
#include "datasettransaction.h"
#include "docnumbering.h"
#include "docrights.h"
#include "documentedits.h"
#include "fixedaccounts.h"
#include "journalwriter.h"

#include "platform/clock.h"
#include "platform/currentrow.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QHash>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Core {

using namespace Rules;

namespace {

constexpr int Debit = 1;
constexpr int Credit = 2;

Platform::Dataset &bill()
{
    return module().fbills;
}

double billNumber(const char *column)
{
    return bill().field(text(column)).asFloat();
}

int billInt(const char *column)
{
    return bill().field(text(column)).asInt();
}

// Written without decimals or exponent: the default format would show account 12345678 as
// 1.23457e+07.
QString numberText(double number)
{
    return QString::number(number, 'f', 0);
}

[[noreturn]] void refuse(const QString &message)
{
    throw Platform::RuleError(message);
}

// Finding the account also moves facmast to its row, and accountCurrency and AddBillItemLines read
// MS_CUR from that row straight after the test. Numbers of 0 or less are answered without a
// search.
bool accountExists(double account)
{
    return account > 0 && locateRow(module().facmast, "MS_NUM", account);
}

// An account the chart lacks gets currency 1. Posting treats 1 as the local currency: the second
// amount of a line is worked out for currencies above 1 only.
int accountCurrency(double account)
{
    return accountExists(account) ? module().facmast.field(text("MS_CUR")).asInt() : 1;
}

// Refuses an account that is not in the chart; `what` names its use when it is 0.
void requireAccount(double account, const QString &what)
{
    if (account <= 0)
        refuse(what);
    if (!accountExists(account))
        refuse(text("خطأ : لم أجد الحساب ") + numberText(account));
}

// Refuses an amount below 0 that an entry line is made of: the line would be left out and the
// entry would not balance. `what` names the amount.
void refuseNegative(double amount, const QString &what)
{
    if (amount < 0)
        refuse(text("خطأ : لا يقبل مبلغ أقل من الصفر في ") + what);
}

// A column of the document that an entry line is made of, refused below 0.
double lineAmount(const char *column, const QString &what)
{
    const double amount = billNumber(column);
    refuseNegative(amount, what);
    return amount;
}

// Refuses with `message` and, on the next line, where fixed role `role` is set.
[[noreturn]] void refuseFixedAccount(const QString &message, int role)
{
    refuse(message + QLatin1Char('\n') + FixedAccountPlace(role));
}

// The account of fixed role `role`, refusing a role that is not set or whose account the chart
// lacks.
double requireFixedAccount(int role)
{
    const double account = FixedAccount(role);
    if (account <= 0)
        refuseFixedAccount(text("خطأ : لم يحدد الحساب الثابت رقم ") + QString::number(role), role);
    if (!accountExists(account))
        refuseFixedAccount(text("خطأ : لم أجد الحساب ") + numberText(account), role);
    return account;
}

// The rate of `currency` on the document's date, refusing a missing one.
double documentRate(int currency)
{
    const double rate = GetCurrencyRate(currency, bill().field(text("Bl_date")).asDate());
    if (rate <= 0)
        refuse(text("يجب أدخال سعر العملة") + QLatin1Char('\n') + CurrencyName(currency));
    return rate;
}

// How a single-amount line finds its account-currency amount when the account is not kept in
// the document's currency.
enum class LineRate {
    DayRate,       // the rate of the document's date
    AccountRate,   // the document's account rate Bl_AcCurPr for an account in the currency of
                   // the document's account, else the rate of the date
};

// Adds a single-amount line on a fresh line: its account-currency amount is the document amount
// when the account is in the document's currency (and `documentAmount` applies), else the local
// amount over the rate `rate` names, unrounded.
void addSingleLine(TAcntKaed &kaed, double account, int side, double local,
                   std::optional<double> documentAmount, const QString &note = QString(),
                   LineRate rate = LineRate::DayRate)
{
    const int index = FindKaedLine(account, side, true, kaed);
    const int currency = accountCurrency(account);
    double foreign = 0;
    // An account in the local currency keeps 0 as its second amount. For the others the closest
    // source comes first: the amount the document states in that currency, then, when AccountRate
    // is asked for, the rate stored on the document, then the rate of the date. With Bl_AcCurPr 4,
    // a bill of 1000 local gives 250 for an account not kept in the bill's currency.
    if (currency > 1) {
        const double accountRate = billNumber("Bl_AcCurPr");
        if (documentAmount && currency == billInt("Bl_cur"))
            foreign = *documentAmount;
        else if (rate == LineRate::AccountRate && accountRate > 0
                 && currency == bill().field(accountCurrencyColumn()).asInt())
            foreign = local / accountRate;
        else
            foreign = local / documentRate(currency);
    }
    kaed.KdAcNum[size_t(index)] = account;
    kaed.KdLnCur[size_t(index)] = currency;
    kaed.KdLnNote[size_t(index)] = note;
    AddKaedLineAmounts(kaed, index, side, local, foreign);
}

// Two lines of one amount through AddKaedAmount: `debit` debited, `credit` credited.
void addPair(TAcntKaed &kaed, double debit, double credit, double documentAmount, double local,
             const QString &note)
{
    // Both lines are fresh, so a cash payment or a commission stays apart from the document's
    // other lines. The same local amount goes to both sides, which keeps the entry balanced; the
    // second amounts may differ with the two accounts' currencies.
    int index = FindKaedLine(debit, Debit, true, kaed);
    AddKaedAmount(Debit, index, kaed, documentAmount, local, debit);
    kaed.KdLnNote[size_t(index)] = note;
    index = FindKaedLine(credit, Credit, true, kaed);
    AddKaedAmount(Credit, index, kaed, documentAmount, local, credit);
    kaed.KdLnNote[size_t(index)] = note;
}

bool isCashBillType(int type)
{
    return (type >= 1 && type <= 4) || type == 11 || type == 13 || type == 50;
}

// Writes the built entry after checking it; the header was written first.
void writeChecked(TAcntKaed &kaed)
{
    CheckKaedBalanced(kaed);
    WriteKaedLines(kaed);
}

// Adds the cash paid with a bill as a second pair that reduces what the partner line left open.
// Nothing is added when the cash account is the partner itself, since the pair would debit and
// credit one account, nor under BillHPay, where the posting methods call MakeSanad instead.
void addCashPart(TAcntKaed &kaed, int type)
{
    TDataModule1 &dm = module();
    const double cashAccount = billNumber("Bl_CashAc");
    const double partner = billNumber("Bl_acno");
    if (cashAccount <= 0 || cashAccount == partner || billNumber("Bl_CashAm") <= 0 || dm.BillHPay)
        return;
    requireAccount(cashAccount, text("يجب تسجيل رقم الصندوق"));
    const QString note = text(" تسديد نقدي");
    const double cash = billNumber("Bl_CashAm");
    const double cash2 = billNumber("Bl_CashAm2");
    // A sale of 116 with 40 in cash has debited the partner 116; this pair debits the cash account
    // 40 and credits the partner 40, leaving 76 owed. Outside types 1, 4 and 11 the two accounts
    // change places.
    if (type == 1 || type == 4 || type == 11)
        addPair(kaed, cashAccount, partner, cash, cash2, note);
    else
        addPair(kaed, partner, cashAccount, cash, cash2, note);
}

// A bill without commission: Bl_SMSAmnt 0 and, for a sales bill, no commission on its lines.
void clearCommission()
{
    Platform::Dataset &document = bill();
    document.edit();
    document.field(text("Bl_SMSAmnt")).setValue(0);
    document.post();
    if (billInt("Bl_type") != 1)
        return;
    const int changed = module().connection().execute(
        text("UPDATE Fborder SET Or_SmPCent = 0, Or_SmAmnt = 0 WHERE Or_BlSerNo = :s "
             "AND (ifnull(Or_SmPCent, 0) <> 0 OR ifnull(Or_SmAmnt, 0) <> 0)"),
        {{text("s"), document.field(text("Bl_SerNo")).asLongLong()}});
    // The update went to the table directly, so the open lines show the old figures until they are
    // read again. Lines being edited are left alone, because a requery replaces the rows.
    Platform::Dataset &lines = module().fborder;
    if (changed > 0 && lines.isActive() && !lines.isEditing())
        lines.requery();
}

// The commission lines of a sales bill: the commission account debited and the salesman
// credited with the commission, the salesman's account taking the bill-currency amount when it
// is kept in the bill's currency.
void addCommission(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    if (billInt("Bl_type") != 1 || !dm.ShowSalesMan || dm.CommissionAccount <= 0
        || billNumber("Bl_SaleMan") <= 0) {
        clearCommission();
        return;
    }
    const SalesmanCommission commission = CalcSalesmanCommission();
    if (commission.local <= 0)
        return;
    const double account = double(dm.CommissionAccount);
    const double salesman = billNumber("Bl_SaleMan");
    if (!accountExists(account))
        refuseFixedAccount(text("خطأ : لم أجد الحساب ") + numberText(account), 22);
    requireAccount(salesman, QString());
    addPair(kaed, account, salesman, commission.document, commission.local,
            text(" عمولة تسويق"));
}

// The rates a foreign bill needs before it is posted: its own (Bl_CurPrice) and that of its
// account's currency (Bl_AcCurPr).
void checkBillRates()
{
    // SaveDocument calls this before its transaction starts, so a missing rate is refused while
    // nothing is stored yet. A local bill for a foreign account still needs Bl_AcCurPr, because
    // AddPartnerLine converts with it.
    const int currency = billInt("Bl_cur");
    if (currency > 1 && billNumber("Bl_CurPrice") <= 0)
        refuse(text("يجب ادخال سعر عملة الفاتورة") + QLatin1Char('\n') + CurrencyName(currency));
    const int accountCurrencyCode = accountCurrency(billNumber("Bl_acno"));
    if (accountCurrencyCode > 1 && billNumber("Bl_AcCurPr") <= 0)
        refuse(text("يجب ادخال سعر عملة الحساب") + QLatin1Char('\n')
               + CurrencyName(accountCurrencyCode));
}

// The items QBillItems holds when it was opened on document `serial` (by a window when editing
// started, by the data module at the document's first change, or by its last save); none
// when it holds another document's.
QSet<double> itemsHeldFor(qint64 serial)
{
    // Compares the query's own parameter with the serial, so rows left from another document are
    // not mistaken for this one's. The loop leaves QBillItems at its end.
    QSet<double> items;
    Platform::Dataset &query = module().QBillItems;
    if (!query.isActive() || query.params().value(text("p0")).toLongLong() != serial)
        return items;
    for (query.first(); !query.eof(); query.next()) {
        const QVariant item = query.field(text("InvNum")).value();
        if (!isEmptyValue(item))
            items.insert(item.toDouble());
    }
    return items;
}

// Whether voucher `serial` is the voucher MakeKistSanad made for an instalment payment: the
// payment's entry (an instalment type's entry of a cheque operation) belongs to it.
bool isInstalmentPayment(qint64 serial)
{
    return module().connection().scalar(
        text("SELECT 1 FROM AcDaly WHERE Dl_BlSerNo = :v AND Dl_BType IN (67, 68) "
             "AND ifnull(Dl_ChckNo, 0) > 0 LIMIT 1"), {{text("v"), serial}}).isValid();
}

// The item account column of a document type, empty when the type has none.
QString itemAccountColumn(int type)
{
    switch (type) {
    case 1: case 11: case 20: return text("M_SALEAC");
    case 2: return text("M_SARTAC");
    case 3: case 13: case 130: return text("M_PUREAC");
    case 4: return text("M_PURTAC");
    default: return QString();
    }
}

} // namespace

// Splits a fuel sale's local total into credit sales, discount and cash. The credits and the
// discount are rounded before they are subtracted and cash is whatever is left, so the parts add
// up to the total. With a total of 1000, credits of 300 and 200 and a discount of 10, the cash is
// 490. A negative result means that credits and discount exceed the sale, which AddPartnerLine
// refuses.
FuelSaleParts FuelSaleLocalParts()
{
    TDataModule1 &dm = module();
    const int decimals = dm.LocalDecimals;
    const double rate = billInt("Bl_cur") > 1 ? billNumber("Bl_CurPrice") : 1;
    FuelSaleParts parts;
    double rest = Platform::roundTo(billNumber("Bl_pay2"), decimals);
    Platform::Dataset &extra = dm.BlAcNext;
    if (extra.isActive()) {
        const int account = extra.field(text("Be_Next")).index();
        const int amount = extra.field(text("Be_Amnt1")).index();
        for (int row = 0; row < extra.recordCount(); ++row) {
            // A row without an account still gets an entry, of 0, so that credits[row] matches the
            // same row of BlAcNext when addFuelSaleLines reads the two side by side.
            const double local = extra.valueAt(row, account).toDouble() > 0
                ? Platform::roundTo(extra.valueAt(row, amount).toDouble() * rate, decimals) : 0;
            parts.credits.push_back(local);
            rest -= local;
        }
    }
    parts.discount = Platform::roundTo(billNumber("Bl_redam") * rate, decimals);
    parts.cash = Platform::roundTo(rest - parts.discount, decimals);
    return parts;
}

// Adds the line of the account the document is made out to. A fuel sale puts only its cash part
// there, since the credit customers get lines of their own. For other documents it is the full
// Bl_pay2, and a zero amount returns before the account is checked.
void AddPartnerLine(int side, TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    const int type = billInt("Bl_type");
    if (type == 1 && billInt("Bl_Class") == 1) {
        const double cash = FuelSaleLocalParts().cash;
        if (cash < 0 || billNumber("Bl_CashAm") < 0)
            refuse(text("خطأ: المبيعات الآجلة أكبر من مجموع المبيعات"));
        if (cash == 0)
            return;
        const double cashAccount = billNumber("Bl_acno");
        requireAccount(cashAccount, text("يجب تسجيل رقم الحساب"));
        addSingleLine(kaed, cashAccount, side, cash, billNumber("Bl_CashAm"), QString(),
                      LineRate::AccountRate);
        return;
    }
    if (lineAmount("Bl_pay2", text("مبلغ الفاتورة")) <= 0)
        return;
    double account = billNumber("Bl_acno");
    if (dm.BillHPay && isCashBillType(type) && billInt("Bl_HPay") == 1
        && accountExists(billNumber("Bl_CashAc")))
        account = billNumber("Bl_CashAc");
    requireAccount(account, text("يجب تسجيل رقم الحساب"));
    addSingleLine(kaed, account, side, billNumber("Bl_pay2"), billNumber("Bl_pay"), QString(),
                  LineRate::AccountRate);
}

// Spreads the document's net amount over the item accounts and gives the rest to the fixed account
// of `role`. What a line posts is taken off `remaining`, so whatever cannot be placed ends there.
// With a net of 100 and lines of 60 with an account and 40 without one, 60 goes to the item's
// account and 40 to the fixed one. Types 1, 4, 11 and 20 come with Credit as their side, types 2,
// 3, 13 and 130 with Debit.
void AddBillItemLines(int side, int role, TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    const int decimals = dm.LocalDecimals;
    const int type = billInt("Bl_type");
    const int documentCurrency = billInt("Bl_cur");
    const double discountPercent = billNumber("Bl_redpc");
    const QString column = itemAccountColumn(type);
    double remaining = Platform::roundTo(billNumber("Bl_ntotal2"), decimals);

    Platform::Dataset &lines = dm.fborder;
    ensureOpen(lines);
    // Each item's account and each account's currency are read once, however many lines
    // name them; an item or account the file lacks leaves its lines to the fixed account.
    std::optional<Platform::Statement> itemAccount;
    if (!column.isEmpty())
        itemAccount.emplace(dm.connection(), text("SELECT ") + Platform::quoteName(column)
                                                 + text(" FROM Finmast WHERE M_NUM = ?1"));
    QHash<double, double> itemAccounts;
    QHash<double, std::optional<int>> accountCurrencies;
    const int itemColumn = lines.field(text("Or_InvNum")).index();
    const int localColumn = lines.field(text("Or_total2")).index();
    const int documentColumn = lines.field(text("Or_total")).index();
    for (int row = 0; itemAccount && row < lines.recordCount(); ++row) {
        const QVariant item = lines.valueAt(row, itemColumn);
        if (isEmptyValue(item))
            continue;
        const double itemNumber = item.toDouble();
        auto knownItem = itemAccounts.constFind(itemNumber);
        if (knownItem == itemAccounts.cend()) {
            itemAccount->bindAt(1, item);
            // -1 marks an item that was not found and 0 one without an account. Both are
            // remembered, so the lookup is not repeated, and both leave the line's amount in
            // `remaining`: -1 through the test below, 0 because accountExists turns it down.
            const double found = itemAccount->next() ? itemAccount->value(0).toDouble() : -1;
            itemAccount->reset();
            knownItem = itemAccounts.insert(itemNumber, found);
        }
        const double account = knownItem.value();
        if (account < 0)
            continue;
        auto knownAccount = accountCurrencies.constFind(account);
        if (knownAccount == accountCurrencies.cend())
            knownAccount = accountCurrencies.insert(
                account, accountExists(account)
                             ? std::optional<int>(dm.facmast.field(text("MS_CUR")).asInt())
                             : std::nullopt);
        if (!knownAccount.value())
            continue;
        const int currency = *knownAccount.value();
        double local = lines.valueAt(row, localColumn).toDouble();
        double documentAmount = lines.valueAt(row, documentColumn).toDouble();
        // The bill's percentage discount is spread over its lines, so the item accounts take net
        // amounts: 200 at 5 percent posts 190. Without this the lines would exceed Bl_ntotal2 and
        // the excess would be booked as a discount below. Amounts of 0 or less are left as they
        // are.
        if (discountPercent != 0) {
            if (local > 0)
                local = Platform::roundTo(local - local / 100 * discountPercent, decimals);
            if (documentAmount > 0)
                documentAmount = Platform::roundTo(documentAmount
                                                   - documentAmount / 100 * discountPercent, 2);
        }
        // The line is looked up without asking for a fresh one, in contrast to addSingleLine, so
        // items of one account can share an entry line; a long bill then needs fewer of the
        // entry's limited lines.
        const int index = FindKaedLine(account, side, false, kaed);
        const size_t i = size_t(index);
        double foreign = 0;
        if (currency > 1)
            foreign = currency == documentCurrency
                ? documentAmount : Platform::roundTo(local / documentRate(currency), 2);
        kaed.KdAcNum[i] = account;
        kaed.KdLnCur[i] = currency;
        AddKaedLineAmounts(kaed, index, side, local, foreign);
        kaed.KdAmnt1[i] = Platform::roundTo(kaed.KdAmnt1[i], decimals);
        kaed.KdAmnt2[i] = Platform::roundTo(kaed.KdAmnt2[i], 2);
        // The amount subtracted is the one just posted, after discount, so the item lines plus the
        // rest equal Bl_ntotal2.
        remaining = Platform::roundTo(remaining - local, decimals);
    }

    remaining = Platform::roundTo(remaining, decimals);
    if (remaining > 0) {
        const double account = requireFixedAccount(role);
        const int index = FindKaedLine(account, side, false, kaed);
        const int currency = accountCurrency(account);
        kaed.KdAcNum[size_t(index)] = account;
        kaed.KdLnCur[size_t(index)] = currency;
        // The second amount goes in as 0 and is then set from the line's whole local amount,
        // because this fixed account may already hold amounts of items that name it too.
        AddKaedLineAmounts(kaed, index, side, remaining, 0);
        if (currency > 1)
            kaed.KdAmnt2[size_t(index)] = kaed.KdAmnt1[size_t(index)] / documentRate(currency);
    } else if (remaining < 0) {
        // The lines posted more than the net amount, so the difference is a discount on the
        // opposite side. With lines of 110 on a sale of 100 net, 110 is credited to the items and
        // 10 debited to fixed account 20. On types that debit their items the 10 is credited to
        // fixed account 21.
        const bool allowed = type == 1 || type == 4 || type == 11 || type == 20;
        const double account = FixedAccount(allowed ? 20 : 21);
        if (!accountExists(account))
            refuseFixedAccount(text("خطأ : لم أجد ح/الخصم "), allowed ? 20 : 21);
        addSingleLine(kaed, account, allowed ? Debit : Credit, -remaining, std::nullopt);
    }
}

void AddBillVatLine(int side, TAcntKaed &kaed)
{
    if (lineAmount("Bl_vatam2", text("الضريبة")) <= 0)
        return;
    addSingleLine(kaed, requireFixedAccount(7), side, billNumber("Bl_vatam2"),
                  billNumber("Bl_vatam"));
}

void AddBillExpenseLine(int side, TAcntKaed &kaed)
{
    if (lineAmount("Bl_expnc3", text("الخدمة")) <= 0)
        return;
    addSingleLine(kaed, requireFixedAccount(19), side, billNumber("Bl_expnc3"), std::nullopt);
}

// Books the net amount without VAT against Bl_AcNext. Types 51 to 54 add VAT as a line of its own,
// so a partner line of 116 meets 100 here and 16 there.
void AddNoteCounterLine(int side, TAcntKaed &kaed)
{
    if (lineAmount("Bl_ntotal2", text("صافي المستند")) <= 0)
        return;
    const double account = billNumber("Bl_AcNext");
    requireAccount(account, text("يجب تسجيل الحساب المقابل"));
    addSingleLine(kaed, account, side, billNumber("Bl_ntotal2"), std::nullopt);
}

// Works out the salesman's commission, stores it on the bill and its lines, and returns the local
// and document totals. It posts nothing itself: addCommission does that from the result. The
// stored amounts are rebuilt from zero at each call, so calling it again does not add up. It
// commits its own DatasetTransaction even when PostBillEntry has one open around it.
SalesmanCommission CalcSalesmanCommission()
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Platform::Dataset &document = bill();
    DatasetTransaction tx(db, {&dm.fbills, &dm.fborder});
    document.checkBrowseMode();
    const qint64 serial = document.field(text("Bl_SerNo")).asLongLong();
    // Lines that earn nothing this time keep no commission from an earlier save.
    db.execute(text("UPDATE Fborder SET Or_SmPCent = 0, Or_SmAmnt = 0 WHERE Or_BlSerNo = :s"),
               {{text("s"), serial}});

    bool noCommission = false;
    int salesmanClass = 0;
    double salesmanPercent = 0;
    {
        Platform::Statement salesman(db, text("SELECT SMNoKaed, SMNesbah, SMPerCent FROM Facmast "
                                              "WHERE MS_NUM = :a"));
        salesman.bind({{text("a"), billNumber("Bl_SaleMan")}});
        if (salesman.next()) {
            noCommission = salesman.value(0).toBool();
            salesmanClass = salesman.value(1).toInt();
            salesmanPercent = salesman.value(2).toDouble();
        }
    }

    // The first source that is set wins: a percentage on the bill, a class on the bill, then the
    // salesman's own class, where 6 means his personal percentage. A class of 1 to 5 picks the
    // item's percentage of that class. So Bl_expnc4 of 3 beats a salesman of class 2. If nothing
    // applies, both stay 0 and no commission is earned.
    double percent = 0;
    int commissionClass = 0;
    if (billNumber("Bl_expnc4") > 0)
        percent = billNumber("Bl_expnc4");
    else if (billInt("Bl_SMNsbhType") > 0)
        commissionClass = billInt("Bl_SMNsbhType");
    else if (salesmanClass >= 1 && salesmanClass <= 5)
        commissionClass = salesmanClass;
    else if (salesmanClass == 6)
        percent = salesmanPercent;

    SalesmanCommission commission;
    auto setLine = [&db](qint64 line, double linePercent, double amount) {
        db.execute(text("UPDATE Fborder SET Or_SmPCent = :p, Or_SmAmnt = :a WHERE Or_SerNo = :l"),
                   {{text("p"), linePercent}, {text("a"), amount}, {text("l"), line}});
    };
    if (noCommission) {
        // The salesman takes no commission.
    } else if (percent > 0) {
        // One percentage covers the bill: 3 percent of 1000 net is 30. The lines get 3 percent of
        // their own totals, before the bill's discount, so their sum can differ from the bill's
        // commission.
        commission.local = Platform::roundTo(percent * billNumber("Bl_ntotal2") / 100, 2);
        commission.document = Platform::roundTo(percent * billNumber("Bl_ntotal") / 100, 2);
        Platform::Statement lines(db, text("SELECT Or_SerNo, ifnull(Or_total2, 0) FROM Fborder "
                                           "WHERE Or_BlSerNo = :s"));
        lines.bind({{text("s"), serial}});
        while (lines.next())
            setLine(lines.value(0).toLongLong(), percent,
                    Platform::roundTo(percent * lines.value(1).toDouble() / 100, 2));
    } else if (commissionClass >= 1 && commissionClass <= 5) {
        // The class number completes the column name, SMNesbah1 to SMNesbah5, which is why its
        // range is tested first. Lines whose item has SMNoNesbah set do not come back from the
        // query and keep the zero stored above.
        Platform::Statement lines(
            db, QStringLiteral("SELECT o.Or_SerNo, ifnull(o.Or_total, 0), ifnull(o.Or_total2, 0), "
                               "ifnull(f.SMNesbah%1, 0) FROM Fborder o JOIN Finmast f "
                               "ON f.M_NUM = o.Or_InvNum WHERE o.Or_BlSerNo = :s "
                               "AND f.SMNoNesbah = 0 ORDER BY o.Or_SerNo")
                    .arg(commissionClass));
        lines.bind({{text("s"), serial}});
        while (lines.next()) {
            const double linePercent = lines.value(3).toDouble();
            const double local = lines.value(2).toDouble();
            if (linePercent <= 0 || local <= 0)
                continue;
            // Rounded line by line, so the bill's commission is the sum of what the lines show:
            // three lines of 33.33 at 5 percent earn 1.67 each, 5.01 together, where 5 percent of
            // 99.99 would be 5.00.
            const double amount = Platform::roundTo(local / 100 * linePercent, 2);
            setLine(lines.value(0).toLongLong(), linePercent, amount);
            commission.local += amount;
            commission.document += Platform::roundTo(lines.value(1).toDouble() / 100 * linePercent,
                                                     2);
        }
        commission.local = Platform::roundTo(commission.local, 2);
        commission.document = Platform::roundTo(commission.document, 2);
    }
    document.edit();
    document.field(text("Bl_SMSAmnt")).setValue(commission.local);
    document.post();
    if (dm.fborder.isActive() && !dm.fborder.isEditing())
        dm.fborder.requery();
    tx.commit();
    return commission;
}

// Compares the local amounts of the two sides; the account-currency amounts can be in different
// currencies and are not summed. The scan ends at the first account of 0, so the entry must be
// filled from the start without gaps. Lines with both amounts at 0 or less are passed over,
// without checking their account.
void CheckKaedBalanced(const TAcntKaed &kaed)
{
    const int decimals = module().LocalDecimals;
    double debit = 0;
    double credit = 0;
    for (size_t i = 0; i < size_t(TAcntKaed::MaxLines) && kaed.KdAcNum[i] != 0; ++i) {
        if (kaed.KdAmnt1[i] <= 0 && kaed.KdAmnt2[i] <= 0)
            continue;
        requireAccount(kaed.KdAcNum[i], QString());
        const double amount = Platform::roundTo(kaed.KdAmnt1[i], decimals);
        (kaed.KdSide[i] == Debit ? debit : credit) += amount;
    }
    // Sums of decimal fractions in binary are not exact: 0.1 + 0.2 - 0.3 leaves about 5.6e-17.
    // Rounding the difference to the local decimals removes that, so what remains is a real gap.
    if (std::abs(Platform::roundTo(debit - credit, decimals)) > 0)
        refuse(text("خطأ : القيد غير متوازن") + QLatin1Char('\n')
               + QString::number(debit, 'f', decimals) + QStringLiteral(" / ")
               + QString::number(credit, 'f', decimals));
}

namespace {

// The lines of a fuel-station sale: cash part, credit sales, price difference, items, VAT.
void addFuelSaleLines(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    // The cash part comes first because AddPartnerLine refuses the sale when credits and discount
    // exceed the total. A sale of 1000 with credits of 300 and 200 and a discount of 10 debits 490
    // cash, the two credits and the discount, against 1000 in items and VAT.
    AddPartnerLine(Debit, kaed);
    const FuelSaleParts parts = FuelSaleLocalParts();
    Platform::Dataset &extra = dm.BlAcNext;
    ensureOpen(extra);
    const int account = extra.field(text("Be_Next")).index();
    const int amount = extra.field(text("Be_Amnt1")).index();
    const int note = extra.field(text("Be_note")).index();
    for (int row = 0; row < extra.recordCount() && row < int(parts.credits.size()); ++row) {
        const double customer = extra.valueAt(row, account).toDouble();
        if (customer <= 0)
            continue;
        requireAccount(customer, QString());
        const double documentAmount = extra.valueAt(row, amount).toDouble();
        refuseNegative(documentAmount, text("الحساب ") + numberText(customer));
        if (parts.credits[size_t(row)] > 0)
            addSingleLine(kaed, customer, Debit, parts.credits[size_t(row)], documentAmount,
                          extra.valueAt(row, note).toString());
    }
    if (parts.discount != 0) {
        const double discount = FixedAccount(20);
        if (!accountExists(discount))
            refuseFixedAccount(text("خطأ : لم أجد ح/الخصم "), 20);
        // The sign picks the side and the amounts go in positive, because CheckKaedBalanced leaves
        // out lines below 0. A discount of -5 is credited as 5.
        addSingleLine(kaed, discount, parts.discount > 0 ? Debit : Credit,
                      std::abs(parts.discount), std::abs(billNumber("Bl_redam")),
                      text("خصم فاتورة محروقات ") + numberText(billNumber("Bl_num")));
    }
    AddBillItemLines(Credit, 2, kaed);
    AddBillVatLine(Credit, kaed);
}

} // namespace

// Builds the entry of a bill, dispatch or note from the current document. The debit and credit
// helpers must together cover the document: a type 1 sale of 100 net with 16 VAT debits the
// partner 116 and credits items 100 and VAT 16. A changed set of helpers for a type has to keep
// that sum, or the balance check refuses the entry.
void PostBillEntry(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    const int type = billInt("Bl_type");
    ClearKaed(kaed, true);
    DatasetTransaction tx = journalTransaction();
    WriteKaedHeader(kaed);
    // A fuel sale has its cash and credit parts in its own lines, so it returns before the cash
    // pair, the commission and MakeSanad.
    if (type == 1 && billInt("Bl_Class") == 1) {
        addFuelSaleLines(kaed);
        writeChecked(kaed);
        tx.commit();
        return;
    }
    switch (type) {
    case 1:
    case 11:
        // Under PostDispatchRetail a dispatch (case 20) debits the partner itself, with fixed
        // account 18 taking what its item accounts do not. The bill then debits account 18 in the
        // partner's place, so the partner is not charged twice for the same goods.
        if (type == 1 && dm.PostDispatchRetail) {
            if (lineAmount("Bl_pay2", text("مبلغ الفاتورة")) > 0)
                addSingleLine(kaed, requireFixedAccount(18), Debit, billNumber("Bl_pay2"),
                              billNumber("Bl_pay"));
        } else {
            AddPartnerLine(Debit, kaed);
        }
        AddBillItemLines(Credit, 2, kaed);
        AddBillVatLine(Credit, kaed);
        AddBillExpenseLine(Credit, kaed);
        break;
    case 2:
        AddBillItemLines(Debit, 3, kaed);
        AddBillVatLine(Debit, kaed);
        AddPartnerLine(Credit, kaed);
        break;
    case 3:
    case 13:
    case 130:
        AddBillItemLines(Debit, 4, kaed);
        AddBillVatLine(Debit, kaed);
        AddPartnerLine(Credit, kaed);
        break;
    case 4:
        AddPartnerLine(Debit, kaed);
        AddBillItemLines(Credit, 5, kaed);
        AddBillVatLine(Credit, kaed);
        break;
    case 20:
        AddPartnerLine(Debit, kaed);
        AddBillItemLines(Credit, dm.PostDispatchRetail ? 18 : 2, kaed);
        AddBillVatLine(Credit, kaed);
        break;
    case 51:
    case 54:
        AddPartnerLine(Debit, kaed);
        AddNoteCounterLine(Credit, kaed);
        AddBillVatLine(Credit, kaed);
        break;
    case 52:
    case 53:
        AddNoteCounterLine(Debit, kaed);
        AddBillVatLine(Debit, kaed);
        AddPartnerLine(Credit, kaed);
        break;
    // Types 55 and 56 have no VAT line: the partner's Bl_pay2 has to equal Bl_ntotal2, or the
    // entry does not balance.
    case 55:
        AddNoteCounterLine(Debit, kaed);
        AddPartnerLine(Credit, kaed);
        break;
    case 56:
        AddPartnerLine(Debit, kaed);
        AddNoteCounterLine(Credit, kaed);
        break;
    default:
        refuse(text("خطأ فادح ") + QString::number(type));
    }
    addCashPart(kaed, type);
    addCommission(kaed);
    writeChecked(kaed);
    if (dm.BillHPay)
        dm.MakeSanad(type, bill().field(text("Bl_SerNo")).asLongLong());
    tx.commit();
}

// Debits the expense accounts with their local amounts and credits the partner with the whole:
// expenses of 300 and 200 with VAT of 80 make 580. Rows without an account are passed over; if
// such a row was counted in the total, the balance check refuses the bill.
void PostExpenseBillEntry(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    ClearKaed(kaed, true);
    DatasetTransaction tx = journalTransaction();
    WriteKaedHeader(kaed);
    Platform::Dataset &extra = dm.BlAcNext;
    ensureOpen(extra);
    for (extra.first(); !extra.eof(); extra.next()) {
        const double account = extra.field(text("Be_Next")).asFloat();
        if (account <= 0)
            continue;
        requireAccount(account, QString());
        const double amount = extra.field(text("Be_Amnt2")).asFloat();
        refuseNegative(amount, text("المصروف ") + numberText(account));
        addSingleLine(kaed, account, Debit, amount, std::nullopt,
                      extra.field(text("Be_note")).asString());
    }
    AddBillVatLine(Debit, kaed);
    AddPartnerLine(Credit, kaed);
    const double cashAccount = billNumber("Bl_CashAc");
    const double partner = billNumber("Bl_acno");
    if (!dm.BillHPay && dm.BilPayAmnt && cashAccount > 0 && cashAccount != partner
        && billNumber("Bl_CashAm") > 0) {
        requireAccount(cashAccount, text("يجب تسجيل رقم الصندوق"));
        addPair(kaed, partner, cashAccount, billNumber("Bl_CashAm"), billNumber("Bl_CashAm2"),
                text("فاتورة مصروفات تسديد نقدي"));
    }
    writeChecked(kaed);
    if (dm.BillHPay)
        dm.MakeSanad(50, bill().field(text("Bl_SerNo")).asLongLong());
    tx.commit();
}

// Debits the account named on each issue line and credits the item's sales account, or fixed
// account 2 when the item has none. Both halves of a line have the same amount, so the entry
// balances line by line; the line number in a refusal follows Or_SerNo. In this document type
// Or_offer holds an account number.
void PostMaterialIssueEntry(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    ClearKaed(kaed, true);
    DatasetTransaction tx = journalTransaction();
    WriteKaedHeader(kaed);
    dm.DocType = billInt("Bl_type");
    // The left join keeps lines whose item is not in Finmast. They arrive with a null M_NUM and
    // are refused below; an inner join would drop them from the entry silently.
    Platform::Statement lines(dm.connection(),
                              text("SELECT o.Or_offer, o.Or_InvNum, o.Or_qnt, o.Or_total2, "
                                   "o.Or_Notes, m.M_NUM, m.M_SALEAC, m.M_name FROM Fborder o "
                                   "LEFT JOIN Finmast m ON m.M_NUM = o.Or_InvNum "
                                   "WHERE o.Or_BlSerNo = :s ORDER BY o.Or_SerNo"));
    lines.bind({{text("s"), bill().field(text("Bl_SerNo")).asLongLong()}});
    int number = 0;
    while (lines.next()) {
        ++number;
        const QString where = text("السطر ") + QString::number(number) + text(" : ");
        // One issue line takes two fresh entry lines, so half of MaxLines is the most that fits.
        // The test comes before the lines are added, while there is still room.
        if (number > TAcntKaed::MaxLines / 2)
            refuse(where + text("خطأ محاسبي : لا يتسع القيد لأكثر من 100 طرف"));
        const double account = lines.value(0).toDouble();
        if (!accountExists(account))
            refuse(where + text("خطأ : لم أجد الحساب ") + numberText(account));
        if (lines.value(5).isNull())
            refuse(where + text("رقم الصنف غير موجود ") + numberText(lines.value(1).toDouble()));
        double sales = lines.value(6).toDouble();
        if (sales <= 0)
            sales = requireFixedAccount(2);
        else if (!accountExists(sales))
            refuse(where + text("خطأ : لم أجد الحساب ") + numberText(sales));
        const double amount = lines.value(3).toDouble();
        refuseNegative(amount, where);
        QString note = lines.value(4).toString();
        if (note.trimmed().isEmpty())
            note = QLatin1Char('(') + QString::number(lines.value(2).toDouble()) + text(") ")
                + lines.value(7).toString();
        addSingleLine(kaed, account, Debit, amount, std::nullopt, note);
        addSingleLine(kaed, sales, Credit, amount, std::nullopt, note);
    }
    writeChecked(kaed);
    tx.commit();
}

// Builds the entry of a receipt or payment voucher, where the money columns differ from a bill's:
// Bl_vatam is the cash, Bl_redam the discount, Bl_total the cheques. The plain column is the local
// amount and the one ending in 2 the document amount, the reverse of a bill. A receipt of 300
// cash, 10 discount and cheques of 500 and 200 credits the party 300, 10 and 700 and debits the
// cash box, discount and cheque accounts.
void PostVoucherEntry(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    ClearKaed(kaed, true);
    DatasetTransaction tx = journalTransaction();
    if (isInstalmentPayment(bill().field(text("Bl_SerNo")).asLongLong())) {
        // Its entry is the payment's: there is nothing of its own to post again.
        bill().checkBrowseMode();
        dm.DocType = billInt("Bl_type");
        tx.commit();
        return;
    }
    WriteKaedHeader(kaed);
    const int type = billInt("Bl_type");
    dm.DocType = type;
    ensureOpen(dm.Checks);

    const QString remark = bill().field(text("Bl_note")).asString().left(50);
    const QString cashText = text("نقدا ") + remark;
    const QString chequeText = ((type == 65 || type == 66) ? text("كمبيالات ") : text("شيكات "))
        + remark;
    const QString discountText = text("خصم");
    const double party = billNumber("Bl_acno");
    const double cashBox = billNumber("Bl_AcNext");
    requireAccount(party, text("يجب تسجيل رقم الحساب"));
    const bool receipt = type == 57 || type == 65;
    if (!receipt && type != 58 && type != 66)
        refuse(text("خطأ فادح ") + QString::number(type));

    // Cash and discount are pairs of lines; the cheques are one line against the cheques' own,
    // so their sum must be what the voucher says.
    const bool billsOfExchange = type == 65 || type == 66;
    const QString chequesName = billsOfExchange ? text("الكمبيالات") : text("الشيكات");
    Platform::Dataset &cheques = dm.Checks;
    double chequeSum = 0;
    for (cheques.first(); !cheques.eof(); cheques.next()) {
        const double amount = cheques.field(text("Ch_Amnt1")).asFloat();
        refuseNegative(amount, (billsOfExchange ? text("الكمبيالة ") : text("الشيك "))
                                   + cheques.field(text("Ch_Num")).asString());
        chequeSum += amount;
    }
    const int decimals = dm.LocalDecimals;
    if (Platform::roundTo(chequeSum - lineAmount("Bl_total", chequesName), decimals) != 0)
        refuse(text("خطأ : مجموع ") + chequesName + text(" لا يساوي مبلغ ") + chequesName
               + text(" في السند") + QLatin1Char('\n')
               + QString::number(chequeSum, 'f', decimals) + QStringLiteral(" / ")
               + QString::number(billNumber("Bl_total"), 'f', decimals));

    if (billNumber("Bl_vatam") > 0) {
        requireAccount(cashBox, text("يجب تسجيل رقم الصندوق"));
        const double cash = billNumber("Bl_vatam");
        const double cash2 = billNumber("Bl_vatam2");
        // The document amount goes first in addPair, which is why cash2 stands before cash.
        if (receipt)
            addPair(kaed, cashBox, party, cash2, cash, cashText);
        else
            addPair(kaed, party, cashBox, cash2, cash, cashText);
    }
    if (billNumber("Bl_redam") > 0) {
        const double discount = double(dm.DiscountAccount);
        if (!accountExists(discount))
            refuseFixedAccount(text("خطأ : لم أجد ح/الخصم "), type == 57 ? 20 : 21);
        if (receipt)
            addPair(kaed, discount, party, billNumber("Bl_redam2"), billNumber("Bl_redam"),
                    discountText);
        else
            addPair(kaed, party, discount, billNumber("Bl_redam2"), billNumber("Bl_redam"),
                    discountText);
    }
    const int partySide = receipt ? Credit : Debit;
    const int chequeSide = receipt ? Debit : Credit;
    // The party gets one line for the cheques together, and the loop below meets it with the
    // accounts of the single cheques. The sum test above is what makes the two sides agree.
    if (billNumber("Bl_total") > 0) {
        const int index = FindKaedLine(party, partySide, true, kaed);
        AddKaedAmount(partySide, index, kaed, billNumber("Bl_total2"), billNumber("Bl_total"),
                      party);
        kaed.KdLnNote[size_t(index)] = chequeText;
    }
    for (cheques.first(); !cheques.eof(); cheques.next()) {
        const double account = cheques.field(text("Ch_Bank")).asFloat();
        requireAccount(account, text("يجب تسجيل حساب الشيك"));
        const int index = FindKaedLine(account, chequeSide, false, kaed);
        AddKaedAmount(chequeSide, index, kaed, cheques.field(text("Ch_Amnt2")).asFloat(),
                      cheques.field(text("Ch_Amnt1")).asFloat(), account);
        kaed.KdLnNote[size_t(index)] = chequeText;
    }
    writeChecked(kaed);
    tx.commit();
}

// Moves a stored cheque to its next state: posts the entry the operation calls for and records the
// operation, account and date on the cheque. The amounts, accounts and currency are read from the
// cheque and its voucher by serial, not from the current rows. A cheque whose voucher is gone is
// refused like an unknown one, because of the inner join.
void PostChequeEntry(qint64 chequeSerial, int operation, double account, const QDate &date)
{
    TDataModule1 &dm = module();
    Platform::Statement read(
        dm.connection(),
        text("SELECT c.Ch_BlSerNo, c.Ch_Num, c.Ch_Amnt1, c.Ch_Amnt2, c.Ch_Bank2, "
             "b.Bl_type, b.Bl_num, b.Bl_acno, b.Bl_name, b.Bl_cur, b.Bl_AcCurPr "
             "FROM Checks c INNER JOIN Fbills b ON b.Bl_SerNo = c.Ch_BlSerNo "
             "WHERE c.Ch_SerNo = :serial"));
    read.bind({{text("serial"), chequeSerial}});
    if (!read.next())
        refuse(text("خطأ : لم أجد الشيك ") + QString::number(chequeSerial));
    const qint64 voucher = read.value(0).toLongLong();
    const QString number = read.value(1).toString();
    const double local = read.value(2).toDouble();
    const double documentAmount = read.value(3).toDouble();
    const double holder = read.value(4).toDouble();
    const int type = read.value(5).toInt();
    const QString voucherNumber = numberText(read.value(6).toDouble());
    const double voucherAccount = read.value(7).toDouble();
    const QString name = read.value(8).toString();
    const int voucherCurrency = read.value(9).toInt();
    const double accountRate = read.value(10).toDouble();
    if (operation < ChequeCash || operation > ChequeSettle)
        refuse(text("خطأ فادح ") + QString::number(operation));
    requireAccount(account, text("يجب تسجيل رقم الحساب"));

    const bool instalment = type == 67 || type == 68;
    DatasetTransaction tx(dm.connection(), {&dm.fbills, &dm.AcDaly, &dm.facmast, &dm.Actran,
                                            &dm.KaedLines, &dm.Checks});
    // Settling posts no entry, and an instalment posts one only when it is cashed. The other cases
    // skip to the update of the cheque.
    if (operation != ChequeSettle && (!instalment || operation == ChequeCash)) {
        double debit = 0;
        double credit = 0;
        // An instalment moves money between the given account and the voucher's account. Otherwise
        // the other side is Ch_Bank2, the account that holds the cheque now: types 48, 58 and 66
        // debit the holder and credit the given account, the remaining types the reverse.
        if (type == 67) {
            debit = account;
            credit = voucherAccount;
        } else if (type == 68) {
            debit = voucherAccount;
            credit = account;
        } else if (type == 48 || type == 58 || type == 66) {
            debit = holder;
            credit = account;
        } else {
            debit = account;
            credit = holder;
        }
        requireAccount(debit, text("يجب تسجيل رقم الحساب"));
        requireAccount(credit, text("يجب تسجيل رقم الحساب"));

        TAcntKaed kaed;
        ClearKaed(kaed, true);
        const double accounts[2] = {debit, credit};
        for (int i = 0; i < 2; ++i) {
            const double lineAccount = accounts[i];
            const int currency = accountCurrency(lineAccount);
            double foreign = 0;
            // Same order of sources as addSingleLine, but a converted amount is rounded to 2
            // decimals and the rate is that of the operation's date, not the voucher's. The stored
            // account rate applies to the voucher's account alone: 710 local at 3.55 gives 200.
            if (currency > 1) {
                if (currency == voucherCurrency) {
                    foreign = documentAmount;
                } else if (lineAccount == voucherAccount && accountRate > 0) {
                    foreign = Platform::roundTo(local / accountRate, 2);
                } else {
                    const double rate = GetCurrencyRate(currency, date);
                    if (rate <= 0)
                        refuse(text("يجب أدخال سعر العملة") + QLatin1Char('\n')
                               + CurrencyName(currency));
                    foreign = Platform::roundTo(local / rate, 2);
                }
            }
            kaed.KdAcNum[size_t(i)] = lineAccount;
            kaed.KdLnCur[size_t(i)] = currency;
            kaed.KdSide[size_t(i)] = i == 0 ? Debit : Credit;
            kaed.KdAmnt1[size_t(i)] = local;
            kaed.KdAmnt2[size_t(i)] = foreign;
        }
        CheckKaedBalanced(kaed);

        QString entryText;
        if (instalment)
            entryText = text("تسديد قسط ") + number + text(" سند ") + voucherNumber;
        else if (type == 65 || type == 66)
            entryText = (operation == ChequeCash ? text("صرف كمبيالة ")
                         : operation == ChequeReturn ? text("ارجاع كمبيالة ")
                                                     : text("تجيير كمبيالة ")) + number;
        else
            entryText = (operation == ChequeCash ? text("صرف شيك ")
                         : operation == ChequeReturn ? text("ارجاع شيك ") : text("تجيير شيك "))
                + number + QLatin1Char(' ') + name;

        Platform::Dataset &header = dm.AcDaly;
        ensureOpen(header);
        header.append();
        header.field(text("Dl_BlSerNo")).setValue(voucher);
        header.field(text("Dl_BType")).setValue(type);
        header.field(text("Dl_Bill")).setValue(read.value(6));
        header.field(text("Dl_ChckNo")).setValue(chequeSerial);
        header.field(text("Dl_Date")).setValue(date);
        header.field(text("Dl_Time")).setValue(QDateTime(date, Platform::Clock::timeNow()));
        header.field(text("Dl_Cur")).setValue(voucherCurrency);
        header.field(text("Dl_note2")).setValue(111 + operation);
        header.field(text("Dl_note1")).setValue(entryText.left(50));
        header.post();
        // The key is kept because MakeKistSanad may move AcDaly; locateRow then brings back this
        // header before its voucher is changed and the lines are written.
        const qint64 entry = header.field(text("Dl_SerNo")).asLongLong();
        if (instalment) {
            // The payment's entry belongs to the voucher made for it.
            dm.MakeKistSanad(type, chequeSerial, account, date);
            locateRow(header, "Dl_SerNo", entry);
            header.edit();
            header.field(text("Dl_BlSerNo")).setValue(dm.OpenBillSerNo);
            header.post();
        }
        WriteKaedLines(kaed);
    }
    // Also runs for operations without an entry. Ch_Bank2 becomes the given account, which is the
    // holder the next operation reads: a cheque passed on to account 500 has 500 as its other side
    // when it is returned.
    dm.connection().execute(text("UPDATE Checks SET Ch_Flag = :pfl, Ch_Bank2 = :pbk2, "
                                 "Ch_SrDate = :psd WHERE Ch_SerNo = :serial"),
                            {{text("pfl"), operation}, {text("pbk2"), account},
                             {text("psd"), date}, {text("serial"), chequeSerial}});
    tx.commit();
    if (dm.Checks.isActive() && !dm.Checks.isEditing())
        dm.Checks.requery();
}

namespace {

// The items of stored document `serial`.
QSet<double> storedItems(qint64 serial)
{
    QSet<double> items;
    Platform::Statement statement(module().connection(),
                                  text("SELECT DISTINCT Or_InvNum FROM Fborder "
                                       "WHERE Or_BlSerNo = :s AND Or_InvNum IS NOT NULL"));
    statement.bind({{text("s"), serial}});
    while (statement.next())
        items.insert(statement.value(0).toDouble());
    return items;
}

// A new document whose account was refused as a duplicate while it was typed: refused again
// when its final number still is one, else it takes the account's details now.
void settleRefusedAccount()
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = bill();
    const double account = billNumber("Bl_acno");
    if (!dm.AccountDetailsRefused || account <= 0)
        return;
    const QVariant duplicate = dm.connection().scalar(
        text("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = :t AND Bl_num = :n "
             "AND Bl_SerNo <> :s AND Bl_acno = :a"),
        {{text("t"), document.field(text("Bl_type")).value()},
         {text("n"), document.field(text("Bl_num")).value()},
         {text("s"), document.field(text("Bl_SerNo")).asLongLong()}, {text("a"), account}});
    if (duplicate.isValid() && !duplicate.isNull())
        refuse(text(" خطأ : تكرار رقم الفاتورة لهذا الحساب"));
    requireAccount(account, text("يجب تسجيل رقم الحساب"));
    document.edit();
    dm.fbillsCopyAccountDetails(document);
    document.post();
}

// The part of SaveDocument inside its one transaction; returns the lines of a transfer.
int saveDocumentInTransaction(TAcntKaed &kaed, int type, bool voucher, bool expense,
                              bool transfer, bool dispatchPosted, bool posted)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    DatasetTransaction tx(dm.connection(),
                          {&dm.fbills, &dm.fborder, &dm.BlAcNext, &dm.Checks, &dm.AcDaly,
                           &dm.facmast, &dm.Actran, &dm.KaedLines, &dm.finmast, &dm.INVMAST,
                           &dm.INVExpDate});
    const bool isNew = dm.NewRecordMode;
    // The items the stored document has before this edit: their stock changes if lines went.
    const qint64 storedSerial = document.currentKey();
    // A provisional key belongs to a document not stored yet, so it has no earlier items. The
    // stored items must be read before ApplyDocumentEdits, which replaces the old lines with the
    // new and would hide the removed ones.
    QSet<double> itemsBefore = Platform::Dataset::isProvisionalKey(storedSerial)
        ? QSet<double>() : storedItems(storedSerial);
    ApplyDocumentEdits();
    if (isNew)
        TakeDocNumber(type);
    settleRefusedAccount();
    const qint64 serial = document.field(text("Bl_SerNo")).asLongLong();
    itemsBefore.unite(itemsHeldFor(serial));

    if (dispatchPosted) {
        // A dispatch carries its lines' total only: the entry is that total, without VAT (the
        // document-currency amounts too, for a partner kept in the dispatch's currency).
        // The local total is what its lines credit (each line's local total), so that the
        // account's debit and the lines agree to the last unit in a foreign currency too.
        const double total = billNumber("Bl_total");
        // Three lines of 1.00 at a rate of 3.333 are 3.33 each, 9.99 together, while converting
        // the total of 3.00 would give 10.00 and leave 0.01 unbalanced. total() also yields 0 for
        // a document without lines.
        const double local = Platform::roundTo(
            dm.connection().scalar(text("SELECT total(Or_total2) FROM Fborder "
                                        "WHERE Or_BlSerNo = :s"), {{text("s"), serial}})
                .toDouble(),
            dm.LocalDecimals);
        document.edit();
        for (const char *column : {"Bl_pay", "Bl_ntotal"})
            document.field(text(column)).setValue(total);
        for (const char *column : {"Bl_pay2", "Bl_total2", "Bl_ntotal2"})
            document.field(text(column)).setValue(local);
        document.field(text("Bl_vatam")).setValue(0);
        document.field(text("Bl_vatam2")).setValue(0);
        document.post();
    }
    // `posted` is true for vouchers and expense bills too, so they must be tested first;
    // PostBillEntry would refuse their types.
    if (voucher)
        PostVoucherEntry(kaed);
    else if (expense)
        PostExpenseBillEntry(kaed);
    else if (posted)
        PostBillEntry(kaed);
    else if (type == 59)
        PostMaterialIssueEntry(kaed);
    int transferLines = 0;
    if (transfer)
        transferLines = MakeTransferTwin(serial);

    // Opened again to hold the items as saved, so itemsHeldFor now answers for the new state.
    // Items {1, 2, 3} before and {2, 3, 4} after leave {1} to RebalanceListedItems, while
    // RecalcBillItemsBalances takes the current ones.
    OpenBillItems();
    QSet<double> itemsGone = itemsBefore;
    itemsGone.subtract(itemsHeldFor(serial));
    std::vector<double> gone(itemsGone.cbegin(), itemsGone.cend());
    // A QSet has no fixed order; sorting makes the items be handled in the same order every time.
    std::sort(gone.begin(), gone.end());
    RebalanceListedItems(gone);
    RecalcBillItemsBalances();
    if (isNew)
        SaveDocCounter(type);
    // A fuel-station sale (class 1) sells what its pumps hold: nothing is made for it.
    if ((type == 1 && billInt("Bl_Class") != 1) || type == 20)
        MakeAutoManufacturing();
    // A cancelled document saved again stays out of the books with all it makes: its entries,
    // its cash voucher and its manufacturing documents, old and new.
    if (dm.connection().scalar(text("SELECT Deleted FROM Fbills WHERE Bl_SerNo = :s"),
                               {{text("s"), serial}}).toBool())
        MarkDocumentDeleted(serial, true);
    tx.commit();
    return transferLines;
}

} // namespace

// Checks the document, stores it with its entry and stock in one transaction, then reports. The
// tests here run before the transaction, so a refusal by them stores nothing. The type decides the
// path: vouchers, expense bills, transfers, dispatches and bills differ in what they require and
// post.
void SaveDocument(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive() || document.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("SaveDocument needs a document"));
    const int type = billInt("Bl_type");
    // The user's right for the type, whatever the window's buttons showed.
    RequireDocAction(type, dm.NewRecordMode || document.state() == Platform::DatasetState::Insert
                               ? DocAction::Add : DocAction::Edit);
    const bool voucher = type == 57 || type == 58 || type == 65 || type == 66;
    const bool expense = type == 50;
    const bool transfer = type == 30 || type == 31;
    // A sales dispatch is posted only when the company posts dispatches to retail sales or its
    // type asks for an entry (Counters.Accnt); otherwise the bill made from it books the sale.
    const bool dispatch = type == 20;
    // A restaurant order (class 3) is only what a table ordered: the bill of the table books
    // the sale, so the order posts nothing whatever the dispatch options say.
    const bool restaurantOrder = dispatch && billInt("Bl_Class") == 3;
    if (dispatch && !restaurantOrder && dm.PostDispatchRetail
        && (Platform::roundTo(billNumber("Bl_acno"), 0) == 0
            || Platform::roundTo(billNumber("Bl_total"), dm.LocalDecimals) == 0))
        refuse(text("بيانات الإرسالية غير كاملة"));
    // A dispatch with no total stays unposted. The Counters row is queried only if
    // PostDispatchRetail is off, as the condition stops at the first true part.
    const bool dispatchPosted = dispatch && !restaurantOrder && billNumber("Bl_total") > 0
        && (dm.PostDispatchRetail
            || dm.connection().scalar(text("SELECT Accnt FROM Counters WHERE Counter_No = 20"))
                   .toBool());
    // Types missing here, such as transfers and 59, are saved without the checks below for
    // account, rate and amount; 59 still gets its entry inside the transaction.
    const bool posted = voucher || expense || dispatchPosted || type == 1 || type == 2
        || type == 3 || type == 4 || type == 11 || type == 13 || type == 130
        || (type >= 51 && type <= 56);

    if (posted && billNumber("Bl_acno") <= 0)
        refuse(text("يجب تسجيل رقم الحساب"));
    if (posted && !voucher)
        checkBillRates();
    // Bl_vatam is a voucher's cash, so cash needs a cash box; a voucher of cheques alone passes
    // without one.
    if (voucher && billNumber("Bl_vatam") > 0 && billNumber("Bl_AcNext") <= 0)
        refuse(text("يجب تسجيل رقم الصندوق"));
    // A dispatch is left out because its Bl_pay and Bl_pay2 are filled from its totals later,
    // inside the transaction.
    if (posted && !voucher && !dispatch
        && (billNumber("Bl_pay") <= 0 || billNumber("Bl_pay2") <= 0))
        refuse(text("مبلغ الفاتورة غير صحيح"));

    // The rows being typed are posted first; like the rest of the document they are held
    // until the save applies them.
    document.checkBrowseMode();
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.Checks})
        Platform::storeTypedRow(*detail);
    int transferLines = 0;
    try {
        transferLines = saveDocumentInTransaction(kaed, type, voucher, expense, transfer,
                                                  dispatchPosted, posted);
    } catch (const Platform::StaleRowError &) {
        // Another user saved the document meanwhile: it is shown again as stored now.
        ReloadDocument();
        throw;
    }
    // Cleared after success only: a refused save leaves the flags as they were, so the next
    // attempt still counts as new and takes its number.
    dm.NewRecordMode = false;
    dm.AccountDetailsRefused = false;
    if (transfer)
        Platform::messages().showMessage(text("عدد الأصناف ") + QString::number(transferLines));
}

// Saves a stored document again through `save`. The result is empty on success and carries the
// message when a rule refused it, or when the serial is missing or of a type not in `types`.
// Pending edits of the current document are dropped first, since the dataset has to move to
// another row.
std::optional<QString> ResaveDocument(qint64 serial, const QList<int> &types,
                                      const std::function<void(TAcntKaed &)> &save)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive())
        document.open();
    if (HasDocumentEdits() || document.isEditing())
        DropDocumentEdits();
    if (!document.filter().isEmpty())
        document.setFilter(QString());
    const int type = document.locate(text("Bl_SerNo"), serial)
        ? document.field(text("Bl_type")).asInt() : 0;
    if (!types.contains(type))
        return text(" خطأ : لم أجد السجل") + QString::number(serial);
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.FBordSNo})
        if (!detail->isActive())
            detail->open();
    // The modes are set for an edit of an existing document, so SaveDocument asks for the edit
    // right and takes no new number; they are put back after the save or its refusal.
    const bool browse = dm.BrowseMode;
    const bool adding = dm.NewRecordMode;
    dm.DocType = type;
    dm.BrowseMode = false;
    dm.NewRecordMode = false;
    std::optional<QString> refusal;
    try {
        TAcntKaed kaed;
        save(kaed);
    } catch (const Platform::RuleError &error) {
        // What the re-save changed is dropped with the refusal.
        DropDocumentEdits();
        refusal = error.userMessage();
    }
    dm.BrowseMode = browse;
    dm.NewRecordMode = adding;
    return refusal;
}

} // namespace Core
