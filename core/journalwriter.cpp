#include "journalwriter.h"

#include "balances.h"
#include "businessrules_p.h"
#include "currencyrates.h"
#include "storableamount.h"

#include "platform/clock.h"
#include "platform/datasetrow.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QDateTime>

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace Core {

using namespace Rules;

int KaedLineIdx = 0;

namespace {

void checkLineIndex(int index)
{
    if (index < 0 || index >= TAcntKaed::MaxLines)
        throw Platform::RuleError(text("خطأ محاسبي : لا يتسع القيد لأكثر من 100 طرف"),
                                  QStringLiteral("entry line %1 is outside the buffer").arg(index));
}

QString numberText(double number)
{
    return QString::number(number, 'f', 0);
}

// Re-balances each account found in facmast; returns those that are not there.
std::vector<double> rebalance(const std::vector<double> &accounts)
{
    Platform::Dataset &chart = module().facmast;
    ensureOpen(chart);
    std::vector<double> missing;
    for (double account : accounts) {
        if (locateRow(chart, "MS_NUM", account))
            RecalcAccountBalance();
        else
            missing.push_back(account);
    }
    return missing;
}

// The accounts whose lines WriteKaedHeader removed from a reused entry and whose figures could
// not be moved by the lines taken away (JournalChange). The WriteKaedLines that follows in the
// same posting re-balances them with the new lines' accounts, so that an account on both sides
// of a re-posting is re-balanced once. Re-balancing is idempotent: accounts left here by a
// posting that never wrote its lines are re-balanced by the next header or lines.
struct PendingRebalance
{
    const TDataModule1 *module = nullptr;
    std::vector<double> accounts;
};

PendingRebalance pendingRebalance;

// The accounts a DeferredRebalance collects, when one exists, in the order met, and the same as
// a set (a batch touches thousands).
std::vector<double> *deferredAccounts = nullptr;
QSet<double> deferredSeen;

void addAccount(std::vector<double> &accounts, double account)
{
    if (std::find(accounts.begin(), accounts.end(), account) == accounts.end())
        accounts.push_back(account);
}

// The distinct accounts of the buffer's lines, in line order.
std::vector<double> accountsOfBuffer(const TAcntKaed &kaed)
{
    std::vector<double> accounts;
    for (size_t i = 0; i < size_t(TAcntKaed::MaxLines) && kaed.KdAcNum[i] != 0; ++i)
        addAccount(accounts, kaed.KdAcNum[i]);
    return accounts;
}

// Takes over the accounts still waiting for a re-balance in this module.
std::vector<double> takePendingAccounts()
{
    std::vector<double> accounts;
    if (pendingRebalance.module == &module())
        accounts.swap(pendingRebalance.accounts);
    pendingRebalance = {};
    return accounts;
}

// Makes AcDaly current on entry `serial`; an entry another user wrote after AcDaly was opened is
// found by reading the keys again.
bool locateEntry(qint64 serial)
{
    return locateRow(module().AcDaly, "Dl_SerNo", serial);
}

// The table dataset of the journal lines, when a window holds it open, reads its rows again
// after lines were removed or added behind it.
void refreshLinesView()
{
    Platform::Dataset &lines = module().Actran;
    if (lines.isActive() && !lines.isEditing())
        lines.requery();
}

// The two statements lines are written through (with a note and without), each prepared when
// first needed and run again for every line it writes: a batch keeps them from entry to entry.
struct LineStatements
{
    std::optional<Platform::Statement> withNote;
    std::optional<Platform::Statement> withoutNote;

    Platform::Statement &of(Platform::Connection &db, bool noted)
    {
        // Made once: every line of every entry is written through one of the two texts.
        static const QString withNoteText =
            text("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, "
                 "Tr_Cur, Tr_Date, Tr_Deleted, Tr_Note) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)");
        static const QString withoutNoteText =
            text("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, "
                 "Tr_Cur, Tr_Date, Tr_Deleted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)");
        std::optional<Platform::Statement> &held = noted ? withNote : withoutNote;
        if (held)
            held->reset();
        else
            held.emplace(db, noted ? withNoteText : withoutNoteText);
        return *held;
    }
};

// Appends the buffer's lines with an amount above 0 to entry `serial`. The lines go through
// `statements`, with the values a line row of KaedLines would store: its entry, the columns
// below (the local amount rounded as ActranBeforePost rounds it) and the cancel mark's default;
// the table's trigger gives each line its entry's date and cancel mark. Each line is written
// with `date`, the entry's date as its header was written: the trigger then finds the line's
// date already its entry's and changes nothing, where a date it set would count as a change of
// the line (and run the trigger that takes its account off the list in step, a second time).
void insertLines(TDataModule1 &dm, qint64 serial, const QVariant &date, const TAcntKaed &kaed,
                 LineStatements &statements)
{
    for (size_t i = 0; i < size_t(TAcntKaed::MaxLines) && kaed.KdAcNum[i] != 0; ++i) {
        // An amount the books cannot hold refuses the whole entry, a line that would be
        // left out (not a number) too.
        RequireStorableAmount(kaed.KdAmnt1[i], dm.LocalDecimals);
        RequireStorableAmount(kaed.KdAmnt2[i], dm.LocalDecimals);
        if (kaed.KdAmnt1[i] > 0 || kaed.KdAmnt2[i] > 0) {
            const bool noted = !kaed.KdLnNote[i].isEmpty();
            Platform::Statement &line = statements.of(dm.connection(), noted);
            line.bindAt(1, serial);
            line.bindAt(2, kaed.KdAcNum[i]);
            line.bindAt(3, qlonglong(kaed.KdSide[i]));
            line.bindAt(4, Platform::roundTo(kaed.KdAmnt1[i], dm.LocalDecimals));
            line.bindAt(5, kaed.KdAmnt2[i]);
            line.bindAt(6, qlonglong(kaed.KdLnCur[i]));
            line.bindAt(7, date);
            if (noted)
                line.bindAt(8, kaed.KdLnNote[i].left(50));
            line.execute();
        }
    }
}

} // namespace

DatasetTransaction journalTransaction()
{
    TDataModule1 &dm = module();
    return DatasetTransaction(dm.connection(),
                              {&dm.fbills, &dm.AcDaly, &dm.facmast, &dm.Actran, &dm.KaedLines});
}

void ClearKaed(TAcntKaed &kaed, bool withHeader)
{
    kaed.KdAcNum.fill(0);
    kaed.KdAmnt1.fill(0);
    kaed.KdAmnt2.fill(0);
    kaed.KdSide.fill(0);
    kaed.KdLnCur.fill(0);
    kaed.KdLnNote.fill(QString());
    if (!withHeader)
        return;
    kaed.KdType = 0;
    kaed.KdNum = 0;
    kaed.KdDlSerNo = 0;
    kaed.KdCur = 0;
    kaed.KdBlSerNo = 0;
    kaed.KdChckNo = 0;
    kaed.KdNote2 = 0;
    kaed.KdNote1.clear();
}

int FindKaedLine(double account, int side, bool alwaysNew, TAcntKaed &kaed)
{
    Q_UNUSED(side);   // a reused line nets its sides in AddKaedLineAmounts
    int index = 0;
    while (index < TAcntKaed::MaxLines && kaed.KdAcNum[size_t(index)] != 0
           && !(kaed.KdAcNum[size_t(index)] == account && !alwaysNew))
        ++index;
    checkLineIndex(index);
    KaedLineIdx = index;
    return index;
}

void AddKaedLineAmounts(TAcntKaed &kaed, int index, int side, double localAmount,
                        double accountAmount)
{
    checkLineIndex(index);
    const size_t i = size_t(index);
    const int held = kaed.KdSide[i];
    if (held == 0 || held == side) {
        kaed.KdSide[i] = side;
        kaed.KdAmnt1[i] += localAmount;
        kaed.KdAmnt2[i] += accountAmount;
        return;
    }
    const double local = kaed.KdAmnt1[i] - localAmount;
    const double foreign = kaed.KdAmnt2[i] - accountAmount;
    if (local < 0 || (local == 0 && foreign < 0)) {
        kaed.KdSide[i] = side;
        kaed.KdAmnt1[i] = -local;
        kaed.KdAmnt2[i] = -foreign;
    } else {
        kaed.KdAmnt1[i] = local;
        kaed.KdAmnt2[i] = foreign;
    }
}

void AddKaedAmount(int side, int index, TAcntKaed &kaed, double documentAmount,
                   double localAmount, double account)
{
    checkLineIndex(index);
    TDataModule1 &dm = module();
    // The account's currency read by its number (1 for an account the chart lacks), the chart's
    // dataset left where it is.
    static const QString currencySql = text("SELECT MS_CUR FROM Facmast WHERE MS_NUM = ?1");
    Platform::Statement chart(dm.connection(), currencySql);
    chart.bindAt(1, account);
    const int currency = chart.next() ? Platform::Field::convert(chart.value(0),
                                                                 Platform::FieldType::Integer)
                                            .toInt()
                                      : 1;
    kaed.KdAcNum[size_t(index)] = account;
    kaed.KdLnCur[size_t(index)] = currency;

    double accountAmount = 0;
    if (currency > 1) {
        Platform::Dataset &document = dm.fbills;
        if (currency == document.field(text("Bl_cur")).asInt()) {
            accountAmount = documentAmount;
        } else if (currency == document.field(accountCurrencyColumn()).asInt()) {
            const double rate = document.field(text("Bl_AcCurPr")).asFloat();
            if (rate <= 0)
                throw Platform::RuleError(text("يجب أدخال سعر العملة*") + QLatin1Char('\n')
                                          + CurrencyName(currency));
            accountAmount = Platform::roundTo(localAmount / rate, 2);
        } else {
            const double rate = GetCurrencyRate(currency, document.field(text("Bl_date")).asDate());
            if (rate <= 0)
                throw Platform::RuleError(text("يجب أدخال سعر العملة") + QLatin1Char('\n')
                                          + CurrencyName(currency));
            accountAmount = Platform::roundTo(localAmount / rate, 2);
        }
    }
    AddKaedLineAmounts(kaed, index, side, localAmount, accountAmount);
}

void WriteKaedHeader(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive() || document.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("WriteKaedHeader needs a document"));
    DatasetTransaction tx = journalTransaction();
    document.checkBrowseMode();
    Platform::Dataset &header = dm.AcDaly;
    ensureOpen(header);
    const qint64 documentSerial = document.field(text("Bl_SerNo")).asLongLong();

    std::vector<qint64> entries;
    {
        Platform::Statement statement(dm.connection(),
                                      text("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = :serial "
                                           "AND NOT (ifnull(Dl_ChckNo, 0) > 0 "
                                           "AND ifnull(Dl_note2, 0) IN (112, 113, 114)) "
                                           "ORDER BY Dl_SerNo"));
        statement.bind({{text("serial"), documentSerial}});
        while (statement.next())
            entries.push_back(statement.value(0).toLongLong());
    }
    if (entries.empty()) {
        // A new entry, written once with its values below.
        header.append();
    } else {
        // The old lines go now and the extra entries are cancelled; the accounts of both are
        // re-balanced with the new lines' ones.
        std::vector<double> accounts = takePendingAccounts();
        JournalChange change;
        for (qint64 entry : entries)
            change.addEntry(entry);
        for (size_t i = 1; i < entries.size(); ++i)
            MarkKaedDeleted(entries[i], true);
        if (!locateEntry(entries.front()))
            throw Platform::DatabaseError(QString(), QStringLiteral("entry %1 cannot be read")
                                                         .arg(entries.front()));
        dm.connection().execute(text("DELETE FROM AcTran WHERE Tr_DlSerNo = :serial"),
                                {{text("serial"), entries.front()}});
        // The figures of accounts in step move now; the others are re-balanced with the new
        // lines' accounts.
        for (double account : change.apply())
            addAccount(accounts, account);
        pendingRebalance = {&dm, std::move(accounts)};
        header.edit();
    }

    kaed.KdBlSerNo = documentSerial;
    header.field(text("Dl_BlSerNo")).setValue(documentSerial);
    header.field(text("Dl_ChckNo")).setValue(kaed.KdChckNo);
    header.field(text("Dl_Date")).setValue(document.field(text("Bl_date")).value());
    header.field(text("Dl_Time")).setValue(document.field(text("Bl_Time")).value());
    header.field(text("Dl_BType")).setValue(document.field(text("Bl_type")).value());
    header.field(text("Dl_Bill")).setValue(document.field(text("Bl_num")).value());
    header.field(text("Dl_Cur")).setValue(document.field(text("Bl_cur")).value());
    if (kaed.KdNote2 != 0)
        header.field(text("Dl_note2")).setValue(kaed.KdNote2);
    const QString notes = document.field(text("Bl_note")).asString();
    if (dm.Notes2AcKaed && !notes.trimmed().isEmpty()) {
        header.field(text("Dl_note1")).setValue(notes.left(50));
    } else {
        ensureOpen(dm.Counters);
        const QVariant name = dm.Counters.lookup(text("Counter_No"),
                                                 {document.field(text("Bl_type")).value()},
                                                 text("Desc"));
        if (name.isValid())
            header.field(text("Dl_note1")).setValue(name);
        else
            Platform::messages().showMessage(text("خطأ 00: لم استطيع قراءة العداد"));
    }
    header.post();
    dm.DocType = document.field(text("Bl_type")).asInt();

    document.edit();
    document.field(text("Bl_rcrd")).setValue(header.field(text("Dl_SerNo")).value());
    document.post();
    tx.commit();
}

