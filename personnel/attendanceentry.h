#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class TDM_WORKERS;

namespace Platform {
class Dataset;
}

namespace Personnel {

// The saves of attendance that write more than one row, each in one transaction: a day with
// its one-day leave (the daily window), a month filled for one employee (the month grid), a day
// without work turned into leave (the absence dialog); and the checks of an employee typed for
// a day. They work on the personnel data module's datasets, so that every attendance row passes
// the attendance-day rule (AttendanceRules), and check the user's attendance right there.
// Refusals are shown through the message service and answered false.
//
//     Personnel::AttendanceEntry entry(*DM_WORKERS);
//     if (entry.fillMonth({number, first, last, 1, 1, price})) grid.requery();
class AttendanceEntry
{
public:
    // What the employee typed for a day turned out to be.
    enum class EmployeeCheck { Accepted, Unknown, BeforeHire, Stopped, InLeave, Duplicate };

    struct FillRequest
    {
        qint64 number = 0;
        QDate first;
        QDate last;
        double overtimeFactor = 0;
        double absenceFactor = 0;
        double price = 0;            // for days of the period without their own price; 0: none
    };

    explicit AttendanceEntry(TDM_WORKERS &workers);

    static QString noPriceMessage();       // a day of the period has no currency price
    static QString factorMessage();        // a factor is not above 0
    static QString unknownNumberMessage(); // "الرقم غير مسجل", the daily window's word for it
    static QString priceMessage();         // a price typed is not a number above 0

    // The checks of the daily window when an employee number is typed for a day, in order,
    // each shown with its message: unknown number, a date before the hire date, a stopped
    // employee not re-activated (the question of isactive_worker), a day inside one of his
    // leaves, a second day of his on the date (the row `ownKey` itself not counted).
    EmployeeCheck checkEmployee(qint64 number, const QDate &date, qint64 ownKey);

    // Keeps `price` as the price of `currency` on `date` (at 12:00): the day's own price rows
    // take it, or one is added when the day has none. One transaction. Throws RuleError when
    // the price is not above 0 (priceMessage) or the currency is the local one.
    void keepDayPrice(int currency, const QDate &date, double price);

    // Saves the day TWDAWAM is editing and, for a day without work (start and end 00:00), its
    // one-day leave of the day's leave type (WD_HolNum; the first type when empty) with the
    // rebuild of the employee's days used: all in one transaction. Throws what the rules throw
    // (RuleError with the message); nothing is then written.
    void saveDay();

    // Fills the period for one employee, in one transaction: with a price above 0, a price row
    // for each day of the period without one of his second currency, then for each day that is
    // no leave day of his the attendance row, added with the factors given, or, when the day
    // exists, given the wage, amounts and totals again (its times and factors kept). A day
    // without its own price takes its month's (AttendanceRules::dayPrice). Refused with a
    // message, before anything is written: a period starting before the hire date, a month with
    // a salary row, an unknown employee, a factor not above 0, and, for an employee paid in a
    // foreign currency, a day without a price, its own or its month's, when no price above 0 is
    // given. `progress` is told each day done. Returns the days written.
    std::optional<int> fillMonth(const FillRequest &request,
                                 const std::function<void(int)> &progress = {});

    // Turns the current day of `days` (a row of WDAWAM) into a one-day leave of `type` with the
    // note of a moved absence, deletes the day and rebuilds the employee's days used, in one
    // transaction. Throws RuleError (month with a salary row, no right).
    void recordAbsenceAsLeave(Platform::Dataset &days, int type);

private:
    TDM_WORKERS &m_workers;
};

} // namespace Personnel
