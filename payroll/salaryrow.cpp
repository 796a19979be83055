#include "salaryrow.h"

#include "incometax.h"
#include "loans.h"

#include "core/currencyrates.h"
#include "core/tdm1f.h"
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

// Local amounts whose second-currency twin (the same name ending in 2) follows them.
const char *const TwinnedAmounts[] = {"WR_BASAM", "WR_OVTAM", "WR_LATAM", "WR_BADAM",
                                      "WR_MAKAM", "wr_others", "WR_GARAM", "WR_SALAM",
                                      "WR_ABSAM", "wr_healthpay", "WR_UnPHolAm"};

// The twin of a local amount at the row's rate: 0 for 0, else local / rate to 2 decimals. A
// rate that is not above 0 gives no twin (the row cannot be totalled without one).
void setTwin(Platform::Dataset &row, const QString &local, const QString &twin)
{
    static const QString rateColumn = s("wr_CurPrice");
    const double amount = row.field(local).asFloat();
    const double rate = row.field(rateColumn).asFloat();
    if (amount == 0)
        row.field(twin).setValue(0.0);
    else if (rate > 0)
        row.field(twin).setValue(Platform::roundTo(amount / rate, 2));
}

void bindTwins(Platform::Dataset &rows)
{
    for (const char *name : TwinnedAmounts) {
        const QString local = s(name);
        const QString twin = local + QLatin1Char('2');
        if (Platform::Field *field = rows.findField(local))
            field->onChange = [local, twin](Platform::Field &f) {
                setTwin(f.dataset(), local, twin);
            };
    }
    // A penalty keeps its second-currency amount while the row has no rate.
    if (Platform::Field *field = rows.findField(s("WR_JAZAM")))
        field->onChange = [](Platform::Field &f) {
            if (f.dataset().field(s("wr_CurPrice")).asFloat() != 0)
                setTwin(f.dataset(), s("WR_JAZAM"), s("WR_JAZAM2"));
        };
    if (Platform::Field *field = rows.findField(s("wr_healthpay2")))
        field->onChange = [](Platform::Field &f) {
            setTwin(f.dataset(), s("WR_OVTAM"), s("WR_OVTAM2"));
        };
}

QString currencyName(Platform::Connection &connection, int currency)
{
    return connection.scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = :c"),
                             {{s("c"), currency}}).toString();
}

double sum(Platform::Dataset &row, std::initializer_list<const char *> names, bool twins)
{
    double total = 0;
    for (const char *name : names)
        total += row.field(twins ? s(name) + QLatin1Char('2') : s(name)).asFloat();
    return total;
}

bool salaryRightChecked = false;

void requireSalaryRight(TDM_WORKERS &workers)
{
    if (!salaryRightChecked)
        Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("Rates"));
}

} // namespace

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
        const int type = d.field(s("WR_RATBTYP")).asInt();
        d.field(s("ratb_type"))
            .setValue(type >= 1 && type <= 3 ? workers.RatbTypeNames[std::size_t(type)]
                                             : QString());
    };
    QObject::connect(&workers.connection(), &Platform::Connection::opened, &workers,
                     [&rows] { bindTwins(rows); });
    if (workers.connection().isOpen())
        bindTwins(rows);

    // The loan the row being saved named as stored, before the save.
    auto storedLoan = std::make_shared<qint64>(0);
    rows.beforePost = [&workers, storedLoan](Platform::Dataset &d) {
        requireSalaryRight(workers);
        for (const char *name : {"WR_BgDate", "WR_UpDate"}) {
            Platform::Field &day = d.field(s(name));
            if (!day.isNull())
                day.setValue(day.asDate());
        }
        d.field(s("USER_NO")).setValue(workers.dm1f().CurUserCode.toInt());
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
        const qint64 before = std::exchange(*storedLoan, 0);
        if (before > 0 && before != loan)
            rebalanceLoan(workers.connection(), before);
        if (loan > 0)
            WQardRebal(workers, loan);
    };
    rows.beforeDelete = [&workers](Platform::Dataset &d) {
        requireSalaryRight(workers);
        workers.DeletedRowLoanNo = d.field(s("WR_QardNo")).asLongLong();
    };
    rows.afterDelete = [&workers](Platform::Dataset &) {
        if (workers.DeletedRowLoanNo > 0)
            WQardRebal(workers, workers.DeletedRowLoanNo);
    };
}

