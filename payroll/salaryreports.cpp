/*
 * Builds and runs the salary list with its totals, and the salary totals by project. A
 * SalaryReportFilter gives both the WHERE text (listConditions) and the parameters (params), which
 * have to agree in names and in what counts as turned off. SalaryReport::run checks the right,
 * loads the tax exemptions, sets the query texts, binds the parameters and opens the list; the
 * calculated tax figures use those exemptions. The routines that read rows, delete or post work on
 * the list as it was last opened, and the two that change data run it again. ProjectSalaryTotals
 * opens its grouped query first and adds up its rows for the grand totals.
 */
#include "salaryreports.h"

#include "loans.h"

#include "personnel/personnelrights.h"
#include "personnel/reportfilter.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Payroll {

namespace {

// Decodes as UTF-8 because the literals passed here include Arabic titles as well as plain SQL.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Callers put this first, before they close a dataset or touch a row, so that a refusal leaves the
// open list as it was.
void requireRight(TDM_WORKERS &workers, const QString &right)
{
    Personnel::PersonnelRights::read(workers.dm1f()).requireRight(right);
}

// The source of the salary list and its totals: every salary row, also one whose employee or
// currency is missing.
const char *const ListSource =
    " FROM WRATB LEFT JOIN WORKER ON WORKER.W_NUM = WRATB.WR_NUM"
    " LEFT JOIN CurTypes ON CurTypes.Cur_Code = WRATB.wr_curcode ";

// The report window's conditions that `filter` turns on, joined by "AND" with their
// parameters (SalaryReportFilter::params); a condition turned off (switch parameter 9) is left
// out of the text, so that without conditions on the employee the list's count and totals read
// the salary rows alone (countedSource). Empty when every row is listed.
QString listConditions(const SalaryReportFilter &filter)
{
    // Both ends are needed: a period with only one valid date is no condition at all. params()
    // applies the same test, and the two must stay alike.
    const bool period = filter.from.isValid() && filter.to.isValid();
    // A term with OR carries its own outer brackets, since the terms are joined by AND. Months are
    // compared as year * 12 + month, so November 2023 to February 2024 is 24287 to 24290 and takes
    // in December (24288) and January (24289). Rows of class 1 go by WR_UpDate instead, up to but
    // not including :UpDt22. A missing WR_Class counts as class 0. A condition on a WORKER column
    // also drops the rows without an employee, because a comparison with NULL is not true.
    const std::pair<bool, const char *> conditions[] = {
        {filter.salaryClass != 9, "((COALESCE(WRATB.WR_Class, 0) = 0 AND :Cls0 = 0)"
                                  " OR (WRATB.WR_Class = 1 AND :Cls1 = 1))"},
        {filter.employee.has_value(), "WRATB.WR_NUM = :WrkNo"},
        {filter.project.has_value(), "WORKER.W_WRKPL = :PrjNo"},
        {filter.salaryType.has_value(), "WRATB.WR_RATBTYP = :RtbNo"},
        {filter.currency.has_value(), "WRATB.wr_curcode = :Cur"},
        {filter.incomeTax != 9, "((WRATB.WR_IncTax = 1 AND :Tax0 = 0)"
                                " OR (WRATB.WR_IncTax = 0 AND :Tax1 = 1))"},
        {period, "((COALESCE(WRATB.WR_Class, 0) <> 1 AND WRATB.WR_YEAR * 12 + WRATB.WR_MON"
                 " BETWEEN :y11 * 12 + :m11 AND :y12 * 12 + :m12)"
                 " OR (WRATB.WR_Class = 1 AND WRATB.WR_UpDate >= :BgDt21"
                 " AND WRATB.WR_UpDate < :UpDt22))"},
        {filter.employeeState != 9, "WORKER.W_Flag = :EmpCs"},
        {filter.maritalStatus.has_value(), "WORKER.W_SOC = :SSC"},
        {filter.job.has_value(), "WORKER.W_JOB = :JB"},
        {filter.certificate.has_value(), "WORKER.W_Certif = :Cer1"},
        {filter.speciality.has_value(), "WORKER.W_Special = :Spcl1"},
    };
    QStringList terms;
    for (const auto &[on, term] : conditions)
        if (on)
            terms << s(term);
    // The blanks at both ends let callers append ORDER BY or GROUP BY directly.
    return terms.isEmpty() ? QString() : s(" WHERE ") + terms.join(s(" AND ")) + s(" ");
}

// The source of the list's count and totals under `conditions`: the salary rows, joined to
// their employee only when a condition asks about him (SQLite keeps an unused join of an
// aggregate). Each salary row counts once either way.
QString countedSource(const QString &conditions)
{
    // The join is decided by looking for "WORKER." in the text, so a new condition on the employee
    // must write its column with that prefix, or the count and totals would name a table they do
    // not join.
    return s(" FROM WRATB ")
        + (conditions.contains(s("WORKER."))
               ? s("LEFT JOIN WORKER ON WORKER.W_NUM = WRATB.WR_NUM ")
               : QString())
        + conditions;
}

// Gives `dataset` the text `sql` unless it has it already (its fields stay defined).
void setSqlOnce(Platform::Dataset &dataset, const QString &sql)
{
    // Values travel as parameters, so a filter with the same conditions but another employee or
    // month gives the same text and only needs new parameters.
    if (dataset.sql() != sql)
        dataset.setSql(sql);
}

// A negative tax in either currency shows both taxes as 0: -5 and 12 give 0 and 0. The gross
// figures wrap each amount in COALESCE, since one NULL would empty the whole sum; 1000 basic and
// 200 allowances less 50 loan and 30 health give 1120. The aliases fix the spelling by which the
// calculated fields and the grid columns look fields up. :RatbType1 to :RatbType3 come from run(),
// not from the filter. Rows of the same employee and month have no fixed order among themselves.
QString listSql(const QString &conditions)
{
    return s("SELECT WRATB.WR_NUM, WRATB.WR_YEAR, WRATB.WR_MON, WRATB.WR_BASAM, "
             "WRATB.WR_CLASS, WRATB.WR_RATBTYP, WRATB.WR_DAYS, WRATB.WR_ADDTOT, "
             "WRATB.WR_MINTOT, "
             "CASE WHEN WRATB.WR_TAXAM < 0 OR WRATB.WR_TAXAM2 < 0 THEN 0 "
             "ELSE WRATB.WR_TAXAM END AS WR_TAXAM, "
             "WRATB.WR_PAYAM, WRATB.WR_TASAM, WRATB.WR_TASAM2, WRATB.WR_OVTAM, "
             "WRATB.WR_LATAM, WRATB.WR_BADAM, WRATB.wr_others, WRATB.WR_MAKAM, "
             "WRATB.WR_RATBDAY, WRATB.WR_JAZAM, WRATB.WR_GARAM, WRATB.WR_SALAM, "
             "WRATB.WR_ABSAM, WRATB.wr_healthpay, WRATB.WR_IncTax, WRATB.WR_PAYAM2, "
             "CASE WHEN WRATB.WR_TAXAM < 0 OR WRATB.WR_TAXAM2 < 0 THEN 0 "
             "ELSE WRATB.WR_TAXAM2 END AS WR_TaxAm2, "
             "WRATB.WR_BASAM2, WRATB.WR_OVTAM2, WRATB.WR_BADAM2, WRATB.WR_MAKAM2, "
             "WRATB.WR_JAZAM2, WRATB.WR_GARAM2, WRATB.WR_ABSAM2, WRATB.wr_others2, "
             "WRATB.wr_healthpay2, COALESCE(WRATB.WR_RCRD1, 0) AS WR_RCRD1, "
             "COALESCE(WRATB.WR_RCRD2, 0) AS WR_RCRD2, WRATB.WR_UpDate AS wr_update, "
             "WRATB.WR_BgDate, WRATB.WR_UnPHolAm, WRATB.WR_UnPHolAm2, WRATB.WR_SERNO, "
             "WRATB.wr_curcode, "
             "WORKER.W_NAME, WORKER.W_IDNO, WORKER.W_SEX, WORKER.W_SOC, WORKER.W_CHLD, "
             "WORKER.w_wifes AS W_Wifes, WORKER.w_relatives, WORKER.w_univ_kids, "
             "WORKER.W_SOLAC, WORKER.w_rent_house, WORKER.w_rent_pay, "
             "WORKER.w_edikhar AS W_Edikhar, WORKER.w_buy_house AS W_buy_house, "
             "WORKER.w_pay_months AS W_pay_months, WORKER.w_house_pay, WORKER.W_WRKPL, "
             "CurTypes.Cur_Short, CurTypes.Cur_Desc, "
             "CASE WRATB.WR_RATBTYP WHEN 1 THEN :RatbType1 WHEN 2 THEN :RatbType2 "
             "WHEN 3 THEN :RatbType3 ELSE '*****' END AS RatbTypeName, "
             "COALESCE(WRATB.WR_ADDTOT, 0) - COALESCE(WRATB.WR_BASAM, 0) AS PlusAmnt, "
             "COALESCE(WRATB.WR_BASAM, 0) + COALESCE(WRATB.WR_BADAM, 0) "
             "+ COALESCE(WRATB.WR_MAKAM, 0) + COALESCE(WRATB.WR_OVTAM, 0) "
             "+ COALESCE(WRATB.wr_others, 0) - (COALESCE(WRATB.WR_GARAM, 0) "
             "+ COALESCE(WRATB.WR_JAZAM, 0) + COALESCE(WRATB.WR_ABSAM, 0) "
             "+ COALESCE(WRATB.wr_healthpay, 0)) AS RatbUnderTax, "
             "COALESCE(WRATB.WR_BASAM2, 0) + COALESCE(WRATB.WR_BADAM2, 0) "
             "+ COALESCE(WRATB.WR_MAKAM2, 0) + COALESCE(WRATB.WR_OVTAM2, 0) "
             "+ COALESCE(WRATB.wr_others2, 0) - (COALESCE(WRATB.WR_GARAM2, 0) "
             "+ COALESCE(WRATB.WR_JAZAM2, 0) + COALESCE(WRATB.WR_ABSAM2, 0) "
             "+ COALESCE(WRATB.wr_healthpay2, 0)) AS RatbUnderTax2")
        + s(ListSource) + conditions + s("ORDER BY WRATB.WR_YEAR, WRATB.WR_MON, WRATB.WR_NUM");
}

// Takes the same conditions text as listSql, or the totals would not belong to the rows listed.
// SQL's Sum skips NULL amounts and is itself NULL, not 0, when no row passes.
QString totalsSql(const QString &conditions)
{
    return s("SELECT Sum(WRATB.WR_BASAM) AS SBasAm, Sum(WRATB.WR_OVTAM) AS SOvtAm, "
             "Sum(WRATB.WR_BADAM) AS SBadAm, Sum(WRATB.WR_MAKAM) AS SMakAm, "
             "Sum(WRATB.WR_PAYAM) AS SPayAm, Sum(WRATB.WR_ABSAM) AS SAbsAm, "
             "Sum(WRATB.WR_TASAM) AS STASAM")
        + countedSource(conditions);
}

// Gives the list, its count and its totals the conditions `filter` turns on.
void setListConditions(Platform::Dataset &list, Platform::Dataset &totals,
                       const SalaryReportFilter &filter)
{
    // The list, count and totals texts all derive from this one string, so comparing the list's
    // text alone is enough to know that the other two are still right. Changing one of the three
    // without the others would break that shortcut.
    const QString conditions = listConditions(filter);
    const QString sql = listSql(conditions);
    if (list.sql() == sql)
        return;
    list.setSql(sql);
    // Counted first, from the salary rows alone when no condition needs more: a long list is
    // then read a screen at a time and never whole.
    list.setCountSql(s("SELECT count(*)") + countedSource(conditions));
    totals.setSql(totalsSql(conditions));
}

// The project totals' source: employees whose work place names a project. Read project by
// project (CROSS JOIN keeps SQLite to this order): the employees through their work place's
// index and their rows through the employee index, the groups then come in the projects' order
// without sorting the salary rows.
const char *const ProjectSource =
    " FROM WPROJ CROSS JOIN WORKER ON WPROJ.code = WORKER.W_WRKPL"
    " CROSS JOIN WRATB ON WORKER.W_NUM = WRATB.WR_NUM ";

// The joins of ProjectSource keep only matching rows, so WR_NUM is not NULL here and Cntr counts
// every joined salary row. A new sum must be added to ProjectSumFields too, or it gets no grand
// total.
const char *const ProjectSums =
    "Count(WRATB.WR_NUM) AS Cntr, Sum(WRATB.WR_BASAM) AS SBasAm, "
    "Sum(WRATB.WR_OVTAM) AS SOvtAm, Sum(WRATB.WR_BADAM) AS SBadAm, "
    "Sum(WRATB.WR_MAKAM) AS SMakAm, Sum(WRATB.WR_PAYAM) AS SPayAm, "
    "Sum(WRATB.WR_ABSAM) AS SAbsAm";

// The columns of ProjectSums, in its order.
const char *const ProjectSumFields[] = {"Cntr",   "SBasAm", "SOvtAm", "SBadAm",
                                        "SMakAm", "SPayAm", "SAbsAm"};

// A name the dataset does not have is passed over without an error, so a misspelt column simply
// keeps its old format.
void setAmountFormat(Platform::Dataset &dataset, const QStringList &fields, const QString &format)
{
    for (const QString &name : fields)
        if (Platform::Field *field = dataset.findField(name))
            field->setDisplayFormat(format);
}

} // namespace

