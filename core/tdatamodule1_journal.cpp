// Journal, cheque, extra-line and small-table rules of the main data module.

#include "tdatamodule1.h"

#include "businessrules_p.h"
#include "fixedaccounts.h"
#include "journalwriter.h"
#include "storableamount.h"

#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QDateTime>

#include <array>
#include <utility>

using namespace Core::Rules;

namespace {

// The largest entry number + 1 (1 for the first entry).
qint64 nextEntryNumber(Platform::Connection &db)
{
    // max() over an empty table gives NULL, which leads to number 1. With a highest number of 41
    // the next is 42; gaps left by deleted entries below the maximum are not filled.
    const QVariant highest = db.scalar(text("SELECT max(Dl_rcrd) FROM AcDaly"));
    return (highest.isValid() && !highest.isNull()) ? highest.toLongLong() + 1 : 1;
}

bool isPositive(const Platform::Field &field)
{
    // Null, zero and negative values all fail, and so does a value that is not a number, since
    // comparing it with 0 is false.
    return !field.isNull() && field.asFloat() > 0;
}

// Sets a flag for the lifetime of a scope and puts the old value back.
class FlagScope
{
public:
    // The old value is saved in the initializer list, before the body overwrites the flag through
    // the reference.
    FlagScope(bool &flag, bool value)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = value;
    }
    // Also runs when the scope is left by an exception, so a failed conversion cannot leave the
    // flag switched off.
    ~FlagScope() { m_flag = m_old; }
    // A copy would restore the flag a second time, possibly over a newer value, so copying is
    // ruled out.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    // Held by reference, so the flag has to outlive the scope object.
    bool &m_flag;
    bool m_old;
};

} // namespace

// Connects the table events to the methods below and sets up KaedLines. Column handlers are left
// to bindJournalFieldRules, which needs the fields to exist.
void TDataModule1::bindJournalRules()
{
    AcDaly.onNewRecord = [this](Platform::Dataset &d) { AcDalyNewRecord(d); };
    AcDaly.beforePost = [this](Platform::Dataset &d) { AcDalyBeforePost(d); };
    AcDaly.beforeDelete = [this](Platform::Dataset &d) { AcDalyBeforeDelete(d); };
    // Both datasets get the same two rules, so a journal line is linked and rounded alike
    // whichever of them it is entered through.
    for (Platform::Dataset *lines : {&Actran, &KaedLines}) {
        lines->onNewRecord = [this](Platform::Dataset &d) { ActranNewRecord(d); };
        lines->beforePost = [this](Platform::Dataset &d) { ActranBeforePost(d); };
    }
    KaedLines.setObjectName(text("KaedLines"));
    KaedLines.setConnection(&m_connection);
    KaedLines.setTableName(text("AcTran"));
    KaedLines.setFilter(text("Tr_DlSerNo = :KaedSerNo"));
    // Starts on serial 0; the lines of an entry appear once KaedSerNo is set to that entry's
    // Dl_SerNo.
    KaedLines.setParam(text("KaedSerNo"), 0);

    Checks.onNewRecord = [this](Platform::Dataset &d) { ChecksNewRecord(d); };
    Checks.beforePost = [this](Platform::Dataset &d) { ChecksBeforePost(d); };
    Checks.afterPost = [this](Platform::Dataset &d) { ChecksAfterPost(d); };
    Checks.afterScroll = [this](Platform::Dataset &d) { ChecksAfterScroll(d); };
    BlAcNext.onNewRecord = [this](Platform::Dataset &d) { BlAcNextNewRecord(d); };
    BlAcNext.beforePost = [this](Platform::Dataset &d) { BlAcNextBeforePost(d); };
    BlAcNext.afterPost = [this](Platform::Dataset &d) { BlAcNextAfterPost(d); };
    BlAcNext.beforeDelete = [this](Platform::Dataset &d) { BlAcNextBeforeDelete(d); };
    INVMAST.onNewRecord = [this](Platform::Dataset &d) { INVMASTNewRecord(d); };
    INVMAST.beforePost = [this](Platform::Dataset &d) { INVMASTBeforePost(d); };
    SalePrice.beforePost = [this](Platform::Dataset &d) { SalePriceBeforePost(d); };
    Counters.beforePost = [this](Platform::Dataset &d) { CountersBeforePost(d); };
    TCurPrices.afterPost = [this](Platform::Dataset &d) { TCurPricesAfterPost(d); };
    TCurType.beforePost = [this](Platform::Dataset &d) { TCurTypeBeforePost(d); };
    HalesTables.onNewRecord = [this](Platform::Dataset &d) { HalesTablesNewRecord(d); };
    HalesTables.beforePost = [this](Platform::Dataset &d) { HalesTablesBeforePost(d); };
    MakerDetail.beforePost = [this](Platform::Dataset &d) { MakerDetailBeforePost(d); };
    MakerDetail.afterPost = [this](Platform::Dataset &d) { MakerDetailAfterPost(d); };
    // Deleting a component changes the formula's total just as posting one does, so both events
    // run the same summing method.
    MakerDetail.afterDelete = [this](Platform::Dataset &d) { MakerDetailAfterPost(d); };
    Accnts.beforePost = [this](Platform::Dataset &d) { AccntsBeforePost(d); };
    // The balance of a VAT month is a stored column: it is computed as the row is posted.
    VatMaster.beforePost = [this](Platform::Dataset &d) { VatMasterCalcFields(d); };
    VatDetail.onCalcFields = [this](Platform::Dataset &d) { VatDetailCalcFields(d); };
    GrpOptions.onCalcFields = [this](Platform::Dataset &d) { VatDetailCalcFields(d); };
    connect(&m_connection, &Platform::Connection::opened, this, [this] { bindJournalFieldRules(); });
    if (m_connection.isOpen())
        bindJournalFieldRules();
}

