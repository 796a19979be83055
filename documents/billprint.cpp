/*
 * Builds the printable report of the bill that the data module's fbills dataset stands on, and
 * records that the bill was printed. billReport picks a template with chooseBillLayout, or takes a
 * forced one, fills in the variables and datasets, and hangs MarkBillPrinted on the report as its
 * printed callback. Bl_flag links the two: billCopyMark reads it for the original or copy mark,
 * and MarkBillPrinted sets it to 1. The functions that touch a bill share the current row of
 * fbills instead of passing a bill around, so that row must be the right one before each call.
 */
#include "billprint.h"

#include "documentrules_p.h"

#include "core/fixedaccounts.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/errors.h"

namespace Documents {

using namespace Rules;

// The first matching test wins, so the order matters: later tests rely on earlier ones having
// returned. Item sizes with a work type of 6, or above 7, match none of the size layouts and go on
// to the ordinary ones.
BillLayout chooseBillLayout(const BillLayoutOptions &o)
{
    // Layouts that pass no flags get false for both header and decimals.
    auto layout = [](const char *name, bool header = false, bool decimals = false) {
        return BillLayout{QString::fromLatin1(name), header, decimals};
    };
    if (o.itemSizes && o.workType < 5)
        return layout(o.a5 ? "BillPrintA5Rudan" : "BillPrintRudan");
    if (o.itemSizes && o.workType == 5)
        return layout("BillPrintGoldA5");
    if (o.itemSizes && o.workType == 7)
        return layout("BillPrintChknA4");
    if (o.discount && !o.a5 && o.bonus && !o.originalNumber)
        return layout("BillPrintDiscB");
    if (o.discount && !o.a5 && o.bonus && o.originalNumber)
        return layout("BillPrintDiscOrgn");
    if (o.discount && !o.a5 && !o.bonus && !o.originalNumber)
        return layout("BillPrintDisc");
    if (o.a5 && o.discount && o.bonus)
        return layout("BillPrintA5BD", true, true);
    // Reached only without bonus, since the test above has taken A5 with discount and bonus.
    if (o.a5 && o.discount)
        return layout("BillPrintA5D", true, true);
    if (o.a5 && !o.discount && !o.bonus)
        return layout("BillPrintA5", true);
    if (o.a5 && !o.discount)
        return layout("BillPrintA5B", true, true);
    // Tested before the original number, so with both options on and no discount the bonus layout
    // wins.
    if (!o.a5 && !o.discount && o.bonus)
        return layout("BillPrintB", true);
    if (!o.a5 && !o.discount && o.originalNumber)
        return layout("BillPrintOrgn", true);
    return layout("BillPrint", true);
}

// Cancellation outranks the printed flag, and any flag other than 0 counts as a copy.
CopyMark billCopyMark(int printedFlag, bool cancelled)
{
    if (cancelled)
        return {text("ملغاة"), QStringLiteral("Deleted")};
    if (printedFlag == 0)
        return {text("أصــل"), QStringLiteral("Original")};
    return {text("صـورة"), QStringLiteral("Copy")};
}

Platform::Report billReport(BillLayout *chosen, const std::optional<BillLayout> &forced)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("billReport needs a bill"));
    dm.RefreshCountersOptions();
    const int type = bill.field(text("Bl_type")).asInt();
    const int currency = bill.field(text("Bl_cur")).asInt();
    const double account = bill.field(text("Bl_acno")).asFloat();
    BillLayoutOptions options;
    options.itemSizes = dm.SnfUseSize;
    options.workType = dm.WorkType;
    options.a5 = dm.A5Paper;
    options.discount = dm.PrintPricesDisount;
    options.bonus = dm.ShowBonus;
    options.originalNumber = dm.PrintOrgnNo;
    // A forced layout bypasses the options entirely. Only its name is used here; the header and
    // decimals flags reach the caller through chosen, which may be null.
    const BillLayout layout = forced ? *forced : chooseBillLayout(options);
    if (chosen)
        *chosen = layout;

    Platform::Report report = Platform::Report::fromTemplate(layout.name);
    Platform::Connection &db = dm.connection();
    report.setVariable(text("NoInWords"),
                       dm.ArabicTafqeet(bill.field(text("Bl_pay")).asFloat(), currency));
    report.setVariable(text("title"), db.scalar(text("SELECT \"Desc\" FROM Counters "
                                                     "WHERE Counter_No = :t"),
                                                {{text("t"), type}}));
    report.setVariable(text("titleng"), db.scalar(text("SELECT DescEng FROM Counters "
                                                       "WHERE Counter_No = :t"),
                                                  {{text("t"), type}}));
    const QVariant balance = db.scalar(text("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = :a"),
                                       {{text("a"), account}});
    const bool accountKnown = balance.isValid();
    // PrintBal is 0 when the account lookup gives no value, 1 when the balance is to be shown and
    // 2 when that option is off. BilBal is set in both of the latter cases.
    report.setVariable(text("PrintBal"), !accountKnown ? 0 : dm.ShowBalPrint ? 1 : 2);
    if (accountKnown)
        report.setVariable(text("BilBal"), Platform::isolatedFigure(Platform::formatNumber(
                                               balance.toDouble(), dm.localAmountFormat())));
    const CopyMark mark = billCopyMark(bill.field(text("Bl_flag")).asInt(),
                                       bill.field(text("Deleted")).asBool());
    report.setVariable(text("orgarb"), mark.arabic);
    report.setVariable(text("orgeng"), mark.english);
    // The bill's own currency gives the name; its figures print as the window shows them.
    Platform::Statement row(db, text("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"));
    // A currency code of 0 or less is looked up as currency 1.
    row.bind({{text("c"), currency <= 0 ? 1 : currency}});
    report.setVariable(text("curncy"), row.next() ? row.value(0).toString() : QString());
    // A cash sale: to the cash box (the fixed one, else the currency's), to the retail sales
    // account the till and the restaurant sell to (fixed account 18), or marked cash.
    const double cashBox = Core::GetCashAccount();
    const double retail = Core::FixedAccount(18);
    // The checks above zero keep a bill with account 0 from matching an account number that is
    // itself 0.
    const bool cash = (cashBox > 0 && account == cashBox) || (retail > 0 && account == retail)
        || bill.field(text("Bl_HPay")).asInt() == 1;
    report.setVariable(text("pay"), cash ? text("نقدا") : text("أجل"));
    report.setDataset(text("fbills"), &bill);
    report.setDataset(text("Fborder"), &dm.fborder);
    // The totals, the line's price and amount with the decimals the window shows them with;
    // prices that include VAT, kept net of it to six decimals, print in the price decimals
    // (2.16, not 2.155172), as the till prints them.
    report.printAsShown(text("fbills"));
    // The price display switch is state of the shared data module, so it is on only while the
    // lines are registered and then goes back. If it was already on, the other branch leaves it
    // alone.
    if (bill.field(text("Bl_IncVat")).asInt() == 1 && !dm.linePricesInPriceDecimals()) {
        dm.showLinePricesInPriceDecimals(true);
        report.printAsShown(text("Fborder"));
        dm.showLinePricesInPriceDecimals(false);
    } else {
        report.printAsShown(text("Fborder"));
    }
    // The callback captures nothing: it marks the bill fbills stands on when it runs. Building the
    // report leaves Bl_flag unchanged.
    report.printed = [] { MarkBillPrinted(); };
    return report;
}

void MarkBillPrinted()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    // A bill already flagged 1 is not written again, so repeated prints cost no transaction.
    if (!bill.isActive() || bill.isEmpty() || bill.field(text("Bl_flag")).asInt() == 1)
        return;
    Platform::TransactionGuard tx(dm.connection());
    bill.edit();
    bill.field(text("Bl_flag")).setValue(1);
    bill.post();
    tx.commit();
}

// Moves fbills to each serial before calling print, which takes no argument and must work on the
// current row. Serials that cannot be located are skipped: for 5, 9 and 12 with 9 absent, print
// runs twice and the result is 2. The result counts calls to print, and fbills is not moved back
// afterwards.
int printBillsBySerial(const QList<qint64> &serials, const std::function<void()> &print)
{
    Platform::Dataset &bill = module().fbills;
    int printed = 0;
    for (qint64 serial : serials) {
        if (!bill.locate(text("Bl_SerNo"), serial))
            continue;
        print();
        ++printed;
    }
    return printed;
}

} // namespace Documents
