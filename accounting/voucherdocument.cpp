#include "voucherdocument.h"

#include "kaedtemp.h"

#include "admin/rebuilding.h"
#include "core/currencyrates.h"
#include "core/datasettransaction.h"
#include "core/docnumbering.h"
#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/fixedaccounts.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"

#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/rounding.h"

#include <algorithm>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

VoucherDocument::VoucherDocument(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
    // The names the window and the prints show beside the codes.
    auto addLookup = [](Platform::Dataset &dataset, const QString &name, const QString &key,
                        Platform::Dataset &lookup, const char *lookupKey, const char *result) {
        if (!dataset.findField(name))
            dataset.addLookupField(name, key, &lookup, s(lookupKey), s(result));
    };
    TDataModule1 &dm = dataModule;
    addLookup(dm.fbills, s("BlCurDesc"), s("Bl_cur"), dm.TCurType, "Cur_Code", "Cur_Desc");
    addLookup(dm.fbills, s("BlAcCurDesc"), Core::accountCurrencyColumn(), dm.TCurType,
              "Cur_Code", "Cur_Desc");
    addLookup(dm.fbills, s("BlAcnCurDesc"), s("Bl_AcnCur"), dm.TCurType, "Cur_Code",
              "Cur_Desc");
    addLookup(dm.Checks, s("chbnk1dsk"), s("Ch_Bank"), dm.facmast, "MS_NUM", "MS_DESC");
    addLookup(dm.Checks, s("WBankName"), s("Ch_WBank"), dm.WBANK, "code", "DESC11");
    addLookup(dm.fbills, s("ProjectName"), s("Bl_Project"), dm.Projects, "Num", "Name");
    addLookup(dm.fbills, s("SalesManName"), s("Bl_SaleMan"), dm.facmast, "MS_NUM", "MS_DESC");
}

bool VoucherDocument::isVoucherType(int type)
{
    return type == 57 || type == 58 || type == 65 || type == 66;
}

bool VoucherDocument::open(int type)
{
    TDataModule1 &dm = m_dataModule;
    m_type = type;
    dm.DocType = type;
    Platform::Dataset &documents = dm.fbills;
    if (!m_open) {
        m_previousFilter = documents.filter();
        m_open = true;
    }
    documents.setFilter(s("bl_type=") + QString::number(type));
    if (!documents.isActive())
        documents.open();
    if (!dm.Checks.isActive())
        dm.Checks.open();
    dm.SndfrmOpen = true;
    dm.DiscountAccount = 0;
    if (type == 57 || type == 58) {
        const double discount = Core::FixedAccount(type == 57 ? 20 : 21);
        if (discount > 0)
            dm.DiscountAccount = qint64(discount);
    }
    if (!dm.RefreshCountersOptions()) {
        Platform::messages().showMessage(s("خطأ قراءة العداد ") + QString::number(type));
        return false;
    }
    return true;
}

void VoucherDocument::close()
{
    // The window that opened this one (a bill, the register) gets its own filter back.
    m_dataModule.fbills.setFilter(m_open ? m_previousFilter : QString());
    m_open = false;
    m_dataModule.DiscountAccount = 0;
    m_dataModule.SndfrmOpen = false;
}

bool VoucherDocument::discountShown() const
{
    return (m_type == 57 || m_type == 58) && m_dataModule.DiscountAccount > 0
        && m_dataModule.ShowDiscAmnt;
}

