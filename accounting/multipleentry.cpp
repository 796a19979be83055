/*
 * Keeps the books of a document whose lines each pair their own account with one common account.
 * The work runs on the datasets of the shared TDataModule1, so open() sets the type and the filter
 * before the other steps, and close() lifts the filter. A save first settles the line being typed,
 * then in one transaction applies the held edits, cancels entries whose line is gone and rewrites
 * one journal entry for each line with an account. Deleting cancels the journal entries rather
 * than erasing them, and removes only the document's own rows.
 */
#include "multipleentry.h"

#include "entryaccounts.h"

#include "core/currencyrates.h"
#include "core/docnumbering.h"
#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/journalwriter.h"
#include "core/tdatamodule1.h"

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/rounding.h"

#include <QDateTime>

#include <algorithm>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Writes a field only when its value really changes, so an unchanged record is not put into edit
// state. Null equals only null, and the new value is converted to the field's type before the
// comparison.
void setIfDifferent(Platform::Field &field, const QVariant &value)
{
    const QVariant now = field.value();
    if (now.isNull() && value.isNull())
        return;
    if (!now.isNull() && !value.isNull()
        && Platform::Field::convert(value, field.type()) == now)
        return;
    if (!field.dataset().isEditing())
        field.dataset().edit();
    field.setValue(value);
}

// Keeps a dataset's views still for the lifetime of a scope.
class QuietScope
{
public:
    explicit QuietScope(Platform::Dataset &dataset)
        : m_dataset(dataset)
    {
        m_dataset.disableControls();
    }
    // Runs on exceptions too, so a throw in the middle of a loop cannot leave the views switched
    // off.
    ~QuietScope() { m_dataset.enableControls(); }
    // A copy would call enableControls() a second time for one disableControls().
    QuietScope(const QuietScope &) = delete;
    QuietScope &operator=(const QuietScope &) = delete;

private:
    Platform::Dataset &m_dataset;
};

// A serial of 0 means there is no entry to look for, and the query is skipped. A cancelled entry
// still counts as existing, because the Deleted column is not tested.
bool entryExists(Platform::Connection &db, qint64 serial)
{
    return serial > 0
        && db.scalar(s("SELECT 1 FROM AcDaly WHERE Dl_SerNo = :serial"), {{s("serial"), serial}})
               .isValid();
}

// The amount of a line in the common account's currency.
double commonAccountAmount(int commonCurrency, int lineCurrency, double local, double lineForeign,
                           const QDate &date)
{
    // Currency codes up to 1 stand for local money, which carries no second amount.
    if (commonCurrency <= 1)
        return 0;
    // Tested before the rate is read, so matching currencies need no rate and the typed amount is
    // kept as it is.
    if (commonCurrency == lineCurrency)
        return lineForeign;
    // The rate is local money for one unit of the foreign currency: 1000 local at 3.75 gives
    // 266.67. A rate of 0 or less stops here, ahead of the division.
    const double rate = Core::GetCurrencyRate(commonCurrency, date);
    if (rate <= 0)
        throw Platform::RuleError(s("يجب أدخال سعر العملة") + QLatin1Char('\n')
                                  + Core::CurrencyName(commonCurrency));
    return Platform::roundTo(local / rate, 2);
}

} // namespace

MultipleEntry::MultipleEntry(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
    // The data module outlives this object, so a lookup added by an earlier MultipleEntry is found
    // and not added twice.
    auto addLookup = [](Platform::Dataset &dataset, const QString &name, const QString &key,
                        Platform::Dataset &lookup, const char *lookupKey, const char *result) {
        if (!dataset.findField(name))
            dataset.addLookupField(name, key, &lookup, s(lookupKey), s(result));
    };
    addLookup(dataModule.fbills, s("BlAcCurDesc"), Core::accountCurrencyColumn(),
              dataModule.TCurType, "Cur_Code", "Cur_Desc");
    addLookup(dataModule.BlAcNext, s("AcDesc"), s("Be_Next"), dataModule.facmast, "MS_NUM",
              "MS_DESC");
    addLookup(dataModule.BlAcNext, s("NCurDesc"), s("Be_Cur"), dataModule.TCurType, "Cur_Code",
              "Cur_Desc");
}