// Runs again at each opening of the connection. Setting onChange replaces the earlier handler, so
// repeating it does not stack handlers.
void TDataModule1::bindJournalFieldRules()
{
    auto bind = [](Platform::Dataset &dataset, const char *name,
                   std::function<void(Platform::Field &)> handler) {
        if (Platform::Field *field = dataset.findField(text(name)))
            field->onChange = std::move(handler);
    };
    bind(Checks, "Ch_Bank", [this](Platform::Field &f) { ChecksCh_BankChange(f); });
    bind(BlAcNext, "Be_Amnt1", [this](Platform::Field &f) { BlAcNextBe_Amnt1Change(f); });
    bind(BlAcNext, "Be_Amnt2", [this](Platform::Field &f) { BlAcNextBe_Amnt2Change(f); });
    bind(BlAcNext, "Be_Amnt11", [this](Platform::Field &f) { BlAcNextBe_Amnt11Change(f); });
    bind(BlAcNext, "Be_Amnt22", [this](Platform::Field &f) { BlAcNextBe_Amnt22Change(f); });
    bind(BlAcNext, "Be_CurPrice", [this](Platform::Field &f) { BlAcNextBe_CurPriceChange(f); });
    bind(BlAcNext, "InVNum", [this](Platform::Field &f) { BlAcNextInVNumChange(f); });
    bind(INVMAST, "INV_BBAL", [this](Platform::Field &f) { INVMASTINV_BBALChange(f); });
    // Vat_Total is added only when the table has its base column and the calculated field is not
    // there yet; the second test keeps a later opening from adding it twice.
    if (VatDetail.findField(text("Vat_BasAm")) && !VatDetail.findField(text("Vat_Total")))
        VatDetail.addCalculatedField(text("Vat_Total"), Platform::FieldType::Float);
}

// ---------------------------------------------------------------- journal entries

void TDataModule1::AcDalyNewRecord(Platform::Dataset &dataset)
{
    // The clock is read once so that CrDate and Dl_Time describe the same moment, even around
    // midnight.
    const QDateTime now = Platform::Clock::now();
    dataset.field(text("CrDate")).setValue(now);
    dataset.field(text("Dl_Time")).setValue(now.time());
    dataset.field(text("Dl_User")).setValue(CurUserCode);
    // This number is only provisional: nothing reserves it, and AcDalyBeforePost checks it again
    // when the entry is stored.
    dataset.field(text("Dl_rcrd")).setValue(nextEntryNumber(m_connection));
}

