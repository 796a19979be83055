#include "salarycomponents.h"

#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/rounding.h"

#include <algorithm>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

double round2(double amount)
{
    return Platform::roundTo(amount, 2);
}

struct Row
{
    TDM_WORKERS &workers;

    Platform::Dataset &salary() const { return workers.TWRATB; }
    Platform::Dataset &employee() const { return workers.TWORKER; }
    double value(const char *name) const { return salary().field(s(name)).asFloat(); }
    int whole(const char *name) const { return salary().field(s(name)).asInt(); }
    void set(const char *name, const QVariant &amount) const
    {
        salary().field(s(name)).setValue(amount);
    }
    double worker(const char *name) const { return employee().field(s(name)).asFloat(); }
    qint64 number() const { return salary().field(s("WR_NUM")).asLongLong(); }
    double rate() const { return value("wr_CurPrice"); }
    // Paid in the income-tax currency rather than in local currency.
    bool secondCurrency() const
    {
        return !employee().field(s("w_curcode")).isNull()
            && employee().field(s("w_curcode")).asInt() != 1;
    }
    // A salary-currency amount into a local column and its twin: local as is for a local
    // employee (the twin follows), else the twin as is and the local amount × rate.
    void setSalaryAmount(const char *local, const char *twin, double amount) const
    {
        if (secondCurrency()) {
            set(local, round2(amount * rate()));
            set(twin, amount);
        } else {
            set(local, amount);
        }
    }
    Platform::Params period() const
    {
        return {{s("n"), number()},
                {s("from"), workers.RatbFromDate},
                {s("to"), workers.RatbToDate}};
    }
    Platform::Connection &db() const { return workers.connection(); }
};

} // namespace

void CalcWRatbBasAmount(TDM_WORKERS &workers)
{
    const Row row{workers};
    if (!row.salary().isEditing())
        row.salary().edit();
    const int days = row.whole("WR_DAYS");
    const int type = row.employee().field(s("W_RATBTP")).asInt();
    double amount = 0;
    switch (type) {
    case 1:
        amount = row.worker("w_salary");
        break;
    case 2:
        amount = round2(row.worker("W_RATBDY") * days);
        break;
    case 3: {
        Platform::Statement sums(
            row.db(), s("SELECT Count(WD_NUM), Sum(WD_TOTAM), Sum(WD_TOTAM2) FROM WDAWAM "
                        "WHERE WD_NUM = :n AND WD_DATE >= :from AND WD_DATE < :to"));
        Platform::Params period = row.period();
        period.set(s("to"), workers.RatbToDate.addDays(1));
        sums.bind(period);
        sums.next();
        const double total = sums.value(row.secondCurrency() ? 2 : 1).toDouble();
        if (total > 0) {
            row.set("WR_DAYS", sums.value(0).toInt());
            amount = total;
        }
        break;
    }
    default:
        break;
    }
    const int paidLeave = row.whole("WR_HPDAYS");
    if (type != 1 && paidLeave > 0)
        amount = round2(amount + paidLeave * row.worker("W_RATBDY"));
    row.setSalaryAmount("WR_BASAM", "WR_BASAM2", amount);
}

void CalcHPDays(TDM_WORKERS &workers)
{
    const Row row{workers};
    Platform::Params period = row.period();
    period.set(s("next"), workers.RatbToDate.addDays(1));
    row.set("WR_HWDAYS",
            row.db().scalar(s("SELECT Count(WD_NUM) FROM WDAWAM WHERE WD_AllDayOvTm = 1 "
                              "AND WD_NUM = :n AND WD_DATE >= :from AND WD_DATE < :next"),
                            period).toInt());
    row.set("WR_HPDAYS",
            row.db().scalar(s("SELECT COALESCE(sum(WHOLDAY.WH_DAYS), 0) FROM whol_type "
                              "INNER JOIN WHOLDAY ON whol_type.wht_num = WHOLDAY.WH_TYPE "
                              "WHERE WHOLDAY.WH_NUM = :n AND WHOLDAY.WH_BGDT >= :from "
                              "AND WHOLDAY.WH_BGDT < :next AND whol_type.wht_type = 1"),
                            period).toInt());
}