bool MultipleEntry::open()
{
    m_dataModule.DocType = DocumentType;
    Platform::Dataset &documents = m_dataModule.fbills;
    documents.setFilter(s("bl_type=") + QString::number(DocumentType));
    // fbills may already be open for another use; then only its filter changes.
    if (!documents.isActive())
        documents.open();
    if (!m_dataModule.RefreshCountersOptions()) {
        Platform::messages().showMessage(s("خطأ قراءة العداد ") + QString::number(DocumentType));
        return false;
    }
    return true;
}

void MultipleEntry::close()
{
    // fbills is shared, so a filter left on would hide documents of other types from its other
    // users.
    m_dataModule.fbills.setFilter(QString());
}

void MultipleEntry::fillNewDocument()
{
    Platform::Dataset &document = m_dataModule.fbills;
    // Only empty fields are filled, so a value already in the new row stays.
    auto fill = [&document](const char *name, const QVariant &value) {
        if (document.field(s(name)).isNull())
            document.field(s(name)).setValue(value);
    };
    // One reading of the clock serves both fields, so Bl_Time and CrDate agree.
    const QDateTime now = Platform::Clock::now();
    fill("Bl_type", DocumentType);
    fill("Bl_Time", now.time());
    fill("Bl_user", m_dataModule.CurUserCode);
    fill("CrDate", now);
    m_dataModule.DocType = DocumentType;
    // Comes last, when the row has its type and DocType names the same type.
    Core::SetNewDocNumber(DocumentType);
}

// Each refusal returns before the first write, so a refused account leaves the document untouched.
MultipleEntry::AccountCheck MultipleEntry::takeCommonAccount()
{
    Platform::Dataset &document = m_dataModule.fbills;
    const QVariant account = document.field(s("Bl_acno")).value();
    if (account.isNull() || account.toDouble() == 0)
        return AccountCheck::Empty;
    Platform::Connection &db = m_dataModule.connection();
    Platform::Statement chart(db, s("SELECT MS_DESC, MS_CUR, MS_LBAL, MS_LBAL2 FROM Facmast "
                                    "WHERE MS_NUM = :account"));
    chart.bind({{s("account"), account}});
    if (!chart.next())
        return AccountCheck::Unknown;
    // A stored document under edit skips the duplicate test; NewRecordMode covers a new one that
    // has already been posted.
    const bool inserting = document.state() == Platform::DatasetState::Insert;
    if (inserting || m_dataModule.NewRecordMode) {
        QString sql = s("select * from fbills where fbills.bl_type = :p1 and fbills.bl_num = :p2 "
                        "and fbills.bl_acno = :p3");
        Platform::Params params{{s("p1"), DocumentType},
                                {s("p2"), document.field(s("Bl_num")).value()},
                                {s("p3"), account}};
        if (!inserting) {
            // The document itself, stored since its number was typed, is no duplicate.
            sql += s(" and fbills.Bl_SerNo <> :p4");
            params.set(s("p4"), document.field(s("Bl_SerNo")).value());
        }
        // Number and account are compared together: number 12 on account 1101 clashes with another
        // 12 on 1101, but not with a 12 on 1102.
        if (db.scalar(sql, params).isValid())
            return AccountCheck::Duplicate;
    }
    // The columns are read by position, so the SELECT list and these indexes must change together.
    setIfDifferent(document.field(s("Bl_name")), chart.value(0));
    setIfDifferent(document.field(Core::accountCurrencyColumn()), chart.value(1));
    setIfDifferent(document.field(s("Bl_total")), chart.value(2));
    setIfDifferent(document.field(s("Bl_total2")), chart.value(3));
    // When no copied value differs and no edit is under way, there is nothing to post.
    if (document.isEditing())
        document.post();
    return AccountCheck::Taken;
}

