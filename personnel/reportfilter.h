#pragma once

#include "platform/params.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace Personnel {

// The filters of the personnel report window, one value per filter; an empty optional (or the
// "all" value of a byte) leaves the filter off. The report queries turn the filters that are on
// into conditions whose values are bound by name (ReportQuery), so that no typed text ever
// becomes SQL and a period includes both of its days.
struct ReportFilter
{
    struct Period
    {
        QDate first;
        QDate last;
    };

    // Signing of an attendance day (the signing list's positions).
    enum class Signing { Any = 0, AbsenceOnly = 1, StartAndEnd = 2, StartOnly = 3, EndOnly = 4 };

    std::optional<qint64> worker;        // W_NUM
    std::optional<int> project;          // WPROJ.code
    std::optional<int> salaryType;       // W_RATBTP 1 monthly, 2 daily, 3 hourly or piece
    std::optional<int> currency;         // CurTypes.Cur_Code of the salary currency
    std::optional<Period> period;
    std::optional<int> leaveType;        // whol_type.wht_num
    std::optional<bool> taxed;           // W_INTAX: true subject to income tax only
    std::optional<int> status;           // W_FLAG: 1 at work only, 2 stopped only
    std::optional<QString> marital;      // W_SOC, compared with the chosen entry's text
    std::optional<int> job;              // WJOB.code
    std::optional<int> certificate;      // WCertif.Num
    std::optional<int> speciality;       // WSpecial.Num
    Signing signing = Signing::Any;
    std::optional<int> salaryClass;      // WRATB.wr_class: 0 monthly rows, 1 weekly rows
    std::optional<QTime> scheduleStart;  // w_bg_hr (late reports)
    std::optional<QTime> scheduleEnd;    // w_up_hr (late reports)
};

// A query being built: its text, the conditions added for the filters that are on, and the
// values they bind.
//
//     ReportQuery q(QStringLiteral("SELECT ... FROM WDAWAM INNER JOIN WORKER ON ..."));
//     q.where(QStringLiteral("WDAWAM.WD_NUM = :WrkNo"), {{QStringLiteral("WrkNo"), 7}});
//     dataset.setSql(q.sql(QStringLiteral(" ORDER BY WD_DATE")));
//     dataset.params() = q.params();
class ReportQuery
{
public:
    explicit ReportQuery(QString select) : m_select(std::move(select)) {}

    // Adds a condition (joined with AND) and the values it binds.
    void where(const QString &condition, const Platform::Params &values = {});
    // The full text: the select, the conditions, then `tail` (grouping and order).
    QString sql(const QString &tail = QString()) const;
    const Platform::Params &params() const { return m_params; }
    const QStringList &conditions() const { return m_conditions; }

private:
    QString m_select;
    QStringList m_conditions;
    Platform::Params m_params;
};

} // namespace Personnel