int Holdays_Count(TDM_WORKERS &workers)
{
    const Row row{workers};
    Platform::Params period = row.period();
    period.set(s("next"), workers.RatbToDate.addDays(1));
    return row.db()
        .scalar(s("SELECT COALESCE(sum(WHOLDAY.WH_DAYS), 0) FROM whol_type "
                  "INNER JOIN WHOLDAY ON whol_type.wht_num = WHOLDAY.WH_TYPE "
                  "WHERE WHOLDAY.WH_NUM = :n AND WHOLDAY.WH_BGDT >= :from "
                  "AND WHOLDAY.WH_BGDT < :next AND whol_type.wht_type = 2"),
                period)
        .toInt();
}

AttendanceSums attendanceSums(TDM_WORKERS &workers)
{
    const Row row{workers};
    Platform::Params period = row.period();
    period.set(s("next"), workers.RatbToDate.addDays(1));
    // Hours are stored as times of day: hours + minutes / 60.
    Platform::Statement sums(
        row.db(),
        s("SELECT Count(WD_NUM), "
          "COALESCE(Sum(CAST(substr(WD_OVTMHR, 1, 2) AS REAL) "
          "+ CAST(substr(WD_OVTMHR, 4, 2) AS REAL) / 60), 0), "
          "COALESCE(Sum(CAST(substr(WD_ABSHR, 1, 2) AS REAL) "
          "+ CAST(substr(WD_ABSHR, 4, 2) AS REAL) / 60), 0), "
          "COALESCE(Sum(WD_OTAM), 0), COALESCE(Sum(WD_OTAM2), 0), COALESCE(Sum(WD_absAM), 0), "
          "COALESCE(Sum(WD_absAM2), 0), COALESCE(Sum(WD_Badlat), 0), "
          "COALESCE(Sum(WD_Badlat2), 0) "
          "FROM WDAWAM WHERE WD_NUM = :n AND WD_DATE >= :from AND WD_DATE < :next"));
    sums.bind(period);
    AttendanceSums result;
    if (sums.next()) {
        result.days = sums.value(0).toInt();
        result.overtimeHours = sums.value(1).toDouble();
        result.absenceHours = sums.value(2).toDouble();
        result.overtime = sums.value(3).toDouble();
        result.overtime2 = sums.value(4).toDouble();
        result.absence = sums.value(5).toDouble();
        result.absence2 = sums.value(6).toDouble();
        result.allowances = sums.value(7).toDouble();
        result.allowances2 = sums.value(8).toDouble();
    }
    return result;
}

void applyAttendanceSums(TDM_WORKERS &workers, const AttendanceSums &sums)
{
    const Row row{workers};
    const int type = row.whole("WR_RATBTYP");
    if (type != 1 && type != 2)
        return;
    row.set("WR_OVTHR", sums.overtimeHours);
    row.set("WR_OVTAM2", sums.overtime2);
    row.set("WR_OVTAM", sums.overtime);
    row.set("WR_ABSAM2", sums.absence2);
    row.set("WR_ABSAM", sums.absence);
    row.set("WR_ABSHR", sums.absenceHours);
}

void applySalaryDays(TDM_WORKERS &workers, const AttendanceSums &sums)
{
    const Row row{workers};
    const int type = row.whole("WR_RATBTYP");
    const bool monthlyRow = row.whole("WR_Class") == 0;
    const int unpaid = monthlyRow && type != 2 ? Holdays_Count(workers) : 0;
    if (monthlyRow && (type == 1 || type == 3))
        row.set("WR_DAYS", workers.PeriodMonthDays - unpaid);
    else
        row.set("WR_DAYS", sums.days);
    if (monthlyRow && type == 1)
        row.set("wr_holdaycount", unpaid);
}

