/*
 * Builds the reports of the current document. One private builder checks that a document is there,
 * takes the titles from its type's counter, sets the shared variables and attaches the document's
 * dataset. The public functions choose the layout by document type or paper option, and those
 * whose layouts print lines attach the line dataset afterwards. The datasets handed over are the
 * data module's own, not copies made here.
 */
#include "documentprint.h"

#include "billprint.h"
#include "documentrules_p.h"
#include "expensebill.h"
#include "notesave.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Documents {

using namespace Rules;

namespace {

// A report of the current document of `layout` with the variables every one of them reads.
Platform::Report documentReport(const QString &layout)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive() || document.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("a report needs a document"));
    dm.RefreshCountersOptions();
    const int type = document.field(text("Bl_type")).asInt();
    Platform::Statement counter(dm.connection(), text("SELECT \"Desc\", DescEng FROM Counters "
                                                      "WHERE Counter_No = :t"));
    // Both titles come from this row, Desc for title and DescEng for titleng, so a type without a
    // counter stops here before a template is loaded.
    counter.bind({{text("t"), type}});
    if (!counter.next())
        throw Platform::RuleError(text("لم أستطيع قراءة عداد الفاتورة"));
    Platform::Report report = Platform::Report::fromTemplate(layout);
    report.setVariable(text("title"), counter.value(0));
    report.setVariable(text("titleng"), counter.value(1));
    // Only a cancelled document of type 50 has its mark replaced; other types keep the mark chosen
    // from Bl_flag even when Deleted is set.
    const bool cancelled = document.field(text("Deleted")).asBool();
    CopyMark mark = billCopyMark(document.field(text("Bl_flag")).asInt(), false);
    if (cancelled && type == 50)
        mark = {text("ملغي"), QStringLiteral("Deleted")};
    report.setVariable(text("orgarb"), mark.arabic);
    report.setVariable(text("orgeng"), mark.english);
    const int currency = document.field(text("Bl_cur")).asInt();
    report.setVariable(text("NoInWords"),
                       dm.ArabicTafqeet(document.field(text("Bl_pay")).asFloat(), currency));
    // A currency code of 0 or less is looked up as code 1, so Bl_cur 0 prints the name of currency
    // 1 and Bl_cur 3 that of currency 3.
    report.setVariable(text("curncy"),
                       dm.connection().scalar(text("SELECT Cur_Desc FROM CurTypes "
                                                   "WHERE Cur_Code = :c"),
                                              {{text("c"), currency <= 0 ? 1 : currency}}));
    report.setDataset(text("fbills"), &document);
    // The amounts in the decimals the window shows them in.
    report.printAsShown(text("fbills"));
    return report;
}

} // namespace

Platform::Report noteReport()
{
    const int type = module().fbills.field(text("Bl_type")).asInt();
    return documentReport(isDiscountVoucher(type) ? text("DiscnPrint") : text("IsharPrint"));
}

Platform::Report declarationReport()
{
    Platform::Report report = documentReport(text("BayanPrint"));
    report.setDataset(text("Fborder"), &module().fborder);
    report.printAsShown(text("Fborder"));
    return report;
}

Platform::Report expenseBillReport()
{
    TDataModule1 &dm = module();
    // Fields already present are skipped, so this can run before each print whether or not a
    // window has added them.
    AddExpenseLookupFields(dm);
    // The names of the expense accounts show while the chart is open.
    if (!dm.facmast.isActive())
        dm.facmast.open();
    // The layout name below is worked out before documentReport runs its own refresh, so the
    // options are refreshed here for A5Paper to be read afterwards.
    dm.RefreshCountersOptions();
    Platform::Report report =
        documentReport(dm.A5Paper ? text("ExpBillPrintA5") : text("ExpBillPrint"));
    report.setDataset(text("FbExAcNext"), &dm.BlAcNext);
    return report;
}

} // namespace Documents
