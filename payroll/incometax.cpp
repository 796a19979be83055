/*
 * Turns a monthly taxable amount into a monthly income tax. CalcTax and CalcMonthlyIncomeTax fill
 * a TaxPayer, get the settings from TaxSettings::read and pass both to monthlyIncomeTax, which
 * works on its arguments alone. CalcTax rounds the result to 2 decimals, while
 * CalcMonthlyIncomeTax hands it back unrounded. The shared state is heldSettings: while a
 * HeldTaxSettings lives, read on the same connection returns its copy instead of querying.
 */
#include "incometax.h"
#include "salaryvalues.h"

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

// Text of blanks counts as empty too. Keeping empty apart from 0 matters for the exemption
// ceiling: a stored 0 cuts the exemptions to 0, an empty column leaves them uncapped.
std::optional<double> optionalNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

namespace {
// The innermost living holder. Holders form a stack linked through m_previous, so they must be
// destroyed in the reverse order of their creation.
const HeldTaxSettings *heldSettings = nullptr;
} // namespace

// The settings are read before the body makes this the current holder, so a holder nested inside
// another of the same connection copies the outer one's settings and runs no query.
HeldTaxSettings::HeldTaxSettings(Platform::Connection &connection)
    : m_previous(heldSettings)
    , m_connection(&connection)
    , m_settings(TaxSettings::read(connection))
{
    heldSettings = this;
}

HeldTaxSettings::~HeldTaxSettings()
{
    heldSettings = m_previous;
}

TaxSettings TaxSettings::read(Platform::Connection &connection)
{
    // Connections are compared by address, and only the innermost holder is looked at.
    if (heldSettings && heldSettings->m_connection == &connection)
        return heldSettings->m_settings;
    TaxSettings settings;
    Platform::Statement row(connection,
                            s("SELECT REDPC, WIFE, KIDS, relative_pay, UNIV, rent, house_buy, "
                              "medical_pay, GlobalPc, max_dis, cur_code FROM WTAX2 "
                              "ORDER BY rowid LIMIT 1"));
    if (row.next()) {
        settings.resident = row.value(0).toDouble();
        settings.wife = row.value(1).toDouble();
        settings.child = row.value(2).toDouble();
        settings.relative = row.value(3).toDouble();
        settings.university = row.value(4).toDouble();
        settings.rentCeiling = row.value(5).toDouble();
        settings.houseCeiling = row.value(6).toDouble();
        settings.medical = row.value(7).toDouble();
        settings.generalPercent = optionalNumber(row.value(8));
        settings.exemptionCeiling = optionalNumber(row.value(9));
        // An empty cur_code needs its own case, because toInt would turn it into 0 rather than the
        // default 1.
        settings.currency = row.value(10).isNull() ? 1 : row.value(10).toInt();
    }
    // SerNo settles the order of brackets that share a T_SERL. monthlyIncomeTax walks the list as
    // it arrives and stops at the first bound that reaches the amount, so the bounds must rise in
    // this order.
    Platform::Statement brackets(connection, s("SELECT T_SERL, T_SALA, T_NESB FROM WTAX "
                                               "ORDER BY T_SERL, SerNo"));
    while (brackets.next())
        settings.brackets.push_back({brackets.value(0).toInt(), brackets.value(1).toDouble(),
                                     brackets.value(2).toDouble()});
    return settings;
}

