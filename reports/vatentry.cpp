/*
 * Holds the rules for documents entered by their amounts instead of item lines, working on the
 * current row of DataModule1->fbills. VatEntry derives net, VAT and total from the figure typed
 * and then saves, erases or closes the document; PreviousYear does the saving and closing for
 * documents marked "Old", in a transaction of its own; VatEntryList reads the documents of a type
 * with their sums. The Save functions check first and write afterwards, refusing with a
 * Platform::RuleError whose text is meant for the user. They share DocType, NewRecordMode and
 * BrowseMode with the rest of the program through the data module, and set the two modes here only
 * once the writing is done.
 */
#include "vatentry.h"

#include "documents/amounttotals.h"
#include "documents/documentsave.h"

#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formlockrules.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/errors.h"

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TDataModule1 &module()
{
    return *DataModule1;
}

// Puts the row in edit mode only for a real difference, so computing the same amounts again does
// not turn an untouched document into an edited one.
void setIfChanged(Platform::Dataset &row, const char *name, const QVariant &value)
{
    Platform::Field &field = row.field(s(name));
    if (field.value() == value)
        return;
    if (!row.isEditing())
        row.edit();
    field.setValue(value);
}

} // namespace

namespace VatEntry {

// A closed line dataset counts as having no lines.
bool HasItemLines()
{
    Platform::Dataset &lines = module().fborder;
    return lines.isActive() && !lines.isEmpty();
}

// Fills all amounts of the document from the one typed. A document with item lines is left alone,
// as its amounts belong to the lines.
void ApplyAmounts(Typed typed, bool inclusive)
{
    Platform::Dataset &document = module().fbills;
    if (!document.isActive() || document.isEmpty() || HasItemLines())
        return;
    const Documents::AmountTotalsInput input = Documents::currentAmountInput();
    // 0 and 100 themselves are accepted. The throw comes before the first field is written, so a
    // refused percent leaves the amounts as they were.
    if (input.vatPercent < 0 || input.vatPercent > 100)
        throw Platform::RuleError(s("نسبة الضريبة يجب أن تكون من 0 إلى 100"));
    // A typed amount that includes VAT is the total: it stays what the user typed.
    const Documents::AmountTotals amounts = typed == Typed::Net && !inclusive
        ? Documents::amountsFromNet(document.field(s("Bl_ntotal")).asFloat(), input)
        : Documents::amountsFromTotal(typed == Typed::Net ? document.field(s("Bl_ntotal")).asFloat()
                                                          : document.field(s("Bl_pay")).asFloat(),
                                      input);
    // Bl_total takes the same figure as Bl_ntotal, and the fields ending in 2 repeat the first
    // five. A change to one of these ten lines usually needs its partner changed too.
    setIfChanged(document, "Bl_ntotal", amounts.net);
    setIfChanged(document, "Bl_total", amounts.net);
    setIfChanged(document, "Bl_redam", 0.0);
    setIfChanged(document, "Bl_vatam", amounts.vat);
    setIfChanged(document, "Bl_pay", amounts.payable);
    setIfChanged(document, "Bl_ntotal2", amounts.net);
    setIfChanged(document, "Bl_total2", amounts.net);
    setIfChanged(document, "Bl_redam2", 0.0);
    setIfChanged(document, "Bl_vatam2", amounts.vat);
    setIfChanged(document, "Bl_pay2", amounts.payable);
}

void Save(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive() || document.isEmpty())
        return;
    // Taken from the row itself, so that the steps after it work with this document's type even if
    // another was current.
    dm.DocType = document.field(s("Bl_type")).asInt();
    if (!Documents::DocumentNeedsSave())
        return;
    if (document.field(s("Bl_acno")).asFloat() == 0)
        throw Platform::RuleError(s("يجب تسجيل رقم الحساب"));
    if (document.field(s("Bl_pay")).asFloat() == 0)
        throw Platform::RuleError(s("الفاتورة بدون مبالغ لا يمكن حفطها"));
    const int currency = dm.connection()
                             .scalar(s("SELECT MS_CUR FROM Facmast WHERE MS_NUM = :a"),
                                     {{s("a"), document.field(s("Bl_acno")).value()}})
                             .toInt();
    // Currency codes above 1 need a rate: code 3 with a Bl_AcCurPr of 0 is refused, while code 1
    // passes without one.
    if (currency > 1 && document.field(s("Bl_AcCurPr")).asFloat() <= 0) {
        const QString name = dm.connection()
                                 .scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                                         {{s("c"), currency}})
                                 .toString();
        throw Platform::RuleError(s("يجب ادخال سعر عملة الحساب") + QLatin1Char('\n') + name);
    }
    Documents::RequireDocumentMayChange();
    // Bills with item lines take the ordinary bill path and return before the mode changes below.
    if (HasItemLines()) {
        Documents::SaveBill(kaed);
        return;
    }
    if (document.isEditing())
        document.post();
    Core::SaveDocument(kaed);
    // Reached only when SaveDocument did not throw, so after a failed save a new document still
    // counts as new.
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