// Gives the parameters of every condition, also of those listConditions leaves out of the text.
// Each optional choice has a value and a switch: employee 57 gives WrkNo = 57 and WrkNo9 = 0, no
// employee gives WrkNo = 0 and WrkNo9 = 9.
Platform::Params SalaryReportFilter::params() const
{
    Platform::Params p;
    // `on` names the value parameter and `off` its switch, where 9 means turned off.
    const auto choice = [&p](const char *on, const char *off, const QVariant &value, bool set) {
        p.set(s(on), set ? value : QVariant(0));
        p.set(s(off), set ? 0 : 9);
    };
    // One number goes to all three names, and the condition's text sorts it out: with class 1,
    // ":Cls0 = 0" fails and ":Cls1 = 1" holds, so only rows of class 1 pass.
    for (const char *name : {"Cls0", "Cls1", "Cls9"})
        p.set(s(name), salaryClass);
    choice("WrkNo", "WrkNo9", employee.value_or(0), employee.has_value());
    choice("PrjNo", "PrjNo9", project.value_or(0), project.has_value());
    choice("RtbNo", "RtbNo9", salaryType.value_or(0), salaryType.has_value());
    choice("Cur", "Cur9", currency.value_or(0), currency.has_value());
    // Bound like the class, but here 0 selects WR_IncTax = 1 and 1 selects WR_IncTax = 0.
    for (const char *name : {"Tax0", "Tax1", "Tax9"})
        p.set(s(name), incomeTax);
    const bool period = from.isValid() && to.isValid();
    p.set(s("y11"), period ? from.year() : 0);
    p.set(s("m11"), period ? from.month() : 0);
    p.set(s("y12"), period ? to.year() : 0);
    p.set(s("m12"), period ? to.month() : 0);
    p.set(s("BgDt21"), period ? Platform::SqlValue::dateText(from) : QString());
    // The day after the last one, because the condition uses "<": a period ending on 31 March
    // binds 1 April, and a row stamped during 31 March still counts.
    p.set(s("UpDt22"), period ? Platform::SqlValue::dateText(to.addDays(1)) : QString());
    p.set(s("Dt9"), period ? 0 : 9);
    for (const char *name : {"EmpCs", "EmpCs9"})
        p.set(s(name), employeeState);
    choice("SSC", "SSC9", maritalStatus.value_or(QString()), maritalStatus.has_value());
    choice("JB", "JB9", job.value_or(0), job.has_value());
    choice("Cer1", "Cer9", certificate.value_or(0), certificate.has_value());
    choice("Spcl1", "Spcl9", speciality.value_or(0), speciality.has_value());
    return p;
}

