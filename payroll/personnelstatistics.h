#pragma once

#include "platform/dataset.h"

#include <QString>
#include <QStringList>

class TDM_WORKERS;

namespace Payroll {

// The sixteen personnel statistics ("التقارير الإحصائية"): each kind is one grouped query over
// the employees, attendance, leave, salaries or records, shown as a grid and a pie chart of its
// label and value columns, and printed with its template (frQWSWorkerJobs ..
// frQWSWMokafat) and the chart. Employees are named only while active (a stopped one's row
// stays, without a name).
//
//     Payroll::PersonnelStatistics statistics(*DM_WORKERS);
//     statistics.run(4);               // the query opened
//     statistics.labelField();         // "ratb_type", the pie's labels
class PersonnelStatistics
{
public:
    struct Kind
    {
        int number = 0;
        QString sql;
        QString labelField;           // empty: no chart (kind 13)
        QString valueField;
        QString valueTitle;           // the chart's value caption
        QStringList columns;          // the grid's columns in order
        QStringList titles;           // their titles
        QString report;               // the printed template
        QString title;                // the report's title
    };

    explicit PersonnelStatistics(TDM_WORKERS &workers);

    // The kind `number` (1 to 16); an empty kind (number 0) for any other.
    static Kind kind(int number);

    // Opens the kind's query (another kind's closes first). A kind out of range opens nothing.
    void run(int number);
    const Kind &current() const { return m_kind; }

    // The chart's slices of the open query: its label and value, in the query's order.
    struct Slice
    {
        QString label;
        double value = 0;
    };
    QList<Slice> slices();

    Platform::Dataset query;

private:
    TDM_WORKERS &m_workers;
    Kind m_kind;
};

} // namespace Payroll
