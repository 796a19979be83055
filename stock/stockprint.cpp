/*
 * Turns data that is already loaded into printable reports: the open stock document, an item's
 * movement card and the movement list. Each function picks a template, sets its named variables,
 * attaches the datasets and returns the report for the caller to use. The datasets are passed by
 * pointer and belong to the caller or the data module, so they must stay alive and open while the
 * report is in use.
 */
#include "stockprint.h"

#include "itemmovements.h"
#include "stockmovementlist.h"

#include "core/tdatamodule1.h"
#include "documents/billprint.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Gives nothing when no bill is open or the bill's type has no row in Counters, while a missing
// data module throws. `issueLines` is filled only for type 59 and comes from the caller because
// the returned report still needs it after this function ends.
std::optional<Platform::Report> stockDocumentReport(Platform::Dataset &issueLines)
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    TDataModule1 &dm = *DataModule1;
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        return std::nullopt;
    const int type = bill.field(s("Bl_type")).asInt();
    Platform::Statement counter(dm.connection(), s("SELECT \"Desc\", DescEng FROM Counters "
                                                   "WHERE Counter_No = :t"));
    counter.bind({{s("t"), type}});
    if (!counter.next())
        return std::nullopt;
    // Comes before the template is chosen, since that choice reads A5Paper from the data module.
    dm.RefreshCountersOptions();
    const bool issue = type == 59;
    // Type 59 has a single template, so the paper option matters only for the other types.
    Platform::Report report = Platform::Report::fromTemplate(
        issue ? s("frSarfItems") : dm.A5Paper ? s("InvTranKdA5Print") : s("InvTranKdPrint"));
    report.setVariable(s("title"), counter.value(0));
    report.setVariable(s("titleng"), counter.value(1));
    // The printed mark of these documents is only ever cleared, so the mark is the copy mark of
    // a bill that is not cancelled.
    const Documents::CopyMark mark = Documents::billCopyMark(bill.field(s("Bl_flag")).asInt(),
                                                             false);
    report.setVariable(s("orgarb"), mark.arabic);
    report.setVariable(s("orgeng"), mark.english);
    report.setDataset(s("fbills"), &bill);
    if (issue) {
        // The dataset may be open from an earlier print, so it is closed before it gets a new
        // statement. The LEFT JOIN keeps a line whose account is not in Facmast and leaves its
        // AcName null.
        issueLines.close();
        issueLines.setConnection(&dm.connection());
        issueLines.setSql(s("SELECT o.*, a.MS_DESC AS AcName FROM Fborder o "
                            "LEFT JOIN Facmast a ON a.MS_NUM = o.Or_offer "
                            "WHERE o.Or_BlSerNo = :s ORDER BY o.Or_SerNo"));
        issueLines.setParam(s("s"), bill.field(s("Bl_SerNo")).asLongLong());
        issueLines.open();
        report.setDataset(s("SarfLines"), &issueLines);
    } else {
        report.setDataset(s("Fborder"), &dm.fborder);
        // The lines' prices and totals the company's way, as the document's grid shows them.
        report.printAsShown(s("Fborder"));
    }
    return report;
}

Platform::Report cardReport(ItemMovementCard &card, CardLayout layout, const QString &itemName)
{
    const char *name = layout == CardLayout::WithoutPrice ? "InvTranListNoPrc"
        : layout == CardLayout::WithAccount               ? "InvTranListAccName"
                                                          : "InvTranList";
    Platform::Report report = Platform::Report::fromTemplate(s(name));
    const MovementCardOptions &options = card.options();
    // The fixed format with no decimals prints item 1234567 in full; the default format for a
    // double would give 1.23457e+06.
    report.setVariable(s("acnum"), QString::number(options.item, 'f', 0));
    report.setVariable(s("acname"), itemName);
    report.setVariable(s("acbalance"), card.totals().previous);
    report.setVariable(s("acfinal"), card.totals().final);
    report.setVariable(s("opdate"), options.period);
    report.setVariable(s("bgdate"), options.from);
    report.setVariable(s("endate"), options.to);
    report.setVariable(s("title"), s("حركة الصنف الصادر و الوارد"));
    // Moves to the first row before the rows are handed over, wherever the cursor stood.
    card.rows().first();
    report.setDataset(s("InvTran"), &card.rows());
    report.printAsShown(s("InvTran"));
    return report;
}

Platform::Report movementListReport(StockMovementList &list, const MovementListHeading &heading)
{
    Platform::Report report = Platform::Report::fromTemplate(s("InvTranListAll"));
    // Tells the template what the heading shows: 0 for neither, 1 for an item, 2 for an account.
    // When both are given the account comes last and overwrites the item's captions and values.
    int ledop = 0;
    if (!heading.item.isEmpty()) {
        report.setVariable(s("Memo26"), s("رقم الصنف"));
        report.setVariable(s("Memo27"), s("اسم الصنف"));
        report.setVariable(s("acnum"), heading.item);
        report.setVariable(s("acname"), heading.itemName);
        ledop = 1;
    }
    if (!heading.account.isEmpty()) {
        report.setVariable(s("Memo26"), s("رقم الحساب"));
        report.setVariable(s("Memo27"), s("اسم الحساب"));
        report.setVariable(s("acnum"), heading.account);
        report.setVariable(s("acname"), heading.accountName);
        ledop = 2;
    }
    report.setVariable(s("ledop"), ledop);
    report.setVariable(s("opdate"), heading.period);
    report.setVariable(s("title"), heading.title);
    report.setVariable(s("bgdate"), heading.from);
    report.setVariable(s("endate"), heading.to);
    report.setVariable(s("biltyp"), heading.typeName);
    report.setVariable(s("SumSd"), heading.outAmount);
    report.setVariable(s("SumWd"), heading.inAmount);
    // These are the list's own rows, not a copy, so a grid bound to them moves to the first row
    // too. build() must have opened them.
    list.rows().first();
    report.setDataset(s("InvTranList"), &list.rows());
    report.printAsShown(s("InvTranList"));
    return report;
}

} // namespace Stock