void WriteKaedLines(TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &header = dm.AcDaly;
    if (!header.isActive() || header.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("WriteKaedLines needs an entry"));
    DatasetTransaction tx = journalTransaction();
    header.checkBrowseMode();
    const qint64 serial = header.field(text("Dl_SerNo")).asLongLong();
    dm.OpenKaedSerNo = serial;

    Platform::Dataset &lines = dm.KaedLines;
    lines.close();
    lines.setParam(text("KaedSerNo"), serial);
    std::vector<double> accounts = takePendingAccounts();
    JournalChange change;
    change.addEntry(serial);
    change.watch(accountsOfBuffer(kaed));
    LineStatements statements;
    insertLines(dm, serial, header.field(text("Dl_Date")).value(), kaed, statements);
    change.watchedEveryLine();
    for (double account : change.apply())
        addAccount(accounts, account);
    std::vector<double> missing;
    if (deferredAccounts) {
        for (double account : accounts)
            if (!deferredSeen.contains(account)) {
                deferredSeen.insert(account);
                deferredAccounts->push_back(account);
            }
    } else {
        missing = rebalance(accounts);
    }
    tx.commit();
    refreshLinesView();
    for (double account : missing)
        Platform::messages().showMessage(text("خطأ 10: لم استطيع قراءة الحساب") + QLatin1Char('\n')
                                         + numberText(account));
}

