/*
 * Runs a repair tool on the open company between a backup copy and a re-read of the shared
 * datasets. RunMaintenanceTool passes through its checks in order and leaves at the first that
 * fails; each way out goes through one helper that records the result and shows the message. The
 * tool signals a stop by exception: ReportProgress throws, the transaction unwinds, and the catch
 * blocks turn the exception into an outcome.
 */
#include "maintenancerun.h"

#include "autobackup.h"

#include "core/datasettransaction.h"
#include "core/tdatamodule1.h"
#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace Admin {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

// The shared datasets a tool may change behind their backs: read again after a run, so that
// none shows a row as it was before.
std::vector<Platform::Dataset *> sharedDatasets(TDataModule1 &dm)
{
    // Wider than the list given to the transaction below: it adds, among others, Accnts, SalePrice
    // and the per-currency account tables.
    return {&dm.fbills,  &dm.fborder,    &dm.FBordSNo,    &dm.BlAcNext,   &dm.Checks,
            &dm.facmast, &dm.AcMCon,     &dm.finmast,     &dm.INVMAST,    &dm.INVExpDate,
            &dm.AcDaly,  &dm.Actran,     &dm.Counters,    &dm.Accnts,     &dm.SalePrice,
            &dm.MakerMast, &dm.MakerDetail, &dm.CashAccnts, &dm.ChecksInAc, &dm.ChecksOutAc,
            &dm.BanksAc, &dm.ChecksBnkIn};
}

// Closed datasets stay closed, and one with a row in edit is passed over, so that edit is not
// disturbed.
void readAgain(TDataModule1 &dm)
{
    for (Platform::Dataset *dataset : sharedDatasets(dm))
        if (dataset->isActive() && !dataset->isEditing())
            dataset->requery();
}

} // namespace

MaintenanceCancelled::MaintenanceCancelled()
    : Platform::AppError(s("تم إيقاف العملية بطلب المستخدم"))
{
}

// An empty `progress` is legal and means nobody can stop the run; calling it unchecked would throw
// std::bad_function_call.
void ReportProgress(const MaintenanceProgress &progress, int done, int total)
{
    if (progress && !progress(done, total))
        throw MaintenanceCancelled();
}

void RequireAdministrator()
{
    if (!module().IsAdmin)
        throw Platform::RuleError(s("هذه العملية متاحة لمدير النظام فقط"));
}

// The milliseconds in the stamp keep two runs within one second apart. completeBaseName() cuts at
// the last dot only, so "firm.v2.db" gives the name "firm.v2" and the suffix "db".
QString MaintenanceBackupPath()
{
    const QFileInfo file(module().connection().path());
    const QString name = file.completeBaseName();
    const QString stamp = Platform::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return QDir::cleanPath(Platform::Paths::backupRoot() + QLatin1Char('/') + name
                           + QStringLiteral("/maintenance/") + name + QLatin1Char('-') + stamp
                           + QLatin1Char('.') + file.suffix());
}

MaintenanceOutcome RunMaintenanceTool(
    const QString &question, const std::function<QString(const MaintenanceProgress &)> &tool,
    const MaintenanceProgress &progress)
{
    MaintenanceOutcome outcome;
    Platform::MessageService &messages = Platform::messages();
    // Shows nothing for an empty message, which is how declining ends silently. It returns the
    // shared outcome, so a backupPath set earlier is part of every later result.
    auto finish = [&](MaintenanceOutcome::Result result, const QString &message) {
        outcome.result = result;
        outcome.message = message;
        if (!message.isEmpty())
            messages.showMessage(message);
        return outcome;
    };
    TDataModule1 *dm = DataModule1;
    if (!dm || !dm->connection().isOpen())
        return finish(MaintenanceOutcome::Refused, s("لا توجد شركة مفتوحة"));
    // Only a RuleError is expected here, because the missing data module that would raise a
    // DatabaseError has been ruled out above.
    try {
        RequireAdministrator();
    } catch (const Platform::RuleError &error) {
        return finish(MaintenanceOutcome::Refused, error.userMessage());
    }

    // The copy comes before the question because the question names its path. Declining does not
    // remove it.
    const AutoBackup::Result copy =
        AutoBackup::copyDatabase(dm->connection().path(), MaintenanceBackupPath());
    if (!copy.ok) {
        AutoBackup::logFailure(copy);
        return finish(MaintenanceOutcome::NoBackup,
                      s("تعذر أخذ نسخة احتياطية من البيانات، لم يتم تنفيذ العملية")
                          + QLatin1Char('\n') + copy.detail);
    }
    outcome.backupPath = copy.target;
    if (!messages.askYesNo(question + QLatin1Char('\n')
                               + s("تم أخذ نسخة احتياطية من البيانات في:") + QLatin1Char('\n')
                               + QDir::toNativeSeparators(copy.target) + QLatin1Char('\n')
                               + s("هل تريد البدء؟"),
                           QString(), Platform::MessageService::Answer::No))
        return finish(MaintenanceOutcome::Declined, QString());

    QString changed;
    // The transaction lives inside the try block, so it is destroyed, and rolled back if not
    // committed, before a catch block runs. readAgain() therefore loads the restored rows. A
    // failing commit is reported as Failed too.
    try {
        Core::DatasetTransaction tx(
            dm->connection(), {&dm->fbills, &dm->fborder, &dm->FBordSNo, &dm->BlAcNext,
                               &dm->Checks, &dm->facmast, &dm->finmast, &dm->INVMAST,
                               &dm->INVExpDate, &dm->AcDaly, &dm->Actran, &dm->Counters});
        changed = tool(progress);
        // MaintenanceCancelled derives from AppError, so its handler must stay first, or a stop by
        // the user would be reported as a failure.
        tx.commit();
    } catch (const MaintenanceCancelled &) {
        readAgain(*dm);
        return finish(MaintenanceOutcome::Cancelled,
                      s("تم إيقاف العملية ولم يتغير شيء من البيانات"));
    } catch (const Platform::AppError &error) {
        // The detail text stands in when an error has no user message, as with the one module()
        // throws.
        readAgain(*dm);
        return finish(MaintenanceOutcome::Failed,
                      s("لم تتم العملية ولم يتغير شيء من البيانات") + QLatin1Char('\n')
                          + (error.userMessage().isEmpty() ? error.detail()
                                                           : error.userMessage()));
    } catch (const std::exception &error) {
        readAgain(*dm);
        return finish(MaintenanceOutcome::Failed,
                      s("لم تتم العملية ولم يتغير شيء من البيانات") + QLatin1Char('\n')
                          + QString::fromUtf8(error.what()));
    }
    readAgain(*dm);
    return finish(MaintenanceOutcome::Done, changed);
}

} // namespace Admin
