/*
 * Files each dataset under its lowercased name without owning it; a name registered twice finds
 * the later dataset.
 */
#include "datamodule.h"

#include "dataset.h"

namespace Platform {

Dataset *DataModule::findDataset(const QString &componentName) const
{
    return m_datasets.value(componentName.toLower());
}

void DataModule::registerDataset(Dataset &dataset, const QString &componentName)
{
    dataset.setObjectName(componentName);
    m_datasets.insert(componentName.toLower(), &dataset);
}

} // namespace Platform