std::optional<QString> VoucherDocument::fixedAccountNotice() const
{
    if (m_type != 57 && m_type != 58)
        return std::nullopt;
    Platform::Connection &db = m_dataModule.connection();
    Platform::Statement cashRow(db, s("SELECT acno, \"desc\" FROM Accnts WHERE no = 1"));
    if (!cashRow.next())
        return std::nullopt;
    const double cashBox = cashRow.value(0).toDouble();
    const QString description = cashRow.value(1).toString();
    const QChar lineBreak = QLatin1Char('\n');
    QString notice;
    bool show = false;
    if (cashBox != 0) {
        Platform::Statement chart(db, s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"));
        chart.bind({{s("a"), cashBox}});
        if (chart.next()) {
            notice += s("رقم حساب [") + description + s("]المسجل في ملف الحسابات ") + lineBreak
                + QString::number(cashBox, 'f', 0) + s("[") + chart.value(0).toString() + s("]")
                + lineBreak + s("سيتم تسجيل قيد النقدية على الحساب المذكور") + lineBreak;
        } else {
            notice += s("رقم حساب [") + description + s("]  غير مسجل في ملف الحسابات  ")
                + lineBreak
                + s("رجاء مراجعة رقم الحساب المذكور في خصائص المجموعة --> الحسابات الثابتة")
                + lineBreak;
            show = true;
        }
    }
    const bool noVoucher = !db.scalar(s("SELECT 1 FROM Fbills WHERE Bl_type = :t LIMIT 1"),
                                      {{s("t"), m_type}}).isValid();
    if (noVoucher) {
        notice += s("قيود الشيكات تسجل على ح/التحصيل أو الدفع في بيانات الشيك") + lineBreak
            + s("للتعديل من خلال خصائص المجموعة --> الحسابات الثابتة");
        show = true;
    }
    if (!show)
        return std::nullopt;
    return notice;
}

void VoucherDocument::fillNewDocument()
{
    m_dataModule.DocType = m_type;
    Platform::Dataset &document = m_dataModule.fbills;
    if (document.field(s("Bl_type")).isNull())
        document.field(s("Bl_type")).setValue(m_type);
    Core::SetNewDocNumber(m_type);
}

double VoucherDocument::number(const char *column) const
{
    return m_dataModule.fbills.field(s(column)).asFloat();
}

void VoucherDocument::setNumber(const char *column, double value)
{
    Platform::Field &field = m_dataModule.fbills.field(s(column));
    if (!field.isNull() && field.asFloat() == value)
        return;
    if (!field.dataset().isEditing())
        field.dataset().edit();
    field.setValue(value);
}

void VoucherDocument::otherFromLocal(const char *local, const char *other, double before)
{
    const double amount = number(local);
    const double accountRate = number("Bl_AcCurPr");
    const double voucherRate = number("Bl_CurPrice");
    if (amount != before) {
        const double rate = accountRate > 0 ? accountRate : voucherRate;
        if (rate > 0)
            setNumber(other, Platform::roundTo(amount / rate, m_dataModule.LocalDecimals));
    } else if (m_dataModule.fbills.field(s(other)).isNull() || number(other) == 0) {
        const double rate = voucherRate > 0 ? voucherRate : accountRate;
        if (rate > 0)
            setNumber(other, amount / rate);
    }
}

void VoucherDocument::localFromOther(const char *local, const char *other)
{
    const double amount = number(other);
    if (amount == 0 || number(local) != 0)
        return;
    const double voucherRate = number("Bl_CurPrice");
    const double rate = voucherRate > 0 ? voucherRate : number("Bl_AcCurPr");
    if (rate > 0)
        setNumber(local, amount * rate);
}

void VoucherDocument::localCashLeft(double before)
{
    otherFromLocal("Bl_vatam", "Bl_vatam2", before);
    sumTotals();
}

void VoucherDocument::foreignCashLeft()
{
    localFromOther("Bl_vatam", "Bl_vatam2");
    sumTotals();
}

void VoucherDocument::localDiscountLeft(double before)
{
    otherFromLocal("Bl_redam", "Bl_redam2", before);
}

void VoucherDocument::foreignDiscountLeft()
{
    localFromOther("Bl_redam", "Bl_redam2");
}

void VoucherDocument::fillChequeAmount(bool localTyped)
{
    Platform::Dataset &line = m_dataModule.Checks;
    if (!Platform::hasCurrentRow(line) || m_dataModule.fbills.field(s("Bl_cur")).asInt() <= 1)
        return;
    const double rate = number("Bl_CurPrice");
    if (rate <= 0)
        return;
    Platform::Field &local = line.field(s("Ch_Amnt1"));
    Platform::Field &other = line.field(s("Ch_Amnt2"));
    Platform::Field &typed = localTyped ? local : other;
    Platform::Field &empty = localTyped ? other : local;
    if (typed.asFloat() == 0 || !(empty.isNull() || empty.asFloat() == 0))
        return;
    if (!line.isEditing())
        line.edit();
    empty.setValue(localTyped ? typed.asFloat() / rate : typed.asFloat() * rate);
}

void VoucherDocument::sumTotals()
{
    Platform::Dataset &document = m_dataModule.fbills;
    Platform::Dataset &lines = m_dataModule.Checks;
    if (!Platform::hasCurrentRow(document))
        return;
    double local = 0;
    double other = 0;
    if (lines.isActive()) {
        // The lines as the dataset shows them: held ones and the one being typed too.
        const int localColumn = lines.field(s("Ch_Amnt1")).index();
        const int otherColumn = lines.field(s("Ch_Amnt2")).index();
        for (int row = 0; row < lines.recordCount(); ++row) {
            local += lines.valueAt(row, localColumn).toDouble();
            other += lines.valueAt(row, otherColumn).toDouble();
        }
    }
    setNumber("Bl_total", local);
    setNumber("Bl_total2", other);
    setNumber("Bl_pay", local + number("Bl_vatam"));
    setNumber("Bl_pay2", other + number("Bl_vatam2"));
}

VoucherDocument::CashBoxCheck VoucherDocument::takeCashBox()
{
    Platform::Dataset &document = m_dataModule.fbills;
    const double cashBox = number("Bl_AcNext");
    if (cashBox == 0)
        return CashBoxCheck::Empty;
    const QVariant currency = m_dataModule.connection().scalar(
        s("SELECT MS_CUR FROM Facmast WHERE MS_NUM = :a"), {{s("a"), cashBox}});
    if (!currency.isValid())
        return CashBoxCheck::Unknown;
    if (!document.isEditing())
        document.edit();
    document.field(s("Bl_AcnCur")).setValue(currency);
    const int cashCurrency = currency.toInt();
    if (cashCurrency == document.field(s("Bl_cur")).asInt())
        document.field(s("Bl_AcnCurPrc")).setValue(document.field(s("Bl_CurPrice")).value());
    else if (cashCurrency == document.field(Core::accountCurrencyColumn()).asInt())
        document.field(s("Bl_AcnCurPrc")).setValue(document.field(s("Bl_AcCurPr")).value());
    document.post();
    return CashBoxCheck::Taken;
}

bool VoucherDocument::hasChequeOperations() const
{
    Platform::Dataset &document = m_dataModule.fbills;
    if (!Platform::hasCurrentRow(document))
        return false;
    return m_dataModule.connection()
        .scalar(s("SELECT 1 FROM Checks WHERE Ch_Flag > 0 AND Ch_BlSerNo = :s LIMIT 1"),
                {{s("s"), document.field(s("Bl_SerNo")).asLongLong()}})
        .isValid();
}

void VoucherDocument::save(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    if (!Platform::hasCurrentRow(document))
        return;
    if (dm.Checks.isActive() && dm.Checks.isEditing()) {
        try {
            dm.Checks.post();
        } catch (const Platform::Abort &) {
            // A line without an amount is dropped by its rule.
        }
    }
    if (number("Bl_AcNext") <= 0 && number("Bl_vatam") > 0)
        throw Platform::RuleError(s("يجب تسجيل رقم الصندوق"));
    sumTotals();
    // A saved voucher prints as an original again.
    if (!document.isEditing())
        document.edit();
    document.field(s("Bl_flag")).setValue(0);
    document.post();
    dm.DocType = document.field(s("Bl_type")).asInt();
    Core::SaveDocument(kaed);
}

void VoucherDocument::refuseWithOperations() const
{
    if (hasChequeOperations())
        throw Platform::RuleError(
            s("لا يمكن إلغاء أو حذف السند قبل إلغاء عمليات الصرف والارجاع التي تمت على الشيكات"));
}

void VoucherDocument::cancel(bool mark)
{
    if (!Platform::hasCurrentRow(m_dataModule.fbills))
        return;
    if (mark)
        refuseWithOperations();
    m_dataModule.BillMarkDeleted(mark);
}

void VoucherDocument::erase()
{
    Platform::Dataset &document = m_dataModule.fbills;
    if (!Platform::hasCurrentRow(document))
        return;
    m_dataModule.DocType = document.field(s("Bl_type")).asInt();
    refuseWithOperations();
    Core::EraseDocument();
}

VoucherDocument::ClosingStep VoucherDocument::closingStep() const
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    ClosingStep step;
    if (!Platform::hasCurrentRow(document)
        || (dm.BrowseMode && !Core::HasDocumentEdits() && !document.isEditing()))
        return step;
    const bool adding = dm.NewRecordMode || document.state() == Platform::DatasetState::Insert
        || Platform::Dataset::isProvisionalKey(document.currentKey());
    const bool cashBox = number("Bl_AcNext") > 0;
    const bool cash = number("Bl_vatam") > 0;
    if (!adding) {
        // A stored voucher stays; only what was changed since is saved or given up.
        if (cashBox || !cash) {
            step.action = Closing::Save;
        } else {
            step.action = Closing::Drop;
            step.message = s("يجب تسجيل رقم الصندوق");
        }
        return step;
    }
    step.action = Closing::Drop;
    if (number("Bl_acno") <= 0)
        step.message = s("رقم الحساب غير مسجل سيتم إلغاء السند");
    else if (number("Bl_pay") == 0)
        step.message = s("مبلغ السند صفر لا يمكن التسجيل سيتم إلغائة");
    else if (!cashBox && cash)
        step.message = s("تنبيه : سيتم حذف السند ح/الصندوق غير مسجل");
    else
        step.action = Closing::Save;
    return step;
}

