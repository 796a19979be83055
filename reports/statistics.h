#pragma once

#include "platform/charts/chartmodel.h"
#include "platform/dataset.h"

#include <QDate>
#include <QVariantMap>

#include <optional>

class TDataModule1;

namespace Reports {

// Document statistics ("إحصائيات"), one kind per Tag, each one grouped query:
//   1-3  per account of a group, the count and sums of the documents of one type in a period,
//        with the documents of the current account below it (QBillsAcSt / QDBillsAcSt);
//   4    per account, the count and sum of the cheques of the two cheque types by due date and
//        state (QChecksAcSt / QDChecksAcSt);
//   5    per month, the incoming and outgoing lines of one item (QInvMonAn);
//   6    the children of a group with the highest or lowest final balances (QAccntsAn);
//   7    per month, the debit and credit of one account, cancelled entries left out (QMonAccAn2).
// Documents count whether cancelled or not. It only reads.
class DocumentStatistics
{
public:
    struct Filter
    {
        int docType = 1;
        std::optional<double> group;                  // children of this parent; none: all
        std::optional<std::pair<QDate, QDate>> period; // none: every date
        std::optional<int> chequeState;               // 0 to 3; none: every state
        double item = 0;                              // Tag 5
        double account = 0;                           // Tags 6 (the group) and 7
        bool highest = true;                          // Tag 6: "أعلى" or "أقل"
        int count = 10;                               // Tag 6: 3 to 30
    };

    explicit DocumentStatistics(TDataModule1 &dataModule);
    ~DocumentStatistics();
    DocumentStatistics(const DocumentStatistics &) = delete;
    DocumentStatistics &operator=(const DocumentStatistics &) = delete;

    // Runs the statistic of `tag` (1 to 7) and opens its datasets. Throws DatabaseError.
    void run(int tag, const Filter &filter);
    int tag() const { return m_tag; }

    // The two cheque document types of a cheque statistic: 47 and 57 for received cheques
    // (type 57), else 48 and 58.
    static std::pair<int, int> chequeTypes(int docType);

    // Tags 1-4: one row per account; Tags 5-7: the rows of the statistic.
    Platform::Dataset &summary() { return m_summary; }
    // Tags 1-4: the documents (cheques) of the summary's current account, following it.
    Platform::Dataset &details() { return m_details; }
    // Tags 1-4: the sums over every account (Cntr and the summed columns), as one row.
    const QVariantMap &totals() const { return m_totals; }

    // The chart of `valueField` of the summary, one point per row labelled by `labelField`
    // (read again with the same filter, so the grid's current row stays where it is).
    Platform::ChartModel chart(const QString &labelField, const QStringList &valueFields,
                               const QStringList &seriesNames = {}) const;

    // The texts of the queries (bound parameters), for tests and the export.
    const QString &summarySql() const { return m_summarySql; }
    const Platform::Params &summaryParams() const { return m_params; }

private:
    void runDocuments(const Filter &filter);
    void runCheques(const Filter &filter);
    void runItemMonths(const Filter &filter);
    void runAccounts(const Filter &filter);
    void runAccountMonths(const Filter &filter);
    void openSummary(const QString &sql, const Platform::Params &params);
    void readTotals(const QString &sql);

    TDataModule1 &m_dataModule;
    int m_tag = 0;
    Platform::Dataset m_summary;
    Platform::Dataset m_details;
    QVariantMap m_totals;
    QString m_summarySql;
    Platform::Params m_params;
};

} // namespace Reports
