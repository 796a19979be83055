#pragma once

#include "platform/dataset.h"

#include <QString>

class TDm1F;

namespace Admin {

// The rights of the accounting program per user, as the rights window edits them: one
// UserFinDetail row per document or operation type of the company's Counters whose listing
// group (Dupl) is not 4, made on request, with the flags All, Add, Edit, Preview, ReNum and
// UpdPrices; report types (Dupl 5) use Preview alone. The menu's rights rules and the document
// rights routines read these rows. Rights are per user, the same in every company.
//
// documentRights and reportRights are the current user's rows (a detail of Dm1F.TUsers) of
// document and operation types (Code below 4) and of reports (Code 5), in type order, with
// the type's name from the connected company's Counters (BDesc, RDesc); both may be edited.
class UserRights
{
public:
    explicit UserRights(TDm1F &dm1f);
    ~UserRights();
    UserRights(const UserRights &) = delete;
    UserRights &operator=(const UserRights &) = delete;

    // Opens the users, the company's document types (filtered "Dupl <> 4"; with no company open,
    // those of the empty company database) and the two lists of rights; close() posts what is
    // pending, closes them and removes the filter.
    void open();
    void close();

    // Gives `userCode` a rights row, every right unset, for each type of the company's Counters
    // that is not of listing group 4 and that he has no row for yet; `Code` takes the type's
    // Dupl. One transaction; re-reads the lists. Returns the number of rows made. Throws
    // DatabaseError.
    int createRightsRows(const QString &userCode);

    // Turns the preview right of the current report row on when it is off and off when it is
    // on, and saves the row.
    void togglePreview();

    Platform::Dataset documentRights;
    Platform::Dataset reportRights;

private:
    void connectTypes();

    TDm1F &m_dm1f;
    bool m_openedCounters = false;
};

} // namespace Admin
