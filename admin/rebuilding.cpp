/*
 * Rebuilds data derived from stored documents: journal entries through the save registered for a
 * document's type, automatic manufacturing operations, and the twins of internal transfers. The
 * three routines share one course: the administrator check, a toolTransaction over the main
 * module's datasets, a walk over serials listed before it starts, then the commit. They work on
 * the module's shared state, so the bills filter, DocType and BrowseMode are kept aside where a
 * walk may disturb them. Reposting also needs RegisterDocumentResave to have run first for the
 * types concerned.
 */
#include "rebuilding.h"

#include "core/automanufacturing.h"
#include "core/balances.h"
#include "core/datasettransaction.h"
#include "core/documentlinks.h"
#include "core/journalwriter.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/params.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace Admin {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Turns a null global module into a DatabaseError, so the routines below can hold a plain
// reference without testing it again.
TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

void ensureOpen(Platform::Dataset &dataset)
{
    if (!dataset.isActive())
        dataset.open();
}

// Reads the whole result into a list and ends the statement before returning, so the callers can
// insert and delete Fbills rows during their walk without disturbing the query that chose them.
QList<qint64> serialsOf(const QString &sql, const Platform::Params &params = {})
{
    QList<qint64> serials;
    Platform::Statement statement(module().connection(), sql);
    statement.bind(params);
    while (statement.next())
        serials.append(statement.value(0).toLongLong());
    return serials;
}

// Keeps what the saves would show while a tool walks many documents: every message is
// gathered instead, and every question takes its default answer.
class GatheredMessages : public Platform::MessageService
{
public:
    void showMessage(const QString &text) override { m_texts << text; }
    Answer ask(const Message &message) override
    {
        m_texts << message.text;
        return message.defaultAnswer;
    }
    // The messages gathered since the last call, and forgets them.
    QStringList take() { return std::exchange(m_texts, {}); }

private:
    QStringList m_texts;
};

// The transaction is built directly in the caller's variable and lives until that scope ends, so
// the order in which a caller declares it against its other guards matters.
Core::DatasetTransaction toolTransaction(TDataModule1 &dm)
{
    return Core::DatasetTransaction(dm.connection(),
                                    {&dm.fbills, &dm.fborder, &dm.FBordSNo, &dm.BlAcNext,
                                     &dm.Checks, &dm.facmast, &dm.finmast, &dm.AcDaly,
                                     &dm.Actran});
}

// A function-local static is built at the first call, so a registration works however early it
// comes.
QHash<int, DocumentResave> &documentResaves()
{
    static QHash<int, DocumentResave> resaves;
    return resaves;
}

// An unregistered type and an empty function are treated alike. This throws instead of returning a
// refusal, because a refusal is noted and the walk goes on, while the exception leaves
// RepostDocuments before its commit.
std::optional<QString> repostOne(qint64 serial, int type)
{
    const auto found = documentResaves().constFind(type);
    if (found == documentResaves().cend() || !found.value())
        throw Platform::DatabaseError(QString(),
                                      QStringLiteral("no save is registered for documents of "
                                                     "type %1").arg(type));
    return found.value()(serial, type);
}

} // namespace

// The period is half open: for January, Dt1 is 1 January and Dt2 is 1 February, so a document with
// a time of day on the 31st still falls inside. The inner join to AcTran means that an AcDaly row
// without lines does not count as an entry, and its document is listed.
QString DocumentsWithoutEntrySql()
{
    return s("SELECT Counters.\"Desc\" AS \"Desc\", Fbills.Bl_type, Fbills.Bl_num, "
             "Fbills.Bl_date, Fbills.Bl_rcrd, Fbills.Bl_SerNo "
             "FROM Counters INNER JOIN Fbills ON Counters.Counter_No = Fbills.Bl_type "
             "WHERE Counters.Accnt <> 0 AND Fbills.Bl_date >= :Dt1 AND Fbills.Bl_date < :Dt2 "
             "AND Fbills.Deleted = 0 AND NOT EXISTS (SELECT 1 FROM AcDaly "
             "INNER JOIN AcTran ON AcTran.Tr_DlSerNo = AcDaly.Dl_SerNo "
             "WHERE AcDaly.Dl_BlSerNo = Fbills.Bl_SerNo AND AcDaly.Deleted = 0) "
             "ORDER BY Fbills.Bl_type, Fbills.Bl_num");
}

void RegisterDocumentResave(const QList<int> &types, const DocumentResave &resave)
{
    for (int type : types)
        documentResaves().insert(type, resave);
}

// These are the same types DocumentWindowOf names a window for, so the two must change together.
// 55 and 56 fall in the gap and give false.
bool IsRepostedType(int type)
{
    return (type >= 1 && type <= 4) || type == 50 || (type >= 51 && type <= 54) || type == 57
        || type == 58;
}

