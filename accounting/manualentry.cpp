/*
 * Writes journal entries from the header row current in AcDaly and the lines held by a KaedTemp. A
 * new header is filled while still in insert state and stored only by save(), which validates the
 * lines and rights first, then replaces the entry's AcTran rows and re-balances the accounts in
 * one transaction. Cancelling and erasing act on stored entries alone and do nothing when
 * currentSerial() gives 0. Cached datasets are requeried after the commit, unless the user is
 * editing them.
 */
#include "manualentry.h"

#include "entryaccounts.h"
#include "kaedtemp.h"

#include "core/docrights.h"
#include "core/journalwriter.h"
#include "core/storableamount.h"

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QDate>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Document types whose entries point back from their document (Fbills.Bl_rcrd).
bool releasesDocument(int type, int operation)
{
    static const int types[] = {1, 2, 3, 4, 11, 13, 20, 50, 51, 52, 53, 54, 130};
    for (int linked : types)
        if (type == linked)
            return true;
    // Operation 100 counts whatever the type; erase() passes the header's Dl_note2 here.
    return operation == 100;
}

// Refuses a line amount the books cannot hold; says whether the lines to be written carry any
// amount once stored (the local amounts at the local decimals, the account-currency ones at 2).
bool carriesAnAmount(const std::vector<KaedTemp::Line> &rows, int localDecimals)
{
    // The loop does not stop at the first amount found, because every amount of a row with an
    // account still has to pass the storable check. At 2 local decimals an amount of 0.004 rounds
    // to 0 and does not count, while a foreign amount of 0.01 is enough even when the local ones
    // are 0.
    bool carries = false;
    for (const KaedTemp::Line &line : rows) {
        if (!line.hasAccount())
            continue;
        for (const QVariant *amount : {&line.debit, &line.credit})
            if (!amount->isNull()) {
                Core::RequireStorableAmount(amount->toDouble(), localDecimals);
                carries = carries || Platform::roundTo(amount->toDouble(), localDecimals) != 0;
            }
        for (const QVariant *amount : {&line.foreignDebit, &line.foreignCredit})
            if (!amount->isNull()) {
                Core::RequireStorableAmount(amount->toDouble(), localDecimals);
                carries = carries || Platform::roundTo(amount->toDouble(), 2) != 0;
            }
    }
    return carries;
}

} // namespace

ManualEntry::ManualEntry(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
}

std::optional<TDataModule1::FormColors> ManualEntry::loadOptions()
{
    Platform::Dataset &counters = m_dataModule.Counters;
    if (!counters.isActive())
        counters.open();
    // With no such row A5Paper and CurDate keep their former values. With the row present but a
    // colour blank they are already set when nothing is returned, so an empty result does not mean
    // that no options were loaded.
    if (!counters.locate(s("Counter_No"), EntryType))
        return std::nullopt;
    m_dataModule.A5Paper = counters.field(s("A5Paper")).asBool();
    m_dataModule.CurDate = counters.field(s("CurDate")).asBool();
    const QString color1 = counters.field(s("Color1")).asString().trimmed();
    const QString color2 = counters.field(s("Color2")).asString().trimmed();
    if (color1.isEmpty() || color2.isEmpty())
        return std::nullopt;
    return TDataModule1::FormColors{color1, color2};
}

void ManualEntry::fillNewHeader()
{
    Platform::Connection &db = m_dataModule.connection();
    Platform::Dataset &header = m_dataModule.AcDaly;
    // Called for CurDate, which the date choice below reads; the colours are not needed here.
    loadOptions();
    QDate date = Platform::Clock::today();
    if (!m_dataModule.CurDate) {
        const QVariant latest = db.scalar(s("Select max(Dl_date) AS MxDate From ACDaly"));
        // The maximum is null when there is no date to take, and today stays. A value that does
        // not convert to a valid date falls back to today as well.
        if (!latest.isNull())
            date = Platform::Field::convert(latest, Platform::FieldType::DateTime).toDate();
        if (!date.isValid())
            date = Platform::Clock::today();
    }
    header.field(s("Dl_Date")).setValue(date);
    // A missing Counters row reads as false, and Dl_Bill is then left unset.
    const bool numbered = db.scalar(s("SELECT SerNoMaxNext FROM Counters WHERE Counter_No = :type"),
                                    {{s("type"), EntryType}}).toBool();
    if (numbered) {
        // A highest number of 41 gives 42; with no manual entry yet the maximum is null and
        // numbering starts at 1.
        const QVariant highest = db.scalar(
            s("SELECT Max(Dl_Bill) as MxDl_Bill FROM AcDaly where Dl_Btype = 250"));
        header.field(s("Dl_Bill")).setValue(highest.isNull() ? 1.0
                                                             : double(highest.toLongLong() + 1));
    }
    header.field(s("Dl_BType")).setValue(EntryType);
    header.field(s("Dl_Cur")).setValue(1);
}

