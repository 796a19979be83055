/*
 * Copies the journal entries that match the filter into a temporary table named after the user,
 * and presents it through m_rows. create() has to run first, because refresh() empties and refills
 * that table and sums() adds up what the last refresh left there. Conditions on stored columns go
 * into an inner query, those on the computed debit and credit totals into an outer one, and both
 * share one parameter set. setLocked() writes to the real tables, then uses OpenKaedSerNo and
 * RelocateList in the data module to tell refresh() where to put the cursor.
 */
#include "entryindex.h"

#include "manualentry.h"
#include "tdmac.h"

#include "core/docrights.h"
#include "core/tdatamodule1.h"

#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/likepattern.h"
#include "platform/typednumber.h"

#include <optional>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Nothing for text that does not parse, which lets the callers treat a half-typed range as no
// range.
std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double number = Platform::typedNumber(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Used both as the insert's target and as its select list, so the two stay in step. Each name must
// exist in the table made by create() and in the inner query of refresh().
const char *const listedColumns =
    "Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_note1, Dl_note2, Dl_User, Dl_Cur, Dl_SerNo, "
    "Dl_BlSerNo, Deleted, Dl_Locked, DbtAm, CrdAm, CurShort, BillName, BillNum, BillClass";

} // namespace

EntryIndex::EntryIndex(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_table(tableName(dataModule.CurUserCode))
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("AcKaedListTmp"));
    m_rows.setTableName(m_table);
    // Runs at every opening of the rows, so the money display is applied again after each refresh.
    // It captures `this`, so the object must stay at its address while m_rows is in use.
    m_rows.beforeOpen = [this](Platform::Dataset &rows) {
        m_dataModule.showMoney(rows, {s("DbtAm"), s("CrdAm")});
    };
}

EntryIndex::~EntryIndex() = default;

// A user code of 5 gives 5AcKaedL, a name starting with a digit, which is why the SQL passes it
// through quoteName().
QString EntryIndex::tableName(const QString &userCode)
{
    return userCode + s("AcKaedL");
}

void EntryIndex::create()
{
    if (!DmAc)
        throw Platform::DatabaseError(QString(), s("the accounting data module is missing"));
    // The dataset lets go of the table before the former one is removed and a new one is created
    // under the same name.
    m_rows.close();
    DmAc->RemoveAcFinalTemp(m_table);
    Platform::Connection &db = m_dataModule.connection();
    Platform::TransactionGuard tx(db);
    db.execute(s("CREATE TEMP TABLE ") + Platform::quoteName(m_table)
               + s(" (Dl_rcrd INTEGER, Dl_Date DATETIME, Dl_BType INTEGER, Dl_Bill REAL, "
                   "Dl_note1 TEXT(50), Dl_note2 REAL, Dl_User TEXT(10), Dl_Cur INTEGER, "
                   "Dl_SerNo INTEGER, Dl_BlSerNo INTEGER, Deleted BOOLEAN, Dl_Locked BOOLEAN, "
                   "DbtAm REAL, CrdAm REAL, CurShort TEXT(5), BillName TEXT(25), BillNum REAL, "
                   "BillClass INTEGER)"));
    tx.commit();
    db.schemaChanged();
    m_rows.setIndexFieldNames(s("Dl_Date;Dl_rcrd"));
    m_rows.open();
}