double monthlyIncomeTax(const TaxSettings &settings, const TaxPayer &payer,
                        double monthlyTaxable)
{
    double annual = monthlyTaxable * 12;
    // The second percentage applies to what the first left: 1000 a month with 10 percent savings
    // and 5 percent general gives 12000, then 10800, then 10260.
    annual -= annual * payer.savingsPercent / 100;
    if (settings.generalPercent)
        annual -= annual * *settings.generalPercent / 100;

    double exemptions = settings.resident + settings.medical;
    if (payer.wives > 0)
        exemptions += payer.wives * settings.wife;
    // children includes the university children, so they are taken out here and counted at their
    // own rate below: 4 children with 1 at university give 3 child exemptions and 1 university
    // exemption.
    if (payer.children - payer.universityChildren > 0)
        exemptions += (payer.children - payer.universityChildren) * settings.child;
    if (payer.universityChildren > 0)
        exemptions += payer.universityChildren * settings.university;
    if (payer.relatives > 0)
        exemptions += payer.relatives * settings.relative;
    if (payer.rents)
        exemptions += std::min(payer.rentPaid, settings.rentCeiling);
    if (payer.buysHouse && payer.houseMonthsUsed < 12)
        exemptions += std::min(payer.housePaid, settings.houseCeiling);
    if (settings.exemptionCeiling && exemptions > *settings.exemptionCeiling)
        exemptions = *settings.exemptionCeiling;

    const double taxable = annual - exemptions;
    double tax = 0;
    double previousBound = 0;
    double remainder = taxable;
    // With brackets of 5000 at 5 percent and 12000 at 10 percent, a taxable 10000 adds 250 for the
    // first, leaves a remainder of 5000 and adds 500 in the second: 750 a year, 62.5 a month.
    for (const TaxBracket &bracket : settings.brackets) {
        if (bracket.bound >= taxable) {
            tax += bracket.rate / 100 * remainder;
            break;
        }
        tax += (bracket.bound - previousBound) * bracket.rate / 100;
        remainder = taxable - bracket.bound;
        previousBound = bracket.bound;
    }
    // Exemptions larger than the income make taxable negative, and the first bracket then yields a
    // negative tax, which becomes 0 here.
    return tax >= 0 ? tax / 12 : 0;
}

// Opens TWORKER if needed, but does not move it: the caller must already have it on the right
// employee.
double CalcTax(TDM_WORKERS &workers)
{
    if (!workers.TWORKER.isActive())
        workers.TWORKER.open();
    return CalcTax(workers, DatasetSalaryValues(workers));
}

// workers.TaxableAmount must hold the month's amount before the call; it is not taken from
// employee.
double CalcTax(TDM_WORKERS &workers, const SalaryRowValues &employee)
{
    TaxPayer payer;
    payer.savingsPercent = employee.employeeFloat("w_edikhar");
    payer.wives = employee.employeeFloat("w_wifes");
    payer.children = employee.employeeInt("W_CHLD");
    payer.universityChildren = employee.employeeInt("w_univ_kids");
    payer.relatives = employee.employeeInt("w_relatives");
    payer.rents = employee.employeeBool("w_rent_house");
    payer.rentPaid = employee.employeeFloat("w_rent_pay");
    payer.buysHouse = employee.employeeBool("w_buy_house");
    payer.houseMonthsUsed = employee.employeeInt("w_pay_months");
    payer.housePaid = employee.employeeFloat("w_house_pay");
    const TaxSettings settings = TaxSettings::read(workers.connection());
    return Platform::roundTo(monthlyIncomeTax(settings, payer, workers.TaxableAmount), 2);
}

// The parameters do not follow the order of TaxPayer, and neighbours share a type, so swapped
// arguments would compile unnoticed. DM_WORKERS must exist by then.
double CalcMonthlyIncomeTax(bool rent, bool house, int children, int houseMonthsUsed,
                            int relatives, int universityChildren, double housePaid,
                            double rentPaid, double wives, double savingsPercent,
                            double monthlyTaxable)
{
    TaxPayer payer;
    payer.rents = rent;
    payer.buysHouse = house;
    payer.children = children;
    payer.houseMonthsUsed = houseMonthsUsed;
    payer.relatives = relatives;
    payer.universityChildren = universityChildren;
    payer.housePaid = housePaid;
    payer.rentPaid = rentPaid;
    payer.wives = wives;
    payer.savingsPercent = savingsPercent;
    return monthlyIncomeTax(TaxSettings::read(DM_WORKERS->connection()), payer, monthlyTaxable);
}

} // namespace Payroll
