#include "salaryvalues.h"

#include "core/storableamount.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/datasetrow.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <vector>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const SalaryTwinRule TwinRules[] = {
    {"WR_BASAM", "WR_BASAM", "WR_BASAM2", false},
    {"WR_OVTAM", "WR_OVTAM", "WR_OVTAM2", false},
    {"WR_LATAM", "WR_LATAM", "WR_LATAM2", false},
    {"WR_BADAM", "WR_BADAM", "WR_BADAM2", false},
    {"WR_MAKAM", "WR_MAKAM", "WR_MAKAM2", false},
    {"wr_others", "wr_others", "wr_others2", false},
    {"WR_GARAM", "WR_GARAM", "WR_GARAM2", false},
    {"WR_SALAM", "WR_SALAM", "WR_SALAM2", false},
    {"WR_ABSAM", "WR_ABSAM", "WR_ABSAM2", false},
    {"wr_healthpay", "wr_healthpay", "wr_healthpay2", false},
    {"WR_UnPHolAm", "WR_UnPHolAm", "WR_UnPHolAm2", false},
    {"WR_JAZAM", "WR_JAZAM", "WR_JAZAM2", true},
    {"wr_healthpay2", "WR_OVTAM", "WR_OVTAM2", false},
    {nullptr, nullptr, nullptr, false},
};

const char *const EmployeeColumns[] = {
    "W_NUM", "W_NAME", "W_RATBTP", "w_curcode", "W_INTAX", "W_RATBDY", "W_RATBDY2", "W_RATBMN",
    "W_KhasmTabt", "w_salary", "W_BGWRK", "W_SOLAC", "W_SOLKST", "W_SOLKST2", "w_healthpay",
    "w_healthpay2", "w_bad_house", "w_bad_house_type", "w_bad_food", "w_bad_food_type",
    "w_bad_trans", "w_bad_trans_type", "w_bad_others", "w_bad_others_type", "w_edikhar",
    "w_wifes", "W_CHLD", "w_univ_kids", "w_relatives", "w_rent_house", "w_rent_pay",
    "w_buy_house", "w_pay_months", "w_house_pay"};

// The position of a column of `row` by the text naming it: looked up by name the first time a
// text in memory names it, then by where the text is (a literal stays where it is). The texts
// seen are kept in a small table by their address, the next free place taking a text whose
// place is taken.
class ColumnPlaces
{
public:
    explicit ColumnPlaces(const Platform::DatasetRow &row) : m_row(row) {}

    int operator()(const char *column) const
    {
        std::size_t at = (reinterpret_cast<quintptr>(column) >> 3) % std::size(m_slots);
        for (std::size_t probe = 0; probe < std::size(m_slots); ++probe) {
            Slot &slot = m_slots[at];
            if (slot.text == column)
                return slot.index;
            if (!slot.text) {
                slot.index = m_row.columnIndex(s(column));
                slot.text = column;
                return slot.index;
            }
            at = (at + 1) % std::size(m_slots);
        }
        return m_row.columnIndex(s(column));
    }

private:
    struct Slot
    {
        const char *text = nullptr;
        int index = 0;
    };
    const Platform::DatasetRow &m_row;
    mutable Slot m_slots[512];
};

} // namespace

const SalaryTwinRule *salaryTwinRules()
{
    return TwinRules;
}

const SalaryTwinRule *salaryTwinRule(const QString &column)
{
    for (const SalaryTwinRule *rule = TwinRules; rule->column; ++rule)
        if (column.compare(QLatin1String(rule->column), Qt::CaseInsensitive) == 0)
            return rule;
    return nullptr;
}

std::optional<double> salaryTwinAmount(double amount, double rate)
{
    if (amount == 0)
        return 0.0;
    if (rate > 0)
        return Platform::roundTo(amount / rate, 2);
    return std::nullopt;
}

void SalaryRowValues::setZero(std::span<const char *const> columns)
{
    for (const char *column : columns)
        setValue(column, 0);
}

// ---------------------------------------------------------------- the dataset's row

double DatasetSalaryValues::asFloat(const char *column) const
{
    return m_workers.TWRATB.field(s(column)).asFloat();
}

qint64 DatasetSalaryValues::asLongLong(const char *column) const
{
    return m_workers.TWRATB.field(s(column)).asLongLong();
}

bool DatasetSalaryValues::isNull(const char *column) const
{
    return m_workers.TWRATB.field(s(column)).isNull();
}