int MultipleEntry::sumLines()
{
    Platform::Dataset &document = m_dataModule.fbills;
    Platform::Dataset &lines = m_dataModule.BlAcNext;
    // A document still being inserted counts as having no lines, and its sums are left alone.
    if (!document.isActive() || document.isEmpty()
        || document.state() == Platform::DatasetState::Insert)
        return 0;
    if (!lines.isActive())
        return 0;
    // The lines as the dataset shows them: those not saved yet and the one being typed too.
    const int count = lines.recordCount();
    // The column indexes are looked up once, and the rows are read by number without first() or
    // next(), so the user's current line is not moved.
    const int debitColumn = lines.field(s("Be_Amnt1")).index();
    const int creditColumn = lines.field(s("Be_Amnt2")).index();
    double debit = 0;
    double credit = 0;
    for (int row = 0; row < count; ++row) {
        // A null amount converts to 0, so a debit line adds nothing to the credit sum. Debits of
        // 100 and 40 and a credit of 140 give 140 in both sums.
        debit += lines.valueAt(row, debitColumn).toDouble();
        credit += lines.valueAt(row, creditColumn).toDouble();
    }
    if (count == 0)
        return 0;
    setIfDifferent(document.field(s("Bl_pay")), debit);
    setIfDifferent(document.field(s("Bl_pay2")), credit);
    return count;
}

void MultipleEntry::save()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    Platform::Dataset &lines = dm.BlAcNext;
    if (!document.isActive() || (document.isEmpty() && !document.isEditing()))
        throw Platform::DatabaseError(QString(), s("there is no multiple entry to save"));
    // The right is checked before anything is posted. A document that is new but already posted
    // still needs the Add right, through NewRecordMode.
    Core::RequireDocAction(DocumentType,
                           dm.NewRecordMode || document.state() == Platform::DatasetState::Insert
                               ? Core::DocAction::Add : Core::DocAction::Edit);
    dm.DocType = DocumentType;
    // The line is posted first, so what the user was still typing takes part in the save.
    if (lines.isActive() && lines.isEditing()) {
        try {
            lines.post();
        } catch (const Platform::Abort &) {
            // A line without an account is dropped by its rule.
        }
    }
    document.checkBrowseMode();
    try {
        saveInTransaction();
    } catch (const Platform::StaleRowError &) {
        // Another user saved the document meanwhile: it is shown again as stored now.
        Core::ReloadDocument();
        // Thrown on after the reload, so the caller learns that its save did not happen.
        throw;
    }
}

void MultipleEntry::saveInTransaction()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    Platform::Dataset &lines = dm.BlAcNext;
    Platform::Connection &db = dm.connection();
    // commit() is reached only when every step has succeeded; a throw on the way leaves it
    // uncalled.
    Core::DatasetTransaction tx(db, {&document, &dm.AcDaly, &dm.facmast, &dm.Actran, &dm.KaedLines,
                                     &lines, &dm.Counters});
    // Has to come first: cancelEntriesOfRemovedLines() looks in the table FbExAcNext, where a
    // removed line would still be found while its deletion is held back.
    Core::ApplyDocumentEdits();
    // The final number is taken before the entries are written, since writeLineEntry() copies
    // Bl_num into Dl_Bill.
    if (dm.NewRecordMode)
        Core::TakeDocNumber(DocumentType);
    const qint64 serial = document.field(s("Bl_SerNo")).asLongLong();
    cancelEntriesOfRemovedLines(serial);
    const double common = document.field(s("Bl_acno")).asFloat();
    // A common account for which no currency is found counts as local, currency 1.
    const int commonCurrency = accountCurrency(dm, common).value_or(1);
    if (!lines.isActive())
        lines.open();
    {
        QuietScope quiet(lines);
        // The old flag is put back on both ways out, so the line rules that keep the amounts in
        // step go on working after a failed save.
        const bool editing = dm.BlAcNextEditing;
        dm.BlAcNextEditing = false;   // writing the entry serials converts no amount
        try {
            for (lines.first(); !lines.eof(); lines.next()) {
                if (lines.field(s("Be_Next")).asFloat() != 0)
                    writeLineEntry(serial, common, commonCurrency);
            }
        } catch (...) {
            dm.BlAcNextEditing = editing;
            throw;
        }
        dm.BlAcNextEditing = editing;
    }
    // Follows the entries, so a save refused for a missing rate never gets as far as the counter.
    Core::SaveDocCounter(DocumentType);
    tx.commit();
}