void TDataModule1::AcDalyBeforePost(Platform::Dataset &dataset)
{
    Platform::Field &date = dataset.field(text("Dl_Date"));
    // Keeps the day only, dropping any time of day that came with the value.
    if (!date.isNull())
        date.setValue(date.asDate());
    Platform::Field &number = dataset.field(text("Dl_rcrd"));
    // Only a new entry may have its number replaced. If 42 was shown and someone else stored 42
    // meanwhile, the entry takes the next number after the highest; an existing entry keeps the
    // number it has.
    if (dataset.state() == Platform::DatasetState::Insert) {
        // The number shown since New is given up when another entry took it meanwhile; inside
        // the writer's transaction the number taken here is final.
        if (number.isNull()
            || m_connection.scalar(text("SELECT 1 FROM AcDaly WHERE Dl_rcrd = :num LIMIT 1"),
                                   {{text("num"), number.value()}}).isValid())
            number.setValue(nextEntryNumber(m_connection));
    } else if (number.isNull()) {
        // An existing entry without a number falls back on its own serial.
        number.setValue(dataset.field(text("Dl_SerNo")).value());
    }
    if (dataset.field(text("Dl_Time")).isNull())
        dataset.field(text("Dl_Time")).setValue(Platform::Clock::timeNow());
    dataset.field(text("Dl_User2")).setValue(CurUserCode);
    dataset.field(text("UpdDate")).setValue(Platform::Clock::now());
}

void TDataModule1::AcDalyBeforeDelete(Platform::Dataset &dataset)
{
    // The lines go first, while the entry's serial is still at hand; otherwise they would remain
    // in AcTran pointing at an entry that is gone.
    m_connection.execute(text("DELETE FROM AcTran WHERE Tr_DlSerNo = :serial"),
                         {{text("serial"), dataset.field(text("Dl_SerNo")).value()}});
}

void TDataModule1::ActranNewRecord(Platform::Dataset &dataset)
{
    // A new line joins the entry AcDaly stands on, so that dataset has to be on the right entry
    // before a line is added. Without an entry the link is left unset.
    if (AcDaly.isActive() && !AcDaly.isEmpty())
        dataset.field(text("Tr_DlSerNo")).setValue(AcDaly.field(text("Dl_SerNo")).value());
}

void TDataModule1::ActranBeforePost(Platform::Dataset &dataset)
{
    Core::RequireStorableAmounts(dataset, LocalDecimals);
    Platform::Field &amount = dataset.field(text("Tr_Amnt1"));
    // Rounding follows the storable check, so the check sees the amount as it was entered. A null
    // amount stays null and is not turned into 0.
    if (!amount.isNull())
        amount.setValue(Platform::roundTo(amount.asFloat(), LocalDecimals));
}

// ---------------------------------------------------------------- cheques

void TDataModule1::ChecksNewRecord(Platform::Dataset &dataset)
{
    dataset.field(text("Ch_Flag")).setValue(0);
    dataset.field(text("Ch_SrDate")).clear();
    // The voucher type decides the cheque's defaults. With no open header it is 0, which falls to
    // the default case and sets neither Ch_Type nor Ch_Bank.
    const int type = fbills.isActive() ? fbills.field(text("Bl_type")).asInt() : 0;
    switch (type) {
    case 57:
    case 58:
        dataset.field(text("Ch_Type")).setValue(0);
        dataset.field(text("Ch_Bank")).setValue(Core::GetChequeAccount());
        break;
    case 65:
    case 66: {
        dataset.field(text("Ch_Type")).setValue(1);
        // The cheque account comes from role 23 for type 65 and role 24 for type 66. If no row
        // exists for the role, Ch_Bank is left as it was.
        const QVariant account = m_connection.scalar(text("SELECT acno FROM Accnts WHERE no = :role"),
                                                     {{text("role"), type == 65 ? 23 : 24}});
        if (account.isValid())
            dataset.field(text("Ch_Bank")).setValue(account);
        break;
    }
    case 67:
    case 68:
        dataset.field(text("Ch_Type")).setValue(2);
        dataset.field(text("Ch_Bank")).setValue(0);
        break;
    default:
        break;
    }
    if (type == 57 || type == 58 || type == 65 || type == 66) {
        // The voucher's cheques as the dataset shows them, those not saved yet included (the
        // new row is one of its rows already).
        const bool hasCheques = dataset.recordCount() > 1;
        // The new row is counted already, so more than one row means an earlier cheque exists and
        // numbering continues from it: after 1005 the new cheque proposes 1006. For a first cheque
        // LinkSerNo is reset, so that a number from another voucher is not carried on.
        if (hasCheques)
            dataset.field(text("Ch_Num")).setValue(LinkSerNo + 1);
        else
            LinkSerNo = 0;
    }
}

