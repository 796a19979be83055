#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <span>

class TDM_WORKERS;

namespace Platform {
class Connection;
class Statement;
} // namespace Platform

namespace Payroll {

// A salary row being calculated (the columns of WRATB) and the employee it is for (the columns
// of WORKER), wherever they are held: the TWRATB dataset with TWORKER on the employee (the
// salary windows), or plain values written with one kept insert (a run over many employees).
// The reads are a field's; a write is a TWRATB field write, its twin rule included
// (salaryTwinRule), so the components and the totals give the same row either way.
class SalaryRowValues
{
public:
    virtual ~SalaryRowValues() = default;

    virtual double asFloat(const char *column) const = 0;
    virtual qint64 asLongLong(const char *column) const = 0;
    int asInt(const char *column) const { return int(asLongLong(column)); }
    virtual bool isNull(const char *column) const = 0;
    virtual QDate asDate(const char *column) const = 0;
    virtual QString asString(const char *column) const = 0;
    virtual void setValue(const char *column, const QVariant &value) = 0;
    // setValue(column, amount), for a routine that holds the amount as a plain number.
    virtual void setAmount(const char *column, double amount) { setValue(column, amount); }
    // setValue(column, 0) for each of `columns` in order. Where `columns` list every twin of an
    // amount among them, and an amount before the column whose rule reads it (such as
    // wr_healthpay2 reading WR_OVTAM), the row ends the same whatever it held.
    virtual void setZero(std::span<const char *const> columns);

    // The employee file's columns.
    virtual QVariant employeeValue(const char *column) const = 0;
    virtual double employeeFloat(const char *column) const = 0;
    virtual qint64 employeeLongLong(const char *column) const = 0;
    int employeeInt(const char *column) const { return int(employeeLongLong(column)); }
    virtual bool employeeBool(const char *column) const = 0;
    virtual bool employeeNull(const char *column) const = 0;
    virtual QDate employeeDate(const char *column) const = 0;
};

// What a write to a column of a salary row does to a second-currency column: `twin` becomes
// `from` / wr_CurPrice to 2 decimals (0 for 0; left as it is while the rate is not above 0).
// Every twinned local amount takes its own twin; WR_JAZAM only while the row has a rate other
// than 0 (a penalty keeps its second-currency amount); a write to wr_healthpay2 recomputes
// WR_OVTAM2. None for other columns.
struct SalaryTwinRule
{
    const char *column;
    const char *from;
    const char *twin;
    bool onlyWithRate;
};
const SalaryTwinRule *salaryTwinRule(const QString &column);
// Every rule, ending with one whose column is null.
const SalaryTwinRule *salaryTwinRules();
// The twin of `amount` at `rate`: nothing when no twin is set.
std::optional<double> salaryTwinAmount(double amount, double rate);

// The current TWRATB row and TWORKER on its employee.
class DatasetSalaryValues final : public SalaryRowValues
{
public:
    explicit DatasetSalaryValues(TDM_WORKERS &workers) : m_workers(workers) {}

    double asFloat(const char *column) const override;
    qint64 asLongLong(const char *column) const override;
    bool isNull(const char *column) const override;
    QDate asDate(const char *column) const override;
    QString asString(const char *column) const override;
    void setValue(const char *column, const QVariant &value) override;
    QVariant employeeValue(const char *column) const override;
    double employeeFloat(const char *column) const override;
    qint64 employeeLongLong(const char *column) const override;
    bool employeeBool(const char *column) const override;
    bool employeeNull(const char *column) const override;
    QDate employeeDate(const char *column) const override;

private:
    TDM_WORKERS &m_workers;
};

// A new salary row as plain values (Platform::DatasetRow of WRATB: the columns' defaults, a
// value set converted as a field converts it, insert() writing its columns that are not null
// with one kept statement) and the employee's values read from a statement whose columns from
// a given one on are employeeColumns(). Names are looked up once per text in memory (the
// literals the components name their columns with).
class PlainSalaryValues final : public SalaryRowValues
{
public:
    explicit PlainSalaryValues(Platform::Connection &connection);
    ~PlainSalaryValues() override;
    PlainSalaryValues(const PlainSalaryValues &) = delete;
    PlainSalaryValues &operator=(const PlainSalaryValues &) = delete;

    // The WORKER columns the salary calculation reads, comma separated, for a SELECT.
    static QString employeeColumns();
    // The employee's values from `statement`'s current row, its columns from `firstColumn`
    // on being employeeColumns().
    void setEmployee(const Platform::Statement &statement, int firstColumn);
    // Inserts the row; the next row starts from the defaults. Returns its key. An amount the
    // books cannot hold (Core::RequireStorableAmounts) refuses the row, nothing written.
    qint64 insert();
    // Starts a new row from the defaults.
    void reset();

    double asFloat(const char *column) const override;
    qint64 asLongLong(const char *column) const override;
    bool isNull(const char *column) const override;
    QDate asDate(const char *column) const override;
    QString asString(const char *column) const override;
    void setValue(const char *column, const QVariant &value) override;
    void setAmount(const char *column, double amount) override;
    // The first time for a list (and a rate 0 or not), as SalaryRowValues does; later the
    // values that gave, when the list is of the kind that ends the same.
    void setZero(std::span<const char *const> columns) override;
    QVariant employeeValue(const char *column) const override;
    double employeeFloat(const char *column) const override;
    qint64 employeeLongLong(const char *column) const override;
    bool employeeBool(const char *column) const override;
    bool employeeNull(const char *column) const override;
    QDate employeeDate(const char *column) const override;

private:
    struct Data;
    void setAt(int index, const QVariant &value);
    std::unique_ptr<Data> d;
};

} // namespace Payroll