QString DocumentWindowOf(int type)
{
    if (type >= 1 && type <= 4)
        return QStringLiteral("Tbillform");
    if (type == 50)
        return QStringLiteral("TExpBillFrm");
    if (type >= 51 && type <= 54)
        return QStringLiteral("TIsharF");
    if (type == 57 || type == 58)
        return QStringLiteral("TSndfrm");
    return QString();
}

// Walks the serials in the order given. A missing document or a refusal is noted and the walk goes
// on; an exception ends the run before the commit.
Reposting RepostDocuments(const QList<qint64> &serials, const MaintenanceProgress &progress)
{
    RequireAdministrator();
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    GatheredMessages gathered;
    Reposting result;
    // The saves run on the shared module, so its document type and browse mode are kept here and
    // put back after the commit.
    const int docType = dm.DocType;
    const bool browse = dm.BrowseMode;
    {
        // Declared first in the block, so it is destroyed last: what the transaction or the
        // deferred rebalances might show as they end still goes to the gathered messages.
        Platform::MessageServiceScope quiet(&gathered);
        Core::DatasetTransaction tx = toolTransaction(dm);
        Core::DeferredRebalance rebalance;
        Core::DeferredItemRebalance itemRebalance;
        const int total = int(serials.size());
        for (int i = 0; i < total; ++i) {
            ReportProgress(progress, i, total);
            const qint64 serial = serials[i];
            Platform::Statement read(db, s("SELECT Bl_type, Bl_num FROM Fbills "
                                           "WHERE Bl_SerNo = :s"));
            read.bind({{s("s"), serial}});
            if (!read.next()) {
                result.refusals << s("خطأ ") + QString::number(serial);
                continue;
            }
            const int type = read.value(0).toInt();
            const QString number = read.value(1).toString();
            if (!IsRepostedType(type)) {
                ++result.passedOver;
                continue;
            }
            const std::optional<QString> refusal = repostOne(serial, type);
            // Emptied after each save, so that a message is listed under the document that caused
            // it and not under the next one.
            QStringList said = gathered.take();
            if (refusal)
                said.prepend(*refusal);
            // A document that was saved but had something to say is listed here and counted in
            // reposted as well, so the two figures need not add up to the number of serials. For
            // bill 25 of type 1, a refusal R with a message M gives "1/25: R - M".
            if (refusal || !said.isEmpty())
                result.refusals << QString::number(type) + QLatin1Char('/') + number
                                       + QStringLiteral(": ") + said.join(QStringLiteral(" - "));
            if (!refusal)
                ++result.reposted;
        }
        ReportProgress(progress, total, total);
        // Both deferred rebalances are finished before the commit, so the new balances belong to
        // the same transaction as the entries.
        rebalance.finish();
        itemRebalance.finish();
        // What the rebalancing said belongs to no single document and is added without a type and
        // number.
        for (const QString &text : gathered.take())
            result.refusals << text;
        tx.commit();
    }
    dm.DocType = docType;
    dm.BrowseMode = browse;
    return result;
}

