/*
 * Moves ticked cheques from a portfolio account to a bank account, with one journal entry and one
 * kept copy per cheque, and gives them back on erase. The current row of fbills is shared by the
 * methods: toggle() keeps the ticks in this object and writes their count and sum to that row, and
 * save() turns the ticks into entries. The copies save() makes record the earlier holder and the
 * original's serial, and erase() depends on both. open() comes first; close() hands back the
 * filter and the account rule it replaced.
 */
#include "chequedeposit.h"

#include "entryaccounts.h"

#include "core/datasettransaction.h"
#include "core/docnumbering.h"
#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/fixedaccounts.h"
#include "core/journalwriter.h"
#include "core/tacntkaed.h"
#include "core/tdatamodule1.h"

#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QDateTime>

namespace Accounting {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A failed check leaves the calling method here, so the code after a call may rely on what was
// checked.
[[noreturn]] void refuse(const QString &message)
{
    throw Platform::RuleError(message);
}

} // namespace

ChequeDeposit::ChequeDeposit(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
{
}

// The lambda set by open() captures this object, so it must not stay on the field after the object
// is gone.
ChequeDeposit::~ChequeDeposit()
{
    if (m_open)
        if (Platform::Field *account = m_dataModule.fbills.findField(s("Bl_acno")))
            account->onChange = m_documentAccountRule;
}

// A false result leaves the filter and the replaced rule in place; close() takes both back.
bool ChequeDeposit::open()
{
    TDataModule1 &dm = m_dataModule;
    // Set before RefreshCountersOptions(), which is given no type of its own.
    dm.DocType = DocumentType;
    dm.fbills.setFilter(s("bl_type=") + QString::number(DocumentType));
    if (!dm.fbills.isActive())
        dm.fbills.open();
    if (!dm.Checks.isActive())
        dm.Checks.open();
    // Without this guard a second open() would store the lambda itself as the documents' rule, and
    // close() could no longer restore the real one.
    if (!m_open) {
        Platform::Field &account = dm.fbills.field(s("Bl_acno"));
        m_documentAccountRule = account.onChange;
        account.onChange = [this](Platform::Field &field) { portfolioChanged(field); };
        m_open = true;
    }
    if (!dm.RefreshCountersOptions()) {
        Platform::messages().showMessage(s("خطأ قراءة العداد ") + QString::number(DocumentType));
        return false;
    }
    return true;
}

// The filter and the ticks are cleared on any call, while the rule is put back once per open(),
// guarded by m_open.
void ChequeDeposit::close()
{
    m_dataModule.fbills.setFilter(QString());
    if (m_open) {
        if (Platform::Field *account = m_dataModule.fbills.findField(s("Bl_acno")))
            account->onChange = m_documentAccountRule;
        m_open = false;
    }
    clearTicks();
}

// Looks the account up in the chart and copies its name and currency to the document. An unknown
// number is reported and the field cleared; no exception is thrown. Null and 0 return at once, so
// a change raised by that clear() would end here too.
void ChequeDeposit::portfolioChanged(Platform::Field &field)
{
    if (field.isNull() || field.asFloat() == 0)
        return;
    Platform::Statement chart(m_dataModule.connection(),
                              s("SELECT MS_DESC, MS_CUR FROM Facmast WHERE MS_NUM = :a"));
    chart.bind({{s("a"), field.asFloat()}});
    if (!chart.next()) {
        Platform::messages().showMessage(s("رقم الحساب غير صحيح"));
        field.clear();
        return;
    }
    Platform::Dataset &document = field.dataset();
    document.field(s("Bl_name")).setValue(chart.value(0));
    document.field(Core::accountCurrencyColumn()).setValue(chart.value(1));
}

double ChequeDeposit::number(const char *column) const
{
    return m_dataModule.fbills.field(s(column)).asFloat();
}

// Expects the new row to be current in fbills. Ticks left from an earlier deposit are dropped,
// since they would otherwise be saved under this one.
void ChequeDeposit::fillNewDocument()
{
    TDataModule1 &dm = m_dataModule;
    dm.DocType = DocumentType;
    Platform::Dataset &document = dm.fbills;
    if (document.field(s("Bl_type")).isNull())
        document.field(s("Bl_type")).setValue(DocumentType);
    Core::SetNewDocNumber(DocumentType);
    // A fixed account of 0 counts as not set, and the portfolio is left for the user to enter.
    const double portfolio = Core::FixedAccount(10);
    if (portfolio > 0)
        document.field(s("Bl_acno")).setValue(portfolio);
    clearTicks();
}

// Empty and Unknown leave the document as it was. Taken posts the row, together with any other
// edits pending on it.
ChequeDeposit::AccountCheck ChequeDeposit::takeBankAccount()
{
    Platform::Dataset &document = m_dataModule.fbills;
    const double bank = number("Bl_AcNext");
    if (bank == 0)
        return AccountCheck::Empty;
    const QVariant currency = m_dataModule.connection().scalar(
        s("SELECT MS_CUR FROM Facmast WHERE MS_NUM = :a"), {{s("a"), bank}});
    if (!currency.isValid())
        return AccountCheck::Unknown;
    if (!document.isEditing())
        document.edit();
    document.field(s("Bl_AcnCur")).setValue(currency);
    document.post();
    return AccountCheck::Taken;
}

// A null Ch_Flag counts as 0. The copies kept under deposits belong to documents of type 111,
// which the type list leaves out, so a deposited cheque does not appear a second time through its
// copy. The text is also used by save() as a subquery, so its parameters :st0, :st2 and :bnk2 must
// be bound there as well.
QString ChequeDeposit::candidatesSql() const
{
    return s("SELECT Fbills.Bl_SerNo, Fbills.Bl_type, Fbills.Bl_num, Fbills.Bl_acno, "
             "Fbills.Bl_date, Fbills.Bl_name, Fbills.Bl_Cur, CurTypes.Cur_Short AS CurDesc, "
             "CASE ifnull(Checks.Ch_Flag, 0) WHEN 2 THEN :st2 ELSE :st0 END AS CheckCase, "
             "Checks.* FROM Fbills INNER JOIN Checks ON Fbills.Bl_SerNo = Checks.Ch_BlSerNo "
             "LEFT JOIN CurTypes ON CurTypes.Cur_Code = Fbills.Bl_cur "
             "WHERE Fbills.Bl_type IN (47, 57) AND ifnull(Fbills.Deleted, 0) = 0 "
             "AND Checks.Ch_Bank2 = :bnk2 AND ifnull(Checks.Ch_Flag, 0) IN (0, 2) "
             "ORDER BY Checks.Ch_EsDate, Checks.Ch_Num");
}

// Leaves the row in edit without posting it; save() completes the edit through checkBrowseMode().
void ChequeDeposit::writeTotals()
{
    Platform::Dataset &document = m_dataModule.fbills;
    if (!Platform::hasCurrentRow(document))
        return;
    if (!document.isEditing())
        document.edit();
    for (const char *column : {"Bl_pay", "Bl_pay2", "Bl_total"})
        document.field(s(column)).setValue(m_total);
    document.field(s("Bl_InvNo")).setValue(count());
}

void ChequeDeposit::toggle(qint64 chequeSerial)
{
    const double amount = m_dataModule.connection()
                              .scalar(s("SELECT Ch_Amnt1 FROM Checks WHERE Ch_SerNo = :c"),
                                      {{s("c"), chequeSerial}})
                              .toDouble();
    if (m_ticked.contains(chequeSerial)) {
        m_ticked.remove(chequeSerial);
        m_total = Platform::roundTo(m_total - amount, 2);
    } else {
        m_ticked.insert(chequeSerial);
        m_total = Platform::roundTo(m_total + amount, 2);
    }
    writeTotals();
}

// The document's fields are not touched, so save() can drop the ticks after its commit without
// changing the totals just stored.
void ChequeDeposit::clearTicks()
{
    m_ticked.clear();
    m_total = 0;
}

// On an existing deposit the ticks are additions: cheques deposited earlier are no longer held by
// the portfolio and keep their entries. If the deposit has two cheques worth 300 and one of 50 is
// ticked, toggle() has put 1 and 50 in the row, and the updates near the end make that 3 and 350.
void ChequeDeposit::save()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    if (!Platform::hasCurrentRow(document))
        return;
    // Decided before checkBrowseMode(), because posting ends the Insert state this test looks at.
    // The result also chooses the right to check and whether a number is taken.
    const bool isNew = dm.NewRecordMode || document.state() == Platform::DatasetState::Insert
        || Platform::Dataset::isProvisionalKey(document.currentKey());
    Core::RequireDocAction(DocumentType, isNew ? Core::DocAction::Add : Core::DocAction::Edit);
    document.checkBrowseMode();
    Platform::Connection &db = dm.connection();
    const double portfolio = number("Bl_acno");
    const double bank = number("Bl_AcNext");
    // Both accounts must be positive and exist in the chart; otherwise the save stops before the
    // transaction begins.
    for (double account : {portfolio, bank})
        if (account <= 0 || !db.scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = :a"),
                                       {{s("a"), account}}).isValid())
            refuse(s("رقم الحساب غير مسجل"));

    try {
        Core::DatasetTransaction tx(db, {&document, &dm.Checks, &dm.AcDaly, &dm.Actran,
                                         &dm.facmast, &dm.KaedLines, &dm.Counters});
        Core::ApplyDocumentEdits();
        if (isNew)
            Core::TakeDocNumber(DocumentType);
        // Read after ApplyDocumentEdits() and TakeDocNumber(): until then a new deposit may have
        // just a provisional key, and the entries and copies below need the real serial and
        // number.
        const qint64 serial = document.field(s("Bl_SerNo")).asLongLong();
        const QVariant documentNumber = document.field(s("Bl_num")).value();
        const QDate date = document.field(s("Bl_date")).asDate();
        const QVariant time = document.field(s("Bl_Time")).value();
        const QVariant currency = document.field(s("Bl_cur")).value();
        // An account without a known currency is treated as local, currency 1.
        const int portfolioCurrency = accountCurrency(dm, portfolio).value_or(1);
        const int bankCurrency = accountCurrency(dm, bank).value_or(1);

        struct Cheque
        {
            // The cheque as it was before the move. The holder is the old Ch_Bank2, which erase()
            // later needs to send the cheque back.
            qint64 serial;
            QVariant number, kind, amount, amount2, booked, holder, state, due;
        };
        // The rows are read to the end before anything changes, because the loop below alters
        // Ch_Bank2 and adds rows to Checks, the very table and column the query selects on.
        std::vector<Cheque> cheques;
        {
            Platform::Statement read(
                db, s("SELECT c.Ch_SerNo, c.Ch_Num, c.Ch_Type, c.Ch_Amnt1, c.Ch_Amnt2, "
                      "c.Ch_Bank, c.Ch_Bank2, c.Ch_Flag, c.Ch_EsDate FROM (")
                        + candidatesSql() + s(") c"));
            read.bind({{s("bnk2"), portfolio}, {s("st0"), QString()}, {s("st2"), QString()}});
            while (read.next()) {
                const qint64 cheque = read.value(0).toLongLong();
                if (!m_ticked.contains(cheque))
                    continue;
                cheques.push_back({cheque, read.value(1), read.value(2), read.value(3),
                                   read.value(4), read.value(5), read.value(6), read.value(7),
                                   Platform::SqlValue::dateFromStorage(read.value(8))});
            }
        }
        // Fewer cheques than ticks means that some left the portfolio or changed state after they
        // were ticked. With three ticked and two read, the loops find the third and name it by its
        // number. The throw comes before commit().
        if (int(cheques.size()) != count()) {
            for (qint64 ticked : std::as_const(m_ticked)) {
                bool found = false;
                for (const Cheque &cheque : cheques)
                    found = found || cheque.serial == ticked;
                if (!found)
                    refuse(s("الشيك رقم ")
                           + db.scalar(s("SELECT Ch_Num FROM Checks WHERE Ch_SerNo = :c"),
                                       {{s("c"), ticked}}).toString()
                           + s(" لم يعد في الحافظة"));
            }
        }

        Platform::Dataset &entries = dm.AcDaly;
        if (!entries.isActive())
            entries.open();
        for (const Cheque &cheque : cheques) {
            entries.append();
            entries.field(s("Dl_BlSerNo")).setValue(serial);
            entries.field(s("Dl_BType")).setValue(DocumentType);
            entries.field(s("Dl_Bill")).setValue(documentNumber);
            entries.field(s("Dl_Date")).setValue(date);
            entries.field(s("Dl_Time")).setValue(time);
            // Format 'f' with no decimals prints the number in full; the default format would turn
            // 12345678 into 1.23457e+07.
            entries.field(s("Dl_note1")).setValue(
                QString(s("إيداع شيك ") + QString::number(cheque.number.toDouble(), 'f', 0)));
            entries.field(s("Dl_note2")).setValue(111);
            entries.field(s("Dl_ChckNo")).setValue(cheque.serial);
            entries.field(s("Dl_Cur")).setValue(currency);
            entries.post();
            // Started blank for each cheque, so no line of the previous entry carries over. The
            // entry is posted first and its lines are written while it is the current row.
            Core::TAcntKaed kaed;
            Core::ClearKaed(kaed, true);
            const double local = cheque.amount.toDouble();
            const double foreign = cheque.amount2.toDouble();
            // Side 1 is the debit and 2 the credit. Both lines have the same local amount, so the
            // entry balances; the currency amount goes just to a line whose account is not local.
            // A cheque of 500 local and 130 foreign, from a portfolio in currency 2 to a local
            // bank, gives 500 and 0 on the bank, 500 and 130 on the portfolio.
            const struct { double account; int currency; int side; } lines[] = {
                {bank, bankCurrency, 1}, {portfolio, portfolioCurrency, 2}};
            for (int i = 0; i < 2; ++i) {
                kaed.KdAcNum[size_t(i)] = lines[i].account;
                kaed.KdLnCur[size_t(i)] = lines[i].currency;
                kaed.KdSide[size_t(i)] = lines[i].side;
                kaed.KdAmnt1[size_t(i)] = local;
                kaed.KdAmnt2[size_t(i)] = lines[i].currency > 1 ? foreign : 0;
            }
            Core::WriteKaedLines(kaed);
            db.execute(s("UPDATE Checks SET Ch_Bank2 = :Bnk2 WHERE Ch_SerNo = :ChkSerNo"),
                       {{s("Bnk2"), bank}, {s("ChkSerNo"), cheque.serial}});
            Platform::Dataset &copies = dm.Checks;
            copies.append();
            copies.field(s("Ch_BlSerNo")).setValue(serial);
            copies.field(s("Ch_Num")).setValue(cheque.number);
            copies.field(s("Ch_Type")).setValue(cheque.kind);
            copies.field(s("Ch_Amnt1")).setValue(cheque.amount);
            copies.field(s("Ch_Amnt2")).setValue(cheque.amount2);
            copies.field(s("Ch_Bank")).setValue(cheque.booked);
            copies.field(s("Ch_Bank2")).setValue(cheque.holder);
            copies.field(s("Ch_Flag")).setValue(cheque.state);
            copies.field(s("Ch_EsDate")).setValue(cheque.due);
            // This text is the sole link from the copy to its original. erase() casts it back to a
            // serial, and ChequeRegister::cancelOperations() finds the copy by it.
            copies.field(s("Ch_Note")).setValue(QString::number(cheque.serial));
            copies.post();
        }
        // The deposit's count and total are those of all the cheques it keeps.
        db.execute(s("UPDATE Fbills SET Bl_InvNo = (SELECT count(*) FROM Checks "
                     "WHERE Ch_BlSerNo = :d), Bl_pay = (SELECT round(total(Ch_Amnt1), 2) "
                     "FROM Checks WHERE Ch_BlSerNo = :d) WHERE Bl_SerNo = :d"),
                   {{s("d"), serial}});
        // A second statement is needed because, within one UPDATE, Bl_pay on the right-hand side
        // would still be the value from before the change.
        db.execute(s("UPDATE Fbills SET Bl_pay2 = Bl_pay, Bl_total = Bl_pay WHERE Bl_SerNo = :d"),
                   {{s("d"), serial}});
        if (isNew)
            Core::SaveDocCounter(DocumentType);
        tx.commit();
    } catch (const Platform::StaleRowError &) {
        // The row was changed elsewhere, so the document is reloaded before the error goes on to
        // the caller. Other errors pass through without a reload.
        Core::ReloadDocument();
        throw;
    }
    // Reached after the commit, so a failed save keeps the ticks and the new-record mode for
    // another try.
    dm.NewRecordMode = false;
    clearTicks();
    document.requery();
    dm.Checks.requery();
}