DeferredRebalance::DeferredRebalance()
{
    if (deferredAccounts)
        throw Platform::DatabaseError(QString(), QStringLiteral("re-balances already deferred"));
    deferredAccounts = new std::vector<double>;
    deferredSeen.clear();
}

DeferredRebalance::~DeferredRebalance()
{
    delete deferredAccounts;
    deferredAccounts = nullptr;
    deferredSeen.clear();
}

int DeferredRebalance::pending() const
{
    return deferredAccounts ? int(deferredAccounts->size()) : 0;
}

void DeferredRebalance::finish()
{
    std::vector<double> accounts;
    if (deferredAccounts)
        accounts.swap(*deferredAccounts);
    deferredSeen.clear();
    std::sort(accounts.begin(), accounts.end());
    for (double account : rebalance(accounts))
        Platform::messages().showMessage(text("خطأ 10: لم استطيع قراءة الحساب") + QLatin1Char('\n')
                                         + numberText(account));
}

std::vector<double> RebalanceAccounts(const std::vector<double> &accounts)
{
    std::vector<double> distinct;
    for (double account : accounts)
        addAccount(distinct, account);
    return rebalance(distinct);
}

struct EntryBatch::Private
{
    explicit Private(TDataModule1 &module)
        : dm(module)
        , header(module.connection(), text("AcDaly"))
    {
        for (size_t i = 0; i < HeaderColumns.size(); ++i)
            columns[i] = header.columnIndex(text(HeaderColumns[i]));
    }

