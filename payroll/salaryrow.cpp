/*
 * Keeps salary rows consistent while they are edited, saved, deleted and totalled. Change events
 * on the dataset derive the second-currency amounts, while the post and delete events check the
 * right, stamp the row and re-balance the loans it touches. The totals run in a fixed sequence of
 * refusal checks, daily wage and unpaid leave, tax, then sums and net pay, later steps reading
 * what earlier ones wrote. They work on SalaryRowValues, so the live dataset row and a row held
 * elsewhere share one calculation.
 */
#include "salaryrow.h"

#include "incometax.h"
#include "loans.h"
#include "salaryvalues.h"

#include "core/currencyrates.h"
#include "core/storableamount.h"
#include "core/tdm1f.h"
#include "personnel/employeerules.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <memory>
#include <utility>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The twin rules (salaryvalues.h) as the fields' change events.
void bindTwins(Platform::Dataset &rows)
{
    // The rule table ends at an entry whose column is null. The handlers keep a pointer to their
    // entry, so the table must outlive the dataset's fields.
    for (const SalaryTwinRule *rule = salaryTwinRules(); rule->column; ++rule) {
        Platform::Field *field = rows.findField(s(rule->column));
        if (!field)
            continue;
        field->onChange = [rule, from = s(rule->from), twin = s(rule->twin)](Platform::Field &f) {
            static const QString rateColumn = s("wr_CurPrice");
            Platform::Dataset &row = f.dataset();
            const double rate = row.field(rateColumn).asFloat();
            if (rule->onlyWithRate && rate == 0)
                return;
            // No amount from the rule leaves the twin as it stands; it is not cleared.
            if (const std::optional<double> amount =
                    salaryTwinAmount(row.field(from).asFloat(), rate))
                row.field(twin).setValue(*amount);
        };
    }
}

QString currencyName(Platform::Connection &connection, int currency)
{
    return connection.scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                             {{s("c"), currency}}).toString();
}

double sum(const SalaryRowValues &row, std::initializer_list<const char *> names)
{
    double total = 0;
    for (const char *name : names)
        total += row.asFloat(name);
    return total;
}

// Shared by the post and delete events and by SalaryRightChecked; while true, requireSalaryRight
// reads no rights.
bool salaryRightChecked = false;

void requireSalaryRight(TDM_WORKERS &workers)
{
    if (!salaryRightChecked)
        Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("Rates"));
}

} // namespace

// Remembers the flag's earlier value, so guards can nest: when an inner one ends it restores true,
// and the outer one still holds.
SalaryRightChecked::SalaryRightChecked()
    : m_before(salaryRightChecked)
{
    salaryRightChecked = true;
}

SalaryRightChecked::~SalaryRightChecked()
{
    salaryRightChecked = m_before;
}

void bindSalaryRowRules(TDM_WORKERS &workers)
{
    Platform::Dataset &rows = workers.TWRATB;
    // ratb_type is added last, so finding it means the lookup fields are there too and a second
    // call does not add them twice.
    if (!rows.findField(s("ratb_type"))) {
        rows.addLookupField(s("worker_name"), s("WR_NUM"), &workers.TWORKER, s("W_NUM"),
                            s("W_NAME"));
        rows.addLookupField(s("WName"), s("WR_NUM"), &workers.TWORKER, s("W_NUM"), s("W_NAME"));
        rows.addLookupField(s("wr_curancy"), s("wr_curcode"), &workers.TCurType, s("Cur_Code"),
                            s("Cur_Desc"));
        rows.addLookupField(s("EmpAcBal"), s("WR_NUM"), &workers.TFacmast, s("MS_NUM"),
                            s("MS_LBAL"));
        rows.addCalculatedField(s("ratb_type"), Platform::FieldType::Text, 10);
    }
    rows.onCalcFields = [&workers](Platform::Dataset &d) {
        // The type is the index into RatbTypeNames; a value outside 1 to 3 gives an empty text,
        // never an index out of that range.
        const int type = d.field(s("WR_RATBTYP")).asInt();
        d.field(s("ratb_type"))
            .setValue(type >= 1 && type <= 3 ? workers.RatbTypeNames[std::size_t(type)]
                                             : QString());
    };
    // Passing workers as the context object makes Qt drop the connection when the data module is
    // destroyed, so the captured rows are not used after it.
    QObject::connect(&workers.connection(), &Platform::Connection::opened, &workers,
                     [&rows] { bindTwins(rows); });
    // A connection that is already open will not signal again for this opening, so the twins are
    // bound at once.
    if (workers.connection().isOpen())
        bindTwins(rows);

    // The loan the row being saved named as stored, before the save.
    auto storedLoan = std::make_shared<qint64>(0);
    // The right is checked before anything is written to the row. The old loan number is read from
    // the table because the dataset's field may already hold the new one; an inserted row has no
    // stored loan and gives 0. The shared pointer carries the number to afterPost, as both
    // handlers outlive this function.
    rows.beforePost = [&workers, storedLoan](Platform::Dataset &d) {
        requireSalaryRight(workers);
        DatasetSalaryValues values(workers);
        stampSalaryRow(workers, values);
        Core::RequireStorableAmounts(d, Core::AmountDecimals());
        *storedLoan = d.state() == Platform::DatasetState::Insert
            ? 0
            : workers.connection()
                  .scalar(s("SELECT WR_QardNo FROM WRATB WHERE WR_SERNO = :k"),
                          {{s("k"), d.currentKey()}})
                  .toLongLong();
    };
    rows.afterPost = [&workers, storedLoan](Platform::Dataset &d) {
        // The loan the row deducts from, and one it deducted from before, follow the row.
        const qint64 loan = d.field(s("WR_QardNo")).asLongLong();
        // Taking the number also resets it to 0, so it cannot leak into a later save. A row moved
        // from loan 12 to loan 15 re-balances 12 and then 15; a row that stays on 12 re-balances
        // it once, through the second call.
        const qint64 before = std::exchange(*storedLoan, 0);
        if (before > 0 && before != loan)
            rebalanceLoan(workers.connection(), before);
        if (loan > 0)
            WQardRebal(workers, loan);
    };
    // The loan number must be kept before the delete, since the row's fields are no longer there
    // to read afterwards. It is overwritten on each delete, with 0 for a row without a loan, so
    // afterDelete does not act on an earlier row's number.
    rows.beforeDelete = [&workers](Platform::Dataset &d) {
        requireSalaryRight(workers);
        workers.DeletedRowLoanNo = d.field(s("WR_QardNo")).asLongLong();
    };
    rows.afterDelete = [&workers](Platform::Dataset &) {
        if (workers.DeletedRowLoanNo > 0)
            WQardRebal(workers, workers.DeletedRowLoanNo);
    };
}

