#pragma once

#include <QDate>
#include <QString>

#include <vector>

class TDataModule1;

namespace Platform {
class Report;
}

namespace Accounting {

// One instalment of a schedule: its number, amount and due date.
struct Instalment
{
    int number = 0;
    double amount = 0;
    QDate due;
};

// How far apart instalments fall (Bl_IncVat): a month, a week, fifteen days, ten days, or all
// on the document's date.
enum class InstalmentPeriod { Monthly = 0, Weekly = 1, Fortnightly = 2, TenDays = 3, Other = 4 };

// The schedule of `count` instalments of `amount` from `date`: each the amount divided by the
// count rounded to `decimals`, the last taking what rounding leaves so that they add up to the
// amount; each due one period after the previous one (the first one period after `date`; a
// month is the same day of the next month, its last day when that month is shorter). Empty
// when the amount or the count is not above 0.
std::vector<Instalment> instalmentSchedule(double amount, int count, InstalmentPeriod period,
                                           const QDate &date, int decimals = 2);

// The book-keeping of instalment documents (types 67 in, 68 out): the document is the current
// row of DataModule1.fbills (filtered on the type), its instalments rows of DataModule1.Checks
// of kind 2. Saving posts no entry: each instalment is paid in the cheque register. What is
// typed is held until save(). A document with a paid instalment cannot be edited, cancelled or
// erased.
class InstalmentDocument
{
public:
    explicit InstalmentDocument(TDataModule1 &dataModule);

    static bool isInstalmentType(int type) { return type == 67 || type == 68; }

    // Filters fbills on `type` and loads its options; false when the type has no Counters row
    // ("خطأ قراءة العداد " and the type are shown).
    bool open(int type);
    void close();
    int type() const { return m_type; }

    // Fills the document New has just appended: its number and date, a monthly period.
    void fillNewDocument();

    // While a new document is being added: the amount to split becomes the account's final
    // balance taken positive (MS_LBAL and MS_LBAL2).
    void takeAccountBalance();

    // Builds the schedule into the document's lines when it has none: refuses a count that is
    // not above 0 ("يجب تحديد عدد الأقساط") and an amount of 0 ("يجب تحديد مبلغ التقسيط")
    // with a RuleError. Returns the number of instalments made (0 when there were lines).
    int buildSchedule();

    // Sets Bl_pay and Bl_pay2 to the sums of the instalments as the dataset shows them.
    void sumTotals();

    // Whether an instalment of the stored document has been paid (Ch_Flag above 0).
    bool hasPaidInstalments() const;

    // Saves the document in one transaction (Core::SaveDocument): no entry; marks it unprinted.
    void save();
    // Cancels (`mark`) or restores it; erases it. Both refuse a document with a paid instalment
    // ("لا يمكن إلغاء أو حذف السند قبل إلغاء تسديد الأقساط التي تمت عليه").
    void cancel(bool mark);
    void erase();

    // The print of the current document on the template KistSandPrint: the document (fbills),
    // its instalments (Checks) and the variables NoInWords (Bl_pay, or Bl_pay2 for a foreign
    // document, in words in its currency), title and titleng, orgarb and orgeng ("أصــل"/
    // "Original" before its first print, "صـورة"/"Copy" after), curncy, and AcNextNo with AcTiT
    // (the counter account Bl_AcNext, shown only when no cash box is fixed). Printing it marks
    // the document printed.
    Platform::Report printReport();

private:
    double number(const char *column) const;
    void refuseWhenPaid() const;

    TDataModule1 &m_dataModule;
    int m_type = 67;
};

} // namespace Accounting