    // The header's columns the batch writes, and their places in its rows.
    enum Column { CrDate, User, Number, Date, Time, Note, Type, Currency, Bill, User2, Updated };
    static constexpr std::array<const char *, 11> HeaderColumns{
        "CrDate", "Dl_User", "Dl_rcrd", "Dl_Date", "Dl_Time", "Dl_note1", "Dl_BType", "Dl_Cur",
        "Dl_Bill", "Dl_User2", "UpdDate"};
    void set(Column column, const QVariant &value) { header.setValueAt(columns[column], value); }

    TDataModule1 &dm;
    Platform::DatasetRow header;
    std::array<int, HeaderColumns.size()> columns{};
    QDateTime now = Platform::Clock::now();
    qint64 nextNumber = 0;
    qint64 lastSerial = 0;
    JournalChange change;   // the batch's entries and the accounts of their lines
    LineStatements lines;
    std::vector<double> expected;   // the accounts of the entries told of, not watched yet
};

EntryBatch::EntryBatch()
    : d(std::make_unique<Private>(module()))
{
}

EntryBatch::~EntryBatch() = default;

qint64 EntryBatch::write(TAcntKaed &kaed, const QDate &date, const QVariant &bill)
{
    TDataModule1 &dm = d->dm;
    Platform::DatasetRow &header = d->header;
    if (d->nextNumber == 0) {
        const QVariant highest = dm.connection().scalar(text("SELECT max(Dl_rcrd) FROM AcDaly"));
        d->nextNumber = highest.isValid() && !highest.isNull() ? highest.toLongLong() + 1 : 1;
    }
    // What the AcDaly dataset gives a new entry (TDataModule1::AcDalyNewRecord), the header's
    // values, then what its post adds (TDataModule1::AcDalyBeforePost): the entry number is the
    // next one, the transaction holding the file.
    const QDateTime &now = d->now;
    using Column = Private::Column;
    d->set(Column::CrDate, now);
    d->set(Column::User, dm.CurUserCode);
    d->set(Column::Number, d->nextNumber);
    d->set(Column::Date, date);
    d->set(Column::Time, now.time());
    d->set(Column::Note, kaed.KdNote1.left(50));
    d->set(Column::Type, kaed.KdType);
    d->set(Column::Currency, kaed.KdCur);
    d->set(Column::Bill, bill);
    d->set(Column::User2, dm.CurUserCode);
    d->set(Column::Updated, now);
    const qint64 serial = header.insert();
    ++d->nextNumber;
    d->lastSerial = serial;
    kaed.KdDlSerNo = serial;
    d->change.addEntry(serial);
    if (!d->expected.empty()) {
        // Watched in the order met, as entry after entry would watch them.
        d->change.watch(d->expected);
        d->expected.clear();
    }
    d->change.watch(accountsOfBuffer(kaed));
    insertLines(dm, serial, date, kaed, d->lines);
    d->change.watchedEveryLine();
    return serial;
}

