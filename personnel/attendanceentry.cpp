/*
 * Applies the rules around entering attendance days and writes the days, day prices and one-day
 * leaves that follow from them. AttendanceRules and LeaveRules answer the questions, and the
 * shared TWDAWAM dataset of TDM_WORKERS carries the rows. Refusals take two forms: checkEmployee()
 * and the first checks of fillMonth() show a message or return a value, while the steps inside a
 * transaction throw and so do not reach commit(). Callers therefore have to handle both.
 */
#include "attendanceentry.h"

#include "attendancerules.h"
#include "leaverules.h"
#include "personnelrights.h"
#include "tdm_workers.h"

#include "core/currencyrates.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"

#include <QTime>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool noWork(Platform::Dataset &day)
{
    // Seconds do not count, and a time that is not valid is taken as 00:00.
    return AttendanceDay::minutesOf(day.field(s("WD_BGTMH")).asTime()) == 0
        && AttendanceDay::minutesOf(day.field(s("WD_UPTMH")).asTime()) == 0;
}

} // namespace

AttendanceEntry::AttendanceEntry(TDM_WORKERS &workers)
    : m_workers(workers)
{
}

QString AttendanceEntry::noPriceMessage()
{
    return s("يجب تسجيل سعر صرف العملة الأجنبية (أكبر من صفر)");
}

QString AttendanceEntry::factorMessage()
{
    return s("يجب أن يكون معامل الإضافي و معامل الغياب أرقاماً أكبر من صفر");
}

QString AttendanceEntry::unknownNumberMessage()
{
    return s("الرقم غير مسجل");
}

QString AttendanceEntry::priceMessage()
{
    return s("يجب أن يكون السعر أكبر من صفر");
}

AttendanceEntry::EmployeeCheck AttendanceEntry::checkEmployee(qint64 number, const QDate &date,
                                                              qint64 ownKey)
{
    // The first check that fails decides the answer, so a stopped employee with a leave on that
    // date is reported as Stopped. The existence check comes first because the later ones look up
    // the same number.
    const AttendanceRules rules(m_workers.connection());
    if (!rules.employee(number)) {
        Platform::messages().showMessage(unknownNumberMessage());
        return EmployeeCheck::Unknown;
    }
    const QString text = QString::number(number);
    if (!m_workers.check_taeen(text, date))
        return EmployeeCheck::BeforeHire;
    if (!m_workers.isactive_worker(text))
        return EmployeeCheck::Stopped;
    if (LeaveRules(m_workers.connection()).leaveCovering(number, date)) {
        Platform::messages().showMessage(AttendanceRules::leaveDayMessage());
        return EmployeeCheck::InLeave;
    }
    if (rules.dayTaken(number, date, ownKey)) {
        Platform::MessageService::Message box;
        box.text = AttendanceRules::duplicateDayMessage();
        box.title = s("تنبيه");
        box.buttons = Platform::MessageService::Buttons::Ok;
        box.icon = Platform::MessageService::Icon::Stop;
        // The answer is ignored because the box has just an Ok button; ask() is used for the title
        // and the stop icon.
        Platform::messages().ask(box);
        return EmployeeCheck::Duplicate;
    }
    return EmployeeCheck::Accepted;
}

void AttendanceEntry::keepDayPrice(int currency, const QDate &date, double price)
{
    Platform::Connection &db = m_workers.connection();
    Platform::TransactionGuard transaction(db);
    // Codes below 2 are refused because 1 is the local currency, which has no price of its own.
    if (currency < 2 || !date.isValid())
        throw Platform::RuleError(s("يجب تحديد العملة والتاريخ"));
    // Written as a negation so that NaN is refused as well as 0 and negative prices.
    if (!(price > 0))
        throw Platform::RuleError(priceMessage());
    // The half-open range from the date to the next day finds a price stored with any time of that
    // day. The number of rows changed tells whether the day had a price; with 0 rows, a new one is
    // stored instead.
    const int kept = db.execute(
        s("UPDATE CurPrice SET Cur_Price = :p, Cur_time = :t WHERE Cur_Code = :c "
          "AND Cur_Date >= :d AND Cur_Date < :n"),
        {{s("p"), price}, {s("t"), QTime(12, 0)}, {s("c"), currency}, {s("d"), date},
         {s("n"), date.addDays(1)}});
    if (kept == 0)
        Core::StoreCurrencyRate(currency, price, date);
    transaction.commit();
}

void AttendanceEntry::saveDay()
{
    Platform::Dataset &day = m_workers.TWDAWAM;
    Platform::TransactionGuard transaction(m_workers.connection());
    // Posting comes first, so that the leave below is made from the row as saved. Both share one
    // transaction, so a leave that is refused by an exception keeps the day from being committed
    // too.
    if (day.isEditing())
        day.post();
    // An empty dataset has no current row to read. A day with both times at 00:00 is also kept as
    // a one-day leave, with WD_HolNum as its type and no note.
    if (!day.isEmpty() && noWork(day)) {
        LeaveRules(m_workers.connection())
            .keepOneDayLeave(day.field(s("WD_NUM")).asLongLong(), day.field(s("WD_DATE")).asDate(),
                             day.field(s("WD_HolNum")).asInt(), QString(),
                             m_workers.dm1f().CurUserCode.toInt());
    }
    transaction.commit();
}