// Counts the rows dm.Checks has open, so a closed dataset also gives false.
bool ChequeDeposit::hasCheques() const
{
    Platform::Dataset &document = m_dataModule.fbills;
    if (!Platform::hasCurrentRow(document))
        return false;
    return m_dataModule.Checks.isActive() && m_dataModule.Checks.recordCount() > 0;
}

// Every copy is checked before the transaction starts, so one cheque that has moved on stops the
// whole erase with nothing given back.
void ChequeDeposit::erase()
{
    TDataModule1 &dm = m_dataModule;
    Platform::Dataset &document = dm.fbills;
    if (!Platform::hasCurrentRow(document))
        return;
    dm.DocType = DocumentType;
    Core::RequireDocAction(DocumentType, Core::DocAction::Erase);
    Platform::Connection &db = dm.connection();
    const qint64 serial = document.field(s("Bl_SerNo")).asLongLong();
    const double bank = number("Bl_AcNext");
    struct Copy
    {
        qint64 original;
        double holder;
    };
    std::vector<Copy> copies;
    {
        // The LEFT JOIN keeps a copy whose original no longer exists, so that it causes a refusal.
        // A copy without a serial or with holder 0 has nothing to give back and is passed over.
        // The states are compared too: a copy with Ch_Flag 0 whose original is now 1 blocks the
        // erase.
        Platform::Statement read(db, s("SELECT c.Ch_Note, c.Ch_Bank2, c.Ch_Flag, o.Ch_Bank2, "
                                       "o.Ch_Flag FROM Checks c LEFT JOIN Checks o "
                                       "ON o.Ch_SerNo = CAST(c.Ch_Note AS INTEGER) "
                                       "WHERE c.Ch_BlSerNo = :d"));
        read.bind({{s("d"), serial}});
        while (read.next()) {
            if (read.value(0).toString().isEmpty() || read.value(1).toDouble() == 0)
                continue;
            // A cheque operated on since, or moved on from the bank, stays where it is.
            if (!read.value(3).isValid() || read.value(3).toDouble() != bank
                || read.value(4).toInt() != read.value(2).toInt())
                refuse(s("لا يمكن حذف الإيداع قبل إلغاء عمليات الشيكات المودعة"));
            copies.push_back({read.value(0).toLongLong(), read.value(1).toDouble()});
        }
    }
    Core::DatasetTransaction tx(db, {&document, &dm.Checks, &dm.AcDaly, &dm.Actran, &dm.facmast});
    // The holders come from the list read above, because the copies themselves go with the
    // document in EraseDocument().
    for (const Copy &copy : copies)
        db.execute(s("UPDATE Checks SET Ch_Bank2 = :Bnk2 WHERE Ch_SerNo = :ChkSerNo"),
                   {{s("Bnk2"), copy.holder}, {s("ChkSerNo"), copy.original}});
    Core::EraseDocument();
    tx.commit();
    clearTicks();
}

} // namespace Accounting