void EntryBatch::expect(const TAcntKaed &kaed)
{
    if (d->lastSerial > 0)
        return;   // written already: each entry's accounts are watched as it is written
    // The watch takes each account once.
    const std::vector<double> accounts = accountsOfBuffer(kaed);
    d->expected.insert(d->expected.end(), accounts.begin(), accounts.end());
}

void EntryBatch::finish()
{
    TDataModule1 &dm = d->dm;
    // The figures of the accounts in step move by the batch's lines; the others are summed.
    std::vector<double> accounts = d->change.apply();
    std::sort(accounts.begin(), accounts.end());
    const std::vector<double> missing = RebalanceListedAccounts(accounts);
    if (d->lastSerial > 0) {
        // Left as WriteKaedLines leaves them after the last entry.
        dm.OpenKaedSerNo = d->lastSerial;
        dm.KaedLines.close();
        dm.KaedLines.setParam(text("KaedSerNo"), d->lastSerial);
        if (dm.AcDaly.isActive() && !dm.AcDaly.isEditing())
            dm.AcDaly.requery();
        refreshLinesView();
    }
    for (double account : missing)
        Platform::messages().showMessage(text("خطأ 10: لم استطيع قراءة الحساب") + QLatin1Char('\n')
                                         + numberText(account));
}

void RewriteKaedLines(qint64 serial)
{
    TDataModule1 &dm = module();
    Platform::Dataset &header = dm.AcDaly;
    if (!locateEntry(serial)) {
        Platform::messages().showMessage(text("Error : Ackaed UnUpdated ") + QString::number(serial));
        return;
    }
    DatasetTransaction tx = journalTransaction();
    JournalChange change;
    change.addEntry(serial);
    dm.connection().execute(text("DELETE FROM AcTran WHERE Tr_DlSerNo = :serial"),
                            {{text("serial"), serial}});
    rebalance(change.apply());
    header.locate(text("Dl_SerNo"), serial);
    tx.commit();
    refreshLinesView();
}

void DeleteKaed(qint64 serial)
{
    DatasetTransaction tx = journalTransaction();
    JournalChange change;
    DeleteKaed(serial, change);
    rebalance(change.apply());
    tx.commit();
}

void DeleteKaed(qint64 serial, JournalChange &change)
{
    Platform::Dataset &header = module().AcDaly;
    if (!locateEntry(serial)) {
        Platform::messages().showMessage(text("Ackaed UnDeleted ") + QString::number(serial));
        return;
    }
    DatasetTransaction tx = journalTransaction();
    change.addEntry(serial);
    header.deleteRecord();
    tx.commit();
    refreshLinesView();
}

void MarkKaedDeleted(qint64 serial, bool mark)
{
    Platform::Dataset &header = module().AcDaly;
    if (!locateEntry(serial)) {
        Platform::messages().showMessage(text("AcKaedMarkDeleted Error Locate AcDaly SerNo ")
                                         + QString::number(serial));
        return;
    }
    header.edit();
    header.field(text("Deleted")).setValue(mark);
    header.post();
}

} // namespace Core
