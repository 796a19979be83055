#pragma once

#include "platform/errors.h"

#include <QString>

#include <functional>

namespace Admin {

// The frame every maintenance tool of the maintenance window runs in. The tools repair the
// books of the open company in place, on what is often a firm's only copy of its data, so each
// run is guarded the same way:
//
//     const Admin::MaintenanceOutcome outcome = Admin::RunMaintenanceTool(
//         question, [&](const Admin::MaintenanceProgress &progress) {
//             return Admin::ChangeAccountNumber(oldNumber, newNumber, progress);
//         }, progress);
//
// 1. only an administrator may run it (the tool routines check that again themselves);
// 2. a copy of the company file is taken with SQLite's online backup and checked (integrity
//    check) before anything is written; without a sound copy nothing runs;
// 3. the user is asked once, the copy's path in the question;
// 4. the tool runs in one transaction, reporting its progress; Cancel (the progress returning
//    false) or any failure rolls everything back and says so; the end says what changed.

// How far a tool has come: `done` of `total` steps. Returns false when the user asked to stop.
using MaintenanceProgress = std::function<bool(int done, int total)>;

// Thrown by a tool when its progress returned false; its transaction rolls back.
class MaintenanceCancelled : public Platform::AppError
{
public:
    MaintenanceCancelled();
};

// Tells `progress` (when given) how far the tool has come; throws MaintenanceCancelled when it
// answers that the user asked to stop.
void ReportProgress(const MaintenanceProgress &progress, int done, int total);

// Refuses ("هذه العملية متاحة لمدير النظام فقط", RuleError) a logged-in user who is not an
// administrator of the company (DataModule1->IsAdmin).
void RequireAdministrator();

// What a run of a tool came to.
struct MaintenanceOutcome
{
    enum Result { Done, Refused, NoBackup, Declined, Cancelled, Failed };
    Result result = Refused;
    QString message;      // what was shown at the end
    QString backupPath;   // the checked copy taken before the run, when one was taken
};

// Where the copy taken before a maintenance run of the open company goes: the backup root,
// then the company file's name, "maintenance" and the file's name with the moment appended.
QString MaintenanceBackupPath();

// Runs `tool` in the maintenance frame described above. `question` is asked after the copy
// (its path is added on a new line); `tool` returns the sentence saying what changed, which is
// shown at the end. Every message goes through the message service; nothing is thrown.
MaintenanceOutcome RunMaintenanceTool(
    const QString &question,
    const std::function<QString(const MaintenanceProgress &)> &tool,
    const MaintenanceProgress &progress = {});

} // namespace Admin
