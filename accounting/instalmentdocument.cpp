/*
 * Edits instalment documents on two datasets shared through the data module: the current fbills
 * row is the document and the Checks rows are its instalments. open() must come first, since it
 * filters fbills on one type and remembers it. The amount to split sits in Bl_vatam, the count in
 * Bl_Year and the period in Bl_IncVat; buildSchedule() turns them into Checks rows and sumTotals()
 * adds those rows up into Bl_pay and Bl_pay2. Bl_flag carries the printed state: save() resets it
 * to 0 and the report's printed callback sets it to 1.
 */
#include "instalmentdocument.h"

#include "core/currencyrates.h"
#include "core/datasettransaction.h"
#include "core/docnumbering.h"
#include "core/fixedaccounts.h"
#include "core/documentlinks.h"
#include "core/postings.h"
#include "core/tacntkaed.h"
#include "core/tdatamodule1.h"

#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/rounding.h"

#include <algorithm>

#include <cmath>

namespace Accounting {

namespace {

// Decodes as UTF-8 because the messages and report texts below are Arabic literals.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Steps once from the previous due date. Other returns the date unchanged, so a whole schedule of
// that period falls on the document's date.
QDate nextDue(const QDate &from, InstalmentPeriod period)
{
    switch (period) {
    case InstalmentPeriod::Monthly:
        return from.addMonths(1);
    case InstalmentPeriod::Weekly:
        return from.addDays(7);
    case InstalmentPeriod::Fortnightly:
        return from.addDays(15);
    case InstalmentPeriod::TenDays:
        return from.addDays(10);
    case InstalmentPeriod::Other:
        break;
    }
    return from;
}

// Writes only a real change, so recomputing the same total does not put the dataset into edit
// state. A null field is written even when the value is 0.
void setNumber(Platform::Field &field, double value)
{
    if (!field.isNull() && field.asFloat() == value)
        return;
    if (!field.dataset().isEditing())
        field.dataset().edit();
    field.setValue(value);
}

} // namespace

// For 100 in 3 parts at 2 decimals, each is 33.33, given reaches 66.66 and the last part is 33.34.
std::vector<Instalment> instalmentSchedule(double amount, int count, InstalmentPeriod period,
                                           const QDate &date, int decimals)
{
    std::vector<Instalment> schedule;
    // The amount is tested after rounding: 0.004 at 2 decimals counts as 0 and gives no schedule.
    if (count <= 0 || Platform::roundTo(amount, decimals) <= 0)
        return schedule;
    const double each = Platform::roundTo(amount / count, decimals);
    double given = 0;
    QDate due = date;
    for (int number = 1; number <= count; ++number) {
        // Counts on from the previous due date, not from the start: monthly from 31 January of a
        // common year gives 28 February, then 28 March.
        due = nextDue(due, period);
        const double part = number == count ? Platform::roundTo(amount - given, decimals) : each;
        given += part;
        schedule.push_back({number, part, due});
    }
    return schedule;
}

InstalmentDocument::InstalmentDocument(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
}

// The type filter and DocType are set before the options are read, and they stay set when this
// returns false; close() is what removes the filter.
bool InstalmentDocument::open(int type)
{
    TDataModule1 &dm = m_dataModule;
    m_type = type;
    dm.DocType = type;
    dm.fbills.setFilter(s("bl_type=") + QString::number(type));
    if (!dm.fbills.isActive())
        dm.fbills.open();
    if (!dm.Checks.isActive())
        dm.Checks.open();
    if (!dm.RefreshCountersOptions()) {
        Platform::messages().showMessage(s("خطأ قراءة العداد ") + QString::number(type));
        return false;
    }
    return true;
}

// Lifts the type filter but leaves fbills and Checks open, as other code shares them.
void InstalmentDocument::close()
{
    m_dataModule.fbills.setFilter(QString());
}

double InstalmentDocument::number(const char *column) const
{
    return m_dataModule.fbills.field(s(column)).asFloat();
}

// A type already on the row is kept. The period is stored in Bl_IncVat as the enum's number, which
// buildSchedule() reads back.
void InstalmentDocument::fillNewDocument()
{
    m_dataModule.DocType = m_type;
    Platform::Dataset &document = m_dataModule.fbills;
    if (document.field(s("Bl_type")).isNull())
        document.field(s("Bl_type")).setValue(m_type);
    document.field(s("Bl_IncVat")).setValue(int(InstalmentPeriod::Monthly));
    Core::SetNewDocNumber(m_type);
}

// Overwrites the amounts with the stored balances of account Bl_acno; when Facmast has no such
// account they keep their values. Balances of -500 and 500 both give 500, as the amount to split
// must be above 0.
void InstalmentDocument::takeAccountBalance()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    if (!Platform::hasCurrentRow(document))
        return;
    Platform::Statement balance(dm.connection(), s("SELECT MS_LBAL, MS_LBAL2 FROM Facmast "
                                                   "WHERE MS_NUM = :a"));
    balance.bind({{s("a"), number("Bl_acno")}});
    if (!balance.next())
        return;
    setNumber(document.field(s("Bl_vatam")), std::abs(balance.value(0).toDouble()));
    setNumber(document.field(s("Bl_vatam2")), std::abs(balance.value(1).toDouble()));
}