QDate DatasetSalaryValues::asDate(const char *column) const
{
    return m_workers.TWRATB.field(s(column)).asDate();
}

QString DatasetSalaryValues::asString(const char *column) const
{
    return m_workers.TWRATB.field(s(column)).asString();
}

void DatasetSalaryValues::setValue(const char *column, const QVariant &value)
{
    m_workers.TWRATB.field(s(column)).setValue(value);
}

QVariant DatasetSalaryValues::employeeValue(const char *column) const
{
    return m_workers.TWORKER.field(s(column)).value();
}

double DatasetSalaryValues::employeeFloat(const char *column) const
{
    return m_workers.TWORKER.field(s(column)).asFloat();
}

qint64 DatasetSalaryValues::employeeLongLong(const char *column) const
{
    return m_workers.TWORKER.field(s(column)).asLongLong();
}

bool DatasetSalaryValues::employeeBool(const char *column) const
{
    return m_workers.TWORKER.field(s(column)).asBool();
}

bool DatasetSalaryValues::employeeNull(const char *column) const
{
    return m_workers.TWORKER.field(s(column)).isNull();
}

QDate DatasetSalaryValues::employeeDate(const char *column) const
{
    return m_workers.TWORKER.field(s(column)).asDate();
}

// ---------------------------------------------------------------- plain values

struct PlainSalaryValues::Data
{
    Data(Platform::Connection &connection)
        : row(connection, s("WRATB"))
        , employee(connection, s("WORKER"))
        , rowPlaces(row)
        , employeePlaces(employee)
    {
        rate = row.columnIndex(s("wr_CurPrice"));
        rules.assign(std::size_t(row.columnCount()), Rule());
        for (const SalaryTwinRule *r = TwinRules; r->column; ++r)
            rules[std::size_t(row.columnIndex(s(r->column)))] =
                {row.columnIndex(s(r->from)), row.columnIndex(s(r->twin)), r->onlyWithRate};
        for (const char *name : EmployeeColumns)
            employeeColumns.append(employee.columnIndex(s(name)));
    }

    struct Rule
    {
        int from = -1;
        int twin = -1;
        bool onlyWithRate = false;
    };

    // A value a list of setZero left in a column: an amount as a plain number, else as held.
    struct Zero
    {
        int index = -1;
        QVariant value;
        bool isAmount = false;
        double amount = 0;
    };

    // The values a list of setZero left, for a row of rate 0 and for one of another rate.
    struct Zeroes
    {
        const char *const *list = nullptr;
        std::size_t size = 0;
        bool same = false;   // the list leaves the same values whatever the row held
        std::vector<Zero> values;
    };

    // The twin rule of column `index` (SalaryTwinRule) after a write to it, and the rules its
    // twin's write fires.
    void applyTwinRule(int index)
    {
        const Rule &rule = rules[std::size_t(index)];
        if (rule.twin < 0)
            return;
        const double rowRate = row.asFloatAt(rate);
        if (rule.onlyWithRate && rowRate == 0)
            return;
        if (const std::optional<double> twin =
                salaryTwinAmount(row.asFloatAt(rule.from), rowRate)) {
            row.setAmountAt(rule.twin, *twin);
            applyTwinRule(rule.twin);
        }
    }

    // Whether the rule of column `index`, fired by a write at `position` of `listed` (and the
    // rules its twin's write fires), writes the twin of a listed column already 0 into a listed
    // column.
    bool twinsOfZero(const std::vector<int> &listed, std::size_t position, int index) const
    {
        const Rule &rule = rules[std::size_t(index)];
        if (rule.twin < 0)
            return true;
        const auto end = listed.begin() + std::ptrdiff_t(position) + 1;
        return std::find(listed.begin(), listed.end(), rule.twin) != listed.end()
            && std::find(listed.begin(), end, rule.from) != end
            && twinsOfZero(listed, position, rule.twin);
    }

    Platform::DatasetRow row;
    Platform::DatasetRow employee;
    ColumnPlaces rowPlaces;
    ColumnPlaces employeePlaces;
    int rate = -1;
    std::vector<Rule> rules;   // by column of the row
    QVector<int> employeeColumns;
    Zeroes zeroes[2];
};

PlainSalaryValues::PlainSalaryValues(Platform::Connection &connection)
    : d(std::make_unique<Data>(connection))
{
}

