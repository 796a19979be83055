#pragma once

#include <QString>

namespace Accounting {

// What a line rule decides when the user leaves a column of an entry's line grid: let him go
// on, or keep him in the row, tell him why (when there is something to say) and put the cursor
// on a chosen column (the one being left when none is named). The line windows hand it to their
// grid as its column-exit verdict.
struct LineExit
{
    bool allowed = true;
    QString message;
    QString focusField;

    static LineExit allow() { return {}; }
    static LineExit refuse(const QString &message, const QString &focusField)
    {
        return {false, message, focusField};
    }
};

} // namespace Accounting