// Returns the inner WHERE text and adds the values it needs to `params`. Active filters are joined
// with AND, so each one narrows the list further.
QString EntryIndex::conditions(Platform::Params &params) const
{
    // Present whatever the filter, so the text is never empty and refresh() can put it straight
    // after WHERE. It also drops entries whose serial is null or 0.
    QStringList where{s("q1.Dl_SerNo > 0")};
    if (filter.multipleOnly) {
        where.append(s("q1.Dl_BType = :multiple"));
        params.set(s("multiple"), 249);
    }
    if (filter.byDate && filter.from.isValid() && filter.to.isValid()) {
        // Whole days, whatever time of day a stored date may carry.
        where.append(s("q1.Dl_Date >= :dateFrom AND q1.Dl_Date < :dateAfter"));
        params.set(s("dateFrom"), filter.from);
        // The upper bound is exclusive: a last day of 3 March is bound as 4 March, which keeps an
        // entry stamped 18:00 on the 3rd and leaves out one at midnight on the 4th.
        params.set(s("dateAfter"), filter.to.addDays(1));
    }
    // A switch of 9 turns the filter off, 1 compares the type with Dl_note2, and other values
    // compare it with Dl_BType.
    if (filter.typeSwitch != 9) {
        where.append(filter.typeSwitch == 1 ? s("q1.Dl_note2 = :type") : s("q1.Dl_BType = :type"));
        params.set(s("type"), filter.type);
    }
    if (filter.cancellation != EntryIndexFilter::Cancellation::All) {
        where.append(s("q1.Deleted = :cancelled"));
        params.set(s("cancelled"),
                   filter.cancellation == EntryIndexFilter::Cancellation::CancelledOnly ? 1 : 0);
    }
    const std::optional<double> rangeFrom = numberOf(filter.rangeFrom);
    const std::optional<double> rangeTo = numberOf(filter.rangeTo);
    // Both ends must parse, otherwise no range applies. BETWEEN includes both ends, and a reversed
    // range such as 10 to 5 matches nothing.
    if (filter.range != EntryIndexFilter::Range::None && rangeFrom && rangeTo) {
        // Holds for the range kinds the switch does not name. Column names come from these
        // literals alone; what the user typed reaches the query as bound values.
        const char *column = "q1.Dl_rcrd";
        switch (filter.range) {
        case EntryIndexFilter::Range::DocumentNumbers: column = "q1.Dl_Bill"; break;
        case EntryIndexFilter::Range::EntrySerials: column = "q1.Dl_SerNo"; break;
        case EntryIndexFilter::Range::DocumentSerials: column = "q1.Dl_BlSerNo"; break;
        default: break;
        }
        where.append(s(column) + s(" BETWEEN :rangeFrom AND :rangeTo"));
        params.set(s("rangeFrom"), *rangeFrom);
        params.set(s("rangeTo"), *rangeTo);
    }
    if (!filter.text.isEmpty()) {
        where.append(s("q1.Dl_note1 LIKE :text") + Platform::LikePattern::Escape);
        // The pattern and the Escape text added to the condition belong together; changing one
        // alone would alter how special characters in the typed text match.
        params.set(s("text"), Platform::LikePattern::containing(filter.text));
    }
    return where.join(s(" AND "));
}

void EntryIndex::refresh()
{
    Platform::Params params;
    // Fills `params` for the inner query; the outer conditions add to the same set, so their
    // parameter names must differ from those in conditions().
    const QString inner = conditions(params);
    QStringList outer;
    // sum() over no lines is null, and comparing with null keeps no row, so missing totals are
    // tested explicitly. An entry with 100 in debit and no credit lines has CrdAm null and is
    // listed as unbalanced.
    switch (filter.balance) {
    case EntryIndexFilter::Balance::UnbalancedOnly:
        outer.append(s("(DbtAm <> CrdAm OR DbtAm IS NULL OR CrdAm IS NULL)"));
        break;
    case EntryIndexFilter::Balance::BalancedOnly:
        outer.append(s("(DbtAm = CrdAm AND DbtAm IS NOT NULL AND CrdAm IS NOT NULL)"));
        break;
    case EntryIndexFilter::Balance::All:
        break;
    }
    const std::optional<double> amountFrom = numberOf(filter.amountFrom);
    const std::optional<double> amountTo = numberOf(filter.amountTo);
    // Tests the debit total alone. It has to stand in the outer query because DbtAm is computed by
    // the inner one.
    if (filter.byAmount && amountFrom && amountTo) {
        outer.append(s("DbtAm BETWEEN :amountFrom AND :amountTo"));
        params.set(s("amountFrom"), *amountFrom);
        params.set(s("amountTo"), *amountTo);
    }

    const QString table = Platform::quoteName(m_table);
    // Totals are rounded to 2 places before they are compared, so that binary fractions do not
    // make equal sides differ: 0.1 + 0.2 against 0.3 counts as balanced.
    const QString sql = s("INSERT INTO ") + table + s(" (") + s(listedColumns) + s(") SELECT ")
        + s(listedColumns)
        + s(" FROM (SELECT q1.Dl_rcrd, q1.Dl_Date, q1.Dl_BType, q1.Dl_Bill, q1.Dl_note1, "
            "q1.Dl_note2, q1.Dl_User, q1.Dl_Cur, q1.Dl_SerNo, q1.Dl_BlSerNo, q1.Deleted, "
            "q1.Dl_Locked, "
            "(SELECT RoundTo(sum(Tr_Amnt1), 2) FROM AcTran "
            "WHERE Tr_DlSerNo = q1.Dl_SerNo AND Tr_type = 1) AS DbtAm, "
            "(SELECT RoundTo(sum(Tr_Amnt1), 2) FROM AcTran "
            "WHERE Tr_DlSerNo = q1.Dl_SerNo AND Tr_type = 2) AS CrdAm, "
            "c.Cur_Short AS CurShort, k.\"Desc\" AS BillName, b.Bl_num AS BillNum, "
            "b.Bl_Class AS BillClass "
            "FROM AcDaly AS q1 "
            "LEFT JOIN CurTypes AS c ON c.Cur_Code = q1.Dl_Cur "
            "LEFT JOIN Counters AS k ON k.Counter_No = q1.Dl_BType "
            "LEFT JOIN Fbills AS b ON b.Bl_SerNo = q1.Dl_BlSerNo WHERE ")
        + inner + s(")") + (outer.isEmpty() ? QString() : s(" WHERE ") + outer.join(s(" AND ")));

    Platform::Connection &db = m_dataModule.connection();
    m_rows.close();
    // Emptying and refilling form one transaction, so a failing insert does not leave the table
    // emptied.
    Platform::TransactionGuard tx(db);
    db.execute(s("DELETE FROM ") + table);
    db.execute(sql, params);
    tx.commit();
    m_rows.open();

    // A one-time request, cleared once handled. The cursor goes to the entry and then one row
    // further unless it is the last: the third of 5 rows leads to the fourth, the fifth stays.
    if (m_dataModule.RelocateList) {
        if (m_rows.locate(s("Dl_SerNo"), m_dataModule.OpenKaedSerNo)
            && m_rows.recNo() < m_rows.recordCount())
            m_rows.next();
        m_dataModule.RelocateList = false;
    }
}

