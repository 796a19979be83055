#pragma once

#include "admin/maintenancerun.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Admin {

// The repair tools of the maintenance window that rebuild derived data of the open company:
// the documents that should have a journal entry and have none, posted again through their own
// saves; the automatic manufacturing operations of sales; the twins of internal transfers.
// Each routine checks that the user is an administrator, writes in one transaction (a
// savepoint inside the maintenance frame's, maintenancerun.h) and stops with
// MaintenanceCancelled when its progress says so.

// The documents without an entry (parameters :Dt1 and :Dt2, the first day of the period and
// the day after its last): the documents of the types whose Counters.Accnt is set, dated within
// the period and not cancelled, that no entry line belongs to (no AcTran line under an entry
// with Dl_BlSerNo = the document's serial that is not cancelled). Columns: Desc (the type's
// name), Bl_type, Bl_num, Bl_date, Bl_rcrd, Bl_SerNo; by type and number.
QString DocumentsWithoutEntrySql();

// Whether documents of `type` are posted again by the repost tool: the bills 1 to 4, the
// expense bill 50, the notes 51 to 54 and the receipt and payment vouchers 57 and 58.
bool IsRepostedType(int type);

// The save that posts stored document `serial` of `type` again as its window saves it, without
// showing anything: the refusal's message, or nothing when it was saved.
using DocumentResave = std::function<std::optional<QString>(qint64 serial, int type)>;
// Hands the repost tool the save of the documents of `types`. The folders that own the saves
// (above this one) do it as they register their windows: Documents::registerDocumentReposting
// (bills, expense bills, notes), Accounting::registerVoucherReposting (vouchers). A type
// registered again takes the later save.
void RegisterDocumentResave(const QList<int> &types, const DocumentResave &resave);

// The window that opens a listed document of `type` ("Tbillform", "TExpBillFrm", "TIsharF",
// "TSndfrm"), empty for the types that are not reposted.
QString DocumentWindowOf(int type);

// What reposting came to.
struct Reposting
{
    int reposted = 0;        // documents saved again
    int passedOver = 0;      // documents of types without a save here
    QStringList refusals;    // each refused document: type, number and the refusal's message
};

// Posts again, through each document's own save as its window saves it (the save registered
// for its type, RegisterDocumentResave), the documents `serials` of the reposted types; others
// are passed over. A reposted type without a registered save is a fault of the program
// (DatabaseError, nothing written). Nothing is shown while it runs: the refusals, and whatever a
// save would have shown, are gathered in the result. The accounts the entries touch and the
// items of the documents are re-balanced once each, at the end.
Reposting RepostDocuments(const QList<qint64> &serials, const MaintenanceProgress &progress = {});

// What rebuilding the automatic manufacturing came to.
struct ManufacturingRebuild
{
    int deleted = 0;      // automatic operations deleted first
    int sources = 0;      // sales documents gone through
    int operations = 0;   // automatic operations they have afterwards
};

// Rebuilds the automatic manufacturing operations (automanufacturing.h) of every sales bill
// (`sourceType` 1) or every sales dispatch (20) that is not cancelled, in the order of type,
// date and number. With `deleteRecorded` every automatic operation (type 200 with Bl_CurPrice
// 1) of every source is first deleted with its lines and the sale lines' links to it, and the
// stock of their items re-balanced; operations entered by hand stay. `showSource` (when given)
// is told each source as it is reached: its type, number and date, separated by blanks.
ManufacturingRebuild RebuildAutoManufacturing(
    int sourceType, bool deleteRecorded, const MaintenanceProgress &progress = {},
    const std::function<void(const QString &)> &showSource = {});

// What rebuilding the transfers came to.
struct TransferRebuild
{
    int rebuilt = 0;           // transfers whose twin was made again
    QStringList keptIncoming;  // incoming transfers no outgoing one names, by number and date
};

// Makes again (Core::MakeTransferTwin) the twin of every internal transfer entered by hand:
// each outgoing transfer (30), and each incoming one (31) that an outgoing twin names; a
// transfer that is itself the twin of an earlier one is replaced, never a source of a twin.
// An incoming transfer no outgoing transfer names is kept as it is and listed. Every twin goes
// with its lines, so no line is left without its document.
TransferRebuild RebuildTransfers(const MaintenanceProgress &progress = {});

} // namespace Admin