// Fields left unset in the window stay empty here, or become 9 in the three-way choices, so they
// add no condition to the query.
SalaryReportFilter SalaryReportFilter::fromReportWindow(const Personnel::ReportFilter &filter)
{
    SalaryReportFilter salary;
    salary.salaryClass = filter.salaryClass.value_or(9);
    salary.employee = filter.worker;
    if (filter.project)
        salary.project = *filter.project;
    salary.salaryType = filter.salaryType;
    salary.currency = filter.currency;
    // The meaning turns round on the way: taxed true becomes 0, false becomes 1 and no choice
    // becomes 9. Passing the boolean on as a number would select the opposite rows.
    salary.incomeTax = filter.taxed ? (*filter.taxed ? 0 : 1) : 9;
    if (filter.period) {
        salary.from = filter.period->first;
        salary.to = filter.period->last;
    }
    salary.employeeState = filter.status.value_or(9);
    salary.maritalStatus = filter.marital;
    if (filter.job)
        salary.job = *filter.job;
    if (filter.certificate)
        salary.certificate = *filter.certificate;
    if (filter.speciality)
        salary.speciality = *filter.speciality;
    return salary;
}

// Reads one row of WTAX2. Without a row the exemptions stay 0, and the taxable income then equals
// the gross, unless that is negative.
TaxExemptions TaxExemptions::read(Platform::Connection &db)
{
    TaxExemptions exemptions;
    Platform::Statement row(db, s("SELECT REDPC, medical_pay, WIFE, KIDS, UNIV, relative_pay, "
                                  "rent, house_buy FROM WTAX2 LIMIT 1"));
    if (row.next()) {
        // The pointers stand in the order of the SELECT columns, the fifth being UNIV for
        // `university`. A column added or moved in one must be changed in the other, and the
        // loop's 8 with them.
        double *const values[] = {&exemptions.resident, &exemptions.medical, &exemptions.wife,
                                  &exemptions.child,    &exemptions.university,
                                  &exemptions.relative, &exemptions.rent, &exemptions.houseBuy};
        for (int column = 0; column < 8; ++column)
            *values[column] = row.value(column).toDouble();
    }
    return exemptions;
}