std::optional<int> AttendanceEntry::fillMonth(const FillRequest &request,
                                              const std::function<void(int)> &progress)
{
    Platform::Connection &db = m_workers.connection();
    const AttendanceRules rules(db);
    const LeaveRules leave(db);
    // Used for the checks before the transaction, when no row has been touched yet.
    auto refuse = [](const QString &message) -> std::optional<int> {
        Platform::messages().showMessage(message);
        return std::nullopt;
    };

    const auto employee = rules.employee(request.number);
    if (!employee)
        return refuse(AttendanceRules::unknownEmployeeMessage());
    if (!request.first.isValid() || request.last < request.first)
        return refuse(s("خطأ : التواريخ غير صحيحة"));
    if (!m_workers.check_taeen(QString::number(request.number), request.first))
        return std::nullopt;
    if (rules.salaryCalculated(request.number, request.first))
        return refuse(AttendanceRules::salaryCalculatedMessage());
    if (!(request.overtimeFactor > 0) || !(request.absenceFactor > 0))
        return refuse(factorMessage());
    const int second = rules.secondCurrency(*employee);
    // Both ends count: the 1st to the 31st is 30 days apart, which makes 31.
    const int days = int(request.first.daysTo(request.last)) + 1;
    // Only the wage of an employee paid in a foreign currency needs its price; a local one's
    // second-currency figures take the month's price, or stay 0 without one.
    if (!(request.price > 0) && employee->salaryCurrency > 1) {
        // The whole range is checked before anything is written, so one day without a price
        // refuses the fill instead of stopping it halfway.
        for (int i = 0; i < days; ++i)
            if (rules.dayPrice(second, request.first.addDays(i)) <= 0)
                return refuse(noPriceMessage());
    }

    Platform::Dataset &rows = m_workers.TWDAWAM;
    Platform::TransactionGuard transaction(db);
    PersonnelRights::read(m_workers.dm1f()).requireRight(s("Dawam"));
    if (!rows.isActive())
        rows.open();
    // Has to be matched by enableControls() on both ways out, after the commit and in the catch
    // block. The check of the right comes before it, so a refusal there leaves nothing to restore.
    rows.disableControls();
    int written = 0;
    try {
        for (int i = 0; i < days; ++i) {
            const QDate date = request.first.addDays(i);
            // Comes before the leave check and the row, so the price is passed on for days in
            // leave too.
            if (second > 1 && request.price > 0)
                Core::StoreCurrencyRate(second, request.price, date);   // a day without its own
            m_workers.MonthGridWorkerNo = request.number;
            if (!leave.leaveCovering(request.number, date)) {
                // A day already recorded is edited, not added twice. It keeps its own overtime and
                // absence factors; the requested ones go into new rows, and the work place is set
                // in both cases.
                if (rows.locate(s("WD_NUM;WD_DATE"), {request.number, date})) {
                    rows.edit();
                } else {
                    rows.append();
                    rows.field(s("WD_NUM")).setValue(request.number);
                    rows.field(s("WD_DATE")).setValue(date);
                    rows.field(s("WD_OTCAL")).setValue(request.overtimeFactor);
                    rows.field(s("WD_ABSCAL")).setValue(request.absenceFactor);
                }
                rows.field(s("WD_WRKPL")).setValue(employee->workPlace);
                rows.post();
                // Counts new and updated rows but not leave days: 31 days with 3 in leave return
                // 28. A result of 0 is a completed fill, unlike nullopt, which means it was
                // refused.
                ++written;
            }
            // Reports days gone through, leave days included, so the last call gets the full
            // number of days.
            if (progress)
                progress(i + 1);
        }
        transaction.commit();
    } catch (...) {
        // A row left in edit state is dropped before the controls come back, and the exception
        // then goes on to the caller without a commit.
        if (rows.isEditing())
            rows.cancel();
        rows.enableControls();
        throw;
    }
    rows.enableControls();
    return written;
}

void AttendanceEntry::recordAbsenceAsLeave(Platform::Dataset &days, int type)
{
    Platform::TransactionGuard transaction(m_workers.connection());
    PersonnelRights::read(m_workers.dm1f()).requireRight(s("Dawam"));
    // Pending changes are dropped, so that the number and date below come from the stored row.
    if (days.isEditing())
        days.cancel();
    // Number and date are copied out before the row is deleted, as the dataset no longer stands on
    // it afterwards.
    const qint64 number = days.field(s("WD_NUM")).asLongLong();
    const QDate date = days.field(s("WD_DATE")).asDate();
    if (AttendanceRules(m_workers.connection()).salaryCalculated(number, date))
        throw Platform::RuleError(AttendanceRules::salaryCalculatedMessage());
    // The leave is recorded before the day is deleted: if keepOneDayLeave() throws, the deletion
    // is not reached and the attendance row stays.
    LeaveRules(m_workers.connection())
        .keepOneDayLeave(number, date, type,
                         s("هذا اليوم منقول من يوم دوام ساعة بدء الدوام 0 و نهاية الدوام 0"),
                         m_workers.dm1f().CurUserCode.toInt());
    days.deleteRecord();
    transaction.commit();
}

} // namespace Personnel