void stampSalaryRow(TDM_WORKERS &workers, SalaryRowValues &row)
{
    // Writing back the value read as a date drops its time of day. A null date stays null.
    for (const char *name : {"WR_BgDate", "WR_UpDate"})
        if (!row.isNull(name))
            row.setValue(name, row.asDate(name));
    row.setValue("USER_NO", workers.dm1f().CurUserCode.toInt());
}

bool locateEmployee(TDM_WORKERS &workers, qint64 number)
{
    Platform::Dataset &employees = workers.TWORKER;
    if (!employees.isActive())
        employees.open();
    // A current row can be compared only when the file is not empty. In any state other than
    // browsing, the employee is located anew.
    if (employees.state() == Platform::DatasetState::Browse && !employees.isEmpty()
        && employees.field(s("W_NUM")).asLongLong() == number)
        return true;
    return employees.locate(s("W_NUM"), number);
}

// The result is at least 1, so callers can divide by it. With 26 work days set it is 26; with 0, a
// monthly row of February 2024 gives 29 and a weekly row starting 30 March 2024 gives 31. When no
// valid month can be built, such as week 40 without a first day, it falls back to 30.
int dailyWageDivisor(int monthWorkDays, int rowClass, int month, int year, const QDate &firstDay)
{
    if (monthWorkDays >= 1)
        return monthWorkDays;
    const QDate monthStart = rowClass == 1 && firstDay.isValid()
        ? QDate(firstDay.year(), firstDay.month(), 1)
        : QDate(year, month, 1);
    return monthStart.isValid() ? monthStart.daysInMonth() : 30;
}

double salaryRowRate(TDM_WORKERS &workers, const QDate &lastDay)
{
    return Core::GetCurrencyRate(TaxSettings::read(workers.connection()).currency, lastDay);
}

namespace {

// Refuses a row without a rate of the income-tax currency or in a currency that is neither
// local nor that one.
void checkTotalsPossible(TDM_WORKERS &workers, const SalaryRowValues &row)
{
    // rowTotals divides by this rate, so zero and negative rates must stop here.
    if (row.asFloat("wr_CurPrice") <= 0)
        throw Platform::RuleError(s("خطأ : لا يوجد سعر لعملة ضريبة الدخل في هذا الراتب، "
                                    "لا يمكن احتسابه"));
    Platform::Connection &connection = workers.connection();
    // A row without a currency counts as local, code 1.
    const int currency = row.isNull("wr_curcode") ? 1 : row.asInt("wr_curcode");
    if (currency != 1 && currency != TaxSettings::read(connection).currency)
        throw Platform::RuleError(
            s("خطأ : لا يمكن احتساب راتب الموظف ") + row.asString("Wr_NAME") + s(" (")
            + row.asString("WR_NUM") + s(") لأن عملة راتبه ") + currencyName(connection, currency)
            + s(" ليست العملة المحلية ولا عملة ضريبة الدخل\n")
            + Personnel::EmployeeRules(connection).taxCurrencyPlace());
}

void rowTotals(TDM_WORKERS &workers, SalaryRowValues &row);

} // namespace

