#pragma once

#include <QString>

#include <optional>

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Personnel {

// The rules of the three small code files of the personnel program: work places (WPROJ),
// job titles (WJOB) and banks (WBANK). Each row has a number `code` that users type, unique in
// its file and never changed once saved; a row that employees (or, for a work place, attendance
// days) refer to cannot be deleted. The personnel data module runs them from the tables' post
// and delete events; the windows ask them first to show the message at the field.
//
//     Personnel::CodeFileRules jobs(Personnel::CodeFileRules::Kind::Job, connection);
//     if (const QString refusal = jobs.deleteRefusal(code); !refusal.isEmpty())
//         Platform::messages().showMessage(refusal);
class CodeFileRules
{
public:
    enum class Kind { Project, Job, Bank };

    CodeFileRules(Kind kind, Platform::Connection &connection);

    // The table of the kind: "WPROJ", "WJOB" or "WBANK".
    static QString tableOf(Kind kind);

    // Whether another row than `ownKey` (rowid, 0 for none) has number `code`.
    bool numberTaken(qint64 code, qint64 ownKey = 0) const;

    // Why the row being saved may not be: an empty number ("يجب تسجيل الرقم"), a number
    // another row has ("تكرار .. الرقم مسجل"), or the changed number of a saved row. Nothing
    // when it may be saved.
    std::optional<QString> saveRefusal(Platform::Dataset &row) const;

    // Why row `code` may not be deleted: employees work there, hold the job or are paid by the
    // bank, or (work places) attendance days were recorded there. Empty when it may be.
    QString deleteRefusal(qint64 code) const;

private:
    Kind m_kind;
    Platform::Connection &m_connection;
};

} // namespace Personnel