// Asks the user nothing; the window confirms before calling. The lock is checked before anything
// is touched.
void Erase()
{
    TDataModule1 &dm = module();
    if (!dm.fbills.isActive() || dm.fbills.isEmpty())
        return;
    if (!Core::DocumentMayChange(dm))
        throw Platform::RuleError(s("المستند مقفل ولا يمكن تعديله"));
    dm.RefreshCountersOptions();
    Core::EraseDocument();
}

// The first function returns the reason not to save, or an empty text, where Save would throw for
// the same two cases. The missing currency rate is found by Save alone.
Documents::BillCloseResult Close(Core::TAcntKaed &kaed)
{
    return Documents::CloseDocument(
        kaed,
        [] {
            Platform::Dataset &document = module().fbills;
            if (document.field(s("Bl_acno")).asFloat() == 0)
                return s("يجب تسجيل رقم الحساب");
            if (document.field(s("Bl_pay")).asFloat() == 0)
                return s("الفاتورة بدون مبالغ لا يمكن حفطها");
            return QString();
        },
        Save);
}

} // namespace VatEntry

namespace PreviousYear {

// Save writes this value to Bl_Car and VatEntryList filters by it, so a different text would no
// longer match the rows already stored.
QString mark()
{
    return s("Old");
}

// A duplicate has the same type, number and account: number 15 may exist for account 500 and again
// for account 600. The row's own serial is excluded, and the check is made for new documents only.
bool DuplicatesAnother()
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!dm.NewRecordMode || !document.isActive() || document.isEmpty())
        return false;
    return dm.connection()
        .scalar(s("SELECT 1 FROM Fbills WHERE Bl_type = :t AND Bl_num = :n AND Bl_acno = :a "
                  "AND Bl_SerNo <> :s"),
                {{s("t"), document.field(s("Bl_type")).value()},
                 {s("n"), document.field(s("Bl_num")).value()},
                 {s("a"), document.field(s("Bl_acno")).value()},
                 {s("s"), document.field(s("Bl_SerNo")).value()}})
        .isValid();
}

namespace {

// The first check a document fails, empty when it passes.
QString refusal()
{
    // Save throws this text and Close hands the function to CloseDocument, so both refuse for the
    // same reasons. The order decides which message appears when several checks fail.
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    const QVariant account = document.field(s("Bl_acno")).value();
    if (account.toDouble() == 0)
        return s("يجب تسجيل رقم الحساب");
    // Reading through a statement tells an account that is not in Facmast from one whose MS_CUR is
    // empty or 0.
    Platform::Statement chart(dm.connection(), s("SELECT MS_CUR FROM Facmast WHERE MS_NUM = :a"));
    chart.bind({{s("a"), account}});
    if (!chart.next())
        return s("رقم الحساب غير مسجل");
    const int currency = chart.value(0).toInt();
    if (DuplicatesAnother())
        return s("تكرار .. رقم الفاتورة ورقم الحساب");
    if (currency > 1 && document.field(s("Bl_AcCurPr")).asFloat() <= 0) {
        const QString name = dm.connection()
                                 .scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                                         {{s("c"), currency}})
                                 .toString();
        return s("يجب ادخال سعر عملة الحساب") + QLatin1Char('\n') + name;
    }
    if (document.field(s("Bl_pay")).asFloat() == 0)
        return s("الفاتورة بدون مبالغ لا يمكن حفطها");
    return QString();
}

} // namespace

void Save()
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive() || document.isEmpty())
        return;
    const int type = document.field(s("Bl_type")).asInt();
    dm.DocType = type;
    if (!Documents::DocumentNeedsSave())
        return;
    if (const QString refused = refusal(); !refused.isEmpty())
        throw Platform::RuleError(refused);
    Documents::RequireDocumentMayChange();
    // Kept in a local so that the right asked for and the counter update below rest on the same
    // answer.
    const bool isNew = dm.NewRecordMode;
    Core::RequireDocAction(type, isNew ? Core::DocAction::Add : Core::DocAction::Edit);
    // The mark, the document's edits and the counter belong together: an exception before commit()
    // means that none of them is committed.
    Platform::TransactionGuard transaction(dm.connection());
    if (document.field(s("Bl_Car")).asString() != mark()) {
        if (!document.isEditing())
            document.edit();
        document.field(s("Bl_Car")).setValue(mark());
    }
    if (document.isEditing())
        document.post();
    Core::ApplyDocumentEdits();
    // The last number only goes up: with LNo at 120, saving 118 changes nothing, and saving 121
    // stores 121 with its date. An empty LNo takes any number, and editing an old document never
    // touches the counter.
    if (isNew)
        dm.connection().execute(
            s("UPDATE Counters SET LNo = :n, LDate = :d WHERE Counter_No = :t "
              "AND (LNo IS NULL OR LNo < :n)"),
            {{s("n"), document.field(s("Bl_num")).value()},
             {s("d"), document.field(s("Bl_date")).value()}, {s("t"), type}});
    transaction.commit();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