QString VoucherDocument::amountInWords() const
{
    const int currency = m_dataModule.fbills.field(s("Bl_cur")).asInt();
    const int code = currency > 0 ? currency : 1;
    return m_dataModule.ArabicTafqeet(code == 1 ? number("Bl_pay") : number("Bl_pay2"), code);
}

void VoucherDocument::setPrintVariables(Platform::Report &report)
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    report.setDataset(s("fbills"), &document);
    report.setDataset(s("Checks"), &dm.Checks);
    const int type = document.field(s("Bl_type")).asInt();
    Platform::Statement names(dm.connection(), s("SELECT \"Desc\", DescEng FROM Counters "
                                                 "WHERE Counter_No = :t"));
    names.bind({{s("t"), type}});
    if (names.next()) {
        report.setVariable(s("title"), names.value(0).toString());
        report.setVariable(s("titleng"), names.value(1).toString());
    } else {
        Platform::messages().critical(s("لم أستطيع قراءة عداد الفاتورة"), s("خطأ فني 1001"));
    }
    report.setVariable(s("NoInWords"), amountInWords());
    const bool cancelled = document.field(s("Deleted")).asBool();
    const bool printed = document.field(s("Bl_flag")).asInt() != 0;
    report.setVariable(s("orgarb"), cancelled ? s("ملغي") : printed ? s("صـورة") : s("أصــل"));
    report.setVariable(s("orgeng"), cancelled ? s("Deleted") : printed ? s("Copy") : s("Original"));
    report.setVariable(s("curncy"), Core::LocalCurrencyName());
    report.setVariable(s("AcTiT"), number("Bl_vatam") != 0 ? 1 : 0);
    report.printed = [this] { markPrinted(); };
}