void applyAllowances(TDM_WORKERS &workers, const AttendanceSums &sums)
{
    const Row row{workers};
    const double days = row.whole("WR_DAYS");
    const double monthDays = workers.PeriodMonthDays > 0 ? workers.PeriodMonthDays : 30;
    auto kind = [&row](const char *name) { return row.employee().field(s(name)).asInt(); };
    double total = row.secondCurrency() ? sums.allowances2 : sums.allowances;
    const double house = row.worker("w_bad_house");
    total += kind("w_bad_house_type") == 1 ? house : days * house;
    for (auto [amountName, kindName] : {std::pair{"w_bad_food", "w_bad_food_type"},
                                        std::pair{"w_bad_trans", "w_bad_trans_type"}}) {
        const double amount = row.worker(amountName);
        if (kind(kindName) != 1)
            total += days * amount;
        else if (amount > 0)
            total += days * amount / monthDays;
    }
    row.setSalaryAmount("WR_BADAM", "WR_BADAM2", total);

    const double others = row.worker("w_bad_others");
    if (kind("w_bad_others_type") != 1)
        row.setSalaryAmount("wr_others", "wr_others2", days * others);
    else if (others > 0)
        row.setSalaryAmount("wr_others", "wr_others2", days * others / monthDays);
}

void applyHealthInsurance(TDM_WORKERS &workers)
{
    const Row row{workers};
    row.set("wr_healthpay", round2(row.worker("w_healthpay")));
    if (!row.employee().field(s("w_healthpay2")).isNull())
        row.set("wr_healthpay2", round2(row.worker("w_healthpay2")));
}