// The entries of document `serial` whose line was deleted while the document was edited: they
// stay in the journal, cancelled, and their accounts are re-balanced.
void MultipleEntry::cancelEntriesOfRemovedLines(qint64 serial)
{
    TDataModule1 &dm = m_dataModule;
    // The serials are collected first, and entries change only after the query has been read to
    // its end. With entries 501 and 502 and one line left holding 501, only 502 is cancelled.
    std::vector<qint64> orphans;
    Platform::Statement statement(
        dm.connection(),
        s("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = :document AND Deleted = 0 AND NOT EXISTS "
          "(SELECT 1 FROM FbExAcNext WHERE Be_BlSerNo = :document AND Be_DlSerNo = Dl_SerNo)"));
    statement.bind({{s("document"), serial}});
    while (statement.next())
        orphans.push_back(statement.value(0).toLongLong());
    for (qint64 entry : orphans)
        dm.AcKaedMarkDeleted(entry, true);
}

// Works on the current line of BlAcNext. An entry that exists keeps its serial and has its header
// updated and its lines replaced; otherwise a new one is appended.
void MultipleEntry::writeLineEntry(qint64 document, double commonAccount, int commonCurrency)
{
    TDataModule1 &dm = m_dataModule;
    Platform::Connection &db = dm.connection();
    Platform::Dataset &line = dm.BlAcNext;
    Platform::Dataset &header = dm.AcDaly;
    if (!header.isActive())
        header.open();

    const double account = line.field(s("Be_Next")).asFloat();
    // A currency of 0 is raised to 1, the local one.
    const int lineCurrency = std::max(1, line.field(s("Be_Cur")).asInt());
    const QDate date = line.field(s("Be_date")).asDate();
    const qint64 existing = line.field(s("Be_DlSerNo")).asLongLong();

    // Noted before the old entry lines are deleted, so an account the entry leaves can be
    // re-balanced below.
    std::vector<double> oldAccounts;
    if (entryExists(db, existing)) {
        oldAccounts = accountsOfEntry(dm, existing);
        db.execute(s("DELETE FROM AcTran WHERE Tr_DlSerNo = :serial"), {{s("serial"), existing}});
        // The entry is in the table but may be missing from the rows AcDaly has loaded, so they
        // are read again before the second search.
        if (!header.locate(s("Dl_SerNo"), existing)) {
            header.requery();
            header.locate(s("Dl_SerNo"), existing);
        }
        header.edit();
    } else {
        header.append();
    }
    header.field(s("Dl_BlSerNo")).setValue(document);
    header.field(s("Dl_BType")).setValue(DocumentType);
    header.field(s("Dl_Cur")).setValue(lineCurrency);
    header.field(s("Dl_Date")).setValue(line.field(s("Be_date")).value());
    header.field(s("Dl_Time")).setValue(dm.fbills.field(s("Bl_Time")).value());
    header.field(s("Dl_Bill")).setValue(dm.fbills.field(s("Bl_num")).value());
    header.field(s("Dl_note1")).setValue(line.field(s("Be_note")).asString().left(50));
    header.post();

    // The side is judged by null, not by amount: a debit of 0 is still a debit.
    const bool credit = line.field(s("Be_Amnt1")).isNull();
    const double local = line.field(s(credit ? "Be_Amnt2" : "Be_Amnt1")).asFloat();
    const double foreign =
        lineCurrency > 1 ? line.field(s(credit ? "Be_Amnt22" : "Be_Amnt11")).asFloat() : 0.0;
    // A missing rate throws here, after the old entry lines were deleted; the transaction of the
    // save is then not committed.
    const double commonForeign =
        commonAccountAmount(commonCurrency, lineCurrency, local, foreign, date);

    Core::TAcntKaed kaed;
    Core::ClearKaed(kaed, true);
    kaed.KdBlSerNo = document;
    auto put = [&kaed](int index, double number, int side, int currency, double amount,
                       double accountAmount) {
        kaed.KdAcNum[size_t(index)] = number;
        kaed.KdSide[size_t(index)] = side;
        kaed.KdLnCur[size_t(index)] = currency;
        kaed.KdAmnt1[size_t(index)] = amount;
        kaed.KdAmnt2[size_t(index)] = accountAmount;
    };
    // Slot 0 is the debit (side 1) and slot 1 the credit (side 2), with the same local amount, so
    // the entry balances. A debit line of 100 on account 1201 with common account 1101 gives 1201
    // on side 1 and 1101 on side 2, 100 each.
    if (credit) {
        put(0, commonAccount, 1, commonCurrency, local, commonForeign);
        put(1, account, 2, lineCurrency, local, foreign);
    } else {
        put(0, account, 1, lineCurrency, local, foreign);
        put(1, commonAccount, 2, commonCurrency, local, commonForeign);
    }
    Core::WriteKaedLines(kaed);
    // The accounts the entry no longer has; WriteKaedLines re-balanced the two it has.
    std::erase_if(oldAccounts, [&](double old) { return old == account || old == commonAccount; });
    // If the line moved from account 1201 to 1305, 1201 is what remains in the list. For a new
    // entry the list is empty.
    rebalanceAccounts(dm, oldAccounts);

    // Storing the serial in Be_DlSerNo is what lets the next save find this entry instead of
    // appending another.
    const qint64 serial = dm.OpenKaedSerNo;
    line.edit();
    line.field(s("Be_Rcrd")).setValue(serial);
    line.field(s("Be_DlSerNo")).setValue(serial);
    line.post();
}