Platform::Report VoucherDocument::printReport()
{
    TDataModule1 &dm = m_dataModule;
    if (dm.BillPrintSmall && number("Bl_total") == 0) {
        // A cash-only voucher on the small receipt, which leaves the printed mark alone.
        Platform::Report report = Platform::Report::fromTemplate(s("frSandPrintSmall"));
        report.setDataset(s("fbills"), &dm.fbills);
        report.setVariable(s("title"),
                           dm.connection().scalar(s("SELECT \"Desc\" FROM Counters "
                                                    "WHERE Counter_No = :t"),
                                                  {{s("t"), dm.fbills.field(s("Bl_type")).value()}})
                               .toString());
        report.setVariable(s("Cur"), std::max(1, dm.fbills.field(s("Bl_cur")).asInt()));
        return report;
    }
    Platform::Report report =
        Platform::Report::fromTemplate(dm.A5Paper ? s("SandPrintA5") : s("SandPrint"));
    setPrintVariables(report);
    return report;
}

Platform::Report VoucherDocument::printWithEntryReport(KaedTemp &lines)
{
    TDataModule1 &dm = m_dataModule;
    Platform::Report report = Platform::Report::fromTemplate(s("SandKaedPrint"));
    setPrintVariables(report);
    // The voucher's own entry: the one it names, else its first entry that is no operation on
    // its cheques.
    const qint64 serial = dm.fbills.field(s("Bl_SerNo")).asLongLong();
    QVariant entry = dm.connection().scalar(
        s("SELECT Dl_SerNo FROM AcDaly WHERE Dl_SerNo = :r AND Dl_BlSerNo = :s"),
        {{s("r"), dm.fbills.field(s("Bl_rcrd")).value()}, {s("s"), serial}});
    if (!entry.isValid())
        entry = dm.connection().scalar(
            s("SELECT min(Dl_SerNo) FROM AcDaly WHERE Dl_BlSerNo = :s "
              "AND ifnull(Dl_note2, 0) NOT IN (111, 112, 113, 114)"), {{s("s"), serial}});
    if (!dm.AcDaly.isActive())
        dm.AcDaly.open();
    dm.AcDaly.locate(s("Dl_SerNo"), entry);
    lines.create();
    lines.build(entry.toLongLong());
    report.setDataset(s("AcDaly"), &dm.AcDaly);
    report.setDataset(s("KaedTmp"), &lines.rows());
    return report;
}