void applyEmployeeAccount(TDM_WORKERS &workers, Calculation calculation)
{
    const Row row{workers};
    const QVariant balance = row.db().scalar(
        s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = :n"), {{s("n"), row.number()}});
    auto amount = [calculation](double value) {
        return calculation == Calculation::OneEmployee ? round2(value) : value;
    };
    if (balance.isValid()) {
        if (balance.toDouble() >= 0)
            row.set("WR_SALAM", amount(balance.toDouble()));
        else
            row.set("WR_LATAM", amount(-balance.toDouble()));
    }
    Platform::Params period = row.period();
    period.set(s("next"), workers.RatbToDate.addDays(1));
    const double advances = row.db()
        .scalar(s("SELECT COALESCE(Sum(Ws_Amnt), 0) FROM WSOLAF WHERE Ws_NUM = :n "
                  "AND Ws_Date >= :from AND Ws_Date < :next"), period)
        .toDouble();
    if (advances > 0)
        row.set("WR_SALAM", row.value("WR_SALAM") + advances);
}

double applyLoanInstalment(TDM_WORKERS &workers, Calculation calculation)
{
    const Row row{workers};
    const qint64 account = row.employee().field(s("W_SOLAC")).asLongLong();
    if (account < 1) {
        Platform::Statement loan(row.db(), s("SELECT QNum, KistAm, StillAm FROM WQard "
                                             "WHERE WNum = :n AND StillAm > 0 "
                                             "ORDER BY QNum LIMIT 1"));
        loan.bind({{s("n"), row.number()}});
        if (!loan.next())
            return 0;
        const double owed = loan.value(2).toDouble();
        row.set("WR_QardNo", loan.value(0).toLongLong());
        row.set("WR_GARAM", std::min(loan.value(1).toDouble(), owed));
        return owed;
    }
    Platform::Statement balances(row.db(), s("SELECT MS_CUR, MS_LBAL, MS_LBAL2 FROM Facmast "
                                             "WHERE MS_NUM = :a"));
    balances.bind({{s("a"), account}});
    if (!balances.next())
        return 0;
    const int currency = balances.value(0).toInt();
    const double local = balances.value(1).toDouble();
    const double foreign = balances.value(2).toDouble();
    if (calculation == Calculation::AllEmployees || currency <= 1) {
        if (local <= 0)
            return 0;
        const double instalment = std::min(row.worker("W_SOLKST"), local);
        row.set("WR_GARAM", instalment);
        if (calculation == Calculation::OneEmployee && row.rate() > 0)
            row.set("WR_GARAM2", round2(instalment / row.rate()));
        return local;
    }
    if (foreign <= 0)
        return 0;
    const double instalment = std::min(row.worker("W_SOLKST2"), foreign);
    if (row.rate() > 0)
        row.set("WR_GARAM", round2(row.rate() * instalment));
    row.set("WR_GARAM2", instalment);
    return foreign;
}

int applyHireDate(TDM_WORKERS &workers, Calculation calculation)
{
    const Row row{workers};
    const QDate hired = row.employee().field(s("W_BGWRK")).asDate();
    if (row.employee().field(s("W_RATBTP")).asInt() != 1 || !hired.isValid()
        || hired <= workers.RatbFromDate)
        return 0;
    const int days = int(workers.RatbFromDate.daysTo(hired));
    if (calculation == Calculation::OneEmployee) {
        const double absence = days * row.worker("W_RATBDY");
        if (row.secondCurrency()) {
            const double twin = row.value("WR_ABSAM2") + absence;
            row.set("WR_ABSAM", round2(row.value("WR_ABSAM") + absence * row.rate()));
            row.set("WR_ABSAM2", twin);
        } else {
            row.set("WR_ABSAM", row.value("WR_ABSAM") + absence);
        }
    } else if (row.whole("WR_Class") == 0) {
        row.set("wr_holdaycount", row.whole("wr_holdaycount") + days);
    }
    return days;
}

void applyPenalty(TDM_WORKERS &workers, Calculation calculation)
{
    const Row row{workers};
    Platform::Statement penalty(row.db(), s("SELECT type, detail, detail2 FROM punsh "
                                            "WHERE num = :n AND pyear = :y AND pmonth = :m "
                                            "ORDER BY SerNo LIMIT 1"));
    penalty.bind({{s("n"), row.number()}, {s("y"), row.whole("WR_YEAR")},
                  {s("m"), row.whole("WR_MON")}});
    if (!penalty.next() || penalty.value(0).toString().trimmed() != s("خصم"))
        return;
    bool isNumber = false;
    double amount = penalty.value(1).toString().trimmed().toDouble(&isNumber);
    if (!isNumber)
        amount = 0;
    row.set("WR_JAZAM", row.value("WR_JAZAM") + amount);
    const QString second = penalty.value(2).toString().trimmed();
    if (!second.isEmpty()) {
        row.set("WR_JAZAM2", second.toDouble());
    } else if (calculation == Calculation::OneEmployee) {
        if (row.rate() > 0)
            row.set("WR_JAZAM2", round2(amount / row.rate()));
    } else if (row.value("WR_JAZAM") > 0 && row.rate() != 0) {
        row.set("WR_JAZAM2", round2(row.value("WR_JAZAM") / row.rate()));
    }
}

void applyReward(TDM_WORKERS &workers, Calculation calculation)
{
    const Row row{workers};
    Platform::Statement reward(row.db(), s("SELECT aMNT, AMNT2 FROM MKAFAT WHERE num = :n "
                                           "AND pyear = :y AND pmonth = :m "
                                           "ORDER BY SerNo LIMIT 1"));
    reward.bind({{s("n"), row.number()}, {s("y"), row.whole("WR_YEAR")},
                 {s("m"), row.whole("WR_MON")}});
    if (!reward.next())
        return;
    const double amount = reward.value(0).toDouble();
    row.set("WR_MAKAM", amount);
    if (!reward.value(1).isNull() && reward.value(1).isValid())
        row.set("WR_MAKAM2", reward.value(1).toDouble());
    else if (row.rate() > 0)
        row.set("WR_MAKAM2", calculation == Calculation::OneEmployee
                                 ? round2(amount / row.rate())
                                 : amount / row.rate());
}

} // namespace Payroll