// CloseDocument expects a TAcntKaed and a save that accepts one; this Save needs neither, so an
// empty object fills the place.
Documents::BillCloseResult Close()
{
    Core::TAcntKaed unused;
    return Documents::CloseDocument(unused, refusal, [](Core::TAcntKaed &) { Save(); });
}

} // namespace PreviousYear

// Prepares one query whose filters can be switched off by parameters: :pDt9 = 9 lets every date
// through and :pOld = 0 ignores the mark. The data module is held by reference and must outlive
// the list.
VatEntryList::VatEntryList(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("QVKdBills"));
    m_rows.setSql(s("SELECT Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Bl_ntotal, "
                    "Bl_vatpc, Bl_vatam, Bl_pay, Bl_Year, Bl_Month, Deleted FROM Fbills "
                    "WHERE (Bl_type = :ptp) AND ((Bl_date >= :pBgdt AND Bl_date < :pAfter) "
                    "OR (:pDt9 = 9)) AND (:pOld = 0 OR Bl_Car = :pMark) "
                    "ORDER BY Bl_date, Bl_num, Bl_SerNo"));
    m_rows.beforeOpen = [this](Platform::Dataset &rows) {
        m_dataModule.showMoney(rows, {s("Bl_ntotal"), s("Bl_vatam"), s("Bl_pay")});
    };
}

VatEntryList::~VatEntryList()
{
    m_rows.close();
}

int VatEntryList::open(int type, std::optional<std::pair<QDate, QDate>> period,
                       bool previousYear)
{
    // A period of 1 to 31 March gives :pBgdt 1 March and :pAfter 1 April, so entries with a time
    // on the last day are included. Without a period both dates are the same day, which matches
    // nothing, and :pDt9 lets all rows in.
    const Platform::Params params{
        {s("ptp"), type},
        {s("pOld"), previousYear ? 1 : 0},
        {s("pMark"), PreviousYear::mark()},
        {s("pBgdt"), period ? period->first : QDate(1900, 1, 1)},
        {s("pAfter"), period ? period->second.addDays(1) : QDate(1900, 1, 1)},
        {s("pDt9"), period ? 0 : 9}};
    m_rows.close();
    m_rows.params() = params;
    m_rows.open();
    // Repeats the WHERE of the row query with the same parameters, so the two must be changed
    // together or the sums will not fit the list. A negative Bl_vatam counts as zero-rated, and a
    // null one enters neither group. SQLite's total() gives 0.0 where sum() would give null.
    Platform::Statement sums(m_dataModule.connection(),
                             s("SELECT total(CASE WHEN Bl_vatam > 0 THEN Bl_ntotal END), "
                               "total(CASE WHEN Bl_vatam > 0 THEN Bl_vatam END), "
                               "total(CASE WHEN Bl_vatam > 0 THEN Bl_pay END), "
                               "total(CASE WHEN Bl_vatam <= 0 THEN Bl_ntotal END), "
                               "total(CASE WHEN Bl_vatam <= 0 THEN Bl_vatam END), "
                               "total(CASE WHEN Bl_vatam <= 0 THEN Bl_pay END) FROM Fbills "
                               "WHERE (Bl_type = :ptp) AND ((Bl_date >= :pBgdt "
                               "AND Bl_date < :pAfter) OR (:pDt9 = 9)) "
                               "AND (:pOld = 0 OR Bl_Car = :pMark)"));
    sums.bind(params);
    // The sums are replaced only when rows were found, so a caller must look at the returned count
    // before using them, as TVatKaedF::refreshList does.
    if (sums.next() && m_rows.recordCount() > 0) {
        m_taxed = {sums.value(0).toDouble(), sums.value(1).toDouble(), sums.value(2).toDouble()};
        m_zeroRated = {sums.value(3).toDouble(), sums.value(4).toDouble(),
                       sums.value(5).toDouble()};
    }
    return m_rows.recordCount();
}

} // namespace Reports