// Existing lines are left alone, so a second call returns 0 instead of doubling the schedule. Both
// refusals come before the first post, so a refused document is still as the user left it.
int InstalmentDocument::buildSchedule()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    Platform::Dataset &lines = dm.Checks;
    if (!Platform::hasCurrentRow(document) || (lines.isActive() && lines.recordCount() > 0))
        return 0;
    const int count = document.field(s("Bl_Year")).asInt();
    if (count <= 0)
        throw Platform::RuleError(s("يجب تحديد عدد الأقساط"));
    const double amount = number("Bl_vatam");
    const int period = document.field(s("Bl_IncVat")).asInt();
    // A stored period outside 0 to 4 is treated as Other instead of being cast to a value the enum
    // lacks.
    const std::vector<Instalment> schedule = instalmentSchedule(
        amount, count, period >= 0 && period <= 4 ? InstalmentPeriod(period)
                                                  : InstalmentPeriod::Other,
        document.field(s("Bl_date")).asDate(), 2);
    // The count has been checked above, so an empty schedule here can only mean an amount that
    // rounds to 0 or less.
    if (schedule.empty())
        throw Platform::RuleError(s("يجب تحديد مبلغ التقسيط"));
    if (document.isEditing())
        document.post();
    if (!lines.isActive())
        lines.open();
    for (const Instalment &instalment : schedule) {
        lines.append();
        lines.field(s("Ch_Num")).setValue(instalment.number);
        lines.field(s("Ch_Amnt1")).setValue(instalment.amount);
        lines.field(s("Ch_EsDate")).setValue(instalment.due);
        lines.post();
    }
    // May put the document, posted above, back into edit state, because the new totals are written
    // to its row.
    sumTotals();
    return int(schedule.size());
}

// Reads the rows by index, so the current instalment does not move under the user. An empty amount
// counts as 0, and with Checks closed both totals become 0.
void InstalmentDocument::sumTotals()
{
    Platform::Dataset &document = m_dataModule.fbills;
    Platform::Dataset &lines = m_dataModule.Checks;
    if (!Platform::hasCurrentRow(document))
        return;
    double local = 0;
    double other = 0;
    if (lines.isActive()) {
        const int localColumn = lines.field(s("Ch_Amnt1")).index();
        const int otherColumn = lines.field(s("Ch_Amnt2")).index();
        for (int row = 0; row < lines.recordCount(); ++row) {
            local += lines.valueAt(row, localColumn).toDouble();
            other += lines.valueAt(row, otherColumn).toDouble();
        }
    }
    setNumber(document.field(s("Bl_pay")), Platform::roundTo(local, m_dataModule.LocalDecimals));
    setNumber(document.field(s("Bl_pay2")), Platform::roundTo(other, m_dataModule.LocalDecimals));
}

// Asks the database and not the Checks dataset, so payments recorded elsewhere count and unsaved
// changes here do not. Any row found makes the scalar valid; none leaves it invalid.
bool InstalmentDocument::hasPaidInstalments() const
{
    Platform::Dataset &document = m_dataModule.fbills;
    if (!Platform::hasCurrentRow(document))
        return false;
    return m_dataModule.connection()
        .scalar(s("SELECT 1 FROM Checks WHERE Ch_Flag > 0 AND Ch_BlSerNo = :s LIMIT 1"),
                {{s("s"), document.field(s("Bl_SerNo")).asLongLong()}})
        .isValid();
}

