#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TDataModule1;
class TDm1F;
class TDM_WORKERS;

namespace Bench {

// The company a benchmark measures: a temporary data folder prepared as on the program's first
// run (the users database and company 1). The benchmark writes its generated rows into the
// company file `path`, then opens the company through the data modules as the program opens
// it. A benchmark's own company derives from this one and keeps its figures beside.
class GeneratedCompany
{
public:
    // Messages::Silent answers every message of the program with its default answer, unseen,
    // from before the folder is prepared to the end of the run.
    enum class Messages { Shown, Silent };

    explicit GeneratedCompany(Messages messages = Messages::Shown);
    virtual ~GeneratedCompany();

    // The data modules made (user "1", installed as Dm1F and DataModule1), `beforeOpening` run,
    // and company 1 opened on them. Throws as the company's opening does.
    void open(const std::function<void()> &beforeOpening = {});
    // The same with the personnel data module (DM_WORKERS) made before `beforeOpening` runs.
    void openWithPersonnel(const std::function<void()> &beforeOpening = {});

    QTemporaryDir folder;
    QString root;   // the data folder
    QString path;   // company 1's file
    std::unique_ptr<TDm1F> dm1f;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TDM_WORKERS> workers;
};

} // namespace Bench
