#pragma once

#include <QDate>
#include <QtGlobal>

#include <memory>

class TDM_WORKERS;

namespace Payroll {

class SalaryRowValues;

// The components of a salary row, computed on the current TWRATB row for the employee TWORKER
// is on and the period DM_WORKERS->RatbFromDate..RatbToDate (both days included; PeriodMonthDays
// the days of the first day's month), set by the calculation before any component. Setting a
// local amount fires its twin rule (salaryrow.h); where a component sets the twin itself, that
// value stands. None of them posts.
//
// The employee's salary, daily wage, hourly rate and allowances are in his salary currency. For
// an employee paid in the income-tax currency (w_curcode not 1) a component fills the
// second-currency column with them and the local column with that × wr_CurPrice to 2 decimals.
// Where the one-employee and the all-employees calculations differ, the variant says which.
enum class Calculation { OneEmployee, AllEmployees };

// The sources of every employee for one period, read once, grouped by employee: attendance
// sums, paid and unpaid leave days, advances, the first penalty and reward of the period's
// year and WR_MON, the first open loan, and the chart's balances. While one exists for the data
// module and its RatbFromDate..RatbToDate are the period's, the components below take an
// employee's figures from it instead of reading them with a statement each; the figures are
// the same (the sums add the same rows in the same order). For a run over many employees that
// writes none of these sources (the salary rows and their loans' balances are not among them).
// `rate` is the wr_CurPrice of the rows calculated with them (0: rows of any rate); above 0,
// the attendance sums that such rows cannot show are left out (their AttendanceSums 0), and a
// row of another rate reads its employee's attendance with a statement of its own.
class PeriodSources
{
public:
    PeriodSources(TDM_WORKERS &workers, const QDate &from, const QDate &to, int year, int month,
                  double rate = 0);
    ~PeriodSources();
    PeriodSources(const PeriodSources &) = delete;
    PeriodSources &operator=(const PeriodSources &) = delete;

    struct Figures;

private:
    std::unique_ptr<Figures> m_figures;
    Figures *m_outer;
};

// The sums of the employee's attendance days in the period.
struct AttendanceSums
{
    int days = 0;
    double overtimeHours = 0;
    double absenceHours = 0;
    double overtime = 0;
    double overtime2 = 0;
    double absence = 0;
    double absence2 = 0;
    double allowances = 0;
    double allowances2 = 0;
};

// The basic amount by salary type (WR_BASAM, WR_BASAM2; WR_DAYS of an hourly or piece employee
// with attendance), the paid-leave days of a non-monthly employee added at his daily wage.
void CalcWRatbBasAmount(TDM_WORKERS &workers);

// WR_HWDAYS (attendance days marked as a whole day of overtime) and WR_HPDAYS (days of the paid
// leaves starting in the period, all their days counted).
void CalcHPDays(TDM_WORKERS &workers);

// The days of the unpaid leaves starting in the period.
int Holdays_Count(TDM_WORKERS &workers);

AttendanceSums attendanceSums(TDM_WORKERS &workers);

// For monthly and daily employees: overtime and absence hours and amounts and the attendance
// allowances enter the row. Hourly and piece employees take none of them.
void applyAttendanceSums(TDM_WORKERS &workers, const AttendanceSums &sums);

// WR_DAYS and wr_holdaycount: a monthly row of a monthly or hourly employee has the month's days
// less the unpaid-leave days (a monthly employee records those days); a daily employee and every
// weekly row the attendance days.
void applySalaryDays(TDM_WORKERS &workers, const AttendanceSums &sums);

// The housing, food, transport and other allowances of the employee file for WR_DAYS days of a
// PeriodMonthDays month (kind 1 monthly, food, transport and other prorated; other kinds per
// day), with the attendance allowances, into WR_BADAM and wr_others (and their twins).
void applyAllowances(TDM_WORKERS &workers, const AttendanceSums &sums);

// Health insurance: wr_healthpay from w_healthpay, its twin from w_healthpay2 when set.
void applyHealthInsurance(TDM_WORKERS &workers);

// The employee's own account (Facmast MS_NUM = WR_NUM): a balance of 0 or more is deducted
// (WR_SALAM), a negative one added (WR_LATAM); the one-employee calculation rounds to 2
// decimals. Then the advances dated in the period are added to WR_SALAM.
void applyEmployeeAccount(TDM_WORKERS &workers, Calculation calculation);

// The loan instalment: the employee's open loan of the loans window (WR_QardNo, WR_GARAM = the
// instalment or what is still owed when less), whether or not his file names a loans account;
// without one, the instalment of his loans account W_SOLAC (W_SOLKST against its balance).
// Returns the balance the one-employee window shows.
double applyLoanInstalment(TDM_WORKERS &workers, Calculation calculation);

// What employee `number` owes now, as the one-employee window shows it beside any row of his:
// what is still owed on his open loan of the loans window, else the balance of his loans
// account W_SOLAC in the account's currency; 0 without either (or with nothing owed).
double loanBalance(TDM_WORKERS &workers, qint64 number);

// The absence of a monthly employee hired inside the period: the days from the period's first
// day to the hire date, as an absence amount at the daily wage (one employee) or as unpaid-leave
// days of a monthly row (all employees). Returns the days.
int applyHireDate(TDM_WORKERS &workers, Calculation calculation);

// The penalty of the row's month (the employee's first punsh row of WR_YEAR and WR_MON): only a
// deduction ("خصم") adds the number in its text to WR_JAZAM; its second-currency amount is
// detail2 when given, else the penalty / rate (one employee) or the whole WR_JAZAM / rate (all
// employees), 2 decimals. Other rows of the month are not taken.
void applyPenalty(TDM_WORKERS &workers, Calculation calculation);

// The reward of the row's month (the first MKAFAT row): WR_MAKAM = its amount, WR_MAKAM2 = its
// second amount when given, else amount / rate (rounded to 2 decimals for one employee).
void applyReward(TDM_WORKERS &workers, Calculation calculation);

// The same on a salary row and employee held elsewhere (salaryvalues.h: the dataset's row, or
// plain values for a run), with the period and sources of the data module as above.
void CalcWRatbBasAmount(TDM_WORKERS &workers, SalaryRowValues &row);
void CalcHPDays(TDM_WORKERS &workers, SalaryRowValues &row);
AttendanceSums attendanceSums(TDM_WORKERS &workers, SalaryRowValues &row);
void applyAttendanceSums(TDM_WORKERS &workers, SalaryRowValues &row, const AttendanceSums &sums);
void applySalaryDays(TDM_WORKERS &workers, SalaryRowValues &row, const AttendanceSums &sums);
void applyAllowances(TDM_WORKERS &workers, SalaryRowValues &row, const AttendanceSums &sums);
void applyHealthInsurance(TDM_WORKERS &workers, SalaryRowValues &row);
void applyEmployeeAccount(TDM_WORKERS &workers, SalaryRowValues &row, Calculation calculation);
double applyLoanInstalment(TDM_WORKERS &workers, SalaryRowValues &row, Calculation calculation);
int applyHireDate(TDM_WORKERS &workers, SalaryRowValues &row, Calculation calculation);
void applyPenalty(TDM_WORKERS &workers, SalaryRowValues &row, Calculation calculation);
void applyReward(TDM_WORKERS &workers, SalaryRowValues &row, Calculation calculation);

} // namespace Payroll
