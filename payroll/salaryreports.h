#pragma once

#include "salaryentries.h"

#include "platform/dataset.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class TDM_WORKERS;

namespace Personnel {
struct ReportFilter;
}

namespace Payroll {

// What the personnel report window's filters ask of the salary pages. An empty optional (and
// 9 in the three-way choices) turns its condition off.
struct SalaryReportFilter
{
    int salaryClass = 9;                // 0 monthly rows, 1 weekly rows, 9 all
    std::optional<qint64> employee;
    std::optional<qint64> project;      // the employee's work place W_WRKPL
    std::optional<int> salaryType;      // 1 monthly, 2 daily, 3 hourly or piece
    std::optional<int> currency;        // wr_curcode
    int incomeTax = 9;                  // 0 rows subject to income tax, 1 the others, 9 all
    QDate from, to;                     // the period; invalid: every row
    int employeeState = 9;              // W_Flag: 1 active, 2 stopped, 9 all
    std::optional<QString> maritalStatus;
    std::optional<qint64> job, certificate, speciality;

    // The conditions' parameters (Cls0 .. Spcl9) as the list queries bind them.
    Platform::Params params() const;
    // The personnel report window's filters as the salary pages read them (its income-tax
    // choice applies to the salary row's WR_IncTax).
    static SalaryReportFilter fromReportWindow(const Personnel::ReportFilter &filter);
};

// The yearly income-tax exemptions of WTAX2 that the tax statements show.
struct TaxExemptions
{
    double resident = 0, medical = 0, wife = 0, child = 0, university = 0, relative = 0;
    double rent = 0, houseBuy = 0;

    static TaxExemptions read(Platform::Connection &db);
};

// What one employee claims.
struct EmployeeClaims
{
    int wives = 0, children = 0, universityChildren = 0, relatives = 0;
    bool rentsHouse = false;
    double rentPaid = 0;
    bool buysHouse = false;
    int paidMonths = 0;
    double housePaid = 0;
};

// The tax statement's figures of one row: the yearly exemptions (capped at 12000 whatever
// WTAX2.max_dis holds), the monthly taxable income in the salary currency (never below 0) and
// the monthly exemption shown beside it (the whole twelfth, even when above the gross).
struct TaxStatementFigures
{
    double discounts = 0;        // Discounts
    double taxable = 0;          // Ratb_Disc
    double monthlyExemption = 0; // Discounts2
};
TaxStatementFigures taxStatementFigures(const TaxExemptions &exemptions,
                                        const EmployeeClaims &claims, double grossSecond);

// The salary list of the report window's salary page (Tag 9) in its variants 1 (short), 2
// (detailed), 4 and 5 (income tax), 6 (accrual and payment entries): the query QWratb over the
// salary rows with employee and currency columns and the report's calculated figures, its
// totals QSWratb, and the page's routines. Each routine checks its right (RatbRep1..RatbRep4
// by variant, Esthkak for the entries, Rates for deleting) and fails closed.
//
//     Payroll::SalaryReport report(*DM_WORKERS, 1);
//     report.run(filter);          // QWratb and QSWratb opened
//     report.deleteCalculations(); // after the window asked
class SalaryReport
{
public:
    SalaryReport(TDM_WORKERS &workers, int variant);

    int variant() const { return m_variant; }
    // The right that opens the variant's list ("RatbRep1" .. "RatbRep4", "Esthkak").
    static QString rightOf(int variant);
    // The printed template of the variant (empty for a variant without one).
    static QString templateOf(int variant);
    // The list columns the variant shows, in the grid's order.
    static QStringList columnsOf(int variant);
    // The grid title of a list column ("رقم~الموظف").
    static QString titleOf(const QString &column);

    // Runs the list and its totals with `filter` (the income-tax variants 4 and 5 keep monthly
    // rows subject to income tax only).
    void run(const SalaryReportFilter &filter);
    // Runs them again on the same filter, on the same row when it is still listed.
    void rerun();

    Platform::Dataset QWratb;
    Platform::Dataset QSWratb;

    // "Cur_Price" of variant 5: WR_TAXAM / WR_TaxAm2 of the first listed row with both above 0,
    // 2 decimals; 0 when none.
    double incomeTaxPrice();

    // The keys (WR_SERNO) of the listed rows, and of those without an accrual or payment entry.
    std::vector<qint64> listedRows();
    std::vector<qint64> unpostedRows();

    // Deletes the listed rows without an entry, with their loans re-balanced, in one
    // transaction (the salary table's delete rules run), then runs the list again. Returns the
    // number deleted. Needs the salary right (Rates).
    int deleteCalculations();

    // The accruals of every listed row not yet posted, in one batch (posted rows left, refusals
    // listed once); the list is run again once afterwards.
    AccrualBatch postAccruals();

private:
    void addCalculatedFields();
    // `filter` as the variant applies it (the income-tax variants: taxed monthly rows).
    SalaryReportFilter effectiveFilter(SalaryReportFilter filter) const;

    TDM_WORKERS &m_workers;
    int m_variant;
    SalaryReportFilter m_filter;
    TaxExemptions m_exemptions;
};

// The salary totals by project and department (Tag 10): QProjWratb one row per project of the
// employees' current work places, QTProjWratb the grand totals (its rows added up); every
// salary row of the file that passes the filter, whatever its period. Needs RatbRep5.
class ProjectSalaryTotals
{
public:
    explicit ProjectSalaryTotals(TDM_WORKERS &workers);

    void run(const SalaryReportFilter &filter);

    Platform::Dataset QProjWratb;
    Platform::Dataset QTProjWratb;

private:
    void setConditions(const SalaryReportFilter &filter);

    TDM_WORKERS &m_workers;
};

} // namespace Payroll