// Exemptions are yearly and the gross is monthly, hence the twelfth. With 3000 resident, 700
// medical, 500 per wife, 400 per child and 1000 per university child, an employee with one wife
// and three children, one of them at university, gets 3000 + 700 + 500 + 800 + 1000 = 6000. That
// is 500 a month, so a gross of 800 leaves 300 taxable.
TaxStatementFigures taxStatementFigures(const TaxExemptions &exemptions,
                                        const EmployeeClaims &claims, double grossSecond)
{
    double discounts = exemptions.resident + exemptions.medical;
    if (claims.wives > 0)
        discounts += claims.wives * exemptions.wife;
    // `children` includes those at university, who are taken out here and counted at their own
    // rate below. If the university count is the larger one, the difference is negative and is
    // skipped, so it cannot lower the exemptions.
    if (claims.children - claims.universityChildren > 0)
        discounts += (claims.children - claims.universityChildren) * exemptions.child;
    if (claims.universityChildren > 0)
        discounts += claims.universityChildren * exemptions.university;
    if (claims.relatives > 0)
        discounts += claims.relatives * exemptions.relative;
    // Rent counts as paid, up to the exemption: 1500 paid against 2000 gives 1500, 2500 paid gives
    // 2000.
    if (claims.rentsHouse)
        discounts += std::min(claims.rentPaid, exemptions.rent);
    // The house purchase counts up to and including 11 paid months; from the twelfth it adds
    // nothing. The amount is limited in the same way as the rent.
    if (claims.buysHouse && claims.paidMonths <= 11)
        discounts += std::min(claims.housePaid, exemptions.houseBuy);
    // The statement caps the yearly exemptions at 12000, not at WTAX2.max_dis.
    discounts = std::min(discounts, 12000.0);

    TaxStatementFigures figures;
    figures.discounts = discounts;
    figures.taxable = grossSecond - discounts / 12;
    // Taken before the taxable figure is raised to 0. With a gross of 400 and a twelfth of 500,
    // taxable is -100 here, so the exemption is 500; after the next line it would come out as 400.
    figures.monthlyExemption = grossSecond - figures.taxable;
    figures.taxable = std::max(figures.taxable, 0.0);
    return figures;
}

