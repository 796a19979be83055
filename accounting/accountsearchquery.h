#pragma once

#include <QString>

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Accounting {

// The query of the account search: the accounts whose name contains a text, optionally only the
// children of one group account and only one classification, ordered by number (mode 0) or by
// name (modes 1 and 2). The typed text is always a bound value, never part of the statement, and
// the characters "%" and "_" in it are taken literally, so that Arabic and Latin names are found
// alike (Latin letters without regard to case).
//
// Each row carries MS_NUM, MS_DESC, MS_CUR, MS_LBAL, MS_LBAL2, MS_Mobile, the currency's short
// name CurDesc, IsGroup (1 when the account has children) and ShownDesc, the name as the grid
// shows it: "+++ " + the trimmed name + " +++" for a group account. A group account's MS_Mobile
// reads "+++++". Accounts without a name are never listed.
class AccountSearchQuery
{
public:
    enum class Mode { Number = 0, NameBegins = 1, NameContains = 2 };

    struct Filter
    {
        Mode mode = Mode::Number;
        QString text;              // part of the name; trimmed before use
        qint64 groupParent = 0;
        int groupSwitch = 9;       // 9: every account; 0: only the children of groupParent
        int classification = 0;
        int classificationSwitch = 9;   // 9: every classification; 0: only `classification`
    };

    // Sets the statement and its values on `query` (not opened).
    static void prepare(Platform::Dataset &query, const Filter &filter);

    // Whether the balance and currency columns are kept from the user `userCode`: not for an
    // administrator; otherwise when his rights row of the account balances report (142) exists
    // and lacks the preview right. A missing row hides nothing.
    static bool balancesHidden(Platform::Connection &users, const QString &userCode);
};

} // namespace Accounting