// The checks come before edit(), so a refused row is not put in edit state. The employee is
// located before the totals because the tax step depends on his W_INTAX.
void WratbTotals(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    DatasetSalaryValues values(workers);
    checkTotalsPossible(workers, values);
    if (!row.isEditing())
        row.edit();
    locateEmployee(workers, row.field(s("WR_NUM")).asLongLong());
    rowTotals(workers, values);
}

// Nothing is located or put in edit state here: the caller's row must already bring its employee's
// values.
void WratbTotals(TDM_WORKERS &workers, SalaryRowValues &row)
{
    checkTotalsPossible(workers, row);
    rowTotals(workers, row);
}

namespace {

// Expects checkTotalsPossible to have passed. Rows that are not monthly-paid keep the daily wage
// and unpaid-leave amounts they already have, and those leave amounts still count in the
// deductions below.
void rowTotals(TDM_WORKERS &workers, SalaryRowValues &row)
{
    const double rate = row.asFloat("wr_CurPrice");
    auto value = [&row](const char *name) { return row.asFloat(name); };
    auto set = [&row](const char *name, double amount) { row.setAmount(name, amount); };

    // The daily wage and the unpaid-leave deduction of monthly-paid rows come first, so that
    // the taxable amount already deducts the leave of this run.
    if (row.asInt("WR_RATBTYP") == 1) {
        const int divisor = dailyWageDivisor(workers.MonthWorkDays, row.asInt("WR_Class"),
                                             row.asInt("WR_MON"), row.asInt("WR_YEAR"),
                                             row.asDate("WR_BgDate"));
        // The leave is priced from the rounded daily wage, so it agrees with the wage stored on
        // the row. With a basic wage of 1000 and 26 days the daily wage is 38.46; 3 days of leave
        // make 115.38, and at a rate of 3.5 the twin is 32.97.
        const double dailyWage = Platform::roundTo(value("WR_BASAM") / divisor, 2);
        set("WR_RATBDAY", dailyWage);
        // The same wage in the second currency, which that currency's payslip prints.
        set("WR_RATBDAY2", Platform::roundTo(value("WR_BASAM2") / divisor, 2));
        const double unpaid = Platform::roundTo(row.asInt("wr_holdaycount") * dailyWage, 2);
        set("WR_UnPHolAm", unpaid);
        set("WR_UnPHolAm2", unpaid > 0 ? Platform::roundTo(unpaid / rate, 2) : 0.0);
    }

    if (row.employeeBool("W_INTAX")) {
        // The taxable amount is in the second currency and reaches CalcTax through the data
        // module. WR_LATAM2, WR_SALAM2 and WR_GARAM2 are left out of it although they count in the
        // net pay.
        workers.TaxableAmount = value("WR_BASAM2") + value("WR_BADAM2") + value("WR_MAKAM2")
            + value("WR_OVTAM2") + value("wr_others2")
            - (value("WR_UnPHolAm2") + value("WR_JAZAM2") + value("WR_ABSAM2")
               + value("wr_healthpay2"));
        // The tax is found in the second currency and converted back: 20.10 at a rate of 3.5
        // stores 70.35 locally. An employee who pays no tax gets explicit zeros, which clear the
        // tax of an earlier run.
        const double tax = CalcTax(workers, row);
        set("WR_TAXAM2", tax);
        set("WR_TAXAM", Platform::roundTo(rate * tax, 2));
    } else {
        set("WR_TAXAM", 0);
        set("WR_TAXAM2", 0);
    }

    // Must follow the tax, which is one of the deductions. Each currency is summed from its own
    // columns, so the second net is not the local net converted. Only the net is rounded here:
    // additions of 3600.40 less deductions of 115.38 give 3485.02, stored as 3485 locally.
    for (bool twins : {false, true}) {
        const double additions = twins
            ? sum(row, {"WR_BASAM2", "WR_BADAM2", "WR_MAKAM2", "WR_LATAM2", "WR_OVTAM2",
                        "wr_others2"})
            : sum(row, {"WR_BASAM", "WR_BADAM", "WR_MAKAM", "WR_LATAM", "WR_OVTAM",
                        "wr_others"});
        const double deductions = twins
            ? sum(row, {"WR_JAZAM2", "WR_SALAM2", "WR_GARAM2", "WR_TAXAM2", "WR_ABSAM2",
                        "wr_healthpay2", "WR_UnPHolAm2"})
            : sum(row, {"WR_JAZAM", "WR_SALAM", "WR_GARAM", "WR_TAXAM", "WR_ABSAM",
                        "wr_healthpay", "WR_UnPHolAm"});
        const double net = Platform::roundTo(additions - deductions, twins ? 2 : 0);
        set(twins ? "WR_ADDTOT2" : "WR_ADDTOT", additions);
        set(twins ? "WR_MINTOT2" : "WR_MINTOT", deductions);
        set(twins ? "WR_PAYAM2" : "WR_PAYAM", net);
        set(twins ? "WR_TASAM2" : "WR_TASAM", net);
    }
}

} // namespace

} // namespace Payroll