void TDataModule1::ChecksBeforePost(Platform::Dataset &dataset)
{
    // Refused before a row without an amount is dropped: an amount that is not a number is no
    // missing amount.
    Core::RequireStorableAmounts(dataset, LocalDecimals);
    // One positive amount, in either column, is enough to keep the cheque.
    if (!isPositive(dataset.field(text("Ch_Amnt1"))) && !isPositive(dataset.field(text("Ch_Amnt2"))))
        discardRow(dataset);
    Platform::Field &holder = dataset.field(text("Ch_Bank2"));
    const Platform::Field &booked = dataset.field(text("Ch_Bank"));
    // Ch_Bank2 follows Ch_Bank only while it is empty or 0; a holder already entered is kept.
    if ((holder.isNull() || holder.asFloat() == 0) && !booked.isNull())
        holder.setValue(booked.value());
}

void TDataModule1::ChecksAfterPost(Platform::Dataset &dataset)
{
    // LinkSerNo remembers the last cheque number posted or visited, which ChecksNewRecord uses for
    // its proposal. A cheque without a positive number leaves the remembered one in place.
    if (dataset.field(text("Ch_Num")).asFloat() > 0)
        LinkSerNo = dataset.field(text("Ch_Num")).asLongLong();
}

void TDataModule1::ChecksAfterScroll(Platform::Dataset &dataset)
{
    // Moving onto a cheque makes its number the base for the next one. An empty dataset has no row
    // to read, so it is skipped.
    if (!dataset.isEmpty())
        ChecksAfterPost(dataset);
}

void TDataModule1::ChecksCh_BankChange(Platform::Field &field)
{
    // While SndfrmOpen is set, the second account column is overwritten at each change of the
    // first, even if it already had a value; ChecksBeforePost fills it only when empty.
    if (SndfrmOpen)
        field.dataset().field(text("Ch_Bank2")).setValue(field.value());
}

// ---------------------------------------------------------------- extra account lines

void TDataModule1::BlAcNextNewRecord(Platform::Dataset &dataset)
{
    if (fbills.isActive() && !fbills.isEmpty())
        dataset.field(text("Be_BlSerNo")).setValue(fbills.field(text("Bl_SerNo")).value());
    // On a type 1 document with PetrSaleBilFOpen set, the quantity starts at 1. Otherwise the flag
    // is switched on, which lets typed amounts start a conversion between currencies.
    if (fbills.isActive() && fbills.field(text("Bl_type")).asInt() == 1 && PetrSaleBilFOpen)
        dataset.field(text("Be_Amnt2")).setValue(1);
    else
        BlAcNextEditing = true;
}

void TDataModule1::BlAcNextBeforePost(Platform::Dataset &dataset)
{
    const Platform::Field &account = dataset.field(text("Be_Next"));
    // An account of null or 0 marks the line as unused, so it is dropped before its amounts are
    // checked.
    if (account.isNull() || account.asFloat() == 0)
        discardRow(dataset);
    Core::RequireStorableAmounts(dataset, LocalDecimals);
}