Platform::Report VoucherDocument::billOfExchangeReport()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Report report = Platform::Report::fromTemplate(s("ComplhA5L"));
    report.setDataset(s("fbills"), &dm.fbills);
    report.setDataset(s("Checks"), &dm.Checks);
    const int currency = std::max(1, dm.fbills.field(s("Bl_cur")).asInt());
    report.setVariable(s("GroupName"), dm.CurGroupName);
    report.setVariable(s("ChkLocAmInWords"),
                       dm.ArabicTafqeet(dm.Checks.field(s("Ch_Amnt1")).asFloat(), currency));
    report.setVariable(s("curncy"), Core::LocalCurrencyName());
    report.printed = [this] { markPrinted(); };
    return report;
}

int VoucherDocument::printList(const QList<qint64> &serials,
                               const std::function<void(Platform::Report &)> &print)
{
    Platform::Dataset &document = m_dataModule.fbills;
    if (!document.isActive())
        return 0;
    const qint64 shown = Platform::hasCurrentRow(document) ? document.currentKey() : 0;
    int printed = 0;
    for (qint64 serial : serials) {
        if (!document.locate(s("Bl_SerNo"), serial))
            continue;
        Platform::Report report = printReport();
        print(report);
        ++printed;
    }
    if (shown != 0)
        document.locate(s("Bl_SerNo"), shown);
    return printed;
}

void VoucherDocument::markPrinted()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    if (!Platform::hasCurrentRow(document) || document.isEditing() || number("Bl_flag") == 1
        || Platform::Dataset::isProvisionalKey(document.currentKey()))
        return;
    Core::DatasetTransaction tx(dm.connection(), {&document});
    document.edit();
    document.field(s("Bl_flag")).setValue(1);
    document.post();
    tx.commit();
}

std::optional<QString> ResaveVoucher(qint64 serial, int type)
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    TDataModule1 &dm = *DataModule1;
    if (!dm.Checks.isActive())
        dm.Checks.open();
    VoucherDocument voucher(dm);
    voucher.open(type);
    std::optional<QString> refusal;
    try {
        refusal = Core::ResaveDocument(serial, {type},
                                       [&voucher](Core::TAcntKaed &kaed) { voucher.save(kaed); });
    } catch (...) {
        voucher.close();
        throw;
    }
    voucher.close();
    return refusal;
}

void registerVoucherReposting()
{
    Admin::RegisterDocumentResave({57, 58}, ResaveVoucher);
}

} // namespace Accounting