// The order matters: the pending instalment is posted first so that the totals include it, and the
// document is posted before Core::SaveDocument() runs.
void InstalmentDocument::save()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    if (!Platform::hasCurrentRow(document))
        return;
    if (dm.Checks.isActive() && dm.Checks.isEditing()) {
        // Only Abort is swallowed; any other error leaves save() before the document is touched.
        try {
            dm.Checks.post();
        } catch (const Platform::Abort &) {
            // An instalment without an amount is dropped by its rule.
        }
    }
    sumTotals();
    if (!document.isEditing())
        document.edit();
    // A saved document counts as unprinted again, so its next print is headed as the original.
    document.field(s("Bl_flag")).setValue(0);
    document.post();
    dm.DocType = m_type;
    // Handed over without any lines added, which is why saving posts no entry.
    Core::TAcntKaed kaed;
    Core::SaveDocument(kaed);
}

// Throws instead of returning a result, so callers run it before they change anything.
void InstalmentDocument::refuseWhenPaid() const
{
    if (hasPaidInstalments())
        throw Platform::RuleError(
            s("لا يمكن إلغاء أو حذف السند قبل إلغاء تسديد الأقساط التي تمت عليه"));
}

void InstalmentDocument::cancel(bool mark)
{
    if (!Platform::hasCurrentRow(m_dataModule.fbills))
        return;
    // Restoring skips the check; only marking the document as cancelled can be refused.
    if (mark)
        refuseWhenPaid();
    m_dataModule.BillMarkDeleted(mark);
}

void InstalmentDocument::erase()
{
    if (!Platform::hasCurrentRow(m_dataModule.fbills))
        return;
    // DocType is shared by the data module's users and may have changed since open(), so it is set
    // again before Core erases.
    m_dataModule.DocType = m_type;
    refuseWhenPaid();
    Core::EraseDocument();
}

// Expects a current row in fbills, as its fields are read without a check. The report works on the
// live datasets, and its original or copy heading is fixed when it is built, not when it is
// printed.
Platform::Report InstalmentDocument::printReport()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    Platform::Report report = Platform::Report::fromTemplate(s("KistSandPrint"));
    report.setDataset(s("fbills"), &document);
    report.setDataset(s("Checks"), &dm.Checks);
    // A currency of 0 or below is taken as 1, the local one, so the words then come from Bl_pay.
    const int currency = std::max(1, document.field(s("Bl_cur")).asInt());
    report.setVariable(s("NoInWords"),
                       dm.ArabicTafqeet(currency == 1 ? number("Bl_pay") : number("Bl_pay2"),
                                        currency));
    Platform::Statement names(dm.connection(), s("SELECT \"Desc\", DescEng FROM Counters "
                                                 "WHERE Counter_No = :t"));
    names.bind({{s("t"), m_type}});
    if (names.next()) {
        report.setVariable(s("title"), names.value(0).toString());
        report.setVariable(s("titleng"), names.value(1).toString());
    } else {
        // The report is still returned after this message, just without title and titleng.
        Platform::messages().critical(s("لم أستطيع قراءة عداد الفاتورة"), s("خطأ فني 1001"));
    }
    const bool printed = document.field(s("Bl_flag")).asInt() != 0;
    report.setVariable(s("orgarb"), printed ? s("صـورة") : s("أصــل"));
    report.setVariable(s("orgeng"), printed ? s("Copy") : s("Original"));
    report.setVariable(s("curncy"), Core::LocalCurrencyName());
    // With a fixed cash box the counter account is blanked and AcTiT is 0; otherwise the account
    // is passed with AcTiT 1.
    const bool cashBoxFixed = Core::FixedAccount(1) != 0;
    report.setVariable(s("AcNextNo"), cashBoxFixed ? QVariant(QString())
                                                   : document.field(s("Bl_AcNext")).value());
    report.setVariable(s("AcTiT"), cashBoxFixed ? 0 : 1);
    // Runs later and captures this, so the InstalmentDocument must outlive the report. It looks at
    // the row current at that time and skips one being edited, whose unsaved input would otherwise
    // be posted, one already marked, and one whose key is still provisional.
    report.printed = [this] {
        Platform::Dataset &shown = m_dataModule.fbills;
        if (!Platform::hasCurrentRow(shown) || shown.isEditing() || number("Bl_flag") == 1
            || Platform::Dataset::isProvisionalKey(shown.currentKey()))
            return;
        Core::DatasetTransaction tx(m_dataModule.connection(), {&shown});
        shown.edit();
        shown.field(s("Bl_flag")).setValue(1);
        shown.post();
        tx.commit();
    };
    return report;
}

} // namespace Accounting
