#include "datasettransaction.h"

#include "platform/dataset.h"

namespace Core {

DatasetTransaction::DatasetTransaction(Platform::Connection &connection,
                                       std::initializer_list<Platform::Dataset *> datasets)
    : m_datasets(datasets)
{
    m_guard.emplace(connection);
}

DatasetTransaction::~DatasetTransaction()
{
    if (m_committed)
        return;
    m_guard.reset();   // roll back first, then read what the database holds again
    for (Platform::Dataset *dataset : m_datasets) {
        if (!dataset || !dataset->isActive())
            continue;
        try {
            dataset->cancel();
            dataset->requery();
        } catch (...) {
            // A destructor never throws; the dataset is at worst closed.
            try {
                dataset->close();
            } catch (...) {
            }
        }
    }
}

void DatasetTransaction::commit()
{
    m_guard->commit();
    m_committed = true;
}

} // namespace Core