bool ManualEntry::isDocumentEntry() const
{
    Platform::Dataset &header = m_dataModule.AcDaly;
    // A new header in an otherwise empty journal may be the only row, so an empty dataset counts
    // as having no entry only when nothing is being edited.
    if (!header.isActive() || (header.isEmpty() && !header.isEditing()))
        return false;
    return header.field(s("Dl_BType")).asInt() != EntryType;
}

bool ManualEntry::numberTaken(const QVariant &number) const
{
    // A blank number is never taken. For a new entry currentSerial() is 0, so the query compares
    // against all stored entries.
    if (number.isNull() || number.toString().trimmed().isEmpty())
        return false;
    return m_dataModule.connection()
        .scalar(s("SELECT 1 FROM AcDaly WHERE Dl_rcrd = :number AND Dl_SerNo <> :serial LIMIT 1"),
                {{s("number"), number}, {s("serial"), currentSerial()}})
        .isValid();
}

void ManualEntry::requireRight(Core::DocAction action) const
{
    Core::RequireDocAction(EntryType, action);
    const qint64 serial = currentSerial();
    if (serial <= 0)
        return;
    // The type is read from the table, not from the header field, which may hold an unsaved
    // change. An entry stored with type 3 needs the action's right on both 250 and 3.
    const QVariant type = m_dataModule.connection().scalar(
        s("SELECT Dl_BType FROM AcDaly WHERE Dl_SerNo = :serial"), {{s("serial"), serial}});
    if (type.isValid() && type.toInt() != EntryType)
        Core::RequireDocAction(type.toInt(), action);
}

qint64 ManualEntry::currentSerial() const
{
    Platform::Dataset &header = m_dataModule.AcDaly;
    // Returns 0 for a closed or empty journal and for a header still being inserted, so callers
    // can treat 0 as "nothing stored yet".
    if (!header.isActive() || header.isEmpty()
        || header.state() == Platform::DatasetState::Insert)
        return 0;
    return header.field(s("Dl_SerNo")).asLongLong();
}