SalaryReport::SalaryReport(TDM_WORKERS &workers, int variant)
    : QWratb(&workers.connection())
    , QSWratb(&workers.connection())
    , m_workers(workers)
    , m_variant(variant)
{
    QWratb.setObjectName(s("QWratb"));
    QSWratb.setObjectName(s("QSWratb"));
    // Only sets the query texts; nothing is opened and no right is asked until run(). Variants 4
    // and 5 already get their class and tax conditions here, as effectiveFilter reads m_variant,
    // which is set before the constructor's body.
    setListConditions(QWratb, QSWratb, effectiveFilter({}));
    addCalculatedFields();
}

// The numbers of variant and right part after 2: variant 4 asks for RatbRep3 and variant 5 for
// RatbRep4. An unknown variant still asks for a right, RatbRep1.
QString SalaryReport::rightOf(int variant)
{
    switch (variant) {
    case 1:
        return s("RatbRep1");
    case 2:
        return s("RatbRep2");
    case 4:
        return s("RatbRep3");
    case 5:
        return s("RatbRep4");
    case 6:
        return s("Esthkak");
    default:
        return s("RatbRep1");
    }
}

QString SalaryReport::templateOf(int variant)
{
    switch (variant) {
    case 1:
        return s("frQWratbRep1");
    case 2:
        return s("frQWratbDet");
    case 4:
        return s("frQwratbIncTax");
    case 5:
        return s("frQwratbIncTaxDet");
    case 6:
        return s("frQwratbKaeds");
    default:
        return QString();
    }
}

QStringList SalaryReport::columnsOf(int variant)
{
    // Each column with the variants that keep it, in the grid's order.
    static const struct { const char *column; const char *variants; } columns[] = {
        {"WR_NUM", "12456"},      {"W_NAME", "12456"},      {"W_IDNO", "45"},
        {"WR_MON", "12456"},      {"WR_YEAR", "12456"},     {"WR_DAYS", "12456"},
        {"WR_RATBDAY", "12456"},  {"W_SOC", "45"},          {"W_CHLD", "45"},
        {"w_univ_kids", "5"},     {"RatbUnderTax", "5"},    {"RatbUnderTax2", "5"},
        {"Discounts2", "5"},      {"Ratb_Disc", "5"},       {"WR_TaxAm2", "45"},
        {"WR_RCRD1", "6"},        {"WR_RCRD2", "6"},        {"WR_BASAM", "126"},
        {"WR_OVTAM", "2"},        {"WR_LATAM", "2"},        {"WR_BADAM", "12"},
        {"wr_others", "2"},       {"WR_MAKAM", "2"},        {"PlusAmnt", "16"},
        {"WR_JAZAM", "2"},        {"WR_GARAM", "2"},        {"WR_SALAM", "2"},
        {"WR_ABSAM", "2"},        {"WR_UnPHolAm", "12456"}, {"wr_healthpay", "2"},
        {"WR_MINTOT", "16"},      {"WR_TAXAM", "2"},        {"WR_PAYAM", "126"},
        {"WR_PAYAM2", "146"},     {"WR_TASAM", "12456"},    {"WR_TASAM2", "12456"},
        {"Cur_Short", "12456"},   {"W_SEX", "1"},           {"wr_update", "12456"},
    };
    QStringList shown;
    // The variant becomes a character to search for: 4 becomes '4', found in "45" but not in
    // "126". This works for single digits only, hence the range test in the loop; outside it
    // strchr could be given '\0', which matches the end of every string. Variant 3 is in range but
    // in no entry, so it gets an empty list.
    const char digit = char('0' + variant);
    for (const auto &column : columns)
        if (variant >= 1 && variant <= 9 && std::strchr(column.variants, digit))
            shown << s(column.column);
    return shown;
}

