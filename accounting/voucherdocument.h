#pragma once

#include "core/tacntkaed.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TDataModule1;

namespace Platform {
class Report;
}

namespace Accounting {

class KaedTemp;

// The book-keeping of receipt and payment vouchers and bills of exchange (types 57, 58, 65,
// 66): the voucher is the current row of DataModule1.fbills (filtered on the type), its cheques
// or bills of exchange the rows of DataModule1.Checks. Everything typed is held until save()
// (core/documentedits.h); save() posts the voucher's one entry through Core::SaveDocument.
// Rules that change the stored voucher (cancel, restore, erase) refuse a voucher whose cheques
// have operations (cashed, returned, endorsed, settled) in the cheque register.
//
//     Accounting::VoucherDocument voucher(*DataModule1);
//     voucher.open(57);
//     Core::FormButtonAction(DataModule1->fbills, window, "BNew");
//     voucher.fillNewDocument();
//     ... voucher.localCashLeft(before); voucher.sumTotals(); ...
//     voucher.save(kaed);
class VoucherDocument
{
public:
    // Gives the shared datasets the names the window and the prints show: the currencies'
    // names BlCurDesc, BlAcCurDesc and BlAcnCurDesc, the lines' account name chbnk1dsk and
    // drawee bank WBankName (lookups).
    explicit VoucherDocument(TDataModule1 &dataModule);

    static bool isVoucherType(int type);
    static bool isBillOfExchangeType(int type) { return type == 65 || type == 66; }

    // Filters fbills on `type`, loads the type's options and, for receipts and payments, takes
    // the discount account (fixed account 20 for receipts, 21 for payments) into
    // DataModule1.DiscountAccount (0 otherwise). Returns false when the type has no Counters
    // row ("خطأ قراءة العداد " and the type are shown).
    bool open(int type);
    // Gives fbills back the filter it had before open() and forgets the discount account.
    void close();
    int type() const { return m_type; }

    // Whether the discount fields are offered: a discount account and the type's option.
    bool discountShown() const;

    // The notice about the fixed accounts shown when a receipt or payment window opens: the
    // cash box account when it is missing from the chart, and where cheques are booked while
    // the type has no voucher yet; nothing when there is nothing to say or the cash box row is
    // not defined.
    std::optional<QString> fixedAccountNotice() const;

    // Fills the voucher New has just appended: its number and date by the type's numbering.
    void fillNewDocument();

    // The cash part as its fields are left (`before` the value the field had on entering): the
    // other-currency amount follows the local one, rounded to the local decimals, at the
    // account rate or else the voucher rate; an unchanged local amount fills an empty
    // other-currency amount unrounded. The totals are recomputed.
    void localCashLeft(double before);
    // An other-currency cash amount fills an empty local amount at the voucher rate, else the
    // account rate; the totals are recomputed.
    void foreignCashLeft();
    // The same rules for the discount, which is not part of the totals.
    void localDiscountLeft(double before);
    void foreignDiscountLeft();

    // A cheque line's other amount from the one typed, at the voucher rate, when the voucher is
    // in a foreign currency and the other amount is empty (`localTyped` tells which was typed).
    void fillChequeAmount(bool localTyped);

    // Sets Bl_total/Bl_total2 to the sums of the cheque lines as the dataset shows them (held
    // and being typed included) and Bl_pay/Bl_pay2 to cheques plus cash.
    void sumTotals();

    // Judges the cash box Bl_AcNext: Empty, Unknown (not in the chart) or Taken, and then takes
    // its currency and rate (the voucher rate when it is the voucher's currency, the account
    // rate when it is the account's).
    enum class CashBoxCheck { Taken, Empty, Unknown };
    CashBoxCheck takeCashBox();

    // Whether a stored line of the current voucher has an operation (Ch_Flag above 0).
    bool hasChequeOperations() const;

    // Saves and posts the current voucher in one transaction (Core::SaveDocument): refuses cash
    // without a cash box ("يجب تسجيل رقم الصندوق"), marks the voucher unprinted again. Throws
    // RuleError with the message to show; nothing is written then.
    void save(Core::TAcntKaed &kaed);

    // Cancels (`mark`) or restores the current voucher with its entries; erases it. Both
    // refuse, with "لا يمكن إلغاء أو حذف السند قبل إلغاء عمليات الصرف والارجاع التي تمت على
    // الشيكات", a voucher whose cheques have operations, and check the user's rights.
    void cancel(bool mark);
    void erase();

    // What closing the window does with the voucher on screen: only a voucher being added or
    // edited is judged; a stored voucher is never removed. `message` is shown first when set.
    enum class Closing { Nothing, Save, Drop };
    struct ClosingStep
    {
        Closing action = Closing::Nothing;
        QString message;
    };
    ClosingStep closingStep() const;

    // The voucher's total in words in its own currency: Bl_pay for a local voucher, Bl_pay2
    // for a foreign one.
    QString amountInWords() const;

    // The print of the current voucher: a cash-only voucher under the type's small-receipt
    // option on frSandPrintSmall (variables title and Cur; the printed mark is left alone);
    // otherwise SandPrintA5 under the type's A5 option, else SandPrint, with the voucher
    // (fbills), its lines (Checks) and the variables NoInWords, title and titleng (the type's
    // names), orgarb and orgeng ("أصــل"/"Original" before its first print, "صـورة"/"Copy"
    // after, "ملغي"/"Deleted" when cancelled), curncy (the local currency's name) and AcTiT (1
    // when there is cash); once printed, the voucher is marked printed (markPrinted). Throws
    // ReportError when the template cannot be read.
    Platform::Report printReport();
    // The print of the current voucher with its journal entry on the template SandKaedPrint:
    // what printReport() gives, the entry's header (AcDaly, positioned on the voucher's entry)
    // and its lines built into `lines` (the user's scratch table, dataset KaedTmp).
    Platform::Report printWithEntryReport(KaedTemp &lines);

    // The promissory note of the current line of a voucher of bills of exchange on the
    // template ComplhA5L: variables GroupName (the company's name), ChkLocAmInWords (the line's
    // local amount in words in the voucher's currency) and curncy; printing it marks the
    // voucher printed.
    Platform::Report billOfExchangeReport();

    // Marks the current voucher printed (Bl_flag 1) when it is not yet; the next print is a
    // copy until the voucher is saved again.
    void markPrinted();

    // Prints every voucher of a list, found by its serial (Bl_SerNo), in the list's order:
    // `print` gets each one's report with fbills on it; a serial no longer found is skipped.
    // Returns the number printed; fbills is left on the voucher it was on.
    int printList(const QList<qint64> &serials,
                  const std::function<void(Platform::Report &)> &print);

private:
    double number(const char *column) const;
    void setNumber(const char *column, double value);
    void otherFromLocal(const char *local, const char *other, double before);
    void localFromOther(const char *local, const char *other);
    void refuseWithOperations() const;
    void setPrintVariables(Platform::Report &report);

    TDataModule1 &m_dataModule;
    int m_type = 57;
    bool m_open = false;
    QString m_previousFilter;
};

// Saves stored receipt or payment voucher `serial` (`type` 57 or 58) again as the maintenance
// tools do (Core::ResaveDocument), with the voucher's options and cheques as its window saves
// it. Returns the refusal's message, or nothing when it was saved.
std::optional<QString> ResaveVoucher(qint64 serial, int type);

// Hands the maintenance tools' repost (Admin::RegisterDocumentResave) the save of receipt and
// payment vouchers; done when the voucher windows are registered.
void registerVoucherReposting();

} // namespace Accounting
