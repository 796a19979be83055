// The program the payroll entry test (salaryentries_test.cpp) starts twice at once: it opens
// company 1 of the data root named by its first argument with the personnel data module and
// posts the accrual entry of the salary row whose key is its second argument. It prints the
// entry's serial and ends with 0, or ends with 1 when the entry was refused (the message on
// standard error), 3 on any other error.

#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "payroll/payrollrules.h"
#include "payroll/salaryentries.h"
#include "personnel/tdm_workers.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class SilentMessages : public Platform::MessageService
{
public:
    void showMessage(const QString &) override {}
    Answer ask(const Message &message) override { return message.defaultAnswer; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    SilentMessages messages;
    Platform::setMessageService(&messages);
    try {
        Platform::Paths::setDataRoot(root);
        TDm1F dm1f;
        Dm1F = &dm1f;
        dm1f.DataModuleCreate();
        dm1f.CurUserCode = QStringLiteral("1");
        TDataModule1 dm(dm1f);
        DataModule1 = &dm;
        dm.DataModuleCreate();
        dm.CurUserCode = QStringLiteral("1");
        if (!Core::CompanyOpening::openCompany(dm1f, dm, root, QStringLiteral("1"),
                                               QStringLiteral("1"), root))
            return 3;
        TDM_WORKERS workers(dm1f);
        DM_WORKERS = &workers;
        workers.DataModuleCreate();
        Payroll::bindPayrollRules(workers);
        try {
            const qint64 serial =
                Payroll::postSalaryAccrual(workers, QString::fromLocal8Bit(argv[2]).toLongLong());
            std::printf("%lld\n", serial);
            return 0;
        } catch (const Platform::RuleError &error) {
            std::fprintf(stderr, "%s\n", error.userMessage().toUtf8().constData());
            return 1;
        }
    } catch (const Platform::AppError &error) {
        std::fprintf(stderr, "%s\n%s\n", error.userMessage().toUtf8().constData(),
                     error.detail().toUtf8().constData());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 3;
}