// The lookup is case-sensitive, so a column must be spelt as in columnsOf ("wr_others",
// "WR_TaxAm2"). A column without a title gets its own name back.
QString SalaryReport::titleOf(const QString &column)
{
    static const QHash<QString, QString> titles = {
        {s("WR_NUM"), s("رقم~الموظف")},
        {s("W_NAME"), s("اسم~الموظف")},
        {s("W_IDNO"), s("رقم~الهوية")},
        {s("WR_MON"), s("الشهر")},
        {s("WR_YEAR"), s("السنة")},
        {s("WR_DAYS"), s("ايام~العمل")},
        {s("WR_RATBDAY"), s("راتب~اليوم")},
        {s("W_SOC"), s("حالة~اجتماعية")},
        {s("W_CHLD"), s("عدد~الأبناء")},
        {s("w_univ_kids"), s("جامعي")},
        {s("RatbUnderTax"), s("الراتب الإجمالي~ع.م")},
        {s("RatbUnderTax2"), s("الراتب الإجمالي~$")},
        {s("Discounts2"), s("إجمالي~الإعفاءات $")},
        {s("Ratb_Disc"), s("الدخل الخاضع~للضريبة $")},
        {s("WR_TaxAm2"), s("ض.دخل~ع.أ")},
        {s("WR_RCRD1"), s("رقم قيد~استحقاق")},
        {s("WR_RCRD2"), s("رقم قيد~التسديد")},
        {s("WR_BASAM"), s("اساسي~ع.م")},
        {s("WR_OVTAM"), s("إضافي~ع.م")},
        {s("WR_LATAM"), s("متأخرات~ع.م")},
        {s("WR_BADAM"), s("بدلات~ع.م")},
        {s("wr_others"), s("أخرى~ع.م")},
        {s("WR_MAKAM"), s("مكافأت~ع.م")},
        {s("PlusAmnt"), s("م.إضافات~ع.م")},
        {s("WR_JAZAM"), s("جزاءات~ع.م")},
        {s("WR_GARAM"), s("ق.قرض~ع.م")},
        {s("WR_SALAM"), s("سلفة~ع.م")},
        {s("WR_ABSAM"), s("غياب~ع.م")},
        {s("WR_UnPHolAm"), s("إجازة~غ.م")},
        {s("wr_healthpay"), s("ت.صحي~ع.م")},
        {s("WR_MINTOT"), s("م.استقطاعات~ع.م")},
        {s("WR_TAXAM"), s("ض.دخل~ع.م")},
        {s("WR_PAYAM"), s("مبلغ صافي~ع.م")},
        {s("WR_PAYAM2"), s("مبلغ صافي~ع.أ")},
        {s("WR_TASAM"), s("مبلغ تسديد~ع.م")},
        {s("WR_TASAM2"), s("مبلغ تسديد~ع.أ")},
        {s("Cur_Short"), s("عملة")},
        {s("W_SEX"), s("الجنس")},
        {s("wr_update"), s("ت.إحتساب~اسبوعي")},
    };
    return titles.value(column, column);
}

// The callback keeps `this` and reads m_exemptions each time it is called, so the report must
// outlive the use of QWratb, and run() has to load the exemptions before it opens the list.
void SalaryReport::addCalculatedFields()
{
    QWratb.addCalculatedField(s("Discounts"), Platform::FieldType::Float);
    QWratb.addCalculatedField(s("Ratb_Disc"), Platform::FieldType::Float);
    QWratb.addCalculatedField(s("Discounts2"), Platform::FieldType::Float);
    QWratb.onCalcFields = [this](Platform::Dataset &d) {
        EmployeeClaims claims;
        claims.wives = d.field(s("W_Wifes")).asInt();
        claims.children = d.field(s("W_CHLD")).asInt();
        claims.universityChildren = d.field(s("w_univ_kids")).asInt();
        claims.relatives = d.field(s("w_relatives")).asInt();
        claims.rentsHouse = d.field(s("w_rent_house")).asInt() != 0;
        claims.rentPaid = d.field(s("w_rent_pay")).asFloat();
        claims.buysHouse = d.field(s("W_buy_house")).asInt() != 0;
        claims.paidMonths = d.field(s("W_pay_months")).asInt();
        claims.housePaid = d.field(s("w_house_pay")).asFloat();
        // The statement is worked out on RatbUnderTax2, the gross that listSql adds up from the
        // second set of amounts, not on RatbUnderTax.
        const TaxStatementFigures figures =
            taxStatementFigures(m_exemptions, claims, d.field(s("RatbUnderTax2")).asFloat());
        d.field(s("Discounts")).setValue(figures.discounts);
        d.field(s("Ratb_Disc")).setValue(figures.taxable);
        d.field(s("Discounts2")).setValue(figures.monthlyExemption);
    };
}

// The order matters: the right first, then the exemptions, since rows calculated on opening need
// them, then both datasets closed before their texts change. The list and its totals get the same
// parameters, so they describe the same rows.
void SalaryReport::run(const SalaryReportFilter &filter)
{
    requireRight(m_workers, rightOf(m_variant));
    // The filter is kept as applied. rerun() passes it through effectiveFilter again, which
    // changes nothing the second time.
    m_filter = effectiveFilter(filter);
    m_exemptions = TaxExemptions::read(m_workers.connection());
    QSWratb.close();
    QWratb.close();
    setListConditions(QWratb, QSWratb, m_filter);
    Platform::Params params = m_filter.params();
    // Names for the salary types 1, 2 and 3, put in by the CASE of listSql; another type shows as
    // "*****".
    params.set(s("RatbType1"), s("شهري"));
    params.set(s("RatbType2"), s("يومي"));
    params.set(s("RatbType3"), s("ساعة/قطعة"));
    QWratb.params().clear();
    // Cleared before merging, so that no value of an earlier run stays behind.
    QWratb.params().merge(params);
    QWratb.open();
    QSWratb.params().clear();
    QSWratb.params().merge(params);
    QSWratb.open();
    const QString amounts = s("######0.00");
    // Formats come after opening because setAmountFormat passes over fields that the dataset does
    // not have yet.
    setAmountFormat(QWratb,
                    {s("WR_BASAM"), s("WR_ADDTOT"), s("WR_MINTOT"), s("WR_TAXAM"), s("WR_PAYAM"),
                     s("WR_TASAM"), s("WR_TASAM2"), s("WR_OVTAM"), s("WR_LATAM"), s("WR_BADAM"),
                     s("wr_others"), s("WR_MAKAM"), s("WR_JAZAM"), s("WR_GARAM"), s("WR_SALAM"),
                     s("WR_ABSAM"), s("wr_healthpay"), s("WR_PAYAM2"), s("WR_TaxAm2"),
                     s("WR_UnPHolAm"), s("PlusAmnt"), s("RatbUnderTax"), s("RatbUnderTax2"),
                     s("Discounts2"), s("Ratb_Disc")},
                    amounts);
    setAmountFormat(QWratb, {s("WR_RATBDAY")}, s("###,##0.00"));
    setAmountFormat(QSWratb,
                    {s("SBasAm"), s("SOvtAm"), s("SBadAm"), s("SMakAm"), s("SPayAm"), s("SAbsAm"),
                     s("STASAM")},
                    s("###,###,##0.00"));
}

