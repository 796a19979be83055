/*
 * Picks the print layout of a dispatch or transfer and builds its report. The choice is a plain
 * function of five options, which dispatchReport fills from the data module after refreshing them
 * for the current document. The report then receives its variables from the bill row, the Counters
 * row of the type and a few lookups, and the two shared datasets for its rows. Building it marks
 * nothing as printed; that happens when the report's callback runs.
 */
#include "dispatchprint.h"

#include "billprint.h"
#include "documentrules_p.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/rounding.h"

namespace Documents {

using namespace Rules;

QString chooseDispatchLayout(const DispatchLayoutOptions &o)
{
    if (o.type == 30 || o.type == 31)
        return text(o.a5 ? "IrsIntA5" : o.itemSizes ? "IrsInKirdal" : "IrsIntA4");
    if (o.type == 20 && o.a5)
        return text(o.noPrices ? "IrsPrintQtyA5" : "IrsPrintA5");
    // Reached by transfers never and by type 20 only off A5. Item sizes win over the price option
    // here: a type 20 with both set prints IrsPrintRudan.
    if (o.itemSizes)
        return text("IrsPrintRudan");
    // The price option counts for type 20 alone: type 21 with noPrices and no original number
    // still prints IrsPrint, where type 20 prints IrsPrintQty.
    if (o.type != 20 || !o.noPrices)
        return text(o.originalNumber ? "IrsPrintOrgn" : "IrsPrint");
    return text(o.originalNumber ? "IrsPrintQtyOrgn" : "IrsPrintQty");
}

Platform::Report dispatchReport(QString *chosen)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("dispatchReport needs a document"));
    // Has to precede the filling of the layout options below, which read the module's flags.
    dm.RefreshCountersOptions();
    const int type = bill.field(text("Bl_type")).asInt();
    Platform::Connection &db = dm.connection();
    Platform::Statement counter(db, text("SELECT \"Desc\", DescEng FROM Counters "
                                         "WHERE Counter_No = :t"));
    counter.bind({{text("t"), type}});
    if (!counter.next())
        throw Platform::RuleError(text("لم أستطيع قراءة عداد الفاتورة"),
                                  QStringLiteral("no counter for type %1").arg(type));
    DispatchLayoutOptions options;
    options.type = type;
    options.a5 = dm.A5Paper;
    options.noPrices = dm.IrsliahNoPricePrint;
    options.itemSizes = dm.SnfUseSize;
    options.originalNumber = dm.PrintOrgnNo;
    const QString layout = chooseDispatchLayout(options);
    if (chosen)
        *chosen = layout;

    Platform::Report report = Platform::Report::fromTemplate(layout);
    report.setVariable(text("title"), counter.value(0));
    report.setVariable(text("titleng"), counter.value(1));
    report.setVariable(text("Name"), bill.field(text("Bl_Driver")).asString());
    report.setVariable(text("CarNo"), bill.field(text("Bl_Car")).asString());
    report.setVariable(text("Tim"), bill.field(text("Bl_Time")).asDateTime().toString(text("hh:mm")));
    const CopyMark mark = billCopyMark(bill.field(text("Bl_flag")).asInt(), false);
    report.setVariable(text("orgarb"), mark.arabic);
    report.setVariable(text("orgeng"), mark.english);
    report.setVariable(text("BilType"), type);
    // With no matching account the scalar is invalid and converts to 0, so the balance figures
    // start from 0.
    const QVariant balance = db.scalar(text("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = :a"),
                                       {{text("a"), bill.field(text("Bl_acno")).asFloat()}});
    // The flag is 1 or 2, not 1 or 0. The balance itself is set in both cases, so hiding it is up
    // to the layout.
    report.setVariable(text("PrintBal"), dm.ShowBalPrint ? 1 : 2);
    report.setVariable(text("BilBal"), Platform::isolatedFigure(Platform::formatNumber(
                                           balance.toDouble(), dm.localAmountFormat())));
    const double total = bill.field(text("Bl_total")).asFloat();
    report.setVariable(text("BilTot"), Platform::roundTo(total, 0));
    // The sum is rounded, not its parts: a balance of 100.40 and a total of 50.40 give 151, though
    // BilTot shows 50.
    report.setVariable(text("BilTot2"), Platform::roundTo(balance.toDouble() + total, 0));
    auto storeName = [&db](const QVariant &store) {
        return db.scalar(text("SELECT INVN_DESC FROM INVENTORY WHERE INVN_NO = :n"),
                         {{text("n"), store}}).toString();
    };
    // The numbering is crossed: Store1 is the name of Bl_InvNo2 and Store2 that of Bl_InvNo. A
    // store that is not found gives an empty name.
    report.setVariable(text("Store1"), storeName(bill.field(text("Bl_InvNo2")).value()));
    report.setVariable(text("Store2"), storeName(bill.field(text("Bl_InvNo")).value()));
    report.setDataset(text("fbills"), &bill);
    report.setDataset(text("Fborder"), &dm.fborder);
    // The line's price and amount the company's way, as the lines grid shows them.
    report.printAsShown(text("Fborder"));
    report.printed = [] { MarkBillPrinted(); };
    return report;
}

} // namespace Documents