void TDataModule1::BlAcNextAfterPost(Platform::Dataset &)
{
    // Every stored line switches conversions back on, including a line stored by convertLine
    // itself. That is why convertLine posts only after it has written both columns.
    BlAcNextEditing = true;
}

void TDataModule1::BlAcNextBeforeDelete(Platform::Dataset &dataset)
{
    // A line the user deletes is held: its document's save cancels the entry.
    if (dataset.isHolding())
        return;
    // Only a line with a positive entry serial has a journal entry to mark as deleted.
    const qint64 entry = dataset.field(text("Be_DlSerNo")).asLongLong();
    if (entry > 0)
        Core::MarkKaedDeleted(entry, true);
}

void TDataModule1::BlAcNextBe_Amnt1Change(Platform::Field &field)
{
    if (fbills.isActive() && fbills.field(text("Bl_type")).asInt() == 1 && PetrSaleBilFOpen) {
        // A fuel-station credit sale: quantity = amount / unit price.
        BlAcNextEditing = false;
        Platform::Dataset &line = field.dataset();
        const Platform::Field &price = line.field(text("Be_Amnt22"));
        // At a unit price of 2.33 an amount of 100 gives 100 / 2.33 = 42.918, to three decimals. A
        // missing or zero price leaves the quantity alone, which also avoids dividing by zero.
        if (!field.isNull() && !price.isNull() && price.asFloat() != 0)
            line.field(text("Be_Amnt2")).setValue(
                Platform::roundTo(field.asFloat() / price.asFloat(), 3));
        return;
    }
    // Outside that sale, a positive local amount is carried over to the account currency. Clearing
    // the amount or entering 0 starts no conversion, so the other column keeps its value.
    if (isPositive(field))
        BlAcNextCalcForamnt();
}

void TDataModule1::BlAcNextBe_Amnt2Change(Platform::Field &field)
{
    if (isPositive(field))
        BlAcNextCalcForamnt();
}

void TDataModule1::BlAcNextBe_Amnt11Change(Platform::Field &field)
{
    // Goes the opposite way to Be_Amnt1 and Be_Amnt2: a typed account-currency amount produces the
    // local one.
    if (isPositive(field))
        BlAcNextCalcLocal();
}

void TDataModule1::BlAcNextBe_Amnt22Change(Platform::Field &field)
{
    if (isPositive(field))
        BlAcNextCalcLocal();
}

void TDataModule1::BlAcNextBe_CurPriceChange(Platform::Field &field)
{
    Platform::Dataset &line = field.dataset();
    if (!isPositive(field))
        return;
    // The first positive amount found is enough, since one call converts both column pairs. The
    // local amounts are the source: 750 local gives 200 at a rate of 3.75 and 250 once the rate
    // becomes 3.
    for (const char *name : {"Be_Amnt1", "Be_Amnt2", "Be_Amnt11", "Be_Amnt22"})
        if (isPositive(line.field(text(name)))) {
            BlAcNextCalcForamnt();
            return;
        }
}

void TDataModule1::BlAcNextInVNumChange(Platform::Field &field)
{
    if (field.isNull() || field.asFloat() == 0 || !fborder.isActive() || !fbills.isActive())
        return;
    // Looks for the item among the lines of the current document by both keys, so the same item on
    // another document does not match. The price found goes into Be_Amnt22.
    const QVariant price = fborder.lookup(text("Or_BlSerNo;Or_InvNum"),
                                          {fbills.field(text("Bl_SerNo")).value(), field.value()},
                                          text("Or_prc"));
    if (price.isValid())
        field.dataset().field(text("Be_Amnt22")).setValue(price);
    else
        Platform::messages().showMessage(text("الصنف غير مسجل في المبيعات"));
}

