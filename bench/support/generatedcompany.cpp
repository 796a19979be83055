/*
 * Builds a temporary data folder with an empty first company, then opens that company on freshly
 * made data modules. The constructor prepares the files only, which leaves room to write rows into
 * `path` before open() is called. openWithPersonnel() reuses open() and adds its module through
 * the callback.
 */
#include "generatedcompany.h"

#include "personnel/tdm_workers.h"

#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

namespace Bench {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Every message unseen, every question given its default answer.
class SilentMessages : public Platform::MessageService
{
public:
    void showMessage(const QString &) override {}
    Answer ask(const Message &message) override { return message.defaultAnswer; }
};

} // namespace

GeneratedCompany::GeneratedCompany(Messages messages)
{
    if (messages == Messages::Silent) {
        // Static because the installed pointer stays in use after this object is gone.
        static SilentMessages silent;
        Platform::setMessageService(&silent);
    }
    // DAFATIR_BENCH_KEEP keeps the generated company after the run, for a look at its file.
    if (!qEnvironmentVariableIsEmpty("DAFATIR_BENCH_KEEP")) {
        folder.setAutoRemove(false);
        qInfo("company kept in %s", qPrintable(folder.path()));
    }
    root = folder.filePath(s("DafatirDB"));
    Platform::Paths::setDataRoot(root);
    Core::prepareFirstRun(root, Core::FirstCompany::Empty);
    path = Core::CompanyOpening::companyFilePath(root, s("1"));
}

// Defined where the data modules are complete types, as unique_ptr needs. Members go in reverse
// order: `workers` and `dm`, both built on `dm1f`, before it, and the folder last.
GeneratedCompany::~GeneratedCompany() = default;

void GeneratedCompany::open(const std::function<void()> &beforeOpening)
{
    dm1f = std::make_unique<TDm1F>();
    Dm1F = dm1f.get();
    dm1f->DataModuleCreate();
    dm1f->CurUserCode = s("1");
    dm = std::make_unique<TDataModule1>(*dm1f);
    DataModule1 = dm.get();
    dm->DataModuleCreate();
    dm->CurUserCode = s("1");
    // Runs when the modules exist but the company is not yet open on them.
    if (beforeOpening)
        beforeOpening();
    Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"), s("شركة القياس"), root);
}

void GeneratedCompany::openWithPersonnel(const std::function<void()> &beforeOpening)
{
    // The personnel module needs `dm1f`, which open() makes first, so it is created in the
    // callback. Capturing by reference holds because open() calls it before returning.
    open([this, &beforeOpening] {
        workers = std::make_unique<TDM_WORKERS>(*dm1f);
        DM_WORKERS = workers.get();
        workers->DataModuleCreate();
        if (beforeOpening)
            beforeOpening();
    });
}

} // namespace Bench
