// The program the maintenance crash test (maintenancecrash_test.cpp) starts and kills. It opens
// company 1 of the data root named by its first argument as the administrator, keeps its
// backups under the folder of its third argument and runs the maintenance tool named by its
// fourth (toolbyname.h) in the maintenance frame, answering Yes to its question; each step of
// progress waits the milliseconds of its fifth argument. It writes "started" to the log named by
// its second argument before the run and "done" with the outcome after it, and ends with exit
// code 0. Any error ends it with exit code 3 and the message on standard error.

#include "tests/admin/toolbyname.h"

#include "accounting/voucherdocument.h"
#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "documents/documentsave.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

class YesMessages : public Platform::MessageService
{
public:
    void showMessage(const QString &) override {}
    Answer ask(const Message &) override { return Answer::Yes; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 6)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    std::FILE *log = std::fopen(argv[2], "a");
    if (!log)
        return 2;
    const QString backups = QString::fromLocal8Bit(argv[3]);
    const QString tool = QString::fromLocal8Bit(argv[4]);
    const int delay = QString::fromLocal8Bit(argv[5]).toInt();
    YesMessages messages;
    Platform::setMessageService(&messages);
    // The repost tool takes the documents' saves from the folders that own them.
    Documents::registerDocumentReposting();
    Accounting::registerVoucherReposting();
    try {
        Platform::Paths::setDataRoot(root);
        Platform::Paths::setBackupRoot(backups);
        TDm1F dm1f;
        Dm1F = &dm1f;
        dm1f.DataModuleCreate();
        dm1f.CurUserCode = QStringLiteral("1");
        TDataModule1 dm(dm1f);
        DataModule1 = &dm;
        dm.DataModuleCreate();
        dm.CurUserCode = QStringLiteral("1");
        if (!Core::CompanyOpening::openCompany(dm1f, dm, root, QStringLiteral("1"),
                                               QStringLiteral("company"), root))
            return 2;
        std::fprintf(log, "started\n");
        std::fflush(log);
        const Admin::MaintenanceOutcome outcome = Admin::RunMaintenanceTool(
            tool,
            [&tool](const Admin::MaintenanceProgress &progress) -> QString {
                return MaintenanceCrash::runTool(tool, progress);
            },
            [delay](int, int) {
                if (delay > 0)
                    QThread::msleep(delay);
                return true;
            });
        std::fprintf(log, "done %d %s\n", int(outcome.result), outcome.message.toUtf8().constData());
        std::fflush(log);
        return outcome.result == Admin::MaintenanceOutcome::Done ? 0 : 3;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
}