PlainSalaryValues::~PlainSalaryValues() = default;

QString PlainSalaryValues::employeeColumns()
{
    QStringList names;
    for (const char *name : EmployeeColumns)
        names.append(s(name));
    return names.join(s(", "));
}

void PlainSalaryValues::setEmployee(const Platform::Statement &statement, int firstColumn)
{
    d->employee.assignStored(statement, firstColumn, 0, d->employeeColumns);
}

qint64 PlainSalaryValues::insert()
{
    // The salary row's rule (salaryrow.cpp) as the dataset's post applies it.
    Core::RequireStorableAmounts(d->row, Core::AmountDecimals());
    return d->row.insert();
}

void PlainSalaryValues::reset()
{
    d->row.reset();
}

double PlainSalaryValues::asFloat(const char *column) const
{
    return d->row.asFloatAt(d->rowPlaces(column));
}

qint64 PlainSalaryValues::asLongLong(const char *column) const
{
    return d->row.asLongLongAt(d->rowPlaces(column));
}

bool PlainSalaryValues::isNull(const char *column) const
{
    return d->row.isNullAt(d->rowPlaces(column));
}

QDate PlainSalaryValues::asDate(const char *column) const
{
    return d->row.asDateAt(d->rowPlaces(column));
}

QString PlainSalaryValues::asString(const char *column) const
{
    const QVariant &value = d->row.valueAt(d->rowPlaces(column));
    return value.isNull() ? QString() : value.toString();
}

void PlainSalaryValues::setValue(const char *column, const QVariant &value)
{
    setAt(d->rowPlaces(column), value);
}

void PlainSalaryValues::setAmount(const char *column, double amount)
{
    const int index = d->rowPlaces(column);
    d->row.setAmountAt(index, amount);
    d->applyTwinRule(index);
}

void PlainSalaryValues::setZero(std::span<const char *const> columns)
{
    // A rule that writes a twin only with a rate leaves the twin as it was at rate 0.
    Data::Zeroes &made = d->zeroes[d->row.asFloatAt(d->rate) == 0 ? 0 : 1];
    if (made.list == columns.data() && made.size == columns.size() && made.same) {
        for (const Data::Zero &zero : made.values) {
            if (zero.isAmount)
                d->row.setAmountAt(zero.index, zero.amount);
            else
                d->row.restoreValueAt(zero.index, zero.value);
        }
        return;
    }
    SalaryRowValues::setZero(columns);
    if (made.list == columns.data() && made.size == columns.size())
        return;
    made = {columns.data(), columns.size(), true, {}};
    // Every write was of a 0 or of the twin of a 0 into a listed column, and the rate was
    // not among them: the listed columns hold what any row gets.
    std::vector<int> listed;
    for (const char *column : columns)
        listed.push_back(d->rowPlaces(column));
    for (std::size_t n = 0; n < listed.size() && made.same; ++n)
        made.same = listed[n] != d->rate && d->twinsOfZero(listed, n, listed[n]);
    if (!made.same)
        return;
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    for (int index : listed) {
        Data::Zero zero{index, d->row.valueAt(index)};
        zero.isAmount = zero.value.typeId() == QMetaType::Double && !zero.value.isNull();
        if (zero.isAmount)
            zero.amount = *static_cast<const double *>(zero.value.constData());
        made.values.push_back(zero);
    }
}

void PlainSalaryValues::setAt(int index, const QVariant &value)
{
    d->row.setValueAt(index, value);
    d->applyTwinRule(index);
}

QVariant PlainSalaryValues::employeeValue(const char *column) const
{
    return d->employee.valueAt(d->employeePlaces(column));
}

double PlainSalaryValues::employeeFloat(const char *column) const
{
    return d->employee.asFloatAt(d->employeePlaces(column));
}

qint64 PlainSalaryValues::employeeLongLong(const char *column) const
{
    return d->employee.asLongLongAt(d->employeePlaces(column));
}

bool PlainSalaryValues::employeeBool(const char *column) const
{
    return d->employee.asBoolAt(d->employeePlaces(column));
}

bool PlainSalaryValues::employeeNull(const char *column) const
{
    return d->employee.isNullAt(d->employeePlaces(column));
}

QDate PlainSalaryValues::employeeDate(const char *column) const
{
    return d->employee.asDateAt(d->employeePlaces(column));
}

} // namespace Payroll