bool locateEmployee(TDM_WORKERS &workers, qint64 number)
{
    Platform::Dataset &employees = workers.TWORKER;
    if (!employees.isActive())
        employees.open();
    if (employees.state() == Platform::DatasetState::Browse && !employees.isEmpty()
        && employees.field(s("W_NUM")).asLongLong() == number)
        return true;
    return employees.locate(s("W_NUM"), number);
}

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

void WratbTotals(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    Platform::Connection &connection = workers.connection();
    auto value = [&row](const char *name) { return row.field(s(name)).asFloat(); };
    auto set = [&row](const char *name, double amount) { row.field(s(name)).setValue(amount); };

    const double rate = value("wr_CurPrice");
    if (rate <= 0)
        throw Platform::RuleError(s("خطأ : لا يوجد سعر لعملة ضريبة الدخل في هذا الراتب، "
                                    "لا يمكن احتسابه"));
    const TaxSettings settings = TaxSettings::read(connection);
    const int currency = row.field(s("wr_curcode")).isNull() ? 1
                                                              : row.field(s("wr_curcode")).asInt();
    if (currency != 1 && currency != settings.currency)
        throw Platform::RuleError(
            s("خطأ : لا يمكن احتساب راتب الموظف ") + row.field(s("Wr_NAME")).asString()
            + s(" (") + row.field(s("WR_NUM")).asString() + s(") لأن عملة راتبه ")
            + currencyName(connection, currency)
            + s(" ليست العملة المحلية ولا عملة ضريبة الدخل"));

    if (!row.isEditing())
        row.edit();
    locateEmployee(workers, row.field(s("WR_NUM")).asLongLong());

    // The daily wage and the unpaid-leave deduction of monthly-paid rows come first, so that
    // the taxable amount already deducts the leave of this run.
    if (row.field(s("WR_RATBTYP")).asInt() == 1) {
        const int divisor = dailyWageDivisor(
            workers.MonthWorkDays, row.field(s("WR_Class")).asInt(),
            row.field(s("WR_MON")).asInt(), row.field(s("WR_YEAR")).asInt(),
            row.field(s("WR_BgDate")).asDate());
        const double dailyWage = Platform::roundTo(value("WR_BASAM") / divisor, 2);
        set("WR_RATBDAY", dailyWage);
        const double unpaid =
            Platform::roundTo(row.field(s("wr_holdaycount")).asInt() * dailyWage, 2);
        set("WR_UnPHolAm", unpaid);
        set("WR_UnPHolAm2", unpaid > 0 ? Platform::roundTo(unpaid / rate, 2) : 0.0);
    }

    if (workers.TWORKER.field(s("W_INTAX")).asBool()) {
        workers.TaxableAmount = value("WR_BASAM2") + value("WR_BADAM2") + value("WR_MAKAM2")
            + value("WR_OVTAM2") + value("wr_others2")
            - (value("WR_UnPHolAm2") + value("WR_JAZAM2") + value("WR_ABSAM2")
               + value("wr_healthpay2"));
        const double tax = CalcTax(workers);
        set("WR_TAXAM2", tax);
        row.field(s("WR_TAXAM")).setValue(Platform::roundTo(rate * tax, 2));
    } else {
        set("WR_TAXAM", 0);
        set("WR_TAXAM2", 0);
    }

    for (bool twins : {false, true}) {
        const double additions = sum(row, {"WR_BASAM", "WR_BADAM", "WR_MAKAM", "WR_LATAM",
                                           "WR_OVTAM", "wr_others"}, twins);
        const double deductions = sum(row, {"WR_JAZAM", "WR_SALAM", "WR_GARAM", "WR_TAXAM",
                                            "WR_ABSAM", "wr_healthpay", "WR_UnPHolAm"}, twins);
        const double net = Platform::roundTo(additions - deductions, twins ? 2 : 0);
        set(twins ? "WR_ADDTOT2" : "WR_ADDTOT", additions);
        set(twins ? "WR_MINTOT2" : "WR_MINTOT", deductions);
        set(twins ? "WR_PAYAM2" : "WR_PAYAM", net);
        set(twins ? "WR_TASAM2" : "WR_TASAM", net);
    }
}

} // namespace Payroll
