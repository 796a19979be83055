#pragma once

#include "platform/connection.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace Platform {
class Dataset;
}

namespace Core {

// One routine's writes to the company database, all or nothing, with the shared datasets kept
// true to the table rows. It is a TransactionGuard (the outermost begins an immediate
// transaction, inner ones are savepoints) that, when it ends without commit(), also drops the
// pending edits of the datasets it was given and reads their rows again, so that no dataset
// keeps showing, or later writes back, a row the rollback undid. Use it like TransactionGuard:
//
//     Core::DatasetTransaction tx(dm.connection(), {&dm.fbills, &dm.AcDaly, &dm.facmast});
//     ...;
//     tx.commit();
class DatasetTransaction
{
public:
    DatasetTransaction(Platform::Connection &connection,
                       std::initializer_list<Platform::Dataset *> datasets);
    ~DatasetTransaction();
    DatasetTransaction(const DatasetTransaction &) = delete;
    DatasetTransaction &operator=(const DatasetTransaction &) = delete;

    // Commits (or releases the savepoint). Throws DatabaseError when the commit fails; the
    // transaction then rolls back when destroyed.
    void commit();

private:
    std::optional<Platform::TransactionGuard> m_guard;
    std::vector<Platform::Dataset *> m_datasets;
    bool m_committed = false;
};

} // namespace Core