void ManualEntry::save(KaedTemp &lines)
{
    Platform::Dataset &header = m_dataModule.AcDaly;
    if (!header.isActive() || (header.isEmpty() && !header.isEditing()))
        throw Platform::DatabaseError(QString(), s("there is no journal entry to save"));
    // Posts the line being typed first, so that KaedTemp::beforePost() can work out a missing
    // local credit before the rows are copied. Later calls to linesToSave() and balanced() then
    // read the same rows as this copy.
    lines.rows().checkBrowseMode();
    const std::vector<KaedTemp::Line> rows = lines.lines();
    if (lines.linesToSave() == 0)
        throw Platform::RuleError(s("لا يوجد أطراف في القيد"));
    if (!carriesAnAmount(rows, m_dataModule.LocalDecimals))
        throw Platform::RuleError(s("لا يمكن حفظ القيد: كل مبالغ أطرافه صفر"));
    if (!lines.balanced())
        throw Platform::RuleError(s("مجموع المدين لا يساوي مجموع الدائن"));
    // The state has to be read before header.post() ends the insert. All refusals up to here come
    // before the transaction, so they leave the journal untouched.
    requireRight(header.state() == Platform::DatasetState::Insert ? Core::DocAction::Add
                                                                    : Core::DocAction::Edit);

    Platform::Connection &db = m_dataModule.connection();
    Core::DatasetTransaction tx = Core::journalTransaction();
    // An entry that is only being viewed is put into edit so that post() works in either case; a
    // new header is already in insert.
    if (!header.isEditing())
        header.edit();
    header.post();
    // A new entry has its serial only once the header is posted, and the lines below need it.
    const qint64 serial = header.field(s("Dl_SerNo")).asLongLong();

    // The lines the entry had go; their accounts are re-balanced with the new lines' ones.
    std::vector<double> accounts = accountsOfEntry(m_dataModule, serial);
    db.execute(s("DELETE FROM AcTran WHERE Tr_DlSerNo = :serial"), {{s("serial"), serial}});

    Platform::Dataset entryLines(&db);
    entryLines.setTableName(s("AcTran"));
    entryLines.setFilter(s("Tr_DlSerNo = :serial"));
    entryLines.setParam(s("serial"), serial);
    // This dataset is local, so the data module's line handlers are attached by hand for the
    // appended rows to go through them.
    entryLines.onNewRecord = [this](Platform::Dataset &d) { m_dataModule.ActranNewRecord(d); };
    entryLines.beforePost = [this](Platform::Dataset &d) { m_dataModule.ActranBeforePost(d); };
    entryLines.open();
    for (const KaedTemp::Line &line : rows) {
        if (!line.hasAccount())
            continue;
        // The side follows from whether the debit is null. A null debit with credit 375 and
        // foreign credit 100 is stored as Tr_type 2, Tr_Amnt1 375, Tr_Amnt2 100, which
        // KaedTemp::build() reads back into the credit columns. A null foreign amount becomes 0.
        const bool debit = !line.debit.isNull();
        entryLines.append();
        entryLines.field(s("Tr_DlSerNo")).setValue(serial);
        entryLines.field(s("Tr_Num")).setValue(line.account);
        entryLines.field(s("Tr_Cur"))
            .setValue(line.currency.isNull() ? QVariant(1) : line.currency);
        // Cut to 50 characters, the length declared for TrNote in the scratch table.
        if (!line.note.isEmpty())
            entryLines.field(s("Tr_Note")).setValue(line.note.left(50));
        entryLines.field(s("Tr_type")).setValue(debit ? 1 : 2);
        entryLines.field(s("Tr_Amnt1")).setValue((debit ? line.debit : line.credit).toDouble());
        entryLines.field(s("Tr_Amnt2"))
            .setValue((debit ? line.foreignDebit : line.foreignCredit).toDouble());
        entryLines.post();
        addAccounts(accounts, {line.account.toDouble()});
    }
    entryLines.close();
    // Done after all lines are posted and before the commit, so lines and balances become
    // permanent together.
    rebalanceAccounts(m_dataModule, accounts);
    header.locate(s("Dl_SerNo"), serial);
    tx.commit();
    m_dataModule.OpenKaedSerNo = serial;
    // Skipped while a line is being edited there, since a requery would disturb that edit.
    if (m_dataModule.Actran.isActive() && !m_dataModule.Actran.isEditing())
        m_dataModule.Actran.requery();
}

void ManualEntry::setCancelled(bool cancelled)
{
    const qint64 serial = currentSerial();
    // An entry not yet stored has nothing to cancel, so this returns quietly, before any rights
    // check.
    if (serial <= 0)
        return;
    requireRight(Core::DocAction::Edit);
    m_dataModule.AcKaedMarkDeleted(serial, cancelled);
}

void ManualEntry::erase()
{
    Platform::Dataset &header = m_dataModule.AcDaly;
    const qint64 serial = currentSerial();
    if (serial <= 0)
        return;
    requireRight(Core::DocAction::Erase);
    // Type and number are read now because they identify the document's row in Fbills and the
    // header is gone after DeleteKaed().
    const int type = header.field(s("Dl_BType")).asInt();
    const QVariant number = header.field(s("Dl_Bill")).value();
    Core::DatasetTransaction tx = Core::journalTransaction();
    // Releasing the link shares the transaction with the deletion, so a document is not left
    // pointing at an erased entry, nor released from one that still exists.
    if (releasesDocument(type, header.field(s("Dl_note2")).asInt()))
        m_dataModule.connection().execute(
            s("UPDATE Fbills SET bl_rcrd = 0 where (bl_type = :p0) and (bl_num = :p1)"),
            {{s("p0"), type}, {s("p1"), number}});
    Core::DeleteKaed(serial);
    tx.commit();
    Platform::Dataset &bills = m_dataModule.fbills;
    // Shows the cleared bl_rcrd in the open bills, unless one of them is being edited.
    if (bills.isActive() && !bills.isEditing())
        bills.requery();
}

} // namespace Accounting