// The deletion is not narrowed to sourceType, but the walk is: a run for 1 with deleteRecorded
// also removes the operations of type 20 sources and does not go through those sources again.
ManufacturingRebuild RebuildAutoManufacturing(
    int sourceType, bool deleteRecorded, const MaintenanceProgress &progress,
    const std::function<void(const QString &)> &showSource)
{
    RequireAdministrator();
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Core::DatasetTransaction tx = toolTransaction(dm);
    ManufacturingRebuild result;
    if (deleteRecorded) {
        const QString automatic =
            s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 200 AND Bl_CurPrice = 1");
        QSet<double> items;
        {
            // The items must be read now, since the lines that name them are deleted below; the
            // block ends the statement before those changes begin.
            Platform::Statement statement(
                db, s("SELECT DISTINCT Or_InvNum FROM Fborder WHERE Or_InvNum > 0 "
                      "AND Or_BlSerNo IN (") + automatic + QLatin1Char(')'));
            while (statement.next())
                items.insert(statement.value(0).toDouble());
        }
        // The sale lines no longer point to the operations made for them.
        db.execute(s("UPDATE Fborder SET Or_dlvry = NULL WHERE EXISTS (SELECT 1 FROM Fbills b "
                     "WHERE b.Bl_type = 200 AND b.Bl_CurPrice = 1 "
                     "AND b.Bl_SerNo = Fborder.Or_dlvry AND b.Bl_expnc4 = Fborder.Or_BlSerNo "
                     "AND b.Bl_dlvry = Fborder.Or_SerNo)"));
        // The deletion goes from the innermost table outwards, because each step finds its rows
        // through the table deleted after it: serial numbers through Fborder, lines through
        // Fbills. The links above were cleared first for the same reason.
        db.execute(s("DELETE FROM FBordSNo WHERE Ord_SerNo IN (SELECT Or_SerNo FROM Fborder "
                     "WHERE Or_BlSerNo IN (") + automatic + s("))"));
        db.execute(s("DELETE FROM Fborder WHERE Or_BlSerNo IN (") + automatic
                   + QLatin1Char(')'));
        result.deleted = db.execute(s("DELETE FROM Fbills WHERE Bl_type = 200 "
                                      "AND Bl_CurPrice = 1"));
        ensureOpen(dm.finmast);
        // RecalcItemBalance takes no argument and works on the current finmast row, so the item
        // must be located first. An item no longer in the table is skipped.
        for (double item : std::as_const(items))
            if (dm.finmast.locate(s("M_NUM"), item))
                Core::RecalcItemBalance();
    }

    const QList<qint64> sources = serialsOf(
        s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = :t AND Deleted = 0 "
          "ORDER BY Bl_type, Bl_date, Bl_num"),
        {{s("t"), sourceType}});
    Platform::Dataset &bills = dm.fbills;
    ensureOpen(bills);
    // With a filter left on, locate could miss sources that the query listed. The filter is put
    // back before the commit.
    const QString filter = bills.filter();
    if (!filter.isEmpty())
        bills.setFilter(QString());
    ensureOpen(dm.fborder);
    const int total = int(sources.size());
    for (int i = 0; i < total; ++i) {
        ReportProgress(progress, i, total);
        if (!bills.locate(s("Bl_SerNo"), sources[i]))
            continue;
        if (showSource)
            showSource(bills.field(s("Bl_type")).asString() + QLatin1Char(' ')
                       + bills.field(s("Bl_num")).asString() + QLatin1Char(' ')
                       + bills.field(s("Bl_date")).asString());
        // Takes its source from the current row of fbills, which the locate above has set.
        Core::MakeAutoManufacturing();
        ++result.sources;
    }
    ReportProgress(progress, total, total);
    // Counts what stands in the table for sources of this type, joined through Bl_expnc4, the
    // source's serial. It therefore includes operations that were there before the run and were
    // kept.
    result.operations = db.scalar(s("SELECT count(*) FROM Fbills o INNER JOIN Fbills b "
                                    "ON b.Bl_SerNo = o.Bl_expnc4 WHERE o.Bl_type = 200 "
                                    "AND o.Bl_CurPrice = 1 AND b.Bl_type = :t"),
                            {{s("t"), sourceType}}).toInt();
    bills.setFilter(filter);
    tx.commit();
    return result;
}

TransferRebuild RebuildTransfers(const MaintenanceProgress &progress)
{
    RequireAdministrator();
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Core::DatasetTransaction tx = toolTransaction(dm);
    TransferRebuild result;
    // A twin names the transfer it was made from, which was saved before it.
    const QString original =
        s("t.Bl_type IN (30, 31) AND NOT EXISTS (SELECT 1 FROM Fbills p "
          "WHERE p.Bl_SerNo = t.Bl_dlvry AND p.Bl_type = 61 - t.Bl_type "
          "AND p.Bl_SerNo < t.Bl_SerNo)");
    // In the shared condition 61 - Bl_type gives the opposite kind: 31 for 30 and 30 for 31. When
    // two transfers name each other, the lower serial is the original: of outgoing 100 and
    // incoming 101, 101 is left out as the twin and 100 is a source. An incoming original
    // qualifies if some outgoing transfer names it.
    const QList<qint64> sources = serialsOf(
        s("SELECT t.Bl_SerNo FROM Fbills t WHERE ") + original
        + s(" AND (t.Bl_type = 30 OR EXISTS (SELECT 1 FROM Fbills w WHERE w.Bl_type = 30 "
            "AND w.Bl_dlvry = t.Bl_SerNo)) ORDER BY t.Bl_SerNo"));
    {
        // The complement of the list above: incoming originals that no outgoing transfer names. It
        // is read before the walk, while the old twins still stand.
        Platform::Statement kept(
            db, s("SELECT t.Bl_num, t.Bl_date FROM Fbills t WHERE ") + original
                    + s(" AND t.Bl_type = 31 AND NOT EXISTS (SELECT 1 FROM Fbills w "
                        "WHERE w.Bl_type = 30 AND w.Bl_dlvry = t.Bl_SerNo) "
                        "ORDER BY t.Bl_num, t.Bl_SerNo"));
        while (kept.next()) {
            const QVariant date = kept.value(1);
            // Ten characters hold a yyyy-mm-dd date, so a time after it is cut off.
            result.keptIncoming << kept.value(0).toString() + QLatin1Char(' ')
                                       + date.toString().left(10);
        }
    }
    Platform::Dataset &bills = dm.fbills;
    ensureOpen(bills);
    ensureOpen(dm.fborder);
    const int docType = dm.DocType;
    const int total = int(sources.size());
    for (int i = 0; i < total; ++i) {
        ReportProgress(progress, i, total);
        dm.OpenBillSerNo = sources[i];
        Core::MakeTransferTwin(sources[i]);
        ++result.rebuilt;
    }
    ReportProgress(progress, total, total);
    dm.DocType = docType;
    tx.commit();
    return result;
}

} // namespace Admin
