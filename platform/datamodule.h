#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace Platform {

class Dataset;

// Base of the data modules: holds their datasets by component name so that windows and
// helpers can reach a dataset by the name the program gives it ("fbills", "Tcounters").
class DataModule : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The dataset of that component name (without regard to case), or nullptr.
    Dataset *findDataset(const QString &componentName) const;
    QList<Dataset *> datasets() const { return m_datasets.values(); }

protected:
    // Names a dataset member and makes it findable.
    void registerDataset(Dataset &dataset, const QString &componentName);

private:
    QHash<QString, Dataset *> m_datasets;
};

} // namespace Platform
