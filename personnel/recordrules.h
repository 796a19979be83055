#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

class TDM_WORKERS;

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Personnel {

// The rules of the seven administrative records of an employee (punishments punsh, rewards
// MKAFAT, training courses, exit permissions, assignments, experience, qualifications): the
// duplicate report, the duration of a permission or assignment, the amounts of a deduction or
// reward in the local and the salary currency, the salary month that a deduction or reward
// feeds (a posted salary refuses it; a calculated one must be deleted first), and the save of a
// deduction or reward with that question answered. The dataset events of the personnel data
// module call the plain rules on every post; the windows call the save.
//
//     Personnel::RecordRules rules(DM_WORKERS->connection());
//     if (rules.duplicate(RecordRules::Kind::Training, number, date, own)) report();
class RecordRules
{
public:
    enum class Kind { Punishment, Reward, Training, Permission, Assignment, Experience,
                      Qualification };

    // Where the salary of a month stands.
    enum class SalaryMonth { None, Calculated, Posted };

    explicit RecordRules(Platform::Connection &connection);

    static QString duplicateMessage();         // "تكرار .. الرقم مسجل"
    static QString invalidValueMessage();      // "الرجاء إدخال قيمة صحيحة"
    static QString missingEmployeeMessage();   // "يجب تسجيل رقم الموظف"
    static QString postedMessage();            // the month's salary is posted
    static QString deletePostedMessage();      // a record of a posted month is not deleted
    static QString keptSalaryMessage();        // the calculated salary was kept
    static QString salaryQuestion(Kind kind);  // delete the calculated salary?
    static QString deduction();                // the kind "خصم"

    // The dataset name in the personnel data module, the table and its date column (empty for
    // punishments and rewards, which are by month and year).
    static QString datasetName(Kind kind);
    static QString tableName(Kind kind);
    static QString dateColumn(Kind kind);

    // The time from `out` to `back`; 00:00 unless both are given and `back` is later.
    static QTime duration(const QTime &out, const QTime &back);
    // An amount of a punishment's details as stored: three decimals.
    static QString amountText(double amount);

    // Whether another record of the kind than `ownSerial` has the employee and the date (for
    // punishments and rewards: the month `month` of `year`).
    bool duplicate(Kind kind, qint64 number, const QDate &date, qint64 ownSerial,
                   int year = 0, int month = 0) const;

    // The salary of the employee's month: none, calculated, or posted to the accounts (an
    // accrual entry WR_RCRD1 set).
    SalaryMonth salaryMonth(qint64 number, int year, int month) const;

    // The price of the exchange that converts a deduction or reward of the employee dated the
    // last day of the month: of his salary currency when it is not local, else of the income-tax
    // currency; asked for through the rate prompt when missing. 0 when none is given.
    double conversionPrice(qint64 number, int year, int month) const;

    // The amount entered in `field` (detail or detail2 of a punishment, aMNT or AMNT2 of a
    // reward) converted into its twin on the record `d` is editing, when the employee's
    // currency says that field is the one typed (and for punishments the kind is a deduction).
    // Nothing changes without a price above 0 or for an unknown employee.
    void convertAmount(Platform::Dataset &d, Kind kind, const QString &field) const;

    // The checks of every post of a record (RuleError with the message): an empty or unknown
    // employee, an empty date, a month outside 1..12 or a year outside 1900..2500; for a
    // deduction an amount above 0; for punishments and rewards a posted salary of the record's
    // month or of the month it was stored in. A second record of the same employee and month
    // (or date) is only reported by the windows as it is typed, never refused here.
    void checkPost(Platform::Dataset &d, Kind kind) const;
    // The check of every delete: a deduction or reward of a posted month is not deleted.
    void checkDelete(Platform::Dataset &d, Kind kind) const;

    // Whether the record feeds a salary: every reward, a punishment of the kind "خصم".
    static bool feedsSalary(Kind kind, const QString &punishmentKind);

    // An employee's salary month.
    struct Month
    {
        qint64 number = 0;
        int year = 0;
        int month = 0;
    };
    // The salary month the stored punishment or reward `serial` feeds; nothing when it feeds
    // none (another kind of punishment, another kind of record) or is not stored.
    std::optional<Month> storedSalaryMonth(Kind kind, qint64 serial) const;

private:
    Platform::Connection &m_connection;
};

// The save of a punishment or reward being edited in its dataset, with the salary month asked
// about: a posted month shows its message and discards the changes (a new record is dropped);
// a calculated month asks (Yes, No, Cancel, caption "تحذير") whether to delete the month's
// salary: Yes deletes the salary row (its own rules re-balance its loan) and posts the record in
// one transaction; No or Cancel shows that the record is not kept and discards the changes.
// Other records are posted as they are. Returns true when the record was saved. Throws what the
// post throws (the record stays in edit).
bool saveRecordWithSalaryCheck(TDM_WORKERS &workers, RecordRules::Kind kind);

} // namespace Personnel