namespace {

// One conversion of a multiple entry's current line: each positive amount of a `from` column
// gives its `to` column at `rate` (divided when `divide`), rounded to 2 decimals. The line is
// then stored and put back in edit, so that the converted amounts are kept with the typed one;
// a line that has no account yet stays in edit unstored (storing would drop it).
using ColumnPairs = std::array<std::pair<const char *, const char *>, 2>;

void convertLine(Platform::Dataset &line, const ColumnPairs &columns, double rate, bool divide)
{
    // The line must be in edit before its columns can be written; callers have already checked
    // that the rate is positive, as the division below needs.
    line.edit();
    for (const auto &[from, to] : columns) {
        if (!isPositive(line.field(text(from))))
            continue;
        const double amount = line.field(text(from)).asFloat();
        Platform::Field &target = line.field(text(to));
        // The target column may be closed to typing, so it is opened before the write. It is not
        // closed again here.
        target.setReadOnly(false);
        target.setValue(Platform::roundTo(divide ? amount / rate : amount * rate, 2));
    }
    const Platform::Field &account = line.field(text("Be_Next"));
    // An unchanged line is not stored. The second edit() leaves the user in the same line, ready
    // to go on typing.
    if (line.isModified() && !account.isNull() && account.asFloat() != 0) {
        line.post();
        line.edit();
    }
}

} // namespace

// Conversions of a multiple entry's line between local and account-currency amounts. The flag
// BlAcNextEditing is held off while a conversion writes, so its own writes never convert back.
void TDataModule1::BlAcNextCalcForamnt()
{
    Platform::Dataset &line = BlAcNext;
    // A conversion runs only with the flag on and on a document of type 249. It also needs a
    // currency code of 2 or more and a positive rate; otherwise the amounts stay as typed.
    if (!BlAcNextEditing || !fbills.isActive() || fbills.field(text("Bl_type")).asInt() != 249)
        return;
    const double rate = line.field(text("Be_CurPrice")).asFloat();
    if (line.field(text("Be_Cur")).asInt() < 2 || rate <= 0)
        return;
    FlagScope converting(BlAcNextEditing, false);
    // Local to account currency divides by the rate: 750 at 3.75 gives 200.
    convertLine(line, {{{"Be_Amnt1", "Be_Amnt11"}, {"Be_Amnt2", "Be_Amnt22"}}}, rate, true);
}

void TDataModule1::BlAcNextCalcLocal()
{
    Platform::Dataset &line = BlAcNext;
    if (!BlAcNextEditing || !fbills.isActive() || fbills.field(text("Bl_type")).asInt() != 249)
        return;
    const double rate = line.field(text("Be_CurPrice")).asFloat();
    if (line.field(text("Be_Cur")).asInt() < 2 || rate <= 0)
        return;
    FlagScope converting(BlAcNextEditing, false);
    // Account currency to local multiplies by the rate: 200 at 3.75 gives 750. The column pairs
    // are those of BlAcNextCalcForamnt with source and target swapped.
    convertLine(line, {{{"Be_Amnt11", "Be_Amnt1"}, {"Be_Amnt22", "Be_Amnt2"}}}, rate, false);
}

// ---------------------------------------------------------------- small tables

void TDataModule1::INVMASTNewRecord(Platform::Dataset &dataset)
{
    // Links the new row to the item finmast stands on; with no current item INV_NUM stays unset.
    if (finmast.isActive() && !finmast.isEmpty())
        dataset.field(text("INV_NUM")).setValue(finmast.field(text("M_NUM")).value());
}

void TDataModule1::INVMASTBeforePost(Platform::Dataset &dataset)
{
    zeroIfEmpty(dataset, "INV_BBAL");
}

void TDataModule1::INVMASTINV_BBALChange(Platform::Field &field)
{
    // INV_LBAL takes on each new value of INV_BBAL, so anything it held before is lost when
    // INV_BBAL is changed.
    field.dataset().field(text("INV_LBAL")).setValue(field.value());
}

void TDataModule1::SalePriceBeforePost(Platform::Dataset &dataset)
{
    for (const char *name : {"SPrice", "RAmnt", "AirLosePc", "Discount"})
        zeroIfEmpty(dataset, name);
}

void TDataModule1::CountersBeforePost(Platform::Dataset &dataset)
{
    Platform::Field &lastDate = dataset.field(text("LDate"));
    if (!lastDate.isNull())
        lastDate.setValue(lastDate.asDate());
}