// For variants 4 and 5 this overrides what the window chose: class 0 and tax choice 0, the rows
// with WR_IncTax = 1. The filter is taken by value, so the caller's own is not changed.
SalaryReportFilter SalaryReport::effectiveFilter(SalaryReportFilter filter) const
{
    if (m_variant == 4 || m_variant == 5) {
        filter.salaryClass = 0;
        filter.incomeTax = 0;
    }
    return filter;
}

void SalaryReport::rerun()
{
    // The key has to be read before run() closes the list. 0 stands for no current row, and then
    // no row is looked for afterwards.
    const qint64 key = QWratb.isActive() && !QWratb.isEmpty()
        ? QWratb.field(s("WR_SERNO")).asLongLong()
        : 0;
    run(m_filter);
    if (key > 0)
        QWratb.locate(s("WR_SERNO"), key);
}

// Gives the rate between the two currencies as the taxes show it: 350 against 100 gives 3.5, and
// 100 against 27 gives 3.70. Rows whose taxes listSql turned to 0 are passed over, which also
// keeps the division from meeting a zero. A closed list gives 0, just as one without a fitting row
// does.
double SalaryReport::incomeTaxPrice()
{
    if (!QWratb.isActive())
        return 0;
    const int taxLocal = QWratb.fieldNames().indexOf(s("WR_TAXAM"));
    const int taxSecond = QWratb.fieldNames().indexOf(s("WR_TaxAm2"));
    for (int row = 0; row < QWratb.recordCount(); ++row) {
        const double local = QWratb.valueAt(row, taxLocal).toDouble();
        const double second = QWratb.valueAt(row, taxSecond).toDouble();
        if (local > 0 && second > 0)
            return Platform::roundTo(local / second, 2);
    }
    return 0;
}

// Walks the list by row number up to recordCount, so it covers the whole filtered list in its
// order, not only the rows on screen. A closed list gives no keys.
std::vector<qint64> SalaryReport::listedRows()
{
    std::vector<qint64> rows;
    if (!QWratb.isActive())
        return rows;
    const int key = QWratb.fieldNames().indexOf(s("WR_SERNO"));
    for (int row = 0; row < QWratb.recordCount(); ++row)
        rows.push_back(QWratb.valueAt(row, key).toLongLong());
    return rows;
}

// Both marks must be below 1: a row with accrual 0 and payment 12 is left out. listSql turns
// missing marks into 0, so they count as not posted. The marks are those of the last run, which is
// why deleteCalculations reads them again.
std::vector<qint64> SalaryReport::unpostedRows()
{
    std::vector<qint64> rows;
    if (!QWratb.isActive())
        return rows;
    const QStringList names = QWratb.fieldNames();
    const int key = names.indexOf(s("WR_SERNO"));
    const int accrual = names.indexOf(s("WR_RCRD1"));
    const int payment = names.indexOf(s("WR_RCRD2"));
    for (int row = 0; row < QWratb.recordCount(); ++row)
        if (QWratb.valueAt(row, accrual).toLongLong() < 1
            && QWratb.valueAt(row, payment).toLongLong() < 1)
            rows.push_back(QWratb.valueAt(row, key).toLongLong());
    return rows;
}

