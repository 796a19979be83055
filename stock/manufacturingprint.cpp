/*
 * Fills the print templates for formulas, operations, operation lists, sales manufacturing and raw
 * materials. Each function loads a template, attaches datasets under the names given here, sets
 * variables where needed and returns the report. Some datasets come from the data module and
 * others from the caller, since one local to the function would be gone once the report is
 * returned.
 */
#include "manufacturingprint.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

} // namespace

Platform::Report formulaReport()
{
    TDataModule1 &dm = module();
    Platform::Report report = Platform::Report::fromTemplate(s("MakerDetPrint"));
    report.setDataset(s("MakerMast"), &dm.MakerMast);
    report.setDataset(s("MakerDetail"), &dm.MakerDetail);
    // Costs and their total as the window shows them.
    report.printAsShown(s("MakerDetail"));
    return report;
}

Platform::Report operationReport(Platform::Dataset &lines)
{
    TDataModule1 &dm = module();
    Platform::Report report = Platform::Report::fromTemplate(s("MakerMastPrint"));
    report.setDataset(s("fbills"), &dm.fbills);
    // The caller's dataset may still be open from an earlier print, so it is closed before its
    // connection and statement are replaced. The lines are read from the Fborder table, while the
    // header is the current fbills row.
    lines.close();
    lines.setConnection(&dm.connection());
    lines.setSql(s("SELECT Or_InvNum, Or_desc, Or_unit, Or_qnt FROM Fborder "
                   "WHERE Or_BlSerNo = :s ORDER BY Or_SerNo"));
    lines.setParam(s("s"), dm.fbills.field(s("Bl_SerNo")).asLongLong());
    lines.open();
    report.setDataset(s("Fborder"), &lines);
    return report;
}

Platform::Report operationListReport(Platform::Dataset &rows, int type,
                                     const ManufacturingFilter &filter, bool withLines)
{
    Platform::Report report =
        Platform::Report::fromTemplate(withLines ? s("MakerOpLPrintAll") : s("MakerOpLPrint"));
    double total = 0;
    // With lines, the total is summed over a separate list of operations instead of the rows to be
    // printed; that list serves only the sum and can stay local.
    if (withLines) {
        openOperationPrintRows(rows, type, filter);
        Platform::Dataset list;
        openOperationList(list, type, filter);
        for (list.first(); !list.eof(); list.next())
            total += list.field(s("QntTotal")).asFloat();
    } else {
        openOperationList(rows, type, filter);
        for (rows.first(); !rows.eof(); rows.next())
            total += rows.field(s("QntTotal")).asFloat();
        // Summing ran to the end, so the rows are put back on the first.
        rows.first();
    }
    report.setVariable(s("Total"), total);
    report.setDataset(s("Ops"), &rows);
    return report;
}

Platform::Report salesManufacturingReport(Platform::Dataset &report)
{
    // The dataset is attached as it comes; opening it is up to the caller.
    Platform::Report printed = Platform::Report::fromTemplate(s("SalesMaker"));
    printed.setDataset(s("QSalesMaker"), &report);
    return printed;
}

Platform::Report rawMaterialsReport(Platform::Dataset &report, const ManufacturingFilter &filter)
{
    Platform::Report printed = Platform::Report::fromTemplate(s("frKhamRep"));
    // OpDate tells the template whether a period applies: 1 with Dt1 and Dt2 set, 0 with neither
    // set here.
    printed.setVariable(s("OpDate"), filter.period ? 1 : 0);
    if (filter.period) {
        printed.setVariable(s("Dt1"), filter.period->first.toString(s("yyyy/MM/dd")));
        printed.setVariable(s("Dt2"), filter.period->second.toString(s("yyyy/MM/dd")));
    }
    printed.setDataset(s("QKhamRep"), &report);
    return printed;
}

} // namespace Stock