void TDataModule1::TCurPricesAfterPost(Platform::Dataset &dataset)
{
    // A rate that is empty, 0 or negative removes its row. The check runs after the post, so the
    // row is stored first and then deleted.
    if (!isPositive(dataset.field(text("Cur_Price"))))
        dataset.deleteRecord();
}

void TDataModule1::TCurTypeBeforePost(Platform::Dataset &dataset)
{
    Platform::Field &decimals = dataset.field(text("Cur_Frctn"));
    // Null, 0 and 1 all become 2, while other values such as 3 are kept.
    if (decimals.isNull() || decimals.asInt() == 0 || decimals.asInt() == 1)
        decimals.setValue(2);
}

void TDataModule1::HalesTablesNewRecord(Platform::Dataset &dataset)
{
    if (Hales.isActive() && !Hales.isEmpty())
        dataset.field(text("HNum")).setValue(Hales.field(text("Num")).value());
}

void TDataModule1::HalesTablesBeforePost(Platform::Dataset &dataset)
{
    zeroIfEmpty(dataset, "Flag");
}

void TDataModule1::MakerDetailBeforePost(Platform::Dataset &dataset)
{
    // The share has to be a number before the multiplication. A share of 3 at a unit cost of 2.5
    // gives a cost of 7.5, replacing a total typed by hand; without a unit cost the typed total
    // stays, or becomes 0 if empty.
    zeroIfEmpty(dataset, "MK_SHARE");
    // A component with a unit cost costs its quantity times that cost, whichever changed.
    if (!dataset.field(text("MK_COST")).isNull())
        dataset.field(text("MK_COSTT"))
            .setValue(dataset.field(text("MK_SHARE")).asFloat()
                      * dataset.field(text("MK_COST")).asFloat());
    zeroIfEmpty(dataset, "MK_COSTT");
}

// Adds up the components' MK_COSTT and writes the sum to the formula's Mk_CostTot. It also serves
// as the afterDelete handler, so it must not rely on the row that raised the event.
void TDataModule1::MakerDetailAfterPost(Platform::Dataset &)
{
    if (!MakerMast.isActive() || MakerMast.isEmpty())
        return;
    // The formula's components as the detail shows them, held edits included: the file does not
    // have a formula being typed.
    const int cost = MakerDetail.field(text("MK_COSTT")).index();
    double total = 0;
    // valueAt reads by row number, so the detail's current row does not move while summing.
    for (int row = 0; row < MakerDetail.recordCount(); ++row)
        total += MakerDetail.valueAt(row, cost).toDouble();
    Platform::Field &field = MakerMast.field(text("Mk_CostTot"));
    // An unchanged total ends here, so the formula is not put into edit for nothing. A null total
    // is still replaced, even by 0.
    if (!field.isNull() && field.asFloat() == total)
        return;
    if (!MakerMast.isEditing())
        MakerMast.edit();
    // The total is left in the formula's pending edit; this method does not post it.
    field.setValue(total);
}

void TDataModule1::AccntsBeforePost(Platform::Dataset &dataset)
{
    zeroIfEmpty(dataset, "acno");
}

void TDataModule1::VatMasterCalcFields(Platform::Dataset &dataset)
{
    // The balance is Vat_KabdAm minus Vat_PayedAm: 1500 and 1200 give 300, and it turns negative
    // when the second is larger.
    dataset.field(text("Vat_BalAm")).setValue(dataset.field(text("Vat_KabdAm")).asFloat()
                                              - dataset.field(text("Vat_PayedAm")).asFloat());
}

// Also the calculated-fields event of GrpOptions, whose rows have no VAT columns: there it
// computes nothing.
void TDataModule1::VatDetailCalcFields(Platform::Dataset &dataset)
{
    Platform::Field *total = dataset.findField(text("Vat_Total"));
    Platform::Field *base = dataset.findField(text("Vat_BasAm"));
    Platform::Field *tax = dataset.findField(text("Vat_VatAm"));
    // All three fields must exist. The total is base plus tax, so 100 and 15 give 115.
    if (total && base && tax)
        total->setValue(base->asFloat() + tax->asFloat());
}
