#pragma once

#include <QString>

#include <optional>
#include <vector>

class TDM_WORKERS;

namespace Platform {
class Connection;
}

namespace Payroll {

class SalaryRowValues;

// One income-tax bracket of WTAX: the annual upper bound in the income-tax currency and the
// rate in percent.
struct TaxBracket
{
    int serial = 0;
    double bound = 0;
    double rate = 0;
};

// The income-tax settings of the company: the exemptions of the one WTAX2 row (annual amounts
// in the income-tax currency; an empty column counts as 0, except the general percentage and
// the ceiling, whose emptiness switches their step off) and the WTAX brackets in the order of
// their serial, which is the order they are applied in.
struct TaxSettings
{
    double resident = 0;
    double wife = 0;
    double child = 0;
    double relative = 0;
    double university = 0;
    double rentCeiling = 0;
    double houseCeiling = 0;
    double medical = 0;
    std::optional<double> generalPercent;
    std::optional<double> exemptionCeiling;
    int currency = 1;
    std::vector<TaxBracket> brackets;

    // Reads WTAX2 (its first row; none gives the defaults above) and WTAX ordered by T_SERL;
    // while a HeldTaxSettings of the connection exists, the settings it read.
    static TaxSettings read(Platform::Connection &connection);
};

// The settings read once for a run over many rows (in one transaction, so they cannot change):
// TaxSettings::read gives them while this exists.
class HeldTaxSettings
{
public:
    explicit HeldTaxSettings(Platform::Connection &connection);
    ~HeldTaxSettings();
    HeldTaxSettings(const HeldTaxSettings &) = delete;
    HeldTaxSettings &operator=(const HeldTaxSettings &) = delete;

private:
    const HeldTaxSettings *m_previous;
    Platform::Connection *m_connection;
    TaxSettings m_settings;
    friend struct TaxSettings;
};

// What an employee brings to the tax: his savings contribution in percent and the counts and
// amounts of his personal exemptions.
struct TaxPayer
{
    double savingsPercent = 0;
    double wives = 0;
    int children = 0;
    int universityChildren = 0;
    int relatives = 0;
    bool rents = false;
    double rentPaid = 0;
    bool buysHouse = false;
    int houseMonthsUsed = 0;
    double housePaid = 0;
};

// The monthly income tax of `monthlyTaxable` (income-tax currency), not rounded, never below 0:
// the amount made annual, less the savings percentage and then the general percentage, less the
// exemptions up to their ceiling, taxed bracket by bracket (each bracket below the amount on its
// whole width, the one reaching it on the part above the previous bound; the part above the
// last bound is not taxed), divided by 12. The one calculation behind the salary row's tax and
// the tax table.
double monthlyIncomeTax(const TaxSettings &settings, const TaxPayer &payer,
                        double monthlyTaxable);

// The tax of the employee TWORKER is on for DM_WORKERS.TaxableAmount, rounded to 2 decimals.
// Reads the settings from the company file.
double CalcTax(TDM_WORKERS &workers);
// The same for the employee of a salary row held elsewhere (salaryvalues.h).
double CalcTax(TDM_WORKERS &workers, const SalaryRowValues &employee);

// The tax of a person given by its arguments, not rounded (the tax table's calculation). Reads
// the settings from the company file of DM_WORKERS.
double CalcMonthlyIncomeTax(bool rent, bool house, int children, int houseMonthsUsed,
                            int relatives, int universityChildren, double housePaid,
                            double rentPaid, double wives, double savingsPercent,
                            double monthlyTaxable);

} // namespace Payroll