void MultipleEntry::deleteLine()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &line = dm.BlAcNext;
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return;
    // A line still being inserted is only dropped, with no right asked and no journal work.
    if (line.state() == Platform::DatasetState::Insert) {
        line.cancel();
        return;
    }
    Core::RequireDocAction(DocumentType, Core::DocAction::Edit);
    const qint64 entry = line.field(s("Be_DlSerNo")).asLongLong();
    Core::DatasetTransaction tx(dm.connection(), {&dm.fbills, &dm.AcDaly, &dm.facmast, &dm.Actran,
                                                  &dm.KaedLines, &line});
    // A line that has not been through a save has no entry, and is simply deleted.
    if (entryExists(dm.connection(), entry))
        dm.AcKaedMarkDeleted(entry, true);
    line.deleteRecord();
    tx.commit();
}

void MultipleEntry::deleteDocument()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    Platform::Dataset &lines = dm.BlAcNext;
    if (!document.isActive() || (document.isEmpty() && !document.isEditing()))
        return;
    if (document.state() == Platform::DatasetState::Insert) {
        document.cancel();
        return;
    }
    Core::RequireDocAction(DocumentType, Core::DocAction::Edit);
    Platform::Connection &db = dm.connection();
    const qint64 serial = document.field(s("Bl_SerNo")).asLongLong();
    Core::DatasetTransaction tx(db, {&document, &dm.AcDaly, &dm.facmast, &dm.Actran, &dm.KaedLines,
                                     &lines});
    // Unlike the query used when saving, this one does not test Deleted, so entries cancelled
    // earlier are taken too.
    std::vector<qint64> entries;
    {
        Platform::Statement statement(
            db, s("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = :document"));
        statement.bind({{s("document"), serial}});
        while (statement.next())
            entries.push_back(statement.value(0).toLongLong());
    }
    // Accounts are gathered over all entries and re-balanced in a single call once the rows are
    // gone.
    std::vector<double> accounts;
    for (qint64 entry : entries) {
        addAccounts(accounts, accountsOfEntry(dm, entry));
        Core::MarkKaedDeleted(entry, true);
    }
    if (lines.isActive()) {
        // A half-typed line is cancelled before the rows are deleted one by one until none is
        // left.
        if (lines.isEditing())
            lines.cancel();
        QuietScope quiet(lines);
        while (!lines.isEmpty())
            lines.deleteRecord();
    }
    document.deleteRecord();
    rebalanceAccounts(dm, accounts);
    tx.commit();
}

QString MultipleEntry::projectName() const
{
    Platform::Dataset &document = m_dataModule.fbills;
    if (!document.isActive() || (document.isEmpty() && !document.isEditing()))
        return QString();
    const QVariant project = document.field(s("Bl_Project")).value();
    if (project.isNull())
        return QString();
    // A project number missing from the table gives an invalid value, whose text is empty.
    return m_dataModule.connection()
        .scalar(s("SELECT Name FROM Projects WHERE Num = :project"), {{s("project"), project}})
        .toString();
}

Platform::Report MultipleEntry::printReport() const
{
    Platform::Report report = Platform::Report::fromTemplate(s("BankKaedPrint"));
    // The report gets the data module's own datasets by pointer, so it works with the document
    // that is current there.
    report.setDataset(s("fbills"), &m_dataModule.fbills);
    report.setDataset(s("BlAcNext"), &m_dataModule.BlAcNext);
    report.setVariable(s("ProjName"), projectName());
    return report;
}

} // namespace Accounting