// Takes its keys from the open list, so what is deleted depends on the filter last run. With
// nothing to delete it returns 0 without opening a transaction or running the list again.
int SalaryReport::deleteCalculations()
{
    requireRight(m_workers, s("Rates"));
    const std::vector<qint64> rows = unpostedRows();
    if (rows.empty())
        return 0;
    Platform::Connection &db = m_workers.connection();
    int deleted = 0;
    {
        Platform::TransactionGuard tx(db);
        LoanMessages quiet(false);
        // A set, because several rows may belong to one loan: three deleted rows of loan 7 lead to
        // one re-balancing.
        QSet<qint64> loans;
        for (qint64 key : rows) {
            // The marks are read again inside the transaction: a row posted meanwhile stays.
            Platform::Statement row(db, s("SELECT COALESCE(WR_QardNo, 0) FROM WRATB "
                                          "WHERE WR_SERNO = :k AND COALESCE(WR_RCRD1, 0) < 1 "
                                          "AND COALESCE(WR_RCRD2, 0) < 1"));
            row.bind({{s("k"), key}});
            // No result means that the row is gone or was posted since the list was read; it is
            // skipped and not counted.
            if (!row.next())
                continue;
            // Read before the row is deleted, since the loan number goes with it. 0 means that no
            // loan is involved.
            const qint64 loan = row.value(0).toLongLong();
            Platform::Statement erase(db, s("DELETE FROM WRATB WHERE WR_SERNO = :k"));
            erase.bind({{s("k"), key}});
            deleted += erase.execute();
            if (loan > 0)
                loans.insert(loan);
        }
        // Re-balanced only after the last deletion, so that each loan is worked out without any of
        // the deleted rows, and before the commit, so that rows and balances change together.
        for (qint64 loan : loans)
            WQardRebal(m_workers, loan);
        tx.commit();
    }
    // The shared salary table, if open, may still hold the deleted rows and is therefore read
    // again.
    if (m_workers.TWRATB.isActive())
        m_workers.TWRATB.requery();
    // Calls run() and not rerun(), so the previous row is not looked for again.
    run(m_filter);
    return deleted;
}

// Passes on the keys of all listed rows, posted ones included, and leaves the choice to
// postSalaryAccruals. The keys are collected before rerun() replaces the list; afterwards the
// marks shown are the new ones, with the selection kept where possible.
AccrualBatch SalaryReport::postAccruals()
{
    const AccrualBatch batch = postSalaryAccruals(m_workers, listedRows());
    rerun();
    return batch;
}

ProjectSalaryTotals::ProjectSalaryTotals(TDM_WORKERS &workers)
    : QProjWratb(&workers.connection())
    , QTProjWratb(&workers.connection())
    , m_workers(workers)
{
    QProjWratb.setObjectName(s("QProjWratb"));
    QTProjWratb.setObjectName(s("QTProjWratb"));
    setConditions({});
    QStringList totals;
    for (const char *column : ProjectSumFields)
        totals << s(":%1 AS %1").arg(s(column));
    // Reads no table: the text is "SELECT :Cntr AS Cntr, :SBasAm AS SBasAm, ..." and returns its
    // own parameters as one row, which lets run() supply grand totals it added up itself. `arg`
    // fills both places of %1.
    QTProjWratb.setSql(s("SELECT ") + totals.join(s(", ")));
}

// Shares listConditions with the salary list, which works because ProjectSource joins WORKER and
// WRATB under the same names. Projects without a matching salary row do not appear at all.
void ProjectSalaryTotals::setConditions(const SalaryReportFilter &filter)
{
    const QString conditions = listConditions(filter);
    setSqlOnce(QProjWratb, s("SELECT  WPROJ.code, WPROJ.desc11, ") + s(ProjectSums)
                               + s(ProjectSource) + conditions
                               + s("GROUP BY WPROJ.code, WPROJ.desc11 ORDER BY WPROJ.code"));
}

void ProjectSalaryTotals::run(const SalaryReportFilter &filter)
{
    requireRight(m_workers, s("RatbRep5"));
    // The period is cleared on a copy, so the caller's filter keeps it. It must be gone before
    // both params() and setConditions(), which each look at the dates.
    SalaryReportFilter noPeriod = filter;
    noPeriod.from = QDate();
    noPeriod.to = QDate();
    const Platform::Params params = noPeriod.params();
    QProjWratb.close();
    QTProjWratb.close();
    setConditions(noPeriod);
    QProjWratb.params().clear();
    QProjWratb.params().merge(params);
    QProjWratb.open();
    // The grand totals add up the projects' rows: the count, and each sum empty when no project
    // has one, as the sums over every row would give them.
    const QStringList names = QProjWratb.fieldNames();
    // The totals come from the opened project rows, which saves reading the salary rows a second
    // time; QProjWratb therefore has to be open before this loop.
    QTProjWratb.params().clear();
    for (const char *column : ProjectSumFields) {
        const int at = names.indexOf(s(column));
        const bool count = std::strcmp(column, "Cntr") == 0;
        // The count starts at 0 and a sum starts empty. Project sums of NULL, 200 and 50 give 250,
        // as the empty one is skipped and the empty start counts as 0 in the first addition; if
        // all are NULL the total stays empty and is not shown as 0.
        QVariant total = count ? QVariant(qint64(0)) : QVariant();
        for (int row = 0; row < QProjWratb.recordCount(); ++row) {
            const QVariant value = QProjWratb.valueAt(row, at);
            if (value.isNull())
                continue;
            total = count ? QVariant(total.toLongLong() + value.toLongLong())
                          : QVariant(total.toDouble() + value.toDouble());
        }
        QTProjWratb.params().set(s(column), total);
    }
    // Opened only now, because its single row is made of the parameters just set.
    QTProjWratb.open();
    // Cntr is left out, since it is a number of rows and takes no decimals.
    const QStringList sums = {s("SBasAm"), s("SOvtAm"), s("SBadAm"), s("SMakAm"), s("SPayAm"),
                              s("SAbsAm")};
    setAmountFormat(QProjWratb, sums, s("#######0.00"));
    setAmountFormat(QTProjWratb, sums, s("########0.00"));
}

} // namespace Payroll