EntryIndex::Sums EntryIndex::sums()
{
    // total() gives 0 over no rows where sum() would give null, so an empty list yields zeros.
    Platform::Statement statement(m_dataModule.connection(),
                                  s("SELECT count(*), total(DbtAm), total(CrdAm) FROM ")
                                      + Platform::quoteName(m_table));
    Sums sums;
    if (statement.next()) {
        sums.count = statement.value(0).toInt();
        sums.debit = statement.value(1).toDouble();
        sums.credit = statement.value(2).toDouble();
    }
    return sums;
}

// With a switch of 9 the type is ignored. Max() returns a row even when no entry matches, and its
// value is then null.
QDate EntryIndex::latestDate(int type, int typeSwitch) const
{
    const QVariant latest = m_dataModule.connection().scalar(
        s("SELECT Max(Dl_Date) AS MxDate FROM AcDaly WHERE ((dl_btype=:tp1) Or (:tp9 = 9));"),
        {{s("tp1"), type}, {s("tp9"), typeSwitch}});
    return Platform::Field::convert(latest, Platform::FieldType::DateTime).toDate();
}

QDate EntryIndex::firstJournalDate() const
{
    const QVariant first = m_dataModule.connection().scalar(
        s("SELECT min([acdaly].[dl_date]) AS mmin FROM acdaly"));
    return Platform::Field::convert(first, Platform::FieldType::DateTime).toDate();
}

QDate EntryIndex::lastJournalDate() const
{
    return latestDate();
}

QList<QPair<int, QString>> EntryIndex::entryTypes() const
{
    QList<QPair<int, QString>> types;
    // The condition leaves out counters whose Accnt is null as well as those with 0.
    Platform::Statement statement(m_dataModule.connection(),
                                  s("SELECT Counter_No, \"Desc\" FROM Counters WHERE Accnt <> 0 "
                                    "ORDER BY Counter_No"));
    while (statement.next())
        types.append({statement.value(0).toInt(), statement.value(1).toString()});
    return types;
}

void EntryIndex::setLocked(bool locked)
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return;
    // Locking and unlocking are the administrators' alone, whatever the window showed.
    Core::RequireDocAction(ManualEntry::EntryType, Core::DocAction::Erase);
    // Both serials are read before refresh() closes and refills the rows they come from.
    const qint64 serial = m_rows.field(s("Dl_SerNo")).asLongLong();
    const qint64 document = m_rows.field(s("Dl_BlSerNo")).asLongLong();
    Platform::Connection &db = m_dataModule.connection();
    m_dataModule.OpenKaedSerNo = serial;
    // The entry and its document change in one transaction, so their locked marks cannot part if
    // the second update fails.
    Platform::TransactionGuard tx(db);
    db.execute(s("UPDATE AcDaly SET Dl_Locked = :locked WHERE Dl_SerNo = :serial"),
               {{s("locked"), locked}, {s("serial"), serial}});
    if (document > 0)
        db.execute(s("UPDATE Fbills SET Locked = :locked WHERE Bl_SerNo = :document"),
                   {{s("locked"), locked}, {s("document"), document}});
    tx.commit();
    // Open shared datasets reload to pick up the new mark; one in the middle of an edit is left
    // alone so that the edit is not disturbed.
    for (Platform::Dataset *shared : {&m_dataModule.AcDaly, &m_dataModule.fbills})
        if (shared->isActive() && !shared->isEditing())
            shared->requery();
    // Must be set before refresh(), which reads it together with the OpenKaedSerNo stored above.
    m_dataModule.RelocateList = true;
    refresh();
}

} // namespace Accounting
